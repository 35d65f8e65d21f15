#include "QNScriptChecker.h"
#include "ScriptGenerator.h"

#include <benchmark/benchmark.h>

// One check of a 10,000-line script, the size of the largest game classes, without an index
// (the structure passes and the Unreal 227 rules over the whole text).
static void BM_CheckTenThousandLines(benchmark::State& state)
{
    const QString text = GenerateScriptText(10000);
    TQNScriptChecker checker(nullptr);
    std::int64_t findings = 0;
    for (auto _ : state) {
        const TQNScriptDiagnosticList diagnostics = checker.CheckText(QStringLiteral("Bench.uc"), text);
        findings += std::int64_t(diagnostics.size());
        benchmark::DoNotOptimize(findings);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
    state.counters["findings"] =
        benchmark::Counter(double(findings) / double(std::max<std::int64_t>(state.iterations(), 1)));
}
BENCHMARK(BM_CheckTenThousandLines)->Unit(benchmark::kMillisecond);

// The same script while it is being edited: the first function body's closing brace is
// missing, so every later body is matched one brace off and the scanners run long.
static void BM_CheckTenThousandLinesUnbalanced(benchmark::State& state)
{
    QString text = GenerateScriptText(10000);
    const qsizetype body = text.indexOf(QStringLiteral("\n}"));
    if (body >= 0)
        text.remove(body + 1, 1);
    TQNScriptChecker checker(nullptr);
    for (auto _ : state) {
        const TQNScriptDiagnosticList diagnostics = checker.CheckText(QStringLiteral("Bench.uc"), text);
        benchmark::DoNotOptimize(diagnostics.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_CheckTenThousandLinesUnbalanced)->Unit(benchmark::kMillisecond);

namespace {

QString WithUnclosedLines(const QString& Line, int Count)
{
    QString text = GenerateScriptText(10000);
    text.reserve(text.size() + Count * (Line.size() + 1));
    for (int i = 0; i < Count; ++i)
        text += Line + QLatin1Char('\n');
    return text;
}

void CheckText(benchmark::State& State, const QString& Text)
{
    TQNScriptChecker checker(nullptr);
    std::int64_t findings = 0;
    for (auto _ : State) {
        const TQNScriptDiagnosticList diagnostics = checker.CheckText(QStringLiteral("Bench.uc"), Text);
        findings = std::int64_t(diagnostics.size());
        benchmark::DoNotOptimize(diagnostics.data());
    }
    State.SetBytesProcessed(std::int64_t(State.iterations()) * Text.size());
    State.counters["findings"] = double(findings);
}

} // namespace

// The 10,000-line script followed by 5,000 function headers whose bodies never close: every
// opener waits for a closer that never comes.
static void BM_CheckWithUnclosedFunctions(benchmark::State& State)
{
    CheckText(State, WithUnclosedLines(QStringLiteral("function f(){"), 5000));
}
BENCHMARK(BM_CheckWithUnclosedFunctions)->Unit(benchmark::kMillisecond);

// The same with 5,000 Construct calls whose argument lists never close.
static void BM_CheckWithUnclosedConstructCalls(benchmark::State& State)
{
    CheckText(State, WithUnclosedLines(QStringLiteral("x=Construct<S>("), 5000));
}
BENCHMARK(BM_CheckWithUnclosedConstructCalls)->Unit(benchmark::kMillisecond);
