#pragma once
// Read-only access to one compiled package of the first-generation Unreal engine (.u, .utx,
// .uax, .umx, .unr, .dxr and the like, as Deus Ex and Unreal 227 write them): the header, the
// name, import and export tables, each export's serialized data as a stream, the tagged
// properties at the head of that data, object paths (Group.Name) and references
// (Texture'Package.Group.Name'), and the loaders of textures, fonts and sounds built on them.
//
// A package is outside input: every count, size and offset is checked against the bytes
// present before anything is read or allocated for it, in 64-bit arithmetic, and a broken or
// hostile file raises EQNUnrealPackageError with a sentence for the user (the Try... operations
// turn that into false and the message). The reader never writes to the file.
//
// Threads: none inside. A reader and the streams it hands out are used by one thread at a
// time (reads move the shared file position); every thread that reads packages builds its own
// readers. The tables are immutable once the constructor returns.

#include "QNPackageMemoryStreams.h"
#include "QNStream.h"
#include "QNUnrealObjectData.h"
#include "QNUnrealPackageError.h"
#include "QNUnrealSoundData.h"
#include "QNUnrealTextureData.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <vector>

class TQNGameFont;

constexpr std::uint32_t kQNUnrealPackageTag = 0x9E2A83C1u;
constexpr std::int64_t kQNUnrealPackageHeaderSize = 36;
// Largest name, export and import count accepted.
constexpr std::int64_t kQNMaxPackageTableCount = 1000000;
// Largest serialized size of an export (and of a sound payload or texture trailing data).
constexpr std::int64_t kQNMaxExportSerialSize = 0x20000000;
// Packages up to this size may be held whole in memory for range reads (a file of exactly
// this size qualifies).
constexpr std::int64_t QN_MEMORY_RANGE_CACHE_LIMIT = 134217728;
// Export flag: the serialized data begins with a state frame.
constexpr std::uint32_t kQNObjectFlagHasStack = 0x02000000u;

struct TQNPackageNameEntry {
    QString Name;
    std::uint32_t Flags = 0;
};

struct TQNPackageImportEntry {
    int ClassPackageNameIndex = 0;
    int ClassNameIndex = 0;
    int PackageIndex = 0; // object index of the outer object
    int ObjectNameIndex = 0;
};

struct TQNPackageExportEntry {
    int ClassIndex = 0; // object index of the class; 0 gives an empty class name
    int SuperIndex = 0;
    int GroupIndex = 0; // object index of the outer object; 0 is the package's top level
    int ObjectNameIndex = 0;
    std::uint32_t ObjectFlags = 0;
    int SerialSize = 0;   // 0 .. kQNMaxExportSerialSize, checked against the file
    int SerialOffset = 0; // absolute; 0 when SerialSize is 0
};

// Object indices, used by every cross reference: n > 0 is export n - 1, n < 0 is import
// -n - 1, 0 is nothing. Export indices (0-based) are what the public operations take.
class TQNUnrealPackageReader {
public:
    // Properties of a texture export that the loaders need; all zero by default (format P8).
    struct TQNTextureProperties {
        int Format = 0;
        int PaletteObjectIndex = 0;
        bool bMasked = false;
        bool bAlphaTexture = false;
    };

    // Opens the file read-only and reads its tables. Raises EQNUnrealPackageError ("Unreal
    // package was not found: <path>" for a missing file, or the format error), or
    // EQNFileOpenError when the file exists but cannot be opened; nothing stays open then.
    explicit TQNUnrealPackageReader(const QString& AFileName);
    // Reads a package held in memory (the bytes are shared, not copied); AFileName only names
    // it (package name, messages). Raises as above, except for the file errors.
    TQNUnrealPackageReader(const QByteArray& ABytes, const QString& AFileName);
    ~TQNUnrealPackageReader();

    TQNUnrealPackageReader(const TQNUnrealPackageReader&) = delete;
    TQNUnrealPackageReader& operator=(const TQNUnrealPackageReader&) = delete;

    const QString& FileName() const { return mFileName; }       // the expanded full path
    const QString& PackageName() const { return mPackageName; } // file name without folder and extension
    std::uint16_t Version() const { return mVersion; }
    std::uint16_t LicenseeVersion() const { return mLicenseeVersion; }
    std::uint32_t PackageFlags() const { return mPackageFlags; }

    // Loads the whole file into memory so that range streams created afterwards read from
    // memory (those created before keep reading the file). Nothing happens when already on;
    // the switch silently stays off for an empty file, one above 2^31 - 1 bytes, or without
    // bForce one above QN_MEMORY_RANGE_CACHE_LIMIT. Raises when the file cannot be read whole.
    void EnableMemoryBackedRangeReads(bool bForce);
    bool IsMemoryBackedRangeReadsEnabled() const { return bMemoryBackedRangeReads; }

    // Lookups by index never raise: a bad index gives the empty string, 0 or -1.
    int NameCount() const { return int(mNames.size()); }
    QString GetNameByIndex(int NameIndex) const { return GetName(NameIndex); }
    // The index of the first name equal to AName without regard to case; false (and -1) for
    // an empty or unknown name. A dictionary lookup.
    bool TryGetNameIndex(const QString& AName, int& NameIndex) const;

    int ExportCount() const { return int(mExports.size()); }
    int ImportCount() const { return int(mImports.size()); }
    const std::vector<TQNPackageNameEntry>& Names() const { return mNames; }
    const std::vector<TQNPackageImportEntry>& Imports() const { return mImports; }
    const std::vector<TQNPackageExportEntry>& Exports() const { return mExports; }

    int GetExportObjectIndex(int ExportIndex) const; // ExportIndex + 1, or 0
    QString GetExportObjectNameByIndex(int ExportIndex) const;
    QString GetExportObjectPathByIndex(int ExportIndex) const;
    QString GetExportObjectReferenceByIndex(int ExportIndex) const;
    QString GetExportClassNameByIndex(int ExportIndex) const;
    std::uint32_t GetExportObjectFlagsByIndex(int ExportIndex) const;
    int GetExportSerialSizeByIndex(int ExportIndex) const;
    // A new stream over the export's data, without copying it; the caller frees it before the
    // reader. Raises for a bad index or an export without data.
    std::unique_ptr<TQNStream> CreateExportDataStream(int ExportIndex) { return CreateExportRangeStream(ExportIndex); }
    // The export's data inside the package held in memory, valid as long as the reader, without
    // a stream or a copy; a null view while memory-backed range reads are off. Raises as
    // CreateExportDataStream for a bad index or an export without data.
    QByteArrayView ExportDataView(int ExportIndex) const;

    // For an export its class name, for an import the name of its class; empty for 0 or out of range.
    QString GetObjectClassNameByIndex(int ObjectIndex) const;
    // Class'Package.Path' with the object's class name ("Object" when it has none); empty for 0.
    QString GetObjectReferenceByIndex(int ObjectIndex) const;

    // A new object data with the export's properties, or false with the message (every
    // exception is caught). A class export (class index 0) has no tagged properties at the
    // head of its data and is refused with a message saying so.
    bool TryReadExportProperties(int ExportIndex, std::unique_ptr<TQNUnrealObjectData>& ObjectData, QString& ErrorText);

    // Append, in export order, the references of the exports whose class name equals
    // AClassName (case ignored), without de-duplication. Nothing for nullptr.
    void CollectObjectReferencesByClassName(const QString& AClassName, QStringList* References) const;
    // Append the references of the fonts, textures (any class ending in Texture) or sounds,
    // with the class word "Font", "Texture" or "Sound", skipping empty references and those
    // already in the list (case ignored). Nothing for nullptr.
    void CollectFontReferences(QStringList* FontReferences) const;
    void CollectTextureReferences(QStringList* TextureReferences) const;
    void CollectSoundReferences(QStringList* SoundReferences) const;

    // Textures. AObjectPath may be a bare name, a dotted path or a whole reference (see
    // PathMatches). Each clears its outputs and gives false with a message on failure.
    // TryLoadTexture decodes the first readable mip; bMaskedVariant asks for palette index 0
    // transparent even when the texture is not masked. Every exception is caught.
    bool TryLoadTexture(const QString& AObjectPath, bool bMaskedVariant,
                        std::unique_ptr<TQNUnrealTextureImage>& TextureImage, QString& ErrorText);
    // The raw source for procedural previews. std::bad_alloc is let through.
    bool TryLoadTextureSource(const QString& AObjectPath, std::unique_ptr<TQNUnrealTextureSourceData>& SourceData,
                              QString& ErrorText);
    // std::bad_alloc is let through.
    bool TryGetTextureClassName(const QString& AObjectPath, QString& TextureClassName, QString& ErrorText);
    // Size of the first readable mip (or a procedural texture's declared size), class name and
    // format without decoding and without copying the export; TextureFormat is -1 until known.
    // Every exception is caught.
    bool TryGetTextureMetadata(const QString& AObjectPath, int& Width, int& Height, QString& TextureClassName,
                               int& TextureFormat, QString& ErrorText);
    bool TryGetTextureMetadataByExportIndex(int ExportIndex, int& Width, int& Height, QString& TextureClassName,
                                            int& TextureFormat, QString& ErrorText);
    bool TryGetTextureSize(const QString& AObjectPath, int& Width, int& Height, QString& ErrorText);

    // Sounds. TryLoadSoundSource reads the whole payload of the first matching Sound export;
    // std::bad_alloc is let through, every other exception gives false and its message.
    bool TryLoadSoundSource(const QString& AObjectPath, std::unique_ptr<TQNUnrealSoundSourceData>& SourceData,
                            QString& ErrorText);
    // Class, file type, container, payload size and audio facts from at most the first
    // QN_SOUND_METADATA_AUDIO_HEADER_LIMIT payload bytes, without copying the export. Every
    // exception is caught.
    bool TryGetSoundMetadata(const QString& AObjectPath, QString& SoundClassName, QString& FileType,
                             TQNUnrealSoundFormat& SoundFormat, int& DataSize, TQNUnrealSoundAudioInfo& AudioInfo,
                             QString& ErrorText);
    bool TryGetSoundMetadataByExportIndex(int ExportIndex, QString& SoundClassName, QString& FileType,
                                          TQNUnrealSoundFormat& SoundFormat, int& DataSize,
                                          TQNUnrealSoundAudioInfo& AudioInfo, QString& ErrorText);

    // Fonts (QNUnrealPackageReaderFonts.cpp). A new font owned by the caller, from a Font export
    // in the layout of packages up to version 120; false with a message and no font otherwise.
    // Every exception is caught.
    bool TryLoadFont(const QString& AObjectPath, std::unique_ptr<TQNGameFont>& Font, QString& ErrorText);

    // Field reads at the stream's position, little-endian, for the loaders of this area. A
    // short read raises "Unexpected end of Unreal package.", a negative count "A negative read
    // size was requested.".
    static void ReadBuffer(TQNStream& AStream, void* Buffer, std::int64_t Count);
    static std::uint8_t ReadByte(TQNStream& AStream);
    static std::uint16_t ReadWord(TQNStream& AStream);
    static std::uint32_t ReadCardinal(TQNStream& AStream);
    static std::int32_t ReadInteger(TQNStream& AStream);
    // The engine's variable-length signed integer (one to five bytes). A value that does not
    // fit a signed 32-bit integer raises "Invalid compact index: the value does not fit 32 bits.".
    static std::int32_t ReadCompactIndex(TQNStream& AStream);
    // The same over a byte array at Offset; false when the bytes end first. Consumed is the
    // number of bytes the index took.
    static bool TryDecodeCompactIndex(QByteArrayView Data, std::int64_t Offset, std::int32_t& Value, int& Consumed);
    // Raises "Invalid <name> count: <count>" unless 0 <= Count <= MaximumCount.
    static void CheckCount(const QString& AName, std::int64_t Count, std::int64_t MaximumCount);
    // Raises "Invalid stream range while reading <context>." unless Offset and Size are not
    // negative and the range lies inside the stream.
    static void CheckStreamRange(const TQNStream& AStream, const QString& AContext, std::int64_t Offset,
                                 std::int64_t Size);

    QString GetName(int NameIndex) const;
    QString GetObjectName(int ObjectIndex) const;
    // The dotted outer chain of an object: Group.Name for an export (without the package),
    // Package.Name for an import; at most 65 names, so a cyclic chain is cut. Empty for 0, an
    // index out of range or an object without name.
    QString BuildObjectPath(int ObjectIndex) const;
    // ObjectTypeName'Path', the package name put in front of an export's path unless it is
    // there already; empty when the path is.
    QString BuildObjectReference(int ObjectIndex, const QString& ObjectTypeName) const;
    QString GetExportClassName(int ExportIndex) const;
    // A requested path as it is matched: trimmed, what lies between a first and last
    // apostrophe (a whole reference may be given), "/" and "\" made ".", outer dots stripped,
    // a leading "<package>." removed.
    QString NormalizeObjectPath(const QString& AObjectPath) const;
    // Whether a request names the export: equal paths, an export path ending in "." plus the
    // request, or a request without dot equal to the object's name (case ignored).
    bool PathMatches(const QString& ExportPath, const QString& RequestedPath, const QString& ObjectName) const;
    // The first export of the kind whose path matches, or -1. Textures: class names ending in
    // "Texture"; fonts: ending in "Font"; sounds: "Sound" exactly.
    int FindTextureExport(const QString& AObjectPath) const;
    int FindFontExport(const QString& AObjectPath) const;
    int FindSoundExport(const QString& AObjectPath) const;
    // A memory stream holding a copy of the export's data, positioned at 0 (the loaders of
    // pixels, palettes, sounds and fonts), or a range stream without copying. Both raise
    // "Invalid Unreal export index." or "The Unreal export has no serialized data.".
    std::unique_ptr<TQNStream> CreateExportStream(int ExportIndex);
    std::unique_ptr<TQNStream> CreateExportRangeStream(int ExportIndex);
    // Skips the state frame when the export is flagged with one.
    void SkipStateFrame(TQNStream& AStream, const TQNPackageExportEntry& ExportEntry) const;
    // Reads the property tags up to "None" (at most 65,536 of them). With
    // bCollectTextureProperties the texture properties are picked up; with a list every
    // property is appended to it.
    void ReadProperties(TQNStream& AStream, TQNTextureProperties& TextureProperties, bool bCollectTextureProperties,
                        TQNUnrealPropertyList* SerializedProperties) const;

    static bool IsTextureClassName(const QString& AClassName);
    static bool IsFontClassName(const QString& AClassName);
    static bool IsSoundClassName(const QString& AClassName);

private:
    void OpenAndLoad(std::unique_ptr<TQNStream> AStream);
    void LoadTables();
    void CheckExportIndex(int ExportIndex) const;
    // The kinds FindExportOfKind looks up, each with its own lookup table.
    enum TExportKind { ekTexture, ekFont, ekSound, ekKindCount };
    int FindExportOfKind(const QString& AObjectPath, TExportKind Kind) const;
    void CollectReferencesOfKind(bool (*IsKind)(const QString&), const QString& ClassWord,
                                 QStringList* References) const;
    // The package's file name without folder, for messages.
    QString PackageFileNameOnly() const;
    // "<Kind> "<request>" was not found in <package file>."
    QString NotFoundText(const char* AKind, const QString& AObjectPath) const;
    // How a Try... operation treats exceptions: each becomes false and its message, or
    // std::bad_alloc is raised again (for callers that handle running out of memory themselves).
    enum class TOutOfMemory { Report, Raise };
    template <typename TBody>
    static bool Guarded(TOutOfMemory Policy, QString& ErrorText, TBody&& Body);
    // Outer chains are followed for at most this many names.
    static constexpr int kMaxObjectPathNames = 65;
    // The name indices of an object's path, innermost first; their count (0: no path).
    int CollectPathNames(int ObjectIndex, int (&NameIndices)[kMaxObjectPathNames]) const;
    // Appends the names, outermost first, joined by dots.
    void AppendPath(QString& Text, const int* NameIndices, int Count) const;

    // One tag of ReadProperties: its head, then its value.
    struct TPropertyTag {
        QString Name;
        QString StructName; // Struct only
        int Type = uptNone;
        bool bArrayBit = false; // a Boolean's value
        TQNPropertyTagExtent Extent;
    };
    // Reads the next tag's head; false at the closing "None". Raises for a name index that
    // names nothing.
    bool ReadPropertyTag(TQNStream& AStream, TPropertyTag& Tag) const;
    // The object, name or string that the property's value bytes hold, decoded into it.
    void DecodePropertyValue(TQNUnrealSerializedProperty& Property) const;

    // Texture loading (QNUnrealPackageReaderTextures.cpp).
    // Finds the texture export, copies its data into Stream, reads its properties (into
    // AllProperties too, when given) and its palette; -1 with the not-found text when none matches.
    int OpenTextureExport(const QString& AObjectPath, std::unique_ptr<TQNStream>& Stream,
                          TQNTextureProperties& Properties, TQNPaletteColors& Palette,
                          TQNUnrealPropertyList* AllProperties, QString& ErrorText);
    bool ReadPalette(int PaletteObjectIndex, TQNPaletteColors& Colors);
    // The mip walk's three uses: the first readable mip with its pixels, its size only, or all
    // mips with the trailing data behind them.
    bool ReadFirstMipMap(TQNStream& AStream, const TQNPackageExportEntry& ExportEntry, int& Width, int& Height,
                         QByteArray& PixelData) const;
    bool ReadFirstMipMapSize(TQNStream& AStream, const TQNPackageExportEntry& ExportEntry, int& Width,
                             int& Height) const;
    bool ReadTextureMipMaps(TQNStream& AStream, const TQNPackageExportEntry& ExportEntry, int& Width, int& Height,
                            QByteArray& PixelData, QByteArray& TrailingData) const;
    enum class TMipWalk { FirstPixels, FirstSize, All };
    bool WalkMipMaps(TQNStream& AStream, const TQNPackageExportEntry& ExportEntry, TMipWalk Walk, int& Width,
                     int& Height, QByteArray* PixelData, QByteArray* TrailingData) const;

    // Sound loading (QNUnrealPackageReaderSounds.cpp): the fields in front of the payload.
    struct TSoundHeader {
        QString FileType;
        std::int32_t DataSize = 0;
    };
    TSoundHeader ReadSoundHeader(TQNStream& AStream) const;

    QString mFileName;
    QString mPackageName;
    std::unique_ptr<TQNStream> mStream;
    QByteArray mPackageBytes; // the whole file while memory-backed range reads are on
    bool bMemoryBackedRangeReads = false;
    std::uint16_t mVersion = 0;
    std::uint16_t mLicenseeVersion = 0;
    std::uint32_t mPackageFlags = 0;
    std::vector<TQNPackageNameEntry> mNames;
    // Lower-case name to the index of its first occurrence; built on the first lookup.
    mutable QHash<QString, int> mNameIndexByLowerName;
    mutable bool bNameDictionaryBuilt = false;
    std::vector<TQNPackageImportEntry> mImports;
    std::vector<TQNPackageExportEntry> mExports;
    // Per export kind: every case-folded text a request can match (the normalised path, each
    // part of it after a dot, the object name) to the first export of the kind that it
    // matches; built on the first lookup of the kind, so that a lookup costs one hash probe
    // instead of a walk that rebuilds every export's path.
    mutable std::array<std::optional<QHash<QString, int>>, ekKindCount> mExportLookups;
};

template <typename TBody>
bool TQNUnrealPackageReader::Guarded(TOutOfMemory Policy, QString& ErrorText, TBody&& Body)
{
    try {
        return Body();
    } catch (const std::bad_alloc& error) {
        if (Policy == TOutOfMemory::Raise)
            throw;
        ErrorText = QNExceptionText(error);
    } catch (const std::exception& error) {
        ErrorText = QNExceptionText(error);
    }
    return false;
}
