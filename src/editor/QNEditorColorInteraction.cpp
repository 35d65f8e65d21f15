/*
 * Finds a colour literal under a column of one line of code and lets Ctrl+left-click edit it
 * through the colour picker. The parsers try the Deus Ex codes |cRRGGBB and |pN and then
 * parenthesised Unreal tuples such as Color(R=255,G=0,B=0,A=128). A hit fills a TQNCodeColorMatch
 * with the span, the columns whose click activates it, the colour and, for tuples, which
 * components were written. The add-on registers a mouse-down handler on one editor and stores a
 * hit; a timer later opens the picker, rechecks that the matched text is still in place and swaps
 * in the rebuilt literal as one undo step. Columns are 1-based and inclusive throughout.
 */
#include "QNEditorColorInteraction.h"

#include "uFrmColorPicker.h"

#include "QNButtonReleaseTimer.h"
#include "QNIdentifiers.h"
#include "QNResolverScanner.h"

#include <algorithm>

namespace {

constexpr int DeusExRgbLength = 8;     // |cRRGGBB
constexpr int DeusExPaletteLength = 3; // |pN

// Indexed by the digit after |p; TryGetDeusExPaletteColor checks it against these 8 entries, so
// |p8 and |p9 give no colour.
const TColor kDeusExPalette[] = {
    QNRGB(0, 0, 0),     QNRGB(255, 255, 255), QNRGB(255, 0, 0),   QNRGB(0, 255, 0),
    QNRGB(255, 255, 0), QNRGB(0, 0, 255),     QNRGB(255, 0, 255), QNRGB(0, 255, 255),
};

// The character at a 1-based column, or 0 outside the line.
char16_t CharAt(const QString& S, int Column)
{
    // Scans rely on this 0 to stop at either end of the line without their own bound checks.
    return TQNResolverScanner::CharAt(S, Column).unicode();
}

bool IsHexDigit(char16_t C)
{
    return (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'F') || (C >= u'a' && C <= u'f');
}

int HexValue(char16_t C)
{
    if (C >= u'0' && C <= u'9')
        return C - u'0';
    if (C >= u'A' && C <= u'F')
        return C - u'A' + 10;
    // Called only after IsHexDigit, so anything reaching here is a to f.
    return C - u'a' + 10;
}

bool TryParseHexByte(const QString& S, int Column, int& Value)
{
    const char16_t high = CharAt(S, Column);
    const char16_t low = CharAt(S, Column + 1);
    if (!IsHexDigit(high) || !IsHexDigit(low))
        return false;
    // For example "7F" gives 7*16+15 = 127.
    Value = HexValue(high) * 16 + HexValue(low);
    return true;
}

bool IsUnrealIdentifierCharacter(char16_t C)
{
    return QNIsIdentifierChar(QChar(C));
}

int SkipSpaces(const QString& S, int Column)
{
    // Stops at the first non-blank, including the 0 returned past the line's end, so the loop
    // cannot run off the string.
    while (QNIsBlank(CharAt(S, Column)))
        ++Column;
    return Column;
}

void FillSpan(const QString& S, int Start, int End, TQNCodeColorMatch& Match)
{
    Match.StartColumn = Start;
    Match.EndColumn = End;
    // Start and End are 1-based and inclusive, hence Start-1 and the +1: columns 3..10 give mid(2,
    // 8).
    Match.OriginalText = S.mid(Start - 1, End - Start + 1);
}

// A Deus Ex code of Length characters, "|", Letter (either case) and its argument, whose span
// holds Column: candidate starts run left to right. TryColor reads the argument after the two
// leading characters.
template <class TTryColor>
bool TryParseDeusExCodeAt(const QString& S, int Column, int Length, char16_t Letter, TQNCodeColorKind Kind,
                          TTryColor TryColor, TQNCodeColorMatch& Match)
{
    const int length = static_cast<int>(S.size());
    if (length < Length)
        return false;
    // Letter is passed lowercase; subtracting the case distance gives its uppercase twin, 'c'
    // becoming 'C'.
    const char16_t upper = Letter - (u'a' - u'A');
    // Starts are limited to codes that cover Column and fit in the line: an 8-character code,
    // column 10 and a 30-character line try starts 3..10, and the leftmost start that parses wins.
    const int last = std::min(Column, length - (Length - 1));
    for (int start = std::max(1, Column - (Length - 1)); start <= last; ++start) {
        const char16_t letter = CharAt(S, start + 1);
        TColor color = clBlack;
        if (CharAt(S, start) != u'|' || (letter != Letter && letter != upper) || !TryColor(start + 2, color))
            continue;
        Match.Kind = Kind;
        FillSpan(S, start, start + Length - 1, Match);
        // A Deus Ex code activates over its whole span, unlike a tuple, which activates only on
        // one component's digits.
        Match.ActivationStartColumn = Match.StartColumn;
        Match.ActivationEndColumn = Match.EndColumn;
        Match.Color = color;
        return true;
    }
    return false;
}

bool TryParseDeusExRgbAt(const QString& S, int Column, TQNCodeColorMatch& Match)
{
    auto hexColor = [&S](int First, TColor& Color) {
        int red = 0;
        int green = 0;
        int blue = 0;
        if (!TryParseHexByte(S, First, red) || !TryParseHexByte(S, First + 2, green) ||
            !TryParseHexByte(S, First + 4, blue))
            return false;
        Color = QNRGB(red, green, blue);
        return true;
    };
    return TryParseDeusExCodeAt(S, Column, DeusExRgbLength, u'c', qncckDeusExRgb, hexColor, Match);
}

bool TryParseDeusExPaletteAt(const QString& S, int Column, TQNCodeColorMatch& Match)
{
    auto paletteColor = [&S](int First, TColor& Color) {
        const char16_t digit = CharAt(S, First);
        // Only one digit is read, so |p12 matches as |p1 with the 2 outside the span.
        return digit >= u'0' && digit <= u'9' && TryGetDeusExPaletteColor(digit - u'0', Color);
    };
    return TryParseDeusExCodeAt(S, Column, DeusExPaletteLength, u'p', qncckDeusExPalette, paletteColor, Match);
}

bool TryGetUnrealColorComponent(char16_t Letter, TQNUnrealColorComponent& Component)
{
    switch (Letter) {
    case u'R':
    case u'r':
        Component = qncccRed;
        return true;
    case u'G':
    case u'g':
        Component = qncccGreen;
        return true;
    case u'B':
    case u'b':
        Component = qncccBlue;
        return true;
    case u'A':
    case u'a':
        Component = qncccAlpha;
        return true;
    default:
        return false;
    }
}

// One "X = digits" from Column on (blanks allowed before each part). Column ends after the
// digits; DigitsStart and DigitsEnd are their columns.
bool ParseUnrealByteComponent(const QString& S, int& Column, TQNUnrealColorComponent& Component, int& Value,
                              int& DigitsStart, int& DigitsEnd)
{
    Column = SkipSpaces(S, Column);
    if (!TryGetUnrealColorComponent(CharAt(S, Column), Component))
        return false;
    Column = SkipSpaces(S, Column + 1);
    if (CharAt(S, Column) != u'=')
        return false;
    Column = SkipSpaces(S, Column + 1);
    DigitsStart = Column;
    Value = 0;
    while (true) {
        const char16_t c = CharAt(S, Column);
        if (c < u'0' || c > u'9')
            break;
        Value = Value * 10 + (c - u'0');
        // Leading zeros keep the value small; anything over a byte is no colour.
        if (Value > 255)
            return false;
        ++Column;
    }
    // With no digits DigitsEnd is DigitsStart-1 and the call fails, as for "R=" followed by ")" or
    // ",".
    DigitsEnd = Column - 1;
    return DigitsEnd >= DigitsStart;
}

// "Color" (any case) right before the "(" (blanks between allowed) and not the end of a longer
// identifier; PrefixColumn is its "C".
bool TryFindColorPrefix(const QString& S, int ParenColumn, int& PrefixColumn)
{
    static const QString word = QStringLiteral("color");
    int end = ParenColumn - 1;
    while (QNIsBlank(CharAt(S, end)))
        --end;
    // The five-letter word must end at end: "Color (" with the parenthesis at column 7 skips the
    // blank to end 5, giving start 1.
    const int start = end - static_cast<int>(word.size()) + 1;
    // start < 1 means the line has no room for the word before the parenthesis.
    if (start < 1 || S.mid(start - 1, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    // A preceding identifier character, as in "MyColor(", means the word is the tail of a longer
    // name.
    if (IsUnrealIdentifierCharacter(CharAt(S, start - 1)))
        return false;
    PrefixColumn = start;
    return true;
}

// "Foo (" and "Foo(" are calls, not structures.
bool HasUnrealIdentifierBeforeParenthesis(const QString& S, int ParenColumn)
{
    int column = ParenColumn - 1;
    while (QNIsBlank(CharAt(S, column)))
        --column;
    return IsUnrealIdentifierCharacter(CharAt(S, column));
}

void AssignUnrealComponentValue(TQNUnrealColorComponent Component, int Value, int (&Channels)[4])
{
    switch (Component) {
    case qncccRed:
        Channels[0] = Value;
        break;
    case qncccGreen:
        Channels[1] = Value;
        break;
    case qncccBlue:
        Channels[2] = Value;
        break;
    case qncccAlpha:
        Channels[3] = Value;
        break;
    }
}

bool TryParseUnrealColorTupleAtStart(const QString& S, int ParenColumn, int Column, TQNCodeColorMatch& Match)
{
    // Omitted components read as 0, alpha included; components records which ones were written, so
    // BuildUnrealColorReplacement can keep them.
    int channels[4] = {0, 0, 0, 0};
    TQNUnrealColorComponents components = 0;
    int activationStart = 0;
    int activationEnd = 0;
    int position = ParenColumn + 1;
    int closeColumn = 0;
    // Pairs separated by commas until ")"; a repeated component such as (R=1,R=2), another
    // separator or a malformed pair rejects the tuple at this parenthesis.
    while (closeColumn == 0) {
        TQNUnrealColorComponent component = qncccRed;
        int value = 0;
        int digitsStart = 0;
        int digitsEnd = 0;
        if (!ParseUnrealByteComponent(S, position, component, value, digitsStart, digitsEnd) ||
            (components & component) != 0)
            return false;
        AssignUnrealComponentValue(component, value, channels);
        components |= component;
        // The click must fall on some component's digits; otherwise activationStart stays 0 and
        // the tuple is refused, so a click on the "R" of (R=10) finds nothing here.
        if (Column >= digitsStart && Column <= digitsEnd) {
            activationStart = digitsStart;
            activationEnd = digitsEnd;
        }
        position = SkipSpaces(S, position);
        const char16_t separator = CharAt(S, position);
        if (separator == u')')
            closeColumn = position;
        else if (separator != u',')
            return false;
        ++position;
    }
    if (components == 0 || activationStart == 0)
        return false;
    int start = ParenColumn;
    // start stays at the parenthesis unless a Color prefix moves it to the "C", so the span then
    // includes the word.
    const bool bPrefix = TryFindColorPrefix(S, ParenColumn, start);
    // Without the prefix, an identifier before the parenthesis marks a call such as SetRGB(R=1),
    // which is rejected.
    if (!bPrefix && HasUnrealIdentifierBeforeParenthesis(S, ParenColumn))
        return false;
    Match.Kind = qncckUnrealStruct;
    FillSpan(S, start, closeColumn, Match);
    Match.ActivationStartColumn = activationStart;
    Match.ActivationEndColumn = activationEnd;
    Match.Color = QNRGB(channels[0], channels[1], channels[2]);
    // Color carries only RGB; alpha travels separately.
    Match.UnrealAlpha = static_cast<std::uint8_t>(channels[3]);
    Match.UnrealComponents = components;
    Match.bUnrealHasColorPrefix = bPrefix;
    return true;
}

bool TryParseUnrealColorAt(const QString& S, int Column, TQNCodeColorMatch& Match)
{
    // Each "(" is tried left to right and the first tuple whose digits hold the column wins;
    // indexOf is 0-based, hence the +1.
    for (qsizetype paren = S.indexOf(QLatin1Char('(')); paren >= 0; paren = S.indexOf(QLatin1Char('('), paren + 1)) {
        TQNCodeColorMatch candidate;
        if (TryParseUnrealColorTupleAtStart(S, static_cast<int>(paren) + 1, Column, candidate)) {
            Match = candidate;
            return true;
        }
    }
    return false;
}

// Normal (stream) selection for its lifetime. Scintilla's set-mode message also flips "caret
// moves extend the selection" when the mode is set again, so mode and flip are both put back.
class TStreamSelectionScope {
public:
    explicit TStreamSelectionScope(TQNCodeEditor& Editor)
        : mEditor(Editor), mPreviousMode(Editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE)),
          mPreviousMoveExtends(Editor.SendScintilla(QsciScintillaBase::SCI_GETMOVEEXTENDSSELECTION))
    {
        if (mPreviousMode != QsciScintillaBase::SC_SEL_STREAM)
            SetMode(QsciScintillaBase::SC_SEL_STREAM);
    }
    ~TStreamSelectionScope()
    {
        // The constructor changed nothing when the mode was already stream.
        if (mPreviousMode == QsciScintillaBase::SC_SEL_STREAM)
            return;
        SetMode(mPreviousMode);
        // If restoring the mode flipped move-extends away from its saved value, setting the same
        // mode once more flips it back.
        if (mEditor.SendScintilla(QsciScintillaBase::SCI_GETMOVEEXTENDSSELECTION) != mPreviousMoveExtends)
            SetMode(mPreviousMode);
    }
    TStreamSelectionScope(const TStreamSelectionScope&) = delete;
    TStreamSelectionScope& operator=(const TStreamSelectionScope&) = delete;

private:
    void SetMode(long Mode)
    {
        mEditor.SendScintilla(QsciScintillaBase::SCI_SETSELECTIONMODE, static_cast<unsigned long>(Mode));
    }

    TQNCodeEditor& mEditor;
    long mPreviousMode;
    long mPreviousMoveExtends;
};

void AppendUnrealColorComponent(QString& Text, char Letter, int Value)
{
    // Parts are joined by commas without spaces: R=255 then G=0 gives "R=255,G=0".
    if (!Text.isEmpty())
        Text += QLatin1Char(',');
    Text += QLatin1Char(Letter) + QStringLiteral("=%1").arg(Value);
}

} // namespace

bool TryGetDeusExPaletteColor(int Index, TColor& Color)
{
    if (Index < 0 || Index >= int(std::size(kDeusExPalette)))
        return false;
    Color = kDeusExPalette[Index];
    return true;
}

bool TryFindDeusExPaletteIndex(TColor Color, int& Index)
{
    // The colour is normalised to RGB before the exact comparison, so only the table's eight
    // colours get an index.
    const TColor rgb = QNColorToRGB(Color);
    for (int i = 0; i < int(std::size(kDeusExPalette)); ++i) {
        if (kDeusExPalette[i] == rgb) {
            Index = i;
            return true;
        }
    }
    return false;
}

bool TryFindCodeColorInLine(const QString& LineText, int Line, int Column, TQNCodeColorMatch& AColorMatch)
{
    // Reset first so a miss leaves no stale match behind.
    AColorMatch = TQNCodeColorMatch();
    if (LineText.isEmpty())
        return false;
    // A column past the end tests the last character: column 50 on a 20-character line reads
    // column 20.
    const int column = std::clamp(Column, 1, static_cast<int>(LineText.size()));
    TQNCodeColorMatch match;
    // Deus Ex RGB, then palette, then tuple; the first hit is kept.
    if (!TryParseDeusExRgbAt(LineText, column, match) && !TryParseDeusExPaletteAt(LineText, column, match) &&
        !TryParseUnrealColorAt(LineText, column, match))
        return false;
    match.Line = Line;
    AColorMatch = match;
    return true;
}

bool TryFindCodeColorAt(const TQNCodeEditor* AEditor, const TQNBufferCoord& APosition, TQNCodeColorMatch& AColorMatch)
{
    AColorMatch = TQNCodeColorMatch();
    if (!AEditor || APosition.Line < 1 || APosition.Line > AEditor->LineCount())
        return false;
    return TryFindCodeColorInLine(AEditor->LineText(APosition.Line), APosition.Line, APosition.Char, AColorMatch);
}

QString BuildUnrealColorReplacement(const TQNCodeColorMatch& AColorMatch, TColor AColor, std::uint8_t AUnrealAlpha)
{
    const TColor rgb = QNColorToRGB(AColor);
    const struct {
        TQNUnrealColorComponent Component;
        char Letter;
        int Value;
    } parts[] = {
        {qncccRed, 'R', QNGetRValue(rgb)},
        {qncccGreen, 'G', QNGetGValue(rgb)},
        {qncccBlue, 'B', QNGetBValue(rgb)},
        {qncccAlpha, 'A', AUnrealAlpha},
    };
    QString list;
    for (const auto& part : parts) {
        // A component is written if the original had it or its new value is nonzero, always in R,
        // G, B, A order; (R=255) recoloured to pure green with alpha 0 gives (R=0,G=255).
        if ((AColorMatch.UnrealComponents & part.Component) != 0 || part.Value != 0)
            AppendUnrealColorComponent(list, part.Letter, part.Value);
    }
    // The prefix is written in this one spelling, and only when the original had one.
    return (AColorMatch.bUnrealHasColorPrefix ? QStringLiteral("Color(") : QStringLiteral("(")) + list +
           QLatin1Char(')');
}

QString BuildCodeColorReplacement(const TQNCodeColorMatch& AColorMatch, TColor AColor, std::uint8_t AUnrealAlpha,
                                  const QString& ADeusExText)
{
    if (AColorMatch.Kind == qncckUnrealStruct)
        return BuildUnrealColorReplacement(AColorMatch, AColor, AUnrealAlpha);
    int index = 0;
    // A palette code whose new colour is in the table keeps its original letter, p or P, and
    // changes only the digit; any other Deus Ex case takes the picker's text as given.
    if (AColorMatch.Kind == qncckDeusExPalette && AColorMatch.OriginalText.size() >= 2 &&
        TryFindDeusExPaletteIndex(AColor, index))
        return QLatin1Char('|') + AColorMatch.OriginalText[1] + QString::number(index);
    return ADeusExText;
}

// ---- the add-on -------------------------------------------------------------------------------

TQNEditorColorInteraction::TQNEditorColorInteraction(QObject* AOwner) : QObject(AOwner)
{
    // Created once and owned by this object; Uninstall only stops it through
    // ClearPendingModification.
    mModifyTimer = new TQNButtonReleaseTimer(
        ModifyTimerInterval, [this] { HandleModifyTimer(); }, this);
}

TQNEditorColorInteraction::~TQNEditorColorInteraction()
{
    Uninstall();
}

void TQNEditorColorInteraction::Install(TQNCodeEditor* AEditor)
{
    // Installing on the same editor does nothing; any other editor, or nullptr, first detaches
    // from the current one.
    if (bInstalled && AEditor == mEditor)
        return;
    Uninstall();
    mEditor = AEditor;
    if (!AEditor)
        return;
    // The id lets Uninstall remove exactly this handler.
    mMouseDownHandlerId = AEditor->MouseDownHandlers().Add(
        [this](TQNCodeEditor& Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& Point) {
            HandleMouseDown(Sender, Button, Shift, Point);
        });
    bInstalled = true;
}

void TQNEditorColorInteraction::Uninstall()
{
    ClearPendingModification();
    if (bInstalled && mEditor)
        mEditor->MouseDownHandlers().Remove(mMouseDownHandlerId);
    mMouseDownHandlerId = 0;
    mEditor = nullptr;
    bInstalled = false;
}

void TQNEditorColorInteraction::ClearPendingModification()
{
    mModifyTimer->Stop();
    mPendingMatch = TQNCodeColorMatch();
    bModificationPending = false;
}

void TQNEditorColorInteraction::HandleMouseDown(TQNCodeEditor& Sender, Qt::MouseButton Button,
                                                Qt::KeyboardModifiers Shift, const QPoint& Point)
{
    // Only Control is tested among the modifiers, so Ctrl+Shift+left click also qualifies;
    // read-only editors are skipped.
    if (Button != Qt::LeftButton || !Shift.testFlag(Qt::ControlModifier) || Sender.ReadOnly())
        return;
    TQNBufferCoord position;
    TQNCodeColorMatch match;
    // A point that maps to no text position, or a position with no colour literal, stores nothing.
    if (!Sender.PixelsToRowColumn(Point, position) || !TryFindCodeColorAt(&Sender, position, match))
        return;
    // The dialog waits for the button to come up: a modal window opened inside the click
    // would leave the editor in the middle of a mouse selection.
    mPendingMatch = match;
    // A second Ctrl+click before the timer fires replaces the stored match and restarts the timer,
    // so only the last one opens the picker.
    bModificationPending = true;
    mModifyTimer->Restart();
}

void TQNEditorColorInteraction::HandleModifyTimer()
{
    if (!bModificationPending)
        return;
    // Pending state is cleared before the dialog runs, so a timer firing during its modal loop
    // finds nothing to do.
    const TQNCodeColorMatch match = mPendingMatch;
    mPendingMatch = TQNCodeColorMatch();
    bModificationPending = false;
    ExecutePendingModification(match);
}

bool TQNEditorColorInteraction::PendingMatchStillExists(const TQNCodeColorMatch& AMatch) const
{
    // Requires the exact recorded text at the same line and columns; any edit that shifts or
    // alters it cancels the change.
    if (!mEditor || AMatch.Line < 1 || AMatch.Line > mEditor->LineCount() || AMatch.StartColumn < 1 ||
        AMatch.EndColumn < AMatch.StartColumn)
        return false;
    const QString line = mEditor->LineText(AMatch.Line);
    if (AMatch.EndColumn > line.size())
        return false;
    return line.mid(AMatch.StartColumn - 1, AMatch.EndColumn - AMatch.StartColumn + 1) == AMatch.OriginalText;
}

void TQNEditorColorInteraction::ExecutePendingModification(const TQNCodeColorMatch& AMatch)
{
    if (!mEditor || mEditor->ReadOnly() || !PendingMatchStillExists(AMatch))
        return;
    const TGameFontColorInsertFormat format = AMatch.Kind == qncckUnrealStruct ? gcifUnreal : gcifDeusEx;
    TColor color = AMatch.Color;
    QString text;
    std::uint8_t alpha = AMatch.UnrealAlpha;
    // No owner: nothing but this call frees the dialog. While its event loop runs, the
    // document (with this add-on) may go away and the line may be edited.
    const QPointer<TQNEditorColorInteraction> self(this);
    bool bAccepted = false;
    {
        TfrmColorPicker dialog;
        // The dialog lives only in this block, so it is destroyed before anything is applied.
        bAccepted = dialog.ExecuteForModify(color, format, text, AMatch.UnrealAlpha, alpha);
    }
    // A null self means this add-on was deleted while the dialog ran, so no member may be touched;
    // an empty text means nothing to insert.
    if (!self || !bAccepted || text.isEmpty())
        return;
    const QString replacement = BuildCodeColorReplacement(AMatch, color, alpha, text);
    // Checked again because the line may have been edited while the dialog was open.
    if (PendingMatchStillExists(AMatch))
        ReplaceMatchedText(AMatch, replacement);
}

void TQNEditorColorInteraction::ReplaceMatchedText(const TQNCodeColorMatch& AMatch, const QString& AText)
{
    // Identical text skips the edit, so no empty undo step is recorded; focus still returns to the
    // editor.
    if (AText == AMatch.OriginalText) {
        mEditor->setFocus();
        return;
    }
    // The selection and replacement form one undo step; the stream scope ends, restoring the
    // selection mode, before the block closes.
    mEditor->BeginUndoBlock();
    {
        // A rectangular or line selection mode left from before would replace the wrong text.
        TStreamSelectionScope stream(*mEditor);
        // The end is EndColumn+1 to cover the inclusive span: columns 5..12 select up to column
        // 13.
        mEditor->SetSelection({AMatch.StartColumn, AMatch.Line}, {AMatch.EndColumn + 1, AMatch.Line});
        mEditor->SetSelText(AText);
    }
    mEditor->EndUndoBlock();
    // The caret lands just after the new text: start 5 with a 9-character replacement puts it at
    // column 14.
    mEditor->SetCaretXY({AMatch.StartColumn + static_cast<int>(AText.size()), AMatch.Line});
    mEditor->setFocus();
}
