// The class tree's "Open Window Inspector" over the main window: the command analyses the
// editor's current text, logs the findings to Build Output and shows the inspector, whose rows
// open the script again, or offer a new analysis once the script has changed.

#include "../inspector_ui/WindowInspectorTestSupport.h"
#include "EditorLines.h"
#include "IndexingDone.h"
#include "QNCodeEditor.h"
#include "QNPathKey.h"
#include "QNPrompt.h"
#include "QNProjectIndexerWorker.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "WindowGame.h"
#include "uFraBuildOutput.h"
#include "QNMainToolsController.h"
#include "QNMainBuildController.h"
#include "QNMainClassTreeController.h"
#include "uFrmMain.h"
#include "uFrmWindowInspector.h"
#include "uQNClassTree.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

// The fixture builds a game folder holding a window class TestMenu and a plain TestActor, starts
// the main window on it with the menu script open, and waits until indexing is reported done. Its
// helpers focus a class in the class tree, fire the pop-up's aboutToShow so the command's enabled
// state is worked out for that class, trigger the command, and return only the Build Output lines
// that the run added. The tests check that the command is offered for window classes only, reads
// the editor's unsaved text, logs its findings and reuses one inspector whose go-to rows move the
// caret in the script. The derived fixture records every prompt and answers it with Answer, so a
// go-to made after an edit can be followed through its rebuild offer. kMenuOnDisk is the saved
// text, with one child, winA.
const char* const kMenuOnDisk = R"(class TestMenu extends Window;

var Window winA;

event InitWindow()
{
    winA = NewChild(class'Window');
}
)";

// What the user has typed but not saved: a second child and a call the analysis cannot follow.
const char* const kMenuEdited = R"(class TestMenu extends Window;

var Window winA;
var TextWindow winB;

event InitWindow()
{
    winA = NewChild(class'Window');
    winB = TextWindow(NewChild(class'TextWindow'));
    NewChild();
}
)";

// A menu with a place in its own script for every go-to of the inspector.
const char* const kMenuTraced = R"(class TestMenu extends Window;

var Window winA;

event InitWindow()
{
    winA = NewChild(class'Window');
    SetBackground(Texture'TestUI.Back');
    SetSize(200, 100);
}

event DrawWindow(GC gc)
{
    gc.DrawIcon(0, 0, Texture'TestUI.Icon');
}
)";

// Compared word for word with the recorded prompts, so this text must match what the application
// asks.
const QString kOutdatedPrompt =
    S("The Window Inspector view is outdated: a script it was built from has changed. Rebuild the view now?");

class WindowInspectorCommand : public ::testing::Test {
protected:
    // The classes are added before TfrmMain is built because the window indexes the root it is
    // given on start-up, and passing mMenuPath opens the script in a tab, which MenuEditor needs.
    // A failed ASSERT here stops the test before its body runs.
    void SetUp() override
    {
        // AddClass returns the script's path, which is kept so the open document can be found by
        // its key path.
        mMenuPath = mGame.AddClass(S("TestMenu"), S(kMenuOnDisk));
        mGame.AddClass(S("TestActor"), S("class TestActor extends Object;\n"));
        mWindow = std::make_unique<TfrmMain>(QStringList{S("-root=") + mGame.Root(), mMenuPath});
        ASSERT_TRUE(WaitForIndexingDoneReport(*mWindow));
        // Counts only items whose bAdded flag is set, so a class present in the tree but not added
        // does not pass.
        ASSERT_TRUE(HasClass(S("TestMenu")));
    }
    bool HasClass(const QString& AName) const
    {
        for (const auto& item : mWindow->ClassTreeController()->ClassTree()->Items())
            if (item->bAdded && item->ClassName == AName)
                return true;
        return false;
    }
    QAction* Command() const
    {
        // Found by object name, so it is null if the pop-up has no such action; the first test
        // checks this before using it.
        return mWindow->ClassTreeController()->ClassTreePopup()->findChild<QAction*>(
            S("mnuClassTreeOpenWindowInspector"));
    }
    // Focuses the class in the tree and prepares the pop-up as its showing does.
    bool CommandEnabledFor(const QString& AClassName)
    {
        // Makes the class the tree's current item, which is what the pop-up and the command act
        // on.
        mWindow->ClassTreeController()->ClassTree()->LocateClass(AClassName);
        // Runs whatever the pop-up does before it is shown; without it, isEnabled would still hold
        // the state worked out for the class focused before.
        Q_EMIT mWindow->ClassTreeController()->ClassTreePopup()->aboutToShow();
        return Command()->isEnabled();
    }
    // The Build Output lines the command adds.
    QStringList RunCommand()
    {
        // Snapshot of the log before the run, used to cut off everything already there.
        const QStringList before = EditorLines(*mWindow->BuildController()->BuildOutputFrame()->Editor());
        Command()->trigger();
        QStringList after = EditorLines(*mWindow->BuildController()->BuildOutputFrame()->Editor());
        // The log's last line is the empty one the next line fills.
        after = after.mid(before.size() - 1);
        // The trailing empty line waits for the next output and is not part of the run; when
        // nothing is written, [""] becomes empty, which NothingFocusedDoesNothing relies on.
        if (!after.isEmpty() && after.last().isEmpty())
            after.removeLast();
        return after;
    }
    TQNCodeEditor* MenuEditor() const
    {
        // Dereferences the document found for the menu's path, so it must only be called while the
        // script is open in a tab.
        return mWindow->DocumentManager()->FindDocument(QNKeyPath(mMenuPath))->Editor();
    }
    QString Caret() const
    {
        const TQNBufferCoord at = MenuEditor()->CaretXY();
        // Gives "Line:Char", the same form that At yields, so a caret and a place in the text
        // compare as strings.
        return QStringLiteral("%1:%2").arg(at.Line).arg(at.Char);
    }
    // Selects the control's row of the inspector as the user does.
    void SelectControl(TfrmWindowInspector& Inspector, const QString& RowText) const
    {
        // HierarchyIndex finds the row by its displayed text, for example "wina: Window". The
        // ASSERT below returns only from this helper; the calling test goes on.
        const QModelIndex row = HierarchyIndex(Inspector.HierarchyTree(), RowText);
        ASSERT_TRUE(row.isValid()) << RowText.toStdString();
        // Making the row current is what sets the inspector's selected node, which the go-to
        // buttons then act on.
        Inspector.HierarchyTree()->setCurrentIndex(row);
    }

    // Declared first, so the unique_ptr below is destroyed before the game folder it was started
    // on.
    TWindowGame mGame;
    QString mMenuPath;
    std::unique_ptr<TfrmMain> mWindow;
};

} // namespace

TEST_F(WindowInspectorCommand, OfferedForWindowClassesOnly)
{
    ASSERT_NE(Command(), nullptr);
    const QList<QAction*> items = mWindow->ClassTreeController()->ClassTreePopup()->actions();
    ASSERT_GE(items.size(), 2);
    // Index 1 of the pop-up's actions, which the message describes as right after Open Class.
    EXPECT_EQ(items[1]->text(), S("Open &Window Inspector")) << "right after Open Class";
    EXPECT_TRUE(CommandEnabledFor(S("TestMenu")));
    // Window and TextWindow come from the game set up by TWindowGame; TestActor and Object are not
    // descendants of Window and must leave the command disabled.
    EXPECT_TRUE(CommandEnabledFor(S("Window")));
    EXPECT_TRUE(CommandEnabledFor(S("TextWindow")));
    EXPECT_FALSE(CommandEnabledFor(S("TestActor")));
    EXPECT_FALSE(CommandEnabledFor(S("Object")));
}

TEST_F(WindowInspectorCommand, AnalysesTheUnsavedTextAndLogsItsFindings)
{
    ASSERT_TRUE(CommandEnabledFor(S("TestMenu")));
    // Replaces the editor text without saving, so the analysis can only have seen winB through the
    // editor.
    MenuEditor()->SetText(S(kMenuEdited));
    ASSERT_TRUE(MenuEditor()->Modified());

    const QStringList lines = RunCommand();
    const QString edited = S(kMenuEdited);
    // The run writes a blank line, three header lines, one warning for the bare NewChild() and a
    // summary. "3 controls" counts Self plus winA and winB. The warning's place is At's "line:col"
    // with the colon turned into a comma, giving path(line,col).
    EXPECT_EQ(lines, (QStringList{
                         QString(),
                         S("> Window Inspector: TestMenu"),
                         S("> Static source analysis: control hierarchy, creation paths, property history, draw "
                           "commands and resource references."),
                         S("> Runtime-only objects, calls and unresolved conditions are reported as diagnostics "
                           "instead of being rendered."),
                         mMenuPath + S("(%1): Window Inspector Warning: NewChild() has no recognizable class argument.")
                                         .arg(At(edited, S("NewChild();")).replace(QLatin1Char(':'), QLatin1Char(','))),
                         S("> Inspector result: 3 controls, 0 draw commands, 0 information, 1 warnings, 0 errors."),
                     }));
    // Either the page shown is the Build Output frame itself or the frame sits inside it.
    EXPECT_TRUE(mWindow->BuildController()->OutputPages()->currentWidget()->isAncestorOf(
                    mWindow->BuildController()->BuildOutputFrame()) ||
                mWindow->BuildController()->OutputPages()->currentWidget() ==
                    mWindow->BuildController()->BuildOutputFrame())
        << "the log is the page shown";

    // Null until the command first runs, as NothingFocusedDoesNothing checks.
    TfrmWindowInspector* inspector = mWindow->ToolsController()->WindowInspectorForm();
    ASSERT_NE(inspector, nullptr);
    EXPECT_TRUE(inspector->isVisible());
    EXPECT_EQ(inspector->windowTitle(), S("Window Inspector - TestMenu"));
    ASSERT_NE(inspector->Model(), nullptr);
    // Control names come out lower-cased, so winA is listed as wina.
    EXPECT_EQ(ChildNames(*inspector->Model()->Root), (QStringList{S("wina"), S("winb")}));
    EXPECT_TRUE(MenuEditor()->Modified()) << "nothing was saved";

    // Saved as written, the text has no second child: a second run analyses the file as it is
    // now edited again, and the same inspector shows it.
    MenuEditor()->SetText(S(kMenuOnDisk));
    RunCommand();
    // The second run keeps the same form pointer and replaces only its model.
    EXPECT_EQ(mWindow->ToolsController()->WindowInspectorForm(), inspector) << "one inspector for the run";
    EXPECT_EQ(ChildNames(*inspector->Model()->Root), QStringList{S("wina")});
}

TEST_F(WindowInspectorCommand, ADiagnosticWithoutFileIsLoggedWithoutPlace)
{
    // Offered while the saved class is a window; the unsaved text says otherwise.
    ASSERT_TRUE(CommandEnabledFor(S("TestMenu")));
    // The indexed, saved class is still a window, so the command stays enabled, but the text being
    // analysed extends Object.
    MenuEditor()->SetText(S("class TestMenu extends Object;\n"));
    const QStringList lines = RunCommand();
    // Six lines: blank, three header lines, the error and the summary. The error has no file, so
    // it is printed without the "path(line,col): " prefix.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[4],
              S("Window Inspector Error: The selected class is not a descendant of Extension.Window: TestMenu"));
    EXPECT_EQ(lines[5], S("> Inspector result: 0 controls, 0 draw commands, 0 information, 0 warnings, 1 errors."));
    // The inspector is still created and shown, with every count at zero.
    EXPECT_EQ(mWindow->ToolsController()->WindowInspectorForm()->InspectorInfoLabel()->text(),
              S("0 controls, 0 property assignments, 0 draw commands, 0 resource references"));
}

TEST_F(WindowInspectorCommand, NothingFocusedDoesNothing)
{
    // An invalid current index leaves the command no class to act on.
    mWindow->ClassTreeController()->ClassTree()->Tree()->setCurrentIndex(QModelIndex());
    const QStringList lines = RunCommand();
    EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    // No inspector is created when the command has nothing to do.
    EXPECT_EQ(mWindow->ToolsController()->WindowInspectorForm(), nullptr);
}

TEST_F(WindowInspectorCommand, TheInspectorsRowsOpenTheScriptThere)
{
    ASSERT_TRUE(CommandEnabledFor(S("TestMenu")));
    RunCommand();
    TfrmWindowInspector* inspector = mWindow->ToolsController()->WindowInspectorForm();
    ASSERT_NE(inspector, nullptr);
    const QString text = S(kMenuOnDisk);
    const auto caret = [this] {
        const TQNBufferCoord at = MenuEditor()->CaretXY();
        return QStringLiteral("%1:%2").arg(at.Line).arg(at.Char);
    };

    MenuEditor()->SetCaretXY({1, 5});
    inspector->GoToClassButton()->click();
    EXPECT_EQ(caret(), At(text, S("TestMenu"))) << "the class declaration";

    QTreeView* hierarchy = inspector->HierarchyTree();
    // Row 0 at the top is the root (Self); its first child is wina, the control created by
    // NewChild.
    hierarchy->setCurrentIndex(hierarchy->model()->index(0, 0, hierarchy->model()->index(0, 0)));
    ASSERT_EQ(inspector->SelectedNode()->Name, S("wina"));
    inspector->GoToCreationButton()->click();
    EXPECT_EQ(caret(), At(text, S("NewChild"))) << "the creating call";
    // Still one document: the go-to reuses the tab that SetUp opened.
    EXPECT_EQ(mWindow->DocumentManager()->DocumentCount(), 1) << "the open tab is reused";
}

// The prompts shown, each answered with Answer.
class WindowInspectorOutdated : public WindowInspectorCommand {
protected:
    // Answer and Prompts are declared before mPrompts, so both exist when the handler built from
    // this starts reading and writing them. The handler stays installed for the fixture's
    // lifetime.
    TQNPromptButton Answer = pbNo;
    QStringList Prompts;
    TQNScopedPromptHandler mPrompts{[this](TQNPromptKind, const QString& Text, unsigned Buttons) {
        // Every prompt of this kind must offer exactly Yes and No.
        EXPECT_EQ(Buttons, unsigned(pbYes | pbNo)) << Text.toStdString();
        Prompts.append(Text);
        return Answer;
    }};
};

// For each of eight ways in, checks four steps. An unchanged script opens at once. After an edit,
// No neither jumps nor rebuilds. Yes rebuilds and keeps the selected control but does not jump.
// The next try jumps to the place moved down by the edit.
TEST_F(WindowInspectorOutdated, AGoToAfterAnEditOfTheScriptOffersARebuildAndThenOpensTheNewLine)
{
    // Builds a way in that shows the page with index Page and double-clicks either the first row
    // or, with bLastRow, the last row of that page's tree.
    const auto onPage = [](int Page, QTreeView* (TfrmWindowInspector::*Tree)() const, bool bLastRow = false) {
        return [=](TfrmWindowInspector& Inspector) {
            Inspector.InspectorPages()->setCurrentIndex(Page);
            QTreeView* tree = (Inspector.*Tree)();
            DoubleClick(tree, tree->model()->index(bLastRow ? tree->model()->rowCount() - 1 : 0, 0));
        };
    };
    struct GoTo {
        const char* Name;
        const char* Control; // the hierarchy row selected first
        std::function<void(TfrmWindowInspector&)> Take;
    };
    // Class-level ways in start from the Self row, and ways tied to a control start from wina.
    const GoTo entrances[] = {
        {"Go to Class", "Self: TestMenu", [](TfrmWindowInspector& Inspector) { Inspector.GoToClassButton()->click(); }},
        {"Go to Creation", "wina: Window",
         [](TfrmWindowInspector& Inspector) { Inspector.GoToCreationButton()->click(); }},
        {"Last Assignment", "Self: TestMenu",
         [](TfrmWindowInspector& Inspector) { Inspector.GoToLastAssignmentButton()->click(); }},
        {"hierarchy", "wina: Window",
         [](TfrmWindowInspector& Inspector) {
             DoubleClick(Inspector.HierarchyTree(), HierarchyIndex(Inspector.HierarchyTree(), S("wina: Window")));
         }},
        {"Creation Trace", "Self: TestMenu", onPage(0, &TfrmWindowInspector::CreationTraceTree, true)},
        {"Property History", "Self: TestMenu", onPage(1, &TfrmWindowInspector::PropertyHistoryTree, true)},
        {"Draw Trace", "Self: TestMenu", onPage(2, &TfrmWindowInspector::DrawTraceTree)},
        {"Resources", "Self: TestMenu", onPage(3, &TfrmWindowInspector::ResourcesTree)},
    };
    // Where the caret waits: a blank line, before and after the edit, that no go-to opens.
    const TQNBufferCoord away{1, 2};
    const QString awayText = S("2:1");
    ASSERT_TRUE(CommandEnabledFor(S("TestMenu")));
    for (const GoTo& entrance : entrances) {
        SCOPED_TRACE(entrance.Name);
        // Reset on every pass because the pass before left the text three lines longer.
        MenuEditor()->SetText(S(kMenuTraced));
        RunCommand();
        TfrmWindowInspector& inspector = *mWindow->ToolsController()->WindowInspectorForm();
        // Lets events left pending by the run be handled before a row is selected.
        QApplication::processEvents();
        SelectControl(inspector, S(entrance.Control));
        // Prompts are cleared here, so the counts below belong to this pass only.
        Prompts.clear();

        MenuEditor()->SetCaretXY(away);
        entrance.Take(inspector);
        // Remembered so the jump after the rebuild can be checked against it, moved three lines
        // down.
        const TQNBufferCoord place = MenuEditor()->CaretXY();
        ASSERT_NE(Caret(), awayText) << "an unchanged script is opened at once";
        EXPECT_TRUE(Prompts.isEmpty());

        // Three lines above the whole class: every place of the view has moved.
        MenuEditor()->SetText(S("\n\n\n") + S(kMenuTraced));
        MenuEditor()->SetCaretXY(away);
        // Kept to tell whether a later answer replaced the model object.
        const TQNWindowDesignModel* shown = inspector.Model();
        Answer = pbNo;
        entrance.Take(inspector);
        EXPECT_EQ(Prompts, QStringList{kOutdatedPrompt});
        EXPECT_EQ(Caret(), awayText) << "No does not jump";
        EXPECT_EQ(inspector.Model(), shown) << "No leaves the view";

        Answer = pbYes;
        entrance.Take(inspector);
        EXPECT_EQ(Prompts.size(), 2);
        EXPECT_EQ(Caret(), awayText) << "Yes rebuilds, it does not jump";
        EXPECT_NE(inspector.Model(), shown);
        // After the rebuild the same control row is selected again, found by its text.
        EXPECT_EQ(inspector.HierarchyTree()->currentIndex().data().toString(), S(entrance.Control));

        entrance.Take(inspector);
        EXPECT_EQ(Prompts.size(), 2) << "the rebuilt view is current";
        EXPECT_EQ(Caret(), QStringLiteral("%1:%2").arg(place.Line + 3).arg(place.Char)) << "the new line";
    }
}

TEST_F(WindowInspectorOutdated, OnlyTheScriptsTheViewWasBuiltFromCount)
{
    ASSERT_TRUE(CommandEnabledFor(S("TestMenu")));
    MenuEditor()->SetText(S(kMenuTraced));
    RunCommand();
    TfrmWindowInspector& inspector = *mWindow->ToolsController()->WindowInspectorForm();
    SelectControl(inspector, S("wina: Window"));
    // The expected caret, taken from the text the view was built from.
    const QString creation = At(S(kMenuTraced), S("NewChild"));

    // A script the analysis never read is edited: the view is still current.
    const QString other = mGame.AddClass(S("TestOther"), S("class TestOther extends Window;\n"));
    TQNDocument* otherDocument = mWindow->DocumentManager()->OpenFileAt(QNKeyPath(other));
    ASSERT_NE(otherDocument, nullptr);
    otherDocument->Editor()->SetText(S("\n\n\nclass TestOther extends Window;\n"));
    inspector.GoToCreationButton()->click();
    EXPECT_TRUE(Prompts.isEmpty());
    // The go-to switches back to the menu's tab even though the TestOther tab was opened after it.
    EXPECT_EQ(mWindow->DocumentManager()->ActiveDocument(),
              mWindow->DocumentManager()->FindDocument(QNKeyPath(mMenuPath)));
    EXPECT_EQ(Caret(), creation);

    // Undone, an edit leaves the view current too.
    MenuEditor()->SetText(S("\n") + S(kMenuTraced));
    MenuEditor()->SetText(S(kMenuTraced));
    // Moved away so that the following jump can be seen.
    MenuEditor()->SetCaretXY({1, 1});
    inspector.GoToCreationButton()->click();
    EXPECT_TRUE(Prompts.isEmpty());
    EXPECT_EQ(Caret(), creation);

    // Closed without saving, the script reads as the file again, which the view was not built from.
    TQNDocument* menu = mWindow->DocumentManager()->FindDocument(QNKeyPath(mMenuPath));
    // After closing, the script reads as the saved file (kMenuOnDisk), not the kMenuTraced text
    // the view was built from.
    ASSERT_TRUE(mWindow->DocumentManager()->CloseDocument(menu));
    Answer = pbYes;
    // With Yes, this click only rebuilds from the file and opens nothing. The second click opens
    // the file at its own NewChild.
    inspector.GoToCreationButton()->click();
    EXPECT_EQ(Prompts, QStringList{kOutdatedPrompt});
    EXPECT_EQ(mWindow->DocumentManager()->FindDocument(QNKeyPath(mMenuPath)), nullptr) << "nothing opened";
    inspector.GoToCreationButton()->click();
    EXPECT_EQ(Prompts.size(), 1);
    ASSERT_NE(mWindow->DocumentManager()->FindDocument(QNKeyPath(mMenuPath)), nullptr);
    EXPECT_EQ(Caret(), At(S(kMenuOnDisk), S("NewChild"))) << "the place in the file";
}
