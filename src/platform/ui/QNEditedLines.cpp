/*
 * Keeps the edited-line spans sorted and disjoint: each edit first shifts or clamps the existing
 * spans, then inserts its own span and re-merges the list.
 */
#include "QNEditedLines.h"

#include <algorithm>

void TQNEditedLines::Edit(int Line, int LinesAdded)
{
    // Spans after the edit move with the lines; a span the removed lines reached shrinks to the
    // edited line.
    for (auto& [from, to] : mSpans) {
        // Spans {10,12} with Edit(5,-3) become {7,9}; span {4,6} becomes {4,5}, because its end is
        // clamped to the edited line.
        if (to > Line)
            to = std::max(Line, to + LinesAdded);
        if (from > Line)
            from = std::max(Line, from + LinesAdded);
    }
    mSpans.emplace_back(Line, Line + std::max(LinesAdded, 0));
    std::sort(mSpans.begin(), mSpans.end());
    std::size_t kept = 0;
    for (std::size_t i = 1; i < mSpans.size(); ++i) {
        // Touching spans merge as well as overlapping ones: {3,5} and {6,8} become {3,8}.
        if (mSpans[i].first <= mSpans[kept].second + 1)
            mSpans[kept].second = std::max(mSpans[kept].second, mSpans[i].second);
        else
            mSpans[++kept] = mSpans[i];
    }
    mSpans.resize(kept + 1);
    if (mSpans.size() > mMaxSpans)
        mSpans = {{mSpans.front().first, mSpans.back().second}};
}

void TQNEditedLines::DropThrough(int Line)
{
    // Relies on the sort: the first span ending after Line stops the search, and a span that
    // starts at or before Line but ends after it stays whole.
    const auto kept = std::find_if(mSpans.begin(), mSpans.end(), [Line](const auto& S) { return S.second > Line; });
    mSpans.erase(mSpans.begin(), kept);
}
