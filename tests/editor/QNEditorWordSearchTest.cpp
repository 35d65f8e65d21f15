/*
 * Tests the word-search editor plugin. Selecting an identifier makes it the search word, and the
 * word matches whole identifiers in any case. Two indicators, a box and a text mark, go on the
 * other occurrences in the rows on screen. F3 and Shift+F3 move the selection between occurrences
 * and wrap around, edits recompute the marks, and removing the plugin gives back its handlers and
 * indicators. Marks are checked after a repaint or an explicit UpdateMarks call, and matches after
 * the event loop has run.
 */
#include "QNEditorWordSearch.h"

#include "EditorInputFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <functional>
#include <tuple>

namespace {

class WordSearch : public EditorInputFixture {
protected:
    void SetUp() override
    {
        EditorInputFixture::SetUp();
        // AddPlugin takes ownership of the plugin and returns a raw pointer, which is kept here
        // for queries.
        mPlugin = static_cast<TQNEditorWordSearch*>(mEditor.AddPlugin(std::make_unique<TQNEditorWordSearch>(mEditor)));
    }
    void Select(const TQNBufferCoord& Begin, int Length)
    {
        // Coordinates are character column then 1-based line, so the selection stays on Begin's
        // line: Length 3 at {1, 1} covers columns 1 to 3 and ends at column 4.
        mEditor.SetSelection(Begin, {Begin.Char + Length, Begin.Line});
        ProcessEvents();
    }
    static void ProcessEvents()
    {
        // Three rounds of the event loop let work queued after a selection or edit finish before
        // the checks.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    std::vector<std::pair<int, int>> MatchPositions()
    {
        std::vector<std::pair<int, int>> positions;
        for (const TQNWordSearchMatch& m : mPlugin->Matches())
            positions.emplace_back(m.Line, m.Column);
        return positions;
    }
    // Every run the indicator is set on, as line, column and length.
    std::vector<std::tuple<int, int, int>> IndicatorRuns(int Indicator) const
    {
        std::vector<std::tuple<int, int, int>> runs;
        const long length = mEditor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        // Walks the document one run at a time. SCI_INDICATOREND gives the end of the run
        // containing at, and a result not past at ends the walk. Runs with a nonzero value are
        // recorded, and byte positions are converted to coordinates so columns count characters.
        // The length assumes that a run stays on one line.
        for (long at = 0; at < length;) {
            const long end =
                mEditor.SendScintilla(QsciScintillaBase::SCI_INDICATOREND, static_cast<unsigned long>(Indicator), at);
            if (end <= at)
                break;
            if (mEditor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, static_cast<unsigned long>(Indicator),
                                      at) != 0) {
                const TQNBufferCoord begin = mEditor.CoordOfBytePosition(static_cast<int>(at));
                const TQNBufferCoord last = mEditor.CoordOfBytePosition(static_cast<int>(end));
                runs.emplace_back(begin.Line, begin.Char, last.Char - begin.Char);
            }
            at = end;
        }
        return runs;
    }
    bool Marked(const TQNBufferCoord& Pos) const
    {
        // A position counts as marked only when both the box and the text indicator are set there.
        return mEditor.IndicatorValueAt(TQNEditorWordSearch::MarkBoxIndicator, Pos) != 0 &&
               mEditor.IndicatorValueAt(TQNEditorWordSearch::MarkTextIndicator, Pos) != 0;
    }

    TQNEditorWordSearch* mPlugin = nullptr;
};

} // namespace

TEST_F(WordSearch, MatchesWholeIdentifiersWithoutRegardToCase)
{
    struct Case {
        const char* Name;
        const char* Text;
        int SelectLine;
        int SelectColumn;
        int Length;
        std::vector<std::pair<int, int>> Expected; // line, column
    };
    // Food, foo1 and _foo are longer identifiers, so in the first case only columns 1, 5 and 9
    // match, and a_1b is skipped likewise. In the emoji case columns count UTF-16 units: é is
    // column 1, the emoji columns 2 and 3 and the blank column 4, so foo starts at 5 and again at
    // 9.
    const std::vector<Case> cases = {
        {"any case, whole words only", "Foo foo FOO Food foo1 _foo", 1, 1, 3, {{1, 1}, {1, 5}, {1, 9}}},
        {"adjacent repeats are one longer name", "aaaaaa aa", 1, 8, 2, {{1, 8}}},
        {"repeats apart", "aa aa aa", 1, 1, 2, {{1, 1}, {1, 4}, {1, 7}}},
        {"over lines, after punctuation", "x.Foo(foo)\n  foo;", 1, 3, 3, {{1, 3}, {1, 7}, {2, 3}}},
        {"columns count characters", "é😀 foo foo", 1, 5, 3, {{1, 5}, {1, 9}}},
        {"digits and underscores", "a_1 a_1b a_1", 1, 1, 3, {{1, 1}, {1, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetText(QString::fromUtf8(c.Text));
        Select({c.SelectColumn, c.SelectLine}, c.Length);
        // The search word has the selection's length.
        EXPECT_EQ(mPlugin->SearchWord().size(), c.Length);
        EXPECT_EQ(MatchPositions(), c.Expected);
    }
}

TEST_F(WordSearch, ASelectionThatIsNoIdentifierClearsTheWord)
{
    SetText(QStringLiteral("foo bar.baz\nqux"));
    Select({1, 1}, 3);
    EXPECT_EQ(mPlugin->SearchWord(), QStringLiteral("foo"));
    // Each range either contains a character that is not part of an identifier or is empty: "foo
    // bar" holds a blank, "bar.baz" a dot, and "baz" to "q" a line break.
    const struct {
        const char* Name;
        TQNBufferCoord Begin;
        TQNBufferCoord End;
    } cases[] = {
        {"a blank", {1, 1}, {8, 1}},
        {"a dot", {5, 1}, {12, 1}},
        {"a line break", {9, 1}, {2, 2}},
        {"no selection", {2, 1}, {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Selecting foo first starts each case from a non-empty word, so the check sees the word
        // being cleared.
        Select({1, 1}, 3);
        ASSERT_FALSE(mPlugin->SearchWord().isEmpty());
        mEditor.SetSelection(c.Begin, c.End);
        ProcessEvents();
        EXPECT_TRUE(mPlugin->SearchWord().isEmpty());
        EXPECT_TRUE(mPlugin->Matches().empty());
    }
}

TEST_F(WordSearch, MarksSkipTheSelectionAndRowsOffScreen)
{
    QStringList lines;
    // Each line holds value twice, at columns 1 and 9, and there are far more lines than fit on
    // screen.
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("value = value + %1;").arg(i);
    SetText(lines.join(QLatin1Char('\n')));
    Select({1, 1}, 5);
    // Marks are set while painting, so the viewport is repainted before checking.
    mEditor.viewport()->repaint();
    EXPECT_FALSE(Marked({1, 1})) << "the selected occurrence";
    EXPECT_TRUE(Marked({9, 1}));
    EXPECT_TRUE(Marked({1, 2}));
    // Column 7 holds the equals sign.
    EXPECT_FALSE(Marked({7, 1})) << "not between the occurrences";
    EXPECT_FALSE(Marked({1, 250})) << "far below the rows on screen";

    mEditor.SetTopLine(240);
    ProcessEvents();
    mEditor.viewport()->repaint();
    EXPECT_TRUE(Marked({1, 250}));
    EXPECT_FALSE(Marked({9, 1})) << "scrolled away";
    EXPECT_FALSE(Marked({1, 1}));

    // Rows of folded lines are not on screen: lines further down come into view and are marked.
    mEditor.SetTopLine(1);
    mEditor.SendScintilla(QsciScintillaBase::SCI_HIDELINES, 2UL, 200L);
    mEditor.viewport()->repaint();
    EXPECT_GT(mEditor.BottomLine(), 210);
    EXPECT_TRUE(Marked({1, 210}));
    mEditor.SendScintilla(QsciScintillaBase::SCI_SHOWLINES, 2UL, 200L);
    mEditor.SetTopLine(240);
    ProcessEvents();

    // An edit drops the marks' matches; the next paint marks the new text.
    mEditor.ReplaceRange({1, 250}, {6, 250}, QStringLiteral("other"));
    mEditor.viewport()->repaint();
    EXPECT_FALSE(Marked({1, 250}));
    EXPECT_TRUE(Marked({9, 250}));
}

TEST_F(WordSearch, AfterAnEditTheMarksAreThoseOfTheWordLeft)
{
    const QString text = QStringLiteral("var int Ammo;\n"
                                        "function Fire()\n"
                                        "{\n"
                                        "    if (Ammo > 0)\n"
                                        "        Ammo = Ammo - 1;\n"
                                        "}");
    using TRuns = std::vector<std::tuple<int, int, int>>; // line, column, length
    const TRuns others = {{4, 9, 4}, {5, 9, 4}, {5, 16, 4}};
    // Typing, deleting or pasting over the selection removes the selected word, so no runs remain.
    const struct {
        const char* Name;
        std::function<void()> Edit;
        TRuns Expected;
    } cases[] = {
        {"typing over the selection", [this] { QTest::keyClicks(&mEditor, QStringLiteral("Q")); }, {}},
        {"deleting it", [this] { QTest::keyClick(&mEditor, Qt::Key_Delete); }, {}},
        {"pasting over it",
         [this] {
             QApplication::clipboard()->setText(QStringLiteral("Rounds"));
             QTest::keyClick(&mEditor, Qt::Key_V, Qt::ControlModifier);
         },
         {}},
        // Edits elsewhere keep the selection and so the word.
        {"an edit on an earlier line",
         [this] {
             mEditor.ReplaceRange({10, 2}, {14, 2}, QStringLiteral("Reload"));
         },
         others},
        {"an edit on the same line as other occurrences",
         [this] {
             mEditor.ReplaceRange({9, 5}, {9, 5}, QStringLiteral("Max"));
         },
         {{4, 9, 4}, {5, 19, 4}}},
        {"lines added before the occurrences",
         [this] {
             mEditor.ReplaceRange({1, 3}, {1, 3}, QStringLiteral("// a\n// b\n"));
         },
         {{6, 9, 4}, {7, 9, 4}, {7, 16, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetText(text);
        Select({9, 1}, 4);
        mEditor.viewport()->repaint();
        ASSERT_EQ(IndicatorRuns(TQNEditorWordSearch::MarkBoxIndicator), others);
        c.Edit();
        ProcessEvents();
        mEditor.viewport()->repaint();
        EXPECT_EQ(IndicatorRuns(TQNEditorWordSearch::MarkBoxIndicator), c.Expected);
        // Both indicators must cover exactly the same runs.
        EXPECT_EQ(IndicatorRuns(TQNEditorWordSearch::MarkTextIndicator), c.Expected);
    }
}

TEST_F(WordSearch, F3AndShiftF3WalkTheOccurrencesAndWrap)
{
    SetText(QStringLiteral("foo x foo\ny FOO z"));
    Select({7, 1}, 3);
    auto selected = [this] { return std::make_pair(mEditor.BlockBegin(), mEditor.BlockEnd()); };
    // From the second foo, F3 selects FOO on the next line and leaves the caret at the end of that
    // selection.
    QTest::keyClick(&mEditor, Qt::Key_F3);
    EXPECT_EQ(selected(), std::make_pair(TQNBufferCoord{3, 2}, TQNBufferCoord{6, 2}));
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{6, 2}));
    QTest::keyClick(&mEditor, Qt::Key_F3);
    EXPECT_EQ(selected(), std::make_pair(TQNBufferCoord{1, 1}, TQNBufferCoord{4, 1})) << "wrapped to the first";
    QTest::keyClick(&mEditor, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selected(), std::make_pair(TQNBufferCoord{3, 2}, TQNBufferCoord{6, 2})) << "wrapped to the last";
    QTest::keyClick(&mEditor, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selected(), std::make_pair(TQNBufferCoord{7, 1}, TQNBufferCoord{10, 1}));
    EXPECT_EQ(mPlugin->SearchWord().toLower(), QStringLiteral("foo"));

    // A selection that is no occurrence: F3 goes to the first one after it.
    Select({2, 1}, 2);
    // Part of an identifier is still an identifier, so oo becomes the search word. There is no
    // whole-word oo, so the selection stays where it is.
    EXPECT_EQ(mPlugin->SearchWord(), QStringLiteral("oo"));
    QTest::keyClick(&mEditor, Qt::Key_F3);
    EXPECT_EQ(selected(), std::make_pair(TQNBufferCoord{2, 1}, TQNBufferCoord{4, 1}))
        << "no whole-word oo: nothing moves";

    // Without a selection there is no word: F3 is taken but does nothing.
    mEditor.SetSelection({5, 1}, {5, 1});
    ProcessEvents();
    QTest::keyClick(&mEditor, Qt::Key_F3);
    EXPECT_FALSE(mEditor.SelAvail());
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{5, 1}));
}

TEST_F(WordSearch, CtrlAndAltF3ArePassedOn)
{
    SetText(QStringLiteral("foo foo"));
    Select({1, 1}, 3);
    std::vector<std::pair<int, Qt::KeyboardModifiers>> passed;
    // This handler is added after the plugin, and it records F3 only if the key still reads F3
    // when the handler runs.
    mEditor.KeyDownHandlers().Add([&](TQNCodeEditor&, int& Key, Qt::KeyboardModifiers Shift) {
        if (Key == Qt::Key_F3)
            passed.emplace_back(Key, Shift);
    });
    QTest::keyClick(&mEditor, Qt::Key_F3, Qt::ControlModifier);
    QTest::keyClick(&mEditor, Qt::Key_F3, Qt::AltModifier);
    QTest::keyClick(&mEditor, Qt::Key_F3);
    // Only the Ctrl and Alt presses reach this handler as F3. The plain press does not, yet it
    // still moves from the foo at column 1 to the one at column 5.
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_EQ(passed[0].second, Qt::ControlModifier);
    EXPECT_EQ(passed[1].second, Qt::AltModifier);
    EXPECT_EQ(mEditor.BlockBegin(), (TQNBufferCoord{5, 1})) << "plain F3 still walks";
}

TEST_F(WordSearch, FreeingThePluginGivesEverythingBack)
{
    std::vector<unsigned> seen;
    // A separate editor that is never shown, with a slot collecting the StatusChanged values.
    TQNCodeEditor other;
    QObject::connect(&other, &TQNCodeEditor::StatusChanged, [&](unsigned Changes) { seen.push_back(Changes); });
    auto* plugin = static_cast<TQNEditorWordSearch*>(other.AddPlugin(std::make_unique<TQNEditorWordSearch>(other)));
    // The plugin registers one key-down and one mouse-up handler on its editor.
    EXPECT_EQ(other.KeyDownHandlers().Count(), 1);
    EXPECT_EQ(other.MouseUpHandlers().Count(), 1);
    other.SetText(QStringLiteral("ab ab"));
    other.SetSelection({1, 1}, {3, 1});
    // UpdateMarks is called directly because this editor is not painted, and it puts the box
    // indicator on the second ab at column 4.
    plugin->UpdateMarks();
    EXPECT_NE(other.IndicatorValueAt(TQNEditorWordSearch::MarkBoxIndicator, {4, 1}), 0);
    // RemovePlugin hands the plugin back and reset destroys it; after that every handler list is
    // empty and the indicator is gone.
    other.RemovePlugin(plugin).reset();
    EXPECT_EQ(other.KeyDownHandlers().Count(), 0);
    EXPECT_EQ(other.KeyUpHandlers().Count(), 0);
    EXPECT_EQ(other.MouseDownHandlers().Count(), 0);
    EXPECT_EQ(other.MouseUpHandlers().Count(), 0);
    EXPECT_EQ(other.IndicatorValueAt(TQNEditorWordSearch::MarkBoxIndicator, {4, 1}), 0);
    seen.clear();
    // A later status change reaches the test's own connection exactly once, with the value
    // emitted.
    emit other.StatusChanged(scSelection);
    EXPECT_EQ(seen, std::vector<unsigned>{scSelection});
}
