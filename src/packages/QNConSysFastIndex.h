#pragma once
// The fast index of Deus Ex conversation data: the primary reader of a package's ConSys
// objects. It reads each export's property tags itself, looks their names up in a map built
// once per package, keeps the 66 properties it knows in one flat record per object and walks
// the chains over those records into rows (TQNConversationScanItem, QNConversationsReader.h).
//
// Two stages keep a scan of a whole game fast: at scan time only the five structural kinds are
// parsed (skeleton mode: mission lists, conversation lists, conversations, link items and flag
// references) and no events are listed; the events of one conversation are parsed when it is
// read through a TQNConSysFastConversationCache, which keeps the package reader and the parsed
// records alive (full mode: every ConSys object is parsed on first use, at most once).
//
// Failures: format errors raise EQNUnrealPackageError ("Invalid ConSys property name index.",
// "Invalid ConSys property payload size.", "Invalid ConSys property payload range.", "Invalid
// string data in an Unreal conversation property."), and the package reader's errors pass
// through; the entry points catch nothing. A false result means that nothing was found.
//
// Threads: none inside. A builder, a cache and their package reader belong to one thread at a
// time; a cache made on a scan worker may be handed over whole to another thread.

#include "QNConversationsReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TQNUnrealPackageReader;

// What an export is to the conversation readers, by its class name (case ignored).
enum TQNConSysObjectKind : std::uint8_t {
    csoUnknown,
    csoConversationMissionList,
    csoConversationList,
    csoConversation,
    csoConItem,
    csoConFlagRef,
    csoConSpeech,
    csoConChoice,
    csoConEventSpeech,
    csoConEventChoice,
    csoConEventComment,
    csoConEventJump,
    csoConEventCheckFlag,
    csoConEventSetFlag,
    csoConEventCheckObject,
    csoConEventTransferObject,
    csoConEventMoveCamera,
    csoConEventRandomLabel,
    csoConEventTrigger,
    csoConEventAnimation,
    csoConEventAddGoal,
    csoConEventAddNote,
    csoConEventAddSkillPoints,
    csoConEventAddCredits,
    csoConEventCheckPersona,
    csoConEventTrade,
    csoConEventEnd,
    csoConEventGeneric, // any other class whose name begins with "ConEvent"
};

enum TQNConSysParseMode : std::uint8_t { cspmSkeleton, cspmFull };

// What a property name means to the parser; every name not listed is cspkUnknown.
enum TQNConSysPropertyKind : std::uint8_t {
    cspkUnknown,
    cspkNone,
    cspkMissions,
    cspkConversations,
    cspkMissionNumber,
    cspkMissionDescription,
    cspkConObject,
    cspkNext,
    cspkConName,
    cspkAudioPackageName,
    cspkDescription,
    cspkConOwnerName,
    cspkFlagRefList,
    cspkEventList,
    cspkFlagName,
    cspkValue,
    cspkExpiration,
    cspkNextFlagRef,
    cspkSpeech,
    cspkSoundID,
    cspkSpeakerName,
    cspkSpeakingToName,
    cspkConSpeech,
    cspkNextEvent,
    cspkLabel,
    cspkChoiceList,
    cspkBClearScreen,
    cspkChoiceText,
    cspkChoiceLabel,
    cspkSkillNeeded,
    cspkSkillLevelNeeded,
    cspkBDisplayAsSpeech,
    cspkFlagRef,
    cspkNextChoice,
    cspkCommentText,
    cspkJumpLabel,
    cspkJumpCon,
    cspkConID,
    cspkSetLabel,
    cspkObjectName,
    cspkFailLabel,
    cspkCheckObject,
    cspkFromName,
    cspkToName,
    cspkGiveObject,
    cspkTransferCount,
    cspkCameraType,
    cspkCameraPosition,
    cspkCameraTransition,
    cspkCameraActorName,
    cspkBCycleEvents,
    cspkBCycleOnce,
    cspkBCycleRandom,
    cspkTriggerTag,
    cspkEventOwnerName,
    cspkSequence,
    cspkBFinishAnim,
    cspkBLoopAnim,
    cspkBPrimaryGoal,
    cspkGoalName,
    cspkBGoalCompleted,
    cspkGoalText,
    cspkNoteText,
    cspkPointsToAdd,
    cspkAwardMessage,
    cspkCreditsToAdd,
    cspkPersonaType,
    cspkCondition,
};
constexpr int kQNConSysPropertyKindCount = cspkCondition + 1;

// The property name of a kind ("missionNumber"); empty for cspkUnknown.
QString QNConSysPropertyName(TQNConSysPropertyKind AKind);
// The kind of a property name, case ignored; cspkUnknown for every name not listed.
TQNConSysPropertyKind QNConSysPropertyKindOfName(const QString& AName);

// The text fields of a record (ClassName and UnrealObjectName apart).
enum TQNConSysTextField : std::uint8_t {
    cstMissionDescription,
    cstConName,
    cstAudioPackageName,
    cstDescription,
    cstConOwnerName,
    cstFlagName,
    cstSpeech,
    cstSpeakerName,
    cstSpeakingToName,
    cstEventLabel,
    cstChoiceText,
    cstChoiceLabel,
    cstSkillNeededReference,
    cstCommentText,
    cstJumpLabel,
    cstJumpConReference,
    cstSetLabel,
    cstCheckObjectName,
    cstFailLabel,
    cstCheckObjectReference,
    cstFromName,
    cstToName,
    cstGiveObjectReference,
    cstCameraActorName,
    cstTriggerTag,
    cstEventOwnerName,
    cstSequence,
    cstGoalName,
    cstGoalText,
    cstNoteText,
    cstAwardMessage,
    cstNone, // no text field
};

// The parse record of one object, with the fields of every ConSys class. Object index fields
// hold a package object reference (positive: export index + 1; negative: an import; 0: none).
// An object stores only a few texts, so they are kept in a short list and read through the
// accessors named after the fields: a record costs a few hundred bytes, not a kilobyte.
struct TQNConSysObject {
    std::int32_t ObjectIndex = 0;
    QString ClassName;
    QString UnrealObjectName;
    TQNConSysObjectKind Kind = csoUnknown;
    std::int32_t Missions = 0;
    std::int32_t Conversations = 0;
    std::int32_t MissionNumber = -1;
    std::int32_t ConObject = 0;
    std::int32_t Next = 0;
    std::int32_t FlagRefList = 0;
    std::int32_t EventList = 0;
    bool bValue = false;
    std::int32_t Value = 0;
    std::int32_t Expiration = 0;
    std::int32_t NextFlagRef = 0;
    std::int32_t SoundID = -1;
    std::int32_t ConSpeech = 0;
    std::int32_t NextEvent = 0;
    std::int32_t ChoiceList = 0;
    bool bClearScreen = false;
    std::int32_t SkillNeeded = 0;
    std::int32_t SkillLevelNeeded = -1;
    bool bDisplayAsSpeech = false;
    std::int32_t FlagRef = 0;
    std::int32_t NextChoice = 0;
    std::int32_t JumpCon = 0;
    std::int32_t ConID = -1;
    std::int32_t CheckObject = 0;
    std::int32_t GiveObject = 0;
    std::int32_t TransferCount = 0;
    std::int32_t CameraType = 0;
    std::int32_t CameraPosition = 0;
    std::int32_t CameraTransition = 0;
    bool bCycleEvents = false;
    bool bCycleOnce = false;
    bool bCycleRandom = false;
    bool bFinishAnim = false;
    bool bLoopAnim = false;
    bool bPrimaryGoal = false;
    bool bGoalCompleted = false;
    std::int32_t PointsToAdd = 0;
    std::int32_t CreditsToAdd = 0;
    std::int32_t PersonaType = 0;
    std::int32_t Condition = 0;
    QByteArray TrailingData; // the bytes behind the property list (Random Label events)

    // The text of the field; empty when the object stores none.
    const QString& Text(TQNConSysTextField AField) const;
    // Replaces the field's text (an empty one included).
    void SetText(TQNConSysTextField AField, const QString& AText);
    const QString& MissionDescription() const { return Text(cstMissionDescription); }
    const QString& ConName() const { return Text(cstConName); }
    const QString& AudioPackageName() const { return Text(cstAudioPackageName); }
    const QString& Description() const { return Text(cstDescription); }
    const QString& ConOwnerName() const { return Text(cstConOwnerName); }
    const QString& FlagName() const { return Text(cstFlagName); }
    const QString& Speech() const { return Text(cstSpeech); }
    const QString& SpeakerName() const { return Text(cstSpeakerName); }
    const QString& SpeakingToName() const { return Text(cstSpeakingToName); }
    const QString& EventLabel() const { return Text(cstEventLabel); }
    const QString& ChoiceText() const { return Text(cstChoiceText); }
    const QString& ChoiceLabel() const { return Text(cstChoiceLabel); }
    const QString& SkillNeededReference() const { return Text(cstSkillNeededReference); }
    const QString& CommentText() const { return Text(cstCommentText); }
    const QString& JumpLabel() const { return Text(cstJumpLabel); }
    const QString& JumpConReference() const { return Text(cstJumpConReference); }
    const QString& SetLabel() const { return Text(cstSetLabel); }
    const QString& CheckObjectName() const { return Text(cstCheckObjectName); }
    const QString& FailLabel() const { return Text(cstFailLabel); }
    const QString& CheckObjectReference() const { return Text(cstCheckObjectReference); }
    const QString& FromName() const { return Text(cstFromName); }
    const QString& ToName() const { return Text(cstToName); }
    const QString& GiveObjectReference() const { return Text(cstGiveObjectReference); }
    const QString& CameraActorName() const { return Text(cstCameraActorName); }
    const QString& TriggerTag() const { return Text(cstTriggerTag); }
    const QString& EventOwnerName() const { return Text(cstEventOwnerName); }
    const QString& Sequence() const { return Text(cstSequence); }
    const QString& GoalName() const { return Text(cstGoalName); }
    const QString& GoalText() const { return Text(cstGoalText); }
    const QString& NoteText() const { return Text(cstNoteText); }
    const QString& AwardMessage() const { return Text(cstAwardMessage); }

private:
    struct TText {
        TQNConSysTextField Field = cstNone;
        QString Value;
    };
    QVarLengthArray<TText, 3> mTexts;
};

// Where the value of a property kind goes in a record, and what kind of value it is: a text
// (String or Str tag), a name (Name tag), an integer (Int), a byte (Byte), a Boolean (Bool),
// an object index (Object or Class) with, for some, its reference text, or "value", which is
// a Boolean in flag references and an integer in persona checks. One table serves both
// readers: the fast index applies tags by their type, the fallback the general reader's values.
struct TQNConSysPropertyField {
    enum TValue : std::uint8_t { fvNone, fvText, fvName, fvInt, fvByte, fvBool, fvObject, fvIntOrBool };
    TValue Value = fvNone;
    TQNConSysTextField Text = cstNone;               // fvText, fvName
    std::int32_t TQNConSysObject::*Number = nullptr; // fvInt, fvByte, fvObject, fvIntOrBool
    bool TQNConSysObject::*Flag = nullptr;           // fvBool, fvIntOrBool
    TQNConSysTextField Reference = cstNone;          // fvObject: where the reference text goes, if anywhere
};
const TQNConSysPropertyField& QNConSysPropertyField(TQNConSysPropertyKind AKind);

// The records of one package, parsed from its exports, and the walks that make rows of them.
// Used through the cache and the entry points below; public for tests.
class TQNConSysFastIndexBuilder {
public:
    // Borrows the package reader, which must outlive the builder (a cache owns both).
    TQNConSysFastIndexBuilder(TQNUnrealPackageReader* APackageReader, const QString& APackageFileName);
    ~TQNConSysFastIndexBuilder();

    TQNConSysFastIndexBuilder(const TQNConSysFastIndexBuilder&) = delete;
    TQNConSysFastIndexBuilder& operator=(const TQNConSysFastIndexBuilder&) = delete;

    // Skeleton parse and walk of the whole package: the package row and the rows of every root
    // appended to Items; false (nothing appended) without a reader or list, or when the
    // package has no root. A failure leaves Items untouched.
    bool ReadPackage(TQNConversationScanItemList* Items);
    // The event rows of the Conversation object at AObjectIndex, parsed as needed, appended to
    // Items; false for a missing list, an index of 0 or less, or an object that is no
    // conversation. A failure part-way may leave rows already appended.
    bool ReadConversation(int AObjectIndex, TQNConversationScanItemList* Items);

    // Sets the mode and parses every export that the mode parses. Once, on a new builder.
    void ParsePackage(TQNConSysParseMode AMode);
    TQNConSysParseMode ParseMode() const { return mParseMode; }
    // The record of the object, or nullptr for an index of 0 or less, past the exports, or of
    // an export that is not parsed (a class outside the ConSys kinds; in skeleton mode every
    // kind but the five structural ones). In full mode an export is parsed on first use; a
    // parse that failed raises its error again on every later call.
    const TQNConSysObject* ObjectAt(int AObjectIndex);
    // The record's kind, or csoUnknown.
    TQNConSysObjectKind ObjectKind(int AObjectIndex);
    // The reader's object reference text, computed once per object.
    QString ObjectReference(int AObjectIndex);
    // How many records are held (one per ConSys export parsed).
    int RecordCount() const { return mRecordCount; }

    static TQNConSysObjectKind ClassNameToKind(const QString& AClassName);
    static bool ObjectKindShouldBeParsed(TQNConSysObjectKind AKind, TQNConSysParseMode AMode);

private:
    class TRecordSource;
    // Slot values besides a record number (1 and up): not looked at yet, or no ConSys object.
    static constexpr std::int32_t kSlotEmpty = 0;
    static constexpr std::int32_t kSlotNotConSys = -1;
    // A failed parse: kSlotFailedBase - n refers to mFailures[n].
    static constexpr std::int32_t kSlotFailedBase = -2;

    // Records live in chunks, so that tens of thousands cost a few allocations; their
    // addresses never change.
    static constexpr int kRecordsPerChunk = 64;
    struct TClassInfo {
        TQNConSysObjectKind Kind = csoUnknown;
        QString Name;
    };

    void BuildPropertyMap();
    void EnsureSlots();
    void ParseExport(int AExportIndex);
    void ParseExportData(int AExportIndex, TQNConSysObject& Record);
    const TClassInfo& ExportClass(int AExportIndex);
    QString DecodeText(QByteArrayView APayload);
    TQNConSysObject& NewRecord();
    void DropLastRecord();
    TQNConSysObject& RecordAt(int ARecordNumber)
    {
        return mRecordChunks[size_t(ARecordNumber / kRecordsPerChunk)][ARecordNumber % kRecordsPerChunk];
    }

    TQNUnrealPackageReader* mPackageReader = nullptr;
    QString mPackageFileName;
    QString mPackageName;
    std::vector<TQNConSysPropertyKind> mPropertyKindsByNameIndex;
    // One small slot per object index (0 unused): a record number, or a slot value above.
    std::vector<std::int32_t> mSlots;
    std::vector<std::unique_ptr<TQNConSysObject[]>> mRecordChunks;
    int mRecordCount = 0;
    std::vector<std::exception_ptr> mFailures;
    TQNConSysParseMode mParseMode = cspmSkeleton;
    // Reference texts: of parsed objects by record number (rows ask for every one), of others
    // by object index; only what was asked for, no cost per export.
    std::vector<QString> mRecordReferences;
    QHash<int, QString> mObjectReferenceCache;
    QHash<int, TClassInfo> mClassesByIndex; // by the exports' class object index
    std::vector<std::uint8_t> mVisited;     // the walks' marks, kept between walks
    QByteArray mExportBytes;                // the data of the export being parsed, when it is not in memory
    // Short String payloads decoded so far, by their bytes.
    struct TPayloadHash {
        using is_transparent = void;
        size_t operator()(std::string_view AKey) const { return std::hash<std::string_view>()(AKey); }
    };
    std::unordered_map<std::string, QString, TPayloadHash, std::equal_to<>> mSharedTexts;
};

// Lazy event reading for one package: owns a package reader and a builder over it.
class TQNConSysFastConversationCache {
public:
    // Opens its own package reader on the file (its errors raise from here).
    explicit TQNConSysFastConversationCache(const QString& APackageFileName);
    // Takes over the reader and the builder (made over that reader; a new one when nullptr).
    // Raises "ConSys conversation cache requires a package reader." without a reader.
    TQNConSysFastConversationCache(std::unique_ptr<TQNUnrealPackageReader> APackageReader,
                                   const QString& APackageFileName,
                                   std::unique_ptr<TQNConSysFastIndexBuilder> ABuilder = nullptr);
    ~TQNConSysFastConversationCache();

    TQNConSysFastConversationCache(const TQNConSysFastConversationCache&) = delete;
    TQNConSysFastConversationCache& operator=(const TQNConSysFastConversationCache&) = delete;

    const QString& PackageFileName() const { return mPackageFileName; }
    // The conversation's event rows appended to Items; false when the index is no
    // conversation or there is no list. Reading twice gives the same rows and parses nothing
    // again. Errors raise.
    bool TryReadConversation(int AObjectIndex, TQNConversationScanItemList* Items);

private:
    QString mPackageFileName;
    std::unique_ptr<TQNUnrealPackageReader> mPackageReader; // declared first: freed last
    std::unique_ptr<TQNConSysFastIndexBuilder> mBuilder;
};

// The entry points of the browser's package scan.
class TQNConSysFastIndex {
public:
    // The package's structure rows appended to Items; false without reader or list, or when
    // the package holds no conversation data. The reader stays the caller's. Errors raise.
    static bool TryReadPackageFromReader(TQNUnrealPackageReader* APackageReader, const QString& APackageFileName,
                                         TQNConversationScanItemList* Items);
    // The same, and on success a cache for the package's events that takes over the reader
    // (APackageReader becomes empty). On false or an error there is no cache and the reader
    // stays with the caller.
    static bool TryReadPackageFromReaderWithCache(std::unique_ptr<TQNUnrealPackageReader>& APackageReader,
                                                  const QString& APackageFileName, TQNConversationScanItemList* Items,
                                                  std::unique_ptr<TQNConSysFastConversationCache>& Cache);
};
