// The common preview base (creation, tables, frame clock, drawing) and the fire simulation.

#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>

namespace {

// A fire of 8 x 8 over the sparks, all pixels 0 unless the source says otherwise.
TQNFireProceduralTexturePreview Fire(TTestSource Source)
{
    // Source is taken by value, so a caller's TTestSource is left as it was. The frame rate is 30.
    return TQNFireProceduralTexturePreview(Source.Get(), 30.0);
}

TTestSource FireSource(const std::vector<TSparkBytes>& Sparks = {})
{
    TTestSource source(QStringLiteral("FireTexture"), 8, 8);
    // With no sparks given, no trailing data is written at all. The "no trailing data" loading
    // case depends on this.
    if (!Sparks.empty())
        source.Sparks(Sparks);
    return source;
}

// The non-zero pixels as (x, y) -> value.
std::map<std::pair<int, int>, int> LitPixels(const TQNProceduralTexturePreview& Preview)
{
    // Zero pixels are left out, so two maps compare equal exactly when the same pixels are lit
    // with the same values.
    std::map<std::pair<int, int>, int> lit;
    for (int y = 0; y < Preview.TextureHeight(); ++y)
        for (int x = 0; x < Preview.TextureWidth(); ++x)
            if (const int value = PixelAt(Preview, x, y))
                lit[{x, y}] = value;
    return lit;
}

std::vector<TSparkBytes> LiveSparks(const TQNFireProceduralTexturePreview& Fire)
{
    std::vector<TSparkBytes> sparks;
    // Only the first NumSparks entries are live. Sparks() holds SparksLimit entries in all, and
    // the entries past NumSparks are ignored here.
    for (int i = 0; i < Fire.NumSparks(); ++i) {
        const TQNSpark& s = Fire.Sparks()[size_t(i)];
        sparks.push_back({s.TypeValue, s.Heat, s.X, s.Y, s.ByteA, s.ByteB, s.ByteC, s.ByteD});
    }
    return sparks;
}

} // namespace

TEST(ProceduralPreviewTables, RandomSourceAndSineTables)
{
    TQNFractalRandom random;
    // The table's bytes XOR 1 for the first 128 draws, XOR 2 for the next 128, then XOR 3.
    const std::uint8_t first[] = {0xD2, 0x87, 0x03, 0xA1, 0xBA, 0x18};
    for (std::uint8_t expected : first)
        EXPECT_EQ(random.Next(), expected);
    // Draws 6 through 127 are skipped, so the next draw is number 128, the first one XORed with 2.
    for (int i = 6; i < 128; ++i)
        random.Next();
    EXPECT_EQ(random.Next(), 0xEA ^ 2);
    // Draws 129 through 255 are skipped, so the next draw is number 256, the first one XORed with
    // 3.
    for (int i = 129; i < 256; ++i)
        random.Next();
    EXPECT_EQ(random.Next(), 0xD3 ^ 3);

    const TQNFireProceduralTexturePreview fire = Fire(FireSource());
    const auto& t1 = fire.SineTable();
    const auto& t2 = fire.SignedSineTable();
    const auto& t3 = fire.BrightSineTable();
    // The tables have 256 steps per turn, so index 64 is a quarter turn and 192 is three quarters.
    // T1 swings from 0 to 255 around 127.
    EXPECT_EQ(t1[0], 127);
    EXPECT_EQ(t1[64], 255);
    EXPECT_EQ(t1[128], 127);
    EXPECT_EQ(t1[192], 0);
    EXPECT_EQ(t1[32], 218); // 127.5 * sin(pi / 4) + 127.95 = 218.1
    EXPECT_EQ(t2[0], 255);
    EXPECT_EQ(t2[64], 127);
    EXPECT_EQ(t2[192], 128);
    EXPECT_EQ(t3[0], 159);
    EXPECT_EQ(t3[64], 255);
    EXPECT_EQ(t3[32], 250);
    EXPECT_EQ(t3[192], 32);
}

TEST(ProceduralPreviewTables, FireHeatTableFollowsRenderHeat)
{
    struct Case {
        int RenderHeat; // -1: the default, 220
        int Index;
        int Expected;
    };
    const Case cases[] = {
        {-1, 0, 0},      {-1, 8, 0},  {-1, 9, 1}, // trunc(9 / 4 - 35 / 16) = trunc(1.0625)
        {-1, 1020, 253}, {255, 0, 1}, {255, 1020, 255}, {239, 101, 25}, {0, 1023, 240},
    };
    for (const Case& c : cases) {
        // Heat and index are folded into one number for the trace, so the default heat shows up as
        // a negative value.
        SCOPED_TRACE(c.RenderHeat * 10000 + c.Index);
        TTestSource source = FireSource();
        if (c.RenderHeat >= 0)
            source.Byte(QStringLiteral("RenderHeat"), std::uint8_t(c.RenderHeat));
        // A RenderHeat of -1 leaves the property unset, so the default of 220 applies.
        EXPECT_EQ(Fire(source).RenderTable()[size_t(c.Index)], c.Expected);
    }
}

TEST(ProceduralPreviewCreation, SizesFormatsAndClamps)
{
    struct Case {
        int Width;
        int Height;
        int Format;
        QString Error;
    };
    const QString sizes = QStringLiteral("Procedural texture dimensions must be powers of two from 8 to 256.");
    // Each side is checked on its own, so 256 x 16 passes. Zero, negative, non-power-of-two and
    // out-of-range sides all give the same message.
    const Case cases[] = {
        {8, 8, utfP8, QString()},
        {256, 16, utfP8, QString()},
        {4, 4, utfP8, sizes},
        {512, 8, utfP8, sizes},
        {24, 32, utfP8, sizes},
        {0, 8, utfP8, sizes},
        {8, -8, utfP8, sizes},
        {8, 8, utfDXT1, QStringLiteral("Procedural preview currently requires a P8 main mipmap.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.Width).arg(c.Height).toStdString());
        TTestSource source(QStringLiteral("FireTexture"), c.Width, c.Height);
        source.mData.mFormat = c.Format;
        EXPECT_EQ(CreationError([&] { Fire(source); }), c.Error);
    }
    // A null source throws with the message "SourceData".
    EXPECT_EQ(CreationError([] { TQNFireProceduralTexturePreview(nullptr, 30.0); }), QStringLiteral("SourceData"));

    TTestSource clamped(QStringLiteral("FireTexture"), 32, 16);
    // UClamp 20 narrows Width to 20, while TextureWidth stays 32. VClamp 0 leaves the full height
    // of 16.
    clamped.mData.mUClamp = 20;
    clamped.mData.mVClamp = 0;
    const TQNFireProceduralTexturePreview fire = Fire(clamped);
    EXPECT_EQ(fire.Width(), 20);
    EXPECT_EQ(fire.Height(), 16);
    EXPECT_EQ(fire.TextureWidth(), 32);
    // A clamp wider than the texture falls back to the texture width.
    clamped.mData.mUClamp = 33;
    EXPECT_EQ(Fire(clamped).Width(), 32);
}

TEST(ProceduralPreviewCreation, FrameRates)
{
    // A rate of zero, a negative rate or NaN falls back to 30. The rest are limited to the range
    // 0.1 to 100.
    const std::pair<double, double> cases[] = {
        {30, 30}, {0, 30}, {-5, 30}, {NAN, 30}, {500, 100}, {0.01, 0.1}, {60, 60},
    };
    for (const auto& [rate, expected] : cases) {
        SCOPED_TRACE(rate);
        EXPECT_DOUBLE_EQ(TQNFireProceduralTexturePreview(FireSource().Get(), rate).FrameSeconds(), 1.0 / expected);
    }
}

TEST(ProceduralPreviewClock, AdvanceComputesAtMostOneFramePerCall)
{
    TQNFireProceduralTexturePreview fire = Fire(FireSource({{QN_SPARK_PULSE, 0, 0, 0, 0, 0, 0, 1}}));
    // Non-positive and NaN deltas are rejected before they reach the accumulator, which stays at
    // exactly 0.
    EXPECT_FALSE(fire.Advance(0.0));
    EXPECT_FALSE(fire.Advance(-1.0));
    EXPECT_FALSE(fire.Advance(NAN));
    EXPECT_EQ(fire.FrameAccumulator(), 0.0);
    EXPECT_FALSE(fire.Advance(0.02));
    // 0.02 + 0.02 = 0.04 is at least 1/30, so one frame is computed and the 0.04 - 1/30 remainder
    // is kept.
    EXPECT_TRUE(fire.Advance(0.02));
    EXPECT_EQ(fire.GlobalPhase(), 1);
    EXPECT_NEAR(fire.FrameAccumulator(), 0.04 - 1.0 / 30, 1e-12);

    TQNFireProceduralTexturePreview late = Fire(FireSource());
    // 0.25 s holds seven frame periods (7/30 = 0.2333). Only one frame is computed, yet all seven
    // periods leave the accumulator.
    EXPECT_TRUE(late.Advance(0.25));
    EXPECT_EQ(late.GlobalPhase(), 1);
    EXPECT_NEAR(late.FrameAccumulator(), 0.25 - 7.0 / 30, 1e-12);
    TQNFireProceduralTexturePreview stalled = Fire(FireSource());
    EXPECT_TRUE(stalled.Advance(10.0)); // counts as 0.25 s
    EXPECT_NEAR(stalled.FrameAccumulator(), 0.25 - 7.0 / 30, 1e-12);

    // Prime(n) adds n frames to GlobalPhase, taking it from 1 to 6. A negative count is ignored.
    stalled.Prime(5);
    EXPECT_EQ(stalled.GlobalPhase(), 6);
    stalled.Prime(-3);
    EXPECT_EQ(stalled.GlobalPhase(), 6);
}

TEST(ProceduralPreviewDrawing, PaletteGreyMaskAndAlpha)
{
    // Colours stored R | G << 8 | B << 16 | A << 24; the bitmap holds B, G, R, A premultiplied.
    TTestSource source(QStringLiteral("WaveTexture"), 8, 8);
    // The first entry is R 0x10, G 0x20, B 0x40, A 0x80, so it is written as 40 20 10. The second
    // pixel, 0x01, reads the next entry.
    source.mData.mPalette = {0x80402010u, 0x80FF8040u};
    // Pixel 0xC8 lies beyond the two-entry palette, and it draws as opaque grey c8 c8 c8 in every
    // mode.
    source.Pixels(QByteArray::fromHex("0001c8"));
    source.mData.mUClamp = 3;
    source.mData.mVClamp = 1;
    auto render = [&](bool bMasked, bool bAlpha) {
        source.mData.bMasked = bMasked;
        source.mData.bAlphaTexture = bAlpha;
        TQNWaveProceduralTexturePreview wave(source.Get(), 30.0);
        // The 50 x 50 bitmap is resized to the clamped 3 x 1. Rendering to nullptr is tolerated.
        TQNBitmap32 bitmap(50, 50);
        wave.RenderToBitmap(&bitmap);
        wave.RenderToBitmap(nullptr);
        EXPECT_EQ(bitmap.Width(), 3);
        EXPECT_EQ(bitmap.Height(), 1);
        return QByteArray(reinterpret_cast<const char*>(bitmap.Bits()), qsizetype(bitmap.ByteCount())).toHex(' ');
    };
    EXPECT_EQ(render(false, false), "40 20 10 ff ff 80 40 ff c8 c8 c8 ff");
    EXPECT_EQ(render(true, false), "00 00 00 00 ff 80 40 ff c8 c8 c8 ff");
    // With alpha on, each channel is scaled by alpha: 0x40 * 0x80 / 255 gives 0x20, written with
    // alpha 0x80.
    EXPECT_EQ(render(false, true), "20 10 08 80 80 40 20 80 c8 c8 c8 ff");

    // The masked variant asked for afterwards; fire itself never draws holes.
    source.mData.bMasked = true;
    TQNFireProceduralTexturePreview fire(source.Get(), 30.0);
    // Fire ignores bMasked when it is built; masking only turns on after ApplyMaskedVariant. After
    // that, pixel value 0 draws as a transparent 0.
    EXPECT_FALSE(fire.IsMasked());
    fire.ApplyMaskedVariant();
    TQNBitmap32 bitmap;
    fire.RenderToBitmap(&bitmap);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0u);
}

TEST(FirePreview, SparkLoading)
{
    const TSparkBytes burn = {QN_SPARK_BURN, 0, 1, 1, 0, 0, 0, 0};
    struct Case {
        const char* Title;
        int Stored;
        std::function<void(TTestSource&)> Setup;
        int ExpectedSparks;
        int ExpectedLimit;
    };
    // Rules shown by the cases: NumSparks caps the stored count, and SparksLimit sets the table
    // size, which defaults to 1024 and is kept between 4 and 8192. A count that is negative, cut
    // short or beyond 32 bits loads nothing. A count beyond the records loads only the records
    // present.
    const Case cases[] = {
        {"three stored, NumSparks 10", 3, [](TTestSource& S) { S.Int(QStringLiteral("NumSparks"), 10); }, 3, 1024},
        {"ten stored, NumSparks 4", 10, [](TTestSource& S) { S.Int(QStringLiteral("NumSparks"), 4); }, 4, 1024},
        {"twenty stored, SparksLimit 8", 20, [](TTestSource& S) { S.Int(QStringLiteral("SparksLimit"), 8); }, 8, 8},
        {"no trailing data", -1, [](TTestSource& S) { S.Int(QStringLiteral("NumSparks"), 5); }, 0, 1024},
        {"count beyond the records", 2, [](TTestSource& S) { S.mData.mTrailingData[0] = char(50); }, 2, 1024},
        {"negative count", 2, [](TTestSource& S) { S.mData.mTrailingData[0] = char(0x81); }, 0, 1024},
        {"count cut short", -1, [](TTestSource& S) { S.mData.mTrailingData = QByteArray(1, char(0x41)); }, 0, 1024},
        {"count beyond 32 bits", 2,
         [](TTestSource& S) { S.mData.mTrailingData.prepend(QByteArray::fromHex("7fffffffff")).remove(5, 1); }, 0,
         1024},
        {"NumSparks as a byte", 5, [](TTestSource& S) { S.Byte(QStringLiteral("NumSparks"), 2); }, 2, 1024},
        {"SparksLimit 1", 9, [](TTestSource& S) { S.Int(QStringLiteral("SparksLimit"), 1); }, 4, 4},
        {"SparksLimit 100000", 0, [](TTestSource& S) { S.Int(QStringLiteral("SparksLimit"), 100000); }, 0, 8192},
        {"NumSparks beyond the limit", 6,
         [](TTestSource& S) { S.Int(QStringLiteral("SparksLimit"), 5).Int(QStringLiteral("NumSparks"), 9); }, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        TTestSource source = FireSource();
        // A Stored of -1 writes no trailing data at all.
        if (c.Stored >= 0)
            source.Sparks(std::vector<TSparkBytes>(size_t(c.Stored), burn));
        c.Setup(source);
        const TQNFireProceduralTexturePreview fire = Fire(source);
        EXPECT_EQ(fire.NumSparks(), c.ExpectedSparks);
        EXPECT_EQ(fire.SparksLimit(), c.ExpectedLimit);
        EXPECT_EQ(int(fire.Sparks().size()), c.ExpectedLimit);
    }
}

TEST(FirePreview, EachSparkKindSteppedOnceOnAnEightByEightField)
{
    // Draws of a fresh random source: D2 87 03 A1 BA 18 D9 ...
    struct Case {
        const char* Title;
        std::vector<TSparkBytes> Sparks;
        std::map<std::pair<int, int>, int> Pixels;
        std::vector<TSparkBytes> After;
    };
    const Case cases[] = {
        {"burn writes a random byte", {{0, 0, 3, 2, 0, 0, 0, 0}}, {{{3, 2}, 0xD2}}, {{0, 0, 3, 2, 0, 0, 0, 0}}},
        // X: 1 + (200 * 0xD2 >> 8) = 165, Y: 1 + (100 * 0x87 >> 8) = 53; both wrap to 5.
        {"sparkle", {{1, 77, 1, 1, 200, 100, 0, 0}}, {{{5, 5}, 77}}, {{1, 77, 1, 1, 200, 100, 0, 0}}},
        {"pulse wraps its heat", {{2, 250, 4, 4, 0, 0, 0, 10}}, {{{4, 4}, 250}}, {{2, 4, 4, 4, 0, 0, 0, 10}}},
        // 100 + 200 wraps to 44, below 200: the heat becomes the draw.
        {"signal", {{3, 100, 2, 2, 0, 0, 50, 200}}, {{{2, 2}, 100}}, {{3, 0xD2, 2, 2, 0, 0, 50, 200}}},
        // X: 1 + (16 * T1[0] >> 8) = 8 wraps to 0; heat 10 + T1[64] saturates.
        {"cylinder", {{9, 10, 1, 3, 0, 16, 0, 5}}, {{{0, 3}, 255}}, {{9, 10, 1, 3, 5, 16, 0, 5}}},
        {"3D cylinder behind", {{10, 10, 1, 3, 64, 16, 0, 5}}, {}, {{10, 10, 1, 3, 69, 16, 0, 5}}},
        // X: 32 * T1[64] >> 8 = 31 wraps to 7; colour T3[128] = 127 + 32.
        {"lissajous", {{11, 32, 0, 0, 64, 192, 3, 4}}, {{{7, 0}, 159}}, {{11, 32, 0, 0, 67, 196, 3, 4}}},
        // Speed +127: 0xD2 & 127 = 82 < 127 moves right; speed -128: 0x87 & 127 = 7 moves up.
        {"decaying spark moves", {{32, 100, 4, 4, 127, 128, 0, 0}}, {{{4, 4}, 95}}, {{32, 95, 5, 3, 127, 128, 0, 0}}},
        // Heat 3 - 5 wraps to 254: removed; the last spark takes its slot and waits a frame.
        {"dying spark hands its slot over",
         {{32, 3, 4, 4, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0, 0, 0}},
         {},
         {{0, 0, 1, 1, 0, 0, 0, 0}}},
        // The child spawned by the blaze acts in the same pass: heat 195, speed -95 (0xA1) moves
        // left on 0x18 & 127 = 24, speed -70 (0xBA) stays on 0xD9 & 127 = 89.
        {"blaze spawns a child that acts at once",
         {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0, 0}, {4, 200, 3, 3, 0, 0, 9, 8}},
         {{{0, 0}, 0xD2}, {{1, 0}, 0x87}, {{3, 3}, 195}},
         {{0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 1, 0, 0, 0, 0, 0},
          {4, 200, 3, 3, 0, 0, 9, 8},
          {32, 195, 2, 3, 0xA1, 0xBA, 9, 8}}},
        // Phase 0x10F0 + 16 * 2 = 0x1110; speeds T2[80] = 117 and T2[16] = 48 both move.
        {"wheel particle", {{39, 90, 2, 2, 0xF0, 0x10, 5, 2}}, {{{2, 2}, 90}}, {{39, 90, 3, 3, 0x10, 0x11, 4, 2}}},
        // ByteA 120 + 7 = 127, folded to t = 0: angle 0 moves by (0, 128): down only.
        {"gamete particle", {{43, 70, 6, 6, 120, 0, 9, 0}}, {{{6, 6}, 70}}, {{43, 70, 6, 7, 127, 0, 8, 0}}},
        // Phase 1 is odd: ByteB grows by 3 after the move (speed 10 > 7 moves down).
        {"fountain particle", {{42, 200, 1, 1, 0, 10, 0, 20}}, {{{1, 1}, 180}}, {{42, 180, 1, 2, 0, 13, 0, 20}}},
        {"star puts back its pixel", {{22, 0, 2, 5, 200, 77, 0, 0}}, {{{2, 5}, 77}}, {{22, 0, 2, 5, 200, 77, 0, 0}}},
        // n = 5 draws summing 695, step (0 - 695) / 5 = -139; Y runs 71, 67, -69, -47 (/64: 1, 1, -2, -1).
        {"line lightning",
         {{23, 100, 2, 0, 4, 0, 1, 9}},
         {{{2, 1}, 100}, {{3, 1}, 100}, {{4, 6}, 100}, {{5, 7}, 100}},
         {{23, 100, 2, 0, 4, 0, 0, 9}}},
        // The colour runs from 240 to 30 in steps of -210 / 5.
        {"ramp lightning",
         {{24, 240, 2, 0, 4, 0, 3, 9}},
         {{{2, 1}, 198}, {{3, 1}, 156}, {{4, 6}, 114}, {{5, 7}, 72}},
         {{24, 240, 2, 0, 4, 0, 2, 9}}},
        // Idle: 0x87 >= 100 arms it with (0x03 + 1) & 5.
        {"lightning arms",
         {{0, 0, 7, 7, 0, 0, 0, 0}, {23, 100, 0, 0, 4, 0, 0, 100}},
         {{{7, 7}, 0xD2}},
         {{0, 0, 7, 7, 0, 0, 0, 0}, {23, 100, 0, 0, 4, 0, 4, 100}}},
        {"lightning without heat", {{23, 0, 0, 0, 4, 0, 3, 0}}, {}, {{23, 0, 0, 0, 4, 0, 3, 0}}},
        {"type 31 does nothing", {{31, 9, 1, 1, 1, 1, 1, 1}}, {}, {{31, 9, 1, 1, 1, 1, 1, 1}}},
        {"type 200 does nothing", {{200, 9, 1, 1, 1, 1, 1, 1}}, {}, {{200, 9, 1, 1, 1, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        // Each case starts from a fresh random source, so the first draw is always D2.
        TQNFireProceduralTexturePreview fire = Fire(FireSource(c.Sparks));
        fire.RedrawSparks();
        EXPECT_EQ(LitPixels(fire), c.Pixels);
        EXPECT_EQ(LiveSparks(fire), c.After);
    }
}

TEST(FirePreview, FullTableEmittersThatTestForRoomDrawNothing)
{
    // The emitter in slot 0 of a full table of four; the burns behind it write the next draws,
    // which show how many the emitter took.
    const std::pair<int, int> cases[] = {
        {QN_SPARK_BLAZE, 0},
        {QN_SPARK_OZ_HAS_SPOKEN, 0},
        {QN_SPARK_CONE, 0},
        {QN_SPARK_BLAZE_RIGHT, 0},
        {QN_SPARK_BLAZE_LEFT, 0},
        {QN_SPARK_EMIT, 0},
        {QN_SPARK_FOUNTAIN, 0},
        {QN_SPARK_ORGANIC, 0},
        {QN_SPARK_LOCAL_CLOUD, 0},
        {QN_SPARK_WHEEL, 0},
        {QN_SPARK_SPRINKLER, 0},
        // The chance byte is still drawn, then the spark wanders (two draws here).
        {QN_SPARK_EELS, 3},
        {QN_SPARK_GAMETES, 3},
        // No chance byte; the child's jitter is skipped, the wander is not.
        {QN_SPARK_FLOCKS, 2},
        {QN_SPARK_WANDER_ORGANIC, 2},
        {QN_SPARK_RANDOM_CLOUD, 2},
        {QN_SPARK_CUSTOM_CLOUD, 4},
    };
    for (const auto& [type, draws] : cases) {
        SCOPED_TRACE(type);
        // The emitter sits in slot 0 at (0, 5). The three burns at (1, 0), (2, 0) and (3, 0) fill
        // the table of four, so any emitter that checks for room finds none.
        TTestSource source = FireSource({{std::uint8_t(type), 50, 0, 5, 10, 10, 10, 10},
                                         {0, 0, 1, 0, 0, 0, 0, 0},
                                         {0, 0, 2, 0, 0, 0, 0, 0},
                                         {0, 0, 3, 0, 0, 0, 0, 0}});
        source.Int(QStringLiteral("SparksLimit"), 4);
        TQNFireProceduralTexturePreview fire = Fire(source);
        fire.RedrawSparks();
        EXPECT_EQ(fire.NumSparks(), 4);
        // A fresh random source replays the same sequence. After skipping the emitter's draws, the
        // next two values are the ones the burns at (1, 0) and (2, 0) wrote.
        TQNFractalRandom random;
        for (int i = 0; i < draws; ++i)
            random.Next();
        EXPECT_EQ(PixelAt(fire, 1, 0), random.Next());
        EXPECT_EQ(PixelAt(fire, 2, 0), random.Next());
    }
}

TEST(FirePreview, HeatSpreadsFallingAndRising)
{
    // RenderHeat 239 makes the heat table a plain average: T[i] = i div 4.
    TTestSource falling = FireSource();
    falling.Byte(QStringLiteral("RenderHeat"), 239).Pixel(5, 0, 40).Pixel(2, 7, 100);
    TQNFireProceduralTexturePreview down = Fire(falling);
    // Falling pass: each pixel becomes T[left + self + right + below]. In row 0, x = 4 gives 40 /
    // 4 = 10. Then x = 5 gives (10 + 40) / 4 = 12, because it sees the new left value. Then x = 6
    // gives 12 / 4 = 3.
    down.UpdateFirePixelsFalling();
    // Row 0 reads its own new left neighbour; the last row reads row 0 as it was.
    EXPECT_EQ(PixelRow(down, 0), (std::vector<int>{0, 0, 0, 0, 10, 12, 3, 0}));
    EXPECT_EQ(PixelRow(down, 3), (std::vector<int>(8, 0)));
    EXPECT_EQ(PixelRow(down, 6), (std::vector<int>{0, 0, 25, 6, 1, 0, 0, 0}));
    // Row 7 reads the old row 0 as its row below: at x = 5, 40 / 4 = 10.
    EXPECT_EQ(PixelRow(down, 7), (std::vector<int>{0, 25, 31, 7, 1, 10, 2, 0}));

    TTestSource rising = FireSource();
    rising.Byte(QStringLiteral("RenderHeat"), 239).Bool(QStringLiteral("bRising"), true).Pixel(3, 2, 80);
    TQNFireProceduralTexturePreview up = Fire(rising);
    EXPECT_TRUE(up.IsRising());
    up.UpdateFirePixelsRising();
    // The last two rows read rows 0 and 1 as this pass left them.
    EXPECT_EQ(PixelRow(up, 0), (std::vector<int>{0, 0, 0, 20, 0, 0, 0, 0}));
    // Rising moves heat upward: the 80 in row 2 appears as 20 across three columns of row 1.
    EXPECT_EQ(PixelRow(up, 1), (std::vector<int>{0, 0, 20, 20, 20, 0, 0, 0}));
    EXPECT_EQ(PixelRow(up, 2), (std::vector<int>(8, 0)));
    EXPECT_EQ(PixelRow(up, 6), (std::vector<int>{0, 0, 0, 5, 0, 0, 0, 0}));
    EXPECT_EQ(PixelRow(up, 7), (std::vector<int>{0, 0, 10, 10, 10, 0, 0, 0}));
}

TEST(FirePreview, FallingHeatMatchesTheRowByRowOrderOnRandomFields)
{
    // The pass as written down: row by row, in place, wrapping columns, the last row reading
    // row 0 as it was.
    auto reference = [](std::vector<std::uint8_t> Pixels, int Width, int Height,
                        const std::array<std::uint8_t, 1024>& T) {
        const std::vector<std::uint8_t> firstRow(Pixels.begin(), Pixels.begin() + Width);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                // The column index wraps, so x - 1 at the left edge reads the last column.
                auto p = [&](int X, int Y) { return int(Pixels[size_t(Y * Width + ((X + Width) % Width))]); };
                // The last row reads the saved copy of row 0, not row 0 as rewritten earlier in
                // this pass.
                const int below = y + 1 < Height ? p(x, y + 1) : firstRow[size_t(x)];
                Pixels[size_t(y * Width + x)] = T[size_t(p(x - 1, y) + p(x, y) + p(x + 1, y) + below)];
            }
        return Pixels;
    };
    std::mt19937 random(5);
    for (const auto& [width, height] : {std::pair{8, 8}, std::pair{16, 32}, std::pair{64, 8}}) {
        SCOPED_TRACE(width * 1000 + height);
        TTestSource source(QStringLiteral("FireTexture"), width, height);
        QByteArray pixels(width * height, '\0');
        for (char& b : pixels)
            b = char(random());
        // A random RenderHeat makes the comparison cover many heat tables, not only the plain
        // average.
        source.Pixels(pixels).Byte(QStringLiteral("RenderHeat"), std::uint8_t(random()));
        TQNFireProceduralTexturePreview fire = Fire(source);
        const std::vector<std::uint8_t> expected = reference(fire.Pixels(), width, height, fire.RenderTable());
        fire.UpdateFirePixelsFalling();
        EXPECT_EQ(fire.Pixels(), expected);
    }
}

TEST(FirePreview, StarsTwinkleOnDarkPixelsAndTheirPassEndsWithoutThem)
{
    TTestSource source = FireSource({{QN_SPARK_STARS, 0, 1, 1, 200, 0, 0, 0}, {QN_SPARK_STARS, 0, 9, 2, 210, 0, 0, 0}});
    source.Pixel(1, 2, 50);
    TQNFireProceduralTexturePreview fire = Fire(source);
    fire.PostDrawSparks();
    // PostDrawSparks shows a star's ByteA on a dark pixel. ByteB keeps the value it covered, so
    // RedrawSparks can put it back.
    EXPECT_EQ(PixelAt(fire, 1, 1), 200); // dark: the star shows
    EXPECT_EQ(PixelAt(fire, 1, 2), 50);  // X 9 wraps to 1; bright enough to stay
    EXPECT_EQ(fire.Sparks()[1].ByteB, 50);
    fire.RedrawSparks(); // each star puts back what it covered
    EXPECT_EQ(PixelAt(fire, 1, 1), 0);
    EXPECT_EQ(fire.StarStatus(), 1);

    TQNFireProceduralTexturePreview starless = Fire(FireSource({{QN_SPARK_BURN, 0, 1, 1, 0, 0, 0, 0}}));
    starless.PostDrawSparks();
    // StarStatus is 1 after a pass that met stars and 0 when there were none.
    EXPECT_EQ(starless.StarStatus(), 0);

    TTestSource off = FireSource({{QN_SPARK_STARS, 0, 1, 1, 200, 0, 0, 0}});
    // StarStatus 0 in the source turns stars off, so the pixel stays dark.
    off.Byte(QStringLiteral("StarStatus"), 0);
    TQNFireProceduralTexturePreview dark = Fire(off);
    dark.PostDrawSparks();
    EXPECT_EQ(PixelAt(dark, 1, 1), 0);
}

TEST(FirePreview, FrameIsSparksThenPropagationThenStars)
{
    TTestSource source = FireSource({{QN_SPARK_PULSE, 200, 4, 4, 0, 0, 0, 0}});
    source.Byte(QStringLiteral("RenderHeat"), 239).Int(QStringLiteral("GlobalPhase"), 41);
    TQNFireProceduralTexturePreview fire = Fire(source);
    TQNFireProceduralTexturePreview steps = Fire(source);
    // One TickFrame equals RedrawSparks, then the falling pass, then PostDrawSparks, and it also
    // adds one to GlobalPhase. The delta passed to TickFrame does not change the pixels compared
    // here.
    fire.TickFrame(0.5f);
    steps.RedrawSparks();
    steps.UpdateFirePixelsFalling();
    steps.PostDrawSparks();
    EXPECT_EQ(fire.Pixels(), steps.Pixels());
    EXPECT_EQ(fire.GlobalPhase(), 42);
    EXPECT_EQ(PixelAt(fire, 4, 3), 50); // row 3 reads the pulse below it: 200 / 4
    EXPECT_EQ(PixelAt(fire, 4, 4), 62); // (50 + 200) / 4, with its new left neighbour
}

TEST(FirePreview, FramesOfEverySparkKindStayTheSame)
{
    // Checksums (FNV-1a over the pixels and the live sparks after each frame) of 100 frames of a
    // 32 x 32 fire: four sparks of one kind with seeded bytes in a table of 24, falling for
    // even kinds and rising for odd ones, then the first spark of every kind at once in a table
    // of 96. Any change to a spark's behaviour, its draws of the random source included, shows.
    auto checksum = [](const std::vector<TSparkBytes>& Sparks, int Limit, bool bRising) {
        TTestSource source(QStringLiteral("FireTexture"), 32, 32);
        source.Sparks(Sparks).Int(QStringLiteral("SparksLimit"), Limit).Bool(QStringLiteral("bRising"), bRising);
        TQNFireProceduralTexturePreview fire(source.Get(), 30.0);
        std::uint64_t hash = 14695981039346656037ull;
        // FNV-1a: each byte is XORed into the hash, which is then multiplied by the 64-bit prime.
        auto add = [&hash](std::uint8_t Byte) { hash = (hash ^ Byte) * 1099511628211ull; };
        for (int frame = 0; frame < 100; ++frame) {
            // A delta of 0 still computes the frame, so every one of the 100 frames counts toward
            // the hash.
            fire.TickFrame(0.0f);
            for (std::uint8_t pixel : fire.Pixels())
                add(pixel);
            for (const TSparkBytes& spark : LiveSparks(fire))
                for (std::uint8_t byte : spark)
                    add(byte);
        }
        return hash;
    };
    auto seeded = [](int Type, int Count, std::mt19937& Random) {
        std::vector<TSparkBytes> sparks;
        for (int i = 0; i < Count; ++i) {
            TSparkBytes spark;
            for (std::uint8_t& byte : spark)
                byte = std::uint8_t(Random());
            // Byte 0 is the spark kind, so only that byte is forced. The other seven stay seeded.
            spark[0] = std::uint8_t(Type);
            sparks.push_back(spark);
        }
        return sparks;
    };
    const std::uint64_t expected[45] = {
        17923552187678136944ull, 14222491907493981850ull, 15416667172030386181ull, 7828014737535785430ull,
        17384685612880140655ull, 12612295569334435076ull, 6218864916192048680ull,  854328930338008287ull,
        11511528764319096979ull, 5213984200108405185ull,  11261861711626411465ull, 13220646678751133614ull,
        7249458131158003996ull,  17665968155439842450ull, 13714684167107317669ull, 7679277273007491923ull,
        9363974438991777841ull,  13904327045810402452ull, 15700972691840010766ull, 46533547910866317ull,
        1923505534226270291ull,  14821283429162978024ull, 16663537470822647698ull, 1050136624403913548ull,
        15747519550466557635ull, 13489588758083207566ull, 2291783746750964361ull,  15302772105989707323ull,
        6971933012479705722ull,  13203083472356440420ull, 13396015395563951354ull, 13731714922902320709ull,
        4349034706395564974ull,  18130864787444076995ull, 18089542081815687238ull, 1351381970189582529ull,
        986773948998568548ull,   117527412070435314ull,   2936498816418181151ull,  5107092372074332376ull,
        2369108168273220565ull,  15782398147374590083ull, 927988670104295560ull,   8450070553207476000ull,
        8475151450094067413ull,
    };
    std::vector<TSparkBytes> everyKind;
    for (int type = 0; type < 45; ++type) {
        SCOPED_TRACE(type);
        // The seed type + 1 makes each kind's bytes repeatable and different from the other
        // kinds'.
        std::mt19937 random(unsigned(type + 1));
        const std::vector<TSparkBytes> sparks = seeded(type, 4, random);
        EXPECT_EQ(checksum(sparks, 24, type % 2 == 1), expected[type]);
        // Only the first spark of each kind joins the mixed table, giving 45 sparks in a table of
        // 96.
        everyKind.insert(everyKind.end(), sparks.begin(), sparks.begin() + 1);
    }
    EXPECT_EQ(checksum(everyKind, 96, false), 6672274743069932316ull);
}
