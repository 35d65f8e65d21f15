/*
 * Drives the class descendants window through its accessors: Show turns name, parent and path
 * triples into class-tree items and passes them to ShowDescendants, and helpers read back the
 * visible rows, the summary label, the focused row and the check marks. The tests cover the
 * summary counts, the checked-only filter, search with match case and whole word, search keys that
 * step between matches, check-by-package menus, sorting by header clicks and the colour of rows
 * whose file is missing. The window keeps state across Show calls: a new base class restores the
 * marks and drops the checked-only filter, but keeps the sort.
 */
#include "uFrmClassDescendants.h"

#include "NavigationTestSupport.h"
#include "QNSortHeaderView.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// One descendant as plain strings; the tests show the package taken from the folder above Classes
// in the path, and "<Unknown package>" when the path has none.
struct TRow {
    const char* ClassName;
    const char* ParentClassName;
    const char* SourceFileName;
};

class ClassDescendants : public ::testing::Test {
protected:
    // Items are built in the order given; the window sorts them itself, as ShownClasses comes back
    // ordered by class.
    void Show(std::initializer_list<TRow> ARows, const QString& ABase = QStringLiteral("Actor"))
    {
        TQNClassTreeInfoList items;
        for (const TRow& row : ARows) {
            auto info = std::make_unique<TQNClassTreeInfo>();
            info->ClassName = QString::fromUtf8(row.ClassName);
            info->ParentClassName = QString::fromUtf8(row.ParentClassName);
            info->SourceFileName = QString::fromUtf8(row.SourceFileName);
            items.push_back(std::move(info));
        }
        mWindow.ShowDescendants(ABase, items);
    }
    // The rows in display order, after the search and the checked-only filter have hidden some.
    QStringList ShownClasses() const
    {
        QStringList names;
        for (const TQNClassTreeInfo* info : mWindow.VisibleItems())
            names << info->ClassName;
        return names;
    }
    QString Summary() const { return mWindow.InfoLabel()->text(); }
    // Empty when no row is current or the current row maps to no item.
    QString FocusedClass() const
    {
        const TQNClassTreeInfo* info = mWindow.GetInfoForNode(mWindow.DescendantsList()->currentIndex());
        return info ? info->ClassName : QString();
    }
    // Checks or unchecks a shown row the way a click on its box does.
    void SetChecked(const QString& AClassName, bool bChecked)
    {
        // The row's place in ShownClasses is used as the model row, so the model must list rows in
        // the order VisibleItems does; the assertion ends only this helper, not the test, when the
        // class is hidden.
        const int row = static_cast<int>(ShownClasses().indexOf(AClassName));
        ASSERT_GE(row, 0);
        QAbstractItemModel* model = mWindow.DescendantsList()->model();
        // Setting the check state role through the model is the path a click on the box takes, so
        // the window reacts as it would for a user.
        model->setData(model->index(row, 0), bChecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    // Looks at every item, hidden ones included; an unknown name reads as unchecked.
    bool IsChecked(const QString& AClassName) const
    {
        for (const auto& item : mWindow.Items())
            if (item->ClassName == AClassName)
                return mWindow.IsItemChecked(item.get());
        return false;
    }

    TfrmClassDescendants mWindow;
};

// Two rows in Engine and two in MyMod; the Engine pair are the two counted as protected in the
// summaries below.
const std::initializer_list<TRow> FourRows = {
    {"Pawn", "Actor", "/game/Engine/Classes/Pawn.uc"},
    {"Info", "Actor", "/game/Engine/Classes/Info.uc"},
    {"MyBot", "Pawn", "/game/MyMod/Classes/MyBot.uc"},
    {"MyInfo", "Info", "/game/MyMod/Classes/MyInfo.uc"},
};

} // namespace

TEST_F(ClassDescendants, SummaryCountsShownCheckedAndProtectedRows)
{
    Show(FourRows);
    EXPECT_TRUE(mWindow.isVisible());
    EXPECT_EQ(mWindow.windowTitle(), QStringLiteral("Class Descendants - Actor"));
    EXPECT_EQ(mWindow.BaseClassLabel()->text(), QStringLiteral("Descendants of: Actor"));
    EXPECT_EQ(ShownClasses(), (QStringList{"Info", "MyBot", "MyInfo", "Pawn"})) << "sorted by class";
    // All four start checked; the two Engine rows make copy the only file action enabled, while
    // move and delete stay off.
    EXPECT_EQ(Summary(), QStringLiteral("4 classes, 4 checked (2 protected)"));
    mWindow.UpdateDescendantsPopup();
    EXPECT_TRUE(mWindow.CopyCheckedFilesAction()->isEnabled());
    EXPECT_FALSE(mWindow.MoveCheckedFilesAction()->isEnabled());
    EXPECT_FALSE(mWindow.DeleteCheckedFilesAction()->isEnabled());

    // The package is given in lower case yet still matches Engine; unchecking it leaves only the
    // MyMod rows checked, which enables move and delete.
    mWindow.SetPackageChecked(QStringLiteral("engine"), false);
    EXPECT_EQ(Summary(), QStringLiteral("4 classes, 2 checked"));
    mWindow.UpdateDescendantsPopup();
    EXPECT_TRUE(mWindow.MoveCheckedFilesAction()->isEnabled());
    EXPECT_TRUE(mWindow.DeleteCheckedFilesAction()->isEnabled());

    // "MyMod" occurs only in the paths, so the search matches package paths as well as class
    // names.
    mWindow.SearchEdit()->setText(QStringLiteral("MyMod"));
    EXPECT_EQ(Summary(), QStringLiteral("2 shown of 4 classes, 2 checked"));
    mWindow.SearchEdit()->clear();
    mWindow.SetAllChecked(true);
    mWindow.SearchEdit()->setText(QStringLiteral("MyMod"));
    EXPECT_EQ(Summary(), QStringLiteral("2 shown of 4 classes, 4 checked (2 protected)"));

    // With the search still on, unchecking all touches only the two shown MyMod rows; the hidden
    // Engine rows stay checked, so copy stays on and move stays off.
    mWindow.SetAllChecked(false);
    EXPECT_EQ(Summary(), QStringLiteral("2 shown of 4 classes, 2 checked (2 protected)"))
        << "check commands act on the shown rows only";
    mWindow.UpdateDescendantsPopup();
    EXPECT_TRUE(mWindow.CopyCheckedFilesAction()->isEnabled());
    EXPECT_FALSE(mWindow.MoveCheckedFilesAction()->isEnabled());
}

TEST_F(ClassDescendants, CheckedOnlyFilterDropsAnUncheckedRowAtOnce)
{
    Show(FourRows);
    mWindow.ShowCheckedOnlyBox()->setChecked(true);
    // With the checked-only box on, the unchecked MyBot disappears at once; inverting then
    // unchecks the other three, the list empties and Next is disabled.
    SetChecked(QStringLiteral("MyBot"), false);
    EXPECT_EQ(ShownClasses(), (QStringList{"Info", "MyInfo", "Pawn"}));
    EXPECT_EQ(Summary(), QStringLiteral("3 shown of 4 classes, 3 checked (2 protected)"));
    mWindow.InvertChecked();
    EXPECT_EQ(ShownClasses(), QStringList());
    EXPECT_FALSE(mWindow.NextButton()->isEnabled());

    // A new base class turns the filter off and checks every row again.
    Show(FourRows, QStringLiteral("Object"));
    EXPECT_FALSE(mWindow.ShowCheckedOnlyBox()->isChecked()) << "a new base class starts afresh";
    EXPECT_EQ(Summary(), QStringLiteral("4 classes, 4 checked (2 protected)"));
}

TEST_F(ClassDescendants, SearchHonoursMatchCaseAndWholeWord)
{
    // "actor" matches ActorHelper when case is ignored, fails whole word because letters follow
    // it, and fails match case because of the capital A.
    Show({{"ActorHelper", "Info", "C:\\Game\\MyMod\\Classes\\ActorHelper.uc"}});
    const struct {
        bool bMatchCase;
        bool bWholeWord;
        bool bShown;
    } cases[] = {{false, false, true}, {false, true, false}, {true, false, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "match case " << row.bMatchCase << ", whole word " << row.bWholeWord);
        mWindow.MatchCaseBox()->setChecked(row.bMatchCase);
        mWindow.WholeWordBox()->setChecked(row.bWholeWord);
        mWindow.SearchEdit()->setText(QStringLiteral("actor"));
        EXPECT_EQ(ShownClasses().size(), row.bShown ? 1 : 0);
        mWindow.SearchEdit()->clear();
    }
    mWindow.MatchCaseBox()->setChecked(false);
    mWindow.WholeWordBox()->setChecked(true);
    // The path uses backslashes, yet "mymod" still matches as a whole word, since separators bound
    // the package name.
    mWindow.SearchEdit()->setText(QStringLiteral("mymod"));
    EXPECT_EQ(ShownClasses(), QStringList{"ActorHelper"}) << "the package is a whole word of its own";

    // The first Esc clears the search text; the second, with nothing to clear, closes the window.
    QTest::keyClick(mWindow.SearchEdit(), Qt::Key_Escape);
    EXPECT_TRUE(mWindow.SearchEdit()->text().isEmpty()) << "Esc clears a search";
    EXPECT_TRUE(mWindow.isVisible());
    QTest::keyClick(mWindow.SearchEdit(), Qt::Key_Escape);
    EXPECT_FALSE(mWindow.isVisible()) << "with nothing to clear Esc closes the window";
}

TEST_F(ClassDescendants, SearchKeysWalkTheShownRowsAndWrap)
{
    Show(FourRows);
    // Matches are MyBot and MyInfo in class order; Return steps forward and wraps back to MyBot,
    // and Shift+Return steps backward.
    mWindow.SearchEdit()->setText(QStringLiteral("my"));
    EXPECT_EQ(FocusedClass(), QStringLiteral("MyBot"));
    QTest::keyClick(mWindow.SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(FocusedClass(), QStringLiteral("MyInfo"));
    mWindow.SearchEdit()->setFocus();
    QTest::keyClick(mWindow.SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(FocusedClass(), QStringLiteral("MyBot")) << "wraps";
    QTest::keyClick(mWindow.SearchEdit(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(FocusedClass(), QStringLiteral("MyInfo"));
    EXPECT_TRUE(mWindow.isVisible()) << "Enter presses no button";
}

TEST_F(ClassDescendants, CheckByPackageOffersTheShownPackagesAndKeepsHiddenRows)
{
    // The path with "&" and the path without a Classes folder give the package menu its two odd
    // captions.
    Show({{"Pawn", "Actor", "/game/Engine/Classes/Pawn.uc"},
          {"MyBot", "Pawn", "/game/My&Mod/Classes/MyBot.uc"},
          {"Loose", "Boy", "/game/Loose.uc"}});
    // Loose is shown only because its parent "Boy" contains a "y", so the search also looks at
    // parent names; Pawn is hidden.
    mWindow.SearchEdit()->setText(QStringLiteral("y"));
    EXPECT_EQ(ShownClasses(), (QStringList{"Loose", "MyBot"}));
    mWindow.UpdateCheckCommandsPopup();
    QStringList captions;
    for (QAction* action : mWindow.CheckByPackageMenu()->actions())
        captions << action->text();
    // Only packages of shown rows are offered, so Engine is absent, and the "&" is doubled so the
    // menu shows it as text rather than a shortcut marker.
    EXPECT_EQ(captions, (QStringList{"<Unknown package>", "My&&Mod"}));
    EXPECT_EQ(mWindow.UncheckByPackageMenu()->actions().size(), 2);

    mWindow.UncheckByPackageMenu()->actions()[1]->trigger();
    EXPECT_FALSE(IsChecked(QStringLiteral("MyBot")));
    EXPECT_TRUE(IsChecked(QStringLiteral("Loose")));
    // Unchecking all affects only Loose, the one shown row still checked; the hidden Pawn keeps
    // its mark and is the one protected row counted.
    mWindow.SetAllChecked(false);
    EXPECT_TRUE(IsChecked(QStringLiteral("Pawn"))) << "a row hidden by the search keeps its mark";
    EXPECT_EQ(Summary(), QStringLiteral("2 shown of 3 classes, 1 checked (1 protected)"));

    // With no row shown, the package menu and Check all are disabled.
    mWindow.SearchEdit()->setText(QStringLiteral("zzz"));
    mWindow.UpdateCheckCommandsPopup();
    EXPECT_FALSE(mWindow.CheckByPackageMenu()->isEnabled());
    EXPECT_FALSE(mWindow.CheckAllAction()->isEnabled());
}

TEST_F(ClassDescendants, SortingKeepsCheckMarksAndTheFocusedRow)
{
    Show({{"Zeta", "Pawn", "/game/ModB/Classes/Zeta.uc"},
          {"Alpha", "Pawn", "/game/ModB/Classes/Alpha.uc"},
          {"Mid", "Info", "/game/ModA/Classes/Mid.uc"},
          {"Beta", "Info", "/game/ModC/Classes/Beta.uc"}});
    SetChecked(QStringLiteral("Alpha"), false);
    // In class order the rows are Alpha, Beta, Mid, Zeta, so row 3 is Zeta.
    mWindow.DescendantsList()->setCurrentIndex(mWindow.DescendantsList()->model()->index(3, 0)); // Zeta
    // Column 2 sorts by package and then by class: ModA Mid, ModB Alpha and Zeta, ModC Beta; a
    // second click reverses both keys, and the focus stays on Zeta through both.
    emit mWindow.SortHeader()->sectionClicked(2);
    EXPECT_EQ(ShownClasses(), (QStringList{"Mid", "Alpha", "Zeta", "Beta"})) << "by package, then class";
    EXPECT_EQ(mWindow.SortHeader()->SortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(FocusedClass(), QStringLiteral("Zeta"));
    emit mWindow.SortHeader()->sectionClicked(2);
    EXPECT_EQ(ShownClasses(), (QStringList{"Beta", "Zeta", "Alpha", "Mid"}));
    EXPECT_EQ(FocusedClass(), QStringLiteral("Zeta"));
    EXPECT_FALSE(IsChecked(QStringLiteral("Alpha")));
    EXPECT_EQ(Summary(), QStringLiteral("4 classes, 3 checked"));
    // Column 1 sorts by parent class, Info before Pawn, then by class.
    emit mWindow.SortHeader()->sectionClicked(1);
    EXPECT_EQ(ShownClasses(), (QStringList{"Beta", "Mid", "Alpha", "Zeta"})) << "another column sorts ascending";

    // The sort survives a new base class; the marks do not.
    Show({{"B", "X", "/b.uc"}, {"A", "Y", "/a.uc"}});
    // The parent sort carries over, so B with parent X comes before A with parent Y.
    EXPECT_EQ(ShownClasses(), (QStringList{"B", "A"}));
}

TEST_F(ClassDescendants, MissingFilesAreDrawnMaroon)
{
    QTemporaryDir folder;
    const QString present = WriteTextFile(folder.filePath(QStringLiteral("Mod/Classes/Here.uc")));
    TQNClassTreeInfoList items;
    for (const QString& file : {present, folder.filePath(QStringLiteral("Mod/Classes/Gone.uc"))}) {
        auto info = std::make_unique<TQNClassTreeInfo>();
        info->ClassName = QFileInfo(file).baseName();
        info->SourceFileName = file;
        items.push_back(std::move(info));
    }
    mWindow.ShowDescendants(QStringLiteral("Object"), items);
    const QAbstractItemModel* model = mWindow.DescendantsList()->model();
    // Gone sorts before Here by class, so it is row 0; its column 3 is drawn maroon because its
    // file does not exist, while Here's column 3 has no colour set.
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Gone"));
    EXPECT_EQ(model->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0, 0));
    EXPECT_FALSE(model->index(1, 3).data(Qt::ForegroundRole).isValid());
    // The package column reads Mod from the folder above Classes.
    EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("Mod"));
}
