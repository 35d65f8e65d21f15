// The Packages page and the package build: the build controller on a window of the test's own
// with fakes of the other controllers, over a small game with the fake compiler; and a build as
// the composed window runs it, saving the documents first.
#include "BuildBench.h"
#include "EditorLines.h"
#include "GameFolder.h"
#include "QNCodeEditor.h"
#include "QNFileDialog.h"
#include "QNMainBuildController.h"
#include "QNPrompt.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUccCompiler.h"
#include "QNUccPackageList.h"
#include "uFraBuildOutput.h"
#include "QNMainProjectController.h"
#include "uFrmMain.h"
#include "QNQtPrinters.h"
#include "QNUnprivilegedUser.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <cerrno>
#include <functional>

namespace {

// The test's game: Core and MyMod compiled, Missing listed without folder or package file.
struct TPackageBuild : ::testing::Test {
    // Builds the game every test starts from: the ini lists Core, MyMod and Missing in that order,
    // and the tests rely on that order when they index rows 0, 1 and 2. Only Core and MyMod get a
    // System package file with a marker text that later checks compare after backups, deletes and
    // restores.
    TPackageBuild()
    {
        Game.WriteIni({QStringLiteral("Core"), QStringLiteral("MyMod"), QStringLiteral("Missing")});
        Game.WritePackage(QStringLiteral("Core"), QStringLiteral("Object"));
        Game.Write(QStringLiteral("MyMod/Classes/MyClass.uc"), "class MyClass extends Object;\r\n" +
                                                                   QByteArray("\r\n").repeated(10) +
                                                                   "function F()\r\n{\r\n}\r\n");
        // The package contents are short marker strings, so a read after a build tells which copy
        // is on disk: the original, the backup or one the fake compiler wrote.
        Game.Write(QStringLiteral("System/Core.u"), "core package");
        Game.Write(QStringLiteral("System/MyMod.u"), "mymod package");
        // The fake compiler's default body reports the MyMod script. Tests that need other
        // compiler behaviour call WriteUcc again before they build.
        Game.WriteUcc(FakeUcc::TypicalBody(ErrorScript()));
    }

    // The build controller on the game (its start-up root), its compiler started through "sh".
    TBuildBench& Bench()
    {
        // Created lazily, so a test can rewrite the ini, remove files or change permissions before
        // the controller first reads the game. Once created, the same bench serves every later
        // call in the test.
        if (!mBench) {
            mBench = std::make_unique<TBuildBench>();
            // The build controller finds the game only through this start-up root.
            // WithoutAGameOneErrorRowAndAnErrorLine clears it to get the no-root error.
            mBench->Project.StartupRoot = Game.Root();
            // Every run goes through the fake launcher. That is why the expected preamble says ">
            // Launcher: sh", and why the tests can write the compiler as a shell script.
            mBench->Build().UccCompiler()->SetLauncher(FakeUcc::Launcher);
            // A fixed size gives the package tree a real viewport width. The column-width test
            // resizes from here.
            mBench->Bench.Window.resize(1200, 800);
        }
        return *mBench;
    }
    TQNMainBuildController& Build() { return Bench().Build(); }
    TQNUccPackageListModel& Packages() { return *Build().PackageItems(); }

    // Path of the MyMod script. The fake compiler names it in its error line, and double-clicking
    // that line must open it.
    QString ErrorScript() const { return Game.Path(QStringLiteral("MyMod/Classes/MyClass.uc")); }
    // Output panel text split into lines. Because the panel ends with a line break, the last entry
    // is an empty string, which the expected lists end with.
    QStringList Log() { return EditorLines(*Build().BuildOutputFrame()->Editor()); }
    // The user ticks a package's box.
    void Check(const QString& Name, bool bChecked = true)
    {
        // Checking needs rows, so the list is filled on first use only. A later Check must not
        // refresh, or earlier check marks and test-made rows would be rebuilt.
        if (Packages().Count() == 0)
            Build().RefreshUccPackageList();
        const int row = Packages().FindPackageRow(Name);
        // An ASSERT in a void helper returns only from the helper. The calling test goes on, but
        // the failure is recorded.
        ASSERT_GE(row, 0) << Name.toStdString();
        // Setting the check state through the model is what ticking a box does. setData returns
        // false for rows that cannot be checked, such as error rows.
        EXPECT_TRUE(
            Packages().setData(Packages().index(row, 0), bChecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    }
    // A run is over only when both the process has ended and the output panel has stopped reading
    // its output. Checking only the compiler would let a test read the log before the last lines
    // and the summary arrive. Returns false if the wait times out.
    bool WaitForExit()
    {
        return FakeUcc::WaitUntil(
            [this] { return !Build().UccCompiler()->Running() && !Build().BuildOutputFrame()->Running(); });
    }
    // The build's lines up to "> Run: ucc.exe make" for the given packages' own lines.
    QStringList Preamble(const QStringList& PackageLines, const QString& Priority = QStringLiteral("Normal")) const
    {
        // Expected lines up to the compiler start, in the order the controller logs them: title,
        // root, System folder, compiler, INI, then each checked package's lines, then working
        // folder, launcher, priority and the run line.
        QStringList lines{QStringLiteral("> Rebuild Checked Packages"), QStringLiteral("> Root dir: ") + Game.Root(),
                          QStringLiteral("> System dir: ") + Game.System(),
                          QStringLiteral("> UCC: ") + Game.System(QStringLiteral("ucc.exe")),
                          QStringLiteral("> INI: ") + Game.System(QStringLiteral("DeusEx.ini"))};
        lines << PackageLines;
        lines << QStringLiteral("> Working dir: ") + Game.System() << QStringLiteral("> Launcher: sh")
              << QStringLiteral("> UCC priority: ") + Priority << QStringLiteral("> Run: ucc.exe make");
        return lines;
    }
    // The three lines a checked package that exists produces: named, copied to its
    // ".u.quarnel.bak" backup, then deleted. For example, "Core" gives Core.u ->
    // Core.u.quarnel.bak, then Delete Core.u.
    QStringList BackedUpAndDeleted(const QString& Name) const
    {
        const QString package = Game.System(Name + QStringLiteral(".u"));
        return {QStringLiteral("> Checked package: ") + Name,
                QStringLiteral("> Backup: ") + package + QStringLiteral(" -> ") +
                    Game.System(Name + QStringLiteral(".u.quarnel.bak")),
                QStringLiteral("> Delete: ") + package};
    }

    TGameFolder Game;
    std::unique_ptr<TBuildBench> mBench;
};

TEST_F(TPackageBuild, TheListShowsEditPackagesWithTheirState)
{
    // The backup is written in a different case than the package name, so the list must find
    // backups case-insensitively while showing the file's own spelling in BackupText.
    Game.Write(QStringLiteral("System/core.U.QUARNEL.BAK"), "old");
    // Showing the Packages page fills an empty list by itself. The Count assertion below checks
    // that no explicit refresh was needed.
    Build().ShowPackagesOutput();
    EXPECT_EQ(Build().OutputPages()->currentWidget()->objectName(), QStringLiteral("tsPackages"));
    ASSERT_EQ(Packages().Count(), 3) << "showing the page fills the list";
    struct Row {
        const char* Name;
        const char* Status;
        bool bBackup;
    };
    // Expected state per row, in ini order. Missing has neither a folder nor a package file, so it
    // gets the folder-missing status.
    const Row rows[] = {
        {"Core", "Classes found", true},
        {"MyMod", "Classes found", false},
        {"Missing", "Package dir missing", false},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].Name);
        const TQNUccPackageListItem* item = Packages().Item(i);
        EXPECT_EQ(item->PackageName, QString::fromLatin1(rows[i].Name));
        EXPECT_EQ(item->StatusText, QString::fromLatin1(rows[i].Status));
        EXPECT_EQ(item->bBackupAvailable, rows[i].bBackup) << "the backup is found in any case";
        // Each valid row must offer a check box, including Missing, which has nothing on disk.
        EXPECT_EQ(Packages().flags(Packages().index(i, 0)) & Qt::ItemIsUserCheckable, Qt::ItemIsUserCheckable);
    }
    // BackupText is the backup's file name, a comma and a time. Only the prefix is checked,
    // because the time depends on when the file was written.
    EXPECT_TRUE(Packages().Item(0)->BackupText.startsWith(QStringLiteral("core.U.QUARNEL.BAK, ")));
    // isVisibleTo against the tree's parent is used because the bench window is never shown here,
    // so isVisible would be false whatever the label's state.
    EXPECT_FALSE(Build().PackagesErrorLabel()->isVisibleTo(Build().PackageTree()->parentWidget()))
        << "nothing to say above the list";
    // Column 2 is the backup column. Its header must say that a backup may be absent.
    EXPECT_EQ(Packages().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Backup (if any)"));
}

// Mended: a Classes folder that could not be read showed "Classes found", while indexing read
// none of its scripts.
TEST_F(TPackageBuild, AClassesFolderThatCannotBeReadIsNotFound)
{
    // Four packages cover the cases: readable Classes, unreadable Classes, an unreadable package
    // folder, and a folder with no Classes at all.
    Game.WriteIni(
        {QStringLiteral("Core"), QStringLiteral("Locked"), QStringLiteral("Hidden"), QStringLiteral("Empty")});
    Game.WritePackage(QStringLiteral("Locked"), QStringLiteral("LockedThing"));
    Game.WritePackage(QStringLiteral("Hidden"), QStringLiteral("HiddenThing"));
    // Empty gets a bare folder, so its status is "Package dir found, Classes missing" rather than
    // the folder-missing status.
    ASSERT_TRUE(QDir().mkpath(Game.Path(QStringLiteral("Empty"))));
    // The game is opened to every user first, so the unprivileged user below can still read
    // everything except the two folders locked next.
    ASSERT_TRUE(TQNScopedUnprivilegedUser::ShareWithEveryone(Game.Root()));
    // The bench is created while the test still has its own rights. Creating it as the
    // unprivileged user could fail for reasons unrelated to the package list.
    Bench();
    TQNScopedNoAccess classesNoAccess(Game.Path(QStringLiteral("Locked/Classes")));
    TQNScopedNoAccess packageNoAccess(Game.Path(QStringLiteral("Hidden")));
    TQNScopedUnprivilegedUser nobody;
    // Confirms the lock took effect for the unprivileged user. Without this check, an environment
    // where access is not denied would pass the test without exercising the unreadable case.
    ASSERT_FALSE(TQNScopedUnprivilegedUser::CanRead(Game.Path(QStringLiteral("Locked/Classes"))));

    // The refresh runs while the unprivileged user is in force. The scoped objects undo it and the
    // locks in reverse order when the test ends.
    Build().RefreshUccPackageList();
    const char* const statuses[] = {"Classes found", "Classes cannot be read", "Classes cannot be read",
                                    "Package dir found, Classes missing"};
    ASSERT_EQ(Packages().Count(), 4);
    // Compares colours by name, so rows 1 and 2 (unreadable) must be drawn like row 3 (Classes
    // missing). Row 0, whose Classes are found, is skipped.
    const auto color = [this](int Row) {
        return Packages().data(Packages().index(Row, 0), Qt::ForegroundRole).value<QColor>().name();
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(Packages().Item(i)->PackageName.toStdString());
        EXPECT_EQ(Packages().Item(i)->StatusText, QString::fromLatin1(statuses[i]));
        if (i > 0) {
            EXPECT_EQ(color(i), color(3)) << "the colour of a missing Classes folder";
        }
    }
}

// Mended: a list filled while hidden kept the narrow Directory column it was given then.
TEST_F(TPackageBuild, TheDirectoryColumnFillsTheListAtEveryWidth)
{
    // The page is shown before the window, so the list is filled while hidden. Column widths must
    // still follow the window after it appears.
    Build().ShowPackagesOutput();
    Bench().Bench.Window.show();
    const QTreeView& tree = *Build().PackageTree();
    // Two widths check that the Directory column grows with the window as well as filling it at
    // the first width.
    for (const int width : {1000, 1500}) {
        SCOPED_TRACE(width);
        Bench().Bench.Window.resize(width, 800);
        // Layout runs through window events, so the widths are polled until they settle. Column 3
        // must take exactly what is left of the viewport after 680 pixels, and the viewport must
        // be wider than that for the column to have room.
        EXPECT_TRUE(FakeUcc::WaitUntil([&] {
            return tree.viewport()->width() > 680 && tree.columnWidth(3) == tree.viewport()->width() - 680;
        })) << tree.viewport()->width()
            << " " << tree.columnWidth(3);
        // The first column keeps a fixed 170 pixels at both widths: only the Directory column
        // absorbs the change.
        EXPECT_EQ(tree.columnWidth(0), 170);
    }
}

TEST_F(TPackageBuild, NothingCheckedStartsNothing)
{
    // Nothing has been checked, so the build must stop at the warning without backing up, deleting
    // or starting anything.
    Build().RunCheckedPackagesBuild(true);
    EXPECT_EQ(Log(), (QStringList{QStringLiteral("> Rebuild Checked Packages"),
                                  QStringLiteral("Warning: no packages are checked."), QString()}));
    EXPECT_FALSE(Build().UccCompiler()->Running());
    // Even a refused build switches to the build output page and shows the panel, so the user sees
    // the warning.
    EXPECT_EQ(Build().OutputPages()->currentWidget()->objectName(), QStringLiteral("tsBuildOutput"));
    EXPECT_FALSE(Bench().Panel->isHidden());
}

TEST_F(TPackageBuild, ABuildBacksUpDeletesAndRunsMake)
{
    // One package that exists and one that does not: the first is backed up and deleted, the
    // second only produces "skipped" lines.
    Check(QStringLiteral("MyMod"));
    Check(QStringLiteral("Missing"));
    Build().RunCheckedPackagesBuild(true);
    ASSERT_TRUE(WaitForExit());
    QStringList expected =
        Preamble(BackedUpAndDeleted(QStringLiteral("MyMod")) +
                 QStringList{QStringLiteral("> Checked package: Missing"),
                             QStringLiteral("> Backup skipped: ") + Game.System(QStringLiteral("Missing.u")) +
                                 QStringLiteral(" was not found"),
                             QStringLiteral("> Delete skipped: ") + Game.System(QStringLiteral("Missing.u")) +
                                 QStringLiteral(" was not found")});
    // The diagnostic the fake compiler prints. It appears once in the run's output and again in
    // the summary after the exit line.
    const QString error = ErrorScript() + QStringLiteral("(12) : Error, Unexpected end of file");
    // After the run line come the compiler's stdout and stderr lines in order, its result, a blank
    // line, the exit line, another blank line, then the summary. The summary repeats the
    // diagnostic and names each checked package the run left deleted.
    expected << QStringLiteral("Compiling MyMod") << error << QStringLiteral("on stderr")
             << QStringLiteral("Success - 0 error(s), 1 warning(s)") << QString()
             << QStringLiteral("> ucc.exe exited with code 0") << QString()
             << error
             // The compiler said "Success" but did not write the package again.
             << QStringLiteral("Warning: MyMod.u is missing: this build deleted it and the compiler did not write it "
                               "again. To put it back from MyMod.u.quarnel.bak, select MyMod on the Packages page and "
                               "click \"Restore selected backup\".")
             << QString();
    EXPECT_EQ(Log(), expected);
    // The fake compiler wrote no package, so MyMod stays deleted and only its backup holds the old
    // content.
    EXPECT_FALSE(Game.Exists(QStringLiteral("System/MyMod.u")));
    EXPECT_EQ(Game.Read(QStringLiteral("System/MyMod.u.quarnel.bak")), "mymod package");
    EXPECT_TRUE(Game.Exists(QStringLiteral("System/Core.u"))) << "an unchecked package is left alone";
    // The list shows the new backup and kept its check marks.
    const int row = Packages().FindPackageRow(QStringLiteral("MyMod"));
    EXPECT_TRUE(Packages().Item(row)->bBackupAvailable);
    EXPECT_EQ(Build().CollectCheckedUccPackages(), (QStringList{QStringLiteral("MyMod"), QStringLiteral("Missing")}));

    // Double-clicking the error line opens the script at its line.
    TQNCodeEditor& output = *Build().BuildOutputFrame()->Editor();
    // Editor rows are 1-based, so the row is the log index plus one. Column 1 puts the caret at
    // the start of the diagnostic.
    output.SetCaretXY({1, static_cast<int>(Log().indexOf(error)) + 1});
    // Take clears what the bench recorded so far, so the next Take holds only what the
    // double-click caused.
    Bench().Log.Take();
    Build().BuildOutputFrame()->synOutputDblClick();
    const QStringList opened = Bench().Log.Take();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("OpenScriptFile(") + ErrorScript() + QStringLiteral(",12,")))
        << opened[0].toStdString();
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(",1)"))) << "the class tree follows";

    // A second build overwrites the backup only when there is a package to back up.
    Game.Write(QStringLiteral("System/MyMod.u"), "rebuilt");
    Build().RunCheckedPackagesBuild(true);
    ASSERT_TRUE(WaitForExit());
    EXPECT_EQ(Game.Read(QStringLiteral("System/MyMod.u.quarnel.bak")), "rebuilt");
}

TEST_F(TPackageBuild, ASecondBuildWhileRunningIsRefused)
{
    // The compiler prints one line and then keeps running, so the second request arrives while a
    // run is in progress.
    Game.WriteUcc(QStringLiteral("echo begin\nsleep 30"));
    Check(QStringLiteral("Missing"));
    Build().RunCheckedPackagesBuild(true);
    // Waiting for the compiler's first line makes sure the process is running and its output is
    // being read before the second request.
    ASSERT_TRUE(FakeUcc::WaitUntil([this] { return Log().contains(QStringLiteral("begin")); }));
    const QStringList before = Log();
    Build().RunCheckedPackagesBuild(true);
    const QStringList added{QStringLiteral("Warning: ucc.exe is already running."), QString()};
    // The refusal replaces the log's trailing empty entry with the warning and a new empty line.
    // Everything logged before stays in place.
    EXPECT_EQ(Log(), before.mid(0, before.size() - 1) + added) << "the panel is not cleared";

    // Stop: the rest and the exit arrive before the stop returns.
    Build().StopCurrentPackageBuild();
    EXPECT_FALSE(Build().UccCompiler()->Running());
    EXPECT_FALSE(Build().BuildOutputFrame()->Running());
    // The summary repeats what looked like a diagnostic during the run: the warning too.
    const QStringList tail = Log().mid(before.size());
    EXPECT_EQ(tail, (QStringList{QStringLiteral("> Stop requested."), QString(),
                                 QStringLiteral("> Compiler stopped by the user."), QString(),
                                 QStringLiteral("Warning: ucc.exe is already running."), QString()}));
    // A second stop with no run in progress only logs the request and adds no summary.
    Build().StopCurrentPackageBuild();
    EXPECT_EQ(Log().mid(Log().size() - 2), (QStringList{QStringLiteral("> Stop requested."), QString()}))
        << "a stop with nothing running only says so";
}

TEST_F(TPackageBuild, InputLinesGoToTheCompilerWhileItRuns)
{
    // The compiler prints a question, reads one line from standard input and echoes it, so the
    // answer shows whether typed input reaches the process.
    Game.WriteUcc(QStringLiteral("echo 'Continue?'\nread answer\necho \"answer: $answer\""));
    Check(QStringLiteral("Missing"));
    Build().RunCheckedPackagesBuild(true);
    ASSERT_TRUE(FakeUcc::WaitUntil([this] { return Log().contains(QStringLiteral("Continue?")); }));
    TfraBuildOutput& panel = *Build().BuildOutputFrame();
    // The input row is shown only while a compiler is running.
    EXPECT_TRUE(panel.InputPanel()->isVisibleTo(&panel));
    panel.InputEdit()->setText(QStringLiteral("yes"));
    // Return in the input field sends the text and clears the field. The sent line is echoed in
    // the log as "> stdin: ...".
    QTest::keyClick(panel.InputEdit(), Qt::Key_Return);
    EXPECT_TRUE(panel.InputEdit()->text().isEmpty());
    ASSERT_TRUE(WaitForExit());
    const QStringList log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("> stdin: yes")));
    EXPECT_TRUE(log.contains(QStringLiteral("answer: yes"))) << log.join(QLatin1Char('\n')).toStdString();
    // After the run ends, the input row is hidden again.
    EXPECT_FALSE(panel.InputPanel()->isVisibleTo(&panel));

    // Input sent directly after the run has ended is still echoed, followed by a warning that the
    // compiler's input is closed.
    Build().HandleBuildOutputSendInput(QStringLiteral("late"));
    // Starts one entry before the old log's size, at the trailing empty entry the new lines
    // replace.
    EXPECT_EQ(Log().mid(log.size() - 1), (QStringList{QStringLiteral("> stdin: late"),
                                                      QStringLiteral("Warning: stdin is not available."), QString()}));
}

TEST_F(TPackageBuild, RestoreCopiesTheBackupBackAndKeepsIt)
{
    Check(QStringLiteral("MyMod"));
    // The fake compiler writes no package, so this run leaves MyMod.u deleted and its backup in
    // place for the restore below.
    Build().RunCheckedPackagesBuild(true);
    ASSERT_TRUE(WaitForExit());
    ASSERT_FALSE(Game.Exists(QStringLiteral("System/MyMod.u")));

    QTreeView& tree = *Build().PackageTree();
    // Clears both the selection and the current index, so the restore has no row to act on.
    tree.selectionModel()->clearSelection();
    tree.setCurrentIndex(QModelIndex());
    Build().RestoreSelectedUccPackageBackup();
    EXPECT_EQ(Log().mid(Log().size() - 2),
              (QStringList{QStringLiteral("Warning: select a package with available backup first."), QString()}));

    // With MyMod current, the restore copies its backup over the missing package and logs the
    // copy.
    tree.setCurrentIndex(Packages().index(Packages().FindPackageRow(QStringLiteral("MyMod")), 0));
    Build().RestoreSelectedUccPackageBackup();
    EXPECT_EQ(Log().mid(Log().size() - 2),
              (QStringList{QStringLiteral("> Restore backup: ") + Game.System(QStringLiteral("MyMod.u.quarnel.bak")) +
                               QStringLiteral(" -> ") + Game.System(QStringLiteral("MyMod.u")),
                           QString()}));
    EXPECT_EQ(Game.Read(QStringLiteral("System/MyMod.u")), "mymod package");
    // The restore copies rather than moves: the backup is still there afterwards.
    EXPECT_EQ(Game.Read(QStringLiteral("System/MyMod.u.quarnel.bak")), "mymod package");

    // Missing is a valid row but has no backup file, so the restore names the backup path it
    // looked for.
    tree.setCurrentIndex(Packages().index(Packages().FindPackageRow(QStringLiteral("Missing")), 0));
    Build().RestoreSelectedUccPackageBackup();
    EXPECT_EQ(Log().mid(Log().size() - 2), (QStringList{QStringLiteral("Warning: backup was not found: ") +
                                                            Game.System(QStringLiteral("Missing.u.quarnel.bak")),
                                                        QString()}));
}

TEST_F(TPackageBuild, ShiftF9AndThePackagesButtonFillTheListOnlyWhenItIsEmpty)
{
    // The list starts empty because the bench does not fill it until asked.
    ASSERT_EQ(Packages().Count(), 0);
    Build().RefreshUccPackageListWhenEmpty();
    EXPECT_EQ(Packages().Count(), 3) << "filled from EditPackages";
    // The ini now lists only Core. A list that already has rows must keep them: only an empty list
    // is filled from the ini.
    Game.WriteIni({QStringLiteral("Core")});
    Build().RefreshUccPackageListWhenEmpty();
    EXPECT_EQ(Packages().Count(), 3) << "a list with rows stays as it is";
}

TEST_F(TPackageBuild, RefreshKeepsCheckMarksInAnyCase)
{
    Check(QStringLiteral("MyMod"));
    // Core is checked and then unchecked, so only MyMod carries a mark into the refresh.
    Check(QStringLiteral("Core"));
    Check(QStringLiteral("Core"), false);
    // The new ini spells MyMod in lower case and adds Extra. Marks are matched to names without
    // regard to case, and the collected name takes the new list's spelling.
    Game.WriteIni({QStringLiteral("mymod"), QStringLiteral("Core"), QStringLiteral("Extra")});
    Build().RefreshUccPackageList();
    ASSERT_EQ(Packages().Count(), 3);
    EXPECT_EQ(Build().CollectCheckedUccPackages(), QStringList{QStringLiteral("mymod")});
    EXPECT_TRUE(Build().HasCheckedUccPackages());
    // Clearing unchecks every row while the rows stay in place.
    Build().ClearCheckedUccPackages();
    EXPECT_FALSE(Build().HasCheckedUccPackages());
}

TEST_F(TPackageBuild, WithoutAGameOneErrorRowAndAnErrorLine)
{
    // The INI is removed and the start-up root cleared, so no game root can be found.
    QFile::remove(Game.System(QStringLiteral("DeusEx.ini")));
    Bench().Project.StartupRoot.clear(); // no game root is found
    const QString error =
        QStringLiteral("Project root was not found. Open a script inside a game root or set Root in Quarnel.ini.");
    Build().RefreshUccPackageList();
    // One row named "Error" stands in for the list. It holds the whole message, which the label
    // above the list also shows.
    ASSERT_EQ(Packages().Count(), 1);
    EXPECT_EQ(Packages().Item(0)->PackageName, QStringLiteral("Error"));
    EXPECT_EQ(Packages().Item(0)->StatusText, error);
    EXPECT_EQ(Build().PackagesErrorLabel()->text(), error) << "the whole message, above the list";
    EXPECT_FALSE(Packages().flags(Packages().index(0, 0)) & Qt::ItemIsUserCheckable) << "no check box";
    // The error row must reject a check mark as well as hide the box, so nothing can ever be built
    // from it.
    EXPECT_FALSE(Packages().setData(Packages().index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(Build().HasCheckedUccPackages());

    // The error row can be made current, but the restore treats it as no package and gives the
    // same warning as an empty selection.
    Build().PackageTree()->setCurrentIndex(Packages().index(0, 0));
    Build().RestoreSelectedUccPackageBackup();
    // The whole log is this one warning: the failed refresh writes nothing to the build output.
    EXPECT_EQ(Log(),
              (QStringList{QStringLiteral("Warning: select a package with available backup first."), QString()}));
}

// Mended: a launcher that could not start left the checked packages deleted, without a word.
TEST_F(TPackageBuild, ACompilerThatCannotStartTouchesNoPackage)
{
    // A file that exists but cannot be executed, used as a launcher in the second case.
    Game.Write(QStringLiteral("System/plain-file"), "not a program");
    // Three ways the start can fail before any package is touched. Each case names the reason the
    // error line must give.
    const struct {
        const char* Case;
        QString Launcher;
        QString Reason;
    } cases[] = {
        {"launcher missing", QStringLiteral("no-such-launcher-q7 --flag"),
         QStringLiteral("the launcher \"no-such-launcher-q7\" was not found")},
        {"launcher not executable", Game.System(QStringLiteral("plain-file")),
         QStringLiteral("the launcher \"%1\" is not a program that can be run")
             .arg(Game.System(QStringLiteral("plain-file")))},
        {"compiler not executable by itself", QString(),
         Game.System(QStringLiteral("ucc.exe")) + QStringLiteral(" cannot be run by itself, and no launcher is set")},
    };
    Check(QStringLiteral("MyMod"));
    // Removing the execute bit from the compiler makes the third case, with no launcher, fail the
    // can-it-run check.
    ASSERT_TRUE(QFile::setPermissions(Game.System(QStringLiteral("ucc.exe")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Build().UccCompiler()->SetLauncher(c.Launcher);
        // Each run logs from the start, so the lookups below find this case's lines only.
        Build().RunCheckedPackagesBuild(true);
        const QStringList log = Log();
        const qsizetype error =
            log.indexOf(QStringLiteral("Error: the compiler could not be started: ") + c.Reason + QStringLiteral("."));
        ASSERT_GE(error, 0) << log.join(QLatin1Char('\n')).toStdString();
        // The error follows the INI line directly: the start is checked before any package line is
        // written.
        EXPECT_EQ(log[error - 1], QStringLiteral("> INI: ") + Game.System(QStringLiteral("DeusEx.ini")));
        EXPECT_EQ(log[error + 1], QStringLiteral("> No package was backed up or deleted."));
        EXPECT_TRUE(log[error + 2].startsWith(QStringLiteral("> The settings key frmMain.UccLauncher in ")));
        // After the error come the note that no package was touched, the settings hint, and the
        // trailing empty entry, so the log ends at error + 4.
        EXPECT_EQ(log.size(), error + 4) << "nothing after it";
        EXPECT_FALSE(Build().UccCompiler()->Running());
        EXPECT_EQ(Game.Read(QStringLiteral("System/MyMod.u")), "mymod package");
        // No backup either: the check runs before the backup step.
        EXPECT_FALSE(Game.Exists(QStringLiteral("System/MyMod.u.quarnel.bak")));
        EXPECT_EQ(Build().OutputPages()->currentWidget()->objectName(), QStringLiteral("tsBuildOutput"));
    }
}

// Mended: a compiler that failed to start after the deletes left the game without its packages.
TEST_F(TPackageBuild, AFailedStartAfterTheDeletesRestoresThePackages)
{
    // A launcher that passes every check before the deletes, and then cannot be started.
    Game.Write(QStringLiteral("System/broken-launcher"), "#!/no/such/interpreter-q7\n");
    // The launcher exists and is executable, so it passes every check made before the deletes. Its
    // first line names an interpreter that does not exist, so starting it still fails.
    ASSERT_TRUE(QFile::setPermissions(Game.System(QStringLiteral("broken-launcher")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    Build().UccCompiler()->SetLauncher(Game.System(QStringLiteral("broken-launcher")));
    Check(QStringLiteral("MyMod"));
    Check(QStringLiteral("Missing"));
    // MyMod is backed up and deleted before the start fails. Missing is only skipped.
    Build().RunCheckedPackagesBuild(true);
    ASSERT_TRUE(WaitForExit());
    const QStringList log = Log();
    const qsizetype run = log.indexOf(QStringLiteral("> Run: ucc.exe make"));
    ASSERT_GT(run, 0) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("> Delete: ") + Game.System(QStringLiteral("MyMod.u"))));
    ASSERT_GE(log.size(), run + 2) << log.join(QLatin1Char('\n')).toStdString();
    // The error line comes right after the run line and names the launcher, not the compiler.
    EXPECT_TRUE(log[run + 1].startsWith(QStringLiteral("Error: ") + Game.System(QStringLiteral("broken-launcher")) +
                                        QStringLiteral(" could not be started")))
        << log[run + 1].toStdString();
    // Four lines follow the error: the explanation, a restore for each package this build deleted
    // (here only MyMod), a blank line, and a note with no exit code, since no process ever ran.
    EXPECT_EQ(log.mid(run + 2, 4),
              (QStringList{QStringLiteral("> The compiler could not be started: the packages deleted "
                                          "for this build are restored from their backups."),
                           QStringLiteral("> Restore backup: ") + Game.System(QStringLiteral("MyMod.u.quarnel.bak")) +
                               QStringLiteral(" -> ") + Game.System(QStringLiteral("MyMod.u")),
                           QString(), QStringLiteral("> ucc.exe did not run: the compiler could not be started.")}))
        << "only what was deleted comes back; no exit code is shown";
    EXPECT_EQ(Game.Read(QStringLiteral("System/MyMod.u")), "mymod package");
    EXPECT_FALSE(Game.Exists(QStringLiteral("System/Missing.u")));
    // Core was not checked, so it is not touched by the deletes or the restore.
    EXPECT_EQ(Game.Read(QStringLiteral("System/Core.u")), "core package");
}

// Mended: a compiler that ran and failed, or was stopped, left the checked packages deleted
// without a word, and the Packages page as it was before the run.
TEST_F(TPackageBuild, APackageTheRunLeftDeletedIsNamedWithItsBackup)
{
    // The summary warning for one package, filled in with the package name in its three places.
    const auto leftDeleted = [](const QString& Name) {
        return QStringLiteral(
                   "Warning: %1.u is missing: this build deleted it and the compiler did not write it again. "
                   "To put it back from %1.u.quarnel.bak, select %1 on the Packages page and click "
                   "\"Restore selected backup\".")
            .arg(Name);
    };
    const struct {
        const char* Case;
        QString Ucc;
        bool bStop;
        QString ExitLine;
        QStringList LastLines;
    } cases[] = {
        {"a failing run: Core written again, MyMod not",
         QStringLiteral("printf 'Compiling Core\\r\\n'\nprintf 'core again' > core.u\n"
                        "printf 'Compiling MyMod\\r\\n'\nprintf '%s(3) : Error, Missing semicolon\\r\\n' '") +
             ErrorScript() + QStringLiteral("'\nprintf 'Failure - 1 error(s), 0 warning(s)\\r\\n'\nexit 1"),
         false,
         QStringLiteral("> ucc.exe exited with code 1"),
         {leftDeleted(QStringLiteral("MyMod"))}},
        {"a stopped run",
         QStringLiteral("echo begin\nsleep 30"),
         true,
         QStringLiteral("> Compiler stopped by the user."),
         {leftDeleted(QStringLiteral("Core")), leftDeleted(QStringLiteral("MyMod"))}},
        {"a run that writes both again",
         QStringLiteral("printf 'core again' > Core.u\nprintf 'mymod again' > MyMod.u\n"
                        "printf 'Success - 0 error(s), 0 warning(s)\\r\\n'"),
         false,
         QStringLiteral("> ucc.exe exited with code 0"),
         {}},
    };
    // Both packages are checked once. The cases then check that the marks survive each run's
    // refresh.
    Check(QStringLiteral("Core"));
    Check(QStringLiteral("MyMod"));
    const QDateTime outsideChange(QDate(2001, 2, 3), QTime(4, 5, 6));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Removes the lower-case core.u a previous case may have left. On a file system that tells
        // case apart, it would otherwise sit beside the Core.u written next.
        QFile::remove(Game.System(QStringLiteral("core.u")));
        Game.Write(QStringLiteral("System/Core.u"), "core package");
        Game.Write(QStringLiteral("System/MyMod.u"), "mymod package");
        Game.WriteUcc(c.Ucc);
        Build().RunCheckedPackagesBuild(true);
        if (c.bStop) {
            ASSERT_TRUE(FakeUcc::WaitUntil([this] { return Log().contains(QStringLiteral("begin")); }));
            // The System folder changes while the compiler runs: the page shows it afterwards.
            QFile backup(Game.System(QStringLiteral("MyMod.u.quarnel.bak")));
            ASSERT_TRUE(backup.open(QIODevice::ReadWrite));
            ASSERT_TRUE(backup.setFileTime(outsideChange, QFileDevice::FileModificationTime));
            backup.close();
            Build().StopCurrentPackageBuild();
        }
        ASSERT_TRUE(WaitForExit());
        QStringList log = Log();
        // The trailing empty entry is removed, so the last entries are the warnings (or the exit
        // line when there are none).
        ASSERT_EQ(log.takeLast(), QString());
        // lastIndexOf finds this run's exit line even if the text appeared earlier in the log.
        const qsizetype exit = log.lastIndexOf(c.ExitLine);
        ASSERT_GT(exit, 0) << log.join(QLatin1Char('\n')).toStdString();
        // With no expected warnings, mid(size) is an empty list, so the empty case compares as
        // well.
        EXPECT_EQ(log.mid(log.size() - c.LastLines.size()), c.LastLines)
            << "the run's last lines:\n"
            << log.mid(exit).join(QLatin1Char('\n')).toStdString();
        if (c.LastLines.isEmpty()) {
            EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QStringLiteral(" is missing: ")));
        }
        // The backups stay for the restore, and the page shows them as they are now.
        const int row = Packages().FindPackageRow(QStringLiteral("MyMod"));
        ASSERT_GE(row, 0);
        EXPECT_TRUE(Packages().Item(row)->bBackupAvailable);
        if (c.bStop) {
            // The backup time is shown in day/month/year form with seconds, as set above.
            EXPECT_EQ(Packages().Item(row)->BackupText,
                      QStringLiteral("MyMod.u.quarnel.bak, ") +
                          outsideChange.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        }
        EXPECT_EQ(Build().CollectCheckedUccPackages(), (QStringList{QStringLiteral("Core"), QStringLiteral("MyMod")}))
            << "check marks are kept";
    }
    // The restore the line names brings back the package as it was before the run.
    Game.WriteUcc(QStringLiteral("exit 1"));
    Build().RunCheckedPackagesBuild(true);
    ASSERT_TRUE(WaitForExit());
    ASSERT_FALSE(Game.Exists(QStringLiteral("System/MyMod.u")));
    Build().PackageTree()->setCurrentIndex(Packages().index(Packages().FindPackageRow(QStringLiteral("MyMod")), 0));
    Build().RestoreSelectedUccPackageBackup();
    EXPECT_EQ(Game.Read(QStringLiteral("System/MyMod.u")), "mymod again");
}

// Mended: without ucc.exe the page showed one cut-off error row instead of the packages.
TEST_F(TPackageBuild, WithoutTheCompilerThePackagesAreListedAndCanBeRestored)
{
    // Without the compiler, the list must still show the packages, and the missing compiler is
    // reported only in the label.
    ASSERT_TRUE(QFile::remove(Game.System(QStringLiteral("ucc.exe"))));
    Game.Write(QStringLiteral("System/MyMod.u.quarnel.bak"), "backed up");
    Build().ShowPackagesOutput();
    ASSERT_EQ(Packages().Count(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(Packages().Item(row)->bError) << row;
    const QLabel& label = *Build().PackagesErrorLabel();
    EXPECT_TRUE(label.isVisibleTo(Build().PackageTree()->parentWidget()));
    // The message can be long. Word wrap lets it show in full within the page width.
    EXPECT_TRUE(label.wordWrap()) << "shown in full, not cut off";
    EXPECT_TRUE(
        label.text().startsWith(QStringLiteral("ucc.exe was not found: ") + Game.System(QStringLiteral("ucc.exe"))))
        << label.text().toStdString();

    Check(QStringLiteral("MyMod"));
    Build().RunCheckedPackagesBuild(true);
    // A build without the compiler stops right after the title line with one error and touches no
    // package.
    EXPECT_EQ(Log().mid(1),
              (QStringList{QStringLiteral("Error: ucc.exe was not found: ") + Game.System(QStringLiteral("ucc.exe")),
                           QString()}));
    EXPECT_EQ(Game.Read(QStringLiteral("System/MyMod.u")), "mymod package");

    Build().PackageTree()->setCurrentIndex(Packages().index(Packages().FindPackageRow(QStringLiteral("MyMod")), 0));
    // Restoring a backup does not need the compiler, so it works here.
    Build().RestoreSelectedUccPackageBackup();
    EXPECT_EQ(Game.Read(QStringLiteral("System/MyMod.u")), "backed up");
    EXPECT_TRUE(Log().contains(QStringLiteral("> Restore backup: ") +
                               Game.System(QStringLiteral("MyMod.u.quarnel.bak")) + QStringLiteral(" -> ") +
                               Game.System(QStringLiteral("MyMod.u"))));

    // Once the compiler exists again, the next refresh hides the label.
    Game.WriteUcc(QStringLiteral("exit 0"));
    Build().RefreshUccPackageList();
    EXPECT_FALSE(label.isVisibleTo(Build().PackageTree()->parentWidget()));
}

// Mended: a failed backup was followed by the delete, so no copy of the package was left.
TEST_F(TPackageBuild, APackageThatCannotBeBackedUpIsKept)
{
    // A folder where the backup would go: no copy can be made there.
    QDir().mkpath(Game.System(QStringLiteral("MyMod.u.quarnel.bak")));
    Check(QStringLiteral("MyMod"));
    Check(QStringLiteral("Core"));
    Build().RunCheckedPackagesBuild(true);
    ASSERT_TRUE(WaitForExit());
    const QStringList log = Log();
    const qsizetype warning =
        log.indexOf(QRegularExpression(QStringLiteral("^Warning: could not create package backup: .+")));
    ASSERT_GE(warning, 0) << log.join(QLatin1Char('\n')).toStdString();
    // Core comes first, in row order; MyMod after it is kept.
    EXPECT_EQ(log.mid(warning - 4, 4),
              BackedUpAndDeleted(QStringLiteral("Core")) + QStringList{QStringLiteral("> Checked package: MyMod")});
    EXPECT_TRUE(log[warning + 1].startsWith(QStringLiteral("Error: ") + Game.System(QStringLiteral("MyMod.u"))));
    // The build goes on after the failed backup: the working-folder line comes right after MyMod's
    // error, so the other packages are still built.
    EXPECT_EQ(log[warning + 2], QStringLiteral("> Working dir: ") + Game.System()) << "the others are built";
    EXPECT_FALSE(log.contains(QStringLiteral("> Delete: ") + Game.System(QStringLiteral("MyMod.u"))));
    EXPECT_EQ(Game.Read(QStringLiteral("System/MyMod.u")), "mymod package");
    // Core.u is gone because the fake compiler does not write it again. The point is that its
    // backup was made before the delete.
    EXPECT_FALSE(Game.Exists(QStringLiteral("System/Core.u")));
    EXPECT_TRUE(log.contains(QStringLiteral("> Run: ucc.exe make")));
}

// Mended: EditPackages names were joined into the paths that are backed up and deleted.
TEST_F(TPackageBuild, NamesThatLeaveTheSystemFolderAreNeverUsed)
{
    // Four names that would leave the System folder when joined to it (parent references with
    // either slash, a drive prefix, and a bare parent reference) plus one plain name.
    Game.WriteIni({QStringLiteral("..\\Outside"), QStringLiteral("../Outside"), QStringLiteral("C:Games"),
                   QStringLiteral(".."), QStringLiteral("MyMod")});
    // A package file outside the System folder that the bad names could reach if they were used as
    // paths.
    Game.Write(QStringLiteral("Outside.u"), "not ours");
    Build().RefreshUccPackageList();
    ASSERT_EQ(Packages().Count(), 5);
    // Each bad name gets an error row that cannot be checked, and restoring it gives the
    // no-selection warning instead of looking for a backup.
    for (int row = 0; row < 4; ++row) {
        const TQNUccPackageListItem* item = Packages().Item(row);
        SCOPED_TRACE(item->PackageName.toStdString());
        EXPECT_TRUE(item->bError);
        EXPECT_TRUE(item->StatusText.startsWith(QStringLiteral("Not a plain package name")));
        EXPECT_FALSE(Packages().setData(Packages().index(row, 0), Qt::Checked, Qt::CheckStateRole));
        Build().PackageTree()->setCurrentIndex(Packages().index(row, 0));
        Build().RestoreSelectedUccPackageBackup();
        EXPECT_EQ(Log().mid(Log().size() - 2),
                  (QStringList{QStringLiteral("Warning: select a package with available backup first."), QString()}));
    }
    EXPECT_FALSE(Packages().Item(4)->bError);
    Check(QStringLiteral("MyMod"));
    EXPECT_EQ(Build().CollectCheckedUccPackages(), QStringList{QStringLiteral("MyMod")});
    // Only MyMod is built. The file outside the System folder must have neither been deleted nor
    // backed up.
    Build().RunCheckedPackagesBuild(true);
    ASSERT_TRUE(WaitForExit());
    EXPECT_EQ(Game.Read(QStringLiteral("Outside.u")), "not ours");
    EXPECT_FALSE(Game.Exists(QStringLiteral("Outside.u.quarnel.bak")));
}

// Mended: the build took its root from the active document, maybe another game than the
// package list's, and deleted that game's packages by the other list's check marks.
TEST_F(TPackageBuild, AnotherGamesScriptRefreshesTheListInsteadOfBuilding)
{
    // A second game whose MyMod has a different class and a package with its own marker text. Its
    // compiler would print "never" if it were run.
    TGameFolder other;
    other.WriteIni({QStringLiteral("MyMod")});
    other.WritePackage(QStringLiteral("MyMod"), QStringLiteral("OtherClass"));
    other.Write(QStringLiteral("System/MyMod.u"), "other game");
    other.WriteUcc(QStringLiteral("echo never"));
    Check(QStringLiteral("MyMod"));
    // The active document is the other game's script.
    ASSERT_NE(Bench().Bench.Documents->OpenFileAt(QNKeyPath(other.Path(QStringLiteral("MyMod/Classes/OtherClass.uc")))),
              nullptr);
    // The current project root now points at the other game, while the package list still belongs
    // to the first game.
    Bench().Project.Root = other.Root();
    Build().RunCheckedPackagesBuild(true);
    const QStringList log = Log();
    // Three entries: the title, one warning naming the other root, and the trailing empty entry.
    // Nothing else runs.
    ASSERT_EQ(log.size(), 3) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral("> Rebuild Checked Packages"));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("Warning: ")));
    EXPECT_TRUE(log[1].contains(other.Root())) << log[1].toStdString();
    EXPECT_FALSE(Build().UccCompiler()->Running());
    EXPECT_EQ(other.Read(QStringLiteral("System/MyMod.u")), "other game");
    EXPECT_EQ(Game.Read(QStringLiteral("System/MyMod.u")), "mymod package");
    // Instead of building, the controller loads the other game's list, so the user sees which
    // packages a build would touch there.
    EXPECT_EQ(Build().UccPackageListRootDirectoryName(), other.Root()) << "the list now shows the other game";
    EXPECT_EQ(Build().CollectCheckedUccPackages(), QStringList{QStringLiteral("MyMod")})
        << "marks of names the new list holds stay; the user checks and builds again";
}

// Mended: a build the user stopped ended with "exited with code 4294967295", the kill's code.
TEST_F(TPackageBuild, AStoppedBuildSaysTheUserStoppedIt)
{
    const QString stopped = QStringLiteral("> Compiler stopped by the user.");
    const struct {
        const char* Case;
        QString Ucc;
        // Each case either stops the run with a user action or leaves it to end by itself when
        // Stop is empty.
        std::function<void()> Stop; // empty: the run ends without the user
        QStringList End;            // the log from the compiler's first line on
    } cases[] = {
        {"the panel's Stop button",
         QStringLiteral("echo begin\nsleep 30"),
         [this] { Build().BuildOutputFrame()->StopButton()->click(); },
         {QStringLiteral("begin"), QStringLiteral("> Stop requested."), QString(), stopped, QString()}},
        {"Stop Build (Ctrl+Break)",
         QStringLiteral("echo begin\nsleep 30"),
         [this] { Bench().Stop->trigger(); },
         {QStringLiteral("begin"), QStringLiteral("> Stop requested."), QString(), stopped, QString()}},
        // After the stops, so that a stop is seen not to outlast its run.
        {"a compiler killed by another",
         QStringLiteral("echo begin\nkill -9 $$"),
         {},
         {QStringLiteral("begin"), QString(), QStringLiteral("> ucc.exe exited with code 4294967295"), QString()}},
    };
    Check(QStringLiteral("Missing"));
    // Missing is the only checked package, so no package is backed up or deleted and the log shows
    // only the run's own lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Game.WriteUcc(c.Ucc);
        Build().RunCheckedPackagesBuild(true);
        // The stop is sent only after the compiler's first line, so it hits a running process.
        ASSERT_TRUE(FakeUcc::WaitUntil([this] { return Log().contains(QStringLiteral("begin")); }));
        if (c.Stop)
            c.Stop();
        ASSERT_TRUE(WaitForExit());
        const QStringList log = Log();
        // Compares everything from the compiler's first line to the end.
        EXPECT_EQ(log.mid(log.indexOf(QStringLiteral("begin"))), c.End);
        // For a user stop, the kill's exit code must appear nowhere in the log.
        if (c.Stop) {
            EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QStringLiteral("4294967295")));
        }
    }
}

// Mended: under wine a compiler line naming a drive other than Z: (a game inside the prefix,
// C:\Games\...) said "source file was not found".
TEST_F(TPackageBuild, CompilerLinesOnWineDrivesOpenTheirScripts)
{
    // A script that only a drive link leads to: its Package\Classes\File end is not under the game.
    ASSERT_TRUE(Game.Write(QStringLiteral("Other/OtherPkg/Classes/Other.uc"), "class Other extends Object;\r\n"));
    // The canonical path, because the script is reached through drive links and the opened path is
    // compared as the file system resolves it.
    const QString other = QFileInfo(Game.Path(QStringLiteral("Other/OtherPkg/Classes/Other.uc"))).canonicalFilePath();
    // Two prefixes: WINEPREFIX's, whose D: is the game folder, and ~/.wine, whose c: links to
    // ../drive_c as wine writes it, here the game folder.
    const QString prefix = Game.Path(QStringLiteral("prefix"));
    const QString home = Game.Path(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/dosdevices")));
    // In the WINEPREFIX prefix, D: leads to the game root. That prefix has no C:.
    ASSERT_TRUE(QFile::link(Game.Root(), prefix + QStringLiteral("/dosdevices/d:")));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.wine/dosdevices")));
    ASSERT_TRUE(QFile::link(Game.Root(), home + QStringLiteral("/.wine/drive_c")));
    // In HOME's prefix, c: is a relative link to the drive_c folder, which in turn links to the
    // game root. The resolver must follow the relative link.
    ASSERT_TRUE(QFile::link(QStringLiteral("../drive_c"), home + QStringLiteral("/.wine/dosdevices/c:")));
    // Starts from the test's own environment, so the real values of the two variables never leak
    // into a case, then sets only the ones given.
    const auto environment = [](const QString& WinePrefix, const QString& Home) {
        QProcessEnvironment values = QProcessEnvironment::systemEnvironment();
        values.remove(QStringLiteral("WINEPREFIX"));
        values.remove(QStringLiteral("HOME"));
        if (!WinePrefix.isEmpty())
            values.insert(QStringLiteral("WINEPREFIX"), WinePrefix);
        if (!Home.isEmpty())
            values.insert(QStringLiteral("HOME"), Home);
        return values;
    };
    const struct {
        // Each case gives the environment the compiler would run with, the file as the compiler
        // writes it, a distinct line number, and the file that must open (empty when none).
        const char* Case;
        QProcessEnvironment Environment;
        QString File; // as the compiler names it
        int Line;
        QString Opened; // empty: not found
    } cases[] = {
        {"WINEPREFIX's link for D:", environment(prefix, home),
         QStringLiteral("D:\\Other\\OtherPkg\\Classes\\Other.uc"), 5, other},
        {"without WINEPREFIX, ~/.wine's c:, any case", environment({}, home),
         QStringLiteral("c:\\other\\OTHERPKG\\classes\\other.UC"), 6, other},
        {"WINEPREFIX, not ~/.wine, has the drives",
         environment(prefix, home),
         QStringLiteral("C:\\Other\\OtherPkg\\Classes\\Other.uc"),
         7,
         {}},
        {"no link: the Package\\Classes\\File end under the game", environment(prefix, home),
         QStringLiteral("E:\\Games\\DeusEx\\mymod\\Classes\\MyClass.uc"), 12, ErrorScript()},
        {"no prefix at all: the end under the game", environment({}, {}),
         QStringLiteral("C:\\Games\\DeusEx\\MyMod\\Classes\\MyClass.uc"), 13, ErrorScript()},
        {"nothing matches",
         environment(prefix, home),
         QStringLiteral("E:\\Games\\DeusEx\\MyMod\\Classes\\Gone.uc"),
         9,
         {}},
        {"Z: without a link is the root", environment(prefix, home),
         QStringLiteral("Z:") + QString(Game.Root()).replace(QLatin1Char('/'), QLatin1Char('\\')) +
             QStringLiteral("\\Other\\OtherPkg\\Classes\\Other.uc"),
         8, other},
    };
    QString ucc;
    // One compiler line per case, each naming its file and line, so every case has its own row in
    // the output.
    for (const auto& c : cases)
        ucc += QStringLiteral("printf '%s(%d) : Error, Unknown\\r\\n' '%1' %2\n").arg(c.File).arg(c.Line);
    Game.WriteUcc(ucc);
    Check(QStringLiteral("Missing"));
    Build().RunCheckedPackagesBuild(true);
    ASSERT_TRUE(WaitForExit());

    TQNCodeEditor& output = *Build().BuildOutputFrame()->Editor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // The environment is set before each double-click, so the drive links are looked up with
        // this case's prefix variables.
        Build().UccCompiler()->SetEnvironment(c.Environment);
        // Finds this case's row by its exact text. Each case's line number keeps the rows apart.
        const qsizetype row = Log().indexOf(QStringLiteral("%1(%2) : Error, Unknown").arg(c.File).arg(c.Line));
        ASSERT_GE(row, 0);
        output.SetCaretXY({1, static_cast<int>(row) + 1});
        Bench().Log.Take();
        Build().BuildOutputFrame()->synOutputDblClick();
        // When nothing matches, nothing opens and the log names the file as the compiler wrote it.
        if (c.Opened.isEmpty()) {
            EXPECT_EQ(Bench().Log.Take(), QStringList());
            EXPECT_EQ(Log().mid(Log().size() - 2),
                      (QStringList{QStringLiteral("Warning: source file was not found: ") + c.File, QString()}));
        } else {
            // The script opens at the compiler's line. The trailing arguments are always 1 here.
            EXPECT_EQ(Bench().Log.Take(),
                      QStringList{QStringLiteral("OpenScriptFile(%1,%2,1,1)").arg(c.Opened).arg(c.Line)});
        }
    }
}

// Mended: a priority the system refused at the start was still logged as in force.
TEST_F(TPackageBuild, ARefusedPriorityRunsAtNormalWithAWarning)
{
    // The priority setter always fails with a permission error, as if the system refused the
    // change.
    Build().UccCompiler()->SetPrioritySetter([](std::int64_t, TQNUccProcessPriority, int& Error) {
        Error = EACCES;
        return false;
    });
    // Nothing is running, so the choice is only stored and is tried at the next start.
    Build().ApplyUccPriority(uppHigh, false);
    EXPECT_EQ(Bench().Settings.UccPriority, uppHigh) << "nothing runs: the priority waits for the next run";
    Check(QStringLiteral("Missing"));
    Build().RunCheckedPackagesBuild(true);
    ASSERT_TRUE(WaitForExit());
    const QStringList log = Log();
    // The refused priority must not be logged as in force.
    EXPECT_FALSE(log.contains(QStringLiteral("> UCC priority: High")));
    const qsizetype run = log.indexOf(QStringLiteral("> Run: ucc.exe make"));
    ASSERT_GT(run, 0);
    // The warning comes right before the run line. It names the priority that was asked for and
    // the system's message for the error.
    EXPECT_TRUE(log[run - 1].startsWith(QStringLiteral("Warning: "))) << log[run - 1].toStdString();
    EXPECT_TRUE(log[run - 1].contains(QStringLiteral("High")));
    EXPECT_TRUE(log[run - 1].contains(QNSystemErrorText(EACCES)));
    EXPECT_TRUE(log.contains(QStringLiteral("> ucc.exe exited with code 0"))) << "the run went on";
}

TEST_F(TPackageBuild, ThePriorityMenuAndButtonFollowTheChoice)
{
    QStringList prompts;
    TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned) {
        prompts << Text;
        return pbNo;
    });
    // Index 2 sets High without asking.
    Build().mnuUccPriorityClick(2);
    EXPECT_EQ(Bench().Settings.UccPriority, uppHigh);
    // Index 3, real-time, asks first. The handler answers No, so High stays.
    Build().mnuUccPriorityClick(3);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0],
              QStringLiteral(
                  "Real-time priority can make the whole desktop temporarily unresponsive.\nApply it to ucc.exe?"));
    EXPECT_EQ(Bench().Settings.UccPriority, uppHigh) << "anything but Yes cancels";
    const auto* button = Bench().Bench.Window.findChild<QPushButton*>(QStringLiteral("btnUccPriority"));
    ASSERT_NE(button, nullptr);
    // The button caption follows the priority in force.
    EXPECT_EQ(button->text(), QStringLiteral("UCC priority: High"));
}

// The build as the main window runs it, over the same game.
struct TPackageBuildInTheWindow : TPackageBuild {
    TfrmMain& Window()
    {
        if (!mWindow) {
            // The composed window is opened on the same game through its root argument, and its
            // compiler is given the same fake launcher.
            mWindow = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-root=") + Game.Root()});
            mWindow->BuildController()->UccCompiler()->SetLauncher(FakeUcc::Launcher);
            // Start-up indexing ends with a line in the log: before the test writes there.
            EXPECT_TRUE(FakeUcc::WaitUntil([this] {
                return WindowLog().indexOf(QRegularExpression(QStringLiteral("> Startup script indexing time: .*"))) >=
                       0;
            }));
        }
        return *mWindow;
    }
    QStringList WindowLog() { return EditorLines(*Window().BuildController()->BuildOutputFrame()->Editor()); }
    void CheckInTheWindow(const QString& Name)
    {
        TQNUccPackageListModel& packages = *Window().BuildController()->PackageItems();
        // Fills the window's list only when empty, so earlier marks in the same window survive.
        Window().BuildController()->RefreshUccPackageListWhenEmpty();
        const int row = packages.FindPackageRow(Name);
        ASSERT_GE(row, 0) << Name.toStdString();
        EXPECT_TRUE(packages.setData(packages.index(row, 0), Qt::Checked, Qt::CheckStateRole));
    }
    bool WaitForWindowExit()
    {
        // Waits, like WaitForExit, for both the compiler and the window's output panel to finish.
        return FakeUcc::WaitUntil([this] {
            return !Window().BuildController()->UccCompiler()->Running() &&
                   !Window().BuildController()->BuildOutputFrame()->Running();
        });
    }

    std::unique_ptr<TfrmMain> mWindow;
};

// Mended: a cancelled save dialog ended the saving, and the build compiled stale files.
TEST_F(TPackageBuildInTheWindow, ACancelledSaveLeavesTheOtherDocumentsSaved)
{
    QStringList dialogs;
    // Every save dialog is cancelled, and each caption is recorded.
    TQNScopedFileDialogHandler cancel([&](const TQNFileDialogRequest& Request, QString&) {
        dialogs << Request.Caption;
        return false;
    });
    TQNDocumentManager& manager = *Window().DocumentManager();
    // The new window starts with one untitled document. Typing into it marks it as changed, and
    // saving it would need the dialog.
    TQNDocument* untitled = manager.ActiveDocument();
    ASSERT_TRUE(untitled->IsUntitled());
    untitled->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("class Scratch;"));
    ASSERT_TRUE(Window().ProjectController()->OpenScriptFile(QNKeyPath(ErrorScript())));
    TQNDocument* script = manager.ActiveDocument();
    ASSERT_NE(script, untitled);
    // The real script is edited too, so the build has two changed documents to save, the untitled
    // one first.
    script->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("// edited\r\n"));
    ASSERT_TRUE(untitled->Modified() && script->Modified());

    CheckInTheWindow(QStringLiteral("Missing"));
    Window().BuildController()->RunCheckedPackagesBuild(true);
    ASSERT_TRUE(WaitForWindowExit());
    // Only the untitled document needs a dialog. The script already has a path.
    EXPECT_EQ(dialogs.size(), 1) << "the untitled document is offered through the save dialog";
    const QStringList log = WindowLog();
    // The cancelled document is named as not saved right after the title, and saving goes on with
    // the next document.
    EXPECT_EQ(log.mid(1, 1), QStringList{QStringLiteral("Warning: not saved: ") + untitled->Caption()});
    EXPECT_FALSE(script->Modified());
    EXPECT_TRUE(Game.Read(QStringLiteral("MyMod/Classes/MyClass.uc")).startsWith("// edited\r\nclass MyClass"))
        << "the script after the cancelled one was saved before the compiler ran";
    // A cancelled save does not stop the build.
    EXPECT_TRUE(log.contains(QStringLiteral("> Run: ucc.exe make")));
}

// The build's saving writes over another program's change to a script only after Yes; declined,
// the script is named as not saved and the compiler reads what the other program left.
TEST_F(TPackageBuildInTheWindow, AScriptChangedOnDiskIsSavedForTheBuildOnlyAfterYes)
{
    ASSERT_TRUE(Window().ProjectController()->OpenScriptFile(QNKeyPath(ErrorScript())));
    TQNDocument* script = Window().DocumentManager()->ActiveDocument();
    script->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("// edited\r\n"));
    // Another program rewrites the file after the edit. Saving must notice that the file on disk
    // changed since it was read.
    const QByteArray byOtherProgram("class MyClass extends Object;\r\n// by git checkout\r\n");
    ASSERT_TRUE(Game.Write(QStringLiteral("MyMod/Classes/MyClass.uc"), byOtherProgram));
    CheckInTheWindow(QStringLiteral("Missing"));

    QStringList questions;
    // The prompt handler answers with whatever this variable holds at the time, so the two builds
    // below get No and then Yes.
    TQNPromptButton answer = pbNo;
    TQNScopedPromptHandler prompts([&](TQNPromptKind, const QString& Text, unsigned) {
        questions << Text;
        return answer;
    });
    Window().BuildController()->RunCheckedPackagesBuild(true);
    ASSERT_TRUE(WaitForWindowExit());
    // One question for the one changed script.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].endsWith(QStringLiteral("Overwrite it with the text in the editor?")));
    QStringList log = WindowLog();
    // Declined, the script is named by its caption with the changed-text marker, stays modified,
    // and the file keeps the other program's text, which the compiler then reads.
    EXPECT_EQ(log.mid(1, 1), QStringList{QStringLiteral("Warning: not saved: MyClass.uc *")});
    EXPECT_TRUE(script->Modified());
    EXPECT_EQ(Game.Read(QStringLiteral("MyMod/Classes/MyClass.uc")), byOtherProgram);
    EXPECT_TRUE(log.contains(QStringLiteral("> Run: ucc.exe make")));

    answer = pbYes;
    Window().BuildController()->RunCheckedPackagesBuild(true);
    ASSERT_TRUE(WaitForWindowExit());
    // The second build asks again, because the document is still modified and the file still
    // differs.
    EXPECT_EQ(questions.size(), 2);
    log = WindowLog();
    EXPECT_FALSE(log.mid(1, 1).join(QString()).startsWith(QStringLiteral("Warning: not saved")));
    EXPECT_FALSE(script->Modified());
    // After Yes, the file holds the editor's text. The comparison is on Latin-1 bytes.
    EXPECT_EQ(Game.Read(QStringLiteral("MyMod/Classes/MyClass.uc")), script->Editor()->Text().toLatin1());
}

// Mended: closing the window during a build killed the compiler and left the checked packages
// deleted, without a word: the game would not start without them.
TEST_F(TPackageBuildInTheWindow, ClosingDuringABuildAsksAndPutsTheDeletedPackagesBack)
{
    const QString question = QStringLiteral("The compiler (ucc.exe) is still running.\n\nStop it and close Quarnel? "
                                            "The packages this build deleted are put back from their backups.");
    const struct {
        const char* Case;
        QString Ucc;
        TQNPromptButton Answer;
        // Each case names the content the packages must have afterwards. An empty value means the
        // file must be missing.
        QByteArray Core; // System/Core.u afterwards; empty: missing
        QByteArray MyMod;
    } cases[] = {
        {"No keeps the window and the run", QStringLiteral("echo begin\nsleep 30"), pbNo, {}, {}},
        {"Yes stops the run and restores both", QStringLiteral("echo begin\nsleep 30"), pbYes, "core package",
         "mymod package"},
        {"a package written before the stop is kept",
         QStringLiteral("printf 'core again' > core.u\necho begin\nsleep 30"), pbYes, "core again", "mymod package"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Each case starts with both packages in place and a new window, created lazily by
        // Window(), so marks and runs do not carry over.
        Game.Write(QStringLiteral("System/Core.u"), "core package");
        Game.Write(QStringLiteral("System/MyMod.u"), "mymod package");
        Game.WriteUcc(c.Ucc);
        CheckInTheWindow(QStringLiteral("Core"));
        CheckInTheWindow(QStringLiteral("MyMod"));
        Window().BuildController()->RunCheckedPackagesBuild(true);
        // Waits until the compiler is running, so closing the window meets a live build.
        ASSERT_TRUE(FakeUcc::WaitUntil([this] { return WindowLog().contains(QStringLiteral("begin")); }));

        QStringList asked;
        const TQNScopedPromptHandler prompts([&](TQNPromptKind, const QString& Text, unsigned Buttons) {
            asked << Text;
            // The close question offers exactly Yes and No.
            EXPECT_EQ(Buttons, unsigned(pbYes | pbNo));
            return c.Answer;
        });
        const bool bClosed = Window().close();
        EXPECT_EQ(asked, QStringList{question});
        // close() refuses with No, and the compiler keeps running. With Yes, the run is stopped
        // before the window closes.
        EXPECT_EQ(bClosed, c.Answer == pbYes);
        EXPECT_EQ(Window().BuildController()->UccCompiler()->Running(), c.Answer != pbYes);
        // The compiler may write a package in another case than the deleted file had: exactly one
        // file of the name, in whatever case.
        const auto content = [this](const char* Name) {
            const QStringList files = QDir(Game.System()).entryList({QString::fromLatin1(Name)}, QDir::Files);
            EXPECT_LE(files.size(), 1) << Name;
            return files.isEmpty() ? QByteArray() : Game.Read(QStringLiteral("System/") + files.first());
        };
        // With No, both packages are still deleted because the run goes on. With Yes, each one is
        // either restored from its backup or kept as the compiler wrote it.
        EXPECT_EQ(content("Core.u"), c.Core);
        EXPECT_EQ(content("MyMod.u"), c.MyMod);
        EXPECT_EQ(Game.Read(QStringLiteral("System/Core.u.quarnel.bak")), "core package") << "the backups stay";
        EXPECT_EQ(Game.Read(QStringLiteral("System/MyMod.u.quarnel.bak")), "mymod package");
        // With No, the run is stopped here, so the next case does not start while this compiler
        // still runs.
        if (c.Answer != pbYes)
            Window().BuildController()->StopCurrentPackageBuild();
        // Removes the lower-case core.u the third case writes, and drops the window, so the next
        // case's Window() builds a fresh one.
        QFile::remove(Game.System(QStringLiteral("core.u")));
        mWindow.reset();
    }
}

} // namespace
