/*
 * Sends the request to the installed handler if there is one, else to the desktop. The path is
 * first made absolute. A blocking ShowItems call then goes to the freedesktop FileManager1 service
 * on the session bus. If that call gets no reply message, the file's folder is opened through
 * QDesktopServices. The handler is kept in a function-local static and swapped by moving, as the
 * other replaceable handlers are.
 */
#include "QNShowInFileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// A file manager that is registered answers at once; one that is started on demand may take
// a moment.
constexpr int ShowItemsTimeoutMs = 5000;

TQNShowInFileManagerHandler& ShowInFileManagerHandler()
{
    static TQNShowInFileManagerHandler handler;
    return handler;
}

bool ShowItemsOverDBus(const QString& AFileName)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no session bus there is no one to call, and the caller falls back to opening the
    // folder.
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id; one URI and an empty startup id are
    // sent.
    call << QStringList{QUrl::fromLocalFile(AFileName).toString()} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, ShowItemsTimeoutMs);
    // An error reply, including a timeout after ShowItemsTimeoutMs, counts as no file manager.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool ShowOnDesktop(const QString& AFileName)
{
    const QString fileName = QFileInfo(AFileName).absoluteFilePath();
    if (ShowItemsOverDBus(fileName))
        return true;
    // Opens the folder that contains the file, without selecting the file in it.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath()));
}

} // namespace

bool QNShowInFileManager(const QString& AFileName)
{
    if (ShowInFileManagerHandler())
        return ShowInFileManagerHandler()(AFileName);
    return ShowOnDesktop(AFileName);
}

TQNShowInFileManagerHandler SetQNShowInFileManagerHandler(TQNShowInFileManagerHandler Value)
{
    TQNShowInFileManagerHandler previous = std::move(ShowInFileManagerHandler());
    ShowInFileManagerHandler() = std::move(Value);
    return previous;
}
