#pragma once
// Runs the game's command-line compiler (ucc.exe) as a child process: feeds it lines of
// standard input, reports everything it writes and its exit code, changes its priority, stops
// it. One run at a time.
//
// Design: the QProcess lives on the user-interface thread and is driven by its signals, so
// every event arrives there, in the order the child wrote, with no worker thread. Standard
// output and standard error share one channel. A started run ends with exactly one exit event,
// after zero or more output events or one error event; a start failure Qt reports while
// Start is still on the stack is delivered from the event loop, so Start never calls back
// into its caller. Stop kills the child's whole process group (the launcher and what it
// started) and waits, delivering the remaining output and the exit event before it returns.
//
// The program started is the launcher (command and arguments, split like a shell would but
// never run through one) followed by the compiler's path and the argument list; with no
// launcher the compiler itself. UI thread only.

#include "QNProcessPriority.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QProcess;
class TQNUccCompiler;

// One chunk of output as read, decoded from Windows-1252; it may end inside a line.
using TQNUccOutputEvent = std::function<void(TQNUccCompiler& Sender, const QString& AText)>;
// The run is over; NoExitCode when the process did not start, was killed or gave no code.
using TQNUccExitEvent = std::function<void(TQNUccCompiler& Sender, std::uint32_t AExitCode)>;
// The executable is missing or the process could not be started.
using TQNUccErrorEvent = std::function<void(TQNUccCompiler& Sender, const QString& AMessage)>;
// Sets a process's priority; false with the system's error number when refused.
using TQNProcessPrioritySetter =
    std::function<bool(std::int64_t AProcessId, TQNUccProcessPriority APriority, int& AErrorCode)>;

class TQNUccCompiler : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint32_t NoExitCode = 4294967295u;
    // How long Stop waits for a killed process to be reported gone before ending the run anyway.
    static constexpr int StopWaitMs = 10000;

    explicit TQNUccCompiler(QObject* AOwner = nullptr);
    // Stops a run first.
    ~TQNUccCompiler() override;

    // "wine" except on Windows, where ucc.exe runs by itself.
    static QString DefaultLauncher();
    // Command and arguments put before the compiler's path; empty starts the compiler itself.
    void SetLauncher(const QString& ACommandLine) { mLauncher = ACommandLine.trimmed(); }
    const QString& Launcher() const { return mLauncher; }
    // The environment the launcher and the compiler run in (wine finds its prefix there): the
    // program's own as it was when the runner was made, unless set. Taken by the next Start.
    void SetEnvironment(const QProcessEnvironment& AValue) { mEnvironment = AValue; }
    const QProcessEnvironment& Environment() const { return mEnvironment; }

    // Whether Start could start the compiler now: it exists, and the launcher (when set) is an
    // executable file, found along PATH when named without a folder; without a launcher the
    // compiler itself must be executable. False with the reason, a sentence part such as
    // "the launcher \"wine\" was not found". Touches nothing and reports no event.
    bool CanStart(const QString& AExecutableFileName, const QString& AWorkingDirectoryName, QString& AReason) const;
    // Starts a run. False, with no event, while a run is going on; false after one error event
    // (and no exit event) when no file exists at AExecutableFileName. A launcher that cannot
    // be started gives an error event and then the exit event, from the event loop.
    bool Start(const QString& AExecutableFileName, const QStringList& AArguments, const QString& AWorkingDirectoryName);
    // Ends the current run, if any: kills it, then delivers its remaining output and its exit
    // event before returning. Nothing without a run.
    void Stop();
    // Writes the text and CR LF (Windows-1252) to the child's standard input; false when
    // nothing runs or the write is refused.
    bool SendInput(const QString& AText);
    // The priority of the running process (if any) and of later runs. False, with the
    // system's text, when the system refuses it for the running process; the priority then
    // stays as it was.
    bool SetPriority(TQNUccProcessPriority APriority, QString& AErrorMessage);
    TQNUccProcessPriority Priority() const { return mPriority; }
    // True from a successful Start until its exit event.
    bool Running() const { return bRunning; }
    // Why the process of the last Start runs at normal priority instead of Priority(): the
    // system's text; empty when the priority was taken (or is normal).
    const QString& StartPriorityError() const { return mStartPriorityError; }

    void SetOnOutput(TQNUccOutputEvent Value) { mOnOutput = std::move(Value); }
    void SetOnExit(TQNUccExitEvent Value) { mOnExit = std::move(Value); }
    void SetOnError(TQNUccErrorEvent Value) { mOnError = std::move(Value); }
    // Replaces the system call that sets priorities (tests refuse with it); empty restores it.
    void SetPrioritySetter(TQNProcessPrioritySetter Value) { mPrioritySetter = std::move(Value); }

private:
    void DoOutput(const QString& AText);
    void DoError(const QString& AMessage);
    void DoExit(std::uint32_t AExitCode);
    bool ApplyPriority(std::int64_t AProcessId, TQNUccProcessPriority APriority, QString& AErrorMessage);
    void ReadAvailableOutput(QProcess* AProcess);
    void HandleFinished(QProcess* AProcess, int AExitCode, bool bCrashed);
    void HandleStartFailure(QProcess* AProcess);
    void DeliverStartFailure();
    // Lets go of the process of a finished run; its object is deleted from the event loop,
    // since one of its signals may be on the stack.
    void ReleaseProcess();

    QProcess* mProcess = nullptr; // current or last run; owned
    QString mLauncher = DefaultLauncher();
    QProcessEnvironment mEnvironment = QProcessEnvironment::systemEnvironment();
    TQNUccProcessPriority mPriority = uppNormal;
    bool bRunning = false;
    bool bStarting = false;      // inside Start: Qt's start failures wait for the event loop
    bool bStopRequested = false; // the run was killed: its exit code is NoExitCode
    bool bStartFailurePending = false;
    QString mStartFailureMessage;
    QString mStartPriorityError;
    TQNUccOutputEvent mOnOutput;
    TQNUccExitEvent mOnExit;
    TQNUccErrorEvent mOnError;
    TQNProcessPrioritySetter mPrioritySetter;
};
