#pragma once
// Writes small game packages for tests, benchmarks and fuzz seeds: the header, the name,
// import and export tables and each export's data, in the layouts the package reader reads
// (versions 62, 63 and 64 on, both name encodings). Nothing of a real game is copied; every
// byte comes from here.
//
// Layout of a built package: the 36-byte header, the name table, the export data blocks in
// export order, the import table, the export table. Tests that need a broken package patch
// the built bytes at the offsets Build reports.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Little-endian bytes.
class TQNTestBytes {
public:
    TQNTestBytes& U8(unsigned Value);
    TQNTestBytes& U16(unsigned Value);
    TQNTestBytes& U32(std::uint32_t Value);
    TQNTestBytes& I32(std::int32_t Value);
    // The engine's compact index. Magnitudes up to 35 bits are written as they are (five
    // bytes), so that tests can write values a reader must refuse.
    TQNTestBytes& Compact(std::int64_t Value);
    TQNTestBytes& Bytes(QByteArrayView Data);
    TQNTestBytes& Ascii(const char* Text); // without terminator
    TQNTestBytes& Zeros(qsizetype Count);
    // Overwrites four bytes already written.
    void PatchU32(qsizetype Offset, std::uint32_t Value);

    qsizetype Size() const { return mData.size(); }
    const QByteArray& Data() const { return mData; }
    operator QByteArray() const { return mData; }

private:
    QByteArray mData;
};

// The bytes of the engine's compact index (see TQNTestBytes::Compact).
QByteArray QNTestCompact(std::int64_t Value);

// An export's serialized data. At each fixup lies a u32 holding an offset from the start of
// the data; Build adds the export's absolute offset (the mip maps of version 63 and later
// point at their size fields that way).
struct TQNTestExportData {
    QByteArray Bytes;
    std::vector<qsizetype> OffsetFixups;
};

// One mip map of a texture.
struct TQNTestMip {
    QByteArray Pixels;
    std::uint32_t USize = 0;
    std::uint32_t VSize = 0;
    std::uint8_t UBits = 0;
    std::uint8_t VBits = 0;
};

// Where Build put the tables and each export's data.
struct TQNTestPackageLayout {
    qsizetype NameOffset = 0;
    qsizetype ImportOffset = 0;
    qsizetype ExportOffset = 0;
    std::vector<qsizetype> DataOffsets; // per export; 0 for one without data
};

// One glyph rectangle of a font page.
struct TQNTestGlyph {
    std::int32_t StartU = 0;
    std::int32_t StartV = 0;
    std::int32_t USize = 0;
    std::int32_t VSize = 0;
};

// One page of a font: the object index of its texture (0 for none) and its glyphs.
struct TQNTestFontPage {
    int TextureObjectIndex = 0;
    std::vector<TQNTestGlyph> Glyphs;
};

class TQNTestPackageWriter;

// The tagged properties of one export, ended by "None" in Bytes().
class TQNTestProperties {
public:
    explicit TQNTestProperties(TQNTestPackageWriter& AWriter);

    // A tag as the engine writes it: the smallest size code that holds the value, the array
    // index when it is not 0, the struct name for structs.
    TQNTestProperties& Tag(const QString& AName, int AType, QByteArrayView AValue, int AArrayIndex = 0,
                           const QString& AStructName = QString());
    TQNTestProperties& Byte(const QString& AName, std::uint8_t Value, int AArrayIndex = 0);
    TQNTestProperties& Int(const QString& AName, std::int32_t Value, int AArrayIndex = 0);
    TQNTestProperties& Bool(const QString& AName, bool Value);
    TQNTestProperties& Float(const QString& AName, float Value, int AArrayIndex = 0);
    TQNTestProperties& Object(const QString& AName, int ObjectIndex, int AArrayIndex = 0);
    TQNTestProperties& Class(const QString& AName, int ObjectIndex);
    TQNTestProperties& Name(const QString& AName, const QString& Value, int AArrayIndex = 0);
    // A fixed String (type 7) in Windows-1252, zero-terminated.
    TQNTestProperties& String(const QString& AName, const QByteArray& Ansi);
    // A Str (type 13) in UTF-16, zero-terminated (negative length).
    TQNTestProperties& Str(const QString& AName, const QString& Text);
    TQNTestProperties& Struct(const QString& AName, const QString& AStructName, QByteArrayView Value);
    // Raw bytes appended as they are (a hand-made tag).
    TQNTestProperties& Raw(QByteArrayView Bytes);

    // The tags followed by the name "None".
    QByteArray Bytes() const;

private:
    TQNTestPackageWriter& mWriter;
    TQNTestBytes mBytes;
};

class TQNTestPackageWriter {
public:
    explicit TQNTestPackageWriter(int AVersion = 64, const QString& APackageName = QStringLiteral("TestPkg"));

    int Version() const { return mVersion; }
    const QString& PackageName() const { return mPackageName; }

    // The index of the name, added when it is not there yet. As in the engine, one entry
    // serves every spelling: the first spelling added is the one stored.
    int Name(const QString& AName);
    // Always adds a new entry (for duplicates and odd encodings).
    int AddName(const QString& AName, std::uint32_t Flags = 0);
    int NameCount() const { return int(mNames.size()); }

    // An import; its (negative) object index.
    int AddImport(const QString& AClassPackage, const QString& AClassName, int APackageIndex,
                  const QString& AObjectName);
    // The import of a package (class Core.Package), added once.
    int ImportPackage(const QString& APackageName);
    // The import of a class (class Core.Class) in its package, added once: what an export's
    // class index points at, e.g. ImportClass("Engine", "Texture").
    int ImportClass(const QString& APackageName, const QString& AClassName);

    // An export; its (positive) object index.
    int AddExport(int AClassIndex, const QString& AObjectName, int AGroupIndex, const TQNTestExportData& AData,
                  std::uint32_t AObjectFlags = 0, int ASuperIndex = 0);
    // A group (a Package export without data) inside AOuterIndex (0: top level).
    int AddGroup(const QString& AName, int AOuterIndex = 0);
    // Replaces the data of an export added before (for objects that point at later ones).
    void SetExportData(int AObjectIndex, const TQNTestExportData& AData);
    int ExportCount() const { return int(mExports.size()); }

    TQNTestProperties Properties() { return TQNTestProperties(*this); }

    // A state frame as flagged by the object flag 0x02000000 (Node 0 has no code offset).
    static QByteArray StateFrame(int Node, int StateNode, int CodeOffset);
    // Texture data: properties, the mips (with the offsets of version 63 on), trailing bytes.
    TQNTestExportData TextureData(const QByteArray& AProperties, const std::vector<TQNTestMip>& AMips,
                                  const QByteArray& ATrailing = QByteArray()) const;
    // Palette data: properties, a compact count and the colours (R | G << 8 | B << 16 | A << 24).
    static TQNTestExportData PaletteData(const QByteArray& AProperties, const std::vector<std::uint32_t>& AColors);
    // Sound data: properties, the FileType name, (version 63 on) a u32, the payload size (or
    // ADeclaredSize, for a size that lies) and bytes.
    TQNTestExportData SoundData(const QByteArray& AProperties, const QString& AFileType, const QByteArray& APayload,
                                std::optional<std::int64_t> ADeclaredSize = std::nullopt);

    // Font data in the layout of the writer's version: properties, a u8 page count, per page
    // the texture's object index, the glyph count and the glyphs, CharactersPerPage, then from
    // version 119 on the kerning and 8 bytes, from 69 to 118 a remap table of ARemapCount
    // two-byte entries and a u32.
    TQNTestExportData FontData(const QByteArray& AProperties, const std::vector<TQNTestFontPage>& APages,
                               std::int32_t ACharactersPerPage, std::int32_t AKerning = 0, int ARemapCount = 0) const;
    // The trailing data of a FireTexture: a compact count (the number of sparks, or
    // ADeclaredCount), then 8 bytes per spark (type, heat, X, Y, bytes A to D).
    static QByteArray SparkTrailing(const std::vector<std::array<std::uint8_t, 8>>& ASparks,
                                    std::optional<std::int64_t> ADeclaredCount = std::nullopt);

    QByteArray Build(TQNTestPackageLayout* Layout = nullptr) const;

private:
    struct TImport {
        int ClassPackage;
        int ClassName;
        int PackageIndex;
        int ObjectName;
    };
    struct TExport {
        int ClassIndex;
        int SuperIndex;
        int GroupIndex;
        int ObjectName;
        std::uint32_t Flags;
        TQNTestExportData Data;
    };
    struct TName {
        QString Text;
        std::uint32_t Flags;
    };

    int mVersion;
    QString mPackageName;
    std::vector<TName> mNames;
    QHash<QString, int> mNameIndex; // by case-folded name
    std::vector<TImport> mImports;
    std::vector<TExport> mExports;
    QHash<QString, int> mImportedObjects; // "package" or "package.class" to object index
};

// Audio payloads as they lie on disk.
// RIFF WAVE with a 16-byte fmt chunk (PCM) and, when bWithDataChunk, a data chunk of
// DataBytes zero bytes.
QByteArray QNTestWavPayload(int Channels, int SampleRate, int BitsPerSample, std::uint32_t DataBytes,
                            bool bWithDataChunk = true);
// An MPEG audio frame header of the four given bytes after an optional ID3v2 tag of TagSize
// bytes (none when negative), padded with zeros to TotalSize bytes.
QByteArray QNTestMp3Payload(QByteArrayView FrameHeader, qsizetype TotalSize, int TagSize = -1);
// An Ogg page holding a Vorbis identification header.
QByteArray QNTestOggVorbisPayload(int Channels, std::uint32_t SampleRate, std::int32_t NominalBitRate);
