// The classic menu look, checked on what it paints: items are drawn into images and the test
// reads back where the gutter, the text, the frames and the glyphs landed.
#include "ClassicMenuPainter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <functional>
#include <memory>
#include <vector>

namespace {

using TPixelTest = std::function<bool(const QColor&)>;

// Text, ticks, dots and arrows; every background of the look is lighter.
bool IsInk(const QColor& Color)
{
    // qGray weighs red, green and blue 11:16:5 over 32: the navy selection frame (10, 36, 106)
    // gives 38 and counts as ink, the icon colour gives 192 and does not.
    return qGray(Color.rgb()) < 100;
}

QStyleOptionMenuItem MenuItem(const QString& Text,
                              QStyleOptionMenuItem::MenuItemType Type = QStyleOptionMenuItem::Normal)
{
    // Enabled, not checkable and Normal unless given otherwise; DrawItem sets the rect later.
    QStyleOptionMenuItem option;
    option.text = Text;
    option.menuItemType = Type;
    option.state = QStyle::State_Enabled;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    return option;
}

QStyleOptionMenuItem Checked(const QString& Text, QStyleOptionMenuItem::CheckType Type)
{
    QStyleOptionMenuItem option = MenuItem(Text);
    option.checkType = Type;
    // checked must be set as well as checkType for a tick or dot to be drawn.
    option.checked = true;
    return option;
}

// Lighter than ink, so an icon is never taken for a tick.
const QColor IconColor(255, 160, 160);

QIcon SolidIcon(int Size, const QColor& Color)
{
    // A one-colour pixmap, so Is(IconColor) finds exactly the painted square.
    QPixmap pixmap(Size, Size);
    pixmap.fill(Color);
    return QIcon(pixmap);
}

// Draws one item into an image on white.
QImage DrawItem(const TClassicMenuPainter& Painter, QStyleOptionMenuItem Option, QSize Size,
                QStyle::ControlElement Element = QStyle::CE_MenuItem)
{
    // White where the style paints nothing.
    QImage image(Size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Option is taken by value, so the caller's copy keeps its own rect.
    Option.rect = QRect(QPoint(0, 0), Size);
    // No widget is passed, so the painter's style draws from the option alone.
    Painter.Style()->drawControl(Element, &Option, &painter, nullptr);
    return image;
}

// The 200 × 22 default is the size the selection test's edge rectangles are written for.
QImage DrawRow(const TClassicMenuPainter& Painter, const QStyleOptionMenuItem& Option, int W = 200, int H = 22)
{
    return DrawItem(Painter, Option, {W, H});
}

// An item drawn at the size the painter measures for it.
QImage DrawMeasured(const TClassicMenuPainter& Painter, const QStyleOptionMenuItem& Option, bool bTopLevel = false)
{
    // bTopLevel picks both the measurement and the bar element, so a bar item is drawn at its own
    // measured size.
    return DrawItem(Painter, Option, Painter.MeasureItem(Option, bTopLevel),
                    bTopLevel ? QStyle::CE_MenuBarItem : QStyle::CE_MenuItem);
}

// The smallest rectangle of Area holding every pixel that passes Test; null when none does.
QRect Bounds(const QImage& Image, const QRect& Area, const TPixelTest& Test)
{
    // Starts null, and uniting a null rect with another gives the other: pixels (3, 4) and (7, 2)
    // give QRect(3, 2, 5, 3).
    QRect found;
    for (int y = Area.top(); y <= Area.bottom(); ++y) {
        for (int x = Area.left(); x <= Area.right(); ++x) {
            if (Test(Image.pixelColor(x, y)))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

bool HasPixel(const QImage& Image, const QRect& Area, const TPixelTest& Test)
{
    // Bounds is null only when no pixel passed the test.
    return !Bounds(Image, Area, Test).isNull();
}

bool AllPixels(const QImage& Image, const QRect& Area, const TPixelTest& Test)
{
    // True when no pixel fails, and so true on an empty area.
    return !HasPixel(Image, Area, [&](const QColor& c) { return !Test(c); });
}

TPixelTest Is(const QColor& Expected)
{
    // Exact colour equality, fit only for flat fills: a blended edge pixel is never matched.
    return [Expected](const QColor& c) { return c == Expected; };
}

// Where a pop-up row's text area begins: the first column clearly lighter than the gutter
// beside it, read along the row's top line (text never reaches it).
int GutterEnd(const QImage& Row)
{
    // The text area's first column has gray 228 against a gutter that darkens from 208, a rise
    // well over 15; text never reaches the top line, so only that edge rises.
    for (int x = 1; x < Row.width(); ++x) {
        if (qGray(Row.pixel(x, 0)) - qGray(Row.pixel(x - 1, 0)) > 15)
            return x;
    }
    // -1 where no such rise exists, as under a selection whose top line is the frame.
    return -1;
}

// Columns of Area holding ink, as runs [left, right]; gaps narrower than a few pixels (between
// letters, or a word space) stay inside one run.
struct TInkRun {
    int Left;
    int Right;
    // Inclusive ends: the run [3, 5] is 3 pixels wide.
    int Width() const { return Right - Left + 1; }
};

std::vector<TInkRun> InkRuns(const QImage& Image, const QRect& Area)
{
    // Ink within 6 columns of the last run's right edge extends it: with Right 10, ink at 16
    // joins, ink at 17 starts a new run.
    constexpr int LetterGap = 6;
    std::vector<TInkRun> runs;
    for (int x = Area.left(); x <= Area.right(); ++x) {
        // A column counts as ink when any pixel over Area's full height is ink.
        if (!HasPixel(Image, QRect(x, Area.top(), 1, Area.height()), IsInk))
            continue;
        if (!runs.empty() && x - runs.back().Right <= LetterGap)
            runs.back().Right = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

// The ink right of the gutter of a pop-up row.
std::vector<TInkRun> TextRuns(const QImage& Row)
{
    // Starting at the gutter edge keeps a tick or icon from being counted as text.
    const int text = GutterEnd(Row);
    return InkRuns(Row, QRect(text, 0, Row.width() - text, Row.height()));
}

TEST(ClassicMenuPainter, PopupItemsAreMeasuredToShowTheirTextWholeWithEvenMargins)
{
    TClassicMenuPainter painter;
    struct Case {
        const char* Name;
        QStyleOptionMenuItem Option;
        // One run for a caption alone, two when a shortcut or sub-menu arrow follows.
        size_t Runs; // caption, then the shortcut or the sub-menu arrow
    };
    const Case cases[] = {
        {"plain", MenuItem(QStringLiteral("&Open")), 1},
        {"tab shortcut", MenuItem(QStringLiteral("Save\tCtrl+S")), 2},
        {"sub-menu", MenuItem(QStringLiteral("&Recent"), QStyleOptionMenuItem::SubMenu), 2},
        {"checked", Checked(QStringLiteral("Wrap"), QStyleOptionMenuItem::NonExclusive), 1},
        {"default bold", MenuItem(QStringLiteral("Run"), QStyleOptionMenuItem::DefaultItem), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage row = DrawMeasured(painter, c.Option);
        const QSize size = row.size();
        // The same item with room to spare: what the measured row must show unclipped.
        const QImage roomy = DrawRow(painter, c.Option, size.width() + 200, size.height());
        const std::vector<TInkRun> runs = TextRuns(row);
        const std::vector<TInkRun> roomyRuns = TextRuns(roomy);
        ASSERT_EQ(runs.size(), c.Runs);
        ASSERT_EQ(roomyRuns.size(), c.Runs);
        EXPECT_EQ(runs[0].Left, roomyRuns[0].Left);
        // Same left edge and width: the caption is neither shifted nor clipped.
        EXPECT_EQ(runs[0].Width(), roomyRuns[0].Width()) << "caption whole";
        // Left margin from the gutter edge to the caption; right margin from the last ink to the
        // row's last column.
        const int leftMargin = runs[0].Left - GutterEnd(row);
        const int rightMargin = size.width() - 1 - runs.back().Right;
        EXPECT_GE(leftMargin, 4);
        EXPECT_GE(rightMargin, 3);
        if (c.Runs == 1)
            EXPECT_NEAR(rightMargin, leftMargin, 3) << "no room wasted after the caption";
        else
            EXPECT_EQ(runs[1].Width(), roomyRuns[1].Width()) << "shortcut or arrow whole";
        const QRect ink = Bounds(row, QRect(QPoint(0, 0), size), IsInk);
        EXPECT_GE(ink.top(), 2) << "room above the text";
        // bottom <= height - 3 leaves at least the last two rows clear, matching the two at the
        // top.
        EXPECT_LE(ink.bottom(), size.height() - 3) << "room below the text";
        if (c.Option.text == QLatin1String("&Open")) {
            // Only &Open is checked against twice its own ink height.
            EXPECT_LE(size.height(), 2 * ink.height()) << "no taller than twice the caption's capitals and descender";
        }
    }

    const QSize open = painter.MeasureItem(MenuItem(QStringLiteral("&Open")), false);
    const QSize plainSave = painter.MeasureItem(MenuItem(QStringLiteral("Save")), false);
    const QSize plainRecent = painter.MeasureItem(MenuItem(QStringLiteral("&Recent")), false);
    // The mnemonic ampersand and caption length leave the height alone.
    for (const QSize& size : {plainSave, plainRecent})
        EXPECT_EQ(size.height(), open.height()) << "rows of one font are equally high";

    // The shortcut sits apart from the caption and ends where a plain caption would.
    const QImage save = DrawMeasured(painter, MenuItem(QStringLiteral("Save\tCtrl+S")));
    const std::vector<TInkRun> saveRuns = TextRuns(save);
    const std::vector<TInkRun> plainSaveRuns = TextRuns(DrawMeasured(painter, MenuItem(QStringLiteral("Save"))));
    // The gap between caption and shortcut must exceed twice the caption's left margin.
    EXPECT_GT(saveRuns[1].Left - saveRuns[0].Right, 2 * (saveRuns[0].Left - GutterEnd(save))) << "a clear gap";
    // The shortcut ends within 2 pixels of where the plain caption ends relative to the right
    // edge.
    EXPECT_NEAR(save.width() - saveRuns[1].Right, plainSave.width() - plainSaveRuns[0].Right, 2);

    // The sub-menu arrow gets room of its own beyond where the plain caption's margin ends.
    const QImage recent = DrawMeasured(painter, MenuItem(QStringLiteral("&Recent"), QStyleOptionMenuItem::SubMenu));
    EXPECT_GT(recent.width(), plainRecent.width());
    // The arrow starts at or past the whole width of the plain row.
    EXPECT_GE(TextRuns(recent)[1].Left, plainRecent.width());

    // A check mark lives in the gutter: the item is no wider than without it.
    const QStyleOptionMenuItem wrap = Checked(QStringLiteral("Wrap"), QStyleOptionMenuItem::NonExclusive);
    // Checked and plain items measure exactly the same.
    EXPECT_EQ(painter.MeasureItem(wrap, false), painter.MeasureItem(MenuItem(QStringLiteral("Wrap")), false));

    // The default item is measured in bold: wider ink than the same caption in regular weight.
    const QStyleOptionMenuItem run = MenuItem(QStringLiteral("Run"));
    EXPECT_GT(
        TextRuns(DrawMeasured(painter, MenuItem(QStringLiteral("Run"), QStyleOptionMenuItem::DefaultItem)))[0].Width(),
        TextRuns(DrawMeasured(painter, run))[0].Width());
    // Both the drawn ink and the measured width grow with the bold weight.
    EXPECT_GT(painter.MeasureItem(MenuItem(QStringLiteral("Run"), QStyleOptionMenuItem::DefaultItem), false).width(),
              painter.MeasureItem(run, false).width());
}

TEST(ClassicMenuPainter, APopupSeparatorIsAThinRowWithABandFromTheGutterOn)
{
    TClassicMenuPainter painter;
    // The band's first line colour, gray 166, so not ink.
    const QColor bandStart(169, 166, 160);
    const QStyleOptionMenuItem separator = MenuItem(QString(), QStyleOptionMenuItem::Separator);
    const QSize size = painter.MeasureItem(separator, false);
    // 8 rows with a 2-row band at rows 3 and 4, 3 rows either side.
    EXPECT_EQ(size.height(), 8);
    EXPECT_LT(size.width(), painter.MeasureItem(MenuItem(QStringLiteral("W")), false).width())
        << "a separator asks for no width of its own";

    const QImage text = DrawRow(painter, MenuItem(QStringLiteral("Open")));
    // Drawn at the measured height and the default width of 200.
    const QImage band = DrawRow(painter, separator, 200, size.height());
    const int gutterEnd = GutterEnd(text);
    const QRect drawn = Bounds(band, band.rect(), Is(bandStart));
    // Compared with a text row's gutter edge, so band and gutter share one boundary.
    EXPECT_EQ(drawn.left(), gutterEnd) << "the band starts where the gutter ends";
    EXPECT_EQ(drawn.top(), 3) << "a 2-pixel band in the middle";
    EXPECT_EQ(drawn.height(), 2);
    // Column by column, row 3 of the separator matches row 0 of a text row, so the gutter gradient
    // continues through the band unchanged.
    for (int x = 0; x < gutterEnd; ++x)
        EXPECT_EQ(band.pixelColor(x, 3), text.pixelColor(x, 0)) << "the gutter goes on through the band";
    // At x = 100 the band row is darker than the row above it.
    EXPECT_LT(qGray(band.pixel(100, 3)), qGray(band.pixel(100, 0))) << "the band runs on to the right";

    // A caption of a dash is drawn as a separator.
    const QStyleOptionMenuItem dash = MenuItem(QStringLiteral("  -  "));
    // Spaces around a lone dash are ignored: same size and identical pixels as the separator.
    EXPECT_EQ(painter.MeasureItem(dash, false), size);
    EXPECT_EQ(DrawRow(painter, dash, 200, size.height()), band);
}

TEST(ClassicMenuPainter, AGlyphTallerThanTheTextMakesTheRowTaller)
{
    TClassicMenuPainter painter;
    QStyleOptionMenuItem big = MenuItem(QStringLiteral("Big"));
    big.icon = SolidIcon(32, IconColor);
    const QSize size = painter.MeasureItem(big, false);
    // A 32-pixel icon makes the row taller than the same caption alone.
    EXPECT_GT(size.height(), painter.MeasureItem(MenuItem(QStringLiteral("Big")), false).height());
    const QImage row = DrawMeasured(painter, big);
    const QRect icon = Bounds(row, row.rect(), Is(IconColor));
    // All 32 icon rows are visible, with at least 2 rows clear above and below.
    EXPECT_EQ(icon.height(), 32) << "the glyph whole, top to bottom";
    EXPECT_GE(icon.top(), 2);
    EXPECT_LE(icon.bottom(), size.height() - 3);
}

TEST(ClassicMenuPainter, GlyphSizesHaveLowerLimits)
{
    TClassicMenuPainter painter;
    // Both glyphs default to 12; settings below the lower limits (2 for the dot, 6 for the tick)
    // clamp to them, while larger values, fractions included, are kept.
    EXPECT_EQ(painter.RadioDotSize(), 12.0);
    EXPECT_EQ(painter.CheckMarkSize(), 12.0);
    painter.SetRadioDotSize(1);
    painter.SetCheckMarkSize(3);
    EXPECT_EQ(painter.RadioDotSize(), 2.0);
    EXPECT_EQ(painter.CheckMarkSize(), 6.0);
    painter.SetRadioDotSize(7.5);
    painter.SetCheckMarkSize(9);
    EXPECT_EQ(painter.RadioDotSize(), 7.5);
    EXPECT_EQ(painter.CheckMarkSize(), 9.0);
}

TEST(ClassicMenuPainter, GlyphsAreDrawnAtTheSetSizes)
{
    const QStyleOptionMenuItem tick = Checked(QStringLiteral("Wrap"), QStyleOptionMenuItem::NonExclusive);
    const QStyleOptionMenuItem radio = Checked(QStringLiteral("Wrap"), QStyleOptionMenuItem::Exclusive);
    // Ink inside the gutter of a default 200 × 22 row.
    auto glyph = [](const TClassicMenuPainter& Painter, const QStyleOptionMenuItem& Option) {
        const QImage row = DrawRow(Painter, Option);
        return Bounds(row, QRect(0, 0, GutterEnd(row), row.height()), IsInk);
    };
    TClassicMenuPainter small;
    small.SetRadioDotSize(6);
    small.SetCheckMarkSize(8);
    TClassicMenuPainter large;
    large.SetRadioDotSize(14);
    large.SetCheckMarkSize(16);
    EXPECT_GT(glyph(large, tick).width(), glyph(small, tick).width());
    EXPECT_GT(glyph(large, radio).width(), glyph(small, radio).width());
    // The dot's drawn width is within 2 pixels of its set size.
    EXPECT_NEAR(glyph(large, radio).width(), 14, 2);

    TClassicMenuPainter tiny;
    tiny.SetCheckMarkSize(1);
    TClassicMenuPainter atLimit;
    atLimit.SetCheckMarkSize(6);
    // A size of 1 clamps to 6, so the whole images are identical.
    EXPECT_EQ(DrawRow(tiny, tick), DrawRow(atLimit, tick)) << "a size below the limit draws at the limit";
}

TEST(ClassicMenuPainter, ApplyTwiceThenRemoveRestoresWhatWasThere)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("&File"));
    QMenu* recent = file->addMenu(QStringLiteral("&Recent"));
    QMenu* own = file->addMenu(QStringLiteral("&Own"));
    // Own gets a Fusion style of its own, which the painter must leave in place.
    std::unique_ptr<QStyle> ownStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    own->setStyle(ownStyle.get());

    TClassicMenuPainter painter;
    EXPECT_FALSE(painter.Applied());
    // Without a menu Apply does nothing and Applied stays false.
    painter.Apply(); // nothing without a menu
    EXPECT_FALSE(painter.Applied());
    // SetMenu applies at once, to the bar and every sub-menu below it.
    painter.SetMenu(&bar);
    EXPECT_TRUE(painter.Applied());
    EXPECT_EQ(bar.style(), painter.Style());
    EXPECT_EQ(file->style(), painter.Style());
    EXPECT_EQ(recent->style(), painter.Style());
    EXPECT_EQ(own->style(), ownStyle.get()) << "a menu styled elsewhere keeps its style";

    // Items added later are styled by the next Apply.
    QMenu* later = file->addMenu(QStringLiteral("&Later"));
    // A menu added after styling keeps its old style until the next Apply.
    EXPECT_NE(later->style(), painter.Style());
    painter.Apply();
    EXPECT_EQ(later->style(), painter.Style());

    painter.Remove();
    EXPECT_FALSE(painter.Applied());
    for (QWidget* menu : {static_cast<QWidget*>(&bar), static_cast<QWidget*>(file), static_cast<QWidget*>(recent),
                          static_cast<QWidget*>(later)}) {
        // Remove puts back the application style and clears WA_SetStyle, as if no style had ever
        // been set.
        EXPECT_EQ(menu->style(), QApplication::style());
        EXPECT_FALSE(menu->testAttribute(Qt::WA_SetStyle));
    }
    EXPECT_EQ(own->style(), ownStyle.get());
    // A second Remove finds nothing to restore.
    painter.Remove(); // twice is harmless
    // ownStyle is destroyed before bar and its menus, so own drops its pointer to that style
    // first.
    own->setStyle(nullptr);
}

TEST(ClassicMenuPainter, AMenuFreedFirstIsForgotten)
{
    auto painter = std::make_unique<TClassicMenuPainter>();
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("One"));
    painter->SetMenu(menu.get());
    menu.reset();
    // Destroying the menu clears the painter's menu pointer and its applied flag.
    EXPECT_EQ(painter->Menu(), nullptr);
    EXPECT_FALSE(painter->Applied());
    // The painter is destroyed after the menu it was given.
    painter.reset(); // no access to the freed menu
}

TEST(ClassicMenuPainter, TheSelectionFillsTheWholeRowInsideANavyFrame)
{
    TClassicMenuPainter painter;
    const QColor navy(10, 36, 106);
    const QColor fill(182, 190, 211);
    QStyleOptionMenuItem option = MenuItem(QStringLiteral("Close"));
    option.state |= QStyle::State_Selected;
    const QImage image = DrawRow(painter, option);
    // The four one-pixel edges of the 200 × 22 row.
    for (const QRect& edge : {QRect(0, 0, 200, 1), QRect(0, 21, 200, 1), QRect(0, 0, 1, 22), QRect(199, 0, 1, 22)})
        EXPECT_TRUE(AllPixels(image, edge, Is(navy))) << edge.x() << "," << edge.y();
    // The interior, 198 × 20, inside the frame.
    const QRect inside(1, 1, 198, 20);
    QStyleOptionMenuItem empty = MenuItem(QString());
    empty.state |= QStyle::State_Selected;
    // A selected row with no caption shows only the fill, gutter included.
    EXPECT_TRUE(AllPixels(DrawRow(painter, empty), inside, Is(fill))) << "gutter to right edge";
    // Every interior pixel that differs from the fill belongs to the caption.
    const QRect text = Bounds(image, inside, [&](const QColor& c) { return c != fill; });
    EXPECT_TRUE(HasPixel(image, text, Is(Qt::black))) << "text stays black on the selection";
    // From the column after the caption to column 198: width 198 - right ends the range exactly at
    // 198.
    EXPECT_TRUE(AllPixels(image, QRect(text.right() + 1, 1, 198 - text.right(), 20), Is(fill)));

    // Not selected: the gutter and the text area in their gradients, lighter from the gutter on.
    const QImage plain = DrawRow(painter, MenuItem(QStringLiteral("Close")));
    const int gutterEnd = GutterEnd(plain);
    // The gutter is 25 pixels wide in an unselected row.
    EXPECT_EQ(gutterEnd, 25) << "the gutter's width";
    EXPECT_GT(text.left(), gutterEnd) << "the selected caption where the plain one is";
    EXPECT_EQ(plain.pixelColor(0, 5), QColor(212, 208, 200)) << "gutter starts in the face colour";
    EXPECT_LT(qGray(plain.pixel(gutterEnd - 1, 5)), qGray(plain.pixel(0, 5))) << "and darkens to its end";
    EXPECT_EQ(plain.pixelColor(gutterEnd, 5), QColor(233, 228, 220)) << "text area starts light";
    // The selected row's top line is the navy frame, so no rise is found.
    EXPECT_EQ(GutterEnd(image), -1) << "no gutter edge under the selection";
}

TEST(ClassicMenuPainter, DisabledTextIsEmbossed)
{
    TClassicMenuPainter painter;
    QStyleOptionMenuItem disabled = MenuItem(QStringLiteral("WWWW"));
    // Clearing State_Enabled makes the item disabled.
    disabled.state = QStyle::State_None;
    const QImage image = DrawRow(painter, disabled);
    // Only the text area, right of the gutter edge.
    const QRect text(GutterEnd(image), 0, 200 - GutterEnd(image), 22);
    const QRect grey = Bounds(image, text, Is(QColor(128, 128, 128)));
    // The text area is painted off-white, so pure white pixels can only come from the emboss.
    const QRect light = Bounds(image, text, Is(QColor(255, 255, 255)));
    ASSERT_FALSE(grey.isNull());
    ASSERT_FALSE(light.isNull());
    // The white copy's top-left is offset by exactly (1, 1) from the grey one.
    EXPECT_EQ(light.topLeft(), grey.topLeft() + QPoint(1, 1)) << "a white copy one pixel right and down";
    // Grey 128 is not ink, so any ink would mean text drawn in the enabled colour.
    EXPECT_FALSE(HasPixel(image, text, IsInk)) << "no text in the enabled colour";
}

TEST(ClassicMenuPainter, AnIconWinsOverTheTickAndGlyphsSitInTheGutterCentre)
{
    TClassicMenuPainter painter;
    const QStyleOptionMenuItem ticked = Checked(QStringLiteral("Wrap"), QStyleOptionMenuItem::NonExclusive);
    const QImage tickRow = DrawRow(painter, ticked);
    const int gutterEnd = GutterEnd(tickRow);
    const QRect gutter(0, 0, gutterEnd, 22);
    // Middle of the gutter across, and of the 22-row height down.
    const QPoint centre(gutterEnd / 2, 11);

    const QRect tick = Bounds(tickRow, gutter, IsInk);
    ASSERT_FALSE(tick.isNull()) << "a tick";
    EXPECT_NEAR(tick.center().x(), centre.x(), 2);
    // The tick's centre is within 2 pixels of the gutter centre.
    EXPECT_NEAR(tick.center().y(), centre.y(), 2);

    QStyleOptionMenuItem iconAndCheck = ticked;
    iconAndCheck.icon = SolidIcon(16, IconColor);
    const QImage image = DrawRow(painter, iconAndCheck);
    // With an icon set, no tick ink appears in the gutter.
    EXPECT_FALSE(HasPixel(image, gutter, IsInk)) << "no tick";
    const QRect icon = Bounds(image, gutter, Is(IconColor));
    EXPECT_EQ(icon.size(), QSize(16, 16));
    // The 16 × 16 icon is whole and centred within 1 pixel.
    EXPECT_NEAR(icon.center().x(), centre.x(), 1) << "the icon, centred in the gutter";
    EXPECT_NEAR(icon.center().y(), centre.y(), 1);

    QStyleOptionMenuItem unchecked = ticked;
    unchecked.checked = false;
    // Unchecked and without an icon, the gutter is empty of ink.
    EXPECT_FALSE(HasPixel(DrawRow(painter, unchecked), gutter, IsInk));

    const QImage dotRow = DrawRow(painter, Checked(QStringLiteral("Wrap"), QStyleOptionMenuItem::Exclusive));
    const QRect dot = Bounds(dotRow, gutter, IsInk);
    EXPECT_TRUE(IsInk(dotRow.pixelColor(centre))) << "a dot in the gutter's centre";
    // The dot covers the centre pixel and is as wide as it is tall, within 1.
    EXPECT_NEAR(dot.width(), dot.height(), 1) << "round";
}

TEST(ClassicMenuPainter, TopLevelItemsShowTheirCaptionWholeAndSunkenWhenSelected)
{
    TClassicMenuPainter painter;
    const QColor face(212, 208, 200);
    const QColor shadow(128, 128, 128);
    const QColor light(255, 255, 255);
    QStyleOptionMenuItem option = MenuItem(QStringLiteral("&File"));
    // Bar items are measured with bTopLevel true.
    const QSize size = painter.MeasureItem(option, true);
    const QRect all(QPoint(0, 0), size);

    const QImage plain = DrawMeasured(painter, option, true);
    const QRect caption = Bounds(plain, all, IsInk);
    ASSERT_FALSE(caption.isNull());
    const QImage roomy = DrawItem(painter, option, size + QSize(100, 0), QStyle::CE_MenuBarItem);
    // Drawn 100 pixels wider, the caption's ink is just as wide, so none of it is clipped.
    EXPECT_EQ(caption.width(), Bounds(roomy, roomy.rect(), IsInk).width()) << "caption whole";
    const int leftMargin = caption.left();
    const int rightMargin = size.width() - 1 - caption.right();
    EXPECT_GE(leftMargin, 1);
    EXPECT_GE(rightMargin, 1);
    EXPECT_NEAR(leftMargin, rightMargin, 2) << "centred";
    // Both side margins are smaller than the gap above the caption.
    EXPECT_LT(std::max(leftMargin, rightMargin), caption.top())
        << "bar items sit closer side by side than to the edges";
    EXPECT_GE(caption.top(), 3) << "room above the caption";
    // bottom <= height - 4 keeps at least 3 rows clear below, as above.
    EXPECT_LE(caption.bottom(), size.height() - 4) << "room below the caption";
    // The left column stays in the face colour, with no frame.
    EXPECT_TRUE(AllPixels(plain, QRect(0, 0, 1, size.height()), Is(face))) << "flat when not selected";

    option.state |= QStyle::State_Selected;
    const QImage image = DrawMeasured(painter, option, true);
    const int w = size.width();
    const int h = size.height();
    // Shadow on the left and top, light on the right and bottom; the shadow lines stop one pixel
    // short so the light lines own the corners.
    EXPECT_TRUE(AllPixels(image, QRect(0, 0, 1, h - 1), Is(shadow))) << "shadow down the left";
    EXPECT_TRUE(AllPixels(image, QRect(0, 0, w - 1, 1), Is(shadow))) << "and along the top";
    EXPECT_TRUE(AllPixels(image, QRect(w - 1, 0, 1, h), Is(light))) << "light down the right";
    EXPECT_TRUE(AllPixels(image, QRect(0, h - 1, w, 1), Is(light))) << "and along the bottom";
    // The selected caption's ink sits exactly one pixel right and down.
    EXPECT_EQ(Bounds(image, all, IsInk), caption.translated(1, 1)) << "the caption pressed in";

    // A separator on the bar is a narrow gap of bare bar.
    const QStyleOptionMenuItem separator = MenuItem(QStringLiteral("-"));
    // A "-" caption on the bar measures narrower than &File, wider than 0, and no taller.
    const QSize gap = painter.MeasureItem(separator, true);
    EXPECT_LT(gap.width(), size.width());
    EXPECT_GT(gap.width(), 0);
    EXPECT_LE(gap.height(), h) << "the bar grows no taller for it";
    const QImage gapImage = DrawMeasured(painter, separator, true);
    // Drawn, it is nothing but the face colour.
    EXPECT_TRUE(AllPixels(gapImage, gapImage.rect(), Is(face)));
}

TEST(ClassicMenuPainter, AStyledMenuShowsItsRowsAsMeasured)
{
    QMenu menu;
    QAction* open = menu.addAction(QStringLiteral("&Open"));
    QAction* separator = menu.addSeparator();
    QAction* save = menu.addAction(QStringLiteral("&Save"));
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    TClassicMenuPainter painter;
    painter.SetMenu(&menu);
    // adjustSize lays out the menu, so actionGeometry gives the heights the styled menu uses.
    menu.adjustSize();
    EXPECT_EQ(menu.actionGeometry(open).height(),
              painter.MeasureItem(MenuItem(QStringLiteral("&Open")), false).height());
    // Separator rows are laid out at the separator's measured height.
    EXPECT_EQ(menu.actionGeometry(separator).height(),
              painter.MeasureItem(MenuItem(QString(), QStyleOptionMenuItem::Separator), false).height());

    // The row with a key shows caption and key whole, the key right-aligned before the frame.
    const QImage shown = menu.grab().toImage();
    // The Save row is cut out of the grabbed menu image.
    const QRect row = menu.actionGeometry(save);
    const QImage saveRow = shown.copy(row);
    const std::vector<TInkRun> runs = TextRuns(saveRow);
    // The shortcut in its native text form, as the menu shows it, after a tab.
    const QString text = QStringLiteral("&Save\t") + save->shortcut().toString(QKeySequence::NativeText);
    // The same row drawn 200 pixels wider as the unclipped reference.
    const std::vector<TInkRun> roomy = TextRuns(DrawRow(painter, MenuItem(text), row.width() + 200, row.height()));
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(roomy.size(), 2u);
    EXPECT_EQ(runs[0].Width(), roomy[0].Width());
    EXPECT_EQ(runs[1].Width(), roomy[1].Width());
    // At least 3 pixels between the shortcut and the row's right edge.
    EXPECT_GE(row.width() - 1 - runs[1].Right, 3);
    // The same clear gap between caption and key as in the measured row.
    EXPECT_GT(runs[1].Left - runs[0].Right, 2 * (runs[0].Left - GutterEnd(saveRow)));
}

} // namespace
