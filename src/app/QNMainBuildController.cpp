// The bottom output panel and the check results of the build controller.
#include "QNMainBuildController.h"

#include "QNCodeEditor.h"
#include "QNMainDocuments.h"
#include "QNMainSettings.h"
#include "QNScriptChecker.h"
#include "QNEditorCodeSearch.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUccCompiler.h"
#include "QNUccPackageList.h"
#include "uFraBuildOutput.h"

#include <QActionGroup>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

// The close glyph is a square of this side, the same size the code search panel's close button
// uses by default.
constexpr int CloseButtonSize = TQNCodeSearchCloseButton::DefaultSize;
// Gap between the glyph and the panel's top edge, and also between the glyph and its right edge.
constexpr int CloseButtonMargin = 4;
// The panel is never squeezed below this when shown.
constexpr int MinimumBottomPanelHeight = 80;
const QString NoProblemsFoundText = QStringLiteral("No problems found.");
const QString NotAScriptText = QStringLiteral("Only UnrealScript files (.uc) can be checked.");
// Where a Check Results item's finding lies (items without a finding have none).
constexpr int FindingLineRole = Qt::UserRole + 1;
// Only items built from a diagnostic carry these roles. The "No problems found." and "not a
// script" items have none, so a double-click on them does nothing.
constexpr int FindingColumnRole = Qt::UserRole + 2;
// The button bar of the Packages page keeps this height; the package tree above it takes the rest.
constexpr int PackagesButtonBarHeight = 32;

// UnrealScript documents: untitled ones, .uc files and the program's own "<...>" scripts.
bool IsCheckableScript(const TQNDocument& ADocument)
{
    // An untitled document has no extension to test, so it is always treated as a script and can
    // be checked.
    if (ADocument.IsUntitled())
        return true;
    const QString& name = ADocument.FileName();
    // The extension test ignores case, so "Foo.UC" is checkable, while "Foo.h" or "notes.txt" is
    // not.
    return name.startsWith(QLatin1Char('<')) || name.endsWith(QStringLiteral(".uc"), Qt::CaseInsensitive);
}

// Runs Place whenever the watched widget is resized: the close glyph's place at the panel's top
// right, the package list's column widths.
class TCloseButtonPlacer : public QObject {
public:
    // The filter belongs to Parent and is deleted with it. Parent is the close glyph or the
    // package tree, and each owns or contains the widget it watches.
    TCloseButtonPlacer(QObject* Parent, std::function<void()> Place) : QObject(Parent), mPlace(std::move(Place)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Resize)
            mPlace();
        // This returns the base result (false), so the resize still reaches the watched widget.
        // The filter only reacts to the event and never consumes it.
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> mPlace;
};

// The page starts as a child of the tab widget; the later addTab moves it into the tab stack.
QWidget* MakePage(QTabWidget* Pages, const char* Name)
{
    auto* page = new QWidget(Pages);
    page->setObjectName(QLatin1String(Name));
    return page;
}

// The layout is installed on Host with no margins or spacing, so a single child added to it fills
// Host completely.
QVBoxLayout* FillingLayout(QWidget* Host)
{
    auto* layout = new QVBoxLayout(Host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

TQNMainBuildController::TQNMainBuildController(const TQNBuildControllerParts& AParts, TQNMainWindowSettings& ASettings,
                                               TQNProjectIndex& AIndex, TQNDocumentManager& ADocuments,
                                               const TQNControllerLink<IQNProjectScripts>& AProject,
                                               const TQNControllerLink<IQNEditorCommands>& AEditor,
                                               const TQNControllerLink<IQNClassTreeView>& AClassTree)
    : mWindow(AParts.Window), PanelCheckResults(AParts.Panel), splBottomPanel(AParts.Splitter),
      actRebuildCheckedPackages(AParts.RebuildCheckedPackages), actStopBuild(AParts.StopBuild),
      mTemplateEditor(AParts.TemplateEditor), mSettings(ASettings), mIndex(AIndex), mDocuments(ADocuments),
      mProject(AProject), mEditor(AEditor), mClassTree(AClassTree)
{
    // The pages must exist before anything else refers to OutputPageControl or the page pointers,
    // and ConfigureBottomOutputPanel relies on them too.
    CreateBottomPanelControls();
    // The height the user drags the panel to is the one the settings keep, also when the
    // window closes with the panel shown.
    if (splBottomPanel)
        connect(splBottomPanel, &QSplitter::splitterMoved, this, [this] {
            // Only a shown panel with a real height is recorded. Dragging the panel down to 0
            // therefore keeps the last useful height for the next ShowBottomOutputPage.
            if (PanelCheckResults && !PanelCheckResults->isHidden() && PanelCheckResults->height() > 0)
                mSettings.BottomPanelHeight = PanelCheckResults->height();
        });
    // The runner's callbacks capture this. Shutdown frees the runner before the controller's other
    // members go, so a late event cannot reach freed state.
    mUccCompiler = std::make_unique<TQNUccCompiler>();
    mUccCompiler->SetOnOutput([this](TQNUccCompiler&, const QString& Text) { HandleUccOutput(Text); });
    mUccCompiler->SetOnExit([this](TQNUccCompiler&, std::uint32_t Code) { HandleUccExit(Code); });
    mUccCompiler->SetOnError([this](TQNUccCompiler&, const QString& Message) { HandleUccError(Message); });
}

// If Shutdown was never called, the unique_ptr still frees the runner here.
TQNMainBuildController::~TQNMainBuildController() = default;

void TQNMainBuildController::Shutdown()
{
    // The runner goes first: what it reports to is freed after it. Its last events find the
    // window going: nobody is left to read about the packages of the run, so none is left
    // missing.
    bShuttingDown = true;
    // StopBuildForClose runs while the runner still exists, so it can stop the compiler and put
    // back deleted packages before the runner is freed on the next line.
    StopBuildForClose();
    mUccCompiler.reset();
    ClearCheckResults();
    if (mUccPackageItems)
        mUccPackageItems->Clear();
}

// The pages of the bottom panel (Check Results, Build Output, Packages) as the window is designed.
void TQNMainBuildController::CreateBottomPanelControls()
{
    OutputPageControl = new QTabWidget(PanelCheckResults);
    OutputPageControl->setObjectName(QStringLiteral("OutputPageControl"));
    FillingLayout(PanelCheckResults)->addWidget(OutputPageControl);

    tsCheckResults = MakePage(OutputPageControl, "tsCheckResults");
    ListBoxCheckResults = new QListWidget(tsCheckResults);
    ListBoxCheckResults->setObjectName(QStringLiteral("ListBoxCheckResults"));
    FillingLayout(tsCheckResults)->addWidget(ListBoxCheckResults);
    OutputPageControl->addTab(tsCheckResults, QStringLiteral("Check Results"));

    tsBuildOutput = MakePage(OutputPageControl, "tsBuildOutput");
    BuildOutputHostPanel = new QWidget(tsBuildOutput);
    BuildOutputHostPanel->setObjectName(QStringLiteral("BuildOutputHostPanel"));
    // This host gets an empty layout now. ConfigureBottomOutputPanel later adds the Build Output
    // frame to it through layout(), which would be null without this call.
    FillingLayout(BuildOutputHostPanel);
    FillingLayout(tsBuildOutput)->addWidget(BuildOutputHostPanel);
    OutputPageControl->addTab(tsBuildOutput, QStringLiteral("Build Output"));

    tsPackages = MakePage(OutputPageControl, "tsPackages");
    PackagesHostPanel = new QWidget(tsPackages);
    PackagesHostPanel->setObjectName(QStringLiteral("PackagesHostPanel"));
    FillingLayout(tsPackages)->addWidget(PackagesHostPanel);
    QVBoxLayout* packagesLayout = FillingLayout(PackagesHostPanel);
    lblUccPackagesError = new QLabel(PackagesHostPanel);
    lblUccPackagesError->setObjectName(QStringLiteral("lblUccPackagesError"));
    lblUccPackagesError->setWordWrap(true);
    // Plain text, so an error message containing "<" or "&" is shown literally and not read as
    // rich text.
    lblUccPackagesError->setTextFormat(Qt::PlainText);
    lblUccPackagesError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblUccPackagesError->setContentsMargins(6, 4, 6, 4);
    lblUccPackagesError->hide();
    packagesLayout->addWidget(lblUccPackagesError);
    tvUccPackages = new QTreeView(PackagesHostPanel);
    tvUccPackages->setObjectName(QStringLiteral("tvUccPackages"));
    // Stretch factor 1 gives the tree all spare height, leaving the error label and the button bar
    // at their natural sizes.
    packagesLayout->addWidget(tvUccPackages, 1);
    pnlUccPackagesButtons = new QWidget(PackagesHostPanel);
    pnlUccPackagesButtons->setObjectName(QStringLiteral("pnlUccPackagesButtons"));
    pnlUccPackagesButtons->setFixedHeight(PackagesButtonBarHeight);
    auto* buttons = new QHBoxLayout(pnlUccPackagesButtons);
    buttons->setContentsMargins(4, 3, 4, 3);
    buttons->setSpacing(6);
    auto makeButton = [&](const char* Name) {
        auto* button = new QPushButton(pnlUccPackagesButtons);
        button->setObjectName(QLatin1String(Name));
        buttons->addWidget(button);
        return button;
    };
    btnRefreshUccPackages = makeButton("btnRefreshUccPackages");
    btnRebuildCheckedUccPackages = makeButton("btnRebuildCheckedUccPackages");
    btnClearCheckedUccPackages = makeButton("btnClearCheckedUccPackages");
    btnRestoreUccPackageBackup = makeButton("btnRestoreUccPackageBackup");
    btnUccPriority = makeButton("btnUccPriority");
    // The trailing stretch keeps the five buttons packed to the left.
    buttons->addStretch(1);
    packagesLayout->addWidget(pnlUccPackagesButtons);
    OutputPageControl->addTab(tsPackages, QStringLiteral("Packages"));

    // The menu's parent is the window, not the panel, so it can pop up over any part of the
    // window.
    PopupUccPriority = new QMenu(mWindow);
    PopupUccPriority->setObjectName(QStringLiteral("PopupUccPriority"));
    auto* group = new QActionGroup(PopupUccPriority);
    // Exclusive group: checking one priority unchecks the previously checked one.
    group->setExclusive(true);
    const char* const items[][2] = {
        {"mnuUccPriorityNormal", "&Normal"},
        {"mnuUccPriorityAboveNormal", "&Above normal"},
        {"mnuUccPriorityHigh", "&High"},
        {"mnuUccPriorityRealtime", "&Real-time"},
    };
    // Each action's data is its position in items: Normal 0, Above normal 1, High 2, Real-time 3.
    int tag = 0;
    for (const auto& item : items) {
        QAction* action = PopupUccPriority->addAction(QString::fromLatin1(item[1]));
        action->setObjectName(QLatin1String(item[0]));
        action->setCheckable(true);
        action->setData(tag++);
        group->addAction(action);
    }
}

TfraBuildOutput* TQNMainBuildController::Output() const
{
    return mBuildOutputFrame;
}

void TQNMainBuildController::AppendBuildOutputLine(const QString& ALine)
{
    // Before the frame exists, lines are queued in mPendingBuildOutputLines and replayed in
    // arrival order when ConfigureBottomOutputPanel builds it.
    if (TfraBuildOutput* output = Output())
        output->AppendLine(ALine);
    else
        mPendingBuildOutputLines << ALine;
}

// ---- bottom panel -----------------------------------------------------------------------------

void TQNMainBuildController::ConfigureBottomOutputPanel()
{
    // Without a panel nothing is configured. The frame is then never created, and appended lines
    // stay queued.
    if (!PanelCheckResults)
        return;
    // The panel starts hidden. ShowBottomOutputPage is what shows it again, restoring the stored
    // height.
    PanelCheckResults->hide();
    ConfigureBottomOutputCloseButton();

    OutputPageControl->setTabPosition(QTabWidget::North);
    OutputPageControl->setCurrentWidget(tsCheckResults);
    QObject::connect(OutputPageControl, &QTabWidget::currentChanged, this, [this] { HandleOutputPageControlChange(); });
    QObject::connect(ListBoxCheckResults, &QListWidget::itemDoubleClicked, this,
                     [this] { ListBoxCheckResultsDblClick(); });

    // The frame is built at most once; the checks that follow reuse it.
    if (!mBuildOutputFrame) {
        auto* frame = new TfraBuildOutput(BuildOutputHostPanel);
        BuildOutputHostPanel->layout()->addWidget(frame);
        if (mTemplateEditor)
            frame->ApplyEditorStyle(*mTemplateEditor);
        frame->SetOnSendInput([this](TfraBuildOutput&, const QString& Text) { HandleBuildOutputSendInput(Text); });
        frame->SetOnStop([this](TfraBuildOutput&) { StopCurrentPackageBuild(); });
        frame->SetOnOpenLocation([this](TfraBuildOutput&, const QString& File, int Line, int Column) {
            HandleBuildOutputOpenLocation(File, Line, Column);
        });
        // Set before the queued lines are replayed, so any line appended from now on goes straight
        // to the frame.
        mBuildOutputFrame = frame;
        frame->SetRunning(false);
        // std::exchange moves the queue out and leaves it empty, so each pending line is shown
        // exactly once.
        for (const QString& line : std::exchange(mPendingBuildOutputLines, {}))
            frame->AppendLine(line);
    }
    ConfigureUccPackageTree();
    // The list is often filled while hidden: its columns follow its width when it is shown too.
    if (tvUccPackages)
        tvUccPackages->viewport()->installEventFilter(
            new TCloseButtonPlacer(tvUccPackages, [this] { UpdateUccPackageColumnWidths(); }));
}

void TQNMainBuildController::ConfigureBottomOutputCloseButton()
{
    // Only one close glyph is ever created, along with one resize filter for it.
    if (mBottomOutputCloseButton)
        return;
    mBottomOutputCloseButton = new TQNCodeSearchCloseButton(PanelCheckResults);
    mBottomOutputCloseButton->setObjectName(QStringLiteral("btnCloseCheckResults"));
    mBottomOutputCloseButton->setFixedSize(CloseButtonSize, CloseButtonSize);
    mBottomOutputCloseButton->setFocusPolicy(Qt::NoFocus);
    mBottomOutputCloseButton->setToolTip(QStringLiteral("Close the output panel."));
    QObject::connect(mBottomOutputCloseButton, &TQNCodeSearchCloseButton::Clicked, this,
                     [this] { btnCloseCheckResultsClick(); });
    // The filter watches the panel, so every resize of the panel moves the glyph back to the top
    // right corner.
    PanelCheckResults->installEventFilter(
        new TCloseButtonPlacer(mBottomOutputCloseButton, [this] { UpdateBottomOutputCloseButtonBounds(); }));
    // Places the glyph now, since the panel may already have its size before any resize event.
    UpdateBottomOutputCloseButtonBounds();
}

void TQNMainBuildController::UpdateBottomOutputCloseButtonBounds()
{
    if (!mBottomOutputCloseButton)
        return;
    const int width = PanelCheckResults->width();
    // Normally the glyph sits CloseButtonMargin from the right edge: a 300-wide panel puts it at x
    // = 300 − CloseButtonSize − 4. A panel too narrow for the glyph plus both margins pins it 4
    // from the left, so it never moves past the left edge.
    const int left = width < CloseButtonSize + 2 * CloseButtonMargin ? CloseButtonMargin
                                                                     : width - CloseButtonSize - CloseButtonMargin;
    mBottomOutputCloseButton->move(left, CloseButtonMargin);
    // raise() keeps the glyph above the tab widget, which is a sibling inside the same panel.
    mBottomOutputCloseButton->raise();
}

void TQNMainBuildController::ShowBottomOutputPage(QWidget* APage)
{
    if (!PanelCheckResults)
        return;
    if (OutputPageControl && APage)
        OutputPageControl->setCurrentWidget(APage);
    // The height is only restored when the panel was hidden; a panel already shown keeps its
    // current size when only the page changes.
    if (PanelCheckResults->isHidden()) {
        PanelCheckResults->show();
        // The panel comes back at the height it had (or was given by the settings).
        QSplitter* splitter = splBottomPanel;
        const int total = splitter->height() - splitter->handleWidth();
        // Example: splitter 600 high with a 5-pixel handle gives total 595. A stored 1000 is
        // clamped to 515, giving sizes {80, 515}; a stored 30 rises to 80, giving {515, 80}. When
        // total is under 160, the upper bound stays at 80.
        const int height = std::clamp(mSettings.BottomPanelHeight, MinimumBottomPanelHeight,
                                      std::max(MinimumBottomPanelHeight, total - MinimumBottomPanelHeight));
        splitter->setSizes({std::max(0, total - height), height});
    }
    UpdateBottomOutputSplitter();
}

void TQNMainBuildController::ShowCheckResults()
{
    ShowBottomOutputPage(tsCheckResults);
}

void TQNMainBuildController::ShowBuildOutput()
{
    ShowBottomOutputPage(tsBuildOutput);
}

void TQNMainBuildController::ShowPackagesOutput()
{
    ShowBottomOutputPage(tsPackages);
}

bool TQNMainBuildController::IsBottomOutputVisible() const
{
    return PanelCheckResults && !PanelCheckResults->isHidden();
}

bool TQNMainBuildController::IsBuildOutputShown() const
{
    return IsBottomOutputVisible() && OutputPageControl && OutputPageControl->currentWidget() == tsBuildOutput;
}

void TQNMainBuildController::HideBottomOutput()
{
    if (!PanelCheckResults)
        return;
    // The height is saved before hiding, by the same rule as the splitter handler: only a shown
    // panel with a positive height.
    if (!PanelCheckResults->isHidden() && PanelCheckResults->height() > 0)
        mSettings.BottomPanelHeight = PanelCheckResults->height();
    PanelCheckResults->hide();
    UpdateBottomOutputSplitter();
}

void TQNMainBuildController::UpdateBottomOutputSplitter()
{
    // The splitter's handle and the close glyph come and go with the panel (both are the
    // panel's own in this layout); what is left is placing the glyph.
    UpdateBottomOutputCloseButtonBounds();
}

void TQNMainBuildController::HandleOutputPageControlChange()
{
    // The package list is filled lazily, the first time the Packages page is shown while the model
    // has no rows.
    if (OutputPageControl->currentWidget() == tsPackages && mUccPackageItems && mUccPackageItems->rowCount() == 0)
        RefreshUccPackageList();
}

// ---- check results ----------------------------------------------------------------------------

void TQNMainBuildController::ClearCheckResults()
{
    if (ListBoxCheckResults)
        ListBoxCheckResults->clear();
}

void TQNMainBuildController::PopulateCheckResults(const TQNDocument* ADocument)
{
    QListWidget* list = ListBoxCheckResults;
    if (!list)
        return;
    // Painting is suspended while items are added one by one and resumed at the end, even when
    // there is no document.
    list->setUpdatesEnabled(false);
    list->clear();
    // A null document leaves the list empty. A document with no diagnostics list, or an empty one,
    // gets the single roleless "No problems found." item.
    if (ADocument) {
        const TQNScriptDiagnosticList* findings = ADocument->Diagnostics();
        if (findings && !findings->empty()) {
            for (const auto& finding : *findings) {
                auto* item = new QListWidgetItem(finding->DisplayText(), list);
                item->setData(FindingLineRole, finding->Line);
                item->setData(FindingColumnRole, finding->Column);
            }
        } else {
            list->addItem(NoProblemsFoundText);
        }
    }
    list->setUpdatesEnabled(true);
}

void TQNMainBuildController::UpdateCheckResultsForActiveDocument()
{
    // The list is cleared first, so a document whose results are hidden never shows another
    // document's findings.
    ClearCheckResults();
    const TQNDocument* document = mDocuments.ActiveDocument();
    if (document && document->CheckResultsVisible()) {
        PopulateCheckResults(document);
        ShowCheckResults();
    } else if (!OutputPageControl || OutputPageControl->currentWidget() == tsCheckResults) {
        HideBottomOutput();
    }
}

void TQNMainBuildController::RunCurrentScriptCheck()
{
    TQNDocument* document = mDocuments.ActiveDocument();
    // A document without an editor has no text to check.
    if (!document || !document->Editor())
        return;
    // A C++ header or any other text is no script: it stays out of the script index.
    if (!IsCheckableScript(*document)) {
        ClearCheckResults();
        ListBoxCheckResults->addItem(NotAScriptText);
        ShowCheckResults();
        return;
    }
    // An untitled document has no folder, so only saved files get their directory indexed.
    if (!document->IsUntitled())
        if (mProject)
            mProject->IndexDirectoryForFile(document->FileName());
    // The check reads the other scripts as their open editors hold them.
    mDocuments.UpdateAllDocumentsInIndex();
    if (mClassTree) {
        mClassTree->RefreshClassTree();
        mClassTree->LocateActiveDocumentInClassTree();
    }

    // The checker reads the shared project index, which was refreshed just above. The new
    // diagnostics list is handed to the document, which keeps it for PopulateCheckResults.
    TQNScriptChecker checker(&mIndex);
    document->SetCheckResults(std::make_unique<TQNScriptDiagnosticList>(
        checker.CheckText(document->IndexFileName(), document->Editor()->Text())));
    PopulateCheckResults(document);
    ShowCheckResults();
}

void TQNMainBuildController::btnCloseCheckResultsClick()
{
    TQNDocument* document = mDocuments.ActiveDocument();
    // The document's results are marked hidden only when the close happens on the Check Results
    // page. Closing from another page leaves them flagged visible, so
    // UpdateCheckResultsForActiveDocument shows them again.
    if (document && (!OutputPageControl || OutputPageControl->currentWidget() == tsCheckResults))
        document->HideCheckResults();
    HideBottomOutput();
}

void TQNMainBuildController::ListBoxCheckResultsDblClick()
{
    const QListWidgetItem* item = ListBoxCheckResults->currentItem();
    if (!item || !mDocuments.ActiveDocument())
        return;
    const QVariant line = item->data(FindingLineRole);
    // Items without a line role (the "no problems" and "not a script" texts) are ignored.
    if (!line.isValid())
        return;
    // A missing column role converts to 0 here.
    mDocuments.GoToActiveLocationWithHistory(line.toInt(), item->data(FindingColumnRole).toInt());
    // Focus goes back to the editor, so the user can type at the finding's position straight away.
    QNFocusActiveEditor(mDocuments);
}
