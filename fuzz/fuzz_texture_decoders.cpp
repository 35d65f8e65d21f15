// Decodes the input's pixel data as a texture of the format, size, flags and palette its
// first bytes give (QNFuzzTextureInput.h), and runs the Unreal 227 decoders on it directly.

#include "QNFuzzTextureInput.h"
#include "QNUnrealPackageError.h"
#include "QNUnrealTextureDecoders.h"
#include "uUnreal227TextureFormats.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < std::size_t(kQNFuzzTextureHeaderSize))
        return 0;
    const int format = kQNFuzzTextureFormats[Data[0] % std::size(kQNFuzzTextureFormats)];
    const int width = (Data[1] | Data[2] << 8) % 16384;
    const int height = (Data[3] | Data[4] << 8) % 16384;
    const bool bMasked = Data[5] & 1;
    const bool bAlphaTexture = Data[5] & 2;
    std::size_t offset = kQNFuzzTextureHeaderSize;
    TQNPaletteColors palette;
    for (int i = 0; i < Data[6] && offset + 4 <= Size; ++i, offset += 4)
        palette.push_back(std::uint32_t(Data[offset]) | std::uint32_t(Data[offset + 1]) << 8 |
                          std::uint32_t(Data[offset + 2]) << 16 | std::uint32_t(Data[offset + 3]) << 24);
    const QByteArrayView pixels(reinterpret_cast<const char*>(Data + offset), qsizetype(Size - offset));

    TQNBitmap32 bitmap;
    bool bHasAlpha = false;
    try {
        DecodeTexture(format, pixels, width, height, palette, bMasked, bAlphaTexture, bitmap, bHasAlpha);
        // Every pixel premultiplied: no colour byte above its alpha.
        for (std::size_t i = 0; i < bitmap.ByteCount(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (bitmap.Bits()[i + c] > bitmap.Bits()[i + 3])
                    std::abort();
    } catch (const EQNUnrealPackageError&) {
        if (!bitmap.IsEmpty())
            std::abort(); // a failed decode leaves no half-made bitmap
    }

    const std::int64_t pixelCount = std::int64_t(width) * height;
    std::vector<TRgba8> rgba;
    std::vector<std::uint8_t> values;
    QString error;
    DecodeRgba32SToRgba8(pixels, pixelCount, TRgba32SPreviewMode(Data[5] >> 7), rgba, error);
    DecodeMonoToMask(pixels, pixelCount, values, error);
    DecodeMonoToP8(pixels, pixelCount, values, error);
    return 0;
}
