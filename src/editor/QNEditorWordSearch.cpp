/*
 * Marks every whole-word occurrence of the selected identifier in one editor and steps between
 * them with F3 and Shift+F3. The search word is taken from the selection only when every character
 * of it is an identifier character; key up, mouse up and selection or caret status changes refresh
 * it. Matches form one list sorted by line and column. It is built by one scan of the UTF-8 text
 * and then kept current through edit notices: the inserted or deleted line count is held until
 * LinePut shifts the matches and notes the edited lines, which Matches() rescans lazily. Marks are
 * two indicators set only over the rows being painted, from AfterPaint; a TMarkState snapshot
 * skips the work when nothing relevant changed. The editor is held by reference and the destructor
 * unregisters from it, so it must still exist when this object goes.
 */
#include "QNEditorWordSearch.h"

#include "QNIdentifiers.h"
#include "QNTextSearch.h"
#include "QNUtf8Columns.h"

#include <algorithm>
#include <limits>
#include <utility>

TQNEditorWordSearch::TQNEditorWordSearch(TQNCodeEditor& AEditor) : mEditor(AEditor)
{
    // Both indicators are defined with the colours the members hold at construction.
    AEditor.DefineFilledBoxIndicator(MarkBoxIndicator, mMatchBackColor);
    AEditor.DefineTextColorIndicator(MarkTextIndicator, mMatchTextColor);
    mKeyDownId = AEditor.KeyDownHandlers().Add(
        [this](TQNCodeEditor& Sender, int& Key, Qt::KeyboardModifiers Shift) { HandleKeyDown(Sender, Key, Shift); });
    mKeyUpId = AEditor.KeyUpHandlers().Add(
        [this](TQNCodeEditor&, int&, Qt::KeyboardModifiers) { RefreshSearchWordFromSelection(true); });
    mMouseDownId = AEditor.MouseDownHandlers().Add(
        [this](TQNCodeEditor& Sender, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&) {
            // Marks go promptly when the click drops the selection.
            if (!mSearchWord.isEmpty())
                Sender.viewport()->update();
        });
    mMouseUpId = AEditor.MouseUpHandlers().Add([this](TQNCodeEditor&, Qt::MouseButton, Qt::KeyboardModifiers,
                                                      const QPoint&) { RefreshSearchWordFromSelection(true); });
    // With the editor as context object, the connection ends with the editor; the destructor also
    // disconnects it.
    mStatusConnection = QObject::connect(&AEditor, &TQNCodeEditor::StatusChanged, &AEditor,
                                         [this](unsigned Changes) { HandleStatusChanged(Changes); });
}

TQNEditorWordSearch::~TQNEditorWordSearch()
{
    QObject::disconnect(mStatusConnection);
    mEditor.KeyDownHandlers().Remove(mKeyDownId);
    mEditor.KeyUpHandlers().Remove(mKeyUpId);
    mEditor.MouseDownHandlers().Remove(mMouseDownId);
    mEditor.MouseUpHandlers().Remove(mMouseUpId);
    // Clears the marks so none stay in the editor after the search object goes.
    ClearMarks();
}

bool TQNEditorWordSearch::IsIdentChar(QChar C)
{
    return QNIsIdentifierChar(C);
}

void TQNEditorWordSearch::InvalidateMatches()
{
    // The next Matches() rebuilds everything, so any noted edited lines are dropped with the old
    // list.
    bMatchesValid = false;
    mMatches.clear();
    mEditedLines.Clear();
}

const std::vector<TQNWordSearchMatch>& TQNEditorWordSearch::Matches()
{
    // A full scan only when invalid; otherwise only the lines noted since the last call are
    // scanned again.
    if (!bMatchesValid)
        RebuildMatches();
    else if (!mEditedLines.Empty())
        RescanEditedLines();
    return mMatches;
}

void TQNEditorWordSearch::RefreshSearchWordFromSelection(bool bRepaint)
{
    // FindNextMatch sets the selection itself; the status changes that follow must not recompute
    // the word mid-step.
    if (bUpdatingSelection)
        return;
    QString candidate;
    if (mEditor.SelAvail()) {
        candidate = mEditor.SelText();
        // No selection gives an empty word; a selection such as "x.y" or "a b" also clears it,
        // which leaves no marks.
        if (!std::all_of(candidate.cbegin(), candidate.cend(), IsIdentChar))
            candidate.clear();
    }
    // A change in letter case alone, such as selecting "Foo" after "foo", keeps the word and its
    // matches.
    if (candidate.compare(mSearchWord, Qt::CaseInsensitive) == 0)
        return;
    mSearchWord = candidate;
    InvalidateMatches();
    if (bRepaint)
        UpdateMarks();
}

void TQNEditorWordSearch::RebuildMatches()
{
    mMatches.clear();
    mEditedLines.Clear();
    bMatchesValid = true;
    if (mSearchWord.isEmpty())
        return;
    // The word holds identifier characters only, which are ASCII: its bytes are its characters,
    // and a whole-word search without case finds exactly the identifiers equal to it.
    const QByteArray word = mSearchWord.toLatin1();
    const std::string_view pattern(word.constData(), static_cast<std::size_t>(word.size()));
    const std::string_view text = mEditor.Utf8Text();
    const auto size = static_cast<qsizetype>(text.size());
    int line = 0;
    int lineStart = 0;
    // -1 makes the first hit look up its line; later hits look it up again only once they pass the
    // start of the next line, so hits on the same line reuse lineStart.
    int nextLineStart = -1;
    const TQNTextSearcher searcher(pattern, TQNSearchWholeWord);
    for (qsizetype from = 0;;) {
        const qsizetype hit = searcher.Find(text, from, size);
        if (hit < 0)
            break;
        if (hit >= nextLineStart) {
            line = mEditor.CoordOfBytePosition(static_cast<int>(hit)).Line;
            lineStart = mEditor.BytePosition({1, line});
            // On the last line the next start is set past the text's end, so no later hit can
            // cross it.
            nextLineStart =
                line < mEditor.LineCount() ? mEditor.BytePosition({1, line + 1}) : static_cast<int>(size) + 1;
        }
        // Columns count UTF-16 units from 1. Example: on the line "é x" with word "x", the hit is
        // 3 bytes from the line start (é takes 2), which is 2 UTF-16 units, so the column is 3.
        const int column = QNUtf16LengthOfUtf8(text.data() + lineStart, static_cast<int>(hit) - lineStart) + 1;
        // The word is ASCII, so its byte count is also its length in UTF-16 units.
        mMatches.push_back({line, column, static_cast<int>(word.size())});
        // The scan resumes after the match, so matches never overlap.
        from = hit + word.size();
    }
}

void TQNEditorWordSearch::ScanLine(int Line, const TQNTextSearcher& Searcher,
                                   std::vector<TQNWordSearchMatch>& Matches) const
{
    // The line's bytes alone: its ends are no identifier characters, so whole words come out
    // as in the whole text.
    const int start = mEditor.BytePosition({1, Line});
    const int end = mEditor.BytePosition({std::numeric_limits<int>::max(), Line});
    const std::string_view text = mEditor.Utf8Range(start, end);
    const auto size = static_cast<qsizetype>(text.size());
    for (qsizetype from = 0;;) {
        const qsizetype hit = Searcher.Find(text, from, size);
        if (hit < 0)
            break;
        // The range starts at the line's first byte, so the hit offset is already relative to the
        // line.
        const int column = QNUtf16LengthOfUtf8(text.data(), static_cast<int>(hit)) + 1;
        Matches.push_back({Line, column, static_cast<int>(Searcher.PatternLength())});
        from = hit + Searcher.PatternLength();
    }
}

void TQNEditorWordSearch::LinesEdited(int Line, int LinesAdded)
{
    if (!bMatchesValid)
        return;
    // Matches below the edit move with their lines; those on lines the edit removed go.
    const auto firstAfter = std::upper_bound(mMatches.begin(), mMatches.end(), Line,
                                             [](int L, const TQNWordSearchMatch& M) { return L < M.Line; });
    if (LinesAdded < 0) {
        const auto removedEnd = std::upper_bound(firstAfter, mMatches.end(), Line - LinesAdded,
                                                 [](int L, const TQNWordSearchMatch& M) { return L < M.Line; });
        const auto kept = mMatches.erase(firstAfter, removedEnd);
        for (auto it = kept; it != mMatches.end(); ++it)
            it->Line += LinesAdded;
    } else if (LinesAdded > 0) {
        for (auto it = firstAfter; it != mMatches.end(); ++it)
            it->Line += LinesAdded;
    }
    mEditedLines.Edit(Line, LinesAdded);
}

void TQNEditorWordSearch::RescanEditedLines()
{
    const std::vector<std::pair<int, int>> spans = mEditedLines.Take();
    // With no word there is nothing to rescan.
    if (mSearchWord.isEmpty())
        return;
    const int lineCount = mEditor.LineCount();
    qint64 edited = 0;
    // Spans are counted only up to the current last line, since an edit may have shortened the
    // text.
    for (const auto& [from, to] : spans)
        edited += std::min(to, lineCount) - from + 1;
    // A new text or an edit over most of it: one scan of the buffer is quicker.
    if (edited > lineCount / 2) {
        RebuildMatches();
        return;
    }
    const QByteArray word = mSearchWord.toLatin1();
    const TQNTextSearcher searcher(std::string_view(word.constData(), static_cast<std::size_t>(word.size())),
                                   TQNSearchWholeWord);
    std::vector<TQNWordSearchMatch> found;
    // Each span's old matches are swapped for a fresh scan of its lines; binary search finds them
    // because the list stays sorted by line.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        const int from = it->first;
        const int to = std::min(it->second, lineCount);
        found.clear();
        for (int line = from; line <= to; ++line)
            ScanLine(line, searcher, found);
        auto byLine = [](const TQNWordSearchMatch& M, int L) { return M.Line < L; };
        const auto begin = std::lower_bound(mMatches.begin(), mMatches.end(), from, byLine);
        const auto end = std::lower_bound(begin, mMatches.end(), to + 1, byLine);
        const auto at = mMatches.erase(begin, end);
        // The new matches are in line order and go where the removed ones stood, so the list stays
        // sorted.
        mMatches.insert(at, found.begin(), found.end());
    }
}

// ---- marks ------------------------------------------------------------------------------------

void TQNEditorWordSearch::ClearMarks()
{
    // The marks moved and stretched with the edits since they were set, so the places they
    // were set at may no longer be theirs: they are cleared wherever they are now.
    if (!bMarksSet)
        return;
    mEditor.ClearIndicatorAll(MarkBoxIndicator);
    mEditor.ClearIndicatorAll(MarkTextIndicator);
    bMarksSet = false;
}

void TQNEditorWordSearch::UpdateMarks()
{
    // Only the rows in view get marks.
    SetMarks(mEditor.TopLine(), mEditor.BottomLine());
}

void TQNEditorWordSearch::SetMarks(int FirstLine, int LastLine)
{
    // The word is taken from the selection first, as the selection may have changed unseen.
    RefreshSearchWordFromSelection(false);
    // The selection's byte range, or -1 for both ends when nothing is selected.
    const int selectionStart = mEditor.SelAvail() ? mEditor.BytePosition(mEditor.BlockBegin()) : -1;
    const int selectionEnd = mEditor.SelAvail() ? mEditor.BytePosition(mEditor.BlockEnd()) : -1;
    const TMarkState state{mSearchWord, FirstLine, LastLine, selectionStart, selectionEnd, mTextVersion};
    // The same word, rows, selection and text version mean the marks are already right; every
    // paint comes here, so this skip saves most of the work.
    if (state == mMarkState)
        return;
    mMarkState = state;
    ClearMarks();
    if (mSearchWord.isEmpty())
        return;
    const std::vector<TQNWordSearchMatch>& matches = Matches();
    // One row beyond the last row on screen, so that a partly shown row is marked too.
    const auto firstMatch = std::lower_bound(matches.begin(), matches.end(), FirstLine,
                                             [](const TQNWordSearchMatch& M, int Line) { return M.Line < Line; });
    for (auto it = firstMatch; it != matches.end() && it->Line <= LastLine + 1; ++it) {
        const int begin = mEditor.BytePosition({it->Column, it->Line});
        const int end = begin + it->Length;
        // The occurrence that is itself the selection is not marked, so the selection colours show
        // on it.
        if (begin == selectionStart && end == selectionEnd)
            continue;
        mEditor.FillIndicatorBytes(MarkBoxIndicator, begin, end);
        mEditor.FillIndicatorBytes(MarkTextIndicator, begin, end);
        // Set only when at least one mark was placed; ClearMarks does nothing otherwise.
        bMarksSet = true;
    }
}

void TQNEditorWordSearch::AfterPaint(QPainter&, const QRect&, int FirstLine, int LastLine)
{
    SetMarks(FirstLine, LastLine);
}

// ---- edits ------------------------------------------------------------------------------------

void TQNEditorWordSearch::TextChanged()
{
    // The new version differs from the one in mMarkState, so the next paint sets the marks again.
    ++mTextVersion;
    // The changed rows are repainted anyway, and every paint sets the marks of all rows in view;
    // a whole repaint is owed only when marks may now stand elsewhere.
    if (!mSearchWord.isEmpty() || bMarksSet)
        mEditor.viewport()->update();
}

// The editor tells an edit as LinesInserted or LinesDeleted (lines after the edited one) when
// lines come or go, then LinePut with the edited line, then LinesChanged.
void TQNEditorWordSearch::LinesInserted(int, int Count)
{
    // Only the count is kept; LinePut applies it to the edited line. A deletion stores a negative
    // count.
    mPendingLinesAdded = Count;
}

void TQNEditorWordSearch::LinesDeleted(int, int Count)
{
    mPendingLinesAdded = -Count;
}

void TQNEditorWordSearch::LinePut(int Line)
{
    // exchange resets the count to 0, so a LinePut with no insert or delete before it is an edit
    // within one line.
    LinesEdited(Line, std::exchange(mPendingLinesAdded, 0));
}

void TQNEditorWordSearch::LinesChanged()
{
    TextChanged();
}

// ---- input ------------------------------------------------------------------------------------

void TQNEditorWordSearch::HandleKeyDown(TQNCodeEditor&, int& Key, Qt::KeyboardModifiers Shift)
{
    // F3 alone or Shift+F3 only; Ctrl or Alt combinations are left to other handlers.
    if (Key != Qt::Key_F3 || (Shift & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    FindNextMatch((Shift & Qt::ShiftModifier) == 0);
    // Setting the key to 0 swallows it after the step.
    Key = 0;
}

void TQNEditorWordSearch::HandleStatusChanged(unsigned Changes)
{
    // Caret moves count too, since a click can move the caret and drop the selection without a
    // selection change.
    if (!bUpdatingSelection && (Changes & (scSelection | scCaretX | scCaretY)) != 0)
        RefreshSearchWordFromSelection(true);
}

void TQNEditorWordSearch::FindNextMatch(bool bForward)
{
    RefreshSearchWordFromSelection(false);
    if (mSearchWord.isEmpty())
        return;
    const std::vector<TQNWordSearchMatch>& matches = Matches();
    if (matches.empty())
        return;
    const TQNBufferCoord reference = mEditor.SelAvail() ? mEditor.BlockBegin() : mEditor.CaretXY();
    const TQNBufferCoord selectionEnd = mEditor.BlockEnd();
    const int count = static_cast<int>(matches.size());
    int target = -1;
    // When the selection covers exactly one match, the step is taken from that match and wraps.
    // With 5 matches, forward from index 4 goes to 0 and backward from index 0 goes to 4.
    for (int i = 0; i < count && mEditor.SelAvail(); ++i) {
        const TQNWordSearchMatch& m = matches[static_cast<std::size_t>(i)];
        if (m.Line == reference.Line && m.Column == reference.Char && selectionEnd.Line == m.Line &&
            selectionEnd.Char == m.Column + m.Length) {
            target = bForward ? (i + 1) % count : (i + count - 1) % count;
            break;
        }
    }
    // Forward: the first match that lies after the selection start or caret, wrapping to the first
    // match.
    if (target < 0 && bForward) {
        const auto it = std::find_if(matches.begin(), matches.end(), [&](const TQNWordSearchMatch& m) {
            return QNIsBefore(reference, {m.Column, m.Line});
        });
        target = it == matches.end() ? 0 : static_cast<int>(it - matches.begin());
    } else if (target < 0) {
        const auto it = std::find_if(matches.rbegin(), matches.rend(), [&](const TQNWordSearchMatch& m) {
            return QNIsBefore({m.Column, m.Line}, reference);
        });
        // Backward: the last match before the reference, wrapping to the last one. rend() - it - 1
        // turns the reverse iterator into an index.
        target = it == matches.rend() ? count - 1 : static_cast<int>(matches.rend() - it) - 1;
    }
    const TQNWordSearchMatch m = matches[static_cast<std::size_t>(target)];
    // The guard covers both the selection change and the scroll, so the status changes they raise
    // do not refresh the word.
    bUpdatingSelection = true;
    mEditor.SetSelection({m.Column, m.Line}, {m.Column + m.Length, m.Line});
    mEditor.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    bUpdatingSelection = false;
    // Repaints so the marks move off the newly selected match and back onto the one that was
    // selected.
    mEditor.viewport()->update();
}
