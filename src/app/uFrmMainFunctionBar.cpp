// The main window's function-key bar along its bottom edge: the panel the function-bar
// controller builds its buttons in.
#include "uFrmMain.h"

#include <QVBoxLayout>

namespace {

constexpr int FunctionKeyBarHeight = 24;

} // namespace

void TfrmMain::CreateFunctionKeyBar()
{
    // The bar goes under whatever the window's centre holds.
    auto* host = new QWidget(this);
    host->setObjectName(QStringLiteral("pnlMainHost"));
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (QWidget* centre = takeCentralWidget())
        layout->addWidget(centre, 1);
    CmdButtonsPanel = new QWidget(host);
    CmdButtonsPanel->setObjectName(QStringLiteral("CmdButtonsPanel"));
    CmdButtonsPanel->setFixedHeight(FunctionKeyBarHeight);
    layout->addWidget(CmdButtonsPanel);
    setCentralWidget(host);
}
