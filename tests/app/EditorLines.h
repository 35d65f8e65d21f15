#pragma once
// The lines of an editor as the user sees them: the Build Output log in the window tests.

#include "QNCodeEditor.h"

#include <QStringList>

inline QStringList EditorLines(const TQNCodeEditor& Editor)
{
    QStringList lines;
    for (int line = 1; line <= Editor.LineCount(); ++line)
        lines << Editor.LineText(line);
    return lines;
}
