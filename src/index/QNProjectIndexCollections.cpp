/*
 * Builds completion lists, class trees, signatures and hover hints from the parsed symbols held by
 * TQNProjectIndex. Member collectors scan the parsed file of one class, keeping symbols whose
 * owner matches and that a predicate accepts. The "OrParents" variants run the same collector once
 * per class along WalkClassChain. Structs follow their TypeName to a parent struct, and enums list
 * their tags. A member's doc comment may come from a same-named member of an ancestor, found
 * through a lazily extended ancestor chain and a per-file name table; both caches are dropped when
 * mParsedFilesStamp changes. Type items for builtin and known types are cached against
 * mKnownTypesStamp.
 */
#include "QNProjectIndexPrivate.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

using namespace QNProjectIndexDetail;

// ---------------------------------------------------------------------------------------
// Collections, signatures and hints

namespace {

// Empties the list, then appends the items CollectOne gives for the class and each
// ancestor, nearest first.
template <class TCollectOne>
void CollectAlongClassChain(TQNProjectIndex& Index, const QString& ClassName, TQNCompletionItemList& Items,
                            TCollectOne&& CollectOne)
{
    // Cleared first, so an unknown class gives an empty list rather than a previous request's
    // items.
    Items.clear();
    // One scratch list is reused for every class, so each class's items are appended as a group,
    // in walk order.
    TQNCompletionItemList scratch;
    WalkClassChain(Index, ClassName, [&](const QString& Current) {
        CollectOne(Current, scratch);
        for (auto& item : scratch)
            Items.push_back(std::move(item));
        scratch.clear();
        // Every callback in this file returns false after handling its class.
        return false;
    });
}

// The parent class name comes from the parsed file, not the symbol. ClassFile may be null when
// mClassFiles has no entry for the key; the record then has no parent and looks like a root class.
std::unique_ptr<TQNClassTreeInfo> MakeClassTreeInfo(const TQNSymbol* ClassSymbol, const TQNParsedFile* ClassFile)
{
    auto info = std::make_unique<TQNClassTreeInfo>();
    info->ClassName = ClassSymbol->Name;
    info->SourceFileName = ClassSymbol->SourceFileName();
    info->DeclarationText = ClassSymbol->DeclarationText;
    info->DocComment = ClassSymbol->DocComment();
    info->Line = ClassSymbol->Line;
    info->Column = ClassSymbol->Column;
    if (ClassFile) {
        info->ParentClassName = ClassFile->ParentClassName;
        // The symbol's own file name wins, and the file's name is used only when the symbol has
        // none.
        if (info->SourceFileName.isEmpty())
            info->SourceFileName = ClassFile->SourceFileName;
    }
    return info;
}

// Whether the line lies in the function: within its body's fold range when it has one,
// otherwise (a declaration without a body, or a body left open) before the next
// declaration outside any function.
bool LineIsInFunction(const TQNParsedFile& File, std::size_t FunctionIndex, std::int32_t Line)
{
    // FunctionIndex must index a symbol of File; the callers pass an index found in the same list.
    const TQNSymbol& function = *File.Symbols[FunctionIndex];
    if (Line < function.Line)
        return false;
    // The first function fold range that spans the declaration line and has the same normalised
    // name decides. Its end line closes the function.
    for (const auto& range : File.CodeFoldRanges)
        if (range->Kind == ufkFunction && range->StartLine <= function.Line && range->EndLine >= function.Line &&
            TQNLexer::NormalizeIdentifier(range->Name) == function.NormalizedName)
            return Line <= range->EndLine;
    for (std::size_t i = FunctionIndex + 1; i < File.Symbols.size(); ++i) {
        const TQNSymbol& next = *File.Symbols[i];
        if (next.Kind != uskParameter && next.Kind != uskLocalVariable)
            return Line < next.Line;
    }
    // No later declaration: the function is taken to run to the end of the file.
    return true;
}

// The last function or operator declared at or before the line, when the line lies in it.
const TQNSymbol* FindFunctionAtLine(const TQNParsedFile& File, std::int32_t Line)
{
    // The list size marks "none found". The scan keeps the last matching symbol in list order.
    std::size_t found = File.Symbols.size();
    for (std::size_t i = 0; i < File.Symbols.size(); ++i) {
        const TQNSymbol& symbol = *File.Symbols[i];
        if ((symbol.Kind == uskFunction || symbol.Kind == uskOperator) && symbol.Line <= Line)
            found = i;
    }
    // Only that last candidate is tested. A line after its end, such as one between two functions,
    // yields null and no earlier function is tried.
    if (found == File.Symbols.size() || !LineIsInFunction(File, found, Line))
        return nullptr;
    return File.Symbols[found].get();
}

} // namespace

// Symbols that are not class members add nothing. Callables get a signature, and the doc comment
// may be inherited from an ancestor's member.
void TQNProjectIndex::AddCompletionItemFromSymbol(TQNCompletionItemList& Items, const TQNSymbol* Symbol)
{
    if (!SymbolIsClassMember(Symbol))
        return;
    auto item = std::make_unique<TQNCompletionItem>(QNCompletionItemFromSymbol(*Symbol));
    if (SymbolIsCallableMember(Symbol))
        BuildFunctionSignature(Symbol, item->SignatureText);
    item->DocComment = GetBestDocCommentForSymbol(Symbol);
    // Called after SignatureText and DocComment are filled in.
    item->ConfigureCallableInsertBehavior();
    Items.push_back(std::move(item));
}

// A null item is ignored. Otherwise the item is copied, so the list owns its own instance.
void TQNProjectIndex::AddCompletionItemCopy(TQNCompletionItemList& Items, const TQNCompletionItem* Item)
{
    if (Item)
        Items.push_back(std::make_unique<TQNCompletionItem>(*Item));
}

// Names come from known class files first, then from class symbols. Duplicates are dropped
// case-insensitively, so the first spelling seen is kept. The result is sorted without regard to
// case.
void TQNProjectIndex::CollectClassNames(QStringList* Items) const
{
    if (!Items)
        return;
    Items->clear();
    QSet<QString> seen;
    const auto add = [&](const QString& Name) {
        // Lower-cased, so "Actor" and "actor" count as one name and an empty name is skipped.
        const QString key = Name.toLower();
        if (key.isEmpty() || seen.contains(key))
            return;
        seen.insert(key);
        Items->append(Name);
    };
    for (auto it = mKnownClassFiles.cbegin(); it != mKnownClassFiles.cend(); ++it)
        add(ScriptClassName(it.value()));
    for (const TQNSymbol* symbol : mClassSymbols)
        add(symbol->Name);
    std::sort(Items->begin(), Items->end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
}

// Lists the navigable declarations of every parsed file: types, states, functions and operators.
// Every other kind is skipped by the switch.
void TQNProjectIndex::CollectNavigationSymbols(TQNCompletionItemList* Items) const
{
    if (!Items)
        return;
    Items->clear();
    for (const auto& [key, file] : mFiles) {
        for (const auto& symbol : file->Symbols) {
            switch (symbol->Kind) {
            case uskClass:
            case uskStruct:
            case uskEnum:
            case uskState:
            case uskFunction:
            case uskOperator:
                break;
            default:
                continue;
            }
            // The symbol's own file name is preferred. The file's name is used only when the
            // symbol has none.
            const QString& fileName =
                symbol->SourceFileName().isEmpty() ? file->SourceFileName : symbol->SourceFileName();
            if (fileName.isEmpty() || fileName.startsWith(QLatin1Char('<')))
                continue;
            auto item = std::make_unique<TQNCompletionItem>(QNCompletionItemFromSymbol(*symbol));
            item->SourceFileName = fileName;
            // A state member shows its owner as Class.State; for example, owner "Pawn" with state
            // "Idle" becomes "Pawn.Idle".
            if (!symbol->OwnerStateName().isEmpty())
                item->OwnerClassName += QLatin1Char('.') + symbol->OwnerStateName();
            Items->push_back(std::move(item));
        }
    }
}

// One record per class symbol of kind uskClass. The parsed file is looked up under the same key in
// mClassFiles.
void TQNProjectIndex::CollectClassTreeItems(TQNClassTreeInfoList* Items) const
{
    if (!Items)
        return;
    Items->clear();
    for (auto it = mClassSymbols.cbegin(); it != mClassSymbols.cend(); ++it)
        if (it.value()->Kind == uskClass)
            Items->push_back(MakeClassTreeInfo(it.value(), mClassFiles.value(it.key())));
}

// Collects direct and indirect subclasses: every class whose parent chain reaches the base class.
// The base itself is left out.
void TQNProjectIndex::CollectDescendantClasses(const QString& AClassName, TQNClassTreeInfoList* Items) const
{
    if (!Items)
        return;
    Items->clear();
    // A qualified name is cut to its class name and normalised. An empty result yields an empty
    // list.
    const QString baseKey = TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(AClassName));
    if (baseKey.isEmpty())
        return;
    TQNClassTreeInfoList records;
    CollectClassTreeItems(&records);
    // QHash::insert replaces, so when two records share a normalised name, the later one is used
    // for the walk.
    QHash<QString, const TQNClassTreeInfo*> byName;
    for (const auto& record : records)
        byName.insert(TQNLexer::NormalizeIdentifier(record->ClassName), record.get());
    for (const auto& record : records) {
        if (TQNLexer::NormalizeIdentifier(record->ClassName) == baseKey)
            continue;
        TVisitedNames visited;
        const TQNClassTreeInfo* current = record.get();
        // Walks up the parents until one matches the base. Example: C extends B extends A, base A.
        // For C the parent B misses, current becomes B, and its parent A matches, so C is added.
        while (current) {
            const QString parentKey =
                TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(current->ParentClassName));
            if (parentKey == baseKey) {
                Items->push_back(std::make_unique<TQNClassTreeInfo>(*record));
                break;
            }
            // An empty parent ends the walk, and so does a parent already visited on this record's
            // walk, which stops cycles. A parent with no record makes byName.value return null,
            // ending the loop.
            if (parentKey.isEmpty() || !visited.Enter(parentKey))
                break;
            current = byName.value(parentKey);
        }
    }
}

void TQNProjectIndex::CollectTypeCompletionItems(TQNCompletionItemList* Items) const
{
    if (!Items)
        return;
    Items->clear();
    // The builtin and known type items change only with the known type names: built once
    // and copied per request.
    if (!bKnownTypeItemsValid || mKnownTypeItemsStamp != mKnownTypesStamp) {
        // Both the list and its key set are rebuilt together, so keys always describe exactly the
        // cached items.
        mKnownTypeItems.clear();
        mKnownTypeItemKeys.clear();
        // Builtin types are added first, so their keys block a known type of the same normalised
        // name.
        QNAddCompilerBuiltinTypeCompletionItems(&mKnownTypeItems, &mKnownTypeItemKeys);
        for (auto it = mKnownTypeFiles.cbegin(); it != mKnownTypeFiles.cend(); ++it) {
            QString name = mKnownTypeNames.value(it.key());
            // Without a recorded name, the name is derived from the file name.
            if (name.isEmpty())
                name = ScriptClassName(it.value());
            const QString key = TQNLexer::NormalizeIdentifier(name);
            if (key.isEmpty() || mKnownTypeItemKeys.contains(key))
                continue;
            mKnownTypeItemKeys.insert(key);
            auto item = std::make_unique<TQNCompletionItem>();
            item->Name = name;
            // A key with no recorded kind is treated as a class.
            item->Kind = mKnownTypeKinds.value(it.key(), uskClass);
            item->SourceFileName = it.value();
            mKnownTypeItems.push_back(std::move(item));
        }
        mKnownTypeItemsStamp = mKnownTypesStamp;
        bKnownTypeItemsValid = true;
    }
    Items->reserve(mKnownTypeItems.size());
    // Each request gets copies, so callers may move or change items without touching the cache.
    for (const auto& item : mKnownTypeItems)
        Items->push_back(std::make_unique<TQNCompletionItem>(*item));
    QSet<QString> seen;
    for (const TQNSymbol* symbol : mTypeSymbols) {
        const QString& key = symbol->NormalizedName;
        // Type symbols whose key matches a builtin or known type are skipped. Among the symbols,
        // the first with a given key in mTypeSymbols order wins.
        if (key.isEmpty() || mKnownTypeItemKeys.contains(key) || seen.contains(key))
            continue;
        seen.insert(key);
        auto item = std::make_unique<TQNCompletionItem>(QNCompletionItemFromSymbol(*symbol));
        Items->push_back(std::move(item));
    }
}

namespace {

// Empties the list, then adds an item for every symbol of the class's file that the class
// owns and Accept takes, in declaration order.
template <class TAccept>
void CollectClassMembers(TQNProjectIndex& Index, const QString& ClassName, TQNCompletionItemList& Items,
                         TAccept&& Accept)
{
    // An unknown class, or one whose file cannot be found, leaves the list empty.
    Items.clear();
    const TQNParsedFile* file = nullptr;
    if (!Index.FindParsedFileByClass(ClassName, file))
        return;
    // ClassKey gives the form compared against each symbol's NormalizedOwnerClassName.
    const QString owner = ClassKey(ClassName);
    // Building an item may load other files; this one stays in place.
    for (const auto& symbol : file->Symbols)
        if (symbol->NormalizedOwnerClassName() == owner && Accept(symbol.get()))
            Index.AddCompletionItemFromSymbol(Items, symbol.get());
}

// Accepts callable members that no state owns, so state versions of a function are left out.
bool IsFunctionOutsideStates(const TQNSymbol* Symbol)
{
    return TQNProjectIndex::SymbolIsCallableMember(Symbol) && Symbol->OwnerStateName().isEmpty();
}

// Like IsFunctionOutsideStates, but for iterator functions.
bool IsIteratorOutsideStates(const TQNSymbol* Symbol)
{
    return TQNProjectIndex::SymbolIsIteratorFunction(Symbol) && Symbol->OwnerStateName().isEmpty();
}

} // namespace

void TQNProjectIndex::CollectSymbolsForClass(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectClassMembers(*this, ClassName, Items, [](const TQNSymbol*) { return true; });
}

void TQNProjectIndex::CollectSymbolsForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectAlongClassChain(*this, ClassName, Items, [this](const QString& Current, TQNCompletionItemList& Scratch) {
        CollectSymbolsForClass(Current, Scratch);
    });
}

// Works only when the name resolves to a struct and the file holding it is found.
// SymbolMatchesOwnerStruct picks that struct's members.
void TQNProjectIndex::CollectSymbolsForStruct(const QString& StructName, TQNCompletionItemList& Items)
{
    Items.clear();
    const TQNSymbol* structSymbol = nullptr;
    const TQNParsedFile* file = nullptr;
    if (!FindType(StructName, structSymbol) || structSymbol->Kind != uskStruct ||
        !FindParsedFileByType(StructName, file))
        return;
    for (const auto& symbol : file->Symbols)
        if (SymbolMatchesOwnerStruct(symbol.get(), structSymbol))
            AddCompletionItemFromSymbol(Items, symbol.get());
}

void TQNProjectIndex::CollectSymbolsForStructOrParents(const QString& StructName, TQNCompletionItemList& Items)
{
    Items.clear();
    TVisitedNames visited;
    TQNCompletionItemList scratch;
    QString current = QNExtractClassNameFromQualifiedName(QNCleanTypeNameForCompatibility(StructName));
    // The loop stops at an empty parent, a repeated name (a cycle), or a parent that is not a
    // known struct. Each struct's members are appended, nearest first.
    while (!current.isEmpty() && visited.Enter(TQNLexer::NormalizeIdentifier(current))) {
        const TQNSymbol* structSymbol = nullptr;
        if (!FindType(current, structSymbol) || structSymbol->Kind != uskStruct)
            break;
        // The parent name is copied before collecting, since building items may load files.
        const QString parent = QNCleanTypeNameForCompatibility(structSymbol->TypeName);
        CollectSymbolsForStruct(current, scratch);
        for (auto& item : scratch)
            Items.push_back(std::move(item));
        current = parent;
    }
}

// Tags are matched by their TypeName against the enum's normalised name, within the enum's own
// file.
void TQNProjectIndex::CollectEnumTagsForEnum(const QString& EnumName, TQNCompletionItemList& Items)
{
    Items.clear();
    const TQNSymbol* enumSymbol = nullptr;
    const TQNParsedFile* file = nullptr;
    if (!FindType(EnumName, enumSymbol) || enumSymbol->Kind != uskEnum || !FindParsedFileByType(EnumName, file))
        return;
    for (const auto& symbol : file->Symbols)
        if (symbol->Kind == uskEnumTag && TQNLexer::NormalizeIdentifier(symbol->TypeName) == enumSymbol->NormalizedName)
            AddCompletionItemFromSymbol(Items, symbol.get());
}

void TQNProjectIndex::CollectSymbolsForTypeOrParents(const QString& TypeName, TQNCompletionItemList& Items)
{
    // When the builtin helper reports that it handled the type, its result is returned as is, and
    // no project lookup is made.
    if (QNAddCompilerBuiltinContainerMemberCompletionItems(TypeName, &Items))
        return;
    Items.clear();
    const TQNSymbol* type = nullptr;
    // A name FindType does not know is still tried as a class.
    if (!FindType(TypeName, type)) {
        CollectSymbolsForClassOrParents(TypeName, Items);
        return;
    }
    // The found symbol's spelling is used for the lookups that follow.
    const QString name = type->Name;
    switch (type->Kind) {
    case uskClass:
        CollectSymbolsForClassOrParents(name, Items);
        break;
    case uskStruct:
        CollectSymbolsForStructOrParents(name, Items);
        break;
    case uskEnum:
        CollectEnumTagsForEnum(name, Items);
        break;
    // Other kinds of type have no members to list, so the list stays empty.
    default:
        break;
    }
}

void TQNProjectIndex::CollectFunctionsForClass(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectClassMembers(*this, ClassName, Items, IsFunctionOutsideStates);
}

void TQNProjectIndex::CollectFunctionsForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectAlongClassChain(*this, ClassName, Items, [this](const QString& Current, TQNCompletionItemList& Scratch) {
        CollectFunctionsForClass(Current, Scratch);
    });
}

void TQNProjectIndex::CollectStaticFunctionsForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectAlongClassChain(*this, ClassName, Items, [this](const QString& Current, TQNCompletionItemList& Scratch) {
        CollectClassMembers(*this, Current, Scratch, [](const TQNSymbol* Symbol) {
            // Only plain functions marked static, not operators, and only those outside states.
            return Symbol->Kind == uskFunction && Symbol->bStatic && Symbol->OwnerStateName().isEmpty();
        });
    });
}

void TQNProjectIndex::CollectIteratorFunctionsForClass(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectClassMembers(*this, ClassName, Items, IsIteratorOutsideStates);
}

void TQNProjectIndex::CollectIteratorFunctionsForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectAlongClassChain(*this, ClassName, Items, [this](const QString& Current, TQNCompletionItemList& Scratch) {
        CollectIteratorFunctionsForClass(Current, Scratch);
    });
}

void TQNProjectIndex::CollectFunctionsForStateChain(const QString& ClassName, const QString& StateName,
                                                    TQNCompletionItemList& Items)
{
    Items.clear();
    // Visits each owner class and state pair along the state chain. File may be null for a pair,
    // which then adds nothing.
    WalkStateChain(*this, QNExtractClassNameFromQualifiedName(ClassName), StateName,
                   [&](const QString& OwnerKey, const QString& StateKey, const TQNParsedFile* File) {
                       if (File)
                           for (const auto& symbol : File->Symbols)
                               if (SymbolIsCallableMember(symbol.get()) &&
                                   SymbolIsInState(symbol.get(), OwnerKey, StateKey))
                                   AddCompletionItemFromSymbol(Items, symbol.get());
                       return false;
                   });
}

void TQNProjectIndex::CollectSuperFunctionsForContext(const QString& ClassName, const QString& StateName,
                                                      TQNCompletionItemList& Items)
{
    Items.clear();
    QString superClass;
    QString superState;
    bool bUseStateScope = false;
    // FindStateSuperStart picks where lookups through super begin, and whether they stay within
    // states. When it fails, the list stays empty.
    if (!FindStateSuperStart(ClassName, StateName, superClass, superState, bUseStateScope))
        return;
    if (bUseStateScope)
        CollectFunctionsForStateChain(superClass, superState, Items);
    else
        CollectFunctionsForClassOrParents(superClass, Items);
}

void TQNProjectIndex::CollectStatesForClass(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectClassMembers(*this, ClassName, Items, [](const TQNSymbol* Symbol) { return Symbol->Kind == uskState; });
}

void TQNProjectIndex::CollectStatesForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectAlongClassChain(*this, ClassName, Items, [this](const QString& Current, TQNCompletionItemList& Scratch) {
        CollectStatesForClass(Current, Scratch);
    });
}

void TQNProjectIndex::CollectSuperClassNames(const QString& ClassName, QStringList* Items)
{
    if (!Items)
        return;
    Items->clear();
    WalkClassChain(*this, ClassName, [&](const QString& Current) {
        const TQNSymbol* classSymbol = nullptr;
        // Uses the class symbol's spelling when one is found, otherwise the name as walked.
        Items->append(FindClass(Current, classSymbol) ? classSymbol->Name : Current);
        return false;
    });
}

// Lists class members along the file's class chain. When the line lies in a function, it adds that
// function's parameters and locals declared at or above the line.
void TQNProjectIndex::CollectVisibleSymbols(const QString& AFileName, std::int32_t Line, TQNCompletionItemList& Items)
{
    Items.clear();
    const TQNParsedFile* file = nullptr;
    if (!FindParsedFileByFileName(AFileName, file))
        return;
    if (!file->ClassName.isEmpty())
        CollectSymbolsForClassOrParents(file->ClassName, Items);
    // Only the function the line lies in: another function's locals are out of scope.
    const TQNSymbol* function = FindFunctionAtLine(*file, Line);
    if (!function)
        return;
    for (const auto& symbol : file->Symbols) {
        // Owner function, state and class must all match. This keeps out same-named functions in
        // another state or class. For example, a local of Tick inside a state is not shown for
        // Tick outside it.
        if ((symbol->Kind != uskParameter && symbol->Kind != uskLocalVariable) || symbol->Line > Line ||
            symbol->NormalizedOwnerFunctionName() != function->NormalizedName ||
            symbol->NormalizedOwnerStateName() != function->NormalizedOwnerStateName() ||
            symbol->NormalizedOwnerClassName() != function->NormalizedOwnerClassName())
            continue;
        auto item = std::make_unique<TQNCompletionItem>(QNCompletionItemFromSymbol(*symbol));
        // Only the symbol's own doc comment is used; locals inherit nothing.
        item->DocComment = symbol->DocComment();
        Items.push_back(std::move(item));
    }
}

// Appends the enum's tags that are not already present by normalised name, and returns how many
// were added. The signature reads "Tag : Owner.Enum", or "Tag : Enum" without an owner; for
// example, tag RED of enum EColor in class Obj gives "RED : Obj.EColor".
std::int32_t TQNProjectIndex::AddEnumTagItems(const TQNSymbol* EnumSymbol, TQNCompletionItemList& Items) const
{
    const TQNParsedFile* file = GetParsedFile(EnumSymbol->SourceFileName());
    // Tags are looked up only in the enum's own parsed file. Without it, nothing is added.
    if (!file)
        return 0;
    QSet<QString> present;
    // Existing item names count as present, so a tag already listed is not added twice.
    for (const auto& item : Items)
        present.insert(TQNLexer::NormalizeIdentifier(item->Name));
    const QString suffix = EnumSymbol->OwnerClassName().isEmpty()
                               ? EnumSymbol->Name
                               : EnumSymbol->OwnerClassName() + QLatin1Char('.') + EnumSymbol->Name;
    std::int32_t added = 0;
    for (const auto& symbol : file->Symbols) {
        if (symbol->Kind != uskEnumTag ||
            TQNLexer::NormalizeIdentifier(symbol->TypeName) != EnumSymbol->NormalizedName ||
            symbol->NormalizedOwnerClassName() != EnumSymbol->NormalizedOwnerClassName() ||
            symbol->NormalizedOwnerStateName() != EnumSymbol->NormalizedOwnerStateName() ||
            present.contains(symbol->NormalizedName))
            continue;
        present.insert(symbol->NormalizedName);
        auto item = std::make_unique<TQNCompletionItem>(QNCompletionItemFromSymbol(*symbol));
        item->InsertText = symbol->Name;
        item->DocComment = symbol->DocComment();
        item->SignatureText = symbol->Name + QStringLiteral(" : ") + suffix;
        Items.push_back(std::move(item));
        ++added;
    }
    return added;
}

// First tries an enum reached through the class chain of the file's class, then a project-wide
// enum of that name. Returns the number of tags added.
std::int32_t TQNProjectIndex::CollectExpectedEnumTagCompletionItems(const QString& AFileName, std::int32_t Line,
                                                                    const QString& ExpectedTypeName,
                                                                    TQNCompletionItemList* Items)
{
    Q_UNUSED(Line);
    if (!Items)
        return 0;
    const QString typeName = QNCleanTypeNameForCompatibility(ExpectedTypeName);
    if (typeName.isEmpty())
        return 0;
    if (bAutoLoadClassesFromKnownDirectories)
        EnsureTypeIndexed(typeName);
    const TQNParsedFile* file = nullptr;
    const TQNSymbol* enumSymbol = nullptr;
    if (FindParsedFileByFileName(AFileName, file) &&
        FindSymbolInClassOrParents(file->ClassName, typeName, enumSymbol) && enumSymbol->Kind == uskEnum) {
        const std::int32_t added = AddEnumTagItems(enumSymbol, *Items);
        // If the class-scoped enum added nothing, for example because every tag was already
        // present, the global lookup is tried next.
        if (added > 0)
            return added;
    }
    if (FindType(typeName, enumSymbol) && enumSymbol->Kind == uskEnum)
        return AddEnumTagItems(enumSymbol, *Items);
    return 0;
}

void TQNProjectIndex::CollectAssignmentCompatibleSymbols(const QString& AFileName, std::int32_t Line,
                                                         const QString& ExpectedTypeName, TQNCompletionItemList* Items)
{
    if (!Items)
        return;
    Items->clear();
    const QString typeName = QNCleanTypeNameForCompatibility(ExpectedTypeName);
    if (typeName.isEmpty())
        return;
    TQNCompletionItemList visible;
    CollectVisibleSymbols(AFileName, Line, visible);
    // Compatible visible items are moved out, and the rest are dropped with the local list.
    for (auto& item : visible)
        if (CompletionItemIsCompatibleWithType(item.get(), typeName))
            Items->push_back(std::move(item));
    if (bAutoLoadClassesFromKnownDirectories)
        EnsureTypeIndexed(typeName);
    if (CollectExpectedEnumTagCompletionItems(AFileName, Line, typeName, Items) > 0)
        return;
    QNAddCompilerBuiltinAssignmentCompletionItems(typeName, Items);
    // An intrinsic type gets only the builtin items. Other types also get None, and a class type
    // gets a Spawn expression too.
    if (QNIsIntrinsicTypeName(typeName))
        return;
    QNAddExpressionCompletionItem(Items, QStringLiteral("None"), typeName);
    const TQNSymbol* type = nullptr;
    if (FindType(typeName, type) && type->Kind == uskClass)
        QNAddExpressionCompletionItem(Items, QStringLiteral("Spawn(class'") + typeName + QStringLiteral("')"),
                                      typeName);
}

// Builds a table per file mapping each normalised name to its symbols. The whole cache is cleared
// when mParsedFilesStamp changes, so a changed set of parsed files is never served from stale
// tables.
const TQNProjectIndex::TSymbolsByName& TQNProjectIndex::SymbolsByName(const TQNParsedFile* File)
{
    if (mSymbolsByNameStamp != mParsedFilesStamp) {
        mSymbolsByName.clear();
        mSymbolsByNameStamp = mParsedFilesStamp;
    }
    const auto found = mSymbolsByName.find(File);
    if (found != mSymbolsByName.end())
        return found->second;
    TSymbolsByName& table = mSymbolsByName[File];
    for (const auto& symbol : File->Symbols)
        table[symbol->NormalizedName].push_back(symbol.get());
    return table;
}

// One chain per owner class, created on first request. All chains are dropped together when the
// parsed files change.
TQNProjectIndex::TAncestorChain& TQNProjectIndex::AncestorChain(const QString& OwnerClassName)
{
    if (mAncestorChainsStamp != mParsedFilesStamp) {
        mAncestorChains.clear();
        mAncestorChainsStamp = mParsedFilesStamp;
    }
    std::unique_ptr<TAncestorChain>& chain = mAncestorChains[OwnerClassName];
    if (!chain) {
        chain = std::make_unique<TAncestorChain>();
        chain->OwnerClassName = OwnerClassName;
        // The owner class is entered first so that a cycle back to it ends the walk.
        chain->Visited.Enter(ClassKey(OwnerClassName));
    }
    return *chain;
}

const TQNProjectIndex::TClassChainStep* TQNProjectIndex::AncestorStep(TAncestorChain& Chain, std::size_t Index)
{
    // Extends the chain one parent at a time, only as far as Index needs. A complete chain is
    // never extended again.
    while (Index >= Chain.Steps.size() && !Chain.bComplete) {
        // The class whose parent comes next: the owner, then the last step.
        const TQNParsedFile* file = nullptr;
        if (Chain.Steps.empty()) {
            FindParsedFileByClass(Chain.OwnerClassName, file);
        } else {
            TClassChainStep& last = Chain.Steps.back();
            // A step with no file is retried here when auto-loading is on. That step may have been
            // added while loading was off.
            if (!last.File && bAutoLoadClassesFromKnownDirectories)
                FindParsedFileByClass(last.ClassName, last.File); // a step made while loading was off
            file = last.File;
        }
        // bComplete stays false here, so a later call resumes from this step.
        if (!file)
            return nullptr; // the chain ends here for now; loading may find the class later
        const QString parent = file->ParentClassName;
        // An empty parent ends the chain, and so does a name already entered. Example: A extends B
        // extends A. The owner A is entered first and step B is added. B's parent A is then
        // rejected, so the chain is complete.
        if (parent.isEmpty() || !Chain.Visited.Enter(TQNLexer::NormalizeIdentifier(parent))) {
            Chain.bComplete = true;
            break;
        }
        TClassChainStep step;
        step.ClassName = QNExtractClassNameFromQualifiedName(parent);
        step.ClassKey = TQNLexer::NormalizeIdentifier(step.ClassName);
        // The step is kept even when its file is not found yet. Its File may be filled in by a
        // later call.
        FindParsedFileByClass(parent, step.File);
        Chain.Steps.push_back(step);
    }
    return Index < Chain.Steps.size() ? &Chain.Steps[Index] : nullptr;
}

// Returns the symbol's own trimmed doc comment when it has one. A symbol with no owner class gets
// its own comment even if that is empty. Otherwise ancestors are searched nearest first for a
// same-named member of the same kind with a non-empty comment.
QString TQNProjectIndex::GetBestDocCommentForSymbol(const TQNSymbol* Symbol)
{
    if (!Symbol)
        return {};
    const QString own = Symbol->DocComment().trimmed();
    if (!own.isEmpty() || Symbol->OwnerClassName().isEmpty())
        return own;
    if (Symbol->Name.isEmpty())
        return {};
    // Copies: the walk may load files.
    const QString key = Symbol->NormalizedName;
    const TQNSymbolKind kind = Symbol->Kind;
    TAncestorChain& chain = AncestorChain(Symbol->OwnerClassName());
    // The loop ends when AncestorStep returns null. This happens past the chain's end, or at an
    // ancestor whose file cannot be found yet.
    for (std::size_t i = 0; const TClassChainStep* step = AncestorStep(chain, i); ++i) {
        if (!step->File)
            continue;
        // The first member of that name the ancestor owns (as FindSymbolInClass), if of the same kind.
        const TSymbolsByName& byName = SymbolsByName(step->File);
        const auto candidates = byName.constFind(key);
        if (candidates == byName.cend())
            continue;
        for (const TQNSymbol* candidate : candidates.value()) {
            // Only members owned by this ancestor count. The first such member decides for that
            // ancestor.
            if (!SymbolIsClassMember(candidate) || candidate->NormalizedOwnerClassName() != step->ClassKey)
                continue;
            // A member of another kind hides the name in this ancestor, so the search moves on to
            // the next ancestor.
            if (candidate->Kind != kind)
                break;
            const QString inherited = candidate->DocComment().trimmed();
            if (!inherited.isEmpty())
                return inherited;
            // An empty inherited comment also moves the search on to the next ancestor.
            break;
        }
    }
    return {};
}

// Uses the declaration text when present. Otherwise it rebuilds "Type Name(Type Param, ...)" from
// the parameters found in the symbol's file. Example: return type int, name Add, parameters int A
// and int B give "int Add(int A, int B)". Returns false only for a symbol that is not callable.
bool TQNProjectIndex::BuildFunctionSignature(const TQNSymbol* Symbol, QString& SignatureText) const
{
    SignatureText.clear();
    if (!SymbolIsCallableMember(Symbol))
        return false;
    SignatureText = Symbol->DeclarationText.trimmed();
    if (!SignatureText.isEmpty())
        return true;
    const QString returnType = Symbol->TypeName.trimmed();
    if (!returnType.isEmpty())
        SignatureText = returnType + QLatin1Char(' ');
    SignatureText += Symbol->Name + QLatin1Char('(');
    // Without the symbol's parsed file, the parentheses stay empty, as in "int Add()".
    if (const TQNParsedFile* file = GetParsedFile(Symbol->SourceFileName())) {
        QStringList parameters;
        for (const auto& parameter : file->Symbols) {
            // A parameter must match the function's name, owner class and owner state, so
            // overloads in other states are not mixed in.
            if (parameter->Kind != uskParameter || parameter->NormalizedOwnerFunctionName() != Symbol->NormalizedName ||
                parameter->NormalizedOwnerClassName() != Symbol->NormalizedOwnerClassName() ||
                parameter->NormalizedOwnerStateName() != Symbol->NormalizedOwnerStateName())
                continue;
            const QString type = parameter->TypeName.trimmed();
            parameters.append(type.isEmpty() ? parameter->Name : type + QLatin1Char(' ') + parameter->Name);
        }
        SignatureText += parameters.join(QStringLiteral(", "));
    }
    SignatureText += QLatin1Char(')');
    return true;
}

// Callables get their function signature as the hint. Other symbols get their declaration text, or
// "Type Name", or just the name. Returns whether either the hint or the doc comment has any text.
bool TQNProjectIndex::BuildSymbolHint(const TQNSymbol* Symbol, QString& HintText, QString& DocComment)
{
    HintText.clear();
    DocComment.clear();
    if (!Symbol)
        return false;
    DocComment = GetBestDocCommentForSymbol(Symbol);
    if (SymbolIsCallableMember(Symbol))
        return BuildFunctionSignature(Symbol, HintText);
    HintText = Symbol->DeclarationText.trimmed();
    if (HintText.isEmpty()) {
        const QString type = Symbol->TypeName.trimmed();
        HintText = type.isEmpty() ? Symbol->Name : type + QLatin1Char(' ') + Symbol->Name;
    }
    return !HintText.trimmed().isEmpty() || !DocComment.trimmed().isEmpty();
}
