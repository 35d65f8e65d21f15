/*
 * Maps declaration type text to bare type names and answers questions about the compiler's
 * intrinsic expressions. CleanTypeName strips leading parenthesis groups and modifier words
 * through helper functions, then picks the result by the lower-cased prefix;
 * TryGetGenericArgumentType and TryGetIndexedResultType build on it to find element and value
 * types. Two fixed tables drive the intrinsics: kBuiltinHints gives hover text keyed
 * case-insensitively by identifier, and kBuiltinItems gives completion entries whose signatures
 * carry the Unreal 227 marker inline. Every function depends only on its arguments and these
 * constant tables.
 */
#include "QNResolverTypes.h"

#include "QNCompilerBuiltins.h"
#include "QNResolverScanner.h"
#include "QNTypeNames.h"

#include <QStringList>

namespace {

// Separates the 227 marker line from the doc text in every DocComment built here.
const QString kLineBreak = QStringLiteral("\r\n");
// AddCompilerBuiltinExpressionCompletionItems finds 227-only items by searching the signature for
// exactly this text, so the kBuiltinItems signatures must contain it verbatim.
const QString kUnreal227 = QStringLiteral("[Unreal 227 only]");

// Linear, case-insensitive membership test; an empty list gives false.
bool IsAnyOf(const QString& Word, std::initializer_list<const char*> Words)
{
    for (const char* word : Words)
        if (Word.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A hover entry; bUnreal227 makes TryBuildCompilerBuiltinExpressionHint put the marker line before
// Doc.
struct TBuiltinHint {
    const char* Identifier;
    const char* Signature;
    bool bUnreal227;
    const char* Doc;
};

// Matching ignores case, so the lower-case identifiers here match "ArrayCount" or "TypeCast" as
// typed. EnumCount and new have no entry and so get no hover hint, though they appear among the
// completion items.
const TBuiltinHint kBuiltinHints[] = {
    {"vect", "vect(float X, float Y, float Z) -> Vector", false,
     "Compiler vector constant constructor. Not a normal .uc function or variable."},
    {"rot", "rot(int Pitch, int Yaw, int Roll) -> Rotator", false,
     "Compiler rotator constant constructor using Unreal rotation units. Not a normal .uc function or variable."},
    {"rotang", "rotang(float Pitch, float Yaw, float Roll) -> Rotator", true,
     "Compiler rotator constant constructor using degrees. Not a normal .uc function or variable."},
    {"arraycount", "ArrayCount(StaticArray) -> int", false,
     "Compiler static array count intrinsic. Not a normal .uc function or variable."},
    {"sizeof", "sizeof(TypeOrStruct) -> int", true,
     "Compiler type/struct size intrinsic. Not a normal .uc function or variable."},
    {"typecast", "TypeCast<T>(Expr) -> T", true,
     "Compiler intrinsic static cast. Not a normal .uc function or variable."},
    {"construct", "Construct<Struct>(...) -> Struct", true,
     "Compiler intrinsic struct constructor. Supports positional or named struct field arguments."},
};

struct TBuiltinItem {
    const char* Name;
    const char* Signature;
};

// Name keeps the display case used for completion; there is no separate 227 flag, because the
// marker is part of the signature text.
const TBuiltinItem kBuiltinItems[] = {
    {"vect", "vector constant constructor: vect(float X, float Y, float Z)"},
    {"rot", "rotator constant constructor: rot(int Pitch, int Yaw, int Roll)"},
    {"rotang",
     "[Unreal 227 only] rotator constant constructor using degrees: rotang(float Pitch, float Yaw, float Roll)"},
    {"ArrayCount", "int compiler intrinsic: ArrayCount(static array variable)"},
    {"EnumCount", "[Unreal 227 only] int enum-context intrinsic: EnumType.EnumCount"},
    {"sizeof", "[Unreal 227 only] int compile-time intrinsic: sizeof(TypeOrClassName)"},
    {"TypeCast", "[Unreal 227 only] compiler intrinsic: TypeCast<T>(Expr) -> T"},
    {"Construct", "[Unreal 227 only] compiler intrinsic: Construct<Struct>(...) -> Struct"},
    {"new", "Object construction: new[(Outer, Name, Flags)] ClassExpression"},
};

} // namespace

QString TQNResolverTypes::CleanTypeName(const QString& Text)
{
    QString text = Text;
    // Both removals run before the prefix tests, so those tests see the type itself rather than a
    // category group or a modifier word.
    QNRemoveLeadingParenthesisGroups(text);
    QNRemoveTypeModifierWords(text);

    // The lower-case copy serves only the prefix tests; text keeps its case for the returned name.
    const QString lower = text.toLower();
    if (lower.startsWith(QLatin1String("class<"))) {
        // The first "<" and the last ">" are taken, so nested brackets stay inside: for
        // "class<Actor>", open 5 and close 11 give mid(6, 5) = "Actor". Without a ">", close is -1
        // and the text is left unsliced.
        const qsizetype open = text.indexOf(QLatin1Char('<'));
        const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
        if (open < close)
            text = text.mid(open + 1, close - open - 1).trimmed();
        return QNFirstTypeWord(text, kQNTypeBrackets);
    }
    // Container types come back whole, because their argument text is still needed by
    // TryGetGenericArgumentType and TryGetIndexedResultType.
    if (lower.startsWith(QLatin1String("array<")) || lower.startsWith(QLatin1String("lazyarray<")) ||
        lower.startsWith(QLatin1String("map<")) || lower.startsWith(QLatin1String("pointer<")))
        return text;
    if (lower == QLatin1String("pointer"))
        return QStringLiteral("pointer");
    if (lower.startsWith(QLatin1String("button<")))
        return QStringLiteral("button");
    return QNFirstTypeWord(text, kQNTypeBrackets);
}

bool TQNResolverTypes::TryGetGenericArgumentType(const QString& Text, int Index, QString& TypeName)
{
    QString argument;
    // A missing argument and an argument that cleans to nothing both leave TypeName empty and give
    // false.
    TypeName = QNTryGetGenericArgumentText(Text, Index, argument) ? CleanTypeName(argument) : QString();
    return !TypeName.isEmpty();
}

bool TQNResolverTypes::TryGetIndexedResultType(const QString& Text, QString& TypeName)
{
    // Cleared first, so every false return leaves TypeName empty.
    TypeName.clear();
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return false;
    const QString lower = text.toLower();
    // The element is argument 0 for arrays and the value is argument 1 for maps, so "map<name,
    // Actor>" gives "Actor".
    if (lower.startsWith(QLatin1String("array<")) || lower.startsWith(QLatin1String("lazyarray<")))
        return TryGetGenericArgumentType(text, 0, TypeName);
    if (lower.startsWith(QLatin1String("map<")))
        return TryGetGenericArgumentType(text, 1, TypeName);
    // Any other type is taken as a static array, whose element has the declared type itself.
    TypeName = CleanTypeName(text);
    return !TypeName.isEmpty();
}

bool TQNResolverTypes::TryResolveNativeImplicitIdentifierType(const QString& Identifier, QString& TypeName)
{
    TypeName.clear();
    if (Identifier.compare(QLatin1String("viewport"), Qt::CaseInsensitive) != 0)
        return false;
    TypeName = QStringLiteral("Viewport");
    return true;
}

bool TQNResolverTypes::TryResolveNativeBridgeMemberType(const QString& BaseTypeName, const QString& MemberName,
                                                        QString& TypeName)
{
    TypeName.clear();
    // The base is cleaned first, so modifier words or a class<...> wrapper around Viewport or
    // Player still match.
    if (!IsAnyOf(CleanTypeName(BaseTypeName), {"viewport", "player"}) ||
        MemberName.compare(QLatin1String("actor"), Qt::CaseInsensitive) != 0)
        return false;
    TypeName = QStringLiteral("PlayerPawn");
    return true;
}

bool TQNResolverTypes::IsIntrinsicDataTypeName(const QString& Identifier)
{
    return IsAnyOf(Identifier, {"byte", "int", "uint", "dword", "bool", "boolean", "float", "name", "string", "array",
                                "lazyarray", "map", "pointer", "button", "any"});
}

bool TQNResolverTypes::IsCompilerBuiltinExpressionIdentifier(const QString& Identifier)
{
    return IsAnyOf(Identifier, {"vect", "rot", "rotang", "arraycount", "sizeof", "typecast", "construct"});
}

bool TQNResolverTypes::IsCompilerConstantConstructorIdentifier(const QString& Identifier)
{
    return IsAnyOf(Identifier, {"vect", "rot", "rotang"});
}

bool TQNResolverTypes::TryBuildCompilerBuiltinExpressionHint(const QString& Identifier, QString& SignatureText,
                                                             QString& DocComment)
{
    SignatureText.clear();
    DocComment.clear();
    for (const TBuiltinHint& hint : kBuiltinHints) {
        if (Identifier.compare(QLatin1String(hint.Identifier), Qt::CaseInsensitive) != 0)
            continue;
        SignatureText = QString::fromLatin1(hint.Signature);
        DocComment = QString::fromLatin1(hint.Doc);
        // The marker goes on its own line before the doc text.
        if (hint.bUnreal227)
            DocComment = kUnreal227 + kLineBreak + DocComment;
        return true;
    }
    return false;
}

int TQNResolverTypes::AddCompilerBuiltinExpressionCompletionItems(TQNCompletionItemList* Items)
{
    // A null list adds nothing.
    if (!Items)
        return 0;
    const QString doc = QStringLiteral("Compiler intrinsic, not a normal .uc function.");
    int added = 0;
    for (const TBuiltinItem& builtin : kBuiltinItems) {
        // Each item is uniquely owned and then moved into the list.
        auto item = std::make_unique<TQNCompletionItem>();
        item->Name = QString::fromLatin1(builtin.Name);
        item->Kind = uskExpression;
        item->TypeName = QStringLiteral("compiler intrinsic expression");
        item->SignatureText = QString::fromLatin1(builtin.Signature);
        item->DocComment = item->SignatureText.contains(kUnreal227) ? kUnreal227 + kLineBreak + doc : doc;
        Items->push_back(std::move(item));
        ++added;
    }
    // Equals the table size whenever a list is given.
    return added;
}
