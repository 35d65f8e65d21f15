// Finding colour literals on a line and writing them anew. "^" in a line marks the clicked
// column and is removed.
#include "QNEditorColorInteraction.h"
#include "uFrmColorPicker.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// The clicked column of a line written with "^" before the clicked character.
int TakeClick(QString& Line)
{
    // The column is 1-based and names the character that followed "^", which moves into its index
    // once the mark is removed: for "ab^c" the index is 2, the text becomes "abc" and 3 is
    // returned, the column of "c". It is only called on lines that hold a "^".
    const int index = static_cast<int>(Line.indexOf(QLatin1Char('^')));
    Line.remove(index, 1);
    return index + 1;
}

// Short aliases for the component flags, joined with "|" in the tables below to give the
// components a structure wrote.
constexpr unsigned R = qncccRed;
constexpr unsigned G = qncccGreen;
constexpr unsigned B = qncccBlue;
constexpr unsigned A = qncccAlpha;

TEST(ColorLiteral, FoundAtEveryClickedPartAndNowhereElse)
{
    // The members after bFound have defaults, so a case that expects no literal gives only its
    // line and false.
    struct Case {
        const char* Line;
        bool bFound;
        TQNCodeColorKind Kind = qncckDeusExRgb;
        int Start = 0, End = 0, ActivationStart = 0, ActivationEnd = 0;
        TColor Color = clBlack;
        int Alpha = 0;
        unsigned Components = 0;
        bool bPrefix = false;
        const char* Text = "";
    };
    // Columns are 1-based and inclusive. In "X = (R=255, G=0, B=0);" the literal runs from "(" at
    // 5 to ")" at 21, and the activation span is the digits of the clicked value, 8 to 10 for
    // "255". A click on "(", a name or a comma finds nothing.
    const Case cases[] = {
        // Deus Ex colour code: any of its eight characters.
        {"s = \"^|c00FF99x\";", true, qncckDeusExRgb, 6, 13, 6, 13, QNRGB(0, 255, 153), 0, 0, false, "|c00FF99"},
        {"s = \"|c00FF^99x\";", true, qncckDeusExRgb, 6, 13, 6, 13, QNRGB(0, 255, 153), 0, 0, false, "|c00FF99"},
        {"s = \"|c00FF9^9x\";", true, qncckDeusExRgb, 6, 13, 6, 13, QNRGB(0, 255, 153), 0, 0, false, "|c00FF99"},
        {"s = \"|c00FF99^x\";", false},
        {"^|C00ff99", true, qncckDeusExRgb, 1, 8, 1, 8, QNRGB(0, 255, 153), 0, 0, false, "|C00ff99"},
        {"|c00FF9^", false},  // five digits
        {"|c00GG99^", false}, // not hexadecimal
        {"^|c00FF", false},   // line too short
        {"|cFF0000|c0000F^F", true, qncckDeusExRgb, 9, 16, 9, 16, QNRGB(0, 0, 255), 0, 0, false, "|c0000FF"},
        // Palette code.
        {"|p^2 text", true, qncckDeusExPalette, 1, 3, 1, 3, QNRGB(255, 0, 0), 0, 0, false, "|p2"},
        {"x|P^7", true, qncckDeusExPalette, 2, 4, 2, 4, QNRGB(0, 255, 255), 0, 0, false, "|P7"},
        {"|p^8", false},
        {"|^p", false},
        // Structures.
        {"X = (R=2^55, G=0, B=0);", true, qncckUnrealStruct, 5, 21, 8, 10, QNRGB(255, 0, 0), 0, R | G | B, false,
         "(R=255, G=0, B=0)"},
        {"X = (R=255, G=^0, B=0);", true, qncckUnrealStruct, 5, 21, 15, 15, QNRGB(255, 0, 0), 0, R | G | B, false,
         "(R=255, G=0, B=0)"},
        {"X = (^R=255, G=0, B=0);", false},
        {"X = (R=255,^ G=0, B=0);", false},
        {"C = Color(r = 1^0,b=20);", true, qncckUnrealStruct, 5, 22, 15, 16, QNRGB(10, 0, 20), 0, R | B, true,
         "Color(r = 10,b=20)"},
        {"C = color (A=12^8, R=1);", true, qncckUnrealStruct, 5, 22, 14, 16, QNRGB(1, 0, 0), 128, A | R, true,
         "color (A=128, R=1)"},
        {"C = (R=00^7)", true, qncckUnrealStruct, 5, 11, 8, 10, QNRGB(7, 0, 0), 0, R, false, "(R=007)"},
        {"C = (R = ^1 , G=2 )", true, qncckUnrealStruct, 5, 18, 10, 10, QNRGB(1, 2, 0), 0, R | G, false,
         "(R = 1 , G=2 )"},
        // Calls and malformed lists are not literals.
        {"SetColor(R=1,G=^2,B=3);", false},
        {"Foo (R=^1)", false},
        {"MyColor(R=^1)", false},
        {"(R=1,R=^2)", false},
        {"(R=25^6)", false},
        {"(Red=^1)", false},
        {"(R=1;G=^2)", false},
        {"(R=^1", false},
        {"(R=-^1)", false},
        // A failed "(" does not stop the search for the next one.
        {"Foo(1, (G=^9))", true, qncckUnrealStruct, 8, 12, 11, 11, QNRGB(0, 9, 0), 0, G, false, "(G=9)"},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        QString line = QString::fromLatin1(c.Line);
        // A line without "^", such as the empty one, is searched from column 1.
        const int column = line.contains(QLatin1Char('^')) ? TakeClick(line) : 1;
        TQNCodeColorMatch match;
        // This differs from the 7 passed below. A miss must then reset the whole match to its
        // default, and a hit must write the line number it was given.
        match.Line = 99;
        ASSERT_EQ(TryFindCodeColorInLine(line, 7, column, match), c.bFound);
        if (!c.bFound) {
            EXPECT_EQ(match, TQNCodeColorMatch()) << "an empty match";
            continue;
        }
        EXPECT_EQ(match.Kind, c.Kind);
        EXPECT_EQ(match.Line, 7);
        EXPECT_EQ(match.StartColumn, c.Start);
        EXPECT_EQ(match.EndColumn, c.End);
        EXPECT_EQ(match.ActivationStartColumn, c.ActivationStart);
        EXPECT_EQ(match.ActivationEndColumn, c.ActivationEnd);
        EXPECT_EQ(match.Color, c.Color);
        EXPECT_EQ(match.UnrealAlpha, c.Alpha);
        EXPECT_EQ(match.UnrealComponents, c.Components);
        EXPECT_EQ(match.bUnrealHasColorPrefix, c.bPrefix);
        EXPECT_EQ(match.OriginalText, QString::fromLatin1(c.Text));
    }
}

TEST(ColorLiteral, ClickedColumnIsClampedIntoTheLine)
{
    TQNCodeColorMatch match;
    // Column 99 lies past the end of this ten-character line and is brought back onto its last
    // character, inside the colour code that starts at column 3.
    EXPECT_TRUE(TryFindCodeColorInLine(QStringLiteral("x |cFF0000"), 1, 99, match));
    EXPECT_EQ(match.StartColumn, 3);
    // A negative column lands on column 1, the "|" of "|p5", and palette index 5 is blue.
    EXPECT_TRUE(TryFindCodeColorInLine(QStringLiteral("|p5 x"), 1, -4, match));
    EXPECT_EQ(match.Color, QNRGB(0, 0, 255));
}

TEST(ColorLiteral, ReplacementTexts)
{
    // Removes the "^" and returns the match found at the clicked column.
    auto structure = [](const char* Line) {
        QString text = QString::fromLatin1(Line);
        const int column = TakeClick(text);
        TQNCodeColorMatch match;
        EXPECT_TRUE(TryFindCodeColorInLine(text, 1, column, match)) << Line;
        return match;
    };
    struct Case {
        const char* Name;
        TQNCodeColorMatch Match;
        TColor Color;
        int Alpha;
        const char* Expected;
    };
    // One match of a structure with only R and B written and a "Color" prefix, copied into three
    // cases. The rebuilt text keeps the prefix and writes names in upper case in R, G, B order. It
    // writes a component only if it was written before or is not zero.
    const TQNCodeColorMatch rb = structure("Color(r = 1^0,b=20)");
    // Alpha follows the colour components and, like them, is written when it was written before or
    // is not zero: "(A=9,B=1)" becomes "(B=1,A=0)".
    const Case cases[] = {
        {"a new component is written", rb, QNRGB(10, 5, 20), 0, "Color(R=10,G=5,B=20)"},
        {"a written component stays at 0", rb, QNRGB(0, 0, 20), 0, "Color(R=0,B=20)"},
        {"unchanged, in the generated form", rb, QNRGB(10, 0, 20), 0, "Color(R=10,B=20)"},
        {"an alpha of 0 stays unwritten", structure("(R=^1,G=2,B=3)"), QNRGB(1, 2, 3), 0, "(R=1,G=2,B=3)"},
        {"a chosen alpha is appended", structure("(R=^1,G=2,B=3)"), QNRGB(1, 2, 3), 128, "(R=1,G=2,B=3,A=128)"},
        {"a written alpha stays at 0", structure("(A=^9,B=1)"), QNRGB(0, 0, 1), 0, "(B=1,A=0)"},
        {"system colours are resolved", structure("(R=^1)"), clSystemColor | 99, 0, "(R=0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Alpha is held as an int in the table; 0 and 128 both fit the byte the builder takes.
        EXPECT_EQ(BuildUnrealColorReplacement(c.Match, c.Color, std::uint8_t(c.Alpha)),
                  QString::fromLatin1(c.Expected));
    }
}

// A palette code is rewritten as another palette code, keeping its letter case, when the chosen
// colour is one of the eight: green is index 3, so "|p2" becomes "|p3". Orange is not in the
// palette and turns into a "|c" code with upper-case hex digits.
TEST(ColorLiteral, PaletteCodesKeepTheirLetterWhileThePaletteHasTheColour)
{
    struct Case {
        const char* Line;
        TColor Color;
        const char* Expected;
    };
    const Case cases[] = {
        {"|p^2", QNRGB(0, 255, 0), "|p3"},
        {"|P^2", QNRGB(0, 255, 0), "|P3"},
        {"|p^2", QNRGB(255, 128, 0), "|cFF8000"},
        {"|p^2", QNRGB(255, 0, 0), "|p2"},
        {"|c00ff9^9", QNRGB(0, 255, 153), "|c00FF99"},
        {"|c00ff9^9", QNRGB(0, 255, 0), "|c00FF00"}, // a colour code never becomes a palette code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        QString line = QString::fromLatin1(c.Line);
        const int column = TakeClick(line);
        TQNCodeColorMatch match;
        ASSERT_TRUE(TryFindCodeColorInLine(line, 1, column, match));
        // Alpha 0 is passed, and the last argument is the text QNColorDeusExText makes of the same
        // chosen colour.
        EXPECT_EQ(BuildCodeColorReplacement(match, c.Color, 0, QNColorDeusExText(c.Color)),
                  QString::fromLatin1(c.Expected));
    }
}

TEST(ColorLiteral, PaletteTable)
{
    const TColor expected[] = {QNRGB(0, 0, 0),     QNRGB(255, 255, 255), QNRGB(255, 0, 0),   QNRGB(0, 255, 0),
                               QNRGB(255, 255, 0), QNRGB(0, 0, 255),     QNRGB(255, 0, 255), QNRGB(0, 255, 255)};
    // Each index maps to its colour and back to itself, which also shows that no two of the eight
    // colours are equal.
    for (int i = 0; i < 8; ++i) {
        TColor color = clNone;
        ASSERT_TRUE(TryGetDeusExPaletteColor(i, color));
        EXPECT_EQ(color, expected[i]);
        // -1 is no palette index, so an index left unwritten fails the comparison.
        int index = -1;
        ASSERT_TRUE(TryFindDeusExPaletteIndex(color, index));
        EXPECT_EQ(index, i);
    }
    TColor color = clNone;
    // Indices outside 0 to 7 are rejected on both sides.
    EXPECT_FALSE(TryGetDeusExPaletteColor(8, color));
    EXPECT_FALSE(TryGetDeusExPaletteColor(-1, color));
    int index = -1;
    // A colour that is not among the eight has no palette index.
    EXPECT_FALSE(TryFindDeusExPaletteIndex(QNRGB(1, 2, 3), index));
}

} // namespace
