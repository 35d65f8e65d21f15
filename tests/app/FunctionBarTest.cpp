// The function-key bar: its controller on a window of the test's own with the editing services
// and fakes of the other controllers, and the bar's keys as the main window wires them.
#include "EditorWorkbench.h"
#include "FakeMainServices.h"
#include "QNCodeEditor.h"
#include "QNMainFunctionBarController.h"
#include "QNModalRunner.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUccCompiler.h"
#include "uFrmKeyboardHelp.h"
#include "QNMainBuildController.h"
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
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

// Button indices count from zero, so F1 is index 0 (its caption is "F1 Help") and key Fn sits at
// index n-1; F4 is 3, F7 is 6, F9 is 8 and F12 is 11.
constexpr int F4 = 3;
constexpr int F7 = 6;
constexpr int F9 = 8;
constexpr int F12 = 11;

// Builds a workbench window with a hidden panel and a 24 px bar added to its layout, binds the
// fake editor and reference controllers through links, builds and configures the controller, and
// shows and activates the window.
class FunctionBar : public ::testing::Test {
protected:
    FunctionBar()
    {
        // The cast relies on the workbench window having a vertical box layout. The panel and then
        // the bar are appended below what the layout already holds.
        auto* layout = static_cast<QVBoxLayout*>(mBench.Window.layout());
        mPanel = new QWidget(&mBench.Window);
        // The panel starts hidden, so F9 tests begin with the bottom panel closed; the panel test
        // asserts this first.
        mPanel->hide();
        layout->addWidget(mPanel);
        // The fake bottom panel gets the same widget the controller receives as its panel. Showing
        // and hiding through either one is then seen on one widget.
        mBottom.Panel = mPanel;
        mBar = new QWidget(&mBench.Window);
        // Only the height is fixed here; each layout test sets the bar's width itself with
        // setFixedWidth.
        mBar->setFixedHeight(24);
        layout->addWidget(mBar);
        // The links are bound before the controller exists and can be rebound later. The test that
        // binds nullptr shows that commands are then dropped.
        mEditorLink.Bind(&mEditor);
        mReferencesLink.Bind(&mReferences);
        // The bar gets five of the window's actions. RebuildCheckedPackages has an empty key
        // sequence, so it has no shortcut of its own.
        TQNFunctionBarActions actions;
        actions.FileOpen = Action("actFileOpen", QKeySequence(Qt::CTRL | Qt::Key_O));
        actions.FileSave = Action("actFileSave", QKeySequence(Qt::CTRL | Qt::Key_S));
        actions.FileCloseTab = Action("actFileCloseTab", QKeySequence(Qt::CTRL | Qt::Key_W));
        actions.FocusClassTree = Action("actFocusClassTree", QKeySequence(Qt::Key_F6));
        actions.RebuildCheckedPackages = Action("actRebuildCheckedPackages", QKeySequence());
        // The controller takes the bar, panel, documents, fakes and links by reference. Because
        // mController is declared last, it is destroyed before any of them.
        mController =
            std::make_unique<TQNMainFunctionBarController>(mBench.Window, nullptr, *mBar, mPanel, *mBench.Documents,
                                                           mBottom, mPackages, mEditorLink, mReferencesLink, actions);
        mController->ConfigureActions();
        // After this, Button(i) returns the bar's buttons. Their widths are computed by
        // UpdateFunctionKeyButtonLayout, which the width tests call again after changing the bar's
        // width.
        mController->ConfigureFunctionKeyBar();
        mBench.Window.show();
        mBench.Window.activateWindow();
        // Key clicks and window-context shortcuts only fire in the active window. EXPECT is used
        // instead of ASSERT because gtest does not allow ASSERT in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&mBench.Window));
        // Drains the calls made while setting up, so each test's first Take() returns only what
        // that test caused.
        mLog.Take();
    }
    // Hides the window before the members are destroyed, so it does not stay visible or keep
    // activation into the next test.
    ~FunctionBar() override { mBench.Window.hide(); }

    // One of the window's actions the bar is given; each trigger is logged.
    QAction* Action(const char* Name, const QKeySequence& Shortcut)
    {
        // The window owns the action through parenting and frees it with the window.
        auto* action = new QAction(&mBench.Window);
        action->setObjectName(QString::fromLatin1(Name));
        action->setShortcut(Shortcut);
        // With WindowShortcut context, the shortcut fires while the window or any child of it has
        // the focus; a separate dialog window does not count.
        action->setShortcutContext(Qt::WindowShortcut);
        // Name points to a string literal that lives for the whole program, so the lambda may keep
        // the pointer. The logged text equals the objectName, which the command test compares
        // against.
        QObject::connect(action, &QAction::triggered, [this, Name] { mLog.Calls << QString::fromLatin1(Name); });
        // A shortcut only takes effect once its action is added to a widget in a window, which is
        // why each action is added to the window.
        mBench.Window.addAction(action);
        return action;
    }

    TQNMainFunctionBarController& Controller() { return *mController; }
    QToolButton* Button(int Index) { return mController->Button(Index); }
    // Returns nullptr when the current page holds no document, as the F4 test checks.
    TQNCodeEditor* Editor() { return mBench.ActiveEditor(); }
    // Where a key typed in the window goes first.
    QWidget* KeyTarget()
    {
        // With no focus widget, keys are sent to the window itself.
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : &mBench.Window;
    }

    TEditorWorkbench mBench;
    // Every fake writes into this one log. It is declared before the fakes, so it is built before
    // they take a reference to it.
    TFakeCallLog mLog;
    QWidget* mPanel = nullptr;
    QWidget* mBar = nullptr;
    // The fake records its calls in the log and exposes Page, which tests set before a key and
    // read after it.
    TFakeBottomPanel mBottom{mLog};
    TFakePackageBuild mPackages{mLog};
    TFakeEditorCommands mEditor{mLog};
    TFakeReferenceCommands mReferences{mLog};
    TQNControllerLink<IQNEditorCommands> mEditorLink;
    TQNControllerLink<IQNReferenceCommands> mReferencesLink;
    // Declared last, so it is destroyed first, while the bench, fakes and links it references
    // still exist.
    std::unique_ptr<TQNMainFunctionBarController> mController;
};

// The bar's keys on the main window, where they share keys with the window's own actions.
class FunctionBarWindow : public ::testing::Test {
protected:
    // Shows the real main window and lets pending events run, so its widgets are laid out before a
    // test reads them.
    FunctionBarWindow()
    {
        mWindow.show();
        QApplication::processEvents();
    }
    ~FunctionBarWindow() override { mWindow.hide(); }

    QWidget* KeyTarget()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : &mWindow;
    }

    // Built with an empty argument list, so no game folder or file is opened.
    TfrmMain mWindow{{}};
};

} // namespace

TEST_F(FunctionBar, ButtonsShareTheWidthAndF12TakesTheRemainder)
{
    QWidget* bar = mBar;
    struct TCase {
        int BarWidth;
        int ButtonWidth;
        int F12Width;
    };
    // At 300 px, eleven buttons get 22 px each and F12 gets 32 px, taking what the equal shares
    // leave. At 30 px and 38 px, every button, F12 included, drops to 1 px and none reaches zero.
    for (const TCase& c : {TCase{300, 22, 32}, TCase{30, 1, 1}, TCase{38, 1, 1}}) {
        SCOPED_TRACE(c.BarWidth);
        bar->setFixedWidth(c.BarWidth);
        Controller().UpdateFunctionKeyButtonLayout();
        for (int i = 0; i < F12; ++i)
            EXPECT_EQ(Button(i)->width(), c.ButtonWidth) << "F" << i + 1;
        EXPECT_EQ(Button(F12)->width(), c.F12Width);
        // geometry().right() is x + width - 1. Subtracting one more leaves the number of pixels
        // between buttons 0 and 1, which must equal the separator width.
        EXPECT_EQ(Button(1)->x() - Button(0)->geometry().right() - 1, TQNMainFunctionBarController::SeparatorWidth);
    }
    EXPECT_EQ(Button(0)->text(), QStringLiteral("F1 Help"));
    EXPECT_EQ(Button(F12)->text(), QStringLiteral("F12 Results"));
    EXPECT_EQ(Button(F12)->toolTip(),
              QStringLiteral("Show the most recent Find References results without running a new search."));
    // F7 and F9 are checkable because they show the state of the find panel and the bottom panel.
    // F4 is a plain command.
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
    // With no modifier held, F9 shows its plain caption and the panel toggle hint.
    EXPECT_EQ(Button(F9)->text(), QStringLiteral("F9 Check"));
    EXPECT_EQ(Button(F9)->toolTip(), QStringLiteral("F9: show or hide the bottom output panel."));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        // Pressing the modifier key alone changes the caption at once. The release passes
        // NoModifier because nothing is held after it.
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
    // The list is a separate top-level window, so the Shift release below goes to a window other
    // than the bar's.
    popupList.show();
    QTest::keyPress(KeyTarget(), Qt::Key_Shift, Qt::ShiftModifier);
    // ASSERT, because the release check below means nothing unless the Shift caption was shown
    // first.
    ASSERT_EQ(Button(F9)->text(), QStringLiteral("F9 Rebuild"));
    QTest::keyRelease(&popupList, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(Button(F9)->text(), QStringLiteral("F9 Check")) << "not left at the Shift caption";

    // Ctrl held while a dialog has the focus does not reach the bar's keys.
    QTest::keyPress(KeyTarget(), Qt::Key_Control, Qt::ControlModifier);
    ASSERT_EQ(Button(F9)->text(), QStringLiteral("F9 Check Script"));
    // The dialog has the window as parent but is a window of its own. While it is active, the
    // caption returns to the plain one even though Ctrl is still down.
    QDialog dialog(&mBench.Window);
    dialog.show();
    dialog.windowHandle()->requestActivate();
    // Activation goes through the window system and arrives later, so the test waits for it rather
    // than checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
    EXPECT_EQ(Button(F9)->text(), QStringLiteral("F9 Check"));
    EXPECT_EQ(Button(F9)->toolTip(), QStringLiteral("F9: show or hide the bottom output panel."));
    dialog.hide();
    mBench.Window.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &mBench.Window; }));
    // Activating the main window again reads the held keys anew, and the Ctrl caption comes back
    // with no new key event.
    EXPECT_EQ(Button(F9)->text(), QStringLiteral("F9 Check Script")) << "back in the window, Ctrl still held";
    QTest::keyRelease(KeyTarget(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(Button(F9)->text(), QStringLiteral("F9 Check"));
}

TEST_F(FunctionBar, CaptionsFitTheirButtonsAtTheWindowsWidth)
{
    QWidget* bar = mBar;
    // A caption fits if its text width is no more than the button's width less CaptionMargin on
    // each side.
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
    // The Ctrl and Shift captions for F9 are the longest ones, so each is checked while its
    // modifier is held.
    for (const TCase& c : {TCase{Qt::Key_Control, Qt::ControlModifier}, TCase{Qt::Key_Shift, Qt::ShiftModifier}}) {
        QTest::keyPress(KeyTarget(), c.Key, c.Modifier);
        EXPECT_TRUE(fits(Button(F9))) << Button(F9)->text().toStdString();
        QTest::keyRelease(KeyTarget(), c.Key, Qt::NoModifier);
    }
    // An equal pixel size shows the controller did not shrink the F9 font to make the caption fit.
    EXPECT_EQ(QFontInfo(Button(F9)->font()).pixelSize(), QFontInfo(bar->font()).pixelSize())
        << "a caption that fits keeps the bar's size";
}

TEST_F(FunctionBar, F4SearchesBackwardsInTheEditorAndLeavesNoModifierHeld)
{
    // Without an editor (a page that holds no document) nothing happens.
    QTabWidget* tabs = mBench.Pages;
    // A page that holds no document makes Editor() null. F4 must then do nothing, and the focus
    // must stay where it was.
    auto* page = new QWidget;
    tabs->setCurrentIndex(tabs->addTab(page, QStringLiteral("no document")));
    ASSERT_EQ(Editor(), nullptr);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(KeyTarget(), Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), focus);
    // Deleting a page widget removes its tab from the QTabWidget; index 0 holds the workbench's
    // document.
    delete page;
    tabs->setCurrentIndex(0);
    ASSERT_NE(Editor(), nullptr);
    Editor()->SetText(QStringLiteral("foo bar foo baz foo"));
    // Coordinates are {column, line}, counted from 1. In "foo bar foo baz foo", the last "foo"
    // spans columns 17 to 20 and the one before it spans 9 to 12.
    Editor()->SetSelection({17, 1}, {20, 1}); // the last "foo"
    QTest::keyClick(KeyTarget(), Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_EQ(Editor()->BlockBegin(), (TQNBufferCoord{9, 1})) << "the previous foo";
    EXPECT_EQ(Editor()->BlockEnd(), (TQNBufferCoord{12, 1}));
    // The search must not leave a synthetic modifier reported as held after it runs.
    EXPECT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);

    // From columns 9 to 12, a backward search goes to the first "foo" at column 1.
    Button(F4)->click();
    QApplication::processEvents();
    EXPECT_EQ(Editor()->BlockBegin(), (TQNBufferCoord{1, 1})) << "the button does the same";
    // Button 2 is F3, which searches forward from column 1 back to the "foo" at column 9.
    Button(2)->click();
    QApplication::processEvents();
    EXPECT_EQ(Editor()->BlockBegin(), (TQNBufferCoord{9, 1})) << "F3 goes forwards";
    EXPECT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
}

TEST_F(FunctionBar, F7AndCtrlFToggleTheFindPanelWithTheButtonFollowing)
{
    EXPECT_FALSE(Button(F7)->isChecked());
    QTest::keyClick(KeyTarget(), Qt::Key_F7);
    EXPECT_TRUE(mBench.Documents->IsCodeSearchVisible());
    // The checked state of the F7 button follows the code search panel's visibility, whether the
    // key or the button changed it.
    EXPECT_TRUE(Button(F7)->isChecked());
    Button(F7)->click();
    EXPECT_FALSE(mBench.Documents->IsCodeSearchVisible());
    EXPECT_FALSE(Button(F7)->isChecked());
    // Ctrl+F is not one of the fixture's actions, yet it still toggles the panel, and the F7
    // button becomes checked again.
    QTest::keyClick(KeyTarget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Button(F7)->isChecked());
}

TEST(KeyboardHelp, TextHasFiveSectionsWithShortcutsPaddedToTwentyColumns)
{
    const QStringList lines = TQNMainFunctionBarController::FunctionKeyHelpLines();
    // There are 55 lines in all: five sections, each a title, a row of dashes as long as the title
    // and then entries, with a blank line between sections.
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
    // Shortcuts are padded to 20 columns with no extra gap. "Ctrl+Shift+Alt+Pause" is exactly 20
    // characters and gets no space, and the 21-character one is kept whole, not cut.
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
    // The runner's callback receives each help dialog and returns its result code, so the test
    // needs no user to close it.
    TQNScopedModalRunner runner([&](QDialog& Dialog) {
        auto& help = dynamic_cast<TfrmKeyboardHelp&>(Dialog);
        ++shown;
        EXPECT_EQ(help.windowTitle(), QStringLiteral("Keyboard Shortcuts"));
        EXPECT_EQ(help.ShortcutsView()->toPlainText(),
                  TQNMainFunctionBarController::FunctionKeyHelpLines().join(QLatin1Char('\n')));
        EXPECT_EQ(help.ShortcutsView()->textCursor().position(), 0);
        EXPECT_FALSE(help.ShortcutsView()->textCursor().hasSelection());
        EXPECT_TRUE(help.ShortcutsView()->isReadOnly());
        // Showing the dialog and letting events run is what computes the layout and the scroll bar
        // ranges checked next.
        help.show();
        QApplication::processEvents();
        EXPECT_EQ(help.ShortcutsView()->horizontalScrollBar()->maximum(), 0) << "every line shows whole";
        qreal widest = 0;
        for (const QString& line : TQNMainFunctionBarController::FunctionKeyHelpLines())
            widest = std::max(widest, QFontMetricsF(help.ShortcutsView()->font()).horizontalAdvance(line));
        // Either the dialog stayed at its minimum width, or its viewport is narrower than the
        // widest line plus 24 px of slack.
        EXPECT_TRUE(help.width() == help.minimumWidth() || help.ShortcutsView()->viewport()->width() < widest + 24)
            << "widened only as far as the longest line needs";
        help.hide();
        const QString family = help.ShortcutsView()->font().family();
        // The expected font is Consolas if installed, else Courier New, else the system's
        // fixed-width font.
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
    // Two dialogs were shown: one from the F1 key and one from the button.
    EXPECT_EQ(shown, 2);
}


TEST_F(FunctionBarWindow, ActionsTakeTheBarKeysBesideTheirOwnShortcuts)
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
        // Each F-key shortcut comes after the action's own shortcut; actions that have none hold
        // only their F-key.
        EXPECT_EQ(action->shortcuts(), c.Shortcuts) << c.Action;
    }
    auto* open = mWindow.findChild<QAction*>(QStringLiteral("actFileOpen"));
    // Adding F5 a second time and adding an empty sequence both change nothing, so the count stays
    // at two.
    TQNMainFunctionBarController::AddSecondaryActionShortcut(open, QKeySequence(Qt::Key_F5));
    TQNMainFunctionBarController::AddSecondaryActionShortcut(open, QKeySequence());
    EXPECT_EQ(open->shortcuts().size(), 2) << "neither a second F5 nor an empty key";
}

TEST_F(FunctionBar, F9ShowsAndHidesTheBottomPanelOnCheckResults)
{
    ASSERT_TRUE(mPanel->isHidden());
    EXPECT_FALSE(Button(F9)->isChecked());
    // The page is set to Packages first, so the switch to CheckResults on F9 can be seen.
    mBottom.Page = QStringLiteral("Packages");

    QTest::keyClick(KeyTarget(), Qt::Key_F9);
    EXPECT_FALSE(mPanel->isHidden());
    EXPECT_EQ(mBottom.Page, QStringLiteral("CheckResults"));
    EXPECT_TRUE(Button(F9)->isChecked());

    QTest::keyClick(KeyTarget(), Qt::Key_F9);
    EXPECT_TRUE(mPanel->isHidden());
    EXPECT_FALSE(Button(F9)->isChecked());

    Button(F9)->click();
    EXPECT_FALSE(mPanel->isHidden()) << "the button does the same";
    EXPECT_TRUE(Button(F9)->isChecked());
    // Hiding the panel directly logs nothing, yet the button still unchecks.
    mPanel->hide();
    EXPECT_FALSE(Button(F9)->isChecked()) << "the button follows the panel whoever hides it";
    // The third ShowCheckResults comes from the button click; the direct hide adds no entry.
    EXPECT_EQ(mLog.Take(), (QStringList{QStringLiteral("ShowCheckResults"), QStringLiteral("HideBottomOutput"),
                                        QStringLiteral("ShowCheckResults")}));
}

TEST_F(FunctionBar, KeysAndButtonsRunTheCommandsOfTheOtherControllers)
{
    struct TCase {
        int Button;
        QStringList Calls;
    };
    // The indices are F-key numbers minus one. F5 and F6 only trigger the window's actions, which
    // log their own names, while the others call the fakes.
    const TCase cases[] = {
        {1, {QStringLiteral("SaveActiveDocument")}},
        {4, {QStringLiteral("actFileOpen")}},
        {5, {QStringLiteral("actFocusClassTree")}},
        {7, {QStringLiteral("CloseActiveEditorTab")}},
        {10, {QStringLiteral("ExecuteContextFindReferences")}},
        {11, {QStringLiteral("ShowExistingFindReferences")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Button + 1);
        Button(c.Button)->click();
        EXPECT_EQ(mLog.Take(), c.Calls);
    }
    // Nothing reaches a controller that is not there (yet, or any more).
    mEditorLink.Bind(nullptr);
    mReferencesLink.Bind(nullptr);
    for (int button : {1, 7, 10, 11})
        Button(button)->click();
    EXPECT_TRUE(mLog.Take().isEmpty());
}

TEST_F(FunctionBar, CtrlF9ChecksTheScriptAndShiftF9BuildsTheCheckedPackagesOrShowsPackages)
{
    QTest::keyClick(KeyTarget(), Qt::Key_F9, Qt::ControlModifier);
    // The check results page is shown before the check runs, and one keypress gives exactly one
    // run.
    EXPECT_EQ(mLog.Take(), (QStringList{QStringLiteral("ShowCheckResults"), QStringLiteral("RunCurrentScriptCheck")}))
        << "one press, one check";
    EXPECT_FALSE(mPanel->isHidden());

    // Nothing checked: the list is filled first, then the Packages page shows; nothing is built.
    QTest::keyClick(KeyTarget(), Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(mLog.Take(),
              (QStringList{QStringLiteral("RefreshUccPackageListWhenEmpty"), QStringLiteral("ShowPackages")}));
    EXPECT_EQ(mBottom.Page, QStringLiteral("Packages"));

    // Once one package is checked, Shift+F9 shows Build Output and starts the build instead of
    // showing Packages.
    mPackages.Checked = QStringList{QStringLiteral("MyMod")};
    QTest::keyClick(KeyTarget(), Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(mLog.Take(),
              (QStringList{QStringLiteral("RefreshUccPackageListWhenEmpty"), QStringLiteral("ShowBuildOutput"),
                           QStringLiteral("RunCheckedPackagesBuild(0)")}))
        << "Build Output shows and the build does not switch pages again";
}

TEST_F(FunctionBarWindow, CtrlF9ChecksTheScriptExactlyOnce)
{
    // The script has an unclosed parameter list, so the check has something to report, which the
    // final count check relies on.
    mWindow.DocumentManager()->ActiveEditor()->SetText(QStringLiteral("class Broken extends Actor;\nfunction f( {\n"));
    int populated = 0;
    int triggered = 0;
    QObject counting; // the counters go with the test, before the window clears its list
    // Each check fills the results list through a model reset, so counting resets counts the
    // number of checks.
    QObject::connect(mWindow.BuildController()->CheckResultsList()->model(), &QAbstractItemModel::modelReset, &counting,
                     [&populated] { ++populated; });
    QAction* check = mWindow.findChild<QAction*>(QStringLiteral("actCheckScript"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F9)) << "the menu still shows the key";
    QObject::connect(check, &QAction::triggered, &counting, [&triggered] { ++triggered; });

    QTest::keyClick(KeyTarget(), Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ(populated, 1) << "one press, one check";
    // The action still carries Ctrl+F9 but is never triggered; otherwise the script would be
    // checked twice per press.
    EXPECT_EQ(triggered, 0) << "the key handler alone runs it";
    EXPECT_FALSE(mWindow.BottomPanel()->isHidden());
    // Ctrl+F9 leaves the output pages on the page named tsCheckResults.
    EXPECT_EQ(mWindow.BuildController()->OutputPages()->currentWidget()->objectName(),
              QStringLiteral("tsCheckResults"));
    EXPECT_GT(mWindow.BuildController()->CheckResultsList()->count(), 0);
}
