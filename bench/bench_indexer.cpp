#include "QNProjectIndex.h"
#include "QNProjectIndexerWorker.h"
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

QCoreApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_indexer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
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

private:
    QElapsedTimer mClock;
    qint64 mTurnStart = -1;
    qint64 mTurnCpuStart = 0;

    static qint64 ThreadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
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
void BM_IndexGameTree(benchmark::State& State)
{
    QCoreApplication& app = Application();
    std::int64_t bytes = 0;
    const QString& root = GeneratedGameRoot(&bytes);
    TTurnTimer turns;
    app.installEventFilter(&turns);
    QElapsedTimer clock;
    qint64 longestQueueNs = 0;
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
            if (!bBusy)
                loop.quit();
        };
        const double startMB = CurrentMemoryMB();
        State.ResumeTiming();
        clock.start();
        indexer->QueueProjectRoot(root, false);
        longestQueueNs = std::max(longestQueueNs, clock.nsecsElapsed());
        loop.exec();
        turns.EndTurn();
        State.PauseTiming();
        largestGrowthMB = std::max(largestGrowthMB, CurrentMemoryMB() - startMB);
        if (index->ParsedFileCount() != std::size_t(kScriptCount) + 1)
            State.SkipWithError("not every script was indexed");
        indexer.reset();
        index.reset();
        State.ResumeTiming();
    }
    app.removeEventFilter(&turns);
    State.counters["QueueRootMs"] = double(longestQueueNs) / 1e6;
    State.SetItemsProcessed(State.iterations() * kScriptCount);
    State.SetBytesProcessed(State.iterations() * bytes);
    State.counters["LongestTurnMs"] = double(turns.mLongestNs) / 1e6;
    State.counters["LongestTurnCpuMs"] = double(turns.mLongestCpuNs) / 1e6;
    State.counters["RssGrowthMB"] = largestGrowthMB;
    State.counters["BaselineRssMB"] = baselineMB;
    State.counters["PeakRssMB"] = PeakMemoryMB();
}

} // namespace

BENCHMARK(BM_IndexGameTree)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
