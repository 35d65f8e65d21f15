/*
 * Sends each prompt to the handler kept in a function-local static, or else to a QMessageBox
 * parented to the active window. QNPrompt first turns an empty button set into Ok, so the handler
 * and the box always get at least one flag. The box maps the flags to standard buttons and maps
 * the clicked one back. Any other result goes to FallbackAnswer.
 */
#include "QNPrompt.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TQNPromptHandler& PromptHandler()
{
    static TQNPromptHandler handler;
    return handler;
}

// Prefers Cancel, then No; otherwise Buttons is returned as it is, so with Ok alone the answer is
// pbOk.
TQNPromptButton FallbackAnswer(unsigned Buttons)
{
    if (Buttons & pbCancel)
        return pbCancel;
    if (Buttons & pbNo)
        return pbNo;
    return static_cast<TQNPromptButton>(Buttons);
}

TQNPromptButton AskWithMessageBox(TQNPromptKind Kind, const QString& Text, unsigned Buttons)
{
    // Information is the starting value, so its case only breaks.
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title = QStringLiteral("Information");
    switch (Kind) {
    case TQNPromptKind::Information:
        break;
    case TQNPromptKind::Warning:
        icon = QMessageBox::Warning;
        title = QStringLiteral("Warning");
        break;
    case TQNPromptKind::Error:
        icon = QMessageBox::Critical;
        title = QStringLiteral("Error");
        break;
    case TQNPromptKind::Confirmation:
        icon = QMessageBox::Question;
        title = QStringLiteral("Confirm");
        break;
    }
    QMessageBox::StandardButtons standard;
    if (Buttons & pbOk)
        standard |= QMessageBox::Ok;
    if (Buttons & pbCancel)
        standard |= QMessageBox::Cancel;
    if (Buttons & pbYes)
        standard |= QMessageBox::Yes;
    if (Buttons & pbNo)
        standard |= QMessageBox::No;
    // exec blocks in a nested loop until the box closes; a result outside the four cases below
    // falls to FallbackAnswer.
    QMessageBox box(icon, title, Text, standard, QApplication::activeWindow());
    switch (box.exec()) {
    case QMessageBox::Ok:
        return pbOk;
    case QMessageBox::Yes:
        return pbYes;
    case QMessageBox::No:
        return pbNo;
    case QMessageBox::Cancel:
        return pbCancel;
    default:
        return FallbackAnswer(Buttons);
    }
}

} // namespace

TQNPromptButton QNPrompt(TQNPromptKind Kind, const QString& Text, unsigned Buttons)
{
    // A box with no buttons could not be answered, so Ok is offered instead.
    if (Buttons == pbNone)
        Buttons = pbOk;
    if (PromptHandler())
        return PromptHandler()(Kind, Text, Buttons);
    return AskWithMessageBox(Kind, Text, Buttons);
}

TQNPromptHandler SetQNPromptHandler(TQNPromptHandler Handler_)
{
    TQNPromptHandler previous = std::move(PromptHandler());
    PromptHandler() = std::move(Handler_);
    return previous;
}
