/*
 * Tests the resource browser's Sounds tab against the scanned test game plus one extra package
 * that SetUp writes. The tests drive the tab through its search edit, its Prev/Next selection, its
 * in-cell buttons and mouse events, the export button and the picker mode. Each test calls Open,
 * which waits for the background scan and switches to page 2, whose status label Status reads.
 * Playback goes to a null audio output that the fixture keeps, so a test moves the stream forward
 * by pulling frames itself. Scoped handlers record prompts and script file dialogs, so no modal
 * window blocks the run.
 */
#include "QNAudioOutput.h"
#include "QNSoundPlayer.h"
#include "QNFileDialog.h"
#include "QNGameSoundTreeModel.h"
#include "QNModalRunner.h"
#include "QNPrompt.h"
#include "QNScopedLocale.h"
#include "ScanTestSupport.h"
#include "uFrmResourceBrowser.h"
#include "uFrmResourceBrowserSounds.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// Both Item and Row look sounds up by this reference. The expectations below take it to be a WAV
// sound in package Every, group UI.
const QString kBeep = QStringLiteral("Sound'Every.UI.Beep'");

// A package whose only sound has a hostile file type and a payload of no known container.
QByteArray HostilePackage()
{
    TQNTestPackageWriter writer(64, QStringLiteral("Evil"));
    // Imports Engine's Sound class and exports one object of it, Thing. Its sound data gives
    // "../../evil" as the file type and bytes of no known container, so the export test expects
    // the proposed name to fall back to ".bin".
    const int soundClass = writer.ImportClass(QStringLiteral("Engine"), QStringLiteral("Sound"));
    writer.AddExport(
        soundClass, QStringLiteral("Thing"), 0,
        writer.SoundData(writer.Properties().Bytes(), QStringLiteral("../../evil"), QByteArray("raw bytes")));
    return writer.Build();
}

class TfrmResourceBrowserSoundsTest : public ::testing::Test {
protected:
    TQNScanGame mGame;
    TfrmResourceBrowser mBrowser;
    // The sound player built in SetUp shares this output, and the fixture keeps its own handle so
    // Pull can drive playback.
    std::shared_ptr<TQNNullAudioOutput> mOutput = std::make_shared<TQNNullAudioOutput>(48000, 1);
    TfrmResourceBrowserSounds* mTab = nullptr;
    // Text of every prompt raised while the handler lives. Tests that expect no error check that
    // it is still empty at the end.
    QStringList mPrompts;
    std::unique_ptr<TQNScopedPromptHandler> mPromptHandler;

    void SetUp() override
    {
        // Written before any Open, so the scan lists it; this is why the tree shows "Evil (1)"
        // beside "Every (3)", four sounds in all.
        WriteFile(mGame.System() + "/Evil.uax", HostilePackage());
        // Every playback in these tests goes through this player and so lands on mOutput.
        mBrowser.SetSoundPlayer(std::make_unique<TQNSoundPlayer>(mOutput));
        mTab = mBrowser.SoundsTab();
        mPromptHandler =
            std::make_unique<TQNScopedPromptHandler>([this](TQNPromptKind, const QString& AText, unsigned) {
                mPrompts.append(AText);
                return pbOk;
            });
    }

    // Pumps events in 20 ms slices until no scan is active and the list is loaded, or until Ms has
    // passed. It returns the loaded flag, so a timeout shows up as false. The do-while pumps at
    // least once, so a scan that ShowBrowser posted can start before its flags are read.
    bool WaitUntilLoaded(int Ms = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while ((mBrowser.IsFontScanActive() || !mBrowser.IsFontListLoaded()) && timer.elapsed() < Ms);
        return mBrowser.IsFontListLoaded();
    }

    void Open()
    {
        // Empty package list and no INI file; only the game root matters here.
        mBrowser.ShowBrowser(mGame.Root(), {}, QString());
        ASSERT_TRUE(WaitUntilLoaded());
        // The events pumped after the page switch and resize let them take effect before tests
        // read row and cell rectangles.
        mBrowser.Pages()->setCurrentIndex(2);
        mBrowser.resize(1000, 600);
        QCoreApplication::processEvents();
    }

    // Exact match on Reference, or nullptr if the sound is not listed. The pointer goes into
    // SoundItems, so tests compare it by identity with SelectedSoundItem.
    const TQNGameSoundListItem* Item(const QString& AReference) const
    {
        for (const TQNGameSoundListItem& item : mBrowser.SoundItems())
            if (item.Reference == AReference)
                return &item;
        return nullptr;
    }

    QModelIndex Row(const QString& AReference) const { return mTab->Model()->IndexOfReference(AReference); }
    QString Status() const { return mBrowser.StatusLabel(2)->text(); }
    QWidget* Viewport() const { return mTab->SoundTree()->viewport(); }
    // The row's action cell narrowed to one button's rectangle; its centre is where the mouse
    // tests press on the viewport.
    QPoint ButtonCenter(const QString& AReference, TQNGameSoundActionButton AButton) const
    {
        return QNSoundActionButtonRect(mTab->ActionCellRect(Row(AReference)), AButton).center();
    }
    // Lets the null output play Frames output frames.
    void Pull(int Frames) { mOutput->Pull(Frames); }
};

TEST_F(TfrmResourceBrowserSoundsTest, TreeSearchAndStatus)
{
    // Before Open nothing has been scanned, and the label already says so.
    EXPECT_EQ(Status(), "No serialized game sounds are available.");
    Open();
    QStringList packages;
    for (int row = 0; row < mTab->Model()->rowCount(); ++row)
        packages.append(mTab->Model()->index(row, 0).data().toString());
    packages.sort();
    // Sorted first, so the check does not depend on the order of the top-level rows.
    EXPECT_EQ(packages, QStringList({"Every (3)", "Evil (1)"}));
    const QModelIndex beep = Row(kBeep);
    ASSERT_TRUE(beep.isValid());
    EXPECT_TRUE(mTab->SoundTree()->isExpanded(beep.parent()));
    EXPECT_EQ(beep.parent().data().toString(), "UI");
    EXPECT_EQ(beep.siblingAtColumn(gscGroup).data().toString(), "UI");
    EXPECT_EQ(beep.siblingAtColumn(gscFormat).data().toString(), "WAV");
    {
        // Pins the locale so the decimal separator of "11.025 kHz" is a dot whatever the machine's
        // locale is.
        TQNScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_TRUE(beep.siblingAtColumn(gscAudio).data().toString().startsWith("11.025 kHz, 8-bit, mono"));
    }
    EXPECT_EQ(Status(), "4 serialized sound(s)  |  Double-click a sound to play it.");
    EXPECT_FALSE(mTab->ExportButton()->isEnabled());

    // The spaces around the term are trimmed: the status quotes "beep", and one of the four sounds
    // stays visible.
    mTab->SearchEdit()->setText(QStringLiteral(" beep "));
    EXPECT_EQ(mTab->Model()->Tree().SoundCount(), 1);
    EXPECT_EQ(Status(), "4 serialized sound(s)  |  Filter: \"beep\" -> 1 visible  |  Double-click a sound to play it.");
    // Return in the search edit selects the match, which enables Export and adds a "Selected:"
    // part to the status.
    QTest::keyClick(mTab->SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(mBrowser.SelectedSoundItem(), Item(kBeep));
    EXPECT_TRUE(mTab->ExportButton()->isEnabled());
    EXPECT_TRUE(Status().contains("  |  Selected: Sound'Every.UI.Beep'  |  WAV  |  "));
    mTab->SearchEdit()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(Status().endsWith("-> 0 visible  |  No matching sounds."));
    EXPECT_FALSE(mTab->ExportButton()->isEnabled()); // a rebuild leaves no row focused
    // Escape clears the filter, and the tree holds all four sounds again.
    QTest::keyClick(mTab->SearchEdit(), Qt::Key_Escape);
    EXPECT_TRUE(mTab->SearchEdit()->text().isEmpty());
    EXPECT_EQ(mTab->Model()->Tree().SoundCount(), 4);

    // Prev/Next wrap over the listed sounds, in tree order.
    std::vector<QString> order;
    // Maps each listed tree node through SoundIndex back to its item, giving the references in
    // tree order.
    for (const TQNGameSoundTreeNode* node : mTab->Model()->Tree().SoundNodes())
        order.push_back(mBrowser.SoundItems()[node->SoundIndex].Reference);
    ASSERT_EQ(order.size(), 4u);
    // Nothing is selected after the rebuild, so "true" steps back and wraps to the last sound
    // (order[3]). "false" from there wraps forward to order[0], and "true" again wraps back to
    // order[3].
    mTab->SelectNextSoundSearchMatch(true);
    EXPECT_EQ(mBrowser.SelectedSoundItem()->Reference, order[3]);
    mTab->SelectNextSoundSearchMatch(false);
    EXPECT_EQ(mBrowser.SelectedSoundItem()->Reference, order[0]);
    mTab->SelectNextSoundSearchMatch(true);
    EXPECT_EQ(mBrowser.SelectedSoundItem()->Reference, order[3]);
    // The pending selection's hook, and what the context menu asks.
    EXPECT_TRUE(mBrowser.SelectSoundItem(Item(kBeep)));
    EXPECT_EQ(mBrowser.SelectedSoundItem(), Item(kBeep));
    EXPECT_FALSE(mBrowser.SelectSoundItem(nullptr));
}

TEST_F(TfrmResourceBrowserSoundsTest, PlaybackStateTableOverTheNullOutput)
{
    Open();
    const TQNGameSoundListItem* beep = Item(kBeep);
    ASSERT_NE(beep, nullptr);
    // Sets the controls before playing, so the sound starts with these values.
    mTab->VolumeSlider()->setValue(100);
    mTab->PitchSlider()->setValue(128);

    // Idle -> Playing.
    mTab->ExecuteSoundAction(beep, ugsabPlayPause);
    // The joined prompt text is printed if this fails, showing why playback did not start.
    ASSERT_TRUE(mPrompts.isEmpty()) << mPrompts.join("\n").toStdString();
    EXPECT_EQ(mTab->PlayingSoundReference(), kBeep);
    EXPECT_FALSE(mTab->IsSoundPlaybackPaused());
    EXPECT_TRUE(mTab->PlaybackTimer()->isActive());
    EXPECT_EQ(mTab->PlaybackTimer()->interval(), 50);
    EXPECT_EQ(mTab->PlaybackLengthMs(), 6); // 64 frames at 11025 Hz
    EXPECT_TRUE(QNSoundActionButtonEnabled(mTab->PaintState(), beep, ugsabStop));
    // The length of 6 ms is 0.006 s, which rounds to 00:00.00 at hundredths, so both times read
    // zero.
    EXPECT_EQ(mTab->PlaybackLabel()->text(), "Playing: Sound'Every.UI.Beep'  |  00:00.00 / 00:00.00");
    EXPECT_TRUE(Status().contains("  |  Playing: Sound'Every.UI.Beep'"));

    // Playing -> Paused -> Playing.
    mTab->ExecuteSoundAction(beep, ugsabPlayPause);
    EXPECT_TRUE(mTab->IsSoundPlaybackPaused());
    EXPECT_FALSE(mTab->PlaybackTimer()->isActive());
    EXPECT_TRUE(mTab->PlaybackLabel()->text().startsWith("Paused: "));
    mTab->ExecuteSoundAction(beep, ugsabPlayPause);
    EXPECT_FALSE(mTab->IsSoundPlaybackPaused());
    EXPECT_TRUE(mTab->PlaybackTimer()->isActive());

    // The stream ends (loop off): the next tick finds it stopped -> Idle.
    Pull(48000);
    mTab->UpdateSoundPlaybackProgress(); // the timer's tick
    EXPECT_TRUE(mTab->PlayingSoundReference().isEmpty());
    EXPECT_FALSE(mTab->PlaybackTimer()->isActive());
    EXPECT_EQ(mTab->PlaybackLabel()->text(), "Finished: Sound'Every.UI.Beep'");
    EXPECT_FALSE(QNSoundActionButtonEnabled(mTab->PaintState(), beep, ugsabStop));

    // With "Loop?" the stream never stops; Stop -> Idle.
    mTab->LoopBox()->setChecked(true);
    // Started through the browser with Loop checked, so the same pull leaves it playing.
    mBrowser.PlaySoundItem(beep);
    Pull(48000);
    mTab->UpdateSoundPlaybackProgress(); // the timer's tick
    EXPECT_EQ(mTab->PlayingSoundReference(), kBeep);
    mTab->ExecuteSoundAction(beep, ugsabStop);
    EXPECT_TRUE(mTab->PlayingSoundReference().isEmpty());
    EXPECT_EQ(mTab->PlaybackLabel()->text(), "No sound playback active.");
    // Stop resets the progress to position 0 of 1000.
    EXPECT_EQ(mTab->PaintState().ProgressMax, 1000);
    EXPECT_EQ(mTab->PaintState().ProgressPosition, 0);
    EXPECT_TRUE(mPrompts.isEmpty());
}

TEST_F(TfrmResourceBrowserSoundsTest, InCellButtonsByMouse)
{
    Open();
    // Both points are taken while nothing plays, from the row's action cell.
    const QPoint play = ButtonCenter(kBeep, ugsabPlayPause);
    const QPoint stop = ButtonCenter(kBeep, ugsabStop);
    // Stop on a row that is not playing cannot be pressed.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, stop);
    EXPECT_TRUE(mTab->PlayingSoundReference().isEmpty());
    // Press Play, release over Stop: nothing but the status line.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, play);
    EXPECT_EQ(mTab->PaintState().PressedButton, ugsabPlayPause);
    // A release over a button other than the pressed one clears the pressed state and starts
    // nothing.
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, stop);
    EXPECT_EQ(mTab->PaintState().PressedButton, ugsabNone);
    EXPECT_TRUE(mTab->PlayingSoundReference().isEmpty());
    // A right release while a press is pending cancels it.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, play);
    // The right release is on the very button pressed, and still nothing plays.
    QTest::mouseRelease(Viewport(), Qt::RightButton, {}, play);
    EXPECT_EQ(mTab->PaintState().PressedButton, ugsabNone);
    EXPECT_TRUE(mTab->PlayingSoundReference().isEmpty());
    // A whole click plays; a click on Stop of that row stops.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, play);
    EXPECT_EQ(mTab->PlayingSoundReference(), kBeep);
    EXPECT_EQ(mBrowser.SelectedSoundItem(), Item(kBeep));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, stop);
    EXPECT_TRUE(mTab->PlayingSoundReference().isEmpty());

    // Double-click: a sound row plays, a group row folds.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, mTab->SoundTree()->visualRect(Row(kBeep)).center());
    EXPECT_EQ(mTab->PlayingSoundReference(), kBeep);
    const QModelIndex group = Row(kBeep).parent();
    // The group column of the parent row is the part hit, and a double-click there folds the
    // group.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {},
                       mTab->SoundTree()->visualRect(group.siblingAtColumn(gscGroup)).center());
    EXPECT_FALSE(mTab->SoundTree()->isExpanded(group));
    EXPECT_TRUE(mPrompts.isEmpty());
}

TEST_F(TfrmResourceBrowserSoundsTest, ContextMenuOpensOnSoundRowsOnly)
{
    Open();
    QWidget* source = nullptr;
    int opened = 0;
    // Records each opening and its source widget instead of showing a menu.
    mTab->SetOnContextMenu([&](QWidget* ASource, const QPoint&) {
        source = ASource;
        ++opened;
    });
    const QModelIndex beep = Row(kBeep);
    // A right-click on a group row selects it but opens no menu and leaves no sound selected.
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, mTab->SoundTree()->visualRect(beep.parent()).center());
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(mBrowser.SelectedSoundItem(), nullptr); // the group row is selected, no sound
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, mTab->SoundTree()->visualRect(beep).center());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(source, mTab->SoundTree());
    EXPECT_EQ(mBrowser.SelectedSoundItem(), Item(kBeep));
}

TEST_F(TfrmResourceBrowserSoundsTest, PlayingASoundWhosePackageIsGoneShowsTheError)
{
    Open();
    const TQNGameSoundListItem* beep = Item(kBeep);
    // The file is removed after the scan, so the item is still listed but loading its package
    // fails.
    ASSERT_TRUE(QFile::remove(beep->PackageFileName));
    mBrowser.PlaySoundItem(beep);
    // Exactly one prompt: the load error, with nothing playing afterwards.
    ASSERT_EQ(mPrompts.size(), 1);
    EXPECT_TRUE(mPrompts[0].startsWith("Unreal package was not found: ")) << mPrompts[0].toStdString();
    EXPECT_TRUE(mTab->PlayingSoundReference().isEmpty());
}

TEST_F(TfrmResourceBrowserSoundsTest, ExportThroughAScriptedFileDialog)
{
    Open();
    QTemporaryDir target;
    TQNFileDialogRequest asked;
    QString answer = target.path() + "/beep.wav";
    // Records each request and fills in the scripted name. Returning false when answer is empty
    // acts as a cancel.
    TQNScopedFileDialogHandler dialog([&](const TQNFileDialogRequest& ARequest, QString& AFileName) {
        asked = ARequest;
        AFileName = answer;
        return !answer.isEmpty();
    });
    ASSERT_TRUE(mBrowser.SelectSoundItem(Item(kBeep)));
    mTab->ExportButton()->click();
    EXPECT_EQ(asked.Kind, TQNFileDialogKind::Save);
    EXPECT_EQ(asked.Caption, "Export Unreal Sound");
    // The proposal is built from the package and object names plus the detected extension.
    EXPECT_EQ(asked.FileName, "Every_Beep.wav");
    EXPECT_EQ(asked.Filter, "Detected audio (*.wav);;All files (*.*)");
    QFile written(answer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The arguments match the audio column checked above: mono, 11025 Hz, 8-bit, 64 frames.
    EXPECT_EQ(written.readAll(), QNTestWavPayload(1, 11025, 8, 64)); // the payload unchanged
    EXPECT_EQ(Status(), QStringLiteral("Exported %1 to %2.").arg(kBeep, answer));

    // A hostile file type: the proposal falls back to ".bin".
    ASSERT_TRUE(mBrowser.SelectSoundItem(Item("Sound'Evil.Thing'")));
    // Cancelled: the request is still recorded, but nothing is written and no prompt appears.
    answer.clear(); // cancelled
    mTab->ExportButton()->click();
    EXPECT_EQ(asked.FileName, "Evil_Thing.bin");
    EXPECT_EQ(asked.Filter, "Detected audio (*.bin);;All files (*.*)");
    EXPECT_TRUE(mPrompts.isEmpty());

    // A folder that does not exist: the error is shown and kept.
    answer = target.path() + "/missing/beep.wav";
    ASSERT_TRUE(mBrowser.SelectSoundItem(Item(kBeep)));
    mTab->ExportButton()->click();
    ASSERT_EQ(mPrompts.size(), 1);
    EXPECT_TRUE(mPrompts[0].contains("missing/beep.wav")) << mPrompts[0].toStdString();
}

TEST_F(TfrmResourceBrowserSoundsTest, UseThisSoundInPickerMode)
{
    // Kept so the test can check that picker mode gives the window its title back.
    const QString caption = mBrowser.windowTitle();
    QString reference = "old";
    QString package = "old";
    int volume = 0;
    {
        // The callback acts on the window inside the modal run that SelectSoundForPreview starts
        // below.
        TQNScopedModalWindowRunner runner([&](QWidget& AWindow) {
            EXPECT_EQ(AWindow.windowTitle(), "Select Preview Sound");
            ASSERT_TRUE(WaitUntilLoaded());
            EXPECT_EQ(mBrowser.Pages()->currentIndex(), 2);
            EXPECT_TRUE(mTab->UseThisSoundButton()->isVisibleTo(&mBrowser));
            EXPECT_FALSE(mTab->UseThisSoundButton()->isEnabled()); // nothing selected yet
            ASSERT_TRUE(mBrowser.SelectSoundItem(Item(kBeep)));
            EXPECT_TRUE(mTab->UseThisSoundButton()->isEnabled());
            mBrowser.PlaySoundItem(Item(kBeep));
            mTab->VolumeSlider()->setValue(100);
            mTab->UseThisSoundButton()->click();
            EXPECT_TRUE(mTab->PlayingSoundReference().isEmpty()); // using it stops playback
        });
        // Out parameters start as "old" and 0, so the assertions see what the call wrote into
        // them.
        EXPECT_TRUE(mBrowser.SelectSoundForPreview(mGame.Root(), {}, QString(), reference, package, volume));
    }
    EXPECT_EQ(reference, kBeep);
    // Canonical paths are compared, since the package path may be spelled differently from
    // mGame.System().
    EXPECT_EQ(QFileInfo(package).canonicalFilePath(), QFileInfo(mGame.System() + "/Every.u").canonicalFilePath());
    EXPECT_EQ(volume, 100);
    EXPECT_EQ(mBrowser.windowTitle(), caption);
    EXPECT_FALSE(mTab->SoundSelectionMode());
    EXPECT_FALSE(mTab->UseThisSoundButton()->isVisibleTo(&mBrowser));

    // Closed without a choice: false, empty texts, full volume.
    {
        TQNScopedModalWindowRunner runner([&](QWidget& AWindow) {
            ASSERT_TRUE(mBrowser.SelectSoundItem(Item(kBeep)));
            // Closing counts as no choice even though a sound is selected.
            AWindow.close();
        });
        EXPECT_FALSE(mBrowser.SelectSoundForPreview(mGame.Root(), {}, QString(), reference, package, volume));
    }
    EXPECT_TRUE(reference.isEmpty());
    EXPECT_TRUE(package.isEmpty());
    // With no choice the volume comes back as 255, not the 100 chosen in the previous run.
    EXPECT_EQ(volume, 255);
    EXPECT_TRUE(mPrompts.isEmpty());
}

} // namespace
