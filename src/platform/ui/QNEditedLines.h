#pragma once
// Lines that edits touched and that their owner must look at again: sorted, disjoint spans of
// first and last line (inclusive, in the owner's numbering), kept in step as later edits add or
// remove lines. Past a given number of spans they fold into one over all of them (an edit of
// many places at once). UI thread only, like the editor whose edits it follows.

#include <cstddef>
#include <utility>
#include <vector>

class TQNEditedLines {
public:
    explicit TQNEditedLines(std::size_t MaxSpans) : mMaxSpans(MaxSpans) {}

    // An edit at Line that added LinesAdded lines (removed them when negative): the spans after
    // it move with their lines, and Line .. Line + LinesAdded joins them.
    void Edit(int Line, int LinesAdded);
    // Forgets the spans that end at or before Line.
    void DropThrough(int Line);
    void Clear() { mSpans.clear(); }
    bool Empty() const { return mSpans.empty(); }
    const std::vector<std::pair<int, int>>& Spans() const { return mSpans; }
    std::vector<std::pair<int, int>> Take() { return std::exchange(mSpans, {}); }

private:
    std::size_t mMaxSpans;
    std::vector<std::pair<int, int>> mSpans;
};
