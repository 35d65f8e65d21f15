/*
 * Tests the resolver's type-text helpers. CleanTypeName cuts a declared type down to the name
 * lookups use, and the generic and indexed helpers read container types. The intrinsic tables
 * answer name tests, hover hints and completion items for compiler built-ins.
 */
#include "GameTreeFixture.h"
#include "QNResolverTypes.h"
#include "QNTestStrings.h"

#include <gtest/gtest.h>

namespace {

using TTypes = TQNResolverTypes;

} // namespace

TEST(ResolverTypes, CleanTypeNameDropsCategoriesAndWholeModifierWords)
{
    // Parenthesised categories, enum and struct keywords and modifier words are dropped. class<>
    // is unwrapped and an array size is removed. array, map, lazyarray and pointer keep their
    // arguments, while button loses them. Only whole modifier words go, so config inside Outfit
    // stays, and an unclosed category leaves the next word.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"() globalconfig int", "int"},
        {"(Display) (Inner) config float", "float"},
        {"editconst Pawn", "Pawn"},
        {"optional out coerce string", "string"},
        {"class<Engine.Actor>", "Engine.Actor"},
        {"Class< Pawn >", "Pawn"},
        {"enum EPhysics", "EPhysics"},
        {"array<class<Actor> >", "array<class<Actor> >"},
        {"map<name, int>", "map<name, int>"},
        {"lazyarray<byte>", "lazyarray<byte>"},
        {"pointer", "pointer"},
        {"pointer<FFoo*>", "pointer<FFoo*>"},
        {"button<Foo>", "button"},
        {"struct native export TeamInfo", "TeamInfo"},
        {"Actor[4]", "Actor"},
        {"(Unclosed int", "Unclosed"},
        {"", ""},
        // Modifier words inside longer names stay: these lost letters before.
        {"enum ELayout { LAY_Top, LAY_Out }", "ELayout"},
        {"struct Skippable", "Skippable"},
        {"config Outfit", "Outfit"},
        {"PublicConst", "PublicConst"},
        // Unreal 227 modifiers.
        {"noedsave norepnotify const Actor", "Actor"},
        {"() norepnotify int", "int"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TTypes::CleanTypeName(S(c.text)), S(c.expected));
    }
}

TEST(ResolverTypes, GenericArgumentsAndIndexedElements)
{
    // Generic indexes are 0-based and count only top-level commas, and class<Pawn> is unwrapped to
    // Pawn. The indexed result is an array's element or a map's value. A plain type gives itself
    // after cleaning, and blank text gives nothing.
    const struct {
        const char* text;
        int index;            // -1: the indexed result type
        const char* expected; // "-": none
    } cases[] = {
        {"map<name, Actor>", 0, "name"},
        {"map<name, Actor>", 1, "Actor"},
        {"map<name, Actor>", 2, "-"},
        {"array<class<Pawn> >", 0, "Pawn"},
        {"map<name, array<int> >", 1, "array<int>"},
        {"array<>", 0, "-"},
        {"int", 0, "-"},
        {"map<int,Pawn>", -5, "-"},
        {"array<int>", -1, "int"},
        {"LazyArray<Pawn>", -1, "Pawn"},
        {"map<name, Actor>", -1, "Actor"},
        {"int", -1, "int"},
        {"const Pawn", -1, "Pawn"},
        {"  ", -1, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.index));
        QString type;
        const bool bFound = c.index == -1 ? TTypes::TryGetIndexedResultType(S(c.text), type)
                                          : TTypes::TryGetGenericArgumentType(S(c.text), c.index, type);
        EXPECT_EQ(bFound ? type : S("-"), S(c.expected));
    }
}

TEST(ResolverTypes, CompilerIntrinsics)
{
    EXPECT_TRUE(TTypes::IsCompilerConstantConstructorIdentifier(S("RotAng")));
    EXPECT_FALSE(TTypes::IsCompilerConstantConstructorIdentifier(S("sizeof")));
    EXPECT_TRUE(TTypes::IsCompilerBuiltinExpressionIdentifier(S("ArrayCount")));
    EXPECT_FALSE(TTypes::IsCompilerBuiltinExpressionIdentifier(S("new")));
    EXPECT_TRUE(TTypes::IsIntrinsicDataTypeName(S("Boolean")));
    EXPECT_FALSE(TTypes::IsIntrinsicDataTypeName(S("Vector")));

    QString signature;
    QString doc;
    // Hint lookups ignore case, so VECT finds vect. A 227-only intrinsic's doc starts with the
    // "[Unreal 227 only]" line.
    ASSERT_TRUE(TTypes::TryBuildCompilerBuiltinExpressionHint(S("VECT"), signature, doc));
    EXPECT_EQ(signature, S("vect(float X, float Y, float Z) -> Vector"));
    EXPECT_FALSE(doc.contains(S("227")));
    ASSERT_TRUE(TTypes::TryBuildCompilerBuiltinExpressionHint(S("typecast"), signature, doc));
    EXPECT_EQ(doc, S("[Unreal 227 only]\r\nCompiler intrinsic static cast. Not a normal .uc function or variable."));
    // A failed lookup clears both outputs, which still held typecast's text.
    EXPECT_FALSE(TTypes::TryBuildCompilerBuiltinExpressionHint(S("new"), signature, doc));
    EXPECT_TRUE(signature.isEmpty() && doc.isEmpty());

    // A null list adds nothing. Otherwise nine items go in a fixed order, with new last even
    // though the name test and hint lookup above reject it.
    EXPECT_EQ(TTypes::AddCompilerBuiltinExpressionCompletionItems(nullptr), 0);
    TQNCompletionItemList items;
    ASSERT_EQ(TTypes::AddCompilerBuiltinExpressionCompletionItems(&items), 9);
    EXPECT_EQ(items.front()->Name, S("vect"));
    EXPECT_EQ(items.front()->DocComment, S("Compiler intrinsic, not a normal .uc function."));
    EXPECT_EQ(items[4]->Name, S("EnumCount"));
    EXPECT_EQ(items[4]->DocComment, S("[Unreal 227 only]\r\nCompiler intrinsic, not a normal .uc function."));
    EXPECT_EQ(items.back()->Name, S("new"));
    EXPECT_EQ(items.back()->Kind, uskExpression);
    EXPECT_EQ(items.back()->TypeName, S("compiler intrinsic expression"));

    QString type;
    // In Actor a const Viewport member resolves to PlayerPawn. A Pawn is not bridged and gives
    // false.
    EXPECT_TRUE(TTypes::TryResolveNativeBridgeMemberType(S("const Viewport"), S("Actor"), type));
    EXPECT_EQ(type, S("PlayerPawn"));
    EXPECT_FALSE(TTypes::TryResolveNativeBridgeMemberType(S("Pawn"), S("Actor"), type));
}
