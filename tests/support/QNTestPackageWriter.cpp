/*
 * Builds package files in memory for tests. TQNTestBytes appends little-endian integers and
 * compact indices, and TQNTestProperties writes tagged properties whose names it adds through the
 * package writer. TQNTestPackageWriter collects names, imports and exports, and Build then lays
 * out the header, name table, export data, import table and export table. Import references are
 * negative starting at -1, export references are positive starting at 1, and 0 means none. The
 * remaining helpers produce class-specific export data and audio payloads. Build reads only the
 * names added so far, so every property byte array must be made before it is called.
 */
#include "QNTestPackageWriter.h"

#include "QNAnsiText.h"

#include <cstring>

namespace {

constexpr std::uint32_t kPackageTag = 0x9E2A83C1u;
// Tag, version, a 16-bit zero, package flags and six 32-bit counts and offsets: 4 + 2 + 2 + 4 + 6
// × 4 = 36 bytes.
constexpr int kHeaderSize = 36;
// Name flags as the engine writes them for most names; the reader keeps but never tests them.
constexpr std::uint32_t kDefaultNameFlags = 0x00070010u;

// Little-endian, lowest byte first; the four bytes at Offset must already exist.
void PatchU32(QByteArray& Data, qsizetype Offset, std::uint32_t Value)
{
    for (int i = 0; i < 4; ++i)
        Data[Offset + i] = char((Value >> (8 * i)) & 0xFF);
}

// Casting to uint8_t before widening keeps bytes of 0x80 and above from sign-extending into the
// upper bits.
std::uint32_t ReadU32(const QByteArray& Data, qsizetype Offset)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(std::uint8_t(Data[Offset + i])) << (8 * i);
    return value;
}

} // namespace

// ----- TQNTestBytes -----

TQNTestBytes& TQNTestBytes::U8(unsigned Value)
{
    mData.append(char(Value & 0xFF));
    return *this;
}

TQNTestBytes& TQNTestBytes::U16(unsigned Value)
{
    // Low byte first, so U16(0x1234) appends 0x34 then 0x12; U32 builds on this the same way.
    return U8(Value).U8(Value >> 8);
}

TQNTestBytes& TQNTestBytes::U32(std::uint32_t Value)
{
    return U16(Value & 0xFFFF).U16(Value >> 16);
}

TQNTestBytes& TQNTestBytes::I32(std::int32_t Value)
{
    return U32(std::uint32_t(Value));
}

TQNTestBytes& TQNTestBytes::Compact(std::int64_t Value)
{
    mData.append(QNTestCompact(Value));
    return *this;
}

TQNTestBytes& TQNTestBytes::Bytes(QByteArrayView Data)
{
    mData.append(Data);
    return *this;
}

TQNTestBytes& TQNTestBytes::Ascii(const char* Text)
{
    mData.append(Text);
    return *this;
}

TQNTestBytes& TQNTestBytes::Zeros(qsizetype Count)
{
    mData.append(Count, '\0');
    return *this;
}

void TQNTestBytes::PatchU32(qsizetype Offset, std::uint32_t Value)
{
    ::PatchU32(mData, Offset, Value);
}

// The first byte holds a sign bit (0x80), a continuation bit (0x40) and the low 6 bits of the
// magnitude. Up to three further bytes carry 7 bits each plus a continuation bit, and a fifth byte
// takes the remaining 8 bits. For example, 100 becomes 0x64 0x01 and -1 becomes 0x81.
QByteArray QNTestCompact(std::int64_t Value)
{
    QByteArray out;
    std::uint64_t magnitude = std::uint64_t(Value < 0 ? -Value : Value);
    std::uint8_t b0 = std::uint8_t(magnitude & 0x3F);
    if (Value < 0)
        b0 |= 0x80;
    magnitude >>= 6;
    if (magnitude)
        b0 |= 0x40;
    out.append(char(b0));
    // The cap of 4 bounds the output at five bytes: 6 + 7 + 7 + 7 + 8 = 35 bits of magnitude.
    for (int i = 1; i <= 4 && magnitude; ++i) {
        if (i == 4) {
            out.append(char(magnitude & 0xFF));
            break;
        }
        std::uint8_t b = std::uint8_t(magnitude & 0x7F);
        magnitude >>= 7;
        if (magnitude)
            b |= 0x80;
        out.append(char(b));
    }
    return out;
}

// ----- TQNTestProperties -----

TQNTestProperties::TQNTestProperties(TQNTestPackageWriter& AWriter) : mWriter(AWriter) {}

TQNTestProperties& TQNTestProperties::Tag(const QString& AName, int AType, QByteArrayView AValue, int AArrayIndex,
                                          const QString& AStructName)
{
    const qsizetype size = AValue.size();
    int sizeCode = 7;
    // Sizes 1, 2, 4, 12 and 16 have their own codes and carry no size field. Any other size,
    // including 0, is written explicitly: code 5 uses one byte for sizes up to 255, code 6 uses
    // two bytes up to 65535, and code 7 uses four bytes beyond that. For example, an 8-byte value
    // gets code 5 followed by the byte 8.
    switch (size) {
    case 1:
        sizeCode = 0;
        break;
    case 2:
        sizeCode = 1;
        break;
    case 4:
        sizeCode = 2;
        break;
    case 12:
        sizeCode = 3;
        break;
    case 16:
        sizeCode = 4;
        break;
    default:
        sizeCode = size <= 0xFF ? 5 : size <= 0xFFFF ? 6 : 7;
        break;
    }
    mBytes.Compact(mWriter.Name(AName));
    // The info byte holds the type in its low nibble, the size code in bits 4 to 6, and a top bit
    // that marks an array index follows.
    mBytes.U8(unsigned(AType) | unsigned(sizeCode) << 4 | (AArrayIndex != 0 ? 0x80u : 0u));
    // Struct tags (type 10) put the struct name between the info byte and the size field.
    if (AType == 10)
        mBytes.Compact(mWriter.Name(AStructName));
    if (sizeCode == 5)
        mBytes.U8(unsigned(size));
    else if (sizeCode == 6)
        mBytes.U16(unsigned(size));
    else if (sizeCode == 7)
        mBytes.I32(std::int32_t(size));
    if (AArrayIndex != 0) {
        // One byte below 0x80; two bytes with 0x80 set below 0x4000, so 200 becomes 0x80 0xC8;
        // otherwise four bytes with 0xC0 set. Index 0 writes nothing and leaves the info byte's
        // top bit clear.
        if (AArrayIndex < 0x80)
            mBytes.U8(unsigned(AArrayIndex));
        else if (AArrayIndex < 0x4000)
            mBytes.U8(0x80u | unsigned(AArrayIndex >> 8)).U8(unsigned(AArrayIndex));
        else
            mBytes.U8(0xC0u | unsigned(AArrayIndex >> 24))
                .U8(unsigned(AArrayIndex >> 16))
                .U8(unsigned(AArrayIndex >> 8))
                .U8(unsigned(AArrayIndex));
    }
    mBytes.Bytes(AValue);
    return *this;
}

TQNTestProperties& TQNTestProperties::Byte(const QString& AName, std::uint8_t Value, int AArrayIndex)
{
    return Tag(AName, 1, TQNTestBytes().U8(Value).Data(), AArrayIndex);
}

TQNTestProperties& TQNTestProperties::Int(const QString& AName, std::int32_t Value, int AArrayIndex)
{
    return Tag(AName, 2, TQNTestBytes().I32(Value).Data(), AArrayIndex);
}

TQNTestProperties& TQNTestProperties::Bool(const QString& AName, bool Value)
{
    // The value is the info byte's top bit; no value bytes follow.
    mBytes.Compact(mWriter.Name(AName));
    // Type 3 with size code 0, so a reader sees a one-byte size but no byte follows.
    mBytes.U8(3u | (Value ? 0x80u : 0u));
    return *this;
}

TQNTestProperties& TQNTestProperties::Float(const QString& AName, float Value, int AArrayIndex)
{
    std::uint32_t bits;
    std::memcpy(&bits, &Value, sizeof(bits));
    // The float's bit pattern is copied unchanged and stored as a little-endian 32-bit value.
    return Tag(AName, 4, TQNTestBytes().U32(bits).Data(), AArrayIndex);
}

TQNTestProperties& TQNTestProperties::Object(const QString& AName, int ObjectIndex, int AArrayIndex)
{
    return Tag(AName, 5, QNTestCompact(ObjectIndex), AArrayIndex);
}

TQNTestProperties& TQNTestProperties::Class(const QString& AName, int ObjectIndex)
{
    return Tag(AName, 8, QNTestCompact(ObjectIndex));
}

TQNTestProperties& TQNTestProperties::Name(const QString& AName, const QString& Value, int AArrayIndex)
{
    return Tag(AName, 6, QNTestCompact(mWriter.Name(Value)), AArrayIndex);
}

TQNTestProperties& TQNTestProperties::String(const QString& AName, const QByteArray& Ansi)
{
    TQNTestBytes value;
    // The positive length counts the terminator, so "ab" is written as 3, 'a', 'b', 0.
    value.Compact(Ansi.size() + 1).Bytes(Ansi).U8(0);
    return Tag(AName, 7, value.Data());
}

TQNTestProperties& TQNTestProperties::Str(const QString& AName, const QString& Text)
{
    TQNTestBytes value;
    // A negative length counts UTF-16 units including the terminator, so "Hi" is written as -3
    // followed by three 16-bit units.
    value.Compact(-(Text.size() + 1));
    for (QChar ch : Text)
        value.U16(ch.unicode());
    value.U16(0);
    return Tag(AName, 13, value.Data());
}

TQNTestProperties& TQNTestProperties::Struct(const QString& AName, const QString& AStructName, QByteArrayView Value)
{
    return Tag(AName, 10, Value, 0, AStructName);
}

TQNTestProperties& TQNTestProperties::Raw(QByteArrayView Bytes)
{
    mBytes.Bytes(Bytes);
    return *this;
}

// mBytes is left unchanged, so Bytes can be called more than once; each result ends with the
// "None" name index that closes the tag list.
QByteArray TQNTestProperties::Bytes() const
{
    QByteArray bytes = mBytes.Data();
    bytes.append(QNTestCompact(mWriter.Name(QStringLiteral("None"))));
    return bytes;
}

// ----- TQNTestPackageWriter -----

TQNTestPackageWriter::TQNTestPackageWriter(int AVersion, const QString& APackageName)
    : mVersion(AVersion), mPackageName(APackageName)
{
    // Added while the table is still empty, so "None" is always name 0.
    Name(QStringLiteral("None"));
}

int TQNTestPackageWriter::Name(const QString& AName)
{
    // Lookup ignores case, so "none" reuses the index of an earlier "None" and keeps the first
    // spelling.
    const auto it = mNameIndex.constFind(AName.toCaseFolded());
    if (it != mNameIndex.constEnd())
        return it.value();
    return AddName(AName, kDefaultNameFlags);
}

// Always appends, even for a name that is already present. The lookup map keeps the first index
// for a case-folded key, so Name never returns a later duplicate.
int TQNTestPackageWriter::AddName(const QString& AName, std::uint32_t Flags)
{
    const int index = int(mNames.size());
    mNames.push_back({AName, Flags});
    const QString key = AName.toCaseFolded();
    if (!mNameIndex.contains(key))
        mNameIndex.insert(key, index);
    return index;
}

int TQNTestPackageWriter::AddImport(const QString& AClassPackage, const QString& AClassName, int APackageIndex,
                                    const QString& AObjectName)
{
    mImports.push_back({Name(AClassPackage), Name(AClassName), APackageIndex, Name(AObjectName)});
    // Import references are negative and count from -1, so the first import is -1 and the second
    // is -2.
    return -int(mImports.size());
}

int TQNTestPackageWriter::ImportPackage(const QString& APackageName)
{
    const auto it = mImportedObjects.constFind(APackageName);
    if (it != mImportedObjects.constEnd())
        return it.value();
    // A package import has outer 0 and the class Core.Package. The cache means a second request
    // for the same package returns the same reference.
    const int index = AddImport(QStringLiteral("Core"), QStringLiteral("Package"), 0, APackageName);
    mImportedObjects.insert(APackageName, index);
    return index;
}

int TQNTestPackageWriter::ImportClass(const QString& APackageName, const QString& AClassName)
{
    const QString key = APackageName + QLatin1Char('.') + AClassName;
    const auto it = mImportedObjects.constFind(key);
    if (it != mImportedObjects.constEnd())
        return it.value();
    // ImportPackage runs first, so the package's import always precedes the class import that
    // refers to it.
    const int index =
        AddImport(QStringLiteral("Core"), QStringLiteral("Class"), ImportPackage(APackageName), AClassName);
    mImportedObjects.insert(key, index);
    return index;
}

int TQNTestPackageWriter::AddExport(int AClassIndex, const QString& AObjectName, int AGroupIndex,
                                    const TQNTestExportData& AData, std::uint32_t AObjectFlags, int ASuperIndex)
{
    mExports.push_back({AClassIndex, ASuperIndex, AGroupIndex, Name(AObjectName), AObjectFlags, AData});
    // Returns a 1-based export reference; SetExportData subtracts one to get back to the vector
    // slot.
    return int(mExports.size());
}

int TQNTestPackageWriter::AddGroup(const QString& AName, int AOuterIndex)
{
    // A group is an export of class Core.Package with no data, nested inside AOuterIndex.
    return AddExport(ImportClass(QStringLiteral("Core"), QStringLiteral("Package")), AName, AOuterIndex, {});
}

void TQNTestPackageWriter::SetExportData(int AObjectIndex, const TQNTestExportData& AData)
{
    mExports.at(size_t(AObjectIndex - 1)).Data = AData;
}

QByteArray TQNTestPackageWriter::StateFrame(int Node, int StateNode, int CodeOffset)
{
    TQNTestBytes bytes;
    // Node and StateNode as compact indices, eight zero bytes, then a 32-bit -1. The code offset
    // follows only when Node is non-zero.
    bytes.Compact(Node).Compact(StateNode).Zeros(8).I32(-1);
    if (Node != 0)
        bytes.Compact(CodeOffset);
    return bytes;
}

TQNTestExportData TQNTestPackageWriter::TextureData(const QByteArray& AProperties, const std::vector<TQNTestMip>& AMips,
                                                    const QByteArray& ATrailing) const
{
    TQNTestExportData data;
    TQNTestBytes bytes;
    // The mip count takes one byte, so at most 255 mips are representable.
    bytes.Bytes(AProperties).U8(unsigned(AMips.size()));
    for (const TQNTestMip& mip : AMips) {
        qsizetype fixup = -1;
        // From version 63, each mip starts with a 32-bit offset to the bytes after its pixels.
        // Here it is relative to the export data; Build adds the data's file offset through
        // OffsetFixups. For example, with 10 property bytes and 16 pixels, the fixup sits at 11
        // and is set to 11 + 4 + 1 + 16 = 32.
        if (mVersion >= 63) {
            fixup = bytes.Size();
            bytes.U32(0);
        }
        bytes.Compact(mip.Pixels.size()).Bytes(mip.Pixels);
        if (fixup >= 0) {
            // Points at the size fields, which follow the pixels.
            bytes.PatchU32(fixup, std::uint32_t(bytes.Size()));
            data.OffsetFixups.push_back(fixup);
        }
        bytes.U32(mip.USize).U32(mip.VSize).U8(mip.UBits).U8(mip.VBits);
    }
    bytes.Bytes(ATrailing);
    data.Bytes = bytes.Data();
    return data;
}

TQNTestExportData TQNTestPackageWriter::PaletteData(const QByteArray& AProperties,
                                                    const std::vector<std::uint32_t>& AColors)
{
    TQNTestBytes bytes;
    // A compact colour count, then each colour as 32 bits.
    bytes.Bytes(AProperties).Compact(qsizetype(AColors.size()));
    for (std::uint32_t colour : AColors)
        bytes.U32(colour);
    return {bytes.Data(), {}};
}

TQNTestExportData TQNTestPackageWriter::SoundData(const QByteArray& AProperties, const QString& AFileType,
                                                  const QByteArray& APayload, std::optional<std::int64_t> ADeclaredSize)
{
    TQNTestBytes bytes;
    bytes.Bytes(AProperties).Compact(Name(AFileType));
    // From version 63 a 32-bit zero is written here; it is not registered as a fixup.
    if (mVersion >= 63)
        bytes.U32(0);
    // ADeclaredSize lets a test write a size that disagrees with the payload actually appended.
    bytes.Compact(ADeclaredSize.value_or(APayload.size())).Bytes(APayload);
    return {bytes.Data(), {}};
}

TQNTestExportData TQNTestPackageWriter::FontData(const QByteArray& AProperties,
                                                 const std::vector<TQNTestFontPage>& APages,
                                                 std::int32_t ACharactersPerPage, std::int32_t AKerning,
                                                 int ARemapCount) const
{
    TQNTestBytes bytes;
    bytes.Bytes(AProperties).U8(unsigned(APages.size()));
    for (const TQNTestFontPage& page : APages) {
        bytes.Compact(page.TextureObjectIndex).Compact(qsizetype(page.Glyphs.size()));
        for (const TQNTestGlyph& glyph : page.Glyphs)
            bytes.I32(glyph.StartU).I32(glyph.StartV).I32(glyph.USize).I32(glyph.VSize);
    }
    bytes.I32(ACharactersPerPage);
    // Version 119 and up adds compact kerning and eight zero bytes. Versions 69 to 118 add a
    // compact count, that many 16-bit entries 0, 1, 2 and so on, then a 32-bit zero. Earlier
    // versions end after the per-page character count.
    if (mVersion >= 119) {
        bytes.Compact(AKerning).Zeros(8);
    } else if (mVersion > 68) {
        bytes.Compact(ARemapCount);
        for (int i = 0; i < ARemapCount; ++i)
            bytes.U16(unsigned(i));
        bytes.U32(0);
    }
    return {bytes.Data(), {}};
}

QByteArray TQNTestPackageWriter::SparkTrailing(const std::vector<std::array<std::uint8_t, 8>>& ASparks,
                                               std::optional<std::int64_t> ADeclaredCount)
{
    TQNTestBytes bytes;
    // As with SoundData, the written count may differ from the number of eight-byte records that
    // follow.
    bytes.Compact(ADeclaredCount.value_or(qsizetype(ASparks.size())));
    for (const std::array<std::uint8_t, 8>& spark : ASparks)
        for (std::uint8_t b : spark)
            bytes.U8(b);
    return bytes.Data();
}

QByteArray TQNTestPackageWriter::Build(TQNTestPackageLayout* Layout) const
{
    TQNTestPackageLayout layout;
    // The header is zero-filled first and replaced at the end, because the table offsets are known
    // only after everything else has been laid out.
    QByteArray out(kHeaderSize, '\0');

    layout.NameOffset = out.size();
    for (const TName& name : mNames) {
        const QByteArray text = EncodeAnsi(name.Text);
        // From version 64 each name is prefixed by a length byte that counts the terminator.
        // Either way the name ends with a zero byte and its 32-bit flags.
        if (mVersion >= 64)
            out.append(char(text.size() + 1));
        out.append(text).append('\0');
        out.append(TQNTestBytes().U32(name.Flags).Data());
    }

    for (const TExport& entry : mExports) {
        // Exports without data get offset 0 and no serial-offset field in the export table.
        if (entry.Data.Bytes.isEmpty()) {
            layout.DataOffsets.push_back(0);
            continue;
        }
        const qsizetype offset = out.size();
        layout.DataOffsets.push_back(offset);
        out.append(entry.Data.Bytes);
        // Each fixup holds an offset relative to the data, so adding the data's file position
        // makes it absolute.
        for (qsizetype fixup : entry.Data.OffsetFixups)
            PatchU32(out, offset + fixup, ReadU32(out, offset + fixup) + std::uint32_t(offset));
    }

    layout.ImportOffset = out.size();
    for (const TImport& entry : mImports)
        out.append(TQNTestBytes()
                       .Compact(entry.ClassPackage)
                       .Compact(entry.ClassName)
                       .I32(entry.PackageIndex)
                       .Compact(entry.ObjectName)
                       .Data());

    layout.ExportOffset = out.size();
    for (size_t i = 0; i < mExports.size(); ++i) {
        const TExport& entry = mExports[i];
        TQNTestBytes bytes;
        bytes.Compact(entry.ClassIndex).Compact(entry.SuperIndex).I32(entry.GroupIndex).Compact(entry.ObjectName);
        bytes.U32(entry.Flags).Compact(entry.Data.Bytes.size());
        // The offset is present only when the size is non-zero, which matches the empty-data case
        // above.
        if (!entry.Data.Bytes.isEmpty())
            bytes.Compact(layout.DataOffsets[i]);
        out.append(bytes.Data());
    }

    QByteArray header = TQNTestBytes()
                            .U32(kPackageTag)
                            .U16(unsigned(mVersion))
                            .U16(0)
                            .U32(0x00000001) // package flags: allow download
                            .I32(std::int32_t(mNames.size()))
                            .I32(std::int32_t(layout.NameOffset))
                            .I32(std::int32_t(mExports.size()))
                            .I32(std::int32_t(layout.ExportOffset))
                            .I32(std::int32_t(mImports.size()))
                            .I32(std::int32_t(layout.ImportOffset))
                            .Data();
    // The header is exactly kHeaderSize bytes, so replacing them leaves every recorded offset
    // valid.
    out.replace(0, kHeaderSize, header);
    if (Layout)
        *Layout = std::move(layout);
    return out;
}

// ----- Audio payloads -----

QByteArray QNTestWavPayload(int Channels, int SampleRate, int BitsPerSample, std::uint32_t DataBytes,
                            bool bWithDataChunk)
{
    // For example, 2 channels at 16 bits give a block align of 4, and at 44100 Hz a byte rate of
    // 176400.
    const std::uint32_t blockAlign = std::uint32_t(Channels * BitsPerSample / 8);
    TQNTestBytes bytes;
    bytes.Ascii("RIFF").U32(0).Ascii("WAVE");
    bytes.Ascii("fmt ").U32(16).U16(1).U16(unsigned(Channels)).U32(std::uint32_t(SampleRate));
    bytes.U32(std::uint32_t(SampleRate) * blockAlign).U16(blockAlign).U16(unsigned(BitsPerSample));
    if (bWithDataChunk)
        bytes.Ascii("data").U32(DataBytes).Zeros(DataBytes);
    QByteArray out = bytes.Data();
    // The RIFF size covers everything after its own field. Without a data chunk the file is 36
    // bytes and the size field is 28.
    PatchU32(out, 4, std::uint32_t(out.size() - 8));
    return out;
}

QByteArray QNTestMp3Payload(QByteArrayView FrameHeader, qsizetype TotalSize, int TagSize)
{
    TQNTestBytes bytes;
    // A negative TagSize omits the tag. The size is spread over four bytes of 7 bits each, so 300
    // is written as 0, 0, 2, 44.
    if (TagSize >= 0)
        bytes.Ascii("ID3")
            .U8(3)
            .U8(0)
            .U8(0)
            .U8(unsigned(TagSize >> 21) & 0x7F)
            .U8(unsigned(TagSize >> 14) & 0x7F)
            .U8(unsigned(TagSize >> 7) & 0x7F)
            .U8(unsigned(TagSize) & 0x7F)
            .Zeros(TagSize);
    bytes.Bytes(FrameHeader);
    // Pads with zeros up to TotalSize; a longer frame header is kept whole, not truncated.
    if (bytes.Size() < TotalSize)
        bytes.Zeros(TotalSize - bytes.Size());
    return bytes.Data();
}

QByteArray QNTestOggVorbisPayload(int Channels, std::uint32_t SampleRate, std::int32_t NominalBitRate)
{
    TQNTestBytes bytes;
    // Page header: capture pattern, version, header type (first page), granule, serial,
    // sequence, checksum (not checked by readers here), one segment of 30 bytes.
    bytes.Ascii("OggS").U8(0).U8(2).Zeros(8).U32(0x1234).U32(0).U32(0).U8(1).U8(30);
    // Identification packet: type 1, "vorbis", a 32-bit version, channels and sample rate.
    // Together with the next line it totals 1 + 6 + 4 + 1 + 4 + 4 + 4 + 4 + 1 + 1 = 30 bytes,
    // matching the segment length above.
    bytes.U8(1).Ascii("vorbis").U32(0).U8(unsigned(Channels)).U32(SampleRate);
    // Maximum and minimum bit rates are zero around the nominal one; the final 1 is the framing
    // byte.
    bytes.I32(0).I32(NominalBitRate).I32(0).U8(0xB8).U8(1);
    return bytes.Data();
}
