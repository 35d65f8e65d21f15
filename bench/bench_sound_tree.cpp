// One keystroke in the Sounds tab's search over 10,000 sounds: the tree rebuilt for the new
// text (filter over the cached search texts, grouping, sorting), then, as the tab does, the
// model reset and the fully expanded tree view laid out again. The keystrokes type "ambient"
// and delete it again, so the filter moves between everything and a few hundred sounds.
// items_per_second is sounds per second; one iteration is one keystroke.

#include "BenchApplication.h"
#include "QNGameSoundTree.h"
#include "QNGameSoundTreeDelegate.h"
#include "QNGameSoundTreeModel.h"
#include "QNResourceReferences.h"
#include "uFrmResourceBrowser.h"

#include <benchmark/benchmark.h>

#include <QTreeView>

namespace {

constexpr int kSounds = 10000;

QList<TQNGameSoundListItem> Sounds()
{
    static const char* const kWords[] = {"Ambient", "Door",  "Water", "Wind", "Metal",
                                         "Glass",   "Voice", "Alarm", "Step", "Gun"};
    QList<TQNGameSoundListItem> items;
    items.reserve(kSounds);
    for (int i = 0; i < kSounds; ++i) {
        // 40 packages of 250 sounds in 5 groups each, published package by package.
        const int package = i / 250;
        const QString reference = QStringLiteral("Sound'%1Sounds%2.%3%4.%5_%6'")
                                      .arg(QString::fromLatin1(kWords[package % 10]))
                                      .arg(package)
                                      .arg(QString::fromLatin1(kWords[(i / 50) % 10]))
                                      .arg(i % 5)
                                      .arg(QString::fromLatin1(kWords[(i * 7) % 10]))
                                      .arg(i);
        TQNGameSoundListItem item;
        item.Reference = reference;
        item.PackageFileName = QStringLiteral("/game/Sounds/Pkg%1.uax").arg(package);
        const TQNResourceNameParts parts = ParseSoundReference(reference, item.PackageFileName);
        item.PackageName = parts.PackageName;
        item.GroupName = parts.GroupName;
        item.ObjectName = parts.ObjectName;
        item.SoundFormat = TQNUnrealSoundFormat(1 + i % 3);
        item.DataSize = 1000 + i;
        item.AudioInfo = {i % 2 ? 22050 : 44100, 16, 1 + i % 2, 0, 500 + i};
        items.append(item);
    }
    return items;
}

QString Keystroke(qint64 AStep)
{
    static const QString kWord = QStringLiteral("ambient");
    const int n = int(AStep % 14);
    return kWord.left(n < 8 ? n : 14 - n);
}

void BM_SoundTreeKeystroke(benchmark::State& State)
{
    const QList<TQNGameSoundListItem> items = Sounds();
    TQNGameSoundTree tree;
    tree.Rebuild(items, TQNSoundSearch()); // the texts are cached once, when sounds arrive
    qint64 step = 0;
    for (auto _ : State) {
        tree.Rebuild(items, TQNSoundSearch(Keystroke(++step), false, false));
        benchmark::DoNotOptimize(tree.SoundCount());
    }
    State.SetItemsProcessed(State.iterations() * kSounds);
}
BENCHMARK(BM_SoundTreeKeystroke)->Unit(benchmark::kMillisecond);

void BM_SoundTreeKeystrokeWithView(benchmark::State& State)
{
    EnsureBenchApplication();
    const QList<TQNGameSoundListItem> items = Sounds();
    TQNGameSoundTreeModel model(&items);
    TQNGameSoundPaintState paint;
    QTreeView view;
    view.setModel(&model);
    view.setItemDelegate(new TQNGameSoundTreeDelegate(&model, &paint, &view));
    view.setUniformRowHeights(true);
    view.resize(900, 500);
    view.show();
    model.Rebuild(TQNSoundSearch());
    view.expandAll();
    qint64 step = 0;
    for (auto _ : State) {
        paint.Search = TQNSoundSearch(Keystroke(++step), false, false);
        view.setUpdatesEnabled(false);
        model.Rebuild(paint.Search);
        view.expandAll();
        view.setUpdatesEnabled(true);
        view.repaint(); // the visible rows painted, as after the keystroke
    }
    State.SetItemsProcessed(State.iterations() * kSounds);
}
BENCHMARK(BM_SoundTreeKeystrokeWithView)->Unit(benchmark::kMillisecond);

} // namespace
