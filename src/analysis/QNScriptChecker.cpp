#include "QNScriptChecker.h"

#include "QNParser.h"
#include "QNProjectIndex.h"
#include "QNSymbols.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace {

const TQNToken kEmptyToken;

bool IsWordIn(const QString& LowerText, std::initializer_list<QLatin1StringView> Words)
{
    return std::any_of(Words.begin(), Words.end(), [&](QLatin1StringView Word) { return LowerText == Word; });
}

bool IsPropertySpecifier(const TQNToken& Token)
{
    using namespace Qt::StringLiterals;
    return Token.Kind == utkIdentifier &&
           IsWordIn(Token.LowerText,
                    {"const"_L1,        "config"_L1,      "globalconfig"_L1, "localized"_L1,   "private"_L1,
                     "protected"_L1,    "travel"_L1,      "input"_L1,        "transient"_L1,   "native"_L1,
                     "export"_L1,       "editconst"_L1,   "editinline"_L1,   "deprecated"_L1,  "automated"_L1,
                     "skip"_L1,         "databinding"_L1, "repnotify"_L1,    "norepnotify"_L1, "nowarn"_L1,
                     "autodestruct"_L1, "noedsave"_L1});
}

bool IsParameterSpecifier(const TQNToken& Token)
{
    using namespace Qt::StringLiterals;
    return Token.Kind == utkIdentifier &&
           IsWordIn(Token.LowerText, {"out"_L1, "optional"_L1, "coerce"_L1, "skip"_L1, "const"_L1, "editconst"_L1});
}

bool IsFunctionModifier(const TQNToken& Token)
{
    using namespace Qt::StringLiterals;
    return Token.Kind == utkIdentifier &&
           IsWordIn(Token.LowerText,
                    {"simulated"_L1, "static"_L1, "native"_L1, "final"_L1, "iterator"_L1, "latent"_L1, "singular"_L1,
                     "exec"_L1, "private"_L1, "protected"_L1, "public"_L1, "reliable"_L1, "unreliable"_L1});
}

// Words dropped from a declared type text before it is compared.
bool IsPropertyModifierName(const QString& LowerText)
{
    using namespace Qt::StringLiterals;
    return IsWordIn(LowerText, {"var"_L1,       "local"_L1,       "out"_L1,          "optional"_L1,   "coerce"_L1,
                                "const"_L1,     "config"_L1,      "globalconfig"_L1, "localized"_L1,  "private"_L1,
                                "protected"_L1, "travel"_L1,      "input"_L1,        "transient"_L1,  "native"_L1,
                                "export"_L1,    "editconst"_L1,   "editinline"_L1,   "deprecated"_L1, "automated"_L1,
                                "skip"_L1,      "databinding"_L1, "nowarn"_L1,       "repnotify"_L1,  "norepnotify"_L1,
                                "noedsave"_L1});
}

bool IsFunctionModifierName(const QString& LowerText)
{
    using namespace Qt::StringLiterals;
    return IsWordIn(LowerText, {"native"_L1, "final"_L1, "simulated"_L1, "static"_L1, "iterator"_L1, "latent"_L1,
                                "singular"_L1, "exec"_L1, "private"_L1, "protected"_L1, "public"_L1, "reliable"_L1,
                                "unreliable"_L1, "function"_L1, "event"_L1, "delegate"_L1});
}

struct TBuiltinStruct {
    QLatin1StringView Name;
    std::initializer_list<QLatin1StringView> Fields;
};

const std::array<TBuiltinStruct, 6>& BuiltinStructs()
{
    using namespace Qt::StringLiterals;
    static const std::array<TBuiltinStruct, 6> structs = {{
        {"vector"_L1, {"x"_L1, "y"_L1, "z"_L1}},
        {"rotator"_L1, {"pitch"_L1, "yaw"_L1, "roll"_L1}},
        {"plane"_L1, {"x"_L1, "y"_L1, "z"_L1, "w"_L1}},
        {"color"_L1, {"r"_L1, "g"_L1, "b"_L1, "a"_L1}},
        {"coords"_L1, {"origin"_L1, "xaxis"_L1, "yaxis"_L1, "zaxis"_L1}},
        {"scale"_L1, {"scale"_L1, "sheerrate"_L1, "sheeraxis"_L1}},
    }};
    return structs;
}

const TBuiltinStruct* FindBuiltinStruct(const QString& LowerName)
{
    for (const TBuiltinStruct& s : BuiltinStructs())
        if (LowerName == s.Name)
            return &s;
    return nullptr;
}

bool IsKnownPrimitiveOrIntrinsicType(const QString& CleanedType)
{
    using namespace Qt::StringLiterals;
    if (CleanedType.isEmpty())
        return false;
    if (IsWordIn(CleanedType, {"byte"_L1, "int"_L1, "integer"_L1, "bool"_L1, "boolean"_L1, "float"_L1, "string"_L1,
                               "name"_L1, "object"_L1, "class"_L1, "state"_L1, "struct"_L1, "vector"_L1, "rotator"_L1,
                               "plane"_L1, "coords"_L1, "scale"_L1, "color"_L1, "any"_L1}))
        return true;
    for (QLatin1StringView prefix : {"class<"_L1, "array<"_L1, "lazyarray<"_L1, "map<"_L1, "button<"_L1, "pointer<"_L1})
        if (CleanedType.startsWith(prefix))
            return true;
    return false;
}

bool Is227ContainerTypeText(const QString& TypeText)
{
    using namespace Qt::StringLiterals;
    const QString text = TypeText.trimmed().toLower();
    return text.startsWith("array<"_L1) || text.startsWith("lazyarray<"_L1) || text.startsWith("map<"_L1);
}

// The text between the first "<" and the last ">", split at the first "," outside nested
// angle brackets.
bool TryGetGenericArgumentsText(const QString& TypeText, QString& Arg0Text, QString& Arg1Text)
{
    Arg0Text.clear();
    Arg1Text.clear();
    const QString text = TypeText.trimmed();
    const qsizetype open = text.indexOf(QLatin1Char('<'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
    if (open < 0 || open >= close)
        return false;
    const QString inner = text.mid(open + 1, close - open - 1).trimmed();
    if (inner.isEmpty())
        return false;
    int depth = 0;
    qsizetype comma = -1;
    for (qsizetype i = 0; i < inner.size() && comma < 0; ++i) {
        const QChar c = inner.at(i);
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>') && depth > 0)
            --depth;
        else if (c == QLatin1Char(',') && depth == 0)
            comma = i;
    }
    if (comma < 0) {
        Arg0Text = inner;
    } else {
        Arg0Text = inner.left(comma).trimmed();
        Arg1Text = inner.mid(comma + 1).trimmed();
    }
    return !Arg0Text.isEmpty();
}

// A map argument as compared by the map rules: no blanks, lower case, class<X> as X.
QString CleanGenericArgument(const QString& Text)
{
    using namespace Qt::StringLiterals;
    QString result = Text.trimmed().toLower();
    result.remove(QLatin1Char(' '));
    result.remove(QLatin1Char('\t'));
    if (result.startsWith("class<"_L1) && result.endsWith(QLatin1Char('>')))
        result = result.mid(6, result.size() - 7);
    return result;
}

bool IsSymbolText(const QString& Text, std::initializer_list<QLatin1StringView> Symbols)
{
    return IsWordIn(Text, Symbols);
}

// A declared type text reduced for comparison: a leading "(...)" category and modifier words
// dropped, tokens joined tightly around brackets, lower case.
QString CleanDiagnosticTypeText(const QString& TypeText)
{
    using namespace Qt::StringLiterals;
    std::vector<TQNToken> tokens;
    TQNLexer lexer(TypeText);
    for (TQNToken token = lexer.NextToken(); token.Kind != utkEndOfFile; token = lexer.NextToken())
        tokens.push_back(std::move(token));
    size_t first = 0;
    if (!tokens.empty() && tokens[0].IsSymbol("("_L1)) {
        int depth = 0;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i].IsSymbol("("_L1)) {
                ++depth;
            } else if (tokens[i].IsSymbol(")"_L1) && --depth == 0) {
                first = i + 1;
                break;
            }
        }
        if (depth > 0)
            first = tokens.size();
    }
    QString result;
    const TQNToken* previous = nullptr;
    for (size_t i = first; i < tokens.size(); ++i) {
        const TQNToken& token = tokens[i];
        if (token.Kind == utkIdentifier && IsPropertyModifierName(token.LowerText))
            continue;
        const bool bTight =
            IsSymbolText(token.Text, {">"_L1, ","_L1, "."_L1, "]"_L1, ")"_L1, "<"_L1, "["_L1, "("_L1}) ||
            (previous && IsSymbolText(previous->Text, {"<"_L1, "["_L1, "("_L1, "."_L1}));
        if (!bTight)
            result += QLatin1Char(' ');
        result += token.Text;
        previous = &token;
    }
    return result.trimmed().toLower();
}

bool SortTypesAreCompatible(const QString& ExpectedType, const QString& CandidateType)
{
    using namespace Qt::StringLiterals;
    const QString expected = CleanDiagnosticTypeText(ExpectedType);
    const QString candidate = CleanDiagnosticTypeText(CandidateType);
    if (expected == candidate)
        return true;
    const auto both = [&](QLatin1StringView A, QLatin1StringView B) {
        return (expected == A || expected == B) && (candidate == A || candidate == B);
    };
    return both("bool"_L1, "boolean"_L1) || both("int"_L1, "integer"_L1);
}

// A function counts as native when "native" is one of the words of its return type or its
// declaration; a parameter named NativeIndex does not make it native.
bool FunctionSymbolIsNative(const TQNSymbol* Symbol)
{
    return TQNProjectIndex::TextHasIdentifierWord(Symbol->TypeName + QLatin1Char(' ') + Symbol->DeclarationText,
                                                  QStringLiteral("native"));
}

bool TryGetFunctionReturnType(const TQNSymbol* Symbol, QString& TypeText)
{
    TypeText.clear();
    TQNLexer lexer(Symbol->TypeName);
    for (TQNToken token = lexer.NextToken(); token.Kind != utkEndOfFile; token = lexer.NextToken())
        if (token.Kind == utkIdentifier && !IsFunctionModifierName(token.LowerText))
            TypeText = token.Text;
    return !TypeText.isEmpty();
}

// Counts one kind of bracket while a scanner walks; closers lower only while above 0.
struct TDepth {
    int Paren = 0;
    int Bracket = 0;
    int Angle = 0;
    int Brace = 0;

    bool IsZero() const { return Paren == 0 && Bracket == 0 && Angle == 0 && Brace == 0; }
    void Take(const TQNToken& Token, bool bAngles)
    {
        using namespace Qt::StringLiterals;
        if (Token.Kind != utkSymbol)
            return;
        const QString& t = Token.Text;
        if (t.size() == 1) {
            switch (t.at(0).unicode()) {
            case u'(':
                ++Paren;
                break;
            case u')':
                Paren = std::max(0, Paren - 1);
                break;
            case u'[':
                ++Bracket;
                break;
            case u']':
                Bracket = std::max(0, Bracket - 1);
                break;
            case u'{':
                ++Brace;
                break;
            case u'}':
                Brace = std::max(0, Brace - 1);
                break;
            case u'<':
                Angle += bAngles ? 1 : 0;
                break;
            case u'>':
                Angle = bAngles ? std::max(0, Angle - 1) : Angle;
                break;
            default:
                break;
            }
        } else if (bAngles && t == ">>"_L1) {
            Angle = std::max(0, Angle - 2);
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Findings

TQNScriptDiagnostic::TQNScriptDiagnostic(TQNScriptDiagnosticSeverity ASeverity, const QString& AFileName,
                                         std::int32_t ALine, std::int32_t AColumn, const QString& AMessageText)
    : Severity(ASeverity), FileName(AFileName), Line(ALine), Column(AColumn), MessageText(AMessageText)
{
}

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
    return QStringLiteral("%1:%2  %3: %4").arg(Line).arg(Column).arg(SeverityText(), MessageText);
}

// ---------------------------------------------------------------------------------------
// The checker

TQNScriptChecker::TQNScriptChecker(TQNProjectIndex* AProjectIndex) : mProjectIndex(AProjectIndex) {}

TQNScriptChecker::~TQNScriptChecker() = default;

TQNScriptDiagnosticList TQNScriptChecker::CheckText(const QString& AFileName, const QString& SourceText)
{
    TQNScriptDiagnosticList diagnostics;
    // Whatever happens, the run's token list and parse go with it.
    struct TRunGuard {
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
    if (!mDiagnostics)
        return;
    mDiagnostics->push_back(std::make_unique<TQNScriptDiagnostic>(Severity, mFileName, std::max(Line, 1),
                                                                  std::max(Column, 1), MessageText));
}

const TQNToken& TQNScriptChecker::TokenAt(int Index) const
{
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
    if (Index <= 0)
        return true;
    const TQNToken& before = TokenAt(Index - 1);
    return before.IsSymbol(";"_L1) || before.IsSymbol("{"_L1) || before.IsSymbol("}"_L1);
}

// ---------------------------------------------------------------------------------------
// Shared scanners

void TQNScriptChecker::MatchBrackets()
{
    const int count = int(mTokens.size());
    mMatchingCloser.assign(size_t(count), -1);
    mBraceDepthBefore.assign(size_t(count) + 1, 0);
    // Each pair is matched on its own, as FindMatchingSymbolIndex counts only its own pair: a
    // closer ends the innermost opener of its kind still open and is ignored when none is.
    std::vector<int> open[3];
    int braceDepth = 0;
    for (int i = 0; i < count; ++i) {
        mBraceDepthBefore[size_t(i)] = braceDepth;
        const TQNToken& token = mTokens[size_t(i)];
        if (token.Kind != utkSymbol || token.Text.size() != 1)
            continue;
        const char16_t c = token.Text.at(0).unicode();
        const int pair = c == u'(' || c == u')' ? 0 : c == u'[' || c == u']' ? 1 : c == u'{' || c == u'}' ? 2 : -1;
        if (pair < 0)
            continue;
        std::vector<int>& stack = open[pair];
        if (c == u'(' || c == u'[' || c == u'{') {
            stack.push_back(i);
            braceDepth += pair == 2;
        } else {
            if (!stack.empty()) {
                mMatchingCloser[size_t(stack.back())] = i;
                stack.pop_back();
            }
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
    if (bMatchedPair && OpenIndex >= 0 && OpenIndex < int(mMatchingCloser.size()) &&
        mTokens[size_t(OpenIndex)].IsSymbol(OpenSymbol))
        return mMatchingCloser[size_t(OpenIndex)];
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
    EndIndex = std::max(LastIndex(), 0);
    bEndedWithSemicolon = false;
    if (IsEndIndex(StartIndex))
        return false;
    TDepth depth;
    for (int i = StartIndex; i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.Kind != utkSymbol)
            continue;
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
    EndIndex = std::max(LastIndex(), 0);
    bEndedWithBody = false;
    bEndedWithSemicolon = false;
    if (IsEndIndex(StartIndex))
        return false;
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
    TSegmentList segments(1);
    TDepth depth;
    for (int i = std::max(StartIndex, 0); i <= EndIndex && i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        if (depth.IsZero() && token.IsSymbol(","_L1)) {
            segments.emplace_back();
            continue;
        }
        depth.Take(token, true);
        segments.back().push_back(i);
    }
    return segments;
}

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
    if (Index > StopIndex || TokenAt(Index).Kind != utkIdentifier || IsEndIndex(Index))
        return false;
    ++Index;
    while (Index + 1 <= StopIndex && TokenIsSymbolAt(Index, "."_L1) && TokenAt(Index + 1).Kind == utkIdentifier)
        Index += 2;
    return true;
}

bool TQNScriptChecker::SkipOptionalParenBlock(int& Index, int StopIndex, const QString& ContextText)
{
    using namespace Qt::StringLiterals;
    if (Index > StopIndex || !TokenIsSymbolAt(Index, "("_L1))
        return true;
    const int close = FindMatchingSymbolIndex(Index, "("_L1, ")"_L1);
    if (close >= 0 && close <= StopIndex) {
        Index = close + 1;
        return true;
    }
    AddDiagnostic(usdError, TokenAt(Index), ContextText + QStringLiteral(": missing ')'"));
    Index = StopIndex + 1;
    return false;
}

bool TQNScriptChecker::SkipAngleBlock(int& Index, int StopIndex, const QString& ContextText)
{
    using namespace Qt::StringLiterals;
    if (Index > StopIndex || !TokenIsSymbolAt(Index, "<"_L1))
        return false;
    int depth = 1;
    for (int i = Index + 1;; ++i) {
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
    if (Index > StopIndex) {
        AddDiagnostic(usdError, TokenAt(StopIndex), ContextText + QStringLiteral(": missing type"));
        return false;
    }
    if (TokenAt(Index).Kind != utkIdentifier) {
        AddDiagnostic(usdError, TokenAt(Index), ContextText + QStringLiteral(": expected type name"));
        ++Index;
        return false;
    }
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
    if (token.Kind != utkIdentifier || !IsWordIn(token.LowerText, {"function"_L1, "event"_L1, "delegate"_L1}) ||
        !HasFunctionParameterListAfterLead(Index))
        return false;
    if (IsStatementBoundaryBefore(Index))
        return true;
    int i = Index - 1;
    while (i >= 0 && IsFunctionModifier(mTokens[size_t(i)]))
        --i;
    if (i == Index - 1)
        return false;
    return i < 0 || IsStatementBoundaryBefore(i + 1);
}

// ---------------------------------------------------------------------------------------
// Lexical and delimiter passes

void TQNScriptChecker::CollectTokens(const QString& SourceText)
{
    struct TLexicalFinding {
        TQNToken Token;
        QString MessageText;
    };
    std::vector<TLexicalFinding> findings;
    TQNLexer lexer(SourceText);
    for (TQNToken token = lexer.NextToken(true); token.Kind != utkEndOfFile; token = lexer.NextToken(true)) {
        if (token.Kind == utkComment) {
            if (!token.bClosed)
                findings.push_back({std::move(token), QStringLiteral("Unclosed block comment")});
            continue;
        }
        if (!token.bClosed) {
            if (token.Kind == utkString)
                findings.push_back({token, QStringLiteral("Unclosed string literal")});
            else if (token.Kind == utkName)
                findings.push_back({token, QStringLiteral("Unclosed name literal")});
            else if (token.Kind == utkObjectConst)
                findings.push_back({token, QStringLiteral("Unclosed object literal")});
        }
        mTokens.push_back(std::move(token));
    }
    const std::vector<std::pair<std::int32_t, std::int32_t>> nativeCode = DropNativeCppBlockContents();
    for (const TLexicalFinding& finding : findings) {
        const bool bInNativeCode = std::any_of(nativeCode.begin(), nativeCode.end(), [&](const auto& Range) {
            return Range.first <= finding.Token.StartPos && finding.Token.StartPos <= Range.second;
        });
        if (!bInNativeCode)
            AddDiagnostic(usdError, finding.Token, finding.MessageText);
    }
}

std::vector<std::pair<std::int32_t, std::int32_t>> TQNScriptChecker::DropNativeCppBlockContents()
{
    using namespace Qt::StringLiterals;
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    const auto isLead = [&](std::size_t Index) {
        const TQNToken& token = mTokens[Index];
        return token.Kind == utkIdentifier &&
               (token.LowerText == "cpptext"_L1 || token.LowerText == "structcpptext"_L1) &&
               Index + 1 < mTokens.size() && mTokens[Index + 1].IsSymbol("{"_L1);
    };
    std::size_t read = 0;
    while (read < mTokens.size() && !isLead(read))
        ++read;
    if (read == mTokens.size())
        return ranges;
    // Compacts the list in place: what stays moves down over what is dropped.
    std::size_t write = read;
    const auto keep = [&] {
        if (write != read)
            mTokens[write] = std::move(mTokens[read]);
        ++write;
        ++read;
    };
    while (read < mTokens.size()) {
        if (!isLead(read)) {
            keep();
            continue;
        }
        keep(); // the word
        const std::int32_t firstDropped = mTokens[read].EndPos + 1;
        keep(); // its "{"
        int depth = 1;
        std::size_t close = read;
        for (; close < mTokens.size(); ++close) {
            if (mTokens[close].IsSymbol("{"_L1))
                ++depth;
            else if (mTokens[close].IsSymbol("}"_L1) && --depth == 0)
                break;
        }
        // Without its "}" the block runs to the end of the text, which is not checked as script.
        ranges.emplace_back(firstDropped, close < mTokens.size() ? mTokens[close].StartPos - 1
                                                                 : std::numeric_limits<std::int32_t>::max());
        read = close;
    }
    mTokens.resize(write);
    return ranges;
}

void TQNScriptChecker::BuildLocalSymbolSnapshot(const QString& SourceText)
{
    mParsedFile.reset();
    TQNParser parser;
    mParsedFile = parser.ParseText(mFileName, SourceText);
}

void TQNScriptChecker::CheckLexicalAndDelimiters()
{
    using namespace Qt::StringLiterals;
    const auto expectedClose = [](const QString& Open) {
        return Open == "("_L1 ? QStringLiteral(")") : Open == "["_L1 ? QStringLiteral("]") : QStringLiteral("}");
    };
    std::vector<const TQNToken*> stack;
    for (const TQNToken& token : mTokens) {
        if (token.Kind != utkSymbol || token.Text.size() != 1)
            continue;
        const char16_t c = token.Text.at(0).unicode();
        if (c == u'(' || c == u'[' || c == u'{') {
            stack.push_back(&token);
        } else if (c == u')' || c == u']' || c == u'}') {
            if (stack.empty()) {
                AddDiagnostic(usdError, token, QStringLiteral("Unexpected '%1'").arg(token.Text));
                continue;
            }
            const TQNToken* open = stack.back();
            stack.pop_back();
            const QString expected = expectedClose(open->Text);
            if (expected != token.Text)
                AddDiagnostic(usdError, token,
                              QStringLiteral("Expected '%1' for '%2' opened at line %3")
                                  .arg(expected, open->Text)
                                  .arg(open->Line));
        }
    }
    while (!stack.empty()) {
        const TQNToken* open = stack.back();
        stack.pop_back();
        AddDiagnostic(usdError, *open,
                      QStringLiteral("Unclosed '%1', expected '%2'").arg(open->Text, expectedClose(open->Text)));
    }
}

// ---------------------------------------------------------------------------------------
// Declaration pass

void TQNScriptChecker::CheckBasicDeclarations()
{
    using namespace Qt::StringLiterals;
    for (int i = 0; i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.Kind != utkIdentifier)
            continue;
        if (IsClassDeclarationLead(i)) {
            CheckClassDeclaration(i);
            continue;
        }
        if (IsStatementBoundaryBefore(i)) {
            const QString& word = token.LowerText;
            if (word == "struct"_L1) {
                CheckStructDeclaration(i);
                continue;
            }
            if (word == "enum"_L1) {
                CheckEnumDeclaration(i);
                continue;
            }
            if (word == "const"_L1) {
                CheckConstDeclaration(i);
                continue;
            }
            if (word == "var"_L1 || word == "local"_L1) {
                CheckVariableDeclaration(i, word == "local"_L1);
                continue;
            }
            if (word == "cppbitmask"_L1) {
                CheckCppBitmaskDeclaration(i);
                continue;
            }
        }
        if (IsFunctionLead(i))
            CheckFunctionDeclaration(i);
    }
}

void TQNScriptChecker::CheckClassDeclaration(int StartIndex)
{
    using namespace Qt::StringLiterals;
    int endIndex = 0;
    bool bBody = false;
    bool bSemicolon = false;
    FindHeaderEndIndex(StartIndex, endIndex, bBody, bSemicolon);
    if (TokenAt(StartIndex + 1).Kind != utkIdentifier) {
        AddDiagnostic(usdError, TokenAt(StartIndex), QStringLiteral("class: missing class name"));
        return;
    }
    int i = StartIndex + 2;
    while (i < endIndex) {
        const TQNToken& token = TokenAt(i);
        if (token.IsIdentifier("extends"_L1) || token.IsIdentifier("expands"_L1) || token.IsIdentifier("within"_L1)) {
            int next = i + 1;
            if (!SkipQualifiedIdentifier(next, endIndex - 1)) {
                AddDiagnostic(usdError, token, token.Text + QStringLiteral(": missing class name"));
                return;
            }
            i = next;
        } else if (token.IsIdentifier("config"_L1)) {
            ++i;
            SkipOptionalParenBlock(i, endIndex - 1, QStringLiteral("config"));
        } else {
            ++i;
        }
    }
    if (bBody || !bSemicolon)
        AddDiagnostic(usdError, TokenAt(endIndex), QStringLiteral("class declaration must end with ';'"));
}

int TQNScriptChecker::FindDeclarationBodyClose(int OpenIndex, const TQNToken& KeywordToken, const QString& Keyword)
{
    using namespace Qt::StringLiterals;
    if (!TokenIsSymbolAt(OpenIndex, "{"_L1)) {
        AddDiagnostic(usdError, KeywordToken, Keyword + QStringLiteral(": missing '{'"));
        return -1;
    }
    return FindMatchingSymbolIndex(OpenIndex, "{"_L1, "}"_L1);
}

void TQNScriptChecker::RequireSemicolonAfterBody(int CloseIndex, const QString& Keyword)
{
    using namespace Qt::StringLiterals;
    if (!TokenIsSymbolAt(CloseIndex + 1, ";"_L1))
        AddDiagnostic(usdError, TokenAt(CloseIndex),
                      Keyword + QStringLiteral(" declaration must end with ';' after '}'"));
}

void TQNScriptChecker::CheckStructDeclaration(int StartIndex)
{
    using namespace Qt::StringLiterals;
    const TQNToken& structToken = TokenAt(StartIndex);
    int i = StartIndex + 1;
    while (TokenIsIdentifierAt(i, "native"_L1) || TokenIsIdentifierAt(i, "nativereplication"_L1) ||
           TokenIsIdentifierAt(i, "export"_L1) || TokenIsIdentifierAt(i, "noexport"_L1))
        ++i;
    if (TokenAt(i).Kind != utkIdentifier) {
        AddDiagnostic(usdError, structToken, QStringLiteral("struct: missing struct name"));
        return;
    }
    ++i;
    while (!IsEndIndex(i) && !TokenIsSymbolAt(i, "{"_L1) && !TokenIsSymbolAt(i, ";"_L1)) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.IsIdentifier("extends"_L1) || token.IsIdentifier("expands"_L1)) {
            int next = i + 1;
            if (!SkipQualifiedIdentifier(next, LastIndex())) {
                AddDiagnostic(usdError, token, QStringLiteral("struct: missing parent struct"));
                return;
            }
            i = next;
        } else {
            ++i;
        }
    }
    const int close = FindDeclarationBodyClose(i, structToken, QStringLiteral("struct"));
    if (close >= 0)
        RequireSemicolonAfterBody(close, QStringLiteral("struct"));
}

void TQNScriptChecker::CheckEnumDeclaration(int StartIndex)
{
    using namespace Qt::StringLiterals;
    const TQNToken& enumToken = TokenAt(StartIndex);
    if (TokenAt(StartIndex + 1).Kind != utkIdentifier) {
        AddDiagnostic(usdError, enumToken, QStringLiteral("enum: missing enum name"));
        return;
    }
    int i = StartIndex + 2;
    while (!IsEndIndex(i) && !TokenIsSymbolAt(i, "{"_L1) && !TokenIsSymbolAt(i, ";"_L1))
        ++i;
    const int close = FindDeclarationBodyClose(i, enumToken, QStringLiteral("enum"));
    if (close < 0)
        return;
    int enumerators = 0;
    bool bLastWasComma = false;
    for (int j = i + 1; j < close; ++j) {
        const TQNToken& token = mTokens[size_t(j)];
        if (token.Kind == utkIdentifier) {
            ++enumerators;
            bLastWasComma = false;
        } else if (token.IsSymbol(","_L1)) {
            bLastWasComma = true;
        } else {
            AddDiagnostic(usdError, token, QStringLiteral("enum: expected enumerator name"));
        }
    }
    if (enumerators == 0)
        AddDiagnostic(usdError, TokenAt(i), QStringLiteral("enum must contain at least one enumerator"));
    else if (bLastWasComma)
        AddDiagnostic(usdWarning, TokenAt(close), QStringLiteral("enum has trailing comma"));
    RequireSemicolonAfterBody(close, QStringLiteral("enum"));
}

void TQNScriptChecker::CheckConstDeclaration(int StartIndex)
{
    using namespace Qt::StringLiterals;
    const TQNToken& constToken = TokenAt(StartIndex);
    int endIndex = 0;
    bool bSemicolon = false;
    FindStatementEndIndex(StartIndex, endIndex, bSemicolon);
    if (TokenAt(StartIndex + 1).Kind != utkIdentifier) {
        AddDiagnostic(usdError, constToken, QStringLiteral("const: missing const name"));
        return;
    }
    bool bHasAssign = false;
    for (int i = StartIndex + 2; i < endIndex && !bHasAssign; ++i)
        bHasAssign = mTokens[size_t(i)].IsSymbol("="_L1);
    if (!bHasAssign)
        AddDiagnostic(usdError, constToken, QStringLiteral("const declaration must contain '='"));
    if (!bSemicolon)
        AddDiagnostic(usdError, TokenAt(endIndex), QStringLiteral("const declaration must end with ';'"));
}

void TQNScriptChecker::CheckVariableDeclaration(int StartIndex, bool bLocalDeclaration)
{
    const QString context = bLocalDeclaration ? QStringLiteral("local declaration") : QStringLiteral("var declaration");
    const TQNToken& keyword = TokenAt(StartIndex);
    int endIndex = 0;
    bool bSemicolon = false;
    FindStatementEndIndex(StartIndex, endIndex, bSemicolon);
    if (!bSemicolon)
        AddDiagnostic(usdError, TokenAt(endIndex), context + QStringLiteral(" must end with ';'"));
    const int stop = endIndex - 1;
    const TSegmentList segments = SplitRangeByTopLevelComma(StartIndex + 1, stop);
    if (stop < StartIndex + 1 || segments.front().empty()) {
        AddDiagnostic(usdError, keyword, context + QStringLiteral(": missing type and variable name"));
        return;
    }
    int i = segments.front().front();
    if (!bLocalDeclaration && !SkipOptionalParenBlock(i, stop, QStringLiteral("var category")))
        return;
    while (i <= stop && IsPropertySpecifier(TokenAt(i))) {
        ++i;
        if (!SkipOptionalParenBlock(i, stop, context))
            return;
    }
    if (i > stop) {
        AddDiagnostic(usdError, keyword, context + QStringLiteral(": missing type"));
        return;
    }
    const int typeStart = i;
    if (!SkipTypeExpression(i, stop, context))
        return;
    CheckQN227VariableTypeRules(StartIndex, typeStart, i - 1);
    CheckVariableNameList(segments, i, context);
}

void TQNScriptChecker::CheckVariableNameList(const TSegmentList& Segments, int TypeNextIndex,
                                             const QString& ContextText)
{
    for (size_t k = 0; k < Segments.size(); ++k) {
        const TSegment& part = Segments[k];
        if (part.empty())
            continue;
        const int searchStart = k == 0 ? TypeNextIndex : part.front();
        const int assign = FindTopLevelAssignIndex(part);
        const int stop = assign >= 0 ? assign - 1 : part.back();
        TQNToken name;
        if (!FindFirstIdentifierAtTopLevel(part, searchStart, stop, name))
            AddDiagnostic(usdError, TokenAt(searchStart), ContextText + QStringLiteral(": missing variable name"));
    }
}

void TQNScriptChecker::CheckFunctionDeclaration(int StartIndex)
{
    using namespace Qt::StringLiterals;
    const TQNToken& keyword = TokenAt(StartIndex);
    int endIndex = 0;
    bool bBody = false;
    bool bSemicolon = false;
    FindHeaderEndIndex(StartIndex, endIndex, bBody, bSemicolon);
    int open = -1;
    for (int i = StartIndex + 1; i <= endIndex && !IsEndIndex(i); ++i) {
        if (TokenIsSymbolAt(i, ";"_L1) || TokenIsSymbolAt(i, "{"_L1))
            break;
        if (TokenIsSymbolAt(i, "("_L1)) {
            open = i;
            break;
        }
    }
    if (open < 0) {
        AddDiagnostic(usdError, keyword, keyword.Text + QStringLiteral(": missing parameter list"));
        return;
    }
    bool bHasName = false;
    for (int i = open - 1; i > StartIndex && !bHasName; --i)
        bHasName = mTokens[size_t(i)].Kind == utkIdentifier;
    if (!bHasName)
        AddDiagnostic(usdError, keyword, keyword.Text + QStringLiteral(": missing function name"));
    const int close = FindMatchingSymbolIndex(open, "("_L1, ")"_L1);
    if (close < 0)
        return;
    CheckParameterList(open, close, keyword.Text);
    if (!bBody && !bSemicolon)
        AddDiagnostic(usdError, TokenAt(endIndex), keyword.Text + QStringLiteral(": expected ';' or function body"));
}

void TQNScriptChecker::CheckParameterList(int OpenParenIndex, int CloseParenIndex, const QString& ContextText)
{
    if (CloseParenIndex <= OpenParenIndex + 1)
        return;
    const TSegmentList parts = SplitRangeByTopLevelComma(OpenParenIndex + 1, CloseParenIndex - 1);
    for (const TSegment& part : parts) {
        if (part.empty()) {
            AddDiagnostic(usdError, TokenAt(OpenParenIndex),
                          ContextText + QStringLiteral(": empty parameter declaration"));
            continue;
        }
        const int assign = FindTopLevelAssignIndex(part);
        const int partEnd = assign >= 0 ? assign - 1 : part.back();
        int i = part.front();
        while (i <= partEnd && IsParameterSpecifier(TokenAt(i)))
            ++i;
        const int typeStart = i;
        if (!SkipTypeExpression(i, partEnd, ContextText + QStringLiteral(" parameter")))
            continue;
        TQNToken name;
        if (!FindFirstIdentifierAtTopLevel(part, i, partEnd, name))
            AddDiagnostic(usdError, TokenAt(typeStart), ContextText + QStringLiteral(": missing parameter name"));
    }
}

// ---------------------------------------------------------------------------------------
// Unused-local pass

void TQNScriptChecker::CheckUnusedLocalVariables()
{
    using namespace Qt::StringLiterals;
    QHash<QString, int> lastUse; // lower-case identifier -> its last index in the body
    int i = 0;
    while (i < int(mTokens.size())) {
        if (!IsFunctionLead(i)) {
            ++i;
            continue;
        }
        int headerEnd = 0;
        bool bBody = false;
        bool bSemicolon = false;
        FindHeaderEndIndex(i, headerEnd, bBody, bSemicolon);
        if (!bBody) {
            i = headerEnd + 1;
            continue;
        }
        int open = -1;
        for (int j = i + 1; j < headerEnd && open < 0; ++j)
            if (mTokens[size_t(j)].IsSymbol("("_L1))
                open = j;
        const int close = open >= 0 ? FindMatchingSymbolIndex(open, "("_L1, ")"_L1) : -1;
        const int bodyClose = FindMatchingSymbolIndex(headerEnd, "{"_L1, "}"_L1);
        if (close < 0 || bodyClose < 0) {
            i = headerEnd + 1;
            continue;
        }
        QHash<QString, int> declarationEnds;
        std::vector<TQNLocalVariableInfo> locals;
        lastUse.clear();
        for (int j = headerEnd + 1; j < bodyClose;) {
            const TQNToken& token = mTokens[size_t(j)];
            if (token.Kind == utkIdentifier)
                lastUse.insert(token.LowerText, j);
            if (token.IsIdentifier("local"_L1) && IsStatementBoundaryBefore(j)) {
                int statementEnd = 0;
                bool bEndedWithSemicolon = false;
                FindStatementEndIndex(j, statementEnd, bEndedWithSemicolon);
                // Names inside the statement are declarations, not uses; the last-use table
                // still sees them so that a name read in a later statement counts.
                for (int k = j + 1; k <= statementEnd && k < bodyClose; ++k)
                    if (mTokens[size_t(k)].Kind == utkIdentifier)
                        lastUse.insert(mTokens[size_t(k)].LowerText, k);
                CollectLocalVariablesFromStatement(j, statementEnd, declarationEnds, locals);
                j = std::max(statementEnd + 1, j + 1);
                continue;
            }
            ++j;
        }
        for (const TQNLocalVariableInfo& local : locals) {
            const int declarationEnd = declarationEnds.value(local.NormalizedName, bodyClose);
            if (lastUse.value(local.NormalizedName, -1) <= declarationEnd)
                AddDiagnostic(usdWarning, local.Token,
                              QStringLiteral("Unused local variable '%1'").arg(local.Token.Text));
        }
        i = bodyClose + 1;
    }
}

void TQNScriptChecker::CollectLocalVariablesFromStatement(int StartIndex, int EndIndex,
                                                          QHash<QString, int>& DeclarationEnds,
                                                          std::vector<TQNLocalVariableInfo>& Locals)
{
    const int stop = EndIndex - 1;
    const TSegmentList parts = SplitRangeByTopLevelComma(StartIndex + 1, stop);
    if (parts.front().empty())
        return;
    int i = parts.front().front();
    while (i <= stop && IsPropertySpecifier(TokenAt(i)))
        ++i;
    if (!SkipTypeExpression(i, stop, QStringLiteral("local declaration")))
        return;
    for (size_t k = 0; k < parts.size(); ++k) {
        const TSegment& part = parts[k];
        if (part.empty())
            continue;
        const int searchStart = k == 0 ? i : part.front();
        const int assign = FindTopLevelAssignIndex(part);
        TQNToken name;
        if (!FindFirstIdentifierAtTopLevel(part, searchStart, assign >= 0 ? assign - 1 : part.back(), name))
            continue;
        if (DeclarationEnds.contains(name.LowerText)) {
            AddDiagnostic(usdWarning, name,
                          QStringLiteral("Local variable '%1' is already declared in this function").arg(name.Text));
            continue;
        }
        DeclarationEnds.insert(name.LowerText, EndIndex);
        Locals.push_back({name.LowerText, name});
    }
}

// ---------------------------------------------------------------------------------------
// Unreal 227 variable types and cppbitmask blocks

QString TQNScriptChecker::TokenRangeToText(int StartIndex, int EndIndex) const
{
    using namespace Qt::StringLiterals;
    QString result;
    const TQNToken* previous = nullptr;
    for (int i = std::max(StartIndex, 0); i <= EndIndex && i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.Text.isEmpty())
            continue;
        const bool bTight =
            IsSymbolText(token.Text, {"]"_L1, ")"_L1, ">"_L1, ","_L1, ";"_L1, "."_L1, "["_L1, "("_L1, "<"_L1}) ||
            (previous && IsSymbolText(previous->Text, {"["_L1, "("_L1, "<"_L1, "."_L1}));
        if (previous && !bTight)
            result += QLatin1Char(' ');
        result += token.Text;
        previous = &token;
    }
    return result;
}

void TQNScriptChecker::CheckQN227VariableTypeRules(int StartIndex, int TypeStartIndex, int TypeEndIndex)
{
    using namespace Qt::StringLiterals;
    if (TypeStartIndex < 0 || TypeEndIndex < TypeStartIndex)
        return;
    const QString typeText = TokenRangeToText(TypeStartIndex, TypeEndIndex);
    QString key = typeText.toLower();
    key.remove(QLatin1Char(' '));
    const TQNToken& keyword = TokenAt(StartIndex);
    const auto modifierRangeHas = [&](QLatin1StringView Word) {
        for (int i = StartIndex + 1; i < TypeStartIndex; ++i)
            if (mTokens[size_t(i)].IsIdentifier(Word))
                return true;
        return false;
    };
    if (modifierRangeHas("const"_L1) && modifierRangeHas("protected"_L1))
        AddDiagnostic(usdWarning, keyword, QStringLiteral("Variable is both constant and protected?"));
    if (modifierRangeHas("repnotify"_L1) && modifierRangeHas("norepnotify"_L1))
        AddDiagnostic(usdWarning, keyword, QStringLiteral("Variable is both repnotify and norepnotify?"));

    const TQNToken& typeToken = TokenAt(TypeStartIndex);
    QString arg0;
    QString arg1;
    if (key.startsWith("array<"_L1) || key.startsWith("lazyarray<"_L1)) {
        if (TryGetGenericArgumentsText(typeText, arg0, arg1) && Is227ContainerTypeText(arg0))
            AddDiagnostic(usdWarning, typeToken,
                          QStringLiteral("[Unreal 227 only] Arrays or maps within arrays are not supported by 227 "
                                         "containers."));
    } else if (key.startsWith("map<"_L1)) {
        if (!TryGetGenericArgumentsText(typeText, arg0, arg1))
            return;
        const auto isBool = [](const QString& Arg) {
            const QString clean = CleanGenericArgument(Arg);
            return clean == "bool"_L1 || clean == "boolean"_L1;
        };
        if (isBool(arg0) || isBool(arg1))
            AddDiagnostic(usdWarning, typeToken,
                          QStringLiteral("[Unreal 227 only] Bool maps are not allowed in Unreal 227."));
        if (Is227ContainerTypeText(arg0) || Is227ContainerTypeText(arg1))
            AddDiagnostic(usdWarning, typeToken,
                          QStringLiteral("[Unreal 227 only] Arrays or maps within maps are not supported."));
    } else if (key.startsWith("button<"_L1)) {
        if (TypeEndIndex - TypeStartIndex + 1 >= 3 && TokenIsSymbolAt(TypeStartIndex + 1, "<"_L1)) {
            const TQNToken& caption = TokenAt(TypeStartIndex + 2);
            if (caption.Kind != utkString && caption.Kind != utkName)
                AddDiagnostic(usdError, caption,
                              QStringLiteral("Button caption must contain a constant string or name"));
        }
    }
}

int TQNScriptChecker::GetBraceDepthBefore(int Index) const
{
    if (Index <= 0 || mBraceDepthBefore.empty())
        return 0;
    return mBraceDepthBefore[size_t(std::min(Index, int(mBraceDepthBefore.size()) - 1))];
}

void TQNScriptChecker::CheckCppBitmaskDeclaration(int StartIndex)
{
    using namespace Qt::StringLiterals;
    const TQNToken& keyword = TokenAt(StartIndex);
    if (GetBraceDepthBefore(StartIndex) != 0)
        AddDiagnostic(usdError, keyword, QStringLiteral("CppBitmask is only allowed at class scope"));
    const int open = StartIndex + 1;
    if (!TokenIsSymbolAt(open, "("_L1)) {
        AddDiagnostic(usdError, keyword, QStringLiteral("cppbitmask: missing '('"));
        return;
    }
    const int close = FindMatchingSymbolIndex(open, "("_L1, ")"_L1);
    if (close < 0)
        return;
    const int braceOpen = close + 1;
    if (!TokenIsSymbolAt(braceOpen, "{"_L1)) {
        AddDiagnostic(usdError, keyword, QStringLiteral("cppbitmask: missing '{'"));
        return;
    }
    const int braceClose = FindMatchingSymbolIndex(braceOpen, "{"_L1, "}"_L1);
    if (braceClose < 0) {
        AddDiagnostic(usdError, TokenAt(braceOpen), QStringLiteral("Missing '}' in cppbitmask!"));
        return;
    }
    const QString context = QStringLiteral("cppbitmask var");
    int i = braceOpen + 1;
    while (i < braceClose) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.IsSymbol(";"_L1)) {
            ++i;
            continue;
        }
        if (!token.IsIdentifier("var"_L1)) {
            AddDiagnostic(usdError, token, QStringLiteral("Invalid expression '%1' inside CppBitMask").arg(token.Text));
            ++i;
            continue;
        }
        int statementEnd = 0;
        bool bSemicolon = false;
        FindStatementEndIndex(i, statementEnd, bSemicolon);
        if (statementEnd > braceClose)
            statementEnd = braceClose - 1;
        const int stop = statementEnd - 1;
        int j = i + 1;
        if (!SkipOptionalParenBlock(j, stop, QStringLiteral("cppbitmask var category")))
            return;
        while (j <= stop && IsPropertySpecifier(TokenAt(j))) {
            ++j;
            if (!SkipOptionalParenBlock(j, stop, context))
                return;
        }
        const int typeStart = j;
        if (SkipTypeExpression(j, stop, context)) {
            const TQNToken& typeToken = TokenAt(typeStart);
            if (!typeToken.IsIdentifier("bool"_L1) && !typeToken.IsIdentifier("boolean"_L1))
                AddDiagnostic(usdError, typeToken, QStringLiteral("You can only declare booleans inside CppBitMask!"));
        }
        i = std::max(statementEnd + 1, i + 1);
    }
}

// ---------------------------------------------------------------------------------------
// Unreal 227 expressions

void TQNScriptChecker::CheckQN227ExpressionDiagnostics()
{
    using namespace Qt::StringLiterals;
    for (int i = 0; i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.Kind != utkIdentifier)
            continue;
        const QString& word = token.LowerText;
        if (word == "construct"_L1)
            CheckQN227ConstructCall(i);
        else if (word == "getstruct"_L1 || word == "setstruct"_L1 || word == "istype"_L1)
            CheckQN227AnyPropertyCall(i);
        else if (word == "sort"_L1)
            CheckQN227ArraySortCall(i);
    }
}

void TQNScriptChecker::CheckQN227ConstructCall(int StartIndex)
{
    using namespace Qt::StringLiterals;
    int index = StartIndex + 1;
    if (!SkipAngleBlock(index, LastIndex(), QStringLiteral("Construct")))
        return;
    // index stands after the closing ">" (or ">>").
    const int lastInner = index - 2;
    if (lastInner < StartIndex + 2)
        return;
    const QString structText = TokenRangeToText(StartIndex + 2, lastInner);
    const int open = index;
    if (!TokenIsSymbolAt(open, "("_L1))
        return;
    const int close = FindMatchingSymbolIndex(open, "("_L1, ")"_L1);
    if (close < 0)
        return;
    if (close == open + 1) {
        AddDiagnostic(usdError, TokenAt(StartIndex), QStringLiteral("'Construct': Has zero parms?"));
        return;
    }
    QHash<QString, bool> fields;
    bool bKnownStruct = false;
    CollectStructFieldNames(structText, fields, bKnownStruct);
    QSet<QString> named;
    for (const TSegment& argument : SplitRangeByTopLevelComma(open + 1, close - 1)) {
        if (argument.empty())
            continue;
        const int assign = FindTopLevelAssignIndex(argument);
        TQNToken field;
        if (assign < 0 || !FindFirstIdentifierAtTopLevel(argument, argument.front(), assign - 1, field))
            continue;
        if (named.contains(field.LowerText))
            AddDiagnostic(usdError, field, QStringLiteral("'Construct': Specified value '%1' twice!").arg(field.Text));
        named.insert(field.LowerText);
        if (bKnownStruct && !fields.contains(field.LowerText))
            AddDiagnostic(usdError, field,
                          QStringLiteral("'Construct': Couldn't find value '%1' in %2").arg(field.Text, structText));
    }
}

void TQNScriptChecker::CheckQN227AnyPropertyCall(int MethodIndex)
{
    using namespace Qt::StringLiterals;
    if (!TokenIsSymbolAt(MethodIndex - 1, "."_L1) || TokenAt(MethodIndex - 2).Kind != utkIdentifier)
        return;
    QString ownerType;
    if (!TryFindVisibleVariableTypeAt(TokenAt(MethodIndex - 2).LowerText, MethodIndex, ownerType) ||
        CleanDiagnosticTypeText(ownerType) != "any"_L1)
        return;
    const int open = MethodIndex + 1;
    if (!TokenIsSymbolAt(open, "("_L1))
        return;
    const int close = FindMatchingSymbolIndex(open, "("_L1, ")"_L1);
    if (close < 0)
        return;
    const TSegmentList arguments = SplitRangeByTopLevelComma(open + 1, close - 1);
    const QString& method = TokenAt(MethodIndex).LowerText;
    QString name;
    TQNToken nameToken;
    if (!TryGetQualifiedIdentifierFromSegment(arguments.front(), name, nameToken))
        return;
    if (method != "istype"_L1) {
        if (!TypeNameIsKnown(name, true))
            AddDiagnostic(usdError, nameToken,
                          method == "getstruct"_L1 ? QStringLiteral("Invalid struct name inside Any.GetStruct")
                                                   : QStringLiteral("Invalid struct name inside Any.SetStruct"));
        return;
    }
    if (TQNLexer::NormalizeIdentifier(name) != "struct"_L1) {
        if (!TypeNameIsKnown(name, false))
            AddDiagnostic(usdError, nameToken, QStringLiteral("Invalid type name in Any.IsType"));
        return;
    }
    QString structName;
    TQNToken structToken;
    if (arguments.size() < 2 || !TryGetQualifiedIdentifierFromSegment(arguments[1], structName, structToken) ||
        !TypeNameIsKnown(structName, true))
        AddDiagnostic(usdError, TokenAt(MethodIndex), QStringLiteral("Invalid struct name inside Any.IsType"));
}

void TQNScriptChecker::CheckQN227ArraySortCall(int MethodIndex)
{
    using namespace Qt::StringLiterals;
    if (!TokenIsSymbolAt(MethodIndex - 1, "."_L1) || TokenAt(MethodIndex - 2).Kind != utkIdentifier)
        return;
    const TQNToken& owner = TokenAt(MethodIndex - 2);
    QString ownerType;
    if (!TryFindVisibleVariableTypeAt(owner.LowerText, MethodIndex, ownerType))
        return;
    ownerType = CleanDiagnosticTypeText(ownerType);
    QString elementType;
    QString unused;
    if (!(ownerType.startsWith("array<"_L1) || ownerType.startsWith("lazyarray<"_L1)) ||
        !TryGetGenericArgumentsText(ownerType, elementType, unused))
        return;
    const int open = MethodIndex + 1;
    if (!TokenIsSymbolAt(open, "("_L1))
        return;
    const int close = FindMatchingSymbolIndex(open, "("_L1, ")"_L1);
    if (close < 0)
        return;
    QString functionName;
    TQNToken functionToken;
    if (!TryGetQualifiedIdentifierFromSegment(SplitRangeByTopLevelComma(open + 1, close - 1).front(), functionName,
                                              functionToken))
        return;
    const QString prefix = QStringLiteral("Call to array sort function for '") + owner.Text;
    if (TQNLexer::NormalizeIdentifier(functionName) == "none"_L1) {
        AddDiagnostic(usdError, functionToken, prefix + QStringLiteral("': function parameter is None!"));
        return;
    }
    const TQNSymbol* function = nullptr;
    if (!TryFindFunctionSymbolInCurrentFile(functionName, function))
        return;
    if (FunctionSymbolIsNative(function)) {
        AddDiagnostic(usdError, functionToken, prefix + QStringLiteral("': function parameter is a native function!"));
        return;
    }
    // The parameters of the one declaration found: an override in a state repeats the same
    // parameter list and must not be counted twice.
    QString returnType;
    QStringList parameterTypes;
    const bool bValid = TryGetFunctionReturnType(function, returnType) &&
                        SortTypesAreCompatible(QStringLiteral("bool"), returnType) &&
                        CollectFunctionParameterTypes(function, parameterTypes) && parameterTypes.size() == 2 &&
                        SortTypesAreCompatible(elementType, parameterTypes[0]) &&
                        SortTypesAreCompatible(elementType, parameterTypes[1]);
    if (!bValid)
        AddDiagnostic(usdError, functionToken,
                      prefix +
                          QStringLiteral("': sort function has mismatching parameters or invalid return value type!"));
}

// ---------------------------------------------------------------------------------------
// Type and symbol tests of the rules

bool TQNScriptChecker::FindLocalTypeSymbol(const QString& TypeName, const TQNSymbol*& Symbol) const
{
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
    explicit TAutoLoadOff(TQNProjectIndex* Index) : mIndex(Index), mSaved(Index->bAutoLoadClassesFromKnownDirectories)
    {
        mIndex->bAutoLoadClassesFromKnownDirectories = false;
    }
    ~TAutoLoadOff() { mIndex->bAutoLoadClassesFromKnownDirectories = mSaved; }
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
    FieldNames.clear();
    bKnownStruct = false;
    const QString name = CleanDiagnosticTypeText(StructName);
    if (const TBuiltinStruct* builtin = FindBuiltinStruct(name)) {
        bKnownStruct = true;
        for (QLatin1StringView field : builtin->Fields)
            FieldNames.insert(QString(field), true);
        return;
    }
    const auto collectFrom = [&](const TQNParsedFile* File) {
        for (const auto& symbol : File->Symbols)
            if ((symbol->Kind == uskVariable || symbol->Kind == uskConst) &&
                TQNLexer::NormalizeIdentifier(symbol->OwnerStateName) == name)
                FieldNames.insert(symbol->NormalizedName, true);
    };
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
    for (const auto& range : mParsedFile->CodeFoldRanges)
        if (range->Kind == ufkFunction && range->StartPos <= referencePos && referencePos <= range->EndPos)
            function = range.get();
    const TQNSymbol* best = nullptr;
    for (const auto& symbol : mParsedFile->Symbols) {
        if (symbol->NormalizedName != VariableName || symbol->StartPos > referencePos)
            continue;
        if (symbol->Kind == uskParameter || symbol->Kind == uskLocalVariable) {
            if (!function || symbol->StartPos < function->StartPos || symbol->StartPos > function->EndPos)
                continue;
        } else if (symbol->Kind != uskVariable) {
            continue;
        }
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
    if (mParsedFile &&
        QString::compare(mParsedFile->SourceFileName, FunctionSymbol->SourceFileName, Qt::CaseInsensitive) == 0)
        file = mParsedFile.get();
    else if (mProjectIndex)
        mProjectIndex->FindParsedFileByFileName(FunctionSymbol->SourceFileName, file);
    if (!file)
        return false;
    const QString ownerClass = TQNLexer::NormalizeIdentifier(FunctionSymbol->OwnerClassName);
    const QString ownerState = TQNLexer::NormalizeIdentifier(FunctionSymbol->OwnerStateName);
    for (const auto& symbol : file->Symbols)
        if (symbol->Kind == uskParameter &&
            TQNLexer::NormalizeIdentifier(symbol->OwnerFunctionName) == FunctionSymbol->NormalizedName &&
            TQNLexer::NormalizeIdentifier(symbol->OwnerClassName) == ownerClass &&
            TQNLexer::NormalizeIdentifier(symbol->OwnerStateName) == ownerState)
            Types.append(symbol->TypeName);
    return true;
}

// ---------------------------------------------------------------------------------------
// Deus Ex event-manager callbacks

void TQNScriptChecker::CheckDeusExEventManagerDiagnostics()
{
    if (!mParsedFile || !mProjectIndex || !mProjectIndex->SupportsDeusExEventManager())
        return;
    for (const auto& call : mParsedFile->EventManagerCalls) {
        if (call->Kind != emckSetCallback)
            continue;
        // A symbol from the index is used before the next lookup, which may load scripts.
        const TQNSymbol* function = nullptr;
        if (call->bCallbackNameLiteral && !call->CallbackName.isEmpty()) {
            if (!ResolveEventManagerCallbackForCheck(*call, false, function))
                AddDiagnostic(usdWarning, call->CallbackToken,
                              QStringLiteral("Event Manager callback '%1' was not found.").arg(call->CallbackName));
            else if (!EventManagerCallbackSignatureMatches(function, false))
                AddDiagnostic(usdError, call->CallbackToken,
                              QStringLiteral("Event Manager callback '%1' must have signature function(Name, "
                                             "EAIEventState, XAIParams).")
                                  .arg(call->CallbackName));
        }
        if (call->bScoreCallbackNameLiteral && !call->ScoreCallbackName.isEmpty()) {
            if (!ResolveEventManagerCallbackForCheck(*call, true, function))
                AddDiagnostic(
                    usdError, call->ScoreCallbackToken,
                    QStringLiteral("Event Manager score callback '%1' was not found.").arg(call->ScoreCallbackName));
            else if (!EventManagerCallbackSignatureMatches(function, true))
                AddDiagnostic(usdError, call->ScoreCallbackToken,
                              QStringLiteral("Event Manager score callback '%1' must have signature function "
                                             "float(Actor, Actor, float).")
                                  .arg(call->ScoreCallbackName));
        }
    }
}

bool TQNScriptChecker::ResolveEventManagerCallbackForCheck(const TQNEventManagerCallSite& CallSite, bool bScoreCallback,
                                                           const TQNSymbol*& Symbol) const
{
    using namespace Qt::StringLiterals;
    Symbol = nullptr;
    const QString name =
        TQNLexer::NormalizeIdentifier(bScoreCallback ? CallSite.ScoreCallbackName : CallSite.CallbackName);
    if (name.isEmpty())
        return false;
    const QString receiver = TQNLexer::NormalizeIdentifier(CallSite.ReceiverExpression.trimmed());
    if (mParsedFile && (receiver.isEmpty() || receiver == "self"_L1 || receiver == "super"_L1)) {
        const QString ownerClass = TQNLexer::NormalizeIdentifier(CallSite.OwnerClassName);
        const QString ownerState = TQNLexer::NormalizeIdentifier(CallSite.OwnerStateName);
        const auto find = [&](const QString& State) -> const TQNSymbol* {
            for (const auto& symbol : mParsedFile->Symbols)
                if (symbol->Kind == uskFunction && symbol->NormalizedName == name &&
                    TQNLexer::NormalizeIdentifier(symbol->OwnerClassName) == ownerClass &&
                    TQNLexer::NormalizeIdentifier(symbol->OwnerStateName) == State)
                    return symbol.get();
            return nullptr;
        };
        if (!ownerState.isEmpty())
            Symbol = find(ownerState);
        if (!Symbol)
            Symbol = find(QString());
        if (Symbol)
            return true;
    }
    return mProjectIndex && mProjectIndex->ResolveEventManagerCallback(&CallSite, bScoreCallback, Symbol);
}

bool TQNScriptChecker::EventManagerCallbackSignatureMatches(const TQNSymbol* FunctionSymbol, bool bScoreCallback) const
{
    QStringList types;
    if (!FunctionSymbol || !CollectFunctionParameterTypes(FunctionSymbol, types) || types.size() != 3)
        return false;
    QString returnType;
    const bool bHasReturnType = TryGetFunctionReturnType(FunctionSymbol, returnType);
    if (bScoreCallback)
        return bHasReturnType && SortTypesAreCompatible(QStringLiteral("float"), returnType) &&
               SortTypesAreCompatible(QStringLiteral("actor"), types[0]) &&
               SortTypesAreCompatible(QStringLiteral("actor"), types[1]) &&
               SortTypesAreCompatible(QStringLiteral("float"), types[2]);
    return !bHasReturnType && SortTypesAreCompatible(QStringLiteral("name"), types[0]) &&
           SortTypesAreCompatible(QStringLiteral("eaieventstate"), types[1]) &&
           SortTypesAreCompatible(QStringLiteral("xaiparams"), types[2]);
}
