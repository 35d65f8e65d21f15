#pragma once
// Plain-text search over a UTF-8 buffer (the editor control's own text): forward or backward
// inside a byte window, with or without case, optionally whole words only. Sixteen places are
// tested at once for the pattern's first and last byte (SSE2) and only those candidates are
// compared, so a miss over a megabyte costs a small fraction of a millisecond. Pure functions
// and a searcher object that is only read once built: any thread.
//
// Case: without TQNSearchMatchCase ASCII letters fold; a pattern with other letters needs a
// folding search over decoded text (QNPatternNeedsUnicodeFold says when). Identifier
// characters, for whole words, are the ASCII letters, the digits and the underscore.

#include <QStringView>
#include <QtGlobal>

#include <array>
#include <string>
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

// One pattern with its options, prepared once for any number of searches.
class TQNTextSearcher {
public:
    TQNTextSearcher(std::string_view Pattern, unsigned Options);

    // The hit lying wholly inside Text[From, To): the first one (forward) or the last one
    // (TQNSearchBackwards); its start offset, or -1 when there is none or the pattern is
    // empty. From and To are clamped into Text. A whole-word hit has no identifier byte right
    // before or after it (looked at in all of Text, not only the window).
    qsizetype Find(std::string_view Text, qsizetype From, qsizetype To) const;
    qsizetype PatternLength() const { return static_cast<qsizetype>(mPattern.size()); }

private:
    bool IsHitAt(std::string_view Text, qsizetype Pos) const;

    std::string mPattern; // folded when the case does not matter
    const std::array<unsigned char, 256>* mFold;
    // Bits OR-ed into a text byte before it is compared with the pattern's first / last byte:
    // 0x20 folds an ASCII letter's case, 0 compares exactly.
    unsigned char mFirstCaseBit = 0;
    unsigned char mLastCaseBit = 0;
    bool bWholeWord;
    bool bBackwards;
};

// TQNTextSearcher(Pattern, Options).Find(Text, From, To).
qsizetype QNSearchUtf8(std::string_view Text, std::string_view Pattern, qsizetype From, qsizetype To, unsigned Options);

// True when a search without case for Pattern (UTF-8) cannot be done byte by byte: it holds
// letters beyond ASCII, whose case forms differ in their bytes.
bool QNPatternNeedsUnicodeFold(std::string_view Pattern);

// Whether Word occurs in Text with no identifier character (ASCII letter, digit, underscore)
// right before or after that occurrence. An empty word is never found.
bool QNContainsWholeWord(QStringView Text, QStringView Word, Qt::CaseSensitivity Case);
