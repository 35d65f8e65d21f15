/*
 * Decodes the two Unreal 227 texture formats from raw byte arrays. RGBA32_S is reduced to one
 * TRgba8 per pixel, either clamping negative values or biasing the signed range. MONO is expanded
 * to one byte per pixel, as a 0/1 mask or as palette indices. The MONO header is checked in
 * DecodeMonoValues before the output is allocated, and DecodeMonoBits then fills the prepared
 * buffer. Input errors are reported through MakeError. The per-pixel readers raise
 * EQNUnrealPackageError instead.
 */
#include "uUnreal227TextureFormats.h"

#include "QNUnrealPackageError.h"
#include "QNUnrealTextureData.h"

#include <algorithm>
#include <limits>

namespace {

// Pixel counts are capped at this value so that byte sizes and the size_t casts stay within 32-bit
// signed range.
constexpr std::int64_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();

std::uint8_t ByteAt(QByteArrayView Data, std::int64_t Index)
{
    // Does no bounds check of its own, so every caller must keep Index inside Data.
    return std::uint8_t(Data[qsizetype(Index)]);
}

// Fills Values (already sized to PixelCount, all 0) with 1 for every set pixel.
bool DecodeMonoBits(QByteArrayView Data, std::int64_t PixelCount, std::vector<std::uint8_t>& Values, QString& ErrorText)
{
    const std::int64_t size = Data.size();
    // A non-zero first header byte selects the bit mask, whose bits start after the two header
    // bytes. For example, pixel 10 is bit 2 of byte 3.
    if (ByteAt(Data, 0) != 0) {
        // Bit mask, least significant bit first.
        for (std::int64_t i = 0; i < PixelCount; ++i)
            Values[size_t(i)] = (ByteAt(Data, 2 + i / 8) >> (i % 8)) & 1;
        return true;
    }
    // Run list: each byte is a run of (b & 0x7F) pixels, set when bit 7 is on.
    std::int64_t pixel = 0;
    std::int64_t offset = 2;
    while (pixel < PixelCount) {
        // The size check before allocation only ensures that maximal runs could cover the image,
        // so a run list can still end early and each read is checked.
        if (offset >= size)
            return MakeError(QStringLiteral("TEXF_MONO: обрезанный RLE-поток."), ErrorText);
        const std::uint8_t run = ByteAt(Data, offset++);
        const std::int64_t length = run & 0x7F;
        if (length == 0)
            return MakeError(QStringLiteral("TEXF_MONO: RLE-серия нулевой длины."), ErrorText);
        // The last run may reach past PixelCount; the excess is dropped.
        const std::int64_t end = std::min(PixelCount, pixel + length);
        // Unset runs are skipped because Values was zero-filled beforehand.
        if (run & 0x80)
            std::fill(Values.begin() + pixel, Values.begin() + end, std::uint8_t(1));
        pixel = end;
    }
    return true;
}

bool DecodeMonoValues(QByteArrayView Data, std::int64_t PixelCount, std::vector<std::uint8_t>& Values,
                      QString& ErrorText)
{
    Values.clear();
    ErrorText.clear();
    if (PixelCount <= 0)
        return MakeError(QStringLiteral("TEXF_MONO: число пикселей равно нулю."), ErrorText);
    if (Data.size() < 2)
        return MakeError(QStringLiteral("TEXF_MONO: отсутствует двухбайтовый заголовок."), ErrorText);
    if (PixelCount > std::min(kMaxInt32, kQNMaxDecodedTexturePixels))
        return MakeError(QStringLiteral("TEXF_MONO: число пикселей слишком велико."), ErrorText);
    const std::int64_t coded = Data.size() - 2;
    if (ByteAt(Data, 0) != 0) {
        // The mask is rounded up to whole bytes; for example, 10 pixels need 2 coded bytes.
        if (coded < (PixelCount + 7) / 8)
            return MakeError(QStringLiteral("TEXF_MONO: обрезанная битовая маска."), ErrorText);
    } else if (coded * 127 < PixelCount) {
        // Each run byte covers at most 127 pixels: data this short cannot cover the image, so
        // it is refused before the output is allocated.
        return MakeError(QStringLiteral("TEXF_MONO: обрезанный RLE-поток."), ErrorText);
    }
    // The zero fill is required, since DecodeMonoBits writes only the set pixels.
    Values.assign(size_t(PixelCount), 0);
    if (!DecodeMonoBits(Data, PixelCount, Values, ErrorText)) {
        // Cleared so that a failed decode leaves Values empty, as the header promises.
        Values.clear();
        return false;
    }
    return true;
}

// LinearUnitToByteEngineStyle(SNorm32ToDoubleClamped(Value)) in integers: Floor(Value * 256 /
// 2147483647) for positive values. Equal to the floating-point form for every Value: a
// quotient never lies closer than 1 / 2147483647 to a whole number (the divisor is odd), far
// more than the double's rounding error, so both floors agree.
inline std::uint8_t ClampedSNormToByte(std::int32_t Value)
{
    // Selects rather than branches: texel values are close to random for the branch predictor.
    const std::int64_t positive = Value > 0 ? Value : 0;
    // The product fits in 64 bits (at most 2^31 * 256). For example, 1073741824 gives 128, and
    // 2147483647 gives 256, which is clamped to 255.
    const std::int64_t scaled = positive * 256 / 2147483647;
    return std::uint8_t(std::min<std::int64_t>(scaled, 255));
}

} // namespace

bool MakeError(const QString& Text, QString& ErrorText)
{
    ErrorText = Text;
    return false;
}

std::int32_t ReadInt32LE(QByteArrayView Data, std::int64_t Offset)
{
    if (Offset < 0 || Offset > std::int64_t(Data.size()) - 4)
        throw EQNUnrealPackageError(QStringLiteral("ReadInt32LE: смещение находится за пределами буфера."));
    // Bytes are joined as unsigned values so the shifts stay well defined, and the final cast
    // restores the sign.
    return std::int32_t(std::uint32_t(ByteAt(Data, Offset)) | std::uint32_t(ByteAt(Data, Offset + 1)) << 8 |
                        std::uint32_t(ByteAt(Data, Offset + 2)) << 16 | std::uint32_t(ByteAt(Data, Offset + 3)) << 24);
}

double SNorm32ToDoubleRaw(std::int32_t Value)
{
    // For example, -2147483648 gives about -1.0000000005, which is why a clamped variant exists.
    return double(Value) / 2147483647.0;
}

double SNorm32ToDoubleClamped(std::int32_t Value)
{
    return std::clamp(SNorm32ToDoubleRaw(Value), -1.0, 1.0);
}

TRgbaDouble DecodeRgba32SPixel(QByteArrayView Data, std::int64_t Offset, bool bClampSNorm)
{
    // The whole 16-byte pixel is checked up front, before any channel is read.
    if (Offset < 0 || Offset > std::int64_t(Data.size()) - 16)
        throw EQNUnrealPackageError(QStringLiteral("DecodeRgba32SPixel: пиксель находится за пределами буфера."));
    auto channel = [&](std::int64_t At) {
        const std::int32_t value = ReadInt32LE(Data, At);
        return bClampSNorm ? SNorm32ToDoubleClamped(value) : SNorm32ToDoubleRaw(value);
    };
    // Channels are read in R, G, B, A order at offsets 0, 4, 8 and 12.
    return {channel(Offset), channel(Offset + 4), channel(Offset + 8), channel(Offset + 12)};
}

std::uint8_t LinearUnitToByteEngineStyle(double Value)
{
    // Clamped first, truncation is the floor; a NaN gives 0.
    const double scaled = Value * 256.0;
    // The negated comparison also catches NaN, because every comparison with NaN is false.
    if (!(scaled > 0.0))
        return 0;
    // For example, 0.5 gives 128, and 0.999 gives 255.74, which truncates to 255.
    return scaled >= 255.0 ? 255 : std::uint8_t(int(scaled));
}

bool DecodeRgba32SToRgba8(QByteArrayView Data, std::int64_t PixelCount, TRgba32SPreviewMode PreviewMode,
                          std::vector<TRgba8>& Pixels, QString& ErrorText)
{
    Pixels.clear();
    ErrorText.clear();
    if (PixelCount <= 0)
        return MakeError(QStringLiteral("TEXF_RGBA32_S: число пикселей равно нулю."), ErrorText);
    // Keeps PixelCount * 16 within 32-bit signed range.
    if (PixelCount > kMaxInt32 / 16)
        return MakeError(QStringLiteral("TEXF_RGBA32_S: переполнение размера."), ErrorText);
    if (std::int64_t(Data.size()) != PixelCount * 16)
        return MakeError(QStringLiteral("TEXF_RGBA32_S: размер данных не равен PixelCount * 16."), ErrorText);
    Pixels.resize(size_t(PixelCount));
    // Raw pointer reads are safe in bounds here because the exact size check above proves there
    // are 16 bytes for every pixel.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(Data.data());
    for (std::int64_t k = 0; k < PixelCount; ++k, bytes += 16) {
        std::uint8_t channels[4];
        for (int c = 0; c < 4; ++c) {
            const std::uint8_t* at = bytes + 4 * c;
            const auto value = std::int32_t(std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 |
                                            std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24);
            // In bias mode, -1 maps to 0, 0 maps to 128 and 1 maps to 255. The other mode sends
            // every non-positive value to 0.
            channels[c] = PreviewMode == pmBiasSignedRange
                              ? LinearUnitToByteEngineStyle(SNorm32ToDoubleClamped(value) * 0.5 + 0.5)
                              : ClampedSNormToByte(value);
        }
        Pixels[size_t(k)] = {channels[0], channels[1], channels[2], channels[3]};
    }
    return true;
}

bool DecodeMonoToMask(QByteArrayView Data, std::int64_t PixelCount, std::vector<std::uint8_t>& Mask, QString& ErrorText)
{
    return DecodeMonoValues(Data, PixelCount, Mask, ErrorText);
}

bool DecodeMonoToP8(QByteArrayView Data, std::int64_t PixelCount, std::vector<std::uint8_t>& Indices,
                    QString& ErrorText)
{
    if (!DecodeMonoValues(Data, PixelCount, Indices, ErrorText))
        return false;
    // The second header byte holds the palette index that set pixels take.
    const std::uint8_t index = ByteAt(Data, 1);
    for (std::uint8_t& value : Indices)
        value = value ? index : 0;
    return true;
}
