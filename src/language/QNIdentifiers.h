#pragma once
// The characters of UnrealScript (and C++) identifiers, the one test every scanner of the
// program uses: ASCII letters, digits and "_", and no digit first. Other letters never belong
// to a name, as the game's compiler reads them. Pure functions; thread-safe.

#include <QChar>
#include <QStringView>

#include <array>

namespace QNIdentifierDetail {
// By character code: 1 for a character that may start a name, 2 for one that may continue it.
inline constexpr std::array<unsigned char, 128> kClasses = [] {
    std::array<unsigned char, 128> table{};
    for (int c = 0; c < 128; ++c) {
        const bool bLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool bDigit = c >= '0' && c <= '9';
        table[std::size_t(c)] = static_cast<unsigned char>((bLetter ? 1 : 0) | (bLetter || bDigit ? 2 : 0));
    }
    return table;
}();
} // namespace QNIdentifierDetail

constexpr bool QNIsIdentifierStart(char16_t C)
{
    return C < 128 && (QNIdentifierDetail::kClasses[C] & 1) != 0;
}

constexpr bool QNIsIdentifierChar(char16_t C)
{
    return C < 128 && (QNIdentifierDetail::kClasses[C] & 2) != 0;
}

inline bool QNIsIdentifierStart(QChar C)
{
    return QNIsIdentifierStart(C.unicode());
}

inline bool QNIsIdentifierChar(QChar C)
{
    return QNIsIdentifierChar(C.unicode());
}

// A blank inside a line: space or tab.
constexpr bool QNIsBlank(char16_t C)
{
    return C == u' ' || C == u'\t';
}

inline bool QNIsBlank(QChar C)
{
    return QNIsBlank(C.unicode());
}

constexpr bool QNIsLineBreak(char16_t C)
{
    return C == u'\r' || C == u'\n';
}

inline bool QNIsLineBreak(QChar C)
{
    return QNIsLineBreak(C.unicode());
}

// A whole name: not empty, an identifier start, then identifier characters only.
//
// Class and type names reach the index's on-demand loading from editor text (class'...',
// casts, extends) and become part of a file name there ("<name>.uc"): only a text that passes
// this test may, so that no dot, separator or blank ever steers the path.
inline bool QNIsPlainIdentifier(QStringView Text)
{
    if (Text.isEmpty() || !QNIsIdentifierStart(Text.front()))
        return false;
    for (const QChar c : Text)
        if (!QNIsIdentifierChar(c))
            return false;
    return true;
}
