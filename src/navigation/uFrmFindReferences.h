#pragma once
// The non-modal "Find References" results window: the places found, grouped by file in a
// two-level tree (bold file rows), filtered by kind, searched, and opened or refreshed through
// the owner's two callbacks. Told that its results are outdated, it refuses to open them until
// new results replace them. Closing only hides it; the owner frees it.
//
// The window owns copies of the items it shows. UI thread only.

#include "QNFindReferencesTypes.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QToolButton;
class QTreeView;

// The places of one file, in line, column and kind order.
struct TQNReferenceFileGroup {
    QString FileName;
    TQNReferenceItemList References;
};

class TfrmFindReferences : public QDialog {
    Q_OBJECT
public:
    // Raised with the chosen place: file, line, column, line text and source hash.
    using TQNOpenReferenceEvent =
        std::function<void(TfrmFindReferences& Sender, const QString& AFileName, int ALine, int AColumn,
                           const QString& AExpectedLineText, std::uint32_t AExpectedSourceHash)>;
    using TQNRefreshReferencesEvent = std::function<void(TfrmFindReferences& Sender)>;

    static constexpr int TextColumnMinWidth = 160;
    // Places the tree shows at the window's opening size.
    static constexpr int OpeningVisibleRows = 12;

    explicit TfrmFindReferences(QWidget* Parent = nullptr);
    ~TfrmFindReferences() override;

    // Replaces the content with copies of the items (the list stays the caller's) and shows the
    // window, or brings it to the front. The focused place stays focused when the same name
    // and kind are shown again and the place is still there.
    void ShowReferences(const QString& ASymbolName, const QString& ASymbolKind, const TQNReferenceItemList& AItems);
    // Marks the results outdated: nothing when there are none or they are outdated already.
    void MarkResultsStale();
    bool HasResults() const { return mResultCount > 0; }
    bool ResultsStale() const { return bResultsStale; }

    void SetOnOpenReference(TQNOpenReferenceEvent Value);
    void SetOnRefreshReferences(TQNRefreshReferencesEvent Value);

    // Searches the places from the focused row on, wrapping (Prev: backwards).
    void FindSearchMatch(bool bBackward);
    // Go, Enter and a double click: opens the focused place, or toggles a file row.
    void AcceptCurrentReference();
    // The focused place; null on a file row or with none.
    const TQNReferenceItem* SelectedReference() const;

    // Whole word, ASCII case ignored unless bMatchCase: the search text occurs in the source.
    static bool TextMatchesSearch(const QString& SourceText, const QString& SearchText, bool bMatchCase,
                                  bool bWholeWord);
    // Kind, file name, full path, line, column and line text joined by tabs.
    static QString ReferenceSearchText(const TQNReferenceItem& Item);

    const std::vector<std::unique_ptr<TQNReferenceFileGroup>>& Groups() const { return mGroups; }
    int ResultCount() const { return mResultCount; }
    int VisibleResultCount() const { return mVisibleResultCount; }
    int VisibleFileCount() const { return mVisibleFileCount; }
    QTreeView* ReferenceTree() const { return tvReferences; }
    QLabel* SearchTargetLabel() const { return lblSearchTarget; }
    QLabel* InfoLabel() const { return lblInfo; }
    QLineEdit* SearchEdit() const { return edtSearch; }
    QCheckBox* MatchCaseCheckBox() const { return chkSearchMatchCase; }
    QCheckBox* WholeWordCheckBox() const { return chkSearchWholeWord; }
    QToolButton* PreviousButton() const { return btnSearchPrevious; }
    QToolButton* NextButton() const { return btnSearchNext; }
    // Declarations, Reads, Writes, Calls, Types, Derived classes.
    QCheckBox* FilterCheckBox(int AIndex) const;
    QPushButton* RefreshButton() const { return btnRefresh; }
    QPushButton* GoButton() const { return btnGo; }
    QPushButton* HideButton() const { return btnCancel; }

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    class TReferenceModel;
    // One row of the tree in tree order: a file row (Reference -1) or a place.
    struct TRowRef {
        int Group = -1;
        int Reference = -1;
    };

    void CreateControls();
    void AddTreeColumns();
    void ConfigureReferenceTreeStyle();
    void ConfigureSearchPanel();
    void UpdateTreeColumnWidths();
    void FitColumnsToContent();
    void UpdateSummary();
    void UpdateButtons();
    void BuildTree();
    // Builds the tree and summary, then focuses that place when it is shown, else the first one.
    void BuildTreeKeepingReference(const QString& AFileName, int ALine, int AColumn);
    void RebuildFilteredTree();
    // Fills the (empty) groups with copies of the items: one group per file name ignoring case,
    // named as first met, the groups sorted by name, each file's items in the order given.
    void GroupReferencesByFile(const TQNReferenceItemList& AItems);
    int CountVisibleReferences(const TQNReferenceFileGroup& Group) const;
    bool ReferenceKindIsVisible(TQNReferenceKind Kind) const;
    // The row of the place with that file (ASCII case ignored), line and column; invalid when
    // it is not shown.
    QModelIndex FindReferenceNode(const QString& AFileName, int ALine, int AColumn) const;
    const TQNReferenceItem* GetReferenceForNode(const QModelIndex& Node) const;
    void SelectFirstReference();
    void SelectSearchNode(const QModelIndex& Node);
    void ToggleFileGroup(const QModelIndex& Node);
    void ResetSearchFeedback();
    void MarkSearchFailed();
    bool NodeMatchesSearch(const TRowRef& Row) const;
    // Every row in tree order, those under collapsed file rows included.
    std::vector<TRowRef> AllRows() const;
    QModelIndex IndexOfRow(const TRowRef& Row) const;
    void RaiseRefresh();

    std::vector<std::unique_ptr<TQNReferenceFileGroup>> mGroups;
    TQNOpenReferenceEvent mOnOpenReference;
    TQNRefreshReferencesEvent mOnRefreshReferences;
    QString mSymbolName;
    QString mSymbolKind;
    int mResultCount = 0;
    int mVisibleResultCount = 0;
    int mVisibleFileCount = 0;
    int mLastTreeClientWidth = 0;
    bool bResultsStale = false;
    TReferenceModel* mModel = nullptr;

    QWidget* pnlTop = nullptr;
    QLabel* lblSearchTarget = nullptr;
    QWidget* pnlTreeHost = nullptr;
    QTreeView* tvReferences = nullptr;
    QWidget* pnlBottom = nullptr;
    QWidget* pnlSearch = nullptr;
    QLabel* lblSearch = nullptr;
    QLineEdit* edtSearch = nullptr;
    QCheckBox* chkSearchMatchCase = nullptr;
    QCheckBox* chkSearchWholeWord = nullptr;
    QToolButton* btnSearchPrevious = nullptr;
    QToolButton* btnSearchNext = nullptr;
    QWidget* pnlFilters = nullptr;
    QCheckBox* chkFilterDeclarations = nullptr;
    QCheckBox* chkFilterReads = nullptr;
    QCheckBox* chkFilterWrites = nullptr;
    QCheckBox* chkFilterCalls = nullptr;
    QCheckBox* chkFilterTypes = nullptr;
    QCheckBox* chkFilterDerivedClasses = nullptr;
    QWidget* pnlActions = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnGo = nullptr;
    QPushButton* btnCancel = nullptr;
};
