#include "QNCaseInsensitivePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
    const QStringList files = ListFilesWithSuffix(dir.path(), QStringLiteral(".uc"));
    // In name order, upper case before lower case.
    EXPECT_EQ(files, (QStringList{dir.filePath(QStringLiteral("A.uc")), dir.filePath(QStringLiteral("B.UC")),
                                  dir.filePath(QStringLiteral("a.uc"))}));
    EXPECT_TRUE(ListFilesWithSuffix(dir.filePath(QStringLiteral("missing")), QStringLiteral(".uc")).isEmpty());
}
