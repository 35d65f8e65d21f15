#include "QNParser.h"
#include "RealisticGame.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

namespace {

double HeapInUseMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double PeakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Parses every script of the generated game on this thread, a new parser per file as an
// indexer worker does. With bKeep the results stay until the whole game is parsed (freed
// untimed), as the index keeps them; without it each is freed at once, inside the timing.
void ParseGame(benchmark::State& State, bool bKeep)
{
    const TRealisticGame& game = RealisticGame();
    std::vector<std::unique_ptr<TQNParsedFile>> kept;
    kept.reserve(game.Scripts.size());
    std::int64_t declarations = 0;
    std::int64_t defaultValues = 0;
    std::int64_t foldRanges = 0;
    double keptMB = 0;
    double startMB = HeapInUseMB();
    for (auto _ : State) {
        declarations = defaultValues = foldRanges = 0;
        for (const TRealisticScript& script : game.Scripts) {
            auto file = TQNParser().ParseText(script.ClassName + QStringLiteral(".uc"), script.Text);
            declarations += std::int64_t(file->Symbols.size());
            defaultValues += std::int64_t(file->DefaultValues.size());
            foldRanges += std::int64_t(file->CodeFoldRanges.size());
            if (bKeep)
                kept.push_back(std::move(file));
        }
        if (bKeep) {
            State.PauseTiming();
            keptMB = HeapInUseMB() - startMB;
            kept.clear();
            startMB = HeapInUseMB();
            State.ResumeTiming();
        }
    }
    State.SetBytesProcessed(std::int64_t(State.iterations()) * game.Bytes);
    State.SetItemsProcessed(std::int64_t(State.iterations()) * std::int64_t(game.Scripts.size()));
    State.counters["Declarations"] = double(declarations);
    State.counters["DefaultValues"] = double(defaultValues);
    State.counters["FoldRanges"] = double(foldRanges);
    if (bKeep)
        State.counters["KeptHeapMB"] = keptMB;
    State.counters["PeakRssMB"] = PeakRssMB();
}

} // namespace

// The whole game parsed on one thread from memory, every result kept.
static void BM_ParseGameKept(benchmark::State& State)
{
    ParseGame(State, true);
}
BENCHMARK(BM_ParseGameKept)->Unit(benchmark::kMillisecond);

// The same with each result freed as soon as it is made.
static void BM_ParseGameFreedAtOnce(benchmark::State& State)
{
    ParseGame(State, false);
}
BENCHMARK(BM_ParseGameFreedAtOnce)->Unit(benchmark::kMillisecond);
