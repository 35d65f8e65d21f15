#pragma once
// A tooltip window of our own: a frameless Qt::ToolTip top-level that never takes the focus
// and lets the mouse through, shown at a rectangle in screen coordinates. The base draws its
// caption on its colour; subclasses paint what they like.
//
// Ownership: a plain widget; AttachToWindow makes it a child window of another top-level
// (which then frees it with itself). UI thread only.

#include <QColor>
#include <QString>
#include <QWidget>

class TQNHintWindow : public QWidget {
    Q_OBJECT
public:
    explicit TQNHintWindow(QWidget* Parent = nullptr);

    // Moves the window to Rect (screen coordinates), takes the caption and shows it on top
    // without activating it.
    void ActivateHint(const QRect& Rect, const QString& Caption);
    const QString& Caption() const { return mCaption; }
    const QColor& Color() const { return mColor; }
    void SetColor(const QColor& Value);
    // Text colour of the caption (a font has no colour of its own here).
    const QColor& FontColor() const { return mFontColor; }
    void SetFontColor(const QColor& Value);
    // Keeps the window above Window's top-level; nothing when it already is.
    void AttachToWindow(QWidget* Window);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QString mCaption;
    QColor mColor = QColor(255, 255, 225);
    QColor mFontColor = QColor(0, 0, 0);
};
