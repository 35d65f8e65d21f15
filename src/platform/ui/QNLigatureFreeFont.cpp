#include "QNLigatureFreeFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// A font this large is not copied (the copy stays in memory for the run).
constexpr qint64 MaxCopiedFontBytes = 64 * 1024 * 1024;

// Every table a font may carry that a copy keeps. The AAT tables morx and mort are left out
// (they hold ligatures of their own), and so is DSIG (the copy no longer matches it).
constexpr std::array<const char*, 46> CopiedTables = {
    "BASE", "CBDT", "CBLC", "CFF ", "CFF2", "COLR", "CPAL", "EBDT", "EBLC", "EBSC", "GDEF", "GPOS",
    "GSUB", "HVAR", "JSTF", "LTSH", "MATH", "MVAR", "OS/2", "PCLT", "STAT", "SVG ", "VDMX", "VORG",
    "VVAR", "avar", "cmap", "cvar", "cvt ", "fpgm", "fvar", "gasp", "glyf", "gvar", "hdmx", "head",
    "hhea", "hmtx", "kern", "loca", "maxp", "meta", "post", "prep", "vhea", "vmtx"};

// The features that join or swap characters into ligatures, and the tags they get instead.
constexpr std::array<std::pair<const char*, const char*>, 5> LigatureFeatures = {
    {{"liga", "LIGA"}, {"clig", "CLIG"}, {"dlig", "DLIG"}, {"hlig", "HLIG"}, {"calt", "CALT"}}};

quint32 Tag(const char* Text)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(Text));
}

void AppendU16(QByteArray& Out, quint16 Value)
{
    Out.append(char(Value >> 8)).append(char(Value & 0xFF));
}

void AppendU32(QByteArray& Out, quint32 Value)
{
    AppendU16(Out, quint16(Value >> 16));
    AppendU16(Out, quint16(Value & 0xFFFF));
}

quint32 TableChecksum(const QByteArray& Data)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < Data.size(); i += 4) {
        uchar word[4] = {0, 0, 0, 0};
        std::memcpy(word, Data.constData() + i, static_cast<std::size_t>(std::min<qsizetype>(4, Data.size() - i)));
        sum += qFromBigEndian<quint32>(word);
    }
    return sum;
}

// A name table naming the copy: family, style, full name and PostScript name, in Windows
// Unicode records (what font databases read).
QByteArray NameTable(const QString& Family, const QString& Style, const QString& PostScriptName)
{
    const std::array<std::pair<quint16, QString>, 4> names = {
        {{1, Family}, {2, Style}, {4, Family + QLatin1Char(' ') + Style}, {6, PostScriptName}}};
    QByteArray strings;
    QByteArray table;
    AppendU16(table, 0);                                   // format
    AppendU16(table, quint16(names.size()));               // count
    AppendU16(table, quint16(6 + 12 * int(names.size()))); // string storage offset
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (const QChar c : text)
            AppendU16(utf16, c.unicode());
        AppendU16(table, 3);      // Windows
        AppendU16(table, 1);      // Unicode BMP
        AppendU16(table, 0x0409); // English (United States)
        AppendU16(table, id);
        AppendU16(table, quint16(utf16.size()));
        AppendU16(table, quint16(strings.size()));
        strings += utf16;
    }
    return table + strings;
}

// An OpenType font file of the tables, sorted by tag, each at a four-byte boundary.
QByteArray FontFile(quint32 Version, std::vector<std::pair<quint32, QByteArray>> Tables)
{
    std::sort(Tables.begin(), Tables.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    const auto count = static_cast<quint16>(Tables.size());
    quint16 entrySelector = 0;
    while ((2u << entrySelector) <= count)
        ++entrySelector;
    const quint16 searchRange = quint16((1u << entrySelector) * 16);
    QByteArray file;
    AppendU32(file, Version);
    AppendU16(file, count);
    AppendU16(file, searchRange);
    AppendU16(file, entrySelector);
    AppendU16(file, quint16(count * 16 - searchRange));
    quint32 offset = 12 + 16 * quint32(count);
    for (const auto& [tag, data] : Tables) {
        AppendU32(file, tag);
        AppendU32(file, TableChecksum(data));
        AppendU32(file, offset);
        AppendU32(file, quint32(data.size()));
        offset += (quint32(data.size()) + 3) & ~3u;
    }
    for (const auto& table : Tables) {
        file += table.second;
        file.append((4 - table.second.size() % 4) % 4, '\0');
    }
    return file;
}

// The face of Raw copied under Family, its ligature features renamed; empty when it has none
// to rename (or no tables to copy).
QByteArray LigatureFreeFace(const QRawFont& Raw, const QString& Family, const QString& Style)
{
    std::vector<std::pair<quint32, QByteArray>> tables;
    qint64 bytes = 0;
    bool bRenamed = !Raw.fontTable("morx").isEmpty() || !Raw.fontTable("mort").isEmpty();
    for (const char* tag : CopiedTables) {
        QByteArray data = Raw.fontTable(tag);
        if (data.isEmpty())
            continue;
        if (std::strcmp(tag, "GSUB") == 0)
            bRenamed = QNDisableLigatureFeatures(data) || bRenamed;
        bytes += data.size();
        tables.emplace_back(Tag(tag), std::move(data));
    }
    if (!bRenamed || tables.empty() || bytes > MaxCopiedFontBytes)
        return {};
    // PostScript names are printable ASCII without blanks or brackets, at most 63 characters.
    QString postScript;
    for (const QChar c : Family + QLatin1Char('-') + Style) {
        if (c.isLetterOrNumber() && c.unicode() < 127)
            postScript += c;
        else if (c == QLatin1Char('-'))
            postScript += c;
    }
    tables.emplace_back(Tag("name"), NameTable(Family, Style, postScript.left(63)));
    const bool bOutlinesInCff = !Raw.fontTable("CFF ").isEmpty() || !Raw.fontTable("CFF2").isEmpty();
    return FontFile(bOutlinesInCff ? Tag("OTTO") : 0x00010000u, std::move(tables));
}

QHash<QString, QString>& Copies()
{
    static QHash<QString, QString> copies; // family -> the family to draw it with
    return copies;
}

QSet<QString>& CopyNames()
{
    static QSet<QString> names;
    return names;
}

// Registers the ligature-free copies of Family's faces (regular, bold, italic and bold italic
// as far as they are faces of their own); the copy's family, or empty when the regular face
// has no ligatures or could not be registered.
QString RegisterCopy(const QString& Family)
{
    const QString copyFamily = Family + QStringLiteral(" (no ligatures)");
    QString registered;
    QSet<QPair<int, int>> faces;
    for (const bool bBold : {false, true}) {
        for (const bool bItalic : {false, true}) {
            QFont font(Family);
            font.setWeight(bBold ? QFont::Bold : QFont::Normal);
            font.setItalic(bItalic);
            const QRawFont raw = QRawFont::fromFont(font);
            if (!raw.isValid())
                continue;
            const QPair<int, int> face(raw.weight(), int(raw.style()));
            if (faces.contains(face))
                continue; // asked for bold or italic, got a face already copied: drawn synthetic
            faces.insert(face);
            QString style = raw.styleName().trimmed();
            if (style.isEmpty()) {
                const bool bHeavy = raw.weight() >= QFont::DemiBold;
                if (raw.style() == QFont::StyleNormal)
                    style = bHeavy ? QStringLiteral("Bold") : QStringLiteral("Regular");
                else
                    style = bHeavy ? QStringLiteral("Bold Italic") : QStringLiteral("Italic");
            }
            const QByteArray data = LigatureFreeFace(raw, copyFamily, style);
            if (data.isEmpty()) {
                if (faces.size() == 1)
                    return {}; // no ligatures in the regular face: the font needs no copy
                continue;
            }
            const int id = QFontDatabase::addApplicationFontFromData(data);
            const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            if (families.isEmpty()) {
                if (faces.size() == 1)
                    return {};
                continue;
            }
            if (registered.isEmpty())
                registered = families.first();
        }
    }
    return registered;
}

} // namespace

bool QNDisableLigatureFeatures(QByteArray& Gsub)
{
    // Header: major and minor version, then the offsets of the script, feature and lookup lists.
    constexpr qint64 HeaderBytes = 10;
    constexpr qint64 FeatureRecordBytes = 6; // tag, offset
    const qint64 size = Gsub.size();
    if (size < HeaderBytes)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(Gsub.constData());
    if (qFromBigEndian<quint16>(bytes) != 1)
        return false;
    const qint64 featureList = qFromBigEndian<quint16>(bytes + 6);
    if (featureList < HeaderBytes || featureList + 2 > size)
        return false;
    const qint64 count = qFromBigEndian<quint16>(bytes + featureList);
    if (featureList + 2 + count * FeatureRecordBytes > size)
        return false;
    std::vector<qint64> records; // of the features to rename
    for (qint64 i = 0; i < count; ++i) {
        const qint64 record = featureList + 2 + i * FeatureRecordBytes;
        for (const auto& [tag, renamed] : LigatureFeatures) {
            if (std::memcmp(bytes + record, tag, 4) == 0)
                records.push_back(record);
        }
    }
    char* data = Gsub.data();
    for (const qint64 record : records) {
        for (const auto& [tag, renamed] : LigatureFeatures) {
            if (std::memcmp(data + record, tag, 4) == 0)
                std::memcpy(data + record, renamed, 4);
        }
    }
    return !records.empty();
}

QString QNLigatureFreeFamily(const QString& Family)
{
    auto found = Copies().constFind(Family);
    if (found != Copies().constEnd())
        return *found;
    const QString copy = RegisterCopy(Family);
    if (!copy.isEmpty())
        CopyNames().insert(copy);
    const QString result = copy.isEmpty() ? Family : copy;
    Copies().insert(Family, result);
    return result;
}

bool QNIsLigatureFreeCopy(const QString& Family)
{
    return CopyNames().contains(Family);
}
