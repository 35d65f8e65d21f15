/*
 * Clears only the minimized bit, then shows, raises and activates the window.
 */
#include "QNShowWindowInFront.h"

#include <QWidget>

void QNShowWindowInFront(QWidget& AWindow)
{
    if (AWindow.isMinimized())
        AWindow.setWindowState(AWindow.windowState() & ~Qt::WindowMinimized);
    AWindow.show();
    AWindow.raise();
    AWindow.activateWindow();
}
