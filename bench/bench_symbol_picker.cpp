// The Go to Symbol picker over 50,000 navigation symbols: building the sorted rows when it
// opens, and one filter update per keystroke of "t", "ti", "tic", "tick" and a miss.

#include "BenchApplication.h"
#include "uFrmSymbolPicker.h"

#include <benchmark/benchmark.h>

#include <QLineEdit>

#include <memory>
#include <random>

namespace {

constexpr int kSymbolCount = 50000;

// 2,500 classes in 25 packages, each with 19 members: functions (some overriding common engine
// events), states, structs, enums and operators, as a large mod's index holds them.
TQNCompletionItemList NavigationSymbols()
{
    // The default case indexes this table with rng() % 16, so the table must keep exactly sixteen
    // names, or that modulus must change with it.
    static const char* const kMembers[] = {
        "Tick",       "Timer",    "Touch",   "PostBeginPlay", "TakeDamage", "Destroyed", "HitWall", "Landed",
        "BeginState", "EndState", "Trigger", "UnTouch",       "ZoneChange", "Bump",      "Falling", "SeePlayer"};
    // A fixed seed gives the same mix of kinds and names on every run, so timings and the found
    // counter can be compared between runs.
    std::mt19937 rng(5);
    TQNCompletionItemList items;
    items.reserve(kSymbolCount);
    const auto add = [&](TQNSymbolKind Kind, const QString& Name, const QString& Owner, const QString& File, int Line) {
        auto item = std::make_unique<TQNCompletionItem>();
        item->Kind = Kind;
        item->Name = Name;
        item->OwnerClassName = Owner;
        item->SourceFileName = File;
        item->Line = Line;
        item->Column = 10;
        items.push_back(std::move(item));
    };
    // Both loops stop once the list holds kSymbolCount items. With a class entry plus 19 members
    // each, 2,500 classes give exactly 50,000, and the last class is never cut short.
    for (int c = 0; int(items.size()) < kSymbolCount; ++c) {
        const QString className = QStringLiteral("ModClass%1").arg(c);
        const QString file = QStringLiteral("/games/DeusEx/ModPackage%1/Classes/%2.uc").arg(c % 25).arg(className);
        add(uskClass, className, QString(), file, 1);
        for (int m = 0; m < 19 && int(items.size()) < kSymbolCount; ++m) {
            const int line = 10 + m * 12;
            // Cases 0 to 3 each take one member in eight; values 4 to 7 all fall to the default,
            // so about half the members are functions named from kMembers.
            switch (rng() % 8) {
            case 0:
                add(uskState, QStringLiteral("State%1").arg(m), className, file, line);
                break;
            case 1:
                add(uskStruct, QStringLiteral("SInfo%1").arg(m), className, file, line);
                break;
            case 2:
                add(uskEnum, QStringLiteral("EMode%1").arg(m), className, file, line);
                break;
            case 3:
                // The owner gets the ".State1" suffix whether or not this class drew a State1
                // entry.
                add(uskFunction, QStringLiteral("HandleEvent%1").arg(m), className + QStringLiteral(".State1"), file,
                    line);
                break;
            default:
                add(uskFunction, QString::fromLatin1(kMembers[rng() % 16]), className, file, line);
                break;
            }
        }
    }
    return items;
}

// SetItems takes the list by move, so each timed opening needs a deep copy. AssignFrom fills a
// fresh item for each source item, and symbols stays whole for the next iteration.
TQNCompletionItemList CopyOf(const TQNCompletionItemList& Items)
{
    TQNCompletionItemList copy;
    copy.reserve(Items.size());
    for (const auto& item : Items) {
        copy.push_back(std::make_unique<TQNCompletionItem>());
        copy.back()->AssignFrom(item.get());
    }
    return copy;
}

void BM_SymbolPickerBuildSortedItems(benchmark::State& State)
{
    EnsureBenchApplication();
    const TQNCompletionItemList symbols = NavigationSymbols();
    for (auto _ : State) {
        // A new dialog each time, as every Go to Symbol opens one: freeing the last list is
        // not part of opening.
        State.PauseTiming();
        auto picker = std::make_unique<TfrmSymbolPicker>();
        TQNCompletionItemList items = CopyOf(symbols);
        State.ResumeTiming();
        picker->SetItems(std::move(items));
        benchmark::DoNotOptimize(picker->PickerItems().data());
        State.PauseTiming();
        picker.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kSymbolCount);
}
BENCHMARK(BM_SymbolPickerBuildSortedItems)->Unit(benchmark::kMillisecond);

// Filter is the text bound by each BENCHMARK_CAPTURE below.
void BM_SymbolPickerKeystroke(benchmark::State& State, const char* Filter)
{
    EnsureBenchApplication();
    TfrmSymbolPicker picker;
    picker.SetItems(NavigationSymbols());
    picker.show();
    std::size_t found = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // Blocking signals around setText stops the edit's change signals from reaching any
        // handler, so only the explicit UpdateFilter call below is timed.
        picker.SearchEdit()->blockSignals(true);
        picker.SearchEdit()->setText(QString::fromLatin1(Filter));
        picker.SearchEdit()->blockSignals(false);
        State.ResumeTiming();
        picker.UpdateFilter();
        // Only the last iteration's count survives to the found counter.
        found = picker.FilteredItems().size();
        State.PauseTiming();
        // Back to the whole list, as before the keystroke.
        picker.SearchEdit()->blockSignals(true);
        picker.SearchEdit()->clear();
        picker.SearchEdit()->blockSignals(false);
        // The filter is rebuilt for the empty text while paused, so every timed keystroke starts
        // from the full list.
        picker.UpdateFilter();
        State.ResumeTiming();
    }
    State.counters["found"] = double(found);
    // Items count every symbol per keystroke, however many match.
    State.SetItemsProcessed(State.iterations() * kSymbolCount);
}
BENCHMARK_CAPTURE(BM_SymbolPickerKeystroke, t, "t")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SymbolPickerKeystroke, ti, "ti")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SymbolPickerKeystroke, tic, "tic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SymbolPickerKeystroke, tick, "tick")->Unit(benchmark::kMillisecond);
// A filter that should match nothing measures a pass that finds no rows.
BENCHMARK_CAPTURE(BM_SymbolPickerKeystroke, miss, "qzx")->Unit(benchmark::kMillisecond);

} // namespace
