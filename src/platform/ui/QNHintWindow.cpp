/*
 * Implements a hint window that takes neither focus nor mouse input and repaints only when a
 * colour really changes. ActivateHint sets the caption and geometry in one call. AttachToWindow
 * moves the window under another top-level while keeping its flags and visibility.
 */
#include "QNHintWindow.h"

#include <QPainter>

namespace {

constexpr Qt::WindowFlags HintWindowFlags =
    Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput;

} // namespace

TQNHintWindow::TQNHintWindow(QWidget* Parent) : QWidget(Parent, HintWindowFlags)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void TQNHintWindow::SetColor(const QColor& Value)
{
    if (mColor == Value)
        return;
    mColor = Value;
    update();
}

void TQNHintWindow::SetFontColor(const QColor& Value)
{
    if (mFontColor == Value)
        return;
    mFontColor = Value;
    update();
}

void TQNHintWindow::AttachToWindow(QWidget* Window)
{
    QWidget* top = Window ? Window->window() : nullptr;
    // Nothing to do when it already belongs to that top-level, or when Window lies inside this
    // hint.
    if (top == parentWidget() || top == this)
        return;
    const bool visible = isVisible();
    // setParent resets the window flags and hides the widget, so the flags are passed again and
    // the window is shown again if it was visible.
    setParent(top, HintWindowFlags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (visible)
        show();
}

void TQNHintWindow::ActivateHint(const QRect& Rect, const QString& Caption)
{
    mCaption = Caption;
    setGeometry(Rect);
    show();
    raise();
    update();
}

void TQNHintWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), mColor);
    painter.setPen(mFontColor);
    painter.setFont(font());
    // The caption is inset 4 pixels on the sides and 2 at the top and bottom, drawn on one line
    // and centred vertically.
    painter.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, mCaption);
}
