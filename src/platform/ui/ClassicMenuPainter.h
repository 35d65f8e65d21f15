#pragma once
// Gives one menu bar or pop-up menu, and every sub-menu under it, a fixed classic look: a flat
// grey bar with a sunken frame around the open item; pop-up rows with a gradient icon gutter
// and text area, a navy-framed selection, embossed disabled text, centred icons and antialiased
// check marks and radio dots.
//
// The look is a style (a QProxyStyle over the application's) that Apply sets on the menu and on
// each sub-menu that has no style of its own; a menu given a style elsewhere keeps it. Remove
// gives every menu Apply styled back the style it had. Menus whose items change call Apply again
// (new sub-menus are styled then).
//
// Ownership: the painter owns its style; the menu is borrowed and may be destroyed first (the
// painter then forgets it). UI thread only.

#include <QFont>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>
#include <vector>

class QProxyStyle;
class QStyleOptionMenuItem;

class TClassicMenuPainter : public QObject {
    Q_OBJECT
public:
    explicit TClassicMenuPainter(QObject* AOwner = nullptr);
    ~TClassicMenuPainter() override;

    // The painted menu: a QMenuBar or a QMenu. Setting another one removes the look from the
    // previous one and applies it to the new one; the same one again does nothing.
    QWidget* Menu() const { return mMenu; }
    void SetMenu(QWidget* Value);
    // Styles the menu and its sub-menus; nothing without a menu. Safe to call repeatedly.
    void Apply();
    // Puts back the styles Apply replaced; nothing when not applied.
    void Remove();
    bool Applied() const { return bApplied; }

    // Diameter of a radio item's dot (at least 2) and size of a check mark (at least 6).
    qreal RadioDotSize() const { return mRadioDotSize; }
    void SetRadioDotSize(qreal Value);
    qreal CheckMarkSize() const { return mCheckMarkSize; }
    void SetCheckMarkSize(qreal Value);

    // The font items are measured and drawn in: the system menu font when the painter was made.
    const QFont& MenuFont() const { return mMenuFont; }
    // The size of one item as drawn (text and shortcut included); bTopLevel for a menu-bar item.
    QSize MeasureItem(const QStyleOptionMenuItem& Option, bool bTopLevel) const;
    // The style Apply sets (for code that draws items itself).
    QStyle* Style() const;

private:
    friend class TQNClassicMenuStyle;

    struct TStyledMenu {
        QPointer<QWidget> Widget;
    };

    void StyleMenuTree(QWidget* AMenu);
    void ForgetMenu();

    QPointer<QWidget> mMenu;
    QMetaObject::Connection mMenuDestroyed;
    std::unique_ptr<QProxyStyle> mStyle;
    std::vector<TStyledMenu> mStyledMenus; // menus Apply gave our style (they had the application's)
    bool bApplied = false;
    QFont mMenuFont;
    qreal mRadioDotSize = 12.0;
    qreal mCheckMarkSize = 12.0;
};

// A menu caption that shows the text as written: every "&" doubled, so none becomes a mnemonic.
QString QNMenuCaptionOf(QString AText);

// A menu item's text that shows the key of its command beside the caption, for an item whose
// key another action or control handles (the item takes no shortcut, so the key is never
// claimed twice). An empty key gives the caption alone.
QString QNMenuTextWithShortcut(const QString& ACaption, const QKeySequence& AShortcut);
