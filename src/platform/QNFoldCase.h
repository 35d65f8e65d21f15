#pragma once
// The one case fold of the program: UnrealScript names (the lexer's NormalizeIdentifier) and
// the keys of files and folders (QNPathKey) compare by it. A pure function; thread-safe.

#include <QString>

// The text with its letters in lower case, one character for one (ASCII, Windows-1252 and
// other letters alike; a character whose lower case would change its length stays). Names
// of the language and of files fold the same way.
QString QNFoldCase(const QString& Text);
