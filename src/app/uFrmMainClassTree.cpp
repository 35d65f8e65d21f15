// The main window's class-tree panel: the splitter left of the editor host, the empty panel the
// class-tree controller builds its controls in, and Focus Class Tree (F6).
#include "uFrmMain.h"

#include <QAction>
#include <QSplitter>

void TfrmMain::CreateClassTreePanel()
{
    splClassTree = new QSplitter(Qt::Horizontal, this);
    splClassTree->setObjectName(QStringLiteral("splClassTree"));
    splClassTree->setChildrenCollapsible(false);
    splClassTree->setHandleWidth(4);

    // Hidden until the tree is configured.
    TreePanel = new QWidget(splClassTree);
    TreePanel->setObjectName(QStringLiteral("TreePanel"));
    TreePanel->setMinimumWidth(60);
    TreePanel->hide();

    actFocusClassTree = new QAction(QStringLiteral("Focus Class &Tree"), this);
    actFocusClassTree->setObjectName(QStringLiteral("actFocusClassTree"));
    actFocusClassTree->setShortcut(Qt::Key_F6);
    actFocusClassTree->setShortcutContext(Qt::WindowShortcut);
    addAction(actFocusClassTree);
}
