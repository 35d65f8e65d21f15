// The Build Output panel under a long compiler run: 100,000 lines of ucc-like output arriving
// in 4 KB chunks, each appended, highlighted, scanned for diagnostics and cut to the line cap.
#include "BenchApplication.h"
#include "QNCodeEditor.h"
#include "uFraBuildOutput.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int OutputLines = 100000;
constexpr qsizetype ChunkChars = 4096;
constexpr qint64 ChunkBudgetNs = 2000000;

// What "ucc make" writes over several packages: banners, parse and compile steps, an error or
// a warning now and then, and the summary.
const std::vector<QString>& OutputChunks()
{
    static const std::vector<QString> chunks = [] {
        QString text;
        for (int i = 0; i < OutputLines; ++i) {
            const QString name = QStringLiteral("DeusExClass%1").arg(i % 997);
            switch (i % 50) {
            case 0:
                text +=
                    QStringLiteral("-----------------------------MyMod%1 - Release-----------------------------\r\n")
                        .arg(i / 50);
                break;
            case 17:
                text +=
                    QStringLiteral("C:\\Games\\DeusEx\\MyMod\\Classes\\%1.uc(%2) : Error, Bad or missing expression "
                                   "in 'If'\r\n")
                        .arg(name)
                        .arg(i % 400 + 1);
                break;
            case 33:
                text += QStringLiteral("C:\\Games\\DeusEx\\MyMod\\Classes\\%1.uc(%2) : Warning, Unreferenced local "
                                       "variable 'Count'\r\n")
                            .arg(name)
                            .arg(i % 300 + 1);
                break;
            case 49:
                text += QStringLiteral("Success - 0 error(s), 1 warning(s)\r\n");
                break;
            default:
                text +=
                    (i % 2 ? QStringLiteral("Parsing ") : QStringLiteral("Compiling ")) + name + QStringLiteral("\r\n");
                break;
            }
        }
        std::vector<QString> result;
        for (qsizetype at = 0; at < text.size(); at += ChunkChars)
            result.push_back(text.mid(at, ChunkChars));
        return result;
    }();
    return chunks;
}

// CPU time of the calling thread: a chunk's own cost, without the time the system gave others.
qint64 ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void BM_BuildOutputAppendChunks(benchmark::State& state)
{
    EnsureBenchApplication();
    const std::vector<QString>& chunks = OutputChunks();
    qint64 slowestChunkNs = 0;
    qint64 slowestChunkCpuNs = 0;
    // Chunks over the 2 ms budget, in CPU time of this thread, over all iterations.
    std::int64_t chunksOverBudget = 0;
    qsizetype captured = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<TfraBuildOutput>();
        panel->resize(1000, 400);
        panel->show();
        panel->SetRunning(true);
        state.ResumeTiming();
        QElapsedTimer timer;
        for (const QString& chunk : chunks) {
            const qint64 cpuStart = ThreadCpuNs();
            timer.start();
            panel->AppendText(chunk);
            // What painting the newest lines asks of the highlighter, done at once.
            panel->Editor()->StyleAll();
            slowestChunkNs = std::max(slowestChunkNs, timer.nsecsElapsed());
            const qint64 cpuNs = ThreadCpuNs() - cpuStart;
            slowestChunkCpuNs = std::max(slowestChunkCpuNs, cpuNs);
            chunksOverBudget += cpuNs > ChunkBudgetNs ? 1 : 0;
        }
        state.PauseTiming();
        captured = panel->UccDiagnosticLines().size();
        panel.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * OutputLines);
    state.counters["chunks"] = static_cast<double>(chunks.size());
    state.counters["slowest_chunk_ms"] = static_cast<double>(slowestChunkNs) / 1e6;
    state.counters["slowest_chunk_cpu_ms"] = static_cast<double>(slowestChunkCpuNs) / 1e6;
    state.counters["captured"] = static_cast<double>(captured);
    state.counters["chunks_over_2ms_cpu"] = static_cast<double>(chunksOverBudget);
}
BENCHMARK(BM_BuildOutputAppendChunks)->Unit(benchmark::kMillisecond);

} // namespace
