/*
 * Tests path lookup that matches each component under a fixed root regardless of letter case, and
 * case-insensitive listing by suffix. A backslash counts as a separator, an exact-case name beats
 * other matches, and a miss returns an empty string. When a folder on the way cannot be read, the
 * optional out parameter names it, so a locked folder can be told apart from a missing name.
 */
#include "QNCaseInsensitivePath.h"
#include "QNUnprivilegedUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, then an empty file; the QFile closes when it goes out of
// scope.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(CaseInsensitivePath, ResolvesEachComponentInAnyCase)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    Touch(root + QStringLiteral("/system/deusex.INI"));
    Touch(root + QStringLiteral("/DeusEx/Classes/Actor.uc"));

    struct Case {
        const char* relative;
        const char* expected;
    };
    // A null expected value means the lookup must return an empty string. The "DeusEx" case shows
    // that folders resolve as well as files.
    const Case cases[] = {
        {"System/DeusEx.ini", "/system/deusex.INI"},
        {"system/deusex.INI", "/system/deusex.INI"},
        {"SYSTEM\\DEUSEX.INI", "/system/deusex.INI"},
        {"deusex/classes/actor.UC", "/DeusEx/Classes/Actor.uc"},
        {"DeusEx", "/DeusEx"},
        {"System/Missing.ini", nullptr},
        {"Nope/DeusEx.ini", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        // The result is the root exactly as passed, followed by each component in its on-disk
        // case.
        const QString got = ResolvePathCaseInsensitive(root, QString::fromLatin1(c.relative));
        if (c.expected)
            EXPECT_EQ(got, root + QString::fromLatin1(c.expected));
        else
            EXPECT_TRUE(got.isEmpty()) << got.toStdString();
    }
}

TEST(CaseInsensitivePath, ExactCaseWinsOverOtherMatches)
{
    QTemporaryDir dir;
    Touch(dir.filePath(QStringLiteral("a/File.uc")));
    Touch(dir.filePath(QStringLiteral("a/file.uc")));
    // Both "File.uc" and "file.uc" exist, and asking for "file.uc" must return the exact match,
    // not whichever the listing happens to give first.
    EXPECT_EQ(FindChildCaseInsensitive(dir.filePath(QStringLiteral("a")), QStringLiteral("file.uc")),
              dir.filePath(QStringLiteral("a/file.uc")));
}

TEST(CaseInsensitivePath, ListsFilesBySuffixInAnyCase)
{
    QTemporaryDir dir;
    Touch(dir.filePath(QStringLiteral("B.UC")));
    Touch(dir.filePath(QStringLiteral("a.uc")));
    Touch(dir.filePath(QStringLiteral("c.uct")));
    QDir().mkpath(dir.filePath(QStringLiteral("sub.uc")));
    Touch(dir.filePath(QStringLiteral("A.uc")));
    // "c.uct" does not end in the suffix and "sub.uc" is a folder, so both are left out.
    const QStringList files = ListFilesWithSuffix(dir.path(), QStringLiteral(".uc"));
    // In name order, upper case before lower case.
    EXPECT_EQ(files, (QStringList{dir.filePath(QStringLiteral("A.uc")), dir.filePath(QStringLiteral("B.UC")),
                                  dir.filePath(QStringLiteral("a.uc"))}));
    // A missing folder gives an empty list.
    EXPECT_TRUE(ListFilesWithSuffix(dir.filePath(QStringLiteral("missing")), QStringLiteral(".uc")).isEmpty());
}

TEST(CaseInsensitivePath, AMissThroughAFolderThatCannotBeReadNamesTheFolder)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    Touch(root + QStringLiteral("/Game/System/DeusEx.ini"));
    Touch(root + QStringLiteral("/Game/Open/File.uc"));
    // The tree is opened to all users so the unprivileged user can walk it. Then the System folder
    // loses all access, and the rest of the test runs as that user. Both scoped objects are
    // destroyed in reverse order at the end of the test.
    ASSERT_TRUE(TQNScopedUnprivilegedUser::ShareWithEveryone(root));
    const QString locked = root + QStringLiteral("/Game/System");
    TQNScopedNoAccess noAccess(locked);
    TQNScopedUnprivilegedUser nobody;
    // If the locked folder were still readable, the cases below would prove nothing, so the test
    // stops here.
    ASSERT_FALSE(TQNScopedUnprivilegedUser::CanRead(locked));

    struct Case {
        const char* relative;
        const char* expected;
        const char* unreadable;
    };
    const Case cases[] = {
        {"game/system/deusex.ini", nullptr, "/Game/System"},
        {"Game/System/DEUSEX.INI", nullptr, "/Game/System"},
        {"Game/System", "/Game/System", nullptr}, // the folder itself is found
        {"game/open/FILE.UC", "/Game/Open/File.uc", nullptr},
        {"Game/Open/Missing.uc", nullptr, nullptr}, // missing, not unreadable
        {"Game/Nope/DeusEx.ini", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        // Starting from "stale" shows that the call overwrites the out parameter, clearing it when
        // no folder was unreadable.
        QString unreadable = QStringLiteral("stale");
        const QString got = ResolvePathCaseInsensitive(root, QString::fromLatin1(c.relative), &unreadable);
        EXPECT_EQ(got, c.expected ? root + QString::fromLatin1(c.expected) : QString());
        EXPECT_EQ(unreadable, c.unreadable ? root + QString::fromLatin1(c.unreadable) : QString());
    }
    QString unreadable;
    // Listing inside the locked folder itself fails with an empty result and reports that folder.
    EXPECT_TRUE(FindChildCaseInsensitive(locked, QStringLiteral("deusex.ini"), &unreadable).isEmpty());
    EXPECT_EQ(unreadable, locked);

    // True only for an existing folder that cannot be read; a readable folder, a file and a
    // missing path all give false.
    EXPECT_TRUE(IsUnreadableFolder(locked));
    EXPECT_FALSE(IsUnreadableFolder(root + QStringLiteral("/Game/Open")));
    EXPECT_FALSE(IsUnreadableFolder(root + QStringLiteral("/Game/Open/File.uc"))) << "a file is no folder";
    EXPECT_FALSE(IsUnreadableFolder(root + QStringLiteral("/Game/Nope")));
}
