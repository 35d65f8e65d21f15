/*
 * Checks the reference-text helpers against tables of cases: short names, normalized assignment
 * targets and graphics-context detection, removal of enclosing parentheses, the search for an
 * operator outside parentheses and quotes, default-property targets, top-level comma splitting,
 * key roots, last-word picking and the conversion of a property value to a 32-bit index. Each
 * table runs in a loop under SCOPED_TRACE of its input, so a failing expectation names the case it
 * came from.
 */
#include "QNWindowReferenceText.h"

#include "QNQtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(WindowReferenceText, KeyForms)
{
    struct Case {
        const char* Text;
        const char* ShortName;
        const char* AssignmentTarget;
        bool bGraphicsContext;
    };
    // The rows show that the target is lowercased, keeps quotes, drops blanks and everything up to
    // a call's member access ("GetThing().Width" gives "width"), while the short name keeps its
    // case; "owner.gc2" shows that only a last name equal to gc, in any case, counts as a graphics
    // context.
    const Case cases[] = {
        {"class'Pkg.MenuThing'", "MenuThing", "class'pkg.menuthing'", false},
        {" Pkg.MenuThing ", "MenuThing", "pkg.menuthing", false},
        {"Texture'Pkg.Group.Name'", "Name", "texture'pkg.group.name'", false},
        {"GetThing().Width", "Width", "width", false},
        {"Self.Width", "Width", "self.width", false},
        {"Items[ Count - 1 ]", "Items[ Count - 1 ]", "items[count-1]", false},
        {"GetThing()", "GetThing()", "getthing", false},
        {"gc", "gc", "gc", true},
        {"Self . GC", "GC", "self.gc", true},
        {"owner.gc2", "gc2", "owner.gc2", false},
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const QString text = QString::fromLatin1(c.Text);
        EXPECT_EQ(QNShortObjectName(text), QString::fromLatin1(c.ShortName));
        EXPECT_EQ(QNNormalizeAssignmentTarget(text), QString::fromLatin1(c.AssignmentTarget));
        EXPECT_EQ(QNIsGraphicsContextReference(text), c.bGraphicsContext);
    }
}

TEST(WindowReferenceText, OuterParenthesesGoOnlyWhenTheyEncloseEverything)
{
    // Only a pair that opens at the start and closes at the very end goes, and this repeats: "((a)
    // == b)" loses one pair, "(a) + (b)" keeps both because the first closes early, an unbalanced
    // "(a" stays, and "()" leaves an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"((a) == b)", "(a) == b"},
        {" ( ( x ) ) ", "x"},
        {"(a) + (b)", "(a) + (b)"},
        {"(a", "(a"},
        {"()", ""},
        {"((((bFlag))))", "bFlag"},
        {"((a) || (b))", "(a) || (b)"},
    };
    for (const auto& [text, stripped] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(QNStripOuterParentheses(QString::fromLatin1(text)), QString::fromLatin1(stripped));
    }
}

TEST(WindowReferenceText, TopLevelOperatorsSkipParenthesesAndQuotes)
{
    struct Case {
        const char* Source;
        const char* Operator;
        qsizetype Position;
    };
    // Position is an index into Source, -1 when the operator is absent or only nested: in "(a ==
    // b) == c" the "==" at 3 is inside parentheses, so 9; in "'it''s' == n" the doubled quote
    // stays inside the seven-character quoted text, giving 8.
    const Case cases[] = {
        {"a == b", "==", 2},
        {"(a == b) == c", "==", 9},
        {"s == \"a == b\"", "==", 2},
        {"\"x || y\" || z", "||", 9},
        {"'it''s' == n", "==", 8},
        {"f(a, b)", ",", -1},
        {"a", "==", -1},
        {"", "<", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Source);
        EXPECT_EQ(QNFindTopLevelOperator(QString::fromLatin1(c.Source), QString::fromLatin1(c.Operator)), c.Position);
    }
}

TEST(WindowReferenceText, DefaultPropertyTargetsAndStructPieces)
{
    // A parenthesised index becomes brackets, lowercased and without blanks; a struct value yields
    // only the name; with no name before "=", or no "=", the fallback comes back with its case
    // unchanged.
    EXPECT_EQ(QNExtractDefaultPropertyTarget(u"Items(2)=5", QStringLiteral("Items")), QStringLiteral("items[2]"));
    EXPECT_EQ(QNExtractDefaultPropertyTarget(u"Items( 2 ) = 5", QStringLiteral("Items")), QStringLiteral("items[2]"));
    EXPECT_EQ(QNExtractDefaultPropertyTarget(u"TextColor=(R=255,G=0,B=0)", QStringLiteral("TextColor")),
              QStringLiteral("textcolor"));
    EXPECT_EQ(QNExtractDefaultPropertyTarget(u"Items[3]=1", QStringLiteral("Items")), QStringLiteral("items[3]"));
    EXPECT_EQ(QNExtractDefaultPropertyTarget(u"=5", QStringLiteral("Fallback")), QStringLiteral("Fallback"));
    EXPECT_EQ(QNExtractDefaultPropertyTarget(u"NoAssignment", QStringLiteral("Fallback")), QStringLiteral("Fallback"));

    EXPECT_EQ(QNSplitTopLevelCommas(u"R=255, G=(1,2), S=\"a,b\", N='x,y', L=[1,2]"),
              QStringList({QStringLiteral("R=255"), QStringLiteral("G=(1,2)"), QStringLiteral("S=\"a,b\""),
                           QStringLiteral("N='x,y'"), QStringLiteral("L=[1,2]")}));
    // A trailing comma leaves no empty piece, and empty input gives an empty list.
    EXPECT_EQ(QNSplitTopLevelCommas(u"A=1,"), QStringList({QStringLiteral("A=1")}));
    EXPECT_TRUE(QNSplitTopLevelCommas(u"").isEmpty());

    EXPECT_EQ(QNWindowKeyRoot(u"items[2].width"), QStringLiteral("items"));
    EXPECT_EQ(QNWindowKeyRoot(u"winlist.x"), QStringLiteral("winlist"));
    EXPECT_EQ(
        QNLastWordExcept(u"config  localized\tstring", {QLatin1StringView("config"), QLatin1StringView("localized")}),
        QStringLiteral("string"));
    // Words split on runs of blanks and tabs; when every word is excepted the result is a null
    // string.
    EXPECT_EQ(QNLastWordExcept(u"const config", {QLatin1StringView("config"), QLatin1StringView("const")}), QString());
}

// A number that has no 32-bit integer part has no index: truncating it would be undefined.
TEST(WindowReferenceText, OnlyFiniteNumbersInRangeAreIndexes)
{
    struct Case {
        TQNWindowPropertyValue Value;
        bool bIndex;
        std::int32_t Index;
    };
    // The integer part is taken toward zero, so 2.7 gives 2 and -1.5 gives -1; 2147483648.0 is one
    // past the largest value and fails, and text "2" or a symbol is never an index.
    const Case cases[] = {
        {TQNWindowPropertyValue::KnownNumber(2.7), true, 2},
        {TQNWindowPropertyValue::KnownNumber(-1.5), true, -1},
        {TQNWindowPropertyValue::KnownNumber(2147483647.9), true, 2147483647},
        {TQNWindowPropertyValue::KnownNumber(-2147483648.5), true, -2147483647 - 1},
        {TQNWindowPropertyValue::KnownNumber(2147483648.0), false, 0},
        {TQNWindowPropertyValue::KnownNumber(std::numeric_limits<double>::quiet_NaN()), false, 0},
        {TQNWindowPropertyValue::KnownNumber(std::numeric_limits<double>::infinity()), false, 0},
        {TQNWindowPropertyValue::KnownNumber(-1E300), false, 0},
        {TQNWindowPropertyValue::Symbolic(QStringLiteral("i")), false, 0},
        {TQNWindowPropertyValue::KnownText(QStringLiteral("2")), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value.DisplayText().toStdString());
        // Starting at 99 shows that a rejected value still writes 0 into the index.
        std::int32_t index = 99;
        EXPECT_EQ(QNTryGetWindowIndex(c.Value, index), c.bIndex);
        EXPECT_EQ(index, c.Index);
    }
}
