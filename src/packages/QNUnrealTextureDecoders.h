#pragma once
// Decoding of a texture mip's pixel bytes into a premultiplied 32-bit bitmap. Pure functions:
// no package, no state; safe on any thread. Each decoder checks that the pixel bytes cover the
// dimensions before it allocates the bitmap, so a hostile size cannot claim memory the data
// does not back. Failures raise EQNUnrealPackageError; the bitmap is then left empty.
//
// Every colour (R, G, B) with alpha A is stored as the bytes B', G', R', A with
// C' = (C * A + 127) div 255.

#include "QNBitmap32.h"
#include "QNUnrealTextureData.h"

#include <QByteArrayView>

// Decodes Width x Height pixels (each 0 .. 16383) of the given format into Bitmap and tells
// whether the result carries alpha. Every decoder refuses more than kQNMaxDecodedTexturePixels
// pixels before it allocates anything. Formats: 0 P8, 3 DXT1, 4 RGB8, 5 (bytes R, G, B, A),
// 18 RGBA32_S, 19 MONO; any other raises "Unsupported Unreal texture format: %d". bMasked makes
// palette index 0 transparent; bAlphaTexture takes palette alpha as it is stored.
void DecodeTexture(int Format, QByteArrayView PixelData, int Width, int Height, const TQNPaletteColors& Palette,
                   bool bMasked, bool bAlphaTexture, TQNBitmap32& Bitmap, bool& bHasAlpha);

void DecodeP8(QByteArrayView PixelData, int Width, int Height, const TQNPaletteColors& Palette, bool bMasked,
              bool bAlphaTexture, TQNBitmap32& Bitmap);
void DecodeDXT1(QByteArrayView PixelData, int Width, int Height, TQNBitmap32& Bitmap, bool& bHasAlpha);
void DecodeRGB8(QByteArrayView PixelData, int Width, int Height, TQNBitmap32& Bitmap);
void DecodeRGBA8(QByteArrayView PixelData, int Width, int Height, TQNBitmap32& Bitmap);
void DecodeRGBA32S(QByteArrayView PixelData, int Width, int Height, TQNBitmap32& Bitmap);
void DecodeMono(QByteArrayView PixelData, int Width, int Height, const TQNPaletteColors& Palette, bool bMasked,
                bool bAlphaTexture, TQNBitmap32& Bitmap);
