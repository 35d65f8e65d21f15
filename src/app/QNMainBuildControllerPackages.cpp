// The package side of the build controller: the Packages list with its check marks, the
// backups and deletes of compiled packages, the build through the ucc.exe runner and its
// events, restores, and the runner's priority.
#include "QNMainBuildController.h"

#include "QNCaseInsensitivePath.h"
#include "QNFileCopy.h"
#include "QNGameIni.h"
#include "QNMainProjectController.h"
#include "QNMainSettings.h"
#include "QNPathKey.h"
#include "QNPrompt.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUccCompiler.h"
#include "QNUccPackageList.h"
#include "QNWineDrive.h"
#include "QNClassicListStyle.h"
#include "uFraBuildOutput.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A package's compiled file and its backup differ only in these suffixes after the package name.
// For a package Engine, the System folder holds Engine.u and a backup named Engine plus
// BackupFileSuffix. Both names are looked up through SystemFileName, so a file in another case is
// still found.
const QString PackageFileSuffix = QStringLiteral(".u");
const QString BackupFileSuffix = QStringLiteral(".u.quarnel.bak");
// Pixel widths for the package, status and backup columns. The fourth column, the directory, takes
// what is left of the viewport and never less than MinimumDirectoryColumnWidth.
constexpr int PackageColumnWidth = 170;
constexpr int StatusColumnWidth = 200;
constexpr int BackupColumnWidth = 300;
constexpr int MinimumDirectoryColumnWidth = 180;
// The colour of the error label above the Packages list, set in ConfigureUccPackageTree.
const QColor PackagesErrorColor(0xC0, 0x00, 0x00);

// A file of the System folder found in any case, or its name as the game would write it.
QString SystemFileName(const QString& SystemDirectoryName, const QString& FileName)
{
    // FindChildCaseInsensitive gives an empty string when no child matches. The plain joined path
    // is then returned, so callers still get a name to create, copy to or report. For example, an
    // existing CORE.U is returned for Core.u; with no match the result is System/Core.u.
    const QString found = FindChildCaseInsensitive(SystemDirectoryName, FileName);
    return found.isEmpty() ? QDir(SystemDirectoryName).filePath(FileName) : found;
}

bool FileExists(const QString& Path)
{
    // isFile is false both for a missing path and for a folder, so a folder named like a package
    // never counts as a present file.
    return QFileInfo(Path).isFile();
}

bool SameDirectory(const QString& A, const QString& B)
{
    // Both sides go through the normalization the project controller uses for its cache, so two
    // spellings of one folder that it maps alike count as the same root. An empty remembered root
    // is compared like any other string.
    return TQNMainProjectController::NormalizeDirectoryForCache(A) ==
           TQNMainProjectController::NormalizeDirectoryForCache(B);
}

// The package folder and its Classes folder are joined from the root and the package name, not
// looked up on disk. Root /games/ut and package Engine give /games/ut/Engine and
// /games/ut/Engine/Classes. The System, ucc.exe and INI names are copied from the project context
// unchanged.
TQNUccBuildContext MakeBuildContext(const TQNUccProjectContext& Project, const QString& PackageName)
{
    TQNUccBuildContext context;
    context.RootDirectoryName = Project.RootDirectoryName;
    context.PackageDirectoryName = QDir(Project.RootDirectoryName).filePath(PackageName);
    context.ClassesDirectoryName = QDir(context.PackageDirectoryName).filePath(QStringLiteral("Classes"));
    context.PackageName = PackageName;
    context.SystemDirectoryName = Project.SystemDirectoryName;
    context.UccFileName = Project.UccFileName;
    context.IniFileName = Project.IniFileName;
    return context;
}

// Shared by two paths. RunCheckedPackagesBuild prints it when Start returns false. HandleUccExit
// prints it instead of an exit code when bBuildStartFailed was set by the error event.
QString NotStartedLine()
{
    return QStringLiteral("> ucc.exe did not run: the compiler could not be started.");
}

// The <Package>/Classes/<File> end of a script's Windows name; empty when the name does not
// end so.
QString ScriptPathInPackage(const QString& AName)
{
    const QStringList parts = QString(AName).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    // Fewer than three parts cannot hold a package, its Classes folder and a file.
    if (parts.size() < 3)
        return {};
    const QStringList tail = parts.mid(parts.size() - 3);
    // The middle part must be Classes in any case. The outer two must pass the same plain-name
    // check as package names; any failure gives the empty result. When all pass, the example
    // yields Engine/Classes/Actor.uc.
    if (!QNIsPlainPackageName(tail.at(0)) || tail.at(1).compare(QStringLiteral("Classes"), Qt::CaseInsensitive) != 0 ||
        !QNIsPlainPackageName(tail.at(2)))
        return {};
    return tail.join(QLatin1Char('/'));
}

// Rows marked bError are left alone by UpdateUccPackageBackupInfo and refused by
// RestoreSelectedUccPackageBackup. Name is either the fixed word Error or the EditPackages entry
// that failed the name check.
std::unique_ptr<TQNUccPackageListItem> MakeErrorRow(const QString& Name, const QString& Message)
{
    auto item = std::make_unique<TQNUccPackageListItem>();
    item->PackageName = Name;
    item->StatusText = Message;
    item->bError = true;
    return item;
}

} // namespace

// ---- the list ---------------------------------------------------------------------------------

void TQNMainBuildController::ConfigureUccPackageTree()
{
    // Nothing is set up before the tree exists. Every later step here uses the tree or its
    // buttons.
    if (!tvUccPackages)
        return;
    // The model is made once and parented to the tree, so the tree owns it. A repeated call
    // re-applies the look without a second model or a second CheckToggled connection. Each toggle
    // reaches tvUccPackagesChecked.
    if (!mUccPackageItems) {
        mUccPackageItems = new TQNUccPackageListModel(tvUccPackages);
        tvUccPackages->setModel(mUccPackageItems);
        QObject::connect(mUccPackageItems, &TQNUccPackageListModel::CheckToggled, this,
                         [this](int Row) { tvUccPackagesChecked(Row); });
    }
    QNClassicListSetupTree(tvUccPackages, true);
    tvUccPackages->setRootIsDecorated(false);
    tvUccPackages->setUniformRowHeights(true);
    // Several rows may be selected. Restore acts only on the topmost one, as
    // RestoreSelectedUccPackageBackup sorts them.
    tvUccPackages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The last column does not stretch; UpdateUccPackageColumnWidths sizes all four columns
    // itself.
    tvUccPackages->header()->setStretchLastSection(false);
    tvUccPackages->header()->setMinimumSectionSize(100);
    if (lblUccPackagesError) {
        QPalette palette = lblUccPackagesError->palette();
        palette.setColor(QPalette::WindowText, PackagesErrorColor);
        lblUccPackagesError->setPalette(palette);
    }

    // Caption and tooltip for each button. Every Button pointer is dereferenced, so all five
    // buttons must exist when this runs. The priority button's empty caption is replaced at once
    // by UpdateUccPriorityUi below.
    struct TButton {
        QPushButton* Button;
        const char* Caption;
        const char* Hint;
    };
    const TButton buttons[] = {
        {btnRefreshUccPackages, "Refresh",
         "Reload packages from EditPackages and preserve existing check marks when possible."},
        {btnRebuildCheckedUccPackages, "Rebuild checked packages",
         "Back up and delete checked package .u files, then run ucc.exe make."},
        {btnClearCheckedUccPackages, "Uncheck All", "Remove check marks from all packages."},
        {btnRestoreUccPackageBackup, "Restore selected backup",
         "Restore the selected package from its Quarnel .u backup."},
        {btnUccPriority, "", "Select the process priority for the running and future ucc.exe process."},
    };
    for (const TButton& b : buttons) {
        b.Button->setText(QString::fromLatin1(b.Caption));
        b.Button->setToolTip(QString::fromLatin1(b.Hint));
    }
    // The rebuild button is drawn in bold among the buttons of the page.
    QFont bold = btnRebuildCheckedUccPackages->font();
    bold.setBold(true);
    btnRebuildCheckedUccPackages->setFont(bold);
    // Refresh keeps check marks by name; the Rebuild lambda passes true so the output page is
    // shown.
    QObject::connect(btnRefreshUccPackages, &QPushButton::clicked, this, [this] { RefreshUccPackageList(); });
    QObject::connect(btnRebuildCheckedUccPackages, &QPushButton::clicked, this,
                     [this] { RunCheckedPackagesBuild(true); });
    QObject::connect(btnClearCheckedUccPackages, &QPushButton::clicked, this, [this] { ClearCheckedUccPackages(); });
    QObject::connect(btnRestoreUccPackageBackup, &QPushButton::clicked, this,
                     [this] { RestoreSelectedUccPackageBackup(); });
    QObject::connect(btnUccPriority, &QPushButton::clicked, this, [this] { btnUccPriorityClick(); });
    // Each action's data is the tag mnuUccPriorityClick maps: 1, 2 and 3 give above normal, high
    // and real-time, and any other value gives normal. Only the actions present now are connected.
    for (QAction* action : PopupUccPriority->actions())
        QObject::connect(action, &QAction::triggered, this,
                         [this, action] { mnuUccPriorityClick(action->data().toInt()); });
    // Check marks are re-synced from the settings each time the menu opens, so they match even
    // after a refused change.
    QObject::connect(PopupUccPriority, &QMenu::aboutToShow, this, [this] { UpdateUccPriorityUi(); });
    // Sets the priority button's caption and the menu's check marks for the first time.
    UpdateUccPriorityUi();
    // No package is checked yet, so the rebuild and uncheck controls start disabled.
    UpdateCheckedPackagesOnlyAvailability();
}

void TQNMainBuildController::UpdateUccPackageColumnWidths()
{
    QTreeView* tree = tvUccPackages;
    // Widths are set only once the model shows all of its columns, which are indexed 0 to 3 below.
    if (!tree || tree->model()->columnCount() < TQNUccPackageListModel::ColumnCount)
        return;
    tree->setColumnWidth(0, PackageColumnWidth);
    tree->setColumnWidth(1, StatusColumnWidth);
    tree->setColumnWidth(2, BackupColumnWidth);
    // The viewport leaves out a shown scroll bar already.
    tree->setColumnWidth(
        3, std::max(MinimumDirectoryColumnWidth,
                    tree->viewport()->width() - (PackageColumnWidth + StatusColumnWidth + BackupColumnWidth + 10)));
}

// Cleared first, so a false result always leaves the root empty. An untitled document has no file
// name to climb from, so it gives no root. Otherwise the project controller derives the root from
// the active document's file.
bool TQNMainBuildController::TryGetUccProjectRootFromActiveDocument(QString& RootDirectoryName) const
{
    RootDirectoryName.clear();
    const TQNDocument* document = mDocuments.ActiveDocument();
    if (!document || document->IsUntitled())
        return false;
    return mProject && mProject->TryNormalizeProjectRoot(document->FileName(), RootDirectoryName);
}

// The game context plus an existing ucc.exe. The rebuild asks for this through
// TryGetCommandProjectContext; a restore asks only for the game context.
bool TQNMainBuildController::TryGetUccProjectContext(TQNUccProjectContext& Context, QString& ErrorMessage) const
{
    if (!TryGetUccGameContext(Context, ErrorMessage))
        return false;
    if (!FileExists(Context.UccFileName)) {
        ErrorMessage = QStringLiteral("ucc.exe was not found: ") + Context.UccFileName;
        return false;
    }
    return true;
}

bool TQNMainBuildController::TryGetUccGameContext(TQNUccProjectContext& Context, QString& ErrorMessage) const
{
    // Both outputs are reset, so a failure never leaves a stale path behind.
    Context = {};
    ErrorMessage.clear();
    QString root;
    // The active document's root comes first. The startup project root is tried only when that
    // fails, and only when a project controller exists.
    if (!TryGetUccProjectRootFromActiveDocument(root) && !(mProject && mProject->TryFindStartupProjectRoot(root))) {
        ErrorMessage = QStringLiteral("Project root was not found. Open a script inside a game root or set Root in "
                                      "Quarnel.ini.");
        return false;
    }
    Context.RootDirectoryName = root;
    // FindGameIniFile also fills SystemDirectoryName through its last argument. An empty INI name
    // means no project INI was found.
    Context.IniFileName = FindGameIniFile(root, mSettings.GameIniFileName, Context.SystemDirectoryName);
    if (Context.IniFileName.isEmpty()) {
        ErrorMessage = QStringLiteral("Project INI was not found: ") + mSettings.GameIniFileName;
        return false;
    }
    // The compiler's name is set whether or not the file exists. Its presence is checked by
    // TryGetUccProjectContext and by the Packages page.
    Context.UccFileName = SystemFileName(Context.SystemDirectoryName, QStringLiteral("ucc.exe"));
    return true;
}

void TQNMainBuildController::RefreshUccPackageList()
{
    if (!mUccPackageItems)
        return;
    // Names checked before the refresh are handed to SetItems, so packages that keep their name
    // keep their check mark.
    const QStringList checked = mUccPackageItems->CheckedNames();
    std::vector<std::unique_ptr<TQNUccPackageListItem>> items;
    TQNUccProjectContext context;
    QString error;
    // Without the compiler the packages are still listed: they can be checked, and their
    // backups restored.
    const bool bContext = TryGetUccGameContext(context, error);
    // Remembered for RefreshWhenRootChanged. It is empty when no game was found, so a later
    // command with any root differs and the list is refreshed first.
    mUccPackageListRootDirectoryName = bContext ? context.RootDirectoryName : QString();
    // The label shows either the context error or, when only ucc.exe is missing, a note that
    // restores still work. With both fine the text is empty and the label is hidden.
    QString pageError = error;
    if (bContext && !FileExists(context.UccFileName))
        pageError = QStringLiteral("ucc.exe was not found: %1. Packages cannot be rebuilt until it is there; "
                                   "backups can still be restored.")
                        .arg(context.UccFileName);
    if (lblUccPackagesError) {
        lblUccPackagesError->setText(pageError);
        lblUccPackagesError->setVisible(!pageError.isEmpty());
    }
    if (!bContext) {
        items.push_back(MakeErrorRow(QStringLiteral("Error"), error));
    } else {
        QStringList names;
        // A failed read adds one error row. Whatever names the reader did place in the list are
        // still shown after it.
        if (!ReadUccEditPackageEntriesFromIni(context.IniFileName, &names, &error))
            items.push_back(MakeErrorRow(QStringLiteral("Error"), error));
        for (const QString& name : names) {
            // Joined into the paths that are backed up and deleted: a name that could lead
            // elsewhere is listed, never used.
            if (!QNIsPlainPackageName(name)) {
                items.push_back(MakeErrorRow(
                    name, QStringLiteral("Not a plain package name: it is never backed up, deleted or restored.")));
                continue;
            }
            auto item = std::make_unique<TQNUccPackageListItem>();
            item->PackageName = name;
            // Defaults to the joined path. It is replaced below by the folder as found on disk, in
            // its own case, when that folder exists.
            item->DirectoryName = QDir(context.RootDirectoryName).filePath(name);
            const QString folder = FindChildCaseInsensitive(context.RootDirectoryName, name);
            // Missing covers both no matching child and a child that is not a folder.
            item->bPackageDirectoryMissing = folder.isEmpty() || !QFileInfo(folder).isDir();
            if (!item->bPackageDirectoryMissing) {
                item->DirectoryName = folder;
                QString unreadable;
                // The unreadable argument is filled when the package folder itself could not be
                // listed. A found Classes folder that cannot be read counts the same, through
                // IsUnreadableFolder.
                const QString classes = FindChildCaseInsensitive(folder, QStringLiteral("Classes"), &unreadable);
                const bool bClassesFolder = !classes.isEmpty() && QFileInfo(classes).isDir();
                item->bClassesDirectoryUnreadable =
                    !unreadable.isEmpty() || (bClassesFolder && IsUnreadableFolder(classes));
                // Missing only when no Classes folder was found and nothing was unreadable, so one
                // cause is shown, not two.
                item->bClassesDirectoryMissing = !bClassesFolder && !item->bClassesDirectoryUnreadable;
            }
            // Fills the status text and the backup column from the flags set above and from the
            // System folder.
            UpdateUccPackageStatusFromFiles(*item, context.SystemDirectoryName);
            items.push_back(std::move(item));
        }
    }
    // CheckToggled signals raised while the rows are replaced are ignored by tvUccPackagesChecked.
    // The availability update and the class tree call follow once.
    bUpdatingUccPackages = true;
    mUccPackageItems->SetItems(std::move(items), checked);
    bUpdatingUccPackages = false;
    UpdateCheckedPackagesOnlyAvailability();
    // A checked package may have left the list, and with it the tree's filter.
    if (mClassTree)
        mClassTree->CheckedPackagesChanged(false);
    // Without a game context the list holds one error row, and the widths are left as they are.
    if (bContext)
        UpdateUccPackageColumnWidths();
}

void TQNMainBuildController::UpdateUccPackageStatusFromFiles(TQNUccPackageListItem& PackageItem,
                                                             const QString& SystemDirectoryName)
{
    // The first true flag wins: a missing package folder, then a missing Classes folder, then an
    // unreadable one. All clear gives Classes found.
    if (PackageItem.bPackageDirectoryMissing)
        PackageItem.StatusText = QStringLiteral("Package dir missing");
    else if (PackageItem.bClassesDirectoryMissing)
        PackageItem.StatusText = QStringLiteral("Package dir found, Classes missing");
    else if (PackageItem.bClassesDirectoryUnreadable)
        PackageItem.StatusText = QStringLiteral("Classes cannot be read");
    else
        PackageItem.StatusText = QStringLiteral("Classes found");
    // Cleared first, so a package whose backup has gone shows an empty backup column.
    PackageItem.BackupText.clear();
    // The backup is looked up in any case in the System folder and must be a file, not a folder.
    const QString backup = FindChildCaseInsensitive(SystemDirectoryName, PackageItem.PackageName + BackupFileSuffix);
    PackageItem.bBackupAvailable = !backup.isEmpty() && FileExists(backup);
    if (!PackageItem.bBackupAvailable)
        return;
    const QFileInfo info(backup);
    PackageItem.BackupText = info.fileName();
    const QDateTime modified = info.lastModified();
    if (modified.isValid())
        PackageItem.BackupText += QStringLiteral(", ") + modified.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Updates one row in place after a backup, without rereading the INI. Error rows are left as they
// are, since their status text holds the error message.
void TQNMainBuildController::UpdateUccPackageBackupInfo(const QString& PackageName, const QString& SystemDirectoryName)
{
    TQNUccPackageListModel* items = mUccPackageItems;
    const int row = items ? items->FindPackageRow(PackageName) : -1;
    TQNUccPackageListItem* item = items ? items->Item(row) : nullptr;
    if (!item || item->bError)
        return;
    UpdateUccPackageStatusFromFiles(*item, SystemDirectoryName);
    items->RowChanged(row);
}

// Fills the list on first need only. A list that holds just an error row is not empty, so it is
// not reloaded here.
void TQNMainBuildController::RefreshUccPackageListWhenEmpty()
{
    if (mUccPackageItems && mUccPackageItems->Count() == 0)
        RefreshUccPackageList();
}

// Focus is moved only to a tree the user can reach, one that is shown and enabled.
void TQNMainBuildController::FocusPackageList()
{
    QTreeView* tree = tvUccPackages;
    if (tree && tree->isVisible() && tree->isEnabled())
        tree->setFocus(Qt::OtherFocusReason);
}

// The check marks live in the model. Without a model the list is empty and nothing counts as
// checked.
QStringList TQNMainBuildController::CollectCheckedUccPackages() const
{
    return mUccPackageItems ? mUccPackageItems->CheckedNames() : QStringList();
}

bool TQNMainBuildController::HasCheckedUccPackages() const
{
    return !CollectCheckedUccPackages().isEmpty();
}

// The rebuild button, the uncheck button and the rebuild menu action are enabled exactly when at
// least one package is checked. Called after each change to the check marks or the rows.
void TQNMainBuildController::UpdateCheckedPackagesOnlyAvailability()
{
    const bool bChecked = HasCheckedUccPackages();
    if (btnRebuildCheckedUccPackages)
        btnRebuildCheckedUccPackages->setEnabled(bChecked);
    if (btnClearCheckedUccPackages)
        btnClearCheckedUccPackages->setEnabled(bChecked);
    if (actRebuildCheckedPackages)
        actRebuildCheckedPackages->setEnabled(bChecked);
}

// Toggles raised during SetItems or ClearCheckedUccPackages are ignored. Those callers update
// availability and the class tree once, after all rows have changed.
void TQNMainBuildController::tvUccPackagesChecked(int)
{
    if (bUpdatingUccPackages)
        return;
    UpdateCheckedPackagesOnlyAvailability();
    if (mClassTree)
        mClassTree->CheckedPackagesChanged(true);
}

// Each row is unchecked under the update flag, so the per-row signals do nothing. The controls and
// the class tree are then updated once.
void TQNMainBuildController::ClearCheckedUccPackages()
{
    if (!mUccPackageItems)
        return;
    bUpdatingUccPackages = true;
    for (int row = 0; row < mUccPackageItems->Count(); ++row)
        mUccPackageItems->SetChecked(row, false);
    bUpdatingUccPackages = false;
    UpdateCheckedPackagesOnlyAvailability();
    if (mClassTree)
        mClassTree->CheckedPackagesChanged(true);
}

// ---- package files ----------------------------------------------------------------------------

QString TQNMainBuildController::GetUccPackageOutputFileName(const TQNUccBuildContext& BuildContext)
{
    // The name is found on disk in any case: for package Engine an existing ENGINE.U is returned.
    // Backup, delete and restore therefore act on the file the game really has.
    return SystemFileName(BuildContext.SystemDirectoryName, BuildContext.PackageName + PackageFileSuffix);
}

QString TQNMainBuildController::GetUccPackageBackupFileName(const TQNUccBuildContext& BuildContext)
{
    return SystemFileName(BuildContext.SystemDirectoryName, BuildContext.PackageName + BackupFileSuffix);
}

// brNothingDone means there is no output or no System folder; brNoPackageFile means there was
// nothing to copy. brFailed means the copy failed, and brBackedUp means a fresh backup exists.
// Only brFailed keeps the build from deleting the package.
TQNMainBuildController::TQNBackupResult
TQNMainBuildController::BackupUccPackageOutputFile(const TQNUccBuildContext& BuildContext)
{
    TfraBuildOutput* output = Output();
    if (!output || !QFileInfo(BuildContext.SystemDirectoryName).isDir())
        return brNothingDone;
    const QString package = GetUccPackageOutputFileName(BuildContext);
    if (!FileExists(package)) {
        output->AppendLine(QStringLiteral("> Backup skipped: ") + package + QStringLiteral(" was not found"));
        return brNoPackageFile;
    }
    const QString backup = GetUccPackageBackupFileName(BuildContext);
    QString error;
    // The copy goes over any older backup, so only the copy from the latest build is kept.
    if (!QNTryCopyFileOver(package, backup, error)) {
        output->AppendLine(QStringLiteral("Warning: could not create package backup: ") + error);
        return brFailed;
    }
    // Only this package's row is updated, so the backup column shows the new file and its time at
    // once.
    UpdateUccPackageBackupInfo(BuildContext.PackageName, BuildContext.SystemDirectoryName);
    output->AppendLine(QStringLiteral("> Backup: ") + package + QStringLiteral(" -> ") + backup);
    return brBackedUp;
}

// True only when the file existed and was removed. Only then does RunCheckedPackagesBuild record
// the package as deleted for this build.
bool TQNMainBuildController::DeleteUccPackageOutputFiles(const TQNUccBuildContext& BuildContext)
{
    TfraBuildOutput* output = Output();
    if (!output || !QFileInfo(BuildContext.SystemDirectoryName).isDir())
        return false;
    const QString package = GetUccPackageOutputFileName(BuildContext);
    if (!FileExists(package)) {
        output->AppendLine(QStringLiteral("> Delete skipped: ") + package + QStringLiteral(" was not found"));
        return false;
    }
    // Logged before the removal, so a failure's warning follows its own delete line.
    output->AppendLine(QStringLiteral("> Delete: ") + package);
    QFile file(package);
    if (!file.remove()) {
        output->AppendLine(QStringLiteral("Warning: could not delete old package file: ") + file.errorString());
        return false;
    }
    return true;
}

// The check marks belong to the root the list was read for. A command run against another root
// refreshes the list and returns true, so the caller stops before touching any file.
bool TQNMainBuildController::RefreshWhenRootChanged(const TQNUccProjectContext& Context)
{
    if (SameDirectory(Context.RootDirectoryName, mUccPackageListRootDirectoryName))
        return false;
    // Copied before RefreshUccPackageList overwrites the remembered root, so the warning can name
    // the old root.
    const QString listed = mUccPackageListRootDirectoryName;
    RefreshUccPackageList();
    Output()->AppendLine(QStringLiteral("Warning: the game root is now %1, but the package list was for %2. The list "
                                        "was refreshed: check the packages again, then run the command again.")
                             .arg(Context.RootDirectoryName, listed.isEmpty() ? QStringLiteral("no game") : listed));
    return true;
}

// bNeedCompiler decides whether ucc.exe must exist: a build needs it, a restore does not. The
// result is false on a context error or on a root change.
bool TQNMainBuildController::TryGetCommandProjectContext(TQNUccProjectContext& Context, bool bNeedCompiler)
{
    QString error;
    if (!(bNeedCompiler ? TryGetUccProjectContext(Context, error) : TryGetUccGameContext(Context, error))) {
        Output()->AppendLine(QStringLiteral("Error: ") + error);
        return false;
    }
    return !RefreshWhenRootChanged(Context);
}

// Restores the topmost selected row, or the current row when nothing is selected. With neither,
// row stays -1 and the item check refuses it.
void TQNMainBuildController::RestoreSelectedUccPackageBackup()
{
    ShowBuildOutput();
    TfraBuildOutput* output = Output();
    if (!output)
        return;
    if (!tvUccPackages || !mUccPackageItems) {
        output->AppendLine(QStringLiteral("Error: packages list is not available."));
        return;
    }
    int row = -1;
    QModelIndexList selected = tvUccPackages->selectionModel()->selectedRows();
    // Sorting by row makes the topmost selected package the one restored, whatever order the
    // selection was made in.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& A, const QModelIndex& B) { return A.row() < B.row(); });
    if (!selected.isEmpty())
        row = selected.first().row();
    else if (tvUccPackages->currentIndex().isValid())
        row = tvUccPackages->currentIndex().row();
    const TQNUccPackageListItem* item = mUccPackageItems->Item(row);
    // Error rows and names that fail the plain-name check are refused, because the name is joined
    // into the file paths below.
    if (!item || item->PackageName.isEmpty() || item->bError || !QNIsPlainPackageName(item->PackageName)) {
        output->AppendLine(QStringLiteral("Warning: select a package with available backup first."));
        return;
    }
    // Copied now, because TryGetCommandProjectContext may refresh the list and replace the row
    // that item points into.
    const QString name = item->PackageName;
    TQNUccProjectContext project;
    if (!TryGetCommandProjectContext(project, false))
        return;
    const TQNUccBuildContext context = MakeBuildContext(project, name);
    const QString backup = GetUccPackageBackupFileName(context);
    if (!FileExists(backup)) {
        output->AppendLine(QStringLiteral("Warning: backup was not found: ") + backup);
        return;
    }
    const QString package = GetUccPackageOutputFileName(context);
    QString error;
    // The backup is copied over the compiled package and is itself kept, so it can be restored
    // again.
    if (QNTryCopyFileOver(backup, package, error))
        output->AppendLine(QStringLiteral("> Restore backup: ") + backup + QStringLiteral(" -> ") + package);
    else
        output->AppendLine(QStringLiteral("Error: could not restore package backup: ") + error);
    // Refreshed whether or not the copy worked, so the page shows the files as they now are.
    RefreshUccPackageList();
}

// ---- build ------------------------------------------------------------------------------------

void TQNMainBuildController::RunCheckedPackagesBuild(bool bShowOutputPage)
{
    // The button and the menu action both pass true.
    if (bShowOutputPage)
        ShowBuildOutput();
    TfraBuildOutput* output = Output();
    if (!output)
        return;
    TQNUccCompiler* runner = mUccCompiler.get();
    // One run at a time: a second request while ucc.exe runs only warns.
    if (runner && runner->Running()) {
        output->AppendLine(QStringLiteral("Warning: ucc.exe is already running."));
        return;
    }
    // An empty list is filled first, so the check marks read next come from the INI's packages.
    if (mUccPackageItems && mUccPackageItems->Count() == 0)
        RefreshUccPackageList();
    const QStringList packages = CollectCheckedUccPackages();
    // Per-run state is reset before any early return, so nothing from the last run is restored or
    // reported for this one.
    mPackagesDeletedForBuild.clear();
    bBuildStartFailed = false;
    // Each build starts on a cleared output page.
    output->Clear();
    output->AppendLine(QStringLiteral("> Rebuild Checked Packages"));
    if (packages.isEmpty()) {
        output->AppendLine(QStringLiteral("Warning: no packages are checked."));
        return;
    }
    // Done before any file is touched, because the compiler reads the scripts as they are on disk.
    SaveModifiedDocumentsForBuild();

    TQNUccProjectContext project;
    // The compiler must exist. A root change stops the command here, before any backup.
    if (!TryGetCommandProjectContext(project, true))
        return;
    output->AppendLine(QStringLiteral("> Root dir: ") + project.RootDirectoryName);
    output->AppendLine(QStringLiteral("> System dir: ") + project.SystemDirectoryName);
    output->AppendLine(QStringLiteral("> UCC: ") + project.UccFileName);
    output->AppendLine(QStringLiteral("> INI: ") + project.IniFileName);
    // No package is touched unless the compiler can start: deleted for a run that never comes,
    // the packages would be missing from the game.
    if (!runner) {
        output->AppendLine(QStringLiteral("Error: UCC compiler runner is not available."));
        output->SetRunning(false);
        return;
    }
    QString reason;
    // Checked before the loop, so a compiler that cannot start leaves every package file
    // untouched.
    if (!runner->CanStart(project.UccFileName, project.SystemDirectoryName, reason)) {
        ShowBuildOutput();
        output->AppendLine(QStringLiteral("Error: the compiler could not be started: ") + reason + QStringLiteral("."));
        output->AppendLine(QStringLiteral("> No package was backed up or deleted."));
        output->AppendLine(QStringLiteral("> The settings key frmMain.UccLauncher in %1 names the command that runs "
                                          "ucc.exe (now \"%2\"); empty runs ucc.exe itself.")
                               .arg(QNSettingsFiles().WriteFileName, runner->Launcher()));
        return;
    }
    // Each checked package is backed up, then deleted. A package with no compiled file only logs
    // two skipped lines.
    for (const QString& name : packages) {
        const TQNUccBuildContext context = MakeBuildContext(project, name);
        output->AppendLine(QStringLiteral("> Checked package: ") + name);
        // Named before the delete, as found on disk, so that a restore gives back the same file.
        const QString package = GetUccPackageOutputFileName(context);
        // brNoPackageFile and brNothingDone fall through to the delete, which then reports its own
        // skip or does nothing.
        if (BackupUccPackageOutputFile(context) == brFailed) {
            // Without a copy the compiled package is not deleted: it stays as it was.
            output->AppendLine(QStringLiteral("Error: ") + package +
                               QStringLiteral(" was kept, since no backup of it could be made: ") + name +
                               QStringLiteral(" is not rebuilt."));
            continue;
        }
        // Only packages really deleted are recorded, with the name, the file as found and the
        // backup path. A start failure restores them, and HandleUccExit reports any the run left
        // missing.
        if (DeleteUccPackageOutputFiles(context))
            mPackagesDeletedForBuild.push_back({name, package, GetUccPackageBackupFileName(context)});
    }
    // Shows the deletions and the fresh backups on the Packages page.
    RefreshUccPackageList();

    // Kept for FindCompilerSourceFile. Relative names in diagnostics resolve against the working
    // directory, and scripts on unseen drives resolve against the root.
    mLastUccWorkingDirectoryName = project.SystemDirectoryName;
    mLastUccRootDirectoryName = project.RootDirectoryName;
    output->AppendLine(QStringLiteral("> Working dir: ") + project.SystemDirectoryName);
    if (!runner->Launcher().isEmpty())
        output->AppendLine(QStringLiteral("> Launcher: ") + runner->Launcher());
    // Marked running before Start. A failed start clears it here; the error event also clears it
    // when it fires.
    output->SetRunning(true);
    if (!runner->Start(project.UccFileName, {QStringLiteral("make")}, project.SystemDirectoryName)) {
        // Its error event has told why and restored what was deleted.
        output->AppendLine(NotStartedLine());
        output->SetRunning(false);
        return;
    }
    // Nothing the runner reports arrives before these lines: its events come from the event loop.
    if (runner->StartPriorityError().isEmpty())
        output->AppendLine(QStringLiteral("> UCC priority: ") + GetUccPriorityDisplayName(mSettings.UccPriority));
    else
        output->AppendLine(QStringLiteral("Warning: the system refused %1 priority for ucc.exe (%2); it runs at normal "
                                          "priority.")
                               .arg(GetUccPriorityDisplayName(mSettings.UccPriority), runner->StartPriorityError()));
    output->AppendLine(QStringLiteral("> Run: ucc.exe make"));
}

// Called before the project context is read, so a document saved through its save dialog is on
// disk for the compiler.
void TQNMainBuildController::SaveModifiedDocumentsForBuild()
{
    // Every modified document is offered, an untitled one through the save dialog; one that
    // stays unsaved (a cancelled dialog, a failed write) does not keep the others from being
    // saved, and is named: the compiler reads the file as it is on disk.
    QStringList notSaved;
    if (mEditor)
        mEditor->SaveAllDocuments(&notSaved);
    for (const QString& caption : notSaved)
        Output()->AppendLine(QStringLiteral("Warning: not saved: ") + caption);
}

// Can be called with no run, for example through the Stop Build shortcut. It then only logs the
// request and clears the running state.
void TQNMainBuildController::StopCurrentPackageBuild()
{
    TfraBuildOutput* output = Output();
    if (output)
        output->AppendLine(QStringLiteral("> Stop requested."));
    if (mUccCompiler) {
        // The run's exit event comes while it stops.
        const QScopedValueRollback<bool> stopping(bStoppingByUser, true);
        mUccCompiler->Stop();
    }
    if (output)
        output->SetRunning(false);
}

// ---- events -----------------------------------------------------------------------------------

void TQNMainBuildController::HandleUccOutput(const QString& AText)
{
    // Without an output frame the compiler's text is dropped.
    if (!Output())
        return;
    // The build output is brought forward unless the Packages tab is the current page.
    if (!OutputPageControl || OutputPageControl->currentWidget() != tsPackages)
        ShowBuildOutput();
    // Appended as raw text, not as lines, since a chunk from the process need not end at a line
    // break.
    Output()->AppendText(AText);
}

void TQNMainBuildController::HandleUccExit(std::uint32_t AExitCode)
{
    TfraBuildOutput* output = Output();
    if (!output)
        return;
    // The run is over: what it deleted stays deleted (a start failure has restored it already)
    // until a build writes it again or the user restores it.
    const std::vector<TQNDeletedPackage> deleted = std::exchange(mPackagesDeletedForBuild, {});
    // Both per-run values are taken and reset, so the next build starts without this run's
    // deletions or start failure.
    const bool bStartFailed = std::exchange(bBuildStartFailed, false);
    output->AppendLine(QString());
    // A start failure has no exit code of its own to show, nor has a run the user stopped: the
    // code of a killed process says nothing.
    if (bStartFailed)
        output->AppendLine(NotStartedLine());
    else if (bStoppingByUser)
        output->AppendLine(QStringLiteral("> Compiler stopped by the user."));
    else
        output->AppendLine(QStringLiteral("> ucc.exe exited with code ") + QString::number(AExitCode));
    // Printed after the exit line, as the summary of the compiler's diagnostics in the output.
    output->AppendUccDiagnosticsSummary();
    output->SetRunning(false);
    // After a start failure the packages were already restored by HandleUccError. While shutting
    // down, StopBuildForClose restores them instead of reporting.
    if (!bStartFailed && !bShuttingDown)
        ReportPackagesLeftDeleted(deleted);
}

// A package the compiler wrote again is skipped. Each one still missing gets a warning that names
// its backup and the restore button.
void TQNMainBuildController::ReportPackagesLeftDeleted(const std::vector<TQNDeletedPackage>& Deleted)
{
    TfraBuildOutput* output = Output();
    for (const TQNDeletedPackage& package : Deleted) {
        // PackageFileMissing compares in any case, so a package rewritten as ENGINE.U is not
        // reported for a deleted Engine.u.
        if (!PackageFileMissing(package))
            continue;
        const QFileInfo file(package.PackageFileName);
        // Past the run, so that it is never taken for one of the compiler's diagnostics. Both
        // files are in the System folder the build named: the names alone keep the line short.
        output->AppendLine(
            QStringLiteral("Warning: %1 is missing: this build deleted it and the compiler did not "
                           "write it again. To put it back from %2, select %3 on the Packages page "
                           "and click \"Restore selected backup\".")
                .arg(file.fileName(), QFileInfo(package.BackupFileName).fileName(), package.PackageName));
    }
    // What the run wrote, or left deleted, shows on the Packages page.
    RefreshUccPackageList();
}

// Sets bBuildStartFailed, so the exit event prints the not-started line and does not report
// packages as left deleted.
void TQNMainBuildController::HandleUccError(const QString& AMessage)
{
    ShowBuildOutput();
    TfraBuildOutput* output = Output();
    if (!output)
        return;
    output->AppendLine(QStringLiteral("Error: ") + AMessage);
    bBuildStartFailed = true;
    // Puts back at once every package this build deleted and that is still missing.
    RestorePackagesDeletedForBuild();
    output->SetRunning(false);
}

void TQNMainBuildController::RestorePackagesDeletedForBuild()
{
    // The list is taken, not copied, so the same packages are not reported again by HandleUccExit.
    RestoreMissingPackages(std::exchange(mPackagesDeletedForBuild, {}),
                           QStringLiteral("> The compiler could not be started: the packages deleted for this build "
                                          "are restored from their backups."));
}

// Missing means no file in the deleted file's folder matches its name in any case.
bool TQNMainBuildController::PackageFileMissing(const TQNDeletedPackage& Package)
{
    const QFileInfo file(Package.PackageFileName);
    // The compiler may write the package in another case than the deleted file had.
    return FindChildCaseInsensitive(file.absolutePath(), file.fileName()).isEmpty();
}

// Only packages still missing are restored, so a package the compiler already wrote is never
// overwritten by its older backup. With none missing, nothing is printed or refreshed.
void TQNMainBuildController::RestoreMissingPackages(const std::vector<TQNDeletedPackage>& Deleted,
                                                    const QString& AHeadline)
{
    std::vector<const TQNDeletedPackage*> missing;
    for (const TQNDeletedPackage& package : Deleted)
        if (PackageFileMissing(package))
            missing.push_back(&package);
    if (missing.empty())
        return;
    TfraBuildOutput* output = Output();
    if (output)
        output->AppendLine(AHeadline);
    for (const TQNDeletedPackage* package : missing) {
        QString error;
        const bool bRestored = QNTryCopyFileOver(package->BackupFileName, package->PackageFileName, error);
        // The copy is attempted even when no output frame exists; only the logging is skipped.
        if (!output)
            continue;
        if (bRestored)
            output->AppendLine(QStringLiteral("> Restore backup: ") + package->BackupFileName + QStringLiteral(" -> ") +
                               package->PackageFileName);
        else
            output->AppendLine(QStringLiteral("Error: could not restore package backup: ") + error);
    }
    // While shutting down, the list is not reloaded.
    if (!bShuttingDown)
        RefreshUccPackageList();
}

bool TQNMainBuildController::IsBuildRunning() const
{
    return mUccCompiler && mUccCompiler->Running();
}

// Does nothing when no run is active. Otherwise it stops ucc.exe and puts back every package the
// run deleted and the compiler had not written yet.
void TQNMainBuildController::StopBuildForClose()
{
    if (!IsBuildRunning())
        return;
    // Taken first: the run's exit event, which comes while it stops, has no package to name as
    // left deleted, since each comes back here.
    const std::vector<TQNDeletedPackage> deleted = std::exchange(mPackagesDeletedForBuild, {});
    if (TfraBuildOutput* output = Output())
        output->AppendLine(QStringLiteral("> Quarnel is closing: the compiler is stopped."));
    {
        // Marks the stop as the user's, so the exit event prints the stopped line, not the killed
        // process's code.
        const QScopedValueRollback<bool> stopping(bStoppingByUser, true);
        mUccCompiler->Stop();
    }
    RestoreMissingPackages(deleted, QStringLiteral("> The packages this build deleted are restored from their "
                                                   "backups, so that the game has them."));
}

void TQNMainBuildController::HandleBuildOutputSendInput(const QString& AText)
{
    TfraBuildOutput* output = Output();
    if (!output)
        return;
    // The text is echoed before sending, so a warning for a failed send follows it.
    output->AppendLine(QStringLiteral("> stdin: ") + AText);
    if (!mUccCompiler || !mUccCompiler->SendInput(AText))
        output->AppendLine(QStringLiteral("Warning: stdin is not available."));
}

// Opens a location the compiler named. A blank name does nothing.
void TQNMainBuildController::HandleBuildOutputOpenLocation(const QString& AFileName, int ALine, int AColumn)
{
    const QString name = AFileName.trimmed();
    if (name.isEmpty())
        return;
    // An empty result means no form of the name led to an existing file; the user is told instead.
    const QString file = FindCompilerSourceFile(name);
    if (file.isEmpty()) {
        if (Output())
            Output()->AppendLine(QStringLiteral("Warning: source file was not found: ") + AFileName);
        return;
    }
    if (mProject)
        mProject->OpenScriptFile(QNKeyPath(file), {.Line = std::max(1, ALine), .Column = std::max(1, AColumn)});
}

QString TQNMainBuildController::FindCompilerSourceFile(const QString& AName) const
{
    // The compiler runs under Windows rules: backslashes, any case, names relative to the
    // folder it was started in, and under wine drive letters that the prefix links to folders.
    if (FileExists(AName))
        return AName;
    QString file;
    // An absolute Unix path is resolved from the file system root, matching each part in any case.
    if (QDir::isAbsolutePath(AName)) {
        file = ResolvePathCaseInsensitive(QStringLiteral("/"), AName);
    } else if (QNHasDriveLetter(AName)) {
        // A drive letter is mapped through the wine prefix taken from the runner's environment. An
        // empty environment is used when there is no runner.
        const QString prefix = QNWinePrefix(mUccCompiler ? mUccCompiler->Environment() : QProcessEnvironment());
        file = QNResolveWineDrivePath(prefix, AName);
        // Every prefix wine makes links Z: to the file system's root: so it stays for a prefix
        // that cannot be found.
        if (!FileExists(file) && AName.at(0).toLower() == QLatin1Char('z'))
            file = ResolvePathCaseInsensitive(QStringLiteral("/"), AName.mid(2));
        // A drive this program cannot see into (another prefix, another machine): the game's
        // scripts are where the build found them.
        const QString tail = ScriptPathInPackage(AName);
        if (!FileExists(file) && !tail.isEmpty() && !mLastUccRootDirectoryName.isEmpty())
            file = ResolvePathCaseInsensitive(mLastUccRootDirectoryName, tail);
    } else if (!AName.startsWith(QStringLiteral("\\\\")) && !mLastUccWorkingDirectoryName.isEmpty()) {
        file = ResolvePathCaseInsensitive(mLastUccWorkingDirectoryName, AName);
    }
    // Every branch may give a name that does not exist, so the result is checked once more.
    return FileExists(file) ? file : QString();
}

void TQNMainBuildController::ConfigureBuildActions()
{
    if (actRebuildCheckedPackages) {
        actRebuildCheckedPackages->setText(QStringLiteral("Rebuild Checked Packages"));
        actRebuildCheckedPackages->setToolTip(
            QStringLiteral("Delete checked package .u files and compile via ucc.exe."));
        actRebuildCheckedPackages->setStatusTip(actRebuildCheckedPackages->toolTip());
        // The rebuild action is cleared of any shortcut.
        actRebuildCheckedPackages->setShortcut({});
        QObject::connect(actRebuildCheckedPackages, &QAction::triggered, this,
                         [this] { RunCheckedPackagesBuild(true); });
    }
    if (actStopBuild) {
        actStopBuild->setText(QStringLiteral("Stop Build"));
        actStopBuild->setToolTip(QStringLiteral("Stop the running ucc.exe process."));
        actStopBuild->setStatusTip(actStopBuild->toolTip());
        // Ctrl+Break: the Break key is Pause with Ctrl held.
        actStopBuild->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Pause));
        QObject::connect(actStopBuild, &QAction::triggered, this, [this] { StopCurrentPackageBuild(); });
    }
    // The rebuild action starts disabled until a package is checked.
    UpdateCheckedPackagesOnlyAvailability();
}

// ---- priority ---------------------------------------------------------------------------------

QString TQNMainBuildController::GetUccPriorityDisplayName(TQNUccProcessPriority APriority)
{
    // Any value other than the three named ones shows as Normal, matching the tag mapping in
    // mnuUccPriorityClick.
    switch (APriority) {
    case uppAboveNormal:
        return QStringLiteral("Above normal");
    case uppHigh:
        return QStringLiteral("High");
    case uppRealtime:
        return QStringLiteral("Real-time");
    default:
        return QStringLiteral("Normal");
    }
}

// The button caption and the menu's check marks both follow the saved setting, not the running
// process.
void TQNMainBuildController::UpdateUccPriorityUi()
{
    if (btnUccPriority)
        btnUccPriority->setText(QStringLiteral("UCC priority: ") + GetUccPriorityDisplayName(mSettings.UccPriority));
    if (!PopupUccPriority)
        return;
    for (QAction* action : PopupUccPriority->actions())
        action->setChecked(action->data().toInt() == int(mSettings.UccPriority));
}

// Check marks are synced, then the menu opens below the button's bottom-left corner.
void TQNMainBuildController::btnUccPriorityClick()
{
    UpdateUccPriorityUi();
    PopupUccPriority->popup(btnUccPriority->mapToGlobal(QPoint(0, btnUccPriority->height())));
}

void TQNMainBuildController::mnuUccPriorityClick(int ATag)
{
    // Tags 1 to 3 choose the higher priorities; any other tag, 0 included, gives normal.
    const TQNUccProcessPriority priority = ATag == 1   ? uppAboveNormal
                                           : ATag == 2 ? uppHigh
                                           : ATag == 3 ? uppRealtime
                                                       : uppNormal;
    // Choosing the current priority changes nothing but re-syncs the marks, which triggering the
    // action may have toggled.
    if (priority == mSettings.UccPriority) {
        UpdateUccPriorityUi();
        return;
    }
    // Real-time needs a confirmation. Any answer but Yes leaves the setting and re-syncs the menu.
    if (priority == uppRealtime &&
        QNPrompt(TQNPromptKind::Warning,
                 QStringLiteral(
                     "Real-time priority can make the whole desktop temporarily unresponsive.\nApply it to ucc.exe?"),
                 pbYes | pbNo) != pbYes) {
        UpdateUccPriorityUi();
        return;
    }
    ApplyUccPriority(priority, true);
}

// A runner exists whether or not it runs. Its refusal keeps the old setting and shows the error
// only when bShowError is set.
void TQNMainBuildController::ApplyUccPriority(TQNUccProcessPriority APriority, bool bShowError)
{
    TQNUccCompiler* runner = mUccCompiler.get();
    // Read before SetPriority, so the log line below appears only when a process was running at
    // the time of the change.
    const bool bWasRunning = runner && runner->Running();
    QString error;
    if (runner && !runner->SetPriority(APriority, error)) {
        if (bShowError)
            QNPrompt(TQNPromptKind::Error, QStringLiteral("Could not change the ucc.exe process priority:\n") + error);
        UpdateUccPriorityUi();
        return;
    }
    // Saved only after the runner accepted the priority, or when there is no runner. Later runs
    // start at this value.
    mSettings.UccPriority = APriority;
    UpdateUccPriorityUi();
    if (bWasRunning && Output())
        Output()->AppendLine(QStringLiteral("> UCC priority: ") + GetUccPriorityDisplayName(APriority));
}
