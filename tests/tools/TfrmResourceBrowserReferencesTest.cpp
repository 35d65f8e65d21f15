/*
 * Checks how the resource browser resolves references against its scanned lists and acts on them.
 * ShowFont, ShowTexture and ShowSound leave a pending request, applied once the scan publishes the
 * rows or at the deferred start when the lists are already loaded, and switch to the matching
 * page. A reference with no match is reported once, on that page's status label and in the log.
 * The context menu copies what the current source shows; sources are registered by widget and read
 * through a callback.
 */
#include "BrowserTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTabWidget>

namespace {

class TfrmResourceBrowserReferencesTest : public TQNBrowserTest {
protected:
    // Text of the font list's current row, which is the selection a pending font request produces.
    QString SelectedFontText() const { return mBrowser.FontList()->currentIndex().data().toString(); }
};

TEST_F(TfrmResourceBrowserReferencesTest, ResolutionOverTheScannedLists)
{
    mBrowser.ShowBrowser(mGame.Root(), {"Previews", "Menu"}, QString());
    ASSERT_TRUE(WaitUntilLoaded());
    EXPECT_TRUE(mBrowser.ResourcePackageIsKnown("previews")); // an EditPackages entry
    EXPECT_TRUE(mBrowser.ResourcePackageIsKnown("Every"));    // textures, sounds and fonts were found there
    // UI is a group inside Every, not a package, and an empty name matches nothing.
    EXPECT_FALSE(mBrowser.ResourcePackageIsKnown("UI"));
    EXPECT_FALSE(mBrowser.ResourcePackageIsKnown(""));

    // Font lookups ignore letter case and search the EditPackages packages for a bare name. Fonts
    // outside those packages need the package path, and a failed lookup sets row back to -1.
    int row = -1;
    ASSERT_TRUE(mBrowser.TryResolveFontIndex("Font'menu.menu.title'", row)); // any letter case
    EXPECT_EQ(mBrowser.FontList()->model()->index(row, 0).data().toString(), "Menu.Menu.Title");
    ASSERT_TRUE(mBrowser.TryResolveFontIndex("Big", row)); // a name alone: the EditPackages packages
    EXPECT_EQ(mBrowser.FontList()->model()->index(row, 0).data().toString(), "Previews.Big");
    EXPECT_FALSE(mBrowser.TryResolveFontIndex("SmallFont", row)); // Every is no EditPackages package
    EXPECT_EQ(row, -1);
    ASSERT_TRUE(mBrowser.TryResolveFontIndex("Every.SmallFont", row)); // the full path finds it

    // Texture lookups need every group when groups are given, match any group when none are given,
    // and ignore the class word. Sound lookups ignore letter case, as index 1 found from its
    // upper-cased reference shows.
    int index = -1;
    ASSERT_TRUE(mBrowser.TryResolveTextureItem("Texture'Every.UI.Icons.Tex8'", index));
    EXPECT_EQ(mBrowser.TextureItems()[index].ObjectName, "Tex8");
    EXPECT_FALSE(mBrowser.TryResolveTextureItem("Texture'Every.Icons.Tex8'", index)); // both groups needed
    EXPECT_TRUE(mBrowser.TryResolveTextureItem("Font'Every.Tex8'", index));           // any group, any class word
    ASSERT_TRUE(mBrowser.TryResolveSoundItem(mBrowser.SoundItems()[1].Reference.toUpper(), index));
    EXPECT_EQ(index, 1);
}

TEST_F(TfrmResourceBrowserReferencesTest, PendingFontSelectedOnceItsRowIsPublished)
{
    // A pending font keeps only the object path of the reference. Once the scan completes, the
    // request clears, the row is selected and page 0 is shown.
    mBrowser.ShowFont(mGame.Root(), {"Menu"}, QString(), "Font'Menu.Menu.Title'");
    EXPECT_EQ(mBrowser.PendingResourceKind(), gfprkFont);
    EXPECT_EQ(mBrowser.PendingResourceReference(), "Menu.Menu.Title"); // the object path only
    ASSERT_TRUE(WaitUntilLoaded());
    EXPECT_EQ(mBrowser.PendingResourceKind(), gfprkNone);
    EXPECT_EQ(SelectedFontText(), "Menu.Menu.Title");
    EXPECT_EQ(mBrowser.Pages()->currentIndex(), 0);

    // Opened again on the loaded lists: selected at the deferred start, without a scan.
    const quint64 serial = mBrowser.ScanSerial();
    mBrowser.Pages()->setCurrentIndex(2);
    mBrowser.ShowFont(mGame.Root(), {"Menu"}, QString(), "Previews.Big");
    EXPECT_EQ(mBrowser.PendingResourceKind(), gfprkFont);
    QCoreApplication::processEvents();
    EXPECT_EQ(mBrowser.ScanSerial(), serial);
    EXPECT_EQ(mBrowser.PendingResourceKind(), gfprkNone);
    EXPECT_EQ(SelectedFontText(), "Previews.Big");
    EXPECT_EQ(mBrowser.Pages()->currentIndex(), 0);
    // ShowBrowser clears a pending selection.
    mBrowser.ShowFont(mGame.Root(), {"Menu"}, QString(), "Every.SmallFont");
    mBrowser.ShowBrowser(mGame.Root(), {"Menu"}, QString());
    EXPECT_EQ(mBrowser.PendingResourceKind(), gfprkNone);
}

TEST_F(TfrmResourceBrowserReferencesTest, NotFoundIsReportedOnceAtCompletion)
{
    struct TCase {
        // Kind doubles as the page index and as the status label index on which the report is
        // expected.
        int Kind; // 0 font, 1 texture, 2 sound
        const char* Reference;
        const char* Text;
    };
    const TCase cases[] = {
        {0, "Font'Menu.Nope'", "Font Menu.Nope was not found in the EditPackages search order."},
        {1, "Texture'Menu.Nope'", "Texture Menu.Nope was not found in the EditPackages search order."},
        {2, "Sound'Nope'", "Sound Nope was not found in the package search paths."},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Reference);
        mLog.clear();
        mBrowser.ReloadResources(); // a fresh scan for each
        if (test.Kind == 0)
            mBrowser.ShowFont(mGame.Root(), {"Menu"}, QString(), test.Reference);
        else if (test.Kind == 1)
            mBrowser.ShowTexture(mGame.Root(), {"Menu"}, QString(), test.Reference);
        else
            mBrowser.ShowSound(mGame.Root(), {"Menu"}, QString(), test.Reference);
        // Page 3 is shown first so the check sees the browser move to the kind's own page when the
        // report is made.
        mBrowser.Pages()->setCurrentIndex(3);
        ASSERT_TRUE(WaitUntilLoaded());
        EXPECT_EQ(mBrowser.PendingResourceKind(), gfprkNone);
        EXPECT_EQ(mBrowser.Pages()->currentIndex(), test.Kind);
        EXPECT_EQ(mBrowser.StatusLabel(test.Kind)->text(), test.Text);
        // Exactly one not-found line per case, with the same text as the status label under the
        // browser's error prefix.
        EXPECT_EQ(mLog.filter("was not found").size(), 1);
        EXPECT_TRUE(mLog.contains(QStringLiteral("Error: Game Font/Texture/Sound Browser: ") + test.Text));
    }
}

TEST_F(TfrmResourceBrowserReferencesTest, PendingTextureAndSoundFindTheirTabs)
{
    // The texture resolves at the end of its scan, and the sound resolves on the loaded lists
    // after one round of events. No not-found report is logged.
    mBrowser.ShowTexture(mGame.Root(), {"Every"}, QString(), "texture'every.ui.icons.TEX8'");
    ASSERT_TRUE(WaitUntilLoaded());
    EXPECT_EQ(mBrowser.PendingResourceKind(), gfprkNone);
    EXPECT_EQ(mBrowser.Pages()->currentIndex(), 1);
    mBrowser.ShowSound(mGame.Root(), {"Every"}, QString(), mBrowser.SoundItems()[0].ObjectName);
    QCoreApplication::processEvents();
    EXPECT_EQ(mBrowser.PendingResourceKind(), gfprkNone);
    EXPECT_EQ(mBrowser.Pages()->currentIndex(), 2);
    EXPECT_TRUE(mLog.filter("was not found").isEmpty());
}

TEST_F(TfrmResourceBrowserReferencesTest, ContextMenuCopiesTheSelectedFont)
{
    TQNGameResourceContextMenu* menu = mBrowser.ResourceContextMenu();
    ASSERT_NE(menu, nullptr);
    // Before any scan, the menu popped over the font list has Copy Reference disabled.
    // UpdateCommands re-evaluates it after loading.
    menu->PopupFor(mBrowser.FontList(), QPoint(5, 5));
    menu->Menu()->hide();
    EXPECT_FALSE(menu->CopyReferenceAction()->isEnabled()); // no fonts yet

    mBrowser.ShowFont(mGame.Root(), {"Menu"}, QString(), "Menu.Menu.Title");
    ASSERT_TRUE(WaitUntilLoaded());
    menu->UpdateCommands();
    EXPECT_TRUE(menu->CopyReferenceAction()->isEnabled());
    menu->CopyReferenceAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Font'Menu.Menu.Title'");
    menu->CopyDynamicLoadObjectAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Font(DynamicLoadObject(\"Menu.Menu.Title\", class'Font'))");

    // Another tab's control, registered with what it shows.
    QString shown = "Sound'Every.Voice'";
    QWidget sounds;
    // The getter is read on each resolution, so clearing shown makes resolution fail and resets
    // kind to grkNone. A widget that was never registered does not resolve.
    mBrowser.RegisterContextMenuSource(&sounds, grkSound, [&] { return shown; });
    TQNGameResourceKind kind = grkNone;
    QString reference;
    EXPECT_TRUE(mBrowser.ResolveContextMenuResource(&sounds, kind, reference));
    EXPECT_EQ(kind, grkSound);
    shown.clear(); // nothing selected there now
    EXPECT_FALSE(mBrowser.ResolveContextMenuResource(&sounds, kind, reference));
    EXPECT_EQ(kind, grkNone);
    QWidget other;
    EXPECT_FALSE(mBrowser.ResolveContextMenuResource(&other, kind, reference));
}

} // namespace
