// Decodes the input's pixel data as a texture of the format, size, flags and palette its
// first bytes give (QNFuzzTextureInput.h), and runs the Unreal 227 decoders on it directly.
// Then builds a procedural preview from the same input and runs frames of it: any crash,
// sanitizer report or exception other than a creation refusal is a finding.

#include "QNFuzzTextureInput.h"
#include "QNProceduralTexturePreview.h"
#include "QNUnrealPackageError.h"
#include "QNUnrealTextureDecoders.h"
#include "uUnreal227TextureFormats.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// The preview source the input describes (see QNFuzzTextureInput.h).
TQNUnrealTextureSourceData PreviewSource(const std::uint8_t* Data, int Width, int Height,
                                         const TQNPaletteColors& Palette, QByteArrayView Pixels)
{
    TQNUnrealTextureSourceData source;
    // Byte 5 drives the preview's class, size mode, dependencies and format. Its bits 0 and 1 are
    // the same masked and alpha flags the plain decode uses.
    const std::uint8_t flags = Data[5];
    source.mTextureClassName = QString::fromLatin1(kQNFuzzPreviewClasses[(flags >> 2) & 3]);
    // Unless bit 4 is set, each side is 8 shifted by the decoded size modulo 4, giving 8, 16, 32
    // or 64: a width of 513 gives 513 % 4 = 1 and so 16.
    source.mWidth = (flags & 0x10) ? Width : 8 << (Width % 4);
    source.mHeight = (flags & 0x10) ? Height : 8 << (Height % 4);
    source.mUClamp = Data[1];
    source.mVClamp = Data[3];
    source.mPalette = Palette;
    source.mPixelData = Pixels.toByteArray();
    // Pixels and trailing data share the same bytes. Sparks are read from the start while
    // properties and drops are taken from the end.
    source.mTrailingData = source.mPixelData;
    source.bMasked = flags & 1;
    source.bAlphaTexture = flags & 2;
    if (flags & 0x40) // the texture's own format, mostly one a preview refuses
        source.mFormat = kQNFuzzTextureFormats[Data[0] % std::size(kQNFuzzTextureFormats)];
    qsizetype end = Pixels.size();
    // Each call claims Count bytes ending at the current end and moves end down, or returns null
    // when fewer remain. With 27 bytes the first property takes bytes 22 to 26 and the second
    // takes 17 to 21.
    auto take = [&](qsizetype Count) -> const std::uint8_t* {
        if (end < Count)
            return nullptr;
        end -= Count;
        return reinterpret_cast<const std::uint8_t*>(Pixels.data()) + end;
    };
    for (const char* name : kQNFuzzPreviewProperties) {
        const std::uint8_t* bytes = take(kQNFuzzPreviewPropertySize);
        // Running out during the properties ends the source there, so drops are read only after
        // all 21 property slots are consumed.
        if (!bytes)
            return source;
        static constexpr int kTypes[] = {uptNone, uptByte, uptInt, uptFloat};
        const int type = kTypes[bytes[0] % 4];
        // An absent selector still uses up its five bytes, so the following names keep their
        // positions.
        if (type == uptNone)
            continue;
        TQNUnrealSerializedProperty& property = source.mProperties.emplace_back();
        property.mName = QString::fromLatin1(name);
        property.mPropertyType = type;
        // A byte property keeps the first value byte, and int and float keep all four. The flag
        // comes from bit 0 of that first byte.
        property.mData = QByteArray(reinterpret_cast<const char*>(bytes + 1), type == uptByte ? 1 : 4);
        property.bBooleanValue = bytes[1] & 1;
    }
    for (int i = 0; i < kQNFuzzPreviewMaxDrops; ++i) {
        const std::uint8_t* bytes = take(kQNFuzzPreviewDropSize);
        if (!bytes)
            break;
        TQNUnrealSerializedProperty& property = source.mProperties.emplace_back();
        property.mName = QStringLiteral("Drops");
        property.mPropertyType = uptStruct;
        // Little-endian index: bytes 02 01 give 0x0102 = 258.
        property.mArrayIndex = bytes[0] | bytes[1] << 8;
        property.mData = QByteArray(reinterpret_cast<const char*>(bytes + 2), 8);
    }
    return source;
}

void RunPreview(const std::uint8_t* Data, int Width, int Height, const TQNPaletteColors& Palette, QByteArrayView Pixels)
{
    const TQNUnrealTextureSourceData source = PreviewSource(Data, Width, Height, Palette, Pixels);
    // The dependency is a copy of the source renamed to the class Texture. Unless bit 5 is set, it
    // is passed for both dependency arguments.
    TQNUnrealTextureSourceData dependency = source;
    dependency.mTextureClassName = QStringLiteral("Texture");
    const TQNUnrealTextureSourceData* dependencies = (Data[5] & 0x20) ? nullptr : &dependency;
    std::unique_ptr<TQNProceduralTexturePreview> preview;
    QString error;
    // Byte 6 (the palette size) halved gives the fourth argument, 0 to 127.5.
    if (!TryCreateProceduralTexturePreview(&source, dependencies, dependencies, Data[6] / 2.0, preview, error)) {
        if (preview)
            std::abort(); // a refusal leaves no preview
        return;
    }
    TQNBitmap32 bitmap;
    for (int frame = 0; frame < 24; ++frame) {
        // Even frames call Advance and odd frames call TickFrame. The step cycles through header
        // bytes 0 to 6, up to 255/128 and 255/64 respectively.
        const std::uint8_t step = Data[frame % kQNFuzzTextureHeaderSize];
        if (frame % 2)
            preview->TickFrame(step / 64.0f);
        else
            preview->Advance(step / 128.0);
    }
    preview->RenderToBitmap(&bitmap);
    // A rendered bitmap whose size differs from the preview's is a finding.
    if (bitmap.Width() != preview->Width() || bitmap.Height() != preview->Height())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    // Inputs shorter than the seven-byte header are ignored.
    if (Size < std::size_t(kQNFuzzTextureHeaderSize))
        return 0;
    const int format = kQNFuzzTextureFormats[Data[0] % std::size(kQNFuzzTextureFormats)];
    // Little-endian 16 bits modulo 16384: bytes FF FF give 65535 % 16384 = 16383.
    const int width = (Data[1] | Data[2] << 8) % 16384;
    const int height = (Data[3] | Data[4] << 8) % 16384;
    const bool bMasked = Data[5] & 1;
    const bool bAlphaTexture = Data[5] & 2;
    std::size_t offset = kQNFuzzTextureHeaderSize;
    TQNPaletteColors palette;
    // Up to Data[6] colours are read, stopping at the last whole four-byte colour. Whatever
    // follows is the pixel data, possibly empty.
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

    // The count is taken in 64 bits from the unclamped width and height.
    const std::int64_t pixelCount = std::int64_t(width) * height;
    std::vector<TRgba8> rgba;
    std::vector<std::uint8_t> values;
    QString error;
    // The top bit of byte 5 picks the RGBA32_S preview mode. The results and error text of these
    // three decoders are not checked; only crashes and sanitizer reports count.
    DecodeRgba32SToRgba8(pixels, pixelCount, TRgba32SPreviewMode(Data[5] >> 7), rgba, error);
    DecodeMonoToMask(pixels, pixelCount, values, error);
    DecodeMonoToP8(pixels, pixelCount, values, error);

    // The preview reuses the header, palette and pixel bytes already split off above.
    RunPreview(Data, width, height, palette, pixels);
    return 0;
}
