/*
 * Checks the UnrealScript highlighter as the code editor uses it: which attribute covers a given
 * character after styling, how edits that open or close a block comment restyle the lines after
 * them (undo included), and that a keystroke leaving a line's end state unchanged restyles only
 * that line.
 */
#include "QNCodeEditor.h"
#include "QNUnrealScriptHighlighter.h"

#include "QNAnnotatedText.h"

#include <gtest/gtest.h>

namespace {

class UnrealEditorStyling : public ::testing::Test {
protected:
    void SetUp() override
    {
        mEditor.resize(700, 500);
        mEditor.SetHighlighter(&mHighlighter);
    }
    // Takes line then character, but the editor's coordinate is built column first.
    TQNHighlighterAttribute* At(int Line, int Char) { return mEditor.HighlighterAttributeAt({Char, Line}); }

    TQNUnrealScriptHighlighter mHighlighter;
    TQNCodeEditor mEditor;
};

} // namespace

TEST_F(UnrealEditorStyling, BlockCommentOverLinesAndNonAsciiText)
{
    mEditor.SetText(QStringLiteral("class Foo extends Actor; /* über\n"
                                   "   still € comment\n"
                                   "end */ var int Ä;\n"
                                   "#exec OBJ LOAD FILE=x.utx\n"
                                   "function F() { s = \"é\"; }\n"));
    mEditor.StyleAll();
    const auto& h = mHighlighter;
    EXPECT_EQ(At(1, 1), h.KeyAttri());
    EXPECT_EQ(At(1, 7), h.IdentifierAttri());
    EXPECT_EQ(At(1, 26), h.CommentAttri());
    EXPECT_EQ(At(1, 32), h.CommentAttri());
    EXPECT_EQ(At(2, 4), h.CommentAttri());
    EXPECT_EQ(At(2, 16), h.CommentAttri());
    EXPECT_EQ(At(3, 1), h.CommentAttri());
    EXPECT_EQ(At(3, 6), h.CommentAttri());
    EXPECT_EQ(At(3, 8), h.KeyAttri());
    // The non-ASCII letter in an identifier position gets the invalid attribute.
    EXPECT_EQ(At(3, 16), h.InvalidAttri());
    EXPECT_EQ(At(3, 17), h.SymbolAttri());
    EXPECT_EQ(At(4, 10), h.DirecAttri());
    EXPECT_EQ(At(5, 20), h.StringAttri());
    EXPECT_EQ(At(5, 22), h.StringAttri());
    EXPECT_EQ(At(5, 23), h.SymbolAttri());
}

TEST_F(UnrealEditorStyling, EditsThatOpenOrCloseACommentRestyleTheLinesAfter)
{
    const TQNAnnotatedText text("var int A;|\nvar int B;^\nvar int C;\n", u"|^");
    const TQNBufferCoord open{text.Column(), text.Line()};
    const TQNBufferCoord close{text.Point(u'^').Column, text.Point(u'^').Line};
    mEditor.SetText(text.Text);
    mEditor.StyleAll();
    EXPECT_EQ(At(3, 1), mHighlighter.KeyAttri());

    mEditor.ReplaceRange(open, open, QStringLiteral(" /*"));
    mEditor.StyleAll();
    EXPECT_EQ(At(2, 1), mHighlighter.CommentAttri());
    EXPECT_EQ(At(3, 5), mHighlighter.CommentAttri());

    mEditor.ReplaceRange(close, close, QStringLiteral(" */"));
    mEditor.StyleAll();
    EXPECT_EQ(At(2, 6), mHighlighter.CommentAttri());
    EXPECT_EQ(At(3, 1), mHighlighter.KeyAttri());
    EXPECT_EQ(At(3, 5), mHighlighter.KeyAttri());

    mEditor.undo();
    mEditor.StyleAll();
    EXPECT_EQ(At(3, 1), mHighlighter.CommentAttri());
    mEditor.undo();
    mEditor.StyleAll();
    EXPECT_EQ(At(2, 1), mHighlighter.KeyAttri());
    EXPECT_EQ(At(3, 1), mHighlighter.KeyAttri());
}

TEST_F(UnrealEditorStyling, AKeystrokeThatKeepsTheRangeRestylesOneLine)
{
    QString text;
    // Every 50th entry adds a two-line block comment, so the range state changes many times across
    // the roughly 15000 lines.
    for (int i = 0; i < 15000; ++i)
        text += i % 50 == 0 ? QStringLiteral("/* note %1\n   more */\n").arg(i)
                            : QStringLiteral("    X = X + %1;\n").arg(i);
    mEditor.SetText(text);
    mEditor.StyleAll();
    const int middle = mEditor.LineCount() / 2;
    mEditor.SetTopLine(middle - 5);
    // The counter is zeroed after the full styling so that it counts only the lines restyled for
    // the keystroke and the repaint.
    mEditor.ResetStyledLineCount();
    mEditor.SetCaretXY({5, middle});
    mEditor.insert(QStringLiteral("Y"));
    mEditor.StyleAll();
    // The insert leaves the range state at the end of its line as it was, so no following line is
    // rescanned.
    EXPECT_EQ(mEditor.StyledLineCount(), 1);
    EXPECT_EQ(At(middle, 5), mHighlighter.IdentifierAttri());
    // Painting the visible lines afterwards scans nothing more.
    mEditor.show();
    mEditor.viewport()->repaint();
    EXPECT_EQ(mEditor.StyledLineCount(), 1);
}
