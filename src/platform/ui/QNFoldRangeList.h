#pragma once
// Fold marks collected by an editor's fold-range scan, and the fold regions they pair into.
// A start and a later stop of one fold type form a region; lines are 1-based. Marks that find
// no partner are dropped, so a stray stop or an unclosed start never folds anything.
// Only marks take room (a text of a million lines with a hundred thousand folds holds those).

#include <cstdint>
#include <vector>

struct TQNFoldRegion {
    int StartLine = 0;
    int EndLine = 0;
    int FoldType = 0;
    friend bool operator==(const TQNFoldRegion&, const TQNFoldRegion&) = default;
};

class TQNFoldRangeList {
public:
    void Clear();
    // Lines below 1 are ignored. IndentColumn is taken for callers that give it; no pairing
    // reads it, so it is not kept.
    void StartFoldRange(int Line, int FoldType, int IndentColumn = 0);
    // Count stops of the type at once (a line that closes several blocks).
    void StopFoldRange(int Line, int FoldType, int Count = 1);
    // Forgets every mark of the line, or of lines First..Last.
    void NoFoldInfo(int Line);
    void NoFoldInfo(int First, int Last);
    bool HasMarks(int Line) const;

    // Pairs the marks: lines in ascending order, on each line the stops before the starts, and a
    // stop closes the latest open start of its own type. Regions that would fold no line (stop
    // on the start line) are dropped. Ordered by start line, outer before inner.
    std::vector<TQNFoldRegion> Regions() const;

    // Scintilla-style fold levels for LineCount lines (index = line - 1): base level plus depth,
    // with the header flag on region starts. A line that ends one region and starts another
    // ("} else {") stays visible: the first region then folds up to the line before it.
    static std::vector<int> FoldLevels(const std::vector<TQNFoldRegion>& Regions, int LineCount);

    static constexpr int LevelBase = 0x400;
    static constexpr int LevelHeaderFlag = 0x2000;
    static constexpr int LevelNumberMask = 0x0FFF;

private:
    struct TMark {
        int Line = 0;
        int FoldType = 0;
        bool bStart = false;
    };
    // Marks are appended in any order and sorted by line (keeping their order within a line)
    // when first read.
    void SortMarks() const;

    mutable std::vector<TMark> mMarks;
    mutable bool bSorted = true;
};
