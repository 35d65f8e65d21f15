/*
 * Turns preview text into placed glyphs of a game font. The text is split into lines of byte
 * codes, each code is looked up with a "?" fallback, lines are measured, and glyphs are placed
 * from the top left margin. Widths and heights pass through Clamped so they stay within
 * 0..kMaxExtent. Measuring and layout both call QNMeasureFontLine, so they agree on each line's
 * height. QNGlyphSourceRect cuts a glyph's page rectangle to the page before it is drawn.
 */
#include "QNGameFontPreviewText.h"

#include "QNAnsiText.h"

#include <algorithm>

namespace {

// Sizes and places stay below this, so that a hostile font's huge glyphs neither overflow the
// sums nor ask for a preview larger than a widget can be.
constexpr qint64 kMaxExtent = 1 << 24;

qint64 Clamped(qint64 AValue)
{
    return std::clamp<qint64>(AValue, 0, kMaxExtent);
}

// The advance of a glyph: its width plus the kerning unless it is the line's last byte, never
// negative.
qint64 GlyphAdvance(const TQNGameFont& AFont, const TQNGameFontGlyph& AGlyph, bool bLast)
{
    // With USize 10 and kerning -3 the advance is 7, or 10 on the last byte; with USize 2 and
    // kerning -5 it clamps to 0.
    return Clamped(qint64(AGlyph.USize) + (bLast ? 0 : AFont.Kerning()));
}

} // namespace

QList<QByteArray> QNPreviewTextCodeLines(const QString& AText)
{
    QList<QByteArray> lines;
    if (AText.isEmpty())
        return lines;
    QStringList parts = AText.split(u'\n');
    // "A\nB\n" splits into "A", "B" and "", and the trailing empty part is dropped. "\n" alone
    // keeps one empty line. The size check keeps a single part from being removed.
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    for (QString& part : parts) {
        // Handles CRLF line ends, which leave a '\r' at the end of each part.
        if (part.endsWith(u'\r'))
            part.chop(1);
        lines.append(EncodeAnsi(part));
    }
    return lines;
}

bool QNTryGetPreviewGlyph(const TQNGameFont* AFont, int ACharacterCode, QString& TextureReference,
                          TQNGameFontGlyph& Glyph)
{
    TextureReference.clear();
    // The outputs are reset first, so a failed lookup leaves an empty glyph and an empty
    // reference.
    Glyph = TQNGameFontGlyph::Empty();
    if (!AFont)
        return false;
    if (AFont->TryGetGlyph(ACharacterCode, TextureReference, Glyph))
        return true;
    // The code test skips looking up '?' a second time when it was the code that failed.
    return ACharacterCode != '?' && AFont->TryGetGlyph('?', TextureReference, Glyph);
}

int QNFontDefaultLineHeight(const TQNGameFont* AFont)
{
    if (!AFont)
        return 1;
    // Starts at 1, so a font without any glyph still gives lines a height of 1.
    int height = 1;
    TQNGameFontGlyph glyph;
    for (int page = 0; page < AFont->PageCount(); ++page) {
        const TQNGameFontPage& fontPage = AFont->GetPage(page);
        for (int index = 0; index < fontPage.GlyphCount(); ++index)
            if (fontPage.TryGetGlyph(index, glyph))
                height = int(std::max<qint64>(height, Clamped(glyph.VSize)));
    }
    return height;
}

int QNMeasureFontLine(const TQNGameFont* AFont, const QByteArray& ALine, int& LineHeight)
{
    qint64 width = 0;
    LineHeight = 0;
    QString reference;
    TQNGameFontGlyph glyph;
    for (qsizetype index = 0; index < ALine.size(); ++index) {
        // The quint8 cast turns bytes 128..255 into codes 128..255 instead of negative values.
        if (!QNTryGetPreviewGlyph(AFont, quint8(ALine[index]), reference, glyph))
            continue;
        // The kerning is left out only when the glyph sits on the line's final byte; if that byte
        // has no glyph, the glyph before it keeps its kerning.
        width = Clamped(width + GlyphAdvance(*AFont, glyph, index == ALine.size() - 1));
        LineHeight = int(std::max<qint64>(LineHeight, Clamped(glyph.VSize)));
    }
    // A line with no found glyph, such as an empty line, still takes up the default height.
    if (LineHeight <= 0)
        LineHeight = QNFontDefaultLineHeight(AFont);
    return int(width);
}

QSize QNMeasureFontText(const TQNGameFont* AFont, const QList<QByteArray>& ALines, int AScale)
{
    if (!AFont)
        return QSize(0, 0);
    if (ALines.isEmpty())
        return QSize(0, AScale * QNFontDefaultLineHeight(AFont));
    qint64 width = 0;
    qint64 height = 0;
    for (const QByteArray& line : ALines) {
        int lineHeight = 0;
        // The width is the widest scaled line, and the height is the sum of the scaled line
        // heights.
        width = std::max(width, Clamped(qint64(AScale) * QNMeasureFontLine(AFont, line, lineHeight)));
        height = Clamped(height + qint64(AScale) * lineHeight);
    }
    return QSize(int(width), int(height));
}

QStringList QNCollectFontPageReferences(const TQNGameFont* AFont, const QList<QByteArray>& ALines)
{
    QStringList references;
    if (!AFont)
        return references;
    QString reference;
    TQNGameFontGlyph glyph;
    for (const QByteArray& line : ALines)
        for (const char code : line)
            if (QNTryGetPreviewGlyph(AFont, quint8(code), reference, glyph) && !reference.isEmpty() &&
                !references.contains(reference))
                references.append(reference);
    return references;
}

std::vector<TQNFontPreviewGlyph> QNLayoutFontPreview(const TQNGameFont* AFont, const QList<QByteArray>& ALines,
                                                     int AScale)
{
    std::vector<TQNFontPreviewGlyph> glyphs;
    if (!AFont)
        return glyphs;
    qint64 y = QNFontPreviewMargin;
    for (const QByteArray& line : ALines) {
        // Lines that start past kMaxExtent are not laid out at all.
        if (y > kMaxExtent)
            break;
        int lineHeight = 0;
        // Only the line height is used here, so the next line starts below this line's tallest
        // glyph.
        QNMeasureFontLine(AFont, line, lineHeight);
        qint64 x = QNFontPreviewMargin;
        for (qsizetype index = 0; index < line.size() && x <= kMaxExtent; ++index) {
            TQNFontPreviewGlyph placed;
            if (!QNTryGetPreviewGlyph(AFont, quint8(line[index]), placed.TextureReference, placed.Glyph))
                continue;
            // A zero-sized glyph, or one with no page, is not emitted but still advances x.
            if (placed.Glyph.USize > 0 && placed.Glyph.VSize > 0 && !placed.TextureReference.isEmpty()) {
                placed.X = int(x);
                placed.Y = int(y);
                glyphs.push_back(placed);
            }
            x += AScale * GlyphAdvance(*AFont, placed.Glyph, index == line.size() - 1);
        }
        y += AScale * lineHeight;
    }
    return glyphs;
}

QRect QNGlyphSourceRect(const TQNGameFontGlyph& AGlyph, int APageWidth, int APageHeight)
{
    // StartU -4 with USize 10 on a 64-wide page gives left 0, right 6 and width 6. StartU 70 gives
    // x = min(70, 64) = 64 and width max(0, 64 - 70) = 0.
    const qint64 left = std::max(0, AGlyph.StartU);
    const qint64 top = std::max(0, AGlyph.StartV);
    const qint64 right = std::min<qint64>(APageWidth, qint64(AGlyph.StartU) + AGlyph.USize);
    const qint64 bottom = std::min<qint64>(APageHeight, qint64(AGlyph.StartV) + AGlyph.VSize);
    return QRect(int(std::min<qint64>(left, APageWidth)), int(std::min<qint64>(top, APageHeight)),
                 int(std::max<qint64>(0, right - left)), int(std::max<qint64>(0, bottom - top)));
}
