/*
 * Tests for the draw command recogniser, which turns one parsed call into a raw draw command. Each
 * test parses a small DrawWindow function with the window code parser, then passes a statement and
 * one of its calls to TryCreateCommand. Only calls whose receiver ends in a part named gc, in any
 * letter case, and whose method names a recorded draw command kind are accepted. The resulting
 * command carries its kind, the method name as written, the split arguments and the source
 * location of the call.
 */
#include "QNWindowDrawCommandParser.h"

#include "QNQtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Wraps one statement in a function body and parses the whole text. If the parser does not yield
// exactly one statement, an empty statement is returned, so the caller's call-count assertion
// fails instead of front() being read from an empty list.
TQNWindowCodeStatement ParseOneStatement(const QString& Statement)
{
    const QString text = QStringLiteral("function DrawWindow(GC gc)\n{\n") + Statement + QStringLiteral("\n}\n");
    TQNWindowCodeParser parser;
    TQNWindowCodeStatements statements =
        parser.ParseFunction(QStringLiteral("Draw.uc"), text, 1, static_cast<std::int32_t>(text.size()));
    EXPECT_EQ(statements.size(), 1u);
    return statements.empty() ? TQNWindowCodeStatement() : std::move(statements.front());
}

} // namespace

TEST(WindowDrawCommandParser, RecognisesEveryRecordedMethodOnAGraphicsContext)
{
    const TQNWindowDrawCommandParser recogniser;
    // Walks every kind strictly between wdckUnknown and the count, so a newly added kind is
    // covered automatically. Each kind is tried with four receiver spellings and three letter
    // cases of its name.
    for (int kind = wdckUnknown + 1; kind < QNWindowDrawCommandKindCount; ++kind) {
        const QString name = QNWindowDrawCommandKindToString(static_cast<TQNWindowDrawCommandKind>(kind));
        for (const QString& receiver :
             {QStringLiteral("gc"), QStringLiteral("self.gc"), QStringLiteral("GC"), QStringLiteral("Owner.Gc")}) {
            for (const QString& written : {name, name.toLower(), name.toUpper()}) {
                SCOPED_TRACE((receiver + QLatin1Char('.') + written).toStdString());
                const TQNWindowCodeStatement statement =
                    ParseOneStatement(receiver + QLatin1Char('.') + written + QStringLiteral("(1, \"a, b\");"));
                ASSERT_EQ(statement.Calls.size(), 1u);
                std::unique_ptr<TQNWindowRawDrawCommand> command;
                ASSERT_TRUE(recogniser.TryCreateCommand(&statement, &statement.Calls[0], command));
                ASSERT_NE(command, nullptr);
                EXPECT_EQ(command->Kind, kind);
                // The command keeps the method name exactly as written, although the kind is
                // matched without regard to case.
                EXPECT_EQ(command->MethodName, written);
                // The comma inside the quoted string does not split it, so the call has two
                // arguments, not three.
                EXPECT_EQ(command->Arguments, QStringList({QStringLiteral("1"), QStringLiteral("\"a, b\"")}));
            }
        }
    }
}

TEST(WindowDrawCommandParser, IgnoresOtherReceiversAndMethods)
{
    const TQNWindowDrawCommandParser recogniser;
    // Each call is rejected for a different reason: a receiver whose last part is not exactly gc,
    // no receiver at all, a call result as receiver, gc followed by another member, or an
    // unrecorded method name.
    for (const char* statementText :
         {"gc2.DrawText(0, 0, 10, 10, S);", "canvas.DrawText(0, 0, 10, 10, S);", "DrawText(0, 0, 10, 10, S);",
          "mygc.DrawBox(1);", "gc.DrawSomething(1);", "GetGC().DrawText(1);", "gc.Owner.DrawText(1);"}) {
        SCOPED_TRACE(statementText);
        const TQNWindowCodeStatement statement = ParseOneStatement(QString::fromUtf8(statementText));
        ASSERT_FALSE(statement.Calls.empty());
        // The pointer is prefilled so the check below shows that a rejection resets it to null
        // instead of leaving the old object.
        std::unique_ptr<TQNWindowRawDrawCommand> command = std::make_unique<TQNWindowRawDrawCommand>();
        EXPECT_FALSE(recogniser.TryCreateCommand(&statement, &statement.Calls.back(), command));
        EXPECT_EQ(command, nullptr);
    }
    const TQNWindowCodeStatement statement = ParseOneStatement(QStringLiteral("gc.DrawBox(1);"));
    std::unique_ptr<TQNWindowRawDrawCommand> command;
    // A null statement or a null call is rejected outright.
    EXPECT_FALSE(recogniser.TryCreateCommand(nullptr, &statement.Calls[0], command));
    EXPECT_FALSE(recogniser.TryCreateCommand(&statement, nullptr, command));
    // Kind lookup trims and ignores case, but the name "Unknown" is not accepted as a command.
    EXPECT_EQ(TQNWindowDrawCommandParser::MethodNameToCommandKind(QStringLiteral("  drawtext ")), wdckDrawText);
    EXPECT_EQ(TQNWindowDrawCommandParser::MethodNameToCommandKind(QStringLiteral("Unknown")), wdckUnknown);
}

// The command's position comes from the call, while its file name comes from the enclosing
// statement.
TEST(WindowDrawCommandParser, CommandTakesTheCallsLocationAndTheStatementsFile)
{
    const QString text =
        QStringLiteral("function DrawWindow(GC gc)\n{\n  if (b)\n    gc.DrawText(0, 0, 10, 10, S);\n}\n");
    TQNWindowCodeParser parser;
    const TQNWindowCodeStatements statements =
        parser.ParseFunction(QStringLiteral("Draw.uc"), text, 1, static_cast<std::int32_t>(text.size()));
    ASSERT_EQ(statements.size(), 1u);
    std::unique_ptr<TQNWindowRawDrawCommand> command;
    ASSERT_TRUE(TQNWindowDrawCommandParser().TryCreateCommand(&statements[0], &statements[0].Calls[0], command));
    EXPECT_EQ(command->Kind, wdckDrawText);
    EXPECT_EQ(command->SourceFileName, QStringLiteral("Draw.uc"));
    EXPECT_EQ(command->Line, 4);
    EXPECT_EQ(command->Column, 8);
    // The start is the 1-based offset of the method name, and the end is the offset of the closing
    // parenthesis, counted the same way.
    EXPECT_EQ(command->StartPos, text.indexOf(QStringLiteral("DrawText")) + 1);
    EXPECT_EQ(command->EndPos, text.indexOf(QStringLiteral(");")) + 1);
    EXPECT_EQ(command->Arguments.size(), 5);
    EXPECT_EQ(command->Arguments.last(), QStringLiteral("S"));
}
