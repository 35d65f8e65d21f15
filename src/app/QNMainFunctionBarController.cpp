/*
 * Runs the main window's function-key bar: twelve buttons, one per key F1 to F12, each carrying a
 * command number that a click turns into a call on the editor, reference commands, menu actions,
 * bottom output or package build. The constructor only creates the buttons and extra actions;
 * ConfigureActions and ConfigureFunctionKeyBar later give them texts, shortcuts, geometry and
 * event filters. Filters on the bar, main window, bottom panel and whole application re-lay out
 * the bar on resize, handle every F9 variant themselves, and keep the F9 caption and pressed state
 * in step with held modifiers and bottom-panel visibility. StopLayout detaches the bar and window
 * filters. The keyboard help text is built from a static table.
 */
#include "QNMainFunctionBarController.h"

#include "ClassicMenuPainter.h"
#include "QNCodeEditor.h"
#include "QNDocumentManager.h"
#include "uFrmKeyboardHelp.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>

namespace {

// One row per bar button in key order: the caption and hint the button shows, and the command
// stored on it for the click handler.
struct TFunctionKeyButtonText {
    const char* Name;
    TQNFunctionKeyCommand Command;
    const char* Caption;
    const char* Hint;
};

// Position i is key F(i+1). ConfigureFunctionKeyBar reads it by the same index as mButtons, so the
// rows must stay in key order.
const TFunctionKeyButtonText FunctionKeyButtons[TQNMainFunctionBarController::FunctionKeyCount] = {
    {"btnFuncF1Help", fkcHelp, "F1 Help", "Show keyboard help."},
    {"btnFuncF2Save", fkcSave, "F2 Save", "Save the active document. Also works as Ctrl+S."},
    {"btnFuncF3Next", fkcWordNext, "F3 Next", "Find the next occurrence of the selected word."},
    {"btnFuncF4Prev", fkcWordPrevious, "F4 Prev", "Find the previous occurrence of the selected word."},
    {"btnFuncF5Open", fkcOpen, "F5 Open", "Open an UnrealScript file. Also works as Ctrl+O."},
    {"btnFuncF6Tree", fkcFocusTree, "F6 Tree", "Move focus to the class tree search box."},
    {"btnFuncF7New", fkcSearch, "F7 Search", "Show or hide search in the current file. Also works as Ctrl+F."},
    {"btnFuncF8Close", fkcClose, "F8 Close", "Close the active editor tab. Also works as Ctrl+W."},
    {"btnFuncF9Check", fkcCheck, "F9 Check",
     "Open Check Results. Ctrl+F9 checks the current script. Shift+F9 rebuilds checked packages."},
    {"btnFuncF10Menu", fkcMenu, "F10 Menu", "Activate the main menu."},
    {"btnFuncF11Unused", fkcFindReferences, "F11 Refs",
     "Find references for the focused editor symbol or selected class."},
    {"btnFuncF12Unused", fkcShowFindReferences, "F12 Results",
     "Show the most recent Find References results without running a new search."},
};

// Table positions of the two checkable buttons (F7 at index 6, F9 at index 8). F7 mirrors the
// search panel and F9 the bottom panel.
constexpr int F7Index = 6;
constexpr int F9Index = 8;

// A press or release of one of these keys only changes the held modifiers. When it happens outside
// the main window's key path, it still refreshes the F9 caption.
bool IsModifierKey(const QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

// A section title (no description) or a shortcut of the section above it.
struct THelpRow {
    const char* Text;
    const char* Description;
};

// FunctionKeyHelpLines reads this in order: each row with a null description starts a new section,
// and the rows after it belong to that section.
const THelpRow HelpRows[] = {
    {"FUNCTION KEYS", nullptr},
    {"F1", "Show this keyboard help"},
    {"F2", "Save the active document"},
    {"F3", "Find the next occurrence of the selected word"},
    {"Shift+F3", "Find the previous occurrence of the selected word"},
    {"F4", "Find the previous occurrence of the selected word"},
    {"F5", "Open an UnrealScript file"},
    {"F6", "Focus the class tree search box"},
    {"F7", "Show or hide search in the current file"},
    {"F8", "Close the active editor tab"},
    {"F9", "Show/hide Check Results"},
    {"Ctrl+F9", "Check the current script"},
    {"Shift+F9", "Rebuild checked packages; if none are checked, open Packages"},
    {"F10", "Activate the main menu"},
    {"F11", "Find references from the editor or class tree"},
    {"F12", "Show the latest Find References results"},
    {"FILES AND NAVIGATION", nullptr},
    {"Ctrl+N", "Create a new document"},
    {"Ctrl+O", "Open a file"},
    {"Ctrl+S", "Save the active document"},
    {"Ctrl+Alt+S", "Save the active document as"},
    {"Ctrl+Shift+S", "Save all documents"},
    {"Ctrl+W", "Close the active editor tab"},
    {"Ctrl+Tab", "Switch to the next editor tab"},
    {"Ctrl+Shift+Tab", "Switch to the previous editor tab"},
    {"Alt+Left", "Navigate backward"},
    {"Alt+Right", "Navigate forward"},
    {"SEARCH AND CODE INSIGHT", nullptr},
    {"Ctrl+F", "Show or hide search in the current file"},
    {"Ctrl+Shift+O", "Go to symbol"},
    {"Ctrl+Space", "Show code completion"},
    {"Ctrl+Shift+Space", "Show parameter information"},
    {"Ctrl+J", "Show templates"},
    {"Enter", "Find the next match while the search field is focused"},
    {"Shift+Enter", "Find the previous match while the search field is focused"},
    {"Esc", "Close the search panel while the search field is focused"},
    {"EDITING", nullptr},
    {"Ctrl+Z", "Undo"},
    {"Ctrl+Shift+Z", "Redo"},
    {"Ctrl+X", "Cut"},
    {"Ctrl+C", "Copy"},
    {"Ctrl+V", "Paste"},
    {"Ctrl+A", "Select all"},
    {"Delete", "Delete the selected text"},
    {"BUILD", nullptr},
    {"Ctrl+Break", "Stop the running ucc.exe process"},
};

} // namespace

// Buttons and actions exist from here, but their texts, shortcuts and geometry come only from
// ConfigureActions and ConfigureFunctionKeyBar. The visibility signal keeps the F7 button's
// pressed state right when search is toggled from somewhere else.
TQNMainFunctionBarController::TQNMainFunctionBarController(QWidget& AWindow, QMenuBar* AMenuBar, QWidget& ABar,
                                                           QWidget* ABottomPanel, TQNDocumentManager& ADocuments,
                                                           IQNBottomPanel& ABottomOutput, IQNPackageBuild& APackages,
                                                           const TQNControllerLink<IQNEditorCommands>& AEditor,
                                                           const TQNControllerLink<IQNReferenceCommands>& AReferences,
                                                           const TQNFunctionBarActions& AActions)
    : QObject(nullptr), mWindow(&AWindow), mMenuBar(AMenuBar), mBar(&ABar), mBottomPanel(ABottomPanel),
      mDocuments(ADocuments), mBottomOutput(ABottomOutput), mPackages(APackages), mEditor(AEditor),
      mReferences(AReferences), mActions(AActions)
{
    CreateButtons();
    CreateActions();
    connect(&mDocuments, &TQNDocumentManager::CodeSearchVisibilityChanged, this,
            &TQNMainFunctionBarController::HandleCodeSearchVisibilityChanged);
}

// The application-wide filter is removed only when ConfigureFunctionKeyBar installed it. The qApp
// test skips the call when no application object exists.
TQNMainFunctionBarController::~TQNMainFunctionBarController()
{
    if (bKeyPreview && qApp)
        qApp->removeEventFilter(this);
}

// Appends a key to the action's list without replacing its primary shortcut. An empty key, or one
// already in the list, leaves the list as it is, so repeated calls add it once.
void TQNMainFunctionBarController::AddSecondaryActionShortcut(QAction* AAction, const QKeySequence& AShortcut)
{
    if (!AAction || AShortcut.isEmpty())
        return;
    QList<QKeySequence> shortcuts = AAction->shortcuts();
    if (shortcuts.contains(AShortcut))
        return;
    shortcuts << AShortcut;
    AAction->setShortcuts(shortcuts);
}

// Makes one button per slot, named by position (btnFuncF1, btnFuncF2, ...). Each slot that has a
// place in mSeparators also gets a sunken vertical separator, its number padded to two digits
// (index 0 gives shpFuncSep01). Positions are set later by UpdateFunctionKeyButtonLayout.
void TQNMainFunctionBarController::CreateButtons()
{
    for (std::size_t i = 0; i < mButtons.size(); ++i) {
        auto* button = new QToolButton(mBar);
        button->setObjectName(QStringLiteral("btnFuncF%1").arg(i + 1));
        mButtons[i] = button;
        if (i < mSeparators.size()) {
            auto* separator = new QFrame(mBar);
            separator->setObjectName(QStringLiteral("shpFuncSep%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            separator->setFrameShape(QFrame::VLine);
            separator->setFrameShadow(QFrame::Sunken);
            mSeparators[i] = separator;
        }
    }
}

// The actions of the keys that stand in no menu; ConfigureActions gives them texts and keys.
void TQNMainFunctionBarController::CreateActions()
{
    // Each action belongs to the main window with a window-wide shortcut context, so its key works
    // wherever the focus is inside that window.
    auto add = [this](QAction*& Action, const char* Name, void (TQNMainFunctionBarController::*Handler)()) {
        Action = new QAction(mWindow);
        Action->setObjectName(QString::fromLatin1(Name));
        Action->setShortcutContext(Qt::WindowShortcut);
        connect(Action, &QAction::triggered, this, Handler);
        mWindow->addAction(Action);
    };
    add(actSearchToggle, "actSearchToggle", &TQNMainFunctionBarController::ToggleCodeSearch);
    add(actFunctionHelp, "actFunctionHelp", &TQNMainFunctionBarController::ShowFunctionKeyHelp);
    add(actFindPreviousSelectedWord, "actFindPreviousSelectedWord",
        &TQNMainFunctionBarController::SendShiftF3ToActiveEditor);
    add(actActivateMainMenu, "actActivateMainMenu", &TQNMainFunctionBarController::ActivateMainMenu);
}

void TQNMainFunctionBarController::ConfigureActions()
{
    // A tooltip and status tip are set only when a hint is given, so actions configured with an
    // empty hint keep what they had. The shortcut given replaces the whole shortcut list.
    auto configure = [](QAction* Action, const QString& Caption, const QString& Hint, const QKeySequence& Shortcut) {
        if (!Action)
            return;
        Action->setText(Caption);
        if (!Hint.isEmpty()) {
            Action->setToolTip(Hint);
            Action->setStatusTip(Hint);
        }
        Action->setShortcut(Shortcut);
    };
    // The file actions keep their own texts and shortcuts; the bar's keys join them.
    AddSecondaryActionShortcut(mActions.FileOpen, QKeySequence(Qt::Key_F5));
    AddSecondaryActionShortcut(mActions.FileSave, QKeySequence(Qt::Key_F2));
    AddSecondaryActionShortcut(mActions.FileCloseTab, QKeySequence(Qt::Key_F8));
    configure(actSearchToggle, QStringLiteral("&Search"), QStringLiteral("Show or hide search panel."),
              QKeySequence(Qt::CTRL | Qt::Key_F));
    AddSecondaryActionShortcut(actSearchToggle, QKeySequence(Qt::Key_F7));
    configure(actFunctionHelp, QStringLiteral("&Keyboard Help"), {}, QKeySequence(Qt::Key_F1));
    configure(actFindPreviousSelectedWord, QStringLiteral("Find &Previous Selected Word"), {},
              QKeySequence(Qt::Key_F4));
    configure(actActivateMainMenu, QStringLiteral("Activate Main &Menu"), {}, QKeySequence(Qt::Key_F10));
    // Shift+F9 stands in no menu: an action of its own carries the key.
    if (!mF9RebuildPackagesAction) {
        mF9RebuildPackagesAction = new QAction(QStringLiteral("F9 Rebuild Packages"), mWindow);
        mF9RebuildPackagesAction->setObjectName(QStringLiteral("mF9RebuildPackagesAction"));
        mF9RebuildPackagesAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));
        mF9RebuildPackagesAction->setShortcutContext(Qt::WindowShortcut);
        connect(mF9RebuildPackagesAction, &QAction::triggered, this, [this] { ExecuteF9RebuildPackagesCommand(); });
        mWindow->addAction(mF9RebuildPackagesAction);
    }
    // Where the Build menu's rebuild command is enabled, Shift+F9 does the same: the menu shows
    // the key beside it (the key stays this controller's).
    QAction* rebuild = mActions.RebuildCheckedPackages;
    // A tab in the text means a shortcut is already shown, so repeated calls add the Shift+F9
    // label once. Only the text changes; the menu action gets no Shift+F9 shortcut here.
    if (rebuild && !rebuild->text().contains(QLatin1Char('\t')))
        rebuild->setText(QNMenuTextWithShortcut(rebuild->text(), QKeySequence(Qt::SHIFT | Qt::Key_F9)));
}

void TQNMainFunctionBarController::ConfigureFunctionKeyBar()
{
    // Each button stores its command as an int property, read back by
    // HandleFunctionKeyButtonClick. NoFocus keeps a click from pulling the focus away from the
    // editor the command acts on. Only F7 and F9 are checkable.
    mBar->show();
    mBar->setAttribute(Qt::WA_AlwaysShowToolTips);
    for (int i = 0; i < FunctionKeyCount; ++i) {
        QToolButton* button = mButtons[i];
        if (!button)
            continue;
        const TFunctionKeyButtonText& text = FunctionKeyButtons[i];
        button->setText(QString::fromLatin1(text.Caption));
        button->setToolTip(QString::fromLatin1(text.Hint));
        button->setProperty(CommandProperty, int(text.Command));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCheckable(i == F7Index || i == F9Index);
        button->setChecked(false);
        connect(button, &QToolButton::clicked, this, [this, button] {
            // A two-state button mirrors its panel; the command sets it.
            if (button->isCheckable())
                button->setChecked(!button->isChecked());
            HandleFunctionKeyButtonClick(button);
        });
    }
    mBar->installEventFilter(this);
    mWindow->installEventFilter(this);
    // A dialog or another window taking the focus takes the held keys with it.
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateFunctionKeyBarModifiers(); });
    // F9 stays pressed while the bottom panel shows, whoever shows or hides it.
    if (mBottomPanel)
        mBottomPanel->installEventFilter(this);
    // The application filter sees key events for every widget, which is how a modifier pressed
    // anywhere reaches the F9 caption. The flag keeps it installed once and tells the destructor
    // to remove it.
    if (!bKeyPreview) {
        qApp->installEventFilter(this);
        bKeyPreview = true;
    }
    UpdateFunctionKeyButtonLayout();
    UpdateFunctionKeyBarModifiers();
    UpdateCodeSearchToggleButton();
}

// After this, resizes no longer re-lay out the bar, and UpdateFunctionKeyButtonLayout returns at
// once. The application and bottom-panel filters stay, so F9 handling and the F9 caption keep
// working.
void TQNMainFunctionBarController::StopLayout()
{
    bLayoutStopped = true;
    mBar->removeEventFilter(this);
    mWindow->removeEventFilter(this);
}

void TQNMainFunctionBarController::UpdateFunctionKeyButtonLayout()
{
    if (bLayoutStopped)
        return;
    // The width left after the reserved part, never below MinAvailableWidth, is split evenly and
    // the last button takes the remainder. For example, 1003 pixels over 12 keys gives each button
    // 83 and the last one 90. The separators occupy space beyond this width.
    const int available = qMax(MinAvailableWidth, mBar->width() - BarReservedWidth);
    const int buttonWidth = available / FunctionKeyCount;
    const int remainder = available % FunctionKeyCount;
    const int height = mBar->height();
    // x starts one separator width in. Each separator sits in its own SeparatorWidth gap after a
    // button, inset 2 pixels from top and bottom. The last key has none after it.
    int x = SeparatorWidth;
    for (int i = 0; i < FunctionKeyCount; ++i) {
        const int width = i == FunctionKeyCount - 1 ? buttonWidth + remainder : buttonWidth;
        if (QToolButton* button = mButtons[i]) {
            button->setGeometry(x, 0, width, height);
            FitFunctionKeyCaption(button);
        }
        x += width;
        if (i < FunctionKeyCount - 1) {
            if (QFrame* separator = mSeparators[i])
                separator->setGeometry(x, 2, SeparatorWidth, qMax(0, height - 4));
            x += SeparatorWidth;
        }
    }
}

void TQNMainFunctionBarController::HandleFunctionKeyButtonClick(QObject* Sender)
{
    if (!Sender || !Sender->isWidgetType())
        return;
    bool bOk = false;
    const int command = Sender->property(CommandProperty).toInt(&bOk);
    // Only command numbers from fkcNone through fkcShowFindReferences are run. A missing or
    // non-numeric property fails toInt and runs nothing.
    if (bOk && command >= fkcNone && command <= fkcShowFindReferences)
        ExecuteFunctionKeyCommand(command);
}

void TQNMainFunctionBarController::ExecuteFunctionKeyCommand(int ACommand)
{
    // Editor and reference commands are skipped while their link tests false. Open and Focus Tree
    // trigger the window's own actions, so they do exactly what those actions do.
    switch (ACommand) {
    case fkcHelp:
        ShowFunctionKeyHelp();
        break;
    case fkcSave:
        if (mEditor)
            mEditor->SaveActiveDocument();
        break;
    case fkcWordNext:
        SendKeyToActiveEditor(Qt::Key_F3, false);
        break;
    case fkcWordPrevious:
        SendShiftF3ToActiveEditor();
        break;
    case fkcOpen:
        if (mActions.FileOpen)
            mActions.FileOpen->trigger();
        break;
    case fkcFocusTree:
        if (mActions.FocusClassTree)
            mActions.FocusClassTree->trigger();
        break;
    case fkcSearch:
        ToggleCodeSearch();
        break;
    case fkcClose:
        if (mEditor)
            mEditor->CloseActiveEditorTab();
        break;
    case fkcCheck:
        ExecuteF9OutputCommand();
        break;
    case fkcMenu:
        ActivateMainMenu();
        break;
    case fkcFindReferences:
        if (mReferences)
            mReferences->ExecuteContextFindReferences();
        break;
    case fkcShowFindReferences:
        if (mReferences)
            mReferences->ShowExistingFindReferences();
        break;
    default:
        break;
    }
}

// A button click carries no modifiers, so they are read from the keyboard state: Ctrl checks the
// script, Shift rebuilds, and otherwise the bottom panel toggles. Ctrl wins when both are held.
// The updates before and after keep the F9 caption and pressed state matching the result.
void TQNMainFunctionBarController::ExecuteF9OutputCommand()
{
    UpdateFunctionKeyBarModifiers();
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    if (held & Qt::ControlModifier) {
        ExecuteF9CheckScriptCommand();
        return;
    }
    if (held & Qt::ShiftModifier) {
        ExecuteF9RebuildPackagesCommand();
        return;
    }
    if (mBottomOutput.IsBottomOutputVisible())
        mBottomOutput.HideBottomOutput();
    else
        mBottomOutput.ShowCheckResults();
    UpdateFunctionKeyBarModifiers();
}

void TQNMainFunctionBarController::ExecuteF9CheckScriptCommand()
{
    mBottomOutput.ShowCheckResults();
    mBottomOutput.RunCurrentScriptCheck();
}

// An empty package list is refreshed first so the checked-package test has something to see. With
// nothing checked, the Packages view opens instead of a build starting.
void TQNMainFunctionBarController::ExecuteF9RebuildPackagesCommand()
{
    mPackages.RefreshUccPackageListWhenEmpty();
    if (mPackages.HasCheckedUccPackages()) {
        mBottomOutput.ShowBuildOutput();
        mPackages.RunCheckedPackagesBuild(false);
        return;
    }
    mBottomOutput.ShowPackagesOutput();
}

// The pressed state follows the bottom panel's visibility. The caption follows the held modifiers,
// read only while the main window is active, so a modifier held in a dialog leaves it as plain F9
// Check.
void TQNMainFunctionBarController::UpdateFunctionKeyBarModifiers()
{
    QToolButton* button = mButtons[F9Index];
    if (!button)
        return;
    button->setChecked(mBottomOutput.IsBottomOutputVisible());
    const Qt::KeyboardModifiers held = QApplication::activeWindow() == mWindow
                                           ? QGuiApplication::queryKeyboardModifiers()
                                           : Qt::KeyboardModifiers(Qt::NoModifier);
    if (held & Qt::ControlModifier) {
        button->setText(QStringLiteral("F9 Check Script"));
        button->setToolTip(QStringLiteral("Ctrl+F9: open Check Results and check the current script."));
    } else if (held & Qt::ShiftModifier) {
        button->setText(QStringLiteral("F9 Rebuild"));
        button->setToolTip(QStringLiteral(
            "Shift+F9: open Build Output and rebuild checked packages; if nothing is checked, open Packages."));
    } else {
        button->setText(QStringLiteral("F9 Check"));
        button->setToolTip(QStringLiteral("F9: show or hide the bottom output panel."));
    }
    FitFunctionKeyCaption(button);
}

void TQNMainFunctionBarController::FitFunctionKeyCaption(QToolButton* AButton) const
{
    if (!AButton)
        return;
    // Starts from the bar font's size in pixels each time, so a long caption shrinks and a shorter
    // one returns to full size. It shrinks one pixel at a time until the text fits the button less
    // both margins, or until MinCaptionPixels. The font is set only when it differs.
    QFont font = mBar->font();
    const int room = AButton->width() - 2 * CaptionMargin;
    int pixels = QFontInfo(font).pixelSize();
    font.setPixelSize(pixels);
    while (pixels > MinCaptionPixels && QFontMetricsF(font).horizontalAdvance(AButton->text()) > room)
        font.setPixelSize(--pixels);
    if (AButton->font() != font)
        AButton->setFont(font);
}

// Every key refreshes the F9 caption, but only F9 is consumed and returns true. Here the modifiers
// come from the event itself, with Ctrl taking precedence over Shift.
bool TQNMainFunctionBarController::FormKeyDown(QKeyEvent* Event)
{
    UpdateFunctionKeyBarModifiers();
    if (Event->key() != Qt::Key_F9)
        return false;
    const Qt::KeyboardModifiers modifiers = Event->modifiers();
    if (modifiers & Qt::ControlModifier)
        ExecuteF9CheckScriptCommand();
    else if (modifiers & Qt::ShiftModifier)
        ExecuteF9RebuildPackagesCommand();
    else
        ExecuteF9OutputCommand();
    return true;
}

void TQNMainFunctionBarController::FormKeyUp(QKeyEvent*)
{
    UpdateFunctionKeyBarModifiers();
}

// A widget of another window, such as a dialog, never counts, so F9 pressed there is left to that
// window.
bool TQNMainFunctionBarController::IsMainWindowKeyTarget(QObject* Watched) const
{
    if (!Watched || !Watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(Watched);
    if (widget->window() != mWindow)
        return false;
    // A key event travels from the focused control up its parents; act on its first stop only.
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == mWindow ? widget == focus : widget == mWindow;
}

// The same filter watches the bar, main window, bottom panel and whole application, so each case
// checks its object. The event is passed on, except for the two F9 cases that return true.
bool TQNMainFunctionBarController::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::Resize:
        if (Watched == mBar || Watched == mWindow)
            UpdateFunctionKeyButtonLayout();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (Watched == mBottomPanel)
            UpdateFunctionKeyBarModifiers();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (Watched == mWindow)
            UpdateFunctionKeyBarModifiers();
        break;
    case QEvent::ShortcutOverride:
        // F9 in every variant is the key handler's alone: claiming the override keeps the
        // actions' Ctrl+F9 and Shift+F9 shortcuts from running the command a second time.
        if (static_cast<QKeyEvent*>(Event)->key() == Qt::Key_F9 && IsMainWindowKeyTarget(Watched)) {
            Event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (IsMainWindowKeyTarget(Watched)) {
            if (FormKeyDown(static_cast<QKeyEvent*>(Event)))
                return true;
        } else if (IsModifierKey(static_cast<QKeyEvent*>(Event))) {
            UpdateFunctionKeyBarModifiers();
        }
        break;
    case QEvent::KeyRelease:
        if (IsMainWindowKeyTarget(Watched))
            FormKeyUp(static_cast<QKeyEvent*>(Event));
        else if (IsModifierKey(static_cast<QKeyEvent*>(Event)))
            UpdateFunctionKeyBarModifiers();
        break;
    default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
}

void TQNMainFunctionBarController::ToggleCodeSearch()
{
    mDocuments.ToggleSearchForActiveDocument();
    UpdateCodeSearchToggleButton();
}

// Reads the document manager's current state. Changes made elsewhere arrive through
// HandleCodeSearchVisibilityChanged instead.
void TQNMainFunctionBarController::UpdateCodeSearchToggleButton()
{
    if (QToolButton* button = mButtons[F7Index])
        button->setChecked(mDocuments.IsCodeSearchVisible());
}

void TQNMainFunctionBarController::HandleCodeSearchVisibilityChanged(bool bVisible)
{
    if (QToolButton* button = mButtons[F7Index])
        button->setChecked(bVisible);
}

// Gives the editor the focus first, when it can take it, so the key acts where the user would
// expect. Does nothing without an active editor.
void TQNMainFunctionBarController::SendKeyToActiveEditor(int AKey, bool bShift)
{
    TQNCodeEditor* editor = mDocuments.ActiveEditor();
    if (!editor)
        return;
    if (editor->isEnabled() && editor->focusPolicy() != Qt::NoFocus)
        editor->setFocus(Qt::OtherFocusReason);
    // Queued, and handed to the editor itself: passing through the application would make it
    // take Shift as held (it notes the modifiers of every key press it delivers) until the
    // next real key, and the F9 caption would read it.
    const Qt::KeyboardModifiers modifiers = bShift ? Qt::ShiftModifier : Qt::NoModifier;
    QMetaObject::invokeMethod(
        editor,
        [target = QPointer<QObject>(editor), AKey, modifiers] {
            QKeyEvent press(QEvent::KeyPress, AKey, modifiers);
            if (target)
                target->event(&press);
            QKeyEvent release(QEvent::KeyRelease, AKey, modifiers);
            if (target)
                target->event(&release);
        },
        Qt::QueuedConnection);
}

// Gives keyboard focus to the menu bar and highlights its first visible, enabled menu that is not
// a separator. With no menu bar or no such menu, only the window is activated.
void TQNMainFunctionBarController::ActivateMainMenu()
{
    mWindow->activateWindow();
    QMenuBar* bar = mMenuBar;
    const QList<QAction*> menus = bar ? bar->actions() : QList<QAction*>();
    for (QAction* menu : menus) {
        if (menu->isVisible() && menu->isEnabled() && !menu->isSeparator()) {
            bar->setFocus(Qt::ShortcutFocusReason);
            bar->setActiveAction(menu);
            return;
        }
    }
}

// Every section after the first is preceded by a blank line. The title is underlined with as many
// dashes as it has characters; BUILD gets five.
void TQNMainFunctionBarController::AddHelpSection(QStringList& ALines, const QString& ATitle)
{
    if (!ALines.isEmpty())
        ALines << QString();
    ALines << ATitle << QString(ATitle.size(), QLatin1Char('-'));
}

// Pads the shortcut to HelpShortcutColumn so the descriptions line up. A longer shortcut is not
// cut, only left unpadded.
void TQNMainFunctionBarController::AddHelpShortcut(QStringList& ALines, const QString& AShortcut,
                                                   const QString& ADescription)
{
    ALines << AShortcut.leftJustified(HelpShortcutColumn, QLatin1Char(' ')) + ADescription;
}

QStringList TQNMainFunctionBarController::FunctionKeyHelpLines()
{
    QStringList lines;
    for (const THelpRow& row : HelpRows) {
        if (!row.Description)
            AddHelpSection(lines, QString::fromLatin1(row.Text));
        else
            AddHelpShortcut(lines, QString::fromLatin1(row.Text), QString::fromLatin1(row.Description));
    }
    return lines;
}

// The help form is a stack object parented to the main window, and it is destroyed when this
// returns.
void TQNMainFunctionBarController::ShowFunctionKeyHelp()
{
    TfrmKeyboardHelp help(mWindow);
    help.Execute(FunctionKeyHelpLines());
}
