#pragma once
// Marker-annotated scripts for the checker tests: "@1" .. "@9" in a test text mark token
// positions and are removed; "@N" in an expected finding line becomes that marker's
// "line:column", so no test counts columns by hand.

#include "GameTreeFixture.h"
#include "QNScriptChecker.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

// One finding per line in failure messages.
inline void PrintTo(const QStringList& Lines, std::ostream* Stream)
{
    *Stream << "\n";
    for (const QString& line : Lines)
        *Stream << "    " << line.toStdString() << "\n";
}

struct TMarkedScript {
    QString Text;
    std::map<int, QString> Positions; // marker number -> "line:column"

    explicit TMarkedScript(const QString& Annotated)
    {
        Text = Annotated;
        for (;;) {
            const qsizetype at = Text.indexOf(QLatin1Char('@'));
            if (at < 0 || at + 1 >= Text.size() || !Text.at(at + 1).isDigit())
                break;
            const int number = Text.at(at + 1).digitValue();
            Text.remove(at, 2);
            const QString before = Text.left(at);
            const qsizetype line = before.count(QLatin1Char('\n')) + 1;
            const qsizetype column = at - (before.lastIndexOf(QLatin1Char('\n')) + 1) + 1;
            Positions[number] = QStringLiteral("%1:%2").arg(line).arg(column);
        }
    }

    QString Expand(const QString& Expected) const
    {
        QString result = Expected;
        for (const auto& [number, position] : Positions)
            result.replace(QStringLiteral("@%1").arg(number), position);
        return result;
    }
};

// The display lines of a check, in finding order.
inline QStringList CheckLines(TQNScriptChecker& Checker, const QString& Text,
                              const QString& FileName = QStringLiteral("Test.uc"))
{
    QStringList lines;
    for (const auto& diagnostic : Checker.CheckText(FileName, Text))
        lines << diagnostic->DisplayText();
    return lines;
}

// Only the errors of a check.
inline QStringList CheckErrors(TQNScriptChecker& Checker, const QString& Text)
{
    QStringList lines;
    for (const auto& diagnostic : Checker.CheckText(QStringLiteral("Test.uc"), Text))
        if (diagnostic->Severity == usdError)
            lines << diagnostic->DisplayText();
    return lines;
}

struct TCheckCase {
    const char* Name;
    const char* Script;                // with @N markers
    std::vector<const char*> Expected; // "@N  Severity: message", in finding order
};

inline void RunCheckCases(TQNScriptChecker& Checker, const std::vector<TCheckCase>& Cases)
{
    for (const TCheckCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        const TMarkedScript script(QString::fromUtf8(c.Script));
        QStringList expected;
        for (const char* line : c.Expected)
            expected << script.Expand(QString::fromUtf8(line));
        EXPECT_EQ(CheckLines(Checker, script.Text), expected);
    }
}
