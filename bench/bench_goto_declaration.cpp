#include "QNProjectIndex.h"
#include "QNSymbolResolver.h"
#include "RealisticGame.h"
#include "ScriptGenerator.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kScriptCount = 2000;

const char* const kObjectScript = R"(class Object native;

var native int ObjectFlags;
native(231) final function Log(coerce string S, optional name Tag);
event Tick(float DeltaTime);
)";

// The script being edited: declarations and statements that name indexed classes and members
// (hits) and classes or packages that are nowhere on disk (misses).
const char* const kEditedScript = R"(class GotoEdit extends GotoBench7;

var GotoBench17 Hit;
var UnknownThing Miss;
var class<Object> Kind;

state Waiting
{
    function Tick(float DeltaTime)
    {
        local GotoBench42 L;
        local NoSuchClass M;
        local vector V;

        L = GotoBench42(Hit);
        M = NoSuchClass(Miss);
        Hit.HandleEvent1(None, 0, V);
        Miss.Fire(L.ObjectFlags);
        Kind = class'NoPackage.NoClass';
        Kind = class'Pkg3.GotoBench36';
        Kind = class'Engine.Pawn';
        Global.Tick(DeltaTime);
        Super.Tick(DeltaTime);
        Log(Hit.ObjectFlags);
        MissingPackage.MissingClass.Static.Foo();
    }
}
)";

struct TQuery {
    int Line;
    int Column;
};

// A game of eleven packages (Core with Object, ten more) with 2000 generated scripts, indexed
// the way start-up leaves it, plus the edited script; on-demand loading is on.
struct TGotoGame {
    TGotoGame()
    {
        QStringList packages{QStringLiteral("Core")};
        for (int i = 0; i < 10; ++i)
            packages << QStringLiteral("Pkg%1").arg(i);
        WriteGeneratedGameTree(Folder.path(), packages, kScriptCount, QStringLiteral("GotoBench"));
        const QDir root(Folder.path());
        WriteFile(root.filePath(QStringLiteral("Core/Classes/Object.uc")), kObjectScript);
        EditedFileName = root.filePath(QStringLiteral("Pkg0/Classes/GotoEdit.uc"));
        WriteFile(EditedFileName, kEditedScript);

        Index.RememberEditPackageDirectoriesForRoot(Folder.path());
        QStringList folders;
        Index.CollectKnownClassDirectories(&folders);
        for (const QString& folder : folders)
            for (const QString& file : QDir(folder).entryList({QStringLiteral("*.uc")}, QDir::Files))
                Index.AddOrUpdateFileFromDisk(folder + QLatin1Char('/') + file);
        Index.AddOrUpdateFile(EditedFileName, QString::fromLatin1(kEditedScript));
        Index.bAutoLoadClassesFromKnownDirectories = true;

        Lines = QString::fromLatin1(kEditedScript).split(QLatin1Char('\n'));
        for (int line = 0; line < Lines.size(); ++line) {
            const QString& text = Lines[line];
            for (int i = 0; i < text.size(); ++i) {
                const bool bStart = (text[i].isLetter() || text[i] == QLatin1Char('_')) &&
                                    (i == 0 || !(text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('_')));
                if (bStart)
                    Queries.push_back({line + 1, i + 2});
            }
        }
    }
    static void WriteFile(const QString& Path, const char* Text)
    {
        QFile file(Path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(Text);
    }

    QTemporaryDir Folder;
    TQNProjectIndex Index;
    QString EditedFileName;
    QStringList Lines;
    std::vector<TQuery> Queries;
};

} // namespace

// Go to declaration on every identifier of the edited script, one pass per iteration, after a
// first pass that may read the disk (discovery of what is there). The percentiles are those of
// single queries over all timed passes.
static void BM_GoToDeclarationOnGameTree(benchmark::State& State)
{
    static TGotoGame* game = new TGotoGame; // freed with the process
    TQNSymbolResolver resolver(&game->Index);
    TQNResolveResult result;
    std::int64_t found = 0;
    const auto firstPassStart = std::chrono::steady_clock::now();
    for (const TQuery& query : game->Queries)
        found += resolver.FindDeclarationAt(game->EditedFileName, &game->Lines, query.Line, query.Column, result);
    // The very first pass (the only one that may read the disk) of the run.
    static const double firstPassMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - firstPassStart).count();
    if (found == 0) {
        State.SkipWithError("nothing resolves");
        return;
    }
    std::vector<double> microseconds;
    for (auto _ : State) {
        for (const TQuery& query : game->Queries) {
            const auto start = std::chrono::steady_clock::now();
            const bool bFound =
                resolver.FindDeclarationAt(game->EditedFileName, &game->Lines, query.Line, query.Column, result);
            microseconds.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            benchmark::DoNotOptimize(bFound);
        }
    }
    std::sort(microseconds.begin(), microseconds.end());
    const auto percentile = [&](double P) {
        return microseconds.empty() ? 0.0 : microseconds[std::size_t(P * double(microseconds.size() - 1))];
    };
    State.SetItemsProcessed(std::int64_t(microseconds.size()));
    State.counters["queries"] = double(game->Queries.size());
    State.counters["found"] = double(found);
    State.counters["p50_us"] = percentile(0.50);
    State.counters["p99_us"] = percentile(0.99);
    State.counters["worst_us"] = microseconds.empty() ? 0.0 : microseconds.back();
    State.counters["first_pass_ms"] = firstPassMs;
}
BENCHMARK(BM_GoToDeclarationOnGameTree)->Unit(benchmark::kMillisecond);

// --- First lookups that meet an unknown name, on a game shaped like Deus Ex ------------------

namespace {

// Names that no script of the game declares: a type, a 227 container of a keyword, and a
// function called as Deus Ex scripts written for 227 do.
const char* const kUnknownNamesScript = R"(class LookupEdit extends Actor;

var EVAlign Align;
var array<Function> Hooks;

function Test()
{
    local string S;

    S = Sprintf("%d", 1);
}
)";

struct TUnknownNameGame {
    TUnknownNameGame()
    {
        WriteRealisticGameTree(Folder.path());
        EditedFileName = QDir(Folder.path()).filePath(QStringLiteral("DeusEx/Classes/LookupEdit.uc"));
        TGotoGame::WriteFile(EditedFileName, kUnknownNamesScript);
        AgeGameTree(Folder.path());
        Lines = QString::fromLatin1(kUnknownNamesScript).split(QLatin1Char('\n'));
    }
    // An index as start-up leaves it (every script parsed), with the edited script pushed.
    std::unique_ptr<TQNProjectIndex> FreshIndex() const
    {
        auto index = std::make_unique<TQNProjectIndex>();
        index->RememberEditPackageDirectoriesForRoot(Folder.path());
        QStringList folders;
        index->CollectKnownClassDirectories(&folders);
        for (const QString& folder : folders)
            for (const QString& file : QDir(folder).entryList({QStringLiteral("*.uc")}, QDir::Files))
                index->AddOrUpdateFileFromDisk(folder + QLatin1Char('/') + file);
        index->AddOrUpdateFile(EditedFileName, QString::fromLatin1(kUnknownNamesScript));
        // As the main window leaves it when start-up indexing ends; that indexing takes far
        // longer than the scan ahead that starts with it.
        index->PrepareIndexWideLookups();
        index->WaitForLightTypeScanAhead();
        return index;
    }

    QTemporaryDir Folder;
    QString EditedFileName;
    QStringList Lines;
};

TUnknownNameGame& UnknownNameGame()
{
    static TUnknownNameGame* const game = new TUnknownNameGame; // freed with the process
    return *game;
}

// Go to declaration on one name of the edited script, the first lookup on a fresh index.
void FirstLookupOfUnknownName(benchmark::State& State, int Line, int Column)
{
    TUnknownNameGame& game = UnknownNameGame();
    bool bFound = false;
    std::unique_ptr<TQNProjectIndex> index;
    for (auto _ : State) {
        State.PauseTiming();
        index.reset();
        index = game.FreshIndex();
        State.ResumeTiming();
        TQNSymbolResolver resolver(index.get());
        TQNResolveResult result;
        bFound = resolver.FindDeclarationAt(game.EditedFileName, &game.Lines, Line, Column, result) && result.bFound;
        benchmark::DoNotOptimize(bFound);
    }
    State.counters["found"] = bFound ? 1 : 0;
    State.counters["scripts"] = double(RealisticGame().Scripts.size());
}

} // namespace

static void BM_FirstLookupOfUnknownType(benchmark::State& State)
{
    FirstLookupOfUnknownName(State, 3, 6); // EVAlign
}
BENCHMARK(BM_FirstLookupOfUnknownType)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_FirstLookupOfUnknownContainerElement(benchmark::State& State)
{
    FirstLookupOfUnknownName(State, 4, 12); // Function in array<Function>
}
BENCHMARK(BM_FirstLookupOfUnknownContainerElement)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_FirstLookupOfUnknownFunction(benchmark::State& State)
{
    FirstLookupOfUnknownName(State, 10, 10); // Sprintf
}
BENCHMARK(BM_FirstLookupOfUnknownFunction)->Unit(benchmark::kMillisecond)->Iterations(5);
