#include "QNProjectIndex.h"
#include "QNProjectIndexerWorker.h"
#include "RealisticGame.h"
#include "ScriptGenerator.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include <algorithm>
#include <map>

namespace {

constexpr int kScriptCount = 2000;
constexpr int kPackageCount = 10;

// A game root of ten packages listed by its INI, with 2000 scripts of 30 to 170 lines (about
// 5 MB). Returns the root and the total size in bytes.
const QString& GeneratedGameRoot(std::int64_t* TotalBytes = nullptr)
{
    static QTemporaryDir folder;
    static std::int64_t bytes = 0;
    static const QString root = [] {
        QStringList packages;
        for (int package = 0; package < kPackageCount; ++package)
            packages << QStringLiteral("Pkg%1").arg(package);
        bytes = WriteGeneratedGameTree(folder.path(), packages, kScriptCount, QStringLiteral("IndexerBench"));
        return folder.path();
    }();
    if (TotalBytes)
        *TotalBytes = bytes;
    return root;
}

// The generated game shaped like a real one (87% of its scripts in one folder), written once.
// Its texts are not kept: the indexer reads the scripts from disk, as at a real start.
const QString& RealisticGameRoot(std::int64_t* TotalBytes = nullptr, std::size_t* ScriptCount = nullptr)
{
    static QTemporaryDir folder;
    static std::int64_t bytes = 0;
    static qsizetype scripts = 0;
    static const QString root = [] {
        bytes = WriteRealisticGameTreeUnkept(folder.path(), &scripts);
        return folder.path();
    }();
    if (TotalBytes)
        *TotalBytes = bytes;
    if (ScriptCount)
        *ScriptCount = std::size_t(scripts);
    return root;
}

QCoreApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_indexer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

qint64 CpuNs(clockid_t Clock)
{
    timespec now{};
    clock_gettime(Clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest stretch the event loop spent in one queued call (up to the next event or the
// loop going idle): how long the user-interface thread was busy in one turn.
class TTurnTimer : public QObject {
public:
    TTurnTimer()
    {
        mClock.start();
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { EndTurn(); });
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::MetaCall) {
            EndTurn();
            StartTurn();
            ++mTurns;
        }
        return QObject::eventFilter(Watched, Event);
    }

    void EndTurn()
    {
        if (mTurnStart >= 0) {
            mLongestNs = std::max(mLongestNs, mClock.nsecsElapsed() - mTurnStart);
            mLongestCpuNs = std::max(mLongestCpuNs, ThreadCpuNs() - mTurnCpuStart);
        }
        mTurnStart = -1;
    }

    void StartTurn()
    {
        mTurnStart = mClock.nsecsElapsed();
        mTurnCpuStart = ThreadCpuNs();
    }

    // Wall time includes preemption on a busy machine; thread CPU time does not.
    qint64 mLongestNs = 0;
    qint64 mLongestCpuNs = 0;
    qint64 mTurns = 0; // queued calls run

private:
    QElapsedTimer mClock;
    qint64 mTurnStart = -1;
    qint64 mTurnCpuStart = 0;

    static qint64 ThreadCpuNs() { return CpuNs(CLOCK_THREAD_CPUTIME_ID); }
};

// A field of /proc/self/status in MB: VmRSS, the resident size now, or VmHWM, its high-water
// mark since the process began or the mark was last reset.
double StatusMB(const char* Field)
{
    double kb = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(Field);
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, Field, length) == 0 && line[length] == ':') {
                kb = std::atof(line + length + 1);
                break;
            }
        }
        std::fclose(status);
    }
    return kb / 1024.0;
}

double CurrentMemoryMB()
{
    return StatusMB("VmRSS");
}

// The resident high-water mark of the whole process since it began, generating the games and
// every earlier run included (what getrusage's ru_maxrss gives without resets).
double gProcessPeakMB = 0;

// Starts a new resident high-water mark from the resident size now.
void ResetPeakMemory()
{
    gProcessPeakMB = std::max(gProcessPeakMB, StatusMB("VmHWM"));
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

double ProcessPeakMemoryMB()
{
    return std::max(gProcessPeakMB, StatusMB("VmHWM"));
}

double HeapInUseMB()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

// An index with its indexer of N workers, run until indexing has ended; the indexer is freed
// before the index.
struct TIndexRun {
    explicit TIndexRun(std::int32_t Workers)
    {
        Indexer->AttachIndex(Index.get());
        Indexer->SetMaxWorkerCount(Workers);
        Indexer->OnProgress = [this](TQNProjectIndexerWorker*, const QString&, bool bBusy, std::int32_t, std::int32_t) {
            ++Reports;
            if (!bBusy)
                Loop.quit();
        };
    }

    // From queueing the game root (discovery of its packages included) to the last parse
    // added to the index.
    void Run(const QString& Root)
    {
        Indexer->QueueProjectRoot(Root, false);
        Loop.exec();
    }

    std::unique_ptr<TQNProjectIndex> Index = std::make_unique<TQNProjectIndex>();
    std::unique_ptr<TQNProjectIndexerWorker> Indexer = std::make_unique<TQNProjectIndexerWorker>();
    QEventLoop Loop;
    qint64 Reports = 0;
};

// What indexing costs in memory, measured once per benchmark on a run of its own.
struct TRunMemory {
    bool bMeasured = false;
    double StartMB = 0;      // resident size before the run
    double PeakMB = 0;       // the run's resident peak above StartMB
    double HeapGrowthMB = 0; // heap in use at the run's end (the index held) above its start
    double WallMs = 0;       // the run's wall time, its memory touched for the first time
};

// The run starts as a program that has not indexed yet: what the allocator keeps of the game's
// generation and of earlier runs goes back to the system first, and the resident peak is taken
// from there.
void MeasureMemory(benchmark::State& State, const QString& Root, std::size_t ScriptCount, TRunMemory& Memory)
{
    TIndexRun run(std::int32_t(State.range(0)));
    malloc_trim(0);
    ResetPeakMemory();
    Memory.StartMB = CurrentMemoryMB();
    const double startHeapMB = HeapInUseMB();
    QElapsedTimer clock;
    clock.start();
    run.Run(Root);
    Memory.WallMs = double(clock.nsecsElapsed()) / 1e6;
    Memory.PeakMB = StatusMB("VmHWM") - Memory.StartMB;
    Memory.HeapGrowthMB = HeapInUseMB() - startHeapMB;
    Memory.bMeasured = true;
    if (run.Index->ParsedFileCount() != ScriptCount + 1)
        State.SkipWithError("not every script was indexed");
}

// Indexing runs with N workers, timed from queueing the game root to the last parse added to
// the index; making and freeing the index are not timed. Before the benchmark's first run, a
// run of its own measures the memory.
void RunIndexer(benchmark::State& State, const QString& Root, std::int64_t Bytes, std::size_t ScriptCount,
                TRunMemory& Memory)
{
    QCoreApplication& app = Application();
    if (!Memory.bMeasured)
        MeasureMemory(State, Root, ScriptCount, Memory);
    TTurnTimer turns;
    app.installEventFilter(&turns);
    QElapsedTimer clock;
    qint64 longestQueueNs = 0;
    qint64 processCpuNs = 0;
    qint64 windowCpuNs = 0;
    qint64 reports = 0;
    double largestGrowthMB = 0;
    for (auto _ : State) {
        State.PauseTiming();
        auto run = std::make_unique<TIndexRun>(std::int32_t(State.range(0)));
        const double startMB = CurrentMemoryMB();
        State.ResumeTiming();
        const qint64 processCpuStart = CpuNs(CLOCK_PROCESS_CPUTIME_ID);
        const qint64 windowCpuStart = CpuNs(CLOCK_THREAD_CPUTIME_ID);
        clock.start();
        run->Indexer->QueueProjectRoot(Root, false);
        longestQueueNs = std::max(longestQueueNs, clock.nsecsElapsed());
        run->Loop.exec();
        turns.EndTurn();
        processCpuNs += CpuNs(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart;
        windowCpuNs += CpuNs(CLOCK_THREAD_CPUTIME_ID) - windowCpuStart;
        State.PauseTiming();
        largestGrowthMB = std::max(largestGrowthMB, CurrentMemoryMB() - startMB);
        reports += run->Reports;
        if (run->Index->ParsedFileCount() != ScriptCount + 1)
            State.SkipWithError("not every script was indexed");
        run.reset();
        State.ResumeTiming();
    }
    app.removeEventFilter(&turns);
    const double iterations = double(std::max<benchmark::IterationCount>(State.iterations(), 1));
    State.counters["QueueRootMs"] = double(longestQueueNs) / 1e6;
    State.SetItemsProcessed(State.iterations() * std::int64_t(ScriptCount));
    State.SetBytesProcessed(State.iterations() * Bytes);
    State.counters["LongestTurnMs"] = double(turns.mLongestNs) / 1e6;
    State.counters["LongestTurnCpuMs"] = double(turns.mLongestCpuNs) / 1e6;
    // CPU time per run: of every thread, and of the window's thread alone.
    State.counters["ProcessCpuMs"] = double(processCpuNs) / 1e6 / iterations;
    State.counters["WindowCpuMs"] = double(windowCpuNs) / 1e6 / iterations;
    // How often the window's thread was called per run: every turn, and progress reports.
    State.counters["Turns"] = double(turns.mTurns) / iterations;
    State.counters["Reports"] = double(reports) / iterations;
    // The resident size at a timed run's end above its start, the index still held: small once
    // earlier runs have left the allocator their memory.
    State.counters["RssGrowthMB"] = largestGrowthMB;
    // Memory, measured on what indexing adds: the scripts are read from disk and nothing of
    // their generation is held. IndexingPeakMB: the resident peak of the benchmark's memory run
    // above the resident size just before it (StartRssMB); run alone in its process
    // (--benchmark_filter), that is what indexing costs a program at its start (a benchmark
    // after another finds some memory still held). HeapGrowthMB: the heap in use at that run's
    // end, the index still held, above its start. ColdRunMs: that run's wall time, its memory
    // touched for the first time as at a start, where the timed runs reuse what earlier runs
    // left the allocator. ProcessPeakRssMB: the process's own resident peak since it began
    // (getrusage's ru_maxrss), the games' generation and every earlier run included.
    State.counters["IndexingPeakMB"] = Memory.PeakMB;
    State.counters["StartRssMB"] = Memory.StartMB;
    State.counters["HeapGrowthMB"] = Memory.HeapGrowthMB;
    State.counters["ColdRunMs"] = Memory.WallMs;
    State.counters["ProcessPeakRssMB"] = ProcessPeakMemoryMB();
    State.SetLabel("IndexingPeakMB: resident peak of a run above the resident size before it");
}

void BM_IndexGameTree(benchmark::State& State)
{
    std::int64_t bytes = 0;
    const QString& root = GeneratedGameRoot(&bytes);
    static std::map<std::int64_t, TRunMemory> memory; // by worker count
    RunIndexer(State, root, bytes, std::size_t(kScriptCount), memory[State.range(0)]);
}

// The game shaped like a real one: most of the work lies in one folder.
void BM_IndexRealisticGame(benchmark::State& State)
{
    std::int64_t bytes = 0;
    std::size_t scripts = 0;
    const QString& root = RealisticGameRoot(&bytes, &scripts);
    static std::map<std::int64_t, TRunMemory> memory; // by worker count
    RunIndexer(State, root, bytes, scripts, memory[State.range(0)]);
}

} // namespace

BENCHMARK(BM_IndexGameTree)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IndexRealisticGame)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
