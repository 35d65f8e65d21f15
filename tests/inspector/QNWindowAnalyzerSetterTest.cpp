// The engine's native setters, one row per family and every special entry.
#include "WindowGame.h"

namespace {

// What the statements write on the node at the path, in order: the assignments an analysis
// of a Probe (extending the base class) with those statements in InitWindow has beyond one
// without them. Each write shows " [description]" when it has a binding.
QStringList SetterWrites(TWindowGame& Game, const QString& BaseClass, const QString& Statements,
                         const QString& Path = QString(), QStringList* DiagnosticTexts = nullptr)
{
    // Every Probe declares the same windows, so the node named by Path exists in both analyses;
    // winNone is declared but never given a window.
    const QString declarations = S("var Window winA, winB, winC, winNone;\nvar ButtonWindow MyButton;\n");
    // The children are created before the statements, so their writes fall in the part both
    // analyses share.
    const QString creations =
        S("winA = NewChild(class'Window');\nwinB = NewChild(class'Window');\n"
          "winC = NewChild(class'Window');\nMyButton = ButtonWindow(NewChild(class'ButtonWindow'));\n");
    // Each call replaces the class Probe and analyses it again. DiagnosticTexts is overwritten
    // every time, so after return it holds the diagnostics of the run with the statements. Passing
    // true asks Assignments for the bracketed bindings.
    const auto analyze = [&](const QString& Body) {
        Game.AddClass(S("Probe"), S("class Probe extends ") + BaseClass + S(";\n") + declarations +
                                      S("event InitWindow()\n{\n") + creations + Body + S("\n}\n"));
        auto model = Game.Analyze(S("Probe"));
        if (DiagnosticTexts)
            *DiagnosticTexts = Diagnostics(*model);
        return Assignments(Node(*model, Path), true);
    };
    // The baseline with an empty body must be a prefix of the run with the statements, so the tail
    // is what the statements wrote: with 4 writes before and 10 after, the last 6 are returned.
    const QStringList before = analyze(QString());
    const QStringList after = analyze(Statements);
    // A failed prefix check is recorded, but the tail is still returned, so the caller's
    // comparison reports as well.
    EXPECT_EQ(after.mid(0, before.size()), before);
    return after.mid(before.size());
}

// Turns the literals into a QStringList; an empty brace list gives the empty list expected when
// nothing is written.
QStringList Writes(std::initializer_list<const char*> Entries)
{
    QStringList list;
    for (const char* entry : Entries)
        list.append(S(entry));
    return list;
}

} // namespace

// The table holds exactly 133 names, and the spot checks look them up in lower case.
TEST(WindowAnalyzerSetters, TheTablesKnow133Methods)
{
    const QStringList names = TQNWindowDesignAnalyzer::NativeSetterMethodNames();
    EXPECT_EQ(names.size(), 133);
    for (const char* name : {"setpos", "enablescrolling", "settexturelayout", "raise", "autohidescrollbars"})
        EXPECT_TRUE(names.contains(S(name))) << name;
}

// Method names match in any case (SETPOS, show, enablewindow). Only values taken from arguments
// carry a binding. Defaults and derived writes, such as the alignments after SetPos or vmargin0=0
// after SetWindowAlignments, carry none. A symbolic argument such as bFlag is written as its text.
TEST(WindowAnalyzerSetters, EachFamilyWritesItsProperties)
{
    TWindowGame game;
    struct Case {
        const char* Statements;
        QStringList Expected;
    };
    // Hide(True) writes False, and PressButton(False) writes True. Without arguments, SETPOS still
    // writes its alignments, while SetText and SetLines write nothing. The last case writes
    // nothing at all: Foo is no known window, winNone holds none, and neither Raise nor NotASetter
    // writes a property here.
    const Case cases[] = {
        {"SetPos(10, 20);", Writes({"x=10 [SetPos()]", "hmargin0=10 [SetPos()]", "y=20 [SetPos()]",
                                    "vmargin0=20 [SetPos()]", "winhalign=HALIGN_Left", "winvalign=VALIGN_Top"})},
        {"SETPOS();", Writes({"winhalign=HALIGN_Left", "winvalign=VALIGN_Top"})},
        {"SetConfiguration(1, 2, 3);",
         Writes({"x=1 [SetConfiguration()]", "hmargin0=1 [SetConfiguration()]", "y=2 [SetConfiguration()]",
                 "vmargin0=2 [SetConfiguration()]", "width=3 [SetConfiguration()]",
                 "hardcodedwidth=3 [SetConfiguration()]", "winhalign=HALIGN_Left", "winvalign=VALIGN_Top"})},
        {"SetSize(30);", Writes({"width=30 [SetSize()]", "hardcodedwidth=30 [SetSize()]"})},
        {"ResetSize();", Writes({"hardcodedwidth=-1", "hardcodedheight=-1"})},
        {"SetWindowAlignments(HALIGN_Right, VALIGN_Bottom, 5);",
         Writes({"winhalign=HALIGN_Right [SetWindowAlignments()]", "winvalign=VALIGN_Bottom [SetWindowAlignments()]",
                 "hmargin0=5 [SetWindowAlignments()]", "vmargin0=0", "hmargin1=5", "vmargin1=0"})},
        {"Show();", Writes({"bisvisible=True [Show()]"})},
        {"Show(True);", Writes({"bisvisible=True [Show()]"})},
        {"show(bFlag);", Writes({"bisvisible=bFlag [Show()]"})},
        {"Hide(True);", Writes({"bisvisible=False [Hide()]"})},
        {"EnableWindow(False);", Writes({"bissensitive=False [EnableWindow()]"})},
        {"enablewindow(bMaybe);", Writes({"bissensitive=bMaybe [EnableWindow()]"})},
        {"DisableWindow();", Writes({"bissensitive=False [DisableWindow()]"})},
        {"SetFont(Font'Pkg.F');", Writes({"font=Font'Pkg.F' [SetFont()]", "normalfont=Font'Pkg.F' [SetFont()]",
                                          "boldfont=Font'Pkg.F' [SetFont()]"})},
        {"EnableTranslucentText();", Writes({"btexttranslucent=True [EnableTranslucentText()]"})},
        {"SetText(\"Hi\");", Writes({"text=\"Hi\" [SetText()]", "bnativetextrenderer=True [SetText()]"})},
        {"SetText();", Writes({})},
        {"SetLines(3);", Writes({"minlines=3 [SetLines()]", "maxlines=3 [SetLines()]"})},
        {"SetLines();", Writes({})},
        {"ResetMinWidth();", Writes({"minwidth=0"})},
        {"SetDirections(HDIR_RightToLeft);", Writes({"hdirection=HDIR_RightToLeft [SetDirections()]"})},
        {"SetBorderMargins(1);", Writes({"childleftmargin=1 [SetBorderMargins()]", "childrightmargin=0",
                                         "childtopmargin=0", "childbottommargin=0"})},
        {"SetBorders(T0, T1, T2, T3, T4, T5, T6, T7, T8);",
         Writes({"bordertopleft=T0 [SetBorders()]", "bordertopright=T1 [SetBorders()]",
                 "borderbottomleft=T2 [SetBorders()]", "borderbottomright=T3 [SetBorders()]",
                 "borderleft=T4 [SetBorders()]", "borderright=T5 [SetBorders()]", "bordertop=T6 [SetBorders()]",
                 "borderbottom=T7 [SetBorders()]", "center=T8 [SetBorders()]"})},
        {"ForceChildSize();",
         Writes({"bforcechildwidth=True [ForceChildSize()]", "bforcechildheight=True [ForceChildSize()]"})},
        {"ResetUnitSize();", Writes({"prefhunits=-1", "prefvunits=-1"})},
        {"SetMarginSpacing();", Writes({"spacing=0"})},
        {"StretchValueField();", Writes({"bstretchvaluefield=True [StretchValueField()]"})},
        {"SetScaleTexture(Texture'Pkg.S', 4);",
         Writes({"scaletexture=Texture'Pkg.S' [SetScaleTexture()]", "scalewidth=4 [SetScaleTexture()]", "scaleheight=0",
                 "startoffset=0", "endoffset=0"})},
        {"SetTickTexture(T);",
         Writes({"ticktexture=T [SetTickTexture()]", "bdrawendticks=True", "tickwidth=0", "tickheight=0"})},
        {"SetScaleBorder();", Writes({"scalebordersize=0", "scalebordercolor=(R=255,G=255,B=255,A=255)"})},
        {"SetValueRange(1, 9);", Writes({"fromvalue=1 [SetValueRange()]", "tovalue=9 [SetValueRange()]"})},
        {"SetCheckboxTextures();", Writes({"toggleoff=", "toggleon=", "texturewidth=0", "textureheight=0"})},
        {"SetToggle();", Writes({"bbuttonpressed=False [SetToggle()]"})},
        {"PressButton(False);", Writes({"bbuttonpressed=True [PressButton()]"})},
        {"SetButtonTextures(T);",
         Writes({"buttontexturenormal=T [SetButtonTextures()]", "buttontexturepressed=", "buttontexturenormalfocus=",
                 "buttontexturepressedfocus=", "buttontexturenormalinsensitive=", "buttontexturepressedinsensitive="})},
        {"SetTextColors(C);",
         Writes({"buttontextcolornormal=C [SetTextColors()]", "buttontextcolorpressed=(R=0,G=255,B=0,A=255)",
                 "buttontextcolornormalfocus=(R=0,G=255,B=0,A=255)", "buttontextcolorpressedfocus=(R=0,G=255,B=0,A=255)",
                 "buttontextcolornormalinsensitive=(R=0,G=255,B=0,A=255)",
                 "buttontextcolorpressedinsensitive=(R=0,G=255,B=0,A=255)"})},
        {"SetBackgroundTextures(A, B);", Writes({"backgroundtextures[0]=A [SetBackgroundTextures()]",
                                                 "backgroundtextures[1]=B [SetBackgroundTextures()]"})},
        {"SetTextFont(F, 8);", Writes({"textfont=F [SetTextFont()]", "fontwidth=8 [SetTextFont()]"})},
        {"ShowTextCursor();", Writes({"bshowcursor=True"})},
        {"SetDefaultTexture(T);", Writes({"defaulttexture=T [SetDefaultTexture()]"})},
        {"EnableViewport();", Writes({"benableviewport=True"})},
        {"SetFOVAngle(75);", Writes({"fov=75 [SetFOVAngle()]"})},
        {"SetAreaMargins(4, 5);", Writes({"marginwidth=4 [SetAreaMargins()]", "marginheight=5 [SetAreaMargins()]"})},
        {"AutoHideScrollbars();", Writes({"bhidescrollbars=True"})},
        {"Foo.SetPos(1, 2);\nwinNone.SetPos(1, 2);\nRaise();\nNotASetter(1);", Writes({})},
    };
    // One game serves all cases; SetterWrites replaces Probe each time, so no case sees another's
    // statements.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Statements);
        EXPECT_EQ(SetterWrites(game, S("Window"), S(c.Statements)), c.Expected);
    }
}

// A setter called on a receiver writes on the receiver's node, here mybutton. SetButtonColors
// fills the colours it is not given with opaque white.
TEST(WindowAnalyzerSetters, SettersReachTheWindowOfTheirReceiver)
{
    TWindowGame game;
    EXPECT_EQ(
        SetterWrites(game, S("Window"), S("MyButton.SetButtonColors(c1);"), S("mybutton")),
        Writes({"buttoncolornormal=c1 [SetButtonColors()]", "buttoncolorpressed=(R=255,G=255,B=255,A=255)",
                "buttoncolornormalfocus=(R=255,G=255,B=255,A=255)", "buttoncolorpressedfocus=(R=255,G=255,B=255,A=255)",
                "buttoncolornormalinsensitive=(R=255,G=255,B=255,A=255)",
                "buttoncolorpressedinsensitive=(R=255,G=255,B=255,A=255)"}));
    // The argument is evaluated in the caller's names: the caller's width, not the button's.
    EXPECT_EQ(SetterWrites(game, S("Window"), S("Width = 99;\nMyButton.SetWidth(Width);"), S("mybutton")),
              Writes({"width=99 [SetWidth()]", "hardcodedwidth=99 [SetWidth()]"}));
}

// SetBaselineData defaults to 2 and 1. When the offset comes from an argument, its binding keeps
// the call's spelling, setbaselinedata(), while the defaulted underline keeps the table's.
// brepeatscaletexture, bspanthumb and brepeatthumbtexture are True only for calls without
// arguments; any argument, even a symbolic one, makes them False. SetValueField(Unknown) names no
// window and writes nothing.
TEST(WindowAnalyzerSetters, SpecialEntries)
{
    TWindowGame game;
    struct Case {
        const char* Statements;
        QStringList Expected;
    };
    // SetClientTexture drops the fraction of its index, so 1.9 writes entry 1. It writes nothing
    // for a symbolic index, for 3000000000.0 or without a texture. SetTextureLayout(2, 3) writes
    // positions row by row in steps of 256: entry k has x = (k % 2) * 256 and y = (k / 2) * 256,
    // so entry 5 is (256, 512), and texturecount = 2 * 3 = 6. Zero columns give a count of 0 and
    // no positions. A symbolic or huge size writes only the two sizes.
    const Case cases[] = {
        {"SetBaselineData();",
         Writes({"baselineoffset=2 [SetBaselineData()]", "underlineheight=1 [SetBaselineData()]"})},
        {"setbaselinedata(4);",
         Writes({"baselineoffset=4 [setbaselinedata()]", "underlineheight=1 [SetBaselineData()]"})},
        {"SetClientTexture(1.9, T);", Writes({"clienttextures[1]=T [SetClientTexture()]"})},
        {"SetClientTexture(i, T);", Writes({})},
        {"SetClientTexture(3000000000.0, T);", Writes({})},
        {"SetClientTexture(1);", Writes({})},
        {"SetTextureLayout(2, 3);",
         Writes({"texturecols=2 [SetTextureLayout()]", "texturerows=3 [SetTextureLayout()]", "textureposx[0]=0",
                 "textureposy[0]=0", "textureposx[1]=256", "textureposy[1]=0", "textureposx[2]=0", "textureposy[2]=256",
                 "textureposx[3]=256", "textureposy[3]=256", "textureposx[4]=0", "textureposy[4]=512",
                 "textureposx[5]=256", "textureposy[5]=512", "texturecount=6"})},
        {"SetTextureLayout(0, 3);",
         Writes({"texturecols=0 [SetTextureLayout()]", "texturerows=3 [SetTextureLayout()]", "texturecount=0"})},
        {"SetTextureLayout(Cols, 3);",
         Writes({"texturecols=Cols [SetTextureLayout()]", "texturerows=3 [SetTextureLayout()]"})},
        {"SetTextureLayout(3000000000.0, 1);",
         Writes({"texturecols=3000000000.0 [SetTextureLayout()]", "texturerows=1 [SetTextureLayout()]"})},
        {"EnableStretchedScale();", Writes({"bstretchscale=True", "brepeatscaletexture=True"})},
        {"EnableStretchedScale(False);", Writes({"bstretchscale=False", "brepeatscaletexture=False"})},
        {"EnableStretchedScale(bX);", Writes({"bstretchscale=bX", "brepeatscaletexture=False"})},
        {"SetThumbSpan(0.5);", Writes({"spanrange=0.5", "bspanthumb=False", "brepeatthumbtexture=False"})},
        {"SetThumbSpan();", Writes({"spanrange=1", "bspanthumb=True", "brepeatthumbtexture=True"})},
        {"SetThumbSpan(n);", Writes({"spanrange=n", "bspanthumb=False", "brepeatthumbtexture=False"})},
        {"SetValueField(Unknown);", Writes({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Statements);
        EXPECT_EQ(SetterWrites(game, S("Window"), S(c.Statements)), c.Expected);
    }
}

// rows × columns entries are written one by one: a huge layout records only its size.
TEST(WindowAnalyzerSetters, AHugeTextureLayoutRecordsOnlyItsSize)
{
    TWindowGame game;
    QStringList diagnostics;
    EXPECT_EQ(SetterWrites(game, S("Window"), S("SetTextureLayout(100, 100);\nSetTextureLayout(100, 100);"), QString(),
                           &diagnostics),
              Writes({"texturecols=100 [SetTextureLayout()]", "texturerows=100 [SetTextureLayout()]",
                      "texturecols=100 [SetTextureLayout()]", "texturerows=100 [SetTextureLayout()]"}));
    const QString message = S("Information: Window Inspector skipped the texture positions of SetTextureLayout() "
                              "because the layout has more than 4096 entries. ");
    EXPECT_EQ(diagnostics, QStringList({message + S("(10:1)"), message + S("(11:1)")}));
}

// Layout setters store the IDs of the windows their arguments name. winNone holds no window, so
// layoutDecButtonID stays unset while the second argument still sets the increment button. The
// Window(...) cast around winB is seen through, and the scale ID gets no binding.
TEST(WindowAnalyzerSetters, LayoutSettersRecordTheIDsOfTheirWindows)
{
    TWindowGame game;
    game.AddClass(S("Probe"),
                  S("class Probe extends Window;\nvar Window winA, winB, winNone;\nevent InitWindow()\n{\n"
                    "    winA = NewChild(class'Window');\n    winB = NewChild(class'Window');\n"
                    "    SetScaleButtons(winNone, winB);\n    SetValueField(winA);\n    SetScale(Window(winB));\n}\n"));
    auto model = game.Analyze(S("Probe"));
    const TQNWindowDesignNode& self = Node(*model, QString());
    const QString idA = QString::number(Node(*model, S("wina")).ID);
    const QString idB = QString::number(Node(*model, S("winb")).ID);
    EXPECT_EQ(Prop(self, S("layoutDecButtonID")), S("<unset>"));
    EXPECT_EQ(Prop(self, S("layoutIncButtonID")), idB);
    EXPECT_EQ(Prop(self, S("layoutValueFieldID")), idA);
    EXPECT_EQ(Prop(self, S("layoutScaleID")), idB);
    EXPECT_EQ(self.GetPropertyBinding(S("layoutScaleID")), nullptr);
}

// ScrollAreaWindow brings native children hScaleMgr, vScaleMgr and clipWindow that EnableScrolling
// updates. (False, True) hides the horizontal scale manager and shows the vertical one.
// clipWindow's bForceChildWidth ends True, while bForceChildHeight stays False throughout.
TEST(WindowAnalyzerSetters, EnableScrollingDrivesTheNativeScrollBars)
{
    TWindowGame game;
    game.AddClass(S("Probe"), S("class Probe extends ScrollAreaWindow;\nevent InitWindow()\n{\n"
                                "    EnableScrolling(False, True);\n}\n"));
    game.AddClass(S("Maybe"), S("class Maybe extends ScrollAreaWindow;\nevent InitWindow()\n{\n"
                                "    EnableScrolling(bRuntime);\n}\n"));
    auto model = game.Analyze(S("Probe"));
    EXPECT_EQ(Prop(Node(*model, QString()), S("bHorizontalScrolling")), S("False"));
    EXPECT_EQ(Prop(Node(*model, QString()), S("bVerticalScrolling")), S("True"));
    EXPECT_EQ(Prop(Node(*model, S("hScaleMgr")), S("bIsVisible")), S("False"));
    EXPECT_EQ(Prop(Node(*model, S("vScaleMgr")), S("bIsVisible")), S("True"));
    EXPECT_EQ(History(Node(*model, S("clipWindow")), S("bForceChildWidth")),
              QStringList({S("False"), S("True"), S("True")}));
    EXPECT_EQ(History(Node(*model, S("clipWindow")), S("bForceChildHeight")),
              QStringList({S("False"), S("False"), S("False")}));

    // With one symbolic argument, the horizontal switch stays symbolic with its text, while the
    // vertical one defaults to a known True. vScaleMgr gains a visible True, but hScaleMgr never
    // becomes visible.
    auto maybe = game.Analyze(S("Maybe"));
    EXPECT_EQ(KindAndText(Node(*maybe, QString()), S("bHorizontalScrolling")), S("Symbolic bRuntime"));
    EXPECT_EQ(KindAndText(Node(*maybe, QString()), S("bVerticalScrolling")), S("Known True"));
    EXPECT_EQ(History(Node(*maybe, S("vScaleMgr")), S("bIsVisible")),
              QStringList({S("False"), S("False"), S("True"), S("True")}));
    EXPECT_EQ(History(Node(*maybe, S("hScaleMgr")), S("bIsVisible")),
              QStringList({S("False"), S("False"), S("False")}));

    // On a window without native children only the two switches change.
    EXPECT_EQ(SetterWrites(game, S("Window"), S("EnableScrolling(False);")),
              Writes({"bhorizontalscrolling=False", "bverticalscrolling=True"}));
}

// Raise moves a child to the end of its parent's list and Lower moves it to the front; a child
// already there keeps the order. In the last case, Lower gives winb wina winc, and Raise then
// moves winB behind winC.
TEST(WindowAnalyzerSetters, RaiseAndLowerReorderTheParentsChildren)
{
    struct Case {
        const char* Statements;
        const char* Order;
    };
    const Case cases[] = {
        {"winC.Raise();", "wina winb winc"},
        {"winA.Lower();", "wina winb winc"},
        {"winC.Lower();", "winc wina winb"},
        {"winA.Raise();", "winb winc wina"},
        {"winB.Lower();\nwinB.Raise();", "wina winc winb"},
    };
    // One game serves all cases: each AddClass replaces Probe before it is analysed.
    TWindowGame game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Statements);
        game.AddClass(S("Probe"), S("class Probe extends Window;\nvar Window winA, winB, winC;\nevent InitWindow()\n{\n"
                                    "    winA = NewChild(class'Window');\n    winB = NewChild(class'Window');\n"
                                    "    winC = NewChild(class'Window');\n") +
                                      S(c.Statements) + S("\n}\n"));
        auto model = game.Analyze(S("Probe"));
        EXPECT_EQ(ChildNames(Node(*model, QString())).join(QLatin1Char(' ')), S(c.Order));
    }
}
