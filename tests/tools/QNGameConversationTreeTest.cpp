// The Conversations tab's logical tree (grouping, speakers, flags, mission captions and their
// order) and the label links between event rows.
#include "QNGameConversationTree.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Builds a conversation row at Level 3 in package "Con" with ObjectIndex 5. Its detail text is
// "about " plus the name, and its mission description is "M<n>", or empty for a negative mission.
TQNConversationScanItem ConversationRow(const QString& AName, int AMission, const QString& ASpeaker,
                                        const QString& AFlags = QString(), const QString& AFile = "/g/System/Con.u")
{
    TQNConversationScanItem row;
    row.Kind = qncikConversation;
    row.Level = 3;
    row.PackageFileName = AFile;
    row.PackageName = "Con";
    row.ConversationName = AName;
    row.Caption = AName;
    row.DetailText = "about " + AName;
    row.MissionNumber = AMission;
    row.MissionDescription = AMission >= 0 ? QStringLiteral("M%1").arg(AMission) : QString();
    row.SpeakerName = ASpeaker;
    row.RequiredFlagsText = AFlags;
    row.ObjectIndex = 5;
    return row;
}

// One line per node, indented by depth: caption, and the row index of conversation nodes.
void Dump(const TQNGameConversationTreeNodeList& ANodes, int ADepth, QStringList& Lines)
{
    for (const auto& node : ANodes) {
        QString line = QString(ADepth * 2, ' ') + node->Caption;
        // Only conversation nodes show "#index", so the expected tree also tells which input row
        // each conversation node came from.
        if (node->Kind == ugcgnkConversation)
            line += QStringLiteral(" #%1").arg(node->ConversationItemIndex);
        Lines.append(line);
        Dump(node->Children, ADepth + 1, Lines);
    }
}

// Starts the dump at depth 0 and returns all the lines.
QStringList Dump(const TQNGameConversationTreeNodeList& ANodes)
{
    QStringList lines;
    Dump(ANodes, 0, lines);
    return lines;
}

} // namespace

TEST(ConversationTree, GroupsByPackageMissionSpeakerConversationAndFlags)
{
    TQNConversationScanItemList rows;
    TQNConversationScanItem package;
    package.PackageFileName = "/g/System/Con.u";
    package.PackageName = "Con";
    package.Caption = "Con";
    rows.append(package); // no conversation name: no node of its own
    // Row index 1. Its flags are split at "; " into two flag children.
    rows.append(ConversationRow("MeetPaul", 1, "Paul", "Met=True; Angry=False"));
    rows.append(ConversationRow("MeetPaul", 1, "JCDenton", "ignored, the first row's flags count"));
    // Row 3. An empty speaker becomes "<Unknown speaker>", and its flags are split at CR LF.
    rows.append(ConversationRow("Lonely", 1, QString(), "OnePerLine=True\r\nSecond=False"));
    // Row 4. The lower case "paul" joins the "Paul" speaker node, and its "<no REQUIRED flags>"
    // text gives no flag children.
    rows.append(ConversationRow("Free", 1, "paul", "<no REQUIRED flags>"));
    // An event row read later carries the conversation's key: it adds nothing.
    TQNConversationScanItem event = ConversationRow("MeetPaul", 1, "Stranger");
    event.Kind = qncikSpeech;
    rows.append(event);

    const TQNGameConversationTreeNodeList tree = QNBuildConversationTree(rows);
    // Children are sorted: "<" puts the unknown speaker first, Free comes before MeetPaul, and
    // Angry comes before Met. Row 2's MeetPaul under JCDenton still shows row 1's index and flags,
    // and the event row's "Stranger" gets no node.
    EXPECT_EQ(Dump(tree), QStringList({
                              "Con",
                              "  Mission 01",
                              "    <Unknown speaker>",
                              "      Lonely #3",
                              "        OnePerLine=True",
                              "        Second=False",
                              "    JCDenton",
                              "      MeetPaul #1",
                              "        Angry=False",
                              "        Met=True",
                              "    Paul",
                              "      Free #4",
                              "      MeetPaul #1",
                              "        Angry=False",
                              "        Met=True",
                          }));
    const TQNGameConversationTreeNode& con = *tree[0];
    // A package node's detail is the file name without its directory.
    EXPECT_EQ(con.DetailText, "Con.u");
    EXPECT_EQ(con.ConversationKeys.size(), 3); // MeetPaul, Lonely and Free, each once
    const TQNGameConversationTreeNode& mission = *con.Children[0];
    // The mission node takes the rows' mission description.
    EXPECT_EQ(mission.DetailText, "M1");
    EXPECT_EQ(mission.Parent, &con);
    // Index 2 is Paul, after "<Unknown speaker>" and JCDenton.
    const TQNGameConversationTreeNode& paul = *mission.Children[2];
    EXPECT_EQ(paul.Kind, ugcgnkSpeaker);
    // The speaker's keys use the lower case conversation names and are sorted.
    EXPECT_EQ(paul.ConversationKeys, QStringList({QNConversationNodeKey("/g/System/Con.u", 1, "free"),
                                                  QNConversationNodeKey("/g/System/Con.u", 1, "meetpaul")}));
    const TQNGameConversationTreeNode& meet = *paul.Children[1];
    EXPECT_EQ(meet.DetailText, "about MeetPaul");
    EXPECT_EQ(meet.RequiredFlagsText, "Met=True; Angry=False");
    EXPECT_EQ(meet.Children[0]->Kind, ugcgnkRequiredFlags);
    EXPECT_EQ(meet.Children[0]->RequiredFlagsText, "Met=True; Angry=False");
    // Flag nodes have no row and carry -1.
    EXPECT_EQ(meet.Children[0]->ConversationItemIndex, -1);
    EXPECT_EQ(paul.Children[0]->RequiredFlagsText, "<no REQUIRED flags>");
    EXPECT_TRUE(paul.Children[0]->Children.empty());
}

TEST(ConversationTree, MissionCaptionsAndTheirOrder)
{
    TQNConversationScanItemList rows;
    // Mission -1 gives an empty description and the caption "Mission ?". Single digits are padded
    // to two.
    for (int mission : {13, -1, 3, 123, 12, 0})
        rows.append(ConversationRow(QStringLiteral("C%1").arg(mission), mission, "Paul"));
    // A second package; "Alpha" sorts before "Con".
    rows.append(ConversationRow("Other", 3, "Paul", QString(), "/g/Maps/Alpha.dxr"));
    rows.last().PackageName = "Alpha";
    const TQNGameConversationTreeNodeList tree = QNBuildConversationTree(rows);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0]->Caption, "Alpha"); // packages sorted too
    QStringList missions;
    for (const auto& mission : tree[1]->Children)
        missions.append(mission->Caption);
    // "?" sorts after the digits; captions compare as text, so 123 lies between 12 and 13.
    EXPECT_EQ(missions,
              QStringList({"Mission 00", "Mission 03", "Mission 12", "Mission 123", "Mission 13", "Mission ?"}));
    // The "?" node keeps its -1 number.
    EXPECT_EQ(tree[1]->Children.back()->MissionNumber, -1);
}

TEST(ConversationTree, SortingAndMatchingFoldOnlyAsciiLetters)
{
    // Folding to upper case puts "_" after the letters, as the browser has always sorted.
    EXPECT_LT(QNCompareTextAscii("aab", "A_B"), 0);
    EXPECT_EQ(QNCompareTextAscii("MeetPaul", "MEETPAUL"), 0);
    // Only ASCII letters are folded, so é and É still differ.
    EXPECT_NE(QNCompareTextAscii(QStringLiteral("\u00e9"), QStringLiteral("\u00c9")), 0);
    // A string that is a prefix of another sorts first.
    EXPECT_LT(QNCompareTextAscii("Mission 12", "Mission 123"), 0);

    TQNGameConversationTreeNodeList list;
    TQNGameConversationTreeNode values;
    values.Kind = ugcgnkSpeaker;
    values.Caption = "Paul";
    values.MissionNumber = 2;
    TQNGameConversationTreeNode* first = QNFindOrAddConversationGroupNode(&list, nullptr, values);
    values.Caption = "PAUL";
    values.MissionDescription = "Later description";
    // A speaker caption differing only in case finds the same node for the same mission.
    EXPECT_EQ(QNFindOrAddConversationGroupNode(&list, nullptr, values), first);
    EXPECT_EQ(first->MissionDescription, "Later description"); // taken when the node had none
    values.MissionNumber = 3;
    // The same caption under another mission number makes a new node, so the match needs the
    // mission too.
    EXPECT_NE(QNFindOrAddConversationGroupNode(&list, nullptr, values), first);
    EXPECT_EQ(list.size(), 2u);
    // With no list to search or add to, the result is null.
    EXPECT_EQ(QNFindOrAddConversationGroupNode(nullptr, nullptr, values), nullptr);
}

TEST(ConversationTree, KeysAndKindNames)
{
    EXPECT_EQ(QNConversationNodeKey("C:/Game/System/DeusExConText.u", 7, "MeetPaul"),
              QStringLiteral("c:/game/system/deusexcontext.u\u001f7\u001fmeetpaul"));
    TQNConversationScanItem row = ConversationRow("MeetPaul", 7, "Paul");
    row.ObjectIndex = 42;
    // The detail key is the package file name, "#" and the object index.
    EXPECT_EQ(QNConversationDetailKey(row), "/g/System/Con.u#42");
    const QStringList names{QNConversationTreeNodeKindName(ugcgnkPackage),
                            QNConversationTreeNodeKindName(ugcgnkMission),
                            QNConversationTreeNodeKindName(ugcgnkSpeaker),
                            QNConversationTreeNodeKindName(ugcgnkRequiredFlags),
                            QNConversationTreeNodeKindName(ugcgnkConversation),
                            QNConversationTreeNodeKindName(TQNGameConversationTreeNodeKind(9))};
    // A kind outside the five known ones has an empty name.
    EXPECT_EQ(names, QStringList({"Package", "Mission", "Speaker", "Required flags", "Conversation", ""}));
}

TEST(ConversationLinks, LabelsSplitAtLineBreaksAndSemicolons)
{
    // The readers separate a row's target labels by CR LF: splitting at ";" alone never
    // matched a label, so no link was ever marked.
    struct Case {
        const char* Targets;
        const char* Label;
        bool bLinked;
    };
    // CR, LF or CR LF separate labels, as does ";", and the parts around a separator are trimmed
    // ("Start; agree" matches). Matching ignores case, a label must equal a whole part, and empty
    // text on either side never links.
    const Case cases[] = {
        {"Start\r\nAgree", "Agree", true},
        {"Start\r\nAgree", "Start", true},
        {"Start\nAgree\rRich", "Rich", true},
        {"Start; agree", "AGREE", true},
        {"StartAgree", "Agree", false},
        {"Start\r\nAgree", " Agree", false}, // the label itself is not trimmed
        {"", "Agree", false},
        {"Agree", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Targets);
        EXPECT_EQ(QNConversationLabelListContains(c.Targets, c.Label), c.bLinked);
        TQNConversationScanItem jump;
        jump.TargetLabelsText = c.Targets;
        TQNConversationScanItem target;
        target.EventLabel = c.Label;
        // Either row may be the focused one.
        EXPECT_EQ(QNConversationItemsAreLinked(jump, target), c.bLinked);
        EXPECT_EQ(QNConversationItemsAreLinked(target, jump), c.bLinked);
    }
}
