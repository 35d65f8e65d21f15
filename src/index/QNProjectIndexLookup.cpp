/*
 * Answers symbol questions against the project index: type compatibility, member predicates, and
 * lookups of classes, types, members, enum tags, states, super functions and default properties.
 * Class and type lookups go through FindLoadingOnMiss, and a lookup may load more files, so
 * strings from a found symbol are copied before further lookups. Class, state and scope chains are
 * followed by shared walker helpers, and struct chains are walked here with a visited set. An
 * index-wide table from normalized names to symbols is filled lazily from the files queued in
 * mFilesToName and is pruned one file at a time.
 */
#include "QNProjectIndexPrivate.h"

using namespace QNProjectIndexDetail;

// ---------------------------------------------------------------------------------------
// Type names and compatibility

QString TQNProjectIndex::CleanTypeNameForCompatibility(const QString& TypeText)
{
    return QNCleanTypeNameForCompatibility(TypeText);
}

bool TQNProjectIndex::IsIntrinsicTypeName(const QString& TypeName)
{
    return QNIsIntrinsicTypeName(TypeName);
}

bool TQNProjectIndex::IsClassSameOrChildOf(const QString& CandidateName, const QString& ExpectedName)
{
    // Qualified names are reduced to their class part; the walk runs upward from the candidate and
    // stops true at the first class whose key equals the expected one.
    const QString candidate = QNExtractClassNameFromQualifiedName(CandidateName);
    const QString expected = TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(ExpectedName));
    if (candidate.isEmpty() || expected.isEmpty())
        return false;
    return WalkClassChain(*this, candidate,
                          [&](const QString& Current) { return TQNLexer::NormalizeIdentifier(Current) == expected; });
}

// A struct's parent is the cleaned TypeName of its symbol: if S2 extends S1, checking S2 against
// S1 compares s2, finds S2 and moves on to S1, which matches.
bool TQNProjectIndex::IsStructSameOrChildOf(const QString& CandidateName, const QString& ExpectedName)
{
    QString current = QNExtractClassNameFromQualifiedName(CandidateName);
    const QString expected = TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(ExpectedName));
    if (current.isEmpty() || expected.isEmpty())
        return false;
    TVisitedNames visited;
    while (!current.isEmpty()) {
        const QString key = TQNLexer::NormalizeIdentifier(current);
        // A repeated name means the chain loops, so the walk stops with false instead of cycling.
        if (!visited.Enter(key))
            return false;
        if (key == expected)
            return true;
        const TQNSymbol* type = nullptr;
        // An unknown name or a non-struct ends the chain, because only struct symbols carry a
        // parent struct here.
        if (!FindType(current, type) || type->Kind != uskStruct)
            return false;
        current = QNCleanTypeNameForCompatibility(type->TypeName);
    }
    return false;
}

bool TQNProjectIndex::IsStateSameOrChildOf(const QString& ClassName, const QString& StateName,
                                           const QString& AncestorClassName, const QString& AncestorStateName)
{
    // True when the state chain that starts at ClassName.StateName reaches the state
    // AncestorStateName declared in AncestorClassName; both are compared as keys.
    const QString ancestorClass = ClassKey(AncestorClassName);
    const QString ancestorState = TQNLexer::NormalizeIdentifier(AncestorStateName);
    if (StateName.isEmpty() || ancestorClass.isEmpty() || ancestorState.isEmpty())
        return false;
    return WalkStateChain(*this, ClassName, StateName, [&](const QString& OwnerKey, const QString& StateKey, auto) {
        return OwnerKey == ancestorClass && StateKey == ancestorState;
    });
}

bool TQNProjectIndex::TypeIsCompatible(const QString& ExpectedTypeName, const QString& CandidateTypeName)
{
    const QString expected = QNCleanTypeNameForCompatibility(ExpectedTypeName);
    const QString candidate = QNCleanTypeNameForCompatibility(CandidateTypeName);
    if (expected.isEmpty() || candidate.isEmpty())
        return false;
    // Order: exact match ignoring case; an intrinsic type only matches itself, so "int" against
    // "byte" is false; otherwise the candidate must derive from the expected type as a class or as
    // a struct.
    if (expected.compare(candidate, Qt::CaseInsensitive) == 0)
        return true;
    if (QNIsIntrinsicTypeName(expected) || QNIsIntrinsicTypeName(candidate))
        return false;
    return IsClassSameOrChildOf(candidate, expected) || IsStructSameOrChildOf(candidate, expected);
}

bool TQNProjectIndex::CompletionItemIsCompatibleWithType(const TQNCompletionItem* Item, const QString& ExpectedTypeName)
{
    if (!Item)
        return false;
    // Other kinds, such as classes, states and enums, never count as values of a type.
    switch (Item->Kind) {
    case uskExpression:
        return TypeIsCompatible(ExpectedTypeName, Item->TypeName);
    case uskFunction:
    case uskOperator:
    case uskVariable:
    case uskParameter:
    case uskLocalVariable:
    case uskConst:
        if (TypeIsCompatible(ExpectedTypeName, Item->TypeName))
            return true;
        // Spawn returns whatever class it is given.
        return TQNLexer::NormalizeIdentifier(Item->Name) == QLatin1String("spawn") &&
               !QNIsIntrinsicTypeName(QNCleanTypeNameForCompatibility(ExpectedTypeName));
    default:
        return false;
    }
}

void TQNProjectIndex::AddExpressionCompletionItem(TQNCompletionItemList* Items, const QString& Name,
                                                  const QString& TypeName)
{
    QNAddExpressionCompletionItem(Items, Name, TypeName);
}

// ---------------------------------------------------------------------------------------
// Symbol predicates

bool TQNProjectIndex::SymbolIsClassMember(const TQNSymbol* Symbol)
{
    if (!Symbol)
        return false;
    // States, functions and operators count as class members but not as struct members; parameters
    // and locals are never members.
    switch (Symbol->Kind) {
    case uskStruct:
    case uskEnum:
    case uskEnumTag:
    case uskState:
    case uskFunction:
    case uskOperator:
    case uskVariable:
    case uskConst:
        return true;
    default:
        return false;
    }
}

bool TQNProjectIndex::SymbolIsStructMember(const TQNSymbol* Symbol)
{
    if (!Symbol)
        return false;
    // Struct members are nested types, enum tags, variables and consts; functions, operators and
    // states are excluded.
    switch (Symbol->Kind) {
    case uskStruct:
    case uskEnum:
    case uskEnumTag:
    case uskVariable:
    case uskConst:
        return true;
    default:
        return false;
    }
}

bool TQNProjectIndex::SymbolIsCallableMember(const TQNSymbol* Symbol)
{
    return Symbol && (Symbol->Kind == uskFunction || Symbol->Kind == uskOperator);
}

bool TQNProjectIndex::SymbolIsIteratorFunction(const TQNSymbol* Symbol)
{
    const QString word = QStringLiteral("iterator");
    // A function counts as an iterator when "iterator" appears as a whole identifier token in its
    // type name or its declaration text.
    return SymbolIsCallableMember(Symbol) && Symbol->Kind == uskFunction &&
           (TextHasIdentifierWord(Symbol->TypeName, word) || TextHasIdentifierWord(Symbol->DeclarationText, word));
}

bool TQNProjectIndex::SymbolMatchesOwnerClass(const TQNSymbol* Symbol, const QString& ClassName)
{
    return Symbol && Symbol->NormalizedOwnerClassName() == ClassKey(ClassName);
}

bool TQNProjectIndex::SymbolMatchesOwnerStruct(const TQNSymbol* Symbol, const TQNSymbol* StructSymbol)
{
    // A struct's members are recorded with the struct's name as their owner state name, within the
    // struct's owner class.
    return Symbol && StructSymbol && Symbol->NormalizedOwnerClassName() == StructSymbol->NormalizedOwnerClassName() &&
           Symbol->NormalizedOwnerStateName() == StructSymbol->NormalizedName;
}

bool TQNProjectIndex::TextHasIdentifierWord(const QString& Text, const QString& Word)
{
    const QString trimmed = Text.trimmed();
    const QString word = TQNLexer::NormalizeIdentifier(Word);
    if (trimmed.isEmpty() || word.isEmpty())
        return false;
    // Lexing the text matches whole identifier tokens only, so a longer identifier that merely
    // contains the word does not count.
    TQNLexer lexer(trimmed);
    for (TQNToken token = lexer.NextToken(); token.Kind != utkEndOfFile; token = lexer.NextToken())
        if (token.Kind == utkIdentifier && token.LowerText == word)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Lookups

bool TQNProjectIndex::FindClass(const QString& ClassName, const TQNSymbol*& Symbol)
{
    // Looked up by the class part of the name; EnsureClassIndexedInternal and the auto-load flag
    // are handed to FindLoadingOnMiss for a miss, so this call may load files.
    return FindLoadingOnMiss(
        mClassSymbols, QNExtractClassNameFromQualifiedName(ClassName), bAutoLoadClassesFromKnownDirectories,
        [this](const QString& Name) { return EnsureClassIndexedInternal(Name); }, Symbol);
}

bool TQNProjectIndex::FindParsedFileByClass(const QString& ClassName, const TQNParsedFile*& ParsedFile)
{
    return FindLoadingOnMiss(
        mClassFiles, QNExtractClassNameFromQualifiedName(ClassName), bAutoLoadClassesFromKnownDirectories,
        [this](const QString& Name) { return EnsureClassIndexedInternal(Name); }, ParsedFile);
}

bool TQNProjectIndex::FindType(const QString& TypeName, const TQNSymbol*& Symbol)
{
    // Types go through TypeLookupName and EnsureTypeIndexedInternal instead, so this path may also
    // load files.
    return FindLoadingOnMiss(
        mTypeSymbols, TypeLookupName(TypeName), bAutoLoadClassesFromKnownDirectories,
        [this](const QString& Name) { return EnsureTypeIndexedInternal(Name); }, Symbol);
}

bool TQNProjectIndex::FindParsedFileByType(const QString& TypeName, const TQNParsedFile*& ParsedFile)
{
    return FindLoadingOnMiss(
        mTypeFiles, TypeLookupName(TypeName), bAutoLoadClassesFromKnownDirectories,
        [this](const QString& Name) { return EnsureTypeIndexedInternal(Name); }, ParsedFile);
}

QString TQNProjectIndex::GetParentClassName(const QString& ClassName)
{
    const TQNParsedFile* file = nullptr;
    // An empty string means the class is unknown or names no parent.
    return FindParsedFileByClass(ClassName, file) ? file->ParentClassName : QString();
}

bool TQNProjectIndex::FindSymbolInClass(const QString& ClassName, const QString& SymbolName, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const TQNParsedFile* file = nullptr;
    if (!FindParsedFileByClass(ClassName, file))
        return false;
    // Only symbols whose owner class is this class qualify; parents are not searched here.
    Symbol = FindFirstSymbol(file, TQNLexer::NormalizeIdentifier(SymbolName), [&](const TQNSymbol* Candidate) {
        return SymbolIsClassMember(Candidate) && SymbolMatchesOwnerClass(Candidate, ClassName);
    });
    return Symbol != nullptr;
}

bool TQNProjectIndex::FindSymbolInClassOrParents(const QString& ClassName, const QString& SymbolName,
                                                 const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    return WalkClassChain(*this, ClassName,
                          [&](const QString& Current) { return FindSymbolInClass(Current, SymbolName, Symbol); });
}

bool TQNProjectIndex::FindSymbolInTypeOrParents(const QString& TypeName, const QString& SymbolName,
                                                const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    // Built-in container types have no members to find.
    if (QNIsCompilerBuiltinContainerTypeName(TypeName))
        return false;
    const TQNSymbol* type = nullptr;
    // A name that is not a known type is tried as a class scope with no state.
    if (!FindType(TypeName, type))
        return FindSymbolInScope(TypeName, QString(), SymbolName, Symbol);

    const QString wanted = TQNLexer::NormalizeIdentifier(SymbolName);
    switch (type->Kind) {
    case uskClass:
        // A member used through a value of the class: its states' functions are not members.
        return FindSymbolInScope(type->Name, QString(), SymbolName, Symbol);
    case uskEnum: {
        const TQNParsedFile* file = nullptr;
        const QString enumName = type->NormalizedName;
        // Enum tags are found in the file that declares the enum, matched by the enum name stored
        // in each tag's TypeName.
        if (FindParsedFileByType(type->Name, file))
            Symbol = FindFirstSymbol(file, wanted, [&](const TQNSymbol* Candidate) {
                return Candidate->Kind == uskEnumTag && TQNLexer::NormalizeIdentifier(Candidate->TypeName) == enumName;
            });
        return Symbol != nullptr;
    }
    case uskStruct: {
        // Parent structs are found by name through the whole index, not within the class.
        TVisitedNames visited;
        QString current = type->Name;
        // Each struct in the chain is searched in its own file; a repeated name, an unknown type
        // or a non-struct stops the walk with false.
        while (visited.Enter(TQNLexer::NormalizeIdentifier(current))) {
            const TQNSymbol* structSymbol = nullptr;
            const TQNParsedFile* file = nullptr;
            if (!FindType(current, structSymbol) || structSymbol->Kind != uskStruct)
                return false;
            if (FindParsedFileByType(current, file))
                Symbol = FindFirstSymbol(file, wanted, [&](const TQNSymbol* Candidate) {
                    return SymbolIsStructMember(Candidate) && SymbolMatchesOwnerStruct(Candidate, structSymbol);
                });
            if (Symbol)
                return true;
            current = QNCleanTypeNameForCompatibility(structSymbol->TypeName);
        }
        return false;
    }
    default:
        return false;
    }
}

bool TQNProjectIndex::FindEnumTagInEnum(const QString& EnumName, const QString& TagName, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const TQNSymbol* enumSymbol = nullptr;
    if (!FindType(EnumName, enumSymbol) || enumSymbol->Kind != uskEnum)
        return false;
    // Symbol is cleared on any failure so callers never see a symbol of the wrong kind.
    if (FindSymbolInTypeOrParents(enumSymbol->Name, TagName, Symbol) && Symbol->Kind == uskEnumTag)
        return true;
    Symbol = nullptr;
    return false;
}

bool TQNProjectIndex::FindUniqueEnumTag(const QString& TagName, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const QString wanted = TQNLexer::NormalizeIdentifier(TagName);
    if (wanted.isEmpty())
        return false;
    const TNamedSymbols* named = NamedSymbols(wanted);
    // Succeeds only when exactly one enum tag in the whole index has the name; a tag name shared
    // by two enums is treated as not found.
    if (named && named->EnumTags.size() == 1)
        Symbol = named->EnumTags.front();
    return Symbol != nullptr;
}

bool TQNProjectIndex::FindFunctionInClassOrParents(const QString& ClassName, const QString& FunctionName,
                                                   const TQNSymbol*& Symbol)
{
    return FindMemberAlongClassChain(
        *this, ClassName, FunctionName,
        [](const TQNSymbol* Candidate) {
            // Only functions and operators declared outside any state qualify.
            return SymbolIsCallableMember(Candidate) && Candidate->OwnerStateName().isEmpty();
        },
        Symbol);
}

bool TQNProjectIndex::FindStaticFunctionInClassOrParents(const QString& ClassName, const QString& FunctionName,
                                                         const TQNSymbol*& Symbol)
{
    return FindMemberAlongClassChain(
        *this, ClassName, FunctionName,
        [](const TQNSymbol* Candidate) {
            // Only static functions declared outside any state qualify.
            return Candidate->Kind == uskFunction && Candidate->bStatic && Candidate->OwnerStateName().isEmpty();
        },
        Symbol);
}

bool TQNProjectIndex::FindStateInClassOrParents(const QString& ClassName, const QString& StateName,
                                                const TQNSymbol*& Symbol)
{
    return FindMemberAlongClassChain(
        *this, ClassName, StateName, [](const TQNSymbol* Candidate) { return Candidate->Kind == uskState; }, Symbol);
}

bool TQNProjectIndex::FindStateSuperStart(const QString& ClassName, const QString& StateName, QString& SuperClassName,
                                          QString& SuperStateName, bool& bUseStateScope)
{
    SuperClassName.clear();
    SuperStateName.clear();
    bUseStateScope = false;
    const TQNSymbol* state = nullptr;
    // Three cases: a state with a parent state starts at that parent in the same class; a state
    // without one starts at the same-named state of a parent class, e.g. B.Idle with A.Idle gives
    // A.Idle; otherwise the plain parent class without state scope.
    if (!StateName.isEmpty() && FindStateInClassOrParents(ClassName, StateName, state)) {
        // Copies: the lookups below may load files.
        const QString ownerClass = state->OwnerClassName();
        const QString stateName = state->Name;
        const QString parentState = state->TypeName;
        if (!parentState.isEmpty()) {
            SuperClassName = ownerClass;
            SuperStateName = parentState;
            bUseStateScope = true;
            return true;
        }
        const QString parentClass = GetParentClassName(ownerClass);
        const TQNSymbol* inherited = nullptr;
        if (!parentClass.isEmpty() && FindStateInClassOrParents(parentClass, stateName, inherited)) {
            SuperClassName = inherited->OwnerClassName();
            SuperStateName = inherited->Name;
            bUseStateScope = true;
            return true;
        }
    }
    SuperClassName = GetParentClassName(ClassName);
    // False only when the fallback finds no parent class.
    return !SuperClassName.isEmpty();
}

bool TQNProjectIndex::FindSuperFunctionForContext(const QString& ClassName, const QString& StateName,
                                                  const QString& FunctionName, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    QString superClass;
    QString superState;
    bool bUseStateScope = false;
    if (!FindStateSuperStart(ClassName, StateName, superClass, superState, bUseStateScope))
        return false;
    // Without a state scope, only class-level functions of the super class and its parents are
    // searched.
    if (!bUseStateScope)
        return FindFunctionInClassOrParents(superClass, FunctionName, Symbol);
    // The compiler looks the name up from the state where the super search starts: along that
    // state's chain, then in the class that declares the state (outside states) and its
    // parents. So a parent class whose state lacks the function gives its own.
    const TQNSymbol* start = nullptr;
    // When the state cannot be found again, the super class itself is used as the owner.
    const QString owner =
        FindStateInClassOrParents(superClass, superState, start) ? start->OwnerClassName() : superClass;
    return FindFunctionInScope(owner, superState, FunctionName, Symbol);
}

bool TQNProjectIndex::FindSymbolInScope(const QString& ClassName, const QString& StateName, const QString& SymbolName,
                                        const TQNSymbol*& Symbol)
{
    // Returns the first class member found along the scope chain that starts at StateName in
    // ClassName.
    return FindMemberAlongScopeChain(*this, ClassName, StateName, SymbolName, &TQNProjectIndex::SymbolIsClassMember,
                                     Symbol);
}

bool TQNProjectIndex::FindFunctionInScope(const QString& ClassName, const QString& StateName,
                                          const QString& FunctionName, const TQNSymbol*& Symbol)
{
    // Same scope walk as FindSymbolInScope, but only functions and operators qualify.
    return FindMemberAlongScopeChain(*this, ClassName, StateName, FunctionName,
                                     &TQNProjectIndex::SymbolIsCallableMember, Symbol);
}

void TQNProjectIndex::CollectFunctionsInScope(const QString& ClassName, const QString& StateName,
                                              const QString& FunctionName, TQNSymbolRefList* Functions)
{
    // Unlike the Find lookups, this keeps every matching function along the whole scope chain,
    // nearest scope first, so overrides and their ancestors all appear.
    if (!Functions)
        return;
    Functions->clear();
    const QString wanted = TQNLexer::NormalizeIdentifier(FunctionName);
    if (wanted.isEmpty())
        return;
    // Loading a class on the way adds a file but never replaces one: what is collected stays valid.
    WalkScopeChain(*this, ClassName, StateName,
                   [&](const QString& OwnerKey, const QString& StateKey, const TQNParsedFile* File) {
                       if (File)
                           for (const auto& symbol : File->Symbols)
                               if (symbol->NormalizedName == wanted && SymbolIsCallableMember(symbol.get()) &&
                                   SymbolIsInScope(symbol.get(), OwnerKey, StateKey))
                                   Functions->push_back(symbol.get());
                       // Returning false keeps the walker going to the end of the chain.
                       return false;
                   });
}

bool TQNProjectIndex::FindDefaultValueInClass(const QString& ClassName, const QString& PropertyName,
                                              const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const QString wanted = TQNLexer::NormalizeIdentifier(PropertyName);
    const TQNParsedFile* file = nullptr;
    // Only the class's own default values are searched; an empty name never matches.
    if (wanted.isEmpty() || !FindParsedFileByClass(ClassName, file))
        return false;
    // The last assignment in the text is the one that counts.
    for (auto it = file->DefaultValues.rbegin(); it != file->DefaultValues.rend(); ++it) {
        if ((*it)->NormalizedName == wanted) {
            Symbol = it->get();
            return true;
        }
    }
    return false;
}

bool TQNProjectIndex::FindDefaultValueInClassOrParents(const QString& ClassName, const QString& PropertyName,
                                                       const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    // The nearest class with an assignment wins, since the walk stops at the first match.
    return WalkClassChain(*this, ClassName, [&](const QString& Current) {
        return FindDefaultValueInClass(Current, PropertyName, Symbol);
    });
}

bool TQNProjectIndex::FindSymbolByName(const QString& SymbolName, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const QString wanted = TQNLexer::NormalizeIdentifier(SymbolName);
    if (wanted.isEmpty())
        return false;
    // Returns the first symbol with the name in the order it was added to the table; parameters,
    // locals and resources are never in it.
    const TNamedSymbols* named = NamedSymbols(wanted);
    if (named && !named->Symbols.empty())
        Symbol = named->Symbols.front();
    return Symbol != nullptr;
}

const TQNProjectIndex::TNamedSymbols* TQNProjectIndex::NamedSymbols(const QString& NormalizedName)
{
    // Every name lookup first adds symbols of any files queued since the last one.
    PrepareIndexWideLookups();
    const auto found = mNamedSymbols.constFind(NormalizedName);
    return found == mNamedSymbols.cend() ? nullptr : &found.value();
}

void TQNProjectIndex::PrepareIndexWideLookups()
{
    // Each queued file is added once and the queue is then emptied, so repeated calls cost nothing
    // until more files are queued.
    for (const TQNParsedFile* file : mFilesToName) {
        for (const auto& symbol : file->Symbols) {
            const TQNSymbolKind kind = symbol->Kind;
            if (kind == uskParameter || kind == uskLocalVariable || QNSymbolKindIsResource(kind))
                continue;
            TNamedSymbols& named = mNamedSymbols[symbol->NormalizedName];
            named.Symbols.push_back(symbol.get());
            if (kind == uskEnumTag)
                named.EnumTags.push_back(symbol.get());
        }
    }
    mFilesToName.clear();
}

void TQNProjectIndex::ForgetNamedSymbolsOfFile(const TQNParsedFile* File)
{
    // A file still in the queue was never added, so removing it from the queue is enough.
    if (!File || mFilesToName.erase(File) > 0)
        return; // never named
    for (const auto& symbol : File->Symbols) {
        const auto found = mNamedSymbols.find(symbol->NormalizedName);
        if (found == mNamedSymbols.end())
            continue;
        found->Symbols.removeAll(symbol.get());
        found->EnumTags.removeAll(symbol.get());
        // EnumTags only ever holds symbols that are also in Symbols, so an entry with no Symbols
        // left has no tags either and can be dropped.
        if (found->Symbols.empty())
            mNamedSymbols.erase(found);
    }
}
