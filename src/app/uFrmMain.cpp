#include "uFrmMain.h"

#include "QNCodeEditor.h"
#include "QNDesignFont.h"
#include "QNEditorPageControl.h"
#include "QNMainBuildController.h"
#include "QNMainClassTreeController.h"
#include "QNMainDocuments.h"
#include "QNMainEditorController.h"
#include "QNMainEditorTabs.h"
#include "QNMainFunctionBarController.h"
#include "QNMainNavigationHistory.h"
#include "QNMainProjectController.h"
#include "QNMainSettings.h"
#include "QNMainToolsController.h"
#include "QNMethodNavigator.h"
#include "QNProjectIndex.h"
#include "QNProjectIndexerWorker.h"
#include "QNPrompt.h"
#include "QNDocumentManager.h"
#include "QNUccCompiler.h"
#include "QNUccPackageList.h"
#include "QNUnrealScriptHighlighter.h"
#include "uFraBuildOutput.h"
#include "uFrmResourceBrowser.h"
#include "QNMainFindReferences.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QDateTime>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int DesignWidth = 1130;
constexpr int DesignHeight = 793;
constexpr int DesignFontPixels = 12;

const QString CloseDuringBuildQuestion =
    QStringLiteral("The compiler (ucc.exe) is still running.\n\nStop it and close Quarnel? The packages this "
                   "build deleted are put back from their backups.");

} // namespace

TfrmMain::TfrmMain(const QStringList& Arguments, QWidget* Parent) : QMainWindow(Parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quarnel"));
    // The program ends when its main window closes (closeEvent), not when the last of its
    // windows does: a tool window left open must not keep it running.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    CreateLayout();
    FormCreate(Arguments);
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

// The form as designed: controls, actions and menus, before anything is wired to them.
void TfrmMain::CreateLayout()
{
    QFont font = QNDesignFont(QStringLiteral("Segoe UI"), DesignFontPixels);
    setFont(font);
    resize(DesignWidth, DesignHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    CreateActions();
    CreateMainMenu();

    CreateClassTreePanel();
    EditorHostPanel = new QWidget(splClassTree);
    EditorHostPanel->setObjectName(QStringLiteral("EditorHostPanel"));
    auto* hostLayout = new QVBoxLayout(EditorHostPanel);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);
    CreateNavigationPanel(EditorHostPanel);
    hostLayout->addWidget(NavigationPanel);
    pcEditors = new TQNEditorPageControl(EditorHostPanel);
    pcEditors->setObjectName(QStringLiteral("pcEditors"));
    hostLayout->addWidget(pcEditors);
    splClassTree->addWidget(EditorHostPanel);
    splClassTree->setStretchFactor(0, 0);
    splClassTree->setStretchFactor(1, 1);
    CreateWorkspace(splClassTree);

    // Never shown: every document editor copies its look.
    synTemplateEditor = new TQNCodeEditor(this);
    synTemplateEditor->setObjectName(QStringLiteral("synTemplateEditor"));
    synTemplateEditor->setVisible(false);
    mScriptHighlighter = std::make_unique<TQNUnrealScriptHighlighter>();
    ApplyDesignEditorLook();
    CreateCodeSearchPanel();
    CreateFunctionKeyBar();
}

// Each controller gets what it works on and the interfaces of the others through its
// constructor; a link to one made later is bound as soon as that one exists.
void TfrmMain::CreateControllers(const QStringList& Arguments)
{
    TQNBuildControllerParts buildParts;
    buildParts.Window = this;
    buildParts.Panel = PanelCheckResults;
    buildParts.Splitter = splBottomPanel;
    buildParts.RebuildCheckedPackages = actRebuildCheckedPackages;
    buildParts.StopBuild = actStopBuild;
    buildParts.TemplateEditor = synTemplateEditor;
    mBuildController = std::make_unique<TQNMainBuildController>(
        buildParts, mSettings, *mProjectIndex, *mDocumentManager, mProjectLink, mEditorLink, mClassTreeLink);
    TQNFunctionBarActions barActions;
    barActions.FileOpen = actFileOpen;
    barActions.FileSave = actFileSave;
    barActions.FileCloseTab = actFileCloseTab;
    barActions.FocusClassTree = actFocusClassTree;
    barActions.RebuildCheckedPackages = actRebuildCheckedPackages;
    mFunctionBarController = std::make_unique<TQNMainFunctionBarController>(
        *this, menuBar(), *CmdButtonsPanel, PanelCheckResults, *mDocumentManager, *mBuildController, *mBuildController,
        mEditorLink, mReferencesLink, barActions);
    TQNEditorControllerParts editorParts;
    editorParts.Window = this;
    editorParts.Pages = pcEditors;
    editorParts.TemplateEditor = synTemplateEditor;
    editorParts.ScriptHighlighter = mScriptHighlighter.get();
    editorParts.MethodNavigatorBox = cmbMethodNavigator;
    editorParts.NavigationPanel = NavigationPanel;
    editorParts.Templates = actEditorTemplates;
    editorParts.ParameterHint = actEditorParameterHint;
    editorParts.CheckScript = actCheckScript;
    editorParts.GoToSymbol = actNavigateGoToSymbol;
    editorParts.GoToDeclaration = actNavigateGoToDeclaration;
    editorParts.FindReferences = actNavigateFindReferences;
    editorParts.CopySymbolName = actEditorCopySymbolName;
    editorParts.CopyFullClassName = actEditorCopyFullClassName;
    mEditorController = std::make_unique<TQNMainEditorController>(
        editorParts, mSettings, *mProjectIndex, *mDocumentManager, *mBuildController, mProjectLink, mClassTreeLink);
    mEditorLink.Bind(mEditorController.get());
    mProjectController = std::make_unique<TQNMainProjectController>(
        *this, mnuBuildReindexProject, Arguments, mSettings, *mProjectIndex, *mDocumentManager, *mBuildController,
        *mBuildController, mClassTreeLink);
    mProjectLink.Bind(mProjectController.get());
    TQNClassTreeControllerParts treeParts;
    treeParts.Window = this;
    treeParts.Splitter = splClassTree;
    treeParts.Panel = TreePanel;
    treeParts.FocusClassTree = actFocusClassTree;
    mClassTreeController = std::make_unique<TQNMainClassTreeController>(
        treeParts, mSettings, *mProjectIndex, *mDocumentManager, *mBuildController, *mBuildController,
        *mProjectController, mReferencesLink);
    mClassTreeLink.Bind(mClassTreeController.get());
    mFindReferencesHelper = std::make_unique<TQNMainFindReferencesHelper>(
        *this, *mProjectIndex, *mDocumentManager, *mBuildController, *mBuildController, *mProjectController,
        *mClassTreeController, [this] { UpdateNavigationButtons(); });
    mReferencesLink.Bind(mFindReferencesHelper.get());
    TQNSettingsWindowParts settingsParts;
    settingsParts.Window = this;
    settingsParts.TemplateEditor = synTemplateEditor;
    settingsParts.ScriptHighlighter = mScriptHighlighter.get();
    // In the window's normal (restored) size, the size it has when the settings are read at the
    // next start: a maximised window keeps its panel height across a restart too.
    settingsParts.FunctionBarTop = [this] {
        const bool bNormalSize = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
        if (bNormalSize || !normalGeometry().isValid())
            return FunctionBarTop();
        return FunctionBarTop() - height() + normalGeometry().height();
    };
    mSettingsController =
        std::make_unique<TQNMainSettingsController>(mSettings, std::move(settingsParts), *mBuildController);
    mToolsController = std::make_unique<TQNMainToolsController>(
        *this, mSettings, *mProjectIndex, *mDocumentManager, synTemplateEditor, *mBuildController, *mBuildController,
        *mEditorController, *mProjectController, *mClassTreeController, *mFindReferencesHelper, *mSettingsController);
    connect(mClassTreeController.get(), &TQNMainClassTreeController::WindowInspectorRequested, mToolsController.get(),
            &TQNMainToolsController::mnuClassTreeOpenWindowInspectorClick);
}

// In the reverse order of creation; a link goes before the controller it leads to.
void TfrmMain::FreeControllers()
{
    mToolsController.reset();
    mSettingsController.reset();
    mReferencesLink.Bind(nullptr);
    mFindReferencesHelper.reset();
    mClassTreeLink.Bind(nullptr);
    mClassTreeController.reset();
    mProjectLink.Bind(nullptr);
    mProjectController.reset();
    mEditorLink.Bind(nullptr);
    mEditorController.reset();
    mFunctionBarController.reset();
    mBuildController.reset();
}

// The composition root. Each step builds on the ones before it; a new controller or window
// part adds its own step where its dependencies are in place.
void TfrmMain::FormCreate(const QStringList& Arguments)
{
    // The services the controllers are given come first. Each controller connects to the
    // document manager's signals it follows when it is created.
    mProjectIndex = std::make_unique<TQNProjectIndex>();
    mDocumentManager = std::make_unique<TQNDocumentManager>();
    CreateControllers(Arguments);
    BindControllerActions();
    mMethodNavigator = std::make_unique<TQNMethodNavigator>();

    mNavigationHistory = std::make_unique<TQNMainNavigationHistory>(
        this, mDocumentManager.get(), NavigationPanel, actNavigateBack, actNavigateForward,
        actNavigateShowFindReferences, btnNavigateBack, btnNavigateBackDropDown, btnNavigateForward,
        btnNavigateForwardDropDown, nullptr, PopupNavigateBack, PopupNavigateForward,
        [this] { return mFindReferencesHelper && mFindReferencesHelper->HasFindReferenceResults(); },
        [this] { FocusActiveEditor(); });


    mSettings.bShowParameterHints = true;
    mEditorController->ConfigureFunctionTipsFont();
    mEditorController->ConfigureTemplateEditor();
    // The log exists from here on; what was written before waits in it.
    mBuildController->ConfigureBottomOutputPanel();
    mSettingsController->LoadSettings();
    mBuildController->UccCompiler()->SetLauncher(mSettings.UccLauncher);
    mBuildController->ApplyUccPriority(mSettings.UccPriority, false);
    mProjectIndex->SetGameIniFileName(mSettings.GameIniFileName);
    mDocumentManager->SetShowParameterHints(mSettings.bShowParameterHints);
    actEditorParameterHint->setEnabled(mSettings.bShowParameterHints);
    mBuildController->ConfigureBuildActions();

    mFunctionBarController->ConfigureActions();
    mEditorController->ConfigureEditorTabsStyle();
    mActivePageConnection =
        connect(pcEditors, &QTabWidget::currentChanged, this, [this] { HandleActivePageChanged(); });
    mEditorController->CreateEditorTabs();
    ConfigureNavigationBar();
    mEditorController->ConfigureMethodNavigator();
    mFunctionBarController->ConfigureFunctionKeyBar();
    ConfigureCodeSearchPanel();
    mDocumentManager->Attach(pcEditors, synTemplateEditor, mScriptHighlighter.get(), mProjectIndex.get());
    mMethodNavigator->Attach(cmbMethodNavigator, mDocumentManager.get());
    mClassTreeController->ConfigureClassTree();
    // A document brought to the front takes the keys, unless the user is elsewhere in the window.
    mActivePageFocusConnection = connect(pcEditors, &QTabWidget::currentChanged, this, [this] {
        const QWidget* focus = focusWidget();
        if (!focus || !focus->isVisible() || pcEditors->isAncestorOf(focus))
            FocusActiveEditor();
    });
    BindIndexerProgress();
    mProjectController->StartBackgroundIndexingAtStartup();
    OpenStartupDocuments();
    mClassTreeController->RefreshClassTree();
    mClassTreeController->LocateActiveDocumentInClassTree();
    mMethodNavigator->ActiveDocumentChanged();
    AttachMenuPainters();
    FocusActiveEditor();
}

void TfrmMain::OpenStartupDocuments()
{
    if (!mProjectController->OpenCommandLineFiles())
        mDocumentManager->NewUntitled();
}

void TfrmMain::BindIndexerProgress()
{
    TQNProjectIndexerWorker* worker = mDocumentManager->IndexerWorker();
    if (!worker)
        return;
    worker->OnProgress = [this](TQNProjectIndexerWorker*, const QString& ProgressText, bool bBusy,
                                std::int32_t ProcessedFiles, std::int32_t TotalFiles) {
        if (mProjectController)
            mProjectController->HandleIndexerProgress(ProgressText, bBusy, ProcessedFiles, TotalFiles);
    };
}

void TfrmMain::FormDestroy()
{
    // No layout code runs while the window is taken apart.
    if (mFunctionBarController)
        mFunctionBarController->StopLayout();
    // Nothing follows the documents while they go.
    disconnect(mActivePageFocusConnection);
    disconnect(mActivePageConnection);
    // The ucc.exe runner goes first: what it reports to is freed below.
    if (mBuildController)
        mBuildController->Shutdown();
    // Documents and the indexer go before the index they feed and the widgets they live in; the
    // controllers hear nothing of them on the way.
    if (mDocumentManager) {
        if (mDocumentManager->IndexerWorker())
            mDocumentManager->IndexerWorker()->OnProgress = nullptr;
        QObject::disconnect(mDocumentManager.get(), nullptr, nullptr, nullptr);
    }
    // The tool windows go before the windows and data they report to.
    if (mToolsController)
        mToolsController->FreeToolWindows();
    // The class and references windows borrow the index and ask the documents; they go first.
    if (mClassTreeController)
        mClassTreeController->FreeClassDescendantsForm();
    if (mFindReferencesHelper)
        mFindReferencesHelper->FreeFindReferencesForm();
    if (mClassTreeController)
        mClassTreeController->FreeClassTree();
    if (mEditorController)
        mEditorController->FreeEditorTabs();
    mNavigationHistory.reset();
    mMethodNavigator.reset();
    mDocumentManager.reset();
    mProjectIndex.reset();
    FreeControllers();
}

bool TfrmMain::FormCloseQuery()
{
    // Both questions come before anything is stopped or closed: either answer that keeps the
    // window keeps the build and the documents as they are.
    if (mBuildController && mBuildController->IsBuildRunning() &&
        QNPrompt(TQNPromptKind::Confirmation, CloseDuringBuildQuestion, pbYes | pbNo) != pbYes)
        return false;
    if (mEditorController && !mEditorController->ConfirmSaveModifiedDocumentsBeforeClose())
        return false;
    if (mBuildController)
        mBuildController->StopBuildForClose();
    // The tool windows save what they keep as they close, before the settings are written.
    CloseToolWindows();
    // Closing goes on whatever happens to the settings; the file on disk stays as it was.
    QString error;
    if (!mSettingsController->SaveSettings(&error))
        QNPrompt(TQNPromptKind::Error, QStringLiteral("The settings could not be saved.\n%1").arg(error));
    return true;
}

void TfrmMain::CloseToolWindows()
{
    // The windows of the main window (tool windows, their pop-ups) and the curve editor's sound
    // picker, which has no parent.
    QList<QPointer<QWidget>> windows;
    for (QWidget* child : findChildren<QWidget*>())
        if (child->isWindow())
            windows << child;
    if (mToolsController && mToolsController->CurveEditorSoundBrowserForm())
        windows << mToolsController->CurveEditorSoundBrowserForm();
    for (const QPointer<QWidget>& window : windows) {
        if (!window || !window->isVisible())
            continue;
        // A window that only hides on closing (the resource browser) may refuse the close.
        window->close();
        if (window && window->isVisible())
            window->hide();
    }
}

void TfrmMain::closeEvent(QCloseEvent* Event)
{
    if (!FormCloseQuery()) {
        Event->ignore();
        return;
    }
    Event->accept();
    // The program runs until its main window closes, whatever other window is still about.
    QCoreApplication::exit(0);
}

int TfrmMain::FunctionBarTop() const
{
    // The bar runs along the window's bottom edge.
    return height() - (CmdButtonsPanel ? CmdButtonsPanel->height() : 0);
}

void TfrmMain::FocusActiveEditor()
{
    if (mDocumentManager)
        QNFocusActiveEditor(*mDocumentManager);
}

void TfrmMain::changeEvent(QEvent* Event)
{
    QMainWindow::changeEvent(Event);
    if (Event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    const QWidget* focus = focusWidget();
    if (!focus || !focus->isVisible())
        FocusActiveEditor();
}
