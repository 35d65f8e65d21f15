/*
 * Draws an editable combo box in syntax colours and passes its events to the owner's callbacks
 * (mOnEnter, mOnExit, mOnChange, mOnSelect, mOnDropDown, mOnCloseUp, mOnKeyDown). Both the closed
 * text and each list row are split into tokens by the box's own copy of a highlighter, and each
 * run is drawn in its token's colour and font style. The native line edit is shown only while the
 * focus is inside the box or the list is open; otherwise the box paints the current text itself.
 * When the list closes, the close-up is reported on a zero-delay timer, so a pick made in the list
 * reaches the owner first. Keys pressed in the open list are passed on to the line edit, and the
 * list is reopened afterwards so it fits the rows the owner refilled.
 */
#include "QNMethodNavigatorComboBox.h"

#include "QNHighlighterBase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextCharFormat>
#include <QTimer>

#include <algorithm>

namespace {

// The text starts this far right of the text area's left edge (where the line edit draws it).
constexpr int TextIndent = 5;
// A list row and the closed text field are this much taller than the text.
constexpr int ItemHeightExtra = 4;
constexpr int FieldHeightExtra = 2;
// Used when the style reports no frame around the text field.
constexpr int MinimumFrame = 4;
constexpr int FallbackFrame = 6;

// Walks the tokens of one line; Visit(start, length, attribute) for each.
template <typename TVisit>
void WalkTokens(TQNHighlighterBase& Highlighter, const QString& Text, TVisit Visit)
{
    // Resets the range first, so the walk does not depend on whichever line the highlighter read
    // before.
    Highlighter.ResetRange();
    Highlighter.SetLine(Text, 0);
    while (!Highlighter.GetEol()) {
        const int start = Highlighter.GetTokenPos();
        const int length = Highlighter.GetTokenLength();
        // A token of zero length would never advance the walk, so it ends the loop.
        if (length <= 0)
            break;
        // Visit returns false to stop early; DrawSyntaxTextWithSelection stops once it has passed
        // the right edge.
        if (!Visit(start, length, Highlighter.GetTokenAttribute()))
            break;
        Highlighter.Next();
    }
}

// A token's style is added to the font's own, as the editor draws it.
QFont StyledFont(const QFont& Base, const TQNHighlighterAttribute* Attr, bool bTokenStyles)
{
    // Styles are only added, never removed; with bTokenStyles false or no attribute, the base font
    // comes back unchanged.
    QFont font = Base;
    if (bTokenStyles && Attr) {
        if (Attr->Style() & fsBold)
            font.setBold(true);
        if (Attr->Style() & fsItalic)
            font.setItalic(true);
        if (Attr->Style() & fsUnderline)
            font.setUnderline(true);
    }
    return font;
}

// These keys edit the text or move the caret in the line edit. Other keys count only when their
// text starts with a printable character: 'a' counts, while an arrow key with empty text does not.
bool IsEditingKey(const QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return !Event->text().isEmpty() && Event->text().at(0).isPrint();
    }
}

// Rows of the list in the box's token colours on the syntax background.
class TMethodNavigatorItemDelegate : public QStyledItemDelegate {
public:
    // Parented to the box, so it goes when the box does; it keeps a reference to the box for
    // colours and row height.
    explicit TMethodNavigatorItemDelegate(TQNMethodNavigatorComboBox& Box) : QStyledItemDelegate(&Box), mBox(Box) {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const bool bSelected = Option.state & QStyle::State_Selected;
        Painter->save();
        Painter->fillRect(Option.rect, bSelected ? Option.palette.color(QPalette::Active, QPalette::Highlight)
                                                 : mBox.SyntaxBackgroundColor());
        const QString text = Index.data(Qt::DisplayRole).toString();
        // The background is already filled, so bSelectionBackground is false; a selected row
        // passes the whole text as the selection so every run gets the selected colour.
        mBox.DrawSyntaxTextWithSelection(*Painter, Option.rect, text, 0, bSelected ? int(text.size()) : 0, false, true);
        if (Option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = Option.rect;
            focus.state = Option.state;
            focus.backgroundColor =
                bSelected ? Option.palette.color(QPalette::Highlight) : mBox.SyntaxBackgroundColor();
            mBox.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, Painter, &mBox);
        }
        Painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(Option, Index);
        // Every row is ItemHeight high, which matches the uniform row sizes set on the list view.
        size.setHeight(mBox.ItemHeight());
        return size;
    }

private:
    TQNMethodNavigatorComboBox& mBox;
};

} // namespace

TQNMethodNavigatorComboBox::TQNMethodNavigatorComboBox(QWidget* Parent) : QComboBox(Parent)
{
    // Editable with NoInsert and no completer: typed text only filters through mOnChange and never
    // adds rows.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setItemDelegate(new TMethodNavigatorItemDelegate(*this));
    // With uniform sizes the view measures one row instead of each one, which matters for long
    // lists.
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true);
    // Both filters route into eventFilter: focus, keys and painting of the edit, and keys of the
    // open list.
    lineEdit()->installEventFilter(this);
    view()->installEventFilter(this);
    // textEdited fires only for user edits, not for setText, so text set by the owner does not
    // raise OnChange.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (mOnChange)
            mOnChange(*this);
    });
    // Formats are positioned relative to the caret, so they are rebuilt when either the text or
    // the caret moves.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { ApplyEditFormats(); });
    connect(lineEdit(), &QLineEdit::cursorPositionChanged, this, [this] { ApplyEditFormats(); });
    // While the list is open, a changed index counts as a pick, unless SetItemIndex made the
    // change.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        // A pick in the open list sets the entry before the list closes.
        if (bDroppedDown && !bSettingItemIndex && mOnSelect)
            mOnSelect(*this);
        UpdateNativeEditVisibility();
    });
    connect(this, &QComboBox::activated, this, [this] {
        // After a close from the list, the pick was already reported through currentIndexChanged,
        // so the activation that follows is swallowed once.
        if (bSuppressNextActivated) {
            bSuppressNextActivated = false;
            return;
        }
        if (!bDroppedDown && mOnSelect)
            mOnSelect(*this);
    });
    // The field shows while the focus is anywhere inside the box.
    mFocusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { UpdateNativeEditVisibility(); });
    ApplySyntaxPalette();
    UpdateOwnerDrawItemHeight();
    UpdateNativeEditVisibility();
}

TQNMethodNavigatorComboBox::~TQNMethodNavigatorComboBox()
{
    // Breaks the focus hook first, so a focus change during teardown cannot call
    // UpdateNativeEditVisibility on a half-destroyed box.
    disconnect(mFocusConnection);
    // Going through SetHighlighter(nullptr) removes both listeners from the source.
    SetHighlighter(nullptr);
}

// ---- properties -------------------------------------------------------------------------------

void TQNMethodNavigatorComboBox::ReleaseHighlighter()
{
    // Both listeners are removed while the source is still known; the owned copy is then dropped.
    if (mHighlighterSource) {
        mHighlighterSource->RemoveChangeListener(this);
        mHighlighterSource->RemoveFreeListener(this);
    }
    mHighlighterSource = nullptr;
    mHighlighter.reset();
}

void TQNMethodNavigatorComboBox::SetHighlighter(TQNHighlighterBase* Value)
{
    // Setting the same source again returns early, so its listeners are never registered twice.
    if (Value == mHighlighterSource)
        return;
    ReleaseHighlighter();
    mHighlighterSource = Value;
    if (mHighlighterSource) {
        // On the source's free, only the pointer is cleared, since the source is already going;
        // the text is then drawn plain.
        mHighlighterSource->AddFreeListener(this, [this] {
            mHighlighterSource = nullptr;
            mHighlighter.reset();
            ApplyEditFormats();
            update();
        });
        mHighlighterSource->AddChangeListener(this, [this] { SourceAttributesChanged(); });
        // The box walks tokens on its own copy; later attribute changes of the source are copied
        // in by SourceAttributesChanged.
        mHighlighter = mHighlighterSource->CreateCopy();
    }
    ApplyEditFormats();
    update();
    view()->viewport()->update();
}

void TQNMethodNavigatorComboBox::SourceAttributesChanged()
{
    if (mHighlighter && mHighlighterSource)
        mHighlighter->AssignAttributes(*mHighlighterSource);
    ApplyEditFormats();
    update();
    view()->viewport()->update();
}

void TQNMethodNavigatorComboBox::ApplySyntaxPalette()
{
    // The line edit and the list sit on the syntax background like the editor's text.
    QPalette palette = lineEdit()->palette();
    // Active and Inactive get the same colours, so the field keeps its look when the window loses
    // focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, mSyntaxBackgroundColor);
        palette.setColor(group, QPalette::Text, mSyntaxDefaultTextColor);
    }
    lineEdit()->setPalette(palette);
    QPalette listPalette = view()->palette();
    listPalette.setColor(QPalette::Base, mSyntaxBackgroundColor);
    view()->setPalette(listPalette);
}

void TQNMethodNavigatorComboBox::SetSyntaxBackgroundColor(const QColor& Value)
{
    if (Value == mSyntaxBackgroundColor)
        return;
    mSyntaxBackgroundColor = Value;
    ApplySyntaxPalette();
    update();
}

void TQNMethodNavigatorComboBox::SetSyntaxDefaultTextColor(const QColor& Value)
{
    if (Value == mSyntaxDefaultTextColor)
        return;
    mSyntaxDefaultTextColor = Value;
    ApplySyntaxPalette();
    ApplyEditFormats();
    update();
}

void TQNMethodNavigatorComboBox::SetClosedHeight(int Value)
{
    // Values below MinimumHeight are raised to it; an unchanged height does nothing.
    const int height = std::max(Value, MinimumHeight);
    if (height == mClosedHeight)
        return;
    mClosedHeight = height;
    UpdateOwnerDrawItemHeight();
}

QString TQNMethodNavigatorComboBox::TextHint() const
{
    return lineEdit()->placeholderText();
}

void TQNMethodNavigatorComboBox::SetTextHint(const QString& Value)
{
    lineEdit()->setPlaceholderText(Value);
    update();
}

void TQNMethodNavigatorComboBox::UpdateOwnerDrawItemHeight()
{
    const int textHeight = QFontMetrics(font()).height();
    mItemHeight = std::max(textHeight + ItemHeightExtra, MinimumHeight);
    // On the first call the widget's current height becomes the closed height.
    if (mClosedHeight <= 0)
        mClosedHeight = std::max(height(), MinimumHeight);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Example: box 24 high with a 20-high edit field gives frame 4; a measured frame of 2 (below
    // MinimumFrame) is replaced by 6.
    int frame = height() - field.height();
    if (frame < MinimumFrame)
        frame = FallbackFrame;
    // Example: closed height 30, frame 4 and text height 16 give max(26, 18) = 26, so the fixed
    // height is 30; a closed height of 20 would give 4 + 18 = 22.
    const int fieldHeight = std::max(mClosedHeight - frame, textHeight + FieldHeightExtra);
    // While this is set, changeEvent does not remeasure on a font change.
    bApplyingClosedHeight = true;
    setFixedHeight(frame + fieldHeight);
    bApplyingClosedHeight = false;
    // Relays the list out so its rows take the new ItemHeight.
    view()->doItemsLayout();
    UpdateNativeEditVisibility();
}

// ---- the line edit and the list ---------------------------------------------------------------

bool TQNMethodNavigatorComboBox::HasFocusWithin() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void TQNMethodNavigatorComboBox::UpdateNativeEditVisibility()
{
    // A disabled box never shows the edit; otherwise it shows while the focus is inside the box or
    // the list is open.
    const bool bVisible = isEnabled() && (HasFocusWithin() || bDroppedDown);
    if (bVisible == bNativeEditVisible)
        return;
    bNativeEditVisible = bVisible;
    // Formats are refreshed on showing, since edits made while hidden may have left them stale.
    if (bVisible)
        ApplyEditFormats();
    update();
    lineEdit()->update();
}

QColor TQNMethodNavigatorComboBox::TokenColor(const TQNHighlighterAttribute* Attr, bool bSelected) const
{
    // A token's own foreground wins even when selected; without one, selected text uses
    // HighlightedText and other text the default colour.
    if (Attr && Attr->Foreground().isValid())
        return Attr->Foreground();
    return bSelected ? palette().color(QPalette::Active, QPalette::HighlightedText) : mSyntaxDefaultTextColor;
}

void TQNMethodNavigatorComboBox::ApplyEditFormats()
{
    // Guards against re-entry while the format event is being delivered to the edit.
    if (bApplyingFormats)
        return;
    bApplyingFormats = true;
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    QList<QInputMethodEvent::Attribute> attributes;
    // Formats are placed relative to the caret; only the foreground changes, so every character
    // keeps its width and the edit's own caret and selection stay where they are.
    const int caret = edit->cursorPosition();
    auto add = [&](int Start, int Length, const TQNHighlighterAttribute* Attr) {
        QTextCharFormat format;
        format.setForeground(TokenColor(Attr, false));
        // Example: with the caret at 3, a token at 0 of length 5 is sent with start -3.
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, Start - caret, Length, format);
        return true;
    };
    if (mHighlighter && !text.isEmpty())
        WalkTokens(*mHighlighter, text, add);
    else if (!text.isEmpty())
        add(0, int(text.size()), nullptr);
    // The commit string is empty, so only the formats change and the text stays as it is.
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(edit, &event);
    bApplyingFormats = false;
}

int TQNMethodNavigatorComboBox::ItemIndex() const
{
    // While the list is open, the view's current row is the highlighted one, which can differ from
    // currentIndex until a pick.
    if (bDroppedDown && view()->isVisible()) {
        const QModelIndex current = view()->currentIndex();
        return current.isValid() ? current.row() : -1;
    }
    return currentIndex();
}

void TQNMethodNavigatorComboBox::SetItemIndex(int Value)
{
    bSettingItemIndex = true; // no OnSelect for a change made here
    setCurrentIndex(Value);
    bSettingItemIndex = false;
    // Also moves the open list's highlight, so ItemIndex reads back the new value.
    if (bDroppedDown && view()->isVisible())
        view()->setCurrentIndex(model()->index(Value, modelColumn(), rootModelIndex()));
}

void TQNMethodNavigatorComboBox::SetDroppedDown(bool Value)
{
    if (Value == bDroppedDown)
        return;
    if (Value) {
        showPopup();
    } else {
        hidePopup();
        // A close made through this call has no pick pending, so the close-up is reported at once.
        FinishCloseUp(); // closed through the API: no pick can follow
    }
}

void TQNMethodNavigatorComboBox::showPopup()
{
    // A close-up still pending from the last close is reported before the new drop-down.
    FinishCloseUp();
    // The field shows before the list does; OnDropDown may refill the list first.
    if (!bDroppedDown) {
        // OnDropDown fires only when the list goes from closed to open, before Qt sizes the list,
        // so a refill is shown at once.
        bDroppedDown = true;
        UpdateNativeEditVisibility();
        if (mOnDropDown)
            mOnDropDown(*this);
    }
    QComboBox::showPopup();
}

void TQNMethodNavigatorComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // Returns when the list was not open or a close-up is already pending, so repeated hides
    // schedule one report.
    if (!bDroppedDown || bCloseUpPending)
        return;
    // Qt closes the list before it reports a pick in it; the close-up is told once the pick
    // has arrived (as a selection while still dropped down), so the owner sees it first.
    bCloseUpPending = true;
    bSuppressNextActivated = true; // the pick is reported again as an activation
    QTimer::singleShot(0, this, [this] { FinishCloseUp(); });
}

void TQNMethodNavigatorComboBox::FinishCloseUp()
{
    if (!bCloseUpPending)
        return;
    bCloseUpPending = false;
    // Clearing the suppression means a later activation made while closed is reported again.
    bSuppressNextActivated = false;
    bDroppedDown = false;
    UpdateNativeEditVisibility();
    if (mOnCloseUp)
        mOnCloseUp(*this);
}

void TQNMethodNavigatorComboBox::SchedulePopupRelayout()
{
    // Several keystrokes in a row lead to a single relayout.
    if (bRelayoutPending)
        return;
    bRelayoutPending = true;
    QTimer::singleShot(0, this, [this] {
        bRelayoutPending = false;
        // Reopening resizes the open list to its refilled rows; when no rows are left, the list is
        // left as it is.
        if (bDroppedDown && count() > 0)
            QComboBox::showPopup();
    });
}

bool TQNMethodNavigatorComboBox::HandleEditKey(QKeyEvent* Event)
{
    if (!mOnKeyDown)
        return false;
    // The callback may set the key to 0 to consume it; then the event is accepted and the edit
    // never sees it.
    int key = Event->key();
    mOnKeyDown(*this, key);
    if (key != 0)
        return false;
    Event->accept();
    return true;
}

bool TQNMethodNavigatorComboBox::HandleListKey(QKeyEvent* Event)
{
    // Return, Enter and Escape in the list go to OnKeyDown, as they would in the edit.
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return HandleEditKey(Event);
    default:
        break;
    }
    if (!IsEditingKey(Event))
        return false;
    // Typing goes on in the text while the list is open.
    QKeyEvent copy(Event->type(), Event->key(), Event->modifiers(), Event->text(), Event->isAutoRepeat(),
                   ushort(Event->count()));
    QCoreApplication::sendEvent(lineEdit(), &copy);
    if (bDroppedDown)
        SchedulePopupRelayout(); // the list was refilled for the new text
    return true;
}

bool TQNMethodNavigatorComboBox::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == lineEdit()) {
        switch (Event->type()) {
        case QEvent::Paint:
            // Hidden: the closed box's own text instead of the edit's (drawn here because the
            // edit is opaque: the box's painting under it would not show).
            if (!bNativeEditVisible) {
                QPainter painter(lineEdit());
                PaintClosedText(painter, lineEdit()->rect());
                return true;
            }
            break;
        case QEvent::FocusIn:
            // Focus moves caused by the list opening or closing are ignored, so opening the list
            // is neither an enter nor an exit.
            if (static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason) {
                UpdateNativeEditVisibility();
                if (mOnEnter)
                    mOnEnter(*this);
            }
            break;
        case QEvent::FocusOut:
            // Exit is reported only when the focus has left the whole box and the list is closed.
            if (static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason && !HasFocusWithin() &&
                !bDroppedDown) {
                if (mOnExit)
                    mOnExit(*this);
            }
            break;
        case QEvent::KeyPress:
            if (HandleEditKey(static_cast<QKeyEvent*>(Event)))
                return true;
            break;
        default:
            break;
        }
    } else if (Watched == view() && Event->type() == QEvent::KeyPress && bDroppedDown) {
        if (HandleListKey(static_cast<QKeyEvent*>(Event)))
            return true;
    }
    return QComboBox::eventFilter(Watched, Event);
}

void TQNMethodNavigatorComboBox::mousePressEvent(QMouseEvent* Event)
{
    UpdateNativeEditVisibility();
    QComboBox::mousePressEvent(Event);
}

void TQNMethodNavigatorComboBox::changeEvent(QEvent* Event)
{
    QComboBox::changeEvent(Event);
    // Enabling or disabling changes whether the edit may show; a font change from outside
    // remeasures the heights.
    if (Event->type() == QEvent::EnabledChange)
        UpdateNativeEditVisibility();
    else if (Event->type() == QEvent::FontChange && !bApplyingClosedHeight)
        UpdateOwnerDrawItemHeight();
}

// ---- painting ---------------------------------------------------------------------------------

QRect TQNMethodNavigatorComboBox::TextArea() const
{
    // The text area is the line edit's rectangle in box coordinates.
    return lineEdit()->geometry();
}

void TQNMethodNavigatorComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With the edit hidden, the closed text is painted over the field area.
    if (!bNativeEditVisible)
        PaintClosedText(painter, TextArea());
}

void TQNMethodNavigatorComboBox::PaintClosedText(QPainter& Canvas, const QRect& Area) const
{
    if (Area.isEmpty())
        return;
    Canvas.fillRect(Area, mSyntaxBackgroundColor);
    QString text = currentText();
    // Falls back to the current row's text when the edit's text is empty.
    if (text.isEmpty() && currentIndex() >= 0)
        text = itemText(currentIndex());
    if (!text.isEmpty()) {
        DrawSyntaxTextWithSelection(Canvas, Area, text, 0, 0, false, true);
        return;
    }
    const QString hint = TextHint();
    if (hint.isEmpty())
        return;
    Canvas.setFont(font());
    // The hint uses the disabled text colour, indented like the text.
    Canvas.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    Canvas.drawText(Area.adjusted(TextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, hint);
}

void TQNMethodNavigatorComboBox::DrawSyntaxTextWithSelection(QPainter& Canvas, const QRect& Rect, const QString& Text,
                                                             int SelStart, int SelEnd, bool bSelectionBackground,
                                                             bool bTokenStyles) const
{
    Canvas.save();
    Canvas.setClipRect(Rect, Qt::IntersectClip);
    const QFontMetrics base(font());
    // One baseline centres the base font in the rectangle; bold or italic runs share it.
    const int baseline = Rect.top() + (Rect.height() - base.height()) / 2 + base.ascent();
    int x = Rect.left() + TextIndent;
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);

    // x moves on by each run's width in its own styled font, so a bold run pushes later runs
    // right.
    auto drawPart = [&](const QString& Part, const TQNHighlighterAttribute* Attr, bool bSelected) {
        const QFont partFont = StyledFont(font(), Attr, bTokenStyles);
        const int width = QFontMetrics(partFont).horizontalAdvance(Part);
        if (bSelected && bSelectionBackground)
            Canvas.fillRect(QRect(x, Rect.top(), width, Rect.height()), highlight);
        Canvas.setFont(partFont);
        Canvas.setPen(TokenColor(Attr, bSelected));
        Canvas.drawText(QPoint(x, baseline), Part);
        x += width;
    };

    if (!mHighlighter) {
        drawPart(Text, nullptr, SelStart < SelEnd && SelEnd > 0);
    } else {
        WalkTokens(*mHighlighter, Text, [&](int Start, int Length, const TQNHighlighterAttribute* Attr) {
            const int end = Start + Length;
            // Example: token 4..10 with selection 6..8 gives a = 6 and b = 8, so runs 4..6 plain,
            // 6..8 selected and 8..10 plain; a selection of 0..3 gives a = b = 4, so the whole
            // token is plain.
            const int a = std::clamp(SelStart, Start, end);
            const int b = std::clamp(SelEnd, a, end);
            if (a > Start)
                drawPart(Text.mid(Start, a - Start), Attr, false);
            if (b > a)
                drawPart(Text.mid(a, b - a), Attr, true);
            if (end > b)
                drawPart(Text.mid(b, end - b), Attr, false);
            // Stops once x is past the right edge, since the clip hides the rest anyway.
            return x <= Rect.right();
        });
    }
    Canvas.restore();
}
