#include "QNCppLexer.h"

#include "QNIdentifiers.h"

#include <array>

namespace {

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';

constexpr bool IsCppBlank(char16_t C)
{
    return C == u' ' || C == u'\t' || C == 11 || C == 12;
}

constexpr bool IsDigit(char16_t C)
{
    return C >= u'0' && C <= u'9';
}

bool IsNumChar(char16_t C)
{
    if (IsDigit(C))
        return true;
    switch (C) {
    case u'+':
    case u'-':
    case u'.':
    case u'L':
    case u'l':
    case u'U':
    case u'u':
    case u'X':
    case u'x':
        return true;
    default:
        return (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
    }
}

bool IsTwoCharOperator(char16_t A, char16_t B)
{
    switch (A) {
    case u':':
        return B == u':';
    case u'-':
        return B == u'>' || B == u'-' || B == u'=';
    case u'&':
        return B == u'&' || B == u'=';
    case u'|':
        return B == u'|' || B == u'=';
    case u'=':
    case u'!':
        return B == u'=';
    case u'<':
        return B == u'=' || B == u'<';
    case u'>':
        return B == u'=' || B == u'>';
    case u'+':
        return B == u'+' || B == u'=';
    case u'*':
    case u'/':
    case u'%':
    case u'^':
        return B == u'=';
    default:
        return false;
    }
}

// What the scanner does at a character, by code below 128 (all others are symbols).
enum TCharClass : std::uint8_t { ccSymbol, ccWord, ccDigit, ccBlank, ccNewLine, ccHash, ccSlash, ccQuote };

constexpr std::array<TCharClass, 128> kCharClasses = [] {
    std::array<TCharClass, 128> table{};
    for (char16_t c = 0; c < 128; ++c) {
        TCharClass kind = ccSymbol;
        if (QNIsIdentifierStart(c))
            kind = ccWord;
        else if (IsDigit(c))
            kind = ccDigit;
        else if (c == CR || c == LF)
            kind = ccNewLine;
        else if (IsCppBlank(c))
            kind = ccBlank;
        else if (c == u'#')
            kind = ccHash;
        else if (c == u'/')
            kind = ccSlash;
        else if (c == u'"' || c == u'\'')
            kind = ccQuote;
        table[c] = kind;
    }
    return table;
}();

// One pass over the text. Positions here are 0-based; tokens get them 1-based.
class TScanner {
public:
    TScanner(const QString& Source, TQNCppTokenList& Tokens, bool bBorrow, std::vector<std::int32_t>* LineStarts)
        : mSource(Source), mText(reinterpret_cast<const char16_t*>(Source.utf16())), mLength(Source.size()),
          mTokens(Tokens), mBorrow(bBorrow), mLineStarts(LineStarts)
    {
        if (mLineStarts) {
            mLineStarts->clear();
            // Source lines rarely average under 24 characters.
            mLineStarts->reserve(std::size_t(mLength / 24 + 16));
            mLineStarts->push_back(0);
        }
    }

    void Run()
    {
        // Typical C++ has about one token per five characters.
        mTokens.reserve(std::size_t(mLength / 5 + 16));
        while (mPos < mLength) {
            const char16_t c = mText[mPos];
            // One jump per token instead of a chain of tests; symbols are the common fall-through.
            switch (c < 128 ? kCharClasses[c] : ccSymbol) {
            case ccWord:
                mAtLineStart = false;
                ReadRun<QNIsIdentifierChar>(ctkIdentifier);
                continue;
            case ccNewLine:
                ConsumeNewLine();
                continue;
            case ccBlank:
                do
                    ++mPos;
                while (mPos < mLength && IsCppBlank(mText[mPos]));
                continue;
            case ccHash:
                if (mAtLineStart) {
                    SkipPreprocessorDirective();
                    continue;
                }
                break;
            case ccSlash:
                if (mPos + 1 < mLength && (mText[mPos + 1] == u'/' || mText[mPos + 1] == u'*')) {
                    mAtLineStart = false;
                    if (mText[mPos + 1] == u'/')
                        SkipLineComment();
                    else
                        SkipBlockComment();
                    continue;
                }
                break;
            case ccDigit:
                mAtLineStart = false;
                ReadRun<IsNumChar>(ctkNumber);
                continue;
            case ccQuote:
                mAtLineStart = false;
                ReadQuoted(c);
                continue;
            case ccSymbol:
                break;
            }
            mAtLineStart = false;
            const char16_t next = mPos + 1 < mLength ? mText[mPos + 1] : 0;
            qsizetype len = 1;
            if (c == u'.' && next == u'.' && mPos + 2 < mLength && mText[mPos + 2] == u'.')
                len = 3;
            else if (IsTwoCharOperator(c, next))
                len = 2;
            Emit(ctkSymbol, mPos, len, mLine, mLineStart);
            mPos += len;
        }
    }

private:
    // CR LF is one break; a lone CR or LF is one each.
    void ConsumeNewLine()
    {
        if (mText[mPos] == CR && mPos + 1 < mLength && mText[mPos + 1] == LF)
            ++mPos;
        ++mPos;
        ++mLine;
        mLineStart = mPos;
        mAtLineStart = true;
        if (mLineStarts)
            mLineStarts->push_back(std::int32_t(mPos));
    }

    void SkipLineComment()
    {
        while (mPos < mLength && mText[mPos] != CR && mText[mPos] != LF)
            ++mPos;
    }

    void SkipBlockComment()
    {
        mPos += 2;
        while (mPos < mLength) {
            const char16_t c = mText[mPos];
            if (c == u'*' && mPos + 1 < mLength && mText[mPos + 1] == u'/') {
                mPos += 2;
                return;
            }
            if (c == CR || c == LF)
                ConsumeNewLine();
            else
                ++mPos;
        }
    }

    // Drops the directive line, and each following line while the last non-blank character
    // of the line before is a backslash.
    void SkipPreprocessorDirective()
    {
        for (;;) {
            bool continued = false;
            while (mPos < mLength && mText[mPos] != CR && mText[mPos] != LF) {
                if (mText[mPos] > 32)
                    continued = mText[mPos] == u'\\';
                ++mPos;
            }
            if (mPos >= mLength)
                return;
            ConsumeNewLine();
            if (!continued)
                return;
        }
    }

    template <bool (*Accept)(char16_t)>
    void ReadRun(TQNCppTokenKind Kind)
    {
        // Locals: the token stores below may alias the members, which would be reloaded per character.
        const qsizetype start = mPos;
        const char16_t* const text = mText;
        const qsizetype length = mLength;
        qsizetype pos = start + 1;
        while (pos < length && Accept(text[pos]))
            ++pos;
        mPos = pos;
        Emit(Kind, start, pos - start, mLine, mLineStart);
    }

    // Runs on over line breaks; a backslash escapes the next character.
    void ReadQuoted(char16_t Quote)
    {
        const qsizetype start = mPos;
        const std::int32_t line = mLine;
        const qsizetype lineStart = mLineStart;
        ++mPos;
        while (mPos < mLength) {
            const char16_t c = mText[mPos];
            if (c == Quote) {
                ++mPos;
                break;
            }
            if (c == u'\\' && mPos + 1 < mLength) {
                ++mPos;
                if (mText[mPos] == CR || mText[mPos] == LF)
                    ConsumeNewLine();
                else
                    ++mPos;
                continue;
            }
            if (c == CR || c == LF)
                ConsumeNewLine();
            else
                ++mPos;
        }
        Emit(Quote == u'"' ? ctkString : ctkCharacter, start, mPos - start, line, lineStart);
    }

    void Emit(TQNCppTokenKind Kind, qsizetype Start, qsizetype Length, std::int32_t Line, qsizetype LineStart)
    {
        // Built in place, the borrowed text inline: this runs once per token.
        mTokens.emplace_back(
            Kind,
            mBorrow ? QString(QString::DataPointer::fromRawData(mText + Start, Length)) : mSource.mid(Start, Length),
            Line, std::int32_t(Start - LineStart + 1), std::int32_t(Start + 1), std::int32_t(Start + Length));
    }

    const QString& mSource;
    const char16_t* mText;
    qsizetype mLength;
    TQNCppTokenList& mTokens;
    bool mBorrow;
    std::vector<std::int32_t>* mLineStarts;
    qsizetype mPos = 0;
    qsizetype mLineStart = 0;
    std::int32_t mLine = 1;
    bool mAtLineStart = true;
};

} // namespace

void TQNCppLexer::Tokenize(const QString& SourceText, TQNCppTokenList* Tokens)
{
    if (!Tokens)
        return;
    Tokens->clear();
    TScanner(SourceText, *Tokens, false, nullptr).Run();
}

void TQNCppLexer::TokenizeBorrowed(const QString& SourceText, TQNCppTokenList* Tokens,
                                   std::vector<std::int32_t>* LineStarts)
{
    if (!Tokens)
        return;
    Tokens->clear();
    TScanner(SourceText, *Tokens, true, LineStarts).Run();
}

bool TQNCppLexer::IsIdentifierStart(QChar C)
{
    return QNIsIdentifierStart(C);
}

bool TQNCppLexer::IsIdentifierChar(QChar C)
{
    return QNIsIdentifierChar(C);
}

bool TQNCppLexer::IsNumberChar(QChar C)
{
    return IsNumChar(C.unicode());
}

void TQNCppLexer::AddToken(TQNCppTokenList& Tokens, TQNCppTokenKind Kind, const QString& Text, std::int32_t Line,
                           std::int32_t Column, std::int32_t StartPos, std::int32_t EndPos)
{
    Tokens.push_back(TQNCppToken{Kind, Text, Line, Column, StartPos, EndPos});
}
