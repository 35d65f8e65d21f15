/*
 * Tests the helpers that describe a Resource Browser context and report on its package scan. They
 * cover the signature string that decides whether two contexts are the same, the procedural
 * texture frame rate read from the game INI, and the exact progress captions and status lines
 * shown during and after a scan. INI files are written into a QTemporaryDir with WriteFile, so
 * every case reads a real file.
 */
#include "QNResourceBrowserContext.h"
#include "ScanTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

TEST(QNResourceContextSignature, SameContextSameSignature)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // The signature joins, with QChar(1), the lower-cased root, the lower-cased absolute INI path,
    // the rate, and each lower-cased package name.
    const QString signature =
        QNBuildResourceContextSignature(root, {"Core", "Engine"}, root + "/System/DeusEx.ini", 30);
    EXPECT_EQ(signature, root.toLower() + QChar(1) + (root + "/system/deusex.ini").toLower() + QChar(1) + "30" +
                             QChar(1) + "core" + QChar(1) + "engine");
    // A trailing separator, blanks, letter case or a relative INI name change nothing.
    const QString relativeIni = QDir::current().relativeFilePath(root + "/System/DeusEx.ini");
    EXPECT_EQ(QNBuildResourceContextSignature("  " + root + "/ ", {" CORE", "Engine "}, relativeIni, 30), signature);
    // Another package, rate or INI does.
    EXPECT_NE(QNBuildResourceContextSignature(root, {"Core", "Engine", "DeusEx"}, root + "/System/DeusEx.ini", 30),
              signature);
    EXPECT_NE(QNBuildResourceContextSignature(root, {"Core", "Engine"}, root + "/System/DeusEx.ini", 12.5), signature);
    // Having no INI at all counts as a different context.
    EXPECT_NE(QNBuildResourceContextSignature(root, {"Core", "Engine"}, QString(), 30), signature);
    EXPECT_EQ(QNFormatResourceRate(12.5), "12.5");
    EXPECT_EQ(QNFormatResourceRate(30), "30");
}

// The section named by ViewportManager in [Engine.Engine] is read first, and values of 0, invalid
// or missing ones are passed over.
TEST(QNReadAnimTexFrameRate, PreferredSectionThenFileOrder)
{
    QTemporaryDir dir;
    const QString ini = dir.path() + "/Game.ini";
    struct TCase {
        const char* Text;
        double Rate;
    };
    const TCase cases[] = {
        {"[Engine.Engine]\nViewportManager=WinDrv.WindowsClient\n[WinDrv.WindowsClient]\nAnimTexFrameRate=24\n"
         "[Other]\nAnimTexFrameRate=10\n",
         24},
        // The preferred section gives 0: passed over, the sections are searched in file order.
        {"[First]\nAnimTexFrameRate=abc\n[Engine.Engine]\nViewportManager=winDrv.windowsClient\n"
         "[WinDrv.WindowsClient]\nAnimTexFrameRate=0\n[Later]\nanimtexframerate = 12,5\n",
         12.5},
        {"[A]\nAnimTexFrameRate=250\n", 100},
        {"[A]\nAnimTexFrameRate=0.05\n", 0.1},
        {"[A]\nAnimTexFrameRate=-4\n", 30},
        {"[A]\nOther=1\n", 30},
    };
    for (const TCase& c : cases) {
        WriteFile(ini, c.Text);
        EXPECT_DOUBLE_EQ(QNReadAnimTexFrameRate(ini), c.Rate) << c.Text;
    }
    // A missing file or an empty name also gives 30.
    EXPECT_DOUBLE_EQ(QNReadAnimTexFrameRate(dir.path() + "/Missing.ini"), 30);
    EXPECT_DOUBLE_EQ(QNReadAnimTexFrameRate(QString()), 30);
    EXPECT_EQ(QNAnimTexRateLogLine(30), "> Game Font/Texture/Sound Browser: procedural texture rate = 30 Hz.");
    EXPECT_EQ(QNAnimTexRateLogLine(12.5), "> Game Font/Texture/Sound Browser: procedural texture rate = 12.5 Hz.");
    // The rate is shown with up to three significant digits and no trailing zeros.
    EXPECT_EQ(QNAnimTexRateLogLine(1.0 / 3), "> Game Font/Texture/Sound Browser: procedural texture rate = 0.333 Hz.");
}

// The caption names only the file being loaded, and its full path goes to the hint. The hint
// starts as "stale" so each case proves it is overwritten, with "" when nothing loads.
TEST(QNResourceScanTexts, ProgressCaptionsExactly)
{
    struct TCase {
        int Packages;
        int Completed;
        int Active;
        const char* Current;
        int Workers;
        const char* Caption;
        const char* Hint;
    };
    const TCase cases[] = {
        {0, 0, 0, "", 0, "0% - Collecting Unreal package list...", ""},
        {8, 0, 0, "", 3, "0% - 0 of 8 packages; starting 3 workers...", ""},
        {8, 3, 0, "/g/System/Engine.u", 3, "38% - 3 of 8 packages; loading Engine.u (3 workers)", "/g/System/Engine.u"},
        {8, 3, 2, "/g/System/Engine.u", 3, "38% - 3 of 8 packages; loading Engine.u (+2 active, 3 workers)",
         "/g/System/Engine.u"},
        {8, 8, 0, "", 3, "100% - Package scan complete (8 of 8)", ""},
        {3, 1, -1, "/g/A.u", 1, "33% - 1 of 3 packages; loading A.u (1 workers)", "/g/A.u"},
    };
    for (const TCase& c : cases) {
        QString hint = "stale";
        EXPECT_EQ(QNResourceScanProgressCaption(c.Packages, c.Completed, c.Active, c.Current, c.Workers, &hint),
                  c.Caption);
        EXPECT_EQ(hint, c.Hint);
    }
    EXPECT_EQ(QNResourceScanPercent(8, 3), 38);
    // Zero packages gives 0% rather than dividing by zero.
    EXPECT_EQ(QNResourceScanPercent(0, 0), 0);
    EXPECT_EQ(QNResourceScanRunningStatus(3, 4, 2, 9, 1),
              "Scanning Unreal packages... 3 font(s), 4 texture(s), 2 sound(s), 9 conversation row(s); 1 package(s) "
              "skipped.");
    EXPECT_EQ(QNResourceScanCompletedStatus(3, 4, 2, 9, 5, 1),
              "3 fonts, 4 textures, 2 sounds and 9 conversation row(s) found in 5 packages; 1 packages skipped.");
    EXPECT_EQ(QNResourceScanReusedStatus(3, 4, 2, 9),
              "3 fonts, 4 textures, 2 sounds and 9 conversation row(s) reused from already opened Resource Browser.");
}

} // namespace
