/*
 * Draws the classic edge and a close button built on it, in colours fixed in this file; only the
 * close button's face and cross take colours from a palette. Each edge is two DrawBorder rings,
 * the outer one on Rect and the inner one a pixel inside it, with their colour pairs swapped
 * between raised and sunken.
 */
#include "QNClassicEdge.h"

#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QRect>

#include <algorithm>

namespace {

const QColor Highlight(255, 255, 255);
const QColor Light(212, 208, 200);
const QColor Shadow(128, 128, 128);
const QColor DarkShadow(64, 64, 64);

// One border ring: TopLeft along the left and top lines, BottomRight along the right and bottom.
void DrawBorder(QPainter& Painter, const QRect& R, const QColor& TopLeft, const QColor& BottomRight)
{
    // This also skips the inner ring of a rect two pixels wide or high, since adjusted(1, 1, -1,
    // -1) leaves it zero wide.
    if (R.width() <= 0 || R.height() <= 0)
        return;
    Painter.fillRect(QRect(R.left(), R.top(), R.width(), 1), TopLeft);
    Painter.fillRect(QRect(R.left(), R.top(), 1, R.height()), TopLeft);
    // The right and bottom lines go last, so the top-right and bottom-left corner pixels take
    // BottomRight.
    Painter.fillRect(QRect(R.left(), R.bottom(), R.width(), 1), BottomRight);
    Painter.fillRect(QRect(R.right(), R.top(), 1, R.height()), BottomRight);
}

} // namespace

void QNDrawClassicEdge(QPainter& Painter, const QRect& Rect, bool bSunken)
{
    const QRect inner = Rect.adjusted(1, 1, -1, -1);
    if (bSunken) {
        DrawBorder(Painter, Rect, Shadow, Highlight);
        DrawBorder(Painter, inner, DarkShadow, Light);
    } else {
        DrawBorder(Painter, Rect, Light, DarkShadow);
        DrawBorder(Painter, inner, Highlight, Shadow);
    }
}

void QNDrawClassicCloseButton(QPainter& Painter, const QRect& Rect, bool bPushed, bool bEnabled,
                              const QPalette& Palette)
{
    if (Rect.width() <= 0 || Rect.height() <= 0)
        return;
    Painter.fillRect(Rect, Palette.color(QPalette::Button));
    QNDrawClassicEdge(Painter, Rect, bPushed);
    // The cross keeps about half the button, as the desktop draws a window's close box.
    const int inset = std::max(3, std::min(Rect.width(), Rect.height()) / 4);
    const int offset = bPushed ? 1 : 0;
    const QRectF cross = QRectF(Rect.adjusted(inset, inset, -inset, -inset)).translated(offset, offset);
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, true);
    Painter.setPen(QPen(bEnabled ? Palette.color(QPalette::ButtonText) : Palette.color(QPalette::Mid), 1.5,
                        Qt::SolidLine, Qt::FlatCap));
    Painter.drawLine(cross.topLeft(), cross.bottomRight() + QPointF(1, 1));
    Painter.drawLine(cross.topRight() + QPointF(1, 0), cross.bottomLeft() + QPointF(0, 1));
    Painter.restore();
}
