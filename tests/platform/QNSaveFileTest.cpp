#include "QNAnsiText.h"
#include "QNIniFile.h"
#include "QNSaveFile.h"
#include "QNFileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray ReadSavedBytes(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A write that fails part-way (here at a file-size limit, as on a full disk) leaves the old file
// as it was and says so; writing out the last buffer used to be taken for success and put a
// file cut short in place of the old one.
TEST(SaveFile, AWriteFailingPartWayLeavesTheOldFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = folder.filePath(QStringLiteral("target.txt"));
    const QByteArray old = "old content\n";
    const QString big = QString(4096, QLatin1Char('9'));
    struct Case {
        const char* Name;
        std::function<bool(QString&)> Write;
    };
    const Case cases[] = {
        {"bytes", [&](QString& Error) { return TryWriteFileReplacing(name, big.toLatin1(), &Error); }},
        {"script text",
         [&](QString& Error) { return TryWriteAnsiTextFile(name, big, TQNAnsiWriteMode::RejectLossy, &Error); }},
        {"settings file",
         [&](QString& Error) {
             TQNIniFile ini;
             ini.WriteString(QStringLiteral("A"), QStringLiteral("x"), big);
             return ini.Save(name, &Error);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(TryWriteFileReplacing(name, old));
        QString error;
        bool bWritten = true;
        {
            TQNScopedFileSizeLimit limit(64);
            ASSERT_TRUE(limit.Active());
            bWritten = c.Write(error);
        }
        EXPECT_FALSE(bWritten);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write \"%1\": ").arg(name))) << error.toStdString();
        EXPECT_EQ(ReadSavedBytes(name), old);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("target.txt")})
            << "no temporary file left behind";
        ASSERT_TRUE(c.Write(error)) << error.toStdString();
        EXPECT_EQ(ReadSavedBytes(name).size(), c.Name == std::string("settings file") ? 4096 + 7 : 4096);
    }
}

} // namespace
