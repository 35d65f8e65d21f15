/*
 * Turns a package's conversation objects into flat rows, and dumps one export's raw properties as
 * text. ReadPackageInternal tries the fast index first; when that returns false or throws, it
 * hands a TRecords cache to TQNConversationWalk, which asks for records by object index. TRecords
 * reads each export through the package reader and converts it with RecordOfObjectData. The dump
 * entry points all run inside GuardedDump, which turns a thrown package error from the checks, the
 * lookup or the reader into false plus a message. Object indexes here are export index + 1, so the
 * by-index paths subtract one before touching an export.
 */
#include "QNConversationsReader.h"

#include "QNConSysFastIndex.h"
#include "QNConversationWalk.h"
#include "QNMessageName.h"
#include "QNUnrealPackageReader.h"

#include <QFileInfo>
#include <QLocale>

#include <bitset>
#include <unordered_map>

namespace {

// A record filled the way the fallback reads objects: through the general property reader's
// getters, so the first property of a name (array index 0) counts, whatever its tag type, and
// the getters' defaults apply (a missing mission number is 0 here).
TQNConSysObject RecordOfObjectData(const TQNUnrealObjectData& AData)
{
    TQNConSysObject record;
    record.ObjectIndex = AData.mObjectIndex;
    record.ClassName = AData.mObjectClassName;
    record.UnrealObjectName = AData.mObjectName;
    record.Kind = TQNConSysFastIndexBuilder::ClassNameToKind(AData.mObjectClassName);
    record.MissionNumber = 0;
    record.TrailingData = AData.mTrailingData;
    // One bit per property kind, so a later property that maps to a kind already filled cannot
    // overwrite the earlier value.
    std::bitset<kQNConSysPropertyKindCount> seen;
    for (const TQNUnrealSerializedProperty& property : AData.mProperties) {
        if (property.mArrayIndex != 0)
            continue;
        const TQNConSysPropertyKind kind = QNConSysPropertyKindOfName(property.mName);
        // Kinds at or below cspkNone are skipped. A repeated kind is skipped too, so with two
        // matching properties the one earlier in the list wins.
        if (kind <= cspkNone || seen.test(kind))
            continue;
        seen.set(kind);
        // field says where the kind lands in the record: Value picks the conversion, and Text,
        // Number, Flag or Reference name the target. Number and Flag are member pointers, applied
        // through .*.
        const TQNConSysPropertyField& field = QNConSysPropertyField(kind);
        switch (field.Value) {
        case TQNConSysPropertyField::fvText:
            record.SetText(field.Text, property.mStringValue);
            break;
        case TQNConSysPropertyField::fvName:
            record.SetText(field.Text, property.mNameValue);
            break;
        case TQNConSysPropertyField::fvInt:
            // fvInt passes the member's current value as AsInteger's default, while fvByte passes
            // 0.
            record.*field.Number = property.AsInteger(record.*field.Number);
            break;
        case TQNConSysPropertyField::fvByte:
            record.*field.Number = property.AsByte(0);
            break;
        case TQNConSysPropertyField::fvBool:
            record.*field.Flag = property.bBooleanValue;
            break;
        case TQNConSysPropertyField::fvObject:
            // The index is stored whatever its value; the reference text is copied only when the
            // field names a text slot for it.
            record.*field.Number = property.mObjectIndex;
            if (field.Reference != cstNone)
                record.SetText(field.Reference, property.mObjectReference);
            break;
        case TQNConSysPropertyField::fvIntOrBool:
            // Both the flag and the number are filled from the same property.
            record.*field.Flag = property.bBooleanValue;
            record.*field.Number = property.AsInteger(0);
            break;
        case TQNConSysPropertyField::fvNone:
            break;
        }
    }
    return record;
}

// The dump of the export, or false with the property reader's message.
bool DumpExport(TQNUnrealPackageReader& AReader, int AExportIndex, QString& Text, QString& ErrorText)
{
    std::unique_ptr<TQNUnrealObjectData> data;
    // On failure ErrorText holds the reader's message and Text is left for GuardedDump to clear.
    if (!AReader.TryReadExportProperties(AExportIndex, data, ErrorText))
        return false;
    Text = TQNConversationsReader::BuildObjectPropertiesText(*data);
    return true;
}

// Runs a dump: every exception becomes false, an empty text and its message.
template <typename TBody>
bool GuardedDump(QString& Text, QString& ErrorText, TBody&& Body)
{
    // Both outputs start empty, so a false result never carries text from an earlier call.
    Text.clear();
    ErrorText.clear();
    try {
        if (Body())
            return true;
    } catch (const std::exception& error) {
        // Only std::exception is caught; anything else propagates. A body that returns false keeps
        // whatever ErrorText it set itself.
        ErrorText = QNExceptionText(error);
    }
    // Cleared again because the body may have written part of Text before returning false or
    // throwing.
    Text.clear();
    return false;
}

void CheckFileName(const QString& APackageFileName)
{
    // A name made only of whitespace counts as empty. Every caller runs this inside GuardedDump,
    // so the throw ends as false and this message.
    if (APackageFileName.trimmed().isEmpty())
        QNThrowPackageError(QStringLiteral("Conversation package file name is empty."));
}

void CheckObjectIndex(int AObjectIndex)
{
    // Object indexes start at 1, so 0 and negatives are rejected before one is subtracted to get
    // an export index.
    if (AObjectIndex <= 0)
        QNThrowPackageError(QStringLiteral("Conversation object index is invalid."));
}

} // namespace

QString QNConversationItemKindName(TQNConversationItemKind AKind)
{
    switch (AKind) {
    case qncikPackage:
        return QStringLiteral("Package");
    case qncikMissionList:
        return QStringLiteral("Mission list");
    case qncikMission:
        return QStringLiteral("Mission");
    case qncikConversation:
        return QStringLiteral("Conversation");
    case qncikEvent:
        return QStringLiteral("Event");
    case qncikSpeech:
        return QStringLiteral("Speech");
    case qncikChoice:
        return QStringLiteral("Choice");
    case qncikFlag:
        return QStringLiteral("Flag");
    default:
        return QStringLiteral("Info");
    }
}

QStringList QNSplitConversationLabels(const QString& ALabelsText)
{
    QStringList labels;
    qsizetype start = 0;
    // The loop runs one past the end so the last label, which has no separator after it, is
    // flushed at i == size. Example: "a;\r\n b" cuts at 1, 2, 3 and 6, giving "a", "", "" and "
    // b"; trimming and dropping empties leaves "a" and "b".
    for (qsizetype i = 0; i <= ALabelsText.size(); ++i) {
        if (i < ALabelsText.size() && ALabelsText[i] != u'\r' && ALabelsText[i] != u'\n' && ALabelsText[i] != u';')
            continue;
        const QString label = ALabelsText.mid(start, i - start).trimmed();
        if (!label.isEmpty())
            labels.append(label);
        start = i + 1;
    }
    return labels;
}

// ----- The objects of the fallback reader, as records of the walk -----

class TQNConversationsReader::TRecords final : public IQNConSysRecordSource {
public:
    // Holds only a reference; the package reader must outlive the cache.
    explicit TRecords(TQNUnrealPackageReader& APackageReader) : mPackageReader(APackageReader) {}

    // Any export whose properties read; one that fails is treated as missing (the message is
    // dropped) and tried again on a later request.
    const TQNConSysObject* Record(int AObjectIndex) override
    {
        // Index 0 and below map to no export, so there is no record to read.
        if (AObjectIndex <= 0)
            return nullptr;
        const auto it = mObjects.find(AObjectIndex);
        if (it != mObjects.end())
            return it->second.get();
        std::unique_ptr<TQNUnrealObjectData> data;
        QString error;
        // Object index 1 is export 0.
        if (!mPackageReader.TryReadExportProperties(AObjectIndex - 1, data, error))
            return nullptr;
        auto record = std::make_unique<TQNConSysObject>(RecordOfObjectData(*data));
        // Records sit behind unique_ptr so the pointers handed to the walk stay valid when later
        // inserts rehash the map.
        return mObjects.emplace(AObjectIndex, std::move(record)).first->second.get();
    }
    // By class name, also for an import (which has no record).
    TQNConSysObjectKind Kind(int AObjectIndex) override
    {
        // Unlike Record, this asks the package reader directly, so no export properties are read
        // and nothing is cached.
        return TQNConSysFastIndexBuilder::ClassNameToKind(mPackageReader.GetObjectClassNameByIndex(AObjectIndex));
    }
    QString ObjectReference(int AObjectIndex) override
    {
        return mPackageReader.GetObjectReferenceByIndex(AObjectIndex);
    }

private:
    TQNUnrealPackageReader& mPackageReader;
    // Keyed by object index; it holds only successful reads, for the life of the reader.
    std::unordered_map<int, std::unique_ptr<TQNConSysObject>> mObjects;
};

// ----- TQNConversationsReader -----

TQNConversationsReader::TQNConversationsReader(const QString& APackageFileName)
    : TQNConversationsReader(nullptr, APackageFileName)
{
    // The delegated constructor has already stored the file name and set mPackageName from it,
    // without a reader. These lines open the owned reader, replace the name with the reader's own,
    // and build the record cache, which needs the reader.
    mOwnedPackageReader = std::make_unique<TQNUnrealPackageReader>(APackageFileName);
    mPackageReader = mOwnedPackageReader.get();
    mPackageName = mPackageReader->PackageName();
    mRecords = std::make_unique<TRecords>(*mPackageReader);
}

// With no reader the name comes from the file, e.g. "Conv.u" gives "Conv", and mRecords stays
// null, so ReadPackageInternal returns at once.
TQNConversationsReader::TQNConversationsReader(TQNUnrealPackageReader* APackageReader, const QString& APackageFileName)
    : mPackageReader(APackageReader), mPackageFileName(APackageFileName),
      mPackageName(APackageReader ? APackageReader->PackageName() : QFileInfo(APackageFileName).completeBaseName())
{
    if (mPackageReader)
        mRecords = std::make_unique<TRecords>(*mPackageReader);
}

TQNConversationsReader::~TQNConversationsReader() = default;

void TQNConversationsReader::ReadPackage(const QString& APackageFileName, TQNConversationScanItemList* Items)
{
    // A null list is ignored before any file is opened.
    if (!Items)
        return;
    // The temporary reader owns the package reader, which is freed when this returns. Errors from
    // opening it reach the caller.
    TQNConversationsReader reader(APackageFileName);
    reader.ReadPackageInternal(*Items);
}

void TQNConversationsReader::ReadPackageFromReader(TQNUnrealPackageReader* APackageReader,
                                                   const QString& APackageFileName, TQNConversationScanItemList* Items)
{
    if (!APackageReader || !Items)
        return;
    // Nothing is taken over: the borrowed reader is still the caller's after the temporary reader
    // is destroyed.
    TQNConversationsReader reader(APackageReader, APackageFileName);
    reader.ReadPackageInternal(*Items);
}

void TQNConversationsReader::ReadPackageInternal(TQNConversationScanItemList& Items)
{
    // Covers a reader built with a null package reader; mRecords is null in that case too.
    if (!mPackageReader)
        return;
    try {
        // True means the fast index appended its rows, so the walk is skipped. False or an
        // exception falls through to the walk.
        if (TQNConSysFastIndex::TryReadPackageFromReader(mPackageReader, mPackageFileName, &Items))
            return;
    } catch (const std::exception&) {
        // What the fast index cannot read is walked here, object by object.
    }
    // visited is local to this call, so each read starts with nothing marked.
    std::vector<std::uint8_t> visited;
    TQNConversationWalk walk(*mRecords, mPackageReader->ExportCount(), mPackageFileName, mPackageName,
                             {.bEventsWithConversations = true, .bStoredMissionNumbers = true}, visited);
    // The walk reads objects only through mRecords, so each export that reads successfully is
    // parsed once per reader, however often the chains revisit it.
    walk.ReadPackage(Items);
}

// ----- Raw property dumps -----

bool TQNConversationsReader::TryBuildObjectPropertiesText(const QString& APackageFileName,
                                                          const QString& AObjectReference, QString& Text,
                                                          QString& ErrorText)
{
    return GuardedDump(Text, ErrorText, [&] {
        CheckFileName(APackageFileName);
        if (AObjectReference.trimmed().isEmpty())
            QNThrowPackageError(QStringLiteral("Conversation object reference is empty."));
        TQNUnrealPackageReader reader(APackageFileName);
        // Linear scan comparing references without case; the first match is dumped, and any later
        // duplicates are never reached.
        for (int i = 0; i < reader.ExportCount(); ++i)
            if (reader.GetExportObjectReferenceByIndex(i).compare(AObjectReference, Qt::CaseInsensitive) == 0)
                return DumpExport(reader, i, Text, ErrorText);
        // Reached only when no export matched; GuardedDump turns the throw into false with this
        // message.
        QNThrowPackageError(QStringLiteral("Conversation object \"%1\" was not found in %2.")
                                .arg(QNMessageName(AObjectReference), QFileInfo(APackageFileName).fileName()));
    });
}

bool TQNConversationsReader::TryBuildObjectPropertiesTextByIndex(const QString& APackageFileName, int AObjectIndex,
                                                                 QString& Text, QString& ErrorText)
{
    return GuardedDump(Text, ErrorText, [&] {
        CheckFileName(APackageFileName);
        CheckObjectIndex(AObjectIndex);
        TQNUnrealPackageReader reader(APackageFileName);
        reader.EnableMemoryBackedRangeReads(false);
        return DumpExport(reader, AObjectIndex - 1, Text, ErrorText);
    });
}

bool TQNConversationsReader::TryBuildObjectPropertiesTextFromReader(TQNUnrealPackageReader& APackageReader,
                                                                    int AObjectIndex, QString& Text, QString& ErrorText)
{
    return GuardedDump(Text, ErrorText, [&] {
        CheckObjectIndex(AObjectIndex);
        // This changes the caller's reader as well: the setting stays off after the call.
        APackageReader.EnableMemoryBackedRangeReads(false);
        return DumpExport(APackageReader, AObjectIndex - 1, Text, ErrorText);
    });
}

QString TQNConversationsReader::BuildObjectPropertiesText(const TQNUnrealObjectData& AObjectData)
{
    QString text;
    const auto line = [&text](const QString& ALine) { text += ALine + QStringLiteral("\r\n"); };
    line(QStringLiteral("ObjectIndex = ") + QString::number(AObjectData.mObjectIndex));
    line(QStringLiteral("ObjectName = ") + AObjectData.mObjectName);
    line(QStringLiteral("ObjectClassName = ") + AObjectData.mObjectClassName);
    line(QStringLiteral("ObjectPath = ") + AObjectData.mObjectPath);
    line(QStringLiteral("ObjectReference = ") + AObjectData.mObjectReference);
    line(QStringLiteral("PackageFileName = ") + AObjectData.mPackageFileName);
    line(QStringLiteral("SerializedPropertyCount = ") + QString::number(AObjectData.mProperties.size()));
    line(QStringLiteral("TrailingDataSize = ") + QString::number(AObjectData.mTrailingData.size()));
    // The hex is capped by BytesToHexText's default of 96 bytes; the size line above gives the
    // full count.
    if (!AObjectData.mTrailingData.isEmpty())
        line(QStringLiteral("TrailingData = ") + BytesToHexText(AObjectData.mTrailingData));
    // A blank line separates the header block from the property lines.
    line(QString());
    if (AObjectData.mProperties.empty())
        line(QStringLiteral("<No serialized property overrides.>"));
    for (const TQNUnrealSerializedProperty& property : AObjectData.mProperties) {
        QString name = property.mName;
        // Only non-zero array indexes are shown, so element 0 prints like a plain property: Foo,
        // Foo[1], Foo[2].
        if (property.mArrayIndex != 0)
            name += QLatin1Char('[') + QString::number(property.mArrayIndex) + QLatin1Char(']');
        line(name + QStringLiteral(": ") + SerializedPropertyTypeName(property.mPropertyType) + QStringLiteral(" = ") +
             SerializedPropertyValueText(property));
    }
    return text;
}

QString TQNConversationsReader::SerializedPropertyTypeName(int APropertyType)
{
    switch (APropertyType) {
    case uptByte:
        return QStringLiteral("Byte");
    case uptInt:
        return QStringLiteral("Int");
    case uptBool:
        return QStringLiteral("Bool");
    case uptFloat:
        return QStringLiteral("Float");
    case uptObject:
        return QStringLiteral("Object");
    case uptName:
        return QStringLiteral("Name");
    case uptString:
        return QStringLiteral("String");
    case uptClass:
        return QStringLiteral("Class");
    case uptArray:
        return QStringLiteral("Array");
    case uptStruct:
        return QStringLiteral("Struct");
    case uptStr:
        return QStringLiteral("Str");
    default:
        return QStringLiteral("Unknown(%1)").arg(APropertyType);
    }
}

QString TQNConversationsReader::SerializedPropertyValueText(const TQNUnrealSerializedProperty& AProperty)
{
    // length is the raw data size, used only by the hex-dump cases.
    const qsizetype length = AProperty.mData.size();
    switch (AProperty.mPropertyType) {
    case uptByte:
        return QString::number(AProperty.AsByte(0));
    case uptInt:
        return QString::number(AProperty.AsInteger(0));
    case uptBool:
        return AProperty.bBooleanValue ? QStringLiteral("True") : QStringLiteral("False");
    case uptFloat: {
        // A default-constructed QLocale follows the default locale, so 0.5 may print as "0,5" in
        // some locales.
        QLocale locale;
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return locale.toString(double(AProperty.AsSingle(0.0f)), 'g', 15);
    }
    case uptObject:
    case uptClass: {
        // An object with no reference text shows as its index, e.g. "#12"; the class follows in
        // parentheses when it is known.
        const QString object = AProperty.mObjectReference.isEmpty()
                                   ? QLatin1Char('#') + QString::number(AProperty.mObjectIndex)
                                   : AProperty.mObjectReference;
        if (AProperty.mObjectClassName.isEmpty())
            return object;
        return object + QStringLiteral(" (") + AProperty.mObjectClassName + QLatin1Char(')');
    }
    case uptName:
        return AProperty.mNameValue;
    case uptString:
    case uptStr:
        return AProperty.mStringValue;
    case uptArray:
        // Arrays and structs are not decoded; their bytes go through the default 96-byte cap.
        return QStringLiteral("<array raw data, %1 byte(s)> ").arg(length) + BytesToHexText(AProperty.mData);
    case uptStruct:
        if (AProperty.mStructName.isEmpty())
            return QStringLiteral("<struct, %1 byte(s)> ").arg(length) + BytesToHexText(AProperty.mData);
        return QStringLiteral("<struct ") + AProperty.mStructName + QStringLiteral(", %1 byte(s)> ").arg(length) +
               BytesToHexText(AProperty.mData);
    default:
        return QStringLiteral("<raw data, %1 byte(s)> ").arg(length) + BytesToHexText(AProperty.mData);
    }
}

QString TQNConversationsReader::BytesToHexText(QByteArrayView ABytes, int AMaxBytes)
{
    if (ABytes.isEmpty())
        return QString();
    // shown is the whole view when AMaxBytes is 0 or less, or not smaller than the size. Example:
    // 100 bytes with the default 96 shows 96 bytes and then " ... (100 byte(s) total)"; 10 bytes
    // shows all 10 with no suffix.
    const qsizetype shown = AMaxBytes <= 0 || AMaxBytes >= ABytes.size() ? ABytes.size() : AMaxBytes;
    // toHex(' ') puts a space between byte pairs and toUpper raises the letter digits; the output
    // is ASCII, so Latin-1 decoding is enough.
    QString text = QString::fromLatin1(ABytes.first(shown).toByteArray().toHex(' ').toUpper());
    if (shown < ABytes.size())
        text += QStringLiteral(" ... (%1 byte(s) total)").arg(ABytes.size());
    return text;
}
