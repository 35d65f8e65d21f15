// The check results of the build controller on a window of the test's own, and the logging of
// indexing runs by the project controller in the main window.
#include "BuildBench.h"
#include "EditorLines.h"
#include "GameFolder.h"
#include "QNCodeEditor.h"
#include "QNMainBuildController.h"
#include "QNMainProjectController.h"
#include "QNProjectIndex.h"
#include "QNProjectIndexerWorker.h"
#include "QNPrompt.h"
#include "QNSynEditDocument.h"
#include "QNSynEditDocumentManager.h"
#include "uFraBuildOutput.h"
#include "uFrmMain.h"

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

QStringList Log(const TfrmMain& Window)
{
    return EditorLines(*Window.BuildController()->BuildOutputFrame()->Editor());
}

// The first log line that matches the pattern as a whole; empty when none.
QString LogLine(const TfrmMain& Window, const QString& Pattern)
{
    const QStringList log = Log(Window);
    const qsizetype at = log.indexOf(QRegularExpression(Pattern));
    return at < 0 ? QString() : log[at];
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
            ASSERT_TRUE(Bench.Bench.Documents->OpenFileAtWithHistory(Script(name), 1, 1, false)) << name;
        Bench.Build().UpdateCheckResultsForActiveDocument();
    }
    QListWidget& List() { return *Bench.Build().CheckResultsList(); }
    TQNSynEditDocumentManager& Documents() { return *Bench.Bench.Documents; }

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

TEST(ProjectIndexing, StartupAndAdditionalRunsAreLogged)
{
    TGameFolder game;
    game.WriteIni({QStringLiteral("Core")});
    game.WritePackage(QStringLiteral("Core"), QStringLiteral("Object"));
    TGameFolder other;
    other.WriteIni({QStringLiteral("Engine")});
    other.WritePackage(QStringLiteral("Engine"), QStringLiteral("Actor"));

    TfrmMain window({QStringLiteral("-root=") + game.Root()});
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return !LogLine(window, QStringLiteral("> Startup.*")).isEmpty(); }));
    EXPECT_NE(LogLine(window, QStringLiteral("> Startup script indexing time: \\d+\\.\\d{3} sec \\(1/1 files\\)")),
              QString())
        << Log(window).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quarnel"));

    const QString script = other.Path(QStringLiteral("Engine/Classes/Actor.uc"));
    ASSERT_TRUE(window.ProjectController()->OpenScriptFile(script, 1, 1, true));
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return !LogLine(window, QStringLiteral("> Additional.*")).isEmpty(); }));
    EXPECT_NE(LogLine(window, QStringLiteral("> Additional script indexing: \\d+\\.\\d{3} sec \\(1/1 files\\), reason: "
                                             "active file required indexing: ") +
                                  QRegularExpression::escape(script)),
              QString())
        << Log(window).join(QLatin1Char('\n')).toStdString();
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
        TfrmMain rootless({});
        rootless.ProjectController()->ExecuteFullProjectReindex();
        EXPECT_EQ(prompts, QStringList{QStringLiteral("The project root directory could not be found.")});
    }
    prompts.clear();

    const QString script = game.Path(QStringLiteral("Core/Classes/Object.uc"));
    TfrmMain window({QStringLiteral("-root=") + game.Root(), script});
    ASSERT_TRUE(window.DocumentManager()->IndexerWorker()->IsBusy());
    QAction* reindex = window.BuildMenu()->findChild<QAction*>(QStringLiteral("mnuBuildReindexProject"));
    ASSERT_NE(reindex, nullptr);
    // The run may start and end within one turn of the event loop: its states are recorded.
    QList<bool> reindexEnabled;
    QObject::connect(reindex, &QAction::enabledChanged, [&](bool bEnabled) { reindexEnabled << bEnabled; });
    window.ProjectController()->ExecuteFullProjectReindex();
    EXPECT_EQ(prompts,
              QStringList{QStringLiteral("Indexing is already in progress. Wait until it finishes and try again.")});
    // The end of the run reaches the window after the indexer is idle.
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return !LogLine(window, QStringLiteral("> Startup.*")).isEmpty(); }));
    EXPECT_EQ(reindexEnabled, (QList<bool>{false, true})) << "disabled while the indexer is busy";

    // An edit not saved yet is what the index holds again after the reindex.
    window.DocumentManager()->ActiveEditor()->SetText(QStringLiteral("class Object;\nvar int OnlyInTheEditor;\n"));
    window.DocumentManager()->UpdateActiveDocumentInIndex();
    window.ProjectController()->ExecuteFullProjectReindex();
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(LogLine(window, QStringLiteral("> Full project reindex requested: .*")),
              QStringLiteral("> Full project reindex requested: ") + game.Root());
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return !LogLine(window, QStringLiteral("> Additional.*")).isEmpty(); }));
    EXPECT_TRUE(LogLine(window, QStringLiteral("> Additional.*"))
                    .endsWith(QStringLiteral("reason: manual full project reindex: ") + game.Root()));
    const TQNSymbol* symbol = nullptr;
    EXPECT_TRUE(
        window.ProjectIndex()->FindSymbolInClass(QStringLiteral("Object"), QStringLiteral("OnlyInTheEditor"), symbol))
        << "the open document was pushed again over the file's parse";
}

} // namespace
