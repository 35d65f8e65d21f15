/*
 * Adds sorting to the classic header. A click picks the sort column and direction, paintSection
 * draws a triangle in that column's cell, and SortRequested leaves the sorting to the view's
 * owner.
 */
#include "QNSortHeaderView.h"

#include <QPainter>
#include <QPolygon>

namespace {

// Distance of the mark's centre from the cell's right edge.
constexpr int MarkRightInset = 11;

} // namespace

TQNSortHeaderView::TQNSortHeaderView(QWidget* Parent) : TQNClassicHeaderView(Parent)
{
    // Qt's own indicator stays hidden, so only the painted triangle shows.
    setSortIndicatorShown(false);
    connect(this, &QHeaderView::sectionClicked, this, &TQNSortHeaderView::HandleSectionClicked);
}

void TQNSortHeaderView::SetSort(int AColumn, Qt::SortOrder AOrder)
{
    mSortColumn = AColumn;
    mSortOrder = AOrder;
    viewport()->update();
}

void TQNSortHeaderView::HandleSectionClicked(int LogicalIndex)
{
    if (LogicalIndex < 0)
        return;
    // Only a second click on an ascending column turns it descending. For example, column 2
    // ascending gives descending, while column 2 descending or any other column gives ascending.
    const Qt::SortOrder order =
        LogicalIndex == mSortColumn && mSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    SetSort(LogicalIndex, order);
    emit SortRequested(mSortColumn, mSortOrder);
}

void TQNSortHeaderView::paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const
{
    TQNClassicHeaderView::paintSection(Painter, Rect, LogicalIndex);
    if (LogicalIndex != mSortColumn || !Painter)
        return;
    const int x = Rect.right() + 1 - MarkRightInset;
    const int y = (Rect.top() + Rect.bottom() + 1) / 2;
    const QPolygon mark = mSortOrder == Qt::AscendingOrder
                              ? QPolygon({QPoint(x - 4, y + 2), QPoint(x + 4, y + 2), QPoint(x, y - 3)})
                              : QPolygon({QPoint(x - 4, y - 2), QPoint(x + 4, y - 2), QPoint(x, y + 3)});
    const QColor color = palette().color(QPalette::WindowText);
    // save and restore keep this pen, brush and render hint out of later sections.
    Painter->save();
    Painter->setRenderHint(QPainter::Antialiasing, false);
    Painter->setPen(color);
    Painter->setBrush(color);
    Painter->drawPolygon(mark);
    Painter->restore();
}
