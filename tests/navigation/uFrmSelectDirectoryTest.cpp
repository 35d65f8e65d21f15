/*
 * Tests the folder selection dialog. Each test creates folders under a temporary directory and
 * runs Execute through a modal runner, whose script works the dialog while it is open and accepts
 * it by returning true. The tests cover back and forward history with its size limits and popup
 * menus, dropping folders that have vanished, the fallback start folder, the Select button text
 * and tooltip, the path box and contents list, and creating a new folder from a typed name.
 */
#include "uFrmSelectDirectory.h"

#include "NavigationTestSupport.h"
#include "QNInputQuery.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

class FolderBrowser : public ::testing::Test {
protected:
    // mRoot goes through NormalizeDirectoryName, the same form the dialog uses, so paths built
    // from it can be compared directly with the names the dialog reports.
    FolderBrowser() { mRoot = TfrmSelectDirectory::NormalizeDirectoryName(mTemporary.path()); }

    // Creates the folder along with any missing parents and returns the path built by joining
    // strings.
    QString Folder(const QString& ARelative)
    {
        const QString path = mRoot + QLatin1Char('/') + ARelative;
        QDir().mkpath(path);
        return path;
    }
    // Runs the dialog; Script works it while it is up and the dialog closes with Script's answer
    // (accepted when it returns true).
    bool Run(const QString& AInitial, TQNDirectorySelectionOperation AOperation, int AFileCount,
             const std::function<bool(TfrmSelectDirectory&)>& AScript, QString* AChosen = nullptr)
    {
        // The runner receives the dialog being shown. The reference dynamic_cast throws
        // std::bad_cast if that dialog is not the folder browser.
        TQNScopedModalRunner runner([&](QDialog& Dialog) {
            auto& browser = dynamic_cast<TfrmSelectDirectory&>(Dialog);
            return AScript(browser) ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        QString chosen;
        // Execute reports whether a folder was chosen and writes the chosen path into chosen.
        const bool bResult =
            mBrowser.Execute(QStringLiteral("Copy Checked Class Files"), AInitial, AOperation, AFileCount, chosen);
        if (AChosen)
            *AChosen = chosen;
        return bResult;
    }

    QTemporaryDir mTemporary;
    QString mRoot;
    TfrmSelectDirectory mBrowser;
};

} // namespace

TEST_F(FolderBrowser, HistoryDropsTheForwardEntriesOnANewVisit)
{
    const QString a = Folder("A"), b = Folder("B"), c = Folder("C"), d = Folder("D");
    Run(a, dsoCopy, 1, [&](TfrmSelectDirectory& Browser) {
        EXPECT_EQ(Browser.SelectedDirectoryName(), a);
        EXPECT_EQ(Browser.PathEdit()->text(), a);
        EXPECT_FALSE(Browser.BackButton()->isEnabled());
        EXPECT_TRUE(Browser.SelectDirectoryPath(b));
        EXPECT_TRUE(Browser.SelectDirectoryPath(c));
        // A trailing slash names the current folder again, so the history does not grow.
        EXPECT_TRUE(Browser.SelectDirectoryPath(c + QStringLiteral("/")));
        EXPECT_EQ(Browser.DirectoryHistory(), (QStringList{a, b, c})) << "the current folder again adds nothing";
        Browser.NavigateBack();
        EXPECT_EQ(Browser.SelectedDirectoryName(), b);
        EXPECT_TRUE(Browser.ForwardButton()->isEnabled());
        // Visiting d after going back to b drops the forward entry c and disables both forward
        // controls.
        EXPECT_TRUE(Browser.SelectDirectoryPath(d));
        EXPECT_EQ(Browser.DirectoryHistory(), (QStringList{a, b, d}));
        EXPECT_FALSE(Browser.ForwardButton()->isEnabled());
        EXPECT_FALSE(Browser.ForwardDropDownButton()->isEnabled());
        EXPECT_TRUE(Browser.BackDropDownButton()->isEnabled());
        return false;
    });
}

TEST_F(FolderBrowser, HistoryKeepsTheLastHundredAndListsTwentyNearestFirst)
{
    QStringList folders;
    // Creates folders F&000 to F&100, with three digits padded by zeros. The '&' checks that menu
    // texts escape it.
    for (int i = 0; i < 101; ++i)
        folders << Folder(QStringLiteral("F&%1").arg(i, 3, 10, QLatin1Char('0')));
    Run(folders[0], dsoCopy, 1, [&](TfrmSelectDirectory& Browser) {
        for (int i = 1; i < folders.size(); ++i)
            Browser.SelectDirectoryPath(folders[i]);
        // After 101 visits only 100 entries remain. folders[0] falls off, and the current entry is
        // the last one, at index 99.
        EXPECT_EQ(Browser.DirectoryHistory().size(), TfrmSelectDirectory::MaxHistoryEntries);
        EXPECT_EQ(Browser.DirectoryHistory().first(), folders[1]) << "the first folder visited is gone";
        EXPECT_EQ(Browser.DirectoryHistoryIndex(), 99);

        QMenu menu;
        // The back list starts with the entry just before the current one, folders[99] at index
        // 98, and goes nearest first. So action 2 is folders[97], at index 96.
        Browser.BuildNavigationPopup(&menu, true);
        EXPECT_EQ(menu.actions().size(), TfrmSelectDirectory::MaxHistoryMenuItems);
        if (menu.actions().size() < 3)
            return false;
        EXPECT_EQ(menu.actions().first()->text(),
                  QString(folders[99]).replace(QStringLiteral("&"), QStringLiteral("&&")));
        menu.actions()[2]->trigger();
        EXPECT_EQ(Browser.SelectedDirectoryName(), folders[97]);
        // From index 96 the forward list holds indices 97 to 99 (folders[98] to folders[100]),
        // which makes three items.
        Browser.BuildNavigationPopup(&menu, false);
        EXPECT_EQ(menu.actions().size(), 3);
        EXPECT_EQ(menu.actions().first()->text().remove(QLatin1Char('&')),
                  QString(folders[98]).remove(QLatin1Char('&')));
        return false;
    });
}

TEST_F(FolderBrowser, AVanishedFolderIsDroppedFromTheHistoryWithAWarning)
{
    const QString a = Folder("A"), b = Folder("B"), c = Folder("C");
    TPromptScript prompts;
    Run(a, dsoCopy, 1, [&](TfrmSelectDirectory& Browser) {
        Browser.SelectDirectoryPath(b);
        Browser.SelectDirectoryPath(c);
        // Going back reaches b, now deleted. The dialog shows one warning and removes b, and the
        // current folder c moves to index 1.
        QDir(b).removeRecursively();
        Browser.NavigateBack();
        EXPECT_EQ(prompts.Entries.size(), 1u);
        EXPECT_EQ(prompts.Last().Kind, TQNPromptKind::Warning);
        EXPECT_EQ(prompts.LastText(),
                  QStringLiteral("The folder is no longer available and was removed from the navigation history:\n") +
                      b);
        EXPECT_EQ(Browser.DirectoryHistory(), (QStringList{a, c}));
        EXPECT_EQ(Browser.SelectedDirectoryName(), c) << "the current folder stays";
        EXPECT_EQ(Browser.DirectoryHistoryIndex(), 1);
        Browser.NavigateBack();
        EXPECT_EQ(Browser.SelectedDirectoryName(), a);
        return false;
    });
}

TEST_F(FolderBrowser, AMissingInitialFolderStartsAtTheFirstRootAndASelectionNeedsAFolder)
{
    QString chosen;
    EXPECT_FALSE(Run(mRoot + QStringLiteral("/gone"), dsoMove, 1, [&](TfrmSelectDirectory& Browser) {
        // The missing start folder falls back to the first drive root. One file gives the singular
        // wording "1 file".
        EXPECT_EQ(Browser.SelectedDirectoryName(), QDir::drives().first().absoluteFilePath());
        EXPECT_EQ(Browser.SelectButton()->text(), QStringLiteral("Move 1 file to this directory"));
        EXPECT_TRUE(Browser.SelectButton()->isEnabled());
        return false;
    }));

    const QString target = Folder("Target");
    TPromptScript prompts;
    EXPECT_TRUE(Run(
        target, dsoCopy, 3,
        [&](TfrmSelectDirectory& Browser) {
            EXPECT_EQ(Browser.SelectButton()->text(), QStringLiteral("Copy 3 files to this directory"));
            EXPECT_EQ(Browser.SelectButton()->toolTip(), QStringLiteral("Copy 3 files to this directory:\n") + target);
            QDir(target).removeRecursively();
            // Once the target is deleted, UpdateButtons disables Select and New Folder and the
            // tooltip asks for a destination. The folder is made again before the script accepts,
            // so Execute returns true.
            Browser.UpdateButtons();
            EXPECT_FALSE(Browser.SelectButton()->isEnabled());
            EXPECT_EQ(Browser.SelectButton()->toolTip(), QStringLiteral("Select a destination directory first."));
            EXPECT_FALSE(Browser.NewFolderButton()->isEnabled());
            QDir().mkpath(target);
            return true;
        },
        &chosen));
    EXPECT_EQ(chosen, target);

    // If the folder is deleted before the answer, Execute returns false even though the dialog was
    // accepted.
    EXPECT_FALSE(Run(target, dsoCopy, 3, [&](TfrmSelectDirectory&) {
        QDir(target).removeRecursively();
        return true;
    })) << "a folder gone before the answer is no answer";
}

TEST_F(FolderBrowser, PathBoxTakesBothSeparatorsAndRefusesMissingFolders)
{
    const QString deep = Folder("One/Two/Three");
    const QString other = Folder("Other");
    TPromptScript prompts;
    Run(other, dsoCopy, 1, [&](TfrmSelectDirectory& Browser) {
        // Mixed separators and a trailing separator still lead to One/Two/Three, which has no
        // subfolders, hence "0 folders".
        Browser.PathEdit()->setText(mRoot + QStringLiteral("\\One/Two\\Three\\"));
        QTest::keyClick(Browser.PathEdit(), Qt::Key_Return);
        EXPECT_EQ(Browser.SelectedDirectoryName(), deep);
        EXPECT_EQ(Browser.DirectoryTree()->currentItem()->text(0), QStringLiteral("Three"));
        EXPECT_EQ(Browser.InfoLabel()->text(), QStringLiteral("0 folders"));

        Browser.PathEdit()->setText(mRoot + QStringLiteral("/Nope"));
        EXPECT_FALSE(Browser.ApplyPathEdit());
        EXPECT_EQ(prompts.LastText(), QStringLiteral("The specified folder does not exist or cannot be opened."));
        EXPECT_EQ(Browser.SelectedDirectoryName(), deep);

        Browser.PathEdit()->setText(mRoot);
        EXPECT_TRUE(Browser.ApplyPathEdit());
        // The root holds One and Other, listed as file folders with a non-empty third column.
        EXPECT_EQ(Browser.InfoLabel()->text(), QStringLiteral("2 folders"));
        QTreeWidget* contents = Browser.ContentsList();
        EXPECT_EQ(contents->topLevelItemCount(), 2);
        if (contents->topLevelItemCount() != 2)
            return false;
        EXPECT_EQ(contents->topLevelItem(0)->text(0), QStringLiteral("One"));
        EXPECT_EQ(contents->topLevelItem(0)->text(1), QStringLiteral("File folder"));
        EXPECT_FALSE(contents->topLevelItem(0)->text(2).isEmpty());
        // One click on the Name header sorts in descending order, putting Other first.
        // Double-clicking row 1, which is now One, opens it.
        emit contents->header()->sectionClicked(0);
        EXPECT_EQ(contents->topLevelItem(0)->text(0), QStringLiteral("Other")) << "Name descending";
        emit contents->itemDoubleClicked(contents->topLevelItem(1), 0);
        EXPECT_EQ(Browser.SelectedDirectoryName(), mRoot + QStringLiteral("/One"));
        return false;
    });
}

TEST_F(FolderBrowser, NewFolderChecksTheNameAndOpensTheNewFolder)
{
    const QString base = Folder("Base");
    Folder("Base/Existing");
    TPromptScript prompts;
    // The answers are used in order. "a:b" has an invalid character. " Existing " is trimmed and
    // matches an existing folder. "  Fresh " is trimmed and creates Fresh.
    QStringList answers{QStringLiteral("a:b"), QStringLiteral(" Existing "), QStringLiteral("  Fresh ")};
    TQNScopedInputQueryHandler input([&](const QString& ACaption, const QString& APrompt, QString& Value) {
        EXPECT_EQ(ACaption, QStringLiteral("Create Folder"));
        EXPECT_EQ(APrompt, QStringLiteral("Folder name:"));
        EXPECT_EQ(Value, QStringLiteral("New Folder"));
        Value = answers.takeFirst();
        return true;
    });
    Run(base, dsoCopy, 1, [&](TfrmSelectDirectory& Browser) {
        Browser.CreateNewFolder();
        EXPECT_EQ(prompts.LastText(), QStringLiteral("The folder name contains invalid characters."));
        Browser.CreateNewFolder();
        EXPECT_EQ(prompts.LastText(), QStringLiteral("A folder with this name already exists."));
        EXPECT_EQ(prompts.Last().Kind, TQNPromptKind::Information);
        Browser.CreateNewFolder();
        // Creating Fresh adds no prompt and selects the new folder.
        EXPECT_EQ(prompts.Entries.size(), 2u);
        EXPECT_TRUE(QFileInfo(base + QStringLiteral("/Fresh")).isDir());
        EXPECT_EQ(Browser.SelectedDirectoryName(), base + QStringLiteral("/Fresh"));
        return false;
    });
}
