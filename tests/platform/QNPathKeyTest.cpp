#include "QNPathKey.h"

#include "QNFilePath.h"
#include "QNFoldCase.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(PathKey, KeysThePathAsExpandedAndFolded)
{
    const QString current = QDir::currentPath();
    struct Case {
        QString path;
        QString key;
    };
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("/Games/DeusEx/DeusEx/Classes/JCDentonMale.uc"),
         QStringLiteral("/games/deusex/deusex/classes/jcdentonmale.uc")},
        {QStringLiteral("/Games/DeusEx/System/"), QStringLiteral("/games/deusex/system")},
        {QStringLiteral("/Games//DeusEx/./System/../Maps"), QStringLiteral("/games/deusex/maps")},
        {QStringLiteral(u"/Spiele/M\u00DCNZE/Classes/\u00C4rger.uc"),
         QStringLiteral(u"/spiele/m\u00FCnze/classes/\u00E4rger.uc")},
        {QStringLiteral("SampleMod/Classes/SentryBot.uc"),
         QNFoldCase(current) + QStringLiteral("/samplemod/classes/sentrybot.uc")},
        // A backslash is part of a name on this system, as the expanded path keeps it.
        {QStringLiteral("/Games/DeusEx\\System"), QStringLiteral("/games/deusex\\system")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(QNPathKey(c.path), c.key);
        EXPECT_EQ(QNPathKey(c.path), QNFoldCase(QNExpandPath(c.path)));
        // Keyed once, the same key; the folder cut from it is keyed as the folder itself.
        const TQNKeyedPath keyed = QNKeyPath(c.path);
        EXPECT_EQ(keyed.Path, QNExpandPath(c.path));
        EXPECT_EQ(keyed.Key, c.key);
        EXPECT_EQ(QNKeyExpandedPath(keyed.Path).Key, c.key);
        EXPECT_EQ(QNKeyFileName(c.path).Key, c.key);
        if (!c.path.isEmpty()) {
            const QString folder = QFileInfo(keyed.Path).absolutePath();
            EXPECT_EQ(keyed.Folder().Path, folder);
            EXPECT_EQ(keyed.Folder().Key, QNPathKey(folder));
        }
    }
    // A name without a folder part names no file: keyed by its letters, as it is.
    for (const QString& bare : {QStringLiteral("__Untitled_1.uc"), QStringLiteral("<compiler-builtins>")}) {
        const TQNKeyedPath keyed = QNKeyFileName(bare);
        EXPECT_EQ(keyed.Path, bare);
        EXPECT_EQ(keyed.Key, QNFoldCase(bare));
    }
    // A name taken for expanded that is not still gets its right key.
    EXPECT_EQ(QNKeyExpandedPath(QStringLiteral("/Games/./DeusEx/")).Key, QStringLiteral("/games/deusex"));
    // Spellings of one path that differ in case and form share their key.
    EXPECT_EQ(QNPathKey(QStringLiteral("/GAMES/deusex/System/")), QNPathKey(QStringLiteral("/games/DeusEx/system")));
}
