#include "uFrmSymbolPicker.h"

#include "QNDesignFont.h"
#include "QNModalRunner.h"
#include "QNModalTypeAhead.h"
#include "QNProjectIndex.h"
#include "QNClassicListStyle.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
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
#include <array>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

constexpr int PickerClientWidth = 860;
constexpr int PickerClientHeight = 520;
constexpr int PickerFontPixels = 12;
constexpr int PickerSearchPanelHeight = 56;
constexpr int PickerBottomPanelHeight = 44;
constexpr int PickerPanelBorder = 8;
constexpr int ButtonWidth = 96;
constexpr int ButtonHeight = 28;
constexpr int PickerColumnCount = 5;
// "Kind", "Name", "Owner", "Line", "File".
constexpr int PickerColumnWidths[PickerColumnCount] = {90, 200, 190, 70, 260};
constexpr int FixedColumnsWidth = 550;
constexpr int MinFileColumnWidth = 160;

const QString InfoFound = QStringLiteral("Found: %1 of %2. Enter - go, Esc - close.");

// Appends the text in lower case. ASCII is lowered in place as it is copied; a text with anything
// else goes through QString::toLower, which knows every script's rules.
void AppendLower(QString& Out, QStringView Text)
{
    const qsizetype at = Out.size();
    Out.append(Text);
    QChar* data = Out.data() + at;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t c = data[i].unicode();
        if (c >= 0x80) {
            Out.truncate(at);
            Out += Text.toString().toLower();
            return;
        }
        if (unsigned(c - u'A') < 26u)
            data[i] = QChar(char16_t(c + 32));
    }
}

// The file name without its folder, for either separator.
QStringView FileNameOf(const QString& Path)
{
    const QChar* const begin = Path.constData();
    const QChar* name = begin + Path.size();
    while (name != begin && name[-1] != u'/' && name[-1] != u'\\')
        --name;
    return QStringView(Path).mid(name - begin);
}

// An item's texts in lower case, made once for both its sort and its search text.
struct TLowerTexts {
    QString Name;
    QString Owner;
    QString Path;
    QString File;

    void Make(const TQNCompletionItem& Item)
    {
        for (QString* text : {&Name, &Owner, &Path, &File})
            text->resize(0); // keeps the memory for the next item
        AppendLower(Name, Item.Name);
        AppendLower(Owner, Item.OwnerClassName);
        AppendLower(Path, Item.SourceFileName);
        AppendLower(File, FileNameOf(Item.SourceFileName));
    }
};

// "0" for classes up to "5" for operators, "9" for any other kind.
char16_t PickerKindRank(TQNSymbolKind Kind)
{
    switch (Kind) {
    case uskClass:
        return u'0';
    case uskStruct:
        return u'1';
    case uskEnum:
        return u'2';
    case uskState:
        return u'3';
    case uskFunction:
        return u'4';
    case uskOperator:
        return u'5';
    default:
        return u'9';
    }
}

// ASCII letters as upper case: "_" ranks above them.
char16_t FoldForSort(char16_t C)
{
    return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C;
}

// Between the sort text's pieces: below every character, so that a name comes before the longer
// names it begins (Tick before TickAll).
constexpr char16_t SortSeparator = u'\0';
// The line in the sort text: moved into 0..2^32-1 and written with ten digits, so that lines
// compare as numbers (9 before 10).
constexpr std::uint32_t SortLineBias = 0x80000000u;
constexpr int SortLineDigits = 10;

// What the sort and search texts add to the item's texts: rank, separators and the line's
// digits; blanks and the line break after each search text.
constexpr qsizetype SortTextExtra = 16;
constexpr qsizetype SearchTextExtra = 24;

// The pieces one after another, the separator between them.
void AppendJoined(QString& Out, QChar Separator, std::initializer_list<QStringView> Pieces)
{
    bool bFirst = true;
    for (const QStringView piece : Pieces) {
        if (!bFirst)
            Out += Separator;
        Out += piece;
        bFirst = false;
    }
}

// Rank, name, owner, path and line, lower case, separated by SortSeparator.
void AppendSortText(QString& Out, const TQNCompletionItem& Item, const TLowerTexts& Lower)
{
    const QChar rank(PickerKindRank(Item.Kind));
    char digits[SortLineDigits];
    const char* const end = std::to_chars(digits, digits + SortLineDigits, std::uint32_t(Item.Line) ^ SortLineBias).ptr;
    char16_t line[SortLineDigits];
    const std::ptrdiff_t padding = SortLineDigits - (end - digits);
    std::fill(line, line + padding, u'0');
    std::copy(static_cast<const char*>(digits), end, line + padding);
    AppendJoined(Out, QChar(SortSeparator),
                 {QStringView(&rank, 1), Lower.Name, Lower.Owner, Lower.Path, QStringView(line, SortLineDigits)});
}

// kind name owner file path, lower case.
void AppendSearchText(QString& Out, const QString& LowerKindText, const TLowerTexts& Lower)
{
    AppendJoined(Out, QChar(u' '), {LowerKindText, Lower.Name, Lower.Owner, Lower.File, Lower.Path});
}

QString LowerCase(const QString& Text)
{
    QString lower;
    AppendLower(lower, Text);
    return lower;
}

} // namespace

class TfrmSymbolPicker::TSymbolModel : public QAbstractTableModel {
public:
    TSymbolModel(const std::vector<const TQNSymbolPickerItem*>& Rows, QObject* Parent)
        : QAbstractTableModel(Parent), mRows(Rows)
    {
    }

    int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : int(mRows.size()); }
    int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : PickerColumnCount; }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::ToolTipRole) ||
            Index.row() >= int(mRows.size()))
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
            return Role == Qt::ToolTipRole ? row->Item->SourceFileName : row->FileNameOnly.toString();
        }
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 || Section >= PickerColumnCount)
            return {};
        static const QString captions[PickerColumnCount] = {QStringLiteral("Kind"), QStringLiteral("Name"),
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
    QFont font = QNDesignFont(QStringLiteral("Segoe UI"), PickerFontPixels);
    setFont(font);
    CreateControls();
    resize(PickerClientWidth, PickerClientHeight);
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
    pnlSearch->setFixedHeight(PickerSearchPanelHeight);
    auto* searchLayout = new QVBoxLayout(pnlSearch);
    searchLayout->setContentsMargins(PickerPanelBorder, PickerPanelBorder, PickerPanelBorder, PickerPanelBorder);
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
    tvSymbols = new QTreeView(pnlTreeHost);
    tvSymbols->setObjectName(QStringLiteral("tvSymbols"));
    mModel = new TSymbolModel(mFilteredItems, tvSymbols);
    tvSymbols->setModel(mModel);
    QNClassicListSetupTree(tvSymbols, true);
    tvSymbols->setSelectionMode(QAbstractItemView::SingleSelection);
    tvSymbols->header()->setStretchLastSection(false);
    tvSymbols->header()->setMinimumSectionSize(50);
    for (int column = 0; column < PickerColumnCount; ++column)
        tvSymbols->setColumnWidth(column, PickerColumnWidths[column]);
    hostLayout->addWidget(tvSymbols);
    layout->addWidget(pnlTreeHost, 1);

    auto* pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(PickerBottomPanelHeight);
    auto* bottomLayout = new QHBoxLayout(pnlBottom);
    bottomLayout->setContentsMargins(PickerPanelBorder, PickerPanelBorder, PickerPanelBorder, PickerPanelBorder);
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
    connect(tvSymbols->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtons(); });
    connect(tvSymbols, &QTreeView::doubleClicked, this, [this](const QModelIndex& Index) {
        if (Index.isValid())
            AcceptCurrentSymbol();
    });
    connect(btnGo, &QPushButton::clicked, this, [this] { AcceptCurrentSymbol(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtSearch->installEventFilter(this);
    tvSymbols->installEventFilter(this);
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
    // The name is often typed right after the shortcut: the keys typed while the symbols were
    // collected, and until the window system focuses the dialog, are still addressed to the
    // window the command came from.
    const TQNModalTypeAhead typeAhead(*this);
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
    return QString(QChar(PickerKindRank(Kind)));
}

QString TfrmSymbolPicker::MakeSearchText(const TQNSymbolPickerItem& Item)
{
    if (!Item.Item)
        return {};
    TLowerTexts lower;
    lower.Make(*Item.Item);
    QString text;
    AppendSearchText(text, LowerCase(SymbolKindText(Item.Item->Kind)), lower);
    return text;
}

QString TfrmSymbolPicker::MakeSortText(const TQNSymbolPickerItem& Item)
{
    if (!Item.Item)
        return QStringLiteral("9");
    TLowerTexts lower;
    lower.Make(*Item.Item);
    QString text;
    AppendSortText(text, *Item.Item, lower);
    return text;
}

bool TfrmSymbolPicker::SortTextLess(const QString& A, const QString& B)
{
    const qsizetype n = std::min(A.size(), B.size());
    const QChar* a = A.constData();
    const QChar* b = B.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = FoldForSort(a[i].unicode());
        const char16_t y = FoldForSort(b[i].unicode());
        if (x != y)
            return x < y;
    }
    return A.size() < B.size();
}

void TfrmSymbolPicker::BuildPickerItems()
{
    // The picker opens on tens of thousands of symbols: each item's texts are lowered once, the
    // rows sorted by keys kept in one block, and nothing is allocated per row.
    std::vector<const TQNCompletionItem*> items;
    items.reserve(mAllItems.size());
    std::size_t keySize = 0;
    qsizetype searchSize = 0;
    for (const auto& item : mAllItems) {
        if (!item)
            continue;
        items.push_back(item.get());
        const qsizetype texts = item->Name.size() + item->OwnerClassName.size() + item->SourceFileName.size();
        keySize += 2 * std::size_t(texts + SortTextExtra);
        searchSize += texts + item->SourceFileName.size() + SearchTextExtra;
    }

    // Each sort text with its letters folded as SortTextLess folds them, stored big-endian: a
    // byte comparison then orders two texts as SortTextLess does, shorter first on a tie. The
    // search texts go into one block in the index's order, to be copied out in the rows' order.
    struct TSortKey {
        std::size_t Offset;
        std::size_t Length;
        std::size_t Index; // equal texts keep the index's order
    };
    std::vector<unsigned char> keyBytes;
    keyBytes.reserve(keySize);
    std::vector<TSortKey> keys;
    keys.reserve(items.size());
    QString searchTexts;
    searchTexts.reserve(searchSize);
    std::vector<qsizetype> searchStarts;
    searchStarts.reserve(items.size() + 1);
    // Where the name stands in each search text, and its length.
    std::vector<std::pair<qsizetype, qsizetype>> searchNames;
    searchNames.reserve(items.size());
    // Kind words lowered once per kind.
    std::array<QString, 256> lowerKindTexts;
    std::array<bool, 256> bKindTextMade{};
    TLowerTexts lower;
    QString text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TQNCompletionItem& item = *items[i];
        lower.Make(item);
        text.resize(0);
        AppendSortText(text, item, lower);
        const std::size_t offset = keyBytes.size();
        keyBytes.resize(offset + 2 * std::size_t(text.size()));
        unsigned char* out = keyBytes.data() + offset;
        for (const QChar c : std::as_const(text)) {
            const char16_t folded = FoldForSort(c.unicode());
            *out++ = static_cast<unsigned char>(folded >> 8);
            *out++ = static_cast<unsigned char>(folded & 0xff);
        }
        keys.push_back({offset, std::size_t(text.size()), i});

        const std::uint8_t kind = item.Kind;
        if (!bKindTextMade[kind]) {
            lowerKindTexts[kind] = LowerCase(SymbolKindText(item.Kind));
            bKindTextMade[kind] = true;
        }
        searchStarts.push_back(searchTexts.size());
        searchNames.emplace_back(lowerKindTexts[kind].size() + 1, lower.Name.size());
        AppendSearchText(searchTexts, lowerKindTexts[kind], lower);
    }
    searchStarts.push_back(searchTexts.size());
    const unsigned char* const bytes = keyBytes.data();
    std::sort(keys.begin(), keys.end(), [bytes](const TSortKey& A, const TSortKey& B) {
        const int order = std::memcmp(bytes + A.Offset, bytes + B.Offset, 2 * std::min(A.Length, B.Length));
        if (order != 0)
            return order < 0;
        return A.Length != B.Length ? A.Length < B.Length : A.Index < B.Index;
    });

    // Kind words made once per kind, shared by that kind's rows.
    std::array<QString, 256> kindTexts;
    mPickerItems.clear();
    mPickerItems.reserve(keys.size());
    mSearchBuffer.clear();
    mSearchBuffer.reserve(searchTexts.size() + qsizetype(keys.size()));
    mSearchStarts.clear();
    mSearchStarts.reserve(keys.size() + 1);
    const QStringView unsorted(searchTexts);
    for (const TSortKey& key : keys) {
        const TQNCompletionItem& item = *items[key.Index];
        const std::uint8_t kind = item.Kind;
        if (kindTexts[kind].isNull())
            kindTexts[kind] = SymbolKindText(item.Kind);
        TQNSymbolPickerItem& row = mPickerItems.emplace_back();
        row.Item = &item;
        row.KindText = kindTexts[kind];
        row.FileNameOnly = FileNameOf(item.SourceFileName);
        mSearchStarts.push_back(mSearchBuffer.size());
        mSearchBuffer += unsorted.mid(searchStarts[key.Index], searchStarts[key.Index + 1] - searchStarts[key.Index]);
        mSearchBuffer += QLatin1Char('\n');
    }
    mSearchStarts.push_back(mSearchBuffer.size());
    // The buffer is complete and stays as it is: the rows can look into it now.
    const QStringView buffer(mSearchBuffer);
    for (std::size_t i = 0; i < mPickerItems.size(); ++i) {
        TQNSymbolPickerItem& row = mPickerItems[i];
        row.SearchText = buffer.mid(mSearchStarts[i], mSearchStarts[i + 1] - mSearchStarts[i] - 1);
        const auto& [nameStart, nameSize] = searchNames[keys[i].Index];
        row.SearchName = row.SearchText.mid(nameStart, nameSize);
    }
    // Names and paths are nearly always Latin-1: their bytes are searched then, half the
    // memory of the UTF-16 text and a faster search.
    bLatin1Search = std::all_of(buffer.cbegin(), buffer.cend(), [](QChar C) { return C.unicode() < 0x100; });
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
    tvSymbols->setUpdatesEnabled(false);
    tvSymbols->selectionModel()->clear();
    mModel->BeginReset();
    mFilteredItems.clear();
    if (filter.isEmpty() || filter.contains(QLatin1Char('\n'))) {
        if (filter.isEmpty())
            for (const TQNSymbolPickerItem& item : mPickerItems)
                mFilteredItems.push_back(&item);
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
            mFilteredItems.push_back(&mPickerItems[item]);
            from = std::size_t(mSearchStarts[item + 1]);
        }
    } else {
        qsizetype from = 0;
        while (true) {
            const qsizetype at = mSearchBuffer.indexOf(filter, from);
            if (at < 0)
                break;
            const std::size_t item = ItemOfSearchPosition(at);
            mFilteredItems.push_back(&mPickerItems[item]);
            from = mSearchStarts[item + 1];
        }
    }
    // The symbols named exactly as typed come first: typing Actor picks Actor, not
    // ActorDisplayWindow. The filter matches names in the search texts, so it is compared with
    // the names there; a filter of several words or with an owner equals no name.
    if (!filter.isEmpty())
        std::stable_partition(mFilteredItems.begin(), mFilteredItems.end(),
                              [&filter](const TQNSymbolPickerItem* Row) { return Row->SearchName == filter; });
    mModel->EndReset();
    tvSymbols->setUpdatesEnabled(true);
    SelectFirstVisibleItem();
    lblInfo->setText(InfoFound.arg(mFilteredItems.size()).arg(mAllItems.size()));
    UpdateButtons();
}

void TfrmSymbolPicker::SelectFirstVisibleItem()
{
    if (mFilteredItems.empty())
        return;
    const QModelIndex first = mModel->index(0, 0);
    tvSymbols->selectionModel()->setCurrentIndex(first,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tvSymbols->scrollTo(first);
}

void TfrmSymbolPicker::UpdateButtons()
{
    btnGo->setEnabled(tvSymbols->selectionModel()->hasSelection());
}

int TfrmSymbolPicker::ChosenRow() const
{
    const QModelIndex current = tvSymbols->selectionModel()->currentIndex();
    int row = current.isValid() ? current.row() : -1;
    if (row < 0) {
        const QModelIndexList selected = tvSymbols->selectionModel()->selectedRows();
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
    if (Event->type() != QEvent::KeyPress || (Watched != edtSearch && Watched != tvSymbols))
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
        tvSymbols->setFocus(Qt::TabFocusReason);
        // The key goes on in the list as if pressed there: from the selected row, the first
        // after filtering, to the next.
        QCoreApplication::sendEvent(tvSymbols, Event);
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
    for (int column = 0; column < PickerColumnCount - 1; ++column)
        tvSymbols->setColumnWidth(column, PickerColumnWidths[column]);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tvSymbols);
    const int host = tvSymbols->parentWidget()->contentsRect().width();
    tvSymbols->setColumnWidth(PickerColumnCount - 1,
                              std::max(MinFileColumnWidth, host - FixedColumnsWidth - scrollBar - 8));
}
