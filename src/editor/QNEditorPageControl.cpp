/*
 * Draws an editor tab row itself and keeps one close glyph over the active tab. The page control
 * installs its own tab bar and creates a single close button as a child of that bar.
 * PlaceCloseButton moves or hides the glyph whenever the layout can change: a new current tab, tab
 * layout, a resize or show of the bar, a resize of the control, and the colour, size and padding
 * setters. Painting, hit testing, tooltips and glyph placement all get their geometry from the two
 * static helpers CloseButtonRectFor and TextRectFor, so the caption, the glyph and the click area
 * line up. Every close request goes through RequestCloseTab, which only reports the tab to
 * OnCloseTab.
 */
#include "QNEditorPageControl.h"

#include "QNClassicEdge.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// Inset of the caption from the top and bottom of a tab; the active tab's bar takes 3 more.
constexpr int TextVerticalInset = 3;
// The active tab's caption starts 3 pixels lower to clear its bar: for a tab whose top is 0, an
// inactive caption starts at 3 and an active one at 6.
constexpr int ActiveBarExtraInset = 3;
// Gap between the caption and the close glyph.
constexpr int TextToCloseGap = 6;
// The active tab's bar: from 1 pixel below the top, 3 pixels high, 1 pixel in at the sides.
constexpr int ActiveBarTop = 1;
// Exclusive: the bar fills the rows from top+1 to top+3 inclusive, which gives its 3 pixels.
constexpr int ActiveBarBottom = 4;
// Room the active tab's bar needs above the caption beyond the padding.
constexpr int ActiveBarRoom = 6;

} // namespace

// ---- close glyph ----------------------------------------------------------------------------

TQNEditorTabCloseButton::TQNEditorTabCloseButton(QWidget* Parent) : QWidget(Parent)
{
    // 13 matches the control's default mCloseButtonSize; SetCloseButtonSize resizes the glyph
    // later.
    setFixedSize(13, 13);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    // paintEvent fills the whole rectangle itself, so Qt does not need to erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(QString());
}

void TQNEditorTabCloseButton::SetColor(const QColor& Value)
{
    mColor = Value;
    update();
}

void TQNEditorTabCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The active tab's background, which PlaceCloseButton passes in through SetColor, lets the
    // glyph blend into its tab; Base is used until a colour is set.
    painter.fillRect(rect(), mColor.isValid() ? mColor : palette().color(QPalette::Base));
    QNDrawClassicCloseButton(painter, rect().adjusted(1, 1, -1, -1), bMouseDown, isEnabled(), palette());
}

void TQNEditorTabCloseButton::mousePressEvent(QMouseEvent* Event)
{
    // Only the left button gives the pressed look; any other press is still accepted below.
    if (Event->button() == Qt::LeftButton) {
        bMouseDown = true;
        update();
    }
    // Every press is accepted so that it does not pass on to the tab bar underneath.
    Event->accept();
}

void TQNEditorTabCloseButton::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    const bool bWasDown = bMouseDown;
    bMouseDown = false;
    update();
    Event->accept();
    // The tab closes only when the press began on the glyph and the release lands inside it, so
    // dragging off and letting go cancels. The index comes from PlaceCloseButton, and
    // RequestCloseTab ignores -1.
    if (bWasDown && rect().contains(Event->position().toPoint()) && mOwnerPageControl)
        mOwnerPageControl->RequestCloseTab(mOwnerPageControl->CloseButtonTabIndex());
}

void TQNEditorTabCloseButton::leaveEvent(QEvent* Event)
{
    // Leaving while pressed drops the pressed look and clears bMouseDown, so a later release
    // closes nothing.
    if (bMouseDown) {
        bMouseDown = false;
        update();
    }
    QWidget::leaveEvent(Event);
}

// ---- tab row --------------------------------------------------------------------------------

TQNEditorTabBar::TQNEditorTabBar(TQNEditorPageControl& Owner) : QTabBar(&Owner), mOwner(Owner)
{
    // Tabs keep their size hints rather than stretching, and they are not elided by the bar;
    // scroll buttons appear when the row overflows.
    setExpanding(false);
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
}

QSize TQNEditorTabBar::tabSizeHint(int Index) const
{
    const QFontMetrics metrics(font());
    // A fixed TabWidth wins; otherwise the caption's advance plus 24 on each side, so a 100-pixel
    // caption gives a 148-pixel tab. The height adds 3 above and below plus 6 for the bar: a
    // 16-pixel font gives 28.
    const int width = mOwner.TabWidth() > 0
                          ? mOwner.TabWidth()
                          : metrics.horizontalAdvance(tabText(Index)) + 2 * TQNEditorPageControl::TabHorizontalPadding;
    return {width, metrics.height() + 2 * TQNEditorPageControl::TabVerticalPadding + ActiveBarRoom};
}

QSize TQNEditorTabBar::minimumTabSizeHint(int Index) const
{
    // The minimum equals the hint so Qt never squeezes tabs; an overflowing row scrolls instead.
    return tabSizeHint(Index);
}

void TQNEditorTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole row is painted here and QTabBar's own drawing is never called, so the style's tab
    // shapes do not appear.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setFont(font());
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        // A tab without a valid rectangle gets nothing drawn.
        if (!r.isValid())
            continue;
        const bool bActive = mOwner.IsActiveTab(i);
        painter.fillRect(r, bActive ? mOwner.ActiveBackgroundColor() : mOwner.InactiveBackgroundColor());
        painter.setBrush(Qt::NoBrush);
        if (bActive) {
            painter.setPen(mOwner.ActiveBorderColor());
            // A 1-pixel pen covers width+1 pixels, so shrinking by one keeps the outline inside
            // the tab.
            painter.drawRect(r.adjusted(0, 0, -1, -1));
            // The bar runs from (left+1, top+1) to (right-1, top+3), inside the outline.
            painter.fillRect(QRect(QPoint(r.left() + 1, r.top() + ActiveBarTop),
                                   QPoint(r.right() - 1, r.top() + ActiveBarBottom - 1)),
                             mOwner.ActiveTopLineColor());
        } else {
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
        const QRect textRect = mOwner.TabTextRect(i);
        painter.setPen(mOwner.TextColor());
        // The text rectangle already leaves out the glyph on the active tab, so eliding to its
        // width keeps the caption clear of it.
        const QString caption = painter.fontMetrics().elidedText(tabText(i), Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    }
}

void TQNEditorTabBar::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton) {
        const QPoint pos = Event->position().toPoint();
        const int index = tabAt(pos);
        // A press in the active tab's close rectangle that reaches the bar closes the tab at once
        // and is kept from QTabBar, so it neither switches tabs nor starts a drag.
        if (index >= 0 && mOwner.IsActiveTab(index) && mOwner.CloseButtonRect(index).contains(pos)) {
            Event->accept();
            mOwner.RequestCloseTab(index);
            return;
        }
    }
    QTabBar::mousePressEvent(Event);
}

bool TQNEditorTabBar::event(QEvent* Event)
{
    // A point over no tab gives -1; TabHint(-1) is empty, so any tooltip is hidden. Returning true
    // keeps QTabBar from showing a tab's own tooltip for an unclipped caption.
    if (Event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(Event);
        const int index = tabAt(help->pos());
        const QString hint = mOwner.TabHint(index);
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this, tabRect(index));
        return true;
    }
    return QTabBar::event(Event);
}

void TQNEditorTabBar::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    // The base class lays the tabs out first, so the glyph is placed on the new tab rectangles.
    mOwner.PlaceCloseButton();
}

void TQNEditorTabBar::resizeEvent(QResizeEvent* Event)
{
    QTabBar::resizeEvent(Event);
    mOwner.PlaceCloseButton();
}

void TQNEditorTabBar::showEvent(QShowEvent* Event)
{
    QTabBar::showEvent(Event);
    mOwner.PlaceCloseButton();
}

// ---- tab control ----------------------------------------------------------------------------

TQNEditorPageControl::TQNEditorPageControl(QWidget* Parent) : QTabWidget(Parent)
{
    mTabBar = new TQNEditorTabBar(*this);
    setTabBar(mTabBar);
    setDocumentMode(true);
    // As a child of the tab bar, the glyph uses tab-row coordinates, the same ones CloseButtonRect
    // returns.
    mCloseButton = new TQNEditorTabCloseButton(mTabBar);
    mCloseButton->SetOwnerPageControl(this);
    mCloseButton->hide();
    // The active outline and bar move with the current tab, so the whole row is repainted and not
    // just the glyph.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        PlaceCloseButton();
        mTabBar->update();
    });
    ConfigureDefaultEditorStyle(nullptr);
}

QColor TQNEditorPageControl::Resolved(const QColor& Value, QPalette::ColorRole Role) const
{
    // An invalid colour means "follow the palette" and takes the Active group's colour for that
    // role.
    return Value.isValid() ? Value : palette().color(QPalette::Active, Role);
}

QColor TQNEditorPageControl::ActiveBorderColor() const
{
    return Resolved(mActiveBorderColor, QPalette::Highlight);
}
void TQNEditorPageControl::SetActiveBorderColor(const QColor& Value)
{
    mActiveBorderColor = Value;
    mTabBar->update();
}
QColor TQNEditorPageControl::ActiveTopLineColor() const
{
    return Resolved(mActiveTopLineColor, QPalette::Highlight);
}
void TQNEditorPageControl::SetActiveTopLineColor(const QColor& Value)
{
    mActiveTopLineColor = Value;
    mTabBar->update();
}
QColor TQNEditorPageControl::ActiveBackgroundColor() const
{
    return Resolved(mActiveBackgroundColor, QPalette::Base);
}
void TQNEditorPageControl::SetActiveBackgroundColor(const QColor& Value)
{
    mActiveBackgroundColor = Value;
    // The glyph paints itself in the active background, so PlaceCloseButton passes the new colour
    // to it.
    PlaceCloseButton();
    mTabBar->update();
}
QColor TQNEditorPageControl::InactiveBackgroundColor() const
{
    return Resolved(mInactiveBackgroundColor, QPalette::Button);
}
void TQNEditorPageControl::SetInactiveBackgroundColor(const QColor& Value)
{
    mInactiveBackgroundColor = Value;
    mTabBar->update();
}
QColor TQNEditorPageControl::TextColor() const
{
    return Resolved(mTextColor, QPalette::WindowText);
}
void TQNEditorPageControl::SetTextColor(const QColor& Value)
{
    mTextColor = Value;
    mTabBar->update();
}
void TQNEditorPageControl::SetCloseButtonSize(int Value)
{
    // The size is at least 1 pixel; the glyph widget is resized to the same square.
    mCloseButtonSize = std::max(1, Value);
    mCloseButton->setFixedSize(mCloseButtonSize, mCloseButtonSize);
    PlaceCloseButton();
}
void TQNEditorPageControl::SetCloseButtonRightPadding(int Value)
{
    mCloseButtonRightPadding = std::max(0, Value);
    PlaceCloseButton();
}
void TQNEditorPageControl::SetTextHorizontalPadding(int Value)
{
    mTextHorizontalPadding = std::max(0, Value);
    mTabBar->update();
}

void TQNEditorPageControl::SetTabWidth(int Value)
{
    mTabWidth = std::max(0, Value);
    mTabBar->setElideMode(mTabBar->elideMode()); // lays the tabs out again
    PlaceCloseButton();
}

void TQNEditorPageControl::ConfigureDefaultEditorStyle(const QFont* AFont)
{
    if (AFont) {
        setFont(*AFont);
        mTabBar->setFont(*AFont);
    }
    setToolTip(QString());
    mTabBar->setExpanding(false);
    mTabBar->setElideMode(Qt::ElideNone);
    PlaceCloseButton();
    mTabBar->update();
}

QRect TQNEditorPageControl::CloseButtonRectFor(const QRect& TabRect, bool bActive, int ButtonSize, int RightPadding)
{
    if (!bActive)
        return {};
    // Right-aligned and vertically centred. Example: a tab at x 0, 148 wide and 28 high, with
    // padding 6 and size 13, gives left 129 and top (28-13)/2 = 7. A 20-wide tab gives left 1,
    // which is less than 0+6, so the result is empty.
    const int left = TabRect.left() + TabRect.width() - RightPadding - ButtonSize;
    if (left < TabRect.left() + RightPadding)
        return {};
    const int top = TabRect.top() + (TabRect.height() - ButtonSize) / 2;
    return {left, top, ButtonSize, ButtonSize};
}

QRect TQNEditorPageControl::TextRectFor(const QRect& TabRect, bool bActive, const QRect& CloseRect,
                                        int HorizontalPadding)
{
    int left = TabRect.left() + HorizontalPadding;
    // For the 148-wide tab with padding 8, the text spans 8 to 140.
    int right = TabRect.left() + TabRect.width() - HorizontalPadding; // exclusive
    int top = TabRect.top() + TextVerticalInset + (bActive ? ActiveBarExtraInset : 0);
    const int bottom = TabRect.top() + TabRect.height() - TextVerticalInset; // exclusive
    if (CloseRect.isValid())
        right = CloseRect.left() - TextToCloseGap;
    // A tab too narrow for its padding yields a zero width rather than a negative one; the height
    // is clamped the same way.
    right = std::max(right, left);
    return {left, top, right - left, std::max(0, bottom - top)};
}

bool TQNEditorPageControl::IsActiveTab(int ATabIndex) const
{
    return ATabIndex >= 0 && ATabIndex < count() && ATabIndex == currentIndex();
}

QRect TQNEditorPageControl::CloseButtonRect(int ATabIndex) const
{
    if (ATabIndex < 0 || ATabIndex >= count())
        return {};
    return CloseButtonRectFor(mTabBar->tabRect(ATabIndex), IsActiveTab(ATabIndex), mCloseButtonSize,
                              mCloseButtonRightPadding);
}

QRect TQNEditorPageControl::TabTextRect(int ATabIndex) const
{
    if (ATabIndex < 0 || ATabIndex >= count())
        return {};
    return TextRectFor(mTabBar->tabRect(ATabIndex), IsActiveTab(ATabIndex), CloseButtonRect(ATabIndex),
                       mTextHorizontalPadding);
}

bool TQNEditorPageControl::IsCaptionClipped(int ATabIndex) const
{
    if (ATabIndex < 0 || ATabIndex >= count())
        return false;
    // The tab bar's font metrics are used because the bar paints the caption in its own font.
    return mTabBar->fontMetrics().horizontalAdvance(tabText(ATabIndex)) > TabTextRect(ATabIndex).width();
}

QString TQNEditorPageControl::TabHint(int ATabIndex) const
{
    if (!IsCaptionClipped(ATabIndex))
        return {};
    const QString hint = tabToolTip(ATabIndex);
    // The full caption is used when the tab has no tooltip of its own.
    return hint.isEmpty() ? tabText(ATabIndex) : hint;
}

void TQNEditorPageControl::RequestCloseTab(int ATabIndex)
{
    // -1 (glyph hidden), any other out-of-range index and a missing handler all do nothing.
    if (ATabIndex >= 0 && ATabIndex < count() && mOnCloseTab)
        mOnCloseTab(*this, ATabIndex);
}

void TQNEditorPageControl::PlaceCloseButton()
{
    if (!mCloseButton)
        return;
    // currentIndex is -1 for an empty control; CloseButtonRect(-1) is then empty and the glyph
    // hides.
    const int active = currentIndex();
    const QRect closeRect = CloseButtonRect(active);
    if (active < 0 || !closeRect.isValid()) {
        mCloseButton->hide();
        mCloseButtonTabIndex = -1;
        return;
    }
    mCloseButtonTabIndex = active;
    mCloseButton->SetColor(ActiveBackgroundColor());
    mCloseButton->setGeometry(closeRect);
    mCloseButton->show();
    // raise keeps the glyph above the tab bar's other children.
    mCloseButton->raise();
    mCloseButton->update();
}

void TQNEditorPageControl::contextMenuEvent(QContextMenuEvent* Event)
{
    // With no menu the default handling runs; otherwise popup shows the menu without blocking.
    if (!mPopupMenu) {
        QTabWidget::contextMenuEvent(Event);
        return;
    }
    Event->accept();
    mPopupMenu->popup(Event->globalPos());
}

void TQNEditorPageControl::resizeEvent(QResizeEvent* Event)
{
    QTabWidget::resizeEvent(Event);
    // The tab row may have moved, so the glyph is placed again.
    PlaceCloseButton();
}
