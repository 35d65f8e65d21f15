#pragma once
// The item model of the Sounds tab's tree view over a TQNGameSoundTree: six columns ("Sound",
// "Actions", "Group", "Format", "Bytes", "Audio"); cell texts are made on demand from the
// nodes and the browser's sound list. Reset by Rebuild. UI thread only.

#include "QNGameSoundTree.h"

#include <QAbstractItemModel>

struct TQNGameSoundListItem;

enum TQNGameSoundColumn { gscSound, gscActions, gscGroup, gscFormat, gscBytes, gscAudio, gscColumnCount };

class TQNGameSoundTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // AItems is the browser's sound list; it must outlive the model.
    explicit TQNGameSoundTreeModel(const QList<TQNGameSoundListItem>* AItems, QObject* AParent = nullptr);

    // Rebuilds the tree for the search (a model reset).
    void Rebuild(const TQNSoundSearch& ASearch);
    // Empties the tree and forgets the cached texts (before the list is emptied or replaced).
    void Clear();

    const TQNGameSoundTree& Tree() const { return mTree; }
    const TQNGameSoundTreeNode* NodeAt(const QModelIndex& AIndex) const;
    // The sound of a sound row; null for a package or group row or an invalid index.
    const TQNGameSoundListItem* SoundItemAt(const QModelIndex& AIndex) const;
    QModelIndex IndexOfNode(const TQNGameSoundTreeNode* ANode, int AColumn = 0) const;
    // The first sound row whose item is AItem (the same object), or whose reference equals
    // AReference case-insensitively; invalid when none.
    QModelIndex IndexOfItem(const TQNGameSoundListItem* AItem) const;
    QModelIndex IndexOfReference(const QString& AReference) const;

    // The cell text: "Sound" the caption, "Group" the group display name (group and sound
    // rows), then the sound's format, size and audio facts.
    QString CellText(const QModelIndex& AIndex) const;

    QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& AChild) const override;
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

private:
    const QList<TQNGameSoundListItem>* mItems;
    TQNGameSoundTree mTree;
};
