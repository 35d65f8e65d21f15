#include "QNLexer.h"

#include "QNIdentifiers.h"
#include "QNTextPool.h"

#include <array>

namespace {

constexpr char16_t kNul = 0;
constexpr char16_t kLf = 10;
constexpr char16_t kCr = 13;

inline bool IsLineBreakChar(char16_t c)
{
    return c == kLf || c == kCr || c == kNul;
}
constexpr bool IsDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
inline bool IsHexDigit(char16_t c)
{
    return IsDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
// Pairs tested in this order; ">>" may grow into ">>>".
constexpr std::array<const char16_t*, 17> kTwoCharSymbols = {
    u"<<", u">>", u"!=", u"<=", u">=", u"++", u"--", u"+=", u"-=",
    u"*=", u"/=", u"&&", u"||", u"^^", u"==", u"**", u"~=",
};

// The texts of symbol tokens, made once per thread (QNTextPool.h says why per thread).
struct SymbolTexts {
    std::array<QString, 128> single;
    std::array<QString, kTwoCharSymbols.size()> pairs;
    std::array<std::int8_t, 128 * 128> pairIndex; // by first * 128 + second; -1 for no pair
    QString triple = QString::fromUtf16(u">>>", 3);
    SymbolTexts()
    {
        for (int i = 0; i < 128; ++i)
            single[i] = QString(QChar(char16_t(i)));
        pairIndex.fill(-1);
        for (size_t i = 0; i < pairs.size(); ++i) {
            pairs[i] = QString::fromUtf16(kTwoCharSymbols[i], 2);
            pairIndex[kTwoCharSymbols[i][0] * 128 + kTwoCharSymbols[i][1]] = std::int8_t(i);
        }
    }

    int TwoCharSymbolIndex(char16_t c, char16_t d) const { return c < 128 && d < 128 ? pairIndex[c * 128 + d] : -1; }
};

// Words are stored only for texts with many repeated words; a lexer over one line (the
// resolver, the checker) makes its few texts itself.
constexpr std::int32_t kMinPooledSourceLength = 4096;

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

// What the lexers of one thread share: token words with their lower-case forms and the
// symbol texts. Made on first need and freed when the thread ends; the strings handed out
// stay valid as long as anything holds them.
struct TQNLexer::TThreadTexts {
    TQNTextPool Words{&TQNLexer::NormalizeIdentifier};
    SymbolTexts Symbols;
};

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
    mThreadTexts = ThreadTexts(); // of the thread that lexes the new text
    // Once a lexer has met a long text it keeps using the store: a parser lexes file after
    // file, short ones among them.
    mPoolWords = mPoolWords || mSourceLength >= kMinPooledSourceLength;
}

TQNLexer::TThreadTexts* TQNLexer::ThreadTexts()
{
    thread_local TThreadTexts texts;
    return &texts;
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
        // Capital I with dot above has no one-character lower case in Qt's table (its full
        // mapping is two characters); its simple mapping is a plain i.
        const char32_t lower = c == 0x0130 ? U'i' : QChar::toLower(char32_t(c));
        if (!QChar::requiresSurrogates(lower))
            out[i] = char16_t(lower);
    }
    return result;
}


void TQNLexer::FinishToken(TQNToken& Token)
{
    Token.EndPos = mPosition - 1;
    if (!mSkipTexts)
        SetTokenTexts(Token);
}

void TQNLexer::SetTokenTexts(TQNToken& Token)
{
    const char16_t* chars = mData + Token.StartPos - 1;
    const std::int32_t length = Token.EndPos - Token.StartPos + 1;
    if (mPoolWords && length <= kQNMaxPooledTextLength) {
        if (const TQNPooledText* word = mThreadTexts->Words.Find(chars, length, QNHashText(chars, length))) {
            // Copy-construct then move: QString's copy assignment is an out-of-line call.
            Token.Text = QString(word->Text);
            Token.LowerText = QString(word->Form);
            return;
        }
    }
    Token.Text = QString(reinterpret_cast<const QChar*>(chars), length);
    Token.LowerText = NormalizeIdentifier(Token.Text);
}

TQNToken TQNLexer::NextTokenWithoutText()
{
    TQNToken token;
    if (!mUndoTokens.empty()) {
        token = std::move(mUndoTokens.back());
        mUndoTokens.pop_back();
        return token;
    }
    mSkipTexts = true;
    ReadToken(token, false);
    mSkipTexts = false;
    return token;
}

void TQNLexer::FillTokenText(TQNToken& Token)
{
    if (!Token.Text.isEmpty() || Token.Kind == utkUnknown || Token.Kind == utkEndOfFile ||
        Token.EndPos < Token.StartPos || Token.StartPos < 1 || Token.EndPos > mSourceLength)
        return;
    SetTokenTexts(Token);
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

inline void TQNLexer::ReadToken(TQNToken& Token, bool bIncludeComments)
{
    for (;;) {
        SkipWhitespace();
        Token.Line = mLine;
        Token.Column = mColumn;
        Token.StartPos = mPosition;
        Token.bClosed = true;
        if (IsEndOfFile()) {
            Token.Kind = utkEndOfFile;
            Token.StartPos = mSourceLength + 1;
            Token.EndPos = mSourceLength;
            return;
        }
        const char16_t c = mData[mPosition - 1];
        if (QNIsIdentifierStart(c)) { // most tokens
            ReadIdentifierOrObjectConst(Token);
            return;
        }
        const char16_t d = PeekChar(1);
        if (c == u'/' && (d == u'/' || d == u'*')) {
            if (d == u'/')
                ReadLineComment();
            else
                ReadBlockComment(Token);
            if (!bIncludeComments)
                continue; // dropped comments never get a text
            Token.Kind = utkComment;
            FinishToken(Token);
            return;
        }
        if (IsDecimalDigit(c) || ((c == u'+' || c == u'-') && IsDecimalDigit(d))) {
            ReadNumber(Token);
        } else if (c == u'"') {
            Token.Kind = utkString;
            ReadQuoted(Token, u'"', true);
        } else if (c == u'\'') {
            Token.Kind = utkName;
            ReadQuoted(Token, u'\'', false);
        } else {
            ReadSymbol(Token);
        }
        return;
    }
}

TQNToken TQNLexer::NextToken(bool bIncludeComments)
{
    TQNToken token;
    if (!mUndoTokens.empty()) {
        token = std::move(mUndoTokens.back());
        mUndoTokens.pop_back();
        FillTokenText(token);
        return token;
    }
    ReadToken(token, bIncludeComments);
    return token;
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
    std::int32_t p = mPosition + 2; // 1-based, after the opening pair
    std::int32_t lineStart = 0;     // 1-based position after the last LF taken, 0 if none
    int depth = 1;
    bool bClosed = false;
    while (p <= mSourceLength) {
        const char16_t c = mData[p - 1];
        const char16_t d = p < mSourceLength ? mData[p] : kNul;
        if (c == u'/' && d == u'*') {
            p += 2;
            ++depth;
        } else if (c == u'*' && d == u'/') {
            p += 2;
            if (--depth <= 0) {
                bClosed = true;
                break;
            }
        } else {
            ++p;
            if (c == kLf) {
                ++mLine;
                lineStart = p;
            }
        }
    }
    mColumn = lineStart == 0 ? mColumn + (p - mPosition) : p - lineStart + 1;
    mPosition = p;
    Token.bClosed = bClosed;
}

void TQNLexer::ReadIdentifierOrObjectConst(TQNToken& Token)
{
    const char16_t* const end = mData + mSourceLength;
    const char16_t* q = mData + mPosition; // the first character is known to qualify
    while (q != end && QNIsIdentifierChar(*q))
        ++q;
    std::int32_t p = std::int32_t(q - mData) + 1;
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
    FinishToken(Token);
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
    FinishToken(Token);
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
    FinishToken(Token);
}

void TQNLexer::ReadSymbol(TQNToken& Token)
{
    // A LF never reaches here (it is whitespace), so only the column moves.
    Token.Kind = utkSymbol;
    const char16_t c = mData[mPosition - 1];
    const char16_t d = PeekChar(1);
    const SymbolTexts& texts = mThreadTexts->Symbols;
    const int pair = texts.TwoCharSymbolIndex(c, d);
    const bool bTriple = pair >= 0 && c == u'>' && d == u'>' && PeekChar(2) == u'>';
    const std::int32_t length = pair < 0 ? 1 : bTriple ? 3 : 2;
    mPosition += length;
    mColumn += length;
    Token.EndPos = mPosition - 1;
    if (mSkipTexts)
        return;
    if (pair < 0) {
        if (c < 128) {
            Token.Text = QString(texts.single[c]);
            Token.LowerText = QString(texts.single[c]);
        } else {
            Token.Text = QString(QChar(c));
            Token.LowerText = NormalizeIdentifier(Token.Text);
        }
    } else {
        const QString& text = bTriple ? texts.triple : texts.pairs[pair];
        Token.Text = QString(text);
        Token.LowerText = QString(text);
    }
}
