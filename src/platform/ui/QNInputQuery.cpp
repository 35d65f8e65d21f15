/*
 * Routes text questions through a replaceable process-wide handler. Without one, a modal
 * QInputDialog on the active window asks.
 */
#include "QNInputQuery.h"

#include <QApplication>
#include <QInputDialog>

namespace {

TQNInputQueryHandler& InputQueryHandler()
{
    static TQNInputQueryHandler handler;
    return handler;
}

} // namespace

bool QNInputQuery(const QString& ACaption, const QString& APrompt, QString& Value)
{
    if (InputQueryHandler())
        return InputQueryHandler()(ACaption, APrompt, Value);
    bool bOk = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(), ACaption, APrompt, QLineEdit::Normal, Value, &bOk);
    // Cancelling leaves Value as it was.
    if (bOk)
        Value = answer;
    return bOk;
}

TQNInputQueryHandler SetQNInputQueryHandler(TQNInputQueryHandler Value)
{
    // The old handler is moved out before the new one goes in, so the caller gets it back to
    // restore later.
    TQNInputQueryHandler previous = std::move(InputQueryHandler());
    InputQueryHandler() = std::move(Value);
    return previous;
}
