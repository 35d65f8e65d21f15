#pragma once
// Decoders of the two texture formats Unreal 227 added: RGBA32_S (four signed 32-bit channels
// per pixel) and MONO (one bit per pixel, as a bit mask or a run list). Pure functions over
// byte arrays; their error texts are Russian, as Unreal 227's tools word them.

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

struct TRgba8 {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 0;
};

struct TRgba32S {
    std::int32_t R = 0;
    std::int32_t G = 0;
    std::int32_t B = 0;
    std::int32_t A = 0;
};

struct TRgbaDouble {
    double R = 0.0;
    double G = 0.0;
    double B = 0.0;
    double A = 0.0;
};

enum TRgba32SPreviewMode {
    pmClampNegativeToZero, // negative channels show as 0
    pmBiasSignedRange,     // -1 .. 1 mapped onto 0 .. 1
};

// One TRgba8 per pixel. Data must hold exactly PixelCount * 16 bytes. False with a message
// for a zero pixel count, a size that overflows or a wrong data length; Pixels is then empty.
bool DecodeRgba32SToRgba8(QByteArrayView Data, std::int64_t PixelCount, TRgba32SPreviewMode PreviewMode,
                          std::vector<TRgba8>& Pixels, QString& ErrorText);

// One byte per pixel: 1 for a set pixel, else 0. Data is the two-byte header (coding, palette
// index of set pixels) and the coded pixels. False with a message on a zero pixel count or one
// above kQNMaxDecodedTexturePixels, a missing header or truncated or broken coded data; Mask is then empty. The output is
// allocated only once the data is long enough to cover PixelCount.
bool DecodeMonoToMask(QByteArrayView Data, std::int64_t PixelCount, std::vector<std::uint8_t>& Mask,
                      QString& ErrorText);
// As DecodeMonoToMask, with the header's palette index for set pixels and 0 for the others.
bool DecodeMonoToP8(QByteArrayView Data, std::int64_t PixelCount, std::vector<std::uint8_t>& Indices,
                    QString& ErrorText);

// Sets ErrorText and gives false.
bool MakeError(const QString& Text, QString& ErrorText);
// The little-endian signed value at Offset; raises EQNUnrealPackageError when the four bytes
// do not lie inside Data.
std::int32_t ReadInt32LE(QByteArrayView Data, std::int64_t Offset);
// Value / 2147483647, unclamped (the most negative value gives a little below -1).
double SNorm32ToDoubleRaw(std::int32_t Value);
// Value / 2147483647 clamped into -1 .. 1.
double SNorm32ToDoubleClamped(std::int32_t Value);
// The four channels at Offset, each divided by 2147483647 (and clamped when asked); raises
// EQNUnrealPackageError when the sixteen bytes do not lie inside Data.
TRgbaDouble DecodeRgba32SPixel(QByteArrayView Data, std::int64_t Offset, bool bClampSNorm);
// Floor(Value * 256) clamped into 0 .. 255: 1.0 gives 255, 0.5 gives 128, negatives 0.
std::uint8_t LinearUnitToByteEngineStyle(double Value);
