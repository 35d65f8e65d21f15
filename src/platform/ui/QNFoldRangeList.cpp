#include "QNFoldRangeList.h"

#include <algorithm>
#include <map>

void TQNFoldRangeList::Clear()
{
    mMarks.clear();
}

void TQNFoldRangeList::StartFoldRange(int Line, int FoldType, int IndentColumn)
{
    if (Line < 1)
        return;
    if (static_cast<int>(mMarks.size()) < Line)
        mMarks.resize(static_cast<std::size_t>(Line));
    mMarks[static_cast<std::size_t>(Line - 1)].push_back({FoldType, IndentColumn, true});
}

void TQNFoldRangeList::StopFoldRange(int Line, int FoldType, int Count)
{
    if (Line < 1 || Count < 1)
        return;
    if (static_cast<int>(mMarks.size()) < Line)
        mMarks.resize(static_cast<std::size_t>(Line));
    for (int i = 0; i < Count; ++i)
        mMarks[static_cast<std::size_t>(Line - 1)].push_back({FoldType, 0, false});
}

void TQNFoldRangeList::NoFoldInfo(int Line)
{
    if (Line >= 1 && Line <= static_cast<int>(mMarks.size()))
        mMarks[static_cast<std::size_t>(Line - 1)].clear();
}

bool TQNFoldRangeList::HasMarks(int Line) const
{
    return Line >= 1 && Line <= static_cast<int>(mMarks.size()) && !mMarks[static_cast<std::size_t>(Line - 1)].empty();
}

std::vector<TQNFoldRegion> TQNFoldRangeList::Regions() const
{
    std::vector<TQNFoldRegion> regions;
    std::map<int, std::vector<int>> openStarts; // fold type -> start lines, innermost last
    for (std::size_t index = 0; index < mMarks.size(); ++index) {
        const int line = static_cast<int>(index) + 1;
        for (const TMark& mark : mMarks[index]) {
            if (mark.bStart)
                continue;
            auto it = openStarts.find(mark.FoldType);
            if (it == openStarts.end() || it->second.empty())
                continue;
            const int start = it->second.back();
            it->second.pop_back();
            if (line > start)
                regions.push_back({start, line, mark.FoldType});
        }
        for (const TMark& mark : mMarks[index]) {
            if (mark.bStart)
                openStarts[mark.FoldType].push_back(line);
        }
    }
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
        ++delta[static_cast<std::size_t>(region.StartLine) + 1];
        --delta[static_cast<std::size_t>(end) + 1];
    }
    const int maxDepth = LevelNumberMask - LevelBase;
    int depth = 0;
    for (int line = 1; line <= LineCount; ++line) {
        depth += delta[static_cast<std::size_t>(line)];
        int level = LevelBase + std::clamp(depth, 0, maxDepth);
        if (header[static_cast<std::size_t>(line)])
            level |= LevelHeaderFlag;
        levels[static_cast<std::size_t>(line) - 1] = level;
    }
    return levels;
}
