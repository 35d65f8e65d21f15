/*
 * Tests the texture gallery helpers with small hand-built inputs and exact expected values:
 * display-mode tables and tile image sizes, package and group lists and filtered order, the
 * row-wrapping layout with its band and hit queries, wheel scrolling, tile sub-rectangles, and the
 * detail, hint and status texts. The geometry numbers show the layout rules. Margins and gaps are
 * 8, and a tile is its image plus 16 in width and plus 72 in height. Those 72 are 8 above the
 * image, 8 below it, and a 56-high label band.
 */
#include "QNTextureGalleryLayout.h"
#include "QNUnrealTextureData.h"
#include "ScanTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds a list item whose Reference joins package, optional group and name with dots, e.g.
// ("Pkg", "Grp", "Lava") gives Texture'Pkg.Grp.Lava' and ("P", "", "Wide") gives Texture'P.Wide'.
TQNGameFontListItem Item(const QString& Package, const QString& Group, const QString& Name, int Width = 64,
                         int Height = 64, const QString& Class = QStringLiteral("Texture"))
{
    TQNGameFontListItem item;
    item.PackageName = Package;
    item.GroupName = Group;
    item.ObjectName = Name;
    // An empty group adds nothing, so no doubled dot appears.
    item.Reference = QStringLiteral("Texture'%1.%2%3'").arg(Package, Group.isEmpty() ? QString() : Group + ".", Name);
    item.TextureClassName = Class;
    item.TextureFormat = 0; // P8
    item.Width = Width;
    item.Height = Height;
    return item;
}

TEST(QNTextureGalleryLayoutTest, DisplayModesAndTileImageSizes)
{
    EXPECT_EQ(QNTextureDisplayModeTexts().size(), 8);
    EXPECT_EQ(QNTextureDisplayModeTexts()[3], "Tiled 32 x 32");
    // Both out-of-range indices, -1 and 8, fall back to tdmTiled128.
    EXPECT_EQ(QNTextureDisplayModeFromIndex(-1), tdmTiled128); // no selection
    EXPECT_EQ(QNTextureDisplayModeFromIndex(8), tdmTiled128);
    EXPECT_EQ(QNTextureDisplayModeFromIndex(1), tdmScale100);
    EXPECT_FALSE(QNTextureDisplayModeIsTiled(tdmScale200));
    EXPECT_TRUE(QNTextureDisplayModeIsTiled(tdmTiled32));

    // The shapes probe the scaling: wide is 256 x 32 and thin is 1 x 3. Unknown has non-positive
    // sizes, so it is treated as 64 x 64, and a null item gives 128 at 200%.
    const TQNGameFontListItem wide = Item("P", "", "Wide", 256, 32);
    const TQNGameFontListItem thin = Item("P", "", "Thin", 1, 3);
    const TQNGameFontListItem unknown = Item("P", "", "Unknown", 0, -4);
    const struct {
        TQNTextureDisplayMode Mode;
        const TQNGameFontListItem* Item;
        QSize Expected;
    } cases[] = {
        {tdmTiled64, &wide, {64, 64}}, // stretched to the square whatever the shape
        {tdmTiled512, &thin, {512, 512}},   {tdmScale100, &wide, {256, 32}},
        {tdmScale200, &wide, {512, 64}},    {tdmScale50, &thin, {1, 2}}, // never 0; 1.5 rounds to 2
        {tdmScale50, &unknown, {32, 32}},                                // unknown sizes count as 64
        {tdmScale200, nullptr, {128, 128}},
    };
    for (const auto& c : cases) {
        // The mode doubles as an index into the eight mode texts, so each failure is labelled with
        // its mode name.
        SCOPED_TRACE(QNTextureDisplayModeTexts()[c.Mode].toStdString());
        EXPECT_EQ(QNTextureDisplaySize(c.Mode, c.Item), c.Expected);
    }
}

TEST(QNTextureGalleryLayoutTest, PackagesGroupsAndFilteredOrder)
{
    // Indices used below: 0 Zeta/Walls/b, 1 alpha/Floors/x, 2 Alpha/-/Root2, 3 Alpha/floors/y, 4
    // Alpha/-/root1, 5 Zeta/Walls/A, 6 no package.
    const QList<TQNGameFontListItem> items{
        Item("Zeta", "Walls", "b"),   Item("alpha", "Floors", "x"), Item("Alpha", "", "Root2"),
        Item("Alpha", "floors", "y"), Item("Alpha", "", "root1"),   Item("Zeta", "Walls", "A"),
        Item("", "", "NoPackage"),
    };
    // Package names match ignoring case and the nameless item 6 is left out, so alpha and Alpha
    // give one entry.
    EXPECT_EQ(QNTexturePackageNames(items), (QStringList{"alpha", "Zeta"}));
    // Ungrouped textures give <Root>; groups are distinct regardless of case.
    EXPECT_EQ(QNTextureGroupItems(items, "ALPHA"), (QStringList{"<ALL>", "<Root>", "Floors"}));
    // All in groups: no <Root>.
    EXPECT_EQ(QNTextureGroupItems(items, "Zeta"), (QStringList{"<ALL>", "Walls"}));
    // An empty package name still lists <Root>, because the nameless item is ungrouped.
    EXPECT_EQ(QNTextureGroupItems(items, ""), (QStringList{"<Root>"}));

    // Package and group match ignoring case, and names sort ignoring case, so root1 (4) comes
    // before Root2 (2).
    EXPECT_EQ(QNFilterTextureItems(items, "alpha", "", false), (QList<int>{4, 2})); // <Root>: ungrouped only
    EXPECT_EQ(QNFilterTextureItems(items, "Alpha", "FLOORS", false), (QList<int>{1, 3}));
    // With <ALL>, ungrouped items (4, 2) come before the floors group (1, 3).
    EXPECT_EQ(QNFilterTextureItems(items, "Alpha", "<ALL>", true), (QList<int>{4, 2, 1, 3}));
    EXPECT_EQ(QNFilterTextureItems(items, "zeta", "<ALL>", true), (QList<int>{5, 0})); // "A" before "b"

    // The remembered entry stays selected; else the preferred one, else the first.
    EXPECT_EQ(QNTextureListSelection({"<ALL>", "<Root>", "G"}, "G", "<ALL>"), 2);
    // "Gone" is absent, so the preferred "<ALL>" at index 0 is chosen.
    EXPECT_EQ(QNTextureListSelection({"<ALL>", "<Root>", "G"}, "Gone", "<ALL>"), 0);
    // Neither name is present, so the first entry is taken.
    EXPECT_EQ(QNTextureListSelection({"<Root>", "G"}, "Gone", "<ALL>"), 0);
    EXPECT_EQ(QNTextureListSelection({}, "G"), -1);
}

TEST(QNTextureGalleryLayoutTest, LayoutWrapsRowsAndKeepsOneTilePerRowWhenNarrow)
{
    TQNTextureGalleryLayout layout;
    // Tiles 48 + 16 = 64 wide: 8 + 64 + 8 + 64 = 144 fits a right limit of 160 - 8; the third wraps.
    layout.Rebuild({{48, 8}, {48, 40}, {48, 8}}, 160, 100, 4);
    ASSERT_EQ(layout.Rects.size(), 3);
    EXPECT_EQ(layout.Rects[0], QRect(8, 8, 64, 80));
    EXPECT_EQ(layout.Rects[1], QRect(80, 8, 64, 112));
    EXPECT_EQ(layout.Rects[2], QRect(8, 8 + 112 + 8, 64, 80)); // below the taller tile of the row
    EXPECT_EQ(layout.ContentHeight, 128 + 80 + 8);
    // A rebuild is needed when the count, width or last argument differs from the last Rebuild, or
    // after Invalidate.
    EXPECT_FALSE(layout.NeedsRebuild(3, 160, 4));
    EXPECT_TRUE(layout.NeedsRebuild(3, 161, 4));
    EXPECT_TRUE(layout.NeedsRebuild(3, 160, 5));
    EXPECT_TRUE(layout.NeedsRebuild(2, 160, 4));
    layout.Invalidate();
    EXPECT_TRUE(layout.NeedsRebuild(3, 160, 4));

    // Narrower than one tile: one tile per row, each placed anyway.
    layout.Rebuild({{512, 512}, {512, 512}}, 50, 1000, 7);
    EXPECT_EQ(layout.Rects[0].topLeft(), QPoint(8, 8));
    EXPECT_EQ(layout.Rects[1].topLeft(), QPoint(8, 8 + 584 + 8));
    // The content is never shorter than the client.
    layout.Rebuild({{8, 8}}, 500, 700, 3);
    EXPECT_EQ(layout.ContentHeight, 700);
    layout.Rebuild({}, 500, 300, 3);
    EXPECT_TRUE(layout.Rects.isEmpty());
    EXPECT_EQ(layout.ContentHeight, 300);
}

TEST(QNTextureGalleryLayoutTest, VisibleBandHitTestAndLoadBand)
{
    TQNTextureGalleryLayout layout;
    // Row 1: a short tile (8..88) and a tall one (8..120); row 2 from 128.
    layout.Rebuild({{48, 8}, {48, 40}, {48, 8}, {48, 8}}, 160, 100, 4);
    EXPECT_EQ(layout.Band(0, 10), (QList<int>{0, 1}));
    // The short tile ends above 100 while its tall neighbour still reaches it.
    EXPECT_EQ(layout.Band(100, 130), (QList<int>{1, 2, 3}));
    EXPECT_EQ(layout.Band(88, 88), (QList<int>{0, 1})); // bottom == top of band still counts
    EXPECT_TRUE(layout.Band(500, 600).isEmpty());

    // Hits use half-open rectangles, so tile 0 covers x 8..71 and y 8..87.
    EXPECT_EQ(layout.IndexAt(8, 8), 0);
    EXPECT_EQ(layout.IndexAt(71, 87), 0);
    EXPECT_EQ(layout.IndexAt(72, 50), -1); // right edge excluded, in the gap
    EXPECT_EQ(layout.IndexAt(20, 88), -1); // bottom edge excluded
    EXPECT_EQ(layout.IndexAt(100, 100), 1);
    // Tile 3 sits at x 80 in row two, which starts at y 128.
    EXPECT_EQ(layout.IndexAt(80, 130), 3);
    EXPECT_EQ(layout.IndexAt(2, 2), -1);
    EXPECT_EQ(layout.IndexAt(20, 5000), -1);

    int top = 0;
    int bottom = 0;
    // The band reaches half the client height, at least 48, beyond each edge. So 1000 - 200 = 800
    // and 1000 + 400 + 200 = 1600.
    QNTextureLoadBand(1000, 400, top, bottom); // half the height
    EXPECT_EQ(top, 800);
    EXPECT_EQ(bottom, 1600);
    QNTextureLoadBand(10, 50, top, bottom); // at least 48, never above the content top
    // 10 - 48 is negative, so the top is held at 0.
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 10 + 50 + 48);
}

TEST(QNTextureGalleryLayoutTest, WheelArithmetic)
{
    // Each wheel unit moves 1.2 pixels against the delta's sign, rounded. The result is held in 0
    // .. max(0, range - client), e.g. 500 + 120 * 1.2 = 644, and 1590 + 144 = 1734 is cut to 2000
    // - 400 = 1600.
    const struct {
        int Position, Delta, Range, Client, Expected;
    } cases[] = {
        {500, -120, 2000, 400, 644}, // a notch down scrolls 144
        {500, 120, 2000, 400, 356},    {500, -240, 2000, 400, 788},
        {500, -1, 2000, 400, 501},                                 // one unit of a fine wheel: 1.2 rounds to 1
        {500, 1, 2000, 400, 499},      {500, -60, 2000, 400, 572}, // half a notch
        {1590, -120, 2000, 400, 1600},                             // never past range less client height
        {50, 120, 2000, 400, 0},       {0, -120, 300, 400, 0},     // content shorter than the client
        {500, 0, 2000, 400, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Position << " " << c.Delta);
        EXPECT_EQ(QNTextureWheelScrollPosition(c.Position, c.Delta, c.Range, c.Client), c.Expected);
    }
}

TEST(QNTextureGalleryLayoutTest, TileGeometry)
{
    // The image is inset 8 from the tile's top left, and the label band is the bottom 56 of the
    // tile. The text lines are inset 4 on each side: name 246..264, class 263..282 and details
    // 281..298, so adjacent lines overlap by one pixel.
    const TQNTextureTileGeometry g = QNTextureTileGeometry(QRect(8, 100, 144, 200), QSize(128, 128));
    EXPECT_EQ(g.Image, QRect(16, 108, 128, 128));
    EXPECT_EQ(g.LabelBand, QRect(8, 244, 144, 56));
    EXPECT_EQ(g.NameLine, QRect(12, 246, 136, 18));
    EXPECT_EQ(g.ClassLine, QRect(12, 263, 136, 19));
    EXPECT_EQ(g.DetailsLine, QRect(12, 281, 136, 17));
}

TEST(QNTextureGalleryLayoutTest, DetailsHintAndStatusTexts)
{
    // The padded class name shows that the hint trims it to "FireTexture".
    TQNGameFontListItem item = Item("Pkg", "Grp", "Lava", 64, 32, "  FireTexture ");
    const QString p8 = UnrealTextureFormatName(0);
    // A loaded texture reports its bitmap size, 128 x 16, rather than the item's 64 x 32. The
    // other states use the item's size.
    EXPECT_EQ(QNTextureDetailsText(item, ttsLoaded, QSize(128, 16)), "128 x 16 | " + p8);
    EXPECT_EQ(QNTextureDetailsText(item, ttsAnimated, QSize(64, 32)), "64 x 32 | " + p8 + " | animated");
    EXPECT_EQ(QNTextureDetailsText(item, ttsUnavailable, {}), "64 x 32 | " + p8 + " | unavailable");
    EXPECT_EQ(QNTextureDetailsText(item, ttsLoading, {}), "64 x 32 | " + p8 + " | loading");
    EXPECT_EQ(QNTextureHintText(item, ttsAnimated),
              "Name: Lava\r\nClass: FireTexture\r\nSize: 64 x 32\r\nFormat: " + p8 +
                  "\r\nStatus: Animated\r\nReference: Texture'Pkg.Grp.Lava'");
    // A zero width drops the size from the details and gives "Size: Unknown". A blank class falls
    // back to "Texture".
    item.Width = 0;
    item.TextureClassName = " ";
    EXPECT_EQ(QNTextureDetailsText(item, ttsUnavailable, {}), p8 + " | unavailable");
    EXPECT_EQ(QNTextureDetailsText(item, ttsLoading, {}), p8 + " | loading");
    const QStringList lines = QNTextureHintText(item, ttsUnavailable).split("\r\n");
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], "Class: Texture");
    EXPECT_EQ(lines[2], "Size: Unknown");
    EXPECT_EQ(lines[4], "Status: Unavailable");
    EXPECT_EQ(QNTextureHintText(item, ttsLoaded).split("\r\n")[4], "Status: Loaded");
    EXPECT_EQ(QNTextureHintText(item, ttsLoading).split("\r\n")[4], "Status: Loading");

    TQNTextureStatusFacts facts;
    // The scan flag outranks the rest, and items without a package ask for a selection.
    EXPECT_EQ(QNTextureStatusText(facts), "No serialized game textures are available.");
    facts.bScanActive = true;
    EXPECT_EQ(QNTextureStatusText(facts), "Scanning Unreal packages for serialized textures...");
    facts.bHasItems = true;
    EXPECT_EQ(QNTextureStatusText(facts), "Select a package.");
    facts.PackageName = "Pkg";
    facts.FilteredCount = 3;
    // An empty group name is shown as <Root>.
    EXPECT_EQ(QNTextureStatusText(facts), "Pkg  |  <Root>  |  3 texture(s)");
    facts.GroupName = "<ALL>";
    facts.LoadedCount = 2;
    facts.UnavailableCount = 1;
    facts.bLoading = true;
    const TQNGameFontListItem lava = Item("Pkg", "Grp", "Lava", 64, 32, "FireTexture");
    facts.SelectedItem = &lava;
    facts.SelectedStatus = ttsLoaded;
    facts.SelectedBitmapSize = QSize(16, 8);
    // Loaded and unavailable counts, the loading note and the selection appear only when non-zero,
    // set or present.
    EXPECT_EQ(QNTextureStatusText(facts), "Pkg  |  <ALL>  |  3 texture(s)  |  2 loaded  |  1 unavailable  |  Loading "
                                          "visible textures...  |  Selected: Lava (16 x 8, FireTexture, " +
                                              p8 + ")");
    facts.bLoading = false;
    facts.LoadedCount = facts.UnavailableCount = 0;
    facts.SelectedStatus = ttsUnavailable;
    // An unavailable selection shows only "(unavailable)", and a loading one shows only its name.
    EXPECT_EQ(QNTextureStatusText(facts), "Pkg  |  <ALL>  |  3 texture(s)  |  Selected: Lava (unavailable)");
    facts.SelectedStatus = ttsLoading;
    EXPECT_EQ(QNTextureStatusText(facts), "Pkg  |  <ALL>  |  3 texture(s)  |  Selected: Lava");

    // The first flag wins whatever the others are. Otherwise the second and third together mean an
    // empty group, and the second alone asks for a package.
    EXPECT_EQ(QNTextureGalleryMessage(true, true, true), "Scanning Unreal packages for textures...");
    EXPECT_EQ(QNTextureGalleryMessage(false, true, true), "No textures were found in the selected group.");
    EXPECT_EQ(QNTextureGalleryMessage(false, true, false), "Select a package.");
    EXPECT_EQ(QNTextureGalleryMessage(false, false, false), "No serialized game textures were found.");
}

} // namespace
