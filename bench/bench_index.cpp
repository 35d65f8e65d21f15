#include "QNAnsiText.h"
#include "QNParser.h"
#include "QNProjectIndex.h"
#include "ScriptGenerator.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr int kScriptCount = 2000;
constexpr int kChainDepth = 6;

struct TGeneratedScript {
    QString FileName;
    QString Text;
};

// 2000 scripts of 30 to 170 lines (about 5 MB) written into a temporary game folder of ten
// packages, in chains of six classes: script i extends script i - 1 unless it starts a
// chain. Each chain's root declares a marker the lookups look for.
const std::vector<TGeneratedScript>& GeneratedScripts()
{
    static QTemporaryDir folder;
    static const std::vector<TGeneratedScript> scripts = [] {
        std::vector<TGeneratedScript> result;
        for (const TGeneratedClassScript& script :
             GenerateClassChainScripts(kScriptCount, kChainDepth, QStringLiteral("\nvar int RootMarker;\n"))) {
            const QString classes = folder.filePath(QStringLiteral("Pkg%1/Classes").arg(script.Package));
            QDir().mkpath(classes);
            const QString fileName = classes + QStringLiteral("/") + script.ClassName + QStringLiteral(".uc");
            TryWriteAnsiTextFile(fileName, script.Text, TQNAnsiWriteMode::AllowLossy);
            result.push_back({fileName, script.Text});
        }
        return result;
    }();
    return scripts;
}

std::int64_t TotalBytes()
{
    std::int64_t bytes = 0;
    for (const TGeneratedScript& script : GeneratedScripts())
        bytes += script.Text.size(); // one byte per character in the ANSI file
    return bytes;
}

// Reads, parses and adds every script, one after another.
void BuildIndex(TQNProjectIndex& Index)
{
    TQNParser parser;
    QString text;
    for (const TGeneratedScript& script : GeneratedScripts()) {
        TryReadAnsiTextFile(script.FileName, text);
        Index.AddParsedFile(parser.ParseText(script.FileName, text));
    }
}

// The deepest class of a chain in the middle of the tree.
const QString kDeepClass = QStringLiteral("BenchClass%1").arg(kChainDepth * 150 + kChainDepth - 1);

} // namespace

// Reading, parsing and adding every script on one thread, counted in bytes of script text.
// Freeing the index afterwards is not timed.
static void BM_IndexBuildOneThread(benchmark::State& state)
{
    const std::int64_t bytes = TotalBytes();
    for (auto _ : state) {
        auto index = std::make_unique<TQNProjectIndex>();
        const auto start = std::chrono::steady_clock::now();
        BuildIndex(*index);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(index->ParsedFileCount());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kScriptCount);
}
BENCHMARK(BM_IndexBuildOneThread)->UseManualTime()->Unit(benchmark::kMillisecond);

// The parser's share of the build: parsing texts already in memory.
static void BM_IndexParseOnly(benchmark::State& state)
{
    const std::int64_t bytes = TotalBytes();
    TQNParser parser;
    for (auto _ : state) {
        for (const TGeneratedScript& script : GeneratedScripts())
            benchmark::DoNotOptimize(parser.ParseText(script.FileName, script.Text));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_IndexParseOnly)->Unit(benchmark::kMillisecond);

// The store's share of the build: adding parses made beforehand (discovery of the packages'
// folders included). Timed by hand around the adding only.
static void BM_IndexAddParsedFiles(benchmark::State& state)
{
    TQNParser parser;
    for (auto _ : state) {
        std::vector<std::unique_ptr<TQNParsedFile>> parsed;
        for (const TGeneratedScript& script : GeneratedScripts())
            parsed.push_back(parser.ParseText(script.FileName, script.Text));
        auto index = std::make_unique<TQNProjectIndex>();
        const auto start = std::chrono::steady_clock::now();
        for (auto& file : parsed)
            index->AddParsedFile(std::move(file));
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(index->ParsedFileCount());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kScriptCount);
}
BENCHMARK(BM_IndexAddParsedFiles)->UseManualTime()->Unit(benchmark::kMillisecond);

class IndexLookup : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        if (!mIndex) {
            mIndex = std::make_unique<TQNProjectIndex>();
            BuildIndex(*mIndex);
        }
    }

protected:
    static std::unique_ptr<TQNProjectIndex> mIndex;
};
std::unique_ptr<TQNProjectIndex> IndexLookup::mIndex;

using TChainLookup = bool (TQNProjectIndex::*)(const QString&, const QString&, const TQNSymbol*&);

// One lookup from the deepest class of a chain, repeated.
void RunChainLookup(benchmark::State& State, TQNProjectIndex& Index, TChainLookup Lookup, const QString& Name)
{
    for (auto _ : State) {
        const TQNSymbol* symbol = nullptr;
        benchmark::DoNotOptimize((Index.*Lookup)(kDeepClass, Name, symbol));
    }
}

// A member of the chain's root, found from the deepest class: six classes walked.
BENCHMARK_F(IndexLookup, FindSymbolInClassOrParents_Root)(benchmark::State& state)
{
    RunChainLookup(state, *mIndex, &TQNProjectIndex::FindSymbolInClassOrParents, QStringLiteral("RootMarker"));
}
BENCHMARK_REGISTER_F(IndexLookup, FindSymbolInClassOrParents_Root)->Unit(benchmark::kMicrosecond);

// A name nobody declares: the whole chain and Object are walked.
BENCHMARK_F(IndexLookup, FindSymbolInClassOrParents_Miss)(benchmark::State& state)
{
    RunChainLookup(state, *mIndex, &TQNProjectIndex::FindSymbolInClassOrParents, QStringLiteral("NoSuchMember"));
}
BENCHMARK_REGISTER_F(IndexLookup, FindSymbolInClassOrParents_Miss)->Unit(benchmark::kMicrosecond);

BENCHMARK_F(IndexLookup, FindFunctionInClassOrParents)(benchmark::State& state)
{
    RunChainLookup(state, *mIndex, &TQNProjectIndex::FindFunctionInClassOrParents, QStringLiteral("HandleEvent1"));
}
BENCHMARK_REGISTER_F(IndexLookup, FindFunctionInClassOrParents)->Unit(benchmark::kMicrosecond);

// Collecting every class member along the chain into completion items (a member list).
BENCHMARK_F(IndexLookup, CollectChainMembers)(benchmark::State& state)
{
    std::int64_t items = 0;
    for (auto _ : state) {
        TQNCompletionItemList list;
        mIndex->CollectSymbolsForClassOrParents(kDeepClass, list);
        items += std::int64_t(list.size());
    }
    state.SetItemsProcessed(items);
}
BENCHMARK_REGISTER_F(IndexLookup, CollectChainMembers)->Unit(benchmark::kMicrosecond);

BENCHMARK_F(IndexLookup, FindTypeAndStructMember)(benchmark::State& state)
{
    const TQNParsedFile* file = nullptr;
    mIndex->FindParsedFileByClass(kDeepClass, file);
    QString structName = QStringLiteral("Vector");
    for (const auto& symbol : file->Symbols)
        if (symbol->Kind == uskStruct)
            structName = symbol->Name;
    const QString member = QStringLiteral("Label");
    for (auto _ : state) {
        const TQNSymbol* symbol = nullptr;
        benchmark::DoNotOptimize(mIndex->FindSymbolInTypeOrParents(structName, member, symbol));
    }
}
BENCHMARK_REGISTER_F(IndexLookup, FindTypeAndStructMember)->Unit(benchmark::kMicrosecond);
