/*
 * Holds the rows of the package table and serves them to a Qt view. SetItems takes ownership of
 * the items and pairs each with a check flag, and the view reads them through data, flags and
 * headerData. A check mark changes in one of two ways: SetChecked, which only emits dataChanged
 * for the package cell, or setData from the view, which goes through SetChecked and then also
 * emits CheckToggled. Error rows are kept out of both paths and out of CheckedNames. Item and
 * Checked bound-check the row, so data, setData and flags can pass view indexes straight to them.
 */
#include "QNUccPackageList.h"

#include <QColor>

namespace {

// Foreground colours by row state; data takes the first that applies, in this order: error,
// missing package folder, then missing or unreadable Classes folder.
const QColor ErrorRowColor(Qt::red);
const QColor MissingPackageColor(0x80, 0x00, 0x00); // maroon
const QColor MissingClassesColor(0x80, 0x80, 0x00); // olive

} // namespace

TQNUccPackageListModel::TQNUccPackageListModel(QObject* Parent) : QAbstractTableModel(Parent) {}

TQNUccPackageListModel::~TQNUccPackageListModel() = default;

void TQNUccPackageListModel::SetItems(std::vector<std::unique_ptr<TQNUccPackageListItem>> Items,
                                      const QStringList& CheckedNames)
{
    beginResetModel();
    mRows.clear();
    mRows.reserve(Items.size());
    for (auto& item : Items) {
        // The check state is decided once, here. For example, CheckedNames {"core"} checks a row
        // named "Core", but an error row stays unchecked even when its name is listed.
        const bool bChecked = !item->bError && CheckedNames.contains(item->PackageName, Qt::CaseInsensitive);
        // Ownership of each item moves into its row, so the caller's vector is left holding null
        // pointers.
        mRows.push_back({std::move(item), bChecked});
    }
    endResetModel();
}

void TQNUccPackageListModel::Clear()
{
    beginResetModel();
    mRows.clear();
    endResetModel();
}

TQNUccPackageListItem* TQNUccPackageListModel::Item(int Row) const
{
    return Row >= 0 && Row < Count() ? mRows[static_cast<std::size_t>(Row)].Item.get() : nullptr;
}

bool TQNUccPackageListModel::Checked(int Row) const
{
    return Row >= 0 && Row < Count() && mRows[static_cast<std::size_t>(Row)].bChecked;
}

void TQNUccPackageListModel::SetChecked(int Row, bool bChecked)
{
    const TQNUccPackageListItem* item = Item(Row);
    // Returning early when the state already matches keeps dataChanged from firing when nothing
    // changes.
    if (!item || item->bError || Checked(Row) == bChecked)
        return;
    mRows[static_cast<std::size_t>(Row)].bChecked = bChecked;
    // Only the package cell carries a check box, so only that cell and only the check-state role
    // are reported.
    emit dataChanged(index(Row, colPackage), index(Row, colPackage), {Qt::CheckStateRole});
}

QStringList TQNUccPackageListModel::CheckedNames() const
{
    QStringList names;
    for (const TRow& row : mRows) {
        // A checked row with an empty name is left out as well.
        if (row.bChecked && !row.Item->bError && !row.Item->PackageName.isEmpty())
            names << row.Item->PackageName;
    }
    return names;
}

int TQNUccPackageListModel::FindPackageRow(const QString& Name) const
{
    for (int row = 0; row < Count(); ++row) {
        // When a name is listed twice, the earlier row wins.
        if (mRows[static_cast<std::size_t>(row)].Item->PackageName.compare(Name, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void TQNUccPackageListModel::RowChanged(int Row)
{
    // All columns are reported, since any field of the item may have changed.
    if (Row >= 0 && Row < Count())
        emit dataChanged(index(Row, 0), index(Row, ColumnCount - 1));
}

int TQNUccPackageListModel::rowCount(const QModelIndex& Parent) const
{
    // A flat table: only the invisible root has children.
    return Parent.isValid() ? 0 : Count();
}

int TQNUccPackageListModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TQNUccPackageListModel::data(const QModelIndex& Index, int Role) const
{
    const TQNUccPackageListItem* item = Item(Index.row());
    if (!item)
        return {};
    // Tooltips repeat the cell text.
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole) {
        switch (Index.column()) {
        case colPackage:
            return item->PackageName;
        case colStatus:
            return item->StatusText;
        case colBackup:
            return item->BackupText;
        case colDirectory:
            return item->DirectoryName;
        default:
            return {};
        }
    }
    // Error rows return no check state, so no check box is drawn for them; flags also withholds
    // ItemIsUserCheckable from them.
    if (Role == Qt::CheckStateRole && Index.column() == colPackage && !item->bError)
        return Checked(Index.row()) ? Qt::Checked : Qt::Unchecked;
    // An error row is red even when its folder flags are also set. A row with none of the flags
    // falls through to an empty QVariant, which leaves the view's default colour.
    if (Role == Qt::ForegroundRole) {
        if (item->bError)
            return ErrorRowColor;
        if (item->bPackageDirectoryMissing)
            return MissingPackageColor;
        if (item->bClassesDirectoryMissing || item->bClassesDirectoryUnreadable)
            return MissingClassesColor;
    }
    return {};
}

bool TQNUccPackageListModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    const TQNUccPackageListItem* item = Item(Index.row());
    if (Role != Qt::CheckStateRole || Index.column() != colPackage || !item || item->bError)
        return false;
    // Any value other than Qt::Checked, including Qt::PartiallyChecked, counts as unchecked.
    const bool bChecked = Value.toInt() == Qt::Checked;
    // An unchanged state still reports success but emits neither signal.
    if (Checked(Index.row()) == bChecked)
        return true;
    SetChecked(Index.row(), bChecked);
    // CheckToggled is emitted after SetChecked, so a listener that reads Checked sees the new
    // state. SetChecked alone never emits it.
    emit CheckToggled(Index.row());
    return true;
}

Qt::ItemFlags TQNUccPackageListModel::flags(const QModelIndex& Index) const
{
    const TQNUccPackageListItem* item = Item(Index.row());
    if (!item)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Index.column() == colPackage && !item->bError)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant TQNUccPackageListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // Only horizontal display text is supplied; vertical headers and other roles get nothing.
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    switch (Section) {
    case colPackage:
        return QStringLiteral("Package");
    case colStatus:
        return QStringLiteral("Status");
    case colBackup:
        return QStringLiteral("Backup (if any)");
    case colDirectory:
        return QStringLiteral("Directory");
    default:
        return {};
    }
}
