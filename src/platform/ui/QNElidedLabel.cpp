/*
 * Draws the label's text elided to the contents width in the chosen mode, while both size hints
 * report zero width so a layout can shrink it freely.
 */
#include "QNElidedLabel.h"

#include <QPainter>

TQNElidedLabel::TQNElidedLabel(Qt::TextElideMode AMode, const QString& AText, QWidget* Parent)
    : QLabel(AText, Parent), mMode(AMode)
{
}

QSize TQNElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QSize TQNElidedLabel::sizeHint() const
{
    return {0, QLabel::sizeHint().height()};
}

void TQNElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    // The elided text is drawn as a single line.
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), mMode, area.width()));
}
