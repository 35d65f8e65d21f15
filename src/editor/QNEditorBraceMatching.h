#pragma once
// Bracket matching: while the caret stands inside brackets, the innermost enclosing pair of
// round, square or curly brackets is shown in bold in its kind's colours. Brackets inside
// comments and strings do not count. One plug-in per editor, kept in a registry so that the
// document that creates an editor and the main window that colours it reach the same one.
//
// Ownership: the editor owns its plug-in (it goes with the editor and then leaves the
// registry); the registry only points at plug-ins. Colours are absent until set: the pair is
// tracked but not drawn. UI thread only.
//
// Cost: the scan for the enclosing bracket keeps the bracket stack at every CheckpointLines-th
// line start, so a caret move scans at most that many lines plus the caret line; an edit drops
// the checkpoints below the edited line.

#include "QNCodeEditor.h"
#include "QNColor.h"
#include "QNEditorPlugin.h"

#include <cstddef>
#include <memory>
#include <vector>

class QTimer;
class TQNHighlighterAttribute;
class TQNHighlighterBase;

// Pair index of the bracket kinds; -1 is none.
enum : int {
    QNRoundBracketPair = 0,
    QNSquareBracketPair = 1,
    QNCurlyBracketPair = 2,
};

struct TQNBracketPairColors {
    TColor TextColor = clBlack;
    TColor BackgroundColor = clWhite;
    friend bool operator==(const TQNBracketPairColors&, const TQNBracketPairColors&) = default;
};

struct TQNBraceMatchingColors {
    TQNBracketPairColors RoundBrackets;
    TQNBracketPairColors SquareBrackets;
    TQNBracketPairColors CurlyBrackets;
    friend bool operator==(const TQNBraceMatchingColors&, const TQNBraceMatchingColors&) = default;
};

// An opening bracket on the scan's stack: its byte offset in the editor's text and its kind.
struct TQNBracketStackItem {
    int Position = 0;
    int PairIndex = -1;
};

class TQNEditorActiveBracketPlugin : public TQNEditorPlugin {
public:
    static constexpr int CheckpointLines = 64;

    // Follows the editor's caret and selection (its status signal).
    explicit TQNEditorActiveBracketPlugin(TQNCodeEditor& AOwner);
    // Disconnects, clears the shown pair and leaves the registry.
    ~TQNEditorActiveBracketPlugin() override;

    void ApplyColors(const TQNBraceMatchingColors& AColors);
    // Finds the pair for the caret; when it changed, the new one is shown in place of the old.
    void UpdateActivePair();

    // The innermost opening bracket before the caret that no bracket before the caret closes.
    bool FindEnclosingOpeningBracket(TQNBufferCoord& Position, int& PairIndex);
    // The pair around the caret: none with a selection, in an empty text or when the
    // enclosing bracket is not closed at or after the caret.
    bool FindActivePair(TQNBufferCoord& OpenPosition, TQNBufferCoord& ClosePosition, int& PairIndex);

    bool HaveActivePair() const { return bHaveActivePair; }
    TQNBufferCoord LastOpenPosition() const { return mLastOpenPosition; }
    TQNBufferCoord LastClosePosition() const { return mLastClosePosition; }
    int LastPairIndex() const { return mLastPairIndex; }
    bool ColorsConfigured() const { return bColorsConfigured; }
    const TQNBraceMatchingColors& Colors() const { return mColors; }

protected:
    void LinesInserted(int FirstLine, int Count) override;
    void LinesDeleted(int FirstLine, int Count) override;
    void LinePut(int Line) override;
    void LinesChanged() override;

private:
    void HandleStatusChanged(unsigned Changes);
    void ShowActivePair();
    // Brackets in comments and strings are not real; without a highlighter every one is.
    bool IsRealBracketAt(int BytePos) const;
    // Scans [From, To) of the text onto Stack.
    void ScanBrackets(int From, int To, std::vector<TQNBracketStackItem>& Stack) const;
    // Checkpoints are valid for line starts up to and including this line.
    void DropCheckpointsAfter(int Line);

    TQNCodeEditor* mEditor;
    TQNBufferCoord mLastOpenPosition{0, 0};
    TQNBufferCoord mLastClosePosition{0, 0};
    int mLastPairIndex = -1;
    QMetaObject::Connection mStatusConnection;
    TQNBraceMatchingColors mColors;
    bool bHaveActivePair = false;
    bool bUpdating = false;
    bool bColorsConfigured = false;
    // The stack at the start of line k * CheckpointLines + 1 of checkpoint k. The stacks lie
    // one after another, checkpoint k's ending at mCheckpointEnds[k]: a text of a million lines
    // has some 15,000 checkpoints of a bracket or none, a heap block each as vectors of their own.
    std::vector<TQNBracketStackItem> mCheckpointItems;
    std::vector<std::size_t> mCheckpointEnds;
    std::size_t CheckpointBegin(std::size_t Checkpoint) const
    {
        return Checkpoint == 0 ? 0 : mCheckpointEnds[Checkpoint - 1];
    }
    // Stack := checkpoint's stack.
    void LoadCheckpoint(std::size_t Checkpoint, std::vector<TQNBracketStackItem>& Stack) const;
    const TQNHighlighterBase* mCheckpointHighlighter = nullptr;
    // Edits are answered once the control is done with them.
    std::unique_ptr<QTimer> mEditTimer;
    mutable const TQNHighlighterAttribute* mCommentAttribute = nullptr;
    mutable const TQNHighlighterAttribute* mStringAttribute = nullptr;
};

// Creates the editor's plug-in when it has none and finds the pair for the caret. The
// highlighter is not used (the plug-in asks the editor for its own). Nothing for nullptr.
void ConfigureBraceMatching(TQNCodeEditor* AEdit, const TQNHighlighterBase* AHighlighter);
// Configures the editor when needed, then gives its plug-in the colours. Nothing for nullptr.
void SetBraceMatchingColors(TQNCodeEditor* AEdit, const TQNBraceMatchingColors& AColors);
// The editor's plug-in; nullptr when it was never configured.
TQNEditorActiveBracketPlugin* FindBraceMatching(const TQNCodeEditor* AEdit);
