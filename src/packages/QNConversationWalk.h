#pragma once
// The one walk over conversation records that both conversation readers share: which rows a
// package gives, in which order and at which levels, with every caption, detail line, label
// and limit. The readers differ only in their records and in two rules:
// - the fast index parses records itself and lists events only when a conversation is read;
// - the fallback reader fills records from the general property reader (so any export can be
//   a record, and the defaults are the property getters'), lists every conversation's events
//   with it, and keeps mission numbers as stored.
//
// A walk lives for one read: the chains it has walked (link items, conversations, events,
// flags) are remembered until it is gone, so each object gives at most one row per read.

#include "QNConSysFastIndex.h"
#include "QNConversationsReader.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

// UTF-16 little-endian text of the bytes (an odd last byte is ignored).
QString QNDecodeUtf16LittleEndian(QByteArrayView ABytes);

// Where a walk gets its records.
class IQNConSysRecordSource {
public:
    // The object's record, or nullptr when it has none (a chain ends there). The record stays
    // valid as long as the source.
    virtual const TQNConSysObject* Record(int AObjectIndex) = 0;
    // The kind an object counts as when it is picked as a root or a link item's target.
    virtual TQNConSysObjectKind Kind(int AObjectIndex) = 0;
    // The object reference text of a row's object.
    virtual QString ObjectReference(int AObjectIndex) = 0;

protected:
    ~IQNConSysRecordSource() = default;
};

struct TQNConversationWalkRules {
    // A conversation's events follow its flag rows in a package read.
    bool bEventsWithConversations = false;
    // Mission numbers as stored: a negative one is kept, and its mission's caption is the
    // description alone (else a negative number counts as 0).
    bool bStoredMissionNumbers = false;
};

class TQNConversationWalk {
public:
    // AObjectCount: the package's export count (object indices 1 .. AObjectCount have records).
    // AVisited: the walk's marks, all 0 when given and again when the walk is gone; its
    // owner keeps it for the next walk, so that a walk costs what it visits, not the package.
    TQNConversationWalk(IQNConSysRecordSource& ASource, int AObjectCount, const QString& APackageFileName,
                        const QString& APackageName, TQNConversationWalkRules ARules,
                        std::vector<std::uint8_t>& AVisited);
    ~TQNConversationWalk();

    TQNConversationWalk(const TQNConversationWalk&) = delete;
    TQNConversationWalk& operator=(const TQNConversationWalk&) = delete;

    // The package row and the rows of every root of the first kind found among mission lists,
    // conversation lists and conversations, appended to Items; false (nothing appended) when
    // no root gave a row.
    bool ReadPackage(TQNConversationScanItemList& Items);
    // The event rows of the conversation record at level 1, appended to Items.
    void ReadConversationEvents(const TQNConSysObject& AConversation, TQNConversationScanItemList& Items);

    // The package row of a package read.
    static TQNConversationScanItem PackageRow(const QString& APackageFileName, const QString& APackageName);

private:
    enum TChain : std::uint8_t { kNoMarks = 0, kItems = 1, kConversations = 2, kEvents = 4, kFlags = 8 };

    bool Visit(int AObjectIndex, TChain AChain); // false when visited already
    // Calls OnRecord with each record along a chain from AFirst through its ANext field, at
    // most ALimit of them; stops at an index without a record and, unless AChain is kNoMarks,
    // at one the chain has visited already in this walk.
    template <typename TOnRecord>
    void ForEachInChain(int AFirst, int ALimit, std::int32_t TQNConSysObject::*ANext, TChain AChain,
                        TOnRecord&& OnRecord);
    // A new row at the end of the list, to be filled before anything else is appended.
    TQNConversationScanItem& AddRow(int ALevel, TQNConversationItemKind AKind, const TQNConSysObject* ARecord);

    void TraverseMissionList(int AObjectIndex, int ALevel);
    void TraverseConversationList(int AObjectIndex, int ALevel);
    void TraverseConItemChain(int AFirstItem, int ALevel, TQNConSysObjectKind AExpectedKind);
    void TraverseConversation(int AObjectIndex, int ALevel);
    void TraverseFlagRefChain(int AFirstFlag, int ALevel, const QString& ARequiredFlagsText,
                              const QString& AConversationName);
    void TraverseEventChain(int AFirstEvent, int ALevel, const QString& ARequiredFlagsText,
                            const QString& AAudioPackageName, const QString& AConversationName);
    void FillEventRow(const TQNConSysObject& AEvent, TQNConversationScanItem& Row, const QString& AAudioPackageName);

    QString ConversationName(const TQNConSysObject& AConversation) const;
    QString RequiredFlagsText(const TQNConSysObject& AConversation);
    QString FlagRefChainText(int AFirstFlag, bool bDisplay);
    QString SoundReference(const QString& AAudioPackageName, std::int32_t ASoundID) const;
    void ChoiceChain(int AFirstChoice, const QString& AAudioPackageName, QString& DisplayText,
                     QList<TQNConversationChoiceInfo>& Choices, QString& TargetLabels);

    IQNConSysRecordSource& mSource;
    int mObjectCount = 0;
    QString mPackageFileName;
    QString mPackageName;
    QString mSoundPackagePrefix; // the package name without a final "Text"
    TQNConversationWalkRules mRules;
    std::vector<std::uint8_t>& mVisited; // TChain bits per object index
    std::vector<int> mTouched;           // the indices whose marks are set
    TQNConversationScanItemList* mItems = nullptr;
    std::int32_t mCurrentMissionNumber = -1;
    QString mCurrentMissionDescription;
};
