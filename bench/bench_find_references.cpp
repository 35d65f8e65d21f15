// Find References over the indexer benchmark's generated tree of 2,000 scripts in ten
// packages, indexed and in the page cache: the references of a base-class function that a
// large share of the scripts override, from the command to the complete list.

#include "QNFindReferencesCollector.h"
#include "QNProjectIndex.h"
#include "RealisticGame.h"
#include "ScriptGenerator.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kScriptCount = 2000;
constexpr int kPackageCount = 10;

// The base class of every generated script, declaring the function the scripts override.
const char* const kObjectScript = R"(class Object native;

native(231) final static function Log(coerce string S, optional name Tag);
simulated function bool HandleEvent4(Actor Other, optional int Count, out vector Loc);
)";

struct TTree {
    QTemporaryDir Folder;
    QString Root;
    std::int64_t Bytes = 0;
    TQNProjectIndex Index;
    TQNSymbolIdentity Target;
};

TTree& Tree()
{
    static TTree* const tree = [] {
        auto* made = new TTree;
        QStringList packages;
        for (int package = 0; package < kPackageCount; ++package)
            packages << QStringLiteral("Pkg%1").arg(package);
        made->Root = made->Folder.path();
        made->Bytes = WriteGeneratedGameTree(made->Root, packages, kScriptCount, QStringLiteral("IndexerBench"));
        const QString object = made->Root + QStringLiteral("/Pkg0/Classes/Object.uc");
        QFile file(object);
        if (file.open(QIODevice::WriteOnly))
            file.write(kObjectScript);
        file.close();
        made->Index.RememberEditPackageDirectoriesForRoot(made->Root);
        QStringList folders;
        made->Index.CollectKnownClassDirectories(&folders);
        for (const QString& folder : folders)
            for (const QString& name : QDir(folder).entryList({QStringLiteral("*.uc")}, QDir::Files))
                made->Index.AddOrUpdateFileFromDisk(folder + QLatin1Char('/') + name);
        const TQNParsedFile* parsed = made->Index.GetParsedFile(object);
        for (const auto& symbol : parsed->Symbols)
            if (symbol->Name == QLatin1StringView("HandleEvent4"))
                made->Target = TQNSymbolIdentity::FromSymbol(symbol.get());
        return made;
    }();
    return *tree;
}

void BM_FindReferencesOfAnOverriddenBaseFunction(benchmark::State& State)
{
    TTree& tree = Tree();
    TQNReferenceItemList items;
    int scanned = 0;
    for (auto _ : State) {
        TQNFindReferencesCollector collector(&tree.Index, {}, {});
        collector.CollectIdentifierReferences(tree.Target, QStringLiteral("HandleEvent4"), items);
        scanned = collector.ScannedFileCount();
        benchmark::DoNotOptimize(items.data());
    }
    int overriding = 0;
    for (const TQNReferenceItem& item : items)
        overriding += item.Kind == urkDeclaration ? 1 : 0;
    State.counters["scripts"] = kScriptCount;
    State.counters["overriding_scripts"] = overriding - 1;
    State.counters["scanned_scripts"] = scanned;
    State.counters["results"] = double(items.size());
    State.SetItemsProcessed(State.iterations() * std::int64_t(items.size()));
    State.SetBytesProcessed(State.iterations() * tree.Bytes);
}
BENCHMARK(BM_FindReferencesOfAnOverriddenBaseFunction)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same search over every script, as the search without its text prefilter would run.
void BM_FindReferencesFullScan(benchmark::State& State)
{
    TTree& tree = Tree();
    TQNReferenceItemList items;
    for (auto _ : State) {
        TQNFindReferencesCollector collector(&tree.Index, {}, {});
        collector.SetPrefilterTexts(false);
        collector.CollectIdentifierReferences(tree.Target, QStringLiteral("HandleEvent4"), items);
        benchmark::DoNotOptimize(items.data());
    }
    State.SetItemsProcessed(State.iterations() * std::int64_t(items.size()));
    State.SetBytesProcessed(State.iterations() * tree.Bytes);
}
BENCHMARK(BM_FindReferencesFullScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// --- A game shaped like Deus Ex: 1,250 scripts, 4.8 MB, most of them in one folder ----------

// The generated game on disk (written once per run, then in the page cache).
struct TRealisticTree {
    QTemporaryDir Folder;
    QString ActorFile;
};

TRealisticTree& RealisticTree()
{
    static TRealisticTree* const tree = [] {
        auto* made = new TRealisticTree;
        WriteRealisticGameTree(made->Folder.path());
        AgeGameTree(made->Folder.path());
        made->ActorFile = made->Folder.path() + QStringLiteral("/Engine/Classes/Actor.uc");
        return made;
    }();
    return *tree;
}

// An index as start-up leaves it: the packages' folders known, every script parsed.
std::unique_ptr<TQNProjectIndex> IndexRealisticTree(const TRealisticTree& Tree)
{
    auto index = std::make_unique<TQNProjectIndex>();
    index->RememberEditPackageDirectoriesForRoot(Tree.Folder.path());
    QStringList folders;
    index->CollectKnownClassDirectories(&folders);
    for (const QString& folder : folders)
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.uc")}, QDir::Files))
            index->AddOrUpdateFileFromDisk(folder + QLatin1Char('/') + name);
    return index;
}

TQNSymbolIdentity ActorMember(TQNProjectIndex& Index, const QString& ActorFile, QLatin1StringView Name)
{
    if (const TQNParsedFile* parsed = Index.GetParsedFile(ActorFile))
        for (const auto& symbol : parsed->Symbols)
            if (symbol->Name == Name && symbol->Kind == uskFunction)
                return TQNSymbolIdentity::FromSymbol(symbol.get());
    return {};
}

void ReportRealisticSearch(benchmark::State& State, const TQNReferenceItemList& Items, int Scanned)
{
    State.counters["scripts"] = double(RealisticGame().Scripts.size());
    State.counters["scanned_scripts"] = Scanned;
    State.counters["results"] = double(Items.size());
    State.SetBytesProcessed(State.iterations() * RealisticGame().Bytes);
}

// The first Find References on Actor.TakeDamage after the index is built: a fresh index each
// time, nothing read or learnt by an earlier search (a collector without a cache).
void BM_FindReferencesFirstSearchOnRealisticGame(benchmark::State& State)
{
    TRealisticTree& tree = RealisticTree();
    TQNReferenceItemList items;
    int scanned = 0;
    std::unique_ptr<TQNProjectIndex> index;
    for (auto _ : State) {
        State.PauseTiming();
        index.reset();
        index = IndexRealisticTree(tree);
        const TQNSymbolIdentity target = ActorMember(*index, tree.ActorFile, QLatin1StringView("TakeDamage"));
        State.ResumeTiming();
        TQNFindReferencesCollector collector(index.get(), {}, {});
        collector.CollectIdentifierReferences(target, QStringLiteral("TakeDamage"), items);
        scanned = collector.ScannedFileCount();
        benchmark::DoNotOptimize(items.data());
    }
    ReportRealisticSearch(State, items, scanned);
}
BENCHMARK(BM_FindReferencesFirstSearchOnRealisticGame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Find References on Actor.TakeDamage again, the files unchanged since the first search, with
// what the main window keeps between searches.
void BM_FindReferencesRepeatedSearchOnRealisticGame(benchmark::State& State)
{
    TRealisticTree& tree = RealisticTree();
    const std::unique_ptr<TQNProjectIndex> index = IndexRealisticTree(tree);
    const TQNSymbolIdentity target = ActorMember(*index, tree.ActorFile, QLatin1StringView("TakeDamage"));
    TQNFindReferencesCache cache;
    TQNReferenceItemList items;
    {
        TQNFindReferencesCollector first(index.get(), {}, {}, {}, &cache);
        first.CollectIdentifierReferences(target, QStringLiteral("TakeDamage"), items);
    }
    int scanned = 0;
    for (auto _ : State) {
        TQNFindReferencesCollector collector(index.get(), {}, {}, {}, &cache);
        collector.CollectIdentifierReferences(target, QStringLiteral("TakeDamage"), items);
        scanned = collector.ScannedFileCount();
        benchmark::DoNotOptimize(items.data());
    }
    ReportRealisticSearch(State, items, scanned);
}
BENCHMARK(BM_FindReferencesRepeatedSearchOnRealisticGame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
