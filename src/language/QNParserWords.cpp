#include "QNParserWords.h"

#include <array>
#include <vector>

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

constexpr qsizetype kLongestWord = 20;

// The table bucketed by length: most identifiers are rejected by an empty bucket or by the
// first character of a few candidates.
struct TWordBuckets {
    std::array<std::vector<TWordEntry>, kLongestWord + 1> ByLength;
    // By length, a bit per first letter ('a' is bit 0) of the words of that length.
    std::array<std::uint32_t, kLongestWord + 1> FirstLetters{};
    TWordBuckets()
    {
        for (const TWordEntry& entry : kWordTable) {
            ByLength[entry.Text.size()].push_back(entry);
            FirstLetters[entry.Text.size()] |= 1u << (entry.Text.front().unicode() - u'a');
        }
    }
};

const TWordBuckets& WordBuckets()
{
    static const TWordBuckets buckets;
    return buckets;
}

} // namespace

// Identifiers are ASCII, so setting bit 5 lowers a letter and makes no other identifier
// character a letter.
TWord ClassifyIdentifierChars(QStringView Chars)
{
    const qsizetype n = Chars.size();
    if (n == 0 || n > kLongestWord)
        return TWord::None;
    const char16_t* text = Chars.utf16();
    // Most identifiers fail on their length and first letter alone.
    const char16_t first = char16_t(text[0] | 0x20);
    const TWordBuckets& buckets = WordBuckets();
    if (first < u'a' || first > u'z' || !(buckets.FirstLetters[n] & (1u << (first - u'a'))))
        return TWord::None;
    for (const TWordEntry& entry : buckets.ByLength[n]) {
        const char* word = entry.Text.data();
        qsizetype i = 0;
        while (i < n && char16_t(text[i] | 0x20) == char16_t(word[i]))
            ++i;
        if (i == n)
            return entry.Word;
    }
    return TWord::None;
}

} // namespace QNParserWords
