/*
 * Checks the parameter hint the resolver gives at a caret inside a call: which callable's
 * signature is shown, which argument is active, the doc comment, and the expected type of the
 * active argument. The table test places the caret text into the TInsightGame fixture's file with
 * Edit. It then calls FindCallableParameterHintAt and, when a type is listed,
 * TryGetCallableArgumentExpectedType at the same line and column. Outputs start with stale values,
 * so a lookup that leaves them untouched is caught. A second test compares intrinsic and container
 * hints with the index's own builtin tables, and a plain test runs
 * TryExtractParameterTypeFromSignature on signature texts without a game.
 */
#include "InsightGame.h"

namespace {

class ParameterSignature : public TInsightGame {};

// Callee is a text the shown signature must contain, and ActiveParameterIndex is -1 when no
// argument is active; an ExpectedType of nullptr skips the type lookup, while "" requires that
// lookup to fail.
struct TSignatureCase {
    const char* CaretText;
    char Where;
    const char* Callee;       // a text the signature holds, or nullptr for no hint
    int ActiveParameterIndex; // expected active argument
    const char* ExpectedType; // the active parameter's cleaned type ("" when none)
};

// The active index counts the commas before the caret at the call's own level, so "Trace(Count, ,
// |" gives 2 with an empty argument, while commas inside nested calls or quotes are skipped; a
// caret on a word with no '(' yet, as in "vect|", shows vect's signature with no active argument.
const TSignatureCase kSignatureCases[] = {
    {"PlayAnim('Run', |", '@', "PlayAnim(", 1, "float"},
    {"PlayAnim('Run', 1.|0);", '@', "PlayAnim(", 1, "float"},
    {"PlayAnim(|Count);", '@', "PlayAnim(", 0, "name"},
    {"PlayAnim('A', FindEnemy(Owner).GroundSpeed, |", '@', "PlayAnim(", 2, "float"},
    // A comma inside a quoted name is no separator.
    {"PlayAnim('x,y', |", '@', "PlayAnim(", 1, "float"},
    // "<" opens a bracket only after a generic word, so a comparison hides no comma.
    {"TakeDamage(Count < 5, |", '@', "TakeDamage(", 1, "Pawn"},
    {"TakeDamage(Count << 1, |", '@', "TakeDamage(", 1, "Pawn"},
    {"TakeDamage(Count > 2, |", '@', "TakeDamage(", 1, "Pawn"},
    {"TakeDamage(class<Actor>, |", '@', "TakeDamage(", 1, "Pawn"},
    {"TakeDamage(array<class<Actor>>(Count), |", '@', "TakeDamage(", 1, "Pawn"},
    // The nested call under the caret wins over the call around it.
    {"PlayAnim('A', |FindEnemy(Owner));", '@', "FindEnemy(", 0, "Actor"},
    {"PlayAnim('A', FindEnemy(|Owner));", '@', "FindEnemy(", 0, "Actor"},
    {"PlayAnim('A', FindEnemy(Owner), |", '@', "PlayAnim(", 2, "float"},
    {"Trace(Count, , |", '@', "Trace(", 2, "int"},
    {"SetPhysics(|", '@', "SetPhysics(", 0, "EPhysics"},
    {"Buddy.PlayAnim('A', |", '@', "PlayAnim(", 1, "float"},
    {"super.Touch(|", '@', "Touch(", 0, "Actor"},
    {"Super(Actor).Touch(|", '@', "Touch(", 0, "Actor"},
    {"Global.Tick(|", '#', "Tick(", 0, "float"},
    {"Global.TakeDamage(1, |", '@', "TakeDamage(", 1, "Pawn"},
    {"class'Actor'.static.StaticHelper(1, |", '@', "StaticHelper(", 1, "string"},
    {"class'Actor'.static.Touch(|", '@', nullptr, -1, ""},
    {"Scores.Add(|", '@', "Add", 0, nullptr},
    {"vect|", '@', "vect(", -1, ""},
    {"Count = Owner.vect|", '@', nullptr, -1, ""},
    {"Owner = TypeCast<Actor>(Buddy|);", '@', "TypeCast<T>", 0, ""},
    {"Slot = Construct<SoldierSlot>(Count=1, |", '@', "Construct<Struct>", 1, ""},
    {"P = Pawn(|", '@', "class Pawn", 0, ""},
    {"function Helper(int |A)", '@', nullptr, -1, ""},
    {"NoSuchFunction(|", '@', nullptr, -1, ""},
    // The "(" is on the line before.
    {"PlayAnim('A',\n        |1.0);", '@', nullptr, -1, ""},
    {"    |", '@', nullptr, -1, ""},
};

} // namespace

TEST_F(ParameterSignature, Table)
{
    for (const TSignatureCase& item : kSignatureCases) {
        SCOPED_TRACE(item.CaretText);
        const TQNAnnotatedText caret = Edit(item.CaretText, item.Where);
        // Stale values show whether a lookup that finds nothing clears its outputs.
        QString signature = S("stale");
        QString doc = S("stale");
        // 99 is no index any case expects, so an untouched value fails every case.
        int active = 99;
        const bool bFound = mResolver.FindCallableParameterHintAt(mFileName, &caret.Lines, caret.Line(), caret.Column(),
                                                                  signature, active, doc);
        EXPECT_EQ(bFound, item.Callee != nullptr);
        EXPECT_EQ(active, item.ActiveParameterIndex);
        if (!item.Callee) {
            // A failed lookup must reset the signature and doc to empty, just as it must set the
            // active index to -1.
            EXPECT_EQ(signature, QString());
            EXPECT_EQ(doc, QString());
            continue;
        }
        EXPECT_TRUE(signature.contains(S(item.Callee))) << signature.toStdString();
        if (item.ExpectedType) {
            QString type = S("stale");
            const bool bTyped = mResolver.TryGetCallableArgumentExpectedType(mFileName, &caret.Lines, caret.Line(),
                                                                             caret.Column(), type);
            // An empty ExpectedType means the type lookup must report failure and leave the type
            // empty.
            EXPECT_EQ(bTyped, *item.ExpectedType != 0);
            EXPECT_EQ(type, S(item.ExpectedType));
        }
    }
}

TEST_F(ParameterSignature, DocCommentsOfIntrinsicsAndContainers)
{
    const TQNAnnotatedText vect = Edit("Count = vect(1, |");
    QString signature;
    QString doc;
    int active = -1;
    ASSERT_TRUE(mResolver.FindCallableParameterHintAt(mFileName, &vect.Lines, vect.Line(), vect.Column(), signature,
                                                      active, doc));
    EXPECT_EQ(signature, S("vect(float X, float Y, float Z) -> Vector"));
    // In "vect(1, |" one comma precedes the caret, so the second parameter, float Y, is active.
    EXPECT_EQ(active, 1);
    EXPECT_TRUE(doc.contains(S("vector constant constructor")));
    QString type;
    ASSERT_TRUE(mResolver.TryGetCallableArgumentExpectedType(mFileName, &vect.Lines, vect.Line(), vect.Column(), type));
    EXPECT_EQ(type, S("float"));

    const TQNAnnotatedText add = Edit("Scores.Add(|");
    ASSERT_TRUE(
        mResolver.FindCallableParameterHintAt(mFileName, &add.Lines, add.Line(), add.Column(), signature, active, doc));
    QString expectedSignature;
    QString returnType;
    // The Add expectation is read from the index's builtin table for array<int>, so the hint must
    // match that table's signature and doc comment word for word.
    ASSERT_TRUE(TQNProjectIndex::FindCompilerBuiltinContainerMemberSignature(S("array<int>"), S("Add"),
                                                                             expectedSignature, returnType));
    EXPECT_EQ(signature, expectedSignature);
    EXPECT_EQ(doc, TQNProjectIndex::GetCompilerBuiltinContainerMemberDocComment(S("array<int>"), S("Add")));

    QString only;
    // FindCallableSignatureAt returns the signature alone for the same caret, and it must equal
    // the hint's signature.
    EXPECT_TRUE(mResolver.FindCallableSignatureAt(mFileName, &add.Lines, add.Line(), add.Column(), only));
    EXPECT_EQ(only, expectedSignature);
}

TEST(SignatureText, ParameterTypes)
{
    struct TCase {
        const char* Signature;
        int Index;
        const char* Type; // nullptr: none
    };
    // Indexes out of range, including -1, and texts without a parameter list give no type.
    // Modifiers such as optional, out and coerce, and default values, are stripped. class<Actor>
    // yields Actor while map<name, int> stays whole, commas inside a default expression or string
    // do not split, and the list may follow a help line ending in \r\n.
    const TCase cases[] = {
        {"function SetPhysics(EPhysics NewPhysics)", 0, "EPhysics"},
        {"function Foo(optional out int A = 5, coerce string B)", 0, "int"},
        {"function Foo(optional out int A = 5, coerce string B)", 1, "string"},
        {"function Foo(optional out int A = 5, coerce string B)", 2, nullptr},
        {"function Foo(int A)", -1, nullptr},
        {"vect(float X, float Y, float Z) -> Vector", 2, "float"},
        {"TypeCast<T>(Expr) -> T", 0, nullptr},
        {"function Foo()", 0, nullptr},
        {"no parameter list here", 0, nullptr},
        {"function Bar(array<int> A, map<name, int> B, class<Actor> C)", 1, "map<name, int>"},
        {"function Bar(array<int> A, map<name, int> B, class<Actor> C)", 2, "Actor"},
        {"function Baz(int A = (1 < 2), string B = \"x,y\", name C)", 2, "name"},
        {"Overloaded help line\r\nfunction Qux(float F, Actor A)", 1, "Actor"},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(std::string(item.Signature) + " #" + std::to_string(item.Index));
        QString type = S("stale");
        EXPECT_EQ(TQNSymbolResolver::TryExtractParameterTypeFromSignature(S(item.Signature), item.Index, type),
                  item.Type != nullptr);
        if (item.Type) {
            EXPECT_EQ(type, S(item.Type));
        }
    }
}
