/*
 * The Conversations tab: a tree of scanned conversation groups on the left and, on the right, the
 * event rows of the selected conversation. Selecting a tree node rebuilds the event list. For a
 * conversation node, its events are read once through the package's detail cache, appended to the
 * shared row list, and their indexes are kept under the conversation's detail key. The event model
 * holds only those indexes, and the event view calls back into the tab for each row and for
 * whether it links to the focused row. Selection changes in either view refresh the information
 * label. A right-click selects a tree node without signals and opens the menu for conversation
 * nodes; double-clicking an event plays its sound through the injected callbacks.
 */
#include "uFrmResourceBrowserConversations.h"

#include "ClassicMenuPainter.h"
#include "QNConSysFastIndex.h"
#include "QNConversationEventListRenderer.h"
#include "QNException.h"
#include "QNGameConversationModels.h"
#include "QNMessageName.h"
#include "QNClassicListStyle.h"
#include "uFrmConversationInfo.h"
#include "uFrmResourceBrowser.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

// Items and Caches are held by reference, so event rows appended here land in the browser's own
// list and any cache opened here is added to the browser's map.
TQNGameConversationsTab::TQNGameConversationsTab(TQNConversationScanItemList& Items,
                                                 TQNConversationDetailCaches& Caches, QWidget* Parent)
    : QWidget(Parent), mConversationItems(Items), mConversationDetailCaches(Caches)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Kept for the reference copy, but never shown: the information goes to the page's
    // status line.
    pnlConversationTop = new QWidget;
    auto* top = new QHBoxLayout(pnlConversationTop);
    top->setContentsMargins(0, 0, 0, 0);
    btnCopyConversationReference = new QPushButton(QStringLiteral("Copy reference"));
    btnCopyConversationReference->setEnabled(false);
    top->addStretch(1);
    top->addWidget(btnCopyConversationReference);
    // Zero height plus hide gives the panel no space in the layout, while
    // UpdateConversationInformation still keeps the button's enabled state current.
    pnlConversationTop->setFixedHeight(0);
    pnlConversationTop->hide();
    layout->addWidget(pnlConversationTop);
    connect(btnCopyConversationReference, &QPushButton::clicked, this, [this] { CopySelectedConversationReference(); });

    mTreeModel = new TQNGameConversationTreeModel(this);
    tvConversations = new QTreeView;
    tvConversations->setModel(mTreeModel);
    mEventModel = new TQNConversationEventListModel(this);
    lvConversationEvents = new TQNConversationEventListView;
    lvConversationEvents->setModel(mEventModel);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(tvConversations);
    splitter->addWidget(lvConversationEvents);
    // Only the event list takes extra width; 300 and 600 are just the starting widths.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 600});
    layout->addWidget(splitter, 1);

    QNClassicListSetupTree(tvConversations, false);
    QNClassicListSetupTree(lvConversationEvents, true);
    // This runs after setModel because setModel creates the selection models the Configure methods
    // connect to; a later setModel would replace them and drop those connections.
    ConfigureConversationTree();
    ConfigureConversationEventTree();

    pmConversations = new QMenu(this);
    miConversationInfo = pmConversations->addAction(QStringLiteral("Conversation Info..."));
    connect(miConversationInfo, &QAction::triggered, this, [this] { ShowSelectedConversationInfo(); });
    // Menu items are refreshed right before each showing, so they reflect the selection at popup
    // time.
    connect(pmConversations, &QMenu::aboutToShow, this, [this] { UpdateMenuItems(); });
    mConversationPopupPainter = new TClassicMenuPainter(this);
    mConversationPopupPainter->SetMenu(pmConversations);
    // The painter is applied once here and again after UpdateMenuItems changes the items.
    mConversationPopupPainter->Apply();
}

TQNGameConversationsTab::~TQNGameConversationsTab()
{
    // ~QWidget deletes the models and views after this tab's own part is gone, and the views
    // still measure rows and move their current index meanwhile: they stop calling back first.
    lvConversationEvents->ClearRowSource();
    // disconnect(this) drops every connection from each selection model to this tab's lambdas.
    tvConversations->selectionModel()->disconnect(this);
    lvConversationEvents->selectionModel()->disconnect(this);
}

void TQNGameConversationsTab::SetInfoLabel(QLabel* ALabel)
{
    // A null label is allowed; UpdateConversationInformation then returns early and shows nothing.
    lblConversationInfo = ALabel;
    if (lblConversationInfo)
        lblConversationInfo->setText(QStringLiteral("No conversations are available."));
}

void TQNGameConversationsTab::SetSoundAccess(TResolveSoundFunc AResolve, TPlaySoundFunc APlay)
{
    // Either function may be empty; both callers test them before calling.
    mResolveSound = std::move(AResolve);
    mPlaySound = std::move(APlay);
}

void TQNGameConversationsTab::ConfigureConversationTree()
{
    QTreeView* tree = tvConversations;
    tree->setMinimumWidth(80);
    tree->setHeaderHidden(true);
    tree->header()->setStretchLastSection(true);
    tree->header()->setMinimumSectionSize(80);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setIndentation(19);
    tree->setRootIsDecorated(true);
    tree->setItemsExpandable(true);
    tree->setExpandsOnDoubleClick(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setContextMenuPolicy(Qt::NoContextMenu); // the menu opens on the release, below
    tree->setToolTip(
        QStringLiteral("Conversation groups: Package > Mission > Speaker > Conversation > Required flags."));
    // The tab filters the viewport's mouse releases so a right-button release opens the menu in
    // eventFilter.
    tree->viewport()->installEventFilter(this);
    // Events are rebuilt first so the information text sees the new event row count and any read
    // error.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        RebuildConversationEventList();
        UpdateConversationInformation();
    });
    // A double-click rebuilds again, which retries a conversation whose read failed, since nothing
    // was marked loaded.
    connect(tree, &QTreeView::doubleClicked, this, [this] { RebuildConversationEventList(); });
}

void TQNGameConversationsTab::ConfigureConversationEventTree()
{
    TQNConversationEventListView* list = lvConversationEvents;
    TQNConversationEventListRenderer::ConfigureTree(list);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-click is reserved for playback rather than expanding rows.
    list->setExpandsOnDoubleClick(false);
    list->setToolTip(QStringLiteral("Events for the selected conversation group. Double-click speech or choice rows "
                                    "to play their audio when the matching Sound export is already loaded."));
    // The view asks for each row's item and its link mark through these; the destructor clears
    // them before the tab goes.
    list->SetRowSource([this](const QModelIndex& Index) { return EventRowAt(Index); },
                       [this](const QModelIndex& Index) { return EventRowIsLinked(Index); });
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        UpdateConversationInformation();
        // The link marks follow the focused row.
        lvConversationEvents->viewport()->update();
    });
    connect(list, &QTreeView::doubleClicked, this, [this](const QModelIndex& Index) { HandleEventDoubleClick(Index); });
}

// ---------------------------------------------------------------------------------------------
// Rows

const TQNConversationScanItem* TQNGameConversationsTab::ItemAt(int AItemIndex) const
{
    // An index from an invalid model index (-1) or past the end gives nullptr. The pointer is only
    // good until mConversationItems grows, so callers that may trigger a read copy the row first.
    return AItemIndex >= 0 && AItemIndex < mConversationItems.size() ? &mConversationItems[AItemIndex] : nullptr;
}

const TQNConversationScanItem* TQNGameConversationsTab::EventRowAt(const QModelIndex& Index) const
{
    return ItemAt(mEventModel->ItemIndexAt(Index));
}

// A row is never linked to itself, and is not linked when either index is out of range; otherwise
// QNConversationItemsAreLinked decides.
bool TQNGameConversationsTab::EventRowIsLinked(const QModelIndex& Index) const
{
    const int focused = SelectedConversationEventIndex();
    const int own = mEventModel->ItemIndexAt(Index);
    const TQNConversationScanItem* focusedRow = ItemAt(focused);
    const TQNConversationScanItem* ownRow = ItemAt(own);
    if (!focusedRow || !ownRow || focused == own)
        return false;
    return QNConversationItemsAreLinked(*focusedRow, *ownRow);
}

TQNGameConversationTreeNode* TQNGameConversationsTab::SelectedConversationTreeNode() const
{
    // The current index is preferred; the first selected row is the fallback when no row is
    // current.
    QModelIndex index = tvConversations->currentIndex();
    if (!index.isValid()) {
        const QModelIndexList selected = tvConversations->selectionModel()->selectedRows();
        if (!selected.isEmpty())
            index = selected.first();
    }
    return mTreeModel->NodeAt(index);
}

int TQNGameConversationsTab::SelectedConversationEventIndex() const
{
    QModelIndex index = lvConversationEvents->currentIndex();
    if (!index.isValid()) {
        const QModelIndexList selected = lvConversationEvents->selectionModel()->selectedRows();
        if (!selected.isEmpty())
            index = selected.first();
    }
    return mEventModel->ItemIndexAt(index);
}

bool TQNGameConversationsTab::SelectedConversationItem(TQNConversationScanItem& Row) const
{
    // The focused event row wins over the tree node. When no event is focused, the row behind the
    // tree node's ConversationItemIndex is used. Both are copied out, so they stay valid if the
    // list later grows.
    if (const TQNConversationScanItem* row = ItemAt(SelectedConversationEventIndex())) {
        Row = *row;
        return true;
    }
    const TQNGameConversationTreeNode* node = SelectedConversationTreeNode();
    if (const TQNConversationScanItem* row = node ? ItemAt(node->ConversationItemIndex) : nullptr) {
        Row = *row;
        return true;
    }
    return false;
}

bool TQNGameConversationsTab::SelectedConversationTreeConversationItem(TQNConversationScanItem& Row) const
{
    const TQNGameConversationTreeNode* node = SelectedConversationTreeNode();
    // Both the node must be a Conversation node and its row must be a conversation item; a group
    // node or a non-conversation row yields false.
    if (!node || node->Kind != ugcgnkConversation)
        return false;
    const TQNConversationScanItem* row = ItemAt(node->ConversationItemIndex);
    if (!row || row->Kind != qncikConversation)
        return false;
    Row = *row;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tree and event list

void TQNGameConversationsTab::RebuildConversationTree()
{
    // The new model resets the current row without a change signal; the first row is then
    // selected below, which rebuilds the event list.
    mTreeModel->SetNodes(QNBuildConversationTree(mConversationItems));
    // With an empty tree no selection changes and no handler runs, so the event list is emptied
    // directly.
    if (mTreeModel->rowCount() > 0) {
        const QModelIndex first = mTreeModel->index(0, 0);
        tvConversations->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                                      QItemSelectionModel::Rows);
    } else {
        RebuildConversationEventList();
    }
}

void TQNGameConversationsTab::RebuildConversationEventList()
{
    QList<int> visible;
    // The error is cleared before each attempt so a later successful selection does not show a
    // stale message.
    mLastConversationError.clear();
    const TQNGameConversationTreeNode* node = SelectedConversationTreeNode();
    // Any node other than a conversation leaves the list empty.
    if (node && node->Kind == ugcgnkConversation) {
        if (const TQNConversationScanItem* row = ItemAt(node->ConversationItemIndex)) {
            const TQNConversationScanItem conversation = *row; // the list grows while reading
            try {
                if (EnsureConversationDetailsLoaded(conversation))
                    visible = mConversationDetailIndexes.value(QNConversationDetailKey(conversation));
            } catch (const std::exception& Error) {
                // A package that changed or went away since the scan: the list stays empty and
                // nothing is marked loaded, so the next selection reads again.
                mLastConversationError = QNExceptionText(Error);
            }
        }
    }
    // The view is repainted because its link marks depend on the new rows.
    mEventModel->SetItemIndexes(std::move(visible));
    lvConversationEvents->viewport()->update();
}

bool TQNGameConversationsTab::EnsureConversationDetailsLoaded(const TQNConversationScanItem& ARow)
{
    // Rows that are not conversations, that have no package file name, or whose ObjectIndex is 0
    // or less are rejected without any read.
    if (ARow.Kind != qncikConversation || ARow.PackageFileName.isEmpty() || ARow.ObjectIndex <= 0)
        return false;
    const QString key = QNConversationDetailKey(ARow);
    // An already loaded key returns at once, so each conversation is read at most once until
    // ClearConversationItems.
    if (mLoadedConversationDetailKeys.value(key))
        return true;
    auto found = mConversationDetailCaches.find(ARow.PackageFileName);
    if (found == mConversationDetailCaches.end() || !found->second) {
        // Taken over from another browser, or a package whose cache went: opened here once.
        auto cache = std::make_unique<TQNConSysFastConversationCache>(ARow.PackageFileName);
        // insert_or_assign also replaces an entry that exists but holds a null cache.
        found = mConversationDetailCaches.insert_or_assign(ARow.PackageFileName, std::move(cache)).first;
    }
    TQNConversationScanItemList rows;
    // The count rises before the attempt, so reads that return false or throw are counted too.
    ++mConversationReadCount;
    // On false nothing is stored, so the next selection tries again.
    if (!found->second->TryReadConversation(ARow.ObjectIndex, &rows))
        return false;
    QList<int> indexes;
    indexes.reserve(rows.size());
    // Event rows take the conversation row's mission number, description and required flags. Their
    // indexes continue the list: with 40 rows and 3 events read, they get 40, 41 and 42.
    for (TQNConversationScanItem& row : rows) {
        row.MissionNumber = ARow.MissionNumber;
        row.MissionDescription = ARow.MissionDescription;
        row.RequiredFlagsText = ARow.RequiredFlagsText;
        indexes.append(int(mConversationItems.size()));
        mConversationItems.append(std::move(row));
    }
    mConversationDetailIndexes.insert(key, indexes);
    // The key is marked loaded only after its indexes are stored, so a throw above leaves both
    // hashes unchanged.
    mLoadedConversationDetailKeys.insert(key, true);
    return true;
}

void TQNGameConversationsTab::ClearConversationItems()
{
    // Both models are emptied so neither keeps indexes or nodes into rows that are about to go.
    mEventModel->SetItemIndexes({});
    mTreeModel->SetNodes({});
    mLoadedConversationDetailKeys.clear();
    mConversationDetailIndexes.clear();
    mLastConversationError.clear();
    mConversationReadCount = 0;
    btnCopyConversationReference->setEnabled(false);
}

void TQNGameConversationsTab::UpdateConversationInformation()
{
    // The button starts disabled and is enabled again only when a selected row has a sound or
    // object reference.
    btnCopyConversationReference->setEnabled(false);
    if (!lblConversationInfo)
        return;
    QString text;
    TQNConversationScanItem row;
    // A read error takes priority over any selection text.
    if (!mLastConversationError.isEmpty()) {
        text = mLastConversationError;
    } else if (SelectedConversationItem(row)) {
        btnCopyConversationReference->setEnabled(!row.SoundReference.isEmpty() || !row.ObjectReference.isEmpty());
        // The text falls back from the sound reference to the object reference, then to the
        // caption.
        if (!row.SoundReference.isEmpty()) {
            // The sound counts as loaded only when a resolver is set and it finds the reference.
            const bool bLoaded = mResolveSound && mResolveSound(row.SoundReference);
            text =
                (bLoaded ? QStringLiteral("Audio: ") : QStringLiteral("Audio not loaded yet: ")) + row.SoundReference;
        } else if (!row.ObjectReference.isEmpty()) {
            text = row.ObjectReference;
        } else {
            text = row.Caption;
        }
    } else if (const TQNGameConversationTreeNode* node = SelectedConversationTreeNode()) {
        // Joined, not formatted: captions come from the packages.
        text = QNConversationTreeNodeKindName(node->Kind) + QStringLiteral(": ") + node->Caption +
               QStringLiteral(" (%1 event row(s))").arg(mEventModel->rowCount());
    } else if (!mConversationItems.isEmpty()) {
        // This is the count of all rows, including event rows appended by reads.
        text = QStringLiteral("%1 conversation row(s) found.").arg(mConversationItems.size());
    } else {
        text = QStringLiteral("No conversations are available.");
    }
    lblConversationInfo->setText(text);
}

void TQNGameConversationsTab::CopySelectedConversationReference()
{
    TQNConversationScanItem row;
    if (!SelectedConversationItem(row))
        return;
    // The sound reference is preferred; otherwise the object reference is copied, even if it is
    // empty.
    QApplication::clipboard()->setText(row.SoundReference.isEmpty() ? row.ObjectReference : row.SoundReference);
}

// ---------------------------------------------------------------------------------------------
// Audio, menu and info dialog

void TQNGameConversationsTab::PlayConversationItem(const TQNConversationScanItem& ARow)
{
    // Rows without a sound reference do nothing, with no message.
    if (ARow.SoundReference.isEmpty())
        return;
    if (const TQNGameSoundListItem* sound = mResolveSound ? mResolveSound(ARow.SoundReference) : nullptr) {
        // A resolved sound with no player set is silently skipped; the not-loaded message is only
        // for references the resolver cannot find.
        if (mPlaySound)
            mPlaySound(*sound);
        return;
    }
    if (lblConversationInfo)
        lblConversationInfo->setText(QStringLiteral("Conversation audio is not loaded yet: ") +
                                     QNMessageName(ARow.SoundReference));
}

void TQNGameConversationsTab::HandleEventDoubleClick(const QModelIndex& Index)
{
    if (const TQNConversationScanItem* row = EventRowAt(Index)) {
        // The row is copied so playback does not hold a pointer into the list.
        const TQNConversationScanItem copy = *row;
        PlayConversationItem(copy);
    }
}

bool TQNGameConversationsTab::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only right-button releases on the tree viewport are acted on. The event still goes on to the
    // base filter, so the view handles it as usual.
    if (Watched == tvConversations->viewport() && Event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::RightButton)
            HandleTreeRightClick(mouse->position().toPoint());
    }
    return QWidget::eventFilter(Watched, Event);
}

void TQNGameConversationsTab::HandleTreeRightClick(const QPoint& APosition)
{
    const QModelIndex index = tvConversations->indexAt(APosition);
    if (!index.isValid())
        return;
    // Signals are blocked so the currentChanged handler does not also run. The rebuild and
    // information update are then called once each, and the viewport is repainted by hand because
    // the view misses the change signals.
    const QSignalBlocker blocker(tvConversations->selectionModel());
    tvConversations->selectionModel()->setCurrentIndex(index,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tvConversations->viewport()->update();
    RebuildConversationEventList();
    UpdateConversationInformation();
    const TQNGameConversationTreeNode* node = mTreeModel->NodeAt(index);
    // Other node kinds are only selected, with no menu.
    if (node && node->Kind == ugcgnkConversation)
        pmConversations->popup(tvConversations->viewport()->mapToGlobal(APosition));
}

void TQNGameConversationsTab::UpdateMenuItems()
{
    TQNConversationScanItem row;
    const bool bFound = SelectedConversationTreeConversationItem(row);
    // Visibility and enabled state both follow whether the selected node is a conversation whose
    // row is a conversation item.
    miConversationInfo->setVisible(bFound);
    miConversationInfo->setEnabled(bFound);
    mConversationPopupPainter->Apply();
}

void TQNGameConversationsTab::ShowSelectedConversationInfo()
{
    TQNConversationScanItem row;
    if (!SelectedConversationTreeConversationItem(row))
        return;
    // A modal dialog parented to the top-level window; the style source may be unset or return
    // nullptr.
    TfrmConversationInfo dialog(window());
    dialog.Execute(row, mStyleSource ? mStyleSource() : nullptr);
}
