/*
 * Builds and paints the parameter hint. A signature is split into a header line up to its opening
 * parenthesis, one indented line per parameter and a closing line, placed under the doc comment's
 * lines and a blank separator line; the active parameter's line is bold. CalcParameterHintRect
 * stores the text, comment and active index and measures those lines. paintEvent rebuilds the same
 * lines from the stored values and draws them with the same line heights and spacing, so the two
 * must stay in step. The file-level globals hold one program-wide tip font and bold colour.
 */
#include "QNParameterHintWindow.h"

#include "QNIdentifiers.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace {

constexpr int TextExtraWidth = 8; // room after each line's text
// Offsets of the window from the anchor when it fits below and to the right; FlipGap is the
// distance kept on the other side when the window is flipped (worked example in PlaceHint).
constexpr int AnchorOffsetX = 18;
constexpr int AnchorOffsetY = 20;
constexpr int FlipGap = 18;
// WorkAreaInset is how far inside the work area's left or top edge a flipped window is moved when
// it would still start outside; WorkAreaMargin is taken off the work area's width in MaxHintWidth.
constexpr int WorkAreaInset = 4;
constexpr int WorkAreaMargin = 24;
constexpr int MinWindowWidth = 260;
// Prefix of each parameter line, so the parameters sit indented under the header line.
const QString ParameterIndent = QStringLiteral("    ");

// Program-wide tip font shared by every hint window; null until SetFunctionTipFont is given a
// font. The bold colour counts only while its flag is set.
std::unique_ptr<TQNTipFont> GFunctionTipFont;
QColor GFunctionTipBoldTextColor;
bool bGFunctionTipBoldTextColorAssigned = false;

bool IsQuote(QChar C)
{
    return C == QLatin1Char('"') || C == QLatin1Char('\'');
}

// Line breaks of every kind become one space each; then trimmed.
QString NormalizeParameter(QString Text)
{
    // CR LF is replaced before the single characters, so a Windows line break gives one space, not
    // two.
    Text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    Text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    Text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return Text.trimmed();
}

// A parameter that is empty after normalising, such as the text after a trailing comma, is
// dropped.
void AddParameter(QStringList& Parameters, const QString& Text)
{
    const QString parameter = NormalizeParameter(Text);
    if (!parameter.isEmpty())
        Parameters << parameter;
}

// Appends the comment's lines and returns true, or appends nothing and returns false for a blank
// comment. Lines holding only whitespace become empty strings; the others are kept untrimmed, so
// their indentation shows.
bool AddCommentDisplayLines(const QString& Comment, QStringList& Lines)
{
    if (Comment.trimmed().isEmpty())
        return false;
    QString text = Comment;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList commentLines = text.split(QLatin1Char('\n'));
    for (const QString& line : commentLines)
        Lines << (line.trimmed().isEmpty() ? QString() : line);
    return !commentLines.isEmpty();
}

QFont WithBold(QFont Font, bool bBold)
{
    Font.setBold(bBold);
    return Font;
}

} // namespace

const QColor TQNParameterHintWindow::WindowColor(30, 30, 30);
const QColor TQNParameterHintWindow::DefaultFontColor(230, 230, 230);

// Null drops both the font and the bold colour; otherwise the font is copied into the owned slot,
// so the caller's object need not outlive the call.
void SetFunctionTipFont(const TQNTipFont* AFont, const QColor& BoldTextColor)
{
    if (!AFont) {
        GFunctionTipFont.reset();
        bGFunctionTipBoldTextColorAssigned = false;
        GFunctionTipBoldTextColor = QColor();
        return;
    }
    if (!GFunctionTipFont)
        GFunctionTipFont = std::make_unique<TQNTipFont>();
    *GFunctionTipFont = *AFont;
    GFunctionTipBoldTextColor = BoldTextColor;
    bGFunctionTipBoldTextColorAssigned = true;
}

const TQNTipFont* FunctionTipFont()
{
    return GFunctionTipFont.get();
}

QColor FunctionTipBoldTextColor()
{
    return bGFunctionTipBoldTextColorAssigned ? GFunctionTipBoldTextColor : QColor();
}

TQNParameterHintWindow::TQNParameterHintWindow(QWidget* Parent) : TQNHintWindow(Parent)
{
    // Takes the font colour the base window had before the next line sets DefaultFontColor, so the
    // bold line starts in that earlier colour.
    mBoldTextColor = FontColor();
    SetColor(WindowColor);
    SetFontColor(DefaultFontColor);
}

// ---- pure routines ----------------------------------------------------------------------------

bool TQNParameterHintWindow::FindCallableKeywordParameterStart(const QString& Text, int& SearchStart)
{
    // Scans word by word outside quotes; an unclosed quote skips to the end. Words are compared
    // lower-cased. Example: in "function Foo(int A)" the word ends at index 8, so SearchStart
    // becomes 9, the 1-based position of the space after it, and the parenthesis search starts
    // there.
    SearchStart = 1;
    const int n = static_cast<int>(Text.size());
    int i = 0;
    while (i < n) {
        const QChar c = Text.at(i);
        if (IsQuote(c)) {
            const qsizetype close = Text.indexOf(c, i + 1);
            i = close < 0 ? n : static_cast<int>(close) + 1;
            continue;
        }
        if (!QNIsIdentifierChar(c)) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && QNIsIdentifierChar(Text.at(i)))
            ++i;
        const QString word = Text.mid(start, i - start).toLower();
        if (word == QLatin1String("function") || word == QLatin1String("event") || word == QLatin1String("delegate") ||
            word == QLatin1String("operator") || word == QLatin1String("preoperator") ||
            word == QLatin1String("postoperator")) {
            SearchStart = i + 1;
            return true;
        }
    }
    return false;
}

bool TQNParameterHintWindow::FindCallParentheses(const QString& Text, int SearchStart, int& OpenParen, int& CloseParen)
{
    OpenParen = 0;
    CloseParen = 0;
    int depth = 0;
    QChar quote;
    // SearchStart is 1-based, so the 0-based scan starts at SearchStart - 1, and values below 1
    // start at the beginning. A ')' before the first '(' is ignored. Example: in "f(a(b), c)" the
    // '(' at index 1 gives OpenParen 2, the inner pair raises and lowers the depth, and the ')' at
    // index 9 comes at depth 1, giving CloseParen 10.
    for (int i = std::max(1, SearchStart) - 1; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            if (OpenParen == 0)
                OpenParen = i + 1;
            ++depth;
        } else if (c == QLatin1Char(')') && OpenParen > 0) {
            // Only the ")" that closes the first "(" ends the call.
            if (depth == 1) {
                CloseParen = i + 1;
                return true;
            }
            --depth;
        }
    }
    // On failure both outputs are 0, even when a '(' was found without its match.
    OpenParen = 0;
    return false;
}

QStringList TQNParameterHintWindow::SplitParameterList(const QString& Text)
{
    QStringList parameters;
    const int n = static_cast<int>(Text.size());
    int depth = 0;
    int start = 0;
    bool bLineComment = false;
    bool bBlockComment = false;
    QChar quote;
    // Returns a null character past the end, so the two-character look-aheads need no bounds
    // check.
    auto at = [&](int I) { return I < n ? Text.at(I) : QChar(); };
    int i = 0;
    while (i < n) {
        const QChar c = Text.at(i);
        if (bLineComment) {
            if (QNIsLineBreak(c))
                bLineComment = false;
            ++i;
            continue;
        }
        if (bBlockComment) {
            if (c == QLatin1Char('*') && at(i + 1) == QLatin1Char('/')) {
                bBlockComment = false;
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            ++i;
            continue;
        }
        if (IsQuote(c)) {
            quote = c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('/')) {
            bLineComment = true;
            i += 2;
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            bBlockComment = true;
            i += 2;
            continue;
        }
        // Angle and square brackets nest like parentheses, so commas inside generic or array types
        // do not split; a stray closer never takes the depth below zero.
        if (c == QLatin1Char('(') || c == QLatin1Char('<') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('>') || c == QLatin1Char(']')) {
            if (depth > 0)
                --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            // Skips spaces and control characters after the comma to see whether a comment comes
            // next.
            int next = i + 1;
            while (next < n && Text.at(next).unicode() >= 1 && Text.at(next).unicode() <= 32)
                ++next;
            const QString parameter = Text.mid(start, i - start);
            // The line comment, up to its line break, joins the parameter, and scanning resumes
            // after that break. Example: "int A, // count\n int B" gives "int A // count" and "int
            // B".
            if (at(next) == QLatin1Char('/') && at(next + 1) == QLatin1Char('/')) {
                // A comment after the comma describes the parameter before it.
                int end = next;
                while (end < n && !QNIsLineBreak(Text.at(end)))
                    ++end;
                AddParameter(parameters, parameter + QLatin1Char(' ') + Text.mid(next, end - next));
                start = end + 1;
                i = end + 1;
                continue;
            }
            // A block comment joins the same way; an unclosed one runs to the end of the text.
            if (at(next) == QLatin1Char('/') && at(next + 1) == QLatin1Char('*')) {
                const qsizetype close = Text.indexOf(QStringLiteral("*/"), next + 2);
                const int end = close < 0 ? n : static_cast<int>(close) + 2;
                AddParameter(parameters, parameter + QLatin1Char(' ') + Text.mid(next, end - next));
                start = end;
                i = end;
                continue;
            }
            AddParameter(parameters, parameter);
            start = i + 1;
        }
        ++i;
    }
    // Text after the last splitting comma is the last parameter; when a trailing comment consumed
    // the rest, start is at or past n and nothing is added.
    if (start < n)
        AddParameter(parameters, Text.mid(start));
    return parameters;
}

QStringList TQNParameterHintWindow::BuildDisplayLines(const QString& Comment, const QString& Text,
                                                      int ActiveParameterIndex, int& ActiveLine)
{
    // Comment lines come first, followed by one empty separator line when the comment is not
    // blank.
    QStringList lines;
    ActiveLine = -1;
    if (AddCommentDisplayLines(Comment, lines))
        lines << QString();

    int searchStart = 1;
    const bool bCallable = FindCallableKeywordParameterStart(Text, searchStart);
    const QString trimmed = Text.trimmed();
    // Without a callable keyword and without an active index the hint is a plain symbol and stays
    // one trimmed line; the same single line is used when no matching parentheses exist or they
    // hold only whitespace.
    if (ActiveParameterIndex < 0 && !bCallable) {
        lines << trimmed;
        return lines;
    }
    int open = 0;
    int close = 0;
    if (!FindCallParentheses(Text, searchStart, open, close)) {
        lines << trimmed;
        return lines;
    }
    // OpenParen and CloseParen are 1-based, so Text.left(open) ends with the '(' and
    // Text.mid(close - 1) starts with the ')'. Example: "function F(int a, int b);" gives open 11
    // and close 24, header "function F(", inner mid(11, 12) = "int a, int b", and tail ");".
    const QString inner = Text.mid(open, close - open - 1).trimmed();
    if (inner.isEmpty()) {
        lines << trimmed;
        return lines;
    }
    lines << NormalizeParameter(Text.left(open));
    const QStringList parameters = SplitParameterList(inner);
    // ActiveLine is the index in the full list, comment lines included; an active index past the
    // last parameter leaves it -1. Every parameter but the last keeps a trailing comma.
    for (int i = 0; i < parameters.size(); ++i) {
        if (i == ActiveParameterIndex)
            ActiveLine = static_cast<int>(lines.size());
        lines << ParameterIndent + parameters.at(i) + (i + 1 < parameters.size() ? QStringLiteral(",") : QString());
    }
    lines << NormalizeParameter(Text.mid(close - 1));
    return lines;
}

int TQNParameterHintWindow::MaxHintWidth(const QRect& WorkArea)
{
    // Example: a 1000-pixel work area gives 976; a 200-pixel one gives 260, wider than the area
    // itself.
    return std::max(WorkArea.width() - WorkAreaMargin, MinWindowWidth);
}

QPoint TQNParameterHintWindow::PlaceHint(const QRect& WorkArea, const QPoint& Anchor, const QSize& Size)
{
    const int right = WorkArea.x() + WorkArea.width();
    const int bottom = WorkArea.y() + WorkArea.height();
    // Example: work area (0, 0, 1200, 800), anchor (1000, 500), size 300 x 100: left 1018 would
    // end at 1318, past 1200, so it flips to 1000 - 300 - 18 = 682; top 520 ends at 620, inside
    // 800, so it stays. A flipped side that still starts before the area's edge is set
    // WorkAreaInset inside it.
    int left = Anchor.x() + AnchorOffsetX;
    int top = Anchor.y() + AnchorOffsetY;
    if (left + Size.width() > right) {
        left = Anchor.x() - Size.width() - FlipGap;
        if (left < WorkArea.x())
            left = WorkArea.x() + WorkAreaInset;
    }
    if (top + Size.height() > bottom) {
        top = Anchor.y() - Size.height() - FlipGap;
        if (top < WorkArea.y())
            top = WorkArea.y() + WorkAreaInset;
    }
    return {left, top};
}

// ---- measuring and painting -------------------------------------------------------------------

int TQNParameterHintWindow::LineHeight(bool bBold) const
{
    // At least 1, so a line height is never zero.
    return std::max(1, QFontMetrics(WithBold(font(), bBold)).height());
}

QRect TQNParameterHintWindow::CalcParameterHintRect(int MaxWidth, const QString& Text, int ActiveParameterIndex,
                                                    const QString& CommentText)
{
    // Storing the values here lets a later paint build the same lines that were measured.
    mHintText = Text;
    mCommentText = CommentText;
    mActiveParameterIndex = ActiveParameterIndex;
    // Example: MaxWidth 200 leaves 200 - 16 = 184 for text; any MaxWidth under 136 still leaves
    // 120.
    const int maxContentWidth = std::max(MaxWidth - 2 * HorizontalPadding, MinContentWidth);
    int activeLine = -1;
    const QStringList lines = BuildDisplayLines(mCommentText, mHintText, mActiveParameterIndex, activeLine);
    const QFontMetrics regular(WithBold(font(), false));
    const QFontMetrics bold(WithBold(font(), true));
    int contentWidth = 1;
    int contentHeight = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // The active line is measured in bold because bold glyphs are wider and taller; every line
        // adds LineSpacing, just as paintEvent advances by it.
        const QFontMetrics& metrics = i == activeLine ? bold : regular;
        contentWidth = std::max(contentWidth, metrics.horizontalAdvance(lines.at(i)) + TextExtraWidth);
        contentHeight += LineHeight(i == activeLine) + LineSpacing;
    }
    // Lines wider than the cap are cut with an ellipsis when painted; an empty line list still
    // gets the height of one regular line.
    contentWidth = std::min(contentWidth, maxContentWidth);
    contentHeight = std::max(contentHeight, LineHeight(false) + LineSpacing);
    return {0, 0, contentWidth + 2 * HorizontalPadding, contentHeight + 2 * VerticalPadding};
}

void TQNParameterHintWindow::ActivateParameterHint(const QRect& Rect, const QString& Text, int ActiveParameterIndex,
                                                   const QString& CommentText)
{
    mHintText = Text;
    mCommentText = CommentText;
    mActiveParameterIndex = ActiveParameterIndex;
    SetColor(WindowColor);
    ActivateHint(Rect, Text);
}

void TQNParameterHintWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), WindowColor);
    const QRect textRect = rect().adjusted(HorizontalPadding, VerticalPadding, -HorizontalPadding, -VerticalPadding);
    int activeLine = -1;
    // Lines are rebuilt from the stored values on each paint, with the same heights and spacing
    // CalcParameterHintRect added up, and each is cut with an ellipsis at the text width instead
    // of wrapping.
    const QStringList lines = BuildDisplayLines(mCommentText, mHintText, mActiveParameterIndex, activeLine);
    int y = textRect.top();
    for (int i = 0; i < lines.size(); ++i) {
        const bool bActive = i == activeLine;
        const QFont lineFont = WithBold(font(), bActive);
        painter.setFont(lineFont);
        // The active line uses the bold colour; the others use the window's font colour.
        painter.setPen(bActive ? mBoldTextColor : FontColor());
        const int height = LineHeight(bActive);
        const QString text = QFontMetrics(lineFont).elidedText(lines.at(i), Qt::ElideRight, textRect.width());
        painter.drawText(QRect(textRect.left(), y, textRect.width(), height),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        y += height + LineSpacing;
    }
}
