#pragma once
// The modal "Select Destination Folder" dialog of a copy or move of class source files: the
// drives and folders as a tree, the sub-folders of the selected folder in a sortable list, an
// editable path box ("/" and "\" both separate folders), Back and Forward through the folders
// visited in this run of the dialog (at most 100, with drop-down lists of the nearest 20), New
// Folder and Refresh. The select button names the operation and the number of files.
//
// Folders are read lazily: only expanded folders and the folders on the way to an opened path are
// listed. Paths that do not exist or cannot be listed never fail loudly: opening them is refused
// with a warning and listing them gives nothing. Folder names are compared the way the file
// system compares them (with regard to case on Linux). Runs through QNRunModal; New Folder asks
// through QNInputQuery; messages go through QNPrompt. UI thread only.

#include <QDialog>
#include <QStringList>

class QFileIconProvider;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TClassicMenuPainter;

enum TQNDirectorySelectionOperation { dsoCopy, dsoMove };

class TfrmSelectDirectory : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxHistoryEntries = 100;
    static constexpr int MaxHistoryMenuItems = 20;

    explicit TfrmSelectDirectory(QWidget* AOwner = nullptr);
    ~TfrmSelectDirectory() override;

    // Runs the dialog modally, starting at the initial folder (the first root when it cannot be
    // opened). True with the chosen folder when the user accepted and the folder still exists.
    bool Execute(const QString& ACaption, const QString& AInitialDirectoryName,
                 TQNDirectorySelectionOperation AOperation, int AFileCount, QString& ASelectedDirectoryName);

    // Trimmed, absolute and clean, without a trailing separator except for a root; empty stays
    // empty.
    static QString NormalizeDirectoryName(const QString& ADirectoryName);

    // Opens the folder in the tree (listing the folders on the way) and makes it current. False
    // when it does not exist or cannot be reached.
    bool SelectDirectoryPath(const QString& ADirectoryName);
    // Opens the path box's folder unless it is the current one; a warning and false when it
    // cannot be opened.
    bool ApplyPathEdit();
    void NavigateBack();
    void NavigateForward();
    // Opens the history entry; an entry that cannot be opened is dropped with a message.
    void NavigateToHistoryIndex(int AHistoryIndex);
    // Fills the menu with the folders before (bBack) or after the current one, nearest first.
    void BuildNavigationPopup(QMenu* AMenu, bool bBack);
    void CreateNewFolder();
    void RefreshDirectory();
    // Enables the select, New Folder and Refresh buttons for the selected folder as it is on
    // disk now, and names the operation and file count on the select button.
    void UpdateButtons();

    const QStringList& DirectoryHistory() const { return mDirectoryHistory; }
    int DirectoryHistoryIndex() const { return mDirectoryHistoryIndex; }
    const QString& SelectedDirectoryName() const { return mSelectedDirectoryName; }

    QToolButton* BackButton() const { return btnNavigateBack; }
    QToolButton* BackDropDownButton() const { return btnNavigateBackDropDown; }
    QToolButton* ForwardButton() const { return btnNavigateForward; }
    QToolButton* ForwardDropDownButton() const { return btnNavigateForwardDropDown; }
    QLineEdit* PathEdit() const { return edtPath; }
    QTreeWidget* DirectoryTree() const { return tvDirectories; }
    QTreeWidget* ContentsList() const { return tvContents; }
    QLabel* InfoLabel() const { return lblInfo; }
    QPushButton* NewFolderButton() const { return btnNewFolder; }
    QPushButton* RefreshButton() const { return btnRefresh; }
    QPushButton* SelectButton() const { return btnSelect; }
    QPushButton* CancelButton() const { return btnCancel; }
    QMenu* BackPopup() const { return PopupNavigateBack; }
    QMenu* ForwardPopup() const { return PopupNavigateForward; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    class TContentItem;

    void CreateControls();
    void BuildDriveTree();
    QTreeWidgetItem* AddFolderNode(QTreeWidgetItem* AParent, const QString& APathName, const QString& ADisplayName);
    void LoadDirectoryChildren(QTreeWidgetItem* ANode, bool bForceReload);
    void LoadDirectoryContents(const QString& ADirectoryName);
    void SelectCurrentDirectory(QTreeWidgetItem* ANode);
    void AddDirectoryToHistory(const QString& ADirectoryName);
    void UpdateNavigationButtons();
    void UpdateSummary();
    void UpdateColumnWidths();
    void SortContents();
    void ShowNavigationPopup(QMenu* AMenu, QToolButton* AButton, bool bBack);
    bool IsSelectedDirectoryValid() const;

    QStringList mDirectoryHistory;
    int mDirectoryHistoryIndex = -1;
    bool bNavigatingHistory = false;
    TQNDirectorySelectionOperation mSelectionOperation = dsoCopy;
    int mSelectionFileCount = 0;
    QString mSelectedDirectoryName;
    int mDirectoryCount = 0;
    QFileIconProvider* mIconProvider = nullptr;

    QToolButton* btnNavigateBack = nullptr;
    QToolButton* btnNavigateBackDropDown = nullptr;
    QToolButton* btnNavigateForward = nullptr;
    QToolButton* btnNavigateForwardDropDown = nullptr;
    QLabel* lblPath = nullptr;
    QLineEdit* edtPath = nullptr;
    QSplitter* splMain = nullptr;
    QTreeWidget* tvDirectories = nullptr;
    QWidget* pnlContents = nullptr;
    QTreeWidget* tvContents = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* btnNewFolder = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;
    QMenu* PopupNavigateBack = nullptr;
    QMenu* PopupNavigateForward = nullptr;
    TClassicMenuPainter* mBackPopupPainter = nullptr;
    TClassicMenuPainter* mForwardPopupPainter = nullptr;
};
