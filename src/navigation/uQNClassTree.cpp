/*
 * Shows the class hierarchy of a project index as a tree. RebuildFromIndex copies the index's
 * class records into owned items, decides which pass the filters (Actor descendants only, listed
 * packages plus their ancestors), and hangs each passing class under its parent by normalized key.
 * Classes whose parent is not indexed go under one "<parent not found>" category, with one
 * placeholder per missing parent. TModel serves the placed items to TView, which paints lines and
 * buttons from the visual style. Filter setters rebuild from the stored last index, so that index
 * must stay valid while the tree can rebuild; column refits are merged into one zero-delay timer.
 */
#include "uQNClassTree.h"

#include "QNClassSourceFiles.h"
#include "QNLexer.h"
#include "QNProjectIndex.h"
#include "QNTextSearch.h"
#include "QNTypeNames.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The caption is also the category node's display text; the category key is the category's
// NormalizedClassName, so addNodes finds the placeholders stored under it in the children map.
const QString CategoryCaption = QStringLiteral("<parent not found>");
const QString CategoryKey = QStringLiteral("category:parent-not-found");
// Placeholders are stored in mClassItems as this prefix plus the parent key, kept apart from the
// class entries stored under their bare normalized names.
const QString MissingKeyPrefix = QStringLiteral("missing:");
// Compared as they stand with normalized class and parent keys in the Actor tests.
const QString ActorKey = QStringLiteral("actor");
const QString ObjectKey = QStringLiteral("object");

// Pixels per tree level, used both by the view and by drawBranches' column arithmetic; the expand
// box is ButtonSize pixels square.
constexpr int Indentation = 18;
constexpr int ButtonSize = 9;

// Category first, missing parents second, classes third.
int KindRank(TQNClassTreeNodeKind Kind)
{
    switch (Kind) {
    case ctnkMissingParentCategory:
        return 0;
    case ctnkMissingParent:
        return 1;
    case ctnkClass:
        break;
    }
    // Any kind the switch does not list ranks with the classes.
    return 2;
}

void SortSiblings(std::vector<TQNClassTreeItem*>& Items)
{
    // Stable, so siblings whose names are equal ignoring case keep their input order. That order
    // is mItems' name-then-file order, so "Foo" from A.uc stays before "foo" from B.uc.
    std::stable_sort(Items.begin(), Items.end(), [](const TQNClassTreeItem* A, const TQNClassTreeItem* B) {
        const int rankA = KindRank(A->NodeKind);
        const int rankB = KindRank(B->NodeKind);
        if (rankA != rankB)
            return rankA < rankB;
        return A->ClassName.compare(B->ClassName, Qt::CaseInsensitive) < 0;
    });
}

// The declared parent name reduced by QNExtractClassNameFromQualifiedName and normalized like
// class names, so it can be looked up in mClassItems and the children map.
QString ParentKey(const QString& AParentClassName)
{
    return TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(AParentClassName));
}

// Bold for a selected node; no focus frame.
class TClassTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        // Clearing the focus state is what drops the focus frame; the selected row is then told
        // apart only by the bold font and selection colours.
        Option->state &= ~QStyle::State_HasFocus;
        if (Option->state & QStyle::State_Selected)
            Option->font.setBold(true);
    }
};

} // namespace

TQNClassTreeVisualStyle TQNClassTreeVisualStyle::Default()
{
    // All colours come from the application palette; tree lines, missing parents and abstract
    // classes share the disabled text colour.
    const QPalette palette = QGuiApplication::palette();
    TQNClassTreeVisualStyle style;
    style.BackgroundColor = palette.color(QPalette::Active, QPalette::Base);
    style.TextColor = palette.color(QPalette::Active, QPalette::Text);
    style.SelectionColor = palette.color(QPalette::Active, QPalette::Highlight);
    style.SelectionTextColor = palette.color(QPalette::Active, QPalette::HighlightedText);
    const QColor grey = palette.color(QPalette::Disabled, QPalette::Text);
    style.TreeLineColor = grey;
    style.MissingParentTextColor = grey;
    style.AbstractTextColor = grey;
    return style;
}

// ---- model ----------------------------------------------------------------------------------

// The nodes of the current build; an index's internal pointer is its item.
class TQNClassTree::TModel : public QAbstractItemModel {
public:
    // Reads the tree's mTopNodes and mVisualStyle directly, so every change to those lists must
    // happen inside BeginReset/EndReset.
    TModel(TQNClassTree& ATree, QObject* Parent) : QAbstractItemModel(Parent), mTree(ATree) {}

    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

    static TQNClassTreeItem* ItemOf(const QModelIndex& Index)
    {
        // An invalid index gives null, which NodesOf maps to the top-level list.
        return Index.isValid() ? static_cast<TQNClassTreeItem*>(Index.internalPointer()) : nullptr;
    }
    QModelIndex IndexOf(TQNClassTreeItem* Item) const
    {
        // Only items placed by addNodes have a meaningful Row; any other item gets an invalid
        // index, so selecting it does nothing.
        return Item && Item->bAdded ? createIndex(Item->Row, 0, Item) : QModelIndex();
    }

    QModelIndex index(int Row, int Column, const QModelIndex& Parent) const override
    {
        // One column only; rows beyond the sibling list yield an invalid index rather than reading
        // past it.
        if (Column != 0 || Row < 0)
            return {};
        const std::vector<TQNClassTreeItem*>& nodes = NodesOf(Parent);
        return Row < static_cast<int>(nodes.size()) ? createIndex(Row, 0, nodes[Row]) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex& Child) const override
    {
        const TQNClassTreeItem* item = ItemOf(Child);
        // Row and ParentNode are set when addNodes places a node; a top node has no ParentNode and
        // maps to the root.
        return item && item->ParentNode ? createIndex(item->ParentNode->Row, 0, item->ParentNode) : QModelIndex();
    }
    int rowCount(const QModelIndex& Parent) const override
    {
        // Children exist only under column 0, as QTreeView expects of a tree model.
        return Parent.column() > 0 ? 0 : static_cast<int>(NodesOf(Parent).size());
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    // drawBranches relies on this to decide whether a row gets an expand button.
    bool hasChildren(const QModelIndex& Parent) const override { return rowCount(Parent) > 0; }
    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        const TQNClassTreeItem* item = ItemOf(Index);
        if (!item)
            return {};
        const TQNClassTreeVisualStyle& style = mTree.mVisualStyle;
        switch (Role) {
        case Qt::DisplayRole:
            return mTree.DisplayText(*item);
        case Qt::ToolTipRole:
            if (!style.bShowHints)
                return {};
            // Rich text keeps "<parent not found>" visible and the hint on one line.
            return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(mTree.DisplayText(*item).toHtmlEscaped());
        case Qt::ForegroundRole:
            // The category, placeholders and classes shown only as ancestors of a listed package's
            // class share the missing-parent colour; abstract classes get their own colour.
            if (item->NodeKind != ctnkClass || item->bPackageFilterAncestor)
                return style.MissingParentTextColor;
            return item->bAbstract ? style.AbstractTextColor : style.TextColor;
        case Qt::FontRole:
            // Taken from the view's current font, so the bold category follows the font
            // ApplyVisualStyle set.
            if (item->NodeKind == ctnkMissingParentCategory && mTree.mTree) {
                QFont font = mTree.mTree->font();
                font.setBold(true);
                return font;
            }
            return {};
        default:
            return {};
        }
    }

private:
    const std::vector<TQNClassTreeItem*>& NodesOf(const QModelIndex& Parent) const
    {
        const TQNClassTreeItem* item = ItemOf(Parent);
        return item ? item->Nodes : mTree.mTopNodes;
    }

    TQNClassTree& mTree;
};

// ---- view -----------------------------------------------------------------------------------

// Draws its own tree lines and expand buttons in the tree's colours, and opens a class on Enter.
class TQNClassTree::TView : public QTreeView {
public:
    // Keeps a reference to its tree for the style, opening and scheduling; the tree must outlive
    // the view's painting or detach the model first, as the destructor does.
    TView(TQNClassTree& ATree, QWidget* Parent) : QTreeView(Parent), mTree(ATree) {}

    // One column as wide as the view, or as the widest shown text when that is wider (then the
    // view scrolls sideways).
    void FitColumn() { header()->resizeSection(0, std::max(viewport()->width(), sizeHintForColumn(0))); }

protected:
    void keyPressEvent(QKeyEvent* Event) override
    {
        // Enter on a valid row opens the class and is consumed, so QTreeView's own handling never
        // sees it.
        if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
            Event->accept();
            mTree.OpenItem(currentIndex());
            return;
        }
        QTreeView::keyPressEvent(Event);
    }

    void resizeEvent(QResizeEvent* Event) override
    {
        QTreeView::resizeEvent(Event);
        // The column must stay at least as wide as the viewport, so each resize queues a refit.
        mTree.ScheduleColumnWidthUpdate();
    }

    void drawBranches(QPainter* Painter, const QRect& Rect, const QModelIndex& Index) const override
    {
        const TQNClassTreeVisualStyle& style = mTree.mVisualStyle;
        Painter->save();
        Painter->fillRect(Rect, style.BackgroundColor);
        // The chain runs from this row up to its top-level ancestor; its length is the number of
        // indentation columns left of the row.
        std::vector<QModelIndex> chain;
        for (QModelIndex node = Index; node.isValid(); node = node.parent())
            chain.push_back(node);
        const int depth = static_cast<int>(chain.size());
        const int indent = indentation();
        // Columns are laid out leftwards from the row's text. Example: indent 18, depth 3,
        // Rect.right 53 gives left 0 and columns at x 0, 18 and 36, the last being the row's own.
        const int left = Rect.right() + 1 - depth * indent;
        const int midY = Rect.top() + Rect.height() / 2;
        Painter->setPen(style.TreeLineColor);
        for (int column = 0; column < depth; ++column) {
            const QModelIndex node = chain[depth - 1 - column];
            const int x = left + column * indent;
            const int midX = x + indent / 2;
            const bool bHasNext = node.row() + 1 < model()->rowCount(node.parent());
            // Band mode draws a vertical line at each column's left edge and closes the row's own
            // column with a line along the bottom.
            if (style.LineMode == ctlmBands && style.bShowTreeLines) {
                DrawLine(Painter, x, Rect.top(), x, Rect.bottom());
                if (column == depth - 1)
                    DrawLine(Painter, x, Rect.bottom(), Rect.right(), Rect.bottom());
                continue;
            }
            if (!style.bShowTreeLines)
                continue;
            // An ancestor's column carries a through line only when that ancestor has a later
            // sibling, so the line continues to it.
            if (column < depth - 1) {
                if (bHasNext)
                    DrawLine(Painter, midX, Rect.top(), midX, Rect.bottom());
                continue;
            }
            // The row's own connector starts at mid-height for the very first top-level row, ends
            // at mid-height for a last sibling, and always reaches right to the text.
            const bool bFirstRoot = depth == 1 && node.row() == 0;
            DrawLine(Painter, midX, bFirstRoot ? midY : Rect.top(), midX, bHasNext ? Rect.bottom() : midY);
            DrawLine(Painter, midX, midY, x + indent - 1, midY);
        }
        // The box sits centred in the row's own column: ButtonSize 9 spans midX-4 to midX+4. The
        // minus is always drawn, and the vertical bar turns it into a plus while collapsed.
        if (style.bShowButtons && model()->hasChildren(Index)) {
            const int midX = left + (depth - 1) * indent + indent / 2;
            const QRect box(midX - ButtonSize / 2, midY - ButtonSize / 2, ButtonSize, ButtonSize);
            Painter->fillRect(box, style.BackgroundColor);
            Painter->setPen(style.TreeLineColor);
            Painter->drawRect(box.adjusted(0, 0, -1, -1));
            Painter->setPen(style.TextColor);
            Painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
            if (!isExpanded(Index))
                Painter->drawLine(midX, box.top() + 2, midX, box.bottom() - 2);
        }
        Painter->restore();
    }

private:
    // Dotted lines put a dot on every other pixel of the window grid, so the dots of
    // neighbouring rows line up.
    void DrawLine(QPainter* Painter, int X1, int Y1, int X2, int Y2) const
    {
        // Only vertical (X1 == X2) and horizontal lines are drawn; any other pair is drawn along
        // Y1 alone. A dot is set where x+y is even: on a vertical line at x 5, dots fall on odd y.
        if (mTree.mVisualStyle.LineStyle == ctlsSolid) {
            Painter->drawLine(X1, Y1, X2, Y2);
            return;
        }
        if (X1 == X2) {
            for (int y = std::min(Y1, Y2); y <= std::max(Y1, Y2); ++y)
                if (((X1 + y) & 1) == 0)
                    Painter->drawPoint(X1, y);
        } else {
            for (int x = std::min(X1, X2); x <= std::max(X1, X2); ++x)
                if (((x + Y1) & 1) == 0)
                    Painter->drawPoint(x, Y1);
        }
    }

    TQNClassTree& mTree;
};

// ---- tree -----------------------------------------------------------------------------------

TQNClassTree::TQNClassTree(QObject* AOwner, QWidget* AParent)
    : QObject(AOwner), mVisualStyle(TQNClassTreeVisualStyle::Default())
{
    // The view belongs to AParent's widget tree, the model and delegate to this object and the
    // view; so the view can outlive the tree.
    mTree = new TView(*this, AParent);
    mTree->setObjectName(QStringLiteral("tvClassTree"));
    mModel = new TModel(*this, this);
    mTree->setModel(mModel);
    mTree->setItemDelegate(new TClassTreeDelegate(mTree));
    mTree->setHeaderHidden(true);
    // No stretch and an interactive section let FitColumn set a width larger than the viewport,
    // which gives the horizontal scroll bar.
    mTree->header()->setStretchLastSection(false);
    mTree->header()->setSectionResizeMode(QHeaderView::Interactive);
    mTree->setIndentation(Indentation);
    mTree->setRootIsDecorated(true);
    mTree->setUniformRowHeights(true);
    mTree->setSelectionMode(QAbstractItemView::SingleSelection);
    mTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double clicks open the class, so they must not also toggle expansion.
    mTree->setExpandsOnDoubleClick(false);
    mTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTree->setFocusPolicy(Qt::StrongFocus);
    mTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Into a box layout the tree goes first with stretch 1; into another layout it is appended;
    // with no layout a margin-free vertical layout is made for it.
    if (AParent) {
        if (QLayout* layout = AParent->layout()) {
            if (auto* box = qobject_cast<QBoxLayout*>(layout))
                box->insertWidget(0, mTree, 1);
            else
                layout->addWidget(mTree);
        } else {
            auto* fill = new QVBoxLayout(AParent);
            fill->setContentsMargins(0, 0, 0, 0);
            fill->addWidget(mTree);
        }
    }

    connect(mTree, &QTreeView::doubleClicked, this, [this](const QModelIndex& Index) { OpenItem(Index); });
    // A right click first moves the current row to the clicked one, so menu actions reading
    // FocusedItem act on it; no menu is shown when none is set.
    connect(mTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& Position) {
        const QModelIndex index = mTree->indexAt(Position);
        if (index.isValid())
            mTree->setCurrentIndex(index);
        if (mPopupMenu)
            mPopupMenu->popup(mTree->viewport()->mapToGlobal(Position));
    });
    // Expanding, collapsing and resets change the widest visible text, so each queues a refit.
    connect(mTree, &QTreeView::expanded, this, [this] { ScheduleColumnWidthUpdate(); });
    connect(mTree, &QTreeView::collapsed, this, [this] { ScheduleColumnWidthUpdate(); });
    connect(mModel, &QAbstractItemModel::modelReset, this, [this] { ScheduleColumnWidthUpdate(); });

    // Runs the default style through the same path as later style changes, so palette and root
    // decoration are set from the start.
    QFont font = mTree->font();
    ApplyVisualStyle(font, mVisualStyle);
}

TQNClassTree::~TQNClassTree()
{
    // The view may outlive the tree with its parent widget; it must not keep our model.
    if (mTree)
        mTree->setModel(nullptr);
}

void TQNClassTree::Clear()
{
    // The reset bracket must enclose the clearing: the view's indexes point at items that mItems
    // frees. mLastIndex is kept, so a filter change after Clear rebuilds again.
    mModel->BeginReset();
    mTopNodes.clear();
    mClassItems.clear();
    mItems.clear();
    mModel->EndReset();
}

void TQNClassTree::RebuildFromIndex(const TQNProjectIndex* AIndex)
{
    if (!AIndex) {
        mLastIndex = nullptr;
        Clear();
        return;
    }
    mLastIndex = AIndex;
    // Only the name survives the rebuild; the item itself is freed below and looked up again at
    // the end.
    QString focusedClassName;
    if (const TQNClassTreeItem* focused = FocusedItem(); focused && focused->NodeKind == ctnkClass)
        focusedClassName = focused->ClassName;

    TQNClassTreeInfoList records;
    AIndex->CollectClassTreeItems(&records);
    // The index lists its classes in no defined order; by name (then file) the search order and
    // the order of equal siblings are the same on every run.
    std::sort(records.begin(), records.end(), [](const auto& A, const auto& B) {
        const int byName = A->ClassName.compare(B->ClassName, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : A->SourceFileName.compare(B->SourceFileName, Qt::CaseInsensitive) < 0;
    });

    // Items are freed between these calls; no model index may be used in between.
    mModel->BeginReset();
    mTopNodes.clear();
    mClassItems.clear();
    mItems.clear();
    mItems.reserve(records.size());
    mClassItems.reserve(static_cast<qsizetype>(records.size()));
    for (const auto& record : records) {
        // Records without a name get no item at all.
        if (record->ClassName.isEmpty())
            continue;
        auto item = std::make_unique<TQNClassTreeItem>();
        item->ClassName = record->ClassName;
        item->PackageName = QNScriptPackageName(record->SourceFileName);
        item->NormalizedClassName = TQNLexer::NormalizeIdentifier(record->ClassName);
        item->ParentClassName = record->ParentClassName;
        item->NormalizedParentClassName = ParentKey(record->ParentClassName);
        item->SourceFileName = record->SourceFileName;
        item->DeclarationText = record->DeclarationText;
        item->DocComment = record->DocComment;
        item->Line = record->Line;
        item->Column = record->Column;
        // Flags come from whole words of the declaration text, case ignored; any one of the three
        // words sets bUnreal227Only.
        item->bAbstract = DeclarationHasWord(item->DeclarationText, QStringLiteral("abstract"));
        item->bNative = DeclarationHasWord(item->DeclarationText, QStringLiteral("native"));
        item->bPlaceable = DeclarationHasWord(item->DeclarationText, QStringLiteral("placeable"));
        item->bUnreal227Only = DeclarationHasWord(item->DeclarationText, QStringLiteral("cpptext")) ||
                               DeclarationHasWord(item->DeclarationText, QStringLiteral("cppbitmask")) ||
                               DeclarationHasWord(item->DeclarationText, QStringLiteral("autodestruct"));
        // ListIndex is the item's position in mItems, which FindNextClassContaining uses to
        // continue after the focused class.
        item->ListIndex = static_cast<int>(mItems.size());
        // With duplicate normalized names the later record (by name, then file) replaces the
        // earlier in the lookup, so parent links and LocateClass reach that one; both still get
        // rows.
        mClassItems.insert(item->NormalizedClassName, item.get());
        mItems.push_back(std::move(item));
    }
    records.clear();
    // Needs mClassItems complete, and must run before the linking below, which reads
    // bPassesFilters.
    ComputeFilterResults();

    // Parents and children by key; missing parents gather under the category.
    QHash<QString, std::vector<TQNClassTreeItem*>> children;
    std::vector<TQNClassTreeItem*> roots;
    TQNClassTreeItem* category = nullptr;
    // Placeholder and category items are appended after the classes and always pass; classCount,
    // taken before any exist, keeps the class loops off them.
    const auto addItem = [this](TQNClassTreeNodeKind Kind, const QString& Name, const QString& Key) {
        auto item = std::make_unique<TQNClassTreeItem>();
        item->NodeKind = Kind;
        item->ClassName = Name;
        item->NormalizedClassName = Key;
        item->ListIndex = static_cast<int>(mItems.size());
        item->bPassesFilters = true;
        mItems.push_back(std::move(item));
        return mItems.back().get();
    };
    const std::size_t classCount = mItems.size();
    for (std::size_t i = 0; i < classCount; ++i) {
        TQNClassTreeItem* item = mItems[i].get();
        // A class that fails the filters is neither root nor child and gets no row.
        if (!item->bPassesFilters)
            continue;
        // A passing class outside the listed packages can only pass as an ancestor; marking it
        // gives it the grey text.
        if (bShowCheckedPackagesOnly && !IsPackageListed(item->PackageName))
            item->bPackageFilterAncestor = true;
        const QString& parentKey = item->NormalizedParentClassName;
        // With the Actor filter on, Actor becomes a root itself, its own parent failing that
        // filter.
        if ((bShowActorClassesOnly && item->NormalizedClassName == ActorKey) || parentKey.isEmpty()) {
            roots.push_back(item);
            continue;
        }
        // Children are recorded even under a parent that exists but fails the filters; as that
        // parent is never placed, they are picked up by the loop after the roots and shown at top
        // level.
        children[parentKey].push_back(item);
        if (mClassItems.contains(parentKey))
            continue;
        // One category for the whole tree and one placeholder per missing key. Example: A and B
        // both declare parent Foo, which is not indexed: category, then placeholder "Foo", then A
        // and B under it.
        if (!category) {
            category = addItem(ctnkMissingParentCategory, CategoryCaption, CategoryKey);
            roots.push_back(category);
        }
        const QString missingKey = MissingKeyPrefix + parentKey;
        if (!mClassItems.contains(missingKey)) {
            TQNClassTreeItem* missing = addItem(ctnkMissingParent, item->ParentClassName, parentKey);
            mClassItems.insert(missingKey, missing);
            children[CategoryKey].push_back(missing);
        }
    }

    // Nodes in pre-order with an explicit stack: a long declared chain cannot exhaust the stack.
    struct TPending {
        TQNClassTreeItem* Item;
        TQNClassTreeItem* Parent;
    };
    std::vector<TPending> pending;
    // Children are pushed in reverse so they pop in sorted order, giving pre-order. An item
    // already placed is skipped, so each item gets exactly one row even through a cycle; Row is
    // its position among its siblings, matching the model's index().
    const auto addNodes = [&](TQNClassTreeItem* Start) {
        pending.push_back({Start, nullptr});
        while (!pending.empty()) {
            const TPending next = pending.back();
            pending.pop_back();
            TQNClassTreeItem* item = next.Item;
            if (item->bAdded)
                continue;
            std::vector<TQNClassTreeItem*>& siblings = next.Parent ? next.Parent->Nodes : mTopNodes;
            item->bAdded = true;
            item->ParentNode = next.Parent;
            item->Row = static_cast<int>(siblings.size());
            siblings.push_back(item);
            const auto found = children.find(item->NormalizedClassName);
            if (found == children.end())
                continue;
            // Copied, since the children map itself is left unsorted.
            std::vector<TQNClassTreeItem*> sorted = found.value();
            SortSiblings(sorted);
            for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
                pending.push_back({*it, item});
        }
    };
    // Roots get the same category-first, then case-ignoring name order as every sibling list.
    SortSiblings(roots);
    for (TQNClassTreeItem* root : roots)
        addNodes(root);
    // Classes whose parent is shown nowhere (filtered out, or a member of a cycle).
    for (std::size_t i = 0; i < classCount; ++i) {
        TQNClassTreeItem* item = mItems[i].get();
        if (item->bPassesFilters && !item->bAdded)
            addNodes(item);
    }
    // Ends the reset only after every node's Row and ParentNode are set.
    mModel->EndReset();

    // Restores the focus only if that class is still placed after the new filters.
    if (!focusedClassName.isEmpty())
        LocateClass(focusedClassName);
}

void TQNClassTree::RebuildFromLastIndex()
{
    // Without an earlier index nothing happens; the new settings apply at the next rebuild.
    if (mLastIndex)
        RebuildFromIndex(mLastIndex);
}

bool TQNClassTree::IsPackageListed(const QString& APackageName) const
{
    // Case is ignored through the lower-case keys; a class without a package is never listed.
    return !APackageName.isEmpty() && mPackageFilterKeys.contains(APackageName.toLower());
}

bool TQNClassTree::IsActorClass(const TQNClassTreeItem& AItem) const
{
    if (AItem.NormalizedClassName == ActorKey)
        return true;
    QString key = AItem.NormalizedParentClassName;
    // Walks the parent chain by key; the step bound of item count plus one ends a cyclic chain.
    // Example: Pawn's parent key "actor" returns true on the first step; a chain reaching "object"
    // or an unindexed parent returns false.
    for (std::size_t steps = 0; steps <= mItems.size(); ++steps) {
        if (key == ActorKey)
            return true;
        if (key.isEmpty() || key == ObjectKey)
            return false;
        const TQNClassTreeItem* parent = mClassItems.value(key);
        if (!parent)
            return false;
        key = parent->NormalizedParentClassName;
    }
    return false;
}

// Works out, once per rebuild, which classes pass the filters: the Actor test per class, and
// the ancestors of every listed package's class marked in one walk up from each of them (a walk
// stops at a class an earlier walk marked, as everything above it is marked already).
void TQNClassTree::ComputeFilterResults()
{
    const bool bPackageFilter = bShowCheckedPackagesOnly;
    QSet<QString> ancestorKeys;
    // Defaults to true, so without the Actor filter that test passes every class.
    std::vector<bool> isActor(mItems.size(), true);
    if (bShowActorClassesOnly)
        for (std::size_t i = 0; i < mItems.size(); ++i)
            isActor[i] = IsActorClass(*mItems[i]);
    // With the package filter on and no package listed, no key is marked and nothing is listed, so
    // no class passes.
    if (bPackageFilter && !mPackageFilterKeys.isEmpty()) {
        for (std::size_t i = 0; i < mItems.size(); ++i) {
            const TQNClassTreeItem& item = *mItems[i];
            // Only classes that pass the Actor test and sit in a listed package start a walk; an
            // ancestor must still pass the Actor test itself to be shown.
            if (!isActor[i] || !IsPackageListed(item.PackageName))
                continue;
            QString key = item.NormalizedParentClassName;
            for (std::size_t steps = 0; steps <= mItems.size() && !key.isEmpty(); ++steps) {
                const TQNClassTreeItem* parent = mClassItems.value(key);
                if (!parent || ancestorKeys.contains(key))
                    break;
                ancestorKeys.insert(key);
                key = parent->NormalizedParentClassName;
            }
        }
    }
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        TQNClassTreeItem& item = *mItems[i];
        // Reset here and set again during linking, so no mark survives from an earlier rebuild.
        item.bPackageFilterAncestor = false;
        item.bPassesFilters = isActor[i] && (!bPackageFilter || IsPackageListed(item.PackageName) ||
                                             ancestorKeys.contains(item.NormalizedClassName));
    }
}

void TQNClassTree::SetPackageFilter(const QStringList* PackageNames, bool bEnabled)
{
    mPackageFilterNames.clear();
    mPackageFilterKeys.clear();
    if (PackageNames) {
        for (const QString& name : *PackageNames) {
            // Duplicates are dropped ignoring case, keeping the first spelling; the kept names are
            // sorted ignoring case. A null list clears both.
            if (mPackageFilterKeys.contains(name.toLower()))
                continue;
            mPackageFilterKeys.insert(name.toLower());
            mPackageFilterNames.append(name);
        }
        std::sort(mPackageFilterNames.begin(), mPackageFilterNames.end(),
                  [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    }
    bShowCheckedPackagesOnly = bEnabled;
    // Rebuilds even when the settings are unchanged.
    RebuildFromLastIndex();
}

void TQNClassTree::SetShowPackageClass(bool bValue)
{
    // Only the display text changes, so a repaint and refit suffice without a rebuild.
    if (bShowPackageClass == bValue)
        return;
    bShowPackageClass = bValue;
    if (mTree)
        mTree->viewport()->update();
    ScheduleColumnWidthUpdate();
}

void TQNClassTree::SetShowActorClassesOnly(bool bValue)
{
    if (bShowActorClassesOnly == bValue)
        return;
    bShowActorClassesOnly = bValue;
    RebuildFromLastIndex();
}

QString TQNClassTree::DisplayText(const TQNClassTreeItem& AItem) const
{
    // With package display on, a class of package Engine shows as "Engine.Actor"; placeholders and
    // classes without a package keep the bare name.
    if (bShowPackageClass && AItem.NodeKind == ctnkClass && !AItem.PackageName.isEmpty())
        return AItem.PackageName + QLatin1Char('.') + AItem.ClassName;
    return AItem.ClassName;
}

bool TQNClassTree::DeclarationHasWord(const QString& AText, const QString& AWord)
{
    return QNContainsWholeWord(AText, AWord, Qt::CaseInsensitive);
}

QModelIndex TQNClassTree::IndexOfItem(const TQNClassTreeItem& AItem) const
{
    // The cast is needed only because createIndex keeps a non-const pointer; the model never
    // writes through it.
    return mModel->IndexOf(const_cast<TQNClassTreeItem*>(&AItem));
}

const TQNClassTreeItem* TQNClassTree::FocusedItem() const
{
    return mTree ? TModel::ItemOf(mTree->currentIndex()) : nullptr;
}

void TQNClassTree::SelectItemNode(const TQNClassTreeItem& AItem)
{
    if (!mTree || !AItem.bAdded)
        return;
    // Expands every ancestor from the nearest up, so the row is visible before it is made current.
    for (const TQNClassTreeItem* parent = AItem.ParentNode; parent; parent = parent->ParentNode)
        mTree->expand(IndexOfItem(*parent));
    const QModelIndex index = IndexOfItem(AItem);
    // Makes the row current and the only selection, then scrolls it into view.
    mTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    mTree->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void TQNClassTree::LocateClass(const QString& AClassName)
{
    const TQNClassTreeItem* item = mClassItems.value(TQNLexer::NormalizeIdentifier(AClassName));
    // Placeholders and unplaced classes are not selectable.
    if (item && item->NodeKind == ctnkClass && item->bAdded)
        SelectItemNode(*item);
}

void TQNClassTree::ApplyVisualStyle(const QFont& AFont, const TQNClassTreeVisualStyle& AVisualStyle)
{
    mVisualStyle = AVisualStyle;
    if (!mTree)
        return;
    mTree->setFont(AFont);
    QPalette palette = mTree->palette();
    // All three colour groups are set, so the colours hold when the view loses focus or is
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, mVisualStyle.BackgroundColor);
        palette.setColor(group, QPalette::Window, mVisualStyle.BackgroundColor);
        palette.setColor(group, QPalette::Text, mVisualStyle.TextColor);
        palette.setColor(group, QPalette::Highlight, mVisualStyle.SelectionColor);
        palette.setColor(group, QPalette::HighlightedText, mVisualStyle.SelectionTextColor);
    }
    mTree->setPalette(palette);
    // With neither buttons nor lines the top level gets no decoration column.
    mTree->setRootIsDecorated(mVisualStyle.bShowButtons || mVisualStyle.bShowTreeLines);
    mTree->viewport()->update();
    ScheduleColumnWidthUpdate();
}

bool TQNClassTree::TryGetFocusedClassInfo(QString& AClassName, QString& AFileName, int& ALine, int& AColumn) const
{
    // The outputs are reset first, so a false result leaves them empty and zero; the category and
    // placeholders give false.
    AClassName.clear();
    AFileName.clear();
    ALine = 0;
    AColumn = 0;
    const TQNClassTreeItem* item = FocusedItem();
    if (!item || item->NodeKind != ctnkClass || item->SourceFileName.isEmpty())
        return false;
    AClassName = item->ClassName;
    AFileName = item->SourceFileName;
    ALine = item->Line;
    AColumn = item->Column;
    return true;
}

bool TQNClassTree::SelectFirstMatch(int AStart, const QString& AText)
{
    const QString needle = AText.trimmed().toLower();
    // A blank or whitespace-only text finds nothing.
    if (needle.isEmpty() || mItems.empty())
        return false;
    const int count = static_cast<int>(mItems.size());
    for (int offset = 0; offset < count; ++offset) {
        // Walks mItems circularly from AStart in name-then-file order, not tree order. Example: 10
        // items and AStart 10 start again at item 0.
        const TQNClassTreeItem& item = *mItems[(AStart + offset) % count];
        if (item.NodeKind != ctnkClass || !item.bAdded)
            continue;
        // Matches on the class name, the package name, or "package.class", so "engine.act" finds
        // Engine.Actor.
        const QString matchText = item.PackageName.isEmpty()
                                      ? item.ClassName
                                      : item.ClassName + QLatin1Char(' ') + item.PackageName + QLatin1Char(' ') +
                                            item.PackageName + QLatin1Char('.') + item.ClassName;
        if (!matchText.toLower().contains(needle))
            continue;
        // Cleared first so only the new match stays selected.
        mTree->clearSelection();
        SelectItemNode(item);
        return true;
    }
    return false;
}

bool TQNClassTree::FindFirstClassContaining(const QString& AText)
{
    return SelectFirstMatch(0, AText);
}

bool TQNClassTree::FindNextClassContaining(const QString& AText)
{
    const TQNClassTreeItem* focused = FocusedItem();
    // Starts just past the focused item, or at the first item when nothing is focused or the focus
    // is a placeholder without an index entry.
    return SelectFirstMatch(focused ? focused->ListIndex + 1 : 0, AText);
}

void TQNClassTree::OpenItem(const QModelIndex& Index)
{
    const TQNClassTreeItem* item = TModel::ItemOf(Index);
    // Only classes with a source file open, and only when a handler is set.
    if (!item || item->NodeKind != ctnkClass || item->SourceFileName.isEmpty() || !mOnOpenClass)
        return;
    // Copies: the handler may rebuild the tree, which frees the item.
    const QString fileName = item->SourceFileName;
    const int line = item->Line;
    const int column = item->Column;
    mOnOpenClass(*this, fileName, line, column);
}

void TQNClassTree::ScheduleColumnWidthUpdate()
{
    // Many requests within one pass of the event loop give one refit, run after layout and
    // expansion have settled; the timer is tied to this object, so it does not fire after the tree
    // is gone.
    if (bColumnWidthUpdatePending)
        return;
    bColumnWidthUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        bColumnWidthUpdatePending = false;
        UpdateColumnWidth();
    });
}

void TQNClassTree::UpdateColumnWidth()
{
    if (mTree)
        static_cast<TView*>(mTree.data())->FitColumn();
}
