// The check results of the build controller and the indexing runs of the project controller, each
// on a window of the test's own with fakes of the other controllers.
#include "BuildBench.h"
#include "EditorLines.h"
#include "GameFolder.h"
#include "QNCodeEditor.h"
#include "QNMainBuildController.h"
#include "QNMainProjectController.h"
#include "QNProjectIndex.h"
#include "QNMainProjectController.h"
#include "QNProjectIndexerWorker.h"
#include "QNPrompt.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "uFraBuildOutput.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

QStringList Items(const QListWidget& List)
{
    QStringList items;
    for (int i = 0; i < List.count(); ++i)
        items << List.item(i)->text();
    return items;
}

// A game with one package whose classes are clean, and a script with one finding; the build
// controller's index knows the game's packages.
struct TCheckResults : ::testing::Test {
    TCheckResults()
    {
        Game.WriteIni({QStringLiteral("Core"), QStringLiteral("MyMod")});
        Game.WritePackage(QStringLiteral("Core"), QStringLiteral("Object"));
        Game.WritePackage(QStringLiteral("MyMod"), QStringLiteral("Clean"));
        Game.Write(QStringLiteral("MyMod/Classes/Broken.uc"),
                   "class Broken extends Object;\r\n\r\nvar int Count;\r\n\r\nconst Limit;\r\n");
        Game.Write(QStringLiteral("MyMod/Classes/Native.h"), "class ABroken { int Undeclared; };\r\n");
    }
    QString Script(const char* Name) const { return Game.Path(QStringLiteral("MyMod/Classes/") + QLatin1String(Name)); }
    // Opens the scripts as the project controller does: the last one active, the check results
    // following.
    void Open(std::initializer_list<const char*> Names)
    {
        Bench.Bench.Index->RememberEditPackageDirectoriesForRoot(Game.Root());
        for (const char* name : Names)
            ASSERT_TRUE(Bench.Bench.Documents->OpenFileAt(QNKeyPath(Script(name)), {.bRecordHistory = true})) << name;
        Bench.Build().UpdateCheckResultsForActiveDocument();
    }
    QListWidget& List() { return *Bench.Build().CheckResultsList(); }
    TQNDocumentManager& Documents() { return *Bench.Bench.Documents; }

    TGameFolder Game;
    TBuildBench Bench;
};

TEST_F(TCheckResults, ACheckListsTheFindingsOrNoProblems)
{
    Open({"Clean.uc"});
    EXPECT_TRUE(Bench.Panel->isHidden()) << "the panel starts hidden";
    Bench.Build().RunCurrentScriptCheck();
    EXPECT_EQ(Items(List()), QStringList{QStringLiteral("No problems found.")});
    EXPECT_FALSE(Bench.Panel->isHidden());
    EXPECT_EQ(Bench.PageName(), QStringLiteral("tsCheckResults"));
    EXPECT_EQ(Bench.Log.Take(),
              (QStringList{QStringLiteral("IndexDirectoryForFile(%1)").arg(Script("Clean.uc")),
                           QStringLiteral("RefreshClassTree"), QStringLiteral("LocateActiveDocumentInClassTree")}))
        << "the script's folder is indexed and the class tree follows the check";
    // Double-clicking the item without a finding does nothing.
    const int history = Documents().NavigationHistoryCount();
    List().setCurrentRow(0);
    Bench.Build().ListBoxCheckResultsDblClick();
    EXPECT_EQ(Documents().NavigationHistoryCount(), history);

    Open({"Broken.uc"});
    EXPECT_TRUE(Bench.Panel->isHidden()) << "a document never checked hides Check Results";
    Bench.Build().RunCurrentScriptCheck();
    const TQNScriptDiagnosticList* findings = Documents().ActiveDocument()->Diagnostics();
    ASSERT_NE(findings, nullptr);
    ASSERT_FALSE(findings->empty());
    const QStringList items = Items(List());
    ASSERT_EQ(items.size(), static_cast<qsizetype>(findings->size()));
    EXPECT_EQ(items[0], findings->front()->DisplayText());
    const qsizetype row = items.indexOf(QStringLiteral("5:1  Error: const declaration must contain '='"));
    ASSERT_GE(row, 0) << items.join(QLatin1Char('\n')).toStdString();

    // A finding leads to its line.
    const int before = Documents().NavigationHistoryCount();
    List().setCurrentRow(static_cast<int>(row));
    Bench.Build().ListBoxCheckResultsDblClick();
    EXPECT_EQ(Documents().ActiveEditor()->CaretXY(), (TQNBufferCoord{1, 5}));
    EXPECT_EQ(Documents().NavigationHistoryCount(), before + 1) << "the move is in the history";
}

// Mended: Ctrl+F9 pushed any document, a C++ header too, into the script index.
TEST_F(TCheckResults, OnlyUnrealScriptIsChecked)
{
    Open({"Native.h"});
    Bench.Build().RunCurrentScriptCheck();
    EXPECT_EQ(Items(List()), QStringList{QStringLiteral("Only UnrealScript files (.uc) can be checked.")});
    EXPECT_EQ(Bench.PageName(), QStringLiteral("tsCheckResults"));
    EXPECT_EQ(Bench.Bench.Index->GetParsedFile(Script("Native.h")), nullptr);

    // An untitled document is a script under its generated name.
    Documents().NewUntitled();
    Documents().ActiveEditor()->SetText(QStringLiteral("class Fresh extends Object;\n"));
    Bench.Build().RunCurrentScriptCheck();
    EXPECT_EQ(Items(List()), QStringList{QStringLiteral("No problems found.")});
    const TQNSymbol* fresh = nullptr;
    EXPECT_TRUE(Bench.Bench.Index->FindClass(QStringLiteral("Fresh"), fresh));
}

TEST_F(TCheckResults, ThePanelFollowsTheActiveDocument)
{
    Open({"Clean.uc", "Broken.uc"});
    QTabWidget& tabs = *Bench.Bench.Pages;
    ASSERT_EQ(tabs.count(), 2);
    Bench.Build().RunCurrentScriptCheck(); // Broken
    const QStringList brokenItems = Items(List());

    tabs.setCurrentIndex(0); // Clean, never checked
    EXPECT_TRUE(Bench.Panel->isHidden());
    EXPECT_TRUE(Items(List()).isEmpty());
    tabs.setCurrentIndex(1);
    EXPECT_FALSE(Bench.Panel->isHidden());
    EXPECT_EQ(Items(List()), brokenItems);

    // A panel showing Build Output stays open.
    Bench.Build().ShowBuildOutput();
    tabs.setCurrentIndex(0);
    EXPECT_FALSE(Bench.Panel->isHidden());
    EXPECT_EQ(Bench.PageName(), QStringLiteral("tsBuildOutput"));

    // Closed on Check Results, a document's results stay closed when it comes back.
    tabs.setCurrentIndex(1);
    EXPECT_EQ(Bench.PageName(), QStringLiteral("tsCheckResults"));
    Bench.Build().btnCloseCheckResultsClick();
    EXPECT_TRUE(Bench.Panel->isHidden());
    tabs.setCurrentIndex(0);
    tabs.setCurrentIndex(1);
    EXPECT_TRUE(Bench.Panel->isHidden());
}

TEST(ProjectIndexing, ElapsedTimes)
{
    struct Case {
        std::uint64_t Milliseconds;
        const char* Text;
    };
    const Case cases[] = {
        {83456, "1 min 23.456 sec"},   {5007, "5.007 sec"}, {60000, "1 min 0.000 sec"}, {0, "0.000 sec"},
        {3723004, "62 min 3.004 sec"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQNMainProjectController::FormatElapsedMilliseconds(c.Milliseconds), QString::fromLatin1(c.Text))
            << c.Milliseconds;
}

// The project controller on a window of the test's own with the editing services, its indexer
// reporting to it as in the main window, and fakes of the other controllers.
struct TProjectBench {
    explicit TProjectBench(const QStringList& AArguments)
    {
        Bench.Window.setWindowTitle(QStringLiteral("Quarnel"));
        Reindex = new QAction(&Bench.Window);
        ClassTreeLink.Bind(&ClassTree);
        Controller =
            std::make_unique<TQNMainProjectController>(Bench.Window, Reindex, AArguments, Settings, *Bench.Index,
                                                       *Bench.Documents, BuildLog, Bottom, ClassTreeLink);
        Bench.Documents->IndexerWorker()->OnProgress = [this](TQNProjectIndexerWorker*, const QString& Text, bool bBusy,
                                                              std::int32_t Processed, std::int32_t Total) {
            Controller->HandleIndexerProgress(Text, bBusy, Processed, Total);
        };
        Controller->StartBackgroundIndexingAtStartup();
    }
    ~TProjectBench() { Bench.Documents->IndexerWorker()->OnProgress = nullptr; }

    // The first log line that matches the pattern as a whole; empty when none.
    QString LogLine(const QString& Pattern) const
    {
        const qsizetype at = BuildLog.Lines.indexOf(QRegularExpression(Pattern));
        return at < 0 ? QString() : BuildLog.Lines[at];
    }

    TEditorWorkbench Bench;
    TQNMainWindowSettings Settings;
    TFakeCallLog Log;
    TFakeBuildLog BuildLog;
    TFakeBottomPanel Bottom{Log};
    TFakeClassTreeView ClassTree{Log};
    TQNControllerLink<IQNClassTreeView> ClassTreeLink;
    QAction* Reindex = nullptr;
    std::unique_ptr<TQNMainProjectController> Controller;
};

TEST(ProjectIndexing, StartupAndAdditionalRunsAreLogged)
{
    TGameFolder game;
    game.WriteIni({QStringLiteral("Core")});
    game.WritePackage(QStringLiteral("Core"), QStringLiteral("Object"));
    TGameFolder other;
    other.WriteIni({QStringLiteral("Engine")});
    other.WritePackage(QStringLiteral("Engine"), QStringLiteral("Actor"));

    TProjectBench project({QStringLiteral("-root=") + game.Root()});
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return !project.LogLine(QStringLiteral("> Startup.*")).isEmpty(); }));
    EXPECT_NE(project.LogLine(QStringLiteral("> Startup script indexing time: \\d+\\.\\d{3} sec \\(1/1 files\\)")),
              QString())
        << project.BuildLog.Lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(project.Bench.Window.windowTitle(), QStringLiteral("Quarnel"));
    EXPECT_TRUE(project.Log.Calls.contains(QStringLiteral("RefreshClassTree"))) << "the class tree follows indexing";

    const QString script = other.Path(QStringLiteral("Engine/Classes/Actor.uc"));
    ASSERT_TRUE(project.Controller->OpenScriptFile(QNKeyPath(script)));
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return !project.LogLine(QStringLiteral("> Additional.*")).isEmpty(); }));
    EXPECT_NE(project.LogLine(QStringLiteral("> Additional script indexing: \\d+\\.\\d{3} sec \\(1/1 files\\), reason: "
                                             "active file required indexing: ") +
                              QRegularExpression::escape(script)),
              QString())
        << project.BuildLog.Lines.join(QLatin1Char('\n')).toStdString();
}

TEST(ProjectIndexing, FullReindexRefusalsAndTheOpenDocumentsComeBack)
{
    TGameFolder game;
    game.WriteIni({QStringLiteral("Core")});
    game.WritePackage(QStringLiteral("Core"), QStringLiteral("Object"));
    QStringList prompts;
    TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned) {
        prompts << Text;
        return pbOk;
    });
    {
        TProjectBench rootless({});
        rootless.Controller->ExecuteFullProjectReindex();
        EXPECT_EQ(prompts, QStringList{QStringLiteral("The project root directory could not be found.")});
    }
    prompts.clear();

    // A script besides the open one, which the indexer leaves to its document: handing its
    // parse over keeps the run busy until the event loop turns.
    game.WritePackage(QStringLiteral("Core"), QStringLiteral("Actor"));
    const QString script = game.Path(QStringLiteral("Core/Classes/Object.uc"));
    TProjectBench project({QStringLiteral("-root=") + game.Root(), script});
    TQNDocumentManager& documents = *project.Bench.Documents;
    ASSERT_TRUE(project.Controller->OpenCommandLineFiles());
    ASSERT_TRUE(documents.IndexerWorker()->IsBusy());
    // The run may start and end within one turn of the event loop: its states are recorded.
    QList<bool> reindexEnabled;
    QObject::connect(project.Reindex, &QAction::enabledChanged, [&](bool bEnabled) { reindexEnabled << bEnabled; });
    project.Controller->ExecuteFullProjectReindex();
    EXPECT_EQ(prompts,
              QStringList{QStringLiteral("Indexing is already in progress. Wait until it finishes and try again.")});
    // The end of the run reaches the controller after the indexer is idle.
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return !project.LogLine(QStringLiteral("> Startup.*")).isEmpty(); }));
    EXPECT_EQ(reindexEnabled, (QList<bool>{false, true})) << "disabled while the indexer is busy";

    // An edit not saved yet is what the index holds again after the reindex.
    documents.ActiveEditor()->SetText(QStringLiteral("class Object;\nvar int OnlyInTheEditor;\n"));
    documents.UpdateAllDocumentsInIndex();
    project.Controller->ExecuteFullProjectReindex();
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(project.LogLine(QStringLiteral("> Full project reindex requested: .*")),
              QStringLiteral("> Full project reindex requested: ") + game.Root());
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return !project.LogLine(QStringLiteral("> Additional.*")).isEmpty(); }));
    EXPECT_TRUE(project.LogLine(QStringLiteral("> Additional.*"))
                    .endsWith(QStringLiteral("reason: manual full project reindex: ") + game.Root()));
    const TQNSymbol* symbol = nullptr;
    EXPECT_TRUE(
        project.Bench.Index->FindSymbolInClass(QStringLiteral("Object"), QStringLiteral("OnlyInTheEditor"), symbol))
        << "the open document was pushed again over the file's parse";
}

} // namespace
