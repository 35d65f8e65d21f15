// Statements, conditions, loops, helper calls, Super chains and assignments, through whole
// analyses.
#include "WindowGame.h"

#include "QNAnsiText.h"

#include <map>

namespace {

// "class Probe extends Window;" with the declarations, an InitWindow of the statements, the
// other functions and the defaults; the script is returned through Script.
std::unique_ptr<TQNWindowDesignModel> AnalyzeProbeWithFunctions(TWindowGame& Game, const QString& Declarations,
                                                                const QString& InitWindow,
                                                                const QString& Functions = QString(),
                                                                const QString& Defaults = QString(),
                                                                QString* Script = nullptr)
{
    // Same layout as the engine probe, with the extra functions placed between InitWindow and the
    // defaultproperties block.
    const QString text = QStringLiteral("class Probe extends Window;\n\n") + Declarations +
                         QStringLiteral("\nevent InitWindow()\n{\n") + InitWindow + QStringLiteral("\n}\n\n") +
                         Functions + QStringLiteral("\ndefaultproperties\n{\n") + Defaults + QStringLiteral("\n}\n");
    Game.AddClass(QStringLiteral("Probe"), text);
    if (Script)
        *Script = text;
    return Game.Analyze(QStringLiteral("Probe"));
}

// Both prefixes are followed by the condition text as written, which the expected diagnostics
// append.
const QString kBranchSkip = QStringLiteral("Window Inspector skipped runtime-dependent branch; condition could not be "
                                           "evaluated from script and default properties: ");
const QString kLoopSkip = QStringLiteral("Window Inspector skipped runtime-dependent loop; condition could not be "
                                         "evaluated from script and default properties: ");

} // namespace

TEST(WindowAnalyzerExecution, ConditionsDecideOnKnownValuesOnly)
{
    struct Case {
        const char* Condition;
        const char* Result; // "run", "skip" or "undecided"
    };
    // Five and Two get values only from defaults. !Five == 4 runs, so the negation applies to Five
    // == 4, which is false; Two counts as true and Two - 2, being 0, as false. Name is abc, so ==
    // with ABC matches without case, while < on strings stays undecided. An unknown operand leaves
    // || and && undecided even where the known side would settle them; ordering on bools or
    // windows is undecided. winA holds a child, so it is true and not None; winEmpty is None.
    const Case cases[] = {
        {"bOn", "run"},
        {"bOff", "skip"},
        {"!bOff", "run"},
        {"!(Five == 5)", "skip"},
        {"!Five == 4", "run"},
        {"Five > 3", "run"},
        {"Five <= 3", "skip"},
        {"Five != 5", "skip"},
        {"(Five >= 5) && (Two < 3)", "run"},
        {"bOff || Two == 2", "run"},
        {"bOn || bUnresolved", "undecided"},
        {"bUnresolved && bOff", "undecided"},
        {"Name == \"ABC\"", "run"},
        {"Name < \"B\"", "undecided"},
        {"bOn == bOff", "skip"},
        {"bOn > bOff", "undecided"},
        {"Two", "run"},
        {"Two - 2", "skip"},
        {"winA == None", "skip"},
        {"winA != None", "run"},
        {"winEmpty == None", "run"},
        {"winEmpty", "skip"},
        {"winA", "run"},
        {"winA == self", "skip"},
        {"winA < winB", "undecided"},
        {"Size > 0", "undecided"},
    };
    TWindowGame game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Condition);
        QString script;
        // winA always holds a new child before the if; Result records the then-branch and Other
        // the else-branch.
        auto model = AnalyzeProbeWithFunctions(
            game, S("var Window winA, winB, winEmpty;\nvar bool bOn, bOff;\nvar string Name;\n"),
            S("winA = NewChild(class'Window');\nif (") + S(c.Condition) + S(")\n    Result = 1;\nelse\n    Other = 1;"),
            QString(), S("bOn=True\nFive=5\nTwo=2\nName=\"abc\""), &script);
        const TQNWindowDesignNode& self = Node(*model, QString());
        const QString result = S(c.Result);
        EXPECT_EQ(Prop(self, S("result")), result == S("run") ? S("1") : S("<unset>"));
        EXPECT_EQ(Prop(self, S("other")), result == S("skip") ? S("1") : S("<unset>"));
        if (result == S("undecided")) {
            // Both branches are skipped; each reports its own statement once.
            EXPECT_EQ(Diagnostics(*model),
                      QStringList({DiagnosticAt("Information", kBranchSkip + S(c.Condition), script, S("Result = 1")),
                                   DiagnosticAt("Information", kBranchSkip + S(c.Condition), script, S("Other = 1"))}));
        } else {
            // A decided condition reports nothing.
            EXPECT_TRUE(Diagnostics(*model).isEmpty());
        }
    }
}

TEST(WindowAnalyzerExecution, ARuntimeSkipIsReportedOncePerPlaceHoweverOftenItIsReached)
{
    TWindowGame game;
    QString script;
    // Mark runs six times, five from the loop and once after it, yet each runtime-dependent place
    // is reported once.
    auto model = AnalyzeProbeWithFunctions(
        game, S(""), S("for (i = 0; i < 5; i++)\n    Mark();\nMark();"),
        S("function Mark()\n{\n    if (bRuntime)\n        Marked = 1;\n    while (Other.Busy)\n"
          "        Looped = 1;\n}\n"),
        QString(), &script);
    // The branch diagnostic points at the skipped statement and the loop diagnostic at its
    // parenthesised condition.
    EXPECT_EQ(Diagnostics(*model),
              QStringList({DiagnosticAt("Information", kBranchSkip + S("bRuntime"), script, S("Marked")),
                           DiagnosticAt("Information", kLoopSkip + S("Other.Busy"), script, S("(Other.Busy)"))}));
}

TEST(WindowAnalyzerExecution, SwitchCasesRunByTheirLabels)
{
    TWindowGame game;
    // Mode is 3 by default, so control enters at case 3; the empty case 2 label shares that body,
    // and break stops before default.
    auto model =
        AnalyzeProbeWithFunctions(game, S(""),
                                  S("switch (Mode)\n{\n    case 1:\n        One = 1;\n        break;\n    case 2:\n"
                                    "    case 3:\n        TwoOrThree = 1;\n        break;\n    default:\n"
                                    "        Other = 1;\n}"),
                                  QString(), S("Mode=3"));
    const TQNWindowDesignNode& self = Node(*model, QString());
    EXPECT_EQ(Prop(self, S("one")), S("<unset>"));
    EXPECT_EQ(Prop(self, S("twoorthree")), S("1"));
    EXPECT_EQ(Prop(self, S("other")), S("<unset>"));
}

TEST(WindowAnalyzerExecution, LoopsRunTheirPassesWithBreakContinueAndReturn)
{
    struct Case {
        const char* Body;
        const char* Expected; // Count's display text after InitWindow; i's number follows
        double LastI;
    };
    // A plain loop leaves i at 3; break at i == 2 leaves it there after two increments; continue
    // skips one body yet i still reaches 4; the while loop folds each Count + 10 into the display
    // text; return at i == 1 ends InitWindow so Count = 100 never runs; a break outside any loop
    // ends the remaining statements; a loop whose condition is false at once runs no pass and
    // leaves i at 9.
    const Case cases[] = {
        {"for (i = 0; i < 3; i++)\n    Count += 1;", "Count+=1", 3},
        {"for (i = 0; i < 5; i++)\n{\n    if (i == 2)\n        break;\n    Count += 1;\n}", "Count+=1", 2},
        {"for (i = 0; i < 4; i++)\n{\n    if (i == 1)\n        continue;\n    Count += 1;\n}", "Count+=1", 4},
        {"i = 0;\nwhile (i < 3)\n{\n    i++;\n    Count = Count + 10;\n}", "0 + 10 + 10 + 10", 3},
        {"for (i = 0; i < 3; i++)\n{\n    Count += 1;\n    if (i == 1)\n        return;\n}\nCount = 100;", "Count+=1",
         1},
        {"i = 7;\nbreak;\nCount = 100;", "0", 7},
        {"for (i = 9; i < 3; i++)\n    Count += 1;", "0", 9},
    };
    TWindowGame game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Body);
        // Count and i start at 0; Count's text is its last recorded expression, not necessarily
        // its number.
        auto model = AnalyzeProbeWithFunctions(game, S("var int Count, i;\n"), S(c.Body));
        const TQNWindowDesignNode& self = Node(*model, QString());
        EXPECT_EQ(Prop(self, S("count")), S(c.Expected));
        EXPECT_EQ(self.GetProperty(S("i")).NumberValue, c.LastI);
        // On failure the unexpected diagnostics are printed one per line.
        EXPECT_TRUE(Diagnostics(*model).isEmpty()) << Diagnostics(*model).join(S("\n")).toStdString();
    }
}

TEST(WindowAnalyzerExecution, AnEndlessLoopStopsAtItsLimitWithOneWarning)
{
    TWindowGame game;
    QString script;
    auto model = AnalyzeProbeWithFunctions(
        game, S("var int Count;\n"),
        S("while (true)\n    Count += 1;\nfor (i = 0; i < 2; i++)\n    while (true)\n        Again += 1;"), QString(),
        QString(), &script);
    const TQNWindowDesignNode& self = Node(*model, QString());
    // The first endless loop stops after 1024 passes, so Count ends at 1024.
    EXPECT_EQ(self.GetProperty(S("count")).NumberValue, 1024);
    // The inner loop meets its limit on each outer pass; it is reported once.
    EXPECT_EQ(
        Diagnostics(*model),
        QStringList({DiagnosticAt("Warning", S("Loop iteration limit was reached: true"), script, S("(true)")),
                     DiagnosticAt("Warning", S("Loop iteration limit was reached: true"), script, S("(true)"), 2)}));
}

// Nested loops multiply their limits: three levels would run 1024 cubed passes.
TEST(WindowAnalyzerExecution, NestedLoopsShareTheAnalysisBudgetOfPasses)
{
    TWindowGame game;
    QString script;
    // The innermost loop alone would need 1000 cubed passes; one warning is raised, at the
    // innermost loop's header, once the whole analysis runs out of passes.
    auto model = AnalyzeProbeWithFunctions(game, S(""),
                                           S("for (a = 0; a < 1000; a++)\n    for (b = 0; b < 1000; b++)\n"
                                             "        for (c = 0; c < 1000; c++)\n            Count += 1;"),
                                           QString(), QString(), &script);
    const QStringList diagnostics = Diagnostics(*model);
    ASSERT_EQ(diagnostics.size(), 1);
    EXPECT_EQ(diagnostics[0],
              DiagnosticAt("Warning",
                           S("Loop passes were stopped because the analysis reached its limit of 200000 loop passes."),
                           script, S("(c = 0")));
    // Count stays below the pass budget when the passes stop.
    EXPECT_LT(Node(*model, QString()).GetProperty(S("count")).NumberValue, 200000);
}

TEST(WindowAnalyzerExecution, MutationsComputeOverKnownNumbersOnly)
{
    struct Case {
        const char* Statement;
        const char* Expected; // N's kind and text afterwards
        double Number;
    };
    // With N = 3: += 5 gives 8, -= 1 gives 2, *= 2 gives 6, /= 2 gives 1.5; dividing by 0 or
    // adding an unknown leaves the known 3; ++ and -- step by one and show the text N; M++ changes
    // nothing; assigning an unknown makes N symbolic with NumberValue 0; the loop leaves N at 2.
    const Case cases[] = {
        {"N += 5;", "Known N+=5", 8},
        {"N -= 1;", "Known N-=1", 2},
        {"N *= 2;", "Known N*=2", 6},
        {"N /= 2;", "Known N/=2", 1.5},
        {"N /= 0;", "Known 3", 3},
        {"N += Unresolved;", "Known 3", 3},
        {"N++;", "Known N", 4},
        {"--N;", "Known N", 2},
        {"M++;", "Known 3", 3},
        {"N = Unresolved;", "Symbolic Unresolved", 0},
        {"for (N = 0; N < 2; N++)\n    M = N;", "Known N", 2},
    };
    TWindowGame game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Statement);
        auto model = AnalyzeProbeWithFunctions(game, S("var float N;\n"), S(c.Statement), QString(), S("N=3"));
        const TQNWindowDesignNode& self = Node(*model, QString());
        EXPECT_EQ(KindAndText(self, S("n")), S(c.Expected));
        EXPECT_EQ(self.GetProperty(S("n")).NumberValue, c.Number);
        // M is no instance variable: a mutation records nothing on the node for it.
        EXPECT_EQ(Prop(self, S("m")), S(c.Statement).startsWith(S("for")) ? S("N") : S("<unset>"));
    }
}

TEST(WindowAnalyzerExecution, AssignmentsRecordPropertiesWindowsAndSymbols)
{
    TWindowGame game;
    // The statements mix window copies, None, self held in a local, an unresolved value passed
    // through a local, member writes through a child, through None and through Self, and a struct
    // member of the node.
    auto model =
        AnalyzeProbeWithFunctions(game, S("var Window winA, winB, winC;\nvar int Width2;\nvar int Y;\n"),
                                  S("local int L;\nlocal Window winLocal;\n"
                                    "winB = NewChild(class'Window');\nwinA = winB;\nwinC = None;\nwinLocal = self;\n"
                                    "L = Unresolved;\nY = Unresolved;\nWidth2 = L;\nwinB.Width = 40;\n"
                                    "winC.Height = 5;\nSelf.Height = 30;\nTextColor.R = 9;\n"
                                    "if (winA == winB)\n    Same = 1;\nif (winLocal == self)\n    Mine = 1;"));
    const TQNWindowDesignNode& self = Node(*model, QString());
    // Copying a window variable stores the name of the node it holds, winb, not a new child.
    EXPECT_EQ(KindAndText(self, S("wina")), S("Known winb"));
    EXPECT_EQ(KindAndText(self, S("winc")), S("Known None"));
    EXPECT_EQ(KindAndText(self, S("y")), S("Symbolic Unresolved"));
    // Locals are never recorded as properties, but a local's text flows into an instance variable
    // assigned from it.
    EXPECT_EQ(Prop(self, S("l")), S("<unset>"));
    EXPECT_EQ(Prop(self, S("winlocal")), S("<unset>"));
    EXPECT_EQ(History(self, S("width2")), QStringList({S("0"), S("Unresolved [width2 assignment]")}));
    // The child's width history starts at 10 before the member assignment through winB.
    EXPECT_EQ(History(Node(*model, S("winb")), S("width")), QStringList({S("10"), S("40 [width assignment]")}));
    // winC.Height goes nowhere because winC holds None; only Self.Height reaches the class's own
    // node.
    EXPECT_EQ(Prop(self, S("height")), S("30"));
    EXPECT_EQ(Prop(self, S("textcolor.r")), S("9"));
    // Two variables holding one node compare equal, and a local holding self equals self.
    EXPECT_EQ(Prop(self, S("same")), S("1"));
    EXPECT_EQ(Prop(self, S("mine")), S("1"));
}

TEST(WindowAnalyzerExecution, HelpersRunOnTheirWindowWithBoundParametersAndRestoredScope)
{
    TWindowGame game;
    // The caller leaves out Setup's optional parameters, so bWide starts False and Partner None.
    game.AddClass(S("Panel"), S("class Panel extends Window;\n\nfunction Setup(int Size, optional bool bWide, "
                                "optional Window Partner)\n{\n    local int Temp;\n    Temp = Size * 2;\n"
                                "    SetSize(Temp, Size);\n    Seen = bWide;\n    if (Partner == None)\n"
                                "        NoPartner = 1;\n}\n\nfunction Window Me()\n{\n    return self;\n}\n"));
    auto model =
        AnalyzeProbeWithFunctions(game, S("var Window winPanel, winMe;\nvar int Count, Size;\n"),
                                  S("Size = 77;\nwinPanel = NewChild(class'Panel');\nwinPanel.Setup(5);\n"
                                    "winMe = winPanel.Me();\nCount = GetCount();\nTwice = Panel(winPanel).Me();\n"
                                    "Shadow(5);\nAfterSize = Size;\nAfterTemp = Temp;"),
                                  S("function int GetCount()\n{\n    return 4;\n}\n\n"
                                    "function Shadow(int Size)\n{\n    local int Temp;\n    Temp = 3;\n"
                                    "    InnerSize = Size + Temp;\n}\n"));
    const TQNWindowDesignNode& self = Node(*model, QString());
    const TQNWindowDesignNode& panel = Node(*model, S("winpanel"));
    // Temp = Size * 2 with Size bound to 5, so SetSize stores the text 5 * 2 and the number 10.
    EXPECT_EQ(Prop(panel, S("width")), S("5 * 2"));
    EXPECT_EQ(panel.GetProperty(S("width")).NumberValue, 10);
    EXPECT_EQ(Prop(panel, S("height")), S("5"));
    EXPECT_EQ(Prop(panel, S("seen")), S("False"));
    EXPECT_EQ(Prop(panel, S("nopartner")), S("1"));
    // Locals and parameters of the call are gone from the panel's names afterwards.
    EXPECT_EQ(Prop(panel, S("temp")), S("<unset>"));
    // Setup's Size parameter does not touch the caller's Size.
    EXPECT_EQ(Prop(self, S("size")), S("77"));
    // Me returns self, which resolves to the panel's node name.
    EXPECT_EQ(KindAndText(self, S("winme")), S("Known winpanel"));
    // A call's returned value is recorded with its own history tag.
    EXPECT_EQ(History(self, S("count")), QStringList({S("0"), S("4 [count function result]")}));
    EXPECT_EQ(Prop(self, S("twice")), S("<unset>"));
    // A parameter hides the caller's variable of the same name only while the call runs.
    EXPECT_EQ(self.GetProperty(S("innersize")).NumberValue, 8);
    // Once Shadow returns, Size is the caller's 77 again and Temp no longer resolves.
    EXPECT_EQ(Prop(self, S("aftersize")), S("77"));
    EXPECT_EQ(KindAndText(self, S("aftertemp")), S("Symbolic Temp"));
}

// A helper's out parameters reach the caller's variables when it returns: locals that place a
// child, class variables that become properties, a window, and a name shared by both sides.
// Parameters without out leave the caller's variables alone.
TEST(WindowAnalyzerExecution, OutParametersOfAHelperReachTheCaller)
{
    TWindowGame game;
    // Width is out and Unused is not, so only the first argument changes in the caller.
    game.AddClass(S("Panel"), S("class Panel extends Window;\n\nfunction Measure(out int Width, int Unused)\n{\n"
                                "    Width = 40;\n    Unused = 9;\n}\n"));
    auto model = AnalyzeProbeWithFunctions(
        game, S("var Window winClient, winPanel, winFound;\nvar int Left, Top, Kept, PanelWidth;\n"),
        S("local int leftWidth, topHeight, extra;\n"
          "GetOffsetWidths(leftWidth, topHeight, extra);\nwinClient = NewChild(class'Window');\n"
          "winClient.SetPos(leftWidth, topHeight + extra);\nGetOffsetWidths(Left, Top, Kept);\nKept = 5;\n"
          "Keep(Kept);\nwinPanel = NewChild(class'Panel');\nwinPanel.Measure(PanelWidth, Kept);\n"
          "FindPanel(winFound);"),
        S("function GetOffsetWidths(out int leftWidth, out int TopHeight, optional out int Bottom)\n{\n"
          "    leftWidth = 10;\n    TopHeight = 20;\n    Bottom = TopHeight - 17;\n}\n\n"
          "function Keep(int Kept)\n{\n    Kept = 99;\n}\n\n"
          "function FindPanel(out Window w)\n{\n    w = winPanel;\n}\n"));
    const TQNWindowDesignNode& self = Node(*model, QString());
    const TQNWindowDesignNode& client = Node(*model, S("winclient"));
    // GetOffsetWidths sets 10, 20 and 20 - 17 = 3, so the client is placed at x 10 and y 20 + 3 =
    // 23.
    EXPECT_EQ(client.GetProperty(S("x")).NumberValue, 10);
    EXPECT_EQ(client.GetProperty(S("y")).NumberValue, 23);
    // An out argument that is an instance variable records a history entry tagged as an out
    // argument.
    EXPECT_EQ(History(self, S("left")), QStringList({S("0"), S("10 [left out argument]")}));
    EXPECT_EQ(self.GetProperty(S("top")).NumberValue, 20);
    // Kept first receives 3 from the optional out parameter, then 5; neither Keep nor Measure's
    // second parameter is out, so 5 remains.
    EXPECT_EQ(self.GetProperty(S("kept")).NumberValue, 5);
    EXPECT_EQ(self.GetProperty(S("panelwidth")).NumberValue, 40);
    // An out Window parameter hands back the node the helper found.
    EXPECT_EQ(KindAndText(self, S("winfound")), S("Known winpanel"));
    // The caller's locals receive out values without becoming properties.
    EXPECT_EQ(Prop(self, S("leftwidth")), S("<unset>"));
}

// A helper's result stood for the whole right-hand side: x = GetA() + 1 stored GetA's value.
TEST(WindowAnalyzerExecution, AHelpersResultIsTheValueOnlyWhenTheRightHandSideIsTheCall)
{
    TWindowGame game;
    auto model =
        AnalyzeProbeWithFunctions(game, S("var int Sum, Cast, Plain;\nvar Window winA;\n"),
                                  S("Sum = GetA() + 1;\nCast = int(GetA());\nPlain = (GetA());\n"
                                    "winA = Window(MakeChild());"),
                                  S("function int GetA()\n{\n    return 4;\n}\n\nfunction Window MakeChild()\n{\n"
                                    "    local Window w;\n    w = NewChild(class'Window');\n    return w;\n}\n"));
    const TQNWindowDesignNode& self = Node(*model, QString());
    // With more than the call on the right, the expression stays symbolic in its written form.
    EXPECT_EQ(KindAndText(self, S("sum")), S("Symbolic GetA() + 1"));
    // A cast or parentheses around the call still count as the call alone.
    EXPECT_EQ(KindAndText(self, S("cast")), S("Known 4"));
    EXPECT_EQ(KindAndText(self, S("plain")), S("Known 4"));
    // A returned window is shown by the helper's local name w.
    EXPECT_EQ(KindAndText(self, S("wina")), S("Known w"));
}

TEST(WindowAnalyzerExecution, SuperCallsRunTheParentsFunctionForTheSameNode)
{
    TWindowGame game;
    game.AddClass(S("Base"), S("class Base extends Window;\nevent InitWindow()\n{\n    FromBase = 1;\n}\n"));
    game.AddClass(S("Middle"), S("class Middle extends Base;\n"));
    QString script;
    // Middle has no InitWindow, so Super.InitWindow() in Leaf runs Base's on the Leaf node.
    game.AddClass(S("Leaf"), script = S("class Leaf extends Middle;\nevent InitWindow()\n{\n    Super.InitWindow();\n"
                                        "    Super.Other();\n    FromLeaf = 1;\n}\n"));
    game.AddClass(S("Lone"), S("class Lone extends Window;\nevent InitWindow()\n{\n    Super.InitWindow();\n"
                               "    Super.InitWindow();\n}\n"));
    auto model = game.Analyze(S("Leaf"));
    EXPECT_EQ(Prop(Node(*model, QString()), S("frombase")), S("1"));
    EXPECT_EQ(Prop(Node(*model, QString()), S("fromleaf")), S("1"));
    // No diagnostic is expected for Leaf, including for Super.Other().
    EXPECT_TRUE(Diagnostics(*model).isEmpty());

    auto lone = game.Analyze(S("Lone"));
    const QString message = S("Information: Super.InitWindow() has no indexed implementation. ");
    // Both calls are reported, each at its own place: rows 4 and 5, column 11, where InitWindow
    // begins after four spaces and Super.
    EXPECT_EQ(Diagnostics(*lone), QStringList({message + S("(4:11)"), message + S("(5:11)")}));
}

TEST(WindowAnalyzerExecution, RecursionIsCutPerNodeAndFunction)
{
    TWindowGame game;
    QString script;
    auto model = AnalyzeProbeWithFunctions(
        game, S(""), S("Ping();\nSelfCall();\nAfter = 1;"),
        S("function Ping()\n{\n    Pong();\n}\n\nfunction Pong()\n{\n    Ping();\n    Ponged = 1;\n}\n\n"
          "function SelfCall()\n{\n    SelfCall();\n    Called = 1;\n}\n"),
        QString(), &script);
    // Only the Ping and Pong cycle is reported, once, at Ping's declaration.
    EXPECT_EQ(Diagnostics(*model),
              QStringList({DiagnosticAt("Warning", S("Recursive window method call was stopped: Probe.Ping"), script,
                                        S("Ping()\n{"))}));
    const TQNWindowDesignNode& self = Node(*model, QString());
    // A cut stops only the recursive call: the statements after it still run.
    EXPECT_EQ(Prop(self, S("ponged")), S("1"));
    EXPECT_EQ(Prop(self, S("called")), S("1"));
    EXPECT_EQ(Prop(self, S("after")), S("1"));
}

TEST(WindowAnalyzerExecution, SourceTextComesFromTheEditorFirstAndUnreadableFilesAreReported)
{
    TWindowGame game;
    const QString onDisk = S("class Probe extends Window;\nevent InitWindow()\n{\n    FromDisk = 1;\n}\n");
    const QString path = game.AddClass(S("Probe"), onDisk);
    int requests = 0;
    // Without a callback the text comes from disk.
    auto first = game.Analyze(S("Probe"));
    EXPECT_EQ(Prop(Node(*first, QString()), S("fromdisk")), S("1"));

    // The editor's unsaved text wins; the index was built from the file, so the positions are
    // those of a text of the same shape.
    game.Analyzer().SetOnGetSourceText([&](TQNWindowDesignAnalyzer&, const QString& FileName, QString& Text) {
        // Returning false for other files leaves them to be read from disk.
        if (FileName.compare(path, Qt::CaseInsensitive) != 0)
            return false;
        ++requests;
        Text = S("class Probe extends Window;\nevent InitWindow()\n{\n    FromEdit = 1;\n}\n");
        return true;
    });
    auto edited = game.Analyze(S("Probe"));
    EXPECT_EQ(Prop(Node(*edited, QString()), S("fromedit")), S("1"));
    EXPECT_EQ(requests, 1) << "asked once per analysis";

    // An empty event removes the callback.
    game.Analyzer().SetOnGetSourceText(TQNWindowGetSourceTextEvent());
    // A separate index is built before the file is deleted, so the class stays indexed while its
    // file is gone.
    TQNProjectIndex index;
    index.RememberEditPackageDirectoriesForRoot(game.Root());
    ASSERT_TRUE(index.EnsureClassIndexed(S("Probe")));
    ASSERT_TRUE(QFile::remove(path));
    TQNWindowDesignAnalyzer analyzer(&index);
    auto missing = analyzer.AnalyzeClass(S("Probe"));
    // The error is placed where the index found InitWindow: row 2, column 7 of the disk text.
    EXPECT_EQ(Diagnostics(*missing), QStringList({S("Error: Unable to read source file: ") + path + S(" (2:7)")}));
}

TEST(WindowAnalyzerExecution, AModelStaysCurrentUntilAScriptItReadChanges)
{
    TWindowGame game;
    // The class's ancestor gives it defaults only; the class creates a child of a third class;
    // a fourth class is never read.
    struct Script {
        const char* ClassName;
        const char* Text;
        bool bRead;
    };
    const Script scripts[] = {
        {"PanelBase", "class PanelBase extends Window;\ndefaultproperties\n{\n    Width=50\n}\n", true},
        {"Probe", "class Probe extends PanelBase;\nevent InitWindow()\n{\n    NewChild(class'Helper');\n}\n", true},
        {"Helper", "class Helper extends Window;\nevent InitWindow()\n{\n    SetSize(4, 4);\n}\n", true},
        {"Unused", "class Unused extends Window;\nevent InitWindow()\n{\n    SetSize(8, 8);\n}\n", false},
    };
    std::map<QString, QString> paths;
    for (const Script& script : scripts)
        paths[S(script.ClassName)] = game.AddClass(S(script.ClassName), S(script.Text));
    const auto model = game.Analyze(S("Probe"));
    ASSERT_EQ(ChildNames(Node(*model, QString())), QStringList{S("Helper")});
    // A model just made reads as current.
    EXPECT_TRUE(game.Analyzer().SourcesUnchanged(*model));

    // What an editor holds wins over the file, as in the analysis.
    QString editedPath;
    QString editedText;
    game.Analyzer().SetOnGetSourceText([&](TQNWindowDesignAnalyzer&, const QString& FileName, QString& Text) {
        if (FileName.compare(editedPath, Qt::CaseInsensitive) != 0)
            return false;
        Text = editedText;
        return true;
    });
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.ClassName);
        // Three leading newlines change the text but not the class, so only scripts the analysis
        // read make the model stale; Unused never does.
        editedPath = paths[S(script.ClassName)];
        editedText = S("\n\n\n") + S(script.Text);
        EXPECT_EQ(game.Analyzer().SourcesUnchanged(*model), !script.bRead) << "three lines added";
        editedText = S(script.Text);
        EXPECT_TRUE(game.Analyzer().SourcesUnchanged(*model)) << "the same text again";
    }
    // With no edited path the callback declines every file, so each script is read from disk
    // again.
    editedPath.clear();
    ASSERT_TRUE(QFile::remove(paths[S("PanelBase")]));
    // Removing a script the model read makes it stale.
    EXPECT_FALSE(game.Analyzer().SourcesUnchanged(*model)) << "a script gone";
}

TEST(WindowAnalyzerExecution, FilesWithAByteOrderMarkAreReadAsTheirEncoding)
{
    TWindowGame game;
    const QString path = game.AddClass(S("Probe"), S("class Probe extends Window;\n"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file starts with the UTF-8 byte order mark and stores the accented word in UTF-8.
    file.write("\xEF\xBB\xBF"
               "class Probe extends Window;\nevent InitWindow()\n{\n    SetText(\"caf\xC3\xA9\");\n}\n");
    file.close();
    // The index holds the text as an editor decoded it; the analyzer reads the file itself.
    TQNProjectIndex index;
    index.RememberEditPackageDirectoriesForRoot(game.Root());
    // The index gets the decoded text, while the analyzer is expected to read the file itself and
    // decode it by its mark.
    index.AddOrUpdateFile(path, S("class Probe extends Window;\nevent InitWindow()\n{\n    SetText(\"café\");\n}\n"));
    TQNWindowDesignAnalyzer analyzer(&index);
    auto model = analyzer.AnalyzeClass(S("Probe"));
    EXPECT_EQ(Prop(Node(*model, QString()), S("text")), S("\"café\""));
}
