#pragma once
// The key a file or folder is found by in the program's tables. Game folders come from
// Windows, where names compare without regard to case, so two spellings of one path that
// differ only in case give one key. Pure functions of their text apart from the current
// folder a relative path is taken from; thread-safe.

#include <QString>

// The text with its letters in lower case, one character for one (ASCII, Windows-1252 and
// other letters alike; a character whose lower case would change its length stays). Names
// of the language and of files fold the same way.
QString QNFoldCase(const QString& Text);

// The key of a file or folder name: its expanded form (QNExpandPath), case-folded. Empty for
// an empty name.
QString QNPathKey(const QString& Path);
