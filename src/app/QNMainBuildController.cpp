// The bottom output panel and the check results of the build controller.
#include "QNMainBuildController.h"

#include "QNCodeEditor.h"
#include "QNMainProjectController.h"
#include "QNScriptChecker.h"
#include "QNSynEditCodeSearch.h"
#include "QNSynEditDocument.h"
#include "QNSynEditDocumentManager.h"
#include "QNUccCompiler.h"
#include "QNUccPackageList.h"
#include "uFraBuildOutput.h"
#include "uFrmMain.h"

#include <QEvent>
#include <QFileInfo>
#include <QLayout>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>

#include <memory>

namespace {

constexpr int CloseButtonSize = TQNCodeSearchCloseButton::DefaultSize;
constexpr int CloseButtonMargin = 4;
// The panel is never squeezed below this when shown.
constexpr int MinimumBottomPanelHeight = 80;
const QString NoProblemsFoundText = QStringLiteral("No problems found.");
const QString NotAScriptText = QStringLiteral("Only UnrealScript files (.uc) can be checked.");
// Where a Check Results item's finding lies (items without a finding have none).
constexpr int FindingLineRole = Qt::UserRole + 1;
constexpr int FindingColumnRole = Qt::UserRole + 2;

// UnrealScript documents: untitled ones, .uc files and the program's own "<...>" scripts.
bool IsCheckableScript(const TQNSynEditDocument& ADocument)
{
    if (ADocument.IsUntitled())
        return true;
    const QString& name = ADocument.FileName();
    return name.startsWith(QLatin1Char('<')) || name.endsWith(QStringLiteral(".uc"), Qt::CaseInsensitive);
}

// Runs Place whenever the watched widget is resized: the close glyph's place at the panel's top
// right, the package list's column widths.
class TCloseButtonPlacer : public QObject {
public:
    TCloseButtonPlacer(QObject* Parent, std::function<void()> Place) : QObject(Parent), mPlace(std::move(Place)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Resize)
            mPlace();
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> mPlace;
};

} // namespace

TQNMainBuildController::TQNMainBuildController(TfrmMain* AMainForm) : mMainForm(AMainForm) {}

TQNMainBuildController::~TQNMainBuildController() = default;

TfraBuildOutput* TQNMainBuildController::Output() const
{
    return mMainForm->mBuildOutputFrame;
}

void TQNMainBuildController::AppendBuildOutputLine(const QString& ALine)
{
    if (TfraBuildOutput* output = Output())
        output->AppendLine(ALine);
    else
        mPendingBuildOutputLines << ALine;
}

// ---- bottom panel -----------------------------------------------------------------------------

void TQNMainBuildController::ConfigureBottomOutputPanel()
{
    TfrmMain& m = *mMainForm;
    if (!m.PanelCheckResults)
        return;
    m.PanelCheckResults->hide();
    ConfigureBottomOutputCloseButton();

    m.OutputPageControl->setTabPosition(QTabWidget::North);
    m.OutputPageControl->setCurrentWidget(m.tsCheckResults);
    QObject::connect(m.OutputPageControl, &QTabWidget::currentChanged, this,
                     [this] { HandleOutputPageControlChange(); });
    QObject::connect(m.ListBoxCheckResults, &QListWidget::itemDoubleClicked, this,
                     [this] { ListBoxCheckResultsDblClick(); });

    if (!m.mBuildOutputFrame) {
        auto* frame = new TfraBuildOutput(m.BuildOutputHostPanel);
        m.BuildOutputHostPanel->layout()->addWidget(frame);
        if (m.SynEditTemplate)
            frame->ApplyEditorStyle(*m.SynEditTemplate);
        frame->SetOnSendInput([this](TfraBuildOutput&, const QString& Text) { HandleBuildOutputSendInput(Text); });
        frame->SetOnStop([this](TfraBuildOutput&) { StopCurrentPackageBuild(); });
        frame->SetOnOpenLocation([this](TfraBuildOutput&, const QString& File, int Line, int Column) {
            HandleBuildOutputOpenLocation(File, Line, Column);
        });
        m.mBuildOutputFrame = frame;
        frame->SetRunning(false);
        for (const QString& line : std::exchange(mPendingBuildOutputLines, {}))
            frame->AppendLine(line);
    }
    ConfigureUccPackageTree();
    // The list is often filled while hidden: its columns follow its width when it is shown too.
    if (m.vstUccPackages)
        m.vstUccPackages->viewport()->installEventFilter(
            new TCloseButtonPlacer(m.vstUccPackages, [this] { UpdateUccPackageColumnWidths(); }));
}

void TQNMainBuildController::ConfigureBottomOutputCloseButton()
{
    TfrmMain& m = *mMainForm;
    if (mBottomOutputCloseButton)
        return;
    mBottomOutputCloseButton = new TQNCodeSearchCloseButton(m.PanelCheckResults);
    mBottomOutputCloseButton->setObjectName(QStringLiteral("btnCloseCheckResults"));
    mBottomOutputCloseButton->setFixedSize(CloseButtonSize, CloseButtonSize);
    mBottomOutputCloseButton->setFocusPolicy(Qt::NoFocus);
    mBottomOutputCloseButton->setToolTip(QStringLiteral("Close the output panel."));
    QObject::connect(mBottomOutputCloseButton, &TQNCodeSearchCloseButton::Clicked, this,
                     [this] { btnCloseCheckResultsClick(); });
    m.PanelCheckResults->installEventFilter(
        new TCloseButtonPlacer(mBottomOutputCloseButton, [this] { UpdateBottomOutputCloseButtonBounds(); }));
    UpdateBottomOutputCloseButtonBounds();
}

void TQNMainBuildController::UpdateBottomOutputCloseButtonBounds()
{
    if (!mBottomOutputCloseButton)
        return;
    const int width = mMainForm->PanelCheckResults->width();
    const int left = width < CloseButtonSize + 2 * CloseButtonMargin ? CloseButtonMargin
                                                                     : width - CloseButtonSize - CloseButtonMargin;
    mBottomOutputCloseButton->move(left, CloseButtonMargin);
    mBottomOutputCloseButton->raise();
}

void TQNMainBuildController::ShowBottomOutputPage(QWidget* APage)
{
    TfrmMain& m = *mMainForm;
    if (!m.PanelCheckResults)
        return;
    if (m.OutputPageControl && APage)
        m.OutputPageControl->setCurrentWidget(APage);
    if (m.PanelCheckResults->isHidden()) {
        m.PanelCheckResults->show();
        // The panel comes back at the height it had (or was given by the settings).
        QSplitter* splitter = m.EsTransparentSplitter2;
        const int total = splitter->height() - splitter->handleWidth();
        const int height = std::clamp(m.mSettings.BottomPanelHeight, MinimumBottomPanelHeight,
                                      std::max(MinimumBottomPanelHeight, total - MinimumBottomPanelHeight));
        splitter->setSizes({std::max(0, total - height), height});
    }
    UpdateBottomOutputSplitter();
}

void TQNMainBuildController::ShowCheckResults()
{
    ShowBottomOutputPage(mMainForm->tsCheckResults);
}

void TQNMainBuildController::ShowBuildOutput()
{
    ShowBottomOutputPage(mMainForm->tsBuildOutput);
}

void TQNMainBuildController::ShowPackagesOutput()
{
    ShowBottomOutputPage(mMainForm->tsPackages);
}

bool TQNMainBuildController::IsBottomOutputVisible() const
{
    return mMainForm->PanelCheckResults && !mMainForm->PanelCheckResults->isHidden();
}

bool TQNMainBuildController::IsBuildOutputShown() const
{
    const TfrmMain& m = *mMainForm;
    return IsBottomOutputVisible() && m.OutputPageControl && m.OutputPageControl->currentWidget() == m.tsBuildOutput;
}

void TQNMainBuildController::HideBottomOutput()
{
    TfrmMain& m = *mMainForm;
    if (!m.PanelCheckResults)
        return;
    if (!m.PanelCheckResults->isHidden() && m.PanelCheckResults->height() > 0)
        m.mSettings.BottomPanelHeight = m.PanelCheckResults->height();
    m.PanelCheckResults->hide();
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
    TfrmMain& m = *mMainForm;
    if (m.OutputPageControl->currentWidget() == m.tsPackages && m.mUccPackageItems &&
        m.mUccPackageItems->rowCount() == 0)
        RefreshUccPackageList();
}

// ---- check results ----------------------------------------------------------------------------

void TQNMainBuildController::ClearCheckResults()
{
    if (mMainForm->ListBoxCheckResults)
        mMainForm->ListBoxCheckResults->clear();
}

void TQNMainBuildController::PopulateCheckResults(const TQNSynEditDocument* ADocument)
{
    QListWidget* list = mMainForm->ListBoxCheckResults;
    if (!list)
        return;
    list->setUpdatesEnabled(false);
    list->clear();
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
    TfrmMain& m = *mMainForm;
    ClearCheckResults();
    const TQNSynEditDocument* document = m.mDocumentManager ? m.mDocumentManager->ActiveDocument() : nullptr;
    if (document && document->CheckResultsVisible()) {
        PopulateCheckResults(document);
        ShowCheckResults();
    } else if (!m.OutputPageControl || m.OutputPageControl->currentWidget() == m.tsCheckResults) {
        HideBottomOutput();
    }
}

void TQNMainBuildController::RunCurrentScriptCheck()
{
    TfrmMain& m = *mMainForm;
    TQNSynEditDocument* document = m.mDocumentManager ? m.mDocumentManager->ActiveDocument() : nullptr;
    if (!document || !document->SynEdit())
        return;
    // A C++ header or any other text is no script: it stays out of the script index.
    if (!IsCheckableScript(*document)) {
        ClearCheckResults();
        m.ListBoxCheckResults->addItem(NotAScriptText);
        ShowCheckResults();
        return;
    }
    if (!document->IsUntitled())
        m.mProjectController->IndexDirectoryForFile(document->FileName());
    m.mDocumentManager->UpdateActiveDocumentInIndex();
    m.RefreshClassTree();
    m.LocateActiveDocumentInClassTree();

    TQNScriptChecker checker(m.mProjectIndex.get());
    document->SetCheckResults(std::make_unique<TQNScriptDiagnosticList>(
        checker.CheckText(document->IndexFileName(), document->SynEdit()->Text())));
    PopulateCheckResults(document);
    ShowCheckResults();
}

void TQNMainBuildController::btnCloseCheckResultsClick()
{
    TfrmMain& m = *mMainForm;
    TQNSynEditDocument* document = m.mDocumentManager ? m.mDocumentManager->ActiveDocument() : nullptr;
    if (document && (!m.OutputPageControl || m.OutputPageControl->currentWidget() == m.tsCheckResults))
        document->HideCheckResults();
    HideBottomOutput();
}

void TQNMainBuildController::ListBoxCheckResultsDblClick()
{
    TfrmMain& m = *mMainForm;
    const QListWidgetItem* item = m.ListBoxCheckResults->currentItem();
    if (!item || !m.mDocumentManager || !m.mDocumentManager->ActiveDocument())
        return;
    const QVariant line = item->data(FindingLineRole);
    if (!line.isValid())
        return;
    m.mDocumentManager->GoToActiveLocationWithHistory(line.toInt(), item->data(FindingColumnRole).toInt());
    m.FocusActiveEditor();
}
