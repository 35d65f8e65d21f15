/*
 * Opens an Unreal package from a file or from bytes, checks its header and loads the name, export
 * and import tables, then answers questions about them: names, object paths and references, class
 * names, lookups of textures, fonts and sounds by path, and the tagged property list of an export.
 * One index rule holds throughout: object index n > 0 is export n - 1, n < 0 is import -n - 1, and
 * 0 is none. Export data is read through the open stream or, after EnableMemoryBackedRangeReads,
 * from one byte array of the whole file. The name dictionary and the per-kind export keys are
 * built on first use from const methods. Format faults are raised through QNThrowPackageError.
 */
#include "QNUnrealPackageReader.h"

#include "QNAnsiText.h"
#include "QNMessageName.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <limits>
#include <new>

namespace {

// The fewest bytes a table entry can take, so that a count can be checked against the bytes
// present before the table is allocated: a name is at least a length (or terminator) byte
// and its flags; an import four compact indices of which one is an i32; an export five
// fields of one byte, an i32 and the u32 flags.
constexpr std::int64_t kMinNameEntrySize = 5;
constexpr std::int64_t kMinImportEntrySize = 7;
constexpr std::int64_t kMinExportEntrySize = 12;
// Most property tags one object may carry. A tag can take two bytes of the file but a few
// hundred bytes in memory, so an unbounded list would let a hostile export claim gigabytes;
// real objects carry tens, and static arrays of the language stay far below this.
constexpr int kMaxPropertyCount = 65536;

// Assembles a compact index from up to five bytes given by NextByte (which raises or reports
// the end). The magnitude is gathered in 64 bits: the fifth byte brings bits 27 to 34, which a
// 32-bit accumulator would shift into the sign.
template <typename TNextByte>
bool DecodeCompact(TNextByte NextByte, std::int32_t& Value)
{
    // The first byte holds the sign in bit 7, a continuation flag in bit 6 and six value bits;
    // later bytes carry seven bits and a continuation flag each, except a fifth byte, which gives
    // all eight. Example: 0x41 0x02 gives 1 | 2 << 6 = 129, and 0xC5 0x01 gives -(5 | 1 << 6) =
    // -69.
    std::uint8_t b = 0;
    if (!NextByte(b))
        return false;
    const bool negative = (b & 0x80) != 0;
    std::int64_t magnitude = b & 0x3F;
    if (b & 0x40) {
        int shift = 6;
        for (int i = 1; i <= 4; ++i) {
            if (!NextByte(b))
                return false;
            if (i == 4) {
                magnitude |= std::int64_t(b) << shift;
                break;
            }
            magnitude |= std::int64_t(b & 0x7F) << shift;
            shift += 7;
            if (!(b & 0x80))
                break;
        }
    }
    // False is returned only when NextByte reports the end; a value outside 32 bits raises
    // instead.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        QNThrowPackageError(QStringLiteral("Invalid compact index: the value does not fit 32 bits."));
    Value = std::int32_t(value);
    return true;
}

// Windows-1252 text of a name or string, a final zero byte dropped.
QString AnsiWithoutFinalZero(QByteArrayView Bytes)
{
    // Only one final zero is dropped.
    if (!Bytes.isEmpty() && Bytes.back() == '\0')
        Bytes.chop(1);
    return DecodeAnsi(Bytes);
}

// The texture properties the loaders pick out of the tags besides the flags.
enum class TTextureField { None, Format, Palette };

// Format is a byte, Palette an object; each needs a value byte at least.
TTextureField TextureFieldOfTag(const QString& Name, int Type, std::int64_t Size)
{
    static const QString format = QStringLiteral("Format");
    static const QString palette = QStringLiteral("Palette");
    // Values shorter than one byte are never picked, so SetTextureField can read the first byte.
    if (Size < 1)
        return TTextureField::None;
    if (Type == uptByte && Name.compare(format, Qt::CaseInsensitive) == 0)
        return TTextureField::Format;
    if (Type == uptObject && Name.compare(palette, Qt::CaseInsensitive) == 0)
        return TTextureField::Palette;
    return TTextureField::None;
}

void SetTextureField(TTextureField Field, const QByteArray& Value,
                     TQNUnrealPackageReader::TQNTextureProperties& Properties)
{
    if (Field == TTextureField::Format) {
        Properties.Format = std::uint8_t(Value[0]);
    } else if (Field == TTextureField::Palette) {
        std::int32_t index = 0;
        int consumed = 0;
        // An undecodable value leaves the index at 0, since TryDecodeCompactIndex zeroes it on
        // failure.
        TQNUnrealPackageReader::TryDecodeCompactIndex(Value, 0, index, consumed);
        Properties.PaletteObjectIndex = index;
    }
}

void SetTextureFlag(const QString& Name, bool bValue, TQNUnrealPackageReader::TQNTextureProperties& Properties)
{
    static const QString masked = QStringLiteral("bMasked");
    static const QString alphaTexture = QStringLiteral("bAlphaTexture");
    if (Name.compare(masked, Qt::CaseInsensitive) == 0)
        Properties.bMasked = bValue;
    else if (Name.compare(alphaTexture, Qt::CaseInsensitive) == 0)
        Properties.bAlphaTexture = bValue;
}

} // namespace

// ----- Construction -----

TQNUnrealPackageReader::TQNUnrealPackageReader(const QString& AFileName)
{
    mFileName = QDir::cleanPath(QFileInfo(AFileName).absoluteFilePath());
    // The base name keeps every dot but the last, so "Town.utx" gives "Town".
    mPackageName = QFileInfo(mFileName).completeBaseName();
    const QFileInfo info(mFileName);
    if (!info.exists() || info.isDir())
        QNThrowPackageError(
            QStringLiteral("Unreal package was not found: %1").arg(QDir::toNativeSeparators(mFileName)));
    OpenAndLoad(std::make_unique<TQNBufferedFileStream>(mFileName));
}

TQNUnrealPackageReader::TQNUnrealPackageReader(const QByteArray& ABytes, const QString& AFileName)
{
    // A reader from bytes with no file name keeps both names empty.
    mFileName = AFileName.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(AFileName).absoluteFilePath());
    mPackageName = QFileInfo(AFileName).completeBaseName();
    OpenAndLoad(std::make_unique<TQNMemoryStream>(ABytes));
}

TQNUnrealPackageReader::~TQNUnrealPackageReader() = default;

void TQNUnrealPackageReader::OpenAndLoad(std::unique_ptr<TQNStream> AStream)
{
    mStream = std::move(AStream);
    try {
        LoadTables();
    } catch (...) {
        // The stream is released before rethrowing, so a failed load leaves mStream empty.
        mStream.reset();
        throw;
    }
}

void TQNUnrealPackageReader::LoadTables()
{
    TQNStream& stream = *mStream;
    // The size check comes first, so the fixed header reads that follow cannot run past the end.
    if (stream.Size() < kQNUnrealPackageHeaderSize)
        QNThrowPackageError(QStringLiteral("The file is too small to be an Unreal package."));
    stream.SetPosition(0);
    if (ReadCardinal(stream) != kQNUnrealPackageTag)
        QNThrowPackageError(QStringLiteral("The file has an invalid Unreal package tag."));
    mVersion = ReadWord(stream);
    mLicenseeVersion = ReadWord(stream);
    mPackageFlags = ReadCardinal(stream);
    const std::int32_t nameCount = ReadInteger(stream);
    const std::int32_t nameOffset = ReadInteger(stream);
    const std::int32_t exportCount = ReadInteger(stream);
    const std::int32_t exportOffset = ReadInteger(stream);
    const std::int32_t importCount = ReadInteger(stream);
    const std::int32_t importOffset = ReadInteger(stream);

    // Counts are checked before any table is allocated.
    CheckCount(QStringLiteral("name table"), nameCount, kQNMaxPackageTableCount);
    CheckCount(QStringLiteral("export table"), exportCount, kQNMaxPackageTableCount);
    CheckCount(QStringLiteral("import table"), importCount, kQNMaxPackageTableCount);
    const QString nameTable = QStringLiteral("the name table");
    const QString exportTable = QStringLiteral("the export table");
    const QString importTable = QStringLiteral("the import table");
    CheckStreamRange(stream, nameTable, nameOffset, 0);
    CheckStreamRange(stream, exportTable, exportOffset, 0);
    CheckStreamRange(stream, importTable, importOffset, 0);

    // Names.
    CheckStreamRange(stream, nameTable, nameOffset, nameCount * kMinNameEntrySize);
    stream.SetPosition(nameOffset);
    mNames.resize(size_t(nameCount));
    QByteArray bytes;
    for (std::int32_t i = 0; i < nameCount; ++i) {
        TQNPackageNameEntry& entry = mNames[size_t(i)];
        // Older packages store names zero-terminated; later ones give a length byte and then bytes
        // that may end in a zero.
        if (mVersion < 64) {
            bytes.clear();
            for (std::uint8_t b = ReadByte(stream); b != 0; b = ReadByte(stream))
                bytes.append(char(b));
            entry.Name = DecodeAnsi(bytes);
        } else {
            const std::uint8_t length = ReadByte(stream);
            bytes.resize(length);
            ReadBuffer(stream, bytes.data(), length);
            entry.Name = AnsiWithoutFinalZero(bytes);
        }
        entry.Flags = ReadCardinal(stream);
    }

    // Exports.
    CheckStreamRange(stream, exportTable, exportOffset, exportCount * kMinExportEntrySize);
    stream.SetPosition(exportOffset);
    mExports.resize(size_t(exportCount));
    const QString exportData = QStringLiteral("an export data block");
    for (TQNPackageExportEntry& entry : mExports) {
        // The fields come in this order; the serial offset is stored only when the serial size is
        // above zero.
        entry.ClassIndex = ReadCompactIndex(stream);
        entry.SuperIndex = ReadCompactIndex(stream);
        entry.GroupIndex = ReadInteger(stream);
        entry.ObjectNameIndex = ReadCompactIndex(stream);
        entry.ObjectFlags = ReadCardinal(stream);
        entry.SerialSize = ReadCompactIndex(stream);
        if (entry.SerialSize < 0 || entry.SerialSize > kQNMaxExportSerialSize)
            QNThrowPackageError(QStringLiteral("Invalid export serial size: %1").arg(entry.SerialSize));
        if (entry.SerialSize > 0) {
            entry.SerialOffset = ReadCompactIndex(stream);
            // Each export's data must lie within the file.
            CheckStreamRange(stream, exportData, entry.SerialOffset, entry.SerialSize);
        }
    }

    // Imports.
    CheckStreamRange(stream, importTable, importOffset, importCount * kMinImportEntrySize);
    stream.SetPosition(importOffset);
    mImports.resize(size_t(importCount));
    for (TQNPackageImportEntry& entry : mImports) {
        entry.ClassPackageNameIndex = ReadCompactIndex(stream);
        entry.ClassNameIndex = ReadCompactIndex(stream);
        entry.PackageIndex = ReadInteger(stream);
        entry.ObjectNameIndex = ReadCompactIndex(stream);
    }
}

void TQNUnrealPackageReader::EnableMemoryBackedRangeReads(bool bForce)
{
    if (bMemoryBackedRangeReads || !mStream)
        return;
    const std::int64_t size = mStream->Size();
    // Empty files and files larger than a QByteArray index are left on the stream; so are files
    // above the cache limit unless forced.
    if (size <= 0 || size > std::numeric_limits<std::int32_t>::max())
        return;
    if (!bForce && size > QN_MEMORY_RANGE_CACHE_LIMIT)
        return;
    if (const auto* memory = dynamic_cast<const TQNMemoryStream*>(mStream.get())) {
        mPackageBytes = memory->Data(); // already in memory: shared, not copied
    } else {
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        mStream->SetPosition(0);
        ReadBuffer(*mStream, bytes.data(), size);
        mPackageBytes = std::move(bytes);
    }
    // From here on CheckExportIndex, CreateExportRangeStream, ExportDataView and
    // CreateExportStream serve data from mPackageBytes.
    bMemoryBackedRangeReads = true;
}

// ----- Field reads -----

void TQNUnrealPackageReader::ReadBuffer(TQNStream& AStream, void* Buffer, std::int64_t Count)
{
    if (Count < 0)
        QNThrowPackageError(QStringLiteral("A negative read size was requested."));
    // A zero count never calls Read; a short read raises.
    if (Count > 0 && AStream.Read(Buffer, Count) != Count)
        QNThrowPackageError(QStringLiteral("Unexpected end of Unreal package."));
}

std::uint8_t TQNUnrealPackageReader::ReadByte(TQNStream& AStream)
{
    std::uint8_t b;
    ReadBuffer(AStream, &b, 1);
    return b;
}

std::uint16_t TQNUnrealPackageReader::ReadWord(TQNStream& AStream)
{
    std::uint8_t b[2];
    ReadBuffer(AStream, b, 2);
    return std::uint16_t(b[0] | b[1] << 8);
}

std::uint32_t TQNUnrealPackageReader::ReadCardinal(TQNStream& AStream)
{
    std::uint8_t b[4];
    ReadBuffer(AStream, b, 4);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::int32_t TQNUnrealPackageReader::ReadInteger(TQNStream& AStream)
{
    // The four bytes read as two's complement, so 0xFFFFFFFF gives -1.
    return std::int32_t(ReadCardinal(AStream));
}

std::int32_t TQNUnrealPackageReader::ReadCompactIndex(TQNStream& AStream)
{
    std::int32_t value = 0;
    // The callback always returns true: the end of data raises in ReadByte instead of returning
    // false.
    DecodeCompact(
        [&AStream](std::uint8_t& b) {
            b = ReadByte(AStream);
            return true;
        },
        value);
    return value;
}

bool TQNUnrealPackageReader::TryDecodeCompactIndex(QByteArrayView Data, std::int64_t Offset, std::int32_t& Value,
                                                   int& Consumed)
{
    // The outputs are reset first, so a failed decode leaves Value and Consumed at 0; an
    // overflowing index still raises.
    Value = 0;
    Consumed = 0;
    std::int64_t position = Offset;
    const bool complete = DecodeCompact(
        [&](std::uint8_t& b) {
            // The check also refuses a negative Offset.
            if (position < 0 || position >= Data.size())
                return false;
            b = std::uint8_t(Data[qsizetype(position++)]);
            return true;
        },
        Value);
    if (!complete) {
        Value = 0;
        return false;
    }
    // Example: 0x41 0x02 gives 129 with two bytes consumed.
    Consumed = int(position - Offset);
    return true;
}

void TQNUnrealPackageReader::CheckCount(const QString& AName, std::int64_t Count, std::int64_t MaximumCount)
{
    if (Count < 0 || Count > MaximumCount)
        QNThrowPackageError(QStringLiteral("Invalid %1 count: %2").arg(AName).arg(Count));
}

void TQNUnrealPackageReader::CheckStreamRange(const TQNStream& AStream, const QString& AContext, std::int64_t Offset,
                                              std::int64_t Size)
{
    const std::int64_t streamSize = AStream.Size();
    // Size is compared with what is left after Offset, so the sum of the two is never formed.
    if (Offset < 0 || Size < 0 || Offset > streamSize || Size > streamSize - Offset)
        QNThrowPackageError(QStringLiteral("Invalid stream range while reading %1.").arg(AContext));
}

// ----- Names, paths and references -----

QString TQNUnrealPackageReader::GetName(int NameIndex) const
{
    // Out of range gives an empty string, which callers such as ReadPropertyTag treat as an
    // invalid index.
    if (NameIndex < 0 || NameIndex >= int(mNames.size()))
        return QString();
    return mNames[size_t(NameIndex)].Name;
}

bool TQNUnrealPackageReader::TryGetNameIndex(const QString& AName, int& NameIndex) const
{
    NameIndex = -1;
    if (AName.isEmpty())
        return false;
    if (!bNameDictionaryBuilt) {
        // Built on the first lookup: listing a package's exports never needs it.
        mNameIndexByLowerName.reserve(qsizetype(mNames.size()));
        for (int i = 0; i < int(mNames.size()); ++i) {
            const QString& name = mNames[size_t(i)].Name;
            if (name.isEmpty())
                continue;
            QString key = name.toLower();
            // Keys are lower-cased and empty names skipped, so a later spelling of the same name
            // in another case never replaces the first index.
            if (!mNameIndexByLowerName.contains(key)) // the first occurrence of a name wins
                mNameIndexByLowerName.insert(std::move(key), i);
        }
        bNameDictionaryBuilt = true;
    }
    // The request is lower-cased too, so "Texture" and "TEXTURE" find the same index.
    const auto it = mNameIndexByLowerName.constFind(AName.toLower());
    if (it == mNameIndexByLowerName.constEnd())
        return false;
    NameIndex = it.value();
    return true;
}

QString TQNUnrealPackageReader::GetObjectName(int ObjectIndex) const
{
    if (ObjectIndex > 0 && ObjectIndex <= int(mExports.size()))
        return GetName(mExports[size_t(ObjectIndex - 1)].ObjectNameIndex);
    // The negation is done in 64 bits, so the smallest int cannot overflow.
    if (ObjectIndex < 0 && std::int64_t(-std::int64_t(ObjectIndex)) <= std::int64_t(mImports.size()))
        return GetName(mImports[size_t(-std::int64_t(ObjectIndex) - 1)].ObjectNameIndex);
    return QString();
}

int TQNUnrealPackageReader::CollectPathNames(int ObjectIndex, int (&NameIndices)[kMaxObjectPathNames]) const
{
    // Innermost first; the chain ends at the package's top level, an unnamed object or the
    // depth limit (which also cuts a cyclic chain).
    int count = 0;
    // Exports chain through GroupIndex and imports through PackageIndex. Example: export 3 named
    // Wood with GroupIndex 1, export 1 named Walls with GroupIndex 0 give Wood then Walls, a count
    // of 2.
    for (int n = ObjectIndex; n != 0 && count < kMaxObjectPathNames; ++count) {
        int nameIndex = -1;
        int outer = 0;
        if (n > 0 && n <= int(mExports.size())) {
            nameIndex = mExports[size_t(n - 1)].ObjectNameIndex;
            outer = mExports[size_t(n - 1)].GroupIndex;
        } else if (n < 0 && -std::int64_t(n) <= std::int64_t(mImports.size())) {
            nameIndex = mImports[size_t(-std::int64_t(n) - 1)].ObjectNameIndex;
            outer = mImports[size_t(-std::int64_t(n) - 1)].PackageIndex;
        }
        if (nameIndex < 0 || nameIndex >= int(mNames.size()) || mNames[size_t(nameIndex)].Name.isEmpty())
            break;
        NameIndices[count] = nameIndex;
        n = outer;
    }
    return count;
}

void TQNUnrealPackageReader::AppendPath(QString& Text, const int* NameIndices, int Count) const
{
    // The names are written outermost first, joined by dots: Walls.Wood.
    for (int i = Count - 1; i >= 0; --i) {
        Text += mNames[size_t(NameIndices[i])].Name;
        if (i > 0)
            Text += QLatin1Char('.');
    }
}

QString TQNUnrealPackageReader::BuildObjectPath(int ObjectIndex) const
{
    int names[kMaxObjectPathNames];
    const int count = CollectPathNames(ObjectIndex, names);
    if (count == 1)
        return mNames[size_t(names[0])].Name; // shared, not copied
    // One character per name covers the dots, with one to spare; a count of 0 gives an empty path.
    qsizetype length = count;
    for (int i = 0; i < count; ++i)
        length += mNames[size_t(names[i])].Name.size();
    QString path;
    path.reserve(length);
    AppendPath(path, names, count);
    return path;
}

QString TQNUnrealPackageReader::BuildObjectReference(int ObjectIndex, const QString& ObjectTypeName) const
{
    int names[kMaxObjectPathNames];
    const int count = CollectPathNames(ObjectIndex, names);
    if (count == 0)
        return QString();
    // Two quote marks and one dot per name, plus the names.
    qsizetype length = ObjectTypeName.size() + 2 + count;
    for (int i = 0; i < count; ++i)
        length += mNames[size_t(names[i])].Name.size();
    // An export's path gets the package name in front, unless it starts with it already.
    const QString& outermost = mNames[size_t(names[count - 1])].Name;
    const qsizetype packageLength = mPackageName.size();
    // Example: in package Town, the path Walls.Wood becomes Texture'Town.Walls.Wood', while
    // Town.Walls.Wood is written as it is; imports never get the prefix.
    const bool bPrefixed = (count > 1 && outermost.compare(mPackageName, Qt::CaseInsensitive) == 0) ||
                           (outermost.size() > packageLength && outermost[packageLength] == QLatin1Char('.') &&
                            outermost.startsWith(mPackageName, Qt::CaseInsensitive));
    const bool bAddPackage = ObjectIndex > 0 && !bPrefixed;
    if (bAddPackage)
        length += packageLength + 1;
    QString reference;
    reference.reserve(length);
    reference += ObjectTypeName;
    reference += QLatin1Char('\'');
    if (bAddPackage) {
        reference += mPackageName;
        reference += QLatin1Char('.');
    }
    AppendPath(reference, names, count);
    reference += QLatin1Char('\'');
    return reference;
}

QString TQNUnrealPackageReader::GetExportClassName(int ExportIndex) const
{
    if (ExportIndex < 0 || ExportIndex >= int(mExports.size()))
        return QString();
    // ClassIndex 0 gives an empty name through GetObjectName.
    return GetObjectName(mExports[size_t(ExportIndex)].ClassIndex);
}

QString TQNUnrealPackageReader::GetObjectClassNameByIndex(int ObjectIndex) const
{
    if (ObjectIndex > 0)
        return GetExportClassName(ObjectIndex - 1);
    if (ObjectIndex < 0 && -std::int64_t(ObjectIndex) <= std::int64_t(mImports.size()))
        return GetName(mImports[size_t(-std::int64_t(ObjectIndex) - 1)].ClassNameIndex);
    return QString();
}

QString TQNUnrealPackageReader::GetObjectReferenceByIndex(int ObjectIndex) const
{
    if (ObjectIndex == 0)
        return QString();
    QString className = GetObjectClassNameByIndex(ObjectIndex);
    if (className.isEmpty())
        className = QStringLiteral("Object");
    return BuildObjectReference(ObjectIndex, className);
}

QString TQNUnrealPackageReader::NormalizeObjectPath(const QString& AObjectPath) const
{
    // Example in package Town: " Texture'Town.Walls/Wood' " becomes Town.Walls/Wood between the
    // quotes, then Town.Walls.Wood, then Walls.Wood. The package is cut only when a dot follows
    // it, and only once.
    QString path = AObjectPath.trimmed();
    const qsizetype first = path.indexOf(QLatin1Char('\''));
    const qsizetype last = path.lastIndexOf(QLatin1Char('\''));
    // The quoted part is taken only when two distinct quote marks are present.
    if (first >= 0 && first < last)
        path = path.mid(first + 1, last - first - 1);
    path.replace(QLatin1Char('/'), QLatin1Char('.'));
    path.replace(QLatin1Char('\\'), QLatin1Char('.'));
    qsizetype begin = 0;
    qsizetype end = path.size();
    while (begin < end && path[begin] == QLatin1Char('.'))
        ++begin;
    while (end > begin && path[end - 1] == QLatin1Char('.'))
        --end;
    path = path.mid(begin, end - begin);
    if (!mPackageName.isEmpty() && path.size() > mPackageName.size() && path[mPackageName.size()] == QLatin1Char('.') &&
        path.startsWith(mPackageName, Qt::CaseInsensitive))
        path.remove(0, mPackageName.size() + 1);
    return path;
}

namespace {

// PathMatches on paths already normalised.
bool NormalizedPathMatches(const QString& ExportPath, const QString& RequestedPath, const QString& ObjectName)
{
    if (RequestedPath.isEmpty())
        return false;
    if (ExportPath.compare(RequestedPath, Qt::CaseInsensitive) == 0)
        return true;
    // The dot before the tail keeps Wood from matching Walls.OakWood while still matching
    // Walls.Wood.
    if (ExportPath.size() > RequestedPath.size() && ExportPath.endsWith(RequestedPath, Qt::CaseInsensitive) &&
        ExportPath[ExportPath.size() - RequestedPath.size() - 1] == QLatin1Char('.'))
        return true;
    // A request without dots also matches the object's own name as given, without normalising it.
    return !RequestedPath.contains(QLatin1Char('.')) && RequestedPath.compare(ObjectName, Qt::CaseInsensitive) == 0;
}

} // namespace

bool TQNUnrealPackageReader::PathMatches(const QString& ExportPath, const QString& RequestedPath,
                                         const QString& ObjectName) const
{
    return NormalizedPathMatches(NormalizeObjectPath(ExportPath), NormalizeObjectPath(RequestedPath), ObjectName);
}

bool TQNUnrealPackageReader::IsTextureClassName(const QString& AClassName)
{
    // A suffix match, so every class name ending in Texture counts; a sound is only the Sound
    // class itself.
    return AClassName.endsWith(QLatin1String("Texture"), Qt::CaseInsensitive);
}

bool TQNUnrealPackageReader::IsFontClassName(const QString& AClassName)
{
    return AClassName.endsWith(QLatin1String("Font"), Qt::CaseInsensitive);
}

bool TQNUnrealPackageReader::IsSoundClassName(const QString& AClassName)
{
    return AClassName.compare(QLatin1String("Sound"), Qt::CaseInsensitive) == 0;
}

int TQNUnrealPackageReader::FindExportOfKind(const QString& AObjectPath, TExportKind Kind) const
{
    const QString requested = NormalizeObjectPath(AObjectPath);
    if (requested.isEmpty())
        return -1;
    // Each kind gets its own table, built on the first request and reused afterwards.
    std::optional<QHash<QString, int>>& lookup = mExportLookups[Kind];
    if (!lookup) {
        // The keys under which PathMatches finds an export: its whole normalised path, the
        // part after each dot (a request naming the path's tail), and its name (a request
        // without dot). Exports are entered in file order, so the first one of a key stays.
        static constexpr bool (*kIsKind[ekKindCount])(const QString&) = {&IsTextureClassName, &IsFontClassName,
                                                                         &IsSoundClassName};
        QHash<QString, int> keys;
        const auto add = [&keys](const QString& Key, int ExportIndex) {
            if (!Key.isEmpty() && !keys.contains(Key))
                keys.insert(Key, ExportIndex);
        };
        for (int i = 0; i < int(mExports.size()); ++i) {
            if (!kIsKind[Kind](GetExportClassName(i)))
                continue;
            // Keys and requests are both case folded, so the lookup ignores case. Example:
            // Walls.Wood adds walls.wood and wood; the name Wood adds nothing new.
            const QString path = NormalizeObjectPath(BuildObjectPath(i + 1)).toCaseFolded();
            add(path, i);
            for (qsizetype dot = path.indexOf(QLatin1Char('.')); dot >= 0;
                 dot = path.indexOf(QLatin1Char('.'), dot + 1))
                add(path.mid(dot + 1), i);
            const QString name = GetObjectName(i + 1);
            if (!name.contains(QLatin1Char('.')))
                add(name.toCaseFolded(), i);
        }
        lookup = std::move(keys);
    }
    // The result is a zero-based export index, or -1.
    return lookup->value(requested.toCaseFolded(), -1);
}

int TQNUnrealPackageReader::FindTextureExport(const QString& AObjectPath) const
{
    return FindExportOfKind(AObjectPath, ekTexture);
}

int TQNUnrealPackageReader::FindFontExport(const QString& AObjectPath) const
{
    return FindExportOfKind(AObjectPath, ekFont);
}

int TQNUnrealPackageReader::FindSoundExport(const QString& AObjectPath) const
{
    return FindExportOfKind(AObjectPath, ekSound);
}

// ----- Exports by index -----

int TQNUnrealPackageReader::GetExportObjectIndex(int ExportIndex) const
{
    // Object indices are one-based, so 0 means out of range.
    return ExportIndex >= 0 && ExportIndex < int(mExports.size()) ? ExportIndex + 1 : 0;
}

QString TQNUnrealPackageReader::GetExportObjectNameByIndex(int ExportIndex) const
{
    return GetObjectName(GetExportObjectIndex(ExportIndex));
}

QString TQNUnrealPackageReader::GetExportObjectPathByIndex(int ExportIndex) const
{
    return BuildObjectPath(GetExportObjectIndex(ExportIndex));
}

QString TQNUnrealPackageReader::GetExportObjectReferenceByIndex(int ExportIndex) const
{
    const int objectIndex = GetExportObjectIndex(ExportIndex);
    return objectIndex ? GetObjectReferenceByIndex(objectIndex) : QString();
}

QString TQNUnrealPackageReader::GetExportClassNameByIndex(int ExportIndex) const
{
    return GetExportClassName(ExportIndex);
}

std::uint32_t TQNUnrealPackageReader::GetExportObjectFlagsByIndex(int ExportIndex) const
{
    // GetExportObjectIndex checks the range before the entry is read.
    return GetExportObjectIndex(ExportIndex) ? mExports[size_t(ExportIndex)].ObjectFlags : 0;
}

int TQNUnrealPackageReader::GetExportSerialSizeByIndex(int ExportIndex) const
{
    return GetExportObjectIndex(ExportIndex) ? mExports[size_t(ExportIndex)].SerialSize : 0;
}

void TQNUnrealPackageReader::CheckExportIndex(int ExportIndex) const
{
    if (ExportIndex < 0 || ExportIndex >= int(mExports.size()))
        QNThrowPackageError(QStringLiteral("Invalid Unreal export index."));
    const TQNPackageExportEntry& entry = mExports[size_t(ExportIndex)];
    if (entry.SerialSize <= 0)
        QNThrowPackageError(QStringLiteral("The Unreal export has no serialized data."));
    // The bounds are checked again against the data actually served, the cached bytes or the
    // stream.
    const std::int64_t size = bMemoryBackedRangeReads ? mPackageBytes.size() : mStream->Size();
    if (entry.SerialOffset < 0 || entry.SerialOffset > size || entry.SerialSize > size - entry.SerialOffset)
        QNThrowPackageError(QStringLiteral("Invalid stream range while reading an export data block."));
}

std::unique_ptr<TQNStream> TQNUnrealPackageReader::CreateExportRangeStream(int ExportIndex)
{
    CheckExportIndex(ExportIndex);
    const TQNPackageExportEntry& entry = mExports[size_t(ExportIndex)];
    if (bMemoryBackedRangeReads)
        return std::make_unique<TQNMemoryRangeStream>(mPackageBytes, entry.SerialOffset, entry.SerialSize);
    // The range stream receives the reader's own stream by raw pointer.
    return std::make_unique<TQNExportRangeStream>(mStream.get(), entry.SerialOffset, entry.SerialSize);
}

QByteArrayView TQNUnrealPackageReader::ExportDataView(int ExportIndex) const
{
    CheckExportIndex(ExportIndex);
    // Without the memory cache the view is empty, and callers have to read through a stream.
    if (!bMemoryBackedRangeReads)
        return QByteArrayView();
    const TQNPackageExportEntry& entry = mExports[size_t(ExportIndex)];
    return QByteArrayView(mPackageBytes).sliced(entry.SerialOffset, entry.SerialSize);
}

std::unique_ptr<TQNStream> TQNUnrealPackageReader::CreateExportStream(int ExportIndex)
{
    CheckExportIndex(ExportIndex);
    const TQNPackageExportEntry& entry = mExports[size_t(ExportIndex)];
    if (bMemoryBackedRangeReads)
        return std::make_unique<TQNMemoryStream>(mPackageBytes.mid(entry.SerialOffset, entry.SerialSize));
    QByteArray bytes(entry.SerialSize, Qt::Uninitialized);
    // Reading here moves the shared stream's position.
    mStream->SetPosition(entry.SerialOffset);
    ReadBuffer(*mStream, bytes.data(), entry.SerialSize);
    return std::make_unique<TQNMemoryStream>(std::move(bytes));
}

// ----- Properties -----

void TQNUnrealPackageReader::SkipStateFrame(TQNStream& AStream, const TQNPackageExportEntry& ExportEntry) const
{
    // The frame sits in front of the tags, so this must run before ReadProperties; without the
    // flag there is none.
    if (!(ExportEntry.ObjectFlags & kQNObjectFlagHasStack))
        return;
    const std::int32_t node = ReadCompactIndex(AStream);
    ReadCompactIndex(AStream); // state node
    std::uint8_t skipped[12];  // probe mask and latent action
    ReadBuffer(AStream, skipped, sizeof(skipped));
    if (node != 0)
        ReadCompactIndex(AStream); // code offset
}

bool TQNUnrealPackageReader::ReadPropertyTag(TQNStream& AStream, TPropertyTag& Tag) const
{
    static const QString none = QStringLiteral("None");
    Tag.Name = GetName(ReadCompactIndex(AStream));
    if (Tag.Name.isEmpty())
        QNThrowPackageError(QStringLiteral("An Unreal object contains an invalid property name index."));
    // A None name ends the list and reads no info byte.
    if (Tag.Name.compare(none, Qt::CaseInsensitive) == 0)
        return false;
    const std::uint8_t info = ReadByte(AStream);
    // Low four bits give the type, bit 7 the array bit; a struct's name comes before the extent.
    Tag.Type = info & 0x0F;
    Tag.bArrayBit = (info & 0x80) != 0;
    Tag.StructName.clear();
    if (Tag.Type == uptStruct) {
        Tag.StructName = GetName(ReadCompactIndex(AStream));
        if (Tag.StructName.isEmpty())
            QNThrowPackageError(
                QStringLiteral("Unreal property \"%1\" has an invalid struct name index.").arg(QNMessageName(Tag.Name)));
    }
    Tag.Extent = QNReadPropertyTagExtent(info, [&AStream] { return ReadByte(AStream); });
    return true;
}

void TQNUnrealPackageReader::DecodePropertyValue(TQNUnrealSerializedProperty& Property) const
{
    const QByteArray& value = Property.mData;
    std::int32_t index = 0;
    int consumed = 0;
    switch (Property.mPropertyType) {
    case uptObject:
    case uptClass:
        // The index is read from the start of the value; class name and reference are looked up
        // only for a nonzero index.
        if (!TryDecodeCompactIndex(value, 0, index, consumed))
            QNThrowPackageError(QStringLiteral("Invalid compact index in an Unreal property."));
        Property.mObjectIndex = index;
        if (index != 0) {
            Property.mObjectClassName = GetObjectClassNameByIndex(index);
            Property.mObjectReference = GetObjectReferenceByIndex(index);
        }
        break;
    case uptName:
        if (!TryDecodeCompactIndex(value, 0, index, consumed))
            QNThrowPackageError(QStringLiteral("Invalid compact index in an Unreal property."));
        Property.mNameValue = GetName(index);
        break;
    case uptString:
    case uptStr: {
        if (!TryDecodeCompactIndex(value, 0, index, consumed))
            QNThrowPackageError(QStringLiteral("Invalid string data in an Unreal property."));
        const QByteArrayView text = QByteArrayView(value).sliced(consumed);
        // A positive length counts single bytes, cut to those present. Example: 03 41 42 00 gives
        // "AB" once the final zero is dropped. A negative length counts UTF-16 units, and zero
        // leaves the string empty.
        if (index > 0) {
            Property.mStringValue = AnsiWithoutFinalZero(text.first(std::min<qsizetype>(index, text.size())));
        } else if (index < 0) {
            // UTF-16LE code units, cut to the bytes present; a final zero unit dropped.
            qsizetype units = std::min<qsizetype>(-std::int64_t(index), text.size() / 2);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
            if (units > 0 && bytes[2 * units - 2] == 0 && bytes[2 * units - 1] == 0)
                --units;
            QString decoded(units, Qt::Uninitialized);
            for (qsizetype i = 0; i < units; ++i)
                decoded[i] = QChar(char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
            Property.mStringValue = decoded;
        }
        break;
    }
    default:
        break;
    }
}

void TQNUnrealPackageReader::ReadProperties(TQNStream& AStream, TQNTextureProperties& TextureProperties,
                                            bool bCollectTextureProperties,
                                            TQNUnrealPropertyList* SerializedProperties) const
{
    TPropertyTag tag;
    for (int count = 0;; ++count) {
        // The check runs before each tag is read, so no more than this many tags, the closing None
        // included, are read.
        if (count == kMaxPropertyCount)
            QNThrowPackageError(QStringLiteral("An Unreal object has more than %1 properties.").arg(kMaxPropertyCount));
        if (!ReadPropertyTag(AStream, tag))
            return;

        if (tag.Type == uptBool) {
            // The value is the array bit itself; no value bytes follow, whatever the size says.
            if (bCollectTextureProperties)
                SetTextureFlag(tag.Name, tag.bArrayBit, TextureProperties);
            if (SerializedProperties) {
                TQNUnrealSerializedProperty& property = SerializedProperties->emplace_back();
                property.mName = tag.Name;
                property.mPropertyType = uptBool;
                property.bBooleanValue = tag.bArrayBit;
            }
            continue;
        }

        const std::int64_t size = tag.Extent.Size;
        // The size is checked against the bytes left before anything is allocated for it.
        if (size < 0 || size > AStream.BytesLeft())
            QNThrowPackageError(QStringLiteral("Invalid size of Unreal property %1.").arg(QNMessageName(tag.Name)));
        const TTextureField textureField =
            bCollectTextureProperties ? TextureFieldOfTag(tag.Name, tag.Type, size) : TTextureField::None;
        // A value wanted by neither the list nor the texture fields is skipped by seeking.
        if (!SerializedProperties && textureField == TTextureField::None) {
            AStream.Seek(size, TQNSeekOrigin::Current);
            continue;
        }
        QByteArray value(qsizetype(size), Qt::Uninitialized);
        ReadBuffer(AStream, value.data(), size);
        // A None field leaves the texture properties unchanged.
        SetTextureField(textureField, value, TextureProperties);
        if (!SerializedProperties)
            continue;
        TQNUnrealSerializedProperty& property = SerializedProperties->emplace_back();
        property.mName = tag.Name;
        property.mStructName = tag.StructName;
        property.mPropertyType = tag.Type;
        property.mArrayIndex = tag.Extent.ArrayIndex;
        property.mData = std::move(value);
        DecodePropertyValue(property);
    }
}

bool TQNUnrealPackageReader::TryReadExportProperties(int ExportIndex, std::unique_ptr<TQNUnrealObjectData>& ObjectData,
                                                     QString& ErrorText)
{
    // The outputs are cleared first, and ObjectData is set only at the end, so a failure leaves it
    // empty.
    ObjectData.reset();
    ErrorText.clear();
    return Guarded(TOutOfMemory::Report, ErrorText, [&] {
        if (ExportIndex < 0 || ExportIndex >= int(mExports.size()))
            QNThrowPackageError(QStringLiteral("Invalid Unreal export index."));
        auto data = std::make_unique<TQNUnrealObjectData>();
        data->mPackageFileName = mFileName;
        data->mObjectIndex = ExportIndex + 1;
        data->mObjectName = GetExportObjectNameByIndex(ExportIndex);
        data->mObjectClassName = GetExportClassName(ExportIndex);
        data->mObjectPath = GetExportObjectPathByIndex(ExportIndex);
        data->mObjectReference = GetExportObjectReferenceByIndex(ExportIndex);
        // CreateExportRangeStream raises for an export without serialized data.
        const std::unique_ptr<TQNStream> stream = CreateExportRangeStream(ExportIndex);
        // A class object (class index 0) begins with its compiled structure: reading tags
        // there would give errors or garbage.
        if (mExports[size_t(ExportIndex)].ClassIndex == 0)
            QNThrowPackageError(
                QStringLiteral("\"%1\" is a class: its data does not begin with tagged properties.")
                    .arg(QNMessageName(mPackageName.isEmpty() ? data->mObjectPath
                                                              : mPackageName + u'.' + data->mObjectPath)));
        SkipStateFrame(*stream, mExports[size_t(ExportIndex)]);
        TQNTextureProperties unused;
        ReadProperties(*stream, unused, false, &data->mProperties);
        // Whatever follows the closing None tag is kept as trailing data.
        if (const std::int64_t left = stream->BytesLeft(); left > 0) {
            data->mTrailingData.resize(qsizetype(left));
            ReadBuffer(*stream, data->mTrailingData.data(), left);
        }
        ObjectData = std::move(data);
        return true;
    });
}

// ----- Collections -----

void TQNUnrealPackageReader::CollectObjectReferencesByClassName(const QString& AClassName,
                                                                QStringList* References) const
{
    // A null list gets nothing; matches are appended in export order without removing duplicates.
    if (!References)
        return;
    for (int i = 0; i < int(mExports.size()); ++i)
        if (GetExportClassName(i).compare(AClassName, Qt::CaseInsensitive) == 0)
            References->append(GetExportObjectReferenceByIndex(i));
}

void TQNUnrealPackageReader::CollectReferencesOfKind(bool (*IsKind)(const QString&), const QString& ClassWord,
                                                     QStringList* References) const
{
    if (!References)
        return;
    // The list's own entries count as present; folded keys keep the check linear.
    QSet<QString> present;
    for (const QString& reference : std::as_const(*References))
        present.insert(reference.toCaseFolded());
    for (int i = 0; i < int(mExports.size()); ++i) {
        if (!IsKind(GetExportClassName(i)))
            continue;
        // The reference uses the general class word, not the export's own class: a FireTexture is
        // listed as Texture'...'.
        const QString reference = BuildObjectReference(i + 1, ClassWord);
        // An export whose own name cannot be resolved yields an empty reference and is left out.
        if (reference.isEmpty())
            continue;
        const QString key = reference.toCaseFolded();
        if (present.contains(key))
            continue;
        present.insert(key);
        References->append(reference);
    }
}

void TQNUnrealPackageReader::CollectFontReferences(QStringList* FontReferences) const
{
    CollectReferencesOfKind(&IsFontClassName, QStringLiteral("Font"), FontReferences);
}

void TQNUnrealPackageReader::CollectTextureReferences(QStringList* TextureReferences) const
{
    CollectReferencesOfKind(&IsTextureClassName, QStringLiteral("Texture"), TextureReferences);
}

void TQNUnrealPackageReader::CollectSoundReferences(QStringList* SoundReferences) const
{
    CollectReferencesOfKind(&IsSoundClassName, QStringLiteral("Sound"), SoundReferences);
}

QString TQNUnrealPackageReader::PackageFileNameOnly() const
{
    // Only the last path part, such as Town.utx.
    return QFileInfo(mFileName).fileName();
}

QString TQNUnrealPackageReader::NotFoundText(const char* AKind, const QString& AObjectPath) const
{
    return QStringLiteral("%1 \"%2\" was not found in %3.")
        .arg(QLatin1String(AKind), QNMessageName(AObjectPath), PackageFileNameOnly());
}
