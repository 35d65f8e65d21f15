/*
 * Checks that QNFileStampOf accepts only files and QNFolderStampOf only folders. It also checks
 * that the stamp TryReadFileBytes takes from the file it opens equals the one taken by path.
 * Finally it checks when QNStampIsSettled treats a stamp as settled.
 */
#include "QNAnsiText.h"
#include "QNFileStamp.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileStamp, FilesFoldersAndTheOpenFileAgree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("A.uc"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("class A;\n");
    }
    const TQNFileStamp stamp = QNFileStampOf(path);
    // Nine bytes: the eight characters of "class A;" plus the line feed.
    EXPECT_EQ(stamp.Size, 9);
    EXPECT_GT(stamp.ModifiedNs, 0);
    EXPECT_FALSE(QNFileStampOf(dir.path()).Exists()) << "a folder is no file";
    EXPECT_FALSE(QNFileStampOf(dir.filePath(QStringLiteral("Missing.uc"))).Exists());
    EXPECT_TRUE(QNFolderStampOf(dir.path()).Exists());
    EXPECT_FALSE(QNFolderStampOf(path).Exists()) << "a file is no folder";

    QByteArray bytes;
    TQNFileStamp opened;
    ASSERT_TRUE(TryReadFileBytes(path, bytes, nullptr, &opened));
    EXPECT_EQ(bytes, QByteArray("class A;\n"));
    EXPECT_EQ(opened, stamp);

    // Taken again only when the time lies well before the reading.
    const std::int64_t now = QNFileClockNowNs();
    // Three seconds before now counts as settled and one second does not; a size of -1 is not
    // settled even with an old time.
    EXPECT_TRUE(QNStampIsSettled({9, now - 3'000'000'000}, now));
    EXPECT_FALSE(QNStampIsSettled({9, now - 1'000'000'000}, now));
    EXPECT_FALSE(QNStampIsSettled({-1, now - 3'000'000'000}, now));
}
