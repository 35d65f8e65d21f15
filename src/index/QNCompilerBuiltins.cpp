/*
 * Supplies what the game's compiler knows without any script, all from constant tables.
 * QNCreateCompilerBuiltinParsedFile turns the symbol table into a virtual parsed file, and the
 * type and assignment helpers append completion items. For pseudo-methods, a type text is mapped
 * to a container name by its prefix, that name picks a member table, and a row is matched ignoring
 * case. The row's signature template then gets its placeholders filled from the type's generic
 * arguments. Member completion items are built from the signature and doc lookups, so their text
 * always agrees with the tables.
 */
#include "QNCompilerBuiltins.h"

#include "QNTypeNames.h"

namespace {

// Prefixed to every doc comment of the container types and pseudo-methods; the CR LF puts the real
// text on its own line.
const QLatin1StringView kUnreal227Only("[Unreal 227 only]\r\n");
// Default TypeName of a type item; rows that carry a signature overwrite it with their own
// TypeName.
const QLatin1StringView kBuiltinTypeTypeName("compiler builtin type");

// One symbol of the virtual file. An empty string stands for no type, no owner class or no owner
// state. Struct members carry their struct's name in OwnerStateName, and enum tags carry their
// enum's name in TypeName.
struct TBuiltinSymbolRow {
    std::int32_t Line;
    std::int32_t Column;
    TQNSymbolKind Kind;
    const char* Name;
    const char* TypeName;
    const char* OwnerClassName;
    const char* OwnerStateName;
};

// Lines and columns place the symbols as the compiler's own declarations would read.
const TBuiltinSymbolRow kBuiltinSymbols[] = {
    {1, 1, uskClass, "Object", "", "Object", ""},
    {1, 8, uskVariable, "Outer", "Object", "Object", ""},
    {1, 15, uskVariable, "ObjectFlags", "Int", "Object", ""},
    {1, 28, uskVariable, "Name", "Name", "Object", ""},
    {1, 34, uskVariable, "Class", "Class", "Object", ""},
    {1, 1, uskStruct, "Guid", "", "", ""},
    {2, 2, uskVariable, "A", "Int", "", "Guid"},
    {2, 5, uskVariable, "B", "Int", "", "Guid"},
    {2, 8, uskVariable, "C", "Int", "", "Guid"},
    {2, 11, uskVariable, "D", "Int", "", "Guid"},
    {4, 1, uskStruct, "Vector", "", "", ""},
    {5, 2, uskVariable, "X", "Float", "", "Vector"},
    {5, 5, uskVariable, "Y", "Float", "", "Vector"},
    {5, 8, uskVariable, "Z", "Float", "", "Vector"},
    {7, 1, uskStruct, "Plane", "Vector", "", ""},
    {8, 2, uskVariable, "W", "Float", "", "Plane"},
    {10, 1, uskStruct, "Rotator", "", "", ""},
    {11, 2, uskVariable, "Pitch", "Int", "", "Rotator"},
    {11, 9, uskVariable, "Yaw", "Int", "", "Rotator"},
    {11, 14, uskVariable, "Roll", "Int", "", "Rotator"},
    {13, 1, uskStruct, "Coords", "", "", ""},
    {14, 2, uskVariable, "Origin", "Vector", "", "Coords"},
    {14, 10, uskVariable, "XAxis", "Vector", "", "Coords"},
    {14, 17, uskVariable, "YAxis", "Vector", "", "Coords"},
    {14, 24, uskVariable, "ZAxis", "Vector", "", "Coords"},
    {16, 1, uskEnum, "ESheerAxis", "", "", ""},
    {17, 2, uskEnumTag, "SHEER_None", "ESheerAxis", "", ""},
    {18, 2, uskEnumTag, "SHEER_XY", "ESheerAxis", "", ""},
    {19, 2, uskEnumTag, "SHEER_XZ", "ESheerAxis", "", ""},
    {20, 2, uskEnumTag, "SHEER_YX", "ESheerAxis", "", ""},
    {21, 2, uskEnumTag, "SHEER_YZ", "ESheerAxis", "", ""},
    {22, 2, uskEnumTag, "SHEER_ZX", "ESheerAxis", "", ""},
    {23, 2, uskEnumTag, "SHEER_ZY", "ESheerAxis", "", ""},
    {25, 1, uskStruct, "Scale", "", "", ""},
    {26, 2, uskVariable, "Scale", "Vector", "", "Scale"},
    {27, 2, uskVariable, "SheerRate", "Float", "", "Scale"},
    {28, 2, uskVariable, "SheerAxis", "ESheerAxis", "", "Scale"},
    {30, 1, uskStruct, "Color", "", "", ""},
    {31, 2, uskVariable, "R", "Byte", "", "Color"},
    {31, 5, uskVariable, "G", "Byte", "", "Color"},
    {31, 8, uskVariable, "B", "Byte", "", "Color"},
    {31, 11, uskVariable, "A", "Byte", "", "Color"},
    {33, 1, uskStruct, "BoundingBox", "", "", ""},
    {34, 2, uskVariable, "Min", "Vector", "", "BoundingBox"},
    {34, 7, uskVariable, "Max", "Vector", "", "BoundingBox"},
    {35, 2, uskVariable, "IsValid", "Byte", "", "BoundingBox"},
    {37, 1, uskStruct, "BoundingVolume", "BoundingBox", "", ""},
    {38, 2, uskVariable, "Sphere", "Plane", "", "BoundingVolume"},
};

// A type name offered by completion. A row with a null SignatureText yields an item with just the
// name and kBuiltinTypeTypeName, and no doc comment.
struct TBuiltinTypeRow {
    const char* Name;
    const char* SignatureText; // null: a plain type item
    const char* TypeName;
    const char* InsertText;
    const char* DocText;
};

// Sixteen rows, appended in this order by QNAddCompilerBuiltinTypeCompletionItems. Names are
// compared exactly with the normalized key of the requested name.
const TBuiltinTypeRow kBuiltinTypes[] = {
    {"byte", nullptr, nullptr, nullptr, nullptr},
    {"int", nullptr, nullptr, nullptr, nullptr},
    {"uint", "uint", "int-like script type", "",
     "Int-like UnrealScript property type. Main purpose is native C++ export as UINT-like field."},
    {"dword", "dword", "int-like script type", "",
     "Int-like UnrealScript property type. Main purpose is native C++ export as DWORD-like field."},
    {"bool", nullptr, nullptr, nullptr, nullptr},
    {"boolean", nullptr, nullptr, nullptr, nullptr},
    {"float", nullptr, nullptr, nullptr, nullptr},
    {"name", nullptr, nullptr, nullptr, nullptr},
    {"string", nullptr, nullptr, nullptr, nullptr},
    {"class", nullptr, nullptr, nullptr, nullptr},
    {"array", "array<T>", "compiler builtin type", "array<",
     "Dynamic array compiler type. Supports Size, SetSize, Insert, Remove, Empty, Add, AddUnique, RemoveValue, "
     "Find, Sort and foreach."},
    {"lazyarray", "lazyarray<T>", "compiler builtin type", "lazyarray<",
     "Lazy dynamic array compiler type. Supports the same pseudo-methods as array<T>."},
    {"map", "map<K,V>", "compiler builtin type", "map<",
     "Hashed key/value compiler type. Supports Map[Key], Has, Remove, Empty and foreach."},
    {"pointer", "pointer / pointer<raw C++ type>", "compiler builtin type", "pointer",
     "Native pointer field. The text inside angle brackets is raw C++ type text, not UnrealScript type syntax. "
     "Bare pointer is valid."},
    {"button", "button<caption>", "compiler builtin type", "button<",
     "Property-window button. Caption must be a constant string or name literal. var() is valid and expected "
     "for editor visibility."},
    {"any", "any", "compiler builtin type", "",
     "Arbitrary value compiler type. Supports Get/Set Int, Float, Bool, String, Name, Object, Struct, GetType, "
     "IsType, Copy, Clone, Release, GetText and SetText."},
};

// Signature templates: {O} is the owner type text, {E} the element type as it is, {EValue}
// the element type and " Value" (or "Value" alone), {KKey} and {VValue} likewise for maps.
struct TContainerMemberRow {
    // Matched ignoring case by FindContainerMember, so "setsize" finds SetSize.
    const char* Name;
    const char* ReturnTypeName;
    // Several overloads are joined by CR LF. The placeholders are filled in by
    // QNFindCompilerBuiltinContainerMemberSignature.
    const char* Signature;
    const char* DocText; // null: the container's common text
};

// Shared by array and lazyarray, which ContainerTable maps to the same rows.
const TContainerMemberRow kArrayMembers[] = {
    {"Size", "int", "int {O}.Size()", "Returns dynamic array size."},
    {"SetSize", "int", "int {O}.SetSize(int NewSize)", "Changes dynamic array size and returns resulting size."},
    {"Insert", "bool", "bool {O}.Insert(int Offset, optional int Count)", "Inserts empty elements."},
    {"Remove", "bool", "bool {O}.Remove(int Offset, optional int Count)", "Removes elements."},
    {"Empty", "int", "int {O}.Empty()", "Empties array. Frontend type is int."},
    {"Add", "int", "int {O}.Add({EValue})", "Appends item and returns index."},
    {"AddUnique", "int", "int {O}.AddUnique({EValue})", "Adds item if missing and returns index."},
    {"RemoveValue", "bool", "bool {O}.RemoveValue({EValue})", "Removes first matching value."},
    {"Find", "int", "int {O}.Find({EValue})\r\nint {O}.Find(MemberName, MemberType Value)",
     "Finds a value, or finds a struct element by bare member name then value: Find(MemberName, Value)."},
    {"Sort", "bool", "bool {O}.Sort(function bool SortFunc({E} A, {E} B))",
     "Sorts dynamic array using a non-native boolean comparison function."},
};

// Remove and Empty also exist in the array table with other signatures; the container name chosen
// first keeps the two apart.
const TContainerMemberRow kMapMembers[] = {
    {"Has", "bool", "bool {O}.Has({KKey})\r\nbool {O}.Has({KKey}, out {VValue})",
     "Checks key presence, optionally returning the value through an out parameter."},
    {"Remove", "bool", "bool {O}.Remove({KKey})", "Removes key/value pair."},
    {"Empty", "none", "none {O}.Empty()", "Empties map. Return type: none."},
};

// These signatures name the owner as the literal word any and hold no placeholders, so filling
// them changes nothing. Their doc comes from kAnyMemberDocText, not from the rows.
const TContainerMemberRow kAnyMembers[] = {
    {"SetInt", "any", "any any.SetInt(int Value)", nullptr},
    {"SetFloat", "any", "any any.SetFloat(float Value)", nullptr},
    {"SetBool", "any", "any any.SetBool(bool Value)", nullptr},
    {"SetName", "any", "any any.SetName(name Value)", nullptr},
    {"SetString", "any", "any any.SetString(string Value)", nullptr},
    {"SetStruct", "any", "any any.SetStruct(StructName Type, StructName Value)", nullptr},
    {"SetObject", "any", "any any.SetObject(Object Value)", nullptr},
    {"GetInt", "int", "int any.GetInt()", nullptr},
    {"GetFloat", "float", "float any.GetFloat()", nullptr},
    {"GetBool", "bool", "bool any.GetBool()", nullptr},
    {"GetName", "name", "name any.GetName()", nullptr},
    {"GetString", "string", "string any.GetString()", nullptr},
    {"GetStruct", "StructName", "StructName any.GetStruct(StructName Type)", nullptr},
    {"GetObject", "Object", "Object any.GetObject()", nullptr},
    {"GetType", "EAnyPropertyType", "EAnyPropertyType any.GetType()", nullptr},
    {"GetStructType", "name", "name any.GetStructType()", nullptr},
    {"IsType", "bool", "bool any.IsType(TypeName Type)\r\nbool any.IsType(Struct, StructName Type)", nullptr},
    {"GetText", "string", "string any.GetText()", nullptr},
    {"SetText", "bool", "bool any.SetText(string Value)", nullptr},
    {"Copy", "any", "any any.Copy()", nullptr},
    {"Clone", "any", "any any.Clone()", nullptr},
    {"Release", "any", "any any.Release()", nullptr},
};

// The single doc text returned for every any pseudo-method, whatever member name is asked for.
const QLatin1StringView kAnyMemberDocText("Compiler intrinsic any pseudo-method.");

// A view of one member table; Rows is null and Count is 0 when the container name is unknown.
struct TContainerTable {
    const TContainerMemberRow* Rows;
    std::size_t Count;
};

// Expects the lower-case name from QNGetCompilerBuiltinContainerName; the comparisons are exact,
// so "Array" gives the empty table.
TContainerTable ContainerTable(const QString& ContainerName)
{
    if (ContainerName == QLatin1String("array") || ContainerName == QLatin1String("lazyarray"))
        return {kArrayMembers, std::size(kArrayMembers)};
    if (ContainerName == QLatin1String("map"))
        return {kMapMembers, std::size(kMapMembers)};
    if (ContainerName == QLatin1String("any"))
        return {kAnyMembers, std::size(kAnyMembers)};
    return {nullptr, 0};
}

// Linear scan that returns the first row whose name equals MemberName ignoring case, or null for
// an unknown container or member.
const TContainerMemberRow* FindContainerMember(const QString& ContainerName, const QString& MemberName)
{
    const TContainerTable table = ContainerTable(ContainerName);
    for (std::size_t i = 0; i < table.Count; ++i)
        if (MemberName.compare(QLatin1String(table.Rows[i].Name), Qt::CaseInsensitive) == 0)
            return &table.Rows[i];
    return nullptr;
}

// "T Word", or the word alone for an unknown type.
QString TypedWord(const QString& TypeName, QLatin1StringView Word)
{
    // For example, ("int", "Value") gives "int Value", and ("", "Value") gives just "Value".
    return TypeName.isEmpty() ? QString(Word) : TypeName + QLatin1Char(' ') + Word;
}

// Empty when the argument is missing or cleans to nothing, because the called function assigns its
// output on both paths.
QString GenericArgument(const QString& TypeName, int Index)
{
    QString argument;
    QNTryGetCompilerBuiltinGenericArgumentType(TypeName, Index, argument);
    return argument;
}

} // namespace

// Only the kind, line and column locate the symbol. The positions point at no real text, because
// the virtual file has no source.
TQNToken QNMakeCompilerBuiltinToken(std::int32_t Line, std::int32_t Column)
{
    TQNToken token;
    token.Kind = utkIdentifier;
    token.Line = Line;
    token.Column = Column;
    token.StartPos = 1;
    token.EndPos = 1;
    token.bClosed = true;
    return token;
}

// The file's class is Object, so the rows whose OwnerClassName is "Object" are members of the
// file's own class.
std::unique_ptr<TQNParsedFile> QNCreateCompilerBuiltinParsedFile()
{
    auto file = std::make_unique<TQNParsedFile>();
    const QString fileName(kQNCompilerBuiltinsFileName);
    file->SourceFileName = fileName;
    file->ClassName = QStringLiteral("Object");
    // Symbols are added in table order, with each row's line and column carried by its token.
    // Empty strings in a row become empty names.
    for (const TBuiltinSymbolRow& row : kBuiltinSymbols)
        file->AddSymbol(row.Kind, QLatin1String(row.Name), QLatin1String(row.TypeName),
                        QLatin1String(row.OwnerClassName), QLatin1String(row.OwnerStateName), QString(), fileName,
                        QNMakeCompilerBuiltinToken(row.Line, row.Column));
    return file;
}

void QNAddCompilerBuiltinTypeCompletionItem(TQNCompletionItemList* Items, QSet<QString>* SeenNames,
                                            const QString& AName)
{
    // A missing list or a missing seen-set makes the call do nothing, and nothing is recorded.
    if (!Items || !SeenNames)
        return;
    const QString key = TQNLexer::NormalizeIdentifier(AName);
    // SeenNames is shared across calls, so a name already offered (by this function or by the
    // caller's other items) is skipped, and so is a blank name.
    if (key.isEmpty() || SeenNames->contains(key))
        return;
    SeenNames->insert(key);

    auto item = std::make_unique<TQNCompletionItem>();
    item->Name = AName;
    item->SourceFileName = kQNCompilerItemFileName;
    item->TypeName = kBuiltinTypeTypeName;
    // Only a row whose name equals the key and that has a signature changes the item. For example,
    // "Array" normalizes to "array" and gets the signature "array<T>", the insert text "array<"
    // and the prefixed doc.
    for (const TBuiltinTypeRow& row : kBuiltinTypes) {
        if (key != QLatin1String(row.Name) || !row.SignatureText)
            continue;
        item->SignatureText = QLatin1String(row.SignatureText);
        item->TypeName = QLatin1String(row.TypeName);
        item->InsertText = QLatin1String(row.InsertText);
        item->DocComment = kUnreal227Only + QLatin1String(row.DocText);
    }
    Items->push_back(std::move(item));
}

void QNAddCompilerBuiltinTypeCompletionItems(TQNCompletionItemList* Items, QSet<QString>* SeenNames)
{
    // Each row goes through the single-item function, so names already in SeenNames are skipped
    // here too.
    for (const TBuiltinTypeRow& row : kBuiltinTypes)
        QNAddCompilerBuiltinTypeCompletionItem(Items, SeenNames, QLatin1String(row.Name));
}

void QNAddCompilerBuiltinAssignmentCompletionItems(const QString& ExpectedTypeName, TQNCompletionItemList* Items)
{
    // The type is cleaned and lower-cased, so "Vector" and "vector" both match. Any type other
    // than vector, rotator, bool or boolean adds nothing.
    const QString type = QNCleanTypeNameForCompatibility(ExpectedTypeName).toLower();
    if (type == QLatin1String("vector")) {
        QNAddExpressionCompletionItem(Items, QStringLiteral("vect"), QStringLiteral("Vector"));
    } else if (type == QLatin1String("rotator")) {
        QNAddExpressionCompletionItem(Items, QStringLiteral("rot"), QStringLiteral("Rotator"));
        QNAddExpressionCompletionItem(Items, QStringLiteral("rotang"), QStringLiteral("Rotator"));
    } else if (type == QLatin1String("bool") || type == QLatin1String("boolean")) {
        QNAddExpressionCompletionItem(Items, QStringLiteral("True"), QStringLiteral("Bool"));
        QNAddExpressionCompletionItem(Items, QStringLiteral("False"), QStringLiteral("Bool"));
    }
}

QString QNGetCompilerBuiltinContainerName(const QString& TypeName)
{
    // Matching is case-insensitive, by prefix: "Array<Int>" gives "array". A bare "array" without
    // "<" gives empty, while "any" must be the whole text.
    const QString text = TypeName.trimmed().toLower();
    if (text.startsWith(QLatin1String("array<")))
        return QStringLiteral("array");
    // "lazyarray<" does not start with "array<", so the array test above never catches it.
    if (text.startsWith(QLatin1String("lazyarray<")))
        return QStringLiteral("lazyarray");
    if (text.startsWith(QLatin1String("map<")))
        return QStringLiteral("map");
    if (text == QLatin1String("any"))
        return QStringLiteral("any");
    return {};
}

bool QNIsCompilerBuiltinContainerTypeName(const QString& TypeName)
{
    return !QNGetCompilerBuiltinContainerName(TypeName).isEmpty();
}

bool QNTryGetGenericArgumentText(const QString& TypeName, int ArgumentIndex, QString& ArgumentText)
{
    // Cleared first, so every false return leaves the output empty.
    ArgumentText.clear();
    if (ArgumentIndex < 0)
        return false;
    const QString text = TypeName.trimmed();
    // The first "<" and the last ">" are used, so nested brackets stay inside. For "map<name,
    // array<int>>", inner is "name, array<int>".
    const qsizetype open = text.indexOf(QLatin1Char('<'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
    if (open < 0 || close <= open)
        return false;
    const QString inner = text.mid(open + 1, close - open - 1).trimmed();
    if (inner.isEmpty())
        return false;

    // depth counts nested angle brackets, so a comma inside a nested argument does not split the
    // outer list.
    int depth = 0;
    int index = 0;
    qsizetype partStart = 0;
    // The loop runs one step past the end so that the final argument is closed like the others.
    // Tracing "name, array<int>": the comma at depth 0 ends argument 0, "name", and the end ends
    // argument 1, "array<int>".
    for (qsizetype i = 0; i <= inner.size(); ++i) {
        const bool bEnd = i == inner.size();
        const QChar c = bEnd ? QChar() : inner.at(i);
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>'))
            --depth;
        // Only a top-level comma or the end of the text closes an argument; every other character
        // just extends it.
        if (!bEnd && !(c == QLatin1Char(',') && depth == 0))
            continue;
        if (index == ArgumentIndex) {
            ArgumentText = inner.mid(partStart, i - partStart).trimmed();
            return true;
        }
        ++index;
        partStart = i + 1;
    }
    // Reached when ArgumentIndex is at or beyond the number of arguments.
    return false;
}

bool QNTryGetCompilerBuiltinGenericArgumentType(const QString& TypeName, int ArgumentIndex, QString& ArgumentTypeName)
{
    QString text;
    // The raw argument text is passed through QNCleanTypeNameForCompatibility; a failed split or
    // an empty result gives false.
    ArgumentTypeName =
        QNTryGetGenericArgumentText(TypeName, ArgumentIndex, text) ? QNCleanTypeNameForCompatibility(text) : QString();
    return !ArgumentTypeName.isEmpty();
}

bool QNFindCompilerBuiltinContainerMemberSignature(const QString& TypeName, const QString& MemberName,
                                                   QString& SignatureText, QString& ReturnTypeName)
{
    // Both outputs are cleared first, so every false return leaves them empty.
    SignatureText.clear();
    ReturnTypeName.clear();
    const QString container = QNGetCompilerBuiltinContainerName(TypeName);
    if (container.isEmpty() || MemberName.isEmpty())
        return false;
    const TContainerMemberRow* row = FindContainerMember(container, MemberName);
    if (!row)
        return false;

    QString signature = QLatin1String(row->Signature);
    // Map keys and values come from arguments 0 and 1. For "map<name,int>", Has gives "bool
    // map<name,int>.Has(name Key)" and a second overload ending in "out int Value)".
    if (container == QLatin1String("map")) {
        signature.replace(QLatin1String("{KKey}"), TypedWord(GenericArgument(TypeName, 0), QLatin1String("Key")));
        signature.replace(QLatin1String("{VValue}"), TypedWord(GenericArgument(TypeName, 1), QLatin1String("Value")));
    } else if (container != QLatin1String("any")) {
        const QString element = GenericArgument(TypeName, 0);
        signature.replace(QLatin1String("{EValue}"), TypedWord(element, QLatin1String("Value")));
        signature.replace(QLatin1String("{E}"), element);
    }
    // The owner goes in last so that its own text is never taken for a placeholder.
    signature.replace(QLatin1String("{O}"), TypeName.trimmed());
    SignatureText = signature;
    // The return type is fixed by the row and never derived from the generic arguments; Find
    // always returns "int".
    ReturnTypeName = QLatin1String(row->ReturnTypeName);
    return true;
}

QString QNGetCompilerBuiltinContainerMemberDocComment(const QString& TypeName, const QString& MemberName)
{
    const QString container = QNGetCompilerBuiltinContainerName(TypeName);
    // Empty for a non-container type or an empty member name.
    if (container.isEmpty() || MemberName.isEmpty())
        return {};
    // This runs before the row lookup because the any rows have no DocText. As a result, even a
    // member name missing from the table gets this text.
    if (container == QLatin1String("any"))
        return kUnreal227Only + kAnyMemberDocText;
    const TContainerMemberRow* row = FindContainerMember(container, MemberName);
    // Other containers use the row's own text with the prefix, or an empty string for an unknown
    // member.
    return row ? kUnreal227Only + QLatin1String(row->DocText) : QString();
}

void QNAddCompilerBuiltinMemberCompletionItem(TQNCompletionItemList* Items, const QString& MemberName,
                                              const QString& InsertText, const QString& OwnerTypeText)
{
    if (!Items)
        return;
    auto item = std::make_unique<TQNCompletionItem>();
    item->Name = MemberName;
    // The kind must be a function before ConfigureCallableInsertBehavior is called, since that
    // method acts only on functions.
    item->Kind = uskFunction;
    // Fills SignatureText and puts the return type in TypeName. For an unknown member both stay
    // empty.
    QNFindCompilerBuiltinContainerMemberSignature(OwnerTypeText, MemberName, item->SignatureText, item->TypeName);
    item->OwnerClassName = OwnerTypeText;
    item->SourceFileName = kQNCompilerItemFileName;
    item->InsertText = InsertText;
    item->DocComment = QNGetCompilerBuiltinContainerMemberDocComment(OwnerTypeText, MemberName);
    // The caret moves inside the parentheses only when the signature has parameters: "Add()" gets
    // a delta of -1, while "Size()" leaves the caret after ")".
    item->ConfigureCallableInsertBehavior();
    Items->push_back(std::move(item));
}

bool QNAddCompilerBuiltinContainerMemberCompletionItems(const QString& TypeName, TQNCompletionItemList* Items)
{
    const TContainerTable table = ContainerTable(QNGetCompilerBuiltinContainerName(TypeName));
    // A type that is not a container maps to an empty name, whose table has null Rows.
    if (!table.Rows)
        return false;
    // With no list, the call still reports that the type is a container.
    if (!Items)
        return true;
    // Earlier contents are dropped, so the list holds only this type's pseudo-methods.
    Items->clear();
    for (std::size_t i = 0; i < table.Count; ++i) {
        const QString name = QLatin1String(table.Rows[i].Name);
        // Each item inserts "Name()", with the untrimmed owner type text carried into its
        // signature.
        QNAddCompilerBuiltinMemberCompletionItem(Items, name, name + QStringLiteral("()"), TypeName);
    }
    return true;
}
