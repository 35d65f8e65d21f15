/*
 * Reads the ConSys conversation objects of an Unreal package into records and hands them to
 * TQNConversationWalk, which builds the scan items. Each entry of the package's name table is
 * mapped once to a property kind. Each export's tagged properties are then read with a byte
 * cursor, and the static property table says which member of TQNConSysObject a value fills. The
 * builder keeps one slot per export holding empty, not-ConSys, a record number or a stored
 * failure, and keeps its records in fixed chunks. BuildPropertyMap and EnsureSlots must run before
 * ParseExport or ObjectAt. The cache owns reader and builder, so later conversation reads reuse
 * the records already parsed.
 */
#include "QNConSysFastIndex.h"

#include "QNAnsiText.h"
#include "QNConversationWalk.h"
#include "QNUnrealPackageReader.h"

#include <QFileInfo>
#include <QMultiHash>

#include <algorithm>
#include <bitset>
#include <iterator>
#include <new>

namespace {

using TField = TQNConSysPropertyField;
using TObject = TQNConSysObject;

// Per property kind, in the order of TQNConSysPropertyKind: its name and where its value goes.
struct TPropertyEntry {
    // Property name as stored in the package's name table; matched without regard to case.
    const char* Name;
    TField Field;
};

// Each helper fills a TField in the order: value kind, text field, int member, bool member,
// reference text field. Members a kind does not use stay nullptr or cstNone.
constexpr TField Text(TQNConSysTextField AText)
{
    return {TField::fvText, AText, nullptr, nullptr, cstNone};
}
constexpr TField Name(TQNConSysTextField AText)
{
    return {TField::fvName, AText, nullptr, nullptr, cstNone};
}
constexpr TField Int(std::int32_t TObject::*ANumber)
{
    return {TField::fvInt, cstNone, ANumber, nullptr, cstNone};
}
constexpr TField Byte(std::int32_t TObject::*ANumber)
{
    return {TField::fvByte, cstNone, ANumber, nullptr, cstNone};
}
constexpr TField Bool(bool TObject::*AFlag)
{
    return {TField::fvBool, cstNone, nullptr, AFlag, cstNone};
}
constexpr TField Object(std::int32_t TObject::*ANumber, TQNConSysTextField AReference = cstNone)
{
    return {TField::fvObject, cstNone, ANumber, nullptr, AReference};
}

// Indexed by TQNConSysPropertyKind. The first two entries have an empty field, so no case of the
// property loop writes anything for them. An Object entry that names a reference field also stores
// the referenced object's reference text.
const TPropertyEntry kProperties[kQNConSysPropertyKindCount] = {
    {"", {}},
    {"None", {}},
    {"missions", Object(&TObject::Missions)},
    {"conversations", Object(&TObject::Conversations)},
    {"missionNumber", Int(&TObject::MissionNumber)},
    {"missionDescription", Text(cstMissionDescription)},
    {"conObject", Object(&TObject::ConObject)},
    {"next", Object(&TObject::Next)},
    {"conName", Name(cstConName)},
    {"audioPackageName", Text(cstAudioPackageName)},
    {"Description", Text(cstDescription)},
    {"conOwnerName", Text(cstConOwnerName)},
    {"flagRefList", Object(&TObject::FlagRefList)},
    {"eventList", Object(&TObject::EventList)},
    {"flagName", Name(cstFlagName)},
    // "value" is a Bool in flag references and an Int in persona checks.
    {"value", {TField::fvIntOrBool, cstNone, &TObject::Value, &TObject::bValue, cstNone}},
    {"expiration", Int(&TObject::Expiration)},
    {"nextFlagRef", Object(&TObject::NextFlagRef)},
    {"speech", Text(cstSpeech)},
    {"soundID", Int(&TObject::SoundID)},
    {"speakerName", Text(cstSpeakerName)},
    {"speakingToName", Text(cstSpeakingToName)},
    {"conSpeech", Object(&TObject::ConSpeech)},
    {"nextEvent", Object(&TObject::NextEvent)},
    {"label", Text(cstEventLabel)},
    {"ChoiceList", Object(&TObject::ChoiceList)},
    {"bClearScreen", Bool(&TObject::bClearScreen)},
    {"choiceText", Text(cstChoiceText)},
    {"choiceLabel", Text(cstChoiceLabel)},
    {"skillNeeded", Object(&TObject::SkillNeeded, cstSkillNeededReference)},
    {"skillLevelNeeded", Int(&TObject::SkillLevelNeeded)},
    {"bDisplayAsSpeech", Bool(&TObject::bDisplayAsSpeech)},
    {"flagRef", Object(&TObject::FlagRef)},
    {"nextChoice", Object(&TObject::NextChoice)},
    {"commentText", Text(cstCommentText)},
    {"jumpLabel", Text(cstJumpLabel)},
    {"jumpCon", Object(&TObject::JumpCon, cstJumpConReference)},
    {"conID", Int(&TObject::ConID)},
    {"setLabel", Text(cstSetLabel)},
    {"objectName", Text(cstCheckObjectName)},
    {"failLabel", Text(cstFailLabel)},
    {"checkObject", Object(&TObject::CheckObject, cstCheckObjectReference)},
    {"fromName", Text(cstFromName)},
    {"toName", Text(cstToName)},
    {"giveObject", Object(&TObject::GiveObject, cstGiveObjectReference)},
    {"transferCount", Int(&TObject::TransferCount)},
    {"cameraType", Byte(&TObject::CameraType)},
    {"cameraPosition", Byte(&TObject::CameraPosition)},
    {"cameraTransition", Byte(&TObject::CameraTransition)},
    {"cameraActorName", Text(cstCameraActorName)},
    {"bCycleEvents", Bool(&TObject::bCycleEvents)},
    {"bCycleOnce", Bool(&TObject::bCycleOnce)},
    {"bCycleRandom", Bool(&TObject::bCycleRandom)},
    {"triggerTag", Name(cstTriggerTag)},
    {"eventOwnerName", Text(cstEventOwnerName)},
    {"sequence", Name(cstSequence)},
    {"bFinishAnim", Bool(&TObject::bFinishAnim)},
    {"bLoopAnim", Bool(&TObject::bLoopAnim)},
    {"bPrimaryGoal", Bool(&TObject::bPrimaryGoal)},
    {"goalName", Name(cstGoalName)},
    {"bGoalCompleted", Bool(&TObject::bGoalCompleted)},
    {"goalText", Text(cstGoalText)},
    {"noteText", Text(cstNoteText)},
    {"pointsToAdd", Int(&TObject::PointsToAdd)},
    {"awardMessage", Text(cstAwardMessage)},
    {"creditsToAdd", Int(&TObject::CreditsToAdd)},
    {"personaType", Byte(&TObject::PersonaType)},
    {"condition", Byte(&TObject::Condition)},
};

// The class names of the kinds, in the order of TQNConSysObjectKind from csoConversationMissionList.
const char* const kClassNames[] = {
    "ConversationMissionList",
    "ConversationList",
    "Conversation",
    "ConItem",
    "ConFlagRef",
    "ConSpeech",
    "ConChoice",
    "ConEventSpeech",
    "ConEventChoice",
    "ConEventComment",
    "ConEventJump",
    "ConEventCheckFlag",
    "ConEventSetFlag",
    "ConEventCheckObject",
    "ConEventTransferObject",
    "ConEventMoveCamera",
    "ConEventRandomLabel",
    "ConEventTrigger",
    "ConEventAnimation",
    "ConEventAddGoal",
    "ConEventAddNote",
    "ConEventAddSkillPoints",
    "ConEventAddCredits",
    "ConEventCheckPersona",
    "ConEventTrade",
    "ConEventEnd",
};
// Ties the table to the enum: the named kinds take the values 1 to 26 and csoConEventGeneric comes
// right after them, at 27.
static_assert(std::size(kClassNames) + 2 == csoConEventGeneric + 1);

// A read cursor over the data of one export: the property loop reads field by field, so
// reads stay out of the stream's virtual calls. A read past the end raises the package
// reader's own end-of-data error.
class TCursor {
public:
    explicit TCursor(QByteArrayView AData) : mData(AData) {}

    qsizetype Position() const { return mPosition; }
    qsizetype Left() const { return mData.size() - mPosition; }
    void SetPosition(qsizetype APosition) { mPosition = APosition; }
    // Slices by absolute position and leaves the cursor where it is.
    QByteArrayView Bytes(qsizetype AStart, qsizetype ACount) const { return mData.sliced(AStart, ACount); }

    std::uint8_t Byte()
    {
        if (mPosition >= mData.size())
            EndOfData();
        return std::uint8_t(mData[mPosition++]);
    }
    std::uint16_t Word()
    {
        // The low byte is read into a local first, so the two reads happen in stream order
        // whatever the evaluation order of the expression. The value is little-endian.
        const std::uint8_t low = Byte();
        return std::uint16_t(low | Byte() << 8);
    }
    std::int32_t Integer()
    {
        const std::uint16_t low = Word();
        // Two little-endian words make a little-endian 32-bit value, low word first.
        return std::int32_t(std::uint32_t(low) | std::uint32_t(Word()) << 16);
    }
    std::int32_t Compact()
    {
        // Most indices (names, near objects) take one byte.
        if (mPosition < mData.size() && !(mData[mPosition] & 0x40)) {
            const auto b = std::uint8_t(mData[mPosition++]);
            // Bit 0x80 is the sign and the low six bits are the value: 0x05 gives 5, 0x85 gives
            // -5.
            return b & 0x80 ? -std::int32_t(b & 0x3F) : std::int32_t(b & 0x3F);
        }
        std::int32_t value = 0;
        int consumed = 0;
        // Multi-byte indices, and a read at the end, go to the reader's decoder; a failed decode
        // raises end-of-data.
        if (!TQNUnrealPackageReader::TryDecodeCompactIndex(mData, mPosition, value, consumed))
            EndOfData();
        mPosition += consumed;
        return value;
    }
    // The frame that an object flagged with one (kQNObjectFlagHasStack) carries before its
    // properties: node, state node, probe mask and latent action, and a code offset when the
    // node is set.
    void SkipStateFrame()
    {
        const std::int32_t node = Compact();
        // State node, which is read and discarded.
        Compact();
        if (Left() < 12)
            EndOfData();
        // The fixed-width probe mask and latent action take 12 bytes together.
        mPosition += 12;
        if (node != 0)
            Compact();
    }

private:
    // Never returns, so the callers' reads after a failed check are not reached.
    [[noreturn]] static void EndOfData() { QNThrowPackageError(QStringLiteral("Unexpected end of Unreal package.")); }

    QByteArrayView mData;
    qsizetype mPosition = 0;
};

// A String or Str payload: a compact length, then single-byte (positive) or UTF-16 (negative)
// characters, cut to the bytes present, a terminating zero dropped.
QString DecodeStringPropertyData(QByteArrayView APayload)
{
    if (APayload.isEmpty())
        return QString();
    std::int32_t length = 0;
    int consumed = 0;
    if (!TQNUnrealPackageReader::TryDecodeCompactIndex(APayload, 0, length, consumed))
        QNThrowPackageError(QStringLiteral("Invalid string data in an Unreal conversation property."));
    const QByteArrayView text = APayload.sliced(consumed);
    if (length < 0) {
        // The length counts UTF-16 characters, so the byte count is twice its magnitude. It is
        // computed in 64 bits so that the most negative length cannot overflow, then cut to the
        // bytes present. Example: length -3 with bytes a,0,b,0,0,0 gives n=6; the zero pair is
        // dropped, leaving "ab".
        qsizetype n = qsizetype(std::min<std::int64_t>(-std::int64_t(length) * 2, text.size()));
        if (n >= 2 && text[n - 1] == '\0' && text[n - 2] == '\0')
            n -= 2;
        return QNDecodeUtf16LittleEndian(text.first(n));
    }
    // Example: length 4 with the bytes "abc" and a zero gives n=4; the zero is dropped, leaving
    // "abc".
    qsizetype n = qsizetype(std::min<std::int64_t>(length, text.size()));
    if (n > 0 && text[n - 1] == '\0')
        --n;
    return DecodeAnsi(text.first(n));
}

} // namespace

const QString& TQNConSysObject::Text(TQNConSysTextField AField) const
{
    // A linear search; a record holds only the texts that were set.
    for (const TText& text : mTexts)
        if (text.Field == AField)
            return text.Value;
    // An absent field yields a reference to one shared empty string, never a temporary.
    static const QString empty;
    return empty;
}

void TQNConSysObject::SetText(TQNConSysTextField AField, const QString& AText)
{
    for (TText& text : mTexts) {
        if (text.Field == AField) {
            text.Value = AText;
            return;
        }
    }
    // An empty text is stored only when it replaces one already set, so the list stays short.
    if (!AText.isEmpty())
        mTexts.append({AField, AText});
}

QString QNConSysPropertyName(TQNConSysPropertyKind AKind)
{
    // A kind outside the table gives an empty name.
    return AKind < kQNConSysPropertyKindCount ? QLatin1String(kProperties[AKind].Name) : QString();
}

const TQNConSysPropertyField& QNConSysPropertyField(TQNConSysPropertyKind AKind)
{
    static const TQNConSysPropertyField none{};
    return AKind < kQNConSysPropertyKindCount ? kProperties[AKind].Field : none;
}

namespace {

// A key of a name's length and its first and last characters folded: equal names without
// regard to case share it, and hardly any two property names do.
quint32 NameKey(QStringView AName)
{
    if (AName.isEmpty())
        return 0;
    // Length sits in the low byte, the folded first character from bit 8 and the folded last one
    // from bit 20; the fields overlap, so keys may collide and callers still compare the names.
    // Example: "next" gives 4 | 0x6E<<8 | 0x74<<20 = 0x07406E04.
    return quint32(AName.size()) | quint32(AName.front().toCaseFolded().unicode()) << 8 |
           quint32(AName.back().toCaseFolded().unicode()) << 20;
}

} // namespace

TQNConSysPropertyKind QNConSysPropertyKindOfName(const QString& AName)
{
    // Called for every name of a package (tens of thousands), so nothing is allocated.
    static const QMultiHash<quint32, TQNConSysPropertyKind> kinds = [] {
        QMultiHash<quint32, TQNConSysPropertyKind> map;
        // Starts at cspkNone, so the first entry, the one with an empty name, is never matched.
        for (int kind = cspkNone; kind < kQNConSysPropertyKindCount; ++kind)
            map.insert(NameKey(QString::fromLatin1(kProperties[kind].Name)), TQNConSysPropertyKind(kind));
        return map;
    }();
    // Walks every table kind that shares the key, and the case-insensitive compare picks the true
    // match. A name matching none gives cspkUnknown.
    for (auto it = kinds.constFind(NameKey(AName)); it != kinds.constEnd() && it.key() == NameKey(AName); ++it)
        if (AName.compare(QLatin1String(kProperties[it.value()].Name), Qt::CaseInsensitive) == 0)
            return it.value();
    return cspkUnknown;
}

// ----- The builder as a record source of the walk -----

class TQNConSysFastIndexBuilder::TRecordSource final : public IQNConSysRecordSource {
public:
    // Lets the walk pull records by object index on demand. Every lookup goes through ObjectAt, so
    // in full mode it may parse an export or rethrow that export's stored failure.
    explicit TRecordSource(TQNConSysFastIndexBuilder& ABuilder) : mBuilder(ABuilder) {}
    const TQNConSysObject* Record(int AObjectIndex) override { return mBuilder.ObjectAt(AObjectIndex); }
    TQNConSysObjectKind Kind(int AObjectIndex) override { return mBuilder.ObjectKind(AObjectIndex); }
    QString ObjectReference(int AObjectIndex) override { return mBuilder.ObjectReference(AObjectIndex); }

private:
    TQNConSysFastIndexBuilder& mBuilder;
};

// ----- TQNConSysFastIndexBuilder -----

TQNConSysFastIndexBuilder::TQNConSysFastIndexBuilder(TQNUnrealPackageReader* APackageReader,
                                                     const QString& APackageFileName)
    : mPackageReader(APackageReader), mPackageFileName(APackageFileName),
      mPackageName(APackageReader ? APackageReader->PackageName() : QFileInfo(APackageFileName).completeBaseName())
{
}

TQNConSysFastIndexBuilder::~TQNConSysFastIndexBuilder() = default;

TQNConSysObjectKind TQNConSysFastIndexBuilder::ClassNameToKind(const QString& AClassName)
{
    static const QHash<QString, TQNConSysObjectKind> kinds = [] {
        QHash<QString, TQNConSysObjectKind> map;
        for (size_t i = 0; i < std::size(kClassNames); ++i)
            map.insert(QLatin1String(kClassNames[i]).toString().toCaseFolded(), TQNConSysObjectKind(i + 1));
        return map;
    }();
    const auto it = kinds.constFind(AClassName.toCaseFolded());
    if (it != kinds.constEnd())
        return it.value();
    // An unlisted class beginning with ConEvent is still an event, of the generic kind; any other
    // class is not ConSys.
    return AClassName.startsWith(QLatin1String("ConEvent"), Qt::CaseInsensitive) ? csoConEventGeneric : csoUnknown;
}

bool TQNConSysFastIndexBuilder::ObjectKindShouldBeParsed(TQNConSysObjectKind AKind, TQNConSysParseMode AMode)
{
    if (AKind == csoUnknown)
        return false;
    if (AMode == cspmFull)
        return true;
    // Skeleton mode keeps only the mission lists, conversation lists, conversations, items and
    // flag references.
    return AKind == csoConversationMissionList || AKind == csoConversationList || AKind == csoConversation ||
           AKind == csoConItem || AKind == csoConFlagRef;
}

void TQNConSysFastIndexBuilder::BuildPropertyMap()
{
    const int nameCount = mPackageReader->NameCount();
    // Already built for a name table of this size, so a second parse reuses the map.
    if (int(mPropertyKindsByNameIndex.size()) == nameCount)
        return;
    mPropertyKindsByNameIndex.assign(size_t(nameCount), cspkUnknown);
    // Each property name maps at the first entry that spells it in any case, as a lookup in
    // the name table gives it; one pass over the names, without building that table's
    // dictionary.
    std::bitset<kQNConSysPropertyKindCount> found;
    const std::vector<TQNPackageNameEntry>& names = mPackageReader->Names();
    for (int i = 0; i < nameCount; ++i) {
        const TQNConSysPropertyKind kind = QNConSysPropertyKindOfName(names[size_t(i)].Name);
        if (kind == cspkUnknown || found.test(kind))
            continue;
        found.set(kind);
        // A later entry spelling the same property, in any case, stays cspkUnknown, so a tag
        // naming it is skipped as an unknown property.
        mPropertyKindsByNameIndex[size_t(i)] = kind;
    }
}

void TQNConSysFastIndexBuilder::EnsureSlots()
{
    // One small slot per export: a package may claim a million exports, and records are made
    // only for the ConSys objects actually parsed.
    const size_t count = size_t(mPackageReader->ExportCount()) + 1;
    if (mSlots.size() != count)
        mSlots.resize(count, kSlotEmpty);
}

void TQNConSysFastIndexBuilder::ParsePackage(TQNConSysParseMode AMode)
{
    mParseMode = AMode;
    mPackageReader->EnableMemoryBackedRangeReads(false);
    BuildPropertyMap();
    EnsureSlots();
    // Only empty slots are parsed, so a repeated call skips records, non-ConSys exports and
    // failures. An export whose parse throws ends the loop with that exception.
    for (int e = 0; e < mPackageReader->ExportCount(); ++e)
        if (mSlots[size_t(e) + 1] == kSlotEmpty)
            ParseExport(e);
}

QString TQNConSysFastIndexBuilder::DecodeText(QByteArrayView APayload)
{
    // Names and labels repeat all over a package (a speaker on every speech): equal short
    // payloads share one text, decoded once.
    constexpr qsizetype kMaxSharedPayload = 64;
    constexpr size_t kMaxSharedTexts = 65536;
    // Long payloads are decoded each time and never cached.
    if (APayload.size() > kMaxSharedPayload)
        return DecodeStringPropertyData(APayload);
    // The key is the raw payload, length prefix included, so only byte-identical payloads share a
    // text.
    const std::string_view key(APayload.data(), size_t(APayload.size()));
    const auto it = mSharedTexts.find(key);
    if (it != mSharedTexts.end())
        return it->second;
    QString text = DecodeStringPropertyData(APayload);
    // After 65536 distinct texts, new ones are still decoded but no longer kept.
    if (mSharedTexts.size() < kMaxSharedTexts)
        mSharedTexts.emplace(std::string(key), text);
    return text;
}

const TQNConSysFastIndexBuilder::TClassInfo& TQNConSysFastIndexBuilder::ExportClass(int AExportIndex)
{
    // Exports share a few classes: the kind is worked out once per class.
    const int classIndex = mPackageReader->Exports()[size_t(AExportIndex)].ClassIndex;
    const auto it = mClassesByIndex.constFind(classIndex);
    if (it != mClassesByIndex.constEnd())
        return it.value();
    const QString name = mPackageReader->GetExportClassNameByIndex(AExportIndex);
    return mClassesByIndex.insert(classIndex, {ClassNameToKind(name), name}).value();
}

TQNConSysObject& TQNConSysFastIndexBuilder::NewRecord()
{
    // Records live in fixed-size chunks that never move, so the record pointers ObjectAt hands out
    // stay valid while more records are added.
    if (mRecordCount == int(mRecordChunks.size()) * kRecordsPerChunk)
        mRecordChunks.push_back(std::make_unique<TQNConSysObject[]>(kRecordsPerChunk));
    return RecordAt(mRecordCount++);
}

void TQNConSysFastIndexBuilder::DropLastRecord()
{
    // Only the newest record can be dropped; it is reset so that the next NewRecord reuses a clean
    // object.
    RecordAt(--mRecordCount) = TQNConSysObject();
}

void TQNConSysFastIndexBuilder::ParseExport(int AExportIndex)
{
    const size_t slot = size_t(AExportIndex) + 1;
    const TClassInfo& objectClass = ExportClass(AExportIndex);
    if (objectClass.Kind == csoUnknown) {
        // Marked so that later calls skip the export at once. A ConSys kind skipped in skeleton
        // mode keeps an empty slot, so full mode can still parse it later.
        mSlots[slot] = kSlotNotConSys;
        return;
    }
    if (!ObjectKindShouldBeParsed(objectClass.Kind, mParseMode))
        return;
    TQNConSysObject& record = NewRecord();
    // Object indices of exports are one above the export index, matching the slot numbering.
    record.ObjectIndex = AExportIndex + 1;
    record.ClassName = objectClass.Name;
    record.UnrealObjectName = mPackageReader->GetExportObjectNameByIndex(AExportIndex);
    record.Kind = objectClass.Kind;
    try {
        ParseExportData(AExportIndex, record);
    } catch (const std::bad_alloc&) {
        // The slot stays empty, so a later ObjectAt or ParsePackage tries the export again.
        DropLastRecord(); // not remembered: a later call may have the memory
        throw;
    } catch (...) {
        // A half-read record is never handed out: every later call raises the same error.
        DropLastRecord();
        mFailures.push_back(std::current_exception());
        // Failures count down from kSlotFailedBase: the first stored failure gives
        // kSlotFailedBase, the second kSlotFailedBase - 1, and ObjectAt maps them back to indices
        // 0 and 1.
        mSlots[slot] = kSlotFailedBase - std::int32_t(mFailures.size() - 1);
        throw;
    }
    // The count after NewRecord is the record's number from 1, so a positive slot always means a
    // record and ObjectAt reads record slot - 1.
    mSlots[slot] = std::int32_t(mRecordCount);
}

void TQNConSysFastIndexBuilder::ParseExportData(int AExportIndex, TQNConSysObject& Record)
{
    // An export with no serial data becomes a record with no properties.
    if (mPackageReader->GetExportSerialSizeByIndex(AExportIndex) <= 0)
        return;
    const bool bStateFrame = mPackageReader->GetExportObjectFlagsByIndex(AExportIndex) & kQNObjectFlagHasStack;
    // Read in place from the package in memory; from the file, through a copy.
    QByteArrayView data = mPackageReader->ExportDataView(AExportIndex);
    // A null view means the package is not held in memory. The bytes are then copied into a buffer
    // that the next export reuses, so the view stays valid only for this parse.
    if (data.isNull()) {
        const std::unique_ptr<TQNStream> stream = mPackageReader->CreateExportDataStream(AExportIndex);
        const std::int64_t size = stream->BytesLeft();
        mExportBytes.resize(qsizetype(size));
        TQNUnrealPackageReader::ReadBuffer(*stream, mExportBytes.data(), size);
        data = mExportBytes;
    }
    TCursor cursor(data);
    // The flag is tested before the cursor is made because the frame comes ahead of the first
    // property tag.
    if (bStateFrame)
        cursor.SkipStateFrame();
    const qsizetype mapSize = qsizetype(mPropertyKindsByNameIndex.size());
    for (;;) {
        const std::int32_t nameIndex = cursor.Compact();
        // The bound is the name table size, which is also the map size.
        if (nameIndex < 0 || nameIndex >= mapSize)
            QNThrowPackageError(QStringLiteral("Invalid ConSys property name index."));
        const TQNConSysPropertyKind kind = mPropertyKindsByNameIndex[size_t(nameIndex)];
        if (kind == cspkNone) {
            // Only a random-label event keeps the bytes after its property list, raw.
            if (Record.Kind == csoConEventRandomLabel && cursor.Left() > 0)
                Record.TrailingData = cursor.Bytes(cursor.Position(), cursor.Left()).toByteArray();
            return;
        }
        const std::uint8_t info = cursor.Byte();
        // The low four bits give the property type; bit 7 is a bool's value.
        const int type = info & 0x0F;
        const bool bBit7 = (info & 0x80) != 0;
        if (type == uptStruct)
            cursor.Compact(); // the struct's name
        // Every array element of a known property writes the same field: the last one wins.
        const std::int64_t size = QNReadPropertyTagExtent(info, [&cursor] { return cursor.Byte(); }).Size;
        // An unknown property finds an empty field here, so no case below writes anything and its
        // payload is skipped by the jump to its end.
        const TQNConSysPropertyField& field = kProperties[kind].Field;
        if (type == uptBool) {
            // The value is the top bit; no payload follows, whatever the size says.
            if (field.Flag)
                Record.*field.Flag = bBit7;
            continue;
        }
        // A declared size beyond the bytes left, or a negative one, stops the parse with a package
        // error.
        if (size < 0 || size > cursor.Left())
            QNThrowPackageError(QStringLiteral("Invalid ConSys property payload size."));
        const qsizetype start = cursor.Position();
        qsizetype end = 0;
        // The end position is needed to skip the rest of the payload; an overflowing sum is
        // refused.
        if (__builtin_add_overflow(start, qsizetype(size), &end))
            QNThrowPackageError(QStringLiteral("Invalid ConSys property payload range."));
        switch (type) {
        case uptByte:
            if (field.Value == TQNConSysPropertyField::fvByte)
                Record.*field.Number = size > 0 ? cursor.Byte() : 0;
            break;
        case uptInt:
            // Only a payload of four bytes holds the value; a shorter one leaves the default.
            if ((field.Value == TQNConSysPropertyField::fvInt || field.Value == TQNConSysPropertyField::fvIntOrBool) &&
                size >= 4)
                Record.*field.Number = cursor.Integer();
            break;
        case uptObject:
        case uptClass:
            if (field.Value == TQNConSysPropertyField::fvObject) {
                // The compact index is stored as read: positive for an export, negative for an
                // import, 0 for none.
                const std::int32_t objectIndex = cursor.Compact();
                Record.*field.Number = objectIndex;
                if (field.Reference != cstNone)
                    Record.SetText(field.Reference, ObjectReference(objectIndex));
            }
            break;
        case uptName:
            if (field.Value == TQNConSysPropertyField::fvName)
                Record.SetText(field.Text, mPackageReader->GetNameByIndex(cursor.Compact()));
            break;
        case uptString:
        case uptStr:
            if (field.Value == TQNConSysPropertyField::fvText)
                Record.SetText(field.Text, DecodeText(cursor.Bytes(start, qsizetype(size))));
            break;
        default:
            break;
        }
        // On at the payload end; a value that ran past it is not moved back.
        if (cursor.Position() < end)
            cursor.SetPosition(end);
    }
}

const TQNConSysObject* TQNConSysFastIndexBuilder::ObjectAt(int AObjectIndex)
{
    if (AObjectIndex <= 0 || size_t(AObjectIndex) >= mSlots.size())
        return nullptr;
    // Only full mode parses on demand; in skeleton mode an unparsed export reads as absent.
    // ParseExport may throw.
    if (mSlots[size_t(AObjectIndex)] == kSlotEmpty && mParseMode == cspmFull)
        ParseExport(AObjectIndex - 1);
    const std::int32_t slot = mSlots[size_t(AObjectIndex)];
    if (slot > 0)
        return &RecordAt(slot - 1);
    if (slot <= kSlotFailedBase)
        std::rethrow_exception(mFailures[size_t(kSlotFailedBase - slot)]);
    // Not ConSys, not parsed in skeleton mode, or empty.
    return nullptr;
}

TQNConSysObjectKind TQNConSysFastIndexBuilder::ObjectKind(int AObjectIndex)
{
    const TQNConSysObject* record = ObjectAt(AObjectIndex);
    return record ? record->Kind : csoUnknown;
}

QString TQNConSysFastIndexBuilder::ObjectReference(int AObjectIndex)
{
    if (AObjectIndex == 0)
        return QString();
    // Exports that have a record keep their reference per record; every other index, imports
    // included, goes through the hash below.
    if (AObjectIndex > 0 && size_t(AObjectIndex) < mSlots.size() && mSlots[size_t(AObjectIndex)] > 0) {
        const size_t record = size_t(mSlots[size_t(AObjectIndex)] - 1);
        if (mRecordReferences.size() <= record)
            mRecordReferences.resize(size_t(mRecordCount));
        QString& reference = mRecordReferences[record];
        // A null string means not yet resolved, which keeps a resolved empty reference apart from
        // one never looked up.
        if (reference.isNull())
            reference = mPackageReader->GetObjectReferenceByIndex(AObjectIndex);
        return reference;
    }
    const auto it = mObjectReferenceCache.constFind(AObjectIndex);
    if (it != mObjectReferenceCache.constEnd())
        return it.value();
    return mObjectReferenceCache.insert(AObjectIndex, mPackageReader->GetObjectReferenceByIndex(AObjectIndex)).value();
}

bool TQNConSysFastIndexBuilder::ReadPackage(TQNConversationScanItemList* Items)
{
    if (!mPackageReader || !Items)
        return false;
    // ParsePackage sets the mode to skeleton, so the walk below gets bEventsWithConversations
    // false and ObjectAt parses nothing more on demand.
    ParsePackage(cspmSkeleton);
    TRecordSource source(*this);
    TQNConversationWalk walk(source, mPackageReader->ExportCount(), mPackageFileName, mPackageName,
                             {.bEventsWithConversations = mParseMode == cspmFull, .bStoredMissionNumbers = false},
                             mVisited);
    return walk.ReadPackage(*Items);
}

bool TQNConSysFastIndexBuilder::ReadConversation(int AObjectIndex, TQNConversationScanItemList* Items)
{
    if (!mPackageReader || !Items || AObjectIndex <= 0)
        return false;
    // Switches to full mode for good: the walk's lookups then parse event exports on demand, and a
    // later ReadPackage parses in skeleton mode again.
    mParseMode = cspmFull;
    mPackageReader->EnableMemoryBackedRangeReads(false);
    BuildPropertyMap();
    EnsureSlots();
    const TQNConSysObject* conversation = ObjectAt(AObjectIndex);
    // False when the index is outside the slots, is not a ConSys record, or is another kind; a
    // stored parse failure is rethrown.
    if (!conversation || conversation->Kind != csoConversation)
        return false;
    // A new walk: nothing is visited yet and no mission is in force.
    TRecordSource source(*this);
    TQNConversationWalk walk(source, mPackageReader->ExportCount(), mPackageFileName, mPackageName,
                             {.bEventsWithConversations = true, .bStoredMissionNumbers = false}, mVisited);
    walk.ReadConversationEvents(*conversation, *Items);
    // True once the walk has run, even if it added no items.
    return true;
}

// ----- TQNConSysFastConversationCache -----

TQNConSysFastConversationCache::TQNConSysFastConversationCache(const QString& APackageFileName)
    : mPackageFileName(APackageFileName), mPackageReader(std::make_unique<TQNUnrealPackageReader>(APackageFileName))
{
    // Set before the builder is made; the builder borrows the reader owned here.
    mPackageReader->EnableMemoryBackedRangeReads(false);
    mBuilder = std::make_unique<TQNConSysFastIndexBuilder>(mPackageReader.get(), mPackageFileName);
}

TQNConSysFastConversationCache::TQNConSysFastConversationCache(std::unique_ptr<TQNUnrealPackageReader> APackageReader,
                                                               const QString& APackageFileName,
                                                               std::unique_ptr<TQNConSysFastIndexBuilder> ABuilder)
    : mPackageFileName(APackageFileName), mPackageReader(std::move(APackageReader)), mBuilder(std::move(ABuilder))
{
    // A cache without a reader would have nothing to read from, so construction fails with a
    // package error.
    if (!mPackageReader)
        QNThrowPackageError(QStringLiteral("ConSys conversation cache requires a package reader."));
    mPackageReader->EnableMemoryBackedRangeReads(false);
    if (!mBuilder)
        mBuilder = std::make_unique<TQNConSysFastIndexBuilder>(mPackageReader.get(), mPackageFileName);
}

TQNConSysFastConversationCache::~TQNConSysFastConversationCache() = default;

bool TQNConSysFastConversationCache::TryReadConversation(int AObjectIndex, TQNConversationScanItemList* Items)
{
    if (!mBuilder || !Items)
        return false;
    // Each call parses on demand into the same builder, so exports parsed for an earlier
    // conversation are reused.
    return mBuilder->ReadConversation(AObjectIndex, Items);
}

// ----- TQNConSysFastIndex -----

bool TQNConSysFastIndex::TryReadPackageFromReader(TQNUnrealPackageReader* APackageReader,
                                                  const QString& APackageFileName, TQNConversationScanItemList* Items)
{
    if (!APackageReader || !Items)
        return false;
    // The builder and its records end with this call, and the reader stays with the caller.
    TQNConSysFastIndexBuilder builder(APackageReader, APackageFileName);
    return builder.ReadPackage(Items);
}

bool TQNConSysFastIndex::TryReadPackageFromReaderWithCache(std::unique_ptr<TQNUnrealPackageReader>& APackageReader,
                                                           const QString& APackageFileName,
                                                           TQNConversationScanItemList* Items,
                                                           std::unique_ptr<TQNConSysFastConversationCache>& Cache)
{
    // Reset first, so any false return leaves no cache behind.
    Cache.reset();
    if (!APackageReader || !Items)
        return false;
    auto builder = std::make_unique<TQNConSysFastIndexBuilder>(APackageReader.get(), APackageFileName);
    // On failure the reader stays with the caller and the builder is discarded.
    if (!builder->ReadPackage(Items))
        return false;
    // The skeleton records move into the cache with the reader.
    Cache = std::make_unique<TQNConSysFastConversationCache>(std::move(APackageReader), APackageFileName,
                                                             std::move(builder));
    return true;
}
