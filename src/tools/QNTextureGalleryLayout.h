#pragma once
// The texture gallery without its widgets: display modes, the package and group lists, the
// filtered and ordered items, the tile layout, the visible and load bands, the hit test, the
// wheel arithmetic and the texts (tile details, hint, status line, gallery message). Pure
// functions over the browser's texture items; nothing here touches a widget.
//
// Coordinates: a tile is a rectangle in content coordinates (y grows down from the content
// top); its right and bottom edges are exclusive (x + width, y + height).

#include "uFrmResourceBrowser.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// In the item order of the display-mode drop-down list.
enum TQNTextureDisplayMode {
    tdmScale50,
    tdmScale100,
    tdmScale200,
    tdmTiled32,
    tdmTiled64,
    tdmTiled128,
    tdmTiled256,
    tdmTiled512
};

const QStringList& QNTextureDisplayModeTexts();
// An item index 0..7 is its mode; anything else (no selection) is tdmTiled128.
TQNTextureDisplayMode QNTextureDisplayModeFromIndex(int AItemIndex);
bool QNTextureDisplayModeIsTiled(TQNTextureDisplayMode AMode);
// 50, 100 or 200 in a scale mode, 100 in a tiled mode.
int QNTextureDisplayModeScalePercent(TQNTextureDisplayMode AMode);
// 32..512 in a tiled mode, 0 in a scale mode.
int QNTextureDisplayModeTiledSize(TQNTextureDisplayMode AMode);
// The tile image size: the square of a tiled mode, else the item's size (64 for a missing item
// or a size of 0 or less) scaled and rounded, at least 1.
QSize QNTextureDisplaySize(TQNTextureDisplayMode AMode, const TQNGameFontListItem* AItem);

inline const QString kTextureAllGroups = QStringLiteral("<ALL>");
inline const QString kTextureRootGroup = QStringLiteral("<Root>");

// The distinct non-empty package names, case-insensitively distinct and sorted.
QStringList QNTexturePackageNames(const QList<TQNGameFontListItem>& AItems);
// The group list of a package: "<ALL>" when a package is given, "<Root>" when one of its items
// has no group, then its distinct groups sorted.
QStringList QNTextureGroupItems(const QList<TQNGameFontListItem>& AItems, const QString& APackageName);
// Indices of the items of the package and group ("<Root>" given as an empty group), ordered by
// object name then reference, case-insensitively, equal keys kept in list order.
QList<int> QNFilterTextureItems(const QList<TQNGameFontListItem>& AItems, const QString& APackageName,
                                const QString& AGroupName, bool bAllGroups);

// Where the selected item text of a rebuilt list goes: the remembered text when it is still
// there, else APreferred when present, else the first item; -1 for an empty list.
int QNTextureListSelection(const QStringList& AItems, const QString& ARemembered,
                           const QString& APreferred = QString());

inline int QNRectBottom(const QRect& ARect)
{
    return ARect.y() + ARect.height();
}

// The tiles of the filtered items, rebuilt only when the item count, the client width or the
// display-mode item index differs from what it was built for.
struct TQNTextureGalleryLayout {
    QList<QRect> Rects;
    int ContentHeight = 0;
    int ViewportWidth = -1;
    int ModeIndex = -1;

    void Invalidate()
    {
        ViewportWidth = -1;
        ModeIndex = -1;
    }
    bool NeedsRebuild(int AItemCount, int AClientWidth, int AModeIndex) const
    {
        return Rects.size() != AItemCount || AClientWidth != ViewportWidth || AModeIndex != ModeIndex;
    }
    // Rows from the left with 8 pixels around and between tiles; a tile is its image plus 16
    // across and 72 down (the label band). The first tile of a row goes in even when wider
    // than the row. The content is at least the client height.
    void Rebuild(const QList<QSize>& AImageSizes, int AClientWidth, int AClientHeight, int AModeIndex);
    // The tiles with bottom >= ATop and top <= ABottom, in layout order: the walk skips tiles
    // above and stops at the first tile below.
    QList<int> Band(int ATop, int ABottom) const;
    // The tile containing (X, AContentY), right and bottom edges excluded; -1 for none.
    int IndexAt(int X, int AContentY) const;
};

// The band whose references are requested: the viewport plus half its height (at least 48)
// above and below, never above the content top.
void QNTextureLoadBand(int AScrollPosition, int AClientHeight, int& Top, int& Bottom);

// The scroll position after a wheel turn: 144 pixels per notch of 120, 48 with the wheel's
// sign for a delta too small to give a pixel, kept within 0..range less the client height.
int QNTextureWheelScrollPosition(int APosition, int AWheelDelta, int ARange, int AClientHeight);

// Where a tile's parts go, in the coordinates of its rectangle.
struct TQNTextureTileGeometry {
    QRect Image;
    QRect LabelBand;
    QRect NameLine;
    QRect ClassLine;
    QRect DetailsLine;
};
TQNTextureTileGeometry QNTextureTileGeometry(const QRect& ATile, const QSize& AImageSize);

enum TQNTextureTileStatus { ttsLoading, ttsLoaded, ttsAnimated, ttsUnavailable };

// The trimmed class name, "Texture" when empty.
QString QNTextureClassText(const TQNGameFontListItem& AItem);
// The label's details line: the decoded size (ABitmapSize) for a loaded tile, else the item's
// size marked "unavailable" or "loading" (the size left out when unknown).
QString QNTextureDetailsText(const TQNGameFontListItem& AItem, TQNTextureTileStatus AStatus, const QSize& ABitmapSize);
// Six lines separated by CR LF: name, class, size, format, status, reference.
QString QNTextureHintText(const TQNGameFontListItem& AItem, TQNTextureTileStatus AStatus);

// What the status line is made of.
struct TQNTextureStatusFacts {
    bool bHasItems = false;
    bool bScanActive = false;
    QString PackageName; // empty: none selected
    QString GroupName;   // empty: <Root>
    int FilteredCount = 0;
    int LoadedCount = 0;
    int UnavailableCount = 0;
    bool bLoading = false;
    const TQNGameFontListItem* SelectedItem = nullptr;
    TQNTextureTileStatus SelectedStatus = ttsLoading;
    QSize SelectedBitmapSize;
};
QString QNTextureStatusText(const TQNTextureStatusFacts& AFacts);
// The gallery's message when there is no tile to draw.
QString QNTextureGalleryMessage(bool bScanActive, bool bHasItems, bool bPackageSelected);
