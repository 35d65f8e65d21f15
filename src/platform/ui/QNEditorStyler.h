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

#include <cstddef>
#include <cstdint>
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
    // The range value at the end of each line: a byte each while every value fits one (a
    // highlighter's ranges are a handful of states; a million lines then take 1 MB, not 4),
    // an int each from the first value that does not.
    class TLineRanges {
    public:
        std::size_t Size() const { return bWide ? mWide.size() : mBytes.size(); }
        // New lines get 0.
        void Resize(std::size_t Count);
        int At(std::size_t Line) const { return bWide ? mWide[Line] : mBytes[Line]; }
        void Set(std::size_t Line, int Value);
        void InsertCopies(std::size_t Before, std::size_t Count, int Value);
        void Erase(std::size_t From, std::size_t Count);
        void Clear();

    private:
        static bool FitsByte(int Value) { return Value >= 0 && Value <= 0xFF; }
        void Widen();
        std::vector<std::uint8_t> mBytes;
        std::vector<int> mWide;
        bool bWide = false;
    };

    long Send(unsigned Message, unsigned long WParam = 0, long LParam = 0) const;
    void StyleLine(const char* Bytes, int TextBytes, int TotalBytes, int LineIndex);
    void Flush();

    QsciScintillaBase& mControl;
    TQNHighlighterBase* mHighlighter = nullptr;
    TLineRanges mLineRanges;
    int mValidLimit = 0; // lines below it hold styles of the text as it was scanned
    // Edited lines not rescanned yet; a handful of spans at most: edits come one at a time
    // between two stylings.
    TQNEditedLines mDirtyLines{8};
    long mPendingStart = -1; // start of the styles collected in mPending
    // Styles go to the control in runs of about this many bytes: styling a whole text of 20 MB
    // (a jump to its end) would otherwise collect, and keep, a buffer of its size.
    static constexpr std::size_t FlushBytes = 256 * 1024;
    std::string mPending;
    std::vector<int> mOffsets;
};
