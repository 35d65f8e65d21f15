#pragma once
// The nine preview backgrounds of the resource browser (the same list on the Fonts and the
// Textures tab): three checkerboards, five solid greys and a custom colour, drawn fixed to the
// preview surface.

#include <QColor>
#include <QStringList>

class TQNWindowOpenGLSurface;

// In the item order of the background drop-down lists.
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

const QStringList& QNGameFontBackgroundTexts();
// An item index 0..8 is its kind; anything else is gfbCheckerDark.
TQNGameFontBackgroundKind QNGameFontBackgroundKindFromIndex(int AItemIndex);
// The custom colour both tabs start with.
inline QColor QNDefaultCustomBackgroundColor() { return QColor(32, 48, 64); }

// Squares of ATileSize from the surface's top left, the first colour where column + row is
// even, cut at the right and bottom edges; opaque.
void QNDrawCheckerBackground(TQNWindowOpenGLSurface& ASurface, const QColor& AColor1, const QColor& AColor2,
                             int ATileSize);
// The whole surface in the kind's look; ACustomColor serves gfbCustom.
void QNDrawGameFontBackground(TQNWindowOpenGLSurface& ASurface, TQNGameFontBackgroundKind AKind,
                              const QColor& ACustomColor);
