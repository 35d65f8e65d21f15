/*
 * Tests drive TQNUccCompiler against fake ucc.exe shell scripts that are written into a temporary
 * folder and run under a shell launcher. The fixture records every output, error and exit callback
 * as a line in Events. Each test starts a run, pumps events with FakeUcc::WaitUntil until an exit
 * line appears, then checks the recorded sequence. The cases cover refused restarts, a missing
 * compiler or launcher, Stop delivering pending events before it returns, standard input, priority
 * through an injectable setter, and restarting from inside the exit handler.
 */
#include "FakeUcc.h"
#include "QNUccCompiler.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>

namespace {

// A runner under the launcher "sh" whose events are written down as lines:
// "out:<text>", "error:<message>", "exit:<code>".
struct TRunnerFixture : ::testing::Test {
    // The handlers are installed once per test here. A test that calls SetOnExit replaces the
    // recording of "exit:<code>" lines unless its own handler writes something.
    TRunnerFixture()
    {
        Runner.SetLauncher(FakeUcc::Launcher);
        // Output keeps the text joined together, while Events gets one "out" per chunk, because
        // chunk boundaries depend on how the reads split the stream.
        Runner.SetOnOutput([this](TQNUccCompiler&, const QString& Text) {
            Output += Text;
            Events << QStringLiteral("out");
        });
        Runner.SetOnError([this](TQNUccCompiler& Sender, const QString& Message) {
            Events << QStringLiteral("error:") + Message;
            // Kept so a test can check that Running is still true while the error is reported,
            // before the exit event.
            RunningAtError = Sender.Running();
        });
        Runner.SetOnExit(
            [this](TQNUccCompiler&, std::uint32_t Code) { Events << QStringLiteral("exit:%1").arg(Code); });
    }

    // Each call overwrites the same System/ucc.exe, so a test has one compiler at a time. A failed
    // write is recorded as a test failure, but the path is still returned.
    QString Ucc(const QString& Body)
    {
        const QString path = Folder.filePath(QStringLiteral("System/ucc.exe"));
        EXPECT_TRUE(FakeUcc::Write(path, Body));
        return path;
    }
    // True only when the last event is an exit, so a run that reported errors first still counts
    // as finished.
    bool Exited() const { return !Events.isEmpty() && Events.last().startsWith(QStringLiteral("exit:")); }
    // The events without the output chunks, which may come in any number.
    QStringList Milestones() const { return Events.filter(QRegularExpression(QStringLiteral("^(error|exit):"))); }

    // Members are destroyed in reverse order, so Runner goes before Folder while the script folder
    // still exists.
    QTemporaryDir Folder;
    TQNUccCompiler Runner;
    QStringList Events;
    QString Output;
    // Stays false if no error callback ever ran.
    bool RunningAtError = false;
};

TEST_F(TRunnerFixture, OutputOfBothStreamsThenTheExitCode)
{
    const QString ucc = Ucc(QStringLiteral("echo \"args: $*\"\n"
                                           "echo \"dir: $(pwd)\"\n"
                                           "echo 'to stderr' >&2\n"
                                           "printf '\\351t\\351\\r\\n'\n"
                                           "exit 3"));
    // The script's folder is passed as the working directory; the "dir:" line shows the process
    // really runs there.
    const QString system = QFileInfo(ucc).absolutePath();
    ASSERT_TRUE(Runner.Start(ucc, {QStringLiteral("make"), QStringLiteral("-silent")}, system));
    EXPECT_TRUE(Runner.Running());
    EXPECT_TRUE(Events.isEmpty()) << "nothing is reported from inside Start";
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return Exited(); }));
    EXPECT_FALSE(Runner.Running());
    // Exactly one milestone: exit code 3 arrives with no error before it.
    EXPECT_EQ(Milestones(), QStringList{QStringLiteral("exit:3")});
    EXPECT_EQ(Events.first(), QStringLiteral("out"));
    EXPECT_EQ(Output, QStringLiteral("args: make -silent\ndir: %1\nto stderr\n\u00e9t\u00e9\r\n").arg(system))
        << "stdout and stderr share one channel, in the order written; bytes are Windows-1252";
}

// Wine finds its drives through the prefix of the environment it runs in: the one the
// program reads them from.
TEST_F(TRunnerFixture, TheCompilerRunsInTheRunnersEnvironment)
{
    // The local is a copy, so the change takes effect only through SetEnvironment.
    QProcessEnvironment environment = Runner.Environment();
    environment.insert(QStringLiteral("WINEPREFIX"), QStringLiteral("/games/prefix"));
    Runner.SetEnvironment(environment);
    ASSERT_TRUE(Runner.Start(Ucc(QStringLiteral("echo \"prefix: $WINEPREFIX\"")), {}, {}));
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return Exited(); }));
    EXPECT_EQ(Output, QStringLiteral("prefix: /games/prefix\n"));
}

TEST_F(TRunnerFixture, StartWhileRunningIsRefusedSilently)
{
    // The sleep keeps the first run alive long enough for the second Start to find it running.
    const QString ucc = Ucc(QStringLiteral("sleep 0.3"));
    ASSERT_TRUE(Runner.Start(ucc, {}, {}));
    EXPECT_FALSE(Runner.Start(ucc, {}, {}));
    EXPECT_TRUE(Events.isEmpty());
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return Exited(); }));
    EXPECT_EQ(Milestones(), QStringList{QStringLiteral("exit:0")});
    // Stop ends this new run so it does not outlive the test.
    EXPECT_TRUE(Runner.Start(ucc, {}, {})) << "a finished run makes room for the next";
    Runner.Stop();
}

TEST_F(TRunnerFixture, MissingCompilerIsOneErrorAndNoExit)
{
    const QString missing = Folder.filePath(QStringLiteral("System/ucc.exe"));
    EXPECT_FALSE(Runner.Start(missing, {QStringLiteral("make")}, {}));
    EXPECT_FALSE(Runner.Running());
    // Lets any queued events arrive, to show that no exit follows the error.
    QTest::qWait(50);
    EXPECT_EQ(Events, QStringList{QStringLiteral("error:ucc.exe was not found: ") + missing});
}

TEST_F(TRunnerFixture, MissingLauncherIsAnErrorThenTheExitWithoutCode)
{
    const QString ucc = Ucc(QStringLiteral("exit 0"));
    // The launcher string holds a program and an argument. The error names only
    // "no-such-launcher-q7", so the string is split at spaces.
    Runner.SetLauncher(QStringLiteral("no-such-launcher-q7 --flag"));
    ASSERT_TRUE(Runner.Start(ucc, {QStringLiteral("make")}, {}));
    // Start succeeds because the compiler file exists; the launch failure is reported later, from
    // the event loop.
    EXPECT_TRUE(Events.isEmpty());
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return Exited(); }));
    ASSERT_EQ(Events.size(), 2);
    EXPECT_TRUE(Events[0].startsWith(QStringLiteral("error:no-such-launcher-q7 could not be started: ")))
        << Events[0].toStdString();
    // 4294967295 is the largest std::uint32_t value; the exit event carries it when the process
    // gave no real exit code.
    EXPECT_EQ(Events[1], QStringLiteral("exit:4294967295"));
    // Running stays true until the exit event, so nothing can start in between.
    EXPECT_TRUE(RunningAtError);
    EXPECT_FALSE(Runner.Running());
}

TEST_F(TRunnerFixture, NoLauncherStartsTheCompilerItself)
{
    const QString ucc = Ucc(QStringLiteral("echo itself"));
    // A launcher of only whitespace counts as none, so the compiler path is started directly.
    Runner.SetLauncher(QStringLiteral("  "));
    ASSERT_TRUE(Runner.Start(ucc, {}, {}));
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return Exited(); }));
    EXPECT_EQ(Output, QStringLiteral("itself\n"));
    EXPECT_EQ(Milestones(), QStringList{QStringLiteral("exit:0")});
}

TEST_F(TRunnerFixture, StopDeliversTheRestAndTheExitBeforeReturning)
{
    // The sleep is a child of the script: stopping ends it too, or Stop would wait for it.
    const QString ucc = Ucc(QStringLiteral("echo begin\nsleep 30\necho never"));
    ASSERT_TRUE(Runner.Start(ucc, {}, {}));
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return Output.contains(QStringLiteral("begin")); }));
    QElapsedTimer timer;
    timer.start();
    Runner.Stop();
    // Waiting out the sleep, or a kill that did not end the run, takes Stop to its give-up time.
    EXPECT_LT(timer.elapsed(), TQNUccCompiler::StopWaitMs);
    EXPECT_FALSE(Runner.Running());
    // A stopped run reports the same codeless exit value as a failed launch.
    EXPECT_EQ(Milestones(), QStringList{QStringLiteral("exit:4294967295")});
    EXPECT_FALSE(Output.contains(QStringLiteral("never")));
    Runner.Stop();
    EXPECT_EQ(Milestones().size(), 1) << "Stop with no run does nothing";
}

TEST_F(TRunnerFixture, StopRightAfterAFailedLaunchDeliversBothEvents)
{
    const QString ucc = Ucc(QStringLiteral("exit 0"));
    Runner.SetLauncher(QStringLiteral("no-such-launcher-q7"));
    ASSERT_TRUE(Runner.Start(ucc, {}, {}));
    // Stop is called before the event loop has run. Both events must already be delivered when it
    // returns, with no WaitUntil.
    Runner.Stop();
    ASSERT_EQ(Milestones().size(), 2);
    EXPECT_TRUE(Milestones()[0].startsWith(QStringLiteral("error:")));
    EXPECT_EQ(Milestones()[1], QStringLiteral("exit:4294967295"));
    // Gives any duplicate events that were queued a chance to arrive.
    QTest::qWait(50);
    EXPECT_EQ(Milestones().size(), 2) << "nothing comes twice";
}

TEST_F(TRunnerFixture, InputLinesReachTheCompilerWhileItRuns)
{
    const QString ucc = Ucc(QStringLiteral("echo ready\nread line\necho \"got: $line\"\nexit 7"));
    EXPECT_FALSE(Runner.SendInput(QStringLiteral("early"))) << "nothing runs yet";
    ASSERT_TRUE(Runner.Start(ucc, {}, {}));
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return Output.contains(QStringLiteral("ready")); }));
    // The expected "\r\n" means the line reached the script ending in a carriage return: read kept
    // it and echo added its newline. The é shows the text survives encoding both ways.
    EXPECT_TRUE(Runner.SendInput(QStringLiteral("yes \u00e9")));
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return Exited(); }));
    EXPECT_TRUE(Output.contains(QStringLiteral("got: yes \u00e9\r\n"))) << Output.toStdString();
    EXPECT_EQ(Milestones(), QStringList{QStringLiteral("exit:7")});
    EXPECT_FALSE(Runner.SendInput(QStringLiteral("late"))) << "the process has ended";
}

TEST_F(TRunnerFixture, PriorityWithoutARunIsStoredForTheNext)
{
    // Seeding "stale" shows that a successful SetPriority clears the error text.
    QString error = QStringLiteral("stale");
    EXPECT_TRUE(Runner.SetPriority(uppHigh, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(Runner.Priority(), uppHigh);

    std::vector<std::pair<std::int64_t, TQNUccProcessPriority>> calls;
    // Replaces the real priority call and records each pid and priority; returning true reports
    // success.
    Runner.SetPrioritySetter([&](std::int64_t Pid, TQNUccProcessPriority Priority, int&) {
        calls.emplace_back(Pid, Priority);
        return true;
    });
    ASSERT_TRUE(Runner.Start(Ucc(QStringLiteral("sleep 0.2")), {}, {}));
    // The setter is called inside Start itself, since no waiting happens before this check.
    ASSERT_EQ(calls.size(), 1u) << "the new process gets the stored priority";
    EXPECT_GT(calls[0].first, 0);
    EXPECT_EQ(calls[0].second, uppHigh);
    EXPECT_TRUE(Runner.StartPriorityError().isEmpty());
    EXPECT_TRUE(Runner.SetPriority(uppAboveNormal, error)) << "and the running one a new one";
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].second, uppAboveNormal);
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return Exited(); }));
    // After the exit, the priority is only stored; the setter count stays at two.
    EXPECT_TRUE(Runner.SetPriority(uppNormal, error));
    EXPECT_EQ(calls.size(), 2u) << "a finished run's process is left alone";
}

TEST_F(TRunnerFixture, ARefusedPriorityKeepsTheRunAtNormal)
{
    // Refuses every request, writing EACCES into the int out-parameter.
    Runner.SetPrioritySetter([](std::int64_t, TQNUccProcessPriority, int& Error) {
        Error = EACCES;
        return false;
    });
    QString error;
    // With no process running, the setter is not consulted, so storing succeeds.
    ASSERT_TRUE(Runner.SetPriority(uppRealtime, error)) << "nothing runs: stored";
    ASSERT_TRUE(Runner.Start(Ucc(QStringLiteral("sleep 0.2\nexit 2")), {}, {}));
    // A refusal at start is kept as text and does not make Start fail.
    EXPECT_EQ(Runner.StartPriorityError(), QNSystemErrorText(EACCES));
    EXPECT_TRUE(Runner.Running()) << "the run goes on";
    EXPECT_FALSE(Runner.SetPriority(uppHigh, error));
    EXPECT_EQ(error, QNSystemErrorText(EACCES));
    EXPECT_EQ(Runner.Priority(), uppRealtime) << "a refusal keeps the former priority";
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return Exited(); }));
    EXPECT_EQ(Milestones(), QStringList{QStringLiteral("exit:2")});
}

TEST_F(TRunnerFixture, AHandlerMayStartTheNextRunFromTheExitEvent)
{
    const QString ucc = Ucc(QStringLiteral("echo run"));
    int runs = 0;
    // This handler replaces the recording one, so Events gets a plain "exit" without a code.
    Runner.SetOnExit([&](TQNUccCompiler& Sender, std::uint32_t) {
        Events << QStringLiteral("exit");
        // The first Start plus two from the handler make three runs, matching the three "run"
        // lines expected.
        if (++runs < 3) {
            EXPECT_TRUE(Sender.Start(ucc, {}, {}));
        }
    });
    ASSERT_TRUE(Runner.Start(ucc, {}, {}));
    ASSERT_TRUE(FakeUcc::WaitUntil([&] { return runs == 3; }));
    EXPECT_EQ(Output, QStringLiteral("run\nrun\nrun\n"));
}

} // namespace
