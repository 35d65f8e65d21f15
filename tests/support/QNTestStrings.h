#pragma once
// A test's string literal as a QString (test sources are UTF-8).

#include <QString>

inline QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}
