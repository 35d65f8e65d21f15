#include "QNTextSearch.h"

#include <algorithm>
#include <array>

namespace {

using TFoldTable = std::array<unsigned char, 256>;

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

unsigned char ByteAt(std::string_view Text, qsizetype Index)
{
    return static_cast<unsigned char>(Text[static_cast<std::size_t>(Index)]);
}

bool IsWholeWordAt(std::string_view Text, qsizetype Start, qsizetype Length)
{
    if (Start > 0 && QNIsIdentifierByte(ByteAt(Text, Start - 1)))
        return false;
    const qsizetype after = Start + Length;
    return after >= static_cast<qsizetype>(Text.size()) || !QNIsIdentifierByte(ByteAt(Text, after));
}

// The folded pattern and the Horspool shift of every byte value for one direction.
struct TSearchPlan {
    const TFoldTable* Fold = &IdentityTable;
    std::string FoldedPattern;
    const unsigned char* Pattern = nullptr;
    qsizetype Length = 0;
    std::array<qsizetype, 256> Shift{};

    TSearchPlan(std::string_view APattern, bool bMatchCase, bool bBackwards)
    {
        Fold = bMatchCase ? &IdentityTable : &AsciiLowerTable;
        Length = static_cast<qsizetype>(APattern.size());
        FoldedPattern.resize(APattern.size());
        for (std::size_t i = 0; i < APattern.size(); ++i)
            FoldedPattern[i] = static_cast<char>((*Fold)[static_cast<unsigned char>(APattern[i])]);
        Pattern = reinterpret_cast<const unsigned char*>(FoldedPattern.data());
        Shift.fill(Length);
        if (!bBackwards) {
            // Distance from a byte's last place (before the final one) to the pattern's end.
            for (qsizetype i = 0; i + 1 < Length; ++i)
                Shift[Pattern[i]] = Length - 1 - i;
        } else {
            // Distance from the pattern's start to a byte's first place after the start.
            for (qsizetype i = Length - 1; i >= 1; --i)
                Shift[Pattern[i]] = i;
        }
    }

    bool EqualsAt(const unsigned char* Text, qsizetype From, qsizetype Count) const
    {
        for (qsizetype i = From; i < From + Count; ++i) {
            if ((*Fold)[Text[i]] != Pattern[i])
                return false;
        }
        return true;
    }
};

} // namespace

qsizetype QNSearchUtf8(std::string_view Text, std::string_view Pattern, qsizetype From, qsizetype To,
                       unsigned Options)
{
    const qsizetype size = static_cast<qsizetype>(Text.size());
    From = std::clamp<qsizetype>(From, 0, size);
    To = std::clamp<qsizetype>(To, From, size);
    const qsizetype m = static_cast<qsizetype>(Pattern.size());
    if (m == 0 || To - From < m)
        return -1;
    const bool bWholeWord = (Options & TQNSearchWholeWord) != 0;
    const TSearchPlan plan(Pattern, (Options & TQNSearchMatchCase) != 0, (Options & TQNSearchBackwards) != 0);
    const auto* text = reinterpret_cast<const unsigned char*>(Text.data());
    const TFoldTable& fold = *plan.Fold;

    if ((Options & TQNSearchBackwards) == 0) {
        const unsigned char last = plan.Pattern[m - 1];
        for (qsizetype pos = From; pos + m <= To;) {
            const unsigned char c = fold[text[pos + m - 1]];
            if (c == last && plan.EqualsAt(text + pos, 0, m - 1) && (!bWholeWord || IsWholeWordAt(Text, pos, m)))
                return pos;
            pos += plan.Shift[c];
        }
        return -1;
    }
    const unsigned char first = plan.Pattern[0];
    for (qsizetype pos = To - m; pos >= From;) {
        const unsigned char c = fold[text[pos]];
        if (c == first && plan.EqualsAt(text + pos, 1, m - 1) && (!bWholeWord || IsWholeWordAt(Text, pos, m)))
            return pos;
        pos -= plan.Shift[c];
    }
    return -1;
}

bool QNPatternNeedsUnicodeFold(std::string_view Pattern)
{
    return std::any_of(Pattern.begin(), Pattern.end(), [](char C) { return static_cast<unsigned char>(C) >= 0x80; });
}
