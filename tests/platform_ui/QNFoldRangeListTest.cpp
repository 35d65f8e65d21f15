#include "QNFoldRangeList.h"
#include "QNUtf8Columns.h"

#include <gtest/gtest.h>

#include <QString>

TEST(FoldRangeList, PairsMarksOfOneTypeAndDropsLoneOnes)
{
    TQNFoldRangeList list;
    list.StopFoldRange(1, 99); // stop before any start: dropped
    list.StartFoldRange(2, 5); // function 2..8
    list.StartFoldRange(3, 8); // brace 3..4
    list.StopFoldRange(4, 8);
    list.StartFoldRange(4, 8); // "} else {" : brace 4..6
    list.StopFoldRange(6, 8);
    list.StopFoldRange(8, 5);
    list.StartFoldRange(9, 4);  // unclosed: dropped
    list.StartFoldRange(10, 7); // start and stop on one line: no region
    list.StopFoldRange(10, 7);
    list.StartFoldRange(0, 1); // no such line
    const std::vector<TQNFoldRegion> expected = {{2, 8, 5}, {3, 4, 8}, {4, 6, 8}};
    EXPECT_EQ(list.Regions(), expected);

    list.NoFoldInfo(8);
    EXPECT_EQ(list.Regions(), (std::vector<TQNFoldRegion>{{3, 4, 8}, {4, 6, 8}}));
    list.Clear();
    EXPECT_TRUE(list.Regions().empty());
}

TEST(FoldRangeList, LevelsNestAndKeepAnElseLineVisible)
{
    constexpr int B = TQNFoldRangeList::LevelBase;
    constexpr int H = TQNFoldRangeList::LevelHeaderFlag;
    // 1 function {  2 if {  3 x  4 } else {  5 y  6 }  7 } function {  8 z;  (second one unclosed
    // in the text: its region runs past the last line)
    const std::vector<TQNFoldRegion> regions = {{1, 7, 5}, {2, 4, 8}, {4, 6, 8}, {7, 20, 5}};
    const std::vector<int> levels = TQNFoldRangeList::FoldLevels(regions, 8);
    const std::vector<int> expected = {B | H, (B + 1) | H, B + 2, (B + 1) | H, B + 2, B + 2, B | H, B + 1};
    EXPECT_EQ(levels, expected);

    // Regions left from a longer text fold nothing and touch no line past the end.
    EXPECT_EQ(TQNFoldRangeList::FoldLevels({{3, 9, 5}, {8, 9, 5}}, 3), (std::vector<int>{B, B, B}));
    EXPECT_TRUE(TQNFoldRangeList::FoldLevels({{1, 2, 5}}, 0).empty());
}

TEST(Utf8Columns, ConvertsBetweenUtf16AndUtf8Offsets)
{
    const QString text = QString::fromUtf8("aé€😀b");
    const QByteArray bytes = text.toUtf8(); // 1 + 2 + 3 + 4 + 1 bytes; 😀 is two UTF-16 units
    const int n = static_cast<int>(bytes.size());
    EXPECT_EQ(QNUtf16LengthOfUtf8(bytes.constData(), n), text.size());
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 6}, {5, 10}, {6, 11}, {9, 11}};
    for (const auto& [unit, byte] : cases) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(QNUtf8OffsetOfUtf16(bytes.constData(), n, unit), byte);
    }
    std::vector<int> offsets;
    QNBuildUtf16ToUtf8Offsets(bytes.constData(), n, offsets);
    EXPECT_EQ(offsets, (std::vector<int>{0, 1, 3, 6, 6, 10, 11}));
    EXPECT_FALSE(QNIsAsciiBytes(bytes.constData(), n));

    // A stray continuation byte and a cut sequence count one unit per byte.
    const char broken[] = {'a', char(0x80), char(0xE2), char(0x82)};
    EXPECT_EQ(QNUtf16LengthOfUtf8(broken, 4), 4);
}
