#pragma once
// A line with a caret marker "|" and an optional word-start marker "^" (both removed); the
// start is the caret when there is no "^".

#include <QString>

struct TMarkedLine {
    QString Text;
    int Caret = 0;
    int Start = 0;
};

inline TMarkedLine MarkLine(const char* Line)
{
    TMarkedLine result;
    result.Text = QString::fromLatin1(Line);
    const int caret = static_cast<int>(result.Text.indexOf(QLatin1Char('|')));
    result.Text.remove(caret, 1);
    const int start = static_cast<int>(result.Text.indexOf(QLatin1Char('^')));
    if (start >= 0)
        result.Text.remove(start, 1);
    result.Caret = (start >= 0 && start < caret ? caret - 1 : caret) + 1;
    result.Start = start >= 0 ? start + 1 : result.Caret;
    return result;
}
