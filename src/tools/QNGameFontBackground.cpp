/*
 * Draws a preview background over an OpenGL preview surface, either as a checkerboard of 12-pixel
 * squares or as one solid fill, and supplies the list texts for choosing it. The item texts are in
 * the same order as the enum values, so a list index goes straight through
 * QNGameFontBackgroundKindOf to a kind that QNDrawGameFontBackground draws.
 */
#include "QNGameFontBackground.h"

#include "QNOpenGLPreview.h"

#include <algorithm>

QStringList QNGameFontBackgroundItems()
{
    return {QStringLiteral("Dark checkerboard"),  QStringLiteral("Medium checkerboard"),
            QStringLiteral("Light checkerboard"), QStringLiteral("Black"),
            QStringLiteral("Dark gray"),          QStringLiteral("Gray"),
            QStringLiteral("Light gray"),         QStringLiteral("White"),
            QStringLiteral("Custom color")};
}

TQNGameFontBackgroundKind QNGameFontBackgroundKindOf(int AItemIndex)
{
    // The enum values run 0 to 8 with no gaps, so the cast is exact inside the range; -1 (no
    // selection) or 9 falls back to the dark checkerboard.
    return AItemIndex >= gfbCheckerDark && AItemIndex <= gfbCustom ? TQNGameFontBackgroundKind(AItemIndex)
                                                                   : gfbCheckerDark;
}

void QNDrawCheckerBackground(TQNOpenGLPreviewSurface* ASurface, const QColor& AColor1, const QColor& AColor2,
                             int ATileSize)
{
    if (!ASurface || ATileSize <= 0)
        return;
    const int width = ASurface->Width();
    const int height = ASurface->Height();
    // row and column count tiles, not pixels, so their sum decides the colour. With a tile of 12
    // and a width of 30, x runs 0, 12 and 24, and the last square is min(12, 6) = 6 pixels wide.
    for (int y = 0, row = 0; y < height; y += ATileSize, ++row)
        for (int x = 0, column = 0; x < width; x += ATileSize, ++column) {
            const QRect square(x, y, std::min(ATileSize, width - x), std::min(ATileSize, height - y));
            ASurface->DrawSolid(square, (column + row) % 2 == 0 ? AColor1 : AColor2, 255, wgbmNormal);
        }
}

void QNDrawGameFontBackground(TQNOpenGLPreviewSurface* ASurface, TQNGameFontBackgroundKind AKind,
                              const QColor& ACustomColor)
{
    if (!ASurface)
        return;
    constexpr int kSquare = 12;
    // The first switch handles the three checkerboards and returns; only the solid kinds reach the
    // second switch.
    switch (AKind) {
    case gfbCheckerMedium:
        QNDrawCheckerBackground(ASurface, QColor(92, 92, 92), QColor(116, 116, 116), kSquare);
        return;
    case gfbCheckerLight:
        QNDrawCheckerBackground(ASurface, QColor(216, 216, 216), QColor(238, 238, 238), kSquare);
        return;
    case gfbCheckerDark:
        QNDrawCheckerBackground(ASurface, QColor(28, 28, 28), QColor(44, 44, 44), kSquare);
        return;
    default:
        break;
    }
    QColor fill;
    switch (AKind) {
    case gfbBlack:
        fill = QColor(0, 0, 0);
        break;
    case gfbDarkGray:
        fill = QColor(48, 48, 48);
        break;
    case gfbGray:
        fill = QColor(128, 128, 128);
        break;
    case gfbLightGray:
        fill = QColor(208, 208, 208);
        break;
    case gfbWhite:
        fill = QColor(255, 255, 255);
        break;
    // gfbCustom, and any value outside the enum, fills with ACustomColor.
    default:
        fill = ACustomColor;
        break;
    }
    ASurface->DrawSolid(QRect(0, 0, ASurface->Width(), ASurface->Height()), fill, 255, wgbmNormal);
}
