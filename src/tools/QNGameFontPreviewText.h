#pragma once
// The Fonts tab's text layout: the preview text as the font's character codes (Windows-1252
// bytes, one line per memo line), glyph lookup with the "?" fallback, line and text measuring
// and the place of every glyph. Glyphs sit by their top edge at the line's top (there is no
// baseline); a line's height is its tallest glyph, or the font's default line height. QtCore
// and QRect only, so it is tested without a window.

#include "QNGameFont.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

// The margin the preview keeps around the text, in pixels.
inline constexpr int QNFontPreviewMargin = 16;

// The memo's lines as byte codes of the font: no lines for an empty text; a final line break
// starts no further line; a carriage return before the break is dropped.
QList<QByteArray> QNPreviewTextCodeLines(const QString& AText);

// The glyph of a code, else (for any code but 63) the glyph of "?"; false without a font or
// when neither is there.
bool QNTryGetPreviewGlyph(const TQNGameFont* AFont, int ACharacterCode, QString& TextureReference,
                          TQNGameFontGlyph& Glyph);
// The tallest glyph of all pages, at least 1; 1 without a font.
int QNFontDefaultLineHeight(const TQNGameFont* AFont);
// Unscaled width of a line: each glyph's width plus the kerning (not after the last byte), a
// negative advance counting 0. LineHeight is the tallest glyph or the default line height.
int QNMeasureFontLine(const TQNGameFont* AFont, const QByteArray& ALine, int& LineHeight);
// The scaled size of the text; 0 x 0 without a font, one default line high for no lines.
QSize QNMeasureFontText(const TQNGameFont* AFont, const QList<QByteArray>& ALines, int AScale);
// The page references the text needs, each once, in first-use order.
QStringList QNCollectFontPageReferences(const TQNGameFont* AFont, const QList<QByteArray>& ALines);

// One glyph to draw: its page, its rectangle on the page and its unclipped scaled place.
struct TQNFontPreviewGlyph {
    QString TextureReference;
    TQNGameFontGlyph Glyph;
    int X = 0;
    int Y = 0;
};
// Every glyph of the text with a size and a page, placed from (16, 16) at the scale.
std::vector<TQNFontPreviewGlyph> QNLayoutFontPreview(const TQNGameFont* AFont, const QList<QByteArray>& ALines,
                                                     int AScale);
// The glyph's rectangle cut to a page of the given size (left and top raised to 0, right and
// bottom lowered to the page's edges); may come back empty.
QRect QNGlyphSourceRect(const TQNGameFontGlyph& AGlyph, int APageWidth, int APageHeight);
