/*
 * Keeps a combo box listing the functions and states of the active script document (a ".uc" file
 * name), selects the entry under the caret, filters the list by typed text and jumps to an entry
 * when one is chosen. Attach installs the combo box callbacks, connects to the document manager's
 * change and caret signals, and starts a poll timer that notices a different active document or
 * file name. Edits restart a single-shot refresh timer. RebuildMethods then takes the document's
 * shared parse, waiting on its Parsed signal when a worker has not finished yet, turns the symbols
 * into items, and gives each item an end line from the fold ranges so the caret line can be
 * matched. bUpdatingComboBox is raised around changes made to the box by code, so that the Handle
 * routines ignore the events those changes cause.
 */
#include "QNMethodNavigator.h"

#include "QNCodeEditor.h"
#include "QNMethodNavigatorComboBox.h"
#include "QNParser.h"
#include "QNSymbols.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNDocumentTextParse.h"
#include "QNTimer.h"

#include <QLineEdit>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <unordered_map>

namespace {

bool IsScriptName(const QString& AFileName)
{
    // The comparison ignores case, so "Foo.UC" counts as a script too.
    return AFileName.endsWith(QStringLiteral(".uc"), Qt::CaseInsensitive);
}

// White space and control characters between visible ones become one blank; none at the ends.
QString CollapseWhiteSpace(const QString& Text)
{
    QString result;
    result.reserve(Text.size());
    bool bPendingBlank = false;
    for (const QChar ch : Text) {
        // Every code unit at or below 32 counts as white space, which covers blanks, tabs, line
        // breaks and other control characters.
        if (ch.unicode() <= 32) {
            // The flag is set only after a visible character, so leading blanks vanish; trailing
            // blanks vanish too, because a blank is written only in front of the next visible
            // character. For example, "  int\n\t Foo( )  " becomes "int Foo( )".
            bPendingBlank = !result.isEmpty();
            continue;
        }
        if (bPendingBlank)
            result += QLatin1Char(' ');
        bPendingBlank = false;
        result += ch;
    }
    result.squeeze();
    return result;
}

// A name compared without regard to case, as the navigator matches entries to fold ranges.
struct TEntryName {
    // Each character's case is folded before it is mixed into the hash, so names that differ only
    // in case hash alike.
    explicit TEntryName(QStringView AName) : Name(AName)
    {
        for (const QChar c : AName)
            Hash = (Hash ^ c.toCaseFolded().unicode()) * 1099511628211ull;
    }
    // This is a view, not a copy, so the viewed string must outlive the key; in AssignItemEndLines
    // the fold ranges and items outlive the maps built on them.
    QStringView Name;
    std::size_t Hash = 14695981039346656037ull;
};

struct TEntryNameHash {
    std::size_t operator()(const TEntryName& Key) const { return Key.Hash; }
};

struct TEntryNameEqual {
    bool operator()(const TEntryName& A, const TEntryName& B) const
    {
        // The hashes are compared first as a cheap reject before the case-insensitive text
        // comparison.
        return A.Hash == B.Hash && A.Name.compare(B.Name, Qt::CaseInsensitive) == 0;
    }
};

} // namespace

TQNMethodNavigator::TQNMethodNavigator(QObject* AOwner) : QObject(AOwner)
{
    // Each edit restarts this single-shot timer, so a rebuild comes RefreshDelayMs after the last
    // change rather than on every keystroke.
    mRefreshTimer = new TQNTimer(this);
    mRefreshTimer->SetSingleShot(true);
    mRefreshTimer->SetInterval(RefreshDelayMs);
    connect(mRefreshTimer, &TQNTimer::Timeout, this, [this] { RebuildMethods(); });
    // This repeating poll catches a switch of the active document, or a new file name for it,
    // neither of which is signalled here.
    mDocumentPollTimer = new TQNTimer(this);
    mDocumentPollTimer->SetInterval(PollIntervalMs);
    connect(mDocumentPollTimer, &TQNTimer::Timeout, this, [this] { CheckActiveDocument(); });
}

TQNMethodNavigator::~TQNMethodNavigator()
{
    // Signals and timers are stopped before the items are cleared, so no callback can rebuild
    // during destruction; the combo box callbacks are removed because they capture this.
    disconnect(mDocumentChangedConnection);
    disconnect(mCaretChangedConnection);
    mRefreshTimer->Stop();
    StopWaitingForParse();
    mDocumentPollTimer->Stop();
    ClearItems();
    UnhookComboBox();
}

void TQNMethodNavigator::UnhookComboBox()
{
    if (!mComboBox)
        return;
    mComboBox->SetOnEnter(nullptr);
    mComboBox->SetOnExit(nullptr);
    mComboBox->SetOnDropDown(nullptr);
    mComboBox->SetOnCloseUp(nullptr);
    mComboBox->SetOnChange(nullptr);
    mComboBox->SetOnSelect(nullptr);
    mComboBox->SetOnKeyDown(nullptr);
}

void TQNMethodNavigator::Attach(TQNMethodNavigatorComboBox* AComboBox, TQNDocumentManager* ADocumentManager)
{
    mComboBox = AComboBox;
    mDocumentManager = ADocumentManager;
    if (!mComboBox)
        return;
    mComboBox->setEditable(true);
    mComboBox->setCompleter(nullptr);
    mComboBox->setMaxVisibleItems(VisibleRows);
    mRowModel = new QStringListModel(mComboBox);
    mComboBox->setModel(mRowModel);
    bUpdatingComboBox = true;
    mComboBox->SetItemIndex(-1);
    mComboBox->setEditText(QString());
    mComboBox->setEnabled(false);
    bUpdatingComboBox = false;

    mComboBox->SetOnEnter([this](TQNMethodNavigatorComboBox&) { HandleEnter(); });
    mComboBox->SetOnExit([this](TQNMethodNavigatorComboBox&) { HandleExit(); });
    mComboBox->SetOnDropDown([this](TQNMethodNavigatorComboBox&) { HandleDropDown(); });
    mComboBox->SetOnCloseUp([this](TQNMethodNavigatorComboBox&) { HandleCloseUp(); });
    mComboBox->SetOnChange([this](TQNMethodNavigatorComboBox&) { HandleChange(); });
    mComboBox->SetOnSelect([this](TQNMethodNavigatorComboBox&) { HandleSelect(); });
    mComboBox->SetOnKeyDown([this](TQNMethodNavigatorComboBox&, int& Key) { HandleKeyDown(Key); });

    // Attach can run again, so the old connections are dropped before new ones are made, so no
    // signal arrives twice.
    disconnect(mDocumentChangedConnection);
    disconnect(mCaretChangedConnection);
    if (mDocumentManager) {
        mDocumentChangedConnection =
            connect(mDocumentManager, &TQNDocumentManager::DocumentChanged, this, &TQNMethodNavigator::DocumentChanged);
        mCaretChangedConnection = connect(mDocumentManager, &TQNDocumentManager::DocumentCaretChanged, this,
                                          &TQNMethodNavigator::HandleCaretChanged);
    }
    // Forgetting the observed document makes CheckActiveDocument rebuild at once.
    mObservedDocument = nullptr;
    mObservedIndexFileName.clear();
    mLastCaretLine = -1;
    mDocumentPollTimer->Start();
    CheckActiveDocument();
}

void TQNMethodNavigator::ActiveDocumentChanged()
{
    mObservedDocument = nullptr;
    mObservedIndexFileName.clear();
    mLastCaretLine = -1;
    CheckActiveDocument();
}

void TQNMethodNavigator::DocumentChanged(TQNDocument& ADocument)
{
    // Only edits of the active document matter; Stop and then Start pushes the rebuild out by the
    // full delay again.
    if (!mDocumentManager || &ADocument != mDocumentManager->ActiveDocument())
        return;
    mRefreshTimer->Stop();
    mRefreshTimer->Start();
}

void TQNMethodNavigator::RefreshNow()
{
    RebuildMethods(true);
}

bool TQNMethodNavigator::RebuildPending() const
{
    // This is true while an edit's delay is running or a worker's parse is awaited; the focus and
    // drop-down handlers then rebuild synchronously, so the list is current before it is shown.
    return mRefreshTimer->IsActive() || mWaitingParse;
}

void TQNMethodNavigator::SetTimerClock(TQNManualClock* Clock)
{
    // Both timers run on the given clock, so tests can advance them by hand.
    mRefreshTimer->SetClock(Clock);
    mDocumentPollTimer->SetClock(Clock);
}

void TQNMethodNavigator::CheckActiveDocument()
{
    const TQNDocument* document = mDocumentManager ? mDocumentManager->ActiveDocument() : nullptr;
    const QString name = document ? document->IndexFileName() : QString();
    // Nothing happens when both the document and its file name (ignoring case) are the same as
    // before; a rename to another extension leads to a rebuild that clears the list.
    if (document == mObservedDocument && name.compare(mObservedIndexFileName, Qt::CaseInsensitive) == 0)
        return;
    mObservedDocument = document;
    mObservedIndexFileName = name;
    RebuildMethods();
}

TQNDocument* TQNMethodNavigator::ActiveScriptDocument() const
{
    TQNDocument* document = mDocumentManager ? mDocumentManager->ActiveDocument() : nullptr;
    // Null when there is no editor or the name is not a script name; RebuildMethods then clears
    // the list.
    return document && document->Editor() && IsScriptName(document->IndexFileName()) ? document : nullptr;
}

// ---- the list -------------------------------------------------------------------------------

QString TQNMethodNavigator::BuildDisplayText(const TQNSymbol& Symbol)
{
    // For example, a state Idle with TypeName "Base" shows as "state Idle extends Base", and
    // without a parent as "state Idle".
    if (Symbol.Kind == uskState) {
        QString text = QStringLiteral("state ") + Symbol.Name;
        const QString parent = Symbol.TypeName.trimmed();
        if (!parent.isEmpty())
            text += QStringLiteral(" extends ") + parent;
        return text;
    }
    // A function shows its collapsed declaration text, or "Name()" when that is empty; one inside
    // state Idle gets the prefix, for example "State Idle.Foo()".
    QString text = CollapseWhiteSpace(Symbol.DeclarationText);
    if (text.isEmpty())
        text = Symbol.Name + QStringLiteral("()");
    if (!Symbol.OwnerStateName().isEmpty())
        text = QStringLiteral("State ") + Symbol.OwnerStateName() + QLatin1Char('.') + text;
    return text;
}

void TQNMethodNavigator::ClearItems()
{
    // The pointers into mItems are dropped before the items themselves are freed; the box is
    // emptied under the update flag so no handler reacts.
    mSelectedItem = nullptr;
    mDropDownInitialItem = nullptr;
    mItemsDocument = nullptr;
    mRowItems.clear();
    mRowOfItem.clear();
    mRowTexts.clear();
    if (mComboBox) {
        bUpdatingComboBox = true;
        mComboBox->clear();
        mComboBox->SetItemIndex(-1);
        mComboBox->setEditText(QString());
        mComboBox->setEnabled(false);
        bUpdatingComboBox = false;
    }
    mItems.clear();
    mItemTexts.Reset();
}

void TQNMethodNavigator::RebuildMethods(bool bWaitForParse)
{
    // Any pending refresh or parse wait is cancelled first, so only one way into a rebuild is live
    // at a time.
    mRefreshTimer->Stop();
    StopWaitingForParse();
    TQNDocument* document = ActiveScriptDocument();
    if (!mDocumentManager || !mComboBox || !document) {
        ClearItems();
        return;
    }
    try {
        // The document's parse, shared with its folding; a long text's comes from the worker,
        // and until it does the entries shown stay (those of this document only).
        TQNDocumentTextParse* textParse = document->TextParse();
        std::unique_ptr<TQNParsedFile> ownParse;
        const TQNParsedFile* parsed = nullptr;
        if (textParse) {
            // ParseNow waits for the result; Request may return null while a worker is still
            // parsing.
            parsed = bWaitForParse ? textParse->ParseNow() : textParse->Request();
        } else {
            // Without a shared parse object, the text is parsed here synchronously and the result
            // is freed when this scope ends.
            ownParse = TQNParser().ParseText(document->IndexFileName(), document->Editor()->Text());
            parsed = ownParse.get();
        }
        if (!parsed) {
            // While waiting, the current entries stay only when they belong to this same document.
            if (mItemsDocument != document)
                ClearItems();
            // A non-null mWaitingParse makes RebuildPending true; the Parsed signal calls back in,
            // and that call disconnects first through StopWaitingForParse.
            mWaitingParse = textParse;
            mParsedConnection = connect(textParse, &TQNDocumentTextParse::Parsed, this, [this] { RebuildMethods(); });
            return;
        }
        // The items are rebuilt from scratch, so every row pointer is stale until the selection
        // and rows are rebuilt below.
        ClearItems();
        mItemsDocument = document;
        mItemTexts.SetBlockSize(16 * 1024);
        // Each distinct display text once: a long script repeats its declarations.
        TQNEqualTexts displayTexts(mItemTexts);
        for (const auto& symbol : parsed->Symbols) {
            // Only functions and states become entries; all other symbol kinds are skipped.
            if (symbol->Kind != uskFunction && symbol->Kind != uskState)
                continue;
            auto item = std::make_unique<TQNMethodNavigationItem>();
            item->Kind = symbol->Kind == uskState ? mnikState : mnikMethod;
            // Own copies: a long text's parse is made and freed on a worker, and strings
            // shared with it would keep its memory pages from going back to the system.
            item->Name = mItemTexts.Keep(symbol->Name);
            item->StateName = mItemTexts.Keep(symbol->OwnerStateName());
            item->DisplayText = displayTexts.Keep(BuildDisplayText(*symbol));
            item->Line = symbol->Line;
            item->Column = symbol->Column;
            // EndLine starts at the start line, so an item with no matching fold range covers only
            // its own line.
            item->EndLine = symbol->Line;
            mItems.push_back(std::move(item));
        }
        AssignItemEndLines(*parsed);
    } catch (const std::exception&) {
        // Out of memory on a huge text: no list rather than a half one.
        ClearItems();
        return;
    }
    // The selection and rows are rebuilt only after a successful build; the catch path has already
    // returned with an empty list.
    SelectItemAtCaret();
    RebuildComboBoxItems(QString(), mSelectedItem);
}

void TQNMethodNavigator::StopWaitingForParse()
{
    QObject::disconnect(mParsedConnection);
    mWaitingParse = nullptr;
}

void TQNMethodNavigator::AssignItemEndLines(const TQNParsedFile& Parsed)
{
    // Function and state ranges grouped by kind and name, each group by start line (then list
    // order), so that an item looks only at the ranges of its own name that start at or above
    // it: on a text of many classes every name repeats many times.
    struct TRangeOfName {
        const TQNFoldRange* Range;
        std::size_t Order;
        std::int32_t ReachBefore; // the largest end line of this entry and those before it
    };
    using TGroups = std::unordered_map<TEntryName, std::vector<TRangeOfName>, TEntryNameHash, TEntryNameEqual>;
    // Index 0 holds methods and index 1 holds states, so a state item looks only at state ranges
    // and a method item only at function ranges.
    std::array<TGroups, 2> groups; // methods, states
    for (std::size_t i = 0; i < Parsed.CodeFoldRanges.size(); ++i) {
        const TQNFoldRange* range = Parsed.CodeFoldRanges[i].get();
        if (range && (range->Kind == ufkFunction || range->Kind == ufkState))
            groups[range->Kind == ufkState ? 1 : 0][TEntryName(range->Name)].push_back({range, i, 0});
    }
    for (auto& group : groups) {
        for (auto& entry : group) {
            std::vector<TRangeOfName>& ranges = entry.second;
            std::sort(ranges.begin(), ranges.end(), [](const TRangeOfName& A, const TRangeOfName& B) {
                return A.Range->StartLine != B.Range->StartLine ? A.Range->StartLine < B.Range->StartLine
                                                                : A.Order < B.Order;
            });
            std::int32_t reach = std::numeric_limits<std::int32_t>::min();
            // ReachBefore is a running maximum: ranges starting at 10, 20 and 30 and ending at 50,
            // 25 and 35 get reaches of 50, 50 and 50.
            for (TRangeOfName& range : ranges)
                range.ReachBefore = reach = std::max(reach, range.Range->EndLine);
        }
    }
    for (const auto& item : mItems) {
        const auto& group = groups[item->Kind == mnikState ? 1 : 0];
        // The lookup ignores case, through TEntryName's hash and equality.
        const auto found = group.find(TEntryName(item->Name));
        if (found == group.end())
            continue;
        const std::vector<TRangeOfName>& ranges = found->second;
        // The latest range starting at or above the item that reaches down to it wins: the
        // largest start line, and on equal start lines the later range in the list.
        auto it = std::upper_bound(ranges.begin(), ranges.end(), item->Line,
                                   [](int Line, const TRangeOfName& E) { return Line < E.Range->StartLine; });
        while (it != ranges.begin()) {
            --it;
            if (it->ReachBefore < item->Line)
                break; // no range from here up reaches the item
            if (it->Range->EndLine >= item->Line) {
                item->EndLine = it->Range->EndLine;
                break;
            }
        }
    }
}

const TQNMethodNavigationItem* TQNMethodNavigator::FindItemAtCaret(int ALine) const
{
    const TQNMethodNavigationItem* best = nullptr;
    for (const auto& holder : mItems) {
        const TQNMethodNavigationItem* item = holder.get();
        if (item->Line > ALine || ALine > item->EndLine)
            continue;
        if (!best || item->Line > best->Line) {
            best = item;
            continue;
        }
        if (item->Line < best->Line)
            continue;
        const int span = item->EndLine - item->Line;
        const int bestSpan = best->EndLine - best->Line;
        if (span < bestSpan) {
            best = item;
        } else if (span == bestSpan) {
            // A method beats a state; otherwise the later entry wins.
            if (!(best->Kind == mnikMethod && item->Kind == mnikState))
                best = item;
        }
    }
    return best;
}

bool TQNMethodNavigator::ItemMatchesFilter(const TQNMethodNavigationItem& Item, const QString& AFilter)
{
    // The filter is trimmed and matched as a case-insensitive substring of the display text, the
    // name or the state name; a blank filter matches every item.
    const QString filter = AFilter.trimmed();
    if (filter.isEmpty())
        return true;
    return Item.DisplayText.contains(filter, Qt::CaseInsensitive) || Item.Name.contains(filter, Qt::CaseInsensitive) ||
           Item.StateName.contains(filter, Qt::CaseInsensitive);
}

const TQNMethodNavigationItem* TQNMethodNavigator::ItemOfRow(int ARow) const
{
    // Both the box's row count and the recorded rows are checked, because the two can differ while
    // the box is being refilled.
    if (!mComboBox || ARow < 0 || ARow >= mComboBox->count() || ARow >= int(mRowItems.size()))
        return nullptr;
    const int index = mRowItems[std::size_t(ARow)];
    return index >= 0 && index < int(mItems.size()) ? mItems[std::size_t(index)].get() : nullptr;
}

int TQNMethodNavigator::RowOfItem(const TQNMethodNavigationItem* AItem) const
{
    // This is a binary search over mRowOfItem, which is sorted by pointer with std::less<> for a
    // total order on pointers; it returns -1 for an item that the current filter hides.
    const auto it = std::lower_bound(
        mRowOfItem.begin(), mRowOfItem.end(), AItem,
        [](const auto& Row, const TQNMethodNavigationItem* Item) { return std::less<>()(Row.first, Item); });
    if (it == mRowOfItem.end() || it->first != AItem || !mComboBox || it->second >= mComboBox->count())
        return -1;
    return it->second;
}

void TQNMethodNavigator::SetComboText(const QString& AText)
{
    mComboBox->setEditText(AText);
}

void TQNMethodNavigator::RebuildComboBoxItems(const QString& AFilter, const TQNMethodNavigationItem* APreferred)
{
    if (!mComboBox)
        return;
    // The previous flag value is saved and put back, so a call made inside another guarded section
    // does not lower the flag too early.
    const bool wasUpdating = bUpdatingComboBox;
    bUpdatingComboBox = true;
    // Room for every entry, and none left over once filtered: a script of many thousands of
    // entries would otherwise keep a list grown by doubling.
    std::vector<int> rowItems;
    rowItems.reserve(mItems.size());
    QStringList texts;
    texts.reserve(qsizetype(mItems.size()));
    int preferredRow = -1;
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        const TQNMethodNavigationItem* item = mItems[i].get();
        if (!ItemMatchesFilter(*item, AFilter))
            continue;
        if (item == APreferred)
            preferredRow = int(texts.size());
        texts.append(item->DisplayText);
        rowItems.push_back(int(i));
    }
    texts.squeeze();
    rowItems.shrink_to_fit();
    // A script of many thousands of entries: the rows are put in at once, and only when they
    // are not those the box shows already.
    if (rowItems != mRowItems || texts != mRowTexts || mComboBox->count() != texts.size()) {
        mComboBox->setUpdatesEnabled(false);
        mComboBox->clear();
        mRowModel->setStringList(texts); // shares the texts
        mComboBox->setUpdatesEnabled(true);
        mRowItems = std::move(rowItems);
        mRowTexts = std::move(texts);
        // The item-to-row pairs are rebuilt and sorted by pointer for RowOfItem's binary search.
        mRowOfItem.clear();
        mRowOfItem.reserve(mRowItems.size());
        for (std::size_t row = 0; row < mRowItems.size(); ++row)
            mRowOfItem.emplace_back(mItems[std::size_t(mRowItems[row])].get(), int(row));
        std::sort(mRowOfItem.begin(), mRowOfItem.end(),
                  [](const auto& A, const auto& B) { return std::less<>()(A.first, B.first); });
    }
    // A preferred item among the filtered rows is selected with its full text; otherwise no row is
    // selected and the edit keeps the filter, so typing is not lost.
    if (preferredRow >= 0) {
        mComboBox->SetItemIndex(preferredRow);
        SetComboText(APreferred->DisplayText);
    } else {
        mComboBox->SetItemIndex(-1);
        SetComboText(AFilter);
    }
    // The box is disabled only when there are no items at all; a filter matching nothing leaves it
    // enabled so the text can still be edited.
    mComboBox->setEnabled(!mItems.empty());
    bUpdatingComboBox = wasUpdating;
}

void TQNMethodNavigator::RestoreSelectedItemText()
{
    RebuildComboBoxItems(QString(), mSelectedItem);
}

void TQNMethodNavigator::ApplySelectedItemToComboBox()
{
    if (!mComboBox)
        return;
    // Without a selection the box shows no row and empty text.
    if (!mSelectedItem) {
        bUpdatingComboBox = true;
        mComboBox->SetItemIndex(-1);
        SetComboText(QString());
        bUpdatingComboBox = false;
        return;
    }
    const int row = RowOfItem(mSelectedItem);
    if (row < 0) {
        RestoreSelectedItemText(); // filtered out at the moment
        return;
    }
    bUpdatingComboBox = true;
    mComboBox->SetItemIndex(row);
    SetComboText(mSelectedItem->DisplayText);
    bUpdatingComboBox = false;
}

void TQNMethodNavigator::SelectItemAtCaret()
{
    const TQNCodeEditor* editor = mDocumentManager ? mDocumentManager->ActiveEditor() : nullptr;
    const TQNMethodNavigationItem* item = nullptr;
    if (editor) {
        const int line = editor->CaretXY().Line;
        item = FindItemAtCaret(line);
        // The caret line is recorded so HandleCaretChanged can skip moves within the same line.
        mLastCaretLine = line;
    } else {
        mLastCaretLine = -1;
    }
    // An unchanged item leaves the box alone.
    if (item == mSelectedItem)
        return;
    mSelectedItem = item;
    // The user's typing is never overwritten.
    if (mComboBox && !mComboBox->DroppedDown() && !mComboBox->HasFocusWithin())
        ApplySelectedItemToComboBox();
}

void TQNMethodNavigator::NavigateToItem(const TQNMethodNavigationItem* AItem)
{
    if (!AItem || !mDocumentManager)
        return;
    mSelectedItem = AItem;
    // The jump goes through the manager's history, then the list is reset unfiltered with this
    // item selected, and the editor takes the focus if it can.
    mDocumentManager->GoToActiveLocationWithHistory(AItem->Line, AItem->Column);
    RebuildComboBoxItems(QString(), AItem);
    if (TQNCodeEditor* editor = mDocumentManager->ActiveEditor(); editor && editor->isVisible() && editor->isEnabled())
        editor->setFocus(Qt::OtherFocusReason);
}

// ---- events -----------------------------------------------------------------------------------

void TQNMethodNavigator::HandleCaretChanged(TQNDocument& ADocument)
{
    if (!mDocumentManager || &ADocument != mDocumentManager->ActiveDocument() || !ADocument.Editor())
        return;
    // Only line changes matter, because items are matched by line.
    if (ADocument.Editor()->CaretXY().Line != mLastCaretLine)
        SelectItemAtCaret();
}

void TQNMethodNavigator::HandleEnter()
{
    if (bUpdatingComboBox || !mComboBox)
        return;
    // A pending rebuild is done now, waiting for the parse, so the list is current when the box
    // gets the focus.
    if (RebuildPending())
        RebuildMethods(true);
    SelectItemAtCaret();
    RestoreSelectedItemText();
    // After the event that brought the focus: a mouse press would put the caret back.
    if (QLineEdit* edit = mComboBox->lineEdit()) {
        edit->selectAll();
        QTimer::singleShot(0, edit, [edit] {
            if (edit->hasFocus())
                edit->selectAll();
        });
    }
}

void TQNMethodNavigator::HandleExit()
{
    if (bUpdatingComboBox)
        return;
    // Leaving the box drops any typed filter and shows the selected entry again.
    RestoreSelectedItemText();
}

void TQNMethodNavigator::HandleDropDown()
{
    // bFilteringComboBox is set while HandleChange opens the list itself, so the typed filter is
    // not replaced by the full list.
    if (bUpdatingComboBox || bFilteringComboBox)
        return;
    if (RebuildPending())
        RebuildMethods(true);
    SelectItemAtCaret();
    RebuildComboBoxItems(QString(), mSelectedItem);
    // The entry shown at opening is remembered, so that close-up can tell whether the user picked
    // something else.
    mDropDownInitialItem = mSelectedItem;
    bDropDownSelectionChanged = false;
}

void TQNMethodNavigator::HandleCloseUp()
{
    if (bUpdatingComboBox || !mComboBox)
        return;
    const TQNMethodNavigationItem* item = ItemOfRow(mComboBox->ItemIndex());
    // Set by the Enter or Escape handling, which has already navigated or restored, so the
    // close-up they cause does nothing more.
    if (bSuppressNextCloseUpNavigation) {
        bSuppressNextCloseUpNavigation = false;
        mDropDownInitialItem = nullptr;
        return;
    }
    // Closing on no row, or on the opening entry with no selection made, only restores the text;
    // any other row is navigated to.
    if (!item || (item == mDropDownInitialItem && !bDropDownSelectionChanged))
        RestoreSelectedItemText();
    else
        NavigateToItem(item);
    mDropDownInitialItem = nullptr;
    bDropDownSelectionChanged = false;
}

void TQNMethodNavigator::HandleChange()
{
    if (bUpdatingComboBox || !mComboBox)
        return;
    // Typing deselects the entry; the list shows what matches the text.
    const QString typed = mComboBox->currentText();
    bFilteringComboBox = true;
    // With no preferred item, no row is selected and the edit text is set to the typed text.
    RebuildComboBoxItems(typed, nullptr);
    if (QLineEdit* edit = mComboBox->lineEdit()) {
        // Refilling the rows can change the edit, so the typed text is put back and the caret is
        // placed at its end.
        if (edit->text() != typed)
            edit->setText(typed);
        edit->deselect();
        edit->setCursorPosition(int(typed.size()));
    }
    mDropDownInitialItem = nullptr;
    bDropDownSelectionChanged = false;
    // The list opens while typing when the box has the focus and something matches.
    if (mComboBox->HasFocusWithin() && !mComboBox->DroppedDown() && mComboBox->count() > 0)
        mComboBox->SetDroppedDown(true);
    bFilteringComboBox = false;
}

void TQNMethodNavigator::HandleSelect()
{
    if (bUpdatingComboBox || !mComboBox)
        return;
    bDropDownSelectionChanged = true;
    // While the list is open a selection is only recorded and navigation waits for close-up; with
    // the list closed it navigates at once.
    if (!mComboBox->DroppedDown()) {
        NavigateToItem(ItemOfRow(mComboBox->ItemIndex()));
        bDropDownSelectionChanged = false;
    }
}

void TQNMethodNavigator::HandleKeyDown(int& Key)
{
    if (bUpdatingComboBox || !mComboBox)
        return;
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        // Setting Key to 0 consumes the key so the box does not handle it too.
        Key = 0;
        // Enter with no row selected takes the first row, so after typing a filter, Enter goes to
        // the first match.
        if (mComboBox->ItemIndex() < 0 && mComboBox->count() > 0) {
            bUpdatingComboBox = true;
            mComboBox->SetItemIndex(0);
            bUpdatingComboBox = false;
        }
        const TQNMethodNavigationItem* item = ItemOfRow(mComboBox->ItemIndex());
        if (!item)
            return;
        // The list closes first so that the editor can take the focus.
        bSuppressNextCloseUpNavigation = mComboBox->DroppedDown();
        mComboBox->SetDroppedDown(false);
        NavigateToItem(item);
    } else if (Key == Qt::Key_Escape) {
        Key = 0;
        // Escape closes the list without navigating and drops the typed filter, showing the
        // selected entry again.
        bSuppressNextCloseUpNavigation = mComboBox->DroppedDown();
        mComboBox->SetDroppedDown(false);
        RestoreSelectedItemText();
    }
}
