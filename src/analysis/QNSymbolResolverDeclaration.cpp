/*
 * Answers go to declaration for the identifier under the caret, and gives the hover hint for a
 * Default.X reference. FindDeclarationAt reads the caret's line, builds one TDeclarationPlace, and
 * hands it to a fixed list of step methods in order. Each step either passes the place on or ends
 * the search with a final yes or no. DeclarationOfBareName answers whatever is left. The Goto and
 * GotoState helpers find which state and label a quoted name literal refers to.
 * FindStateLabelInStateOrParents then follows state "extends" links and parent classes to find
 * that label.
 */
#include "QNSymbolResolverPrivate.h"

#include "QNDefaultPropertiesInsight.h"

#include <QSet>

using namespace QNSymbolResolverDetail;

// ---------------------------------------------------------------------------------------
// Declarations under the caret

bool TQNSymbolResolver::TryGetNativeCallableDeclarationAt(const QString& AFileName, const QString& Identifier, int Line,
                                                          int StartColumn, TQNResolveResult& ResolveResult)
{
    // Succeeds only when a symbol is declared at exactly this line and start column, has the same
    // name ignoring case, is a function or operator, and has the word native in its declaration
    // text. On any miss it returns false and leaves ResolveResult untouched.
    const TQNSymbol* symbol = nullptr;
    if (!mIndex || !mIndex->FindSymbolAtDeclaration(AFileName, Line, StartColumn, symbol) ||
        symbol->Name.compare(Identifier, Qt::CaseInsensitive) != 0 || !IsFunctionKind(symbol->Kind) ||
        !TScanner::DeclarationHasWord(symbol->DeclarationText, QStringLiteral("native")))
        return false;
    // The owning class is reported as the type the symbol was found in.
    ResolveResult.BaseTypeName = symbol->OwnerClassName();
    ResolveResult.Symbol = symbol;
    ResolveResult.bFound = true;
    return true;
}

bool TQNSymbolResolver::IsDeclarationIdentifierAt(const TQNParsedFile* ParsedFile, const QString& AFileName,
                                                  const QString& Identifier, int Line, int StartColumn)
{
    // A null ParsedFile means nothing can be known about the position, so the answer is no.
    if (!ParsedFile)
        return false;
    const QString name = TQNLexer::NormalizeIdentifier(Identifier);
    for (const auto& symbol : ParsedFile->Symbols) {
        const TQNSymbolKind kind = symbol->Kind;
        // These ranges rely on the order of the TQNSymbolKind enumerators. A kind inserted inside
        // one range, or moved out of it, changes which declarations count here.
        const bool bCounts = (kind >= uskClass && kind <= uskState) ||
                             (kind >= uskFunction && kind <= uskLocalVariable) ||
                             (kind >= uskConst && kind <= uskSoundResource);
        // Line, column, normalized name and source file (ignoring case) must all match, so only
        // the declaration written at this spot qualifies. A use of the same name elsewhere does
        // not.
        if (bCounts && symbol->Line == Line && symbol->Column == StartColumn && symbol->NormalizedName == name &&
            symbol->SourceFileName().compare(AFileName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool TQNSymbolResolver::TryGetStateExtendsCompletionContext(const QString& AFileName, const QStringList* Lines,
                                                            int Line, int Column, QString& ClassName,
                                                            QString& StateName)
{
    // Both outputs are cleared first, so every false return leaves them empty.
    ClassName.clear();
    StateName.clear();
    const TQNParsedFile* file = nullptr;
    // Fails when the file is not indexed, declares no class, or the scanner sees no "state ...
    // extends" context on the caret's line before Column - 1.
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
    // Walks left from Position. Each ")" raises the depth and each "(" lowers it, so inner calls
    // are skipped. Example: for F(G(x), 'L') with Position 8, the scan passes the "," and then ")"
    // at 6 (depth 1). The "(" at 4 closes it back to depth 0, and the "(" at 2 is returned.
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
            // A ";" or brace at depth 0 means the scan has left the statement, so there is no
            // enclosing call.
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
    // All three outputs start empty, so a false return never leaves partial results.
    LabelName.clear();
    TargetStateName.clear();
    TargetClassName.clear();
    QString literal;
    if (!ParsedFile || !TScanner::TryGetNameLiteralIdentifierAt(S, StartColumn, EndColumn, literal))
        return false;
    // StartColumn - 2 starts the scan left of the literal's opening quote. For Goto('L') with L at
    // column 7, the scan starts at column 5 and finds "(" there.
    const int openParen = FindCallOpenParenBefore(S, StartColumn - 2);
    // The identifier just left of the "(" must be goto, ignoring case, or this is some other call.
    if (openParen < 1 ||
        TScanner::GetIdentifierBeforePosition(S, openParen - 1).compare(u"goto", Qt::CaseInsensitive) != 0)
        return false;
    QString argument;
    // The literal must be the call's first argument. The same name literal standing in any other
    // argument is not a goto label.
    if (!TScanner::TryGetArgumentLiteralIdentifier(S, openParen, 0, argument) ||
        argument.compare(literal, Qt::CaseInsensitive) != 0)
        return false;
    // A goto label is looked up in the state that encloses the line. Outside any state fold there
    // is nothing to go to.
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
    // ArgumentIndex stays -1 on the early failures, before the commas are counted.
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
    // Counts the depth-0 commas between the "(" and the quote before the caret's literal. For
    // GotoState('Fly', 'Begin') with the caret on Begin that is one comma, so index 1, the label.
    // On Fly it is index 0, the state.
    ArgumentIndex = CountTopLevelCommas(S, openParen + 1, StartColumn - 2);
    if (ArgumentIndex > 1)
        return false;
    // Without a receiver the call targets the current class.
    TargetClassName = ParsedFile->ClassName;
    const int beforeCallee = TScanner::GetPreviousNonSpacePosition(S, calleeStart - 1);
    // With a "." before the callee, as in Other.GotoState('Fly'), the target class is the resolved
    // type of the expression before the dot. If that type cannot be resolved, the whole context
    // fails.
    if (TScanner::CharAt(S, beforeCallee) == u'.') {
        QString baseType;
        if (!TryResolveExpressionTypeBeforePosition(ParsedFile, S, beforeCallee - 1, ParsedFile->ClassName,
                                                    CurrentFunctionFromFoldRanges(ParsedFile, Line), Line, baseType))
            return false;
        TargetClassName = TTypes::CleanTypeName(baseType);
    }
    if (TargetClassName.isEmpty())
        return false;
    // The target type is indexed when blocking indexing is allowed, so the later state and label
    // lookups can see it.
    EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureTypeIndexed, TargetClassName);
    // For a label (index 1) the state name comes from the first argument. If that argument is no
    // name literal, StateName stays empty and the result is false.
    if (ArgumentIndex == 0)
        StateName = literal;
    else
        TScanner::TryGetArgumentLiteralIdentifier(S, openParen, 0, StateName);
    return !StateName.isEmpty();
}

bool TQNSymbolResolver::FindStateLabelInStateOrParents(const QString& ClassName, const QString& StateName,
                                                       const QString& LabelName, const TQNSymbol*& Symbol)
{
    // Starts from a null Symbol and a cleaned class name. Empty input for the class, state or
    // label gives false at once.
    Symbol = nullptr;
    QString className = TTypes::CleanTypeName(ClassName);
    QString stateName = StateName;
    const QString labelKey = TQNLexer::NormalizeIdentifier(LabelName.trimmed());
    if (!mIndex || className.isEmpty() || stateName.isEmpty() || labelKey.isEmpty())
        return false;
    // The keys of states already visited, as normalized Owner.State. If an extends chain loops
    // back, the walk stops with false instead of running forever.
    QSet<QString> visited;
    while (!className.isEmpty() && !stateName.isEmpty()) {
        EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureTypeIndexed, className);
        const TQNSymbol* state = nullptr;
        // If the state cannot be found in the current class or its parents, the walk ends.
        if (!mIndex->FindStateInClassOrParents(className, stateName, state))
            return false;
        const QString key = TQNLexer::NormalizeIdentifier(state->OwnerClassName() + u'.' + state->Name);
        if (visited.contains(key))
            return false;
        visited.insert(key);
        const TQNParsedFile* stateFile = nullptr;
        // Labels are searched only in the parsed file that declares the state. If that file is not
        // indexed, the walk moves straight on to the next state.
        if (mIndex->FindParsedFileByFileName(state->SourceFileName(), stateFile)) {
            for (const auto& candidate : stateFile->Symbols) {
                // The owner class and the owner state must both match, so a label with the same
                // name in another state or class is not taken.
                if (candidate->Kind == uskStateLabel && candidate->NormalizedName == labelKey &&
                    candidate->NormalizedOwnerClassName() == state->NormalizedOwnerClassName() &&
                    candidate->NormalizedOwnerStateName() == state->NormalizedName) {
                    Symbol = candidate.get();
                    return true;
                }
            }
        }
        const QString ownerClass = state->OwnerClassName();
        // The state's TypeName is read as the state it extends. If it has one, the walk continues
        // there, in the same owner class.
        const QString parentState = state->TypeName.trimmed();
        if (!parentState.isEmpty()) {
            className = ownerClass;
            stateName = parentState;
        } else {
            // Without an extends, the walk tries the state of the same name in the parent class.
            // It ends when the parent class name comes back empty.
            className = mIndex->GetParentClassName(ownerClass);
            stateName = state->Name;
        }
    }
    return false;
}

// What go to declaration knows of the caret's place while its steps look at it in turn.
struct TQNSymbolResolver::TDeclarationPlace {
    const QString& FileName;
    const QStringList* Lines;
    int Line;
    const TQNParsedFile* ParsedFile;
    QString S; // the caret's line
    int Start; // the identifier's first and last column
    int End;
    QString Identifier;
    QString ClassName;
    QString FunctionName;
    QString StateName;
    int DotPosition; // the last non-space position before the identifier
    bool bAfterDot;  // a "." stands there: the identifier is a member
    TQNResolveResult& Result;

    // A null symbol returns false and leaves Result.Symbol and bFound alone. This lets a step
    // write "lookup && Place.Found(symbol)" and give a final no when the lookup fails.
    bool Found(const TQNSymbol* Symbol)
    {
        if (!Symbol)
            return false;
        Result.Symbol = Symbol;
        Result.bFound = true;
        return true;
    }
    // A type: also the type looked in.
    bool FoundType(const TQNSymbol* Symbol)
    {
        if (!Symbol)
            return false;
        // BaseTypeName takes the type's own name, as stored in the index, rather than the spelling
        // at the caret.
        Result.BaseTypeName = Symbol->Name;
        return Found(Symbol);
    }
};

bool TQNSymbolResolver::FindDeclarationAt(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                          TQNResolveResult& ResolveResult)
{
    // Resetting first keeps fields from an earlier resolve out of a failed one.
    ResolveResult = TQNResolveResult::Empty();
    const TQNParsedFile* parsedFile = nullptr;
    if (!mIndex || !mIndex->FindParsedFileByFileName(AFileName, parsedFile))
        return false;
    const QString S = TScanner::GetLineText(Lines, Line);
    int start = 0;
    int end = 0;
    if (!TScanner::GetIdentifierRangeAt(S, Column, start, end))
        return false;
    // The position of the last non-space character before the identifier. Only a "." there makes
    // the identifier a member.
    const int dot = TScanner::GetPreviousNonSpacePosition(S, start - 1);
    // Columns are 1-based and inclusive. With start 5 and end 8 the identifier is S.mid(4, 4), the
    // characters in columns 5 to 8.
    TDeclarationPlace place{AFileName,
                            Lines,
                            Line,
                            parsedFile,
                            S,
                            start,
                            end,
                            S.mid(start - 1, end - start + 1),
                            parsedFile->ClassName,
                            CurrentFunctionFromFoldRanges(parsedFile, Line),
                            CurrentStateFromFoldRanges(parsedFile, Line),
                            dot,
                            TScanner::CharAt(S, dot) == u'.',
                            ResolveResult};
    // These fields are filled before any step runs, so callers get them even when no declaration
    // is found.
    ResolveResult.Identifier = place.Identifier;
    ResolveResult.CurrentClassName = place.ClassName;
    ResolveResult.CurrentFunctionName = place.FunctionName;

    // The kinds of place, most particular first; the first that recognises the place answers.
    static constexpr TDeclarationStep kSteps[] = {
        &TQNSymbolResolver::DeclarationOfOwnName,      &TQNSymbolResolver::DeclarationInDefaultProperties,
        &TQNSymbolResolver::DeclarationOfStaticCall,   &TQNSymbolResolver::DeclarationOfLocal,
        &TQNSymbolResolver::DeclarationOfStateOrLabel, &TQNSymbolResolver::DeclarationOfTypeReference,
        &TQNSymbolResolver::DeclarationOfMember,
    };
    // A step with no answer passes the place on. An answer of true or false ends the search, so a
    // false from an early step keeps every later step from running.
    for (const TDeclarationStep step : kSteps) {
        if (const TDeclarationAnswer answer = (this->*step)(place))
            return *answer;
    }
    // The fallback for a name that no step recognised.
    return DeclarationOfBareName(place);
}

// A native function's own name leads on to its implementation; every other declaration
// under the caret is already where navigation would go.
TQNSymbolResolver::TDeclarationAnswer TQNSymbolResolver::DeclarationOfOwnName(TDeclarationPlace& Place)
{
    // On a native function's own declaration, the answer is that function itself.
    if (TryGetNativeCallableDeclarationAt(Place.FileName, Place.Identifier, Place.Line, Place.Start, Place.Result))
        return true;
    // On any other declaration, or on a property category reference, there is nowhere to go, so
    // the answer is a final no.
    if (IsDeclarationIdentifierAt(Place.ParsedFile, Place.FileName, Place.Identifier, Place.Line, Place.Start) ||
        TScanner::IsPropertyCategoryReferenceAt(Place.S, Place.Start, Place.End))
        return false;
    return std::nullopt;
}

// Default.X, a property assigned in the defaultproperties block, an enum value there.
TQNSymbolResolver::TDeclarationAnswer TQNSymbolResolver::DeclarationInDefaultProperties(TDeclarationPlace& Place)
{
    QString name;
    const TQNSymbol* symbol = nullptr;
    // For Default.X the target is the assignment in defaultproperties, not the property's
    // declaration. Without an assignment, Found gets null and answers no.
    if (TQNDefaultPropertiesInsight::TryGetDefaultReferencePropertyNameAt(Place.S, Place.Start, Place.End, name)) {
        const TQNSymbol* property = nullptr;
        const TQNSymbol* assignment = nullptr;
        if (!TQNDefaultPropertiesInsight::TryResolveDefaultReferenceAt(mIndex, bAllowBlockingIndexing, Place.ParsedFile,
                                                                       Place.S, Place.Start, Place.End, property,
                                                                       assignment))
            return false;
        return Place.Found(assignment);
    }
    if (TQNDefaultPropertiesInsight::TryGetPropertyNameAt(Place.ParsedFile, Place.S, Place.Line, Place.Start, Place.End,
                                                          name)) {
        EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureClassIndexed, Place.ClassName);
        // Only a variable declared in the class chain counts as the property that a
        // defaultproperties line assigns.
        if (!mIndex->FindSymbolInClassOrParents(Place.ClassName, name, symbol) || symbol->Kind != uskVariable)
            return false;
        return Place.Found(symbol);
    }
    if (TQNDefaultPropertiesInsight::TryFindEnumValueAt(mIndex, bAllowBlockingIndexing, Place.ParsedFile, Place.S,
                                                        Place.Line, Place.Start, Place.End, symbol))
        return Place.Found(symbol);
    return std::nullopt;
}

// class'C'.static.F: a static function of C or its parents.
TQNSymbolResolver::TDeclarationAnswer TQNSymbolResolver::DeclarationOfStaticCall(TDeclarationPlace& Place)
{
    QString name;
    // Needs a "." before the name and class'C'.static just before it. Anything else passes the
    // place on.
    if (!Place.bAfterDot || !TScanner::TryGetStaticClassBeforeMemberDot(Place.S, Place.DotPosition, name))
        return std::nullopt;
    Place.Result.BaseIdentifier = QStringLiteral("static");
    Place.Result.BaseTypeName = name;
    EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureClassIndexed, name);
    const TQNSymbol* symbol = nullptr;
    // The class is indexed first when allowed. A failed lookup is a final no, not a pass to the
    // later steps.
    return mIndex->FindStaticFunctionInClassOrParents(name, Place.Identifier, symbol) && Place.Found(symbol);
}

// Locals: the index's parse first, then the editor text the index has not seen yet. A member
// after a dot is never a local, whatever its name. A word the compiler gives a meaning of its
// own is nothing to go to unless a declaration shadows it.
TQNSymbolResolver::TDeclarationAnswer TQNSymbolResolver::DeclarationOfLocal(TDeclarationPlace& Place)
{
    if (Place.bAfterDot)
        return std::nullopt;
    // If the local found is the very one declared at the caret, there is nothing to go to, and the
    // answer is no.
    auto foundLocal = [&Place](const TQNSymbol* Local) {
        if (Local->Line == Place.Line && Local->Column == Place.Start)
            return false;
        return Place.Found(Local);
    };
    const TQNSymbol* symbol = nullptr;
    // The index's parse is tried first, matched by the lines the function spans. The live editor
    // text is tried next, for locals typed since the last index pass.
    if (FindLocalOrParameterByLineScope(Place.ParsedFile, Place.Identifier, Place.Line, symbol))
        return foundLocal(symbol);
    if (FindLocalOrParameterInLiveText(Place.FileName, Place.Lines, Place.Identifier, Place.FunctionName, Place.Line,
                                       symbol))
        return foundLocal(symbol);

    // A compiler constant constructor word always gives no. Any other built-in word gives no
    // unless a local, a class member or a class of that name shadows it. When one does, the later
    // steps handle it.
    if (TTypes::IsCompilerBuiltinExpressionIdentifier(Place.Identifier)) {
        if (TTypes::IsCompilerConstantConstructorIdentifier(Place.Identifier))
            return false;
        const TQNSymbol* shadow = nullptr;
        if (!FindLocalOrParameter(Place.ParsedFile, Place.FunctionName, Place.Identifier, Place.Line, shadow) &&
            !mIndex->FindSymbolInClassOrParents(Place.ClassName, Place.Identifier, shadow) &&
            !mIndex->FindClass(Place.Identifier, shadow))
            return false;
    }
    return std::nullopt;
}

// Super(C), "state X extends Y", Goto('Label') and GotoState('State', 'Label').
TQNSymbolResolver::TDeclarationAnswer TQNSymbolResolver::DeclarationOfStateOrLabel(TDeclarationPlace& Place)
{
    QString name;
    const TQNSymbol* symbol = nullptr;
    // Super(C): the class C, with BaseIdentifier set to Super.
    if (TScanner::TryGetSuperClassArgumentAt(Place.S, Place.Start, Place.End, name)) {
        if (!mIndex->FindClass(name, symbol))
            return false;
        Place.Result.BaseIdentifier = QStringLiteral("Super");
        return Place.FoundType(symbol);
    }
    // "state X extends Y": the state Y, searched in the current class and its parents.
    if (TScanner::TryGetStateExtendsReferenceAt(Place.S, Place.Start, Place.End, name)) {
        if (!mIndex->FindStateInClassOrParents(Place.ClassName, name, symbol))
            return false;
        Place.Result.BaseTypeName = Place.ClassName;
        return Place.Found(symbol);
    }
    QString targetState;
    QString targetClass;
    // Goto('Label') inside a state: the label, searched through that state's extends chain and the
    // parent classes.
    if (TryGetGotoLabelContextAt(Place.ParsedFile, Place.S, Place.Start, Place.End, Place.Line, name, targetState,
                                 targetClass)) {
        if (!FindStateLabelInStateOrParents(targetClass, targetState, name, symbol))
            return false;
        Place.Result.BaseTypeName = targetClass;
        return Place.Found(symbol);
    }
    int argumentIndex = -1;
    if (TryGetGoToStateArgumentContextAt(Place.ParsedFile, Place.S, Place.Start, Place.End, Place.Line, argumentIndex,
                                         targetState, targetClass)) {
        // GotoState: index 0 goes to the state. Index 1 goes to a label, using the caret's
        // identifier as the label name and the state from the first argument.
        const bool bHit = argumentIndex == 0
                              ? mIndex->FindStateInClassOrParents(targetClass, targetState, symbol)
                              : FindStateLabelInStateOrParents(targetClass, targetState, Place.Identifier, symbol);
        if (!bHit)
            return false;
        Place.Result.BaseTypeName = targetClass;
        return Place.Found(symbol);
    }
    return std::nullopt;
}

// EnumCount(E), class'C', Package.Class, array<T> and the like, a foreach iterable, a name
// that stands where a type does.
TQNSymbolResolver::TDeclarationAnswer TQNSymbolResolver::DeclarationOfTypeReference(TDeclarationPlace& Place)
{
    const QString& S = Place.S;
    const TQNParsedFile* parsedFile = Place.ParsedFile;
    QString name;
    const TQNSymbol* symbol = nullptr;
    // Each form the scanner recognises is final. A form whose name is missing, or whose symbol has
    // the wrong kind, is a no rather than a pass.
    if (TScanner::TryGetEnumObjectConstReferenceAt(S, Place.Start, Place.End, name))
        return TryFindTypeSymbol(parsedFile, name, symbol) && symbol->Kind == uskEnum && Place.FoundType(symbol);
    if (TScanner::TryGetClassObjectConstReferenceAt(S, Place.Start, Place.End, name))
        return TryFindTypeSymbol(parsedFile, name, symbol) && symbol->Kind == uskClass && Place.FoundType(symbol);
    if (TScanner::TryGetQualifiedClassReferenceAt(S, Place.Start, Place.End, name))
        return TryFindTypeSymbol(parsedFile, name, symbol) && Place.FoundType(symbol);
    if (TScanner::TryGetGenericTypeReferenceAt(S, Place.Start, Place.End, name)) {
        // A built-in data type such as int inside array<int> has no declaration to go to.
        if (TTypes::IsIntrinsicDataTypeName(name))
            return false;
        return TryFindTypeSymbol(parsedFile, name, symbol) && Place.FoundType(symbol);
    }
    // A foreach iterable is answered only when a scoped declaration is found. Otherwise the later
    // steps look at it.
    if (TScanner::IsForeachIterableIdentifierAt(S, Place.Start, Place.End) &&
        FindScopedIdentifierDeclaration(parsedFile, Place.ClassName, Place.FunctionName, Place.Identifier, Place.Line,
                                        symbol))
        return Place.Found(symbol);
    if (TScanner::IsLikelyTypeReferenceAt(S, Place.Start, Place.End)) {
        if (TTypes::IsIntrinsicDataTypeName(Place.Identifier))
            return false;
        if (TryFindTypeSymbol(parsedFile, Place.Identifier, symbol))
            return Place.FoundType(symbol);
        // Only a guess: the name in "if (Ammo > 0)" or a call such as Pawn(Other) looks like a
        // type but is none, so it is looked up as any other name.
    }
    return std::nullopt;
}

// X.Name: looked up in the type of what stands before the dot.
TQNSymbolResolver::TDeclarationAnswer TQNSymbolResolver::DeclarationOfMember(TDeclarationPlace& Place)
{
    if (!Place.bAfterDot)
        return std::nullopt;
    const QString& S = Place.S;
    const int D = Place.DotPosition;
    const QString& identifier = Place.Identifier;
    TQNResolveResult& result = Place.Result;
    QString name;
    const TQNSymbol* symbol = nullptr;
    // Super(C).F: F is searched through FindFunctionInScope with class C and the caret's state.
    if (TScanner::TryGetSuperClassBeforeDot(S, D, name)) {
        result.BaseIdentifier = QStringLiteral("Super");
        result.BaseTypeName = name;
        // From a state, Super(C) starts in C's state of the same name when C has one.
        return mIndex->FindFunctionInScope(name, Place.StateName, identifier, symbol) && Place.Found(symbol);
    }
    const QString baseIdentifier = TScanner::GetIdentifierBeforePosition(S, D - 1);
    result.BaseIdentifier = baseIdentifier;
    // super.F: the function the current class and state would reach through super. BaseTypeName is
    // the literal word Super, not a class name.
    if (baseIdentifier.compare(u"super", Qt::CaseInsensitive) == 0) {
        result.BaseTypeName = QStringLiteral("Super");
        return mIndex->FindSuperFunctionForContext(Place.ClassName, Place.StateName, identifier, symbol) &&
               Place.Found(symbol);
    }
    // global.F: searched in the current class and its parents.
    if (IsGlobalCallBase(baseIdentifier)) {
        result.BaseTypeName = Place.ClassName;
        return mIndex->FindFunctionInClassOrParents(Place.ClassName, identifier, symbol) && Place.Found(symbol);
    }
    QString baseType;
    // If the type before the dot cannot be resolved, no later step is tried.
    if (!ResolveMemberBaseType(Place.ParsedFile, S, D, Place.Line, baseIdentifier, baseType))
        return false;
    result.BaseTypeName = baseType;
    // X.default goes to the declaration of X's type itself.
    if (identifier.compare(u"default", Qt::CaseInsensitive) == 0 &&
        TryFindTypeSymbol(Place.ParsedFile, baseType, symbol))
        return Place.Found(symbol);
    // Members supplied by the native bridge are tried before the indexed members of the type.
    if (TryFindNativeBridgeMemberDeclaration(baseType, identifier, symbol))
        return Place.Found(symbol);
    return mIndex->FindSymbolInTypeOrParents(baseType, identifier, symbol) && Place.Found(symbol);
}

// A bare name. An enum tag whose enum is the type expected at this place (the left side of an
// assignment or comparison) wins over a same-named tag of another enum that the class chain
// would give first.
bool TQNSymbolResolver::DeclarationOfBareName(TDeclarationPlace& Place)
{
    const TQNSymbol* scoped = nullptr;
    FindScopedIdentifierDeclaration(Place.ParsedFile, Place.ClassName, Place.FunctionName, Place.Identifier, Place.Line,
                                    scoped);
    // A local, member or class found through the ordinary scopes wins at once, unless it is an
    // enum tag.
    if (scoped && scoped->Kind != uskEnumTag)
        return Place.Found(scoped);
    const TQNSymbol* symbol = nullptr;
    // An enum tag is checked against the type on the left of an assignment or comparison. If the
    // left side is of an enum type that has this tag, that tag is used and its enum becomes the
    // BaseTypeName.
    if (TryResolveUnqualifiedEnumTag(Place.ParsedFile, Place.S, Place.Identifier, Place.Start, Place.Line,
                                     Place.ClassName, Place.FunctionName, symbol)) {
        Place.Result.BaseTypeName = symbol->TypeName;
        return Place.Found(symbol);
    }
    // Otherwise the scoped result is used, which may be null. A null result makes the answer
    // false.
    return Place.Found(scoped);
}

bool TQNSymbolResolver::FindDefaultValueHintAt(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                               QString& HintText, QString& DocComment)
{
    HintText.clear();
    DocComment.clear();
    const TQNParsedFile* parsedFile = nullptr;
    // Unlike FindDeclarationAt, the hint requires Lines to be non-null.
    if (!mIndex || !Lines || !mIndex->FindParsedFileByFileName(AFileName, parsedFile))
        return false;
    const QString S = TScanner::GetLineText(Lines, Line);
    int start = 0;
    int end = 0;
    if (!TScanner::GetIdentifierRangeAt(S, Column, start, end))
        return false;
    const TQNSymbol* property = nullptr;
    const TQNSymbol* assignment = nullptr;
    // A hint needs the referenced property. An assignment is optional.
    if (!TQNDefaultPropertiesInsight::TryResolveDefaultReferenceAt(mIndex, bAllowBlockingIndexing, parsedFile, S, start,
                                                                   end, property, assignment) ||
        !property)
        return false;
    HintText = QStringLiteral("Default.") + property->Name;
    // A property that no defaultproperties block assigns still gets a hint, saying the default is
    // unset.
    if (!assignment) {
        DocComment = QStringLiteral("The default value for this field is not set.");
        return true;
    }
    HintText += QStringLiteral(" = ") + assignment->DefaultValueText();
    // An assignment with no owner class is treated as belonging to the current file's class.
    QString owner = assignment->OwnerClassName().trimmed();
    if (owner.isEmpty())
        owner = parsedFile->ClassName;
    // The message depends on whether the owner differs from the current class, ignoring case. For
    // example, in class B, Default.Health assigned in A gives "Default.Health = 100" and
    // "Inherited default value declared in A.defaultproperties."
    DocComment = (owner.compare(parsedFile->ClassName, Qt::CaseInsensitive) != 0
                      ? QStringLiteral("Inherited default value declared in ")
                      : QStringLiteral("Default value declared in ")) +
                 owner + QStringLiteral(".defaultproperties.");
    return true;
}
