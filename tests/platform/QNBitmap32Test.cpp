/*
 * Tests the 32-bit bitmap: its premultiply rounding, the byte layout of pixels in memory, how
 * out-of-range coordinates are ignored, and how a size with a zero or negative side becomes an
 * empty bitmap.
 */
#include "QNBitmap32.h"

#include <gtest/gtest.h>

#include <tuple>

TEST(Bitmap32, PremultiplyRoundsExactlyForEveryColourAndAlpha)
{
    // All 256×256 pairs are checked against the product divided by 255, rounded to nearest. For
    // example, c=255 and a=128 give 128, and c=1 and a=128 give (128+127)/255 = 1.
    for (unsigned c = 0; c < 256; ++c)
        for (unsigned a = 0; a < 256; ++a)
            ASSERT_EQ(QNPremultiply(c, a), (c * a + 127) / 255) << c << " " << a;
}

TEST(Bitmap32, PixelsAreStoredBlueGreenRedAlphaPremultipliedTopRowFirst)
{
    // 3 pixels × 4 bytes gives 12 bytes per row with no padding, 24 for both rows. SetPixel takes
    // red, green, blue, alpha. The last pixel of row 1 starts at byte 8 and holds blue 0, green 0,
    // red 255 premultiplied by 128 to give 128, then alpha 128.
    TQNBitmap32 bitmap(3, 2);
    EXPECT_EQ(bitmap.BytesPerLine(), 12);
    EXPECT_EQ(bitmap.ByteCount(), 24u);
    bitmap.SetPixel(2, 1, 255, 0, 0, 128);
    bitmap.SetPixel(0, 0, 10, 20, 30, 255);
    const std::uint8_t* last = bitmap.ScanLine(1) + 8;
    EXPECT_EQ(last[0], 0);
    EXPECT_EQ(last[1], 0);
    EXPECT_EQ(last[2], 128);
    EXPECT_EQ(last[3], 128);
    // Pixel packs as 0xAARRGGBB, so (10, 20, 30, 255) reads 0xFF0A141E, while the first byte in
    // memory is blue, 30.
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(bitmap.Bits()[0], 30);
}

TEST(Bitmap32, CoordinatesOutsideAreIgnoredAndEmptySizesGiveAnEmptyBitmap)
{
    TQNBitmap32 bitmap(2, 2);
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{2, 0}, std::pair{0, 2}})
        bitmap.SetPixel(x, y, 1, 2, 3, 4);
    EXPECT_EQ(bitmap, TQNBitmap32(2, 2));
    EXPECT_EQ(bitmap.Pixel(5, 5), 0u);
    bitmap.SetSize(0, 7);
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_EQ(bitmap.ByteCount(), 0u);
}

TEST(Bitmap32, SizingForOverwriteGivesTheSizeAndEmptySizesGiveAnEmptyBitmap)
{
    TQNBitmap32 bitmap(2, 2);
    // For example, 3×5 gives 60 bytes. A zero or negative side gives zero bytes and reports 0×0
    // whatever was asked.
    for (auto [w, h, bytes] : {std::tuple{3, 5, 60}, std::tuple{1, 1, 4}, std::tuple{0, 4, 0}, std::tuple{4, -1, 0}}) {
        bitmap.SetSizeForOverwrite(w, h);
        EXPECT_EQ(bitmap.ByteCount(), std::size_t(bytes));
        EXPECT_EQ(bitmap.Width(), bytes ? w : 0);
        EXPECT_EQ(bitmap.Height(), bytes ? h : 0);
    }
}
