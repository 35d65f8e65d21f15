#pragma once
// The non-modal "Class Descendants" window: every descendant of one class, one checked row each,
// narrowed by a search, "Show only checked items?" and check commands (all, none, invert, by
// package). The checked rows' source files can be copied, moved or deleted; the same routines
// serve the class tree's single-file commands while the window stays hidden.
//
// File operations run on the user-interface thread behind an application-modal progress dialog
// (Cancel is taken between two files), never stop at a failing file and end with one report.
// Files of the packages Core and Engine are never moved or deleted; a file open in an editor is
// not moved or deleted either (its tab would keep the old path), only copied. After a move or
// delete the files that are gone are reported through OnSourceFilesRemoved.
//
// Check marks live in a key set (class name, character 1, expanded file name; without regard to
// case), so sorting and filtering keep them. The window owns copies of its rows. Closing only
// hides it. Messages go through QNPrompt, the folder browser through QNRunModal. UI thread only.

#include "QNCompletionItem.h"
#include "uFrmSelectDirectory.h"

#include <QDialog>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QTreeView;
class TClassicMenuPainter;
class TQNSortHeaderView;
class TfrmClassDescendants;

using TQNClassSourceFilesRemovedEvent =
    std::function<void(TfrmClassDescendants& Sender, const QStringList& SourceFiles)>;
// Whether the file (an expanded path) is open in an editor.
using TQNSourceFileOpenQuery = std::function<bool(const QString& AFileName)>;

class TfrmClassDescendants : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxListedReportLines = 10;

    explicit TfrmClassDescendants(QWidget* AOwner = nullptr);
    ~TfrmClassDescendants() override;

    // Replaces the rows with copies of AItems (all checked), clears the search and the
    // checked-only filter, and shows the window in front.
    void ShowDescendants(const QString& ABaseClassName, const TQNClassTreeInfoList& AItems);
    // Rebuilds the shown rows from the filters, keeping the focused row when it is still shown.
    void ApplyFilters();

    bool IsItemChecked(const TQNClassTreeInfo* AInfo) const;
    void SetItemChecked(const TQNClassTreeInfo* AInfo, bool bChecked);
    void EnsureCheckedItemKeysValid();
    int GetCheckedCount();
    int GetCheckedProtectedCount() const;
    QStringList CollectCheckedItemKeys();
    // Check commands on the shown rows, each followed by ApplyFilters.
    void SetAllChecked(bool bChecked);
    void InvertChecked();
    void SetPackageChecked(const QString& APackageName, bool bChecked);
    // Sorts the rows by the header's column and direction (ties by class name, then file).
    void SortItems();
    void SortItemsPreservingChecks();
    // Drops the rows whose expanded source file is in the list (compared without regard to case).
    void RemoveItemsForSourceFiles(const QStringList& SourceFiles);
    void RebuildTreePreservingChecks(const QStringList& CheckedItemKeys);
    // The row a list index shows; nullptr when out of range.
    const TQNClassTreeInfo* GetInfoForNode(const QModelIndex& Node) const;
    // Moves the focus to the next (or previous) shown row, wrapping.
    void MoveSearchFocus(bool bForward);
    // Fills the Check By Package and Uncheck By Package submenus from the shown rows.
    void BuildPackageCheckMenus();

    static QString GetPackageName(const TQNClassTreeInfo& AInfo);
    static QString ItemKey(const TQNClassTreeInfo& AInfo);
    // Whether the text matches the search text under the window's Match case and Whole word.
    bool TextMatchesSearch(const QString& AText, const QString& ASearchText) const;

    // --- File operations (uFrmClassDescendantsFileOperations.cpp) ---------------------------
    // Copies or moves the files into a folder the user chooses.
    void ExecuteSourceFileTransfer(const QStringList& SourceFiles, int AClassCount, const QString& ASelectionCaption,
                                   bool bMoveFiles);
    // Deletes the files permanently after two confirmations.
    void ExecuteSourceFileDelete(const QStringList& SourceFiles, int AClassCount);
    void ExecuteCheckedFileTransfer(bool bMoveFiles);
    void ExecuteCheckedFileDelete();
    // Every checked row's file (shown or not), expanded, sorted, without duplicates.
    QStringList CollectCheckedSourceFiles();
    // False, after a warning listing them, when the list holds files of Core or Engine.
    bool EnsureDestructiveOperationAllowed(const QStringList& SourceFiles, const QString& AOperationCaption);
    bool SelectDestinationDirectory(const QString& ATitle, const QString& AInitialDirectoryName,
                                    TQNDirectorySelectionOperation AOperation, int AFileCount, QString& DirectoryName);
    // Asks before replacing existing targets; false when the user cancels.
    bool ConfirmOverwriteExistingTargets(const QStringList& SourceFiles, const QString& DestinationDirectoryName,
                                         bool& bOverwriteExisting);
    static void ShowFileOperationResult(const QString& AOperationCaption, int TotalFileCount, int SuccessfulFileCount,
                                        const QStringList& Problems, bool bCancelled);
    // Runs a menu command; an exception that escapes it is shown as the caption, a line break
    // and its message, and the program goes on.
    static void RunGuardedCommand(const QString& AFailureCaption, const std::function<void()>& ACommand);
    // The last folder chosen for a copy or move, where the next one starts.
    const QString& LastDestinationDirectoryName() const { return mLastDestinationDirectoryName; }

    void SetOnSourceFilesRemoved(TQNClassSourceFilesRemovedEvent Value) { mOnSourceFilesRemoved = std::move(Value); }
    void SetSourceFileOpenQuery(TQNSourceFileOpenQuery Value) { mIsSourceFileOpen = std::move(Value); }

    const QString& BaseClassName() const { return mBaseClassName; }
    const std::vector<std::unique_ptr<TQNClassTreeInfo>>& Items() const { return mItems; }
    const std::vector<const TQNClassTreeInfo*>& VisibleItems() const { return mVisibleItems; }
    QTreeView* DescendantsList() const { return tvDescendants; }
    TQNSortHeaderView* SortHeader() const { return mHeader; }
    QLineEdit* SearchEdit() const { return edtDescendantSearch; }
    QCheckBox* MatchCaseBox() const { return chkDescendantSearchMatchCase; }
    QCheckBox* WholeWordBox() const { return chkDescendantSearchWholeWord; }
    QCheckBox* ShowCheckedOnlyBox() const { return chkShowCheckedItemsOnly; }
    QPushButton* PreviousButton() const { return btnDescendantSearchPrevious; }
    QPushButton* NextButton() const { return btnDescendantSearchNext; }
    QLabel* BaseClassLabel() const { return lblBaseClass; }
    QLabel* InfoLabel() const { return lblInfo; }
    QPushButton* CheckMenuButton() const { return btnCheckMenu; }
    QPushButton* CloseButton() const { return btnClose; }
    QMenu* DescendantsPopup() const { return pmDescendants; }
    QMenu* CheckCommandsPopup() const { return pmCheckCommands; }
    QAction* CopyCheckedFilesAction() const { return miCopyCheckedFiles; }
    QAction* MoveCheckedFilesAction() const { return miMoveCheckedFiles; }
    QAction* DeleteCheckedFilesAction() const { return miDeleteCheckedFiles; }
    QAction* CheckAllAction() const { return miCheckAll; }
    QAction* UncheckAllAction() const { return miUncheckAll; }
    QAction* InvertCheckedAction() const { return miInvertChecked; }
    QMenu* CheckByPackageMenu() const { return miCheckByPackage; }
    QMenu* UncheckByPackageMenu() const { return miUncheckByPackage; }
    // Enables the list popup's commands (done when it opens).
    void UpdateDescendantsPopup();
    // Enables the check commands and rebuilds the package submenus (done when the menu opens).
    void UpdateCheckCommandsPopup();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    class TModel;
    friend class TModel;

    void CreateControls();
    bool ItemPassesActiveFilters(const TQNClassTreeInfo& AInfo) const;
    void UpdateSummary();
    void UpdateColumnWidths();
    void FocusRow(int ARow, bool bCentre);
    QString FocusedItemKey() const;
    int RowOfKey(const QString& AKey) const;
    void HandleRowChecked(int ARow, bool bChecked);
    void ShowCheckCommandsMenu();
    QWidget* GetOperationOwnerForm();
    // After a move or delete: report the files, drop their rows, keep the other check marks.
    void FinishRemovingFiles(const QStringList& RemovedFiles, const QStringList& SavedCheckKeys);
    bool IsSourceFileOpen(const QString& AFileName) const;

    std::vector<std::unique_ptr<TQNClassTreeInfo>> mItems;
    std::vector<const TQNClassTreeInfo*> mVisibleItems;
    QSet<QString> mCheckedItemKeys; // folded keys
    QString mBaseClassName;
    TQNClassSourceFilesRemovedEvent mOnSourceFilesRemoved;
    TQNSourceFileOpenQuery mIsSourceFileOpen;
    QString mLastDestinationDirectoryName;
    bool bUpdatingChecks = false;
    bool bUpdatingSearchControls = false;

    TModel* mModel = nullptr;
    TQNSortHeaderView* mHeader = nullptr;
    QWidget* pnlTop = nullptr;
    QLabel* lblSearch = nullptr;
    QLineEdit* edtDescendantSearch = nullptr;
    QCheckBox* chkDescendantSearchMatchCase = nullptr;
    QCheckBox* chkDescendantSearchWholeWord = nullptr;
    QCheckBox* chkShowCheckedItemsOnly = nullptr;
    QPushButton* btnDescendantSearchPrevious = nullptr;
    QPushButton* btnDescendantSearchNext = nullptr;
    QWidget* pnlTreeHost = nullptr;
    QTreeView* tvDescendants = nullptr;
    QWidget* pnlBottom = nullptr;
    QLabel* lblBaseClass = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* btnCheckMenu = nullptr;
    QPushButton* btnClose = nullptr;
    QMenu* pmDescendants = nullptr;
    QAction* miCopyCheckedFiles = nullptr;
    QAction* miMoveCheckedFiles = nullptr;
    QAction* miDeleteCheckedFiles = nullptr;
    QMenu* pmCheckCommands = nullptr;
    QAction* miCheckAll = nullptr;
    QAction* miUncheckAll = nullptr;
    QAction* miInvertChecked = nullptr;
    QMenu* miCheckByPackage = nullptr;
    QMenu* miUncheckByPackage = nullptr;
    TClassicMenuPainter* mDescendantsPopupPainter = nullptr;
    TClassicMenuPainter* mCheckCommandsPainter = nullptr;
};
