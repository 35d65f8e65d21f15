// The preview factory, and previews built from hostile source data running many frames.

#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>

namespace {

// Pixel i holds i * 7 truncated to a char, so neighbouring pixels differ.
TTestSource Square(const QString& ClassName, int Size)
{
    TTestSource source(ClassName, Size, Size);
    QByteArray pixels(Size * Size, '\0');
    for (int i = 0; i < pixels.size(); ++i)
        pixels[i] = char(i * 7);
    return source.Pixels(pixels);
}

struct TCreated {
    bool bCreated = false;
    std::unique_ptr<TQNProceduralTexturePreview> Preview;
    QString Error;
};

// Error is preset to a non-empty text so the checks show whether the factory cleared it. The value
// 30.0 is passed here, as it is to the direct constructions below.
TCreated Create(const TQNUnrealTextureSourceData* Source, const TQNUnrealTextureSourceData* SourceTexture = nullptr,
                const TQNUnrealTextureSourceData* Glass = nullptr)
{
    TCreated created;
    created.Error = QStringLiteral("not cleared");
    created.bCreated =
        TryCreateProceduralTexturePreview(Source, SourceTexture, Glass, 30.0, created.Preview, created.Error);
    return created;
}

} // namespace

// Class names are matched without regard to case. Each preview from the factory must equal a
// direct construction primed with 48 frames.
TEST(ProceduralPreviewFactory, PicksTheClassByNameAndPrimesFortyEightFrames)
{
    TTestSource fire = Square(QStringLiteral("firetexture"), 16);
    fire.Sparks({{QN_SPARK_FOUNTAIN, 220, 8, 12, 10, 200, 0, 4}, {QN_SPARK_LISSAJOUS, 6, 8, 8, 0, 64, 3, 5}});
    TTestSource wave = Square(QStringLiteral("WaveTexture"), 16);
    wave.Drop(0, {QN_DROP_PHASE_SPOT, 0, 2, 2, 0, 0, 0, 9}).Drop(1, {QN_DROP_RANDOM_MOVER, 0, 5, 1, 0, 0, 0, 0});
    TTestSource wet = Square(QStringLiteral("WETTEXTURE"), 16);
    wet.Drop(0, {QN_DROP_WHIRLY_THING, 200, 3, 3, 0, 0, 0, 2});
    TTestSource ice = Square(QStringLiteral("IceTexture"), 16);
    ice.Byte(QStringLiteral("PanningStyle"), QN_SLIDE_CIRCULAR);
    const TTestSource other = Square(QStringLiteral("Texture"), 16);

    const TCreated fromFire = Create(fire.Get());
    ASSERT_TRUE(fromFire.bCreated);
    EXPECT_TRUE(fromFire.Error.isEmpty());
    const auto* firePreview = dynamic_cast<const TQNFireProceduralTexturePreview*>(fromFire.Preview.get());
    ASSERT_NE(firePreview, nullptr);
    EXPECT_EQ(firePreview->GlobalPhase(), 48);
    TQNFireProceduralTexturePreview direct(fire.Get(), 30.0);
    direct.Prime(48);
    EXPECT_EQ(firePreview->Pixels(), direct.Pixels());

    const TCreated fromWave = Create(wave.Get());
    ASSERT_NE(dynamic_cast<const TQNWaveProceduralTexturePreview*>(fromWave.Preview.get()), nullptr);
    TQNWaveProceduralTexturePreview directWave(wave.Get(), 30.0);
    directWave.Prime(48);
    EXPECT_EQ(fromWave.Preview->Pixels(), directWave.Pixels());
    // Priming changes the pixels, so the equality checked above is not trivial.
    EXPECT_NE(directWave.Pixels(), TQNWaveProceduralTexturePreview(wave.Get(), 30.0).Pixels());

    // A wet texture takes the second argument as its source texture.
    const TCreated fromWet = Create(wet.Get(), other.Get());
    ASSERT_NE(dynamic_cast<const TQNWetProceduralTexturePreview*>(fromWet.Preview.get()), nullptr);
    TQNWetProceduralTexturePreview directWet(wet.Get(), other.Get(), 30.0);
    directWet.Prime(48);
    EXPECT_EQ(fromWet.Preview->Pixels(), directWet.Pixels());

    // An ice texture takes both a source texture and a glass texture.
    const TCreated fromIce = Create(ice.Get(), other.Get(), fire.Get());
    ASSERT_NE(dynamic_cast<const TQNIceProceduralTexturePreview*>(fromIce.Preview.get()), nullptr);
    TQNIceProceduralTexturePreview directIce(ice.Get(), other.Get(), fire.Get(), 30.0);
    directIce.Prime(48);
    EXPECT_EQ(fromIce.Preview->Pixels(), directIce.Pixels());
    // After 48 primed frames MasterCount is 48 * 4, so it grows by 4 per frame.
    EXPECT_FLOAT_EQ(static_cast<const TQNIceProceduralTexturePreview&>(*fromIce.Preview).MasterCount(), 48 * 4.0f);
}

TEST(ProceduralPreviewFactory, OtherClassesAreNotProceduralAndBadSourcesGiveTheirMessage)
{
    const TTestSource ordinary = Square(QStringLiteral("Texture"), 16);
    const TTestSource tiny = Square(QStringLiteral("FireTexture"), 4);
    const TTestSource wet = Square(QStringLiteral("WetTexture"), 16);
    const TTestSource ice = Square(QStringLiteral("IceTexture"), 16);
    const TTestSource wideGlass = Square(QStringLiteral("Texture"), 32);
    struct Case {
        const char* Title;
        TCreated Created;
        QString Error;
    };
    // A null or non-procedural source gives false with an empty error. A size of 4 is below the
    // minimum of 8, a wet texture lacks its source, and a 32-pixel glass does not match a 16-pixel
    // ice texture.
    Case cases[] = {
        {"nothing", Create(nullptr), QString()},
        {"an ordinary texture", Create(ordinary.Get()), QString()},
        {"a fire too small", Create(tiny.Get()),
         QStringLiteral("Procedural texture dimensions must be powers of two from 8 to 256.")},
        {"a wet texture without source", Create(wet.Get()),
         QStringLiteral("WetTexture has no readable SourceTexture.")},
        {"an ice texture with a glass of another size", Create(ice.Get(), ordinary.Get(), wideGlass.Get()),
         QStringLiteral("IceTexture dependencies must match its dimensions.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_FALSE(c.Created.bCreated);
        EXPECT_EQ(c.Created.Preview, nullptr);
        EXPECT_EQ(c.Created.Error, c.Error);
    }
}

TEST(HostilePreviews, ThousandFramesFromHostileSourceDataStayInsideTheirArrays)
{
    // Random sizes, pixels, palettes, trailing bytes and property values, extreme and NaN
    // ones among them, with the source standing in for its own dependencies. Run in the
    // QN_ASAN build, any access outside an array or undefined conversion is a report.
    std::mt19937 random(2718);
    // pick(n) returns a value from 0 to n - 1; the fixed seed makes every run identical.
    auto pick = [&](int Below) { return int(random() % unsigned(Below)); };
    const QString classes[] = {QStringLiteral("FireTexture"), QStringLiteral("WaveTexture"),
                               QStringLiteral("WetTexture"), QStringLiteral("IceTexture")};
    const std::int32_t extremeInts[] = {0,
                                        1,
                                        -1,
                                        255,
                                        256,
                                        8192,
                                        8193,
                                        100000,
                                        std::numeric_limits<std::int32_t>::max(),
                                        std::numeric_limits<std::int32_t>::min()};
    const float extremeFloats[] = {0.0f,
                                   -0.0f,
                                   1.5f,
                                   -7.25f,
                                   1e9f,
                                   -3e38f,
                                   3e38f,
                                   std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::denorm_min()};
    const char* intNames[] = {"NumSparks", "SparksLimit", "GlobalPhase", "NumDrops"};
    const char* byteNames[] = {"StarStatus", "RenderHeat", "WaveAmp",      "BumpMapLight",  "BumpMapAngle",
                               "PhongRange", "PhongSize",  "PanningStyle", "HorizPanSpeed", "VertPanSpeed",
                               "Frequency",  "Amplitude",  "TimeMethod"};
    const char* floatNames[] = {"UDisplace", "VDisplace"};
    int created = 0;
    int drawn = 0;
    for (int round = 0; round < 48; ++round) {
        SCOPED_TRACE(round);
        // Widths are 8 to 64 (8 shifted by 0 to 3). Every eighth round they may reach 256 (a shift
        // of up to 5).
        const int width = 8 << pick(round % 8 == 0 ? 6 : 4); // now and then up to 256
        const int height = 8 << pick(4);
        TTestSource source(classes[round % 4], width, height);
        // Up to twice the pixel count in random bytes; the left part becomes pixels and the right
        // part trailing data, each of random length and possibly empty or shorter than width times
        // height.
        QByteArray bytes(pick(width * height * 2), '\0');
        for (char& b : bytes)
            b = char(random());
        source.Pixels(bytes.left(pick(int(bytes.size()) + 1)));
        source.mData.mTrailingData = bytes.right(pick(int(bytes.size()) + 1));
        for (int i = pick(300); i > 0; --i)
            source.mData.mPalette.push_back(std::uint32_t(random()));
        source.mData.bMasked = pick(2);
        source.mData.bAlphaTexture = pick(2);
        source.mData.mUClamp = extremeInts[pick(std::size(extremeInts))];
        for (const char* name : intNames)
            if (pick(3))
                source.Int(QLatin1String(name), extremeInts[pick(std::size(extremeInts))]);
        for (const char* name : byteNames)
            if (pick(2))
                source.Byte(QLatin1String(name), std::uint8_t(random()));
        for (const char* name : floatNames)
            source.Float(QLatin1String(name), extremeFloats[pick(std::size(extremeFloats))]);
        source.Bool(QStringLiteral("bRising"), pick(2)).Bool(QStringLiteral("MoveIce"), pick(2));
        for (int i = pick(40); i > 0; --i) {
            TSparkBytes drop;
            for (std::uint8_t& b : drop)
                b = std::uint8_t(random());
            if (pick(4) == 0)
                drop[0] = std::uint8_t(64 + pick(2)); // the backward whirls
            // Three drops in four use an index below 256; the rest use one up to 100000.
            source.Drop(pick(4) ? pick(256) : pick(100000), drop);
        }
        // The dependency is a copy renamed to Texture. In a third of the rounds it gets other
        // sizes, which wet and ice textures may refuse.
        TTestSource dependency = source;
        dependency.mData.mTextureClassName = QStringLiteral("Texture");
        if (pick(3) == 0) {
            dependency.mData.mWidth = 8 << pick(6);
            dependency.mData.mHeight = 8 << pick(6);
        }

        std::unique_ptr<TQNProceduralTexturePreview> preview;
        QString error;
        // The last float argument is also drawn from the extreme values.
        if (!TryCreateProceduralTexturePreview(source.Get(), dependency.Get(), dependency.Get(),
                                               extremeFloats[pick(std::size(extremeFloats))], preview, error)) {
            // Every refusal must carry a message.
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        ++created;
        if (pick(2))
            preview->ApplyMaskedVariant();
        TQNBitmap32 bitmap;
        const double deltas[] = {0.0, -1.0, 1e-9, 0.016, 0.05, 0.3, 1e300, std::nan("")};
        const float ticks[] = {0.0f,
                               -1.0f,
                               1e-9f,
                               0.016f,
                               0.3f,
                               3e38f,
                               std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
        // Every third frame calls TickFrame with a float tick; the others call Advance with a
        // double delta.
        for (int frame = 0; frame < 1000; ++frame) {
            if (frame % 3 == 0)
                preview->TickFrame(ticks[pick(std::size(ticks))]);
            else
                preview->Advance(deltas[pick(std::size(deltas))]);
            // Frames 0, 97, … 970 render, which is 11 renders per preview. Each render must match
            // the preview's size, hence drawn equals created times 11.
            if (frame % 97 == 0) {
                preview->RenderToBitmap(&bitmap);
                drawn += bitmap.Width() == preview->Width() && bitmap.Height() == preview->Height();
            }
        }
    }
    // More than half of the 48 rounds must create a preview.
    EXPECT_GT(created, 24);
    EXPECT_EQ(drawn, created * 11);
}
