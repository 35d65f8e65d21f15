// The water previews: drop loading, the drops' behaviours on the half-size field, the field
// update with its pixels, the wave lighting table and the wet texture's refraction.

#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

namespace {

TTestSource WaveSource(int Size = 8)
{
    return TTestSource(QStringLiteral("WaveTexture"), Size, Size);
}

// The field cells that left their rest value of 128, as index -> value.
std::map<int, int> StirredCells(const TQNWaterProceduralTexturePreview& Water)
{
    std::map<int, int> cells;
    for (size_t i = 0; i < Water.SourceFields().size(); ++i)
        if (Water.SourceFields()[i] != 128)
            cells[int(i)] = Water.SourceFields()[i];
    return cells;
}

TSparkBytes DropBytes(const TQNDrop& Drop)
{
    return {Drop.TypeValue, Drop.Depth, Drop.X, Drop.Y, Drop.ByteA, Drop.ByteB, Drop.ByteC, Drop.ByteD};
}

} // namespace

TEST(WaterPreview, TablesAndRestingField)
{
    const TQNWaveProceduralTexturePreview wave(WaveSource(16).Get(), 30.0);
    const auto& table = wave.WaterTable();
    const std::pair<int, int> entries[] = {{0, 0},     {511, 0},   {512, 1},    {766, 128},  {767, 128}, {768, 128},
                                           {769, 128}, {770, 129}, {1021, 254}, {1022, 255}, {1535, 255}};
    for (const auto& [index, value] : entries)
        EXPECT_EQ(table[size_t(index)], value) << index;
    EXPECT_EQ(wave.SourceFields().size(), 8u * 16u); // half the width by the height
    EXPECT_TRUE(StirredCells(wave).empty());
    EXPECT_EQ(wave.WaveAmp(), 128);
}

TEST(WaterPreview, DropLoading)
{
    const TSparkBytes drop = {QN_DROP_PHASE_SPOT, 9, 1, 2, 3, 4, 5, 6};
    struct Case {
        const char* Title;
        std::function<void(TTestSource&)> Setup;
        int ExpectedDrops;
        std::map<int, TSparkBytes> Loaded; // the others zero
    };
    const Case cases[] = {
        {"no NumDrops: the highest element counts",
         [&](TTestSource& S) { S.Drop(0, drop).Drop(5, drop); },
         6,
         {{0, drop}, {5, drop}}},
        {"NumDrops 300",
         [&](TTestSource& S) { S.Int(QStringLiteral("NumDrops"), 300).Drop(255, drop); },
         256,
         {{255, drop}}},
        {"NumDrops limits the elements read",
         [&](TTestSource& S) { S.Byte(QStringLiteral("NumDrops"), 1).Drop(0, drop).Drop(1, drop); },
         1,
         {{0, drop}}},
        {"negative NumDrops", [&](TTestSource& S) { S.Int(QStringLiteral("NumDrops"), -4).Drop(0, drop); }, 0, {}},
        {"element beyond 256 without NumDrops", [&](TTestSource& S) { S.Drop(70000, drop); }, 256, {}},
        {"short element stays zero",
         [&](TTestSource& S) {
             S.Drop(0, drop).Property(QStringLiteral("Drops"), uptStruct, QByteArray("\x01\x02\x03", 3), 1);
         },
         2,
         {{0, drop}}},
        {"the last tag of an element counts", [&](TTestSource& S) { S.Drop(0, {}).Drop(0, drop); }, 1, {{0, drop}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        TTestSource source = WaveSource();
        c.Setup(source);
        const TQNWaveProceduralTexturePreview wave(source.Get(), 30.0);
        EXPECT_EQ(wave.NumDrops(), c.ExpectedDrops);
        for (int i = 0; i < 256; ++i) {
            const auto it = c.Loaded.find(i);
            EXPECT_EQ(DropBytes(wave.Drops()[size_t(i)]), it != c.Loaded.end() ? it->second : TSparkBytes{}) << i;
        }
    }
}

TEST(WaterPreview, EachDropKindOnAnEightByEightTexture)
{
    // The drop grid of an 8 x 8 texture is 4 x 4; position (X, Y) puts into cell 8Y + X of the
    // 4-wide field and the cell below it (+4). Draws of a fresh random source: D2 87 03 A1 ...
    struct Case {
        const char* Title;
        std::vector<TSparkBytes> Drops;
        std::map<int, int> Cells;
        std::vector<TSparkBytes> After; // empty: unchanged
    };
    const Case cases[] = {
        {"fixed depth", {{0, 0, 1, 1, 0, 0, 0, 200}}, {{9, 200}, {13, 200}}, {}},
        {"positions wrap into the grid", {{0, 0, 5, 6, 0, 0, 0, 7}}, {{17, 7}, {21, 7}}, {}},
        {"phase spot", {{1, 60, 0, 0, 0, 0, 0, 4}}, {{0, 255}, {4, 255}}, {{1, 64, 0, 0, 0, 0, 0, 4}}},
        {"shallow spot", {{2, 60, 0, 0, 0, 0, 0, 4}}, {{0, 191}, {4, 191}}, {{2, 64, 0, 0, 0, 0, 0, 4}}},
        {"half amplitude keeps at least 128", {{3, 188, 0, 0, 0, 0, 0, 4}}, {}, {{3, 192, 0, 0, 0, 0, 0, 4}}},
        // X: 1 + (0x87 & 3) - (0xD2 & 3) = 2; Y: 1 + (0xA1 & 3) - (0x03 & 3) = -1, wrapped to 3.
        {"random mover puts where it was", {{4, 0, 1, 1, 0, 0, 0, 0}}, {{9, 185}, {13, 71}}, {{4, 0, 2, 3, 0, 0, 0, 0}}},
        {"random spot", {{5, 0, 0, 0, 0, 0, 0, 0}}, {{0, 0xD2}, {4, 0x87}}, {}},
        // Phase 0 + 256: high byte 1; (T1[1] >> 4, T1[65] >> 4) = (8, 15) wraps to (0, 3).
        {"whirl", {{6, 99, 0, 0, 0, 0, 0, 1}}, {{24, 99}, {28, 99}}, {{6, 99, 0, 0, 0, 1, 0, 1}}},
        // High byte 64: (T1[64] >> 3, T1[128] >> 3) = (31, 15) wraps to (3, 3).
        {"big whirl", {{7, 99, 0, 0, 0, 64, 0, 0}}, {{27, 99}, {31, 99}}, {}},
        // Phase 10 - 20 wraps to 65526; high byte 255: (T1[255] >> 4, T1[63] >> 4) = (7, 15).
        {"backward whirl wraps below zero",
         {{64, 99, 0, 0, 10, 0, 20, 0}},
         {{27, 99}, {31, 99}},
         {{64, 99, 0, 0, 0xF6, 0xFF, 20, 0}}},
        {"horizontal line", {{8, 50, 0, 1, 0, 0, 0, 4}}, {{8, 50}, {9, 50}, {10, 50}, {12, 50}, {13, 50}, {14, 50}}, {}},
        {"vertical line", {{9, 50, 3, 0, 0, 0, 0, 2}}, {{3, 50}, {7, 50}, {11, 50}, {15, 50}}, {}},
        {"diagonal down-left", {{10, 50, 1, 0, 0, 0, 0, 2}}, {{1, 50}, {5, 50}, {8, 50}, {12, 50}}, {}},
        {"diagonal down-right", {{11, 50, 0, 0, 0, 0, 0, 2}}, {{0, 50}, {4, 50}, {9, 50}, {13, 50}}, {}},
        {"oscillating line", {{12, 60, 2, 2, 0, 0, 4, 0}}, {{18, 255}, {22, 255}}, {{12, 64, 2, 2, 0, 0, 4, 0}}},
        {"rain that does not fall", {{16, 40, 0, 0, 0, 0, 0, 200}}, {}, {}},
        // Three movers and a random spot, all putting at (3, 3), take 14 draws; the 15th, 0xC0,
        // lets the rain fall with p = 0x72 and q = 0x2F: (47 * 200 >> 8, 114 * 200 >> 8) =
        // (36, 89) wraps to (0, 1).
        {"rain that falls",
         {{4, 0, 3, 3, 0, 0, 0, 0},
          {4, 0, 3, 3, 0, 0, 0, 0},
          {4, 0, 3, 3, 0, 0, 0, 0},
          {5, 0, 3, 3, 0, 0, 0, 0},
          {16, 40, 0, 0, 0, 0, 0, 200}},
         {{27, 0x2A}, {31, 0x3E}, {8, 40}, {12, 215}},
         {}},
        {"area clamp",
         {{17, 33, 0, 0, 0, 0, 0, 4}},
         {{0, 33}, {1, 33}, {4, 33}, {5, 33}, {8, 33}, {9, 33}, {12, 33}, {13, 33}},
         {}},
        {"leaky tap drips", {{18, 30, 0, 0, 250, 0, 0, 10}}, {{0, 30}, {4, 225}}, {{18, 30, 0, 0, 4, 0, 0, 10}}},
        {"leaky tap waits", {{18, 30, 0, 0, 1, 0, 0, 10}}, {}, {{18, 30, 0, 0, 11, 0, 0, 10}}},
        {"drippy tap restarts at random",
         {{19, 30, 0, 0, 250, 0, 0, 10}},
         {{0, 30}, {4, 225}},
         {{19, 30, 0, 0, 0xD2, 0, 0, 10}}},
        {"unknown kind", {{40, 30, 0, 0, 1, 2, 3, 4}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        TTestSource source = WaveSource();
        for (size_t i = 0; i < c.Drops.size(); ++i)
            source.Drop(int(i), c.Drops[i]);
        TQNWaveProceduralTexturePreview wave(source.Get(), 30.0);
        wave.WaterRedrawDrops();
        EXPECT_EQ(StirredCells(wave), c.Cells);
        if (!c.After.empty()) {
            EXPECT_EQ(DropBytes(wave.Drops()[0]), c.After[0]);
        }
    }
}

TEST(WaterPreview, FieldUpdateAndPixelsOfOneStirredCellPair)
{
    // A fixed drop raises cells (0, 0) and (0, 1) of the 4 x 8 field to 200. The first update
    // takes the odd rows; row 1, column 0 becomes W[200 + 3 * 128 - 2 * 200 + 512] = W[696] = 93,
    // its right neighbour across the wrap (column 3) W[840] = 164, and row 7, which reads row 0
    // below it, the same at columns 0 and 3.
    TTestSource source = WaveSource();
    source.Drop(0, {QN_DROP_FIXED_DEPTH, 0, 0, 0, 0, 0, 0, 200});
    TQNWaveProceduralTexturePreview wave(source.Get(), 30.0);
    wave.WaterRedrawDrops();
    wave.CalculateWater();
    EXPECT_EQ(StirredCells(wave), (std::map<int, int>{{0, 200}, {4, 93}, {7, 164}, {28, 164}, {31, 164}}));

    // The pixels are render table entries at slope sums around the raised cell: 512 + s.
    auto row = [&](std::vector<int> Indices) {
        std::vector<int> pixels;
        for (int index : Indices)
            pixels.push_back(wave.RenderTable()[size_t(index)]);
        return pixels;
    };
    const std::vector<int> edge = {548, 512, 476, 440, 476, 512, 548, 584};
    EXPECT_EQ(PixelRow(wave, 0), row(edge));
    EXPECT_EQ(PixelRow(wave, 1), row(std::vector<int>(8, 512)));
    EXPECT_EQ(PixelRow(wave, 4), row(std::vector<int>(8, 512)));
    EXPECT_EQ(PixelRow(wave, 6), row(edge));
    EXPECT_EQ(PixelRow(wave, 7), row({584, 512, 440, 368, 440, 512, 584, 656}));

    // The next frame takes the even rows.
    wave.CalculateWater();
    EXPECT_NE(StirredCells(wave).count(0), 0u);
    EXPECT_NE(wave.SourceFields()[0], 200);
}

TEST(WaterPreview, WaveLightingTable)
{
    TQNWaveProceduralTexturePreview wave(WaveSource().Get(), 30.0);
    const auto& table = wave.RenderTable();
    // A flat slope: e = pi / 2, cos(pi / 2 - pi * 50 / 255) * (256 - 90) = 95.9.
    EXPECT_EQ(table[512], 95);
    // The highlight lies where 2e - a - b crosses 0, near a slope of +62: a narrow band
    // standing out of the smooth diffuse slope.
    EXPECT_EQ(table[574], 255);
    EXPECT_LT(table[560], 120);
    EXPECT_LT(table[590], 130);

    TTestSource flat = WaveSource();
    flat.Byte(QStringLiteral("WaveAmp"), 0).Byte(QStringLiteral("PhongSize"), 0);
    TQNWaveProceduralTexturePreview still(flat.Get(), 30.0);
    EXPECT_EQ(std::count(still.RenderTable().begin(), still.RenderTable().end(), still.RenderTable()[0]), 1024);
}

TEST(WetPreview, SourceTextureIsEnlargedExactlyOrRefused)
{
    auto sourceTexture = [](int Width, int Height) {
        TTestSource source(QStringLiteral("Texture"), Width, Height);
        QByteArray pixels(Width * Height, '\0');
        for (int i = 0; i < pixels.size(); ++i)
            pixels[i] = char(i);
        source.Pixels(pixels);
        return source;
    };
    const TTestSource wet(QStringLiteral("WetTexture"), 64, 64);
    TTestSource small = sourceTexture(16, 16);
    small.mData.mPalette = {0xFF0000FFu, 0xFF00FF00u};
    small.mData.bMasked = true;
    const TQNWetProceduralTexturePreview preview(wet.Get(), small.Get(), 30.0);
    for (int y = 0; y < 64; y += 5)
        for (int x = 0; x < 64; x += 3)
            ASSERT_EQ(preview.SourcePixels()[size_t(y * 64 + x)], std::uint8_t((y / 4) * 16 + x / 4)) << x << ", " << y;
    EXPECT_EQ(preview.Palette(), small.mData.mPalette);
    EXPECT_TRUE(preview.IsMasked());
    // WaveAmp 128: trunc((i - 511) / 4), clamped to a signed byte.
    EXPECT_EQ(preview.RenderTable()[0], 0x81);
    EXPECT_EQ(preview.RenderTable()[511], 0);
    EXPECT_EQ(preview.RenderTable()[515], 1);
    EXPECT_EQ(preview.RenderTable()[1023], 0x7F);

    const QString exact = QStringLiteral("WetTexture SourceTexture cannot be resampled exactly.");
    TTestSource dxt = sourceTexture(16, 16);
    dxt.mData.mFormat = utfDXT1;
    TTestSource cut = sourceTexture(16, 16);
    cut.mData.mPixelData.chop(1);
    struct Case {
        const char* Title;
        const TQNUnrealTextureSourceData* Source;
        QString Error;
    };
    const TTestSource large = sourceTexture(128, 128);
    const TTestSource odd = sourceTexture(48, 16);
    const TTestSource tall = sourceTexture(8, 128);
    const Case cases[] = {
        {"none", nullptr, QStringLiteral("WetTexture has no readable SourceTexture.")},
        {"not P8", dxt.Get(), QStringLiteral("WetTexture SourceTexture is not P8.")},
        {"larger", large.Get(), exact},
        {"not a power of two", odd.Get(), exact},
        {"taller", tall.Get(), exact},
        {"truncated", cut.Get(), QStringLiteral("WetTexture SourceTexture mipmap is truncated.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(CreationError([&] { TQNWetProceduralTexturePreview(wet.Get(), c.Source, 30.0); }), c.Error);
    }
}

TEST(WetPreview, OffsetsShiftTheSourceRowsAndACalmFrameShowsTheSource)
{
    TTestSource sourceTexture(QStringLiteral("Texture"), 8, 8);
    QByteArray pixels(64, '\0');
    for (int i = 0; i < 64; ++i)
        pixels[i] = char(i);
    sourceTexture.Pixels(pixels);
    TTestSource wet(QStringLiteral("WetTexture"), 8, 8);
    wet.Pixel(0, 0, 3).Pixel(1, 0, 255).Pixel(7, 1, 2); // offsets +3, -1 and +2
    TQNWetProceduralTexturePreview preview(wet.Get(), sourceTexture.Get(), 30.0);
    preview.ApplyWetTexture();
    EXPECT_EQ(PixelRow(preview, 0), (std::vector<int>{3, 0, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(PixelRow(preview, 1), (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 9}));

    TQNWetProceduralTexturePreview calm(wet.Get(), sourceTexture.Get(), 30.0);
    calm.TickFrame(0.1f);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(PixelAt(calm, x, y), y * 8 + x);
}
