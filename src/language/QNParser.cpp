#include "QNParserPrivate.h"

#include "QNParserWords.h"
#include "QNShareableText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace QNParserWords;
using namespace QNParserDetail;

namespace {

// A skipped block's scan sees only the brackets it counts.
constexpr TQNTokenFilter kBraceTokens({u'{', u'}'});
constexpr TQNTokenFilter kParenTokens({u'(', u')'});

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
    parsedFile->SourceTextHash = QNSourceTextHash(SourceText);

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
            Parser.mScopes.Clear();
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
    // Sized for the usual scripts, a symbol per 64 characters and a fold range per 256, so
    // that these lists seldom regrow.
    parsedFile->Symbols.reserve(size_t(text.size() / 64));
    parsedFile->CodeFoldRanges.reserve(size_t(text.size() / 256));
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

QString TQNParser::JoinedText(std::initializer_list<QStringView> Parts)
{
    qsizetype length = 0;
    for (const QStringView part : Parts)
        length += part.size();
    if (length == 0)
        return {};
    char16_t* out = mTexts.Reserve(length);
    for (const QStringView part : Parts)
        out = std::copy(part.utf16(), part.utf16() + part.size(), out);
    return mTexts.Finish(length);
}

const TQNSymbolScopePtr& TQNParser::CurrentScope(bool bInState, TKeptName* Function)
{
    const QString& state = bInState ? mState.Text() : QNEmptyText();
    const QString& function = Function ? Function->Text() : QNEmptyText();
    return mScopes.Find(mSourceFileName.Text(), mClass.Text(), state, function, [&] {
        auto* scope = new TQNSymbolScope;
        scope->SourceFileName = mSourceFileName.Copy();
        scope->OwnerClassName = mClass.CopyName();
        scope->NormalizedOwnerClassName = mClass.CopyKey();
        if (bInState) {
            scope->OwnerStateName = mState.CopyName();
            scope->NormalizedOwnerStateName = mState.CopyKey();
        }
        if (Function) {
            scope->OwnerFunctionName = Function->CopyName();
            scope->NormalizedOwnerFunctionName = Function->CopyKey();
        }
        return TQNSymbolScopePtr(scope);
    });
}

TQNSymbol* TQNParser::AddSymbol(TQNSymbolKind Kind, QString Name, QString Key, const TQNToken& Position,
                                QString TypeName, bool bInState, TKeptName* Function)
{
    auto symbol = std::make_unique<TQNSymbol>();
    symbol->Kind = Kind;
    symbol->Name = std::move(Name);
    symbol->NormalizedName = std::move(Key);
    symbol->TypeName = std::move(TypeName);
    symbol->SetScope(CurrentScope(bInState, Function));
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
    return mParsedFile->AddFoldRange(Kind, std::move(Name), mSourceFileName.Copy(), StartToken, EndToken);
}

TDeclarationLead TQNParser::LeadOfSimulated()
{
    QVarLengthArray<TQNToken, 2> ahead;
    const TDeclarationLead lead = ClassifyDeclarationLead(TWord::Simulated, [&] {
        ahead.push_back(NextToken());
        return ClassifyWord(mLexer, ahead.back());
    });
    while (!ahead.isEmpty()) {
        UngetToken(ahead.back());
        ahead.pop_back();
    }
    return lead;
}

// Inline: the top level asks about every token, and only "simulated" needs the words after it.
inline TDeclarationLead TQNParser::DeclarationLead(TWord Word)
{
    return Word == TWord::Simulated ? LeadOfSimulated() : ClassifyDeclarationLead(Word, [] { return TWord::None; });
}

bool TQNParser::IsFunctionLeadToken(const TQNToken& Token)
{
    return DeclarationLead(ClassifyWord(mLexer, Token)) == TDeclarationLead::Function;
}

bool TQNParser::TryParseEventManagerCall(const TQNToken& Token)
{
    std::unique_ptr<TQNEventManagerCallSite> site;
    // Calls on one line share one copy of it (a file with CR-only line ends is one long line).
    if (Token.Line != mEventLine) {
        mEventLine = Token.Line;
        mEventLineText = mTexts.Keep(GetSourceLine(Token.Line));
    }
    if (!TQNDeusExEventManager::TryParseCall(mLexer, Token, mEventLineText, CurrentScope(true, &mFunction), site))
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
        const TDeclarationLead lead = DeclarationLead(word);
        if (lead == TDeclarationLead::Function) {
            ParseFunctionDeclaration(token);
            continue;
        }
        // Past the nesting limit a state or struct is unknown input: its body is skipped whole.
        if (bMayNest && lead == TDeclarationLead::State) {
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
    const TQNTokenFilter& brackets = Open == u'{' ? kBraceTokens : kParenTokens;
    int depth = 1;
    TQNToken token; // only the closing token is kept
    for (;;) {
        mLexer.NextTokenWithoutText(token, brackets);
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
