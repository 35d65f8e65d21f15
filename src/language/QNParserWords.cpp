/*
 * Tells the parser's words from other identifier text. At compile time, the constexpr table of 46
 * lower-case words becomes three things: fixed-width UTF-16 rows, a 128-slot open-addressed table
 * hashed on length, first and last letter, and per-length masks of first letters.
 * ClassifyCandidate hashes the candidate's lowered ends, walks the probe chain to an empty slot,
 * and compares only words of equal length, four characters at a time.
 */
#include "QNParserWords.h"

#include <array>
#include <cstring>
#include <iterator>

namespace QNParserWords {

namespace {

// Several texts may share a kind, as the six event-manager calls do.
struct TWordEntry {
    QLatin1StringView Text;
    TWord Word;
};

// kWordSlots stores an entry's index plus one in a byte, so the table holds at most 255 entries;
// texts must be lower case.
constexpr TWordEntry kWordTable[] = {
    {QLatin1StringView("function"), TWord::Function},
    {QLatin1StringView("event"), TWord::Event},
    {QLatin1StringView("operator"), TWord::Operator},
    {QLatin1StringView("preoperator"), TWord::PreOperator},
    {QLatin1StringView("postoperator"), TWord::PostOperator},
    {QLatin1StringView("intrinsic"), TWord::Intrinsic},
    {QLatin1StringView("native"), TWord::Native},
    {QLatin1StringView("final"), TWord::Final},
    {QLatin1StringView("private"), TWord::Private},
    {QLatin1StringView("latent"), TWord::Latent},
    {QLatin1StringView("iterator"), TWord::Iterator},
    {QLatin1StringView("singular"), TWord::Singular},
    {QLatin1StringView("static"), TWord::Static},
    {QLatin1StringView("exec"), TWord::Exec},
    {QLatin1StringView("simulated"), TWord::Simulated},
    {QLatin1StringView("class"), TWord::Class},
    {QLatin1StringView("import"), TWord::Import},
    {QLatin1StringView("const"), TWord::Const},
    {QLatin1StringView("var"), TWord::Var},
    {QLatin1StringView("local"), TWord::Local},
    {QLatin1StringView("state"), TWord::State},
    {QLatin1StringView("auto"), TWord::Auto},
    {QLatin1StringView("struct"), TWord::Struct},
    {QLatin1StringView("enum"), TWord::Enum},
    {QLatin1StringView("defaultproperties"), TWord::DefaultProperties},
    {QLatin1StringView("replication"), TWord::Replication},
    {QLatin1StringView("cppbitmask"), TWord::CppBitmask},
    {QLatin1StringView("extends"), TWord::Extends},
    {QLatin1StringView("expands"), TWord::Expands},
    {QLatin1StringView("within"), TWord::Within},
    {QLatin1StringView("nativereplication"), TWord::NativeReplication},
    {QLatin1StringView("export"), TWord::Export},
    {QLatin1StringView("noexport"), TWord::NoExport},
    {QLatin1StringView("if"), TWord::If},
    {QLatin1StringView("else"), TWord::Else},
    {QLatin1StringView("for"), TWord::For},
    {QLatin1StringView("foreach"), TWord::ForEach},
    {QLatin1StringView("while"), TWord::While},
    {QLatin1StringView("do"), TWord::Do},
    {QLatin1StringView("switch"), TWord::Switch},
    {QLatin1StringView("aiseteventcallback"), TWord::EventManagerCall},
    {QLatin1StringView("aicleareventcallback"), TWord::EventManagerCall},
    {QLatin1StringView("aisendevent"), TWord::EventManagerCall},
    {QLatin1StringView("aistartevent"), TWord::EventManagerCall},
    {QLatin1StringView("aiendevent"), TWord::EventManagerCall},
    {QLatin1StringView("aiclearevent"), TWord::EventManagerCall},
};

constexpr std::size_t kWordCount = std::size(kWordTable);

// The words by their length, first and last letter, in open addressing: a candidate is
// compared with the one word (rarely two) in its slot instead of every word of its length.
constexpr std::size_t kSlotCount = 128; // a power of two, well above the count of words

// For "if": 2*37 + 'i' (105)*11 + 'f' (102)*3 = 1535, and 1535 & 127 = 127, so a probe from there
// wraps to slot 0 next.
constexpr std::size_t WordSlot(std::size_t Length, char16_t First, char16_t Last)
{
    return (Length * 37 + std::size_t(First) * 11 + std::size_t(Last) * 3) & (kSlotCount - 1);
}

// The words in UTF-16, so a candidate is compared four characters at a time.
constexpr std::array<std::array<char16_t, Detail::kLongestWord>, kWordCount> kWordChars = [] {
    // Value-initialised, so characters past a word stay zero.
    std::array<std::array<char16_t, Detail::kLongestWord>, kWordCount> chars{};
    for (std::size_t i = 0; i < kWordCount; ++i)
        for (qsizetype k = 0; k < kWordTable[i].Text.size(); ++k)
            chars[i][std::size_t(k)] = char16_t(kWordTable[i].Text.data()[k]);
    return chars;
}();

constexpr std::array<std::uint8_t, kSlotCount> kWordSlots = [] {
    std::array<std::uint8_t, kSlotCount> table{}; // index of the word plus one; 0 for none
    for (std::size_t i = 0; i < kWordCount; ++i) {
        const QLatin1StringView text = kWordTable[i].Text;
        // Hashed on the stored lower-case ends, as ClassifyCandidate hashes the candidate's
        // lowered ones.
        std::size_t slot =
            WordSlot(std::size_t(text.size()), char16_t(text.data()[0]), char16_t(text.data()[text.size() - 1]));
        // Linear probing, wrapping at 128; 46 words leave empty slots, which end every lookup.
        while (table[slot] != 0)
            slot = (slot + 1) & (kSlotCount - 1);
        table[slot] = std::uint8_t(i + 1);
    }
    return table;
}();

// Whether Text lowered is Word, both Length characters long. Setting bit 5 lowers a letter and
// makes no other identifier character a letter.
inline bool SameLowerCaseWord(const char16_t* Text, const char16_t* Word, std::size_t Length)
{
    // Shorter words go one character at a time, as an eight-byte load would read past them.
    if (Length < 4) {
        for (std::size_t i = 0; i < Length; ++i)
            if (char16_t(Text[i] | 0x20) != Word[i])
                return false;
        return true;
    }
    constexpr std::uint64_t kLower = 0x0020002000200020ull;
    const auto load = [](const char16_t* Chars) {
        std::uint64_t four;
        // memcpy allows any alignment of Text.
        std::memcpy(&four, Chars, sizeof(four));
        return four;
    };
    // Four characters per step, the last step overlapping the one before.
    for (std::size_t i = 0; i + 4 < Length; i += 4)
        if ((load(Text + i) | kLower) != load(Word + i))
            return false;
    // The last four characters overlap the loop: for length 6 the loop compares characters 0 to 3
    // and this line compares 2 to 5; for length 4 only this line runs.
    return (load(Text + Length - 4) | kLower) == load(Word + Length - 4);
}

} // namespace

namespace {

template <typename TTakes>
constexpr Detail::TFirstLetters FirstLettersOf(TTakes Takes)
{
    Detail::TFirstLetters letters{};
    // letters[length] gets bit (first letter - 'a'); "if" sets bit 8 of letters[2].
    for (const TWordEntry& entry : kWordTable)
        if (Takes(entry.Word))
            letters[std::size_t(entry.Text.size())] |= 1u << (entry.Text.data()[0] - 'a');
    return letters;
}

} // namespace

constexpr Detail::TFirstLetters Detail::kFirstLetters = FirstLettersOf([](TWord) { return true; });
// Only the words IsFunctionBodyWord takes, so a body scan rejects e.g. "function" before any
// lookup.
constexpr Detail::TFirstLetters Detail::kBodyFirstLetters = FirstLettersOf(&IsFunctionBodyWord);

TWord Detail::ClassifyCandidate(QStringView Chars)
{
    const std::size_t n = std::size_t(Chars.size());
    const char16_t* text = Chars.utf16();
    // The ends are lowered to match the lower-case table's hash; n must be at least one.
    for (std::size_t slot = WordSlot(n, char16_t(text[0] | 0x20), char16_t(text[n - 1] | 0x20)); kWordSlots[slot] != 0;
         slot = (slot + 1) & (kSlotCount - 1)) {
        const std::size_t index = kWordSlots[slot] - 1u;
        // Words of other lengths that share the chain are passed over, not taken as a miss.
        if (std::size_t(kWordTable[index].Text.size()) != n)
            continue;
        if (SameLowerCaseWord(text, kWordChars[index].data(), n))
            return kWordTable[index].Word;
    }
    return TWord::None;
}

} // namespace QNParserWords
