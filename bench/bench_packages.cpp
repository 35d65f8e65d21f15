/*
 * Builds Unreal packages in memory with the test package writer and times the reader and the
 * texture decoder on them. LargePackage feeds the open-and-list benchmark through a temporary
 * file, while the sound benchmark hands its built bytes straight to the reader. MipChain makes
 * random pixel bytes for every mip of one format, and BM_DecodeTextureMips runs once per format
 * listed at its registration. Every generator uses a fixed seed, so each run builds the same data.
 */
#include "QNTestPackageWriter.h"
#include "QNUnrealPackageReader.h"
#include "QNUnrealTextureDecoders.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A 10 MB package the size of a large texture or script package: 3,000 names, 300 imports and
// 2,000 exports in 40 groups, each export with a few properties and about 5 KB of data.
QByteArray LargePackage()
{
    TQNTestPackageWriter w(68, QStringLiteral("BigPkg"));
    std::vector<int> classes;
    for (int i = 0; i < 140; ++i)
        classes.push_back(w.ImportClass(QStringLiteral("Engine%1").arg(i % 10), QStringLiteral("Class%1").arg(i)));
    for (int i = 0; i < 148; ++i) // imported objects beyond the classes: 300 imports in all
        w.AddImport(QStringLiteral("Engine"), QStringLiteral("Texture"),
                    w.ImportPackage(QStringLiteral("Engine%1").arg(i % 10)), QStringLiteral("Shared%1").arg(i));
    std::vector<int> groups;
    // Groups 20 to 39 take group i - 20 as their parent, which the vector already holds by then;
    // the first twenty get 0.
    for (int i = 0; i < 40; ++i)
        groups.push_back(w.AddGroup(QStringLiteral("Group%1").arg(i), i >= 20 ? groups[size_t(i - 20)] : 0));
    std::mt19937 random(7);
    const QByteArray filler(5000, '\x5A');
    // Adding 1,960 exports to the 40 groups gives the 2,000 exports of the heading.
    for (int i = 0; i < 1960; ++i) {
        TQNTestProperties properties = w.Properties();
        properties.Int(QStringLiteral("Prop%1").arg(i % 50), i).Byte(QStringLiteral("Format"), 0);
        // Each payload is the serialized properties followed by the 5,000 filler bytes, hence
        // about 5 KB per export.
        w.AddExport(classes[random() % classes.size()], QStringLiteral("Object%1").arg(i),
                    groups[random() % groups.size()], {properties.Bytes() + filler, {}});
    }
    // Only the names still missing are added, since imports, groups, exports and properties have
    // already put names in the table.
    for (int i = 0; w.NameCount() < 3000; ++i)
        w.Name(QStringLiteral("Extra%1").arg(i)); // names nothing refers to, as packages carry
    return w.Build();
}

void BM_PackageOpenAndListExports(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BigPkg.u"));
    // The package is built and written once, untimed; the reader below opens it by path.
    const QByteArray bytes = LargePackage();
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    std::int64_t exports = 0;
    for (auto _ : state) {
        // A new reader per iteration keeps opening the file and reading its tables inside the
        // timing.
        TQNUnrealPackageReader reader(path);
        for (int i = 0; i < reader.ExportCount(); ++i) {
            benchmark::DoNotOptimize(reader.GetExportClassNameByIndex(i));
            benchmark::DoNotOptimize(reader.GetExportObjectPathByIndex(i));
            benchmark::DoNotOptimize(reader.GetExportObjectReferenceByIndex(i));
        }
        exports += reader.ExportCount();
    }
    state.SetItemsProcessed(exports);
    // A separate, untimed reader supplies the counters.
    const TQNUnrealPackageReader reader(path);
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    state.counters["names"] = reader.NameCount();
    state.counters["imports"] = reader.ImportCount();
    state.counters["exports"] = reader.ExportCount();
}
BENCHMARK(BM_PackageOpenAndListExports)->Unit(benchmark::kMillisecond);

// A sound package of 20,000 sounds in 50 groups (without payloads: the lookup alone is measured),
// every sound then found by its reference, as a browser reading every sound by path does.
void BM_FindEverySoundByReference(benchmark::State& state)
{
    TQNTestPackageWriter w(68, QStringLiteral("Sounds"));
    const int sound = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Sound"));
    std::vector<int> groups;
    for (int i = 0; i < 50; ++i)
        groups.push_back(w.AddGroup(QStringLiteral("Group%1").arg(i)));
    for (int i = 0; i < 20000; ++i)
        w.AddExport(sound, QStringLiteral("Sound%1").arg(i), groups[size_t(i % 50)], {});
    const QByteArray bytes = w.Build();
    QStringList references;
    // References are gathered once, untimed, so the loop times only construction from memory and
    // the lookups.
    TQNUnrealPackageReader(bytes, QStringLiteral("Sounds.uax")).CollectSoundReferences(&references);
    std::int64_t found = 0;
    for (auto _ : state) {
        TQNUnrealPackageReader reader(bytes, QStringLiteral("Sounds.uax"));
        for (const QString& reference : std::as_const(references))
            found += reader.FindSoundExport(reference) >= 0;
    }
    state.SetItemsProcessed(found);
    state.counters["sounds"] = double(references.size());
}
BENCHMARK(BM_FindEverySoundByReference)->Unit(benchmark::kMillisecond);

// The pixel bytes of every mip of a 1024 x 1024 texture in the format.
std::vector<std::pair<int, QByteArray>> MipChain(int Format)
{
    std::mt19937 random(11);
    std::vector<std::pair<int, QByteArray>> mips;
    // Sizes halve from 1024 to 1, giving eleven mips.
    for (int size = 1024; size >= 1; size /= 2) {
        const qint64 pixels = qint64(size) * size;
        qint64 bytes = 0;
        switch (Format) {
        case utfP8:
            bytes = pixels;
            break;
        case utfDXT1:
            // Whole 4 x 4 blocks of 8 bytes, rounded up: size 1024 gives 256 * 256 * 8 = 524,288
            // bytes, and sizes 2 and 1 still need one 8-byte block.
            bytes = qint64((size + 3) / 4) * ((size + 3) / 4) * 8;
            break;
        case utfRGB8:
            bytes = pixels * 3;
            break;
        case utfBGRA8:
            bytes = pixels * 4;
            break;
        case utfRGBA32S:
            bytes = pixels * 16;
            break;
        case utfMono:
            // Two leading bytes and one bit per pixel rounded up: size 1024 gives 2 + 131,072
            // bytes, and size 1 gives 3.
            bytes = 2 + (pixels + 7) / 8;
            break;
        }
        QByteArray data(bytes, Qt::Uninitialized);
        // Random bytes from seed 11 keep the pixel data the same on every run.
        for (char& b : data)
            b = char(random());
        if (Format == utfMono)
            data[0] = 1; // bit mask
        mips.emplace_back(size, data);
    }
    return mips;
}

void BM_DecodeTextureMips(benchmark::State& state)
{
    const int format = int(state.range(0));
    const auto mips = MipChain(format);
    TQNPaletteColors palette(256);
    for (std::uint32_t i = 0; i < 256; ++i)
        palette[i] = i * 0x01010101u ^ 0x00FF7F3Fu;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const auto& [size, data] : mips) {
            TQNBitmap32 bitmap;
            bool bHasAlpha = false;
            DecodeTexture(format, data, size, size, palette, true, false, bitmap, bHasAlpha);
            benchmark::DoNotOptimize(bitmap.Bits());
            // The decoded bitmap's size is counted, not the source size, so bytes per second
            // measures output.
            bytes += std::int64_t(bitmap.ByteCount());
        }
    }
    state.SetBytesProcessed(bytes);
    state.SetLabel(UnrealTextureFormatName(format).toStdString());
}
// Each Arg gives a separate run, read back through state.range(0) and labelled with the format's
// name.
BENCHMARK(BM_DecodeTextureMips)
    ->Arg(utfP8)
    ->Arg(utfDXT1)
    ->Arg(utfRGB8)
    ->Arg(utfBGRA8)
    ->Arg(utfRGBA32S)
    ->Arg(utfMono)
    ->Unit(benchmark::kMillisecond);

} // namespace
