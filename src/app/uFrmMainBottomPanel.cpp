// The main window's lower region: the workspace that stacks the editor area over the bottom
// output panel (Check Results, Build Output, Packages) with a 3-pixel splitter between them. The
// build controller builds the panel's pages and runs them.
#include "uFrmMain.h"


#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

void TfrmMain::CreateWorkspace(QWidget* AEditorHost)
{
    pnlMainWorkspace = new QWidget(this);
    pnlMainWorkspace->setObjectName(QStringLiteral("pnlMainWorkspace"));
    EsTransparentSplitter2 = new QSplitter(Qt::Vertical, pnlMainWorkspace);
    EsTransparentSplitter2->setObjectName(QStringLiteral("EsTransparentSplitter2"));
    EsTransparentSplitter2->setHandleWidth(TQNMainWindowSettings::BottomSplitterHeight);
    EsTransparentSplitter2->setChildrenCollapsible(false);
    auto* workspaceLayout = new QVBoxLayout(pnlMainWorkspace);
    workspaceLayout->setContentsMargins(0, 0, 0, 0);
    workspaceLayout->setSpacing(0);
    workspaceLayout->addWidget(EsTransparentSplitter2);

    pnlMainEditorArea = new QWidget(EsTransparentSplitter2);
    pnlMainEditorArea->setObjectName(QStringLiteral("pnlMainEditorArea"));
    auto* editorLayout = new QHBoxLayout(pnlMainEditorArea);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    editorLayout->addWidget(AEditorHost);
    EsTransparentSplitter2->addWidget(pnlMainEditorArea);
    // The build controller builds the panel's pages.
    PanelCheckResults = new QWidget(EsTransparentSplitter2);
    PanelCheckResults->setObjectName(QStringLiteral("PanelCheckResults"));
    EsTransparentSplitter2->addWidget(PanelCheckResults);
    EsTransparentSplitter2->setStretchFactor(0, 1);
    EsTransparentSplitter2->setStretchFactor(1, 0);
    setCentralWidget(pnlMainWorkspace);
}
