/*
 * Tests QNTryCopyFileOver, which copies a source file over a target and reports failure through an
 * error string. On success the target must hold the source's bytes and carry the source's
 * modification time. The error must also be cleared, and no extra file may remain in the folder.
 * On failure the message must name the path at fault, and the target must stay as it was. Two
 * local helpers write and read whole files for the checks.
 */
#include "QNFileCopy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void WriteFile(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
}

QByteArray ReadFile(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST(FileCopy, ReplacesTheTargetAndKeepsTheSourceTime)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("MyMod.u"));
    const QString target = dir.filePath(QStringLiteral("MyMod.u.quarnel.bak"));
    // 300000 bytes of i * 7 cut to a char give a repeating pattern, so a copy that stopped early
    // or shifted an offset fails the byte comparison.
    QByteArray bytes(300000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    WriteFile(source, bytes);
    // Three days back, so a copy that took the current time would differ; only whole seconds are
    // compared below.
    const QDateTime stamp = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    WriteFile(target, "an older backup");
    // Seeded with text so the check below proves that success clears the error.
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(QNTryCopyFileOver(source, target, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(ReadFile(target), bytes);
    EXPECT_EQ(QFileInfo(target).lastModified().toSecsSinceEpoch(), stamp.toSecsSinceEpoch());
    // Exactly two entries must remain: the source and the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left";
}

TEST(FileCopy, AFailureLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("MyMod.u"));
    WriteFile(target, "compiled");
    QString error;
    // The source does not exist, so the copy fails, the message names it and the old target bytes
    // survive.
    EXPECT_FALSE(QNTryCopyFileOver(dir.filePath(QStringLiteral("Missing.u.quarnel.bak")), target, error));
    EXPECT_TRUE(error.contains(QStringLiteral("Missing.u.quarnel.bak"))) << error.toStdString();
    EXPECT_EQ(ReadFile(target), QByteArray("compiled"));

    const QString source = dir.filePath(QStringLiteral("Source.u"));
    WriteFile(source, "new");
    // The target's folder does not exist, so this failure comes from the target side and its
    // message must name that folder.
    EXPECT_FALSE(QNTryCopyFileOver(source, dir.filePath(QStringLiteral("NoFolder/MyMod.u")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("NoFolder"))) << error.toStdString();
}

} // namespace
