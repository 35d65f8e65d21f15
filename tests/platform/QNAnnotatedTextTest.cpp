// The shared test helper for marked texts (tests/support), tested once here.
#include "QNAnnotatedText.h"
#include "QNQtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(AnnotatedText, MarkersBecomePointsAndRanges)
{
    const TQNAnnotatedText text("a|b\nc^d [[ef]]g @2h\n@1", u"|^[@");
    EXPECT_EQ(text.Text, QStringLiteral("ab\ncd efg h\n"));
    EXPECT_EQ(text.Lines, (QStringList{QStringLiteral("ab"), QStringLiteral("cd efg h"), QString()}));
    EXPECT_EQ(text.Line(), 1);
    EXPECT_EQ(text.Column(), 2);
    EXPECT_EQ(text.LineText(), QStringLiteral("ab"));
    EXPECT_EQ(text.Point(u'^').Column, 2);
    EXPECT_EQ(text.Point(u'^').Offset, 4);
    const TQNTextRange range = text.Range();
    EXPECT_EQ(range.Begin.Column, 4);
    EXPECT_EQ(range.End.Column, 6);
    EXPECT_EQ(text.Numbered(1).Line, 3);
    EXPECT_EQ(text.ExpandNumbered(QStringLiteral("@2 then @1")), QStringLiteral("2:8 then 3:1"));
}

TEST(AnnotatedText, OnlyTheNamedMarkersAreTakenOut)
{
    // Only "@" is taken out here, so "||", "^" and "[[c]]" stay as text. With no marker list, "|"
    // is still recognised: "|a|b|" gives three points, the last at column 3.
    const TQNAnnotatedText text("x = a || b @1 ^ [[c]]", u"@");
    EXPECT_EQ(text.Text, QStringLiteral("x = a || b  ^ [[c]]"));
    EXPECT_FALSE(text.HasPoint());
    const TQNAnnotatedText many("|a|b|");
    ASSERT_EQ(many.Points().size(), 3u);
    EXPECT_EQ(many.Points()[2].Column, 3);
}

TEST(AnnotatedText, AMissingMarkerFailsLoudly)
{
    // Asking for a marker that is absent, asking for a single point when there are several, or
    // building with an unclosed "[[" throws logic_error instead of returning a default.
    const TQNAnnotatedText text("no markers here", u"|[@");
    EXPECT_THROW(text.Point(), std::logic_error);
    EXPECT_THROW(text.Numbered(1), std::logic_error);
    EXPECT_THROW(text.Range(), std::logic_error);
    EXPECT_THROW(TQNAnnotatedText("|a|").Point(), std::logic_error); // which one?
    EXPECT_THROW(TQNAnnotatedText("[[a", u"["), std::logic_error);
}
