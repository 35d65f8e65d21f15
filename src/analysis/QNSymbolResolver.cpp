#include "QNSymbolResolver.h"

#include "QNDefaultPropertiesInsight.h"
#include "QNParser.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

using TScanner = TQNResolverScanner;
using TTypes = TQNResolverTypes;

bool IsLocalKind(TQNSymbolKind Kind)
{
    return Kind == uskParameter || Kind == uskLocalVariable;
}

bool IsFunctionKind(TQNSymbolKind Kind)
{
    return Kind == uskFunction || Kind == uskOperator;
}

// The innermost fold range of that kind holding the line (the first on equal start lines).
const TQNFoldRange* InnermostFoldRange(const TQNParsedFile* ParsedFile, TQNFoldKind Kind, int Line)
{
    if (!ParsedFile)
        return nullptr;
    const TQNFoldRange* best = nullptr;
    for (const auto& range : ParsedFile->CodeFoldRanges)
        if (range->Kind == Kind && range->StartLine <= Line && Line <= range->EndLine &&
            (!best || range->StartLine > best->StartLine))
            best = range.get();
    return best;
}

// The nearest function or operator declared on or above the line (the first on equal lines).
const TQNSymbol* NearestFunctionAbove(const TQNParsedFile* ParsedFile, int Line)
{
    if (!ParsedFile)
        return nullptr;
    const TQNSymbol* best = nullptr;
    for (const auto& symbol : ParsedFile->Symbols)
        if (IsFunctionKind(symbol->Kind) && symbol->Line <= Line && (!best || symbol->Line > best->Line))
            best = symbol.get();
    return best;
}

bool IsMemberKind(TQNSymbolKind Kind)
{
    switch (Kind) {
    case uskFunction:
    case uskOperator:
    case uskVariable:
    case uskParameter:
    case uskLocalVariable:
    case uskExpression:
    case uskConst:
        return true;
    default:
        return false;
    }
}

bool IsTypeKind(TQNSymbolKind Kind)
{
    return Kind == uskClass || Kind == uskStruct || Kind == uskEnum;
}

// Global.F() calls F as declared outside any state in the class chain, whatever state the
// object is in.
bool IsGlobalCallBase(const QString& BaseIdentifier)
{
    return BaseIdentifier.compare(u"global", Qt::CaseInsensitive) == 0;
}

} // namespace

TQNSymbolResolver::TQNSymbolResolver(TQNProjectIndex* AIndex) : mIndex(AIndex) {}

TQNSymbolResolver::~TQNSymbolResolver() = default;

QString TQNSymbolResolver::IdentifierAt(const QStringList* Lines, int Line, int Column)
{
    const QString s = TScanner::GetLineText(Lines, Line);
    int start = 0;
    int end = 0;
    return TScanner::GetIdentifierRangeAt(s, Column, start, end) ? s.mid(start - 1, end - start + 1) : QString();
}

// ---------------------------------------------------------------------------------------
// Live parse

bool TQNSymbolResolver::GetLiveParsedFile(const QString& AFileName, const QStringList* Lines,
                                          const TQNParsedFile*& ParsedFile)
{
    ParsedFile = nullptr;
    if (!Lines)
        return false;
    // Unchanged lines are told by comparing them, which copies nothing; the list of this call
    // is kept, so that the same list handed over again costs one pointer comparison. The text
    // is joined only to be parsed.
    if (mLiveParsedFile && mLiveSourceFileName.compare(AFileName, Qt::CaseInsensitive) == 0 &&
        mLiveSourceLines == *Lines) {
        mLiveSourceLines = *Lines;
        ParsedFile = mLiveParsedFile.get();
        return true;
    }
    mLiveParsedFile.reset();
    mLiveSourceFileName.clear();
    mLiveSourceLines.clear();
    ++mLiveParseCount;
    std::unique_ptr<TQNParsedFile> parsed = TQNParser().ParseText(AFileName, Lines->join(QLatin1Char('\n')));
    if (!parsed)
        return false;
    mLiveParsedFile = std::move(parsed);
    mLiveSourceFileName = AFileName;
    mLiveSourceLines = *Lines;
    ParsedFile = mLiveParsedFile.get();
    return true;
}

// ---------------------------------------------------------------------------------------
// Declarations under the caret

bool TQNSymbolResolver::TryGetNativeCallableDeclarationAt(const QString& AFileName, const QString& Identifier, int Line,
                                                          int StartColumn, TQNResolveResult& ResolveResult)
{
    const TQNSymbol* symbol = nullptr;
    if (!mIndex || !mIndex->FindSymbolAtDeclaration(AFileName, Line, StartColumn, symbol) ||
        symbol->Name.compare(Identifier, Qt::CaseInsensitive) != 0 || !IsFunctionKind(symbol->Kind) ||
        !TScanner::DeclarationHasWord(symbol->DeclarationText, QStringLiteral("native")))
        return false;
    ResolveResult.BaseTypeName = symbol->OwnerClassName;
    ResolveResult.Symbol = symbol;
    ResolveResult.bFound = true;
    return true;
}

bool TQNSymbolResolver::IsDeclarationIdentifierAt(const TQNParsedFile* ParsedFile, const QString& AFileName,
                                                  const QString& Identifier, int Line, int StartColumn)
{
    if (!ParsedFile)
        return false;
    const QString name = TQNLexer::NormalizeIdentifier(Identifier);
    for (const auto& symbol : ParsedFile->Symbols) {
        const TQNSymbolKind kind = symbol->Kind;
        const bool bCounts = (kind >= uskClass && kind <= uskState) ||
                             (kind >= uskFunction && kind <= uskLocalVariable) ||
                             (kind >= uskConst && kind <= uskSoundResource);
        if (bCounts && symbol->Line == Line && symbol->Column == StartColumn && symbol->NormalizedName == name &&
            symbol->SourceFileName.compare(AFileName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool TQNSymbolResolver::TryGetStateExtendsCompletionContext(const QString& AFileName, const QStringList* Lines,
                                                            int Line, int Column, QString& ClassName,
                                                            QString& StateName)
{
    ClassName.clear();
    StateName.clear();
    const TQNParsedFile* file = nullptr;
    if (!mIndex || !mIndex->FindParsedFileByFileName(AFileName, file) || file->ClassName.isEmpty() ||
        !TScanner::TryGetStateExtendsContextInLine(TScanner::GetLineText(Lines, Line), Column - 1, StateName))
        return false;
    ClassName = file->ClassName;
    return true;
}

// ---------------------------------------------------------------------------------------
// Scopes

QString TQNSymbolResolver::CurrentFunctionFromFoldRanges(const TQNParsedFile* ParsedFile, int Line)
{
    if (const TQNFoldRange* range = InnermostFoldRange(ParsedFile, ufkFunction, Line))
        return range->Name;
    const TQNSymbol* function = NearestFunctionAbove(ParsedFile, Line);
    return function ? function->Name : QString();
}

QString TQNSymbolResolver::CurrentStateFromFoldRanges(const TQNParsedFile* ParsedFile, int Line)
{
    const TQNFoldRange* range = InnermostFoldRange(ParsedFile, ufkState, Line);
    return range ? range->Name : QString();
}

bool TQNSymbolResolver::FindFunctionLineRangeForLine(const TQNParsedFile* ParsedFile, int Line, int& StartLine,
                                                     int& EndLine)
{
    StartLine = EndLine = 0;
    if (const TQNFoldRange* range = InnermostFoldRange(ParsedFile, ufkFunction, Line)) {
        StartLine = range->StartLine;
        EndLine = range->EndLine;
        return true;
    }
    if (const TQNSymbol* function = NearestFunctionAbove(ParsedFile, Line)) {
        StartLine = function->Line;
        return true;
    }
    return false;
}

bool TQNSymbolResolver::FindLocalOrParameterByLineScope(const TQNParsedFile* ParsedFile, const QString& Name, int Line,
                                                        const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    int startLine = 0;
    int endLine = 0;
    if (!FindFunctionLineRangeForLine(ParsedFile, Line, startLine, endLine))
        return false;
    const QString name = TQNLexer::NormalizeIdentifier(Name);
    for (const auto& symbol : ParsedFile->Symbols)
        if (IsLocalKind(symbol->Kind) && symbol->NormalizedName == name && symbol->Line >= startLine &&
            symbol->Line <= Line && (endLine <= 0 || symbol->Line <= endLine) &&
            (!Symbol || symbol->Line >= Symbol->Line))
            Symbol = symbol.get();
    return Symbol != nullptr;
}

bool TQNSymbolResolver::FindLocalOrParameter(const TQNParsedFile* ParsedFile, const QString& FunctionName,
                                             const QString& Name, int Line, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    if (!ParsedFile || FunctionName.isEmpty())
        return false;
    const QString name = TQNLexer::NormalizeIdentifier(Name);
    for (const auto& symbol : ParsedFile->Symbols)
        if (IsLocalKind(symbol->Kind) && symbol->NormalizedName == name && symbol->Line <= Line &&
            symbol->OwnerFunctionName.compare(FunctionName, Qt::CaseInsensitive) == 0 &&
            (!Symbol || symbol->Line >= Symbol->Line))
            Symbol = symbol.get();
    return Symbol != nullptr;
}

bool TQNSymbolResolver::FindLocalOrParameterInLiveText(const QString& AFileName, const QStringList* Lines,
                                                       const QString& Name, const QString& FunctionName, int Line,
                                                       const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const TQNParsedFile* live = nullptr;
    if (!GetLiveParsedFile(AFileName, Lines, live))
        return false;
    QString function = CurrentFunctionFromFoldRanges(live, Line);
    if (function.isEmpty())
        function = FunctionName;
    return FindLocalOrParameter(live, function, Name, Line, Symbol);
}

bool TQNSymbolResolver::FindScopedIdentifierDeclaration(const TQNParsedFile* ParsedFile, const QString& ClassName,
                                                        const QString& FunctionName, const QString& Identifier,
                                                        int Line, const TQNSymbol*& Symbol)
{
    return FindLocalOrParameter(ParsedFile, FunctionName, Identifier, Line, Symbol) ||
           FindLocalOrParameterByLineScope(ParsedFile, Identifier, Line, Symbol) ||
           (mIndex && (mIndex->FindSymbolInClassOrParents(ClassName, Identifier, Symbol) ||
                       mIndex->FindClass(Identifier, Symbol)));
}

bool TQNSymbolResolver::FindNearestLocalOrParameterType(const TQNParsedFile* ParsedFile, const QString& Identifier,
                                                        int Line, QString& TypeName)
{
    TypeName.clear();
    const TQNSymbol* symbol = nullptr;
    if (FindLocalOrParameterByLineScope(ParsedFile, Identifier, Line, symbol))
        TypeName = TTypes::CleanTypeName(symbol->TypeName);
    return !TypeName.isEmpty();
}

// ---------------------------------------------------------------------------------------
// Types

bool TQNSymbolResolver::TryFindTypeSymbol(const TQNParsedFile* ParsedFile, const QString& TypeName,
                                          const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    if (!mIndex || TypeName.isEmpty())
        return false;
    if (ParsedFile && mIndex->FindSymbolInClassOrParents(ParsedFile->ClassName, TypeName, Symbol) &&
        (Symbol->Kind == uskStruct || Symbol->Kind == uskEnum))
        return true;
    if (mIndex->FindType(TypeName, Symbol))
        return true;
    if (mIndex->FindSymbolByName(TypeName, Symbol) && IsTypeKind(Symbol->Kind))
        return true;
    Symbol = nullptr;
    return false;
}

bool TQNSymbolResolver::FindTypeOfIdentifier(const TQNParsedFile* ParsedFile, const QString& ClassName,
                                             const QString& FunctionName, const QString& Identifier, int Line,
                                             QString& TypeName)
{
    TypeName.clear();
    const TQNSymbol* symbol = nullptr;
    if (TScanner::SameWord(Identifier, "self")) {
        TypeName = ClassName;
    } else if (TScanner::SameWord(Identifier, "super")) {
        if (mIndex)
            TypeName = mIndex->GetParentClassName(ClassName);
    } else if (FindLocalOrParameter(ParsedFile, FunctionName, Identifier, Line, symbol) ||
               FindLocalOrParameterByLineScope(ParsedFile, Identifier, Line, symbol)) {
        TypeName = TTypes::CleanTypeName(symbol->TypeName);
    } else if (mIndex && mIndex->FindSymbolInClassOrParents(ClassName, Identifier, symbol) &&
               symbol->Kind == uskVariable) {
        TypeName = TTypes::CleanTypeName(symbol->TypeName);
    } else if (TScanner::SameWord(Identifier, "level")) {
        // The engine gives every actor a Level even where no script declares it.
        TypeName = mIndex && mIndex->FindClass(QStringLiteral("LevelInfo"), symbol) ? symbol->Name
                                                                                    : QStringLiteral("LevelInfo");
    } else if (!TTypes::TryResolveNativeImplicitIdentifierType(Identifier, TypeName) && mIndex &&
               mIndex->FindType(Identifier, symbol)) {
        TypeName = symbol->Name; // a type used as an expression, as in Actor.default
    }
    return !TypeName.isEmpty();
}

bool TQNSymbolResolver::TryFindNativeBridgeMemberDeclaration(const QString& BaseTypeName, const QString& MemberName,
                                                             const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    QString typeName;
    return TTypes::TryResolveNativeBridgeMemberType(BaseTypeName, MemberName, typeName) &&
           TryFindTypeSymbol(nullptr, typeName, Symbol);
}

bool TQNSymbolResolver::TryResolveExpressionTypeBeforePosition(const TQNParsedFile* ParsedFile, const QString& S,
                                                               int StopColumn, const QString& ClassName,
                                                               const QString& FunctionName, int Line,
                                                               QString& TypeName)
{
    return ResolveExpressionType(ParsedFile, S, StopColumn, ClassName, FunctionName, Line, 0, TypeName);
}

bool TQNSymbolResolver::ResolveExpressionType(const TQNParsedFile* ParsedFile, const QString& S, int StopColumn,
                                              const QString& ClassName, const QString& FunctionName, int Line,
                                              int Depth, QString& TypeName)
{
    TypeName.clear();
    if (Depth >= kMaxExpressionDepth)
        return false;
    const int e = TScanner::GetPreviousNonSpacePosition(S, StopColumn);
    if (e < 1)
        return false;
    const QChar c = S.at(e - 1);

    if (TScanner::IsIdentifierChar(c)) {
        int start = e;
        while (start > 1 && TScanner::IsIdentifierChar(S.at(start - 2)))
            --start;
        if (!TScanner::IsIdentifierStart(S.at(start - 1)))
            return false;
        const QString name = S.mid(start - 1, e - start + 1);
        const int dot = TScanner::GetPreviousNonSpacePosition(S, start - 1);
        if (dot >= 1 && TScanner::CharIs(S, dot, '.')) {
            QString baseType;
            if (!ResolveExpressionType(ParsedFile, S, dot - 1, ClassName, FunctionName, Line, Depth + 1, baseType))
                return false;
            const TQNSymbol* member = nullptr;
            if (TScanner::SameWord(name, "default"))
                TypeName = baseType; // X.default has X's type
            else if (TTypes::TryResolveNativeBridgeMemberType(baseType, name, TypeName))
                TypeName = TTypes::CleanTypeName(TypeName);
            else if (mIndex && mIndex->FindSymbolInTypeOrParents(baseType, name, member) && IsMemberKind(member->Kind))
                TypeName = TTypes::CleanTypeName(member->TypeName);
        } else if (!FindTypeOfIdentifier(ParsedFile, ClassName, FunctionName, name, Line, TypeName) &&
                   !FindNearestLocalOrParameterType(ParsedFile, name, Line, TypeName)) {
            TTypes::TryResolveNativeImplicitIdentifierType(name, TypeName);
        }
    } else if (c == QLatin1Char(']')) {
        const int open = TScanner::GetMatchingOpenBracketBefore(S, e);
        QString arrayType;
        if (open >= 1 &&
            ResolveExpressionType(ParsedFile, S, open - 1, ClassName, FunctionName, Line, Depth + 1, arrayType))
            TTypes::TryGetIndexedResultType(arrayType, TypeName);
    } else if (c == QLatin1Char(')')) {
        const int open = TScanner::GetMatchingOpenParenBefore(S, e);
        if (open >= 1)
            ResolveCallType(ParsedFile, S, open, ClassName, FunctionName, Line, Depth, TypeName);
    }
    return !TypeName.isEmpty();
}

bool TQNSymbolResolver::ResolveCallType(const TQNParsedFile* ParsedFile, const QString& S, int OpenParen,
                                        const QString& ClassName, const QString& FunctionName, int Line, int Depth,
                                        QString& TypeName)
{
    TypeName.clear();
    if (TScanner::TryGetTypeCastResultTypeBeforeOpenParen(S, OpenParen, TypeName))
        return true;
    QString callee;
    int start = 0;
    int end = 0;
    if (!TScanner::GetIdentifierLeftOfPosition(S, OpenParen - 1, callee, start, end))
        return false;
    if (TScanner::SameWord(callee, "vect")) {
        TypeName = QStringLiteral("Vector");
        return true;
    }
    if (TScanner::SameWord(callee, "rot") || TScanner::SameWord(callee, "rotang")) {
        TypeName = QStringLiteral("Rotator");
        return true;
    }
    if (!mIndex)
        return false;
    const TQNSymbol* symbol = nullptr;
    if (bAllowBlockingIndexing)
        mIndex->EnsureTypeIndexed(callee);
    if (TryFindTypeSymbol(ParsedFile, callee, symbol)) {
        TypeName = symbol->Name; // a cast such as Pawn(Other)
        return !TypeName.isEmpty();
    }
    const int dot = TScanner::GetPreviousNonSpacePosition(S, start - 1);
    QString ownerType = ClassName;
    if (dot >= 1 && TScanner::CharIs(S, dot, '.')) {
        if (!ResolveExpressionType(ParsedFile, S, dot - 1, ClassName, FunctionName, Line, Depth + 1, ownerType))
            return false;
        QString signature;
        QString returnType;
        if (TQNProjectIndex::FindCompilerBuiltinContainerMemberSignature(ownerType, callee, signature, returnType)) {
            TypeName = TTypes::CleanTypeName(returnType);
            return !TypeName.isEmpty();
        }
    }
    if (mIndex->FindFunctionInClassOrParents(ownerType, callee, symbol))
        TypeName = TTypes::CleanTypeName(symbol->TypeName);
    return !TypeName.isEmpty();
}

bool TQNSymbolResolver::TryGetAssignmentExpectedType(const TQNParsedFile* ParsedFile, const QString& S, int Column,
                                                     const QString& ClassName, const QString& FunctionName, int Line,
                                                     QString& TypeName)
{
    return ExpectedTypeLeftOfOperator(ParsedFile, S, Column, ClassName, FunctionName, Line, false, TypeName);
}

bool TQNSymbolResolver::TryGetComparisonExpectedType(const TQNParsedFile* ParsedFile, const QString& S, int Column,
                                                     const QString& ClassName, const QString& FunctionName, int Line,
                                                     QString& TypeName)
{
    return ExpectedTypeLeftOfOperator(ParsedFile, S, Column, ClassName, FunctionName, Line, true, TypeName);
}

bool TQNSymbolResolver::ExpectedTypeLeftOfOperator(const TQNParsedFile* ParsedFile, const QString& S, int Column,
                                                   const QString& ClassName, const QString& FunctionName, int Line,
                                                   bool bComparison, QString& TypeName)
{
    TypeName.clear();
    int parens = 0;
    int brackets = 0;
    for (int p = std::min(Column - 1, TScanner::Length(S)); p >= 1; --p) {
        const QChar c = S.at(p - 1);
        if (c == QLatin1Char(')'))
            ++parens;
        else if (c == QLatin1Char('('))
            --parens;
        else if (c == QLatin1Char(']'))
            ++brackets;
        else if (c == QLatin1Char('['))
            --brackets;
        if (c != QLatin1Char('=') || parens != 0 || brackets != 0)
            continue;
        const QChar before = TScanner::CharAt(S, p - 1);
        if (bComparison) {
            if (p > 1 && (before == QLatin1Char('=') || before == QLatin1Char('!')))
                return TryResolveExpressionTypeBeforePosition(ParsedFile, S, p - 2, ClassName, FunctionName, Line,
                                                              TypeName);
        } else if (!QStringLiteral("!<=>").contains(before) && !TScanner::CharIs(S, p + 1, '=')) {
            return TryResolveExpressionTypeBeforePosition(ParsedFile, S, p - 1, ClassName, FunctionName, Line,
                                                          TypeName);
        }
    }
    return false;
}

bool TQNSymbolResolver::TryResolveUnqualifiedEnumTag(const TQNParsedFile* ParsedFile, const QString& S,
                                                     const QString& Identifier, int StartColumn, int Line,
                                                     const QString& ClassName, const QString& FunctionName,
                                                     const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    if (!ParsedFile || !mIndex || Line < 1 || Identifier.isEmpty())
        return false;
    int parens = 0;
    int brackets = 0;
    int operatorStart = 0;
    for (int p = std::min(StartColumn - 1, TScanner::Length(S)); p >= 1; --p) {
        const QChar c = S.at(p - 1);
        if (c == QLatin1Char(')')) {
            ++parens;
        } else if (c == QLatin1Char('(')) {
            if (parens > 0)
                --parens;
            else if (brackets == 0)
                break;
        } else if (c == QLatin1Char(']')) {
            ++brackets;
        } else if (c == QLatin1Char('[')) {
            if (brackets > 0)
                --brackets;
            else if (parens == 0)
                break;
        } else if (parens > 0 || brackets > 0) {
            continue;
        } else if (QStringLiteral(",;&|").contains(c)) {
            break;
        } else if (c == QLatin1Char('=')) {
            operatorStart = QStringLiteral("!<=>").contains(TScanner::CharAt(S, p - 1)) && p > 1 ? p - 1 : p;
            break;
        }
    }
    if (operatorStart > 0) {
        QString leftType;
        const TQNSymbol* enumSymbol = nullptr;
        if (TryResolveExpressionTypeBeforePosition(ParsedFile, S, operatorStart - 1, ClassName, FunctionName, Line,
                                                   leftType) &&
            mIndex->FindType(TTypes::CleanTypeName(leftType), enumSymbol) && enumSymbol->Kind == uskEnum &&
            mIndex->FindEnumTagInEnum(enumSymbol->Name, Identifier, Symbol))
            return true;
    }
    return mIndex->FindUniqueEnumTag(Identifier, Symbol);
}
namespace {

bool IsGenericTypeWord(const QString& Word)
{
    static const char* const Words[] = {"array", "lazyarray", "map", "class", "button",
                                        "typecast", "construct", "pointer"};
    for (const char* word : Words)
        if (Word.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Nesting of brackets and quotes while an argument or parameter list is read left to right.
// "<" counts as a bracket only where it opens a type argument list (class<Actor>, array<int>),
// so a comparison such as A < B does not hide the commas after it.
class TArgumentNesting {
public:
    // Takes the character at position P (1-based) of S. True when it stands at depth 0 outside
    // quotes and is neither a quote nor an opening bracket.
    bool Step(const QString& S, int P)
    {
        const QChar c = S.at(P - 1);
        if (!mQuote.isNull()) {
            if (c == mQuote)
                mQuote = QChar();
            return false;
        }
        if (c == u'\'' || c == u'"') {
            mQuote = c;
            return false;
        }
        if (c == u'(' || c == u'[') {
            mOpen.push_back(c);
            return false;
        }
        if (c == u'<' && IsGenericTypeWord(TScanner::GetIdentifierBeforePosition(S, P - 1))) {
            mOpen.push_back(c);
            return false;
        }
        if (c == u'>' && !mOpen.empty() && mOpen.back() == u'<') {
            mOpen.pop_back();
            return false;
        }
        if ((c == u')' || c == u']') && !mOpen.empty()) {
            mOpen.pop_back();
            return false;
        }
        return mOpen.empty();
    }

    bool AtTopLevel() const { return mOpen.empty() && mQuote.isNull(); }

private:
    std::vector<QChar> mOpen;
    QChar mQuote;
};

// Commas at depth 0 outside quotes between positions From and To of S (1-based, inclusive).
int CountTopLevelCommas(const QString& S, int From, int To)
{
    TArgumentNesting nesting;
    int commas = 0;
    for (int p = std::max(From, 1); p <= std::min<int>(To, S.size()); ++p)
        if (nesting.Step(S, p) && S.at(p - 1) == u',')
            ++commas;
    return commas;
}

} // namespace

// ================================================================================================
// Go to declaration and default-value hints
// ================================================================================================

namespace {

// The "(" of the call around a quoted argument that ends before Position: ")" nests, ";" and
// braces at depth 0 mean the literal is in no call. 0 when none.
int FindCallOpenParenBefore(const QString& S, int Position)
{
    int depth = 0;
    for (int p = std::min<int>(Position, S.size()); p >= 1; --p) {
        const QChar c = S.at(p - 1);
        if (c == u')') {
            ++depth;
        } else if (c == u'(') {
            if (depth == 0)
                return p;
            --depth;
        } else if (depth == 0 && (c == u';' || c == u'{' || c == u'}')) {
            return 0;
        }
    }
    return 0;
}

} // namespace

bool TQNSymbolResolver::TryGetGotoLabelContextAt(const TQNParsedFile* ParsedFile, const QString& S,
                                                 int StartColumn, int EndColumn, int Line, QString& LabelName,
                                                 QString& TargetStateName, QString& TargetClassName)
{
    LabelName.clear();
    TargetStateName.clear();
    TargetClassName.clear();
    QString literal;
    if (!ParsedFile || !TScanner::TryGetNameLiteralIdentifierAt(S, StartColumn, EndColumn, literal))
        return false;
    const int openParen = FindCallOpenParenBefore(S, StartColumn - 2);
    if (openParen < 1 || TScanner::GetIdentifierBeforePosition(S, openParen - 1).compare(u"goto", Qt::CaseInsensitive) != 0)
        return false;
    QString argument;
    if (!TScanner::TryGetArgumentLiteralIdentifier(S, openParen, 0, argument)
        || argument.compare(literal, Qt::CaseInsensitive) != 0)
        return false;
    const QString stateName = CurrentStateFromFoldRanges(ParsedFile, Line);
    if (stateName.isEmpty())
        return false;
    LabelName = literal;
    TargetStateName = stateName;
    TargetClassName = ParsedFile->ClassName;
    return true;
}

bool TQNSymbolResolver::TryGetGoToStateArgumentContextAt(const TQNParsedFile* ParsedFile, const QString& S,
                                                         int StartColumn, int EndColumn, int Line,
                                                         int& ArgumentIndex, QString& StateName,
                                                         QString& TargetClassName)
{
    ArgumentIndex = -1;
    StateName.clear();
    TargetClassName.clear();
    QString literal;
    if (!ParsedFile || !TScanner::TryGetNameLiteralIdentifierAt(S, StartColumn, EndColumn, literal))
        return false;
    const int openParen = FindCallOpenParenBefore(S, StartColumn - 2);
    if (openParen < 1)
        return false;
    QString callee;
    int calleeStart = 0;
    int calleeEnd = 0;
    if (!TScanner::GetIdentifierLeftOfPosition(S, openParen - 1, callee, calleeStart, calleeEnd)
        || callee.compare(u"gotostate", Qt::CaseInsensitive) != 0)
        return false;
    ArgumentIndex = CountTopLevelCommas(S, openParen + 1, StartColumn - 2);
    if (ArgumentIndex > 1)
        return false;
    TargetClassName = ParsedFile->ClassName;
    const int beforeCallee = TScanner::GetPreviousNonSpacePosition(S, calleeStart - 1);
    if (TScanner::CharAt(S, beforeCallee) == u'.') {
        QString baseType;
        if (!TryResolveExpressionTypeBeforePosition(ParsedFile, S, beforeCallee - 1, ParsedFile->ClassName,
                                                    CurrentFunctionFromFoldRanges(ParsedFile, Line), Line, baseType))
            return false;
        TargetClassName = TTypes::CleanTypeName(baseType);
    }
    if (TargetClassName.isEmpty())
        return false;
    if (bAllowBlockingIndexing && mIndex)
        mIndex->EnsureTypeIndexed(TargetClassName);
    if (ArgumentIndex == 0)
        StateName = literal;
    else
        TScanner::TryGetArgumentLiteralIdentifier(S, openParen, 0, StateName);
    return !StateName.isEmpty();
}

bool TQNSymbolResolver::FindStateLabelInStateOrParents(const QString& ClassName, const QString& StateName,
                                                       const QString& LabelName, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    QString className = TTypes::CleanTypeName(ClassName);
    QString stateName = StateName;
    const QString labelKey = TQNLexer::NormalizeIdentifier(LabelName.trimmed());
    if (!mIndex || className.isEmpty() || stateName.isEmpty() || labelKey.isEmpty())
        return false;
    QSet<QString> visited;
    while (!className.isEmpty() && !stateName.isEmpty()) {
        if (bAllowBlockingIndexing)
            mIndex->EnsureTypeIndexed(className);
        const TQNSymbol* state = nullptr;
        if (!mIndex->FindStateInClassOrParents(className, stateName, state))
            return false;
        const QString key = TQNLexer::NormalizeIdentifier(state->OwnerClassName + u'.' + state->Name);
        if (visited.contains(key))
            return false;
        visited.insert(key);
        const TQNParsedFile* stateFile = nullptr;
        if (mIndex->FindParsedFileByFileName(state->SourceFileName, stateFile)) {
            for (const auto& candidate : stateFile->Symbols) {
                if (candidate->Kind == uskStateLabel && candidate->NormalizedName == labelKey
                    && candidate->OwnerClassName.compare(state->OwnerClassName, Qt::CaseInsensitive) == 0
                    && candidate->OwnerStateName.compare(state->Name, Qt::CaseInsensitive) == 0) {
                    Symbol = candidate.get();
                    return true;
                }
            }
        }
        const QString ownerClass = state->OwnerClassName;
        const QString parentState = state->TypeName.trimmed();
        if (!parentState.isEmpty()) {
            className = ownerClass;
            stateName = parentState;
        } else {
            className = mIndex->GetParentClassName(ownerClass);
            stateName = state->Name;
        }
    }
    return false;
}

bool TQNSymbolResolver::FindDeclarationAt(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                          TQNResolveResult& ResolveResult)
{
    ResolveResult = TQNResolveResult::Empty();
    const TQNParsedFile* parsedFile = nullptr;
    if (!mIndex || !mIndex->FindParsedFileByFileName(AFileName, parsedFile))
        return false;
    const QString S = TScanner::GetLineText(Lines, Line);
    int start = 0;
    int end = 0;
    if (!TScanner::GetIdentifierRangeAt(S, Column, start, end))
        return false;
    const QString identifier = S.mid(start - 1, end - start + 1);
    const QString className = parsedFile->ClassName;
    const QString functionName = CurrentFunctionFromFoldRanges(parsedFile, Line);
    const QString stateName = CurrentStateFromFoldRanges(parsedFile, Line);
    ResolveResult.Identifier = identifier;
    ResolveResult.CurrentClassName = className;
    ResolveResult.CurrentFunctionName = functionName;
    const int D = TScanner::GetPreviousNonSpacePosition(S, start - 1);
    const bool bAfterDot = TScanner::CharAt(S, D) == u'.';

    auto found = [&ResolveResult](const TQNSymbol* Symbol) {
        if (!Symbol)
            return false;
        ResolveResult.Symbol = Symbol;
        ResolveResult.bFound = true;
        return true;
    };
    auto foundType = [&](const TQNSymbol* Symbol) {
        if (!Symbol)
            return false;
        ResolveResult.BaseTypeName = Symbol->Name;
        return found(Symbol);
    };

    // A native function's own name leads on to its implementation; every other declaration
    // under the caret is already where navigation would go.
    if (TryGetNativeCallableDeclarationAt(AFileName, identifier, Line, start, ResolveResult))
        return true;
    if (IsDeclarationIdentifierAt(parsedFile, AFileName, identifier, Line, start)
        || TScanner::IsPropertyCategoryReferenceAt(S, start, end))
        return false;

    QString name;
    const TQNSymbol* symbol = nullptr;
    if (TQNDefaultPropertiesInsight::TryGetDefaultReferencePropertyNameAt(S, start, end, name)) {
        const TQNSymbol* property = nullptr;
        const TQNSymbol* assignment = nullptr;
        if (!TQNDefaultPropertiesInsight::TryResolveDefaultReferenceAt(mIndex, bAllowBlockingIndexing, parsedFile, S,
                                                                      start, end, property, assignment))
            return false;
        return found(assignment);
    }
    if (TQNDefaultPropertiesInsight::TryGetPropertyNameAt(parsedFile, S, Line, start, end, name)) {
        if (bAllowBlockingIndexing)
            mIndex->EnsureClassIndexed(className);
        if (!mIndex->FindSymbolInClassOrParents(className, name, symbol) || symbol->Kind != uskVariable)
            return false;
        return found(symbol);
    }
    if (TQNDefaultPropertiesInsight::TryFindEnumValueAt(mIndex, bAllowBlockingIndexing, parsedFile, S, Line, start,
                                                       end, symbol))
        return found(symbol);

    if (bAfterDot && TScanner::TryGetStaticClassBeforeMemberDot(S, D, name)) {
        ResolveResult.BaseIdentifier = QStringLiteral("static");
        ResolveResult.BaseTypeName = name;
        if (bAllowBlockingIndexing)
            mIndex->EnsureClassIndexed(name);
        return mIndex->FindStaticFunctionInClassOrParents(name, identifier, symbol) && found(symbol);
    }

    // Locals: the index's parse first, then the editor text the index has not seen yet.
    auto foundLocal = [&](const TQNSymbol* Local) {
        if (Local->Line == Line && Local->Column == start)
            return false;
        return found(Local);
    };
    // A member after a dot is never a local, whatever its name.
    if (!bAfterDot && FindLocalOrParameterByLineScope(parsedFile, identifier, Line, symbol))
        return foundLocal(symbol);
    if (!bAfterDot && FindLocalOrParameterInLiveText(AFileName, Lines, identifier, functionName, Line, symbol))
        return foundLocal(symbol);

    if (!bAfterDot && TTypes::IsCompilerBuiltinExpressionIdentifier(identifier)) {
        if (TTypes::IsCompilerConstantConstructorIdentifier(identifier))
            return false;
        const TQNSymbol* shadow = nullptr;
        if (!FindLocalOrParameter(parsedFile, functionName, identifier, Line, shadow)
            && !mIndex->FindSymbolInClassOrParents(className, identifier, shadow)
            && !mIndex->FindClass(identifier, shadow))
            return false;
    }

    if (TScanner::TryGetSuperClassArgumentAt(S, start, end, name)) {
        if (!mIndex->FindClass(name, symbol))
            return false;
        ResolveResult.BaseIdentifier = QStringLiteral("Super");
        return foundType(symbol);
    }
    if (TScanner::TryGetStateExtendsReferenceAt(S, start, end, name)) {
        if (!mIndex->FindStateInClassOrParents(className, name, symbol))
            return false;
        ResolveResult.BaseTypeName = className;
        return found(symbol);
    }
    QString targetState;
    QString targetClass;
    if (TryGetGotoLabelContextAt(parsedFile, S, start, end, Line, name, targetState, targetClass)) {
        if (!FindStateLabelInStateOrParents(targetClass, targetState, name, symbol))
            return false;
        ResolveResult.BaseTypeName = targetClass;
        return found(symbol);
    }
    int argumentIndex = -1;
    if (TryGetGoToStateArgumentContextAt(parsedFile, S, start, end, Line, argumentIndex, targetState, targetClass)) {
        const bool bHit = argumentIndex == 0
            ? mIndex->FindStateInClassOrParents(targetClass, targetState, symbol)
            : FindStateLabelInStateOrParents(targetClass, targetState, identifier, symbol);
        if (!bHit)
            return false;
        ResolveResult.BaseTypeName = targetClass;
        return found(symbol);
    }
    if (TScanner::TryGetEnumObjectConstReferenceAt(S, start, end, name))
        return TryFindTypeSymbol(parsedFile, name, symbol) && symbol->Kind == uskEnum && foundType(symbol);
    if (TScanner::TryGetClassObjectConstReferenceAt(S, start, end, name))
        return TryFindTypeSymbol(parsedFile, name, symbol) && symbol->Kind == uskClass && foundType(symbol);
    if (TScanner::TryGetQualifiedClassReferenceAt(S, start, end, name))
        return TryFindTypeSymbol(parsedFile, name, symbol) && foundType(symbol);
    if (TScanner::TryGetGenericTypeReferenceAt(S, start, end, name)) {
        if (TTypes::IsIntrinsicDataTypeName(name))
            return false;
        return TryFindTypeSymbol(parsedFile, name, symbol) && foundType(symbol);
    }
    if (TScanner::IsForeachIterableIdentifierAt(S, start, end)
        && FindScopedIdentifierDeclaration(parsedFile, className, functionName, identifier, Line, symbol))
        return found(symbol);
    if (TScanner::IsLikelyTypeReferenceAt(S, start, end)) {
        if (TTypes::IsIntrinsicDataTypeName(identifier))
            return false;
        if (TryFindTypeSymbol(parsedFile, identifier, symbol))
            return foundType(symbol);
        // Only a guess: the name in "if (Ammo > 0)" or a call such as Pawn(Other) looks like a
        // type but is none, so it is looked up as any other name.
    }

    if (bAfterDot) {
        if (TScanner::TryGetSuperClassBeforeDot(S, D, name)) {
            ResolveResult.BaseIdentifier = QStringLiteral("Super");
            ResolveResult.BaseTypeName = name;
            return mIndex->FindFunctionInClassOrParents(name, identifier, symbol) && found(symbol);
        }
        const QString baseIdentifier = TScanner::GetIdentifierBeforePosition(S, D - 1);
        ResolveResult.BaseIdentifier = baseIdentifier;
        if (baseIdentifier.compare(u"super", Qt::CaseInsensitive) == 0) {
            ResolveResult.BaseTypeName = QStringLiteral("Super");
            return mIndex->FindSuperFunctionForContext(className, stateName, identifier, symbol) && found(symbol);
        }
        if (IsGlobalCallBase(baseIdentifier)) {
            ResolveResult.BaseTypeName = className;
            return mIndex->FindFunctionInClassOrParents(className, identifier, symbol) && found(symbol);
        }
        QString baseType;
        if (!ResolveMemberBaseType(parsedFile, S, D, Line, baseIdentifier, baseType))
            return false;
        ResolveResult.BaseTypeName = baseType;
        if (identifier.compare(u"default", Qt::CaseInsensitive) == 0 && TryFindTypeSymbol(parsedFile, baseType, symbol))
            return found(symbol);
        if (TryFindNativeBridgeMemberDeclaration(baseType, identifier, symbol))
            return found(symbol);
        return mIndex->FindSymbolInTypeOrParents(baseType, identifier, symbol) && found(symbol);
    }

    // A bare name. An enum tag whose enum is the type expected at this place (the left side
    // of an assignment or comparison) wins over a same-named tag of another enum that the
    // class chain would give first.
    const TQNSymbol* scoped = nullptr;
    FindScopedIdentifierDeclaration(parsedFile, className, functionName, identifier, Line, scoped);
    if (scoped && scoped->Kind != uskEnumTag)
        return found(scoped);
    if (TryResolveUnqualifiedEnumTag(parsedFile, S, identifier, start, Line, className, functionName, symbol)) {
        ResolveResult.BaseTypeName = symbol->TypeName;
        return found(symbol);
    }
    return found(scoped);
}

bool TQNSymbolResolver::FindDefaultValueHintAt(const QString& AFileName, const QStringList* Lines, int Line,
                                               int Column, QString& HintText, QString& DocComment)
{
    HintText.clear();
    DocComment.clear();
    const TQNParsedFile* parsedFile = nullptr;
    if (!mIndex || !Lines || !mIndex->FindParsedFileByFileName(AFileName, parsedFile))
        return false;
    const QString S = TScanner::GetLineText(Lines, Line);
    int start = 0;
    int end = 0;
    if (!TScanner::GetIdentifierRangeAt(S, Column, start, end))
        return false;
    const TQNSymbol* property = nullptr;
    const TQNSymbol* assignment = nullptr;
    if (!TQNDefaultPropertiesInsight::TryResolveDefaultReferenceAt(mIndex, bAllowBlockingIndexing, parsedFile, S, start,
                                                                  end, property, assignment)
        || !property)
        return false;
    HintText = QStringLiteral("Default.") + property->Name;
    if (!assignment) {
        DocComment = QStringLiteral("The default value for this field is not set.");
        return true;
    }
    HintText += QStringLiteral(" = ") + assignment->DefaultValueText;
    QString owner = assignment->OwnerClassName.trimmed();
    if (owner.isEmpty())
        owner = parsedFile->ClassName;
    DocComment = (owner.compare(parsedFile->ClassName, Qt::CaseInsensitive) != 0
                      ? QStringLiteral("Inherited default value declared in ")
                      : QStringLiteral("Default value declared in "))
        + owner + QStringLiteral(".defaultproperties.");
    return true;
}

// ================================================================================================
// Parameter signatures
// ================================================================================================

namespace {

// The ")" that closes the "(" at OpenPosition (1-based), quotes skipped; 0 when none.
int FindCloseParen(const QString& Text, int OpenPosition)
{
    int depth = 0;
    QChar quote;
    for (int p = OpenPosition; p <= Text.size(); ++p) {
        const QChar c = Text.at(p - 1);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth == 1)
                return p;
            --depth;
        }
    }
    return 0;
}

// The parameter list of one signature line: the last "(" whose ")" ends the line or is
// followed by "->" and a return type. False when there is none.
bool FindCallableParameterParens(const QString& Text, int& OpenPosition, int& ClosePosition)
{
    OpenPosition = 0;
    ClosePosition = 0;
    for (int p = 1; p <= Text.size(); ++p) {
        if (Text.at(p - 1) != u'(')
            continue;
        const int close = FindCloseParen(Text, p);
        if (close < 1)
            continue;
        const QString rest = Text.mid(close).trimmed();
        if (rest.isEmpty() || rest.startsWith(u"->")) {
            OpenPosition = p;
            ClosePosition = close;
        }
    }
    return OpenPosition > 0;
}

QString TrimDefaultValue(const QString& Text)
{
    const QString trimmed = Text.trimmed();
    TArgumentNesting nesting;
    for (int p = 1; p <= trimmed.size(); ++p)
        if (nesting.Step(trimmed, p) && trimmed.at(p - 1) == u'=')
            return trimmed.left(p - 1).trimmed();
    return trimmed;
}

QString ExtractTypeFromParameterText(const QString& Text)
{
    const QString parameter = TrimDefaultValue(Text);
    int last = static_cast<int>(parameter.size());
    while (last >= 1 && !TScanner::IsIdentifierChar(parameter.at(last - 1)))
        --last;
    if (last < 1)
        return QString();
    int first = last;
    while (first > 1 && TScanner::IsIdentifierChar(parameter.at(first - 2)))
        --first;
    return TTypes::CleanTypeName(parameter.left(first - 1).trimmed());
}

bool TryGetParameterTypeFromLine(const QString& Text, int ParameterIndex, QString& TypeName)
{
    TypeName.clear();
    int open = 0;
    int close = 0;
    if (!FindCallableParameterParens(Text, open, close))
        return false;
    TArgumentNesting nesting;
    int index = 0;
    int parameterStart = open + 1;
    for (int p = open + 1; p <= close; ++p) {
        const bool bEnd = p == close || (nesting.Step(Text, p) && Text.at(p - 1) == u',');
        if (!bEnd)
            continue;
        if (index == ParameterIndex) {
            TypeName = ExtractTypeFromParameterText(Text.mid(parameterStart - 1, p - parameterStart));
            return !TypeName.isEmpty();
        }
        ++index;
        parameterStart = p + 1;
    }
    return false;
}

} // namespace

bool TQNSymbolResolver::TryExtractParameterTypeFromSignature(const QString& SignatureText, int ParameterIndex,
                                                             QString& TypeName)
{
    TypeName.clear();
    if (ParameterIndex < 0)
        return false;
    const QStringList lines = SignatureText.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && TryGetParameterTypeFromLine(trimmed, ParameterIndex, TypeName))
            return true;
    }
    return false;
}

namespace {

int ClampColumn(const QString& S, int Column)
{
    return std::clamp(Column, 1, static_cast<int>(S.size()) + 1);
}

// The active argument of the call whose "(" stands at OpenParenPosition for a caret at Column.
int CountActiveParameter(const QString& S, int OpenParenPosition, int Column)
{
    const int C = ClampColumn(S, Column);
    if (C <= OpenParenPosition + 1)
        return 0;
    return CountTopLevelCommas(S, OpenParenPosition + 1, C - 1);
}

// True when the identifier starting at StartColumn is the name in a function or operator
// declaration, which gets no call hint.
bool IsCallableDeclarationIdentifier(const QString& S, int StartColumn)
{
    if (StartColumn < 2)
        return false;
    TQNLexer lexer(S.left(StartColumn - 1));
    bool bDeclaration = false;
    for (TQNToken token = lexer.NextToken(); token.Kind != utkEndOfFile; token = lexer.NextToken()) {
        if (token.IsSymbol(QLatin1StringView(";")) || token.IsSymbol(QLatin1StringView("{"))
            || token.IsSymbol(QLatin1StringView("}")))
            bDeclaration = false;
        else if (token.Kind == utkIdentifier
                 && (token.LowerText == u"function" || token.LowerText == u"event" || token.LowerText == u"delegate"
                     || token.LowerText == u"operator" || token.LowerText == u"preoperator"
                     || token.LowerText == u"postoperator"))
            bDeclaration = true;
    }
    return bDeclaration;
}

// The call the caret belongs to: the callee as written, its columns, the "(" (0 for an
// intrinsic written without one) and the active argument (-1 when none).
struct TCallSite {
    QString Callee;
    int StartColumn = 0;
    int EndColumn = 0;
    int OpenParenPosition = 0;
    int ActiveParameterIndex = -1;
};

// The TypeCast or Construct before the angle-bracket group that ends right before the "(".
bool TryGetGenericIntrinsicNameBeforeOpenParen(const QString& S, int OpenParenPosition,
                                                                  QString& Name, int& StartColumn, int& EndColumn)
{
    Name.clear();
    StartColumn = 0;
    EndColumn = 0;
    const int close = TScanner::GetPreviousNonSpacePosition(S, OpenParenPosition - 1);
    if (close < 1 || S.at(close - 1) != u'>')
        return false;
    int depth = 0;
    int open = 0;
    for (int p = close; p >= 1 && open == 0; --p) {
        const QChar c = S.at(p - 1);
        if (c == u'>') {
            ++depth;
        } else if (c == u'<') {
            if (depth == 1)
                open = p;
            --depth;
        }
    }
    if (open <= 1 || !TScanner::GetIdentifierLeftOfPosition(S, open - 1, Name, StartColumn, EndColumn))
        return false;
    if (Name.compare(u"typecast", Qt::CaseInsensitive) != 0 && Name.compare(u"construct", Qt::CaseInsensitive) != 0) {
        Name.clear();
        return false;
    }
    return true;
}

// The identifier under the caret (or just before it) when a "(" follows it or it is an
// intrinsic such as vect written without one; a nested call under the caret wins this way.
bool TryGetCallFromIdentifierAtColumn(const TQNParsedFile* ParsedFile, const QString& AFileName, const QString& S,
                                      int Line, int Column, TCallSite& Call)
{
    int start = 0;
    int end = 0;
    if (!TScanner::GetIdentifierRangeAt(S, Column, start, end) && !(Column >= 2 && TScanner::GetIdentifierRangeAt(S, Column - 1, start, end)))
        return false;
    const QString identifier = S.mid(start - 1, end - start + 1);
    const int next = TScanner::GetNextNonSpacePosition(S, end + 1);
    const bool bDeclaration = TQNSymbolResolver::IsDeclarationIdentifierAt(ParsedFile, AFileName, identifier, Line, start);
    if (next <= S.size() && S.at(next - 1) == u'(') {
        if (bDeclaration || IsCallableDeclarationIdentifier(S, start))
            return false;
        Call = {identifier, start, end, next, CountActiveParameter(S, next, Column)};
        return true;
    }
    const int before = TScanner::GetPreviousNonSpacePosition(S, start - 1);
    if (!TTypes::IsCompilerBuiltinExpressionIdentifier(identifier) || bDeclaration
        || (before >= 1 && S.at(before - 1) == u'.'))
        return false;
    Call = {identifier, start, end, 0, -1};
    return true;
}

// The call whose still open "(" lies left of the caret. Strings are not skipped here.
bool TryGetEnclosingCallBeforeColumn(const TQNParsedFile* ParsedFile, const QString& AFileName, const QString& S,
                                     int Line, int Column, TCallSite& Call)
{
    int depth = 0;
    int open = 0;
    for (int p = std::min<int>(Column - 1, S.size()); p >= 1 && open == 0; --p) {
        const QChar c = S.at(p - 1);
        if (c == u')')
            ++depth;
        else if (c == u'(' && depth == 0)
            open = p;
        else if (c == u'(')
            --depth;
    }
    if (open < 1)
        return false;
    QString callee;
    int start = 0;
    int end = 0;
    if (!TScanner::GetIdentifierLeftOfPosition(S, open - 1, callee, start, end)
        && !TryGetGenericIntrinsicNameBeforeOpenParen(S, open, callee, start, end))
        return false;
    if (IsCallableDeclarationIdentifier(S, start) || TQNSymbolResolver::IsDeclarationIdentifierAt(ParsedFile, AFileName, callee, Line, start))
        return false;
    Call = {callee, start, end, open, CountActiveParameter(S, open, Column)};
    return true;
}

} // namespace

bool TQNSymbolResolver::ResolveCallableSignature(const TQNParsedFile* ParsedFile, const QString& S, int Line,
                                                 const QString& Callee, int CalleeStart, QString& SignatureText,
                                                 QString& DocComment)
{
    const QString className = ParsedFile->ClassName;
    const QString stateName = CurrentStateFromFoldRanges(ParsedFile, Line);
    auto signatureOf = [&](const TQNSymbol* Function) {
        if (!Function || !mIndex->BuildFunctionSignature(Function, SignatureText))
            return false;
        DocComment = mIndex->GetBestDocCommentForSymbol(Function);
        return true;
    };
    const TQNSymbol* symbol = nullptr;
    QString name;
    const int D = TScanner::GetPreviousNonSpacePosition(S, CalleeStart - 1);
    if (D >= 1 && S.at(D - 1) == u'.') {
        if (TScanner::TryGetStaticClassBeforeMemberDot(S, D, name)) {
            if (bAllowBlockingIndexing)
                mIndex->EnsureClassIndexed(name);
            return mIndex->FindStaticFunctionInClassOrParents(name, Callee, symbol) && signatureOf(symbol);
        }
        if (TScanner::TryGetSuperClassBeforeDot(S, D, name))
            return mIndex->FindFunctionInClassOrParents(name, Callee, symbol) && signatureOf(symbol);
        const QString baseIdentifier = TScanner::GetIdentifierBeforePosition(S, D - 1);
        if (baseIdentifier.compare(u"super", Qt::CaseInsensitive) == 0)
            return mIndex->FindSuperFunctionForContext(className, stateName, Callee, symbol) && signatureOf(symbol);
        if (IsGlobalCallBase(baseIdentifier))
            return mIndex->FindFunctionInClassOrParents(className, Callee, symbol) && signatureOf(symbol);
        QString baseType;
        if (!ResolveMemberBaseType(ParsedFile, S, D, Line, baseIdentifier, baseType))
            return false;
        QString returnType;
        if (TQNProjectIndex::FindCompilerBuiltinContainerMemberSignature(baseType, Callee, SignatureText,
                                                                         returnType)) {
            DocComment = TQNProjectIndex::GetCompilerBuiltinContainerMemberDocComment(baseType, Callee);
            return true;
        }
        return mIndex->FindFunctionInClassOrParents(baseType, Callee, symbol) && signatureOf(symbol);
    }
    if (TTypes::TryBuildCompilerBuiltinExpressionHint(Callee, SignatureText, DocComment))
        return true;
    if (TryFindTypeSymbol(ParsedFile, Callee, symbol))
        return mIndex->BuildSymbolHint(symbol, SignatureText, DocComment);
    return mIndex->FindFunctionInClassOrParents(className, Callee, symbol) && signatureOf(symbol);
}

bool TQNSymbolResolver::ResolveMemberBaseType(const TQNParsedFile* ParsedFile, const QString& S, int DotPosition,
                                              int Line, const QString& BaseIdentifier, QString& BaseTypeName)
{
    const QString className = ParsedFile->ClassName;
    const QString functionName = CurrentFunctionFromFoldRanges(ParsedFile, Line);
    BaseTypeName.clear();
    if (!TryResolveExpressionTypeBeforePosition(ParsedFile, S, DotPosition - 1, className, functionName, Line,
                                                BaseTypeName)
        && !FindTypeOfIdentifier(ParsedFile, className, functionName, BaseIdentifier, Line, BaseTypeName)) {
        const TQNSymbol* baseClass = nullptr;
        if (!BaseIdentifier.isEmpty() && mIndex->FindClass(BaseIdentifier, baseClass))
            BaseTypeName = baseClass->Name;
    }
    return !BaseTypeName.isEmpty();
}

bool TQNSymbolResolver::FindCallableParameterHintAt(const QString& AFileName, const QStringList* Lines, int Line,
                                                    int Column, QString& SignatureText, int& ActiveParameterIndex,
                                                    QString& DocComment)
{
    SignatureText.clear();
    DocComment.clear();
    ActiveParameterIndex = -1;
    const TQNParsedFile* parsedFile = nullptr;
    if (!mIndex || !Lines || !mIndex->FindParsedFileByFileName(AFileName, parsedFile))
        return false;
    const QString S = TScanner::GetLineText(Lines, Line);
    if (S.isEmpty())
        return false;
    const int C = ClampColumn(S, Column);
    TCallSite call;
    if (!TryGetCallFromIdentifierAtColumn(parsedFile, AFileName, S, Line, C, call)
        && !TryGetEnclosingCallBeforeColumn(parsedFile, AFileName, S, Line, C, call))
        return false;
    ActiveParameterIndex = call.ActiveParameterIndex;
    if (ResolveCallableSignature(parsedFile, S, Line, call.Callee, call.StartColumn, SignatureText, DocComment))
        return true;
    SignatureText.clear();
    DocComment.clear();
    ActiveParameterIndex = -1;
    return false;
}

bool TQNSymbolResolver::FindCallableParameterHintAt(const QString& AFileName, const QStringList* Lines, int Line,
                                                    int Column, QString& SignatureText, int& ActiveParameterIndex)
{
    QString docComment;
    return FindCallableParameterHintAt(AFileName, Lines, Line, Column, SignatureText, ActiveParameterIndex, docComment);
}

bool TQNSymbolResolver::FindCallableSignatureAt(const QString& AFileName, const QStringList* Lines, int Line,
                                                int Column, QString& SignatureText)
{
    int activeParameterIndex = -1;
    return FindCallableParameterHintAt(AFileName, Lines, Line, Column, SignatureText, activeParameterIndex);
}

bool TQNSymbolResolver::TryGetCallableArgumentExpectedType(const QString& AFileName, const QStringList* Lines,
                                                           int Line, int Column, QString& TypeName)
{
    TypeName.clear();
    QString signature;
    int activeParameterIndex = -1;
    return FindCallableParameterHintAt(AFileName, Lines, Line, Column, signature, activeParameterIndex)
        && TryExtractParameterTypeFromSignature(signature, activeParameterIndex, TypeName);
}

// ================================================================================================
// Completion collection
// ================================================================================================

namespace {

const char* const KeywordText[] = {
    "class", "extends", "expands", "within", "dependsOn", "var", "local", "function", "event", "state",
    "struct", "enum", "defaultproperties", "replication", "simulated", "native", "final", "iterator",
    "latent", "singular", "static", "exec", "operator", "preoperator", "postoperator", "if", "else",
    "for", "foreach", "while", "do", "switch", "case", "default", "break", "continue", "return", "self",
    "super", "global", "true", "false", "none", "new", "optional", "out", "coerce", "const", "travel",
    "config", "transient", "private", "protected", "cpptext", "cppbitmask", "import", "lazyarray", "map",
    "pointer", "button", "any", "typecast", "construct", "rotang", "sizeof", "enumcount",
    "nativereplication", "export", "noexport", "editinline", "nowarn", "autodestruct", "globalconfig",
    "localized", "skip", "input", "repnotify", "norepnotify", "uint", "dword",
};

const QString LineBreak = QStringLiteral("\r\n");

TQNCompletionItem* AppendItem(TQNCompletionItemList& Items, const QString& Name, TQNSymbolKind Kind)
{
    auto item = std::make_unique<TQNCompletionItem>();
    item->Name = Name;
    item->Kind = Kind;
    Items.push_back(std::move(item));
    return Items.back().get();
}

bool IsLocalOrMemberVariableKind(TQNSymbolKind Kind)
{
    return Kind == uskVariable || Kind == uskParameter || Kind == uskLocalVariable;
}

} // namespace

std::int32_t TQNSymbolResolver::AddKeywordCompletionItems(TQNCompletionItemList& Items)
{
    for (const char* keyword : KeywordText)
        AppendItem(Items, QString::fromLatin1(keyword), uskUnknown);
    return static_cast<std::int32_t>(std::size(KeywordText));
}

void TQNSymbolResolver::AddClassNameCompletionItems(TQNCompletionItemList& Items)
{
    TQNCompletionItemList types;
    mIndex->CollectTypeCompletionItems(&types);
    for (auto& item : types)
        Items.push_back(std::move(item));
}

void TQNSymbolResolver::AddClassLiteralCompletionItems(TQNCompletionItemList& Items)
{
    QStringList names;
    mIndex->CollectClassNames(&names);
    for (const QString& name : names) {
        TQNCompletionItem* item = AppendItem(Items, name, uskClass);
        const TQNSymbol* classSymbol = nullptr;
        if (mIndex->FindClass(name, classSymbol)) {
            item->TypeName = classSymbol->TypeName;
            item->OwnerClassName = classSymbol->OwnerClassName;
            item->SourceFileName = classSymbol->SourceFileName;
            item->DocComment = classSymbol->DocComment;
            item->Line = classSymbol->Line;
            item->Column = classSymbol->Column;
        }
    }
}

bool TQNSymbolResolver::ClassHasFunctionNameOrPrefix(const QString& ClassName, const QString& MemberName)
{
    if (MemberName.isEmpty())
        return true;
    const TQNSymbol* function = nullptr;
    if (mIndex->FindFunctionInClassOrParents(ClassName, MemberName, function))
        return true;
    const QString prefix = TQNLexer::NormalizeIdentifier(MemberName);
    TQNCompletionItemList functions;
    mIndex->CollectFunctionsForClassOrParents(ClassName, functions);
    for (const auto& item : functions)
        if (TQNLexer::NormalizeIdentifier(item->Name).startsWith(prefix))
            return true;
    return false;
}

void TQNSymbolResolver::AddSuperClassNameCompletionItems(const QString& ClassName, const QString& MemberName,
                                                         TQNCompletionItemList& Items)
{
    QStringList names;
    mIndex->CollectSuperClassNames(ClassName, &names);
    for (const QString& name : names)
        if (ClassHasFunctionNameOrPrefix(name, MemberName))
            AppendItem(Items, name, uskClass);
}

bool TQNSymbolResolver::CompletionItemsContainName(const TQNCompletionItemList& Items, const QString& Name)
{
    if (Name.isEmpty())
        return false;
    for (const auto& item : Items)
        if (item->Name.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TQNSymbolResolver::AddCompletionItemsWithoutDuplicateNames(const TQNCompletionItemList& Source,
                                                                TQNCompletionItemList& Target)
{
    QSet<QString> names;
    for (const auto& item : Target)
        names.insert(TQNLexer::NormalizeIdentifier(item->Name));
    for (const auto& item : Source) {
        const QString key = TQNLexer::NormalizeIdentifier(item->Name);
        if (key.isEmpty() || names.contains(key))
            continue;
        names.insert(key);
        TQNProjectIndex::AddCompletionItemCopy(Target, item.get());
    }
}

void TQNSymbolResolver::RemoveCompletionItemsByName(TQNCompletionItemList& Items, const QString& Name)
{
    if (Name.isEmpty())
        return;
    std::erase_if(Items, [&Name](const std::unique_ptr<TQNCompletionItem>& Item) {
        return Item->Name.compare(Name, Qt::CaseInsensitive) == 0;
    });
}

bool TQNSymbolResolver::CompletionItemIsCompatibleWithExpectedType(const TQNCompletionItem* Item,
                                                                   const QString& ExpectedTypeName)
{
    if (!Item || !mIndex || !IsMemberKind(Item->Kind))
        return false;
    const QString expected = TTypes::CleanTypeName(ExpectedTypeName);
    const QString candidate = TTypes::CleanTypeName(Item->TypeName);
    if (expected.isEmpty() || candidate.isEmpty())
        return false;
    if (bAllowBlockingIndexing) {
        mIndex->EnsureTypeIndexed(expected);
        mIndex->EnsureTypeIndexed(candidate);
    }
    return mIndex->TypeIsCompatible(expected, candidate);
}

void TQNSymbolResolver::KeepOnlyCompletionItemsCompatibleWithExpectedType(const QString& ExpectedTypeName,
                                                                          TQNCompletionItemList& Items)
{
    if (TTypes::CleanTypeName(ExpectedTypeName).isEmpty())
        return;
    std::erase_if(Items, [&](const std::unique_ptr<TQNCompletionItem>& Item) {
        return !CompletionItemIsCompatibleWithExpectedType(Item.get(), ExpectedTypeName);
    });
}

bool TQNSymbolResolver::AddDefaultCompletionItemsWithExpectedEnumPriority(const QString& AFileName, int Line,
                                                                          const QString& ExpectedTypeName,
                                                                          TQNCompletionItemList& Items)
{
    Items.clear();
    if (mIndex->CollectExpectedEnumTagCompletionItems(AFileName, Line, ExpectedTypeName, &Items) <= 0)
        return false;
    TQNCompletionItemList scratch;
    AddDefaultCompletionItems(AFileName, Line, scratch);
    AddCompletionItemsWithoutDuplicateNames(scratch, Items);
    return true;
}

void TQNSymbolResolver::AddDefaultCompletionItems(const QString& AFileName, int Line, TQNCompletionItemList& Items)
{
    TQNCompletionItemList visible;
    mIndex->CollectVisibleSymbols(AFileName, Line, visible);
    for (auto& item : visible)
        Items.push_back(std::move(item));
    AddClassNameCompletionItems(Items);
    TTypes::AddCompilerBuiltinExpressionCompletionItems(&Items);
    AddKeywordCompletionItems(Items);
}

// --- foreach -------------------------------------------------------------------------------------

bool TQNSymbolResolver::TryGetForeachIteratorCompletionContext(const QString& S, int Column)
{
    const int P = TScanner::GetPreviousNonSpacePosition(S, Column - 1);
    if (P < 1 || !TScanner::IsIdentifierChar(S.at(P - 1)))
        return false;
    int start = P;
    while (start > 1 && TScanner::IsIdentifierChar(S.at(start - 2)))
        --start;
    if (S.mid(start - 1, P - start + 1).compare(u"foreach", Qt::CaseInsensitive) == 0)
        return true;
    const int before = TScanner::GetPreviousNonSpacePosition(S, start - 1);
    return before >= 1 && TScanner::IsIdentifierChar(S.at(before - 1))
        && TScanner::GetIdentifierBeforePosition(S, before).compare(u"foreach", Qt::CaseInsensitive) == 0;
}

bool TQNSymbolResolver::TryGetForeachMemberIteratorCompletionContext(const QString& AFileName,
                                                                     const QStringList* Lines, int Line, int Column,
                                                                     QString& TypeName)
{
    TypeName.clear();
    const QString S = TScanner::GetLineText(Lines, Line);
    const int D = TScanner::FindMemberDotPositionBeforeColumn(S, Column);
    if (D < 1)
        return false;
    int P = TScanner::GetPreviousNonSpacePosition(S, D - 1);
    if (P < 1 || !TScanner::IsIdentifierChar(S.at(P - 1)))
        return false;
    // Walk the plain chain a.b.c left of the dot; calls and brackets end it.
    int chainStart = P;
    for (;;) {
        while (chainStart > 1 && TScanner::IsIdentifierChar(S.at(chainStart - 2)))
            --chainStart;
        const int dot = TScanner::GetPreviousNonSpacePosition(S, chainStart - 1);
        if (dot < 1 || S.at(dot - 1) != u'.')
            break;
        const int previous = TScanner::GetPreviousNonSpacePosition(S, dot - 1);
        if (previous < 1 || !TScanner::IsIdentifierChar(S.at(previous - 1)))
            break;
        chainStart = previous;
    }
    const int before = TScanner::GetPreviousNonSpacePosition(S, chainStart - 1);
    if (before < 1 || !TScanner::IsIdentifierChar(S.at(before - 1))
        || TScanner::GetIdentifierBeforePosition(S, before).compare(u"foreach", Qt::CaseInsensitive) != 0)
        return false;
    QString targetType;
    if (!FindCompletionTargetType(AFileName, Lines, Line, Column, targetType))
        return false;
    TypeName = TTypes::CleanTypeName(targetType);
    return !TypeName.isEmpty();
}

bool TQNSymbolResolver::IsStaticArraySymbol(const TQNSymbol* Symbol)
{
    if (!Symbol)
        return false;
    const QString& text = Symbol->DeclarationText;
    const int length = static_cast<int>(text.size());
    int p = 1;
    while (p <= length) {
        if (!TScanner::IsIdentifierStart(text.at(p - 1)) || (p > 1 && TScanner::IsIdentifierChar(text.at(p - 2)))) {
            ++p;
            continue;
        }
        int end = p;
        while (end < length && TScanner::IsIdentifierChar(text.at(end)))
            ++end;
        if (TQNLexer::NormalizeIdentifier(text.mid(p - 1, end - p + 1)) == Symbol->NormalizedName) {
            const int next = TScanner::GetNextNonSpacePosition(text, end + 1);
            if (next > length)
                return false;
            const QChar c = text.at(next - 1);
            if (c == u'[')
                return true;
            if (c == u',' || c == u';' || c == u'=')
                return false;
        }
        p = end + 1;
    }
    return false;
}

bool TQNSymbolResolver::CompletionSourceTypeIsDirectObjectReference(const QString& RawTypeName)
{
    const QString lower = RawTypeName.trimmed().toLower();
    if (lower.isEmpty() || lower == u"pointer" || lower == u"button" || lower == u"any")
        return false;
    for (const char* prefix : {"class<", "array<", "lazyarray<", "map<", "pointer<", "button<"})
        if (lower.startsWith(QLatin1StringView(prefix)))
            return false;
    return true;
}

bool TQNSymbolResolver::TryGetForeachDynamicArrayElementType(const QString& RawTypeName, QString& ElementTypeName)
{
    ElementTypeName.clear();
    const QString cleaned = TTypes::CleanTypeName(RawTypeName);
    return cleaned.startsWith(u"array<", Qt::CaseInsensitive)
        && TTypes::TryGetGenericArgumentType(cleaned, 0, ElementTypeName);
}

bool TQNSymbolResolver::TryGetForeachMapTypes(const QString& RawTypeName, QString& KeyTypeName,
                                              QString& ValueTypeName)
{
    KeyTypeName.clear();
    ValueTypeName.clear();
    const QString cleaned = TTypes::CleanTypeName(RawTypeName);
    return cleaned.startsWith(u"map<", Qt::CaseInsensitive) && TTypes::TryGetGenericArgumentType(cleaned, 0, KeyTypeName)
        && TTypes::TryGetGenericArgumentType(cleaned, 1, ValueTypeName);
}

bool TQNSymbolResolver::AddForeach227CollectionSourceItemFromSymbol(const TQNSymbol* Symbol,
                                                                    TQNCompletionItemList& Items)
{
    if (IsStaticArraySymbol(Symbol))
        return false;
    const QString rawType = Symbol->TypeName.trimmed();
    QString displayType;
    QString description;
    QString syntax;
    QString element;
    QString key;
    QString value;
    if (TryGetForeachDynamicArrayElementType(rawType, element)) {
        displayType = QStringLiteral("array<") + element + u'>';
        description = QStringLiteral("dynamic array");
        syntax = QStringLiteral("foreach ") + Symbol->Name + QStringLiteral("(Value, Index)");
    } else if (TryGetForeachMapTypes(rawType, key, value)) {
        displayType = QStringLiteral("map<") + key + u',' + value + u'>';
        description = QStringLiteral("map");
        syntax = QStringLiteral("foreach ") + Symbol->Name + QStringLiteral("(Key, Value)");
    } else {
        return false;
    }
    TQNCompletionItem* item = AppendSourceItem(Items, Symbol, displayType);
    item->InsertText = Symbol->Name + QStringLiteral("()");
    item->CaretDeltaAfterInsert = -1;
    item->SignatureText = syntax;
    item->DocComment = QStringLiteral("Foreach ") + description + QStringLiteral(" iterator source (Unreal 227j+).")
        + LineBreak + QStringLiteral("Type: ") + displayType + LineBreak
        + QStringLiteral("Choose it and fill parameters inside parentheses.");
    return true;
}

TQNCompletionItem* TQNSymbolResolver::AppendSourceItem(TQNCompletionItemList& Items, const TQNSymbol* Symbol,
                                                       const QString& TypeName)
{
    TQNCompletionItem* item = AppendItem(Items, Symbol->Name, Symbol->Kind);
    item->TypeName = TypeName;
    item->OwnerClassName = Symbol->OwnerClassName;
    item->SourceFileName = Symbol->SourceFileName;
    item->Line = Symbol->Line;
    item->Column = Symbol->Column;
    return item;
}

bool TQNSymbolResolver::AddForeachIteratorSourceItemFromSymbol(const TQNSymbol* Symbol, TQNCompletionItemList& Items)
{
    const QString rawType = Symbol->TypeName.trimmed();
    if (!CompletionSourceTypeIsDirectObjectReference(rawType) || IsStaticArraySymbol(Symbol))
        return false;
    const QString sourceType = TTypes::CleanTypeName(rawType);
    if (sourceType.isEmpty())
        return false;
    if (bAllowBlockingIndexing)
        mIndex->EnsureTypeIndexed(sourceType);
    TQNCompletionItemList iterators;
    mIndex->CollectIteratorFunctionsForClassOrParents(sourceType, iterators);
    if (iterators.empty())
        return false;
    const QString description = Symbol->Kind == uskVariable ? QStringLiteral("class field")
        : Symbol->Kind == uskParameter                     ? QStringLiteral("function parameter")
                                                           : QStringLiteral("local variable");
    TQNCompletionItem* item = AppendSourceItem(Items, Symbol, sourceType);
    item->InsertText = Symbol->Name + u'.';
    item->DocComment = QStringLiteral("Foreach iterator source (") + description + QStringLiteral(").") + LineBreak
        + QStringLiteral("Type: ") + sourceType + LineBreak
        + QStringLiteral("Choose it, then press Ctrl+Space after the dot to select an iterator function.");
    return true;
}

bool TQNSymbolResolver::AddForeachSourceItem(const TQNSymbol* Symbol, QSet<QString>& SeenNames,
                                             TQNCompletionItemList& Items)
{
    if (!Symbol || !IsLocalOrMemberVariableKind(Symbol->Kind))
        return false;
    const QString key = TQNLexer::NormalizeIdentifier(Symbol->Name);
    if (key.isEmpty() || SeenNames.contains(key))
        return false;
    if (!AddForeach227CollectionSourceItemFromSymbol(Symbol, Items) && !AddForeachIteratorSourceItemFromSymbol(Symbol, Items))
        return false;
    SeenNames.insert(key);
    return true;
}

std::int32_t TQNSymbolResolver::AddForeachIteratorSourceCompletionItems(const TQNParsedFile* ParsedFile,
                                                                        const QString& AFileName,
                                                                        const QStringList* Lines, int Line,
                                                                        TQNCompletionItemList& Items)
{
    if (!ParsedFile)
        return 0;
    const TQNParsedFile* scopeFile = nullptr;
    if (!GetLiveParsedFile(AFileName, Lines, scopeFile))
        scopeFile = ParsedFile;
    int rangeStart = 0;
    int rangeEnd = 0;
    if (!FindFunctionLineRangeForLine(scopeFile, Line, rangeStart, rangeEnd))
        return 0;
    QSet<QString> seen;
    std::int32_t count = 0;
    for (const auto& symbol : scopeFile->Symbols) {
        if ((symbol->Kind == uskParameter || symbol->Kind == uskLocalVariable) && symbol->Line >= rangeStart
            && symbol->Line <= Line && (rangeEnd <= 0 || symbol->Line <= rangeEnd)
            && AddForeachSourceItem(symbol.get(), seen, Items))
            ++count;
    }
    return count + AddForeachIteratorClassVariableCompletionItems(ParsedFile, scopeFile, seen, Items);
}

std::int32_t TQNSymbolResolver::AddForeachIteratorClassVariableCompletionItems(const TQNParsedFile* ParsedFile,
                                                                               const TQNParsedFile* ScopeFile,
                                                                               QSet<QString>& SeenNames,
                                                                               TQNCompletionItemList& Items)
{
    QString className = ParsedFile->ClassName;
    if (!ScopeFile->ClassName.isEmpty())
        className = ScopeFile->ClassName;
    QSet<QString> visited;
    std::int32_t count = 0;
    while (!className.isEmpty()) {
        const QString key = TQNLexer::NormalizeIdentifier(className);
        if (visited.contains(key))
            break;
        visited.insert(key);
        if (bAllowBlockingIndexing)
            mIndex->EnsureClassIndexed(className);
        const TQNParsedFile* classFile = nullptr;
        if (ScopeFile->ClassName.compare(className, Qt::CaseInsensitive) == 0)
            classFile = ScopeFile;
        else
            mIndex->FindParsedFileByClass(className, classFile);
        QString parentName;
        if (classFile) {
            // Struct members carry the struct in OwnerStateName; they are no fields of the class.
            for (const auto& symbol : classFile->Symbols)
                if (symbol->Kind == uskVariable && symbol->OwnerStateName.isEmpty()
                    && symbol->OwnerClassName.compare(className, Qt::CaseInsensitive) == 0
                    && AddForeachSourceItem(symbol.get(), SeenNames, Items))
                    ++count;
            parentName = classFile->ParentClassName;
        }
        if (parentName.isEmpty())
            parentName = mIndex->GetParentClassName(className);
        className = parentName;
    }
    return count;
}

// --- Dispatch --------------------------------------------------------------------------------

bool TQNSymbolResolver::FindCompletionTargetType(const QString& AFileName, const QStringList* Lines, int Line,
                                                 int Column, QString& TypeName)
{
    TypeName.clear();
    const TQNParsedFile* parsedFile = nullptr;
    if (!mIndex || !mIndex->FindParsedFileByFileName(AFileName, parsedFile))
        return false;
    const QString S = TScanner::GetLineText(Lines, Line);
    const int D = TScanner::FindMemberDotPositionBeforeColumn(S, Column);
    if (D < 1 || S.at(D - 1) != u'.')
        return false;
    if (TScanner::TryGetSuperClassBeforeDot(S, D, TypeName))
        return !TypeName.isEmpty();
    const QString className = parsedFile->ClassName;
    const QString functionName = CurrentFunctionFromFoldRanges(parsedFile, Line);
    const QString identifier = TScanner::GetIdentifierBeforePosition(S, D - 1);
    auto typeOfExpression = [&] {
        TypeName.clear();
        return TryResolveExpressionTypeBeforePosition(parsedFile, S, D - 1, className, functionName, Line, TypeName)
            && !TypeName.isEmpty();
    };
    // The last word of a chain (a.b.) names a member of a's type, not whatever b means in
    // this class, so a chain is typed as a whole first.
    const int identifierEnd = TScanner::GetPreviousNonSpacePosition(S, D - 1);
    const int beforeIdentifier = TScanner::GetPreviousNonSpacePosition(S, identifierEnd - identifier.size());
    const bool bChain = !identifier.isEmpty() && TScanner::CharAt(S, beforeIdentifier) == u'.';
    if (bChain && typeOfExpression())
        return true;
    TypeName.clear();
    if (!identifier.isEmpty()
        && (FindTypeOfIdentifier(parsedFile, className, functionName, identifier, Line, TypeName)
            || FindNearestLocalOrParameterType(parsedFile, identifier, Line, TypeName))
        && !TypeName.isEmpty())
        return true;
    return typeOfExpression();
}

void TQNSymbolResolver::CollectCompletionItems(const QString& AFileName, const QStringList* Lines, int Line,
                                               int Column, TQNCompletionItemList& Items)
{
    Items.clear();
    if (!mIndex)
        return;
    const TQNParsedFile* parsedFile = nullptr;
    if (mIndex->FindParsedFileByFileName(AFileName, parsedFile)) {
        if (CollectContextCompletionItems(parsedFile, AFileName, Lines, Line, Column, Items))
            return;
    }
    AddDefaultCompletionItems(AFileName, Line, Items);
}

bool TQNSymbolResolver::CollectContextCompletionItems(const TQNParsedFile* ParsedFile, const QString& AFileName,
                                                      const QStringList* Lines, int Line, int Column,
                                                      TQNCompletionItemList& Items)
{
    const QString S = TScanner::GetLineText(Lines, Line);
    const QString className = ParsedFile->ClassName;
    const QString stateName = CurrentStateFromFoldRanges(ParsedFile, Line);
    auto rememberPackage = [&] { mIndex->RememberRelatedPackageDirectoriesForFile(AFileName); };
    QString name;
    QString ownerName;
    bool bHasExplicitClass = false;

    if (TScanner::TryGetClassLiteralCompletionContext(S, Column)) {
        AddClassLiteralCompletionItems(Items);
        return true;
    }
    if (TScanner::TryGetStaticMemberCompletionContext(S, Column, name)) {
        rememberPackage();
        mIndex->EnsureClassIndexed(name);
        mIndex->CollectStaticFunctionsForClassOrParents(name, Items);
        return true;
    }
    if (TQNDefaultPropertiesInsight::TryGetStructMemberCompletionContext(mIndex, bAllowBlockingIndexing, ParsedFile, S,
                                                                         Line, Column, name, ownerName)) {
        rememberPackage();
        TQNDefaultPropertiesInsight::AddStructMemberCompletionItems(mIndex, bAllowBlockingIndexing, ownerName, name,
                                                                    &Items);
        return true;
    }
    if (TQNDefaultPropertiesInsight::TryGetValueCompletionContext(mIndex, bAllowBlockingIndexing, ParsedFile, S, Line,
                                                                  Column, name, ownerName)) {
        rememberPackage();
        TQNDefaultPropertiesInsight::AddValueCompletionItems(mIndex, bAllowBlockingIndexing, ownerName, name, &Items);
        return true;
    }
    if (TQNDefaultPropertiesInsight::TryGetPropertyCompletionContext(ParsedFile, S, Line, Column)) {
        rememberPackage();
        TQNDefaultPropertiesInsight::AddPropertyCompletionItems(mIndex, bAllowBlockingIndexing, ParsedFile, &Items);
        return true;
    }
    if (TryGetForeachMemberIteratorCompletionContext(AFileName, Lines, Line, Column, name)) {
        rememberPackage();
        if (bAllowBlockingIndexing)
            mIndex->EnsureTypeIndexed(name);
        mIndex->CollectIteratorFunctionsForClassOrParents(name, Items);
        return true;
    }
    if (TryGetForeachIteratorCompletionContext(S, Column)) {
        rememberPackage();
        if (bAllowBlockingIndexing)
            mIndex->EnsureClassIndexed(className);
        mIndex->CollectIteratorFunctionsForClassOrParents(className, Items);
        AddForeachIteratorSourceCompletionItems(ParsedFile, AFileName, Lines, Line, Items);
        return true;
    }
    if (TScanner::TryGetSuperClassArgumentCompletionContext(S, Column, name)) {
        AddSuperClassNameCompletionItems(className, name, Items);
        return true;
    }
    if (TScanner::TryGetSuperMemberCompletionContext(S, Column, name, bHasExplicitClass)) {
        if (bHasExplicitClass)
            mIndex->CollectFunctionsForClassOrParents(name, Items);
        else
            mIndex->CollectSuperFunctionsForContext(className, stateName, Items);
        return true;
    }
    const QString functionName = CurrentFunctionFromFoldRanges(ParsedFile, Line);
    if (FindCompletionTargetType(AFileName, Lines, Line, Column, name)) {
        rememberPackage();
        if (bAllowBlockingIndexing)
            mIndex->EnsureTypeIndexed(name);
        mIndex->CollectSymbolsForTypeOrParents(name, Items);
        QString expectedType;
        if (TryGetAssignmentExpectedType(ParsedFile, S, Column, className, functionName, Line, expectedType))
            KeepOnlyCompletionItemsCompatibleWithExpectedType(expectedType, Items);
        return true;
    }
    if (TryGetStateExtendsCompletionContext(AFileName, Lines, Line, Column, ownerName, name)) {
        mIndex->CollectStatesForClassOrParents(ownerName, Items);
        RemoveCompletionItemsByName(Items, name);
        return true;
    }
    QString expectedType;
    if (TryGetCallableArgumentExpectedType(AFileName, Lines, Line, Column, expectedType)
        && AddDefaultCompletionItemsWithExpectedEnumPriority(AFileName, Line, expectedType, Items))
        return true;
    if (TryGetComparisonExpectedType(ParsedFile, S, Column, className, functionName, Line, expectedType)
        && AddDefaultCompletionItemsWithExpectedEnumPriority(AFileName, Line, expectedType, Items))
        return true;
    if (TryGetAssignmentExpectedType(ParsedFile, S, Column, className, functionName, Line, expectedType)) {
        mIndex->CollectAssignmentCompatibleSymbols(AFileName, Line, expectedType, &Items);
        return true;
    }
    Items.clear();
    return false;
}
