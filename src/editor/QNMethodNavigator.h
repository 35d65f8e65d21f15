#pragma once
// Fills the combo box above the editor with the functions and states of the active script,
// keeps the entry that holds the caret selected, filters the list while the user types, and
// moves the caret to a chosen declaration, recording the jump in the navigation history.
//
// It takes a parse of the active document's whole text (not the project index): the
// document's own, which its folding shares and which a long text gets from a worker thread
// (QNDocumentTextParse.h); the entries then follow once that parse is there. It does so when
// the active document or its name changes (polled every 250 ms and on tab changes), and 300 ms
// after the last edit of the active document, or at once (waiting for the worker) when the
// user enters the box or opens its list while a rebuild is pending. Only ".uc" documents get a
// list; for any other the box is empty and disabled.
//
// Cost of a rebuild beside the parse: entries and their end lines in about n log n (fold
// ranges grouped by name), the box's rows put in at once and only when they changed.
//
// Ownership: owns its entries and timers; the combo box and the document manager are borrowed
// (the main window frees the navigator before either). It connects to the manager's
// document-changed and caret-changed signals and disconnects when it goes. UI thread only.

#include "QNTextPool.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QStringListModel;
class TQNMethodNavigatorComboBox;
class TQNParsedFile;
class TQNSymbol;
class TQNDocument;
class TQNDocumentManager;
class TQNDocumentTextParse;
class TQNManualClock;
class TQNTimer;

enum TQNMethodNavigationItemKind { mnikMethod, mnikState };

// One entry of the list.
struct TQNMethodNavigationItem {
    TQNMethodNavigationItemKind Kind = mnikMethod;
    QString Name;
    QString StateName; // the state a function is declared in; empty otherwise
    QString DisplayText;
    int Line = 1; // where the name starts, 1-based
    int Column = 1;
    int EndLine = 1; // last line of the body; Line when no body was found
};

class TQNMethodNavigator : public QObject {
    Q_OBJECT
public:
    static constexpr int RefreshDelayMs = 300;
    static constexpr int PollIntervalMs = 250;
    static constexpr int VisibleRows = 20;

    explicit TQNMethodNavigator(QObject* AOwner = nullptr);
    ~TQNMethodNavigator() override;

    // Takes over the box (editable, no completion, 20 rows, empty and disabled) and its events,
    // follows the manager's document and caret changes, starts polling and builds the list for
    // the active document. Called once, after the manager is attached.
    void Attach(TQNMethodNavigatorComboBox* AComboBox, TQNDocumentManager* ADocumentManager);
    // The active tab changed: rebuild for the active document.
    void ActiveDocumentChanged();
    // A document's text changed (the manager's DocumentChanged): when it is the active one,
    // rebuild 300 ms after the last change.
    void DocumentChanged(TQNDocument& ADocument);
    void RefreshNow();

    const std::vector<std::unique_ptr<TQNMethodNavigationItem>>& Items() const { return mItems; }
    // The entry holding the caret; null when none does.
    const TQNMethodNavigationItem* SelectedItem() const { return mSelectedItem; }
    bool RebuildPending() const;
    // Runs the refresh delay and the polling on Clock (borrowed; null: the event loop), for
    // tests (TQNTimer::SetClock).
    void SetTimerClock(TQNManualClock* Clock);

    // "state Name extends Parent" for a state; for a function its declaration with white space
    // runs made single blanks (the name and "()" when that is empty), behind "State Name." when
    // it is declared in a state.
    static QString BuildDisplayText(const TQNSymbol& Symbol);
    // The innermost entry whose lines hold ALine; null when none does.
    const TQNMethodNavigationItem* FindItemAtCaret(int ALine) const;
    // The trimmed filter is empty or found, in any case, in the display text, name or state name.
    static bool ItemMatchesFilter(const TQNMethodNavigationItem& Item, const QString& AFilter);

private:
    // bWaitForParse: a long text being parsed on the worker is waited for (the user is at the
    // box); else the entries follow once the parse is there.
    void RebuildMethods(bool bWaitForParse = false);
    void StopWaitingForParse();
    void ClearItems();
    void AssignItemEndLines(const TQNParsedFile& Parsed);
    TQNDocument* ActiveScriptDocument() const;
    void CheckActiveDocument();
    void SelectItemAtCaret();
    void ApplySelectedItemToComboBox();
    void RebuildComboBoxItems(const QString& AFilter, const TQNMethodNavigationItem* APreferred);
    void RestoreSelectedItemText();
    void NavigateToItem(const TQNMethodNavigationItem* AItem);
    // The entry a combo box row carries; null for -1 or a row without one.
    const TQNMethodNavigationItem* ItemOfRow(int ARow) const;
    int RowOfItem(const TQNMethodNavigationItem* AItem) const;
    void SetComboText(const QString& AText);
    void UnhookComboBox();

    void HandleCaretChanged(TQNDocument& ADocument);
    void HandleEnter();
    void HandleExit();
    void HandleDropDown();
    void HandleCloseUp();
    void HandleChange();
    void HandleSelect();
    void HandleKeyDown(int& Key);

    QPointer<TQNMethodNavigatorComboBox> mComboBox;
    // The box's rows: a plain list of the shown texts (a script of many thousands of entries
    // would cost an item object per row in the box's own model).
    QPointer<QStringListModel> mRowModel;
    QPointer<TQNDocumentManager> mDocumentManager;
    TQNTimer* mRefreshTimer = nullptr;
    TQNTimer* mDocumentPollTimer = nullptr;
    const TQNDocument* mObservedDocument = nullptr;
    QString mObservedIndexFileName;
    QMetaObject::Connection mDocumentChangedConnection;
    QMetaObject::Connection mCaretChangedConnection;
    int mLastCaretLine = -1;
    std::vector<std::unique_ptr<TQNMethodNavigationItem>> mItems;
    // The entries' texts, written one after another into shared blocks of their own (each
    // distinct display text once).
    TQNTextBlocks mItemTexts;
    const TQNDocument* mItemsDocument = nullptr; // the document the entries are of
    // The text parse whose worker the next rebuild waits for.
    QPointer<TQNDocumentTextParse> mWaitingParse;
    QMetaObject::Connection mParsedConnection;
    // The combo box rows: the entry index and text of each, and each shown entry's row (by the
    // entry's address, sorted).
    std::vector<int> mRowItems;
    QStringList mRowTexts;
    std::vector<std::pair<const TQNMethodNavigationItem*, int>> mRowOfItem;
    const TQNMethodNavigationItem* mSelectedItem = nullptr;
    const TQNMethodNavigationItem* mDropDownInitialItem = nullptr;
    bool bUpdatingComboBox = false;
    bool bFilteringComboBox = false;
    bool bDropDownSelectionChanged = false;
    bool bSuppressNextCloseUpNavigation = false;
};
