#pragma once
// What the texture loaders of a package reader give: a decoded image, or the raw source of a
// texture (pixels of its first readable mip, palette, properties, trailing data) for the
// procedural previews. Plain values owned by whoever received them.

#include "QNBitmap32.h"
#include "QNUnrealObjectData.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Texture format numbers the decoders read; the others are only named.
enum TQNUnrealTextureFormat : int {
    utfP8 = 0,
    utfDXT1 = 3,
    utfRGB8 = 4,
    utfBGRA8 = 5,
    utfRGBA32S = 18,
    utfMono = 19,
};

// The most pixels a texture is decoded to: 8192 x 8192, a 256 MiB bitmap. The largest textures
// games use (4096 x 4096) fit well below it, while the 14-bit size fields could claim 16383 x
// 16383, over a gigabyte, from a few megabytes of run-length coded data.
constexpr std::int64_t kQNMaxDecodedTexturePixels = std::int64_t(8192) * 8192;

// Palette colours as stored: R | G << 8 | B << 16 | A << 24.
using TQNPaletteColors = std::vector<std::uint32_t>;

// The display name of a format number: the Unreal 227 names for 0 to 122, "UNKNOWN" for -1,
// "TEXF_<number>" for anything else.
QString UnrealTextureFormatName(int AFormat);

// FireTexture, WaveTexture, WetTexture or IceTexture, case ignored.
bool IsProceduralTextureClassName(const QString& AClassName);

// A decoded texture: its first readable mip as a premultiplied 32-bit bitmap.
class TQNUnrealTextureImage {
public:
    TQNBitmap32 mBitmap;
    int mFormat = utfP8;
    QString mSourcePackageFileName;
    QString mObjectPath;
    bool bMasked = false; // the effective masked flag: the texture's own or the masked variant asked for
    bool bHasAlpha = false;
};

// The raw data of a texture, from which procedural previews animate. Unlike
// TQNUnrealObjectData, the last tag of a name and index counts.
class TQNUnrealTextureSourceData : public TQNUnrealPropertyOwner<true> {
public:
    QString mTextureClassName;
    QString mSourcePackageFileName;
    QString mObjectPath;
    int mFormat = utfP8;
    int mWidth = 0;
    int mHeight = 0;
    int mUClamp = 0;
    int mVClamp = 0;
    QByteArray mPixelData; // the first readable mip; empty for a procedural texture without one
    TQNPaletteColors mPalette;
    QByteArray mTrailingData; // behind the last mip: a procedural texture's own fields
    bool bMasked = false;
    bool bAlphaTexture = false;
};

// Fills each dimension below 1 of a procedural texture from its properties (last tag wins):
// "USize" ("VSize"), else "UClamp" ("VClamp"), else 1 << "UBits" ("VBits") when that lies in
// 3 .. 8. True only when both dimensions end as powers of two from 8 to 256.
bool TryResolveProceduralTextureDimensions(const TQNUnrealPropertyList& Properties, int& Width, int& Height);
// The same on a source's properties; false for nullptr.
bool TryResolveProceduralTextureDimensions(const TQNUnrealTextureSourceData* SourceData, int& Width, int& Height);
