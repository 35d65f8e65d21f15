#pragma once
// Scripts, INI files and C++ sources of the game are ANSI text in the Windows-1252 code page.
// These routines give the rest of the program that reading and writing on any platform.

#include "QNFileStamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Decodes Windows-1252 bytes. Every byte value maps to one UTF-16 unit; the five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
// same value, so any byte sequence round-trips through EncodeAnsi unchanged.
QString DecodeAnsi(QByteArrayView bytes);

// Encodes to Windows-1252. Characters outside the code page become '?' and set *lossy
// (when given) to true; otherwise *lossy is set to false.
QByteArray EncodeAnsi(const QString& text, bool* lossy = nullptr);

// True when every character of the text has a Windows-1252 byte.
bool IsAnsiRepresentable(const QString& text);

// Reads a whole file and decodes it. False with a sentence in *error when it cannot be read.
bool TryReadAnsiTextFile(const QString& path, QString& text, QString* error = nullptr);
// The same reading without the decoding (DecodeAnsi of the bytes is the text); *stamp (when
// given) gets the file's size and time as it was opened.
bool TryReadFileBytes(const QString& path, QByteArray& bytes, QString* error = nullptr, TQNFileStamp* stamp = nullptr);

// DecodeAnsi(bytes).toUtf8(), without the UTF-16 text between: the very bytes (shared, not
// copied) when all of them are ASCII, as a script's mostly are.
QByteArray AnsiToUtf8(const QByteArray& bytes);
// Reads a whole file as AnsiToUtf8 of its bytes: for a large file straight into a UTF-8 editor.
// False with a sentence in *error when it cannot be read; *digest (when given) gets the digest
// of the file's bytes.
bool TryReadAnsiTextFileAsUtf8(const QString& path, QByteArray& utf8, QString* error = nullptr,
                               TQNContentDigest* digest = nullptr);

// Decodes a file's bytes by their byte-order mark (UTF-8, UTF-16 little or big endian; the mark
// itself is dropped), and as Windows-1252 when there is none.
QString DecodeTextDetectingBom(QByteArrayView bytes);
// Reads a whole file and decodes it with DecodeTextDetectingBom. False with a sentence in
// *error when it cannot be read.
bool TryReadTextFileDetectingBom(const QString& path, QString& text, QString* error = nullptr);

enum class TQNAnsiWriteMode { RejectLossy, AllowLossy };

// Writes the text encoded to a temporary file beside the target and renames it over the
// target, so a failure part-way never leaves a half-written file. With RejectLossy, a text
// holding characters outside the code page is not written and the result is false with an
// error saying so. *written (when given) gets the digest of the bytes written.
bool TryWriteAnsiTextFile(const QString& path, const QString& text, TQNAnsiWriteMode mode, QString* error = nullptr,
                          TQNContentDigest* written = nullptr);
