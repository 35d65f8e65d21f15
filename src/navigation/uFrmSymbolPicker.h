#pragma once
// The modal "Go to Symbol" dialog: every class, struct, enum, state, function and operator of
// the indexed scripts, ordered by kind and name, narrowed by a typed filter 140 ms after the
// last key, and the chosen symbol's name, kind, owner, file and position as the result. Created
// for one choice and freed after it; runs through QNRunModal. It opens nothing itself.
//
// The dialog owns its item copies; the list shows only a row count, its texts being taken
// from the filtered items on painting. UI thread only.

#include "QNCompletionItem.h"

#include <QByteArray>
#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeView;
class TQNProjectIndex;

// What the user chose. Empty: texts empty, kind uskUnknown, line and column 1, not valid.
struct TQNSymbolPickerTarget {
    QString Name;
    TQNSymbolKind Kind = uskUnknown;
    QString OwnerName;
    QString SourceFileName;
    std::int32_t Line = 1;
    std::int32_t Column = 1;
    bool bValid = false;
};

// One row: the index's item (borrowed from the dialog's list) and its precomputed texts, the
// views pointing into the item and into the dialog's search buffer.
struct TQNSymbolPickerItem {
    const TQNCompletionItem* Item = nullptr;
    QString KindText;
    QStringView FileNameOnly;
    QStringView SearchText; // kind, name, owner, file name and path, lower case, blank-separated
    QStringView SearchName; // the name as SearchText holds it
};

class TfrmSymbolPicker : public QDialog {
    Q_OBJECT
public:
    static constexpr int FilterDelayMs = 140;

    explicit TfrmSymbolPicker(QWidget* Parent = nullptr);
    ~TfrmSymbolPicker() override;

    // Lists the index's navigation symbols (none without an index) and runs the dialog. True
    // with the chosen symbol; false with the empty target on Cancel, Esc or closing.
    bool Execute(TQNProjectIndex* AProjectIndex, TQNSymbolPickerTarget& ATarget);

    // The filter applied now: the trimmed, lower-case search text as one piece of the items'
    // search texts; the rows whose name equals it (case ignored) first, each part in the rows'
    // order; the first row focused.
    void UpdateFilter();
    // Go, Enter and a double click: a pending filter is applied first; the focused (else the
    // first selected) row becomes the result and the dialog closes with OK.
    void AcceptCurrentSymbol();

    // Builds and sorts the rows for a list of items (Execute does it for the index's list).
    void SetItems(TQNCompletionItemList AItems);

    // "class", "state", ...; another kind's display word.
    static QString SymbolKindText(TQNSymbolKind Kind);
    // "0" for classes up to "5" for operators; "9" for any other kind.
    static QString MakeKindRankText(TQNSymbolKind Kind);
    static QString MakeSearchText(const TQNSymbolPickerItem& Item);
    // The rows' order: rank, name, owner, path (lower case) and line, compared by SortTextLess,
    // the pieces separated by a character below every other (a name before the longer names it
    // begins) and the line in ten digits (lines compare as numbers); items with equal texts keep
    // the index's order.
    static QString MakeSortText(const TQNSymbolPickerItem& Item);
    // Sort texts compared with ASCII letters' case ignored, else by character code.
    static bool SortTextLess(const QString& A, const QString& B);

    const std::vector<TQNSymbolPickerItem>& PickerItems() const { return mPickerItems; }
    const std::vector<const TQNSymbolPickerItem*>& FilteredItems() const { return mFilteredItems; }
    const TQNSymbolPickerTarget& SelectedTarget() const { return mSelectedTarget; }
    QLineEdit* SearchEdit() const { return edtSearch; }
    QTreeView* SymbolList() const { return tvSymbols; }
    QLabel* InfoLabel() const { return lblInfo; }
    QLabel* SearchLabel() const { return lblSearch; }
    QPushButton* GoButton() const { return btnGo; }
    QPushButton* CancelButton() const { return btnCancel; }
    QTimer* FilterTimer() const { return tmrFilter; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    class TSymbolModel;

    void CreateControls();
    void UpdateTreeColumnWidths();
    // The rows in order, their search texts in the search buffer.
    void BuildPickerItems();
    void ScheduleFilterUpdate();
    void SelectFirstVisibleItem();
    void UpdateButtons();
    void ResetLists();
    // The row the choice falls on; -1 when none.
    int ChosenRow() const;
    // The sorted item whose search text holds that position of the search buffer.
    std::size_t ItemOfSearchPosition(qsizetype Position) const;

    TQNCompletionItemList mAllItems;
    std::vector<TQNSymbolPickerItem> mPickerItems;
    std::vector<const TQNSymbolPickerItem*> mFilteredItems;
    TQNSymbolPickerTarget mSelectedTarget;
    // The search texts of the sorted items one after another, each followed by a line break, so
    // one search over them filters every item; mSearchStarts holds where each begins.
    QString mSearchBuffer;
    std::vector<qsizetype> mSearchStarts;
    // The buffer as Latin-1 bytes when every character fits (bLatin1Search), else empty.
    QByteArray mSearchBytes;
    bool bLatin1Search = false;
    TSymbolModel* mModel = nullptr;

    QLabel* lblSearch = nullptr;
    QLineEdit* edtSearch = nullptr;
    QTreeView* tvSymbols = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* btnGo = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* tmrFilter = nullptr;
};
