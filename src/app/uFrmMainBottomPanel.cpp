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
    splBottomPanel = new QSplitter(Qt::Vertical, pnlMainWorkspace);
    splBottomPanel->setObjectName(QStringLiteral("splBottomPanel"));
    splBottomPanel->setHandleWidth(TQNMainWindowSettings::BottomSplitterHeight);
    splBottomPanel->setChildrenCollapsible(false);
    auto* workspaceLayout = new QVBoxLayout(pnlMainWorkspace);
    workspaceLayout->setContentsMargins(0, 0, 0, 0);
    workspaceLayout->setSpacing(0);
    workspaceLayout->addWidget(splBottomPanel);

    pnlMainEditorArea = new QWidget(splBottomPanel);
    pnlMainEditorArea->setObjectName(QStringLiteral("pnlMainEditorArea"));
    auto* editorLayout = new QHBoxLayout(pnlMainEditorArea);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    editorLayout->addWidget(AEditorHost);
    splBottomPanel->addWidget(pnlMainEditorArea);
    // The build controller builds the panel's pages.
    PanelCheckResults = new QWidget(splBottomPanel);
    PanelCheckResults->setObjectName(QStringLiteral("PanelCheckResults"));
    splBottomPanel->addWidget(PanelCheckResults);
    splBottomPanel->setStretchFactor(0, 1);
    splBottomPanel->setStretchFactor(1, 0);
    setCentralWidget(pnlMainWorkspace);
}
