/*
 * Builds ConSys conversation objects as exports of a TQNTestPackageWriter package, each export's
 * data being a property list written through TQNTestProperties. Objects that refer to others are
 * made after them, so that the export indices they refer to are already known. Chains are made in
 * two passes: Linked first reserves an export for every link, then fills each one with its
 * properties and a reference to the next link. This lets a chain point forward or loop back to an
 * earlier link. QNTestConversationPackage combines these into one package with every kind of event
 * and a looping event chain, and lets a caller add more objects before Build.
 */
#include "QNTestConSysWriter.h"

#include "QNAnsiText.h"

TQNTestConSysWriter::TQNTestConSysWriter(TQNTestPackageWriter& AWriter) : mWriter(AWriter) {}

// Writes a string property under tag type 13: a compact length that counts the trailing NUL, the
// bytes EncodeAnsi gives, then the NUL. Example: "Hi" becomes length 3, 'H', 'i', 0.
void TQNTestConSysWriter::Text(TQNTestProperties& Properties, const QString& AName, const QString& AText)
{
    const QByteArray ansi = EncodeAnsi(AText);
    Properties.Tag(AName, 13, TQNTestBytes().Compact(ansi.size() + 1).Bytes(ansi).U8(0).Data());
}

TQNTestExportData TQNTestConSysWriter::Data(const TFill& Fill, const QByteArray& ATrailing)
{
    // ATrailing is appended after the property bytes, for objects that store data after their
    // properties, such as the labels built by RandomLabelData. The second member is left empty.
    TQNTestProperties properties = mWriter.Properties();
    if (Fill)
        Fill(properties);
    return {properties.Bytes() + ATrailing, {}};
}

int TQNTestConSysWriter::Object(const QString& AClassName, const QString& AObjectName, const TFill& Fill,
                                const QByteArray& ATrailing)
{
    // Names first, so that Fill sees the final name table.
    const int classIndex = mWriter.ImportClass(QStringLiteral("ConSys"), AClassName);
    mWriter.Name(AObjectName);
    return mWriter.AddExport(classIndex, AObjectName, 0, Data(Fill, ATrailing));
}

// Adds an export with empty data, only so that its index can be referred to before its contents
// exist; SetObject fills it later.
int TQNTestConSysWriter::Reserve(const QString& AClassName, const QString& AObjectName)
{
    return mWriter.AddExport(mWriter.ImportClass(QStringLiteral("ConSys"), AClassName), AObjectName, 0, {});
}

void TQNTestConSysWriter::SetObject(int AObjectIndex, const TFill& Fill, const QByteArray& ATrailing)
{
    mWriter.SetExportData(AObjectIndex, Data(Fill, ATrailing));
}

// Returns the first link's index, or 0 for an empty list; callers treat 0 as no reference. The
// last link gets next 0 unless ALoopTo names an earlier link by its position in ALinks, which must
// be below ALinks.size(). Example: links reserved as exports A, B, C with ALoopTo 1 give A to B, B
// to C and C back to B.
int TQNTestConSysWriter::Linked(const std::vector<TLink>& ALinks, const QString& ANextName, int ALoopTo)
{
    std::vector<int> indices;
    // Every link is reserved before any is filled, so each next index exists when its predecessor
    // is written.
    for (const TLink& link : ALinks)
        indices.push_back(Reserve(link.ClassName, link.ObjectName));
    for (size_t i = 0; i < ALinks.size(); ++i) {
        int next = i + 1 < ALinks.size() ? indices[i + 1] : 0;
        if (i + 1 == ALinks.size() && ALoopTo >= 0)
            next = indices[size_t(ALoopTo)];
        const TFill& fill = ALinks[i].Fill;
        SetObject(
            indices[i],
            [&](TQNTestProperties& P) {
                if (fill)
                    fill(P);
                if (next)
                    P.Object(ANextName, next);
            },
            ALinks[i].Trailing);
    }
    return indices.empty() ? 0 : indices.front();
}

// Wraps each target in a ConItem whose conObject refers to it, linked through "next". Names count
// on from the export count plus the links already queued, all computed before Linked reserves
// anything, so they differ within one chain: with 5 exports already made, the names are ConItem6,
// ConItem7 and so on.
int TQNTestConSysWriter::ItemChain(const std::vector<int>& ATargets, int ALoopTo)
{
    std::vector<TLink> links;
    for (int target : ATargets)
        links.push_back({QStringLiteral("ConItem"),
                         QStringLiteral("ConItem%1").arg(mWriter.ExportCount() + int(links.size()) + 1),
                         [target](TQNTestProperties& P) { P.Object(QStringLiteral("conObject"), target); },
                         {}});
    return Linked(links, QStringLiteral("next"), ALoopTo);
}

int TQNTestConSysWriter::MissionList(const QString& AObjectName, const std::vector<int>& AConversationLists)
{
    // The items are made before the list object, so the first item's index can be written into it;
    // an empty list writes no missions property.
    const int first = ItemChain(AConversationLists);
    return Object(QStringLiteral("ConversationMissionList"), AObjectName, [first](TQNTestProperties& P) {
        if (first)
            P.Object(QStringLiteral("missions"), first);
    });
}

int TQNTestConSysWriter::ConversationList(const QString& AObjectName, std::optional<int> ANumber,
                                          const QString& ADescription, const std::vector<int>& AConversations)
{
    const int first = ItemChain(AConversations);
    return Object(QStringLiteral("ConversationList"), AObjectName, [&](TQNTestProperties& P) {
        // missionNumber is written only when given, so std::nullopt gives a list with no number at
        // all, unlike 0.
        if (ANumber)
            P.Int(QStringLiteral("missionNumber"), *ANumber);
        if (!ADescription.isEmpty())
            Text(P, QStringLiteral("missionDescription"), ADescription);
        if (first)
            P.Object(QStringLiteral("conversations"), first);
    });
}

int TQNTestConSysWriter::Conversation(const QString& AObjectName, const TConversation& AConversation)
{
    // Empty texts and zero references are left out, so every field of TConversation is optional.
    return Object(QStringLiteral("Conversation"), AObjectName, [&](TQNTestProperties& P) {
        if (!AConversation.ConName.isEmpty())
            P.Name(QStringLiteral("conName"), AConversation.ConName);
        for (const auto& [name, text] : {std::pair{QStringLiteral("Description"), AConversation.Description},
                                         std::pair{QStringLiteral("conOwnerName"), AConversation.OwnerName},
                                         std::pair{QStringLiteral("audioPackageName"), AConversation.AudioPackageName}})
            if (!text.isEmpty())
                Text(P, name, text);
        if (AConversation.FlagRefList)
            P.Object(QStringLiteral("flagRefList"), AConversation.FlagRefList);
        if (AConversation.EventList)
            P.Object(QStringLiteral("eventList"), AConversation.EventList);
    });
}

int TQNTestConSysWriter::FlagChain(const std::vector<TFlag>& AFlags, int ALoopTo)
{
    std::vector<TLink> links;
    for (const TFlag& flag : AFlags)
        links.push_back({QStringLiteral("ConFlagRef"),
                         QStringLiteral("ConFlagRef%1").arg(mWriter.ExportCount() + int(links.size()) + 1),
                         [flag](TQNTestProperties& P) {
                             if (!flag.Name.isEmpty())
                                 P.Name(QStringLiteral("flagName"), flag.Name);
                             // value is written even when false; expiration is written only when
                             // non-zero.
                             P.Bool(QStringLiteral("value"), flag.bValue);
                             if (flag.Expiration)
                                 P.Int(QStringLiteral("expiration"), flag.Expiration);
                         },
                         {}});
    return Linked(links, QStringLiteral("nextFlagRef"), ALoopTo);
}

int TQNTestConSysWriter::Speech(const QString& AText, int ASoundID)
{
    return Object(QStringLiteral("ConSpeech"), QStringLiteral("ConSpeech%1").arg(mWriter.ExportCount() + 1),
                  [&](TQNTestProperties& P) {
                      Text(P, QStringLiteral("speech"), AText);
                      // A negative ASoundID writes no soundID; 0 is written.
                      if (ASoundID >= 0)
                          P.Int(QStringLiteral("soundID"), ASoundID);
                  });
}

// This chain never loops. choiceText and bDisplayAsSpeech are always written; SkillLevel and
// SoundID use a negative value for none, SkillNeeded and FlagRef use 0.
int TQNTestConSysWriter::ChoiceChain(const std::vector<TChoice>& AChoices)
{
    std::vector<TLink> links;
    for (const TChoice& choice : AChoices)
        links.push_back({QStringLiteral("ConChoice"),
                         QStringLiteral("ConChoice%1").arg(mWriter.ExportCount() + int(links.size()) + 1),
                         [choice](TQNTestProperties& P) {
                             Text(P, QStringLiteral("choiceText"), choice.Text);
                             if (!choice.Label.isEmpty())
                                 Text(P, QStringLiteral("choiceLabel"), choice.Label);
                             if (choice.SkillNeeded)
                                 P.Object(QStringLiteral("skillNeeded"), choice.SkillNeeded);
                             if (choice.SkillLevel >= 0)
                                 P.Int(QStringLiteral("skillLevelNeeded"), choice.SkillLevel);
                             if (choice.SoundID >= 0)
                                 P.Int(QStringLiteral("soundID"), choice.SoundID);
                             if (choice.FlagRef)
                                 P.Object(QStringLiteral("flagRef"), choice.FlagRef);
                             P.Bool(QStringLiteral("bDisplayAsSpeech"), choice.bDisplayAsSpeech);
                         },
                         {}});
    return Linked(links, QStringLiteral("nextChoice"), -1);
}

int TQNTestConSysWriter::EventChain(const std::vector<TEvent>& AEvents, int ALoopTo)
{
    std::vector<TLink> links;
    // Each event is named by its class plus a running number; its label is written before its own
    // Fill, and its Trailing bytes follow the properties.
    for (const TEvent& event : AEvents)
        links.push_back({event.ClassName,
                         event.ClassName + QString::number(mWriter.ExportCount() + int(links.size()) + 1),
                         [event](TQNTestProperties& P) {
                             if (!event.Label.isEmpty())
                                 Text(P, QStringLiteral("label"), event.Label);
                             if (event.Fill)
                                 event.Fill(P);
                         },
                         event.Trailing});
    return Linked(links, QStringLiteral("nextEvent"), ALoopTo);
}

QByteArray TQNTestConSysWriter::RandomLabelData(int ALayout, const QStringList& ALabels, bool bUtf16)
{
    // ALayout picks the integer encodings: 0 gives a 32-bit count and 32-bit lengths, 1 a 32-bit
    // count and compact lengths, 2 a compact count and 32-bit lengths, 3 both compact.
    const bool bCompactCount = ALayout >= 2;
    const bool bCompactLengths = ALayout % 2 == 1;
    TQNTestBytes bytes;
    const auto integer = [&bytes](bool bCompact, std::int64_t Value) {
        if (bCompact)
            bytes.Compact(Value);
        else
            bytes.I32(std::int32_t(Value));
    };
    integer(bCompactCount, ALabels.size());
    for (const QString& label : ALabels) {
        if (bUtf16) {
            // UTF-16 labels carry a negative length in code units that counts the terminator: "Ab"
            // gives -3, then 'A', 'b' and 0 as 16-bit units.
            integer(bCompactLengths, -(label.size() + 1));
            for (QChar ch : label)
                bytes.U16(ch.unicode());
            bytes.U16(0);
        } else {
            const QByteArray ansi = EncodeAnsi(label);
            // ANSI labels carry a positive length counting the NUL: with layout 1 and the single
            // label "Start", the bytes are a 32-bit 1, compact 6, "Start", 0.
            integer(bCompactLengths, ansi.size() + 1);
            bytes.Bytes(ansi).U8(0);
        }
    }
    return bytes.Data();
}

// Objects are made in dependency order: the skill import, a second conversation for the jump, the
// flag and choice chains, the speech, the looping event chain, the required flags, the main
// conversation, two conversation lists and the mission list. AddMore runs after all of these, just
// before Build.
QByteArray QNTestConversationPackage(int AVersion, const QString& APackageName,
                                     const std::function<void(TQNTestConSysWriter&)>& AddMore)
{
    TQNTestPackageWriter w(AVersion, APackageName);
    TQNTestConSysWriter c(w);
    using TEvent = TQNTestConSysWriter::TEvent;
    using P = TQNTestProperties;
    // The same import is used as the choice's skillNeeded, the checkObject and the giveObject.
    const int skill = w.AddImport(QStringLiteral("Core"), QStringLiteral("Class"),
                                  w.ImportPackage(QStringLiteral("DeusEx")), QStringLiteral("SkillComputer"));
    // A bare conversation for the jump event to refer to, also listed alone in IntroList.
    const int otherConversation =
        c.Conversation(QStringLiteral("OtherCon"), {QStringLiteral("Other"), {}, {}, {}, 0, 0});
    const int choiceFlags = c.FlagChain({{QStringLiteral("Met"), true, 0}, {QStringLiteral("Angry"), false, 3}});
    // The first choice sets every optional field and the second leaves each at its none value, so
    // both branches of every check in ChoiceChain run.
    const int choices =
        c.ChoiceChain({{QStringLiteral("Yes."), QStringLiteral("Agree"), skill, 2, 40, choiceFlags, true},
                       {QStringLiteral("No."), {}, 0, -1, -1, 0, false}});
    const int checkFlags = c.FlagChain({{QStringLiteral("Met"), true, 0}});
    const int setFlags = c.FlagChain({{QStringLiteral("Done"), true, 7}});
    // Each entry is class, label, Fill and trailing bytes, with one event of each kind; the speech
    // object is made in the init-capture while the vector is built, before EventChain reserves any
    // event.
    const std::vector<TEvent> events = {
        {QStringLiteral("ConEventSpeech"),
         QStringLiteral("Start"),
         [&, speech = c.Speech(QStringLiteral("Hello there."), 12)](P& p) {
             TQNTestConSysWriter::Text(p, QStringLiteral("speakerName"), QStringLiteral("Paul"));
             TQNTestConSysWriter::Text(p, QStringLiteral("speakingToName"), QStringLiteral("JCDenton"));
             p.Object(QStringLiteral("conSpeech"), speech);
         },
         {}},
        {QStringLiteral("ConEventChoice"),
         {},
         [&](P& p) {
             p.Object(QStringLiteral("ChoiceList"), choices);
             p.Bool(QStringLiteral("bClearScreen"), true);
         },
         {}},
        {QStringLiteral("ConEventComment"),
         {},
         [](P& p) { TQNTestConSysWriter::Text(p, QStringLiteral("commentText"), QStringLiteral("A note.")); },
         {}},
        {QStringLiteral("ConEventJump"),
         {},
         [&](P& p) {
             TQNTestConSysWriter::Text(p, QStringLiteral("jumpLabel"), QStringLiteral("Agree"));
             p.Object(QStringLiteral("jumpCon"), otherConversation);
             p.Int(QStringLiteral("conID"), 3);
         },
         {}},
        {QStringLiteral("ConEventCheckFlag"),
         {},
         [&](P& p) {
             p.Object(QStringLiteral("flagRef"), checkFlags);
             TQNTestConSysWriter::Text(p, QStringLiteral("setLabel"), QStringLiteral("Start"));
         },
         {}},
        {QStringLiteral("ConEventSetFlag"),
         QStringLiteral("Agree"),
         [&](P& p) { p.Object(QStringLiteral("flagRef"), setFlags); },
         {}},
        {QStringLiteral("ConEventCheckObject"),
         {},
         [&](P& p) {
             TQNTestConSysWriter::Text(p, QStringLiteral("objectName"), QStringLiteral("Key"));
             TQNTestConSysWriter::Text(p, QStringLiteral("failLabel"), QStringLiteral("NoKey"));
             p.Object(QStringLiteral("checkObject"), skill);
         },
         {}},
        {QStringLiteral("ConEventTransferObject"),
         {},
         [&](P& p) {
             TQNTestConSysWriter::Text(p, QStringLiteral("objectName"), QStringLiteral("Key"));
             TQNTestConSysWriter::Text(p, QStringLiteral("fromName"), QStringLiteral("Paul"));
             TQNTestConSysWriter::Text(p, QStringLiteral("toName"), QStringLiteral("JCDenton"));
             p.Object(QStringLiteral("giveObject"), skill);
             p.Int(QStringLiteral("transferCount"), 2);
         },
         {}},
        {QStringLiteral("ConEventMoveCamera"),
         {},
         [](P& p) {
             // The setters return the property builder, so byte properties can be chained.
             p.Byte(QStringLiteral("cameraType"), 1)
                 .Byte(QStringLiteral("cameraPosition"), 6)
                 .Byte(QStringLiteral("cameraTransition"), 1);
             TQNTestConSysWriter::Text(p, QStringLiteral("cameraActorName"), QStringLiteral("Paul"));
         },
         {}},
        {QStringLiteral("ConEventRandomLabel"),
         {},
         [](P& p) { p.Bool(QStringLiteral("bCycleEvents"), true); },
         TQNTestConSysWriter::RandomLabelData(1, {QStringLiteral("Start"), QStringLiteral("Agree")})},
        {QStringLiteral("ConEventTrigger"),
         {},
         [](P& p) { p.Name(QStringLiteral("triggerTag"), QStringLiteral("Alarm")); },
         {}},
        {QStringLiteral("ConEventAnimation"),
         {},
         [](P& p) {
             TQNTestConSysWriter::Text(p, QStringLiteral("eventOwnerName"), QStringLiteral("Paul"));
             p.Name(QStringLiteral("sequence"), QStringLiteral("Wave"));
             p.Bool(QStringLiteral("bFinishAnim"), true);
         },
         {}},
        {QStringLiteral("ConEventAddGoal"),
         {},
         [](P& p) {
             p.Bool(QStringLiteral("bPrimaryGoal"), true);
             p.Name(QStringLiteral("goalName"), QStringLiteral("FindKey"));
             TQNTestConSysWriter::Text(p, QStringLiteral("goalText"), QStringLiteral("Find the key."));
         },
         {}},
        {QStringLiteral("ConEventAddNote"),
         {},
         [](P& p) { TQNTestConSysWriter::Text(p, QStringLiteral("noteText"), QStringLiteral("Code 0451.")); },
         {}},
        {QStringLiteral("ConEventAddSkillPoints"),
         {},
         [](P& p) {
             p.Int(QStringLiteral("pointsToAdd"), 50);
             TQNTestConSysWriter::Text(p, QStringLiteral("awardMessage"), QStringLiteral("Well done"));
         },
         {}},
        {QStringLiteral("ConEventAddCredits"), {}, [](P& p) { p.Int(QStringLiteral("creditsToAdd"), 100); }, {}},
        {QStringLiteral("ConEventCheckPersona"),
         {},
         [](P& p) {
             p.Byte(QStringLiteral("personaType"), 0)
                 .Byte(QStringLiteral("condition"), 3)
                 .Int(QStringLiteral("value"), 500);
             TQNTestConSysWriter::Text(p, QStringLiteral("jumpLabel"), QStringLiteral("Rich"));
         },
         {}},
        {QStringLiteral("ConEventTrade"),
         {},
         [](P& p) { TQNTestConSysWriter::Text(p, QStringLiteral("eventOwnerName"), QStringLiteral("Smuggler")); },
         {}},
        {QStringLiteral("ConEventDance"), {}, {}, {}},
        {QStringLiteral("ConEventEnd"), {}, {}, {}},
    };
    // The chain's end points back at its third event: the walk must stop there.
    const int eventList = c.EventChain(events, 2);
    // A separate chain from choiceFlags, with no expiration on either flag.
    const int requiredFlags = c.FlagChain({{QStringLiteral("Met"), true, 0}, {QStringLiteral("Angry"), false, 0}});
    const int conversation = c.Conversation(
        QStringLiteral("MeetPaul"), {QStringLiteral("MeetPaul"), QStringLiteral("First meeting"),
                                     QStringLiteral("Paul"), QStringLiteral("Mission01"), requiredFlags, eventList});
    // One list with a number and a description, one with neither, so both paths of
    // ConversationList's optional fields are covered.
    const int mission7 =
        c.ConversationList(QStringLiteral("Mission07List"), 7, QStringLiteral("Hong Kong"), {conversation});
    const int missionAbsent = c.ConversationList(QStringLiteral("IntroList"), std::nullopt, {}, {otherConversation});
    // The mission list refers to both conversation lists through a ConItem chain.
    c.MissionList(QStringLiteral("Missions"), {mission7, missionAbsent});
    if (AddMore)
        AddMore(c);
    return w.Build();
}
