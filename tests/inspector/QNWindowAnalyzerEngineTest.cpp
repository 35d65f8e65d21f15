// Keys, references, evaluation, class defaults and NewChild() children, through whole analyses.
#include "WindowGame.h"

namespace {

// A window class whose InitWindow holds the given statements and whose class body the given
// declarations; analysed as "Probe".
std::unique_ptr<TQNWindowDesignModel> AnalyzeProbe(TWindowGame& Game, const QString& Declarations,
                                                   const QString& InitWindow, const QString& Defaults = QString(),
                                                   QString* Script = nullptr)
{
    // The script is laid out as header, declarations, an InitWindow holding the statements, then a
    // defaultproperties block; an empty Defaults still yields an empty block, so every probe has
    // the same shape.
    const QString text = QStringLiteral("class Probe extends Window;\n\n") + Declarations +
                         QStringLiteral("\nevent InitWindow()\n{\n") + InitWindow + QStringLiteral("\n}\n") +
                         QStringLiteral("\ndefaultproperties\n{\n") + Defaults + QStringLiteral("\n}\n");
    // The loops below register Probe again for each case on one TWindowGame and expect each case's
    // own result, so the latest text registered under the name is the one analysed.
    Game.AddClass(QStringLiteral("Probe"), text);
    // Only callers that must locate diagnostics in the analysed text pass Script; it receives
    // exactly the text that was registered.
    if (Script)
        *Script = text;
    // The caller owns the returned model and reads nodes and properties from it after this
    // function returns.
    return Game.Analyze(QStringLiteral("Probe"));
}

} // namespace

TEST(WindowAnalyzerEngine, BracketIndexesBecomeTheirEvaluatedIntegers)
{
    struct Case {
        const char* Statements;
        const char* Property;
    };
    // Worked cases: with i = 2 the index i + 1 folds to 3; j has no value, so its index stays as
    // written with spaces removed and lower-cased. 2.7 and -1.5 become 2 and -1, truncating toward
    // zero rather than flooring. Count has the default 3, so Count - 1 gives 2. Count * 100000 *
    // 100000 is 3e10, past 32 bits, so like the large literal it stays as written.
    const Case cases[] = {
        {"i = 2; Items[ i + 1 ] = 5;", "items[3]"},
        {"Items[ j + 1 ] = 5;", "items[j+1]"},
        {"Items[2.7] = 5;", "items[2]"},
        {"Items[-1.5] = 5;", "items[-1]"},
        {"Items[ Count - 1 ] = 5;", "items[2]"},
        // No 32-bit integer part: the index stays as written rather than wrapping.
        {"Items[3000000000.0] = 5;", "items[3000000000.0]"},
        {"Items[Count * 100000 * 100000] = 5;", "items[count*100000*100000]"},
    };
    TWindowGame game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Statements);
        // Items is declared with ten elements and Count gets its value only from the defaults
        // line, so every index expression is evaluated against Count = 3.
        auto model = AnalyzeProbe(game, S("var int Items[10];\nvar int Count;\n"), S(c.Statements), S("Count=3"));
        // The empty path names the analysed class's own node; the property key is the lower-cased
        // array name followed by the bracketed index, and every case stores the known value 5.
        EXPECT_EQ(KindAndText(Node(*model, QString()), S(c.Property)), S("Known 5"));
    }
}

TEST(WindowAnalyzerEngine, ReceiversResolveThroughCastsAndMemberPrefixes)
{
    struct Case {
        const char* Statement;
        const char* ChangedNode; // path of the node whose x becomes 7; "-" for none
    };
    // An empty ChangedNode means the class's own node moves, so both an unqualified call and an
    // explicit Self receiver reach it; a Window cast or a member reached through winOther still
    // lands on winother; a None cast, an unassigned variable or an unknown name moves nothing.
    const Case cases[] = {
        {"SetPos(7, 1);", ""},
        {"Self.SetPos(7, 1);", ""},
        {"winOther.SetPos(7, 1);", "winother"},
        {"Window(winOther).SetPos(7, 1);", "winother"},
        {"winOther.Header.SetPos(7, 1);", "winother"},
        {"Window(None).SetPos(7, 1);", "-"},
        {"winEmpty.SetPos(7, 1);", "-"},
        {"Unknown.SetPos(7, 1);", "-"},
    };
    TWindowGame game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Statement);
        // winOther is given a child before each statement so that it names a node, while winEmpty
        // is declared but never assigned.
        auto model = AnalyzeProbe(game, S("var Window winOther;\nvar Window winEmpty;\n"),
                                  S("winOther = NewChild(class'Window');\n") + S(c.Statement));
        const QString changed = S(c.ChangedNode);
        // x starts at 0 on both nodes; exactly one of them, or neither, ends at 7.
        EXPECT_EQ(Prop(Node(*model, QString()), S("x")), changed.isEmpty() ? S("7") : S("0"));
        EXPECT_EQ(Prop(Node(*model, S("winother")), S("x")), changed == S("winother") ? S("7") : S("0"));
    }
}

TEST(WindowAnalyzerEngine, ExpressionsReachDynamicLoadsDefaultsArrayCountsAndEnumTags)
{
    TWindowGame game;
    // OtherBase's Size default refers to Depth, and Other overrides only Depth, which the
    // othersize check below relies on.
    game.AddClass(S("OtherBase"), S("class OtherBase extends Window;\nvar string Title;\ndefaultproperties\n{\n"
                                    "    Title=\"Base title\"\n    Size=Depth * 2\n    Depth=1\n}\n"));
    game.AddClass(S("Other"), S("class Other extends OtherBase;\ndefaultproperties\n{\n    Depth=4\n}\n"));
    auto model = AnalyzeProbe(game,
                              S("const MAXN = 5;\nenum EMode\n{\n    MODE_Off,\n    MODE_Fast\n};\n"
                                "var string Items[10];\nvar string Names[MAXN];\nvar string Loose[2];\n"
                                "var string Path;\nvar string Title;\n"),
                              S("SetBackground(Texture(DynamicLoadObject(\"Pkg.Tex\", class'Texture')));\n"
                                "FontA = DynamicLoadObject( \"Pkg.Font\" , class'Font' );\n"
                                "FromVariable = DynamicLoadObject(Path, class'Texture');\n"
                                "NotResource = DynamicLoadObject(\"Pkg.Snd\", class'Sound');\n"
                                "OtherTitle = class'Other'.default.Title;\n"
                                "OtherSize = class'Pkg.Other'.default.Size;\n"
                                "OwnTitle = default.Title;\n"
                                "ItemCount = ArrayCount(Items);\n"
                                "NameCount = ArrayCount(Names);\n"
                                "UnknownCount = ArrayCount(Missing);\n"
                                "Mode = MODE_Fast;\n"),
                              S("Title=\"Own\"\nNames(0)=\"a\"\nNames(4)=\"e\""));
    const TQNWindowDesignNode& self = Node(*model, QString());
    // A Texture cast of DynamicLoadObject with a literal name and the Texture class becomes a
    // known reference in Class'Name' form, and SetBackground stores it under background.
    EXPECT_EQ(KindAndText(self, S("background")), S("Known Texture'Pkg.Tex'"));
    EXPECT_EQ(KindAndText(self, S("fonta")), S("Known Font'Pkg.Font'"));
    // With a variable name, or with the Sound class, the call stays symbolic; its text keeps the
    // arguments but loses the spaces around them.
    EXPECT_EQ(KindAndText(self, S("fromvariable")), S("Symbolic DynamicLoadObject(Path,class'Texture')"));
    EXPECT_EQ(KindAndText(self, S("notresource")), S("Symbolic DynamicLoadObject(\"Pkg.Snd\",class'Sound')"));
    // Other sets no Title, so the lookup climbs to OtherBase's default.
    EXPECT_EQ(KindAndText(self, S("othertitle")), S("Known \"Base title\""));
    // Depth is Other's own default: the default is read with Other as the class.
    EXPECT_EQ(KindAndText(self, S("othersize")), S("Known 4 * 2"));
    // default.Title reads Probe's own defaults line, "Own", not any value assigned during
    // InitWindow.
    EXPECT_EQ(KindAndText(self, S("owntitle")), S("Known \"Own\""));
    // The display text keeps the call as written while NumberValue carries the declared size, 10.
    EXPECT_EQ(KindAndText(self, S("itemcount")), S("Known ArrayCount(Items)"));
    EXPECT_EQ(self.GetProperty(S("itemcount")).NumberValue, 10);
    // Names is sized by the constant MAXN, so its count resolves to 5; the defaults for indexes 0
    // and 4 fall inside that size.
    EXPECT_EQ(self.GetProperty(S("namecount")).NumberValue, 5);
    // Missing is no declared array, so its count stays symbolic.
    EXPECT_EQ(KindAndText(self, S("unknowncount")), S("Symbolic ArrayCount(Missing)"));
    // An enum tag keeps its name as text rather than becoming a number.
    EXPECT_EQ(KindAndText(self, S("mode")), S("Known MODE_Fast"));
}

TEST(WindowAnalyzerEngine, SelfReferringDefaultsStayUnknownWhereTheyRepeat)
{
    TWindowGame game;
    // A's default refers to B and B's back to A, so following the defaults never reaches a
    // literal.
    auto model = AnalyzeProbe(game, S(""), S("Total = A + 1;"), S("A=B\nB=A"));
    const TQNWindowDesignNode& self = Node(*model, QString());
    // B's default refers back to A: that repetition is unknown, so nothing folds.
    EXPECT_EQ(self.GetProperty(S("a")).Kind, wpkSymbolic);
    // Total depends on A, so it stays symbolic as well.
    EXPECT_EQ(self.GetProperty(S("total")).Kind, wpkSymbolic);
}

TEST(WindowAnalyzerEngine, InstanceVariablesStartWithTheValueOfTheirType)
{
    TWindowGame game;
    // The enum and struct are declared in another class and named with that class as qualifier, so
    // their lookup goes through Types.
    game.AddClass(S("Types"), S("class Types extends Object;\nenum ELevel\n{\n    LEVEL_Low\n};\nstruct Pair\n{\n"
                                "    var int A;\n};\n"));
    auto model = AnalyzeProbe(game,
                              S("var bool bFlag;\nvar() config float Scale;\nvar localized string Label;\n"
                                "var Color Tint;\nvar vector Offset;\nvar rotator Turn;\nvar class<Window> Kind;\n"
                                "var ButtonWindow btnOK;\nvar Types.ELevel Level;\nvar Types TypesRef;\n"
                                "var Types.Pair Both;\nvar Texture Tex;\nvar Mystery Unknown;\n"
                                "struct Local\n{\n    var int Member;\n};\n"),
                              S(""));
    const TQNWindowDesignNode& self = Node(*model, QString());
    // Each declared type starts at its zero value: False, 0, an empty string, zeroed Color, vector
    // and rotator components, None for class and object references, and 0 for the qualified enum;
    // config and localized change nothing. A qualified struct, an unknown type and a member of a
    // struct declared in Probe get no starting value.
    const std::pair<const char*, const char*> expected[] = {
        {"bflag", "Known False"},
        {"scale", "Known 0"},
        {"label", "Known "},
        {"tint", "Known (R=0,G=0,B=0,A=0)"},
        {"offset", "Known (X=0,Y=0,Z=0)"},
        {"turn", "Known (Pitch=0,Yaw=0,Roll=0)"},
        {"kind", "Known None"},
        {"btnok", "Known None"},
        {"level", "Known 0"},
        {"typesref", "Known None"},
        {"both", "<unset>"},
        {"tex", "Known None"},
        {"unknown", "<unset>"},
        {"member", "<unset>"},
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(KindAndText(self, S(name)), S(value));
    }
    // The window-typed variable is a window variable that holds no window.
    EXPECT_EQ(History(self, S("btnok")), QStringList({S("None")}));
}

TEST(WindowAnalyzerEngine, DefaultsLinesWriteElementsStructMembersAndHistory)
{
    TWindowGame game;
    // BaseProbe sets Items(1) and a full Tint; Probe's defaults are applied after its parent's,
    // override both, and write Tint's blue component from Items(1).
    game.AddClass(S("BaseProbe"), S("class BaseProbe extends Window;\nvar int Items[4];\nvar Color Tint;\n"
                                    "defaultproperties\n{\n    Items(1)=5\n    Tint=(R=255,G=0,B=0)\n}\n"));
    game.AddClass(S("Probe"), S("class Probe extends BaseProbe;\ndefaultproperties\n{\n    Items(1)=6\n"
                                "    Tint=(R=1,G=(2),B=Items(1))\n}\n"));
    auto model = game.Analyze(S("Probe"));
    const TQNWindowDesignNode& self = Node(*model, QString());
    // The history lists the parent's defaults line before the subclass's, each tagged with the
    // array name rather than the index.
    EXPECT_EQ(History(self, S("items[1]")),
              QStringList({S("5 [defaultproperties Items]"), S("6 [defaultproperties Items]")}));
    // A struct literal records one history entry per member, under the member's lower-cased key.
    EXPECT_EQ(History(self, S("tint.r")),
              QStringList({S("255 [defaultproperties Tint.r]"), S("1 [defaultproperties Tint.r]")}));
    // The whole struct keeps the latest literal as written, while the member G reads the
    // parenthesised (2) as the number 2.
    EXPECT_EQ(Prop(self, S("tint")), S("(R=1,G=(2),B=Items(1))"));
    EXPECT_EQ(Prop(self, S("tint.g")), S("2"));
    const TQNWindowSourceBinding* binding = self.GetPropertyBinding(S("items[1]"));
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->Kind, wsbkDefaultProperty);
    // BaseProbe.uc also ends with Probe.uc, so the line decides: Items(1)=6 is the fourth line of
    // Probe's script, whereas BaseProbe's Items(1)=5 is its sixth.
    EXPECT_TRUE(binding->SourceFileName.endsWith(S("Probe.uc")));
    EXPECT_EQ(binding->Line, 4);
}

TEST(WindowAnalyzerEngine, NewChildNamesChildrenByKeyOrClassAndKeepsThemUnique)
{
    TWindowGame game;
    game.AddClass(S("Thing"), S("class Thing extends Window;\n"));
    // Three unassigned calls name their children from the class as written, with the package
    // stripped; one child is named after the instance variable it is assigned to, one is created
    // inside that child, and one is assigned to an undeclared name.
    auto model = AnalyzeProbe(game, S("var Window winA;\n"),
                              S("NewChild(class'Pkg.Thing');\nNewChild(class'Thing');\nNewChild(class'thing');\n"
                                "winA = NewChild(class'Thing');\nwinA.NewChild(class'Window');\n"
                                "Local = NewChild(class'Window');\n"));
    const TQNWindowDesignNode& self = Node(*model, QString());
    // Names compare without case; a name is made from the class as the call writes it.
    EXPECT_EQ(ChildNames(self), QStringList({S("Thing"), S("Thing#2"), S("thing#3"), S("wina"), S("local")}));
    // winA.NewChild creates its child under winA's node, named from the class.
    EXPECT_EQ(ChildNames(Node(*model, S("wina"))), QStringList({S("Window")}));
    // A child assigned to an instance variable is recorded there; one assigned elsewhere is not.
    EXPECT_EQ(History(self, S("wina")), QStringList({S("None"), S("wina [wina child reference]")}));
    EXPECT_EQ(Prop(self, S("local")), S("<unset>"));
    // Assigning a child to an undeclared name raises no diagnostic.
    EXPECT_TRUE(Diagnostics(*model).isEmpty());
}

TEST(WindowAnalyzerEngine, NewChildVisibilityOverridesTheChildsInitialisation)
{
    TWindowGame game;
    game.AddClass(S("Shown"), S("class Shown extends Window;\nevent InitWindow()\n{\n    Show();\n}\n"));
    auto model =
        AnalyzeProbe(game, S("var Window winA, winB, winC, winD;\n"),
                     S("winA = NewChild(class'Shown', False);\nwinB = NewChild(class'Shown');\n"
                       "winC = NewChild(class'Window', bUnknown);\nwinD = NewChild(class'Window', 1 == 1);\n"));
    // Shown's own InitWindow calls Show(), but the False argument is applied after it, so the last
    // history entry hides the window again.
    EXPECT_EQ(History(Node(*model, S("wina")), S("bIsVisible")),
              QStringList({S("False"), S("True [Show()]"), S("False [NewChild visibility]")}));
    // Without a visibility argument the child's own Show() stands.
    EXPECT_EQ(KindAndText(Node(*model, S("winb")), S("bIsVisible")), S("Known True"));
    // An unknown visibility argument is stored symbolically with its text as written; even 1 == 1
    // is not folded here.
    EXPECT_EQ(KindAndText(Node(*model, S("winc")), S("bIsVisible")), S("Symbolic bUnknown"));
    EXPECT_EQ(KindAndText(Node(*model, S("wind")), S("bIsVisible")), S("Symbolic 1 == 1"));
}

TEST(WindowAnalyzerEngine, NewChildProblemsAreReportedAtTheCall)
{
    TWindowGame game;
    // NotAWindow extends Object yet defines an InitWindow that assigns x, so running it would show
    // on the node.
    game.AddClass(S("NotAWindow"), S("class NotAWindow extends Object;\nfunction InitWindow()\n{\n    x = 1;\n}\n"));
    QString script;
    // The calls cover no argument, a runtime class inside a three-pass loop, a receiver holding
    // None, a non-window class, a class held in a variable whose default is class'Window', and an
    // unindexed class.
    auto model = AnalyzeProbe(game, S("var Window winEmpty;\nvar class<Window> KnownClass;\n"),
                              S("NewChild();\n"
                                "for (i = 0; i < 3; i++)\n    NewChild(SomeVar);\n"
                                "winEmpty.NewChild(class'Window');\n"
                                "NewChild(class'NotAWindow');\n"
                                "NewChild(KnownClass);\n"
                                "NewChild(class'Missing');\n"),
                              S("KnownClass=class'Window'"), &script);
    // Five diagnostics in call order: the loop's call is reported once though reached three times,
    // and NewChild(KnownClass) reports nothing because its default resolves it to Window.
    EXPECT_EQ(
        Diagnostics(*model),
        QStringList({
            DiagnosticAt("Warning", S("NewChild() has no recognizable class argument."), script, S("NewChild();")),
            DiagnosticAt("Information",
                         S("Window Inspector skipped NewChild() because its class expression is available only "
                           "at runtime: SomeVar"),
                         script, S("NewChild(SomeVar)")),
            DiagnosticAt("Information",
                         S("Window Inspector skipped NewChild() because receiver \"winempty\" is not available "
                           "during static analysis."),
                         script, S("NewChild(class'Window')")),
            DiagnosticAt("Warning", S("NewChild class is not indexed as a Window descendant: NotAWindow"), script,
                         S("NewChild(class'NotAWindow')")),
            DiagnosticAt("Warning", S("NewChild class is not indexed as a Window descendant: Missing"), script,
                         S("NewChild(class'Missing')")),
        }));
    const TQNWindowDesignNode& self = Node(*model, QString());
    // Children exist only for the calls whose class has a name, including the non-window and
    // unindexed ones; the Window child comes from KnownClass.
    EXPECT_EQ(ChildNames(self), QStringList({S("NotAWindow"), S("Window"), S("Missing")}));
    // The non-window child keeps its defaults: its InitWindow does not run.
    EXPECT_EQ(Prop(Node(*model, S("NotAWindow")), S("x")), S("0"));
    // Compare the four-entry Panel trace below, which ends with the child's own InitWindow.
    EXPECT_TRUE(Trace(Node(*model, S("NotAWindow"))).size() == 2);
}

TEST(WindowAnalyzerEngine, CreationTraceListsTheFunctionsThatRanDownToTheChildsInitWindow)
{
    TWindowGame game;
    game.AddClass(S("Panel"), S("class Panel extends Window;\nevent InitWindow()\n{\n}\n"));
    // bBuild is True, so the first branch runs, and bHidden is False, so CreateControls makes one
    // Panel.
    game.AddClass(S("Probe"),
                  S("class Probe extends Window;\n\nevent InitWindow()\n{\n    if (bBuild)\n"
                    "        CreateControls();\n    else\n        CreateControls();\n}\n\n"
                    "function CreateControls()\n{\n    if (!bHidden)\n        NewChild(class'Panel');\n}\n\n"
                    "defaultproperties\n{\n    bBuild=True\n    bHidden=False\n}\n"));
    auto model = game.Analyze(S("Probe"));
    const TQNWindowDesignNode& root = Node(*model, QString());
    // The root's trace starts at its class declaration and ends at the InitWindow that ran for it.
    EXPECT_EQ(Trace(root), QStringList({S("class Probe"), S("Probe.InitWindow()")}));
    const TQNWindowDesignNode& panel = Node(*model, S("Panel"));
    // A child's trace continues the creator's path through each function that ran, then the
    // NewChild call, then the child's own InitWindow.
    EXPECT_EQ(Trace(panel), QStringList({S("Probe.InitWindow()"), S("Probe.CreateControls()"), S("NewChild(Panel)"),
                                         S("Panel.InitWindow()")}));
    // Only the condition directly guarding the NewChild call is kept, not the bBuild test above
    // it; its text has a space after the operator, and the creation binding shows it in
    // parentheses.
    ASSERT_EQ(panel.Conditions.size(), 1u);
    EXPECT_EQ(panel.Conditions[0].ExpressionText, S("! bHidden"));
    ASSERT_GE(panel.Bindings.size(), 2u);
    // The creation binding comes first and the child's class declaration second.
    EXPECT_EQ(panel.Bindings[0]->Kind, wsbkCreation);
    EXPECT_EQ(panel.Bindings[0]->ConditionText, S("(! bHidden)"));
    EXPECT_EQ(panel.Bindings[1]->Kind, wsbkClassDeclaration);
    EXPECT_EQ(panel.Bindings[1]->Description, S("class Panel"));
}

// A class that creates a child of its own class would recurse for ever: every child is a new
// node, so no call repeats.
TEST(WindowAnalyzerEngine, SelfCreatingClassesStopAtTheNestingLimitOncePerPlace)
{
    TWindowGame game;
    const QString script = S("class Nest extends Window;\nevent InitWindow()\n{\n    NewChild(class'Nest');\n}\n");
    game.AddClass(S("Nest"), script);
    auto model = game.Analyze(S("Nest"));
    // Each level creates one more Nest, so the nodes are the root plus one per allowed nesting
    // level, and the single NewChild place is reported once.
    EXPECT_EQ(model->Nodes.size(), std::size_t(TQNWindowDesignAnalyzer::MaxChildNestingDepth + 1));
    EXPECT_EQ(Diagnostics(*model),
              QStringList({DiagnosticAt("Warning",
                                        S("NewChild() was stopped because children nest deeper than 32 levels: Nest"),
                                        script, S("NewChild("))}));
}

TEST(WindowAnalyzerEngine, SelfCreatingClassesWithSeveralChildrenStopAtTheControlLimit)
{
    TWindowGame game;
    // Two calls per level double the nodes at every level, so the cap of 10000 controls is reached
    // long before the nesting limit.
    const QString script = S(
        "class Fan extends Window;\nevent InitWindow()\n{\n    NewChild(class'Fan');\n    NewChild(class'Fan');\n}\n");
    game.AddClass(S("Fan"), script);
    auto model = game.Analyze(S("Fan"));
    EXPECT_EQ(model->Nodes.size(), std::size_t(TQNWindowDesignAnalyzer::MaxNodesPerAnalysis));
    const QStringList diagnostics = Diagnostics(*model);
    EXPECT_TRUE(diagnostics.contains(DiagnosticAt(
        "Warning", S("NewChild() was stopped because the analysis reached its limit of 10000 controls: Fan"), script,
        S("NewChild("), 1)));
    // At most four diagnostics in all, however often the two places are reached.
    EXPECT_LE(diagnostics.size(), 4);
}

TEST(WindowAnalyzerEngine, AClassThatIsNoWindowGivesOneErrorAndNoNodes)
{
    TWindowGame game;
    game.AddClass(S("Plain"), S("class Plain extends Object;\n"));
    // Analysing a non-window still returns a model carrying the class name, no nodes, a null Root
    // and one error.
    auto model = game.Analyze(S("Plain"));
    EXPECT_EQ(model->ClassName, S("Plain"));
    EXPECT_TRUE(model->Nodes.empty());
    EXPECT_EQ(model->Root, nullptr);
    EXPECT_EQ(Diagnostics(*model),
              QStringList({S("Error: The selected class is not a descendant of Extension.Window: Plain")}));
    // Window itself counts, as does a qualified name of it.
    EXPECT_TRUE(game.Analyzer().IsWindowClass(S("Window")));
    EXPECT_TRUE(game.Analyzer().IsWindowClass(S("Extension.Window")));
    // Names compare without case, so a lower-cased descendant name counts.
    EXPECT_TRUE(game.Analyzer().IsWindowClass(S("checkboxwindow")));
    // An unrelated class, a file path and an empty name are all refused.
    EXPECT_FALSE(game.Analyzer().IsWindowClass(S("GC")));
    EXPECT_FALSE(game.Analyzer().IsWindowClass(S("../Extension/Classes/Window")));
    EXPECT_FALSE(game.Analyzer().IsWindowClass(QString()));
}
