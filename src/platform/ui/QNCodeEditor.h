#pragma once
// The program's code editor control: a QScintilla widget seen through 1-based lines and UTF-16
// columns, with the hooks editor add-ons install themselves on (handler lists, signals for text
// and status changes, fold-range scans, gutter text and after-paint drawing) and a line-by-line
// highlighter.
//
// Ownership: the highlighter is borrowed; when it is destroyed first the editor drops it and
// shows plain text. Add-ons own their handlers and remove them by id; they connect to the
// signals they need and disconnect when they go, each on its own (no add-on calls another's
// handler). UI thread only: every listener is connected directly.
//
// Order: an edit's own work (styles, fold levels, plug-ins' line calls) is done before Changed
// is emitted, so a listener reading styles or plug-in state sees the edit. Listeners of one
// signal run in connection order; where that matters the signal says so (fold-range scans and
// gutter texts, whose listeners work on one shared list or text).
//
// Cost of an edit: QScintilla tells its accessibility layer of every inserted or deleted text
// and of every caret move with a character count from the start of the document, which makes
// a keystroke cost the size of the file. While no assistive technology is running, the editor
// gives itself a plain accessible (no text interface) and runs the edits it makes or receives
// as keys with only Scintilla's before-change notifications on; their after-change work
// (highlighting, folding, plug-ins, Changed) runs as soon as the edit is complete, in order,
// with the same lines and line counts.

#include "QNEditorPlugin.h"
#include "QNFoldRangeList.h"
#include "QNHandlerList.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QStringList>

Q_MOC_INCLUDE(<QPainter>)

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;
class TQNHighlighterAttribute;
class TQNHighlighterBase;
class TQNEditorStyler;
class TQNManualClock;
class TQNTimer;

// A text position: 1-based line, 1-based character column in UTF-16 units.
struct TQNBufferCoord {
    int Char = 1;
    int Line = 1;
    friend bool operator==(const TQNBufferCoord&, const TQNBufferCoord&) = default;
};

// Earlier in the buffer: by line, then by character.
inline bool QNIsBefore(const TQNBufferCoord& A, const TQNBufferCoord& B)
{
    return A.Line < B.Line || (A.Line == B.Line && A.Char < B.Char);
}

enum TQNStatusChange : unsigned {
    scCaretX = 1,
    scCaretY = 2,
    scSelection = 4,
    scModified = 8,
    scReadOnly = 16,
    scTopLine = 32,
    scLinesInWindow = 64,
    scAll = 127,
};

enum TQNTransientType { ttBefore, ttAfter };

// The colours a colour scheme gives an editor beside its text and background. An invalid
// colour means "none": no active-line highlight, the text's own colour in a selection.
struct TQNEditorSchemeColors {
    QColor ActiveLine;
    QColor SelectionBackground;
    QColor SelectionForeground;
    QColor GutterBackground;
    QColor GutterForeground;
    // The gutter is drawn as a gradient from left to right when both are valid and one of them
    // differs from the gutter's background.
    QColor GutterGradientStart;
    QColor GutterGradientEnd;
    QColor RightEdge;
    QColor IndentGuide;
    // The line under a folded header; invalid: the control's own, in the text colour.
    QColor CollapsedLine;
    QColor FolderBarLines; // fold margin lines and boxes
    friend bool operator==(const TQNEditorSchemeColors&, const TQNEditorSchemeColors&) = default;
};

class TQNCodeEditor;

// The lines a fold-range scan reads: the editor's own, read from its buffer when asked for, or
// a list a caller gives. A text of a million lines is never turned into a list unless a handler
// asks for one (List, or a handler taking a QStringList). Valid during the scan only.
class TQNLinesToScan {
public:
    TQNLinesToScan(const QStringList& Lines) : mList(&Lines) {} // NOLINT: a list serves as is
    explicit TQNLinesToScan(const TQNCodeEditor& Editor) : mEditor(&Editor) {}
    TQNLinesToScan(const TQNLinesToScan&) = delete;
    TQNLinesToScan& operator=(const TQNLinesToScan&) = delete;

    int Count() const;
    bool IsEmpty() const { return Count() == 0; }
    // 0-based; empty outside the lines.
    QString Line(int Index) const;
    // The lines joined by LF.
    QString JoinedText() const;
    const QStringList& List() const;
    operator const QStringList&() const { return List(); } // NOLINT: for handlers that take a list
    // The editor whose lines these are; nullptr for a given list.
    const TQNCodeEditor* Editor() const { return mEditor; }

private:
    const QStringList* mList = nullptr;
    const TQNCodeEditor* mEditor = nullptr;
    mutable std::unique_ptr<QStringList> mBuilt;
};

// Key handlers see Qt key codes; setting Key to 0 takes the key (later handlers and the editor
// do not see it).
using TQNKeyHandlers = TQNHandlerList<TQNCodeEditor&, int&, Qt::KeyboardModifiers>;
// Position in viewport pixels.
using TQNMouseDownHandlers = TQNHandlerList<TQNCodeEditor&, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&>;
// Called once the control has handled the release (a selection made by the mouse is in place).
using TQNMouseUpHandlers = TQNMouseDownHandlers;
// Called on every mouse move over the text with the text position under the mouse; a handler
// may change Cursor (it starts as the I-beam).
using TQNMouseCursorHandlers = TQNHandlerList<TQNCodeEditor&, const TQNBufferCoord&, Qt::CursorShape&>;

class TQNCodeEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit TQNCodeEditor(QWidget* Parent = nullptr);
    ~TQNCodeEditor() override;

    // Text. Lines are given without their line break.
    QString Text() const;
    void SetText(const QString& Value);
    // SetText with the text as UTF-8, as the control keeps it (no conversion on the way).
    void SetUtf8Text(const QByteArray& Value);
    // QsciScintilla's editing slots, run as edit batches; setText is SetText.
    void setText(const QString& Value) override { SetText(Value); }
    void append(const QString& Value) override;
    void insert(const QString& Value) override;
    void insertAt(const QString& Value, int Line, int Index) override;
    void replaceSelectedText(const QString& Value) override;
    void removeSelectedText() override;
    void cut() override;
    void paste() override;
    void undo() override;
    void redo() override;
    int LineCount() const;
    // Empty outside 1..LineCount.
    QString LineText(int Line) const;
    QStringList Lines() const;
    // Grows by one with every change of the text (an edit, an undo, a new text): a holder of
    // something made from the text can tell whether it is still the text's.
    quint64 TextVersion() const { return mTextVersion; }
    // Text between two positions (End exclusive); positions are clamped into the text.
    QString TextRange(const TQNBufferCoord& Begin, const TQNBufferCoord& End) const;
    void ReplaceRange(const TQNBufferCoord& Begin, const TQNBufferCoord& End, const QString& Value);

    // Caret and selection. Columns past a line's end are clamped to just after its last character.
    // Putting the caret or a selection end on a line hidden in folded regions opens those
    // regions first, and only those (a folded header it lands on stays folded), so the user sees
    // what the next key changes; the caret is then scrolled into view. A hit of the searches
    // below, a key, undo and redo do the same; a fold clicked shut over the caret moves the caret
    // to its header line.
    TQNBufferCoord CaretXY() const;
    void SetCaretXY(const TQNBufferCoord& Value);
    TQNBufferCoord BlockBegin() const;
    TQNBufferCoord BlockEnd() const;
    void SetSelection(const TQNBufferCoord& Anchor, const TQNBufferCoord& Caret);
    bool SelAvail() const;
    QString SelText() const;
    void SetSelText(const QString& Value);

    // Searches for Pattern from the caret to the end of the text, or with TQNSearchBackwards
    // from the caret back to its start (TQNSearchOption flags; whole words by identifier
    // characters). A hit becomes the selection with the caret at its end (forward) or its start
    // (backward), so repeated searches walk on, and is scrolled into view. False for an empty
    // pattern or no hit; caret and selection stay then. Runs over the control's own buffer.
    bool SearchFromCaret(const QString& Pattern, unsigned Options);
    // SearchFromCaret, then once more from the start of the text (forward) or from its end
    // (backward) when nothing was found. False when both find nothing; the selection is then
    // put back as it was and scrolled into view.
    bool SearchFromCaretWrapping(const QString& Pattern, unsigned Options);
    // The text as the control holds it, UTF-8; valid until the next change.
    std::string_view Utf8Text() const;
    // Bytes Begin..End (exclusive, clamped) of that text, also valid until the next change. The
    // whole text is made contiguous by moving the control's edit gap to its end, which copies
    // everything after the last edit: a range moves at most the bytes it straddles.
    std::string_view Utf8Range(int Begin, int End) const;
    // The run of identifier characters (ASCII letters, digits, underscore) under the caret or
    // ending right before it; empty when there is none.
    QString WordAtCursor() const;

    // View.
    int TopLine() const;
    void SetTopLine(int Line);
    int LinesInWindow() const;
    // The last line with a row on screen (partly shown rows count); lines hidden in a folded
    // region take no rows, so this may lie more than LinesInWindow below the top line.
    int BottomLine() const;
    int LineHeight() const;
    // Top-left pixel of the character cell in viewport coordinates.
    QPoint RowColumnToPixels(const TQNBufferCoord& Pos) const;
    // Nearest text position to a viewport point; false when the point is outside any line.
    bool PixelsToRowColumn(const QPoint& Point, TQNBufferCoord& Pos) const;
    // The character whose cell holds a viewport point (a tab's cell is as wide as it is drawn);
    // false over the margins, right of a line's last character and below the last line.
    bool PixelsToCharacter(const QPoint& Point, TQNBufferCoord& Pos) const;
    void InvalidateLine(int Line);

    // State. SetModified(false) marks the current text as saved.
    bool Modified() const;
    void SetModified(bool Value);
    bool ReadOnly() const;
    void SetReadOnly(bool Value);
    // Edits between the two calls undo as one step; blocks nest.
    void BeginUndoBlock();
    void EndUndoBlock();

    // Highlighting. The highlighter's scanning state is used from here; nullptr switches it off.
    void SetHighlighter(TQNHighlighterBase* Value);
    TQNHighlighterBase* Highlighter() const { return mHighlighter; }
    // Styles the text now, up to and including Line (normally done lazily while painting).
    void StyleThroughLine(int Line);
    void StyleAll();
    // The attribute the character at Pos is drawn with; nullptr for default-style text or when
    // it has not been styled yet.
    TQNHighlighterAttribute* HighlighterAttributeAt(const TQNBufferCoord& Pos) const;
    TQNHighlighterAttribute* HighlighterAttributeAtBytePos(int BytePos) const;
    // Lines scanned by the highlighter since the counter was reset (for tests and tuning).
    qint64 StyledLineCount() const;
    void ResetStyledLineCount();
    // The font's bold, italic and underline show on all text, added to each token's own style
    // (the gutter's numbers keep the plain face); a struck-out font strikes the whole text
    // through, in the text colour, with the indicator StrikeOutIndicator.
    void SetEditorFont(const QFont& Value);
    QFont EditorFont() const { return mFont; }
    // Text and background of default text and of attributes without colours of their own.
    void SetEditorColors(const QColor& Text, const QColor& Background);
    QColor EditorTextColor() const { return mTextColor; }
    QColor EditorBackgroundColor() const { return mBackgroundColor; }
    // An invalid background is painted black; the caret takes the text colour so that it shows
    // on any background.
    void SetSchemeColors(const TQNEditorSchemeColors& Value);
    const TQNEditorSchemeColors& SchemeColors() const { return mSchemeColors; }
    // Ligatures on or off. Off asks the font for QFont::PreferNoShaping (for those who draw
    // with EditorFont) and draws the text with a copy of the font without ligature features.
    void SetLigatures(bool bEnabled);
    bool Ligatures() const { return bLigatures; }
    // Font, text and background colours, scheme colours, ligatures, right edge and indentation
    // guides of Source: the look a new editor takes from the template editor.
    void AssignAppearance(const TQNCodeEditor& Source);
    // The look and the settings a new editor takes from the template editor: the appearance
    // above, tab width and tab use, visible white space and line ends, context menu policy,
    // extra line spacing, the active line and the gutter's line numbers.
    void AssignEditorSettings(const TQNCodeEditor& Source);

    // Folding. Fold ranges come from the listeners of FoldRangesWanted only.
    void SetCodeFolding(bool Value);
    bool CodeFolding() const { return mCodeFolding; }
    void SetWordWrap(bool Value);
    bool WordWrap() const;
    // Clears the fold-range list and, with folding on, scans the whole text at once. A listener
    // of FoldRangesWanted calls it once it has connected or disconnected: marks belong to the
    // listeners that set them.
    void ResetFoldRanges();
    // Runs the scan over the lines changed since the last scan (all lines when none is known)
    // and shows its regions; without listeners there are none. After edits one scan runs once
    // the user has paused for FoldScanDelayMs (each edit restarts the wait), so a keystroke
    // never pays for a scan of the whole text. The fold-range list is kept between scans: the
    // listeners clear the lines they rescan.
    void RescanFoldRanges();
    static constexpr int FoldScanDelayMs = 300;
    // Called by a scan listener that leaves the fold ranges as they are for now (its data is
    // still being made) and calls RescanFoldRanges again later: the regions shown stay.
    void DeferFoldScan() { bFoldScanDeferred = true; }
    // Runs the fold scan's wait on Clock (borrowed; null: the event loop), for tests
    // (TQNTimer::SetClock).
    void SetTimerClock(TQNManualClock* Clock);
    // An edit is waiting for its scan.
    bool FoldScanPending() const;
    const std::vector<TQNFoldRegion>& FoldRegions() const { return mFoldRegions; }
    // Fold level of a 1-based line as the control holds it (base, depth and header flag).
    int FoldLevel(int Line) const;

    // Width of the gutter text column in pixels (0 hides it).
    void SetGutterTextWidth(int Pixels);
    // The gutter text column shows line numbers and is as wide as the line count needs (at
    // least the width set above); GutterTextWanted starts from the number and may change it.
    void SetGutterShowLineNumbers(bool Value);
    bool GutterShowLineNumbers() const { return bGutterLineNumbers; }
    // The text the gutter shows for Line: its number when line numbers are on (else empty),
    // as the listeners of GutterTextWanted leave it.
    QString GutterText(int Line);
    // The gutter texts are asked for while the gutter is painted, for the rows painted: these
    // repaint all of them, or one line's (nothing outside the text). A GutterTextWanted
    // listener that joined, left or changes its answers calls one of them.
    void InvalidateGutter();
    void InvalidateGutterLine(int Line);

    // The pop-up menu shown on a context-menu request (right button or menu key) in place of
    // the control's own; borrowed, and shared by every editor that is given it (the menu's
    // aboutToShow is where its owner updates the items). nullptr brings the control's menu back.
    // Copied by AssignEditorSettings.
    QMenu* PopupMenu() const { return mPopupMenu; }
    void SetPopupMenu(QMenu* Value) { mPopupMenu = Value; }

    // Handler lists add-ons register into.
    TQNKeyHandlers& KeyDownHandlers() { return mKeyDownHandlers; }
    TQNKeyHandlers& KeyUpHandlers() { return mKeyUpHandlers; }
    TQNMouseDownHandlers& MouseDownHandlers() { return mMouseDownHandlers; }
    TQNMouseUpHandlers& MouseUpHandlers() { return mMouseUpHandlers; }
    TQNMouseCursorHandlers& MouseCursorHandlers() { return mMouseCursorHandlers; }

    // Plug-ins are owned by the editor and destroyed before it. Add returns the borrowed
    // plug-in; Remove hands ownership back (nullptr when it is not one of ours).
    TQNEditorPlugin* AddPlugin(std::unique_ptr<TQNEditorPlugin> Plugin);
    std::unique_ptr<TQNEditorPlugin> RemovePlugin(TQNEditorPlugin* Plugin);
    int PluginCount() const { return static_cast<int>(mPlugins.size()); }

    // Indicators: coloured marks over text ranges that move with edits (word and bracket
    // highlighting). Ids 8..31 are free for add-ons; End is exclusive.
    static constexpr int StrikeOutIndicator = 7; // the editor's own: a struck-out font
    void DefineIndicator(int Id, QsciScintilla::IndicatorStyle Style, const QColor& Color, bool bUnder = true);
    void FillIndicator(int Id, const TQNBufferCoord& Begin, const TQNBufferCoord& End);
    void ClearIndicator(int Id, const TQNBufferCoord& Begin, const TQNBufferCoord& End);
    void ClearIndicatorAll(int Id);
    // A fully opaque box under the text / the text itself drawn in Color.
    void DefineFilledBoxIndicator(int Id, const QColor& Color);
    void DefineTextColorIndicator(int Id, const QColor& Color);
    // The same on byte positions of Utf8Text (End exclusive), for add-ons that scan it.
    void FillIndicatorBytes(int Id, int Begin, int End);
    void ClearIndicatorBytes(int Id, int Begin, int End);
    // The indicator's value at a position: non-zero where it is set.
    int IndicatorValueAt(int Id, const TQNBufferCoord& Pos) const;

    // Brackets. The bracket matching the one at Pos (any of ()[]{}), counting only brackets
    // drawn in the same style (so not those in strings or comments); the text is styled as far
    // as the search reaches. False when Pos holds no bracket or it has no match.
    bool FindMatchingBracket(const TQNBufferCoord& Pos, TQNBufferCoord& Match);
    // Shows one pair of brackets in Text on Background, bold; a side with Line < 1 is left
    // out. The look survives font and highlighter changes.
    void SetBracketHighlight(const TQNBufferCoord& Open, const TQNBufferCoord& Close, const QColor& Text,
                             const QColor& Background);
    void ClearBracketHighlight();

    // Byte position in the control's UTF-8 buffer and back (for code that talks to QScintilla).
    int BytePosition(const TQNBufferCoord& Pos) const;
    TQNBufferCoord CoordOfBytePosition(int BytePos) const;

signals:
    // The text changed: once for each insertion or deletion, after the editor's own work on it.
    void Changed();
    // An insertion or deletion that changed the line count, right before its Changed: it began
    // at At (the same place before and after it) and added LinesAdded line breaks there, or
    // removed them when negative, so the text after At moved down or up by that many lines.
    void LinesMoved(const TQNBufferCoord& At, int LinesAdded);
    // Caret, selection, modified mark, read-only state or top line changed (TQNStatusChange
    // flags). Runs on every caret move and keystroke: listeners keep their work small.
    void StatusChanged(unsigned Changes);
    // A fold-range scan: listeners clear the marks of the lines they rescan and add theirs.
    // FromLine and ToLine are the 0-based first and last lines changed since the last scan;
    // LinesToScan is valid during the call only. Listeners run in connection order on the one
    // list, so one that clears lines beyond its own marks (the folding add-on clears every line)
    // connects before those that add marks of their own.
    void FoldRangesWanted(TQNFoldRangeList& FoldRanges, const TQNLinesToScan& LinesToScan, int FromLine, int ToLine);
    // Text shown in the gutter for Line: it starts as the line number while line numbers are
    // shown (else empty) and each listener, in connection order, may change what the ones
    // before it left; empty shows nothing.
    void GutterTextWanted(int Line, QString& Text);
    // Drawing on top of the text, with ttAfter once the text of a paint is drawn.
    void PaintTransient(QPainter& Canvas, TQNTransientType Type);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    // Return and Enter: the line break keeps the leading blanks of the caret's line, and undo
    // takes both back in one step.
    void LineBreakKeepingIndent();
    void HandleModified(int Position, int ModificationType, int LinesAdded);
    // The after-change work of one insertion or deletion that began at At.
    void TextChangedAt(const TQNBufferCoord& At, int LinesAdded);
    // Edits between the two run as one batch (see the note at the top); batches nest. An
    // exception leaving the batch skips the after-change work of its edits.
    void BeginEditBatch();
    void EndEditBatch(bool bNotify);
    template <class TEdit>
    void RunEditBatch(TEdit&& Edit)
    {
        struct TBatch {
            TQNCodeEditor* Editor;
            const int Exceptions = std::uncaught_exceptions();
            ~TBatch() { Editor->EndEditBatch(std::uncaught_exceptions() == Exceptions); }
        };
        BeginEditBatch();
        const TBatch batch{this};
        Edit();
    }
    void HandleStyleNeeded(int Position);
    void HandleUpdateUi(int Updated);
    void NotifyStatus(unsigned Changes);
    void ApplyStyles();
    // The strike-out indicator in the text colour, over the whole text or nowhere, as the font
    // asks; FillStrikeOut lays it over the whole text again after an edit.
    void ApplyStrikeOut();
    void FillStrikeOut();
    // Re-sends the scheme colours; the control resets some of them with the styles and folding.
    void ApplySchemeColors();
    // What the control cannot draw of the scheme, over a paint of Clip: the gutter's gradient
    // and the lines under folded headers.
    void PaintSchemeExtras(const QRect& Clip);
    // The colour the control fills the gutter with.
    QColor GutterBackColor() const;
    bool GutterGradientShown() const;
    void PaintGutterGradient(QPainter& Painter, const QRect& Clip);
    void PaintCollapsedLines(QPainter& Painter, const QRect& Clip);
    // Width of the margins left of the text, in pixels.
    int MarginsWidth() const;
    // Scrolls horizontally to show the caret from the text's left edge (see paintEvent).
    void PlaceCaretHorizontallyAfresh();
    void ApplyFoldLevels();
    // Keeps the levels known to be shown in step with an edit at a 0-based line.
    void MoveShownFoldLevels(int Line, int LinesAdded);
    void ScheduleFoldScan(int FirstLine, int LastLine);
    // Gutter texts are asked for only while line numbers are shown or someone listens.
    bool GutterTextsWanted() const;
    // Line-number column wide enough for the line count's digits.
    void UpdateGutterWidth();
    // The gutter texts of the rows in Clip, drawn as the control draws a margin's text.
    void PaintGutterTexts(const QRect& Clip);
    // The font the control draws Style with.
    QFont ControlStyleFont(int Style) const;
    // The font and baseline of the gutter texts as the control would draw them now.
    struct TGutterTextLook {
        QFont Font;
        int Baseline = 0;
        quint64 StylesVersion = 0;
        long Zoom = 0;
        long ExtraAscent = 0;
        int Dpi = 0;
    };
    const TGutterTextLook& GutterTextLook();
    void ApplyBracketStyle();
    int ClampedBytePosition(const TQNBufferCoord& Pos) const;
    // Plug-ins are called from a snapshot: one may remove another (or itself) meanwhile.
    std::vector<TQNEditorPlugin*> PluginSnapshot() const;
    bool HasPlugin(const TQNEditorPlugin* Plugin) const;
    // Runs the handlers; true when one of them took the key.
    bool KeyTakenByHandlers(TQNKeyHandlers& Handlers, QKeyEvent* Event);
    void ChangeIndicator(unsigned Message, int Id, const TQNBufferCoord& Begin, const TQNBufferCoord& End);
    // SCI_SETSEL on byte positions, after UnfoldToShow.
    void SelectBytes(long Anchor, long Caret);
    // Expands the folded regions that hide the lines of the two byte positions; true when
    // there were any.
    bool UnfoldToShow(long Anchor, long Caret);
    // UnfoldToShow for the selection, then the caret scrolled into view when anything opened.
    void ShowHiddenCaret();
    // After a fold click: a caret the fold hid goes to the end of the header line that stays
    // shown; a selection reaching into the fold from a shown caret is dropped.
    void MoveCaretOutOfFolds();

    TQNHighlighterBase* mHighlighter = nullptr;
    std::unique_ptr<TQNEditorStyler> mStyler;
    QFont mFont;
    QColor mTextColor;
    QColor mBackgroundColor;
    TQNEditorSchemeColors mSchemeColors;
    bool bLigatures = true;

    bool mCodeFolding = false;
    TQNFoldRangeList mFoldRanges; // marks stay on their line numbers until a scan clears them or the line goes
    std::vector<TQNFoldRegion> mFoldRegions;
    TQNTimer* mFoldScanTimer = nullptr;
    int mFoldDirtyFrom = -1; // 0-based, -1: nothing changed since the last scan
    int mFoldDirtyTo = -1;
    bool bFoldScanDeferred = false;
    // The fold level of each line as last set, and the 0-based lines edits may have changed
    // in the control since (From > To: none).
    // Levels fit 16 bits (base, depth and header flag): a million lines take 2 MB, not 4.
    std::vector<std::uint16_t> mShownFoldLevels;
    int mFoldLevelsEditedFrom = 0;
    int mFoldLevelsEditedTo = -1;

    int mGutterTextWidth = 0;
    bool bGutterLineNumbers = false;
    int mGutterDigits = 0;
    // Grows with every change of the styles' fonts (ApplyStyles).
    quint64 mStylesVersion = 0;
    // The gutter texts' font and baseline, and what they were made for.
    std::optional<TGutterTextLook> mGutterTextLook;
    QColor mBracketText;
    QColor mBracketBackground;

    std::vector<std::unique_ptr<TQNEditorPlugin>> mPlugins;
    TQNKeyHandlers mKeyDownHandlers;
    TQNKeyHandlers mKeyUpHandlers;
    TQNMouseDownHandlers mMouseDownHandlers;
    TQNMouseUpHandlers mMouseUpHandlers;
    TQNMouseCursorHandlers mMouseCursorHandlers;

    // An edit of the running batch, noted before Scintilla made it.
    struct TBatchedEdit {
        TQNBufferCoord At;       // where the change begins
        int LineCountBefore = 0; // line count right before it
    };
    std::vector<TBatchedEdit> mBatchedEdits;
    int mEditBatchDepth = 0;
    bool bEditBatchMasked = false;

    QPointer<QMenu> mPopupMenu;
    TQNBufferCoord mLastCaret;
    int mLastTopLine = 1;
    bool mForcedModified = false;
    bool bPainted = false;
    quint64 mTextVersion = 1;
};
