/*
 * Exposes a TQNGameSoundTree to Qt views. Each index carries its node as internal pointer, so
 * NodeAt is a cast and parent() follows the node's Parent link. Rebuild and Clear change the tree
 * only inside a model reset, which makes views drop every index before the nodes it points at are
 * freed. Sound rows read their item from the borrowed list by SoundIndex, and CellText builds each
 * cell's text from the node and that item when asked.
 */
#include "QNGameSoundTreeModel.h"

#include "QNGameSoundFormat.h"
#include "uFrmResourceBrowser.h"

TQNGameSoundTreeModel::TQNGameSoundTreeModel(const QList<TQNGameSoundListItem>* AItems, QObject* AParent)
    : QAbstractItemModel(AParent), mItems(AItems)
{
}

void TQNGameSoundTreeModel::Rebuild(const TQNSoundSearch& ASearch)
{
    // A reset is used rather than row signals because the whole tree is replaced, and index
    // pointers into the old nodes must not survive it.
    beginResetModel();
    mTree.Rebuild(*mItems, ASearch);
    endResetModel();
}

void TQNGameSoundTreeModel::Clear()
{
    beginResetModel();
    mTree.Invalidate();
    endResetModel();
}

const TQNGameSoundTreeNode* TQNGameSoundTreeModel::NodeAt(const QModelIndex& AIndex) const
{
    return AIndex.isValid() ? static_cast<const TQNGameSoundTreeNode*>(AIndex.internalPointer()) : nullptr;
}

const TQNGameSoundListItem* TQNGameSoundTreeModel::SoundItemAt(const QModelIndex& AIndex) const
{
    const TQNGameSoundTreeNode* node = NodeAt(AIndex);
    // SoundIndex is checked against the list's current size, so a node that points past it yields
    // null rather than a bad reference.
    if (!node || node->Kind != ugstnkSound || node->SoundIndex < 0 || node->SoundIndex >= mItems->size())
        return nullptr;
    return &(*mItems)[node->SoundIndex];
}

QModelIndex TQNGameSoundTreeModel::IndexOfNode(const TQNGameSoundTreeNode* ANode, int AColumn) const
{
    // The row comes from the node itself, which the tree keeps as its position among its siblings.
    return ANode ? createIndex(ANode->Row, AColumn, const_cast<TQNGameSoundTreeNode*>(ANode)) : QModelIndex();
}

QModelIndex TQNGameSoundTreeModel::IndexOfItem(const TQNGameSoundListItem* AItem) const
{
    if (!AItem)
        return QModelIndex();
    // A linear walk in tree order that compares addresses, so a copy of the item with equal fields
    // is not found.
    for (const TQNGameSoundTreeNode* node : mTree.SoundNodes())
        if (SoundItemAt(IndexOfNode(node)) == AItem)
            return IndexOfNode(node);
    return QModelIndex();
}

QModelIndex TQNGameSoundTreeModel::IndexOfReference(const QString& AReference) const
{
    if (AReference.isEmpty())
        return QModelIndex();
    // If two rows share a reference ignoring case, the first in tree order wins; an empty
    // reference finds nothing.
    for (const TQNGameSoundTreeNode* node : mTree.SoundNodes()) {
        const TQNGameSoundListItem* item = SoundItemAt(IndexOfNode(node));
        if (item && item->Reference.compare(AReference, Qt::CaseInsensitive) == 0)
            return IndexOfNode(node);
    }
    return QModelIndex();
}

QString TQNGameSoundTreeModel::CellText(const QModelIndex& AIndex) const
{
    const TQNGameSoundTreeNode* node = NodeAt(AIndex);
    if (!node)
        return QString();
    const int column = AIndex.column();
    // Package rows show text only in the Sound column, group rows in the Sound and Group columns;
    // every other cell of theirs is empty.
    if (node->Kind != ugstnkSound) {
        if (column == gscSound)
            return node->Caption;
        if (column == gscGroup && node->Kind == ugstnkGroup)
            return node->Caption;
        return QString();
    }
    const TQNGameSoundListItem* item = SoundItemAt(AIndex);
    switch (column) {
    case gscSound:
        return node->Caption;
    case gscGroup:
        return SoundGroupDisplayName(node->GroupName);
    case gscFormat:
        return item ? UnrealSoundFormatName(item->SoundFormat) : QString();
    case gscBytes:
        return item ? QNFormatSoundDataSize(item->DataSize) : QString();
    case gscAudio:
        return item ? QNFormatSoundAudioInfo(item->AudioInfo) : QString();
    default:
        return QString();
    }
}

QModelIndex TQNGameSoundTreeModel::index(int ARow, int AColumn, const QModelIndex& AParent) const
{
    // Out-of-range rows and columns give an invalid index rather than a pointer past the node
    // lists.
    if (ARow < 0 || AColumn < 0 || AColumn >= gscColumnCount)
        return QModelIndex();
    const TQNGameSoundTreeNode* parent = NodeAt(AParent);
    if (!parent) {
        if (size_t(ARow) >= mTree.Packages().size())
            return QModelIndex();
        return createIndex(ARow, AColumn, mTree.Packages()[size_t(ARow)].get());
    }
    // Only column-0 indexes have children, as Qt tree views expect.
    if (AParent.column() != 0 || size_t(ARow) >= parent->Children.size())
        return QModelIndex();
    return createIndex(ARow, AColumn, parent->Children[size_t(ARow)].get());
}

QModelIndex TQNGameSoundTreeModel::parent(const QModelIndex& AChild) const
{
    const TQNGameSoundTreeNode* node = NodeAt(AChild);
    // Packages have no Parent and so sit under the invisible root; a parent index is always in
    // column 0.
    return node && node->Parent ? IndexOfNode(node->Parent) : QModelIndex();
}

int TQNGameSoundTreeModel::rowCount(const QModelIndex& AParent) const
{
    if (!AParent.isValid())
        return int(mTree.Packages().size());
    // Cells outside column 0 report no children, matching index().
    if (AParent.column() != 0)
        return 0;
    return int(NodeAt(AParent)->Children.size());
}

int TQNGameSoundTreeModel::columnCount(const QModelIndex&) const
{
    return gscColumnCount;
}

QVariant TQNGameSoundTreeModel::data(const QModelIndex& AIndex, int ARole) const
{
    if (!AIndex.isValid())
        return QVariant();
    if (ARole == Qt::DisplayRole)
        return AIndex.column() == gscActions ? QVariant() : QVariant(CellText(AIndex));
    if (ARole == Qt::TextAlignmentRole && AIndex.column() == gscBytes)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant TQNGameSoundTreeModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    // The headers follow the order of TQNGameSoundColumn.
    static const char* const kHeaders[gscColumnCount] = {"Sound", "Actions", "Group", "Format", "Bytes", "Audio"};
    if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= gscColumnCount)
        return QVariant();
    if (ARole == Qt::DisplayRole)
        return QString::fromLatin1(kHeaders[ASection]);
    if (ARole == Qt::TextAlignmentRole && ASection == gscBytes)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}
