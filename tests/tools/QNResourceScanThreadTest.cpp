/*
 * Tests the package scan behind the Resource Browser: how many worker threads to use, how
 * canonical references are built, and which package files come from the INI's [Core.System] Paths
 * masks. It also checks how TQNResourceScanThread reads the prepared game folder in TQNScanGame
 * into font, texture, sound and conversation rows plus per-package errors. RunScanToCompletion
 * drives a scan to its end. Later tests throw from a package hook at chosen points, or call Stop,
 * to check error reporting and that a stopped scan makes no progress or completion calls.
 */
#include "QNResourceScanThread.h"
#include "QNResourceBrowserContext.h"
#include "QNUnrealPackageError.h"
#include "ScanTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSemaphore>

namespace {

// The cases fit one less than the processors, capped at 6 and at the item count, with a floor of
// 1. There are no workers when there are no items. For example, 10 items on 4 processors give 3
// and on 32 give 6.
TEST(QNCalcWorkerThreadCount, FollowsProcessorsWithinLimits)
{
    struct TCase {
        int Items;
        int Processors;
        int Expected;
    };
    const TCase cases[] = {
        {0, 8, 0},  {-3, 8, 0},  {1, 1, 1},  {10, 1, 1}, {10, 2, 1}, {10, 4, 3},
        {10, 7, 6}, {10, 32, 6}, {2, 32, 2}, {5, 0, 1},  {1, 8, 1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(QNCalcWorkerThreadCountFor(c.Items, c.Processors), c.Expected)
            << c.Items << " items on " << c.Processors << " processors";
    // The real processor count differs between machines, so only the bounds are checked.
    EXPECT_GE(QNCalcWorkerThreadCount(100), 1);
    EXPECT_LE(QNCalcWorkerThreadCount(100), 6);
}

TEST(QNBuildCanonicalResourceReference, AlwaysPutsThePackageInFront)
{
    // The package is put in front even when the path already starts with the same name.
    EXPECT_EQ(QNBuildCanonicalResourceReference("Font", "Menu", "Menu.Title"), "Font'Menu.Menu.Title'");
    EXPECT_EQ(QNBuildCanonicalResourceReference("Font", "Menu", "Fonts.Title"), "Font'Menu.Fonts.Title'");
    EXPECT_EQ(QNBuildCanonicalResourceReference("Texture", "Every", "Fire"), "Texture'Every.Fire'");
    // An empty path gives no reference.
    EXPECT_EQ(QNBuildCanonicalResourceReference("Sound", "Every", ""), "");
}

// A game folder with an INI whose Paths masks the test chooses.
class QNPackageListTest : public ::testing::Test {
protected:
    QTemporaryDir mDir;
    QString Root() const { return mDir.path(); }

    // Only the file's name matters for collecting, so one byte is enough.
    void Touch(const QString& Relative) { WriteFile(Root() + u'/' + Relative, "x"); }

    QString WriteIni(const QString& Text)
    {
        const QString ini = Root() + QStringLiteral("/System/DeusEx.ini");
        WriteFile(ini, Text.toLatin1());
        return ini;
    }

    // Paths relative to the root keep the comparisons independent of the temporary folder.
    QStringList Relative(const QStringList& Files) const
    {
        QStringList names;
        for (const QString& file : Files)
            names.append(QDir(Root()).relativeFilePath(file));
        return names;
    }
};

// Relative masks are resolved from the INI's own folder, System, with either slash. Keys and
// extensions ignore case. Masks do not descend into subfolders, and only [Core.System] is read.
// The result is sorted ignoring case and has no duplicates.
TEST_F(QNPackageListTest, MasksFromCoreSystemRelativeToTheIniFolder)
{
    Touch("System/Engine.u");
    Touch("System/core.U");
    Touch("Textures/Menu.utx");
    Touch("Textures/readme.txt");
    Touch("Sounds/Ambient.uax");
    Touch("Maps/Sub/Deep.dxr");
    Touch("Elsewhere/Far.u");
    const QString ini = WriteIni("[Core.System]\r\n"
                                 "; comment\r\n"
                                 "Paths=*.u\r\n"
                                 "paths = ..\\textures\\*.UTX\r\n"
                                 "Paths=../Sounds/*.uax\r\n"
                                 "Paths=..\\Maps\\*.dxr\r\n"        // no subfolders
                                 "Paths=<Broken>\\*.u\r\n"          // ignored
                                 "Paths=C:\\Games\\DeusEx\\*.u\r\n" // a drive: skipped
                                 "Paths=\r\n"
                                 "Paths=*.u\r\n" // the same files again
                                 "[Engine.Engine]\r\n"
                                 "Paths=../Elsewhere/*.u\r\n"); // other section
    // The seven include the duplicate "*.u" and the broken and drive masks, which the collector
    // skips later.
    EXPECT_EQ(QNReadPackagePathMasksFromIni(ini).size(), 7);    // the empty value is left out
    EXPECT_EQ(Relative(QNCollectResourcePackageFiles(Root(), ini)),
              QStringList({"Sounds/Ambient.uax", "System/core.U", "System/Engine.u", "Textures/Menu.utx"}));
}

TEST_F(QNPackageListTest, RootedMaskTakenAsItIs)
{
    Touch("Abs/One.u");
    // The mask names the folder "ABS" while the folder on disk is "Abs", and the file is still
    // expected to be found.
    const QString ini = WriteIni("[Core.System]\nPaths=" + Root() + "/ABS/*.u\n");
    EXPECT_EQ(Relative(QNCollectResourcePackageFiles(Root(), ini)), QStringList({"Abs/One.u"}));
}

// When the masks find nothing, or the INI is empty or missing, fixed folders are searched with
// package extensions. Those folders are the root, System, system64, Textures, Sounds, Music and
// Maps, so "J.int" and "Other/K.u" stay out.
TEST_F(QNPackageListTest, DefaultFoldersWhenMasksFindNothing)
{
    for (const char* file : {"Root.u", "System/A.u", "system64/B.utx", "Textures/C.utx", "Sounds/D.uax", "Music/E.umx",
                             "Maps/F.unr", "Maps/G.dxr", "System/H.usm", "System/I.usa", "System/J.int", "Other/K.u"})
        Touch(file);
    const QStringList expected = {"Maps/F.unr", "Maps/G.dxr",   "Music/E.umx",  "Root.u",         "Sounds/D.uax",
                                  "System/A.u", "System/H.usm", "System/I.usa", "system64/B.utx", "Textures/C.utx"};
    EXPECT_EQ(Relative(QNCollectResourcePackageFiles(Root(), WriteIni("[Core.System]\nPaths=*.nothing\n"))), expected);
    EXPECT_EQ(Relative(QNCollectResourcePackageFiles(Root(), QString())), expected);
    EXPECT_EQ(Relative(QNCollectResourcePackageFiles(Root(), Root() + "/System/Missing.ini")), expected);
}

TEST(QNPackageListNoRoot, EmptyRootGivesNothing)
{
    EXPECT_TRUE(QNCollectResourcePackageFiles(QString(), QString()).isEmpty());
}

// ---------------------------------------------------------------------------------------------

class QNResourceScanTest : public ::testing::Test {
protected:
    // The prepared folder has six packages, of which Broken.u and Notes.uax cannot be read.
    TQNScanGame mGame;

    // Sorting removes the dependence on the order in which workers finish packages.
    static QStringList References(const QList<TQNGameFontScanItem>& Items)
    {
        QStringList references;
        for (const TQNGameFontScanItem& item : Items)
            references.append(item.Reference);
        references.sort(Qt::CaseInsensitive);
        return references;
    }
};

TEST_F(QNResourceScanTest, ScanCollectsRowsErrorsAndCounts)
{
    // The third argument is the serial, as Serial() shows later.
    TQNResourceScanThread scan(mGame.Root(), QString(), 1);
    int progressCalls = 0;
    // The counter proves that progress was reported before completion.
    ASSERT_TRUE(RunScanToCompletion(scan, &progressCalls));
    EXPECT_GE(progressCalls, 1);
    // Completed counts all six packages, both the loaded and the skipped ones.
    EXPECT_EQ(scan.GetPackageCount(), 6);
    EXPECT_EQ(scan.GetCompletedPackageCount(), 6);
    EXPECT_EQ(scan.GetLoadedPackageCount(), 4);
    EXPECT_EQ(scan.GetSkippedPackageCount(), 2);
    EXPECT_EQ(scan.GetActivePackageCount(), 0);
    EXPECT_EQ(scan.ErrorText(), "");

    QList<TQNGameFontScanItem> fonts;
    scan.CopyItems(0, &fonts);
    EXPECT_EQ(References(fonts), QStringList({"Font'Every.SmallFont'", "Font'Menu.Menu.Title'", "Font'Previews.Big'"}));

    QList<TQNGameFontScanItem> textures;
    scan.CopyTextureItems(0, &textures);
    const QStringList textureReferences = References(textures);
    EXPECT_TRUE(textureReferences.contains("Texture'Previews.Flame'")); // a FireTexture, class word Texture
    EXPECT_TRUE(textureReferences.contains("Texture'Every.UI.Icons.Tex8'"));
    for (const TQNGameFontScanItem& texture : textures) {
        if (texture.Reference == "Texture'Previews.Flame'") {
            EXPECT_EQ(texture.TextureClassName, "FireTexture");
            EXPECT_EQ(texture.Width, 32);
            EXPECT_EQ(texture.Height, 16);
            EXPECT_TRUE(texture.PackageFileName.endsWith("/System/Previews.utx"));
        }
    }

    QList<TQNGameSoundScanItem> sounds;
    scan.CopySoundItems(0, &sounds);
    ASSERT_EQ(sounds.size(), 3);
    QStringList formats;
    for (const TQNGameSoundScanItem& sound : sounds)
        formats.append(UnrealSoundFormatName(sound.SoundFormat));
    formats.sort();
    EXPECT_EQ(formats, QStringList({"MP3", "OGG", "WAV"}));

    TQNConversationScanItemList conversations;
    scan.CopyConversationItems(0, &conversations);
    EXPECT_FALSE(conversations.isEmpty());
    TQNConversationDetailCaches caches;
    scan.MoveConversationDetailCaches(&caches);
    EXPECT_EQ(caches.size(), 1u);

    QList<TQNGameFontScanError> errors;
    scan.CopyPackageErrors(&errors);
    ASSERT_EQ(errors.size(), 2);
    for (const TQNGameFontScanError& error : errors) {
        EXPECT_EQ(error.ExceptionClassName, "EQNUnrealPackageError");
        EXPECT_FALSE(error.MessageText.isEmpty());
    }
    // Without SetProcessorCount several workers may run, so either failed package may be the last
    // one.
    EXPECT_TRUE(scan.GetLastPackageErrorText().startsWith("Broken.u - EQNUnrealPackageError: ") ||
                scan.GetLastPackageErrorText().startsWith("Notes.uax - EQNUnrealPackageError: "));

    // Copies from a start index give only the rows after it.
    QList<TQNGameFontScanItem> tail;
    // CopyItems appends to the list. Start 2 adds the last of the three fonts, -5 counts as 0 and
    // adds all three (4 in all), and a start at the end adds none.
    scan.CopyItems(2, &tail);
    EXPECT_EQ(tail.size(), 1);
    scan.CopyItems(-5, &tail);
    EXPECT_EQ(tail.size(), 4);
    scan.CopyItems(3, &tail);
    EXPECT_EQ(tail.size(), 4);
    // A null destination is called here and must be tolerated.
    scan.CopyItems(0, nullptr);
}

TEST_F(QNResourceScanTest, CompletionLogLinesExactly)
{
    TQNResourceScanThread scan(mGame.Root(), QString(), 1);
    scan.SetProcessorCount(1); // one worker: the packages complete in list order
    ASSERT_TRUE(RunScanToCompletion(scan));
    const QStringList lines = QNResourceScanCompletionLogLines(scan);
    ASSERT_EQ(lines.size(), 3);
    // A summary line comes first, then one line per failed package with its full path in native
    // separators, in list order.
    EXPECT_EQ(lines[0], "> Game Font/Texture/Sound Browser: 2 Unreal package(s) could not be read.");
    EXPECT_TRUE(lines[1].startsWith("Error: " + QDir::toNativeSeparators(mGame.System() + "/Broken.u") +
                                    " - EQNUnrealPackageError: "))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("Error: " + QDir::toNativeSeparators(mGame.System() + "/Notes.uax") +
                                    " - EQNUnrealPackageError: "))
        << lines[2].toStdString();
}

// Every.u is read twice, but fonts and sounds keep their counts of 3 because rows are keyed by
// reference.
TEST_F(QNResourceScanTest, SharedReferenceListedOnce)
{
    // A copy of a package in a second folder: one row per reference, from either copy.
    QDir().mkpath(mGame.Root() + "/Textures");
    ASSERT_TRUE(QFile::copy(mGame.System() + "/Every.u", mGame.Root() + "/Textures/Every.u"));
    TQNResourceScanThread scan(mGame.Root(), QString(), 1);
    ASSERT_TRUE(RunScanToCompletion(scan));
    EXPECT_EQ(scan.GetLoadedPackageCount(), 5);
    QList<TQNGameSoundScanItem> sounds;
    scan.CopySoundItems(0, &sounds);
    EXPECT_EQ(sounds.size(), 3);
    QList<TQNGameFontScanItem> fonts;
    scan.CopyItems(0, &fonts);
    EXPECT_EQ(fonts.size(), 3);
}

TEST_F(QNResourceScanTest, DyingWorkerEndsTheWaitWithItsError)
{
    TQNResourceScanThread scan(mGame.Root(), QString(), 1);
    scan.SetProcessorCount(1);
    // std::bad_alloc leaves the normal per-package error handling and ends the whole scan.
    scan.SetPackageHook([](const QString& PackageFileName, TQNResourceScanThread::THookPoint Point) {
        if (PackageFileName.endsWith("Broken.u") && Point == TQNResourceScanThread::THookPoint::Opening)
            throw std::bad_alloc();
    });
    // The timeout makes a wait that never ends fail instead of hanging the test.
    ASSERT_TRUE(RunScanToCompletion(scan, nullptr, 5000));
    EXPECT_EQ(scan.ErrorText(), "EOutOfMemory: Out of memory.");
    EXPECT_EQ(scan.GetCompletedPackageCount(), 1); // Broken.u is first; nothing after it was read
    QList<TQNGameFontScanError> errors;
    scan.CopyPackageErrors(&errors);
    ASSERT_EQ(errors.size(), 1);
    // The failed package gets a generic "Exception" entry, while the scan-level error names the
    // out-of-memory condition.
    EXPECT_EQ(errors[0].ExceptionClassName, "Exception");
    EXPECT_EQ(errors[0].MessageText, "The package could not be read.");
    const QStringList lines = QNResourceScanCompletionLogLines(scan);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "Error: Game Font/Texture/Sound Browser package scan failed: EOutOfMemory: Out of memory.");
}

TEST_F(QNResourceScanTest, WalkFailingPartWayKeepsRowsAndWarnsOnce)
{
    // The export walks of two packages fail after their rows were collected: the rows stay, the
    // packages count as read, and the completion log carries one warning naming both.
    TQNResourceScanThread scan(mGame.Root(), QString(), 1);
    scan.SetProcessorCount(1);
    scan.SetPackageHook([](const QString& PackageFileName, TQNResourceScanThread::THookPoint Point) {
        // Walking is after the rows were collected, so Menu.Menu.Title still shows up once.
        if (Point == TQNResourceScanThread::THookPoint::Walking &&
            (PackageFileName.endsWith("Menu.utx") || PackageFileName.endsWith("DeusExConText.u")))
            throw EQNUnrealPackageError(QStringLiteral("Unexpected end of Unreal package."));
    });
    ASSERT_TRUE(RunScanToCompletion(scan));
    EXPECT_EQ(scan.GetLoadedPackageCount(), 4);
    QList<TQNGameFontScanItem> fonts;
    scan.CopyItems(0, &fonts);
    EXPECT_EQ(References(fonts).filter("Menu.Menu.Title").size(), 1);
    TQNConversationScanItemList conversations;
    scan.CopyConversationItems(0, &conversations);
    EXPECT_TRUE(conversations.isEmpty()); // the walk stopped before the conversations were read
    const QStringList lines = QNResourceScanCompletionLogLines(scan);
    // The lines are the summary of the two unreadable packages, their two error lines, and then
    // the partial-read warning, which names its packages sorted.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], "Warning: Game Font/Texture/Sound Browser: 2 Unreal package(s) were read only in part; the "
                        "resources found before the failure are listed (DeusExConText.u, Menu.utx; first failure: "
                        "Unexpected end of Unreal package.).");
}

// Even with no packages the scan reports progress at least once, starts no workers and logs
// nothing.
TEST_F(QNResourceScanTest, NoPackagesCompletesWithNothing)
{
    QTemporaryDir empty;
    TQNResourceScanThread scan(empty.path(), QString(), 7);
    int progressCalls = 0;
    ASSERT_TRUE(RunScanToCompletion(scan, &progressCalls));
    EXPECT_GE(progressCalls, 1);
    EXPECT_EQ(scan.GetPackageCount(), 0);
    EXPECT_EQ(scan.GetWorkerCount(), 0);
    EXPECT_EQ(scan.ErrorText(), "");
    EXPECT_TRUE(QNResourceScanCompletionLogLines(scan).isEmpty());
    EXPECT_EQ(scan.Serial(), 7u);
}

TEST_F(QNResourceScanTest, StopMidScanMakesNoFurtherCalls)
{
    // Forty extra maps make 46 packages, and each hook call sleeps 10 ms, so Stop is sure to land
    // mid-scan.
    for (int i = 0; i < 40; ++i)
        WriteFile(mGame.Root() + QStringLiteral("/Maps/Map%1.dxr").arg(i), QNTestEveryKindPackage(64));
    auto scan = std::make_unique<TQNResourceScanThread>(mGame.Root(), QString(), 2);
    scan->SetProcessorCount(2);
    QSemaphore scanning;
    scan->SetPackageHook([&scanning](const QString&, TQNResourceScanThread::THookPoint) {
        // The release tells the test thread that a worker has entered a package.
        scanning.release();
        QThread::msleep(10);
    });
    int calls = 0;
    scan->SetProgressHandler([&](TQNResourceScanThread*) { ++calls; });
    scan->SetCompletedHandler([&](TQNResourceScanThread*) { ++calls; });
    scan->start();
    ASSERT_TRUE(scanning.tryAcquire(1, 10000)); // a worker is inside a package
    // Stop waits for the thread: it is finished when Stop returns.
    scan->Stop();
    EXPECT_TRUE(scan->isFinished());
    EXPECT_LT(scan->GetCompletedPackageCount(), 46);
    // Calls already queued by the workers are delivered here and must not reach the handlers.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    scan.reset(); // queued calls for a deleted scan are dropped
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(QNResourceScanTest, LateCallsOfAStoppedScanAreDropped)
{
    // The scan has finished and its calls wait in the queue when the browser stops it.
    TQNResourceScanThread scan(mGame.Root(), QString(), 3);
    int calls = 0;
    scan.SetProgressHandler([&](TQNResourceScanThread*) { ++calls; });
    scan.SetCompletedHandler([&](TQNResourceScanThread*) { ++calls; });
    scan.start();
    // The scan finishes before Stop, so its progress and completion calls are already queued.
    ASSERT_TRUE(scan.wait(20000));
    scan.Stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    // Stopping after the end keeps the scan's results: all six packages stay completed.
    EXPECT_EQ(scan.GetCompletedPackageCount(), 6);
}

} // namespace
