#pragma once
// Copying a file over another without ever leaving a half-written target: the bytes go to a
// temporary file beside the target, which is renamed over it once complete. Any thread.

#include <QString>

// Copies Source to Target (replacing it), keeping the source's last-write time as a Windows
// file copy does. False with a sentence naming the file in AErrorMessage; Target is then as
// it was.
bool QNTryCopyFileOver(const QString& Source, const QString& Target, QString& AErrorMessage);
