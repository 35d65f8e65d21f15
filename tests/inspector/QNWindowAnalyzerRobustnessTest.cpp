// Hostile and random window classes through whole analyses: nothing may crash, hang or take
// unbounded time, and what is cut short says so.
#include "QNProcessorTimer.h"
#include "WindowGame.h"

#include <random>

namespace {

// Processor time of the analyses alone (writing the classes waits on the disk). Generous for slow
// debug and sanitizer builds; an exponential path takes far longer.
constexpr qint64 MaxMilliseconds = 20000 * QNTestTimeScale;

// Times only the Analyze call in processor time, so the disk writes of AddClass stay out, and adds
// the milliseconds to SpentMs. The caller starts SpentMs at zero and compares the sum once, after
// all its analyses.
std::unique_ptr<TQNWindowDesignModel> AnalyzeCounted(TWindowGame& Game, const QString& ClassName, double& SpentMs)
{
    const TQNProcessorTimer timer;
    auto model = Game.Analyze(ClassName);
    SpentMs += timer.ElapsedMs();
    return model;
}

// Joins Count statements, one per line, each drawn as Rng() modulo the 18 entries below. The same
// seeded engine gives the same sequence of statements, so a failing round can be repeated.
QString RandomStatements(std::mt19937& Rng, int Count)
{
    // Ordinary statements are mixed with hard ones: calls back into Helper and DrawWindow,
    // NewChild of an undeclared Kind, division by zero, a break outside any loop, an index one
    // past i into Items, and texture layouts scaled by 1000.
    static const char* const statements[] = {
        "x = x + 1;",
        "if (x > 2) y = 1; else y = 2;",
        "for (i = 0; i < x; i++) z += i;",
        "while (bOn) break;",
        "winA = NewChild(class'Window');",
        "winA.SetPos(x, y);",
        "Helper(x, winA);",
        "Super.InitWindow();",
        "return;",
        "gc.DrawText(0, 0, x, y, \"t\");",
        "Items[i] = Items[i + 1];",
        "NewChild(Kind);",
        "SetTextureLayout(x * 1000, y * 1000);",
        "switch (x) { case 1: continue; default: x--; }",
        "winA.Helper(winA);",
        "Self.Show(bOn == !bOn);",
        "x /= 0;",
        "DrawWindow(gc);",
    };
    QString text;
    for (int i = 0; i < Count; ++i)
        text += QString::fromLatin1(statements[Rng() % std::size(statements)]) + QLatin1Char('\n');
    return text;
}

} // namespace

// Each of the forty rounds replaces the class Probe with random bodies. InitWindow gets 1 to 12
// statements (rng() % 12 gives 0 to 11, plus 1), Helper and DrawWindow get 1 to 8 each, and the
// default x is 0 to 3. Every round must still yield a model within the node cap.
TEST(WindowAnalyzerRobustness, RandomClassesAnalyseWithinBounds)
{
    TWindowGame game;
    // The fixed seed makes every run build the same 40 classes, and the traced round number points
    // to the one that failed.
    std::mt19937 rng(31);
    double spent = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        game.AddClass(S("Probe"), S("class Probe extends Window;\nvar Window winA;\nvar int x, y, Items[4];\n"
                                    "event InitWindow()\n{\n") +
                                      RandomStatements(rng, 1 + int(rng() % 12)) +
                                      S("}\nfunction Helper(int a, Window w)\n{\n") +
                                      RandomStatements(rng, 1 + int(rng() % 8)) + S("}\nevent DrawWindow(GC gc)\n{\n") +
                                      RandomStatements(rng, 1 + int(rng() % 8)) + S("}\ndefaultproperties\n{\n    x=") +
                                      QString::number(rng() % 4) + S("\n}\n"));
        auto model = AnalyzeCounted(game, S("Probe"), spent);
        ASSERT_NE(model, nullptr);
        EXPECT_LE(model->Nodes.size(), std::size_t(TQNWindowDesignAnalyzer::MaxNodesPerAnalysis));
    }
    // The limit applies to the time summed over all 40 rounds, not to each round.
    EXPECT_LT(spent, MaxMilliseconds);
}

// A thousand functions each call the next, and a thousand defaults each read the next. The call
// chain ends in a single warning that names F255 and points at its header text. The default chain
// adds no diagnostic and leaves Total symbolic instead of a number.
TEST(WindowAnalyzerRobustness, LongChainsOfCallsAndDefaultsStopAtTheirDepth)
{
    TWindowGame game;
    QString script = S("class Probe extends Window;\nevent InitWindow()\n{\n    F0();\n    Total = D0;\n}\n");
    const int length = 1000;
    for (int i = 0; i < length; ++i)
        script += QStringLiteral("function F%1()\n{\n    F%2();\n}\n").arg(i).arg(i + 1);
    script += S("defaultproperties\n{\n");
    for (int i = 0; i < length; ++i)
        script += QStringLiteral("    D%1=D%2 + 1\n").arg(i).arg(i + 1);
    script += S("}\n");
    game.AddClass(S("Probe"), script);
    auto model = game.Analyze(S("Probe"));
    EXPECT_EQ(Diagnostics(*model),
              QStringList({DiagnosticAt("Warning",
                                        S("Window method call was stopped because calls nest deeper than 256 levels: "
                                          "Probe.F255"),
                                        script, S("F255()\n{"))}));
    // The empty path selects the analysed window itself, and the property is looked up as "total"
    // in lower case.
    EXPECT_EQ(Node(*model, QString()).GetProperty(S("total")).Kind, wpkSymbolic);
}

// Functions that each call the next twice double the work per level.
TEST(WindowAnalyzerRobustness, ExponentialCallTreesStopAtTheStatementBudget)
{
    TWindowGame game;
    QString script = S("class Probe extends Window;\nevent InitWindow()\n{\n    F0();\n}\n");
    // Level i is reached 2 to the power i times, so a full run would make about 2^40 calls at the
    // deepest level; only the statement budget can end it within the time limit.
    const int levels = 40;
    for (int i = 0; i < levels; ++i)
        script += QStringLiteral("function F%1()\n{\n    F%2();\n    F%2();\n}\n").arg(i).arg(i + 1);
    game.AddClass(S("Probe"), script);
    double spent = 0;
    auto model = AnalyzeCounted(game, S("Probe"), spent);
    EXPECT_LT(spent, MaxMilliseconds);
    const QStringList diagnostics = Diagnostics(*model);
    ASSERT_EQ(diagnostics.size(), 1);
    // Only the start of the message is fixed; the location in parentheses after it is not
    // compared.
    EXPECT_TRUE(diagnostics[0].startsWith(S("Warning: Window Inspector stopped running script statements after the "
                                            "limit of 1000000 statements of one analysis. (")));
}

// Declarations that end in ; have no body. The analysis reports the two events it runs, InitWindow
// and DrawWindow, each in its own wording, but not Helper, which nothing calls here.
TEST(WindowAnalyzerRobustness, FunctionsWithoutBodiesAreReportedWhenRun)
{
    TWindowGame game;
    QString script = S("class Probe extends Window;\nevent InitWindow();\nevent DrawWindow(GC gc);\n"
                       "function Helper();\n");
    game.AddClass(S("Probe"), script);
    auto model = game.Analyze(S("Probe"));
    EXPECT_EQ(Diagnostics(*model),
              QStringList({DiagnosticAt("Warning", S("Function body range was not found: Probe.InitWindow"), script,
                                        S("InitWindow")),
                           DiagnosticAt("Warning", S("DrawWindow() body range was not found: Probe.DrawWindow"), script,
                                        S("DrawWindow"))}));

    // A helper without body is no script function to run: the call goes on as a setter.
    game.AddClass(S("Caller"), S("class Caller extends Window;\nevent InitWindow()\n{\n    Helper();\n"
                                 "    Player.ClientMessage(\"Hi\");\n    winNone.Show();\n}\nfunction Helper();\n"
                                 "var Window winNone;\n"));
    auto caller = game.Analyze(S("Caller"));
    EXPECT_EQ(Diagnostics(*caller),
              QStringList({S("Information: Window Inspector skipped call because receiver \"player\" is not available "
                             "during static analysis: ClientMessage() (5:12)"),
                           S("Information: Window Inspector skipped call because receiver \"winnone\" is not available "
                             "during static analysis: Show() (6:13)")}));
}
