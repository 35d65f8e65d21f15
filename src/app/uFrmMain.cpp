#include "uFrmMain.h"

#include "QNCodeEditor.h"
#include "QNEditorPageControl.h"
#include "QNMainClassTreeController.h"
#include "QNMainEditorTabs.h"
#include "QNMainProjectController.h"
#include "QNMethodNavigator.h"
#include "QNProjectIndex.h"
#include "QNProjectIndexerWorker.h"
#include "QNPrompt.h"
#include "QNSynEditColorSchemes.h"
#include "QNSynEditDocumentManager.h"
#include "SynHighlighterUnreal.h"
#include "uFrmClassDescendants.h"
#include "uQNClassTree.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmMain* frmMain = nullptr;

namespace {

constexpr int DesignWidth = 1130;
constexpr int DesignHeight = 793;
constexpr int DesignFontPixels = 12;

} // namespace

TfrmMain::TfrmMain(const QStringList& Arguments, QWidget* Parent)
    : QMainWindow(Parent), mCommandLineArguments(Arguments)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quarnel"));
    CreateLayout();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

void TfrmMain::CreateLayout()
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(DesignFontPixels);
    setFont(font);
    resize(DesignWidth, DesignHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    CreateClassTreePanel();
    EditorHostPanel = new QWidget(EsTransparentSplitter1);
    EditorHostPanel->setObjectName(QStringLiteral("EditorHostPanel"));
    auto* hostLayout = new QVBoxLayout(EditorHostPanel);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);
    CreateNavigationPanel(EditorHostPanel);
    hostLayout->addWidget(NavigationPanel);
    PageControl1 = new TQNEditorPageControl(EditorHostPanel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    hostLayout->addWidget(PageControl1);
    EsTransparentSplitter1->addWidget(EditorHostPanel);
    EsTransparentSplitter1->setStretchFactor(0, 0);
    EsTransparentSplitter1->setStretchFactor(1, 1);
    setCentralWidget(EsTransparentSplitter1);
    ApplyClassTreePanelWidth();

    // Never shown: every document editor copies its look.
    SynEditTemplate = new TQNCodeEditor(this);
    SynEditTemplate->setObjectName(QStringLiteral("SynEditTemplate"));
    SynEditTemplate->setVisible(false);
    SynUnrealSyn1 = std::make_unique<TSynUnrealSyn>();
    ApplyDesignEditorLook();
    CreateCodeSearchPanel();
}

void TfrmMain::CreateControllers()
{
    mProjectController = std::make_unique<TQNMainProjectController>(this);
    mClassTreeController = std::make_unique<TQNMainClassTreeController>(this);
}

void TfrmMain::FreeControllers()
{
    mClassTreeController.reset();
    mProjectController.reset();
}

// The composition root. Each step builds on the ones before it; a new controller or window
// part adds its own step where its dependencies are in place.
void TfrmMain::FormCreate()
{
    frmMain = this;
    CreateControllers();
    mProgramStartTickCount = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
    mIndexingStartTickCount = 0;
    mQueuedIndexingReason.clear();
    mActiveIndexingReason.clear();
    bIndexerBusyLast = false;
    mIndexedDirectories.clear();
    mIndexedProjectRoots.clear();

    mProjectIndex = std::make_unique<TQNProjectIndex>();
    mDocumentManager = std::make_unique<TQNSynEditDocumentManager>();
    mDocumentManager->SetOnEditorCreated(
        [this](TQNSynEditDocumentManager&, TQNCodeEditor& Editor) { HandleDocumentEditorCreated(Editor); });
    mDocumentManager->SetOnDocumentChanged(
        [this](TQNSynEditDocumentManager&, TQNSynEditDocument& Document) { HandleDocumentChanged(Document); });
    mMethodNavigator = std::make_unique<TQNMethodNavigator>();
    mClassTreeLastProcessedFiles = -1;
    mBaseCaption = windowTitle();
    bShowParameterHints = true;

    // Scheme 0 is the design look the template editor carries before any settings apply.
    CaptureDefaultDarkScheme(SynEditTemplate, SynUnrealSyn1.get());
    mProjectIndex->SetGameIniFileName(mGameIniFileName);
    mDocumentManager->SetShowParameterHints(bShowParameterHints);

    ConfigureEditorTabsStyle();
    mEditorTabs = std::make_unique<TQNMainEditorTabs>(
        this, PageControl1, mDocumentManager.get(),
        [this](TQNSynEditDocument& Document) { return SaveDocumentBeforeClose(Document); },
        [this] { UpdateAfterEditorDocumentsClosed(); });
    ConfigureMethodNavigator();
    ConfigureCodeSearchPanel();
    mDocumentManager->Attach(PageControl1, SynEditTemplate, SynUnrealSyn1.get(), mProjectIndex.get());
    mMethodNavigator->Attach(cmbMethodNavigator, mDocumentManager.get());
    mClassTreeController->ConfigureClassTree();
    // A document brought to the front takes the keys, unless the user is elsewhere in the window.
    mActivePageFocusConnection = connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        const QWidget* focus = focusWidget();
        if (!focus || !focus->isVisible() || PageControl1->isAncestorOf(focus))
            FocusActiveEditor();
    });
    BindIndexerProgress();
    mProjectController->StartBackgroundIndexingAtStartup();
    OpenStartupDocuments();
    RefreshClassTree();
    LocateActiveDocumentInClassTree();
    mMethodNavigator->ActiveDocumentChanged();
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
    disconnect(mActivePageFocusConnection);
    // Documents and the indexer go before the index they feed and the widgets they live in.
    if (mDocumentManager && mDocumentManager->IndexerWorker())
        mDocumentManager->IndexerWorker()->OnProgress = nullptr;
    // The class windows borrow the index and ask the documents; they go first.
    delete mClassDescendantsForm;
    mClassDescendantsForm = nullptr;
    delete mClassTree;
    mClassTree = nullptr;
    mEditorTabs.reset();
    mMethodNavigator.reset();
    mDocumentManager.reset();
    mProjectIndex.reset();
    mIndexedProjectRoots.clear();
    mIndexedDirectories.clear();
    FreeControllers();
    if (frmMain == this)
        frmMain = nullptr;
}

bool TfrmMain::FormCloseQuery()
{
    if (!mDocumentManager || !mDocumentManager->HasModifiedDocuments())
        return true;
    return QNPrompt(TQNPromptKind::Confirmation,
                    QStringLiteral("Some documents have unsaved changes.\nClose Quarnel and discard them?"),
                    pbYes | pbNo) == pbYes;
}

void TfrmMain::closeEvent(QCloseEvent* Event)
{
    if (FormCloseQuery())
        Event->accept();
    else
        Event->ignore();
}

bool TfrmMain::TryFindStartupProjectRoot(QString& Root) const
{
    Root.clear();
    return mProjectController && mProjectController->TryFindStartupProjectRoot(Root);
}

bool TfrmMain::OpenScriptFile(const QString& AFileName, int ALine, int AColumn, bool bUpdateClassTree)
{
    return mProjectController && mProjectController->OpenScriptFile(AFileName, ALine, AColumn, bUpdateClassTree);
}

void TfrmMain::FocusActiveEditor()
{
    TQNCodeEditor* editor = mDocumentManager ? mDocumentManager->ActiveEditor() : nullptr;
    if (editor && editor->isEnabled() && editor->focusPolicy() != Qt::NoFocus)
        editor->setFocus(Qt::OtherFocusReason);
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
