// Every way the main window puts the caret or a selection into a folded function opens the fold
// and scrolls the caret into view, so the next key changes text the user sees.
#include "ActiveWindow.h"
#include "GameFolder.h"
#include "IndexingDone.h"
#include "QNCodeEditor.h"
#include "QNDocumentManager.h"
#include "QNEditorCodeSearch.h"
#include "QNMainBuildController.h"
#include "QNMainFindReferences.h"
#include "QNMethodNavigatorComboBox.h"
#include "QNModalRunner.h"
#include "QNPrompt.h"
#include "uFraBuildOutput.h"
#include "uFrmFindReferences.h"
#include "uFrmMain.h"
#include "uFrmSymbolPicker.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Sci = QsciScintillaBase;

// The modifier on a line of its own starts the fold, so the function's name is hidden too.
const char* const FoldsScript = "class Folds extends Object;\n"
                                "%1"
                                "var int Count;\n"
                                "\n"
                                "function Visible()\n"
                                "{\n"
                                "    Count = 1;\n"
                                "    Folded();\n"
                                "}\n"
                                "\n"
                                "simulated\n"
                                "function Folded()\n"
                                "{\n"
                                "    local int Hidden;\n"
                                "    local int Spare;\n"
                                "    Hidden = Count;\n"
                                "    Count = Hidden;\n"
                                "}\n"
                                "\n"
                                "function After()\n"
                                "{\n"
                                "    Count = 2;\n"
                                "}\n";

class JumpsIntoFolds : public ::testing::Test {
protected:
    JumpsIntoFolds()
    {
        QString padding;
        for (int i = 0; i < 80; ++i)
            padding += QStringLiteral("// padding %1\n").arg(i);
        // mText is the same text that is written to disk, which is why positions that At() finds
        // in it match the editor's buffer.
        mText = QString::fromLatin1(FoldsScript).arg(padding);
        mGame.WriteIni({QStringLiteral("Core"), QStringLiteral("MyMod")});
        mGame.WritePackage(QStringLiteral("Core"), QStringLiteral("Object"));
        mGame.Write(QStringLiteral("MyMod/Classes/Folds.uc"), mText.toLatin1());
        mScript = mGame.Path(QStringLiteral("MyMod/Classes/Folds.uc"));
    }

    TQNCodeEditor* Editor() const { return mWindow->DocumentManager()->ActiveEditor(); }
    // Scintilla counts lines from 0, so callers pass a 1-based line minus one.
    long Send(unsigned Message, long WParam = 0, long LParam = 0) const
    {
        return Editor()->SendScintilla(Message, static_cast<unsigned long>(WParam), LParam);
    }
    // findChild returns null when no action has that object name; callers use the result without
    // checking it.
    QAction* Action(const char* Name) const { return mWindow->findChild<QAction*>(QString::fromLatin1(Name)); }
    // The place of the "|" in a snippet that occurs once in the text (its start without one).
    TQNBufferCoord At(const QString& Snippet) const
    {
        QString plain = Snippet;
        const qsizetype bar = std::max<qsizetype>(0, plain.indexOf(QLatin1Char('|')));
        plain.remove(QLatin1Char('|'));
        const qsizetype at = mText.indexOf(plain);
        EXPECT_GE(at, 0) << plain.toStdString();
        EXPECT_EQ(mText.indexOf(plain, at + 1), -1) << plain.toStdString();
        const QString before = mText.left(at + bar);
        return {int(before.size() - before.lastIndexOf(QLatin1Char('\n'))), int(before.count(QLatin1Char('\n'))) + 1};
    }
    int LineOf(const QString& Snippet) const { return At(Snippet).Line; }
    void PutCaret(const QString& Snippet) { Editor()->SetCaretXY(At(Snippet)); }
    // Selects the word that starts a snippet, as a double-click would.
    void SelectWord(const QString& Snippet)
    {
        const TQNBufferCoord at = At(Snippet);
        // The selection ends at the snippet's first space, so "Count = 1;" selects just "Count".
        Editor()->SetSelection(at, {at.Char + int(Snippet.indexOf(QLatin1Char(' '))), at.Line});
        QApplication::processEvents();
    }
    void FindInFile(const QString& Text, Qt::KeyboardModifiers Modifiers)
    {
        // The loop hides the search bar before each row, so this toggle opens it. Shift with
        // Return searches backwards, as the "Previous" row relies on.
        mWindow->DocumentManager()->ToggleSearchForActiveDocument();
        QLineEdit* edit = mWindow->findChild<QLineEdit*>(QStringLiteral("edtCodeSearch"));
        edit->setText(Text);
        QTest::keyClick(edit, Qt::Key_Return, Modifiers);
    }

    TGameFolder mGame;
    QString mText;
    QString mScript;
    // Declared last, so it is destroyed first, before mGame and its files.
    std::unique_ptr<TfrmMain> mWindow;
};

} // namespace

TEST_F(JumpsIntoFolds, EveryEntranceOpensTheFoldItPutsTheCaretInAndShowsTheCaret)
{
    mWindow = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-root=") + mGame.Root(), mScript});
    // Must come before ShowActiveWindow, because the indexer's reports are posted events that the
    // wait has to catch as the window takes them.
    ASSERT_TRUE(WaitForIndexingDoneReport(*mWindow));
    ASSERT_TRUE(ShowActiveWindow(*mWindow));
    // Any prompt becomes a test failure and is answered with Ok, so no modal box blocks the run.
    const TQNScopedPromptHandler prompts([](TQNPromptKind, const QString& Text, unsigned) {
        ADD_FAILURE() << Text.toStdString();
        return pbOk;
    });
    TQNDocumentManager& documents = *mWindow->DocumentManager();
    // Fold regions are filled in after the window opens; without this wait, the header check in
    // the loop could run on an unparsed text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Editor()->FoldRegions().empty(); })) << "the text is parsed for folds";
    const int header = LineOf(QStringLiteral("simulated"));
    const int name = LineOf(QStringLiteral("function Folded()"));
    const int local = LineOf(QStringLiteral("local int Hidden;"));
    const int use = LineOf(QStringLiteral("Hidden = Count;"));
    const int spare = LineOf(QStringLiteral("local int Spare;"));
    const int last = LineOf(QStringLiteral("Count = Hidden;"));

    // Prepare runs with every fold open, so it can place the caret or build history freely. Then
    // the loop folds the function, and Enter is the entrance under test, which must land on Line.
    const struct {
        const char* Name;
        int Line;                      // where the caret lands
        std::function<void()> Prepare; // while the function is unfolded
        std::function<void()> Enter;
    } rows[] = {
        {"find bar, Next", local, nullptr, [&] { FindInFile(QStringLiteral("Hidden"), Qt::NoModifier); }},
        {"find bar, Previous", last, [&] { QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier); },
         [&] { FindInFile(QStringLiteral("Hidden"), Qt::ShiftModifier); }},
        {"find bar, Next wrapping around", local, [&] { PutCaret(QStringLiteral("Count = 2;")); },
         [&] { FindInFile(QStringLiteral("Hidden"), Qt::NoModifier); }},
        {"F3", use, [&] { SelectWord(QStringLiteral("Count = 1;")); }, [&] { QTest::keyClick(Editor(), Qt::Key_F3); }},
        {"Shift+F3", last, [&] { SelectWord(QStringLiteral("Count = 2;")); },
         [&] { QTest::keyClick(Editor(), Qt::Key_F3, Qt::ShiftModifier); }},
        {"go to declaration", name, [&] { PutCaret(QStringLiteral("Folded();")); },
         [&] { Action("actNavigateGoToDeclaration")->trigger(); }},
        {"Ctrl+click", name, [&] { PutCaret(QStringLiteral("Folded();")); },
         [&] {
             // The offset moves the click inside the first character's cell of the visible
             // "Folded();" in Visible(). The jump is awaited because the loop's checks follow it
             // at once.
             const QPoint point = Editor()->RowColumnToPixels(At(QStringLiteral("Folded();"))) + QPoint(2, 2);
             QTest::mouseClick(Editor()->viewport(), Qt::LeftButton, Qt::ControlModifier, point);
             EXPECT_TRUE(QTest::qWaitFor([&] { return Editor()->CaretXY().Line == name; }, 3000));
         }},
        {"Back", use,
         [&] {
             documents.GoToActiveLocationWithHistory(use, 5);
             documents.GoToActiveLocationWithHistory(1, 1);
         },
         [&] { Action("actNavigateBack")->trigger(); }},
        {"Forward", use,
         [&] {
             // After Back, the next entry forward is the use line.
             documents.GoToActiveLocationWithHistory(use, 5);
             Action("actNavigateBack")->trigger();
         },
         [&] { Action("actNavigateForward")->trigger(); }},
        {"method navigator", name, nullptr,
         [&] {
             // An ASSERT inside a lambda only leaves the lambda; the loop's checks then still run
             // and report the row.
             TQNMethodNavigatorComboBox* box = mWindow->MethodNavigatorComboBox();
             box->lineEdit()->setFocus();
             ASSERT_TRUE(QTest::qWaitFor([&] { return box->HasFocusWithin(); }));
             QTest::keyClicks(box->lineEdit(), QStringLiteral("folded"));
             QTest::keyClick(box->view(), Qt::Key_Return);
         }},
        {"Check Results double-click", spare, [&] { Action("actCheckScript")->trigger(); },
         [&] {
             // The row expects the check to list an entry that starts with the Spare line's number
             // and a colon. If several match, the last one becomes current. The double-click
             // signal is emitted directly rather than through a mouse click.
             QListWidget* list = mWindow->BuildController()->CheckResultsList();
             for (int row = 0; row < list->count(); ++row)
                 if (list->item(row)->text().startsWith(QStringLiteral("%1:").arg(spare)))
                     list->setCurrentRow(row);
             ASSERT_GE(list->currentRow(), 0);
             emit list->itemDoubleClicked(list->currentItem());
         }},
        {"Build Output double-click", last, nullptr,
         [&] {
             // The appended line uses the compiler's "path(line) : Error" form. The caret goes to
             // row LineCount() - 1, the row the row expects that text on, before the double-click
             // handler is called directly.
             TfraBuildOutput* output = mWindow->BuildController()->BuildOutputFrame();
             output->AppendLine(QStringLiteral("%1(%2) : Error, Bad expression").arg(mScript).arg(last));
             output->Editor()->SetCaretXY({1, output->Editor()->LineCount() - 1});
             output->synOutputDblClick();
         }},
        {"Find References result", use, [&] { PutCaret(QStringLiteral("int |Count;")); },
         [&] {
             // The caret is on the declaration of Count, so the results include "Hidden = Count".
             // The form is hidden so it does not hold the keys during the next row.
             Action("actNavigateFindReferences")->trigger();
             TfrmFindReferences* results = mWindow->FindReferences()->FindReferencesForm();
             ASSERT_NE(results, nullptr);
             results->SearchEdit()->setText(QStringLiteral("Hidden = Count"));
             results->FindSearchMatch(false);
             results->AcceptCurrentReference();
             results->hide();
         }},
        {"Go to Symbol", name, nullptr,
         [&] {
             // Any dialog other than the symbol picker is rejected; the picker returns its own
             // result after accepting the symbol it filtered to.
             const TQNScopedModalRunner runner([](QDialog& Dialog) {
                 auto* picker = qobject_cast<TfrmSymbolPicker*>(&Dialog);
                 if (!picker)
                     return int(QDialog::Rejected);
                 picker->SearchEdit()->setText(QStringLiteral("function folded"));
                 picker->AcceptCurrentSymbol();
                 return Dialog.result();
             });
             Action("actNavigateGoToSymbol")->trigger();
         }},
    };
    // Each row starts from the same state: no search bar, every fold open, the keys in the editor,
    // and the caret at 1,1. The fold is closed only after Prepare, and the hidden target line
    // proves that the entrance itself must open it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        documents.CodeSearch()->Hide();
        Send(Sci::SCI_FOLDALL, Sci::SC_FOLDACTION_EXPAND);
        Editor()->setFocus();
        Editor()->SetCaretXY({1, 1});
        if (row.Prepare)
            row.Prepare();
        QApplication::processEvents();
        ASSERT_NE(Send(Sci::SCI_GETFOLDLEVEL, header - 1) & Sci::SC_FOLDLEVELHEADERFLAG, 0) << "the function folds";
        Send(Sci::SCI_FOLDLINE, header - 1, Sci::SC_FOLDACTION_CONTRACT);
        ASSERT_FALSE(Send(Sci::SCI_GETLINEVISIBLE, row.Line - 1));

        row.Enter();
        QApplication::processEvents();
        TQNCodeEditor* editor = Editor();
        EXPECT_EQ(editor->CaretXY().Line, row.Line);
        EXPECT_TRUE(Send(Sci::SCI_GETFOLDEXPANDED, header - 1)) << "the fold opened";
        EXPECT_TRUE(Send(Sci::SCI_GETLINEVISIBLE, row.Line - 1));
        // This maps the caret's document line to a display row. The row counts as on screen when
        // it is in [first visible row, first visible row + rows on screen).
        const long caretRow = Send(Sci::SCI_VISIBLEFROMDOCLINE, editor->CaretXY().Line - 1);
        const long topRow = Send(Sci::SCI_GETFIRSTVISIBLELINE);
        EXPECT_GE(caretRow, topRow) << "the caret is on screen";
        EXPECT_LT(caretRow, topRow + Send(Sci::SCI_LINESONSCREEN));
    }
}
