// The main window's function-key bar along its bottom edge, and the actions of the function-bar
// controller; their texts, hints and shortcuts are the controller's (ConfigureActions,
// ConfigureFunctionKeyBar).
#include "uFrmMain.h"

#include "QNMainFunctionBarController.h"

#include <QAction>
#include <QFrame>
#include <QToolButton>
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
    for (std::size_t i = 0; i < mFunctionKeyButtons.size(); ++i) {
        auto* button = new QToolButton(CmdButtonsPanel);
        button->setObjectName(QStringLiteral("btnFuncF%1").arg(i + 1));
        mFunctionKeyButtons[i] = button;
        if (i < mFunctionKeySeparators.size()) {
            auto* separator = new QFrame(CmdButtonsPanel);
            separator->setObjectName(QStringLiteral("shpFuncSep%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            separator->setFrameShape(QFrame::VLine);
            separator->setFrameShadow(QFrame::Sunken);
            mFunctionKeySeparators[i] = separator;
        }
    }
}

void TfrmMain::CreateFunctionBarActions()
{
    auto add = [this](QAction*& Action, const char* Name, auto Handler) {
        Action = new QAction(this);
        Action->setObjectName(QString::fromLatin1(Name));
        Action->setShortcutContext(Qt::WindowShortcut);
        connect(Action, &QAction::triggered, this, [this, Handler] {
            if (mFunctionBarController)
                (mFunctionBarController.get()->*Handler)();
        });
        addAction(Action);
    };
    add(actSearchToggle, "actSearchToggle", &TQNMainFunctionBarController::ToggleCodeSearch);
    add(actFunctionHelp, "actFunctionHelp", &TQNMainFunctionBarController::ShowFunctionKeyHelp);
    add(actFindPreviousSelectedWord, "actFindPreviousSelectedWord",
        &TQNMainFunctionBarController::SendShiftF3ToActiveEditor);
    add(actActivateMainMenu, "actActivateMainMenu", &TQNMainFunctionBarController::ActivateMainMenu);
}
