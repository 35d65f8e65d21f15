// The texture gallery drawn into a real framebuffer: background, a decoded tile's pixels and
// "Unavailable" tiles once the package is gone.
#include "QNTextureGalleryLayout.h"
#include "QNOpenGLPreview.h"
#include "ScanTestSupport.h"
#include "uFrmResourceBrowser.h"
#include "uFrmResourceBrowserTextures.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QTabWidget>
#include <QTest>

namespace {

bool WaitFor(const std::function<bool()>& Condition, int Ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!Condition() && timer.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Condition();
}

int CountBrightPixels(const QImage& Image, const QRect& Area)
{
    int count = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (qGray(Image.pixel(x, y)) > 120)
                ++count;
    return count;
}

TEST(TQNTextureGalleryDrawTest, TilesBackgroundAndUnavailableTiles)
{
    TQNScanGame game;
    TfrmResourceBrowser browser;
    browser.resize(1000, 700);
    browser.ShowBrowser(game.Root(), {"Previews"}, QString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    ASSERT_TRUE(WaitFor([&] { return browser.IsFontListLoaded(); }));
    browser.Pages()->setCurrentIndex(1);
    TQNTextureGalleryTab* tab = browser.TextureGallery();
    tab->PackageCombo()->setCurrentIndex(tab->PackageCombo()->findText("Previews"));
    ASSERT_TRUE(WaitFor([&] { return browser.CachedTextureCount(gftlGallery) == 6; }));
    TQNOpenGLPreviewControl* control = tab->PreviewControl();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control));

    // Src is the sixth tile (by name); its 16 x 16 P8 image is stretched to 128 x 128, 8 pixels
    // a texel, palette entry i = (R i x 16, G 255 - i x 16, B i x 4).
    const int src = 5;
    ASSERT_EQ(browser.TextureItems()[tab->FilteredTextureItems()[src]].ObjectName, "Src");
    const QRect tile = tab->TextureLayout().Rects[src].translated(0, -tab->ScrollPosition());
    const QRect image = QNTextureTileGeometry(tile, QSize(128, 128)).Image;
    ASSERT_TRUE(QRect(0, 0, control->width(), control->height()).contains(image));
    QImage frame = control->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(frame.pixelColor(2, 2), QColor(28, 28, 28)); // the dark checkerboard in the gap
    EXPECT_EQ(frame.pixelColor(14, 2), QColor(44, 44, 44));
    EXPECT_EQ(frame.pixelColor(image.left() + 3, image.top() + 3), QColor(0, 255, 0));   // texel 0
    EXPECT_EQ(frame.pixelColor(image.left() + 11, image.top() + 3), QColor(16, 239, 4)); // texel 1
    // The label band: white name text somewhere on the name line.
    const TQNTextureTileGeometry geometry = QNTextureTileGeometry(tile, QSize(128, 128));
    EXPECT_GT(CountBrightPixels(frame, geometry.NameLine), 5);

    // A solid background and the selection fill.
    tab->BackgroundCombo()->setCurrentIndex(gfbWhite);
    tab->SelectTextureItem(&browser.TextureItems()[tab->FilteredTextureItems()[0]]);
    frame = control->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(frame.pixelColor(2, 2), QColor(255, 255, 255));
    const QRect first = tab->TextureLayout().Rects[0].translated(0, -tab->ScrollPosition());
    const QColor selected = frame.pixelColor(first.left() + 3, first.top() + 3);
    EXPECT_NEAR(selected.blue(), (160 * 236 + 255 * 19) / 255, 3); // RGB(0, 90, 160) at alpha 236 over white
    EXPECT_NEAR(selected.red(), 255 * 19 / 255, 3);

    // The package removed after the scan: a reload marks every tile unavailable.
    tab->BackgroundCombo()->setCurrentIndex(gfbBlack);
    ASSERT_TRUE(QFile::remove(game.System() + "/Previews.utx"));
    tab->MaskedCheck()->setChecked(true);
    ASSERT_TRUE(WaitFor([&] { return browser.FailedTextureCount(gftlGallery) == 6; }));
    frame = control->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(frame.pixelColor(image.left() + 3, image.top() + 3), QColor(0, 0, 0)); // no image any more
    // "Unavailable" in light grey across the middle of the image square.
    const QRect middle(image.left(), image.center().y() - 10, image.width(), 20);
    EXPECT_GT(CountBrightPixels(frame, middle), 10);
    EXPECT_EQ(CountBrightPixels(frame, QRect(image.left(), image.top(), image.width(), 30)), 0);
}

TEST(TQNTextureGalleryDrawTest, EmptyGalleryShowsItsMessage)
{
    TfrmResourceBrowser browser;
    browser.resize(900, 600);
    browser.show();
    browser.Pages()->setCurrentIndex(1);
    TQNOpenGLPreviewControl* control = browser.TextureGallery()->PreviewControl();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control));
    browser.TextureGallery()->BackgroundCombo()->setCurrentIndex(gfbBlack);
    const QImage frame = control->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    // "No serialized game textures were found." in white from (16, 16).
    EXPECT_GT(CountBrightPixels(frame, QRect(16, 16, 300, 20)), 20);
    EXPECT_EQ(CountBrightPixels(frame, QRect(0, 60, control->width(), control->height() - 60)), 0);
}

} // namespace
