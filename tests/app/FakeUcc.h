#pragma once
// A stand-in for the game's compiler: a shell script written as System/ucc.exe and started
// with the launcher "sh". Tests give it the lines it says and what else it does.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <functional>

namespace FakeUcc {

// The launcher the fake compiler runs under.
inline const QString Launcher = QStringLiteral("sh");

// A run the way ucc says it: a line to stdout, a full-path error line, a line to stderr, then
// the summary; the exit code is 0.
inline QString TypicalBody(const QString& ErrorFile)
{
    return QStringLiteral("printf 'Compiling MyMod\\r\\n'\n"
                          "printf '%s(12) : Error, Unexpected end of file\\r\\n' '") +
           ErrorFile +
           QStringLiteral("'\n"
                          "echo 'on stderr' >&2\n"
                          "printf 'Success - 0 error(s), 1 warning(s)\\r\\n'\n");
}

// Writes the script (with a shebang, executable) at Path, creating its folder.
inline bool Write(const QString& Path, const QString& Body)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile file(Path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("#!/bin/sh\n");
    file.write(Body.toUtf8());
    file.write("\n");
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Runs the event loop until Done is true or the time is up; the final value of Done.
inline bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!Done() && timer.elapsed() < TimeoutMs)
        QTest::qWait(5);
    return Done();
}

} // namespace FakeUcc
