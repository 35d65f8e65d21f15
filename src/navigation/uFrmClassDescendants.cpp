/*
 * Builds and runs the descendants window. mItems owns copies of the rows, mVisibleItems points at
 * the ones that pass the search and checked-only filters, and TModel shows mVisibleItems to the
 * tree view without copying. Check marks are folded keys in mCheckedItemKeys, so rebuilding
 * mVisibleItems leaves them alone, and EnsureCheckedItemKeysValid drops keys whose rows are gone.
 * Every change to mVisibleItems happens between BeginReset and EndReset. Sorting, check commands
 * and check-box clicks all end in ApplyFilters or a single-row refresh, which also updates the
 * summary line.
 */
#include "uFrmClassDescendants.h"

#include "ClassicMenuPainter.h"
#include "QNClassSourceFiles.h"
#include "QNDesignFont.h"
#include "QNException.h"
#include "QNPrompt.h"
#include "QNSortHeaderView.h"
#include "QNTextSearch.h"
#include "QNClassicListStyle.h"
#include "QNShowWindowInFront.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int DescendantsClientWidth = 820;
constexpr int DescendantsClientHeight = 396;
constexpr int DescendantsMinimumWidth = 760;
constexpr int DescendantsMinimumHeight = 320;
constexpr int DescendantsFontPixels = 12;
constexpr int DescendantsTopPanelHeight = 33;
constexpr int DescendantsBottomPanelHeight = 42;
constexpr int DescendantsPanelBorder = 8;
constexpr int ClassColumnWidth = 200;
constexpr int ParentColumnWidth = 180;
constexpr int PackageColumnWidth = 140;
constexpr int SourceColumnMinimum = 180;
// The first three columns and the list's margins, taken from the width left to the source file.
constexpr int DescendantsFixedColumnsAllowance = 520 + 12;
constexpr QChar KeySeparator = QChar(1);

enum TColumn { ClassColumn, ParentColumn, PackageColumn, SourceColumn, ColumnCount };

const QColor MissingFileColor(0x80, 0x00, 0x00);

// Every key put into or looked up in mCheckedItemKeys passes through here, so marks match without
// regard to case.
QString FoldKey(const QString& AKey)
{
    return AKey.toCaseFolded();
}

// The classic look; the check box answers clicks where the look draws it.
class TDescendantsDelegate : public TQNClassicListDelegate {
public:
    using TQNClassicListDelegate::TQNClassicListDelegate;

    // Draws the classic row first, then redraws the check box over it, but only for a selected row
    // that has a check state and a widget.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        TQNClassicListDelegate::paint(Painter, Option, Index);
        const QVariant check = Index.data(Qt::CheckStateRole);
        if (!check.isValid() || !(Option.state & QStyle::State_Selected) || !Option.widget)
            return;
        // The look paints a selected row's text colour into the check mark as well, which makes
        // it vanish in the white box: the box is drawn again in the list's own colours.
        QStyleOptionViewItem item = Option;
        // initStyleOption fills in the check state and text so subElementRect places the indicator
        // as the base did, inside the same cell margin that editorEvent applies.
        initStyleOption(&item, Index);
        item.rect = Option.rect.adjusted(QNClassicListCellMargin, 0, -QNClassicListCellMargin, 0);
        const QStyle* style = Option.widget->style();
        QStyleOptionViewItem box = item;
        box.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, Option.widget);
        box.palette = Option.widget->palette();
        // Selection and focus bits are stripped so the box takes normal colours, and the on/off
        // bits are set again from the model's check state.
        box.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off);
        box.state |= check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, Painter, Option.widget);
    }

    bool editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                     const QModelIndex& Index) override
    {
        // Insets the cell by the margin the paint step uses, so the base's click test for the
        // check box lands on the drawn box.
        QStyleOptionViewItem inner = Option;
        inner.rect.adjust(QNClassicListCellMargin, 0, -QNClassicListCellMargin, 0);
        return TQNClassicListDelegate::editorEvent(Event, Model, inner, Index);
    }
};

} // namespace

// The shown rows; column 0 carries the check box.
class TfrmClassDescendants::TModel : public QAbstractTableModel {
public:
    // Holds no rows of its own: every call reads the window's mVisibleItems, so the window must
    // wrap each change to that vector in BeginReset and EndReset.
    TModel(TfrmClassDescendants& AWindow, QObject* Parent) : QAbstractTableModel(Parent), mWindow(AWindow) {}

    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    // Repaints every column, 0 to ColumnCount - 1, of one row after its mark changes.
    void RowChanged(int ARow) { emit dataChanged(index(ARow, 0), index(ARow, ColumnCount - 1)); }

    int rowCount(const QModelIndex& Parent) const override
    {
        // A flat table: a valid parent has no children, so every row is top-level.
        return Parent.isValid() ? 0 : static_cast<int>(mWindow.mVisibleItems.size());
    }
    int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : ColumnCount; }

    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
            return {};
        switch (Section) {
        case ClassColumn:
            return QStringLiteral("Class");
        case ParentColumn:
            return QStringLiteral("Parent class");
        case PackageColumn:
            return QStringLiteral("Package");
        case SourceColumn:
            return QStringLiteral("Source file");
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        if (!Index.isValid())
            return Qt::NoItemFlags;
        // No cell is editable; only the class column carries a user check box.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (Index.column() == ClassColumn)
            flags |= Qt::ItemIsUserCheckable;
        return flags;
    }

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        const TQNClassTreeInfo* info = mWindow.GetInfoForNode(Index);
        if (!info)
            return {};
        switch (Role) {
        case Qt::DisplayRole:
            switch (Index.column()) {
            case ClassColumn:
                return info->ClassName;
            case ParentColumn:
                return info->ParentClassName;
            case PackageColumn:
                return GetPackageName(*info);
            case SourceColumn:
                return info->SourceFileName;
            default:
                return {};
            }
        case Qt::CheckStateRole:
            if (Index.column() != ClassColumn)
                return {};
            // The mark comes from the key set, not from the row, so it follows the item through
            // sorting and filtering.
            return mWindow.IsItemChecked(info) ? Qt::Checked : Qt::Unchecked;
        // The existence check runs each time the view asks, so a repaint shows a vanished file in
        // MissingFileColor.
        case Qt::ForegroundRole:
            // A file deleted outside the program.
            if (!QFileInfo::exists(info->SourceFileName))
                return MissingFileColor;
            return {};
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override
    {
        // Only check-box changes in the class column of an existing row are accepted.
        // HandleRowChecked records the mark and itself emits the row change or rebuilds the list,
        // so nothing more is emitted here.
        if (Role != Qt::CheckStateRole || Index.column() != ClassColumn || !mWindow.GetInfoForNode(Index))
            return false;
        mWindow.HandleRowChecked(Index.row(), Value.toInt() == Qt::Checked);
        return true;
    }

private:
    TfrmClassDescendants& mWindow;
};

TfrmClassDescendants::TfrmClassDescendants(QWidget* AOwner) : QDialog(AOwner)
{
    // The summary and the column widths need the labels, header and host panel that CreateControls
    // makes, so it runs first.
    CreateControls();
    UpdateSummary();
    UpdateColumnWidths();
}

TfrmClassDescendants::~TfrmClassDescendants()
{
    // Detaches the view while mItems and mVisibleItems still exist. The model and widgets are
    // children deleted by the QObject base only after these members are destroyed, and the model
    // reads them.
    tvDescendants->setModel(nullptr);
}

void TfrmClassDescendants::CreateControls()
{
    setObjectName(QStringLiteral("frmClassDescendants"));
    setWindowTitle(QStringLiteral("Class Descendants"));
    QFont font = QNDesignFont(QStringLiteral("Verdana"), DescendantsFontPixels);
    setFont(font);

    pnlTop = new QWidget(this);
    pnlTop->setFixedHeight(DescendantsTopPanelHeight);
    lblSearch = new QLabel(QStringLiteral("Find:"), pnlTop);
    QFont searchFont = QNDesignFont(QStringLiteral("Segoe UI"), DescendantsFontPixels);
    searchFont.setBold(true);
    lblSearch->setFont(searchFont);
    edtDescendantSearch = new QLineEdit(pnlTop);
    edtDescendantSearch->setObjectName(QStringLiteral("edtDescendantSearch"));
    edtDescendantSearch->setPlaceholderText(QStringLiteral("Search in descendants"));
    // The filter lets Enter, Shift+Enter and Esc in the search box step through rows or clear the
    // search; see eventFilter.
    edtDescendantSearch->installEventFilter(this);
    lblSearch->setBuddy(edtDescendantSearch);
    chkDescendantSearchMatchCase = new QCheckBox(QStringLiteral("Match case"), pnlTop);
    chkDescendantSearchWholeWord = new QCheckBox(QStringLiteral("Whole word"), pnlTop);
    chkShowCheckedItemsOnly = new QCheckBox(QStringLiteral("Show only checked items?"), pnlTop);
    btnDescendantSearchPrevious = new QPushButton(QStringLiteral("Prev"), pnlTop);
    btnDescendantSearchPrevious->setToolTip(
        QStringLiteral("Find previous visible item. Shift+Enter in the search field also works."));
    btnDescendantSearchNext = new QPushButton(QStringLiteral("Next"), pnlTop);
    btnDescendantSearchNext->setToolTip(
        QStringLiteral("Find next visible item. Enter in the search field also works."));
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(DescendantsPanelBorder, 0, DescendantsPanelBorder, 0);
    top->addWidget(lblSearch);
    top->addWidget(edtDescendantSearch, 1);
    top->addWidget(chkDescendantSearchMatchCase);
    top->addWidget(chkDescendantSearchWholeWord);
    top->addWidget(chkShowCheckedItemsOnly);
    top->addWidget(btnDescendantSearchPrevious);
    top->addWidget(btnDescendantSearchNext);

    pnlTreeHost = new QWidget(this);
    auto* host = new QVBoxLayout(pnlTreeHost);
    host->setContentsMargins(0, 0, 0, 0);
    tvDescendants = new QTreeView(pnlTreeHost);
    tvDescendants->setObjectName(QStringLiteral("tvDescendants"));
    mHeader = new TQNSortHeaderView(tvDescendants);
    mHeader->setStretchLastSection(false);
    tvDescendants->setHeader(mHeader);
    mModel = new TModel(*this, this);
    tvDescendants->setModel(mModel);
    QNClassicListSetupTree(tvDescendants, true);
    tvDescendants->setItemDelegate(new TDescendantsDelegate(tvDescendants));
    tvDescendants->setSelectionMode(QAbstractItemView::SingleSelection);
    tvDescendants->setContextMenuPolicy(Qt::CustomContextMenu);
    // Sets the starting sort without emitting SortRequested; ShowDescendants sorts by it when rows
    // arrive.
    mHeader->SetSort(ClassColumn, Qt::AscendingOrder);
    host->addWidget(tvDescendants);

    pnlBottom = new QWidget(this);
    pnlBottom->setFixedHeight(DescendantsBottomPanelHeight);
    lblBaseClass = new QLabel(QStringLiteral("Descendants of:"), pnlBottom);
    QFont boldFont = font;
    boldFont.setBold(true);
    lblBaseClass->setFont(boldFont);
    lblInfo = new QLabel(QStringLiteral("0 classes, 0 checked"), pnlBottom);
    btnCheckMenu = new QPushButton(QStringLiteral("Checks ▲"), pnlBottom);
    btnClose = new QPushButton(QStringLiteral("Close"), pnlBottom);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->addWidget(lblBaseClass);
    labels->addWidget(lblInfo);
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(DescendantsPanelBorder, 0, DescendantsPanelBorder, 0);
    bottom->addLayout(labels, 1);
    bottom->addWidget(btnCheckMenu);
    bottom->addWidget(btnClose);
    // Enter belongs to the search box and the list, never to a button.
    for (QPushButton* button : {btnDescendantSearchPrevious, btnDescendantSearchNext, btnCheckMenu, btnClose})
        button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addWidget(pnlTreeHost, 1);
    layout->addWidget(pnlBottom);

    pmDescendants = new QMenu(this);
    miCopyCheckedFiles = pmDescendants->addAction(QStringLiteral("Copy Checked Files..."));
    miMoveCheckedFiles = pmDescendants->addAction(QStringLiteral("Move Checked Files..."));
    pmDescendants->addSeparator();
    miDeleteCheckedFiles = pmDescendants->addAction(QStringLiteral("Delete Checked Files..."));
    pmCheckCommands = new QMenu(this);
    miCheckAll = pmCheckCommands->addAction(QStringLiteral("Check All"));
    miUncheckAll = pmCheckCommands->addAction(QStringLiteral("Uncheck All"));
    miInvertChecked = pmCheckCommands->addAction(QStringLiteral("Invert Checked"));
    pmCheckCommands->addSeparator();
    miCheckByPackage = pmCheckCommands->addMenu(QStringLiteral("Check By Package"));
    miUncheckByPackage = pmCheckCommands->addMenu(QStringLiteral("Uncheck By Package"));
    mDescendantsPopupPainter = new TClassicMenuPainter(this);
    mDescendantsPopupPainter->SetMenu(pmDescendants);
    mCheckCommandsPainter = new TClassicMenuPainter(this);
    mCheckCommandsPainter->SetMenu(pmCheckCommands);

    setMinimumSize(DescendantsMinimumWidth, DescendantsMinimumHeight);
    resize(DescendantsClientWidth, DescendantsClientHeight);

    // ShowDescendants sets bUpdatingSearchControls while it clears the search box and the
    // checked-only box. Those two changes therefore start no filtering of their own, and the
    // window filters once at the end.
    const auto refilter = [this] {
        if (!bUpdatingSearchControls)
            ApplyFilters();
    };
    connect(edtDescendantSearch, &QLineEdit::textChanged, this, refilter);
    connect(chkDescendantSearchMatchCase, &QCheckBox::toggled, this, refilter);
    connect(chkDescendantSearchWholeWord, &QCheckBox::toggled, this, refilter);
    connect(chkShowCheckedItemsOnly, &QCheckBox::toggled, this, refilter);
    connect(btnDescendantSearchPrevious, &QPushButton::clicked, this, [this] { MoveSearchFocus(false); });
    connect(btnDescendantSearchNext, &QPushButton::clicked, this, [this] { MoveSearchFocus(true); });
    connect(btnCheckMenu, &QPushButton::clicked, this, [this] { ShowCheckCommandsMenu(); });
    // reject hides the dialog; the window and its rows stay alive for the next ShowDescendants.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The signal's column and order are not needed: SetSort stores them in the header before the
    // emit, and SortItems reads them from there.
    connect(mHeader, &TQNSortHeaderView::SortRequested, this, [this] { SortItemsPreservingChecks(); });
    // The position arrives in viewport coordinates, hence the viewport's mapToGlobal.
    connect(tvDescendants, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Position) { pmDescendants->popup(tvDescendants->viewport()->mapToGlobal(Position)); });
    // Copy, move and delete are enabled from the current marks each time the popup opens.
    connect(pmDescendants, &QMenu::aboutToShow, this, [this] { UpdateDescendantsPopup(); });
    // Each file command runs through RunGuardedCommand, so an exception ends as an error message
    // headed by the operation's caption.
    connect(miCopyCheckedFiles, &QAction::triggered, this, [this] {
        RunGuardedCommand(QStringLiteral("Copy operation failed:"), [this] { ExecuteCheckedFileTransfer(false); });
    });
    connect(miMoveCheckedFiles, &QAction::triggered, this, [this] {
        RunGuardedCommand(QStringLiteral("Move operation failed:"), [this] { ExecuteCheckedFileTransfer(true); });
    });
    connect(miDeleteCheckedFiles, &QAction::triggered, this, [this] {
        RunGuardedCommand(QStringLiteral("Delete operation failed:"), [this] { ExecuteCheckedFileDelete(); });
    });
    connect(miCheckAll, &QAction::triggered, this, [this] { SetAllChecked(true); });
    connect(miUncheckAll, &QAction::triggered, this, [this] { SetAllChecked(false); });
    connect(miInvertChecked, &QAction::triggered, this, [this] { InvertChecked(); });
}

QString TfrmClassDescendants::GetPackageName(const TQNClassTreeInfo& AInfo)
{
    return QNScriptPackageName(AInfo.SourceFileName);
}

QString TfrmClassDescendants::ItemKey(const TQNClassTreeInfo& AInfo)
{
    // For example, class TFoo gives "TFoo", character 1, then the expanded file name. Two rows of
    // one class in different files therefore get different keys.
    return AInfo.ClassName + KeySeparator + QNExpandSourceFileName(AInfo.SourceFileName);
}

void TfrmClassDescendants::ShowDescendants(const QString& ABaseClassName, const TQNClassTreeInfoList& AItems)
{
    mBaseClassName = ABaseClassName;
    // bUpdatingChecks keeps check-state writes from the view out of HandleRowChecked while the
    // rows are replaced.
    bUpdatingChecks = true;
    mModel->BeginReset();
    // mVisibleItems is emptied before mItems, whose objects it points at. It stays empty until the
    // ApplyFilters call below.
    mVisibleItems.clear();
    mItems.clear();
    mCheckedItemKeys.clear();
    bUpdatingSearchControls = true;
    edtDescendantSearch->clear();
    chkShowCheckedItemsOnly->setChecked(false);
    bUpdatingSearchControls = false;
    // Null entries are skipped. Every other row is copied, so later changes to AItems do not reach
    // the window, and each copy starts checked.
    for (const auto& record : AItems) {
        if (!record)
            continue;
        auto copy = std::make_unique<TQNClassTreeInfo>(*record);
        mCheckedItemKeys.insert(FoldKey(ItemKey(*copy)));
        mItems.push_back(std::move(copy));
    }
    // Sorted by the header's current column and direction before any row is shown.
    SortItems();
    mModel->EndReset();
    bUpdatingChecks = false;
    setWindowTitle(QStringLiteral("Class Descendants - ") + mBaseClassName);
    lblBaseClass->setText(QStringLiteral("Descendants of: ") + mBaseClassName);
    // With the search and the checked-only filter cleared, every row is shown. No row had focus
    // after the reset, so the first row gets it.
    ApplyFilters();
    QNShowWindowInFront(*this);
}

bool TfrmClassDescendants::TextMatchesSearch(const QString& AText, const QString& ASearchText) const
{
    // An empty search matches nothing here. ItemPassesActiveFilters handles an empty search before
    // calling, and there it shows every row.
    if (ASearchText.isEmpty())
        return false;
    const Qt::CaseSensitivity sensitivity =
        chkDescendantSearchMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // For example, "bar" is found in "TFooBar" unless Match case is on; with Whole word on,
    // QNContainsWholeWord decides.
    return chkDescendantSearchWholeWord->isChecked() ? QNContainsWholeWord(AText, ASearchText, sensitivity)
                                                     : AText.contains(ASearchText, sensitivity);
}

bool TfrmClassDescendants::ItemPassesActiveFilters(const TQNClassTreeInfo& AInfo) const
{
    // The checked-only filter is tested first and holds whatever the search says.
    if (chkShowCheckedItemsOnly->isChecked() && !IsItemChecked(&AInfo))
        return false;
    // The search is trimmed, so spaces alone count as no search. A row passes when any one of its
    // four columns matches.
    const QString search = edtDescendantSearch->text().trimmed();
    if (search.isEmpty())
        return true;
    return TextMatchesSearch(AInfo.ClassName, search) || TextMatchesSearch(AInfo.ParentClassName, search) ||
           TextMatchesSearch(GetPackageName(AInfo), search) || TextMatchesSearch(AInfo.SourceFileName, search);
}

void TfrmClassDescendants::ApplyFilters()
{
    // The focused row's key is taken before the reset clears the current index.
    const QString focusedKey = FocusedItemKey();
    // Drops the marks of rows that no longer exist, so the summary counts only current rows.
    EnsureCheckedItemKeysValid();
    bUpdatingChecks = true;
    mModel->BeginReset();
    mVisibleItems.clear();
    for (const auto& item : mItems)
        if (ItemPassesActiveFilters(*item))
            mVisibleItems.push_back(item.get());
    mModel->EndReset();
    bUpdatingChecks = false;

    // The previous row is found again by key and centred. If that row is now hidden, the first
    // shown row gets focus without being centred, and an empty list keeps no focus.
    const int row = focusedKey.isEmpty() ? -1 : RowOfKey(focusedKey);
    if (row >= 0)
        FocusRow(row, true);
    else if (!mVisibleItems.empty())
        FocusRow(0, false);
    tvDescendants->viewport()->update();
    UpdateSummary();
    // Prev and Next have nothing to step through in an empty list.
    btnDescendantSearchPrevious->setEnabled(!mVisibleItems.empty());
    btnDescendantSearchNext->setEnabled(!mVisibleItems.empty());
}

bool TfrmClassDescendants::IsItemChecked(const TQNClassTreeInfo* AInfo) const
{
    // A null row counts as unchecked.
    return AInfo && mCheckedItemKeys.contains(FoldKey(ItemKey(*AInfo)));
}

void TfrmClassDescendants::SetItemChecked(const TQNClassTreeInfo* AInfo, bool bChecked)
{
    if (!AInfo)
        return;
    const QString key = FoldKey(ItemKey(*AInfo));
    if (key.isEmpty())
        return;
    if (bChecked)
        mCheckedItemKeys.insert(key);
    else
        mCheckedItemKeys.remove(key);
}

void TfrmClassDescendants::EnsureCheckedItemKeysValid()
{
    // Collects the keys of every row in mItems, shown or hidden. intersect keeps only marks whose
    // row still exists, for example after RemoveItemsForSourceFiles.
    QSet<QString> valid;
    valid.reserve(static_cast<qsizetype>(mItems.size()));
    for (const auto& item : mItems)
        valid.insert(FoldKey(ItemKey(*item)));
    mCheckedItemKeys.intersect(valid);
}

int TfrmClassDescendants::GetCheckedCount()
{
    // Not const, because it prunes first. It counts keys, not rows: two rows with the same class
    // name and file share one key and count once.
    EnsureCheckedItemKeysValid();
    return static_cast<int>(mCheckedItemKeys.size());
}

int TfrmClassDescendants::GetCheckedProtectedCount() const
{
    // Counts rows, shown or hidden, that are checked and whose file QNIsProtectedSourceFile
    // reports as protected.
    return static_cast<int>(std::count_if(mItems.begin(), mItems.end(), [this](const auto& Item) {
        return IsItemChecked(Item.get()) && QNIsProtectedSourceFile(Item->SourceFileName);
    }));
}

QStringList TfrmClassDescendants::CollectCheckedItemKeys()
{
    // Returns the folded keys in the set's own iteration order, which is unspecified.
    EnsureCheckedItemKeysValid();
    return QStringList(mCheckedItemKeys.cbegin(), mCheckedItemKeys.cend());
}

void TfrmClassDescendants::SetAllChecked(bool bChecked)
{
    // Only shown rows change, and marks on rows hidden by the filters are kept. ApplyFilters then
    // rebuilds the list, so in checked-only mode the unchecked rows disappear, and it refreshes
    // the summary.
    for (const TQNClassTreeInfo* info : mVisibleItems)
        SetItemChecked(info, bChecked);
    ApplyFilters();
}

void TfrmClassDescendants::InvertChecked()
{
    for (const TQNClassTreeInfo* info : mVisibleItems)
        SetItemChecked(info, !IsItemChecked(info));
    ApplyFilters();
}

void TfrmClassDescendants::SetPackageChecked(const QString& APackageName, bool bChecked)
{
    // Package names compare without regard to case, and an empty name picks the rows listed under
    // "<Unknown package>".
    for (const TQNClassTreeInfo* info : mVisibleItems)
        if (GetPackageName(*info).compare(APackageName, Qt::CaseInsensitive) == 0)
            SetItemChecked(info, bChecked);
    ApplyFilters();
}

void TfrmClassDescendants::SortItems()
{
    // An out-of-range header column falls back to the class name.
    int column = mHeader->SortColumn();
    if (column < 0 || column >= ColumnCount)
        column = ClassColumn;
    const auto value = [column](const TQNClassTreeInfo& Info) {
        switch (column) {
        case ParentColumn:
            return Info.ParentClassName;
        case PackageColumn:
            return GetPackageName(Info);
        case SourceColumn:
            return Info.SourceFileName;
        default:
            return Info.ClassName;
        }
    };
    // Ties on the chosen column go by class name, then by file name, all compared without regard
    // to case.
    std::stable_sort(mItems.begin(), mItems.end(), [&value](const auto& A, const auto& B) {
        int order = value(*A).compare(value(*B), Qt::CaseInsensitive);
        if (order == 0)
            order = A->ClassName.compare(B->ClassName, Qt::CaseInsensitive);
        if (order == 0)
            order = A->SourceFileName.compare(B->SourceFileName, Qt::CaseInsensitive);
        return order < 0;
    });
    // Descending reverses the whole ascending result, tie-breaks included. For example, two rows
    // of one package listed TA, TB ascending come out TB, TA.
    if (mHeader->SortOrder() == Qt::DescendingOrder)
        std::reverse(mItems.begin(), mItems.end());
}

void TfrmClassDescendants::SortItemsPreservingChecks()
{
    // Marks and the focused key are saved before the reset. After it the view has no current row,
    // so the ApplyFilters inside RebuildTreePreservingChecks focuses the first row, and the saved
    // key then moves the focus back.
    const QStringList checkedKeys = CollectCheckedItemKeys();
    const QString focusedKey = FocusedItemKey();
    mModel->BeginReset();
    // mVisibleItems is emptied while the rows are reordered, so the view reads no rows until
    // ApplyFilters fills it again.
    mVisibleItems.clear();
    SortItems();
    mModel->EndReset();
    RebuildTreePreservingChecks(checkedKeys);
    // If the saved row is now hidden, or no row had focus, the first shown row stays focused.
    const int row = RowOfKey(focusedKey);
    if (row >= 0)
        FocusRow(row, true);
}

void TfrmClassDescendants::RemoveItemsForSourceFiles(const QStringList& SourceFiles)
{
    QSet<QString> removed;
    // File names are expanded and folded on both sides, so spellings that differ only in case
    // still match.
    for (const QString& file : SourceFiles)
        removed.insert(FoldKey(QNExpandSourceFileName(file)));
    mModel->BeginReset();
    // mVisibleItems is emptied inside the reset, before erase_if destroys the rows it points at,
    // so the view reads neither. The shown list stays empty until the caller runs ApplyFilters or
    // RebuildTreePreservingChecks.
    mVisibleItems.clear();
    std::erase_if(mItems, [&removed](const auto& Item) {
        return removed.contains(FoldKey(QNExpandSourceFileName(Item->SourceFileName)));
    });
    mModel->EndReset();
}

void TfrmClassDescendants::RebuildTreePreservingChecks(const QStringList& CheckedItemKeys)
{
    // The given keys replace the current marks. They are folded again, so keys in any case are
    // accepted, and those without a current row are then dropped.
    mCheckedItemKeys.clear();
    for (const QString& key : CheckedItemKeys)
        mCheckedItemKeys.insert(FoldKey(key));
    EnsureCheckedItemKeysValid();
    ApplyFilters();
}

const TQNClassTreeInfo* TfrmClassDescendants::GetInfoForNode(const QModelIndex& Node) const
{
    if (!Node.isValid() || Node.row() < 0 || Node.row() >= static_cast<int>(mVisibleItems.size()))
        return nullptr;
    return mVisibleItems[static_cast<std::size_t>(Node.row())];
}

QString TfrmClassDescendants::FocusedItemKey() const
{
    const TQNClassTreeInfo* info = GetInfoForNode(tvDescendants->currentIndex());
    // Returns the unfolded key; RowOfKey compares without regard to case, so it still finds the
    // row.
    return info ? ItemKey(*info) : QString();
}

int TfrmClassDescendants::RowOfKey(const QString& AKey) const
{
    if (AKey.isEmpty())
        return -1;
    // A linear search over the shown rows only, so a row hidden by the filters gives -1.
    for (std::size_t row = 0; row < mVisibleItems.size(); ++row)
        if (ItemKey(*mVisibleItems[row]).compare(AKey, Qt::CaseInsensitive) == 0)
            return static_cast<int>(row);
    return -1;
}

void TfrmClassDescendants::FocusRow(int ARow, bool bCentre)
{
    // A row outside the model, such as -1, gives an invalid index, and then nothing happens.
    const QModelIndex index = mModel->index(ARow, ClassColumn);
    if (!index.isValid())
        return;
    // Makes the row current and selects the whole row, replacing any previous selection.
    tvDescendants->selectionModel()->setCurrentIndex(index,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tvDescendants->scrollTo(index, bCentre ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

void TfrmClassDescendants::MoveSearchFocus(bool bForward)
{
    const int count = static_cast<int>(mVisibleItems.size());
    if (count == 0)
        return;
    const QModelIndex current = tvDescendants->currentIndex();
    // Wrapping example with count 5: forward from row 4 gives 0, and backward from row 0 gives (0
    // - 1 + 5) % 5 = 4. With no current row, forward starts at 0 and backward at 4.
    const int row = current.isValid() ? current.row() : -1;
    int next;
    if (bForward)
        next = row < 0 ? 0 : (row + 1) % count;
    else
        next = row < 0 ? count - 1 : (row - 1 + count) % count;
    FocusRow(next, true);
    // Keyboard focus moves from the search box to the list.
    tvDescendants->setFocus();
}

void TfrmClassDescendants::HandleRowChecked(int ARow, bool bChecked)
{
    // Check changes that arrive while bUpdatingChecks is set, or for rows out of range, are
    // dropped.
    if (bUpdatingChecks || ARow < 0 || ARow >= static_cast<int>(mVisibleItems.size()))
        return;
    SetItemChecked(mVisibleItems[static_cast<std::size_t>(ARow)], bChecked);
    // In checked-only mode an unchecked row must disappear, so the whole list is rebuilt;
    // otherwise only this row is repainted.
    if (chkShowCheckedItemsOnly->isChecked()) {
        ApplyFilters();
        return;
    }
    mModel->RowChanged(ARow);
    UpdateSummary();
}

void TfrmClassDescendants::UpdateSummary()
{
    // Checked and protected counts cover every row, shown or not. For example, 12 rows with 5
    // shown and 3 checked, 1 of them protected, gives "5 shown of 12 classes, 3 checked (1
    // protected)".
    const int checked = GetCheckedCount();
    const int protectedCount = GetCheckedProtectedCount();
    const int shown = static_cast<int>(mVisibleItems.size());
    const int total = static_cast<int>(mItems.size());
    QString text = shown == total
                       ? QStringLiteral("%1 classes, %2 checked").arg(total).arg(checked)
                       : QStringLiteral("%1 shown of %2 classes, %3 checked").arg(shown).arg(total).arg(checked);
    if (protectedCount > 0)
        text += QStringLiteral(" (%1 protected)").arg(protectedCount);
    lblInfo->setText(text);
}

void TfrmClassDescendants::UpdateColumnWidths()
{
    mHeader->resizeSection(ClassColumn, ClassColumnWidth);
    mHeader->resizeSection(ParentColumn, ParentColumnWidth);
    mHeader->resizeSection(PackageColumn, PackageColumnWidth);
    // Example: a host 900 wide with a 17-pixel scroll bar gives the source column 900 - 532 - 17 =
    // 351. A host 600 wide gives 51, which is raised to the 180 minimum.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    mHeader->resizeSection(SourceColumn, std::max(SourceColumnMinimum,
                                                  pnlTreeHost->width() - DescendantsFixedColumnsAllowance - scrollBar));
}

void TfrmClassDescendants::UpdateDescendantsPopup()
{
    // Copy needs at least one mark; move and delete also need that no checked file is protected.
    const bool bAnyChecked = GetCheckedCount() > 0;
    const bool bNoneProtected = GetCheckedProtectedCount() == 0;
    miCopyCheckedFiles->setEnabled(bAnyChecked);
    miMoveCheckedFiles->setEnabled(bAnyChecked && bNoneProtected);
    miDeleteCheckedFiles->setEnabled(bAnyChecked && bNoneProtected);
}

void TfrmClassDescendants::BuildPackageCheckMenus()
{
    // clear deletes the actions made last time, and their connections go with them.
    miCheckByPackage->clear();
    miUncheckByPackage->clear();
    QStringList packages;
    QSet<QString> seen;
    // Packages come from shown rows only. They are de-duplicated by lower case with the first
    // spelling kept, then sorted without regard to case.
    for (const TQNClassTreeInfo* info : mVisibleItems) {
        const QString package = GetPackageName(*info);
        if (!seen.contains(package.toLower())) {
            seen.insert(package.toLower());
            packages.append(package);
        }
    }
    std::sort(packages.begin(), packages.end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    for (const QString& package : packages) {
        // An empty package gets a fixed caption, but the action's data, tooltip and captured name
        // keep the real, empty name, which SetPackageChecked matches.
        const QString caption = package.isEmpty() ? QStringLiteral("<Unknown package>") : QNMenuCaptionOf(package);
        for (QMenu* menu : {miCheckByPackage, miUncheckByPackage}) {
            QAction* action = menu->addAction(caption);
            action->setToolTip(package);
            action->setData(package);
            const bool bCheck = menu == miCheckByPackage;
            // package is captured by value, so each action keeps its own name.
            connect(action, &QAction::triggered, this, [this, package, bCheck] { SetPackageChecked(package, bCheck); });
        }
    }
    miCheckByPackage->setEnabled(!packages.isEmpty());
    miUncheckByPackage->setEnabled(!packages.isEmpty());
}

void TfrmClassDescendants::UpdateCheckCommandsPopup()
{
    const bool bAny = !mVisibleItems.empty();
    miCheckAll->setEnabled(bAny);
    miUncheckAll->setEnabled(bAny);
    miInvertChecked->setEnabled(bAny);
    BuildPackageCheckMenus();
    mCheckCommandsPainter->Apply();
}

// Opens above the button, its lower edge on the button's top.
void TfrmClassDescendants::ShowCheckCommandsMenu()
{
    // This menu has no aboutToShow hook, so its enabling and package submenus are brought up to
    // date here before it opens.
    UpdateCheckCommandsPopup();
    const QPoint corner = btnCheckMenu->mapToGlobal(QPoint(0, 0));
    pmCheckCommands->popup(corner - QPoint(0, pmCheckCommands->sizeHint().height()));
}

void TfrmClassDescendants::RunGuardedCommand(const QString& AFailureCaption, const std::function<void()>& ACommand)
{
    try {
        // Only std::exception is caught; anything else leaves this function.
        ACommand();
    } catch (const std::exception& Error) {
        QNPrompt(TQNPromptKind::Error, AFailureCaption + QLatin1Char('\n') + QNExceptionText(Error));
    }
}

bool TfrmClassDescendants::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtDescendantSearch && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter steps forward and Shift+Enter steps back; returning true keeps the key from
            // reaching the dialog.
            MoveSearchFocus(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        // Esc clears a search; with nothing to clear it closes the window.
        if (key->key() == Qt::Key_Escape && !edtDescendantSearch->text().isEmpty()) {
            // Clearing emits textChanged, which refilters to every row.
            edtDescendantSearch->clear();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmClassDescendants::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    // The source column takes up any change in width, while the first three columns stay fixed.
    UpdateColumnWidths();
}
