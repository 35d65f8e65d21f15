/*
 * Implements the completion list: a filtered view over the item list, drawn in a frameless list
 * window that is shown without activation at an editor's caret line. Execute takes the word before
 * the caret, lets OnExecute fill the lists, filters them into mRows (physical indexes) and shows
 * the window; TQNCompletionRowModel and TRowDelegate read row count, text, tooltips and painting
 * back through the component. While shown, key handlers hooked into each added editor move the
 * selection and complete, caret notifications refilter the input, and an application-wide event
 * filter closes the list on outside clicks, focus loss, hiding or window moves. Complete closes
 * the list first, then replaces completion start..caret in one undo block.
 */
#include "QNCompletionProposal.h"

#include "QNCodeEditor.h"
#include "QNTextSearch.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Width of the frame painted in paintEvent; the layout margins leave room for it, and row counts
// are computed from the height less twice this value.
constexpr int FormBorder = 1;
constexpr int GripperSize = 12;

// The word the default input is taken from: identifier characters, as the editor search's whole
// words (the platform layer's one test; src/language's QNIsIdentifierChar is out of its reach).
bool IsWordChar(QChar C)
{
    // Characters at or above 0x80 always end the word; below that, the identifier byte test
    // decides.
    return C.unicode() < 0x80 && QNIsIdentifierByte(static_cast<unsigned char>(C.unicode()));
}

// The same flags are passed again when ShowForm reparents the window, so it stays a frameless tool
// window that does not take focus.
Qt::WindowFlags FormFlags(bool bShadow)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    if (!bShadow)
        flags |= Qt::NoDropShadowWindowHint;
    return flags;
}

int RowHeightOf(const TQNCompletionProposalLook& Look)
{
    // Example: ItemHeight 0 with a font 15 pixels high gives 17-pixel rows; a positive ItemHeight
    // is used as it is.
    return Look.ItemHeight > 0 ? Look.ItemHeight : QFontMetrics(Look.Font).height() + 2;
}

QString CssColor(const QColor& C)
{
    // Gives "#rrggbb" for the style sheet; any alpha is dropped.
    return C.name(QColor::HexRgb);
}

// Turns each view row into its physical index and hands painting to PaintRow, so that OnPaintItem
// sees indexes into ItemList rather than view rows.
class TRowDelegate : public QStyledItemDelegate {
public:
    TRowDelegate(TQNCompletionProposal* AProposal, QObject* AParent)
        : QStyledItemDelegate(AParent), mProposal(AProposal)
    {
    }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const int index = mProposal->PhysicalIndex(Index.row());
        // A row outside the filtered rows paints nothing.
        if (index < 0)
            return;
        // PaintRow and OnPaintItem change font and pen; restoring keeps the view's painter state
        // for the next row.
        Painter->save();
        mProposal->PaintRow(index, *Painter, Option.rect, Option.state.testFlag(QStyle::State_Selected));
        Painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const override
    {
        // Every row has the same height, matching the view's uniform item sizes.
        return {Option.rect.width(), RowHeightOf(mProposal->Look())};
    }

private:
    TQNCompletionProposal* mProposal;
};

} // namespace

// The shown rows: a view over the proposal's filtered physical indexes.
class TQNCompletionRowModel : public QAbstractListModel {
public:
    explicit TQNCompletionRowModel(TQNCompletionProposal* AProposal)
        : QAbstractListModel(AProposal), mProposal(AProposal)
    {
    }

    // A flat list: only the invisible root has children.
    int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : mProposal->FilteredCount(); }

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        const int index = mProposal->PhysicalIndex(Index.row());
        // ItemList can be changed through its non-const accessor after filtering, so the stored
        // index is checked against the current size.
        if (index < 0 || index >= mProposal->ItemList().size())
            return {};
        if (Role == Qt::DisplayRole)
            return mProposal->ItemList().at(index);
        if (Role == Qt::ToolTipRole) {
            const QString hint = mProposal->ItemHint(index);
            // Hints are plain text; as rich text they neither lose "<...>" nor wrap.
            if (!hint.isEmpty())
                return Qt::convertFromPlainText(hint, Qt::WhiteSpacePre);
        }
        // Any other role gets no data, so the delegate does all drawing.
        return {};
    }

    // An empty reset makes the view read rowCount and data again after mRows has been rebuilt; it
    // also drops the view's current index.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    TQNCompletionProposal* mProposal;
};

// What AddEditor registered with one editor, kept so that RemoveEditor, ForgetEditor and the
// destructor can undo it.
struct TQNCompletionProposal::TEditorHook {
    QPointer<QObject> Editor; // a QObject, like mEditor
    // The id returned by KeyDownHandlers().Add, needed to remove that handler again.
    int KeyHandlerId = 0;
    QMetaObject::Connection CaretConnection;
    QMetaObject::Connection DestroyedConnection;
};

// ---- list window ------------------------------------------------------------------------------

TQNCompletionProposalForm::TQNCompletionProposalForm(TQNCompletionProposal* AProposal)
    : QWidget(nullptr, FormFlags(AProposal->Look().PaintFormShadow)), mProposal(AProposal)
{
    // With Qt::NoFocus on the window and the list, this keeps keyboard focus in the editor while
    // the list is shown.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(FormBorder, FormBorder, FormBorder, FormBorder);
    layout->setSpacing(0);
    mList = new QListView(this);
    mList->setFocusPolicy(Qt::NoFocus);
    // Uniform sizes let the view take every row's height from one size hint.
    mList->setUniformItemSizes(true);
    mList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    mList->setFrameShape(QFrame::NoFrame);
    mList->setTextElideMode(Qt::ElideRight);
    // Mouse tracking lets the view react to the pointer without a button held, such as for hover
    // and tooltips.
    mList->viewport()->setMouseTracking(true);
    mList->setMinimumSize(1, 1); // the window is sized in rows, not by the view's own hint
    layout->addWidget(mList);
    // The grip is a child of the window, not of the layout; resizeEvent keeps it in the
    // bottom-right corner.
    mGripper = new QSizeGrip(this);
    mGripper->resize(GripperSize, GripperSize);
}

void TQNCompletionProposalForm::paintEvent(QPaintEvent*)
{
    const TQNCompletionProposalLook& look = mProposal->Look();
    QPainter painter(this);
    // The whole window is filled and a 1-pixel frame drawn in the FormBorder margin; adjusted(0,
    // 0, -1, -1) keeps the right and bottom edges inside the widget.
    painter.fillRect(rect(), look.FormColor);
    painter.setPen(look.ClTitleBackground);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TQNCompletionProposalForm::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // The grip sits inside the frame; raise keeps it above the list view that covers the same
    // area.
    mGripper->move(width() - mGripper->width() - FormBorder, height() - mGripper->height() - FormBorder);
    mGripper->raise();
    // Only sizes set by the user reach the look: PlaceForm sets bPlacing around its own
    // setGeometry.
    if (!bPlacing && isVisible())
        mProposal->UserResized(size());
}

// ---- component --------------------------------------------------------------------------------

TQNCompletionProposal::TQNCompletionProposal(QObject* AOwner) : QObject(AOwner)
{
    // The model is a child of the component and exists before any window; ShowForm only sets it on
    // the list it creates.
    mModel = new TQNCompletionRowModel(this);
}

TQNCompletionProposal::~TQNCompletionProposal()
{
    // The filter comes out first, so no application event reaches the component while it is
    // destroyed.
    if (bAppFilterInstalled)
        qApp->removeEventFilter(this);
    // With bShown false, the event filter and caret handling do nothing during teardown; OnClose
    // is not called.
    bShown = false;
    for (TEditorHook& hook : mHooks) {
        QObject::disconnect(hook.CaretConnection);
        QObject::disconnect(hook.DestroyedConnection);
        // A destroyed editor has a null QPointer and its handler is not removed.
        if (hook.Editor)
            static_cast<TQNCodeEditor*>(hook.Editor.data())->KeyDownHandlers().Remove(hook.KeyHandlerId);
    }
    mHooks.clear();
    // The QPointer is null when the window was already deleted with its top-level parent, and
    // deleting null does nothing.
    delete mForm.data();
}

void TQNCompletionProposal::AddEditor(TQNCodeEditor* AEditor)
{
    if (!AEditor)
        return;
    // An editor added twice keeps its one hook and only becomes current; a shown list is not
    // closed, unlike SetEditor.
    for (const TEditorHook& hook : mHooks) {
        if (hook.Editor == AEditor) {
            mEditor = AEditor;
            return;
        }
    }
    TEditorHook hook;
    hook.Editor = AEditor;
    // The handler captures this; RemoveEditor and the destructor remove it through the stored id.
    hook.KeyHandlerId =
        AEditor->KeyDownHandlers().Add([this](TQNCodeEditor& Editor, int& Key, Qt::KeyboardModifiers Modifiers) {
            HandleEditorKeyDown(Editor, Key, Modifiers);
        });
    // With this as context, the connection also ends when the component is destroyed.
    hook.CaretConnection = connect(AEditor, &QsciScintilla::cursorPositionChanged, this,
                                   [this, AEditor](int, int) { HandleCaretMoved(AEditor); });
    // The destroyed signal delivers a plain QObject, so the editor is forgotten by address only.
    hook.DestroyedConnection =
        connect(AEditor, &QObject::destroyed, this, [this](QObject* Editor) { ForgetEditor(Editor); });
    mHooks.push_back(hook);
    mEditor = AEditor;
}

bool TQNCompletionProposal::RemoveEditor(TQNCodeEditor* AEditor)
{
    for (auto it = mHooks.begin(); it != mHooks.end(); ++it) {
        // A null editor never matches, so it returns false.
        if (it->Editor != AEditor || !AEditor)
            continue;
        if (mEditor == AEditor) {
            // The list is closed while mEditor still names the editor, so OnClose runs before the
            // editor is dropped.
            Close();
            mEditor = nullptr;
        }
        QObject::disconnect(it->CaretConnection);
        QObject::disconnect(it->DestroyedConnection);
        AEditor->KeyDownHandlers().Remove(it->KeyHandlerId);
        // Erasing invalidates the iterator, so the loop ends here.
        mHooks.erase(it);
        return true;
    }
    return false;
}

TQNCodeEditor* TQNCompletionProposal::Editor() const
{
    // Held as a QObject so that it can be compared while the editor is destroyed.
    return static_cast<TQNCodeEditor*>(mEditor.data());
}

void TQNCompletionProposal::ForgetEditor(QObject* AEditor)
{
    // Hooks whose editor pointer has already been cleared go too, so hooks of editors destroyed
    // earlier do not pile up.
    std::erase_if(mHooks, [AEditor](const TEditorHook& Hook) { return Hook.Editor == AEditor || !Hook.Editor; });
    // The list closes when the current editor pointer is already null or is the destroyed object.
    if (!mEditor || mEditor == AEditor)
        Close();
}

int TQNCompletionProposal::EditorCount() const
{
    return static_cast<int>(mHooks.size());
}

void TQNCompletionProposal::SetEditor(TQNCodeEditor* AEditor)
{
    // Setting the same editor keeps a shown list; any other editor closes it, since the list was
    // placed for the old caret. The editor need not be added, but then its keys never reach the
    // component.
    if (mEditor == AEditor)
        return;
    Close();
    mEditor = AEditor;
}

void TQNCompletionProposal::SetLook(const TQNCompletionProposalLook& Value)
{
    mLook = Value;
    // Marked unapplied so the next PlaceForm styles the window again; while shown that happens at
    // once.
    bLookApplied = false;
    if (mForm && bShown)
        PlaceForm();
}

void TQNCompletionProposal::SetCurrentString(const QString& Value)
{
    mCurrentString = Value;
    // While hidden the value is only stored; Execute sets it again before showing.
    if (!bShown)
        return;
    ApplyFilter();
    if (mRows.empty()) {
        Close();
        return;
    }
    // Row count and size are recomputed from the new filtering, then the first row is selected.
    PlaceForm(); // fewer rows, a shorter window
    SetPosition(0);
}

const QString& TQNCompletionProposal::MatchText(int Index) const
{
    // An insert list shorter than the item list falls back to display text: items {"Foo","Bar"}
    // with inserts {"foo()"} match index 1 against "Bar".
    if ((mOptions & scoUseInsertList) && Index < mInsertList.size())
        return mInsertList.at(Index);
    return mItemList.at(Index);
}

void TQNCompletionProposal::ApplyFilter()
{
    mRows.clear();
    const int count = static_cast<int>(mItemList.size());
    mRows.reserve(static_cast<std::size_t>(count));
    // Without scoLimitToMatchedText or with an empty input every item becomes a row.
    const bool bFilter = (mOptions & scoLimitToMatchedText) && !mCurrentString.isEmpty();
    for (int i = 0; i < count; ++i) {
        // A prefix match in any case, in list order: input "st" keeps "String" and "stack" but not
        // "Test".
        if (!bFilter || MatchText(i).startsWith(mCurrentString, Qt::CaseInsensitive))
            mRows.push_back(i);
    }
    mModel->Reset();
}

int TQNCompletionProposal::PhysicalIndex(int Row) const
{
    if (Row < 0 || Row >= FilteredCount())
        return -1;
    return mRows[static_cast<std::size_t>(Row)];
}

QString TQNCompletionProposal::ItemHint(int Index) const
{
    return mOnItemHint ? mOnItemHint(Index) : QString();
}

void TQNCompletionProposal::PaintRow(int Index, QPainter& Canvas, const QRect& Rect, bool bSelected) const
{
    bool bCustomDrawn = false;
    // The handler runs first and may set bCustomDrawn to take over the row entirely.
    if (mOnPaintItem)
        mOnPaintItem(Index, Canvas, Rect, bSelected, bCustomDrawn);
    if (bCustomDrawn || Index < 0 || Index >= mItemList.size())
        return;
    Canvas.fillRect(Rect, bSelected ? mLook.ClSelect : mLook.ClBackground);
    Canvas.setFont(mLook.Font);
    Canvas.setPen(bSelected ? mLook.ClSelectedText : mLook.FontColor);
    // Margin insets the text on both sides; text too long for the row ends in an ellipsis.
    const QRect textRect = Rect.adjusted(mLook.Margin, 0, -mLook.Margin, 0);
    Canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    Canvas.fontMetrics().elidedText(mItemList.at(Index), Qt::ElideRight, textRect.width()));
}

void TQNCompletionProposal::Execute()
{
    TQNCodeEditor* editor = Editor();
    if (!editor)
        return;
    if (bShown)
        Close();
    const TQNBufferCoord caret = editor->CaretXY();
    const QString line = editor->LineText(caret.Line);
    // Columns are 1-based: a caret past the line end is treated as just after its last character.
    const int caretColumn = std::min(caret.Char, static_cast<int>(line.size()) + 1);
    int start = caretColumn;
    // Walks left while the character before column start is a word character. Example: line "
    // foo.bar" with the caret at column 10 stops at the dot, giving start 7 and input "bar".
    while (start > 1 && IsWordChar(line.at(start - 2)))
        --start;
    // Set before OnExecute so that the handler can replace it through SetCompletionStart.
    mCompletionStart = start;
    mCompletionLine = caret.Line;
    QString input = line.mid(start - 1, caretColumn - start);
    bool bCanExecute = true;
    if (mOnExecute)
        mOnExecute(mDefaultType, input, bCanExecute);
    mCurrentString = input;
    // When OnExecute refuses or leaves no items, the rows are emptied and nothing is shown; the
    // list was already closed above.
    if (!bCanExecute || mItemList.isEmpty()) {
        mRows.clear();
        mModel->Reset();
        return;
    }
    ApplyFilter();
    if (mRows.empty())
        return;
    ShowForm();
}

bool TQNCompletionProposal::Visible() const
{
    return bShown && mForm && mForm->isVisible();
}

// The filter is removed even when nothing is shown; OnClose runs only on a shown-to-hidden change,
// so repeated calls report once.
void TQNCompletionProposal::Close()
{
    if (bAppFilterInstalled) {
        qApp->removeEventFilter(this);
        bAppFilterInstalled = false;
    }
    if (!bShown)
        return;
    bShown = false;
    if (mForm)
        mForm->hide();
    if (mOnClose)
        mOnClose();
}

void TQNCompletionProposal::ShowForm()
{
    // The window and its connections are made once, on first show.
    if (!mForm) {
        bLookApplied = false;
        mForm = new TQNCompletionProposalForm(this);
        QListView* list = mForm->List();
        // The delegate is a child of the list and goes with it.
        list->setItemDelegate(new TRowDelegate(this, list));
        list->setModel(mModel);
        connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& Current, const QModelIndex&) {
                    // The view's current row is turned into a physical index; an invalid row gives
                    // -1.
                    if (mOnChange && bShown)
                        mOnChange(PhysicalIndex(Current.row()));
                });
        connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& Index) {
            // A double-click selects the clicked row and inserts it.
            SetPosition(Index.row());
            Complete();
        });
    }
    QWidget* top = mEditor ? Editor()->window() : nullptr;
    // Reparenting to the editor's top-level ties the window's lifetime to it, passing the window
    // flags again.
    if (top && mForm->parentWidget() != top)
        mForm->setParent(top, FormFlags(mLook.PaintFormShadow));
    mForm->setAttribute(Qt::WA_ShowWithoutActivating);
    PlaceForm();
    // The input and caret column at show time are the base from which HandleCaretMoved rebuilds
    // the input as text is typed or erased.
    mShownInput = mCurrentString;
    mShownCaretColumn = mEditor ? Editor()->CaretXY().Char : mCompletionStart;
    // A show while already shown does not repeat OnShow.
    const bool bWasShown = bShown;
    bShown = true;
    mForm->show();
    mForm->raise();
    // Installed once per showing and removed by Close, so the application filter is active only
    // while a list may be visible.
    if (!bAppFilterInstalled) {
        qApp->installEventFilter(this);
        bAppFilterInstalled = true;
    }
    // SetPosition reports the first row through OnChange even when it was already current.
    SetPosition(0);
    if (!bWasShown && mOnShow)
        mOnShow();
}

void TQNCompletionProposal::ApplyLook()
{
    QListView* list = mForm->List();
    list->setFont(mLook.Font);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, mLook.ClBackground);
    palette.setColor(QPalette::Text, mLook.FontColor);
    list->setPalette(palette);
    // Style sheet colours: list background ClBackground, scroll bar track ClTitleBackground,
    // handle ClSelect; the arrow buttons get zero height.
    list->setStyleSheet(
        QStringLiteral("QListView { background: %1; border: none; }"
                       "QScrollBar:vertical { background: %2; width: 12px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %3; min-height: 24px; margin: 2px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(CssColor(mLook.ClBackground), CssColor(mLook.ClTitleBackground), CssColor(mLook.ClSelect)));
    // The grip shows only when the window is both resizable and set to show it.
    mForm->Gripper()->setVisible(mLook.Resizeable && mLook.ShowGripper);
    mForm->update();
    bLookApplied = true;
}

void TQNCompletionProposal::PlaceForm()
{
    TQNCodeEditor* editor = Editor();
    if (!mForm || !editor)
        return;
    // Style sheets are costly to apply: only a changed look is applied again.
    if (!bLookApplied)
        ApplyLook();
    const int rowHeight = RowHeightOf(mLook);
    // Example: 20 matching rows with NbLinesInWindow 8 and 17-pixel rows give 8*17+2 = 138 pixels;
    // 3 rows give 53; no rows still give one row.
    const int rows = std::clamp(FilteredCount(), 1, std::max(1, mLook.NbLinesInWindow));
    const QSize size(std::max(60, mLook.Width), rows * rowHeight + 2 * FormBorder);

    const TQNBufferCoord start{mCompletionStart, mCompletionLine};
    // Placed from the completion start, not the caret, so the list lines up with the start of the
    // word.
    const QPoint local = editor->RowColumnToPixels(start);
    const QPoint lineTop = editor->viewport()->mapToGlobal(local);
    const int lineHeight = editor->LineHeight();
    QPoint pos(lineTop.x(), lineTop.y() + lineHeight);
    const QScreen* screen = QGuiApplication::screenAt(lineTop);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // It flips above the line only when it overflows below and fits above. Example: line top
        // 1000, line height 16, height 138, screen bottom 1079: 1016+138 exceeds 1080, so y
        // becomes 862.
        if (pos.y() + size.height() > area.bottom() + 1 && lineTop.y() - size.height() >= area.top())
            pos.setY(lineTop.y() - size.height());
        if (pos.x() + size.width() > area.right() + 1)
            pos.setX(area.right() + 1 - size.width());
        // After shifting left to fit the right edge, the left and top edges win when the window is
        // larger than the screen.
        pos.setX(std::max(pos.x(), area.left()));
        pos.setY(std::max(pos.y(), area.top()));
    }
    // Marks the resize as the component's own so resizeEvent does not store it as the user's size.
    mForm->bPlacing = true;
    mForm->setGeometry(QRect(pos, size));
    mForm->bPlacing = false;
}

void TQNCompletionProposal::UserResized(const QSize& Size)
{
    if (!mLook.Resizeable)
        return;
    mLook.Width = Size.width();
    // Partial rows are dropped: a height of 100 with 17-pixel rows keeps (100-2)/17 = 5 rows, used
    // by the next PlaceForm.
    mLook.NbLinesInWindow = std::max(1, (Size.height() - 2 * FormBorder) / RowHeightOf(mLook));
}

int TQNCompletionProposal::Position() const
{
    if (!mForm || mRows.empty())
        return -1;
    const QModelIndex current = mForm->List()->currentIndex();
    // The view's current row, not a physical index; SelectedIndex maps it.
    return current.isValid() ? current.row() : -1;
}

void TQNCompletionProposal::SetPosition(int Row)
{
    if (!mForm || mRows.empty())
        return;
    // Out-of-range rows are clamped: Row 50 with 12 rows selects row 11, and a negative row
    // selects row 0.
    const int row = std::clamp(Row, 0, FilteredCount() - 1);
    QListView* list = mForm->List();
    const QModelIndex index = mModel->index(row, 0);
    // Setting the same index emits no currentRowChanged, so OnChange is called directly; every
    // call reports its row.
    if (list->currentIndex() == index) {
        if (mOnChange && bShown)
            mOnChange(PhysicalIndex(row));
    } else {
        list->setCurrentIndex(index);
    }
    // Scrolls so the selected row is in view.
    list->scrollTo(index);
}

void TQNCompletionProposal::MoveSelection(int Delta)
{
    const int position = Position();
    // With no current row any move selects the first; at either end the clamp in SetPosition stops
    // it, without wrapping.
    SetPosition(position < 0 ? 0 : position + Delta);
}

bool TQNCompletionProposal::Complete(QChar EndChar)
{
    TQNCodeEditor* editor = Editor();
    if (!bShown || !editor)
        return false;
    // A physical index; -1 when no row is selected, which closes the list without inserting.
    const int index = SelectedIndex();
    if (index < 0) {
        Close();
        return false;
    }
    const QString value =
        (mOptions & scoUseInsertList) && index < mInsertList.size() ? mInsertList.at(index) : mItemList.at(index);
    // Closed before editing, so caret notifications from the edit find the list hidden.
    Close();
    const TQNBufferCoord begin{mCompletionStart, mCompletionLine};
    TQNBufferCoord end = editor->CaretXY();
    // A caret on another line or before the start means nothing was typed: the range becomes
    // empty.
    if (end.Line != begin.Line || end.Char < begin.Char)
        end = begin;
    // Only what is missing goes in: the typed start of the text and its end found after the
    // caret stay as they are.
    const QString typed = editor->TextRange(begin, end);
    qsizetype same = 0;
    // Counts the typed characters that already equal the value's start, case-sensitively: typed
    // "Str" with value "String" gives 3, typed "str" gives 0 and everything typed is replaced.
    while (same < typed.size() && same < value.size() && typed.at(same) == value.at(same))
        ++same;
    // The common part never ends inside a surrogate pair, so a pair is always replaced whole.
    if (same > 0 && value.at(same - 1).isHighSurrogate())
        --same;
    qsizetype kept = 0;
    if (mOnKeptAfterCaret)
        kept = std::clamp<qsizetype>(mOnKeptAfterCaret(editor->LineText(begin.Line), begin.Char, end.Char, value), 0,
                                     value.size() - same);
    // Example: value "String", same 3, kept 0 gives "ing", inserted at completion start plus 3
    // over whatever lies up to the caret.
    const QString missing = value.mid(same, value.size() - same - kept);
    bCompleting = true;
    // No edit when nothing is missing and all that was typed is a prefix of the value; only the
    // caret moves.
    if (!missing.isEmpty() || same < typed.size()) {
        editor->BeginUndoBlock();
        editor->ReplaceRange({begin.Char + static_cast<int>(same), begin.Line}, end, missing);
        editor->EndUndoBlock();
    }
    // The caret goes after the whole value, including any kept characters after the old caret.
    editor->SetCaretXY({begin.Char + static_cast<int>(value.size()), begin.Line});
    // HandleCaretMoved ignores caret moves while bCompleting is set.
    bCompleting = false;
    if (mOnAfterCodeCompletion)
        mOnAfterCodeCompletion(value, index, EndChar);
    return true;
}

bool TQNCompletionProposal::MatchesShortCut(int Key, Qt::KeyboardModifiers Modifiers) const
{
    if (mShortCut.isEmpty())
        return false;
    // Only the sequence's first key combination is compared; an empty sequence never matches.
    const QKeyCombination combination = mShortCut[0];
    // The keypad modifier is ignored, so the shortcut also matches on keypad keys.
    return Key == combination.key() && (Modifiers & ~Qt::KeypadModifier) == combination.keyboardModifiers();
}

void TQNCompletionProposal::HandleEditorKeyDown(TQNCodeEditor& AEditor, int& Key, Qt::KeyboardModifiers Modifiers)
{
    if (MatchesShortCut(Key, Modifiers)) {
        // The shortcut works in any added editor and makes it current before running.
        SetEditor(&AEditor);
        Execute();
        // Key is zeroed for every key the list consumed.
        Key = 0;
        return;
    }
    // Further keys are handled only while the list is shown for this editor.
    if (!bShown || mEditor != &AEditor)
        return;
    // A page moves one row less than the window shows: 8 rows page by 7, and never less than 1.
    const int pageRows = std::max(1, mLook.NbLinesInWindow - 1);
    switch (Key) {
    case Qt::Key_Up:
        MoveSelection(-1);
        Key = 0;
        return;
    case Qt::Key_Down:
        MoveSelection(1);
        Key = 0;
        return;
    case Qt::Key_PageUp:
        MoveSelection(-pageRows);
        Key = 0;
        return;
    case Qt::Key_PageDown:
        MoveSelection(pageRows);
        Key = 0;
        return;
    case Qt::Key_Escape:
        Close();
        Key = 0;
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without the option, Enter or Tab is left to the editor and the list stays open.
        if (mOptions & scoCompleteWithEnter) {
            Complete();
            Key = 0;
        }
        return;
    case Qt::Key_Tab:
        if (mOptions & scoCompleteWithTab) {
            Complete();
            Key = 0;
        }
        return;
    default:
        break;
    }
    // Printable keys carry their character's code; an end character completes and is then
    // typed by the editor as usual.
    if ((mOptions & scoEndCharCompletion) && Key >= 0x20 && Key < 0x7f &&
        !(Modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        mEndOfTokenChr.contains(QChar(Key))) {
        // Key is left as it is, so the end character is inserted after the completion.
        Complete(QChar(Key));
        return;
    }
    // The editor handles the key after us: look at the word once it has.
    QPointer<TQNCodeEditor> editor(&AEditor);
    // A zero-delay call runs after the editor has handled the key; the component as context drops
    // it if the component is gone.
    QTimer::singleShot(0, this, [this, editor] {
        if (editor)
            HandleCaretMoved(editor);
    });
}

void TQNCompletionProposal::HandleCaretMoved(TQNCodeEditor* AEditor)
{
    if (!bShown || bCompleting || AEditor != mEditor)
        return;
    const TQNBufferCoord caret = AEditor->CaretXY();
    // Leaving the line or moving before the completion start closes the list.
    if (caret.Line != mCompletionLine || caret.Char < mCompletionStart) {
        Close();
        return;
    }
    // The input is what the list was shown with plus what was typed since (a context may
    // have set another input than the text before the caret).
    const int typed = caret.Char - mShownCaretColumn;
    // Example: shown with input "St" at column 10; caret at 12 gives "St" plus the line's
    // characters at columns 10 and 11; caret at 9 gives "S".
    const QString input = typed >= 0 ? mShownInput + AEditor->LineText(caret.Line).mid(mShownCaretColumn - 1, typed)
                                     : mShownInput.left(std::max<qsizetype>(0, mShownInput.size() + typed));
    // Caret notifications also come late, after paints: only a changed input refilters.
    if (input != mCurrentString)
        SetCurrentString(input);
}

bool TQNCompletionProposal::eventFilter(QObject* Watched, QEvent* Event)
{
    // The filter is app-wide while shown and never consumes an event: it returns false in every
    // case.
    if (!bShown)
        return false;
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: {
        // Only widget targets count; a click in any widget whose top-level is not the list window
        // closes the list.
        auto* widget = qobject_cast<QWidget*>(Watched);
        if (widget && mForm && widget->window() != mForm.data())
            Close();
        break;
    }
    case QEvent::FocusOut:
        // Only the editor's focus loss matters.
        if (Watched != mEditor)
            break;
        // When the list window became active, the focus is given back to the editor on the next
        // event loop pass instead of closing.
        if (mForm && QApplication::activeWindow() == mForm.data()) {
            // A platform that activates the list anyway: the editor takes its focus back.
            QTimer::singleShot(0, this, [this] {
                // Checked again because the list may have closed or the editor gone by then.
                if (mEditor && bShown) {
                    Editor()->activateWindow();
                    Editor()->setFocus(Qt::OtherFocusReason);
                }
            });
            break;
        }
        Close();
        break;
    case QEvent::Hide:
        // Hiding the editor closes the list.
        if (Watched == mEditor)
            Close();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Moving or resizing the editor's top-level closes the list, whose position was computed
        // for the old geometry.
        if (mEditor && Watched == Editor()->window())
            Close();
        break;
    default:
        break;
    }
    return false;
}
