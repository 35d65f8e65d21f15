// The component and its completion half; the hint half is in QNDocumentCodeInsightHints.cpp.
#include "QNDocumentCodeInsight.h"

#include "QNExecDirectiveInsight.h"
#include "QNInputState.h"
#include "QNLexer.h"
#include "QNParameterHintWindow.h"
#include "QNProjectIndex.h"
#include "QNIdentifiers.h"
#include "QNResolverScanner.h"
#include "QNSymbolResolver.h"
#include "QNTimer.h"

#include <QListView>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace {

// Colours of the completion list. The list's look takes them in ApplyProposalStyle, and
// HandlePaintItem paints each row with them: the kind prefix in the orange prefix colour, the rest
// in the plain or the selected text colour.
const QColor ProposalBackground(60, 60, 60);
const QColor ProposalSelect(78, 86, 96);
const QColor ProposalSelectedText(245, 245, 245);
const QColor ProposalTitleBackground(45, 45, 45);
const QColor ProposalText(220, 220, 220);
const QColor ProposalPrefixText(255, 128, 0);
// Look sizes in pixels, except for ProposalLines, which is the number of rows shown without
// scrolling. The two insets frame the prefix and the rest of a painted row.
constexpr int ProposalWidth = 520;
constexpr int ProposalLines = 12;
constexpr int ProposalItemHeight = 20;
constexpr int ProposalMargin = 4;
constexpr int PrefixLeftInset = 6;
constexpr int PrefixRightInset = 4;
// Pixels taken off the list viewport's width before a row's text counts as clipped. With a 500 px
// viewport, a row wider than 488 px gets its full text as a tooltip.
constexpr int ClippedTextAllowance = 12;

// Separates the kind prefix from the rest of a display text. BuildDisplayText writes it,
// SplitDisplayText cuts at its first occurrence, and HandlePaintItem measures it to place the
// rest.
const QString TwoSpaces = QStringLiteral("  ");

bool IsIdentChar(QChar C)
{
    return QNIsIdentifierChar(C);
}

// The identifier run ending at or before position P (1-based) after skipping blanks; its
// first position goes to Start. Empty when there is none.
QString IdentifierEndingAt(const QString& S, int P, bool bSkipBlanks, int* Start = nullptr)
{
    // P past the end is clamped to the length. Example: for "x = foo  " and P = 9, the blanks take
    // end to 7 and the identifier walk takes begin to 4. Start becomes 5 and the result is "foo".
    int end = std::min(P, static_cast<int>(S.size()));
    if (bSkipBlanks) {
        while (end >= 1 && QNIsBlank(S.at(end - 1)))
            --end;
    }
    int begin = end;
    while (begin >= 1 && IsIdentChar(S.at(begin - 1)))
        --begin;
    if (Start)
        *Start = begin + 1;
    return S.mid(begin, end - begin);
}

// A completion name as its lower case, without making the lower-case copy for ASCII names
// (all of the index's names, in practice); others carry their normalised copy.
struct TNameKey {
    // Holds the name itself for ASCII names. Equality and hashing fold A–Z, so "Health" and
    // "health" are one key without a lower-case copy.
    QString Name;
};

// A single code unit at or above 0x80 sends the name through the lexer's normalisation in NameKey.
bool IsAscii(const QString& S)
{
    for (const QChar c : S) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Folds only A–Z; every other code unit, non-ASCII ones included, compares as it is.
char16_t FoldAscii(char16_t C)
{
    return C >= u'A' && C <= u'Z' ? char16_t(C + (u'a' - u'A')) : C;
}

bool operator==(const TNameKey& A, const TNameKey& B)
{
    // Names of different length are never equal, so the loop compares code units pairwise with no
    // bounds checks.
    const qsizetype n = A.Name.size();
    if (n != B.Name.size())
        return false;
    const char16_t* a = reinterpret_cast<const char16_t*>(A.Name.constData());
    const char16_t* b = reinterpret_cast<const char16_t*>(B.Name.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

size_t qHash(const TNameKey& Key, size_t Seed = 0)
{
    // Starts from the length and folds the same way operator== does, so keys that compare equal
    // hash equal. "Ab" and "ab" both give 2, then 2*31+97 = 159, then 159*31+98 = 5027, before
    // Seed is mixed in.
    size_t h = static_cast<size_t>(Key.Name.size());
    for (const QChar c : Key.Name)
        h = h * 31 + FoldAscii(c.unicode());
    return ::qHash(h, Seed);
}

TNameKey NameKey(const QString& Name)
{
    // Non-ASCII names are replaced by TQNLexer::NormalizeIdentifier's form. ASCII names are kept
    // because the comparison and hash fold their case themselves.
    return {IsAscii(Name) ? Name : TQNLexer::NormalizeIdentifier(Name)};
}

// Walking S from position From by Step (1 or -1): the first Target outside nested pairs
// (Nested opens one, Target closes it); a Stop character outside them ends the walk. 0 when
// there is none.
int FindUnmatched(const QString& S, int From, int Step, char16_t Target, char16_t Nested, QStringView Stops)
{
    // Depth counts Nested characters met before their Target. Stops end the walk only at depth 0.
    // Walking back from the end of "map<a<b>, c", the '>' raises depth, the inner '<' lowers it,
    // and the '<' at 4 is returned; the ',' is no stop here.
    int depth = 0;
    for (int p = From; p >= 1 && p <= S.size(); p += Step) {
        const char16_t c = S.at(p - 1).unicode();
        if (c == Nested) {
            ++depth;
        } else if (c == Target) {
            if (depth == 0)
                return p;
            --depth;
        } else if (depth == 0 && Stops.contains(QChar(c))) {
            return 0;
        }
    }
    return 0;
}

bool IsGenericContainerWord(const QString& Word)
{
    // The six words after which an element type in angle brackets is offered, compared in the
    // lexer's normalised form.
    const QString key = TQNLexer::NormalizeIdentifier(Word);
    return key == QLatin1String("array") || key == QLatin1String("lazyarray") || key == QLatin1String("map") ||
           key == QLatin1String("class") || key == QLatin1String("typecast") || key == QLatin1String("construct");
}

} // namespace

// What a row's hint is made of; the text itself is put together only when a tooltip asks.
struct TQNDocumentCodeInsight::TProposalRows {
    // One entry per list row, at the same index as ItemList, InsertList and mProposalCaretDeltas.
    // BuildProposalHintText joins the two texts only when a hint is asked for.
    struct THintSource {
        QString DocComment;
        QString SignatureText;
    };
    std::vector<THintSource> HintSources;
    // Keys of the names already added, so that a later item of the same name adds no row.
    QSet<TNameKey> Names;
};

// ---- loading switches -------------------------------------------------------------------------

TQNDocumentCodeInsight::TLoadingSwitchesOff::TLoadingSwitchesOff(TQNProjectIndex* AIndex, TQNSymbolResolver* AResolver)
    : mIndex(AIndex), mResolver(AResolver)
{
    // For the object's lifetime it turns off the index's auto-load flag and the resolver's
    // blocking indexing, and the destructor restores the saved values. A null index or resolver is
    // skipped on both sides.
    if (mIndex) {
        bAutoLoad = mIndex->bAutoLoadClassesFromKnownDirectories;
        mIndex->bAutoLoadClassesFromKnownDirectories = false;
    }
    if (mResolver) {
        bBlockingIndexing = mResolver->AllowBlockingIndexing();
        mResolver->SetAllowBlockingIndexing(false);
    }
}

TQNDocumentCodeInsight::TLoadingSwitchesOff::~TLoadingSwitchesOff()
{
    if (mIndex)
        mIndex->bAutoLoadClassesFromKnownDirectories = bAutoLoad;
    if (mResolver)
        mResolver->SetAllowBlockingIndexing(bBlockingIndexing);
}

// ---- component --------------------------------------------------------------------------------

TQNDocumentCodeInsight::TQNDocumentCodeInsight(QObject* AOwner) : QObject(AOwner)
{
    // Two single-shot timers: one waits HoverHintDelay and one waits CallHintDelay before their
    // handlers run. Both are stopped in the destructor so no timeout arrives during teardown.
    mParameterHintTimer = new TQNTimer(this);
    mParameterHintTimer->SetSingleShot(true);
    mParameterHintTimer->SetInterval(HoverHintDelay);
    connect(mParameterHintTimer, &TQNTimer::Timeout, this, &TQNDocumentCodeInsight::HandleParameterHintTimer);
    mParameterHintInvokeTimer = new TQNTimer(this);
    mParameterHintInvokeTimer->SetSingleShot(true);
    mParameterHintInvokeTimer->SetInterval(CallHintDelay);
    connect(mParameterHintInvokeTimer, &TQNTimer::Timeout, this,
            &TQNDocumentCodeInsight::HandleParameterHintInvokeTimer);
    // Created without a parent, so the destructor deletes it explicitly. ParameterHintWindow makes
    // a new one if the pointer has gone null.
    mParameterHintWindow = new TQNParameterHintWindow;
    mProposal = new TQNCompletionProposal(this);
    mProposalRows = std::make_unique<TProposalRows>();
    ConfigureProposal();
}

TQNDocumentCodeInsight::~TQNDocumentCodeInsight()
{
    // Detaches from the editor first, while mEditor still names it, then stops the timers and
    // drops the resolver before the hint window is deleted.
    Uninstall();
    mParameterHintTimer->Stop();
    mParameterHintInvokeTimer->Stop();
    mResolver.reset();
    delete mParameterHintWindow.data();
}

TQNParameterHintWindow* TQNDocumentCodeInsight::ParameterHintWindow()
{
    // The pointer turns null when the window was deleted elsewhere; a new one replaces it.
    if (!mParameterHintWindow)
        mParameterHintWindow = new TQNParameterHintWindow;
    return mParameterHintWindow;
}

void TQNDocumentCodeInsight::Install(TQNCodeEditor* AEdit, TQNProjectIndex* AIndex)
{
    // A repeated call for the same editor and index while installed changes nothing. Any other
    // call first detaches from the old editor and then takes the new index, which also rebuilds
    // the resolver. A null editor leaves the component uninstalled but with the index set.
    if (AEdit && AEdit == mEditor && AIndex == mIndex && bInstalled)
        return;
    Uninstall();
    mEditor = AEdit;
    SetProjectIndex(AIndex);
    if (!AEdit)
        return;
    // Style first, so the list takes the font of the editor just set.
    ApplyProposalStyle();
    mProposal->AddEditor(AEdit);
    // The handler ids are kept so that Uninstall can remove exactly these handlers.
    mMouseCursorHandlerId =
        AEdit->MouseCursorHandlers().Add([this](TQNCodeEditor& Sender, const TQNBufferCoord& Pos, Qt::CursorShape&) {
            HandleEditorMouseCursor(Sender, Pos);
        });
    mMouseDownHandlerId = AEdit->MouseDownHandlers().Add(
        [this](TQNCodeEditor&, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&) { HandleEditorMouseDown(); });
    mKeyDownHandlerId =
        AEdit->KeyDownHandlers().Add([this](TQNCodeEditor& Sender, int& Key, Qt::KeyboardModifiers Modifiers) {
            HandleEditorKeyDown(Sender, Key, Modifiers);
        });
    // A click, a search or a jump may move the caret out of a pair without a key.
    mCaretConnection = connect(AEdit, &QsciScintilla::cursorPositionChanged, this, [this] { ForgetLeftPairs(); });
    // Every scroll, whatever made it: the control moves its scroll bars with their signals
    // blocked, so they tell of the user's own drags and wheel turns alone.
    mScrollConnection = connect(AEdit, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int Updated) {
        if (Updated & (QsciScintillaBase::SC_UPDATE_V_SCROLL | QsciScintillaBase::SC_UPDATE_H_SCROLL))
            HandleEditorScrolled();
    });
    // Filters on the editor and on its viewport; Uninstall removes both.
    AEdit->installEventFilter(this);
    AEdit->viewport()->installEventFilter(this);
    bInstalled = true;
}

void TQNDocumentCodeInsight::Uninstall()
{
    HideParameterHint();
    // Handlers, filters and the proposal's editor are removed only while installed with an editor.
    // Connections, remembered pairs, the type-over spot and ids are reset in every case, so the
    // next Install starts from nothing.
    if (bInstalled && mEditor) {
        mEditor->KeyDownHandlers().Remove(mKeyDownHandlerId);
        mEditor->MouseDownHandlers().Remove(mMouseDownHandlerId);
        mEditor->MouseCursorHandlers().Remove(mMouseCursorHandlerId);
        mEditor->viewport()->removeEventFilter(this);
        mEditor->removeEventFilter(this);
        mProposal->RemoveEditor(mEditor);
    }
    QObject::disconnect(mCaretConnection);
    QObject::disconnect(mScrollConnection);
    mInsertedPairs.clear();
    // {0, 0} means no spot: TypeOverInsertedParenthesis rejects any line below 1.
    mParenTypeOver = {0, 0};
    mKeyDownHandlerId = 0;
    mMouseDownHandlerId = 0;
    mMouseCursorHandlerId = 0;
    mEditor = nullptr;
    bInstalled = false;
}

void TQNDocumentCodeInsight::SetProjectIndex(TQNProjectIndex* Value)
{
    mIndex = Value;
    // A new resolver for each index. A null index leaves none, and HandleExecute then offers no
    // list.
    mResolver = mIndex ? std::make_unique<TQNSymbolResolver>(mIndex) : nullptr;
}

void TQNDocumentCodeInsight::ConfigureProposal()
{
    mProposal->SetDefaultType(ctCode);
    // The list opens only on request: typing never opens it.
    mProposal->SetOptions(scoLimitToMatchedText | scoUseInsertList | scoEndCharCompletion | scoCompleteWithTab |
                          scoCompleteWithEnter);
    // The proposal calls HandleExecute to fill its lists each time it is asked to open.
    mProposal->SetOnExecute([this](TQNCompletionType Kind, QString& CurrentInput, bool& bCanExecute) {
        HandleExecute(Kind, CurrentInput, bCanExecute);
    });
    mProposal->SetOnPaintItem(
        [this](int Index, QPainter& Canvas, const QRect& Rect, bool bSelected, bool& bCustomDrawn) {
            HandlePaintItem(Index, Canvas, Rect, bSelected, bCustomDrawn);
        });
    mProposal->SetOnChange([this](int Index) { HandleProposalChange(Index); });
    mProposal->SetOnShow([this] { HandleProposalShow(); });
    mProposal->SetOnClose([this] { HandleProposalClose(); });
    mProposal->SetOnAfterCodeCompletion(
        [this](const QString& Value, int Index, QChar) { HandleAfterCodeCompletion(Value, Index); });
    // Tooltip text per row, from ProposalHintForIndex; an empty text shows none.
    mProposal->SetOnItemHint([this](int Index) { return ProposalHintForIndex(Index); });
    // Tells the proposal how many of the closing quotes after the caret are already present.
    mProposal->SetOnKeptAfterCaret(&TQNDocumentCodeInsight::ClosingQuotesAtCaret);
    ApplyProposalStyle();
}

void TQNDocumentCodeInsight::ApplyProposalStyle()
{
    // Starts from the current look, so fields not set here keep their values. The font is taken
    // only when an editor is attached.
    TQNCompletionProposalLook look = mProposal->Look();
    look.ClBackground = ProposalBackground;
    look.ClSelect = ProposalSelect;
    look.ClSelectedText = ProposalSelectedText;
    look.ClTitleBackground = ProposalTitleBackground;
    look.Width = ProposalWidth;
    look.NbLinesInWindow = ProposalLines;
    look.ItemHeight = ProposalItemHeight;
    look.Margin = ProposalMargin;
    look.Resizeable = true;
    look.ShowGripper = true;
    look.PaintFormShadow = true;
    look.GripperText.clear();
    if (mEditor)
        look.Font = mEditor->EditorFont();
    look.FontColor = ProposalText;
    look.FormColor = ProposalBackground;
    mProposal->SetLook(look);
}

void TQNDocumentCodeInsight::ExecuteCompletion()
{
    if (!mProposal || !mEditor)
        return;
    // Attaches the list to this component's editor before opening it.
    mProposal->SetEditor(mEditor);
    mProposal->Execute();
}

void TQNDocumentCodeInsight::UpdateCurrentFileInIndex()
{
    // Needs an index, an editor and a current file name.
    if (!mIndex || !mEditor || mCurrentFileName.isEmpty())
        return;
    // Only scripts enter the script index: a C++ source parsed as UnrealScript would show up
    // as bogus classes everywhere.
    if (!mCurrentFileName.endsWith(QStringLiteral(".uc"), Qt::CaseInsensitive))
        return;
    // The related package directories are noted even when the callback, not the index itself,
    // stores the text.
    mIndex->RememberRelatedPackageDirectoriesForFile(mCurrentFileName);
    // A set callback takes the place of storing the editor's text directly.
    if (mOnUpdateIndex)
        mOnUpdateIndex();
    else
        mIndex->AddOrUpdateFile(mCurrentFileName, mEditor->Text());
}

void TQNDocumentCodeInsight::ClearProposalLists()
{
    // The five per-row stores are cleared together, so that an index means the same row in each of
    // them.
    mProposal->ItemList().clear();
    mProposal->InsertList().clear();
    mProposalRows->HintSources.clear();
    mProposalRows->Names.clear();
    mProposalCaretDeltas.clear();
}

void TQNDocumentCodeInsight::HandleExecute(TQNCompletionType Kind, QString& CurrentInput, bool& bCanExecute)
{
    // The lists are cleared and bCanExecute is false before any check, so every early return opens
    // no list.
    HideParameterHint();
    bCanExecute = false;
    ClearProposalLists();
    if (Kind != ctCode || !mResolver || !mEditor || mCurrentFileName.isEmpty())
        return;
    // Held across the index update and the collection alike; it is restored on return and on an
    // exception.
    const TLoadingSwitchesOff loadingOff(mIndex, mResolver.get());
    try {
        if (bUpdateCurrentFileBeforeCompletion)
            UpdateCurrentFileInIndex();
        TQNCompletionItemList items;
        CollectItems(items, CurrentInput);
        AddProposalItems(items);
    } catch (const std::exception&) {
        // The unexpected (out of memory) shows no list rather than half of one.
        ClearProposalLists();
    }
    // The list opens only when at least one row was added.
    bCanExecute = !mProposal->ItemList().isEmpty();
}

void TQNDocumentCodeInsight::CollectItems(TQNCompletionItemList& Items, QString& CurrentInput)
{
    // The contexts are tried in order: exec directive, a blank, '#' or '=' before the caret, class
    // literal, a lone apostrophe, container element type, and finally the resolver, whose result
    // may narrow the input to a default-properties value.
    const TQNBufferCoord caret = mEditor->CaretXY();
    const QString line = mEditor->LineText(caret.Line);
    const int column = caret.Char;
    int startColumn = column;
    QString input;
    // Gives the proposal the typed input, and a start column only when one was found. startColumn
    // begins at the caret column.
    auto takeContext = [&] {
        CurrentInput = input;
        if (startColumn > 0)
            mProposal->SetCompletionStart(startColumn);
    };

    if (TryCollectExecDirectiveCompletionItems(line, column, Items, startColumn, input)) {
        takeContext();
        return;
    }
    // True when the line reaches the caret's left neighbour. For caret column 5 on "a = ", before
    // is the blank at column 4, so without Ctrl no item is collected and the list stays shut.
    const bool bCharBeforeCaret = column > 1 && line.size() >= column - 1;
    const QChar before = bCharBeforeCaret ? line.at(column - 2) : QChar();
    if (bCharBeforeCaret && (QNIsBlank(before) || before == QLatin1Char('#') || before == QLatin1Char('=')) &&
        !QNInputState().ControlDown())
        return;

    if (TryGetClassLiteralCompletionInputContext(line, column, startColumn, input)) {
        takeContext();
    } else {
        // An apostrophe right before the caret that opens no class literal offers nothing.
        if (column >= 2 && bCharBeforeCaret && before == QLatin1Char('\''))
            return;
        TQNGenericTypeCompletionInsertMode mode = ugcimNone;
        if (TryGetDynamicArrayElementTypeCompletionContext(line, column, startColumn, input, mode)) {
            takeContext();
            // A resolver is made only together with an index (SetProjectIndex), so mIndex is set
            // here. Only type items are offered, without the resolver's items.
            mIndex->CollectTypeCompletionItems(&Items);
            PrepareDynamicArrayElementTypeCompletionItems(Items, mode);
            return;
        }
    }

    const QStringList lines = mEditor->Lines();
    // The resolver gets the whole text and the caret's line and column. CurrentInput keeps the
    // proposal's own value unless the default-properties context below replaces it.
    mResolver->CollectCompletionItems(mCurrentFileName, &lines, caret.Line, column, Items);
    if (CompletionItemsAreDefaultPropertiesValueItems(Items) &&
        TryGetDefaultPropertiesValueCompletionInputContext(line, column, startColumn, input))
        takeContext();
}

void TQNDocumentCodeInsight::AddProposalItems(const TQNCompletionItemList& Items)
{
    QStringList& itemList = mProposal->ItemList();
    QStringList& insertList = mProposal->InsertList();
    TProposalRows& rows = *mProposalRows;
    // Room for the rows already present plus every new item; duplicates only leave some of it
    // unused.
    const qsizetype room = itemList.size() + static_cast<qsizetype>(Items.size());
    itemList.reserve(room);
    insertList.reserve(room);
    rows.HintSources.reserve(static_cast<std::size_t>(room));
    rows.Names.reserve(room);
    mProposalCaretDeltas.reserve(static_cast<std::size_t>(room));
    for (const auto& item : Items) {
        const qsizetype before = rows.Names.size();
        // Rows are kept in item order. With a variable "Health" followed by a function "health",
        // only the variable gets a row.
        rows.Names.insert(NameKey(item->Name));
        if (rows.Names.size() == before)
            continue; // the first item of a name wins, whatever its kind
        itemList << BuildDisplayText(*item);
        // InsertText, when set, is what completion inserts (for example "<Actor>"); otherwise the
        // bare name is.
        insertList << (item->InsertText.isEmpty() ? item->Name : item->InsertText);
        rows.HintSources.push_back({item->DocComment, item->SignatureText});
        mProposalCaretDeltas.push_back(item->CaretDeltaAfterInsert);
    }
}

QString TQNDocumentCodeInsight::ProposalHintText(int Index) const
{
    const TProposalRows& rows = *mProposalRows;
    // An index outside either list gives no hint.
    if (Index < 0 || Index >= static_cast<int>(rows.HintSources.size()) || Index >= mProposal->ItemList().size())
        return {};
    const TProposalRows::THintSource& source = rows.HintSources[static_cast<std::size_t>(Index)];
    return BuildProposalHintText(source.DocComment, source.SignatureText, mProposal->ItemList().at(Index));
}

// ---- drawing and hints of the list ------------------------------------------------------------

void TQNDocumentCodeInsight::HandlePaintItem(int Index, QPainter& Canvas, const QRect& Rect, bool bSelected,
                                             bool& bCustomDrawn) const
{
    // The drawing is claimed before the range check, so an index outside the list draws nothing.
    bCustomDrawn = true;
    const QStringList& itemList = mProposal->ItemList();
    if (Index < 0 || Index >= itemList.size())
        return;
    QString prefix;
    QString rest;
    // The prefix is drawn in orange inside the insets. The rest starts after the prefix plus two
    // spaces of its width and is elided on the right.
    SplitDisplayText(itemList.at(Index), prefix, rest);
    Canvas.fillRect(Rect, bSelected ? ProposalSelect : ProposalBackground);
    Canvas.setFont(mProposal->Look().Font);
    const QFontMetrics metrics = Canvas.fontMetrics();
    const QRect prefixRect = Rect.adjusted(PrefixLeftInset, 0, -PrefixRightInset, 0);
    Canvas.setPen(ProposalPrefixText);
    Canvas.drawText(prefixRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, prefix);
    if (rest.isEmpty())
        return;
    const int left = prefixRect.left() + metrics.horizontalAdvance(prefix + TwoSpaces);
    // Width is floored at 0 when a long prefix leaves no room.
    const QRect restRect(left, Rect.top(), std::max(0, Rect.right() - PrefixRightInset - left + 1), Rect.height());
    Canvas.setPen(bSelected ? ProposalSelectedText : ProposalText);
    Canvas.drawText(restRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    metrics.elidedText(rest, Qt::ElideRight, restRect.width()));
}

bool TQNDocumentCodeInsight::IsProposalItemClipped(const QString& Text) const
{
    // Without a form, or with a viewport of at most 12 px, nothing counts as clipped.
    const TQNCompletionProposalForm* form = mProposal->Form();
    if (!form)
        return false;
    const int available = std::max(0, form->List()->viewport()->width() - ClippedTextAllowance);
    if (available == 0)
        return false;
    return QFontMetrics(mProposal->Look().Font).horizontalAdvance(Text) > available;
}

QString TQNDocumentCodeInsight::ProposalHintForIndex(int Index) const
{
    const QStringList& itemList = mProposal->ItemList();
    if (Index < 0 || Index >= itemList.size())
        return {};
    // The doc or signature hint comes first. Failing that, the display text is shown only when the
    // row is too wide to be read whole; otherwise there is no tooltip.
    const QString hint = ProposalHintText(Index);
    if (!hint.isEmpty())
        return hint;
    const QString& displayText = itemList.at(Index);
    return IsProposalItemClipped(displayText) ? displayText : QString();
}

void TQNDocumentCodeInsight::HandleProposalChange(int Index)
{
    const QString text = ProposalHintForIndex(Index);
    // The same row with the same text leaves a showing tooltip alone.
    if (Index == mLastHintIndex && text == mLastHintText)
        return;
    mLastHintIndex = Index;
    mLastHintText = text;
    // A tooltip still showing belongs to the row left behind.
    QToolTip::hideText();
}

void TQNDocumentCodeInsight::HandleProposalShow()
{
    // Forgetting the last row makes the call below record the current selection and hide any stale
    // tooltip.
    HideParameterHint();
    mLastHintIndex = -1;
    mLastHintText.clear();
    HandleProposalChange(mProposal->SelectedIndex());
}

void TQNDocumentCodeInsight::HandleProposalClose()
{
    mLastHintIndex = -1;
    mLastHintText.clear();
    QToolTip::hideText();
}

void TQNDocumentCodeInsight::HandleAfterCodeCompletion(const QString& Value, int Index)
{
    // Cleared first, so only a completion that ends in "()" re-arms the type-over below.
    mParenTypeOver = {0, 0};
    if (!mEditor)
        return;
    // The caret delta of the chosen row; an index outside the stored deltas moves nothing.
    const int delta = Index >= 0 && Index < static_cast<int>(mProposalCaretDeltas.size())
                          ? mProposalCaretDeltas[static_cast<std::size_t>(Index)]
                          : 0;
    const TQNBufferCoord caret = mEditor->CaretXY();
    // For Value "Foo()" with delta -1 and the caret after ")" at column 10, the caret goes to 9.
    // That spot is kept for type-over, and RememberInsertedPair records the "()" pair.
    const int column = CaretColumnAfterInsertion(mEditor->LineText(caret.Line), caret.Char, delta);
    if (column != caret.Char)
        mEditor->SetCaretXY({column, caret.Line});
    // A pair the caret was in holds the inserted text as it held what was typed there.
    ForgetLeftPairs();
    // A call inserted with its parentheses: the "(" typed next out of habit is the one that is
    // already there.
    if (Value.endsWith(QStringLiteral("()")))
        mParenTypeOver = mEditor->CaretXY();
    if (column == caret.Char - 1 && (Value.endsWith(QStringLiteral("()")) || Value.endsWith(QStringLiteral("\"\""))))
        RememberInsertedPair();
}

bool TQNDocumentCodeInsight::TypeOverInsertedParenthesis()
{
    // The spot is used up by this call whether it succeeds or not, so only the next "(" can type
    // over. It applies only with no selection and the caret still on the spot.
    const TQNBufferCoord at = std::exchange(mParenTypeOver, TQNBufferCoord{0, 0});
    if (at.Line < 1 || !mEditor || mEditor->SelAvail() || !(mEditor->CaretXY() == at))
        return false;
    const QString line = mEditor->LineText(at.Line);
    auto charAt = [&line](int Column) { return Column >= 1 && Column <= line.size() ? line.at(Column - 1) : QChar(); };
    if (charAt(at.Char - 1) == QLatin1Char('(') && charAt(at.Char) == QLatin1Char(')'))
        return true; // between the parentheses already
    // For "Foo()" with the caret at 6 after ")", columns 4 and 5 hold "(" and ")", and the caret
    // moves to 5, between them.
    if (charAt(at.Char - 2) == QLatin1Char('(') && charAt(at.Char - 1) == QLatin1Char(')')) {
        mEditor->SetCaretXY({at.Char - 1, at.Line}); // after "()": into them
        return true;
    }
    return false;
}

bool TQNDocumentCodeInsight::TypeOverInsertedCharacter(int Key)
{
    // True tells the caller the typed "(" is taken as typed over. The pair it now stands in is
    // recorded, and the size check in RememberInsertedPair keeps a pair already held from being
    // added twice.
    if (Key == Qt::Key_ParenLeft && TypeOverInsertedParenthesis()) {
        RememberInsertedPair();
        return true;
    }
    // Pairs the caret has left are dropped first, so the last remaining one holds the caret.
    ForgetLeftPairs();
    if ((Key != Qt::Key_ParenRight && Key != Qt::Key_QuoteDbl) || mInsertedPairs.empty() || mEditor->SelAvail())
        return false;
    // Only the innermost pair can hold the caret at its closing character.
    const TInsertedPair& pair = mInsertedPairs.back();
    const QString line = mEditor->LineText(pair.Line);
    // Before ends with the opening character, so its length is that character's column. The
    // closing column is counted from the line's end because the text typed inside moves it. For a
    // pair kept on "f()" with Before "f(" and After ")", the line "f(ab)" gives open 2 and close
    // 5.
    const int open = static_cast<int>(pair.Before.size());
    const int close = static_cast<int>(line.size() - pair.After.size()) + 1;
    if (mEditor->CaretXY().Char != close || pair.After.at(0) != QChar(Key))
        return false;
    // While a "(" typed inside is open, the ")" closes that one: the inserted ")" is typed over
    // only when it is the one that closes the pair's "(" (quoted text aside).
    if (Key == Qt::Key_ParenRight && TQNResolverScanner::GetMatchingCloseParenAfter(line, open) != close)
        return false;
    // The caret jumps past the closing character and the pair is no longer tracked.
    mEditor->SetCaretXY({close + 1, pair.Line});
    mInsertedPairs.pop_back();
    return true;
}

void TQNDocumentCodeInsight::RememberInsertedPair()
{
    if (!mEditor)
        return;
    const TQNBufferCoord caret = mEditor->CaretXY();
    const QString line = mEditor->LineText(caret.Line);
    // The caret needs one character on each side: the opening one before it and the closing one at
    // it.
    if (caret.Char < 2 || caret.Char > line.size())
        return;
    const QChar opening = line.at(caret.Char - 2);
    const QChar closing = line.at(caret.Char - 1);
    if (!((opening == QLatin1Char('(') && closing == QLatin1Char(')')) ||
          (opening == QLatin1Char('"') && closing == QLatin1Char('"'))))
        return;
    TInsertedPair pair{caret.Line, line.left(caret.Char - 1), line.mid(caret.Char - 1)};
    // A pair on the same line with the same Before and After lengths counts as already kept.
    if (!mInsertedPairs.empty() && mInsertedPairs.back().Line == pair.Line &&
        mInsertedPairs.back().Before.size() == pair.Before.size() &&
        mInsertedPairs.back().After.size() == pair.After.size())
        return; // the "(" typed over a pair already kept
    mInsertedPairs.push_back(std::move(pair));
}

void TQNDocumentCodeInsight::ForgetLeftPairs()
{
    if (mInsertedPairs.empty())
        return;
    if (!mEditor) {
        mInsertedPairs.clear();
        return;
    }
    const TQNBufferCoord caret = mEditor->CaretXY();
    const QString line = mEditor->LineText(caret.Line);
    // A pair stays while the caret is on its line, the line still starts with Before and ends with
    // After, and the caret is after the opening and not past the closing character. On "f(ab)",
    // caret columns 3 to 5 keep the pair, while 2 or 6 drop it.
    std::erase_if(mInsertedPairs, [&](const TInsertedPair& Pair) {
        const qsizetype close = line.size() - Pair.After.size() + 1;
        return Pair.Line != caret.Line || Pair.Before.size() + Pair.After.size() > line.size() ||
               !line.startsWith(Pair.Before) || !line.endsWith(Pair.After) || caret.Char <= Pair.Before.size() ||
               caret.Char > close;
    });
}

// ---- pure routines ----------------------------------------------------------------------------

QString TQNDocumentCodeInsight::SymbolKindPrefix(TQNSymbolKind Kind)
{
    // The first word of every row, painted in the prefix colour. Any kind not listed here shows
    // "keyword".
    switch (Kind) {
    case uskClass:
        return QStringLiteral("class");
    case uskStruct:
        return QStringLiteral("struct");
    case uskEnum:
        return QStringLiteral("enum");
    case uskEnumTag:
        return QStringLiteral("enum tag");
    case uskState:
        return QStringLiteral("state");
    case uskFunction:
        return QStringLiteral("function");
    case uskOperator:
        return QStringLiteral("operator");
    case uskVariable:
        return QStringLiteral("var");
    case uskParameter:
        return QStringLiteral("param");
    case uskLocalVariable:
        return QStringLiteral("local");
    case uskExpression:
        return QStringLiteral("expr");
    case uskConst:
        return QStringLiteral("const");
    default:
        return QStringLiteral("keyword");
    }
}

// Row forms: "function  Sig  [Owner]", "state  Name : Parent  [Owner]", "var  Health : int" (a
// typed name gets no owner), and "kind  Name  [Owner]". The 8 extra characters cover " : ", "  ["
// and "]".
QString TQNDocumentCodeInsight::BuildDisplayText(const TQNCompletionItem& Item)
{
    // One allocation per row: the list of a blank statement holds thousands.
    const QString prefix = SymbolKindPrefix(Item.Kind);
    const QString& owner = Item.OwnerClassName;
    QString text;
    text.reserve(prefix.size() + 2 + Item.SignatureText.size() + Item.Name.size() + Item.TypeName.size() +
                 owner.size() + 8);
    text.append(prefix).append(TwoSpaces);
    const auto appendOwner = [&] {
        if (!owner.isEmpty())
            text.append(TwoSpaces).append(QLatin1Char('[')).append(owner).append(QLatin1Char(']'));
    };
    if (!Item.SignatureText.isEmpty()) {
        text.append(Item.SignatureText);
        appendOwner();
    } else if (Item.Kind == uskState) {
        text.append(Item.Name);
        if (!Item.TypeName.isEmpty())
            text.append(QLatin1String(" : ")).append(Item.TypeName);
        appendOwner();
    } else if (!Item.TypeName.isEmpty()) {
        text.append(Item.Name).append(QLatin1String(" : ")).append(Item.TypeName);
    } else {
        text.append(Item.Name);
        appendOwner();
    }
    return text;
}

QString TQNDocumentCodeInsight::BuildProposalHintText(const TQNCompletionItem& Item, const QString& DisplayText)
{
    return BuildProposalHintText(Item.DocComment, Item.SignatureText, DisplayText);
}

QString TQNDocumentCodeInsight::BuildProposalHintText(const QString& DocComment, const QString& SignatureText,
                                                      const QString& DisplayText)
{
    // Joins the doc comment and the signature with a blank line. Without a signature, the display
    // text is added only after a doc comment. With neither, the result is empty, and
    // ProposalHintForIndex falls back to the clipped-row check.
    const QString blankLine = QStringLiteral("\r\n\r\n");
    QString text = DocComment.trimmed();
    const QString signature = SignatureText.trimmed();
    if (!signature.isEmpty()) {
        if (!text.isEmpty())
            text += blankLine;
        text += signature;
    } else if (!text.isEmpty() && !DisplayText.trimmed().isEmpty()) {
        text += blankLine + DisplayText.trimmed();
    }
    return text;
}

void TQNDocumentCodeInsight::SplitDisplayText(const QString& DisplayText, QString& Prefix, QString& Rest)
{
    // Cuts at the first two-space run and skips any further blanks. "function  Foo(int A)
    // [Actor]" gives "function" and "Foo(int A)  [Actor]". A text without two spaces is all
    // prefix.
    const qsizetype split = DisplayText.indexOf(TwoSpaces);
    if (split < 0) {
        Prefix = DisplayText;
        Rest.clear();
        return;
    }
    Prefix = DisplayText.left(split);
    qsizetype restStart = split + 2;
    while (restStart < DisplayText.size() && QNIsBlank(DisplayText.at(restStart)))
        ++restStart;
    Rest = DisplayText.mid(restStart);
}

bool TQNDocumentCodeInsight::TryGetClassLiteralCompletionInputContext(const QString& S, int Column, int& StartColumn,
                                                                      QString& CurrentInput)
{
    // For "x = class'Eng.Act" with the caret at 18, the nearest apostrophe is at 10 and the word
    // before it is "class". The dot at 14 moves the start to 15, so the input is "Act". Any
    // character other than identifier characters and dots between the apostrophe and the caret
    // rejects the context.
    const int end = std::min(Column - 1, static_cast<int>(S.size()));
    int apostrophe = end;
    while (apostrophe >= 1 && S.at(apostrophe - 1) != QLatin1Char('\''))
        --apostrophe;
    if (apostrophe < 1)
        return false;
    if (TQNLexer::NormalizeIdentifier(IdentifierEndingAt(S, apostrophe - 1, true)) != QLatin1String("class"))
        return false;
    int start = apostrophe + 1;
    for (int p = apostrophe + 1; p <= end; ++p) {
        const QChar c = S.at(p - 1);
        if (c == QLatin1Char('.'))
            start = p + 1;
        else if (!IsIdentChar(c))
            return false;
    }
    StartColumn = start;
    CurrentInput = end >= start ? S.mid(start - 1, end - start + 1) : QString();
    return true;
}

bool TQNDocumentCodeInsight::TryGetDynamicArrayElementTypeCompletionContext(
    const QString& S, int Column, int& StartColumn, QString& CurrentInput,
    TQNGenericTypeCompletionInsertMode& InsertMode)
{
    InsertMode = ugcimNone;
    const int length = static_cast<int>(S.size());
    const int caretEnd = std::min(Column - 1, length);
    // Walks back to the nearest '<' not closed before the caret. It stops at brackets, operators,
    // ':', ';', '=' and braces.
    const int openAngle = FindUnmatched(S, caretEnd, -1, u'<', u'>', u"()*+-/:;={}");

    if (openAngle > 0) {
        if (!IsGenericContainerWord(IdentifierEndingAt(S, openAngle - 1, true)))
            return false;
        // With the caret right after '<', end stays at it, so start is the column after it and the
        // input is empty.
        const int end = std::min(Column - 1 == openAngle ? openAngle : Column - 1, length);
        int start = end;
        while (start >= openAngle + 1 && IsIdentChar(S.at(start - 1)))
            --start;
        ++start;
        // No '>' after the '<' appends one (ugcimCloseAngle), and one at or after the caret
        // inserts the bare name. A '>' before the caret means the caret is outside the brackets.
        const int closeAngle = FindUnmatched(S, openAngle + 1, 1, u'>', u'<', u"");
        if (closeAngle == 0)
            InsertMode = ugcimCloseAngle;
        else if (closeAngle >= Column)
            InsertMode = ugcimPlain;
        else
            return false;
        // For "var array<Act" with the caret at 14, '<' is at 10, the start is 11, the input is
        // "Act", and each item is inserted as "Name>".
        StartColumn = start;
        CurrentInput = end >= start ? S.mid(start - 1, end - start + 1) : QString();
        return true;
    }

    int q = caretEnd;
    // Blanks here are every code unit up to 32.
    while (q >= 1 && S.at(q - 1).unicode() <= 32)
        --q;
    int wordStart = 0;
    const QString word = IdentifierEndingAt(S, q, false, &wordStart);
    if (word.isEmpty() || !IsGenericContainerWord(word))
        return false;
    InsertMode = ugcimAppendAngles;
    CurrentInput.clear();
    // Blanks between the word and the caret are replaced by the bracketed name.
    StartColumn = q < caretEnd ? q + 1 : Column;
    return true;
}

void TQNDocumentCodeInsight::PrepareDynamicArrayElementTypeCompletionItems(
    TQNCompletionItemList& Items, TQNGenericTypeCompletionInsertMode InsertMode)
{
    // Walks backwards, so an erase never shifts an item still to be visited.
    for (auto it = Items.size(); it-- > 0;) {
        TQNCompletionItem& item = *Items[it];
        const QString key = TQNLexer::NormalizeIdentifier(item.Name);
        if (key.isEmpty() || key == QLatin1String("array") || key == QLatin1String("lazyarray") ||
            key == QLatin1String("map") || key == QLatin1String("pointer") || key == QLatin1String("button")) {
            Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(it));
            continue;
        }
        switch (InsertMode) {
        case ugcimAppendAngles:
            item.InsertText = QLatin1Char('<') + item.Name + QLatin1Char('>');
            break;
        case ugcimCloseAngle:
            item.InsertText = item.Name + QLatin1Char('>');
            break;
        default:
            item.InsertText = item.Name;
            break;
        }
    }
}

// One item whose kind and doc comment carry the default-properties marker is enough.
bool TQNDocumentCodeInsight::CompletionItemsAreDefaultPropertiesValueItems(const TQNCompletionItemList& Items)
{
    for (const auto& item : Items) {
        if ((item->Kind == uskEnumTag || item->Kind == uskExpression) &&
            item->DocComment.contains(QLatin1String("Defaultproperties")))
            return true;
        if ((item->Kind == uskVariable || item->Kind == uskConst) &&
            item->DocComment.contains(QLatin1String("Defaultproperties struct member")))
            return true;
    }
    return false;
}

// Returns the first '=' before the caret that lies outside quotes and outside (), [] and <>, and
// is not part of "==", "!=", "<=" or ">=". "bOn=(A==B)" gives 4. A stray closing bracket never
// takes depth below 0.
int TQNDocumentCodeInsight::FindDefaultPropertiesCompletionAssignmentPosition(const QString& S, int Column)
{
    const int length = static_cast<int>(S.size());
    const int end = std::min(Column - 1, length);
    int depth = 0;
    QChar quote;
    for (int p = 1; p <= end; ++p) {
        const QChar c = S.at(p - 1);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('<')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('>')) {
            depth = std::max(0, depth - 1);
        } else if (c == QLatin1Char('=') && depth == 0) {
            const QChar previous = p > 1 ? S.at(p - 2) : QChar();
            const QChar next = p < length ? S.at(p) : QChar();
            if (!QStringLiteral("!<=>").contains(previous) && next != QLatin1Char('='))
                return p;
        }
    }
    return 0;
}

bool TQNDocumentCodeInsight::TryGetDefaultPropertiesValueCompletionInputContext(const QString& S, int Column,
                                                                                int& StartColumn, QString& CurrentInput)
{
    const int assignment = FindDefaultPropertiesCompletionAssignmentPosition(S, Column);
    if (assignment == 0)
        return false;
    const int length = static_cast<int>(S.size());
    // Skips the blanks after '=' but not past the caret. For "Team= Red" with the caret at 10, the
    // start is 7 and the input is "Red". With the caret among the blanks, the input is empty and
    // starts at the first non-blank column.
    int valueStart = assignment + 1;
    while (valueStart < Column && valueStart <= length && S.at(valueStart - 1).unicode() <= 32)
        ++valueStart;
    const int end = std::min(Column - 1, length);
    if (end < valueStart) {
        StartColumn = valueStart;
        CurrentInput.clear();
        return true;
    }
    int start = end;
    while (start >= valueStart && IsIdentChar(S.at(start - 1)))
        --start;
    ++start;
    StartColumn = start;
    CurrentInput = end >= start ? S.mid(start - 1, end - start + 1) : QString();
    return true;
}

bool TQNDocumentCodeInsight::CaretIsOnCalleeName(const QString& S, int Column)
{
    // The identifier under the caret, else the one ending right before it.
    int end = std::clamp(Column, 1, static_cast<int>(S.size()) + 1) - 1; // 0-based
    // Column is clamped to 1..length+1. On "Foo (1)", a caret on "o" (2) or on the blank after the
    // name (4) both find "Foo", skip the blank and see "(".
    if (end >= S.size() || !IsIdentChar(S.at(end))) {
        if (end == 0 || !IsIdentChar(S.at(end - 1)))
            return false;
        --end;
    }
    while (end < S.size() && IsIdentChar(S.at(end)))
        ++end;
    while (end < S.size() && QNIsBlank(S.at(end)))
        ++end;
    return end < S.size() && S.at(end) == QLatin1Char('(');
}

int TQNDocumentCodeInsight::CaretColumnAfterInsertion(const QString& Line, int CaretColumn, int Delta)
{
    // No move for delta 0, for a caret at column 1, or for a line too short to hold the caret's
    // left neighbour.
    if (Delta == 0 || CaretColumn <= 1 || Line.size() < CaretColumn - 1)
        return CaretColumn;
    // A step back of one applies only right after a closing '"' or ')'. Any other delta applies as
    // given, floored at column 1.
    if (Delta == -1) {
        const QChar before = Line.at(CaretColumn - 2);
        if (before != QLatin1Char('"') && before != QLatin1Char(')'))
            return CaretColumn;
    }
    return std::max(1, CaretColumn + Delta);
}

int TQNDocumentCodeInsight::ClosingQuotesAtCaret(const QString& Line, int StartColumn, int CaretColumn,
                                                 const QString& Value)
{
    // The part of Value that lands at the caret: the rest takes the place of what was typed.
    const QStringView atCaret =
        QStringView(Value).mid(std::clamp<qsizetype>(CaretColumn - StartColumn, 0, Value.size()));
    // Counts the closing quotes at the end of the part of Value that lands at the caret. With
    // Value "\"Hello\"", start 5 and caret 7, that part is "ello\"", giving 1.
    qsizetype closing = 0;
    while (closing < atCaret.size() && atCaret.at(atCaret.size() - 1 - closing) == QLatin1Char('"'))
        ++closing;
    int present = 0;
    // Counts how many of those quotes already stand in the line from the caret on; with a '"' at
    // column 7, the result is 1.
    while (present < closing && CaretColumn - 1 + present >= 0 && CaretColumn - 1 + present < Line.size() &&
           Line.at(CaretColumn - 1 + present) == QLatin1Char('"'))
        ++present;
    return present;
}
