// Ctrl+click through an editor document: declarations open through the manager with history,
// resources reach the manager's event, and a closed document fires nothing afterwards.
#include "DocumentFixture.h"
#include "EditorInputFixture.h"
#include "QNEditorNavigation.h"

namespace {

class DocumentNavigation : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // The tab widget is shown before any test clicks, so the editor viewports that receive the
        // mouse events are on screen.
        mTabs.show();
        mAlphaPath =
            WriteFile(QStringLiteral("Pkg/Classes/Alpha.uc"), "class Alpha extends Actor;\r\n"
                                                              "var Beta Other;\r\n"
                                                              "var Texture Skin;\r\n"
                                                              "function F() { Skin = Texture'Pkg.Stone'; }\r\n");
        mBetaPath = WriteFile(QStringLiteral("Pkg/Classes/Beta.uc"), "class Beta extends Actor;\r\n");
    }
    // A coordinate is {column, line}. The press and the release both carry Ctrl and hit the same
    // point, one pixel right of and two below the cell's top-left corner, so the point falls
    // inside the character.
    void CtrlClick(TQNDocument* Document, const TQNBufferCoord& Position)
    {
        TQNCodeEditor* editor = Document->Editor();
        const QPoint point = editor->RowColumnToPixels(Position) + QPoint(1, 2);
        QTest::mousePress(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, point);
        QTest::mouseRelease(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, point);
    }

    QString mAlphaPath;
    QString mBetaPath;
    TFakeInputState mInput;
    // Declared after mInput, so the scope is built once mInput exists and is destroyed before it.
    TQNScopedInputState mInputScope{mInput};
};

TEST_F(DocumentNavigation, CtrlClickOnAClassOfAnotherScriptOpensItWithHistory)
{
    TQNDocument* alpha = mManager.OpenFileAt(QNKeyPath(mAlphaPath));
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(alpha->Navigation(), nullptr);
    EXPECT_EQ(alpha->Navigation()->CurrentFileName(), alpha->IndexFileName());
    // Lets queued work from opening Alpha finish before the click.
    ProcessEvents();
    CtrlClick(alpha, {6, 2});
    // Waits up to 3 seconds for Beta to open; a count of 2 means Alpha stayed open beside it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mManager.DocumentCount() == 2; }, 3000));
    TQNDocument* beta = mManager.ActiveDocument();
    ASSERT_NE(beta, nullptr);
    EXPECT_TRUE(beta->SameFile(QNKeyPath(mBetaPath)));
    EXPECT_FALSE(beta->ReadOnlyDocument());
    EXPECT_EQ(beta->Editor()->CaretXY(), (TQNBufferCoord{7, 1}));
    // History holds the place left and the place reached, in that order.
    ASSERT_EQ(mManager.NavigationHistoryCount(), 2);
    EXPECT_TRUE(mManager.NavigationHistoryAt(0)->FileName.endsWith(QStringLiteral("Alpha.uc")));
    EXPECT_TRUE(mManager.NavigationHistoryAt(1)->FileName.endsWith(QStringLiteral("Beta.uc")));
}

TEST_F(DocumentNavigation, ResourcesAndEventManagerTargetsReachTheManagersEvents)
{
    QStringList log;
    const QObject listener; // goes before what it writes to
    QObject::connect(&mManager, &TQNDocumentManager::OpenResourceRequested, &listener,
                     [&](TQNResourceNavigationKind Kind, const QString& Reference) {
                         log << QStringLiteral("resource %1 %2").arg(int(Kind)).arg(Reference);
                     });
    QObject::connect(
        &mManager, &TQNDocumentManager::OpenEventManagerRequested, &listener,
        [&](const QString& AFileName, int ALine, int AColumn, TQNEventManagerNavigationKind Kind) {
            log << QStringLiteral("event %1 %2 %3 %4").arg(AFileName).arg(ALine).arg(AColumn).arg(int(Kind));
        });
    TQNDocument* alpha = mManager.OpenFileAt(QNKeyPath(mAlphaPath));
    ASSERT_NE(alpha, nullptr);
    CtrlClick(alpha, {35, 4});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }, 2000));
    EXPECT_EQ(log, QStringList{QStringLiteral("resource 0 Pkg.Stone")});

    // The manager passes event-manager targets on unchanged; empty ones are dropped.
    log.clear();
    mManager.OpenEventManagerReference(QStringLiteral("X.uc"), 3, 4, emnkScoreCallback);
    mManager.OpenEventManagerReference(QString(), 3, 4, emnkCallback);
    mManager.OpenResourceReference(qnrnkFont, QString());
    EXPECT_EQ(log, QStringList{QStringLiteral("event X.uc 3 4 2")});
}

TEST_F(DocumentNavigation, ClosingADocumentWithAPendingTargetFiresNothingAfterwards)
{
    TQNDocument* alpha = mManager.OpenFileAt(QNKeyPath(mAlphaPath));
    ASSERT_NE(alpha, nullptr);
    // The fake input reports the left button still down, so the click leaves its target pending
    // instead of opening it.
    mInput.bLeftButton = true;
    CtrlClick(alpha, {6, 2});
    ASSERT_TRUE(alpha->Navigation()->TargetPending());
    ASSERT_TRUE(mManager.CloseDocument(alpha));
    mInput.bLeftButton = false;
    QTest::qWait(80);
    // After the wait, nothing has opened Beta or written history, and the manager holds only an
    // untitled document.
    ASSERT_EQ(mManager.DocumentCount(), 1);
    EXPECT_TRUE(mManager.DocumentAt(0)->IsUntitled());
    EXPECT_EQ(mManager.FindDocument(QNKeyPath(mBetaPath)), nullptr);
    EXPECT_EQ(mManager.NavigationHistoryCount(), 0);
}

TEST_F(DocumentNavigation, AddOnsFollowTheIndexNameAndGiveTheEditorBack)
{
    TQNDocument* untitled = mManager.NewUntitled();
    ASSERT_NE(untitled, nullptr);
    // An untitled document's navigation follows its generated index name, and after Save As it
    // follows the expanded path of the new file.
    EXPECT_EQ(untitled->Navigation()->CurrentFileName(), untitled->IndexFileName());
    EXPECT_TRUE(untitled->IndexFileName().startsWith(QStringLiteral("__untitled_")));
    TQNCodeEditor* editor = untitled->Editor();
    EXPECT_EQ(editor->MouseDownHandlers().Count(), 4)
        << "navigation, colour literals, code insight and word highlighting";
    const QString path = mDir.filePath(QStringLiteral("Pkg/Classes/Gamma.uc"));
    ASSERT_TRUE(untitled->SaveAs(path));
    EXPECT_EQ(untitled->Navigation()->CurrentFileName(), TQNDocument::ExpandFileName(path));
}

} // namespace
