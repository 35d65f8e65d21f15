#pragma once
// A main window shown as the user has it: at a working size, and the active window (keys, focus
// and activation checks need that).

#include <QTest>
#include <QWidget>

// Whether the window became the active one within QTest's usual wait.
inline bool ShowActiveWindow(QWidget& Window)
{
    Window.resize(1000, 700);
    Window.show();
    Window.activateWindow();
    return QTest::qWaitForWindowActive(&Window);
}
