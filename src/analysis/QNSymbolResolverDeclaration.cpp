#include "QNSymbolResolverPrivate.h"

#include "QNDefaultPropertiesInsight.h"

#include <QSet>

using namespace QNSymbolResolverDetail;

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

bool TQNSymbolResolver::TryGetGotoLabelContextAt(const TQNParsedFile* ParsedFile, const QString& S, int StartColumn,
                                                 int EndColumn, int Line, QString& LabelName, QString& TargetStateName,
                                                 QString& TargetClassName)
{
    LabelName.clear();
    TargetStateName.clear();
    TargetClassName.clear();
    QString literal;
    if (!ParsedFile || !TScanner::TryGetNameLiteralIdentifierAt(S, StartColumn, EndColumn, literal))
        return false;
    const int openParen = FindCallOpenParenBefore(S, StartColumn - 2);
    if (openParen < 1 ||
        TScanner::GetIdentifierBeforePosition(S, openParen - 1).compare(u"goto", Qt::CaseInsensitive) != 0)
        return false;
    QString argument;
    if (!TScanner::TryGetArgumentLiteralIdentifier(S, openParen, 0, argument) ||
        argument.compare(literal, Qt::CaseInsensitive) != 0)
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
                                                         int StartColumn, int EndColumn, int Line, int& ArgumentIndex,
                                                         QString& StateName, QString& TargetClassName)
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
    if (!TScanner::GetIdentifierLeftOfPosition(S, openParen - 1, callee, calleeStart, calleeEnd) ||
        callee.compare(u"gotostate", Qt::CaseInsensitive) != 0)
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
    EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureTypeIndexed, TargetClassName);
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
        EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureTypeIndexed, className);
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
                if (candidate->Kind == uskStateLabel && candidate->NormalizedName == labelKey &&
                    candidate->NormalizedOwnerClassName == state->NormalizedOwnerClassName &&
                    candidate->NormalizedOwnerStateName == state->NormalizedName) {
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
    if (IsDeclarationIdentifierAt(parsedFile, AFileName, identifier, Line, start) ||
        TScanner::IsPropertyCategoryReferenceAt(S, start, end))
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
        EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureClassIndexed, className);
        if (!mIndex->FindSymbolInClassOrParents(className, name, symbol) || symbol->Kind != uskVariable)
            return false;
        return found(symbol);
    }
    if (TQNDefaultPropertiesInsight::TryFindEnumValueAt(mIndex, bAllowBlockingIndexing, parsedFile, S, Line, start, end,
                                                        symbol))
        return found(symbol);

    if (bAfterDot && TScanner::TryGetStaticClassBeforeMemberDot(S, D, name)) {
        ResolveResult.BaseIdentifier = QStringLiteral("static");
        ResolveResult.BaseTypeName = name;
        EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureClassIndexed, name);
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
        if (!FindLocalOrParameter(parsedFile, functionName, identifier, Line, shadow) &&
            !mIndex->FindSymbolInClassOrParents(className, identifier, shadow) &&
            !mIndex->FindClass(identifier, shadow))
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
    if (TScanner::IsForeachIterableIdentifierAt(S, start, end) &&
        FindScopedIdentifierDeclaration(parsedFile, className, functionName, identifier, Line, symbol))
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
            // From a state, Super(C) starts in C's state of the same name when C has one.
            return mIndex->FindFunctionInScope(name, stateName, identifier, symbol) && found(symbol);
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

bool TQNSymbolResolver::FindDefaultValueHintAt(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                               QString& HintText, QString& DocComment)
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
                                                                   end, property, assignment) ||
        !property)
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
                      : QStringLiteral("Default value declared in ")) +
                 owner + QStringLiteral(".defaultproperties.");
    return true;
}
