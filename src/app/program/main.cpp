// The program body: the application, the main window, the message loop.
#include "uFrmMain.h"
#include "uFrmSettings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarnel"));
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    TfrmMain mainWindow(arguments);
    // Kept for the whole run, so that the font list is checked once; the window owns it.
    frmSettings = new TfrmSettings(&mainWindow);
    mainWindow.show();
    return QApplication::exec();
}
