#pragma once
// Marker-annotated scripts for the checker tests: "@1" .. "@9" in a test text mark token
// positions and are removed; "@N" in an expected finding line becomes that marker's
// "line:column", so no test counts columns by hand.

#include "GameTreeFixture.h"
#include "QNAnnotatedText.h"
#include "QNScriptChecker.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// A checker test script: "@1" .. "@9" mark token positions (see TQNAnnotatedText).
inline TQNAnnotatedText MarkedScript(const char* Annotated)
{
    return TQNAnnotatedText(Annotated, u"@");
}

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
        const TQNAnnotatedText script = MarkedScript(c.Script);
        QStringList expected;
        for (const char* line : c.Expected)
            expected << script.ExpandNumbered(QString::fromUtf8(line));
        EXPECT_EQ(CheckLines(Checker, script.Text), expected);
    }
}
