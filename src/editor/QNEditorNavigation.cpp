/*
 * Adds Ctrl+hover underlines and Ctrl+click navigation to the script editor. Install registers
 * mouse, cursor and key handlers and the paint-transient signal. FindTargetAt tries, in order, a
 * colour literal, a resource reference in apostrophes, an event-manager call and a declaration
 * found by the UnrealScript or C++ resolver. Hover lookups run inside TIndexedOnlyScope so that
 * nothing is read from disk; clicks may read from disk. A click stores a single pending target and
 * restarts a timer, and HandleNavigateTimer then calls the matching callback or moves the caret.
 */
#include "QNEditorNavigation.h"

#include "QNEditorColorInteraction.h"

#include "QNButtonReleaseTimer.h"
#include "QNCppProjectIndex.h"
#include "QNCppSymbolResolver.h"
#include "QNCppSymbols.h"
#include "QNFreeMemory.h"
#include "QNInputState.h"
#include "QNLexer.h"
#include "QNFoldCase.h"
#include "QNProjectIndex.h"
#include "QNIdentifiers.h"
#include "QNResolverScanner.h"
#include "QNSymbolResolver.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int UnderlineRaise = 2; // pixels between the line's bottom and the underline

// Texture classes of Unreal and Unreal 227 whose objects a reference may name.
bool IsTextureTypeWord(const QString& Word)
{
    static const char* const kWords[] = {
        "cubemap",   "constantcolor", "fadecolor",     "materialsequence", "texcombiner",     "texpanner",
        "texscaler", "texrotator",    "texoscillator", "palettemodifier",  "modulatetoalpha",
    };
    // Any word ending in "texture" counts. Callers pass the word lowercased, so both tests compare
    // lowercase text.
    if (Word.endsWith(QLatin1StringView("texture")))
        return true;
    for (const char* word : kWords) {
        if (Word == QLatin1StringView(word))
            return true;
    }
    return false;
}

// Hover lookups must not block: no script is loaded from disk while it lasts.
class TIndexedOnlyScope {
public:
    // Saves both flags and turns loading off. The destructor puts the saved values back, so nested
    // scopes unwind correctly, and a null index or resolver is skipped.
    TIndexedOnlyScope(TQNProjectIndex* Index, TQNSymbolResolver* Resolver) : mIndex(Index), mResolver(Resolver)
    {
        if (mIndex) {
            bIndexLoading = mIndex->bAutoLoadClassesFromKnownDirectories;
            mIndex->bAutoLoadClassesFromKnownDirectories = false;
        }
        if (mResolver) {
            bResolverBlocking = mResolver->AllowBlockingIndexing();
            mResolver->SetAllowBlockingIndexing(false);
        }
    }
    ~TIndexedOnlyScope()
    {
        if (mIndex)
            mIndex->bAutoLoadClassesFromKnownDirectories = bIndexLoading;
        if (mResolver)
            mResolver->SetAllowBlockingIndexing(bResolverBlocking);
    }
    TIndexedOnlyScope(const TIndexedOnlyScope&) = delete;
    TIndexedOnlyScope& operator=(const TIndexedOnlyScope&) = delete;

private:
    TQNProjectIndex* mIndex;
    TQNSymbolResolver* mResolver;
    bool bIndexLoading = false;
    bool bResolverBlocking = false;
};

} // namespace

// Columns are 1-based. For "Texture'Pkg.Tex'" at column 10, the opening apostrophe is found at 8
// and the closing one at 16, and the word before it is "texture". The result is reference
// "Pkg.Tex" with StartColumn 9 and EndColumn 15.
bool TryGetResourceReferenceAt(const QString& LineText, int Column, TQNResourceNavigationKind& ResourceKind,
                               QString& ResourceReference, int& StartColumn, int& EndColumn)
{
    const QString& S = LineText;
    const int length = static_cast<int>(S.size());
    if (length == 0)
        return false;
    // A column past the end of the line is read as its last character.
    const int column = std::clamp(Column, 1, length);
    const QChar apostrophe = QLatin1Char('\'');
    int open = column;
    while (open >= 1 && S[open - 1] != apostrophe)
        --open;
    // An open value below 2 means there is no apostrophe up to the column, or it is in column 1
    // with no room for a type word before it.
    if (open < 2)
        return false;
    // On an apostrophe itself open equals column, so the range test below fails and a position on
    // either apostrophe never matches.
    int close = open == column ? column + 1 : column;
    while (close <= length && S[close - 1] != apostrophe)
        ++close;
    if (close > length || !(open < column && column < close))
        return false;

    // Blanks between the type word and the apostrophe are skipped, so "Texture 'X'" still matches.
    int wordEnd = open - 1;
    while (wordEnd >= 1 && QNIsBlank(S[wordEnd - 1]))
        --wordEnd;
    if (wordEnd < 1)
        return false;
    int wordStart = wordEnd + 1;
    while (wordStart > 1 && QNIsIdentifierChar(S[wordStart - 2]))
        --wordStart;
    const QString word = S.mid(wordStart - 1, wordEnd - wordStart + 1).toLower();
    if (word == QLatin1StringView("font"))
        ResourceKind = qnrnkFont;
    else if (IsTextureTypeWord(word))
        ResourceKind = qnrnkTexture;
    else
        return false;

    // Only the reference is trimmed; the returned columns span the whole text between the
    // apostrophes, including any inner blanks.
    const QString reference = S.mid(open, close - open - 1).trimmed();
    if (reference.isEmpty())
        return false;
    ResourceReference = reference;
    StartColumn = open + 1;
    EndColumn = close - 1;
    return true;
}

// ---- life -------------------------------------------------------------------------------------

TQNEditorNavigation::TQNEditorNavigation(QObject* AOwner) : QObject(AOwner)
{
    // Navigation is deferred to this timer instead of running inside the mouse-down handler;
    // HandleNavigateTimer consumes the pending target.
    mNavigateTimer = new TQNButtonReleaseTimer(
        NavigateTimerInterval, [this] { HandleNavigateTimer(); }, this);
}

TQNEditorNavigation::~TQNEditorNavigation()
{
    // Uninstall runs while the resolvers still exist, because ReleaseEditorLines inside it asks
    // mResolver to drop its live parse.
    Uninstall();
    ClearPendingTargets();
    mCppResolver.reset();
    mResolver.reset();
}

// Both resolvers are rebuilt for each index. A null index leaves them null, so every symbol lookup
// then returns nothing.
void TQNEditorNavigation::SetProjectIndex(TQNProjectIndex* Value)
{
    mIndex = Value;
    mResolver.reset();
    mCppResolver.reset();
    if (mIndex) {
        mResolver = std::make_unique<TQNSymbolResolver>(mIndex);
        mCppResolver = std::make_unique<TQNCppSymbolResolver>(mIndex->CppProjectIndex());
    }
}

void TQNEditorNavigation::Install(TQNCodeEditor* AEditor, TQNProjectIndex* AIndex)
{
    // Reinstalling on the same editor and index does nothing, so the handlers are never added
    // twice.
    if (bInstalled && AEditor == mEditor && AIndex == mIndex)
        return;
    Uninstall();
    mEditor = AEditor;
    // The index is taken even for a null editor; bInstalled then stays false.
    SetProjectIndex(AIndex);
    if (!AEditor)
        return;
    mPaintConnection =
        connect(AEditor, &TQNCodeEditor::PaintTransient, this, &TQNEditorNavigation::HandlePaintTransient);
    AEditor->viewport()->update();
    mMouseDownHandlerId = AEditor->MouseDownHandlers().Add(
        [this](TQNCodeEditor& Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& Point) {
            HandleMouseDown(Sender, Button, Shift, Point);
        });
    mMouseCursorHandlerId = AEditor->MouseCursorHandlers().Add(
        [this](TQNCodeEditor& Sender, const TQNBufferCoord& Position, Qt::CursorShape& Cursor) {
            HandleMouseCursor(Sender, Position, Cursor);
        });
    mKeyDownHandlerId = AEditor->KeyDownHandlers().Add(
        [this](TQNCodeEditor& Sender, int& Key, Qt::KeyboardModifiers Shift) { HandleKeyDown(Sender, Key, Shift); });
    mKeyUpHandlerId = AEditor->KeyUpHandlers().Add(
        [this](TQNCodeEditor& Sender, int& Key, Qt::KeyboardModifiers Shift) { HandleKeyUp(Sender, Key, Shift); });
    // Every edit drops the cached lines and bumps mTextRevision, which invalidates the hover
    // shortcut in UpdateHoverIndicatorAt.
    mTextChangedConnection = connect(AEditor, &QsciScintilla::textChanged, this, [this] {
        ReleaseEditorLines();
        ++mTextRevision;
    });
    // Drops lines cached from a previously installed editor.
    ReleaseEditorLines();
    bInstalled = true;
}

void TQNEditorNavigation::Uninstall()
{
    // Stopping the timer and clearing pending targets first means no navigation fires after the
    // add-on leaves an editor.
    mNavigateTimer->Stop();
    ClearPendingTargets();
    // Handlers are removed only while the editor still exists; when mEditor is null, only the
    // connections below are dropped.
    if (bInstalled && mEditor) {
        ClearHoverIndicator();
        mEditor->KeyUpHandlers().Remove(mKeyUpHandlerId);
        mEditor->KeyDownHandlers().Remove(mKeyDownHandlerId);
        mEditor->MouseCursorHandlers().Remove(mMouseCursorHandlerId);
        mEditor->MouseDownHandlers().Remove(mMouseDownHandlerId);
        disconnect(mPaintConnection);
        mEditor->viewport()->update();
    }
    disconnect(mPaintConnection); // also when the editor went first
    disconnect(mTextChangedConnection);
    mMouseDownHandlerId = mMouseCursorHandlerId = mKeyDownHandlerId = mKeyUpHandlerId = 0;
    mEditor = nullptr;
    bInstalled = false;
    mHoverLine = mHoverStartColumn = mHoverEndColumn = 0;
    ReleaseEditorLines();
}

// Makes the index see the editor's current, possibly unsaved, text. A ".uc" file (any case) goes
// to mOnUpdateIndex or, without it, to the index. A supported C++ file goes to the C++ index when
// there is one. Any other file is left alone.
void TQNEditorNavigation::UpdateCurrentFileInIndex()
{
    if (!mIndex || !mEditor || mCurrentFileName.isEmpty())
        return;
    if (mCurrentFileName.endsWith(QLatin1StringView(".uc"), Qt::CaseInsensitive)) {
        if (mOnUpdateIndex)
            mOnUpdateIndex();
        else
            mIndex->AddOrUpdateFile(mCurrentFileName, mEditor->Text());
    } else if (QNCppFileExtensionIsSupported(mCurrentFileName) && mIndex->CppProjectIndex())
        mIndex->CppProjectIndex()->AddOrUpdateFile(mCurrentFileName, mEditor->Text());
}

// Copies the editor's lines once and serves that copy until ReleaseEditorLines. The UnrealScript
// resolver parses this same list, so the two must be released together.
const QStringList& TQNEditorNavigation::EditorLines()
{
    if (!bLinesValid) {
        mLines = mEditor ? mEditor->Lines() : QStringList();
        bLinesValid = true;
    }
    return mLines;
}

void TQNEditorNavigation::ReleaseEditorLines()
{
    // The resolver's parse of the lines goes with them (it shares the list). A long text's
    // copy and parse are strings and records by the million, spread over the heap among what
    // was made meanwhile: their pages go back to the system, not to the heap alone.
    const bool bLong = mLines.size() >= LongTextLines;
    mLines = QStringList();
    bLinesValid = false;
    if (mResolver)
        mResolver->ReleaseLiveParse();
    if (bLong)
        QNReturnFreeMemory();
}

// ---- targets ----------------------------------------------------------------------------------

const TQNSymbol* TQNEditorNavigation::CanResolveAt(const TQNBufferCoord& APosition, bool bHover)
{
    // C++ files use only the C++ resolver. Other files first look for a native C++ implementation
    // at a declaration, which may load from disk only on a click (!bHover), and then ask the
    // UnrealScript resolver with the cached lines. The returned pointer refers to resolver or
    // index data, so OpenSymbol copies the symbol.
    if (!mEditor || mCurrentFileName.isEmpty())
        return nullptr;
    if (QNCppFileExtensionIsSupported(mCurrentFileName)) {
        TQNSymbol* symbol = nullptr;
        if (mCppResolver &&
            mCppResolver->FindDeclarationAt(mCurrentFileName, EditorLines(), APosition.Line, APosition.Char, symbol))
            return symbol;
        return nullptr;
    }
    if (!mIndex)
        return nullptr;
    // Hovering asks only the C++ already indexed: the first lookup for a package reads its
    // C++ folders from disk, which only a click may wait for.
    TQNSymbol* implementation = nullptr;
    if (mIndex->FindNativeCppImplementationAtDeclaration(mCurrentFileName, APosition.Line, APosition.Char,
                                                         implementation, !bHover))
        return implementation;
    if (!mResolver)
        return nullptr;
    TQNResolveResult result;
    if (mResolver->FindDeclarationAt(mCurrentFileName, &EditorLines(), APosition.Line, APosition.Char, result) &&
        result.bFound)
        return result.Symbol;
    return nullptr;
}

bool TQNEditorNavigation::TryGetEventManagerReferenceAt(const TQNBufferCoord& APosition, bool bHover, TTarget& Target)
{
    if (!mIndex || mCurrentFileName.isEmpty())
        return false;
    if (bHover) {
        // The support test may load class Actor from disk: it is asked only over a call's
        // literal, and only once Actor is indexed.
        const TQNParsedFile* file = mIndex->GetParsedFile(mCurrentFileName);
        if (!file)
            return false;
        const bool bOnLiteral =
            std::any_of(file->EventManagerCalls.begin(), file->EventManagerCalls.end(), [&APosition](const auto& Call) {
                // These outputs are scratch; only whether some call contains the position matters
                // here.
                TQNEventManagerNavigationKind kind = emnkEventName;
                std::int32_t start = 0;
                std::int32_t end = 0;
                return Call->ContainsPosition(APosition.Line, APosition.Char, kind, start, end);
            });
        const TQNSymbol* actor = nullptr;
        if (!bOnLiteral || !mIndex->FindClass(QStringLiteral("Actor"), actor))
            return false;
    }
    const TQNEventManagerCallSite* call = nullptr;
    std::int32_t start = 0;
    std::int32_t end = 0;
    // The call's kind is written straight into Target; start and end become the underline's
    // columns.
    if (!mIndex->FindEventManagerCallAt(mCurrentFileName, APosition.Line, APosition.Char, call, Target.EventManagerKind,
                                        start, end))
        return false;
    Target.Kind = TTargetKind::EventManager;
    Target.Line = APosition.Line;
    Target.StartColumn = start;
    Target.EndColumn = end;
    return true;
}

TQNEditorNavigation::TTarget TQNEditorNavigation::FindTargetAt(const TQNBufferCoord& APosition, bool bHover)
{
    TTarget target;
    if (!mEditor || APosition.Line < 1 || APosition.Line > mEditor->LineCount())
        return target;
    // The scope lives until the function returns, so the flags are restored on every return path.
    std::optional<TIndexedOnlyScope> indexedOnly;
    if (bHover)
        indexedOnly.emplace(mIndex, mResolver.get());
    target.Line = APosition.Line;
    TQNCodeColorMatch color;
    if (TryFindCodeColorAt(mEditor, APosition, color)) {
        target.Kind = TTargetKind::ColorLiteral;
        target.StartColumn = color.ActivationStartColumn;
        target.EndColumn = color.ActivationEndColumn;
        return target;
    }
    const QString lineText = mEditor->LineText(APosition.Line);
    if (TryGetResourceReferenceAt(lineText, APosition.Char, target.ResourceKind, target.ResourceReference,
                                  target.StartColumn, target.EndColumn)) {
        target.Kind = TTargetKind::Resource;
        return target;
    }
    if (TryGetEventManagerReferenceAt(APosition, bHover, target))
        return target;
    if (const TQNSymbol* symbol = CanResolveAt(APosition, bHover)) {
        target.Kind = TTargetKind::Symbol;
        target.Symbol = symbol;
        // A symbol without an identifier range gets columns 0; hovering then draws no underline,
        // but a click still opens it.
        if (!TQNResolverScanner::GetIdentifierRangeAt(lineText, APosition.Char, target.StartColumn, target.EndColumn))
            target.StartColumn = target.EndColumn = 0;
        return target;
    }
    // Line was set early for the branches above, so it is reset here to mark the failed lookup.
    target.Line = 0;
    return target;
}

// ---- hover ------------------------------------------------------------------------------------

bool TQNEditorNavigation::UpdateHoverIndicatorAt(const TQNBufferCoord& APosition)
{
    if (!QNInputState().ControlDown() || !mEditor) {
        ClearHoverIndicator();
        // The cached lines are also dropped, since the key-up handler may never have run.
        ReleaseEditorLines(); // Ctrl went up unseen (the editor had no focus)
        return false;
    }
    // Moving along the underlined word of an unchanged text finds the same target again.
    if (mHoverLine > 0 && mHoverRevision == mTextRevision && APosition.Line == mHoverLine &&
        APosition.Char >= mHoverStartColumn && APosition.Char <= mHoverEndColumn)
        return true;
    const TTarget target = FindTargetAt(APosition, true);
    // A colour literal is underlined only in an editable editor.
    const bool bUnderline = (target.Kind == TTargetKind::ColorLiteral && !mEditor->ReadOnly()) ||
                            target.Kind == TTargetKind::Resource || target.Kind == TTargetKind::EventManager ||
                            (target.Kind == TTargetKind::Symbol && target.StartColumn > 0);
    if (!bUnderline) {
        ClearHoverIndicator();
        return false;
    }
    // SetHoverIndicator clears instead of storing an invalid range, so the result reads mHoverLine
    // rather than assuming success.
    SetHoverIndicator(target.Line, target.StartColumn, target.EndColumn);
    mHoverRevision = mTextRevision;
    return mHoverLine > 0;
}

void TQNEditorNavigation::HandleMouseCursor(TQNCodeEditor&, const TQNBufferCoord& APosition, Qt::CursorShape& Cursor)
{
    if (UpdateHoverIndicatorAt(APosition))
        Cursor = Qt::PointingHandCursor;
}

void TQNEditorNavigation::HandleKeyDown(TQNCodeEditor& Sender, int& Key, Qt::KeyboardModifiers)
{
    if (Key != Qt::Key_Control)
        return;
    // The mouse may rest over a target: no move event will come to ask.
    const QPoint point = Sender.viewport()->mapFromGlobal(QNInputState().CursorPos());
    TQNBufferCoord position;
    // A pointer outside the viewport or away from any text position removes the underline.
    if (!Sender.viewport()->rect().contains(point) || !Sender.PixelsToRowColumn(point, position)) {
        ClearHoverIndicator();
        return;
    }
    if (UpdateHoverIndicatorAt(position))
        Sender.viewport()->setCursor(Qt::PointingHandCursor);
}

void TQNEditorNavigation::HandleKeyUp(TQNCodeEditor& Sender, int& Key, Qt::KeyboardModifiers)
{
    if (Key != Qt::Key_Control)
        return;
    // Releasing Ctrl ends hovering: the underline, the cached lines and the pointing cursor all
    // go.
    ClearHoverIndicator();
    ReleaseEditorLines();
    Sender.viewport()->setCursor(Qt::IBeamCursor);
}

// An unchanged range returns early to avoid a repaint. The old line is repainted only when it
// differs from the new one, which is repainted anyway. An invalid range leaves the indicator
// cleared.
void TQNEditorNavigation::SetHoverIndicator(int ALine, int AStartColumn, int AEndColumn)
{
    if (!mEditor)
        return;
    if (ALine == mHoverLine && AStartColumn == mHoverStartColumn && AEndColumn == mHoverEndColumn)
        return;
    const int oldLine = mHoverLine;
    mHoverLine = mHoverStartColumn = mHoverEndColumn = 0;
    if (oldLine > 0 && oldLine != ALine)
        mEditor->InvalidateLine(oldLine);
    if (ALine <= 0 || AStartColumn <= 0 || AEndColumn < AStartColumn)
        return;
    mHoverLine = ALine;
    mHoverStartColumn = AStartColumn;
    mHoverEndColumn = AEndColumn;
    mEditor->InvalidateLine(ALine);
}

void TQNEditorNavigation::ClearHoverIndicator()
{
    const int oldLine = mHoverLine;
    mHoverLine = mHoverStartColumn = mHoverEndColumn = 0;
    // With no editor the state is still cleared, but there is nothing to repaint.
    if (oldLine > 0 && mEditor)
        mEditor->InvalidateLine(oldLine);
}

void TQNEditorNavigation::SetHoverUnderlineColor(const QColor& Value)
{
    mHoverUnderlineColor = Value;
    // Repaints only while an underline is showing, so the new colour appears at once.
    if (mEditor && mHoverLine > 0)
        mEditor->InvalidateLine(mHoverLine);
}

// Order of fallbacks: the colour set by SetHoverUnderlineColor, then the editor's text colour,
// then silver.
QColor TQNEditorNavigation::ResolveHoverUnderlineColor() const
{
    if (mHoverUnderlineColor.isValid())
        return mHoverUnderlineColor;
    if (mEditor && mEditor->EditorTextColor().isValid())
        return mEditor->EditorTextColor();
    return QColor(192, 192, 192); // silver
}

void TQNEditorNavigation::HandlePaintTransient(QPainter& Canvas, TQNTransientType TransientType)
{
    // Draws only in the after pass and only while Ctrl is held, so an indicator left over from an
    // unseen key release is not painted.
    if (!mEditor || TransientType != ttAfter || mHoverLine <= 0 || !QNInputState().ControlDown())
        return;
    const QPoint start = mEditor->RowColumnToPixels({mHoverStartColumn, mHoverLine});
    // The end uses the next column's left edge so the last character is covered: columns 9 to 15
    // are underlined from the x of column 9 to the x of column 16.
    const QPoint end = mEditor->RowColumnToPixels({mHoverEndColumn + 1, mHoverLine});
    if (start.x() >= end.x())
        return;
    const int y = start.y() + mEditor->LineHeight() - UnderlineRaise;
    // Saving and restoring keeps this pen from leaking into later painting by other listeners.
    Canvas.save();
    Canvas.setPen(QPen(ResolveHoverUnderlineColor(), 1, Qt::SolidLine));
    Canvas.drawLine(start.x(), y, end.x(), y);
    Canvas.restore();
}

// ---- click ------------------------------------------------------------------------------------

void TQNEditorNavigation::HandleMouseDown(TQNCodeEditor& Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                          const QPoint& Point)
{
    // Only a left click with Ctrl held navigates.
    if (Button != Qt::LeftButton || !Shift.testFlag(Qt::ControlModifier) || !mEditor)
        return;
    TQNBufferCoord position;
    if (!Sender.PixelsToRowColumn(Point, position))
        return;
    TQNCodeColorMatch color;
    // The colour-literal add-on answers this click.
    if (TryFindCodeColorAt(&Sender, position, color))
        return;
    // Refreshing the index first lets the lookup see edits made since the last index update.
    if (bUpdateCurrentFileBeforeNavigate)
        UpdateCurrentFileInIndex();
    // A click lookup runs outside TIndexedOnlyScope, so it may load scripts and C++ folders from
    // disk.
    const TTarget target = FindTargetAt(position, false);
    switch (target.Kind) {
    case TTargetKind::Resource:
        OpenResource(target.ResourceKind, target.ResourceReference);
        break;
    case TTargetKind::EventManager:
        OpenEventManagerReference(mCurrentFileName, position.Line, position.Char, target.EventManagerKind);
        break;
    case TTargetKind::Symbol:
        OpenSymbol(target.Symbol);
        break;
    case TTargetKind::None:
    case TTargetKind::ColorLiteral:
        break;
    }
}

// Only one target is pending at a time: each Open method clears the others first, so the latest
// click wins.
void TQNEditorNavigation::ClearPendingTargets()
{
    mPendingSymbol.reset();
    mPendingResourceReference.clear();
    bPendingResourceOpen = false;
    mPendingEventManagerFileName.clear();
    mPendingEventManagerLine = mPendingEventManagerColumn = 0;
    bPendingEventManagerOpen = false;
}

void TQNEditorNavigation::OpenSymbol(const TQNSymbol* ASymbol)
{
    if (!ASymbol)
        return;
    ClearPendingTargets();
    // A copy: the index may replace the declaration's file before the button comes up.
    mPendingSymbol = *ASymbol;
    // Restarting means a second click before the timer fires replaces the target and delays the
    // timer again.
    mNavigateTimer->Restart();
}

void TQNEditorNavigation::OpenResource(TQNResourceNavigationKind AKind, const QString& AReference)
{
    if (AReference.isEmpty())
        return;
    ClearPendingTargets();
    mPendingResourceKind = AKind;
    mPendingResourceReference = AReference;
    bPendingResourceOpen = true;
    mNavigateTimer->Restart();
}

void TQNEditorNavigation::OpenEventManagerReference(const QString& AFileName, int ALine, int AColumn,
                                                    TQNEventManagerNavigationKind AKind)
{
    if (AFileName.isEmpty())
        return;
    ClearPendingTargets();
    mPendingEventManagerFileName = AFileName;
    mPendingEventManagerLine = ALine;
    mPendingEventManagerColumn = AColumn;
    mPendingEventManagerKind = AKind;
    bPendingEventManagerOpen = true;
    mNavigateTimer->Restart();
}

// Only one kind of target can be pending because of ClearPendingTargets, so the order of these
// checks only picks which branch runs.
void TQNEditorNavigation::HandleNavigateTimer()
{
    // Each event is taken out of the add-on before it fires: a handler may destroy it.
    if (bPendingResourceOpen) {
        const TQNResourceNavigationKind kind = mPendingResourceKind;
        const QString reference = mPendingResourceReference;
        ClearPendingTargets();
        if (!reference.isEmpty() && mOnOpenResource)
            mOnOpenResource(*this, kind, reference);
        return;
    }
    if (bPendingEventManagerOpen) {
        const QString fileName = mPendingEventManagerFileName;
        const int line = mPendingEventManagerLine;
        const int column = mPendingEventManagerColumn;
        const TQNEventManagerNavigationKind kind = mPendingEventManagerKind;
        ClearPendingTargets();
        if (!fileName.isEmpty() && mOnOpenEventManager)
            mOnOpenEventManager(*this, fileName, line, column, kind);
        return;
    }
    if (!mPendingSymbol)
        return;
    // The symbol is moved out and the slot emptied before opening, so a handler that starts a new
    // navigation is not undone.
    const TQNSymbol symbol = std::move(*mPendingSymbol);
    mPendingSymbol.reset();
    DoOpenSymbolNow(symbol);
}

// mOnOpenSymbol, when set, handles every symbol. Without it, only a declaration in the current
// file is reached, found by comparing case-folded file names, and the caret moves to it. A symbol
// in another file is then ignored.
void TQNEditorNavigation::DoOpenSymbolNow(const TQNSymbol& ASymbol)
{
    if (mOnOpenSymbol) {
        mOnOpenSymbol(*this, ASymbol);
        return;
    }
    if (mEditor && QNFoldCase(ASymbol.SourceFileName()) == QNFoldCase(mCurrentFileName))
        mEditor->SetCaretXY({ASymbol.Column, ASymbol.Line});
}
