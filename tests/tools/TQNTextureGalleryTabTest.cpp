// The Textures tab where the display has no OpenGL: a message in the gallery's place, while the
// lists, the pending selection, the clicks, the context menu and the display settings work.
#include "BrowserTestSupport.h"
#include "QNGameResourceContextMenu.h"
#include "uFrmResourceBrowserTextures.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

// TileCentre turns a tile's layout rectangle, which is in content coordinates, into a point on the
// gallery control by subtracting the scroll position.
class TQNTextureGalleryTabOffscreenTest : public TQNBrowserTest {
protected:
    TQNTextureGalleryTab* Tab() const { return mBrowser.TextureGallery(); }

    QPoint TileCentre(int Index) const
    {
        return Tab()->TextureLayout().Rects[Index].center() - QPoint(0, Tab()->ScrollPosition());
    }
};

TEST_F(TQNTextureGalleryTabOffscreenTest, PendingTextureIsSelectedInTheGalleryWithoutOpenGL)
{
    // Without OpenGL there is no preview control, and the gallery control is a label carrying the
    // message. ShowTexture with a lowercase reference still finds the Every texture, opens page 1
    // and sets the package and group combos.
    EXPECT_EQ(Tab()->PreviewControl(), nullptr);
    auto* message = qobject_cast<QLabel*>(Tab()->GalleryControl());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "OpenGL is not available on this display, so textures cannot be previewed.");

    mBrowser.resize(900, 600);
    mBrowser.ShowTexture(mGame.Root(), {"Every"}, QString(), "texture'every.ui.icons.TEX8'");
    ASSERT_TRUE(WaitUntilLoaded());
    EXPECT_EQ(mBrowser.Pages()->currentIndex(), 1);
    ASSERT_NE(Tab()->SelectedTextureItem(), nullptr);
    EXPECT_EQ(Tab()->SelectedTextureItem()->Reference, "Texture'Every.UI.Icons.Tex8'");
    EXPECT_EQ(Tab()->CurrentTexturePackage(), "Every");
    EXPECT_EQ(Tab()->GroupCombo()->currentText(), "UI.Icons");
    // Focus can only be checked when the browser window is active, so an inactive window passes.
    EXPECT_TRUE(Tab()->GalleryControl()->hasFocus() || !mBrowser.isActiveWindow());
    // The status line is read only after gallery texture loading ends, since it reports the loaded
    // count and the selected texture's size and format.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mBrowser.IsTextureLoading(gftlGallery); }, 10000));
    EXPECT_EQ(mBrowser.StatusLabel(1)->text().toStdString(),
              "Every  |  UI.Icons  |  1 texture(s)  |  1 loaded  |  Selected: Tex8 (4 x 4, Texture, P8)");

    // A reference the lists do not hold selects nothing and says so on the tab; the gallery's
    // resize once the progress panel is gone leaves that text.
    mBrowser.ShowTexture(mGame.Root(), {"Every"}, QString(), "Every.Nothing");
    ASSERT_TRUE(QTest::qWaitFor([this] { return mBrowser.PendingResourceKind() == gfprkNone; }));
    // qWait(100) gives queued layout events time to run, so the check sees the text after them.
    QTest::qWait(100);
    EXPECT_EQ(mBrowser.StatusLabel(1)->text().toStdString(),
              "Texture Every.Nothing was not found in the EditPackages search order.");
}

TEST_F(TQNTextureGalleryTabOffscreenTest, RightClickOnATileOpensTheResourceMenuForIt)
{
    mBrowser.resize(900, 600);
    mBrowser.ShowBrowser(mGame.Root(), {"Previews"}, QString());
    ASSERT_TRUE(WaitUntilLoaded());
    // Previews is chosen in the package combo and events are processed so the gallery lays out its
    // tiles before TileCentre is used. A right-click on tile 1 then selects it and opens the
    // resource menu resolved to that texture.
    mBrowser.Pages()->setCurrentIndex(1);
    Tab()->PackageCombo()->setCurrentIndex(Tab()->PackageCombo()->findText("Previews"));
    QCoreApplication::processEvents();
    TQNGameResourceContextMenu* menu = mBrowser.ResourceContextMenu();

    QTest::mouseClick(Tab()->GalleryControl(), Qt::RightButton, Qt::NoModifier, TileCentre(1));
    EXPECT_EQ(Tab()->SelectedTextureIndex(), 1);
    EXPECT_TRUE(menu->Menu()->isVisible());
    EXPECT_EQ(menu->ResolvedResourceKind(), grkTexture);
    EXPECT_EQ(menu->ResolvedResourceReference(), "Texture'Previews.Frost'");
    // Copy DynamicLoadObject wraps the package-qualified path in a typed cast, here Previews.Frost
    // with class'Texture'.
    menu->CopyDynamicLoadObjectAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Texture(DynamicLoadObject(\"Previews.Frost\", class'Texture'))");
    menu->Menu()->hide();

    // Outside every tile: no menu, the selection stays.
    QTest::mouseClick(Tab()->GalleryControl(), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_FALSE(menu->Menu()->isVisible());
    EXPECT_EQ(Tab()->SelectedTextureIndex(), 1);
}

TEST(TQNTextureGallerySettingsTest, ControlsTakeTheStoredSettingsAndReportChanges)
{
    TQNResourceBrowserTextureSettings stored;
    stored.DisplayModeIndex = tdmScale200;
    stored.bBilinearFiltering = true;
    stored.bForceMasked = true;
    stored.BackgroundIndex = gfbCustom;
    stored.CustomBackgroundColor = 0x00302010; // red 16, green 32, blue 48
    // Get returns stored, Set merges into stored and Save reports success, so each control change
    // can be read back from stored at once. Building the browser takes the settings into the
    // controls without writing them back, so nothing is dirty yet.
    TQNResourceBrowserSettingsStore store;
    store.Get = [&] { return stored; };
    store.Set = [&](const TQNResourceBrowserTextureSettings& Settings) {
        QNMergeResourceBrowserTextureSettings(stored, Settings);
    };
    store.Save = [] { return true; };
    TfrmResourceBrowser browser(nullptr, store);
    TQNTextureGalleryTab* tab = browser.TextureGallery();
    EXPECT_EQ(tab->CurrentTextureDisplayMode(), tdmScale200);
    EXPECT_TRUE(tab->IsBilinearFiltering());
    EXPECT_TRUE(tab->IsForceMasked());
    EXPECT_EQ(tab->CurrentTextureBackgroundKind(), gfbCustom);
    EXPECT_TRUE(tab->CustomColorButton()->isEnabled());
    EXPECT_EQ(tab->TextureCustomBackgroundColor(), QColor(16, 32, 48));
    EXPECT_FALSE(browser.IsTextureBrowserSettingsDirty()); // taking them stored nothing

    tab->ScaleCombo()->setCurrentIndex(tdmTiled64);
    EXPECT_EQ(stored.DisplayModeIndex, tdmTiled64);
    tab->MaskedCheck()->setChecked(false);
    EXPECT_FALSE(stored.bForceMasked);
    // Choosing White disables the custom color button but keeps the stored custom color. Together
    // the changes mark the settings dirty.
    tab->BackgroundCombo()->setCurrentIndex(gfbWhite);
    EXPECT_EQ(stored.BackgroundIndex, gfbWhite);
    EXPECT_FALSE(tab->CustomColorButton()->isEnabled());
    EXPECT_EQ(stored.CustomBackgroundColor, 0x00302010);
    EXPECT_TRUE(browser.IsTextureBrowserSettingsDirty());
}

} // namespace
