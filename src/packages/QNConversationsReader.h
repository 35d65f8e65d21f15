#pragma once
// Deus Ex conversations (the game's ConSys objects) as flat rows, and the second way of reading
// them.
//
// The row model: TQNConversationScanItem is one row of the conversation tree and event list
// (package, mission list, mission, conversation, flag, event or speech), a plain value copied
// into and out of lists. Both readers make rows with the same captions, detail lines, labels
// and levels: the fast index (QNConSysFastIndex.h), which reads only the structure at scan time
// and one conversation's events on demand, and TQNConversationsReader here, which reads every
// object through the package reader's general property reader and lists each conversation's
// events at once. The browser falls back to it when the fast index finds nothing.
//
// TQNConversationsReader also dumps the raw properties of one object as text for the
// Conversation Info dialog.
//
// Threads: none inside. A reader, its package reader and the rows are used by one thread.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TQNUnrealPackageReader;
class TQNUnrealObjectData;
class TQNUnrealSerializedProperty;

// The kind of a row. Choice and Info rows are never produced by the readers of this area.
enum TQNConversationItemKind : std::uint8_t {
    qncikPackage,
    qncikMissionList,
    qncikMission,
    qncikConversation,
    qncikEvent, // every event that is not a speech, choices included
    qncikSpeech,
    qncikChoice,
    qncikFlag,
    qncikInfo,
};

// "Package", "Mission list", "Mission", "Conversation", "Event", "Speech", "Choice", "Flag";
// "Info" for every other value.
QString QNConversationItemKindName(TQNConversationItemKind AKind);

// One line of a Choice event.
struct TQNConversationChoiceInfo {
    QString TextLine; // the choice text as stored
    QString GoToLabel;
    bool bDisplayAsSpeech = false;
    std::int32_t SoundID = -1;    // -1: none
    QString SoundReference;       // empty when none
    QString SkillReference;       // object reference of the required skill; empty when none
    std::int32_t SkillLevel = -1; // -1: none
    QString RequiredFlagsText;    // one flag per line, CR LF separated

    bool operator==(const TQNConversationChoiceInfo&) const = default;
};
Q_DECLARE_TYPEINFO(TQNConversationChoiceInfo, Q_RELOCATABLE_TYPE);

// One row of the flat conversation model. A fresh row is all zero, empty and false; the
// readers set SoundID to -1 on every row they make except the package row.
struct TQNConversationScanItem {
    std::int32_t Level = 0; // 0 for the package row, 1 for the roots, one more per nesting step
    TQNConversationItemKind Kind = qncikPackage;
    QString PackageFileName; // as the reader was given it
    QString PackageName;
    QString ObjectReference; // Class'Package.Path' of the row's object; empty when none
    QString ObjectClassName;
    std::int32_t ObjectIndex = 0; // export index + 1; 0 when none
    QString ObjectPropertiesText; // always empty from the readers; a holder may fill it
    QString Caption;              // for events the action name ("Speech", "Check Flags", ...)
    QString DetailText;           // lines separated by CR LF
    QString EventLabel;
    QString TargetLabelsText; // labels this row can continue at, CR LF separated
    QString ConversationName;
    std::int32_t MissionNumber = 0; // -1 outside a mission
    QString MissionDescription;
    QString AudioPackageName;
    QString SpeakerName; // speaker of a speech, owner of a conversation, the NPC text of other events
    QString SpeakingToName;
    std::int32_t SoundID = 0;
    QString SoundReference;
    QString RequiredFlagsText; // the conversation's required flags, "; " separated
    QList<TQNConversationChoiceInfo> ChoiceItems;
    QString RandomLabelsText; // CR LF separated
    QString RandomOptionsText;
    bool bRandomCycleEvents = false;
    bool bRandomCycleOnce = false;
    bool bRandomCycleRandom = false;
    QString GoalName;
    QString GoalText;
    bool bGoalCompleted = false;
    bool bPrimaryGoal = false;

    bool operator==(const TQNConversationScanItem&) const = default;
};

// Rows move by their bytes (every member is a value of Qt's implicitly shared types), so a list
// of thousands grows by reallocating instead of moving row by row.
Q_DECLARE_TYPEINFO(TQNConversationScanItem, Q_RELOCATABLE_TYPE);

using TQNConversationScanItemList = QList<TQNConversationScanItem>;

// The labels of a labels text (a row's TargetLabelsText, or one separated by semicolons):
// split at CR, LF and ";", each trimmed, empty ones dropped. What the browser links rows by.
QStringList QNSplitConversationLabels(const QString& ALabelsText);

// The fallback reader. A reader is made for one package read and freed after it: the objects
// it read and the chains it walked stay with it, so one reader walks a package once.
class TQNConversationsReader {
public:
    // Opens and owns a package reader on the file; its errors (EQNUnrealPackageError,
    // EQNFileOpenError) pass through.
    explicit TQNConversationsReader(const QString& APackageFileName);
    // Borrows the package reader, which must outlive this reader.
    TQNConversationsReader(TQNUnrealPackageReader* APackageReader, const QString& APackageFileName);
    ~TQNConversationsReader();

    TQNConversationsReader(const TQNConversationsReader&) = delete;
    TQNConversationsReader& operator=(const TQNConversationsReader&) = delete;

    // Append the package's rows to Items: the fast index's rows (without events) when it finds
    // the package's conversation data, else the package row and every root, conversation,
    // flag and event row read here; nothing when there are none. Nothing without a list (or a
    // reader). Errors of the package reader pass through; the fast index's are dropped.
    static void ReadPackage(const QString& APackageFileName, TQNConversationScanItemList* Items);
    // The same on the caller's package reader, which stays the caller's.
    static void ReadPackageFromReader(TQNUnrealPackageReader* APackageReader, const QString& APackageFileName,
                                      TQNConversationScanItemList* Items);

    // The raw property dump of the first export whose object reference equals
    // AObjectReference (case ignored), or of the export with the object index. Each opens its
    // own package reader; every failure gives false, an empty text and the message.
    static bool TryBuildObjectPropertiesText(const QString& APackageFileName, const QString& AObjectReference,
                                             QString& Text, QString& ErrorText);
    static bool TryBuildObjectPropertiesTextByIndex(const QString& APackageFileName, int AObjectIndex, QString& Text,
                                                    QString& ErrorText);
    // The dump by index on a package reader already open (and kept by the caller).
    static bool TryBuildObjectPropertiesTextFromReader(TQNUnrealPackageReader& APackageReader, int AObjectIndex,
                                                       QString& Text, QString& ErrorText);

    // The dump of one object, lines ended by CR LF.
    static QString BuildObjectPropertiesText(const TQNUnrealObjectData& AObjectData);
    // "Byte", "Int", ... "Str"; "Unknown(<n>)" for other numbers.
    static QString SerializedPropertyTypeName(int APropertyType);
    // A property's value as the dump writes it. Floats use the default QLocale: general
    // format, 15 significant digits, no group separators.
    static QString SerializedPropertyValueText(const TQNUnrealSerializedProperty& AProperty);
    // Two upper-case hex digits a byte, separated by spaces; at most AMaxBytes bytes (all of
    // them when AMaxBytes <= 0), then " ... (<n> byte(s) total)" when some were left out.
    static QString BytesToHexText(QByteArrayView ABytes, int AMaxBytes = 96);

private:
    class TRecords;

    void ReadPackageInternal(TQNConversationScanItemList& Items);

    std::unique_ptr<TQNUnrealPackageReader> mOwnedPackageReader;
    TQNUnrealPackageReader* mPackageReader = nullptr;
    QString mPackageFileName;
    QString mPackageName;
    std::unique_ptr<TRecords> mRecords; // the objects read so far
};
