/*
 * Google Test cases that drive a TQNCompletionProposal attached to a shown TQNCodeEditor with
 * simulated Qt key and mouse events, then check both the editor text and the proposal's state. The
 * fixture wires every proposal callback to members that record executions, selection changes and
 * completions, and fills the rows inside OnExecute. The cases cover filtering by the word before
 * the caret, keyboard navigation and completion as one undo step, and end characters. They also
 * cover the conditions that close the window, custom painting and hints, and detaching editors.
 */
#include "QNCodeEditor.h"
#include "QNCompletionProposal.h"

#include "QNAnnotatedText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace {

// An editor with a proposal whose OnExecute offers a fixed list.
class CompletionProposal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The editor is shown before use so that viewport-to-global mapping and line heights are
        // real; the first test compares the popup's position against them.
        mEditor.resize(600, 300);
        mEditor.show();
        mProposal.AddEditor(&mEditor);
        // The Tab, Enter and end-character cases below depend on these options being set here.
        mProposal.SetOptions(scoLimitToMatchedText | scoUseInsertList | scoEndCharCompletion | scoCompleteWithTab |
                             scoCompleteWithEnter);
        // Both lists are refilled on every execution; the rows are matched by index, so row 1
        // "function  Beta()" inserts "Beta()". Only ctCode allows the window, which the ctHint
        // case relies on.
        mProposal.SetOnExecute([this](TQNCompletionType Kind, QString& Input, bool& bCanExecute) {
            ++mExecutes;
            mExecuteInput = Input;
            bCanExecute = Kind == ctCode;
            mProposal.ItemList() = {"var  Alpha", "function  Beta()", "var  beta2", "class  Gamma"};
            mProposal.InsertList() = {"Alpha", "Beta()", "beta2", "Gamma"};
        });
        mProposal.SetOnChange([this](int Index) { mChanges << Index; });
        mProposal.SetOnAfterCodeCompletion([this](const QString& Value, int Index, QChar EndChar) {
            // Records Value@Index followed by the end character if there is one, e.g. "Beta()@1"
            // after Enter or "Alpha@0." after a period.
            mCompleted << QStringLiteral("%1@%2%3").arg(Value).arg(Index).arg(EndChar.isNull() ? QString()
                                                                                               : QString(EndChar));
        });
    }

    // Sets the text with a "|" caret marker.
    void SetText(QString Text)
    {
        // The "|" marker is removed from the text, and its position gives the caret; SetCaretXY
        // takes column first, then line.
        const TQNAnnotatedText text(Text);
        mEditor.SetText(text.Text);
        mEditor.SetCaretXY({text.Column(), text.Line()});
    }
    void Key(int KeyCode, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&mEditor, static_cast<Qt::Key>(KeyCode), Modifiers);
        // Flushes queued events so refiltering, resizing and hiding have happened before the
        // caller asserts.
        QApplication::processEvents();
    }
    void Type(const QString& Text)
    {
        QTest::keyClicks(&mEditor, Text);
        QApplication::processEvents();
    }
    // Maps each visible row through PhysicalIndex back to ItemList, giving the shown texts in
    // display order.
    QStringList Rows() const
    {
        QStringList rows;
        for (int row = 0; row < mProposal.FilteredCount(); ++row)
            rows << mProposal.ItemList().at(mProposal.PhysicalIndex(row));
        return rows;
    }

    TQNCodeEditor mEditor;
    TQNCompletionProposal mProposal;
    int mExecutes = 0;
    QString mExecuteInput;
    QList<int> mChanges;
    QStringList mCompleted;
};

TEST_F(CompletionProposal, ShortcutOpensTheRowsMatchingTheWordBeforeTheCaret)
{
    SetText(QStringLiteral("x = be|;"));
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(mExecutes, 1);
    EXPECT_EQ(mExecuteInput, QStringLiteral("be"));
    // In "x = be;" the word "be" starts at column 5, counting from 1.
    EXPECT_EQ(mProposal.CompletionStart(), 5);
    ASSERT_TRUE(mProposal.Visible());
    EXPECT_EQ(Rows(), QStringList({"function  Beta()", "var  beta2"}));
    // The selection is reported as a physical index: the first filtered row, "function  Beta()",
    // is item 1.
    EXPECT_EQ(mProposal.SelectedIndex(), 1);
    EXPECT_EQ(mEditor.Text(), QStringLiteral("x = be;")) << "the shortcut types nothing";

    // The window sits under the word and never takes the focus.
    TQNCompletionProposalForm* form = mProposal.Form();
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(form->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(form->List()->focusPolicy(), Qt::NoFocus);
    const QPoint wordTop = mEditor.viewport()->mapToGlobal(mEditor.RowColumnToPixels({5, 1}));
    // The popup's top-left is the word's first column mapped to screen coordinates, one line
    // height lower.
    EXPECT_EQ(form->geometry().topLeft(), QPoint(wordTop.x(), wordTop.y() + mEditor.LineHeight()));
}

TEST_F(CompletionProposal, TypingRefiltersAndNoMatchOrLeavingTheWordCloses)
{
    SetText(QStringLiteral("x = |"));
    mProposal.Execute();
    ASSERT_TRUE(mProposal.Visible());
    EXPECT_EQ(mProposal.FilteredCount(), 4);
    // Matching ignores case, so "B" keeps both Beta() and beta2.
    Type(QStringLiteral("B"));
    EXPECT_EQ(Rows(), QStringList({"function  Beta()", "var  beta2"}));
    const int fullHeight = mProposal.Form()->height();
    Type(QStringLiteral("eta2"));
    EXPECT_EQ(Rows(), QStringList({"var  beta2"}));
    EXPECT_LT(mProposal.Form()->height(), fullHeight) << "the window shrinks to its rows";
    Type(QStringLiteral("x"));
    EXPECT_FALSE(mProposal.Visible()) << "no row left";

    SetText(QStringLiteral("x = al|"));
    mProposal.Execute();
    ASSERT_TRUE(mProposal.Visible());
    // "al" becomes "a", which only Alpha starts with. A second Backspace empties the word, and a
    // third deletes the space before it.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Rows(), QStringList({"var  Alpha"}));
    Key(Qt::Key_Backspace);
    EXPECT_EQ(mProposal.FilteredCount(), 4) << "nothing typed: every row";
    Key(Qt::Key_Backspace);
    EXPECT_FALSE(mProposal.Visible()) << "the caret left the word";
}

TEST_F(CompletionProposal, KeysMoveTheSelectionAndCompleteAsOneUndoStep)
{
    SetText(QStringLiteral("x = |;"));
    mProposal.Execute();
    // Clears whatever Execute recorded so that only the arrow-key changes are compared.
    mChanges.clear();
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    EXPECT_EQ(mChanges, QList<int>({1, 2, 1}));
    Key(Qt::Key_PageDown);
    // PageDown with four rows lands on the last one, index 3.
    EXPECT_EQ(mProposal.Position(), 3);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    // Two Ups from 3 select 1, so "Beta()" replaces the empty word.
    Key(Qt::Key_Return);
    EXPECT_FALSE(mProposal.Visible());
    EXPECT_EQ(mEditor.Text(), QStringLiteral("x = Beta();"));
    // "x = Beta()" has 10 characters, so the caret ends at column 11, just before ";".
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{11, 1}));
    EXPECT_EQ(mCompleted, QStringList({"Beta()@1"}));
    // A single undo removing the whole insertion shows that it was one undo step.
    mEditor.undo();
    EXPECT_EQ(mEditor.Text(), QStringLiteral("x = ;"));

    // The word typed so far is replaced, whatever its case; Tab completes too.
    SetText(QStringLiteral("x = GAM|"));
    mProposal.Execute();
    Key(Qt::Key_Tab);
    EXPECT_EQ(mEditor.Text(), QStringLiteral("x = Gamma"));

    // Escape closes without inserting.
    SetText(QStringLiteral("x = a|"));
    mProposal.Execute();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(mProposal.Visible());
    EXPECT_EQ(mEditor.Text(), QStringLiteral("x = a"));
}

TEST_F(CompletionProposal, AnEndCharacterCompletesAndIsThenTyped)
{
    SetText(QStringLiteral("x = alp|"));
    mProposal.Execute();
    // The period first completes "alp" to Alpha, then is typed after it.
    Key(Qt::Key_Period);
    EXPECT_EQ(mEditor.Text(), QStringLiteral("x = Alpha."));
    EXPECT_EQ(mCompleted, QStringList({"Alpha@0."}));
    EXPECT_FALSE(mProposal.Visible());
}

TEST_F(CompletionProposal, NothingToShowOrNotAllowedShowsNoWindow)
{
    // OnExecute still runs once even when no row matches "zz".
    SetText(QStringLiteral("x = zz|"));
    mProposal.Execute();
    EXPECT_EQ(mExecutes, 1);
    EXPECT_FALSE(mProposal.Visible());
    // With ctHint the callback clears bCanExecute, so an empty word that would match every row
    // still shows nothing.
    mProposal.SetDefaultType(ctHint);
    SetText(QStringLiteral("x = |"));
    mProposal.Execute();
    EXPECT_FALSE(mProposal.Visible());
}

TEST_F(CompletionProposal, AClickElsewhereOrAnotherLineCloses)
{
    SetText(QStringLiteral("x = |\nsecond line"));
    mProposal.Execute();
    ASSERT_TRUE(mProposal.Visible());
    // Ctrl+Down is not used by the list, so it moves on to the editor.
    Key(Qt::Key_Down, Qt::ControlModifier); // a key the list does not take still reaches the editor
    mEditor.SetCaretXY({1, 2});
    QApplication::processEvents();
    EXPECT_FALSE(mProposal.Visible());

    mEditor.SetCaretXY({5, 1});
    mProposal.Execute();
    ASSERT_TRUE(mProposal.Visible());
    QTest::mouseClick(mEditor.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_FALSE(mProposal.Visible());

    // A click on a row selects it and keeps the list; a double click completes it.
    mEditor.SetCaretXY({5, 1});
    mProposal.Execute();
    QListView* list = mProposal.Form()->List();
    // With nothing typed there is no filter, so visible row 2 is item 2, "var  beta2".
    const QRect third = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
    EXPECT_TRUE(mProposal.Visible());
    EXPECT_EQ(mProposal.SelectedIndex(), 2);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
    EXPECT_EQ(mEditor.LineText(1), QStringLiteral("x = beta2"));
}

TEST_F(CompletionProposal, FocusLossCloses)
{
    QWidget other;
    QLineEdit* edit = new QLineEdit(&other);
    other.show();
    SetText(QStringLiteral("x = |"));
    mEditor.activateWindow();
    mEditor.setFocus();
    mProposal.Execute();
    ASSERT_TRUE(mProposal.Visible());
    // The focus-out is sent directly, so the case does not depend on the window manager activating
    // the other window.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&mEditor, &focusOut);
    EXPECT_FALSE(mProposal.Visible());
    Q_UNUSED(edit);
}

TEST_F(CompletionProposal, RowsArePaintedAndHintedThroughTheEvents)
{
    QList<int> painted;
    mProposal.SetOnPaintItem([&painted](int Index, QPainter&, const QRect& Rect, bool, bool& bCustomDrawn) {
        painted << Index;
        // Only rows drawn 20 pixels high are marked as custom drawn, which ties painting to the
        // Look set below.
        bCustomDrawn = Rect.height() == 20;
    });
    mProposal.SetOnItemHint([](int Index) { return Index == 1 ? QStringLiteral("Beta <b>doc</b>") : QString(); });
    TQNCompletionProposalLook look = mProposal.Look();
    look.ItemHeight = 20;
    look.NbLinesInWindow = 3;
    mProposal.SetLook(look);
    SetText(QStringLiteral("x = |"));
    mProposal.Execute();
    TQNCompletionProposalForm* form = mProposal.Form();
    // Three rows of 20 pixels plus 2 for the border gives 62.
    EXPECT_EQ(form->height(), 3 * 20 + 2) << "three rows of 20 pixels and the border";
    // Renders the form offscreen so that OnPaintItem runs without a real expose.
    form->grab();
    EXPECT_TRUE(painted.contains(0));
    EXPECT_TRUE(painted.contains(2));
    QAbstractItemModel* model = form->List()->model();
    EXPECT_TRUE(model->data(model->index(0, 0), Qt::ToolTipRole).isNull());
    const QString tip = model->data(model->index(1, 0), Qt::ToolTipRole).toString();
    // Markup in a hint comes back escaped, so it shows as literal text.
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;doc&lt;/b&gt;"))) << "hints are plain text";
}

TEST_F(CompletionProposal, ARemovedOrDestroyedEditorIsForgotten)
{
    auto* second = new TQNCodeEditor;
    mProposal.AddEditor(second);
    EXPECT_EQ(mProposal.EditorCount(), 2);
    // The most recently added editor becomes the current one.
    EXPECT_EQ(mProposal.Editor(), second);
    // Destroying an editor removes it from the proposal without an explicit RemoveEditor call.
    delete second;
    EXPECT_EQ(mProposal.EditorCount(), 1);
    EXPECT_TRUE(mProposal.RemoveEditor(&mEditor));
    // Removing an editor that is no longer attached returns false.
    EXPECT_FALSE(mProposal.RemoveEditor(&mEditor));
    // Detaching also takes away the proposal's key handler, so the shortcut below reaches nothing.
    EXPECT_EQ(mEditor.KeyDownHandlers().Count(), 0);
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(mExecutes, 0);
}

} // namespace
