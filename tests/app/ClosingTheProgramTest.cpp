// Closing the main window ends the program, whatever tool windows were opened, closed or left
// open before, and in whatever order: the event loop the program runs ends, and no window is
// left on screen.
#include "IndexingDone.h"
#include "QNMainClassTreeController.h"
#include "QNMainFindReferences.h"
#include "QNMainToolsController.h"
#include "WindowGame.h"
#include "uFrmClassDescendants.h"
#include "uFrmCurveEditor.h"
#include "uFrmFindReferences.h"
#include "uFrmMain.h"
#include "uFrmResourceBrowser.h"
#include "uFrmWindowInspector.h"
#include "uQNClassTree.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

enum class TTool { Inspector, Browser, CurveEditor, FindReferences, Descendants };

struct TStep {
    TTool Tool;
    bool bOpen; // else the tool window is closed again
};

class ClosingTheProgram : public ::testing::Test {
protected:
    // The main window on the game with the menu class open, shown.
    void Start()
    {
        const QString menu =
            mGame.AddClass(QStringLiteral("TestMenu"), QStringLiteral("class TestMenu extends Window;\n"
                                                                      "event InitWindow()\n{\n}\n"));
        mWindow = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-root=") + mGame.Root(), menu});
        ASSERT_TRUE(WaitForIndexingDoneReport(*mWindow));
        mWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mWindow.get()));
    }

    // The class tree's pop-up command (by the start of its caption) on the menu class.
    void TreeCommand(const char* ACaption)
    {
        mWindow->ClassTreeController()->ClassTree()->LocateClass(QStringLiteral("TestMenu"));
        QMenu* popup = mWindow->ClassTreeController()->ClassTreePopup();
        Q_EMIT popup->aboutToShow();
        QAction* command = nullptr;
        for (QAction* action : popup->actions())
            if (action->text().startsWith(QString::fromLatin1(ACaption)))
                command = action;
        ASSERT_TRUE(command && command->isEnabled()) << ACaption;
        command->trigger();
    }

    QWidget* ToolWindow(TTool ATool) const
    {
        switch (ATool) {
        case TTool::Inspector:
            return mWindow->ToolsController()->WindowInspectorForm();
        case TTool::Browser:
            return mWindow->ToolsController()->ResourceBrowserForm();
        case TTool::FindReferences:
            return mWindow->FindReferences()->FindReferencesForm();
        case TTool::Descendants:
            return mWindow->ClassTreeController()->ClassDescendantsForm();
        case TTool::CurveEditor:
            break;
        }
        return nullptr;
    }

    void Open(TTool ATool)
    {
        switch (ATool) {
        case TTool::Inspector:
            TreeCommand("Open &Window Inspector");
            break;
        case TTool::Browser:
            mWindow->ToolsController()->mnuToolsResourceBrowserClick();
            break;
        case TTool::FindReferences:
            TreeCommand("Find &References");
            break;
        case TTool::Descendants:
            TreeCommand("Collect &Descendants");
            break;
        case TTool::CurveEditor: {
            // The curve editor is modal: the user closes it before anything else can be done.
            bool bShown = false;
            QTimer::singleShot(0, [&bShown] {
                if (auto* editor = qobject_cast<TfrmCurveEditor*>(QApplication::activeModalWidget())) {
                    bShown = editor->isVisible();
                    editor->close();
                }
            });
            mWindow->ToolsController()->mnuToolsCurveEditorClick();
            EXPECT_TRUE(bShown);
            return;
        }
        }
        QWidget* window = ToolWindow(ATool);
        ASSERT_TRUE(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void Close(TTool ATool)
    {
        QWidget* window = ToolWindow(ATool);
        ASSERT_TRUE(window);
        window->close();
        EXPECT_FALSE(window->isVisible());
    }

    TWindowGame mGame;
    std::unique_ptr<TfrmMain> mWindow;
};

// Mended: a tool window that only hides on closing (the resource browser) made the program
// stay after its main window closed, with the Window Inspector on screen and no way out.
TEST_F(ClosingTheProgram, TheEventLoopEndsWithTheMainWindowWhateverToolWindowsWereOpen)
{
    using enum TTool;
    const struct {
        const char* Case;
        std::vector<TStep> Steps;
    } cases[] = {
        {"the inspector, then the browser", {{Inspector, true}, {Browser, true}}},
        {"the browser, then the inspector", {{Browser, true}, {Inspector, true}}},
        {"the inspector, the browser closed again", {{Inspector, true}, {Browser, true}, {Browser, false}}},
        {"the inspector alone", {{Inspector, true}}},
        {"the browser alone", {{Browser, true}}},
        {"every tool window, the curve editor between",
         {{FindReferences, true}, {Browser, true}, {CurveEditor, true}, {Descendants, true}, {Inspector, true}}},
        {"Find References and Class Descendants, the first closed again",
         {{Descendants, true}, {FindReferences, true}, {Descendants, false}}},
        {"every tool window opened and closed again",
         {{Inspector, true},
          {Browser, true},
          {FindReferences, true},
          {Descendants, true},
          {Browser, false},
          {Inspector, false},
          {Descendants, false},
          {FindReferences, false},
          {CurveEditor, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Start();
        if (HasFatalFailure())
            return;
        for (const TStep& step : c.Steps) {
            if (step.bOpen)
                Open(step.Tool);
            else
                Close(step.Tool);
            if (HasFatalFailure())
                return;
        }
        std::vector<QPointer<QWidget>> tools;
        for (const TTool tool : {Inspector, Browser, FindReferences, Descendants})
            tools.push_back(ToolWindow(tool));

        // The user closes the main window through the window system, as its close button does.
        bool bTimedOut = false;
        QTimer::singleShot(0, mWindow.get(), [this] { mWindow->windowHandle()->close(); });
        QTimer closeStuck;
        closeStuck.setSingleShot(true);
        QObject::connect(&closeStuck, &QTimer::timeout, [&bTimedOut] {
            bTimedOut = true;
            QCoreApplication::exit(1);
        });
        closeStuck.start(10000);
        const int code = QApplication::exec();
        EXPECT_FALSE(bTimedOut) << "the program goes on without its main window";
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(mWindow->isVisible());
        for (const QPointer<QWidget>& tool : tools) {
            if (tool) {
                EXPECT_FALSE(tool->isVisible()) << tool->objectName().toStdString() << " is left on screen";
            }
        }
        mWindow.reset();
    }
}

} // namespace
