/*
 * Drives one progress dialog through a whole run. At the start the operation label is empty and
 * the bar has one step. BeginOperation makes the dialog application-modal and clears any earlier
 * cancel request. UpdateOperation fills the labels and keeps the bar within range. While an
 * operation is active, closing the dialog or pressing Esc only sets a cancel request, and after
 * FinishOperation the dialog closes normally.
 */
#include "uFrmFileOperationProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(FileOperationProgress, ShowsEachStepAndTakesCancelBetweenFiles)
{
    QWidget owner;
    owner.show();
    TfrmFileOperationProgress progress(&owner);
    EXPECT_EQ(progress.ProgressBar()->maximum(), 1);
    EXPECT_TRUE(progress.OperationLabel()->text().isEmpty());

    progress.BeginOperation(QStringLiteral("Delete files"), 0);
    EXPECT_EQ(progress.windowModality(), Qt::ApplicationModal) << "no other window takes input meanwhile";
    EXPECT_EQ(QApplication::activeModalWidget(), &progress);
    EXPECT_EQ(progress.ProgressBar()->maximum(), 1) << "a total of 0 counts as 1";
    EXPECT_EQ(progress.CurrentFileLabel()->text(), QStringLiteral("Preparing..."));

    progress.BeginOperation(QStringLiteral("Copy files"), 3);
    progress.UpdateOperation(2, QStringLiteral("/a/Foo.uc"), QStringLiteral("/b/Foo.uc"));
    EXPECT_EQ(progress.OperationLabel()->text(), QStringLiteral("Copy files: 2 of 3 files"));
    EXPECT_EQ(progress.CurrentFileLabel()->text(), QStringLiteral("Source: /a/Foo.uc"));
    EXPECT_EQ(progress.DestinationLabel()->text(), QStringLiteral("Destination: /b/Foo.uc"));
    // Step 2 of 3 gives a value of 1, so the bar counts the files already finished, which is the
    // step minus one.
    EXPECT_EQ(progress.ProgressBar()->value(), 1);
    progress.UpdateOperation(9, QStringLiteral("/a/Bar.uc"), QString());
    // Step 9 of 3 would give 8, but the value stops at the maximum of 3. An empty destination
    // leaves the destination label blank.
    EXPECT_EQ(progress.ProgressBar()->value(), 3) << "kept within the bar";
    EXPECT_TRUE(progress.DestinationLabel()->text().isEmpty());

    // Closing while active is refused and asks to cancel, as Esc does.
    EXPECT_FALSE(progress.close());
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(progress.CancelRequested());
    EXPECT_FALSE(progress.CancelButton()->isEnabled());
    EXPECT_EQ(progress.CancelButton()->text(), QStringLiteral("Cancelling..."));

    // A fresh BeginOperation clears the cancel request left by the refused close.
    progress.BeginOperation(QStringLiteral("Copy files"), 3);
    EXPECT_FALSE(progress.CancelRequested());
    QTest::keyClick(&progress, Qt::Key_Escape);
    EXPECT_TRUE(progress.CancelRequested());
    EXPECT_TRUE(progress.isVisible());

    // Once the operation is finished the bar is full and close is accepted.
    progress.FinishOperation();
    EXPECT_EQ(progress.ProgressBar()->value(), 3);
    EXPECT_TRUE(progress.close());
}
