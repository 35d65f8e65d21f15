#include "QNModalTypeAhead.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <private/qwindow_p.h>
#include <qpa/qwindowsysteminterface_p.h>

// Sees each event the window system queued before Qt delivers it, so a key can be readdressed
// before Qt checks whether its window is blocked.
class TQNModalTypeAhead::THandler : public QWindowSystemEventHandler {
public:
    explicit THandler(QWidget& Dialog) : mDialog(&Dialog) {}

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* Event) override
    {
        if (Event->type == QWindowSystemInterfacePrivate::Key)
            Readdress(*static_cast<QWindowSystemInterfacePrivate::KeyEvent*>(Event));
        return QWindowSystemEventHandler::sendEvent(Event);
    }

private:
    void Readdress(QWindowSystemInterfacePrivate::KeyEvent& Key) const
    {
        QWindow* const dialog = mDialog ? mDialog->windowHandle() : nullptr;
        if (!dialog || QGuiApplication::modalWindow() != dialog)
            return;
        // A key for no window goes to the focus window.
        QWindow* const addressed = Key.nullWindow() ? QGuiApplication::focusWindow() : Key.window.data();
        if (!addressed || addressed == dialog || !QWindowPrivate::get(addressed)->blockedByModalWindow)
            return;
        Key.window = dialog;
        Key.flags &= ~QWindowSystemInterfacePrivate::WindowSystemEvent::NullWindow;
    }

    QPointer<QWidget> mDialog;
};

TQNModalTypeAhead::TQNModalTypeAhead(QWidget& Dialog) : mHandler(std::make_unique<THandler>(Dialog))
{
    // Installs only when no other handler is there.
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(mHandler.get());
}

TQNModalTypeAhead::~TQNModalTypeAhead()
{
    // Removes only its own.
    QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(mHandler.get());
}
