/*
 * Paints the Sounds tab's cells and supplies the button geometry that the mouse handling shares.
 * paint looks up the node, and for sound rows the list item, through the model, and lets
 * QNClassicListPaintCell draw the cell. It then either draws the two buttons in the Actions
 * column, or lays out the elided text, the playback bar behind it, the search marks and the text.
 * Playback, pressing and search are all read from the TQNGameSoundPaintState the delegate points
 * to, so the tab changes that state and repaints. The free functions take only the cell rectangle,
 * so painting and hit testing compute the same rectangles.
 */
#include "QNGameSoundTreeDelegate.h"

#include "QNClassicEdge.h"
#include "QNGameSoundTreeModel.h"
#include "QNClassicListStyle.h"
#include "uFrmResourceBrowser.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

// Two buttons and the gap between them make 44 pixels, the width that the horizontal margin
// centres.
constexpr int kButtonSize = 20;
constexpr int kButtonGap = 4;
constexpr int kButtonsWidth = 2 * kButtonSize + kButtonGap;
// The text's inset from the cell in column 0, where the playback bar lies.
constexpr int kTextInset = 4;

const QColor kHighlightColor(255, 232, 112);
const QColor kBarColorSelected(112, 176, 232);
const QColor kBarColor(160, 196, 232);
const QColor kNavy(0, 0, 128);
const QColor kButtonFace(0xD4, 0xD0, 0xC8);
const QColor kGrayText(0x80, 0x80, 0x80);
constexpr char16_t kPlayGlyph = 0x25B6;
constexpr char16_t kPauseGlyph = 0x23F8;
constexpr char16_t kStopGlyph = 0x25A0;

// A cell counts as selected when it or its whole row is selected; without a view or a selection
// model it never is.
bool IsRowSelected(const QAbstractItemView* Tree, const QModelIndex& Index)
{
    const QItemSelectionModel* selection = Tree ? Tree->selectionModel() : nullptr;
    return selection && (selection->isSelected(Index) || selection->isRowSelected(Index.row(), Index.parent()));
}

// Compares references ignoring case. An empty A matches nothing, so an idle state (empty
// PlayingReference or PressedReference) marks no row.
bool SameReference(const QString& A, const QString& B)
{
    return !A.isEmpty() && A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

QRect QNSoundActionButtonRect(const QRect& ACellRect, TQNGameSoundActionButton AButton)
{
    if (AButton == ugsabNone)
        return QRect();
    // The margins centre the pair. For a 60 x 22 cell, marginX = (60 - 44) / 2 = 8 and marginY =
    // 1, so Play starts 8 pixels in and Stop at 8 + 24 = 32. A cell narrower than 48 pixels still
    // gets the 2-pixel margin, and the buttons run past its right edge.
    const int marginX = std::max((ACellRect.width() - kButtonsWidth) / 2, 2);
    const int marginY = std::max((ACellRect.height() - kButtonSize) / 2, 1);
    int left = ACellRect.left() + marginX;
    if (AButton == ugsabStop)
        left += kButtonSize + kButtonGap;
    return QRect(left, ACellRect.top() + marginY, kButtonSize, kButtonSize);
}

TQNGameSoundActionButton QNSoundActionButtonAtPoint(const QRect& ACellRect, const QPoint& APoint)
{
    // Uses the same rectangles as the painting, so a click lands on the button drawn there.
    for (TQNGameSoundActionButton button : {ugsabPlayPause, ugsabStop}) {
        const QRect rect = QNSoundActionButtonRect(ACellRect, button);
        if (!rect.isEmpty() && rect.contains(APoint))
            return button;
    }
    return ugsabNone;
}

bool QNSoundActionButtonEnabled(const TQNGameSoundPaintState& AState, const TQNGameSoundListItem* AItem,
                                TQNGameSoundActionButton AButton)
{
    if (!AItem || AButton == ugsabNone)
        return false;
    // Play/Pause is always enabled on a sound row; Stop only on the row whose reference is playing
    // or paused.
    return AButton == ugsabPlayPause || SameReference(AState.PlayingReference, AItem->Reference);
}

QRect QNSoundPlaybackProgressRect(const TQNGameSoundPaintState& AState, const TQNGameSoundListItem* AItem,
                                  const QRect& ATextRect)
{
    if (!AItem || !SameReference(AState.PlayingReference, AItem->Reference) || ATextRect.isEmpty())
        return QRect();
    // Clamping guards the division: a maximum below 1 counts as 1, and the position is kept within
    // 0..maximum.
    const int maximum = std::max(AState.ProgressMax, 1);
    const int position = std::clamp(AState.ProgressPosition, 0, maximum);
    if (position == 0)
        return QRect();
    QRect bar = ATextRect;
    // Computed in 64 bits so that width x position cannot overflow. For a 200-pixel rectangle at
    // 250 of 1000 the bar is 50 pixels wide, with its right edge at left + 49.
    const qint64 width = qint64(ATextRect.width()) * position / maximum;
    bar.setRight(std::min(ATextRect.right(), ATextRect.left() + int(width) - 1));
    // One pixel comes off the top and the bottom; a rectangle too low for that comes back empty.
    bar.adjust(0, 1, 0, -1);
    return bar.isEmpty() ? QRect() : bar;
}

QString QNSoundActionButtonGlyph(const TQNGameSoundPaintState& AState, const TQNGameSoundListItem* AItem,
                                 TQNGameSoundActionButton AButton)
{
    if (AButton == ugsabStop)
        return QString(QChar(kStopGlyph));
    // A paused playing row, like every other row, shows the play glyph.
    if (AItem && SameReference(AState.PlayingReference, AItem->Reference) && !AState.bPaused)
        return QString(QChar(kPauseGlyph));
    return QString(QChar(kPlayGlyph));
}

// ---------------------------------------------------------------------------------------------

TQNGameSoundTreeDelegate::TQNGameSoundTreeDelegate(const TQNGameSoundTreeModel* AModel,
                                                   const TQNGameSoundPaintState* AState, QObject* AParent)
    : QStyledItemDelegate(AParent), mModel(AModel), mState(AState)
{
}

QFont TQNGameSoundTreeDelegate::CellFont(const QAbstractItemView* Tree, const QModelIndex& Index) const
{
    QFont font = Tree->font();
    const TQNGameSoundTreeNode* node = mModel->NodeAt(Index);
    // Bold for the Bytes column and for package and group rows. helpEvent measures with this same
    // font, so its cut-off test matches what is painted.
    font.setBold(Index.column() == gscBytes || (node && node->Kind != ugstnkSound));
    return font;
}

void TQNGameSoundTreeDelegate::DrawSearchHighlight(QPainter& Painter, const QString& AText,
                                                   const QRect& ATextRect) const
{
    if (mState->Search.IsEmpty() || AText.isEmpty() || ATextRect.width() <= 0)
        return;
    const QFontMetrics metrics(Painter.font());
    // The lower-cased copy is made once per call, so each FindMatchInText in the loop compares
    // without folding again.
    const QString lower = AText.toLower();
    qsizetype from = 0;
    qsizetype start = 0;
    qsizetype length = 0;
    while (mState->Search.FindMatchInText(AText, lower, from, start, length)) {
        // Match positions come from the widths of the text before the match and of the match
        // itself, measured with the painter's font, so they line up with drawText on the same
        // text.
        const int left = ATextRect.left() + metrics.horizontalAdvance(AText.left(start));
        const int right = std::min(ATextRect.right(), left + metrics.horizontalAdvance(AText.mid(start, length)));
        const QRect mark =
            QRect(QPoint(left, ATextRect.top()), QPoint(right, ATextRect.bottom())).adjusted(-2, 1, 2, -1);
        if (!mark.isEmpty())
            Painter.fillRect(mark, kHighlightColor);
        // The next search starts at least one character past this match, so an empty-length match
        // cannot repeat forever.
        from = start + std::max<qsizetype>(length, 1);
    }
}

void TQNGameSoundTreeDelegate::DrawActionButtons(QPainter& Painter, const QAbstractItemView* Tree,
                                                 const QRect& ACellRect, const TQNGameSoundListItem* AItem) const
{
    QFont font = Tree->font();
    font.setBold(true);
    Painter.setFont(font);
    for (TQNGameSoundActionButton button : {ugsabPlayPause, ugsabStop}) {
        const QRect rect = QNSoundActionButtonRect(ACellRect, button);
        // Only the held button of the pressed row is drawn sunk, with its face shifted one pixel
        // right and down.
        const bool bPressed =
            SameReference(mState->PressedReference, AItem->Reference) && mState->PressedButton == button;
        Painter.fillRect(rect, kButtonFace);
        QNDrawClassicEdge(Painter, rect, bPressed);
        const QColor color = QNSoundActionButtonEnabled(*mState, AItem, button) ? QColor(Qt::black) : kGrayText;
        const QRect face = bPressed ? rect.translated(1, 1) : rect;
        const QString glyph = QNSoundActionButtonGlyph(*mState, AItem, button);
        if (glyph.at(0).unicode() == kPauseGlyph && !QFontMetrics(font).inFont(glyph.at(0))) {
            // Many fonts lack the pause sign: two bars in its place.
            const QPoint c = face.center();
            Painter.fillRect(QRect(c.x() - 3, c.y() - 4, 2, 9), color);
            Painter.fillRect(QRect(c.x() + 1, c.y() - 4, 2, 9), color);
            continue;
        }
        Painter.setPen(color);
        Painter.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, glyph);
    }
}

void TQNGameSoundTreeDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                     const QModelIndex& Index) const
{
    const auto* tree = qobject_cast<const QAbstractItemView*>(Option.widget);
    const TQNGameSoundTreeNode* node = mModel->NodeAt(Index);
    // Nothing is drawn without an item view as the painting widget, or for an index with no node.
    if (!tree || !node)
        return;
    // Pen, font and clip change below, so both return paths restore the saved painter state.
    Painter->save();
    QRect content = Option.rect;
    QNClassicListPaintCell(tree, Painter, Index, Option.rect, content);
    const TQNGameSoundListItem* item = mModel->SoundItemAt(Index);
    // The Actions cell holds only the buttons, and only on sound rows; package and group rows keep
    // just the cell background there.
    if (Index.column() == gscActions) {
        if (item)
            DrawActionButtons(*Painter, tree, Option.rect, item);
        Painter->restore();
        return;
    }
    const bool bSelected = IsRowSelected(tree, Index);
    Painter->setFont(CellFont(tree, Index));
    const QFontMetrics metrics(Painter->font());
    const QString text = mModel->CellText(Index);
    const int alignment = (Index.column() == gscBytes ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    // The text is elided to the content width; a negative width counts as 0.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(content.width(), 0));
    QRect textRect = content;
    // Right-aligned text starts where its elided width ends at content's right. For example, right
    // 199 and width 50 give left 150, so the highlight is measured from where the text really
    // begins.
    if (alignment & Qt::AlignRight)
        textRect.setLeft(content.right() - metrics.horizontalAdvance(shown) + 1);

    QRect bar;
    if (Index.column() == gscSound && item) {
        // The bar spans the whole cell less kTextInset on each side, not the text area, and
        // appears only on sound rows in the Sound column.
        const QRect barRect(Option.rect.left() + kTextInset, Option.rect.top(), Option.rect.width() - 2 * kTextInset,
                            Option.rect.height());
        bar = QNSoundPlaybackProgressRect(*mState, item, barRect);
        if (!bar.isEmpty())
            Painter->fillRect(bar, bSelected ? kBarColorSelected : kBarColor);
    }
    // The marks lie under the text, so they are drawn before it.
    DrawSearchHighlight(*Painter, text, textRect);

    QNClassicListPaintText(tree, Painter, Index);
    // Navy applies only to unselected rows: group rows in the Sound and Group columns, and a sound
    // row's Group cell when its group is not blank; the "<Root>" text keeps the default pen.
    if (!bSelected) {
        const bool bGroupText = node->Kind == ugstnkGroup && (Index.column() == gscSound || Index.column() == gscGroup);
        const bool bSoundGroup =
            node->Kind == ugstnkSound && Index.column() == gscGroup && !node->GroupName.trimmed().isEmpty();
        if (bGroupText || bSoundGroup)
            Painter->setPen(kNavy);
    }
    Painter->drawText(content, alignment | Qt::TextSingleLine, shown);
    // Clipped to the bar, the bar, the marks and the text are painted a second time, so only the
    // part of the text over the bar changes pen.
    if (!bar.isEmpty() && bSelected) {
        // Over the bar the selected row's text stays black, as on the bar of an unselected row.
        Painter->setClipRect(bar);
        Painter->fillRect(bar, kBarColorSelected);
        DrawSearchHighlight(*Painter, text, textRect);
        Painter->setPen(Qt::black);
        Painter->drawText(content, alignment | Qt::TextSingleLine, shown);
    }
    Painter->restore();
}

QSize TQNGameSoundTreeDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    QSize size = QStyledItemDelegate::sizeHint(Option, Index);
    // Every row has the same fixed height, whatever the style's hint.
    size.setHeight(QNClassicListRowHeight);
    return size;
}

bool TQNGameSoundTreeDelegate::helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                                         const QModelIndex& Index)
{
    if (!Event || !View || Event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(Event, View, Option, Index);
    const QString text = mModel->CellText(Index);
    const QFontMetrics metrics(CellFont(View, Index));
    // A tool tip appears only when the text is wider than the cell less its two margins; an empty
    // or fitting text hides any tip already shown.
    if (!text.isEmpty() && metrics.horizontalAdvance(text) > Option.rect.width() - 2 * QNClassicListCellMargin)
        QToolTip::showText(Event->globalPos(), text, View->viewport(), Option.rect);
    else
        QToolTip::hideText();
    // Tool tip events are always consumed, so the base class never shows a tip of its own.
    return true;
}
