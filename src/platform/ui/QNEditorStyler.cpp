/*
 * Keeps each line's end-of-line range value in TLineRanges and styles the control's buffer by
 * container lexing. TextModified shifts those values and the dirty spans with each edit and lowers
 * mValidLimit. StyleTo then scans from the control's styled end, seeding the highlighter with the
 * previous line's range. StyleLine turns each token's attribute into style bytes in mPending, and
 * Flush hands them to the control in runs. A scan stops early where a line's new range equals its
 * stored one below mValidLimit and outside any dirty span; SetHighlighter resets all of this
 * state.
 */
#include "QNEditorStyler.h"

#include "QNHighlighterBase.h"
#include "QNUtf8Columns.h"

#include <Qsci/qsciscintillabase.h>

#include <QString>

#include <algorithm>

void TQNEditorStyler::TLineRanges::Resize(std::size_t Count)
{
    if (bWide)
        mWide.resize(Count, 0);
    else
        mBytes.resize(Count, 0);
}

void TQNEditorStyler::TLineRanges::Set(std::size_t Line, int Value)
{
    // Widening is one-way until Clear: a value such as 300 or -1 first copies every stored byte
    // into ints.
    if (!bWide && !FitsByte(Value))
        Widen();
    if (bWide)
        mWide[Line] = Value;
    else
        mBytes[Line] = static_cast<std::uint8_t>(Value);
}

void TQNEditorStyler::TLineRanges::InsertCopies(std::size_t Before, std::size_t Count, int Value)
{
    if (!bWide && !FitsByte(Value))
        Widen();
    if (bWide)
        mWide.insert(mWide.begin() + static_cast<std::ptrdiff_t>(Before), Count, Value);
    else
        mBytes.insert(mBytes.begin() + static_cast<std::ptrdiff_t>(Before), Count, static_cast<std::uint8_t>(Value));
}

void TQNEditorStyler::TLineRanges::Erase(std::size_t From, std::size_t Count)
{
    const auto from = static_cast<std::ptrdiff_t>(From);
    const auto to = static_cast<std::ptrdiff_t>(From + Count);
    if (bWide)
        mWide.erase(mWide.begin() + from, mWide.begin() + to);
    else
        mBytes.erase(mBytes.begin() + from, mBytes.begin() + to);
}

void TQNEditorStyler::TLineRanges::Clear()
{
    mBytes = {};
    mWide = {};
    bWide = false;
}

void TQNEditorStyler::TLineRanges::Widen()
{
    mWide.assign(mBytes.begin(), mBytes.end());
    mBytes = {};
    bWide = true;
}

TQNEditorStyler::TQNEditorStyler(QsciScintillaBase& Control) : mControl(Control) {}

long TQNEditorStyler::Send(unsigned Message, unsigned long WParam, long LParam) const
{
    return mControl.SendScintilla(Message, WParam, LParam);
}

int TQNEditorStyler::StyleOfAttribute(int Index)
{
    // Index 0 gives style 1 and index 30 gives style 31; index 31 or a negative index gives 0 and
    // draws as default text.
    return Index >= 0 && Index < MaxAttributeStyles ? Index + 1 : 0;
}

void TQNEditorStyler::SetHighlighter(TQNHighlighterBase* Value)
{
    mHighlighter = Value;
    mLineRanges.Clear();
    mValidLimit = 0;
    mDirtyLines.Clear();
    // Puts the control's styled end back at 0, so the next StyleTo starts from the first line.
    Send(QsciScintillaBase::SCI_STARTSTYLING, 0, 0xff);
}

void TQNEditorStyler::TextModified(int Line, int LinesAdded)
{
    if (Line < 0)
        return;
    const auto line = static_cast<std::size_t>(Line);
    if (LinesAdded > 0 && line < mLineRanges.Size()) {
        mLineRanges.InsertCopies(line + 1, static_cast<std::size_t>(LinesAdded), mLineRanges.At(line));
    } else if (LinesAdded < 0 && line + 1 < mLineRanges.Size()) {
        // Clamped to the lines that exist after Line, so the erase never runs past the end.
        const std::size_t count = std::min(static_cast<std::size_t>(-LinesAdded), mLineRanges.Size() - line - 1);
        mLineRanges.Erase(line + 1, count);
    }
    mDirtyLines.Edit(Line, LinesAdded);
    if (mValidLimit > Line)
        mValidLimit = std::max(Line + 1, mValidLimit + LinesAdded);
}

void TQNEditorStyler::StyleTo(long EndBytePos)
{
    const long docLength = Send(QsciScintillaBase::SCI_GETLENGTH);
    const long endStyled = Send(QsciScintillaBase::SCI_GETENDSTYLED);
    const int lineCount = static_cast<int>(Send(QsciScintillaBase::SCI_GETLINECOUNT));
    int line = static_cast<int>(Send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(endStyled)));
    const int lastLine = static_cast<int>(Send(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                               static_cast<unsigned long>(std::clamp(EndBytePos, 0L, docLength))));
    // Lines appended since the last styling get range 0.
    mLineRanges.Resize(static_cast<std::size_t>(lineCount));
    mValidLimit = std::min(mValidLimit, lineCount);

    if (!mHighlighter) {
        // Nothing to scan: everything is default text.
        Send(QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(endStyled), 0xff);
        Send(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(docLength - endStyled), 0);
        return;
    }

    if (line == 0)
        mHighlighter->ResetRange();
    else
        mHighlighter->SetRange(mLineRanges.At(static_cast<std::size_t>(line) - 1));

    // Only the lines that may be styled, from where styling stops to the last line asked for:
    // making the whole text contiguous would copy everything after the last edit.
    auto lineStart = [this](int Line) {
        return Send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Line));
    };
    const long rangeStart = lineStart(line);
    const int rangeLastLine = std::max(line, lastLine);
    const long rangeEnd = rangeLastLine + 1 < lineCount ? lineStart(rangeLastLine + 1) : docLength;
    // at() reads through this pointer into the buffer. The loop returns by the last line asked for
    // at the latest, so reads stay inside rangeStart..rangeEnd.
    const auto* range = reinterpret_cast<const char*>(
        Send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(rangeStart), rangeEnd - rangeStart));
    auto at = [range, rangeStart](long Pos) { return range[Pos - rangeStart]; };
    mPendingStart = -1;
    mPending.clear();
    long nextStart = -1; // the start of the line after the one styled last
    for (; line < lineCount; ++line) {
        // nextStart saves one control call per line; after a jump it is -1, so the start is asked
        // of the control again.
        const long start = nextStart >= 0 ? nextStart : lineStart(line);
        // The line ends at its CR, LF or CR LF (the control's line ends), found in the buffer
        // rather than asked of the control line by line.
        long textEnd = start;
        while (textEnd < rangeEnd && at(textEnd) != '\n' && at(textEnd) != '\r')
            ++textEnd;
        long next = textEnd;
        if (next < rangeEnd)
            next += at(next) == '\r' && next + 1 < rangeEnd && at(next + 1) == '\n' ? 2 : 1;
        nextStart = next;
        if (mPendingStart < 0)
            mPendingStart = start;
        // The text passed excludes the line end, but styles cover all TotalBytes, so the end bytes
        // get style 0.
        StyleLine(range + (start - rangeStart), static_cast<int>(textEnd - start), static_cast<int>(next - start),
                  line);
        ++StyledLineCount;
        if (mPending.size() >= FlushBytes)
            Flush();

        const int newRange = mHighlighter->GetRange();
        // An equal value means the following lines would begin from the same state they were
        // scanned from before.
        const bool settled = mLineRanges.At(static_cast<std::size_t>(line)) == newRange;
        mLineRanges.Set(static_cast<std::size_t>(line), newRange);
        // Dirty spans the scan has passed need no more rescanning.
        mDirtyLines.DropThrough(line);
        // Lines inside an edited span must be rescanned even when the range has settled.
        const bool bInDirtySpan = !mDirtyLines.Empty() && mDirtyLines.Spans().front().first <= line;
        if (!bInDirtySpan && settled && line + 1 < mValidLimit) {
            // The following lines were styled from this very range value: they stand, up to
            // the next edited line.
            Flush();
            const int resume =
                mDirtyLines.Empty() ? mValidLimit : std::min(mValidLimit, mDirtyLines.Spans().front().first);
            if (resume <= lastLine && resume < lineCount) {
                if (resume > line + 1) {
                    mHighlighter->SetRange(mLineRanges.At(static_cast<std::size_t>(resume) - 1));
                    line = resume - 1;
                    nextStart = -1;
                }
                continue;
            }
            const long resumeAt = resume < lineCount ? lineStart(resume) : docLength;
            // Moves the control's styled end past the kept lines, so the next request starts at
            // resume.
            Send(QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(resumeAt), 0xff);
            return;
        }
        if (line >= lastLine) {
            Flush();
            // Later lines were styled from a range value that may just have changed, so only the
            // lines up to this one count as valid.
            mValidLimit = line + 1;
            return;
        }
    }
    Flush();
    mValidLimit = lineCount;
}

void TQNEditorStyler::StyleLine(const char* Bytes, int TextBytes, int TotalBytes, int LineIndex)
{
    const std::size_t base = mPending.size();
    mPending.append(static_cast<std::size_t>(TotalBytes), '\0');
    char* styles = mPending.data() + base;

    // For ASCII text, UTF-16 indexes equal byte offsets, so token positions serve as byte offsets
    // directly.
    const bool ascii = QNIsAsciiBytes(Bytes, TextBytes);
    const QString text = ascii ? QString::fromLatin1(Bytes, TextBytes) : QString::fromUtf8(Bytes, TextBytes);
    if (!ascii) {
        // mOffsets maps each UTF-16 index to its byte offset, plus one entry for the end; a size
        // mismatch takes the plain-text path below.
        QNBuildUtf16ToUtf8Offsets(Bytes, TextBytes, mOffsets);
        if (static_cast<qsizetype>(mOffsets.size()) != text.size() + 1) {
            // Bytes the decoder and Qt read differently: scan for the range, draw as plain text.
            mHighlighter->SetLine(text, LineIndex + 1);
            while (!mHighlighter->GetEol())
                mHighlighter->Next();
            return;
        }
    }
    // The highlighter counts lines from 1.
    mHighlighter->SetLine(text, LineIndex + 1);
    const int length = static_cast<int>(text.size());
    while (!mHighlighter->GetEol()) {
        const int style = StyleOfAttribute(mHighlighter->IndexOfAttribute(mHighlighter->GetTokenAttribute()));
        if (style != 0) {
            // Clamping keeps a token's styles inside this line: position 8 with length 10 on a
            // 12-character line fills 8..12.
            const int from = std::clamp(mHighlighter->GetTokenPos(), 0, length);
            const int to = std::clamp(from + mHighlighter->GetTokenLength(), from, length);
            const int byteFrom = ascii ? from : mOffsets[static_cast<std::size_t>(from)];
            const int byteTo = ascii ? to : mOffsets[static_cast<std::size_t>(to)];
            std::fill(styles + byteFrom, styles + byteTo, static_cast<char>(style));
        }
        mHighlighter->Next();
    }
}

void TQNEditorStyler::Flush()
{
    if (mPendingStart < 0)
        return;
    Send(QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(mPendingStart), 0xff);
    // Styles mPending.size() bytes from mPendingStart in one call.
    mControl.SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(mPending.size()),
                           static_cast<void*>(mPending.data()));
    mPendingStart = -1;
    mPending.clear();
    // A line longer than a run leaves a buffer of its size: it goes.
    if (mPending.capacity() > 2 * FlushBytes)
        std::string().swap(mPending);
}
