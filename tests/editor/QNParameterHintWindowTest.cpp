/*
 * Tests the parameter hint window from outside: how a signature and its comment are split into
 * display lines, how the window's rectangle is sized from those lines, where it is placed in a
 * work area, the global tip font setting, and the window's flags. BuildDisplayLines, PlaceHint and
 * MaxHintWidth are static and are checked as pure functions. CalcParameterHintRect also stores the
 * hint text, active parameter and comment that the window reports back. The display cases sit in
 * one table and run as a parameterized suite named after each case.
 */
#include "QNParameterHintWindow.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace {

// Lines is the full expected output, and ActiveLine is the index into Lines of the line drawn
// bold, or -1 when there is none.
struct TDisplayCase {
    const char* Name;
    const char* Comment;
    const char* Text;
    int ActiveParameter;
    QStringList Lines;
    int ActiveLine;
};

// A split signature puts the head through "(" on the first line, each parameter on its own line
// indented by four spaces, and ")" plus any tail last. The active line is therefore the parameter
// index plus one: in Fire, parameter 1 is "    string B," at index 2. Empty, unclosed or missing
// lists stay one line with no active line.
const TDisplayCase DisplayCases[] = {
    {"SignatureOneParameterALine",
     "",
     "function Fire(int A, string B, float C)",
     1,
     {"function Fire(", "    int A,", "    string B,", "    float C", ")"},
     2},
    {"VariableHintWithParenthesesIsOneLine", "", "  var int Ammo (default 5)  ", -1, {"var int Ammo (default 5)"}, -1},
    {"FunctionWithoutActiveParameterStillSplits",
     "",
     "event Touch(Actor Other, int N)",
     -1,
     {"event Touch(", "    Actor Other,", "    int N", ")"},
     -1},
    {"CommentAfterCommaStaysWithItsParameter",
     "",
     "function F(int A, // the first\n    int B)",
     0,
     {"function F(", "    int A // the first,", "    int B", ")"},
     1},
    {"BlockCommentAfterComma",
     "",
     "function F(int A, /* first */ int B)",
     1,
     {"function F(", "    int A /* first */,", "    int B", ")"},
     2},
    {"CommaInsideAStringDoesNotSplit",
     "",
     "function F(string S = \"a,b\", int B)",
     0,
     {"function F(", "    string S = \"a,b\",", "    int B", ")"},
     1},
    {"CommaInsideBracketsDoesNotSplit",
     "",
     "function F(map<string, int> M, int V[2], int B)",
     2,
     {"function F(", "    map<string, int> M,", "    int V[2],", "    int B", ")"},
     3},
    {"NestedCallIsOneParameter",
     "",
     "Spawn(Class(DynamicLoadObject(A, B)), Owner)",
     1,
     {"Spawn(", "    Class(DynamicLoadObject(A, B)),", "    Owner", ")"},
     2},
    {"EmptyListIsOneLine", "", "function Reset()", 0, {"function Reset()"}, -1},
    {"TextWithoutParenthesesIsOneLine", "", "function Broken", 0, {"function Broken"}, -1},
    {"KeywordInsideQuotesIsNotCallable", "", "var string S (\"function\")", -1, {"var string S (\"function\")"}, -1},
    {"OperatorIsCallable",
     "",
     "native(129) static final preoperator bool ! (bool A)",
     -1,
     {"native(129) static final preoperator bool ! (", "    bool A", ")"},
     -1},
    {"TailKeepsWhatFollows",
     "",
     "function int Count(int A) const",
     0,
     {"function int Count(", "    int A", ") const"},
     1},
    {"DocCommentWithBlankLine",
     "Fires once.\r\n\r\n  Then waits.",
     "function Fire()",
     0,
     {"Fires once.", "", "  Then waits.", "", "function Fire()"},
     -1},
    {"LineBreaksInsideParametersBecomeSpaces",
     "",
     "function F(int\r\nA,\rint\nB)",
     1,
     {"function F(", "    int A,", "    int B", ")"},
     2},
    {"UnclosedStringSwallowsTheRest",
     "",
     "function F(string S = \"a, int B)",
     0,
     {"function F(string S = \"a, int B)"},
     -1},
};

class ParameterHintDisplay : public ::testing::TestWithParam<TDisplayCase> {};

TEST_P(ParameterHintDisplay, Lines)
{
    const TDisplayCase& c = GetParam();
    // Starts at -2, a value no case expects, so a case fails if BuildDisplayLines leaves the
    // output unset.
    int activeLine = -2;
    const QStringList lines = TQNParameterHintWindow::BuildDisplayLines(
        QString::fromLatin1(c.Comment), QString::fromLatin1(c.Text), c.ActiveParameter, activeLine);
    EXPECT_EQ(lines, c.Lines);
    EXPECT_EQ(activeLine, c.ActiveLine);
}

// The generator uses each case's Name as the test name, so Names must be unique and consist only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Hints, ParameterHintDisplay, ::testing::ValuesIn(DisplayCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ParameterHintWindow, SizeFollowsTheWidestLineWithinTheCaps)
{
    TQNParameterHintWindow window;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(13);
    window.setFont(font);
    const QFontMetrics regular(font);
    QFont boldFont = font;
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);

    // A short hint: its line plus 8 pixels, plus 16 of margins.
    const QString text = QStringLiteral("var int Ammo");
    QRect rect = window.CalcParameterHintRect(1000, text, -1, QString());
    EXPECT_EQ(rect.topLeft(), QPoint(0, 0));
    // The hint is narrower than the 1000-pixel limit, so its width is the text advance plus 8 plus
    // 16 of margins, and its height is one line of height plus 2, plus 12.
    EXPECT_EQ(rect.width(), regular.horizontalAdvance(text) + 8 + 16);
    EXPECT_EQ(rect.height(), regular.height() + 2 + 12);
    EXPECT_EQ(window.HintText(), text);

    // The bold line is measured bold; heights add up per line.
    rect = window.CalcParameterHintRect(1000, QStringLiteral("function F(int A, int B)"), 1, QStringLiteral("Doc"));
    // With comment "Doc" the lines are "Doc", a blank line, "function F(", "    int A,", "    int
    // B" and ")"; "    int B" is bold, which gives five regular heights and one bold height.
    EXPECT_EQ(rect.height(), 5 * (regular.height() + 2) + (bold.height() + 2) + 12);
    EXPECT_EQ(window.ActiveParameterIndex(), 1);
    EXPECT_EQ(window.CommentText(), QStringLiteral("Doc"));

    // A long line is capped at the maximum width, but the text area never below 120 pixels.
    const QString longText = QStringLiteral("function F(") + QString(400, QLatin1Char('x')) + QStringLiteral(")");
    EXPECT_EQ(window.CalcParameterHintRect(500, longText, 0, QString()).width(), 500);
    // With 500 allowed, the long hint is capped at exactly 500 including margins; with 50, the
    // text area rises to its 120-pixel floor, giving 136.
    EXPECT_EQ(window.CalcParameterHintRect(50, longText, 0, QString()).width(), 120 + 16);
}

TEST(ParameterHintWindow, PlacementIsAPureFunctionOfTheWorkArea)
{
    const QRect area(100, 50, 1000, 800); // right edge 1100, bottom 850
    const QSize size(300, 100);
    struct TCase {
        QPoint Anchor;
        QPoint Expected;
    } cases[] = {
        {{400, 300}, {418, 320}},  // below right of the anchor
        {{900, 300}, {582, 320}},  // flipped left of it at the right edge
        {{400, 800}, {418, 682}},  // flipped above it at the bottom edge
        {{1050, 820}, {732, 702}}, // both
        {{250, 300}, {268, 320}},  // fits
    };
    // Trace: anchor (400,300) gives (418,320), 18 right and 20 below. At x 900, 900+18+300 passes
    // 1100, so x becomes 900-18-300 = 582. At y 800, 800+20+100 passes 850, so y becomes
    // 800-18-100 = 682.
    for (const TCase& c : cases)
        EXPECT_EQ(TQNParameterHintWindow::PlaceHint(area, c.Anchor, size), c.Expected) << c.Anchor.x();
    // A window wider than the room on either side keeps inside the work area's left edge.
    EXPECT_EQ(TQNParameterHintWindow::PlaceHint(area, {300, 300}, QSize(900, 100)), QPoint(104, 320));
    // The tall window fits neither below (120+20+790 > 850) nor above (120-18-790 < 50), so y
    // settles 4 pixels inside the top at 54, as the wide one does at x 104.
    EXPECT_EQ(TQNParameterHintWindow::PlaceHint(area, {300, 120}, QSize(100, 790)), QPoint(318, 54));

    // A 1000-wide area allows 976, while a 200-wide area still allows 260, more than the area
    // itself.
    EXPECT_EQ(TQNParameterHintWindow::MaxHintWidth(area), 976);
    EXPECT_EQ(TQNParameterHintWindow::MaxHintWidth(QRect(0, 0, 200, 200)), 260);
}

TEST(ParameterHintWindow, TipFontKeepsFontAndColoursTogether)
{
    // Expects no tip font to be set at this point; the test clears it again at the end, so later
    // tests start unset as well.
    EXPECT_EQ(FunctionTipFont(), nullptr);
    TQNTipFont tip{QFont(QStringLiteral("Serif"), 11), QColor(10, 20, 30)};
    SetFunctionTipFont(&tip, QColor(200, 100, 0));
    tip.Color = Qt::white; // a copy is kept
    ASSERT_NE(FunctionTipFont(), nullptr);
    EXPECT_EQ(FunctionTipFont()->Color, QColor(10, 20, 30));
    EXPECT_EQ(FunctionTipFont()->Font.pointSize(), 11);
    EXPECT_EQ(FunctionTipBoldTextColor(), QColor(200, 100, 0));
    SetFunctionTipFont(nullptr, QColor());
    EXPECT_EQ(FunctionTipFont(), nullptr);
    EXPECT_FALSE(FunctionTipBoldTextColor().isValid());
}

TEST(ParameterHintWindow, IsATooltipThatNeverTakesTheFocus)
{
    TQNParameterHintWindow window;
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::ToolTip));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window.Color(), QColor(30, 30, 30));
    window.ActivateParameterHint(QRect(10, 20, 200, 60), QStringLiteral("function F(int A)"), 0, QString());
    // The window takes exactly the given rectangle, without resizing to its text.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(10, 20, 200, 60));
    EXPECT_EQ(window.Caption(), QStringLiteral("function F(int A)"));
    // It paints without trouble, bold line included.
    EXPECT_FALSE(window.grab().isNull());
}

} // namespace
