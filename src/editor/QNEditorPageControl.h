#pragma once
// The editor's tab control: flat tabs it draws itself (the active one outlined, with a bar at
// its top), a close glyph on the active tab, a tab's full caption as tooltip only when the
// caption is cut off, and a pop-up menu for the tabs. Asking whether to save before closing is
// not its business: it only reports which tab the user wants closed (OnCloseTab).
//
// Colours given as invalid QColors follow the palette (the defaults): active border and top bar
// Highlight, active background Base, other tabs Button, text WindowText. UI thread only.

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

class TQNEditorPageControl;

// The close glyph: a small button over the active tab's close rectangle that closes the tab
// when the left button is pressed and released on it.
class TQNEditorTabCloseButton : public QWidget {
    Q_OBJECT
public:
    explicit TQNEditorTabCloseButton(QWidget* Parent = nullptr);

    TQNEditorPageControl* OwnerPageControl() const { return mOwnerPageControl; }
    void SetOwnerPageControl(TQNEditorPageControl* Value) { mOwnerPageControl = Value; }
    bool MouseDown() const { return bMouseDown; }
    void SetColor(const QColor& Value);
    QColor Color() const { return mColor; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    QPointer<TQNEditorPageControl> mOwnerPageControl;
    QColor mColor;
    bool bMouseDown = false;
};

// The tab row; draws the tabs and sizes them with the control's padding.
class TQNEditorTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TQNEditorTabBar(TQNEditorPageControl& Owner);

protected:
    QSize tabSizeHint(int Index) const override;
    QSize minimumTabSizeHint(int Index) const override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    bool event(QEvent* Event) override;
    void tabLayoutChange() override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    TQNEditorPageControl& mOwner;
};

class TQNEditorPageControl : public QTabWidget {
    Q_OBJECT
public:
    using TQNEditorPageCloseEvent = std::function<void(TQNEditorPageControl& Sender, int ATabIndex)>;

    // Padding the tab row gives each tab around its caption.
    static constexpr int TabHorizontalPadding = 24;
    static constexpr int TabVerticalPadding = 3;

    explicit TQNEditorPageControl(QWidget* Parent = nullptr);

    QColor ActiveBorderColor() const;
    void SetActiveBorderColor(const QColor& Value);
    QColor ActiveTopLineColor() const;
    void SetActiveTopLineColor(const QColor& Value);
    QColor ActiveBackgroundColor() const;
    void SetActiveBackgroundColor(const QColor& Value);
    QColor InactiveBackgroundColor() const;
    void SetInactiveBackgroundColor(const QColor& Value);
    QColor TextColor() const;
    void SetTextColor(const QColor& Value);
    int CloseButtonSize() const { return mCloseButtonSize; }
    void SetCloseButtonSize(int Value);
    int CloseButtonRightPadding() const { return mCloseButtonRightPadding; }
    void SetCloseButtonRightPadding(int Value);
    int TextHorizontalPadding() const { return mTextHorizontalPadding; }
    void SetTextHorizontalPadding(int Value);
    // A fixed width for every tab; 0 (the default) makes each tab as wide as its caption needs.
    int TabWidth() const { return mTabWidth; }
    void SetTabWidth(int Value);

    // The user asked to close the tab (glyph or a click on the active tab's close rectangle).
    TQNEditorPageCloseEvent OnCloseTab() const { return mOnCloseTab; }
    void SetOnCloseTab(TQNEditorPageCloseEvent Value) { mOnCloseTab = std::move(Value); }
    // Shown on a right click on the tab row or an empty part of the control; borrowed.
    QMenu* PopupMenu() const { return mPopupMenu; }
    void SetPopupMenu(QMenu* Value) { mPopupMenu = Value; }

    // Takes the font when given and restores the editor tab style (own drawing, tooltips for
    // clipped captions, tabs as wide as their captions), then places the glyph and repaints.
    void ConfigureDefaultEditorStyle(const QFont* AFont);

    // Geometry in tab-row coordinates. The close rectangle is empty for any tab but the active
    // one and when the tab is too narrow for it.
    static QRect CloseButtonRectFor(const QRect& TabRect, bool bActive, int ButtonSize, int RightPadding);
    static QRect TextRectFor(const QRect& TabRect, bool bActive, const QRect& CloseRect, int HorizontalPadding);
    QRect CloseButtonRect(int ATabIndex) const;
    QRect TabTextRect(int ATabIndex) const;
    // The caption is wider than the tab's text rectangle.
    bool IsCaptionClipped(int ATabIndex) const;
    // The tooltip shown over the tab: its full caption when clipped, else empty.
    QString TabHint(int ATabIndex) const;

    TQNEditorTabCloseButton* CloseButton() const { return mCloseButton; }
    // The tab the glyph belongs to; -1 while it is hidden.
    int CloseButtonTabIndex() const { return mCloseButtonTabIndex; }
    // Fires OnCloseTab for a valid index; what the glyph calls.
    void RequestCloseTab(int ATabIndex);
    // Puts the glyph on the active tab, or hides it when there is none or it does not fit.
    void PlaceCloseButton();
    bool IsActiveTab(int ATabIndex) const;

protected:
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    QColor Resolved(const QColor& Value, QPalette::ColorRole Role) const;

    TQNEditorTabBar* mTabBar = nullptr;
    TQNEditorTabCloseButton* mCloseButton = nullptr;
    int mCloseButtonTabIndex = -1;
    QColor mActiveBorderColor;
    QColor mActiveTopLineColor;
    QColor mActiveBackgroundColor;
    QColor mInactiveBackgroundColor;
    QColor mTextColor;
    int mCloseButtonSize = 13;
    int mCloseButtonRightPadding = 6;
    int mTextHorizontalPadding = 8;
    int mTabWidth = 0;
    TQNEditorPageCloseEvent mOnCloseTab;
    QPointer<QMenu> mPopupMenu;
};
