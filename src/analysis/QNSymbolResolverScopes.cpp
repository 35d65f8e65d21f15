/*
 * Works out which function and state enclose a line, finds locals and parameters, and infers the
 * type of an expression by reading a line right to left. Scopes come from the parsed file's
 * function and state fold ranges. A function is also inferred from the nearest declaration above
 * the line. ResolveExpressionType and ResolveCallType call each other on the text left of a "." or
 * inside brackets, and Depth stops runaway recursion at kMaxExpressionDepth. The expected-type
 * helpers find the type on the left of an "=" or "==", and TryResolveUnqualifiedEnumTag uses that
 * type to choose between enum tags of the same name.
 */
#include "QNSymbolResolverPrivate.h"

#include <QSet>

using namespace QNSymbolResolverDetail;

// ---------------------------------------------------------------------------------------
// Scopes

QString TQNSymbolResolver::CurrentFunctionFromFoldRanges(const TQNParsedFile* ParsedFile, int Line)
{
    // Prefers the innermost function fold that holds the line.
    if (const TQNFoldRange* range = InnermostFoldRange(ParsedFile, ufkFunction, Line))
        return range->Name;
    // With no fold, the nearest function declared on or above the line is used. A line after a
    // function ends can still map to that function.
    const TQNSymbol* function = NearestFunctionAbove(ParsedFile, Line);
    return function ? function->Name : QString();
}

QString TQNSymbolResolver::CurrentStateFromFoldRanges(const TQNParsedFile* ParsedFile, int Line)
{
    // There is no fallback for states, so outside every state fold the result is empty.
    const TQNFoldRange* range = InnermostFoldRange(ParsedFile, ufkState, Line);
    return range ? range->Name : QString();
}

bool TQNSymbolResolver::FindFunctionLineRangeForLine(const TQNParsedFile* ParsedFile, int Line, int& StartLine,
                                                     int& EndLine)
{
    StartLine = EndLine = 0;
    // Inside a fold, both ends of the function's range are known.
    if (const TQNFoldRange* range = InnermostFoldRange(ParsedFile, ufkFunction, Line)) {
        StartLine = range->StartLine;
        EndLine = range->EndLine;
        return true;
    }
    if (const TQNSymbol* function = NearestFunctionAbove(ParsedFile, Line)) {
        // In the fallback, EndLine stays 0, meaning the range has no known end. Callers treat 0 as
        // no upper bound.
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
    // Takes the local or parameter of that name declared between the function's start and the
    // caret line, and not past the function's end when that is known. On ties, the >= test keeps
    // the one with the higher line, or the later one in the list on the same line.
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
    // Without a function name, locals cannot be matched by owner.
    if (!ParsedFile || FunctionName.isEmpty())
        return false;
    const QString name = TQNLexer::NormalizeIdentifier(Name);
    const QString function = TQNLexer::NormalizeIdentifier(FunctionName);
    // Matches by owner function instead of lines, so the same local name in two functions is kept
    // apart. Only declarations on or above Line count, and the latest of them wins.
    for (const auto& symbol : ParsedFile->Symbols)
        if (IsLocalKind(symbol->Kind) && symbol->NormalizedName == name && symbol->Line <= Line &&
            symbol->NormalizedOwnerFunctionName() == function && (!Symbol || symbol->Line >= Symbol->Line))
            Symbol = symbol.get();
    return Symbol != nullptr;
}

bool TQNSymbolResolver::FindLocalOrParameterInLiveText(const QString& AFileName, const QStringList* Lines,
                                                       const QString& Name, const QString& FunctionName, int Line,
                                                       const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    // Returns false at once when the cached mLacksLocal fields match this file (ignoring case),
    // this normalized name and exactly these lines. This skips reparsing the live text.
    if (Lines && !mLacksLocalName.isEmpty() && mLacksLocalFileName.compare(AFileName, Qt::CaseInsensitive) == 0 &&
        TQNLexer::NormalizeIdentifier(Name) == mLacksLocalName && mLacksLocalLines == *Lines)
        return false;
    const TQNParsedFile* live = nullptr;
    if (!GetLiveParsedFile(AFileName, Lines, live))
        return false;
    // The function is taken from the live parse's own folds. The caller's FunctionName is used
    // only when those folds give none.
    QString function = CurrentFunctionFromFoldRanges(live, Line);
    if (function.isEmpty())
        function = FunctionName;
    return FindLocalOrParameter(live, function, Name, Line, Symbol);
}

bool TQNSymbolResolver::FindScopedIdentifierDeclaration(const TQNParsedFile* ParsedFile, const QString& ClassName,
                                                        const QString& FunctionName, const QString& Identifier,
                                                        int Line, const TQNSymbol*& Symbol)
{
    // Lookup order: locals by owner function, then locals by line range, then members visible from
    // the current class and state, then a class of that name. Without an index, only the first two
    // are tried.
    return FindLocalOrParameter(ParsedFile, FunctionName, Identifier, Line, Symbol) ||
           FindLocalOrParameterByLineScope(ParsedFile, Identifier, Line, Symbol) ||
           (mIndex &&
            (mIndex->FindSymbolInScope(ClassName, CurrentStateFromFoldRanges(ParsedFile, Line), Identifier, Symbol) ||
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
    // A struct or enum reachable from the file's class chain is tried first, so a nested type wins
    // over a global type of the same name.
    if (ParsedFile && mIndex->FindSymbolInClassOrParents(ParsedFile->ClassName, TypeName, Symbol) &&
        (Symbol->Kind == uskStruct || Symbol->Kind == uskEnum))
        return true;
    if (mIndex->FindType(TypeName, Symbol))
        return true;
    // Any other indexed symbol counts only when it is a class, struct or enum.
    if (mIndex->FindSymbolByName(TypeName, Symbol) && IsTypeKind(Symbol->Kind))
        return true;
    // Cleared again because an earlier lookup may have left a non-type symbol in it.
    Symbol = nullptr;
    return false;
}

bool TQNSymbolResolver::FindTypeOfIdentifier(const TQNParsedFile* ParsedFile, const QString& ClassName,
                                             const QString& FunctionName, const QString& Identifier, int Line,
                                             QString& TypeName)
{
    TypeName.clear();
    const TQNSymbol* symbol = nullptr;
    // Order: self, super, locals and parameters, class variables, Level, native implicit names,
    // and finally a type name. The first one that matches decides.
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
        // This branch is reached only when the native implicit lookup failed, so it cannot
        // overwrite that lookup's result.
        TypeName = symbol->Name; // a type used as an expression, as in Actor.default
    }
    return !TypeName.isEmpty();
}

bool TQNSymbolResolver::TryFindNativeBridgeMemberDeclaration(const QString& BaseTypeName, const QString& MemberName,
                                                             const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    QString typeName;
    // Resolves the member's type through the bridge, then finds that type without a file. No
    // nested types of a class chain are consulted.
    return TTypes::TryResolveNativeBridgeMemberType(BaseTypeName, MemberName, typeName) &&
           TryFindTypeSymbol(nullptr, typeName, Symbol);
}

bool TQNSymbolResolver::TryResolveExpressionTypeBeforePosition(const TQNParsedFile* ParsedFile, const QString& S,
                                                               int StopColumn, const QString& ClassName,
                                                               const QString& FunctionName, int Line, QString& TypeName)
{
    return ResolveExpressionType(ParsedFile, S, StopColumn, ClassName, FunctionName, Line, 0, TypeName);
}

bool TQNSymbolResolver::ResolveExpressionType(const TQNParsedFile* ParsedFile, const QString& S, int StopColumn,
                                              const QString& ClassName, const QString& FunctionName, int Line,
                                              int Depth, QString& TypeName)
{
    TypeName.clear();
    // Each step into a dotted base, an indexed array or a call adds one to Depth. Past
    // kMaxExpressionDepth the expression has no type.
    if (Depth >= kMaxExpressionDepth)
        return false;
    // Reads backward from StopColumn, skipping spaces. Nothing left means no type.
    const int e = TScanner::GetPreviousNonSpacePosition(S, StopColumn);
    if (e < 1)
        return false;
    const QChar c = S.at(e - 1);

    if (QNIsIdentifierChar(c)) {
        int start = e;
        // Extends the identifier left as far as identifier characters go. A run whose first
        // character cannot start an identifier gives false.
        while (start > 1 && QNIsIdentifierChar(S.at(start - 2)))
            --start;
        if (!QNIsIdentifierStart(S.at(start - 1)))
            return false;
        const QString name = S.mid(start - 1, e - start + 1);
        const int dot = TScanner::GetPreviousNonSpacePosition(S, start - 1);
        // For Other.Weapon, the type of Other is resolved first. Weapon's type is then taken from
        // the bridge or from the indexed members of that type.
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
            // A plain name with no declaration may still be a native implicit identifier.
            TTypes::TryResolveNativeImplicitIdentifierType(name, TypeName);
        }
    } else if (c == QLatin1Char(']')) {
        // x[i] takes the element type of x. If the brackets do not match, the result is no type.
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
    // Cast syntax that the scanner recognises decides the type before any callee lookup.
    if (TScanner::TryGetTypeCastResultTypeBeforeOpenParen(S, OpenParen, TypeName))
        return true;
    QString callee;
    int start = 0;
    int end = 0;
    if (!TScanner::GetIdentifierLeftOfPosition(S, OpenParen - 1, callee, start, end))
        return false;
    // vect, rot and rotang are built-in constructors with fixed result types.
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
    EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureTypeIndexed, callee);
    // A callee that names a type is a cast, as in Pawn(Other), and its type is the result.
    if (TryFindTypeSymbol(ParsedFile, callee, symbol)) {
        TypeName = symbol->Name; // a cast such as Pawn(Other)
        return !TypeName.isEmpty();
    }
    const int dot = TScanner::GetPreviousNonSpacePosition(S, start - 1);
    bool bFound = false;
    if (dot >= 1 && TScanner::CharIs(S, dot, '.')) {
        QString ownerType;
        if (!ResolveExpressionType(ParsedFile, S, dot - 1, ClassName, FunctionName, Line, Depth + 1, ownerType))
            return false;
        QString signature;
        QString returnType;
        // On a receiver, the compiler's built-in container members are tried before the class
        // chain.
        if (TQNProjectIndex::FindCompilerBuiltinContainerMemberSignature(ownerType, callee, signature, returnType)) {
            TypeName = TTypes::CleanTypeName(returnType);
            return !TypeName.isEmpty();
        }
        bFound = mIndex->FindFunctionInClassOrParents(ownerType, callee, symbol);
    } else {
        // A call without a receiver resolves through the current class and the state enclosing the
        // line.
        bFound = mIndex->FindFunctionInScope(ClassName, CurrentStateFromFoldRanges(ParsedFile, Line), callee, symbol);
    }
    if (bFound)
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
    // Scans left from the caret. Each ")" or "]" raises its count and each "(" or "[" lowers it.
    // Only an "=" with both counts at 0 is used, so one outside a bracket that encloses the caret
    // is skipped.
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
            // A comparison needs "==" or "!=". The first "=" met from the right is the second
            // character, so the left side ends before p - 2.
            if (p > 1 && (before == QLatin1Char('=') || before == QLatin1Char('!')))
                return TryResolveExpressionTypeBeforePosition(ParsedFile, S, p - 2, ClassName, FunctionName, Line,
                                                              TypeName);
        } else if (!QStringLiteral("!<=>").contains(before) && !TScanner::CharIs(S, p + 1, '=')) {
            // An assignment "=" must not follow !, <, = or > and must not be followed by "=". For
            // A == B both "=" characters are rejected, and only A = B qualifies.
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
    // All inputs must be usable. Anything missing gives false, before the global unique-tag
    // fallback is even tried.
    if (!ParsedFile || !mIndex || Line < 1 || Identifier.isEmpty())
        return false;
    int parens = 0;
    int brackets = 0;
    int operatorStart = 0;
    // Scans left from the tag. An unmatched "(" or "[" stops the scan, since the tag is then an
    // argument or index. So do ",", ";", "&" and "|", which end the operand.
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
            // For "==", "!=", "<=" or ">=", operatorStart is the operator's first character.
            // Otherwise it is the "=" itself. In Phys == PHYS_Walking the left side Phys ends just
            // before operatorStart.
            operatorStart = QStringLiteral("!<=>").contains(TScanner::CharAt(S, p - 1)) && p > 1 ? p - 1 : p;
            break;
        }
    }
    if (operatorStart > 0) {
        QString leftType;
        const TQNSymbol* enumSymbol = nullptr;
        // Used only when the left side's type is an enum that contains this tag.
        if (TryResolveExpressionTypeBeforePosition(ParsedFile, S, operatorStart - 1, ClassName, FunctionName, Line,
                                                   leftType) &&
            mIndex->FindType(TTypes::CleanTypeName(leftType), enumSymbol) && enumSymbol->Kind == uskEnum &&
            mIndex->FindEnumTagInEnum(enumSymbol->Name, Identifier, Symbol))
            return true;
    }
    // Otherwise the tag is used only when it is unique among the indexed enum tags.
    return mIndex->FindUniqueEnumTag(Identifier, Symbol);
}
