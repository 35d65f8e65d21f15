/*
 * Tests the fast conversation index against packages built in memory by the test writers. A scan
 * turns a package into a flat list of rows, each with a nesting level, a kind and its texts. The
 * events of one conversation are read separately, either through FastEvents or through a
 * conversation cache that keeps the package reader after a successful scan. The helpers in the
 * anonymous namespace build a package whose only root is one conversation, then return its event
 * rows or the detail text of one event. The tests cover the root shapes, field contents, loop
 * handling, each event kind's text, choice and random-label parsing, legacy value names, the
 * cache's ownership of its reader, and label splitting.
 */
#include "ConversationTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TEvent = TQNTestConSysWriter::TEvent;
using TFill = TQNTestConSysWriter::TFill;

// Turns the plain property name into the QLatin1String the writer takes, so test lambdas can pass
// string literals.
void Text(TQNTestProperties& P, const char* AName, const QString& AText)
{
    TQNTestConSysWriter::Text(P, QLatin1String(AName), AText);
}

// A package (named after AFileName) whose only root is the conversation "Con" with audio
// package "M01" and the events; the conversation's object index goes to ConversationIndex.
QByteArray OneConversation(const std::vector<TEvent>& AEvents, int* ConversationIndex = nullptr,
                           const QString& APackageName = QStringLiteral("DeusExConText"))
{
    TQNTestPackageWriter w(64, APackageName);
    TQNTestConSysWriter c(w);
    // The event chain is written before the conversation so that its object index can be passed as
    // the conversation's last field.
    const int events = c.EventChain(AEvents);
    // The braces fill the conversation fields in order: shown name, description, owner, audio
    // package, flag chain and event chain, as the detail cases in
    // PackageMissionAndConversationRowsCarryTheirFields show. A chain index of 0 means no chain.
    const int conversation = c.Conversation(QStringLiteral("Con"), {{}, {}, {}, QStringLiteral("M01"), 0, events});
    // The index is reported only when a pointer is given; callers that need just the bytes pass
    // nothing.
    if (ConversationIndex)
        *ConversationIndex = conversation;
    return w.Build();
}

// The event rows of OneConversation.
TQNConversationScanItemList EventsOf(const std::vector<TEvent>& AEvents,
                                     const QString& APackageName = QStringLiteral("DeusExConText"))
{
    int conversation = 0;
    const QByteArray bytes = OneConversation(AEvents, &conversation, APackageName);
    // The file name is the package name plus .u, the same form the scan uses for the package row's
    // detail text.
    return FastEvents(bytes, conversation, APackageName + QStringLiteral(".u"));
}

// The detail text of a single event of the class.
QString DetailOf(const QString& AClassName, const TFill& Fill, const QByteArray& ATrailing = QByteArray())
{
    const TQNConversationScanItemList rows = EventsOf({{AClassName, {}, Fill, ATrailing}});
    // When the event does not give exactly one row, this returns a marker such as "<3 rows>"
    // instead, so a failed comparison shows the count. Lines renders the detail's \r\n breaks as
    // |, which is the form the expected strings below use.
    return rows.size() == 1 ? Lines(rows[0].DetailText) : QStringLiteral("<%1 rows>").arg(rows.size());
}

} // namespace

// Checks three root shapes: a mission list over conversation lists, conversation lists standing
// alone, and bare conversations. Each Shape entry is the row's level, kind and caption.
TEST(ConversationRows, TheThreeRootShapesGiveTheirLevels)
{
    // The shared package has a mission list at level 1, so missions sit at level 2, conversations
    // at level 3 and their flags at level 4.
    EXPECT_EQ(Shape(FastScan(QNTestConversationPackage())),
              QStringList({"0 Package [DeusExConText]", "1 Mission list [Missions]",
                           "2 Mission [Mission 07: Hong Kong]", "3 Conversation [MeetPaul]", "4 Flag [Met=True]",
                           "4 Flag [Angry=False]", "2 Mission [Mission 00: IntroList]", "3 Conversation [Other]"}));

    TQNTestPackageWriter lists(64, QStringLiteral("Lists"));
    {
        TQNTestConSysWriter c(lists);
        // The returned index of the flag chain is given to conversation A as its fifth field, so A
        // gets the flag row F1 beneath it.
        const int flags = c.FlagChain({{QStringLiteral("F1"), true, 0}});
        const int a = c.Conversation(QStringLiteral("A"), {{}, {}, {}, {}, flags, 0});
        const int b = c.Conversation(QStringLiteral("B"), {});
        // With no mission list, each conversation list becomes its own level-1 mission. Its
        // caption comes from the number and description given here, so 1 and "One" give "Mission
        // 01: One".
        c.ConversationList(QStringLiteral("L1"), 1, QStringLiteral("One"), {a});
        c.ConversationList(QStringLiteral("L2"), 2, QStringLiteral("Two"), {b});
    }
    EXPECT_EQ(Shape(FastScan(lists.Build(), QStringLiteral("Lists.u"))),
              QStringList({"0 Package [Lists]", "1 Mission [Mission 01: One]", "2 Conversation [A]", "3 Flag [F1=True]",
                           "1 Mission [Mission 02: Two]", "2 Conversation [B]"}));

    TQNTestPackageWriter conversations(64, QStringLiteral("Cons"));
    {
        TQNTestConSysWriter c(conversations);
        // With no lists at all, conversations sit directly under the package in the order they
        // were written. Each caption is the conversation's first field (Z, Y), not its object
        // name.
        c.Conversation(QStringLiteral("Second"),
                       {QStringLiteral("Z"), {}, {}, {}, c.FlagChain({{QStringLiteral("F"), false, 0}}), 0});
        c.Conversation(QStringLiteral("First"), {QStringLiteral("Y"), {}, {}, {}, 0, 0});
    }
    EXPECT_EQ(Shape(FastScan(conversations.Build(), QStringLiteral("Cons.u"))),
              QStringList({"0 Package [Cons]", "1 Conversation [Z]", "2 Flag [F=False]", "1 Conversation [Y]"}));

    // Nothing to list: false, and the list keeps what it held.
    TQNTestPackageWriter none(64, QStringLiteral("None"));
    // A package holding only a flag chain has no conversation root, so the scan below reports
    // false.
    TQNTestConSysWriter(none).FlagChain({{QStringLiteral("F"), true, 0}});
    const auto reader = OpenBytes(none.Build());
    // The list starts with one default row, which shows that a failed read does not clear it.
    TQNConversationScanItemList rows(1);
    EXPECT_FALSE(TQNConSysFastIndex::TryReadPackageFromReader(reader.get(), QStringLiteral("None.u"), &rows));
    EXPECT_EQ(rows.size(), 1);
    // A null reader or a null output list also gives false rather than throwing.
    EXPECT_FALSE(TQNConSysFastIndex::TryReadPackageFromReader(nullptr, QStringLiteral("None.u"), &rows));
    EXPECT_FALSE(TQNConSysFastIndex::TryReadPackageFromReader(reader.get(), QStringLiteral("None.u"), nullptr));
}

TEST(ConversationRows, PackageMissionAndConversationRowsCarryTheirFields)
{
    const TQNConversationScanItemList rows =
        FastScan(QNTestConversationPackage(), QStringLiteral("C:/Game/System/DeusExConText.u"));
    ASSERT_EQ(rows.size(), 8);
    TQNConversationScanItem package;
    package.Kind = qncikPackage;
    package.PackageFileName = QStringLiteral("C:/Game/System/DeusExConText.u");
    package.PackageName = QStringLiteral("DeusExConText");
    package.MissionNumber = -1;
    package.Caption = QStringLiteral("DeusExConText");
    package.DetailText = QStringLiteral("DeusExConText.u");
    EXPECT_EQ(rows[0], package);

    const TQNConversationScanItem& mission = rows[2];
    // Object references take the form Class'Package.Object'.
    EXPECT_EQ(mission.ObjectReference, QStringLiteral("ConversationList'DeusExConText.Mission07List'"));
    EXPECT_EQ(mission.ObjectClassName, QStringLiteral("ConversationList"));
    EXPECT_EQ(mission.MissionNumber, 7);
    EXPECT_EQ(mission.MissionDescription, QStringLiteral("Hong Kong"));
    EXPECT_EQ(mission.SoundID, -1);
    EXPECT_EQ(rows[1].MissionNumber, -1); // the mission list lies outside any mission

    const TQNConversationScanItem& conversation = rows[3];
    EXPECT_EQ(conversation.Caption, QStringLiteral("MeetPaul"));
    EXPECT_EQ(conversation.ConversationName, QStringLiteral("MeetPaul"));
    // The detail joins description, owner and audio package with " | ", leaving out the empty
    // parts, as the cases below confirm.
    EXPECT_EQ(conversation.DetailText, QStringLiteral("First meeting | Owner: Paul | Audio: Mission01"));
    EXPECT_EQ(conversation.SpeakerName, QStringLiteral("Paul"));
    EXPECT_EQ(conversation.AudioPackageName, QStringLiteral("Mission01"));
    // Required flags are written as "name = value" and joined with "; ", in chain order.
    EXPECT_EQ(conversation.RequiredFlagsText, QStringLiteral("Met = True; Angry = False"));
    EXPECT_EQ(conversation.MissionNumber, 7);
    EXPECT_EQ(conversation.ObjectClassName, QStringLiteral("Conversation"));
    EXPECT_EQ(conversation.ObjectReference, QStringLiteral("Conversation'DeusExConText.MeetPaul'"));

    const TQNConversationScanItem& flag = rows[5];
    EXPECT_EQ(flag.Kind, qncikFlag);
    EXPECT_EQ(flag.Caption, QStringLiteral("Angry=False"));
    // Flag rows copy the conversation's name and flags text, but not its audio package.
    EXPECT_EQ(flag.RequiredFlagsText, conversation.RequiredFlagsText);
    EXPECT_EQ(flag.ConversationName, QStringLiteral("MeetPaul"));
    EXPECT_EQ(flag.ObjectClassName, QStringLiteral("ConFlagRef"));
    EXPECT_TRUE(flag.AudioPackageName.isEmpty());
    // A conversation without flags gets this placeholder rather than an empty string.
    EXPECT_EQ(rows[7].RequiredFlagsText, QStringLiteral("<No required flags>"));

    // Detail texts of conversations by what they have.
    struct Case {
        TQNTestConSysWriter::TConversation Conversation;
        QString Caption;
        QString Detail;
    };
    // First case: with no shown name, the caption falls back to the object name "ObjName" and the
    // detail is empty.
    const Case cases[] = {
        {{{}, {}, {}, {}, 0, 0}, QStringLiteral("ObjName"), QString()},
        {{QStringLiteral("N"), {}, QStringLiteral("Bob"), {}, 0, 0}, QStringLiteral("N"), QStringLiteral("Owner: Bob")},
        {{QStringLiteral("N"), {}, {}, QStringLiteral("A"), 0, 0}, QStringLiteral("N"), QStringLiteral("Audio: A")},
        {{QStringLiteral("N"), QStringLiteral("D"), {}, QStringLiteral("A"), 0, 0},
         QStringLiteral("N"),
         QStringLiteral("D | Audio: A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Detail.toStdString());
        TQNTestPackageWriter w(64, QStringLiteral("Pkg"));
        TQNTestConSysWriter(w).Conversation(QStringLiteral("ObjName"), c.Conversation);
        const TQNConversationScanItemList one = FastScan(w.Build());
        // Two rows: the package row, and the conversation sitting directly beneath it.
        ASSERT_EQ(one.size(), 2);
        EXPECT_EQ(one[1].Caption, c.Caption);
        EXPECT_EQ(one[1].DetailText, c.Detail);
    }
}

// The fast scan and the fallback reader agree on ordinary mission numbers. They differ on a
// negative number: the fast reader clamps -5 to 0 and shows "Mission 00: Training", while the
// fallback keeps -5 and shows only the description.
TEST(ConversationRows, MissionCaptionsOfBothReaders)
{
    struct Case {
        // nullopt writes the list without a mission number, and both readers treat that as 0.
        std::optional<int> Number;
        QString Description;
        QString FastCaption;
        int FastNumber;
        QString FallbackCaption;
        int FallbackNumber;
    };
    // The last case has no description, so the caption uses the list's object name, and the
    // conversation row's MissionDescription falls back to that name too.
    const Case cases[] = {
        {7, QStringLiteral("Hong Kong"), QStringLiteral("Mission 07: Hong Kong"), 7,
         QStringLiteral("Mission 07: Hong Kong"), 7},
        {123, QStringLiteral("Far"), QStringLiteral("Mission 123: Far"), 123, QStringLiteral("Mission 123: Far"), 123},
        {std::nullopt, QStringLiteral("Intro"), QStringLiteral("Mission 00: Intro"), 0,
         QStringLiteral("Mission 00: Intro"), 0},
        {-5, QStringLiteral("Training"), QStringLiteral("Mission 00: Training"), 0, QStringLiteral("Training"), -5},
        {4, QString(), QStringLiteral("Mission 04: ListObj"), 4, QStringLiteral("Mission 04: ListObj"), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FastCaption.toStdString());
        for (bool bFallback : {false, true}) {
            TQNTestPackageWriter w(64, QStringLiteral("Pkg"));
            TQNTestConSysWriter writer(w);
            writer.ConversationList(QStringLiteral("ListObj"), c.Number, c.Description,
                                    {writer.Conversation(QStringLiteral("Con"), {})});
            // AddBrokenOrphanFlag makes the fast reader throw, as
            // TheCacheTakesTheReaderOnlyOnSuccess checks, so it is added only for the fallback
            // run.
            if (bFallback)
                AddBrokenOrphanFlag(writer);
            const TQNConversationScanItemList rows = bFallback ? FallbackRows(w.Build()) : FastScan(w.Build());
            // Both readers give three rows: package, mission and conversation. The orphan flag
            // adds no row to the fallback list.
            ASSERT_EQ(rows.size(), 3);
            EXPECT_EQ(rows[1].Caption, bFallback ? c.FallbackCaption : c.FastCaption);
            EXPECT_EQ(rows[1].MissionNumber, bFallback ? c.FallbackNumber : c.FastNumber);
            // The conversation row copies its mission's number, so it follows whichever rule the
            // reader used for the mission row.
            EXPECT_EQ(rows[2].MissionNumber, rows[1].MissionNumber);
            EXPECT_EQ(rows[2].MissionDescription, c.Description.isEmpty() ? QStringLiteral("ListObj") : c.Description);
        }
    }
}

TEST(ConversationRows, EachConversationAndLinkItemIsWalkedOnce)
{
    // A mission list reaching one conversation list twice gives two mission rows; the list's
    // link items are walked already the second time.
    TQNTestPackageWriter w(64, QStringLiteral("Pkg"));
    TQNTestConSysWriter c(w);
    const int conversation = c.Conversation(QStringLiteral("Con"), {});
    // The conversation is listed twice in the conversation list but gives only one row.
    const int list = c.ConversationList(QStringLiteral("List"), 1, QStringLiteral("One"), {conversation, conversation});
    // Each entry of the mission list gives a mission row, but the second row has no children
    // because the list's link items were already walked.
    c.MissionList(QStringLiteral("Missions"), {list, list});
    EXPECT_EQ(Shape(FastScan(w.Build(), QStringLiteral("Pkg.u"))),
              QStringList({"0 Package [Pkg]", "1 Mission list [Missions]", "2 Mission [Mission 01: One]",
                           "3 Conversation [Con]", "2 Mission [Mission 01: One]"}));

    // Link items and flag references that loop end; the required flags text repeats a looping
    // chain up to its limit.
    TQNTestPackageWriter loops(64, QStringLiteral("Pkg"));
    TQNTestConSysWriter l(loops);
    // The trailing 0 points the end of the chain back into it, which makes a loop; the scan still
    // gives one flag row per flag.
    const int flags = l.FlagChain({{QStringLiteral("A"), true, 0}, {QStringLiteral("B"), false, 0}}, 0);
    const int looped = l.Conversation(QStringLiteral("Con"), {{}, {}, {}, {}, flags, 0});
    const int other = l.Conversation(QStringLiteral("Other"), {});
    // The item chain loops the same way, so the scan must stop when it meets an item it has
    // already walked.
    const int items = l.ItemChain({looped, other}, 0);
    // This ConversationList object has no mission number, so it becomes "Mission 00" named after
    // the object, and its conversations property points at the looping chain.
    l.Object(QStringLiteral("ConversationList"), QStringLiteral("List"),
             [items](TQNTestProperties& P) { P.Object(QStringLiteral("conversations"), items); });
    const TQNConversationScanItemList rows = FastScan(loops.Build(), QStringLiteral("Pkg.u"));
    EXPECT_EQ(Shape(rows), QStringList({"0 Package [Pkg]", "1 Mission [Mission 00: List]", "2 Conversation [Con]",
                                        "3 Flag [A=True]", "3 Flag [B=False]", "2 Conversation [Other]"}));
    // The flags text follows the loop until it hits a cap: 999 separators mean 1000 entries,
    // alternating A and B.
    EXPECT_EQ(rows[2].RequiredFlagsText.count(QStringLiteral("; ")), 999);
    EXPECT_TRUE(rows[2].RequiredFlagsText.startsWith(QStringLiteral("A = True; B = False; A = True")));
}

TEST(ConversationRows, EveryEventKindWithItsTexts)
{
    const QByteArray bytes = QNTestConversationPackage();
    // ConversationIndex finds the object index of the row named MeetPaul, which FastEvents then
    // reads on its own.
    const int conversation = ConversationIndex(FastScan(bytes), QStringLiteral("MeetPaul"));
    const TQNConversationScanItemList rows = FastEvents(bytes, conversation);
    // A sound reference is built from the audio package Mission01 and a sound ID. For example, the
    // speech's ID 12 gives ...ConAudioMission01_12'.
    const QString audio = QStringLiteral("Sound'DeusExConAudioMission01.ConAudioMission01_");
    const QString skill = QStringLiteral("Class'DeusEx.SkillComputer'");
    // Each summary lists level, kind, caption, detail with breaks shown as |, target labels,
    // speaker, listener, sound ID, sound reference and label. Flag rows beneath an event sit at
    // level 2.
    EXPECT_EQ(
        Summaries(rows),
        QStringList({
            "1 Speech [Speech] detail=Hello there.|Audio File: " + audio +
                "12' targets= npc=Paul to=JCDenton sound=12 " + audio + "12' label=Start",
            "1 Event [Choice] detail=- Yes. [Goto: Agree] [Requires Skill: " + skill +
                " Level 2] [Audio File: " + audio +
                "40']|Flags: Met=True | Angry=False Expires: 3|- No.|Clear Screen: True targets=Agree npc= to= sound=-1  label=",
            "1 Event [Comment] detail=A note. targets= npc= to= sound=-1  label=",
            "1 Event [Jump] detail=Jump to Label: Agree|Jump to Conversation: Conversation'DeusExConText.OtherCon'|"
            "Conversation ID: 3 targets=Agree npc= to= sound=-1  label=",
            "2 Flag [Met=True] detail= targets= npc= to= sound=-1  label=",
            "1 Event [Check Flags] detail=Met=True|Jump To Label: Start targets=Start npc= to= sound=-1  label=",
            "2 Flag [Done=True] detail= targets= npc= to= sound=-1  label=",
            "1 Event [Set Flags] detail=Done=True Expires: 7 targets= npc= to= sound=-1  label=Agree",
            "1 Event [Check Object] detail=Check For Object \"Key\"|" + skill +
                "|On Fail jump to \"NoKey\" targets=NoKey npc= to= sound=-1  label=",
            "1 Event [Transfer Object] detail=Transfer \"Key\"|" + skill +
                "|Count: 2 targets= npc=Paul -> JCDenton to= sound=-1  label=",
            "1 Event [Move Camera] detail=Speakers|Camera Position: Head Shot Tight|Camera Transition: Spline targets= "
            "npc=Paul to= sound=-1  label=",
            "1 Event [Random Label] detail=Target Labels:|Start|Agree|Cycle Events: True|Only Cycle Once: False|"
            "Random after Cycle: False targets=Start|Agree npc= to= sound=-1  label=",
            "1 Event [Trigger] detail=Alarm targets= npc= to= sound=-1  label=",
            "1 Event [Animation] detail=Play Animation: Wave|Wait Anim to finish: True|Loop Anim: False targets= npc=Paul "
            "to= sound=-1  label=",
            "1 Event [Add Goal] detail=Goal Name: FindKey|Goal Completed: False|Goal Text: Find the key. targets= "
            "npc=(Primary Goal) to= sound=-1  label=",
            "1 Event [Add Note] detail=Code 0451. targets= npc= to= sound=-1  label=",
            "1 Event [Add Skill Points] detail=Add 50 SkillPoints|Well done targets= npc= to= sound=-1  label=",
            "1 Event [Add Credits] detail=Add Credits: 100 targets= npc= to= sound=-1  label=",
            "1 Event [Check Persona] detail=If Credits >= 500 then JumpToLabel: Rich targets=Rich npc= to= sound=-1  label=",
            "1 Event [Trade] detail= targets= npc=Smuggler to= sound=-1  label=",
            "1 Event [Dance] detail= targets= npc= to= sound=-1  label=",
            // The chain's end points back at the comment: each event is listed once.
            "1 Event [End] detail= targets= npc= to= sound=-1  label=",
        }));
    // Every event row carries the conversation's name, flags text and audio package, but no
    // mission, because FastEvents reads the conversation outside any mission row.
    for (const TQNConversationScanItem& row : rows) {
        SCOPED_TRACE(row.Caption.toStdString());
        EXPECT_EQ(row.ConversationName, QStringLiteral("MeetPaul"));
        // Flag rows carry no audio package.
        EXPECT_EQ(row.AudioPackageName, row.Kind == qncikFlag ? QString() : QStringLiteral("Mission01"));
        EXPECT_EQ(row.RequiredFlagsText, QStringLiteral("Met = True; Angry = False"));
        EXPECT_EQ(row.MissionNumber, -1);
        EXPECT_TRUE(row.MissionDescription.isEmpty());
        EXPECT_GT(row.ObjectIndex, 0);
        EXPECT_TRUE(row.ObjectPropertiesText.isEmpty());
    }
    // Index 14 counts the flag rows, so the Add Goal event is the fifteenth row.
    const auto& goal = rows[14];
    EXPECT_EQ(goal.GoalName, QStringLiteral("FindKey"));
    EXPECT_EQ(goal.GoalText, QStringLiteral("Find the key."));
    // bPrimaryGoal is what shows as "(Primary Goal)" in the speaker column of the summary.
    EXPECT_TRUE(goal.bPrimaryGoal);
    EXPECT_FALSE(goal.bGoalCompleted);
    const auto& random = rows[11];
    // The structured fields keep \r\n breaks; only the summary shows them as |.
    EXPECT_EQ(random.RandomLabelsText, QStringLiteral("Start\r\nAgree"));
    EXPECT_EQ(random.RandomOptionsText,
              QStringLiteral("Cycle Events: True\r\nOnly Cycle Once: False\r\nRandom after Cycle: False"));
    EXPECT_TRUE(random.bRandomCycleEvents);
    EXPECT_FALSE(random.bRandomCycleOnce || random.bRandomCycleRandom);
    EXPECT_EQ(rows[0].SpeakingToName, QStringLiteral("JCDenton"));
    // The event's reference uses its own object name and class, not the conversation's.
    EXPECT_EQ(rows[0].ObjectReference, QStringLiteral("ConEventSpeech'DeusExConText.ConEventSpeech9'"));
}

TEST(ConversationRows, ChoiceLines)
{
    const QByteArray bytes = QNTestConversationPackage();
    const TQNConversationScanItemList rows =
        FastEvents(bytes, ConversationIndex(FastScan(bytes), QStringLiteral("MeetPaul")));
    ASSERT_GE(rows.size(), 2);
    // Choice info in field order: text, label, a flag, sound ID, sound reference, skill class,
    // skill level and flags text. Absent numbers are -1 and absent texts are empty.
    const QList<TQNConversationChoiceInfo> expected = {
        {QStringLiteral("Yes."), QStringLiteral("Agree"), true, 40,
         QStringLiteral("Sound'DeusExConAudioMission01.ConAudioMission01_40'"),
         QStringLiteral("Class'DeusEx.SkillComputer'"), 2, QStringLiteral("Met=True\r\nAngry=False Expires: 3")},
        {QStringLiteral("No."), QString(), false, -1, QString(), QString(), -1, QString()},
    };
    EXPECT_EQ(rows[1].ChoiceItems, expected);

    // A skill without a level, a choice without text.
    const TQNConversationScanItemList one =
        EventsOf({{QStringLiteral("ConEventChoice"), {}, {}, {}}}, QStringLiteral("Pkg"));
    TQNTestPackageWriter w(64, QStringLiteral("Pkg"));
    TQNTestConSysWriter c(w);
    // The skill is written as an imported class, so it prints as Class'DeusEx.SkillLockpicking'.
    const int lockpicking = w.ImportClass(QStringLiteral("DeusEx"), QStringLiteral("SkillLockpicking"));
    // The first choice has a skill but a level of -1, so its detail has no "Level" part. The
    // second has no text and no label, so it gives a bare "- ".
    const int choices =
        c.ChoiceChain({{QStringLiteral("Pick it."), QStringLiteral("Open"), lockpicking, -1, -1, 0, false},
                       {QString(), QString(), 0, 3, -1, 0, false}});
    const int events =
        c.EventChain({{QStringLiteral("ConEventChoice"),
                       {},
                       [choices](TQNTestProperties& P) { P.Object(QStringLiteral("ChoiceList"), choices); },
                       {}}});
    const int conversation = c.Conversation(QStringLiteral("Con"), {{}, {}, {}, QStringLiteral("M01"), 0, events});
    const TQNConversationScanItemList picked = FastEvents(w.Build(), conversation, QStringLiteral("Pkg.u"));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].DetailText,
              QStringLiteral("- Pick it. [Goto: Open] [Requires Skill: Class'DeusEx.SkillLockpicking']\r\n- "));
    // The labels of the choices become the event's target labels, and the choice without a label
    // adds none.
    EXPECT_EQ(picked[0].TargetLabelsText, QStringLiteral("Open"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one[0].DetailText.isEmpty());
    EXPECT_TRUE(one[0].ChoiceItems.isEmpty());
}

TEST(ConversationRows, SoundReferencesPointIntoTheAudioPackage)
{
    struct Case {
        QString PackageName;
        QString Audio;
        int SoundID;
        bool bSpeechObject;
        QString Reference;
    };
    // The audio package name replaces a trailing "Text", in any case, with "Audio" and then
    // appends the conversation's audio name. For example, DeusExConText with M01 gives
    // DeusExConAudioM01 and modtext gives modAudioM01. A name that is only "Text" keeps it and
    // gets "Audio" appended, and a name without the suffix just gets "Audio" appended.
    const Case cases[] = {
        {QStringLiteral("DeusExConText"), QStringLiteral("M01"), 5, true,
         QStringLiteral("Sound'DeusExConAudioM01.ConAudioM01_5'")},
        {QStringLiteral("modtext"), QStringLiteral("M01"), 0, true, QStringLiteral("Sound'modAudioM01.ConAudioM01_0'")},
        {QStringLiteral("Text"), QStringLiteral("M01"), 5, true, QStringLiteral("Sound'TextAudioM01.ConAudioM01_5'")},
        {QStringLiteral("MyConversations"), QStringLiteral("X"), 77, true,
         QStringLiteral("Sound'MyConversationsAudioX.ConAudioX_77'")},
        {QStringLiteral("DeusExConText"), QString(), 5, true, QString()},
        {QStringLiteral("DeusExConText"), QStringLiteral("M01"), -1, true, QString()},
        {QStringLiteral("DeusExConText"), QStringLiteral("M01"), 5, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.PackageName + QLatin1Char('/') + c.Audio).toStdString());
        TQNTestPackageWriter w(64, c.PackageName);
        TQNTestConSysWriter writer(w);
        // 0 leaves conSpeech unset, so the last case has no speech object and therefore no sound.
        const int said = c.bSpeechObject ? writer.Speech(QStringLiteral("Line."), c.SoundID) : 0;
        const int events = writer.EventChain({{QStringLiteral("ConEventSpeech"),
                                               {},
                                               [said](TQNTestProperties& P) {
                                                   if (said)
                                                       P.Object(QStringLiteral("conSpeech"), said);
                                               },
                                               {}}});
        const int conversation = writer.Conversation(QStringLiteral("Con"), {{}, {}, {}, c.Audio, 0, events});
        // The last three cases, with no audio name, a sound ID of -1, or no speech object, all
        // give an empty reference.
        const TQNConversationScanItemList rows =
            FastEvents(w.Build(), conversation, c.PackageName + QStringLiteral(".u"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].SoundReference, c.Reference);
        // Without a speech object the row's sound ID is -1 whatever the case holds.
        EXPECT_EQ(rows[0].SoundID, c.bSpeechObject ? c.SoundID : -1);
        const QString line = c.bSpeechObject ? QStringLiteral("Line.") : QString();
        // The "Audio File" line is added only when a reference exists.
        EXPECT_EQ(rows[0].DetailText,
                  c.Reference.isEmpty() ? line : line + QStringLiteral("\r\nAudio File: ") + c.Reference);
    }
}

TEST(ConversationRows, RandomLabelsInEachLayout)
{
    // Only bCycleOnce and bCycleRandom are set below, so the unset bCycleEvents prints as False.
    const QString options = QStringLiteral("Cycle Events: False|Only Cycle Once: True|Random after Cycle: True");
    const auto detail = [&](const QByteArray& ATrailing) {
        return DetailOf(
            QStringLiteral("ConEventRandomLabel"),
            [](TQNTestProperties& P) {
                P.Bool(QStringLiteral("bCycleOnce"), true).Bool(QStringLiteral("bCycleRandom"), true);
            },
            ATrailing);
    };
    const QStringList labels = {QStringLiteral("Left"), QStringLiteral("R\u00E9ight")};
    const QString listed = QStringLiteral("Target Labels:|Left|R\u00E9ight|") + options;
    // RandomLabelData writes the labels in four byte layouts. Each must decode to the same list,
    // including the non-ASCII label, whether the third argument is on or off.
    for (int layout = 0; layout < 4; ++layout) {
        SCOPED_TRACE(layout);
        EXPECT_EQ(detail(TQNTestConSysWriter::RandomLabelData(layout, labels)), listed);
        EXPECT_EQ(detail(TQNTestConSysWriter::RandomLabelData(layout, labels, true)), listed);
    }
    // Bytes behind the last label are ignored; a count of 0 gives no labels, as does data
    // that fits no layout.
    EXPECT_EQ(detail(TQNTestConSysWriter::RandomLabelData(3, labels) + QByteArray("xyz")), listed);
    EXPECT_EQ(detail(TQNTestConSysWriter::RandomLabelData(0, {})), options);
    EXPECT_EQ(detail(QByteArray()), options);
    // These inputs fit no layout: they are shorter than the count they claim, or their counts or
    // compact values are out of range. Each leaves only the options.
    EXPECT_EQ(detail(TQNTestBytes().I32(257).Data()), options);
    EXPECT_EQ(detail(TQNTestBytes().Compact(1).Compact(5000).Zeros(5000).Data()), options);
    EXPECT_EQ(detail(TQNTestBytes().Compact(2).Compact(3).Ascii("ab").Data()), options);
    EXPECT_EQ(detail(QByteArray::fromHex("0140808080ff")), options); // a compact beyond 32 bits
}

TEST(ConversationRows, LegacyCommentsAndValueNames)
{
    const auto comment = [](const QString& AText) {
        return DetailOf(QStringLiteral("ConEventComment"),
                        [&](TQNTestProperties& P) { Text(P, "commentText", AText); });
    };
    const QString garbage = QStringLiteral("<Legacy ConEventComment contains binary garbage>");
    // A comment longer than 512 characters is cut to 512 and gets "..." appended; a comment of
    // exactly 512 stays whole.
    EXPECT_EQ(comment(QString(600, u'a')), QString(512, u'a') + QStringLiteral("..."));
    EXPECT_EQ(comment(QString(512, u'a')), QString(512, u'a'));
    // Control characters mark the text as garbage by their share: here 5 of 15 and 1 of 3 count as
    // garbage, while 1 of 4 does not, and a lone control character does.
    EXPECT_EQ(comment(QStringLiteral("abcdefghij\x01\x02\x03\x04\x05")), garbage);
    EXPECT_EQ(comment(QStringLiteral("abc\x01")), QStringLiteral("abc\x01"));
    EXPECT_EQ(comment(QStringLiteral("ab\x01")), garbage);
    EXPECT_EQ(comment(QStringLiteral("\x1f")), garbage);
    // Tabs and line breaks are not counted as garbage; the break appears as | through Lines.
    EXPECT_EQ(comment(QStringLiteral("Tab\there\r\nnext")), QStringLiteral("Tab\there|next"));

    const auto camera = [](int AType, int APosition, int ATransition) {
        return DetailOf(QStringLiteral("ConEventMoveCamera"), [=](TQNTestProperties& P) {
            P.Byte(QStringLiteral("cameraType"), std::uint8_t(AType))
                .Byte(QStringLiteral("cameraPosition"), std::uint8_t(APosition))
                .Byte(QStringLiteral("cameraTransition"), std::uint8_t(ATransition));
        });
    };
    // The type, position and transition bytes each map to a name; 0, 0, 0 give Predefined, Side
    // Tight and Jump.
    EXPECT_EQ(camera(0, 0, 0), QStringLiteral("Predefined|Camera Position: Side Tight|Camera Transition: Jump"));
    EXPECT_EQ(camera(2, 14, 1), QStringLiteral("Actor|Camera Position: Below Looking Up|Camera Transition: Spline"));
    EXPECT_EQ(camera(3, 11, 1),
              QStringLiteral("Random|Camera Position: Head Shot Slight Left|Camera Transition: Spline"));
    // Values outside the known names, such as 4, 20 and 2 here, are printed as plain numbers.
    EXPECT_EQ(camera(4, 20, 2), QStringLiteral("4|Camera Position: 20|Camera Transition: 2"));

    const auto persona = [](int AType, int ACondition) {
        return DetailOf(QStringLiteral("ConEventCheckPersona"), [=](TQNTestProperties& P) {
            P.Byte(QStringLiteral("personaType"), std::uint8_t(AType))
                .Byte(QStringLiteral("condition"), std::uint8_t(ACondition));
            P.Int(QStringLiteral("value"), -3);
        });
    };
    // The persona type picks Credits (0), Health (1) or Skill Points (2). The condition picks the
    // operator: 0 gives <, 1 gives <=, 2 gives = and 4 gives >. Unknown values, as in the last
    // case, are printed as numbers.
    EXPECT_EQ(persona(1, 0), QStringLiteral("If Health < -3 then JumpToLabel: "));
    EXPECT_EQ(persona(2, 1), QStringLiteral("If Skill Points <= -3 then JumpToLabel: "));
    EXPECT_EQ(persona(0, 2), QStringLiteral("If Credits = -3 then JumpToLabel: "));
    EXPECT_EQ(persona(0, 4), QStringLiteral("If Credits > -3 then JumpToLabel: "));
    EXPECT_EQ(persona(3, 5), QStringLiteral("If 3 5 -3 then JumpToLabel: "));

    // Lines that stay out when their value is empty or zero.
    EXPECT_EQ(DetailOf(QStringLiteral("ConEventJump"), {}), QStringLiteral("Jump to Label: "));
    // The object name is printed in quotes even when it is empty.
    EXPECT_EQ(DetailOf(QStringLiteral("ConEventCheckObject"), {}), QStringLiteral("Check For Object \"\""));
    EXPECT_EQ(DetailOf(QStringLiteral("ConEventTransferObject"), {}), QStringLiteral("Transfer \"\""));
    EXPECT_EQ(DetailOf(QStringLiteral("ConEventAddSkillPoints"), {}), QStringLiteral("Add 0 SkillPoints"));
    // A check-flags event with no flags and no label gives an empty detail.
    EXPECT_EQ(DetailOf(QStringLiteral("ConEventCheckFlag"), {}), QString());
    const TQNConversationScanItemList transfer =
        EventsOf({{QStringLiteral("ConEventTransferObject"),
                   {},
                   [](TQNTestProperties& P) { Text(P, "toName", QStringLiteral("Bob")); },
                   {}}});
    // A transfer's speaker text is "from -> to", so an empty from-name leaves the leading space.
    EXPECT_EQ(transfer[0].SpeakerName, QStringLiteral(" -> Bob"));
}

TEST(ConversationLazyReading, TheScanHoldsNoEventsAndReadsRepeat)
{
    const QByteArray bytes = QNTestConversationPackage();
    auto reader = OpenBytes(bytes, QStringLiteral("DeusExConText.u"));
    TQNConversationScanItemList rows;
    std::unique_ptr<TQNConSysFastConversationCache> cache;
    // On success the cache takes over the reader, so the caller's pointer becomes null.
    ASSERT_TRUE(
        TQNConSysFastIndex::TryReadPackageFromReaderWithCache(reader, QStringLiteral("DeusExConText.u"), &rows, cache));
    EXPECT_EQ(reader, nullptr);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->PackageFileName(), QStringLiteral("DeusExConText.u"));
    // The scan itself holds no event or speech rows; those come only from TryReadConversation.
    for (const TQNConversationScanItem& row : rows)
        EXPECT_TRUE(row.Kind != qncikEvent && row.Kind != qncikSpeech) << row.Caption.toStdString();

    const int conversation = ConversationIndex(rows, QStringLiteral("MeetPaul"));
    TQNConversationScanItemList first(1); // rows are appended behind what the list holds
    TQNConversationScanItemList second;
    // Reading the same conversation twice gives the same rows, so one cache serves repeated reads.
    ASSERT_TRUE(cache->TryReadConversation(conversation, &first));
    ASSERT_TRUE(cache->TryReadConversation(conversation, &second));
    first.removeFirst();
    // 22 rows: the events of MeetPaul and their flag rows, as EveryEventKindWithItsTexts lists
    // them.
    EXPECT_EQ(first.size(), 22);
    EXPECT_EQ(first, second);

    // Not a conversation: a mission list, an import, 0, past the end, no list.
    const int list = rows[2].ObjectIndex;
    for (int index : {list, -1, 0, 1000}) {
        SCOPED_TRACE(index);
        TQNConversationScanItemList none;
        EXPECT_FALSE(cache->TryReadConversation(index, &none));
        // A failed read appends nothing to the list.
        EXPECT_TRUE(none.isEmpty());
    }
    EXPECT_FALSE(cache->TryReadConversation(conversation, nullptr));
}

TEST(ConversationLazyReading, TheCacheTakesTheReaderOnlyOnSuccess)
{
    // No conversation data: false, no cache, the reader stays.
    TQNTestPackageWriter plain(64, QStringLiteral("Plain"));
    // A package with one texture export and empty properties holds no conversation data.
    plain.AddExport(plain.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture")), QStringLiteral("Tex"), 0,
                    {plain.Properties().Bytes(), {}});
    auto reader = OpenBytes(plain.Build());
    const TQNUnrealPackageReader* const kept = reader.get();
    TQNConversationScanItemList rows;
    // The cache is filled beforehand to show that a failed read resets it to null.
    auto cache =
        std::make_unique<TQNConSysFastConversationCache>(OpenBytes(QNTestConversationPackage()), QStringLiteral("X.u"));
    EXPECT_FALSE(
        TQNConSysFastIndex::TryReadPackageFromReaderWithCache(reader, QStringLiteral("Plain.u"), &rows, cache));
    // A plain failure leaves the reader with the caller, pointing at the same object as before.
    EXPECT_EQ(reader.get(), kept);
    EXPECT_EQ(cache, nullptr);
    EXPECT_TRUE(rows.isEmpty());

    // A format error raises and leaves the reader too.
    TQNTestPackageWriter broken(64, QStringLiteral("Broken"));
    TQNTestConSysWriter c(broken);
    c.Conversation(QStringLiteral("Con"), {});
    AddBrokenOrphanFlag(c);
    reader = OpenBytes(broken.Build());
    // A format error propagates as an exception instead of returning false, and the reader, cache
    // and rows end up as after a plain failure.
    try {
        TQNConSysFastIndex::TryReadPackageFromReaderWithCache(reader, QStringLiteral("Broken.u"), &rows, cache);
        FAIL() << "no error";
    } catch (const EQNUnrealPackageError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Invalid ConSys property name index."));
    }
    EXPECT_NE(reader, nullptr);
    EXPECT_EQ(cache, nullptr);
    EXPECT_TRUE(rows.isEmpty());

    std::unique_ptr<TQNUnrealPackageReader> none;
    // An empty reader pointer gives false rather than throwing.
    EXPECT_FALSE(TQNConSysFastIndex::TryReadPackageFromReaderWithCache(none, QStringLiteral("X.u"), &rows, cache));
    try {
        // Building a cache without a reader throws instead.
        TQNConSysFastConversationCache without(nullptr, QStringLiteral("X.u"));
        FAIL() << "no error";
    } catch (const EQNUnrealPackageError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("ConSys conversation cache requires a package reader."));
    }
}

TEST(ConversationLazyReading, ACacheOpensItsOwnFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("DeusExConText.u"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QNTestConversationPackage());
    }
    const int conversation = ConversationIndex(FastScan(QNTestConversationPackage()), QStringLiteral("MeetPaul"));
    // Given a path, the cache opens the file itself, with no reader passed in.
    TQNConSysFastConversationCache cache(path);
    TQNConversationScanItemList rows;
    ASSERT_TRUE(cache.TryReadConversation(conversation, &rows));
    // FastEvents gets the same path, so every field that depends on the file name matches.
    EXPECT_EQ(rows, FastEvents(QNTestConversationPackage(), conversation, path));
    // A missing file makes the constructor throw.
    EXPECT_THROW(TQNConSysFastConversationCache(folder.filePath(QStringLiteral("Missing.u"))), EQNUnrealPackageError);

    // A package above the limit of packages held in memory is read through its file (the
    // bytes behind its tables are a hole in the file, which costs no disk).
    const QString large = folder.filePath(QStringLiteral("Large.u"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QNTestConversationPackage());
        // Growing the file keeps the original bytes at the start, so the same conversation index
        // still reads the same events.
        ASSERT_TRUE(file.resize(QN_MEMORY_RANGE_CACHE_LIMIT + 1));
    }
    TQNConSysFastConversationCache fromFile(large);
    TQNConversationScanItemList fileRows;
    ASSERT_TRUE(fromFile.TryReadConversation(conversation, &fileRows));
    EXPECT_EQ(fileRows, FastEvents(QNTestConversationPackage(), conversation, large));
}

TEST(ConversationLabels, SplitAtLineBreaksAndSemicolons)
{
    // Labels are split at \r, \n and ;, each piece is trimmed, and empty pieces are dropped; a
    // space inside a label is kept.
    const std::pair<QString, QStringList> cases[] = {
        {QString(), {}},
        {QStringLiteral("Start"), {QStringLiteral("Start")}},
        {QStringLiteral("Start\r\nAgree"), {QStringLiteral("Start"), QStringLiteral("Agree")}},
        {QStringLiteral(" A ; B;;\nC\r\r\n D \n"),
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}},
        {QStringLiteral("Two words"), {QStringLiteral("Two words")}},
        {QStringLiteral(" ;\r\n; "), {}},
    };
    for (const auto& [text, labels] : cases) {
        SCOPED_TRACE(text.toStdString());
        // The same splitting applies to single labels and to text that gives no labels at all.
        EXPECT_EQ(QNSplitConversationLabels(text), labels);
    }
}
