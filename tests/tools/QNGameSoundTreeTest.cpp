/*
 * Tests TQNGameSoundTree, which groups sound items into package, group and sound nodes, and
 * TQNSoundSearch, which decides which items get in. The fixture builds items from reference
 * strings through ParseSoundReference, rebuilds the tree with a search text and flags, and
 * flattens it into indented caption lines so whole trees compare at once. Further tests cover the
 * match finder on its own, the identifier rule behind whole-word matching, and the wrapping index
 * used to step between matches.
 */
#include "QNGameSoundTree.h"
#include "QNIdentifiers.h"
#include "QNResourceReferences.h"
#include "uFrmResourceBrowser.h"

#include <gtest/gtest.h>

namespace {

// The package file name comes from the text between the first apostrophe and the first dot. For
// "Sound'Ambient.Wind.Howl'" that is "Ambient", giving "/game/Sounds/Ambient.uax".
TQNGameSoundListItem Sound(const QString& AReference, TQNUnrealSoundFormat AFormat = qnsfWave,
                           TQNUnrealSoundAudioInfo AInfo = {})
{
    TQNGameSoundListItem item;
    item.Reference = AReference;
    item.PackageFileName = QStringLiteral("/game/Sounds/") + AReference.section(u'\'', 1).section(u'.', 0, 0) + ".uax";
    // The names come from the real parser, so the tree sees the same parts that scanned items
    // would have.
    const TQNResourceNameParts parts = ParseSoundReference(AReference, item.PackageFileName);
    item.PackageName = parts.PackageName;
    item.GroupName = parts.GroupName;
    item.ObjectName = parts.ObjectName;
    item.SoundFormat = AFormat;
    item.AudioInfo = AInfo;
    return item;
}

// The tree as lines: "Package (n)", "  Group", "    Sound".
QStringList TreeLines(const TQNGameSoundTree& ATree)
{
    QStringList lines;
    // Package captions already carry the sound count, as in "Ambient (4)".
    for (const auto& package : ATree.Packages()) {
        lines.append(package->Caption);
        for (const auto& group : package->Children) {
            lines.append(QStringLiteral("  ") + group->Caption);
            for (const auto& sound : group->Children)
                lines.append(QStringLiteral("    ") + sound->Caption);
        }
    }
    return lines;
}

class QNGameSoundTreeTest : public ::testing::Test {
protected:
    // The mixed case and order test the sorting. "Doors.Metal.door.open" has the two-part group
    // "Metal.door". Only the Ogg item carries audio info.
    QList<TQNGameSoundListItem> mItems{
        Sound("Sound'Ambient.Wind.Howl'"),
        Sound("Sound'Doors.door_open'"),
        Sound("Sound'Ambient.Water.Drip'", qnsfOgg, {44100, 0, 2, 0, 0}),
        Sound("Sound'Doors.Metal.Door'"),
        Sound("Sound'Ambient.Wind.breeze'"),
        Sound("Sound'Doors.Metal.door.open'"),
        Sound("Sound'Doors.Door'"),
        Sound("Sound'Ambient.alpha.Zap'"),
    };
    TQNGameSoundTree mTree;

    // Rebuild reads mItems on each call, so a test may replace mItems before calling Build.
    QStringList Build(const QString& AText, bool bMatchCase = false, bool bWholeWord = false)
    {
        mTree.Rebuild(mItems, TQNSoundSearch(AText, bMatchCase, bWholeWord));
        return TreeLines(mTree);
    }
};

TEST_F(QNGameSoundTreeTest, GroupsAndSortsWithoutFilter)
{
    // Packages in publishing order; "<Root>" first, then groups and sounds by caption, case ignored.
    EXPECT_EQ(Build(QString()),
              QStringList({"Ambient (4)", "  alpha", "    Ambient.alpha.Zap", "  Water", "    Ambient.Water.Drip",
                           "  Wind", "    Ambient.Wind.breeze", "    Ambient.Wind.Howl", "Doors (4)", "  <Root>",
                           "    Doors.Door", "    Doors.door_open", "  Metal", "    Doors.Metal.Door", "  Metal.door",
                           "    Doors.Metal.door.open"}));
    // SoundCount counts sound nodes only, 8 here, not the 16 lines.
    EXPECT_EQ(mTree.SoundCount(), 8);
    // Sound nodes carry the index of their item and sit in tree order.
    const auto nodes = mTree.SoundNodes();
    ASSERT_EQ(nodes.size(), 8u);
    // nodes[0] is the first sound in tree order, "Zap", because "alpha" sorts before "Water" and
    // "Wind" when case is ignored.
    EXPECT_EQ(mItems[nodes[0]->SoundIndex].ObjectName, "Zap");
    EXPECT_EQ(nodes[0]->Parent->Caption, "alpha");
    EXPECT_EQ(nodes[0]->Parent->Parent->Caption, "Ambient (4)");
}

// Packages appear in the order of their first item: the orphan is listed first here and "Ambient"
// comes first in the fixture.
TEST_F(QNGameSoundTreeTest, UnknownPackageAndMergedCases)
{
    TQNGameSoundListItem orphan = Sound("Sound'Lost'");
    orphan.PackageName = QStringLiteral("  ");
    TQNGameSoundListItem other = Sound("Sound'doors.Creak'");
    other.PackageName = QStringLiteral("doors"); // the same package in another case
    mItems = {orphan, Sound("Sound'Doors.Slam'"), other};
    // A package name of blanks becomes "<Unknown package>". "Doors" and "doors" merge into one
    // package counting 2.
    EXPECT_EQ(Build(QString()), QStringList({"<Unknown package> (1)", "  <Root>", "    Lost", "Doors (2)", "  <Root>",
                                             "    doors.Creak", "    Doors.Slam"}));
}

TEST_F(QNGameSoundTreeTest, FilterCountsOnlyMatchingSounds)
{
    // Blanks around the search text are ignored. Both sounds in group "Wind" match, and the count
    // drops to 2.
    EXPECT_EQ(Build(QStringLiteral("  wind ")),
              QStringList({"Ambient (2)", "  Wind", "    Ambient.Wind.breeze", "    Ambient.Wind.Howl"}));
    // The format name is searched, and case is ignored.
    EXPECT_EQ(Build(QStringLiteral("OGG")), QStringList({"Ambient (1)", "  Water", "    Ambient.Water.Drip"}));
    // Three lines are one package, one group and one sound.
    EXPECT_EQ(Build(QStringLiteral("stereo")).size(), 3); // the audio facts are searched too
    EXPECT_TRUE(Build(QStringLiteral("nothing like it")).isEmpty());
    // A search that matches nothing leaves no packages and a SoundCount of 0.
    EXPECT_EQ(mTree.SoundCount(), 0);
    EXPECT_EQ(Build(QStringLiteral("   ")).size(), 16); // blank: no filter
}

// "door_open" and "Doorway" fail a whole-word search for "door" because the match runs on into
// identifier characters. "P.door.open" passes because "." ends a word.
TEST_F(QNGameSoundTreeTest, WholeWordAndMatchCase)
{
    mItems = {Sound("Sound'P.door_open'"), Sound("Sound'P.door.open'"), Sound("Sound'P.Door'"),
              Sound("Sound'P.Doorway'")};
    EXPECT_EQ(Build(QStringLiteral("door"), false, true),
              QStringList({"P (2)", "  <Root>", "    P.Door", "  door", "    P.door.open"}));
    EXPECT_EQ(Build(QStringLiteral("door"), true, true), QStringList({"P (1)", "  door", "    P.door.open"}));
    // Counting lines with four leading blanks counts sounds: a case-sensitive "Door" finds
    // "P.Door" and "P.Doorway".
    EXPECT_EQ(Build(QStringLiteral("Door"), true, false).filter("    ").size(), 2);
    // Without flags, "door" is found in all four items.
    EXPECT_EQ(Build(QStringLiteral("door")).filter("    ").size(), 4);
}

// Each case gives needle, flags, text and start position, and the expected match start. Length is
// the needle's length when found and 0 otherwise.
TEST(QNSoundSearchTest, FindMatchInText)
{
    const struct {
        const char* Needle;
        bool bMatchCase;
        bool bWholeWord;
        const char* Text;
        qsizetype Start;
        qsizetype Expected; // -1: none
    } cases[] = {
        {"door", false, true, "door_open", 0, -1},
        {"door", false, true, "door.open", 0, 0},
        {"door", false, true, "a_door x DOOR", 0, 9},
        {"door", true, false, "DOOR door", 0, 5},
        {"door", false, false, "DOOR door", 1, 5},
        {"door", false, false, "door", -3, 0},
        {"", false, false, "anything", 0, -1},
        {"x", false, false, "", 0, -1},
        {"\u00c9t\u00e9", false, false, "\u00e9T\u00c9", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TQNSoundSearch search(QString::fromUtf8(c.Needle), c.bMatchCase, c.bWholeWord);
        qsizetype start = 0;
        qsizetype length = 0;
        const bool bFound = search.FindMatchInText(QString::fromUtf8(c.Text), c.Start, start, length);
        EXPECT_EQ(bFound, c.Expected >= 0);
        EXPECT_EQ(start, c.Expected);
        EXPECT_EQ(length, bFound ? QString::fromUtf8(c.Needle).size() : 0);
    }
    // A null item fails any real search but passes an empty one, which filters nothing.
    EXPECT_FALSE(TQNSoundSearch(QStringLiteral("x"), false, false).ItemMatches(nullptr));
    EXPECT_TRUE(TQNSoundSearch().ItemMatches(nullptr));
    // "Whole word" ends words where identifiers end: "_" belongs to a word, "." and non-ASCII letters do not.
    EXPECT_TRUE(QNIsIdentifierChar(u'_'));
    EXPECT_FALSE(QNIsIdentifierChar(u'.'));
    EXPECT_FALSE(QNIsIdentifierChar(QChar(0x00e9)));
    // A blank group name is shown as "<Root>", the caption used for sounds without a group.
    EXPECT_EQ(SoundGroupDisplayName(QStringLiteral("  ")), "<Root>");
}

// The cases expect a wrap-around. With 3 matches, forward from 2 gives 0 and backward from 0 gives
// 2. With no current match (-1), forward starts at 0 and backward at the last, 2. An index past
// the end (7) restarts at 0. No matches gives -1.
TEST(QNSoundSearchTest, PrevNextWraps)
{
    const struct {
        int Count, Current;
        bool bBackward;
        int Expected;
    } cases[] = {{0, -1, false, -1}, {0, -1, true, -1}, {3, 2, false, 0}, {3, 0, true, 2}, {3, -1, false, 0},
                 {3, -1, true, 2},   {3, 1, false, 2},  {3, 1, true, 0},  {3, 7, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Count << " " << c.Current << " " << c.bBackward);
        EXPECT_EQ(QNNextSoundMatchIndex(c.Count, c.Current, c.bBackward), c.Expected);
    }
}

} // namespace
