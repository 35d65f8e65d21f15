#pragma once
// A game folder of generated packages for the scan and browser tests, and a way to run a scan
// to its end on the test's event loop.

#include "QNResourceScanThread.h"
#include "QNQtPrinters.h"
#include "QNTestConSysWriter.h"
#include "QNTestPackageWriter.h"
#include "QNTestSamplePackages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

inline void WriteFile(const QString& Path, const QByteArray& Bytes)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile file(Path);
    if (file.open(QIODevice::WriteOnly))
        file.write(Bytes);
}

// A package with a font Title in group Menu of package Menu: the reference every browser
// shows for it must carry the package name (Font'Menu.Menu.Title').
inline QByteArray MenuFontPackage()
{
    TQNTestPackageWriter writer(64, QStringLiteral("Menu"));
    const int fontClass = writer.ImportClass(QStringLiteral("Engine"), QStringLiteral("Font"));
    const int group = writer.AddGroup(QStringLiteral("Menu"));
    writer.AddExport(fontClass, QStringLiteral("Title"), group,
                     writer.FontData(writer.Properties().Bytes(), {TQNTestFontPage{0, {{0, 0, 4, 4}}}}, 1));
    return writer.Build();
}

// Root/System holding: Every.u (every kind), Previews.utx (a FireTexture, a font),
// DeusExConText.u (conversations), Menu.utx, Broken.u (cut after the header: no package), and
// Notes.uax (text, not a package).
struct TQNScanGame {
    QTemporaryDir Dir;
    QString Root() const { return Dir.path(); }
    QString System() const { return Dir.path() + QStringLiteral("/System"); }

    TQNScanGame()
    {
        WriteFile(System() + QStringLiteral("/Every.u"), QNTestEveryKindPackage(64));
        WriteFile(System() + QStringLiteral("/Previews.utx"), QNTestPreviewPackage(64));
        WriteFile(System() + QStringLiteral("/DeusExConText.u"), QNTestConversationPackage(64));
        WriteFile(System() + QStringLiteral("/Menu.utx"), MenuFontPackage());
        WriteFile(System() + QStringLiteral("/Broken.u"), QNTestEveryKindPackage(64).left(40));
        WriteFile(System() + QStringLiteral("/Notes.uax"), QByteArray("just some text, not a package"));
    }
};

// Starts the scan and runs the event loop until its completion call (or the time is up);
// whether it completed.
inline bool RunScanToCompletion(TQNResourceScanThread& Scan, int* ProgressCalls = nullptr, int TimeoutMs = 20000)
{
    bool bCompleted = false;
    int progress = 0;
    Scan.SetProgressHandler([&](TQNResourceScanThread*) { ++progress; });
    Scan.SetCompletedHandler([&](TQNResourceScanThread*) { bCompleted = true; });
    Scan.start();
    const QDeadlineTimer deadline(TimeoutMs);
    while (!bCompleted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (ProgressCalls)
        *ProgressCalls = progress;
    return bCompleted;
}
