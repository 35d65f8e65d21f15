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

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include <algorithm>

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
const QString& RealisticGameRoot(std::int64_t* TotalBytes = nullptr)
{
    static QTemporaryDir folder;
    static std::int64_t bytes = 0;
    static const QString root = [] {
        bytes = WriteRealisticGameTree(folder.path());
        return folder.path();
    }();
    if (TotalBytes)
        *TotalBytes = bytes;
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

double CurrentMemoryMB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// From queueing the game root (discovery of its packages included) to the last parse added
// to the index, with N workers. Freeing the index is not timed.
void RunIndexer(benchmark::State& State, const QString& Root, std::int64_t Bytes, std::size_t ScriptCount)
{
    QCoreApplication& app = Application();
    TTurnTimer turns;
    app.installEventFilter(&turns);
    QElapsedTimer clock;
    qint64 longestQueueNs = 0;
    qint64 processCpuNs = 0;
    qint64 windowCpuNs = 0;
    qint64 reports = 0;
    double largestGrowthMB = 0;
    const double baselineMB = CurrentMemoryMB();
    for (auto _ : State) {
        State.PauseTiming();
        auto index = std::make_unique<TQNProjectIndex>();
        auto indexer = std::make_unique<TQNProjectIndexerWorker>();
        indexer->AttachIndex(index.get());
        indexer->SetMaxWorkerCount(std::int32_t(State.range(0)));
        QEventLoop loop;
        indexer->OnProgress = [&](TQNProjectIndexerWorker*, const QString&, bool bBusy, std::int32_t, std::int32_t) {
            ++reports;
            if (!bBusy)
                loop.quit();
        };
        const double startMB = CurrentMemoryMB();
        State.ResumeTiming();
        const qint64 processCpuStart = CpuNs(CLOCK_PROCESS_CPUTIME_ID);
        const qint64 windowCpuStart = CpuNs(CLOCK_THREAD_CPUTIME_ID);
        clock.start();
        indexer->QueueProjectRoot(Root, false);
        longestQueueNs = std::max(longestQueueNs, clock.nsecsElapsed());
        loop.exec();
        turns.EndTurn();
        processCpuNs += CpuNs(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart;
        windowCpuNs += CpuNs(CLOCK_THREAD_CPUTIME_ID) - windowCpuStart;
        State.PauseTiming();
        largestGrowthMB = std::max(largestGrowthMB, CurrentMemoryMB() - startMB);
        if (index->ParsedFileCount() != ScriptCount + 1)
            State.SkipWithError("not every script was indexed");
        indexer.reset();
        index.reset();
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
    State.counters["RssGrowthMB"] = largestGrowthMB;
    State.counters["BaselineRssMB"] = baselineMB;
    State.counters["PeakRssMB"] = PeakMemoryMB();
}

void BM_IndexGameTree(benchmark::State& State)
{
    std::int64_t bytes = 0;
    const QString& root = GeneratedGameRoot(&bytes);
    RunIndexer(State, root, bytes, std::size_t(kScriptCount));
}

// The game shaped like a real one: most of the work lies in one folder.
void BM_IndexRealisticGame(benchmark::State& State)
{
    std::int64_t bytes = 0;
    const QString& root = RealisticGameRoot(&bytes);
    RunIndexer(State, root, bytes, RealisticGame().Scripts.size());
}

} // namespace

BENCHMARK(BM_IndexGameTree)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IndexRealisticGame)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
