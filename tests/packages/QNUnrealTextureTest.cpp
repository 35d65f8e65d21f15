/*
 * Tests the Unreal texture decoders and the package reader's texture loading with gtest. The
 * decoder tests call DecodeTexture through Decode, over a bitmap already filled with junk, and
 * compare the result as PixelHex strings. The loading tests build a package MyPkg from a
 * TTextureRecipe with TexturePackage and open it from memory to read Tex. Refusal cases reset the
 * allocation probe first, then check its largest allocation, so a test shows that the size or
 * length check ran before any bitmap-sized buffer was made.
 */
#include "AllocationProbe.h"
#include "PackageTestSupport.h"
#include "QNTestSamplePackages.h"
#include "QNUnrealTextureDecoders.h"
#include "uUnreal227TextureFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// The bitmap's bytes as hex, pixel by pixel ("bbggrraa ...").
std::string PixelHex(const TQNBitmap32& Bitmap)
{
    std::string out;
    // The bitmap's raw bytes are wrapped in a QByteArray so that mid and toHex can cut them into
    // four-byte groups; a 2 x 1 bitmap gives two groups joined by one space.
    const QByteArray bytes(reinterpret_cast<const char*>(Bitmap.Bits()), qsizetype(Bitmap.ByteCount()));
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        if (!out.empty())
            out += ' ';
        out += bytes.mid(i, 4).toHex().toStdString();
    }
    return out;
}

// Collects everything one DecodeTexture call yields; Error stays empty on success and holds the
// exception's message when the decoder throws.
struct TDecoded {
    TQNBitmap32 Bitmap;
    bool bHasAlpha = false;
    QString Error;
};

// Turns the decoder's exception into a returned message, so a table of cases can compare success
// and failure in the same way.
TDecoded Decode(int Format, const QByteArray& Pixels, int Width, int Height, const TQNPaletteColors& Palette = {},
                bool bMasked = false, bool bAlphaTexture = false)
{
    TDecoded result;
    // Decoded over a bitmap full of junk: the decoders leave the pixels unset until they write
    // them, so a pixel they miss would show here.
    if (Width > 0 && Height > 0 && std::int64_t(Width) * Height <= 65536) {
        // The bitmap is made 8 pixels larger each way, so the width checks also show that the
        // decoder resizes it. Sizes above 65536 pixels leave it empty, so an empty bitmap after a
        // failing case shows that the decoder allocated nothing.
        result.Bitmap.SetSize(Width + 8, Height + 8);
        std::fill_n(result.Bitmap.Bits(), result.Bitmap.ByteCount(), std::uint8_t(0xAB));
    }
    try {
        DecodeTexture(Format, Pixels, Width, Height, Palette, bMasked, bAlphaTexture, result.Bitmap, result.bHasAlpha);
    } catch (const EQNUnrealPackageError& error) {
        result.Error = error.Message();
    }
    return result;
}

// Describes the one texture that TexturePackage writes; the defaults give a version 64 P8 Texture
// with no palette, no flags and no trailing bytes.
struct TTextureRecipe {
    int Version = 64;
    int Format = utfP8;
    std::vector<TQNTestMip> Mips;
    std::vector<std::uint32_t> Palette; // none when empty
    bool bMasked = false;
    bool bAlphaTexture = false;
    QString ClassName = QStringLiteral("Texture");
    // Runs on the same property list before Format, Palette and the flags, so a test can add tags
    // such as UBits or write one tag twice.
    std::function<void(TQNTestProperties&)> ExtraProperties; // written before the texture's own
    QByteArray Trailing;
};

// A package MyPkg with one texture Tex (and its palette Pal when given).
QByteArray TexturePackage(const TTextureRecipe& Recipe)
{
    TQNTestPackageWriter w(Recipe.Version, QStringLiteral("MyPkg"));
    int palette = 0;
    // The palette is exported before the texture so that its export number exists for the
    // texture's Palette property; palette stays 0 when there is none, and 0 writes no reference.
    if (!Recipe.Palette.empty())
        palette = w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Palette")), QStringLiteral("Pal"),
                              0, TQNTestPackageWriter::PaletteData(w.Properties().Bytes(), Recipe.Palette));
    TQNTestProperties properties = w.Properties();
    if (Recipe.ExtraProperties)
        Recipe.ExtraProperties(properties);
    // The default format, 0, writes no Format tag, so P8 textures also test that a missing tag
    // reads as format 0.
    if (Recipe.Format != 0)
        properties.Byte(QStringLiteral("Format"), std::uint8_t(Recipe.Format));
    if (palette)
        properties.Object(QStringLiteral("Palette"), palette);
    if (Recipe.bMasked)
        properties.Bool(QStringLiteral("bMasked"), true);
    if (Recipe.bAlphaTexture)
        properties.Bool(QStringLiteral("bAlphaTexture"), true);
    // The texture export takes the properties, then the mip list and the trailing bytes, laid out
    // for Recipe.Version by the writer.
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), Recipe.ClassName), QStringLiteral("Tex"), 0,
                w.TextureData(properties.Bytes(), Recipe.Mips, Recipe.Trailing));
    return w.Build();
}

// TryLoadTexture's result is dropped: a failure shows as a null image with the reason left in
// Error, which the callers check.
std::unique_ptr<TQNUnrealTextureImage> LoadTexture(const QByteArray& Package, QString& Error,
                                                   bool bMaskedVariant = false,
                                                   const QString& Path = QStringLiteral("Tex"))
{
    const auto reader = OpenBytes(Package, QStringLiteral("MyPkg.utx"));
    std::unique_ptr<TQNUnrealTextureImage> image;
    reader->TryLoadTexture(Path, bMaskedVariant, image, Error);
    return image;
}

// Four entries in the R | G << 8 | B << 16 | A << 24 order that the first test's comment
// describes; the second has half alpha and the third is all zero, so alpha and mask handling each
// change a pixel.
const TQNPaletteColors kPalette = {0xFF1E140Au, 0x80FF0000u, 0x00000000u, 0xFFFFFFFFu};

} // namespace

TEST(TextureDecoding, ExactBytesPerFormat)
{
    struct Case {
        const char* Title;
        int Format;
        QByteArray Pixels;
        int Width;
        int Height;
        bool bMasked;
        bool bAlphaTexture;
        std::string Expected;
        bool bHasAlpha;
    };
    const Case cases[] = {
        // Palette entries are stored R | G << 8 | B << 16 | A << 24; alpha only with bAlphaTexture.
        {"P8 opaque", utfP8, QByteArray::fromHex("00010203"), 4, 1, false, false, "1e140aff ff0000ff 000000ff ffffffff",
         false},
        {"P8 alpha texture", utfP8, QByteArray::fromHex("00010203"), 4, 1, false, true,
         "1e140aff 80000080 00000000 ffffffff", true},
        {"P8 masked", utfP8, QByteArray::fromHex("00010203"), 4, 1, true, false, "00000000 ff0000ff 000000ff ffffffff",
         true},
        {"P8 beyond the palette is grey", utfP8, QByteArray::fromHex("c8"), 1, 1, false, false, "c8c8c8ff", false},
        {"P8 beyond the palette with alpha", utfP8, QByteArray::fromHex("c8"), 1, 1, false, true, "00000000", true},
        {"P8 extra byte ignored", utfP8, QByteArray::fromHex("0303ff"), 2, 1, false, false, "ffffffff ffffffff", false},
        {"RGB8", utfRGB8, QByteArray::fromHex("ff0000 00ff00 102030"), 3, 1, false, false, "0000ffff 00ff00ff 302010ff",
         false},
        {"RGBA8 stored R G B A", utfBGRA8, QByteArray::fromHex("ff000080 ffffff00 40608040"), 3, 1, false, false,
         "00008080 00000000 20181040", true},
        // c0 = red > c1 = blue: four colours; indices 0 1 2 3 along each row.
        {"DXT1 four colours", utfDXT1, QByteArray::fromHex("00f81f00e4e4e4e4"), 4, 1, false, false,
         "0000ffff ff0000ff 5500aaff aa0055ff", false},
        // c0 = c1: three colours, index 3 transparent black.
        {"DXT1 three colours", utfDXT1, QByteArray::fromHex("e007e007e4e4e4e4"), 4, 1, false, false,
         "00ff00ff 00ff00ff 00ff00ff 00000000", true},
        {"RGBA32_S limits", utfRGBA32S,
         QByteArray::fromHex("ffffff7f 00000040 ffffffff ffffff7f"
                             "00000080 00000000 01000000 00000040"),
         2, 1, false, false, "0080ffff 00000080", true},
        {"MONO bit mask", utfMono, QByteArray::fromHex("01 03 05"), 3, 1, false, false, "ffffffff 1e140aff ffffffff",
         false},
        {"MONO run list masked", utfMono, QByteArray::fromHex("00 03 82 01"), 3, 1, true, false,
         "ffffffff ffffffff 00000000", true},
    };
    // ASSERT_EQ on the error ends the whole test at the first failing case, and the trace names
    // that case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        const TDecoded decoded = Decode(c.Format, c.Pixels, c.Width, c.Height, kPalette, c.bMasked, c.bAlphaTexture);
        ASSERT_EQ(decoded.Error, QString());
        EXPECT_EQ(decoded.Bitmap.Width(), c.Width);
        EXPECT_EQ(PixelHex(decoded.Bitmap), c.Expected);
        EXPECT_EQ(decoded.bHasAlpha, c.bHasAlpha);
    }
}

TEST(TextureDecoding, MonoWithoutPaletteDrawsOpaqueBlack)
{
    // Called with no palette: the MONO data must still decode, with opaque black as its colour.
    const TDecoded decoded = Decode(utfMono, QByteArray::fromHex("01 05 01"), 2, 1);
    EXPECT_EQ(PixelHex(decoded.Bitmap), "000000ff 000000ff");
}

TEST(TextureDecoding, DXT1BlocksCoverSixBySixAndDropTheEdge)
{
    // 2 x 2 blocks (32 bytes): each block one colour (all indices 0), drawn row of blocks by row.
    const QByteArray blocks = QByteArray::fromHex("00f8000000000000"
                                                  "e007000000000000"
                                                  "1f00000000000000"
                                                  "ffff000000000000");
    // A 6 x 6 image needs 2 x 2 blocks of 4 x 4 pixels, so the last two rows and columns of the
    // right and lower blocks are dropped; pixel (3, 3) is still in the first block and (4, 0) is
    // in the second.
    const TDecoded decoded = Decode(utfDXT1, blocks, 6, 6);
    ASSERT_EQ(decoded.Error, QString());
    EXPECT_EQ(decoded.Bitmap.Pixel(3, 3), 0xFFFF0000u); // red
    EXPECT_EQ(decoded.Bitmap.Pixel(4, 0), 0xFF00FF00u); // green
    EXPECT_EQ(decoded.Bitmap.Pixel(0, 5), 0xFF0000FFu); // blue
    EXPECT_EQ(decoded.Bitmap.Pixel(5, 5), 0xFFFFFFFFu); // white
    // One byte short of the four 8-byte blocks fails as a whole; no partial image is returned.
    EXPECT_EQ(Decode(utfDXT1, blocks.left(31), 6, 6).Error, QStringLiteral("The DXT1 texture mipmap is truncated."));
}

// Each short case is one byte under its need: 4 x 4 P8 needs 16 bytes, RGB8 needs 4 x 4 x 3 = 48
// and RGBA8 needs 64. The 8192 x 8192 cases are at the pixel limit, so only the short data can
// stop them.
TEST(TextureDecoding, ShortPixelDataFailsBeforeTheBitmapIsAllocated)
{
    struct Case {
        int Format;
        QByteArray Pixels;
        int Width;
        int Height;
        QString Error;
    };
    // 8192 x 8192 is the largest size decoded: the data's length decides there.
    const Case cases[] = {
        {utfP8, QByteArray(15, '\0'), 4, 4, QStringLiteral("The P8 texture mipmap is smaller than its dimensions.")},
        {utfRGB8, QByteArray(47, '\0'), 4, 4,
         QStringLiteral("The RGB8 texture mipmap is smaller than its dimensions.")},
        {utfBGRA8, QByteArray(63, '\0'), 4, 4,
         QStringLiteral("The RGBA8 texture mipmap is smaller than its dimensions.")},
        {utfP8, QByteArray(16, '\0'), 8192, 8192,
         QStringLiteral("The P8 texture mipmap is smaller than its dimensions.")},
        {utfBGRA8, QByteArray(16, '\0'), 8192, 8192,
         QStringLiteral("The RGBA8 texture mipmap is smaller than its dimensions.")},
        {utfDXT1, QByteArray(16, '\0'), 8192, 8192, QStringLiteral("The DXT1 texture mipmap is truncated.")},
        {utfRGBA32S, QByteArray(16, '\0'), 4096, 4096,
         QStringLiteral("TEXF_RGBA32_S: размер данных не равен PixelCount * 16.")},
        {utfMono, QByteArray::fromHex("01 01 ff"), 8192, 8192, QStringLiteral("TEXF_MONO: обрезанная битовая маска.")},
        {utfMono, QByteArray::fromHex("00 01 ff ff"), 8192, 8192, QStringLiteral("TEXF_MONO: обрезанный RLE-поток.")},
        {7, QByteArray(64, '\0'), 4, 4, QStringLiteral("Unsupported Unreal texture format: 7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error.toStdString());
        // Reset per case, so the 64 KiB bound below measures this case alone; an 8192 x 8192
        // bitmap of four bytes per pixel would be 256 MiB.
        ResetLargestAllocation();
        const TDecoded decoded = Decode(c.Format, c.Pixels, c.Width, c.Height);
        EXPECT_EQ(decoded.Error, c.Error);
        // Decode left the bitmap empty for the large sizes, so an empty bitmap here means the
        // decoder never sized it.
        EXPECT_TRUE(decoded.Bitmap.IsEmpty());
        EXPECT_LT(LargestAllocation(), 64u * 1024u);
    }
}

// A 16383 x 16383 MONO texture of run-length coded data covers its size with 2 MB of data; it
// would decode to 1.3 GB.
TEST(TextureDecoding, SizesAboveTheDecodingLimitAreRefusedBeforeAllocating)
{
    // Every format gets the same refusal, so the pixel-count limit is checked before any format's
    // own data check.
    const int formats[] = {utfP8, utfDXT1, utfRGB8, utfBGRA8, utfRGBA32S, utfMono};
    for (int format : formats) {
        SCOPED_TRACE(format);
        // 8192 x 8193 is one row over 8192 x 8192 = 67108864, the limit in the message; 16383 x
        // 16383 is far over it.
        for (const auto& [width, height] : {std::pair(8192, 8193), std::pair(16383, 16383)}) {
            ResetLargestAllocation();
            // 64 bytes are far too few for either size, yet the expected error is the size
            // message, not the short-data one, which shows that the limit is checked first.
            const TDecoded decoded = Decode(format, QByteArray(64, '\0'), width, height);
            EXPECT_EQ(decoded.Error, QStringLiteral("The texture is too large to decode: %1 x %2 pixels, more than the "
                                                    "67108864 pixels allowed.")
                                         .arg(width)
                                         .arg(height));
            EXPECT_TRUE(decoded.Bitmap.IsEmpty());
            EXPECT_LT(LargestAllocation(), 64u * 1024u);
        }
    }

    const std::int64_t pixels = std::int64_t(16383) * 16383;
    // One 0xff byte per 127 pixels, plus one, gives about 2.1 million bytes for 268402689 pixels,
    // so the data's length alone would let this texture through.
    QByteArray runs = QByteArray::fromHex("0001") + QByteArray(qsizetype(pixels / 127 + 1), '\xff');
    TTextureRecipe recipe;
    recipe.Format = utfMono;
    recipe.Mips = {{runs, 16383, 16383}};
    const QByteArray package = TexturePackage(recipe);
    ResetLargestAllocation();
    QString error;
    // Through the package reader the same limit applies, with the same message, before the run
    // data is expanded.
    EXPECT_EQ(LoadTexture(package, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("The texture is too large to decode: 16383 x 16383 pixels, more than the 67108864 "
                                    "pixels allowed."));
    // The bound is four times the package's size, far below the 4 bytes per pixel a decoded 16383
    // x 16383 bitmap would take.
    EXPECT_LT(LargestAllocation(), std::size_t(4 * package.size()));
    // The Unreal 227 decoder on its own refuses the count too.
    std::vector<std::uint8_t> values;
    // The lower-level MONO decoder, given the same pixel count directly, refuses with its own
    // message and also allocates nothing large.
    EXPECT_FALSE(DecodeMonoToP8(runs, pixels, values, error));
    EXPECT_EQ(error, QStringLiteral("TEXF_MONO: число пикселей слишком велико."));
    EXPECT_LT(LargestAllocation(), std::size_t(4 * package.size()));
}

TEST(TextureDecoding, Unreal227Formats)
{
    std::vector<TRgba8> pixels;
    QString error;
    const QByteArray one = QByteArray::fromHex("ffffff7f 00000040 ffffffff 00000000");
    // pmBiasSignedRange maps the signed range onto the whole byte range, as the comment below
    // traces for one pixel of four channels.
    ASSERT_TRUE(DecodeRgba32SToRgba8(one, 1, pmBiasSignedRange, pixels, error));
    // 1 -> 255, 0.5 -> 0.75 -> 192, about -0 -> 0.5 -> 127 (just below a half), 0 -> 128.
    EXPECT_EQ(pixels[0].R, 255);
    EXPECT_EQ(pixels[0].G, 192);
    EXPECT_EQ(pixels[0].B, 127);
    EXPECT_EQ(pixels[0].A, 128);
    // 17 bytes and 15 bytes both fail, because the data must be exactly 16 bytes per pixel; the
    // output vector is cleared on failure, not left with stale pixels.
    for (const QByteArray& data : {one + QByteArray(1, '\0'), one.left(15)}) {
        EXPECT_FALSE(DecodeRgba32SToRgba8(data, 1, pmClampNegativeToZero, pixels, error));
        EXPECT_EQ(error, QStringLiteral("TEXF_RGBA32_S: размер данных не равен PixelCount * 16."));
        EXPECT_TRUE(pixels.empty());
    }
    EXPECT_FALSE(DecodeRgba32SToRgba8(one, 0, pmClampNegativeToZero, pixels, error));
    EXPECT_EQ(error, QStringLiteral("TEXF_RGBA32_S: число пикселей равно нулю."));
    // 134217728 pixels x 16 bytes is 2147483648, one past the largest 32-bit signed value, which
    // gives the overflow message.
    EXPECT_FALSE(DecodeRgba32SToRgba8(one, 134217728, pmClampNegativeToZero, pixels, error));
    EXPECT_EQ(error, QStringLiteral("TEXF_RGBA32_S: переполнение размера."));

    std::vector<std::uint8_t> values;
    // Eight pixels from three bytes of data; the rest of the output is filled with zeros up to the
    // requested count.
    ASSERT_TRUE(DecodeMonoToP8(QByteArray::fromHex("01 05 01"), 8, values, error));
    EXPECT_EQ(values, (std::vector<std::uint8_t>{5, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(DecodeMonoToMask(QByteArray::fromHex("00 07 83 05"), 8, values, error));
    EXPECT_EQ(values, (std::vector<std::uint8_t>{1, 1, 1, 0, 0, 0, 0, 0}));
    struct Failure {
        QByteArray Data;
        std::int64_t PixelCount;
        QString Error;
    };
    // As these cases pair them, data led by 00 is read as a run list and data led by 01 as a bit
    // mask; 2147483648 pixels is one past the 32-bit signed limit.
    const Failure failures[] = {
        {QByteArray::fromHex("00 07 80"), 8, QStringLiteral("TEXF_MONO: RLE-серия нулевой длины.")},
        {QByteArray::fromHex("00 07 83"), 8, QStringLiteral("TEXF_MONO: обрезанный RLE-поток.")},
        {QByteArray::fromHex("01 07"), 8, QStringLiteral("TEXF_MONO: обрезанная битовая маска.")},
        {QByteArray::fromHex("01"), 8, QStringLiteral("TEXF_MONO: отсутствует двухбайтовый заголовок.")},
        {QByteArray::fromHex("01 07 ff"), 0, QStringLiteral("TEXF_MONO: число пикселей равно нулю.")},
        {QByteArray::fromHex("01 07 ff"), 2147483648LL, QStringLiteral("TEXF_MONO: число пикселей слишком велико.")},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.Error.toStdString());
        EXPECT_FALSE(DecodeMonoToMask(f.Data, f.PixelCount, values, error));
        EXPECT_EQ(error, f.Error);
        EXPECT_TRUE(values.empty());
    }
    // Three bytes cannot hold a 32-bit value, so the read throws instead of returning a short
    // value.
    EXPECT_THROW(ReadInt32LE(QByteArray(3, '\0'), 0), EQNUnrealPackageError);
    // 16 bytes hold only pixel 0, so asking for pixel 1 throws.
    EXPECT_THROW(DecodeRgba32SPixel(QByteArray(16, '\0'), 1, true), EQNUnrealPackageError);
    // 0.5 gives 128, negative input clamps to 0 and 1.0 gives 255, the fixed points of the rule
    // the next test checks in bulk.
    EXPECT_EQ(LinearUnitToByteEngineStyle(0.5), 128);
    EXPECT_EQ(LinearUnitToByteEngineStyle(-0.1), 0);
    EXPECT_EQ(LinearUnitToByteEngineStyle(1.0), 255);
}

TEST(TextureDecoding, Rgba32SChannelsFollowTheFloatingPointRule)
{
    // Every value near a step of the output and a sweep over the whole range decode as
    // LinearUnitToByteEngineStyle(SNorm32ToDoubleClamped(v)) says.
    std::vector<std::int32_t> values = {std::numeric_limits<std::int32_t>::min(), -1, 0, 1,
                                        std::numeric_limits<std::int32_t>::max()};
    // For each of the 257 points k * 2147483647 / 256, the two values either side are added,
    // clamped into 0..2147483647, so every rounding step of the output is hit.
    for (std::int64_t k = 0; k <= 256; ++k)
        for (std::int64_t d = -2; d <= 2; ++d)
            values.push_back(std::int32_t(std::clamp<std::int64_t>(k * 2147483647 / 256 + d, 0, 2147483647)));
    // A stride of 4099 sweeps the whole signed 32-bit range in about a million values, negative
    // ones included.
    for (std::int64_t v = std::numeric_limits<std::int32_t>::min(); v <= std::numeric_limits<std::int32_t>::max();
         v += 4099)
        values.push_back(std::int32_t(v));
    // Each pixel takes four 32-bit values, so the list is padded with zeros to a whole number of
    // pixels.
    while (values.size() % 4)
        values.push_back(0);
    TQNTestBytes data;
    for (std::int32_t v : values)
        data.I32(v);
    std::vector<TRgba8> pixels;
    QString error;
    ASSERT_TRUE(
        DecodeRgba32SToRgba8(data.Data(), std::int64_t(values.size() / 4), pmClampNegativeToZero, pixels, error));
    for (size_t i = 0; i < values.size(); ++i) {
        const TRgba8& p = pixels[i / 4];
        // Value i is channel i % 4 of pixel i / 4, in R, G, B, A order, matching the order the
        // values were written.
        const std::uint8_t got = (&p.R)[i % 4];
        ASSERT_EQ(got, LinearUnitToByteEngineStyle(SNorm32ToDoubleClamped(values[i]))) << values[i];
    }
}

TEST(TextureDecoding, FormatNames)
{
    EXPECT_EQ(UnrealTextureFormatName(0), QStringLiteral("P8"));
    EXPECT_EQ(UnrealTextureFormatName(3), QStringLiteral("BC1/DXT1"));
    EXPECT_EQ(UnrealTextureFormatName(19), QStringLiteral("MONO"));
    EXPECT_EQ(UnrealTextureFormatName(122), QStringLiteral("NODATA"));
    // -1 has its own name; any other unnamed number, negative ones included, comes back as TEXF_
    // followed by the number.
    EXPECT_EQ(UnrealTextureFormatName(-1), QStringLiteral("UNKNOWN"));
    EXPECT_EQ(UnrealTextureFormatName(123), QStringLiteral("TEXF_123"));
    EXPECT_EQ(UnrealTextureFormatName(-2), QStringLiteral("TEXF_-2"));
}

TEST(TextureLoading, DecodesTheFirstReadableMipInEveryLayout)
{
    // The same recipe is written at package versions 62, 63 and 64 and must load to the same image
    // at each one.
    for (int version : {62, 63, 64}) {
        SCOPED_TRACE(version);
        TTextureRecipe recipe;
        recipe.Version = version;
        recipe.Palette = {0xFF0000FFu, 0xFF00FF00u};
        // The first mip has no width: the second one is decoded.
        recipe.Mips = {{QByteArray::fromHex("00000000"), 0, 2},
                       {QByteArray::fromHex("0001"), 2, 1},
                       {QByteArray::fromHex("01"), 1, 1}};
        QString error;
        const auto image = LoadTexture(TexturePackage(recipe), error);
        // The image is 2 x 1 from the second mip, and its format is reported as 0 although the
        // package wrote no Format tag.
        ASSERT_NE(image, nullptr) << error.toStdString();
        EXPECT_EQ(image->mBitmap.Width(), 2);
        EXPECT_EQ(image->mBitmap.Height(), 1);
        EXPECT_EQ(PixelHex(image->mBitmap), "0000ffff 00ff00ff");
        EXPECT_EQ(image->mObjectPath, QStringLiteral("Tex"));
        EXPECT_EQ(image->mFormat, 0);
        EXPECT_FALSE(image->bHasAlpha);
    }
}

TEST(TextureLoading, MaskedVariantMakesIndexZeroTransparent)
{
    TTextureRecipe recipe;
    recipe.Palette = {0xFF0000FFu, 0xFF00FF00u};
    recipe.Mips = {{QByteArray::fromHex("0001"), 2, 1}};
    QString error;
    // bMaskedVariant asks for the masked image from a texture whose own bMasked flag is off;
    // palette index 0 then comes out fully transparent.
    const auto image = LoadTexture(TexturePackage(recipe), error, true);
    ASSERT_NE(image, nullptr) << error.toStdString();
    EXPECT_EQ(PixelHex(image->mBitmap), "00000000 00ff00ff");
    EXPECT_TRUE(image->bMasked);
    EXPECT_TRUE(image->bHasAlpha);
    // The texture's own bMasked property gives the same pixels without the masked variant being
    // requested.
    recipe.bMasked = true;
    EXPECT_EQ(PixelHex(LoadTexture(TexturePackage(recipe), error)->mBitmap), "00000000 00ff00ff");
}

TEST(TextureLoading, FourThousandPixelWideTexturesKeepTheirSize)
{
    // Bit 12 of a size field is part of the size: 4096 must not read as 0.
    TTextureRecipe recipe;
    // 4096 is bit 12 set with all lower bits clear, so a size field read with too few bits would
    // give 0 here.
    recipe.Mips = {{QByteArray(4096 * 2, '\x01'), 4096, 2}};
    const QByteArray package = TexturePackage(recipe);
    const auto reader = OpenBytes(package, QStringLiteral("MyPkg.utx"));
    int width = 0;
    int height = 0;
    QString error;
    // The size is read without decoding; the full load must then keep the same width.
    ASSERT_TRUE(reader->TryGetTextureSize(QStringLiteral("Tex"), width, height, error)) << error.toStdString();
    EXPECT_EQ(width, 4096);
    EXPECT_EQ(height, 2);
    const auto image = LoadTexture(package, error);
    ASSERT_NE(image, nullptr) << error.toStdString();
    EXPECT_EQ(image->mBitmap.Width(), 4096);
    // The bits above the 14-bit size are ignored.
    recipe.Mips = {{QByteArray(8, '\x01'), 0xC008, 0x4001}};
    // 0xC008 keeps its low 14 bits, 8, and 0x4001 keeps 1; the 8 bytes of data cover that 8 x 1
    // size.
    ASSERT_TRUE(OpenBytes(TexturePackage(recipe))->TryGetTextureSize(QStringLiteral("Tex"), width, height, error));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 1);
}

TEST(TextureLoading, MetadataWithoutDecoding)
{
    // A sample package with one texture of each format; paths are given with a group, with the
    // package name or bare, and all must resolve.
    const auto reader = OpenBytes(QNTestEveryKindPackage(64), QStringLiteral("Every.u"));
    struct Case {
        const char* Path;
        int Width;
        int Height;
        const char* ClassName;
        int Format;
    };
    const Case cases[] = {
        {"UI.Icons.Tex8", 4, 4, "Texture", 0}, {"TexDXT1", 8, 4, "Texture", 3},
        {"Every.TexRGB8", 2, 2, "Texture", 4}, {"TexRGBA8", 2, 2, "Texture", 5},
        {"TexRGBA32S", 2, 1, "Texture", 18},   {"TexMono", 8, 1, "Texture", 19},
        {"Fire", 32, 16, "FireTexture", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        int width = -1;
        int height = -1;
        int format = -2;
        QString className;
        QString error;
        ASSERT_TRUE(reader->TryGetTextureMetadata(QString::fromLatin1(c.Path), width, height, className, format, error))
            << error.toStdString();
        EXPECT_EQ(width, c.Width);
        EXPECT_EQ(height, c.Height);
        EXPECT_EQ(className, QString::fromLatin1(c.ClassName));
        EXPECT_EQ(format, c.Format);
        std::unique_ptr<TQNUnrealTextureImage> image;
        // Only plain Texture entries are decoded here; FireTexture gets only its metadata read.
        if (QString::fromLatin1(c.ClassName) == u"Texture") {
            EXPECT_TRUE(reader->TryLoadTexture(QString::fromLatin1(c.Path), false, image, error))
                << error.toStdString();
        }
    }
    int width = 0;
    int height = 0;
    int format = 0;
    QString className;
    QString error;
    // Export 0 of this package is a Package object, so the call fails by naming its class.
    EXPECT_FALSE(reader->TryGetTextureMetadataByExportIndex(0, width, height, className, format, error));
    EXPECT_EQ(error, QStringLiteral("Export #0 is \"Package\", not Texture."));
    EXPECT_EQ(className, QString());
    // On failure the outputs are reset, with the class name cleared and the format set to -1, not
    // left from the last successful call.
    EXPECT_EQ(format, -1);
    EXPECT_FALSE(reader->TryGetTextureMetadataByExportIndex(-1, width, height, className, format, error));
    EXPECT_EQ(error, QStringLiteral("Invalid Unreal texture export index."));
    EXPECT_FALSE(reader->TryGetTextureMetadata(QStringLiteral("Nope"), width, height, className, format, error));
    EXPECT_EQ(error, QStringLiteral("Texture \"Nope\" was not found in Every.u."));
}

TEST(TextureLoading, ProceduralTexturesResolveTheirSizeFromProperties)
{
    // Builds a FireTexture with no mips, whose size must come from UBits and VBits and may be
    // capped by VClamp; the trailing bytes are kept in the source as they are.
    auto fire = [](std::uint8_t UBits, std::uint8_t VBits, int VClamp, QString& Error) {
        TTextureRecipe recipe;
        recipe.ClassName = QStringLiteral("FireTexture");
        recipe.ExtraProperties = [=](TQNTestProperties& Properties) {
            Properties.Byte(QStringLiteral("UBits"), UBits).Byte(QStringLiteral("VBits"), VBits);
            if (VClamp)
                Properties.Int(QStringLiteral("VClamp"), VClamp);
        };
        recipe.Trailing = QByteArray("sparks");
        const auto reader = OpenBytes(TexturePackage(recipe), QStringLiteral("MyPkg.utx"));
        std::unique_ptr<TQNUnrealTextureSourceData> source;
        reader->TryLoadTextureSource(QStringLiteral("Tex"), source, Error);
        return source;
    };
    QString error;
    // UBits 7 and VBits 6 give 1 << 7 = 128 by 1 << 6 = 64, and both clamps default to that size.
    const auto source = fire(7, 6, 0, error);
    ASSERT_NE(source, nullptr) << error.toStdString();
    EXPECT_EQ(source->mWidth, 128);
    EXPECT_EQ(source->mHeight, 64);
    EXPECT_EQ(source->mUClamp, 128);
    EXPECT_EQ(source->mVClamp, 64);
    EXPECT_TRUE(source->mPixelData.isEmpty());
    EXPECT_EQ(source->mTextureClassName, QStringLiteral("FireTexture"));
    EXPECT_EQ(source->mTrailingData, QByteArray("sparks"));
    EXPECT_EQ(source->GetByteProperty(QStringLiteral("UBits")), 7);

    // With VClamp 32 the height becomes 32, while the width stays 128 from UBits.
    const auto clamped = fire(7, 6, 32, error);
    ASSERT_NE(clamped, nullptr) << error.toStdString();
    EXPECT_EQ(clamped->mHeight, 32); // the clamp stands in for a missing VSize
    EXPECT_EQ(clamped->mVClamp, 32);

    // UBits 9 is refused with the message below, and no source is returned.
    EXPECT_EQ(fire(9, 6, 0, error), nullptr);
    EXPECT_EQ(error, QStringLiteral(
                         "Procedural texture \"Tex\" stores no pixel mipmap and has no valid USize/VSize metadata."));
}

TEST(TextureLoading, SourcesKeepPixelsPaletteAndLastTagWins)
{
    TTextureRecipe recipe;
    recipe.Palette = {0x11223344u, 0x55667788u};
    // Two mips are written; the source keeps the first mip's bytes and drops the second one.
    recipe.Mips = {{QByteArray::fromHex("0101"), 2, 1}, {QByteArray::fromHex("00"), 1, 1}};
    recipe.Trailing = QByteArray("rest");
    recipe.ExtraProperties = [](TQNTestProperties& Properties) {
        // UClamp is written twice; the later value, 1, wins. VClamp, never written, defaults to
        // the height 1.
        Properties.Int(QStringLiteral("UClamp"), 5).Int(QStringLiteral("UClamp"), 1);
    };
    const auto reader = OpenBytes(TexturePackage(recipe), QStringLiteral("MyPkg.utx"));
    std::unique_ptr<TQNUnrealTextureSourceData> source;
    QString error;
    ASSERT_TRUE(reader->TryLoadTextureSource(QStringLiteral("Tex"), source, error)) << error.toStdString();
    EXPECT_EQ(source->mPixelData, QByteArray::fromHex("0101"));
    EXPECT_EQ(source->mPalette, (TQNPaletteColors{0x11223344u, 0x55667788u}));
    EXPECT_EQ(source->mTrailingData, QByteArray("rest"));
    EXPECT_EQ(source->mUClamp, 1); // the last of two tags
    EXPECT_EQ(source->mVClamp, 1);
    // The source records which package file it was read from, as the reader names it.
    EXPECT_EQ(source->mSourcePackageFileName, reader->FileName());

    QString className;
    // A path led by the package name finds the same export as the bare name.
    EXPECT_TRUE(reader->TryGetTextureClassName(QStringLiteral("MyPkg.Tex"), className, error));
    EXPECT_EQ(className, QStringLiteral("Texture"));
    // Pal exists only as a Palette, so a texture lookup reports it as not found rather than as a
    // wrong class.
    EXPECT_FALSE(reader->TryGetTextureClassName(QStringLiteral("Pal"), className, error));
    EXPECT_EQ(error, QStringLiteral("Texture \"Pal\" was not found in MyPkg.utx."));
}

TEST(TextureLoading, TexturesWithoutReadableMips)
{
    TTextureRecipe recipe;
    // The first mip has a size but no data and the second has data but zero size, so neither can
    // be decoded.
    recipe.Mips = {{QByteArray(), 4, 4}, {QByteArray::fromHex("00"), 0, 0}};
    const QByteArray package = TexturePackage(recipe);
    QString error;
    // LoadTexture and the metadata lookup by export index fail alike; the latter names the texture
    // by class and full path.
    EXPECT_EQ(LoadTexture(package, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("Texture \"Tex\" has no readable mipmaps."));
    const auto reader = OpenBytes(package, QStringLiteral("MyPkg.utx"));
    int width = 0;
    int height = 0;
    int format = 0;
    QString className;
    EXPECT_FALSE(reader->TryGetTextureMetadataByExportIndex(0, width, height, className, format, error));
    EXPECT_EQ(error, QStringLiteral("Texture \"Texture'MyPkg.Tex'\" has no readable mipmaps."));
    // The source keeps the size of the first sized mip even without data.
    std::unique_ptr<TQNUnrealTextureSourceData> source;
    // The source lookup fails with the same message as the full load.
    EXPECT_FALSE(reader->TryLoadTextureSource(QStringLiteral("Tex"), source, error));
    EXPECT_EQ(error, QStringLiteral("Texture \"Tex\" has no readable mipmaps."));
}
