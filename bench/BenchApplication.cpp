#include "BenchApplication.h"

#include <QApplication>

void EnsureBenchApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never freed: widgets a benchmark keeps for the whole run must not outlive it at exit.
        static QApplication* const app = new QApplication(argc, argv);
        Q_UNUSED(app);
    }
}
