/*
 * Carries out the runner declared beside it. Start builds the command line, puts the child in a
 * process group of its own and connects the QProcess signals to ReadAvailableOutput,
 * HandleFinished and HandleStartFailure, each of which first checks that its process is still
 * mProcess, so signals of a released process are ignored. The flags bRunning, bStarting,
 * bStopRequested and bStartFailurePending, shared by Start, Stop and the handlers, decide which
 * event goes out and when. DoExit is where a run's bRunning turns false, and ReleaseProcess lets
 * go of a process only after that.
 */
#include "QNUccCompiler.h"

#include "QNAnsiText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QProcess>
#include <QTimer>

#include <csignal>

#include <unistd.h>

namespace {

// Output is handed on in blocks of at most this size, each as soon as it is read.
constexpr qint64 OutputBlockBytes = 4096;

} // namespace

TQNUccCompiler::TQNUccCompiler(QObject* AOwner) : QObject(AOwner) {}

TQNUccCompiler::~TQNUccCompiler()
{
    // Stop ends a run and hands the process to ReleaseProcess, which clears mProcess; a process
    // still waiting for deleteLater is a child of this object and goes with it.
    Stop();
    delete mProcess;
}

QString TQNUccCompiler::DefaultLauncher()
{
#ifdef Q_OS_WIN
    return {};
#else
    return QStringLiteral("wine");
#endif
}

bool TQNUccCompiler::CanStart(const QString& AExecutableFileName, const QString& AWorkingDirectoryName,
                              QString& AReason) const
{
    // Cleared first, so a true result comes with an empty reason.
    AReason.clear();
    const QFileInfo compiler(AExecutableFileName);
    if (!compiler.isFile()) {
        AReason = QStringLiteral("ucc.exe was not found: ") + AExecutableFileName;
        return false;
    }
    // Split like a shell would: "env WINEDEBUG=-all wine" gives the program "env" and two
    // arguments; an empty launcher leaves the compiler's own execute bit to decide.
    const QStringList launcher = QProcess::splitCommand(mLauncher);
    if (launcher.isEmpty()) {
        if (compiler.isExecutable())
            return true;
        AReason = QStringLiteral("%1 cannot be run by itself, and no launcher is set").arg(AExecutableFileName);
        return false;
    }
    // Found as the process start finds it: a bare name along PATH, a relative path from the
    // folder the process starts in.
    const QString& program = launcher.first();
    QString found;
    if (!program.contains(QLatin1Char('/')))
        found = QStandardPaths::findExecutable(program);
    else
        found = QDir(AWorkingDirectoryName.isEmpty() ? QDir::currentPath() : AWorkingDirectoryName)
                    .absoluteFilePath(program);
    const QFileInfo info(found);
    // findExecutable gives an empty string when nothing along PATH matches, while a path with a
    // slash is only resolved, so its existence is checked here.
    if (found.isEmpty() || !info.exists()) {
        AReason = QStringLiteral("the launcher \"%1\" was not found").arg(program);
        return false;
    }
    if (!info.isFile() || !info.isExecutable()) {
        AReason = QStringLiteral("the launcher \"%1\" is not a program that can be run").arg(found);
        return false;
    }
    return true;
}

bool TQNUccCompiler::Start(const QString& AExecutableFileName, const QStringList& AArguments,
                           const QString& AWorkingDirectoryName)
{
    if (bRunning)
        return false;
    // Lets go of a finished run's process before a new one is made; the check above ensures
    // bRunning is false, which ReleaseProcess requires.
    ReleaseProcess();
    mStartPriorityError.clear();
    if (!QFileInfo(AExecutableFileName).isFile()) {
        DoError(QStringLiteral("ucc.exe was not found: ") + AExecutableFileName);
        return false;
    }

    // With launcher "wine" and arguments ("make"), the program is "wine" and the arguments become
    // (compiler path, "make"); with no launcher the compiler is the program.
    QStringList arguments = QProcess::splitCommand(mLauncher);
    QString program = AExecutableFileName;
    if (!arguments.isEmpty()) {
        program = arguments.takeFirst();
        arguments << AExecutableFileName;
    }
    arguments << AArguments;

    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setProcessEnvironment(mEnvironment);
    if (!AWorkingDirectoryName.isEmpty())
        process->setWorkingDirectory(AWorkingDirectoryName);
    // Its own process group, so that Stop ends what the launcher started too.
    process->setChildProcessModifier([] { setpgid(0, 0); });
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { ReadAvailableOutput(process); });
    connect(process, &QProcess::finished, this, [this, process](int ExitCode, QProcess::ExitStatus Status) {
        HandleFinished(process, ExitCode, Status == QProcess::CrashExit);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError Error) {
        if (Error == QProcess::FailedToStart)
            HandleStartFailure(process);
    });

    // Set before start, since start can emit errorOccurred on this stack; bStarting makes
    // HandleStartFailure only mark the failure then.
    mProcess = process;
    bRunning = true;
    bStopRequested = false;
    bStartFailurePending = false;
    bStarting = true;
    process->start(program, arguments, QIODevice::ReadWrite);
    bStarting = false;
    // Delivered on a later turn of the event loop, with the process as context, so the call is
    // dropped if that process is deleted first.
    if (bStartFailurePending) {
        QTimer::singleShot(0, process, [this] { DeliverStartFailure(); });
    } else if (mPriority != uppNormal && process->processId() > 0) {
        // A refusal leaves the process at the priority it was born with: normal.
        QString error;
        if (!ApplyPriority(process->processId(), mPriority, error))
            mStartPriorityError = error;
    }
    return true;
}

void TQNUccCompiler::Stop()
{
    QProcess* process = mProcess;
    if (!process)
        return;
    // An undelivered start failure gives its error and exit events now, before Stop returns.
    if (bStartFailurePending) {
        DeliverStartFailure();
    } else if (bRunning && process->state() != QProcess::NotRunning) {
        bStopRequested = true;
        const qint64 pid = process->processId();
        // The negative pid signals the group made in Start, so what the launcher started dies too;
        // process->kill still targets the child directly.
        if (pid > 0)
            ::kill(static_cast<pid_t>(-pid), SIGKILL);
        process->kill();
        // Delivers the remaining output and the exit event through the signals.
        process->waitForFinished(StopWaitMs);
    }
    if (bRunning && mProcess == process) {
        // The process could not be seen to end: the run is over all the same.
        ReadAvailableOutput(process);
        DoExit(NoExitCode);
    }
    // A handler may have started a new run during the events above; only the process this call
    // found is let go.
    if (mProcess == process)
        ReleaseProcess();
}

bool TQNUccCompiler::SendInput(const QString& AText)
{
    if (!mProcess || !bRunning || mProcess->state() != QProcess::Running)
        return false;
    const QByteArray bytes = EncodeAnsi(AText + QStringLiteral("\r\n"));
    // write returns the bytes queued; anything short of the whole encoded line counts as failure.
    return mProcess->write(bytes) == bytes.size();
}

bool TQNUccCompiler::SetPriority(TQNUccProcessPriority APriority, QString& AErrorMessage)
{
    AErrorMessage.clear();
    // With no live process only the stored priority changes, for the next Start; a refusal leaves
    // mPriority as it was.
    if (mProcess && bRunning && mProcess->state() != QProcess::NotRunning && mProcess->processId() > 0 &&
        !ApplyPriority(mProcess->processId(), APriority, AErrorMessage))
        return false;
    mPriority = APriority;
    return true;
}

bool TQNUccCompiler::ApplyPriority(std::int64_t AProcessId, TQNUccProcessPriority APriority, QString& AErrorMessage)
{
    int error = 0;
    const bool bSet = mPrioritySetter ? mPrioritySetter(AProcessId, APriority, error)
                                      : QNTrySetProcessPriority(AProcessId, APriority, error);
    if (!bSet)
        AErrorMessage = QNSystemErrorText(error);
    return bSet;
}

void TQNUccCompiler::ReadAvailableOutput(QProcess* AProcess)
{
    // Stops once a handler has stopped the run and mProcess no longer is this process.
    while (AProcess == mProcess && AProcess->bytesAvailable() > 0) {
        // 10000 available bytes go out as three events: 4096, 4096 and 1808.
        const QByteArray block = AProcess->read(OutputBlockBytes);
        if (block.isEmpty())
            break;
        DoOutput(DecodeAnsi(block));
    }
}

void TQNUccCompiler::HandleFinished(QProcess* AProcess, int AExitCode, bool bCrashed)
{
    if (AProcess != mProcess || !bRunning)
        return;
    ReadAvailableOutput(AProcess);
    // An output handler may have stopped the run; its exit event has then been given already.
    if (AProcess != mProcess)
        return;
    // A killed or crashed run reports NoExitCode rather than the code QProcess gives.
    DoExit(bStopRequested || bCrashed ? NoExitCode : static_cast<std::uint32_t>(AExitCode));
}

void TQNUccCompiler::HandleStartFailure(QProcess* AProcess)
{
    if (AProcess != mProcess || !bRunning)
        return;
    const QString program = AProcess->program();
    mStartFailureMessage = program + QStringLiteral(" could not be started: ") + AProcess->errorString();
    bStartFailurePending = true;
    // Inside Start only the flag is set; Start schedules the delivery, so its caller gets no event
    // before Start returns.
    if (!bStarting)
        DeliverStartFailure();
}

void TQNUccCompiler::DeliverStartFailure()
{
    if (!bStartFailurePending)
        return;
    // Cleared first, so a Stop from the error handler does not deliver the failure again.
    bStartFailurePending = false;
    DoError(mStartFailureMessage);
    // The handler may have stopped the run already.
    if (bRunning)
        DoExit(NoExitCode);
}

void TQNUccCompiler::DoOutput(const QString& AText)
{
    if (mOnOutput)
        mOnOutput(*this, AText);
}

void TQNUccCompiler::DoError(const QString& AMessage)
{
    // Running stays true until the exit event, so that no Start comes in between.
    if (mOnError)
        mOnError(*this, AMessage);
}

void TQNUccCompiler::DoExit(std::uint32_t AExitCode)
{
    // Cleared before the handler runs, so the exit handler may call Start for the next run.
    bRunning = false;
    if (mOnExit)
        mOnExit(*this, AExitCode);
}

void TQNUccCompiler::ReleaseProcess()
{
    // A live run is never released; disconnecting keeps late signals of this process from reaching
    // the handlers.
    if (!mProcess || bRunning)
        return;
    QProcess* process = std::exchange(mProcess, nullptr);
    process->disconnect(this);
    bStartFailurePending = false;
    process->deleteLater();
}
