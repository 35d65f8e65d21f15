#include "QNParserWords.h"

#include <array>
#include <iterator>

namespace QNParserWords {

namespace {

struct TWordEntry {
    QLatin1StringView Text;
    TWord Word;
};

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

// The table's indices sorted by length, and where each length begins: a candidate is compared
// with the few words of its length, first letter first.
struct TWordsByLength {
    std::array<std::uint8_t, kWordCount> Order{};
    std::array<std::uint8_t, Detail::kLongestWord + 2> Begin{};
};

constexpr TWordsByLength kWordsByLength = [] {
    TWordsByLength words;
    std::size_t next = 0;
    for (std::size_t length = 0; length <= std::size_t(Detail::kLongestWord); ++length) {
        words.Begin[length] = std::uint8_t(next);
        for (std::size_t i = 0; i < kWordCount; ++i)
            if (std::size_t(kWordTable[i].Text.size()) == length)
                words.Order[next++] = std::uint8_t(i);
    }
    words.Begin[std::size_t(Detail::kLongestWord) + 1] = std::uint8_t(next);
    return words;
}();

} // namespace

constexpr std::array<std::uint32_t, Detail::kLongestWord + 1> Detail::kFirstLetters = [] {
    std::array<std::uint32_t, Detail::kLongestWord + 1> letters{};
    for (const TWordEntry& entry : kWordTable)
        letters[std::size_t(entry.Text.size())] |= 1u << (entry.Text.data()[0] - 'a');
    return letters;
}();

TWord Detail::ClassifyCandidate(QStringView Chars)
{
    const std::size_t n = std::size_t(Chars.size());
    const char16_t* text = Chars.utf16();
    const char16_t first = char16_t(text[0] | 0x20);
    for (std::size_t k = kWordsByLength.Begin[n]; k < kWordsByLength.Begin[n + 1]; ++k) {
        const TWordEntry& entry = kWordTable[kWordsByLength.Order[k]];
        const char* word = entry.Text.data();
        if (first != char16_t(word[0]))
            continue;
        std::size_t i = 1;
        while (i < n && char16_t(text[i] | 0x20) == char16_t(word[i]))
            ++i;
        if (i == n)
            return entry.Word;
    }
    return TWord::None;
}

} // namespace QNParserWords
