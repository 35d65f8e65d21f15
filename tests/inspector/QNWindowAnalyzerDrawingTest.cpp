// Draw analysis: DrawWindow and PostDrawWindow become draw commands.
#include "WindowGame.h"

namespace {

// "Phase Kind(argument texts) => texture | text" per command, with " -> targets" when the
// command binds results and " if conditions" when it has any.
QStringList Commands(const TQNWindowDesignNode& Node)
{
    QStringList lines;
    for (const auto& command : Node.DrawCommands) {
        QStringList arguments;
        for (const TQNWindowPropertyValue& argument : command->Arguments)
            arguments.append(argument.DisplayText());
        // Only wdpPostDrawWindow gives the "Post " prefix; every other phase prints as "Draw ".
        QString line = (command->Phase == wdpPostDrawWindow ? S("Post ") : S("Draw ")) +
                       QNWindowDrawCommandKindToString(command->Kind) + QLatin1Char('(') + arguments.join(S(", ")) +
                       QLatin1Char(')');
        // The texture and text part appears when either one has display text, so a text-only
        // command reads "=>  | \"Title\"", with an empty texture slot.
        if (!command->TextureValue.DisplayText().isEmpty() || !command->TextValue.DisplayText().isEmpty())
            line += S(" => ") + command->TextureValue.DisplayText() + S(" | ") + command->TextValue.DisplayText();
        // ResultTarget always comes first, even when it is empty, which is why commands with
        // outputs only read " -> ,w,h" with a leading comma.
        if (!command->ResultTarget.isEmpty() || !command->OutputTargets.isEmpty())
            line += S(" -> ") + (QStringList(command->ResultTarget) + command->OutputTargets).join(QLatin1Char(','));
        QStringList conditions;
        for (const TQNWindowCondition& condition : command->Conditions)
            conditions.append((condition.bNegated ? S("not ") : QString()) + condition.ExpressionText);
        if (!conditions.isEmpty())
            line += S(" if ") + conditions.join(S(" and "));
        lines.append(line);
    }
    return lines;
}

std::unique_ptr<TQNWindowDesignModel> AnalyzeDrawing(TWindowGame& Game, const QString& Declarations,
                                                     const QString& DrawWindow, const QString& Functions = QString(),
                                                     const QString& Defaults = QString(), QString* Script = nullptr)
{
    // Wraps the pieces into a Probe class that extends Window: declarations, then DrawWindow with
    // the given body, then extra functions, then defaultproperties. Script receives the exact text
    // so tests can find where a diagnostic points in it.
    const QString text = S("class Probe extends Window;\n") + Declarations + S("\nevent DrawWindow(GC gc)\n{\n") +
                         DrawWindow + S("\n}\n\n") + Functions + S("\ndefaultproperties\n{\n") + Defaults + S("\n}\n");
    Game.AddClass(S("Probe"), text);
    if (Script)
        *Script = text;
    return Game.Analyze(S("Probe"));
}

} // namespace

TEST(WindowAnalyzerDrawing, CallsOnTheGraphicsContextBecomeCommandsWithTheirArguments)
{
    TWindowGame game;
    // The defaults set bShowBorder true and Tex to Texture'Pkg.Var'; in the expected lines, Width
    // and Height come out as 10.
    auto model = AnalyzeDrawing(game, S("var Texture Tex;\n"),
                                S("gc.SetFont(Font'Pkg.Small');\n"
                                  "gc.DrawIcon(1, 2, Texture'Pkg.Icon');\n"
                                  "gc.DrawTexture(0, 0, Width, Height, 0, 0, Tex);\n"
                                  "gc.DrawTexture(0, 0, Width);\n"
                                  "gc.DrawStretchedTexture(0, 0, 8, 8, 0, 0, 4, 4, Texture'Pkg.Stretch');\n"
                                  "gc.DrawBox(0, 0, 5, 5, 0, 0, 1, Texture'Pkg.Box');\n"
                                  "gc.DrawPattern(0, 0, 5, 5, 0, 0, Texture'Pkg.Pattern');\n"
                                  "gc.DrawText(2, 3, Width - 4, Height, \"Title\");\n"
                                  "if (bShowBorder)\n    GC.drawborders(0, 0, Width, Height);\n"
                                  "canvas.DrawText(0, 0, 1, 1, \"no\");\n"
                                  "DrawText(0, 0, 1, 1, \"no\");"),
                                QString(), S("bShowBorder=True\nTex=Texture'Pkg.Var'"));
    // Only calls on the gc parameter become commands, matched regardless of the receiver's case,
    // so the canvas.DrawText call and the bare DrawText call add nothing. GC.drawborders prints
    // with its kind's own spelling and keeps bShowBorder as its condition. The three-argument
    // DrawTexture gets no texture.
    EXPECT_EQ(
        Commands(Node(*model, QString())),
        QStringList({
            S("Draw SetFont(Font'Pkg.Small')"),
            S("Draw DrawIcon(1, 2, Texture'Pkg.Icon') => Texture'Pkg.Icon' | "),
            S("Draw DrawTexture(0, 0, 10, 10, 0, 0, Texture'Pkg.Var') => Texture'Pkg.Var' | "),
            S("Draw DrawTexture(0, 0, 10)"),
            S("Draw DrawStretchedTexture(0, 0, 8, 8, 0, 0, 4, 4, Texture'Pkg.Stretch') => Texture'Pkg.Stretch' | "),
            S("Draw DrawBox(0, 0, 5, 5, 0, 0, 1, Texture'Pkg.Box') => Texture'Pkg.Box' | "),
            S("Draw DrawPattern(0, 0, 5, 5, 0, 0, Texture'Pkg.Pattern') => Texture'Pkg.Pattern' | "),
            S("Draw DrawText(2, 3, 10 - 4, 10, \"Title\") =>  | \"Title\""),
            S("Draw DrawBorders(0, 0, 10, 10) if bShowBorder"),
        }));
    const TQNWindowDrawCommand& text = *Node(*model, QString()).DrawCommands[7];
    // ArgumentExpressions keep the source text, "Width - 4", while Arguments hold the evaluated
    // values.
    EXPECT_EQ(text.ArgumentExpressions, QStringList({S("2"), S("3"), S("Width - 4"), S("Height"), S("\"Title\"")}));
    ASSERT_NE(text.SourceBinding, nullptr);
    EXPECT_EQ(text.SourceBinding->Description, S("DrawText()"));
    EXPECT_EQ(text.SourceBinding->Kind, wsbkMethodCall);
    const TQNWindowDrawCommand& border = *Node(*model, QString()).DrawCommands[8];
    // The binding's description keeps the call's spelling as written, and ConditionText keeps the
    // parentheses of the if.
    EXPECT_EQ(border.SourceBinding->Description, S("drawborders()"));
    EXPECT_EQ(border.SourceBinding->ConditionText, S("(bShowBorder)"));
    EXPECT_TRUE(Diagnostics(*model).isEmpty());
}

TEST(WindowAnalyzerDrawing, ResultsAndOutputsBindRuntimeValues)
{
    TWindowGame game;
    auto model = AnalyzeDrawing(game, S(""),
                                S("local float w, h, lineHeight;\nlocal int saved;\n"
                                  "gc.GetTextExtent(0, w, h, \"Text\");\n"
                                  "gc.DrawText(w, h, 1, 1, \"A\");\n"
                                  "gc.GetTextExtent(0, w);\n"
                                  "lineHeight = gc.GetFontHeight();\n"
                                  "saved = gc.PushGC();\n"
                                  "gc.DrawText(lineHeight, saved, 1, 1, \"B\");\n"
                                  "gc.PopGC(saved);"));
    // Out arguments become lower-cased output targets. In the two-argument GetTextExtent the
    // missing height slot stays empty (",w,"). A variable assigned from a call shows that call in
    // later arguments: saved prints as "gc.PushGC()" where it is an argument to DrawText.
    EXPECT_EQ(Commands(Node(*model, QString())),
              QStringList({
                  S("Draw GetTextExtent(0, w, h, \"Text\") =>  | \"Text\" -> ,w,h"),
                  S("Draw DrawText(w, h, 1, 1, \"A\") =>  | \"A\""),
                  S("Draw GetTextExtent(0, w) -> ,w,"),
                  S("Draw GetFontHeight() -> lineheight"),
                  S("Draw PushGC() -> saved"),
                  S("Draw DrawText(lineheight, gc.PushGC(), 1, 1, \"B\") =>  | \"B\""),
                  S("Draw PopGC(saved)"),
              }));
    const auto& commands = Node(*model, QString()).DrawCommands;
    // Arguments that name values bound by earlier outputs stay symbolic instead of becoming
    // numbers.
    EXPECT_EQ(commands[0]->Arguments[1].Kind, wpkSymbolic);
    EXPECT_EQ(commands[6]->Arguments[0].Kind, wpkSymbolic);
}

// Output bindings also wrote the member's own name, so measuring into another window's width
// overwrote this window's width in its names.
TEST(WindowAnalyzerDrawing, OutputsIntoAnotherWindowsMembersLeaveTheNodesOwnNames)
{
    TWindowGame game;
    auto model = AnalyzeDrawing(game, S("var Window winA;\n"),
                                S("gc.GetTextExtent(0, winA.width, winA.height, \"S\");\n"
                                  "gc.DrawText(0, 0, width, height, \"after other\");\n"
                                  "gc.GetTextExtent(0, self.width, self.height, \"S\");\n"
                                  "gc.DrawText(0, 0, width, height, \"after self\");\n"
                                  "winA.Width = 3;\nself.Height = 4;\n"
                                  "gc.DrawText(0, 0, width, height, \"after assignments\");"),
                                S("event InitWindow()\n{\n    winA = NewChild(class'Window');\n}\n"));
    // Measuring into winA's members leaves this node's width and height at 10. Measuring through
    // self turns them into symbolic names. Then the assignment to winA.Width changes nothing here,
    // while self.Height = 4 does.
    EXPECT_EQ(Commands(Node(*model, QString())),
              QStringList({
                  S("Draw GetTextExtent(0, winA.width, winA.height, \"S\") =>  | \"S\" -> ,wina.width,wina.height"),
                  S("Draw DrawText(0, 0, 10, 10, \"after other\") =>  | \"after other\""),
                  S("Draw GetTextExtent(0, self.width, self.height, \"S\") =>  | \"S\" -> ,self.width,self.height"),
                  S("Draw DrawText(0, 0, width, height, \"after self\") =>  | \"after self\""),
                  S("Draw DrawText(0, 0, width, 4, \"after assignments\") =>  | \"after assignments\""),
              }));
}

TEST(WindowAnalyzerDrawing, PhasesHelpersAndSuperCallsJoinTheNodesCommands)
{
    TWindowGame game;
    const QString base =
        S("class DrawBase extends Window;\n\nevent DrawWindow(GC gc)\n{\n    gc.DrawText(0, 0, 1, 1, \"base\");\n}\n");
    game.AddClass(S("DrawBase"), base);
    QString script;
    game.AddClass(S("Probe"),
                  script = S("class Probe extends DrawBase;\n\nevent DrawWindow(GC gc)\n{\n"
                             "    local int n;\n    n = 7;\n    Super.DrawWindow(gc);\n"
                             "    DrawLabel(gc, \"one\");\n    self.DrawLabel(gc);\n    Other.DrawLabel(gc);\n"
                             "    Super.Unrelated(gc);\n    gc.DrawText(n, 0, 1, 1, Label);\n}\n\n"
                             "event PostDrawWindow(GC gc)\n{\n    gc.DrawIcon(0, 0, Texture'Pkg.Top');\n}\n\n"
                             "function DrawLabel(GC gc, optional string Label)\n{\n    local int n;\n"
                             "    n = 1;\n    gc.DrawText(n, 0, 1, 1, Label);\n}\n"));
    auto model = game.Analyze(S("Probe"));
    // Super.DrawWindow puts the parent's command first, and the DrawLabel helper is inlined for
    // the bare and self calls. Other.DrawLabel and Super.Unrelated add nothing. The last
    // DrawWindow line sees n as 1, set by the helper, not the 7 set earlier in DrawWindow.
    // PostDrawWindow commands come after all drawing.
    EXPECT_EQ(Commands(Node(*model, QString())),
              QStringList({
                  S("Draw DrawText(0, 0, 1, 1, \"base\") =>  | \"base\""),
                  S("Draw DrawText(1, 0, 1, 1, \"one\") =>  | \"one\""),
                  S("Draw DrawText(1, 0, 1, 1, Label) =>  | Label"),
                  // Drawing keeps no locals of its own: the helper's n is the caller's n.
                  S("Draw DrawText(1, 0, 1, 1, Label) =>  | Label"),
                  S("Post DrawIcon(0, 0, Texture'Pkg.Top') => Texture'Pkg.Top' | "),
              }));
    // An inlined command's binding points at the file it was written in, not at Probe's file.
    EXPECT_TRUE(Node(*model, QString()).DrawCommands[0]->SourceBinding->SourceFileName.endsWith(S("DrawBase.uc")));
    EXPECT_TRUE(Diagnostics(*model).isEmpty());

    // A child that inherits its drawing records the parent's commands.
    game.AddClass(S("Holder"),
                  S("class Holder extends Window;\nevent InitWindow()\n{\n    NewChild(class'DrawBase');\n}\n"));
    auto holder = game.Analyze(S("Holder"));
    // Holder's own node draws nothing; the child created from DrawBase holds DrawBase's command
    // under its class name.
    EXPECT_TRUE(Node(*holder, QString()).DrawCommands.empty());
    EXPECT_EQ(Commands(Node(*holder, S("DrawBase"))),
              QStringList({S("Draw DrawText(0, 0, 1, 1, \"base\") =>  | \"base\"")}));
}

TEST(WindowAnalyzerDrawing, LoopsConditionsAndFlowInDrawing)
{
    TWindowGame game;
    QString script;
    auto model = AnalyzeDrawing(game, S(""),
                                S("local int i;\nfor (i = 0; i < 3; i++)\n    gc.DrawText(i, 0, 1, 1, \"row\");\n"
                                  "while (Items > 0)\n    gc.DrawText(0, 0, 1, 1, \"never\");\n"
                                  "if (bRuntime)\n    gc.DrawText(0, 0, 1, 1, \"maybe\");\n"
                                  "while (true)\n{\n    gc.ClearZ();\n    if (i == 3)\n        break;\n}\n"
                                  "return;\ngc.DrawText(0, 0, 1, 1, \"after return\");"),
                                QString(), QString(), &script);
    // The for loop is unrolled three times: the first row prints 0 and later rows print i. The
    // unknown while and if conditions are skipped. while (true) runs its body once, because i is
    // already 3 when it reaches the break test. Nothing after return is drawn.
    EXPECT_EQ(Commands(Node(*model, QString())),
              QStringList({S("Draw DrawText(0, 0, 1, 1, \"row\") =>  | \"row\""),
                           S("Draw DrawText(i, 0, 1, 1, \"row\") =>  | \"row\""),
                           S("Draw DrawText(i, 0, 1, 1, \"row\") =>  | \"row\""), S("Draw ClearZ()")}));
    // The second row's argument still prints as i but carries the number 1 for that pass.
    EXPECT_EQ(Node(*model, QString()).DrawCommands[1]->Arguments[0].NumberValue, 1);
    // Each skipped construct yields an Information diagnostic naming the condition text. The
    // loop's diagnostic points at its condition, and the branch's diagnostic points at the
    // statement it skipped.
    EXPECT_EQ(
        Diagnostics(*model),
        QStringList({DiagnosticAt("Information",
                                  S("Window Inspector skipped runtime-dependent draw loop; condition could not be "
                                    "evaluated from script and default properties: Items > 0"),
                                  script, S("(Items")),
                     DiagnosticAt("Information",
                                  S("Window Inspector skipped runtime-dependent branch; condition could not be "
                                    "evaluated from script and default properties: bRuntime"),
                                  script, S("gc.DrawText(0, 0, 1, 1, \"maybe\")"))}));
}

TEST(WindowAnalyzerDrawing, DrawProblemsAreReportedWithTheirTexts)
{
    TWindowGame game;
    QString script;
    auto model = AnalyzeDrawing(game, S(""), S("while (true)\n    gc.ClearZ();\nDrawAgain(gc);\nSuper.DrawWindow(gc);"),
                                S("function DrawAgain(GC gc)\n{\n    DrawAgain(gc);\n}\n"), QString(), &script);
    const QStringList diagnostics = Diagnostics(*model);
    // The loop without a break hits the iteration limit. DrawAgain calling itself is stopped, with
    // the warning placed on its declaration. Super.DrawWindow finds nothing indexed above Window.
    EXPECT_EQ(
        diagnostics,
        QStringList({DiagnosticAt("Warning", S("Draw loop iteration limit was reached: true"), script, S("(true)")),
                     DiagnosticAt("Warning", S("Recursive DrawWindow() call was stopped: Probe.DrawAgain"), script,
                                  S("DrawAgain(GC gc)")),
                     DiagnosticAt("Information", S("Super.DrawWindow() has no indexed implementation."), script,
                                  S("DrawWindow(gc);"))}));
    // The endless loop leaves exactly 1024 ClearZ commands, the count at which the limit stops it.
    EXPECT_EQ(Node(*model, QString()).DrawCommands.size(), 1024u);
}
