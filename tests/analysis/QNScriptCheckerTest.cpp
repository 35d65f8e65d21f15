// The checker's structure passes: findings, lexical and delimiter checks, declarations and
// unused locals, and the order in which the passes report.

#include "QNProcessorTimer.h"
#include "QNScriptCheckerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(QNScriptDiagnosticTest, DisplayTextHasTwoBlanksAfterThePosition)
{
    const TQNScriptDiagnostic error(usdError, QStringLiteral("A.uc"), 12, 5, QStringLiteral("enum: missing enum name"));
    EXPECT_EQ(error.DisplayText(), QStringLiteral("12:5  Error: enum: missing enum name"));
    EXPECT_EQ(TQNScriptDiagnostic(usdWarning, QString(), 1, 1, QString()).SeverityText(), QStringLiteral("Warning"));
    EXPECT_EQ(TQNScriptDiagnostic(usdInfo, QString(), 1, 1, QString()).SeverityText(), QStringLiteral("Info"));
}

TEST(QNScriptCheckerTest, FindingsCarryTheFileNameAndTheCheckerCanBeReused)
{
    TQNScriptChecker checker(nullptr);
    // The full path given here comes back unchanged in FileName, and the empty enum is the text's
    // only finding.
    const auto first = checker.CheckText(QStringLiteral("C:/Game/Pkg/Classes/A.uc"), QStringLiteral("enum E {};"));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->FileName, QStringLiteral("C:/Game/Pkg/Classes/A.uc"));
    EXPECT_EQ(first[0]->Severity, usdError);
    // A second call on the same checker with valid text gives an empty list, so nothing carries
    // over from the first check.
    const auto second = checker.CheckText(QStringLiteral("B.uc"), QStringLiteral("enum E { A };"));
    EXPECT_TRUE(second.empty());
}

// Passes report in their order, not in line order: lexical, delimiter, declaration, then
// unused locals.
TEST(QNScriptCheckerTest, FindingsComeInPassOrder)
{
    TQNScriptChecker checker(nullptr);
    RunCheckCases(
        checker,
        {
            {"pass order",
             "function F()\n{\n    local int @4Unused;\n}\n@2);\nenum E @3{};\nX = @5\"abc",
             {"@5  Error: Unclosed string literal", "@2  Error: Unexpected ')'",
              "@3  Error: enum must contain at least one enumerator", "@4  Warning: Unused local variable 'Unused'"}},
            {"a class header with a body reports the brace twice: delimiter pass first",
             "class A extends B @1{",
             {"@1  Error: Unclosed '{', expected '}'", "@1  Error: class declaration must end with ';'"}},
        });
}

TEST(QNScriptCheckerTest, LexicalPass)
{
    TQNScriptChecker checker(nullptr);
    // The second string in "unclosed string" is not reported, so an unclosed string ends at its
    // line break and the next line is read afresh; a quote after a type word such as Texture opens
    // an object literal rather than a name.
    RunCheckCases(checker,
                  {
                      {"empty text", "", {}},
                      {"only comments", "// one\n/* two */\n", {}},
                      {"unclosed block comment", "var int X;\n@1/* open", {"@1  Error: Unclosed block comment"}},
                      {"unclosed string", "S = @1\"abc;\nT = \"ok\";", {"@1  Error: Unclosed string literal"}},
                      {"unclosed name", "N = @1'abc;", {"@1  Error: Unclosed name literal"}},
                      {"unclosed object literal", "T = @1Texture'Pkg.Tex;", {"@1  Error: Unclosed object literal"}},
                  });
}

TEST(QNScriptCheckerTest, DelimiterPass)
{
    TQNScriptChecker checker(nullptr);
    // A mismatched closer consumes its opener, so "( ]" yields one finding and no unclosed '(' at
    // the end; openers left open are reported innermost first, and the mismatch message names the
    // opener's line, not the closer's.
    RunCheckCases(
        checker,
        {
            {"mismatch reports once, not again at the end",
             "( @1]",
             {"@1  Error: Expected ')' for '(' opened at line 1"}},
            {"mismatch names the opener's line", "{\n\n  @1)", {"@1  Error: Expected '}' for '{' opened at line 1"}},
            {"lone closer", "@1)", {"@1  Error: Unexpected ')'"}},
            {"unclosed openers, last opened first",
             "@1{ @2{",
             {"@2  Error: Unclosed '{', expected '}'", "@1  Error: Unclosed '{', expected '}'"}},
            {"unclosed bracket", "A@1[0 = 1;", {"@1  Error: Unclosed '[', expected ']'"}},
            {"balanced", "F(A[1], { B });", {}},
        });
}

TEST(QNScriptCheckerTest, ClassDeclarations)
{
    TQNScriptChecker checker(nullptr);
    // The header may run across lines until the next ';', so a missing ';' is only reported when
    // the text ends first; class<...> and Class.static are uses of the word, not headers. The
    // unclosed config block gives one delimiter finding and two declaration findings.
    RunCheckCases(
        checker,
        {
            {"plain", "class A extends Engine.Actor native config(User) abstract;", {}},
            {"within", "class A expands B within C;", {}},
            {"name only at the end of the text", "class @1A", {"@1  Error: class declaration must end with ';'"}},
            {"no name", "@1class;", {"@1  Error: class: missing class name"}},
            {"parent missing", "class A @1extends;", {"@1  Error: extends: missing class name"}},
            {"parent at the end of the text", "class A @1extends B", {"@1  Error: extends: missing class name"}},
            {"within missing", "class A extends B @1within;", {"@1  Error: within: missing class name"}},
            {"header runs on to the next ';'", "class A extends B\nvar int X;", {}},
            {"config block not closed",
             "class A config@1(User@2;",
             {"@1  Error: Unclosed '(', expected ')'", "@1  Error: config: missing ')'",
              "@2  Error: class declaration must end with ';'"}},
            {"class<...> is a type, not a class header", "var class<Actor> C;", {}},
            {"the Class property starting a statement", "function F() { Class.static.StaticSaveConfig(); }", {}},
        });
}

TEST(QNScriptCheckerTest, StructEnumAndConstDeclarations)
{
    TQNScriptChecker checker(nullptr);
    // Declarations inside a struct body are checked as their own declarations. Enumerators need no
    // commas between them, but a value such as 5 is rejected and the comma before it still counts
    // as trailing. An enum body that never closes gets only the delimiter finding.
    RunCheckCases(
        checker,
        {
            {"struct", "struct native export S extends T { var int X; };", {}},
            {"struct without ';' at the end of the text",
             "struct S { var int X; @1}",
             {"@1  Error: struct declaration must end with ';' after '}'"}},
            {"struct without name", "@1struct { var int X; };", {"@1  Error: struct: missing struct name"}},
            {"struct parent missing", "struct S @1extends { };", {"@1  Error: struct: missing parent struct"}},
            {"struct without body", "@1struct S;", {"@1  Error: struct: missing '{'"}},
            {"inner declarations are checked on their own",
             "struct S { @1var; };",
             {"@1  Error: var declaration: missing type and variable name"}},
            {"enum", "enum E { A, B };", {}},
            {"enum trailing comma", "enum E { A, B, @1};", {"@1  Warning: enum has trailing comma"}},
            {"enum without enumerators", "enum E @1{};", {"@1  Error: enum must contain at least one enumerator"}},
            {"enum names without comma are accepted", "enum E { A B };", {}},
            {"enum without name", "@1enum { A };", {"@1  Error: enum: missing enum name"}},
            {"enum without body", "@1enum E;", {"@1  Error: enum: missing '{'"}},
            {"enum with a value",
             "enum E { A, @15 @2};",
             {"@1  Error: enum: expected enumerator name", "@2  Warning: enum has trailing comma"}},
            {"enum without ';'", "enum E { A @1}", {"@1  Error: enum declaration must end with ';' after '}'"}},
            {"enum body not closed ends silently", "enum E @1{ A,", {"@1  Error: Unclosed '{', expected '}'"}},
            {"const", "const Max = 10;\nconst Greeting = \"Hi\";", {}},
            {"const without name", "@1const = 1;", {"@1  Error: const: missing const name"}},
            {"const without '='", "@1const A 1;", {"@1  Error: const declaration must contain '='"}},
            {"const without ';'", "const A = @11", {"@1  Error: const declaration must end with ';'"}},
        });
}

TEST(QNScriptCheckerTest, VariableDeclarations)
{
    TQNScriptChecker checker(nullptr);
    // In both unclosed-parenthesis cases the declaration pass reports the missing ';' at @2 before
    // the missing ')' at @1, so findings within one pass are not sorted by position; the local
    // without ';' also shows the declaration error ahead of the unused-local warning.
    RunCheckCases(
        checker,
        {
            {"category and specifiers", "var() config int X;\nvar(Display) int A, B;", {}},
            {"arrays after name and type", "var byte Data[4];\nvar string[32] Text;", {}},
            {"specifier with argument", "var config(User) globalconfig string Name;", {}},
            {"inline enum and struct",
             "var enum EMode { M_A, M_B } Mode;\nvar struct SPair { var int A, B; } Pair;",
             {}},
            {"no name", "var int@1;", {"@1  Error: var declaration: missing variable name"}},
            {"nothing", "@1var ;", {"@1  Error: var declaration: missing type and variable name"}},
            {"empty first part", "@1var , X;", {"@1  Error: var declaration: missing type and variable name"}},
            {"specifiers only", "@1var config;", {"@1  Error: var declaration: missing type"}},
            {"category not closed",
             "var@1(Cat int X@2;",
             {"@1  Error: Unclosed '(', expected ')'", "@2  Error: var declaration must end with ';'",
              "@1  Error: var category: missing ')'"}},
            {"specifier argument not closed",
             "var config@1(User int X@2;",
             {"@1  Error: Unclosed '(', expected ')'", "@2  Error: var declaration must end with ';'",
              "@1  Error: var declaration: missing ')'"}},
            {"type not a name", "var @15 X;", {"@1  Error: var declaration: expected type name"}},
            {"angle not closed", "var array<int @1X;", {"@1  Error: var declaration: missing '>'"}},
            {"second part without name", "var int A, @1[2];", {"@1  Error: var declaration: missing variable name"}},
            {"ends at a brace", "struct S { var int X @1};", {"@1  Error: var declaration must end with ';'"}},
            {"local without ';'",
             "function F() { local int @2X @1}\n",
             {"@1  Error: local declaration must end with ';'", "@2  Warning: Unused local variable 'X'"}},
        });
}

TEST(QNScriptCheckerTest, FunctionDeclarations)
{
    TQNScriptChecker checker(nullptr);
    // Messages name the keyword as written, so "Function" is echoed with its capital. A native
    // index or modifiers before the keyword, even at the very start of the text, still open a
    // function, while Event used as a property opens none.
    RunCheckCases(
        checker,
        {
            {"parameters", "function int F(array<int> A, class<Actor> C, optional out string S[2], float D = 1.0);", {}},
            {"event and delegate", "simulated event Touch(Actor Other) { }\ndelegate OnDone(int Code);", {}},
            {"no name", "@1function (int A);", {"@1  Error: function: missing function name"}},
            {"no parameter name", "function F(@1int);", {"@1  Error: function: missing parameter name"}},
            {"empty parameter", "function F@1(,int A);", {"@1  Error: function: empty parameter declaration"}},
            {"specifiers only", "event F(@1optional);", {"@1  Error: event parameter: missing type"}},
            {"parameter type not a name", "function F(@15 A);", {"@1  Error: function parameter: expected type name"}},
            {"parameter angle not closed", "function F(array<int @1A);", {"@1  Error: function parameter: missing '>'"}},
            {"no ';' or body", "function F(@1)", {"@1  Error: function: expected ';' or function body"}},
            {"keyword as written", "@1Function (int A);", {"@1  Error: Function: missing function name"}},
            {"native index before modifiers: no lead", "native(123) static final function int F(int);", {}},
            {"modifiers at the start of the text",
             "static final function F(@1int);",
             {"@1  Error: function: missing parameter name"}},
            {"Event as a property is no lead", "function F() { Event = 'Go'; Event.Foo(); }", {}},
        });
}

TEST(QNScriptCheckerTest, UnusedLocals)
{
    TQNScriptChecker checker(nullptr);
    // A local counts as used by any later identifier of its name, even the member access B.A, but
    // not by its own declaration, and each function body, including one inside a state, is counted
    // on its own. A duplicate warns at the second name while the unused warning stands once, at
    // the first. A malformed local type is reported twice, once by each of the two passes that
    // read local declarations.
    RunCheckCases(
        checker,
        {
            {"used later", "function F() { local int A; A = 1; }", {}},
            {"unused", "function F() { local int @1A; }", {"@1  Warning: Unused local variable 'A'"}},
            {"declared twice counts once",
             "function F() { local int @1A, @2A; }",
             {"@2  Warning: Local variable 'A' is already declared in this function",
              "@1  Warning: Unused local variable 'A'"}},
            {"any identifier of the name is a use", "function F() { local int A; local Actor B; B.A = 0; }", {}},
            {"a use in the declaration itself is none",
             "function F() { local int @1A; local int B; B = 1; }",
             {"@1  Warning: Unused local variable 'A'"}},
            {"each function on its own",
             "function F() { local int @1A; }\nfunction G() { local int A; A = 2; }",
             {"@1  Warning: Unused local variable 'A'"}},
            {"state function",
             "state S { function F() { local int @1N; } Begin: Sleep(1); }",
             {"@1  Warning: Unused local variable 'N'"}},
            {"no lead after a native index", "native(1) function F() { local int A; }", {}},
            {"malformed type is reported by both passes",
             "function F() { local @15 X; }",
             {"@1  Error: local declaration: expected type name", "@1  Error: local declaration: expected type name"}},
        });
}

// Brackets that never close: each opener once made a scan to the end of the text, so these
// texts took seconds (minutes at this size). Every opener is still reported.
TEST(QNScriptCheckerTest, UnclosedBracketsStayLinear)
{
    TQNScriptChecker checker(nullptr);
    const struct {
        const char* Line;
        const char* Finding;
    } cases[] = {
        {"function f(){", "Unclosed '{', expected '}'"},
        {"x=Construct<S>(", "Unclosed '(', expected ')'"},
        {"struct S {", "Unclosed '{', expected '}'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const int count = 30000;
        const QString text = (QString::fromLatin1(c.Line) + QLatin1Char('\n')).repeated(count);
        const TQNProcessorTimer timer;
        const TQNScriptDiagnosticList findings = checker.CheckText(QStringLiteral("T.uc"), text);
        // A scan to the end of the text for each opener would grow quadratically with the line
        // count; the bound of 3000 ms, scaled by QNTestTimeScale, catches that.
        EXPECT_LT(timer.ElapsedMs(), 3000 * QNTestTimeScale);
        // Only findings with exactly the case's message are counted, so other findings on the same
        // lines do not disturb the count, which must equal one per line.
        const auto reported = std::count_if(findings.begin(), findings.end(), [&](const auto& Finding) {
            return Finding->MessageText == QString::fromLatin1(c.Finding);
        });
        EXPECT_EQ(reported, count);
    }
}
