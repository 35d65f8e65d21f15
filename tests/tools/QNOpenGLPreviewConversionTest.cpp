/*
 * Tests the CPU-side steps before a preview bitmap goes to OpenGL. QNConvertBitmapForUpload turns
 * premultiplied BGRA pixels into straight RGBA rows. QNOpenGLPreviewTextureKey names a cached
 * texture by bitmap address, size and alpha variant. QNIntersectClipRect intersects clip
 * rectangles and must still give a well-formed result when they do not overlap.
 */
#include "QNOpenGLPreview.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(QNConvertBitmapForUpload, UnpremultipliesWithRounding)
{
    struct TCase {
        std::array<std::uint8_t, 4> BGRA; // premultiplied, as stored
        bool bSourceHasAlpha;
        std::array<std::uint8_t, 4> RGBA;
    };
    // Each channel becomes (c x 255 + a / 2) div a. For {50, 100, 150, 200}, red is (150 x 255 +
    // 100) div 200 = 191.
    const TCase cases[] = {
        {{0, 0, 64, 128}, true, {128, 0, 0, 128}},    // (64 x 255 + 64) div 128
        {{0, 0, 100, 100}, true, {255, 0, 0, 100}},   // capped at 255
        {{10, 20, 30, 255}, true, {30, 20, 10, 255}}, // copied
        {{10, 20, 30, 0}, true, {0, 0, 0, 0}},        // transparent black whatever the colour
        {{10, 20, 30, 0}, false, {30, 20, 10, 255}},  // no source alpha: opaque
        {{1, 2, 3, 1}, true, {255, 255, 255, 1}},     {{50, 100, 150, 200}, true, {191, 128, 64, 200}},
    };
    for (const TCase& c : cases) {
        // A 1 x 1 bitmap makes Bits() exactly the four bytes copied in.
        TQNBitmap32 bitmap(1, 1);
        std::copy(c.BGRA.begin(), c.BGRA.end(), bitmap.Bits());
        std::array<std::uint8_t, 4> rgba{};
        QNConvertBitmapForUpload(bitmap, c.bSourceHasAlpha, rgba.data());
        EXPECT_EQ(rgba, c.RGBA) << int(c.BGRA[2]) << "/" << int(c.BGRA[3]);
    }
}

TEST(QNConvertBitmapForUpload, RowsTopFirstTightlyPacked)
{
    // Taken by these expectations as (x, y, r, g, b, a). Pixel (2, 1) is index 1 x 3 + 2 = 5 of
    // the output, so its blue byte is at 4 x 5 + 2.
    TQNBitmap32 bitmap(3, 2);
    bitmap.SetPixel(0, 0, 255, 0, 0, 255);
    bitmap.SetPixel(2, 1, 0, 0, 255, 255);
    std::vector<std::uint8_t> rgba(3 * 2 * 4);
    QNConvertBitmapForUpload(bitmap, true, rgba.data());
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(rgba[4 * 5 + 2], 255);
    // Pixels never set stay transparent.
    EXPECT_EQ(rgba[4 * 1 + 3], 0);
}

// The key is the address in hex, padded to the full pointer width, then "|width x height|" and A
// or O for the alpha variant.
TEST(QNOpenGLPreviewTextureKey, FullWidthIdentitySizeAndVariant)
{
    TQNBitmap32 bitmap(7, 3);
    const QString key = QNOpenGLPreviewTextureKey(bitmap, true);
    const QString identity = key.section(u'|', 0, 0);
    EXPECT_EQ(identity.size(), int(sizeof(void*) * 2));
    EXPECT_EQ(identity.toULongLong(nullptr, 16), reinterpret_cast<quintptr>(&bitmap));
    EXPECT_TRUE(key.endsWith("|7x3|A"));
    EXPECT_TRUE(QNOpenGLPreviewTextureKey(bitmap, false).endsWith("|7x3|O"));
    // Two bitmaps whose addresses share their low 32 bits must not share a key.
    const auto low = [](quintptr Value) {
        return QNOpenGLPreviewTextureKey(reinterpret_cast<const void*>(Value), 7, 3, true);
    };
    // Addresses that differ only above bit 31 exist only with 64-bit pointers.
    if constexpr (sizeof(quintptr) == 8) {
        EXPECT_NE(low(quintptr(0x0000000100001000ull)), low(quintptr(0x0000000200001000ull)));
    }
}

TEST(QNIntersectClipRect, KeepsAValidShapeWhenEmpty)
{
    // The result keeps the larger left and top and the smaller right and bottom.
    EXPECT_EQ(QNIntersectClipRect({0, 0, 10, 10}, {5, 5, 20, 20}), (TQNClipRect{5, 5, 10, 10}));
    const TQNClipRect outside = QNIntersectClipRect({0, 0, 10, 10}, {20, 30, 40, 50});
    // Rects that do not overlap collapse to the second rect's top-left, with right equal to left
    // and bottom equal to top.
    EXPECT_EQ(outside, (TQNClipRect{20, 30, 20, 30}));
    EXPECT_TRUE(outside.IsEmpty());
}

} // namespace
