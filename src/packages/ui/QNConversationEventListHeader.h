#pragma once
// The header of the conversation event list. A tree view's sections come from its model, but
// the event list has its columns whatever model the browser gives it: the header keeps the
// column table itself (caption, width, minimum and maximum width), sizes every section the
// model brings to its column's width, holds a section the user drags between its limits and
// remembers the width (a model reset or a new model keeps it), draws its sections with the
// renderer's DrawHeader and stretches the last one over the rest of the view. UI thread only.

#include <QHeaderView>
#include <QString>

#include <vector>

class QTreeView;

struct TQNEventListColumn {
    QString Caption;
    int Width = 0;
    int MinWidth = 0;
    int MaxWidth = 0;
};

class TQNConversationEventListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TQNConversationEventListHeader(QWidget* Parent = nullptr);

    // Replaces the columns; sections already there take the new widths.
    void SetColumns(std::vector<TQNEventListColumn> AColumns);
    const std::vector<TQNEventListColumn>& Columns() const { return mColumns; }
    int ColumnCount() const { return int(mColumns.size()); }
    // The column's current width: its section's size while the model gives that section,
    // else its last width. -1 for a column outside the table.
    int ColumnWidth(int AColumn) const;

    // The height the view leaves for the header.
    int HeaderHeight() const { return mHeaderHeight; }
    void SetHeaderHeight(int AValue);
    QSize sizeHint() const override;

    // The section drawn pressed; -1 for none.
    int PressedSection() const { return mPressedSection; }

    void reset() override;

protected:
    void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void ApplyWidths(int AFirst, int ALast);
    void HoldInLimits(int ALogicalIndex, int ANewSize);
    const QTreeView* Tree() const;

    std::vector<TQNEventListColumn> mColumns;
    int mHeaderHeight = 20;
    int mPressedSection = -1;
};
