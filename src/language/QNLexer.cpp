#include "QNLexer.h"

#include <array>

namespace {

constexpr char16_t kNul = 0;
constexpr char16_t kLf = 10;
constexpr char16_t kCr = 13;

inline bool IsLineBreakChar(char16_t c) { return c == kLf || c == kCr || c == kNul; }
inline bool IsWhitespace(char16_t c) { return c == u' ' || c == u'\t' || c == kLf || c == kCr; }
inline bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsHexDigit(char16_t c)
{
    return IsDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
inline bool IsIdentifierStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
inline bool IsIdentifierChar(char16_t c) { return IsIdentifierStart(c) || IsDecimalDigit(c); }

// Pairs tested in this order; ">>" may grow into ">>>".
constexpr std::array<const char16_t*, 17> kTwoCharSymbols = {
    u"<<", u">>", u"!=", u"<=", u">=", u"++", u"--", u"+=", u"-=",
    u"*=", u"/=", u"&&", u"||", u"^^", u"==", u"**", u"~=",
};

int TwoCharSymbolIndex(char16_t c, char16_t d)
{
    for (int i = 0; i < int(kTwoCharSymbols.size()); ++i)
        if (kTwoCharSymbols[i][0] == c && kTwoCharSymbols[i][1] == d)
            return i;
    return -1;
}

// Shared texts of the symbol tokens, so most symbols cost no allocation.
struct SymbolTexts {
    std::array<QString, 128> single;
    std::array<QString, kTwoCharSymbols.size()> pairs;
    QString triple = QStringLiteral(">>>");
    SymbolTexts()
    {
        for (int i = 0; i < 128; ++i)
            single[i] = QString(QChar(char16_t(i)));
        for (size_t i = 0; i < pairs.size(); ++i)
            pairs[i] = QString::fromUtf16(kTwoCharSymbols[i], 2);
    }
};

const SymbolTexts& Symbols()
{
    static const SymbolTexts texts;
    return texts;
}

bool NeedsLowering(const QString& s)
{
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if ((c >= u'A' && c <= u'Z') || c >= 0x80)
            return true;
    }
    return false;
}

} // namespace

bool TQNToken::IsIdentifier(const QString& S) const
{
    return Kind == utkIdentifier && LowerText == TQNLexer::NormalizeIdentifier(S);
}

bool TQNToken::IsIdentifier(QLatin1StringView S) const
{
    return Kind == utkIdentifier && LowerText.compare(S, Qt::CaseInsensitive) == 0;
}

bool TQNToken::IsSymbol(QLatin1StringView S) const
{
    return Kind == utkSymbol && Text == S;
}

TQNLexer::TQNLexer(const QString& ASourceText)
{
    Reset(ASourceText);
}

TQNLexer::~TQNLexer() = default;

void TQNLexer::Reset(const QString& ASourceText)
{
    mSourceText = ASourceText;
    mData = reinterpret_cast<const char16_t*>(mSourceText.constData());
    mSourceLength = std::int32_t(mSourceText.size());
    mPosition = 1;
    mLine = 1;
    mColumn = 1;
    mUndoTokens.clear();
}

QString TQNLexer::NormalizeIdentifier(const QString& S)
{
    if (!NeedsLowering(S))
        return S;
    QString result = S;
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const qsizetype n = result.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = out[i];
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                out[i] = char16_t(c + 32);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(out[i + 1])) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, out[i + 1]));
            if (QChar::requiresSurrogates(lower)) {
                out[i] = QChar::highSurrogate(lower);
                out[i + 1] = QChar::lowSurrogate(lower);
            }
            ++i;
            continue;
        }
        const char32_t lower = QChar::toLower(char32_t(c));
        if (!QChar::requiresSurrogates(lower))
            out[i] = char16_t(lower);
    }
    return result;
}

char16_t TQNLexer::PeekChar(std::int32_t Offset) const
{
    const std::int64_t index = std::int64_t(mPosition) + Offset;
    if (index < 1 || index > mSourceLength)
        return kNul;
    return mData[index - 1];
}

char16_t TQNLexer::ReadChar()
{
    if (IsEndOfFile())
        return kNul;
    const char16_t c = mData[mPosition - 1];
    ++mPosition;
    if (c == kLf) {
        ++mLine;
        mColumn = 1;
    } else {
        ++mColumn;
    }
    return c;
}

void TQNLexer::SkipWhitespace()
{
    while (mPosition <= mSourceLength) {
        const char16_t c = mData[mPosition - 1];
        if (!IsWhitespace(c))
            return;
        ++mPosition;
        if (c == kLf) {
            ++mLine;
            mColumn = 1;
        } else {
            ++mColumn;
        }
    }
}

void TQNLexer::FinishToken(TQNToken& Token, bool bMakeText)
{
    Token.EndPos = mPosition - 1;
    if (!bMakeText)
        return;
    Token.Text = QString(reinterpret_cast<const QChar*>(mData + Token.StartPos - 1),
                         Token.EndPos - Token.StartPos + 1);
    Token.LowerText = NormalizeIdentifier(Token.Text);
}

TQNToken TQNLexer::PeekToken(bool bIncludeComments)
{
    TQNToken token = NextToken(bIncludeComments);
    UngetToken(token);
    return token;
}

void TQNLexer::UngetToken(const TQNToken& Token)
{
    if (Token.Kind == utkUnknown)
        return;
    mUndoTokens.push_back(Token);
}

TQNToken TQNLexer::NextToken(bool bIncludeComments)
{
    if (!mUndoTokens.empty()) {
        TQNToken token = std::move(mUndoTokens.back());
        mUndoTokens.pop_back();
        return token;
    }
    for (;;) {
        SkipWhitespace();
        TQNToken token;
        token.Line = mLine;
        token.Column = mColumn;
        token.StartPos = mPosition;
        if (IsEndOfFile()) {
            token.Kind = utkEndOfFile;
            token.StartPos = mSourceLength + 1;
            token.EndPos = mSourceLength;
            return token;
        }
        const char16_t c = PeekChar(0);
        const char16_t d = PeekChar(1);
        if (c == u'/' && d == u'/') {
            ReadLineComment();
            token.Kind = utkComment;
            FinishToken(token, bIncludeComments);
            if (bIncludeComments)
                return token;
            continue;
        }
        if (c == u'/' && d == u'*') {
            ReadBlockComment(token);
            token.Kind = utkComment;
            FinishToken(token, bIncludeComments);
            if (bIncludeComments)
                return token;
            continue;
        }
        if (IsIdentifierStart(c)) {
            ReadIdentifierOrObjectConst(token);
        } else if (IsDecimalDigit(c) || ((c == u'+' || c == u'-') && IsDecimalDigit(d))) {
            ReadNumber(token);
        } else if (c == u'"') {
            token.Kind = utkString;
            ReadQuoted(token, u'"', true);
        } else if (c == u'\'') {
            token.Kind = utkName;
            ReadQuoted(token, u'\'', false);
        } else {
            ReadSymbol(token);
            return token;
        }
        return token;
    }
}

void TQNLexer::ReadLineComment()
{
    // Nothing in a line comment is a LF, so only the column moves.
    std::int32_t p = mPosition + 2;
    while (p <= mSourceLength && !IsLineBreakChar(mData[p - 1]))
        ++p;
    mColumn += p - mPosition;
    mPosition = p;
}

void TQNLexer::ReadBlockComment(TQNToken& Token)
{
    ReadChar();
    ReadChar();
    int depth = 1;
    while (!IsEndOfFile()) {
        const char16_t c = PeekChar(0);
        const char16_t d = PeekChar(1);
        if (c == u'/' && d == u'*') {
            ReadChar();
            ReadChar();
            ++depth;
        } else if (c == u'*' && d == u'/') {
            ReadChar();
            ReadChar();
            if (--depth <= 0)
                return;
        } else {
            ReadChar();
        }
    }
    Token.bClosed = false;
}

void TQNLexer::ReadIdentifierOrObjectConst(TQNToken& Token)
{
    std::int32_t p = mPosition;
    while (p <= mSourceLength && IsIdentifierChar(mData[p - 1]))
        ++p;
    Token.Kind = utkIdentifier;
    if (p <= mSourceLength && mData[p - 1] == u'\'') {
        Token.Kind = utkObjectConst;
        ++p;
        Token.bClosed = false;
        while (p <= mSourceLength) {
            const char16_t c = mData[p - 1];
            if (IsLineBreakChar(c))
                break;
            ++p;
            if (c == u'\'') {
                Token.bClosed = true;
                break;
            }
        }
    }
    mColumn += p - mPosition;
    mPosition = p;
    FinishToken(Token, true);
}

void TQNLexer::ReadNumber(TQNToken& Token)
{
    std::int32_t p = mPosition;
    if (mData[p - 1] == u'+' || mData[p - 1] == u'-')
        ++p;
    bool bFloat = false;
    bool bHex = false;
    while (p <= mSourceLength) {
        const char16_t c = mData[p - 1];
        if (c == u'.') {
            bFloat = true;
        } else if (c == u'x' || c == u'X') {
            bHex = true;
        } else if (!(bHex ? IsHexDigit(c) : IsDecimalDigit(c))) {
            break;
        }
        ++p;
    }
    Token.Kind = bFloat ? utkFloat : utkInteger;
    mColumn += p - mPosition;
    mPosition = p;
    FinishToken(Token, true);
}

void TQNLexer::ReadQuoted(TQNToken& Token, char16_t Quote, bool bEscapes)
{
    // Line-bound: no LF is ever taken, so only the column moves.
    std::int32_t p = mPosition + 1;
    Token.bClosed = false;
    while (p <= mSourceLength) {
        const char16_t c = mData[p - 1];
        if (IsLineBreakChar(c))
            break;
        ++p;
        if (c == Quote) {
            Token.bClosed = true;
            break;
        }
        if (bEscapes && c == u'\\' && p <= mSourceLength && !IsLineBreakChar(mData[p - 1]))
            ++p;
    }
    mColumn += p - mPosition;
    mPosition = p;
    FinishToken(Token, true);
}

void TQNLexer::ReadSymbol(TQNToken& Token)
{
    Token.Kind = utkSymbol;
    const char16_t c = PeekChar(0);
    const char16_t d = PeekChar(1);
    const int pair = TwoCharSymbolIndex(c, d);
    const SymbolTexts& texts = Symbols();
    // A LF never reaches here (it is whitespace), so ReadChar only moves the column.
    ReadChar();
    if (pair < 0) {
        Token.EndPos = mPosition - 1;
        if (c < 128) {
            Token.Text = texts.single[c];
            Token.LowerText = Token.Text;
        } else {
            Token.Text = QString(QChar(c));
            Token.LowerText = NormalizeIdentifier(Token.Text);
        }
        return;
    }
    ReadChar();
    if (c == u'>' && d == u'>' && PeekChar(0) == u'>') {
        ReadChar();
        Token.Text = texts.triple;
    } else {
        Token.Text = texts.pairs[pair];
    }
    Token.LowerText = Token.Text;
    Token.EndPos = mPosition - 1;
}
