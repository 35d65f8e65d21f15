#pragma once
// Replacing a file's content safely: the bytes go to a temporary file beside the target, which
// is renamed over it only once every byte is on disk. A failure at any point (a full disk, a
// size limit, no right to write) leaves the old file as it was. QtCore only.

#include <QByteArrayView>
#include <QString>

// False with "Cannot write "<file>": <reason>." in *Error when the file could not be written.
// With bDirectWriteFallback a file whose folder refuses new files, but which may be written
// itself, is written in place (then a failure part-way can leave it cut short).
bool TryWriteFileReplacing(const QString& FileName, QByteArrayView Bytes, QString* Error = nullptr,
                           bool bDirectWriteFallback = false);
