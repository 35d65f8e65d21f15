#include "QNLexer.h"

#include "QNIdentifiers.h"
#include "QNFoldCase.h"
#include "QNShareableText.h"
#include "QNTextPool.h"

#include <array>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t kNul = 0;
constexpr char16_t kLf = 10;
constexpr char16_t kCr = 13;

// The blanks between tokens besides LF, by bit: space, tab and CR.
constexpr std::uint64_t kBlanks =
    (std::uint64_t(1) << u' ') | (std::uint64_t(1) << u'\t') | (std::uint64_t(1) << u'\r');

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
// The two-character symbols; ">>" may grow into ">>>".
constexpr std::array<const char16_t*, 17> kTwoCharSymbols = {
    u"<<", u">>", u"!=", u"<=", u">=", u"++", u"--", u"+=", u"-=",
    u"*=", u"/=", u"&&", u"||", u"^^", u"==", u"**", u"~=",
};

// Index into kTwoCharSymbols by first * 128 + second; -1 for no pair.
constexpr std::array<std::int8_t, 128 * 128> kPairIndex = [] {
    std::array<std::int8_t, 128 * 128> index{};
    for (auto& entry : index)
        entry = -1;
    for (std::size_t i = 0; i < kTwoCharSymbols.size(); ++i)
        index[std::size_t(kTwoCharSymbols[i][0] * 128 + kTwoCharSymbols[i][1])] = std::int8_t(i);
    return index;
}();

inline int TwoCharSymbolIndex(char16_t c, char16_t d)
{
    return c < 128 && d < 128 ? kPairIndex[std::size_t(c * 128 + d)] : -1;
}

// The texts of symbol tokens: views of static characters, so copying one touches no count and
// any thread may copy them.
struct SymbolTexts {
    std::array<char16_t, 128> chars{};
    std::array<QString, 128> single;
    std::array<QString, kTwoCharSymbols.size()> pairs;
    QString triple = QNTextView(u">>>", 3);
    SymbolTexts()
    {
        for (int i = 0; i < 128; ++i) {
            chars[std::size_t(i)] = char16_t(i);
            single[std::size_t(i)] = QNTextView(&chars[std::size_t(i)], 1);
        }
        for (size_t i = 0; i < pairs.size(); ++i)
            pairs[i] = QNTextView(kTwoCharSymbols[i], 2);
    }
};

const SymbolTexts& Symbols()
{
    static const SymbolTexts texts;
    return texts;
}

// Words are stored only for texts with many repeated words; a lexer over one line (the
// resolver, the checker) makes its few texts itself.
constexpr std::int32_t kMinPooledSourceLength = 4096;

// The token words of the threads that lex now (one store each) and of those that ended.
// Token texts are views of stored characters, which must outlive every token: tokens are
// copied freely and may outlive their lexer and thread. So a store is never freed; a thread
// that ends hands its store on to the next thread that lexes, and there are never more stores
// than threads that lexed at one time.
struct TIdleWordStores {
    std::mutex Mutex;
    std::vector<TQNTextPool*> Stores;
};

TIdleWordStores& IdleWordStores()
{
    static auto* idle = new TIdleWordStores; // never freed, like the stores it keeps
    return *idle;
}

} // namespace

TQNTextPool* TQNLexer::ThreadWords()
{
    struct THolder {
        TQNTextPool* Words = nullptr;
        THolder()
        {
            TIdleWordStores& idle = IdleWordStores();
            const std::lock_guard<std::mutex> lock(idle.Mutex);
            if (!idle.Stores.empty()) {
                Words = idle.Stores.back();
                idle.Stores.pop_back();
            }
        }
        ~THolder()
        {
            TIdleWordStores& idle = IdleWordStores();
            const std::lock_guard<std::mutex> lock(idle.Mutex);
            if (Words)
                idle.Stores.push_back(Words);
        }
    };
    thread_local THolder holder;
    if (!holder.Words)
        holder.Words = new TQNTextPool(&TQNLexer::NormalizeIdentifier);
    return holder.Words;
}

bool TQNToken::IsIdentifier(const QString& S) const
{
    return Kind == utkIdentifier && LowerText == TQNLexer::NormalizeIdentifier(S);
}

bool TQNToken::IsIdentifier(QLatin1StringView S) const
{
    // Case folding keeps lengths: most texts differ there.
    return Kind == utkIdentifier && LowerText.size() == S.size() && LowerText.compare(S, Qt::CaseInsensitive) == 0;
}

bool TQNToken::IsSymbol(QLatin1StringView S) const
{
    return Kind == utkSymbol && Text == S;
}

bool TQNToken::TryGetUnquoted(TQNToken& Result) const
{
    if ((Kind != utkString && Kind != utkName) || !bClosed || Text.size() < 2)
        return false;
    const QString content = Text.mid(1, Text.size() - 2);
    if (content.isEmpty())
        return false;
    Result = InsideQuotes();
    Result.Text = content;
    Result.LowerText = TQNLexer::NormalizeIdentifier(content);
    return true;
}

TQNToken TQNToken::InsideQuotes() const
{
    TQNToken inside;
    inside.Kind = Kind;
    inside.bClosed = bClosed;
    inside.Line = Line;
    inside.Column = Column + 1;
    inside.StartPos = StartPos + 1;
    inside.EndPos = EndPos - 1;
    return inside;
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
    mLineStart = 0;
    mUndoTokens.clear();
    mWords = ThreadWords(); // of the thread that lexes the new text
    // Once a lexer has met a long text it keeps using the store: a parser lexes file after
    // file, short ones among them.
    mPoolWords = mPoolWords || mSourceLength >= kMinPooledSourceLength;
}

QString TQNLexer::NormalizeIdentifier(const QString& S)
{
    return QNFoldCase(S);
}


// Sets Text and LowerText from the token's characters in the current text.
void TQNLexer::SetTokenTexts(TQNToken& Token)
{
    const char16_t* chars = mData + Token.StartPos - 1;
    const std::int32_t length = Token.EndPos - Token.StartPos + 1;
    if (mPoolWords && length <= kQNMaxPooledTextLength) {
        if (const TQNPooledText* word = mWords->Find(chars, length, QNHashText(chars, length))) {
            Token.Text = word->TextView();
            Token.LowerText = word->FormView();
            return;
        }
    }
    Token.Text = QString(reinterpret_cast<const QChar*>(chars), length);
    Token.LowerText = NormalizeIdentifier(Token.Text);
}

TQNPooledText* TQNLexer::StoredWord(QStringView Chars)
{
    return mWords->Find(Chars);
}

void TQNLexer::KeptTexts(const TQNToken& Token, QString& Text, QString& LowerText)
{
    const QStringView chars = TokenChars(Token);
    if (TQNPooledText* word = mWords->Find(chars)) {
        Text = word->Text.Copy();
        LowerText = word->Form.Copy();
        return;
    }
    Text = QNShareableText(Token.Text.isEmpty() ? chars.toString() : Token.Text);
    LowerText = NormalizeIdentifier(Text);
}

void TQNLexer::KeptTexts(QStringView Chars, QString& Text, QString& LowerText)
{
    if (TQNPooledText* word = mWords->Find(Chars)) {
        Text = word->Text.Copy();
        LowerText = word->Form.Copy();
        return;
    }
    Text = Chars.toString();
    LowerText = NormalizeIdentifier(Text);
}

QString TQNLexer::KeptText(const TQNToken& Token)
{
    const QStringView chars = TokenChars(Token);
    if (TQNPooledText* word = mWords->Find(chars))
        return word->Text.Copy();
    return QNShareableText(Token.Text.isEmpty() ? chars.toString() : Token.Text);
}

void TQNLexer::FillTokenText(TQNToken& Token)
{
    if (!Token.Text.isEmpty() || Token.Kind == utkUnknown || Token.Kind == utkEndOfFile ||
        Token.EndPos < Token.StartPos || Token.StartPos < 1 || Token.EndPos > mSourceLength)
        return;
    if (Token.Kind == utkSymbol)
        SetSymbolTexts(Token);
    else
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

namespace {

// What a token's first character makes of it; any character from 128 starts a symbol.
enum class TFirstChar : std::uint8_t { Symbol, Identifier, Digit, Sign, Slash, DoubleQuote, SingleQuote };

constexpr std::array<TFirstChar, 128> kFirstChars = [] {
    std::array<TFirstChar, 128> kinds{};
    for (char16_t c = 0; c < 128; ++c) {
        if (QNIsIdentifierStart(c))
            kinds[c] = TFirstChar::Identifier;
        else if (IsDecimalDigit(c))
            kinds[c] = TFirstChar::Digit;
    }
    kinds[u'+'] = TFirstChar::Sign;
    kinds[u'-'] = TFirstChar::Sign;
    kinds[u'/'] = TFirstChar::Slash;
    kinds[u'"'] = TFirstChar::DoubleQuote;
    kinds[u'\''] = TFirstChar::SingleQuote;
    return kinds;
}();

// Scanners over Data[0, Length): each takes the 0-based index of a token's first character
// and gives the index after its last. Only a block comment takes a LF.

inline std::int32_t ScanIdentifier(const char16_t* Data, std::int32_t Length, std::int32_t I)
{
    ++I; // the first character is known to qualify
    while (I < Length && QNIsIdentifierChar(Data[I]))
        ++I;
    return I;
}

// After an identifier: the rest of an object constant (Class'Package.Name').
std::int32_t ScanObjectConstTail(const char16_t* Data, std::int32_t Length, std::int32_t I, bool& bClosed)
{
    bClosed = false;
    for (++I; I < Length;) {
        const char16_t c = Data[I];
        if (IsLineBreakChar(c))
            break;
        ++I;
        if (c == u'\'') {
            bClosed = true;
            break;
        }
    }
    return I;
}

// A symbol from C (D the character after it, or NUL): one character, or two that pair up
// (">>" may grow into ">>>").
inline std::int32_t ScanSymbol(const char16_t* Data, std::int32_t Length, std::int32_t I, char16_t C, char16_t D)
{
    if (TwoCharSymbolIndex(C, D) < 0)
        return I + 1;
    return C == u'>' && D == u'>' && I + 2 < Length && Data[I + 2] == u'>' ? I + 3 : I + 2;
}

#if defined(__SSE2__)
// The index of the first character from I on that is one of A, B or C, or of the first
// character of the last incomplete step of eight (which the caller then reads one by one).
inline std::int32_t SkipToAnyOf(const char16_t* Data, std::int32_t Length, std::int32_t I, char16_t A, char16_t B,
                                char16_t C)
{
    const __m128i a = _mm_set1_epi16(short(A));
    const __m128i b = _mm_set1_epi16(short(B));
    const __m128i c = _mm_set1_epi16(short(C));
    for (; I + 8 <= Length; I += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + I));
        const __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, a), _mm_cmpeq_epi16(chunk, b)), _mm_cmpeq_epi16(chunk, c));
        const unsigned mask = unsigned(_mm_movemask_epi8(found));
        if (mask != 0)
            return I + std::int32_t(__builtin_ctz(mask) / 2);
    }
    return I;
}
#endif

std::int32_t ScanLineComment(const char16_t* Data, std::int32_t Length, std::int32_t I)
{
    I += 2;
#if defined(__SSE2__)
    I = SkipToAnyOf(Data, Length, I, kLf, kCr, kNul);
#endif
    while (I < Length && !IsLineBreakChar(Data[I]))
        ++I;
    return I;
}

struct TBlockComment {
    std::int32_t End;
    std::int32_t Lines;     // LFs taken
    std::int32_t LineStart; // index after the last LF taken, -1 if none
    bool bClosed;
};

// Block comments nest.
TBlockComment ScanBlockComment(const char16_t* Data, std::int32_t Length, std::int32_t I)
{
    TBlockComment comment{I + 2, 0, -1, false};
    std::int32_t& p = comment.End;
    int depth = 1;
    while (p < Length) {
#if defined(__SSE2__)
        // Only "/", "*" and LF matter inside a comment.
        p = SkipToAnyOf(Data, Length, p, u'/', u'*', kLf);
        if (p >= Length)
            break;
#endif
        const char16_t c = Data[p];
        const char16_t d = p + 1 < Length ? Data[p + 1] : kNul;
        if (c == u'/' && d == u'*') {
            p += 2;
            ++depth;
        } else if (c == u'*' && d == u'/') {
            p += 2;
            if (--depth <= 0) {
                comment.bClosed = true;
                break;
            }
        } else {
            ++p;
            if (c == kLf) {
                ++comment.Lines;
                comment.LineStart = p;
            }
        }
    }
    return comment;
}

std::int32_t ScanNumber(const char16_t* Data, std::int32_t Length, std::int32_t I, bool& bFloat)
{
    if (Data[I] == u'+' || Data[I] == u'-')
        ++I;
    bFloat = false;
    bool bHex = false;
    for (; I < Length; ++I) {
        const char16_t c = Data[I];
        if (c == u'.') {
            bFloat = true;
        } else if (c == u'x' || c == u'X') {
            bHex = true;
        } else if (!(bHex ? IsHexDigit(c) : IsDecimalDigit(c))) {
            break;
        }
    }
    return I;
}

// Line-bound: a quoted text ends at its quote or before a line break.
std::int32_t ScanQuoted(const char16_t* Data, std::int32_t Length, std::int32_t I, char16_t Quote, bool bEscapes,
                        bool& bClosed)
{
    ++I;
    bClosed = false;
    while (I < Length) {
        const char16_t c = Data[I];
        if (IsLineBreakChar(c))
            break;
        ++I;
        if (c == Quote) {
            bClosed = true;
            break;
        }
        if (bEscapes && c == u'\\' && I < Length && !IsLineBreakChar(Data[I]))
            ++I;
    }
    return I;
}

} // namespace

void TQNLexer::SetSymbolTexts(TQNToken& Token)
{
    const char16_t* chars = mData + Token.StartPos - 1;
    const std::int32_t length = Token.EndPos - Token.StartPos + 1;
    const SymbolTexts& texts = Symbols();
    const QString* text = nullptr;
    if (length == 1 && chars[0] < 128) {
        text = &texts.single[chars[0]];
    } else if (length == 2) {
        const int pair = TwoCharSymbolIndex(chars[0], chars[1]);
        text = pair >= 0 ? &texts.pairs[std::size_t(pair)] : nullptr;
    } else if (length == 3 && chars[0] == u'>' && chars[1] == u'>' && chars[2] == u'>') {
        text = &texts.triple;
    }
    if (!text) {
        SetTokenTexts(Token);
        return;
    }
    Token.Text = *text;
    Token.LowerText = *text;
}

// The next token from the text that Keep(kind, first character, length) takes; the tokens
// it passes over (and dropped comments) are read to their end and leave no trace. Positions
// and counters are kept in locals while tokens are read: the token's fields are integers too,
// and writes to them would make the compiler reload members.
template <bool bTexts, class TKeep>
inline void TQNLexer::ReadToken(TQNToken& Token, bool bIncludeComments, const TKeep& Keep)
{
    const char16_t* const data = mData;
    const std::int32_t length = mSourceLength;
    std::int32_t i = mPosition - 1; // 0-based
    std::int32_t line = mLine;
    // Every character but a LF moves the column by one: a column is the distance from the
    // start of its line, which is all that is counted.
    std::int32_t lineStart = mLineStart;
    for (;;) {
        char16_t c = 0;
        for (; i < length; ++i) {
            c = data[i];
            if (c > u' ') // most characters after a blank start a token
                break;
            if (c == u'\n') {
                ++line;
                lineStart = i + 1;
            } else if (((kBlanks >> c) & 1) == 0) {
                break;
            }
        }
        if (i >= length) {
            Token.Kind = utkEndOfFile;
            Token.bClosed = true;
            Token.Line = line;
            Token.Column = i - lineStart + 1;
            Token.StartPos = i + 1;
            Token.EndPos = length;
            break;
        }
        const std::int32_t start = i;
        const std::int32_t startLine = line;
        const std::int32_t startColumn = i - lineStart + 1;
        TQNTokenKind kind;
        bool bClosed = true;
        std::int32_t end;
        // One look at the first character tells most tokens apart.
        const TFirstChar first = c < 128 ? kFirstChars[c] : TFirstChar::Symbol;
        const char16_t d = first != TFirstChar::Identifier && i + 1 < length ? data[i + 1] : kNul;
        switch (first) {
        case TFirstChar::Identifier: // most tokens
            end = ScanIdentifier(data, length, i);
            kind = utkIdentifier;
            if (end < length && data[end] == u'\'') [[unlikely]] {
                kind = utkObjectConst;
                end = ScanObjectConstTail(data, length, end, bClosed);
            }
            break;
        case TFirstChar::Slash:
            if (d != u'/' && d != u'*') {
                end = ScanSymbol(data, length, i, c, d);
                kind = utkSymbol;
                break;
            }
            if (d == u'/') {
                end = ScanLineComment(data, length, i);
            } else {
                const TBlockComment comment = ScanBlockComment(data, length, i);
                end = comment.End;
                line += comment.Lines;
                if (comment.LineStart >= 0)
                    lineStart = comment.LineStart;
                bClosed = comment.bClosed;
            }
            kind = utkComment;
            if (!bIncludeComments) {
                i = end;
                continue; // dropped comments never get a text
            }
            break;
        case TFirstChar::Sign:
            if (!IsDecimalDigit(d)) {
                end = ScanSymbol(data, length, i, c, d);
                kind = utkSymbol;
                break;
            }
            [[fallthrough]];
        case TFirstChar::Digit: {
            bool bFloat = false;
            end = ScanNumber(data, length, i, bFloat);
            kind = bFloat ? utkFloat : utkInteger;
            break;
        }
        case TFirstChar::DoubleQuote:
            kind = utkString;
            end = ScanQuoted(data, length, i, u'"', true, bClosed);
            break;
        case TFirstChar::SingleQuote:
            kind = utkName;
            end = ScanQuoted(data, length, i, u'\'', false, bClosed);
            break;
        default: // TFirstChar::Symbol
            end = ScanSymbol(data, length, i, c, d);
            kind = utkSymbol;
            break;
        }
        i = end;
        if (!Keep(kind, data + start, end - start))
            continue;
        Token.Kind = kind;
        Token.bClosed = bClosed;
        Token.Line = startLine;
        Token.Column = startColumn;
        Token.StartPos = start + 1;
        Token.EndPos = end;
        if constexpr (bTexts) {
            if (kind == utkSymbol)
                SetSymbolTexts(Token);
            else
                SetTokenTexts(Token);
        }
        break;
    }
    mPosition = i + 1;
    mLine = line;
    mLineStart = lineStart;
}

namespace {

struct TKeepEveryToken {
    bool operator()(TQNTokenKind, const char16_t*, std::int32_t) const { return true; }
};

} // namespace

// The last pushed-back token into Token (true), or Token readied for a token read from the text
// without its texts.
inline bool TQNLexer::TakePushedBackToken(TQNToken& Token)
{
    if (!mUndoTokens.empty()) {
        Token = std::move(mUndoTokens.back());
        mUndoTokens.pop_back();
        return true;
    }
    if (!Token.Text.isNull() || !Token.LowerText.isNull()) {
        Token.Text = QString();
        Token.LowerText = QString();
    }
    return false;
}

void TQNLexer::NextTokenWithoutText(TQNToken& Token)
{
    if (!TakePushedBackToken(Token))
        ReadToken<false>(Token, false, TKeepEveryToken());
}

void TQNLexer::NextTokenWithoutText(TQNToken& Token, const TQNTokenFilter& Filter)
{
    if (TakePushedBackToken(Token))
        return;
    ReadToken<false>(Token, false, [&Filter](TQNTokenKind Kind, const char16_t* Chars, std::int32_t Length) {
        if (Kind == utkSymbol)
            return Length == 1 && Filter.TakesSymbol(Chars[0]);
        return Kind == utkIdentifier && Filter.MayTakeWord(Chars, Length) && Filter.Word(QStringView(Chars, Length));
    });
}

TQNToken TQNLexer::NextTokenWithoutText()
{
    TQNToken token;
    NextTokenWithoutText(token);
    return token;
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
    ReadToken<true>(token, bIncludeComments, TKeepEveryToken());
    return token;
}
