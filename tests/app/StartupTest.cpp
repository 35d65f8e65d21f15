/*
 * Google Test cases that build the main window TfrmMain from a command-line list and check what it
 * opens, which game root it settles on, the single start-up warning, keyboard focus, background
 * indexing and teardown. A TQNScopedPromptHandler is installed before each window is built, and
 * prompts are checked as soon as the constructor returns, so start-up messages must be raised
 * during construction. The sample game folder supplies real scripts. A temporary folder and
 * TGameFolder supply broken games. Every test builds its own window; the only shared things are
 * the sample path and the QApplication.
 */
#include "GameFolder.h"
#include "QNCodeEditor.h"
#include "QNMainProjectController.h"
#include "QNProjectIndex.h"
#include "QNProjectIndexerWorker.h"
#include "QNPrompt.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUnansweredPrompts.h"
#include "QNUnprivilegedUser.h"
#include "uFrmMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// QN_SAMPLES_DIR must be a string-literal macro defined at build time, because it is concatenated
// with the literal that follows. Expectations compare against QDir::cleanPath of this value, since
// the macro may not give a canonical path.
const QString SampleRoot = QStringLiteral(QN_SAMPLES_DIR "/DeusExSample");

// Joins with a single '/' and no cleaning, so Relative should not start with a slash.
QString SampleScript(const QString& Relative)
{
    return SampleRoot + QLatin1Char('/') + Relative;
}

// Returns the tab captions in tab order, so a whole tab row can be checked in one expectation
// against a QStringList.
QStringList TabTexts(const TfrmMain& Window)
{
    QStringList texts;
    for (int i = 0; i < Window.PageControl()->count(); ++i)
        texts << Window.PageControl()->tabText(i);
    return texts;
}

TEST(Startup, WithoutArgumentsOneUntitledDocumentAndNoRoot)
{
    // The count is taken before the window exists. Once the scope closes and the window is
    // destroyed, any widget it left behind would make the two counts differ.
    const auto widgetsBefore = QApplication::allWidgets().size();
    {
        TfrmMain window({});
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Quarnel"));
        EXPECT_EQ(TabTexts(window), QStringList{QStringLiteral("Untitled")});
        ASSERT_NE(window.DocumentManager()->ActiveDocument(), nullptr);
        EXPECT_TRUE(window.DocumentManager()->ActiveDocument()->IsUntitled());
        EXPECT_TRUE(window.Settings().RootDirectoryName.isEmpty());
        EXPECT_EQ(window.Settings().GameIniFileName, QStringLiteral("DeusEx.ini"));
        EXPECT_FALSE(window.DocumentManager()->IndexerWorker()->IsBusy()) << "no root, nothing to index";
        // Showing the window and running one event pass lets work posted during start-up run while
        // the window is alive, so teardown is tested on a live, shown window.
        window.show();
        QApplication::processEvents();
    }
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore) << "every widget went with the window";
}

TEST(Startup, ScriptsOnTheCommandLineOpenInTabs)
{
    const QString sentry = SampleScript(QStringLiteral("SampleMod/Classes/SentryBot.uc"));
    const QString heavy = SampleScript(QStringLiteral("SampleMod/Classes/HeavySentryBot.uc"));
    QStringList prompts;
    // Returning pbOk answers each prompt at once, so no dialog blocks the test. Only the text is
    // kept.
    TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned) {
        prompts << Text;
        return pbOk;
    });
    TfrmMain window({sentry, QStringLiteral("no-such-file.uc"), QStringLiteral("  "), heavy});
    EXPECT_EQ(TabTexts(window), (QStringList{QStringLiteral("SentryBot.uc"), QStringLiteral("HeavySentryBot.uc")}))
        << "the untitled tab is not created, missing files are skipped";
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QDir::current().absoluteFilePath(QStringLiteral("no-such-file.uc"))))
        << prompts[0].toStdString();
    TQNDocumentManager* manager = window.DocumentManager();
    // The last script opened, HeavySentryBot.uc, is the active document.
    EXPECT_EQ(manager->ActiveDocument(), manager->FindDocument(QNKeyPath(heavy)));
    EXPECT_NE(window.ProjectIndex()->GetParsedFile(sentry), nullptr);
    EXPECT_NE(window.ProjectIndex()->GetParsedFile(heavy), nullptr);
    // The scripts' game folder became the root in use; its packages are known to the index.
    EXPECT_EQ(window.Settings().RootDirectoryName, QDir::cleanPath(SampleRoot));
    const TQNSymbol* pawn = nullptr;
    EXPECT_TRUE(window.ProjectIndex()->FindClass(QStringLiteral("Pawn"), pawn));
    // The second script was a jump from the first.
    EXPECT_EQ(manager->NavigationHistoryCount(), 2);
    EXPECT_TRUE(manager->CanNavigateBack());
}

TEST(Startup, RootArgument)
{
    struct Case {
        const char* Name;
        QString Argument;
        QString ExpectedRoot;
        bool bTold; // a start-up message names the argument's folder
    };
    const QString root = QDir::cleanPath(SampleRoot);
    // Quotes, a trailing slash and an upper-case prefix are all accepted. A script or the System
    // folder inside the game resolves up to the game root. An empty value sets no root and says
    // nothing. Only a folder outside any game is reported.
    const Case cases[] = {
        {"folder", QStringLiteral("-root=") + SampleRoot, root, false},
        {"prefix in upper case, quoted folder", QStringLiteral("-ROOT=\"") + SampleRoot + QStringLiteral("/\""), root,
         false},
        {"a script deep inside the game",
         QStringLiteral("-root=") + SampleScript(QStringLiteral("Engine/Classes/Pawn.uc")), root, false},
        {"the System folder", QStringLiteral("-root=") + SampleScript(QStringLiteral("System")), root, false},
        {"nothing after the prefix", QStringLiteral("-root="), QString(), false},
        {"a folder outside any game", QStringLiteral("-root=") + QDir::tempPath(), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList prompts;
        // The handler and the list are made fresh in each iteration, and the handler's scope ends
        // before the next case, so counts never carry over.
        TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned) {
            prompts << Text;
            return pbOk;
        });
        TfrmMain window({c.Argument});
        EXPECT_EQ(window.Settings().RootDirectoryName, c.ExpectedRoot);
        EXPECT_EQ(TabTexts(window), QStringList{QStringLiteral("Untitled")}) << "a root argument opens nothing";
        EXPECT_EQ(prompts.size(), c.bTold ? 1 : 0);
        // EXPECT does not stop the test, so this guard keeps prompts[0] from being read when the
        // size check above has already failed.
        if (c.bTold && !prompts.isEmpty()) {
            EXPECT_TRUE(prompts[0].contains(QStringLiteral("Not a game folder (-root=): ") + QDir::tempPath()))
                << prompts[0].toStdString();
        }
    }
}

TEST(Startup, WhatCannotBeOpenedIsToldInOneMessageAndStartupGoesOn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missingFile = folder.filePath(QStringLiteral("Gone.uc"));
    const QString missingRoot = folder.filePath(QStringLiteral("NoGame"));
    // Another game's folder: it exists, but its System folder has no DeusEx.ini.
    const QString otherGame = folder.filePath(QStringLiteral("UnrealTournament"));
    ASSERT_TRUE(QDir().mkpath(otherGame + QStringLiteral("/System")));
    {
        QFile ini(otherGame + QStringLiteral("/System/UnrealTournament.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Editor.EditorEngine]\r\nEditPackages=Core\r\n");
    }
    // A file that exists but cannot be read. Permissions do not stop the superuser, who
    // cannot read this one either.
    QString unreadable = folder.filePath(QStringLiteral("Locked.uc"));
    {
        QFile file(unreadable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("class Locked;\r\n");
    }
    // Clearing every permission bit is meant to make the file unreadable. The probe then checks
    // whether that worked; when reading still succeeds, the path is swapped so the unreadable-file
    // case is still covered.
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    if (QFile probe(unreadable); probe.open(QIODevice::ReadOnly))
        unreadable = QStringLiteral("/proc/self/mem");

    QStringList prompts;
    TQNScopedPromptHandler handler([&](TQNPromptKind Kind, const QString& Text, unsigned) {
        // Every start-up message in this test must be a warning.
        EXPECT_EQ(Kind, TQNPromptKind::Warning);
        prompts << Text;
        return pbOk;
    });
    // Four arguments, each failing a different way. All four are expected in one message.
    TfrmMain window({QStringLiteral("-root=") + missingRoot, unreadable, missingFile,
                     QStringLiteral("-root=\"") + otherGame + QStringLiteral("/\"")});
    ASSERT_EQ(prompts.size(), 1) << "one message for everything";
    const QString& message = prompts[0];
    EXPECT_TRUE(message.contains(QStringLiteral("Game folder not found (-root=): ") + missingRoot))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("File not found: ") + missingFile)) << message.toStdString();
    // Only the quoted path is checked for the unreadable file, not the wording around it.
    EXPECT_TRUE(message.contains(QStringLiteral("\"%1\"").arg(unreadable))) << message.toStdString();
    // Mended: a folder that holds no game was passed over without a word.
    EXPECT_TRUE(message.contains(QStringLiteral("Not a game folder (-root=): ") + otherGame +
                                 QStringLiteral(" has no DeusEx.ini in its System folder")))
        << message.toStdString();
    // Four items, one per line, plus two other lines, make six lines joined by five newlines. The
    // content of the two other lines is not checked here.
    EXPECT_EQ(message.count(QLatin1Char('\n')), 2 + 4 - 1) << "one line each";
    // Nothing opened: start-up goes on with one untitled document, which has an editor.
    EXPECT_EQ(TabTexts(window), QStringList{QStringLiteral("Untitled")});
    ASSERT_NE(window.DocumentManager()->ActiveEditor(), nullptr);
    EXPECT_TRUE(window.Settings().RootDirectoryName.isEmpty());

    prompts.clear();
    // The handler is still installed, so any prompt from this second window would be caught. Both
    // arguments must pass without a message.
    TfrmMain quiet({QStringLiteral("-root="), QStringLiteral("-root=") + SampleScript(QStringLiteral("System"))});
    EXPECT_TRUE(prompts.isEmpty()) << "an empty root and a folder inside a game are no news";
}

// Mended: a -root= folder that could not be read was said to have no DeusEx.ini; an INI or a
// Classes folder that could not be read was not told at all, the class tree left empty or short.
TEST(Startup, WhatCannotBeReadInTheGameFolderIsNamedInTheStartupMessage)
{
    struct Case {
        const char* Name;
        // Locked names the single path to be made unreadable. Script, when set, replaces the
        // -root= argument so the root is found from a script's game.
        const char* Locked; // under the root; "" is the root itself
        const char* Script; // under the root, named on the command line in place of -root=
        QString Line;       // %1 is the root
    };
    const Case cases[] = {
        {"the -root= folder", "", nullptr, QStringLiteral("Game folder cannot be read (-root=): %1")},
        {"the game INI", "/System/DeusEx.ini", nullptr,
         QStringLiteral("Game INI cannot be read (no package is indexed): %1/System/DeusEx.ini")},
        {"the game INI of a script's game", "/System/DeusEx.ini", "/Core/Classes/Object.uc",
         QStringLiteral("Game INI cannot be read (no package is indexed): %1/System/DeusEx.ini")},
        {"a Classes folder", "/MyMod/Classes", nullptr,
         QStringLiteral("Folder cannot be read (its scripts are not indexed): %1/MyMod/Classes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGameFolder game;
        // A minimal game with two packages listed in its INI and one class in each, so every case
        // has an INI and a Classes folder to lock.
        game.WriteIni({QStringLiteral("Core"), QStringLiteral("MyMod")});
        game.WritePackage(QStringLiteral("Core"), QStringLiteral("Object"));
        game.WritePackage(QStringLiteral("MyMod"), QStringLiteral("MyThing"));
        // Shared so the unprivileged user can read everything except the locked path; otherwise
        // more than the one path would fail to read.
        ASSERT_TRUE(TQNScopedUnprivilegedUser::ShareWithEveryone(game.Root()));
        const QString root = game.Root();
        const QString locked = root + QString::fromLatin1(c.Locked);
        QStringList prompts;
        TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned) {
            prompts << Text;
            return pbOk;
        });
        // The guards are destroyed in reverse order, so the unprivileged user ends before access
        // to the locked path is restored.
        TQNScopedNoAccess noAccess(locked);
        TQNScopedUnprivilegedUser nobody;
        // Confirms the lock really holds for the dropped user, so a lock that failed cannot pass
        // as a missing message.
        ASSERT_FALSE(TQNScopedUnprivilegedUser::CanRead(locked));

        const QString argument = c.Script ? root + QString::fromLatin1(c.Script) : QStringLiteral("-root=") + root;
        TfrmMain window({argument});
        ASSERT_EQ(prompts.size(), 1) << "one message, as for what cannot be opened";
        EXPECT_TRUE(prompts[0].contains(c.Line.arg(root))) << prompts[0].toStdString();
        // An unreadable folder must be named as unreadable, never reported as a folder with no
        // game in it.
        EXPECT_FALSE(prompts[0].contains(QStringLiteral("Not a game folder"))) << prompts[0].toStdString();
    }
}

TEST(Startup, TheActiveEditorHasTheKeyboardFocus)
{
    const QString sentry = SampleScript(QStringLiteral("SampleMod/Classes/SentryBot.uc"));
    const QString heavy = SampleScript(QStringLiteral("SampleMod/Classes/HeavySentryBot.uc"));
    TfrmMain window({sentry, heavy});
    window.show();
    window.activateWindow();
    // Waits for activation, since focusWidget means nothing for a window that is not active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TQNDocumentManager* manager = window.DocumentManager();
    TQNCodeEditor* editor = manager->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xy"));
    EXPECT_TRUE(editor->LineText(1).startsWith(QStringLiteral("xy"))) << editor->LineText(1).toStdString();

    // Bringing another document to the front hands it the keys.
    manager->OpenFileAt(QNKeyPath(sentry));
    EXPECT_EQ(QApplication::focusWidget(), manager->ActiveEditor());
    manager->NewUntitled();
    EXPECT_EQ(QApplication::focusWidget(), manager->ActiveEditor());
}

TEST(Startup, TheRootIsIndexedInTheBackgroundWithProgressInTheCaption)
{
    TfrmMain window({QStringLiteral("-root=") + SampleRoot});
    TQNProjectIndexerWorker* worker = window.DocumentManager()->IndexerWorker();
    ASSERT_NE(worker, nullptr);
    QStringList captions;
    // Every caption change is recorded, including any that pass between two event passes.
    QObject::connect(&window, &QWidget::windowTitleChanged, [&](const QString& Title) { captions << Title; });
    QElapsedTimer timer;
    timer.start();
    // The loop polls in 20 ms event passes, so the worker's queued signals reach the main thread.
    // It stops once indexing is idle, the caption is plain again and at least one change was seen,
    // or after 10 seconds.
    while ((worker->IsBusy() || window.windowTitle() != QStringLiteral("Quarnel") || captions.isEmpty()) &&
           timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(worker->IsBusy());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quarnel"));
    ASSERT_FALSE(captions.isEmpty());
    // The first change shows progress, added after a "Quarnel - " prefix.
    EXPECT_TRUE(captions.first().startsWith(QStringLiteral("Quarnel - "))) << captions.first().toStdString();
    for (const char* script : {"Core/Classes/Object.uc", "Engine/Classes/Actor.uc", "Engine/Classes/Pawn.uc",
                               "SampleMod/Classes/SentryBot.uc", "SampleMod/Classes/HeavySentryBot.uc"}) {
        SCOPED_TRACE(script);
        EXPECT_NE(window.ProjectIndex()->GetParsedFile(SampleScript(QString::fromLatin1(script))), nullptr);
    }
    // The parent class comes from another file in the index, which shows that files are linked
    // across the tree, not only parsed.
    EXPECT_EQ(window.ProjectIndex()->GetParentClassName(QStringLiteral("HeavySentryBot")), QStringLiteral("SentryBot"));
}

TEST(Startup, ShutdownWhileIndexingIsSafe)
{
    // Each window is destroyed after a single event pass, while indexing of the root and the
    // script is most likely still running.
    for (int run = 0; run < 5; ++run) {
        TfrmMain window(
            {QStringLiteral("-root=") + SampleRoot, SampleScript(QStringLiteral("SampleMod/Classes/SentryBot.uc"))});
        QApplication::processEvents();
    }
    QApplication::processEvents(); // calls the indexer queued before it went are dropped
    SUCCEED();
}

TEST(Startup, ProjectControllerNormalisesDirectoryKeysAndRootArguments)
{
    QString value;
    // The prefix is matched without regard to case, and the value is trimmed of surrounding
    // spaces.
    EXPECT_TRUE(TQNMainProjectController::IsRootCommandLineArgument(QStringLiteral("-Root= C:\\Games "), value));
    EXPECT_EQ(value, QStringLiteral("C:\\Games"));
    // A value of spaces only, or a prefix without the leading dash, is not a root argument.
    EXPECT_FALSE(TQNMainProjectController::IsRootCommandLineArgument(QStringLiteral("-root=   "), value));
    EXPECT_FALSE(TQNMainProjectController::IsRootCommandLineArgument(QStringLiteral("root=x"), value));
    // Cache keys are lower-cased and lose their trailing slash, so differently written forms of
    // one folder map to one key.
    EXPECT_EQ(TQNMainProjectController::NormalizeDirectoryForCache(QStringLiteral("/Games/DeusEx/")),
              QStringLiteral("/games/deusex"));
    EXPECT_EQ(TQNMainProjectController::NormalizeDirectoryForCache(QString()), QString());
}

} // namespace
