// The Textures tab over a scanned game folder: lists, loading the visible tiles through the
// gallery loader, hints, clicks, the wheel, the selection hook and the masked switch.
#include "uFrmResourceBrowserTextures.h"
#include "QNOpenGLPreview.h"
#include "ScanTestSupport.h"
#include "uFrmResourceBrowser.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

namespace {

// Each test gets a scanned game, a browser of 1000 x 700 showing it, and the Textures page (index
// 1) open once the font list has loaded.
class TQNTextureGalleryTabTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the browser goes before the game folder it reads
    // from.
    TQNScanGame mGame;
    TfrmResourceBrowser mBrowser;
    TQNTextureGalleryTab* mTab = nullptr;
    // Holds every message the browser reports through its log hook, in order.
    QStringList mLog;

    void SetUp() override
    {
        // The hook is installed before ShowBrowser so that messages from the first scan are
        // captured too.
        mBrowser.SetOnLog([this](TfrmResourceBrowser*, const QString& AText) { mLog.append(AText); });
        mTab = mBrowser.TextureGallery();
        mBrowser.resize(1000, 700);
        mBrowser.ShowBrowser(mGame.Root(), {"Previews"}, QString());
        ASSERT_TRUE(WaitFor([this] { return mBrowser.IsFontListLoaded(); }));
        mBrowser.Pages()->setCurrentIndex(1);
        // Lets the page switch and the resulting layout take effect before a test starts.
        QCoreApplication::processEvents();
    }

    // Polls events in 20 ms slices until the condition holds or Ms elapses, then checks the
    // condition once more so that success at the last moment still counts.
    static bool WaitFor(const std::function<bool()>& Condition, int Ms = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!Condition() && timer.elapsed() < Ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return Condition();
    }

    bool WaitUntilIdle()
    {
        return WaitFor([this] { return !mTab->IsTextureBrowserLoading(); });
    }

    // An ASSERT failure here returns only from this helper; the calling test carries on.
    void SelectPackage(const QString& Name)
    {
        mTab->PackageCombo()->setCurrentIndex(mTab->PackageCombo()->findText(Name));
        ASSERT_EQ(mTab->CurrentTexturePackage(), Name);
    }

    QStringList FilteredNames() const
    {
        QStringList names;
        for (int index : mTab->FilteredTextureItems())
            names.append(mBrowser.TextureItems()[index].ObjectName);
        return names;
    }

    // Layout rectangles are in content coordinates; subtracting the scroll position turns them
    // into client coordinates of the preview control.
    QPoint TileCentre(int Index) const
    {
        return mTab->TextureLayout().Rects[Index].center() - QPoint(0, mTab->ScrollPosition());
    }

    // Delta becomes the vertical angle delta: negative values scroll down. The event goes
    // synchronously to the preview control at (20, 20).
    void Wheel(int Delta)
    {
        QWheelEvent event(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(mTab->PreviewControl(), &event);
    }
};

TEST_F(TQNTextureGalleryTabTest, ListsFilterAndLoadTheVisibleTiles)
{
    EXPECT_EQ(mTab->PackageCombo()->count(), 2); // Every, Previews
    EXPECT_TRUE(mTab->PackageCombo()->isEnabled());
    EXPECT_EQ(mTab->CurrentTexturePackage(), "Every"); // the first when none was selected
    EXPECT_TRUE(mTab->IsAllTextureGroupSelected());
    QStringList groups;
    for (int i = 0; i < mTab->GroupCombo()->count(); ++i)
        groups.append(mTab->GroupCombo()->itemText(i));
    EXPECT_EQ(groups, (QStringList{"<ALL>", "<Root>", "UI", "UI.Icons"}));

    // Index 3 is UI.Icons in the group list checked above.
    mTab->GroupCombo()->setCurrentIndex(3);
    EXPECT_EQ(FilteredNames(), QStringList{"Tex8"});
    mTab->GroupCombo()->setCurrentIndex(1); // <Root>: the ungrouped ones only
    EXPECT_FALSE(FilteredNames().contains("Tex8"));
    EXPECT_FALSE(FilteredNames().contains("TexDXT1"));

    SelectPackage("Previews");
    // The six Previews textures are listed in name order.
    EXPECT_EQ(FilteredNames(), (QStringList{"Flame", "Frost", "Glass", "Puddle", "Ripples", "Src"}));
    ASSERT_TRUE(WaitUntilIdle());
    // The group chosen in Every (<Root>) stays chosen where it exists.
    const QString status = mBrowser.StatusLabel(1)->text();
    EXPECT_EQ(status, "Previews  |  <Root>  |  6 texture(s)  |  6 loaded");
    // Procedural textures are animated in the hint.
    EXPECT_TRUE(mTab->BuildTextureHintText(0).contains("Status: Animated"));
    EXPECT_TRUE(mTab->BuildTextureHintText(5).contains("Status: Loaded"));
    // Index 6 is past the six filtered items, so the hint is empty.
    EXPECT_TRUE(mTab->BuildTextureHintText(6).isEmpty());

    // The package and group stay selected when items are published again.
    mTab->GroupCombo()->setCurrentIndex(mTab->GroupCombo()->findText("<ALL>"));
    // Rebuilding the package list keeps the current package selected.
    mTab->RebuildTexturePackageList();
    EXPECT_EQ(mTab->CurrentTexturePackage(), "Previews");
}

TEST_F(TQNTextureGalleryTabTest, ClicksHintsWheelAndTheContextMenuHook)
{
    SelectPackage("Previews");
    mTab->ScaleCombo()->setCurrentIndex(tdmTiled512); // taller than the view: the wheel has room
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(mTab->ScrollPosition(), 0);
    const int range = mTab->TextureContentHeight();
    // The content is at least 200 pixels taller than the view, so the wheel steps below are not
    // clamped by the range.
    ASSERT_GT(range, mTab->PreviewControl()->height() + 200);

    QTest::mouseClick(mTab->PreviewControl(), Qt::LeftButton, Qt::NoModifier, TileCentre(1));
    EXPECT_EQ(mTab->SelectedTextureIndex(), 1);
    EXPECT_EQ(mTab->SelectedTextureItem()->ObjectName, "Frost");
    EXPECT_TRUE(mBrowser.StatusLabel(1)->text().contains("  |  Selected: Frost ("))
        << mBrowser.StatusLabel(1)->text().toStdString();
    QTest::mouseClick(mTab->PreviewControl(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2)); // the gap keeps it
    EXPECT_EQ(mTab->SelectedTextureIndex(), 1);

    QTest::mouseMove(mTab->PreviewControl(), TileCentre(0));
    EXPECT_TRUE(mTab->TextureHintText().startsWith("Name: Flame\r\n"));

    Wheel(-120);
    // One notch of -120 moves 144 pixels down.
    EXPECT_EQ(mTab->ScrollPosition(), 144);
    EXPECT_TRUE(mTab->TextureHintText().isEmpty()); // scrolling clears the hint
    Wheel(-1);
    // A delta of -1 still moves a whole pixel, from 144 to 145.
    EXPECT_EQ(mTab->ScrollPosition(), 145);
    Wheel(1200);
    // A large upward delta is clamped at the top, 0.
    EXPECT_EQ(mTab->ScrollPosition(), 0);

    QWidget* menuControl = nullptr;
    mTab->SetOnTileContextMenu([&](QWidget* AControl, const QPoint&) { menuControl = AControl; });
    QTest::mouseClick(mTab->PreviewControl(), Qt::RightButton, Qt::NoModifier, TileCentre(0));
    // A right click on a tile calls the hook with the preview control and also selects that tile.
    EXPECT_EQ(menuControl, static_cast<QWidget*>(mTab->PreviewControl()));
    EXPECT_EQ(mTab->SelectedTextureItem()->ObjectName, "Flame");
    menuControl = nullptr;
    QTest::mouseClick(mTab->PreviewControl(), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(menuControl, nullptr); // no tile, no menu

    // A new display mode goes back to the top with no hint.
    Wheel(-120);
    mTab->ScaleCombo()->setCurrentIndex(tdmTiled256);
    // Changing the display mode resets the scroll to the top.
    EXPECT_EQ(mTab->ScrollPosition(), 0);
}

TEST_F(TQNTextureGalleryTabTest, SelectionHookScrollsTheTileIntoView)
{
    mTab->ScaleCombo()->setCurrentIndex(tdmTiled512);
    const TQNGameFontListItem* src = nullptr;
    for (const TQNGameFontListItem& item : mBrowser.TextureItems())
        if (item.ObjectName == "Src")
            src = &item;
    ASSERT_NE(src, nullptr);
    // Selecting an item from another package switches the package and group combos to show it.
    ASSERT_TRUE(mTab->SelectTextureItem(src));
    EXPECT_EQ(mTab->CurrentTexturePackage(), "Previews");
    EXPECT_EQ(mTab->GroupCombo()->currentText(), "<Root>");
    EXPECT_EQ(mTab->SelectedTextureItem(), src);
    const QRect tile = mTab->TextureLayout().Rects[mTab->SelectedTextureIndex()];
    // Below the view: scrolled until its bottom edge is the view's.
    EXPECT_EQ(mTab->ScrollPosition() + mTab->PreviewControl()->height(), QNRectBottom(tile));

    // The copy holds equal fields at another address and is rejected, so items are matched by
    // identity, not by content.
    TQNGameFontListItem stranger = *src;
    EXPECT_FALSE(mTab->SelectTextureItem(&stranger)); // not one of the browser's items
    stranger.PackageName = "Nowhere";
    EXPECT_FALSE(mTab->SelectTextureItem(&stranger));
}

TEST_F(TQNTextureGalleryTabTest, BrowserSelectsIntoViewAndTheTileMenuNamesIt)
{
    EXPECT_EQ(mTab->GalleryControl(), static_cast<QWidget*>(mTab->PreviewControl()));
    mTab->ScaleCombo()->setCurrentIndex(tdmTiled512);
    int index = -1;
    // Resolves a "Package.Object" name to an index in the browser's TextureItems.
    ASSERT_TRUE(mBrowser.TryResolveTextureItem("Previews.Src", index));
    ASSERT_TRUE(mBrowser.SelectTextureItem(index));
    EXPECT_EQ(mTab->SelectedTextureItem(), &mBrowser.TextureItems()[index]);
    const QRect tile = mTab->TextureLayout().Rects[mTab->SelectedTextureIndex()];
    EXPECT_GT(mTab->ScrollPosition(), 0);
    EXPECT_EQ(mTab->ScrollPosition() + mTab->PreviewControl()->height(), QNRectBottom(tile));
    // An index one past the end is refused.
    EXPECT_FALSE(mBrowser.SelectTextureItem(int(mBrowser.TextureItems().size())));

    // Right-click on another tile: it is selected and the resource menu opens for it.
    QTest::mouseClick(mTab->PreviewControl(), Qt::RightButton, Qt::NoModifier,
                      TileCentre(mTab->SelectedTextureIndex() - 1));
    TQNGameResourceContextMenu* menu = mBrowser.ResourceContextMenu();
    EXPECT_TRUE(menu->Menu()->isVisible());
    EXPECT_EQ(menu->ResolvedResourceKind(), grkTexture);
    // The menu resolves the clicked tile, the one before Src in the layout, to a texture
    // reference.
    EXPECT_EQ(menu->ResolvedResourceReference(), "Texture'Previews.Ripples'");
    menu->Menu()->hide();
}

TEST_F(TQNTextureGalleryTabTest, RemovedPackageGivesUnavailableTilesAndMaskedReloads)
{
    SelectPackage("Previews");
    ASSERT_TRUE(WaitUntilIdle());
    // Cache keys take the lower-case "texture'package.name'" form.
    const TQNGameFontTextureCacheItem* before = mBrowser.FindCachedTexture(gftlGallery, "texture'previews.src'");
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(before->TextureInfo.bMasked);

    // Force masked reloads every visible texture in the masked variant.
    mTab->MaskedCheck()->setChecked(true);
    ASSERT_TRUE(WaitUntilIdle());
    const TQNGameFontTextureCacheItem* masked = mBrowser.FindCachedTexture(gftlGallery, "texture'previews.flame'");
    ASSERT_NE(masked, nullptr);
    EXPECT_TRUE(masked->TextureInfo.bMasked);

    // The package file gone after the scan: every tile becomes unavailable, nothing crashes.
    ASSERT_TRUE(QFile::remove(mGame.System() + "/Previews.utx"));
    mLog.clear();
    // Unchecking Masked starts a reload, which now finds no package file.
    mTab->MaskedCheck()->setChecked(false);
    ASSERT_TRUE(WaitUntilIdle());
    // The failed reload leaves no cached textures and counts all six tiles as unavailable.
    EXPECT_EQ(mBrowser.CachedTextureCount(gftlGallery), 0);
    EXPECT_EQ(mBrowser.FailedTextureCount(gftlGallery), 6);
    EXPECT_TRUE(mBrowser.StatusLabel(1)->text().contains("  |  6 unavailable"));
    EXPECT_FALSE(mBrowser.StatusLabel(1)->toolTip().isEmpty());
    EXPECT_TRUE(mTab->BuildTextureHintText(0).contains("Status: Unavailable"));
    ASSERT_FALSE(mLog.isEmpty());
    EXPECT_TRUE(mLog.last().startsWith("Error: Game Font/Texture/Sound Browser resource: Texture "));
    // Failed keys are not asked for again.
    mTab->StartTextureBrowserLoad(true);
    // Every key has already failed, so the load call starts nothing.
    EXPECT_FALSE(mTab->IsTextureBrowserLoading());
}

TEST_F(TQNTextureGalleryTabTest, AnimationAdvancesOnlyOnTheActivePage)
{
    SelectPackage("Previews");
    ASSERT_TRUE(WaitUntilIdle());
    TQNGameFontTextureCacheItem* flame = mBrowser.FindCachedTexture(gftlGallery, "texture'previews.flame'");
    ASSERT_NE(flame, nullptr);
    ASSERT_NE(flame->ProceduralPreview, nullptr);
    EXPECT_FALSE(mTab->UpdateVisibleProceduralTextures(0)); // no time, no frame
    const TQNBitmap32 first = flame->Bitmap;
    bool bAdvanced = false;
    // Up to 20 steps of 0.1 s are tried, because a procedural texture need not change on every
    // step.
    for (int i = 0; i < 20 && !bAdvanced; ++i)
        bAdvanced = mTab->UpdateVisibleProceduralTextures(0.1);
    EXPECT_TRUE(bAdvanced);
    EXPECT_FALSE(flame->Bitmap == first);

    // On another page the timer lets time stand still.
    mBrowser.Pages()->setCurrentIndex(0);
    const TQNBitmap32 still = flame->Bitmap;
    QTest::qWait(120);
    // Even after 120 ms and a manual tick, the bitmap is unchanged while page 0 is showing.
    mTab->TextureViewportTick();
    EXPECT_TRUE(flame->Bitmap == still);
}

TEST_F(TQNTextureGalleryTabTest, ClearingEmptiesListsAndGallery)
{
    SelectPackage("Previews");
    ASSERT_TRUE(WaitUntilIdle());
    mBrowser.ClearTextureItems();
    EXPECT_EQ(mTab->PackageCombo()->count(), 0);
    EXPECT_FALSE(mTab->PackageCombo()->isEnabled());
    EXPECT_FALSE(mTab->GroupCombo()->isEnabled());
    EXPECT_TRUE(mTab->FilteredTextureItems().isEmpty());
    // The decoded textures stay in the browser's cache until a rescan.
    EXPECT_GT(mBrowser.CachedTextureCount(gftlGallery), 0);
    // With no items there are no tile rectangles, so no point hits a tile.
    EXPECT_EQ(mTab->TextureIndexAtClientPoint(20, 20), -1);
    EXPECT_EQ(mTab->SelectedTextureItem(), nullptr);
}

} // namespace
