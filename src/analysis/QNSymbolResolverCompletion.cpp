/*
 * Builds code-completion lists by deciding what kind of place the cursor is in and then filling a
 * list of owned completion items from the project index. CollectCompletionItems is the entry
 * point. It finds the parsed file and calls CollectContextCompletionItems, which tests the
 * contexts in a fixed order and stops at the first match. If no context matches, it falls back to
 * the default list of visible symbols, type names, compiler builtins and keywords. Items are held
 * by unique_ptr, and the helpers move, copy, filter or deduplicate them between lists. Most index
 * lookups first go through EnsureIndexedIfAllowed; the static-member case calls EnsureClassIndexed
 * directly.
 */
#include "QNSymbolResolverPrivate.h"

#include "QNDefaultPropertiesInsight.h"

#include <QSet>

#include <algorithm>

using namespace QNSymbolResolverDetail;

// ================================================================================================
// Completion collection
// ================================================================================================

namespace {

// clang-format off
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
// clang-format on

const QString LineBreak = QStringLiteral("\r\n");

// Creates a new item with only Name and Kind set, and the list takes ownership of it. The returned
// raw pointer stays valid while that item remains in the list, even if the vector grows, because
// the item itself lives on the heap.
TQNCompletionItem* AppendItem(TQNCompletionItemList& Items, const QString& Name, TQNSymbolKind Kind)
{
    auto item = std::make_unique<TQNCompletionItem>();
    item->Name = Name;
    item->Kind = Kind;
    Items.push_back(std::move(item));
    return Items.back().get();
}

// Fields, function parameters and locals: the only symbol kinds AddForeachSourceItem will consider
// as foreach sources.
bool IsLocalOrMemberVariableKind(TQNSymbolKind Kind)
{
    return Kind == uskVariable || Kind == uskParameter || Kind == uskLocalVariable;
}

} // namespace

// Each keyword is added with kind uskUnknown. Nothing is deduplicated against what the list
// already holds, so a keyword can sit next to a symbol of the same name.
std::int32_t TQNSymbolResolver::AddKeywordCompletionItems(TQNCompletionItemList& Items)
{
    for (const char* keyword : KeywordText)
        AppendItem(Items, QString::fromLatin1(keyword), uskUnknown);
    // Returns the size of the keyword table, which equals the number of items appended here.
    return static_cast<std::int32_t>(std::size(KeywordText));
}

void TQNSymbolResolver::AddClassNameCompletionItems(TQNCompletionItemList& Items)
{
    // Type items are gathered into a scratch list and then moved over. The scratch list is left
    // holding empty pointers and is thrown away at scope end.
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
        // If the class is found, the whole item is overwritten with the symbol's data. If it is
        // not found, the bare item with just name and kind stays in the list.
        if (mIndex->FindClass(name, classSymbol)) {
            // The name as listed, the rest from the class.
            *item = QNCompletionItemFromSymbol(*classSymbol);
            item->Name = name;
            item->Kind = uskClass;
            item->DocComment = classSymbol->DocComment();
        }
    }
}

bool TQNSymbolResolver::ClassHasFunctionNameOrPrefix(const QString& ClassName, const QString& MemberName)
{
    // An empty member name means nothing has been typed after the argument yet, so every class
    // qualifies.
    if (MemberName.isEmpty())
        return true;
    const TQNSymbol* function = nullptr;
    if (mIndex->FindFunctionInClassOrParents(ClassName, MemberName, function))
        return true;
    // Prefix test against every function of the class and its parents, with both sides passed
    // through NormalizeIdentifier. This lets a partly typed name keep a class in the list before
    // an exact match exists.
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
    // Only super-class names whose class or parents offer the member typed so far are kept. An
    // empty member keeps them all.
    QStringList names;
    mIndex->CollectSuperClassNames(ClassName, &names);
    for (const QString& name : names)
        if (ClassHasFunctionNameOrPrefix(name, MemberName))
            AppendItem(Items, name, uskClass);
}

bool TQNSymbolResolver::CompletionItemsContainName(const TQNCompletionItemList& Items, const QString& Name)
{
    // An empty name never matches. Otherwise the comparison ignores case.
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
    // Names already in Target are seeded first, so existing items always win over Source items
    // with the same normalized name.
    QSet<QString> names;
    for (const auto& item : Target)
        names.insert(TQNLexer::NormalizeIdentifier(item->Name));
    for (const auto& item : Source) {
        const QString key = TQNLexer::NormalizeIdentifier(item->Name);
        // Skips unnamed items and repeats. Because each accepted key is inserted, duplicates
        // inside Source are also dropped. Source itself is copied from, never modified.
        if (key.isEmpty() || names.contains(key))
            continue;
        names.insert(key);
        TQNProjectIndex::AddCompletionItemCopy(Target, item.get());
    }
}

void TQNSymbolResolver::RemoveCompletionItemsByName(TQNCompletionItemList& Items, const QString& Name)
{
    // An empty name removes nothing. Otherwise every item whose name matches without regard to
    // case is erased, not just the first one.
    if (Name.isEmpty())
        return;
    std::erase_if(Items, [&Name](const std::unique_ptr<TQNCompletionItem>& Item) {
        return Item->Name.compare(Name, Qt::CaseInsensitive) == 0;
    });
}

bool TQNSymbolResolver::CompletionItemIsCompatibleWithExpectedType(const TQNCompletionItem* Item,
                                                                   const QString& ExpectedTypeName)
{
    // Non-member kinds, such as keywords or type names, never count as compatible. When this is
    // used as a filter they are therefore always removed.
    if (!Item || !mIndex || !IsMemberKind(Item->Kind))
        return false;
    const QString expected = TTypes::CleanTypeName(ExpectedTypeName);
    const QString candidate = TTypes::CleanTypeName(Item->TypeName);
    if (expected.isEmpty() || candidate.isEmpty())
        return false;
    // Both type names are offered for indexing before the check, so TypeIsCompatible can see their
    // declarations as far as indexing is allowed.
    EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureTypeIndexed, expected);
    EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureTypeIndexed, candidate);
    return mIndex->TypeIsCompatible(expected, candidate);
}

void TQNSymbolResolver::KeepOnlyCompletionItemsCompatibleWithExpectedType(const QString& ExpectedTypeName,
                                                                          TQNCompletionItemList& Items)
{
    // An expected type that cleans to empty leaves the list untouched rather than emptying it.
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
    // Items is cleared up front. When no enum tags exist for the expected type, it returns false
    // with an empty list, and the caller moves on to the next context.
    Items.clear();
    if (mIndex->CollectExpectedEnumTagCompletionItems(AFileName, Line, ExpectedTypeName, &Items) <= 0)
        return false;
    // Enum tags stay at the head of the list. Defaults are built separately and appended only
    // under names the tags do not already use. For example, a local named like one of the tags is
    // dropped.
    TQNCompletionItemList scratch;
    AddDefaultCompletionItems(AFileName, Line, scratch);
    AddCompletionItemsWithoutDuplicateNames(scratch, Items);
    return true;
}

void TQNSymbolResolver::AddDefaultCompletionItems(const QString& AFileName, int Line, TQNCompletionItemList& Items)
{
    // Order of the default list: visible symbols at this line, then type names, compiler builtins
    // and keywords. No deduplication happens here.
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
    // Positions are 1-based, and S.at(P - 1) reads the character at position P. The character just
    // before the cursor must belong to an identifier; otherwise this is not a foreach context.
    const int P = TScanner::GetPreviousNonSpacePosition(S, Column - 1);
    if (P < 1 || !QNIsIdentifierChar(S.at(P - 1)))
        return false;
    int start = P;
    while (start > 1 && QNIsIdentifierChar(S.at(start - 2)))
        --start;
    // The word before the cursor is foreach itself, as in "foreach |" or "foreach|".
    if (S.mid(start - 1, P - start + 1).compare(u"foreach", Qt::CaseInsensitive) == 0)
        return true;
    // Otherwise a partly typed word may follow foreach. For "foreach All|" the word is "All" and
    // the identifier before it is "foreach", so this returns true.
    const int before = TScanner::GetPreviousNonSpacePosition(S, start - 1);
    return before >= 1 && QNIsIdentifierChar(S.at(before - 1)) &&
           TScanner::GetIdentifierBeforePosition(S, before).compare(u"foreach", Qt::CaseInsensitive) == 0;
}

bool TQNSymbolResolver::TryGetForeachMemberIteratorCompletionContext(const QString& AFileName, const QStringList* Lines,
                                                                     int Line, int Column, QString& TypeName)
{
    TypeName.clear();
    const QString S = TScanner::GetLineText(Lines, Line);
    // D is the position of the member dot left of the cursor, and P is the last identifier
    // character before that dot.
    const int D = TScanner::FindMemberDotPositionBeforeColumn(S, Column);
    if (D < 1)
        return false;
    int P = TScanner::GetPreviousNonSpacePosition(S, D - 1);
    if (P < 1 || !QNIsIdentifierChar(S.at(P - 1)))
        return false;
    // Walk the plain chain a.b.c left of the dot; calls and brackets end it.
    int chainStart = P;
    // Each pass extends chainStart over one identifier and then over a preceding dot. The loop
    // stops at anything else, so "foreach GetThing()." never reaches the foreach check.
    for (;;) {
        while (chainStart > 1 && QNIsIdentifierChar(S.at(chainStart - 2)))
            --chainStart;
        const int dot = TScanner::GetPreviousNonSpacePosition(S, chainStart - 1);
        if (dot < 1 || S.at(dot - 1) != u'.')
            break;
        const int previous = TScanner::GetPreviousNonSpacePosition(S, dot - 1);
        if (previous < 1 || !QNIsIdentifierChar(S.at(previous - 1)))
            break;
        chainStart = previous;
    }
    // For "foreach Level.Game." the chain starts at Level, and the word before it must be foreach.
    const int before = TScanner::GetPreviousNonSpacePosition(S, chainStart - 1);
    if (before < 1 || !QNIsIdentifierChar(S.at(before - 1)) ||
        TScanner::GetIdentifierBeforePosition(S, before).compare(u"foreach", Qt::CaseInsensitive) != 0)
        return false;
    QString targetType;
    // The type of the expression left of the dot is resolved by the general member-dot logic. The
    // foreach detection above only decides whether that type should be used for iterator lookup.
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
    // Scans DeclarationText with 1-based p, looking only at whole identifier tokens: a token start
    // whose previous character is not an identifier character.
    int p = 1;
    while (p <= length) {
        if (!QNIsIdentifierStart(text.at(p - 1)) || (p > 1 && QNIsIdentifierChar(text.at(p - 2)))) {
            ++p;
            continue;
        }
        // end grows to the 1-based position of the token's last character, so mid(p - 1, end - p +
        // 1) is the whole token.
        int end = p;
        while (end < length && QNIsIdentifierChar(text.at(end)))
            ++end;
        // Only the token whose normalized form equals the symbol's name decides the result, based
        // on the next non-space character after it. For "var int Counts[4];" that character is
        // '[', so this returns true. For "var array<int> Counts;" it is ';', so this returns
        // false.
        if (TQNLexer::NormalizeIdentifier(text.mid(p - 1, end - p + 1)) == Symbol->NormalizedName) {
            const int next = TScanner::GetNextNonSpacePosition(text, end + 1);
            // If the name ends the text, nothing follows it, so the symbol is not treated as a
            // static array.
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
    // The check ignores case after trimming. Pseudo-types and generic containers are rejected.
    // Plain value types such as int pass this check; AddForeachIteratorSourceItemFromSymbol drops
    // them later only if the type has no iterator functions.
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
    // Only array<...> qualifies, and argument 0 becomes the element type. For "array<int>" the
    // element type is "int".
    return cleaned.startsWith(u"array<", Qt::CaseInsensitive) &&
           TTypes::TryGetGenericArgumentType(cleaned, 0, ElementTypeName);
}

bool TQNSymbolResolver::TryGetForeachMapTypes(const QString& RawTypeName, QString& KeyTypeName, QString& ValueTypeName)
{
    KeyTypeName.clear();
    ValueTypeName.clear();
    const QString cleaned = TTypes::CleanTypeName(RawTypeName);
    // Both the key argument and the value argument must parse, or the whole check fails.
    return cleaned.startsWith(u"map<", Qt::CaseInsensitive) &&
           TTypes::TryGetGenericArgumentType(cleaned, 0, KeyTypeName) &&
           TTypes::TryGetGenericArgumentType(cleaned, 1, ValueTypeName);
}

bool TQNSymbolResolver::AddForeach227CollectionSourceItemFromSymbol(const TQNSymbol* Symbol,
                                                                    TQNCompletionItemList& Items)
{
    // Static arrays are excluded before the type is inspected, so their element type cannot make
    // them look like a collection source.
    if (IsStaticArraySymbol(Symbol))
        return false;
    const QString rawType = Symbol->TypeName.trimmed();
    QString displayType;
    QString description;
    QString syntax;
    QString element;
    QString key;
    QString value;
    // The display type is rebuilt from the parsed arguments. The signature text shows the order of
    // the parameters the foreach form expects.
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
    // Inserting "Name()" and then moving the caret back one character leaves it between the
    // parentheses. For a symbol Items, the text becomes "Items(|)".
    item->InsertText = Symbol->Name + QStringLiteral("()");
    item->CaretDeltaAfterInsert = -1;
    item->SignatureText = syntax;
    item->DocComment = QStringLiteral("Foreach ") + description + QStringLiteral(" iterator source (Unreal 227j+).") +
                       LineBreak + QStringLiteral("Type: ") + displayType + LineBreak +
                       QStringLiteral("Choose it and fill parameters inside parentheses.");
    return true;
}

TQNCompletionItem* TQNSymbolResolver::AppendSourceItem(TQNCompletionItemList& Items, const TQNSymbol* Symbol,
                                                       const QString& TypeName)
{
    // Symbol must be non-null because it is dereferenced. The item copies the symbol's data, and
    // then TypeName is replaced by the display type given by the caller.
    Items.push_back(std::make_unique<TQNCompletionItem>(QNCompletionItemFromSymbol(*Symbol)));
    Items.back()->TypeName = TypeName;
    return Items.back().get();
}

bool TQNSymbolResolver::AddForeachIteratorSourceItemFromSymbol(const TQNSymbol* Symbol, TQNCompletionItemList& Items)
{
    const QString rawType = Symbol->TypeName.trimmed();
    // The symbol must have a single object type that is not a static array. Containers are handled
    // by AddForeach227CollectionSourceItemFromSymbol.
    if (!CompletionSourceTypeIsDirectObjectReference(rawType) || IsStaticArraySymbol(Symbol))
        return false;
    const QString sourceType = TTypes::CleanTypeName(rawType);
    if (sourceType.isEmpty())
        return false;
    EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureTypeIndexed, sourceType);
    TQNCompletionItemList iterators;
    // The iterator list is used only to test whether it is empty. A variable whose type and its
    // parents have no iterator functions is not offered.
    mIndex->CollectIteratorFunctionsForClassOrParents(sourceType, iterators);
    if (iterators.empty())
        return false;
    const QString description = Symbol->Kind == uskVariable    ? QStringLiteral("class field")
                                : Symbol->Kind == uskParameter ? QStringLiteral("function parameter")
                                                               : QStringLiteral("local variable");
    TQNCompletionItem* item = AppendSourceItem(Items, Symbol, sourceType);
    // Inserting "Name." makes the next completion request at that dot fall into
    // TryGetForeachMemberIteratorCompletionContext, which then lists the iterators.
    item->InsertText = Symbol->Name + u'.';
    item->DocComment = QStringLiteral("Foreach iterator source (") + description + QStringLiteral(").") + LineBreak +
                       QStringLiteral("Type: ") + sourceType + LineBreak +
                       QStringLiteral("Choose it, then press Ctrl+Space after the dot to select an iterator function.");
    return true;
}

bool TQNSymbolResolver::AddForeachSourceItem(const TQNSymbol* Symbol, QSet<QString>& SeenNames,
                                             TQNCompletionItemList& Items)
{
    if (!Symbol || !IsLocalOrMemberVariableKind(Symbol->Kind))
        return false;
    const QString key = TQNLexer::NormalizeIdentifier(Symbol->Name);
    // SeenNames is shared between locals and class fields. Locals are added first, so a local
    // hides a field with the same name.
    if (key.isEmpty() || SeenNames.contains(key))
        return false;
    // The collection form is tried first, and the object-reference form only if that fails. A key
    // is recorded only when one of them adds an item, so a later symbol with the same name still
    // gets its chance.
    if (!AddForeach227CollectionSourceItemFromSymbol(Symbol, Items) &&
        !AddForeachIteratorSourceItemFromSymbol(Symbol, Items))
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
    // A parse of the current Lines is preferred, so unsaved edits count. The indexed parse is the
    // fallback.
    if (!GetLiveParsedFile(AFileName, Lines, scopeFile))
        scopeFile = ParsedFile;
    int rangeStart = 0;
    int rangeEnd = 0;
    // Outside any function this returns 0 and adds nothing, including no class fields.
    if (!FindFunctionLineRangeForLine(scopeFile, Line, rangeStart, rangeEnd))
        return 0;
    QSet<QString> seen;
    std::int32_t count = 0;
    for (const auto& symbol : scopeFile->Symbols) {
        if ((symbol->Kind == uskParameter || symbol->Kind == uskLocalVariable) && symbol->Line >= rangeStart &&
            symbol->Line <= Line && (rangeEnd <= 0 || symbol->Line <= rangeEnd) &&
            AddForeachSourceItem(symbol.get(), seen, Items))
            ++count;
    }
    // Class fields are added after locals with the same seen set, and both counts are summed.
    return count + AddForeachIteratorClassVariableCompletionItems(ParsedFile, scopeFile, seen, Items);
}

std::int32_t TQNSymbolResolver::AddForeachIteratorClassVariableCompletionItems(const TQNParsedFile* ParsedFile,
                                                                               const TQNParsedFile* ScopeFile,
                                                                               QSet<QString>& SeenNames,
                                                                               TQNCompletionItemList& Items)
{
    // The scope file's class name wins, and the indexed parse's class name is used only when the
    // scope file has none.
    QString className = ParsedFile->ClassName;
    if (!ScopeFile->ClassName.isEmpty())
        className = ScopeFile->ClassName;
    QSet<QString> visited;
    std::int32_t count = 0;
    // Walks from the class up through its parents until no parent name is found. The visited set
    // stops the walk on a cyclic parent chain.
    while (!className.isEmpty()) {
        const QString key = TQNLexer::NormalizeIdentifier(className);
        if (visited.contains(key))
            break;
        visited.insert(key);
        EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureClassIndexed, className);
        const TQNParsedFile* classFile = nullptr;
        // For the class being edited, the scope file is used so its live fields are seen. Other
        // classes come from the index.
        if (ScopeFile->ClassName.compare(className, Qt::CaseInsensitive) == 0)
            classFile = ScopeFile;
        else
            mIndex->FindParsedFileByClass(className, classFile);
        QString parentName;
        if (classFile) {
            // Struct members carry the struct in OwnerStateName; they are no fields of the class.
            for (const auto& symbol : classFile->Symbols)
                if (symbol->Kind == uskVariable && symbol->OwnerStateName().isEmpty() &&
                    symbol->NormalizedOwnerClassName() == key && AddForeachSourceItem(symbol.get(), SeenNames, Items))
                    ++count;
            parentName = classFile->ParentClassName;
        }
        // When the class file gives no parent, or no file was found, the index is asked for the
        // parent name instead.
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
    // Needs an indexed file and a real '.' left of the cursor. Any failure returns false with
    // TypeName empty.
    TypeName.clear();
    const TQNParsedFile* parsedFile = nullptr;
    if (!mIndex || !mIndex->FindParsedFileByFileName(AFileName, parsedFile))
        return false;
    const QString S = TScanner::GetLineText(Lines, Line);
    const int D = TScanner::FindMemberDotPositionBeforeColumn(S, Column);
    if (D < 1 || S.at(D - 1) != u'.')
        return false;
    // A super-class form before the dot names the type directly, and no other resolution is tried.
    if (TScanner::TryGetSuperClassBeforeDot(S, D, TypeName))
        return !TypeName.isEmpty();
    const QString className = parsedFile->ClassName;
    const QString functionName = CurrentFunctionFromFoldRanges(parsedFile, Line);
    const QString identifier = TScanner::GetIdentifierBeforePosition(S, D - 1);
    // Clears TypeName on each call, so a failed resolution leaves no partial type behind.
    auto typeOfExpression = [&] {
        TypeName.clear();
        return TryResolveExpressionTypeBeforePosition(parsedFile, S, D - 1, className, functionName, Line, TypeName) &&
               !TypeName.isEmpty();
    };
    // The last word of a chain (a.b.) names a member of a's type, not whatever b means in
    // this class, so a chain is typed as a whole first.
    const int identifierEnd = TScanner::GetPreviousNonSpacePosition(S, D - 1);
    // identifierEnd minus the identifier's length is the position just before the word. The first
    // non-space character before that shows whether the word is preceded by a dot.
    const int beforeIdentifier = TScanner::GetPreviousNonSpacePosition(S, identifierEnd - identifier.size());
    const bool bChain = !identifier.isEmpty() && TScanner::CharAt(S, beforeIdentifier) == u'.';
    // For "Owner.Inventory.", the word Inventory is preceded by a dot, so the whole expression is
    // typed. This means Inventory is looked up in Owner's type rather than as a local or a field
    // of this class.
    if (bChain && typeOfExpression())
        return true;
    // Clears anything left by the earlier attempts before the lookups below write into TypeName.
    TypeName.clear();
    // A single word is looked up as a symbol in class and function scope first, then as the
    // nearest local or parameter.
    if (!identifier.isEmpty() &&
        (FindTypeOfIdentifier(parsedFile, className, functionName, identifier, Line, TypeName) ||
         FindNearestLocalOrParameterType(parsedFile, identifier, Line, TypeName)) &&
        !TypeName.isEmpty())
        return true;
    // The last resort is general expression typing, for forms the word lookups cannot handle.
    return typeOfExpression();
}

void TQNSymbolResolver::CollectCompletionItems(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                               TQNCompletionItemList& Items)
{
    // Items always starts empty. Without an index the result stays empty.
    Items.clear();
    if (!mIndex)
        return;
    const TQNParsedFile* parsedFile = nullptr;
    // A file missing from the index skips context detection and gets the default list.
    if (mIndex->FindParsedFileByFileName(AFileName, parsedFile)) {
        if (CollectContextCompletionItems(parsedFile, AFileName, Lines, Line, Column, Items))
            return;
    }
    // CollectContextCompletionItems clears Items when it returns false, so the defaults are built
    // on an empty list.
    AddDefaultCompletionItems(AFileName, Line, Items);
}

bool TQNSymbolResolver::CollectContextCompletionItems(const TQNParsedFile* ParsedFile, const QString& AFileName,
                                                      const QStringList* Lines, int Line, int Column,
                                                      TQNCompletionItemList& Items)
{
    const QString S = TScanner::GetLineText(Lines, Line);
    const QString className = ParsedFile->ClassName;
    const QString stateName = CurrentStateFromFoldRanges(ParsedFile, Line);
    // Called only in the branches that reach into other classes or properties. The literal, super
    // and state branches skip it.
    auto rememberPackage = [&] { mIndex->RememberRelatedPackageDirectoriesForFile(AFileName); };
    QString name;
    QString ownerName;
    bool bHasExplicitClass = false;

    // Contexts are tested in order, and the first match returns true. Moving a test changes which
    // list wins when two could match. For example, the foreach checks must stay ahead of the
    // member-dot test, which would also match "foreach Level." and list every member.
    if (TScanner::TryGetClassLiteralCompletionContext(S, Column)) {
        AddClassLiteralCompletionItems(Items);
        return true;
    }
    if (TScanner::TryGetStaticMemberCompletionContext(S, Column, name)) {
        rememberPackage();
        // The one request made whatever AllowBlockingIndexing says: the text names the class
        // outright (class'X'.static.), so its script is read even while code insight holds
        // blocking off.
        mIndex->EnsureClassIndexed(name);
        mIndex->CollectStaticFunctionsForClassOrParents(name, Items);
        return true;
    }
    // The three defaultproperties checks go from the most specific (a struct member) to a value
    // and then a property name.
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
        EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureTypeIndexed, name);
        mIndex->CollectIteratorFunctionsForClassOrParents(name, Items);
        return true;
    }
    // The iterator functions of the current class and its parents come first, then the variables
    // usable as foreach sources. The two parts are not deduplicated against each other.
    if (TryGetForeachIteratorCompletionContext(S, Column)) {
        rememberPackage();
        EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureClassIndexed, className);
        mIndex->CollectIteratorFunctionsForClassOrParents(className, Items);
        AddForeachIteratorSourceCompletionItems(ParsedFile, AFileName, Lines, Line, Items);
        return true;
    }
    if (TScanner::TryGetSuperClassArgumentCompletionContext(S, Column, name)) {
        AddSuperClassNameCompletionItems(className, name, Items);
        return true;
    }
    // An explicit class lists that class's functions and its parents' functions. Otherwise the
    // super functions for the current class and state are listed.
    if (TScanner::TryGetSuperMemberCompletionContext(S, Column, name, bHasExplicitClass)) {
        if (bHasExplicitClass)
            mIndex->CollectFunctionsForClassOrParents(name, Items);
        else
            mIndex->CollectSuperFunctionsForContext(className, stateName, Items);
        return true;
    }
    const QString functionName = CurrentFunctionFromFoldRanges(ParsedFile, Line);
    // Member-dot completion lists the symbols of the resolved type and its parents.
    if (FindCompletionTargetType(AFileName, Lines, Line, Column, name)) {
        rememberPackage();
        EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureTypeIndexed, name);
        mIndex->CollectSymbolsForTypeOrParents(name, Items);
        QString expectedType;
        // When the dot expression is the right side of an assignment, only members whose type fits
        // the left side are kept. Non-member items are dropped too.
        if (TryGetAssignmentExpectedType(ParsedFile, S, Column, className, functionName, Line, expectedType))
            KeepOnlyCompletionItemsCompatibleWithExpectedType(expectedType, Items);
        return true;
    }
    if (TryGetStateExtendsCompletionContext(AFileName, Lines, Line, Column, ownerName, name)) {
        mIndex->CollectStatesForClassOrParents(ownerName, Items);
        // The name returned with the owner is removed, ignoring case, so it is not offered among
        // the states.
        RemoveCompletionItemsByName(Items, name);
        return true;
    }
    QString expectedType;
    // The argument and comparison cases win only when the expected type has enum tags. Otherwise
    // the checks fall through to the next case.
    if (TryGetCallableArgumentExpectedType(AFileName, Lines, Line, Column, expectedType) &&
        AddDefaultCompletionItemsWithExpectedEnumPriority(AFileName, Line, expectedType, Items))
        return true;
    if (TryGetComparisonExpectedType(ParsedFile, S, Column, className, functionName, Line, expectedType) &&
        AddDefaultCompletionItemsWithExpectedEnumPriority(AFileName, Line, expectedType, Items))
        return true;
    // Once an assignment's expected type is found, this branch always returns true, even if no
    // compatible symbol is collected.
    if (TryGetAssignmentExpectedType(ParsedFile, S, Column, className, functionName, Line, expectedType)) {
        mIndex->CollectAssignmentCompatibleSymbols(AFileName, Line, expectedType, &Items);
        return true;
    }
    // Resets whatever the attempts above may have left, so the caller's defaults start from an
    // empty list.
    Items.clear();
    return false;
}
