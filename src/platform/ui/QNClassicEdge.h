#pragma once
// The classic three-dimensional edge of buttons, headers and menu frames: two pixels on each
// side, raised or sunken, in the fixed colours of the classic desktop (white, light grey, grey,
// dark grey). Shared by the list look, the menu painter and other classic widgets.

class QPainter;
class QPalette;
class QRect;

// Draws the edge inside Rect (the outer pixel rows and columns are the outer border); the
// interior is left as it is.
void QNDrawClassicEdge(QPainter& Painter, const QRect& Rect, bool bSunken);

// A classic caption close button inside Rect: button face, raised (pushed: sunken) edge and a
// cross, moved one pixel down and right while pushed and greyed while disabled.
void QNDrawClassicCloseButton(QPainter& Painter, const QRect& Rect, bool bPushed, bool bEnabled,
                              const QPalette& Palette);
