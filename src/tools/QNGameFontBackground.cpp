#include "QNGameFontBackground.h"

#include "QNWindowOpenGL.h"

#include <algorithm>

namespace {

constexpr int kCheckerTileSize = 12;

} // namespace

const QStringList& QNGameFontBackgroundTexts()
{
    static const QStringList texts{QStringLiteral("Dark checkerboard"), QStringLiteral("Medium checkerboard"),
                                   QStringLiteral("Light checkerboard"), QStringLiteral("Black"),
                                   QStringLiteral("Dark gray"),          QStringLiteral("Gray"),
                                   QStringLiteral("Light gray"),         QStringLiteral("White"),
                                   QStringLiteral("Custom color")};
    return texts;
}

TQNGameFontBackgroundKind QNGameFontBackgroundKindFromIndex(int AItemIndex)
{
    if (AItemIndex < gfbCheckerDark || AItemIndex > gfbCustom)
        return gfbCheckerDark;
    return TQNGameFontBackgroundKind(AItemIndex);
}

void QNDrawCheckerBackground(TQNWindowOpenGLSurface& ASurface, const QColor& AColor1, const QColor& AColor2,
                             int ATileSize)
{
    if (ATileSize < 1)
        return;
    const int width = ASurface.Width();
    const int height = ASurface.Height();
    for (int y = 0, row = 0; y < height; y += ATileSize, ++row) {
        for (int x = 0, column = 0; x < width; x += ATileSize, ++column) {
            const QRect square(x, y, std::min(ATileSize, width - x), std::min(ATileSize, height - y));
            ASurface.DrawSolid(square, (column + row) % 2 == 0 ? AColor1 : AColor2, 255, wgbmNormal);
        }
    }
}

void QNDrawGameFontBackground(TQNWindowOpenGLSurface& ASurface, TQNGameFontBackgroundKind AKind,
                              const QColor& ACustomColor)
{
    auto solid = [&ASurface](const QColor& AColor) {
        ASurface.DrawSolid(QRect(0, 0, ASurface.Width(), ASurface.Height()), AColor, 255, wgbmNormal);
    };
    switch (AKind) {
    case gfbCheckerDark:
        QNDrawCheckerBackground(ASurface, QColor(28, 28, 28), QColor(44, 44, 44), kCheckerTileSize);
        break;
    case gfbCheckerMedium:
        QNDrawCheckerBackground(ASurface, QColor(92, 92, 92), QColor(116, 116, 116), kCheckerTileSize);
        break;
    case gfbCheckerLight:
        QNDrawCheckerBackground(ASurface, QColor(216, 216, 216), QColor(238, 238, 238), kCheckerTileSize);
        break;
    case gfbBlack:
        solid(QColor(0, 0, 0));
        break;
    case gfbDarkGray:
        solid(QColor(48, 48, 48));
        break;
    case gfbGray:
        solid(QColor(128, 128, 128));
        break;
    case gfbLightGray:
        solid(QColor(208, 208, 208));
        break;
    case gfbWhite:
        solid(QColor(255, 255, 255));
        break;
    case gfbCustom:
        solid(ACustomColor);
        break;
    }
}
