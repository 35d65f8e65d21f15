// The browser's Conversations tab over a generated conversation package: the tree, events read
// once, linked rows, package errors on the tab, speech audio, the context menu and the info
// dialog; and the tab inside the browser after a scan and after a takeover.
#include "QNSoundPlayer.h"
#include "QNConSysFastIndex.h"
#include "QNGameConversationModels.h"
#include "QNModalRunner.h"
#include "QNUnrealPackageReader.h"
#include "ScanTestSupport.h"
#include "uFrmConversationInfo.h"
#include "uFrmResourceBrowser.h"
#include "uFrmResourceBrowserConversations.h"

#include "QNCodeEditor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

// The sound reference carried by an event of MeetPaul in the generated package. The tests find
// that event row by comparing SoundReference with it, and SpeechAudioPackage builds the package
// and export this reference names so the browser can play it.
const QString kSpeechSound = QStringLiteral("Sound'DeusExConAudioMission01.ConAudioMission01_12'");

// Searches the whole model, children included, for an item whose display text equals ACaption
// exactly and returns the first hit. With no hit the list is empty and value(0) gives an invalid
// QModelIndex, which callers then pass on as it is.
QModelIndex FindNode(const QAbstractItemModel* AModel, const QString& ACaption)
{
    const QModelIndexList found =
        AModel->match(AModel->index(0, 0), Qt::DisplayRole, ACaption, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// The row of the event list that shows the first row satisfying the test; -1 when none.
template <typename TTest>
int EventRow(TQNGameConversationsTab& ATab, const TQNConversationScanItemList& AItems, TTest ATest)
{
    // ItemIndexes maps each list row to its position in the scan item list. The test runs on
    // AItems[indexes[row]], while the returned value is the list row, ready for
    // EventModel()->index(row, 0).
    const QList<int>& indexes = ATab.EventModel()->ItemIndexes();
    for (int row = 0; row < indexes.size(); ++row)
        if (ATest(AItems[indexes[row]]))
            return row;
    return -1;
}

// Writes the generated conversation package to System/DeusExConText.u in a temporary folder, scans
// it into mItems and builds a shown tab over mItems and mCaches. The tests read these members to
// see what selections append and cache. mBytes keeps the package so a test can write the file
// again after removing it, and mInfo receives the tab's status text.
class ConversationsTabTest : public ::testing::Test {
protected:
    QTemporaryDir mDir;
    QString mFile;
    QByteArray mBytes;
    TQNConversationScanItemList mItems;
    TQNConversationDetailCaches mCaches;
    QLabel mInfo;
    std::unique_ptr<TQNGameConversationsTab> mTab;

    void SetUp() override
    {
        mFile = mDir.path() + "/System/DeusExConText.u";
        mBytes = QNTestConversationPackage(64);
        WriteFile(mFile, mBytes);
        TQNUnrealPackageReader reader(mFile);
        // A failed scan is a fatal failure in SetUp, so gtest skips the test body instead of
        // running it without items.
        ASSERT_TRUE(TQNConSysFastIndex::TryReadPackageFromReader(&reader, mFile, &mItems));
        // No cache handed over: the tab opens its own, as after a takeover.
        mTab = std::make_unique<TQNGameConversationsTab>(mItems, mCaches);
        mTab->SetInfoLabel(&mInfo);
        mTab->resize(1000, 500);
        mTab->show();
        // The tree is rebuilt and fully expanded so every node has a visual rectangle for
        // NodeCenter. processEvents lets the show and the expansion lay out before a test clicks.
        mTab->RebuildConversationTree();
        mTab->ConversationTree()->expandAll();
        QApplication::processEvents();
    }

    QModelIndex Node(const QString& ACaption) const { return FindNode(mTab->TreeModel(), ACaption); }
    // Making a node current drives the tab's selection handling, as a user click would. An unknown
    // caption passes an invalid index.
    void Select(const QString& ACaption) { mTab->ConversationTree()->setCurrentIndex(Node(ACaption)); }
    // visualRect is in viewport coordinates, which matches the mouse clicks the tests send to the
    // tree's viewport.
    QPoint NodeCenter(const QString& ACaption) const
    {
        return mTab->ConversationTree()->visualRect(Node(ACaption)).center();
    }
};

// Uses a second tab instead of the fixture's so the label can be checked before the first
// RebuildConversationTree. The rebuild then selects the package node without expanding it or
// reading any events.
TEST_F(ConversationsTabTest, TheTreeOpensCollapsedOnItsFirstPackage)
{
    TQNGameConversationsTab tab(mItems, mCaches);
    QLabel info;
    tab.SetInfoLabel(&info);
    EXPECT_EQ(info.text(), "No conversations are available.");
    tab.RebuildConversationTree();
    const QTreeView* tree = tab.ConversationTree();
    EXPECT_EQ(tab.SelectedConversationTreeNode()->Caption, "DeusExConText");
    EXPECT_FALSE(tree->isExpanded(tree->model()->index(0, 0)));
    EXPECT_EQ(tab.EventModel()->rowCount(), 0);
    EXPECT_EQ(info.text(), "Package: DeusExConText (0 event row(s))");

    // Mission 07 with its owner and required flags; the conversation without owner (in a list
    // without mission number) under the unknown speaker.
    const QAbstractItemModel* model = tab.TreeModel();
    const QModelIndex package = model->index(0, 0);
    // The package holds exactly two missions with Mission 00 first, so the checks below address
    // rows by position.
    ASSERT_EQ(model->rowCount(package), 2);
    EXPECT_EQ(model->index(0, 0, package).data().toString(), "Mission 00");
    const QModelIndex mission7 = model->index(1, 0, package);
    EXPECT_EQ(mission7.data().toString(), "Mission 07");
    const QModelIndex paul = model->index(0, 0, mission7);
    EXPECT_EQ(paul.data().toString(), "Paul");
    EXPECT_TRUE(paul.data(Qt::FontRole).value<QFont>().bold());
    const QModelIndex meet = model->index(0, 0, paul);
    EXPECT_EQ(meet.data().toString(), "MeetPaul");
    EXPECT_FALSE(meet.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model->rowCount(meet), 2); // Met and Angry
    EXPECT_EQ(FindNode(model, "<Unknown speaker>").parent().data().toString(), "Mission 00");
}

// scanRows is taken before any selection. Reading MeetPaul's events appends one scan item per
// event row to mItems, so the list grows by exactly events.size() and one detail cache is opened.
TEST_F(ConversationsTabTest, EventsAreReadOnceAndOnlyForConversationNodes)
{
    const qsizetype scanRows = mItems.size();
    Select("MeetPaul");
    const QList<int> events = mTab->EventModel()->ItemIndexes();
    ASSERT_GT(events.size(), 10);
    EXPECT_EQ(mTab->ConversationReadCount(), 1);
    EXPECT_EQ(mItems.size(), scanRows + events.size());
    EXPECT_EQ(mCaches.size(), 1u);
    const TQNConversationScanItem& conversation = mItems[mTab->SelectedConversationTreeNode()->ConversationItemIndex];
    EXPECT_FALSE(conversation.RequiredFlagsText.isEmpty());
    for (int index : events) {
        // Taken from the conversation row.
        EXPECT_EQ(mItems[index].MissionNumber, 7);
        EXPECT_EQ(mItems[index].RequiredFlagsText, conversation.RequiredFlagsText);
    }

    // Mission, speaker, flag and package nodes are not conversations, so selecting each leaves the
    // event list empty. The last one, the package, puts the package line back on the label.
    for (const char* other : {"Mission 07", "Paul", "Met=True", "DeusExConText"}) {
        Select(other);
        EXPECT_EQ(mTab->EventModel()->rowCount(), 0) << other;
    }
    EXPECT_EQ(mInfo.text(), "Package: DeusExConText (0 event row(s))");

    // Selecting MeetPaul again reuses the rows read before: the same indexes, a read count still
    // at 1 and no second append to mItems.
    Select("MeetPaul");
    EXPECT_EQ(mTab->EventModel()->ItemIndexes(), events);
    EXPECT_EQ(mTab->ConversationReadCount(), 1);
    EXPECT_EQ(mItems.size(), scanRows + events.size());

    // The conversation whose event chain is empty reads and shows nothing.
    Select("Other");
    EXPECT_EQ(mTab->EventModel()->rowCount(), 0);
    EXPECT_TRUE(mTab->LastConversationError().isEmpty());
}

TEST_F(ConversationsTabTest, FocusingAnEventMarksTheRowsLinkedThroughItsLabel)
{
    // A row counts as linked when it is not the focused row and its target labels, split by
    // QNSplitConversationLabels, include Agree. The loop below checks IsLinked against that rule
    // for every row.
    Select("MeetPaul");
    TQNConversationEventListView* list = mTab->EventList();
    const int agree =
        EventRow(*mTab, mItems, [](const TQNConversationScanItem& ARow) { return ARow.EventLabel == "Agree"; });
    ASSERT_GE(agree, 0);
    for (int row = 0; row < mTab->EventModel()->rowCount(); ++row)
        EXPECT_FALSE(list->IsLinked(mTab->EventModel()->index(row, 0))) << "nothing focused yet";

    list->setCurrentIndex(mTab->EventModel()->index(agree, 0));
    int linked = 0;
    bool bLinkedThroughLineBreaks = false;
    for (int row = 0; row < mTab->EventModel()->rowCount(); ++row) {
        const TQNConversationScanItem& item = mItems[mTab->EventModel()->ItemIndexes()[row]];
        const bool bExpected = row != agree && QNSplitConversationLabels(item.TargetLabelsText).contains("Agree");
        EXPECT_EQ(list->IsLinked(mTab->EventModel()->index(row, 0)), bExpected) << item.Caption.toStdString();
        linked += bExpected;
        bLinkedThroughLineBreaks |= bExpected && item.TargetLabelsText.contains("\r\n");
    }
    EXPECT_GE(linked, 2);
    EXPECT_TRUE(bLinkedThroughLineBreaks); // the link that ";" splitting missed

    // The other way round: focusing a jumping row marks the labelled one.
    const int jump =
        EventRow(*mTab, mItems, [](const TQNConversationScanItem& ARow) { return ARow.Caption == "Jump"; });
    ASSERT_GE(jump, 0);
    list->setCurrentIndex(mTab->EventModel()->index(jump, 0));
    EXPECT_TRUE(list->IsLinked(mTab->EventModel()->index(agree, 0)));

    // Every row paints, measured by the renderer (taller than the plain row for some).
    const QImage image = list->grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(list->sizeHintForRow(agree), 0);
}

// Removing the file after the scan makes the event read fail. The selection must not throw, no
// rows appear, the error becomes the label text and no cache entry is kept for the failed package.
TEST_F(ConversationsTabTest, APackageRemovedAfterTheScanShowsItsErrorAndIsReadAgainLater)
{
    ASSERT_TRUE(QFile::remove(mFile));
    EXPECT_NO_THROW(Select("MeetPaul"));
    EXPECT_EQ(mTab->EventModel()->rowCount(), 0);
    EXPECT_FALSE(mTab->LastConversationError().isEmpty());
    EXPECT_EQ(mInfo.text(), mTab->LastConversationError());
    EXPECT_TRUE(mCaches.empty());

    // Back again: the next selection reads it.
    WriteFile(mFile, mBytes);
    // The file holds the same bytes again. Selecting Paul, which is not a conversation, already
    // clears the last error, and the next MeetPaul selection reads the events with the read count
    // at 1 across the failed and the successful attempt.
    Select("Paul");
    EXPECT_TRUE(mTab->LastConversationError().isEmpty());
    Select("MeetPaul");
    EXPECT_GT(mTab->EventModel()->rowCount(), 10);
    EXPECT_EQ(mTab->ConversationReadCount(), 1);
}

TEST_F(ConversationsTabTest, SpeechAudioPlaysOnlyFromTheSoundList)
{
    // Before SetSoundAccess the tab has no way to find the sound, so both the status line and a
    // double-click report the reference as not loaded. Copy Reference already copies the sound
    // reference.
    Select("MeetPaul");
    const int speech = EventRow(
        *mTab, mItems, [](const TQNConversationScanItem& ARow) { return ARow.SoundReference == kSpeechSound; });
    ASSERT_GE(speech, 0);
    TQNConversationEventListView* list = mTab->EventList();
    const QModelIndex index = mTab->EventModel()->index(speech, 0);
    list->scrollTo(index);
    list->setCurrentIndex(index);
    EXPECT_EQ(mInfo.text(), "Audio not loaded yet: " + kSpeechSound);
    ASSERT_TRUE(mTab->CopyReferenceButton()->isEnabled());
    mTab->CopyReferenceButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), kSpeechSound);

    // The signal is emitted directly, which runs the tab's double-click handling without needing a
    // mouse position.
    emit list->doubleClicked(index);
    EXPECT_EQ(mInfo.text(), "Conversation audio is not loaded yet: " + kSpeechSound);

    // The lookup returns the local item only for kSpeechSound, and the player callback records
    // each reference it is asked to play, so played lists the plays in order.
    // UpdateConversationInformation refreshes the label after access is given.
    TQNGameSoundListItem sound;
    sound.Reference = kSpeechSound;
    QStringList played;
    mTab->SetSoundAccess([&](const QString& AReference) { return AReference == kSpeechSound ? &sound : nullptr; },
                         [&](const TQNGameSoundListItem& AItem) { played.append(AItem.Reference); });
    mTab->UpdateConversationInformation();
    EXPECT_EQ(mInfo.text(), "Audio: " + kSpeechSound);
    emit list->doubleClicked(index);
    EXPECT_EQ(played, QStringList{kSpeechSound});

    // A row without sound plays nothing; its copy is the object reference.
    const int comment =
        EventRow(*mTab, mItems, [](const TQNConversationScanItem& ARow) { return ARow.Caption == "Comment"; });
    // Comment carries no sound, so PlayConversationItem adds nothing to played, and Copy Reference
    // gives the row's object reference instead.
    ASSERT_GE(comment, 0);
    list->setCurrentIndex(mTab->EventModel()->index(comment, 0));
    mTab->PlayConversationItem(mItems[mTab->EventModel()->ItemIndexes()[comment]]);
    EXPECT_EQ(played.size(), 1);
    const QString objectReference = mItems[mTab->EventModel()->ItemIndexes()[comment]].ObjectReference;
    ASSERT_FALSE(objectReference.isEmpty());
    mTab->CopyReferenceButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), objectReference);
}

// A right-click on a mission selects it and updates the label but opens no menu. On a conversation
// it selects the node, reads the events and pops the menu whose first action opens the info
// dialog.
TEST_F(ConversationsTabTest, RightClickSelectsAndOpensTheMenuOnlyOnConversations)
{
    QWidget* viewport = mTab->ConversationTree()->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, NodeCenter("Mission 07"));
    EXPECT_EQ(mTab->SelectedConversationTreeNode()->Caption, "Mission 07");
    EXPECT_FALSE(mTab->ConversationMenu()->isVisible());
    EXPECT_EQ(mInfo.text(), "Mission: Mission 07 (0 event row(s))");

    QTest::mouseClick(viewport, Qt::RightButton, {}, NodeCenter("MeetPaul"));
    EXPECT_EQ(mTab->SelectedConversationTreeNode()->Caption, "MeetPaul");
    EXPECT_GT(mTab->EventModel()->rowCount(), 10);
    ASSERT_TRUE(mTab->ConversationMenu()->isVisible());
    QAction* info = mTab->ConversationMenu()->actions().value(0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), "Conversation Info...");
    EXPECT_TRUE(info->isVisible());
    mTab->ConversationMenu()->hide();

    QString shown;
    {
        // The lambda is handed the info dialog and returns Accepted as its result, after copying
        // the editor text. The inner block ends the runner right after the trigger, before the
        // checks.
        TQNScopedModalRunner runner([&](QDialog& ADialog) {
            if (auto* dialog = qobject_cast<TfrmConversationInfo*>(&ADialog))
                shown = dialog->InfoEditor()->Text();
            return int(QDialog::Accepted);
        });
        info->trigger();
    }
    EXPECT_TRUE(shown.contains("MeetPaul"));
    EXPECT_TRUE(shown.contains("Conversation'DeusExConText.MeetPaul'")) << shown.left(400).toStdString();
}

// ---------------------------------------------------------------------------------------------
// In the browser

QByteArray SpeechAudioPackage()
{
    // Builds a sound package named after kSpeechSound's package, with an import of Engine.Sound
    // and one export ConAudioMission01_12 holding WAV data. This lets the speech reference resolve
    // once the browser scans the folder.
    TQNTestPackageWriter w(64, QStringLiteral("DeusExConAudioMission01"));
    const int soundClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Sound"));
    w.AddExport(soundClass, QStringLiteral("ConAudioMission01_12"), 0,
                w.SoundData(w.Properties().Bytes(), QStringLiteral("WAV"), QNTestWavPayload(1, 11025, 8, 64)));
    return w.Build();
}

class BrowserConversationsTest : public ::testing::Test {
protected:
    TQNScanGame mGame;

    // Pumps events in 20 ms slices until the font scan is idle and the font list is loaded, or
    // until AMs milliseconds pass. The result says whether loading finished.
    static bool WaitUntilLoaded(TfrmResourceBrowser& ABrowser, int AMs = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        // The do-while pumps at least once, so queued work runs even when the list is already
        // loaded.
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while ((ABrowser.IsFontScanActive() || !ABrowser.IsFontListLoaded()) && timer.elapsed() < AMs);
        return ABrowser.IsFontListLoaded();
    }
    static void Select(TfrmResourceBrowser& ABrowser, const QString& ACaption)
    {
        TQNGameConversationsTab* tab = ABrowser.ConversationsTab();
        tab->ConversationTree()->setCurrentIndex(FindNode(tab->TreeModel(), ACaption));
    }
};

TEST_F(BrowserConversationsTest, ScannedConversationsAreListedAndTheirSpeechPlays)
{
    // The audio package is written before ShowBrowser so the scan finds it. The player gets a
    // TQNNullAudioOutput, and page 3 with status label 3 is the Conversations tab.
    WriteFile(mGame.System() + "/DeusExConAudioMission01.uax", SpeechAudioPackage());
    TfrmResourceBrowser browser;
    browser.SetSoundPlayer(std::make_unique<TQNSoundPlayer>(std::make_shared<TQNNullAudioOutput>()));
    browser.ShowBrowser(mGame.Root(), {}, QString());
    ASSERT_TRUE(WaitUntilLoaded(browser));
    TQNGameConversationsTab* tab = browser.ConversationsTab();
    EXPECT_EQ(tab->SelectedConversationTreeNode()->Caption, "DeusExConText");
    browser.Pages()->setCurrentIndex(3);
    EXPECT_EQ(browser.StatusLabel(3)->text(), "Package: DeusExConText (0 event row(s))");

    Select(browser, "MeetPaul");
    const int speech = EventRow(*tab, browser.ConversationItems(), [](const TQNConversationScanItem& ARow) {
        return ARow.SoundReference == kSpeechSound;
    });
    ASSERT_GE(speech, 0);
    tab->EventList()->setCurrentIndex(tab->EventModel()->index(speech, 0));
    EXPECT_EQ(browser.StatusLabel(3)->text(), "Audio: " + kSpeechSound);
    tab->PlayConversationItem(browser.ConversationItems()[tab->EventModel()->ItemIndexes()[speech]]);
    ASSERT_NE(browser.SoundPlayer(), nullptr);
    EXPECT_TRUE(browser.SoundPlayer()->IsOpen());
    EXPECT_TRUE(browser.SoundPlayer()->IsPlaying());
    EXPECT_TRUE(browser.LastSoundResourceError().isEmpty());

    // A rescan empties the tab with the lists.
    browser.ReloadResources();
    // ReloadResources empties the tree and event models at once, before the rescan finishes and
    // puts the one package back.
    EXPECT_EQ(tab->TreeModel()->rowCount(), 0);
    EXPECT_EQ(tab->EventModel()->rowCount(), 0);
    ASSERT_TRUE(WaitUntilLoaded(browser));
    EXPECT_EQ(tab->TreeModel()->rowCount(), 1);
}

TEST_F(BrowserConversationsTest, ATakenOverScanOpensItsOwnCachesAndShowsAPackageError)
{
    // picker and late reuse the scan of source instead of scanning. picker starts with no caches
    // of its own and opens one for MeetPaul. late has its package file deleted after the takeover,
    // so it shows the read error on its Conversations status label.
    TfrmResourceBrowser source;
    source.ShowBrowser(mGame.Root(), {}, QString());
    ASSERT_TRUE(WaitUntilLoaded(source));

    TfrmResourceBrowser picker;
    ASSERT_TRUE(picker.TryReuseLoadedResourceScanFrom(&source, mGame.Root(), {}, QString()));
    EXPECT_TRUE(picker.ConversationDetailCaches().empty());
    EXPECT_EQ(picker.ConversationsTab()->TreeModel()->rowCount(), 1);
    Select(picker, "MeetPaul");
    EXPECT_GT(picker.ConversationsTab()->EventModel()->rowCount(), 10);
    EXPECT_EQ(picker.ConversationDetailCaches().size(), 1u);

    TfrmResourceBrowser late;
    ASSERT_TRUE(late.TryReuseLoadedResourceScanFrom(&source, mGame.Root(), {}, QString()));
    ASSERT_TRUE(QFile::remove(mGame.System() + "/DeusExConText.u"));
    EXPECT_NO_THROW(Select(late, "MeetPaul"));
    EXPECT_EQ(late.ConversationsTab()->EventModel()->rowCount(), 0);
    EXPECT_FALSE(late.ConversationsTab()->LastConversationError().isEmpty());
    EXPECT_EQ(late.StatusLabel(3)->text(), late.ConversationsTab()->LastConversationError());
}

} // namespace
