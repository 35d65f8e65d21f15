// The resource browser's package scan over a generated game folder (~300 packages, ~1 GB, mostly
// mip maps and sound payloads), cache warm, start to completion; and the conversion of
// premultiplied bitmaps for texture upload.
#include "BenchApplication.h"
#include "QNResourceScanThread.h"
#include "QNTestPackageWriter.h"
#include "QNTestSamplePackages.h"
#include "QNOpenGLPreview.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

constexpr int kPackages = 300;
constexpr int kTexturesPerPackage = 67; // ~20,000 textures
constexpr int kSoundsPerPackage = 27;   // ~8,000 sounds

QByteArray GeneratedPackage(int Index)
{
    TQNTestPackageWriter writer(64, QStringLiteral("Gen%1").arg(Index));
    const int textureClass = writer.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture"));
    const int soundClass = writer.ImportClass(QStringLiteral("Engine"), QStringLiteral("Sound"));
    const int fontClass = writer.ImportClass(QStringLiteral("Engine"), QStringLiteral("Font"));
    const int group = writer.AddGroup(QStringLiteral("Skins"));
    // 128 x 128 P8 with its mips: ~22 KB a texture.
    std::vector<TQNTestMip> mips;
    for (int size = 128; size >= 1; size /= 2) {
        TQNTestMip mip;
        mip.Pixels = QByteArray(size * size, char(Index));
        mip.USize = mip.VSize = std::uint32_t(size);
        mips.push_back(mip);
        if (size == 1)
            break;
    }
    for (int i = 0; i < kTexturesPerPackage; ++i) {
        const QByteArray properties = writer.Properties().Int("USize", 128).Int("VSize", 128).Bytes();
        writer.AddExport(textureClass, QStringLiteral("Tex%1").arg(i), group, writer.TextureData(properties, mips));
    }
    // ~80 KB WAV payloads.
    QByteArray wav = QNTestWavPayload(1, 22050, 16, 80000);
    for (int i = 0; i < kSoundsPerPackage; ++i)
        writer.AddExport(soundClass, QStringLiteral("Snd%1").arg(i), 0,
                         writer.SoundData(writer.Properties().Bytes(), QStringLiteral("WAV"), wav));
    writer.AddExport(fontClass, QStringLiteral("Font%1").arg(Index), 0,
                     writer.FontData(writer.Properties().Bytes(), {TQNTestFontPage{0, {{0, 0, 4, 4}}}}, 1));
    return writer.Build();
}

struct TGame {
    QTemporaryDir Dir;
    qint64 Bytes = 0;
    TGame()
    {
        QDir().mkpath(Dir.path() + "/System");
        for (int i = 0; i < kPackages; ++i) {
            QFile file(Dir.path() + QStringLiteral("/System/Gen%1.utx").arg(i));
            if (file.open(QIODevice::WriteOnly))
                Bytes += file.write(GeneratedPackage(i));
        }
    }
};

TGame& Game()
{
    static TGame game;
    return game;
}

void BM_ResourceScan(benchmark::State& State)
{
    EnsureBenchApplication(); // the scan posts its progress calls to the application's queue
    TGame& game = Game();
    int textures = 0;
    int sounds = 0;
    for (auto _ : State) {
        TQNResourceScanThread scan(game.Dir.path(), QString(), 1);
        scan.SetProcessorCount(State.range(0) == 1 ? 1 : 0);
        scan.start();
        scan.wait();
        textures = 0;
        sounds = 0;
        QList<TQNGameFontScanItem> textureRows;
        scan.CopyTextureItems(0, &textureRows);
        QList<TQNGameSoundScanItem> soundRows;
        scan.CopySoundItems(0, &soundRows);
        textures = int(textureRows.size());
        sounds = int(soundRows.size());
    }
    State.counters["textures"] = textures;
    State.counters["sounds"] = sounds;
    State.counters["packages"] = kPackages;
    State.SetBytesProcessed(State.iterations() * game.Bytes);
    State.SetItemsProcessed(State.iterations() * (textures + sounds));
}
// Argument 1: one worker; 0: the workers the machine gives.
BENCHMARK(BM_ResourceScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UploadConversion(benchmark::State& State)
{
    // A 1024 x 1024 texture in tiles of 64 x 64 pixels: three in four opaque, one in eight
    // transparent, one in eight with an alpha gradient (a translucent or alpha texture's share).
    TQNBitmap32 bitmap(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            const int tile = (x / 64 + 3 * (y / 64)) % 8;
            const int a = tile == 0 ? 0 : (tile == 1 ? x % 256 : 255);
            bitmap.SetPixel(x, y, std::uint8_t(x), std::uint8_t(y), 77, std::uint8_t(a));
        }
    std::vector<std::uint8_t> rgba(std::size_t(1024) * 1024 * 4);
    for (auto _ : State) {
        QNConvertBitmapForUpload(bitmap, true, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
    }
    State.SetItemsProcessed(State.iterations() * 1024 * 1024);
    State.SetBytesProcessed(State.iterations() * 1024 * 1024 * 4);
}
BENCHMARK(BM_UploadConversion)->UseRealTime();

} // namespace
