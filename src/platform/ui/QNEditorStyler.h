#pragma once
// Drives a highlighter over the code editor's UTF-8 buffer (container lexing): styles lines on
// request, keeps each line's end-of-line range value, and after an edit restyles only from the
// edited line until the range value settles on a line that was already styled. Edits far
// apart (a log trimmed at the top while it grows at the bottom) are restyled each on its own;
// the lines between keep their styles.
// Style n + 1 draws attribute n of the highlighter; style 0 is the editor's default text.
// Owned by the code editor; UI thread only.

#include "QNEditedLines.h"

#include <QtGlobal>

#include <string>
#include <utility>
#include <vector>

class QsciScintillaBase;
class TQNHighlighterBase;

class TQNEditorStyler {
public:
    explicit TQNEditorStyler(QsciScintillaBase& Control);

    // Forgets everything styled; the next request styles from the first line.
    void SetHighlighter(TQNHighlighterBase* Value);
    // Line: 0-based line of the change; LinesAdded negative for removed lines.
    void TextModified(int Line, int LinesAdded);
    // Styles from the control's styled end up to at least the line holding EndBytePos.
    void StyleTo(long EndBytePos);

    // The attribute style holding attribute index Index, or 0 when there are too many.
    static int StyleOfAttribute(int Index);
    static constexpr int MaxAttributeStyles = 31;

    qint64 StyledLineCount = 0;

private:
    long Send(unsigned Message, unsigned long WParam = 0, long LParam = 0) const;
    void StyleLine(const char* Bytes, int TextBytes, int TotalBytes, int LineIndex);
    void Flush();

    QsciScintillaBase& mControl;
    TQNHighlighterBase* mHighlighter = nullptr;
    std::vector<int> mLineRanges; // range value at the end of each line
    int mValidLimit = 0;          // lines below it hold styles of the text as it was scanned
    // Edited lines not rescanned yet; a handful of spans at most: edits come one at a time
    // between two stylings.
    TQNEditedLines mDirtyLines{8};
    long mPendingStart = -1; // start of the styles collected in mPending
    std::string mPending;
    std::vector<int> mOffsets;
};
