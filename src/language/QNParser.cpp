#include "QNParser.h"

#include "QNIdentifiers.h"
#include "QNParserWords.h"
#include "QNShareableText.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace QNParserWords;

namespace {

using TSegment = std::pair<qsizetype, qsizetype>; // first token, one past the last

// Most tokens are read without their texts (TQNLexer::NextTokenWithoutText) and only looked
// at through the lexer; what a parse keeps of a token takes its kept texts (KeptTexts).

// The character of a one-character symbol token, else 0.
char16_t SymbolChar(const TQNLexer& Lexer, const TQNToken& Token)
{
    if (Token.Kind != utkSymbol)
        return 0;
    const QStringView chars = Lexer.TokenChars(Token);
    return chars.size() == 1 ? chars.front().unicode() : char16_t(0);
}

// How many angle brackets a symbol closes: ">>" and ">>>" are lexed as one token but close
// two and three, as in array<class<Actor>>.
int ClosingAngleCount(const TQNLexer& Lexer, const TQNToken& Token)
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
qsizetype TokenLength(const TQNLexer& Lexer, const TQNToken& Token)
{
    return Lexer.TokenChars(Token).size();
}

bool IsEndToken(const TQNToken& Token)
{
    return Token.Kind == utkEndOfFile;
}

// Trimming in the source-line operations removes codes 0 to 32.
bool IsTrimChar(QChar c)
{
    return c.unicode() <= 32;
}

QStringView TrimLeft(QStringView S)
{
    qsizetype i = 0;
    while (i < S.size() && IsTrimChar(S[i]))
        ++i;
    return S.mid(i);
}

QStringView TrimRight(QStringView S)
{
    qsizetype n = S.size();
    while (n > 0 && IsTrimChar(S[n - 1]))
        --n;
    return S.left(n);
}

QStringView Trim(QStringView S)
{
    return TrimRight(TrimLeft(S));
}

bool IsBlankText(QStringView S)
{
    return TrimLeft(S).isEmpty();
}

// Whether S holds the two characters A, B side by side ("/*" or "*/"); called for the line
// above nearly every declaration, so kept cheaper than a general substring search.
bool ContainsPair(QStringView S, char16_t A, char16_t B)
{
    for (qsizetype i = 0; i + 1 < S.size(); ++i) {
        if (S[i].unicode() == A && S[i + 1].unicode() == B)
            return true;
    }
    return false;
}

// S trimmed; S itself when there is nothing to trim.
QString Trimmed(QString S)
{
    const QStringView trimmed = Trim(S);
    return trimmed.size() == S.size() ? std::move(S) : trimmed.toString();
}

const QString kCrLf = QStringLiteral("\r\n");

// No space before closers, separators and openers; none after openers and ".".
bool NoSpaceBefore(const TQNLexer& Lexer, const TQNToken& Token)
{
    if (ClosingAngleCount(Lexer, Token) > 0)
        return true;
    switch (SymbolChar(Lexer, Token)) {
    case u']':
    case u')':
    case u',':
    case u';':
    case u'.':
    case u'[':
    case u'(':
    case u'<':
        return true;
    default:
        return false;
    }
}

bool NoSpaceAfter(const TQNLexer& Lexer, const TQNToken& Token)
{
    switch (SymbolChar(Lexer, Token)) {
    case u'[':
    case u'(':
    case u'<':
    case u'.':
        return true;
    default:
        return false;
    }
}

// Prefix followed by the texts of Tokens[First..Last] joined (indices outside the list are
// skipped), built in one allocation.
QString TokenListToText(TQNLexer& Lexer, TQNTextBlocks& Texts, std::vector<TQNToken>& Tokens, qsizetype First,
                        qsizetype Last, QStringView Prefix = {})
{
    First = std::max<qsizetype>(First, 0);
    Last = std::min<qsizetype>(Last, qsizetype(Tokens.size()) - 1);
    // Measure first, then copy into a string of the exact size: these texts are built for
    // nearly every declaration.
    qsizetype length = Prefix.size();
    qsizetype count = 0;
    TQNToken* previous = nullptr;
    for (qsizetype i = First; i <= Last; ++i) {
        TQNToken& token = Tokens[size_t(i)];
        const qsizetype size = TokenLength(Lexer, token);
        if (size == 0)
            continue;
        length += size + (previous && !NoSpaceBefore(Lexer, token) && !NoSpaceAfter(Lexer, *previous) ? 1 : 0);
        previous = &token;
        ++count;
    }
    // Most type texts are one word: share the stored word instead of copying it.
    if (count == 1 && Prefix.isEmpty())
        return Lexer.KeptText(*previous);
    if (length == 0)
        return QString(length, Qt::Uninitialized);
    char16_t* const start = Texts.Reserve(length);
    char16_t* out = std::copy(Prefix.utf16(), Prefix.utf16() + Prefix.size(), start);
    previous = nullptr;
    for (qsizetype i = First; i <= Last; ++i) {
        TQNToken& token = Tokens[size_t(i)];
        const QStringView chars = Lexer.TokenChars(token);
        if (chars.isEmpty())
            continue;
        if (previous && !NoSpaceBefore(Lexer, token) && !NoSpaceAfter(Lexer, *previous))
            *out++ = u' ';
        out = std::copy(chars.utf16(), chars.utf16() + chars.size(), out);
        previous = &token;
    }
    return Texts.Finish(length);
}


// Splits at commas outside every pair of parentheses, angle, square brackets and braces.
void SplitDeclarationSegments(const TQNLexer& Lexer, const std::vector<TQNToken>& Tokens,
                              std::vector<TSegment>& segments)
{
    segments.clear();
    int paren = 0;
    int angle = 0;
    int square = 0;
    int brace = 0;
    qsizetype begin = 0;
    const qsizetype n = qsizetype(Tokens.size());
    for (qsizetype i = 0; i < n; ++i) {
        const TQNToken& token = Tokens[size_t(i)];
        if (token.Kind != utkSymbol)
            continue;
        switch (SymbolChar(Lexer, token)) {
        case u'(':
            ++paren;
            break;
        case u')':
            --paren;
            break;
        case u'<':
            ++angle;
            break;
        case u'[':
            ++square;
            break;
        case u']':
            --square;
            break;
        case u'{':
            ++brace;
            break;
        case u'}':
            --brace;
            break;
        case u',':
            if (paren == 0 && angle == 0 && square == 0 && brace == 0) {
                segments.push_back({begin, i});
                begin = i + 1;
            }
            break;
        default:
            angle -= ClosingAngleCount(Lexer, token);
            break;
        }
    }
    segments.push_back({begin, n});
}

// The last "=" of the segment outside parentheses, square brackets and braces (a value in
// an inline enum or a struct literal holds its own), or -1.
qsizetype FindAssignmentIndex(const TQNLexer& Lexer, const std::vector<TQNToken>& Tokens, const TSegment& Segment)
{
    int depth = 0;
    for (qsizetype i = Segment.second - 1; i >= Segment.first; --i) {
        switch (SymbolChar(Lexer, Tokens[size_t(i)])) {
        case u')':
        case u']':
        case u'}':
            ++depth;
            break;
        case u'(':
        case u'[':
        case u'{':
            --depth;
            break;
        case u'=':
            if (depth == 0)
                return i;
            break;
        default:
            break;
        }
    }
    return -1;
}

// Walking back from From to Lowest: the first identifier at square-bracket depth 0, or -1.
qsizetype FindLastIdentifierIndex(const TQNLexer& Lexer, const std::vector<TQNToken>& Tokens, qsizetype Lowest,
                                  qsizetype From)
{
    int depth = 0;
    for (qsizetype i = From; i >= Lowest; --i) {
        const TQNToken& token = Tokens[size_t(i)];
        const char16_t c = SymbolChar(Lexer, token);
        if (c == u']')
            ++depth;
        else if (c == u'[')
            --depth;
        else if (depth == 0 && token.Kind == utkIdentifier)
            return i;
    }
    return -1;
}

// The name of a declarator or parameter segment: searched before its "=", or from its end.
qsizetype FindDeclaratorNameIndex(const TQNLexer& Lexer, const std::vector<TQNToken>& Tokens, const TSegment& Segment)
{
    const qsizetype assignment = FindAssignmentIndex(Lexer, Tokens, Segment);
    const qsizetype from = assignment >= 0 ? assignment - 1 : Segment.second - 1;
    return FindLastIdentifierIndex(Lexer, Tokens, Segment.first, from);
}

// The tokens between the nearest function keyword before the name and the name.
QString ExtractReturnTypeText(TQNLexer& Lexer, TQNTextBlocks& Texts, std::vector<TQNToken>& Header, qsizetype NameIndex)
{
    for (qsizetype i = NameIndex - 1; i >= 0; --i) {
        if (IsFunctionKeyword(ClassifyWord(Lexer, Header[size_t(i)]))) {
            if (NameIndex - i > 1)
                return Trimmed(TokenListToText(Lexer, Texts, Header, i + 1, NameIndex - 1));
            return {};
        }
    }
    return {};
}

// Views into LineText.
QStringView StripLineCommentText(QStringView LineText)
{
    QStringView s = TrimLeft(LineText);
    if (!s.startsWith(u"//"))
        return {};
    // The comment ends where the lexer ends it: at a CR (or NUL) inside the line as well.
    for (qsizetype i = 2; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\r') || s[i].isNull()) {
            s.truncate(i);
            break;
        }
    }
    s = s.mid(2);
    if (s.startsWith(u'/') || s.startsWith(u'!'))
        s = s.mid(1);
    if (s.startsWith(u' '))
        s = s.mid(1);
    return TrimRight(s);
}

QStringView StripBlockCommentLineText(QStringView LineText, bool bFirstLine, bool bLastLine)
{
    QStringView s = LineText;
    if (bFirstLine) {
        const qsizetype open = s.indexOf(u"/*");
        if (open >= 0) {
            s = s.mid(open + 2);
            if (s.startsWith(u'*') || s.startsWith(u'!'))
                s = s.mid(1);
        }
    }
    if (bLastLine) {
        const qsizetype close = s.indexOf(u"*/");
        if (close >= 0)
            s = s.left(close);
    }
    s = TrimLeft(s);
    if (s.startsWith(u'*')) {
        s = s.mid(1);
        if (s.startsWith(u' '))
            s = s.mid(1);
    }
    return TrimRight(s);
}

QString NormalizeDocCommentLines(TQNTextBlocks& Texts, const std::vector<QStringView>& Lines)
{
    size_t first = 0;
    size_t last = Lines.size();
    while (first < last && IsBlankText(Lines[first]))
        ++first;
    while (last > first && IsBlankText(Lines[last - 1]))
        --last;
    if (first == last)
        return {};
    // Measured first: written once.
    qsizetype length = qsizetype(last - first - 1) * kCrLf.size();
    for (size_t i = first; i < last; ++i)
        length += Lines[i].size();
    char16_t* const start = Texts.Reserve(length);
    char16_t* out = start;
    for (size_t i = first; i < last; ++i) {
        if (i > first) {
            *out++ = u'\r';
            *out++ = u'\n';
        }
        out = std::copy(Lines[i].utf16(), Lines[i].utf16() + Lines[i].size(), out);
    }
    return Texts.Finish(length);
}

QString MergeDocComments(const QString& LeadingComment, const QString& TrailingComment)
{
    // Trimmed shares the texts, so declarations on one line share one comment.
    const QString leading = Trimmed(LeadingComment);
    const QString trailing = Trimmed(TrailingComment);
    if (leading.isEmpty())
        return trailing;
    if (trailing.isEmpty() || leading.compare(trailing, Qt::CaseInsensitive) == 0)
        return leading;
    return leading + kCrLf + trailing;
}

// A copy of a defaultproperties line segment with every comment character blanked, so
// columns stay valid. The block-comment state carries from line to line.
QString StripDefaultPropertiesComments(QStringView S, bool& bInBlockComment)
{
    QString out = S.toString();
    QChar* d = out.data();
    const qsizetype n = out.size();
    QChar quote;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = S[i];
        const QChar next = i + 1 < n ? S[i + 1] : QChar();
        if (bInBlockComment) {
            d[i] = QLatin1Char(' ');
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                d[++i] = QLatin1Char(' ');
                bInBlockComment = false;
            }
            continue;
        }
        if (!quote.isNull()) {
            if (c == quote && S[i - 1] != QLatin1Char('\\'))
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            std::fill(d + i, d + n, QLatin1Char(' '));
            break;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            d[i] = QLatin1Char(' ');
            d[++i] = QLatin1Char(' ');
            bInBlockComment = true;
        }
    }
    return out;
}

// 1-based position of the first "=" outside quotes and brackets, or 0.
qsizetype FindDefaultPropertiesAssignmentPosition(QStringView S)
{
    QChar quote;
    int paren = 0;
    int square = 0;
    int brace = 0;
    const auto down = [](int& count) {
        if (count > 0)
            --count;
    };
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S[i];
        if (!quote.isNull()) {
            if (c == quote && (i == 0 || S[i - 1] != QLatin1Char('\\')))
                quote = QChar();
            continue;
        }
        switch (c.unicode()) {
        case u'"':
        case u'\'':
            quote = c;
            break;
        case u'(':
            ++paren;
            break;
        case u')':
            down(paren);
            break;
        case u'[':
            ++square;
            break;
        case u']':
            down(square);
            break;
        case u'{':
            ++brace;
            break;
        case u'}':
            down(brace);
            break;
        case u'=':
            if (paren == 0 && square == 0 && brace == 0)
                return i + 1;
            break;
        default:
            break;
        }
    }
    return 0;
}

bool IsSkippedControl(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// The next run of word characters after characters 1 to 32 (a view into S); I moves past it.
QStringView ReadWord(QStringView S, qsizetype& I)
{
    while (I < S.size() && IsSkippedControl(S[I]))
        ++I;
    const qsizetype start = I;
    while (I < S.size() && QNIsIdentifierChar(S[I]))
        ++I;
    return S.mid(start, I - start);
}

// The value token after "Key =" in a directive, searched from the start of the list.
bool TryGetDirectiveValueToken(const TQNLexer& Lexer, const std::vector<TQNToken>& Tokens, QLatin1StringView KeyName,
                               TQNToken& ValueToken)
{
    for (size_t i = 0; i + 2 < Tokens.size(); ++i) {
        if (Tokens[i].IsIdentifier(KeyName) && SymbolChar(Lexer, Tokens[i + 1]) == u'=') {
            ValueToken = Tokens[i + 2];
            return true;
        }
    }
    return false;
}

// An identifier as it is, or a closed string or name without its quotes (the position moved
// inside them). Anything else, or an empty result, fails.
bool TryNormalizeDirectiveValueToken(const TQNToken& SourceToken, TQNToken& ValueToken, QString& ValueText)
{
    if (SourceToken.Kind == utkIdentifier) {
        ValueToken = SourceToken;
        ValueText = SourceToken.Text;
        return !ValueText.isEmpty();
    }
    if ((SourceToken.Kind == utkString || SourceToken.Kind == utkName) && SourceToken.bClosed &&
        SourceToken.Text.size() >= 2) {
        ValueText = SourceToken.Text.mid(1, SourceToken.Text.size() - 2);
        if (ValueText.isEmpty())
            return false;
        ValueToken = SourceToken;
        ValueToken.Text = ValueText;
        ValueToken.LowerText = TQNLexer::NormalizeIdentifier(ValueText);
        ValueToken.Column += 1;
        ValueToken.StartPos += 1;
        ValueToken.EndPos -= 1;
        return true;
    }
    return false;
}


} // namespace

TQNParser::TQNParser()
{
    mLexer.ShareWordsOfShortTexts();
    // Sized for the usual declarations (an indexer makes a parser per file, and these would
    // otherwise regrow in each), and small enough for the allocator's fast path.
    mDeclarationTokens.reserve(12);
    mHeaderTokens.reserve(12);
    mParameterTokens.reserve(12);
    mBlockTokens.reserve(8);
    mSegments.reserve(8);
    mCommentLines.reserve(8);
}

TQNParser::~TQNParser() = default;

std::unique_ptr<TQNParsedFile> TQNParser::ParseText(const QString& AFileName, const QString& SourceText)
{
    auto parsedFile = std::make_unique<TQNParsedFile>();
    parsedFile->SourceTextLength = SourceText.size();
    parsedFile->SourceTextHash = qHash(SourceText);

    // Whatever happens, the parser keeps nothing of this text afterwards.
    struct TCleanup {
        TQNParser& Parser;
        ~TCleanup()
        {
            Parser.mLexer.Reset(QString());
            Parser.mParsedFile = nullptr;
            Parser.mSourceFileName = {};
            Parser.mTexts.Reset();
            Parser.mClass = {};
            Parser.mState = {};
            Parser.mFunction = {};
            Parser.mSourceText.clear();
            Parser.mLineStarts.clear();
            Parser.mTrailingLine = 0;
            Parser.mTrailingText.clear();
            Parser.mEventLine = 0;
            Parser.mEventLineText.clear();
            Parser.mLeadingCacheLine = 0;
            Parser.mLeadingCacheText.clear();
        }
    } cleanup{*this};

    mSourceText = SourceText;
    // Every string of the parse owns its characters (KeptTexts), so the parse may go to
    // another thread; a file name made over borrowed characters gets a copy of its own.
    mSourceFileName = TQNTextCopies(QNShareableText(AFileName));
    parsedFile->SourceFileName = mSourceFileName.Copy();
    mClass = {};
    mState = {};
    mFunction = {};
    mLeadingCacheLine = 0;
    mLeadingCacheText.clear();
    mTrailingLine = 0;
    mEventLine = 0;

    // Source lines end at LF only, as token lines do; a line break at the very end adds no
    // empty line.
    mLineStarts.clear();
    const QStringView text(mSourceText);
    if (!text.isEmpty()) {
        mLineStarts.reserve(size_t(text.size() / 32 + 1));
        mLineStarts.push_back(0);
        const char16_t* data = reinterpret_cast<const char16_t*>(text.data());
        const qsizetype lastStart = text.size() - 1; // an LF at the very end starts no line
        qsizetype i = 0;
#if defined(__SSE2__)
        // Eight characters per step, most of them without an LF: a quarter of what a search
        // call per line costs, about 3% of a whole parse.
        const __m128i lf = _mm_set1_epi16(u'\n');
        for (; i + 8 <= lastStart; i += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, lf)));
            while (mask != 0) {
                const int byte = __builtin_ctz(mask);
                mLineStarts.push_back(std::int32_t(i + byte / 2 + 1));
                mask &= ~(3u << byte);
            }
        }
#endif
        for (; i < lastStart; ++i) {
            if (data[i] == u'\n')
                mLineStarts.push_back(std::int32_t(i + 1));
        }
    }

    mLexer.Reset(mSourceText);
    // A parse keeps about a third of its text (declaration texts, doc comments).
    mTexts.SetBlockSize(text.size() / 3);
    parsedFile->Symbols.reserve(size_t(text.size() / 64));
    mParsedFile = parsedFile.get();
    ParseTopLevel(false, 0);
    return parsedFile;
}

TQNParser::TKeptName TQNParser::KeptName(const TQNToken& Token)
{
    TKeptName name;
    name.Word = mLexer.StoredWord(Token);
    if (!name.Word)
        mLexer.KeptTexts(Token, name.Name, name.Key);
    return name;
}

TQNSymbol* TQNParser::AddSymbol(TQNSymbolKind Kind, QString Name, QString Key, const TQNToken& Position,
                                QString TypeName, bool bInState, TKeptName* Function)
{
    auto symbol = std::make_unique<TQNSymbol>();
    symbol->Kind = Kind;
    symbol->Name = std::move(Name);
    symbol->NormalizedName = std::move(Key);
    symbol->TypeName = std::move(TypeName);
    symbol->OwnerClassName = mClass.CopyName();
    symbol->NormalizedOwnerClassName = mClass.CopyKey();
    if (bInState) {
        symbol->OwnerStateName = mState.CopyName();
        symbol->NormalizedOwnerStateName = mState.CopyKey();
    }
    if (Function) {
        symbol->OwnerFunctionName = Function->CopyName();
        symbol->NormalizedOwnerFunctionName = Function->CopyKey();
    }
    symbol->SourceFileName = mSourceFileName.Copy();
    symbol->Line = Position.Line;
    symbol->Column = Position.Column;
    symbol->StartPos = Position.StartPos;
    symbol->EndPos = Position.EndPos;
    mParsedFile->Symbols.push_back(std::move(symbol));
    return mParsedFile->Symbols.back().get();
}

TQNSymbol* TQNParser::AddSymbol(TQNSymbolKind Kind, const TQNToken& NameToken, QString TypeName, bool bInState,
                                TKeptName* Function)
{
    QString name;
    QString key;
    mLexer.KeptTexts(NameToken, name, key);
    return AddSymbol(Kind, std::move(name), std::move(key), NameToken, std::move(TypeName), bInState, Function);
}

TQNFoldRange* TQNParser::AddFoldRange(TQNFoldKind Kind, QString Name, const TQNToken& StartToken,
                                      const TQNToken& EndToken)
{
    auto range = std::make_unique<TQNFoldRange>();
    range->Kind = Kind;
    range->Name = std::move(Name);
    range->SourceFileName = mSourceFileName.Copy();
    range->StartLine = StartToken.Line;
    range->StartColumn = StartToken.Column;
    range->StartPos = StartToken.StartPos;
    range->EndLine = EndToken.Line;
    range->EndColumn = EndToken.Column;
    range->EndPos = EndToken.EndPos;
    mParsedFile->CodeFoldRanges.push_back(std::move(range));
    return mParsedFile->CodeFoldRanges.back().get();
}

bool TQNParser::IsFunctionLeadToken(const TQNToken& Token)
{
    const TWord word = ClassifyWord(mLexer, Token);
    return IsFunctionLeadWord(word) ||
           (word == TWord::Simulated && !(ClassifyWord(mLexer, PeekToken()) == TWord::State));
}

bool TQNParser::TryParseEventManagerCall(const TQNToken& Token)
{
    std::unique_ptr<TQNEventManagerCallSite> site;
    // Calls on one line share one copy of it (a file with CR-only line ends is one long line).
    if (Token.Line != mEventLine) {
        mEventLine = Token.Line;
        mEventLineText = mTexts.Keep(GetSourceLine(Token.Line));
    }
    if (!TQNDeusExEventManager::TryParseCall(mLexer, Token, mEventLineText, mClass.Text(), mState.Text(),
                                             mFunction.Text(), mSourceFileName.Text(), site))
        return false;
    mParsedFile->EventManagerCalls.push_back(std::move(site));
    return true;
}

void TQNParser::ParseTopLevel(bool bStopAtCloseBrace, int Depth)
{
    const bool bMayNest = Depth < kMaxNestingDepth;
    TQNToken token;
    for (;;) {
        NextToken(token);
        if (IsEndToken(token))
            return;
        const char16_t symbol = SymbolChar(mLexer, token);
        if (bStopAtCloseBrace && symbol == u'}') {
            UngetToken(token);
            return;
        }
        const TWord word = ClassifyWord(mLexer, token);
        if (word == TWord::EventManagerCall) {
            mLexer.FillTokenText(token); // a call site keeps its token
            if (TryParseEventManagerCall(token))
                continue;
        }

        switch (word) {
        case TWord::Class:
            ParseClassDeclaration(token);
            continue;
        case TWord::Import:
            ParseImportDeclaration();
            continue;
        case TWord::Const:
            ParseConstDeclaration();
            continue;
        case TWord::Var:
            ParseVarDeclaration(token, uskVariable, nullptr);
            continue;
        default:
            break;
        }
        // "simulated" leads a state when "state" follows, else a function.
        const bool bSimulatedState = word == TWord::Simulated && (ClassifyWord(mLexer, PeekToken()) == TWord::State);
        if (IsFunctionLeadWord(word) || (word == TWord::Simulated && !bSimulatedState)) {
            ParseFunctionDeclaration(token);
            continue;
        }
        // Past the nesting limit a state or struct is unknown input: its body is skipped whole.
        if (bMayNest && (word == TWord::State || word == TWord::Auto || bSimulatedState)) {
            ParseStateDeclaration(token, Depth);
            continue;
        }
        if (token.Kind == utkIdentifier && !mState.Text().isEmpty() && SymbolChar(mLexer, PeekToken()) == u':') {
            ParseStateLabelDeclaration(token);
            continue;
        }
        switch (word) {
        case TWord::Struct:
            if (bMayNest)
                ParseStructDeclaration(token, Depth);
            continue;
        case TWord::Enum:
            ParseEnumDeclaration(token);
            continue;
        case TWord::DefaultProperties:
            ParseDefaultProperties(token);
            continue;
        case TWord::Replication:
            ParseReplication(token);
            continue;
        case TWord::CppBitmask:
            ParseCppBitmaskDeclaration();
            continue;
        default:
            break;
        }
        if (symbol == u'#')
            ParseDirective(token);
        else if (symbol == u'{')
            SkipBraceBlock(token);
    }
}

// The kept text of the last part of a dotted name.
QString TQNParser::ReadDottedName(const TQNToken& FirstToken)
{
    TQNToken last = FirstToken;
    for (;;) {
        TQNToken dot = NextToken();
        if (SymbolChar(mLexer, dot) != u'.') {
            UngetToken(dot);
            break;
        }
        TQNToken part = NextToken();
        if (part.Kind != utkIdentifier)
            break;
        last = std::move(part);
    }
    return mLexer.KeptText(last);
}

void TQNParser::ParseClassDeclaration(const TQNToken& ClassToken)
{
    TQNToken nameToken = NextToken();
    TQNSymbol* symbol = nullptr;
    if (nameToken.Kind == utkIdentifier) {
        mClass = KeptName(nameToken);
        mParsedFile->ClassName = mClass.CopyName();
        symbol = AddSymbol(uskClass, mClass.CopyName(), mClass.CopyKey(), nameToken, QString(), false);
        symbol->DocComment = ExtractLeadingDocComment(ClassToken);
    }

    TQNToken endToken = nameToken;
    bool bParentSeen = false;
    // "class" followed at once by ";" (as in Other.Class; in state code) has no header to
    // read on; reading to the next ";" would swallow the following declaration.
    if (SymbolChar(mLexer, nameToken) != u';' && !IsEndToken(nameToken)) {
        for (;;) {
            TQNToken token = NextToken();
            if (IsEndToken(token))
                break;
            endToken = token;
            if (SymbolChar(mLexer, token) == u';')
                break;
            const TWord word = ClassifyWord(mLexer, token);
            if (word != TWord::Extends && word != TWord::Expands && word != TWord::Within)
                continue;
            TQNToken first = NextToken();
            const QString name = first.Kind == utkIdentifier ? ReadDottedName(first) : QString();
            if (word == TWord::Within) {
                mParsedFile->WithinClassName = name;
            } else if (!bParentSeen) {
                bParentSeen = true;
                mParsedFile->ParentClassName = name;
            }
        }
    }

    if (symbol) {
        symbol->DeclarationText = ExtractDeclarationTextFromSource(ClassToken, endToken);
        if (!mParsedFile->ParentClassName.isEmpty())
            symbol->TypeName = mParsedFile->ParentClassName;
    }
}

void TQNParser::ParseImportDeclaration()
{
    TTokenList& tokens = mDeclarationTokens;
    ReadTokensUntilSemicolon(tokens);
    for (TQNToken& token : tokens) {
        if (token.Kind == utkIdentifier)
            AddSymbol(uskImport, token, QString(), true);
    }
}

void TQNParser::ParseConstDeclaration()
{
    TQNToken nameToken = NextToken();
    if (nameToken.Kind == utkIdentifier)
        AddSymbol(uskConst, nameToken, QString(), true);
    SkipUntilSemicolon();
}

void TQNParser::ParseVarDeclaration(const TQNToken& AnchorToken, TQNSymbolKind Kind, TKeptName* Function)
{
    ReadTokensUntilSemicolon(mDeclarationTokens);
    AddVariablesFromTokens(mDeclarationTokens, Kind, Function, AnchorToken);
}

void TQNParser::AddVariablesFromTokens(TTokenList& Tokens, TQNSymbolKind Kind, TKeptName* Function,
                                       const TQNToken& AnchorToken)
{
    AddInlineEnumSymbolsFromTokens(Tokens);
    std::vector<TSegment>& segments = mSegments;
    SplitDeclarationSegments(mLexer, Tokens, segments);
    const QStringView keyword = Kind == uskLocalVariable ? QStringView(u"local ") : QStringView(u"var ");
    QString typeText;
    // The keyword, then for later declarators the type of the first when it starts with no
    // blank (so nothing between the parts would be trimmed).
    QString prefix;
    for (size_t s = 0; s < segments.size(); ++s) {
        const TSegment& segment = segments[s];
        if (segment.first >= segment.second)
            continue;
        const qsizetype nameIndex = FindDeclaratorNameIndex(mLexer, Tokens, segment);
        if (nameIndex < 0)
            continue;
        if (s == 0) {
            typeText = TokenListToText(mLexer, mTexts, Tokens, segment.first, nameIndex - 1);
        } else if (prefix.isEmpty() && !typeText.isEmpty() && !IsTrimChar(typeText.front())) {
            prefix = keyword.toString() + typeText + QLatin1Char(' ');
        }
        TQNToken& nameToken = Tokens[size_t(nameIndex)];
        TQNSymbol* symbol = AddSymbol(Kind, nameToken, typeText, true, Function);
        symbol->DocComment =
            MergeDocComments(ExtractLeadingDocComment(AnchorToken), ExtractTrailingDocComment(nameToken));
        if (s == 0 || !prefix.isEmpty()) {
            symbol->DeclarationText = Trimmed(
                TokenListToText(mLexer, mTexts, Tokens, segment.first, segment.second - 1, s == 0 ? keyword : prefix));
        } else {
            const QString declaration =
                Trimmed(typeText + QLatin1Char(' ') +
                        TokenListToText(mLexer, mTexts, Tokens, segment.first, segment.second - 1));
            symbol->DeclarationText = Trimmed(keyword.toString() + declaration);
        }
    }
}

void TQNParser::AddInlineEnumSymbolsFromTokens(TTokenList& Tokens)
{
    const size_t n = Tokens.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        if (ClassifyWord(mLexer, Tokens[i]) != TWord::Enum || Tokens[i + 1].Kind != utkIdentifier)
            continue;
        TKeptName enumName = KeptName(Tokens[i + 1]);
        AddSymbol(uskEnum, enumName.CopyName(), enumName.CopyKey(), Tokens[i + 1], QString(), true);
        size_t j = i + 2;
        while (j < n && SymbolChar(mLexer, Tokens[j]) != u'{')
            ++j;
        int depth = 0;
        bool bInValue = false;
        for (; j < n; ++j) {
            TQNToken& token = Tokens[j];
            const char16_t c = SymbolChar(mLexer, token);
            if (c == u'{') {
                ++depth;
            } else if (c == u'}') {
                if (--depth <= 0)
                    break;
            } else if (c == u'=') {
                bInValue = true;
            } else if (c == u',') {
                bInValue = false;
            } else if (depth == 1 && !bInValue && token.Kind == utkIdentifier) {
                AddSymbol(uskEnumTag, token, enumName.CopyName(), true);
            }
        }
        i = std::max(i + 1, std::min(j, n - 1));
    }
}

void TQNParser::ParseFunctionDeclaration(const TQNToken& LeadToken)
{
    TTokenList& header = mHeaderTokens;
    header.clear();
    header.push_back(LeadToken);
    const TWord leadWord = ClassifyWord(mLexer, LeadToken);
    bool bStatic = leadWord == TWord::Static;
    qsizetype keywordIndex = IsFunctionKeyword(leadWord) ? 0 : -1;
    qsizetype precedenceEnd = -1; // the ")" after operator(N)
    TQNToken openToken;
    TQNToken token;
    for (;;) {
        NextToken(token);
        if (IsEndToken(token))
            return;
        if (keywordIndex >= 0 && SymbolChar(mLexer, token) == u'(') {
            // operator(N): the precedence, not the parameter list.
            const bool bAfterOperator =
                keywordIndex == qsizetype(header.size()) - 1 && ClassifyWord(mLexer, header.back()) == TWord::Operator;
            if (bAfterOperator) {
                TQNToken number = NextToken();
                if (number.Kind == utkInteger) {
                    TQNToken close = NextToken();
                    if (SymbolChar(mLexer, close) == u')') {
                        header.push_back(std::move(token));
                        header.push_back(std::move(number));
                        header.push_back(std::move(close));
                        precedenceEnd = qsizetype(header.size()) - 1;
                        continue;
                    }
                    UngetToken(close);
                }
                UngetToken(number);
            }
            openToken = std::move(token);
            break;
        }
        const TWord word = ClassifyWord(mLexer, token);
        if (word == TWord::Static)
            bStatic = true;
        if (IsFunctionKeyword(word))
            keywordIndex = qsizetype(header.size());
        header.push_back(std::move(token));
    }

    // Operators are named by their symbol (or word, as Dot) right before the parameter list;
    // the return type lies between the keyword (and its precedence) and that name.
    const bool bOperator = IsOperatorKeyword(ClassifyWord(mLexer, header[size_t(keywordIndex)]));
    qsizetype nameIndex = -1;
    QString returnType;
    if (bOperator) {
        const qsizetype typeStart = precedenceEnd >= 0 ? precedenceEnd + 1 : keywordIndex + 1;
        nameIndex = qsizetype(header.size()) - 1;
        if (nameIndex < typeStart)
            return;
        returnType = Trimmed(TokenListToText(mLexer, mTexts, header, typeStart, nameIndex - 1));
    } else {
        nameIndex = FindLastIdentifierIndex(mLexer, header, 0, qsizetype(header.size()) - 1);
        if (nameIndex < 0)
            return;
        returnType = ExtractReturnTypeText(mLexer, mTexts, header, nameIndex);
    }

    TTokenList& parameters = mParameterTokens;
    parameters.clear();
    const TQNToken closeToken = ReadTokensInsideParentheses(openToken, parameters);
    if (closeToken.Kind == utkUnknown)
        return;

    TQNToken& nameToken = header[size_t(nameIndex)];
    // The owner of the parameters and locals, shared by all of them.
    TKeptName function = KeptName(nameToken);
    TQNSymbol* symbol = AddSymbol(bOperator ? uskOperator : uskFunction, function.CopyName(), function.CopyKey(),
                                  nameToken, std::move(returnType), true);
    symbol->bStatic = bStatic;
    AddParametersFromTokens(parameters, function);
    QString declaration = ExtractDeclarationTextFromSource(LeadToken, closeToken);
    if (IsBlankText(declaration))
        declaration = TokenListToText(mLexer, mTexts, header, 0, qsizetype(header.size()) - 1) + QLatin1Char('(') +
                      TokenListToText(mLexer, mTexts, parameters, 0, qsizetype(parameters.size()) - 1) +
                      QLatin1Char(')');
    symbol->DeclarationText = std::move(declaration);
    symbol->DocComment = MergeDocComments(ExtractLeadingDocComment(LeadToken), ExtractTrailingDocComment(closeToken));

    TQNToken next = NextToken();
    const char16_t c = SymbolChar(mLexer, next);
    if (c == u';')
        return;
    if (c == u'{') {
        ParseFunctionBody(function, next, LeadToken);
        return;
    }
    UngetToken(next);
}

void TQNParser::AddParametersFromTokens(TTokenList& Tokens, TKeptName& Function)
{
    SplitDeclarationSegments(mLexer, Tokens, mSegments);
    for (const TSegment& segment : mSegments) {
        if (segment.first >= segment.second)
            continue;
        const qsizetype nameIndex = FindDeclaratorNameIndex(mLexer, Tokens, segment);
        if (nameIndex < 0)
            continue;
        AddSymbol(uskParameter, Tokens[size_t(nameIndex)],
                  TokenListToText(mLexer, mTexts, Tokens, segment.first, nameIndex - 1), true, &Function);
    }
}

TQNToken TQNParser::ReadTokensInsideParentheses(const TQNToken& OpenToken, TTokenList& Tokens)
{
    int depth = 1;
    TQNToken token;
    for (;;) {
        NextToken(token);
        if (IsEndToken(token))
            return TQNToken::Empty();
        const char16_t c = SymbolChar(mLexer, token);
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth == 0)
                return token;
        } else if (depth == 1 && token.Kind == utkIdentifier && TokenStartsSourceLine(token, OpenToken) &&
                   IsFunctionLeadToken(token)) {
            // An unclosed list must not swallow the declarations after it.
            UngetToken(token);
            return TQNToken::Empty();
        }
        Tokens.push_back(std::move(token));
    }
}

bool TQNParser::TokenStartsSourceLine(const TQNToken& Token, const TQNToken& OpenToken) const
{
    if (Token.Line <= OpenToken.Line)
        return false;
    const QStringView line = GetSourceLine(Token.Line);
    const qsizetype before = std::min<qsizetype>(Token.Column - 1, line.size());
    return IsBlankText(line.left(before));
}

void TQNParser::ParseFunctionBody(TKeptName& Function, const TQNToken& OpenBraceToken, const TQNToken& LeadToken)
{
    Q_UNUSED(OpenBraceToken);
    // For the call sites; functions do not nest.
    mFunction = {Function.Word, Function.Name, Function.Key};
    int depth = 1;
    TQNToken pendingBlockStart; // utkUnknown while none
    TTokenList& blocks = mBlockTokens;
    blocks.clear();
    TQNToken closeToken;
    // Most statement tokens are only looked at: their texts are made only for the few kept.
    TQNToken token;
    for (;;) {
        NextToken(token);
        if (IsEndToken(token))
            break;
        const QStringView chars = mLexer.TokenChars(token);
        const TWord word = token.Kind == utkIdentifier ? ClassifyIdentifierChars(chars) : TWord::None;
        if (word == TWord::EventManagerCall) {
            mLexer.FillTokenText(token); // a call site keeps its token
            if (TryParseEventManagerCall(token))
                continue;
        }
        if (IsControlBlockLeadWord(word)) {
            pendingBlockStart = std::move(token);
            continue;
        }
        if (word == TWord::Local && depth == 1) {
            ParseVarDeclaration(token, uskLocalVariable, &Function);
        } else {
            const char16_t c = token.Kind == utkSymbol && chars.size() == 1 ? chars.front().unicode() : 0;
            if (c == u'{') {
                ++depth;
                blocks.push_back(std::move(pendingBlockStart.Kind == utkUnknown ? token : pendingBlockStart));
            } else if (c == u'}') {
                if (depth > 1 && !blocks.empty()) {
                    TQNToken start = std::move(blocks.back());
                    blocks.pop_back();
                    if (token.Line > start.Line) // the range is named by its first token
                        AddFoldRange(ufkBraceBlock, mLexer.KeptText(start), start, token);
                }
                if (--depth == 0) {
                    closeToken = std::move(token);
                    break;
                }
            } else if (c != u';') {
                continue; // any other token keeps the pending block start
            }
        }
        pendingBlockStart = TQNToken::Empty();
    }
    mFunction = {};
    if (SymbolChar(mLexer, closeToken) == u'}')
        AddFoldRange(ufkFunction, Function.CopyName(), LeadToken, closeToken);
}

void TQNParser::ParseStateDeclaration(const TQNToken& LeadToken, int Depth)
{
    TQNToken nameToken;
    for (;;) {
        TQNToken token = NextToken();
        if (IsEndToken(token))
            return;
        if (ClassifyWord(mLexer, token) == TWord::State)
            continue;
        if (SymbolChar(mLexer, token) == u'(') {
            SkipParenBlock(token); // editable state: state() Name
            continue;
        }
        if (token.Kind != utkIdentifier)
            continue;
        nameToken = std::move(token);
        break;
    }

    TKeptName name = KeptName(nameToken);
    QString parentName;
    const auto addSymbol = [&] {
        AddSymbol(uskState, name.CopyName(), name.CopyKey(), nameToken, std::move(parentName), false);
    };
    for (;;) {
        TQNToken token = NextToken();
        if (IsEndToken(token)) {
            addSymbol();
            return;
        }
        if (ReadParentName(token, false, parentName))
            continue;
        if (SymbolChar(mLexer, token) != u'{')
            continue;
        addSymbol();
        ParseNestedBody(ufkState, std::move(name), LeadToken, Depth);
        return;
    }
}

// After "extends" or "expands" an identifier names the parent (for structs the last part of
// a dotted name); anything else is left for the caller. False when Token is no such word.
bool TQNParser::ReadParentName(const TQNToken& Token, bool bDotted, QString& ParentName)
{
    const TWord word = ClassifyWord(mLexer, Token);
    if (word != TWord::Extends && word != TWord::Expands)
        return false;
    TQNToken parent = NextToken();
    if (parent.Kind == utkIdentifier) {
        ParentName = bDotted ? ReadDottedName(parent) : mLexer.KeptText(parent);
    } else {
        UngetToken(parent);
    }
    return true;
}

// A state or struct body after its "{": parsed like the top level with the state or struct
// as owner, folded from StartToken to the closing "}" when there is one.
void TQNParser::ParseNestedBody(TQNFoldKind Kind, TKeptName Name, const TQNToken& StartToken, int Depth)
{
    TKeptName saved = std::exchange(mState, std::move(Name));
    ParseTopLevel(true, Depth + 1);
    const TQNToken closeToken = NextToken();
    std::swap(mState, saved);
    if (SymbolChar(mLexer, closeToken) == u'}')
        AddFoldRange(Kind, saved.CopyName(), StartToken, closeToken);
}

void TQNParser::ParseStateLabelDeclaration(const TQNToken& LabelToken)
{
    TQNToken colon = NextToken();
    if (SymbolChar(mLexer, colon) != u':') {
        UngetToken(colon);
        return;
    }
    TQNSymbol* symbol = AddSymbol(uskStateLabel, LabelToken, QString(), true);
    symbol->DeclarationText = symbol->Name + QLatin1Char(':');
    symbol->DocComment = ExtractLeadingDocComment(LabelToken);
}

void TQNParser::ParseStructDeclaration(const TQNToken& StructToken, int Depth)
{
    TQNToken nameToken = NextToken();
    while (IsStructModifier(ClassifyWord(mLexer, nameToken)))
        nameToken = NextToken();
    if (nameToken.Kind != utkIdentifier) {
        SkipUntilSemicolon();
        return;
    }

    QString parentName;
    for (;;) {
        TQNToken token = NextToken();
        if (IsEndToken(token))
            return;
        if (ReadParentName(token, true, parentName))
            continue;
        if (SymbolChar(mLexer, token) != u'{')
            continue;

        TKeptName name = KeptName(nameToken);
        TQNSymbol* symbol = AddSymbol(uskStruct, name.CopyName(), name.CopyKey(), nameToken, parentName, true);
        symbol->DocComment = ExtractLeadingDocComment(StructToken);
        symbol->DeclarationText = QLatin1String("struct ") + symbol->Name;
        if (!parentName.isEmpty())
            symbol->DeclarationText += QLatin1String(" extends ") + parentName;
        ParseNestedBody(ufkStruct, std::move(name), StructToken, Depth);
        return;
    }
}

void TQNParser::ParseEnumDeclaration(const TQNToken& EnumToken)
{
    TQNToken nameToken = NextToken();
    if (nameToken.Kind != utkIdentifier) {
        SkipUntilSemicolon();
        return;
    }
    TKeptName name = KeptName(nameToken);
    TQNSymbol* symbol = AddSymbol(uskEnum, name.CopyName(), name.CopyKey(), nameToken, QString(), true);
    symbol->DocComment = ExtractLeadingDocComment(EnumToken);
    symbol->DeclarationText = QLatin1String("enum ") + symbol->Name;

    for (;;) {
        const TQNToken token = NextToken();
        if (IsEndToken(token))
            return;
        if (SymbolChar(mLexer, token) == u'{')
            break;
    }
    bool bInValue = false;
    for (;;) {
        TQNToken token = NextToken();
        if (IsEndToken(token))
            return;
        const char16_t c = SymbolChar(mLexer, token);
        if (c == u'}') {
            AddFoldRange(ufkEnum, name.CopyName(), EnumToken, token);
            return;
        }
        if (c == u'=')
            bInValue = true;
        else if (c == u',')
            bInValue = false;
        else if (!bInValue && token.Kind == utkIdentifier)
            AddSymbol(uskEnumTag, token, name.CopyName(), true);
    }
}

void TQNParser::ParseDefaultProperties(const TQNToken& KeywordToken)
{
    ParseKeywordBlock(KeywordToken, uskDefaultProperties, ufkDefaultProperties,
                      QString::fromLatin1("defaultproperties"));
}

void TQNParser::ParseReplication(const TQNToken& KeywordToken)
{
    ParseKeywordBlock(KeywordToken, uskReplication, ufkReplication, QString::fromLatin1("replication"));
}

// The keyword's symbol, then its brace block skipped whole and folded; only the default
// properties have their assignments read from the lines of the block.
void TQNParser::ParseKeywordBlock(const TQNToken& KeywordToken, TQNSymbolKind Kind, TQNFoldKind FoldKind,
                                  const QString& Name)
{
    AddSymbol(Kind, Name, Name, KeywordToken, QString(), true);
    TQNToken open = NextToken();
    if (SymbolChar(mLexer, open) != u'{') {
        UngetToken(open);
        return;
    }
    const TQNToken closeToken = SkipBraceBlock(open);
    if (SymbolChar(mLexer, closeToken) != u'}')
        return;
    if (Kind == uskDefaultProperties)
        AddDefaultPropertyAssignments(open, closeToken);
    AddFoldRange(FoldKind, Name, KeywordToken, closeToken);
}

void TQNParser::ParseCppBitmaskDeclaration()
{
    for (;;) {
        const TQNToken token = NextToken();
        if (IsEndToken(token))
            return;
        const char16_t c = SymbolChar(mLexer, token);
        if (c == u'(')
            SkipParenBlock(token);
        else if (c == u'{')
            break;
    }
    int depth = 1;
    for (;;) {
        const TQNToken token = NextToken();
        if (IsEndToken(token))
            return;
        const char16_t c = SymbolChar(mLexer, token);
        if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            if (--depth == 0)
                return;
        } else if (depth == 1 && ClassifyWord(mLexer, token) == TWord::Var) {
            ParseVarDeclaration(token, uskVariable, nullptr);
        }
    }
}

void TQNParser::ParseDirective(const TQNToken& HashToken)
{
    // Directive lines are few: their tokens come with their texts.
    TTokenList& tokens = mDeclarationTokens;
    tokens.clear();
    for (;;) {
        TQNToken token = mLexer.NextToken(false);
        if (IsEndToken(token))
            break;
        if (token.Line != HashToken.Line) {
            UngetToken(token);
            break;
        }
        tokens.push_back(std::move(token));
    }
    AddExecImportResourceSymbol(tokens);
}

void TQNParser::SkipUntilSemicolon()
{
    ReadUntilSemicolon(nullptr);
}

void TQNParser::ReadTokensUntilSemicolon(TTokenList& Tokens)
{
    Tokens.clear();
    ReadUntilSemicolon(&Tokens);
}

// Reads up to a ";" outside brackets and braces (consumed, not kept) or the end of the text.
// Parentheses, square and angle brackets share one count.
void TQNParser::ReadUntilSemicolon(TTokenList* Tokens)
{
    int brackets = 0;
    int braces = 0;
    TQNToken token;
    for (;;) {
        NextToken(token);
        if (IsEndToken(token))
            return;
        switch (SymbolChar(mLexer, token)) {
        case u'(':
        case u'[':
        case u'<':
            ++brackets;
            break;
        case u')':
        case u']':
        case u'>':
            --brackets;
            break;
        case u'{':
            ++braces;
            break;
        case u'}':
            --braces;
            break;
        case u';':
            if (brackets <= 0 && braces <= 0)
                return;
            break;
        default:
            brackets -= ClosingAngleCount(mLexer, token);
            break;
        }
        if (Tokens)
            Tokens->push_back(std::move(token));
    }
}

TQNToken TQNParser::SkipBraceBlock(const TQNToken& OpenToken)
{
    return SkipBlock(OpenToken, u'{', u'}');
}

TQNToken TQNParser::SkipParenBlock(const TQNToken& OpenToken)
{
    return SkipBlock(OpenToken, u'(', u')');
}

// The token closing the block opened by OpenToken, or the end token.
TQNToken TQNParser::SkipBlock(const TQNToken& OpenToken, char16_t Open, char16_t Close)
{
    Q_UNUSED(OpenToken);
    int depth = 1;
    TQNToken token; // only the closing token is kept
    for (;;) {
        NextToken(token);
        if (IsEndToken(token))
            return token;
        const QStringView chars = mLexer.TokenChars(token);
        const char16_t c = token.Kind == utkSymbol && chars.size() == 1 ? chars.front().unicode() : 0;
        if (c == Open) {
            ++depth;
        } else if (c == Close) {
            if (depth == 1)
                return token;
            --depth;
        }
    }
}

QStringView TQNParser::GetSourceLine(std::int32_t ALine) const
{
    if (ALine < 1 || size_t(ALine) > mLineStarts.size())
        return {};
    const qsizetype begin = mLineStarts[size_t(ALine) - 1];
    qsizetype end = size_t(ALine) < mLineStarts.size() ? mLineStarts[size_t(ALine)] - 1 : mSourceText.size();
    if (end > begin && mSourceText.at(end - 1) == QLatin1Char('\n'))
        --end;
    // A CR before the LF is a character of the token line, but no text taken from the line
    // should carry it.
    if (end > begin && mSourceText.at(end - 1) == QLatin1Char('\r'))
        --end;
    return QStringView(mSourceText).mid(begin, end - begin);
}

QString TQNParser::ExtractLeadingDocComment(const TQNToken& AnchorToken)
{
    // Several declarations on one line share the lines above it.
    if (AnchorToken.Line == mLeadingCacheLine)
        return mLeadingCacheText;
    QString result;
    const std::int32_t lineAbove = AnchorToken.Line - 1;
    if (lineAbove >= 1) {
        const QStringView trimmed = TrimLeft(GetSourceLine(lineAbove));
        std::vector<QStringView>& lines = mCommentLines;
        lines.clear();
        if (trimmed.startsWith(u"//")) {
            for (std::int32_t line = lineAbove; line >= 1; --line) {
                const QStringView text = TrimLeft(GetSourceLine(line));
                if (!text.startsWith(u"//"))
                    break;
                lines.push_back(StripLineCommentText(text));
            }
            std::reverse(lines.begin(), lines.end());
            result = NormalizeDocCommentLines(mTexts, lines);
        } else if (ContainsPair(trimmed, u'*', u'/')) {
            // The nearest line above holding "/*". A line holding only "*/" ends an earlier
            // comment and stops the search, so no comment reaches over other declarations (and
            // texts full of "*/" cannot make every declaration collect the lines above it).
            std::int32_t openLine = 0;
            for (std::int32_t line = lineAbove; line >= 1; --line) {
                const QStringView text = GetSourceLine(line);
                if (ContainsPair(text, u'/', u'*')) {
                    openLine = line;
                    break;
                }
                if (line != lineAbove && ContainsPair(text, u'*', u'/'))
                    break;
            }
            if (openLine > 0) {
                for (std::int32_t line = openLine; line <= lineAbove; ++line)
                    lines.push_back(
                        StripBlockCommentLineText(GetSourceLine(line), line == openLine, line == lineAbove));
                result = NormalizeDocCommentLines(mTexts, lines);
            }
        }
    }
    mLeadingCacheLine = AnchorToken.Line;
    mLeadingCacheText = result;
    return result;
}

QString TQNParser::ExtractTrailingDocComment(const TQNToken& AnchorToken)
{
    const QStringView line = GetSourceLine(AnchorToken.Line);
    // 0-based, after the anchor
    const qsizetype start = qsizetype(AnchorToken.Column) + TokenLength(mLexer, AnchorToken) - 1;
    if (line.size() < start + 1)
        return {};
    // Several anchors on one line: a scan from an earlier anchor that passed this one outside
    // quotes already found the answer. Keeps long lines (CR-only line ends) linear.
    if (AnchorToken.Line == mTrailingLine && start >= mTrailingStart && start <= mTrailingStop) {
        const auto run = std::upper_bound(mTrailingQuotes.begin(), mTrailingQuotes.end(), start,
                                          [](qsizetype index, const auto& r) { return index <= r.first; });
        if (run == mTrailingQuotes.begin() || start > std::prev(run)->second)
            return mTrailingText;
    }

    mTrailingLine = AnchorToken.Line;
    mTrailingStart = start;
    mTrailingQuotes.clear();
    mTrailingText.clear();
    QChar quote;
    qsizetype quoteStart = 0;
    qsizetype i = start;
    for (; i < line.size() - 1; ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (quote == QLatin1Char('"') && c == QLatin1Char('\\')) {
                ++i;
            } else if (c == quote) {
                mTrailingQuotes.emplace_back(quoteStart, i);
                quote = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            quoteStart = i;
            continue;
        }
        if (c != QLatin1Char('/'))
            continue;
        const QChar next = line[i + 1];
        if (next == QLatin1Char('/')) {
            mTrailingText = mTexts.Keep(StripLineCommentText(line.mid(i)));
            break;
        }
        if (next == QLatin1Char('*')) {
            std::vector<QStringView>& lines = mCommentLines;
            lines.clear();
            const std::int32_t lineCount = std::int32_t(mLineStarts.size());
            for (std::int32_t l = AnchorToken.Line; l <= lineCount; ++l) {
                const QStringView text = l == AnchorToken.Line ? line.mid(i) : GetSourceLine(l);
                const bool bLast = ContainsPair(text, u'*', u'/');
                lines.push_back(StripBlockCommentLineText(text, l == AnchorToken.Line, bLast));
                if (bLast)
                    break;
            }
            mTrailingText = NormalizeDocCommentLines(mTexts, lines);
            break;
        }
    }
    if (!quote.isNull())
        mTrailingQuotes.emplace_back(quoteStart, line.size());
    mTrailingStop = i;
    return mTrailingText;
}

QString TQNParser::ExtractDeclarationTextFromSource(const TQNToken& StartToken, const TQNToken& EndToken)
{
    if (StartToken.Line < 1 || EndToken.Line < StartToken.Line)
        return {};
    const qsizetype endColumn = qsizetype(EndToken.Column) + TokenLength(mLexer, EndToken) - 1;
    if (StartToken.Line == EndToken.Line) {
        // Most declarations stand on one line: one allocation of the exact size.
        const QStringView line = GetSourceLine(StartToken.Line);
        const qsizetype from = std::max<qsizetype>(StartToken.Column, 1);
        const qsizetype to = std::min<qsizetype>(endColumn, line.size());
        const QStringView piece = from > to ? QStringView() : TrimRight(line.mid(from - 1, to - from + 1));
        return piece.isEmpty() ? QString() : mTexts.Keep(piece);
    }
    QString text;
    for (std::int32_t l = StartToken.Line; l <= EndToken.Line; ++l) {
        const QStringView line = GetSourceLine(l);
        if (line.isEmpty())
            continue;
        const qsizetype from = std::max<qsizetype>(l == StartToken.Line ? StartToken.Column : 1, 1);
        const qsizetype to = std::min<qsizetype>(l == EndToken.Line ? endColumn : line.size(), line.size());
        if (from > to)
            continue;
        if (!text.isEmpty())
            text += kCrLf;
        text += TrimRight(line.mid(from - 1, to - from + 1));
    }
    return text;
}

void TQNParser::AddDefaultPropertyAssignments(const TQNToken& OpenBraceToken, const TQNToken& CloseBraceToken)
{
    if (CloseBraceToken.Line < OpenBraceToken.Line)
        return;
    int objectDepth = 0; // inside Begin Object ... End Object
    bool bInBlockComment = false;
    for (std::int32_t l = OpenBraceToken.Line; l <= CloseBraceToken.Line; ++l) {
        const QStringView line = GetSourceLine(l);
        const qsizetype from = l == OpenBraceToken.Line ? OpenBraceToken.Column + 1 : 1; // 1-based
        const qsizetype to =
            std::min<qsizetype>(l == CloseBraceToken.Line ? CloseBraceToken.Column - 1 : line.size(), line.size());
        if (from > to)
            continue;
        const QString cleaned = StripDefaultPropertiesComments(line.mid(from - 1, to - from + 1), bInBlockComment);
        if (IsBlankText(cleaned))
            continue;

        qsizetype i = 0;
        // Word characters are ASCII: comparing in any case is comparing lower-cased.
        const QStringView firstWord = ReadWord(cleaned, i);
        const QStringView secondWord = ReadWord(cleaned, i);
        if (firstWord.compare(QLatin1StringView("begin"), Qt::CaseInsensitive) == 0 && !secondWord.isEmpty()) {
            ++objectDepth;
            continue;
        }
        if (firstWord.compare(QLatin1StringView("end"), Qt::CaseInsensitive) == 0 && !secondWord.isEmpty()) {
            if (objectDepth > 0)
                --objectDepth;
            continue;
        }
        if (objectDepth > 0)
            continue;

        const qsizetype assignment = FindDefaultPropertiesAssignmentPosition(cleaned); // 1-based
        if (assignment == 0)
            continue;
        const qsizetype equals = assignment - 1;
        qsizetype nameStart = 0;
        while (nameStart < equals && IsSkippedControl(cleaned[nameStart]))
            ++nameStart;
        if (nameStart >= equals || !QNIsIdentifierStart(cleaned[nameStart]))
            continue;
        qsizetype nameEnd = nameStart;
        while (nameEnd < equals && QNIsIdentifierChar(cleaned[nameEnd]))
            ++nameEnd;
        const QStringView value = Trim(QStringView(cleaned).mid(assignment));
        if (value.isEmpty())
            continue;
        auto symbol = std::make_unique<TQNSymbol>();
        symbol->Kind = uskExpression;
        const QStringView name = QStringView(cleaned).mid(nameStart, nameEnd - nameStart);
        if (TQNPooledText* word = mLexer.StoredWord(name)) {
            symbol->Name = word->Text.Copy();
            symbol->NormalizedName = word->Form.Copy();
        } else {
            symbol->SetName(name.toString());
        }
        symbol->OwnerClassName = mClass.CopyName();
        symbol->NormalizedOwnerClassName = mClass.CopyKey();
        symbol->SourceFileName = mSourceFileName.Copy();
        symbol->Line = l;
        symbol->Column = std::int32_t(from + nameStart);
        symbol->StartPos = 0;
        symbol->EndPos = 0;
        symbol->DeclarationText = mTexts.Keep(Trim(QStringView(cleaned).mid(nameStart)));
        symbol->DefaultValueText = mTexts.Keep(value);
        mParsedFile->DefaultValues.push_back(std::move(symbol));
    }
}

void TQNParser::AddExecImportResourceSymbol(const TTokenList& Tokens)
{
    if (Tokens.size() < 3 || !Tokens[0].IsIdentifier(QLatin1StringView("exec")) ||
        !Tokens[2].IsIdentifier(QLatin1StringView("import")))
        return;
    TQNSymbolKind kind;
    QString typeName;
    QLatin1StringView key;
    if (Tokens[1].IsIdentifier(QLatin1StringView("mesh"))) {
        kind = uskMeshResource;
        typeName = QString::fromLatin1("Mesh");
        key = QLatin1StringView("mesh");
    } else if (Tokens[1].IsIdentifier(QLatin1StringView("texture"))) {
        kind = uskTextureResource;
        typeName = QString::fromLatin1("Texture");
        key = QLatin1StringView("name");
    } else if (Tokens[1].IsIdentifier(QLatin1StringView("audio"))) {
        kind = uskSoundResource;
        typeName = QString::fromLatin1("Sound");
        key = QLatin1StringView("name");
    } else {
        return;
    }

    TQNToken rawValue;
    TQNToken valueToken;
    QString valueText;
    if (!TryGetDirectiveValueToken(mLexer, Tokens, key, rawValue) ||
        !TryNormalizeDirectiveValueToken(rawValue, valueToken, valueText))
        return;
    QString groupText;
    TQNToken rawGroup;
    TQNToken groupToken;
    if (!TryGetDirectiveValueToken(mLexer, Tokens, QLatin1StringView("group"), rawGroup) ||
        !TryNormalizeDirectiveValueToken(rawGroup, groupToken, groupText))
        groupText.clear();

    // The texts may be views of token texts: kept as texts that own their characters.
    const QString name = QNShareableText(valueText);
    TQNSymbol* symbol = AddSymbol(kind, name, TQNLexer::NormalizeIdentifier(name), valueToken, typeName, true);
    symbol->ResourceGroupName = QNShareableText(groupText);
    symbol->DeclarationText = mTexts.Keep(GetSourceLine(valueToken.Line));
}
