#include "QNParser.h"
#include "ScriptGenerator.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times the parse; freeing the result (which its owner does later, when the file is parsed
// again) is timed only when bIncludeFree is set.
void ParseRepeatedly(benchmark::State& state, const QString& text, bool bIncludeFree = false)
{
    TQNParser parser;
    std::int64_t symbols = 0;
    for (auto _ : state) {
        auto file = parser.ParseText(QStringLiteral("Bench.uc"), text);
        symbols += std::int64_t(file->Symbols.size());
        benchmark::DoNotOptimize(file.get());
        if (bIncludeFree) {
            file.reset();
        } else {
            state.PauseTiming();
            file.reset();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
    state.SetItemsProcessed(symbols);
}

QString FixtureRepeated(int copies)
{
    QFile f(QStringLiteral(QN_TEST_DATA_DIR "/SentryDrone.uc"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString one = QString::fromLatin1(f.readAll());
    QString text;
    text.reserve(one.size() * copies);
    for (int i = 0; i < copies; ++i)
        text += one;
    return text;
}

} // namespace

// Throughput on a large generated script, counted in characters of script text (the same
// text as the lexer benchmark, so the two figures compare directly).
static void BM_ParseGeneratedScript(benchmark::State& state)
{
    ParseRepeatedly(state, GenerateScriptText(20000));
}
BENCHMARK(BM_ParseGeneratedScript)->Unit(benchmark::kMillisecond);

// The keystroke case: one 10,000-line script.
static void BM_ParseTenThousandLines(benchmark::State& state)
{
    ParseRepeatedly(state, GenerateScriptText(10000));
}
BENCHMARK(BM_ParseTenThousandLines)->Unit(benchmark::kMillisecond);

// The same with freeing the parsed file inside the timing.
static void BM_ParseTenThousandLinesAndFree(benchmark::State& state)
{
    ParseRepeatedly(state, GenerateScriptText(10000), true);
}
BENCHMARK(BM_ParseTenThousandLinesAndFree)->Unit(benchmark::kMillisecond);

// A hand-written actor class (states, structs, defaultproperties, #exec) repeated to about
// 11,000 lines.
static void BM_ParseFixtureRepeated(benchmark::State& state)
{
    const QString text = FixtureRepeated(40);
    if (text.isEmpty()) {
        state.SkipWithError("fixture not found");
        return;
    }
    ParseRepeatedly(state, text);
}
BENCHMARK(BM_ParseFixtureRepeated)->Unit(benchmark::kMillisecond);

// Parsing a game's scripts the way an indexer worker does: a new parser for each file, files
// of 150 to 450 lines (about 3 to 10 KB, the size of most shipped classes). Freeing the results
// is not timed.
static void BM_ParseGameFilesNewParserEach(benchmark::State& state)
{
    std::vector<QString> texts;
    std::int64_t bytes = 0;
    for (int i = 0; i < 200; ++i) {
        texts.push_back(
            GenerateScriptText(150 + (i * 37) % 300, unsigned(i + 1), QStringLiteral("GameClass%1").arg(i)));
        bytes += texts.back().size();
    }
    std::vector<std::unique_ptr<TQNParsedFile>> files;
    files.reserve(texts.size());
    for (auto _ : state) {
        for (const QString& text : texts)
            files.push_back(TQNParser().ParseText(QStringLiteral("Bench.uc"), text));
        state.PauseTiming();
        files.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(texts.size()));
}
BENCHMARK(BM_ParseGameFilesNewParserEach)->Unit(benchmark::kMillisecond);
