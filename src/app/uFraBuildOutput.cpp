/*
 * Shows compiler output in a read-only code editor, with a find bar over it and an input bar that
 * sends lines to the running compiler. AppendText normalises line breaks, passes each completed
 * line to the diagnostic capture, then writes the chunk and trims the log to MaxOutputLines.
 * SetRunning(true) starts a fresh capture when none is running, and AppendUccDiagnosticsSummary
 * writes the captured lines again after a blank line. A double click parses a name(line,column)
 * location from the caret line. Send, stop and open-location actions are handed to callbacks the
 * owner sets.
 */
#include "uFraBuildOutput.h"

#include "QNBeep.h"
#include "QNCodeEditor.h"
#include "QNDesignFont.h"
#include "QNTextSearch.h"
#include "QNBuildOutputHighlighter.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Pixel sizes of the input bar and of the compiler input group inside it.
constexpr int InputBarHeight = 28;
constexpr int UccInputWidth = 340;
constexpr int UccInputButtonWidth = 64;
const QColor OutputTextColor(192, 192, 192);

// The log editor is read-only to the user; the panel writes through this.
class TWritableEditor {
public:
    // Lifts read-only for as long as the object lives. The destructor sets read-only back
    // unconditionally rather than restoring the earlier state, and does so during stack unwinding
    // too, so every write must happen inside its scope.
    explicit TWritableEditor(TQNCodeEditor& Editor) : mEditor(Editor) { mEditor.setReadOnly(false); }
    ~TWritableEditor() { mEditor.setReadOnly(true); }
    TWritableEditor(const TWritableEditor&) = delete;
    TWritableEditor& operator=(const TWritableEditor&) = delete;

private:
    TQNCodeEditor& mEditor;
};

// Trimmed as the compiler's lines are: every control character and space off both ends.
QStringView TrimmedLine(QStringView Text)
{
    qsizetype from = 0;
    qsizetype to = Text.size();
    // For example, "\t E(3) \r" comes out as "E(3)".
    while (from < to && Text[from].unicode() <= u' ')
        ++from;
    while (to > from && Text[to - 1].unicode() <= u' ')
        --to;
    return Text.mid(from, to - from);
}

// Each prefix is tested in turn, ignoring case; an empty list gives false. ContainsAny below works
// the same way for any position in the text.
bool StartsWithAny(QStringView Text, std::initializer_list<const char16_t*> Prefixes)
{
    for (const char16_t* prefix : Prefixes) {
        if (Text.startsWith(QStringView(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool ContainsAny(QStringView Text, std::initializer_list<const char16_t*> Parts)
{
    for (const char16_t* part : Parts) {
        if (Text.contains(QStringView(part), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Auto-raise gives the flat look; the caller places and sizes the button.
QToolButton* MakeFlatButton(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(QLatin1String(Name));
    button->setText(Caption);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TfraBuildOutput::TfraBuildOutput(QWidget* AOwner)
    : QWidget(AOwner), mHighlighter(std::make_unique<TQNBuildOutputHighlighter>())
{
    setObjectName(QStringLiteral("fraBuildOutput"));
    CreateControls();
    // The panel owns the highlighter, not the editor, which is why the destructor detaches it.
    synOutput->SetHighlighter(mHighlighter.get());
    synOutput->SetText(QString());
    UpdateOutputSearchLayout();
    // The panel starts idle, with the compiler input group hidden and disabled until
    // SetRunning(true).
    SetRunning(false);
}

TfraBuildOutput::~TfraBuildOutput()
{
    // The editor goes with the widget tree, after the highlighter: it must forget it first.
    synOutput->SetHighlighter(nullptr);
}

void TfraBuildOutput::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    synOutput = new TQNCodeEditor(this);
    synOutput->setObjectName(QStringLiteral("synOutput"));
    QFont font(QNDesignFontFamily(QStringLiteral("Consolas")));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10); // 13 pixels on a 96-dpi screen
    synOutput->SetEditorFont(font);
    synOutput->SetEditorColors(OutputTextColor, QColor(Qt::black));
    synOutput->setFrameShape(QFrame::NoFrame);
    synOutput->SetCodeFolding(false);
    synOutput->SetWordWrap(false);
    synOutput->SetGutterShowLineNumbers(true);
    synOutput->SetReadOnly(true);
    // A log has no history to undo, and keeping one would grow without bound.
    synOutput->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    // Scintilla's own popup is turned off along with Qt's context menu, so the log shows no menu.
    synOutput->SendScintilla(QsciScintillaBase::SCI_USEPOPUP, 0UL);
    synOutput->setContextMenuPolicy(Qt::NoContextMenu);
    // Tab leaves the log instead of being typed into it.
    synOutput->KeyDownHandlers().Add([this](TQNCodeEditor&, int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Tab || Key == Qt::Key_Backtab) {
            focusNextPrevChild(Key == Qt::Key_Tab);
            Key = 0;
        }
    });
    // Scintilla's position arguments are ignored; the location comes from the caret's line.
    connect(synOutput, &QsciScintillaBase::SCN_DOUBLECLICK, this, [this](int, int, int) { synOutputDblClick(); });
    layout->addWidget(synOutput, 1);

    pnlInput = new QWidget(this);
    pnlInput->setObjectName(QStringLiteral("pnlInput"));
    pnlInput->setFixedHeight(InputBarHeight);
    auto* inputLayout = new QHBoxLayout(pnlInput);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->setSpacing(0);
    layout->addWidget(pnlInput);

    // The find controls are placed by hand in UpdateOutputSearchLayout, not by a layout. The event
    // filter reruns that method on each resize of this panel.
    pnlOutputSearch = new QWidget(pnlInput);
    pnlOutputSearch->setObjectName(QStringLiteral("pnlOutputSearch"));
    pnlOutputSearch->installEventFilter(this);
    inputLayout->addWidget(pnlOutputSearch, 1);
    lblOutputSearch = new QLabel(QStringLiteral("Find:"), pnlOutputSearch);
    lblOutputSearch->setObjectName(QStringLiteral("lblOutputSearch"));
    QFont labelFont = QNDesignFont(QStringLiteral("Segoe UI"), 12);
    labelFont.setBold(true);
    lblOutputSearch->setFont(labelFont);
    lblOutputSearch->adjustSize();
    edtOutputSearch = new QLineEdit(pnlOutputSearch);
    edtOutputSearch->setObjectName(QStringLiteral("edtOutputSearch"));
    edtOutputSearch->setPlaceholderText(QStringLiteral("Search in Build Output"));
    // The filter turns Enter here into Next and Shift+Enter into Previous.
    edtOutputSearch->installEventFilter(this);
    chkOutputSearchMatchCase = new QCheckBox(QStringLiteral("Match case"), pnlOutputSearch);
    chkOutputSearchMatchCase->setObjectName(QStringLiteral("chkOutputSearchMatchCase"));
    chkOutputSearchWholeWord = new QCheckBox(QStringLiteral("Whole word"), pnlOutputSearch);
    chkOutputSearchWholeWord->setObjectName(QStringLiteral("chkOutputSearchWholeWord"));
    btnOutputSearchPrevious = MakeFlatButton(pnlOutputSearch, "btnOutputSearchPrevious", QStringLiteral("Previous"));
    btnOutputSearchPrevious->setToolTip(QStringLiteral("Find previous in Build Output. Shift+Enter also works."));
    btnOutputSearchNext = MakeFlatButton(pnlOutputSearch, "btnOutputSearchNext", QStringLiteral("Next"));
    btnOutputSearchNext->setToolTip(QStringLiteral("Find next in Build Output. Enter also works."));
    connect(btnOutputSearchPrevious, &QToolButton::clicked, this, [this] { SearchOutput(false); });
    connect(btnOutputSearchNext, &QToolButton::clicked, this, [this] { SearchOutput(true); });

    pnlUccInput = new QWidget(pnlInput);
    pnlUccInput->setObjectName(QStringLiteral("pnlUccInput"));
    // A fixed width; the find bar takes whatever remains.
    pnlUccInput->setFixedWidth(UccInputWidth);
    auto* uccLayout = new QHBoxLayout(pnlUccInput);
    uccLayout->setContentsMargins(0, 2, 2, 2);
    uccLayout->setSpacing(0);
    edtInput = new QLineEdit(pnlUccInput);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput->setPlaceholderText(QStringLiteral("Input to ucc.exe"));
    // The filter turns Enter here into Send.
    edtInput->installEventFilter(this);
    btnSend = MakeFlatButton(pnlUccInput, "btnSend", QStringLiteral("Send"));
    btnStop = MakeFlatButton(pnlUccInput, "btnStop", QStringLiteral("Stop"));
    btnSend->setFixedWidth(UccInputButtonWidth);
    btnStop->setFixedWidth(UccInputButtonWidth);
    connect(btnSend, &QToolButton::clicked, this, [this] { btnSendClick(); });
    // Stop only calls the owner; the panel neither stops anything nor changes its running state
    // itself.
    connect(btnStop, &QToolButton::clicked, this, [this] {
        if (mOnStop)
            mOnStop(*this);
    });
    uccLayout->addWidget(edtInput, 1);
    uccLayout->addWidget(btnSend);
    uccLayout->addWidget(btnStop);
    inputLayout->addWidget(pnlUccInput);
}

void TfraBuildOutput::ApplyEditorStyle(const TQNCodeEditor& ATemplateEditor)
{
    // Takes the template's font, background, scheme colours and extra line spacing, but keeps the
    // log's own grey text colour.
    synOutput->SetEditorFont(ATemplateEditor.EditorFont());
    synOutput->SetEditorColors(OutputTextColor, ATemplateEditor.EditorBackgroundColor());
    synOutput->SetSchemeColors(ATemplateEditor.SchemeColors());
    // The template is cast only to read its extra ascent and descent through SendScintilla, which
    // is not const.
    auto& source = const_cast<TQNCodeEditor&>(ATemplateEditor);
    synOutput->SendScintilla(QsciScintillaBase::SCI_SETEXTRAASCENT,
                             static_cast<unsigned long>(source.SendScintilla(QsciScintillaBase::SCI_GETEXTRAASCENT)));
    synOutput->SendScintilla(QsciScintillaBase::SCI_SETEXTRADESCENT,
                             static_cast<unsigned long>(source.SendScintilla(QsciScintillaBase::SCI_GETEXTRADESCENT)));
    // Whitespace and line-end marks stay hidden whatever the template shows, and line numbers are
    // turned back on.
    synOutput->setWhitespaceVisibility(QsciScintilla::WsInvisible);
    synOutput->setEolVisibility(false);
    synOutput->SetGutterShowLineNumbers(true);
}

void TfraBuildOutput::AppendText(const QString& AText)
{
    if (AText.isEmpty())
        return;
    // Line breaks become LF. A CR at the very end may be half of a CR LF split between two
    // chunks: it waits for the next chunk.
    const QChar* source = AText.constData();
    const qsizetype length = AText.size();
    // One spare slot is needed because a held-back CR adds a LF before this chunk's own
    // characters, so the result holds at most length + 1 characters.
    QString text(length + 1, Qt::Uninitialized);
    QChar* target = text.data();
    qsizetype at = 0;
    // The held-back CR becomes a break now, and a LF that opens this chunk is its other half, so
    // it is skipped. For example, chunks "a\r" and "\nb" give "a" and then "\nb".
    if (bPendingCarriageReturn) {
        bPendingCarriageReturn = false;
        *target++ = QLatin1Char('\n');
        if (source[0] == u'\n')
            at = 1;
    }
    for (; at < length; ++at) {
        const QChar c = source[at];
        if (c != u'\r') {
            *target++ = c;
        } else if (at + 1 == length) {
            bPendingCarriageReturn = true;
        } else {
            *target++ = QLatin1Char('\n');
            if (source[at + 1] == u'\n')
                ++at;
        }
    }
    // Shrinks the string to what was written. A chunk that is only a held-back CR ends up empty
    // and returns just below.
    text.truncate(target - text.constData());
    if (text.isEmpty())
        return;

    // Lines are split here only for diagnostic capture. mOpenLine carries the unfinished tail from
    // one chunk to the next.
    const qsizetype lastBreak = text.lastIndexOf(QLatin1Char('\n'));
    if (lastBreak < 0) {
        mOpenLine += text;
    } else {
        const QStringView view(text);
        qsizetype start = 0;
        for (qsizetype lineBreak = text.indexOf(QLatin1Char('\n')); lineBreak >= 0;
             lineBreak = text.indexOf(QLatin1Char('\n'), start)) {
            // The first break completes the line carried in mOpenLine; later breaks close lines
            // that lie wholly inside this chunk. For example, mOpenLine "Err" plus "or
            // X\nnext\nta" captures "Error X" and "next", and leaves "ta" open.
            if (start == 0) {
                mOpenLine += view.left(lineBreak);
                CaptureCompletedOutputLine(mOpenLine);
            } else {
                CaptureCompletedOutputLine(view.mid(start, lineBreak - start));
            }
            start = lineBreak + 1;
        }
        // Text after the last break starts the new open line; it is empty when the chunk ends with
        // a break.
        mOpenLine = text.mid(lastBreak + 1);
    }

    {
        const TWritableEditor writable(*synOutput);
        // The editor gets the whole chunk, partial last line included, so output shows up before
        // its line ends.
        synOutput->append(text);
        // Trimming runs inside the same writable scope.
        TrimOutputLines();
    }
    // The newest output stays in view.
    synOutput->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                             static_cast<unsigned long>(synOutput->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
}

void TfraBuildOutput::AppendLine(const QString& AText)
{
    // The CR LF goes through the same normalisation as compiler output and completes the line for
    // capture.
    AppendText(AText + QStringLiteral("\r\n"));
}

void TfraBuildOutput::TrimOutputLines()
{
    // Only the oldest lines at the top are cut. excess is the count over the limit, for example 10
    // when LineCount is MaxOutputLines + 10.
    const int excess = synOutput->LineCount() - MaxOutputLines;
    if (excess > 0)
        synOutput->ReplaceRange({1, 1}, {1, excess + 1}, QString());
}

void TfraBuildOutput::CaptureCompletedOutputLine(QStringView ALine)
{
    // Nothing is captured while idle or while the summary is being written, because the summary
    // would otherwise capture its own lines again.
    if (!bCapturingUccDiagnostics || bAppendingUccDiagnosticSummary)
        return;
    bool bWarning = false;
    // The warning flag is unused here, so warnings and errors are captured alike.
    if (IsUccDiagnosticLine(ALine, bWarning))
        mUccDiagnosticLines << ALine.toString();
}

void TfraBuildOutput::AppendUccDiagnosticsSummary()
{
    if (mUccDiagnosticLines.isEmpty())
        return;
    const QStringList lines = mUccDiagnosticLines;
    // Sets bAppendingUccDiagnosticSummary for this scope and clears it on exit, including exit by
    // exception.
    struct TSummaryFlag {
        bool& Flag;
        explicit TSummaryFlag(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TSummaryFlag() { Flag = false; }
    } const flag(bAppendingUccDiagnosticSummary);
    // A blank line separates the summary from the log above it.
    AppendLine(QString());
    for (const QString& line : lines)
        AppendLine(line);
}

void TfraBuildOutput::Clear()
{
    // The held-back CR and the open line are reset too, so neither half of a break nor a partial
    // line carries into the next output.
    synOutput->SetText(QString());
    mOpenLine.clear();
    bPendingCarriageReturn = false;
    ResetUccDiagnostics();
}

void TfraBuildOutput::SetRunning(bool bValue)
{
    // Capture resets only when a run starts. SetRunning(false) keeps the captured lines for a
    // later summary, and a second SetRunning(true) keeps them as well.
    if (bValue && !bCapturingUccDiagnostics)
        ResetUccDiagnostics();
    bCapturingUccDiagnostics = bValue;
    pnlUccInput->setVisible(bValue);
    // Showing or hiding the input group changes the width left for the find bar, so its layout is
    // redone.
    UpdateOutputSearchLayout();
    edtInput->setEnabled(bValue);
    btnSend->setEnabled(bValue);
    btnStop->setEnabled(bValue);
}

void TfraBuildOutput::btnSendClick()
{
    // The field is cleared before the callback runs; with no callback set, the text is simply
    // dropped.
    const QString text = edtInput->text();
    edtInput->clear();
    if (mOnSendInput)
        mOnSendInput(*this, text);
}

void TfraBuildOutput::UpdateOutputSearchLayout()
{
    // Controls go right to left, starting 8 pixels in from the right edge, with 6-pixel gaps. For
    // example, a width of 700 puts Next at 638–692, Previous at 558–632, Whole word at 460–552 and
    // Match case at 366–454, which leaves x = 360 as the search field's right edge.
    int x = pnlOutputSearch->width() - 8;
    // Layout is skipped until the panel has a usable width; the Resize event calls this method
    // again later.
    if (x < 8)
        return;
    lblOutputSearch->move(8, 7);
    auto placeRight = [&x](QWidget* Control, int Width, int Top, int Height) {
        Control->setGeometry(x - Width, Top, Width, Height);
        x -= Width + 6;
    };
    placeRight(btnOutputSearchNext, 54, 2, 24);
    placeRight(btnOutputSearchPrevious, 74, 2, 24);
    placeRight(chkOutputSearchWholeWord, 92, 6, chkOutputSearchWholeWord->sizeHint().height());
    placeRight(chkOutputSearchMatchCase, 88, 6, chkOutputSearchMatchCase->sizeHint().height());
    const int left = lblOutputSearch->x() + lblOutputSearch->width() + 6;
    edtOutputSearch->setGeometry(left, 3, std::max(60, x - left), 23);
}

void TfraBuildOutput::SearchOutput(bool bForward)
{
    const QString pattern = edtOutputSearch->text();
    // An empty pattern only beeps.
    if (pattern.isEmpty()) {
        QNBeep();
        return;
    }
    unsigned options = 0;
    if (chkOutputSearchMatchCase->isChecked())
        options |= TQNSearchMatchCase;
    if (chkOutputSearchWholeWord->isChecked())
        options |= TQNSearchWholeWord;
    if (!bForward)
        options |= TQNSearchBackwards;

    TQNCodeEditor& editor = *synOutput;
    // The search starts at the caret and wraps around the log. A miss beeps and leaves focus where
    // it was.
    if (!editor.SearchFromCaretWrapping(pattern, options)) {
        QNBeep();
        return;
    }
    // Focus moves to the log only when the log can take it.
    if (editor.isEnabled() && editor.isVisible())
        editor.setFocus(Qt::OtherFocusReason);
}

bool TfraBuildOutput::TryParseUccLocationLine(QStringView AText, QString& AFileName, int& ALine, int& AColumn)
{
    AFileName.clear();
    // The outputs are reset first, so they hold the defaults on every false return.
    ALine = 1;
    AColumn = 1;
    const qsizetype close = AText.indexOf(u')');
    if (close < 0)
        return false;
    const qsizetype open = AText.left(close).lastIndexOf(u'(');
    // An opening parenthesis at position 0 means nothing precedes it, so there is no file name.
    if (open <= 0)
        return false;
    QStringView name = TrimmedLine(AText.left(open));
    // Surrounding quotes are stripped. A name that is just two quotes becomes empty and is
    // rejected.
    if (name.size() > 1 && name.front() == u'"' && name.back() == u'"')
        name = name.mid(1, name.size() - 2);
    if (name.isEmpty())
        return false;
    const QStringView location = TrimmedLine(AText.mid(open + 1, close - open - 1));
    if (location.isEmpty())
        return false;
    const qsizetype comma = location.indexOf(u',');
    bool bLineValid = false;
    const int line = TrimmedLine(comma < 0 ? location : location.left(comma)).toInt(&bLineValid);
    if (!bLineValid)
        return false;
    int column = 1;
    if (comma >= 0) {
        bool bColumnValid = false;
        column = TrimmedLine(location.mid(comma + 1)).toInt(&bColumnValid);
        if (!bColumnValid)
            column = 1;
    }
    AFileName = name.toString();
    ALine = std::max(1, line);
    AColumn = std::max(1, column);
    return true;
}

bool TfraBuildOutput::TryGetCurrentOutputLocation(QString& AFileName, int& ALine, int& AColumn) const
{
    AFileName.clear();
    ALine = 1;
    AColumn = 1;
    // Lines are numbered from 1.
    const int line = synOutput->CaretXY().Line;
    if (line < 1 || line > synOutput->LineCount())
        return false;
    return TryParseUccLocationLine(synOutput->LineText(line), AFileName, ALine, AColumn);
}

bool TfraBuildOutput::IsUccDiagnosticLine(QStringView ALine, bool& bWarningLine)
{
    bWarningLine = false;
    const QStringView line = TrimmedLine(ALine);
    if (line.isEmpty() || line.front() == u'>')
        return false;
    bool bWarning = false;
    bool bDiagnostic = false;
    QString fileName;
    int lineNumber = 1;
    int column = 1;
    // With a location, the keyword may appear anywhere after the first ')'. For example, "A.uc(3)
    // : Warning, unused" is a warning.
    if (TryParseUccLocationLine(line, fileName, lineNumber, column)) {
        const qsizetype close = line.indexOf(u')');
        const QStringView message = close < 0 ? line : line.mid(close + 1);
        // Only "warning" or "warn," match, so "warned" alone does not.
        bWarning = ContainsAny(message, {u"warning", u"warn,"});
        // The warning test comes first, so a line holding both words counts as a warning.
        bDiagnostic = bWarning || ContainsAny(message, {u"error", u"critical", u"failed", u"failure"});
    } else {
        // Most lines fail on their first letter, before any comparison.
        switch (line.front().toLower().unicode()) {
        // Without a location, the keyword must open the line, as in "Error: Missing class" or
        // "Failed to load".
        case u'w':
            bWarning = StartsWithAny(line, {u"warning", u"warn,"});
            bDiagnostic = bWarning;
            break;
        case u'e':
            bDiagnostic = StartsWithAny(line, {u"error"});
            break;
        case u'c':
            bDiagnostic = StartsWithAny(line, {u"critical"});
            break;
        case u'f':
            bDiagnostic = StartsWithAny(line, {u"failed", u"failure"});
            break;
        default:
            break;
        }
    }
    // Summary lines are filtered only after the keyword test. For example, "Failure - 2 error(s),
    // 0 warning(s)" has no valid location, passes on "failure", and is then dropped by the check
    // below.
    if (!bDiagnostic)
        return false;
    // The compiler's summary lines are none.
    if (StartsWithAny(line, {u"success -", u"failure -", u"failed -"}) ||
        (line.contains(u" error(s)", Qt::CaseInsensitive) && line.contains(u" warning", Qt::CaseInsensitive)))
        return false;
    // bWarningLine is set only here, so every false return leaves it false.
    bWarningLine = bWarning;
    return true;
}

void TfraBuildOutput::synOutputDblClick()
{
    // Without a handler, nothing is parsed.
    if (!mOnOpenLocation)
        return;
    QString fileName;
    int line = 1;
    int column = 1;
    // A line with no location does nothing.
    if (TryGetCurrentOutputLocation(fileName, line, column))
        mOnOpenLocation(*this, fileName, line, column);
}

bool TfraBuildOutput::eventFilter(QObject* Watched, QEvent* Event)
{
    // A resize of the find bar re-places its hand-placed controls.
    if (Watched == pnlOutputSearch && Event->type() == QEvent::Resize) {
        UpdateOutputSearchLayout();
    } else if (Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        const bool bEnter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Returning true keeps the line edit from also handling Enter.
        if (bEnter && Watched == edtInput) {
            btnSendClick();
            return true;
        }
        if (bEnter && Watched == edtOutputSearch) {
            // Shift+Enter searches backwards and plain Enter searches forwards.
            SearchOutput(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    // Everything else, including other keys in these fields, goes on to the normal handling.
    return QWidget::eventFilter(Watched, Event);
}
