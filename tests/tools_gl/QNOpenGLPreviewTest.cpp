// The preview surface drawn into a real framebuffer and read back.
#include "QNOpenGLPreview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <functional>

namespace {

// Each test gets a 64 x 48 preview control that is shown and exposed, draws one frame through
// Render, and checks pixels read back from the real framebuffer.
class QNOpenGLPreviewTest : public ::testing::Test {
protected:
    TQNOpenGLPreviewControl mControl;

    void SetUp() override
    {
        mControl.resize(64, 48);
        mControl.show();
        // The ASSERT ends the test early if the window is never exposed within the timeout; the
        // size checks in the first test depend on this 64 x 48 framebuffer existing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mControl));
    }

    // Renders one frame with Draw and returns what reached the framebuffer.
    QImage Render(const std::function<void(TQNOpenGLPreviewSurface&)>& Draw)
    {
        // The hook captures Draw by reference, which holds only because grabFramebuffer renders
        // the frame synchronously inside this call and the hook is cleared before Render returns.
        mControl.SetOnRender([&](TQNOpenGLPreviewControl*, TQNOpenGLPreviewSurface& Surface) { Draw(Surface); });
        // Converting to RGB32 drops alpha, so pixelColor compares equal to opaque QColor values
        // whatever format the framebuffer uses.
        QImage image = mControl.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        // Clearing the hook stops any later repaint from calling a Draw that no longer exists.
        mControl.SetOnRender(nullptr);
        return image;
    }

    static QColor At(const QImage& Image, int X, int Y) { return Image.pixelColor(X, Y); }
};

// Each 10 x 10 square on the top row exercises one blend mode; the pixel at (x + 5, 5) samples the
// middle of each square.
TEST_F(QNOpenGLPreviewTest, FrameIsBlackAndSolidFillsBlend)
{
    const QImage image = Render([](TQNOpenGLPreviewSurface& Surface) {
        EXPECT_EQ(Surface.Width(), 64);
        EXPECT_EQ(Surface.Height(), 48);
        Surface.DrawSolid(QRect(0, 0, 10, 10), QColor(255, 0, 0), 255, wgbmNormal);
        // Blue 255 at alpha 128 over black gives 255 x 128 / 255 = 128, which is the value the
        // check allows within 2.
        Surface.DrawSolid(QRect(10, 0, 10, 10), QColor(0, 0, 255), 128, wgbmNormal); // blends below 255
        Surface.DrawSolid(QRect(20, 0, 10, 10), QColor(200, 200, 200), 255, wgbmNormal);
        Surface.DrawSolid(QRect(20, 0, 10, 10), QColor(128, 128, 128), 255, wgbmModulated); // dst x src x 2
        // Grey 100 is laid first so the translucent draw has a known destination to blend over.
        Surface.DrawSolid(QRect(30, 0, 10, 10), QColor(100, 100, 100), 255, wgbmNormal);
        Surface.DrawSolid(QRect(30, 0, 10, 10), QColor(100, 0, 0), 255, wgbmTranslucent); // src + dst x (1 - src)
        Surface.DrawSolid(QRect(40, 0, 10, 10), QColor(0, 255, 0), 100, wgbmMasked);      // alpha test drops it
        Surface.DrawSolid(QRect(50, 0, 10, 10), QColor(0, 255, 0), 200, wgbmMasked);      // passes, drawn opaque
    });
    // The pixel at (60, 40) lies outside every rectangle, which shows that the frame starts
    // cleared to black.
    EXPECT_EQ(At(image, 60, 40), QColor(0, 0, 0));
    EXPECT_EQ(At(image, 5, 5), QColor(255, 0, 0));
    EXPECT_NEAR(At(image, 15, 5).blue(), 128, 2);
    EXPECT_NEAR(At(image, 25, 5).red(), 200, 3); // 200 x 128 / 255 + 128 x 200 / 255
    EXPECT_NEAR(At(image, 35, 5).red(), 100 + 100 * 155 / 255, 3);
    // Green in the source is 0, so only the destination term is left: 100 x (1 - 0) = 100.
    EXPECT_NEAR(At(image, 35, 5).green(), 100, 2);
    // Alpha 100 fails the masked alpha test, so the square stays black.
    EXPECT_EQ(At(image, 45, 5), QColor(0, 0, 0));
    EXPECT_EQ(At(image, 55, 5), QColor(0, 255, 0));
}

TEST_F(QNOpenGLPreviewTest, ClipStackScissors)
{
    const QImage image = Render([](TQNOpenGLPreviewSurface& Surface) {
        Surface.PushClip(QRect(100, 100, 10, 10)); // outside the frame: nothing drawn
        Surface.DrawSolid(QRect(0, 0, 64, 48), QColor(255, 255, 255), 255, wgbmNormal);
        Surface.PopClip();
        Surface.PopClip(); // an empty stack changes nothing
        Surface.PushClip(QRect(8, 4, 8, 8));
        Surface.PushClip(QRect(12, 0, 40, 40)); // intersected: 12..16 x 4..12
        Surface.DrawSolid(QRect(0, 0, 64, 48), QColor(0, 255, 0), 255, wgbmNormal);
        Surface.PopClip();
        Surface.PopClip();
        // Both clips are popped by now, so this 4 x 4 square draws with no clip.
        Surface.DrawSolid(QRect(40, 40, 4, 4), QColor(0, 0, 255), 255, wgbmNormal);
    });
    EXPECT_EQ(At(image, 13, 5), QColor(0, 255, 0));
    EXPECT_EQ(At(image, 15, 11), QColor(0, 255, 0));
    // The pixel at x 11 lies inside the first clip but left of the second, so the intersection
    // excludes it.
    EXPECT_EQ(At(image, 11, 5), QColor(0, 0, 0));
    // Row 12 is one past the first clip, which covers rows 4 to 11.
    EXPECT_EQ(At(image, 13, 12), QColor(0, 0, 0));
    EXPECT_EQ(At(image, 41, 41), QColor(0, 0, 255));
    // The pixel at (0, 0) is black, which shows that the full white fill under the off-frame clip
    // drew nothing.
    EXPECT_EQ(At(image, 0, 0), QColor(0, 0, 0));
}

// A tile size of 1 is expected to draw as 2 x 2 tiles: (0,0) and (1,1) share a colour, (2,0) takes
// the other and (2,2) goes back to the first.
TEST_F(QNOpenGLPreviewTest, CheckerTilesOfAtLeastTwo)
{
    const QImage image = Render([](TQNOpenGLPreviewSurface& Surface) { Surface.DrawChecker(QRect(0, 0, 10, 10), 1); });
    EXPECT_EQ(At(image, 0, 0), QColor(232, 232, 232));
    EXPECT_EQ(At(image, 1, 1), QColor(232, 232, 232));
    EXPECT_EQ(At(image, 2, 0), QColor(216, 216, 216));
    EXPECT_EQ(At(image, 2, 2), QColor(232, 232, 232));
    EXPECT_EQ(At(image, 9, 9), QColor(232, 232, 232));
    // The pixel at (10, 10) lies just outside the 10 x 10 checker rectangle and keeps the black
    // clear colour.
    EXPECT_EQ(At(image, 10, 10), QColor(0, 0, 0));
}

TEST_F(QNOpenGLPreviewTest, TexturesUploadOnceAndRefreshInPlace)
{
    TQNBitmap32 bitmap(2, 2);
    bitmap.SetPixel(0, 0, 255, 0, 0, 255);
    bitmap.SetPixel(1, 0, 0, 255, 0, 255);
    bitmap.SetPixel(0, 1, 0, 0, 255, 255);
    bitmap.SetPixel(1, 1, 255, 255, 255, 0); // transparent
    TQNOpenGLPreviewSurface* surface = nullptr;
    QImage image = Render([&](TQNOpenGLPreviewSurface& Surface) {
        surface = &Surface;
        Surface.ClearTextureCache();
        Surface.DrawSolid(QRect(0, 0, 64, 48), QColor(50, 50, 50), 255, wgbmNormal);
        // A 2 x 2 bitmap stretched to 20 x 20 gives each texel a 10 x 10 block, so (2, 2) samples
        // texel (0, 0) and (12, 2) samples texel (1, 0).
        Surface.DrawTexture(&bitmap, QRect(0, 0, 20, 20), QRect(0, 0, 2, 2), Qt::white, 255, true, false, wgbmAlpha);
        Surface.DrawTexture(&bitmap, QRect(20, 0, 20, 20), QRect(0, 0, 2, 2), Qt::white, 255, true, false, wgbmAlpha);
        // A second draw of the same bitmap with the same flags reuses the cached texture instead
        // of uploading again.
        EXPECT_EQ(Surface.TextureCacheCount(), 1);
        Surface.DrawTexture(&bitmap, QRect(40, 0, 20, 20), QRect(0, 0, 2, 2), Qt::white, 255, false, false, wgbmNormal);
        EXPECT_EQ(Surface.TextureCacheCount(), 2); // the opaque variant is its own texture
        // A tint modulates; a source rectangle picks a texel.
        Surface.DrawTexture(&bitmap, QRect(0, 30, 10, 10), QRect(1, 0, 1, 1), QColor(255, 0, 255), 255, true, false,
                            wgbmNormal);
    });
    EXPECT_EQ(At(image, 2, 2), QColor(255, 0, 0));
    EXPECT_EQ(At(image, 12, 2), QColor(0, 255, 0));
    EXPECT_EQ(At(image, 2, 12), QColor(0, 0, 255));
    EXPECT_EQ(At(image, 12, 12), QColor(50, 50, 50)); // transparent: the background shows
    EXPECT_EQ(At(image, 52, 12), QColor(0, 0, 0));    // opaque variant: transparent black drawn as black
    EXPECT_EQ(At(image, 5, 35), QColor(0, 0, 0));     // green x magenta

    // New pixels of the same size are refreshed in place; a new size leaves the older texture.
    bitmap.SetPixel(0, 0, 255, 255, 0, 255);
    // The surface pointer taken during the first Render stays usable, because the fixture's
    // control lives for the whole test.
    surface->InvalidateTexture(&bitmap);
    // Invalidating only marks the entry; the count is unchanged until a draw uploads again.
    EXPECT_EQ(surface->TextureCacheCount(), 2);
    image = Render([&](TQNOpenGLPreviewSurface& Surface) {
        Surface.DrawTexture(&bitmap, QRect(0, 0, 20, 20), QRect(0, 0, 2, 2), Qt::white, 255, true, false, wgbmAlpha);
    });
    EXPECT_EQ(At(image, 2, 2), QColor(255, 255, 0));
    EXPECT_EQ(surface->TextureCacheCount(), 2);
    bitmap.SetSize(4, 4);
    surface->InvalidateTexture(&bitmap);
    EXPECT_EQ(surface->TextureCacheCount(), 2);
    Render([&](TQNOpenGLPreviewSurface& Surface) {
        Surface.DrawTexture(&bitmap, QRect(0, 0, 4, 4), QRect(0, 0, 4, 4), Qt::white, 255, true, false, wgbmAlpha);
    });
    // After the resize, the draw adds a third entry and the texture of the old size stays in the
    // cache.
    EXPECT_EQ(surface->TextureCacheCount(), 3);
    // The control's ClearResourceCache empties the surface's texture cache.
    mControl.ClearResourceCache();
    EXPECT_EQ(surface->TextureCacheCount(), 0);
}

TEST_F(QNOpenGLPreviewTest, TextIsCachedPerTextSizeAndFont)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    TQNOpenGLPreviewSurface* surface = nullptr;
    const QImage image = Render([&](TQNOpenGLPreviewSurface& Surface) {
        surface = &Surface;
        Surface.ClearTextCache();
        Surface.DrawSystemText("MMMM", QRect(0, 0, 64, 20), font, QColor(255, 255, 0), 255,
                               Qt::AlignLeft | Qt::AlignVCenter);
        Surface.DrawSystemText("MMMM", QRect(0, 0, 64, 20), font, QColor(255, 255, 0), 255,
                               Qt::AlignLeft | Qt::AlignVCenter);
        Surface.DrawSystemText("MMMM", QRect(0, 24, 64, 20), font, QColor(255, 255, 0), 255, Qt::AlignCenter);
        Surface.DrawSystemText("", QRect(0, 24, 64, 20), font, QColor(255, 255, 0), 255, Qt::AlignCenter);
        Surface.DrawSystemText("x", QRect(0, 24, 0, 20), font, QColor(255, 255, 0), 255, Qt::AlignCenter);
    });
    // Five calls are expected to leave two entries: the repeated identical call adds none, and
    // neither does the empty text or the zero-width rectangle.
    EXPECT_EQ(surface->TextCacheCount(), 2);
    int yellow = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 64; ++x)
            if (At(image, x, y).red() > 200 && At(image, x, y).green() > 200 && At(image, x, y).blue() < 60)
                ++yellow;
    // The count covers only the top 20 rows, where the two left-aligned draws went; more than 20
    // clearly yellow pixels shows that glyphs were drawn, with room for antialiased edges.
    EXPECT_GT(yellow, 20);
}

TEST_F(QNOpenGLPreviewTest, FrameOfNoSizeDoesNotBegin)
{
    bool bRendered = false;
    mControl.SetOnRender([&](TQNOpenGLPreviewControl*, TQNOpenGLPreviewSurface&) { bRendered = true; });
    // BeginFrame is called here outside a paint, so the context has to be made current by hand.
    mControl.makeCurrent();
    EXPECT_FALSE(mControl.Surface().BeginFrame(0, 10));
    EXPECT_FALSE(mControl.Surface().BeginFrame(10, -1));
    mControl.doneCurrent();
    // The refused frames never call the OnRender hook.
    EXPECT_FALSE(bRendered);
    TQNOpenGLPreviewSurface detached;
    // A surface that belongs to no control has no GL context, so even a valid size is refused.
    EXPECT_FALSE(detached.BeginFrame(10, 10));
    detached.ClearTextureCache(); // nothing to do without a context
    // A null bitmap is accepted and changes nothing.
    detached.InvalidateTexture(nullptr);
}

} // namespace
