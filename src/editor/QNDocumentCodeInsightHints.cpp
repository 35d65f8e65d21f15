// The hint half of the code insight: when the parameter or symbol hint shows, refreshes and
// hides, and what it shows.
#include "QNDocumentCodeInsight.h"

#include "QNInputState.h"
#include "QNParameterHintWindow.h"
#include "QNProjectIndex.h"
#include "QNSymbolResolver.h"
#include "QNTimer.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {

// The work area of the screen at the point; the whole desktop when no screen holds it.
QRect WorkAreaAt(const QPoint& Point)
{
    if (const QScreen* screen = QGuiApplication::screenAt(Point))
        return screen->availableGeometry();
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        return primary->virtualGeometry();
    return {Point, QSize(1024, 768)};
}

} // namespace

void TQNDocumentCodeInsight::SetShowParameterHints(bool Value)
{
    bShowParameterHints = Value;
    if (!Value)
        HideParameterHint();
}

void TQNDocumentCodeInsight::ExecuteParameterHint()
{
    ShowParameterHintForCaret();
}

bool TQNDocumentCodeInsight::ParameterHintVisible() const
{
    return mParameterHintWindow && mParameterHintWindow->isVisible();
}

void TQNDocumentCodeInsight::HideParameterHint()
{
    bMouseResting = false;
    mParameterHintTimer->Stop();
    mParameterHintInvokeTimer->Stop();
    if (mParameterHintWindow && mParameterHintWindow->isVisible())
        mParameterHintWindow->hide();
}

void TQNDocumentCodeInsight::QueueParameterHintForCaret(int Delay)
{
    if (!bShowParameterHints)
        return;
    mParameterHintInvokeTimer->Stop();
    mParameterHintInvokeTimer->SetInterval(Delay);
    mParameterHintInvokeTimer->Start();
}

void TQNDocumentCodeInsight::SetTimerClock(TQNManualClock* Clock)
{
    mParameterHintTimer->SetClock(Clock);
    mParameterHintInvokeTimer->SetClock(Clock);
}

void TQNDocumentCodeInsight::HandleEditorKeyDown(TQNCodeEditor&, int& Key, Qt::KeyboardModifiers Modifiers)
{
    // A character typed over moves the caret only; the hint follows it as if it were typed.
    const int typed = Key;
    if (TypeOverInsertedCharacter(typed))
        Key = 0;
    // Shift or AltGr on their own come before the "(" they type.
    if (typed != Qt::Key_Shift && typed != Qt::Key_Control && typed != Qt::Key_Alt && typed != Qt::Key_AltGr &&
        typed != Qt::Key_Meta)
        mParenTypeOver = {0, 0};
    if (!bShowParameterHints || typed == Qt::Key_Escape || typed == Qt::Key_Return || typed == Qt::Key_Enter ||
        typed == Qt::Key_Tab) {
        HideParameterHint();
        return;
    }
    // Keys are told by the character they type, so "(" works on every keyboard layout.
    switch (typed) {
    case Qt::Key_ParenLeft:
        QueueParameterHintForCaret(CallHintDelay);
        break;
    case Qt::Key_Comma:
        if (!(Modifiers & (Qt::ControlModifier | Qt::AltModifier)) && ParameterHintVisible())
            QueueParameterHintForCaret(CallHintDelay);
        break;
    case Qt::Key_ParenRight:
        HideParameterHint();
        break;
    default:
        if (ParameterHintVisible())
            QueueParameterHintForCaret(RefreshHintDelay);
        break;
    }
}

void TQNDocumentCodeInsight::HandleEditorMouseCursor(TQNCodeEditor&, const TQNBufferCoord&)
{
    // The editor reports the nearest caret place, which right of a line's end is the end of its
    // last word: a hover hint belongs to the character under the mouse alone.
    TQNBufferCoord character;
    if (!CharacterAtScreenPoint(QNInputState().CursorPos(), character))
        character = {0, 0};
    RestartParameterHintTimer(character);
}

void TQNDocumentCodeInsight::HandleEditorMouseDown()
{
    mParenTypeOver = {0, 0};
    HideParameterHint();
}

void TQNDocumentCodeInsight::RestartParameterHintTimer(const TQNBufferCoord& Pos)
{
    if (Pos == mHoverBufferCoord && ParameterHintVisible())
        return;
    if (!(Pos == mHoverBufferCoord))
        HideParameterHint();
    StartHoverRest(Pos);
}

void TQNDocumentCodeInsight::StartHoverRest(const TQNBufferCoord& Pos)
{
    bMouseResting = true;
    mHoverScreenPoint = QNInputState().CursorPos();
    mHoverBufferCoord = Pos;
    mParameterHintTimer->Stop();
    if (Pos.Line < 1)
        return; // over no character there is nothing to wait for
    mParameterHintTimer->SetInterval(HoverHintDelay);
    mParameterHintTimer->Start();
}

void TQNDocumentCodeInsight::HandleParameterHintTimer()
{
    mParameterHintTimer->Stop();
    ShowParameterHintAtBufferCoord(mHoverBufferCoord, QNInputState().CursorPos(), true);
}

void TQNDocumentCodeInsight::HandleParameterHintInvokeTimer()
{
    mParameterHintInvokeTimer->Stop();
    ShowParameterHintForCaret();
}

void TQNDocumentCodeInsight::HandleEditorScrolled()
{
    if (!mEditor)
        return;
    const bool bHintShown = ParameterHintVisible();
    if (bHintShown && mShownHintAnchor == THintAnchor::Caret) {
        // Still the hint for the text at the caret: it moves along, with no lookup, and the
        // refresh a key queued keeps its time.
        const QPoint caret = mEditor->RowColumnToPixels(mEditor->CaretXY());
        const QPoint probe = caret + QPoint(0, mEditor->LineHeight() / 2);
        TQNBufferCoord inText;
        if (mEditor->viewport()->rect().contains(probe) && mEditor->PixelsToRowColumn(probe, inText)) {
            const QPoint anchor = mEditor->viewport()->mapToGlobal(caret);
            mParameterHintWindow->move(
                TQNParameterHintWindow::PlaceHint(WorkAreaAt(anchor), anchor, mParameterHintWindow->size()));
        } else {
            // Scrolled away from the caret, which typing never does: no refresh is wanted.
            mParameterHintInvokeTimer->Stop();
            mParameterHintWindow->hide();
        }
    } else if (bHintShown) {
        mParameterHintWindow->hide();
    }
    if (!bMouseResting)
        return;
    // As if the mouse had moved onto the character now under it.
    TQNBufferCoord character;
    const QPoint mouse = QNInputState().CursorPos();
    if (!PositionIsOverEditorWindow(mouse) || !CharacterAtScreenPoint(mouse, character))
        character = {0, 0};
    StartHoverRest(character);
}

bool TQNDocumentCodeInsight::PositionIsOverEditorWindow(const QPoint& ScreenPoint) const
{
    if (!mEditor)
        return false;
    QWidget* widget = QApplication::widgetAt(ScreenPoint);
    return widget && (widget == mEditor || mEditor->isAncestorOf(widget));
}

bool TQNDocumentCodeInsight::CharacterAtScreenPoint(const QPoint& ScreenPoint, TQNBufferCoord& Pos) const
{
    if (!mEditor)
        return false;
    const QPoint point = mEditor->viewport()->mapFromGlobal(ScreenPoint);
    return mEditor->viewport()->rect().contains(point) && mEditor->PixelsToCharacter(point, Pos);
}

bool TQNDocumentCodeInsight::eventFilter(QObject* Watched, QEvent* Event)
{
    if (!mEditor)
        return QObject::eventFilter(Watched, Event);
    const bool bViewport = Watched == mEditor->viewport();
    if (bViewport && Event->type() == QEvent::MouseMove) {
        // The editor reports the moves over its lines alone: one below the text or onto the
        // gutter leaves the mouse on no character as well.
        TQNBufferCoord character;
        if (!CharacterAtScreenPoint(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint(), character))
            RestartParameterHintTimer({0, 0});
    } else if ((bViewport && Event->type() == QEvent::Leave) ||
               (Watched == mEditor && Event->type() == QEvent::WindowDeactivate)) {
        HideParameterHint();
    }
    return QObject::eventFilter(Watched, Event);
}

QPoint TQNDocumentCodeInsight::GetCaretHintScreenPoint() const
{
    return mEditor->viewport()->mapToGlobal(mEditor->RowColumnToPixels(mEditor->CaretXY()));
}

void TQNDocumentCodeInsight::ShowParameterHintForCaret()
{
    if (!mEditor)
        return;
    ShowHint(mEditor->CaretXY(), GetCaretHintScreenPoint(), THintAnchor::Caret);
}

void TQNDocumentCodeInsight::ApplyHintFont()
{
    TQNParameterHintWindow* window = ParameterHintWindow();
    if (const TQNTipFont* tipFont = FunctionTipFont()) {
        const QColor bold = FunctionTipBoldTextColor();
        window->setFont(tipFont->Font);
        window->SetFontColor(tipFont->Color);
        window->SetBoldTextColor(bold.isValid() ? bold : tipFont->Color);
    } else {
        // The editor's text colour, unless it would vanish on the hint's dark background
        // (a light editor scheme): then the hint's own light grey.
        QColor color = mEditor->EditorTextColor();
        if (!color.isValid() || qAbs(color.lightness() - TQNParameterHintWindow::WindowColor.lightness()) < 96)
            color = TQNParameterHintWindow::DefaultFontColor;
        window->setFont(mEditor->EditorFont());
        window->SetFontColor(color);
        window->SetBoldTextColor(color);
    }
    window->SetColor(TQNParameterHintWindow::WindowColor);
}

void TQNDocumentCodeInsight::ShowParameterHintAtBufferCoord(const TQNBufferCoord& Pos, const QPoint& Anchor,
                                                            bool bRequireMouse)
{
    ShowHint(Pos, Anchor, bRequireMouse ? THintAnchor::Mouse : THintAnchor::Given);
}

void TQNDocumentCodeInsight::ShowHint(const TQNBufferCoord& Pos, const QPoint& Anchor, THintAnchor Kind)
{
    const bool bRequireMouse = Kind == THintAnchor::Mouse;
    if (!bShowParameterHints) {
        HideParameterHint();
        return;
    }
    if (!mEditor || !mResolver || !mIndex || mCurrentFileName.isEmpty())
        return;
    // The hint is for the character the mouse rests on, and the text may have scrolled under
    // the mouse since it came to rest.
    TQNBufferCoord character;
    if (bRequireMouse &&
        (!PositionIsOverEditorWindow(Anchor) || !CharacterAtScreenPoint(Anchor, character) || !(character == Pos))) {
        HideParameterHint();
        return;
    }

    QString hintText;
    QString docComment;
    int activeParameter = -1;
    bool bFound = false;
    ++mHintLookupCount;
    {
        const TLoadingSwitchesOff loadingOff(mIndex, mResolver.get());
        try {
            if (bUpdateCurrentFileBeforeCompletion)
                UpdateCurrentFileInIndex();
            const QStringList lines = mEditor->Lines();
            const TQNBufferCoord caret = mEditor->CaretXY();
            // On the caret's line the call being typed wins wherever the mouse is.
            const bool bCaretLine = Pos.Line == caret.Line;
            const bool bAtCaret =
                bCaretLine && mResolver->FindCallableParameterHintAt(mCurrentFileName, &lines, Pos.Line, caret.Char,
                                                                     hintText, activeParameter, docComment);
            bFound = bAtCaret || mResolver->FindCallableParameterHintAt(mCurrentFileName, &lines, Pos.Line, Pos.Char,
                                                                        hintText, activeParameter, docComment);
            // The mouse is in no argument: a hover marks a parameter only for the caret standing
            // inside the call's parentheses.
            if (bFound && bRequireMouse && (!bAtCaret || CaretIsOnCalleeName(lines.value(caret.Line - 1), caret.Char)))
                activeParameter = -1;
            if (!bFound) {
                activeParameter = -1;
                bFound = mResolver->FindDefaultValueHintAt(mCurrentFileName, &lines, Pos.Line, Pos.Char, hintText,
                                                           docComment);
            }
            if (!bFound) {
                const TQNSymbol* symbol = nullptr;
                TQNResolveResult resolved;
                if (mResolver->FindDeclarationAt(mCurrentFileName, &lines, Pos.Line, Pos.Char, resolved))
                    symbol = resolved.Symbol;
                if (!symbol)
                    mIndex->FindSymbolAtDeclaration(mCurrentFileName, Pos.Line, Pos.Char, symbol);
                bFound = symbol && mIndex->BuildSymbolHint(symbol, hintText, docComment);
            }
        } catch (const std::exception&) {
            bFound = false;
        }
    }
    hintText = hintText.trimmed();
    if (!bFound || hintText.isEmpty())
        return;

    TQNParameterHintWindow* window = ParameterHintWindow();
    window->AttachToWindow(mEditor);
    ApplyHintFont();
    const QRect workArea = WorkAreaAt(Anchor);
    QRect rect = window->CalcParameterHintRect(TQNParameterHintWindow::MaxHintWidth(workArea), hintText,
                                               activeParameter, docComment);
    rect.moveTopLeft(TQNParameterHintWindow::PlaceHint(workArea, Anchor, rect.size()));
    window->ActivateParameterHint(rect, hintText, activeParameter, docComment);
    mShownHintAnchor = Kind;
}
