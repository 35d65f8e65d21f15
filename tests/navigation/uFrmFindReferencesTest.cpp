// The Find References window: summary forms, filters, search inside the results, choosing and
// outdated results.

#include "QNBeep.h"
#include "QNPrompt.h"
#include "QNUnansweredPrompts.h"
#include "QNClassicListStyle.h"
#include "uFrmFindReferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QtMath>

#include <gtest/gtest.h>

namespace {

// SourceHash is Line * 100 + Column, so Pawn.uc at 10:10 gets 1010, which is the hash the
// opened-reference string in ChoosingAndOutdatedResults expects.
TQNReferenceItem Item(TQNReferenceKind Kind, const char* File, int Line, int Column, const char* Text)
{
    TQNReferenceItem item;
    item.Kind = Kind;
    item.FileName = QString::fromLatin1(File);
    item.Line = Line;
    item.Column = Column;
    item.LineText = QString::fromLatin1(Text);
    item.SourceHash = std::uint32_t(Line * 100 + Column);
    return item;
}

// 12 results in 3 files: 4 reads, all in B.uc.
TQNReferenceItemList TwelveResults()
{
    // The files come in the order Pawn, B, A. After the window sorts them by full path, the groups
    // read Pawn.uc (Engine), A.uc, then B.uc, and the tests depend on that order.
    return {
        Item(urkDeclaration, "/g/Engine/Classes/Pawn.uc", 10, 10, "function Tick(float DeltaTime)"),
        Item(urkCall, "/g/Engine/Classes/Pawn.uc", 20, 5, "    Tick(1);"),
        Item(urkCall, "/g/Engine/Classes/Pawn.uc", 30, 5, "    Super.Tick(1);"),
        Item(urkReference, "/g/Engine/Classes/Pawn.uc", 40, 5, "    Tick;"),
        Item(urkRead, "/g/Mod/Classes/B.uc", 1, 1, "x = FooBar;"),
        Item(urkRead, "/g/Mod/Classes/B.uc", 2, 1, "x = Foo.Bar;"),
        Item(urkRead, "/g/Mod/Classes/B.uc", 3, 1, "x = Foo"),
        Item(urkRead, "/g/Mod/Classes/B.uc", 4, 1, "x = FOO;"),
        Item(urkDeclaration, "/g/Mod/Classes/A.uc", 5, 3, "function Tick(float D)"),
        Item(urkWrite, "/g/Mod/Classes/A.uc", 6, 3, "Tick = 1;"),
        Item(urkTypeReference, "/g/Mod/Classes/A.uc", 7, 3, "var Tick T;"),
        Item(urkInheritance, "/g/Mod/Classes/A.uc", 8, 3, "class A extends Tick;"),
    };
}

// Before each test the fixture records each open request as "file:line:column text hash", counts
// refresh requests and shows the twelve results.
class FindReferencesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        mWindow.SetOnOpenReference([this](TfrmFindReferences&, const QString& File, int Line, int Column,
                                          const QString& Text, std::uint32_t Hash) {
            mOpened << QStringLiteral("%1:%2:%3 %4 %5").arg(File).arg(Line).arg(Column).arg(Text).arg(Hash);
        });
        mWindow.SetOnRefreshReferences([this](TfrmFindReferences&) { ++mRefreshes; });
        mWindow.ShowReferences(QStringLiteral("Engine.Pawn.Tick"), QStringLiteral("function"), TwelveResults());
    }
    // Names the selected reference by its bare file name and line, for example "Pawn.uc:10". It
    // gives "none" when no reference row is selected, as on a file row.
    QString Focused() const
    {
        const TQNReferenceItem* item = mWindow.SelectedReference();
        return item ? QStringLiteral("%1:%2").arg(item->FileName.section(QLatin1Char('/'), -1)).arg(item->Line)
                    : QStringLiteral("none");
    }

    TfrmFindReferences mWindow;
    QStringList mOpened;
    int mRefreshes = 0;
};

} // namespace

TEST_F(FindReferencesWindow, SummaryForms)
{
    EXPECT_TRUE(mWindow.isVisible());
    EXPECT_TRUE(mWindow.HasResults());
    EXPECT_EQ(mWindow.windowTitle(), QStringLiteral("Find References - Engine.Pawn.Tick"));
    EXPECT_EQ(mWindow.SearchTargetLabel()->text(),
              QStringLiteral("References to: Engine.Pawn.Tick (function) - 12 result(s) in 3 file(s)"));
    EXPECT_EQ(mWindow.InfoLabel()->text(), QStringLiteral("Enter: Go   Ctrl+R: Refresh"));
    // Turning off filter 1 hides the four reads, which are all in B.uc, so 8 of 12 results in 2 of
    // 3 files remain.
    mWindow.FilterCheckBox(1)->click(); // Reads
    EXPECT_EQ(mWindow.SearchTargetLabel()->text(),
              QStringLiteral("References to: Engine.Pawn.Tick (function) - 8 of 12 result(s) in 2 of 3 file(s)"));
    mWindow.MarkResultsStale();
    EXPECT_TRUE(mWindow.SearchTargetLabel()->text().endsWith(QStringLiteral(" [outdated]")));
    EXPECT_EQ(mWindow.InfoLabel()->text(), QStringLiteral("Outdated - refresh"));
    EXPECT_FALSE(mWindow.GoButton()->isEnabled());
    // A new list clears the mark; an empty one gives the bare label.
    mWindow.ShowReferences(QStringLiteral("X"), QString(), {Item(urkCall, "/a.uc", 1, 1, "X")});
    EXPECT_EQ(mWindow.SearchTargetLabel()->text(), QStringLiteral("References to: X - 1 result(s) in 1 file(s)"));
    mWindow.ShowReferences(QStringLiteral("X"), QString(), {});
    EXPECT_EQ(mWindow.SearchTargetLabel()->text(), QStringLiteral("References to:"));
    EXPECT_FALSE(mWindow.HasResults());
}

TEST_F(FindReferencesWindow, GroupsSortedAndFileRowsCountTheirVisibleItems)
{
    ASSERT_EQ(mWindow.Groups().size(), 3u);
    EXPECT_TRUE(mWindow.Groups()[0]->FileName.endsWith(QStringLiteral("Pawn.uc")));
    EXPECT_TRUE(mWindow.Groups()[1]->FileName.endsWith(QStringLiteral("A.uc")));
    QAbstractItemModel* model = mWindow.ReferenceTree()->model();
    // A file row shows the base name with its item count, and Pawn.uc holds 4. File rows are bold.
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Pawn.uc (4)"));
    EXPECT_TRUE(model->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    const QModelIndex call = model->index(1, 0, model->index(0, 0));
    EXPECT_EQ(call.data().toString(), QStringLiteral("Call"));
    // Column 3 shows the line text without its leading blanks, so "    Tick(1);" appears as
    // "Tick(1);".
    EXPECT_EQ(call.siblingAtColumn(3).data().toString(), QStringLiteral("Tick(1);"));
    // Showing results selects the first reference of the first group, which is the declaration at
    // Pawn.uc:10.
    EXPECT_EQ(Focused(), QStringLiteral("Pawn.uc:10"));

    // Same line: column order, then kind order.
    mWindow.ShowReferences(
        QStringLiteral("Y"), QString(),
        {Item(urkCall, "/a.uc", 3, 9, ""), Item(urkWrite, "/a.uc", 3, 2, ""), Item(urkRead, "/a.uc", 3, 2, "")});
    // The results sort by column within a line, so column 2 comes before column 9. At the same
    // column the read comes before the write.
    const TQNReferenceItemList& items = mWindow.Groups()[0]->References;
    EXPECT_EQ(items[0].Kind, urkRead);
    EXPECT_EQ(items[1].Kind, urkWrite);
    EXPECT_EQ(items[2].Column, 9);

    // Spellings of one file that differ in case make one group, named as first met.
    mWindow.ShowReferences(QStringLiteral("Z"), QString(),
                           {Item(urkCall, "/g/B.uc", 5, 1, ""), Item(urkCall, "/g/c.uc", 1, 1, ""),
                            Item(urkCall, "/g/b.UC", 2, 1, ""), Item(urkCall, "/g/a.uc", 1, 1, ""),
                            Item(urkRead, "/g/B.uc", 2, 1, "")});
    // Groups sort ignoring case (a, B, c). The B group gets /g/B.uc:5, /g/b.UC:2 and /g/B.uc:2,
    // and sorting by line and then kind gives read:2, call:2, call:5. Each item keeps its own
    // spelling of the file name.
    ASSERT_EQ(mWindow.Groups().size(), 3u);
    EXPECT_EQ(mWindow.Groups()[0]->FileName, QStringLiteral("/g/a.uc"));
    EXPECT_EQ(mWindow.Groups()[1]->FileName, QStringLiteral("/g/B.uc"));
    EXPECT_EQ(mWindow.Groups()[2]->FileName, QStringLiteral("/g/c.uc"));
    const TQNReferenceItemList& b = mWindow.Groups()[1]->References;
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].Kind, urkRead); // line 2: a read before a call
    EXPECT_EQ(b[1].FileName, QStringLiteral("/g/b.UC"));
    EXPECT_EQ(b[2].Line, 5);
}

TEST_F(FindReferencesWindow, FiltersKeepTheFocusedReferenceAndPlainReferences)
{
    const QModelIndex second = mWindow.ReferenceTree()->model()->index(
        3, 0, mWindow.ReferenceTree()->model()->index(0, 0)); // Pawn.uc:40, a plain reference
    mWindow.ReferenceTree()->selectionModel()->setCurrentIndex(second, QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
    mWindow.FilterCheckBox(0)->setFocus();
    // One click on each of the six boxes turns every filter off, yet one result stays visible. So
    // none of the six boxes hides a plain reference.
    for (int filter = 0; filter < 6; ++filter)
        mWindow.FilterCheckBox(filter)->click();
    // Only the plain reference is left; it stays focused, and the filter keeps the focus.
    EXPECT_EQ(mWindow.VisibleResultCount(), 1);
    EXPECT_EQ(mWindow.VisibleFileCount(), 1);
    EXPECT_EQ(Focused(), QStringLiteral("Pawn.uc:40"));
    // Clicking the filters leaves keyboard focus on the check box rather than moving it to the
    // tree.
    EXPECT_EQ(QApplication::focusWidget() == mWindow.ReferenceTree(), false);
    // Turning reads back on brings B.uc back, giving 2 files, and the selection does not move.
    mWindow.FilterCheckBox(1)->click();
    EXPECT_EQ(mWindow.VisibleFileCount(), 2);
    EXPECT_EQ(Focused(), QStringLiteral("Pawn.uc:40"));
}

TEST_F(FindReferencesWindow, SearchMatches)
{
    // This is the form ReferenceSearchText builds, as checked at the end of the test: kind, base
    // name, path, line, column and raw line text, joined with tabs.
    const QString source = QStringLiteral("Read\tB.uc\t/g/B.uc\t1\t1\tx = Foo.Bar;");
    // With whole word on, "Foo" matches in "Foo.Bar" because the dot ends the word, but not inside
    // "FooBar".
    EXPECT_TRUE(TfrmFindReferences::TextMatchesSearch(source, QStringLiteral("Foo"), false, true));
    EXPECT_FALSE(
        TfrmFindReferences::TextMatchesSearch(QStringLiteral("x = FooBar;"), QStringLiteral("Foo"), false, true));
    EXPECT_TRUE(
        TfrmFindReferences::TextMatchesSearch(QStringLiteral("x = FooBar;"), QStringLiteral("Foo"), false, false));
    // The end of the text also counts as the end of a word.
    EXPECT_TRUE(TfrmFindReferences::TextMatchesSearch(QStringLiteral("x = Foo"), QStringLiteral("Foo"), false, true));
    // FooBar first, then a whole Foo further on.
    EXPECT_TRUE(
        TfrmFindReferences::TextMatchesSearch(QStringLiteral("FooBar Foo"), QStringLiteral("Foo"), false, true));
    EXPECT_TRUE(TfrmFindReferences::TextMatchesSearch(QStringLiteral("FOO"), QStringLiteral("foo"), false, false));
    EXPECT_FALSE(TfrmFindReferences::TextMatchesSearch(QStringLiteral("FOO"), QStringLiteral("foo"), true, false));
    // Only ASCII letters lose their case.
    EXPECT_FALSE(TfrmFindReferences::TextMatchesSearch(QStringLiteral("\u00C9t\u00E9"), QStringLiteral("\u00E9t\u00E9"),
                                                       false, false));
    // An empty search text matches nothing.
    EXPECT_FALSE(TfrmFindReferences::TextMatchesSearch(source, QString(), false, false));
    EXPECT_EQ(TfrmFindReferences::ReferenceSearchText(Item(urkRead, "/g/B.uc", 2, 7, " x ")),
              QStringLiteral("Read\tB.uc\t/g/B.uc\t2\t7\t x "));
}

TEST_F(FindReferencesWindow, SearchWrapsAndOpensCollapsedFileRows)
{
    int beeps = 0;
    TQNScopedBeepHandler beep([&] { ++beeps; });
    QTreeView* tree = mWindow.ReferenceTree();
    // After sorting, B.uc is row 2. The search still reaches references under the collapsed row.
    tree->collapse(tree->model()->index(2, 0)); // B.uc
    mWindow.WholeWordCheckBox()->setChecked(true);
    mWindow.SearchEdit()->setText(QStringLiteral("Foo"));
    // B.uc:1 ("FooBar") fails the whole-word test, so the first match in tree order is B.uc:2.
    // Selecting it expands its file row.
    mWindow.FindSearchMatch(false);
    EXPECT_EQ(Focused(), QStringLiteral("B.uc:2"));
    EXPECT_TRUE(tree->isExpanded(tree->model()->index(2, 0)));
    mWindow.FindSearchMatch(false);
    EXPECT_EQ(Focused(), QStringLiteral("B.uc:3"));
    // Return in the search box finds the next match and Shift+Return the previous one. Both wrap
    // around the list without a beep.
    QTest::keyClick(mWindow.SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(Focused(), QStringLiteral("B.uc:4"));
    mWindow.FindSearchMatch(false); // wraps to the first match
    EXPECT_EQ(Focused(), QStringLiteral("B.uc:2"));
    QTest::keyClick(mWindow.SearchEdit(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), QStringLiteral("B.uc:4"));
    EXPECT_EQ(beeps, 0);

    mWindow.MatchCaseCheckBox()->setChecked(true);
    mWindow.SearchEdit()->setText(QStringLiteral("FOO"));
    mWindow.FindSearchMatch(false);
    // With match case on, only "x = FOO;" at B.uc:4 matches, so the search wraps back to it.
    EXPECT_EQ(Focused(), QStringLiteral("B.uc:4")); // the only match, found last
    mWindow.SearchEdit()->setText(QStringLiteral("nowhere"));
    // A failed search beeps once and tints the box light red. Changing the text removes the tint.
    mWindow.FindSearchMatch(false);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(mWindow.SearchEdit()->palette().color(QPalette::Base), QColor(0xFF, 0xE6, 0xE6));
    mWindow.SearchEdit()->setText(QStringLiteral("again"));
    EXPECT_NE(mWindow.SearchEdit()->palette().color(QPalette::Base), QColor(0xFF, 0xE6, 0xE6));

    // Blanks only: no search; a leading blank is searched with it.
    mWindow.MatchCaseCheckBox()->setChecked(false);
    mWindow.WholeWordCheckBox()->setChecked(false);
    // Text made only of blanks starts no search, so there is no beep and the selection stays.
    mWindow.SearchEdit()->setText(QStringLiteral("   "));
    mWindow.FindSearchMatch(false);
    EXPECT_EQ(beeps, 1);
    // The leading blank is kept and matched against the raw line text "    Super.Tick(1);" at
    // Pawn.uc:30.
    mWindow.SearchEdit()->setText(QStringLiteral(" Super"));
    mWindow.FindSearchMatch(false);
    EXPECT_EQ(Focused(), QStringLiteral("Pawn.uc:30"));
}

TEST_F(FindReferencesWindow, ChoosingAndOutdatedResults)
{
    // Return on a reference row sends the full path, line, column, untrimmed line text and hash to
    // the open handler.
    QTest::keyClick(mWindow.ReferenceTree(), Qt::Key_Return);
    ASSERT_EQ(mOpened.size(), 1);
    EXPECT_EQ(mOpened[0], QStringLiteral("/g/Engine/Classes/Pawn.uc:10:10 function Tick(float DeltaTime) 1010"));

    // Enter on a file row toggles it.
    QTreeView* tree = mWindow.ReferenceTree();
    tree->selectionModel()->setCurrentIndex(tree->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    // Return on a file row collapses or expands it, and Go is disabled while a file row is
    // current.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_FALSE(tree->isExpanded(tree->model()->index(0, 0)));
    EXPECT_FALSE(mWindow.GoButton()->isEnabled());
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_TRUE(tree->isExpanded(tree->model()->index(0, 0)));

    // Once the results are stale, Return on a reference shows one information prompt instead of
    // opening it, so mOpened still holds 1 entry.
    mWindow.MarkResultsStale();
    tree->selectionModel()->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(0, 0)),
                                            QItemSelectionModel::ClearAndSelect);
    QStringList prompts;
    {
        // Answers every prompt with pbOk and records its text, checking that each one is an
        // information prompt.
        TQNScopedPromptHandler handler([&](TQNPromptKind Kind, const QString& Text, unsigned) {
            EXPECT_EQ(Kind, TQNPromptKind::Information);
            prompts << Text;
            return pbOk;
        });
        QTest::keyClick(tree, Qt::Key_Return);
    }
    EXPECT_EQ(prompts, QStringList{QStringLiteral("The reference results are outdated. Refresh the results first.")});
    EXPECT_EQ(mOpened.size(), 1);

    // Ctrl+R and the Refresh button each call the refresh handler once.
    QTest::keyClick(tree, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(mRefreshes, 1);
    mWindow.RefreshButton()->click();
    EXPECT_EQ(mRefreshes, 2);
    // Escape in the search box hides the window but keeps the results.
    QTest::keyClick(mWindow.SearchEdit(), Qt::Key_Escape);
    EXPECT_FALSE(mWindow.isVisible());
    EXPECT_TRUE(mWindow.HasResults()) << "hiding keeps the content";
}

TEST_F(FindReferencesWindow, NewResultsForTheSameNameKeepTheFocusedReference)
{
    QTreeView* tree = mWindow.ReferenceTree();
    tree->selectionModel()->setCurrentIndex(tree->model()->index(2, 0, tree->model()->index(0, 0)),
                                            QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(Focused(), QStringLiteral("Pawn.uc:30"));
    // The name and kind are compared ignoring case, so the selection at Pawn.uc:30 survives. A
    // different name at 327 resets it to the first reference.
    mWindow.ShowReferences(QStringLiteral("engine.pawn.tick"), QStringLiteral("Function"), TwelveResults());
    EXPECT_EQ(Focused(), QStringLiteral("Pawn.uc:30"));
    mWindow.ShowReferences(QStringLiteral("Other"), QStringLiteral("function"), TwelveResults());
    EXPECT_EQ(Focused(), QStringLiteral("Pawn.uc:10"));
}

TEST_F(FindReferencesWindow, OpensShowingADozenPlacesWithEveryColumnWhole)
{
    QTreeView* tree = mWindow.ReferenceTree();
    QApplication::processEvents();
    // At the opening size the viewport fits OpeningVisibleRows rows at the classic row height.
    EXPECT_GE(tree->viewport()->height(), TfrmFindReferences::OpeningVisibleRows * QNClassicListRowHeight);
    EXPECT_FALSE(tree->horizontalScrollBar()->isVisible()) << "the columns fit the tree at the opening size";

    // The widest kind texts and large line and column numbers.
    TQNReferenceItemList items;
    for (TQNReferenceKind kind : {urkDeclaration, urkInheritance, urkEventScoreCallback, urkRead})
        items.push_back(Item(kind, "/g/Mod/Classes/Big.uc", 12277, 123, "x = y;"));
    mWindow.ShowReferences(QStringLiteral("y"), {}, items);
    const QFontMetricsF metrics(tree->font());
    const QModelIndex file = tree->model()->index(0, 0);
    for (int row = 0; row < tree->model()->rowCount(file); ++row) {
        for (int column = 0; column < 3; ++column) {
            const QModelIndex cell = tree->model()->index(row, column, file);
            const QString text = cell.data().toString();
            SCOPED_TRACE(text.toStdString());
            EXPECT_GE(tree->visualRect(cell).width(),
                      qCeil(metrics.horizontalAdvance(text)) + 2 * QNClassicListCellMargin);
        }
    }
}
