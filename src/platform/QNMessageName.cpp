/*
 * Escapes control characters in names for messages: a first scan finds the first one, and only a
 * name that has one is rebuilt from there on.
 */
#include "QNMessageName.h"

#include <algorithm>

namespace {

bool IsMessageControl(QChar C)
{
    const char16_t c = C.unicode();
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString QNMessageName(const QString& AName)
{
    const auto first = std::find_if(AName.cbegin(), AName.cend(), IsMessageControl);
    if (first == AName.cend())
        return AName;
    QString text(AName.cbegin(), first - AName.cbegin());
    for (auto it = first; it != AName.cend(); ++it) {
        // U+0007 gives \x07 and U+009F gives \x9F, with rightJustified padding single hex digits.
        if (IsMessageControl(*it))
            text += QStringLiteral("\\x") + QString::number(it->unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            text += *it;
    }
    return text;
}
