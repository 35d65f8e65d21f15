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

#include <memory>

namespace {

// The classic metrics, in pixels.
constexpr int Gutter = 24;
constexpr int PadLeft = 8;
constexpr int PadRight = 8;
constexpr int ShortcutGap = 24;
constexpr int ArrowReserve = 16;
constexpr int MinItemHeight = 20;

QStyleOptionMenuItem MenuItem(const QString& Text,
                              QStyleOptionMenuItem::MenuItemType Type = QStyleOptionMenuItem::Normal)
{
    QStyleOptionMenuItem option;
    option.text = Text;
    option.menuItemType = Type;
    option.state = QStyle::State_Enabled;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    return option;
}

int Width(const QFont& Font, const QString& Text)
{
    return QFontMetrics(Font).size(Qt::TextSingleLine | Qt::TextShowMnemonic, Text).width();
}

// Draws one pop-up row into an image on white.
QImage DrawRow(const TClassicMenuPainter& Painter, QStyleOptionMenuItem Option, int W = 200, int H = 22,
               QStyle::ControlElement Element = QStyle::CE_MenuItem)
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Option.rect = QRect(0, 0, W, H);
    Painter.Style()->drawControl(Element, &Option, &painter, nullptr);
    return image;
}

bool HasPixel(const QImage& Image, const QRect& Area, const std::function<bool(const QColor&)>& Test)
{
    for (int y = Area.top(); y <= Area.bottom(); ++y) {
        for (int x = Area.left(); x <= Area.right(); ++x) {
            if (Test(Image.pixelColor(x, y)))
                return true;
        }
    }
    return false;
}

TEST(ClassicMenuPainter, MeasuresItemsAsTheClassicMenuDoes)
{
    TClassicMenuPainter painter;
    const QFont font = painter.MenuFont();
    QFont bold = font;
    bold.setBold(true);
    const int h = QFontMetrics(font).height();
    const int popupHeight = std::max(h + 6, MinItemHeight);

    QStyleOptionMenuItem sub = MenuItem(QStringLiteral("&Recent"), QStyleOptionMenuItem::SubMenu);
    QStyleOptionMenuItem checked = MenuItem(QStringLiteral("Wrap"));
    checked.checkType = QStyleOptionMenuItem::NonExclusive;
    checked.checked = true;
    struct Case {
        const char* Name;
        QStyleOptionMenuItem Option;
        bool bTopLevel;
        QSize Expected;
    };
    const Case cases[] = {
        {"plain",
         MenuItem(QStringLiteral("&Open")),
         false,
         {Width(font, QStringLiteral("Open")) + Gutter + PadLeft + 1 + PadRight, popupHeight}},
        {"tab shortcut",
         MenuItem(QStringLiteral("Save\tCtrl+S")),
         false,
         {Width(font, QStringLiteral("Save")) + Gutter + PadLeft + 1 + PadRight +
              Width(font, QStringLiteral("Ctrl+S")) + ShortcutGap,
          popupHeight}},
        {"sub-menu",
         sub,
         false,
         {Width(font, QStringLiteral("Recent")) + Gutter + PadLeft + 1 + PadRight + ArrowReserve, popupHeight}},
        {"checked",
         checked,
         false,
         {Width(font, QStringLiteral("Wrap")) + Gutter + PadLeft + 1 + PadRight, popupHeight}},
        {"default bold",
         MenuItem(QStringLiteral("Run"), QStyleOptionMenuItem::DefaultItem),
         false,
         {Width(bold, QStringLiteral("Run")) + Gutter + PadLeft + 1 + PadRight,
          std::max(QFontMetrics(bold).height() + 6, MinItemHeight)}},
        {"separator", MenuItem(QString(), QStyleOptionMenuItem::Separator), false, {24, 8}},
        {"dash caption", MenuItem(QStringLiteral("  -  ")), false, {24, 8}},
        {"top level",
         MenuItem(QStringLiteral("&File")),
         true,
         {Width(font, QStringLiteral("File")) + 2 * 2, std::max(h + 2 * 4, MinItemHeight - 1)}},
        {"top-level separator", MenuItem(QStringLiteral("-")), true, {8, MinItemHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(painter.MeasureItem(c.Option, c.bTopLevel), c.Expected);
    }
    // A glyph taller than the text makes the row taller.
    QStyleOptionMenuItem big = MenuItem(QStringLiteral("Big"));
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    big.icon = QIcon(pixmap);
    EXPECT_EQ(painter.MeasureItem(big, false).height(), std::max({h + 6, 32 + 4, MinItemHeight}));
}

TEST(ClassicMenuPainter, GlyphSizesHaveLowerLimits)
{
    TClassicMenuPainter painter;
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

TEST(ClassicMenuPainter, ApplyTwiceThenRemoveRestoresWhatWasThere)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("&File"));
    QMenu* recent = file->addMenu(QStringLiteral("&Recent"));
    QMenu* own = file->addMenu(QStringLiteral("&Own"));
    std::unique_ptr<QStyle> ownStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    own->setStyle(ownStyle.get());

    TClassicMenuPainter painter;
    EXPECT_FALSE(painter.Applied());
    painter.Apply(); // nothing without a menu
    EXPECT_FALSE(painter.Applied());
    painter.SetMenu(&bar);
    EXPECT_TRUE(painter.Applied());
    EXPECT_EQ(bar.style(), painter.Style());
    EXPECT_EQ(file->style(), painter.Style());
    EXPECT_EQ(recent->style(), painter.Style());
    EXPECT_EQ(own->style(), ownStyle.get()) << "a menu styled elsewhere keeps its style";

    // Items added later are styled by the next Apply.
    QMenu* later = file->addMenu(QStringLiteral("&Later"));
    EXPECT_NE(later->style(), painter.Style());
    painter.Apply();
    EXPECT_EQ(later->style(), painter.Style());

    painter.Remove();
    EXPECT_FALSE(painter.Applied());
    for (QWidget* menu : {static_cast<QWidget*>(&bar), static_cast<QWidget*>(file), static_cast<QWidget*>(recent),
                          static_cast<QWidget*>(later)}) {
        EXPECT_EQ(menu->style(), QApplication::style());
        EXPECT_FALSE(menu->testAttribute(Qt::WA_SetStyle));
    }
    EXPECT_EQ(own->style(), ownStyle.get());
    painter.Remove(); // twice is harmless
    own->setStyle(nullptr);
}

TEST(ClassicMenuPainter, AMenuFreedFirstIsForgotten)
{
    auto painter = std::make_unique<TClassicMenuPainter>();
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("One"));
    painter->SetMenu(menu.get());
    menu.reset();
    EXPECT_EQ(painter->Menu(), nullptr);
    EXPECT_FALSE(painter->Applied());
    painter.reset(); // no access to the freed menu
}

TEST(ClassicMenuPainter, SelectedRowIsFramedInNavy)
{
    TClassicMenuPainter painter;
    QStyleOptionMenuItem option = MenuItem(QStringLiteral("Close"));
    option.state |= QStyle::State_Selected;
    const QImage image = DrawRow(painter, option);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(10, 36, 106));
    EXPECT_EQ(image.pixelColor(199, 21), QColor(10, 36, 106));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(182, 190, 211));
    EXPECT_EQ(image.pixelColor(190, 18), QColor(182, 190, 211));

    // Not selected: the gutter and text gradients.
    const QImage plain = DrawRow(painter, MenuItem(QStringLiteral("Close")));
    EXPECT_EQ(plain.pixelColor(0, 5), QColor(212, 208, 200)) << "gutter starts in the face colour";
    EXPECT_EQ(plain.pixelColor(25, 5), QColor(233, 228, 220)) << "text area starts light";
}

TEST(ClassicMenuPainter, SeparatorBandAndEmbossedDisabledText)
{
    TClassicMenuPainter painter;
    const QImage separator = DrawRow(painter, MenuItem(QStringLiteral(" - ")), 200, 8);
    EXPECT_EQ(separator.pixelColor(25, 3), QColor(169, 166, 160)) << "band starts at the gutter's end";
    EXPECT_EQ(separator.pixelColor(25, 0), QColor(233, 228, 220)) << "row background above the band";

    QStyleOptionMenuItem disabled = MenuItem(QStringLiteral("WWWW"));
    disabled.state = QStyle::State_None;
    const QImage image = DrawRow(painter, disabled);
    const QRect text(25, 0, 175, 22);
    EXPECT_TRUE(HasPixel(image, text, [](const QColor& c) { return c == QColor(255, 255, 255); }));
    EXPECT_TRUE(HasPixel(image, text, [](const QColor& c) { return c == QColor(128, 128, 128); }));
    EXPECT_FALSE(HasPixel(image, text, [](const QColor& c) { return qGray(c.rgb()) < 60; }))
        << "no text in the enabled colour";
}

TEST(ClassicMenuPainter, AnIconWinsOverTheTick)
{
    TClassicMenuPainter painter;
    const QRect gutter(0, 0, 25, 22);
    auto dark = [](const QColor& c) { return qGray(c.rgb()) < 60; };

    QStyleOptionMenuItem ticked = MenuItem(QStringLiteral("Wrap"));
    ticked.checkType = QStyleOptionMenuItem::NonExclusive;
    ticked.checked = true;
    EXPECT_TRUE(HasPixel(DrawRow(painter, ticked), gutter, dark)) << "a tick";

    QStyleOptionMenuItem iconAndCheck = ticked;
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(255, 0, 0));
    iconAndCheck.icon = QIcon(pixmap);
    const QImage image = DrawRow(painter, iconAndCheck);
    EXPECT_FALSE(HasPixel(image, gutter, dark)) << "no tick";
    EXPECT_EQ(image.pixelColor(12, 11), QColor(255, 0, 0)) << "the icon, centred in the gutter";

    QStyleOptionMenuItem unchecked = ticked;
    unchecked.checked = false;
    EXPECT_FALSE(HasPixel(DrawRow(painter, unchecked), gutter, dark));

    QStyleOptionMenuItem radio = ticked;
    radio.checkType = QStyleOptionMenuItem::Exclusive;
    const QImage dot = DrawRow(painter, radio);
    EXPECT_TRUE(dark(dot.pixelColor(12, 11))) << "a dot in the gutter's centre";
}

TEST(ClassicMenuPainter, TopLevelItemSunkenWhenSelected)
{
    TClassicMenuPainter painter;
    QStyleOptionMenuItem option = MenuItem(QStringLiteral("&File"));
    option.state |= QStyle::State_Selected;
    const QImage image = DrawRow(painter, option, 40, 20, QStyle::CE_MenuBarItem);
    EXPECT_EQ(image.pixelColor(0, 10), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(10, 0), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(39, 10), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(10, 19), QColor(255, 255, 255));
    const QImage plain = DrawRow(painter, MenuItem(QStringLiteral("&File")), 40, 20, QStyle::CE_MenuBarItem);
    EXPECT_EQ(plain.pixelColor(0, 10), QColor(212, 208, 200));
}

TEST(ClassicMenuPainter, RealMenuRowsHaveTheMeasuredHeights)
{
    QMenu menu;
    QAction* open = menu.addAction(QStringLiteral("&Open"));
    QAction* separator = menu.addSeparator();
    QAction* save = menu.addAction(QStringLiteral("&Save"));
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    TClassicMenuPainter painter;
    painter.SetMenu(&menu);
    const int h = std::max(QFontMetrics(painter.MenuFont()).height() + 6, MinItemHeight);
    EXPECT_EQ(menu.actionGeometry(open).height(), h);
    EXPECT_EQ(menu.actionGeometry(separator).height(), 8);
    EXPECT_GE(menu.actionGeometry(save).width(),
              Width(painter.MenuFont(), QStringLiteral("Save")) + Gutter + PadLeft + 1 + PadRight + ShortcutGap);
}

} // namespace
