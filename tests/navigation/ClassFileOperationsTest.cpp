// Copy, move and delete of class source files through the Class Descendants window, in
// temporary folders.

#include "uFrmClassDescendants.h"

#include "NavigationTestSupport.h"
#include "QNQtPrinters.h"
#include "QNClassSourceFiles.h"
#include "QNUnansweredPrompts.h"
#include "uFrmFileOperationProgress.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary root with a Dest folder in it and one descendants window. Every
// list of files the window reports as removed is appended to mRemoved, so a test sees every
// removal across all of its operations.
class ClassFileOperations : public ::testing::Test {
protected:
    ClassFileOperations()
    {
        // Every path the tests build and compare starts from this expanded root, so the file names
        // the window reports are spelled the same way.
        mRoot = QNExpandSourceFileName(mTemporary.path());
        mDestination = mRoot + QStringLiteral("/Dest");
        // Dest exists from the start, so a folder choice can select it at once.
        QDir().mkpath(mDestination);
        // This only appends. The open-editor test runs a move, a refused delete and a copy, and
        // still expects just the one moved file.
        mWindow.SetOnSourceFilesRemoved([this](TfrmClassDescendants&, const QStringList& Files) { mRemoved << Files; });
    }

    // Writes <root>/<package>/Classes/<class>.uc and returns its absolute path. The package folder
    // is what the protection check reads, so Script("Core", "Object") gives a protected file.
    QString Script(const QString& APackage, const QString& AClass, const QByteArray& AText = "class X;\n")
    {
        return WriteTextFile(QStringLiteral("%1/%2/Classes/%3.uc").arg(mRoot, APackage, AClass), AText);
    }
    // Shows the files as checked descendants.
    void ShowFiles(const QStringList& AFiles)
    {
        // Each row takes the file's base name as its class name, for example .../Foo.uc becomes
        // Foo, so two packages can give two rows named Foo.
        TQNClassTreeInfoList items;
        for (const QString& file : AFiles) {
            auto info = std::make_unique<TQNClassTreeInfo>();
            info->ClassName = QFileInfo(file).baseName();
            info->SourceFileName = file;
            items.push_back(std::move(info));
        }
        mWindow.ShowDescendants(QStringLiteral("Actor"), items);
    }
    QString Dest(const QString& AName) const { return mDestination + QLatin1Char('/') + AName; }

    QTemporaryDir mTemporary;
    QString mRoot;
    QString mDestination;
    TfrmClassDescendants mWindow;
    QStringList mRemoved;
};

} // namespace

// Foo.uc from ModA and from ModB both go to one folder. The first one moved takes Dest/Foo.uc, and
// the second finds that name taken.
TEST_F(ClassFileOperations, MovingTwoFilesOfOneNameMovesTheFirstAndReportsTheCollision)
{
    const QString first = Script(QStringLiteral("ModA"), QStringLiteral("Foo"), "a");
    const QString second = Script(QStringLiteral("ModB"), QStringLiteral("Foo"), "b");
    const QString other = Script(QStringLiteral("ModB"), QStringLiteral("Other"));
    // ModB's file is given first, yet ModA's file is the one moved and the browser opens in its
    // folder. So the transfer uses its own order of the files, not the row order.
    ShowFiles({second, first, other});
    ASSERT_EQ(mWindow.Items()[2]->ClassName, QStringLiteral("Other"));
    // Unchecking the third row leaves two checked files, and that count of 2 appears in the
    // browser caption and in the confirmation.
    mWindow.SetItemChecked(mWindow.Items()[2].get(), false);

    TPromptScript prompts;
    // One Yes answers the move confirmation. The final report is a warning, which takes the
    // script's default answer.
    prompts.Answers = {pbYes};
    TFolderChoice choice(mDestination);
    mWindow.ExecuteCheckedFileTransfer(true);

    EXPECT_EQ(choice.Title, QStringLiteral("Move Checked Class Files"));
    EXPECT_EQ(choice.SelectCaption, QStringLiteral("Move 2 files to this directory"));
    EXPECT_EQ(choice.InitialFolder, QFileInfo(first).absolutePath()) << "the folder of the first file";
    // There are only two prompts, the confirmation and the report. No overwrite question comes
    // because Dest was empty before the move; the collision appears only partway through.
    ASSERT_EQ(prompts.Entries.size(), 2u);
    EXPECT_EQ(prompts.Entries[0].Text,
              QStringLiteral("Move 2 source files used by 2 selected classes to:\n") + mDestination + QLatin1Char('?'));
    EXPECT_EQ(prompts.Entries[1].Kind, TQNPromptKind::Warning);
    EXPECT_EQ(prompts.LastText(),
              QStringLiteral("Move completed: 1 of 2 files.\n\nProblems:\n- Target file name collision: ") +
                  Dest(QStringLiteral("Foo.uc")));
    EXPECT_EQ(ReadFile(Dest(QStringLiteral("Foo.uc"))), "a");
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
    // Only the file actually moved counts as removed, so only its row goes away.
    EXPECT_EQ(mRemoved, QStringList{first});
    // The remaining rows are second (index 0, still checked) and other (index 1, still unchecked),
    // so removing a row keeps the other rows' check marks.
    ASSERT_EQ(mWindow.Items().size(), 2u) << "the moved row is gone";
    EXPECT_FALSE(mWindow.IsItemChecked(mWindow.Items()[1].get())) << "the other marks stay";
    EXPECT_TRUE(mWindow.IsItemChecked(mWindow.Items()[0].get()));
}

TEST_F(ClassFileOperations, CopyIntoTheSameFolderIsRefusedWithoutAnOverwriteQuestion)
{
    const QString foo = Script(QStringLiteral("ModA"), QStringLiteral("Foo"), "same");
    TPromptScript prompts;
    // The destination is the source's own folder, so source and target name the same file.
    TFolderChoice choice(QFileInfo(foo).absolutePath());
    // The arguments are the files, a class count of 1, the caption suffix, and false for a copy.
    mWindow.ExecuteSourceFileTransfer({foo}, 1, QStringLiteral("Selected Class File"), false);
    // A single prompt, the report, shows that a copy asks for no confirmation, and a same-file
    // target raises no overwrite question.
    ASSERT_EQ(prompts.Entries.size(), 1u);
    EXPECT_EQ(prompts.LastText(), QStringLiteral("Copy completed: 0 of 1 files.\n\nProblems:\n"
                                                 "- Source and target are the same file: ") +
                                      foo);
    EXPECT_EQ(ReadFile(foo), "same");
    // The chosen folder is remembered even though nothing was copied.
    EXPECT_EQ(mWindow.LastDestinationDirectoryName(), QFileInfo(foo).absolutePath());
}

TEST_F(ClassFileOperations, OverwriteQuestionDecidesForExistingTargetsOnly)
{
    const QString foo = Script(QStringLiteral("ModA"), QStringLiteral("Foo"), "new foo");
    const QString bar = Script(QStringLiteral("ModA"), QStringLiteral("Bar"), "new bar");
    // Only Foo.uc exists in Dest, so the question counts one file.
    const QString question = QStringLiteral("1 target files already exist in:\n") + mDestination +
                             QStringLiteral("\n\nReplace the existing files?");
    // Each row gives the answer to the overwrite question, Foo.uc's content afterwards, whether
    // Bar.uc was copied, and the start of the report. Cancel changes nothing and shows no report;
    // No copies only Bar and lists Foo as a problem; Yes replaces Foo too.
    const struct {
        TQNPromptButton Answer;
        QByteArray Foo;
        bool bBarCopied;
        const char* Report;
    } cases[] = {
        {pbCancel, "old", false, nullptr},
        {pbNo, "old", true, "Copy completed: 1 of 2 files.\n\nProblems:\n- Target file already exists: "},
        {pbYes, "new foo", true, "Copy completed: 2 of 2 files."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Answer);
        // Each row starts from the same Dest: an old Foo.uc and no Bar.uc.
        WriteTextFile(Dest(QStringLiteral("Foo.uc")), "old");
        QFile::remove(Dest(QStringLiteral("Bar.uc")));
        TPromptScript prompts;
        prompts.Answers = {row.Answer};
        TFolderChoice choice(mDestination);
        mWindow.ExecuteSourceFileTransfer({foo, bar}, 2, QStringLiteral("Checked Class Files"), false);
        ASSERT_GE(prompts.Entries.size(), 1u);
        EXPECT_EQ(prompts.Entries[0].Text, question);
        EXPECT_EQ(prompts.Entries[0].Buttons, unsigned(pbYes | pbNo | pbCancel));
        EXPECT_EQ(ReadFile(Dest(QStringLiteral("Foo.uc"))), row.Foo);
        EXPECT_EQ(QFile::exists(Dest(QStringLiteral("Bar.uc"))), row.bBarCopied);
        if (!row.Report) {
            EXPECT_EQ(prompts.Entries.size(), 1u) << "Cancel stops before any file";
            continue;
        }
        // Only the start is compared, because the No report goes on with the target path.
        EXPECT_TRUE(prompts.LastText().startsWith(QString::fromUtf8(row.Report))) << prompts.LastText().toStdString();
    }
    EXPECT_TRUE(QFile::exists(foo) && QFile::exists(bar)) << "a copy leaves the sources";
    EXPECT_TRUE(mRemoved.isEmpty());
}

TEST_F(ClassFileOperations, DeleteNeedsTwoYesAnswers)
{
    const QString foo = Script(QStringLiteral("ModA"), QStringLiteral("Foo"));
    // The source is made read-only to show that delete still removes it.
    QFile::setPermissions(foo, QFileDevice::ReadOwner);
    ShowFiles({foo});
    // No to the first question stops after one prompt. Yes then No stops at the final
    // confirmation. The file survives both.
    for (const std::deque<TQNPromptButton>& answers :
         {std::deque<TQNPromptButton>{pbNo}, std::deque<TQNPromptButton>{pbYes, pbNo}}) {
        TPromptScript prompts;
        prompts.Answers = answers;
        mWindow.ExecuteCheckedFileDelete();
        EXPECT_EQ(prompts.Entries.size(), answers.size());
        EXPECT_TRUE(QFile::exists(foo));
    }
    TPromptScript prompts;
    prompts.Answers = {pbYes, pbYes};
    mWindow.ExecuteCheckedFileDelete();
    // Two confirmations and then the report.
    ASSERT_EQ(prompts.Entries.size(), 3u);
    EXPECT_EQ(prompts.Entries[0].Text, QStringLiteral("Permanently delete 1 source file used by 1 selected class?\n\n"
                                                      "The files are deleted permanently and cannot be restored."));
    EXPECT_EQ(prompts.Entries[1].Text, QStringLiteral("Final confirmation:\n\nDelete these 1 file permanently?\n"
                                                      "This operation cannot be undone."));
    EXPECT_EQ(prompts.LastText(), QStringLiteral("Delete completed: 1 of 1 files."));
    EXPECT_EQ(prompts.Last().Kind, TQNPromptKind::Information);
    EXPECT_FALSE(QFile::exists(foo)) << "a read-only file is deleted too";
    EXPECT_EQ(mRemoved, QStringList{foo});
    EXPECT_TRUE(mWindow.Items().empty());
}

// The progress dialog is application-modal while files are processed, and Cancel is taken
// between two files.
TEST_F(ClassFileOperations, CancelStopsBeforeTheNextFile)
{
    QStringList files;
    for (const char* name : {"A", "B", "C"})
        files << Script(QStringLiteral("ModA"), QString::fromLatin1(name));
    // A shown main window gives the application-modal progress dialog something to block.
    QWidget mainWindow;
    mainWindow.show();
    bool bModalSeen = false;
    // A zero-interval timer fires from inside the event loop that runs while the operation works,
    // so the lambda can look at the progress dialog while files are being processed.
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<TfrmFileOperationProgress*>(QApplication::activeModalWidget());
        if (!progress)
            return;
        // This is overwritten on every tick that finds the dialog, so the last such tick decides.
        bModalSeen = progress->windowModality() == Qt::ApplicationModal && progress->isVisible();
        // Cancel is clicked once the label shows the second file. The report then says 2 of 3, so
        // the file in progress still finishes and C is never started.
        if (progress->OperationLabel()->text().contains(QStringLiteral(": 2 of 3")) &&
            progress->CancelButton()->isEnabled())
            progress->CancelButton()->click();
    });
    watcher.start();
    TPromptScript prompts;
    TFolderChoice choice(mDestination);
    mWindow.ExecuteSourceFileTransfer(files, 3, QStringLiteral("Checked Class Files"), false);
    watcher.stop();
    EXPECT_TRUE(bModalSeen);
    EXPECT_EQ(prompts.LastText(), QStringLiteral("Copy cancelled: 2 of 3 files completed."));
    EXPECT_EQ(prompts.Last().Kind, TQNPromptKind::Warning);
    EXPECT_TRUE(QFile::exists(Dest(QStringLiteral("B.uc"))));
    EXPECT_FALSE(QFile::exists(Dest(QStringLiteral("C.uc"))));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog is gone after the operation";
}

TEST_F(ClassFileOperations, ReportListsTenProblemsAndCountsTheRest)
{
    QStringList missing;
    // Twelve paths that do not exist, named Gone00 to Gone11 with two zero-padded digits.
    for (int i = 0; i < 12; ++i)
        missing << QStringLiteral("%1/ModA/Classes/Gone%2.uc").arg(mRoot).arg(i, 2, 10, QLatin1Char('0'));
    TPromptScript prompts;
    prompts.Answers = {pbYes, pbYes};
    // The class count is 0, yet the question names 12 classes, the same number as the files.
    mWindow.ExecuteSourceFileDelete(missing, 0);
    EXPECT_TRUE(prompts.Entries[0].Text.startsWith(
        QStringLiteral("Permanently delete 12 source files used by 12 selected classes?")));
    const QStringList lines = prompts.LastText().split(QLatin1Char('\n'));
    // One summary line, an empty line, "Problems:", ten problems and one line for the rest make 14
    // lines; the last two files are only counted.
    ASSERT_EQ(lines.size(), 1 + 2 + 10 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("Delete completed: 0 of 12 files."));
    EXPECT_EQ(lines[2], QStringLiteral("Problems:"));
    EXPECT_EQ(lines[3], QStringLiteral("- File not found: ") + missing[0]);
    EXPECT_EQ(lines[12], QStringLiteral("- File not found: ") + missing[9]);
    EXPECT_EQ(lines[13], QStringLiteral("- ...and 2 more."));
    EXPECT_TRUE(mRemoved.isEmpty());
}

TEST_F(ClassFileOperations, CoreAndEngineFilesAreNeverMovedOrDeleted)
{
    const QString object = Script(QStringLiteral("Core"), QStringLiteral("Object"));
    const QString mine = Script(QStringLiteral("ModA"), QStringLiteral("Mine"));
    const QString expected = QStringLiteral("Move is disabled for classes from the Core and Engine packages.\n\n"
                                            "Protected source files:\n- Core: ") +
                             object + QStringLiteral("\n\nUncheck the protected classes and try again.");
    {
        TPromptScript prompts;
        TFolderChoice choice(mDestination);
        // The move includes a protected Core file, so the whole move is refused before any folder
        // is asked for. That is why mine is still in place.
        mWindow.ExecuteSourceFileTransfer({mine, object}, 2, QStringLiteral("Checked Class Files"), true);
        ASSERT_EQ(prompts.Entries.size(), 1u);
        EXPECT_EQ(prompts.LastText(), expected);
        EXPECT_EQ(choice.Shown, 0) << "refused before a folder is asked for";
        EXPECT_TRUE(QFile::exists(mine));

        // The same prompt script is used throughout, so LastText is always the newest prompt. A
        // protected file is not deleted either.
        mWindow.ExecuteSourceFileDelete({object}, 1);
        EXPECT_TRUE(prompts.LastText().startsWith(QStringLiteral("Delete is disabled")));
        EXPECT_TRUE(QFile::exists(object));

        // A copy changes no source, so protected files are copied like any other.
        mWindow.ExecuteSourceFileTransfer({mine, object}, 2, QStringLiteral("Checked Class Files"), false);
        EXPECT_EQ(prompts.LastText(), QStringLiteral("Copy completed: 2 of 2 files."));
    }

    QStringList many;
    // Eleven Engine files, one more than the list shows.
    for (int i = 0; i < 11; ++i)
        many << Script(QStringLiteral("Engine"), QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')));
    TPromptScript prompts;
    EXPECT_FALSE(mWindow.EnsureDestructiveOperationAllowed(many, QStringLiteral("Delete")));
    const QStringList lines = prompts.LastText().split(QLatin1Char('\n'));
    // Three heading lines (the refusal, an empty line and "Protected source files:"), ten files,
    // "...and 1 more", then an empty line and the closing advice make 16.
    ASSERT_EQ(lines.size(), 3 + 10 + 1 + 2);
    EXPECT_EQ(lines[3], QStringLiteral("- Engine: ") + many[0]);
    EXPECT_EQ(lines[13], QStringLiteral("- ...and 1 more."));
}

// A file open in an editor is skipped by a move or delete (its tab would keep the old path);
// a copy takes it.
TEST_F(ClassFileOperations, FilesOpenInAnEditorAreNotMovedOrDeleted)
{
    const QString open = Script(QStringLiteral("ModA"), QStringLiteral("Open"));
    const QString closed = Script(QStringLiteral("ModA"), QStringLiteral("Closed"));
    // Only the file named open counts as open in an editor.
    mWindow.SetSourceFileOpenQuery([&](const QString& AFileName) { return AFileName == open; });
    {
        TPromptScript prompts;
        prompts.Answers = {pbYes};
        TFolderChoice choice(mDestination);
        mWindow.ExecuteSourceFileTransfer({open, closed}, 2, QStringLiteral("Checked Class Files"), true);
        EXPECT_EQ(prompts.LastText(), QStringLiteral("Move completed: 1 of 2 files.\n\nProblems:\n"
                                                     "- File is open in the editor: ") +
                                          open);
        EXPECT_TRUE(QFile::exists(open));
        // Only the closed file was moved and reported removed; the open one shows up as a problem.
        EXPECT_EQ(mRemoved, QStringList{closed});
    }
    {
        TPromptScript prompts;
        prompts.Answers = {pbYes, pbYes};
        mWindow.ExecuteSourceFileDelete({open}, 1);
        EXPECT_EQ(prompts.LastText(), QStringLiteral("Delete completed: 0 of 1 files.\n\nProblems:\n"
                                                     "- File is open in the editor: ") +
                                          open);
        EXPECT_TRUE(QFile::exists(open));
    }
    {
        TPromptScript prompts;
        // Elsewhere is chosen and created; InitialFolder records where the browser started.
        TFolderChoice choice(mRoot + QStringLiteral("/Elsewhere"));
        QDir().mkpath(choice.Folder);
        mWindow.ExecuteSourceFileTransfer({open}, 1, QStringLiteral("Selected Class File"), false);
        EXPECT_EQ(prompts.LastText(), QStringLiteral("Copy completed: 1 of 1 files."));
        // The browser starts in Dest, the destination of the move earlier in this test.
        EXPECT_EQ(choice.InitialFolder, mDestination) << "a later copy starts in the last destination";
    }
    EXPECT_EQ(mRemoved, QStringList{closed});
}

TEST_F(ClassFileOperations, NothingSelectedOrNoFolderChosenTouchesNothing)
{
    TPromptScript prompts;
    // A blank name with a class count of 0 gives the no-selection message before any browser is
    // shown.
    mWindow.ExecuteSourceFileTransfer({QStringLiteral("  ")}, 0, QStringLiteral("Checked Class Files"), false);
    EXPECT_EQ(prompts.LastText(), QStringLiteral("No source files were selected."));
    const QString foo = Script(QStringLiteral("ModA"), QStringLiteral("Foo"));
    // An empty folder cancels the browser. The browser was shown once, no further prompt follows,
    // and the file stays.
    TFolderChoice cancel;
    mWindow.ExecuteSourceFileTransfer({foo}, 1, QStringLiteral("Selected Class File"), true);
    EXPECT_EQ(cancel.Shown, 1);
    EXPECT_EQ(prompts.Entries.size(), 1u);
    EXPECT_TRUE(QFile::exists(foo));
}
