/*
 * Shows an analyzed window design: a tree of its controls on the left and four tabbed lists on the
 * right (creation trace, property history, draw trace, resources). ShowDesign takes ownership of
 * the design model, rebuilds the hierarchy and resource lists, then selects the root. A change of
 * the tree's current row goes through HandleHierarchyFocusChanged to SelectDesignNode, which
 * refills the three per-control lists. Every row of every model borrows a raw pointer into mModel
 * or mResourceItems, so ClearViews must empty the models before either is replaced or destroyed.
 * Double-clicks and buttons end in NavigateToBinding, which first asks ConfirmDesignCurrent and
 * may rebuild the view through the analyze callback, keeping the selection by its path of names.
 */
#include "uFrmWindowInspector.h"

#include "QNDesignFont.h"
#include "QNClassicListStyle.h"
#include "QNPrompt.h"
#include "QNShowWindowInFront.h"

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace {

// Initial and minimum client sizes in pixels. CreateControls also uses ClientWidth to split the
// first splitter layout.
constexpr int ClientWidth = 960;
constexpr int ClientHeight = 600;
constexpr int MinClientWidth = 760;
constexpr int MinClientHeight = 480;
constexpr int FontPixels = 12;
constexpr int TopPanelHeight = 40;
constexpr int PanelBorder = 8;
constexpr int ButtonHeight = 24;
constexpr int ButtonWidth = 112;
// Initial width of the splitter's left pane. HierarchyPanelMinWidth is what
// setChildrenCollapsible(false) keeps it from going below.
constexpr int HierarchyPanelWidth = 280;
constexpr int HierarchyPanelMinWidth = 180;
constexpr int SplitterWidth = 5;
constexpr int HierarchyIndent = 18;
constexpr int FilterLabelHeight = 18;
// Left between the hierarchy's column and the tree's right edge.
constexpr int HierarchyColumnSlack = 4;

// Source cell of an assignment that has no binding, in PropertyHistoryText.
const QString NativeInitializationText = QStringLiteral("Native/default initialization");
// The filter label's only text so far. RebuildPropertyHistory writes it again on each selection.
const QString AllAssignmentsText = QStringLiteral("All assignments");
// Filled in order by UpdateInspectorInfo: controls, non-internal assignments, draw commands, then
// resource rows after de-duplication.
const QString InfoFormat =
    QStringLiteral("%1 controls, %2 property assignments, %3 draw commands, %4 resource references");
// Asked by ConfirmDesignCurrent when the design-current check fails. Only Yes rebuilds the view.
const QString OutdatedMessage = QStringLiteral(
    "The Window Inspector view is outdated: a script it was built from has changed. Rebuild the view now?");

// One list column: header caption, initial width in pixels, and the narrowest width ConfigureTree
// lets a drag leave it.
struct TColumnSpec {
    const char* Caption;
    int Width;
    int MinWidth;
};

// The minimum is shared with UpdateColumnWidths, so a width that follows the tree and a width set
// by a drag stop at the same floor.
const TColumnSpec HierarchyColumns[] = {{"Window hierarchy", 270, TfrmWindowInspector::MinHierarchyColumnWidth}};
const TColumnSpec CreationTraceColumns[] = {
    {"#", 38, 32}, {"Step", 310, 140}, {"Source", 180, 100}, {"Condition", 210, 100}};
const TColumnSpec PropertyHistoryColumns[] = {{"#", 38, 32},     {"Property", 135, 80}, {"Value", 210, 100},
                                              {"State", 75, 60}, {"Source", 165, 100},  {"Condition", 210, 100}};
const TColumnSpec DrawTraceColumns[] = {
    {"Phase", 105, 80}, {"Command", 150, 90}, {"Arguments", 330, 130}, {"Source", 165, 90}, {"Condition", 210, 100}};
const TColumnSpec ResourcesColumns[] = {
    {"Type", 85, 60}, {"Reference", 285, 120}, {"Owner", 170, 90}, {"Used by", 145, 80}, {"Source", 165, 90}};

// Captions in table order. The list models use them as headers, and their count is the model's
// column count.
template <std::size_t N>
QStringList Captions(const TColumnSpec (&Columns)[N])
{
    QStringList captions;
    for (const TColumnSpec& column : Columns)
        captions.append(QString::fromUtf8(column.Caption));
    return captions;
}

// The common list look with a visible header, the table's widths, and each column's own minimum
// (the header knows only one minimum for all sections, so a narrower drag is pushed back).
template <std::size_t N>
void ConfigureTree(QTreeView* Tree, const TColumnSpec (&Columns)[N])
{
    QNClassicListSetupTree(Tree, true);
    Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView* header = Tree->header();
    header->setStretchLastSection(false);
    // The header gets the smallest minimum so it refuses no width that some column allows. For
    // example, property history's minimums 32, 80, 100, 60, 100, 100 give 32; larger minimums are
    // enforced by the handler below.
    int smallest = Columns[0].MinWidth;
    std::vector<int> minimums;
    for (std::size_t column = 0; column < N; ++column) {
        smallest = std::min(smallest, Columns[column].MinWidth);
        minimums.push_back(Columns[column].MinWidth);
        Tree->setColumnWidth(static_cast<int>(column), Columns[column].Width);
    }
    header->setMinimumSectionSize(smallest);
    // The minimums are captured by value because the handler outlives this call. Dragging Value to
    // 70 makes resizeSection set it to 100. That emits sectionResized again, now with 100, which
    // passes the check and ends the loop.
    QObject::connect(header, &QHeaderView::sectionResized, header, [header, minimums](int Section, int, int NewSize) {
        if (Section >= 0 && Section < static_cast<int>(minimums.size()) &&
            NewSize < minimums[static_cast<std::size_t>(Section)])
            header->resizeSection(Section, minimums[static_cast<std::size_t>(Section)]);
    });
}

// The hierarchy as the classic tree draws it: dotted lines joining each row to its parent and
// siblings, and a boxed plus or minus on the rows that have children.
class THierarchyTreeView final : public QTreeView {
public:
    using QTreeView::QTreeView;

protected:
    // Rect is the indentation area left of the row, one indent per depth level, with the row's own
    // level at the right. The default painting is replaced entirely, so the background is filled
    // here first.
    void drawBranches(QPainter* Painter, const QRect& Rect, const QModelIndex& Index) const override
    {
        const QAbstractItemModel* itemModel = model();
        const int indent = indentation();
        // No model, no indentation, or room for less than one indent leaves the row's own branch
        // no space, so nothing is drawn.
        if (!itemModel || indent <= 0 || Rect.width() < indent)
            return;
        Painter->save();
        Painter->fillRect(Rect, QNClassicListEffectiveTreeBackgroundColor(this));
        Painter->setPen(QPen(LineColor, 1, Qt::DotLine));
        // The row's own branch is the rightmost indent; its ancestors' lie to the left.
        const QRect own(Rect.right() + 1 - indent, Rect.top(), indent, Rect.height());
        const int midX = own.left() + indent / 2;
        const int midY = own.top() + own.height() / 2;
        // The upper half-line joins the row to what lies above it. Only the first top-level row
        // (row 0 with no parent) has nothing there.
        if (Index.row() > 0 || Index.parent().isValid())
            Painter->drawLine(midX, own.top(), midX, midY);
        // The lower half-line continues only when a later sibling follows this row under the same
        // parent.
        if (Index.row() + 1 < itemModel->rowCount(Index.parent()))
            Painter->drawLine(midX, midY, midX, own.bottom());
        Painter->drawLine(midX, midY, own.right(), midY);
        // Walking up from the parent, one indent further left per level. An ancestor that still
        // has later siblings gets a full-height line in its own column, so the lines of open
        // branches continue past deeper rows.
        int x = own.left() - indent;
        for (QModelIndex ancestor = Index.parent(); ancestor.isValid() && x >= Rect.left();
             ancestor = ancestor.parent(), x -= indent) {
            if (ancestor.row() + 1 < itemModel->rowCount(ancestor.parent()))
                Painter->drawLine(x + indent / 2, Rect.top(), x + indent / 2, Rect.bottom());
        }
        if (itemModel->hasChildren(Index)) {
            // An 8 by 8 box (ButtonHalf 4) centred on the row's junction. The minus bar is always
            // drawn; the vertical bar that makes it a plus only when the row is collapsed.
            const QRect box(midX - ButtonHalf, midY - ButtonHalf, 2 * ButtonHalf, 2 * ButtonHalf);
            Painter->setPen(QPen(LineColor, 1, Qt::SolidLine));
            Painter->fillRect(box, Qt::white);
            Painter->drawRect(box);
            Painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
            Painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
            if (!isExpanded(Index))
                Painter->drawLine(midX, box.top() + 2, midX, box.bottom() - 2);
        }
        // Undoes the pen changes so the rest of the row is painted with the view's own settings.
        Painter->restore();
    }

private:
    static constexpr int ButtonHalf = 4;
    inline static const QColor LineColor = QColor(0x80, 0x80, 0x80);
};

// Buttons start disabled. UpdateSelectionViews enables each one once a selection gives it a
// target.
QPushButton* CreateButton(const QString& Caption, const QString& Hint, const char* Name, QWidget* Parent)
{
    auto* button = new QPushButton(Caption, Parent);
    button->setObjectName(QString::fromUtf8(Name));
    button->setToolTip(Hint);
    button->setFixedSize(ButtonWidth, ButtonHeight);
    button->setEnabled(false);
    return button;
}

QLabel* CreateBoldLabel(const QString& Text, const char* Name, QWidget* Parent)
{
    auto* label = new QLabel(Text, Parent);
    label->setObjectName(QString::fromUtf8(Name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Only names a tree built by the caller, and returns it so that construction, naming and
// assignment stay one statement.
QTreeView* CreateTree(QTreeView* Tree, const char* Name)
{
    Tree->setObjectName(QString::fromUtf8(Name));
    return Tree;
}

// Each page gets a zero-margin vertical layout. Callers add their widgets through page->layout().
QWidget* CreatePage(QTabWidget* Pages, const QString& Caption, const char* Name)
{
    auto* page = new QWidget(Pages);
    page->setObjectName(QString::fromUtf8(Name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Pages->addTab(page, Caption);
    return page;
}

// ---- cell texts -----------------------------------------------------------------------------

QString CreationTraceText(const TQNWindowBindingNodeData& Data, int Row, int Column)
{
    // Column 0 is the 1-based row position. Any column past 2 shows the condition text, so a null
    // binding gives empty cells except the number.
    const TQNWindowSourceBinding* binding = Data.Binding;
    switch (Column) {
    case 0:
        return QString::number(Row + 1);
    case 1:
        return binding ? binding->Description : QString();
    case 2:
        return TfrmWindowInspector::BindingLocationText(binding);
    default:
        return binding ? binding->ConditionText : QString();
    }
}

QString PropertyHistoryText(const TQNWindowHistoryNodeData& Data, int, int Column)
{
    // Column 0 shows the assignment's own Sequence plus one, not its row, so numbers can have
    // gaps. The widening to qint64 keeps the +1 from being done in the Sequence's own type.
    const TQNWindowPropertyAssignment* assignment = Data.Assignment;
    if (!assignment)
        return QString();
    const TQNWindowSourceBinding* binding = assignment->Binding.get();
    switch (Column) {
    case 0:
        return QString::number(static_cast<qint64>(assignment->Sequence) + 1);
    case 1:
        return assignment->PropertyName;
    case 2:
        return assignment->Value.DisplayText();
    case 3:
        return QNWindowPropertyValueKindToString(assignment->Value.Kind);
    case 4:
        // A missing binding means the value came from initialization with no script line behind
        // it.
        return binding ? TfrmWindowInspector::BindingLocationText(binding) : NativeInitializationText;
    default:
        return binding ? binding->ConditionText : QString();
    }
}

QString DrawTraceText(const TQNWindowDrawNodeData& Data, int, int Column)
{
    const TQNWindowDrawCommand* command = Data.Command;
    if (!command)
        return QString();
    switch (Column) {
    case 0:
        // Only two phase names: any phase other than wdpPostDrawWindow shows as DrawWindow.
        return command->Phase == wdpPostDrawWindow ? QStringLiteral("PostDrawWindow") : QStringLiteral("DrawWindow");
    case 1:
        return QNWindowDrawCommandKindToString(command->Kind);
    case 2:
        return TfrmWindowInspector::DrawArgumentsText(*command);
    case 3:
        return TfrmWindowInspector::BindingLocationText(command->SourceBinding.get());
    default:
        return TfrmWindowInspector::ConditionsText(command->Conditions);
    }
}

QString ResourceText(const TQNWindowResourceNodeData& Data, int, int Column)
{
    const TQNWindowResourceItem* item = Data.Item;
    if (!item)
        return QString();
    switch (Column) {
    case 0:
        return item->ResourceType;
    case 1:
        return item->ReferenceText;
    case 2:
        return item->OwnerName;
    // Used by shows the property or draw-command name the reference came from; the last column is
    // the binding's file and line.
    case 3:
        return item->SourceName;
    default:
        return TfrmWindowInspector::BindingLocationText(item->Binding);
    }
}

// One row per item, each borrowing it.
template <typename TNodeData, typename TItem>
std::vector<TNodeData> BorrowedRows(const std::vector<std::unique_ptr<TItem>>& Items)
{
    std::vector<TNodeData> rows;
    rows.reserve(Items.size());
    // The pointer fills the row's first member. The row stays valid only while Items is unchanged,
    // so callers clear the model before the owning vector changes.
    for (const auto& item : Items)
        rows.push_back({item.get()});
    return rows;
}

QString HierarchyText(const TQNWindowDesignNode& Node)
{
    // A node with any condition gets the [conditional] prefix, so a row reads, for example,
    // "[conditional] Btn: SomeClass".
    QString text = Node.Conditions.empty() ? QString() : QStringLiteral("[conditional] ");
    return text + Node.Name + QStringLiteral(": ") + Node.ClassName;
}

// The resource type a value or its source names; empty when neither names one.
QString ResourceTypeOf(const QString& LowerValue, const QString& LowerSource)
{
    // A type matches when the value holds its quoted form (texture' etc.) or the source name
    // contains one of its words. The first matching type wins: source "BackgroundFont" gives
    // Texture, because the texture words are tested before font. Class is found only from the
    // value.
    const auto names = [&](const char* Quoted, std::initializer_list<const char*> Sources) {
        if (LowerValue.contains(QLatin1String(Quoted)))
            return true;
        return std::any_of(Sources.begin(), Sources.end(),
                           [&](const char* Source) { return LowerSource.contains(QLatin1String(Source)); });
    };
    if (names("texture'", {"texture", "background"}))
        return QStringLiteral("Texture");
    if (names("font'", {"font"}))
        return QStringLiteral("Font");
    if (names("sound'", {"sound"}))
        return QStringLiteral("Sound");
    if (names("mesh'", {"mesh"}))
        return QStringLiteral("Mesh");
    if (LowerValue.contains(QLatin1String("class'")))
        return QStringLiteral("Class");
    return QString();
}

// ---- keeping the selection over a rebuild ----------------------------------------------------

// One step from a control down to its child: the child's name and class, and how many siblings
// before it have both as well.
struct TNodeStep {
    QString Name;
    QString ClassName;
    int Occurrence = 0;
};

bool IsStepTo(const TQNWindowDesignNode& Node, const QString& Name, const QString& ClassName)
{
    // Name and class compare case-sensitively, so steps recorded and looked up must use the same
    // spelling.
    return Node.Name == Name && Node.ClassName == ClassName;
}

// The steps from the root down to the node; none for the root or for no node.
std::vector<TNodeStep> PathOfNode(const TQNWindowDesignNode* Node)
{
    std::vector<TNodeStep> path;
    std::unordered_set<const TQNWindowDesignNode*> seen;
    // The walk stops at the root (no parent), at a null node, or at a node already seen. That last
    // case ends a parent chain that loops.
    for (; Node && Node->Parent && seen.insert(Node).second; Node = Node->Parent) {
        int occurrence = 0;
        // Occurrence counts earlier siblings that share both name and class. For example, the
        // third Btn of one class among its siblings gets 2, so duplicate names still lead back to
        // the same child.
        for (const TQNWindowDesignNode* sibling : Node->Parent->Children) {
            if (sibling == Node)
                break;
            if (sibling && IsStepTo(*sibling, Node->Name, Node->ClassName))
                ++occurrence;
        }
        path.push_back({Node->Name, Node->ClassName, occurrence});
    }
    // Steps are collected leaf-upward and turned to root-downward for NodeAtPath.
    std::reverse(path.begin(), path.end());
    return path;
}

// The node the steps lead to from the root; null when a step finds no such child.
const TQNWindowDesignNode* NodeAtPath(const TQNWindowDesignNode* Root, const std::vector<TNodeStep>& Path)
{
    // An empty path gives the root itself; a null root gives null.
    const TQNWindowDesignNode* node = Root;
    for (const TNodeStep& step : Path) {
        if (!node)
            return nullptr;
        const TQNWindowDesignNode* next = nullptr;
        int occurrence = 0;
        for (const TQNWindowDesignNode* child : node->Children) {
            // The post-increment compares before counting, and only matching children are counted,
            // so Occurrence 0 takes the first child with that name and class.
            if (child && IsStepTo(*child, step.Name, step.ClassName) && occurrence++ == step.Occurrence) {
                next = child;
                break;
            }
        }
        node = next;
    }
    return node;
}

} // namespace

// ---- models ---------------------------------------------------------------------------------

// The control tree, one column. Rows are laid out once per model in pre-order; each holds the
// node it shows. A node met twice (a hand-made model whose children loop) is shown once.
class TfrmWindowInspector::THierarchyModel final : public QAbstractItemModel {
public:
    // Parent and Children are positions in mRows, -1 meaning the root. RowInParent is the row's
    // position among its parent's kept children, which is the row number Qt sees. The position in
    // mRows is the index's internal id.
    struct TRow {
        TQNWindowHierarchyNodeData Data;
        int Parent = -1;
        int RowInParent = 0;
        std::vector<int> Children;
    };

    explicit THierarchyModel(QObject* Parent) : QAbstractItemModel(Parent) {}

    void Rebuild(const TQNWindowDesignNode* Root)
    {
        beginResetModel();
        mRows.clear();
        if (Root) {
            // The root is marked seen up front, so a child list that points back to it does not
            // repeat it.
            std::unordered_set<const TQNWindowDesignNode*> seen{Root};
            mRows.push_back({{Root}, -1, 0, {}});
            // Pre-order without recursion: a stack of (row, next child position).
            std::vector<std::pair<int, std::size_t>> stack{{0, 0}};
            while (!stack.empty()) {
                // References into the stack top. They are used only before the emplace_back below,
                // after which the loop takes the new top again.
                auto& [row, next] = stack.back();
                const TQNWindowDesignNode* node = mRows[static_cast<std::size_t>(row)].Data.DesignNode;
                if (next >= node->Children.size()) {
                    stack.pop_back();
                    continue;
                }
                const TQNWindowDesignNode* child = node->Children[next++];
                // Null and repeated children are skipped before a position is given out, so
                // RowInParent counts only rows that exist.
                if (!child || !seen.insert(child).second)
                    continue;
                // Copies: the pushes below move both vectors.
                const int parentRow = row;
                const int childRow = static_cast<int>(mRows.size());
                std::vector<int>& siblings = mRows[static_cast<std::size_t>(parentRow)].Children;
                const int rowInParent = static_cast<int>(siblings.size());
                // The child's mRows position is mRows.size() before its own push. It is recorded
                // in the parent first, so Children and RowInParent agree.
                siblings.push_back(childRow);
                mRows.push_back({{child}, parentRow, rowInParent, {}});
                stack.emplace_back(childRow, 0);
            }
        }
        endResetModel();
    }
    void Clear() { Rebuild(nullptr); }

    TQNWindowHierarchyNodeData NodeData(const QModelIndex& Index) const
    {
        const TRow* row = RowOf(Index);
        return row ? row->Data : TQNWindowHierarchyNodeData{};
    }
    // The first row, in pre-order, that shows the node; invalid when none does.
    QModelIndex IndexOfNode(const TQNWindowDesignNode* Node) const
    {
        // A linear scan in pre-order. Because each node is shown at most once, the first hit is
        // the only one.
        for (std::size_t row = 0; row < mRows.size(); ++row) {
            if (mRows[row].Data.DesignNode == Node)
                return createIndex(mRows[row].RowInParent, 0, static_cast<quintptr>(row));
        }
        return {};
    }

    QModelIndex index(int Row, int Column, const QModelIndex& Parent) const override
    {
        if (Row < 0 || Column != 0)
            return {};
        if (!Parent.isValid())
            return Row == 0 && !mRows.empty() ? createIndex(0, 0, quintptr(0)) : QModelIndex();
        const TRow* parent = RowOf(Parent);
        if (!parent || Row >= static_cast<int>(parent->Children.size()))
            return {};
        return createIndex(Row, 0, static_cast<quintptr>(parent->Children[static_cast<std::size_t>(Row)]));
    }
    QModelIndex parent(const QModelIndex& Child) const override
    {
        const TRow* row = RowOf(Child);
        if (!row || row->Parent < 0)
            return {};
        const TRow& parent = mRows[static_cast<std::size_t>(row->Parent)];
        // The parent's index needs its own row among its siblings. The root's RowInParent is 0,
        // which matches index().
        return createIndex(parent.RowInParent, 0, static_cast<quintptr>(row->Parent));
    }
    int rowCount(const QModelIndex& Parent) const override
    {
        if (!Parent.isValid())
            return mRows.empty() ? 0 : 1;
        const TRow* row = RowOf(Parent);
        return row && Parent.column() == 0 ? static_cast<int>(row->Children.size()) : 0;
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        const TRow* row = RowOf(Index);
        if (!row || Role != Qt::DisplayRole)
            return {};
        return HierarchyText(*row->Data.DesignNode);
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Section != 0 || Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
            return {};
        return QString::fromUtf8(HierarchyColumns[0].Caption);
    }

private:
    const TRow* RowOf(const QModelIndex& Index) const
    {
        // Indexes from another model, and ids past the current rows (left from before a reset),
        // give no row instead of reading out of range.
        if (!Index.isValid() || Index.model() != this || Index.internalId() >= mRows.size())
            return nullptr;
        return &mRows[static_cast<std::size_t>(Index.internalId())];
    }

    std::vector<TRow> mRows;
};

// A flat list of rows, each one borrowed reference; the cell texts come from a routine.
template <typename TNodeData>
class TfrmWindowInspector::TListModel final : public QAbstractTableModel {
public:
    using TTextRoutine = QString (*)(const TNodeData& Data, int Row, int Column);

    // AText turns a row into a cell's text. It is called for each display request, so cells always
    // reflect the borrowed items' current state.
    TListModel(QStringList ACaptions, TTextRoutine AText, QObject* Parent)
        : QAbstractTableModel(Parent), mCaptions(std::move(ACaptions)), mText(AText)
    {
    }

    // A model reset, so views drop every index into the old rows before they are replaced.
    void SetRows(std::vector<TNodeData> Rows)
    {
        beginResetModel();
        mRows = std::move(Rows);
        endResetModel();
    }
    void Clear() { SetRows({}); }
    int RowCount() const { return static_cast<int>(mRows.size()); }
    TNodeData NodeData(const QModelIndex& Index) const
    {
        // An index from another model or past the rows gives default row data, whose pointer
        // members the callers test for null.
        if (!Index.isValid() || Index.model() != this || Index.row() >= RowCount())
            return {};
        return mRows[static_cast<std::size_t>(Index.row())];
    }
    // For property history this is the highest Sequence, because RebuildPropertyHistory sorts by
    // it.
    TNodeData LastNodeData() const { return mRows.empty() ? TNodeData{} : mRows.back(); }

    int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : RowCount(); }
    int columnCount(const QModelIndex& Parent) const override
    {
        return Parent.isValid() ? 0 : static_cast<int>(mCaptions.size());
    }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (Role != Qt::DisplayRole || !Index.isValid() || Index.row() >= RowCount())
            return {};
        return mText(mRows[static_cast<std::size_t>(Index.row())], Index.row(), Index.column());
    }
    // Section is checked against mCaptions, so header requests beyond the caption list give
    // nothing.
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 || Section >= mCaptions.size())
            return {};
        return mCaptions[Section];
    }

private:
    QStringList mCaptions;
    TTextRoutine mText;
    std::vector<TNodeData> mRows;
};

// ---- form -----------------------------------------------------------------------------------

TfrmWindowInspector::TfrmWindowInspector(QWidget* AOwner) : QWidget(AOwner, Qt::Window)
{
    setObjectName(QStringLiteral("frmWindowInspector"));
    setWindowTitle(QStringLiteral("Window Inspector"));
    // Closing must not destroy the form: closeEvent only hides it, and the owner reuses it for the
    // next design.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont font = QNDesignFont(QStringLiteral("Segoe UI"), FontPixels);
    setFont(font);
    CreateControls();
    ConfigureTrees();
    setMinimumSize(MinClientWidth, MinClientHeight);
    resize(ClientWidth, ClientHeight);
    // Run after the first resize so the hierarchy column starts fitted to the tree. The viewport's
    // resize events keep it fitted later.
    UpdateColumnWidths();
    // Shows zero counts until a design is shown.
    UpdateInspectorInfo();
}

TfrmWindowInspector::~TfrmWindowInspector()
{
    // The views go after this body: empty them first, so that no row outlives what it points at.
    tvHierarchy->selectionModel()->disconnect(this);
    ClearViews();
}

void TfrmWindowInspector::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(TopPanelHeight);
    auto* topLayout = new QHBoxLayout(pnlTop);
    topLayout->setContentsMargins(PanelBorder, 0, PanelBorder, 0);
    lblClassName = CreateBoldLabel(QStringLiteral("Window inspector:"), "lblClassName", pnlTop);
    btnGoToClass = CreateButton(QStringLiteral("Go to Class"),
                                QStringLiteral("Open the selected window class declaration in the editor."),
                                "btnGoToClass", pnlTop);
    btnGoToCreation = CreateButton(QStringLiteral("Go to Creation"),
                                   QStringLiteral("Open the source location where the selected control is created."),
                                   "btnGoToCreation", pnlTop);
    btnGoToLastAssignment =
        CreateButton(QStringLiteral("Last Assignment"),
                     QStringLiteral("Open the most recent property assignment for the selected control."),
                     "btnGoToLastAssignment", pnlTop);
    // The label takes the spare width, which pushes the fixed-size buttons to the right edge.
    topLayout->addWidget(lblClassName, 1);
    topLayout->addWidget(btnGoToClass);
    topLayout->addWidget(btnGoToCreation);
    topLayout->addWidget(btnGoToLastAssignment);
    layout->addWidget(pnlTop);

    splHierarchy = new QSplitter(Qt::Horizontal, this);
    splHierarchy->setObjectName(QStringLiteral("splHierarchy"));
    splHierarchy->setHandleWidth(SplitterWidth);
    splHierarchy->setOpaqueResize(true);
    splHierarchy->setChildrenCollapsible(false);

    auto* pnlHierarchy = new QWidget(splHierarchy);
    pnlHierarchy->setObjectName(QStringLiteral("pnlHierarchy"));
    pnlHierarchy->setMinimumWidth(HierarchyPanelMinWidth);
    auto* hierarchyLayout = new QVBoxLayout(pnlHierarchy);
    hierarchyLayout->setContentsMargins(PanelBorder, 0, 0, PanelBorder);
    hierarchyLayout->setSpacing(2);
    lblHierarchy = CreateBoldLabel(QStringLiteral("Control Hierarchy"), "lblHierarchy", pnlHierarchy);
    tvHierarchy = CreateTree(new THierarchyTreeView(pnlHierarchy), "tvHierarchy");
    hierarchyLayout->addWidget(lblHierarchy);
    hierarchyLayout->addWidget(tvHierarchy, 1);

    auto* pnlInspector = new QWidget(splHierarchy);
    pnlInspector->setObjectName(QStringLiteral("pnlInspector"));
    auto* inspectorLayout = new QVBoxLayout(pnlInspector);
    inspectorLayout->setContentsMargins(0, 0, PanelBorder, PanelBorder);
    inspectorLayout->setSpacing(4);
    pcInspector = new QTabWidget(pnlInspector);
    pcInspector->setObjectName(QStringLiteral("pcInspector"));
    QWidget* tsCreationTrace = CreatePage(pcInspector, QStringLiteral("Creation Trace"), "tsCreationTrace");
    tvCreationTrace = CreateTree(new QTreeView(tsCreationTrace), "tvCreationTrace");
    tsCreationTrace->layout()->addWidget(tvCreationTrace);
    QWidget* tsPropertyHistory = CreatePage(pcInspector, QStringLiteral("Property History"), "tsPropertyHistory");
    lblPropertyHistoryFilter = new QLabel(AllAssignmentsText, tsPropertyHistory);
    lblPropertyHistoryFilter->setObjectName(QStringLiteral("lblPropertyHistoryFilter"));
    lblPropertyHistoryFilter->setFixedHeight(FilterLabelHeight);
    lblPropertyHistoryFilter->setContentsMargins(4, 0, 4, 0);
    tvPropertyHistory = CreateTree(new QTreeView(tsPropertyHistory), "tvPropertyHistory");
    tsPropertyHistory->layout()->addWidget(lblPropertyHistoryFilter);
    tsPropertyHistory->layout()->addWidget(tvPropertyHistory);
    QWidget* tsDrawTrace = CreatePage(pcInspector, QStringLiteral("Draw Trace"), "tsDrawTrace");
    tvDrawTrace = CreateTree(new QTreeView(tsDrawTrace), "tvDrawTrace");
    tsDrawTrace->layout()->addWidget(tvDrawTrace);
    QWidget* tsResources = CreatePage(pcInspector, QStringLiteral("Resources"), "tsResources");
    tvResources = CreateTree(new QTreeView(tsResources), "tvResources");
    tsResources->layout()->addWidget(tvResources);
    lblInspectorInfo = new QLabel(pnlInspector);
    lblInspectorInfo->setObjectName(QStringLiteral("lblInspectorInfo"));
    inspectorLayout->addWidget(pcInspector, 1);
    inspectorLayout->addWidget(lblInspectorInfo);

    splHierarchy->addWidget(pnlHierarchy);
    splHierarchy->addWidget(pnlInspector);
    // Only the inspector pane grows with the window, so the hierarchy keeps its width.
    splHierarchy->setStretchFactor(0, 0);
    splHierarchy->setStretchFactor(1, 1);
    // With the constants above, the split starts at 280 and 675 pixels (960 - 280 - 5 for the
    // handle).
    splHierarchy->setSizes({HierarchyPanelWidth, ClientWidth - HierarchyPanelWidth - SplitterWidth});
    layout->addWidget(splHierarchy, 1);

    // Each model is parented to its view, so deleting the view frees the model.
    mHierarchyModel = new THierarchyModel(tvHierarchy);
    tvHierarchy->setModel(mHierarchyModel);
    mCreationTraceModel =
        new TListModel<TQNWindowBindingNodeData>(Captions(CreationTraceColumns), CreationTraceText, tvCreationTrace);
    tvCreationTrace->setModel(mCreationTraceModel);
    mPropertyHistoryModel = new TListModel<TQNWindowHistoryNodeData>(Captions(PropertyHistoryColumns),
                                                                     PropertyHistoryText, tvPropertyHistory);
    tvPropertyHistory->setModel(mPropertyHistoryModel);
    mDrawTraceModel = new TListModel<TQNWindowDrawNodeData>(Captions(DrawTraceColumns), DrawTraceText, tvDrawTrace);
    tvDrawTrace->setModel(mDrawTraceModel);
    mResourcesModel = new TListModel<TQNWindowResourceNodeData>(Captions(ResourcesColumns), ResourceText, tvResources);
    tvResources->setModel(mResourcesModel);

    // currentChanged follows both keyboard moves and clicks. The handler ignores it while the form
    // itself moves the current row.
    connect(tvHierarchy->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& Current) { HandleHierarchyFocusChanged(Current); });
    // Double-clicking a control opens its primary binding; a row with no node passes null, which
    // NavigateToBinding ignores.
    connect(tvHierarchy, &QTreeView::doubleClicked, this, [this](const QModelIndex& Index) {
        const TQNWindowDesignNode* node = HierarchyNodeData(Index).DesignNode;
        NavigateToBinding(node ? node->PrimaryBinding() : nullptr);
    });
    connect(tvCreationTrace, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& Index) { NavigateToBinding(CreationTraceNodeData(Index).Binding); });
    connect(tvPropertyHistory, &QTreeView::doubleClicked, this, [this](const QModelIndex& Index) {
        const TQNWindowPropertyAssignment* assignment = HistoryNodeData(Index).Assignment;
        NavigateToBinding(assignment ? assignment->Binding.get() : nullptr);
    });
    connect(tvDrawTrace, &QTreeView::doubleClicked, this, [this](const QModelIndex& Index) {
        const TQNWindowDrawCommand* command = DrawNodeData(Index).Command;
        NavigateToBinding(command ? command->SourceBinding.get() : nullptr);
    });
    connect(tvResources, &QTreeView::doubleClicked, this, [this](const QModelIndex& Index) {
        const TQNWindowResourceItem* item = ResourceNodeData(Index).Item;
        NavigateToBinding(item ? item->Binding : nullptr);
    });
    connect(btnGoToClass, &QPushButton::clicked, this, [this] { GoToClass(); });
    connect(btnGoToCreation, &QPushButton::clicked, this, [this] { GoToCreation(); });
    connect(btnGoToLastAssignment, &QPushButton::clicked, this, [this] { GoToLastAssignment(); });
    // The column follows the tree's width, whether the form or the splitter changed it; the
    // viewport's own resize comes after the scroll bars have been placed.
    tvHierarchy->viewport()->installEventFilter(this);
}

void TfrmWindowInspector::ConfigureTrees()
{
    // Common list setup first, then the tree-only settings that override it.
    ConfigureTree(tvHierarchy, HierarchyColumns);
    tvHierarchy->setIndentation(HierarchyIndent);
    tvHierarchy->setRootIsDecorated(true);
    tvHierarchy->setItemsExpandable(true);
    // One column: the row-wide focus frame would only lay a tinted box over the tree lines of
    // the focused row; the selection alone marks it, as in the other lists.
    tvHierarchy->setAllColumnsShowFocus(false);
    ConfigureTree(tvCreationTrace, CreationTraceColumns);
    ConfigureTree(tvPropertyHistory, PropertyHistoryColumns);
    ConfigureTree(tvDrawTrace, DrawTraceColumns);
    ConfigureTree(tvResources, ResourcesColumns);
}

void TfrmWindowInspector::UpdateColumnWidths()
{
    // Before the model gives the header its one section there is no column to size.
    if (!tvHierarchy || tvHierarchy->header()->count() < 1)
        return;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tvHierarchy);
    // The scroll-bar extent is subtracted whether or not the bar is shown, which keeps the width
    // from changing when the bar appears. For example, a 260-pixel viewport with a 17-pixel bar
    // gives 239.
    const int width = tvHierarchy->viewport()->width() - scrollBar - HierarchyColumnSlack;
    // Below the minimum, the column keeps the minimum and the tree scrolls sideways.
    tvHierarchy->setColumnWidth(0, std::max(MinHierarchyColumnWidth, width));
}

bool TfrmWindowInspector::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == tvHierarchy->viewport() && Event->type() == QEvent::Resize)
        UpdateColumnWidths();
    // The event is only observed; it still reaches the viewport.
    return QWidget::eventFilter(Watched, Event);
}

void TfrmWindowInspector::keyPressEvent(QKeyEvent* Event)
{
    // Keys no control took: Esc closes the window, as in the other tool windows.
    if (Event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TfrmWindowInspector::closeEvent(QCloseEvent* Event)
{
    // Only hidden: the owner keeps the form, and the next ShowDesign brings it back.
    Event->accept();
    hide();
}

void TfrmWindowInspector::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // The form is centred only on its first show. Later shows keep wherever the user left it, and
    // a form with no parent is left to the window system.
    if (bPlacedOnOwner || !parentWidget())
        return;
    bPlacedOnOwner = true;
    QRect placed = frameGeometry();
    // The centre of the owner's top-level window, not of the widget that owns the form directly.
    placed.moveCenter(parentWidget()->window()->frameGeometry().center());
    move(placed.topLeft());
}

// ---- showing a model ------------------------------------------------------------------------

void TfrmWindowInspector::ShowDesign(const QString& AClassName, std::unique_ptr<TQNWindowDesignModel> AModel)
{
    // Empties every view while the old model still lives, since their rows point into it. The
    // assignment below then frees the old model.
    ClearViews();
    mClassName = AClassName;
    mModel = std::move(AModel);

    lblClassName->setText(QStringLiteral("Window inspector: ") + AClassName);
    setWindowTitle(QStringLiteral("Window Inspector - ") + AClassName);
    RebuildHierarchy();
    RebuildResources();
    // Selecting the root also synchronizes the tree. With no root, the per-control lists are
    // emptied and the buttons disabled through UpdateSelectionViews.
    if (mModel && mModel->Root)
        SelectDesignNode(mModel->Root, true);
    else
        UpdateSelectionViews();
    // Runs after RebuildResources, because the resource count is mResourceItems' size.
    UpdateInspectorInfo();

    QNShowWindowInFront(*this);
}

void TfrmWindowInspector::RebuildDesign()
{
    // With no analyze callback the form cannot rebuild, so the current view stays.
    if (!mOnAnalyzeClass)
        return;
    // Taken before the old model goes.
    const std::vector<TNodeStep> selected = PathOfNode(mSelectedNode);
    const QString className = mClassName;
    // The callback and class name are copied, so the call does not read members that ShowDesign
    // reassigns.
    const TQNWindowAnalyzeClassEvent analyze = mOnAnalyzeClass;
    // ShowDesign selects the new root. The earlier selection then replaces it only when its path
    // still leads to a node.
    ShowDesign(className, analyze(*this, className));
    if (const TQNWindowDesignNode* node = NodeAtPath(mModel ? mModel->Root : nullptr, selected))
        SelectDesignNode(node, true);
}

void TfrmWindowInspector::ClearViews()
{
    // The flag stops the hierarchy reset from triggering per-control rebuilds from stale rows. The
    // earlier value is restored so a caller that set the flag keeps it set.
    const bool bWasUpdating = bUpdatingSelection;
    bUpdatingSelection = true;
    mSelectedNode = nullptr;
    // List models are emptied before mResourceItems is cleared, because resource rows borrow those
    // items.
    mCreationTraceModel->Clear();
    mPropertyHistoryModel->Clear();
    mDrawTraceModel->Clear();
    mResourcesModel->Clear();
    mHierarchyModel->Clear();
    mResourceItems.clear();
    bUpdatingSelection = bWasUpdating;
}

void TfrmWindowInspector::RebuildHierarchy()
{
    mHierarchyModel->Rebuild(mModel ? mModel->Root : nullptr);
    // The whole tree starts expanded, so every control is visible after each rebuild.
    tvHierarchy->expandAll();
}

void TfrmWindowInspector::SelectDesignNode(const TQNWindowDesignNode* ANode, bool bSynchronize)
{
    // Rows point into the shown model: a node of any other model selects nothing.
    if (ANode && (!mModel || std::none_of(mModel->Nodes.begin(), mModel->Nodes.end(),
                                          [ANode](const auto& Node) { return Node.get() == ANode; })))
        ANode = nullptr;
    // A foreign or null node leaves nothing selected, and the lists below become empty.
    mSelectedNode = ANode;
    UpdateSelectionViews();
    // Without synchronizing, the call came from the tree, which already shows the row.
    if (!bSynchronize || !ANode)
        return;
    const QModelIndex row = mHierarchyModel->IndexOfNode(ANode);
    if (!row.isValid())
        return;
    // The programmatic move of the current row would call HandleHierarchyFocusChanged again, so it
    // is suppressed for this step.
    const bool bWasUpdating = bUpdatingSelection;
    bUpdatingSelection = true;
    QItemSelectionModel* selection = tvHierarchy->selectionModel();
    selection->clearSelection();
    selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tvHierarchy->scrollTo(row);
    bUpdatingSelection = bWasUpdating;
}

void TfrmWindowInspector::HandleHierarchyFocusChanged(const QModelIndex& ACurrent)
{
    if (bUpdatingSelection)
        return;
    // An invalid index gives a null node, which clears the per-control lists.
    SelectDesignNode(HierarchyNodeData(ACurrent).DesignNode, false);
}

void TfrmWindowInspector::UpdateSelectionViews()
{
    // Property history is rebuilt before the Last Assignment button reads its row count.
    RebuildCreationTrace();
    RebuildPropertyHistory();
    RebuildDrawTrace();
    btnGoToClass->setEnabled(mSelectedNode != nullptr);
    // Go to Creation needs a creation trace entry to aim at.
    btnGoToCreation->setEnabled(mSelectedNode && !mSelectedNode->CreationTrace.empty());
    btnGoToLastAssignment->setEnabled(mPropertyHistoryModel->RowCount() > 0);
}

void TfrmWindowInspector::RebuildCreationTrace()
{
    mCreationTraceModel->SetRows(mSelectedNode ? BorrowedRows<TQNWindowBindingNodeData>(mSelectedNode->CreationTrace)
                                               : std::vector<TQNWindowBindingNodeData>());
}

void TfrmWindowInspector::RebuildPropertyHistory()
{
    lblPropertyHistoryFilter->setText(AllAssignmentsText);
    std::vector<const TQNWindowPropertyAssignment*> assignments;
    if (mSelectedNode)
        mSelectedNode->CollectPropertyAssignments(assignments);
    // Null entries and internal properties are dropped, as in the info count.
    std::erase_if(assignments, [](const TQNWindowPropertyAssignment* Assignment) {
        return !Assignment || IsInternalPropertyName(Assignment->PropertyName);
    });
    // The stable sort keeps the collected order among equal sequences, and the last row is the
    // latest assignment.
    std::stable_sort(assignments.begin(), assignments.end(),
                     [](const auto* Left, const auto* Right) { return Left->Sequence < Right->Sequence; });
    // Each pointer converts into one history row.
    mPropertyHistoryModel->SetRows(std::vector<TQNWindowHistoryNodeData>(assignments.begin(), assignments.end()));
}

void TfrmWindowInspector::RebuildDrawTrace()
{
    mDrawTraceModel->SetRows(mSelectedNode ? BorrowedRows<TQNWindowDrawNodeData>(mSelectedNode->DrawCommands)
                                           : std::vector<TQNWindowDrawNodeData>());
}

// ---- resources ------------------------------------------------------------------------------

void TfrmWindowInspector::RebuildResources()
{
    // The model is emptied before the items its rows borrow are destroyed.
    mResourcesModel->Clear();
    mResourceItems.clear();
    if (!mModel)
        return;
    // Keys are shared across all nodes, but each key includes the node name, so the same reference
    // on two controls yields two rows.
    QSet<QString> keys;
    for (const auto& node : mModel->Nodes) {
        QStringList names;
        node->CollectPropertyNames(names);
        // Case-insensitive name order, so each control lists its property resources
        // alphabetically, followed by its draw commands.
        std::sort(names.begin(), names.end(), [](const QString& Left, const QString& Right) {
            return Left.compare(Right, Qt::CaseInsensitive) < 0;
        });
        for (const QString& name : names) {
            if (IsInternalPropertyName(name))
                continue;
            // Every assignment in a property's history is a candidate, not only the last, so a
            // reference replaced later still appears.
            if (const TQNWindowPropertyHistory* history = node->GetPropertyHistory(name)) {
                for (const auto& assignment : *history)
                    AddResourceCandidate(*node, name, assignment->Value, assignment->Binding.get(), keys);
            }
        }
        // A draw command's source is its kind name and its candidate value is its texture value.
        for (const auto& command : node->DrawCommands)
            AddResourceCandidate(*node, QNWindowDrawCommandKindToString(command->Kind), command->TextureValue,
                                 command->SourceBinding.get(), keys);
    }
    // Rows are made only after all items exist, since each row borrows an item.
    mResourcesModel->SetRows(BorrowedRows<TQNWindowResourceNodeData>(mResourceItems));
}

void TfrmWindowInspector::AddResourceCandidate(const TQNWindowDesignNode& ANode, const QString& ASourceName,
                                               const TQNWindowPropertyValue& AValue,
                                               const TQNWindowSourceBinding* ABinding, QSet<QString>& AKeys)
{
    const QString valueText = QNWindowTrimmedText(AValue.DisplayText());
    // Empty values, None, True and False are never references, in any case.
    if (valueText.isEmpty() || valueText.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0 ||
        valueText.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        valueText.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return;
    const QString lowerValue = valueText.toLower();
    const QString lowerSource = ASourceName.toLower();
    // Colours, styles, counts and sizes are no resources, whatever their value says.
    static const char* const NotResourceSources[] = {"style", "color", "count", "index", "width", "height", "spacing"};
    for (const char* word : NotResourceSources) {
        if (lowerSource.contains(QLatin1String(word)))
            return;
    }
    if (lowerValue.startsWith(QLatin1String("dsty_")))
        return;
    const QString type = ResourceTypeOf(lowerValue, lowerSource);
    // A matched type still yields no row when the value carries a number or boolean.
    if (type.isEmpty() || AValue.bHasNumber || AValue.bHasBoolean)
        return;
    // The key is lower-cased so case variants of one reference count once. For example, node Btn,
    // source Texture, type Texture and value Texture'A.B' give "btn|texture|texture|texture'a.b'".
    const QString key =
        (ANode.Name + QLatin1Char('|') + ASourceName + QLatin1Char('|') + type + QLatin1Char('|') + valueText).toLower();
    if (AKeys.contains(key))
        return;
    AKeys.insert(key);
    auto item = std::make_unique<TQNWindowResourceItem>();
    item->ResourceType = type;
    item->ReferenceText = valueText;
    item->OwnerName = ANode.Name + QStringLiteral(": ") + ANode.ClassName;
    item->SourceName = ASourceName;
    // The binding belongs to the model; the item only borrows it, like the rows.
    item->Binding = ABinding;
    mResourceItems.push_back(std::move(item));
}

void TfrmWindowInspector::UpdateInspectorInfo()
{
    qint64 controls = 0;
    qint64 assignments = 0;
    qint64 drawCommands = 0;
    if (mModel) {
        controls = static_cast<qint64>(mModel->Nodes.size());
        for (const auto& node : mModel->Nodes) {
            QStringList names;
            node->CollectPropertyNames(names);
            // Each non-internal history counts all its assignments, including repeats of the same
            // property.
            for (const QString& name : names) {
                const TQNWindowPropertyHistory* history = node->GetPropertyHistory(name);
                if (history && !IsInternalPropertyName(name))
                    assignments += static_cast<qint64>(history->size());
            }
            drawCommands += static_cast<qint64>(node->DrawCommands.size());
        }
    }
    lblInspectorInfo->setText(
        InfoFormat.arg(controls).arg(assignments).arg(drawCommands).arg(static_cast<qint64>(mResourceItems.size())));
}

// ---- navigation -----------------------------------------------------------------------------

void TfrmWindowInspector::NavigateToBinding(const TQNWindowSourceBinding* ABinding)
{
    // Without a file, or with no handler, there is nowhere to go and nothing happens.
    if (!ABinding || ABinding->SourceFileName.isEmpty() || !mOnNavigate)
        return;
    // Copies: a rebuild, or the handler showing another model, frees this binding.
    const QString fileName = ABinding->SourceFileName;
    const int line = ABinding->Line;
    const int column = ABinding->Column;
    // A place in a script edited since may have moved: the caret would land beside it.
    if (!ConfirmDesignCurrent())
        return;
    // Copied so the call does not go through the member while the handler may change the form.
    const TQNWindowNavigateEvent handler = mOnNavigate;
    handler(*this, fileName, line, column);
}

bool TfrmWindowInspector::ConfirmDesignCurrent()
{
    // With no model or no checker, the design counts as current.
    if (!mModel || !mOnCheckDesignCurrent)
        return true;
    const TQNWindowDesignCurrentEvent check = mOnCheckDesignCurrent;
    if (check(*this, *mModel))
        return true;
    // Both answers return false: after a rebuild the binding that was asked for belongs to the
    // freed model, and after No the caret could land beside its place.
    if (QNPrompt(TQNPromptKind::Confirmation, OutdatedMessage, pbYes | pbNo) == pbYes)
        RebuildDesign();
    return false;
}

void TfrmWindowInspector::GoToClass()
{
    if (!mSelectedNode)
        return;
    // The class declaration binding, when the control has one, otherwise its primary binding.
    const auto declaration =
        std::find_if(mSelectedNode->Bindings.begin(), mSelectedNode->Bindings.end(),
                     [](const auto& Binding) { return Binding && Binding->Kind == wsbkClassDeclaration; });
    NavigateToBinding(declaration != mSelectedNode->Bindings.end() ? declaration->get()
                                                                   : mSelectedNode->PrimaryBinding());
}

void TfrmWindowInspector::GoToCreation()
{
    if (!mSelectedNode || mSelectedNode->CreationTrace.empty())
        return;
    // A created child's trace ends with its own InitWindow, run after the NewChild call: the
    // creating call is the last entry of the creation kind.
    const auto& trace = mSelectedNode->CreationTrace;
    const auto creation = std::find_if(trace.rbegin(), trace.rend(),
                                       [](const auto& Binding) { return Binding && Binding->Kind == wsbkCreation; });
    // With no creation entry, the last trace entry is used.
    NavigateToBinding(creation != trace.rend() ? creation->get() : trace.back().get());
}

void TfrmWindowInspector::GoToLastAssignment()
{
    // The last row holds the highest sequence. An empty list gives a null assignment and no
    // navigation.
    const TQNWindowPropertyAssignment* assignment = mPropertyHistoryModel->LastNodeData().Assignment;
    NavigateToBinding(assignment ? assignment->Binding.get() : nullptr);
}

// ---- row data and texts ---------------------------------------------------------------------

TQNWindowHierarchyNodeData TfrmWindowInspector::HierarchyNodeData(const QModelIndex& AIndex) const
{
    return mHierarchyModel->NodeData(AIndex);
}

TQNWindowBindingNodeData TfrmWindowInspector::CreationTraceNodeData(const QModelIndex& AIndex) const
{
    return mCreationTraceModel->NodeData(AIndex);
}

TQNWindowHistoryNodeData TfrmWindowInspector::HistoryNodeData(const QModelIndex& AIndex) const
{
    return mPropertyHistoryModel->NodeData(AIndex);
}

TQNWindowDrawNodeData TfrmWindowInspector::DrawNodeData(const QModelIndex& AIndex) const
{
    return mDrawTraceModel->NodeData(AIndex);
}

TQNWindowResourceNodeData TfrmWindowInspector::ResourceNodeData(const QModelIndex& AIndex) const
{
    return mResourcesModel->NodeData(AIndex);
}

QString TfrmWindowInspector::BindingLocationText(const TQNWindowSourceBinding* ABinding)
{
    if (!ABinding)
        return QString();
    // Scripts come from game folders copied from Windows: either separator ends the folder.
    const QString& path = ABinding->SourceFileName;
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString text = path.mid(slash + 1);
    // A line of 0 or less is treated as unknown and adds no suffix.
    if (ABinding->Line > 0)
        text += QLatin1Char(':') + QString::number(ABinding->Line);
    return text;
}

QString TfrmWindowInspector::ConditionsText(const std::vector<TQNWindowCondition>& AConditions)
{
    QStringList parts;
    // All conditions must hold: a plain "a" and a negated "b" give "a and not (b)". No conditions
    // give an empty text.
    for (const TQNWindowCondition& condition : AConditions)
        parts.append(condition.bNegated ? QStringLiteral("not (") + condition.ExpressionText + QLatin1Char(')')
                                        : condition.ExpressionText);
    return parts.join(QStringLiteral(" and "));
}

QString TfrmWindowInspector::DrawArgumentsText(const TQNWindowDrawCommand& ACommand)
{
    QStringList parts;
    for (std::size_t i = 0; i < ACommand.Arguments.size(); ++i) {
        const qsizetype position = static_cast<qsizetype>(i);
        // ArgumentExpressions may be shorter than Arguments. A missing or empty expression falls
        // back to the value's display text.
        const bool bHasExpression =
            position < ACommand.ArgumentExpressions.size() && !ACommand.ArgumentExpressions[position].isEmpty();
        parts.append(bHasExpression ? ACommand.ArgumentExpressions[position] : ACommand.Arguments[i].DisplayText());
    }
    return parts.join(QStringLiteral(", "));
}

bool TfrmWindowInspector::IsInternalPropertyName(const QString& AName)
{
    // Trimmed and lower-cased, so case and surrounding blanks do not matter. Any name starting
    // with bnative, bscript or layout counts as internal, for example LayoutDir.
    const QString name = QNWindowTrimmedText(AName).toLower();
    return name.startsWith(QLatin1String("bnative")) || name.startsWith(QLatin1String("bscript")) ||
           name.startsWith(QLatin1String("layout"));
}
