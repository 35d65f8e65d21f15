#pragma once
// A plain widget whose painting and mouse input are handed to its owner's callbacks: the
// painted parts of dialogs (colour fields, bars, swatches). Callbacks may be left empty.
// UI thread only.

#include <QWidget>

#include <functional>

class QMouseEvent;
class QPainter;

class TQNPaintBox : public QWidget {
    Q_OBJECT
public:
    using TPaintEvent = std::function<void(TQNPaintBox& Sender, QPainter& Canvas)>;
    using TMouseEvent = std::function<void(TQNPaintBox& Sender, QMouseEvent& Event)>;

    explicit TQNPaintBox(QWidget* Parent = nullptr);

    TPaintEvent OnPaint;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    // Without it a double click is a second press, as for any widget.
    TMouseEvent OnDblClick;
    std::function<void(TQNPaintBox& Sender)> OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
};
