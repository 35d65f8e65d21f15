/*
 * Tests the file helpers behind class file operations inside a temporary folder. It first checks
 * the package name read from a script's path and the Core and Engine protection test. It then
 * checks copy, move and delete, which report failure through a bool and an error text. Each error
 * text is the system message for the errno followed by the file name in brackets. Read-only
 * sources and targets are handled, and a target's folder holds only the target afterwards.
 */
#include "QNClassSourceFiles.h"

#include "NavigationTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Tests only the owner's write bit, which is the one MakeReadOnly clears and the copy helpers are
// expected to set.
bool OwnerWritable(const QString& APath)
{
    return QFile::permissions(APath) & QFileDevice::WriteOwner;
}

// Read for owner, group and others, with no write bit at all, so the file is read-only for its
// owner too.
void MakeReadOnly(const QString& APath)
{
    QFile::setPermissions(APath, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

class SourceFiles : public ::testing::Test {
protected:
    QString Path(const QString& ARelative) const { return mRoot.filePath(ARelative); }

    QTemporaryDir mRoot;
};

} // namespace

// The package is the folder directly above a Classes folder, whatever its case and separators,
// after resolving "..". A path with no such folder, one where Classes sits at the root, a bare
// name or an empty path all give an empty name.
TEST(ScriptPackageName, IsTheFolderAboveClasses)
{
    const struct {
        const char* File;
        const char* Package;
    } cases[] = {
        {"/game/Engine/Classes/Actor.uc", "Engine"},
        {"/game/MyMod/classes/Thing.uc", "MyMod"},             // the folder name in any case
        {"C:\\Game\\MyMod\\Classes\\ActorHelper.uc", "MyMod"}, // Windows separators
        {"/game/MyMod/Classes/../Classes/Thing.uc", "MyMod"},
        {"/game/MyMod/Scripts/Thing.uc", ""},
        {"/Classes/Thing.uc", ""},
        {"Thing.uc", ""},
        {"", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.File);
        EXPECT_EQ(QNScriptPackageName(QString::fromUtf8(row.File)), QString::fromUtf8(row.Package));
    }
    EXPECT_TRUE(QNIsProtectedSourceFile(QStringLiteral("/game/core/Classes/Object.uc")));
    EXPECT_TRUE(QNIsProtectedSourceFile(QStringLiteral("/game/ENGINE/Classes/Actor.uc")));
    // The package name is compared whole: EngineExtras is not Engine even though it starts with
    // it.
    EXPECT_FALSE(QNIsProtectedSourceFile(QStringLiteral("/game/EngineExtras/Classes/Actor.uc")));
}

TEST_F(SourceFiles, CopyMakesAWritableCopyAndNeverReplacesWithoutConsent)
{
    const QString source = WriteTextFile(Path("a/Classes/Foo.uc"), "new");
    MakeReadOnly(source);
    const QString target = Path("b/Foo.uc");
    QDir().mkpath(Path("b"));
    QString error;
    // false forbids replacing a target; here none exists yet, so the copy succeeds and leaves the
    // error empty.
    ASSERT_TRUE(QNCopyFileWithoutExceptions(source, target, false, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_TRUE(OwnerWritable(target)) << "a copy of a read-only file is writable";
    EXPECT_FALSE(OwnerWritable(source)) << "the source keeps its mark";

    // The target now exists, so the same copy without consent fails with EEXIST and leaves the old
    // content in place.
    WriteTextFile(target, "old");
    EXPECT_FALSE(QNCopyFileWithoutExceptions(source, target, false, error));
    EXPECT_EQ(error, qt_error_string(EEXIST) + QStringLiteral(" [") + target + QStringLiteral("]"));
    EXPECT_EQ(ReadFile(target), "old");
    // Counting hidden files as well shows that a failed copy leaves nothing beside the target.
    EXPECT_EQ(QDir(Path("b")).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

TEST_F(SourceFiles, CopyOverAReadOnlyTargetReplacesItWhole)
{
    const QString source = WriteTextFile(Path("a/Foo.uc"), "new");
    const QString target = WriteTextFile(Path("b/Foo.uc"), "old and longer");
    MakeReadOnly(target);
    QString error;
    // true allows replacing, and it works on a read-only target: the old, longer content is gone
    // entirely, not overwritten only in part.
    ASSERT_TRUE(QNCopyFileWithoutExceptions(source, target, true, error)) << error.toStdString();
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_TRUE(OwnerWritable(target));
    EXPECT_EQ(QDir(Path("b")).entryList(QDir::Files | QDir::Hidden), QStringList{"Foo.uc"});
}

TEST_F(SourceFiles, MoveRenamesAndRefusesAnExistingTargetUnlessAllowed)
{
    const QString source = WriteTextFile(Path("a/Foo.uc"), "moved");
    const QString target = WriteTextFile(Path("b/Foo.uc"), "kept");
    QString error;
    EXPECT_FALSE(QNMoveFileWithoutExceptions(source, target, false, error));
    EXPECT_TRUE(error.endsWith(QStringLiteral(" [") + target + QStringLiteral("]"))) << error.toStdString();
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(ReadFile(target), "kept");

    ASSERT_TRUE(QNMoveFileWithoutExceptions(source, target, true, error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(ReadFile(target), "moved");

    const QString missing = Path("a/Missing.uc");
    EXPECT_FALSE(QNMoveFileWithoutExceptions(missing, Path("b/Missing.uc"), false, error));
    EXPECT_FALSE(error.isEmpty());
}

// A move to another file system copies, and removes the source only after the copy is complete.
TEST_F(SourceFiles, MoveAcrossFileSystemsCopiesThenRemovesTheSource)
{
    // Needs a folder on another device, tried under /dev/shm; the test is skipped when st_dev
    // matches, since a move would then be a plain rename.
    QTemporaryDir other(QStringLiteral("/dev/shm/quarnel-test-XXXXXX"));
    struct stat here, there;
    if (!other.isValid() || ::stat(QFile::encodeName(mRoot.path()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    const QString source = WriteTextFile(Path("a/Foo.uc"), "travels");
    MakeReadOnly(source);
    const QString target = other.filePath(QStringLiteral("Foo.uc"));
    QString error;
    // Across devices the move has to copy and then delete. The target comes out writable although
    // the source was read-only, and no temporary file is left in the target folder.
    ASSERT_TRUE(QNMoveFileWithoutExceptions(source, target, false, error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(ReadFile(target), "travels");
    EXPECT_TRUE(OwnerWritable(target));
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Foo.uc"});
}

TEST_F(SourceFiles, DeleteRemovesReadOnlyFilesAndNamesTheFileOnFailure)
{
    const QString file = WriteTextFile(Path("a/Foo.uc"));
    MakeReadOnly(file);
    QString error;
    ASSERT_TRUE(QNDeleteFileWithoutExceptions(file, error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file));

    // A second delete of the same file fails with ENOENT, and the message names the file.
    EXPECT_FALSE(QNDeleteFileWithoutExceptions(file, error));
    EXPECT_EQ(error, qt_error_string(ENOENT) + QStringLiteral(" [") + file + QStringLiteral("]"));
}
