// The searching side of TQNCodeEditor: text search from the caret over the control's own
// UTF-8 buffer, and bracket matching with its one highlighted pair.
#include "QNCodeEditor.h"
#include "QNCodeEditorPrivate.h"

#include "QNTextSearch.h"

#include <algorithm>

using QNCodeEditorPrivate::U;

namespace {


bool IsIdentifierChar(QChar C)
{
    return C.unicode() < 0x80 && QNIsIdentifierByte(static_cast<unsigned char>(C.unicode()));
}

// The search without case for a pattern with letters beyond ASCII, on decoded text: the hit's
// byte start and byte length inside Window, or -1.
qsizetype SearchFoldedText(std::string_view Window, const QString& Pattern, bool bWholeWord, bool bBackwards,
                           qsizetype& HitBytes)
{
    const QString text = QString::fromUtf8(Window.data(), static_cast<qsizetype>(Window.size()));
    const qsizetype length = Pattern.size();
    qsizetype index =
        bBackwards ? text.lastIndexOf(Pattern, -1, Qt::CaseInsensitive) : text.indexOf(Pattern, 0, Qt::CaseInsensitive);
    while (index >= 0) {
        const bool bBefore = index == 0 || !IsIdentifierChar(text[index - 1]);
        const bool bAfter = index + length >= text.size() || !IsIdentifierChar(text[index + length]);
        if (!bWholeWord || (bBefore && bAfter))
            break;
        if (bBackwards)
            index = index == 0 ? -1 : text.lastIndexOf(Pattern, index - 1, Qt::CaseInsensitive);
        else
            index = text.indexOf(Pattern, index + 1, Qt::CaseInsensitive);
    }
    if (index < 0)
        return -1;
    HitBytes = QStringView(text).mid(index, length).toUtf8().size();
    return QStringView(text).left(index).toUtf8().size();
}

} // namespace

std::string_view TQNCodeEditor::Utf8Text() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return {bytes, static_cast<std::size_t>(length)};
}

std::string_view TQNCodeEditor::Utf8Range(int Begin, int End) const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const long from = std::clamp(static_cast<long>(Begin), 0L, length);
    const long to = std::clamp(static_cast<long>(End), from, length);
    if (to == from)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, U(from), to - from));
    return {bytes, static_cast<std::size_t>(to - from)};
}

QString TQNCodeEditor::WordAtCursor() const
{
    const TQNBufferCoord caret = CaretXY();
    const QString line = LineText(caret.Line);
    qsizetype start = std::clamp<qsizetype>(caret.Char - 1, 0, line.size());
    qsizetype end = start;
    while (start > 0 && IsIdentifierChar(line[start - 1]))
        --start;
    while (end < line.size() && IsIdentifierChar(line[end]))
        ++end;
    return line.mid(start, end - start);
}

bool TQNCodeEditor::SearchFromCaret(const QString& Pattern, unsigned Options)
{
    if (Pattern.isEmpty())
        return false;
    const std::string_view text = Utf8Text();
    const qsizetype caret = SendScintilla(SCI_GETCURRENTPOS);
    const bool bBackwards = (Options & TQNSearchBackwards) != 0;
    const qsizetype from = bBackwards ? 0 : caret;
    const qsizetype to = bBackwards ? caret : static_cast<qsizetype>(text.size());
    const QByteArray pattern = Pattern.toUtf8();
    const std::string_view patternBytes(pattern.constData(), static_cast<std::size_t>(pattern.size()));

    qsizetype hit = -1;
    qsizetype hitBytes = pattern.size();
    if ((Options & TQNSearchMatchCase) == 0 && QNPatternNeedsUnicodeFold(patternBytes)) {
        hit = SearchFoldedText(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)),
                               Pattern, (Options & TQNSearchWholeWord) != 0, bBackwards, hitBytes);
        if (hit >= 0)
            hit += from;
    } else {
        hit = QNSearchUtf8(text, patternBytes, from, to, Options);
    }
    if (hit < 0)
        return false;
    const long begin = static_cast<long>(hit);
    const long end = static_cast<long>(hit + hitBytes);
    if (bBackwards)
        SelectBytes(end, begin);
    else
        SelectBytes(begin, end);
    SendScintilla(SCI_SCROLLCARET);
    return true;
}

bool TQNCodeEditor::SearchFromCaretWrapping(const QString& Pattern, unsigned Options)
{
    if (SearchFromCaret(Pattern, Options))
        return true;
    const long anchor = SendScintilla(SCI_GETANCHOR);
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long wrapFrom = (Options & TQNSearchBackwards) != 0 ? SendScintilla(SCI_GETLENGTH) : 0;
    SendScintilla(SCI_SETSEL, U(wrapFrom), wrapFrom);
    if (SearchFromCaret(Pattern, Options))
        return true;
    SendScintilla(SCI_SETSEL, U(anchor), caret);
    SendScintilla(SCI_SCROLLCARET);
    return false;
}

// ---- brackets ---------------------------------------------------------------------------------

bool TQNCodeEditor::FindMatchingBracket(const TQNBufferCoord& Pos, TQNBufferCoord& Match)
{
    if (Pos.Line < 1 || Pos.Line > LineCount())
        return false;
    const long pos = BytePosition(Pos);
    if (!mHighlighter) {
        const long match = SendScintilla(SCI_BRACEMATCH, U(pos), 0L);
        if (match >= 0)
            Match = CoordOfBytePosition(static_cast<int>(match));
        return match >= 0;
    }
    // The control counts only brackets in the style of the one at Pos up to where it has
    // styled, every bracket after that, and never the first byte it has not styled (whose
    // style it reads as none). So the search is only sure within styled text: the text is
    // styled through a match found beyond that, and a miss is looked for again further on,
    // the styled stretch growing each time, until the text ends.
    StyleThroughLine(Pos.Line);
    int moreLines = 64;
    const long length = SendScintilla(SCI_GETLENGTH);
    for (;;) {
        const long match = SendScintilla(SCI_BRACEMATCH, U(pos), 0L);
        const long endStyled = SendScintilla(SCI_GETENDSTYLED);
        const bool bSure = match >= 0 ? match < endStyled : endStyled >= length;
        if (!bSure) {
            const int fromLine =
                static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, U(match >= 0 ? match : endStyled)));
            StyleThroughLine(match >= 0 ? fromLine + 1 : fromLine + moreLines);
            moreLines *= 2;
            if (SendScintilla(SCI_GETENDSTYLED) > endStyled)
                continue;
        }
        if (match < 0)
            return false;
        Match = CoordOfBytePosition(static_cast<int>(match));
        return true;
    }
}

void TQNCodeEditor::SetBracketHighlight(const TQNBufferCoord& Open, const TQNBufferCoord& Close, const QColor& Text,
                                        const QColor& Background)
{
    // Restyling repaints the whole view (and drops every line layout): only new colours do it.
    if (Text != mBracketText || Background != mBracketBackground) {
        mBracketText = Text;
        mBracketBackground = Background;
        ApplyBracketStyle();
    }
    const long open = Open.Line >= 1 ? BytePosition(Open) : -1;
    const long close = Close.Line >= 1 ? BytePosition(Close) : -1;
    SendScintilla(SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(open), close);
}

void TQNCodeEditor::ClearBracketHighlight()
{
    SendScintilla(SCI_BRACEHIGHLIGHT, static_cast<unsigned long>(-1L), -1L);
}

void TQNCodeEditor::ApplyBracketStyle()
{
    // The brace style is reset with every other style; the bracket colours go on top again.
    const auto style = static_cast<unsigned long>(STYLE_BRACELIGHT);
    if (mBracketText.isValid())
        SendScintilla(SCI_STYLESETFORE, style, mBracketText);
    if (mBracketBackground.isValid())
        SendScintilla(SCI_STYLESETBACK, style, mBracketBackground);
    SendScintilla(SCI_STYLESETBOLD, style, 1L);
}
