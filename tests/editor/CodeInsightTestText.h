#pragma once
// A line with a caret marker "|" and an optional word-start marker "^" (both removed); the
// start is the caret when there is no "^".

#include "QNAnnotatedText.h"

#include <QString>

struct TMarkedLine {
    QString Text;
    int Caret = 0;
    int Start = 0;
};

inline TMarkedLine MarkLine(const char* Line)
{
    const TQNAnnotatedText text(Line, u"|^");
    const int caret = text.Column();
    return {text.Text, caret, text.HasPoint(u'^') ? text.Point(u'^').Column : caret};
}
