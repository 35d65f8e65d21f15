/*
 * Supplies completion and lookup inside defaultproperties blocks of a parsed script file: property
 * names before the '=', values after it (True/False, a struct's "()" or enum tags), struct members
 * inside an open struct parenthesis, and finding the property name, enum tag or Default.X
 * reference under a cursor. Most position tests first ask IsInBlock whether the caret is strictly
 * inside a defaultproperties fold range, then FindAssignmentPosition finds the top-level '=' that
 * splits name from value. The property left of the '=' is looked up in the file's class or its
 * parents, its declared type is reduced by CleanTypeName, and that type is resolved by
 * TryFindScopedTypeSymbol, first in the owning class and then globally. In most lookups
 * bBlockingAllowed decides whether the index may load classes or types first; without it only what
 * is already indexed can match. Columns are 1-based throughout, and the Add* methods return how
 * many items they appended.
 */
#include "QNDefaultPropertiesInsight.h"

#include "QNIdentifiers.h"
#include "QNProjectIndex.h"
#include "QNResolverScanner.h"
#include "QNResolverTypes.h"
#include "QNTypeNames.h"

#include <QSet>
#include <QStringList>

namespace {

using TScanner = TQNResolverScanner;

// Names and keywords compare case-insensitively, so "Bool", "bool" and "BOOL" all match.
bool SameName(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// A tag declared in the enum: its type is the enum, in the enum's class and state.
bool IsTagOfEnum(const TQNSymbol& Tag, const TQNSymbol& Enum)
{
    return Tag.Kind == uskEnumTag && SameName(Tag.TypeName, Enum.Name) &&
           Tag.NormalizedOwnerClassName() == Enum.NormalizedOwnerClassName() &&
           Tag.NormalizedOwnerStateName() == Enum.NormalizedOwnerStateName();
}

// Appends a fixed line under a symbol's doc comment; trimming drops the leading line break when
// the doc comment is empty, so the result is then just Line.
QString WithDocLine(const QString& DocComment, const char* Line)
{
    return (DocComment + QLatin1String("\r\n") + QLatin1String(Line)).trimmed();
}

// Completion signature "Name : Type", or the bare name when the type is blank or only spaces.
QString NameAndType(const QString& Name, const QString& TypeName)
{
    return TypeName.trimmed().isEmpty() ? Name : Name + QStringLiteral(" : ") + TypeName;
}

// A property with no owner class name falls back to the edited file's class, so later type lookups
// still have a scope.
QString OwnerClassOrFile(const TQNSymbol* Property, const TQNParsedFile* ParsedFile)
{
    return Property->OwnerClassName().isEmpty() ? ParsedFile->ClassName : Property->OwnerClassName();
}

// Builds a literal value item of kind expression that inserts Value as is; CaretDelta moves the
// caret after insertion, so -1 lands inside "()".
void AddValueItem(TQNCompletionItemList& Items, const QString& Value, const QString& TypeName, int CaretDelta,
                  const char* Doc)
{
    auto item = std::make_unique<TQNCompletionItem>();
    item->Name = Value;
    item->InsertText = Value;
    item->Kind = uskExpression;
    item->TypeName = TypeName;
    item->SignatureText = Value + QStringLiteral(" : ") + TypeName;
    item->CaretDeltaAfterInsert = CaretDelta;
    item->DocComment = QString::fromLatin1(Doc);
    Items.push_back(std::move(item));
}

} // namespace

// Reduces a declared type or a whole declaration head to the bare type name used for lookups. For
// "array<class<Actor> > Items", the angle-bracket step counts depth 1, 2, 1, 0 and keeps
// "array<class<Actor> >".
QString TQNDefaultPropertiesInsight::CleanTypeName(const QString& TypeText)
{
    QString text = TypeText.trimmed();
    // A whole declaration head may come in: its var or local goes together with the category
    // that follows it ("var() globalconfig int").
    for (const QLatin1StringView head : {QLatin1StringView("var"), QLatin1StringView("local")}) {
        // The keyword is stripped only when the character after it is not an identifier character,
        // so "variable" or "localX" stay intact.
        if (text.startsWith(head, Qt::CaseInsensitive) &&
            !QNIsIdentifierChar(TScanner::CharAt(text, static_cast<int>(head.size()) + 1)))
            text.remove(0, head.size());
    }
    QNRemoveLeadingParenthesisGroups(text);
    // Nothing but a head and parentheses was given, so there is no type.
    if (text.isEmpty())
        return {};
    QNRemoveTypeModifierWords(text);
    // A var or local still present after the modifier step is dropped as a whole word.
    QNRemoveFirstWholeWord(text, QLatin1StringView("var"));
    QNRemoveFirstWholeWord(text, QLatin1StringView("local"));

    // Keeps everything up to the '>' that closes the first '<', dropping any name after a generic
    // type; unbalanced brackets leave the text as it is.
    const qsizetype open = text.indexOf(QLatin1Char('<'));
    if (open >= 0) {
        int depth = 0;
        for (qsizetype i = open; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('<')) {
                ++depth;
            } else if (text.at(i) == QLatin1Char('>') && --depth == 0) {
                text = text.left(i + 1).trimmed();
                break;
            }
        }
    }
    // Braces and commas become spaces so they separate words for QNFirstTypeWord instead of
    // sticking to the type.
    for (QChar& c : text)
        if (c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char(','))
            c = QLatin1Char(' ');
    const QString word = QNFirstTypeWord(text, {});
    // Falls back to the stripped text when no type word is found.
    return word.isEmpty() ? text : word;
}

// True only when the position is strictly inside a defaultproperties fold range: on the start line
// the column must be past StartColumn, on the end line before EndColumn. A null file gives false.
bool TQNDefaultPropertiesInsight::IsInBlock(const TQNParsedFile* ParsedFile, int Line, int Column)
{
    if (!ParsedFile)
        return false;
    for (const auto& range : ParsedFile->CodeFoldRanges) {
        if (range->Kind != ufkDefaultProperties || Line < range->StartLine || Line > range->EndLine)
            continue;
        if (Line == range->StartLine && Column <= range->StartColumn)
            continue;
        if (Line == range->EndLine && Column >= range->EndColumn)
            continue;
        return true;
    }
    return false;
}

// Returns the column of the first top-level '=' strictly before Column, or 0. Quoted text and '('
// '[' '<' groups are skipped, and an '=' after one of !<=> or followed by '=' is a comparison.
// E.g. "Health=100" with Column 11 gives 7, "b==1" gives 0, and a caret on the '=' itself excludes
// it.
int TQNDefaultPropertiesInsight::FindAssignmentPosition(const QString& LineText, int Column)
{
    const QString& s = LineText;
    int depth = 0;
    QChar quote;
    // The bound stops at the line end even when Column lies beyond it.
    for (int p = 1; p <= std::min(Column - 1, TScanner::Length(s)); ++p) {
        const QChar c = s.at(p - 1);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('<')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('>')) {
            // Closers with no opener are ignored, so depth never goes negative.
            if (depth > 0)
                --depth;
        } else if (c == QLatin1Char('=') && depth == 0 &&
                   !QStringLiteral("!<=>").contains(TScanner::CharAt(s, p - 1)) && !TScanner::CharIs(s, p + 1, '=')) {
            return p;
        }
    }
    return 0;
}

bool TQNDefaultPropertiesInsight::LinePrefixHasAssignment(const QString& LineText, int Column)
{
    return FindAssignmentPosition(LineText, Column) > 0;
}

// The name is the first identifier before the '=', after skipping leading non-identifier
// characters: "  Items(0)=5" yields "Items". If the first identifier character cannot start an
// identifier, the result is false.
bool TQNDefaultPropertiesInsight::TryGetAssignedPropertyName(const QString& LineText, int Column, QString& PropertyName)
{
    PropertyName.clear();
    const int assignment = FindAssignmentPosition(LineText, Column);
    if (assignment <= 0)
        return false;
    const QString before = LineText.left(assignment - 1).trimmed();
    qsizetype start = 0;
    while (start < before.size() && !QNIsIdentifierChar(before.at(start)))
        ++start;
    if (start >= before.size() || !QNIsIdentifierStart(before.at(start)))
        return false;
    qsizetype end = start;
    while (end < before.size() && QNIsIdentifierChar(before.at(end)))
        ++end;
    PropertyName = before.mid(start, end - start);
    return true;
}

// Resolves the property named left of the '=' before Column in the file's class or its parents; it
// succeeds only for a variable whose cleaned type is non-empty. bBlockingAllowed is not used, and
// outputs are cleared first so a failure leaves them empty.
bool TQNDefaultPropertiesInsight::TryResolveAssignedPropertyType(TQNProjectIndex* Index, bool /*bBlockingAllowed*/,
                                                                 const TQNParsedFile* ParsedFile,
                                                                 const QString& LineText, int Column,
                                                                 const TQNSymbol*& PropertySymbol,
                                                                 QString& PropertyTypeName, QString& PropertyName)
{
    PropertySymbol = nullptr;
    PropertyTypeName.clear();
    if (!Index || !ParsedFile || ParsedFile->ClassName.isEmpty() ||
        !TryGetAssignedPropertyName(LineText, Column, PropertyName))
        return false;
    // The edited file's own class is always loaded: without it nothing here can answer.
    Index->EnsureClassIndexed(ParsedFile->ClassName);
    const TQNSymbol* symbol = nullptr;
    if (!Index->FindSymbolInClassOrParents(ParsedFile->ClassName, PropertyName, symbol) || symbol->Kind != uskVariable)
        return false;
    PropertySymbol = symbol;
    PropertyTypeName = CleanTypeName(symbol->TypeName);
    return !PropertyTypeName.isEmpty();
}

// Looks in the owner class first, then globally, so a type declared in the owner class or its
// parents wins over a global one of the same name. In the class only structs and enums count;
// globally classes count too. Without bBlockingAllowed only already-indexed symbols can match.
bool TQNDefaultPropertiesInsight::TryFindScopedTypeSymbol(TQNProjectIndex* Index, bool bBlockingAllowed,
                                                          const QString& OwnerClassName, const QString& TypeName,
                                                          const TQNSymbol*& TypeSymbol)
{
    TypeSymbol = nullptr;
    const QString name = CleanTypeName(TypeName);
    if (!Index || name.isEmpty())
        return false;
    const TQNSymbol* symbol = nullptr;
    if (!OwnerClassName.isEmpty()) {
        if (bBlockingAllowed)
            Index->EnsureClassIndexed(OwnerClassName);
        if (Index->FindSymbolInClassOrParents(OwnerClassName, name, symbol) &&
            (symbol->Kind == uskStruct || symbol->Kind == uskEnum)) {
            TypeSymbol = symbol;
            return true;
        }
    }
    if (bBlockingAllowed)
        Index->EnsureTypeIndexed(name);
    if (Index->FindType(name, symbol) &&
        (symbol->Kind == uskClass || symbol->Kind == uskStruct || symbol->Kind == uskEnum)) {
        TypeSymbol = symbol;
        return true;
    }
    return false;
}

// Indexes the class and each ancestor by following parent names until one is empty; the lowercase
// visited set ends a chain that loops back on itself. A null index does nothing.
void TQNDefaultPropertiesInsight::EnsureClassChainIndexed(TQNProjectIndex* Index, const QString& ClassName)
{
    if (!Index)
        return;
    QSet<QString> visited;
    for (QString current = ClassName; !current.isEmpty(); current = Index->GetParentClassName(current)) {
        const QString key = current.toLower();
        if (visited.contains(key))
            return;
        visited.insert(key);
        Index->EnsureClassIndexed(current);
    }
}

// Starts from the generic symbol conversion, then sets the signature to the full declaration text,
// the insertion to the bare name and the doc to the symbol's doc comment.
void TQNDefaultPropertiesInsight::AssignCompletionItemFromSymbol(TQNCompletionItem& Item, const TQNSymbol& Symbol)
{
    Item = QNCompletionItemFromSymbol(Symbol);
    Item.SignatureText = Symbol.DeclarationText;
    Item.InsertText = Symbol.Name;
    Item.DocComment = Symbol.DocComment();
}

// Property-name completion applies inside the block when no '=' precedes the caret. An empty
// prefix qualifies; a preceding '.' or '=' (as in "==") does not, nor a caret right after the
// defaultproperties keyword. E.g. "  Hea" with the caret at its end gives true, since "Hea" is not
// the keyword.
bool TQNDefaultPropertiesInsight::TryGetPropertyCompletionContext(const TQNParsedFile* ParsedFile,
                                                                  const QString& LineText, int Line, int Column)
{
    if (!IsInBlock(ParsedFile, Line, Column) || LinePrefixHasAssignment(LineText, Column))
        return false;
    // Last non-space position before the caret; below 1 means only spaces precede it.
    const int previous = TScanner::GetPreviousNonSpacePosition(LineText, Column - 1);
    if (previous < 1)
        return true;
    const QChar c = LineText.at(previous - 1);
    if (c == QLatin1Char('.') || c == QLatin1Char('='))
        return false;
    return !QNIsIdentifierChar(c) ||
           !SameName(TScanner::GetIdentifierBeforePosition(LineText, previous), QStringLiteral("defaultproperties"));
}

// Value completion needs the caret inside the block after an '=' whose property resolves; the
// owner class it reports scopes the later type lookup of that property's type.
bool TQNDefaultPropertiesInsight::TryGetValueCompletionContext(TQNProjectIndex* Index, bool bBlockingAllowed,
                                                               const TQNParsedFile* ParsedFile, const QString& LineText,
                                                               int Line, int Column, QString& PropertyTypeName,
                                                               QString& PropertyOwnerClassName)
{
    PropertyTypeName.clear();
    PropertyOwnerClassName.clear();
    const TQNSymbol* property = nullptr;
    QString propertyName;
    if (!IsInBlock(ParsedFile, Line, Column) ||
        !TryResolveAssignedPropertyType(Index, bBlockingAllowed, ParsedFile, LineText, Column, property,
                                        PropertyTypeName, propertyName))
        return false;
    PropertyOwnerClassName = OwnerClassOrFile(property, ParsedFile);
    return !PropertyTypeName.isEmpty();
}

// True when the value after the '=' starts with '(' before the caret, with only spaces between,
// and that parenthesis is still open at the caret. E.g. "Offset=(X=1," ends at depth 1, true;
// "Offset=(X=1)" ends at depth 0, false.
bool TQNDefaultPropertiesInsight::IsStructValueParenthesesContext(const QString& LineText, int AssignmentPosition,
                                                                  int Column)
{
    const QString& s = LineText;
    int p = AssignmentPosition + 1;
    while (p < Column && p <= TScanner::Length(s) && TScanner::IsSpace(s.at(p - 1)))
        ++p;
    if (p >= Column || !TScanner::CharIs(s, p, '('))
        return false;
    int depth = 0;
    QChar quote;
    for (; p <= std::min(Column - 1, TScanner::Length(s)); ++p) {
        const QChar c = s.at(p - 1);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
        }
    }
    return depth > 0;
}

// Needs a top-level '=', an open struct parenthesis, a resolving property and a property type that
// resolves to a struct. The '=' inside "(X=1" is at depth 1, so in "Offset=(X=1," the property is
// Offset and its struct supplies the members.
bool TQNDefaultPropertiesInsight::TryGetStructMemberCompletionContext(TQNProjectIndex* Index, bool bBlockingAllowed,
                                                                      const TQNParsedFile* ParsedFile,
                                                                      const QString& LineText, int Line, int Column,
                                                                      QString& StructTypeName,
                                                                      QString& StructOwnerClassName)
{
    StructTypeName.clear();
    StructOwnerClassName.clear();
    const int assignment = FindAssignmentPosition(LineText, Column);
    QString typeName;
    QString owner;
    const TQNSymbol* structSymbol = nullptr;
    if (assignment <= 0 || !IsStructValueParenthesesContext(LineText, assignment, Column) ||
        !TryGetValueCompletionContext(Index, bBlockingAllowed, ParsedFile, LineText, Line, Column, typeName, owner) ||
        !TryFindScopedTypeSymbol(Index, bBlockingAllowed, owner, typeName, structSymbol) ||
        structSymbol->Kind != uskStruct)
        return false;
    StructTypeName = structSymbol->Name;
    StructOwnerClassName = owner;
    return true;
}

// Lists each variable of the file's class and its parents as a "Name=" item; caret delta 0 leaves
// the caret after the '=' ready for the value. Null arguments or a file without a class give 0.
int TQNDefaultPropertiesInsight::AddPropertyCompletionItems(TQNProjectIndex* Index, bool bBlockingAllowed,
                                                            const TQNParsedFile* ParsedFile,
                                                            TQNCompletionItemList* Items)
{
    if (!Index || !ParsedFile || ParsedFile->ClassName.isEmpty() || !Items)
        return 0;
    if (bBlockingAllowed)
        Index->EnsureClassIndexed(ParsedFile->ClassName);
    TQNCompletionItemList members;
    Index->CollectSymbolsForClassOrParents(ParsedFile->ClassName, members);
    int added = 0;
    for (const auto& member : members) {
        if (member->Kind != uskVariable)
            continue;
        auto item = std::make_unique<TQNCompletionItem>();
        item->AssignFrom(member.get());
        item->Kind = uskVariable;
        item->SignatureText = NameAndType(item->Name, item->TypeName);
        item->InsertText = item->Name + QLatin1Char('=');
        item->CaretDeltaAfterInsert = 0;
        item->DocComment = WithDocLine(item->DocComment, "Defaultproperties property name.");
        Items->push_back(std::move(item));
        ++added;
    }
    return added;
}

// Booleans are answered without the index; any other type must resolve to a struct, giving one
// "()" item, or to an enum, giving its tags. Anything else gives 0.
int TQNDefaultPropertiesInsight::AddValueCompletionItems(TQNProjectIndex* Index, bool bBlockingAllowed,
                                                         const QString& OwnerClassName, const QString& PropertyTypeName,
                                                         TQNCompletionItemList* Items)
{
    const QString typeName = CleanTypeName(PropertyTypeName);
    if (typeName.isEmpty() || !Items)
        return 0;
    if (SameName(typeName, QStringLiteral("bool")) || SameName(typeName, QStringLiteral("boolean"))) {
        AddValueItem(*Items, QStringLiteral("True"), QStringLiteral("Bool"), 0, "Defaultproperties bool value.");
        AddValueItem(*Items, QStringLiteral("False"), QStringLiteral("Bool"), 0, "Defaultproperties bool value.");
        return 2;
    }
    const TQNSymbol* typeSymbol = nullptr;
    if (!TryFindScopedTypeSymbol(Index, bBlockingAllowed, OwnerClassName, typeName, typeSymbol))
        return 0;
    if (typeSymbol->Kind == uskStruct) {
        // The caret ends between the parentheses, ready for the members.
        AddValueItem(*Items, QStringLiteral("()"), typeSymbol->Name, -1, "Defaultproperties struct value.");
        return 1;
    }
    if (typeSymbol->Kind == uskEnum)
        return AddEnumTagCompletionItemsFromSymbol(Index, typeSymbol, Items);
    return 0;
}

// Resolves the struct by name in the owner's scope, then hands it to the walker over its members
// and parent structs.
int TQNDefaultPropertiesInsight::AddStructMemberCompletionItems(TQNProjectIndex* Index, bool bBlockingAllowed,
                                                                const QString& OwnerClassName,
                                                                const QString& StructTypeName,
                                                                TQNCompletionItemList* Items)
{
    const TQNSymbol* structSymbol = nullptr;
    if (!TryFindScopedTypeSymbol(Index, bBlockingAllowed, OwnerClassName, CleanTypeName(StructTypeName),
                                 structSymbol) ||
        structSymbol->Kind != uskStruct)
        return 0;
    return AddStructMemberCompletionItemsFromSymbol(Index, bBlockingAllowed, OwnerClassName, structSymbol, Items);
}

// Tags are searched only in the enum's own parsed file; an unparsed file gives 0. The signature
// qualifies the enum by its owner class, e.g. "Tag : Owner.Enum", or shows the bare enum name when
// it has no owner.
int TQNDefaultPropertiesInsight::AddEnumTagCompletionItemsFromSymbol(TQNProjectIndex* Index,
                                                                     const TQNSymbol* EnumSymbol,
                                                                     TQNCompletionItemList* Items)
{
    if (!Index || !EnumSymbol || EnumSymbol->Kind != uskEnum || !Items)
        return 0;
    const TQNParsedFile* file = Index->GetParsedFile(EnumSymbol->SourceFileName());
    if (!file)
        return 0;
    const QString qualifiedEnum = EnumSymbol->OwnerClassName().isEmpty()
                                      ? EnumSymbol->Name
                                      : EnumSymbol->OwnerClassName() + QLatin1Char('.') + EnumSymbol->Name;
    int added = 0;
    for (const auto& tag : file->Symbols) {
        if (!IsTagOfEnum(*tag, *EnumSymbol))
            continue;
        auto item = std::make_unique<TQNCompletionItem>();
        AssignCompletionItemFromSymbol(*item, *tag);
        item->Kind = uskEnumTag;
        item->SignatureText = tag->Name + QStringLiteral(" : ") + qualifiedEnum;
        item->InsertText = tag->Name;
        item->DocComment = WithDocLine(item->DocComment, "Defaultproperties enum value.");
        Items->push_back(std::move(item));
        ++added;
    }
    return added;
}

// Lists variable and const members of the struct, then of each parent struct, the parent name
// being the struct's cleaned TypeName. E.g. B with TypeName A gives B's members, then A's. The
// walk stops on a repeated struct, an unparsed file, or a parent that does not resolve to a
// struct; a null StructSymbol gives 0.
int TQNDefaultPropertiesInsight::AddStructMemberCompletionItemsFromSymbol(TQNProjectIndex* Index, bool bBlockingAllowed,
                                                                          const QString& OwnerClassName,
                                                                          const TQNSymbol* StructSymbol,
                                                                          TQNCompletionItemList* Items)
{
    if (!Index || !Items)
        return 0;
    int added = 0;
    QSet<QString> visited;
    for (const TQNSymbol* current = StructSymbol; current;) {
        // Owner class, state and name together keep identically named structs of different classes
        // or states apart.
        const QString key = (current->OwnerClassName() + QLatin1Char('.') + current->OwnerStateName() +
                             QLatin1Char('.') + current->Name)
                                .toLower();
        if (visited.contains(key))
            break;
        visited.insert(key);
        const TQNParsedFile* file = Index->GetParsedFile(current->SourceFileName());
        if (!file)
            break;
        for (const auto& member : file->Symbols) {
            if ((member->Kind != uskVariable && member->Kind != uskConst) ||
                !TQNProjectIndex::SymbolMatchesOwnerStruct(member.get(), current))
                continue;
            auto item = std::make_unique<TQNCompletionItem>();
            AssignCompletionItemFromSymbol(*item, *member);
            item->SignatureText = NameAndType(member->Name, member->TypeName);
            item->InsertText = member->Name + QLatin1Char('=');
            item->CaretDeltaAfterInsert = 0;
            item->DocComment = WithDocLine(item->DocComment, "Defaultproperties struct member.");
            Items->push_back(std::move(item));
            ++added;
        }
        const QString parent = CleanTypeName(current->TypeName);
        const TQNSymbol* parentSymbol = nullptr;
        current = !parent.isEmpty() &&
                          TryFindScopedTypeSymbol(Index, bBlockingAllowed, OwnerClassName, parent, parentSymbol) &&
                          parentSymbol->Kind == uskStruct
                      ? parentSymbol
                      : nullptr;
    }
    return added;
}

// True only when StartColumn..EndColumn is exactly the first identifier on the line and it lies
// before the line's first top-level '='. E.g. "  Health=100" with 3..8: the '=' is at 9, the
// identifier spans 3..8, so the name is "Health". Value words and partial ranges fail.
bool TQNDefaultPropertiesInsight::TryGetPropertyNameAt(const TQNParsedFile* ParsedFile, const QString& LineText,
                                                       int Line, int StartColumn, int EndColumn, QString& PropertyName)
{
    PropertyName.clear();
    if (!IsInBlock(ParsedFile, Line, StartColumn))
        return false;
    // Scans the whole line, with Column past its end, so an '=' after the word is found.
    const int assignment = FindAssignmentPosition(LineText, TScanner::Length(LineText) + 1);
    if (assignment <= 0 || assignment <= EndColumn)
        return false;
    int start = 1;
    while (start < assignment && !QNIsIdentifierChar(LineText.at(start - 1)))
        ++start;
    if (start >= assignment || !QNIsIdentifierStart(LineText.at(start - 1)))
        return false;
    int end = start;
    // end stops before the '=', so the name never includes it.
    while (end + 1 < assignment && QNIsIdentifierChar(LineText.at(end)))
        ++end;
    if (start != StartColumn || end != EndColumn)
        return false;
    PropertyName = LineText.mid(start - 1, end - start + 1);
    return true;
}

// Finds the enum tag named by the word after the '=': the property resolves at StartColumn so the
// '=' must precede the word, its type must be an enum resolved in the property owner's scope, and
// the tag is matched case-insensitively in the enum's file, the first match winning.
bool TQNDefaultPropertiesInsight::TryFindEnumValueAt(TQNProjectIndex* Index, bool bBlockingAllowed,
                                                     const TQNParsedFile* ParsedFile, const QString& LineText, int Line,
                                                     int StartColumn, int EndColumn, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    if (!IsInBlock(ParsedFile, Line, StartColumn))
        return false;
    const int assignment = FindAssignmentPosition(LineText, StartColumn);
    const QString identifier = StartColumn >= 1 && EndColumn >= StartColumn
                                   ? LineText.mid(StartColumn - 1, EndColumn - StartColumn + 1)
                                   : QString();
    const TQNSymbol* property = nullptr;
    QString typeName;
    QString propertyName;
    if (assignment <= 0 || identifier.isEmpty() ||
        !TryResolveAssignedPropertyType(Index, bBlockingAllowed, ParsedFile, LineText, StartColumn, property, typeName,
                                        propertyName))
        return false;
    const TQNSymbol* enumSymbol = nullptr;
    if (!TryFindScopedTypeSymbol(Index, bBlockingAllowed, OwnerClassOrFile(property, ParsedFile), typeName,
                                 enumSymbol) ||
        enumSymbol->Kind != uskEnum)
        return false;
    const TQNParsedFile* file = Index->GetParsedFile(enumSymbol->SourceFileName());
    if (!file)
        return false;
    for (const auto& tag : file->Symbols) {
        if (SameName(tag->Name, identifier) && IsTagOfEnum(*tag, *enumSymbol)) {
            Symbol = tag.get();
            return true;
        }
    }
    return false;
}

// Accepts a word written as Default.Name, in any case and with spaces allowed around the dot, when
// Default has no '.' before it. E.g. "X = Default.Health;" with the range on Health yields
// "Health". Ranges outside the line fail.
bool TQNDefaultPropertiesInsight::TryGetDefaultReferencePropertyNameAt(const QString& LineText, int StartColumn,
                                                                       int EndColumn, QString& PropertyName)
{
    PropertyName.clear();
    const QString& s = LineText;
    if (StartColumn < 1 || EndColumn < StartColumn || EndColumn > TScanner::Length(s))
        return false;
    const int dot = TScanner::GetPreviousNonSpacePosition(s, StartColumn - 1);
    if (dot < 1 || !TScanner::CharIs(s, dot, '.'))
        return false;
    const int wordEnd = TScanner::GetPreviousNonSpacePosition(s, dot - 1);
    const QString word = TScanner::GetIdentifierBeforePosition(s, wordEnd);
    if (!SameName(word, QStringLiteral("default")))
        return false;
    // Position of the last non-space character before the first letter of "default".
    const int before = TScanner::GetPreviousNonSpacePosition(s, wordEnd - static_cast<int>(word.size()));
    if (before >= 1 && TScanner::CharIs(s, before, '.'))
        return false; // Other.Default.X names another object's default
    PropertyName = s.mid(StartColumn - 1, EndColumn - StartColumn + 1);
    return true;
}

// Works anywhere in the file, with no block check. With blocking allowed the whole parent chain is
// indexed, since the property and its default value are searched through the ancestors. Returns
// true once the property resolves as a variable; the result of the default-value lookup does not
// change the return.
bool TQNDefaultPropertiesInsight::TryResolveDefaultReferenceAt(TQNProjectIndex* Index, bool bBlockingAllowed,
                                                               const TQNParsedFile* ParsedFile, const QString& LineText,
                                                               int StartColumn, int EndColumn,
                                                               const TQNSymbol*& PropertySymbol,
                                                               const TQNSymbol*& DefaultValueSymbol)
{
    PropertySymbol = nullptr;
    DefaultValueSymbol = nullptr;
    QString name;
    if (!Index || !ParsedFile || !TryGetDefaultReferencePropertyNameAt(LineText, StartColumn, EndColumn, name))
        return false;
    if (bBlockingAllowed)
        EnsureClassChainIndexed(Index, ParsedFile->ClassName);
    const TQNSymbol* symbol = nullptr;
    if (!Index->FindSymbolInClassOrParents(ParsedFile->ClassName, name, symbol) || symbol->Kind != uskVariable)
        return false;
    PropertySymbol = symbol;
    Index->FindDefaultValueInClassOrParents(ParsedFile->ClassName, name, DefaultValueSymbol);
    return true;
}
