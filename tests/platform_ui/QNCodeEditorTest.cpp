/*
 * Exercises TQNCodeEditor through its own API, simulated keys and mouse events, and raw Scintilla
 * messages, then checks text, caret, folds, styles, painted pixels and the order of notifications.
 * Editor coordinates are TQNBufferCoord{Char, Line}, both counted from 1, with columns counting
 * UTF-16 units, while Scintilla messages take 0-based line numbers, so the helpers subtract one
 * before sending. TTestHighlighter supplies a tiny language whose comment can span lines, which
 * lets the styling tests watch how far a restyle runs. PixelNear and Mix compare grabbed viewport
 * images with expected colours. TRecordingPlugin and TEditTrace write notifications into a log, so
 * that whole sequences can be compared exactly.
 */
#include "QNCodeEditor.h"
#include "QNHighlighterBase.h"

#include "CodeEditorFontStyle.h"
#include "QNAnnotatedText.h"
#include "QNQtPrinters.h"
#include "QNTextSearch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <utility>

namespace {

// Words in capitals are keywords; "<" opens a comment that runs over lines until ">".
class TTestHighlighter : public TQNHighlighterBase {
public:
    // Registers the two attributes that tokens map to. AddAttribute takes the unique_ptr and hands
    // back the pointer kept in mKey and mComment, which the tests compare with what the editor
    // reports. The keyword attribute starts bold, so the font-style test can see a token's style
    // combined with the font's.
    TTestHighlighter()
    {
        mKey = AddAttribute(std::make_unique<TQNHighlighterAttribute>("Key", "Key"));
        mComment = AddAttribute(std::make_unique<TQNHighlighterAttribute>("Comment", "Comment"));
        mKey->SetStyle(fsBold);
    }
    // Scans one token starting at mRun and leaves mRun just past it. Kinds: 0 is the end-of-line
    // token, 1 a run of capitals, 2 a comment, 3 any other run. The character at mLineLength is
    // expected to be 0. For "ab <comment" the tokens are "ab " (3), "<comment" (2, still open) and
    // the end token, so mInComment stays set for the next line.
    void Next() override
    {
        mTokenPos = mRun;
        const char16_t c = mLine[mRun].unicode();
        // The terminating 0 becomes a token of its own; stepping past it moves mRun to mLineLength
        // + 1, which is what makes GetEol true.
        if (c == 0) {
            mKind = 0;
            ++mRun;
            return;
        }
        // A comment left open by the previous line, or a new "<", swallows characters up to and
        // including ">". If the line ends first, the flag survives, and GetRange hands it to the
        // editor as the line's end state.
        if (mInComment || c == u'<') {
            mInComment = true;
            mKind = 2;
            while (mLine[mRun].unicode() != 0) {
                if (mLine[mRun++].unicode() == u'>') {
                    mInComment = false;
                    break;
                }
            }
            return;
        }
        // Any other token is a run of characters of one class, capitals or not, cut at "<" so that
        // a comment always starts a token of its own. In " KEY" the blank is one kind-3 token and
        // "KEY" the next, of kind 1.
        mKind = c >= u'A' && c <= u'Z' ? 1 : 3;
        ++mRun;
        while (mLine[mRun].unicode() != 0 && mLine[mRun].unicode() != u'<' &&
               (mLine[mRun].unicode() >= u'A' && mLine[mRun].unicode() <= u'Z') == (mKind == 1))
            ++mRun;
    }
    bool GetEol() const override { return mRun == mLineLength + 1; }
    // A line ending inside a comment reports CommentRange and any other line reports 0; SetRange
    // turns that value back into the flag when the editor resumes at the next line.
    int GetRange() const override { return mInComment ? CommentRange : 0; }
    void SetRange(int Value) override { mInComment = Value == CommentRange; }
    void ResetRange() override { mInComment = false; }
    int GetTokenKind() const override { return mKind; }
    TQNHighlighterAttribute* GetTokenAttribute() const override
    {
        // Only keywords and comments have an attribute, so plain text reports nullptr, which many
        // checks below expect.
        return mKind == 1 ? mKey : mKind == 2 ? mComment : nullptr;
    }
    TQNHighlighterAttribute* GetDefaultAttribute(int) const override { return nullptr; }
    QString GetLanguageName() const override { return QStringLiteral("Test"); }

    // Public so the tests can compare the editor's attributes with them and change their style or
    // colour.
    TQNHighlighterAttribute* mKey = nullptr;
    TQNHighlighterAttribute* mComment = nullptr;
    // The range value of a line that ends inside a comment.
    int CommentRange = 1;

private:
    // Carries an open comment from one call of Next to the next and, through GetRange and
    // SetRange, from line to line.
    bool mInComment = false;
    // Kind of the last token: 0 end, 1 keyword, 2 comment, 3 other.
    int mKind = 0;
};

// Gives each test a 600 by 400 editor that is already shown, so its viewport has a size for pixel,
// window-line and mouse checks.
class CodeEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        mEditor.resize(600, 400);
        mEditor.show();
    }
    TQNCodeEditor mEditor;
};

} // namespace

TEST_F(CodeEditor, LinesCaretAndSelectionCountUtf16Units)
{
    const TQNAnnotatedText text("first line\nnä€😀 x|y\r\nlast");
    // The "|" is removed from Text; Column and Line give where it stood.
    const TQNBufferCoord marker{text.Column(), text.Line()};
    mEditor.SetText(text.Text);
    EXPECT_EQ(mEditor.LineCount(), 3);
    EXPECT_EQ(mEditor.LineText(2), QString::fromUtf8("nä€😀 xy"));
    EXPECT_EQ(mEditor.LineText(3), QStringLiteral("last"));
    // A line past the end reads as empty rather than failing.
    EXPECT_EQ(mEditor.LineText(4), QString());
    EXPECT_EQ(mEditor.Lines(),
              (QStringList{QStringLiteral("first line"), QString::fromUtf8("nä€😀 xy"), QStringLiteral("last")}));

    mEditor.SetCaretXY(marker);
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{8, 2}));
    // Converting to a byte offset and back must land on the same coordinate even after characters
    // of more than one unit.
    EXPECT_EQ(mEditor.CoordOfBytePosition(mEditor.BytePosition(marker)), marker);

    mEditor.SetSelection({2, 2}, marker);
    EXPECT_TRUE(mEditor.SelAvail());
    EXPECT_EQ(mEditor.SelText(), QString::fromUtf8("ä€😀 x"));
    EXPECT_EQ(mEditor.BlockBegin(), (TQNBufferCoord{2, 2}));
    EXPECT_EQ(mEditor.BlockEnd(), marker);
    // Columns 4 to 6 cover exactly the two units of the emoji.
    EXPECT_EQ(mEditor.TextRange({4, 2}, {6, 2}), QString::fromUtf8("😀"));

    // Replacing columns 2 to 4 removes ä and €, one unit each, and leaves the emoji intact.
    mEditor.ReplaceRange({2, 2}, {4, 2}, QStringLiteral("o"));
    EXPECT_EQ(mEditor.LineText(2), QString::fromUtf8("no😀 xy"));
    // Past the line end clamps to the end of the line.
    mEditor.SetCaretXY({99, 1});
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{11, 1}));
    mEditor.SetText(QString());
    // An empty text yields no lines at all, not one empty line.
    EXPECT_TRUE(mEditor.Lines().isEmpty());
}

TEST_F(CodeEditor, TopLineAndCaretNotifications)
{
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("line %1").arg(i);
    mEditor.SetText(lines.join(QLatin1Char('\n')));
    EXPECT_GT(mEditor.LinesInWindow(), 5);
    EXPECT_LT(mEditor.LinesInWindow(), 300);
    unsigned changes = 0;
    const QObject listener; // goes before what the listener writes to
    // StatusChanged delivers a bit set; the lambda ORs the sets, so a check sees every kind raised
    // since the last reset.
    QObject::connect(&mEditor, &TQNCodeEditor::StatusChanged, &listener, [&](unsigned C) { changes |= C; });
    mEditor.SetTopLine(100);
    // The bits are checked only after the event loop has run, so changes reported from it are
    // counted too.
    QApplication::processEvents();
    EXPECT_EQ(mEditor.TopLine(), 100);
    EXPECT_TRUE(changes & scTopLine);
    changes = 0;
    mEditor.SetCaretXY({3, 120});
    QApplication::processEvents();
    EXPECT_TRUE(changes & scCaretY);
    EXPECT_TRUE(changes & scCaretX);
    const QPoint p = mEditor.RowColumnToPixels({1, 101});
    EXPECT_EQ(p.y(), mEditor.LineHeight());
}

TEST_F(CodeEditor, UndoBlockUndoesSeveralEditsAsOne)
{
    mEditor.SetText(QStringLiteral("abc"));
    // Clearing the flag marks the state that a full undo must come back to.
    mEditor.SetModified(false);
    EXPECT_FALSE(mEditor.Modified());
    unsigned changes = 0;
    const QObject listener; // goes before what the listener writes to
    QObject::connect(&mEditor, &TQNCodeEditor::StatusChanged, &listener, [&](unsigned C) { changes |= C; });
    // Both replacements between BeginUndoBlock and EndUndoBlock form one undo step, so the single
    // undo below restores "abc".
    mEditor.BeginUndoBlock();
    mEditor.ReplaceRange({1, 1}, {2, 1}, QStringLiteral("X"));
    mEditor.ReplaceRange({3, 1}, {4, 1}, QStringLiteral("Y"));
    mEditor.EndUndoBlock();
    EXPECT_EQ(mEditor.Text(), QStringLiteral("XbY"));
    EXPECT_TRUE(mEditor.Modified());
    EXPECT_TRUE(changes & scModified);
    mEditor.undo();
    EXPECT_EQ(mEditor.Text(), QStringLiteral("abc"));
    // Undoing back to the state marked unmodified clears Modified again.
    EXPECT_FALSE(mEditor.Modified());

    mEditor.SetModified(true);
    EXPECT_TRUE(mEditor.Modified());
    changes = 0;
    // Read-only is reported through the same StatusChanged bits as the modified flag.
    mEditor.SetReadOnly(true);
    EXPECT_TRUE(mEditor.ReadOnly());
    EXPECT_TRUE(changes & scReadOnly);
}

TEST_F(CodeEditor, RedoAnswersCtrlYAndCtrlShiftZ)
{
    const struct {
        const char* Name;
        QKeyCombination Redo;
    } cases[] = {
        {"Ctrl+Y", Qt::CTRL | Qt::Key_Y},
        {"Ctrl+Shift+Z", Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
    };
    // For each redo chord: type two characters, undo them with Ctrl+Z, then redo with the chord.
    // The caret must come back to column 6, after "abcde".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        mEditor.SetText(QStringLiteral("abc"));
        mEditor.SetCaretXY({4, 1});
        QTest::keyClicks(&mEditor, QStringLiteral("de"));
        // The two typed characters undo as one step. The ASSERT stops the case, so a failed undo
        // is not reported as a failed redo.
        QTest::keyClick(&mEditor, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(mEditor.Text(), QStringLiteral("abc"));
        QTest::keyClick(&mEditor, c.Redo.key(), c.Redo.keyboardModifiers());
        EXPECT_EQ(mEditor.Text(), QStringLiteral("abcde"));
        EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{6, 1}));
    }
}

TEST_F(CodeEditor, ReturnKeepsTheLeadingBlanksOfTheCaretLineInOneUndoStep)
{
    // Before: the caret "|" or a selection "[[..]]"; after: where the caret lands.
    const struct {
        const char* Before;
        const char* After;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    } cases[] = {
        {"    foo|", "    foo\n    |", Qt::Key_Return, Qt::NoModifier},
        {"\t  if (x) {|\n\t  }", "\t  if (x) {\n\t  |\n\t  }", Qt::Key_Return, Qt::NoModifier},
        {"foo|", "foo\n|", Qt::Key_Return, Qt::NoModifier},
        // Inside the indentation only the blanks before the caret are repeated.
        {"  |  bar", "  \n  |  bar", Qt::Key_Return, Qt::NoModifier},
        {"    a[[bc]]d", "    a\n    |d", Qt::Key_Return, Qt::ShiftModifier},
        {"    x|", "    x\n    |", Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Before);
        // Before may carry a selection as well as a caret, so it is read with "|" and "[" named as
        // markers; After only marks where the caret lands.
        const TQNAnnotatedText before(c.Before, u"|[");
        const TQNAnnotatedText after(c.After);
        mEditor.SetText(before.Text);
        // A case with a selection sets it. For "    a[[bc]]d" that is columns 6 to 8, which
        // Shift+Return replaces with a line break and four blanks.
        if (before.RangeCount() > 0) {
            const TQNTextRange range = before.Range();
            mEditor.SetSelection({range.Begin.Column, range.Begin.Line}, {range.End.Column, range.End.Line});
        } else {
            mEditor.SetCaretXY({before.Column(), before.Line()});
        }
        QTest::keyClick(&mEditor, c.Key, c.Modifiers);
        EXPECT_EQ(mEditor.Text(), after.Text);
        // For "    foo|" the new line repeats the four blanks, so the caret lands at {5, 2}.
        EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{after.Column(), after.Line()}));
        mEditor.undo();
        // The line break and its indentation come from one key, so one undo must remove both.
        EXPECT_EQ(mEditor.Text(), before.Text) << "one undo step";
    }

    mEditor.SetText(QStringLiteral("    x"));
    mEditor.SetCaretXY({6, 1});
    // In read-only mode Return must leave the text as it was.
    mEditor.SetReadOnly(true);
    QTest::keyClick(&mEditor, Qt::Key_Return);
    EXPECT_EQ(mEditor.Text(), QStringLiteral("    x"));
}

namespace {

// Every channel of the pixel within Tolerance of Expected.
::testing::AssertionResult PixelNear(const QImage& Image, int X, int Y, const QColor& Expected, int Tolerance = 4)
{
    // Alpha is not compared; a Tolerance of 0 demands the exact colour.
    const QColor c = Image.pixelColor(X, Y);
    if (std::abs(c.red() - Expected.red()) <= Tolerance && std::abs(c.green() - Expected.green()) <= Tolerance &&
        std::abs(c.blue() - Expected.blue()) <= Tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << X << "," << Y << " is " << c.name().toStdString() << ", not "
                                         << Expected.name().toStdString();
}

QColor Mix(const QColor& A, const QColor& B, double T)
{
    // Blends linearly per channel in floating point: T 0 gives A, T 1 gives B, and Mix(#535353,
    // #000000, 0.5) is about #2A2A2A.
    return QColor::fromRgbF(A.redF() + (B.redF() - A.redF()) * T, A.greenF() + (B.greenF() - A.greenF()) * T,
                            A.blueF() + (B.blueF() - A.blueF()) * T);
}

} // namespace

TEST_F(CodeEditor, TheGutterShowsTheGradientAndAFoldedHeaderItsCollapsedLine)
{
    mEditor.SetText(QStringLiteral("first\n{\n  inner\n}\nlast"));
    mEditor.SetGutterShowLineNumbers(true);
    mEditor.SetCodeFolding(true);
    QObject::connect(&mEditor, &TQNCodeEditor::FoldRangesWanted,
                     [](TQNFoldRangeList& Ranges, const TQNLinesToScan&, int, int) {
                         Ranges.StartFoldRange(2, 1);
                         Ranges.StopFoldRange(4, 1);
                     });
    mEditor.ResetFoldRanges();
    mEditor.SendScintilla(QsciScintillaBase::SCI_FOLDLINE, 1UL, long(QsciScintillaBase::SC_FOLDACTION_CONTRACT));
    int gutter = 0;
    // The gutter's width is the sum of the widths of margins 0 to 4; the pixel checks below use it
    // as the border between gutter and text.
    for (unsigned long margin = 0; margin < 5; ++margin)
        gutter += static_cast<int>(mEditor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, margin));
    ASSERT_GT(gutter, 20);

    const QColor paper = QColor::fromRgb(0x202020);
    const struct {
        QColor Back, Start, End;
    } gutters[] = {
        {QColor::fromRgb(0x000000), QColor::fromRgb(0x535353), QColor::fromRgb(0x000000)}, // black, dark
        {QColor::fromRgb(0x080C18), QColor::fromRgb(0x16213A), QColor::fromRgb(0x080C18)}, // dark
        {QColor::fromRgb(0xF3F3F3), QColor::fromRgb(0xFFFFFF), QColor::fromRgb(0xC8C8C8)}, // light
    };
    for (const auto& g : gutters) {
        SCOPED_TRACE(g.Start.name().toStdString());
        mEditor.SetEditorColors(QColor::fromRgb(0xE0E0E0), paper);
        TQNEditorSchemeColors colors;
        colors.GutterBackground = g.Back;
        colors.GutterForeground = QColor::fromRgb(0x808080);
        colors.GutterGradientStart = g.Start;
        colors.GutterGradientEnd = g.End;
        colors.FolderBarLines = QColor::fromRgb(0x8080FF);
        colors.CollapsedLine = QColor::fromRgb(0xFF0000);
        mEditor.SetSchemeColors(colors);
        // Grabbed from the viewport, so x 0 is the gutter's left edge.
        const QImage image = mEditor.viewport()->grab().toImage();

        // Below the text, left to right from the start colour to the end colour.
        const int y = image.height() - 3;
        for (const int x : {0, gutter / 2, gutter - 1})
            EXPECT_TRUE(PixelNear(image, x, y, Mix(g.Start, g.End, (x + 0.5) / gutter)));
        EXPECT_TRUE(PixelNear(image, gutter + 10, y, paper, 0));
        // The line numbers are still drawn on it.
        const int numberTop = mEditor.RowColumnToPixels({1, 1}).y();
        int inked = 0;
        for (int yy = numberTop; yy < numberTop + mEditor.LineHeight(); ++yy) {
            for (int x = 0; x < gutter / 2; ++x)
                inked += PixelNear(image, x, yy, Mix(g.Start, g.End, (x + 0.5) / gutter), 24) ? 0 : 1;
        }
        EXPECT_GT(inked, 0);

        // The folded header's last pixel row carries the collapsed-line colour across the text.
        const int below = mEditor.RowColumnToPixels({1, 2}).y() + mEditor.LineHeight() - 1;
        EXPECT_TRUE(PixelNear(image, gutter + 40, below, colors.CollapsedLine, 0));
        EXPECT_TRUE(PixelNear(image, image.width() - 30, below, colors.CollapsedLine, 0));
        // One row higher is still paper at this far-right spot, so the mark is one pixel row thick
        // there.
        EXPECT_TRUE(PixelNear(image, image.width() - 30, below - 1, paper, 0));
    }

    // Gradient colours equal to the gutter's: the flat gutter the control draws.
    TQNEditorSchemeColors flat;
    flat.GutterBackground = flat.GutterGradientStart = flat.GutterGradientEnd = QColor::fromRgb(0x336699);
    mEditor.SetSchemeColors(flat);
    const QImage image = mEditor.viewport()->grab().toImage();
    // With all three colours equal, even the bottom-left pixel must be exactly that colour.
    EXPECT_TRUE(PixelNear(image, 0, image.height() - 3, flat.GutterBackground, 0));
}

// Whatever puts the caret or a selection on a line hidden in folds opens those folds first and
// scrolls the caret into view; the folds it does not enter stay folded, a folded header the
// caret lands on too.
TEST_F(CodeEditor, TheCaretPutIntoFoldsOpensThemAndNoOthers)
{
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << (i == 107 ? QStringLiteral("  needle") : QStringLiteral("line %1").arg(i));
    mEditor.SetText(lines.join(QLatin1Char('\n')));
    mEditor.SetCodeFolding(true);
    // 100..130 holds 105..110 (the needle's) and 115..120; 200..210 lies apart.
    const int headers[] = {100, 105, 115, 200};
    QObject::connect(&mEditor, &TQNCodeEditor::FoldRangesWanted,
                     [](TQNFoldRangeList& Ranges, const TQNLinesToScan&, int, int) {
                         for (const auto& [start, stop] : {std::pair{100, 130}, {105, 110}, {115, 120}, {200, 210}}) {
                             Ranges.StartFoldRange(start, 1);
                             Ranges.StopFoldRange(stop, 1);
                         }
                     });
    mEditor.ResetFoldRanges();
    // Takes 1-based editor lines and converts them to Scintilla's 0-based ones.
    const auto send = [this](unsigned Message, long Line, long Value = 0) {
        return mEditor.SendScintilla(Message, static_cast<unsigned long>(Line - 1), Value);
    };
    const auto expanded = [&](int Header) { return send(QsciScintillaBase::SCI_GETFOLDEXPANDED, Header) != 0; };
    const auto shown = [&](int Line) { return send(QsciScintillaBase::SCI_GETLINEVISIBLE, Line) != 0; };
    const auto foldAll = [&] {
        mEditor.SetCaretXY({1, 1});
        for (const int header : headers)
            send(QsciScintillaBase::SCI_FOLDLINE, header, QsciScintillaBase::SC_FOLDACTION_CONTRACT);
        ASSERT_FALSE(shown(107));
    };

    const TQNBufferCoord inside{3, 107};
    // Column 9 is just past the last character of "  needle".
    const TQNBufferCoord insideEnd{9, 107};
    const struct {
        const char* Name;
        std::function<void()> Put;
    } rows[] = {
        {"caret", [&] { mEditor.SetCaretXY(inside); }},
        {"selection", [&] { mEditor.SetSelection(inside, insideEnd); }},
        {"selection from outside", [&] { mEditor.SetSelection(TQNBufferCoord(), insideEnd); }},
        {"search forward", [&] { mEditor.SearchFromCaret(QStringLiteral("needle"), 0); }},
        {"search backward",
         [&] {
             // Starts at the document's end, so a backward search can only reach the needle by
             // going up.
             mEditor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
             mEditor.SearchFromCaret(QStringLiteral("needle"), TQNSearchBackwards);
         }},
        {"search around the end",
         [&] {
             mEditor.SetCaretXY({1, 250});
             mEditor.SearchFromCaretWrapping(QStringLiteral("needle"), 0);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        foldAll();
        row.Put();
        EXPECT_EQ(mEditor.CaretXY().Line, 107);
        EXPECT_TRUE(shown(107));
        EXPECT_TRUE(expanded(100) && expanded(105));
        EXPECT_FALSE(expanded(115) || shown(117) || expanded(200) || shown(205)) << "folds not entered stay";
        // Rows on screen are display rows, which differ from document lines while folds hide
        // lines, so the caret's line is converted before it is compared with the first visible
        // row.
        const long caretRow = send(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, 107);
        const long topRow = mEditor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        EXPECT_GE(caretRow, topRow) << "the caret is on screen";
        EXPECT_LT(caretRow, topRow + mEditor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
        // Expanding everything resets the view; foldAll then starts the next row from the same
        // folds.
        mEditor.SendScintilla(QsciScintillaBase::SCI_FOLDALL,
                              static_cast<unsigned long>(QsciScintillaBase::SC_FOLDACTION_EXPAND));
    }

    foldAll();
    // A caret placed on a folded header itself leaves the fold below it shut.
    mEditor.SetCaretXY({3, 200});
    EXPECT_FALSE(expanded(200)) << "its header shows";
    EXPECT_FALSE(shown(205));
}

// A header that stops being one while folded opens; when it becomes one again, its mark says
// open, as its lines are.
TEST_F(CodeEditor, AFoldedHeaderThatComesBackIsShownOpen)
{
    mEditor.SetText(QStringLiteral("a\nfunction A()\n{\n  inside\n}\nb"));
    mEditor.SetCodeFolding(true);
    // A function folds while its header line ends in ")".
    QObject::connect(&mEditor, &TQNCodeEditor::FoldRangesWanted,
                     [](TQNFoldRangeList& Ranges, const TQNLinesToScan& Lines, int, int) {
                         if (Lines.Line(1).endsWith(QLatin1Char(')'))) {
                             Ranges.StartFoldRange(2, 1);
                             Ranges.StopFoldRange(5, 1);
                         }
                     });
    mEditor.ResetFoldRanges();
    const auto send = [this](unsigned Message, long Line) {
        return mEditor.SendScintilla(Message, static_cast<unsigned long>(Line - 1)) != 0;
    };
    mEditor.SendScintilla(QsciScintillaBase::SCI_FOLDLINE, 1UL, long(QsciScintillaBase::SC_FOLDACTION_CONTRACT));
    ASSERT_FALSE(send(QsciScintillaBase::SCI_GETLINEVISIBLE, 4));

    // Column 13 is the end of "function A()", so the inserted "Z" makes the header end in "Z" and
    // the rescan finds no fold.
    mEditor.ReplaceRange({13, 2}, {13, 2}, QStringLiteral("Z"));
    mEditor.ResetFoldRanges();
    EXPECT_TRUE(send(QsciScintillaBase::SCI_GETLINEVISIBLE, 4)) << "no header: its lines show";
    // Undo brings the ")" back, the fold is found again, and its mark must agree with its lines,
    // which are still shown.
    mEditor.undo();
    mEditor.ResetFoldRanges();
    EXPECT_TRUE(send(QsciScintillaBase::SCI_GETLINEVISIBLE, 4));
    EXPECT_TRUE(send(QsciScintillaBase::SCI_GETFOLDEXPANDED, 2)) << "the mark says open";
}

// Keys, undo and a fold click never leave the caret on a hidden line, where the next key would
// change text out of sight.
TEST_F(CodeEditor, KeysAndFoldClicksNeverLeaveTheCaretOnAHiddenLine)
{
    // Two folds: 2..5 and 7..10, the last line of the text inside the second.
    mEditor.SetText(QStringLiteral("a\nfunction A()\n{\n  inside\n}\nb\nfunction B()\n{\n  last\n}"));
    mEditor.SetCodeFolding(true);
    QObject::connect(&mEditor, &TQNCodeEditor::FoldRangesWanted,
                     [](TQNFoldRangeList& Ranges, const TQNLinesToScan&, int, int) {
                         for (const auto& [start, stop] : {std::pair{2, 5}, {7, 10}}) {
                             Ranges.StartFoldRange(start, 1);
                             Ranges.StopFoldRange(stop, 1);
                         }
                     });
    mEditor.ResetFoldRanges();
    // Takes a 1-based line and asks Scintilla with its 0-based number.
    const auto shown = [this](int Line) {
        return mEditor.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, static_cast<unsigned long>(Line - 1)) != 0;
    };
    const auto fold = [this](int Header) {
        mEditor.SendScintilla(QsciScintillaBase::SCI_FOLDLINE, static_cast<unsigned long>(Header - 1),
                              long(QsciScintillaBase::SC_FOLDACTION_CONTRACT));
    };
    // The fold margin's click, as the control gets it from the mouse.
    const auto clickFold = [this](int Header) {
        // Sends the position of the header line's start, no modifier keys and margin 2.
        emit mEditor.SCN_MARGINCLICK(
            int(mEditor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Header - 1))),
            0, 2);
    };

    // Ctrl+End into the folded last function opens it.
    mEditor.SetCaretXY({1, 1});
    fold(7);
    QTest::keyClick(&mEditor, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{2, 10}));
    EXPECT_TRUE(shown(10));

    // A fold clicked shut over the caret puts it at the end of the header, where typing shows.
    mEditor.SetCaretXY({4, 4});
    // {4, 4} lies inside "  inside", a line the click hides.
    clickFold(2);
    ASSERT_FALSE(shown(4));
    // "function A()" has 12 characters, so column 13 is its end.
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{13, 2}));
    QTest::keyClicks(&mEditor, QStringLiteral("Q"));
    EXPECT_EQ(mEditor.LineText(2), QStringLiteral("function A()Q"));
    EXPECT_EQ(mEditor.LineText(4), QStringLiteral("  inside"));
    EXPECT_FALSE(shown(4)) << "a fold the caret left stays shut";

    // A selection from a shown line into the fold is dropped, not left to be typed over.
    clickFold(2);
    mEditor.SetSelection({1, 1}, {1, 2});
    ASSERT_TRUE(shown(4));
    mEditor.SetSelection({5, 4}, {2, 6});
    clickFold(2);
    EXPECT_FALSE(mEditor.SelAvail());
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{2, 6}));

    // Undoing an edit made inside a fold since shut opens it.
    clickFold(2);
    mEditor.SetCaretXY({3, 4});
    QTest::keyClicks(&mEditor, QStringLiteral("X"));
    fold(2);
    mEditor.SetCaretXY({1, 1});
    QTest::keyClick(&mEditor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mEditor.LineText(4), QStringLiteral("  inside"));
    EXPECT_TRUE(shown(4));
}

namespace {

int MarginsWidth(TQNCodeEditor& Editor)
{
    // Sums the widths of margins 0 to 4, which the first-paint test treats as the space left of
    // the text.
    int width = 0;
    for (unsigned long margin = 0; margin < 5; ++margin)
        width += static_cast<int>(Editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, margin));
    return width;
}

} // namespace

// A new editor is filled and its caret placed before a layout gives it its size; a gutter for
// a long text in a large font is then wider than the whole control. What the first paint
// shows starts at the text's left edge right of the gutter, with the caret in view; a sideways
// scroll made once the editor is shown stays.
TEST(CodeEditorFirstPaint, ShowsTheTextRightOfTheGutterWithTheCaretInView)
{
    const QString longLine = QStringLiteral("x").repeated(300);
    const struct {
        const char* Name;
        TQNBufferCoord Caret;
    } cases[] = {
        {"caret at the start", {1, 1}},
        {"caret far right", {280, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // As on a tab page: a child the page's layout sizes once the page is shown.
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        // The page is the editor's parent, so destroying the page at the end of each iteration
        // destroys the editor too.
        auto& editor = *new TQNCodeEditor(&page);
        layout->addWidget(&editor);
        // A 16-point font and six-digit line numbers make the gutter wide: "\nshort\n" repeated
        // adds two line breaks each time, for 240 002 lines in all.
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(16);
        editor.SetEditorFont(font);
        editor.SetGutterShowLineNumbers(true);
        editor.SetCodeFolding(true);
        editor.SetText(QStringLiteral("first line\n") + longLine + QStringLiteral("\nshort\n").repeated(120000));
        editor.SetCaretXY(c.Caret);
        // Before the layout runs the viewport is still small, so the gutter already exceeds it;
        // this is the state the first paint must recover from.
        ASSERT_GT(MarginsWidth(editor), editor.viewport()->width()) << "the gutter fills the unsized control";

        page.resize(700, 400);
        page.show();
        QApplication::processEvents();
        const int textLeft = editor.RowColumnToPixels({1, 1}).x();
        const int caretX = editor.RowColumnToPixels(c.Caret).x();
        // Only with the caret at column 1 is the view expected unscrolled, so the text's left edge
        // lies at the margins' width plus Scintilla's left margin.
        if (c.Caret.Char == 1) {
            EXPECT_EQ(textLeft, MarginsWidth(editor) + editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT))
                << "the text starts right of the gutter";
        }
        // In both cases the caret's x must lie between the gutter and the viewport's right edge.
        EXPECT_GE(caretX, MarginsWidth(editor));
        EXPECT_LT(caretX, editor.viewport()->width());

        // Scrolled by the user: later paints keep it.
        editor.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 40UL);
        editor.viewport()->repaint();
        QApplication::processEvents();
        EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 40);
    }
}

TEST_F(CodeEditor, StylesFromTheHighlighterAndRestylesOnlyWhatChanged)
{
    TTestHighlighter h;
    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("abc KEY def\n");
    mEditor.SetText(QStringLiteral("ab <comment\nstill\nend> KEY ä x\n") + lines);
    mEditor.SetHighlighter(&h);
    mEditor.StyleAll();
    EXPECT_EQ(mEditor.HighlighterAttributeAt({4, 1}), h.mComment);
    EXPECT_EQ(mEditor.HighlighterAttributeAt({1, 2}), h.mComment);
    EXPECT_EQ(mEditor.HighlighterAttributeAt({4, 3}), h.mComment);
    EXPECT_EQ(mEditor.HighlighterAttributeAt({6, 3}), h.mKey);
    EXPECT_EQ(mEditor.HighlighterAttributeAt({1, 3}), h.mComment);
    EXPECT_EQ(mEditor.HighlighterAttributeAt({1, 1}), nullptr);
    // A two-byte character before the last token: styles still land on the right bytes.
    EXPECT_EQ(mEditor.HighlighterAttributeAt({12, 3}), nullptr);
    EXPECT_EQ(mEditor.HighlighterAttributeAt({5, 50}), h.mKey);

    // An edit that keeps the line's range restyles that line only.
    mEditor.ResetStyledLineCount();
    mEditor.ReplaceRange({1, 100}, {1, 100}, QStringLiteral("z"));
    mEditor.StyleAll();
    EXPECT_EQ(mEditor.StyledLineCount(), 1);

    // Closing the comment early restyles the following lines until the ranges agree again.
    mEditor.ResetStyledLineCount();
    mEditor.ReplaceRange({12, 1}, {12, 1}, QStringLiteral(">"));
    mEditor.StyleAll();
    EXPECT_EQ(mEditor.HighlighterAttributeAt({1, 2}), nullptr);
    EXPECT_EQ(mEditor.HighlighterAttributeAt({1, 3}), nullptr);
    EXPECT_LE(mEditor.StyledLineCount(), 4);

    // Attribute changes reach the control's styles.
    h.mKey->SetForeground(QColor(255, 0, 0));
    // Scintilla packs colours with red in the low byte, so pure red reads back from style 1 as
    // 0xFF.
    EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 1UL), 0xFF);
}

TEST_F(CodeEditor, EditsFarApartAreRestyledEachOnItsOwn)
{
    // A log: cut at the top while it grows at the bottom, then styled once.
    TTestHighlighter h;
    QString lines;
    for (int i = 0; i < 300; ++i)
        lines += QStringLiteral("abc KEY def\n");
    mEditor.SetText(lines);
    mEditor.SetHighlighter(&h);
    mEditor.StyleAll();
    mEditor.ResetStyledLineCount();
    // Deleting "ab" leaves "c KEY def", whose column 5 is still inside KEY.
    mEditor.ReplaceRange({1, 1}, {1, 3}, QString());
    // The text goes on the empty line after the last newline: "KEY <c" opens a comment that "c>"
    // closes, then "x KEY" follows.
    mEditor.ReplaceRange({1, mEditor.LineCount()}, {1, mEditor.LineCount()}, QStringLiteral("KEY <c\nc>\nx KEY\n"));
    mEditor.StyleAll();
    EXPECT_LE(mEditor.StyledLineCount(), 6) << "the lines between the two edits keep their styles";
    EXPECT_EQ(mEditor.HighlighterAttributeAt({5, 1}), h.mKey);
    EXPECT_EQ(mEditor.HighlighterAttributeAt({5, 150}), h.mKey);
    const int last = mEditor.LineCount();
    EXPECT_EQ(mEditor.HighlighterAttributeAt({1, last - 3}), h.mKey);
    EXPECT_EQ(mEditor.HighlighterAttributeAt({6, last - 3}), h.mComment);
    EXPECT_EQ(mEditor.HighlighterAttributeAt({1, last - 2}), h.mComment);
    EXPECT_EQ(mEditor.HighlighterAttributeAt({3, last - 1}), h.mKey);

    // Styling only the top after both edits leaves the bottom edit for later, still right.
    mEditor.ReplaceRange({1, 1}, {1, 2}, QString());
    mEditor.ReplaceRange({1, mEditor.LineCount()}, {1, mEditor.LineCount()}, QStringLiteral("<a\n"));
    mEditor.StyleThroughLine(3);
    mEditor.StyleAll();
    EXPECT_EQ(mEditor.HighlighterAttributeAt({1, mEditor.LineCount() - 1}), h.mComment);
    EXPECT_EQ(mEditor.HighlighterAttributeAt({5, 10}), h.mKey);
}

// A text of several hundred KB is styled in runs; the range values a highlighter gives may be
// any int, whether they fit a byte or not, also once the text has lines of both.
TEST_F(CodeEditor, LongTextsAreStyledRightWhateverTheRangeValues)
{
    QString text;
    for (int i = 0; i < 40000; ++i)
        text += i == 20000   ? QStringLiteral("abc <open\n")
                : i == 20100 ? QStringLiteral("x> KEY\n")
                             : QStringLiteral("abc KEY def\n");
    // 1 and 255 fit a byte, 256 and 70000 do not, and -3 is negative; each run replaces both the
    // text and the highlighter.
    for (const int range : {1, 255, 256, 70000, -3}) {
        SCOPED_TRACE(range);
        TTestHighlighter h;
        h.CommentRange = range;
        mEditor.SetText(text);
        mEditor.SetHighlighter(&h);
        mEditor.StyleAll();
        EXPECT_EQ(mEditor.HighlighterAttributeAt({5, 20000}), h.mKey);
        EXPECT_EQ(mEditor.HighlighterAttributeAt({5, 20001}), h.mComment);
        EXPECT_EQ(mEditor.HighlighterAttributeAt({5, 20100}), h.mComment);
        EXPECT_EQ(mEditor.HighlighterAttributeAt({4, 20101}), h.mKey);
        EXPECT_EQ(mEditor.HighlighterAttributeAt({5, 40000}), h.mKey);
        EXPECT_EQ(mEditor.HighlighterAttributeAt({1, 40000}), nullptr);

        // Closing the comment early restyles up to the line whose range is as before.
        mEditor.ResetStyledLineCount();
        mEditor.ReplaceRange({10, 20001}, {10, 20001}, QStringLiteral(">"));
        mEditor.StyleAll();
        EXPECT_EQ(mEditor.HighlighterAttributeAt({5, 20050}), h.mKey);
        EXPECT_LE(mEditor.StyledLineCount(), 110);
        EXPECT_EQ(mEditor.HighlighterAttributeAt({5, 30000}), h.mKey);
        // Detached before h goes out of scope at the end of the iteration.
        mEditor.SetHighlighter(nullptr);
    }
}

TEST_F(CodeEditor, AHighlighterDestroyedFirstIsDropped)
{
    auto h = std::make_unique<TTestHighlighter>();
    mEditor.SetText(QStringLiteral("KEY x\n<c>"));
    mEditor.SetHighlighter(h.get());
    mEditor.StyleAll();
    // Destroying the attached highlighter must make the editor drop it; the later edit and
    // StyleAll then work without it, so no attribute is reported.
    h.reset();
    EXPECT_EQ(mEditor.Highlighter(), nullptr);
    mEditor.ReplaceRange({1, 1}, {1, 1}, QStringLiteral("A"));
    mEditor.StyleAll();
    EXPECT_EQ(mEditor.HighlighterAttributeAt({1, 1}), nullptr);
}

// The font's style shows on all text, added to each token's own style; the tokens' styles
// used to replace it, so a styled font changed no pixel.
TEST_F(CodeEditor, TheFontsStyleIsAddedToEveryTokensStyle)
{
    TTestHighlighter h; // KEY bold, <comment> plain, the rest default text
    const QColor paper = QColor::fromRgb(0x202020);
    mEditor.SetEditorColors(QColor::fromRgb(0xE0E0E0), paper);
    mEditor.SetText(QStringLiteral("ab KEY <note>\nx        y"));
    mEditor.SetHighlighter(&h);
    mEditor.SetGutterShowLineNumbers(true);
    const QFont plain(QStringLiteral("DejaVu Sans Mono"), 12);
    mEditor.SetEditorFont(plain);
    const QImage plainImage = PaintedText(mEditor);
    // Pixels that are not the paper over the blanks between x and y, clear of both letters.
    const auto inkOverBlanks = [&](const QImage& Image) {
        // Columns 3 to 9 hold blanks only and keep a cell's distance from x at column 1 and y at
        // column 10, so any ink there is a line drawn under or through the text.
        const QPoint from = mEditor.RowColumnToPixels({3, 2});
        const QPoint to = mEditor.RowColumnToPixels({9, 2});
        int ink = 0;
        for (int y = from.y(); y < from.y() + mEditor.LineHeight(); ++y) {
            for (int x = from.x(); x < to.x(); ++x)
                ink += Image.pixelColor(x, y) != paper ? 1 : 0;
        }
        return ink;
    };
    // The plain font must paint nothing over the blanks, or the later comparison would prove
    // nothing.
    ASSERT_EQ(inkOverBlanks(plainImage), 0);
    const auto gutterStyle = [&] {
        const auto numbers = static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER);
        // Non-zero if the line-number style is bold, italic or underlined.
        return mEditor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, numbers) +
               mEditor.SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, numbers) +
               mEditor.SendScintilla(QsciScintillaBase::SCI_STYLEGETUNDERLINE, numbers);
    };

    for (const auto& c : FontStyleCases) {
        SCOPED_TRACE(c.Name);
        mEditor.SetEditorFont(WithFontStyle(plain, c.Bits));
        EXPECT_EQ(DrawnFontStyle(mEditor, {1, 1}), c.Bits) << "default text";
        // The keyword's own bold is combined with the font's bits rather than replaced by them.
        EXPECT_EQ(DrawnFontStyle(mEditor, {4, 1}), c.Bits | fbBold) << "the bold keyword stays bold";
        EXPECT_EQ(DrawnFontStyle(mEditor, {9, 1}), c.Bits) << "comment";
        EXPECT_EQ(DrawnFontStyle(mEditor, {5, 2}), c.Bits) << "blanks";
        EXPECT_EQ(gutterStyle(), 0) << "the line numbers keep the plain face";
        const QImage image = PaintedText(mEditor);
        EXPECT_NE(image, plainImage);
        // Only underline or strike-out can put ink over blanks; bold or italic alone must leave
        // the paper showing.
        EXPECT_EQ(inkOverBlanks(image) > 0, (c.Bits & (fbUnderline | fbStrikeOut)) != 0) << "a line through or under";

        // A token style changed later is added to the font's as well.
        h.mComment->SetStyle(fsItalic);
        EXPECT_EQ(DrawnFontStyle(mEditor, {9, 1}), c.Bits | fbItalic);
        // Resets the comment's style so the next case starts from plain tokens.
        h.mComment->SetStyle(fsNone);

        mEditor.SetEditorFont(plain);
        EXPECT_EQ(DrawnFontStyle(mEditor, {1, 1}), 0u);
        EXPECT_EQ(DrawnFontStyle(mEditor, {4, 1}), unsigned(fbBold));
        // Returning to the plain font must restore the first image pixel for pixel.
        EXPECT_EQ(PaintedText(mEditor), plainImage) << "the plain font brings the plain look back";
    }
}

// The control has no struck-out style: the mark over the text must cover what is typed at its
// start, in its middle, at its end and on new lines, and what undo brings back.
TEST_F(CodeEditor, AStruckOutFontStrikesTextTypedAnywhere)
{
    const QFont plain(QStringLiteral("DejaVu Sans Mono"), 12);
    // Lists "line:column" for each character not drawn struck out; an empty list means every
    // character is covered.
    const auto unstruck = [this] {
        QStringList found;
        for (int line = 1; line <= mEditor.LineCount(); ++line) {
            for (int column = 1; column <= mEditor.LineText(line).size(); ++column) {
                if (!(DrawnFontStyle(mEditor, {column, line}) & fbStrikeOut))
                    found << QStringLiteral("%1:%2").arg(line).arg(column);
            }
        }
        return found;
    };
    mEditor.SetEditorFont(WithFontStyle(plain, fbStrikeOut));
    mEditor.SetText(QStringLiteral("middle"));
    EXPECT_EQ(unstruck(), QStringList());
    const struct {
        const char* Name;
        std::function<void()> Edit;
    } edits[] = {
        {"at the start",
         [this] {
             mEditor.ReplaceRange({1, 1}, {1, 1}, QStringLiteral("start "));
         }},
        {"at the end",
         [this] {
             // "start middle" has 12 characters, so column 13 is its end.
             mEditor.ReplaceRange({13, 1}, {13, 1}, QStringLiteral(" end"));
         }},
        {"inside",
         [this] {
             mEditor.ReplaceRange({3, 1}, {3, 1}, QStringLiteral("in"));
         }},
        {"on new lines",
         [this] {
             // After the three edits the line reads "stinart middle end", 18 characters long, so
             // column 19 is its end.
             mEditor.ReplaceRange({19, 1}, {19, 1}, QStringLiteral("\nnext\nlast"));
         }},
        {"typed",
         [this] {
             mEditor.SetCaretXY({1, 1});
             QTest::keyClicks(&mEditor, QStringLiteral("key"));
         }},
        {"undone", [this] { mEditor.undo(); }},
        {"a new text", [this] { mEditor.SetText(QStringLiteral("new\ntext")); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.Name);
        e.Edit();
        EXPECT_EQ(unstruck(), QStringList());
    }
    // The last edit leaves "new\ntext", which the counts below rely on.
    EXPECT_EQ(mEditor.Lines(), (QStringList{QStringLiteral("new"), QStringLiteral("text")}));

    mEditor.SetEditorFont(plain);
    // With the plain font, none of the 7 characters is struck.
    EXPECT_EQ(unstruck().size(), 7);
    mEditor.ReplaceRange({1, 1}, {1, 1}, QStringLiteral("x"));
    EXPECT_EQ(unstruck().size(), 8) << "nothing is struck once the font is plain";
}

TEST_F(CodeEditor, HandlersChainAndCanTakeAKey)
{
    mEditor.SetText(QStringLiteral("abc"));
    mEditor.SetCaretXY({1, 1});
    std::vector<int> calls;
    // Add returns an id for Remove. Handlers run in the order added and get the key by reference.
    const int first = mEditor.KeyDownHandlers().Add([&](TQNCodeEditor&, int& Key, Qt::KeyboardModifiers) {
        calls.push_back(1);
        // Setting Key to 0 swallows the key: the later handler is not called and nothing is typed.
        if (Key == Qt::Key_Q)
            Key = 0;
    });
    const int second =
        mEditor.KeyDownHandlers().Add([&](TQNCodeEditor&, int&, Qt::KeyboardModifiers) { calls.push_back(2); });
    // Without Shift the key types a lowercase "x" at the caret, before "abc".
    QTest::keyClick(&mEditor, Qt::Key_X);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(mEditor.Text(), QStringLiteral("xabc"));
    calls.clear();
    QTest::keyClick(&mEditor, Qt::Key_Q);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    EXPECT_EQ(mEditor.Text(), QStringLiteral("xabc"));
    // Remove succeeds once; a second call with the same id reports false.
    EXPECT_TRUE(mEditor.KeyDownHandlers().Remove(first));
    EXPECT_FALSE(mEditor.KeyDownHandlers().Remove(first));
    calls.clear();
    QTest::keyClick(&mEditor, Qt::Key_Q);
    EXPECT_EQ(calls, (std::vector<int>{2}));
    // With the first handler gone, Q reaches the text and is typed after the x, where the caret
    // stands.
    EXPECT_EQ(mEditor.Text(), QStringLiteral("xqabc"));
    mEditor.KeyDownHandlers().Remove(second);

    std::vector<Qt::MouseButton> buttons;
    mEditor.MouseDownHandlers().Add(
        [&](TQNCodeEditor&, Qt::MouseButton B, Qt::KeyboardModifiers, const QPoint&) { buttons.push_back(B); });
    const QPoint p = mEditor.RowColumnToPixels({2, 1}) + QPoint(1, 2);
    QTest::mouseClick(mEditor.viewport(), Qt::LeftButton, Qt::ControlModifier, p);
    EXPECT_EQ(buttons, (std::vector<Qt::MouseButton>{Qt::LeftButton}));

    std::vector<TQNBufferCoord> hovered;
    mEditor.MouseCursorHandlers().Add([&](TQNCodeEditor&, const TQNBufferCoord& Pos, Qt::CursorShape& Cursor) {
        hovered.push_back(Pos);
        // The handler may set the cursor shape, which the viewport then shows.
        Cursor = Qt::PointingHandCursor;
    });
    QTest::mouseMove(mEditor.viewport(), mEditor.RowColumnToPixels({3, 1}) + QPoint(1, 2));
    ASSERT_FALSE(hovered.empty());
    EXPECT_EQ(hovered.back(), (TQNBufferCoord{3, 1}));
    EXPECT_EQ(mEditor.viewport()->cursor().shape(), Qt::PointingHandCursor);
    TQNBufferCoord pos;
    ASSERT_TRUE(mEditor.PixelsToRowColumn(p, pos));
    EXPECT_EQ(pos, (TQNBufferCoord{2, 1}));
    // A point far below the single line, near the bottom of the 400-pixel view, maps to no
    // position.
    EXPECT_FALSE(mEditor.PixelsToRowColumn(QPoint(5, 390), pos));
}

// A hover asks for the character under the mouse: the nearest caret place would make the
// blank right of a line's end its last character.
TEST_F(CodeEditor, PixelsToCharacterGivesTheCellUnderThePointOrNone)
{
    mEditor.SetText(QString::fromUtf8("ab\tcd;\nx\xF0\x9F\x98\x80y\n"));
    mEditor.SetGutterShowLineNumbers(true);
    const int lineHeight = mEditor.LineHeight();
    // A point Dx pixels right of the left edge of the cell at Pos, halfway down its row.
    const auto at = [&](const TQNBufferCoord& Pos, int Dx) {
        return mEditor.RowColumnToPixels(Pos) + QPoint(Dx, lineHeight / 2);
    };
    const auto cellWidth = [&](const TQNBufferCoord& Pos) {
        // The width of the cell at Pos, from its left edge to the next column's.
        return mEditor.RowColumnToPixels({Pos.Char + 1, Pos.Line}).x() - mEditor.RowColumnToPixels(Pos).x();
    };
    // Unless the tab is wider than two letters, the tab case would not exercise a wide cell.
    ASSERT_GT(cellWidth({3, 1}), 2 * cellWidth({1, 1})) << "the tab is wider than a letter";
    const struct {
        const char* Name;
        QPoint Point;
        std::optional<TQNBufferCoord> Character;
    } cases[] = {
        {"a letter", at({1, 1}, 1), TQNBufferCoord{1, 1}},
        {"the right end of a tab", at({3, 1}, cellWidth({3, 1}) - 1), TQNBufferCoord{3, 1}},
        {"the right half of the last character", at({6, 1}, cellWidth({6, 1}) - 1), TQNBufferCoord{6, 1}},
        {"right after the last character", at({7, 1}, 1), std::nullopt},
        {"far right of the line", QPoint(mEditor.viewport()->width() - 5, at({1, 1}, 0).y()), std::nullopt},
        {"a character of two UTF-16 units", at({2, 2}, 1), TQNBufferCoord{2, 2}},
        {"the character after it", at({4, 2}, 1), TQNBufferCoord{4, 2}},
        {"the empty last line", at({1, 3}, 1), std::nullopt},
        {"below the text", at({1, 3}, 0) + QPoint(1, 3 * lineHeight), std::nullopt},
        {"the gutter", QPoint(2, at({1, 1}, 0).y()), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TQNBufferCoord pos;
        std::optional<TQNBufferCoord> found;
        // pos is taken only when PixelsToCharacter reports success.
        if (mEditor.PixelsToCharacter(c.Point, pos))
            found = pos;
        EXPECT_EQ(found, c.Character);
    }
}

TEST_F(CodeEditor, PaintTransientAndGutterTextAreCalled)
{
    mEditor.SetText(QStringLiteral("a\nb\nc"));
    int afterPaints = 0;
    std::vector<int> gutterLines;
    const QObject listener; // goes before what the listeners write to
    // The connection is kept so it can be disconnected at the end; types other than ttAfter are
    // ignored.
    const QMetaObject::Connection paints =
        QObject::connect(&mEditor, &TQNCodeEditor::PaintTransient, &listener, [&](QPainter&, TQNTransientType Type) {
            if (Type == ttAfter)
                ++afterPaints;
        });
    mEditor.SetGutterTextWidth(30);
    QObject::connect(&mEditor, &TQNCodeEditor::GutterTextWanted, &listener, [&](int Line, QString& Text) {
        gutterLines.push_back(Line);
        Text = QString::number(Line * 10);
    });
    // Invalidating the gutter and repainting makes the editor ask for the texts again.
    mEditor.InvalidateGutter();
    mEditor.viewport()->repaint();
    QApplication::processEvents();
    EXPECT_TRUE(mEditor.isVisible());
    EXPECT_GT(afterPaints, 0);
    ASSERT_GE(gutterLines.size(), 3u);
    EXPECT_EQ(std::vector<int>(gutterLines.begin(), gutterLines.begin() + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(mEditor.GutterText(2), QStringLiteral("20"));
    QObject::disconnect(paints);
}

namespace {

// The gutter column (the control's first margin) of an editor as painted.
QImage GutterImage(TQNCodeEditor& Editor)
{
    // Margin 0's width bounds the grab, which runs from the viewport's top to its bottom.
    const int width = static_cast<int>(Editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL));
    return Editor.viewport()->grab(QRect(0, 0, width, Editor.viewport()->height())).toImage();
}

} // namespace

// The gutter texts look as the control draws a margin's text (the same font, colour, place
// and baseline, also with a larger font, extra ascent and zoom), and the control keeps none of
// them: the texts of a long text's last lines cost no memory for every line above them.
TEST(CodeEditorGutter, TextsLookAsTheControlsOwnAndAreKeptNowhere)
{
    QString text;
    for (int line = 1; line <= 30000; ++line)
        text += QStringLiteral("line %1\n").arg(line);
    // A PointSize of 0 keeps the system font's size; ExtraAscent and Zoom go straight to
    // Scintilla.
    const struct {
        const char* Name;
        int PointSize;
        int ExtraAscent;
        int Zoom;
    } cases[] = {
        {"default", 0, 0, 0},
        {"larger font, extra ascent", 15, 3, 0},
        {"zoomed", 11, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Ours: line numbers and a handler that marks every third line.
        TQNCodeEditor ours;
        // The control's: the same texts set as its margin texts.
        TQNCodeEditor controls;
        // Both editors get the same font, colours, extra ascent, zoom, text and size, so their
        // gutters can differ only in how the texts are drawn.
        for (TQNCodeEditor* editor : {&ours, &controls}) {
            QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            if (c.PointSize > 0)
                font.setPointSize(c.PointSize);
            editor->SetEditorFont(font);
            editor->SetEditorColors(QColor::fromRgb(0xE0E0E0), QColor::fromRgb(0x202020));
            TQNEditorSchemeColors colors;
            colors.GutterBackground = QColor::fromRgb(0x101840);
            colors.GutterForeground = QColor::fromRgb(0xC0C0A0);
            editor->SetSchemeColors(colors);
            editor->SendScintilla(QsciScintillaBase::SCI_SETEXTRAASCENT, static_cast<unsigned long>(c.ExtraAscent));
            editor->SendScintilla(QsciScintillaBase::SCI_SETZOOM, static_cast<unsigned long>(c.Zoom));
            editor->SetText(text);
            editor->resize(500, 300);
            editor->show();
        }
        ours.SetGutterShowLineNumbers(true);
        QObject::connect(&ours, &TQNCodeEditor::GutterTextWanted, [](int Line, QString& Text) {
            // Appends a star to every third line's text, after whatever text the editor passes in.
            if (Line % 3 == 0)
                Text += QLatin1Char('*');
        });
        ours.InvalidateGutter();
        // The control's margin gets the width ours chose for line numbers, so both gutters are
        // equally wide.
        controls.SetGutterTextWidth(static_cast<int>(ours.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL)));
        // Checked at the top and near the end of the 30 000 lines.
        for (const int top : {1, 29950}) {
            SCOPED_TRACE(top);
            for (TQNCodeEditor* editor : {&ours, &controls})
                editor->SetTopLine(top);
            // For each line in view, the control is handed the text ours shows, in the line-number
            // style, as its own margin text.
            for (int line = top; line <= std::min(top + 40, controls.LineCount()); ++line) {
                const QByteArray shown = ours.GutterText(line).toUtf8();
                controls.SendScintilla(QsciScintillaBase::SCI_MARGINSETTEXT, static_cast<unsigned long>(line - 1),
                                       shown.constData());
                controls.SendScintilla(QsciScintillaBase::SCI_MARGINSETSTYLE, static_cast<unsigned long>(line - 1),
                                       long(QsciScintillaBase::STYLE_LINENUMBER));
            }
            QApplication::processEvents();
            const QImage painted = GutterImage(ours);
            // The two gutters must match pixel for pixel.
            EXPECT_EQ(painted, GutterImage(controls));
            int inked = 0;
            // Along the row through the middle of the top line, pixels other than the gutter
            // background show that something was drawn.
            for (int x = 0; x < painted.width(); ++x)
                inked += painted.pixelColor(x, ours.RowColumnToPixels({1, top}).y() + ours.LineHeight() / 2) !=
                         QColor::fromRgb(0x101840);
            EXPECT_GT(inked, 0) << "the top line's number is drawn";
        }
        // Line 29950, shown last, has no text of the control's.
        EXPECT_EQ(ours.SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, 29949UL, static_cast<void*>(nullptr)), 0);
    }
}

namespace {

// Writes one entry per plug-in call into a log owned by the caller, including "gone" from its
// destructor, so a test sees the order of the calls and when the plug-in is destroyed. The log
// must outlive the plug-in.
class TRecordingPlugin : public TQNEditorPlugin {
public:
    explicit TRecordingPlugin(std::vector<QString>& Log) : mLog(Log) {}
    ~TRecordingPlugin() override { mLog.push_back(QStringLiteral("gone")); }

protected:
    void AfterPaint(QPainter&, const QRect&, int FirstLine, int LastLine) override
    {
        mLog.push_back(QStringLiteral("paint %1-%2").arg(FirstLine).arg(LastLine));
    }
    void LinesInserted(int FirstLine, int Count) override
    {
        mLog.push_back(QStringLiteral("inserted %1+%2").arg(FirstLine).arg(Count));
    }
    void LinesDeleted(int FirstLine, int Count) override
    {
        mLog.push_back(QStringLiteral("deleted %1+%2").arg(FirstLine).arg(Count));
    }
    void LinePut(int Line) override { mLog.push_back(QStringLiteral("put %1").arg(Line)); }

private:
    std::vector<QString>& mLog;
};

} // namespace

TEST(CodeEditorPlugins, AreToldOfEditsAndPaintsAndGoWithTheEditor)
{
    std::vector<QString> log;
    {
        TQNCodeEditor editor;
        editor.resize(400, 300);
        editor.SetText(QStringLiteral("a\nb\nc"));
        // AddPlugin takes the plug-in and hands back a pointer whose Editor() is the editor it was
        // added to.
        TQNEditorPlugin* plugin = editor.AddPlugin(std::make_unique<TRecordingPlugin>(log));
        EXPECT_EQ(plugin->Editor(), &editor);
        // Inserting two line breaks after "a" adds two lines; the log shows the line-count change
        // before the changed line.
        editor.ReplaceRange({2, 1}, {2, 1}, QStringLiteral("\nx\ny"));
        editor.ReplaceRange({1, 2}, {1, 4}, QString());
        EXPECT_EQ(log, (std::vector<QString>{"inserted 2+2", "put 1", "deleted 3+2", "put 2"}));
        log.clear();
        editor.show();
        editor.viewport()->repaint();
        QApplication::processEvents();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), QStringLiteral("paint 1-3"));
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<QString>{"gone"}));
}

namespace {

// Everything an editor tells of edits: plug-in calls, Changed and QsciScintilla's signals.
// It must outlive the editor, whose going the plug-in notes.
struct TEditTrace {
    void Attach(TQNCodeEditor& Editor)
    {
        // Hooks every channel into one log, a recording plug-in, the editor's Changed and
        // LinesMoved signals and QsciScintilla's textChanged and linesChanged, so the log holds
        // their combined order.
        Editor.AddPlugin(std::make_unique<TRecordingPlugin>(Log));
        QObject::connect(&Editor, &TQNCodeEditor::Changed, [this] { Log.push_back(QStringLiteral("change")); });
        QObject::connect(&Editor, &TQNCodeEditor::LinesMoved, [this](const TQNBufferCoord& At, int LinesAdded) {
            Log.push_back(QStringLiteral("moved %1:%2 %3").arg(At.Line).arg(At.Char).arg(LinesAdded));
        });
        QObject::connect(&Editor, &QsciScintilla::textChanged, [this] { Log.push_back(QStringLiteral("text")); });
        QObject::connect(&Editor, &QsciScintilla::linesChanged, [this] { Log.push_back(QStringLiteral("lines")); });
    }
    std::vector<QString> Log;
};

} // namespace

// Edits the editor makes or gets as keys run with only Scintilla's before-change notes (see
// the editor's header); what it tells of them must be what an edit made behind its back (with
// every notification) tells, also where line ends merge or one step is several changes.
TEST(CodeEditorEdits, BatchedEditsTellWhatSingleNotificationsTell)
{
    using TEdit = std::function<void(TQNCodeEditor&)>;
    // Builds an edit that sends one Scintilla message directly, passing a text argument only when
    // one is given.
    const auto raw = [](unsigned long Message, unsigned long WParam = 0, const char* Text = nullptr) {
        return
            [=](TQNCodeEditor& E) { Text ? E.SendScintilla(Message, WParam, Text) : E.SendScintilla(Message, WParam); };
    };
    const auto select = [](TQNBufferCoord From, TQNBufferCoord To) {
        return [=](TQNCodeEditor& E) { E.SetSelection(From, To); };
    };
    struct TCase {
        const char* Name;
        const char* Text;
        std::vector<TEdit> Prepare; // run on both editors first, not traced
        TEdit Raw;                  // behind the editor's back
        TEdit Batched;              // through the editor
    };
    // Each case pairs a message sent straight to Scintilla with the editor call or key that should
    // make the same edit.
    const std::vector<TCase> cases = {
        {"a character",
         "ab\ncd",
         {select({2, 1}, {2, 1})},
         raw(QsciScintillaBase::SCI_REPLACESEL, 0, "x"),
         [](TQNCodeEditor& E) { E.SetSelText(QStringLiteral("x")); }},
        {"lines",
         "ab\ncd",
         {select({2, 1}, {2, 1})},
         raw(QsciScintillaBase::SCI_REPLACESEL, 0, "1\n2\n3"),
         [](TQNCodeEditor& E) {
             E.ReplaceRange({2, 1}, {2, 1}, QStringLiteral("1\n2\n3"));
         }},
        {"lines over lines",
         "ab\ncd\nef\ngh",
         {select({2, 1}, {2, 3})},
         raw(QsciScintillaBase::SCI_REPLACESEL, 0, "1\n2\n3\n4"),
         [](TQNCodeEditor& E) { E.SetSelText(QStringLiteral("1\n2\n3\n4")); }},
        {"a LF after a CR joins it",
         "a\rb",
         {select({2, 1}, {2, 1})},
         raw(QsciScintillaBase::SCI_REPLACESEL, 0, "\n"),
         [](TQNCodeEditor& E) {
             E.ReplaceRange({2, 1}, {2, 1}, QStringLiteral("\n"));
         }},
        {"a CR before a LF",
         "a\nb",
         {select({2, 1}, {2, 1})},
         raw(QsciScintillaBase::SCI_REPLACESEL, 0, "\r"),
         [](TQNCodeEditor& E) { E.insert(QStringLiteral("\r")); }},
        {"Backspace at a line start",
         "ab\ncd",
         {select({1, 2}, {1, 2})},
         raw(QsciScintillaBase::SCI_DELETEBACK),
         [](TQNCodeEditor& E) { QTest::keyClick(&E, Qt::Key_Backspace); }},
        {"a key over a selection",
         "ab\ncd\nef",
         {select({2, 1}, {2, 3})},
         raw(QsciScintillaBase::SCI_REPLACESEL, 0, "z"),
         [](TQNCodeEditor& E) { QTest::keyClick(&E, Qt::Key_Z); }},
        {"undo of several changes",
         "ab\ncd",
         {[](TQNCodeEditor& E) {
             // Two replacements in one undo block, so the undo under test reverses several changes
             // in one step.
             E.BeginUndoBlock();
             E.ReplaceRange({1, 1}, {3, 1}, QStringLiteral("x\ny"));
             E.ReplaceRange({1, 2}, {1, 2}, QStringLiteral("\n\n"));
             E.EndUndoBlock();
         }},
         raw(QsciScintillaBase::SCI_UNDO),
         [](TQNCodeEditor& E) { E.undo(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The traces are declared before the editors and so are destroyed after them, as the
        // plug-ins' destructors write to them.
        TEditTrace rawTrace;
        TEditTrace batchedTrace;
        TQNCodeEditor rawEditor;
        TQNCodeEditor batchedEditor;
        // Both editors get the same text and preparation before any trace is attached, so only the
        // edit under test is logged.
        for (TQNCodeEditor* editor : {&rawEditor, &batchedEditor}) {
            editor->SetText(QString::fromLatin1(c.Text));
            for (const TEdit& step : c.Prepare)
                step(*editor);
        }
        rawTrace.Attach(rawEditor);
        batchedTrace.Attach(batchedEditor);
        c.Raw(rawEditor);
        c.Batched(batchedEditor);
        EXPECT_EQ(batchedEditor.Text(), rawEditor.Text());
        // The raw log must not be empty, or two empty logs would compare equal and prove nothing.
        EXPECT_FALSE(rawTrace.Log.empty());
        EXPECT_EQ(batchedTrace.Log, rawTrace.Log);
    }
}

// Changed comes once the editor has done its own work on an edit: the plug-ins have been told,
// the fold scan waits for the user's pause and the text's version has moved on. An edit that
// moves lines says so first, with where it began.
TEST(CodeEditorEdits, ChangedComesAfterTheEditorsOwnWork)
{
    std::vector<QString> log;
    TQNCodeEditor editor;
    editor.SetText(QStringLiteral("a\nb"));
    editor.SetCodeFolding(true);
    editor.AddPlugin(std::make_unique<TRecordingPlugin>(log));
    QObject::connect(&editor, &TQNCodeEditor::LinesMoved, [&](const TQNBufferCoord& At, int LinesAdded) {
        log.push_back(QStringLiteral("moved %1:%2 %3").arg(At.Line).arg(At.Char).arg(LinesAdded));
    });
    // Read before the edit; the Changed handler reads the version and the pending fold scan at the
    // moment it runs.
    const quint64 versionBefore = editor.TextVersion();
    bool bScanWaiting = false;
    quint64 versionSeen = 0;
    QObject::connect(&editor, &TQNCodeEditor::Changed, [&] {
        log.push_back(QStringLiteral("change"));
        bScanWaiting = editor.FoldScanPending();
        versionSeen = editor.TextVersion();
    });
    editor.ReplaceRange({1, 2}, {1, 2}, QStringLiteral("x\ny"));
    EXPECT_EQ(log, (std::vector<QString>{"inserted 3+1", "put 2", "moved 2:1 1", "change"}));
    EXPECT_TRUE(bScanWaiting);
    EXPECT_GT(versionSeen, versionBefore);
    log.clear();
    editor.ReplaceRange({2, 1}, {1, 3}, QString()); // "a\nx\nyb" to "ayb"
    EXPECT_EQ(log, (std::vector<QString>{"deleted 2+2", "put 1", "moved 1:2 -2", "change"}));
}
