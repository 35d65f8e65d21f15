/*
 * Collects start and stop fold marks per line as a highlighter scans them, and turns them into
 * fold regions and per-line fold levels. Marks are appended in scan order. bSorted records whether
 * they are still in line order, and SortMarks stable-sorts them lazily before any query. Regions
 * pairs each stop with the innermost open start of the same fold type, and FoldLevels turns the
 * regions into one level per line.
 */
#include "QNFoldRangeList.h"

#include <algorithm>
#include <map>

void TQNFoldRangeList::Clear()
{
    mMarks.clear();
    bSorted = true;
}

void TQNFoldRangeList::StartFoldRange(int Line, int FoldType, int /*IndentColumn*/)
{
    if (Line < 1)
        return;
    // A mark on an earlier line than the last one clears bSorted; marks on the same line keep it.
    bSorted = bSorted && (mMarks.empty() || mMarks.back().Line <= Line);
    mMarks.push_back({Line, FoldType, true});
}

void TQNFoldRangeList::StopFoldRange(int Line, int FoldType, int Count)
{
    if (Line < 1 || Count < 1)
        return;
    bSorted = bSorted && (mMarks.empty() || mMarks.back().Line <= Line);
    // Count stops on one line close Count nested ranges of this type.
    for (int i = 0; i < Count; ++i)
        mMarks.push_back({Line, FoldType, false});
}

void TQNFoldRangeList::SortMarks() const
{
    if (bSorted)
        return;
    // Stable, so marks on one line keep the order in which they were added.
    std::stable_sort(mMarks.begin(), mMarks.end(), [](const TMark& A, const TMark& B) { return A.Line < B.Line; });
    bSorted = true;
}

void TQNFoldRangeList::NoFoldInfo(int Line)
{
    NoFoldInfo(Line, Line);
}

void TQNFoldRangeList::NoFoldInfo(int First, int Last)
{
    if (Last < First || mMarks.empty())
        return;
    SortMarks();
    // Removes every mark on lines First..Last inclusive.
    const auto begin =
        std::lower_bound(mMarks.begin(), mMarks.end(), First, [](const TMark& M, int Line) { return M.Line < Line; });
    const auto end =
        std::upper_bound(begin, mMarks.end(), Last, [](int Line, const TMark& M) { return Line < M.Line; });
    mMarks.erase(begin, end);
}

bool TQNFoldRangeList::HasMarks(int Line) const
{
    SortMarks();
    const auto it =
        std::lower_bound(mMarks.begin(), mMarks.end(), Line, [](const TMark& M, int L) { return M.Line < L; });
    return it != mMarks.end() && it->Line == Line;
}

std::vector<TQNFoldRegion> TQNFoldRangeList::Regions() const
{
    SortMarks();
    std::vector<TQNFoldRegion> regions;
    std::map<int, std::vector<int>> openStarts; // fold type -> start lines, innermost last
    // Takes the marks one line at a time, from first to next.
    for (std::size_t first = 0; first < mMarks.size();) {
        const int line = mMarks[first].Line;
        std::size_t next = first;
        while (next < mMarks.size() && mMarks[next].Line == line)
            ++next;
        // On each line the stops come before the starts.
        for (std::size_t i = first; i < next; ++i) {
            const TMark& mark = mMarks[i];
            if (mark.bStart)
                continue;
            auto it = openStarts.find(mark.FoldType);
            // A stop with no open start of its own type is ignored.
            if (it == openStarts.end() || it->second.empty())
                continue;
            const int start = it->second.back();
            it->second.pop_back();
            if (line > start)
                regions.push_back({start, line, mark.FoldType});
        }
        for (std::size_t i = first; i < next; ++i) {
            if (mMarks[i].bStart)
                openStarts[mMarks[i].FoldType].push_back(line);
        }
        first = next;
    }
    // Sorted by start line; for the same start, the longer, outer region comes first.
    std::sort(regions.begin(), regions.end(), [](const TQNFoldRegion& a, const TQNFoldRegion& b) {
        if (a.StartLine != b.StartLine)
            return a.StartLine < b.StartLine;
        return a.EndLine > b.EndLine;
    });
    return regions;
}

std::vector<int> TQNFoldRangeList::FoldLevels(const std::vector<TQNFoldRegion>& Regions, int LineCount)
{
    std::vector<int> levels(static_cast<std::size_t>(std::max(0, LineCount)), LevelBase);
    if (LineCount <= 0)
        return levels;
    std::vector<char> header(static_cast<std::size_t>(LineCount) + 2, 0);
    for (const TQNFoldRegion& region : Regions) {
        // A header is a region start before the last line whose region spans more than one line.
        if (region.StartLine >= 1 && region.StartLine < LineCount && region.EndLine > region.StartLine)
            header[static_cast<std::size_t>(region.StartLine)] = 1;
    }
    // depth[line] via a difference array: lines StartLine+1 .. end are inside the region.
    std::vector<int> delta(static_cast<std::size_t>(LineCount) + 2, 0);
    for (const TQNFoldRegion& region : Regions) {
        // Marks may lie past the last line when lines went away since the scan.
        if (region.StartLine < 1 || region.StartLine >= LineCount || region.EndLine <= region.StartLine)
            continue;
        int end = std::min(region.EndLine, LineCount);
        if (end == region.EndLine && header[static_cast<std::size_t>(end)])
            end = region.EndLine - 1;
        if (end <= region.StartLine)
            continue;
        // Lines StartLine+1..end get one more level. Regions 2..6 and 3..5 over 7 lines give
        // depths 0,0,1,2,2,1,0.
        ++delta[static_cast<std::size_t>(region.StartLine) + 1];
        --delta[static_cast<std::size_t>(end) + 1];
    }
    // The depth is clamped so it never runs into the bits above the level number.
    const int maxDepth = LevelNumberMask - LevelBase;
    int depth = 0;
    for (int line = 1; line <= LineCount; ++line) {
        depth += delta[static_cast<std::size_t>(line)];
        int level = LevelBase + std::clamp(depth, 0, maxDepth);
        if (header[static_cast<std::size_t>(line)])
            level |= LevelHeaderFlag;
        // Levels are indexed from 0 while lines count from 1.
        levels[static_cast<std::size_t>(line) - 1] = level;
    }
    return levels;
}
