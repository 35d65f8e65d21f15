/*
 * Table-driven tests check the static line-analysis routines of the code insight class, each
 * called directly with one line of text and a caret column. Test lines are pictures of the editor
 * line: "|" marks the caret and "^" the expected start, and MarkLine hands them back as Text,
 * Caret and Start. Parameterised suites cover class literals, generic type arguments, and
 * defaultproperties assignments and values. Plain loops cover item filtering, row text, hint text,
 * row splitting and the caret column after an insertion.
 */
#include "QNDocumentCodeInsight.h"

#include "CodeInsightTestText.h"

#include <gtest/gtest.h>

namespace {

using Insight = TQNDocumentCodeInsight;

// ---- class literals ---------------------------------------------------------------------------

struct TContextCase {
    // Name becomes each instance's suffix through the name generator, so it must be a valid gtest
    // parameter name, letters, digits and underscores only.
    const char* Name;
    const char* Line;
    // bFound is the expected return value; the start and Input are compared only when it is true.
    bool bFound;
    const char* Input;
};

// Only the word class, in any case, followed by an apostrophe opens the context; Texture' does
// not, and a blank or a closing apostrophe between the literal and the caret ends it. With a
// package prefix the start moves past "Engine.", so the input is just "Ac".
const TContextCase ClassLiteralCases[] = {
    {"RightAfterTheApostrophe", "x = class'^|", true, ""},
    {"AfterPackageAndPeriod", "x = Class'Engine.^Ac|", true, "Ac"},
    {"BlanksBeforeTheApostrophe", "x = class\t '^Pa|", true, "Pa"},
    {"InsideASpawnCall", "Spawn(class'^Dec|", true, "Dec"},
    {"TextureLiteral", "x = Texture'|", false, ""},
    {"BlankInsideTheLiteral", "x = class'Foo ba|", false, ""},
    {"ClosedLiteralBefore", "x = class'Foo'; y = Bar|", false, ""},
    {"NoApostrophe", "x = Bar|", false, ""},
    {"EmptyLine", "|", false, ""},
};

class ClassLiteralContext : public ::testing::TestWithParam<TContextCase> {};

TEST_P(ClassLiteralContext, StartAndInput)
{
    const TContextCase& c = GetParam();
    const TMarkedLine line = MarkLine(c.Line);
    // start begins at -1, so a routine that reports success without writing a start fails the
    // comparison.
    int start = -1;
    QString input;
    // ASSERT ends the case on a wrong verdict, so start and input are never checked after a lookup
    // that should have failed.
    ASSERT_EQ(Insight::TryGetClassLiteralCompletionInputContext(line.Text, line.Caret, start, input), c.bFound);
    if (c.bFound) {
        EXPECT_EQ(start, line.Start);
        EXPECT_EQ(input, QString::fromLatin1(c.Input));
    }
}

// The lambda names each instance after its Name field instead of an index, so a failure reads like
// Lines/ClassLiteralContext.StartAndInput/TextureLiteral.
INSTANTIATE_TEST_SUITE_P(Lines, ClassLiteralContext, ::testing::ValuesIn(ClassLiteralCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- generic type arguments -------------------------------------------------------------------

struct TGenericCase {
    const char* Name;
    const char* Line;
    bool bFound;
    const char* Input;
    // Mode is how the chosen type must be wrapped; rows that expect no context carry ugcimNone,
    // and it is not compared there.
    TQNGenericTypeCompletionInsertMode Mode;
};

// A following ">" gives ugcimPlain, an open "<" with no ">" gives ugcimCloseAngle, and a caret
// right after the container word, blanks included, gives ugcimAppendAngles. An unknown word, a "<"
// comparison, a closed argument list or "array" inside "myarray" gives no context.
const TGenericCase GenericCases[] = {
    {"OpenAngleWithoutClose", "var array<^|", true, "", ugcimCloseAngle},
    {"TypingInsideWithoutClose", "var array<^Act|", true, "Act", ugcimCloseAngle},
    {"CloseAngleAfterTheCaret", "var array<^Act|> Others;", true, "Act", ugcimPlain},
    {"NestedClassInsideArray", "var array<class<^Pa|>> Kinds;", true, "Pa", ugcimPlain},
    {"SecondArgumentOfAMap", "var map<string, ^Ac|", true, "Ac", ugcimCloseAngle},
    {"LazyArrayAnyCase", "var LAZYARRAY<^|", true, "", ugcimCloseAngle},
    {"TypeCastCall", "x = TypeCast<^Pa|>(Other);", true, "Pa", ugcimPlain},
    {"RightAfterTheWord", "local array|", true, "", ugcimAppendAngles},
    {"BlanksAfterTheWordAreReplaced", "local array^  |", true, "", ugcimAppendAngles},
    {"UnknownContainer", "var Foo<Act|", false, "", ugcimNone},
    {"LessThanComparison", "if (a < b|", false, "", ugcimNone},
    {"AssignmentEndsTheScan", "x = array|", true, "", ugcimAppendAngles},
    {"ClosedArgumentBefore", "var array<Actor> Others|", false, "", ugcimNone},
    {"ContainerWordInsideAnotherWord", "local myarray|", false, "", ugcimNone},
};

class GenericTypeContext : public ::testing::TestWithParam<TGenericCase> {};

TEST_P(GenericTypeContext, StartInputAndInsertMode)
{
    const TGenericCase& c = GetParam();
    const TMarkedLine line = MarkLine(c.Line);
    int start = -1;
    QString input;
    TQNGenericTypeCompletionInsertMode mode = ugcimPlain;
    ASSERT_EQ(Insight::TryGetDynamicArrayElementTypeCompletionContext(line.Text, line.Caret, start, input, mode),
              c.bFound);
    if (c.bFound) {
        EXPECT_EQ(start, line.Start);
        EXPECT_EQ(input, QString::fromLatin1(c.Input));
        EXPECT_EQ(mode, c.Mode);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, GenericTypeContext, ::testing::ValuesIn(GenericCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(GenericTypeItems, ContainersAndUnusableNamesGoAndTheRestGetTheirInsertText)
{
    const struct {
        TQNGenericTypeCompletionInsertMode Mode;
        QStringList Inserts;
    } cases[] = {
        {ugcimAppendAngles, {"<Actor>", "<int>"}},
        {ugcimCloseAngle, {"Actor>", "int>"}},
        {ugcimPlain, {"Actor", "int"}},
        {ugcimNone, {"Actor", "int"}},
    };
    // Each mode gets eight fresh items. Only Actor and int are expected to remain: the container
    // names in any case, pointer, Button and the empty name are dropped. Each survivor's
    // InsertText is rebuilt from its name, replacing "stale".
    for (const auto& c : cases) {
        TQNCompletionItemList items;
        for (const char* name : {"Actor", "array", "LazyArray", "MAP", "pointer", "Button", "", "int"}) {
            auto item = std::make_unique<TQNCompletionItem>();
            item->Name = QString::fromLatin1(name);
            item->InsertText = QStringLiteral("stale");
            items.push_back(std::move(item));
        }
        // AppendAngles wraps the name in both brackets, CloseAngle adds only ">", and Plain and
        // None insert the bare name.
        Insight::PrepareDynamicArrayElementTypeCompletionItems(items, c.Mode);
        QStringList inserts;
        for (const auto& item : items)
            inserts << item->InsertText;
        EXPECT_EQ(inserts, c.Inserts) << c.Mode;
    }
}

// ---- defaultproperties values -----------------------------------------------------------------

struct TAssignmentCase {
    const char* Name;
    const char* Line; // "^" marks the expected "="; none: no assignment
};

// In Plain the expected "=" follows the ten characters of "    Health", two columns before the
// caret. "==", "!=" and "<=" are comparisons, an "=" inside a string is skipped, and for a struct
// value the outer "=" is reported rather than the one in "(X=1".
const TAssignmentCase AssignmentCases[] = {
    {"Plain", "    Health^=1|"},
    {"IndexedProperty", "    Tags(0)^=|"},
    {"BracketIndex", "    Arr[1]^= Na|"},
    {"StructValueKeepsTheOuterEquals", "    Offset^=(X=1,Y=|"},
    {"EqualsInsideAStringSkipped", "    S^=\"a=b\" + |"},
    {"Comparison", "    A==B|"},
    {"NotEqual", "    A!=B|"},
    {"LessOrEqual", "    A<=B|"},
    {"NoEqualsBeforeTheCaret", "    Health|=1"},
};

class DefaultPropertiesAssignment : public ::testing::TestWithParam<TAssignmentCase> {};

TEST_P(DefaultPropertiesAssignment, Position)
{
    const TMarkedLine line = MarkLine(GetParam().Line);
    // A row without "^" is detected by Start equalling Caret and expects 0, the no-assignment
    // result.
    const int expected = line.Start == line.Caret ? 0 : line.Start;
    EXPECT_EQ(Insight::FindDefaultPropertiesCompletionAssignmentPosition(line.Text, line.Caret), expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, DefaultPropertiesAssignment, ::testing::ValuesIn(AssignmentCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The input starts at the first word after the "=" or after an operator, so "Health=1+Ba" yields
// "Ba". Blanks after "=" are skipped, leaving the start past them with empty input.
const TContextCase ValueInputCases[] = {
    {"TypingAValue", "    Physics=^PHYS_Wa|", true, "PHYS_Wa"},
    {"BlanksAfterTheEquals", "    Physics=  ^|", true, ""},
    {"RightAfterTheEquals", "    Physics=^|", true, ""},
    {"WordAfterAnOperator", "    Health=1+^Ba|", true, "Ba"},
    {"NoAssignment", "    Physics|", false, ""},
};

class DefaultPropertiesValueInput : public ::testing::TestWithParam<TContextCase> {};

TEST_P(DefaultPropertiesValueInput, StartAndInput)
{
    const TContextCase& c = GetParam();
    const TMarkedLine line = MarkLine(c.Line);
    int start = -1;
    QString input;
    ASSERT_EQ(Insight::TryGetDefaultPropertiesValueCompletionInputContext(line.Text, line.Caret, start, input),
              c.bFound);
    if (c.bFound) {
        EXPECT_EQ(start, line.Start);
        EXPECT_EQ(input, QString::fromLatin1(c.Input));
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, DefaultPropertiesValueInput, ::testing::ValuesIn(ValueInputCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(DefaultPropertiesValueItems, RecognisedByKindAndDocComment)
{
    const struct {
        TQNSymbolKind Kind;
        const char* DocComment;
        bool bValueItems;
    } cases[] = {
        {uskEnumTag, "Defaultproperties value of EPhysics", true},
        {uskExpression, "Defaultproperties literal", true},
        {uskEnumTag, "defaultproperties value", false}, // case matters
        {uskVariable, "Defaultproperties struct member of Vector", true},
        {uskConst, "Defaultproperties struct member", true},
        {uskVariable, "Defaultproperties value", false},
        {uskFunction, "Defaultproperties struct member", false},
    };
    // Only the first item's kind and doc comment are set. A value comment qualifies an enum tag
    // but not a variable, and a struct-member comment qualifies a variable or const but not a
    // function. A lower-case "defaultproperties" does not match.
    for (const auto& c : cases) {
        TQNCompletionItemList items;
        items.push_back(std::make_unique<TQNCompletionItem>());
        items.back()->Kind = c.Kind;
        items.back()->DocComment = QString::fromLatin1(c.DocComment);
        EXPECT_EQ(Insight::CompletionItemsAreDefaultPropertiesValueItems(items), c.bValueItems) << c.DocComment;
    }
    EXPECT_FALSE(Insight::CompletionItemsAreDefaultPropertiesValueItems({}));
}

// ---- rows: display text, hint text, split -----------------------------------------------------

TQNCompletionItem Item(TQNSymbolKind Kind, const char* Name, const char* Type = "", const char* Owner = "",
                       const char* Signature = "", const char* Doc = "")
{
    // Sets only the fields the row routines read; text fields that are left out stay empty.
    TQNCompletionItem item;
    item.Kind = Kind;
    item.Name = QString::fromLatin1(Name);
    item.TypeName = QString::fromLatin1(Type);
    item.OwnerClassName = QString::fromLatin1(Owner);
    item.SignatureText = QString::fromLatin1(Signature);
    item.DocComment = QString::fromLatin1(Doc);
    return item;
}

TEST(CodeInsightRows, DisplayTextPerKind)
{
    // A row is the kind word, two spaces, then the signature for functions and operators or the
    // name otherwise, then " : " plus TypeName when one is set. Functions, states and enum tags
    // add "  [Owner]", a variable does not. Import, unknown, state-label and replication kinds all
    // show "keyword".
    const struct {
        TQNCompletionItem Item;
        const char* Expected;
    } cases[] = {
        {Item(uskFunction, "Fire", "", "Actor", "function Fire(int Mode)"),
         "function  function Fire(int Mode)  [Actor]"},
        {Item(uskOperator, "+", "", "", "native operator int + (int A, int B)"),
         "operator  native operator int + (int A, int B)"},
        {Item(uskState, "Idle", "Wandering", "Pawn"), "state  Idle : Wandering  [Pawn]"},
        {Item(uskState, "Idle"), "state  Idle"},
        {Item(uskVariable, "Health", "int", "Actor"), "var  Health : int"},
        {Item(uskParameter, "Other", "Actor"), "param  Other : Actor"},
        {Item(uskLocalVariable, "i", "int"), "local  i : int"},
        {Item(uskEnumTag, "PHYS_None", "", "Actor"), "enum tag  PHYS_None  [Actor]"},
        {Item(uskClass, "Pawn"), "class  Pawn"},
        {Item(uskStruct, "Vector"), "struct  Vector"},
        {Item(uskEnum, "EPhysics"), "enum  EPhysics"},
        {Item(uskExpression, "None", "Object"), "expr  None : Object"},
        {Item(uskConst, "MaxAmmo", "int"), "const  MaxAmmo : int"},
        {Item(uskImport, "exec", "compiler directive"), "keyword  exec : compiler directive"},
        {Item(uskUnknown, "self"), "keyword  self"},
        {Item(uskStateLabel, "Begin"), "keyword  Begin"},
        {Item(uskReplication, "reliable"), "keyword  reliable"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Insight::BuildDisplayText(c.Item), QString::fromLatin1(c.Expected));
}

TEST(CodeInsightRows, HintTextJoinsDocCommentAndSignature)
{
    // The doc comment and the signature are trimmed and joined by an empty CRLF line. Without a
    // signature the display text takes its place. Without a doc comment the hint is the signature
    // alone, or empty if there is none.
    const struct {
        TQNCompletionItem Item;
        const char* Display;
        const char* Expected;
    } cases[] = {
        {Item(uskFunction, "Fire", "", "", " function Fire() ", "  Shoots.  "), "function  function Fire()",
         "Shoots.\r\n\r\nfunction Fire()"},
        {Item(uskFunction, "Fire", "", "", "function Fire()"), "function  function Fire()", "function Fire()"},
        {Item(uskVariable, "Health", "int", "", "", "Hit points."), "var  Health : int",
         "Hit points.\r\n\r\nvar  Health : int"},
        {Item(uskVariable, "Health", "int"), "var  Health : int", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Insight::BuildProposalHintText(c.Item, QString::fromLatin1(c.Display)),
                  QString::fromLatin1(c.Expected));
}

TEST(CodeInsightRows, RowSplitsAtTheFirstTwoSpaces)
{
    // The prefix ends at the first run of two or more spaces and the whole run is dropped, so "var
    // Health" splits cleanly while "enum tag" keeps its single space. Text with no such run is all
    // prefix.
    const struct {
        const char* Text;
        const char* Prefix;
        const char* Rest;
    } cases[] = {
        {"function  function Fire()  [Actor]", "function", "function Fire()  [Actor]"},
        {"enum tag  PHYS_None", "enum tag", "PHYS_None"},
        {"var    Health", "var", "Health"},
        {"keyword", "keyword", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        QString prefix;
        QString rest;
        Insight::SplitDisplayText(QString::fromLatin1(c.Text), prefix, rest);
        EXPECT_EQ(prefix, QString::fromLatin1(c.Prefix)) << c.Text;
        EXPECT_EQ(rest, QString::fromLatin1(c.Rest)) << c.Text;
    }
}

TEST(CodeInsightRows, CaretAfterInsertion)
{
    // Each expected column comes from a second marked line. "Fire()|" with -1 lands between the
    // parentheses and a zero delta leaves the caret alone. "Fire|" with -1 is expected to stay
    // put, while "ab|" with -2 reaches the line start.
    const struct {
        const char* Line; // caret marked
        int Delta;
        const char* Expected; // caret marked
    } cases[] = {
        {"FILE=\"\"|", -1, "FILE=\"|\""},
        {"Fire()|", -1, "Fire(|)"},
        {"Fire|", -1, "Fire|"},
        {"Fire()|", 0, "Fire()|"},
        {"|", -1, "|"},
        {"ab|", -2, "|ab"},
    };
    for (const auto& c : cases) {
        const TMarkedLine line = MarkLine(c.Line);
        const TMarkedLine expected = MarkLine(c.Expected);
        EXPECT_EQ(Insight::CaretColumnAfterInsertion(line.Text, line.Caret, c.Delta), expected.Caret) << c.Line;
    }
    // A caret beyond the line's end stays where it is.
    EXPECT_EQ(Insight::CaretColumnAfterInsertion(QStringLiteral("a)"), 9, -1), 9);
}

} // namespace
