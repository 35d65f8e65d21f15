// The program body: the application, the main window, the message loop.
#include "uFrmMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarnel"));
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    TfrmMain mainWindow(arguments);
    mainWindow.show();
    return QApplication::exec();
}
