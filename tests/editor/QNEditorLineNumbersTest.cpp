/*
 * Tests a line-number add-on that decides, line by line, whether the gutter shows a number, by
 * rewriting the text passed through the editor's GutterTextWanted signal: text left empty means no
 * number. The fixture fills a shown editor with numbered lines, moves the caret with a few
 * event-loop passes, and asks every line through that signal. The cases cover the first line, the
 * caret's line and every step-th line, changes to the step and mode, which lines a caret move asks
 * for again, and how moving the add-on to another editor or to none leaves the earlier listeners
 * in place.
 */
#include "QNEditorLineNumbers.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

class LineNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        mEditor.resize(500, 600);
        mEditor.SetGutterShowLineNumbers(true);
        mEditor.show();
    }
    void SetLines(int Count)
    {
        QStringList lines;
        for (int i = 1; i <= Count; ++i)
            lines << QStringLiteral("line %1").arg(i);
        mEditor.SetText(lines.join(QLatin1Char('\n')));
    }
    void MoveCaretToLine(int Line)
    {
        mEditor.SetCaretXY({1, Line});
        // Three event-loop passes let work queued by the caret move run before the test looks.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QString GutterText(int Line)
    {
        // The text starts as the line's number, as the editor passes it. An empty result after the
        // signal means the number is hidden.
        QString text = QString::number(Line);
        emit mEditor.GutterTextWanted(Line, text);
        return text;
    }
    std::vector<int> ShownNumbers()
    {
        std::vector<int> shown;
        for (int line = 1; line <= mEditor.LineCount(); ++line) {
            if (!GutterText(line).isEmpty())
                shown.push_back(line);
        }
        return shown;
    }

    TQNCodeEditor mEditor;
};

} // namespace

TEST_F(LineNumbers, ShowsTheFirstTheCaretsAndEveryFifthLine)
{
    TQNEditorLineNumbers numbers;
    numbers.Install(&mEditor);
    const struct {
        int Lines;
        int Caret;
        std::vector<int> Shown;
    } cases[] = {
        {12, 7, {1, 5, 7, 10}}, {12, 1, {1, 5, 10}}, {12, 10, {1, 5, 10}}, {1, 1, {1}}, {4, 3, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Lines << " lines, caret on " << c.Caret);
        SetLines(c.Lines);
        MoveCaretToLine(c.Caret);
        EXPECT_EQ(ShownNumbers(), c.Shown);
    }
    SetLines(12);
    MoveCaretToLine(7);
    numbers.SetStep(4);
    EXPECT_EQ(ShownNumbers(), (std::vector<int>{1, 4, 7, 8, 12}));
    numbers.SetStep(0);
    // A step of 0 is stored as 1.
    EXPECT_EQ(numbers.Step(), 1);
    numbers.SetStep(TQNEditorLineNumbers::DefaultStep);
    numbers.SetMode(lnmAll);
    // In lnmAll mode every line shows its number, whatever the step.
    EXPECT_EQ(ShownNumbers().size(), 12u);
}

TEST_F(LineNumbers, ACaretMoveRepaintsOnlyTheLinesThatShowTheirNumberForTheCaret)
{
    std::vector<int> asked;
    const QObject listener; // goes before what it writes to
    QObject::connect(&mEditor, &TQNCodeEditor::GutterTextWanted, &listener,
                     [&](int Line, QString&) { asked.push_back(Line); });
    TQNEditorLineNumbers numbers;
    numbers.Install(&mEditor);
    SetLines(12);
    const struct {
        int From;
        int To;
        std::vector<int> Repainted;
    } cases[] = {
        {7, 8, {7, 8}}, {5, 10, {}}, {3, 5, {3}}, {10, 2, {2}}, {1, 4, {4}}, {6, 6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " to " << c.To);
        MoveCaretToLine(c.From);
        asked.clear();
        MoveCaretToLine(c.To);
        EXPECT_EQ(asked, c.Repainted);
    }
}

TEST_F(LineNumbers, InstallingOnAnotherEditorRestoresTheFirst)
{
    std::vector<unsigned> statusSeen;
    const QObject listener; // goes before what it writes to
    QObject::connect(&mEditor, &TQNCodeEditor::GutterTextWanted, &listener,
                     [](int, QString& Text) { Text += QLatin1Char('*'); });
    QObject::connect(&mEditor, &TQNCodeEditor::StatusChanged, &listener,
                     [&](unsigned Changes) { statusSeen.push_back(Changes); });
    SetLines(12);
    MoveCaretToLine(1);
    TQNEditorLineNumbers numbers;
    numbers.Install(&mEditor);
    EXPECT_EQ(GutterText(3), QString()) << "filtered after the listener connected before ran";
    EXPECT_EQ(GutterText(5), QStringLiteral("5*"));
    statusSeen.clear();
    emit mEditor.StatusChanged(scCaretX);
    EXPECT_EQ(statusSeen, std::vector<unsigned>{scCaretX}) << "the other listener is still called";

    TQNCodeEditor second;
    numbers.Install(&second);
    EXPECT_EQ(numbers.Editor(), &second);
    EXPECT_EQ(GutterText(3), QStringLiteral("3*"));
    statusSeen.clear();
    emit mEditor.StatusChanged(scCaretY);
    EXPECT_EQ(statusSeen, std::vector<unsigned>{scCaretY});
    // Installing on null uninstalls, leaving the add-on bound to no editor.
    numbers.Install(nullptr);
    EXPECT_FALSE(numbers.Installed());
    QString text = QStringLiteral("3");
    emit second.GutterTextWanted(3, text);
    EXPECT_EQ(text, QStringLiteral("3")) << "no listener is left on the second editor";
}
