/*
 * Builds and runs the template picker dialog: a search box above a splitter that holds the
 * template list and a read-only code preview, with an info line and Insert and Cancel buttons
 * below. Execute borrows the template list, dresses the preview like the caller's editor, filters
 * and runs the dialog modally. UpdateFilter rebuilds mFilteredTemplates between the table model's
 * reset calls, because the model reads that vector by reference, and then focuses the first row.
 * Each focus change passes through HandleFocusChanged, which sets mSelectedTemplate, the Insert
 * button and the preview text. The description column is resized on show and on resize so that it
 * fills the width left over.
 */
#include "uFrmTemplatePicker.h"

#include "QNDesignFont.h"
#include "QNHighlighterBase.h"
#include "QNModalRunner.h"
#include "QNClassicListStyle.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int ClientWidth = 760;
constexpr int ClientHeight = 520;
constexpr int FontPixels = 12;
constexpr int SearchPanelHeight = 56;
constexpr int BottomPanelHeight = 44;
constexpr int PanelBorder = 8;
constexpr int SplitterHeight = 6;
// Starting height of the preview pane; the list gets the rest of the client height, as computed in
// CreateControls.
constexpr int PreviewHeight = 176;
constexpr int ButtonWidth = 96;
constexpr int ButtonHeight = 28;
constexpr int DescriptionDesignWidth = 390;
// The first two columns and the list's own margins, taken from the width left to the description.
constexpr int FixedColumnsAllowance = 328;

const QString InfoAtCreation = QStringLiteral("Enter - insert, Esc - close, Up/Down - select template");
// UpdateFilter fills %1 with the number of templates that pass the filter.
const QString InfoFound = QStringLiteral("Found: %1. Enter - insert, Esc - close.");

// Shows a cell's text as a tooltip only while the cell is too narrow for it.
class TClippedTextTipDelegate : public TQNClassicListDelegate {
public:
    using TQNClassicListDelegate::TQNClassicListDelegate;

    bool helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                   const QModelIndex& Index) override
    {
        // Any event other than a tooltip request goes to the base delegate unchanged.
        if (!Event || !View || Event->type() != QEvent::ToolTip)
            return TQNClassicListDelegate::helpEvent(Event, View, Option, Index);
        const QString text = Index.data(Qt::DisplayRole).toString();
        // Width the text needs, counting the cell margin on both sides; for example, text 200
        // pixels wide in a 190-pixel cell needs a tip.
        const int needed = Option.fontMetrics.horizontalAdvance(text) + 2 * QNClassicListCellMargin;
        // Returning true even when no tip is shown stops the base delegate from showing its own
        // tip for a cell that fits.
        if (text.isEmpty() || needed <= Option.rect.width()) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(Event->globalPos(), text, View);
        return true;
    }
};

} // namespace

// The filtered templates as rows: name, group, description.
class TfrmTemplatePicker::TTemplateModel : public QAbstractTableModel {
public:
    // Keeps a reference, not a copy, so the vector must outlive the model; here it is the dialog's
    // member and the model is a child of the dialog's list.
    explicit TTemplateModel(const std::vector<const TQNTemplateItem*>& Rows, QObject* Parent)
        : QAbstractTableModel(Parent), mRows(Rows)
    {
    }

    int rowCount(const QModelIndex& Parent) const override
    {
        // A flat table: only the invisible root has rows.
        return Parent.isValid() ? 0 : static_cast<int>(mRows.size());
    }
    int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        // Also rejects a row index past the current vector size, so a stale index yields an empty
        // value and never reads out of range.
        if (!Index.isValid() || Role != Qt::DisplayRole || Index.row() >= rowCount({}))
            return {};
        const TQNTemplateItem* item = mRows[static_cast<std::size_t>(Index.row())];
        switch (Index.column()) {
        case 0:
            return item->Name;
        case 1:
            return item->GroupName;
        // Column 2, and any other column number, shows the description.
        default:
            return item->Description;
        }
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
            return {};
        static const QString captions[] = {QStringLiteral("Template"), QStringLiteral("Group"),
                                           QStringLiteral("Description")};
        // A section outside 0 to 2 gets an empty caption.
        return Section >= 0 && Section < 3 ? captions[Section] : QString();
    }
    // The rows are the dialog's filtered list: it is changed between the two calls.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

private:
    const std::vector<const TQNTemplateItem*>& mRows;
};

TfrmTemplatePicker::TfrmTemplatePicker(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmTemplatePicker"));
    setWindowTitle(QStringLiteral("Code Templates"));
    QFont font = QNDesignFont(QStringLiteral("Segoe UI"), FontPixels);
    setFont(font);
    CreateControls();
    resize(ClientWidth, ClientHeight);
}

// The preview is a child widget and is destroyed after this body, so its highlighter is detached
// first and only then freed; otherwise the preview would hold a pointer to a freed object.
TfrmTemplatePicker::~TfrmTemplatePicker()
{
    if (SynPreview)
        SynPreview->SetHighlighter(nullptr);
    mPreviewHighlighter.reset();
}

void TfrmTemplatePicker::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    pnlSearch->setFixedHeight(SearchPanelHeight);
    auto* searchLayout = new QVBoxLayout(pnlSearch);
    searchLayout->setContentsMargins(PanelBorder, PanelBorder, PanelBorder, PanelBorder);
    searchLayout->setSpacing(2);
    lblSearch = new QLabel(QStringLiteral("Search by name, group, description, or template text:"), pnlSearch);
    edtSearch = new QLineEdit(pnlSearch);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    searchLayout->addWidget(lblSearch);
    searchLayout->addWidget(edtSearch, 1);
    layout->addWidget(pnlSearch);

    splPreview = new QSplitter(Qt::Vertical, this);
    splPreview->setObjectName(QStringLiteral("splPreview"));
    splPreview->setHandleWidth(SplitterHeight);
    splPreview->setOpaqueResize(true);
    splPreview->setChildrenCollapsible(false);
    tvTemplates = new QTreeView(splPreview);
    tvTemplates->setObjectName(QStringLiteral("tvTemplates"));
    // The tree view is the delegate's parent and therefore deletes it.
    tvTemplates->setItemDelegate(new TClippedTextTipDelegate(tvTemplates));
    mModel = new TTemplateModel(mFilteredTemplates, tvTemplates);
    tvTemplates->setModel(mModel);
    QNClassicListSetupTree(tvTemplates, true);
    tvTemplates->setSelectionMode(QAbstractItemView::SingleSelection);
    // The last column is not stretched; UpdateColumns sizes the description column itself.
    tvTemplates->header()->setStretchLastSection(false);
    tvTemplates->header()->setMinimumSectionSize(80);
    tvTemplates->setColumnWidth(0, TemplateColumnWidth);
    tvTemplates->setColumnWidth(1, GroupColumnWidth);
    tvTemplates->setColumnWidth(2, DescriptionDesignWidth);

    SynPreview = new TQNCodeEditor(splPreview);
    SynPreview->setObjectName(QStringLiteral("SynPreview"));
    QFont previewFont = QNDesignFont(QStringLiteral("Cascadia Code"), 13);
    SynPreview->SetEditorFont(previewFont);
    SynPreview->SetGutterShowLineNumbers(true);
    splPreview->addWidget(tvTemplates);
    splPreview->addWidget(SynPreview);
    // When the dialog is resized, the list takes the height change and the preview keeps its
    // height.
    splPreview->setStretchFactor(0, 1);
    splPreview->setStretchFactor(1, 0);
    // With the constants above: 520 - 56 - 44 - 176 - 6 = 238 pixels for the list and 176 for the
    // preview.
    splPreview->setSizes(
        {ClientHeight - SearchPanelHeight - BottomPanelHeight - PreviewHeight - SplitterHeight, PreviewHeight});
    layout->addWidget(splPreview, 1);

    auto* pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(BottomPanelHeight);
    auto* bottomLayout = new QHBoxLayout(pnlBottom);
    bottomLayout->setContentsMargins(PanelBorder, PanelBorder, PanelBorder, PanelBorder);
    lblInfo = new QLabel(InfoAtCreation, pnlBottom);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    btnInsert = new QPushButton(QStringLiteral("Insert"), pnlBottom);
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    btnInsert->setFixedSize(ButtonWidth, ButtonHeight);
    btnInsert->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(ButtonWidth, ButtonHeight);
    bottomLayout->addWidget(lblInfo, 1);
    bottomLayout->addWidget(btnInsert);
    bottomLayout->addWidget(btnCancel);
    layout->addWidget(pnlBottom);

    // No editor to copy from yet, so the preview gets plain settings and no highlighter until
    // Execute.
    ConfigurePreviewEditor(nullptr);

    // Refilters on every edit, so the list follows each keystroke.
    connect(edtSearch, &QLineEdit::textChanged, this, [this] { UpdateFilter(); });
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection made earlier would point at the old one.
    connect(tvTemplates->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { HandleFocusChanged(); });
    connect(tvTemplates, &QTreeView::doubleClicked, this, [this](const QModelIndex& Index) {
        if (Index.isValid())
            AcceptTemplate();
    });
    connect(btnInsert, &QPushButton::clicked, this, [this] { AcceptTemplate(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Routes key presses in the search box and the list to eventFilter.
    edtSearch->installEventFilter(this);
    tvTemplates->installEventFilter(this);
}

// Detaches and frees any previous highlighter before copying settings; the read-only, wrapping,
// tab, menu and folding settings come after AssignEditorSettings so they override whatever it
// copies.
void TfrmTemplatePicker::ConfigurePreviewEditor(const TQNCodeEditor* ATemplateEdit)
{
    SynPreview->SetHighlighter(nullptr);
    mPreviewHighlighter.reset();
    if (ATemplateEdit)
        SynPreview->AssignEditorSettings(*ATemplateEdit);
    SynPreview->SetReadOnly(true);
    SynPreview->SetWordWrap(false);
    SynPreview->setIndentationsUseTabs(true);
    SynPreview->setTabWidth(4);
    SynPreview->setContextMenuPolicy(Qt::NoContextMenu);
    SynPreview->SetCodeFolding(false);
    if (ATemplateEdit && ATemplateEdit->Highlighter()) {
        // The preview gets its own copy, owned by mPreviewHighlighter, so it shares no highlighter
        // instance with the caller's editor.
        mPreviewHighlighter = ATemplateEdit->Highlighter()->CreateCopy();
        SynPreview->SetHighlighter(mPreviewHighlighter.get());
    }
}

bool TfrmTemplatePicker::Execute(const TQNTemplateList& ATemplates, const TQNCodeEditor* ATemplateEdit,
                                 const TQNTemplateItem*& ATemplate)
{
    // The out parameter is cleared first, so every path that does not confirm a template leaves it
    // nullptr.
    ATemplate = nullptr;
    mTemplates = &ATemplates;
    mSelectedTemplate = nullptr;
    ConfigurePreviewEditor(ATemplateEdit);
    // Filters before the dialog is shown so that the model and preview are ready; showEvent
    // filters once more.
    UpdateFilter();
    // Closing with accept is not enough; a template must also be selected.
    const bool bAccepted = QNRunModal(*this) == QDialog::Accepted && mSelectedTemplate;
    if (bAccepted)
        ATemplate = mSelectedTemplate;
    // The borrowed list pointer is valid only while the dialog runs.
    mTemplates = nullptr;
    return bAccepted;
}

void TfrmTemplatePicker::UpdateFilter()
{
    // Splits the search text into lower-case words; an empty search yields no words, and all_of
    // over no words is true, so every template then passes.
    QStringList words = edtSearch->text().trimmed().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    mModel->BeginReset();
    mFilteredTemplates.clear();
    if (mTemplates) {
        for (const auto& item : *mTemplates) {
            // Joins name, group, description and template text into one lower-case string; each
            // word must occur somewhere in it, for example "loop for" keeps only templates that
            // contain both "loop" and "for".
            const QString haystack = QStringList{item->Name, item->GroupName, item->Description, item->TemplateText}
                                         .join(QLatin1Char(' '))
                                         .trimmed()
                                         .toLower();
            if (std::all_of(words.cbegin(), words.cend(), [&](const QString& Word) { return haystack.contains(Word); }))
                mFilteredTemplates.push_back(item.get());
        }
    }
    mModel->EndReset();
    // With no matches no row is made current, so the view emits no currentChanged.
    if (!mFilteredTemplates.empty()) {
        const QModelIndex first = mModel->index(0, 0);
        tvTemplates->selectionModel()->setCurrentIndex(first,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tvTemplates->scrollTo(first);
    }
    // Called directly so the Insert button and preview are updated even when the list is empty and
    // no signal fires.
    HandleFocusChanged();
    lblInfo->setText(InfoFound.arg(mFilteredTemplates.size()));
}

void TfrmTemplatePicker::HandleFocusChanged()
{
    const QModelIndex current = tvTemplates->selectionModel()->currentIndex();
    // Maps the current row to its template, with a bounds check against the rebuilt vector.
    mSelectedTemplate = current.isValid() && current.row() < static_cast<int>(mFilteredTemplates.size())
                            ? mFilteredTemplates[static_cast<std::size_t>(current.row())]
                            : nullptr;
    btnInsert->setEnabled(mSelectedTemplate != nullptr);
    UpdatePreview();
}

void TfrmTemplatePicker::UpdatePreview()
{
    // The read-only state is saved and restored around the load so the preview's mode stays as
    // configured.
    const bool readOnly = SynPreview->ReadOnly();
    // The control refuses every change while read-only, also one made by the program.
    SynPreview->setReadOnly(false);
    SynPreview->SetText(mSelectedTemplate ? mSelectedTemplate->TemplateText : QString());
    // Clears the undo history so the loaded text can't be undone back to the previous template.
    SynPreview->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    SynPreview->setReadOnly(readOnly);
}

void TfrmTemplatePicker::AcceptTemplate()
{
    const QModelIndex current = tvTemplates->selectionModel()->currentIndex();
    const QModelIndexList selected = tvTemplates->selectionModel()->selectedRows();
    // Falls back to the first selected row when no row is current.
    const QModelIndex row = current.isValid() ? current : (selected.isEmpty() ? QModelIndex() : selected.first());
    mSelectedTemplate = row.isValid() && row.row() < static_cast<int>(mFilteredTemplates.size())
                            ? mFilteredTemplates[static_cast<std::size_t>(row.row())]
                            : nullptr;
    if (mSelectedTemplate)
        accept();
}

bool TfrmTemplatePicker::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only key presses in the search box or the list are handled here; everything else goes to
    // QDialog.
    if (Event->type() != QEvent::KeyPress || (Watched != edtSearch && Watched != tvTemplates))
        return QDialog::eventFilter(Watched, Event);
    const int key = static_cast<QKeyEvent*>(Event)->key();
    // The key is consumed even when no row maps to a template, so QDialog's default-button
    // handling does not act on it a second time.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        AcceptTemplate();
        return true;
    }
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Down moves focus from the search box into the list, and only if the list can take focus; the
    // key is consumed either way.
    if (key == Qt::Key_Down && Watched == edtSearch) {
        if (tvTemplates->isEnabled() && tvTemplates->focusPolicy() != Qt::NoFocus)
            tvTemplates->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmTemplatePicker::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Filters again after showing, then focuses the search box with its text selected so that
    // typing replaces it.
    UpdateFilter();
    edtSearch->setFocus(Qt::OtherFocusReason);
    edtSearch->selectAll();
    // Column widths depend on the viewport width, which is only known once the dialog is shown.
    UpdateColumns();
}

void TfrmTemplatePicker::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    UpdateColumns();
}

// Fixes the first two columns and gives the description the viewport width minus the scroll bar
// and FixedColumnsAllowance, but never less than MinDescriptionColumnWidth; for example 744 - 17 -
// 328 = 399, whereas a 400-pixel viewport gives 55 and is clamped to 120.
void TfrmTemplatePicker::UpdateColumns()
{
    tvTemplates->setColumnWidth(0, TemplateColumnWidth);
    tvTemplates->setColumnWidth(1, GroupColumnWidth);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tvTemplates);
    const int description = tvTemplates->viewport()->width() - scrollBar - FixedColumnsAllowance;
    tvTemplates->setColumnWidth(2, std::max(MinDescriptionColumnWidth, description));
}
