/*
 * Computes the texture gallery's modes, list contents, tile layout, scrolling and texts as plain
 * values, without touching a widget. The list functions fold case: package and group names
 * collapse to one spelling each, and filtered item indices are sorted by name. Rebuild lays out
 * one tile per image size row by row from the top and stores the width and mode index it used, so
 * NeedsRebuild can tell when the stored Rects are stale. Band and IndexAt walk those Rects and
 * stop early, which relies on tile tops never decreasing in list order. The text functions combine
 * an item's fields with a tile status to build labels, hints and the status line.
 */
#include "QNTextureGalleryLayout.h"

#include "QNUnrealTextureData.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTileGap = 8;
constexpr int kTileExtraWidth = 16;
// A tile is laid out as 8 pixels above the image, then the image, then 8 pixels of gap, then the
// 56-pixel label band, which makes 72 extra pixels; the 16 extra across gives 8 pixels on each
// side of the image.
constexpr int kTileExtraHeight = 72;
constexpr int kLabelBandHeight = 56;
constexpr int kWheelPixelsPerNotch = 144;
constexpr int kWheelNotch = 120;
constexpr int kMinimumWheelStep = 48;
constexpr int kMinimumLoadMargin = 48;
constexpr int kUnknownTextureSize = 64;

// Distinct texts, case-insensitively, sorted the same way; the first spelling met is kept.
QStringList DistinctSorted(const QStringList& ATexts)
{
    // Keyed by the lower-cased text, so the map's order is the case-insensitive order; for example
    // {"Foo", "foo", "Bar"} gives {"Bar", "Foo"}.
    QMap<QString, QString> byKey;
    for (const QString& text : ATexts) {
        const QString key = text.toLower();
        if (!text.isEmpty() && !byKey.contains(key))
            byKey.insert(key, text);
    }
    QStringList result;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        result.append(it.value());
    return result;
}

QString SizeOrUnknown(const TQNGameFontListItem& AItem, const QString& AUnknown)
{
    if (AItem.Width < 1 || AItem.Height < 1)
        return AUnknown;
    return QStringLiteral("%1 x %2").arg(AItem.Width).arg(AItem.Height);
}

} // namespace

const QStringList& QNTextureDisplayModeTexts()
{
    // The list order must follow TQNTextureDisplayMode, because a list index is converted straight
    // to a mode.
    static const QStringList texts{QStringLiteral("Scale 50%"),       QStringLiteral("Scale 100%"),
                                   QStringLiteral("Scale 200%"),      QStringLiteral("Tiled 32 x 32"),
                                   QStringLiteral("Tiled 64 x 64"),   QStringLiteral("Tiled 128 x 128"),
                                   QStringLiteral("Tiled 256 x 256"), QStringLiteral("Tiled 512 x 512")};
    return texts;
}

TQNTextureDisplayMode QNTextureDisplayModeFromIndex(int AItemIndex)
{
    // An index of -1, as a list with no selection reports, falls back to tdmTiled128.
    if (AItemIndex < tdmScale50 || AItemIndex > tdmTiled512)
        return tdmTiled128;
    return TQNTextureDisplayMode(AItemIndex);
}

bool QNTextureDisplayModeIsTiled(TQNTextureDisplayMode AMode)
{
    // Relies on the enum placing every tiled mode after the scale modes.
    return AMode >= tdmTiled32;
}

int QNTextureDisplayModeScalePercent(TQNTextureDisplayMode AMode)
{
    switch (AMode) {
    case tdmScale50:
        return 50;
    case tdmScale200:
        return 200;
    default:
        return 100;
    }
}

int QNTextureDisplayModeTiledSize(TQNTextureDisplayMode AMode)
{
    // Each tiled step doubles the size: tdmTiled32 gives 32 << 0 = 32, tdmTiled128 gives 32 << 2 =
    // 128, and tdmTiled512 gives 32 << 4 = 512.
    return QNTextureDisplayModeIsTiled(AMode) ? 32 << (AMode - tdmTiled32) : 0;
}

QSize QNTextureDisplaySize(TQNTextureDisplayMode AMode, const TQNGameFontListItem* AItem)
{
    if (QNTextureDisplayModeIsTiled(AMode)) {
        const int size = QNTextureDisplayModeTiledSize(AMode);
        return {size, size};
    }
    const int percent = QNTextureDisplayModeScalePercent(AMode);
    auto scaled = [percent](int ASize) {
        // For example, at 50% a width of 0 becomes 64 * 50 / 100 = 32, and a width of 3 gives 1.5,
        // which std::lround rounds to 2.
        const int size = ASize > 0 ? ASize : kUnknownTextureSize;
        return std::max(1, int(std::lround(double(size) * percent / 100)));
    };
    return {scaled(AItem ? AItem->Width : 0), scaled(AItem ? AItem->Height : 0)};
}

QStringList QNTexturePackageNames(const QList<TQNGameFontListItem>& AItems)
{
    QStringList names;
    names.reserve(AItems.size());
    for (const TQNGameFontListItem& item : AItems)
        names.append(item.PackageName);
    return DistinctSorted(names);
}

QStringList QNTextureGroupItems(const QList<TQNGameFontListItem>& AItems, const QString& APackageName)
{
    QStringList groups;
    bool bHasRoot = false;
    for (const TQNGameFontListItem& item : AItems) {
        if (item.PackageName.compare(APackageName, Qt::CaseInsensitive) != 0)
            continue;
        if (item.GroupName.isEmpty())
            bHasRoot = true;
        else
            groups.append(item.GroupName);
    }
    QStringList result;
    // An empty package name gets no "<ALL>" entry, but it still matches items whose package name
    // is empty.
    if (!APackageName.isEmpty())
        result.append(kTextureAllGroups);
    if (bHasRoot)
        result.append(kTextureRootGroup);
    // The group names come after the two marker entries, whatever their own sort order.
    result.append(DistinctSorted(groups));
    return result;
}

QList<int> QNFilterTextureItems(const QList<TQNGameFontListItem>& AItems, const QString& APackageName,
                                const QString& AGroupName, bool bAllGroups)
{
    QList<int> indices;
    QStringList keys;
    for (int i = 0; i < AItems.size(); ++i) {
        const TQNGameFontListItem& item = AItems[i];
        if (item.PackageName.compare(APackageName, Qt::CaseInsensitive) != 0)
            continue;
        // With bAllGroups false, an empty AGroupName selects exactly the items that have no group.
        if (!bAllGroups && item.GroupName.compare(AGroupName, Qt::CaseInsensitive) != 0)
            continue;
        indices.append(i);
    }
    // Keys built once: the sort compares each many times.
    QHash<int, QString> sortKeys;
    sortKeys.reserve(indices.size());
    for (int index : std::as_const(indices))
        sortKeys.insert(index, AItems[index].ObjectName + QChar(1) + AItems[index].Reference);
    std::stable_sort(indices.begin(), indices.end(), [&sortKeys](int A, int B) {
        return sortKeys.value(A).compare(sortKeys.value(B), Qt::CaseInsensitive) < 0;
    });
    return indices;
}

int QNTextureListSelection(const QStringList& AItems, const QString& ARemembered, const QString& APreferred)
{
    if (AItems.isEmpty())
        return -1;
    if (!ARemembered.isEmpty()) {
        // The lookup is exact and case-sensitive, and a remembered text that is still present wins
        // over APreferred.
        const int index = AItems.indexOf(ARemembered);
        if (index >= 0)
            return index;
    }
    if (!APreferred.isEmpty()) {
        const int index = AItems.indexOf(APreferred);
        if (index >= 0)
            return index;
    }
    return 0;
}

void TQNTextureGalleryLayout::Rebuild(const QList<QSize>& AImageSizes, int AClientWidth, int AClientHeight,
                                      int AModeIndex)
{
    // Width and mode are recorded even for an empty list, so NeedsRebuild stays false until the
    // input changes; the content height is then just the client height.
    Rects.clear();
    ContentHeight = AClientHeight;
    ViewportWidth = AClientWidth;
    ModeIndex = AModeIndex;
    if (AImageSizes.isEmpty())
        return;
    Rects.reserve(AImageSizes.size());
    int x = kTileGap;
    int y = kTileGap;
    int rowHeight = 0;
    // The lower limit of 9 keeps the arithmetic sane for a zero or tiny client width; there every
    // tile starts its own row.
    const int rightLimit = std::max(AClientWidth - kTileGap, 9);
    for (const QSize& image : AImageSizes) {
        const int tileWidth = image.width() + kTileExtraWidth;
        const int tileHeight = image.height() + kTileExtraHeight;
        // For example, with a client width of 300 the limit is 292; two tiles of 144 pixels each
        // (128 + 16) place the first at x = 8, and the second would end at 160 + 144 = 304, so it
        // wraps to x = 8 on a new row.
        if (x > kTileGap && x + tileWidth > rightLimit) {
            x = kTileGap;
            y += rowHeight + kTileGap;
            rowHeight = 0;
        }
        Rects.append(QRect(x, y, tileWidth, tileHeight));
        x += tileWidth + kTileGap;
        rowHeight = std::max(rowHeight, tileHeight);
    }
    // The height adds the last row and a bottom gap, but never drops below the client height, so
    // the scroll range covers at least the viewport.
    ContentHeight = std::max(y + rowHeight + kTileGap, AClientHeight);
}

QList<int> TQNTextureGalleryLayout::Band(int ATop, int ABottom) const
{
    QList<int> indices;
    for (int i = 0; i < Rects.size(); ++i) {
        const QRect& tile = Rects[i];
        // A short tile of a row may end above the band while its row still reaches it.
        if (QNRectBottom(tile) < ATop)
            continue;
        // All tiles of a row share one top, and rows are appended downwards, so every tile after
        // this one also starts below the band.
        if (tile.y() > ABottom)
            break;
        indices.append(i);
    }
    return indices;
}

int TQNTextureGalleryLayout::IndexAt(int X, int AContentY) const
{
    for (int i = 0; i < Rects.size(); ++i) {
        const QRect& tile = Rects[i];
        if (QNRectBottom(tile) < AContentY)
            continue;
        // The same ordering as in Band applies here: once a tile starts below the point, no later
        // tile can contain it.
        if (tile.y() > AContentY)
            return -1;
        if (X >= tile.x() && X < tile.x() + tile.width() && AContentY >= tile.y() && AContentY < QNRectBottom(tile))
            return i;
    }
    return -1;
}

void QNTextureLoadBand(int AScrollPosition, int AClientHeight, int& Top, int& Bottom)
{
    // For example, a client height of 600 gives a margin of 300, so a scroll position of 1000
    // gives a band from 700 to 1900; a client height of 60 still gets a margin of 48.
    const int margin = std::max(AClientHeight / 2, kMinimumLoadMargin);
    Top = std::max(0, AScrollPosition - margin);
    Bottom = AScrollPosition + AClientHeight + margin;
}

int QNTextureWheelScrollPosition(int APosition, int AWheelDelta, int ARange, int AClientHeight)
{
    // One notch of 120 gives 144 pixels. The delta is subtracted below, so a positive wheel delta
    // scrolls up and a delta of -240 moves 288 pixels down.
    int delta = int(std::lround(double(AWheelDelta) * kWheelPixelsPerNotch / kWheelNotch));
    if (delta == 0 && AWheelDelta != 0)
        delta = AWheelDelta > 0 ? kMinimumWheelStep : -kMinimumWheelStep;
    // The maximum is 0 when the content is shorter than the client, which pins the position at the
    // top.
    const int maximum = std::max(0, ARange - AClientHeight);
    return std::clamp(APosition - delta, 0, maximum);
}

TQNTextureTileGeometry QNTextureTileGeometry(const QRect& ATile, const QSize& AImageSize)
{
    TQNTextureTileGeometry geometry;
    geometry.Image = QRect(ATile.x() + 8, ATile.y() + 8, AImageSize.width(), AImageSize.height());
    const int bandTop = QNRectBottom(ATile) - kLabelBandHeight;
    geometry.LabelBand = QRect(ATile.x(), bandTop, ATile.width(), kLabelBandHeight);
    const int left = ATile.x() + 4;
    const int width = ATile.width() - 8;
    // The name line spans bandTop + 2 to bandTop + 20 and overlaps the class line by one pixel.
    // The details line starts at bandTop + 37, is 17 pixels high and ends 2 pixels above the
    // band's bottom.
    geometry.NameLine = QRect(left, bandTop + 2, width, 18);
    geometry.ClassLine = QRect(left, bandTop + 19, width, 19);
    geometry.DetailsLine = QRect(left, bandTop + 37, width, kLabelBandHeight - 2 - 37);
    return geometry;
}

QString QNTextureClassText(const TQNGameFontListItem& AItem)
{
    const QString text = AItem.TextureClassName.trimmed();
    return text.isEmpty() ? QStringLiteral("Texture") : text;
}

QString QNTextureDetailsText(const TQNGameFontListItem& AItem, TQNTextureTileStatus AStatus, const QSize& ABitmapSize)
{
    const QString format = UnrealTextureFormatName(AItem.TextureFormat);
    switch (AStatus) {
    case ttsLoaded:
    case ttsAnimated: {
        QString text = QStringLiteral("%1 x %2 | %3").arg(ABitmapSize.width()).arg(ABitmapSize.height()).arg(format);
        if (AStatus == ttsAnimated)
            text += QStringLiteral(" | animated");
        return text;
    }
    case ttsUnavailable:
    case ttsLoading: {
        // The item's own size is used here because no decoded bitmap exists yet; a 0 x 0 item
        // gives "<format> | loading".
        const QString word = AStatus == ttsUnavailable ? QStringLiteral("unavailable") : QStringLiteral("loading");
        const QString size = SizeOrUnknown(AItem, QString());
        return size.isEmpty() ? QStringLiteral("%1 | %2").arg(format, word)
                              : QStringLiteral("%1 | %2 | %3").arg(size, format, word);
    }
    }
    // Reached only for a status value outside the enum.
    return QString();
}

QString QNTextureHintText(const TQNGameFontListItem& AItem, TQNTextureTileStatus AStatus)
{
    // Indexed by the status value, so this order must match TQNTextureTileStatus.
    static const QString statusWords[] = {QStringLiteral("Loading"), QStringLiteral("Loaded"),
                                          QStringLiteral("Animated"), QStringLiteral("Unavailable")};
    const QStringList lines{
        QStringLiteral("Name: ") + AItem.ObjectName,
        QStringLiteral("Class: ") + QNTextureClassText(AItem),
        QStringLiteral("Size: ") + SizeOrUnknown(AItem, QStringLiteral("Unknown")),
        QStringLiteral("Format: ") + UnrealTextureFormatName(AItem.TextureFormat),
        QStringLiteral("Status: ") + statusWords[AStatus],
        QStringLiteral("Reference: ") + AItem.Reference,
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString QNTextureStatusText(const TQNTextureStatusFacts& AFacts)
{
    // The scan message appears only while there are no items yet; once items exist the package and
    // group line takes over.
    if (!AFacts.bHasItems)
        return AFacts.bScanActive ? QStringLiteral("Scanning Unreal packages for serialized textures...")
                                  : QStringLiteral("No serialized game textures are available.");
    if (AFacts.PackageName.isEmpty())
        return QStringLiteral("Select a package.");
    // An empty group shows as "<Root>", for example "Pkg  |  <Root>  |  12 texture(s)"; the loaded
    // and unavailable counts are added only when they are above 0.
    QString text = QStringLiteral("%1  |  %2  |  %3 texture(s)")
                       .arg(AFacts.PackageName, AFacts.GroupName.isEmpty() ? kTextureRootGroup : AFacts.GroupName)
                       .arg(AFacts.FilteredCount);
    if (AFacts.LoadedCount > 0)
        text += QStringLiteral("  |  %1 loaded").arg(AFacts.LoadedCount);
    if (AFacts.UnavailableCount > 0)
        text += QStringLiteral("  |  %1 unavailable").arg(AFacts.UnavailableCount);
    if (AFacts.bLoading)
        text += QStringLiteral("  |  Loading visible textures...");
    if (const TQNGameFontListItem* item = AFacts.SelectedItem) {
        switch (AFacts.SelectedStatus) {
        case ttsLoaded:
        case ttsAnimated:
            // Uses the decoded bitmap size and the raw class name, without QNTextureClassText's
            // "Texture" fallback.
            text += QStringLiteral("  |  Selected: %1 (%2 x %3, %4, %5)")
                        .arg(item->ObjectName)
                        .arg(AFacts.SelectedBitmapSize.width())
                        .arg(AFacts.SelectedBitmapSize.height())
                        .arg(item->TextureClassName, UnrealTextureFormatName(item->TextureFormat));
            break;
        case ttsUnavailable:
            text += QStringLiteral("  |  Selected: ") + item->ObjectName + QStringLiteral(" (unavailable)");
            break;
        case ttsLoading:
            text += QStringLiteral("  |  Selected: ") + item->ObjectName;
            break;
        }
    }
    return text;
}

QString QNTextureGalleryMessage(bool bScanActive, bool bHasItems, bool bPackageSelected)
{
    // An active scan takes precedence here even when items exist, which is the reverse of the
    // status line's order.
    if (bScanActive)
        return QStringLiteral("Scanning Unreal packages for textures...");
    if (bHasItems)
        return bPackageSelected ? QStringLiteral("No textures were found in the selected group.")
                                : QStringLiteral("Select a package.");
    return QStringLiteral("No serialized game textures were found.");
}
