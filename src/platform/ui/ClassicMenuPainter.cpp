/*
 * Draws menu bars and popup menus in a classic look through a proxy style that handles only menu
 * elements and passes everything else to a fresh instance of the application's style.
 * TClassicMenuPainter owns that style, holds the font and glyph sizes it draws with, and attaches
 * it to one menu widget and recursively to its sub-menus, remembering each widget it styled so
 * Remove can return them to the default style. The style keeps a reference to the painter: its
 * sizing calls MeasureItem and its drawing reads the painter's font and glyph sizes. Item text
 * separates caption and shortcut with a tab, as QNMenuTextWithShortcut builds it.
 */
#include "ClassicMenuPainter.h"

#include "QNClassicEdge.h"

#include <QAction>
#include <QApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

// Classic colours.
const QColor MenuBarFace(212, 208, 200);
// Popup rows are two horizontal gradients: the gutter (icon column) from GutterLeft to
// GutterRight, then the main area from MainLeft to MainRight.
const QColor PopupGutterLeft(212, 208, 200);
const QColor PopupGutterRight(197, 193, 186);
const QColor PopupMainLeft(233, 228, 220);
const QColor PopupMainRight(212, 208, 200);
const QColor SeparatorLeft(169, 166, 160);
const QColor SeparatorRight(212, 208, 200);
const QColor MenuText(0, 0, 0);
const QColor DisabledText(128, 128, 128);
const QColor DisabledLight(255, 255, 255);
const QColor SelectionBorder(10, 36, 106);
const QColor SelectionFill(182, 190, 211);
const QColor TopLevelFrameLight(255, 255, 255);
const QColor TopLevelFrameShadow(128, 128, 128);

// Metrics in pixels.
constexpr int GutterWidth = 24;
constexpr int TextPaddingLeft = 8;
constexpr int TextPaddingRight = 8;
constexpr int ShortcutGap = 24;
// Room kept at a sub-menu row's right edge for the arrow that the base style draws.
constexpr int SystemArrowReserveWidth = 16;
constexpr int MinItemHeight = 20;
constexpr int TopLevelPaddingX = 2;
constexpr int TopLevelPaddingY = 4;
constexpr int SeparatorRowHeight = 8;
constexpr int SeparatorBandHeight = 2;
constexpr int TopLevelSeparatorWidth = 8;
constexpr int PopupSeparatorWidth = 24;
constexpr int DefaultGlyphSize = 16;
constexpr int PopupFrameWidth = 2;
// Lower bounds for the check glyphs, enforced both by the painter's setters and again in
// DrawCheckGlyph.
constexpr qreal MinRadioDotSize = 2.0;
constexpr qreal MinCheckMarkSize = 6.0;

// TextShowMnemonic underlines the letter after an ampersand and hides the ampersand itself; a
// doubled ampersand shows one.
const int TextFlags = Qt::TextSingleLine | Qt::AlignVCenter | Qt::TextShowMnemonic;

// Splits at the first tab. Example: "Open\tCtrl+O" gives caption "Open" and shortcut "Ctrl+O";
// "Open" alone gives "Open" and an empty shortcut.
QString CaptionText(const QString& Text)
{
    const qsizetype tab = Text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? Text : Text.left(tab);
}

QString ShortcutText(const QString& Text)
{
    const qsizetype tab = Text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : Text.mid(tab + 1);
}

// A caption of a single '-' (surrounding spaces allowed) is sized and drawn as a separator too,
// not only Qt's own separator items.
bool IsSeparator(const QStyleOptionMenuItem& Option)
{
    return Option.menuItemType == QStyleOptionMenuItem::Separator ||
           CaptionText(Option.text).trimmed() == QLatin1String("-");
}

bool IsDefault(const QStyleOptionMenuItem& Option)
{
    return Option.menuItemType == QStyleOptionMenuItem::DefaultItem;
}

int TextWidth(const QFont& Font, const QString& Text)
{
    return QFontMetrics(Font).size(Qt::TextSingleLine | Qt::TextShowMnemonic, Text).width();
}

QFont ItemFont(const QFont& MenuFont, bool bBold)
{
    QFont font = MenuFont;
    font.setBold(bBold);
    return font;
}

// An icon's first available size is used; no icon, or an icon listing no sizes, gets 16x16. This
// feeds both the row height and the icon's placement.
QSize GlyphSize(const QStyleOptionMenuItem& Option)
{
    if (!Option.icon.isNull()) {
        const QList<QSize> sizes = Option.icon.availableSizes();
        return sizes.isEmpty() ? QSize(DefaultGlyphSize, DefaultGlyphSize) : sizes.first();
    }
    return {DefaultGlyphSize, DefaultGlyphSize};
}

void FillHorizontalGradient(QPainter& Painter, const QRect& Rect, const QColor& Left, const QColor& Right)
{
    if (Rect.width() <= 0 || Rect.height() <= 0)
        return;
    // The gradient ends one past right() because QRect::right() is the last pixel column,
    // inclusive.
    QLinearGradient gradient(Rect.left(), 0, Rect.right() + 1, 0);
    gradient.setColorAt(0, Left);
    gradient.setColorAt(1, Right);
    Painter.fillRect(Rect, gradient);
}

int PopupSplit(const QRect& Rect)
{
    // The split is the first column after the gutter plus a one-pixel gap, clamped to one past the
    // right edge so a row narrower than the gutter gets an empty main area instead of a negative
    // width. Example: left 0, right 99 gives 25.
    return std::min(Rect.left() + GutterWidth + 1, Rect.right() + 1);
}

void DrawPopupRowBackground(QPainter& Painter, const QRect& Rect)
{
    const int split = PopupSplit(Rect);
    FillHorizontalGradient(Painter, QRect(Rect.left(), Rect.top(), split - Rect.left(), Rect.height()), PopupGutterLeft,
                           PopupGutterRight);
    FillHorizontalGradient(Painter, QRect(split, Rect.top(), Rect.right() + 1 - split, Rect.height()), PopupMainLeft,
                           PopupMainRight);
}

// Text drawn enabled, or embossed: a white copy one pixel right and down under the grey text.
void DrawItemText(QPainter& Painter, const QRect& Rect, int Flags, const QString& Text, bool bEnabled)
{
    if (Text.isEmpty())
        return;
    if (bEnabled) {
        Painter.setPen(MenuText);
        Painter.drawText(Rect, Flags, Text);
        return;
    }
    Painter.setPen(DisabledLight);
    Painter.drawText(Rect.translated(1, 1), Flags, Text);
    Painter.setPen(DisabledText);
    Painter.drawText(Rect, Flags, Text);
}

} // namespace

// The look itself; everything not about menus goes to the application's style.
class TQNClassicMenuStyle : public QProxyStyle {
public:
    // The base is a new style instance created by name, because QProxyStyle takes ownership of its
    // base style.
    explicit TQNClassicMenuStyle(TClassicMenuPainter& Owner)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), mOwner(Owner)
    {
    }

    QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                           const QWidget* Widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
        if (item && Type == CT_MenuBarItem)
            return mOwner.MeasureItem(*item, true);
        if (item && Type == CT_MenuItem) {
            QSize size = mOwner.MeasureItem(*item, false);
            // The menu adds the widest shortcut (in its own font) to every row itself.
            const QString shortcut = ShortcutText(item->text);
            // MeasureItem already counts the shortcut in the painter's font; taking off the
            // widget-font width leaves QMenu's own addition to count it once.
            if (!IsSeparator(*item) && !shortcut.isEmpty() && Widget)
                size.rwidth() -= Widget->fontMetrics().horizontalAdvance(shortcut);
            return size;
        }
        return QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
    }

    int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override
    {
        switch (Metric) {
        // The frame width reserves room for the edge drawn for PE_FrameMenu; all other menu
        // margins and bar spacing are zero, so items abut the frame and each other.
        case PM_MenuPanelWidth:
            return PopupFrameWidth;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuBarPanelWidth:
        case PM_MenuBarItemSpacing:
        case PM_MenuBarHMargin:
        case PM_MenuBarVMargin:
            return 0;
        default:
            return QProxyStyle::pixelMetric(Metric, Option, Widget);
        }
    }

    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget) const override
    {
        switch (Element) {
        case PE_PanelMenuBar:
            Painter->fillRect(Option->rect, MenuBarFace);
            return;
        case PE_PanelMenu:
            Painter->fillRect(Option->rect, PopupMainRight);
            return;
        case PE_FrameMenu:
            QNDrawClassicEdge(*Painter, Option->rect, false);
            return;
        default:
            QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
        }
    }

    void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override
    {
        // When the option is not a menu item, item is null and the item elements fall through to
        // the base style.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
        switch (Element) {
        case CE_MenuBarEmptyArea:
            Painter->fillRect(Option->rect, MenuBarFace);
            return;
        case CE_MenuEmptyArea:
            Painter->fillRect(Option->rect, PopupMainRight);
            return;
        case CE_MenuBarItem:
            if (item) {
                DrawTopLevelItem(*item, *Painter);
                return;
            }
            break;
        case CE_MenuItem:
            if (item) {
                DrawPopupItem(*item, *Painter, Widget);
                return;
            }
            break;
        default:
            break;
        }
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
    }

private:
    void DrawTopLevelItem(const QStyleOptionMenuItem& Item, QPainter& Painter) const
    {
        const QRect& r = Item.rect;
        Painter.save();
        Painter.fillRect(r, MenuBarFace);
        // A top-level separator draws only the bar face, leaving an empty gap.
        if (IsSeparator(Item)) {
            Painter.restore();
            return;
        }
        // Disabled items never get the sunken frame, even when selected.
        const bool bSelected = (Item.state & QStyle::State_Selected) && (Item.state & QStyle::State_Enabled);
        if (bSelected) {
            // Sunken: shadow up the left and along the top, light down the right and along the bottom.
            Painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), TopLevelFrameShadow);
            Painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), TopLevelFrameShadow);
            Painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), TopLevelFrameLight);
            Painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), TopLevelFrameLight);
        }
        // When sunken, the text shifts one pixel right and down to look pressed.
        QRect textRect = r.adjusted(2, TopLevelPaddingY, -2, -TopLevelPaddingY);
        if (bSelected)
            textRect.translate(1, 1);
        Painter.setFont(ItemFont(mOwner.MenuFont(), IsDefault(Item)));
        DrawItemText(Painter, textRect, TextFlags | Qt::AlignHCenter, CaptionText(Item.text),
                     Item.state & QStyle::State_Enabled);
        Painter.restore();
    }

    void DrawPopupItem(const QStyleOptionMenuItem& Item, QPainter& Painter, const QWidget* Widget) const
    {
        const QRect& r = Item.rect;
        const int split = PopupSplit(r);
        Painter.save();
        Painter.setFont(mOwner.MenuFont());
        // Example: an 8 px separator row at top 100 puts its 2 px band at 103, covering only the
        // main area right of the split.
        if (IsSeparator(Item)) {
            DrawPopupRowBackground(Painter, r);
            const int bandTop = r.top() + (r.height() - SeparatorBandHeight) / 2;
            FillHorizontalGradient(Painter, QRect(split, bandTop, r.right() + 1 - split, SeparatorBandHeight),
                                   SeparatorLeft, SeparatorRight);
            Painter.restore();
            return;
        }
        const bool bEnabled = Item.state & QStyle::State_Enabled;
        // A selected row fills gutter and main area alike; the outline rectangle is shrunk by one
        // because drawRect with a one-pixel pen reaches one pixel past width and height.
        if (Item.state & QStyle::State_Selected) {
            Painter.fillRect(r, SelectionFill);
            Painter.setPen(SelectionBorder);
            Painter.setBrush(Qt::NoBrush);
            Painter.drawRect(r.adjusted(0, 0, -1, -1));
        } else {
            DrawPopupRowBackground(Painter, r);
        }

        const QRect imageArea(r.left(), r.top(), split - r.left(), r.height());
        // The icon takes priority: a checked item that has an icon shows only the icon.
        if (!Item.icon.isNull()) {
            const QSize glyph = GlyphSize(Item);
            // Asking for the device's pixel ratio gives a pixmap matching high-density screens.
            const QPixmap pixmap =
                Item.icon.pixmap(glyph, Painter.device() ? Painter.device()->devicePixelRatioF() : 1.0,
                                 bEnabled ? QIcon::Normal : QIcon::Disabled);
            const QRect target(QPoint(imageArea.left() + (imageArea.width() - glyph.width()) / 2,
                                      imageArea.top() + (imageArea.height() - glyph.height()) / 2),
                               glyph);
            Painter.drawPixmap(target, pixmap);
        } else if (Item.checkType != QStyleOptionMenuItem::NotCheckable && Item.checked) {
            DrawCheckGlyph(Painter, imageArea, Item.checkType == QStyleOptionMenuItem::Exclusive, bEnabled);
        }

        const bool bHasSubMenu = Item.menuItemType == QStyleOptionMenuItem::SubMenu;
        // Layout runs right to left. Example: row 0..199 with a sub-menu and a 40 px shortcut
        // gives textEnd 176, the shortcut at 136..175, captionEnd 112, and the caption starting at
        // 33.
        const int textEnd = r.right() + 1 - TextPaddingRight - (bHasSubMenu ? SystemArrowReserveWidth : 0);
        int captionEnd = textEnd;
        const QString shortcut = ShortcutText(Item.text);
        if (!shortcut.isEmpty()) {
            // The shortcut is measured and drawn in the regular font; only the caption turns bold
            // for a default item.
            const int width = TextWidth(mOwner.MenuFont(), shortcut);
            DrawItemText(Painter, QRect(textEnd - width, r.top(), width, r.height()), TextFlags | Qt::AlignRight,
                         shortcut, bEnabled);
            captionEnd = textEnd - width - ShortcutGap;
        }
        const int captionLeft = split + TextPaddingLeft;
        Painter.setFont(ItemFont(mOwner.MenuFont(), IsDefault(Item)));
        // max(0, …) keeps the caption width from going negative when a long shortcut crowds it
        // out.
        DrawItemText(Painter, QRect(captionLeft, r.top(), std::max(0, captionEnd - captionLeft), r.height()),
                     TextFlags | Qt::AlignLeft, CaptionText(Item.text), bEnabled);

        if (bHasSubMenu) {
            QStyleOption arrow;
            arrow.rect = QRect(r.right() + 1 - SystemArrowReserveWidth, r.top(), SystemArrowReserveWidth, r.height());
            // Only the enabled flag is kept, so the base style draws the arrow without selection
            // or hover styling; its colours are forced to match the text.
            arrow.state = Item.state & QStyle::State_Enabled;
            arrow.palette = Item.palette;
            arrow.palette.setColor(QPalette::ButtonText, bEnabled ? MenuText : DisabledText);
            arrow.palette.setColor(QPalette::WindowText, bEnabled ? MenuText : DisabledText);
            QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, &Painter, Widget);
        }
        Painter.restore();
    }

    // A tick or a radio dot centred in the image area, antialiased; disabled: embossed.
    void DrawCheckGlyph(QPainter& Painter, const QRect& Area, bool bRadio, bool bEnabled) const
    {
        const QPointF centre(Area.left() + Area.width() / 2.0, Area.top() + Area.height() / 2.0);
        auto draw = [&](const QPointF& Offset, const QColor& Color) {
            const QPointF c = centre + Offset;
            if (bRadio) {
                const qreal d = std::max(mOwner.RadioDotSize(), MinRadioDotSize);
                Painter.setPen(Qt::NoPen);
                Painter.setBrush(Color);
                Painter.drawEllipse(c, d / 2, d / 2);
            } else {
                const qreal s = std::max(mOwner.CheckMarkSize(), MinCheckMarkSize);
                // The pen is a fifth of the size but at least 1.6 px; the tick's three points are
                // fractions of s around the centre, so the whole mark scales with CheckMarkSize.
                QPen pen(Color, std::max(s / 5, 1.6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                Painter.setPen(pen);
                Painter.setBrush(Qt::NoBrush);
                QPainterPath tick;
                tick.moveTo(c.x() - 0.33 * s, c.y() + 0.02 * s);
                tick.lineTo(c.x() - 0.08 * s, c.y() + 0.28 * s);
                tick.lineTo(c.x() + 0.34 * s, c.y() - 0.26 * s);
                Painter.drawPath(tick);
            }
        };
        Painter.save();
        Painter.setRenderHint(QPainter::Antialiasing, true);
        if (bEnabled) {
            draw({0, 0}, MenuText);
        } else {
            // The white copy goes first, so the grey stroke lies on top with the light edge
            // showing below and to the right.
            draw({1, 1}, DisabledLight);
            draw({0, 0}, DisabledText);
        }
        Painter.restore();
    }

    TClassicMenuPainter& mOwner;
};

// The menu font is read once, from the application's font for QMenu, when the painter is
// constructed.
TClassicMenuPainter::TClassicMenuPainter(QObject* AOwner)
    : QObject(AOwner), mStyle(std::make_unique<TQNClassicMenuStyle>(*this)), mMenuFont(QApplication::font("QMenu"))
{
}

TClassicMenuPainter::~TClassicMenuPainter()
{
    // Menus still using the style get their default style back before the style is destroyed along
    // with the painter; the destroyed connection is then dropped so the menu's later destruction
    // no longer reaches ForgetMenu.
    Remove();
    if (mMenuDestroyed)
        disconnect(mMenuDestroyed);
}

QStyle* TClassicMenuPainter::Style() const
{
    return mStyle.get();
}

void TClassicMenuPainter::SetRadioDotSize(qreal Value)
{
    mRadioDotSize = std::max(Value, MinRadioDotSize);
}

void TClassicMenuPainter::SetCheckMarkSize(qreal Value)
{
    mCheckMarkSize = std::max(Value, MinCheckMarkSize);
}

void TClassicMenuPainter::SetMenu(QWidget* Value)
{
    // Setting the same menu again does nothing; otherwise the previous tree is restored and its
    // connection dropped before the new tree is styled.
    if (Value == mMenu)
        return;
    Remove();
    if (mMenuDestroyed)
        disconnect(mMenuDestroyed);
    mMenu = Value;
    if (!mMenu)
        return;
    mMenuDestroyed = connect(mMenu, &QObject::destroyed, this, [this] { ForgetMenu(); });
    Apply();
}

void TClassicMenuPainter::ForgetMenu()
{
    bApplied = false;
    mMenu = nullptr;
    // Entries whose Widget reads null are dropped; the rest stay listed so Remove can still
    // restore them.
    mStyledMenus.erase(std::remove_if(mStyledMenus.begin(), mStyledMenus.end(),
                                      [](const TStyledMenu& Menu) { return Menu.Widget.isNull(); }),
                       mStyledMenus.end());
    // Sub-menus that outlive their menu keep the look until Remove or the painter goes.
}

void TClassicMenuPainter::Apply()
{
    if (!mMenu)
        return;
    StyleMenuTree(mMenu);
    bApplied = true;
    // Item sizes change with the style, so the bar is asked to recompute its geometry.
    if (auto* bar = qobject_cast<QMenuBar*>(mMenu.data()))
        bar->updateGeometry();
}

void TClassicMenuPainter::StyleMenuTree(QWidget* AMenu)
{
    if (!AMenu)
        return;
    // Skipping widgets that already use this style keeps a second Apply from listing them twice.
    const bool bOurs = AMenu->style() == mStyle.get();
    // A menu given a style elsewhere keeps it; so do its sub-menus' own styles.
    if (!bOurs && !AMenu->testAttribute(Qt::WA_SetStyle)) {
        AMenu->setStyle(mStyle.get());
        mStyledMenus.push_back({AMenu});
    }
    for (QAction* action : AMenu->actions()) {
        // The recursion also enters menus that kept a style of their own, so their sub-menus can
        // still take this one; a menu listing itself is skipped.
        if (QMenu* sub = action->menu(); sub && sub != AMenu)
            StyleMenuTree(sub);
    }
}

void TClassicMenuPainter::Remove()
{
    if (!bApplied && mStyledMenus.empty())
        return;
    for (const TStyledMenu& menu : mStyledMenus) {
        // Only widgets still alive and still on this style are reset, so a style set on them
        // elsewhere since then is left alone.
        if (menu.Widget && menu.Widget->style() == mStyle.get())
            menu.Widget->setStyle(nullptr);
    }
    mStyledMenus.clear();
    bApplied = false;
}

// Top-level: caption plus 2 px each side, at least 19 px high. Popup example: a 50 px caption, a
// 30 px shortcut and a sub-menu give 50+24+8+1+8+30+24+16 = 161 px; the height is the largest of
// text+6, glyph+4 and 20.
QSize TClassicMenuPainter::MeasureItem(const QStyleOptionMenuItem& Option, bool bTopLevel) const
{
    const bool bSeparator = IsSeparator(Option);
    if (bSeparator)
        return bTopLevel ? QSize(TopLevelSeparatorWidth, MinItemHeight)
                         : QSize(PopupSeparatorWidth, SeparatorRowHeight);
    const QFont font = ItemFont(mMenuFont, IsDefault(Option));
    const int textHeight = QFontMetrics(font).height();
    const int captionWidth = TextWidth(font, CaptionText(Option.text));
    if (bTopLevel)
        return {captionWidth + 2 * TopLevelPaddingX, std::max(textHeight + 2 * TopLevelPaddingY, MinItemHeight - 1)};
    int width = captionWidth + GutterWidth + TextPaddingLeft + 1 + TextPaddingRight;
    const QString shortcut = ShortcutText(Option.text);
    if (!shortcut.isEmpty())
        width += TextWidth(mMenuFont, shortcut) + ShortcutGap;
    if (Option.menuItemType == QStyleOptionMenuItem::SubMenu)
        width += SystemArrowReserveWidth;
    const int height = std::max({textHeight + 6, GlyphSize(Option).height() + 4, MinItemHeight});
    return {width, height};
}

QString QNMenuCaptionOf(QString AText)
{
    // Doubling each ampersand makes the caption show it literally instead of turning the next
    // letter into a mnemonic.
    return AText.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString QNMenuTextWithShortcut(const QString& ACaption, const QKeySequence& AShortcut)
{
    // The menu and the painter show what follows a tab as the item's key.
    return AShortcut.isEmpty() ? ACaption : ACaption + QLatin1Char('\t') + AShortcut.toString(QKeySequence::NativeText);
}
