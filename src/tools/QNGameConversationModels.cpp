/*
 * Qt models and a view for the Conversations tab. The tree model exposes the node tree it owns
 * through internal pointers: index() stores a child node's pointer, parent() goes to the node's
 * Parent and finds its row with RowIn, and data() gives the caption, bold for package, mission and
 * speaker rows. The event list model holds only row-list indexes and answers no data. The view
 * turns each index into a conversation row through the callbacks given to SetRowSource, and its
 * delegate measures rows with the renderer and paints each row whole from drawRow. SetRowSource
 * has to run first, since drawRow paints nothing while another delegate is installed.
 */
#include "QNGameConversationModels.h"

#include "QNConversationEventListRenderer.h"

#include <QFont>
#include <QHeaderView>
#include <QPainter>

// ---------------------------------------------------------------------------------------------
// Conversation tree

TQNGameConversationTreeModel::TQNGameConversationTreeModel(QObject* Parent) : QAbstractItemModel(Parent) {}

TQNGameConversationTreeModel::~TQNGameConversationTreeModel() = default;

void TQNGameConversationTreeModel::SetNodes(TQNGameConversationTreeNodeList ANodes)
{
    // The reset makes views drop every index they hold, whose internal pointers would otherwise
    // point into the nodes being freed.
    beginResetModel();
    mNodes = std::move(ANodes);
    endResetModel();
}

TQNGameConversationTreeNode* TQNGameConversationTreeModel::NodeAt(const QModelIndex& Index) const
{
    // An index of another model carries a pointer of another type; the model check keeps it from
    // being cast to a node.
    if (!Index.isValid() || Index.model() != this)
        return nullptr;
    return static_cast<TQNGameConversationTreeNode*>(Index.internalPointer());
}

QModelIndex TQNGameConversationTreeModel::IndexOf(const TQNGameConversationTreeNode* ANode) const
{
    if (!ANode)
        return {};
    // RowIn scans the siblings one by one, so this costs up to the sibling count; a node not found
    // in this tree gives an invalid index.
    const int row = ANode->RowIn(mNodes);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<TQNGameConversationTreeNode*>(ANode));
}

QModelIndex TQNGameConversationTreeModel::index(int Row, int Column, const QModelIndex& Parent) const
{
    // Only column 0 exists, and a negative row has no index.
    if (Column != 0 || Row < 0)
        return {};
    // An invalid parent gives no node, so its children are the root list mNodes.
    const TQNGameConversationTreeNode* parent = NodeAt(Parent);
    const TQNGameConversationTreeNodeList& children = parent ? parent->Children : mNodes;
    if (size_t(Row) >= children.size())
        return {};
    return createIndex(Row, 0, children[size_t(Row)].get());
}

QModelIndex TQNGameConversationTreeModel::parent(const QModelIndex& Child) const
{
    const TQNGameConversationTreeNode* node = NodeAt(Child);
    // A package node has a null Parent, so IndexOf gives the invalid index, which Qt reads as a
    // top-level row.
    return node ? IndexOf(node->Parent) : QModelIndex();
}

int TQNGameConversationTreeModel::rowCount(const QModelIndex& Parent) const
{
    // Only column 0 has children.
    if (Parent.column() > 0)
        return 0;
    const TQNGameConversationTreeNode* parent = NodeAt(Parent);
    return int(parent ? parent->Children.size() : mNodes.size());
}

int TQNGameConversationTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TQNGameConversationTreeModel::data(const QModelIndex& Index, int Role) const
{
    const TQNGameConversationTreeNode* node = NodeAt(Index);
    if (!node)
        return {};
    switch (Role) {
    case Qt::DisplayRole:
        return node->Caption;
    case Qt::FontRole:
        // Every other kind (conversation and required-flag rows) uses the view's default font.
        if (node->Kind == ugcgnkPackage || node->Kind == ugcgnkMission || node->Kind == ugcgnkSpeaker) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------
// Event list

TQNConversationEventListModel::TQNConversationEventListModel(QObject* Parent) : QAbstractTableModel(Parent) {}

void TQNConversationEventListModel::SetItemIndexes(QList<int> AIndexes)
{
    beginResetModel();
    mIndexes = std::move(AIndexes);
    endResetModel();
}

int TQNConversationEventListModel::ItemIndexAt(const QModelIndex& Index) const
{
    if (!Index.isValid() || Index.model() != this)
        return -1;
    // QList::value gives -1 for a row past the end, e.g. an index kept from before a shorter list
    // was set.
    return mIndexes.value(Index.row(), -1);
}

int TQNConversationEventListModel::rowCount(const QModelIndex& Parent) const
{
    // A flat table: only the invisible root has rows.
    return Parent.isValid() ? 0 : int(mIndexes.size());
}

int TQNConversationEventListModel::columnCount(const QModelIndex&) const
{
    // The columns run from 0 up to the renderer's ColDescription, the last one.
    return TQNConversationEventListRenderer::ColDescription + 1;
}

QVariant TQNConversationEventListModel::data(const QModelIndex&, int) const
{
    // No role has data; all text and colours come from the renderer in PaintRow.
    return {};
}

TQNConversationEventListView::TQNConversationEventListView(QWidget* Parent) : QTreeView(Parent) {}

void TQNConversationEventListView::SetRowSource(TRowFunc ARow, TLinkedFunc ALinked)
{
    mRow = std::move(ARow);
    mLinked = std::move(ALinked);
    // A delegate of this type that is already installed is kept, so a second call does not replace
    // it.
    if (!qobject_cast<TQNConversationEventDelegate*>(itemDelegate()))
        setItemDelegate(new TQNConversationEventDelegate(this));
    // The renderer's header is set up after the view is made; heights follow its columns.
    connect(header(), &QHeaderView::sectionResized, this, [this] { RemeasureRows(); });
}

void TQNConversationEventListView::ClearRowSource()
{
    // With both callbacks null, RowAt and IsLinked answer nothing, so rows are painted empty at
    // the minimum height.
    mRow = nullptr;
    mLinked = nullptr;
}

const TQNConversationScanItem* TQNConversationEventListView::RowAt(const QModelIndex& Index) const
{
    return mRow && Index.isValid() ? mRow(Index) : nullptr;
}

bool TQNConversationEventListView::IsLinked(const QModelIndex& Index) const
{
    return mLinked && Index.isValid() && mLinked(Index);
}

int TQNConversationEventListView::PixelsPerInch() const
{
    // Falls back to 96 when the device reports no positive vertical DPI.
    return logicalDpiY() > 0 ? logicalDpiY() : 96;
}

void TQNConversationEventListView::drawRow(QPainter* Painter, const QStyleOptionViewItem& Option,
                                           const QModelIndex& Index) const
{
    // The whole row goes to the delegate in place of QTreeView's cell-by-cell painting, so
    // background, selection and text come only from the renderer.
    if (auto* delegate = qobject_cast<TQNConversationEventDelegate*>(itemDelegate()))
        delegate->PaintRow(Painter, Option, Index);
}

void TQNConversationEventListView::resizeEvent(QResizeEvent* Event)
{
    QTreeView::resizeEvent(Event);
    // The last column stretches with the view, and wrapped text with it.
    RemeasureRows();
}

TQNConversationEventDelegate::TQNConversationEventDelegate(TQNConversationEventListView* AView)
    : QStyledItemDelegate(AView), mView(AView)
{
}

QSize TQNConversationEventDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& Index) const
{
    // Only the height counts; the column widths come from the header. A row without a conversation
    // row gets kMinRowHeight scaled to the DPI.
    const int ppi = mView->PixelsPerInch();
    const TQNConversationScanItem* row = mView->RowAt(Index);
    const int height =
        row ? TQNConversationEventListRenderer::MeasureItem(mView, *row, ppi)
            : TQNConversationEventListRenderer::ScaleValue(TQNConversationEventListRenderer::kMinRowHeight, ppi);
    return QSize(1, height);
}

// Empty, because drawRow never asks for single cells and calls PaintRow instead.
void TQNConversationEventDelegate::paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const {}

void TQNConversationEventDelegate::PaintRow(QPainter* Painter, const QStyleOptionViewItem& Option,
                                            const QModelIndex& Index) const
{
    const TQNConversationScanItem* row = mView->RowAt(Index);
    if (!row)
        return; // a row without a conversation row stays unpainted
    // Selection, link state and row number are read at column 0, so the row is painted the same
    // whichever cell index it arrives with.
    const QModelIndex first = Index.siblingAtColumn(0);
    // isRowSelected with an invalid parent checks top-level rows, the only rows this table has.
    const TQNEventRowState state{mView->selectionModel() && mView->selectionModel()->isRowSelected(first.row(), {}),
                                 mView->IsLinked(first)};
    TQNConversationEventListRenderer::PaintItem(mView, Painter, first, Option.rect, *row, state, first.row(),
                                                mView->PixelsPerInch());
}
