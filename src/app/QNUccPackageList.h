#pragma once
// The rows of the Packages page: one per EditPackages entry of the game INI (an entry listed
// twice gives two rows), each with a check mark the user sets, or error rows that say why
// nothing can be listed or why an entry is unusable. Error rows have no check box and are
// never checked. Check marks live only here. UI thread only.

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TQNUccPackageListItem {
    QString PackageName;   // as listed in EditPackages; "Error" for an error row without a name
    QString StatusText;    // package folder state, or the error message
    QString DirectoryName; // game root + package name; empty for an error row
    QString BackupText;    // backup file name and its time; empty without a backup
    bool bError = false;
    bool bPackageDirectoryMissing = false;
    bool bClassesDirectoryMissing = false; // the package folder exists but has no Classes
    // The package folder exists, but its Classes folder (or the package folder itself) cannot
    // be read: its scripts cannot be indexed.
    bool bClassesDirectoryUnreadable = false;
    bool bBackupAvailable = false;
};

class TQNUccPackageListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colPackage, colStatus, colBackup, colDirectory, ColumnCount };

    explicit TQNUccPackageListModel(QObject* Parent = nullptr);
    ~TQNUccPackageListModel() override;

    // Replaces every row in one model reset; a row whose package name is in CheckedNames
    // (compared without regard to case) starts checked, an error row never.
    void SetItems(std::vector<std::unique_ptr<TQNUccPackageListItem>> Items, const QStringList& CheckedNames);
    void Clear();
    int Count() const { return static_cast<int>(mRows.size()); }
    // nullptr outside the rows.
    TQNUccPackageListItem* Item(int Row) const;
    bool Checked(int Row) const;
    // Nothing for an error row or a row outside the list; no CheckToggled signal.
    void SetChecked(int Row, bool bChecked);
    // Names of the checked rows in row order.
    QStringList CheckedNames() const;
    // The first row whose package name equals Name without regard to case; -1 when none.
    int FindPackageRow(const QString& Name) const;
    // Repaints a row after its item changed.
    void RowChanged(int Row);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

signals:
    // The user toggled a row's check box.
    void CheckToggled(int Row);

private:
    struct TRow {
        std::unique_ptr<TQNUccPackageListItem> Item;
        bool bChecked = false;
    };
    std::vector<TRow> mRows;
};
