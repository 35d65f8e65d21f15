// Lookups made in one editor answer from the unsaved text of every other open editor: a jump
// lands where the other editor has the declaration now, and what exists only there is found.
#include "ActiveWindow.h"
#include "GameFolder.h"
#include "IndexingDone.h"
#include "QNCodeEditor.h"
#include "QNCompletionProposal.h"
#include "QNDocument.h"
#include "QNDocumentCodeInsight.h"
#include "QNDocumentManager.h"
#include "QNModalRunner.h"
#include "QNParameterHintWindow.h"
#include "QNPathKey.h"
#include "QNPrompt.h"
#include "uFrmMain.h"
#include "uFrmSymbolPicker.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const char* const HelperScript = "class Helper extends Object;\n"
                                 "\n"
                                 "var int Kept;\n"
                                 "// first note\n"
                                 "// second note\n"
                                 "\n"
                                 "function Target(int Amount)\n"
                                 "{\n"
                                 "    Kept = Amount;\n"
                                 "}\n";

// Calls of what Helper declares on disk and of what only an edit gives it.
const char* const CallerScript = "class Caller extends Object;\n"
                                 "\n"
                                 "var Helper H;\n"
                                 "\n"
                                 "function Run()\n"
                                 "{\n"
                                 "    H.Target(1);\n"
                                 "    H.Added(2);\n"
                                 "    H.Aimed(3);\n"
                                 "}\n";

// Fixture with Helper and Caller in MyMod. Every row changes Helper only in its open editor, never
// on disk.
class LookupsFromOpenEditors : public ::testing::Test {
protected:
    LookupsFromOpenEditors()
    {
        mGame.WriteIni({QStringLiteral("Core"), QStringLiteral("MyMod")});
        mGame.WritePackage(QStringLiteral("Core"), QStringLiteral("Object"));
        mGame.Write(QStringLiteral("MyMod/Classes/Helper.uc"), HelperScript);
        mGame.Write(QStringLiteral("MyMod/Classes/Caller.uc"), CallerScript);
        mHelper = mGame.Path(QStringLiteral("MyMod/Classes/Helper.uc"));
        mCaller = mGame.Path(QStringLiteral("MyMod/Classes/Caller.uc"));
    }

    TQNDocumentManager& Documents() const { return *mWindow->DocumentManager(); }
    // Null when no open document has this path's key.
    TQNDocument* Document(const QString& Path) const { return Documents().FindDocument(QNKeyPath(Path)); }
    TQNCodeEditor* CallerEditor() const { return Document(mCaller)->Editor(); }
    QAction* Action(const char* Name) const { return mWindow->findChild<QAction*>(QString::fromLatin1(Name)); }
    // Where a call in Caller names Function: the first character of the name.
    TQNBufferCoord CallOf(const QString& Function) const
    {
        const QStringList lines = CallerEditor()->Lines();
        for (int i = 0; i < lines.size(); ++i) {
            const qsizetype at = lines[i].indexOf(QStringLiteral("H.") + Function + QLatin1Char('('));
            if (at >= 0)
                return {int(at) + 3, i + 1};
        }
        ADD_FAILURE() << "no call of " << Function.toStdString();
        return {1, 1};
    }
    // The line of "function <Name>(" in the text Helper's editor holds; 0 when none.
    int HelperLineOf(const QString& Function) const
    {
        const QStringList lines = Document(mHelper)->Editor()->Lines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(QStringLiteral("function ") + Function + QLatin1Char('(')))
                return i + 1;
        return 0;
    }
    void ActivateCaller(const TQNBufferCoord& Caret)
    {
        Documents().OpenFileAt(QNKeyPath(mCaller));
        CallerEditor()->setFocus();
        CallerEditor()->SetCaretXY(Caret);
        QApplication::processEvents();
    }
    // Where the caret is after a jump: the active document's file and line.
    std::pair<QString, int> CaretPlace() const
    {
        // Compared with mHelper, so the document's name must be spelled exactly as mGame.Path
        // gives it.
        const TQNDocument* active = Documents().ActiveDocument();
        return {active->FileName(), active->Editor()->CaretXY().Line};
    }

    TGameFolder mGame;
    QString mHelper;
    QString mCaller;
    std::unique_ptr<TfrmMain> mWindow;
};

} // namespace

TEST_F(LookupsFromOpenEditors, EveryLookupAnswersFromTheUnsavedTextOfTheOtherEditor)
{
    mWindow = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-root=") + mGame.Root(), mHelper, mCaller});
    ASSERT_TRUE(WaitForIndexingDoneReport(*mWindow));
    ASSERT_TRUE(ShowActiveWindow(*mWindow));
    const TQNScopedPromptHandler prompts([](TQNPromptKind, const QString& Text, unsigned) {
        ADD_FAILURE() << Text.toStdString();
        return pbOk;
    });
    // Both files from the command line must be open, or every lookup below would be meaningless.
    ASSERT_NE(Document(mHelper), nullptr);
    ASSERT_NE(Document(mCaller), nullptr);

    const QString helperText = QString::fromLatin1(HelperScript);
    const struct {
        const char* Name;
        QString Text;     // what Helper's editor holds, unsaved
        QString Function; // looked up from its call in Caller
    } rows[] = {
        {"lines added above the target", QStringLiteral("// one\n// two\n// three\n") + helperText,
         QStringLiteral("Target")},
        {"lines deleted above the target",
         QString(helperText).remove(QStringLiteral("// first note\n// second note\n")), QStringLiteral("Target")},
        {"a function only in the other editor",
         helperText + QStringLiteral("\n/** Added later. */\nfunction Added(int Count)\n{\n}\n"),
         QStringLiteral("Added")},
        {"a function renamed there", QString(helperText).replace(QStringLiteral("Target"), QStringLiteral("Aimed")),
         QStringLiteral("Aimed")},
    };
    // Each jump starts from Caller and must land in Helper on the line its editor holds now, not
    // the line on disk.
    const struct {
        const char* Name;
        std::function<void(const QString& Function)> Jump;
    } jumps[] = {
        {"Ctrl+click",
         [&](const QString& Function) {
             ActivateCaller({1, 1});
             const QPoint point = CallerEditor()->RowColumnToPixels(CallOf(Function)) + QPoint(3, 3);
             QTest::mouseClick(CallerEditor()->viewport(), Qt::LeftButton, Qt::ControlModifier, point);
             // Waits until Caller stops being active, since the click's jump is not over when
             // mouseClick returns.
             EXPECT_TRUE(QTest::qWaitFor([&] { return Documents().ActiveDocument() != Document(mCaller); }, 2000));
         }},
        {"Go to Declaration",
         [&](const QString& Function) {
             ActivateCaller(CallOf(Function));
             Action("actNavigateGoToDeclaration")->trigger();
         }},
        {"Go to Symbol",
         [&](const QString& Function) {
             ActivateCaller({1, 1});
             int listed = 0;
             const TQNScopedModalRunner runner([&](QDialog& Dialog) {
                 auto* picker = qobject_cast<TfrmSymbolPicker*>(&Dialog);
                 if (!picker)
                     return int(QDialog::Rejected);
                 picker->SearchEdit()->setText(QStringLiteral("function ") + Function);
                 picker->UpdateFilter();
                 for (const TQNSymbolPickerItem* item : picker->FilteredItems())
                     if (item->Item->Name == Function)
                         listed = item->Item->Line;
                 picker->AcceptCurrentSymbol();
                 return Dialog.result();
             });
             Action("actNavigateGoToSymbol")->trigger();
             // Checks the line the picker lists as well as the landing, so a picker built from the
             // disk text fails even if the jump corrects itself.
             EXPECT_EQ(listed, HelperLineOf(Function)) << "the line the picker lists";
         }},
    };

    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Document(mHelper)->Editor()->SetText(row.Text);
        const int line = HelperLineOf(row.Function);
        ASSERT_GT(line, 0);
        for (const auto& jump : jumps) {
            SCOPED_TRACE(jump.Name);
            jump.Jump(row.Function);
            QApplication::processEvents();
            EXPECT_EQ(CaretPlace(), std::make_pair(mHelper, line));
        }

        // The insight in Caller knows the function as the other editor declares it.
        TQNDocumentCodeInsight* insight = Document(mCaller)->CodeInsight();
        ActivateCaller(CallOf(row.Function));
        // Hovers over the call's name to get the hint there.
        insight->ShowParameterHintAtBufferCoord(CallOf(row.Function), CallerEditor()->mapToGlobal(QPoint(5, 5)), false);
        ASSERT_TRUE(insight->ParameterHintVisible()) << "hover hint";
        EXPECT_TRUE(insight->ParameterHintWindow()->HintText().contains(row.Function + QLatin1Char('(')));
        insight->HideParameterHint();
        // The caret goes just after the "(": for Target at column 7, 7 + 6 + 1 = 14.
        ActivateCaller({CallOf(row.Function).Char + int(row.Function.size()) + 1, CallOf(row.Function).Line});
        insight->ExecuteParameterHint();
        ASSERT_TRUE(insight->ParameterHintVisible()) << "parameter hint";
        EXPECT_TRUE(insight->ParameterHintWindow()->HintText().contains(row.Function + QLatin1Char('(')));
        insight->HideParameterHint();
        ActivateCaller(CallOf(row.Function));
        insight->ExecuteCompletion();
        const QStringList& items = insight->Proposal()->InsertList();
        // filter is case-sensitive and matches substrings, so exactly one proposal must contain
        // the name.
        EXPECT_TRUE(items.filter(row.Function).size() == 1) << "completion: " << items.join(u' ').toStdString();
        insight->Proposal()->Close();
    }

    // What the renamed function was called on disk is found no more.
    ActivateCaller(CallOf(QStringLiteral("Target")));
    const QPoint point = CallerEditor()->RowColumnToPixels(CallOf(QStringLiteral("Target"))) + QPoint(3, 3);
    QTest::mouseClick(CallerEditor()->viewport(), Qt::LeftButton, Qt::ControlModifier, point);
    QTest::qWait(100);
    EXPECT_EQ(CaretPlace().first, mCaller);
}

// The history records where the jump really landed.
TEST_F(LookupsFromOpenEditors, TheHistoryRecordsTheLineTheJumpLandedOn)
{
    mWindow = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-root=") + mGame.Root(), mHelper, mCaller});
    ASSERT_TRUE(WaitForIndexingDoneReport(*mWindow));
    Document(mHelper)->Editor()->SetText(QStringLiteral("// one\n// two\n// three\n") +
                                         QString::fromLatin1(HelperScript));
    ActivateCaller(CallOf(QStringLiteral("Target")));
    Action("actNavigateGoToDeclaration")->trigger();
    const int line = HelperLineOf(QStringLiteral("Target"));
    ASSERT_EQ(CaretPlace(), std::make_pair(mHelper, line));
    // The current history entry is the one the jump made.
    const int index = Documents().NavigationHistoryIndex();
    ASSERT_GE(index, 0);
    EXPECT_EQ(Documents().NavigationHistoryAt(index)->Line, line);
}
