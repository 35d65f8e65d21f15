/*
 * Routes each beep through a function-local handler that SetQNBeepHandler swaps; an empty handler
 * falls back to QApplication::beep().
 */
#include "QNBeep.h"

#include <QApplication>

namespace {

TQNBeepHandler& BeepHandler()
{
    static TQNBeepHandler handler;
    return handler;
}

} // namespace

void QNBeep()
{
    if (BeepHandler())
        BeepHandler()();
    else
        QApplication::beep();
}

TQNBeepHandler SetQNBeepHandler(TQNBeepHandler Value)
{
    TQNBeepHandler previous = std::move(BeepHandler());
    BeepHandler() = std::move(Value);
    return previous;
}
