// The main window's command surface: its actions, main menu and editor pop-up, and the handler
// each is bound to. Almost every handler forwards to a controller; the few with logic of their
// own (New, Open, Templates, Parameter Hint, the active tab changing) are here too.
//
// Every action is also added to the window, so that its shortcut works whether or not it stands
// in a menu. The pop-up's items carry their own enabled state (set each time it opens), so
// entries that run a window action are items of their own that trigger it.
#include "uFrmMain.h"

#include "ClassicMenuPainter.h"
#include "QNFileDialog.h"
#include "QNMainBuildController.h"
#include "QNMainClassTreeController.h"
#include "QNMainEditorController.h"
#include "QNMainFindReferences.h"
#include "QNMainNavigationHistory.h"
#include "QNMainProjectController.h"
#include "QNMainToolsController.h"
#include "QNMethodNavigator.h"
#include "QNPathKey.h"
#include "QNPrompt.h"
#include "QNDocumentManager.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

namespace {

// One row of the action table. Field is a pointer to the TfrmMain member that receives the new
// QAction, so a single loop can fill every member. An empty Hint makes the tooltip fall back to
// the caption, and an empty Shortcut leaves the action without a key.
struct TActionRow {
    QAction* TfrmMain::*Field;
    const char* Name;
    QString Caption;
    QString Hint;
    QKeySequence Shortcut;
};

} // namespace

// Builds every window action from the table, then connects the handlers that live in the window
// itself. Save, Save As, Save All, Close Tab and tab switching are left unconnected here and are
// bound in BindControllerActions. CreateMainMenu reads the action members this fills, so it must
// run after this method.
void TfrmMain::CreateActions()
{
    // A {} for Hint gives an empty QString and a {} for Shortcut gives an empty QKeySequence. The
    // two build actions get their captions and keys later from ConfigureBuildActions.
    const TActionRow rows[] = {
        {&TfrmMain::actFileNew, "actFileNew", QStringLiteral("&New"), {}, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {&TfrmMain::actFileOpen, "actFileOpen", QStringLiteral("&Open..."), {}, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {&TfrmMain::actFileSave, "actFileSave", QStringLiteral("&Save"), {}, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {&TfrmMain::actFileSaveAs,
         "actFileSaveAs",
         QStringLiteral("Save &As..."),
         {},
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)},
        {&TfrmMain::actFileSaveAll,
         "actFileSaveAll",
         QStringLiteral("Save &All"),
         {},
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {&TfrmMain::actFileCloseTab,
         "actFileCloseTab",
         QStringLiteral("&Close Tab"),
         {},
         QKeySequence(Qt::CTRL | Qt::Key_W)},
        {&TfrmMain::actNavigateBack, "actNavigateBack", QStringLiteral("<< Back"),
         QStringLiteral("Go back in navigation history."), QKeySequence(Qt::ALT | Qt::Key_Left)},
        {&TfrmMain::actNavigateForward, "actNavigateForward", QStringLiteral("Forward >>"),
         QStringLiteral("Go forward in navigation history."), QKeySequence(Qt::ALT | Qt::Key_Right)},
        {&TfrmMain::actSelectNextTab,
         "actSelectNextTab",
         QStringLiteral("Next Tab"),
         {},
         QKeySequence(Qt::CTRL | Qt::Key_Tab)},
        {&TfrmMain::actSelectPreviousTab,
         "actSelectPreviousTab",
         QStringLiteral("Previous Tab"),
         {},
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
        {&TfrmMain::actEditorTemplates,
         "actEditorTemplates",
         QStringLiteral("&Templates..."),
         {},
         QKeySequence(Qt::CTRL | Qt::Key_J)},
        {&TfrmMain::actEditorParameterHint, "actEditorParameterHint", QStringLiteral("Parameter &Hint"),
         QStringLiteral("Show parameter hint for the current function call."),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space)},
        {&TfrmMain::actCheckScript,
         "actCheckScript",
         QStringLiteral("&Check Script"),
         {},
         QKeySequence(Qt::CTRL | Qt::Key_F9)},
        // Captions, hints and the stop key come from the build controller (ConfigureBuildActions).
        {&TfrmMain::actRebuildCheckedPackages, "actRebuildCheckedPackages", {}, {}, {}},
        {&TfrmMain::actStopBuild, "actStopBuild", {}, {}, {}},
        {&TfrmMain::actNavigateGoToSymbol,
         "actNavigateGoToSymbol",
         QStringLiteral("Go to &Symbol..."),
         {},
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {&TfrmMain::actNavigateGoToDeclaration,
         "actNavigateGoToDeclaration",
         QStringLiteral("Go to &Declaration"),
         QStringLiteral("Open declaration for the symbol under the caret."),
         {}},
        {&TfrmMain::actNavigateFindReferences, "actNavigateFindReferences", QStringLiteral("Find &References"),
         QStringLiteral("Find references for the focused editor symbol or selected class."), QKeySequence(Qt::Key_F11)},
        {&TfrmMain::actNavigateShowFindReferences, "actNavigateShowFindReferences",
         QStringLiteral("Show Find References &Results"),
         QStringLiteral("Show the most recent Find References results without running a new search."),
         QKeySequence(Qt::Key_F12)},
        {&TfrmMain::actEditorCopySymbolName,
         "actEditorCopySymbolName",
         QStringLiteral("Copy Symbol &Name"),
         QStringLiteral("Copy the symbol name under the caret."),
         {}},
        {&TfrmMain::actEditorCopyFullClassName,
         "actEditorCopyFullClassName",
         QStringLiteral("Copy Full &Class Name"),
         QStringLiteral("Copy package-qualified class name for the current symbol."),
         {}},
    };
    // Each row makes one action owned by the window and stores it in the member that the row
    // names.
    for (const TActionRow& row : rows) {
        auto* action = new QAction(row.Caption, this);
        action->setObjectName(QString::fromLatin1(row.Name));
        // Uses the hint when there is one, otherwise the caption without its mnemonic marker. For
        // example, "Save &As..." with no hint gives the tooltip "Save As...". The status tip
        // always takes the raw hint, so rows without a hint show an empty status tip.
        action->setToolTip(row.Hint.isEmpty() ? QString(row.Caption).remove(QLatin1Char('&')) : row.Hint);
        action->setStatusTip(row.Hint);
        action->setShortcut(row.Shortcut);
        // WindowShortcut lets the key fire while focus is anywhere in this window, including
        // inside the editor widgets.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        // Assigns through the pointer-to-member, so after the loop fields such as actFileSave
        // point at their actions.
        this->*row.Field = action;
    }

    // Ctrl+Shift+Tab arrives as Backtab on some platforms and as Tab on others.
    actSelectPreviousTab->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});

    // New and Open go through member functions because they carry logic of their own and are not
    // simple forwards.
    connect(actFileNew, &QAction::triggered, this, [this] { actFileNewExecute(); });
    connect(actFileOpen, &QAction::triggered, this, [this] { actFileOpenExecute(); });
    // The guard turns a trigger into a no-op while no navigation history object is set.
    connect(actNavigateBack, &QAction::triggered, this, [this] {
        if (mNavigationHistory)
            mNavigationHistory->GoBack();
    });
    connect(actNavigateForward, &QAction::triggered, this, [this] {
        if (mNavigationHistory)
            mNavigationHistory->GoForward();
    });
    connect(actEditorTemplates, &QAction::triggered, this, [this] { actEditorTemplatesExecute(); });
    connect(actEditorParameterHint, &QAction::triggered, this, [this] { actEditorParameterHintExecute(); });
    // Shows the Check Results page first and then runs the check on the current script.
    // mBuildController is not tested here, so it must exist before this action can fire.
    connect(actCheckScript, &QAction::triggered, this, [this] {
        mBuildController->ShowCheckResults();
        mBuildController->RunCurrentScriptCheck();
    });
    // Takes a TQNMainFindReferencesHelper member function and returns a slot that calls it. The
    // slot reads mFindReferencesHelper when it fires, not when it is connected, so a helper
    // created after this connection is still used, and an unset helper makes the trigger do
    // nothing.
    const auto references = [this](void (TQNMainFindReferencesHelper::*Execute)()) {
        return [this, Execute] {
            if (mFindReferencesHelper)
                (mFindReferencesHelper.get()->*Execute)();
        };
    };
    using R = TQNMainFindReferencesHelper;
    // Each of these six actions shares the same guard and differs only in which helper method it
    // runs.
    connect(actNavigateGoToSymbol, &QAction::triggered, this, references(&R::ExecuteGoToSymbol));
    connect(actNavigateGoToDeclaration, &QAction::triggered, this, references(&R::ExecuteGoToDeclaration));
    connect(actNavigateFindReferences, &QAction::triggered, this, references(&R::ExecuteContextFindReferences));
    connect(actNavigateShowFindReferences, &QAction::triggered, this, references(&R::ShowExistingFindReferences));
    connect(actEditorCopySymbolName, &QAction::triggered, this, references(&R::ExecuteCopySymbolName));
    connect(actEditorCopyFullClassName, &QAction::triggered, this, references(&R::ExecuteCopyFullClassName));
    // Disabled until the history has somewhere to go, and until a search has found something.
    actNavigateBack->setEnabled(false);
    actNavigateForward->setEnabled(false);
    // Back, Forward and Show Find References start disabled. The navigation history and the
    // find-references helper are left to enable them.
    actNavigateShowFindReferences->setEnabled(false);
}

// Connects actions to controller slots, with each controller as the receiver. It needs
// mProjectController and mEditorController set, and mnuBuildReindexProject already created by
// CreateMainMenu. Because a controller is the receiver, destroying that controller drops its
// connections.
void TfrmMain::BindControllerActions()
{
    connect(mnuBuildReindexProject, &QAction::triggered, mProjectController.get(),
            &TQNMainProjectController::ExecuteFullProjectReindex);
    // Cached once and captured by value in the lambdas below. The editor is also their context
    // object, so those lambdas stop firing once the editor is destroyed.
    TQNMainEditorController* editor = mEditorController.get();
    connect(actFileSave, &QAction::triggered, editor, &TQNMainEditorController::SaveActiveDocument);
    connect(actFileSaveAs, &QAction::triggered, editor, &TQNMainEditorController::SaveActiveDocumentAs);
    connect(actFileSaveAll, &QAction::triggered, editor, [editor] { editor->SaveAllDocuments(); });
    connect(actFileCloseTab, &QAction::triggered, editor, &TQNMainEditorController::CloseActiveEditorTab);
    // The argument picks the direction: false moves to the next tab and true to the previous one.
    connect(actSelectNextTab, &QAction::triggered, editor, [editor] { editor->SelectAdjacentEditorTab(false); });
    connect(actSelectPreviousTab, &QAction::triggered, editor, [editor] { editor->SelectAdjacentEditorTab(true); });
}

// Builds the File, Navigate, Build, Options and Tools menus on the window's menu bar. The first
// three reuse the window actions, so their shortcuts appear in the menus. Reindex Project,
// Settings, Curve Editor and the resource browser are made by the menus themselves and have no
// shortcut.
void TfrmMain::CreateMainMenu()
{
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    mnuFile = MainMenu1->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addAction(actFileNew);
    mnuFile->addAction(actFileOpen);
    mnuFile->addSeparator();
    mnuFile->addAction(actFileSave);
    mnuFile->addAction(actFileSaveAs);
    mnuFile->addAction(actFileSaveAll);
    mnuFile->addSeparator();
    mnuFile->addAction(actFileCloseTab);

    mnuNavigate = MainMenu1->addMenu(QStringLiteral("&Navigate"));
    mnuNavigate->setObjectName(QStringLiteral("mnuNavigate"));
    mnuNavigate->addAction(actNavigateBack);
    mnuNavigate->addAction(actNavigateForward);
    mnuNavigate->addAction(actNavigateGoToSymbol);
    mnuNavigate->addAction(actNavigateGoToDeclaration);
    mnuNavigate->addAction(actNavigateFindReferences);
    mnuNavigate->addAction(actNavigateShowFindReferences);

    mnuBuild = MainMenu1->addMenu(QStringLiteral("&Build"));
    mnuBuild->setObjectName(QStringLiteral("mnuBuild"));
    mnuBuild->addAction(actRebuildCheckedPackages);
    mnuBuild->addAction(actStopBuild);
    mnuBuild->addSeparator();
    // Created here but connected in BindControllerActions, which therefore has to run after this
    // method.
    mnuBuildReindexProject = mnuBuild->addAction(QStringLiteral("Reindex Project"));
    mnuBuildReindexProject->setObjectName(QStringLiteral("mnuBuildReindexProject"));

    mnuOptions = MainMenu1->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuOptionsSettings = mnuOptions->addAction(QStringLiteral("&Settings..."));
    mnuOptionsSettings->setObjectName(QStringLiteral("mnuOptionsSettings"));
    mnuOptionsSettings->setToolTip(QStringLiteral("Configure editor and application settings."));
    // Copies the tooltip so the status bar shows the same text when the item is hovered.
    mnuOptionsSettings->setStatusTip(mnuOptionsSettings->toolTip());
    // Each Options and Tools item forwards to the tools controller and does nothing while that
    // controller is unset.
    connect(mnuOptionsSettings, &QAction::triggered, this, [this] {
        if (mToolsController)
            mToolsController->mnuOptionsSettingsClick();
    });

    mnuTools = MainMenu1->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuToolsCurveEditor = mnuTools->addAction(QStringLiteral("&Curve Editor..."));
    mnuToolsCurveEditor->setObjectName(QStringLiteral("mnuToolsCurveEditor"));
    mnuToolsCurveEditor->setToolTip(
        QStringLiteral("Open the Curve Editor for UnrealScript curve generation and sound preview."));
    mnuToolsCurveEditor->setStatusTip(mnuToolsCurveEditor->toolTip());
    connect(mnuToolsCurveEditor, &QAction::triggered, this, [this] {
        if (mToolsController)
            mToolsController->mnuToolsCurveEditorClick();
    });
    mnuToolsResourceBrowser = mnuTools->addAction(QStringLiteral("Game Font/&Texture Browser..."));
    mnuToolsResourceBrowser->setObjectName(QStringLiteral("mnuToolsResourceBrowser"));
    mnuToolsResourceBrowser->setToolTip(QStringLiteral(
        "Browse serialized fonts, textures, sounds and conversations from the current game installation."));
    mnuToolsResourceBrowser->setStatusTip(mnuToolsResourceBrowser->toolTip());
    connect(mnuToolsResourceBrowser, &QAction::triggered, this, [this] {
        if (mToolsController)
            mToolsController->mnuToolsResourceBrowserClick();
    });
}

// Gives four menus a TClassicMenuPainter each: the menu bar, the editor pop-up, the build priority
// menu and the class-tree pop-up. The painters are parented to the window. The editor, build and
// class-tree controllers are used without a check, so they must exist before this runs.
void TfrmMain::AttachMenuPainters()
{
    mMainMenuPainter = new TClassicMenuPainter(this);
    mMainMenuPainter->SetMenu(menuBar());
    mPopupEditorPainter = new TClassicMenuPainter(this);
    mPopupEditorPainter->SetMenu(mEditorController->EditorPopupMenu());
    // The priority menu's radio items take the classic dot.
    mPopupUccPriorityPainter = new TClassicMenuPainter(this);
    mPopupUccPriorityPainter->SetMenu(mBuildController->PriorityMenu());
    mClassTreePopupPainter = new TClassicMenuPainter(this);
    mClassTreePopupPainter->SetMenu(mClassTreeController->ClassTreePopup());
}

// Does nothing without a document manager. After creating the untitled document it refreshes the
// check results and the class-tree selection for it, then focuses its editor. The build and
// class-tree controllers are not tested, so they must already exist.
void TfrmMain::actFileNewExecute()
{
    if (!mDocumentManager)
        return;
    mDocumentManager->NewUntitled();
    mBuildController->UpdateCheckResultsForActiveDocument();
    mClassTreeController->LocateActiveDocumentInClassTree();
    FocusActiveEditor();
}

// Asks for a .uc file and passes it to the project controller to open. A cancelled dialog ends the
// method silently.
void TfrmMain::actFileOpenExecute()
{
    TQNFileDialogRequest request;
    request.Kind = TQNFileDialogKind::Open;
    request.Parent = this;
    request.Caption = QStringLiteral("Open");
    // Once a game folder is being indexed, its scripts are what the user opens.
    if (mProjectController->HasIndexedProjectRoots())
        request.InitialFolder = mSettings.RootDirectoryName;
    // The Qt filter string offers two entries separated by ";;", with UnrealScript sources first.
    request.Filter = QStringLiteral("UnrealScript (*.uc);;All files (*.*)");
    request.DefaultSuffix = QStringLiteral("uc");
    QString fileName;
    // Stops when the dialog returns false, meaning no file was chosen, or when there is no project
    // controller.
    if (!QNRunFileDialog(request, fileName) || !mProjectController)
        return;
    QString error;
    // Reports only failures that come with a message, so a failed open with an empty error shows
    // nothing. The path goes through QNKeyPath before it is handed to the controller.
    if (!mProjectController->OpenScriptFile(QNKeyPath(fileName), {}, &error) && !error.isEmpty())
        QNPrompt(TQNPromptKind::Error, error);
}

// Opens the template list for the active document and does nothing without a document manager.
void TfrmMain::actEditorTemplatesExecute()
{
    if (mDocumentManager)
        mDocumentManager->ExecuteTemplateListForActiveDocument();
}

// When the bShowParameterHints setting is off, both the menu and the Ctrl+Shift+Space shortcut do
// nothing.
void TfrmMain::actEditorParameterHintExecute()
{
    if (mSettings.bShowParameterHints && mDocumentManager)
        mDocumentManager->ExecuteParameterHintForActiveDocument();
}

// Runs when the active editor tab changes. It refreshes the check results, the class-tree
// selection, the Back and Forward buttons and the method navigator, then repaints the tab widget.
// The build and class-tree controllers are used without a check.
void TfrmMain::HandleActivePageChanged()
{
    mBuildController->UpdateCheckResultsForActiveDocument();
    mClassTreeController->LocateActiveDocumentInClassTree();
    UpdateNavigationButtons();
    if (mMethodNavigator)
        mMethodNavigator->ActiveDocumentChanged();
    if (pcEditors)
        pcEditors->update();
}
