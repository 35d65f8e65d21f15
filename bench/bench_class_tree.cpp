#include "BenchApplication.h"

#include "QNProjectIndex.h"
#include "ScriptGenerator.h"
#include "uQNClassTree.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int kClassCount = 2000;
constexpr int kChainDepth = 6;

// 2,000 indexed classes in chains of six below Object, 200 per package (Pkg0 to Pkg9), and a
// class tree in a shown panel with one class focused, as after start-up.
struct TGame {
    TGame()
    {
        index.bAutoLoadClassesFromKnownDirectories = false;
        index.AddOrUpdateFile(QStringLiteral("/game/Core/Classes/Object.uc"), QStringLiteral("class Object native;\n"));
        for (const TGeneratedClassScript& script : GenerateClassChainScripts(kClassCount, kChainDepth, QString()))
            index.AddOrUpdateFile(QStringLiteral("/game/Pkg%1/Classes/%2.uc").arg(script.Package).arg(script.ClassName),
                                  script.Text);
        host.resize(300, 800);
        host.show();
        tree.RebuildFromIndex(&index);
        tree.LocateClass(QStringLiteral("BenchClass1003"));
        QApplication::processEvents();
    }

    const bool bApplication = (EnsureBenchApplication(), true); // before the first widget
    TQNProjectIndex index;
    QWidget host;
    TQNClassTree tree{nullptr, &host};
};

TGame& Game()
{
    static TGame game;
    return game;
}

void RunRebuilds(benchmark::State& state, const QStringList* Packages)
{
    TGame& game = Game();
    game.tree.SetPackageFilter(Packages, Packages != nullptr);
    for (auto _ : state) {
        game.tree.RebuildFromIndex(&game.index);
        // The view lays out and paints what the rebuild changed.
        QApplication::processEvents();
    }
    game.tree.SetPackageFilter(nullptr, false);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kClassCount);
}

} // namespace

// A rebuild with no filter: every class gets a node; the focused class is located again.
static void BM_RebuildFromIndex(benchmark::State& state)
{
    RunRebuilds(state, nullptr);
}
BENCHMARK(BM_RebuildFromIndex)->Unit(benchmark::kMillisecond);

// The package filter on one package of 200 classes: its classes and their ancestors pass.
static void BM_RebuildFromIndexOnePackage(benchmark::State& state)
{
    const QStringList packages{QStringLiteral("Pkg5")};
    RunRebuilds(state, &packages);
}
BENCHMARK(BM_RebuildFromIndexOnePackage)->Unit(benchmark::kMillisecond);
