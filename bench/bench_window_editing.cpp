// The main window as the program builds it (every editor add-on installed, the method
// navigator, the index and its indexer), off screen, with one script: opening a 12,000-line
// script and a 20 MB one (about 736,000 lines) until the window is idle, and typing in the
// middle of each, timed from the key to the window being idle.
//
// Idle: the event loop finds nothing to do in a few rounds in a row (repaints, posted calls and
// due timers done). Wall-clock times on a busy machine are stretched by other processes; the
// window thread's processor times (open_cpu_ms, key_cpu_ms) are not. Work a window defers until
// the user pauses (rebuilds behind a short timer) is not part of a keystroke; it is reported as
// pause_cpu_ms, the window thread's processor time from the last key until the process has been
// quiet for a while (work on worker threads is not counted: the window goes on meanwhile).
// Memory is the process's resident size: rss_MB grown by the open window, peak_MB the highest
// growth on the way. The 20 MB script is then shown at its end (Ctrl+End, as the user jumps
// there) until the process is quiet: end_rss_MB is the window's growth after that, jump_MB
// what the jump added to it and jump_ms the wall time from the key to an idle window.
// A lookup in a small script while the 20 MB one, edited, waits in another tab: the first
// go to declaration after the edit (the time), a later one (later_ms), and one parse of the
// 20 MB text alone (parse_ms), what the first may cost at most besides the lookup.
#include "BenchApplication.h"
#include "QNCodeEditor.h"
#include "QNMainSettings.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNParser.h"
#include "QNPathKey.h"
#include "QNSymbols.h"
#include "ScriptGenerator.h"
#include "uFrmMain.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <malloc.h>
#include <fstream>
#include <memory>
#include <string>

namespace {

double CpuMs(clockid_t Clock)
{
    timespec now{};
    clock_gettime(Clock, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double ThreadCpuMs()
{
    return CpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// A field of /proc/self/status in MB (VmRSS, VmHWM).
double StatusMB(const std::string& Field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(Field + ":", 0) == 0)
            return std::stod(line.substr(Field.size() + 1)) / 1024.0;
    }
    return 0.0;
}

// The peak resident size starts again from the current one.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs the event loop until a few rounds in a row find nothing to do; returns when the last
// round that did something ended, in ms of the timer.
double RunUntilIdle(const QElapsedTimer& Timer)
{
    constexpr qint64 NothingNs = 200 * 1000;
    double lastBusy = double(Timer.nsecsElapsed()) / 1e6;
    for (int quiet = 0; quiet < 3;) {
        const qint64 before = Timer.nsecsElapsed();
        QApplication::sendPostedEvents();
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
        const qint64 after = Timer.nsecsElapsed();
        if (after - before < NothingNs) {
            ++quiet;
        } else {
            quiet = 0;
            lastBusy = double(after) / 1e6;
        }
    }
    return lastBusy;
}

// Runs the event loop until the process (the window thread and its workers) has used almost
// no processor time for half a second; returns the processor time the window thread used
// meanwhile.
double RunUntilQuiet()
{
    const double start = ThreadCpuMs();
    // Wakes the loop now and then, so that a quiet window is noticed.
    QTimer wakeUp;
    wakeUp.start(50);
    QElapsedTimer window;
    window.start();
    double windowCpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    for (;;) {
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QApplication::sendPostedEvents();
        if (window.elapsed() >= 500) {
            const double now = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
            if (now - windowCpu < 10.0)
                return ThreadCpuMs() - start;
            windowCpu = now;
            window.restart();
        }
    }
}

// The two scripts, written once per run into a folder of their own.
struct TScripts {
    TScripts()
    {
        EnsureBenchApplication();
        // No benchmark may touch a user's settings.
        SetQNSettingsPlaces(Folder.filePath(QStringLiteral("quarnel.ini")), Folder.filePath(QStringLiteral("user")));
        Write(Large, GenerateScriptText(12000, 5, QStringLiteral("LargeScript")));
        Write(Huge, JoinedClassesScript(20 * 1000 * 1000));
        Write(Small, QStringLiteral("class Small extends Object;\r\n\r\nvar int Count;\r\n\r\n"
                                    "function Run()\r\n{\r\n    Count = 1;\r\n}\r\n"));
    }
    void Write(const QString& Name, const QString& Text)
    {
        QFile file(Folder.filePath(Name));
        if (file.open(QIODevice::WriteOnly))
            file.write(Text.toLatin1());
    }
    QString Path(const QString& Name) const { return Folder.filePath(Name); }

    QTemporaryDir Folder;
    const QString Large = QStringLiteral("LargeScript.uc");
    const QString Huge = QStringLiteral("Huge.uc");
    const QString Small = QStringLiteral("Small.uc");
};

const TScripts& Scripts()
{
    static const TScripts scripts;
    return scripts;
}

std::unique_ptr<TfrmMain> OpenWindow(const QStringList& Paths)
{
    auto window = std::make_unique<TfrmMain>(Paths);
    window->resize(1600, 1000);
    window->show();
    return window;
}

// Sends Ctrl+End to the editor and runs until the process is quiet; returns the wall time
// until the window was idle, in ms.
double JumpToEnd(TQNCodeEditor* Editor)
{
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(Editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(Editor, &release);
    const double ms = RunUntilIdle(timer);
    RunUntilQuiet();
    return ms;
}

void OpenScript(benchmark::State& State, const QString& Name, bool bJumpToEnd = false)
{
    const QString path = Scripts().Path(Name);
    double rssGrowth = 0;
    double peakGrowth = 0;
    double settleCpu = 0;
    double openCpu = 0;
    double jumpMs = 0;
    double endRssGrowth = 0;
    int lines = 0;
    for (auto _ : State) {
        RunUntilQuiet();
        // What earlier windows freed goes back to the system, so that growth is this window's.
        malloc_trim(0);
        const double rssBefore = StatusMB("VmRSS");
        ResetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = ThreadCpuMs();
        std::unique_ptr<TfrmMain> window = OpenWindow({path});
        State.SetIterationTime(RunUntilIdle(timer) / 1000.0);
        openCpu = ThreadCpuMs() - cpuBefore;
        settleCpu = RunUntilQuiet();
        rssGrowth = StatusMB("VmRSS") - rssBefore;
        peakGrowth = StatusMB("VmHWM") - rssBefore;
        TQNCodeEditor* editor = window->DocumentManager()->ActiveEditor();
        lines = editor->LineCount();
        if (bJumpToEnd) {
            jumpMs = JumpToEnd(editor);
            endRssGrowth = StatusMB("VmRSS") - rssBefore;
        }
        window.reset();
    }
    State.counters["lines"] = lines;
    State.counters["rss_MB"] = rssGrowth;
    State.counters["peak_MB"] = peakGrowth;
    State.counters["open_cpu_ms"] = openCpu;
    State.counters["settle_cpu_ms"] = settleCpu;
    if (bJumpToEnd) {
        State.counters["end_rss_MB"] = endRssGrowth;
        State.counters["jump_MB"] = endRssGrowth - rssGrowth;
        State.counters["jump_ms"] = jumpMs;
    }
}

void TypeInScript(benchmark::State& State, const QString& Name)
{
    RunUntilQuiet();
    malloc_trim(0);
    const double rssBefore = StatusMB("VmRSS");
    std::unique_ptr<TfrmMain> window = OpenWindow({Scripts().Path(Name)});
    TQNCodeEditor* editor = window->DocumentManager()->ActiveEditor();
    const int middle = editor->LineCount() / 2;
    window->DocumentManager()->ActiveDocument()->GoToLocation(middle, 2, -1);
    editor->setFocus();
    QElapsedTimer settle;
    settle.start();
    RunUntilIdle(settle);
    RunUntilQuiet();
    double slowest = 0;
    double keyCpu = 0;
    double slowestCpu = 0;
    int typed = 0;
    for (auto _ : State) {
        const QString text(QChar(u'a' + typed % 26));
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = ThreadCpuMs();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + typed % 26, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + typed % 26, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &release);
        const double ms = RunUntilIdle(timer);
        State.SetIterationTime(ms / 1000.0);
        slowest = std::max(slowest, ms);
        const double cpu = ThreadCpuMs() - cpuBefore;
        keyCpu += cpu;
        slowestCpu = std::max(slowestCpu, cpu);
        ++typed;
    }
    State.counters["slowest_ms"] = slowest;
    // The window thread's processor time per key (the rounds that confirm idleness included).
    State.counters["key_cpu_ms"] = typed > 0 ? keyCpu / typed : 0.0;
    State.counters["slowest_cpu_ms"] = slowestCpu;
    State.counters["pause_cpu_ms"] = RunUntilQuiet();
    State.counters["rss_MB"] = StatusMB("VmRSS") - rssBefore;
    State.counters["lines"] = editor->LineCount();
}

// Go to Declaration on "Count" in the small script, until the window is idle, in ms.
double GoToDeclaration(TfrmMain& Window)
{
    TQNDocumentManager& documents = *Window.DocumentManager();
    documents.OpenFileAt(QNKeyPath(Scripts().Path(Scripts().Small)), {.Line = 7, .Column = 6});
    QElapsedTimer timer;
    timer.start();
    Window.findChild<QAction*>(QStringLiteral("actNavigateGoToDeclaration"))->trigger();
    return RunUntilIdle(timer);
}

} // namespace

static void BM_LookupAfterAnEditInAHugeScriptOfAnotherTab(benchmark::State& State)
{
    const TScripts& scripts = Scripts();
    RunUntilQuiet();
    std::unique_ptr<TfrmMain> window = OpenWindow({scripts.Path(scripts.Huge), scripts.Path(scripts.Small)});
    TQNDocumentManager& documents = *window->DocumentManager();
    TQNCodeEditor* huge = documents.FindDocument(QNKeyPath(scripts.Path(scripts.Huge)))->Editor();
    RunUntilQuiet();
    GoToDeclaration(*window);
    RunUntilQuiet();
    double later = 0;
    for (auto _ : State) {
        // An edit in the middle of the huge script, its tab in the background.
        huge->ReplaceRange({2, huge->LineCount() / 2}, {2, huge->LineCount() / 2}, QStringLiteral("a"));
        RunUntilQuiet();
        State.SetIterationTime(GoToDeclaration(*window) / 1000.0);
        RunUntilQuiet();
        later += GoToDeclaration(*window);
    }
    QElapsedTimer parse;
    parse.start();
    const std::unique_ptr<TQNParsedFile> parsed = TQNParser().ParseText(scripts.Huge, huge->Text());
    State.counters["parse_ms"] = double(parse.nsecsElapsed()) / 1e6;
    State.counters["later_ms"] = later / double(State.iterations());
    State.counters["lines"] = huge->LineCount();
}
BENCHMARK(BM_LookupAfterAnEditInAHugeScriptOfAnotherTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_OpenLargeScript(benchmark::State& State)
{
    OpenScript(State, Scripts().Large);
}
BENCHMARK(BM_OpenLargeScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_TypeInLargeScript(benchmark::State& State)
{
    TypeInScript(State, Scripts().Large);
}
BENCHMARK(BM_TypeInLargeScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_OpenHugeScript(benchmark::State& State)
{
    OpenScript(State, Scripts().Huge, true);
}
BENCHMARK(BM_OpenHugeScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_TypeInHugeScript(benchmark::State& State)
{
    TypeInScript(State, Scripts().Huge);
}
BENCHMARK(BM_TypeInHugeScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
