#pragma once
// The in-file find panel: one strip of controls designed on the main window (search field,
// Match case, Whole word, Prev, Next, close glyph), moved at run time to the bottom of the
// editor host that asks for it, searching that host's editor forward or backward with one
// wrap-around. TQNCodeSearchCloseButton, the panel's painted close glyph, serves other panels
// the same way.
//
// Ownership: the controls are borrowed from their window (a control that goes first is
// forgotten); the close glyph the controller makes is its own. The controller keeps an editor
// only while the panel is shown and puts the panel back where it was designed when it hides or
// goes. UI thread only.

#include "QNCodeEditor.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QLineEdit;

class TQNCodeSearchCloseButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultSize = 20;

    explicit TQNCodeSearchCloseButton(QWidget* Parent = nullptr);

    bool MouseDown() const { return bMouseDown; }
    bool MouseInside() const { return bMouseInside; }
    QSize sizeHint() const override { return {DefaultSize, DefaultSize}; }

signals:
    // The left button went up inside the enabled glyph after going down on it.
    void Clicked();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    bool bMouseDown = false;
    bool bMouseInside = false;
};

class TQNEditorCodeSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPanelHeight = 32;
    // The search field's colour after a search that found nothing (a light pink).
    static QColor NotFoundColor() { return QColor(255, 230, 230); }

    using TQNCodeSearchVisibilityChangedEvent = std::function<void(TQNEditorCodeSearch& Sender, bool bVisible)>;

    explicit TQNEditorCodeSearch(QObject* AOwner = nullptr);
    // Puts the panel back where it was designed and frees the close glyph.
    ~TQNEditorCodeSearch() override;

    // Takes the panel's controls (any may be nullptr; without a panel and a search field the
    // controller stays unusable). A close button becomes a painted glyph in its place that
    // runs the button's click handlers, or hides the panel when the button has none.
    void Install(QWidget* APanel, QLineEdit* ASearchEdit, QCheckBox* AMatchCaseCheckBox, QCheckBox* AWholeWordCheckBox,
                 QAbstractButton* APreviousButton, QAbstractButton* ANextButton, QAbstractButton* ACloseButton);

    // Shows the panel at the bottom of AHost for AEditor, with the selection (one line) or
    // the word at the cursor as search text, and focuses the search field.
    void Activate(TQNCodeEditor* AEditor, QWidget* AHost);
    // Hides the panel when it is shown on AHost, else activates it there.
    void Toggle(TQNCodeEditor* AEditor, QWidget* AHost);
    // Puts the panel back, forgets host and editor and gives the editor the focus.
    void Hide();
    // Search with one wrap-around; a miss marks the search field and beeps. Nothing for an
    // empty search text.
    void FindNext();
    void FindPrevious();
    bool IsVisible() const;
    bool IsUsingHost(const QWidget* AHost) const;

    QWidget* Panel() const { return mPanel; }
    TQNCodeEditor* Editor() const { return mEditor; }
    QWidget* Host() const { return mHost; }
    TQNCodeSearchCloseButton* CloseButton() const { return mCloseButton; }
    bool Installed() const { return bInstalled; }
    void SetOnVisibilityChanged(TQNCodeSearchVisibilityChangedEvent Value) { mOnVisibilityChanged = std::move(Value); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildCloseButton(QAbstractButton* APlaceholder);
    void RunCloseClick();
    void RestorePanel();
    void Find(bool bBackwards);
    // One search from the caret; false without an editor, search text or text.
    bool TrySearch(bool bBackwards);
    void ResetSearchEditColor();
    void SetSearchEditColor(const QColor& Color);

    QPointer<TQNCodeEditor> mEditor;
    QPointer<QWidget> mHost;
    QPointer<QWidget> mDesignParent;
    QRect mPanelDesignBounds;
    QPointer<QWidget> mPanel;
    QPointer<QLineEdit> mSearchEdit;
    QPointer<QCheckBox> mMatchCaseCheckBox;
    QPointer<QCheckBox> mWholeWordCheckBox;
    QPointer<QAbstractButton> mPreviousButton;
    QPointer<QAbstractButton> mNextButton;
    QPointer<QAbstractButton> mCloseButtonPlaceholder;
    QPointer<TQNCodeSearchCloseButton> mCloseButton;
    TQNCodeSearchVisibilityChangedEvent mOnVisibilityChanged;
    bool bInstalled = false;
};
