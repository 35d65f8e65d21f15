// The engine's native defaults, script class markers and native children.
#include "WindowGame.h"

namespace {

// The start values of Object's own variables come first in every node's history.
const QStringList kObjectVariables = {S("outer=None"), S("objectflags=0"), S("name=")};

// The thirty assignments a Window gets after Object's three variables, with lowercase names and
// printed values, so an empty font prints as "normalfont=". Every expectation below is built from
// this list and kObjectVariables, so the tests break if an entry is added, removed or moved.
const QStringList kWindowDefaults = {
    S("x=0"),
    S("y=0"),
    S("width=10"),
    S("height=10"),
    S("hardcodedwidth=-1"),
    S("hardcodedheight=-1"),
    S("winhalign=HALIGN_Left"),
    S("winvalign=VALIGN_Top"),
    S("hmargin0=0"),
    S("hmargin1=0"),
    S("vmargin0=0"),
    S("vmargin1=0"),
    S("bisvisible=False"),
    S("bissensitive=True"),
    S("bisselectable=False"),
    S("bdrawrawbackground=True"),
    S("bstretchbackground=False"),
    S("bsmoothbackground=False"),
    S("backgroundstyle=DSTY_Normal"),
    S("background="),
    S("normalfont="),
    S("boldfont="),
    S("textvspacing=1"),
    S("bspecialtext=True"),
    S("btexttranslucent=False"),
    S("baselineoffset=2"),
    S("underlineheight=1"),
    S("textcolor=(R=0,G=255,B=0,A=255)"),
    S("tilecolor=(R=255,G=255,B=255,A=255)"),
    S("bnativewindow=True"),
};

// The row every class under TextWindow starts with. Words splits rows on spaces, so no value may
// contain one, and "text=" stands for an empty text. The same class's later rows may assign halign
// or hmargin again, and those assignments stay in the list.
const char* const kTextWindowRow = "bnativetextwindow=True bnativetextrenderer=True halign=HALIGN_Center "
                                   "valign=VALIGN_Center bwordwrap=True hmargin=3 vmargin=3 minlines=-1 maxlines=-1 "
                                   "minwidth=0 text= btextisaccelerator=True";
// Only the assignments LargeTextWindow adds after the TextWindow row. btextisaccelerator appears
// in both rows, with True first and False second.
const char* const kLargeTextWindowRow = "bnativelargetextwindow=True vspace=1 lineheight=0 btextisaccelerator=False";
// Shared by ButtonWindow and CheckboxWindow, after the TextWindow row. It sets bisselectable=True
// even though the Window defaults already recorded False, because a row lists every native
// assignment, not final values.
const char* const kButtonWindowRow =
    "bnativebuttonwindow=True bisselectable=True bbuttonpressed=False bautorepeat=False "
    "benablerightmouseclick=False activatedelay=0.3 initialdelay=0.5 repeatrate=0.1 "
    "buttoncolornormal=(R=255,G=255,B=255,A=255) buttontextcolornormal=(R=0,G=255,B=0,A=255) "
    "buttoncolorpressed=(R=255,G=255,B=255,A=255) buttontextcolorpressed=(R=0,G=255,B=0,A=255) "
    "buttoncolornormalfocus=(R=255,G=255,B=255,A=255) buttontextcolornormalfocus=(R=0,G=255,B=0,A=255) "
    "buttoncolorpressedfocus=(R=255,G=255,B=255,A=255) buttontextcolorpressedfocus=(R=0,G=255,B=0,A=255) "
    "buttoncolornormalinsensitive=(R=255,G=255,B=255,A=255) buttontextcolornormalinsensitive=(R=0,G=255,B=0,A=255) "
    "buttoncolorpressedinsensitive=(R=255,G=255,B=255,A=255) "
    "buttontextcolorpressedinsensitive=(R=0,G=255,B=0,A=255)";

QStringList Words(const char* Text)
{
    // SkipEmptyParts drops the empty pieces that doubled or trailing spaces would give. An empty
    // text gives an empty list.
    return S(Text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The assignments a fresh subclass of the class gets after the 30 window defaults, up to the
// native children's references.
QStringList NativeRowsOf(TWindowGame& Game, const QString& ClassName)
{
    // The table test calls this repeatedly on one game, and each call adds a class named Probe
    // under a different parent.
    Game.AddClass(S("Probe"), S("class Probe extends ") + ClassName + S(";\n"));
    auto model = Game.Analyze(S("Probe"));
    // An empty path picks the analysed class itself rather than one of its children.
    QStringList assignments = Assignments(Node(*model, QString()));
    // With 3 Object variables and 30 Window defaults, the first 33 entries must match that fixed
    // prefix. A mismatch is reported, but the remainder is still returned and compared.
    EXPECT_EQ(assignments.mid(0, kObjectVariables.size() + kWindowDefaults.size()), kObjectVariables + kWindowDefaults);
    assignments = assignments.mid(kObjectVariables.size() + kWindowDefaults.size());
    // Cuts at the first children marker. If it is absent, indexOf gives -1 and the whole remainder
    // is returned, as for classes without native children.
    const qsizetype children = assignments.indexOf(S("bnativechildrencreated=True"));
    return children < 0 ? assignments : assignments.mid(0, children);
}

} // namespace

TEST(WindowAnalyzerNative, EveryWindowGetsTheThirtyWindowDefaultsAndNothingElse)
{
    TWindowGame game;
    game.AddClass(S("Plain"), S("class Plain extends Window;\n"));
    auto model = game.Analyze(S("Plain"));
    // A plain Window subclass yields exactly the 33 prefix assignments, with no class marker or
    // native row.
    EXPECT_EQ(Assignments(Node(*model, QString())), kObjectVariables + kWindowDefaults);
}

TEST(WindowAnalyzerNative, EachNativeClassAddsItsRowInTableOrder)
{
    struct Case {
        const char* ClassName;
        QStringList Row;
    };
    // A derived class's expected row is its ancestors' rows concatenated parent-first, for example
    // CheckboxWindow is TextWindow, then ButtonWindow, then its own. Names repeated across rows,
    // such as halign and vmargin in EditWindow, appear once per assignment.
    const Case cases[] = {
        {"TextWindow", Words(kTextWindowRow)},
        {"LargeTextWindow", Words(kTextWindowRow) + Words(kLargeTextWindowRow)},
        {"EditWindow",
         Words(kTextWindowRow) + Words(kLargeTextWindowRow) +
             Words("bnativeeditwindow=True beditable=True bsingleline=False buppercaseonly=False insertpos=0 "
                   "selectstart=-1 selectend=-1 maxsize=200000 inserttexture=Texture'Extension.Solid' "
                   "selecttexture=Texture'Extension.Solid' insertcolor=(R=255,G=255,B=255,A=255) "
                   "selectcolor=(R=192,G=192,B=192,A=255) inversecolor=(R=0,G=0,B=0,A=255) insertwidth=2 "
                   "insertheight=0 binsertshowing=True halign=HALIGN_Left valign=VALIGN_Top hmargin=0 vmargin=0 "
                   "bspecialtext=False bisselectable=True")},
        {"TextLogWindow",
         Words(kTextWindowRow) + Words("bnativetextlogwindow=True bdrawrawbackground=False bautovertsize=False "
                                       "bpaused=False texttimeout=5")},
        {"TabGroupWindow", Words("bnativetabgroupwindow=True bsizeparenttochildren=True bsizechildrentoparent=False "
                                 "bwrapfocus=True")},
        {"ButtonWindow", Words(kTextWindowRow) + Words(kButtonWindowRow)},
        {"CheckboxWindow", Words(kTextWindowRow) + Words(kButtonWindowRow) +
                               Words("bnativecheckboxwindow=True toggleoff= toggleon= texturewidth=0 textureheight=0 "
                                     "checkboxspacing=3 brightside=False checkboxstyle=DSTY_Masked "
                                     "checkboxcolor=(R=255,G=255,B=255,A=255)")},
        {"TileWindow", Words("bnativetilewindow=True hmargin=4 vmargin=4 minorspacing=1 majorspacing=1 "
                             "orientation=ORIENT_Horizontal hdirection=HDIR_LeftToRight vdirection=VDIR_TopToBottom "
                             "hchildalign=HALIGN_Full vchildalign=VALIGN_Full bwrap=True bfillparent=True "
                             "bequalwidth=False bequalheight=True")},
        {"BorderWindow", Words("bnativeborderwindow=True borderstyle=DSTY_None bsmoothborder=True "
                               "bstretchborder=False bresizeable=False bmarginsfromborder=True childleftmargin=0 "
                               "childrightmargin=0 childtopmargin=0 childbottommargin=0")},
        {"ClipWindow", Words("bnativeclipwindow=True childh=-1 childv=-1 prefhunits=-1 prefvunits=-1 "
                             "bforcechildwidth=False bforcechildheight=False bsnaptounits=True bfillwindow=True")},
        {"ScaleWindow",
         Words("bnativescalewindow=True orientation=ORIENT_Horizontal brepeatscaletexture=False "
               "brepeatthumbtexture=False bdrawendticks=True bstretchscale=False bspanthumb=False borderpattern= "
               "scalebordersize=0 thumbbordersize=0 scalestyle=DSTY_Masked thumbstyle=DSTY_Masked "
               "tickstyle=DSTY_Masked scalecolor=(R=255,G=255,B=255,A=255) thumbcolor=(R=255,G=255,B=255,A=255) "
               "tickcolor=(R=255,G=255,B=255,A=255) scalebordercolor=(R=255,G=255,B=255,A=255) "
               "thumbbordercolor=(R=255,G=255,B=255,A=255) scalewidth=0 scaleheight=0 thumbwidth=0 thumbheight=0 "
               "tickwidth=0 tickheight=0 precapwidth=0 precapheight=0 postcapwidth=0 postcapheight=0 startoffset=0 "
               "endoffset=0 marginwidth=0 marginheight=0 numpositions=10 currentpos=0 spanrange=1 thumbstep=1 "
               "fromvalue=0 tovalue=1 valuefmt=%1.2f")},
        {"ScaleManagerWindow", Words("bnativescalemanagerwindow=True orientation=ORIENT_Horizontal "
                                     "bstretchscalefield=False bstretchvaluefield=True marginwidth=0 marginheight=0 "
                                     "spacing=0 childhalign=HALIGN_Full childvalign=VALIGN_Full")},
        {"ScrollAreaWindow", Words("bnativescrollareawindow=True marginwidth=3 marginheight=3 scrollbardistance=3 "
                                   "bhidescrollbars=True bhlastshow=False bvlastshow=False bisselectable=False")},
        {"ListWindow", Words("bnativelistwindow=True bisselectable=True bautosort=False bautoexpandcolumns=True "
                             "bmultiselect=False colmargin=3 rowmargin=1 focusthickness=1 "
                             "inversecolor=(R=0,G=0,B=0,A=255) highlightcolor=(R=255,G=255,B=255,A=255) "
                             "focuscolor=(R=128,G=128,B=0,A=255)")},
        {"ComputerWindow", Words("bnativecomputerwindow=True bisselectable=True")},
        {"ViewportWindow", Words("bnativeviewportwindow=True bdrawrawbackground=False benableviewport=True "
                                 "bclearz=True bshowactor=False bshowweapons=False buseviewrotation=True "
                                 "buseeyeheight=True bwatcheyeheight=True fov=90 defaultcolor=(R=0,G=0,B=0,A=255)")},
    };
    // One game serves every case, so the table only checks each class's rows, not isolation
    // between them.
    TWindowGame game;
    for (const Case& c : cases) {
        // All cases run in one loop, so the class name is attached to any failure to show which
        // row differs.
        SCOPED_TRACE(c.ClassName);
        EXPECT_EQ(NativeRowsOf(game, S(c.ClassName)), c.Row);
    }
}

TEST(WindowAnalyzerNative, LaterRowsWinAndKeepTheHistory)
{
    TWindowGame game;
    // The script sets hAlign in defaultproperties on top of EditWindow, whose native rows set
    // halign twice.
    game.AddClass(S("Probe"), S("class Probe extends EditWindow;\ndefaultproperties\n{\n    hAlign=HALIGN_Right\n}\n"));
    auto model = game.Analyze(S("Probe"));
    const TQNWindowDesignNode& self = Node(*model, QString());
    // History runs oldest first: True from the TextWindow row, then False from the LargeTextWindow
    // row.
    EXPECT_EQ(History(self, S("bTextIsAccelerator")), QStringList({S("True"), S("False")}));
    // A native default replaces the script's default of the same name.
    EXPECT_EQ(History(self, S("hAlign")),
              QStringList({S("HALIGN_Right [defaultproperties hAlign]"), S("HALIGN_Center"), S("HALIGN_Left")}));
    // EditWindow's row sets bspecialtext=False after the Window default True, so the last row's
    // value is the one read.
    EXPECT_EQ(Prop(self, S("bSpecialText")), S("False"));
}

TEST(WindowAnalyzerNative, ScriptClassesOfTheGameAreMarked)
{
    TWindowGame game;
    game.AddClass(S("MenuUIWindow"), S("class MenuUIWindow extends Window;\n"));
    game.AddClass(S("HUDReceivedDisplay"), S("class HUDReceivedDisplay extends MenuUIWindow;\n"));
    game.AddClass(S("Probe"), S("class Probe extends HUDReceivedDisplay;\n"));
    auto model = game.Analyze(S("Probe"));
    // Each script ancestor of the game gets one bscript<lowercase class name>=True marker right
    // after the 33 prefix, parent first: MenuUIWindow before HUDReceivedDisplay. Window itself
    // gets none, as the plain-window test shows.
    EXPECT_EQ(Assignments(Node(*model, QString())).mid(kObjectVariables.size() + kWindowDefaults.size()),
              QStringList({S("bscriptmenuuiwindow=True"), S("bscripthudreceiveddisplay=True")}));
}

TEST(WindowAnalyzerNative, ScrollAreasGetTheirNineNativeChildren)
{
    TWindowGame game;
    game.AddClass(S("Probe"), S("class Probe extends ScrollAreaWindow;\n"));
    auto model = game.Analyze(S("Probe"));
    const TQNWindowDesignNode& area = Node(*model, QString());
    // The scroll area has three direct children. Each scale manager has three more, so the nine
    // named in the test title are reached through two levels.
    EXPECT_EQ(ChildNames(area), QStringList({S("hScaleMgr"), S("vScaleMgr"), S("clipWindow")}));
    EXPECT_EQ(ChildNames(Node(*model, S("hScaleMgr"))), QStringList({S("leftButton"), S("hScale"), S("rightButton")}));
    EXPECT_EQ(ChildNames(Node(*model, S("vScaleMgr"))), QStringList({S("upButton"), S("vScale"), S("downButton")}));
    // One root plus 3 + 3 + 3 native children gives 10 nodes.
    EXPECT_EQ(model->Nodes.size(), 10u);

    const TQNWindowDesignNode& hScaleMgr = Node(*model, S("hScaleMgr"));
    const TQNWindowDesignNode& hScale = Node(*model, S("hScaleMgr/hScale"));
    // The area stores a child's ID under <name>ID and the child itself under its name, which
    // prints as the child's name. It also does this for grandchildren such as vScale.
    EXPECT_EQ(Prop(area, S("hScaleMgrID")), QString::number(hScaleMgr.ID));
    EXPECT_EQ(Prop(area, S("hScaleMgr")), S("hScaleMgr"));
    EXPECT_EQ(Prop(area, S("vScaleID")), QString::number(Node(*model, S("vScaleMgr/vScale")).ID));
    // Each manager stores its scale as layoutScaleID, its decrementing button (left or up) as
    // layoutDecButtonID and its incrementing one (right or down) as layoutIncButtonID.
    EXPECT_EQ(Prop(hScaleMgr, S("layoutScaleID")), QString::number(hScale.ID));
    EXPECT_EQ(Prop(hScaleMgr, S("layoutDecButtonID")), QString::number(Node(*model, S("hScaleMgr/leftButton")).ID));
    EXPECT_EQ(Prop(Node(*model, S("vScaleMgr")), S("layoutIncButtonID")),
              QString::number(Node(*model, S("vScaleMgr/downButton")).ID));
    // hScaleMgr's visibility is written three times and stays False, while vScaleMgr ends visible
    // and vertical.
    EXPECT_EQ(History(hScaleMgr, S("bIsVisible")), QStringList({S("False"), S("False"), S("False")}));
    EXPECT_EQ(Prop(Node(*model, S("vScaleMgr")), S("bIsVisible")), S("True"));
    EXPECT_EQ(Prop(Node(*model, S("vScaleMgr")), S("orientation")), S("ORIENT_Vertical"));
    // The native child's values replace ScaleWindow's own defaults, where numpositions=10 and
    // brepeatscaletexture=False.
    EXPECT_EQ(Prop(hScale, S("numPositions")), S("1"));
    EXPECT_EQ(Prop(hScale, S("bRepeatScaleTexture")), S("True"));
    EXPECT_EQ(Prop(Node(*model, S("vScaleMgr/upButton")), S("bIsSelectable")), S("False"));
    EXPECT_EQ(Prop(Node(*model, S("clipWindow")), S("bForceChildWidth")), S("True"));
    EXPECT_EQ(Prop(Node(*model, S("clipWindow")), S("bForceChildHeight")), S("False"));
    // Native children carry a single trace line naming the package, the child and its class.
    EXPECT_EQ(Trace(hScale), QStringList({S("Native Extension child hScale: ScaleWindow")}));
    ASSERT_GE(hScale.Bindings.size(), 2u);
    // The first binding has no source file, while the second refers to the ScaleWindow class.
    EXPECT_TRUE(hScale.Bindings[0]->SourceFileName.isEmpty());
    EXPECT_EQ(hScale.Bindings[1]->Description, S("class ScaleWindow"));
}

TEST(WindowAnalyzerNative, NativeChildrenAreCreatedOnceAndRunTheirInitialisation)
{
    TWindowGame game;
    // The game's ScaleWindow is native; here a script InitWindow shows that it runs before the
    // engine's visibility is written.
    game.AddClass(S("ScaleWindow"),
                  S("class ScaleWindow extends Window native;\nevent InitWindow()\n{\n"
                    "    Hide();\n    Initialised = 1;\n}\n"),
                  S("Extension"));
    game.AddClass(S("Probe"), S("class Probe extends ScrollAreaWindow;\nevent InitWindow()\n{\n"
                                "    hScale.SetPos(1, 2);\n    clipWindow.SetSize(30, 40);\n}\n"));
    auto model = game.Analyze(S("Probe"));
    // Still ten nodes: running script initialisation does not create the native children a second
    // time.
    EXPECT_EQ(model->Nodes.size(), 10u);
    const TQNWindowDesignNode& hScale = Node(*model, S("hScaleMgr/hScale"));
    EXPECT_EQ(Prop(hScale, S("initialised")), S("1"));
    // Oldest first: the Window default False, then Hide() from the script InitWindow, then the
    // engine's True written afterwards.
    EXPECT_EQ(History(hScale, S("bIsVisible")), QStringList({S("False"), S("False [Hide()]"), S("True")}));
    // The scroll area reaches every native child by name.
    EXPECT_EQ(Prop(hScale, S("x")), S("1"));
    // SetSize(30, 40) on clipWindow is read back through its height.
    EXPECT_EQ(Prop(Node(*model, S("clipWindow")), S("height")), S("40"));
}

TEST(WindowAnalyzerNative, ComputerWindowsGetATextAndAnInputWindow)
{
    TWindowGame game;
    game.AddClass(S("Probe"), S("class Probe extends ComputerWindow;\nevent InitWindow()\n{\n"
                                "    SetTextWindowPosition(12, 34);\n}\n"));
    auto model = game.Analyze(S("Probe"));
    const TQNWindowDesignNode& computer = Node(*model, QString());
    EXPECT_EQ(ChildNames(computer), QStringList({S("textWindow"), S("inputWindow")}));
    const TQNWindowDesignNode& text = Node(*model, S("textWindow"));
    const TQNWindowDesignNode& input = Node(*model, S("inputWindow"));
    // The text child is visible and fills horizontally, with the 12, 34 from SetTextWindowPosition
    // as its x and y.
    EXPECT_EQ(Prop(text, S("bIsVisible")), S("True"));
    EXPECT_EQ(Prop(text, S("winHAlign")), S("HALIGN_Full"));
    EXPECT_EQ(Prop(text, S("x")), S("12"));
    EXPECT_EQ(Prop(text, S("y")), S("34"));
    // The input child is a hidden edit window whose hMargin reads 0.
    EXPECT_EQ(Prop(input, S("bIsVisible")), S("False"));
    EXPECT_EQ(Prop(input, S("hMargin")), S("0"));
    EXPECT_EQ(Prop(input, S("bNativeEditWindow")), S("True"));
    // As with the scroll area, the parent stores the child's ID under <name>ID and the child
    // itself under its name.
    EXPECT_EQ(Prop(computer, S("textWindowID")), QString::number(text.ID));
    EXPECT_EQ(Prop(computer, S("inputWindow")), S("inputWindow"));
}
