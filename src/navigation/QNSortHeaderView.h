#pragma once
// A classic list header (TQNClassicHeaderView) that keeps a sort column and direction and draws
// the sort mark: a small triangle near the right edge of the sort column's cell, pointing up for
// an ascending sort and down for a descending one, in the window-text colour.
//
// A click on the sort column flips the direction, a click on another column sorts by it
// ascending; either way SortRequested tells the view's owner, which sorts its rows. The header
// sorts nothing itself. UI thread only.

#include "QNClassicListStyle.h"

class TQNSortHeaderView : public TQNClassicHeaderView {
    Q_OBJECT
public:
    explicit TQNSortHeaderView(QWidget* Parent = nullptr);

    int SortColumn() const { return mSortColumn; }
    Qt::SortOrder SortOrder() const { return mSortOrder; }
    // Sets the sort column and direction and repaints; no SortRequested.
    void SetSort(int AColumn, Qt::SortOrder AOrder);

signals:
    void SortRequested(int Column, Qt::SortOrder Order);

protected:
    void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override;

private:
    void HandleSectionClicked(int LogicalIndex);

    int mSortColumn = 0;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
};
