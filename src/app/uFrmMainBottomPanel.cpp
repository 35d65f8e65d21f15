// The main window's lower region: the workspace that stacks the editor area over the bottom
// output panel (Check Results, Build Output, Packages) with a 3-pixel splitter between them,
// and the controls of that panel as the window is designed. The build controller configures
// and runs them.
#include "uFrmMain.h"


#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int PackagesButtonBarHeight = 32;

QWidget* MakePage(QTabWidget* Pages, const char* Name)
{
    auto* page = new QWidget(Pages);
    page->setObjectName(QLatin1String(Name));
    return page;
}

QVBoxLayout* FillingLayout(QWidget* Host)
{
    auto* layout = new QVBoxLayout(Host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

void TfrmMain::CreateWorkspace(QWidget* AEditorHost)
{
    pnlMainWorkspace = new QWidget(this);
    pnlMainWorkspace->setObjectName(QStringLiteral("pnlMainWorkspace"));
    EsTransparentSplitter2 = new QSplitter(Qt::Vertical, pnlMainWorkspace);
    EsTransparentSplitter2->setObjectName(QStringLiteral("EsTransparentSplitter2"));
    EsTransparentSplitter2->setHandleWidth(TQNMainWindowSettings::BottomSplitterHeight);
    EsTransparentSplitter2->setChildrenCollapsible(false);
    FillingLayout(pnlMainWorkspace)->addWidget(EsTransparentSplitter2);

    pnlMainEditorArea = new QWidget(EsTransparentSplitter2);
    pnlMainEditorArea->setObjectName(QStringLiteral("pnlMainEditorArea"));
    auto* editorLayout = new QHBoxLayout(pnlMainEditorArea);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    editorLayout->addWidget(AEditorHost);
    EsTransparentSplitter2->addWidget(pnlMainEditorArea);
    CreateBottomPanel();
    EsTransparentSplitter2->addWidget(PanelCheckResults);
    EsTransparentSplitter2->setStretchFactor(0, 1);
    EsTransparentSplitter2->setStretchFactor(1, 0);
    setCentralWidget(pnlMainWorkspace);
}

void TfrmMain::CreateBottomPanel()
{
    PanelCheckResults = new QWidget(EsTransparentSplitter2);
    PanelCheckResults->setObjectName(QStringLiteral("PanelCheckResults"));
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
    lblUccPackagesError->setTextFormat(Qt::PlainText);
    lblUccPackagesError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblUccPackagesError->setContentsMargins(6, 4, 6, 4);
    lblUccPackagesError->hide();
    packagesLayout->addWidget(lblUccPackagesError);
    vstUccPackages = new QTreeView(PackagesHostPanel);
    vstUccPackages->setObjectName(QStringLiteral("vstUccPackages"));
    packagesLayout->addWidget(vstUccPackages, 1);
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
    buttons->addStretch(1);
    packagesLayout->addWidget(pnlUccPackagesButtons);
    OutputPageControl->addTab(tsPackages, QStringLiteral("Packages"));

    PopupUccPriority = new QMenu(this);
    PopupUccPriority->setObjectName(QStringLiteral("PopupUccPriority"));
    auto* group = new QActionGroup(PopupUccPriority);
    group->setExclusive(true);
    const struct {
        QAction** Action;
        const char* Name;
        const char* Caption;
    } items[] = {
        {&mnuUccPriorityNormal, "mnuUccPriorityNormal", "&Normal"},
        {&mnuUccPriorityAboveNormal, "mnuUccPriorityAboveNormal", "&Above normal"},
        {&mnuUccPriorityHigh, "mnuUccPriorityHigh", "&High"},
        {&mnuUccPriorityRealtime, "mnuUccPriorityRealtime", "&Real-time"},
    };
    int tag = 0;
    for (const auto& item : items) {
        QAction* action = PopupUccPriority->addAction(QString::fromLatin1(item.Caption));
        action->setObjectName(QLatin1String(item.Name));
        action->setCheckable(true);
        action->setData(tag++);
        group->addAction(action);
        *item.Action = action;
    }
}
