// The ice preview: dependencies, panning motion, the two blits, its clock, and positions made
// from hostile floats.

#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {

// An 8 x 8 P8 texture whose pixel (x, y) is Value(x, y).
TTestSource Texture8(const std::function<int(int, int)>& Value)
{
    // Value's result is cast to a byte, so a Value above 255 would wrap. Each of the 64 pixels is
    // set one at a time through Pixel.
    TTestSource source(QStringLiteral("Texture"), 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            source.Pixel(x, y, std::uint8_t(Value(x, y)));
    return source;
}

// Each pixel of kSource holds y * 8 + x, so a drawn value names the source cell it was sampled
// from: 19 means (3, 2). kGlass holds x + y, so the glass offset read at (2, 3) is 5.
const TTestSource kSource = Texture8([](int x, int y) { return y * 8 + x; });
const TTestSource kGlass = Texture8([](int x, int y) { return x + y; });

TTestSource IceSource(int Size = 8)
{
    // Every pixel holds the same byte, so a frame that has not been drawn yet shows that byte
    // everywhere. The default Size of 8 matches kSource and kGlass.
    TTestSource ice(QStringLiteral("IceTexture"), Size, Size);
    ice.Pixels(QByteArray(Size * Size, char(0xEE)));
    return ice;
}

TQNIceProceduralTexturePreview Ice(const TTestSource& Source)
{
    // The last argument is the frame rate. Every preview built here samples the 8 x 8 kSource and
    // kGlass, so the ice texture passed in must also be 8 x 8.
    return TQNIceProceduralTexturePreview(Source.Get(), kSource.Get(), kGlass.Get(), 30.0);
}

} // namespace

TEST(IcePreview, DependenciesAreCheckedInOrder)
{
    TTestSource dxt = Texture8([](int, int) { return 0; });
    // The pixel count stays right for 8 x 8; only the format is changed, so the P8 check is the
    // only one this dependency can fail.
    dxt.mData.mFormat = utfDXT1;
    TTestSource wide(QStringLiteral("Texture"), 64, 32);
    wide.Pixels(QByteArray(64 * 32, '\0'));
    TTestSource cut = Texture8([](int, int) { return 0; });
    // Chopping one byte leaves 63 bytes for 64 pixels, which trips only the truncation check.
    cut.mData.mPixelData.chop(1);
    struct Case {
        const char* Title;
        const TTestSource* Ice;
        const TQNUnrealTextureSourceData* Source;
        const TQNUnrealTextureSourceData* Glass;
        QString Error;
    };
    const TTestSource ice8 = IceSource();
    const TTestSource ice64 = IceSource(64);
    const TTestSource square64(QStringLiteral("Texture"), 64, 64);
    // Each case breaks one rule and otherwise keeps the others. The 64 x 32 case uses a 64 x 64
    // ice and source, so only the glass size is wrong.
    const Case cases[] = {
        {"no glass", &ice8, kSource.Get(), nullptr,
         QStringLiteral("IceTexture requires both SourceTexture and GlassTexture.")},
        {"no source", &ice8, nullptr, kGlass.Get(),
         QStringLiteral("IceTexture requires both SourceTexture and GlassTexture.")},
        {"glass not P8", &ice8, kSource.Get(), dxt.Get(),
         QStringLiteral("IceTexture dependencies must be P8 for exact preview.")},
        {"glass 64 x 32 on 64 x 64", &ice64, square64.Get(), wide.Get(),
         QStringLiteral("IceTexture dependencies must match its dimensions.")},
        {"glass cut short", &ice8, kSource.Get(), cut.Get(),
         QStringLiteral("IceTexture dependency mipmap is truncated.")},
        {"both fine", &ice8, kSource.Get(), kGlass.Get(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        // CreationError gives an empty string when construction succeeds, and the thrown message
        // otherwise.
        EXPECT_EQ(CreationError([&] { TQNIceProceduralTexturePreview(c.Ice->Get(), c.Source, c.Glass, 30.0); }),
                  c.Error);
    }

    // The palette and alpha flag come from the source dependency, not from the ice texture, so a
    // one-entry palette set on the source shows up on the preview.
    TTestSource coloured = kSource;
    coloured.mData.mPalette = {0xFF102030u};
    coloured.mData.bAlphaTexture = true;
    const TQNIceProceduralTexturePreview ice(ice8.Get(), coloured.Get(), kGlass.Get(), 30.0);
    EXPECT_EQ(ice.Palette(), coloured.mData.mPalette);
    EXPECT_TRUE(ice.HasAlpha());
}

TEST(IcePreview, PanningStylesAndSpeeds)
{
    // Half a second: MasterCount 60, D = 12 * 60 = 720, E = 0.864; amplitude 45.
    struct Case {
        int Style;
        float U;
        float V;
    };
    const Case cases[] = {
        {QN_SLIDE_LINEAR, 0, 0},      {QN_SLIDE_CIRCULAR, 34, 29}, // near(45 sin E), near(45 cos E)
        {QN_SLIDE_GESTATION, 34, 32},                              // V: near(45 cos(720 * 0.0011))
        {QN_SLIDE_WAVY_X, 17, 0},     {QN_SLIDE_WAVY_Y, 0, 15},
    };
    // Moving for half a second raises MasterCount by 120 per second, to 60, and each style turns
    // that into a U, V offset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Style);
        TTestSource source = IceSource();
        source.Byte(QStringLiteral("PanningStyle"), std::uint8_t(c.Style));
        TQNIceProceduralTexturePreview ice = Ice(source);
        ice.MoveIcePosition(0.5f);
        EXPECT_FLOAT_EQ(ice.MasterCount(), 60.0f);
        EXPECT_FLOAT_EQ(ice.UPosition(), c.U);
        EXPECT_FLOAT_EQ(ice.VPosition(), c.V);
    }

    TTestSource moving = IceSource();
    // The two speeds sit ten either side of 128, yet both give -10 after half a second, so the
    // horizontal and vertical speeds are read with opposite signs. With the default linear style,
    // UPosition follows UDisplace.
    moving.Byte(QStringLiteral("HorizPanSpeed"), 138).Byte(QStringLiteral("VertPanSpeed"), 118);
    TQNIceProceduralTexturePreview ice = Ice(moving);
    ice.MoveIcePosition(0.5f);
    EXPECT_FLOAT_EQ(ice.UDisplace(), -10.0f); // 20 pixels a second to the left
    EXPECT_FLOAT_EQ(ice.VDisplace(), -10.0f);
    EXPECT_FLOAT_EQ(ice.UPosition(), -10.0f);

    TTestSource still = IceSource();
    // Style 7 is none of the known styles. UDisplace still changes with the speed, but the
    // position stays at the 5 it was given on construction.
    still.Byte(QStringLiteral("PanningStyle"), 7)
        .Byte(QStringLiteral("HorizPanSpeed"), 200)
        .Float(QStringLiteral("UDisplace"), 5.0f);
    TQNIceProceduralTexturePreview unknown = Ice(still);
    EXPECT_EQ(PixelAt(unknown, 0, 0), 0xEE);
    unknown.TickFrame(0.5f);
    EXPECT_FLOAT_EQ(unknown.UPosition(), 5.0f); // an unknown style never moves
    EXPECT_NE(unknown.UDisplace(), 5.0f);
    // Glass (5, 0) holds 5, and source (5, 0) is 5.
    EXPECT_EQ(PixelAt(unknown, 0, 0), 5); // but its first frame draws: S(G(5, 0), 0)
}

TEST(IcePreview, GlassMovesOverTheSourceOrTheSourceUnderTheGlass)
{
    TTestSource source = IceSource();
    source.Float(QStringLiteral("UDisplace"), 2.0f).Float(QStringLiteral("VDisplace"), 3.0f);
    TQNIceProceduralTexturePreview moving = Ice(source);
    moving.TickFrame(0.1f);
    // S((x + G(2 + x, 3 + y)) & 7, y) with G = x + y: column (2x + 5 + y) & 7.
    EXPECT_EQ(PixelRow(moving, 0), (std::vector<int>{5, 7, 1, 3, 5, 7, 1, 3}));
    EXPECT_EQ(PixelRow(moving, 1), (std::vector<int>{14, 8, 10, 12, 14, 8, 10, 12}));

    source.Bool(QStringLiteral("MoveIce"), false);
    TQNIceProceduralTexturePreview still = Ice(source);
    still.TickFrame(0.1f);
    // S((2 + x + G(x, y)) & 7, (3 + y) & 7).
    EXPECT_EQ(PixelRow(still, 0), (std::vector<int>{26, 28, 30, 24, 26, 28, 30, 24}));
    EXPECT_EQ(PixelRow(still, 5), (std::vector<int>{7, 1, 3, 5, 7, 1, 3, 5}));
}

TEST(IcePreview, RealTimeScrollTicksOnEveryDelta)
{
    TTestSource source = IceSource();
    source.Byte(QStringLiteral("TimeMethod"), QN_TIME_REAL_TIME_SCROLL);
    TQNIceProceduralTexturePreview realTime = Ice(source);
    // In real-time scroll, any positive delta ticks, however small. A zero or negative delta does
    // not tick.
    EXPECT_TRUE(realTime.Advance(0.001));
    EXPECT_TRUE(realTime.Advance(0.001));
    EXPECT_FALSE(realTime.Advance(0.0));
    EXPECT_FALSE(realTime.Advance(-1.0));
    EXPECT_TRUE(realTime.Advance(3.0)); // counts as 0.25 s
    EXPECT_FLOAT_EQ(realTime.MasterCount(), 0.24f + 30.0f);

    TQNIceProceduralTexturePreview synced = Ice(IceSource());
    // Synced timing waits for a whole frame period of 1/30 s. 0.001 falls short, and 0.001 + 0.04
    // reaches it.
    EXPECT_FALSE(synced.Advance(0.001));
    EXPECT_TRUE(synced.Advance(0.04));
    EXPECT_FLOAT_EQ(synced.MasterCount(), 120.0f / 30.0f); // one frame of the frame period
}

TEST(IcePreview, PositionsFromHostileFloatsWrapBeforeTheyBecomeIntegers)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Rounding goes to the nearest integer with halves rounding up, and the result is reduced into
    // [0, Size). For example, -0.6 rounds to -1 and wraps to 7, and 255.6 rounds to 256 and wraps
    // to 0. 2147483520 modulo 256 is 128. NaN and the infinities give 0.
    const std::tuple<float, int, int> cases[] = {
        {0.0f, 8, 0},
        {2.4f, 8, 2},
        {2.5f, 8, 3},
        {9.5f, 8, 2},
        {-0.5f, 8, 0},
        {-0.6f, 8, 7},
        {-1.0f, 8, 7},
        {-17.0f, 16, 15},
        {255.6f, 256, 0},
        {nan, 8, 0},
        {inf, 8, 0},
        {-inf, 8, 0},
        {3.0e38f, 256, 0},
        {-3.0e38f, 64, 0},
        {2147483520.0f, 256, 128},
        {-2147483648.0f, 8, 0},
    };
    for (const auto& [value, size, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(TQNIceProceduralTexturePreview::WrapIcePosition(value, size), expected);
    }

    // Displacements a package may hold; the frames draw as if standing at 0 and never fail.
    TQNIceProceduralTexturePreview reference = Ice(IceSource());
    reference.TickFrame(0.1f);
    for (float displace : {nan, inf, -inf, 3.0e38f, -1.0e30f}) {
        SCOPED_TRACE(displace);
        TTestSource source = IceSource();
        source.Float(QStringLiteral("UDisplace"), displace).Float(QStringLiteral("VDisplace"), displace);
        // Circular motion at the largest amplitude feeds the hostile displacement into the sine
        // terms as well as into the position.
        source.Byte(QStringLiteral("PanningStyle"), QN_SLIDE_CIRCULAR).Byte(QStringLiteral("Amplitude"), 255);
        TQNIceProceduralTexturePreview ice = Ice(source);
        ice.TickFrame(0.1f);
        EXPECT_EQ(ice.Pixels(), reference.Pixels());
        // A hundred more quarter-second frames must run without throwing or crashing while the
        // positions keep moving.
        for (int i = 0; i < 100; ++i)
            ice.TickFrame(0.25f);
    }
}
