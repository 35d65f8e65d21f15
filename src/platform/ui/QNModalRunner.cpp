/*
 * Keeps one dialog runner and one window runner in function-local statics and sends QNRunModal and
 * QNRunModalWindow through them. Without a dialog runner, QDialog::exec runs the dialog. Without a
 * window runner, the window is made application-modal and shown, and a local event loop runs until
 * a watcher sees the window hide or be destroyed. Its former modality is then put back.
 */
#include "QNModalRunner.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace {

TQNModalRunner& Runner()
{
    // Built on first call, so it exists before any caller reaches it, whatever the order of static
    // initialisation.
    static TQNModalRunner runner;
    return runner;
}

TQNModalWindowRunner& WindowRunner()
{
    static TQNModalWindowRunner runner;
    return runner;
}

// Ends the loop when the window hides or goes away.
class THideWatcher : public QObject {
public:
    explicit THideWatcher(QEventLoop& ALoop) : mLoop(ALoop) {}

protected:
    // Hide and Destroy only stop the loop; every event still passes on, so the window handles it
    // as usual.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Hide || AEvent->type() == QEvent::Destroy)
            mLoop.quit();
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QEventLoop& mLoop;
};

} // namespace

int QNRunModal(QDialog& Dialog)
{
    if (Runner())
        return Runner()(Dialog);
    return Dialog.exec();
}

TQNModalRunner SetQNModalRunner(TQNModalRunner Value)
{
    // Moved out first, so the caller gets the replaced runner intact before the static is
    // overwritten.
    TQNModalRunner previous = std::move(Runner());
    Runner() = std::move(Value);
    return previous;
}

void QNRunModalWindow(QWidget& Window)
{
    if (WindowRunner()) {
        WindowRunner()(Window);
        return;
    }
    // Saved before the change so it can be restored once the loop ends.
    const Qt::WindowModality previous = Window.windowModality();
    const bool bWasVisible = Window.isVisible();
    if (bWasVisible)
        Window.hide(); // modality changes take effect when the window is shown
    Window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    THideWatcher watcher(loop);
    // If the window is deleted while the loop runs (Destroy also quits it), the guard turns null
    // and the restoring steps below are skipped.
    QPointer<QWidget> guard(&Window);
    Window.installEventFilter(&watcher);
    Window.show();
    Window.raise();
    Window.activateWindow();
    // Blocks here until the watcher quits the loop on Hide or Destroy.
    loop.exec(QEventLoop::DialogExec);
    if (!guard)
        return;
    Window.removeEventFilter(&watcher);
    Window.setWindowModality(previous);
}

TQNModalWindowRunner SetQNModalWindowRunner(TQNModalWindowRunner Value)
{
    TQNModalWindowRunner previous = std::move(WindowRunner());
    WindowRunner() = std::move(Value);
    return previous;
}
