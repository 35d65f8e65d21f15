/*
 * Implements a tree view header that keeps its own column table. The header copies each column's
 * width onto the sections the model creates, holds widths the user drags between their limits and
 * tracks the section being pressed for drawing. The constructor's connections drive it: new
 * sections from the model go through ApplyWidths, and every resize goes through HoldInLimits,
 * which writes the held width back into mColumns.
 */
#include "QNConversationEventListHeader.h"

#include "QNConversationEventListRenderer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>

#include <algorithm>

TQNConversationEventListHeader::TQNConversationEventListHeader(QWidget* Parent) : QHeaderView(Qt::Horizontal, Parent)
{
    setHighlightSections(false);
    // Only the newly added section indices take the column widths, so existing sections keep their
    // sizes.
    connect(this, &QHeaderView::sectionCountChanged, this, [this](int AOldCount, int ANewCount) {
        if (ANewCount > AOldCount)
            ApplyWidths(AOldCount, ANewCount - 1);
    });
    // Every resize, whether from a drag or from code, passes through HoldInLimits.
    connect(this, &QHeaderView::sectionResized, this,
            [this](int ALogicalIndex, int, int ANewSize) { HoldInLimits(ALogicalIndex, ANewSize); });
}

void TQNConversationEventListHeader::SetColumns(std::vector<TQNEventListColumn> AColumns)
{
    mColumns = std::move(AColumns);
    // With no sections, count() - 1 is -1, and ApplyWidths then does nothing.
    ApplyWidths(0, count() - 1);
    viewport()->update();
}

int TQNConversationEventListHeader::ColumnWidth(int AColumn) const
{
    if (AColumn < 0 || AColumn >= ColumnCount())
        return -1;
    // Columns the model does not provide report the width stored in the table.
    return AColumn < count() ? sectionSize(AColumn) : mColumns[size_t(AColumn)].Width;
}

void TQNConversationEventListHeader::SetHeaderHeight(int AValue)
{
    // Negative heights become 0, and updateGeometry makes the view lay out the header again.
    mHeaderHeight = std::max(0, AValue);
    updateGeometry();
}

QSize TQNConversationEventListHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(mHeaderHeight);
    return size;
}

void TQNConversationEventListHeader::reset()
{
    QHeaderView::reset();
    ApplyWidths(0, count() - 1); // sections made anew start at the default size
}

void TQNConversationEventListHeader::ApplyWidths(int AFirst, int ALast)
{
    // Sections beyond the column table keep the size QHeaderView gave them.
    const int last = std::min(ALast, ColumnCount() - 1);
    for (int column = std::max(0, AFirst); column <= last; ++column)
        resizeSection(column, mColumns[size_t(column)].Width);
}

void TQNConversationEventListHeader::HoldInLimits(int ALogicalIndex, int ANewSize)
{
    if (ALogicalIndex < 0 || ALogicalIndex >= ColumnCount())
        return;
    // The stretched last section is sized by the view; holding it would fight the stretch.
    if (stretchLastSection() && ALogicalIndex == count() - 1)
        return;
    TQNEventListColumn& column = mColumns[size_t(ALogicalIndex)];
    // The upper bound is raised to MinWidth so that std::clamp always gets lo <= hi; for example,
    // Min 50 and Max 0 fix the width at 50. With Min 40 and Max 200, a drag to 300 is held at 200.
    const int held = std::clamp(ANewSize, column.MinWidth, std::max(column.MinWidth, column.MaxWidth));
    // Remembered, so that the width outlives the model's resets and a new model.
    column.Width = held;
    // This resizeSection emits sectionResized again, but the new size already lies within the
    // limits, so the second pass makes no further resize.
    if (held != ANewSize)
        resizeSection(ALogicalIndex, held);
}

const QTreeView* TQNConversationEventListHeader::Tree() const
{
    // Gives nullptr when the parent is not a QTreeView, and DrawHeader receives that value
    // unchanged.
    return qobject_cast<const QTreeView*>(parentWidget());
}

void TQNConversationEventListHeader::paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const
{
    TQNConversationEventListRenderer::DrawHeader(Tree(), Painter, LogicalIndex, Rect, LogicalIndex == mPressedSection);
}

void TQNConversationEventListHeader::mousePressEvent(QMouseEvent* Event)
{
    // A press on a section's edge starts a resize, not a click.
    if (Event->button() == Qt::LeftButton && sectionsClickable() && cursor().shape() != Qt::SplitHCursor) {
        // logicalIndexAt gives -1 for a point past the last section, which draws no section as
        // pressed.
        mPressedSection = logicalIndexAt(Event->position().toPoint());
        viewport()->update();
    }
    QHeaderView::mousePressEvent(Event);
}

void TQNConversationEventListHeader::mouseReleaseEvent(QMouseEvent* Event)
{
    // The pressed state is cleared on any release, whether or not it lands on the same section.
    if (mPressedSection >= 0) {
        mPressedSection = -1;
        viewport()->update();
    }
    QHeaderView::mouseReleaseEvent(Event);
}
