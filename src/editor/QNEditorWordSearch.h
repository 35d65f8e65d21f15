#pragma once
// Word highlighting: when the selection is one identifier, every other whole-word occurrence
// of it (without regard to case) is marked, and F3 / Shift+F3 select the next / previous one,
// wrapping around. One plug-in per script editor.
//
// Ownership: the editor owns the plug-in (a document may take it back and free it earlier);
// it registers key and mouse handlers on the editor and connects to its status signal, all
// removed when it goes. UI thread only.
//
// Cost: the matches are found once per word (a Horspool scan of the editor's buffer) and kept;
// an edit only has the lines it changed looked at again (a match never spans lines), the
// others keep their matches, moved with the lines. Marks are set as indicators only on the
// rows on screen, again only when the word, the text, the rows shown or the selection changed.

#include "QNCodeEditor.h"
#include "QNEditedLines.h"
#include "QNEditorPlugin.h"

#include <QColor>
#include <QString>

#include <vector>

struct TQNWordSearchMatch {
    int Line = 0;   // 1-based
    int Column = 0; // 1-based character
    int Length = 0;
    friend bool operator==(const TQNWordSearchMatch&, const TQNWordSearchMatch&) = default;
};

class TQNEditorWordSearch : public TQNEditorPlugin {
public:
    // Indicator ids of the marks (box and text colour).
    static constexpr int MarkBoxIndicator = 8;
    static constexpr int MarkTextIndicator = 9;

    explicit TQNEditorWordSearch(TQNCodeEditor& AEditor);
    ~TQNEditorWordSearch() override;

    // Marks the match list stale and empties it (the next use scans the whole text).
    void InvalidateMatches();
    // Takes the selection as the word when it is one identifier, else no word; a changed word
    // drops the matches and, with bRepaint, renews the marks.
    void RefreshSearchWordFromSelection(bool bRepaint);
    // Selects the next / previous occurrence (see the file comment); nothing without a word or
    // without matches.
    void FindNextMatch(bool bForward);
    // Sets the marks for the rows on screen now (painting does this by itself).
    void UpdateMarks();

    const QString& SearchWord() const { return mSearchWord; }
    // The matches in text order, brought up to date first.
    const std::vector<TQNWordSearchMatch>& Matches();
    QColor MatchBackColor() const { return mMatchBackColor; }
    QColor MatchTextColor() const { return mMatchTextColor; }

    static bool IsIdentChar(QChar C);

protected:
    void AfterPaint(QPainter& Canvas, const QRect& ClipRect, int FirstLine, int LastLine) override;
    void LinesInserted(int FirstLine, int Count) override;
    void LinesDeleted(int FirstLine, int Count) override;
    void LinePut(int Line) override;
    void LinesChanged() override;

private:
    void HandleKeyDown(TQNCodeEditor& Sender, int& Key, Qt::KeyboardModifiers Shift);
    void HandleStatusChanged(unsigned Changes);
    void RebuildMatches();
    // Moves the matches with an edit at a 1-based line that added LinesAdded lines (removed
    // when negative) and notes the lines it changed.
    void LinesEdited(int Line, int LinesAdded);
    // Looks at the lines edits changed again.
    void RescanEditedLines();
    void ScanLine(int Line, const class TQNTextSearcher& Searcher, std::vector<TQNWordSearchMatch>& Matches) const;
    void TextChanged();
    // Sets the marks for lines FirstLine..LastLine (the rows on screen) when anything they
    // depend on changed since the last time.
    void SetMarks(int FirstLine, int LastLine);
    void ClearMarks();

    TQNCodeEditor& mEditor;
    std::vector<TQNWordSearchMatch> mMatches;
    // Lines edits changed since the matches were last brought up to date (1-based); a
    // replace-all makes many spans at once, which fold into one.
    TQNEditedLines mEditedLines{64};
    int mPendingLinesAdded = 0; // told by LinesInserted / LinesDeleted, used by the LinePut after
    QString mSearchWord;
    QColor mMatchBackColor{72, 72, 38};
    QColor mMatchTextColor{Qt::white};
    QMetaObject::Connection mStatusConnection;
    bool bMatchesValid = false;
    bool bUpdatingSelection = false;
    int mKeyDownId = 0;
    int mKeyUpId = 0;
    int mMouseDownId = 0;
    int mMouseUpId = 0;
    // What the marks were set for; a change of any of these sets them again.
    struct TMarkState {
        QString Word;
        int FirstLine = 0;
        int LastLine = 0;
        int SelectionStart = -1;
        int SelectionEnd = -1;
        unsigned TextVersion = 0;
        friend bool operator==(const TMarkState&, const TMarkState&) = default;
    };
    TMarkState mMarkState;
    bool bMarksSet = false; // some text carries the marks now
    unsigned mTextVersion = 1;
};
