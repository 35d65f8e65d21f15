#pragma once
// A small game folder for the main window's build tests: System/DeusEx.ini with the given
// EditPackages, a package folder with Classes and one script per listed package that should
// exist, compiled packages, and the fake compiler as System/ucc.exe.

#include "FakeUcc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

struct TGameFolder {
    QTemporaryDir Folder;

    QString Root() const { return QDir::cleanPath(Folder.path()); }
    QString Path(const QString& Relative) const { return Root() + QLatin1Char('/') + Relative; }
    QString System(const QString& Name = QString()) const
    {
        return Name.isEmpty() ? Path(QStringLiteral("System")) : Path(QStringLiteral("System/") + Name);
    }

    bool Write(const QString& Relative, const QByteArray& Bytes) const
    {
        QDir().mkpath(QFileInfo(Path(Relative)).absolutePath());
        QFile file(Path(Relative));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(Bytes) == Bytes.size();
    }
    QByteArray Read(const QString& Relative) const
    {
        QFile file(Path(Relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Exists(const QString& Relative) const { return QFileInfo::exists(Path(Relative)); }

    void WriteIni(const QStringList& Packages) const
    {
        QByteArray ini = "[Editor.EditorEngine]\r\n";
        for (const QString& name : Packages)
            ini += "EditPackages=" + name.toLatin1() + "\r\n";
        Write(QStringLiteral("System/DeusEx.ini"), ini);
    }
    // A package with a Classes folder holding one class.
    void WritePackage(const QString& Name, const QString& ClassName) const
    {
        Write(Name + QStringLiteral("/Classes/") + ClassName + QStringLiteral(".uc"),
              "class " + ClassName.toLatin1() + " extends Object;\r\n");
    }
    void WriteUcc(const QString& Body) const { FakeUcc::Write(System(QStringLiteral("ucc.exe")), Body); }
};
