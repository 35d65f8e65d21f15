/*
 * Hands each paint and mouse event of the widget to the matching std::function member and skips
 * empty ones.
 */
#include "QNPaintBox.h"

#include <QMouseEvent>
#include <QPainter>

TQNPaintBox::TQNPaintBox(QWidget* Parent) : QWidget(Parent) {}

void TQNPaintBox::paintEvent(QPaintEvent*)
{
    // Returns before any QPainter is opened, so the widget draws nothing itself.
    if (!OnPaint)
        return;
    QPainter painter(this);
    OnPaint(*this, painter);
}

void TQNPaintBox::mousePressEvent(QMouseEvent* Event)
{
    if (OnMouseDown)
        OnMouseDown(*this, *Event);
}

void TQNPaintBox::mouseMoveEvent(QMouseEvent* Event)
{
    if (OnMouseMove)
        OnMouseMove(*this, *Event);
}

void TQNPaintBox::mouseReleaseEvent(QMouseEvent* Event)
{
    if (OnMouseUp)
        OnMouseUp(*this, *Event);
}

void TQNPaintBox::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // With no double-click callback the base class handles the event, which treats it as another
    // press.
    if (OnDblClick)
        OnDblClick(*this, *Event);
    else
        QWidget::mouseDoubleClickEvent(Event);
}

void TQNPaintBox::leaveEvent(QEvent* Event)
{
    if (OnMouseLeave)
        OnMouseLeave(*this);
    // The base runs in any case, after the callback.
    QWidget::leaveEvent(Event);
}
