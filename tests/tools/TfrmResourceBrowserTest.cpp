#include "uFrmResourceBrowser.h"
#include "uFrmResourceBrowserTextures.h"
#include "QNSoundPlayer.h"
#include "QNUnrealTextureProvider.h"
#include "ScanTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>

#include <memory>
#include <QSignalSpy>
#include <QTest>

#include <QLabel>
#include <QComboBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>

namespace {

class TfrmResourceBrowserTest : public ::testing::Test {
protected:
    TQNScanGame mGame;
    TfrmResourceBrowser mBrowser;
    QStringList mLog;

    void SetUp() override
    {
        mBrowser.SetOnLog([this](TfrmResourceBrowser*, const QString& AText) { mLog.append(AText); });
        WriteFile(mGame.System() + "/DeusEx.ini", "[Engine.Engine]\nViewportManager=X.Y\n[X.Y]\nAnimTexFrameRate=25\n");
    }

    QString Ini() const { return mGame.System() + "/DeusEx.ini"; }

    // Runs the event loop until the browser's scan finished (or the time is up).
    bool WaitUntilLoaded(int Ms = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while ((mBrowser.IsFontScanActive() || !mBrowser.IsFontListLoaded()) && timer.elapsed() < Ms);
        return mBrowser.IsFontListLoaded();
    }
};

TEST_F(TfrmResourceBrowserTest, OpeningScansPublishesAndLogs)
{
    // One worker: the packages complete in list order, so Every.u is published before
    // Previews.utx and the Textures tab, which keeps the package it first showed, shows Every.
    mBrowser.SetScanProcessorCount(1);
    mBrowser.ShowBrowser(mGame.Root() + "/", {"Menu", "Previews"}, Ini());
    EXPECT_EQ(mBrowser.RootDirectoryName(), QDir::cleanPath(mGame.Root()));
    EXPECT_DOUBLE_EQ(mBrowser.AnimTexFrameRate(), 25);
    EXPECT_FALSE(mBrowser.IsFontScanActive()); // started from the queue, after the window is shown
    QCoreApplication::processEvents();
    EXPECT_TRUE(mBrowser.IsFontScanActive());
    EXPECT_FALSE(mBrowser.RefreshButton(0)->isEnabled());
    ASSERT_TRUE(WaitUntilLoaded());
    EXPECT_FALSE(mBrowser.ProgressPanel()->isVisible());
    EXPECT_TRUE(mBrowser.RefreshButton(3)->isEnabled());
    EXPECT_EQ(mBrowser.FontItems().size(), 3);
    EXPECT_EQ(mBrowser.SoundItems().size(), 3);
    EXPECT_FALSE(mBrowser.TextureItems().isEmpty());
    EXPECT_FALSE(mBrowser.ConversationItems().isEmpty());
    EXPECT_EQ(mBrowser.ConversationDetailCaches().size(), 1u);
    EXPECT_NE(mBrowser.TextureProvider(), nullptr);
    // The font list is sorted by display name.
    QAbstractItemModel* model = mBrowser.FontList()->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Every.SmallFont");
    EXPECT_EQ(model->index(1, 0).data().toString(), "Menu.Menu.Title");
    EXPECT_EQ(model->index(2, 0).data().toString(), "Previews.Big");
    // Each tab's label states its own list once the scan is complete. The Textures tab: the first
    // package, all its groups, and its tiles (all of them near the view) decoded at once.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mBrowser.IsTextureLoading(gftlGallery); }, 10000));
    EXPECT_EQ(mBrowser.StatusLabel(1)->text(), "Every  |  <ALL>  |  7 texture(s)  |  7 loaded");
    EXPECT_FALSE(mBrowser.StatusLabel(2)->toolTip().isEmpty()); // the latest package error
    EXPECT_EQ(mLog[0], "> Game Font/Texture/Sound Browser: procedural texture rate = 25 Hz.");
    EXPECT_EQ(mLog[1], "> Game Font/Texture/Sound Browser: 2 Unreal package(s) could not be read.");
    // One line per unreadable package; the scan lists them in completion order, which depends on its workers.
    ASSERT_GE(mLog.size(), 4);
    QStringList errorLines = mLog.mid(2, 2);
    errorLines.sort();
    EXPECT_TRUE(errorLines[0].startsWith("Error: ") && errorLines[0].contains("Broken.u - EQNUnrealPackageError: "))
        << errorLines[0].toStdString();
    EXPECT_TRUE(errorLines[1].startsWith("Error: ") && errorLines[1].contains("Notes.uax - EQNUnrealPackageError: "))
        << errorLines[1].toStdString();
    // Texture items carry their parsed names.
    for (const TQNGameFontListItem& item : mBrowser.TextureItems())
        if (item.Reference == "Texture'Every.UI.Icons.Tex8'") {
            EXPECT_EQ(item.PackageName, "Every");
            EXPECT_EQ(item.GroupName, "UI.Icons");
            EXPECT_EQ(item.ObjectName, "Tex8");
        }
}

TEST_F(TfrmResourceBrowserTest, SameContextDoesNotRescanRefreshDoes)
{
    mBrowser.ShowBrowser(mGame.Root(), {"Menu"}, Ini());
    ASSERT_TRUE(WaitUntilLoaded());
    const quint64 serial = mBrowser.ScanSerial();
    mBrowser.ShowBrowser(mGame.Root() + "/", {"menu "}, QDir::current().relativeFilePath(Ini()));
    QCoreApplication::processEvents();
    EXPECT_EQ(mBrowser.ScanSerial(), serial);
    EXPECT_TRUE(mBrowser.IsFontListLoaded());
    EXPECT_EQ(mLog.filter("procedural texture rate").size(), 2); // the rate is logged at every open

    EXPECT_EQ(mBrowser.RefreshButton(2)->toolTip(), "Rescan game packages and reload Font, Texture and Sound exports.");
    mBrowser.RefreshButton(1)->click();
    EXPECT_EQ(mBrowser.ScanSerial(), serial + 1);
    EXPECT_TRUE(mBrowser.FontItems().isEmpty()); // emptied for the new scan
    ASSERT_TRUE(WaitUntilLoaded());
    EXPECT_EQ(mBrowser.FontItems().size(), 3);

    // Another package list: the next open scans again.
    mBrowser.ShowBrowser(mGame.Root(), {"Menu", "Every"}, Ini());
    QCoreApplication::processEvents();
    EXPECT_EQ(mBrowser.ScanSerial(), serial + 2);
    ASSERT_TRUE(WaitUntilLoaded());
}

TEST_F(TfrmResourceBrowserTest, RefreshDuringAScanStartsOver)
{
    for (int i = 0; i < 30; ++i)
        WriteFile(mGame.Root() + QStringLiteral("/Maps/Map%1.dxr").arg(i), QNTestEveryKindPackage(64));
    mBrowser.SetScanProcessorCount(2);
    mBrowser.ShowBrowser(mGame.Root(), {}, Ini());
    QCoreApplication::processEvents();
    ASSERT_TRUE(mBrowser.IsFontScanActive());
    mBrowser.ReloadResources();
    EXPECT_EQ(mBrowser.ScanSerial(), 2u);
    ASSERT_TRUE(WaitUntilLoaded());
    EXPECT_EQ(mBrowser.SoundItems().size(), 3 + 30 * 3); // each map is a package of its own name
    EXPECT_EQ(mBrowser.FontItems().size(), 3 + 30);
}

TEST_F(TfrmResourceBrowserTest, NoRootScansNothing)
{
    mBrowser.ShowBrowser(mGame.Root() + "/Missing", {}, QString());
    QCoreApplication::processEvents();
    EXPECT_FALSE(mBrowser.IsFontScanActive());
    EXPECT_EQ(mBrowser.StatusLabel(0)->text(), "Game root directory was not found.");
    EXPECT_EQ(mBrowser.StatusLabel(1)->text(), "Game root directory was not found.");
    EXPECT_TRUE(mBrowser.RefreshButton(0)->isEnabled());
    EXPECT_DOUBLE_EQ(mBrowser.AnimTexFrameRate(), 30);
}

TEST_F(TfrmResourceBrowserTest, SecondBrowserTakesOverAFinishedScan)
{
    TfrmResourceBrowser picker;
    EXPECT_FALSE(picker.TryReuseLoadedResourceScanFrom(&mBrowser, mGame.Root(), {"Menu"}, Ini())); // nothing loaded
    EXPECT_FALSE(picker.TryReuseLoadedResourceScanFrom(&picker, mGame.Root(), {"Menu"}, Ini()));
    mBrowser.ShowBrowser(mGame.Root(), {"Menu"}, Ini());
    QCoreApplication::processEvents();
    EXPECT_FALSE(picker.TryReuseLoadedResourceScanFrom(&mBrowser, mGame.Root(), {"Menu"}, Ini())); // still scanning
    ASSERT_TRUE(WaitUntilLoaded());
    EXPECT_FALSE(picker.TryReuseLoadedResourceScanFrom(&mBrowser, mGame.Root(), {"Other"}, Ini())); // another context
    ASSERT_TRUE(picker.TryReuseLoadedResourceScanFrom(&mBrowser, mGame.Root(), {"Menu"}, Ini()));
    EXPECT_TRUE(picker.IsFontListLoaded());
    EXPECT_EQ(picker.ScanSerial(), 0u); // no scan of its own
    EXPECT_EQ(picker.FontItems().size(), mBrowser.FontItems().size());
    EXPECT_EQ(picker.SoundItems().size(), mBrowser.SoundItems().size());
    EXPECT_EQ(picker.ConversationItems().size(), mBrowser.ConversationItems().size());
    EXPECT_TRUE(picker.ConversationDetailCaches().empty());
    // Each tab states what it took over, as after a scan of its own: the Fonts tab the error
    // taken over with it, the gallery its first package (decoded by its own loader).
    const QStringList taken{
        "Unexpected end of Unreal package.", "Every  |  <ALL>  |  7 texture(s)  |  Loading visible textures...",
        "3 serialized sound(s)  |  Double-click a sound to play it.", "Package: DeusExConText (0 event row(s))"};
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_EQ(picker.StatusLabel(tab)->text(), taken[tab]) << tab;
    EXPECT_EQ(picker.LastResourceError(), mBrowser.LastResourceError());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.IsTextureLoading(gftlGallery); }, 10000));
    EXPECT_EQ(picker.StatusLabel(1)->text(), "Every  |  <ALL>  |  7 texture(s)  |  7 loaded");
    EXPECT_EQ(picker.CachedTextureCount(gftlGallery), 7);
    EXPECT_TRUE(picker.TryReuseLoadedResourceScanFrom(&mBrowser, mGame.Root(), {"Menu"}, Ini())); // its own fits now
    picker.ShowBrowser(mGame.Root(), {"Menu"}, Ini());
    QCoreApplication::processEvents();
    EXPECT_EQ(picker.ScanSerial(), 0u);
}

TEST_F(TfrmResourceBrowserTest, ClosingHidesAndTheScanGoesOn)
{
    mBrowser.ShowBrowser(mGame.Root(), {}, Ini());
    QCoreApplication::processEvents();
    mBrowser.close();
    EXPECT_FALSE(mBrowser.isVisible());
    ASSERT_TRUE(WaitUntilLoaded());
    EXPECT_EQ(mBrowser.FontItems().size(), 3);
}

TEST_F(TfrmResourceBrowserTest, RepeatedDiagnosticLoggedOnce)
{
    mBrowser.HandleResourceDiagnostic("Texture", "Texture'A.B'", "Missing.");
    mBrowser.HandleResourceDiagnostic("Texture", "texture'a.b'", "missing.");
    mBrowser.HandleResourceDiagnostic("Font", "Font'A.C'", "Missing.");
    mBrowser.HandleResourceDiagnostic("Texture", "Texture'A.B'", "Missing.");
    EXPECT_EQ(mLog, QStringList({"Error: Game Font/Texture/Sound Browser resource: Texture Texture'A.B': Missing.",
                                 "Error: Game Font/Texture/Sound Browser resource: Font Font'A.C': Missing.",
                                 "Error: Game Font/Texture/Sound Browser resource: Texture Texture'A.B': Missing."}));
    EXPECT_EQ(mBrowser.StatusLabel(0)->text(), "Texture Texture'A.B': Missing.");
    // A reference from an obfuscated package: one line, nothing hidden behind a CR.
    mLog.clear();
    mBrowser.HandleResourceDiagnostic("Texture", "Texture'A.\rB\x10'", "Missing.");
    EXPECT_EQ(mLog, QStringList{"Error: Game Font/Texture/Sound Browser resource: Texture Texture'A.\\x0DB\\x10': "
                                "Missing."});
}

TEST_F(TfrmResourceBrowserTest, GalleryLoadFillsTheCacheAndRecordsFailuresOnce)
{
    mBrowser.ShowBrowser(mGame.Root(), {"Previews"}, Ini());
    ASSERT_TRUE(WaitUntilLoaded());
    // The gallery decodes its first package's tiles on its own; start from an empty cache.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mBrowser.IsTextureLoading(gftlGallery); }, 10000));
    mBrowser.ClearTextureCache(gftlGallery);
    mLog.clear();
    QSignalSpy loaded(&mBrowser, &TfrmResourceBrowser::GalleryTexturesLoaded);
    ASSERT_TRUE(mBrowser.QueueTextureLoad(
        gftlGallery, {"Texture'Previews.Src'", " texture'previews.src'", "Texture'Previews.Missing'", ""}, false));
    EXPECT_TRUE(mBrowser.IsTextureLoading(gftlGallery));
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_FALSE(mBrowser.IsTextureLoading(gftlGallery));
    EXPECT_EQ(mBrowser.CachedTextureCount(gftlGallery), 1);
    const TQNGameFontTextureCacheItem* source = mBrowser.FindCachedTexture(gftlGallery, "TEXTURE'Previews.Src'");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Bitmap.Width(), 16);
    for (const TQNGameFontListItem& item : mBrowser.TextureItems()) {
        if (item.Reference == "Texture'Previews.Src'") {
            EXPECT_EQ(item.Width, 16);
        }
    }
    const QString message = mBrowser.FailedTextureMessage(gftlGallery, "Texture'Previews.Missing'");
    ASSERT_FALSE(message.isEmpty());
    EXPECT_EQ(mLog, QStringList{"Error: Game Font/Texture/Sound Browser resource: Texture Texture'Previews.Missing': " +
                                message});
    EXPECT_EQ(mBrowser.LastTextureResourceError(), "Texture Texture'Previews.Missing': " + message);
    // The Fonts tab's error is the glyph loader's (or its selected font's), never the gallery's.
    EXPECT_NE(mBrowser.LastResourceError(), mBrowser.LastTextureResourceError());
    EXPECT_EQ(mBrowser.FindCachedTexture(gftlGlyphPages, "Texture'Previews.Src'"), nullptr);

    // Cached and failed references are not asked for again.
    const quint32 generation = mBrowser.TextureLoadGeneration(gftlGallery);
    EXPECT_FALSE(mBrowser.QueueTextureLoad(gftlGallery, {"Texture'Previews.Src'", "Texture'Previews.Missing'"}, false));
    EXPECT_FALSE(mBrowser.IsTextureLoading(gftlGallery));
    EXPECT_EQ(mBrowser.TextureLoadGeneration(gftlGallery), generation + 1); // yet it supersedes

    // A rescan cancels both loaders and empties their caches and failures.
    mBrowser.ReloadResources();
    EXPECT_EQ(mBrowser.TextureLoadGeneration(gftlGallery), generation + 2);
    EXPECT_EQ(mBrowser.CachedTextureCount(gftlGallery), 0);
    EXPECT_TRUE(mBrowser.FailedTextureMessage(gftlGallery, "Texture'Previews.Missing'").isEmpty());
    ASSERT_TRUE(WaitUntilLoaded());
}

TEST_F(TfrmResourceBrowserTest, LateBatchOfASupersededRequestChangesNothing)
{
    mBrowser.ShowBrowser(mGame.Root(), {"Previews"}, Ini());
    ASSERT_TRUE(WaitUntilLoaded());
    mLog.clear();
    // Shared with the hook: the worker calls it after posting, so it may still run when the test ends.
    auto posted = std::make_shared<QSemaphore>();
    mBrowser.TextureLoader(gftlGlyphPages)->SetBatchPostedHook([posted](quint32) { posted->release(); });
    QSignalSpy loaded(&mBrowser, &TfrmResourceBrowser::GlyphPagesLoaded);
    ASSERT_TRUE(mBrowser.QueueTextureLoad(gftlGlyphPages, {"Texture'Previews.Src'", "Texture'Previews.Gone'"}, true));
    // The loader finished and handed its batch over; the event loop has not delivered it yet.
    ASSERT_TRUE(posted->tryAcquire(1, 10000));
    mBrowser.CancelTextureLoad(gftlGlyphPages);
    EXPECT_FALSE(mBrowser.IsTextureLoading(gftlGlyphPages));
    QTest::qWait(300);
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(mBrowser.CachedTextureCount(gftlGlyphPages), 0);
    EXPECT_TRUE(mBrowser.FailedTextureMessage(gftlGlyphPages, "Texture'Previews.Gone'").isEmpty());
    EXPECT_TRUE(mLog.isEmpty()) << mLog.join('\n').toStdString();

    ASSERT_TRUE(mBrowser.QueueTextureLoad(gftlGlyphPages, {"Texture'Previews.Src'"}, true));
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_NE(mBrowser.FindCachedTexture(gftlGlyphPages, "Texture'Previews.Src'"), nullptr);
}

// Maps are packages no search by name finds (.unr, .dxr, a folder of the INI's Paths): every
// resource the browser lists of them loads from the file the scan found it in, the animated
// textures and a font's glyph pages with it. A reference as scripts write it is still searched.
TEST_F(TfrmResourceBrowserTest, ResourcesOfMapsLoadFromTheFileTheScanFoundThemIn)
{
    WriteFile(mGame.Root() + "/Maps/DM-Test.unr", QNTestPreviewPackage(64, "DM-Test"));
    WriteFile(mGame.Root() + "/MyMod/Maps/Intro.dxr", QNTestPreviewPackage(64, "Intro"));
    WriteFile(Ini(), "[Core.System]\nPaths=*.u\nPaths=*.utx\nPaths=../Maps/*.unr\nPaths=../MyMod/Maps/*.dxr\n");
    mBrowser.resize(900, 600);
    mBrowser.ShowBrowser(mGame.Root(), {}, Ini());
    ASSERT_TRUE(WaitUntilLoaded());
    mBrowser.Pages()->setCurrentIndex(1);
    TQNTextureGalleryTab* gallery = mBrowser.TextureGallery();
    for (const QString package : {"DM-Test", "Intro"}) {
        SCOPED_TRACE(package.toStdString());
        gallery->PackageCombo()->setCurrentIndex(gallery->PackageCombo()->findText(package));
        ASSERT_EQ(gallery->CurrentTexturePackage(), package);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !mBrowser.IsTextureLoading(gftlGallery); }, 10000));
        EXPECT_EQ(mBrowser.StatusLabel(1)->text(), package + "  |  <ALL>  |  6 texture(s)  |  6 loaded");
        const TQNGameFontTextureCacheItem* puddle =
            mBrowser.FindCachedTexture(gftlGallery, "Texture'" + package + ".Puddle'");
        ASSERT_NE(puddle, nullptr);
        EXPECT_NE(puddle->ProceduralPreview, nullptr); // over its source in the map
    }
    EXPECT_TRUE(mLog.filter("DM-Test").isEmpty()) << mLog.join('\n').toStdString();

    // The map's font and its glyph page.
    int row = -1;
    ASSERT_TRUE(mBrowser.TryResolveFontIndex("DM-Test.Big", row));
    mBrowser.PreviewTextEdit()->setPlainText(QString(QChar(1)));
    mBrowser.FontList()->setCurrentIndex(mBrowser.FontList()->model()->index(row, 0));
    ASSERT_NE(mBrowser.SelectedFont(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mBrowser.IsPreviewTexturesLoading(); }, 10000));
    const TQNBitmap32* page = nullptr;
    TQNWindowTextureInfo pageInfo;
    EXPECT_TRUE(mBrowser.TryGetPreviewTexture("Texture'DM-Test.Src'", page, pageInfo)) << mLog.join('\n').toStdString();

    // The packages found are passed along with the references; a reference skipped as cached
    // or empty takes its file with it.
    mBrowser.ClearTextureCache(gftlGallery);
    QSignalSpy loaded(&mBrowser, &TfrmResourceBrowser::GalleryTexturesLoaded);
    ASSERT_TRUE(mBrowser.QueueTextureLoad(gftlGallery, {"", "Texture'Intro.Src'", "Texture'DM-Test.Glass'"}, false,
                                          {mGame.Root() + "/Maps/DM-Test.unr", mGame.Root() + "/MyMod/Maps/Intro.dxr",
                                           mGame.Root() + "/Maps/DM-Test.unr"}));
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_NE(mBrowser.FindCachedTexture(gftlGallery, "Texture'Intro.Src'"), nullptr);
    EXPECT_NE(mBrowser.FindCachedTexture(gftlGallery, "Texture'DM-Test.Glass'"), nullptr);

    // Scripts name the package, not the file: the provider's search does not know maps.
    mLog.clear();
    const TQNBitmap32* bitmap = nullptr;
    TQNWindowTextureInfo info;
    EXPECT_FALSE(mBrowser.TextureProvider()->TryGetTexture("Texture'DM-Test.Src'", bitmap, info));
    EXPECT_EQ(mLog, QStringList{"Error: Game Font/Texture/Sound Browser resource: Texture Texture'DM-Test.Src': "
                                "Unreal package \"DM-Test\" was not found."});
}

TEST(TfrmResourceBrowserLifetime, DestroyedWhileScanningAndLoading)
{
    TQNScanGame game;
    for (int i = 0; i < 20; ++i)
        WriteFile(game.Root() + QStringLiteral("/Maps/Map%1.dxr").arg(i), QNTestEveryKindPackage(64));
    auto browser = std::make_unique<TfrmResourceBrowser>();
    EXPECT_NE(browser->SoundPlayer(), nullptr);
    EXPECT_FALSE(browser->SoundPlayer()->IsOpen()); // no device is opened before a sound plays
    // Two workers at 50 ms a texture: finishing the queue would take 100 s, far past the ceiling
    // below, which a busy machine cannot reach while the loads are cut short.
    browser->TextureLoader(gftlGallery)->SetProcessorCount(2);
    QSemaphore decoding;
    browser->TextureLoader(gftlGallery)->SetTextureHook([&decoding](const QString&) {
        decoding.release();
        QThread::msleep(50);
    });
    browser->ShowBrowser(game.Root(), {"Previews"}, QString());
    QCoreApplication::processEvents();
    ASSERT_TRUE(browser->IsFontScanActive());
    QStringList references;
    for (int i = 0; i < 4000; ++i)
        references.append(QStringLiteral("Texture'Previews.Missing%1'").arg(i));
    ASSERT_TRUE(browser->QueueTextureLoad(gftlGallery, references, false));
    ASSERT_TRUE(decoding.tryAcquire(1, 10000)); // the loader is busy
    QElapsedTimer timer;
    timer.start();
    browser.reset();
    EXPECT_LT(timer.elapsed(), 60000);
    QTest::qWait(100); // calls still queued for the scan and the loaders are dropped
}

TEST(TfrmResourceBrowserSettings, LoadedQuietlyStoredOnChangeWrittenOnClose)
{
    TQNResourceBrowserTextureSettings stored;
    stored.DisplayModeIndex = 2;
    stored.bForceMasked = true;
    int saves = 0;
    bool bSaveWorks = true;
    TQNResourceBrowserSettingsStore store;
    store.Get = [&] { return stored; };
    store.Set = [&](const TQNResourceBrowserTextureSettings& Settings) {
        QNMergeResourceBrowserTextureSettings(stored, Settings);
    };
    store.Save = [&] {
        ++saves;
        return bSaveWorks;
    };
    TfrmResourceBrowser browser(nullptr, store);
    EXPECT_EQ(browser.TextureBrowserSettings(), stored);
    EXPECT_FALSE(browser.IsTextureBrowserSettingsDirty());

    // What the controls report while they take the loaded values is not stored.
    QObject::connect(&browser, &TfrmResourceBrowser::TextureBrowserSettingsLoaded,
                     [&] { browser.UpdateTextureBrowserSettings(TQNResourceBrowserTextureSettings{}); });
    browser.LoadTextureBrowserSettings();
    EXPECT_EQ(stored.DisplayModeIndex, 2);
    EXPECT_TRUE(stored.bForceMasked);
    browser.UpdateTextureBrowserSettings(browser.TextureBrowserSettings());
    EXPECT_FALSE(browser.IsTextureBrowserSettingsDirty());
    browser.close();
    EXPECT_EQ(saves, 0);

    // A change is stored at once (an index out of range is not) and written at the next close.
    TQNResourceBrowserTextureSettings changed = browser.TextureBrowserSettings();
    changed.DisplayModeIndex = 9;
    changed.BackgroundIndex = 8;
    changed.bBilinearFiltering = true;
    browser.UpdateTextureBrowserSettings(changed);
    EXPECT_EQ(stored.DisplayModeIndex, 2);
    EXPECT_EQ(stored.BackgroundIndex, 8);
    EXPECT_TRUE(stored.bBilinearFiltering);
    EXPECT_EQ(browser.TextureBrowserSettings(), stored);
    EXPECT_TRUE(browser.IsTextureBrowserSettingsDirty());
    bSaveWorks = false;
    browser.close();
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(browser.IsTextureBrowserSettingsDirty()) << "a failed write stays due";
    bSaveWorks = true;
    browser.close();
    browser.close();
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(browser.IsTextureBrowserSettingsDirty());
}

} // namespace
