#pragma once
// Caret markers for editor tests: "|" in a test text marks a position and is removed, so tests
// never count columns by hand.

#include "QNCodeEditor.h"

#include <QString>

inline TQNBufferCoord TakeMarker(QString& Text)
{
    const int index = static_cast<int>(Text.indexOf(QLatin1Char('|')));
    Text.remove(index, 1);
    const QString before = Text.left(index);
    const int line = static_cast<int>(before.count(QLatin1Char('\n'))) + 1;
    const int lineStart = static_cast<int>(before.lastIndexOf(QLatin1Char('\n'))) + 1;
    return {index - lineStart + 1, line};
}
