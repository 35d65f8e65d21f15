#include "QNGameFontPreviewText.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// A font of one page of 256 characters on Texture'Fonts.Page0': "A" 5 x 7, "B" 3 x 9, "?" 4 x 6,
// "é" (0xE9) 6 x 8; codes below 0xF0 have an empty glyph, the others none. Without the "?"
// the page ends before it.
std::unique_ptr<TQNGameFont> MakeFont(int AKerning, bool bQuestionMark = true)
{
    auto font = std::make_unique<TQNGameFont>();
    font->SetCharactersPerPage(256);
    font->SetKerning(AKerning);
    TQNGameFontPage& page = font->AddPage();
    page.SetTextureReference("Texture'Fonts.Page0'");
    page.SetGlyphCount(bQuestionMark ? 0xF0 : '?'); // codes from there on have no glyph
    if (!bQuestionMark)
        return font;
    page.SetGlyph('A', {0, 0, 5, 7});
    page.SetGlyph('B', {5, 0, 3, 9});
    page.SetGlyph('?', {8, 0, 4, 6});
    page.SetGlyph(0xE9, {12, 0, 6, 8});
    return font;
}

TEST(QNGameFontPreviewText, LinesAreWindows1252Codes)
{
    EXPECT_TRUE(QNPreviewTextCodeLines("").isEmpty());
    const QList<QByteArray> lines = QNPreviewTextCodeLines(QStringLiteral("Ab\r\n\u00e9\u20ac\n\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QByteArray("Ab"));
    EXPECT_EQ(lines[1], QByteArray("\xE9\x80")); // the euro sign is byte 0x80 in Windows-1252
    EXPECT_EQ(lines[2], QByteArray());
}

TEST(QNGameFontPreviewText, GlyphLookupFallsBackToQuestionMark)
{
    const auto font = MakeFont(0);
    QString reference;
    TQNGameFontGlyph glyph;
    ASSERT_TRUE(QNTryGetPreviewGlyph(font.get(), 'A', reference, glyph));
    EXPECT_EQ(reference, "Texture'Fonts.Page0'");
    EXPECT_EQ(glyph, (TQNGameFontGlyph{0, 0, 5, 7}));
    ASSERT_TRUE(QNTryGetPreviewGlyph(font.get(), 300, reference, glyph)); // no page 1: "?"
    EXPECT_EQ(glyph, (TQNGameFontGlyph{8, 0, 4, 6}));
    EXPECT_FALSE(QNTryGetPreviewGlyph(nullptr, 'A', reference, glyph));

    // Without a "?" glyph nothing is found, and code 63 is looked up once.
    const auto noQuestionMark = MakeFont(0, false);
    EXPECT_FALSE(QNTryGetPreviewGlyph(noQuestionMark.get(), 300, reference, glyph));
    EXPECT_TRUE(reference.isEmpty());
    EXPECT_FALSE(QNTryGetPreviewGlyph(noQuestionMark.get(), '?', reference, glyph));
}

TEST(QNGameFontPreviewText, MeasuringLinesAndText)
{
    struct TCase {
        int Kerning;
        const char* Line;
        int Width;
        int Height;
    };
    const TCase cases[] = {
        {0, "AB", 8, 9},   {2, "AB", 10, 9},   // no kerning after the last byte
        {2, "A", 5, 7},    {-4, "AB", 4, 9},   // A: 5 - 4 = 1, B last: 3
        {-9, "AAB", 3, 9},                     // a negative advance counts 0
        {0, "\x01", 0, 9},                     // an empty glyph: width 0, no height: the default line height
        {0, "", 0, 9},     {1, "A\xC8", 6, 7}, // 0xC8 has an empty glyph (found, no "?"): 5 + 1, then 0
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Line);
        const auto font = MakeFont(test.Kerning);
        int height = -1;
        EXPECT_EQ(QNMeasureFontLine(font.get(), QByteArray(test.Line), height), test.Width);
        EXPECT_EQ(height, test.Height);
    }
    const auto font = MakeFont(1);
    EXPECT_EQ(QNFontDefaultLineHeight(font.get()), 9);
    EXPECT_EQ(QNFontDefaultLineHeight(nullptr), 1);
    EXPECT_EQ(QNMeasureFontText(font.get(), {"AB", "A"}, 2), QSize(2 * 9, 2 * (9 + 7)));
    EXPECT_EQ(QNMeasureFontText(font.get(), {}, 4), QSize(0, 4 * 9)); // an empty memo: one default line
    EXPECT_EQ(QNMeasureFontText(nullptr, {"AB"}, 1), QSize(0, 0));
}

TEST(QNGameFontPreviewText, LayoutPlacesGlyphsByTheirTopEdge)
{
    const auto font = MakeFont(1);
    font->GetPage(0).SetGlyph('C', {0, 0, 0, 5}); // no width: advances by the kerning only, never drawn
    const std::vector<TQNFontPreviewGlyph> glyphs = QNLayoutFontPreview(font.get(), {"ACB", "\xFF"}, 2);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].X, 16);
    EXPECT_EQ(glyphs[0].Y, 16);
    EXPECT_EQ(glyphs[1].X, 16 + 2 * 6 + 2 * 1); // A + kerning, then C's kerning
    EXPECT_EQ(glyphs[1].Glyph.USize, 3);
    EXPECT_EQ(glyphs[2].Y, 16 + 2 * 9); // the second line: "?" in place of 0xFF
    EXPECT_EQ(glyphs[2].Glyph, (TQNGameFontGlyph{8, 0, 4, 6}));
    EXPECT_EQ(QNCollectFontPageReferences(font.get(), {"AB", "?"}), QStringList{"Texture'Fonts.Page0'"});
    EXPECT_TRUE(QNCollectFontPageReferences(nullptr, {"AB"}).isEmpty());
}

TEST(QNGameFontPreviewText, GlyphRectanglesAreCutToThePage)
{
    struct TCase {
        TQNGameFontGlyph Glyph;
        QRect Source;
    };
    const TCase cases[] = {
        {{2, 3, 4, 5}, QRect(2, 3, 4, 5)},
        {{-2, -1, 4, 5}, QRect(0, 0, 2, 4)},
        {{14, 30, 4, 5}, QRect(14, 30, 2, 2)}, // past the 16 x 32 page
        {{20, 40, 4, 5}, QRect(16, 32, 0, 0)}, // wholly outside
        {{INT_MAX - 1, 0, INT_MAX, 5}, QRect(16, 0, 0, 5)},
    };
    for (const TCase& test : cases)
        EXPECT_EQ(QNGlyphSourceRect(test.Glyph, 16, 32), test.Source);
}

TEST(QNGameFontPreviewText, HostileGlyphSizesStayBounded)
{
    auto font = MakeFont(INT_MAX);
    font->GetPage(0).SetGlyph('A', {0, 0, INT_MAX, INT_MAX});
    int height = 0;
    const int width = QNMeasureFontLine(font.get(), "AAAA", height);
    EXPECT_GT(width, 0);
    EXPECT_LE(width, 1 << 24);
    EXPECT_LE(QNMeasureFontText(font.get(), {"AAAA", "AAAA"}, 4).height(), 1 << 24);
    EXPECT_LE(QNLayoutFontPreview(font.get(), {QByteArray(100, 'A')}, 4).size(), 100u);
}

} // namespace
