#include "QNCodeEditor.h"
#include "QNMainFunctionBarController.h"
#include "QNModalRunner.h"
#include "QNSynEditDocument.h"
#include "QNSynEditDocumentManager.h"
#include "QNUccCompiler.h"
#include "QNUccPackageList.h"
#include "uFrmKeyboardHelp.h"
#include "uFrmMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace {

constexpr int F4 = 3;
constexpr int F7 = 6;
constexpr int F9 = 8;
constexpr int F12 = 11;

class FunctionBar : public ::testing::Test {
protected:
    FunctionBar()
    {
        mWindow.show();
        QApplication::processEvents();
    }
    ~FunctionBar() override { mWindow.hide(); }

    TQNMainFunctionBarController& Controller() { return *mWindow.FunctionBarController(); }
    QToolButton* Button(int Index) { return mWindow.FunctionKeyButton(Index); }
    TQNCodeEditor* Editor() { return mWindow.DocumentManager()->ActiveEditor(); }
    // Where a key typed in the window goes first.
    QWidget* KeyTarget()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : &mWindow;
    }

    TfrmMain mWindow{{}};
};

} // namespace

TEST_F(FunctionBar, ButtonsShareTheWidthAndF12TakesTheRemainder)
{
    QWidget* bar = mWindow.FunctionKeyBar();
    struct TCase {
        int BarWidth;
        int ButtonWidth;
        int F12Width;
    };
    for (const TCase& c : {TCase{300, 22, 32}, TCase{30, 1, 1}, TCase{38, 1, 1}}) {
        SCOPED_TRACE(c.BarWidth);
        bar->setFixedWidth(c.BarWidth);
        Controller().UpdateFunctionKeyButtonLayout();
        for (int i = 0; i < F12; ++i)
            EXPECT_EQ(Button(i)->width(), c.ButtonWidth) << "F" << i + 1;
        EXPECT_EQ(Button(F12)->width(), c.F12Width);
        EXPECT_EQ(Button(1)->x() - Button(0)->geometry().right() - 1, TQNMainFunctionBarController::SeparatorWidth);
    }
    EXPECT_EQ(Button(0)->text(), QStringLiteral("F1 Help"));
    EXPECT_EQ(Button(F12)->text(), QStringLiteral("F12 Results"));
    EXPECT_EQ(Button(F12)->toolTip(),
              QStringLiteral("Show the most recent Find References results without running a new search."));
    EXPECT_TRUE(Button(F7)->isCheckable());
    EXPECT_TRUE(Button(F9)->isCheckable());
    EXPECT_FALSE(Button(F4)->isCheckable());
}

TEST_F(FunctionBar, F9CaptionFollowsTheHeldModifiers)
{
    struct TCase {
        Qt::Key Key;
        Qt::KeyboardModifier Modifier;
        const char* Caption;
        const char* Hint;
    };
    const TCase cases[] = {
        {Qt::Key_Control, Qt::ControlModifier, "F9 Check Script",
         "Ctrl+F9: open Check Results and check the current script."},
        {Qt::Key_Shift, Qt::ShiftModifier, "F9 Rebuild",
         "Shift+F9: open Build Output and rebuild checked packages; if nothing is checked, open Packages."},
    };
    // A key with no modifier first: earlier tests may have left the application's idea of the
    // held keys elsewhere.
    QTest::keyClick(KeyTarget(), Qt::Key_F24);
    EXPECT_EQ(Button(F9)->text(), QStringLiteral("F9 Check"));
    EXPECT_EQ(Button(F9)->toolTip(), QStringLiteral("F9: show or hide the bottom output panel."));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        QTest::keyPress(KeyTarget(), c.Key, c.Modifier);
        EXPECT_EQ(Button(F9)->text(), QString::fromLatin1(c.Caption)) << "on key down";
        EXPECT_EQ(Button(F9)->toolTip(), QString::fromLatin1(c.Hint));
        QTest::keyRelease(KeyTarget(), c.Key, Qt::NoModifier);
        EXPECT_EQ(Button(F9)->text(), QStringLiteral("F9 Check")) << "on key up";
        EXPECT_EQ(Button(F9)->toolTip(), QStringLiteral("F9: show or hide the bottom output panel."));
    }
}

TEST_F(FunctionBar, F9CaptionIsReadAgainWhereverTheKeysGoAndWhenTheFocusMoves)
{
    QTest::keyClick(KeyTarget(), Qt::Key_F24);
    // Shift goes down in the window and up in a pop-up list (another window) that took the keys.
    QWidget popupList;
    popupList.show();
    QTest::keyPress(KeyTarget(), Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_EQ(Button(F9)->text(), QStringLiteral("F9 Rebuild"));
    QTest::keyRelease(&popupList, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(Button(F9)->text(), QStringLiteral("F9 Check")) << "not left at the Shift caption";

    // Ctrl held while a dialog has the focus does not reach the bar's keys.
    QTest::keyPress(KeyTarget(), Qt::Key_Control, Qt::ControlModifier);
    ASSERT_EQ(Button(F9)->text(), QStringLiteral("F9 Check Script"));
    QDialog dialog(&mWindow);
    dialog.show();
    dialog.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
    EXPECT_EQ(Button(F9)->text(), QStringLiteral("F9 Check"));
    EXPECT_EQ(Button(F9)->toolTip(), QStringLiteral("F9: show or hide the bottom output panel."));
    dialog.hide();
    mWindow.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &mWindow; }));
    EXPECT_EQ(Button(F9)->text(), QStringLiteral("F9 Check Script")) << "back in the window, Ctrl still held";
    QTest::keyRelease(KeyTarget(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(Button(F9)->text(), QStringLiteral("F9 Check"));
}

TEST_F(FunctionBar, CaptionsFitTheirButtonsAtTheWindowsWidth)
{
    QWidget* bar = mWindow.FunctionKeyBar();
    const auto fits = [](const QToolButton* Button) {
        return QFontMetricsF(Button->font()).horizontalAdvance(Button->text()) <=
               Button->width() - 2 * TQNMainFunctionBarController::CaptionMargin;
    };
    bar->setFixedWidth(1130);
    Controller().UpdateFunctionKeyButtonLayout();
    for (int i = 0; i <= F12; ++i)
        EXPECT_TRUE(fits(Button(i))) << Button(i)->text().toStdString();
    struct TCase {
        Qt::Key Key;
        Qt::KeyboardModifier Modifier;
    };
    for (const TCase& c : {TCase{Qt::Key_Control, Qt::ControlModifier}, TCase{Qt::Key_Shift, Qt::ShiftModifier}}) {
        QTest::keyPress(KeyTarget(), c.Key, c.Modifier);
        EXPECT_TRUE(fits(Button(F9))) << Button(F9)->text().toStdString();
        QTest::keyRelease(KeyTarget(), c.Key, Qt::NoModifier);
    }
    EXPECT_EQ(QFontInfo(Button(F9)->font()).pixelSize(), QFontInfo(bar->font()).pixelSize())
        << "a caption that fits keeps the bar's size";
}

TEST_F(FunctionBar, F4SearchesBackwardsInTheEditorAndLeavesNoModifierHeld)
{
    // Without an editor (a page that holds no document) nothing happens.
    QTabWidget* tabs = mWindow.PageControl();
    auto* page = new QWidget;
    tabs->setCurrentIndex(tabs->addTab(page, QStringLiteral("no document")));
    ASSERT_EQ(Editor(), nullptr);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(KeyTarget(), Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), focus);
    delete page;
    tabs->setCurrentIndex(0);
    ASSERT_NE(Editor(), nullptr);
    Editor()->SetText(QStringLiteral("foo bar foo baz foo"));
    Editor()->SetSelection({17, 1}, {20, 1}); // the last "foo"
    QTest::keyClick(KeyTarget(), Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_EQ(Editor()->BlockBegin(), (TQNBufferCoord{9, 1})) << "the previous foo";
    EXPECT_EQ(Editor()->BlockEnd(), (TQNBufferCoord{12, 1}));
    EXPECT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);

    Button(F4)->click();
    QApplication::processEvents();
    EXPECT_EQ(Editor()->BlockBegin(), (TQNBufferCoord{1, 1})) << "the button does the same";
    Button(2)->click();
    QApplication::processEvents();
    EXPECT_EQ(Editor()->BlockBegin(), (TQNBufferCoord{9, 1})) << "F3 goes forwards";
    EXPECT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
}

TEST_F(FunctionBar, F7AndCtrlFToggleTheFindPanelWithTheButtonFollowing)
{
    EXPECT_FALSE(Button(F7)->isChecked());
    QTest::keyClick(KeyTarget(), Qt::Key_F7);
    EXPECT_TRUE(mWindow.DocumentManager()->IsCodeSearchVisible());
    EXPECT_TRUE(Button(F7)->isChecked());
    Button(F7)->click();
    EXPECT_FALSE(mWindow.DocumentManager()->IsCodeSearchVisible());
    EXPECT_FALSE(Button(F7)->isChecked());
    QTest::keyClick(KeyTarget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Button(F7)->isChecked());
}

TEST(KeyboardHelp, TextHasFiveSectionsWithShortcutsPaddedToTwentyColumns)
{
    const QStringList lines = TQNMainFunctionBarController::FunctionKeyHelpLines();
    ASSERT_EQ(lines.size(), 55);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("FUNCTION KEYS"), QStringLiteral("-------------"),
                                            QStringLiteral("F1                  Show this keyboard help")}));
    EXPECT_EQ(lines[17], QString());
    EXPECT_EQ(lines[18], QStringLiteral("FILES AND NAVIGATION"));
    EXPECT_EQ(lines[19], QString(20, QLatin1Char('-')));
    EXPECT_EQ(lines[42], QStringLiteral("EDITING"));
    EXPECT_EQ(lines[54], QStringLiteral("Ctrl+Break          Stop the running ucc.exe process"));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Shift+F9            Rebuild checked packages; if none are checked, open Packages")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Ctrl+Shift+Space    Show parameter information")));

    QStringList longOnes;
    TQNMainFunctionBarController::AddHelpShortcut(longOnes, QStringLiteral("Ctrl+Shift+Alt+Pause"),
                                                  QStringLiteral("Go"));
    TQNMainFunctionBarController::AddHelpShortcut(longOnes, QStringLiteral("Ctrl+Shift+Alt+Break!"),
                                                  QStringLiteral("Go"));
    EXPECT_EQ(longOnes,
              (QStringList{QStringLiteral("Ctrl+Shift+Alt+PauseGo"), QStringLiteral("Ctrl+Shift+Alt+Break!Go")}));
}

TEST_F(FunctionBar, F1AndItsButtonShowTheHelpInAFixedWidthFont)
{
    int shown = 0;
    TQNScopedModalRunner runner([&](QDialog& Dialog) {
        auto& help = dynamic_cast<TfrmKeyboardHelp&>(Dialog);
        ++shown;
        EXPECT_EQ(help.windowTitle(), QStringLiteral("Keyboard Shortcuts"));
        EXPECT_EQ(help.ShortcutsView()->toPlainText(),
                  TQNMainFunctionBarController::FunctionKeyHelpLines().join(QLatin1Char('\n')));
        EXPECT_EQ(help.ShortcutsView()->textCursor().position(), 0);
        EXPECT_FALSE(help.ShortcutsView()->textCursor().hasSelection());
        EXPECT_TRUE(help.ShortcutsView()->isReadOnly());
        help.show();
        QApplication::processEvents();
        EXPECT_EQ(help.ShortcutsView()->horizontalScrollBar()->maximum(), 0) << "every line shows whole";
        qreal widest = 0;
        for (const QString& line : TQNMainFunctionBarController::FunctionKeyHelpLines())
            widest = std::max(widest, QFontMetricsF(help.ShortcutsView()->font()).horizontalAdvance(line));
        EXPECT_TRUE(help.width() == help.minimumWidth() || help.ShortcutsView()->viewport()->width() < widest + 24)
            << "widened only as far as the longest line needs";
        help.hide();
        const QString family = help.ShortcutsView()->font().family();
        if (QFontDatabase::hasFamily(QStringLiteral("Consolas")))
            EXPECT_EQ(family, QStringLiteral("Consolas"));
        else if (QFontDatabase::hasFamily(QStringLiteral("Courier New")))
            EXPECT_EQ(family, QStringLiteral("Courier New"));
        else
            EXPECT_EQ(family, QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family());
        return int(QDialog::Accepted);
    });
    QTest::keyClick(KeyTarget(), Qt::Key_F1);
    Button(0)->click();
    EXPECT_EQ(shown, 2);
}


TEST_F(FunctionBar, ActionsTakeTheBarKeysBesideTheirOwnShortcuts)
{
    struct TCase {
        const char* Action;
        QList<QKeySequence> Shortcuts;
    };
    const TCase cases[] = {
        {"actFileOpen", {QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::Key_F5)}},
        {"actFileSave", {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_F2)}},
        {"actFileCloseTab", {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_F8)}},
        {"actSearchToggle", {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F7)}},
        {"actFunctionHelp", {QKeySequence(Qt::Key_F1)}},
        {"actFindPreviousSelectedWord", {QKeySequence(Qt::Key_F4)}},
        {"actActivateMainMenu", {QKeySequence(Qt::Key_F10)}},
    };
    for (const TCase& c : cases) {
        const QAction* action = mWindow.findChild<QAction*>(QString::fromLatin1(c.Action));
        ASSERT_NE(action, nullptr) << c.Action;
        EXPECT_EQ(action->shortcuts(), c.Shortcuts) << c.Action;
    }
    auto* open = mWindow.findChild<QAction*>(QStringLiteral("actFileOpen"));
    TQNMainFunctionBarController::AddSecondaryActionShortcut(open, QKeySequence(Qt::Key_F5));
    TQNMainFunctionBarController::AddSecondaryActionShortcut(open, QKeySequence());
    EXPECT_EQ(open->shortcuts().size(), 2) << "neither a second F5 nor an empty key";
}

TEST_F(FunctionBar, F9ShowsAndHidesTheBottomPanelOnCheckResults)
{
    QWidget* panel = mWindow.BottomPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isHidden());
    EXPECT_FALSE(Button(F9)->isChecked());
    mWindow.OutputPages()->setCurrentIndex(mWindow.OutputPages()->count() - 1);

    QTest::keyClick(KeyTarget(), Qt::Key_F9);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(mWindow.OutputPages()->currentWidget()->objectName(), QStringLiteral("tsCheckResults"));
    EXPECT_TRUE(Button(F9)->isChecked());

    QTest::keyClick(KeyTarget(), Qt::Key_F9);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(Button(F9)->isChecked());

    Button(F9)->click();
    EXPECT_FALSE(panel->isHidden()) << "the button does the same";
    EXPECT_TRUE(Button(F9)->isChecked());
    mWindow.HideBottomOutput();
    EXPECT_FALSE(Button(F9)->isChecked()) << "the button follows the panel whoever hides it";
}

TEST_F(FunctionBar, CtrlF9ChecksTheScriptExactlyOnce)
{
    Editor()->SetText(QStringLiteral("class Broken extends Actor;\nfunction f( {\n"));
    int populated = 0;
    int triggered = 0;
    QObject counting; // the counters go with the test, before the window clears its list
    QObject::connect(mWindow.CheckResultsList()->model(), &QAbstractItemModel::modelReset, &counting,
                     [&populated] { ++populated; });
    QAction* check = mWindow.findChild<QAction*>(QStringLiteral("actCheckScript"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F9)) << "the menu still shows the key";
    QObject::connect(check, &QAction::triggered, &counting, [&triggered] { ++triggered; });

    QTest::keyClick(KeyTarget(), Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(populated, 1) << "one press, one check";
    EXPECT_EQ(triggered, 0) << "the key handler alone runs it";
    EXPECT_FALSE(mWindow.BottomPanel()->isHidden());
    EXPECT_EQ(mWindow.OutputPages()->currentWidget()->objectName(), QStringLiteral("tsCheckResults"));
    EXPECT_GT(mWindow.CheckResultsList()->count(), 0);
}

TEST(FunctionBarBuild, ShiftF9FillsThePackageListAndWithNothingCheckedShowsPackages)
{
    TfrmMain window({QStringLiteral("-root=" QN_SAMPLES_DIR "/DeusExSample")});
    window.show();
    QApplication::processEvents();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    ASSERT_EQ(window.PackageItems()->Count(), 0);

    QTest::keyClick(target, Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_GT(window.PackageItems()->Count(), 0) << "filled from EditPackages";
    EXPECT_FALSE(window.HasCheckedUccPackages());
    EXPECT_FALSE(window.BottomPanel()->isHidden());
    EXPECT_EQ(window.OutputPages()->currentWidget()->objectName(), QStringLiteral("tsPackages"));
    EXPECT_FALSE(window.UccCompiler()->Running()) << "no build";
    window.hide();
}
