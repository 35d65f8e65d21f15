// The editor's Ctrl+click on a resource reference opens the resource browser on it, and it and
// the Tools command bring a minimized browser back.
#include "QNMainSettings.h"
#include "QNMainToolsController.h"
#include "QNPrompt.h"
#include "QNDocumentManager.h"
#include "QNTestPackageWriter.h"
#include "uFrmResourceBrowser.h"
#include "uFrmResourceBrowserTextures.h"
#include "uFrmMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Tests that opening a resource reference shows the resource browser on it. The fixture writes a
// small game into a temporary folder: System/Menu.utx built with the test package writer, and a
// DeusEx.ini listing Core and Menu as EditPackages. It also redirects the settings files there and
// collects prompts, which must stay empty. Each test opens a TfrmMain with -root on that game and
// calls OpenResourceReference, or the Tools menu command. The controller's one browser must then
// be created or reused, restored from minimized, brought to the front, turned to the right page
// and set to the named font or texture.
void WriteGameFile(const QString& APath, const QByteArray& ABytes)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
}

// System/Menu.utx with the font Menu.Title and the texture Menu.Back.
QByteArray MenuPackage()
{
    TQNTestPackageWriter w(64, QStringLiteral("Menu"));
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Font")), QStringLiteral("Title"), 0,
                w.FontData(w.Properties().Bytes(), {TQNTestFontPage{0, {{0, 0, 4, 4}}}}, 1));
    TQNTestProperties properties = w.Properties();
    properties.Byte(QStringLiteral("Format"), 5);
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture")), QStringLiteral("Back"), 0,
                w.TextureData(properties.Bytes(), {{QByteArray(16, '\xff'), 2, 2, 1, 1}}));
    return w.Build();
}

// A game whose System folder holds Menu.utx, with settings of its own; prompts are noted.
class ToolsOpenResource : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs after all members are built, so mRoot already points inside the temporary
        // folder.
        WriteGameFile(mRoot + "/System/Menu.utx", MenuPackage());
        WriteGameFile(mRoot + "/System/DeusEx.ini", "[Editor.EditorEngine]\nEditPackages=Core\nEditPackages=Menu\n");
    }

    QStringList mPrompts;
    TQNScopedPromptHandler mHandler{[this](TQNPromptKind, const QString& Text, unsigned) {
        mPrompts << Text;
        return pbOk;
    }};
    QTemporaryDir mFolder;
    TQNScopedSettingsPlaces mPlaces{mFolder.filePath(QStringLiteral("quarnel.ini")),
                                    mFolder.filePath(QStringLiteral("user"))};
    // Declared after mFolder, so the folder exists when this path is made.
    const QString mRoot = mFolder.filePath(QStringLiteral("Game"));
};

TEST_F(ToolsOpenResource, CtrlClickOnAFontOrTextureOpensTheBrowserOnIt)
{
    TfrmMain window({QStringLiteral("-root=") + mRoot});
    TQNDocumentManager& manager = *window.DocumentManager();

    // A reference of only spaces must not create a browser.
    manager.OpenResourceReference(qnrnkFont, QStringLiteral("   "));
    EXPECT_EQ(window.ToolsController()->ResourceBrowserForm(), nullptr) << "an empty reference does nothing";

    // "Title" has no package part, so it is looked up through the EditPackages in the ini's order
    // and found as Menu.Title.
    manager.OpenResourceReference(qnrnkFont, QStringLiteral("Title")); // a short name: EditPackages order
    TfrmResourceBrowser* browser = window.ToolsController()->ResourceBrowserForm();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->EditPackageNames(), (QStringList{QStringLiteral("Core"), QStringLiteral("Menu")}));
    ASSERT_TRUE(QTest::qWaitFor([browser] { return browser->IsFontListLoaded(); }, 20000));
    EXPECT_EQ(browser->FontList()->currentIndex().data().toString(), QStringLiteral("Menu.Title"));
    // Once the selection is made, nothing is left waiting for the lists to load.
    EXPECT_EQ(browser->PendingResourceKind(), gfprkNone);

    manager.OpenResourceReference(qnrnkTexture, QStringLiteral("Menu.Back"));
    EXPECT_EQ(window.ToolsController()->ResourceBrowserForm(), browser);
    // Pending events are processed so that a selection made through the event queue has happened
    // before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(browser->PendingResourceKind(), gfprkNone); // found in the loaded lists
    // Page 1 holds the textures; the font reference above left the browser on page 0.
    EXPECT_EQ(browser->Pages()->currentIndex(), 1);
    EXPECT_TRUE(mPrompts.isEmpty()) << mPrompts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ToolsOpenResource, AMinimizedBrowserComesBackInFrontWithTheRequestedResource)
{
    TfrmMain window({QStringLiteral("-root=") + mRoot});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAction* toolsCommand = window.findChild<QAction*>(QStringLiteral("mnuToolsResourceBrowser"));
    ASSERT_NE(toolsCommand, nullptr);
    toolsCommand->trigger();
    TfrmResourceBrowser* browser = window.ToolsController()->ResourceBrowserForm();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([browser] { return browser->IsFontListLoaded(); }, 20000));

    struct Case {
        const char* Name;
        std::function<void()> Open;
        int Page;
        QString Selected; // the object name of the selected texture; empty: none asked for
    };
    const Case cases[] = {
        {"Tools command", [&] { toolsCommand->trigger(); }, 0, QString()},
        {"texture reference",
         [&] { window.DocumentManager()->OpenResourceReference(qnrnkTexture, QStringLiteral("Menu.Back")); }, 1,
         QStringLiteral("Back")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts on page 0, so the page check proves that the open call itself switched
        // the page.
        browser->Pages()->setCurrentIndex(0);
        browser->showMinimized();
        // The main window is made active, so the checks below show that the browser was brought
        // back to the front.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return browser->isMinimized() && QApplication::activeWindow() == static_cast<QWidget*>(&window); }));
        c.Open();
        // A short wait gives the window system time to restore the browser before its state is
        // read.
        QTest::qWait(50);
        EXPECT_TRUE(browser->isVisible());
        EXPECT_FALSE(browser->isMinimized());
        // (A window of the main window counts as active for qWaitForWindowActive while that is.)
        EXPECT_TRUE(QTest::qWaitFor([browser] { return QApplication::activeWindow() == browser; }));
        EXPECT_EQ(browser->Pages()->currentIndex(), c.Page);
        const TQNGameFontListItem* texture = browser->TextureGallery()->SelectedTextureItem();
        if (!c.Selected.isEmpty()) {
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->ObjectName, c.Selected);
        }
    }
    EXPECT_TRUE(mPrompts.isEmpty()) << mPrompts.join(QLatin1Char('\n')).toStdString();
}

} // namespace
