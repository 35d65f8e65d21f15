#include "QNCodeEditor.h"
#include "QNCodeEditorPrivate.h"

#include "QNEditorStyler.h"
#include "QNHighlighterBase.h"
#include "QNLigatureFreeFont.h"
#include "QNTimer.h"
#include "QNUtf8Columns.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <utility>

using QNCodeEditorPrivate::GutterTextMargin;
using QNCodeEditorPrivate::U;

namespace {

constexpr int SymbolMargin = 1;
constexpr int FoldMargin = 2;
constexpr int MarginCount = 5;
// Room for edits beside a new text: an eighth of its size, at most MaxProportionalRoomBytes,
// and EditRoomBytes more. The text's styles get as much room again.
constexpr qsizetype EditRoomBytes = 64 * 1024;
constexpr qsizetype MaxProportionalRoomBytes = 1024 * 1024;


// Style changes are ours; their notifications would only cost time.
constexpr unsigned long FullModEventMask =
    QsciScintillaBase::SC_MODEVENTMASKALL & ~QsciScintillaBase::SC_MOD_CHANGESTYLE;
// Within an edit batch: only the notes taken before each change.
constexpr unsigned long BatchModEventMask =
    QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;

// Asked before QScintilla's own factory (the last installed is asked first). Without assistive
// technology running, an editor gets a plain accessible: QScintilla's would count the
// characters up to the caret on every caret move. With it running, QScintilla's serves.
QAccessibleInterface* PlainEditorAccessible(const QString& ClassName, QObject* Object)
{
    if (QAccessible::isActive() || ClassName != QLatin1String(TQNCodeEditor::staticMetaObject.className()))
        return nullptr;
    auto* editor = qobject_cast<TQNCodeEditor*>(Object);
    return editor ? new QAccessibleWidget(editor, QAccessible::EditableText) : nullptr;
}

// The font's bold, italic and underline as highlighter style flags.
unsigned FontStyleOf(const QFont& Font)
{
    return (Font.bold() ? fsBold : fsNone) | (Font.italic() ? fsItalic : fsNone) |
           (Font.underline() ? fsUnderline : fsNone);
}

} // namespace

TQNCodeEditor::TQNCodeEditor(QWidget* Parent)
    : QsciScintilla(Parent), mStyler(std::make_unique<TQNEditorStyler>(*this)),
      mFont(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    static const bool bAccessibleInstalled = (QAccessible::installFactory(PlainEditorAccessible), true);
    Q_UNUSED(bAccessibleInstalled);
    setUtf8(true);
    SendScintilla(SCI_SETLEXER, static_cast<unsigned long>(SCLEX_CONTAINER));
    SendScintilla(SCI_SETMODEVENTMASK, FullModEventMask);
    SendScintilla(SCI_SETMARGINTYPEN, static_cast<unsigned long>(GutterTextMargin), static_cast<long>(SC_MARGIN_RTEXT));
    SendScintilla(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(GutterTextMargin), 0L);
    SendScintilla(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(SymbolMargin), 0L);
    viewport()->setMouseTracking(true);
    // The control binds redo to Ctrl+Y only; the program names Ctrl+Shift+Z for it (context
    // menu, key help), so both redo.
    if (QsciCommand* redo = standardCommands()->find(QsciCommand::Redo))
        redo->setAlternateKey(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z).toCombined());

    mFoldScanTimer = new TQNTimer(this);
    mFoldScanTimer->SetSingleShot(true);
    mFoldScanTimer->SetInterval(FoldScanDelayMs);
    connect(mFoldScanTimer, &TQNTimer::Timeout, this, &TQNCodeEditor::RescanFoldRanges);

    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this, &TQNCodeEditor::HandleStyleNeeded);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TQNCodeEditor::HandleUpdateUi);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int Position, int Type, const char*, int, int LinesAdded, int, int, int, int, int) {
                HandleModified(Position, Type, LinesAdded);
            });
    connect(this, &QsciScintilla::modificationChanged, this, [this](bool) { NotifyStatus(scModified); });
    // Runs after the control's own fold click, which may have folded the caret out of sight.
    connect(this, &QsciScintillaBase::SCN_MARGINCLICK, this, [this](int, int, int) { MoveCaretOutOfFolds(); });
    mTextColor = color();
    mBackgroundColor = paper();
    ApplyStyles();
}

TQNCodeEditor::~TQNCodeEditor()
{
    // Plug-ins may still disconnect from this editor while they go.
    while (!mPlugins.empty()) {
        std::unique_ptr<TQNEditorPlugin> plugin = std::move(mPlugins.back());
        mPlugins.pop_back();
        plugin.reset();
    }
    if (mHighlighter) {
        mHighlighter->RemoveChangeListener(this);
        mHighlighter->RemoveFreeListener(this);
    }
}

// ---- text -------------------------------------------------------------------------------------

// QScintilla's text() and setText() pass the text as a C string, which ends at the first NUL
// character of a script; these go by length, so every character arrives and comes back.
QString TQNCodeEditor::Text() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    if (length <= 0)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return QString::fromUtf8(bytes, length);
}

void TQNCodeEditor::SetText(const QString& Value)
{
    SetUtf8Text(Value.toUtf8());
}

void TQNCodeEditor::SetUtf8Text(const QByteArray& Value)
{
    // Like setText: the text is replaced also in a read-only editor, and the undo history
    // starts afresh.
    const bool readOnly = isReadOnly();
    if (readOnly)
        SendScintilla(SCI_SETREADONLY, 0UL);
    const QByteArray& bytes = Value;
    RunEditBatch([&] {
        SendScintilla(SCI_CLEARALL);
        // Room for typing beside the text: when the control's buffer is full, it moves the
        // whole text (and its styles) into a larger one, which for a text of 20 MB stalls the
        // keystroke that fills it. A megabyte is a long session's typing; more would only
        // hold memory for a huge text.
        const qsizetype room = std::min(bytes.size() / 8, MaxProportionalRoomBytes) + EditRoomBytes;
        SendScintilla(SCI_ALLOCATE, U(bytes.size() + room));
        if (!bytes.isEmpty())
            SendScintilla(SCI_APPENDTEXT, U(bytes.size()), bytes.constData());
    });
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    if (readOnly)
        SendScintilla(SCI_SETREADONLY, 1UL);
}

int TQNCodeEditor::LineCount() const
{
    return static_cast<int>(SendScintilla(SCI_GETLINECOUNT));
}

QString TQNCodeEditor::LineText(int Line) const
{
    if (Line < 1 || Line > LineCount())
        return {};
    const long start = SendScintilla(SCI_POSITIONFROMLINE, U(Line - 1));
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, U(Line - 1));
    const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, U(start), end - start));
    return QString::fromUtf8(bytes, end - start);
}

QStringList TQNCodeEditor::Lines() const
{
    QStringList lines;
    if (SendScintilla(SCI_GETLENGTH) == 0)
        return lines;
    const int count = LineCount();
    lines.reserve(count);
    const auto* doc = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    for (int line = 0; line < count; ++line) {
        const long start = SendScintilla(SCI_POSITIONFROMLINE, U(line));
        const long end = SendScintilla(SCI_GETLINEENDPOSITION, U(line));
        lines << QString::fromUtf8(doc + start, end - start);
    }
    return lines;
}

QString TQNCodeEditor::TextRange(const TQNBufferCoord& Begin, const TQNBufferCoord& End) const
{
    const int from = ClampedBytePosition(Begin);
    const int to = ClampedBytePosition(End);
    if (to <= from)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, U(from), long(to - from)));
    return QString::fromUtf8(bytes, to - from);
}

void TQNCodeEditor::ReplaceRange(const TQNBufferCoord& Begin, const TQNBufferCoord& End, const QString& Value)
{
    const int from = ClampedBytePosition(Begin);
    const int to = std::max(from, ClampedBytePosition(End));
    const QByteArray bytes = Value.toUtf8();
    SendScintilla(SCI_SETTARGETRANGE, U(from), long(to));
    RunEditBatch([&] { SendScintilla(SCI_REPLACETARGET, U(bytes.size()), bytes.constData()); });
}

int TQNCodeEditor::BytePosition(const TQNBufferCoord& Pos) const
{
    return ClampedBytePosition(Pos);
}

int TQNCodeEditor::ClampedBytePosition(const TQNBufferCoord& Pos) const
{
    const int line = std::clamp(Pos.Line, 1, LineCount()) - 1;
    const long start = SendScintilla(SCI_POSITIONFROMLINE, U(line));
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, U(line));
    if (Pos.Line > LineCount())
        return static_cast<int>(end);
    if (Pos.Char <= 1 || Pos.Line < 1)
        return static_cast<int>(start);
    const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, U(start), end - start));
    return static_cast<int>(start) + QNUtf8OffsetOfUtf16(bytes, static_cast<int>(end - start), Pos.Char - 1);
}

TQNBufferCoord TQNCodeEditor::CoordOfBytePosition(int BytePos) const
{
    const long pos = std::clamp(static_cast<long>(BytePos), 0L, SendScintilla(SCI_GETLENGTH));
    const long line = SendScintilla(SCI_LINEFROMPOSITION, U(pos));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, U(line));
    const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, U(start), pos - start));
    return {QNUtf16LengthOfUtf8(bytes, static_cast<int>(pos - start)) + 1, static_cast<int>(line) + 1};
}

// ---- caret and selection ----------------------------------------------------------------------

TQNBufferCoord TQNCodeEditor::CaretXY() const
{
    return CoordOfBytePosition(static_cast<int>(SendScintilla(SCI_GETCURRENTPOS)));
}

void TQNCodeEditor::SetCaretXY(const TQNBufferCoord& Value)
{
    const long pos = ClampedBytePosition(Value);
    UnfoldToShow(pos, pos);
    SendScintilla(SCI_GOTOPOS, U(pos));
}

TQNBufferCoord TQNCodeEditor::BlockBegin() const
{
    return CoordOfBytePosition(static_cast<int>(SendScintilla(SCI_GETSELECTIONSTART)));
}

TQNBufferCoord TQNCodeEditor::BlockEnd() const
{
    return CoordOfBytePosition(static_cast<int>(SendScintilla(SCI_GETSELECTIONEND)));
}

void TQNCodeEditor::SetSelection(const TQNBufferCoord& Anchor, const TQNBufferCoord& Caret)
{
    SelectBytes(ClampedBytePosition(Anchor), ClampedBytePosition(Caret));
}

void TQNCodeEditor::SelectBytes(long Anchor, long Caret)
{
    UnfoldToShow(Anchor, Caret);
    // Scrolls the caret into view, now that its line has a row.
    SendScintilla(SCI_SETSEL, U(Anchor), Caret);
}

bool TQNCodeEditor::UnfoldToShow(long Anchor, long Caret)
{
    // Only a hidden line costs anything: a caret put on a shown line (a folded header too)
    // leaves every fold as it is.
    bool bUnfolded = false;
    for (const long pos : {Anchor, Caret}) {
        const long line = SendScintilla(SCI_LINEFROMPOSITION, U(pos));
        if (!SendScintilla(SCI_GETLINEVISIBLE, U(line))) {
            SendScintilla(SCI_ENSUREVISIBLE, U(line));
            bUnfolded = true;
        }
    }
    return bUnfolded;
}

void TQNCodeEditor::ShowHiddenCaret()
{
    // Scrolls only after an unfolding: a view scrolled away from the caret stays where it is.
    if (UnfoldToShow(SendScintilla(SCI_GETANCHOR), SendScintilla(SCI_GETCURRENTPOS)))
        SendScintilla(SCI_SCROLLCARET);
}

void TQNCodeEditor::MoveCaretOutOfFolds()
{
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, U(caret));
    if (!SendScintilla(SCI_GETLINEVISIBLE, U(line))) {
        // A hidden line has no row of its own: the row before the one it would have is the
        // last row of the header that hides it.
        const long header =
            SendScintilla(SCI_DOCLINEFROMVISIBLE, U(std::max(0L, SendScintilla(SCI_VISIBLEFROMDOCLINE, U(line)) - 1)));
        SendScintilla(SCI_GOTOPOS, U(SendScintilla(SCI_GETLINEENDPOSITION, U(header))));
    } else if (!SendScintilla(SCI_GETLINEVISIBLE,
                              U(SendScintilla(SCI_LINEFROMPOSITION, U(SendScintilla(SCI_GETANCHOR)))))) {
        // A selection reaching into the fold would let the next key replace hidden text.
        SendScintilla(SCI_SETEMPTYSELECTION, U(caret));
    }
}

bool TQNCodeEditor::SelAvail() const
{
    return SendScintilla(SCI_GETSELECTIONSTART) != SendScintilla(SCI_GETSELECTIONEND);
}

QString TQNCodeEditor::SelText() const
{
    return selectedText();
}

void TQNCodeEditor::SetSelText(const QString& Value)
{
    replaceSelectedText(Value);
}

void TQNCodeEditor::append(const QString& Value)
{
    RunEditBatch([&] { QsciScintilla::append(Value); });
}

void TQNCodeEditor::insert(const QString& Value)
{
    RunEditBatch([&] { QsciScintilla::insert(Value); });
}

void TQNCodeEditor::insertAt(const QString& Value, int Line, int Index)
{
    RunEditBatch([&] { QsciScintilla::insertAt(Value, Line, Index); });
}

void TQNCodeEditor::replaceSelectedText(const QString& Value)
{
    RunEditBatch([&] { QsciScintilla::replaceSelectedText(Value); });
}

void TQNCodeEditor::removeSelectedText()
{
    RunEditBatch([&] { QsciScintilla::removeSelectedText(); });
}

void TQNCodeEditor::cut()
{
    RunEditBatch([&] { QsciScintilla::cut(); });
}

void TQNCodeEditor::paste()
{
    RunEditBatch([&] { QsciScintilla::paste(); });
}

void TQNCodeEditor::undo()
{
    RunEditBatch([&] { QsciScintilla::undo(); });
    ShowHiddenCaret();
}

void TQNCodeEditor::redo()
{
    RunEditBatch([&] { QsciScintilla::redo(); });
    ShowHiddenCaret();
}

// ---- view -------------------------------------------------------------------------------------

int TQNCodeEditor::TopLine() const
{
    const long visible = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    return static_cast<int>(SendScintilla(SCI_DOCLINEFROMVISIBLE, U(visible))) + 1;
}

void TQNCodeEditor::SetTopLine(int Line)
{
    const int line = std::clamp(Line, 1, LineCount()) - 1;
    SendScintilla(SCI_SETFIRSTVISIBLELINE, SendScintilla(SCI_VISIBLEFROMDOCLINE, U(line)));
}

int TQNCodeEditor::LinesInWindow() const
{
    return static_cast<int>(SendScintilla(SCI_LINESONSCREEN));
}

int TQNCodeEditor::BottomLine() const
{
    const long lastRow = SendScintilla(SCI_GETFIRSTVISIBLELINE) + SendScintilla(SCI_LINESONSCREEN);
    const int line = static_cast<int>(SendScintilla(SCI_DOCLINEFROMVISIBLE, U(lastRow))) + 1;
    return std::clamp(line, 1, LineCount());
}

int TQNCodeEditor::LineHeight() const
{
    return static_cast<int>(SendScintilla(SCI_TEXTHEIGHT, 0UL));
}

QPoint TQNCodeEditor::RowColumnToPixels(const TQNBufferCoord& Pos) const
{
    const long pos = ClampedBytePosition(Pos);
    return {static_cast<int>(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, pos)),
            static_cast<int>(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, pos))};
}

int TQNCodeEditor::MarginsWidth() const
{
    int width = 0;
    for (int margin = 0; margin < MarginCount; ++margin)
        width += static_cast<int>(SendScintilla(SCI_GETMARGINWIDTHN, U(margin)));
    return width;
}

void TQNCodeEditor::PlaceCaretHorizontallyAfresh()
{
    if (WordWrap() || SendScintilla(SCI_GETXOFFSET) == 0)
        return;
    SendScintilla(SCI_SETXOFFSET, 0UL);
    const long caretX = SendScintilla(SCI_POINTXFROMPOSITION, 0UL, SendScintilla(SCI_GETCURRENTPOS));
    if (caretX < MarginsWidth() || caretX >= viewport()->width())
        SendScintilla(SCI_SCROLLCARET);
}

bool TQNCodeEditor::PixelsToRowColumn(const QPoint& Point, TQNBufferCoord& Pos) const
{
    if (Point.x() < MarginsWidth() || Point.y() < 0)
        return false;
    const long pos = SendScintilla(SCI_POSITIONFROMPOINT, U(Point.x()), long(Point.y()));
    const long line = SendScintilla(SCI_LINEFROMPOSITION, U(pos));
    const long lineTop = SendScintilla(SCI_POINTYFROMPOSITION, 0UL, SendScintilla(SCI_POSITIONFROMLINE, U(line)));
    if (Point.y() >= lineTop + LineHeight())
        return false;
    Pos = CoordOfBytePosition(static_cast<int>(pos));
    return true;
}

bool TQNCodeEditor::PixelsToCharacter(const QPoint& Point, TQNBufferCoord& Pos) const
{
    if (Point.x() < MarginsWidth())
        return false;
    // The "close" query finds the cell holding the point, not the nearest boundary, and has no
    // answer past a line's end or below the text; a line break is no character either.
    const long pos = SendScintilla(SCI_CHARPOSITIONFROMPOINTCLOSE, U(Point.x()), long(Point.y()));
    if (pos < 0 || pos >= SendScintilla(SCI_GETLINEENDPOSITION, U(SendScintilla(SCI_LINEFROMPOSITION, U(pos)))))
        return false;
    Pos = CoordOfBytePosition(static_cast<int>(pos));
    return true;
}

void TQNCodeEditor::InvalidateLine(int Line)
{
    if (Line < 1 || Line > LineCount())
        return;
    const int y =
        static_cast<int>(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, SendScintilla(SCI_POSITIONFROMLINE, U(Line - 1))));
    viewport()->update(0, y, viewport()->width(), LineHeight());
}

// ---- state ------------------------------------------------------------------------------------

bool TQNCodeEditor::Modified() const
{
    return mForcedModified || isModified();
}

void TQNCodeEditor::SetModified(bool Value)
{
    const bool before = Modified();
    if (Value) {
        mForcedModified = true;
    } else {
        mForcedModified = false;
        setModified(false);
    }
    if (before != Modified())
        NotifyStatus(scModified);
}

bool TQNCodeEditor::ReadOnly() const
{
    return isReadOnly();
}

void TQNCodeEditor::SetReadOnly(bool Value)
{
    if (Value == isReadOnly())
        return;
    setReadOnly(Value);
    NotifyStatus(scReadOnly);
}

void TQNCodeEditor::BeginUndoBlock()
{
    beginUndoAction();
}

void TQNCodeEditor::EndUndoBlock()
{
    endUndoAction();
}

// ---- highlighting -----------------------------------------------------------------------------

void TQNCodeEditor::SetHighlighter(TQNHighlighterBase* Value)
{
    if (mHighlighter == Value)
        return;
    if (mHighlighter) {
        mHighlighter->RemoveChangeListener(this);
        mHighlighter->RemoveFreeListener(this);
    }
    mHighlighter = Value;
    if (mHighlighter) {
        mHighlighter->AddChangeListener(this, [this] { ApplyStyles(); });
        mHighlighter->AddFreeListener(this, [this] {
            mHighlighter = nullptr;
            mStyler->SetHighlighter(nullptr);
            ApplyStyles();
            viewport()->update();
        });
    }
    mStyler->SetHighlighter(mHighlighter);
    ApplyStyles();
    viewport()->update();
}

void TQNCodeEditor::StyleThroughLine(int Line)
{
    const int line = std::clamp(Line, 1, LineCount());
    const long end = line < LineCount() ? SendScintilla(SCI_POSITIONFROMLINE, U(line)) : SendScintilla(SCI_GETLENGTH);
    // The styler may stop early where the rest is known to be styled; repeat until done.
    for (int guard = 0; guard < 4 && SendScintilla(SCI_GETENDSTYLED) < end; ++guard)
        mStyler->StyleTo(end);
}

void TQNCodeEditor::StyleAll()
{
    StyleThroughLine(LineCount());
}

TQNHighlighterAttribute* TQNCodeEditor::HighlighterAttributeAt(const TQNBufferCoord& Pos) const
{
    if (!mHighlighter)
        return nullptr;
    return HighlighterAttributeAtBytePos(ClampedBytePosition(Pos));
}

TQNHighlighterAttribute* TQNCodeEditor::HighlighterAttributeAtBytePos(int BytePos) const
{
    if (!mHighlighter || BytePos < 0 || BytePos >= SendScintilla(SCI_GETENDSTYLED))
        return nullptr;
    const int style = static_cast<int>(SendScintilla(SCI_GETSTYLEAT, U(BytePos)));
    return style > 0 ? mHighlighter->Attribute(style - 1) : nullptr;
}

qint64 TQNCodeEditor::StyledLineCount() const
{
    return mStyler->StyledLineCount;
}

void TQNCodeEditor::ResetStyledLineCount()
{
    mStyler->StyledLineCount = 0;
}

void TQNCodeEditor::SetEditorFont(const QFont& Value)
{
    mFont = Value;
    ApplyStyles();
}

void TQNCodeEditor::SetEditorColors(const QColor& Text, const QColor& Background)
{
    mTextColor = Text;
    mBackgroundColor = Background;
    ApplyStyles();
}

void TQNCodeEditor::ApplyStyles()
{
    ++mStylesVersion;
    // The control makes its fonts from the family alone: without ligatures, it gets a copy of
    // the font that has none.
    const QByteArray family = (bLigatures ? mFont.family() : QNLigatureFreeFamily(mFont.family())).toUtf8();
    const int size = mFont.pointSize() > 0 ? mFont.pointSize() : 10;
    const QColor defaultFore = mTextColor;
    const QColor defaultBack = mBackgroundColor.isValid() ? mBackgroundColor : QColor(Qt::black);
    auto setFontStyle = [this](int Style, unsigned FontStyle) {
        SendScintilla(SCI_STYLESETBOLD, U(Style), long((FontStyle & fsBold) != 0));
        SendScintilla(SCI_STYLESETITALIC, U(Style), long((FontStyle & fsItalic) != 0));
        SendScintilla(SCI_STYLESETUNDERLINE, U(Style), long((FontStyle & fsUnderline) != 0));
    };
    auto define = [&](int Style, const QColor& Fore, const QColor& Back, unsigned FontStyle) {
        SendScintilla(SCI_STYLESETFORE, U(Style), Fore.isValid() ? Fore : defaultFore);
        SendScintilla(SCI_STYLESETBACK, U(Style), Back.isValid() ? Back : defaultBack);
        setFontStyle(Style, FontStyle);
        SendScintilla(SCI_STYLESETFONT, U(Style), family.constData());
        SendScintilla(SCI_STYLESETSIZE, U(Style), long(size));
    };
    // The font's own style goes on every style that draws text, beside a token's own style.
    // The default style carries it too: the control measures tabs and the right edge with it.
    const unsigned fontStyle = FontStyleOf(mFont);
    define(STYLE_DEFAULT, defaultFore, defaultBack, fontStyle);
    SendScintilla(SCI_STYLECLEARALL);
    // The gutter's numbers are not text: they keep the plain face.
    setFontStyle(STYLE_LINENUMBER, fsNone);
    // The font's antialiasing request is the control's font quality.
    unsigned long quality = SC_EFF_QUALITY_DEFAULT;
    if (mFont.styleStrategy() & QFont::NoAntialias)
        quality = SC_EFF_QUALITY_NON_ANTIALIASED;
    else if (mFont.styleStrategy() & QFont::PreferAntialias)
        quality = SC_EFF_QUALITY_ANTIALIASED;
    SendScintilla(SCI_SETFONTQUALITY, quality);
    ApplySchemeColors();
    ApplyBracketStyle();
    mGutterDigits = 0; // the font may have changed
    UpdateGutterWidth();
    ApplyStrikeOut();
    if (!mHighlighter)
        return;
    for (int i = 0; i < mHighlighter->AttrCount(); ++i) {
        const int style = TQNEditorStyler::StyleOfAttribute(i);
        if (style == 0)
            break;
        const TQNHighlighterAttribute* attr = mHighlighter->Attribute(i);
        define(style, attr->Foreground(), attr->Background(), attr->Style() | fontStyle);
    }
}

void TQNCodeEditor::HandleStyleNeeded(int Position)
{
    mStyler->StyleTo(Position);
}

void TQNCodeEditor::HandleModified(int Position, int ModificationType, int LinesAdded)
{
    if (bEditBatchMasked) {
        // A change about to be made: where it begins and the line count before it say all the
        // after-change work needs (the text before that place is the same before and after it).
        if (ModificationType & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) {
            ++mTextVersion;
            mBatchedEdits.push_back({CoordOfBytePosition(Position), LineCount()});
        }
        return;
    }
    if ((ModificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) == 0)
        return;
    ++mTextVersion;
    TextChangedAt(CoordOfBytePosition(Position), LinesAdded);
}

void TQNCodeEditor::BeginEditBatch()
{
    if (mEditBatchDepth++ > 0 || QAccessible::isActive())
        return;
    bEditBatchMasked = true;
    SendScintilla(SCI_SETMODEVENTMASK, BatchModEventMask);
}

void TQNCodeEditor::EndEditBatch(bool bNotify)
{
    if (--mEditBatchDepth > 0 || !bEditBatchMasked)
        return;
    bEditBatchMasked = false;
    SendScintilla(SCI_SETMODEVENTMASK, FullModEventMask);
    // Taken first: the work below may start edits of its own.
    const std::vector<TBatchedEdit> edits = std::exchange(mBatchedEdits, {});
    if (!bNotify)
        return;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const int countAfter = i + 1 < edits.size() ? edits[i + 1].LineCountBefore : LineCount();
        const int linesAdded = countAfter - edits[i].LineCountBefore;
        // What QsciScintilla tells of each change, had it seen the change, and in its order.
        emit textChanged();
        if (linesAdded != 0)
            emit linesChanged();
        TextChangedAt(edits[i].At, linesAdded);
    }
}

void TQNCodeEditor::TextChangedAt(const TQNBufferCoord& At, int LinesAdded)
{
    const int line = At.Line - 1; // 0-based
    mStyler->TextModified(line, LinesAdded);
    if (mFont.strikeOut())
        FillStrikeOut();
    MoveShownFoldLevels(line, LinesAdded);
    ScheduleFoldScan(line, line + std::max(LinesAdded, 0));
    if (LinesAdded != 0)
        UpdateGutterWidth();
    if (!mPlugins.empty()) {
        const auto plugins = PluginSnapshot();
        for (TQNEditorPlugin* plugin : plugins) {
            if (!HasPlugin(plugin))
                continue;
            if (LinesAdded > 0)
                plugin->LinesInserted(line + 2, LinesAdded);
            else if (LinesAdded < 0)
                plugin->LinesDeleted(line + 2, -LinesAdded);
            plugin->LinePut(line + 1);
            plugin->LinesChanged();
        }
    }
    if (LinesAdded != 0)
        emit LinesMoved(At, LinesAdded);
    emit Changed();
}

// ---- folding ----------------------------------------------------------------------------------

int TQNLinesToScan::Count() const
{
    if (mList)
        return static_cast<int>(mList->size());
    return mEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) == 0 ? 0 : mEditor->LineCount();
}

QString TQNLinesToScan::Line(int Index) const
{
    if (mList)
        return Index >= 0 && Index < mList->size() ? mList->at(Index) : QString();
    return Index >= 0 && Index < Count() ? mEditor->LineText(Index + 1) : QString();
}

QString TQNLinesToScan::JoinedText() const
{
    if (mList)
        return mList->join(QLatin1Char('\n'));
    // The buffer with every line end (CR, LF or CR LF) made one LF, as the lines joined.
    const std::string_view text = mEditor->Utf8Text();
    QByteArray joined;
    joined.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t cr = text.find('\r', i);
        const std::size_t end = cr == std::string_view::npos ? text.size() : cr;
        joined.append(text.data() + i, static_cast<qsizetype>(end - i));
        if (end == text.size())
            break;
        joined.append('\n');
        i = end + 1;
        if (i < text.size() && text[i] == '\n')
            ++i;
    }
    return QString::fromUtf8(joined);
}

const QStringList& TQNLinesToScan::List() const
{
    if (mList)
        return *mList;
    if (!mBuilt)
        mBuilt = std::make_unique<QStringList>(mEditor->Lines());
    return *mBuilt;
}


void TQNCodeEditor::SetCodeFolding(bool Value)
{
    if (mCodeFolding == Value)
        return;
    mCodeFolding = Value;
    setFolding(Value ? BoxedTreeFoldStyle : NoFoldStyle, FoldMargin);
    ApplySchemeColors();
    if (Value) {
        mFoldDirtyFrom = -1;
        RescanFoldRanges();
    } else {
        mFoldScanTimer->Stop();
        mFoldRanges.Clear();
        mFoldRegions.clear();
        ApplyFoldLevels();
    }
}

void TQNCodeEditor::SetWordWrap(bool Value)
{
    setWrapMode(Value ? WrapWord : WrapNone);
}

bool TQNCodeEditor::WordWrap() const
{
    return wrapMode() != WrapNone;
}

void TQNCodeEditor::ResetFoldRanges()
{
    mFoldRanges.Clear();
    mFoldDirtyFrom = -1;
    if (mCodeFolding)
        RescanFoldRanges();
}

void TQNCodeEditor::SetTimerClock(TQNManualClock* Clock)
{
    mFoldScanTimer->SetClock(Clock);
}

void TQNCodeEditor::ScheduleFoldScan(int FirstLine, int LastLine)
{
    if (!mCodeFolding)
        return;
    if (mFoldDirtyFrom < 0) {
        mFoldDirtyFrom = FirstLine;
        mFoldDirtyTo = LastLine;
    } else {
        mFoldDirtyFrom = std::min(mFoldDirtyFrom, FirstLine);
        mFoldDirtyTo = std::max(mFoldDirtyTo, LastLine);
    }
    mFoldScanTimer->Start();
}

bool TQNCodeEditor::FoldScanPending() const
{
    return mFoldScanTimer->IsActive();
}

void TQNCodeEditor::RescanFoldRanges()
{
    mFoldScanTimer->Stop();
    const int lineCount = LineCount();
    const int from = mFoldDirtyFrom < 0 ? 0 : std::min(mFoldDirtyFrom, lineCount - 1);
    const int to = mFoldDirtyFrom < 0 ? lineCount - 1 : std::min(mFoldDirtyTo, lineCount - 1);
    mFoldDirtyFrom = -1;
    mFoldDirtyTo = -1;
    if (!mCodeFolding)
        return;
    static const QMetaMethod foldRangesWanted = QMetaMethod::fromSignal(&TQNCodeEditor::FoldRangesWanted);
    if (!isSignalConnected(foldRangesWanted)) {
        mFoldRanges.Clear();
        mFoldRegions.clear();
        ApplyFoldLevels();
        return;
    }
    // Marks stay on their line numbers between scans, but not on lines that are gone.
    mFoldRanges.NoFoldInfo(lineCount + 1, std::numeric_limits<int>::max());
    const TQNLinesToScan lines(*this);
    bFoldScanDeferred = false;
    emit FoldRangesWanted(mFoldRanges, lines, from, to);
    if (std::exchange(bFoldScanDeferred, false))
        return;
    mFoldRegions = mFoldRanges.Regions();
    ApplyFoldLevels();
}

static_assert((TQNFoldRangeList::LevelHeaderFlag | TQNFoldRangeList::LevelNumberMask) <= 0xFFFF,
              "the shown fold levels are kept in 16 bits");

void TQNCodeEditor::ApplyFoldLevels()
{
    const int lineCount = LineCount();
    const std::vector<int> levels = TQNFoldRangeList::FoldLevels(mFoldRegions, lineCount);
    // The levels the control holds are known from the last time, moved with the lines since,
    // except on the lines around edits: only those are asked of it (a million lines would
    // take a call each).
    const bool bKnown = mShownFoldLevels.size() == levels.size();
    const int askFrom = bKnown ? std::max(0, mFoldLevelsEditedFrom) : 0;
    const int askTo = bKnown ? mFoldLevelsEditedTo : lineCount - 1;
    // Each new level asks the control to repaint the fold margin: a first scan of a long text
    // would queue a repaint per line. One repaint follows instead. Each also notifies of the
    // change, so that a folded region whose first line stops being one unfolds; while nothing
    // is folded that has nothing to do, and a first scan of a million lines goes without.
    bool bChanged = false;
    const bool bUpdates = updatesEnabled();
    const long eventMask = SendScintilla(SCI_GETMODEVENTMASK);
    const bool bQuiet = SendScintilla(SCI_CONTRACTEDFOLDNEXT, 0UL) < 0;
    if (bQuiet)
        SendScintilla(SCI_SETMODEVENTMASK, U(eventMask & ~long(SC_MOD_CHANGEFOLD | SC_MOD_CHANGEMARKER)));
    for (int line = 0; line < lineCount; ++line) {
        const auto index = static_cast<std::size_t>(line);
        const long level = levels[index];
        const long shown =
            line >= askFrom && line <= askTo ? SendScintilla(SCI_GETFOLDLEVEL, U(line)) : mShownFoldLevels[index];
        if (shown == level)
            continue;
        if (!bChanged && bUpdates)
            setUpdatesEnabled(false);
        bChanged = true;
        SendScintilla(SCI_SETFOLDLEVEL, U(line), level);
        // A line that becomes a header again may still carry the folded mark it had before it
        // stopped being one, though its lines were shown then: the mark follows the lines.
        if ((level & SC_FOLDLEVELHEADERFLAG) && !(shown & SC_FOLDLEVELHEADERFLAG) &&
            !SendScintilla(SCI_GETFOLDEXPANDED, U(line)))
            SendScintilla(SCI_SETFOLDEXPANDED, U(line), 1L);
    }
    if (bQuiet)
        SendScintilla(SCI_SETMODEVENTMASK, U(eventMask));
    if (bChanged && bUpdates) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
    mShownFoldLevels.assign(levels.begin(), levels.end());
    mFoldLevelsEditedFrom = lineCount;
    mFoldLevelsEditedTo = -1;
}

void TQNCodeEditor::MoveShownFoldLevels(int Line, int LinesAdded)
{
    if (mShownFoldLevels.empty())
        return;
    const auto line = static_cast<std::size_t>(std::max(0, Line));
    if (LinesAdded > 0 && line < mShownFoldLevels.size()) {
        mShownFoldLevels.insert(mShownFoldLevels.begin() + static_cast<std::ptrdiff_t>(line),
                                static_cast<std::size_t>(LinesAdded), mShownFoldLevels[line]);
    } else if (LinesAdded < 0 && line + 1 < mShownFoldLevels.size()) {
        const std::size_t count = std::min(static_cast<std::size_t>(-LinesAdded), mShownFoldLevels.size() - line - 1);
        mShownFoldLevels.erase(mShownFoldLevels.begin() + static_cast<std::ptrdiff_t>(line) + 1,
                               mShownFoldLevels.begin() + static_cast<std::ptrdiff_t>(line + 1 + count));
    }
    // The control merges and copies levels where lines come and go: the lines around the edit
    // are asked of it at the next scan. Other edits since then shifted those spans.
    if (mFoldLevelsEditedTo >= 0 && mFoldLevelsEditedTo > Line)
        mFoldLevelsEditedTo = std::max(Line, mFoldLevelsEditedTo + LinesAdded);
    mFoldLevelsEditedFrom = std::min(mFoldLevelsEditedFrom, Line - 1);
    mFoldLevelsEditedTo = std::max(mFoldLevelsEditedTo, Line + std::max(LinesAdded, 0) + 1);
}

int TQNCodeEditor::FoldLevel(int Line) const
{
    if (Line < 1 || Line > LineCount())
        return 0;
    return static_cast<int>(SendScintilla(SCI_GETFOLDLEVEL, U(Line - 1)));
}

// ---- events and handlers ----------------------------------------------------------------------

void TQNCodeEditor::NotifyStatus(unsigned Changes)
{
    if (Changes != 0)
        emit StatusChanged(Changes);
}

void TQNCodeEditor::HandleUpdateUi(int Updated)
{
    unsigned changes = 0;
    const TQNBufferCoord caret = CaretXY();
    if (caret.Char != mLastCaret.Char)
        changes |= scCaretX;
    if (caret.Line != mLastCaret.Line)
        changes |= scCaretY;
    mLastCaret = caret;
    if (Updated & SC_UPDATE_SELECTION)
        changes |= scSelection;
    const int top = TopLine();
    if (top != mLastTopLine) {
        changes |= scTopLine;
        mLastTopLine = top;
    }
    NotifyStatus(changes);
}

bool TQNCodeEditor::KeyTakenByHandlers(TQNKeyHandlers& Handlers, QKeyEvent* Event)
{
    int key = Event->key();
    Handlers.CallUntil([&key] { return key == 0; }, *this, key, Event->modifiers());
    if (key != 0)
        return false;
    Event->accept();
    return true;
}

void TQNCodeEditor::keyPressEvent(QKeyEvent* Event)
{
    RunEditBatch([&] {
        if (KeyTakenByHandlers(mKeyDownHandlers, Event))
            return;
        const bool bLineBreak = (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
                                !(Event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        if (bLineBreak && !isReadOnly()) {
            LineBreakKeepingIndent();
            Event->accept();
            return;
        }
        // A key acts where the user can see it, and one that moved the caret onto a hidden
        // line (Ctrl+End into a folded last function) opens what hides it.
        ShowHiddenCaret();
        QsciScintilla::keyPressEvent(Event);
        ShowHiddenCaret();
    });
}

void TQNCodeEditor::LineBreakKeepingIndent()
{
    // The blanks that begin the line, up to the caret (the start of a selection, which the
    // break replaces): the rest of the line keeps its own.
    const TQNBufferCoord at = SelAvail() ? BlockBegin() : CaretXY();
    const QString line = LineText(at.Line);
    qsizetype blanks = 0;
    while (blanks < at.Char - 1 && blanks < line.size() &&
           (line.at(blanks) == QLatin1Char(' ') || line.at(blanks) == QLatin1Char('\t')))
        ++blanks;
    const QByteArray indent = line.left(blanks).toUtf8();
    BeginUndoBlock();
    SendScintilla(SCI_NEWLINE);
    if (!indent.isEmpty())
        SendScintilla(SCI_ADDTEXT, U(indent.size()), indent.constData());
    EndUndoBlock();
}

void TQNCodeEditor::inputMethodEvent(QInputMethodEvent* Event)
{
    RunEditBatch([&] { QsciScintilla::inputMethodEvent(Event); });
}

void TQNCodeEditor::keyReleaseEvent(QKeyEvent* Event)
{
    if (!KeyTakenByHandlers(mKeyUpHandlers, Event))
        QsciScintilla::keyReleaseEvent(Event);
}

void TQNCodeEditor::mousePressEvent(QMouseEvent* Event)
{
    const QPoint point = Event->position().toPoint();
    mMouseDownHandlers.Call(*this, Event->button(), Event->modifiers(), point);
    QsciScintilla::mousePressEvent(Event);
}

void TQNCodeEditor::contextMenuEvent(QContextMenuEvent* Event)
{
    if (!mPopupMenu) {
        QsciScintilla::contextMenuEvent(Event);
        return;
    }
    Event->accept();
    QPoint at = Event->globalPos();
    // From the keyboard the menu opens under the caret, not where the mouse happens to be.
    if (Event->reason() != QContextMenuEvent::Mouse) {
        const QPoint caret = RowColumnToPixels(CaretXY());
        at = viewport()->mapToGlobal(QPoint(caret.x(), caret.y() + LineHeight()));
    }
    mPopupMenu->popup(at);
}

void TQNCodeEditor::mouseReleaseEvent(QMouseEvent* Event)
{
    QsciScintilla::mouseReleaseEvent(Event);
    mMouseUpHandlers.Call(*this, Event->button(), Event->modifiers(), Event->position().toPoint());
}

void TQNCodeEditor::mouseMoveEvent(QMouseEvent* Event)
{
    QsciScintilla::mouseMoveEvent(Event);
    if (mMouseCursorHandlers.Empty())
        return;
    TQNBufferCoord pos;
    if (!PixelsToRowColumn(Event->position().toPoint(), pos))
        return;
    Qt::CursorShape cursor = Qt::IBeamCursor;
    mMouseCursorHandlers.Call(*this, pos, cursor);
    viewport()->setCursor(cursor);
}

void TQNCodeEditor::paintEvent(QPaintEvent* Event)
{
    // Until the editor is first shown its size is not its own: a new editor is filled and its
    // caret placed before its layout sizes it, and a gutter for a long text can be wider than
    // the whole default-sized control. The control then scrolls the text sideways to show the
    // caret in room it does not have, and keeps that scroll. What the user first sees is placed
    // from the left edge, in the size it is shown in.
    if (!std::exchange(bPainted, true))
        PlaceCaretHorizontallyAfresh();
    QsciScintilla::paintEvent(Event);
    PaintGutterTexts(Event->rect());
    PaintSchemeExtras(Event->rect());
    static const QMetaMethod paintTransient = QMetaMethod::fromSignal(&TQNCodeEditor::PaintTransient);
    if (isSignalConnected(paintTransient)) {
        QPainter painter(viewport());
        emit PaintTransient(painter, ttAfter);
    }
    if (!mPlugins.empty()) {
        const int first = TopLine();
        const int last = BottomLine();
        const auto plugins = PluginSnapshot();
        for (TQNEditorPlugin* plugin : plugins) {
            if (!HasPlugin(plugin))
                continue;
            QPainter painter(viewport());
            plugin->AfterPaint(painter, Event->rect(), first, last);
        }
    }
}

// ---- plug-ins ---------------------------------------------------------------------------------

TQNEditorPlugin* TQNCodeEditor::AddPlugin(std::unique_ptr<TQNEditorPlugin> Plugin)
{
    if (!Plugin)
        return nullptr;
    Plugin->mEditor = this;
    mPlugins.push_back(std::move(Plugin));
    return mPlugins.back().get();
}

std::unique_ptr<TQNEditorPlugin> TQNCodeEditor::RemovePlugin(TQNEditorPlugin* Plugin)
{
    for (auto it = mPlugins.begin(); it != mPlugins.end(); ++it) {
        if (it->get() == Plugin) {
            std::unique_ptr<TQNEditorPlugin> removed = std::move(*it);
            mPlugins.erase(it);
            removed->mEditor = nullptr;
            return removed;
        }
    }
    return nullptr;
}

bool TQNCodeEditor::HasPlugin(const TQNEditorPlugin* Plugin) const
{
    for (const auto& plugin : mPlugins) {
        if (plugin.get() == Plugin)
            return true;
    }
    return false;
}

std::vector<TQNEditorPlugin*> TQNCodeEditor::PluginSnapshot() const
{
    std::vector<TQNEditorPlugin*> plugins;
    plugins.reserve(mPlugins.size());
    for (const auto& plugin : mPlugins)
        plugins.push_back(plugin.get());
    return plugins;
}

// ---- indicators -------------------------------------------------------------------------------

void TQNCodeEditor::DefineIndicator(int Id, QsciScintilla::IndicatorStyle Style, const QColor& Color, bool bUnder)
{
    SendScintilla(SCI_INDICSETSTYLE, U(Id), long(Style));
    SendScintilla(SCI_INDICSETFORE, U(Id), Color);
    SendScintilla(SCI_INDICSETUNDER, U(Id), long(bUnder));
}

void TQNCodeEditor::ChangeIndicator(unsigned Message, int Id, const TQNBufferCoord& Begin, const TQNBufferCoord& End)
{
    const int from = ClampedBytePosition(Begin);
    const int to = ClampedBytePosition(End);
    if (to <= from)
        return;
    SendScintilla(SCI_SETINDICATORCURRENT, U(Id));
    SendScintilla(Message, U(from), long(to - from));
}

void TQNCodeEditor::FillIndicator(int Id, const TQNBufferCoord& Begin, const TQNBufferCoord& End)
{
    ChangeIndicator(SCI_INDICATORFILLRANGE, Id, Begin, End);
}

void TQNCodeEditor::ClearIndicator(int Id, const TQNBufferCoord& Begin, const TQNBufferCoord& End)
{
    ChangeIndicator(SCI_INDICATORCLEARRANGE, Id, Begin, End);
}

void TQNCodeEditor::ClearIndicatorAll(int Id)
{
    SendScintilla(SCI_SETINDICATORCURRENT, U(Id));
    SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, SendScintilla(SCI_GETLENGTH));
}

void TQNCodeEditor::DefineFilledBoxIndicator(int Id, const QColor& Color)
{
    DefineIndicator(Id, QsciScintilla::FullBoxIndicator, Color, true);
    SendScintilla(SCI_INDICSETALPHA, U(Id), long(SC_ALPHA_OPAQUE));
    SendScintilla(SCI_INDICSETOUTLINEALPHA, U(Id), long(SC_ALPHA_OPAQUE));
}

void TQNCodeEditor::DefineTextColorIndicator(int Id, const QColor& Color)
{
    DefineIndicator(Id, QsciScintilla::TextColorIndicator, Color, false);
}

void TQNCodeEditor::FillIndicatorBytes(int Id, int Begin, int End)
{
    if (End <= Begin || Begin < 0)
        return;
    SendScintilla(SCI_SETINDICATORCURRENT, U(Id));
    SendScintilla(SCI_INDICATORFILLRANGE, U(Begin), long(End - Begin));
}

void TQNCodeEditor::ClearIndicatorBytes(int Id, int Begin, int End)
{
    if (End <= Begin || Begin < 0)
        return;
    SendScintilla(SCI_SETINDICATORCURRENT, U(Id));
    SendScintilla(SCI_INDICATORCLEARRANGE, U(Begin), long(End - Begin));
}

int TQNCodeEditor::IndicatorValueAt(int Id, const TQNBufferCoord& Pos) const
{
    return static_cast<int>(SendScintilla(SCI_INDICATORVALUEAT, U(Id), long(ClampedBytePosition(Pos))));
}
