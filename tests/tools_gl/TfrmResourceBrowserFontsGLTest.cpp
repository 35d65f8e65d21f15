// The Fonts tab's preview drawn with a generated font and read back from the framebuffer.
#include "uFrmResourceBrowser.h"

#include "QNTestPackageWriter.h"
#include "QNOpenGLPreview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// System/Glyphs.utx: an RGBA 16 x 8 page, white on the left half and green on the right, and a
// font whose "A" is the white square and whose "?" is the green one.
QByteArray GlyphFontPackage()
{
    TQNTestPackageWriter w(64, QStringLiteral("Glyphs"));
    QByteArray pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            pixels += x < 8 ? QByteArray::fromHex("ffffffff") : QByteArray::fromHex("00ff00ff");
    TQNTestProperties properties = w.Properties();
    properties.Byte(QStringLiteral("Format"), 5);
    const int page = w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture")),
                                 QStringLiteral("Page"), 0, w.TextureData(properties.Bytes(), {{pixels, 16, 8, 4, 3}}));
    std::vector<TQNTestGlyph> glyphs(128);
    glyphs['A'] = {0, 0, 8, 8};
    glyphs['?'] = {8, 0, 8, 8};
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Font")), QStringLiteral("Face"), 0,
                w.FontData(w.Properties().Bytes(), {{page, glyphs}}, 256, 0));
    return w.Build();
}

class TfrmResourceBrowserFontsGLTest : public ::testing::Test {
protected:
    QTemporaryDir mRoot;
    TfrmResourceBrowser mBrowser;

    void SetUp() override
    {
        QDir().mkpath(mRoot.path() + "/System");
        QFile file(mRoot.path() + "/System/Glyphs.utx");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GlyphFontPackage());
        file.close();
        mBrowser.resize(1000, 700);
    }

    QImage Frame() { return mBrowser.PreviewControl()->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(TfrmResourceBrowserFontsGLTest, GlyphsOverTheBackgroundAtTheScale)
{
    mBrowser.ShowFont(mRoot.path(), {"Glyphs"}, QString(), "Font'Glyphs.Face'");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mBrowser));
    ASSERT_TRUE(QTest::qWaitFor([this] { return mBrowser.IsFontListLoaded() && mBrowser.SelectedFont(); }, 20000));
    mBrowser.PreviewTextEdit()->setPlainText(QStringLiteral("A\u00e9")); // é has no glyph: "?"
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mBrowser.IsPreviewTexturesLoading(); }, 20000));
    mBrowser.ScaleCombo()->setCurrentIndex(1);

    QImage image = Frame();
    // The dark checkerboard: RGB(28, 28, 28) at the top left square, RGB(44, 44, 44) beside it.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(28, 28, 28));
    EXPECT_EQ(image.pixelColor(14, 2), QColor(44, 44, 44));
    // "A" at (16, 16) is 16 x 16 at 2x; "?" follows at x = 32.
    EXPECT_EQ(image.pixelColor(17, 17), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(31, 31), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(40, 24), QColor(0, 255, 0));
    EXPECT_NE(image.pixelColor(49, 24), QColor(0, 255, 0));
    EXPECT_NE(image.pixelColor(17, 33), QColor(255, 255, 255)); // below the line

    // A solid background, and the custom colour.
    mBrowser.BackgroundCombo()->setCurrentIndex(gfbGray);
    image = Frame();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(128, 128, 128));
    mBrowser.BackgroundCombo()->setCurrentIndex(gfbCustom);
    image = Frame();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(32, 48, 64));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 255, 255));
}

TEST_F(TfrmResourceBrowserFontsGLTest, PreviewSizeFollowsTextAndScale)
{
    mBrowser.ShowFont(mRoot.path(), {"Glyphs"}, QString(), "Face");
    ASSERT_TRUE(QTest::qWaitFor([this] { return mBrowser.IsFontListLoaded() && mBrowser.SelectedFont(); }, 20000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mBrowser));
    QWidget* viewport = mBrowser.PreviewControl()->parentWidget();
    EXPECT_EQ(mBrowser.PreviewControl()->size(), viewport->size() - QSize(4, 4)); // the text is smaller
    // A long line of "A" (8 pixels) at 4x outgrows the view.
    mBrowser.ScaleCombo()->setCurrentIndex(2);
    EXPECT_EQ(mBrowser.CurrentScale(), 4);
    mBrowser.PreviewTextEdit()->setPlainText(QString(100, u'A') + "\nA");
    EXPECT_EQ(mBrowser.PreviewControl()->width(), 4 * 100 * 8 + 32);
    EXPECT_GE(mBrowser.PreviewControl()->height(), 4 * (8 + 8) + 32);
    EXPECT_GT(mBrowser.PreviewControl()->width(), viewport->width()); // scrolled
    mBrowser.PreviewTextEdit()->clear();                              // back to the view's size
    QCoreApplication::processEvents();
    EXPECT_EQ(mBrowser.PreviewControl()->size(), viewport->size() - QSize(4, 4));
}

TEST_F(TfrmResourceBrowserFontsGLTest, MessageWithoutAFont)
{
    mBrowser.ShowBrowser(mRoot.path() + "/Missing", {}, QString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mBrowser));
    QCoreApplication::processEvents();
    mBrowser.BackgroundCombo()->setCurrentIndex(gfbBlack);
    const QImage image = Frame();
    // "No serialized game fonts were found." in white inside the margin; black elsewhere.
    int white = 0;
    for (int y = 16; y < 40; ++y)
        for (int x = 16; x < 200; ++x)
            white += image.pixelColor(x, y).lightness() > 128;
    EXPECT_GT(white, 20);
    EXPECT_EQ(image.pixelColor(4, 4), QColor(0, 0, 0));
}

} // namespace
