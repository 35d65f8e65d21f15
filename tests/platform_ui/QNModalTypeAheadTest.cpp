// Keys typed ahead of a modal dialog: queued for the window that had the focus when the dialog
// showed, they reach the dialog's focus widget in the order typed, editing keys included, and
// nothing reaches the blocked window.
#include "QNModalTypeAhead.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

namespace {

// How long the dialog waits for the keys before it is closed with what it holds.
constexpr int KeysArrivalMs = 5000;

// A key pressed and released, queued for Window as the window system queues keys.
void PostKey(QWindow* Window, int Key, const QString& Text)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(Window, type, Key,
                                                                                             Qt::NoModifier, Text);
}

} // namespace

TEST(ModalTypeAhead, KeysQueuedForTheBlockedWindowReachTheDialogInOrder)
{
    QWidget window;
    auto* windowEdit = new QLineEdit(&window);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    windowEdit->setFocus();

    QDialog dialog(&window);
    auto* dialogEdit = new QLineEdit(&dialog);
    dialogEdit->setFocus();
    const QString expected = QStringLiteral("ac");
    QElapsedTimer shown;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (dialogEdit->text() == expected || shown.hasExpired(KeysArrivalMs))
            dialog.accept();
    });

    // Typed after the command that opens the dialog, before the dialog shows.
    QWindow* const blocked = window.windowHandle();
    PostKey(blocked, Qt::Key_A, QStringLiteral("a"));
    PostKey(blocked, Qt::Key_B, QStringLiteral("b"));
    PostKey(blocked, Qt::Key_Backspace, QString());
    PostKey(blocked, Qt::Key_C, QStringLiteral("c"));
    {
        const TQNModalTypeAhead typeAhead(dialog);
        shown.start();
        watch.start();
        dialog.exec();
    }
    EXPECT_EQ(dialogEdit->text(), expected);
    EXPECT_EQ(windowEdit->text(), QString());
}
