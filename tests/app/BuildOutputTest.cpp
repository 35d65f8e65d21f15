/*
 * Tests the build output panel on its own. The tests cover how appended chunks become editor
 * lines, the cap on lines, how compiler location and diagnostic lines are recognised, how a run's
 * diagnostics are repeated at its end, colouring by line kind, searching, and the events for
 * input, stop and opening a location. Each test makes its own TfraBuildOutput and reads the
 * results back from the panel's code editor. Some tests show the panel so that geometry and mouse
 * events are real.
 */
#include "EditorLines.h"
#include "QNBeep.h"
#include "QNCodeEditor.h"
#include "QNBuildOutputHighlighter.h"
#include "uFraBuildOutput.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

namespace {

// Overload for the panel that hands its editor to the shared EditorLines helper.
QStringList EditorLines(const TfraBuildOutput& Panel)
{
    return EditorLines(*Panel.Editor());
}

TEST(BuildOutput, ChunksJoinIntoLines)
{
    struct Case {
        const char* Name;
        QStringList Chunks;
        QStringList Lines;
    };
    // When the text ends in a break, the editor holds an empty line after it, hence the trailing
    // "" in those expectations.
    const Case cases[] = {
        {"a line split over chunks", {"abc", "def\r\n"}, {"abcdef", ""}},
        {"LF and CR LF", {"a\nb\r\nc"}, {"a", "b", "c"}},
        {"a lone CR is a line break", {"a\rb"}, {"a", "b"}},
        {"CR LF split between chunks is one break", {"a\r", "\nb"}, {"a", "b"}},
        {"a CR ending a chunk, then text", {"a\r", "b"}, {"a", "b"}},
        {"empty lines", {"a\r\n\r\n", "\rb"}, {"a", "", "", "b"}},
        {"a waiting CR ends the line when a line is appended", {"abc\r", "\r\n"}, {"abc", "", ""}},
    };
    // A CR at the end of a chunk waits for the next chunk. "a\r" then "\nb" make one break, and
    // "a\r" then "b" also make one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TfraBuildOutput panel;
        for (const QString& chunk : c.Chunks)
            panel.AppendText(chunk);
        EXPECT_EQ(EditorLines(panel), c.Lines);
    }
}

TEST(BuildOutput, AppendLineEndsAnOpenLineOrAddsAnEmptyOne)
{
    // After "abc" with no break, AppendLine("") only ends that line. After "abc\r\n" it adds a
    // further empty line.
    TfraBuildOutput open;
    open.AppendText(QStringLiteral("abc"));
    open.AppendLine(QString());
    EXPECT_EQ(EditorLines(open), (QStringList{QStringLiteral("abc"), QString()}));

    TfraBuildOutput finished;
    finished.AppendText(QStringLiteral("abc\r\n"));
    finished.AppendLine(QString());
    EXPECT_EQ(EditorLines(finished), (QStringList{QStringLiteral("abc"), QString(), QString()}));

    TfraBuildOutput panel;
    panel.AppendText(QString());
    EXPECT_EQ(EditorLines(panel), QStringList{QString()}) << "nothing for empty text";
    panel.AppendLine(QStringLiteral("> one"));
    panel.AppendLine(QStringLiteral("two"));
    EXPECT_EQ(EditorLines(panel), (QStringList{QStringLiteral("> one"), QStringLiteral("two"), QString()}));
    EXPECT_TRUE(panel.Editor()->ReadOnly()) << "the user cannot type into the log";
    panel.Clear();
    EXPECT_EQ(EditorLines(panel), QStringList{QString()});
}

TEST(BuildOutput, KeepsTheNewestLinesWithTheCaretAtTheEnd)
{
    TfraBuildOutput panel;
    QString chunk;
    // 6000 lines are appended in chunks of 100, then the open line "open": 6001 lines in all, more
    // than the cap.
    for (int i = 1; i <= 6000; ++i) {
        chunk += QStringLiteral("line %1\r\n").arg(i);
        if (i % 100 == 0) {
            panel.AppendText(chunk);
            chunk.clear();
        }
    }
    panel.AppendText(QStringLiteral("open"));
    TQNCodeEditor& editor = *panel.Editor();
    ASSERT_EQ(editor.LineCount(), TfraBuildOutput::MaxOutputLines);
    EXPECT_EQ(editor.LineText(1), QStringLiteral("line 1002"));
    EXPECT_EQ(editor.LineText(editor.LineCount()), QStringLiteral("open"));
    // The caret sits after "open", at column 5 of the last line.
    EXPECT_EQ(editor.CaretXY(), (TQNBufferCoord{5, editor.LineCount()}));
    // "ed\r\n" goes on with the open line, so "opened" ends up second to last.
    panel.AppendText(QStringLiteral("ed\r\n"));
    EXPECT_EQ(editor.LineText(editor.LineCount() - 1), QStringLiteral("opened")) << "the open line went on";
}

TEST(BuildOutput, LocationLines)
{
    struct Case {
        const char* Text;
        bool bLocation;
        const char* File;
        int Line;
        int Column;
    };
    // Column defaults to 1 when it is absent or not a number, and a line or column below 1 becomes
    // 1. A quoted path with spaces is accepted. A parenthesis inside the path, an empty or missing
    // file name, and reversed parentheses are not locations.
    const Case cases[] = {
        {"C:\\Games\\DeusEx\\MyMod\\Classes\\Foo.uc(12) : Error, Bad expression", true,
         "C:\\Games\\DeusEx\\MyMod\\Classes\\Foo.uc", 12, 1},
        {"/games/dx/MyMod/Classes/Foo.uc(7,3) : Warning, unused", true, "/games/dx/MyMod/Classes/Foo.uc", 7, 3},
        {"  \"C:\\My Mods\\Foo.uc\" ( 9 , 4 ): Error", true, "C:\\My Mods\\Foo.uc", 9, 4},
        {"Foo.uc(12,x) : Error", true, "Foo.uc", 12, 1},
        {"Foo.uc(0,-3) : Error", true, "Foo.uc", 1, 1},
        {"C:\\Program Files (x86)\\Game\\Foo.uc(12) : Error", false, "", 1, 1},
        {"Foo.uc() : Error", false, "", 1, 1},
        {"(12) : Error", false, "", 1, 1},
        {" (12) : Error", false, "", 1, 1},
        {"Compiling MyMod", false, "", 1, 1},
        {"Foo.uc)12(", false, "", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // file starts as "stale", so the cases that are not locations also check that it is
        // cleared and that line and column become 1.
        QString file = QStringLiteral("stale");
        int line = 0;
        int column = 0;
        EXPECT_EQ(TfraBuildOutput::TryParseUccLocationLine(QString::fromLatin1(c.Text), file, line, column),
                  c.bLocation);
        EXPECT_EQ(file, QString::fromLatin1(c.File));
        EXPECT_EQ(line, c.Line);
        EXPECT_EQ(column, c.Column);
    }
}

TEST(BuildOutput, DiagnosticLines)
{
    struct Case {
        const char* Text;
        bool bDiagnostic;
        bool bWarning;
    };
    // A location followed by error, warning, warn or critical is a diagnostic; the first such word
    // decides whether it is a warning. Plain lines starting with error, warning or "Failed to"
    // count too. Summary lines, counts and the panel's own "> " lines do not.
    const Case cases[] = {
        {"/g/Foo.uc(12) : Error, Bad expression", true, false},
        {"/g/Foo.uc(12) : Warning, Error count unchanged", true, true},
        {"/g/Foo.uc(12) : warn, x", true, true},
        {"/g/Foo.uc(12) : Critical problem", true, false},
        {"/g/Foo.uc(12) : just a note", false, false},
        {"Error: something", true, false},
        {"  WARNING: disk", true, true},
        {"Failed to load package", true, false},
        {"Failure - 1 error(s), 0 warning(s)", false, false},
        {"Success - 0 error(s), 1 warning(s)", false, false},
        {"failed - see above", false, false},
        {"3 error(s), 2 warnings total", false, false},
        {"> Error: our own step", false, false},
        {"Compiling MyMod", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // bWarning starts as the opposite of the expectation, so each case proves that the call
        // writes it.
        bool bWarning = !c.bWarning;
        EXPECT_EQ(TfraBuildOutput::IsUccDiagnosticLine(QString::fromLatin1(c.Text), bWarning), c.bDiagnostic);
        EXPECT_EQ(bWarning, c.bWarning);
    }
}

TEST(BuildOutput, ARunsDiagnosticsAreRepeatedAtItsEnd)
{
    TfraBuildOutput panel;
    // Appended before the run starts, so this line is never captured.
    panel.AppendLine(QStringLiteral("Error: before the run"));
    panel.SetRunning(true);
    EXPECT_TRUE(panel.InputPanel()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.SendButton()->isEnabled());
    // "Warn" and "ing: late" arrive in separate chunks. The line is judged only once it is
    // complete, and "> Error:" is left out as the panel's own step.
    panel.AppendText(QStringLiteral("Compiling MyMod\r\n/g/Foo.uc(3) : Error, Bad\r\n> Error: a step of ours\r\nWarn"));
    panel.AppendText(QStringLiteral("ing: late\r\nSuccess - 0 error(s), 1 warning(s)\r\n"));
    EXPECT_EQ(panel.UccDiagnosticLines(),
              (QStringList{QStringLiteral("/g/Foo.uc(3) : Error, Bad"), QStringLiteral("Warning: late")}));
    // The summary appends an empty line followed by the captured lines, ahead of anything appended
    // after the run.
    panel.AppendUccDiagnosticsSummary();
    panel.SetRunning(false);
    EXPECT_FALSE(panel.InputPanel()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.StopButton()->isEnabled());
    panel.AppendLine(QStringLiteral("Error: after the run"));
    const QStringList lines = EditorLines(panel);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(lines.size() - 5),
              (QStringList{QString(), QStringLiteral("/g/Foo.uc(3) : Error, Bad"), QStringLiteral("Warning: late"),
                           QStringLiteral("Error: after the run"), QString()}));
    EXPECT_EQ(panel.UccDiagnosticLines().size(), 2) << "the summary and lines after the run are not captured";
    panel.SetRunning(true);
    EXPECT_TRUE(panel.UccDiagnosticLines().isEmpty()) << "a new run starts afresh";
    panel.AppendUccDiagnosticsSummary();
    EXPECT_EQ(panel.Editor()->LineCount(), lines.size()) << "nothing captured, nothing repeated";
}

TEST(BuildOutput, LinesAreColouredByWhatTheySay)
{
    struct Case {
        const char* Text;
        TQNUccOutputTokenKind Kind;
    };
    // The classifier gets lower-cased text and matches whole words, so "errorless", "my_error" and
    // "successes" stay plain text. A "> " line is a command even after spaces, and "Parsing is an
    // error?" counts as an error, not a prompt.
    const Case cases[] = {
        {"   ", uotkSpace},
        {"> Run: ucc.exe make", uotkCommand},
        {"  > error in a step", uotkCommand},
        {"Success - 0 error(s), 1 warning(s)", uotkSuccess},
        {"Successful", uotkSuccess},
        {"successes abound", uotkText},
        {"Foo.uc(12) : Error, Bad expression", uotkError},
        {"Compilation failed", uotkError},
        {"errorless", uotkText},
        {"my_error handling", uotkText},
        {"Warning: sample warning", uotkWarning},
        {"3 warnings", uotkWarning},
        {"Compiling MyMod", uotkInfo},
        {"Loading and Saving", uotkInfo},
        {"Overwrite the file?", uotkPrompt},
        {"Enter a name:", uotkPrompt},
        {"Parsing is an error?", uotkError},
        {"Just text", uotkText},
    };
    TfraBuildOutput panel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TQNBuildOutputHighlighter::ClassifyLine(QString::fromLatin1(c.Text).toLower()), c.Kind);
        panel.AppendLine(QString::fromLatin1(c.Text));
    }
    // The editor draws each line with its kind's attribute, from the first character.
    TQNCodeEditor& editor = *panel.Editor();
    // Styles every line before any attribute is read.
    editor.StyleAll();
    const TQNBuildOutputHighlighter& h = *panel.Highlighter();
    EXPECT_EQ(editor.HighlighterAttributeAt({1, 2}), h.CommandAttri());
    EXPECT_EQ(editor.HighlighterAttributeAt({4, 4}), h.SuccessAttri());
    EXPECT_EQ(editor.HighlighterAttributeAt({20, 7}), h.ErrorAttri());
    EXPECT_EQ(editor.HighlighterAttributeAt({1, 11}), h.WarningAttri());
    EXPECT_EQ(h.SuccessAttri()->Foreground(), QColor(120, 255, 120));
    EXPECT_EQ(h.ErrorAttri()->Style(), unsigned(fsBold));
}

TEST(BuildOutput, SearchWrapsAroundOnceAndBeepsWhenNothingIsFound)
{
    TfraBuildOutput panel;
    panel.AppendText(QStringLiteral("alpha one\nbeta\nAlpha two"));
    TQNCodeEditor& editor = *panel.Editor();
    int beeps = 0;
    // The scoped handler counts beeps instead of sounding them, for as long as it lives.
    TQNScopedBeepHandler beep([&] { ++beeps; });

    panel.SearchOutput(true);
    EXPECT_EQ(beeps, 1) << "an empty search only beeps";

    panel.SearchEdit()->setText(QStringLiteral("alpha"));
    panel.SearchOutput(true); // the caret is at the end: wraps to the top
    EXPECT_EQ(editor.BlockBegin(), (TQNBufferCoord{1, 1}));
    panel.SearchOutput(true);
    EXPECT_EQ(editor.BlockBegin(), (TQNBufferCoord{1, 3}));
    panel.MatchCaseBox()->setChecked(true);
    panel.SearchOutput(true);
    EXPECT_EQ(editor.BlockBegin(), (TQNBufferCoord{1, 1})) << "wrapped past the capitalised one";
    EXPECT_EQ(beeps, 1);

    panel.MatchCaseBox()->setChecked(false);
    editor.SetCaretXY({1, 1});
    QTest::keyClick(panel.SearchEdit(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(editor.BlockBegin(), (TQNBufferCoord{1, 3})) << "Shift+Enter searches backwards, wrapping to the end";

    // "gamma" occurs nowhere, so the click beeps and the caret stays at {2, 2}.
    editor.SetCaretXY({2, 2});
    panel.SearchEdit()->setText(QStringLiteral("gamma"));
    panel.NextButton()->click();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(editor.CaretXY(), (TQNBufferCoord{2, 2})) << "the caret stays where it was";

    // Whole Word rejects "alph" inside "alpha", so the backward search finds nothing and beeps a
    // third time.
    panel.WholeWordBox()->setChecked(true);
    panel.SearchEdit()->setText(QStringLiteral("alph"));
    panel.PreviousButton()->click();
    EXPECT_EQ(beeps, 3);
}

TEST(BuildOutput, InputStopAndLocationEvents)
{
    TfraBuildOutput panel;
    QStringList events;
    // Each handler records its event as text, so the order and arguments can be compared in one
    // list.
    panel.SetOnSendInput([&](TfraBuildOutput&, const QString& Text) { events << QStringLiteral("send:") + Text; });
    panel.SetOnStop([&](TfraBuildOutput&) { events << QStringLiteral("stop"); });
    panel.SetOnOpenLocation([&](TfraBuildOutput&, const QString& File, int Line, int Column) {
        events << QStringLiteral("open:%1:%2:%3").arg(File).arg(Line).arg(Column);
    });
    panel.SetRunning(true);
    panel.InputEdit()->setText(QStringLiteral("yes"));
    // Return sends the text and clears the edit, so the Send click that follows sends an empty
    // line.
    QTest::keyClick(panel.InputEdit(), Qt::Key_Return);
    EXPECT_TRUE(panel.InputEdit()->text().isEmpty());
    panel.SendButton()->click();
    panel.StopButton()->click();
    EXPECT_EQ(events, (QStringList{QStringLiteral("send:yes"), QStringLiteral("send:"), QStringLiteral("stop")}))
        << "an empty line is sent too";

    events.clear();
    panel.AppendText(QStringLiteral("Compiling\r\n/g/Foo.uc(12,5) : Error, x\r\n"));
    panel.Editor()->SetCaretXY({3, 1});
    panel.synOutputDblClick();
    panel.Editor()->SetCaretXY({3, 2});
    panel.synOutputDblClick();
    EXPECT_EQ(events, QStringList{QStringLiteral("open:/g/Foo.uc:12:5")});
}

TEST(BuildOutput, DoubleClickOnAnErrorLineOpensIt)
{
    TfraBuildOutput panel;
    panel.resize(600, 300);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QString opened;
    panel.SetOnOpenLocation([&](TfraBuildOutput&, const QString& File, int Line, int) {
        opened = QStringLiteral("%1:%2").arg(File).arg(Line);
    });
    panel.AppendText(QStringLiteral("/g/Foo.uc(12) : Error, x\r\n"));
    TQNCodeEditor& editor = *panel.Editor();
    const QPoint point = editor.RowColumnToPixels({3, 1}) + QPoint(2, editor.LineHeight() / 2);
    // A click, then the second press as the window system reports it.
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    // The second press reaches the viewport as a double-click event sent directly, after a plain
    // click at the same point.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, point, editor.viewport()->mapToGlobal(point), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &doubleClick);
    EXPECT_EQ(opened, QStringLiteral("/g/Foo.uc:12"));
}

TEST(BuildOutput, SearchBarIsLaidOutFromTheRight)
{
    TfraBuildOutput panel;
    panel.resize(800, 200);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Buttons are placed from the bar's right edge, less an 8-pixel margin. Next is 54 wide at y
    // 2, Previous ends 6 pixels left of Next, and Match Case starts 6 pixels after the search
    // edit.
    const int right = panel.NextButton()->parentWidget()->width() - 8;
    EXPECT_EQ(panel.NextButton()->geometry(), QRect(right - 54, 2, 54, 24));
    EXPECT_EQ(panel.PreviousButton()->geometry().right() + 1, right - 60);
    EXPECT_EQ(panel.SearchEdit()->geometry().right() + 1 + 6, panel.MatchCaseBox()->x());
    panel.SetRunning(true);
    QApplication::processEvents();
    // At a width of 800, running leaves the search bar 460 pixels, and the input bar takes the
    // other 340.
    EXPECT_EQ(panel.NextButton()->parentWidget()->width(), 800 - 340) << "the input bar takes its room on the right";
    // Next keeps its 8-pixel margin on the narrowed bar.
    EXPECT_EQ(panel.NextButton()->geometry().right() + 1, panel.NextButton()->parentWidget()->width() - 8);
}

} // namespace
