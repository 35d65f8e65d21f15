#pragma once
// Names read from a game package (object, class, property and package names, object paths and
// references) are quoted in messages as they are, except for what would break the message's
// line or hide part of it: obfuscated packages carry names with control characters.

#include <QString>

// The name with every control character (U+0000 to U+001F, U+007F, and U+0080 to U+009F, where
// the bytes Windows-1252 leaves undefined decode) written as \xNN with two upper-case hex
// digits. Everything else stays, the backslash too: the text is for reading, a name without
// control characters reads exactly as stored, and a name escaped once comes back unchanged
// when escaped again, so a message that passes through two layers is never escaped twice.
QString QNMessageName(const QString& AName);
