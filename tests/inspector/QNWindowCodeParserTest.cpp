/*
 * Drives TQNWindowCodeParser, which turns the body of one function, found from a 1-based start
 * position within a range of the text, into a flat list of statements. Each statement carries its
 * text, an assignment target and expression, its enclosing conditions, its loop contexts, its
 * calls, its flags and its source position. The helpers wrap a body in a two-line header and
 * render statements and calls as compact strings for comparison. The cases cover statement forms,
 * switch conditions, loops, call receivers, positions, range bounds, token spacing and the nesting
 * and receiver limits, where input over a limit drops statements instead of parsing them.
 */
#include "QNWindowCodeParser.h"

#include "QNQtPrinters.h"

#include <gtest/gtest.h>

namespace {

QString FunctionText(const QString& Body)
{
    return QStringLiteral("function Test()\n{\n") + Body + QStringLiteral("\n}\n");
}

TQNWindowCodeStatements ParseBody(const QString& Body)
{
    const QString text = FunctionText(Body);
    TQNWindowCodeParser parser;
    // Positions are 1-based: 1 starts at the first character and the text length ends at the last,
    // so the whole text is the range.
    return parser.ParseFunction(QStringLiteral("Test.uc"), text, 1, static_cast<std::int32_t>(text.size()));
}

// One line per statement: its text, then [target := expression], the conditions in brackets
// ("not" for an else branch), the loops it runs in and its flags.
QString Describe(const TQNWindowCodeStatement& Statement)
{
    QString text = Statement.Text;
    if (!Statement.AssignmentTarget.isEmpty())
        text += QStringLiteral(" [%1 := %2]").arg(Statement.AssignmentTarget, Statement.AssignmentExpression);
    // Conditions come outermost first, as in "y() [not a] [b]" for an else-if branch.
    for (const TQNWindowCodeCondition& condition : Statement.Conditions)
        text += QStringLiteral(" [%1%2]").arg(condition.bNegated ? QStringLiteral("not ") : QString(),
                                              condition.ExpressionText);
    // Each enclosing loop adds one entry, outermost first, and IDs number loops in the order the
    // parser meets them.
    for (const TQNWindowCodeLoopContext& loop : Statement.LoopContexts) {
        if (loop.Kind == wclkFor)
            text += QStringLiteral(" in for#%1(%2; %3; %4)")
                        .arg(loop.ID)
                        .arg(loop.InitializationText, loop.ConditionText, loop.IterationText);
        else
            text += QStringLiteral(" in while#%1(%2)").arg(loop.ID).arg(loop.ConditionText);
    }
    if (Statement.bIsReturnStatement)
        text += QStringLiteral(" return(%1)").arg(Statement.ReturnExpression);
    if (Statement.bIsBreakStatement)
        text += QStringLiteral(" break");
    if (Statement.bIsContinueStatement)
        text += QStringLiteral(" continue");
    return text;
}

QStringList DescribeAll(const TQNWindowCodeStatements& Statements)
{
    QStringList lines;
    for (const TQNWindowCodeStatement& statement : Statements)
        lines.append(Describe(statement));
    return lines;
}

// receiver|method|arguments joined by " ~ "
QStringList DescribeCalls(const TQNWindowCodeStatement& Statement)
{
    QStringList calls;
    // An empty receiver leaves the text starting with "|". Receivers come lower-cased and without
    // spaces, while the method keeps its spelling.
    for (const TQNWindowCodeCall& call : Statement.Calls)
        calls.append(call.ReceiverText + QLatin1Char('|') + call.MethodName + QLatin1Char('|') +
                     call.Arguments.join(QStringLiteral(" ~ ")));
    return calls;
}

struct StatementCase {
    const char* Name;
    const char* Body;
    QStringList Expected;
};

} // namespace

// Compound assignments and = inside parentheses give no target, and targets are lower-cased with
// their tokens joined. Switch labels become text conditions such as ((x) == (1)), and fall-through
// ORs the labels met since the last break. A loop header keeps three parts, which are empty when
// it has fewer than two top-level ;. Do and foreach bodies appear once, without loop context. A
// stray }, a stray else or an unmatched ( in a header ends the list at that point.
TEST(WindowCodeParser, StatementFormsConditionsAndLoops)
{
    const StatementCase cases[] = {
        {"assignment and compound assignment", "x = 5; y += 1;", {"x = 5 [x := 5]", "y += 1"}},
        {"empty statements", ";;; a(); ;", {"a()"}},
        {"comparison and nested = are no assignment", "x == 5; Foo(a = 1); = 5;", {"x == 5", "Foo(a = 1)", "= 5"}},
        {"assignment target in key form",
         "Owner . btnOK.Text = \"OK\"; Items[ i ] = -1;",
         {"Owner.btnOK.Text = \"OK\" [owner.btnok.text := \"OK\"]", "Items[i] = -1 [items[i] := -1]"}},
        {"if, else if, else",
         "if (a) x(); else if (b) y(); else z();",
         {"x() [a]", "y() [not a] [b]", "z() [not a] [not b]"}},
        {"blocks under if and else",
         "if (a == 1) { b(); c(); } else { d(); } e();",
         {"b() [a == 1]", "c() [a == 1]", "d() [not a == 1]", "e()"}},
        {"if without parentheses reads a plain statement", "if x; y();", {"x", "y()"}},
        {"switch with break and default",
         "switch (i) { case 0: a(); break; default: b(); }",
         {"a() [((i) == (0))]", "b() [!((((i) == (0))))]"}},
        {"fall-through keeps the labels active",
         "switch (x) { case 1: a(); case 2: b(); break; case 3: c(); }",
         {"a() [((x) == (1))]", "b() [((x) == (1)) || ((x) == (2))]", "c() [((x) == (3))]"}},
        {"default beside an active label",
         "switch (x) { case 1: default: a(); }",
         {"a() [(((x) == (1))) || !((((x) == (1))))]"}},
        {"default-only switch", "switch (x) { default: a(); }", {"a() [True]"}},
        {"statements before the first label have no case condition",
         "switch (x) { a(); case 'A': b(); case 'a': c(); default: d(); }",
         {"a()", "b() [((x) == ('A'))]", "c() [((x) == ('A')) || ((x) == ('a'))]",
          "d() [(((x) == ('A')) || ((x) == ('a'))) || !((((x) == ('A'))))]"}},
        {"labels of a nested switch stay its own",
         "switch (x) { case 1: switch (y) { case 2: a(); } break; default: b(); }",
         {"a() [((x) == (1))] [((y) == (2))]", "b() [!((((x) == (1))))]"}},
        {"break in a nested block is a statement and clears nothing",
         "switch (x) { case 1: { a(); break; } b(); }",
         {"a() [((x) == (1))]", "break [((x) == (1))] break", "b() [((x) == (1))]"}},
        {"switch without a body block", "switch (x) a(); b();", {"a()", "b()"}},
        {"for loop", "for (i = 0; i < 3; i++) { Foo(i); }", {"Foo(i) in for#1(i = 0; i < 3; i ++)"}},
        {"for header with fewer than two separators", "for (i = 0) a();", {"a() in for#1(; ; )"}},
        {"empty for header", "for (;;) a();", {"a() in for#1(; ; )"}},
        {"for header split at top level only",
         "for (i = F(a; b); i < 3; ) a();",
         {"a() in for#1(i = F(a; b); i < 3; )"}},
        {"while loop", "while (i < 3) i++;", {"i ++ in while#1(i < 3)"}},
        {"while without a header", "while x(); y();", {"x()", "y()"}},
        {"nested loops are numbered in order",
         "for (i = 0; i < 2; i++) for (j = 0; j < 2; j++) a(); while (b) { c(); }",
         {"a() in for#1(i = 0; i < 2; i ++) in for#2(j = 0; j < 2; j ++)", "c() in while#3(b)"}},
        {"do until", "do { a(); } until (b); c();", {"a()", "c()"}},
        {"do while", "do a(); while (b) c();", {"a()", "c()"}},
        {"foreach lists its body once", "foreach AllActors(class'Actor', A) { A.Foo(); } b();", {"A.Foo()", "b()"}},
        {"foreach with a parenthesised iterator", "foreach (x) y();", {"y()"}},
        {"flags",
         "while (a) { break; continue; return; return x + 1; }",
         {"break in while#1(a) break", "continue in while#1(a) continue", "return in while#1(a) return()",
          "return x + 1 in while#1(a) return(x + 1)"}},
        {"return with parentheses", "return (x);", {"return(x) return((x))"}},
        {"a word alone is no break", "Break2; breaker;", {"Break2", "breaker"}},
        {"stray } drops the rest", "a(); } b();", {"a()"}},
        {"stray else drops the rest", "a(); else b(); c();", {"a()"}},
        {"unmatched ( in an if header drops the rest", "a(); if (b c(); d();", {"a()"}},
        {"unmatched ( in a while header drops the rest", "a(); while (b c();", {"a()"}},
        {"unmatched ( in a switch header drops the rest", "a(); switch (b { case 1: c(); }", {"a()"}},
        {"a ; inside parentheses belongs to the statement", "a(b; c); d();", {"a(b; c)", "d()"}},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DescribeAll(ParseBody(QString::fromUtf8(c.Body))), c.Expected);
    }
}

// The native declaration ends in ; and the range holds no {, so nothing is parsed, and the var
// line is not taken as a body.
TEST(WindowCodeParser, HeaderWithoutBodyGivesNoStatements)
{
    const QString text = QStringLiteral("native function Foo(int a);\nvar int b;\n");
    TQNWindowCodeParser parser;
    EXPECT_TRUE(parser.ParseFunction(QStringLiteral("A.uc"), text, 1, static_cast<std::int32_t>(text.size())).empty());
}

TEST(WindowCodeParser, LoopContextsCarryTheConditionsAroundTheLoopAndTheirPosition)
{
    const QString body = QStringLiteral("if (a)\n  while (b) c();");
    const TQNWindowCodeStatements statements = ParseBody(body);
    ASSERT_EQ(statements.size(), 1u);
    const TQNWindowCodeStatement& statement = statements[0];
    ASSERT_EQ(statement.LoopContexts.size(), 1u);
    const TQNWindowCodeLoopContext& loop = statement.LoopContexts[0];
    // The loop records the if condition around it, and the statement still has exactly one
    // condition of its own.
    ASSERT_EQ(loop.Conditions.size(), 1u);
    EXPECT_EQ(loop.Conditions[0].ExpressionText, QStringLiteral("a"));
    EXPECT_EQ(loop.ConditionText, QStringLiteral("b"));
    EXPECT_EQ(loop.Line, 4); // the function header takes two lines
    // Column 9 is the ( of the while header: two spaces and "while " take columns 1 to 8.
    EXPECT_EQ(loop.Column, 9);
    ASSERT_EQ(statement.Conditions.size(), 1u);
}

// The same parser object parses twice, and both passes number loops from 1, so loop IDs are
// counted per parse.
TEST(WindowCodeParser, LoopIdsStartAtOneOnEveryParse)
{
    const QString text = FunctionText(QStringLiteral("while (a) b(); while (c) d();"));
    TQNWindowCodeParser parser;
    for (int pass = 0; pass < 2; ++pass) {
        const TQNWindowCodeStatements statements =
            parser.ParseFunction(QStringLiteral("A.uc"), text, 1, static_cast<std::int32_t>(text.size()));
        ASSERT_EQ(statements.size(), 2u);
        EXPECT_EQ(statements[0].LoopContexts.at(0).ID, 1);
        EXPECT_EQ(statements[1].LoopContexts.at(0).ID, 2);
    }
}

// A cast such as TitleWindow(...) is a call too, recorded before the calls nested in its
// arguments. An empty argument between commas is kept, but a trailing one is not, and commas
// inside nested (), [] do not split. A chained call's receiver includes the earlier calls' text.
// return (x) counts as a call named return. An unclosed call is dropped while a closed one inside
// it stays, and a.b = 3 has no call.
TEST(WindowCodeParser, CallsWithReceiversAndArguments)
{
    const struct {
        const char* Statement;
        QStringList Calls;
    } cases[] = {
        {"winTitle = TitleWindow(NewChild(Class'TitleWindow'));",
         {"|TitleWindow|NewChild(Class'TitleWindow')", "|NewChild|Class'TitleWindow'"}},
        {"a = b + c.Foo();", {"b+c|Foo|"}},
        {"Super.InitWindow();", {"super|InitWindow|"}},
        {"A.B.C(1);", {"a.b|C|1"}},
        {"Owner . btnOK.SetText(\"O K\", 2);", {"owner.btnok|SetText|\"O K\" ~ 2"}},
        {"Foo(a, , b);", {"|Foo|a ~  ~ b"}},
        {"Foo(a,);", {"|Foo|a"}},
        {"Foo();", {"|Foo|"}},
        {"f(g(1), h[2, 3], (4, 5));", {"|f|g(1) ~ h[2, 3] ~ (4, 5)", "|g|1"}},
        {"GetThing(1).Child(2).SetText(\"x\");",
         {"|GetThing|1", "getthing(1)|Child|2", "getthing(1).child(2)|SetText|\"x\""}},
        {"x = Items[Find(1)].Bar(2);", {"|Find|1", "items[find(1)]|Bar|2"}},
        {"return (x);", {"|return|x"}},
        {"x = Foo(1", {}},
        {"x = Foo(Bar(1)", {"|Bar|1"}},
        {"a.b = 3;", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Statement);
        const TQNWindowCodeStatements statements = ParseBody(QString::fromUtf8(c.Statement));
        ASSERT_EQ(statements.size(), 1u);
        EXPECT_EQ(DescribeCalls(statements[0]), c.Calls);
    }
}

TEST(WindowCodeParser, StatementsAndCallsCarryTheirSourceLocation)
{
    const QString text = QStringLiteral("function A()\n{\n    x = 1;\n}\n"
                                        "function DrawWindow(GC gc)\n{\n    gc.DrawText(0, 0, 10, 10, S);\n"
                                        "    y = 2;\n}\n");
    const std::int32_t start = static_cast<std::int32_t>(text.indexOf(QStringLiteral("function DrawWindow"))) + 1;
    TQNWindowCodeParser parser;
    const TQNWindowCodeStatements statements =
        parser.ParseFunction(QStringLiteral("Draw.uc"), text, start, static_cast<std::int32_t>(text.size()));
    ASSERT_EQ(statements.size(), 2u);

    const TQNWindowCodeStatement& draw = statements[0];
    EXPECT_EQ(draw.SourceFileName, QStringLiteral("Draw.uc"));
    EXPECT_EQ(draw.Line, 7);
    EXPECT_EQ(draw.Column, 5);
    // indexOf is 0-based, so 1 is added to get the 1-based StartPos.
    EXPECT_EQ(draw.StartPos, text.indexOf(QStringLiteral("gc.DrawText")) + 1);
    EXPECT_EQ(draw.EndPos, text.indexOf(QStringLiteral(", S);")) + 4); // the ")", not the ";"

    // FindCall matches the method name in any case, so drawtext finds DrawText; a method that is
    // not called gives nullptr.
    const TQNWindowCodeCall* call = draw.FindCall(QStringLiteral("drawtext"));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->ReceiverText, QStringLiteral("gc"));
    EXPECT_EQ(call->Line, 7);
    // Column 8, because four spaces and "gc." take columns 1 to 7.
    EXPECT_EQ(call->Column, 8);
    EXPECT_EQ(call->StartPos, text.indexOf(QStringLiteral("DrawText(")) + 1);
    // The call ends where its statement ends, at the closing ).
    EXPECT_EQ(call->EndPos, draw.EndPos);
    EXPECT_EQ(call->Arguments.size(), 5);
    EXPECT_EQ(draw.FindCall(QStringLiteral("NewChild")), nullptr);
}

TEST(WindowCodeParser, TheRangeBoundsTheFunction)
{
    const QString text = QStringLiteral("function A()\n{\n    a();\n    b();\n    c();\n}\n");
    TQNWindowCodeParser parser;
    // A body that is not closed within the range ends at the range end; tokens that start
    // after it are left out.
    const std::int32_t end = static_cast<std::int32_t>(text.indexOf(QStringLiteral("c();"))) + 1;
    // end is the 1-based position of c in "c();". The token c starts within the range, while (
    // starts after it and is cut, leaving the statement text "c".
    EXPECT_EQ(DescribeAll(parser.ParseFunction(QStringLiteral("A.uc"), text, 1, end)),
              QStringList({QStringLiteral("a()"), QStringLiteral("b()"), QStringLiteral("c")}));
    // A range that starts inside the body takes its first "{" from there on.
    const std::int32_t inside = static_cast<std::int32_t>(text.indexOf(QStringLiteral("a();"))) + 1;
    // No { follows a(); in the text, so no body is found and nothing is parsed.
    EXPECT_TRUE(
        parser.ParseFunction(QStringLiteral("A.uc"), text, inside, static_cast<std::int32_t>(text.size())).empty());
}

// TokensToText joins tokens with its own spacing: . ( ) [ ] sit tight, ; takes one space after it,
// = and * get spaces around them, and string literals keep their inner spaces; "x+1" comes out as
// "x +1".
TEST(WindowCodeParser, TokensToTextSpacing)
{
    const struct {
        const char* Source;
        const char* Text;
    } cases[] = {
        {"btn . SetPos ( x + 10 ,y )", "btn.SetPos(x + 10, y)"},
        {"a=x+1", "a = x +1"},
        {"a [ i ] = -1", "a[i] = -1"},
        {"!bVisible", "! bVisible"},
        {"( a+b )*c", "(a + b) * c"},
        {"Foo ( ) . Bar", "Foo().Bar"},
        {"i++", "i ++"},
        {"return (x)", "return(x)"},
        {"\"a  b\"  $ 'N'", "\"a  b\" $ 'N'"},
        {"x ; y", "x; y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Source);
        TQNLexer lexer(QString::fromUtf8(c.Source));
        std::vector<TQNToken> tokens;
        // The end-of-file token is not kept.
        for (TQNToken token = lexer.NextToken(); token.Kind != utkEndOfFile; token = lexer.NextToken())
            tokens.push_back(token);
        // The last index is inclusive, so size - 1 covers every token.
        EXPECT_EQ(TQNWindowCodeParser::TokensToText(tokens, 0, static_cast<int>(tokens.size()) - 1),
                  QString::fromUtf8(c.Text));
    }
    const std::vector<TQNToken> none;
    // With no tokens, the range 0..0 still yields an empty string.
    EXPECT_EQ(TQNWindowCodeParser::TokensToText(none, 0, 0), QString());
}

// Each form wraps x(); in depth levels. At MaxNestingDepth both x() and y() parse; one level more
// drops every statement of the body, including y() after the nesting.
TEST(WindowCodeParser, NestingUpToTheLimitParsesAndDeeperIsDropped)
{
    const int limit = TQNWindowCodeParser::MaxNestingDepth;
    const struct {
        const char* Name;
        const char* Open;
        const char* Close;
    } forms[] = {
        {"blocks", "{", "}"},
        {"if statements", "if (a) ", ""},
        {"while loops", "while (a) ", ""},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.Name);
        for (const int depth : {limit, limit + 1}) {
            SCOPED_TRACE(depth);
            const QString body = QString::fromUtf8(form.Open).repeated(depth) + QStringLiteral("x();") +
                                 QString::fromUtf8(form.Close).repeated(depth) + QStringLiteral(" y();");
            const TQNWindowCodeStatements statements = ParseBody(body);
            if (depth == limit) {
                ASSERT_EQ(statements.size(), 2u);
                EXPECT_EQ(statements[0].Text, QStringLiteral("x()"));
            } else {
                EXPECT_TRUE(statements.empty());
            }
        }
    }
    // Parentheses and brackets inside one statement.
    for (const int depth : {limit, limit + 1}) {
        SCOPED_TRACE(depth);
        // Here the nesting is f( calls in one assignment. At the limit all three statements parse,
        // and the assignment records one call per level. One level more keeps only a(), the
        // statement before it.
        const QString body = QStringLiteral("a(); x = ") + QStringLiteral("f(").repeated(depth) + QStringLiteral("1") +
                             QStringLiteral(")").repeated(depth) + QStringLiteral("; b();");
        const TQNWindowCodeStatements statements = ParseBody(body);
        EXPECT_EQ(statements.size(), depth == limit ? 3u : 1u);
        if (depth == limit) {
            EXPECT_EQ(statements[1].Calls.size(), static_cast<std::size_t>(limit));
        }
    }
}

TEST(WindowCodeParser, ReceiversUpToTheLimitParseAndLongerOnesAreDropped)
{
    const int limit = TQNWindowCodeParser::MaxReceiverTokens;
    // "- a.b.b ... .b" is 2 + 2 * n tokens long.
    const QString chain = QStringLiteral("a") + QStringLiteral(".b").repeated((limit - 2) / 2);
    const TQNWindowCodeStatements fits = ParseBody(QStringLiteral("x = - ") + chain + QStringLiteral(".c(); y();"));
    ASSERT_EQ(fits.size(), 2u);
    ASSERT_EQ(fits[0].Calls.size(), 1u);
    EXPECT_EQ(fits[0].Calls[0].ReceiverText, QStringLiteral("-") + chain);

    // A second - makes the receiver one token longer, and that statement and all after it are
    // dropped, leaving only w().
    const TQNWindowCodeStatements longer =
        ParseBody(QStringLiteral("w(); x = - - ") + chain + QStringLiteral(".c(); y();"));
    EXPECT_EQ(DescribeAll(longer), QStringList({QStringLiteral("w()")}));
}
