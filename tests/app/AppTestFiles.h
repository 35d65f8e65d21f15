#pragma once
// Files the main-window tests write and read back: scripts as Latin-1 bytes, as a game folder
// holds them.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

inline QString ReadText(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// Writes Name into Folder and returns its path.
inline QString WriteTestScript(const QTemporaryDir& Folder, const QString& Name, const QString& Text)
{
    const QString path = Folder.filePath(Name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Text.toLatin1());
    return path;
}
