/*
 * Checks three small text helpers against tables of inputs and expected outputs: cleaning a
 * declared type text down to a bare type name, recognising intrinsic type names, and finding a
 * callable's parameter list and setting how a completion item inserts it. Each table case runs
 * under SCOPED_TRACE, so a failure names its input.
 */
#include "GameTreeFixture.h"
#include "QNCompletionItem.h"
#include "QNTypeNames.h"

#include <gtest/gtest.h>

TEST(TypeNames, CleansDeclaredTypeTexts)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Per the table, parenthesised groups and modifier words are dropped, a package prefix is cut
    // at the dot and an array size is cut. A generic keeps its first inner name
    // ("array<class<Actor> >" gives "class"), except "pointer<...>", which stays whole, and "map",
    // "button", which keep the outer word.
    const Case cases[] = {
        {"() globalconfig int", "int"},
        {"(Display) editconst const float", "float"},
        {"((Nested)) config name", "name"},
        {"(unclosed int", "unclosed"},
        {"optional out coerce string", "string"},
        {"class<Engine.Actor>", "Actor"},
        {"array<class<Actor> >", "class"},
        {"lazyarray<Pawn>", "Pawn"},
        {"enum EPhysics", "EPhysics"},
        {"struct native Vector", "Vector"},
        {"map<name,int>", "map"},
        {"pointer", "pointer"},
        {"pointer<FRawThing*>", "pointer<FRawThing*>"},
        {"button<\"Press\">", "button"},
        {"Engine.Pawn", "Pawn"},
        {"int[4]", "int"},
        {"", ""},
        {"()", ""},
        // Modifier words are whole words only.
        {"noexport int", "noexport"},
        {"enum ELayout", "ELayout"},
        {"enum EOutput", "EOutput"},
        {"Constant", "Constant"},
        {"skipper", "skipper"},
        {"transient Outer", "Outer"},
        // Unreal 227 modifiers.
        {"noedsave norepnotify const Actor", "Actor"},
        {"norepnotify repnotify float", "float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QNCleanTypeNameForCompatibility(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected));
    }
}

TEST(TypeNames, KnowsIntrinsicTypes)
{
    // Case and surrounding spaces are ignored, and a generic such as "Map<a,b>" counts by its
    // leading word; "class" and "integer" do not count as intrinsic.
    for (const char* name : {"int", " Float ", "BOOL", "array<int>", "Map<a,b>", "pointer<x>", "button", "any"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(QNIsIntrinsicTypeName(QString::fromLatin1(name)));
    }
    for (const char* name : {"class", "Vector", "Actor", "", "integer"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(QNIsIntrinsicTypeName(QString::fromLatin1(name)));
    }
}

TEST(CompletionItem, FindsTheFirstParameterList)
{
    struct Case {
        const char* signature;
        bool found;
        const char* parameters;
    };
    // The first balanced list is taken, so a nested function type stays inside it and parentheses
    // within quoted defaults are skipped; an unclosed list reports false.
    const Case cases[] = {
        {"function Foo(int A, optional string B)", true, "int A, optional string B"},
        {"function Foo( )", true, ""},
        {"function Foo(string S = \")\", int B)", true, "string S = \")\", int B"},
        {"function Foo(name N = ')')", true, "name N = ')'"},
        {"bool A.Sort(function bool F(int A, int B))", true, "function bool F(int A, int B)"},
        {") Foo(int A)", true, "int A"},
        {"function Foo(int A", false, ""},
        {"no list", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        // Starting from "stale" shows that the output is overwritten with empty text even when no
        // list is found.
        QString parameters = QStringLiteral("stale");
        EXPECT_EQ(TQNCompletionItem::FindCallableParameterText(QString::fromLatin1(c.signature), parameters), c.found);
        EXPECT_EQ(parameters, QString::fromLatin1(c.parameters));
    }
}

TEST(CompletionItem, ConfiguresHowCallablesAreInserted)
{
    // A function with no signature gets "Size()" and leaves the caret after it, delta 0.
    TQNCompletionItem item;
    item.Name = QStringLiteral("Size");
    item.Kind = uskFunction;
    item.ConfigureCallableInsertBehavior();
    EXPECT_EQ(item.InsertText, QStringLiteral("Size()"));
    EXPECT_TRUE(item.bInsertParentheses);
    EXPECT_FALSE(item.bMoveCaretInsideParentheses);
    EXPECT_EQ(item.CaretDeltaAfterInsert, 0);

    // Once the signature has a parameter, the caret moves back one, inside the parentheses; the
    // "(" in the quoted default is not taken as a list.
    item.SignatureText = QStringLiteral("function Size(string S = \"(\")");
    item.ConfigureCallableInsertBehavior();
    EXPECT_TRUE(item.bMoveCaretInsideParentheses);
    EXPECT_EQ(item.CaretDeltaAfterInsert, -1);

    // An InsertText already set without parentheses is kept, and parenthesis insertion is turned
    // off.
    item.InsertText = QStringLiteral("Size");
    item.ConfigureCallableInsertBehavior();
    EXPECT_FALSE(item.bInsertParentheses);
    EXPECT_FALSE(item.bMoveCaretInsideParentheses);

    TQNCompletionItem variable;
    variable.Name = QStringLiteral("Health");
    variable.Kind = uskVariable;
    // A variable loses bInsertParentheses even when it was set beforehand, and gets no InsertText.
    variable.bInsertParentheses = true;
    variable.ConfigureCallableInsertBehavior();
    EXPECT_FALSE(variable.bInsertParentheses);
    EXPECT_TRUE(variable.InsertText.isEmpty());

    TQNCompletionItem copy;
    copy.AssignFrom(&item);
    EXPECT_EQ(copy.SignatureText, item.SignatureText);
    // AssignFrom with null leaves the copy as it was.
    copy.AssignFrom(nullptr);
    EXPECT_EQ(copy.Name, item.Name);
}
