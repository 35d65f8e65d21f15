/*
 * Turns the pixel data of one texture mip into a premultiplied 32-bit bitmap in byte order B, G,
 * R, A. DecodeTexture clears the bitmap and the alpha flag, then dispatches on the format number
 * to one decoder. Each decoder first refuses sizes above kQNMaxDecodedTexturePixels, then checks
 * or converts its input, and only then sizes the bitmap and fills every pixel, so a thrown
 * EQNUnrealPackageError leaves the bitmap cleared. P8 and MONO share a 256-entry lookup table
 * built from the palette; RGBA32_S and MONO go through the conversion helpers of
 * uUnreal227TextureFormats.
 */
#include "QNUnrealTextureDecoders.h"

#include "QNUnrealPackageError.h"
#include "uUnreal227TextureFormats.h"

#include <array>
#include <cstdint>

namespace {

using TPixelTable = std::array<std::uint32_t, 256>;

const std::uint8_t* Bytes(QByteArrayView Data)
{
    return reinterpret_cast<const std::uint8_t*>(Data.data());
}

std::int64_t PixelCount(int Width, int Height)
{
    // Negative dimensions count as 0, and the 64-bit product cannot overflow even at 16383 x
    // 16383, about 268 million.
    return std::int64_t(std::max(Width, 0)) * std::int64_t(std::max(Height, 0));
}

// Stores a word 0xAARRGGBB as the bytes B, G, R, A (one store on a little-endian machine).
inline void StorePixel(std::uint8_t* Out, std::uint32_t Pixel)
{
    Out[0] = std::uint8_t(Pixel);
    Out[1] = std::uint8_t(Pixel >> 8);
    Out[2] = std::uint8_t(Pixel >> 16);
    Out[3] = std::uint8_t(Pixel >> 24);
}

// The premultiplied pixel of each palette index under the P8 rules.
TPixelTable BuildP8Table(const TQNPaletteColors& Palette, bool bMasked, bool bAlphaTexture)
{
    TPixelTable table{};
    // All 256 entries are filled, so every possible index byte has an entry even when the palette
    // is shorter.
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = i;
        unsigned g = i;
        unsigned b = i;
        unsigned storedAlpha = 0; // an index beyond the palette is grey with alpha byte 0
        if (i < Palette.size()) {
            const std::uint32_t colour = Palette[i];
            r = colour & 0xFF;
            g = (colour >> 8) & 0xFF;
            b = (colour >> 16) & 0xFF;
            storedAlpha = colour >> 24;
        }
        // Example: with a 16-colour palette and bAlphaTexture set, index 200 gives grey 200, 200,
        // 200 with alpha 0; without bAlphaTexture the same index is opaque grey.
        unsigned alpha = bAlphaTexture ? storedAlpha : 255;
        // The masked rule runs after the alpha choice, so index 0 is transparent even in an alpha
        // texture.
        if (bMasked && i == 0)
            alpha = 0;
        table[i] = QNPremultipliedPixel(r, g, b, alpha);
    }
    return table;
}

// Refuses a size above the decoding limit, before a decoder allocates for it.
void CheckDecodedSize(int Width, int Height)
{
    // Example: 8192 x 8192 passes, while 8193 x 8192 throws; because this test runs before the
    // coverage test, an oversized size claim reports size rather than truncation.
    if (PixelCount(Width, Height) > kQNMaxDecodedTexturePixels)
        throw EQNUnrealPackageError(
            QStringLiteral("The texture is too large to decode: %1 x %2 pixels, more than the %3 pixels allowed.")
                .arg(Width)
                .arg(Height)
                .arg(kQNMaxDecodedTexturePixels));
}

void DrawIndices(const std::uint8_t* Indices, const TPixelTable& Table, TQNBitmap32& Bitmap)
{
    // The count comes from the bitmap, so Indices must hold at least Width x Height bytes;
    // DecodeP8 ensures this through CheckCovered.
    const std::int64_t count = PixelCount(Bitmap.Width(), Bitmap.Height());
    std::uint8_t* out = Bitmap.Bits();
    for (std::int64_t i = 0; i < count; ++i)
        StorePixel(out + 4 * i, Table[Indices[i]]);
}

void CheckCovered(QByteArrayView PixelData, std::int64_t Needed, const char* FormatName)
{
    // Longer data is accepted, and only the bytes needed are read.
    if (std::int64_t(PixelData.size()) < Needed)
        throw EQNUnrealPackageError(
            QStringLiteral("The %1 texture mipmap is smaller than its dimensions.").arg(QLatin1String(FormatName)));
}

// A 5:6:5 colour as an opaque pixel.
inline std::array<unsigned, 3> Expand565(unsigned C)
{
    // Each field is scaled to 0..255 with truncation; example: green 32 gives 32 * 255 / 63 = 129,
    // and 0xFFFF gives white.
    return {(C >> 11) * 255 / 31, ((C >> 5) & 63) * 255 / 63, (C & 31) * 255 / 31};
}

} // namespace

void DecodeP8(QByteArrayView PixelData, int Width, int Height, const TQNPaletteColors& Palette, bool bMasked,
              bool bAlphaTexture, TQNBitmap32& Bitmap)
{
    CheckDecodedSize(Width, Height);
    // One index byte per pixel.
    CheckCovered(PixelData, PixelCount(Width, Height), "P8");
    const TPixelTable table = BuildP8Table(Palette, bMasked, bAlphaTexture);
    Bitmap.SetSizeForOverwrite(Width, Height); // every pixel is written below
    DrawIndices(Bytes(PixelData), table, Bitmap);
}

void DecodeRGB8(QByteArrayView PixelData, int Width, int Height, TQNBitmap32& Bitmap)
{
    CheckDecodedSize(Width, Height);
    const std::int64_t count = PixelCount(Width, Height);
    // Three bytes per pixel, stored R, G, B.
    CheckCovered(PixelData, count * 3, "RGB8");
    Bitmap.SetSizeForOverwrite(Width, Height); // every pixel is written below
    const std::uint8_t* in = Bytes(PixelData);
    std::uint8_t* out = Bitmap.Bits();
    // Opaque: premultiplying by 255 leaves every channel as it is.
    for (std::int64_t i = 0; i < count; ++i, in += 3, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 255;
    }
}

void DecodeRGBA8(QByteArrayView PixelData, int Width, int Height, TQNBitmap32& Bitmap)
{
    CheckDecodedSize(Width, Height);
    const std::int64_t count = PixelCount(Width, Height);
    CheckCovered(PixelData, count * 4, "RGBA8");
    Bitmap.SetSizeForOverwrite(Width, Height); // every pixel is written below
    const std::uint8_t* in = Bytes(PixelData);
    std::uint8_t* out = Bitmap.Bits();
    // Stored R, G, B, A (not B, G, R, A as the format's name suggests).
    for (std::int64_t i = 0; i < count; ++i, in += 4, out += 4) {
        // Colour channels are premultiplied by the stored alpha, and the alpha byte is copied
        // unchanged.
        const unsigned alpha = in[3];
        out[0] = QNPremultiply(in[2], alpha);
        out[1] = QNPremultiply(in[1], alpha);
        out[2] = QNPremultiply(in[0], alpha);
        out[3] = std::uint8_t(alpha);
    }
}

void DecodeDXT1(QByteArrayView PixelData, int Width, int Height, TQNBitmap32& Bitmap, bool& bHasAlpha)
{
    CheckDecodedSize(Width, Height);
    // Blocks cover 4 x 4 pixels, rounding up, and each block takes 8 bytes; example: width 10
    // needs 3 block columns.
    const int blocksX = (std::max(Width, 0) + 3) / 4;
    const int blocksY = (std::max(Height, 0) + 3) / 4;
    if (std::int64_t(PixelData.size()) < std::int64_t(blocksX) * blocksY * 8)
        throw EQNUnrealPackageError(QStringLiteral("The DXT1 texture mipmap is truncated."));
    Bitmap.SetSizeForOverwrite(Width, Height); // every pixel is written below
    const std::uint8_t* block = Bytes(PixelData);
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx, block += 8) {
            // A block holds two little-endian 5:6:5 colours, then 32 bits of 2-bit indices.
            const unsigned c0 = block[0] | unsigned(block[1]) << 8;
            const unsigned c1 = block[2] | unsigned(block[3]) << 8;
            const std::uint32_t bits = std::uint32_t(block[4]) | std::uint32_t(block[5]) << 8 |
                                       std::uint32_t(block[6]) << 16 | std::uint32_t(block[7]) << 24;
            const auto colour0 = Expand565(c0);
            const auto colour1 = Expand565(c1);
            std::array<std::uint32_t, 4> pixels;
            pixels[0] = QNPremultipliedPixel(colour0[0], colour0[1], colour0[2], 255);
            pixels[1] = QNPremultipliedPixel(colour1[0], colour1[1], colour1[2], 255);
            // The mode is chosen by comparing the raw 16-bit colours, not the expanded ones;
            // four-colour mode interpolates at thirds.
            if (c0 > c1) {
                pixels[2] = QNPremultipliedPixel((2 * colour0[0] + colour1[0]) / 3, (2 * colour0[1] + colour1[1]) / 3,
                                                 (2 * colour0[2] + colour1[2]) / 3, 255);
                pixels[3] = QNPremultipliedPixel((colour0[0] + 2 * colour1[0]) / 3, (colour0[1] + 2 * colour1[1]) / 3,
                                                 (colour0[2] + 2 * colour1[2]) / 3, 255);
            } else {
                // Three-colour mode: index 3 is transparent black, and the texture counts as
                // having alpha whether or not a pixel uses it.
                pixels[2] = QNPremultipliedPixel((colour0[0] + colour1[0]) / 2, (colour0[1] + colour1[1]) / 2,
                                                 (colour0[2] + colour1[2]) / 2, 255);
                pixels[3] = 0;
                bHasAlpha = true;
            }
            const int x0 = bx * 4;
            const int y0 = by * 4;
            // Edge blocks are clipped; example: with width 10, block column 2 starts at x 8 and
            // writes only 2 columns.
            const int w = std::min(4, Width - x0);
            const int h = std::min(4, Height - y0);
            for (int y = 0; y < h; ++y) {
                std::uint8_t* out = Bitmap.ScanLine(y0 + y) + std::ptrdiff_t(x0) * 4;
                // Pixel (x, y) of the block takes the two bits at 2 * (4y + x), so rows run from
                // the lowest bits upward.
                for (int x = 0; x < w; ++x)
                    StorePixel(out + 4 * x, pixels[(bits >> (2 * (4 * y + x))) & 3]);
            }
        }
    }
}

void DecodeRGBA32S(QByteArrayView PixelData, int Width, int Height, TQNBitmap32& Bitmap)
{
    CheckDecodedSize(Width, Height);
    std::vector<TRgba8> pixels;
    QString error;
    // The helper converts and validates the data against Width x Height pixels; its error text
    // becomes the exception message.
    if (!DecodeRgba32SToRgba8(PixelData, PixelCount(Width, Height), pmClampNegativeToZero, pixels, error))
        throw EQNUnrealPackageError(error);
    Bitmap.SetSizeForOverwrite(Width, Height); // every pixel is written below
    std::uint8_t* out = Bitmap.Bits();
    for (const TRgba8& pixel : pixels) {
        // Each converted pixel is premultiplied by its own alpha.
        StorePixel(out, QNPremultipliedPixel(pixel.R, pixel.G, pixel.B, pixel.A));
        out += 4;
    }
}

void DecodeMono(QByteArrayView PixelData, int Width, int Height, const TQNPaletteColors& Palette, bool bMasked,
                bool bAlphaTexture, TQNBitmap32& Bitmap)
{
    CheckDecodedSize(Width, Height);
    std::vector<std::uint8_t> indices;
    QString error;
    // The helper turns MONO data into one index byte per pixel, after which drawing proceeds as
    // for P8.
    if (!DecodeMonoToP8(PixelData, PixelCount(Width, Height), indices, error))
        throw EQNUnrealPackageError(error);
    // Without a palette of its own a MONO texture draws through opaque black.
    static const TQNPaletteColors blackPalette(256, 0xFF000000u);
    const TPixelTable table = BuildP8Table(Palette.empty() ? blackPalette : Palette, bMasked, bAlphaTexture);
    Bitmap.SetSizeForOverwrite(Width, Height); // every pixel is written below
    DrawIndices(indices.data(), table, Bitmap);
}

void DecodeTexture(int Format, QByteArrayView PixelData, int Width, int Height, const TQNPaletteColors& Palette,
                   bool bMasked, bool bAlphaTexture, TQNBitmap32& Bitmap, bool& bHasAlpha)
{
    // Cleared first so that any exception, an unsupported format included, leaves an empty bitmap
    // and bHasAlpha false.
    Bitmap.Clear();
    bHasAlpha = false;
    switch (Format) {
    case utfP8:
        DecodeP8(PixelData, Width, Height, Palette, bMasked, bAlphaTexture, Bitmap);
        // P8 and MONO report alpha from the flags alone, not from the palette's actual alpha
        // bytes.
        bHasAlpha = bMasked || bAlphaTexture;
        break;
    case utfDXT1:
        // DXT1 sets the flag itself, and only when a block uses three-colour mode; RGB8 leaves it
        // false.
        DecodeDXT1(PixelData, Width, Height, Bitmap, bHasAlpha);
        break;
    case utfRGB8:
        DecodeRGB8(PixelData, Width, Height, Bitmap);
        break;
    case utfBGRA8:
        DecodeRGBA8(PixelData, Width, Height, Bitmap);
        // BGRA8 and RGBA32_S always report alpha, even when every pixel is opaque.
        bHasAlpha = true;
        break;
    case utfRGBA32S:
        DecodeRGBA32S(PixelData, Width, Height, Bitmap);
        bHasAlpha = true;
        break;
    case utfMono:
        DecodeMono(PixelData, Width, Height, Palette, bMasked, bAlphaTexture, Bitmap);
        bHasAlpha = bMasked || bAlphaTexture;
        break;
    default:
        throw EQNUnrealPackageError(QStringLiteral("Unsupported Unreal texture format: %1").arg(Format));
    }
}
