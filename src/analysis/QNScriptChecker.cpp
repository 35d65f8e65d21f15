/*
 * Runs lexical and structural checks over one script's text and collects its findings. CheckText
 * stores the output list and the file name in members, tokenizes the text, matches brackets once,
 * builds a local symbol snapshot, and then runs the rule passes in a fixed order; a guard clears
 * all per-run state however the run ends. Below it sit token-index helpers for bracket matching,
 * statement and header end searches, top-level comma splitting, and skipping qualified names and
 * types. The type lookups consult the file's own parse first and the project index second, with
 * on-demand class loading switched off.
 */
#include "QNScriptCheckerPrivate.h"

#include <QSet>
#include <limits>
#include <utility>

using namespace QNScriptCheckerDetail;

// ---------------------------------------------------------------------------------------
// Findings

TQNScriptDiagnostic::TQNScriptDiagnostic(TQNScriptDiagnosticSeverity ASeverity, const QString& AFileName,
                                         std::int32_t ALine, std::int32_t AColumn, const QString& AMessageText)
    : Severity(ASeverity), FileName(AFileName), Line(ALine), Column(AColumn), MessageText(AMessageText)
{
}

// Any severity other than warning or error, unknown values included, reads as Info.
QString TQNScriptDiagnostic::SeverityText() const
{
    switch (Severity) {
    case usdWarning:
        return QStringLiteral("Warning");
    case usdError:
        return QStringLiteral("Error");
    default:
        return QStringLiteral("Info");
    }
}

QString TQNScriptDiagnostic::DisplayText() const
{
    // Gives "12:5  Warning: text", with two spaces after the position and no file name.
    return QStringLiteral("%1:%2  %3: %4").arg(Line).arg(Column).arg(SeverityText(), MessageText);
}

// ---------------------------------------------------------------------------------------
// The checker

TQNScriptChecker::TQNScriptChecker(TQNProjectIndex* AProjectIndex) : mProjectIndex(AProjectIndex) {}

TQNScriptChecker::~TQNScriptChecker() = default;

TQNScriptDiagnosticList TQNScriptChecker::CheckText(const QString& AFileName, const QString& SourceText)
{
    // The list lives in this call; mDiagnostics points at it only while the run lasts.
    TQNScriptDiagnosticList diagnostics;
    // Whatever happens, the run's token list and parse go with it.
    struct TRunGuard {
        // The destructor also runs when a pass throws, so no pointer to the local list outlives
        // the call and the next run starts from empty tables; shrink_to_fit also releases the
        // token memory.
        TQNScriptChecker* Checker;
        ~TRunGuard()
        {
            Checker->mDiagnostics = nullptr;
            Checker->mTokens.clear();
            Checker->mTokens.shrink_to_fit();
            Checker->mMatchingCloser = {};
            Checker->mBraceDepthBefore = {};
            Checker->mParsedFile.reset();
            Checker->mFileName.clear();
        }
    } guard{this};
    // MatchBrackets must follow CollectTokens because it sizes its tables from mTokens, and
    // FindMatchingSymbolIndex relies on those tables during every later pass.
    mFileName = AFileName;
    mDiagnostics = &diagnostics;
    mTokens.clear();
    CollectTokens(SourceText);
    MatchBrackets();
    BuildLocalSymbolSnapshot(SourceText);
    CheckLexicalAndDelimiters();
    CheckBasicDeclarations();
    CheckQN227ExpressionDiagnostics();
    CheckDeusExEventManagerDiagnostics();
    CheckUnusedLocalVariables();
    return diagnostics;
}

void TQNScriptChecker::AddDiagnostic(TQNScriptDiagnosticSeverity Severity, const TQNToken& Token,
                                     const QString& MessageText)
{
    AddDiagnosticAt(Severity, Token.Line, Token.Column, MessageText);
}

void TQNScriptChecker::AddDiagnosticAt(TQNScriptDiagnosticSeverity Severity, std::int32_t Line, std::int32_t Column,
                                       const QString& MessageText)
{
    // Outside a run there is no list, and the finding is dropped.
    if (!mDiagnostics)
        return;
    // Line and column are raised to at least 1, so a finding placed on kEmptyToken or on position
    // 0 still shows a valid position.
    mDiagnostics->push_back(std::make_unique<TQNScriptDiagnostic>(Severity, mFileName, std::max(Line, 1),
                                                                  std::max(Column, 1), MessageText));
}

const TQNToken& TQNScriptChecker::TokenAt(int Index) const
{
    // An out-of-range index yields kEmptyToken, so callers may probe Index + 1 or Index - 1
    // without bounds checks.
    return IsEndIndex(Index) ? kEmptyToken : mTokens[size_t(Index)];
}

bool TQNScriptChecker::IsEndIndex(int Index) const
{
    return Index < 0 || Index >= int(mTokens.size());
}

bool TQNScriptChecker::TokenIsIdentifierAt(int Index, QLatin1StringView Text) const
{
    return !IsEndIndex(Index) && mTokens[size_t(Index)].IsIdentifier(Text);
}

bool TQNScriptChecker::TokenIsSymbolAt(int Index, QLatin1StringView Text) const
{
    return !IsEndIndex(Index) && mTokens[size_t(Index)].IsSymbol(Text);
}

bool TQNScriptChecker::IsStatementBoundaryBefore(int Index) const
{
    using namespace Qt::StringLiterals;
    // The start of the file counts as a boundary; otherwise the token before must be ";", "{" or
    // "}".
    if (Index <= 0)
        return true;
    const TQNToken& before = TokenAt(Index - 1);
    return before.IsSymbol(";"_L1) || before.IsSymbol("{"_L1) || before.IsSymbol("}"_L1);
}

// ---------------------------------------------------------------------------------------
// Shared scanners

void TQNScriptChecker::MatchBrackets()
{
    // mMatchingCloser holds -1 for every non-opener and every unclosed opener.
    const int count = int(mTokens.size());
    mMatchingCloser.assign(size_t(count), -1);
    // One entry more than the tokens, so the last entry is the brace depth after the final token.
    mBraceDepthBefore.assign(size_t(count) + 1, 0);
    // Each pair is matched on its own, as FindMatchingSymbolIndex counts only its own pair: a
    // closer ends the innermost opener of its kind still open and is ignored when none is.
    std::vector<int> open[3];
    // Only braces count toward depth; parentheses and brackets are matched but not counted.
    int braceDepth = 0;
    for (int i = 0; i < count; ++i) {
        // Recorded before the token is applied, so a "{" sees the outer depth and a "}" the inner
        // one.
        mBraceDepthBefore[size_t(i)] = braceDepth;
        const TQNToken& token = mTokens[size_t(i)];
        // Multi-character symbols such as ">>" are never brackets.
        if (token.Kind != utkSymbol || token.Text.size() != 1)
            continue;
        const char16_t c = token.Text.at(0).unicode();
        // 0, 1 and 2 index the stacks for (), [] and {}. Because each kind has its own stack, "( [
        // ) ]" pairs "(" with ")" and "[" with "]".
        const int pair = c == u'(' || c == u')' ? 0 : c == u'[' || c == u']' ? 1 : c == u'{' || c == u'}' ? 2 : -1;
        if (pair < 0)
            continue;
        std::vector<int>& stack = open[pair];
        if (c == u'(' || c == u'[' || c == u'{') {
            stack.push_back(i);
            braceDepth += pair == 2;
        } else {
            // A closer with no open opener of its kind records nothing.
            if (!stack.empty()) {
                mMatchingCloser[size_t(stack.back())] = i;
                stack.pop_back();
            }
            // The depth floors at 0, so a stray "}" cannot make later depths negative.
            if (pair == 2 && braceDepth > 0)
                --braceDepth;
        }
    }
    mBraceDepthBefore[size_t(count)] = braceDepth;
}

int TQNScriptChecker::FindMatchingSymbolIndex(int OpenIndex, QLatin1StringView OpenSymbol,
                                              QLatin1StringView CloseSymbol) const
{
    using namespace Qt::StringLiterals;
    // At an opener of one of the three pairs the answer was worked out once for the check.
    const bool bMatchedPair = (OpenSymbol == "("_L1 && CloseSymbol == ")"_L1) ||
                              (OpenSymbol == "["_L1 && CloseSymbol == "]"_L1) ||
                              (OpenSymbol == "{"_L1 && CloseSymbol == "}"_L1);
    // The cached answer applies only to the three bracket pairs and only when OpenIndex really
    // holds that opener; it may be -1 for an unclosed opener.
    if (bMatchedPair && OpenIndex >= 0 && OpenIndex < int(mMatchingCloser.size()) &&
        mTokens[size_t(OpenIndex)].IsSymbol(OpenSymbol))
        return mMatchingCloser[size_t(OpenIndex)];
    // Otherwise the tokens are scanned from OpenIndex, clamped to 0. Closers met before any opener
    // are ignored, and the first closer that brings depth back to 0 is returned; -1 means none.
    int depth = 0;
    for (int i = std::max(OpenIndex, 0); i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.Kind != utkSymbol)
            continue;
        if (token.Text == OpenSymbol) {
            ++depth;
        } else if (token.Text == CloseSymbol && depth > 0) {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

bool TQNScriptChecker::FindStatementEndIndex(int StartIndex, int& EndIndex, bool& bEndedWithSemicolon) const
{
    using namespace Qt::StringLiterals;
    // EndIndex defaults to the last token (0 for no tokens), so an unterminated statement still
    // yields a usable end, and the result is true. Only a start outside the tokens gives false.
    EndIndex = std::max(LastIndex(), 0);
    bEndedWithSemicolon = false;
    if (IsEndIndex(StartIndex))
        return false;
    TDepth depth;
    for (int i = StartIndex; i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.Kind != utkSymbol)
            continue;
        // A "}" at depth zero also ends a statement, covering a last statement without ";" before
        // a block closes. EndIndex points at the terminator itself.
        if (depth.IsZero() && (token.Text == "}"_L1 || token.Text == ";"_L1)) {
            EndIndex = i;
            bEndedWithSemicolon = token.Text == ";"_L1;
            return true;
        }
        depth.Take(token, false);
    }
    return true;
}

bool TQNScriptChecker::FindHeaderEndIndex(int StartIndex, int& EndIndex, bool& bEndedWithBody,
                                          bool& bEndedWithSemicolon) const
{
    using namespace Qt::StringLiterals;
    // Same defaults as FindStatementEndIndex: an unterminated header reaches the last token and
    // still returns true.
    EndIndex = std::max(LastIndex(), 0);
    bEndedWithBody = false;
    bEndedWithSemicolon = false;
    if (IsEndIndex(StartIndex))
        return false;
    // Only parentheses and brackets are tracked, since a top-level "{" ends the header. For
    // "function Foo(int A) {", the ")" brings paren back to 0 and the "{" becomes EndIndex with
    // bEndedWithBody set.
    int paren = 0;
    int bracket = 0;
    for (int i = StartIndex; i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.Kind != utkSymbol || token.Text.size() != 1)
            continue;
        switch (token.Text.at(0).unicode()) {
        case u'(':
            ++paren;
            break;
        case u')':
            // Floored at 0 so a stray ")" cannot hide a later terminator.
            paren = std::max(0, paren - 1);
            break;
        case u'[':
            ++bracket;
            break;
        case u']':
            bracket = std::max(0, bracket - 1);
            break;
        case u';':
        case u'{':
            if (paren == 0 && bracket == 0) {
                EndIndex = i;
                bEndedWithSemicolon = token.Text == ";"_L1;
                bEndedWithBody = !bEndedWithSemicolon;
                return true;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

TQNScriptChecker::TSegmentList TQNScriptChecker::SplitRangeByTopLevelComma(int StartIndex, int EndIndex) const
{
    using namespace Qt::StringLiterals;
    // Starts with one empty segment, so an empty range gives one empty segment and n top-level
    // commas give n + 1 segments. The commas themselves are in no segment: "A , B ( C , D )" gives
    // [A] and [B ( C , D )].
    TSegmentList segments(1);
    TDepth depth;
    for (int i = std::max(StartIndex, 0); i <= EndIndex && i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        // Depth is tested before this token is taken, so only commas outside every bracket split.
        if (depth.IsZero() && token.IsSymbol(","_L1)) {
            segments.emplace_back();
            continue;
        }
        depth.Take(token, true);
        segments.back().push_back(i);
    }
    return segments;
}

// Returns the first "=" outside brackets, so in "X [ 1 ] = F ( Y = 2 )" the "=" after "]" is
// found. Gives -1 when there is none.
int TQNScriptChecker::FindTopLevelAssignIndex(const TSegment& Segment) const
{
    using namespace Qt::StringLiterals;
    TDepth depth;
    for (int index : Segment) {
        const TQNToken& token = TokenAt(index);
        if (depth.IsZero() && token.IsSymbol("="_L1))
            return index;
        depth.Take(token, true);
    }
    return -1;
}

bool TQNScriptChecker::FindFirstIdentifierAtTopLevel(const TSegment& Segment, int StartTokenIndex, int StopTokenIndex,
                                                     TQNToken& NameToken) const
{
    TDepth depth;
    for (int index : Segment) {
        // Tokens outside StartTokenIndex..StopTokenIndex are skipped; the break assumes the
        // segment's indices ascend.
        if (index < StartTokenIndex)
            continue;
        if (index > StopTokenIndex)
            break;
        const TQNToken& token = TokenAt(index);
        if (depth.IsZero() && token.Kind == utkIdentifier) {
            NameToken = token;
            return true;
        }
        depth.Take(token, true);
    }
    return false;
}

bool TQNScriptChecker::SkipQualifiedIdentifier(int& Index, int StopIndex) const
{
    using namespace Qt::StringLiterals;
    // Index must hold an identifier no further than StopIndex; otherwise nothing moves and the
    // result is false.
    if (Index > StopIndex || TokenAt(Index).Kind != utkIdentifier || IsEndIndex(Index))
        return false;
    ++Index;
    // Each ".Ident" pair that fits before StopIndex is consumed, and Index ends one past the last
    // identifier. For "Engine . Actor" at 4..6, Index ends at 7. A trailing "." with no identifier
    // after it is left unconsumed.
    while (Index + 1 <= StopIndex && TokenIsSymbolAt(Index, "."_L1) && TokenAt(Index + 1).Kind == utkIdentifier)
        Index += 2;
    return true;
}

bool TQNScriptChecker::SkipOptionalParenBlock(int& Index, int StopIndex, const QString& ContextText)
{
    using namespace Qt::StringLiterals;
    // A missing "(" is no error: the result is true and Index stays where it was.
    if (Index > StopIndex || !TokenIsSymbolAt(Index, "("_L1))
        return true;
    const int close = FindMatchingSymbolIndex(Index, "("_L1, ")"_L1);
    if (close >= 0 && close <= StopIndex) {
        Index = close + 1;
        return true;
    }
    // An unclosed "(", or one closed only beyond StopIndex, is reported, and Index moves past
    // StopIndex so the caller stops scanning the range.
    AddDiagnostic(usdError, TokenAt(Index), ContextText + QStringLiteral(": missing ')'"));
    Index = StopIndex + 1;
    return false;
}

bool TQNScriptChecker::SkipAngleBlock(int& Index, int StopIndex, const QString& ContextText)
{
    using namespace Qt::StringLiterals;
    // Gives false without a finding when Index holds no "<".
    if (Index > StopIndex || !TokenIsSymbolAt(Index, "<"_L1))
        return false;
    int depth = 1;
    for (int i = Index + 1;; ++i) {
        // On running out of the range, the finding goes at StopIndex and Index stays at the "<".
        if (i > StopIndex || IsEndIndex(i)) {
            AddDiagnostic(usdError, TokenAt(StopIndex), ContextText + QStringLiteral(": missing '>'"));
            return false;
        }
        const TQNToken& token = mTokens[size_t(i)];
        if (token.IsSymbol("<"_L1)) {
            ++depth;
        } else if (token.IsSymbol(">"_L1)) {
            if (--depth == 0) {
                Index = i + 1;
                return true;
            }
        } else if (token.IsSymbol(">>"_L1)) {
            // ">>" arrives as one token and closes two levels: in "array < class < Actor >>" depth
            // is 2 at ">>", so the block ends there. At depth 1 it also ends the block.
            if (depth <= 2) {
                Index = i + 1;
                return true;
            }
            depth -= 2;
        }
    }
}

bool TQNScriptChecker::SkipTypeExpression(int& Index, int StopIndex, const QString& ContextText)
{
    using namespace Qt::StringLiterals;
    // Past StopIndex, the finding is placed at the StopIndex token.
    if (Index > StopIndex) {
        AddDiagnostic(usdError, TokenAt(StopIndex), ContextText + QStringLiteral(": missing type"));
        return false;
    }
    if (TokenAt(Index).Kind != utkIdentifier) {
        AddDiagnostic(usdError, TokenAt(Index), ContextText + QStringLiteral(": expected type name"));
        // Stepping over the bad token lets the caller keep making progress.
        ++Index;
        return false;
    }
    // A qualified name, then an optional angle block; an unclosed angle block makes the whole type
    // fail.
    SkipQualifiedIdentifier(Index, StopIndex);
    if (Index <= StopIndex && TokenIsSymbolAt(Index, "<"_L1))
        return SkipAngleBlock(Index, StopIndex, ContextText);
    return true;
}

// ---------------------------------------------------------------------------------------
// Leads

bool TQNScriptChecker::IsClassDeclarationLead(int Index) const
{
    using namespace Qt::StringLiterals;
    // "Class.static.StaticSaveConfig();" starts a statement with the Class property: no header.
    return TokenIsIdentifierAt(Index, "class"_L1) && !TokenIsSymbolAt(Index + 1, "<"_L1) &&
           !TokenIsSymbolAt(Index + 1, "."_L1) && IsStatementBoundaryBefore(Index);
}

// True when a "(" appears outside brackets before any ".", "=", ";", "{" or "}" at that level, as
// in "function int Foo(". "event Foo;" and "Function.Name" give false, as does reaching the end of
// the tokens.
bool TQNScriptChecker::HasFunctionParameterListAfterLead(int Index) const
{
    using namespace Qt::StringLiterals;
    TDepth depth;
    for (int i = Index + 1; i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.Kind != utkSymbol)
            continue;
        const QString& t = token.Text;
        if (depth.IsZero()) {
            if (t == "."_L1 || t == "="_L1 || t == ";"_L1 || t == "{"_L1 || t == "}"_L1)
                return false;
            if (t == "("_L1)
                return true;
        }
        // A closer with no opener in this walk.
        if ((t == ")"_L1 && depth.Paren == 0) || (t == "]"_L1 && depth.Bracket == 0) ||
            (t == "}"_L1 && depth.Brace == 0))
            return false;
        depth.Take(token, true);
    }
    return false;
}

bool TQNScriptChecker::IsFunctionLead(int Index) const
{
    using namespace Qt::StringLiterals;
    const TQNToken& token = TokenAt(Index);
    // Only "function", "event" and "delegate" can lead, and only when a parameter list follows.
    if (token.Kind != utkIdentifier || !IsWordIn(token.LowerText, {"function"_L1, "event"_L1, "delegate"_L1}) ||
        !HasFunctionParameterListAfterLead(Index))
        return false;
    if (IsStatementBoundaryBefore(Index))
        return true;
    // Otherwise the lead must follow a run of function modifiers that itself starts a statement or
    // the file, as in "; simulated final function Foo(".
    int i = Index - 1;
    while (i >= 0 && IsFunctionModifier(mTokens[size_t(i)]))
        --i;
    // No modifier stands directly before the lead, and it is not at a boundary, so "X function
    // Foo(" is rejected.
    if (i == Index - 1)
        return false;
    return i < 0 || IsStatementBoundaryBefore(i + 1);
}

// ---------------------------------------------------------------------------------------
// Type and symbol tests of the rules

bool TQNScriptChecker::FindLocalTypeSymbol(const QString& TypeName, const TQNSymbol*& Symbol) const
{
    // Only class, struct and enum symbols count, and the first one in symbol order whose
    // normalized name matches wins.
    Symbol = nullptr;
    if (!mParsedFile)
        return false;
    const QString clean = CleanDiagnosticTypeText(TypeName);
    for (const auto& symbol : mParsedFile->Symbols) {
        if ((symbol->Kind == uskClass || symbol->Kind == uskStruct || symbol->Kind == uskEnum) &&
            symbol->NormalizedName == clean) {
            Symbol = symbol.get();
            return true;
        }
    }
    return false;
}

namespace {

// Turns the index's on-demand loading off for one lookup and restores it however the
// lookup ends.
class TAutoLoadOff {
public:
    // Index must be non-null; both callers return early without a project index. The previous flag
    // value is saved here so the destructor can restore it.
    explicit TAutoLoadOff(TQNProjectIndex* Index) : mIndex(Index), mSaved(Index->bAutoLoadClassesFromKnownDirectories)
    {
        mIndex->bAutoLoadClassesFromKnownDirectories = false;
    }
    ~TAutoLoadOff() { mIndex->bAutoLoadClassesFromKnownDirectories = mSaved; }
    // Non-copyable, so the saved flag is restored exactly once.
    TAutoLoadOff(const TAutoLoadOff&) = delete;
    TAutoLoadOff& operator=(const TAutoLoadOff&) = delete;

private:
    TQNProjectIndex* mIndex;
    bool mSaved;
};

} // namespace

bool TQNScriptChecker::FindIndexedTypeNoAutoload(const QString& TypeName, const TQNSymbol*& Symbol) const
{
    Symbol = nullptr;
    if (!mProjectIndex)
        return false;
    TAutoLoadOff off(mProjectIndex);
    // Tried as a type first, then as a class; the second lookup runs only when the first fails.
    return mProjectIndex->FindType(TypeName, Symbol) || mProjectIndex->FindClass(TypeName, Symbol);
}

bool TQNScriptChecker::FindIndexedParsedFileByTypeNoAutoload(const QString& TypeName,
                                                             const TQNParsedFile*& ParsedFile) const
{
    ParsedFile = nullptr;
    if (!mProjectIndex)
        return false;
    TAutoLoadOff off(mProjectIndex);
    return mProjectIndex->FindParsedFileByType(TypeName, ParsedFile);
}

// In struct-only mode built-in structs count and primitives do not, and the reverse holds
// otherwise. Both modes then try the local parse and the index, and in struct-only mode the symbol
// found must be a struct.
bool TQNScriptChecker::TypeNameIsKnown(const QString& TypeName, bool bStructOnly) const
{
    const QString clean = CleanDiagnosticTypeText(TypeName);
    if (bStructOnly && FindBuiltinStruct(clean))
        return true;
    if (!bStructOnly && IsKnownPrimitiveOrIntrinsicType(clean))
        return true;
    const TQNSymbol* symbol = nullptr;
    if (!FindLocalTypeSymbol(TypeName, symbol) && !FindIndexedTypeNoAutoload(TypeName, symbol))
        return false;
    return !bStructOnly || symbol->Kind == uskStruct;
}

void TQNScriptChecker::CollectStructFieldNames(const QString& StructName, QHash<QString, bool>& FieldNames,
                                               bool& bKnownStruct) const
{
    // Both outputs are reset, so an unknown struct leaves an empty set and false.
    FieldNames.clear();
    bKnownStruct = false;
    const QString name = CleanDiagnosticTypeText(StructName);
    // A built-in struct wins over any script struct of the same name.
    if (const TBuiltinStruct* builtin = FindBuiltinStruct(name)) {
        bKnownStruct = true;
        for (QLatin1StringView field : builtin->Fields)
            FieldNames.insert(QString(field), true);
        return;
    }
    // Fields are the variables and constants whose owner-state name equals the cleaned struct
    // name.
    const auto collectFrom = [&](const TQNParsedFile* File) {
        for (const auto& symbol : File->Symbols)
            if ((symbol->Kind == uskVariable || symbol->Kind == uskConst) && symbol->NormalizedOwnerStateName() == name)
                FieldNames.insert(symbol->NormalizedName, true);
    };
    // The local parse comes first; its first struct with that name ends the search.
    if (mParsedFile) {
        for (const auto& symbol : mParsedFile->Symbols) {
            if (symbol->Kind == uskStruct && symbol->NormalizedName == name) {
                bKnownStruct = true;
                collectFrom(mParsedFile.get());
                return;
            }
        }
    }
    const TQNParsedFile* file = nullptr;
    // The index is asked with the uncleaned name, and every matching member of the file it returns
    // is collected.
    if (FindIndexedParsedFileByTypeNoAutoload(StructName, file)) {
        bKnownStruct = true;
        collectFrom(file);
    }
}

bool TQNScriptChecker::TryGetQualifiedIdentifierFromSegment(const TSegment& Segment, QString& IdentifierText,
                                                            TQNToken& NameToken) const
{
    using namespace Qt::StringLiterals;
    IdentifierText.clear();
    // Takes the first identifier plus each following ".Ident" pair: "( Engine . Actor )" gives
    // "Engine.Actor", with NameToken on "Engine". When no identifier exists, NameToken is left
    // unchanged.
    for (size_t k = 0; k < Segment.size(); ++k) {
        const TQNToken& token = TokenAt(Segment[k]);
        if (token.Kind != utkIdentifier)
            continue;
        NameToken = token;
        IdentifierText = token.Text;
        while (k + 2 < Segment.size() && TokenAt(Segment[k + 1]).IsSymbol("."_L1) &&
               TokenAt(Segment[k + 2]).Kind == utkIdentifier) {
            IdentifierText += QLatin1Char('.') + TokenAt(Segment[k + 2]).Text;
            k += 2;
        }
        return true;
    }
    return false;
}

bool TQNScriptChecker::TryFindVisibleVariableTypeAt(const QString& VariableName, int ReferenceIndex,
                                                    QString& TypeText) const
{
    TypeText.clear();
    if (!mParsedFile || IsEndIndex(ReferenceIndex))
        return false;
    const std::int32_t referencePos = TokenAt(ReferenceIndex).StartPos;
    // Parameters and locals are visible only inside their own function: the function range
    // (header and body) that holds the reference must hold the declaration too.
    const TQNFoldRange* function = nullptr;
    // When several function ranges hold the reference, the last one in list order is kept.
    for (const auto& range : mParsedFile->CodeFoldRanges)
        if (range->Kind == ufkFunction && range->StartPos <= referencePos && referencePos <= range->EndPos)
            function = range.get();
    const TQNSymbol* best = nullptr;
    for (const auto& symbol : mParsedFile->Symbols) {
        // VariableName is compared with normalized names as it is, and declarations after the
        // reference are ignored.
        if (symbol->NormalizedName != VariableName || symbol->StartPos > referencePos)
            continue;
        if (symbol->Kind == uskParameter || symbol->Kind == uskLocalVariable) {
            // A parameter or local counts only when its declaration lies in the same function
            // range as the reference.
            if (!function || symbol->StartPos < function->StartPos || symbol->StartPos > function->EndPos)
                continue;
        } else if (symbol->Kind != uskVariable) {
            continue;
        }
        // Class variables count anywhere before the reference, and the latest declaration wins: a
        // class variable at 100 and a local at 500 leave the local for a reference at 600.
        if (!best || symbol->StartPos >= best->StartPos)
            best = symbol.get();
    }
    if (!best)
        return false;
    TypeText = best->TypeName;
    return true;
}

bool TQNScriptChecker::TryFindFunctionSymbolInCurrentFile(const QString& FunctionName, const TQNSymbol*& Symbol) const
{
    Symbol = nullptr;
    if (!mParsedFile)
        return false;
    // The first function symbol with this name wins, whatever its owner class or state.
    const QString name = TQNLexer::NormalizeIdentifier(FunctionName);
    for (const auto& symbol : mParsedFile->Symbols) {
        if (symbol->Kind == uskFunction && symbol->NormalizedName == name) {
            Symbol = symbol.get();
            return true;
        }
    }
    return false;
}

bool TQNScriptChecker::CollectFunctionParameterTypes(const TQNSymbol* FunctionSymbol, QStringList& Types) const
{
    Types.clear();
    const TQNParsedFile* file = nullptr;
    // FunctionSymbol must be non-null. The current parse is used when its file name matches
    // case-insensitively; otherwise the index is asked by file name.
    if (mParsedFile &&
        QString::compare(mParsedFile->SourceFileName, FunctionSymbol->SourceFileName(), Qt::CaseInsensitive) == 0)
        file = mParsedFile.get();
    else if (mProjectIndex)
        mProjectIndex->FindParsedFileByFileName(FunctionSymbol->SourceFileName(), file);
    if (!file)
        return false;
    // Parameters are matched on owner function, class and state, in symbol-list order. A found
    // file with no parameters still gives true and an empty list.
    for (const auto& symbol : file->Symbols)
        if (symbol->Kind == uskParameter && symbol->NormalizedOwnerFunctionName() == FunctionSymbol->NormalizedName &&
            symbol->NormalizedOwnerClassName() == FunctionSymbol->NormalizedOwnerClassName() &&
            symbol->NormalizedOwnerStateName() == FunctionSymbol->NormalizedOwnerStateName())
            Types.append(symbol->TypeName);
    return true;
}
