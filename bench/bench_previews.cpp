// One animation frame of the procedural texture previews at the largest size the game uses:
// the simulation step (TickFrame) and drawing it (RenderToBitmap), as the resource browser's
// timer does for every visible animated texture. items_per_second is frames per second.

#include "QNProceduralTexturePreview.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace {

constexpr int kSize = 256;

TQNUnrealSerializedProperty Property(const QString& Name, int Type, QByteArray Data, int ArrayIndex = 0)
{
    TQNUnrealSerializedProperty property;
    property.mName = Name;
    property.mPropertyType = Type;
    property.mData = std::move(Data);
    property.mArrayIndex = ArrayIndex;
    return property;
}

QByteArray Int32(std::int32_t Value)
{
    QByteArray bytes(4, '\0');
    std::memcpy(bytes.data(), &Value, 4);
    return bytes;
}

TQNUnrealTextureSourceData Source(const QString& ClassName, std::mt19937& Random)
{
    TQNUnrealTextureSourceData source;
    source.mTextureClassName = ClassName;
    source.mWidth = source.mHeight = source.mUClamp = source.mVClamp = kSize;
    for (std::uint32_t i = 0; i < 256; ++i)
        source.mPalette.push_back(i | (i / 2) << 8 | (255 - i) << 16 | 0xFF000000u);
    source.mPixelData.resize(kSize * kSize);
    for (char& b : source.mPixelData)
        b = char(Random());
    return source;
}

// A full table of 1,000 sparks of every kind: emitters refill it as their particles die.
TQNUnrealTextureSourceData FireSource()
{
    std::mt19937 random(17);
    TQNUnrealTextureSourceData source = Source(QStringLiteral("FireTexture"), random);
    constexpr int kSparks = 1000;
    source.mProperties.push_back(Property(QStringLiteral("SparksLimit"), uptInt, Int32(kSparks)));
    source.mProperties.push_back(Property(QStringLiteral("NumSparks"), uptInt, Int32(kSparks)));
    source.mTrailingData.append(char(0x40 | (kSparks & 0x3F))).append(char(kSparks >> 6)); // compact 1000
    for (int i = 0; i < kSparks; ++i) {
        const std::uint8_t type = std::uint8_t(i % 44 == 31 ? 0 : i % 44);
        source.mTrailingData.append(char(type));
        for (int b = 1; b < 8; ++b)
            source.mTrailingData.append(char(random()));
    }
    return source;
}

// 256 drops of every kind over a wave field.
TQNUnrealTextureSourceData WaveSource()
{
    std::mt19937 random(23);
    TQNUnrealTextureSourceData source = Source(QStringLiteral("WaveTexture"), random);
    source.mProperties.push_back(Property(QStringLiteral("NumDrops"), uptInt, Int32(256)));
    for (int i = 0; i < 256; ++i) {
        QByteArray drop(8, '\0');
        for (char& b : drop)
            b = char(random());
        drop[0] = char(i % 22 < 20 ? i % 22 : 64 + i % 2);
        drop[7] = char(std::uint8_t(drop[7]) % 32); // lines and areas of a realistic size
        source.mProperties.push_back(Property(QStringLiteral("Drops"), uptStruct, drop, i));
    }
    return source;
}

template <typename TPreview>
void RunFrames(benchmark::State& State, TPreview& Preview)
{
    Preview.Prime(QN_PROCEDURAL_PRIME_FRAMES);
    TQNBitmap32 bitmap;
    for (auto _ : State) {
        Preview.TickFrame(1.0f / 30.0f);
        Preview.RenderToBitmap(&bitmap);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    State.SetItemsProcessed(State.iterations());
}

void BM_FireFrame256(benchmark::State& state)
{
    const TQNUnrealTextureSourceData source = FireSource();
    TQNFireProceduralTexturePreview fire(&source, 30.0);
    RunFrames(state, fire);
    state.counters["live_sparks"] = fire.NumSparks();
}
BENCHMARK(BM_FireFrame256)->Unit(benchmark::kMicrosecond);

void BM_WaveFrame256(benchmark::State& state)
{
    const TQNUnrealTextureSourceData source = WaveSource();
    TQNWaveProceduralTexturePreview wave(&source, 30.0);
    RunFrames(state, wave);
    state.counters["drops"] = wave.NumDrops();
}
BENCHMARK(BM_WaveFrame256)->Unit(benchmark::kMicrosecond);

} // namespace
