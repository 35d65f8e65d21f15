/*
 * Searches UTF-8 bytes for a pattern with ASCII-only case folding and an optional whole-word test.
 * The pattern is folded once; Find screens candidate starts by their first and last bytes, sixteen
 * at a time with SSE2, and IsHitAt confirms each survivor byte by byte.
 */
#include "QNTextSearch.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using TFoldTable = std::array<unsigned char, 256>;

// Maps each byte to itself, except A-Z to a-z when folding, so MatchCase and folded searches share
// one comparison path.
constexpr TFoldTable MakeFoldTable(bool bFoldCase)
{
    TFoldTable table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] =
            static_cast<unsigned char>(bFoldCase && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return table;
}

constexpr TFoldTable IdentityTable = MakeFoldTable(false);
constexpr TFoldTable AsciiLowerTable = MakeFoldTable(true);

bool IsLowerAsciiLetter(unsigned char C)
{
    return C >= 'a' && C <= 'z';
}

bool IsWholeWordAt(std::string_view Text, qsizetype Start, qsizetype Length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(Text.data());
    // The ends of the text count as boundaries; otherwise the bytes on both sides of the match
    // must not be identifier bytes.
    if (Start > 0 && QNIsIdentifierByte(bytes[Start - 1]))
        return false;
    const qsizetype after = Start + Length;
    return after >= static_cast<qsizetype>(Text.size()) || !QNIsIdentifierByte(bytes[after]);
}

} // namespace

TQNTextSearcher::TQNTextSearcher(std::string_view Pattern, unsigned Options)
    : mPattern(Pattern), mFold((Options & TQNSearchMatchCase) ? &IdentityTable : &AsciiLowerTable),
      bWholeWord((Options & TQNSearchWholeWord) != 0), bBackwards((Options & TQNSearchBackwards) != 0)
{
    // The pattern is stored folded, so IsHitAt compares folded text bytes with it directly.
    for (char& c : mPattern)
        c = static_cast<char>((*mFold)[static_cast<unsigned char>(c)]);
    if (mPattern.empty() || (Options & TQNSearchMatchCase))
        return;
    // A lower-case letter at either end gets the bit 0x20, ORed into the text byte so 'A' (0x41)
    // and 'a' (0x61) both screen as 'a'; other end bytes keep 0 and compare as they are.
    mFirstCaseBit = IsLowerAsciiLetter(static_cast<unsigned char>(mPattern.front())) ? 0x20 : 0;
    mLastCaseBit = IsLowerAsciiLetter(static_cast<unsigned char>(mPattern.back())) ? 0x20 : 0;
}

bool TQNTextSearcher::IsHitAt(std::string_view Text, qsizetype Pos) const
{
    const auto* text = reinterpret_cast<const unsigned char*>(Text.data()) + Pos;
    const auto* p = reinterpret_cast<const unsigned char*>(mPattern.data());
    const qsizetype m = PatternLength();
    for (qsizetype i = 0; i < m; ++i) {
        if ((*mFold)[text[i]] != p[i])
            return false;
    }
    return !bWholeWord || IsWholeWordAt(Text, Pos, m);
}

qsizetype TQNTextSearcher::Find(std::string_view Text, qsizetype From, qsizetype To) const
{
    const qsizetype size = static_cast<qsizetype>(Text.size());
    From = std::clamp<qsizetype>(From, 0, size);
    To = std::clamp<qsizetype>(To, From, size);
    const qsizetype m = PatternLength();
    // From and To are clamped first, so out-of-range bounds only narrow the search; an empty
    // pattern or a shorter range finds nothing.
    if (m == 0 || To - From < m)
        return -1;
    // Candidate starts are From..last.
    const qsizetype last = To - m;
    const auto* text = reinterpret_cast<const unsigned char*>(Text.data());
    const auto first = static_cast<unsigned char>(mPattern.front());
    const auto final = static_cast<unsigned char>(mPattern.back());
    auto isCandidate = [&](qsizetype Pos) {
        return (text[Pos] | mFirstCaseBit) == first && (text[Pos + m - 1] | mLastCaseBit) == final;
    };

#if defined(__SSE2__)
    constexpr qsizetype Block = 16;
    const __m128i firstBytes = _mm_set1_epi8(static_cast<char>(first));
    const __m128i finalBytes = _mm_set1_epi8(static_cast<char>(final));
    const __m128i firstCase = _mm_set1_epi8(static_cast<char>(mFirstCaseBit));
    const __m128i finalCase = _mm_set1_epi8(static_cast<char>(mLastCaseBit));
    // One bit per start in Pos..Pos+15 whose first and last bytes fit.
    auto candidates = [&](qsizetype Pos) {
        // The caller keeps Pos+15 <= last, so the second 16-byte load ends at To-1 at most.
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + Pos)), firstCase);
        const __m128i b =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + Pos + m - 1)), finalCase);
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firstBytes), _mm_cmpeq_epi8(b, finalBytes))));
    };
    if (!bBackwards) {
        qsizetype pos = From;
        for (; pos + Block - 1 <= last; pos += Block) {
            // mask &= mask - 1 clears the lowest bit, so starts are tried in ascending order, e.g.
            // mask 0b1010 tries Pos+1 then Pos+3.
            for (unsigned mask = candidates(pos); mask != 0; mask &= mask - 1) {
                const qsizetype at = pos + __builtin_ctz(mask);
                if (IsHitAt(Text, at))
                    return at;
            }
        }
        for (; pos <= last; ++pos) {
            if (isCandidate(pos) && IsHitAt(Text, pos))
                return pos;
        }
        return -1;
    }
    // Backwards, blocks run from the last start down, and within a block the highest bit, the
    // latest start, is tried first.
    qsizetype pos = last - (Block - 1);
    for (; pos >= From; pos -= Block) {
        for (unsigned mask = candidates(pos); mask != 0;) {
            const int bit = 31 - __builtin_clz(mask);
            if (IsHitAt(Text, pos + bit))
                return pos + bit;
            mask &= ~(1u << bit);
        }
    }
    // Starts from pos+15 down to From, not covered by a whole block, are checked one by one, e.g.
    // From 0, last 20: the block covers 5..20, then 4..0.
    for (qsizetype at = pos + Block - 1; at >= From; --at) {
        if (isCandidate(at) && IsHitAt(Text, at))
            return at;
    }
    return -1;
#else
    for (qsizetype i = 0; i <= last - From; ++i) {
        const qsizetype pos = bBackwards ? last - i : From + i;
        if (isCandidate(pos) && IsHitAt(Text, pos))
            return pos;
    }
    return -1;
#endif
}

qsizetype QNSearchUtf8(std::string_view Text, std::string_view Pattern, qsizetype From, qsizetype To, unsigned Options)
{
    // Folds the pattern on every call; a caller searching one pattern repeatedly can keep a
    // TQNTextSearcher instead.
    return TQNTextSearcher(Pattern, Options).Find(Text, From, To);
}

bool QNPatternNeedsUnicodeFold(std::string_view Pattern)
{
    // Bytes of 0x80 or more belong to multi-byte UTF-8 sequences, which the ASCII fold table
    // leaves as they are.
    return std::any_of(Pattern.begin(), Pattern.end(), [](char C) { return static_cast<unsigned char>(C) >= 0x80; });
}

bool QNContainsWholeWord(QStringView Text, QStringView Word, Qt::CaseSensitivity Case)
{
    if (Word.isEmpty())
        return false;
    const auto isIdentifier = [](QChar C) {
        // Characters from U+0080 up never count as identifier characters; below that the byte rule
        // decides.
        return C.unicode() < 0x80 && QNIsIdentifierByte(static_cast<unsigned char>(C.unicode()));
    };
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = Text.indexOf(Word, from, Case);
        if (at < 0)
            return false;
        const qsizetype end = at + Word.size();
        if ((at == 0 || !isIdentifier(Text[at - 1])) && (end >= Text.size() || !isIdentifier(Text[end])))
            return true;
        // The search resumes after a rejected match, not one character later.
        from = end;
    }
}
