#include "QNProjectIndex.h"
#include "QNSymbolResolver.h"
#include "ScriptGenerator.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kScriptCount = 2000;
constexpr int kChainDepth = 6;
constexpr int kEditedLines = 5000;

const QString kEditedFileName = QStringLiteral("/game/Bench/Classes/Soldier.uc");

// 2000 generated scripts (30 to 170 lines) in chains of six classes.
std::unique_ptr<TQNProjectIndex> BuildIndex()
{
    auto index = std::make_unique<TQNProjectIndex>();
    std::mt19937 rng(7);
    for (int i = 0; i < kScriptCount; ++i) {
        const int level = i % kChainDepth;
        const QString name = QStringLiteral("BenchClass%1").arg(i);
        const QString parent = level == 0 ? QStringLiteral("Object") : QStringLiteral("BenchClass%1").arg(i - 1);
        index->AddOrUpdateFile(QStringLiteral("/game/Pkg%1/Classes/%2.uc").arg(i / 200).arg(name),
                               GenerateScriptText(30 + int(rng() % 141u), unsigned(i + 1), name, parent));
    }
    return index;
}

// The edited script: a 5,000-line class six levels below its chain's root, ending in a
// function with the two carets' lines.
struct TEditedScript {
    QString Text;
    QStringList Lines;
    int SelfDotLine = 0;
    int BlankLine = 0;
};

const TEditedScript& EditedScript()
{
    static const TEditedScript script = [] {
        TEditedScript result;
        const QString deepest = QStringLiteral("BenchClass%1").arg(kChainDepth * 200 - 1);
        result.Text = GenerateScriptText(kEditedLines, 4242u, QStringLiteral("Soldier"), deepest);
        result.Text += QStringLiteral("\nfunction BenchCaret(int Count)\n{\n    local Actor Other;\n    Self.\n    \n}\n");
        result.Lines = result.Text.split(QLatin1Char('\n'));
        result.SelfDotLine = static_cast<int>(result.Lines.indexOf(QStringLiteral("    Self."))) + 1;
        result.BlankLine = result.SelfDotLine + 1;
        return result;
    }();
    return script;
}

class Completion : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        if (!mIndex)
            mIndex = BuildIndex();
    }

protected:
    // What code insight does per request: push the editor text into the index (a full
    // re-parse of the 5,000-line file), switch loading off and collect.
    void Run(benchmark::State& State, int Line, int Column, bool bReparse = true)
    {
        const TEditedScript& script = EditedScript();
        TQNSymbolResolver resolver(mIndex.get());
        resolver.SetAllowBlockingIndexing(false);
        mIndex->bAutoLoadClassesFromKnownDirectories = false;
        TQNCompletionItemList items;
        mIndex->AddOrUpdateFile(kEditedFileName, script.Text);
        for (auto _ : State) {
            if (bReparse)
                mIndex->AddOrUpdateFile(kEditedFileName, script.Text);
            resolver.CollectCompletionItems(kEditedFileName, &script.Lines, Line, Column, items);
            benchmark::DoNotOptimize(items.data());
        }
        State.counters["items"] = static_cast<double>(items.size());
        State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations()));
        State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * script.Text.size());
    }

    static std::unique_ptr<TQNProjectIndex> mIndex;
};
std::unique_ptr<TQNProjectIndex> Completion::mIndex;

} // namespace

// Members of the class chain after "Self.".
BENCHMARK_DEFINE_F(Completion, AfterSelfDot)(benchmark::State& state)
{
    const TEditedScript& script = EditedScript();
    Run(state, script.SelfDotLine, 10);
}
BENCHMARK_REGISTER_F(Completion, AfterSelfDot)->Unit(benchmark::kMillisecond);

// The default list at a blank statement: visible symbols, every type name, intrinsics and
// keywords.
BENCHMARK_DEFINE_F(Completion, BlankStatement)(benchmark::State& state)
{
    const TEditedScript& script = EditedScript();
    Run(state, script.BlankLine, 5);
}
BENCHMARK_REGISTER_F(Completion, BlankStatement)->Unit(benchmark::kMillisecond);

// The collections alone, without the re-parse, for comparison.
BENCHMARK_DEFINE_F(Completion, AfterSelfDotCollectOnly)(benchmark::State& state)
{
    const TEditedScript& script = EditedScript();
    Run(state, script.SelfDotLine, 10, false);
}
BENCHMARK_REGISTER_F(Completion, AfterSelfDotCollectOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(Completion, BlankStatementCollectOnly)(benchmark::State& state)
{
    const TEditedScript& script = EditedScript();
    Run(state, script.BlankLine, 5, false);
}
BENCHMARK_REGISTER_F(Completion, BlankStatementCollectOnly)->Unit(benchmark::kMillisecond);

// The re-parse alone, for comparison.
BENCHMARK_DEFINE_F(Completion, ReparseOnly)(benchmark::State& state)
{
    const TEditedScript& script = EditedScript();
    for (auto _ : state)
        mIndex->AddOrUpdateFile(kEditedFileName, script.Text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * script.Text.size());
}
BENCHMARK_REGISTER_F(Completion, ReparseOnly)->Unit(benchmark::kMillisecond);
