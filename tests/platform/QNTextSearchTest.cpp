/*
 * Tests QNSearchUtf8, a byte search in UTF-8 text within a [From, To) window, with option bits for
 * matching case, whole words and searching backwards. It returns the hit's byte offset or -1.
 * Fixed cases pin down each option and the window rules. A randomized test compares the search
 * with PlainSearch, a scan over every start, across 4000 generated texts and patterns.
 * QNPatternNeedsUnicodeFold must tell ASCII patterns from those with other bytes.
 */
#include "QNTextSearch.h"

#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

qsizetype Search(const std::string& Text, const std::string& Pattern, unsigned Options, qsizetype From = 0,
                 qsizetype To = -1)
{
    // A negative To stands for the end of the text.
    return QNSearchUtf8(Text, Pattern, From, To < 0 ? static_cast<qsizetype>(Text.size()) : To, Options);
}

// The plain search the fast one must agree with: every start, compared after case folding.
qsizetype PlainSearch(const std::string& Text, const std::string& Pattern, unsigned Options, qsizetype From,
                      qsizetype To)
{
    // Latin-1 maps each byte to one QChar, so QString indexes equal the byte offsets the fast
    // search returns.
    const QString text = QString::fromLatin1(Text.data(), static_cast<qsizetype>(Text.size()));
    const QString pattern = QString::fromLatin1(Pattern.data(), static_cast<qsizetype>(Pattern.size()));
    const Qt::CaseSensitivity cs = (Options & TQNSearchMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool bBackwards = (Options & TQNSearchBackwards) != 0;
    auto whole = [&](qsizetype At) {
        const auto ident = [](QChar C) {
            // Only ASCII letters, digits and underscore join a word; any character from 0x80 up is
            // a break.
            return C.unicode() < 0x80 && (C.isLetterOrNumber() || C == QLatin1Char('_'));
        };
        // A hit is whole when the characters on both sides are not word characters; the text's
        // ends count as breaks, and the check may look beyond [From, To).
        return (At == 0 || !ident(text[At - 1])) &&
               (At + pattern.size() >= text.size() || !ident(text[At + pattern.size()]));
    };
    qsizetype result = -1;
    // Every start is tried in order; backwards keeps the last hit instead of stopping at the
    // first, so "foo" in "foo bar foo" gives 8.
    for (qsizetype at = From; at + pattern.size() <= To; ++at) {
        if (QStringView(text).mid(at, pattern.size()).compare(pattern, cs) != 0)
            continue;
        if ((Options & TQNSearchWholeWord) && !whole(at))
            continue;
        result = at;
        if (!bBackwards)
            break;
    }
    return result;
}

} // namespace

TEST(TextSearch, FindsHitsByCaseWordAndDirection)
{
    struct Case {
        const char* Name;
        std::string Text;
        std::string Pattern;
        unsigned Options;
        qsizetype Expected;
    };
    // In the last case the ASCII letters fold while the bytes from 0x80 up are compared as they
    // are, so the backward search finds the upper-case copy at 6.
    const Case cases[] = {
        {"first hit forward", "foo bar foo", "foo", 0, 0},
        {"last hit backward", "foo bar foo", "foo", TQNSearchBackwards, 8},
        {"case folded", "x FOO y", "foo", 0, 2},
        {"case kept", "x FOO y foo", "foo", TQNSearchMatchCase, 8},
        {"case kept misses", "x FOO y", "foo", TQNSearchMatchCase, -1},
        {"whole word skips longer names", "Food foo1 _foo foo", "foo", TQNSearchWholeWord, 15},
        {"whole word backward", "foo Food", "foo", TQNSearchWholeWord | TQNSearchBackwards, 0},
        {"whole word at the ends", "foo", "foo", TQNSearchWholeWord, 0},
        {"punctuation is a word break", "(foo).x", "foo", TQNSearchWholeWord, 1},
        {"bytes beyond ASCII are word breaks",
         "\xC3\xA9"
         "foo",
         "foo", TQNSearchWholeWord, 2},
        {"pattern longer than text", "ab", "abc", 0, -1},
        {"empty pattern", "abc", "", 0, -1},
        {"repeated letters", "aaaab", "aab", 0, 2},
        {"repeated letters backward", "baaaa", "baa", TQNSearchBackwards, 0},
        {"non-ASCII bytes matched exactly", "caf\xC3\xA9 CAF\xC3\xA9", "caf\xC3\xA9", TQNSearchBackwards, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Search(c.Text, c.Pattern, c.Options), c.Expected);
    }
}

TEST(TextSearch, KeepsHitsInsideTheWindow)
{
    const std::string text = "foo foo foo";
    // A hit must lie wholly inside [From, To).
    EXPECT_EQ(Search(text, "foo", 0, 1), 4);
    // The window [4, 6) holds two bytes, too few for "foo" at 4.
    EXPECT_EQ(Search(text, "foo", 0, 4, 6), -1);
    // To 10 cuts off the last foo (bytes 8 to 10), so the last hit that fits starts at 4.
    EXPECT_EQ(Search(text, "foo", TQNSearchBackwards, 0, 10), 4);
    EXPECT_EQ(Search(text, "foo", TQNSearchBackwards, 0, 3), 0);
    // The word test looks outside the window: "oo" inside "foo" is no whole word.
    EXPECT_EQ(Search(text, "oo", TQNSearchWholeWord, 1, 3), -1);
    // Out-of-range windows are clamped.
    EXPECT_EQ(Search(text, "foo", 0, -5, 100), 0);
    // A From beyond the text leaves an empty window.
    EXPECT_EQ(Search(text, "foo", 0, 50, 100), -1);
}

TEST(TextSearch, AgreesWithAPlainFoldedSearch)
{
    std::mt19937 random(7);
    const std::string alphabet = "aAbB_ 1.\n";
    for (int round = 0; round < 4000; ++round) {
        // Short texts and texts long enough for the sixteen-place blocks and their tails.
        std::string text(random() % (round % 2 ? 40 : 120), ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        std::string pattern(1 + random() % 4, ' ');
        for (char& c : pattern)
            c = alphabet[random() % 5];
        const unsigned options = random() % 8;
        const auto size = static_cast<qsizetype>(text.size());
        // Every third round uses a random window, with to between from and the text size
        // inclusive; the other rounds search the whole text.
        const qsizetype from = round % 3 ? 0 : static_cast<qsizetype>(random() % (text.size() + 1));
        const qsizetype to = round % 3 ? size : from + static_cast<qsizetype>(random() % (size - from + 1));
        SCOPED_TRACE(text + " / " + pattern + " / " + std::to_string(options) + " / " + std::to_string(from) + "-" +
                     std::to_string(to));
        ASSERT_EQ(Search(text, pattern, options, from, to), PlainSearch(text, pattern, options, from, to));
    }
}

TEST(TextSearch, TellsWhenAPatternNeedsUnicodeFolding)
{
    EXPECT_FALSE(QNPatternNeedsUnicodeFold("Foo_1 (x)"));
    // A byte from 0x80 up makes the pattern need Unicode folding; ASCII letters, digits and
    // punctuation do not.
    EXPECT_TRUE(QNPatternNeedsUnicodeFold("caf\xC3\xA9"));
}
