#pragma once
// Colour values as scripts, settings and the colour dialog write them: 32 bits with red in the
// lowest byte, then green, then blue (0x00BBGGRR). The high byte marks the special values: a
// system colour (0xFF, low byte the system colour index), "no colour" and "default colour".
// They are resolved to plain RGB before colours are compared, converted or written as text.

#include <QColor>

#include <cstdint>

using TColor = std::uint32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clSilver = 0x00C0C0C0;
// System colours: drawn in the application palette's nearest role.
inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;

constexpr TColor QNRGB(int Red, int Green, int Blue)
{
    return TColor(Red & 0xFF) | (TColor(Green & 0xFF) << 8) | (TColor(Blue & 0xFF) << 16);
}
constexpr int QNGetRValue(TColor Color)
{
    return int(Color & 0xFF);
}
constexpr int QNGetGValue(TColor Color)
{
    return int((Color >> 8) & 0xFF);
}
constexpr int QNGetBValue(TColor Color)
{
    return int((Color >> 16) & 0xFF);
}

// A system colour becomes the RGB of its palette role (an unknown index gives black);
// clNone and clDefault become black; any other value keeps its low 24 bits.
TColor QNColorToRGB(TColor Color);
// Opaque QColor of the resolved RGB.
QColor QNColorToQColor(TColor Color);
TColor QNColorFromQColor(const QColor& Color);
