#pragma once
// The key a file or folder is found by in the program's tables. Game folders come from
// Windows, where names compare without regard to case, so two spellings of one path that
// differ only in case give one key. Pure functions of their text apart from the current
// folder a relative path is taken from; thread-safe.

#include "QNFoldCase.h"

#include <QString>

// The key of a file or folder name: its expanded form (QNExpandPath), case-folded. Empty for
// an empty name.
QString QNPathKey(const QString& Path);

// A file or folder name keyed once, where it enters the program: its expanded form and its
// key, made together, so the layers it passes through neither expand nor fold it again.
// Empty for an empty name.
struct TQNKeyedPath {
    QString Path; // expanded (a bare file name, see QNKeyFileName, as it is)
    QString Key;  // Path folded letter for letter (QNFoldCase), so it is as long as Path

    bool IsEmpty() const { return Key.isEmpty(); }
    // The folder of an expanded path and its key, cut from both ("/" for a file at the top);
    // the name itself when it has no folder part.
    TQNKeyedPath Folder() const;
};

// A file or folder name expanded and folded once: {QNExpandPath, QNPathKey} of it.
TQNKeyedPath QNKeyPath(const QString& Path);
// A file name as the program's tables of files key it: a name with a folder part as
// QNKeyPath; a bare name (an untitled document, an internal name such as
// "<compiler-builtins>") names no file on disk, keeps its text and is keyed by its letters.
TQNKeyedPath QNKeyFileName(const QString& FileName);
// A name expanded already (a file listed from an expanded folder, a folder cut from an
// expanded name): folded only, with the key QNKeyPath would give it.
TQNKeyedPath QNKeyExpandedPath(const QString& ExpandedPath);
