/*
 * A modal folder picker for a copy or move, with a folder tree on the left and the chosen folder's
 * sub-folders in a sortable list on the right, plus a typed path, back and forward history, New
 * Folder and Refresh. Execute resets the history, builds the roots from QDir::drives, selects the
 * initial folder or the first root, and runs the dialog; it returns the folder only when accepted
 * and still a directory. Every selection ends in SelectDirectoryPath, which walks the tree one
 * path component at a time and reads each folder's children on first need. SelectCurrentDirectory
 * then fills the path edit and the list and records the history. History moves set
 * bNavigatingHistory so that re-selecting a folder does not push it again.
 */
#include "uFrmSelectDirectory.h"

#include "ClassicMenuPainter.h"
#include "QNClassSourceFiles.h"
#include "QNDesignFont.h"
#include "QNException.h"
#include "QNInputQuery.h"
#include "QNModalRunner.h"
#include "QNPrompt.h"
#include "QNSortHeaderView.h"
#include "QNClassicListStyle.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <sys/stat.h>

#include <algorithm>

namespace {

constexpr int DirectoryClientWidth = 900;
constexpr int DirectoryClientHeight = 592;
constexpr int DirectoryMinimumWidth = 800;
constexpr int DirectoryMinimumHeight = 452;
constexpr int DirectoryFontPixels = 12;
constexpr int FolderTreeWidth = 300;
constexpr int SplitterWidth = 4;
constexpr int SplitterMinimum = 180;
constexpr int FolderIndent = 18;
constexpr int NodeHeight = 19;
constexpr int NameColumnWidth = 320;
constexpr int NameColumnMinimum = 140;
constexpr int TypeColumnWidth = 130;
constexpr int TypeColumnMinimum = 90;
constexpr int ModifiedColumnWidth = 170;
constexpr int ModifiedColumnMinimum = 120;
// Type and Modified columns and the list's margins, taken from the width left to Name.
constexpr int DirectoryFixedColumnsAllowance = 308;

// Item data keys: PathRole holds a folder's full normalised path on the rows of both trees,
// LoadedRole tells whether a tree node's children were read, and the two icon roles hold the icons
// swapped on expand and collapse.
enum TDirectoryRole { PathRole = Qt::UserRole, LoadedRole, OpenIconRole, ClosedIconRole };
enum TContentColumn { NameColumn, TypeColumn, ModifiedColumn };

const QString FolderTypeText = QStringLiteral("File folder");

// Folder names compare as the file system compares them.
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity PathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity PathCase = Qt::CaseSensitive;
#endif

// With the platform rule, "C:/Data" and "c:/data" are the same path on Windows and different
// elsewhere.
bool SamePath(const QString& A, const QString& B)
{
    return A.compare(B, PathCase) == 0;
}

bool IsDirectory(const QString& APath)
{
    // An empty path is rejected without asking the file system.
    return !APath.isEmpty() && QFileInfo(APath).isDir();
}

QString JoinPath(const QString& AFolder, const QString& AName)
{
    // Roots such as "/" and "C:/" already end in a slash, so "/" + "usr" gives "/usr", while
    // "/usr" + "lib" gives "/usr/lib".
    return AFolder.endsWith(QLatin1Char('/')) ? AFolder + AName : AFolder + QLatin1Char('/') + AName;
}

// The root of a normalised path: "/" here, a drive ("C:/") or a share ("//server/share") there.
QString RootOf(const QString& APath)
{
    // For "//srv/share/dir" the server's slash is at 5 and the share's at 11, giving
    // "//srv/share"; a path with no slash after the share, such as "//srv/share", is returned
    // whole.
    if (APath.startsWith(QLatin1String("//"))) {
        const qsizetype server = APath.indexOf(QLatin1Char('/'), 2);
        const qsizetype share = server < 0 ? -1 : APath.indexOf(QLatin1Char('/'), server + 1);
        return share < 0 ? APath : APath.left(share);
    }
    // "C:/x" gives "C:/"; any path without a drive or share prefix falls back to "/".
    if (APath.size() >= 2 && APath.at(1) == QLatin1Char(':'))
        return APath.left(2) + QLatin1Char('/');
    return QStringLiteral("/");
}

// The sub-folder names of a folder, hidden ones too, sorted without regard to case.
QStringList SubfolderNames(const QString& ADirectoryName)
{
    QStringList names = QDir(ADirectoryName).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // The case-blind order decides first and an exact comparison breaks ties, so "B", "a", "A"
    // become "A", "a", "B", and names equal but for case end up next to each other.
    std::sort(names.begin(), names.end(), [](const QString& A, const QString& B) {
        const int folded = A.compare(B, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : A < B;
    });
    // Drops neighbours that SamePath counts as one name; on a case-insensitive platform these are
    // names differing only in case, which the tie-break sort placed side by side.
    names.erase(std::unique(names.begin(), names.end(), SamePath), names.end());
    return names;
}

bool IsValidFolderName(const QString& AName)
{
    // Rejects empty names, "." and "..", and any name holding one of the listed characters, on
    // every platform.
    if (AName.isEmpty() || AName == QLatin1String(".") || AName == QLatin1String(".."))
        return false;
    for (QChar c : AName)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            return false;
    return true;
}

} // namespace

// A row of the contents list, ordered by the header's sort column: folders before other rows
// and rows with a known time before the others, in both directions.
class TfrmSelectDirectory::TContentItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    QDateTime Modified;
    bool bModifiedAvailable = false;
    bool bDirectory = true;

    bool operator<(const QTreeWidgetItem& Other) const override
    {
        // The list holds only TContentItem rows, because LoadDirectoryContents creates no other
        // kind.
        const auto& other = static_cast<const TContentItem&>(Other);
        const auto* header = treeWidget() ? qobject_cast<TQNSortHeaderView*>(treeWidget()->header()) : nullptr;
        // Without the sort header the order is taken as ascending by name.
        const bool bAscending = !header || header->SortOrder() == Qt::AscendingOrder;
        // The sorter swaps the operands for a descending sort; these two keep their place.
        if (bDirectory != other.bDirectory)
            return bAscending ? bDirectory : !bDirectory;
        const int column = header ? header->SortColumn() : NameColumn;
        const int byName = text(NameColumn).compare(other.text(NameColumn), Qt::CaseInsensitive);
        // Equal types fall back to the case-blind name order.
        if (column == TypeColumn) {
            const int byType = text(TypeColumn).compare(other.text(TypeColumn), Qt::CaseInsensitive);
            return byType != 0 ? byType < 0 : byName < 0;
        }
        if (column == ModifiedColumn) {
            // Rows without a time use the same swap-aware trick as folders, so they stay after the
            // rows with a time in both directions.
            if (bModifiedAvailable != other.bModifiedAvailable)
                return bAscending ? bModifiedAvailable : !bModifiedAvailable;
            // Equal times fall through to the name order.
            if (bModifiedAvailable && Modified != other.Modified)
                return Modified < other.Modified;
        }
        // Names that differ only in case compare as equal, so neither row is less than the other.
        return byName < 0;
    }
};

TfrmSelectDirectory::TfrmSelectDirectory(QWidget* AOwner) : QDialog(AOwner)
{
    // Created before the controls because AddFolderNode takes its icons from it; it has no QObject
    // parent, so the destructor deletes it.
    mIconProvider = new QFileIconProvider;
    CreateControls();
    UpdateNavigationButtons();
    UpdateButtons();
    UpdateSummary();
    // The Update calls touch the buttons and labels, so they must run after CreateControls.
    UpdateColumnWidths();
}

TfrmSelectDirectory::~TfrmSelectDirectory()
{
    delete mIconProvider;
}

void TfrmSelectDirectory::CreateControls()
{
    setObjectName(QStringLiteral("frmSelectDirectory"));
    setWindowTitle(QStringLiteral("Select Destination Folder"));
    QFont font = QNDesignFont(QStringLiteral("Segoe UI"), DirectoryFontPixels);
    setFont(font);

    // Navigation buttons start disabled and are enabled by UpdateNavigationButtons once the
    // history holds earlier or later entries.
    const auto makeNavigationButton = [this](const QString& Name, const QString& Text, const QString& Hint) {
        auto* button = new QToolButton(this);
        button->setObjectName(Name);
        button->setText(Text);
        button->setToolTip(Hint);
        button->setAutoRaise(true);
        button->setEnabled(false);
        return button;
    };
    btnNavigateBack = makeNavigationButton(QStringLiteral("btnNavigateBack"), QStringLiteral("<< Back"),
                                           QStringLiteral("Go back to the previous folder."));
    btnNavigateBackDropDown = makeNavigationButton(QStringLiteral("btnNavigateBackDropDown"), QStringLiteral("▼"),
                                                   QStringLiteral("Show previous folders."));
    btnNavigateForward = makeNavigationButton(QStringLiteral("btnNavigateForward"), QStringLiteral("Forward >>"),
                                              QStringLiteral("Go forward to the next folder."));
    btnNavigateForwardDropDown = makeNavigationButton(QStringLiteral("btnNavigateForwardDropDown"), QStringLiteral("▼"),
                                                      QStringLiteral("Show next folders."));
    lblPath = new QLabel(QStringLiteral("Folder:"), this);
    edtPath = new QLineEdit(this);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    lblPath->setBuddy(edtPath);
    // The filter catches Enter in the path edit; see eventFilter.
    edtPath->installEventFilter(this);

    splMain = new QSplitter(Qt::Horizontal, this);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->setHandleWidth(SplitterWidth);
    splMain->setChildrenCollapsible(false);

    tvDirectories = new QTreeWidget(splMain);
    tvDirectories->setObjectName(QStringLiteral("tvDirectories"));
    tvDirectories->setColumnCount(1);
    tvDirectories->setHeaderLabels({QStringLiteral("Folders")});
    QNClassicListSetupTree(tvDirectories, false);
    tvDirectories->setIndentation(FolderIndent);
    tvDirectories->setRootIsDecorated(true);
    tvDirectories->setExpandsOnDoubleClick(true);
    tvDirectories->setUniformRowHeights(true);
    tvDirectories->setMinimumWidth(SplitterMinimum);
    tvDirectories->header()->setStretchLastSection(false);

    pnlContents = new QWidget(splMain);
    pnlContents->setObjectName(QStringLiteral("pnlContents"));
    pnlContents->setMinimumWidth(SplitterMinimum);
    auto* contentsLayout = new QVBoxLayout(pnlContents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    tvContents = new QTreeWidget(pnlContents);
    tvContents->setObjectName(QStringLiteral("tvContents"));
    // The sort header is installed before the columns are set up; its SortRequested signal drives
    // SortContents and its column and order feed TContentItem's comparison.
    auto* header = new TQNSortHeaderView(tvContents);
    header->setStretchLastSection(false);
    tvContents->setHeader(header);
    tvContents->setColumnCount(3);
    tvContents->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Modified")});
    QNClassicListSetupTree(tvContents, true);
    tvContents->setUniformRowHeights(true);
    header->setMinimumSectionSize(TypeColumnMinimum);
    header->resizeSection(NameColumn, NameColumnWidth);
    header->resizeSection(TypeColumn, TypeColumnWidth);
    header->resizeSection(ModifiedColumn, ModifiedColumnWidth);
    header->SetSort(NameColumn, Qt::AscendingOrder);
    contentsLayout->addWidget(tvContents);
    splMain->addWidget(tvDirectories);
    splMain->addWidget(pnlContents);
    splMain->setStretchFactor(0, 0);
    splMain->setStretchFactor(1, 1);
    // Gives the folder tree 300 pixels and the list the remaining 600 of the 900-pixel client
    // width; only the list stretches when the window grows.
    splMain->setSizes({FolderTreeWidth, DirectoryClientWidth - FolderTreeWidth});

    lblInfo = new QLabel(QStringLiteral("No folder selected"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    btnNewFolder = new QPushButton(QStringLiteral("New Folder..."), this);
    btnRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    btnSelect = new QPushButton(QStringLiteral("Copy 0 files to this directory"), this);
    // Enter anywhere but the path edit presses Select; the other buttons are kept from becoming
    // default when they take focus.
    btnSelect->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* button : {btnNewFolder, btnRefresh, btnCancel})
        button->setAutoDefault(false);

    PopupNavigateBack = new QMenu(this);
    PopupNavigateForward = new QMenu(this);
    mBackPopupPainter = new TClassicMenuPainter(this);
    mBackPopupPainter->SetMenu(PopupNavigateBack);
    mForwardPopupPainter = new TClassicMenuPainter(this);
    mForwardPopupPainter->SetMenu(PopupNavigateForward);

    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    for (QWidget* widget :
         {static_cast<QWidget*>(btnNavigateBack), static_cast<QWidget*>(btnNavigateBackDropDown),
          static_cast<QWidget*>(btnNavigateForward), static_cast<QWidget*>(btnNavigateForwardDropDown)})
        top->addWidget(widget);
    top->addSpacing(8);
    top->addWidget(lblPath);
    top->addWidget(edtPath, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblInfo, 1);
    bottom->addWidget(btnNewFolder);
    bottom->addWidget(btnRefresh);
    bottom->addSpacing(12);
    bottom->addWidget(btnSelect);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splMain, 1);
    layout->addLayout(bottom);

    setMinimumSize(DirectoryMinimumWidth, DirectoryMinimumHeight);
    resize(DirectoryClientWidth, DirectoryClientHeight);

    connect(btnNavigateBack, &QToolButton::clicked, this, [this] { NavigateBack(); });
    connect(btnNavigateForward, &QToolButton::clicked, this, [this] { NavigateForward(); });
    connect(btnNavigateBackDropDown, &QToolButton::clicked, this,
            [this] { ShowNavigationPopup(PopupNavigateBack, btnNavigateBackDropDown, true); });
    connect(btnNavigateForwardDropDown, &QToolButton::clicked, this,
            [this] { ShowNavigationPopup(PopupNavigateForward, btnNavigateForwardDropDown, false); });
    connect(btnNewFolder, &QPushButton::clicked, this, [this] { CreateNewFolder(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { RefreshDirectory(); });
    // The typed path is applied first, so a changed but invalid path shows a warning instead of
    // closing the dialog.
    connect(btnSelect, &QPushButton::clicked, this, [this] {
        if (ApplyPathEdit())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvDirectories, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* Current) { SelectCurrentDirectory(Current); });
    // Children are read on the first expansion only, after which the node shows its open icon.
    connect(tvDirectories, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* Item) {
        LoadDirectoryChildren(Item, false);
        Item->setIcon(0, Item->data(0, OpenIconRole).value<QIcon>());
    });
    connect(tvDirectories, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* Item) { Item->setIcon(0, Item->data(0, ClosedIconRole).value<QIcon>()); });
    // A double click on a folder row opens it in the tree by its stored path, which selects it
    // there too.
    connect(tvContents, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* Item) {
        const auto* row = static_cast<TContentItem*>(Item);
        if (row && row->bDirectory)
            SelectDirectoryPath(row->data(NameColumn, PathRole).toString());
    });
    connect(header, &TQNSortHeaderView::SortRequested, this, [this] { SortContents(); });
}

QString TfrmSelectDirectory::NormalizeDirectoryName(const QString& ADirectoryName)
{
    // Blank input gives an empty string; otherwise the path is made absolute against the current
    // directory and cleaned, so "  sub\..\x " with the current directory "/home/u" becomes
    // "/home/u/x".
    QString path = ADirectoryName.trimmed();
    if (path.isEmpty())
        return {};
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

bool TfrmSelectDirectory::Execute(const QString& ACaption, const QString& AInitialDirectoryName,
                                  TQNDirectorySelectionOperation AOperation, int AFileCount,
                                  QString& ASelectedDirectoryName)
{
    // Cleared first, so every false return leaves the output empty.
    ASelectedDirectoryName.clear();
    setWindowTitle(ACaption);
    mSelectionOperation = AOperation;
    // A negative count is treated as 0, which keeps Select disabled.
    mSelectionFileCount = std::max(0, AFileCount);
    mDirectoryHistory.clear();
    mDirectoryHistoryIndex = -1;
    UpdateNavigationButtons();
    UpdateButtons();
    BuildDriveTree();
    // When the initial folder cannot be reached, the first root becomes current; setCurrentItem
    // selects it through currentItemChanged, and the explicit call covers the case where it was
    // current already and no signal fired.
    if (!SelectDirectoryPath(NormalizeDirectoryName(AInitialDirectoryName))) {
        if (QTreeWidgetItem* first = tvDirectories->topLevelItem(0)) {
            tvDirectories->setCurrentItem(first);
            if (!SamePath(mSelectedDirectoryName, first->data(0, PathRole).toString()))
                SelectCurrentDirectory(first);
        }
    }
    const int result = QNRunModal(*this);
    // The folder is checked again because it may have been removed while the dialog was open.
    if (result != QDialog::Accepted || !IsSelectedDirectoryValid())
        return false;
    ASelectedDirectoryName = mSelectedDirectoryName;
    return true;
}

void TfrmSelectDirectory::BuildDriveTree()
{
    tvDirectories->clear();
    // Each drive root becomes a top-level node whose display text is its normalised path.
    for (const QFileInfo& drive : QDir::drives()) {
        const QString path = NormalizeDirectoryName(drive.absoluteFilePath());
        AddFolderNode(nullptr, path, path);
    }
}

QTreeWidgetItem* TfrmSelectDirectory::AddFolderNode(QTreeWidgetItem* AParent, const QString& APathName,
                                                    const QString& ADisplayName)
{
    // New nodes are marked unread; their children are read on first expansion or when
    // SelectDirectoryPath walks through them.
    auto* item = AParent ? new QTreeWidgetItem(AParent) : new QTreeWidgetItem(tvDirectories);
    item->setText(0, ADisplayName);
    item->setData(0, PathRole, APathName);
    item->setData(0, LoadedRole, false);
    item->setSizeHint(0, QSize(0, NodeHeight));
    // Roots show their own icon; other folders the folder icon, open while expanded.
    const QIcon closed =
        AParent ? mIconProvider->icon(QAbstractFileIconProvider::Folder) : mIconProvider->icon(QFileInfo(APathName));
    const QIcon open = AParent ? style()->standardIcon(QStyle::SP_DirOpenIcon) : closed;
    item->setData(0, ClosedIconRole, closed);
    item->setData(0, OpenIconRole, open);
    item->setIcon(0, closed);
    // An expand button before the folder is read.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TfrmSelectDirectory::LoadDirectoryChildren(QTreeWidgetItem* ANode, bool bForceReload)
{
    // An already read node is left alone unless a reload is forced, and a forced reload deletes
    // the old children before reading again.
    if (!ANode || (ANode->data(0, LoadedRole).toBool() && !bForceReload))
        return;
    tvDirectories->setUpdatesEnabled(false);
    if (bForceReload)
        qDeleteAll(ANode->takeChildren());
    const QString path = ANode->data(0, PathRole).toString();
    const QStringList names = SubfolderNames(path);
    for (const QString& name : names)
        AddFolderNode(ANode, JoinPath(path, name), name);
    ANode->setData(0, LoadedRole, true);
    // A folder with no sub-folders loses its expand button.
    ANode->setChildIndicatorPolicy(names.isEmpty() ? QTreeWidgetItem::DontShowIndicator
                                                   : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    tvDirectories->setUpdatesEnabled(true);
}

void TfrmSelectDirectory::LoadDirectoryContents(const QString& ADirectoryName)
{
    // The count is reset first, so a folder that no longer exists shows an empty list and "0
    // folders".
    mDirectoryCount = 0;
    tvContents->setUpdatesEnabled(false);
    tvContents->clear();
    if (IsDirectory(ADirectoryName)) {
        const QStringList names = SubfolderNames(ADirectoryName);
        const QIcon icon = mIconProvider->icon(QAbstractFileIconProvider::Folder);
        const QLocale locale = QLocale::system();
        for (const QString& name : names) {
            const QString path = JoinPath(ADirectoryName, name);
            auto* row = new TContentItem(tvContents);
            row->setText(NameColumn, name);
            row->setText(TypeColumn, FolderTypeText);
            row->setData(NameColumn, PathRole, path);
            row->setIcon(NameColumn, icon);
            row->setSizeHint(NameColumn, QSize(0, NodeHeight));
            const QDateTime modified = QFileInfo(path).lastModified();
            // An invalid time leaves the Modified column blank and sorts the row after those with
            // a time.
            row->bModifiedAvailable = modified.isValid();
            if (row->bModifiedAvailable) {
                row->Modified = modified;
                row->setText(ModifiedColumn, locale.toString(modified, QLocale::ShortFormat));
            }
        }
        mDirectoryCount = static_cast<int>(names.size());
    }
    tvContents->setUpdatesEnabled(true);
    // Re-applies the header's current column and order to the new rows.
    SortContents();
    UpdateSummary();
}

void TfrmSelectDirectory::SortContents()
{
    // The header set in CreateControls is always a TQNSortHeaderView.
    const auto* header = static_cast<TQNSortHeaderView*>(tvContents->header());
    tvContents->sortItems(header->SortColumn(), header->SortOrder());
}

void TfrmSelectDirectory::SelectCurrentDirectory(QTreeWidgetItem* ANode)
{
    // No current node clears the selection, the path edit and the list, so Select, New Folder and
    // Refresh turn disabled.
    if (!ANode) {
        mSelectedDirectoryName.clear();
        edtPath->clear();
        tvContents->clear();
        mDirectoryCount = 0;
        UpdateButtons();
        UpdateSummary();
        return;
    }
    mSelectedDirectoryName = NormalizeDirectoryName(ANode->data(0, PathRole).toString());
    edtPath->setText(QDir::toNativeSeparators(mSelectedDirectoryName));
    LoadDirectoryContents(mSelectedDirectoryName);
    // History is skipped while NavigateToHistoryIndex is moving through it.
    AddDirectoryToHistory(mSelectedDirectoryName);
    UpdateNavigationButtons();
    UpdateButtons();
}

bool TfrmSelectDirectory::SelectDirectoryPath(const QString& ADirectoryName)
{
    const QString target = NormalizeDirectoryName(ADirectoryName);
    if (!IsDirectory(target))
        return false;
    const QString root = RootOf(target);
    QTreeWidgetItem* node = nullptr;
    for (int i = 0; i < tvDirectories->topLevelItemCount() && !node; ++i)
        if (SamePath(tvDirectories->topLevelItem(i)->data(0, PathRole).toString(), root))
            node = tvDirectories->topLevelItem(i);
    // A root missing from the tree, such as a network share not listed among the drives, is added
    // as a new top-level node.
    if (!node && IsDirectory(root)) {
        const QString name = QFileInfo(root).fileName();
        // The file name of "/" or "C:/" is empty, so the path itself becomes the display text.
        node = AddFolderNode(nullptr, root, name.isEmpty() ? root : name);
    }
    if (!node)
        return false;

    QString path = root;
    // For "/home/u/x" under the root "/", the components are "home", "u" and "x", matched in turn
    // against child paths "/home", "/home/u" and "/home/u/x".
    for (const QString& component : target.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        LoadDirectoryChildren(node, false);
        node->setExpanded(true);
        path = JoinPath(path, component);
        QTreeWidgetItem* child = nullptr;
        for (int i = 0; i < node->childCount() && !child; ++i)
            if (SamePath(node->child(i)->data(0, PathRole).toString(), path))
                child = node->child(i);
        // A component missing from the tree fails the walk; the nodes passed so far stay loaded
        // and expanded and the current node is unchanged.
        if (!child)
            return false;
        node = child;
    }
    // Making the node current selects it through currentItemChanged; the explicit call below only
    // runs when that did not already set this path.
    tvDirectories->setCurrentItem(node);
    tvDirectories->scrollToItem(node, QAbstractItemView::PositionAtCenter);
    if (!SamePath(mSelectedDirectoryName, target))
        SelectCurrentDirectory(node);
    return true;
}

void TfrmSelectDirectory::AddDirectoryToHistory(const QString& ADirectoryName)
{
    // Moving through the history must not cut off the entries ahead of the current one.
    if (bNavigatingHistory)
        return;
    const QString folder = NormalizeDirectoryName(ADirectoryName);
    if (folder.isEmpty())
        return;
    // Re-selecting the current entry adds no duplicate.
    if (mDirectoryHistoryIndex >= 0 && mDirectoryHistoryIndex < mDirectoryHistory.size() &&
        SamePath(mDirectoryHistory.at(mDirectoryHistoryIndex), folder))
        return;
    // Drops the forward entries: [A, B, C] at index 0, then selecting D, gives [A, D] at index 1.
    mDirectoryHistory.erase(mDirectoryHistory.begin() + (mDirectoryHistoryIndex + 1), mDirectoryHistory.end());
    mDirectoryHistory.append(folder);
    mDirectoryHistoryIndex = static_cast<int>(mDirectoryHistory.size()) - 1;
    // Past the cap the oldest entries go, and the index moves down with them.
    while (mDirectoryHistory.size() > MaxHistoryEntries) {
        mDirectoryHistory.removeFirst();
        --mDirectoryHistoryIndex;
    }
}

void TfrmSelectDirectory::UpdateNavigationButtons()
{
    const bool bBack = mDirectoryHistoryIndex > 0;
    const bool bForward =
        mDirectoryHistoryIndex >= 0 && mDirectoryHistoryIndex < static_cast<int>(mDirectoryHistory.size()) - 1;
    btnNavigateBack->setEnabled(bBack);
    btnNavigateBackDropDown->setEnabled(bBack);
    btnNavigateForward->setEnabled(bForward);
    btnNavigateForwardDropDown->setEnabled(bForward);
}

void TfrmSelectDirectory::NavigateToHistoryIndex(int AHistoryIndex)
{
    if (AHistoryIndex < 0 || AHistoryIndex >= mDirectoryHistory.size())
        return;
    const QString folder = mDirectoryHistory.at(AHistoryIndex);
    bool bOpened = false;
    QString errorText;
    // The flag is set only around the selection, and exceptions are caught so that it is always
    // reset.
    bNavigatingHistory = true;
    try {
        bOpened = SelectDirectoryPath(folder);
    } catch (const std::exception& Error) {
        errorText = QNExceptionText(Error);
    }
    bNavigatingHistory = false;
    // The index moves only when the folder opened; a folder that failed is taken out of the
    // history.
    if (bOpened) {
        mDirectoryHistoryIndex = AHistoryIndex;
    } else {
        mDirectoryHistory.removeAt(AHistoryIndex);
        // Keeps the index on the same entry: [A, B, C] at index 2 with A failing becomes [B, C] at
        // index 1, still C; the min keeps it in range when the last entry is removed.
        int index = mDirectoryHistoryIndex;
        if (AHistoryIndex < index)
            --index;
        mDirectoryHistoryIndex = std::min(index, static_cast<int>(mDirectoryHistory.size()) - 1);
        if (!errorText.isEmpty())
            QNPrompt(TQNPromptKind::Error,
                     QStringLiteral("The folder could not be opened and was removed from the navigation history:\n") +
                         folder + QStringLiteral("\n\n") + errorText);
        else
            QNPrompt(
                TQNPromptKind::Warning,
                QStringLiteral("The folder is no longer available and was removed from the navigation history:\n") +
                    folder);
    }
    UpdateNavigationButtons();
}

void TfrmSelectDirectory::NavigateBack()
{
    if (mDirectoryHistoryIndex > 0)
        NavigateToHistoryIndex(mDirectoryHistoryIndex - 1);
}

void TfrmSelectDirectory::NavigateForward()
{
    if (mDirectoryHistoryIndex >= 0 && mDirectoryHistoryIndex + 1 < mDirectoryHistory.size())
        NavigateToHistoryIndex(mDirectoryHistoryIndex + 1);
}

void TfrmSelectDirectory::BuildNavigationPopup(QMenu* AMenu, bool bBack)
{
    if (!AMenu)
        return;
    AMenu->clear();
    const int step = bBack ? -1 : 1;
    int count = 0;
    // Back lists the older entries nearest first and forward the newer ones, at most
    // MaxHistoryMenuItems of each; the captured indexes stay valid because the menu is rebuilt
    // each time it opens.
    for (int index = mDirectoryHistoryIndex + step;
         index >= 0 && index < mDirectoryHistory.size() && count < MaxHistoryMenuItems; index += step, ++count) {
        QAction* action = AMenu->addAction(QNMenuCaptionOf(mDirectoryHistory.at(index)));
        connect(action, &QAction::triggered, this, [this, index] { NavigateToHistoryIndex(index); });
    }
}

void TfrmSelectDirectory::ShowNavigationPopup(QMenu* AMenu, QToolButton* AButton, bool bBack)
{
    BuildNavigationPopup(AMenu, bBack);
    // With no entries in that direction the menu is not shown at all.
    if (AMenu->isEmpty())
        return;
    (bBack ? mBackPopupPainter : mForwardPopupPainter)->Apply();
    AMenu->popup(AButton->mapToGlobal(AButton->rect().bottomLeft()));
}

bool TfrmSelectDirectory::ApplyPathEdit()
{
    // The edit shows native separators; normalising turns them back into the form kept in
    // mSelectedDirectoryName.
    const QString typed = NormalizeDirectoryName(edtPath->text());
    // The typed path names the current folder and it still exists, so nothing needs selecting
    // again.
    if (!typed.isEmpty() && SamePath(typed, mSelectedDirectoryName) && IsDirectory(mSelectedDirectoryName))
        return true;
    if (SelectDirectoryPath(edtPath->text()))
        return true;
    QNPrompt(TQNPromptKind::Warning, QStringLiteral("The specified folder does not exist or cannot be opened."));
    return false;
}

void TfrmSelectDirectory::CreateNewFolder()
{
    // Applying the typed path first means the new folder is made in the folder the edit shows.
    if (!ApplyPathEdit())
        return;
    QString name = QStringLiteral("New Folder");
    if (!QNInputQuery(QStringLiteral("Create Folder"), QStringLiteral("Folder name:"), name))
        return;
    name = name.trimmed();
    if (!IsValidFolderName(name)) {
        QNPrompt(TQNPromptKind::Warning, QStringLiteral("The folder name contains invalid characters."));
        return;
    }
    const QString folder = JoinPath(mSelectedDirectoryName, name);
    if (IsDirectory(folder)) {
        QNPrompt(TQNPromptKind::Information, QStringLiteral("A folder with this name already exists."));
        return;
    }
    // The mode 0777 is reduced by the process umask; on failure errno is read before anything else
    // can change it.
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0) {
        QNPrompt(TQNPromptKind::Error,
                 QStringLiteral("Could not create the folder:\n") + QNFileErrorText(errno, folder));
        return;
    }
    // After ApplyPathEdit the current tree node is the selected folder; it is reloaded so the new
    // child exists before SelectDirectoryPath walks into it and records it in the history.
    LoadDirectoryChildren(tvDirectories->currentItem(), true);
    LoadDirectoryContents(mSelectedDirectoryName);
    SelectDirectoryPath(folder);
}

void TfrmSelectDirectory::RefreshDirectory()
{
    if (!ApplyPathEdit())
        return;
    LoadDirectoryChildren(tvDirectories->currentItem(), true);
    LoadDirectoryContents(mSelectedDirectoryName);
}

bool TfrmSelectDirectory::IsSelectedDirectoryValid() const
{
    return IsDirectory(mSelectedDirectoryName);
}

void TfrmSelectDirectory::UpdateButtons()
{
    const bool bValid = IsSelectedDirectoryValid();
    // Select needs an existing folder and at least one file.
    btnSelect->setEnabled(bValid && mSelectionFileCount > 0);
    // dsoMove with 1 gives "Move 1 file to this directory"; any other operation with 3 gives "Copy
    // 3 files to this directory".
    const QString caption = QStringLiteral("%1 %2 %3 to this directory")
                                .arg(mSelectionOperation == dsoMove ? QStringLiteral("Move") : QStringLiteral("Copy"))
                                .arg(mSelectionFileCount)
                                .arg(mSelectionFileCount == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    btnSelect->setText(caption);
    btnSelect->setToolTip(bValid ? caption + QStringLiteral(":\n") + QDir::toNativeSeparators(mSelectedDirectoryName)
                                 : QStringLiteral("Select a destination directory first."));
    btnNewFolder->setEnabled(bValid);
    btnRefresh->setEnabled(bValid);
    UpdateSummary();
}

void TfrmSelectDirectory::UpdateSummary()
{
    // Counts only folders, because the list holds only sub-folders.
    lblInfo->setText(mSelectedDirectoryName.isEmpty() ? QStringLiteral("No folder selected")
                                                      : QStringLiteral("%1 folders").arg(mDirectoryCount));
}

void TfrmSelectDirectory::UpdateColumnWidths()
{
    // The single folder column fills the tree's visible width.
    tvDirectories->header()->resizeSection(0, tvDirectories->viewport()->width());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QHeaderView* header = tvContents->header();
    header->resizeSection(TypeColumn, TypeColumnWidth);
    header->resizeSection(ModifiedColumn, ModifiedColumnWidth);
    // Name takes what is left: with the list panel 600 wide and a 16-pixel scroll bar it gets 600
    // - 16 - 308 = 276, and never less than 140.
    header->resizeSection(
        NameColumn, std::max(NameColumnMinimum, pnlContents->width() - scrollBar - DirectoryFixedColumnsAllowance));
}

bool TfrmSelectDirectory::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtPath && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        // Enter applies the typed path; it does not also accept the dialog.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ApplyPathEdit();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmSelectDirectory::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    // Column widths follow every size change.
    UpdateColumnWidths();
}

void TfrmSelectDirectory::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    UpdateColumnWidths();
    // Centring before the dialog had its size put the folder anywhere.
    if (QTreeWidgetItem* current = tvDirectories->currentItem())
        tvDirectories->scrollToItem(current, QAbstractItemView::PositionAtCenter);
}
