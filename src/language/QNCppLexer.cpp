#include "QNCppLexer.h"

#include "QNIdentifiers.h"
#include "QNShareableText.h"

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

// The code of the operator A B, or 0 when the two characters make none.
char16_t TwoCharOperatorCode(char16_t A, char16_t B)
{
    switch (A) {
    case u':':
        return B == u':' ? cocScope : 0;
    case u'-':
        return B == u'>' ? cocArrow : B == u'-' ? cocDecrement : B == u'=' ? cocMinusAssign : 0;
    case u'&':
        return B == u'&' ? cocAnd : B == u'=' ? cocAndAssign : 0;
    case u'|':
        return B == u'|' ? cocOr : B == u'=' ? cocOrAssign : 0;
    case u'=':
        return B == u'=' ? cocEqual : 0;
    case u'!':
        return B == u'=' ? cocNotEqual : 0;
    case u'<':
        return B == u'=' ? cocLessEqual : B == u'<' ? cocShiftLeft : 0;
    case u'>':
        return B == u'=' ? cocGreaterEqual : B == u'>' ? cocShiftRight : 0;
    case u'+':
        return B == u'+' ? cocIncrement : B == u'=' ? cocPlusAssign : 0;
    case u'*':
        return B == u'=' ? cocTimesAssign : 0;
    case u'/':
        return B == u'=' ? cocDivideAssign : 0;
    case u'%':
        return B == u'=' ? cocModuloAssign : 0;
    case u'^':
        return B == u'=' ? cocXorAssign : 0;
    default:
        return 0;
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
    TScanner(QStringView Source, std::vector<TQNCppToken>& Tokens, std::vector<std::int32_t>* LineStarts)
        : mText(Source.utf16()), mLength(Source.size()), mTokens(Tokens), mLineStarts(LineStarts)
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
        // Typical C++ has about one token per five characters, dense code one per two. The
        // generous reserve also keeps a parse's heap use steady: glibc raises its trim
        // threshold to twice the largest block it gave back to the system, and below that a
        // parse's own frees would hand pages back to be faulted in again by the next one.
        // Pages never written cost nothing.
        mTokens.reserve(std::size_t(mLength / 2 + 16));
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
            char16_t code = c < 128 ? c : 0;
            if (c == u'.' && next == u'.' && mPos + 2 < mLength && mText[mPos + 2] == u'.') {
                len = 3;
                code = cocEllipsis;
            } else if (const char16_t pair = TwoCharOperatorCode(c, next)) {
                len = 2;
                code = pair;
            }
            Emit(ctkSymbol, code, mPos, len, mLine, mLineStart);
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
        Emit(Kind, 0, start, pos - start, mLine, mLineStart);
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
        Emit(Quote == u'"' ? ctkString : ctkCharacter, 0, start, mPos - start, line, lineStart);
    }

    void Emit(TQNCppTokenKind Kind, char16_t Code, qsizetype Start, qsizetype Length, std::int32_t Line,
              qsizetype LineStart)
    {
        mTokens.push_back(TQNCppToken{Kind, Code, Line, std::int32_t(Start - LineStart + 1), std::int32_t(Start + 1),
                                      std::int32_t(Start + Length)});
    }

    const char16_t* mText;
    qsizetype mLength;
    std::vector<TQNCppToken>& mTokens;
    std::vector<std::int32_t>* mLineStarts;
    qsizetype mPos = 0;
    qsizetype mLineStart = 0;
    std::int32_t mLine = 1;
    bool mAtLineStart = true;
};

} // namespace

void TQNCppTokenList::clear()
{
    mTokens.clear();
    mSource.clear();
}

void TQNCppLexer::Tokenize(const QString& SourceText, TQNCppTokenList* Tokens)
{
    if (!Tokens)
        return;
    // Shared, so the texts stay valid whatever becomes of the caller's string.
    Tokens->mSource = QNShareableText(SourceText);
    Tokens->mTokens.clear();
    TScanner(Tokens->mSource, Tokens->mTokens, nullptr).Run();
}

void TQNCppLexer::TokenizeBorrowed(const QString& SourceText, TQNCppTokenList* Tokens,
                                   std::vector<std::int32_t>* LineStarts)
{
    if (!Tokens)
        return;
    Tokens->mSource = QString::fromRawData(SourceText.constData(), SourceText.size());
    Tokens->mTokens.clear();
    TScanner(SourceText, Tokens->mTokens, LineStarts).Run();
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
