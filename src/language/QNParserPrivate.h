#pragma once
// Private to the parser's own sources (QNParser*.cpp): the token and trimming helpers they
// share. They stay inline here since the parser's hot loops call them per token or per line.
// No other unit includes it.

#include "QNParser.h"

#include <QString>
#include <QStringView>

#include <utility>

namespace QNParserDetail {

// Most tokens are read without their texts (TQNLexer::NextTokenWithoutText) and only looked
// at through the lexer; what a parse keeps of a token takes its kept texts (KeptTexts).

// The character of a one-character symbol token, else 0.
inline char16_t SymbolChar(const TQNLexer& Lexer, const TQNToken& Token)
{
    if (Token.Kind != utkSymbol)
        return 0;
    const QStringView chars = Lexer.TokenChars(Token);
    return chars.size() == 1 ? chars.front().unicode() : char16_t(0);
}

// How many angle brackets a symbol closes: ">>" and ">>>" are lexed as one token but close
// two and three, as in array<class<Actor>>.
inline int ClosingAngleCount(const TQNLexer& Lexer, const TQNToken& Token)
{
    if (Token.Kind != utkSymbol)
        return 0;
    const QStringView chars = Lexer.TokenChars(Token);
    const qsizetype n = chars.size();
    if (n < 1 || n > 3)
        return 0;
    for (QChar c : chars) {
        if (c != QLatin1Char('>'))
            return 0;
    }
    return int(n);
}

// The length of a token's text, made or not.
inline qsizetype TokenLength(const TQNLexer& Lexer, const TQNToken& Token)
{
    return Lexer.TokenChars(Token).size();
}

inline bool IsEndToken(const TQNToken& Token)
{
    return Token.Kind == utkEndOfFile;
}

// Trimming in the source-line operations removes codes 0 to 32.
inline bool IsTrimChar(QChar c)
{
    return c.unicode() <= 32;
}

inline QStringView TrimLeft(QStringView S)
{
    qsizetype i = 0;
    while (i < S.size() && IsTrimChar(S[i]))
        ++i;
    return S.mid(i);
}

inline QStringView TrimRight(QStringView S)
{
    qsizetype n = S.size();
    while (n > 0 && IsTrimChar(S[n - 1]))
        --n;
    return S.left(n);
}

inline QStringView Trim(QStringView S)
{
    return TrimRight(TrimLeft(S));
}

inline bool IsBlankText(QStringView S)
{
    return TrimLeft(S).isEmpty();
}

// S trimmed; S itself when there is nothing to trim.
inline QString Trimmed(QString S)
{
    const QStringView trimmed = Trim(S);
    return trimmed.size() == S.size() ? std::move(S) : trimmed.toString();
}

inline const QString kCrLf = QStringLiteral("\r\n");

} // namespace QNParserDetail
