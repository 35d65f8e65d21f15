#include "QNBeep.h"

#include <QApplication>

namespace {

TQNBeepHandler& Handler()
{
    static TQNBeepHandler handler;
    return handler;
}

} // namespace

void QNBeep()
{
    if (Handler())
        Handler()();
    else
        QApplication::beep();
}

TQNBeepHandler SetQNBeepHandler(TQNBeepHandler Value)
{
    TQNBeepHandler previous = std::move(Handler());
    Handler() = std::move(Value);
    return previous;
}
