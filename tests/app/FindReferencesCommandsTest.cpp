// The references commands over a small written game, built on the editing services and fakes
// of the other controllers: Go to Declaration, Find References from the caret, refreshing after
// the declaration moved or vanished, opening results only while they are current, the Copy
// commands, Go to Symbol and the Deus Ex event-manager navigation, each message word for word;
// and, on the main window, the actions and the editor pop-up that run them.

#include "EditorWorkbench.h"
#include "FakeMainServices.h"
#include "QNCodeEditor.h"
#include "QNMainFindReferences.h"
#include "QNModalRunner.h"
#include "QNProjectIndexerWorker.h"
#include "QNPrompt.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "../navigation/ReferenceGame.h"
#include "QNUnansweredPrompts.h"
#include "uFrmFindReferences.h"
#include "uFrmMain.h"
#include "uFrmSymbolPicker.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

// Each test gets a new written game, a workbench with no untitled document, and the fakes sharing
// one call log; ScoutPawn is open when the test body starts.
class FindReferencesCommands : public ::testing::Test {
protected:
    // The game is indexed before the helper is built, so the project fake already lists the
    // package folders when the helper asks for IndexedDirectories.
    void SetUp() override
    {
        // What background indexing leaves behind: every script of the game's packages parsed,
        // and their folders handed to indexing.
        mBench.IndexGame(mGame.Root(), &mProject.Directories);
        // The last argument is the callback the helper runs after it shows results; it writes
        // "ResultsShown" to the shared log so tests can check when and how often it ran.
        mCommands = std::make_unique<TQNMainFindReferencesHelper>(
            mBench.Window, *mBench.Index, *mBench.Documents, mBottom, mBuildLog, mProject, mClassTree,
            [this] { mLog.Calls << QStringLiteral("ResultsShown"); });
        Open(QStringLiteral("ScoutPawn"));
        // Installed after ScoutPawn is open. Every prompt is recorded, with "warning: " in front
        // of warnings only, and answered with Ok, so no dialog blocks a test.
        mPrompts = std::make_unique<TQNScopedPromptHandler>([this](TQNPromptKind Kind, const QString& Text, unsigned) {
            mMessages << (Kind == TQNPromptKind::Warning ? QStringLiteral("warning: ") : QString()) + Text;
            return pbOk;
        });
    }
    void TearDown() override
    {
        // The prompt handler goes first, then the results form the helper created, while the
        // window and the documents it points into still exist.
        mPrompts.reset();
        mCommands->FreeFindReferencesForm();
    }

    TQNMainFindReferencesHelper& Commands() { return *mCommands; }
    TQNDocument* Active() { return mBench.Documents->ActiveDocument(); }
    // Only the file name, without its folder, so checks read like "Actor.uc".
    QString ActiveFile() { return QFileInfo(Active()->FileName()).fileName(); }
    TQNBufferCoord Caret() { return Active()->Editor()->CaretXY(); }
    // Puts the caret at the "|" of a snippet that occurs once in the active document.
    void PutCaret(const QString& Snippet)
    {
        // Reads the editor's text, so unsaved edits and untitled documents work too.
        const QString text = Active()->Editor()->Text();
        const qsizetype bar = Snippet.indexOf(QLatin1Char('|'));
        QString plain = Snippet;
        // The bar is removed to get the text to look for, and its index is kept as the caret's
        // offset inside that text.
        plain.remove(bar, 1);
        const qsizetype at = text.indexOf(plain);
        ASSERT_GE(at, 0) << plain.toStdString();
        // A second match would make the caret's place ambiguous, so the snippet must occur exactly
        // once.
        ASSERT_EQ(text.indexOf(plain, at + 1), -1) << plain.toStdString();
        const QString before = text.left(at + bar);
        const int line = int(before.count(QLatin1Char('\n'))) + 1;
        // Columns are 1-based. For "    |Helper(1);", before ends with a newline and four spaces,
        // so the size minus the newline's index gives 5. On the first line lastIndexOf gives -1,
        // so the column is the prefix length plus 1.
        const int column = int(before.size() - before.lastIndexOf(QLatin1Char('\n')));
        Active()->Editor()->SetCaretXY({column, line});
    }
    // Line of the first occurrence of the text in the script, 1-based.
    int LineOf(const QString& ClassName, const QString& Text)
    {
        // Reads the script on disk, not the editor, so lines found this way ignore edits made in
        // the editor.
        QFile file(mGame.ScriptPath(ClassName));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString all = QString::fromLatin1(file.readAll());
        return int(all.left(all.indexOf(Text)).count(QLatin1Char('\n'))) + 1;
    }
    void Open(const QString& ClassName)
    {
        // QNKeyPath turns the script path into the key the document manager opens by.
        ASSERT_TRUE(mBench.Documents->OpenFileAt(QNKeyPath(mGame.ScriptPath(ClassName))));
    }
    void NewUntitled() { mBench.Documents->NewUntitled(); }
    TfrmFindReferences* Results() { return mCommands->FindReferencesForm(); }

    // Declared first, so the game folder exists before the workbench and the index use it, and is
    // removed only after they are gone.
    TReferenceGame mGame;
    // false: no untitled document, so ScoutPawn, opened in SetUp, is the only document and the
    // active one.
    TEditorWorkbench mBench{false};
    TFakeCallLog mLog;
    TFakeBuildLog mBuildLog;
    // No panel is given, so this fake only records the page and reports the bottom output as
    // hidden.
    TFakeBottomPanel mBottom{mLog};
    TFakeProjectScripts mProject{mLog};
    TFakeClassTreeView mClassTree{mLog};
    std::unique_ptr<TQNMainFindReferencesHelper> mCommands;
    std::unique_ptr<TQNScopedPromptHandler> mPrompts;
    QStringList mMessages;
};

} // namespace

TEST_F(FindReferencesCommands, GoToDeclarationOpensTheDeclarationOrSaysWhyNot)
{
    // The caret is at the H of a call that is declared in Actor.
    PutCaret(QStringLiteral("    |Helper(1);"));
    Commands().ExecuteGoToDeclaration();
    // The declaration is in another file, so the command has to open it and make it the active
    // document.
    EXPECT_EQ(ActiveFile(), QStringLiteral("Actor.uc"));
    EXPECT_EQ(Caret().Line, LineOf(QStringLiteral("Actor"), QStringLiteral("static function int Helper")));
    EXPECT_TRUE(mMessages.isEmpty());

    // A name that is declared nowhere.
    NewUntitled();
    // The untitled document is active now, so the command works on this text rather than on
    // ScoutPawn.
    Active()->Editor()->SetText(QStringLiteral("class Lone;\nfunction F()\n{\n    Missing = 1;\n}\n"));
    PutCaret(QStringLiteral("|Missing"));
    Commands().ExecuteGoToDeclaration();
    // The message has no "warning: " in front, so the prompt was not of the Warning kind.
    EXPECT_EQ(mMessages, QStringList{QStringLiteral("Declaration was not found for the current symbol.")});
}

TEST_F(FindReferencesCommands, FindReferencesShowsResultsThatEditsMakeOutdated)
{
    // Nothing has been searched yet.
    EXPECT_FALSE(Commands().HasFindReferenceResults());
    PutCaret(QStringLiteral("    Super.|Tick(DeltaTime);"));
    Commands().ExecuteContextFindReferences();
    ASSERT_TRUE(mMessages.isEmpty()) << mMessages.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(Results(), nullptr);
    EXPECT_TRUE(Commands().HasFindReferenceResults());
    // Exactly one entry: the helper calls the callback once after showing results and calls
    // nothing else on the fakes.
    EXPECT_EQ(mLog.Take(), QStringList{QStringLiteral("ResultsShown")}) << "the navigation bar follows";
    // Pawn's own Tick in state Idle overrides it too.
    EXPECT_EQ(Results()->ResultCount(), 11);
    // The label gives the qualified name, the kind and both counts; 11 results spread over 4
    // files.
    EXPECT_EQ(Results()->SearchTargetLabel()->text(),
              QStringLiteral("References to: Engine.Pawn.Tick (function) - 11 result(s) in 4 file(s)"));

    // Any edit in any document marks them outdated; F12 still shows them.
    Active()->Editor()->insertAt(QStringLiteral("// edited\n"), 0, 0);
    // The edit is in ScoutPawn, not in the results form, yet the form learns of it at once.
    EXPECT_TRUE(Results()->ResultsStale());
    EXPECT_TRUE(Results()->SearchTargetLabel()->text().endsWith(QStringLiteral(" [outdated]")));
    Results()->hide();
    // Brings back the hidden form with its stale results and does not search again.
    Commands().ShowExistingFindReferences();
    EXPECT_TRUE(Results()->isVisible());

    // Refresh finds the moved declarations again: every place one line further down.
    Commands().ProcessFindReferencesRefresh(*Results());
    // Refresh runs the search again from the symbol the form kept, so the outdated mark goes and
    // the count stays at 11.
    EXPECT_FALSE(Results()->ResultsStale());
    EXPECT_EQ(Results()->ResultCount(), 11);
    EXPECT_TRUE(mMessages.isEmpty());
}

TEST_F(FindReferencesCommands, RefreshAfterTheDeclarationMovedOrWasDeleted)
{
    Open(QStringLiteral("Pawn"));
    // A declaration with a single result: the variable itself.
    PutCaret(QStringLiteral("var Pawn |NextPawn;"));
    Commands().ExecuteContextFindReferences();
    ASSERT_NE(Results(), nullptr);
    EXPECT_EQ(Results()->ResultCount(), 1);

    // Two lines inserted above: the one declaration of that name and owners is found again.
    Active()->Editor()->insertAt(QStringLiteral("\n\n"), 2, 0);
    Commands().ProcessFindReferencesRefresh(*Results());
    // One group means the moved declaration was matched to exactly one symbol.
    ASSERT_EQ(Results()->Groups().size(), 1u);
    // LineOf reads the file on disk, which is unchanged, so the edited document has the
    // declaration two lines lower.
    EXPECT_EQ(Results()->Groups()[0]->References[0].Line,
              LineOf(QStringLiteral("Pawn"), QStringLiteral("NextPawn")) + 2);
    EXPECT_TRUE(mMessages.isEmpty());

    // Deleted: the old results stay, outdated.
    QString text = Active()->Editor()->Text();
    // SetText swaps the whole text, so the declaration is gone from the document before the
    // refresh runs.
    text.remove(QStringLiteral("var Pawn NextPawn;"));
    Active()->Editor()->SetText(text);
    Commands().ProcessFindReferencesRefresh(*Results());
    // The refresh does not fail quietly: it says why, and keeps the old result count.
    EXPECT_EQ(mMessages,
              QStringList{QStringLiteral("The original symbol declaration could not be found after the changes.")});
    EXPECT_TRUE(Results()->ResultsStale());
    EXPECT_EQ(Results()->ResultCount(), 1);
}

TEST_F(FindReferencesCommands, OpeningAResultChecksThatItIsCurrent)
{
    PutCaret(QStringLiteral("    |Helper(1);"));
    Commands().ExecuteContextFindReferences();
    ASSERT_NE(Results(), nullptr);
    const QString actor = mGame.ScriptPath(QStringLiteral("Actor"));
    const QString pawn = mGame.ScriptPath(QStringLiteral("Pawn"));
    TQNReferenceItem declaration;
    TQNReferenceItem pawnCall;
    // The search for Helper gives one declaration in Actor and a call in Pawn; the last item of
    // each kind is kept.
    for (const auto& group : Results()->Groups())
        for (const TQNReferenceItem& item : group->References) {
            if (item.Kind == urkDeclaration)
                declaration = item;
            else if (item.FileName == pawn)
                pawnCall = item;
        }
    ASSERT_EQ(declaration.FileName, actor);
    ASSERT_EQ(pawnCall.Kind, urkCall);

    // Current: opened at the place; the check results and the class tree follow.
    mLog.Take();
    // The item's own line text and source hash are passed back, the way the form does when a
    // result is opened.
    Commands().ProcessFindReferenceOpen(*Results(), declaration.FileName, declaration.Line, declaration.Column,
                                        declaration.LineText, declaration.SourceHash);
    EXPECT_EQ(ActiveFile(), QStringLiteral("Actor.uc"));
    EXPECT_EQ(Caret().Line, declaration.Line);
    // In this order, and with nothing else logged: no search, no bottom panel change.
    EXPECT_EQ(mLog.Take(),
              (QStringList{QStringLiteral("UpdateCheckResults"), QStringLiteral("LocateActiveDocumentInClassTree")}));
    EXPECT_TRUE(mMessages.isEmpty());

    // The file changed on disk (CR LF alone changes nothing).
    QFile file(pawn);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // Only line endings change, so the line text and source hash still count as current.
    QByteArray crlf = bytes;
    crlf.replace("\n", "\r\n");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(crlf);
    file.close();
    // Checked directly here, without opening, because the file was rewritten outside the editor.
    EXPECT_TRUE(Commands().IsReferenceLocationCurrent(pawn, pawnCall.Line, pawnCall.SourceHash, pawnCall.LineText));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // One line added at the top moves every line down, so the saved line no longer matches.
    file.write("// changed\n" + bytes);
    file.close();
    // The open is refused: the active document stays Actor.uc, and the form is marked stale rather
    // than cleared.
    Commands().ProcessFindReferenceOpen(*Results(), pawn, pawnCall.Line, pawnCall.Column, pawnCall.LineText,
                                        pawnCall.SourceHash);
    EXPECT_EQ(ActiveFile(), QStringLiteral("Actor.uc"));
    EXPECT_TRUE(Results()->ResultsStale());
    EXPECT_EQ(mMessages, QStringList{QStringLiteral("The reference location has changed. Run Find References again.")});

    // Deleted.
    mMessages.clear();
    // Once the file is gone, the check gives a different answer: a warning that names the missing
    // path.
    ASSERT_TRUE(QFile::remove(pawn));
    Commands().ProcessFindReferenceOpen(*Results(), pawn, pawnCall.Line, pawnCall.Column, pawnCall.LineText,
                                        pawnCall.SourceHash);
    EXPECT_EQ(mMessages, QStringList{QStringLiteral("warning: Reference file was not found: ") + pawn});
}

TEST_F(FindReferencesCommands, MessagesOfSearchesThatFindNothing)
{
    // Blank line: nothing under the caret.
    PutCaret(QStringLiteral("|\nvar Texture Look;"));
    // The caret is on an empty line before the variable, so there is no symbol to resolve.
    Commands().ExecuteContextFindReferences();
    // An event nobody sends.
    Commands().ExecuteFindReferencesForEvent(QStringLiteral("Nobody"));
    // Both failures are reported in order and neither creates a results form.
    EXPECT_EQ(mMessages, (QStringList{QStringLiteral("The symbol under the caret could not be resolved."),
                                      QStringLiteral("No references found for: Nobody")}));
    EXPECT_EQ(Results(), nullptr);
    EXPECT_FALSE(Commands().HasFindReferenceResults());
}

TEST_F(FindReferencesCommands, EventSearchAndEventManagerNavigation)
{
    PutCaret(QStringLiteral("AISendEvent('|Alarm', 1);"));
    Commands().ExecuteContextFindReferences();
    ASSERT_NE(Results(), nullptr);
    // An event found through its quoted name is searched as a Deus Ex Event Manager event rather
    // than as a name in the code.
    EXPECT_EQ(Results()->SearchTargetLabel()->text().toStdString(),
              "References to: Alarm (Deus Ex Event Manager event) - 6 result(s) in 2 file(s)");

    // The one callback registered for the event opens without a search.
    const int onAlarm = LineOf(QStringLiteral("ScoutPawn"), QStringLiteral("function OnAlarm"));
    const QString scout = mGame.ScriptPath(QStringLiteral("ScoutPawn"));
    const int sendLine = LineOf(QStringLiteral("ScoutPawn"), QStringLiteral("AISendEvent('Alarm'"));
    // The kind tells the helper what the position points at; with one callback registered for the
    // event, it jumps to that callback instead of searching.
    Commands().ExecuteEventManagerNavigation(scout, sendLine, 18, emnkEventName);
    EXPECT_EQ(Caret().Line, onAlarm);
    // The score callback literal of the registration.
    const int setLine = LineOf(QStringLiteral("ScoutPawn"), QStringLiteral("AISetEventCallback('Alarm'"));
    // A score callback kind at a column of the registration line goes to the score function named
    // in that literal.
    Commands().ExecuteEventManagerNavigation(scout, setLine, 46, emnkScoreCallback);
    EXPECT_EQ(Caret().Line, LineOf(QStringLiteral("ScoutPawn"), QStringLiteral("function float ScoreAlarm")));
    EXPECT_TRUE(mMessages.isEmpty());
}

TEST_F(FindReferencesCommands, CopyCommands)
{
    // Cleared first, so each check can only pass on text the command just put there.
    QApplication::clipboard()->clear();
    PutCaret(QStringLiteral("    |Helper(1);"));
    Commands().ExecuteCopySymbolName();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Helper"));
    Commands().ExecuteCopyFullClassName();
    // The class name is qualified by its package, taken from the script's folder.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Engine.Actor"));

    // Outside any Classes folder: the class alone.
    NewUntitled();
    // An untitled document has no package folder, so the class is copied without a package.
    Active()->Editor()->SetText(QStringLiteral("class Lone;\nfunction F()\n{\n}\n"));
    PutCaret(QStringLiteral("function |F()"));
    Commands().ExecuteCopyFullClassName();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Lone"));
    Commands().ExecuteCopySymbolName();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("F"));
    EXPECT_TRUE(mMessages.isEmpty());
}

TEST_F(FindReferencesCommands, GoToSymbolOpensTheChosenSymbol)
{
    // Answers every modal dialog while it lives: the symbol picker gets a typed query and is
    // accepted, and any other dialog is rejected.
    const TQNScopedModalRunner runner([](QDialog& Dialog) {
        auto* picker = qobject_cast<TfrmSymbolPicker*>(&Dialog);
        if (!picker)
            return int(QDialog::Rejected);
        // The query is in lower case, so matching ignores case and keeps the kind word "function".
        picker->SearchEdit()->setText(QStringLiteral("function scorealarm"));
        picker->AcceptCurrentSymbol();
        return Dialog.result();
    });
    // Pawn is active, so reaching ScoutPawn shows that the picker searches the whole index and not
    // only the open file.
    Open(QStringLiteral("Pawn"));
    Commands().ExecuteGoToSymbol();
    EXPECT_EQ(ActiveFile(), QStringLiteral("ScoutPawn.uc"));
    EXPECT_EQ(Caret().Line, LineOf(QStringLiteral("ScoutPawn"), QStringLiteral("function float ScoreAlarm")));
}

// The window's own wiring: its actions and the editor pop-up run the commands.
TEST(FindReferencesWindow, ActionsAndEditorPopup)
{
    TReferenceGame game;
    // A root switch and a script path on the command line, so the window starts with that game and
    // the script open.
    TfrmMain window(QStringList{QStringLiteral("-root=") + game.Root(), game.ScriptPath(QStringLiteral("ScoutPawn"))});
    // No prompt is expected here; any text that reaches one fails the test.
    const TQNScopedPromptHandler prompts([](TQNPromptKind, const QString& Text, unsigned) {
        ADD_FAILURE() << Text.toStdString();
        return pbOk;
    });
    const TQNProjectIndexerWorker* worker = window.DocumentManager()->IndexerWorker();
    // The window indexes in the background; commands that search need the index, so the test waits
    // until the worker is idle, for at most 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([worker] { return !worker->IsBusy(); }, 20000));
    TQNDocument* active = window.DocumentManager()->ActiveDocument();
    ASSERT_NE(active, nullptr);
    const int helperLine = int(active->Editor()
                                   ->Text()
                                   .left(active->Editor()->Text().indexOf(QStringLiteral("    Helper(1);")))
                                   .count(QLatin1Char('\n'))) +
                           1;
    // Column 5 is just past the four spaces, on the H of Helper.
    active->Editor()->SetCaretXY({5, helperLine});

    const auto action = [&](const char* Name) { return window.findChild<QAction*>(QString::fromLatin1(Name)); };
    // F12 waits for results; F11 from the menu's action searches the caret's symbol.
    QAction* showResults = action("actNavigateShowFindReferences");
    // Show Find References stays disabled until a search has results.
    EXPECT_FALSE(showResults->isEnabled());
    // Triggering the action runs the same path as F11 and leaves a results form behind.
    action("actNavigateFindReferences")->trigger();
    ASSERT_NE(window.FindReferences()->FindReferencesForm(), nullptr);
    EXPECT_TRUE(showResults->isEnabled());

    // The editor pop-up runs the same actions.
    QMenu* popup = window.findChild<QMenu*>(QStringLiteral("PopupEditor"));
    ASSERT_NE(popup, nullptr);
    // Looked up by object name under the pop-up, so the item's wiring is checked and not its
    // caption.
    QAction* copyName = popup->findChild<QAction*>(QStringLiteral("mnuEditorCopySymbolName"));
    ASSERT_NE(copyName, nullptr);
    QApplication::clipboard()->clear();
    copyName->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Helper"));
}

TEST_F(FindReferencesCommands, BuildOutputTellsUnreadableScriptsAndUnresolvedCallbacks)
{
    // A script the search cannot read (not even as the superuser).
    const QString locked =
        QFileInfo(mGame.ScriptPath(QStringLiteral("Pawn"))).absolutePath() + QStringLiteral("/Locked.uc");
    // A symbolic link to a file that cannot be read like this, placed among the package scripts so
    // the search meets it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), locked));
    PutCaret(QStringLiteral("    Super.|Tick(DeltaTime);"));
    Commands().ExecuteContextFindReferences();
    ASSERT_NE(Results(), nullptr);
    // All lines the build log received, joined so a check can look for one warning among the
    // others.
    const auto output = [this] { return mBuildLog.Lines.join(QLatin1Char('\n')); };
    EXPECT_TRUE(
        output().contains(QStringLiteral("Warning: Find References could not read ") + locked + QStringLiteral(": ")))
        << output().toStdString();
    // The helper opened the bottom panel on the build output page to show these warnings.
    EXPECT_EQ(mBottom.Page, QStringLiteral("BuildOutput")) << "the log is shown";

    // A registration whose callback is declared nowhere.
    NewUntitled();
    Active()->Editor()->SetText(
        QStringLiteral("class Lone extends Actor;\nfunction F()\n{\n    AISetEventCallback('Quiet', 'Missing');\n}\n"));
    // IndexFileName gives the name under which the untitled document is known to the index, so the
    // helper can find its text.
    const QString untitled = Active()->IndexFileName();
    Commands().ExecuteEventManagerNavigation(untitled, 4, 35, emnkCallback);
    EXPECT_TRUE(output().contains(QStringLiteral("Warning: Event Manager callback 'Missing' was not found.")));
    // On the event name: no callback to open, so the event's places are searched.
    Commands().ExecuteEventManagerNavigation(untitled, 4, 26, emnkEventName);
    // No callback can be opened for this event, so the helper warns and then searches the event's
    // places.
    EXPECT_TRUE(output().contains(
        QStringLiteral("Warning: no active Event Manager callback registration was found for 'Quiet'.")));
    EXPECT_EQ(Results()->SearchTargetLabel()->text().toStdString(),
              "References to: Quiet (Deus Ex Event Manager event) - 1 result(s) in 1 file(s)");
    // Problems found while navigating go to the build output; none of them reaches a prompt.
    EXPECT_TRUE(mMessages.isEmpty()) << mMessages.join(QLatin1Char('\n')).toStdString();
}
