#pragma once
// Readable Qt strings in GoogleTest failure messages.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Stream)
{
    *Stream << '"' << Text.toStdString() << '"';
}

// One entry per line.
inline void PrintTo(const QStringList& List, std::ostream* Stream)
{
    *Stream << "{";
    for (const QString& entry : List)
        *Stream << "\n    \"" << entry.toStdString() << '"';
    *Stream << "\n}";
}
