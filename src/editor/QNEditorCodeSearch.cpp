/*
 * Drives a find strip that belongs to a designed window. Install records the controls, filters
 * keys in the search field, wires Prev and Next, and swaps the designed close button for a painted
 * glyph. Activate moves the panel into a host widget, into the host's box layout or else by hand
 * onto its bottom edge, fills in the search text from the editor and focuses the field. Hide and
 * the destructor return the panel to its design parent and bounds. Searches go through TrySearch
 * to the editor's wrapping search, and a miss turns the field's Base colour pink until the next
 * hit or any edit.
 */
#include "QNEditorCodeSearch.h"

#include "QNBeep.h"
#include "QNClassicEdge.h"
#include "QNTextSearch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>

namespace {

// Whether anyone listens to a button's clicks; Qt keeps that question protected.
class TSignalProbe : public QObject {
public:
    // Taking the address through this subclass makes QObject's protected isSignalConnected
    // reachable; the pointer's type is still a QObject member, so it can be called on any QObject,
    // not only a TSignalProbe.
    static bool IsConnected(const QObject* Object, const QMetaMethod& Signal)
    {
        return (Object->*(&TSignalProbe::isSignalConnected))(Signal);
    }
};

// True when at least one receiver is connected to clicked; RunCloseClick uses this to choose
// between re-emitting clicked and hiding the panel itself.
bool HasClickHandler(const QAbstractButton* Button)
{
    return TSignalProbe::IsConnected(Button, QMetaMethod::fromSignal(&QAbstractButton::clicked));
}

// Either CR or LF counts, so CRLF, LF-only and CR-only multi-line selections are all refused as
// search text.
bool HasLineBreak(const QString& Text)
{
    return Text.contains(QLatin1Char('\r')) || Text.contains(QLatin1Char('\n'));
}

} // namespace

// ---- close glyph ------------------------------------------------------------------------------

TQNCodeSearchCloseButton::TQNCodeSearchCloseButton(QWidget* Parent) : QWidget(Parent)
{
    // With the 2-pixel inset in paintEvent a 20x20 glyph draws in 16x16; BuildCloseButton replaces
    // this size with the placeholder's geometry.
    resize(DefaultSize, DefaultSize);
    // The opaque flag holds because paintEvent fills the whole rectangle with the Button colour
    // before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // NoFocus keeps a click on the glyph from taking focus away from the search field.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void TQNCodeSearchCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // A 2-pixel inset on every side; a widget 4 pixels or less on a side gets only the background
    // fill.
    const QRect glyph = rect().adjusted(2, 2, -2, -2);
    if (glyph.width() <= 0 || glyph.height() <= 0)
        return;
    // The pressed look needs both the held button and an enabled widget, so a glyph disabled
    // mid-press draws unpressed.
    QNDrawClassicCloseButton(painter, glyph, bMouseDown && isEnabled(), isEnabled(), palette());
    // The hover frame stops one pixel short on the right and bottom so the 1-pixel pen stays
    // inside the widget.
    if (bMouseInside && isEnabled()) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TQNCodeSearchCloseButton::enterEvent(QEnterEvent* Event)
{
    bMouseInside = true;
    update();
    QWidget::enterEvent(Event);
}

void TQNCodeSearchCloseButton::leaveEvent(QEvent* Event)
{
    // Leaving also drops the pressed look; mouseReleaseEvent decides on the click by position, not
    // by this flag.
    bMouseInside = false;
    bMouseDown = false;
    update();
    QWidget::leaveEvent(Event);
}

void TQNCodeSearchCloseButton::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && isEnabled()) {
        bMouseDown = true;
        update();
    }
    // Every press is accepted, whatever the button, so none reaches the panel under the glyph.
    Event->accept();
}

void TQNCodeSearchCloseButton::mouseReleaseEvent(QMouseEvent* Event)
{
    Event->accept();
    if (Event->button() != Qt::LeftButton)
        return;
    bMouseDown = false;
    update();
    // Clicked needs a left release inside the widget while enabled; on a 20x20 glyph a release at
    // (25,5) clears the pressed look but emits nothing.
    if (isEnabled() && rect().contains(Event->position().toPoint()))
        emit Clicked();
}

void TQNCodeSearchCloseButton::changeEvent(QEvent* Event)
{
    // paintEvent's pressed and hover drawing depend on isEnabled(), so an enable change needs a
    // repaint.
    if (Event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(Event);
}

// ---- controller -------------------------------------------------------------------------------

TQNEditorCodeSearch::TQNEditorCodeSearch(QObject* AOwner) : QObject(AOwner) {}

TQNEditorCodeSearch::~TQNEditorCodeSearch()
{
    // RestorePanel runs first so the borrowed panel is back in its design parent; the glyph is
    // deleted here because its parent is the placeholder's parent, not this object.
    RestorePanel();
    delete mCloseButton.data();
}

void TQNEditorCodeSearch::Install(QWidget* APanel, QLineEdit* ASearchEdit, QCheckBox* AMatchCaseCheckBox,
                                  QCheckBox* AWholeWordCheckBox, QAbstractButton* APreviousButton,
                                  QAbstractButton* ANextButton, QAbstractButton* ACloseButton)
{
    mPanel = APanel;
    mSearchEdit = ASearchEdit;
    mMatchCaseCheckBox = AMatchCaseCheckBox;
    mWholeWordCheckBox = AWholeWordCheckBox;
    mPreviousButton = APreviousButton;
    mNextButton = ANextButton;
    mCloseButtonPlaceholder = ACloseButton;
    if (mPanel) {
        // The design parent and geometry are captured once and are what RestorePanel returns to; a
        // panel designed with zero height records DefaultPanelHeight, 32, instead.
        mDesignParent = mPanel->parentWidget();
        mPanelDesignBounds = mPanel->geometry();
        if (mPanelDesignBounds.height() <= 0)
            mPanelDesignBounds.setHeight(DefaultPanelHeight);
        // The strip starts hidden and appears only through Activate.
        mPanel->hide();
        mPanel->setAttribute(Qt::WA_AlwaysShowToolTips);
    }
    if (mSearchEdit) {
        // Any edit of the search text clears the not-found colour of the last search.
        connect(mSearchEdit, &QLineEdit::textChanged, this, [this] { ResetSearchEditColor(); });
        // Routes Enter, Shift+Enter and Escape in the field through eventFilter.
        mSearchEdit->installEventFilter(this);
    }
    // After a button-driven search, focus goes back to the field so Enter keeps searching from
    // there.
    auto findAndFocus = [this](bool bBackwards) {
        Find(bBackwards);
        if (mSearchEdit && mSearchEdit->isEnabled() && mSearchEdit->isVisible())
            mSearchEdit->setFocus(Qt::OtherFocusReason);
    };
    if (mPreviousButton)
        connect(mPreviousButton, &QAbstractButton::clicked, this, [findAndFocus] { findAndFocus(true); });
    if (mNextButton)
        connect(mNextButton, &QAbstractButton::clicked, this, [findAndFocus] { findAndFocus(false); });
    if (ACloseButton)
        BuildCloseButton(ACloseButton);
    // Both the panel and the search field are required; Activate returns early otherwise. The
    // other controls are optional and skipped where null.
    bInstalled = mPanel && mSearchEdit;
}

void TQNEditorCodeSearch::BuildCloseButton(QAbstractButton* APlaceholder)
{
    // Install may run again; a glyph built earlier is deleted before the new one replaces it.
    delete mCloseButton.data();
    // The glyph copies the placeholder's geometry, tooltip, enabled and hidden state and size
    // limits so it shows and lays out like the button it replaces.
    auto* button = new TQNCodeSearchCloseButton(APlaceholder->parentWidget());
    button->setGeometry(APlaceholder->geometry());
    button->setToolTip(APlaceholder->toolTip());
    button->setAttribute(Qt::WA_AlwaysShowToolTips, APlaceholder->testAttribute(Qt::WA_AlwaysShowToolTips));
    button->setEnabled(APlaceholder->isEnabled());
    button->setVisible(!APlaceholder->isHidden());
    button->setSizePolicy(APlaceholder->sizePolicy());
    button->setMinimumSize(APlaceholder->minimumSize());
    button->setMaximumSize(APlaceholder->maximumSize());
    // Where a layout places the designed button, the glyph takes its slot.
    if (QWidget* parent = APlaceholder->parentWidget(); parent && parent->layout()) {
        if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) {
            // Inserting at the placeholder's index puts the glyph just before it; with the
            // placeholder hidden below, the glyph takes its visual slot. Other layout kinds get no
            // insertion and keep the copied geometry.
            const int index = box->indexOf(APlaceholder);
            if (index >= 0)
                box->insertWidget(index, button);
        }
    }
    connect(button, &TQNCodeSearchCloseButton::Clicked, this, [this] { RunCloseClick(); });
    // Raised above siblings so the glyph stays on top where no layout positions it.
    button->raise();
    mCloseButton = button;
    // Hidden and disabled so only the glyph takes clicks, while the placeholder's clicked signal
    // stays available to RunCloseClick.
    APlaceholder->hide();
    APlaceholder->setEnabled(false);
}

void TQNEditorCodeSearch::RunCloseClick()
{
    // The designed button's own handlers run as if it had been clicked.
    if (mCloseButtonPlaceholder && HasClickHandler(mCloseButtonPlaceholder))
        emit mCloseButtonPlaceholder->clicked(false);
    else
        Hide();
}

bool TQNEditorCodeSearch::IsVisible() const
{
    // isHidden rather than isVisible: the panel counts as shown even while its host is hidden.
    return mPanel && !mPanel->isHidden();
}

bool TQNEditorCodeSearch::IsUsingHost(const QWidget* AHost) const
{
    // True only when the panel is shown, was activated for AHost and is still parented to it.
    return AHost && IsVisible() && mHost == AHost && mPanel->parentWidget() == AHost;
}

void TQNEditorCodeSearch::Activate(TQNCodeEditor* AEditor, QWidget* AHost)
{
    if (!bInstalled || !mPanel || !mSearchEdit || !AEditor || !AHost)
        return;
    mEditor = AEditor;
    mHost = AHost;

    // Sampled before the hide below; it decides whether an existing search text is kept when
    // nothing is selected.
    const bool bWasVisible = IsVisible();
    mPanel->hide();
    if (mPanel->parentWidget() != AHost) {
        // The panel leaves the old parent's layout before it changes parent.
        if (QWidget* oldParent = mPanel->parentWidget(); oldParent && oldParent->layout())
            oldParent->layout()->removeWidget(mPanel);
        mPanel->setParent(AHost);
    }
    // The fixed height pins the strip inside a layout; RestorePanel lifts both limits again.
    mPanel->setFixedHeight(mPanelDesignBounds.height() > 0 ? mPanelDesignBounds.height() : DefaultPanelHeight);
    // A box layout gets the panel as its last item, the bottom of a vertical box; otherwise it
    // spans the host's width at its bottom edge, so a 600x400 host and a 32-pixel panel give (0,
    // 368, 600, 32).
    if (auto* box = qobject_cast<QBoxLayout*>(AHost->layout())) {
        if (box->indexOf(mPanel) < 0)
            box->addWidget(mPanel);
    } else {
        mPanel->setGeometry(0, AHost->height() - mPanel->height(), AHost->width(), mPanel->height());
    }
    mPanel->show();
    mPanel->raise();

    // A one-line selection wins. Otherwise the word at the cursor is used, but only if the panel
    // was hidden or the field is empty, so reactivating an open panel keeps typed text. An empty
    // result leaves the field as it is.
    QString initial;
    if (AEditor->SelAvail() && !HasLineBreak(AEditor->SelText()))
        initial = AEditor->SelText();
    else if (!bWasVisible || mSearchEdit->text().isEmpty())
        initial = AEditor->WordAtCursor();
    if (!initial.isEmpty())
        mSearchEdit->setText(initial);

    ResetSearchEditColor();
    if (mSearchEdit->isEnabled())
        mSearchEdit->setFocus(Qt::OtherFocusReason);
    // Selecting all lets the first keystroke replace the filled-in text.
    mSearchEdit->selectAll();
    if (mOnVisibilityChanged)
        mOnVisibilityChanged(*this, true);
}

void TQNEditorCodeSearch::Toggle(TQNCodeEditor* AEditor, QWidget* AHost)
{
    // Compares the panel's parent, not mHost, so a panel shown on another host moves here instead
    // of hiding.
    if (IsVisible() && mPanel->parentWidget() == AHost)
        Hide();
    else
        Activate(AEditor, AHost);
}

void TQNEditorCodeSearch::RestorePanel()
{
    if (!mPanel)
        return;
    mPanel->hide();
    if (QWidget* parent = mPanel->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(mPanel);
    if (mPanel->parentWidget() != mDesignParent)
        mPanel->setParent(mDesignParent);
    // Undoes Activate's setFixedHeight before the design geometry is applied; if the design parent
    // is gone the panel ends up a hidden top-level widget.
    mPanel->setMinimumHeight(0);
    mPanel->setMaximumHeight(QWIDGETSIZE_MAX);
    mPanel->setGeometry(mPanelDesignBounds);
}

void TQNEditorCodeSearch::Hide()
{
    RestorePanel();
    // mEditor is cleared before the callback, so a local QPointer keeps the editor; if the editor
    // goes during the callback it reads null and focus is skipped.
    const QPointer<TQNCodeEditor> editor = mEditor;
    mHost = nullptr;
    mEditor = nullptr;
    if (mOnVisibilityChanged)
        mOnVisibilityChanged(*this, false);
    if (editor && editor->isEnabled() && editor->isVisible())
        editor->setFocus(Qt::OtherFocusReason);
}

// ---- searching --------------------------------------------------------------------------------

void TQNEditorCodeSearch::FindNext()
{
    Find(false);
}

void TQNEditorCodeSearch::FindPrevious()
{
    Find(true);
}

bool TQNEditorCodeSearch::TrySearch(bool bBackwards)
{
    if (!mEditor || !mSearchEdit || mSearchEdit->text().isEmpty() || mEditor->Utf8Text().empty())
        return false;
    // Options combine as bit flags; with Match case checked and a backward search the value is
    // TQNSearchMatchCase | TQNSearchBackwards, and Whole word stays unset when its box is
    // unchecked or absent.
    unsigned options = 0;
    if (mMatchCaseCheckBox && mMatchCaseCheckBox->isChecked())
        options |= TQNSearchMatchCase;
    if (mWholeWordCheckBox && mWholeWordCheckBox->isChecked())
        options |= TQNSearchWholeWord;
    if (bBackwards)
        options |= TQNSearchBackwards;
    // Around once: from the start (forward) or from after the last character (backward).
    return mEditor->SearchFromCaretWrapping(mSearchEdit->text(), options);
}

void TQNEditorCodeSearch::Find(bool bBackwards)
{
    // TrySearch also returns false for empty text, so without this early return an empty field
    // would turn pink and beep.
    if (!mSearchEdit || mSearchEdit->text().isEmpty())
        return;
    if (TrySearch(bBackwards)) {
        ResetSearchEditColor();
    } else {
        // The pink stays until a successful search or any text edit resets it.
        SetSearchEditColor(NotFoundColor());
        QNBeep();
    }
}

void TQNEditorCodeSearch::ResetSearchEditColor()
{
    // The reset uses the application palette's Base colour, not whatever the field had before.
    SetSearchEditColor(QApplication::palette().color(QPalette::Base));
}

void TQNEditorCodeSearch::SetSearchEditColor(const QColor& Color)
{
    if (!mSearchEdit)
        return;
    QPalette palette = mSearchEdit->palette();
    // An unchanged colour skips setPalette, so the reset on every keystroke causes no palette
    // change and repaint.
    if (palette.color(QPalette::Base) == Color)
        return;
    palette.setColor(QPalette::Base, Color);
    mSearchEdit->setPalette(palette);
}

bool TQNEditorCodeSearch::eventFilter(QObject* Watched, QEvent* Event)
{
    // The type first: the field is still filtered while ~QWidget tears it down, and comparing the
    // pointer would take that half-destroyed widget for a QLineEdit.
    if (Event->type() != QEvent::KeyPress || Watched != mSearchEdit)
        return QObject::eventFilter(Watched, Event);
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Only Shift, Alt and Control are kept, so Shift with the keypad modifier still means
        // backward, while Shift+Ctrl searches forward.
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
        if (mods == Qt::ShiftModifier)
            FindPrevious();
        else
            FindNext();
        // Returning true consumes the key, so the line edit never handles these Enter presses
        // itself.
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        // Hide also hands focus from the field to the editor.
        Hide();
        return true;
    }
    return QObject::eventFilter(Watched, Event);
}
