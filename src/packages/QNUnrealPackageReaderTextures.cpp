// The texture loaders of TQNUnrealPackageReader: palettes, the mip-map walk, decoding and the
// raw sources of procedural textures.

#include "QNUnrealPackageReader.h"

#include "QNMessageName.h"
#include "QNUnrealTextureDecoders.h"


namespace {

// Caps for counts read from the package. Each is passed to CheckCount before any loop or
// allocation depends on it.
constexpr int kMaxMipMapCount = 64;
constexpr int kMaxPaletteColorCount = 4096;
// Texture sizes are 14-bit fields; the bits above carry nothing.
constexpr std::uint32_t kTextureSizeMask = 0x3FFF;
// The mip entries of packages from this version on carry the absolute offset of their size fields.
constexpr int kFirstVersionWithMipOffsets = 63;

} // namespace

// Fills Colors from a Palette export. It returns false with Colors empty when the index is zero,
// negative or out of range, or when the export is not of class Palette. It returns true only when
// at least one colour was read.
bool TQNUnrealPackageReader::ReadPalette(int PaletteObjectIndex, TQNPaletteColors& Colors)
{
    Colors.clear();
    // Only an exported palette is read; an imported one (a negative index) is not followed.
    if (PaletteObjectIndex <= 0 || PaletteObjectIndex > int(mExports.size()))
        return false;
    // Object indices count exports from 1, so object index 1 is mExports[0].
    const int exportIndex = PaletteObjectIndex - 1;
    if (GetExportClassName(exportIndex).compare(QLatin1String("Palette"), Qt::CaseInsensitive) != 0)
        return false;
    const std::unique_ptr<TQNStream> stream = CreateExportStream(exportIndex);
    SkipStateFrame(*stream, mExports[size_t(exportIndex)]);
    TQNTextureProperties unused;
    ReadProperties(*stream, unused, false, nullptr);
    const std::int32_t count = ReadCompactIndex(*stream);
    CheckCount(QStringLiteral("palette color"), count, kMaxPaletteColorCount);
    // Each colour is a u32, so 256 colours need 1024 bytes. The range is checked before the
    // resize, so a truncated palette throws instead of allocating.
    CheckStreamRange(*stream, QStringLiteral("the palette colors"), stream->Position(), std::int64_t(count) * 4);
    Colors.resize(size_t(count));
    for (std::uint32_t& colour : Colors)
        colour = ReadCardinal(*stream);
    // A count of zero passes both checks but still yields false.
    return !Colors.empty();
}

// Walks the mip list once for three callers. Each entry holds an optional absolute offset (version
// 63 on), a compact data size, the data, then USize, VSize and a u16. A mip is readable when both
// sizes and its data are non-zero, and Width/Height come from the first readable one. In All mode
// a mip that has sizes but no data sets them for the time being. It returns whether a readable mip
// was found.
bool TQNUnrealPackageReader::WalkMipMaps(TQNStream& AStream, const TQNPackageExportEntry& ExportEntry, TMipWalk Walk,
                                         int& Width, int& Height, QByteArray* PixelData, QByteArray* TrailingData) const
{
    Width = 0;
    Height = 0;
    const int mipCount = ReadByte(AStream);
    CheckCount(QStringLiteral("texture mipmap"), mipCount, kMaxMipMapCount);
    bool found = false;
    bool sized = false;
    for (int mip = 0; mip < mipCount; ++mip) {
        std::int64_t sizeFieldsOffset = 0;
        if (mVersion >= kFirstVersionWithMipOffsets)
            sizeFieldsOffset = std::int64_t(ReadCardinal(AStream)) - ExportEntry.SerialOffset;
        const std::int32_t dataSize = ReadCompactIndex(AStream);
        if (dataSize < 0)
            QNThrowPackageError(QStringLiteral("A texture has a negative mipmap size."));
        const std::int64_t dataOffset = AStream.Position();
        if (mVersion < kFirstVersionWithMipOffsets)
            sizeFieldsOffset = dataOffset + dataSize;
        CheckStreamRange(AStream, QStringLiteral("a texture mipmap"), dataOffset, dataSize);
        // Ten bytes covers the two u32 sizes and the u16 read below.
        CheckStreamRange(AStream, QStringLiteral("texture mipmap metadata"), sizeFieldsOffset, 10);
        AStream.SetPosition(sizeFieldsOffset);
        // Only the low 14 bits count, so a stored 0x4100 reads as 256.
        const int uSize = int(ReadCardinal(AStream) & kTextureSizeMask);
        const int vSize = int(ReadCardinal(AStream) & kTextureSizeMask);
        ReadWord(AStream); // UBits and VBits, not used
        // The size fields end the entry, so this is where the next mip begins.
        const std::int64_t nextMip = AStream.Position();
        const bool readable = uSize > 0 && vSize > 0 && dataSize > 0;
        // Once a mip is found, later mips are only stepped over; All mode still needs the stream
        // at the end for the trailing data. A mip without data is taken only in All mode, and only
        // when nothing has set the size yet.
        if (found || !(readable || (Walk == TMipWalk::All && !sized && uSize > 0 && vSize > 0)))
            continue;
        Width = uSize;
        Height = vSize;
        sized = true;
        if (!readable)
            continue; // sized from a mip without data, until a readable one comes
        found = true;
        if (Walk == TMipWalk::FirstSize)
            return true;
        PixelData->resize(dataSize);
        // The stream sits after the size fields, so it goes back to the data before copying.
        AStream.SetPosition(dataOffset);
        ReadBuffer(AStream, PixelData->data(), dataSize);
        if (Walk == TMipWalk::FirstPixels)
            return true;
        // Returns to the end of this entry, so the next mip is parsed from the right place.
        AStream.SetPosition(nextMip);
    }
    // FirstSize and FirstPixels reach this point only when no mip was readable.
    if (Walk != TMipWalk::All)
        return false;
    // Everything after the last mip is kept as trailing data, up to the export size cap.
    const std::int64_t left = AStream.BytesLeft();
    if (left > kQNMaxExportSerialSize)
        QNThrowPackageError(QStringLiteral("Texture trailing data exceeds the supported size."));
    TrailingData->resize(qsizetype(left));
    ReadBuffer(AStream, TrailingData->data(), left);
    // Trailing data is read even when no mip was readable, and Width/Height may then hold the
    // sizes of a mip without data.
    return found;
}

bool TQNUnrealPackageReader::ReadFirstMipMap(TQNStream& AStream, const TQNPackageExportEntry& ExportEntry, int& Width,
                                             int& Height, QByteArray& PixelData) const
{
    return WalkMipMaps(AStream, ExportEntry, TMipWalk::FirstPixels, Width, Height, &PixelData, nullptr);
}

bool TQNUnrealPackageReader::ReadFirstMipMapSize(TQNStream& AStream, const TQNPackageExportEntry& ExportEntry,
                                                 int& Width, int& Height) const
{
    return WalkMipMaps(AStream, ExportEntry, TMipWalk::FirstSize, Width, Height, nullptr, nullptr);
}

bool TQNUnrealPackageReader::ReadTextureMipMaps(TQNStream& AStream, const TQNPackageExportEntry& ExportEntry,
                                                int& Width, int& Height, QByteArray& PixelData,
                                                QByteArray& TrailingData) const
{
    return WalkMipMaps(AStream, ExportEntry, TMipWalk::All, Width, Height, &PixelData, &TrailingData);
}

// Opens a texture export and reads its properties with the texture fields filled in. It also loads
// the palette those properties name. It returns the export index with the stream at the mip list,
// or -1 with ErrorText set. A palette that cannot be read is ignored and leaves Palette empty.
int TQNUnrealPackageReader::OpenTextureExport(const QString& AObjectPath, std::unique_ptr<TQNStream>& Stream,
                                              TQNTextureProperties& Properties, TQNPaletteColors& Palette,
                                              TQNUnrealPropertyList* AllProperties, QString& ErrorText)
{
    const int exportIndex = FindTextureExport(AObjectPath);
    if (exportIndex < 0) {
        ErrorText = NotFoundText("Texture", AObjectPath);
        return -1;
    }
    Stream = CreateExportStream(exportIndex);
    SkipStateFrame(*Stream, mExports[size_t(exportIndex)]);
    ReadProperties(*Stream, Properties, true, AllProperties);
    ReadPalette(Properties.PaletteObjectIndex, Palette);
    return exportIndex;
}

bool TQNUnrealPackageReader::TryLoadTexture(const QString& AObjectPath, bool bMaskedVariant,
                                            std::unique_ptr<TQNUnrealTextureImage>& TextureImage, QString& ErrorText)
{
    TextureImage.reset();
    ErrorText.clear();
    return Guarded(TOutOfMemory::Report, ErrorText, [&] {
        std::unique_ptr<TQNStream> stream;
        TQNTextureProperties properties;
        TQNPaletteColors palette;
        const int exportIndex = OpenTextureExport(AObjectPath, stream, properties, palette, nullptr, ErrorText);
        if (exportIndex < 0)
            return false;
        int width = 0;
        int height = 0;
        QByteArray pixels;
        // Only the first readable mip is decoded; smaller mips are never read.
        if (!ReadFirstMipMap(*stream, mExports[size_t(exportIndex)], width, height, pixels)) {
            ErrorText = QStringLiteral("Texture \"%1\" has no readable mipmaps.").arg(QNMessageName(AObjectPath));
            return false;
        }
        auto image = std::make_unique<TQNUnrealTextureImage>();
        image->mFormat = properties.Format;
        image->mSourcePackageFileName = mFileName;
        image->mObjectPath = BuildObjectPath(exportIndex + 1);
        // The image is masked when the texture says so or when the caller asks for the masked
        // variant.
        image->bMasked = properties.bMasked || bMaskedVariant;
        bool bHasAlpha = false;
        DecodeTexture(properties.Format, pixels, width, height, palette, image->bMasked, properties.bAlphaTexture,
                      image->mBitmap, bHasAlpha);
        // Alpha is reported when the decoder found it, or when the texture is flagged alpha or
        // masked.
        image->bHasAlpha = bHasAlpha || properties.bAlphaTexture || image->bMasked;
        TextureImage = std::move(image);
        return true;
    });
}

bool TQNUnrealPackageReader::TryLoadTextureSource(const QString& AObjectPath,
                                                  std::unique_ptr<TQNUnrealTextureSourceData>& SourceData,
                                                  QString& ErrorText)
{
    SourceData.reset();
    ErrorText.clear();
    return Guarded(TOutOfMemory::Raise, ErrorText, [&] {
        auto data = std::make_unique<TQNUnrealTextureSourceData>();
        std::unique_ptr<TQNStream> stream;
        TQNTextureProperties properties;
        const int exportIndex =
            OpenTextureExport(AObjectPath, stream, properties, data->mPalette, &data->mProperties, ErrorText);
        if (exportIndex < 0)
            return false;
        const QString className = GetExportClassName(exportIndex);
        int width = 0;
        int height = 0;
        bool bReadable = false;
        // An export that ends right after its properties is not walked, so it counts as
        // unreadable.
        if (stream->BytesLeft() > 0)
            bReadable = ReadTextureMipMaps(*stream, mExports[size_t(exportIndex)], width, height, data->mPixelData,
                                           data->mTrailingData);
        // Without a readable mip only procedural classes can still succeed, taking their
        // dimensions from their properties.
        if (!bReadable) {
            if (!IsProceduralTextureClassName(className)) {
                ErrorText = QStringLiteral("Texture \"%1\" has no readable mipmaps.").arg(QNMessageName(AObjectPath));
                return false;
            }
            if (!TryResolveProceduralTextureDimensions(data.get(), width, height)) {
                ErrorText =
                    QStringLiteral(
                        "Procedural texture \"%1\" stores no pixel mipmap and has no valid USize/VSize metadata.")
                        .arg(QNMessageName(AObjectPath));
                return false;
            }
            data->mPixelData.clear();
        }
        data->mTextureClassName = className;
        data->mSourcePackageFileName = mFileName;
        data->mObjectPath = BuildObjectPath(exportIndex + 1);
        data->mFormat = properties.Format;
        data->mWidth = width;
        data->mHeight = height;
        // Defaults to the width, and values outside 1..width fall back to it. With width 256, a
        // UClamp of 0 or 300 gives 256, while 64 is kept. VClamp follows the same rule with the
        // height.
        data->mUClamp = data->GetIntegerProperty(QStringLiteral("UClamp"), width);
        if (data->mUClamp < 1 || data->mUClamp > width)
            data->mUClamp = width;
        data->mVClamp = data->GetIntegerProperty(QStringLiteral("VClamp"), height);
        if (data->mVClamp < 1 || data->mVClamp > height)
            data->mVClamp = height;
        data->bMasked = properties.bMasked;
        data->bAlphaTexture = properties.bAlphaTexture;
        SourceData = std::move(data);
        return true;
    });
}

// Looks up the class name only, without reading the export's data. An empty class name counts as a
// failure, and the output is cleared on every failure.
bool TQNUnrealPackageReader::TryGetTextureClassName(const QString& AObjectPath, QString& TextureClassName,
                                                    QString& ErrorText)
{
    TextureClassName.clear();
    ErrorText.clear();
    const bool bFound = Guarded(TOutOfMemory::Raise, ErrorText, [&] {
        const int exportIndex = FindTextureExport(AObjectPath);
        if (exportIndex < 0) {
            ErrorText = NotFoundText("Texture", AObjectPath);
            return false;
        }
        TextureClassName = GetExportClassName(exportIndex);
        if (TextureClassName.isEmpty()) {
            ErrorText =
                QStringLiteral("Texture \"%1\" has no readable native class name.").arg(QNMessageName(AObjectPath));
            return false;
        }
        return true;
    });
    if (!bFound)
        TextureClassName.clear();
    return bFound;
}

// Resets every output before the lookup, then reads the metadata by export index.
bool TQNUnrealPackageReader::TryGetTextureMetadata(const QString& AObjectPath, int& Width, int& Height,
                                                   QString& TextureClassName, int& TextureFormat, QString& ErrorText)
{
    Width = 0;
    Height = 0;
    TextureClassName.clear();
    TextureFormat = -1;
    ErrorText.clear();
    const int exportIndex = FindTextureExport(AObjectPath);
    if (exportIndex < 0) {
        ErrorText = NotFoundText("Texture", AObjectPath);
        return false;
    }
    return TryGetTextureMetadataByExportIndex(exportIndex, Width, Height, TextureClassName, TextureFormat, ErrorText);
}

// Reads the class, format and size of a texture without decoding it. ReadFirstMipMapSize stops at
// the first readable mip. Procedural classes fall back to dimensions taken from the property list.
// Every failure throws inside Guarded, so the outputs are cleared on any false return.
bool TQNUnrealPackageReader::TryGetTextureMetadataByExportIndex(int ExportIndex, int& Width, int& Height,
                                                                QString& TextureClassName, int& TextureFormat,
                                                                QString& ErrorText)
{
    auto clear = [&] {
        Width = 0;
        Height = 0;
        TextureClassName.clear();
        TextureFormat = -1;
    };
    clear();
    ErrorText.clear();
    const bool bRead = Guarded(TOutOfMemory::Report, ErrorText, [&] {
        if (ExportIndex < 0 || ExportIndex >= int(mExports.size()))
            QNThrowPackageError(QStringLiteral("Invalid Unreal texture export index."));
        TextureClassName = GetExportClassName(ExportIndex);
        if (!IsTextureClassName(TextureClassName))
            QNThrowPackageError(QStringLiteral("Export #%1 is \"%2\", not Texture.")
                                    .arg(ExportIndex)
                                    .arg(QNMessageName(TextureClassName)));
        const std::unique_ptr<TQNStream> stream = CreateExportRangeStream(ExportIndex);
        const TQNPackageExportEntry& entry = mExports[size_t(ExportIndex)];
        SkipStateFrame(*stream, entry);
        TQNTextureProperties properties;
        TQNUnrealPropertyList list;
        ReadProperties(*stream, properties, true, &list);
        TextureFormat = properties.Format;
        if (stream->BytesLeft() > 0 && ReadFirstMipMapSize(*stream, entry, Width, Height))
            return true;
        Width = 0;
        Height = 0;
        if (IsProceduralTextureClassName(TextureClassName)) {
            if (TryResolveProceduralTextureDimensions(list, Width, Height))
                return true;
            QNThrowPackageError(QStringLiteral("Procedural texture \"%1\" has no readable dimensions.")
                                    .arg(QNMessageName(GetExportObjectReferenceByIndex(ExportIndex))));
        }
        // Reached by a non-procedural texture with no readable mip.
        QNThrowPackageError(QStringLiteral("Texture \"%1\" has no readable mipmaps.")
                                .arg(QNMessageName(GetExportObjectReferenceByIndex(ExportIndex))));
    });
    if (!bRead)
        clear();
    return bRead;
}

// Returns only the size; the class name and format are read but discarded.
bool TQNUnrealPackageReader::TryGetTextureSize(const QString& AObjectPath, int& Width, int& Height, QString& ErrorText)
{
    QString className;
    int format = -1;
    return TryGetTextureMetadata(AObjectPath, Width, Height, className, format, ErrorText);
}
