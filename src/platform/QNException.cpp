/*
 * Turns an exception into the text shown to the user, trying our own class before the generic
 * cases.
 */
#include "QNException.h"

#include <new>

EQNException::EQNException(const QString& AMessage) : mMessage(AMessage), mUtf8(AMessage.toStdString()) {}

QString QNExceptionText(const std::exception& AException)
{
    if (const auto* own = dynamic_cast<const EQNException*>(&AException))
        return own->Message();
    if (dynamic_cast<const std::bad_alloc*>(&AException))
        return QStringLiteral("Out of memory.");
    return QString::fromUtf8(AException.what());
}
