#pragma once
// Script texts with a caret marker "|" (removed before use) for the resolver tests, so that
// no test counts columns by hand. Test texts never use "||".

#include <QString>
#include <QStringList>

struct TCaretText {
    QStringList Lines; // the text split at LF, without the marker
    int Line = 0;      // 1-based line of the marker
    int Column = 0;    // 1-based column of the character after the marker

    QString LineText() const { return Lines.value(Line - 1); }
};

inline TCaretText TakeCaret(QString Text)
{
    TCaretText result;
    const qsizetype index = Text.indexOf(QLatin1Char('|'));
    if (index >= 0) {
        Text.remove(index, 1);
        const QString before = Text.left(index);
        result.Line = static_cast<int>(before.count(QLatin1Char('\n'))) + 1;
        result.Column = static_cast<int>(index - (before.lastIndexOf(QLatin1Char('\n')) + 1)) + 1;
    }
    result.Lines = Text.split(QLatin1Char('\n'));
    return result;
}
