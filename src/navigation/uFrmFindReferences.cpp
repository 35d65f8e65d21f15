/*
 * Shows the places found for one symbol in a non-modal dialog, as a two-level tree of file rows
 * with their places underneath, and lets the user filter places by kind, search within them, open
 * a place or ask for a refresh. ShowReferences copies the incoming items into file groups that the
 * dialog owns (mGroups). BuildTree then fills the model's rows with pointers to the items whose
 * kind passes the filter checkboxes. The model never owns items, so every reset clears its rows
 * before the groups change. The chosen place survives rebuilds because it is saved by file, line
 * and column. Opening and refreshing go through callbacks, and MarkResultsStale blocks opening
 * until new results arrive.
 */
#include "uFrmFindReferences.h"

#include "QNBeep.h"
#include "QNDesignFont.h"
#include "QNPrompt.h"
#include "QNIdentifiers.h"
#include "QNClassicListStyle.h"
#include "QNShowWindowInFront.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace {

// The start size of the window; the constructor makes it taller when the tree's wanted rows need
// more height.
constexpr int ReferencesClientWidth = 416;
constexpr int ReferencesClientHeight = 289;
constexpr int ReferencesFontPixels = 12;
constexpr int ReferencesTopPanelHeight = 36;
// The bottom panel has a fixed height; the search panel (56) and the filter panel (28) leave 128 -
// 56 - 28 = 44 pixels for the actions row.
constexpr int ReferencesBottomPanelHeight = 128;
constexpr int ReferencesSearchPanelHeight = 56;
constexpr int FilterPanelHeight = 28;
constexpr int ReferencesPanelBorder = 8;
constexpr int ActionButtonHeight = 28;
// Columns 0 to 2 are the ones FitColumnsToContent grows; column 3, the Text column, is addressed
// by number elsewhere and gives up or takes the spare width.
constexpr int ReferencesColumnCount = 4;
// "Kind / File", "Line", "Column", "Text": width and minimum width.
constexpr int ReferencesColumnWidths[ReferencesColumnCount] = {118, 52, 62, 260};
// The indentation per tree level; FitColumnsToContent counts it twice for a place row.
constexpr int TreeIndent = 16;
// The base colour of the search field after a failed search; ResetSearchFeedback restores the
// style's standard base colour.
const QColor SearchFailedColor(0xFF, 0xE6, 0xE6);

// Shown when the user tries to open a place while the results are marked outdated.
const QString OutdatedMessage = QStringLiteral("The reference results are outdated. Refresh the results first.");

// The word-boundary test for whole-word search; a character counts as part of a word when it is an
// identifier character.
bool IsSearchWordChar(QChar C)
{
    return QNIsIdentifierChar(C);
}

// Folds only a to z to upper case, by subtracting 32; other letters stay as they are, so "abc_Ä"
// becomes "ABC_Ä". Turning Match case off therefore ignores case only for ASCII letters.
QString UpperCaseAscii(const QString& Text)
{
    QString result = Text;
    for (QChar& c : result)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - 32);
    return result;
}

// File names are compared without regard to case, both for grouping and for finding the place to
// keep.
bool SameFileName(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

// ================================================================================================
// The tree's model: file rows with their visible places as children.
// ================================================================================================

class TfrmFindReferences::TReferenceModel : public QAbstractItemModel {
public:
    // One file row. Group points at a group owned by the dialog's mGroups, and References point at
    // items inside that group's vector, so any change to those vectors leaves these pointers
    // dangling until the rows are rebuilt or cleared.
    struct TVisibleGroup {
        const TQNReferenceFileGroup* Group = nullptr;
        std::vector<const TQNReferenceItem*> References;
    };

    explicit TReferenceModel(QObject* Parent) : QAbstractItemModel(Parent) {}

    // These expose the protected model reset, so that the dialog can rewrite Rows() between the
    // two calls while the view does not read them.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    std::vector<TVisibleGroup>& Rows() { return mRows; }
    const std::vector<TVisibleGroup>& Rows() const { return mRows; }

    // The internal id encodes the level: 0 marks a file row, and group row + 1 marks a place row.
    // A place under file row 2 therefore carries id 3. Rows or columns out of range give an
    // invalid index.
    QModelIndex index(int Row, int Column, const QModelIndex& Parent) const override
    {
        if (Row < 0 || Column < 0 || Column >= ReferencesColumnCount)
            return {};
        if (!Parent.isValid())
            return Row < int(mRows.size()) ? createIndex(Row, Column, quintptr(0)) : QModelIndex();
        // Only file rows, with id 0, have children; a place row given as the parent yields no
        // index.
        if (Parent.internalId() != 0 || Parent.row() >= int(mRows.size()) ||
            Row >= int(mRows[std::size_t(Parent.row())].References.size()))
            return {};
        return createIndex(Row, Column, quintptr(Parent.row() + 1));
    }
    // A place row's file row is recovered from id - 1, so id 3 maps back to file row 2, column 0.
    QModelIndex parent(const QModelIndex& Child) const override
    {
        if (!Child.isValid() || Child.internalId() == 0)
            return {};
        return createIndex(int(Child.internalId() - 1), 0, quintptr(0));
    }
    // The root has one row per visible file; children hang only under column 0 of a file row, and
    // place rows have none.
    int rowCount(const QModelIndex& Parent) const override
    {
        if (!Parent.isValid())
            return int(mRows.size());
        if (Parent.internalId() != 0 || Parent.column() != 0 || Parent.row() >= int(mRows.size()))
            return 0;
        return int(mRows[std::size_t(Parent.row())].References.size());
    }
    int columnCount(const QModelIndex&) const override { return ReferencesColumnCount; }
    // File rows are bold in every column and carry their text only in column 0. Place rows give
    // the same text for display and for the tooltip.
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid())
            return {};
        if (Index.internalId() == 0) {
            const TVisibleGroup& row = mRows[std::size_t(Index.row())];
            if (Role == Qt::FontRole) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            // The count is the number of visible places, not of all places: "src/a.cpp" with 3
            // places passing the filters shows as "a.cpp (3)".
            if (Role == Qt::DisplayRole && Index.column() == 0)
                return QStringLiteral("%1 (%2)")
                    .arg(QFileInfo(row.Group->FileName).fileName())
                    .arg(row.References.size());
            if (Role == Qt::ToolTipRole && Index.column() == 0)
                return row.Group->FileName;
            return {};
        }
        const TQNReferenceItem* item = Reference(Index);
        if (!item || (Role != Qt::DisplayRole && Role != Qt::ToolTipRole))
            return {};
        switch (Index.column()) {
        case 0:
            return QNReferenceKindToText(item->Kind);
        case 1:
            return QString::number(item->Line);
        case 2:
            return QString::number(item->Column);
        default:
            // The line text is trimmed only for display; the search in ReferenceSearchText uses
            // the untrimmed LineText.
            return item->LineText.trimmed();
        }
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        // Only horizontal display captions are given, one for each of the four columns.
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 || Section >= ReferencesColumnCount)
            return {};
        static const QString captions[ReferencesColumnCount] = {QStringLiteral("Kind / File"), QStringLiteral("Line"),
                                                                QStringLiteral("Column"), QStringLiteral("Text")};
        return captions[Section];
    }
    // Maps a place index back to its item. It returns null for file rows, for invalid indexes and
    // for indexes out of range, and callers rely on null to tell file rows apart.
    const TQNReferenceItem* Reference(const QModelIndex& Index) const
    {
        if (!Index.isValid() || Index.internalId() == 0)
            return nullptr;
        const std::size_t group = std::size_t(Index.internalId() - 1);
        if (group >= mRows.size() || Index.row() >= int(mRows[group].References.size()))
            return nullptr;
        return mRows[group].References[std::size_t(Index.row())];
    }

private:
    // Cleared and refilled only between BeginReset and EndReset, and never while mGroups is
    // changing.
    std::vector<TVisibleGroup> mRows;
};

// ================================================================================================
// Creation
// ================================================================================================

TfrmFindReferences::TfrmFindReferences(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmFindReferences"));
    setWindowTitle(QStringLiteral("Find References"));
    // Non-modal: other windows stay usable while the list is open.
    setModal(false);
    QFont font = QNDesignFont(QStringLiteral("Segoe UI"), ReferencesFontPixels);
    setFont(font);
    // The order matters: the widgets must exist first, and the model must be set before the style
    // step, because column widths can only be set once the header has its four sections.
    CreateControls();
    AddTreeColumns();
    ConfigureReferenceTreeStyle();
    ConfigureSearchPanel();
    // Tall enough for the header and a dozen places, whatever the font's row height.
    const int treeHeight = 2 * tvReferences->frameWidth() + tvReferences->header()->sizeHint().height() +
                           OpeningVisibleRows * QNClassicListRowHeight;
    // For example, a tree that needs 125 pixels gives 36 + 128 + 125 = 289, the same as the
    // default height; a taller tree raises the start height.
    resize(ReferencesClientWidth,
           std::max(ReferencesClientHeight, ReferencesTopPanelHeight + ReferencesBottomPanelHeight + treeHeight));
    // The layout places the controls now, so the first column widths see the tree's real width.
    layout()->activate();
    // While mLastTreeClientWidth is zero, this call fits the Text column to whatever width is left
    // beside the first three columns.
    UpdateTreeColumnWidths();
    // With no results yet, the summary shows only "References to:", and Go stays disabled because
    // nothing is selected.
    UpdateSummary();
    UpdateButtons();
}

TfrmFindReferences::~TfrmFindReferences()
{
    // The tree lets go of the rows before the groups they point into go.
    if (mModel) {
        // Any items the model might show are held in mGroups, so the rows are emptied first.
        mModel->BeginReset();
        mModel->Rows().clear();
        mModel->EndReset();
    }
    mGroups.clear();
}

void TfrmFindReferences::CreateControls()
{
    // From top to bottom: the summary panel, the tree host (which takes all stretch) and a
    // fixed-height bottom panel holding search, filters and actions.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(ReferencesTopPanelHeight);
    auto* topLayout = new QHBoxLayout(pnlTop);
    topLayout->setContentsMargins(ReferencesPanelBorder, ReferencesPanelBorder, ReferencesPanelBorder,
                                  ReferencesPanelBorder);
    lblSearchTarget = new QLabel(QStringLiteral("References to:"), pnlTop);
    lblSearchTarget->setObjectName(QStringLiteral("lblSearchTarget"));
    lblSearchTarget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With a minimum width of 1, a long summary can shrink the label instead of widening the
    // window.
    lblSearchTarget->setMinimumWidth(1);
    topLayout->addWidget(lblSearchTarget, 1);
    layout->addWidget(pnlTop);

    pnlTreeHost = new QWidget(this);
    pnlTreeHost->setObjectName(QStringLiteral("pnlTreeHost"));
    auto* hostLayout = new QVBoxLayout(pnlTreeHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    tvReferences = new QTreeView(pnlTreeHost);
    tvReferences->setObjectName(QStringLiteral("tvReferences"));
    hostLayout->addWidget(tvReferences);
    layout->addWidget(pnlTreeHost, 1);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottomLayout = new QVBoxLayout(pnlBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);

    auto* searchFrame = new QFrame(pnlBottom);
    searchFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    pnlSearch = searchFrame;
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* searchLayout = new QGridLayout(pnlSearch);
    searchLayout->setContentsMargins(ReferencesPanelBorder, 4, ReferencesPanelBorder, 2);
    searchLayout->setHorizontalSpacing(6);
    searchLayout->setVerticalSpacing(2);
    lblSearch = new QLabel(QStringLiteral("Find:"), pnlSearch);
    QFont bold = lblSearch->font();
    bold.setBold(true);
    lblSearch->setFont(bold);
    edtSearch = new QLineEdit(pnlSearch);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(QStringLiteral("Search in references"));
    chkSearchMatchCase = new QCheckBox(QStringLiteral("Match case"), pnlSearch);
    chkSearchWholeWord = new QCheckBox(QStringLiteral("Whole word"), pnlSearch);
    btnSearchPrevious = new QToolButton(pnlSearch);
    btnSearchPrevious->setText(QStringLiteral("Prev"));
    btnSearchNext = new QToolButton(pnlSearch);
    btnSearchNext->setText(QStringLiteral("Next"));
    // Both search arrows share one fixed size.
    for (QToolButton* button : {btnSearchPrevious, btnSearchNext}) {
        button->setAutoRaise(true);
        button->setFixedSize(60, 24);
    }
    auto* optionsRow = new QHBoxLayout;
    optionsRow->addWidget(chkSearchMatchCase);
    optionsRow->addWidget(chkSearchWholeWord);
    optionsRow->addStretch(1);
    optionsRow->addWidget(btnSearchPrevious);
    optionsRow->addWidget(btnSearchNext);
    searchLayout->addWidget(lblSearch, 0, 0);
    searchLayout->addWidget(edtSearch, 0, 1);
    searchLayout->addLayout(optionsRow, 1, 0, 1, 2);
    bottomLayout->addWidget(pnlSearch);

    pnlFilters = new QWidget(pnlBottom);
    pnlFilters->setObjectName(QStringLiteral("pnlFilters"));
    auto* filterLayout = new QHBoxLayout(pnlFilters);
    filterLayout->setContentsMargins(ReferencesPanelBorder, 0, ReferencesPanelBorder, 0);
    // Every filter starts checked, so all kinds show until the user unchecks one.
    const auto addFilter = [&](const char* Caption, const char* Hint) {
        auto* box = new QCheckBox(QString::fromLatin1(Caption), pnlFilters);
        box->setChecked(true);
        box->setToolTip(QString::fromLatin1(Hint));
        filterLayout->addWidget(box);
        return box;
    };
    // This order matches the indexes 0 to 5 used by FilterCheckBox.
    chkFilterDeclarations = addFilter("Declaration", "Show symbol declarations.");
    chkFilterReads = addFilter("Reads", "Show references which read a value.");
    chkFilterWrites = addFilter("Writes", "Show references which write a value.");
    chkFilterCalls = addFilter("Calls", "Show function and operator calls.");
    chkFilterTypes = addFilter("Types", "Show references to classes, structs and enums.");
    chkFilterDerivedClasses =
        addFilter("Derived classes", "Show class declarations which derive from the selected class.");
    filterLayout->addStretch(1);
    bottomLayout->addWidget(pnlFilters);

    pnlActions = new QWidget(pnlBottom);
    pnlActions->setObjectName(QStringLiteral("pnlActions"));
    auto* actionLayout = new QHBoxLayout(pnlActions);
    actionLayout->setContentsMargins(ReferencesPanelBorder, ReferencesPanelBorder, ReferencesPanelBorder,
                                     ReferencesPanelBorder);
    lblInfo = new QLabel(pnlActions);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblInfo->setMinimumWidth(1);
    btnRefresh = new QPushButton(QStringLiteral("Refresh"), pnlActions);
    btnRefresh->setToolTip(QStringLiteral("Refresh references to the same symbol (Ctrl+R)."));
    btnRefresh->setFixedSize(80, ActionButtonHeight);
    btnGo = new QPushButton(QStringLiteral("Go"), pnlActions);
    btnGo->setFixedSize(72, ActionButtonHeight);
    btnCancel = new QPushButton(QStringLiteral("Hide"), pnlActions);
    btnCancel->setFixedSize(80, ActionButtonHeight);
    // Without auto-default, Enter does not press a push button; eventFilter decides what Enter
    // does instead.
    for (QPushButton* button : {btnRefresh, btnGo, btnCancel})
        button->setAutoDefault(false);
    actionLayout->addWidget(lblInfo, 1);
    actionLayout->addWidget(btnRefresh);
    actionLayout->addWidget(btnGo);
    actionLayout->addWidget(btnCancel);
    bottomLayout->addWidget(pnlActions, 1);
    layout->addWidget(pnlBottom);

    connect(btnGo, &QPushButton::clicked, this, [this] { AcceptCurrentReference(); });
    // Hide only hides the window, so the results and the selection are still there when it is
    // shown again.
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::hide);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { RaiseRefresh(); });
    // Changing the query or its options removes the red failure colour straight away.
    connect(edtSearch, &QLineEdit::textChanged, this, [this] { ResetSearchFeedback(); });
    connect(chkSearchMatchCase, &QCheckBox::clicked, this, [this] { ResetSearchFeedback(); });
    connect(chkSearchWholeWord, &QCheckBox::clicked, this, [this] { ResetSearchFeedback(); });
    connect(btnSearchPrevious, &QToolButton::clicked, this, [this] { FindSearchMatch(true); });
    connect(btnSearchNext, &QToolButton::clicked, this, [this] { FindSearchMatch(false); });
    // A filter click rebuilds the tree while keeping the selected place when it is still visible.
    for (QCheckBox* box : {chkFilterDeclarations, chkFilterReads, chkFilterWrites, chkFilterCalls, chkFilterTypes,
                           chkFilterDerivedClasses})
        connect(box, &QCheckBox::clicked, this, [this] { RebuildFilteredTree(); });
    // A double click makes the clicked row current first, so AcceptCurrentReference acts on that
    // row; on a file row this toggles its expansion.
    connect(tvReferences, &QTreeView::doubleClicked, this, [this](const QModelIndex& Index) {
        if (!Index.isValid())
            return;
        tvReferences->selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
        AcceptCurrentReference();
    });

    // Key preview: every control of the window passes its keys here first.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TfrmFindReferences::AddTreeColumns()
{
    // The model is parented to the tree, so it lives as long as the tree does.
    mModel = new TReferenceModel(tvReferences);
    tvReferences->setModel(mModel);
    // The view creates its selection model in setModel, so this connection has to come after it.
    connect(tvReferences->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtons(); });
}

void TfrmFindReferences::ConfigureReferenceTreeStyle()
{
    QNClassicListSetupTree(tvReferences, true);
    tvReferences->setIndentation(TreeIndent);
    tvReferences->setRootIsDecorated(true);
    tvReferences->setItemsExpandable(true);
    tvReferences->setSelectionMode(QAbstractItemView::SingleSelection);
    // The last section does not stretch; UpdateTreeColumnWidths sizes the Text column instead.
    tvReferences->header()->setStretchLastSection(false);
    tvReferences->header()->setMinimumSectionSize(44);
    // The starting widths come from ReferencesColumnWidths; FitColumnsToContent may widen the
    // first three columns later.
    for (int column = 0; column < ReferencesColumnCount; ++column)
        tvReferences->setColumnWidth(column, ReferencesColumnWidths[column]);
}

void TfrmFindReferences::ConfigureSearchPanel()
{
    pnlSearch->setVisible(true);
    pnlSearch->setFixedHeight(ReferencesSearchPanelHeight);
    pnlFilters->setVisible(true);
    pnlFilters->setFixedHeight(FilterPanelHeight);
    // The bottom panel's 128 pixels hold the search panel (56) and the filters (28), and the
    // actions row takes the rest.
    pnlBottom->setFixedHeight(ReferencesBottomPanelHeight);
    edtSearch->clear();
    btnSearchPrevious->setToolTip(QStringLiteral("Find previous match. Shift+Enter in the search field also works."));
    btnSearchNext->setToolTip(QStringLiteral("Find next match. Enter in the search field also works."));
    ResetSearchFeedback();
}

void TfrmFindReferences::UpdateTreeColumnWidths()
{
    // Runs in two modes. On the first pass it fills the space: for example, a host 416 wide with
    // 118 + 52 + 62 for the first three columns and a 17-pixel scroll bar gives 416 - 232 - 17 - 8
    // = 159. Later passes shift the current Text width by the change in host width, so 416 growing
    // to 516 turns 260 into 360 and keeps the user's own width.
    if (!tvReferences || mModel->columnCount({}) < ReferencesColumnCount)
        return;
    const int hostWidth = pnlTreeHost->contentsRect().width();
    int text = tvReferences->columnWidth(3);
    if (mLastTreeClientWidth == 0) {
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tvReferences);
        text = hostWidth - tvReferences->columnWidth(0) - tvReferences->columnWidth(1) - tvReferences->columnWidth(2) -
               scrollBar - 8;
    } else {
        text += hostWidth - mLastTreeClientWidth;
    }
    // The Text column never goes below TextColumnMinWidth; the host width is remembered so the
    // next call can measure the change.
    tvReferences->setColumnWidth(3, std::max(TextColumnMinWidth, text));
    mLastTreeClientWidth = hostWidth;
}

QCheckBox* TfrmFindReferences::FilterCheckBox(int AIndex) const
{
    // Indexes 0 to 5 follow the filter order; any other index gives null.
    QCheckBox* const boxes[] = {chkFilterDeclarations, chkFilterReads, chkFilterWrites,
                                chkFilterCalls,        chkFilterTypes, chkFilterDerivedClasses};
    return AIndex >= 0 && AIndex < 6 ? boxes[AIndex] : nullptr;
}

void TfrmFindReferences::SetOnOpenReference(TQNOpenReferenceEvent Value)
{
    // The Go button does not depend on this handler, so no button update is needed here.
    mOnOpenReference = std::move(Value);
}

void TfrmFindReferences::SetOnRefreshReferences(TQNRefreshReferencesEvent Value)
{
    // Refresh is enabled only while a handler is set, so the button state is recomputed.
    mOnRefreshReferences = std::move(Value);
    UpdateButtons();
}

// ================================================================================================
// Content
// ================================================================================================

void TfrmFindReferences::ShowReferences(const QString& ASymbolName, const QString& ASymbolKind,
                                        const TQNReferenceItemList& AItems)
{
    // The selected place is kept only when the same symbol name and kind are shown again, compared
    // without regard to case; a new symbol starts at its first place.
    QString keepFile;
    int keepLine = 0;
    int keepColumn = 0;
    if (ASymbolName.compare(mSymbolName, Qt::CaseInsensitive) == 0 &&
        ASymbolKind.compare(mSymbolKind, Qt::CaseInsensitive) == 0) {
        // File, line and column are saved as values because the items are freed below.
        if (const TQNReferenceItem* focused = SelectedReference()) {
            keepFile = focused->FileName;
            keepLine = focused->Line;
            keepColumn = focused->Column;
        }
    }

    // The rows are cleared inside the reset before mGroups frees the items they point to.
    mModel->BeginReset();
    mModel->Rows().clear();
    mGroups.clear();
    mModel->EndReset();
    mSymbolName = ASymbolName;
    mSymbolKind = ASymbolKind;
    mResultCount = 0;
    // New results are never stale; only MarkResultsStale sets this flag again.
    bResultsStale = false;
    GroupReferencesByFile(AItems);
    // Inside each file, places are sorted by line, then column, then kind; because the sort is
    // stable, exact ties keep their input order.
    for (auto& group : mGroups)
        std::stable_sort(group->References.begin(), group->References.end(),
                         [](const TQNReferenceItem& A, const TQNReferenceItem& B) {
                             if (A.Line != B.Line)
                                 return A.Line < B.Line;
                             if (A.Column != B.Column)
                                 return A.Column < B.Column;
                             return A.Kind < B.Kind;
                         });
    setWindowTitle(QStringLiteral("Find References - ") + ASymbolName);

    // The kept place is looked up in the rebuilt rows; if it cannot be found, the first place is
    // selected.
    BuildTreeKeepingReference(keepFile, keepLine, keepColumn);
    UpdateTreeColumnWidths();

    // The tree takes the focus, so Enter opens the selected place at once.
    QNShowWindowInFront(*this);
    tvReferences->setFocus(Qt::OtherFocusReason);
}

void TfrmFindReferences::GroupReferencesByFile(const TQNReferenceItemList& AItems)
{
    // The distinct spellings in the order met, sorted without regard to case: spellings of
    // one file are then neighbours, and the first met of them names the group. This is the
    // grouping by first spelling sorted by name, without comparing every item with every group.
    std::vector<QString> spellings;
    // Maps each exact spelling, with case, to its position in spellings.
    QHash<QString, std::size_t> spellingIndex;
    for (const TQNReferenceItem& item : AItems)
        if (!spellingIndex.contains(item.FileName)) {
            spellingIndex.insert(item.FileName, spellings.size());
            spellings.push_back(item.FileName);
        }
    std::vector<std::size_t> order(spellings.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // For example, items in "b.cpp", "A.cpp", "a.cpp" and "B.cpp" sort to "A.cpp", "a.cpp",
    // "b.cpp", "B.cpp". This yields a group "A.cpp" that also takes "a.cpp" and a group "b.cpp"
    // that also takes "B.cpp".
    std::stable_sort(order.begin(), order.end(), [&](std::size_t A, std::size_t B) {
        return spellings[A].compare(spellings[B], Qt::CaseInsensitive) < 0;
    });
    std::vector<TQNReferenceFileGroup*> groupOfSpelling(spellings.size(), nullptr);
    for (const std::size_t spelling : order) {
        // A new group starts only when a spelling differs, ignoring case, from the last group's
        // name. This relies on mGroups being empty on entry, which ShowReferences ensures.
        if (mGroups.empty() || !SameFileName(mGroups.back()->FileName, spellings[spelling])) {
            mGroups.push_back(std::make_unique<TQNReferenceFileGroup>());
            mGroups.back()->FileName = spellings[spelling];
        }
        groupOfSpelling[spelling] = mGroups.back().get();
    }
    // Every item is copied into its group in input order, and mResultCount counts them all before
    // any filtering.
    for (const TQNReferenceItem& item : AItems) {
        TQNReferenceItem copy;
        copy.AssignFrom(&item);
        groupOfSpelling[spellingIndex.value(item.FileName)]->References.push_back(std::move(copy));
        ++mResultCount;
    }
}

bool TfrmFindReferences::ReferenceKindIsVisible(TQNReferenceKind Kind) const
{
    // The event kinds all fall under the Calls filter.
    switch (Kind) {
    case urkDeclaration:
        return chkFilterDeclarations->isChecked();
    case urkRead:
        return chkFilterReads->isChecked();
    case urkWrite:
        return chkFilterWrites->isChecked();
    case urkCall:
    case urkEventCallback:
    case urkEventScoreCallback:
    case urkEventSetCallback:
    case urkEventClearCallback:
    case urkEventSend:
    case urkEventStart:
    case urkEventEnd:
    case urkEventClear:
        return chkFilterCalls->isChecked();
    case urkTypeReference:
        return chkFilterTypes->isChecked();
    case urkInheritance:
        return chkFilterDerivedClasses->isChecked();
    // urkReference, like any kind not listed, shows whatever the filters say.
    case urkReference:
        break;
    }
    return true;
}

int TfrmFindReferences::CountVisibleReferences(const TQNReferenceFileGroup& Group) const
{
    // Counts a group's places whose kind passes the current filters.
    return int(std::count_if(Group.References.cbegin(), Group.References.cend(),
                             [this](const TQNReferenceItem& Item) { return ReferenceKindIsVisible(Item.Kind); }));
}

void TfrmFindReferences::BuildTree()
{
    // Files whose places are all filtered out get no row at all; the visible file and place counts
    // for the summary are taken here.
    mModel->BeginReset();
    auto& rows = mModel->Rows();
    rows.clear();
    mVisibleFileCount = 0;
    mVisibleResultCount = 0;
    for (const auto& group : mGroups) {
        TReferenceModel::TVisibleGroup row;
        row.Group = group.get();
        for (const TQNReferenceItem& item : group->References)
            if (ReferenceKindIsVisible(item.Kind))
                row.References.push_back(&item);
        if (row.References.empty())
            continue;
        ++mVisibleFileCount;
        mVisibleResultCount += int(row.References.size());
        rows.push_back(std::move(row));
    }
    mModel->EndReset();
    // Applied after EndReset so that they refer to the new rows: each file row spans all columns
    // and starts expanded.
    for (int row = 0; row < int(rows.size()); ++row) {
        tvReferences->setFirstColumnSpanned(row, QModelIndex(), true);
        tvReferences->expand(mModel->index(row, 0, QModelIndex()));
    }
    FitColumnsToContent();
}

void TfrmFindReferences::FitColumnsToContent()
{
    // Kind, line and column grow to show their widest text whole (file rows span the columns);
    // the Text column gives up what they take, down to its minimum.
    const QFontMetricsF metrics(tvReferences->font());
    // Text widths are rounded up so that a fractional advance never clips the last pixel.
    const auto width = [&metrics](const QString& Text) { return qCeil(metrics.horizontalAdvance(Text)); };
    const int cellMargins = 2 * QNClassicListCellMargin;
    int needed[ReferencesColumnCount - 1] = {};
    // Each column starts from its header caption's width plus the header's text insets.
    for (int column = 0; column < ReferencesColumnCount - 1; ++column)
        needed[column] = width(mModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
                         QNClassicListHeaderTextInsets;
    // A place's row is indented twice: once for the root, once for its file row.
    const int kindIndent = 2 * tvReferences->indentation() + cellMargins;
    for (const TReferenceModel::TVisibleGroup& row : mModel->Rows()) {
        for (const TQNReferenceItem* item : row.References) {
            // Only place rows are measured, because file rows span all columns.
            needed[0] = std::max(needed[0], kindIndent + width(QNReferenceKindToText(item->Kind)));
            needed[1] = std::max(needed[1], cellMargins + width(QString::number(item->Line)));
            needed[2] = std::max(needed[2], cellMargins + width(QString::number(item->Column)));
        }
    }
    // Columns here only ever grow, never shrink.
    int grown = 0;
    for (int column = 0; column < ReferencesColumnCount - 1; ++column) {
        const int current = tvReferences->columnWidth(column);
        if (needed[column] > current) {
            grown += needed[column] - current;
            tvReferences->setColumnWidth(column, needed[column]);
        }
    }
    // The Text column gives up the total growth, down to its minimum: if Kind needs 130 instead of
    // 118, then 12 pixels are grown and Text goes from 260 to 248.
    if (grown > 0)
        tvReferences->setColumnWidth(3, std::max(TextColumnMinWidth, tvReferences->columnWidth(3) - grown));
}

void TfrmFindReferences::BuildTreeKeepingReference(const QString& AFileName, int ALine, int AColumn)
{
    BuildTree();
    UpdateSummary();
    // An empty file name means there is nothing to keep; a place hidden by the filters is not
    // found either, so the first place is chosen.
    const QModelIndex kept = AFileName.isEmpty() ? QModelIndex() : FindReferenceNode(AFileName, ALine, AColumn);
    if (kept.isValid())
        SelectSearchNode(kept);
    else
        SelectFirstReference();
    tvReferences->viewport()->update();
    // Buttons are updated last, after the selection has settled.
    UpdateButtons();
}

void TfrmFindReferences::RebuildFilteredTree()
{
    QString keepFile;
    int keepLine = 0;
    int keepColumn = 0;
    // The model reset in the rebuild drops the selection, so the current place is saved by value
    // first.
    if (const TQNReferenceItem* focused = SelectedReference()) {
        keepFile = focused->FileName;
        keepLine = focused->Line;
        keepColumn = focused->Column;
    }
    BuildTreeKeepingReference(keepFile, keepLine, keepColumn);
    // Rebuilding the tree also clears any failure colour left in the search field.
    ResetSearchFeedback();
}

void TfrmFindReferences::UpdateSummary()
{
    // The symbol kind is added in brackets only when it is set.
    const QString target =
        mSymbolKind.isEmpty() ? mSymbolName : QStringLiteral("%1 (%2)").arg(mSymbolName, mSymbolKind);
    const int fileCount = int(mGroups.size());
    QString text;
    // There are three forms. With no results, only "References to:" is shown. When nothing is
    // hidden, the text shows totals. Otherwise, for example, 10 places in 3 files with 4 hidden
    // that all sit in one file gives "6 of 10 result(s) in 2 of 3 file(s)".
    if (mResultCount == 0)
        text = QStringLiteral("References to:");
    else if (mVisibleResultCount == mResultCount && mVisibleFileCount == fileCount)
        text = QStringLiteral("References to: %1 - %2 result(s) in %3 file(s)")
                   .arg(target)
                   .arg(mResultCount)
                   .arg(fileCount);
    else
        text = QStringLiteral("References to: %1 - %2 of %3 result(s) in %4 of %5 file(s)")
                   .arg(target)
                   .arg(mVisibleResultCount)
                   .arg(mResultCount)
                   .arg(mVisibleFileCount)
                   .arg(fileCount);
    if (bResultsStale) {
        text += QStringLiteral(" [outdated]");
        lblInfo->setText(QStringLiteral("Outdated - refresh"));
        lblInfo->setToolTip(QStringLiteral("Results are outdated. Click Refresh or press Ctrl+R."));
    } else {
        lblInfo->setText(QStringLiteral("Enter: Go   Ctrl+R: Refresh"));
        lblInfo->setToolTip(QStringLiteral("Enter or double click - go to reference, Ctrl+R - refresh, Esc - hide"));
    }
    lblSearchTarget->setText(text);
    lblSearchTarget->setToolTip(text);
}

void TfrmFindReferences::UpdateButtons()
{
    // Go needs a place row, since a file row gives null, and results that are not outdated.
    btnGo->setEnabled(SelectedReference() != nullptr && !bResultsStale);
    // Refresh needs a shown symbol and a refresh handler.
    btnRefresh->setEnabled(!mSymbolName.isEmpty() && mOnRefreshReferences != nullptr);
}

void TfrmFindReferences::MarkResultsStale()
{
    // Does nothing when there are no results or they are already marked; only ShowReferences
    // clears the mark.
    if (mResultCount == 0 || bResultsStale)
        return;
    bResultsStale = true;
    UpdateSummary();
    UpdateButtons();
    tvReferences->viewport()->update();
}

// ================================================================================================
// Selection and choosing
// ================================================================================================

const TQNReferenceItem* TfrmFindReferences::GetReferenceForNode(const QModelIndex& Node) const
{
    // Any column of a place row maps to its item through column 0.
    return mModel->Reference(Node.isValid() ? Node.siblingAtColumn(0) : Node);
}

const TQNReferenceItem* TfrmFindReferences::SelectedReference() const
{
    return GetReferenceForNode(tvReferences->selectionModel()->currentIndex());
}

QModelIndex TfrmFindReferences::FindReferenceNode(const QString& AFileName, int ALine, int AColumn) const
{
    // Searches only the visible rows. A file matches ignoring case, and a place needs exactly the
    // same line and column; the kind is ignored, so at a place with several kinds the first in
    // sort order wins.
    const auto& rows = mModel->Rows();
    for (int group = 0; group < int(rows.size()); ++group) {
        if (!SameFileName(rows[std::size_t(group)].Group->FileName, AFileName))
            continue;
        const auto& references = rows[std::size_t(group)].References;
        for (int row = 0; row < int(references.size()); ++row)
            if (references[std::size_t(row)]->Line == ALine && references[std::size_t(row)]->Column == AColumn)
                return mModel->index(row, 0, mModel->index(group, 0, {}));
    }
    return {};
}

void TfrmFindReferences::SelectFirstReference()
{
    // With no place rows at all, the selection stays empty and Go stays disabled.
    tvReferences->selectionModel()->clear();
    for (int group = 0; group < mModel->rowCount({}); ++group) {
        const QModelIndex file = mModel->index(group, 0, {});
        // Rows built by BuildTree always have places, so in practice the first file's first place
        // is chosen.
        if (mModel->rowCount(file) > 0) {
            const QModelIndex first = mModel->index(0, 0, file);
            tvReferences->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows);
            // Its file row stays in view above it.
            tvReferences->scrollTo(file);
            tvReferences->scrollTo(first);
            break;
        }
    }
    UpdateButtons();
}

void TfrmFindReferences::SelectSearchNode(const QModelIndex& Node)
{
    // The parent is expanded first because the user may have collapsed that file.
    if (!Node.isValid())
        return;
    if (Node.parent().isValid())
        tvReferences->expand(Node.parent());
    tvReferences->selectionModel()->setCurrentIndex(Node,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tvReferences->scrollTo(Node);
    UpdateButtons();
}

void TfrmFindReferences::ToggleFileGroup(const QModelIndex& Node)
{
    // Expansion is tied to column 0, so a click in any column acts on its column-0 sibling.
    const QModelIndex file = Node.siblingAtColumn(0);
    tvReferences->setExpanded(file, !tvReferences->isExpanded(file));
}

void TfrmFindReferences::AcceptCurrentReference()
{
    // A file row toggles even when the results are outdated; only opening a place is blocked then.
    const QModelIndex current = tvReferences->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    if (!current.parent().isValid()) {
        ToggleFileGroup(current);
        return;
    }
    const TQNReferenceItem* item = GetReferenceForNode(current);
    if (!item)
        return;
    if (bResultsStale) {
        QNPrompt(TQNPromptKind::Information, OutdatedMessage);
        return;
    }
    if (mOnOpenReference) {
        // The handler may show new results, which frees this item: pass copies.
        const TQNReferenceItem chosen = *item;
        mOnOpenReference(*this, chosen.FileName, chosen.Line, chosen.Column, chosen.LineText, chosen.SourceHash);
    }
}

void TfrmFindReferences::RaiseRefresh()
{
    // Without a handler nothing happens; unlike the button, Ctrl+R reaches the handler even when
    // no symbol is shown.
    if (mOnRefreshReferences)
        mOnRefreshReferences(*this);
}

// ================================================================================================
// Search inside the results
// ================================================================================================

void TfrmFindReferences::ResetSearchFeedback()
{
    // The base colour is put back to the style's standard value, undoing MarkSearchFailed.
    QPalette palette = edtSearch->palette();
    palette.setColor(QPalette::Base, edtSearch->style()->standardPalette().color(QPalette::Base));
    edtSearch->setPalette(palette);
}

void TfrmFindReferences::MarkSearchFailed()
{
    QPalette palette = edtSearch->palette();
    palette.setColor(QPalette::Base, SearchFailedColor);
    edtSearch->setPalette(palette);
    // Beeps and puts the focus back in the field, so the user can edit the query right away.
    QNBeep();
    edtSearch->setFocus(Qt::OtherFocusReason);
}

QString TfrmFindReferences::ReferenceSearchText(const TQNReferenceItem& Item)
{
    return QStringList{QNReferenceKindToText(Item.Kind), QFileInfo(Item.FileName).fileName(), Item.FileName,
                       QString::number(Item.Line),       QString::number(Item.Column),        Item.LineText}
        .join(QLatin1Char('\t'));
}

bool TfrmFindReferences::TextMatchesSearch(const QString& SourceText, const QString& SearchText, bool bMatchCase,
                                           bool bWholeWord)
{
    // An empty query never matches.
    if (SearchText.isEmpty())
        return false;
    const QString source = bMatchCase ? SourceText : UpperCaseAscii(SourceText);
    const QString search = bMatchCase ? SearchText : UpperCaseAscii(SearchText);
    // Every occurrence is tried, stepping one character at a time. For "count" in "recount count"
    // with Whole word on, the match at 2 follows 'e' and fails, while the one at 8 follows a space
    // and ends the string, so it matches.
    for (qsizetype at = source.indexOf(search); at >= 0; at = source.indexOf(search, at + 1)) {
        if (!bWholeWord)
            return true;
        const qsizetype after = at + search.size();
        if ((at == 0 || !IsSearchWordChar(source.at(at - 1))) &&
            (after >= source.size() || !IsSearchWordChar(source.at(after))))
            return true;
    }
    return false;
}

bool TfrmFindReferences::NodeMatchesSearch(const TRowRef& Row) const
{
    // File rows never match, so the search always lands on a place.
    if (Row.Reference < 0)
        return false;
    const TQNReferenceItem* item = mModel->Rows()[std::size_t(Row.Group)].References[std::size_t(Row.Reference)];
    // The query is used as typed, untrimmed, although FindSearchMatch checks the trimmed text for
    // emptiness.
    return TextMatchesSearch(ReferenceSearchText(*item), edtSearch->text(), chkSearchMatchCase->isChecked(),
                             chkSearchWholeWord->isChecked());
}

std::vector<TfrmFindReferences::TRowRef> TfrmFindReferences::AllRows() const
{
    // Rows are flattened in display order, each file row followed by its places, whether or not
    // that file is expanded; SelectSearchNode expands it when a place is chosen.
    std::vector<TRowRef> rows;
    const auto& groups = mModel->Rows();
    for (int group = 0; group < int(groups.size()); ++group) {
        rows.push_back({group, -1});
        for (int reference = 0; reference < int(groups[std::size_t(group)].References.size()); ++reference)
            rows.push_back({group, reference});
    }
    return rows;
}

QModelIndex TfrmFindReferences::IndexOfRow(const TRowRef& Row) const
{
    const QModelIndex file = mModel->index(Row.Group, 0, {});
    // A negative Reference means the file row itself.
    return Row.Reference < 0 ? file : mModel->index(Row.Reference, 0, file);
}

void TfrmFindReferences::FindSearchMatch(bool bBackward)
{
    ResetSearchFeedback();
    // A query made only of spaces just moves the focus to the field, without marking a failure.
    if (edtSearch->text().trimmed().isEmpty()) {
        edtSearch->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::vector<TRowRef> rows = AllRows();
    const int count = int(rows.size());
    if (count == 0) {
        MarkSearchFailed();
        return;
    }
    // The current row is mapped to column 0 so that it compares equal to the indexes IndexOfRow
    // builds.
    const QModelIndex current = tvReferences->selectionModel()->currentIndex().siblingAtColumn(0);
    int focused = -1;
    for (int i = 0; current.isValid() && i < count; ++i) {
        const QModelIndex index = IndexOfRow(rows[std::size_t(i)]);
        if (index == current) {
            focused = i;
            break;
        }
    }
    const int step = bBackward ? -1 : 1;
    // The search starts after the current row and wraps around: with 5 rows and row 4 current,
    // searching forward starts at (4 + 1 + 5) % 5 = 0, and searching backward from row 0 starts at
    // 4. With no current row, it starts at the first or the last row.
    int start = focused < 0 ? (bBackward ? count - 1 : 0) : (focused + step + count) % count;
    // Each row is tested once, with the current row last, so a lone match at the current row
    // selects it again.
    for (int tested = 0, i = start; tested < count; ++tested, i = (i + step + count) % count) {
        if (NodeMatchesSearch(rows[std::size_t(i)])) {
            SelectSearchNode(IndexOfRow(rows[std::size_t(i)]));
            edtSearch->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    MarkSearchFailed();
}

// ================================================================================================
// Events
// ================================================================================================

bool TfrmFindReferences::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(Watched, Event);
    auto* key = static_cast<QKeyEvent*>(Event);
    // Only Ctrl, Shift and Alt are compared, so another modifier held with them does not change
    // the outcome.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_R && modifiers == Qt::ControlModifier) {
        RaiseRefresh();
        return true;
    }
    // Esc hides the window from any control.
    if (key->key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    const bool bEnter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter in the tree opens the current place, or toggles a file row.
    if (bEnter && Watched == tvReferences) {
        AcceptCurrentReference();
        return true;
    }
    if (bEnter && Watched == edtSearch) {
        // Enter searches forward and Shift+Enter searches backward; any other combination with
        // Enter searches forward.
        FindSearchMatch(modifiers == Qt::ShiftModifier);
        return true;
    }
    // Other keys carry on to their control.
    return QDialog::eventFilter(Watched, Event);
}

void TfrmFindReferences::keyPressEvent(QKeyEvent* Event)
{
    // Keys that reached the window itself (no control had the focus).
    if (eventFilter(this, Event))
        return;
    // Keys the filter did not take go on to the dialog's own handling.
    QDialog::keyPressEvent(Event);
}

void TfrmFindReferences::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // When no place is current, for example a file row or nothing, the first place is selected.
    if (!SelectedReference())
        SelectFirstReference();
    // Scrolled while hidden, the tree had no height: the focused place and its file row are
    // brought into view again now that it has one.
    const QModelIndex current = tvReferences->currentIndex();
    if (current.isValid()) {
        if (current.parent().isValid())
            tvReferences->scrollTo(current.parent());
        tvReferences->scrollTo(current);
    }
    // The tree gets the focus, so Enter opens a place right away.
    tvReferences->setFocus(Qt::OtherFocusReason);
    UpdateButtons();
}

void TfrmFindReferences::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    // The Text column follows the change in the window's width.
    UpdateTreeColumnWidths();
}
