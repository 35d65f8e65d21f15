/*
 * Checks the code editor's search, word pick, mouse-up handlers, gutter, indicators and bracket
 * highlight on a shown editor. SetTextAndCaret turns a "|" marker into text plus caret position,
 * and each SearchFromCaret call starts from the caret the previous one left. Positions are
 * TQNBufferCoord {column, line}, both counted from 1. Columns count QString characters, while
 * indicator ranges take byte offsets from BytePosition.
 */
#include "QNCodeEditor.h"
#include "QNTextSearch.h"

#include "QNAnnotatedText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>

namespace {

class CodeEditorSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        mEditor.resize(600, 400);
        mEditor.setContextMenuPolicy(Qt::NoContextMenu);
        // Shown so that painting, the gutter and mouse events act on a live viewport.
        mEditor.show();
    }
    // Text with "|" at the caret.
    void SetTextAndCaret(const QString& Text)
    {
        // The marker is removed from Text, and Column and Line give where it stood.
        const TQNAnnotatedText text(Text);
        mEditor.SetText(text.Text);
        mEditor.SetCaretXY({text.Column(), text.Line()});
    }
    TQNCodeEditor mEditor;
};

} // namespace

TEST_F(CodeEditorSearch, SearchWalksOnAndLeavesTheCaretAtTheHitsFarSide)
{
    SetTextAndCaret(QStringLiteral("|Foo foo\nfoo"));
    // With no flags the match ignores case, so the first hit is "Foo" at columns 1 to 3, selected
    // from {1,1} with the caret after it at {4,1}.
    ASSERT_TRUE(mEditor.SearchFromCaret(QStringLiteral("foo"), 0));
    EXPECT_EQ(mEditor.BlockBegin(), (TQNBufferCoord{1, 1}));
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{4, 1}));
    ASSERT_TRUE(mEditor.SearchFromCaret(QStringLiteral("foo"), 0));
    EXPECT_EQ(mEditor.BlockBegin(), (TQNBufferCoord{5, 1}));
    ASSERT_TRUE(mEditor.SearchFromCaret(QStringLiteral("foo"), 0));
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{4, 2}));
    // Nothing after the last one: caret and selection stay.
    EXPECT_FALSE(mEditor.SearchFromCaret(QStringLiteral("foo"), 0));
    EXPECT_EQ(mEditor.BlockBegin(), (TQNBufferCoord{1, 2}));
    EXPECT_EQ(mEditor.BlockEnd(), (TQNBufferCoord{4, 2}));

    // Backward: the caret goes to the hit's start, so the next search finds the one before.
    ASSERT_TRUE(mEditor.SearchFromCaret(QStringLiteral("foo"), TQNSearchBackwards));
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{1, 2}));
    ASSERT_TRUE(mEditor.SearchFromCaret(QStringLiteral("foo"), TQNSearchBackwards));
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{5, 1}));
    EXPECT_EQ(mEditor.SelText(), QStringLiteral("foo"));
    // With case matching, "Foo" at {1,1} is no hit, so the search fails and the caret stays at
    // {5,1}.
    EXPECT_FALSE(mEditor.SearchFromCaret(QStringLiteral("foo"), TQNSearchBackwards | TQNSearchMatchCase))
        << "the capitalised one is no hit with case";
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{5, 1}));
    // An empty pattern finds nothing.
    EXPECT_FALSE(mEditor.SearchFromCaret(QString(), 0));
}

TEST_F(CodeEditorSearch, SearchCountsColumnsInCharactersAndFoldsLettersBeyondAscii)
{
    // The emoji takes two QString characters: space 1, é 2, emoji 3 to 4, space 5, so "CAFÉ"
    // starts at column 6 and "café" at 11.
    SetTextAndCaret(QString::fromUtf8("| é😀 CAFÉ café"));
    ASSERT_TRUE(mEditor.SearchFromCaret(QString::fromUtf8("café"), 0));
    EXPECT_EQ(mEditor.BlockBegin(), (TQNBufferCoord{6, 1}));
    EXPECT_EQ(mEditor.SelText(), QString::fromUtf8("CAFÉ"));
    // Searches on from after "CAFÉ" and finds "café" at column 11 as a whole word.
    ASSERT_TRUE(mEditor.SearchFromCaret(QString::fromUtf8("café"), TQNSearchWholeWord));
    EXPECT_EQ(mEditor.BlockBegin(), (TQNBufferCoord{11, 1}));
    EXPECT_FALSE(mEditor.SearchFromCaret(QString::fromUtf8("café"), 0));
    // Searching backward with case from after "café" finds only "CAFÉ" at 6.
    ASSERT_TRUE(mEditor.SearchFromCaret(QString::fromUtf8("CAFÉ"), TQNSearchBackwards | TQNSearchMatchCase));
    EXPECT_EQ(mEditor.BlockBegin(), (TQNBufferCoord{6, 1}));
}

TEST_F(CodeEditorSearch, WordAtCursorTakesTheIdentifierUnderOrBeforeTheCaret)
{
    const struct {
        const char* Text;
        const char* Word;
    } cases[] = {
        {"a Fo|o_1 b", "Foo_1"}, {"a Foo|.b", "Foo"}, {"|Foo", "Foo"}, {"a |. b", ""}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The empty case still needs the marker so a caret position exists.
        SetTextAndCaret(QString::fromUtf8(c.Text).isEmpty() ? QStringLiteral("|") : QString::fromUtf8(c.Text));
        EXPECT_EQ(mEditor.WordAtCursor(), QString::fromUtf8(c.Word));
    }
}

TEST_F(CodeEditorSearch, MouseUpHandlersSeeTheSelectionTheMouseMade)
{
    mEditor.SetText(QStringLiteral("alpha beta"));
    QString seen;
    Qt::MouseButton button = Qt::NoButton;
    // Add returns an id, which Remove uses at the end.
    const int id = mEditor.MouseUpHandlers().Add(
        [&](TQNCodeEditor& Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, const QPoint&) {
            seen = Sender.SelText();
            button = Button;
        });
    // In "alpha beta" column 7 is 'b', so column 8 lies inside "beta"; the small offset puts the
    // point inside the character cell.
    const QPoint word = mEditor.RowColumnToPixels({8, 1}) + QPoint(1, 2);
    QTest::mousePress(mEditor.viewport(), Qt::LeftButton, Qt::NoModifier, word);
    // The double click selects the word, but the handler only runs on the release.
    QTest::mouseDClick(mEditor.viewport(), Qt::LeftButton, Qt::NoModifier, word);
    EXPECT_EQ(button, Qt::NoButton) << "not before the button is up";
    QTest::mouseRelease(mEditor.viewport(), Qt::LeftButton, Qt::NoModifier, word);
    EXPECT_EQ(button, Qt::LeftButton);
    EXPECT_EQ(seen, QStringLiteral("beta"));
    // Remove reports true for an id that is still registered.
    EXPECT_TRUE(mEditor.MouseUpHandlers().Remove(id));
}

TEST_F(CodeEditorSearch, GutterShowsLineNumbersAndRepaintsOneLineOnRequest)
{
    mEditor.SetText(QStringLiteral("a\nb\nc\nd"));
    mEditor.SetGutterShowLineNumbers(true);
    EXPECT_GT(mEditor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL), 0);
    // Without a listener, the gutter text is the bare line number.
    EXPECT_EQ(mEditor.GutterText(3), QStringLiteral("3"));

    std::vector<int> asked;
    QString suffix = QStringLiteral("!");
    const QObject listener; // goes before what the listener writes to
    QObject::connect(&mEditor, &TQNCodeEditor::GutterTextWanted, &listener, [&](int Line, QString& Text) {
        asked.push_back(Line);
        Text += suffix; // the listener starts from the number
    });
    // A listener that joins asks for the gutter anew: it is painted with the listener's texts,
    // asked for the lines on screen.
    mEditor.InvalidateGutter();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // A line can be asked for more than once while painting, so the list is sorted and made unique
    // before the comparison.
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(mEditor.GutterText(2), QStringLiteral("2!"));
    asked.clear();
    suffix = QStringLiteral("?");
    mEditor.InvalidateGutterLine(2);
    mEditor.InvalidateGutterLine(9); // outside the text
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(asked, std::vector<int>{2}) << "only line 2 is painted again";

    // A wider line count widens the gutter.
    const long narrow = mEditor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL);
    // A 2000-line text needs four digits where four lines needed one.
    mEditor.SetText(QString(QStringLiteral("x\n")).repeated(2000));
    EXPECT_GT(mEditor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL), narrow);
    mEditor.SetGutterShowLineNumbers(false);
    // Hiding the line numbers takes the margin width to 0.
    EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL), 0);
}

TEST_F(CodeEditorSearch, IndicatorsMarkBytesAndBracketStyleSurvivesRestyling)
{
    mEditor.SetText(QString::fromUtf8("é foo (x)"));
    mEditor.DefineFilledBoxIndicator(8, QColor(72, 72, 38));
    mEditor.DefineTextColorIndicator(9, Qt::white);
    EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_INDICGETSTYLE, 8UL), QsciScintillaBase::INDIC_FULLBOX);
    EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_INDICGETALPHA, 8UL), 255);
    EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_INDICGETSTYLE, 9UL), QsciScintillaBase::INDIC_TEXTFORE);
    // 'é' takes more than one byte, so the byte position of column 3 differs from the column
    // itself.
    const int foo = mEditor.BytePosition({3, 1});
    // The fill covers "foo" only: {6,1}, the space after it, reads 0, so the end offset is not
    // marked.
    mEditor.FillIndicatorBytes(8, foo, foo + 3);
    EXPECT_EQ(mEditor.IndicatorValueAt(8, {3, 1}), 1);
    EXPECT_EQ(mEditor.IndicatorValueAt(8, {6, 1}), 0);
    mEditor.ClearIndicatorBytes(8, foo, foo + 3);
    EXPECT_EQ(mEditor.IndicatorValueAt(8, {3, 1}), 0);

    TQNBufferCoord match;
    // In "é foo (x)" the '(' is at column 7 and its ')' at 9.
    ASSERT_TRUE(mEditor.FindMatchingBracket({7, 1}, match));
    EXPECT_EQ(match, (TQNBufferCoord{9, 1}));
    // 'f' is no bracket, so no match is found.
    EXPECT_FALSE(mEditor.FindMatchingBracket({3, 1}, match));
    mEditor.SetBracketHighlight({7, 1}, match, QColor(0, 255, 0), QColor(0, 0, 255));
    // Changing the font restyles the editor. The brace style must keep its colours and bold and
    // take the new size of 14.
    mEditor.SetEditorFont(QFont(QStringLiteral("Monospace"), 14));
    const auto style = static_cast<unsigned long>(QsciScintillaBase::STYLE_BRACELIGHT);
    EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style), 0x00FF00);
    // Scintilla colours read back as 0xBBGGRR, so the blue background QColor(0, 0, 255) gives
    // 0xFF0000.
    EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, style), 0xFF0000);
    EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, style), 1);
    EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, style), 14);
}
