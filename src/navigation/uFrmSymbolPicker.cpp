#include "uFrmSymbolPicker.h"

#include "QNModalRunner.h"
#include "QNProjectIndex.h"
#include "QNVirtualTreeStyle.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

constexpr int ClientWidth = 860;
constexpr int ClientHeight = 520;
constexpr int FontPixels = 12;
constexpr int SearchPanelHeight = 56;
constexpr int BottomPanelHeight = 44;
constexpr int PanelBorder = 8;
constexpr int ButtonWidth = 96;
constexpr int ButtonHeight = 28;
constexpr int ColumnCount = 5;
// "Kind", "Name", "Owner", "Line", "File".
constexpr int ColumnWidths[ColumnCount] = {90, 200, 190, 70, 260};
constexpr int FixedColumnsWidth = 550;
constexpr int MinFileColumnWidth = 160;

const QString InfoFound = QStringLiteral("Found: %1 of %2. Enter - go, Esc - close.");

// Appends the text in lower case. ASCII is lowered in place; a text with anything else goes
// through QString::toLower, which knows every script's rules.
void AppendLower(QString& Out, QStringView Text)
{
    for (const QChar c : Text) {
        if (c.unicode() >= 0x80) {
            Out += Text.toString().toLower();
            return;
        }
    }
    const qsizetype at = Out.size();
    Out.append(Text);
    QChar* data = Out.data() + at;
    for (qsizetype i = 0; i < Text.size(); ++i)
        if (data[i].unicode() >= u'A' && data[i].unicode() <= u'Z')
            data[i] = QChar(data[i].unicode() + 32);
}

// The file name without its folder, for either separator.
QStringView FileNameOf(const QString& Path)
{
    const qsizetype slash = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    return QStringView(Path).mid(slash + 1);
}

} // namespace

class TfrmSymbolPicker::TSymbolModel : public QAbstractTableModel {
public:
    TSymbolModel(const std::vector<const TQNSymbolPickerItem*>& Rows, QObject* Parent)
        : QAbstractTableModel(Parent), mRows(Rows)
    {
    }

    int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : int(mRows.size()); }
    int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::ToolTipRole) || Index.row() >= int(mRows.size()))
            return {};
        const TQNSymbolPickerItem* row = mRows[std::size_t(Index.row())];
        switch (Index.column()) {
        case 0:
            return row->KindText;
        case 1:
            return row->Item->Name;
        case 2:
            return row->Item->OwnerClassName;
        case 3:
            return QString::number(row->Item->Line);
        default:
            return Role == Qt::ToolTipRole ? row->Item->SourceFileName : row->FileNameOnly;
        }
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 || Section >= ColumnCount)
            return {};
        static const QString captions[ColumnCount] = {QStringLiteral("Kind"), QStringLiteral("Name"),
                                                      QStringLiteral("Owner"), QStringLiteral("Line"),
                                                      QStringLiteral("File")};
        return captions[Section];
    }
    // The rows are the dialog's filtered list: it changes between the two calls.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

private:
    const std::vector<const TQNSymbolPickerItem*>& mRows;
};

TfrmSymbolPicker::TfrmSymbolPicker(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmSymbolPicker"));
    setWindowTitle(QStringLiteral("Go to Symbol"));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(FontPixels);
    setFont(font);
    CreateControls();
    resize(ClientWidth, ClientHeight);
    UpdateTreeColumnWidths();
}

TfrmSymbolPicker::~TfrmSymbolPicker()
{
    if (mModel)
        mModel->BeginReset();
    mFilteredItems.clear();
    mPickerItems.clear();
    mAllItems.clear();
    if (mModel)
        mModel->EndReset();
}

void TfrmSymbolPicker::CreateControls()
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
    lblSearch = new QLabel(QStringLiteral("Search by name, kind, owner, or file:"), pnlSearch);
    edtSearch = new QLineEdit(pnlSearch);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    searchLayout->addWidget(lblSearch);
    searchLayout->addWidget(edtSearch, 1);
    layout->addWidget(pnlSearch);

    auto* pnlTreeHost = new QWidget(this);
    pnlTreeHost->setObjectName(QStringLiteral("pnlTreeHost"));
    auto* hostLayout = new QVBoxLayout(pnlTreeHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    vstSymbols = new QTreeView(pnlTreeHost);
    vstSymbols->setObjectName(QStringLiteral("vstSymbols"));
    mModel = new TSymbolModel(mFilteredItems, vstSymbols);
    vstSymbols->setModel(mModel);
    QNVTSetupClassicListTree(vstSymbols, true);
    vstSymbols->setSelectionMode(QAbstractItemView::SingleSelection);
    vstSymbols->header()->setStretchLastSection(false);
    vstSymbols->header()->setMinimumSectionSize(50);
    for (int column = 0; column < ColumnCount; ++column)
        vstSymbols->setColumnWidth(column, ColumnWidths[column]);
    hostLayout->addWidget(vstSymbols);
    layout->addWidget(pnlTreeHost, 1);

    auto* pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(BottomPanelHeight);
    auto* bottomLayout = new QHBoxLayout(pnlBottom);
    bottomLayout->setContentsMargins(PanelBorder, PanelBorder, PanelBorder, PanelBorder);
    lblInfo = new QLabel(QStringLiteral("Enter - go, Esc - close, Up/Down - select symbol"), pnlBottom);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    btnGo = new QPushButton(QStringLiteral("Go"), pnlBottom);
    btnGo->setFixedSize(ButtonWidth, ButtonHeight);
    btnGo->setDefault(true);
    btnGo->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlBottom);
    btnCancel->setFixedSize(ButtonWidth, ButtonHeight);
    bottomLayout->addWidget(lblInfo, 1);
    bottomLayout->addWidget(btnGo);
    bottomLayout->addWidget(btnCancel);
    layout->addWidget(pnlBottom);

    tmrFilter = new QTimer(this);
    tmrFilter->setSingleShot(true);
    tmrFilter->setInterval(FilterDelayMs);
    tmrFilter->stop();

    connect(tmrFilter, &QTimer::timeout, this, [this] { UpdateFilter(); });
    connect(edtSearch, &QLineEdit::textChanged, this, [this] { ScheduleFilterUpdate(); });
    connect(vstSymbols->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtons(); });
    connect(vstSymbols, &QTreeView::doubleClicked, this, [this](const QModelIndex& Index) {
        if (Index.isValid())
            AcceptCurrentSymbol();
    });
    connect(btnGo, &QPushButton::clicked, this, [this] { AcceptCurrentSymbol(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtSearch->installEventFilter(this);
    vstSymbols->installEventFilter(this);
}

void TfrmSymbolPicker::ResetLists()
{
    mModel->BeginReset();
    mFilteredItems.clear();
    mPickerItems.clear();
    mAllItems.clear();
    mSearchBuffer.clear();
    mSearchStarts.clear();
    mSearchBytes.clear();
    bLatin1Search = false;
    mModel->EndReset();
}

bool TfrmSymbolPicker::Execute(TQNProjectIndex* AProjectIndex, TQNSymbolPickerTarget& ATarget)
{
    ATarget = TQNSymbolPickerTarget();
    mSelectedTarget = TQNSymbolPickerTarget();
    ResetLists();
    TQNCompletionItemList items;
    if (AProjectIndex)
        AProjectIndex->CollectNavigationSymbols(&items);
    SetItems(std::move(items));
    UpdateFilter();
    if (QNRunModal(*this) != QDialog::Accepted || !mSelectedTarget.bValid)
        return false;
    ATarget = mSelectedTarget;
    return true;
}

void TfrmSymbolPicker::SetItems(TQNCompletionItemList AItems)
{
    ResetLists();
    mAllItems = std::move(AItems);
    BuildPickerItems();
}

QString TfrmSymbolPicker::SymbolKindText(TQNSymbolKind Kind)
{
    // The picker's kind words are the symbol model's own.
    return QNSymbolKindToString(Kind);
}

QString TfrmSymbolPicker::MakeKindRankText(TQNSymbolKind Kind)
{
    switch (Kind) {
    case uskClass:
        return QStringLiteral("0");
    case uskStruct:
        return QStringLiteral("1");
    case uskEnum:
        return QStringLiteral("2");
    case uskState:
        return QStringLiteral("3");
    case uskFunction:
        return QStringLiteral("4");
    case uskOperator:
        return QStringLiteral("5");
    default:
        return QStringLiteral("9");
    }
}

QString TfrmSymbolPicker::MakeSearchText(const TQNSymbolPickerItem& Item)
{
    if (!Item.Item)
        return {};
    const TQNCompletionItem& item = *Item.Item;
    // Built in one piece: the picker makes tens of thousands of these when it opens.
    const QString kind = SymbolKindText(item.Kind);
    const QStringView file = FileNameOf(item.SourceFileName);
    QString text;
    text.reserve(kind.size() + item.Name.size() + item.OwnerClassName.size() + file.size()
                 + item.SourceFileName.size() + 4);
    const QChar blank(u' ');
    AppendLower(text, kind);
    text += blank;
    AppendLower(text, item.Name);
    text += blank;
    AppendLower(text, item.OwnerClassName);
    text += blank;
    AppendLower(text, file);
    text += blank;
    AppendLower(text, item.SourceFileName);
    return text;
}

QString TfrmSymbolPicker::MakeSortText(const TQNSymbolPickerItem& Item)
{
    if (!Item.Item)
        return QStringLiteral("9");
    const TQNCompletionItem& item = *Item.Item;
    QString text;
    text.reserve(item.Name.size() + item.OwnerClassName.size() + item.SourceFileName.size() + 16);
    const QChar bar(u'|');
    text += MakeKindRankText(item.Kind);
    text += bar;
    AppendLower(text, item.Name);
    text += bar;
    AppendLower(text, item.OwnerClassName);
    text += bar;
    AppendLower(text, item.SourceFileName);
    text += bar;
    text += QString::number(item.Line);
    return text;
}

bool TfrmSymbolPicker::SortTextLess(const QString& A, const QString& B)
{
    // ASCII letters compare as upper case, so "|" ranks above them; no key is built, as the
    // picker sorts tens of thousands of texts when it opens.
    const auto fold = [](char16_t C) { return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C; };
    const qsizetype n = std::min(A.size(), B.size());
    const QChar* a = A.constData();
    const QChar* b = B.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = fold(a[i].unicode());
        const char16_t y = fold(b[i].unicode());
        if (x != y)
            return x < y;
    }
    return A.size() < B.size();
}

void TfrmSymbolPicker::BuildPickerItems()
{
    mPickerItems.clear();
    mPickerItems.reserve(mAllItems.size());
    for (const auto& item : mAllItems) {
        if (!item)
            continue;
        auto row = std::make_unique<TQNSymbolPickerItem>();
        row->Item = item.get();
        row->KindText = SymbolKindText(item->Kind);
        row->FileNameOnly = FileNameOf(item->SourceFileName).toString();
        row->SearchText = MakeSearchText(*row);
        row->SortText = MakeSortText(*row);
        mPickerItems.push_back(std::move(row));
    }
    SortPickerItems();
}

void TfrmSymbolPicker::SortPickerItems()
{
    std::stable_sort(mPickerItems.begin(), mPickerItems.end(), [](const auto& A, const auto& B) {
        return SortTextLess(A->SortText, B->SortText);
    });
    qsizetype size = 0;
    for (const auto& item : mPickerItems)
        size += item->SearchText.size() + 1;
    mSearchBuffer.clear();
    mSearchBuffer.reserve(size);
    mSearchStarts.clear();
    mSearchStarts.reserve(mPickerItems.size() + 1);
    for (const auto& item : mPickerItems) {
        mSearchStarts.push_back(mSearchBuffer.size());
        mSearchBuffer += item->SearchText;
        mSearchBuffer += QLatin1Char('\n');
    }
    mSearchStarts.push_back(mSearchBuffer.size());
    // Names and paths are nearly always Latin-1: their bytes are searched then, half the
    // memory of the UTF-16 text and a faster search.
    bLatin1Search = std::all_of(mSearchBuffer.cbegin(), mSearchBuffer.cend(),
                                [](QChar C) { return C.unicode() < 0x100; });
    mSearchBytes = bLatin1Search ? mSearchBuffer.toLatin1() : QByteArray();
}

std::size_t TfrmSymbolPicker::ItemOfSearchPosition(qsizetype Position) const
{
    const auto next = std::upper_bound(mSearchStarts.cbegin(), mSearchStarts.cend(), Position);
    return std::size_t(next - mSearchStarts.cbegin()) - 1;
}

void TfrmSymbolPicker::ScheduleFilterUpdate()
{
    tmrFilter->stop();
    tmrFilter->start();
}

void TfrmSymbolPicker::UpdateFilter()
{
    tmrFilter->stop();
    const QString filter = edtSearch->text().trimmed().toLower();
    vstSymbols->setUpdatesEnabled(false);
    vstSymbols->selectionModel()->clear();
    mModel->BeginReset();
    mFilteredItems.clear();
    if (filter.isEmpty() || filter.contains(QLatin1Char('\n'))) {
        if (filter.isEmpty())
            for (const auto& item : mPickerItems)
                mFilteredItems.push_back(item.get());
    } else if (bLatin1Search) {
        // One search over all search texts; a hit lies inside one item's text (the filter has no
        // line break), and the search goes on at the next item. A filter beyond Latin-1 cannot
        // occur in Latin-1 texts.
        const bool bLatin1Filter =
            std::all_of(filter.cbegin(), filter.cend(), [](QChar C) { return C.unicode() < 0x100; });
        const QByteArray needle = bLatin1Filter ? filter.toLatin1() : QByteArray();
        const char* const data = mSearchBytes.constData();
        const std::size_t size = std::size_t(mSearchBytes.size());
        std::size_t from = 0;
        while (bLatin1Filter && from < size) {
            const void* hit = memmem(data + from, size - from, needle.constData(), std::size_t(needle.size()));
            if (!hit)
                break;
            const std::size_t item = ItemOfSearchPosition(qsizetype(static_cast<const char*>(hit) - data));
            mFilteredItems.push_back(mPickerItems[item].get());
            from = std::size_t(mSearchStarts[item + 1]);
        }
    } else {
        qsizetype from = 0;
        while (true) {
            const qsizetype at = mSearchBuffer.indexOf(filter, from);
            if (at < 0)
                break;
            const std::size_t item = ItemOfSearchPosition(at);
            mFilteredItems.push_back(mPickerItems[item].get());
            from = mSearchStarts[item + 1];
        }
    }
    mModel->EndReset();
    vstSymbols->setUpdatesEnabled(true);
    SelectFirstVisibleItem();
    lblInfo->setText(InfoFound.arg(mFilteredItems.size()).arg(mAllItems.size()));
    UpdateButtons();
}

void TfrmSymbolPicker::SelectFirstVisibleItem()
{
    if (mFilteredItems.empty())
        return;
    const QModelIndex first = mModel->index(0, 0);
    vstSymbols->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    vstSymbols->scrollTo(first);
}

void TfrmSymbolPicker::UpdateButtons()
{
    btnGo->setEnabled(vstSymbols->selectionModel()->hasSelection());
}

int TfrmSymbolPicker::ChosenRow() const
{
    const QModelIndex current = vstSymbols->selectionModel()->currentIndex();
    int row = current.isValid() ? current.row() : -1;
    if (row < 0) {
        const QModelIndexList selected = vstSymbols->selectionModel()->selectedRows();
        row = selected.isEmpty() ? -1 : selected.first().row();
    }
    return row >= 0 && row < int(mFilteredItems.size()) ? row : -1;
}

void TfrmSymbolPicker::AcceptCurrentSymbol()
{
    if (tmrFilter->isActive())
        UpdateFilter();
    const int row = ChosenRow();
    if (row < 0)
        return;
    const TQNCompletionItem& item = *mFilteredItems[std::size_t(row)]->Item;
    mSelectedTarget.Name = item.Name;
    mSelectedTarget.Kind = item.Kind;
    mSelectedTarget.OwnerName = item.OwnerClassName;
    mSelectedTarget.SourceFileName = item.SourceFileName;
    mSelectedTarget.Line = item.Line;
    mSelectedTarget.Column = item.Column;
    mSelectedTarget.bValid = true;
    accept();
}

bool TfrmSymbolPicker::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress || (Watched != edtSearch && Watched != vstSymbols))
        return QDialog::eventFilter(Watched, Event);
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        AcceptCurrentSymbol();
        return true;
    }
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (key == Qt::Key_Down && Watched == edtSearch) {
        if (tmrFilter->isActive())
            UpdateFilter();
        vstSymbols->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmSymbolPicker::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    UpdateFilter();
    edtSearch->setFocus(Qt::OtherFocusReason);
    edtSearch->selectAll();
    UpdateTreeColumnWidths();
}

void TfrmSymbolPicker::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    UpdateTreeColumnWidths();
}

void TfrmSymbolPicker::UpdateTreeColumnWidths()
{
    for (int column = 0; column < ColumnCount - 1; ++column)
        vstSymbols->setColumnWidth(column, ColumnWidths[column]);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vstSymbols);
    const int host = vstSymbols->parentWidget()->contentsRect().width();
    vstSymbols->setColumnWidth(ColumnCount - 1, std::max(MinFileColumnWidth, host - FixedColumnsWidth - scrollBar - 8));
}
