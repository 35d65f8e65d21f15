// Hostile and random scripts through the function-body parser and the expression evaluator:
// nothing may crash, hang or take unbounded time.
#include "QNProcessorTimer.h"
#include "QNRandomScriptText.h"
#include "QNWindowCodeParser.h"
#include "QNWindowExpressionEvaluator.h"

#include "QNQtPrinters.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Processor time, generous for slow debug and sanitizer builds; a quadratic or exponential path takes far longer.
constexpr qint64 MaxInspectMilliseconds = 10000 * QNTestTimeScale;

QString RandomTokenSoup(std::mt19937& Rng, int Tokens)
{
    static const char* const pieces[] = {
        "if",       "else",     "switch", "case",     "default",     "for", "while",      "do",    "until", "foreach",
        "break",    "continue", "return", "(",        ")",           "[",   "]",          "{",     "}",     ";",
        ":",        ",",        ".",      "=",        "==",          "+=",  "+",          "-",     "*",     "/",
        "!",        "x",        "gc",     "Foo",      "0x1F",        "-1",  "3000000000", "1.5",   "\"s\"", "'n'",
        "class'A'", "None",     "True",   "NewChild", "HALIGN_Left", "\n",  "//c\n",      "/*c*/",
    };
    QString text;
    for (int i = 0; i < Tokens; ++i) {
        text += QString::fromUtf8(pieces[Rng() % std::size(pieces)]);
        text += QLatin1Char(' ');
    }
    return text;
}

// Parses the text as one function and evaluates every text the analyzer would evaluate.
void ParseAndEvaluate(const QString& Text)
{
    TQNWindowCodeParser parser;
    TQNWindowExpressionEvaluator evaluator;
    bool bResolving = false;
    evaluator.SetOnResolveIdentifier(
        [&bResolving](TQNWindowExpressionEvaluator& Sender, const QString& Identifier, TQNWindowPropertyValue& Value) {
            // Re-enter one level deep, as the analyzer does for a default value (its own guard
            // stops a default that refers back to itself).
            if (bResolving)
                return false;
            bResolving = true;
            Value = Sender.Evaluate(Identifier + QStringLiteral(" + 1"));
            bResolving = false;
            return true;
        });
    const TQNWindowCodeStatements statements =
        parser.ParseFunction(QStringLiteral("Soup.uc"), Text, 1, static_cast<std::int32_t>(Text.size()));
    for (const TQNWindowCodeStatement& statement : statements) {
        evaluator.Evaluate(statement.AssignmentExpression);
        evaluator.Evaluate(statement.ReturnExpression);
        for (const TQNWindowCodeCondition& condition : statement.Conditions)
            evaluator.Evaluate(condition.ExpressionText);
        for (const TQNWindowCodeCall& call : statement.Calls) {
            for (const QString& argument : call.Arguments)
                evaluator.Evaluate(argument);
        }
    }
    evaluator.Evaluate(Text);
}

} // namespace

TEST(WindowInspectorRobustness, RandomTokenSoupAndRandomText)
{
    std::mt19937 rng(30);
    TQNProcessorTimer timer;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        ParseAndEvaluate(QStringLiteral("function F() {") + RandomTokenSoup(rng, 1 + int(rng() % 400)));
        ParseAndEvaluate(QStringLiteral("function F() {") + RandomText(rng, 1 + int(rng() % 200)));
    }
    EXPECT_LT(timer.ElapsedMs(), MaxInspectMilliseconds);
}

TEST(WindowInspectorRobustness, VeryDeepNestingAndLongChainsAreBoundedInStackAndTime)
{
    // Far beyond the nesting limits; without them most of these forms overflow the stack or
    // take minutes.
    const int depth = 20000;
    const struct {
        const char* Name;
        const char* Open;
        const char* Middle;
        const char* Close;
    } forms[] = {
        {"braces", "{", "x();", "}"},
        {"unclosed braces", "{", "x();", ""},
        {"if statements", "if (a) ", "x();", ""},
        {"else if chains", "if (a) x(); else ", "y();", ""},
        {"loops", "for (;;) ", "x();", ""},
        {"do statements", "do ", "x();", ""},
        {"foreach statements", "foreach F(a) ", "x();", ""},
        {"switch statements", "switch (a) { case 1: ", "x();", "}"},
        {"parentheses in a statement", "x = (", "1", ")"},
        {"unclosed parentheses", "x = f(", "1", ""},
        {"nested calls", "x = f(", "1", ")"},
        {"brackets", "x = a[", "1", "]"},
        {"signs", "x = - ", "1", ""},
        {"negations", "x = !", "a", ""},
        {"receivers", "a.b(", "1", ").c()"},
        {"long call chains", "", "x = a", ".b()"},
        {"long sums", "", "x = a", " + a"},
        {"long products of numbers", "", "x = 1", " * 1"},
        {"many statements", "", "", "a.b(c); if (d) e = f; "},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.Name);
        const QString body = QString::fromUtf8(form.Open).repeated(depth) + QString::fromUtf8(form.Middle) +
                             QString::fromUtf8(form.Close).repeated(depth);
        TQNProcessorTimer timer;
        ParseAndEvaluate(QStringLiteral("function F() {") + body + QStringLiteral("}"));
        // The body alone as one expression, as a default value could be.
        TQNWindowExpressionEvaluator().Evaluate(body);
        EXPECT_LT(timer.ElapsedMs(), MaxInspectMilliseconds);
    }
}
