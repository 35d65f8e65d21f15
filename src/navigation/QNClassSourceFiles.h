#pragma once
// Class source files on disk: which package a script belongs to, which packages are never moved
// or deleted, and the single-file steps of a copy, move or delete.
//
// The steps never throw: they answer false with an error text, which is always the system's
// message followed by " [" + the path concerned + "]". A copy that replaces a file writes a
// temporary file beside the target and renames it over the target, so the old target is either
// kept whole or replaced whole. "Read-only" is a missing owner-write permission. Deletes are
// permanent. Any thread; no state.

#include <QString>

// The trimmed name expanded to a clean absolute path ("/" and "\" both separate folders); empty
// stays empty.
QString QNExpandSourceFileName(const QString& AFileName);

// The name of the folder above the file's Classes folder (any case): Engine for
// <root>/Engine/Classes/Actor.uc; empty for a script anywhere else.
QString QNScriptPackageName(const QString& AFileName);

// Core and Engine, without regard to case: their class files may be copied, never moved or deleted.
bool QNIsProtectedPackageName(const QString& APackageName);
bool QNIsProtectedSourceFile(const QString& AFileName);

// The system's message for the error code, then " [", the path and "]".
QString QNFileErrorText(int ErrorCode, const QString& APath);

// Gives the file its owner-write permission when it lacks it. False with the error text when the
// file cannot be read or changed.
bool QNClearReadOnlyAttribute(const QString& AFileName, QString& ErrorText);

// Copies the file, keeping its permissions, then makes the copy writable. Without
// bOverwriteExisting an existing target makes it fail and stay untouched. True with a non-empty
// ErrorText means done with a warning (the copy could not be made writable).
bool QNCopyFileWithoutExceptions(const QString& SourceFileName, const QString& TargetFileName, bool bOverwriteExisting,
                                 QString& ErrorText);

// Moves the file: a rename within one file system; across file systems a copy, and the source is
// removed only once the copy is complete on disk. Without bOverwriteExisting an existing target
// makes it fail. A warning as for the copy.
bool QNMoveFileWithoutExceptions(const QString& SourceFileName, const QString& TargetFileName, bool bOverwriteExisting,
                                 QString& ErrorText);

// Deletes the file for good (a read-only file too).
bool QNDeleteFileWithoutExceptions(const QString& AFileName, QString& ErrorText);
