#pragma once
// The Conversations tab of the resource browser: the scanned Deus Ex conversations as a tree
// (Package > Mission > Speaker > Conversation > Required flags) on the left and, on the right,
// the event rows of the selected conversation painted by the conversation event renderer.
//
// Rows and caches are the browser's: the tab reads its conversation rows and appends each
// conversation's event rows to them the first time the conversation is selected, read through
// the package's fast conversation cache (the one the scan handed over, or one opened here).
// Each conversation is read at most once per scan; the indexes of its rows are kept. Reading
// can fail when a package changed or went away after the scan: the error is shown on the tab's
// information label and the conversation is tried again at its next selection.
//
// Double-clicking a speech or choice row plays its sound through the browser when the sound is
// in the browser's sound list. A conversation's context menu opens the Conversation Info
// dialog. UI thread only.

#include "QNResourceScanThread.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;
class TClassicMenuPainter;
class TQNCodeEditor;
class TQNConversationEventListModel;
class TQNConversationEventListView;
class TQNGameConversationTreeModel;
class TQNGameConversationTreeNode;
struct TQNGameSoundListItem;

class TQNGameConversationsTab : public QWidget {
    Q_OBJECT
public:
    // The sound item a reference names in the browser's sound list (nullptr when it is not
    // there), and the browser's playback of one.
    using TResolveSoundFunc = std::function<const TQNGameSoundListItem*(const QString& AReference)>;
    using TPlaySoundFunc = std::function<void(const TQNGameSoundListItem& AItem)>;

    // Items and Caches are the browser's and outlive the tab.
    TQNGameConversationsTab(TQNConversationScanItemList& Items, TQNConversationDetailCaches& Caches,
                            QWidget* Parent = nullptr);
    ~TQNGameConversationsTab() override;

    // The label that shows the tab's information and errors (it lies on the browser's page).
    void SetInfoLabel(QLabel* ALabel);
    void SetSoundAccess(TResolveSoundFunc AResolve, TPlaySoundFunc APlay);
    // The editor whose look the Conversation Info dialog copies, asked at each opening (the
    // browser's owner changes it); it may give nullptr.
    using TStyleSourceFunc = std::function<const TQNCodeEditor*()>;
    void SetStyleSource(TStyleSourceFunc ASource) { mStyleSource = std::move(ASource); }

    // After the browser published new rows or took over another browser's scan: the tree
    // anew, collapsed, its first row selected.
    void RebuildConversationTree();
    // The events of the selected tree node: of a conversation node, read as needed; none for
    // any other node.
    void RebuildConversationEventList();
    void UpdateConversationInformation();
    // Forgets nodes, loaded conversations and their indexes, and empties both lists; the
    // browser empties its rows and caches along with it.
    void ClearConversationItems();

    // Whether the conversation row's events are listed under its detail key, reading them on
    // first use. False for a row that is no readable conversation. Package errors raise.
    bool EnsureConversationDetailsLoaded(const TQNConversationScanItem& ARow);
    void PlayConversationItem(const TQNConversationScanItem& ARow);
    void ShowSelectedConversationInfo();
    void CopySelectedConversationReference();

    // Selection.
    TQNGameConversationTreeNode* SelectedConversationTreeNode() const;
    // The row list index of the focused (else the first selected) event row; -1 when none.
    int SelectedConversationEventIndex() const;
    // The focused event row, else the first row of the selected tree node.
    bool SelectedConversationItem(TQNConversationScanItem& Row) const;
    // The first row of the selected conversation node, when it is a Conversation row.
    bool SelectedConversationTreeConversationItem(TQNConversationScanItem& Row) const;

    // For tests and the browser.
    QTreeView* ConversationTree() const { return tvConversations; }
    TQNConversationEventListView* EventList() const { return lvConversationEvents; }
    TQNGameConversationTreeModel* TreeModel() const { return mTreeModel; }
    TQNConversationEventListModel* EventModel() const { return mEventModel; }
    QMenu* ConversationMenu() const { return pmConversations; }
    QPushButton* CopyReferenceButton() const { return btnCopyConversationReference; }
    const QString& LastConversationError() const { return mLastConversationError; }
    // How many conversations were read from their packages since the last clearing.
    int ConversationReadCount() const { return mConversationReadCount; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ConfigureConversationTree();
    void ConfigureConversationEventTree();
    const TQNConversationScanItem* ItemAt(int AItemIndex) const;
    const TQNConversationScanItem* EventRowAt(const QModelIndex& Index) const;
    bool EventRowIsLinked(const QModelIndex& Index) const;
    void HandleTreeRightClick(const QPoint& APosition);
    void HandleEventDoubleClick(const QModelIndex& Index);
    void UpdateMenuItems();

    TQNConversationScanItemList& mConversationItems;
    TQNConversationDetailCaches& mConversationDetailCaches;
    QHash<QString, bool> mLoadedConversationDetailKeys;
    QHash<QString, QList<int>> mConversationDetailIndexes;

    QTreeView* tvConversations = nullptr;
    TQNConversationEventListView* lvConversationEvents = nullptr;
    TQNGameConversationTreeModel* mTreeModel = nullptr;   // owns the tree's nodes
    TQNConversationEventListModel* mEventModel = nullptr; // the visible event indexes
    QWidget* pnlConversationTop = nullptr;
    QPushButton* btnCopyConversationReference = nullptr;
    QLabel* lblConversationInfo = nullptr;
    QMenu* pmConversations = nullptr;
    QAction* miConversationInfo = nullptr;
    TClassicMenuPainter* mConversationPopupPainter = nullptr;

    TResolveSoundFunc mResolveSound;
    TPlaySoundFunc mPlaySound;
    TStyleSourceFunc mStyleSource;
    QString mLastConversationError;
    int mConversationReadCount = 0;
};
