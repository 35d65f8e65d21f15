// The class-tree panel over a small game folder written for each test, on the controller with
// the editing services and fakes of the other controllers: the pop-up's commands for each kind
// of node, the search box, Focus Class Tree, and copy, move and delete of a class file through
// the pop-up. On the main window: the tree following the active tab, the check marks of the
// Packages page, a script check, and F11 while the tree has the focus.

#include "../navigation/NavigationTestSupport.h"
#include "EditorWorkbench.h"
#include "FakeMainServices.h"
#include "IndexingDone.h"
#include "QNClassSourceFiles.h"
#include "QNCodeEditor.h"
#include "QNProjectIndex.h"
#include "QNUnansweredPrompts.h"
#include "QNProjectIndexerWorker.h"
#include "QNShowInFileManager.h"
#include "QNSymbols.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUccPackageList.h"
#include "uFrmClassDescendants.h"
#include "uFrmFindReferences.h"
#include "QNMainBuildController.h"
#include "QNMainProjectController.h"
#include "QNMainClassTreeController.h"
#include "QNMainFindReferences.h"
#include "uFrmMain.h"
#include "uQNClassTree.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

// Each test gets a fresh fixture and so a fresh game folder in its own temporary directory. A move
// or delete in one test therefore never reaches the next. The ini names three edit packages, Core,
// Engine and MyMod. Orphan extends MissingBase, which no script declares, so it is the one class
// under the tree's "<parent not found>" category.
class ClassTreeController : public ::testing::Test {
protected:
    ClassTreeController()
    {
        // The root is expanded once, and every script path is built from it. That way the stored
        // paths compare equal to what the controller and the index report; the symbol test checks
        // an expanded SourceFileName against mPawn.
        mRoot = QNExpandSourceFileName(mTemporary.path());
        WriteTextFile(mRoot + QStringLiteral("/System/DeusEx.ini"),
                      "[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=Engine\r\nEditPackages=MyMod\r\n");
        // The hierarchy is Object, then Actor, then MyPawn and GoneLater. That gives Actor exactly
        // two descendants, the count the Collect Descendants test expects.
        Script(QStringLiteral("Core"), QStringLiteral("Object"), "class Object native;\r\n");
        mActor = Script(QStringLiteral("Engine"), QStringLiteral("Actor"), "class Actor extends Object native;\r\n");
        mPawn = Script(QStringLiteral("MyMod"), QStringLiteral("MyPawn"), "class MyPawn extends Actor;\r\n");
        // GoneLater is the class whose file the tests take away: the pop-up test deletes it behind
        // the tree's back, and the move-or-delete test rewrites it before each case.
        mGone = Script(QStringLiteral("MyMod"), QStringLiteral("GoneLater"), "class GoneLater extends Actor;\r\n");
        Script(QStringLiteral("MyMod"), QStringLiteral("Orphan"), "class Orphan extends MissingBase;\r\n");
        WriteTextFile(mRoot + QStringLiteral("/System/ucc.exe"), "");
        // The destination lies under the root but in no package's Classes folder. It is created up
        // front because the folder choice hands it back as the target of copies and moves.
        mDestination = mRoot + QStringLiteral("/Elsewhere");
        QDir().mkpath(mDestination);
    }

    // Script writes "<root>/<package>/Classes/<class>.uc" and returns the path WriteTextFile gives
    // back. Callers keep that path, and writing again with the same names replaces the file's
    // text.
    QString Script(const QString& APackage, const QString& AClass, const QByteArray& AText)
    {
        return WriteTextFile(QStringLiteral("%1/%2/Classes/%3.uc").arg(mRoot, APackage, AClass), AText);
    }

    // The main window over the game folder, with its packages indexed and its class tree built
    // from all of them.
    std::unique_ptr<TfrmMain> OpenWindow()
    {
        // The root reaches the window the way a command line would, as a "-root=" argument.
        auto window = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-root=") + mRoot});
        // EXPECT rather than ASSERT, since the helper must return the window. A failure here is
        // recorded, and the test still gets the window to go on with.
        EXPECT_TRUE(WaitForIndexingDoneReport(*window));
        // A MyPawn node proves two things: indexing reached MyMod, and the tree was built after
        // it.
        EXPECT_NE(FindItem(*window->ClassTreeController(), QStringLiteral("MyPawn")), nullptr);
        return window;
    }

    // The class-tree controller on the editing services and fakes of the other controllers, in a
    // window of the test's own laid out as the main window lays out the panel; the game's
    // packages indexed and the tree built from them.
    struct TTreeBench {
        // Only the class-tree controller is real here. Packages, project scripts, the bottom panel
        // and references are fakes, and they write their calls to Log.
        explicit TTreeBench(const QString& ARoot)
        {
            // The game is indexed before the controller exists, so the RefreshClassTree call at
            // the end builds from a filled index.
            Bench.IndexGame(ARoot);
            // The panel starts hidden. The first test expects the controller's panel to be visible
            // to the window once the tree is configured.
            auto* splitter = new QSplitter(Qt::Horizontal, &Bench.Window);
            auto* panel = new QWidget(splitter);
            panel->hide();
            splitter->addWidget(Bench.Pages);
            Bench.Window.layout()->addWidget(splitter);
            // The F6 action is added to the window so its shortcut can fire while the window is
            // active. The search test triggers it directly and expects the search box to take the
            // focus.
            FocusTree = new QAction(&Bench.Window);
            FocusTree->setShortcut(Qt::Key_F6);
            Bench.Window.addAction(FocusTree);
            // With the link bound to the fake, Find References from the pop-up shows up in Log as
            // ExecuteFindReferencesForSymbol instead of opening a results window.
            ReferencesLink.Bind(&References);
            Controller = std::make_unique<TQNMainClassTreeController>(
                TQNClassTreeControllerParts{&Bench.Window, splitter, panel, FocusTree}, Settings, *Bench.Index,
                *Bench.Documents, Bottom, Packages, Project, ReferencesLink);
            // The tree is configured before its first refresh, as in the main window.
            Controller->ConfigureClassTree();
            Controller->RefreshClassTree();
        }
        // The descendants form and the tree are freed in the destructor body, which runs while
        // every member is still alive.
        ~TTreeBench()
        {
            Controller->FreeClassDescendantsForm();
            Controller->FreeClassTree();
        }

        // Members are destroyed in reverse order of declaration. The controller, declared last,
        // goes first, while the workbench, settings and fakes it refers to still exist.
        TEditorWorkbench Bench;
        TQNMainWindowSettings Settings;
        // Log is declared before the fakes because each fake takes it by reference when
        // constructed, and members are initialised in declaration order.
        TFakeCallLog Log;
        TFakeBottomPanel Bottom{Log};
        TFakePackageBuild Packages{Log};
        TFakeProjectScripts Project{Log};
        TFakeReferenceCommands References{Log};
        TQNControllerLink<IQNReferenceCommands> ReferencesLink;
        QAction* FocusTree = nullptr;
        std::unique_ptr<TQNMainClassTreeController> Controller;
    };

    std::unique_ptr<TTreeBench> OpenTree()
    {
        auto bench = std::make_unique<TTreeBench>(mRoot);
        // This is an EXPECT for the same reason as in OpenWindow: the bench is returned even when
        // MyPawn is missing.
        EXPECT_NE(FindItem(*bench->Controller, QStringLiteral("MyPawn")), nullptr);
        return bench;
    }

    // Only nodes with bAdded count. The first one with a matching class name is returned, and
    // nullptr means the class has left the tree, which the move and delete tests rely on.
    static const TQNClassTreeItem* FindItem(const TQNMainClassTreeController& ATree, const QString& AName)
    {
        for (const auto& item : ATree.ClassTree()->Items())
            if (item->bAdded && item->ClassName == AName)
                return item.get();
        return nullptr;
    }

    static QString FocusedName(const TQNMainClassTreeController& ATree)
    {
        // With no focused node the name is empty, so a comparison fails with a readable value.
        const TQNClassTreeItem* item = ATree.ClassTree()->FocusedItem();
        return item ? item->ClassName : QString();
    }

    // Captions are compared exactly, with the '&' accelerators and the "\tF11" suffix.
    // findChildren searches recursively through the pop-up's QObject children, not only its
    // top-level actions.
    static QAction* Command(const TQNMainClassTreeController& ATree, const QString& ACaption)
    {
        const QList<QAction*> actions = ATree.ClassTreePopup()->findChildren<QAction*>();
        for (QAction* action : actions)
            if (action->text() == ACaption)
                return action;
        ADD_FAILURE() << "no command " << ACaption.toStdString();
        return nullptr;
    }

    // The pop-up's enabled commands, in menu order, after it was prepared for showing.
    static QStringList EnabledCommands(const TQNMainClassTreeController& ATree)
    {
        QMenu* popup = ATree.ClassTreePopup();
        // Emitting aboutToShow runs the pop-up's preparation, which sets each action's enabled
        // state for the focused node, without ever showing the menu.
        Q_EMIT popup->aboutToShow();
        QStringList enabled;
        // A lambda cannot name itself, so it takes itself as ARecurse. A submenu's own entry is
        // counted before its actions, which gives the order "File &Operations", then Copy, Move
        // and Delete.
        const auto collect = [&](const QMenu* AMenu, const auto& ARecurse) -> void {
            for (QAction* action : AMenu->actions()) {
                if (action->isSeparator())
                    continue;
                if (action->isEnabled())
                    enabled << action->text();
                if (action->menu())
                    ARecurse(action->menu(), ARecurse);
            }
        };
        collect(popup, collect);
        return enabled;
    }

    // mTemporary is declared first, so the directory exists before the constructor body reads its
    // path. It is removed, with everything written into it, when the fixture goes.
    QTemporaryDir mTemporary;
    QString mRoot;
    QString mActor;
    QString mPawn;
    QString mGone;
    QString mDestination;
};

} // namespace

TEST_F(ClassTreeController, PopupEnablesTheCommandsTheFocusedNodeAllows)
{
    auto bench = OpenTree();
    TQNMainClassTreeController* tree = bench->Controller.get();
    ASSERT_TRUE(tree->ClassTreePanel()->isVisibleTo(&bench->Bench.Window));
    QTreeView* view = tree->ClassTree()->Tree();
    // Row 0 of the model's top level is the category that holds classes whose parent is unknown.
    const QModelIndex category = view->model()->index(0, 0);
    ASSERT_EQ(category.data().toString(), QStringLiteral("<parent not found>"));
    // GoneLater's file is removed after the tree was built. Its node stays, which lets the table
    // check the commands for a class without a file.
    QFile::remove(mGone);

    const QStringList every = {QStringLiteral("&Open Class"),
                               QStringLiteral("Find &References\tF11"),
                               QStringLiteral("Collect &Descendants..."),
                               QStringLiteral("Show in File &Manager"),
                               QStringLiteral("File &Operations"),
                               QStringLiteral("&Copy File..."),
                               QStringLiteral("&Move File..."),
                               QStringLiteral("&Delete File...")};
    struct Case {
        const char* Name;
        std::function<void()> Focus;
        QStringList Enabled;
    };
    // The expected lists are slices of "every". Actor keeps the first six and loses Move and
    // Delete. GoneLater, without its file, keeps only Open Class, Find References and Collect
    // Descendants. The category and the missing parent enable nothing.
    const Case cases[] = {
        {"the category", [&] { view->setCurrentIndex(category); }, {}},
        {"a missing parent", [&] { view->setCurrentIndex(view->model()->index(0, 0, category)); }, {}},
        {"an Engine class",
         [&] { tree->ClassTree()->LocateClass(QStringLiteral("Actor")); },
         {every[0], every[1], every[2], every[3], every[4], every[5]}},
        {"a class whose file was deleted",
         [&] { tree->ClassTree()->LocateClass(QStringLiteral("GoneLater")); },
         {every[0], every[1], every[2]}},
        {"a mod class", [&] { tree->ClassTree()->LocateClass(QStringLiteral("MyPawn")); }, every},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Focus must change before EnabledCommands, since the pop-up's preparation reads the node
        // focused at that moment.
        c.Focus();
        EXPECT_EQ(EnabledCommands(*tree), c.Enabled);
    }
    // The missing parent's node under the category is named after Orphan's base, MissingBase.
    EXPECT_EQ(view->model()->index(0, 0, category).data().toString(), QStringLiteral("MissingBase"));
}

TEST_F(ClassTreeController, SearchSelectsAtOnceEnterWalksTheMatchesAndF6FocusesTheBox)
{
    auto bench = OpenTree();
    TQNMainClassTreeController* tree = bench->Controller.get();
    // Focus only sticks in an active window, so the window is shown and awaited before any
    // hasFocus check.
    bench->Bench.Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bench->Bench.Window));
    QLineEdit* search = tree->ClassTreeSearchEdit();
    bench->FocusTree->trigger();
    EXPECT_TRUE(search->hasFocus());

    // Typing "mymod." selects a match at once. Which of the three MyMod classes comes first is not
    // fixed, so any of them is accepted.
    QTest::keyClicks(search, QStringLiteral("mymod."));
    const QString first = FocusedName(*tree);
    EXPECT_TRUE(first == QStringLiteral("MyPawn") || first == QStringLiteral("GoneLater") ||
                first == QStringLiteral("Orphan"))
        << first.toStdString();
    QStringList seen{first};
    // There are three matches, so three Enters lead back to the start. seen holds the first name
    // and three more, and seen[3] must equal seen[0]. After the repeat is dropped, the sorted list
    // must be the three classes, each visited once.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(search, Qt::Key_Return);
        seen << FocusedName(*tree);
    }
    EXPECT_EQ(seen[3], first) << "the fourth Enter wraps to the first match";
    seen.removeLast();
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("GoneLater"), QStringLiteral("MyPawn"), QStringLiteral("Orphan")}));
    EXPECT_TRUE(search->hasFocus()) << "Enter stays in the box";

    // The box switches node text to the "Package.Class" form, so Actor reads "Engine.Actor".
    tree->ShowPackageClassBox()->click();
    EXPECT_EQ(tree->ClassTree()->DisplayText(*FindItem(*tree, QStringLiteral("Actor"))),
              QStringLiteral("Engine.Actor"));
}

TEST_F(ClassTreeController, OpenClassOpensTheScriptOfTheFocusedClass)
{
    auto bench = OpenTree();
    TQNMainClassTreeController* tree = bench->Controller.get();
    tree->ClassTree()->LocateClass(QStringLiteral("MyPawn"));
    // Take empties the log of the calls made while building the bench, so only the command's own
    // call is left.
    bench->Log.Take();
    Command(*tree, QStringLiteral("&Open Class"))->trigger();
    // At the class name of the declaration.
    EXPECT_EQ(bench->Log.Take(), QStringList{QStringLiteral("OpenScriptFile(%1,1,7,0)").arg(mPawn)});
}

TEST_F(ClassTreeController, TheTreeFollowsTheActiveTab)
{
    auto window = OpenWindow();
    TQNMainClassTreeController* tree = window->ClassTreeController();
    // MyPawn's tab is opened first. Focusing Actor by hand then shows that opening Actor's script
    // selects Actor by itself.
    ASSERT_TRUE(window->ProjectController()->OpenScriptFile(QNKeyPath(mPawn)));
    tree->ClassTree()->LocateClass(QStringLiteral("Actor"));
    window->ProjectController()->OpenScriptFile(QNKeyPath(mActor));
    EXPECT_EQ(FocusedName(*tree), QStringLiteral("Actor"));
    // The focus is moved to Object, a class no tab holds, so the next check shows that the tab
    // switch did the selecting.
    tree->ClassTree()->LocateClass(QStringLiteral("Object"));
    // Two scripts were opened, MyPawn and then Actor, so count() - 2 is MyPawn's tab, the one
    // before the last.
    window->PageControl()->setCurrentIndex(window->PageControl()->count() - 2);
    EXPECT_EQ(FocusedName(*tree), QStringLiteral("MyPawn")) << "switching tabs selects the tab's class";
}

TEST_F(ClassTreeController, AMoveTakesTheClassOutOfIndexAndTreeACopyDoesNot)
{
    auto bench = OpenTree();
    TQNMainClassTreeController* tree = bench->Controller.get();
    // The folder choice answers every directory dialog with mDestination and records its title,
    // caption and initial folder. TPromptScript records the prompts and answers them from Answers.
    TFolderChoice choice(mDestination);
    TPromptScript prompts;

    tree->ClassTree()->LocateClass(QStringLiteral("MyPawn"));
    // The copy runs with no answers queued, and the only prompt it leaves is the completion
    // report.
    Command(*tree, QStringLiteral("&Copy File..."))->trigger();
    EXPECT_EQ(choice.Title, QStringLiteral("Copy Selected Class File"));
    EXPECT_EQ(choice.SelectCaption, QStringLiteral("Copy 1 file to this directory"));
    EXPECT_EQ(prompts.LastText(), QStringLiteral("Copy completed: 1 of 1 files."));
    EXPECT_TRUE(QFile::exists(mDestination + QStringLiteral("/MyPawn.uc")));
    EXPECT_TRUE(QFile::exists(mPawn));
    EXPECT_NE(bench->Bench.Index->GetParsedFile(mPawn), nullptr);
    EXPECT_NE(FindItem(*tree, QStringLiteral("MyPawn")), nullptr);

    // The copy is removed before the move, so the move does not find a file of the same name at
    // the destination.
    QDir(mDestination).remove(QStringLiteral("MyPawn.uc"));
    tree->ClassTree()->LocateClass(QStringLiteral("MyPawn"));
    prompts.Answers = {pbYes};
    Command(*tree, QStringLiteral("&Move File..."))->trigger();
    EXPECT_EQ(choice.InitialFolder, mDestination) << "the last destination is where the next one starts";
    EXPECT_EQ(prompts.LastText(), QStringLiteral("Move completed: 1 of 1 files."));
    EXPECT_FALSE(QFile::exists(mPawn));
    EXPECT_TRUE(QFile::exists(mDestination + QStringLiteral("/MyPawn.uc")));
    EXPECT_EQ(bench->Bench.Index->GetParsedFile(mPawn), nullptr);
    EXPECT_EQ(FindItem(*tree, QStringLiteral("MyPawn")), nullptr);
    // The descendants window exists after a single-file command, but it must stay hidden.
    ASSERT_NE(tree->ClassDescendantsForm(), nullptr);
    EXPECT_FALSE(tree->ClassDescendantsForm()->isVisible()) << "the single-file commands leave the window hidden";
}

// Mended: moving or deleting class files rebuilt the tree without selecting the active script's
// class again: the tree collapsed with nothing selected, or kept the class it had before.
TEST_F(ClassTreeController, AfterAMoveOrDeleteTheTreeSelectsTheActiveScriptsClass)
{
    const struct {
        const char* Case;
        std::function<void(TQNMainClassTreeController&, TPromptScript&)> Remove;
    } cases[] = {
        {"a move through the pop-up",
         [](TQNMainClassTreeController& ATree, TPromptScript& APrompts) {
             ATree.ClassTree()->LocateClass(QStringLiteral("GoneLater"));
             APrompts.Answers = {pbYes};
             Command(ATree, QStringLiteral("&Move File..."))->trigger();
         }},
        {"a delete through the pop-up",
         [](TQNMainClassTreeController& ATree, TPromptScript& APrompts) {
             ATree.ClassTree()->LocateClass(QStringLiteral("GoneLater"));
             // A delete takes two Yes answers, where a move takes one.
             APrompts.Answers = {pbYes, pbYes};
             Command(ATree, QStringLiteral("&Delete File..."))->trigger();
         }},
        {"a move of the checked descendants",
         [](TQNMainClassTreeController& ATree, TPromptScript& APrompts) {
             // Both of Actor's descendants end up checked. MyPawn is open in the editor, so it is
             // refused, as the next test shows, and only GoneLater leaves.
             ATree.ClassTree()->LocateClass(QStringLiteral("Actor"));
             Command(ATree, QStringLiteral("Collect &Descendants..."))->trigger();
             ASSERT_NE(ATree.ClassDescendantsForm(), nullptr);
             APrompts.Answers = {pbYes};
             ATree.ClassDescendantsForm()->MoveCheckedFilesAction()->trigger();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Each case starts from a game where GoneLater exists and the destination does not hold
        // it, because the previous case moved or deleted it.
        mGone = Script(QStringLiteral("MyMod"), QStringLiteral("GoneLater"), "class GoneLater extends Actor;\r\n");
        QDir(mDestination).remove(QStringLiteral("GoneLater.uc"));
        // A new window per case, so the index and the tree hold GoneLater again.
        auto window = OpenWindow();
        TQNMainClassTreeController* tree = window->ClassTreeController();
        // MyPawn is the active script, so its class is the one the rebuilt tree must select again.
        ASSERT_TRUE(window->ProjectController()->OpenScriptFile(QNKeyPath(mPawn)));
        ASSERT_EQ(FocusedName(*tree), QStringLiteral("MyPawn"));
        TFolderChoice choice(mDestination);
        TPromptScript prompts;
        c.Remove(*tree, prompts);
        // An ASSERT ends the case when the file survived, and shows the last prompt, which names
        // the problems.
        ASSERT_FALSE(QFile::exists(mGone)) << prompts.LastText().toStdString();
        EXPECT_EQ(FindItem(*tree, QStringLiteral("GoneLater")), nullptr);
        EXPECT_EQ(FocusedName(*tree), QStringLiteral("MyPawn"));
    }
}

TEST_F(ClassTreeController, AFileOpenInTheEditorIsCopiedButNeitherMovedNorDeleted)
{
    auto bench = OpenTree();
    TQNMainClassTreeController* tree = bench->Controller.get();
    ASSERT_TRUE(bench->Bench.Documents->OpenFileAt(QNKeyPath(mPawn)));
    TFolderChoice choice(mDestination);
    TPromptScript prompts;

    prompts.Answers = {pbYes};
    tree->ClassTree()->LocateClass(QStringLiteral("MyPawn"));
    Command(*tree, QStringLiteral("&Move File..."))->trigger();
    // The report counts the files done out of those asked for, then lists each refusal with its
    // path.
    EXPECT_EQ(prompts.LastText(),
              QStringLiteral("Move completed: 0 of 1 files.\n\nProblems:\n- File is open in the editor: ") + mPawn);
    prompts.Answers = {pbYes, pbYes};
    Command(*tree, QStringLiteral("&Delete File..."))->trigger();
    EXPECT_EQ(prompts.LastText(),
              QStringLiteral("Delete completed: 0 of 1 files.\n\nProblems:\n- File is open in the editor: ") + mPawn);
    // Both refusals leave the file on disk and its class in the tree.
    EXPECT_TRUE(QFile::exists(mPawn));
    EXPECT_NE(FindItem(*tree, QStringLiteral("MyPawn")), nullptr);

    // A copy reads the open file without taking it away, so it is allowed.
    Command(*tree, QStringLiteral("&Copy File..."))->trigger();
    EXPECT_EQ(prompts.LastText(), QStringLiteral("Copy completed: 1 of 1 files."));
}

TEST_F(ClassTreeController, DeleteThroughThePopupAndShowInTheFileManager)
{
    auto bench = OpenTree();
    TQNMainClassTreeController* tree = bench->Controller.get();
    QStringList shown;
    // The handler reports success only for its first call. The second Show in File Manager
    // therefore fails, and the prompt under test appears.
    TQNScopedShowInFileManagerHandler fileManager([&](const QString& AFileName) {
        shown << AFileName;
        return shown.size() == 1;
    });
    TPromptScript prompts;
    tree->ClassTree()->LocateClass(QStringLiteral("MyPawn"));
    Command(*tree, QStringLiteral("Show in File &Manager"))->trigger();
    EXPECT_EQ(shown, QStringList{mPawn});
    // A successful show raises no prompt at all.
    EXPECT_TRUE(prompts.Entries.empty());
    Command(*tree, QStringLiteral("Show in File &Manager"))->trigger();
    EXPECT_EQ(prompts.LastText(), QStringLiteral("The file manager could not open the source file:\n") + mPawn);

    prompts.Answers = {pbYes, pbYes};
    Command(*tree, QStringLiteral("&Delete File..."))->trigger();
    EXPECT_FALSE(QFile::exists(mPawn));
    EXPECT_EQ(FindItem(*tree, QStringLiteral("MyPawn")), nullptr);
    // The delete takes the file out of the index as well as out of the tree.
    EXPECT_EQ(bench->Bench.Index->GetParsedFile(mPawn), nullptr);
}

TEST_F(ClassTreeController, CollectDescendantsShowsTheWindowWithEveryDescendantChecked)
{
    auto bench = OpenTree();
    TQNMainClassTreeController* tree = bench->Controller.get();
    tree->ClassTree()->LocateClass(QStringLiteral("Actor"));
    Command(*tree, QStringLiteral("Collect &Descendants..."))->trigger();
    TfrmClassDescendants* descendants = tree->ClassDescendantsForm();
    ASSERT_NE(descendants, nullptr);
    EXPECT_TRUE(descendants->isVisible());
    EXPECT_EQ(descendants->BaseClassName(), QStringLiteral("Actor"));
    // Actor's two descendants are MyPawn and GoneLater. Orphan hangs under MissingBase and is not
    // counted.
    EXPECT_EQ(descendants->Items().size(), 2u);
    EXPECT_EQ(descendants->GetCheckedCount(), 2);
    // Ensure hands back the window the command already made, rather than making another.
    EXPECT_EQ(tree->EnsureClassDescendantsForm(), descendants) << "one window, made once";
}

TEST_F(ClassTreeController, TheFocusedClassGivesItsClassSymbolOnlyForAClassNode)
{
    auto bench = OpenTree();
    TQNMainClassTreeController* tree = bench->Controller.get();
    const TQNSymbol* symbol = nullptr;
    tree->ClassTree()->LocateClass(QStringLiteral("MyPawn"));
    ASSERT_TRUE(tree->TryGetFocusedClassTreeSymbol(symbol));
    EXPECT_EQ(symbol->Kind, uskClass);
    EXPECT_EQ(symbol->Name, QStringLiteral("MyPawn"));
    EXPECT_EQ(QNExpandSourceFileName(symbol->SourceFileName()), mPawn);

    // Row 0 is the category node, not a class.
    tree->ClassTree()->Tree()->setCurrentIndex(tree->ClassTree()->Tree()->model()->index(0, 0));
    EXPECT_FALSE(tree->TryGetFocusedClassTreeSymbol(symbol)) << "the category";
    // On failure the out parameter is reset to nullptr rather than left holding MyPawn's symbol.
    EXPECT_EQ(symbol, nullptr);
}

TEST_F(ClassTreeController, CheckedPackagesFilterTheTreeWhileTheBoxIsOn)
{
    auto window = OpenWindow();
    QCheckBox* box = window->ClassTreeController()->ShowCheckedPackagesOnlyBox();
    EXPECT_EQ(box->text(), QStringLiteral("Only checked packages"));
    EXPECT_FALSE(box->isEnabled()) << "no package is checked";

    // The button fills the package list, which starts empty, so MyMod can be found in it.
    window->ClassTreeController()->TreePackagesButton()->click();
    TQNUccPackageListModel* packages = window->BuildController()->PackageItems();
    ASSERT_GT(packages->Count(), 0) << "the button fills the empty list";
    const int row = packages->FindPackageRow(QStringLiteral("MyMod"));
    ASSERT_GE(row, 0);
    packages->setData(packages->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    ASSERT_TRUE(box->isEnabled());
    box->click();
    // The star marks a node that is shown only as an ancestor of a class in a checked package.
    const auto shown = [&] {
        QStringList names;
        for (const auto& item : window->ClassTreeController()->ClassTree()->Items())
            if (item->bAdded && item->NodeKind == ctnkClass)
                names << item->ClassName + (item->bPackageFilterAncestor ? QStringLiteral("*") : QString());
        names.sort();
        return names;
    };
    // With only MyMod checked, its three classes appear plain. Actor and Object stay, starred,
    // because MyMod's classes descend from them.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Actor*"), QStringLiteral("GoneLater"), QStringLiteral("MyPawn"),
                                    QStringLiteral("Object*"), QStringLiteral("Orphan")}));

    // With no package checked, the filter box turns itself off and is disabled, and the tree shows
    // every class again without stars.
    packages->setData(packages->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(shown().size(), 5) << "every class again";
    EXPECT_FALSE(shown().join(QString()).contains(QLatin1Char('*')));
}

TEST_F(ClassTreeController, AScriptCheckRebuildsTheTreeFromTheEditedText)
{
    auto window = OpenWindow();
    ASSERT_TRUE(window->ProjectController()->OpenScriptFile(QNKeyPath(mPawn)));
    EXPECT_EQ(FocusedName(*window->ClassTreeController()), QStringLiteral("MyPawn"))
        << "an opened script's class is selected";
    // The text is changed in the editor only, never saved; the check must rebuild the tree from
    // this text.
    window->DocumentManager()->ActiveEditor()->SetText(QStringLiteral("class MyHero extends Actor;\r\n"));
    window->BuildController()->RunCurrentScriptCheck();
    EXPECT_EQ(FindItem(*window->ClassTreeController(), QStringLiteral("MyPawn")), nullptr);
    ASSERT_NE(FindItem(*window->ClassTreeController(), QStringLiteral("MyHero")), nullptr);
    // The class renamed in the editor takes over the selection of the class it replaced.
    EXPECT_EQ(FocusedName(*window->ClassTreeController()), QStringLiteral("MyHero"));
}

TEST_F(ClassTreeController, FindReferencesOfTheFocusedClassFromThePopup)
{
    auto bench = OpenTree();
    TQNMainClassTreeController* tree = bench->Controller.get();
    tree->ClassTree()->LocateClass(QStringLiteral("Actor"));
    bench->Log.Take();
    Command(*tree, QStringLiteral("Find &References\tF11"))->trigger();
    EXPECT_EQ(bench->Log.Take(), QStringList{QStringLiteral("ExecuteFindReferencesForSymbol")});
}

TEST_F(ClassTreeController, F11InTheTreeFindsTheReferencesOfTheFocusedClass)
{
    auto window = OpenWindow();
    window->show();
    // Focus and activation only work on a shown, active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TQNMainClassTreeController* tree = window->ClassTreeController();
    tree->ClassTree()->LocateClass(QStringLiteral("Actor"));
    Command(*tree, QStringLiteral("Find &References\tF11"))->trigger();
    ASSERT_NE(window->FindReferences()->FindReferencesForm(), nullptr);
    EXPECT_TRUE(window->FindReferences()->HasFindReferenceResults());
    EXPECT_TRUE(window->FindReferences()->FindReferencesForm()->windowTitle().contains(QStringLiteral("Actor")))
        << window->FindReferences()->FindReferencesForm()->windowTitle().toStdString();

    // The untitled document is open, but the focus in the tree makes F11 search the tree's class.
    tree->ClassTree()->LocateClass(QStringLiteral("MyPawn"));
    // The window is activated, the tree focused and events processed so that the focus really sits
    // in the tree before the action fires.
    window->activateWindow();
    tree->ClassTree()->Tree()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(tree->ClassTree()->Tree()->hasFocus());
    // The window's action with this object name is triggered directly, in place of a real F11 key
    // press.
    QAction* findReferences = window->findChild<QAction*>(QStringLiteral("actNavigateFindReferences"));
    ASSERT_NE(findReferences, nullptr);
    findReferences->trigger();
    EXPECT_TRUE(window->FindReferences()->FindReferencesForm()->windowTitle().contains(QStringLiteral("MyPawn")))
        << window->FindReferences()->FindReferencesForm()->windowTitle().toStdString();
}
