#pragma once
// Helpers shared by the sources of TQNCodeEditor (QNCodeEditor*.cpp); not for other units.

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

namespace QNCodeEditorPrivate {

// The control's margin that shows the gutter texts (line numbers), the leftmost.
constexpr int GutterTextMargin = 0;

// Scintilla takes positions and counts as unsigned long; ours are signed and never below 0.
inline unsigned long U(long Value)
{
    return static_cast<unsigned long>(std::max(0L, Value));
}

// Calls Visit with each 0-based line that has a row on screen between the viewport's pixel
// rows FromY and ToY (a folded region takes none), once however many rows it wraps into.
template <class TVisit>
void ForEachLineOnScreen(const QsciScintillaBase& Editor, int FromY, int ToY, TVisit&& Visit)
{
    const long height = std::max(1L, Editor.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
    const long rows = Editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN); // the last one partly shown
    const long firstRow = Editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long lastRow = firstRow + std::clamp(ToY / height, 0L, rows);
    const long lineCount = Editor.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    long previous = -1;
    for (long row = firstRow + std::clamp(FromY / height, 0L, rows); row <= lastRow; ++row) {
        const long line = Editor.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, U(row));
        if (line == previous || line >= lineCount)
            continue;
        previous = line;
        Visit(line);
    }
}

} // namespace QNCodeEditorPrivate
