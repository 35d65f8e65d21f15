#pragma once
// A one-line label that shortens its text with an ellipsis where it does not fit (at the end,
// or in the middle for paths) and asks for no width of its own; text() stays whole. UI thread
// only.

#include <QLabel>

class TQNElidedLabel : public QLabel {
public:
    TQNElidedLabel(Qt::TextElideMode AMode, const QString& AText, QWidget* Parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    Qt::TextElideMode mMode;
};
