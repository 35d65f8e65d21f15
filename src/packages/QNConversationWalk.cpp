/*
 * Turns the parse records of one package into scan rows. A package walk starts at every root of
 * the first kind that occurs (mission list, then conversation list, then conversation) and follows
 * the Missions, Conversations, FlagRefList and EventList chains, giving each depth one more level.
 * Records come only through the IQNConSysRecordSource, so the walk does not depend on how they
 * were parsed. Marks in the borrowed visited vector stop loops and repeats per chain kind, and the
 * walk clears every index it marked when it ends, so the next walk can reuse the vector. Each
 * event row gets its caption, detail text and target labels from the event's kind.
 */
#include "QNConversationWalk.h"

#include "QNAnsiText.h"
#include "QNUnrealPackageReader.h"

#include <QFileInfo>
#include <QStringBuilder>

#include <cstdlib>
#include <utility>

namespace {

// Chains are bounded, so that a hostile package whose chains loop or run long cannot hold the
// walk: real conversations stay far below these.
constexpr int kMaxConItems = 10000;
constexpr int kMaxEvents = 10000;
constexpr int kMaxFlags = 1000;
constexpr int kMaxChoices = 1000;
// A count above this makes TryRead reject the layout, so a length read as a count by the wrong
// layout is usually caught here.
constexpr std::int32_t kMaxRandomLabels = 256;
// A label longer than this, in characters, also rejects the layout being tried.
constexpr std::int64_t kMaxRandomLabelLength = 4096;
// SanitizeLegacyCommentText keeps this many characters and appends "..." to a longer comment.
constexpr qsizetype kMaxCommentLength = 512;

// The separator of every multi-line text in rows, built once and shared.
const QString& CrLf()
{
    static const QString text = QStringLiteral("\r\n");
    return text;
}

// The spelling used in captions and details, such as "Flag=True".
QString BoolText(bool bValue)
{
    return bValue ? QStringLiteral("True") : QStringLiteral("False");
}

// Appends a line (or a label) on its own line; an empty one is ignored.
void AppendLine(QString& Text, const QString& ALine)
{
    if (ALine.isEmpty())
        return;
    // The first line goes in without a separator, so a text never starts with CR LF.
    if (Text.isEmpty())
        Text = ALine;
    else
        Text += CrLf() % ALine;
}

QString Quoted(const QString& AText)
{
    // Inner quotes are not escaped.
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

// A value's name from a table, or its decimal number outside it.
template <size_t N>
QString ValueName(const char* const (&Names)[N], std::int32_t AValue)
{
    // Negative values and values past the table fall back to the number: with kCameraTransitions,
    // 1 gives "Spline" and 2 gives "2".
    if (AValue >= 0 && size_t(AValue) < N)
        return QLatin1String(Names[AValue]);
    return QString::number(AValue);
}

// Each table is indexed by the stored value, so the order of its entries is the mapping.
const char* const kCameraTypes[] = {"Predefined", "Speakers", "Actor", "Random"};
const char* const kCameraTransitions[] = {"Jump", "Spline"};
const char* const kPersonaTypes[] = {"Credits", "Health", "Skill Points"};
// A stored Condition of 2 shows as "=" and 4 as ">".
const char* const kConditions[] = {"<", "<=", "=", ">=", ">"};
const char* const kCameraPositions[] = {"Side Tight",
                                        "Side Mid",
                                        "Side Above",
                                        "Side Above 45",
                                        "Shoulder Left",
                                        "Shoulder Right",
                                        "Head Shot Tight",
                                        "Head Shot Mid",
                                        "Head Shot Left",
                                        "Head Shot Right",
                                        "Head Shot Slight Right",
                                        "Head Shot Slight Left",
                                        "Straight Above Looking Down",
                                        "Straight Below Looking Up",
                                        "Below Looking Up"};

// The caption of an event: its action name, or its class name without a leading "ConEvent"
// (the whole class name when nothing would remain).
QString EventActionName(const TQNConSysObject& AEvent)
{
    // Kinds listed here get fixed captions; csoConEventGeneric and any other kind fall through to
    // the class name.
    switch (AEvent.Kind) {
    case csoConEventSpeech:
        return QStringLiteral("Speech");
    case csoConEventChoice:
        return QStringLiteral("Choice");
    case csoConEventComment:
        return QStringLiteral("Comment");
    case csoConEventJump:
        return QStringLiteral("Jump");
    case csoConEventCheckFlag:
        return QStringLiteral("Check Flags");
    case csoConEventSetFlag:
        return QStringLiteral("Set Flags");
    case csoConEventCheckObject:
        return QStringLiteral("Check Object");
    case csoConEventTransferObject:
        return QStringLiteral("Transfer Object");
    case csoConEventMoveCamera:
        return QStringLiteral("Move Camera");
    case csoConEventRandomLabel:
        return QStringLiteral("Random Label");
    case csoConEventTrigger:
        return QStringLiteral("Trigger");
    case csoConEventAnimation:
        return QStringLiteral("Animation");
    case csoConEventAddGoal:
        return QStringLiteral("Add Goal");
    case csoConEventAddNote:
        return QStringLiteral("Add Note");
    case csoConEventAddSkillPoints:
        return QStringLiteral("Add Skill Points");
    case csoConEventAddCredits:
        return QStringLiteral("Add Credits");
    case csoConEventCheckPersona:
        return QStringLiteral("Check Persona");
    case csoConEventTrade:
        return QStringLiteral("Trade");
    case csoConEventEnd:
        return QStringLiteral("End");
    default:
        break;
    }
    static const QLatin1String prefix("ConEvent");
    // The size test keeps a class named exactly "ConEvent" whole. "ConEventFoo" gives "Foo"; the
    // prefix match ignores case, and mid keeps the original case of the rest.
    if (AEvent.ClassName.size() > prefix.size() && AEvent.ClassName.startsWith(prefix, Qt::CaseInsensitive))
        return AEvent.ClassName.mid(prefix.size());
    return AEvent.ClassName;
}

// Old packages carry comments of binary garbage: such a text is replaced, a long one cut.
QString SanitizeLegacyCommentText(const QString& AText)
{
    // Tab, LF, CR and every code unit from 32 up count as good; the other control characters count
    // as bad.
    qsizetype good = 0;
    qsizetype bad = 0;
    for (QChar ch : AText) {
        const char16_t c = ch.unicode();
        if (c >= 32 || c == u'\t' || c == u'\n' || c == u'\r')
            ++good;
        else
            ++bad;
    }
    // A text with no bad characters is never replaced. With 2 bad characters, 5 good ones give 5 <
    // 6 and the text is replaced, while 6 good ones keep it.
    if (bad > 0 && (good == 0 || good < 3 * bad))
        return QStringLiteral("<Legacy ConEventComment contains binary garbage>");
    // A 600-character comment becomes its first 512 characters followed by "...".
    if (AText.size() > kMaxCommentLength)
        return AText.left(kMaxCommentLength) + QStringLiteral("...");
    return AText;
}

// The labels of a Random Label event, stored behind its properties as a count and the
// strings. Packages were written in four layouts: count and lengths each as a 32-bit integer
// or a compact index.
class TLabelReader {
public:
    explicit TLabelReader(QByteArrayView AData) : mData(AData) {}

    // Each call restarts at position 0 and clears Labels, so one reader can try every layout in
    // turn. On false, Labels may hold part of a list; RandomLabels discards it.
    bool TryRead(bool bCompactCount, bool bCompactLengths, QStringList& Labels)
    {
        mPosition = 0;
        Labels.clear();
        std::int32_t count = 0;
        // Any count outside 0..kMaxRandomLabels means this layout does not fit the data.
        if (!Integer(bCompactCount, count) || count < 0 || count > kMaxRandomLabels)
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t length = 0;
            if (!Integer(bCompactLengths, length))
                return false;
            // The length is widened before std::abs so that the smallest 32-bit value cannot
            // overflow. A positive length counts one-byte characters and a negative one counts
            // UTF-16 characters, so -3 means 6 bytes.
            const std::int64_t characters = std::abs(std::int64_t(length));
            const std::int64_t bytes = length < 0 ? 2 * characters : characters;
            // This checks the byte count against what remains before slicing, so sliced never
            // reaches past the data.
            if (characters > kMaxRandomLabelLength || bytes > mData.size() - mPosition)
                return false;
            const QByteArrayView text = mData.sliced(mPosition, qsizetype(bytes));
            mPosition += qsizetype(bytes);
            // A positive length is at least 1 here, so text.back() always has a byte.
            if (length > 0) {
                // The last character is the terminator when it is 0.
                Labels.append(DecodeAnsi(text.back() == '\0' ? text.chopped(1) : text));
            } else if (length < 0) {
                // The last character is the terminator, whatever it holds.
                Labels.append(QNDecodeUtf16LittleEndian(text.chopped(2)));
            } else {
                // A length of 0 still counts as a label, an empty one.
                Labels.append(QString());
            }
        }
        // Bytes after the last label are not checked, so the first layout that reads the whole
        // count wins.
        return true;
    }

private:
    // Reads one count or length, either with the package reader's compact index decoder or as four
    // bytes, and moves past what it read.
    bool Integer(bool bCompact, std::int32_t& Value)
    {
        if (bCompact) {
            int consumed = 0;
            try {
                if (!TQNUnrealPackageReader::TryDecodeCompactIndex(mData, mPosition, Value, consumed))
                    return false;
            } catch (const EQNUnrealPackageError&) {
                return false; // beyond 32 bits: not this layout
            }
            mPosition += consumed;
            return true;
        }
        // Fewer than four bytes left means this layout cannot hold another integer.
        if (mData.size() - mPosition < 4)
            return false;
        const auto* b = reinterpret_cast<const std::uint8_t*>(mData.data() + mPosition);
        // The integer is built byte by byte, so it is read as little-endian on any host.
        Value = std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                             std::uint32_t(b[3]) << 24);
        mPosition += 4;
        return true;
    }

    QByteArrayView mData;
    qsizetype mPosition = 0;
};

// The layouts are tried in order: both 32-bit, compact lengths only, compact count only, both
// compact. For the bytes 01 00 00 00 03 00 00 00 61 62 00, the first layout reads one label "ab"
// with its terminating 0 dropped. When no layout fits, the result is empty and the event lists no
// targets.
QStringList RandomLabels(const QByteArray& ATrailingData)
{
    QStringList labels;
    TLabelReader reader(ATrailingData);
    for (const auto& [bCompactCount, bCompactLengths] :
         {std::pair{false, false}, std::pair{false, true}, std::pair{true, false}, std::pair{true, true}}) {
        if (reader.TryRead(bCompactCount, bCompactLengths, labels))
            return labels;
    }
    return {};
}

} // namespace

// Reads each byte pair low byte first; an odd last byte is dropped because the size is halved.
QString QNDecodeUtf16LittleEndian(QByteArrayView ABytes)
{
    QString text(ABytes.size() / 2, Qt::Uninitialized);
    const auto* b = reinterpret_cast<const std::uint8_t*>(ABytes.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(b[2 * i] | b[2 * i + 1] << 8));
    return text;
}

// A negative object count becomes 0, so Visit then treats every index as out of range. The visited
// vector is only ever grown, with zeros, so that object index i uses slot i and slot 0 is unused.
TQNConversationWalk::TQNConversationWalk(IQNConSysRecordSource& ASource, int AObjectCount,
                                         const QString& APackageFileName, const QString& APackageName,
                                         TQNConversationWalkRules ARules, std::vector<std::uint8_t>& AVisited)
    : mSource(ASource), mObjectCount(AObjectCount > 0 ? AObjectCount : 0), mPackageFileName(APackageFileName),
      mPackageName(APackageName), mRules(ARules), mVisited(AVisited)
{
    if (mVisited.size() < size_t(mObjectCount) + 1)
        mVisited.resize(size_t(mObjectCount) + 1, 0);
    // Speech audio lies in the sibling package: DeusExConText's sounds in DeusExConAudio....
    mSoundPackagePrefix = mPackageName;
    static const QLatin1String text("Text");
    // The size test keeps a package named just "Text" whole; a name without that ending is used as
    // it is.
    if (mSoundPackagePrefix.endsWith(text, Qt::CaseInsensitive) && mSoundPackagePrefix.size() > text.size())
        mSoundPackagePrefix.chop(text.size());
}

// Follows ANext from AFirst until it reaches index 0, a missing record, an index already marked
// for AChain, or ALimit records. With kNoMarks only the limit stops a looping chain.
template <typename TOnRecord>
void TQNConversationWalk::ForEachInChain(int AFirst, int ALimit, std::int32_t TQNConSysObject::*ANext, TChain AChain,
                                         TOnRecord&& OnRecord)
{
    int index = AFirst;
    for (int count = 0; index != 0 && count < ALimit; ++count) {
        if (AChain != kNoMarks && !Visit(index, AChain))
            break;
        const TQNConSysObject* record = mSource.Record(index);
        if (!record)
            break;
        OnRecord(*record);
        index = record->*ANext;
    }
}

// Only the touched slots are cleared, so ending a walk costs in proportion to the walk, not to the
// package.
TQNConversationWalk::~TQNConversationWalk()
{
    for (int index : mTouched)
        mVisited[size_t(index)] = 0;
}

// The level-0 row that heads a package's rows; its detail is the file name without its directory.
TQNConversationScanItem TQNConversationWalk::PackageRow(const QString& APackageFileName, const QString& APackageName)
{
    TQNConversationScanItem row;
    row.Level = 0;
    row.Kind = qncikPackage;
    row.PackageFileName = APackageFileName;
    row.PackageName = APackageName;
    row.MissionNumber = -1;
    row.Caption = APackageName;
    row.DetailText = QFileInfo(APackageFileName).fileName();
    return row;
}

// Only the first root kind present is walked. In a package with mission lists, the conversation
// lists and conversations under them are reached through the chains, not as roots.
bool TQNConversationWalk::ReadPackage(TQNConversationScanItemList& Items)
{
    // Rows reach Items only once the whole walk has succeeded.
    TQNConversationScanItemList rows;
    mItems = &rows;
    for (TQNConSysObjectKind root : {csoConversationMissionList, csoConversationList, csoConversation}) {
        bool bFound = false;
        for (int i = 1; i <= mObjectCount; ++i) {
            if (mSource.Kind(i) != root)
                continue;
            bFound = true;
            if (root == csoConversationMissionList)
                TraverseMissionList(i, 1);
            else if (root == csoConversationList)
                TraverseConversationList(i, 1);
            else
                TraverseConversation(i, 1);
        }
        // Once a kind has at least one root, the later kinds are not scanned.
        if (bFound)
            break;
    }
    mItems = nullptr;
    // Without rows nothing is appended, not even the package row.
    if (rows.isEmpty())
        return false;
    // The package row comes first, followed by the walk's rows in the order they were made.
    Items.append(PackageRow(mPackageFileName, mPackageName));
    Items.append(std::move(rows));
    return true;
}

// Event rows are appended straight to Items at level 1, without a buffer, so an error part-way
// leaves the rows made before it. They carry the same required-flags text, audio package and name
// as a scan would give them.
void TQNConversationWalk::ReadConversationEvents(const TQNConSysObject& AConversation,
                                                 TQNConversationScanItemList& Items)
{
    mItems = &Items;
    TraverseEventChain(AConversation.EventList, 1, RequiredFlagsText(AConversation), AConversation.AudioPackageName(),
                       ConversationName(AConversation));
    mItems = nullptr;
}

// Each chain kind has its own bit, so one object may lie on an item chain and on an event chain. A
// second visit in the same kind returns false. An index outside 1..mObjectCount passes unmarked.
bool TQNConversationWalk::Visit(int AObjectIndex, TChain AChain)
{
    if (AObjectIndex <= 0 || AObjectIndex > mObjectCount)
        return true; // no record there: the caller stops at it
    std::uint8_t& bits = mVisited[size_t(AObjectIndex)];
    if (bits & AChain)
        return false;
    // The index is recorded only when its first bit is set, so mTouched holds each index once.
    if (!bits)
        mTouched.push_back(AObjectIndex);
    bits |= AChain;
    return true;
}

// The returned reference points into the list, so it is usable only until the next row is added;
// every caller fills its row before it walks further.
TQNConversationScanItem& TQNConversationWalk::AddRow(int ALevel, TQNConversationItemKind AKind,
                                                     const TQNConSysObject* ARecord)
{
    TQNConversationScanItem& row = mItems->emplaceBack();
    row.Level = ALevel;
    row.Kind = AKind;
    row.PackageFileName = mPackageFileName;
    row.PackageName = mPackageName;
    // Only exports (positive indexes) get a reference text, class name and index.
    if (ARecord && ARecord->ObjectIndex > 0) {
        row.ObjectReference = mSource.ObjectReference(ARecord->ObjectIndex);
        row.ObjectClassName = ARecord->ClassName;
        row.ObjectIndex = ARecord->ObjectIndex;
    }
    row.MissionNumber = mCurrentMissionNumber;
    row.MissionDescription = mCurrentMissionDescription;
    row.SoundID = -1;
    return row;
}

// The mission list's row is captioned with its object name; its Missions chain is expected to lead
// to conversation lists one level deeper.
void TQNConversationWalk::TraverseMissionList(int AObjectIndex, int ALevel)
{
    const TQNConSysObject* list = mSource.Record(AObjectIndex);
    if (!list)
        return;
    TQNConversationScanItem& row = AddRow(ALevel, qncikMissionList, list);
    row.Caption = list->UnrealObjectName;
    TraverseConItemChain(list->Missions, ALevel + 1, csoConversationList);
}

void TQNConversationWalk::TraverseConversationList(int AObjectIndex, int ALevel)
{
    const TQNConSysObject* list = mSource.Record(AObjectIndex);
    if (!list)
        return;
    // The destructor restores the outer mission context on every exit, an exception included, so
    // rows made after this list do not inherit its number.
    struct TRestore {
        TQNConversationWalk& Walk;
        std::int32_t Number;
        QString Description;
        ~TRestore()
        {
            Walk.mCurrentMissionNumber = Number;
            Walk.mCurrentMissionDescription = std::move(Description);
        }
    } restore{*this, mCurrentMissionNumber, mCurrentMissionDescription};

    mCurrentMissionNumber = list->MissionNumber;
    // A negative stored number becomes 0 unless the rules keep stored numbers, in which case the
    // caption is the description alone.
    if (mCurrentMissionNumber < 0 && !mRules.bStoredMissionNumbers)
        mCurrentMissionNumber = 0;
    mCurrentMissionDescription =
        list->MissionDescription().isEmpty() ? list->UnrealObjectName : list->MissionDescription();
    QString caption;
    if (mCurrentMissionNumber >= 0) {
        // Number 3 with description "Liberty" gives "Mission 03: Liberty"; 12 with no description
        // gives "Mission 12".
        caption = QStringLiteral("Mission %1").arg(mCurrentMissionNumber, 2, 10, QLatin1Char('0'));
        if (!mCurrentMissionDescription.isEmpty())
            caption += QStringLiteral(": ") + mCurrentMissionDescription;
    } else {
        caption = mCurrentMissionDescription;
    }
    TQNConversationScanItem& row = AddRow(ALevel, qncikMission, list);
    row.Caption = caption;
    TraverseConItemChain(list->Conversations, ALevel + 1, csoConversation);
}

void TQNConversationWalk::TraverseConItemChain(int AFirstItem, int ALevel, TQNConSysObjectKind AExpectedKind)
{
    ForEachInChain(AFirstItem, kMaxConItems, &TQNConSysObject::Next, kItems, [&](const TQNConSysObject& item) {
        // An item whose object is missing or of another kind is skipped, but the chain goes on
        // past it.
        if (item.ConObject != 0 && mSource.Kind(item.ConObject) == AExpectedKind) {
            if (AExpectedKind == csoConversationList)
                TraverseConversationList(item.ConObject, ALevel);
            else
                TraverseConversation(item.ConObject, ALevel);
        }
    });
}

QString TQNConversationWalk::ConversationName(const TQNConSysObject& AConversation) const
{
    return AConversation.ConName().isEmpty() ? AConversation.UnrealObjectName : AConversation.ConName();
}

// The one-line form of the conversation's flag chain, such as "a = True; b = False", or "<No
// required flags>" when the chain is empty.
QString TQNConversationWalk::RequiredFlagsText(const TQNConSysObject& AConversation)
{
    const QString text = FlagRefChainText(AConversation.FlagRefList, false);
    return text.isEmpty() ? QStringLiteral("<No required flags>") : text;
}

void TQNConversationWalk::TraverseConversation(int AObjectIndex, int ALevel)
{
    const TQNConSysObject* conversation = mSource.Record(AObjectIndex);
    // The kConversations mark gives a conversation reached from two lists a single row, under the
    // first.
    if (!conversation || !Visit(AObjectIndex, kConversations))
        return;
    const QString name = ConversationName(*conversation);
    const QString requiredFlags = RequiredFlagsText(*conversation);
    QString detail = conversation->Description();
    // Description "Intro", owner "Paul" and no audio give "Intro | Owner: Paul".
    for (const auto& [label, value] : {std::pair{QStringLiteral("Owner: "), conversation->ConOwnerName()},
                                       std::pair{QStringLiteral("Audio: "), conversation->AudioPackageName()}}) {
        if (value.isEmpty())
            continue;
        if (!detail.isEmpty())
            detail += QStringLiteral(" | ");
        detail += label + value;
    }
    TQNConversationScanItem& row = AddRow(ALevel, qncikConversation, conversation);
    row.Caption = name;
    row.ConversationName = name;
    row.DetailText = detail;
    row.SpeakerName = conversation->ConOwnerName();
    row.AudioPackageName = conversation->AudioPackageName();
    row.RequiredFlagsText = requiredFlags;
    TraverseFlagRefChain(conversation->FlagRefList, ALevel + 1, requiredFlags, name);
    // Otherwise the events are read later, one conversation at a time, through
    // ReadConversationEvents.
    if (mRules.bEventsWithConversations)
        TraverseEventChain(conversation->EventList, ALevel + 1, requiredFlags, conversation->AudioPackageName(), name);
}

void TQNConversationWalk::TraverseFlagRefChain(int AFirstFlag, int ALevel, const QString& ARequiredFlagsText,
                                               const QString& AConversationName)
{
    // The kFlags marks last for the whole walk, so a flag record shared by two chains gets a row
    // only under the first.
    ForEachInChain(AFirstFlag, kMaxFlags, &TQNConSysObject::NextFlagRef, kFlags, [&](const TQNConSysObject& flag) {
        TQNConversationScanItem& row = AddRow(ALevel, qncikFlag, &flag);
        row.Caption = (flag.FlagName().isEmpty() ? flag.UnrealObjectName : flag.FlagName()) % QLatin1Char('=') %
                      BoolText(flag.bValue);
        row.RequiredFlagsText = ARequiredFlagsText;
        row.ConversationName = AConversationName;
    });
}

QString TQNConversationWalk::FlagRefChainText(int AFirstFlag, bool bDisplay)
{
    // No visited set: a looping chain repeats its flags up to the limit.
    QString text;
    ForEachInChain(AFirstFlag, kMaxFlags, &TQNConSysObject::NextFlagRef, kNoMarks, [&](const TQNConSysObject& flag) {
        // A flag's name falls back to its object name and then to "<unnamed flag>".
        QString name = flag.FlagName().isEmpty() ? flag.UnrealObjectName : flag.FlagName();
        if (name.isEmpty())
            name = QStringLiteral("<unnamed flag>");
        // The display form puts one flag per line, such as "Seen=True Expires: 5"; the summary
        // form joins "Seen = True" entries with "; ".
        if (bDisplay) {
            if (!text.isEmpty())
                text += CrLf();
            text += name % QLatin1Char('=') % BoolText(flag.bValue);
            if (flag.Expiration != 0)
                text += QLatin1String(" Expires: ") % QString::number(flag.Expiration);
        } else {
            if (!text.isEmpty())
                text += QLatin1String("; ");
            text += name % QLatin1String(" = ") % BoolText(flag.bValue);
        }
    });
    return text;
}

// Prefix "DeusExCon", audio package "Mission01" and sound 7 give
// Sound'DeusExConAudioMission01.ConAudioMission01_7'. There is no reference without an audio
// package or for a negative sound ID.
QString TQNConversationWalk::SoundReference(const QString& AAudioPackageName, std::int32_t ASoundID) const
{
    if (AAudioPackageName.isEmpty() || ASoundID < 0)
        return QString();
    // Built by concatenation: names from the package must not be read as placeholders.
    return QLatin1String("Sound'") % mSoundPackagePrefix % QLatin1String("Audio") % AAudioPackageName %
           QLatin1String(".ConAudio") % AAudioPackageName % QLatin1Char('_') % QString::number(ASoundID) %
           QLatin1Char('\'');
}

// Each choice adds a display line, its label to TargetLabels and a TQNConversationChoiceInfo
// carrying its flags in display form.
void TQNConversationWalk::ChoiceChain(int AFirstChoice, const QString& AAudioPackageName, QString& DisplayText,
                                      QList<TQNConversationChoiceInfo>& Choices, QString& TargetLabels)
{
    ForEachInChain(
        AFirstChoice, kMaxChoices, &TQNConSysObject::NextChoice, kNoMarks, [&](const TQNConSysObject& choice) {
            // The line goes straight into the display text.
            if (!DisplayText.isEmpty())
                DisplayText += CrLf();
            DisplayText += QLatin1String("- ") % choice.ChoiceText();
            if (!choice.ChoiceLabel().isEmpty()) {
                DisplayText += QLatin1String(" [Goto: ") % choice.ChoiceLabel() % QLatin1Char(']');
                AppendLine(TargetLabels, choice.ChoiceLabel());
            }
            if (!choice.SkillNeededReference().isEmpty()) {
                DisplayText += QLatin1String(" [Requires Skill: ") % choice.SkillNeededReference();
                // A negative skill level is not shown.
                if (choice.SkillLevelNeeded >= 0)
                    DisplayText += QLatin1String(" Level ") % QString::number(choice.SkillLevelNeeded);
                DisplayText += QLatin1Char(']');
            }
            const QString sound = SoundReference(AAudioPackageName, choice.SoundID);
            if (!sound.isEmpty())
                DisplayText += QLatin1String(" [Audio File: ") % sound % QLatin1Char(']');
            const QString flags = FlagRefChainText(choice.FlagRef, true);
            if (!flags.isEmpty())
                DisplayText += CrLf() % QLatin1String("Flags: ") % QString(flags).replace(CrLf(), QLatin1String(" | "));
            Choices.append({choice.ChoiceText(), choice.ChoiceLabel(), choice.bDisplayAsSpeech, choice.SoundID, sound,
                            choice.SkillNeededReference(), choice.SkillLevelNeeded, flags});
        });
}

void TQNConversationWalk::TraverseEventChain(int AFirstEvent, int ALevel, const QString& ARequiredFlagsText,
                                             const QString& AAudioPackageName, const QString& AConversationName)
{
    // The kEvents marks keep an event reached twice in one walk from making a second row.
    ForEachInChain(AFirstEvent, kMaxEvents, &TQNConSysObject::NextEvent, kEvents, [&](const TQNConSysObject& event) {
        // A flag event's flags are listed before the event itself.
        if (event.Kind == csoConEventCheckFlag || event.Kind == csoConEventSetFlag)
            TraverseFlagRefChain(event.FlagRef, ALevel + 1, ARequiredFlagsText, AConversationName);
        TQNConversationScanItem& row = AddRow(ALevel, qncikEvent, &event);
        row.Caption = EventActionName(event);
        row.EventLabel = event.EventLabel();
        row.RequiredFlagsText = ARequiredFlagsText;
        row.AudioPackageName = AAudioPackageName;
        row.ConversationName = AConversationName;
        // FillEventRow may raise while records are read; the row is removed and the error passes
        // on unchanged.
        try {
            FillEventRow(event, row, AAudioPackageName);
        } catch (...) {
            mItems->removeLast(); // no half-made row
            throw;
        }
    });
}

void TQNConversationWalk::FillEventRow(const TQNConSysObject& AEvent, TQNConversationScanItem& Row,
                                       const QString& AAudioPackageName)
{
    QString& detail = Row.DetailText;
    QString& targets = Row.TargetLabelsText;
    const auto failLine = [&] {
        if (!AEvent.FailLabel().isEmpty())
            AppendLine(detail, QStringLiteral("On Fail jump to ") + Quoted(AEvent.FailLabel()));
        AppendLine(targets, AEvent.FailLabel());
    };
    // Only speech events change the row's kind; every other event stays qncikEvent.
    switch (AEvent.Kind) {
    case csoConEventSpeech: {
        Row.Kind = qncikSpeech;
        Row.SpeakerName = AEvent.SpeakerName();
        Row.SpeakingToName = AEvent.SpeakingToName();
        // A missing speech record leaves no sound ID, no reference and an empty text.
        const TQNConSysObject* speech = mSource.Record(AEvent.ConSpeech);
        Row.SoundID = speech ? speech->SoundID : -1;
        Row.SoundReference = SoundReference(AAudioPackageName, Row.SoundID);
        // One allocation for the speech's two lines.
        const QString text = speech ? speech->Speech() : QString();
        // The detail is the text, the audio line or both, with the text first.
        if (Row.SoundReference.isEmpty())
            detail = text;
        else if (text.isEmpty())
            detail = QLatin1String("Audio File: ") % Row.SoundReference;
        else
            detail = text % CrLf() % QLatin1String("Audio File: ") % Row.SoundReference;
        break;
    }
    case csoConEventChoice: {
        QString choices;
        ChoiceChain(AEvent.ChoiceList, AAudioPackageName, choices, Row.ChoiceItems, targets);
        AppendLine(detail, choices);
        // The clear-screen line always follows the choice lines.
        if (AEvent.bClearScreen)
            AppendLine(detail, QStringLiteral("Clear Screen: True"));
        break;
    }
    case csoConEventComment:
        detail = SanitizeLegacyCommentText(AEvent.CommentText());
        break;
    case csoConEventJump:
        // This line is added even for an empty label, because the line itself is never empty; a
        // ConID of -1 or below hides the ID line.
        AppendLine(detail, QStringLiteral("Jump to Label: ") + AEvent.JumpLabel());
        if (!AEvent.JumpConReference().isEmpty())
            AppendLine(detail, QStringLiteral("Jump to Conversation: ") + AEvent.JumpConReference());
        if (AEvent.ConID >= 0)
            AppendLine(detail, QStringLiteral("Conversation ID: ") + QString::number(AEvent.ConID));
        AppendLine(targets, AEvent.JumpLabel());
        break;
    case csoConEventCheckFlag:
        detail = FlagRefChainText(AEvent.FlagRef, true);
        if (!AEvent.SetLabel().isEmpty())
            AppendLine(detail, QStringLiteral("Jump To Label: ") + AEvent.SetLabel());
        // Only the set label becomes a target; AppendLine ignores an empty one.
        AppendLine(targets, AEvent.SetLabel());
        break;
    case csoConEventSetFlag:
        detail = FlagRefChainText(AEvent.FlagRef, true);
        break;
    case csoConEventCheckObject:
        // failLine adds the fail text only when a fail label exists.
        AppendLine(detail, QStringLiteral("Check For Object ") + Quoted(AEvent.CheckObjectName()));
        AppendLine(detail, AEvent.CheckObjectReference());
        failLine();
        break;
    case csoConEventTransferObject:
        // The speaker shows as "From -> To" when a receiver is named.
        Row.SpeakerName = AEvent.FromName();
        if (!AEvent.ToName().isEmpty())
            Row.SpeakerName += QStringLiteral(" -> ") + AEvent.ToName();
        // A transfer names its object through the CheckObjectName field.
        AppendLine(detail, QStringLiteral("Transfer ") + Quoted(AEvent.CheckObjectName()));
        AppendLine(detail, AEvent.GiveObjectReference());
        if (AEvent.TransferCount != 0)
            AppendLine(detail, QStringLiteral("Count: ") + QString::number(AEvent.TransferCount));
        failLine();
        break;
    case csoConEventMoveCamera:
        Row.SpeakerName = AEvent.CameraActorName();
        // Values outside the tables show as numbers.
        AppendLine(detail, ValueName(kCameraTypes, AEvent.CameraType));
        AppendLine(detail, QStringLiteral("Camera Position: ") + ValueName(kCameraPositions, AEvent.CameraPosition));
        AppendLine(detail,
                   QStringLiteral("Camera Transition: ") + ValueName(kCameraTransitions, AEvent.CameraTransition));
        break;
    case csoConEventRandomLabel: {
        // Each decoded label becomes a target and a line of RandomLabelsText.
        const QStringList labels = RandomLabels(AEvent.TrailingData);
        for (const QString& label : labels) {
            AppendLine(targets, label);
            AppendLine(Row.RandomLabelsText, label);
        }
        Row.bRandomCycleEvents = AEvent.bCycleEvents;
        Row.bRandomCycleOnce = AEvent.bCycleOnce;
        Row.bRandomCycleRandom = AEvent.bCycleRandom;
        Row.RandomOptionsText = QStringLiteral("Cycle Events: ") + BoolText(AEvent.bCycleEvents) + CrLf() +
                                QStringLiteral("Only Cycle Once: ") + BoolText(AEvent.bCycleOnce) + CrLf() +
                                QStringLiteral("Random after Cycle: ") + BoolText(AEvent.bCycleRandom);
        // Without labels the detail holds only the three option lines.
        if (!Row.RandomLabelsText.isEmpty())
            detail = QStringLiteral("Target Labels:") + CrLf() + Row.RandomLabelsText;
        AppendLine(detail, Row.RandomOptionsText);
        break;
    }
    case csoConEventTrigger:
        detail = AEvent.TriggerTag();
        break;
    case csoConEventAnimation:
        Row.SpeakerName = AEvent.EventOwnerName();
        AppendLine(detail, QStringLiteral("Play Animation: ") + AEvent.Sequence());
        AppendLine(detail, QStringLiteral("Wait Anim to finish: ") + BoolText(AEvent.bFinishAnim));
        AppendLine(detail, QStringLiteral("Loop Anim: ") + BoolText(AEvent.bLoopAnim));
        break;
    case csoConEventAddGoal:
        if (AEvent.bPrimaryGoal)
            Row.SpeakerName = QStringLiteral("(Primary Goal)");
        AppendLine(detail, QStringLiteral("Goal Name: ") + AEvent.GoalName());
        AppendLine(detail, QStringLiteral("Goal Completed: ") + BoolText(AEvent.bGoalCompleted));
        AppendLine(detail, QStringLiteral("Goal Text: ") + AEvent.GoalText());
        Row.GoalName = AEvent.GoalName();
        Row.GoalText = AEvent.GoalText();
        Row.bGoalCompleted = AEvent.bGoalCompleted;
        Row.bPrimaryGoal = AEvent.bPrimaryGoal;
        break;
    case csoConEventAddNote:
        detail = AEvent.NoteText();
        break;
    case csoConEventAddSkillPoints:
        AppendLine(detail,
                   QStringLiteral("Add ") + QString::number(AEvent.PointsToAdd) + QStringLiteral(" SkillPoints"));
        AppendLine(detail, AEvent.AwardMessage());
        break;
    case csoConEventAddCredits:
        detail = QStringLiteral("Add Credits: ") + QString::number(AEvent.CreditsToAdd);
        break;
    case csoConEventCheckPersona:
        // PersonaType 0, Condition 3, Value 100 and label "Rich" give "If Credits >= 100 then
        // JumpToLabel: Rich".
        detail = QStringLiteral("If ") + ValueName(kPersonaTypes, AEvent.PersonaType) + QLatin1Char(' ') +
                 ValueName(kConditions, AEvent.Condition) + QLatin1Char(' ') + QString::number(AEvent.Value) +
                 QStringLiteral(" then JumpToLabel: ") + AEvent.JumpLabel();
        AppendLine(targets, AEvent.JumpLabel());
        break;
    case csoConEventTrade:
        // A trade row gets only its owner as speaker.
        Row.SpeakerName = AEvent.EventOwnerName();
        break;
    // Generic and unknown kinds keep only their caption and the shared fields.
    default:
        break;
    }
}
