#pragma once
// The models and views of the browser's Conversations tab: the conversation tree's model over
// the logical tree (QNGameConversationTree.h), and the event list, a tree view whose rows are
// painted whole by the conversation event renderer through its delegate. UI thread only.

#include "QNConversationsReader.h"
#include "QNGameConversationTree.h"

#include <QAbstractItemModel>
#include <QList>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

// The conversation tree: one column, the node captions; package, mission and speaker rows bold.
// Owns the nodes.
class TQNGameConversationTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TQNGameConversationTreeModel(QObject* Parent = nullptr);
    ~TQNGameConversationTreeModel() override;

    // Replaces every node (a model reset).
    void SetNodes(TQNGameConversationTreeNodeList ANodes);
    const TQNGameConversationTreeNodeList& Nodes() const { return mNodes; }
    // The node of a row; nullptr for an invalid index.
    TQNGameConversationTreeNode* NodeAt(const QModelIndex& Index) const;
    QModelIndex IndexOf(const TQNGameConversationTreeNode* ANode) const;

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

private:
    TQNGameConversationTreeNodeList mNodes;
};

// The event list's rows: indexes into the browser's conversation rows, in four columns that
// show no text of their own (the renderer paints everything).
class TQNConversationEventListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TQNConversationEventListModel(QObject* Parent = nullptr);

    void SetItemIndexes(QList<int> AIndexes);
    const QList<int>& ItemIndexes() const { return mIndexes; }
    // The row list index of a row; -1 past the end or for an invalid index.
    int ItemIndexAt(const QModelIndex& Index) const;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

private:
    QList<int> mIndexes;
};

// The event list view: each row drawn whole by its TQNConversationEventDelegate, row heights
// measured again whenever the columns or the width change.
class TQNConversationEventListView : public QTreeView {
    Q_OBJECT
public:
    // The conversation row a view row shows (nullptr: drawn empty, default height), and
    // whether it is linked to the focused row.
    using TRowFunc = std::function<const TQNConversationScanItem*(const QModelIndex& Index)>;
    using TLinkedFunc = std::function<bool(const QModelIndex& Index)>;

    explicit TQNConversationEventListView(QWidget* Parent = nullptr);

    // Also installs the row delegate (after any set-up that put another one in).
    void SetRowSource(TRowFunc ARow, TLinkedFunc ALinked);
    // Rows are drawn empty from now on (the source is going away).
    void ClearRowSource();
    const TQNConversationScanItem* RowAt(const QModelIndex& Index) const;
    bool IsLinked(const QModelIndex& Index) const;
    // The pixels per inch rows are measured and painted at.
    int PixelsPerInch() const;
    // Measures every row again.
    void RemeasureRows() { scheduleDelayedItemsLayout(); }

protected:
    void drawRow(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    TRowFunc mRow;
    TLinkedFunc mLinked;
};

// Measures a row with the renderer and paints it whole: selection, link mark, colours and text.
class TQNConversationEventDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TQNConversationEventDelegate(TQNConversationEventListView* AView);

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    // Cells are not painted one by one: the view asks for whole rows.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void PaintRow(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const;

private:
    TQNConversationEventListView* mView;
};
