/*
 * Checks the Fonts page of the resource browser on the shared browser fixture. It follows the
 * status line for a selected two-page font while its page textures decode and after they finish.
 * It checks the background combo and the custom color dialog, which runs through the modal runner.
 * It also checks a package rewritten after the scan, whose read error becomes the status text.
 */
#include "BrowserTestSupport.h"
#include "QNModalRunner.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class TfrmResourceBrowserFontsTest : public TQNBrowserTest {
protected:
    // Status label 0 belongs to the Fonts page.
    QString Status() const { return mBrowser.StatusLabel(0)->text(); }
};

TEST_F(TfrmResourceBrowserFontsTest, StatusLineFollowsTheSelectedFontAndItsPages)
{
    EXPECT_EQ(Status(), "No serialized game fonts are available.");
    mBrowser.PreviewTextEdit()->setPlainText(QString(QChar(1)) + QChar(4)); // glyphs on both pages
    mBrowser.ShowFont(mGame.Root(), {"Previews"}, QString(), "Big");
    ASSERT_TRUE(WaitUntilLoaded());
    ASSERT_NE(mBrowser.SelectedFont(), nullptr);
    const QString info = "Font'Previews.Big'  |  Pages: 2  |  Characters/page: 3  |  Kerning: 0";
    // The first page's texture is being decoded (the second page has none).
    EXPECT_TRUE(Status() == info + "  |  Loading 1 texture page(s)..." || Status() == info) << Status().toStdString();
    // Decoding may already be done when the earlier check runs, so either status was accepted
    // there. After this wait only the plain info line remains, and the source texture is either
    // available or named in the log.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mBrowser.IsPreviewTexturesLoading(); }, 20000));
    EXPECT_EQ(Status(), info);
    const TQNBitmap32* page = nullptr;
    TQNWindowTextureInfo pageInfo;
    EXPECT_TRUE(mBrowser.TryGetPreviewTexture("Texture'Previews.Src'", page, pageInfo) ||
                mLog.filter("Texture'Previews.Src'").size() > 0);
}

TEST_F(TfrmResourceBrowserFontsTest, CustomColorButtonOnlyForTheCustomBackground)
{
    // There are nine backgrounds, and the last is Custom color at index 8. Among the entries
    // tried, the color button is enabled for that one alone, and the scale and preview text show
    // their defaults.
    EXPECT_EQ(mBrowser.BackgroundCombo()->count(), 9);
    EXPECT_EQ(mBrowser.BackgroundCombo()->itemText(8), "Custom color");
    EXPECT_FALSE(mBrowser.CustomBackgroundColorButton()->isEnabled());
    mBrowser.BackgroundCombo()->setCurrentIndex(8);
    EXPECT_EQ(mBrowser.CurrentBackgroundKind(), gfbCustom);
    EXPECT_TRUE(mBrowser.CustomBackgroundColorButton()->isEnabled());
    mBrowser.BackgroundCombo()->setCurrentIndex(3);
    EXPECT_FALSE(mBrowser.CustomBackgroundColorButton()->isEnabled());
    EXPECT_EQ(mBrowser.ScaleCombo()->currentText(), "1x");
    EXPECT_EQ(mBrowser.PreviewTextEdit()->toPlainText(), "The quick brown fox jumps over the lazy dog. 1234567890");
}

TEST_F(TfrmResourceBrowserFontsTest, CustomColorDialogChoosesTheCustomBackground)
{
    int runs = 0;
    int result = QDialog::Rejected;
    QString caption;
    // The runner counts each dialog, keeps its title and returns result, which the test switches
    // from Rejected to Accepted between clicks.
    TQNScopedModalRunner runner([&](QDialog& Dialog) {
        ++runs;
        caption = Dialog.windowTitle();
        return result;
    });
    // Going through index 8 and then 1 leaves a non-custom background selected. The button is
    // enabled by hand so it can be clicked there.
    mBrowser.BackgroundCombo()->setCurrentIndex(8);
    mBrowser.BackgroundCombo()->setCurrentIndex(1);
    mBrowser.CustomBackgroundColorButton()->setEnabled(true);
    mBrowser.CustomBackgroundColorButton()->click(); // cancelled: nothing changes
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(caption, "Color Picker (Background Color)");
    EXPECT_EQ(mBrowser.CurrentBackgroundKind(), gfbCheckerMedium);
    result = QDialog::Accepted;
    mBrowser.CustomBackgroundColorButton()->click();
    EXPECT_EQ(mBrowser.CurrentBackgroundKind(), gfbCustom);
    EXPECT_TRUE(mBrowser.CustomBackgroundColorButton()->isEnabled());
}

TEST_F(TfrmResourceBrowserFontsTest, PackageBrokenAfterTheScanIsTheTabsError)
{
    mBrowser.ShowFont(mGame.Root(), {"Previews"}, QString(), "Menu.Menu.Title");
    ASSERT_TRUE(WaitUntilLoaded());
    // The package is replaced by something that is no package: reading it raises, and the
    // handler shows the reader's message instead of ending the program.
    WriteFile(mGame.System() + "/Previews.utx", QByteArray("not a package any more"));
    // After the rewrite the font row still resolves from the scanned list, but selecting it loads
    // nothing and the status holds the reader's message. TryLoadFontForPreview returns that same
    // message, or a fixed one when no item is given.
    int row = -1;
    ASSERT_TRUE(mBrowser.TryResolveFontIndex("Previews.Big", row));
    mBrowser.FontList()->setCurrentIndex(mBrowser.FontList()->model()->index(row, 0));
    EXPECT_EQ(mBrowser.SelectedFont(), nullptr);
    EXPECT_FALSE(Status().isEmpty());
    EXPECT_NE(Status(), "Select a font to preview it.");
    const TQNGameFont* font = nullptr;
    QString error;
    EXPECT_FALSE(mBrowser.TryLoadFontForPreview(mBrowser.SelectedFontItem(), font, error));
    EXPECT_EQ(error, Status());
    EXPECT_FALSE(mBrowser.TryLoadFontForPreview(nullptr, font, error));
    EXPECT_EQ(error, "No font item is selected.");
}

} // namespace
