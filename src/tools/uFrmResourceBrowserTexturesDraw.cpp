// The Textures tab's drawing and animation: the background fixed to the viewport, the visible
// tiles (fill, image or status word, label lines), the empty gallery's message, and the frame
// advance of visible procedural textures.
#include "uFrmResourceBrowserTextures.h"

#include "QNUnrealTextureData.h"
#include "QNOpenGLPreview.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// The selected item's whole tile is filled with kSelectedTileFill, while every other tile fills
// only its label band with kLabelBandFill. Both fills use kTileFillAlpha (236 of 255), so the
// background shows through slightly.
const QColor kSelectedTileFill(0, 90, 160);
const QColor kLabelBandFill(32, 32, 32);
const QColor kMutedText(192, 192, 192);
constexpr int kTileFillAlpha = 236;
// Inset in pixels of the empty-gallery message from every edge of the surface.
constexpr int kMessageMargin = 16;

// One label line: single, centred both ways, cut with an ellipsis at the end when too long.
void DrawLabelLine(TQNOpenGLPreviewSurface& ASurface, const QString& AText, const QRect& ALine, const QFont& AFont,
                   const QColor& AColor)
{
    // The width is clamped at 0, so a collapsed line rectangle gives elidedText a zero width
    // instead of a negative one.
    const QString shown = QFontMetrics(AFont).elidedText(AText, Qt::ElideRight, std::max(0, ALine.width()));
    ASurface.DrawSystemText(shown, ALine, AFont, AColor, 255, Qt::AlignCenter | Qt::TextSingleLine);
}

} // namespace

// The background is drawn first on every frame. Tiles follow when the filter leaves any items.
// Otherwise a message is drawn, chosen from three facts: whether a font scan is running, whether
// the browser holds any texture items at all, and whether a package is current.
void TQNTextureGalleryTab::HandleTexturePreviewRender(TQNOpenGLPreviewSurface& ASurface)
{
    DrawTexturePreviewBackground(ASurface);
    if (!mFilteredTextureItems.isEmpty()) {
        DrawTexturePreview(ASurface);
        return;
    }
    const QString message = QNTextureGalleryMessage(mBrowser->IsFontScanActive(), !mBrowser->TextureItems().isEmpty(),
                                                    !CurrentTexturePackage().isEmpty());
    // QRect(QPoint, QPoint) is inclusive, hence the -1 on the bottom-right corner. The max keeps
    // the rectangle at least one pixel even on a tiny surface. For example, a width of 20 gives
    // right = max(4, 17) = 17, so the text spans x from 16 to 16.
    const int right = std::max(ASurface.Width() - kMessageMargin, kMessageMargin + 1);
    const int bottom = std::max(ASurface.Height() - kMessageMargin, kMessageMargin + 1);
    ASurface.DrawSystemText(message, QRect(QPoint(kMessageMargin, kMessageMargin), QPoint(right - 1, bottom - 1)),
                            font(), Qt::white, 255, Qt::TextWordWrap);
}

void TQNTextureGalleryTab::DrawTexturePreviewBackground(TQNOpenGLPreviewSurface& ASurface)
{
    QNDrawGameFontBackground(&ASurface, CurrentTextureBackgroundKind(), mTextureCustomBackgroundColor);
}

void TQNTextureGalleryTab::DrawTexturePreview(TQNOpenGLPreviewSurface& ASurface)
{
    if (mFilteredTextureItems.isEmpty())
        return;
    EnsureTextureLayout();
    // Only indices whose layout rectangles meet the visible span [position, position + height) are
    // visited. Each rectangle is shifted up by the scroll position into viewport coordinates: with
    // position 300, a tile at y 320 is drawn at y 20.
    const int position = ScrollPosition();
    const QFont labelFont = font();
    const bool bSmoothing = IsBilinearFiltering();
    for (int index : mLayout.Band(position, position + ASurface.Height())) {
        const TQNGameFontListItem* item = FilteredItem(index);
        if (!item)
            continue;
        const QRect tile = mLayout.Rects[index].translated(0, -position);
        const TQNTextureTileGeometry geometry = QNTextureTileGeometry(tile, GetTextureDisplaySize(item));
        if (index == mSelectedTextureIndex)
            ASurface.DrawSolid(tile, kSelectedTileFill, kTileFillAlpha, wgbmAlpha);
        else
            ASurface.DrawSolid(geometry.LabelBand, kLabelBandFill, kTileFillAlpha, wgbmAlpha);

        // TileStatus sets cached only when a bitmap is ready. The whole bitmap is then stretched
        // into geometry.Image, blending when the texture has alpha, a mask or translucency.
        // Without a bitmap, the status word takes the image area instead.
        const TQNGameFontTextureCacheItem* cached = nullptr;
        const TQNTextureTileStatus status = TileStatus(*item, &cached);
        // This stays an invalid QSize when nothing is cached, which is what the details line
        // receives for tiles that are still loading or unavailable.
        QSize bitmapSize;
        if (cached) {
            const TQNWindowTextureInfo& info = cached->TextureInfo;
            const TQNBitmap32& bitmap = cached->Bitmap;
            bitmapSize = QSize(bitmap.Width(), bitmap.Height());
            ASurface.DrawTexture(&bitmap, geometry.Image, QRect(0, 0, bitmap.Width(), bitmap.Height()), Qt::white, 255,
                                 info.bHasAlpha || info.bMasked || info.bTranslucent, bSmoothing, wgbmAlpha);
        } else {
            const QString word =
                status == ttsUnavailable ? QStringLiteral("Unavailable") : QStringLiteral("Loading...");
            ASurface.DrawSystemText(word, geometry.Image, labelFont, kMutedText, 255,
                                    Qt::AlignCenter | Qt::TextSingleLine);
        }
        DrawLabelLine(ASurface, item->ObjectName, geometry.NameLine, labelFont, Qt::white);
        DrawLabelLine(ASurface, QNTextureClassText(*item), geometry.ClassLine, labelFont, kMutedText);
        DrawLabelLine(ASurface, QNTextureDetailsText(*item, status, bitmapSize), geometry.DetailsLine, labelFont,
                      kMutedText);
    }
}

// Returns true when at least one visible procedural texture moved to a new frame. The band here
// uses ClientHeight rather than the surface height. A frame is re-rendered into the cached bitmap
// only when Advance reports a change. The surface's texture for that bitmap is then invalidated,
// because its pixels were replaced in place.
bool TQNTextureGalleryTab::UpdateVisibleProceduralTextures(double ADeltaSeconds)
{
    if (!mTexturePreviewControl || mFilteredTextureItems.isEmpty())
        return false;
    TQNOpenGLPreviewSurface& surface = mTexturePreviewControl->Surface();
    EnsureTextureLayout();
    const int position = ScrollPosition();
    bool bAdvanced = false;
    for (int index : mLayout.Band(position, position + ClientHeight())) {
        const TQNGameFontListItem* item = FilteredItem(index);
        TQNGameFontTextureCacheItem* cached =
            item ? mBrowser->FindCachedTexture(gftlGallery, item->Reference) : nullptr;
        if (!cached || !cached->ProceduralPreview)
            continue;
        if (!cached->ProceduralPreview->Advance(ADeltaSeconds))
            continue;
        cached->ProceduralPreview->RenderToBitmap(&cached->Bitmap);
        surface.InvalidateTexture(&cached->Bitmap);
        bAdvanced = true;
    }
    return bAdvanced;
}
