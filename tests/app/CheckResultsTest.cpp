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
    return EditorLines(*Window.BuildOutputFrame()->Editor());
}

// The first log line that matches the pattern as a whole; empty when none.
QString LogLine(const TfrmMain& Window, const QString& Pattern)
{
    const QStringList log = Log(Window);
    const qsizetype at = log.indexOf(QRegularExpression(Pattern));
    return at < 0 ? QString() : log[at];
}

bool WaitForIndexing(const TfrmMain& Window)
{
    return FakeUcc::WaitUntil([&] { return !Window.DocumentManager()->IndexerWorker()->IsBusy(); });
}

QString PageName(const TfrmMain& Window)
{
    return Window.OutputPages()->currentWidget()->objectName();
}

// A game with one package whose classes are clean, and a script with one finding.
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

    TGameFolder Game;
};

TEST_F(TCheckResults, ACheckListsTheFindingsOrNoProblems)
{
    TfrmMain window({QStringLiteral("-root=") + Game.Root(), Script("Clean.uc")});
    ASSERT_TRUE(WaitForIndexing(window));
    EXPECT_TRUE(window.BottomPanel()->isHidden()) << "the panel starts hidden";
    window.RunCurrentScriptCheck();
    EXPECT_EQ(Items(*window.CheckResultsList()), QStringList{QStringLiteral("No problems found.")});
    EXPECT_FALSE(window.BottomPanel()->isHidden());
    EXPECT_EQ(PageName(window), QStringLiteral("tsCheckResults"));
    // Double-clicking the item without a finding does nothing.
    const int history = window.DocumentManager()->NavigationHistoryCount();
    window.CheckResultsList()->setCurrentRow(0);
    window.BuildController()->ListBoxCheckResultsDblClick();
    EXPECT_EQ(window.DocumentManager()->NavigationHistoryCount(), history);

    ASSERT_TRUE(window.OpenScriptFile(Script("Broken.uc"), 1, 1, true));
    EXPECT_TRUE(window.BottomPanel()->isHidden()) << "a document never checked hides Check Results";
    window.RunCurrentScriptCheck();
    const TQNScriptDiagnosticList* findings = window.DocumentManager()->ActiveDocument()->Diagnostics();
    ASSERT_NE(findings, nullptr);
    ASSERT_FALSE(findings->empty());
    const QStringList items = Items(*window.CheckResultsList());
    ASSERT_EQ(items.size(), static_cast<qsizetype>(findings->size()));
    EXPECT_EQ(items[0], findings->front()->DisplayText());
    const qsizetype row = items.indexOf(QStringLiteral("5:1  Error: const declaration must contain '='"));
    ASSERT_GE(row, 0) << items.join(QLatin1Char('\n')).toStdString();

    // A finding leads to its line.
    const int before = window.DocumentManager()->NavigationHistoryCount();
    window.CheckResultsList()->setCurrentRow(static_cast<int>(row));
    window.BuildController()->ListBoxCheckResultsDblClick();
    EXPECT_EQ(window.DocumentManager()->ActiveEditor()->CaretXY(), (TQNBufferCoord{1, 5}));
    EXPECT_EQ(window.DocumentManager()->NavigationHistoryCount(), before + 1) << "the move is in the history";
}

// Mended: Ctrl+F9 pushed any document, a C++ header too, into the script index.
TEST_F(TCheckResults, OnlyUnrealScriptIsChecked)
{
    TfrmMain window({QStringLiteral("-root=") + Game.Root(), Script("Native.h")});
    ASSERT_TRUE(WaitForIndexing(window));
    window.RunCurrentScriptCheck();
    EXPECT_EQ(Items(*window.CheckResultsList()),
              QStringList{QStringLiteral("Only UnrealScript files (.uc) can be checked.")});
    EXPECT_EQ(PageName(window), QStringLiteral("tsCheckResults"));
    EXPECT_EQ(window.ProjectIndex()->GetParsedFile(Script("Native.h")), nullptr);

    // An untitled document is a script under its generated name.
    window.DocumentManager()->NewUntitled();
    window.DocumentManager()->ActiveEditor()->SetText(QStringLiteral("class Fresh extends Object;\n"));
    window.RunCurrentScriptCheck();
    EXPECT_EQ(Items(*window.CheckResultsList()), QStringList{QStringLiteral("No problems found.")});
    const TQNSymbol* fresh = nullptr;
    EXPECT_TRUE(window.ProjectIndex()->FindClass(QStringLiteral("Fresh"), fresh));
}

TEST_F(TCheckResults, ThePanelFollowsTheActiveDocument)
{
    TfrmMain window({QStringLiteral("-root=") + Game.Root(), Script("Clean.uc"), Script("Broken.uc")});
    ASSERT_TRUE(WaitForIndexing(window));
    QTabWidget& tabs = *window.PageControl();
    ASSERT_EQ(tabs.count(), 2);
    window.RunCurrentScriptCheck(); // Broken
    const QStringList brokenItems = Items(*window.CheckResultsList());

    tabs.setCurrentIndex(0); // Clean, never checked
    EXPECT_TRUE(window.BottomPanel()->isHidden());
    EXPECT_TRUE(Items(*window.CheckResultsList()).isEmpty());
    tabs.setCurrentIndex(1);
    EXPECT_FALSE(window.BottomPanel()->isHidden());
    EXPECT_EQ(Items(*window.CheckResultsList()), brokenItems);

    // A panel showing Build Output stays open.
    window.ShowBuildOutput();
    tabs.setCurrentIndex(0);
    EXPECT_FALSE(window.BottomPanel()->isHidden());
    EXPECT_EQ(PageName(window), QStringLiteral("tsBuildOutput"));

    // Closed on Check Results, a document's results stay closed when it comes back.
    tabs.setCurrentIndex(1);
    EXPECT_EQ(PageName(window), QStringLiteral("tsCheckResults"));
    window.BuildController()->btnCloseCheckResultsClick();
    EXPECT_TRUE(window.BottomPanel()->isHidden());
    tabs.setCurrentIndex(0);
    tabs.setCurrentIndex(1);
    EXPECT_TRUE(window.BottomPanel()->isHidden());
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
    ASSERT_TRUE(window.OpenScriptFile(script, 1, 1, true));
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
        rootless.ExecuteFullProjectReindex();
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
    window.ExecuteFullProjectReindex();
    EXPECT_EQ(prompts,
              QStringList{QStringLiteral("Indexing is already in progress. Wait until it finishes and try again.")});
    // The end of the run reaches the window after the indexer is idle.
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return !LogLine(window, QStringLiteral("> Startup.*")).isEmpty(); }));
    EXPECT_EQ(reindexEnabled, (QList<bool>{false, true})) << "disabled while the indexer is busy";

    // An edit not saved yet is what the index holds again after the reindex.
    window.DocumentManager()->ActiveEditor()->SetText(QStringLiteral("class Object;\nvar int OnlyInTheEditor;\n"));
    window.DocumentManager()->UpdateActiveDocumentInIndex();
    window.ExecuteFullProjectReindex();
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
