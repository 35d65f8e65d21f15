/*
 * Holds TQNParser's declaration readers. Most are entered with the token that led the declaration
 * already read, and they read on from the shared lexer, recording symbols, fold ranges and texts
 * through AddSymbol, AddFoldRange and the source-line helpers. Variable and parameter lists are
 * split at top-level commas into declarator segments. Each segment's name is found by walking back
 * from its "=" or its end, and type and declaration texts are rebuilt from tokens under fixed
 * spacing rules. State and struct bodies recurse into ParseTopLevel with mState swapped to the
 * body's owner, and function bodies are scanned through a token filter with mFunction set for
 * their duration. The token buffers and mSegments are reused members, so each user must be done
 * with one before another refills it.
 */
#include "QNParserPrivate.h"

#include "QNParserWords.h"
#include "QNShareableText.h"

#include <algorithm>
#include <utility>

using namespace QNParserWords;
using namespace QNParserDetail;

namespace {

using TSegment = std::pair<qsizetype, qsizetype>; // first token, one past the last

// A token's characters and how they join their neighbours': no space before closers,
// separators and openers (">" runs close angle brackets, as in array<class<Actor>>); none
// after openers and ".".
struct TJoinedToken {
    QStringView Chars;
    bool bNoSpaceBefore = false;
    bool bNoSpaceAfter = false;
};

// Only symbol tokens get flags: words, numbers and strings always take a space next to another
// word. Symbols of two or three characters are checked only for closing angles, so a ">>" ending
// two nested templates sticks to the word before it.
TJoinedToken JoinedToken(const TQNLexer& Lexer, const TQNToken& Token)
{
    TJoinedToken joined{Lexer.TokenChars(Token)};
    if (Token.Kind != utkSymbol)
        return joined;
    const qsizetype n = joined.Chars.size();
    if (n == 1) {
        switch (joined.Chars.front().unicode()) {
        case u'.':
        case u'[':
        case u'(':
        case u'<':
            joined.bNoSpaceAfter = true;
            joined.bNoSpaceBefore = true;
            break;
        case u']':
        case u')':
        case u',':
        case u';':
        case u'>':
            joined.bNoSpaceBefore = true;
            break;
        default:
            break;
        }
    } else if (n <= 3) {
        joined.bNoSpaceBefore = ClosingAngleCount(Lexer, Token) > 0;
    }
    return joined;
}

// Prefix followed by the texts of Tokens[First..Last] joined (indices outside the list are
// skipped), built in one allocation.
QString TokenListToText(TQNLexer& Lexer, TQNTextBlocks& Texts, std::vector<TQNToken>& Tokens, qsizetype First,
                        qsizetype Last, QStringView Prefix = {})
{
    // Clamping lets callers pass ranges such as nameIndex - 1 = -1, or First past Last. Such a
    // range builds only the prefix, and with no prefix it builds an empty text.
    First = std::max<qsizetype>(First, 0);
    Last = std::min<qsizetype>(Last, qsizetype(Tokens.size()) - 1);
    // Measure first, then copy into a string of the exact size: these texts are built for
    // nearly every declaration.
    qsizetype length = Prefix.size();
    qsizetype count = 0;
    // count and single let a one-word text skip the copy below; tokens with no characters count
    // for nothing.
    qsizetype single = -1; // the one token with characters, while there is one
    bool bNoSpaceAfterPrevious = true;
    for (qsizetype i = First; i <= Last; ++i) {
        const TJoinedToken token = JoinedToken(Lexer, Tokens[size_t(i)]);
        if (token.Chars.isEmpty())
            continue;
        // A space is counted only where neither neighbour refuses one. For int, X, [, 4, ] that is
        // only the space after int, so the length is 8 and the text is "int X[4]".
        length += token.Chars.size() + (count > 0 && !token.bNoSpaceBefore && !bNoSpaceAfterPrevious ? 1 : 0);
        bNoSpaceAfterPrevious = token.bNoSpaceAfter;
        single = i;
        ++count;
    }
    // Most type texts are one word: share the stored word instead of copying it.
    if (count == 1 && Prefix.isEmpty())
        return Lexer.KeptText(Tokens[size_t(single)]);
    // Reached only when no token had characters and there is no prefix; nothing is reserved then.
    if (length == 0)
        return QString(length, Qt::Uninitialized);
    // Reserve gives room for exactly length characters and Finish keeps them. The second pass must
    // write exactly what the first counted, so both loops apply the same spacing rule. For array,
    // <, class, <, Actor, >> this writes "array<class<Actor>>".
    char16_t* const start = Texts.Reserve(length);
    char16_t* out = std::copy(Prefix.utf16(), Prefix.utf16() + Prefix.size(), start);
    bool bFirst = true;
    for (qsizetype i = First; i <= Last; ++i) {
        const TJoinedToken token = JoinedToken(Lexer, Tokens[size_t(i)]);
        if (token.Chars.isEmpty())
            continue;
        if (!bFirst && !token.bNoSpaceBefore && !bNoSpaceAfterPrevious)
            *out++ = u' ';
        out = std::copy(token.Chars.utf16(), token.Chars.utf16() + token.Chars.size(), out);
        bNoSpaceAfterPrevious = token.bNoSpaceAfter;
        bFirst = false;
    }
    return Texts.Finish(length);
}

// Splits at commas outside every pair of parentheses, angle, square brackets and braces.
void SplitDeclarationSegments(const TQNLexer& Lexer, const std::vector<TQNToken>& Tokens,
                              std::vector<TSegment>& segments)
{
    // Segments are half-open token ranges, and one is always pushed at the end. An empty list
    // yields {0,0} and a trailing comma yields an empty last segment, which callers skip.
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
        // For int A , B [ 2 ] , C the segments are {0,2}, {3,7} and {8,9}.
        switch (SymbolChar(Lexer, token)) {
        case u'(':
            ++paren;
            break;
        case u')':
            --paren;
            break;
        // Only "<" is counted here. ">" and runs such as ">>" fall to default and close as many
        // levels as ClosingAngleCount reports, so the comma in "array<class<Actor>> A, B" is back
        // at depth 0.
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
    // Walking backward, closers raise the depth and openers lower it. In S = ( A = 1 , B = 2 ) the
    // inner "=" signs sit at depth 1, so the one after S is returned. Angle brackets are not
    // counted.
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
    // For B [ MAX ] the walk starts at "]", passes MAX at depth 1 and returns B once "[" brings
    // the depth back to 0.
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
    // For optional int Count = 5 the search starts at Count, just before the "="; without an "="
    // it starts at the segment's last token.
    const qsizetype assignment = FindAssignmentIndex(Lexer, Tokens, Segment);
    const qsizetype from = assignment >= 0 ? assignment - 1 : Segment.second - 1;
    return FindLastIdentifierIndex(Lexer, Tokens, Segment.first, from);
}

// The tokens between the nearest function keyword before the name and the name.
QString ExtractReturnTypeText(TQNLexer& Lexer, TQNTextBlocks& Texts, std::vector<TQNToken>& Header, qsizetype NameIndex)
{
    // For native function int Foo, the keyword is found two tokens before the name and the type is
    // "int". A keyword right before the name, or none at all, gives an empty type.
    for (qsizetype i = NameIndex - 1; i >= 0; --i) {
        if (IsFunctionKeyword(ClassifyWord(Lexer, Header[size_t(i)]))) {
            if (NameIndex - i > 1)
                return Trimmed(TokenListToText(Lexer, Texts, Header, i + 1, NameIndex - 1));
            return {};
        }
    }
    return {};
}

// A function body's scan passes over every token but braces, statement ends and the words it
// reacts to.
constexpr TQNTokenFilter kFunctionBodyTokens({u'{', u'}', u';'}, &IsFunctionBodyWordChars,
                                             Detail::kBodyFirstLetters.data(), std::int32_t(Detail::kLongestWord));

QString MergeDocComments(const QString& LeadingComment, const QString& TrailingComment)
{
    // Trimmed shares the texts, so declarations on one line share one comment.
    const QString leading = Trimmed(LeadingComment);
    const QString trailing = Trimmed(TrailingComment);
    if (leading.isEmpty())
        return trailing;
    // Texts equal apart from case appear once, as when the same comment is found both before and
    // after a declaration.
    if (trailing.isEmpty() || leading.compare(trailing, Qt::CaseInsensitive) == 0)
        return leading;
    // Two different comments are kept both, leading first, on separate lines.
    return leading + kCrLf + trailing;
}

} // namespace

void TQNParser::ParseClassDeclaration(const TQNToken& ClassToken)
{
    // The word after "class" names the class. When it is not an identifier, no symbol or ClassName
    // is recorded, but the header is still read on below.
    TQNToken nameToken = NextToken();
    TQNSymbol* symbol = nullptr;
    if (nameToken.Kind == utkIdentifier) {
        mClass = KeptName(nameToken);
        mParsedFile->ClassName = mClass.CopyName();
        symbol = AddSymbol(uskClass, mClass.CopyName(), mClass.CopyKey(), nameToken, QString(), false);
        symbol->SetDocComment(ExtractLeadingDocComment(ClassToken));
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
            // Other header words, such as modifiers, are passed over. Every "within" overwrites
            // WithinClassName, but only the first "extends" or "expands" sets the parent.
            const TWord word = ClassifyWord(mLexer, token);
            if (word != TWord::Extends && word != TWord::Expands && word != TWord::Within)
                continue;
            TQNToken first = NextToken();
            // A non-identifier after the word gives an empty name, and that token is not looked at
            // again.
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
        // The text spans from "class" to endToken: the last token the loop read, usually the ";".
        // It is the name itself when the header loop did not run.
        symbol->DeclarationText = ExtractDeclarationTextFromSource(ClassToken, endToken);
        // The class symbol's type is its parent class, left empty when there is none.
        if (!mParsedFile->ParentClassName.isEmpty())
            symbol->TypeName = mParsedFile->ParentClassName;
    }
}

void TQNParser::ParseImportDeclaration()
{
    TTokenList& tokens = mDeclarationTokens;
    ReadTokensUntilSemicolon(tokens);
    // Each identifier up to the ";" becomes its own import symbol, so a statement of several words
    // yields one symbol per word.
    for (TQNToken& token : tokens) {
        if (token.Kind == utkIdentifier)
            AddSymbol(uskImport, token, QString(), true);
    }
}

void TQNParser::ParseConstDeclaration()
{
    // Only the constant's name is recorded; its value is passed over with the rest of the
    // statement.
    TQNToken nameToken = NextToken();
    if (nameToken.Kind == utkIdentifier)
        AddSymbol(uskConst, nameToken, QString(), true);
    SkipUntilSemicolon();
}

void TQNParser::ParseVarDeclaration(const TQNToken& AnchorToken, TQNSymbolKind Kind, TKeptName* Function)
{
    // The tokens after the anchor, up to the ";", fill the shared mDeclarationTokens, which
    // AddVariablesFromTokens reads at once.
    ReadTokensUntilSemicolon(mDeclarationTokens);
    AddVariablesFromTokens(mDeclarationTokens, Kind, Function, AnchorToken);
}

void TQNParser::AddVariablesFromTokens(TTokenList& Tokens, TQNSymbolKind Kind, TKeptName* Function,
                                       const TQNToken& AnchorToken)
{
    // Inline enums go first, so "var enum EMode {A, B} Mode" records EMode and its tags. The
    // braces also keep the enum's commas from splitting the declarators.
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
            // Only the first segment gives the type: the tokens before its name. Later declarators
            // reuse it, so in "var int A, B[2]" B is typed "int" too.
            typeText = TokenListToText(mLexer, mTexts, Tokens, segment.first, nameIndex - 1);
        } else if (prefix.isEmpty() && !typeText.isEmpty() && !IsTrimChar(typeText.front())) {
            // The prefix is built once for all later declarators. In "var int A, B", A's text is
            // "var int A" and B's is "var int " followed by B's own tokens.
            prefix = keyword.toString() + typeText + QLatin1Char(' ');
        }
        TQNToken& nameToken = Tokens[size_t(nameIndex)];
        TQNSymbol* symbol = AddSymbol(Kind, nameToken, typeText, true, Function);
        // The leading comment belongs to the whole declaration; the trailing one is looked for on
        // each declarator's own line.
        symbol->SetDocComment(
            MergeDocComments(ExtractLeadingDocComment(AnchorToken), ExtractTrailingDocComment(nameToken)));
        if (s == 0 || !prefix.isEmpty()) {
            symbol->DeclarationText = Trimmed(
                TokenListToText(mLexer, mTexts, Tokens, segment.first, segment.second - 1, s == 0 ? keyword : prefix));
        } else {
            // Used when the type is empty or starts with a trim character. The type and segment
            // are joined and trimmed, then the keyword is put before them and the whole is trimmed
            // again.
            const QString declaration =
                Trimmed(typeText + QLatin1Char(' ') +
                        TokenListToText(mLexer, mTexts, Tokens, segment.first, segment.second - 1));
            symbol->DeclarationText = Trimmed(keyword.toString() + declaration);
        }
    }
}

void TQNParser::AddInlineEnumSymbolsFromTokens(TTokenList& Tokens)
{
    // The i + 1 < n test also holds off an empty list, since 0 + 1 < 0 is false for size_t.
    const size_t n = Tokens.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        if (ClassifyWord(mLexer, Tokens[i]) != TWord::Enum || Tokens[i + 1].Kind != utkIdentifier)
            continue;
        TKeptName enumName = KeptName(Tokens[i + 1]);
        AddSymbol(uskEnum, enumName.CopyName(), enumName.CopyKey(), Tokens[i + 1], QString(), true);
        size_t j = i + 2;
        // Tags are read only from the braces that follow the enum's name; without a "{", j reaches
        // n and no tag is added.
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
        // The scan resumes after the enum's "}" so its tags are not read again. A "}" at j = 7
        // sets i to 7, and the loop's ++i goes on from 8. The max keeps i moving forward.
        i = std::max(i + 1, std::min(j, n - 1));
    }
}

void TQNParser::ParseFunctionDeclaration(const TQNToken& LeadToken)
{
    TTokenList& header = mHeaderTokens;
    header.clear();
    // The header holds the tokens before the parameter list, starting with the lead, which may be
    // a modifier.
    header.push_back(LeadToken);
    const TWord leadWord = ClassifyWord(mLexer, LeadToken);
    bool bStatic = leadWord == TWord::Static;
    // keywordIndex tracks the last function keyword seen. A "(" met before any keyword stays in
    // the header as part of a modifier's arguments.
    qsizetype keywordIndex = IsFunctionKeyword(leadWord) ? 0 : -1;
    qsizetype precedenceEnd = -1; // the ")" after operator(N)
    TQNToken openToken;
    TQNToken token;
    for (;;) {
        NextToken(token);
        // When input ends inside the header, nothing is recorded.
        if (IsEndToken(token))
            return;
        if (keywordIndex >= 0 && SymbolChar(mLexer, token) == u'(') {
            // operator(N): the precedence, not the parameter list.
            const bool bAfterOperator =
                keywordIndex == qsizetype(header.size()) - 1 && ClassifyWord(mLexer, header.back()) == TWord::Operator;
            // In static final operator(16) float * (float A, float B), the "(" after operator is
            // followed by 16 and ")". These three tokens join the header, and the next "(" opens
            // the parameters.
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
                    // When the precedence form does not match, the tokens read are pushed back,
                    // last read first, and this "(" opens the parameter list.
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
        // In the example above typeStart is float, the name is "*" (the header's last token) and
        // the return type is "float".
        const qsizetype typeStart = precedenceEnd >= 0 ? precedenceEnd + 1 : keywordIndex + 1;
        nameIndex = qsizetype(header.size()) - 1;
        // With no token after the keyword and its precedence there is no name, and nothing is
        // recorded.
        if (nameIndex < typeStart)
            return;
        returnType = Trimmed(TokenListToText(mLexer, mTexts, header, typeStart, nameIndex - 1));
    } else {
        // For simulated function bool IsReady the name is IsReady, the last identifier outside
        // square brackets, and the return type is "bool".
        nameIndex = FindLastIdentifierIndex(mLexer, header, 0, qsizetype(header.size()) - 1);
        if (nameIndex < 0)
            return;
        returnType = ExtractReturnTypeText(mLexer, mTexts, header, nameIndex);
    }

    TTokenList& parameters = mParameterTokens;
    parameters.clear();
    const TQNToken closeToken = ReadTokensInsideParentheses(openToken, parameters);
    // When no closing ")" is found, nothing is recorded.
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
    // When the source lines give only blanks, the text is rebuilt from the header and parameter
    // tokens.
    if (IsBlankText(declaration))
        declaration = TokenListToText(mLexer, mTexts, header, 0, qsizetype(header.size()) - 1) + QLatin1Char('(') +
                      TokenListToText(mLexer, mTexts, parameters, 0, qsizetype(parameters.size()) - 1) +
                      QLatin1Char(')');
    symbol->DeclarationText = std::move(declaration);
    symbol->SetDocComment(MergeDocComments(ExtractLeadingDocComment(LeadToken), ExtractTrailingDocComment(closeToken)));

    TQNToken next = NextToken();
    const char16_t c = SymbolChar(mLexer, next);
    // A ";" ends a declaration without a body; any token other than "{" is left for the caller.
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
    // mSegments is shared with AddVariablesFromTokens; neither runs while the other still needs
    // it.
    SplitDeclarationSegments(mLexer, Tokens, mSegments);
    for (const TSegment& segment : mSegments) {
        if (segment.first >= segment.second)
            continue;
        const qsizetype nameIndex = FindDeclaratorNameIndex(mLexer, Tokens, segment);
        if (nameIndex < 0)
            continue;
        // Everything before the name forms the type: optional out int Count = 5 is typed "optional
        // out int", and the default value is left out.
        AddSymbol(uskParameter, Tokens[size_t(nameIndex)],
                  TokenListToText(mLexer, mTexts, Tokens, segment.first, nameIndex - 1), true, &Function);
    }
}

void TQNParser::ParseFunctionBody(TKeptName& Function, const TQNToken& OpenBraceToken, const TQNToken& LeadToken)
{
    Q_UNUSED(OpenBraceToken);
    // For the call sites; functions do not nest.
    mFunction = {Function.Word, Function.Name, Function.Key};
    // Depth starts at 1 because the caller has already read the body's "{".
    int depth = 1;
    TQNToken pendingBlockStart; // utkUnknown while none
    TTokenList& blocks = mBlockTokens;
    blocks.clear();
    TQNToken closeToken;
    // Most statement tokens are passed over unseen; the texts are made only for the few kept.
    TQNToken token;
    for (;;) {
        // The filter hands over only braces, ";" and the words the body reacts to, and it makes no
        // text for the tokens it passes over.
        mLexer.NextTokenWithoutText(token, kFunctionBodyTokens);
        if (IsEndToken(token))
            break;
        const QStringView chars = mLexer.TokenChars(token);
        const TWord word = token.Kind == utkIdentifier ? ClassifyIdentifierChars(chars) : TWord::None;
        if (word == TWord::EventManagerCall) {
            // A call site that is read consumes its tokens and keeps any pending block start;
            // otherwise the word is handled like any other.
            if (TryParseEventManagerCall(token))
                continue;
        }
        if (IsControlBlockLeadWord(word)) {
            // A control word is remembered so that the block opened by the next "{" is folded from
            // it and named by its text.
            pendingBlockStart = std::move(token);
            continue;
        }
        // Locals are recorded only at the body's top level; a "local" inside a nested block is
        // passed over.
        if (word == TWord::Local && depth == 1) {
            ParseVarDeclaration(token, uskLocalVariable, &Function);
        } else {
            const char16_t c = token.Kind == utkSymbol && chars.size() == 1 ? chars.front().unicode() : 0;
            if (c == u'{') {
                ++depth;
                // The block starts at the pending control word, or at the brace itself when there
                // is none.
                blocks.push_back(std::move(pendingBlockStart.Kind == utkUnknown ? token : pendingBlockStart));
            } else if (c == u'}') {
                if (depth > 1 && !blocks.empty()) {
                    TQNToken start = std::move(blocks.back());
                    blocks.pop_back();
                    // A block closing on its starting line gives no fold.
                    if (token.Line > start.Line) // the range is named by its first token
                        AddFoldRange(ufkBraceBlock, mLexer.KeptText(start), start, token);
                }
                // The "}" that brings the depth to 0 ends the body.
                if (--depth == 0) {
                    closeToken = std::move(token);
                    break;
                }
            } else if (c != u';') {
                continue; // any other token keeps the pending block start
            }
        }
        // A ";", a brace or a local declaration ends the pending block start, so "if (x) Foo();"
        // followed by a "{" does not name that block after the "if".
        pendingBlockStart = TQNToken::Empty();
    }
    // Cleared so that later call sites are not given to this function.
    mFunction = {};
    // When input ends before the body closes, closeToken stays empty and no function fold is
    // added.
    if (SymbolChar(mLexer, closeToken) == u'}')
        AddFoldRange(ufkFunction, Function.CopyName(), LeadToken, closeToken);
}

void TQNParser::ParseStateDeclaration(const TQNToken& LeadToken, int Depth)
{
    // The lead may be a modifier ("auto simulated state Name"): the fold starts at it.
    TQNToken nameToken;
    bool bAfterStateWord = ClassifyWord(mLexer, LeadToken) == TWord::State;
    for (;;) {
        TQNToken token = NextToken();
        if (IsEndToken(token))
            return;
        if (SymbolChar(mLexer, token) == u'(') {
            SkipParenBlock(token); // editable state: state() Name
            continue;
        }
        if (token.Kind != utkIdentifier)
            continue;
        // ClassifyStateHeaderWord decides the role of each word from whether "state" has been
        // seen. Modifiers are passed over, and the first word taken as the name ends the loop.
        const TStateHeaderWord word = ClassifyStateHeaderWord(ClassifyWord(mLexer, token), bAfterStateWord);
        if (word == TStateHeaderWord::State)
            bAfterStateWord = true;
        if (word != TStateHeaderWord::Name)
            continue;
        nameToken = std::move(token);
        break;
    }

    TKeptName name = KeptName(nameToken);
    QString parentName;
    // The lambda moves parentName, so it is called once on each path, and both paths return right
    // after calling it.
    const auto addSymbol = [&] {
        AddSymbol(uskState, name.CopyName(), name.CopyKey(), nameToken, std::move(parentName), false);
    };
    for (;;) {
        TQNToken token = NextToken();
        // A state whose input ends after its name is still recorded, with no body and no fold.
        if (IsEndToken(token)) {
            addSymbol();
            return;
        }
        if (ReadParentName(token, false, parentName))
            continue;
        // Any other token between the name and "{" is passed over.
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
    // While the body is parsed, mState names this state or struct, so its members get it as owner.
    // saved holds the enclosing owner.
    TKeptName saved = std::exchange(mState, std::move(Name));
    // ParseTopLevel stops at the body's "}" without reading it, and the raised Depth counts toward
    // kMaxNestingDepth.
    ParseTopLevel(true, Depth + 1);
    const TQNToken closeToken = NextToken();
    // Restored before anything else is recorded; after the swap, saved holds this body's name for
    // the fold.
    std::swap(mState, saved);
    if (SymbolChar(mLexer, closeToken) == u'}')
        AddFoldRange(Kind, saved.CopyName(), StartToken, closeToken);
}

void TQNParser::ParseStateLabelDeclaration(const TQNToken& LabelToken)
{
    TQNToken colon = NextToken();
    // A word not followed by ":" is no label; the token read is pushed back.
    if (SymbolChar(mLexer, colon) != u':') {
        UngetToken(colon);
        return;
    }
    TQNSymbol* symbol = AddSymbol(uskStateLabel, LabelToken, QString(), true);
    // A label named Begin gets the text "Begin:".
    symbol->DeclarationText = JoinedText({symbol->Name, u":"});
    symbol->SetDocComment(ExtractLeadingDocComment(LabelToken));
}

void TQNParser::ParseStructDeclaration(const TQNToken& StructToken, int Depth)
{
    TQNToken nameToken = NextToken();
    // Modifier words before the name are passed over.
    while (IsStructModifier(ClassifyWord(mLexer, nameToken)))
        nameToken = NextToken();
    if (nameToken.Kind != utkIdentifier) {
        SkipUntilSemicolon();
        return;
    }

    QString parentName;
    for (;;) {
        TQNToken token = NextToken();
        // When input ends before the "{", no struct is recorded.
        if (IsEndToken(token))
            return;
        if (ReadParentName(token, true, parentName))
            continue;
        if (SymbolChar(mLexer, token) != u'{')
            continue;

        TKeptName name = KeptName(nameToken);
        // Passing bInState as true lets a struct nested in another struct or a state be owned by
        // it.
        TQNSymbol* symbol = AddSymbol(uskStruct, name.CopyName(), name.CopyKey(), nameToken, parentName, true);
        symbol->SetDocComment(ExtractLeadingDocComment(StructToken));
        symbol->DeclarationText = parentName.isEmpty()
                                      ? JoinedText({u"struct ", symbol->Name})
                                      : JoinedText({u"struct ", symbol->Name, u" extends ", parentName});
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
    // The enum is recorded before its "{" is looked for, so it stays recorded even when input ends
    // first.
    TQNSymbol* symbol = AddSymbol(uskEnum, name.CopyName(), name.CopyKey(), nameToken, QString(), true);
    symbol->SetDocComment(ExtractLeadingDocComment(EnumToken));
    symbol->DeclarationText = JoinedText({u"enum ", symbol->Name});

    for (;;) {
        const TQNToken token = NextToken();
        if (IsEndToken(token))
            return;
        if (SymbolChar(mLexer, token) == u'{')
            break;
    }
    bool bInValue = false;
    // Unlike inline enums, no depth is tracked: every identifier outside a value, up to the first
    // "}", becomes a tag typed by the enum's name.
    for (;;) {
        TQNToken token = NextToken();
        if (IsEndToken(token))
            return;
        const char16_t c = SymbolChar(mLexer, token);
        if (c == u'}') {
            // The fold spans from "enum" to the closing "}".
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
    ParseKeywordBlock(KeywordToken, uskDefaultProperties, ufkDefaultProperties, QNSharedText(u"defaultproperties"));
}

void TQNParser::ParseReplication(const TQNToken& KeywordToken)
{
    ParseKeywordBlock(KeywordToken, uskReplication, ufkReplication, QNSharedText(u"replication"));
}

// The keyword's symbol, then its brace block skipped whole and folded; only the default
// properties have their assignments read from the lines of the block.
void TQNParser::ParseKeywordBlock(const TQNToken& KeywordToken, TQNSymbolKind Kind, TQNFoldKind FoldKind,
                                  const QString& Name)
{
    // The keyword text serves as both name and key. The symbol stays even when no block follows.
    AddSymbol(Kind, Name, Name, KeywordToken, QString(), true);
    TQNToken open = NextToken();
    if (SymbolChar(mLexer, open) != u'{') {
        UngetToken(open);
        return;
    }
    // The block is skipped whole; without a closing "}" there is no fold and no default values.
    const TQNToken closeToken = SkipBraceBlock(open);
    if (SymbolChar(mLexer, closeToken) != u'}')
        return;
    // The assignments are read from the source lines between the two braces.
    if (Kind == uskDefaultProperties)
        AddDefaultPropertyAssignments(open, closeToken);
    AddFoldRange(FoldKind, Name, KeywordToken, closeToken);
}

void TQNParser::ParseCppBitmaskDeclaration()
{
    // Everything before the "{" is passed over, and parenthesised parts are skipped whole so that
    // a brace inside them cannot open the body.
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
    TTokenList& tokens = mDeclarationTokens;
    tokens.clear();
    for (;;) {
        TQNToken token = NextToken();
        if (IsEndToken(token))
            break;
        // A directive ends with its line. The first token on a later line is pushed back for the
        // caller.
        if (token.Line != HashToken.Line) {
            UngetToken(token);
            break;
        }
        tokens.push_back(std::move(token));
    }
    // The collected tokens are left for AddExecImportResourceSymbol to read.
    AddExecImportResourceSymbol(tokens);
}
