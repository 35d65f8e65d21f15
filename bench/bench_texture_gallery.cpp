// The texture gallery's fill: 500 tiles of 256 x 256 P8 textures from 10 generated packages laid
// out (32 x 32 thumbnails, a 1600 x 1400 viewport: every tile lies in the load band), the
// references of the visible and nearby tiles requested from the gallery loader, decoded by its
// workers and handed over into the gallery cache as the browser does it (by normalised
// reference, the item's size corrected to the decoded one); cache cold, package files warm.
// The previous fill's cache is freed outside the timing.
#include "BenchApplication.h"
#include "QNTextureLoadThread.h"
#include "QNTestPackageWriter.h"
#include "QNTextureGalleryLayout.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>

namespace {

constexpr int kPackages = 10;
constexpr int kTexturesPerPackage = 50;
constexpr int kTextureSize = 256;
constexpr int kViewportWidth = 1600;
constexpr int kViewportHeight = 1400;

QByteArray GalleryPackage(int Index)
{
    TQNTestPackageWriter writer(64, QStringLiteral("Gallery%1").arg(Index));
    const int textureClass = writer.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture"));
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < 256; ++i)
        colours.push_back(i | (255 - i) << 8 | ((i * 7) & 255) << 16 | 0xFF000000u);
    const int palette =
        writer.AddExport(writer.ImportClass(QStringLiteral("Engine"), QStringLiteral("Palette")), QStringLiteral("Pal"),
                         0, TQNTestPackageWriter::PaletteData(writer.Properties().Bytes(), colours));
    for (int i = 0; i < kTexturesPerPackage; ++i) {
        QByteArray pixels(kTextureSize * kTextureSize, '\0');
        for (int p = 0; p < pixels.size(); ++p)
            pixels[p] = char((p * (i + 1) + Index) & 255);
        const QByteArray properties = writer.Properties()
                                          .Int("USize", kTextureSize)
                                          .Int("VSize", kTextureSize)
                                          .Object(QStringLiteral("Palette"), palette)
                                          .Bytes();
        writer.AddExport(textureClass, QStringLiteral("Tex%1").arg(i), 0,
                         writer.TextureData(properties, {{pixels, kTextureSize, kTextureSize, 8, 8}}));
    }
    return writer.Build();
}

struct TGallery {
    QTemporaryDir Dir;
    QList<TQNGameFontListItem> Items;
    TGallery()
    {
        QDir().mkpath(Dir.path() + "/System");
        for (int p = 0; p < kPackages; ++p) {
            QFile file(Dir.path() + QStringLiteral("/System/Gallery%1.utx").arg(p));
            if (file.open(QIODevice::WriteOnly))
                file.write(GalleryPackage(p));
            for (int t = 0; t < kTexturesPerPackage; ++t) {
                TQNGameFontListItem item;
                item.PackageName = QStringLiteral("Gallery%1").arg(p);
                item.ObjectName = QStringLiteral("Tex%1").arg(t);
                item.Reference = QStringLiteral("Texture'%1.%2'").arg(item.PackageName, item.ObjectName);
                item.PackageFileName = file.fileName();
                item.TextureClassName = QStringLiteral("Texture");
                item.TextureFormat = 0;
                item.Width = item.Height = kTextureSize;
                Items.append(item);
            }
        }
    }
};

using TGalleryCache = std::map<QString, std::unique_ptr<TQNGameFontTextureCacheItem>>;

// The browser's hand-over of a batch: each texture by its normalised reference, the list
// item's size corrected to the decoded one.
void AcceptBatch(TQNGameFontTextureLoadBatch& ABatch, QList<TQNGameFontListItem>& Items, TGalleryCache& Cache)
{
    for (std::unique_ptr<TQNGameFontTextureCacheItem>& item : ABatch.Results) {
        if (!item)
            continue;
        const QString key = QNNormalizeTextureReference(item->Reference);
        if (key.isEmpty())
            continue;
        for (TQNGameFontListItem& listItem : Items) {
            if (listItem.Reference.compare(item->Reference, Qt::CaseInsensitive) != 0)
                continue;
            listItem.Width = item->Bitmap.Width();
            listItem.Height = item->Bitmap.Height();
            break;
        }
        Cache[key] = std::move(item);
    }
}

void BM_TextureGalleryFill(benchmark::State& State)
{
    EnsureBenchApplication(); // batches arrive as queued calls
    static TGallery gallery;
    TQNTextureLoadThread loader;
    std::shared_ptr<TQNGameFontTextureLoadBatch> delivered;
    loader.SetCompletedHandler(
        [&](TQNTextureLoadThread*, std::shared_ptr<TQNGameFontTextureLoadBatch> Batch) { delivered = Batch; });
    if (State.range(0) == 1)
        loader.SetProcessorCount(1);
    loader.start();
    quint32 generation = 0;
    int cached = 0;
    int errors = 0;
    TGalleryCache cache;
    for (auto _ : State) {
        State.PauseTiming();
        cache.clear();
        State.ResumeTiming();
        TQNTextureGalleryLayout layout;
        QList<QSize> sizes;
        for (const TQNGameFontListItem& item : std::as_const(gallery.Items))
            sizes.append(QNTextureDisplaySize(tdmTiled32, &item));
        layout.Rebuild(sizes, kViewportWidth, kViewportHeight, tdmTiled32);
        int top = 0;
        int bottom = 0;
        QNTextureLoadBand(0, kViewportHeight, top, bottom);
        QStringList references;
        for (int index : layout.Band(top, bottom)) {
            const QString& reference = gallery.Items[index].Reference;
            if (!cache.count(QNNormalizeTextureReference(reference)))
                references.append(reference);
        }
        delivered.reset();
        loader.QueueLoad(gallery.Dir.path(), {}, references, false, 30, ++generation);
        while (!delivered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        AcceptBatch(*delivered, gallery.Items, cache);
        cached = int(cache.size());
        errors = int(delivered->Errors.size());
    }
    loader.Shutdown();
    State.counters["cached"] = cached;
    State.counters["errors"] = errors;
    State.SetItemsProcessed(State.iterations() * cached);
    State.SetBytesProcessed(State.iterations() * std::int64_t(cached) * kTextureSize * kTextureSize);
}
// Argument 0: the workers the machine gives (at most 6); 1: one worker.
BENCHMARK(BM_TextureGalleryFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same fill once the heap keeps what the previous fill freed: 500 bitmaps are 128 MB, and
// on a virtual machine the first touch of that many fresh pages can cost far more than the
// decoding itself. Runs last, as the allocator setting stays for the rest of the process.
void BM_TextureGalleryFillWarmHeap(benchmark::State& State)
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    BM_TextureGalleryFill(State);
}
BENCHMARK(BM_TextureGalleryFillWarmHeap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
