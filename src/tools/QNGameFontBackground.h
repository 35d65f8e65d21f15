#pragma once
// The nine preview backgrounds of the resource browser (the Fonts tab's and the gallery's
// "Background" lists): three checkerboards of 12-pixel squares fixed to the surface's top left
// corner, five grays and a custom colour.

#include <QColor>
#include <QStringList>

class TQNOpenGLPreviewSurface;

enum TQNGameFontBackgroundKind {
    gfbCheckerDark,
    gfbCheckerMedium,
    gfbCheckerLight,
    gfbBlack,
    gfbDarkGray,
    gfbGray,
    gfbLightGray,
    gfbWhite,
    gfbCustom
};

// The item texts in kind order.
QStringList QNGameFontBackgroundItems();
// The kind of a list item index; anything outside the list counts as the dark checkerboard.
TQNGameFontBackgroundKind QNGameFontBackgroundKindOf(int AItemIndex);

// Squares of ATileSize pixels from the top left corner, the first colour where column + row is
// even, cut at the right and bottom edges. Nothing without a surface.
void QNDrawCheckerBackground(TQNOpenGLPreviewSurface* ASurface, const QColor& AColor1, const QColor& AColor2,
                             int ATileSize);
// The background of a kind over the whole surface; gfbCustom takes ACustomColor.
void QNDrawGameFontBackground(TQNOpenGLPreviewSurface* ASurface, TQNGameFontBackgroundKind AKind,
                              const QColor& ACustomColor);
