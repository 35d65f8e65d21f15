#pragma once
// Plain-text search over a UTF-8 buffer (the editor control's own text): forward or backward
// inside a byte window, with or without case, optionally whole words only. Horspool skipping,
// so a miss over a megabyte costs a fraction of a millisecond. Pure functions, any thread.
//
// Case: without TQNSearchMatchCase ASCII letters fold; a pattern with other letters needs a
// folding search over decoded text (QNPatternNeedsUnicodeFold says when). Identifier
// characters, for whole words, are the ASCII letters, the digits and the underscore.

#include <QtGlobal>

#include <string_view>

enum TQNSearchOption : unsigned {
    TQNSearchMatchCase = 1,
    TQNSearchWholeWord = 2,
    TQNSearchBackwards = 4,
};

constexpr bool QNIsIdentifierByte(unsigned char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_';
}

// The hit of Pattern lying wholly inside Text[From, To): the first one (forward) or the last
// one (TQNSearchBackwards); its start offset, or -1 when there is none or Pattern is empty.
// From and To are clamped into Text. A whole-word hit has no identifier byte right before or
// after it (looked at in all of Text, not only the window).
qsizetype QNSearchUtf8(std::string_view Text, std::string_view Pattern, qsizetype From, qsizetype To,
                       unsigned Options);

// True when a search without case for Pattern (UTF-8) cannot be done byte by byte: it holds
// letters beyond ASCII, whose case forms differ in their bytes.
bool QNPatternNeedsUnicodeFold(std::string_view Pattern);
