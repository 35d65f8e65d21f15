#include "QNColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

struct TSystemColorRole {
    int Index;
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// The Windows system colour indices the program's colours may name, by their nearest role.
constexpr TSystemColorRole kSystemColorRoles[] = {
    {0, QPalette::Active, QPalette::Button},          // scroll bar
    {1, QPalette::Active, QPalette::Window},          // desktop
    {2, QPalette::Active, QPalette::Highlight},       // active caption
    {4, QPalette::Active, QPalette::Window},          // menu
    {5, QPalette::Active, QPalette::Base},            // window
    {6, QPalette::Active, QPalette::Shadow},          // window frame
    {7, QPalette::Active, QPalette::WindowText},      // menu text
    {8, QPalette::Active, QPalette::Text},            // window text
    {9, QPalette::Active, QPalette::HighlightedText}, // caption text
    {12, QPalette::Active, QPalette::Dark},           // application workspace
    {13, QPalette::Active, QPalette::Highlight},
    {14, QPalette::Active, QPalette::HighlightedText},
    {15, QPalette::Active, QPalette::Button}, // button face
    {16, QPalette::Active, QPalette::Mid},    // button shadow
    {17, QPalette::Disabled, QPalette::Text}, // grey text
    {18, QPalette::Active, QPalette::ButtonText},
    {20, QPalette::Active, QPalette::Light},    // button highlight
    {21, QPalette::Active, QPalette::Shadow},   // 3D dark shadow
    {22, QPalette::Active, QPalette::Midlight}, // 3D light
    {23, QPalette::Active, QPalette::ToolTipText},
    {24, QPalette::Active, QPalette::ToolTipBase},
};

} // namespace

TColor QNColorToRGB(TColor Color)
{
    if ((Color & 0xFF000000) == clSystemColor) {
        const int index = int(Color & 0xFF);
        for (const TSystemColorRole& entry : kSystemColorRoles) {
            if (entry.Index == index)
                return QNColorFromQColor(QGuiApplication::palette().color(entry.Group, entry.Role));
        }
        return clBlack;
    }
    if (Color == clNone || Color == clDefault)
        return clBlack;
    return Color & 0x00FFFFFF;
}

QColor QNColorToQColor(TColor Color)
{
    const TColor rgb = QNColorToRGB(Color);
    return QColor(QNGetRValue(rgb), QNGetGValue(rgb), QNGetBValue(rgb));
}

TColor QNColorFromQColor(const QColor& Color)
{
    const QColor rgb = Color.toRgb();
    return QNRGB(rgb.red(), rgb.green(), rgb.blue());
}
