/*
 * Names texture formats and works out the sizes of procedural textures. UnrealTextureFormatName
 * maps a format number to a display name through a fixed table.
 * TryResolveProceduralTextureDimensions fills in missing dimensions from a texture's size, clamp
 * and bits properties, then checks that both dimensions lie in the range the procedural previews
 * accept.
 */
#include "QNUnrealTextureData.h"

#include <QStringList>

#include <array>

namespace {

// Unreal 227's names of the texture formats, by number.
// clang-format off
constexpr std::array<const char*, 123> kFormatNames = {
    "P8", "BGRA8_LM", "R5G6B5", "BC1/DXT1", "RGB8", "BGRA8", "BC2/DXT3", "BC3/DXT5", "BC4", "BC4_S",
    "BC5", "BC5_S", "BC7", "BC6H_S", "BC6H", "RGBA16", "RGBA16_S", "RGBA32", "RGBA32_S", "MONO",
    "UNCOMPRESSED", "UNCOMPRESSED_LOW", "UNCOMPRESSED_HIGH", "COMPRESSED", "COMPRESSED_LOW",
    "COMPRESSED_HIGH", "BC1_PA", "R8", "R8_S", "R16", "R16_S", "R32", "R32_S", "RG8", "RG8_S",
    "RG16", "RG16_S", "RG32", "RG32_S", "RGB8_S", "RGB16", "RGB16_S", "RGB32", "RGB32_S", "RGBA8",
    "RGBA8_S", "R16_F", "R32_F", "RG16_F", "RG32_F", "RGB16_F", "RGB32_F", "RGBA16_F", "RGBA32_F",
    "ETC1", "ETC2", "ETC2_PA", "ETC2_RGB_EAC_A", "EAC_R", "EAC_R_S", "EAC_RG", "EAC_RG_S",
    "ASTC_4x4", "ASTC_5x4", "ASTC_5x5", "ASTC_6x5", "ASTC_6x6", "ASTC_8x5", "ASTC_8x6", "ASTC_8x8",
    "ASTC_10x5", "ASTC_10x6", "ASTC_10x8", "ASTC_10x10", "ASTC_12x10", "ASTC_12x12", "ASTC_3x3x3",
    "ASTC_4x3x3", "ASTC_4x4x3", "ASTC_4x4x4", "ASTC_5x4x4", "ASTC_5x5x4", "ASTC_5x5x5", "ASTC_6x5x5",
    "ASTC_6x6x5", "ASTC_6x6x6", "PVRTC1_2BPP", "PVRTC1_4BPP", "PVRTC2_2BPP", "PVRTC2_4BPP", "R8_UI",
    "R8_I", "R16_UI", "R16_I", "R32_UI", "R32_I", "RG8_UI", "RG8_I", "RG16_UI", "RG16_I", "RG32_UI",
    "RG32_I", "RGB8_UI", "RGB8_I", "RGB16_UI", "RGB16_I", "RGB32_UI", "RGB32_I", "RGBA8_UI",
    "RGBA8_I", "RGBA16_UI", "RGBA16_I", "RGBA32_UI", "RGBA32_I", "ARGB8", "ABGR8", "RGB10A2",
    "RGB10A2_UI", "RGB10A2_LM", "RGB9E5", "P8_RGB9E5", "R1", "NODATA",
};
// clang-format on

bool IsPowerOfTwoFrom8To256(int Value)
{
    // Uses the single-bit test for a power of two; example: 64 passes, while 96 fails because 96 &
    // 95 is 64.
    return Value >= 8 && Value <= 256 && (Value & (Value - 1)) == 0;
}

const TQNUnrealSerializedProperty* FindLast(const TQNUnrealPropertyList& Properties, const QString& AName)
{
    // Both dimension lookups go through this single call, so the rule for which tag of a name
    // counts is set in one place.
    return QNFindProperty(Properties, AName, 0, true);
}

// One dimension of a procedural texture from its size, clamp and bits properties.
int ResolveDimension(const TQNUnrealPropertyList& Properties, int Value, const QString& SizeName,
                     const QString& ClampName, const QString& BitsName)
{
    // A dimension already given (1 or more) is kept without looking at any property.
    if (Value >= 1)
        return Value;
    if (const TQNUnrealSerializedProperty* size = FindLast(Properties, SizeName))
        Value = size->AsInteger(0);
    if (Value < 1)
        if (const TQNUnrealSerializedProperty* clamp = FindLast(Properties, ClampName))
            Value = clamp->AsInteger(0);
    // Example: no VSize, VClamp 0 and VBits 6 give 1 << 6 = 64; VBits 9 is ignored and the value
    // stays below 1.
    if (Value < 1)
        if (const TQNUnrealSerializedProperty* bits = FindLast(Properties, BitsName)) {
            const int shift = bits->AsByte(0);
            if (shift >= 3 && shift <= 8)
                Value = 1 << shift;
        }
    return Value;
}

} // namespace

QString UnrealTextureFormatName(int AFormat)
{
    // Examples: -1 gives "UNKNOWN", 200 gives "TEXF_200" and -5 gives "TEXF_-5".
    if (AFormat >= 0 && AFormat < int(kFormatNames.size()))
        return QString::fromLatin1(kFormatNames[size_t(AFormat)]);
    if (AFormat == -1)
        return QStringLiteral("UNKNOWN");
    return QStringLiteral("TEXF_%1").arg(AFormat);
}

bool IsProceduralTextureClassName(const QString& AClassName)
{
    // Built once on the first call; the case-insensitive match lets "firetexture" count too.
    static const QStringList names = {QStringLiteral("FireTexture"), QStringLiteral("WaveTexture"),
                                      QStringLiteral("WetTexture"), QStringLiteral("IceTexture")};
    return names.contains(AClassName, Qt::CaseInsensitive);
}

bool TryResolveProceduralTextureDimensions(const TQNUnrealPropertyList& Properties, int& Width, int& Height)
{
    // Both dimensions are resolved before the check, so Width and Height are updated even when the
    // result is false.
    Width =
        ResolveDimension(Properties, Width, QStringLiteral("USize"), QStringLiteral("UClamp"), QStringLiteral("UBits"));
    Height = ResolveDimension(Properties, Height, QStringLiteral("VSize"), QStringLiteral("VClamp"),
                              QStringLiteral("VBits"));
    return IsPowerOfTwoFrom8To256(Width) && IsPowerOfTwoFrom8To256(Height);
}

bool TryResolveProceduralTextureDimensions(const TQNUnrealTextureSourceData* SourceData, int& Width, int& Height)
{
    // For nullptr, Width and Height are left as they were passed.
    return SourceData && TryResolveProceduralTextureDimensions(SourceData->mProperties, Width, Height);
}
