#pragma once
// Showing one of the program's windows again where the user can work in it. UI thread only.

class QWidget;

// The window is shown out of the minimized state (a maximized one stays maximized), raised and
// made the active window. Showing, raising and activating alone leave a minimized window
// minimized.
void QNShowWindowInFront(QWidget& AWindow);
