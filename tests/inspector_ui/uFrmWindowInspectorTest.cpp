// The inspector window over hand-made models: its controls, rows, texts, selection, resources,
// navigation and lifetime.
#include "WindowInspectorTestSupport.h"

#include "QNDesignFont.h"
#include "QNClassicListStyle.h"
#include "QNPrompt.h"
#include "QNUnansweredPrompts.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>

#include <functional>

namespace {

const QString kProbeFile = S("/game/TestUI/Classes/Probe.uc");
// Uses backslashes, unlike kProbeFile, so the location cells must drop the directory with either
// separator and read "TextWindow.uc:3".
const QString kTitleFile = S("C:\\DeusEx\\Extension\\Classes\\TextWindow.uc");

TQNWindowDrawCommand& AddDraw(TQNWindowDesignNode& Node, TQNWindowDrawCommandKind Kind,
                              const TQNWindowPropertyValue& Texture = TQNWindowPropertyValue::Unknown())
{
    // The command is created on the heap, so the returned reference survives later push_backs that
    // reallocate Node.DrawCommands; callers use it to fill arguments, conditions, phase or
    // binding.
    auto command = std::make_unique<TQNWindowDrawCommand>();
    command->Kind = Kind;
    command->TextureValue = Texture;
    Node.DrawCommands.push_back(std::move(command));
    return *Node.DrawCommands.back();
}

// Self (Probe) with a conditional child winTitle (TextWindow, itself holding Icon) created by a
// helper function, and an unconditional btnOK.
std::unique_ptr<TQNWindowDesignModel> BuildProbeModel()
{
    auto model = std::make_unique<TQNWindowDesignModel>();
    model->ClassName = S("Probe");
    TQNWindowDesignNode* self = model->AddNode(S("Self"), S("Probe"), nullptr);
    self->Bindings.push_back(MakeBinding(wsbkClassDeclaration, kProbeFile, 1, 7, S("class Probe")));
    // The trace gets its own clone of the class-declaration binding, so Bindings and CreationTrace
    // each own a separate copy.
    self->CreationTrace.push_back(self->Bindings.front()->Clone());
    self->CreationTrace.push_back(MakeBinding(wsbkMethodCall, kProbeFile, 5, 7, S("Probe.InitWindow()")));
    // Every SetProperty call takes the next sequence number. Width=1, bNativeThing=2, Title=3,
    // width=4, layoutX=5, bScriptOnly=6, Caption=7, so the listed history reads 1, 3, 4, 7 once
    // the internal names are hidden.
    self->SetProperty(S("Width"), TQNWindowPropertyValue::KnownNumber(100),
                      MakeBinding(wsbkDefaultProperty, kProbeFile, 30, 5, S("defaultproperties Width")));
    self->SetProperty(S("bNativeThing"), TQNWindowPropertyValue::KnownBoolean(true));
    self->SetProperty(S("Title"), TQNWindowPropertyValue::KnownText(S("\"Main\"")),
                      MakeBinding(wsbkPropertyAssignment, kProbeFile, 8, 5, S("Title"), S("(bShow)")));
    // Same name as the defaultproperties Width in another case, so both rows appear under "width":
    // first Known 100, then Symbolic.
    self->SetProperty(S("width"), TQNWindowPropertyValue::Symbolic(S("Owner.Width - 4")),
                      MakeBinding(wsbkPropertyAssignment, kProbeFile, 9, 5, S("Width")));
    self->SetProperty(S("layoutX"), TQNWindowPropertyValue::KnownNumber(3));
    self->SetProperty(S("bScriptOnly"), TQNWindowPropertyValue::KnownBoolean(false));
    // No binding: the history shows this row's source as "Native/default initialization", and it
    // is the root's last assignment.
    self->SetProperty(S("Caption"), TQNWindowPropertyValue::Unknown(S("GetCaption()")));
    TQNWindowDrawCommand& text = AddDraw(*self, wdckDrawText);
    // Three arguments but only two expressions. "Left" replaces the 2, the empty second expression
    // falls back to the value 3, and the third has none, so it shows its symbolic text: "Left, 3,
    // Width - 4".
    text.Arguments = {TQNWindowPropertyValue::KnownNumber(2), TQNWindowPropertyValue::KnownNumber(3),
                      TQNWindowPropertyValue::Symbolic(S("Width - 4"))};
    text.ArgumentExpressions = {S("Left"), S("")};
    // The second member marks a negated condition: {bShowTitle, false} and {bHidden, true} render
    // as "bShowTitle and not (bHidden)".
    text.Conditions = {{S("bShowTitle"), false}, {S("bHidden"), true}};
    text.SourceBinding = MakeBinding(wsbkMethodCall, kProbeFile, 40, 9, S("DrawText()"));
    // No texture, arguments or binding, only a phase, so its row shows PostDrawWindow and empty
    // cells, and double-clicking it opens nothing.
    TQNWindowDrawCommand& box = AddDraw(*self, wdckDrawBox);
    box.Phase = wdpPostDrawWindow;

    TQNWindowDesignNode* title = model->AddNode(S("wintitle"), S("TextWindow"), self);
    // A condition on the node is what puts "[conditional] " before the hierarchy row's text.
    title->Conditions.push_back({S("bShowTitle"), false});
    // The creation binding comes first and the class declaration in another file second. A
    // hierarchy double-click opens the first (Probe.uc 14:16), while Go to Class opens the
    // declaration (TextWindow.uc 1:7).
    title->Bindings.push_back(
        MakeBinding(wsbkCreation, kProbeFile, 14, 16, S("NewChild(TextWindow)"), S("(bShowTitle)")));
    title->Bindings.push_back(MakeBinding(wsbkClassDeclaration, kTitleFile, 1, 7, S("class TextWindow")));
    title->CreationTrace.push_back(MakeBinding(wsbkMethodCall, kProbeFile, 5, 7, S("Probe.InitWindow()")));
    title->CreationTrace.push_back(MakeBinding(wsbkMethodCall, kProbeFile, 11, 10, S("Probe.CreateControls()")));
    // The creation-kind clone is followed by TextWindow.InitWindow, so the trace's last entry is
    // not the creating call.
    title->CreationTrace.push_back(title->Bindings.front()->Clone());
    title->CreationTrace.push_back(MakeBinding(wsbkMethodCall, kTitleFile, 3, 7, S("TextWindow.InitWindow()")));
    // No bindings and no trace: Go to Creation is disabled for this control while Go to Class
    // stays enabled.
    model->AddNode(S("Icon"), S("Window"), title);
    model->AddNode(S("btnok"), S("ButtonWindow"), self);
    return model;
}

// The probe whose winTitle has a place for every go-to: an assigned texture (a resource too)
// and a drawn icon.
std::unique_ptr<TQNWindowDesignModel> BuildTitledProbeModel()
{
    auto model = BuildProbeModel();
    // The first child added to the root is winTitle, so front() reaches it.
    TQNWindowDesignNode* title = model->Root->Children.front();
    // A texture assigned at Probe.uc 15:5 gives winTitle a Last Assignment target, a history row
    // and a Resources row all at the same place.
    title->SetProperty(S("BackgroundTexture"), TQNWindowPropertyValue::KnownText(S("Texture'Pkg.Back'")),
                       MakeBinding(wsbkPropertyAssignment, kProbeFile, 15, 5, S("BackgroundTexture")));
    // The drawn icon is winTitle's first draw row, so it opens at Probe.uc 41:9.
    AddDraw(*title, wdckDrawIcon).SourceBinding = MakeBinding(wsbkMethodCall, kProbeFile, 41, 9, S("DrawIcon()"));
    return model;
}

class WindowInspector : public ::testing::Test {
protected:
    const TQNWindowDesignNode& NodeNamed(const QString& Name) const
    {
        // Returns the first node of the shown model whose name matches exactly, with no case
        // folding; the form must be showing a model, since Model() is dereferenced.
        for (const auto& node : mForm.Model()->Nodes) {
            if (node->Name == Name)
                return *node;
        }
        // On no match the failure is recorded and the root is returned, so callers still get a
        // valid reference.
        ADD_FAILURE() << "no node " << Name.toStdString();
        return *mForm.Model()->Root;
    }
    // Moves the hierarchy's focus as the user does.
    void FocusHierarchyRow(const QString& Text)
    {
        const QModelIndex index = HierarchyIndex(mForm.HierarchyTree(), Text);
        ASSERT_TRUE(index.isValid()) << Text.toStdString();
        mForm.HierarchyTree()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
    }
    QString CurrentHierarchyText() const { return mForm.HierarchyTree()->currentIndex().data().toString(); }

    TfrmWindowInspector mForm;
};

} // namespace

TEST_F(WindowInspector, StartsEmptyWithTheTablesColumnsInTheListLook)
{
    EXPECT_EQ(mForm.windowTitle(), S("Window Inspector"));
    EXPECT_TRUE(mForm.isWindow());
    EXPECT_EQ(mForm.size(), QSize(960, 600));
    EXPECT_EQ(mForm.minimumSize(), QSize(760, 480));
    EXPECT_EQ(mForm.ClassNameLabel()->text(), S("Window inspector:"));
    EXPECT_EQ(mForm.InspectorInfoLabel()->text(),
              S("0 controls, 0 property assignments, 0 draw commands, 0 resource references"));
    EXPECT_EQ(mForm.PropertyHistoryFilterLabel()->text(), S("All assignments"));
    // With no model shown, none of the three go-to buttons has a target.
    for (QPushButton* button : {mForm.GoToClassButton(), mForm.GoToCreationButton(), mForm.GoToLastAssignmentButton()})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_EQ(mForm.GoToClassButton()->text(), S("Go to Class"));
    EXPECT_EQ(mForm.GoToCreationButton()->toolTip(),
              S("Open the source location where the selected control is created."));
    EXPECT_EQ(mForm.GoToLastAssignmentButton()->text(), S("Last Assignment"));
    QStringList tabs;
    for (int page = 0; page < mForm.InspectorPages()->count(); ++page)
        tabs.append(mForm.InspectorPages()->tabText(page));
    EXPECT_EQ(tabs, QStringList({S("Creation Trace"), S("Property History"), S("Draw Trace"), S("Resources")}));

    // Each column has a caption, the width it starts with, and the minimum it must keep.
    struct Column {
        const char* Caption;
        int Width;
        int MinWidth;
    };
    struct TreeCase {
        QTreeView* Tree;
        std::vector<Column> Columns;
    };
    const TreeCase trees[] = {
        {mForm.CreationTraceTree(), {{"#", 38, 32}, {"Step", 310, 140}, {"Source", 180, 100}, {"Condition", 210, 100}}},
        {mForm.PropertyHistoryTree(),
         {{"#", 38, 32},
          {"Property", 135, 80},
          {"Value", 210, 100},
          {"State", 75, 60},
          {"Source", 165, 100},
          {"Condition", 210, 100}}},
        {mForm.DrawTraceTree(),
         {{"Phase", 105, 80},
          {"Command", 150, 90},
          {"Arguments", 330, 130},
          {"Source", 165, 90},
          {"Condition", 210, 100}}},
        {mForm.ResourcesTree(),
         {{"Type", 85, 60}, {"Reference", 285, 120}, {"Owner", 170, 90}, {"Used by", 145, 80}, {"Source", 165, 90}}},
    };
    for (const TreeCase& tree : trees) {
        SCOPED_TRACE(tree.Tree->objectName().toStdString());
        EXPECT_TRUE(qobject_cast<TQNClassicListDelegate*>(tree.Tree->itemDelegate()));
        EXPECT_TRUE(qobject_cast<TQNClassicHeaderView*>(tree.Tree->header()));
        EXPECT_FALSE(tree.Tree->header()->isHidden());
        EXPECT_EQ(tree.Tree->font().family(), QNDesignFontFamily(S("Verdana")));
        EXPECT_FALSE(tree.Tree->rootIsDecorated());
        EXPECT_EQ(tree.Tree->model()->rowCount(), 0);
        QStringList captions;
        for (std::size_t column = 0; column < tree.Columns.size(); ++column) {
            const Column& expected = tree.Columns[column];
            const int section = static_cast<int>(column);
            captions.append(S(expected.Caption));
            EXPECT_EQ(tree.Tree->columnWidth(section), expected.Width) << expected.Caption;
            // Each column keeps its own minimum when the user drags it narrower.
            tree.Tree->header()->resizeSection(section, 10);
            // The drag to 10 pixels is below every MinWidth listed, so the width read back must be
            // that column's own minimum.
            EXPECT_EQ(tree.Tree->columnWidth(section), expected.MinWidth) << expected.Caption;
        }
        EXPECT_EQ(Captions(tree.Tree), captions);
    }
    // Unlike the four tables, the hierarchy has a single column and shows root decorations.
    QTreeView* hierarchy = mForm.HierarchyTree();
    EXPECT_EQ(Captions(hierarchy), QStringList({S("Window hierarchy")}));
    EXPECT_TRUE(qobject_cast<TQNClassicHeaderView*>(hierarchy->header()));
    EXPECT_EQ(hierarchy->indentation(), 18);
    EXPECT_TRUE(hierarchy->rootIsDecorated());
    EXPECT_EQ(mForm.HierarchySplitter()->handleWidth(), 5);
}

TEST_F(WindowInspector, TheHierarchyColumnFollowsTheTreeButNeverNarrowerThan160)
{
    TQNWindowDesignModel* shown = nullptr;
    {
        auto model = BuildProbeModel();
        // The raw pointer is taken before the move. ShowDesign takes ownership, so Model() must
        // return that same object after the block's unique_ptr is gone.
        shown = model.get();
        mForm.ShowDesign(S("Probe"), std::move(model));
    }
    ASSERT_EQ(mForm.Model(), shown);
    QApplication::processEvents();
    QTreeView* tree = mForm.HierarchyTree();
    // The expected column width is max(160, viewport width - scroll bar extent - 4). For a
    // 300-pixel viewport with a 16-pixel bar that is max(160, 280) = 280.
    const int scrollBar = tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    mForm.HierarchySplitter()->setSizes({420, 500});
    QApplication::processEvents();
    EXPECT_EQ(tree->columnWidth(0), std::max(160, tree->viewport()->width() - scrollBar - 4));
    EXPECT_GT(tree->columnWidth(0), 160);

    mForm.resize(mForm.minimumSize());
    // At the form's minimum size, with the splitter pushed to the other pane, the hierarchy pane
    // shrinks until the formula yields 160 or less, so the 160 floor decides.
    mForm.HierarchySplitter()->setSizes({0, 2000});
    QApplication::processEvents();
    EXPECT_LE(tree->viewport()->width() - scrollBar - 4, 160) << "the panel's own minimum is 180";
    EXPECT_EQ(tree->columnWidth(0), 160);
    // A user drag to 40 is not honoured; the column stays at the 160 floor.
    tree->header()->resizeSection(0, 40);
    EXPECT_EQ(tree->columnWidth(0), 160);
}

TEST_F(WindowInspector, ShowDesignListsTheControlsExpandedWithTheRootSelected)
{
    mForm.ShowDesign(S("Probe"), BuildProbeModel());
    EXPECT_TRUE(mForm.isVisible());
    EXPECT_EQ(mForm.windowTitle(), S("Window Inspector - Probe"));
    EXPECT_EQ(mForm.ClassNameLabel()->text(), S("Window inspector: Probe"));
    EXPECT_EQ(HierarchyRows(mForm.HierarchyTree()), QStringList({
                                                        S("Self: Probe"),
                                                        S("  [conditional] wintitle: TextWindow"),
                                                        S("    Icon: Window"),
                                                        S("  btnok: ButtonWindow"),
                                                    }));
    // After ShowDesign the root is both the selected node and the single selected row.
    EXPECT_EQ(mForm.SelectedNode(), mForm.Model()->Root);
    EXPECT_EQ(CurrentHierarchyText(), S("Self: Probe"));
    EXPECT_EQ(mForm.HierarchyTree()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(Rows(mForm.CreationTraceTree()), QStringList({
                                                   S("1 | class Probe | Probe.uc:1 | "),
                                                   S("2 | Probe.InitWindow() | Probe.uc:5 | "),
                                               }));
    // The text command never set a Phase and shows as DrawWindow, while the box's explicit phase
    // shows as PostDrawWindow.
    EXPECT_EQ(Rows(mForm.DrawTraceTree()), QStringList({
                                               S("DrawWindow | DrawText | Left, 3, Width - 4 | Probe.uc:40 | "
                                                 "bShowTitle and not (bHidden)"),
                                               S("PostDrawWindow | DrawBox |  |  | "),
                                           }));
    EXPECT_TRUE(mForm.GoToClassButton()->isEnabled());
    EXPECT_TRUE(mForm.GoToCreationButton()->isEnabled());
    EXPECT_TRUE(mForm.GoToLastAssignmentButton()->isEnabled());

    // The traces follow the user's focus in the hierarchy.
    FocusHierarchyRow(S("[conditional] wintitle: TextWindow"));
    EXPECT_EQ(mForm.SelectedNode(), &NodeNamed(S("wintitle")));
    EXPECT_EQ(Rows(mForm.CreationTraceTree()), QStringList({
                                                   S("1 | Probe.InitWindow() | Probe.uc:5 | "),
                                                   S("2 | Probe.CreateControls() | Probe.uc:11 | "),
                                                   S("3 | NewChild(TextWindow) | Probe.uc:14 | (bShowTitle)"),
                                                   S("4 | TextWindow.InitWindow() | TextWindow.uc:3 | "),
                                               }));
    EXPECT_TRUE(Rows(mForm.PropertyHistoryTree()).isEmpty());
    EXPECT_TRUE(Rows(mForm.DrawTraceTree()).isEmpty());
    // winTitle has no assignments in this model, so Last Assignment has nothing to open.
    EXPECT_FALSE(mForm.GoToLastAssignmentButton()->isEnabled());

    FocusHierarchyRow(S("Icon: Window"));
    EXPECT_TRUE(Rows(mForm.CreationTraceTree()).isEmpty());
    EXPECT_TRUE(mForm.GoToClassButton()->isEnabled());
    EXPECT_FALSE(mForm.GoToCreationButton()->isEnabled());

    // Selecting from the program moves the focus along; focus on no row selects nothing.
    mForm.SelectDesignNode(&NodeNamed(S("btnok")), true);
    // Passing true moves the hierarchy's current row to the node as well as selecting it.
    EXPECT_EQ(CurrentHierarchyText(), S("btnok: ButtonWindow"));
    EXPECT_EQ(mForm.HierarchyTree()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(mForm.SelectedNode(), &NodeNamed(S("btnok")));
    mForm.HierarchyTree()->selectionModel()->clearCurrentIndex();
    // Clearing the current index clears the selected node, and with it every go-to target.
    EXPECT_EQ(mForm.SelectedNode(), nullptr);
    EXPECT_FALSE(mForm.GoToClassButton()->isEnabled());

    // A node of another model selects nothing: rows would point into it.
    mForm.SelectDesignNode(&NodeNamed(S("btnok")), false);
    const auto other = BuildProbeModel();
    mForm.SelectDesignNode(other->Root, true);
    EXPECT_EQ(mForm.SelectedNode(), nullptr);
    EXPECT_TRUE(Rows(mForm.CreationTraceTree()).isEmpty());
}

// The focused row's whole-row focus frame tinted the tree lines left of a child's text.
TEST_F(WindowInspector, TheFocusedRowsTreeLinesStayOnTheListsBackground)
{
    mForm.ShowDesign(S("Probe"), BuildProbeModel());
    // The window must be active before the tree can take keyboard focus, which is what draws the
    // focus frame under test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mForm));
    QTreeView* tree = mForm.HierarchyTree();
    tree->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(tree->hasFocus());
    FocusHierarchyRow(S("btnok: ButtonWindow"));
    const QRect row = tree->visualRect(tree->currentIndex());
    const QImage image = tree->viewport()->grab().toImage();
    const QColor background = QNClassicListEffectiveTreeBackgroundColor(tree);
    // Both points lie at the row's vertical centre in the tree-line area left of the text, one at
    // x=1 and one just past the first indentation. Each must keep the list's effective background.
    for (const int x : {1, tree->indentation() + 2})
        EXPECT_EQ(image.pixelColor(x, row.center().y()).rgb(), background.rgb()) << "x " << x;
}

TEST_F(WindowInspector, PropertyHistoryListsEveryAssignmentInOrderWithoutTheEnginesOwnNames)
{
    mForm.ShowDesign(S("Probe"), BuildProbeModel());
    EXPECT_EQ(mForm.PropertyHistoryFilterLabel()->text(), S("All assignments"));
    EXPECT_EQ(Rows(mForm.PropertyHistoryTree()), QStringList({
                                                     S("1 | width | 100 | Known | Probe.uc:30 | "),
                                                     S("3 | title | \"Main\" | Known | Probe.uc:8 | (bShow)"),
                                                     S("4 | width | Owner.Width - 4 | Symbolic | Probe.uc:9 | "),
                                                     S("7 | caption | GetCaption() | Unknown | "
                                                       "Native/default initialization | "),
                                                 }));
    // bNativeThing, layoutX and bScriptOnly are neither listed nor counted.
    EXPECT_EQ(mForm.InspectorInfoLabel()->text(),
              S("4 controls, 4 property assignments, 2 draw commands, 0 resource references"));
    // The last row has no binding: nothing to open.
    TNavigationLog navigation(mForm);
    // The root's last assignment is the caption without a binding, so the button asks for nothing.
    mForm.GoToLastAssignmentButton()->click();
    EXPECT_TRUE(navigation.Take().isEmpty());
}

TEST_F(WindowInspector, InternalNamesAreThoseOfTheEnginesOwnPrefixes)
{
    struct Case {
        const char* Name;
        bool bInternal;
    };
    // Matching ignores case and surrounding blanks and needs the prefix at the start of the name.
    // "bNative" alone counts, while "xlayout", "bNotNative" and the empty name do not.
    const Case cases[] = {{"bNativeFoo", true}, {"  bscriptbar ", true}, {"layoutX", true},     {"LAYOUT", true},
                          {"bNative", true},    {"xlayout", false},      {"bNotNative", false}, {"", false}};
    for (const Case& check : cases)
        EXPECT_EQ(TfrmWindowInspector::IsInternalPropertyName(S(check.Name)), check.bInternal) << check.Name;
}

TEST_F(WindowInspector, LocationConditionAndArgumentTexts)
{
    struct LocationCase {
        const char* File;
        int Line;
        const char* Text;
    };
    const LocationCase locations[] = {
        {"/game/TestUI/Classes/Probe.uc", 12, "Probe.uc:12"},
        {"C:\\DeusEx\\TestUI\\Classes\\Probe.uc", 3, "Probe.uc:3"},
        {"Probe.uc", 0, "Probe.uc"},
        {"Probe.uc", -2, "Probe.uc"},
        {"", 7, ":7"},
    };
    // The directory is stripped for either separator, a line of zero or below is left out, and an
    // empty file name still gives ":7".
    for (const LocationCase& location : locations) {
        const auto binding = MakeBinding(wsbkMethodCall, S(location.File), location.Line, 1, QString());
        EXPECT_EQ(TfrmWindowInspector::BindingLocationText(binding.get()), S(location.Text)) << location.File;
    }
    EXPECT_EQ(TfrmWindowInspector::BindingLocationText(nullptr), QString());

    // Negated items are wrapped as "not (...)", others appear as written, and all are joined with
    // " and ". No conditions give an empty text.
    EXPECT_EQ(TfrmWindowInspector::ConditionsText({}), QString());
    EXPECT_EQ(TfrmWindowInspector::ConditionsText({{S("a > 1"), true}}), S("not (a > 1)"));
    EXPECT_EQ(TfrmWindowInspector::ConditionsText({{S("a"), false}, {S("b || c"), true}, {S("d"), false}}),
              S("a and not (b || c) and d"));

    TQNWindowDrawCommand command;
    EXPECT_EQ(TfrmWindowInspector::DrawArgumentsText(command), QString());
    // A non-empty expression wins over the value, so "Missing" shows although its value is
    // Unknown. With no expression the value text is used, True for the boolean and the quoted text
    // as is; the fourth argument has no expression entry at all.
    command.Arguments = {TQNWindowPropertyValue::KnownNumber(10), TQNWindowPropertyValue::Unknown(),
                         TQNWindowPropertyValue::KnownBoolean(true), TQNWindowPropertyValue::KnownText(S("\"Hi\""))};
    command.ArgumentExpressions = {S("Width"), S("Missing"), S("")};
    EXPECT_EQ(TfrmWindowInspector::DrawArgumentsText(command), S("Width, Missing, True, \"Hi\""));
}

TEST_F(WindowInspector, ResourcesAreTheUniqueTexturesFontsSoundsMeshesAndClassesOfTheWindow)
{
    struct Case {
        const char* Source;
        TQNWindowPropertyValue Value;
        const char* Type; // "" when no resource
    };
    // The type is taken from the quoted prefix or from the property's name: Caption with Font'...'
    // is a Font, ClickSound with a plain name is a Sound. The expected rows exclude names such as
    // textColor or FontHeight even with a quoted value, as well as None/none, DSTY_Normal,
    // booleans, numbers, blank text, a string literal and internal names.
    const Case cases[] = {
        {"BackgroundTexture", TQNWindowPropertyValue::KnownText(S("Texture'Pkg.Tex'")), "Texture"},
        {"Background", TQNWindowPropertyValue::Symbolic(S("SomeTexture")), "Texture"},
        {"Logo", TQNWindowPropertyValue::KnownText(S("  texture'Pkg.Logo'  ")), "Texture"},
        {"TitleFont", TQNWindowPropertyValue::Symbolic(S("GetFont()")), "Font"},
        {"Caption", TQNWindowPropertyValue::KnownText(S("Font'Pkg.Big'")), "Font"},
        {"ClickSound", TQNWindowPropertyValue::KnownText(S("Pkg.Click")), "Sound"},
        {"Shape", TQNWindowPropertyValue::KnownText(S("Mesh'Pkg.Box'")), "Mesh"},
        {"ItemClass", TQNWindowPropertyValue::KnownText(S("class'Pkg.Item'")), "Class"},
        {"textColor", TQNWindowPropertyValue::KnownText(S("Texture'Pkg.Colour'")), ""},
        {"borderWidth", TQNWindowPropertyValue::KnownText(S("Texture'Pkg.W'")), ""},
        {"BackgroundStyle", TQNWindowPropertyValue::KnownText(S("Texture'Pkg.S'")), ""},
        {"SoundCount", TQNWindowPropertyValue::KnownText(S("Sound'Pkg.S'")), ""},
        {"TextureIndex", TQNWindowPropertyValue::KnownText(S("Texture'Pkg.I'")), ""},
        {"FontHeight", TQNWindowPropertyValue::KnownText(S("Font'Pkg.H'")), ""},
        {"FontSpacing", TQNWindowPropertyValue::KnownText(S("Font'Pkg.Sp'")), ""},
        {"BorderTexture", TQNWindowPropertyValue::KnownText(S("DSTY_Normal")), ""},
        {"IconTexture", TQNWindowPropertyValue::KnownText(S("None")), ""},
        {"HoverSound", TQNWindowPropertyValue::KnownText(S("none")), ""},
        {"bgTexture", TQNWindowPropertyValue::KnownBoolean(true), ""},
        {"PanelTexture", TQNWindowPropertyValue::KnownText(S("false")), ""},
        {"TileTexture", TQNWindowPropertyValue::KnownNumber(4), ""},
        {"CursorTexture", TQNWindowPropertyValue::KnownNumber(0, S("Texture'Pkg.Zero'")), ""},
        {"EmptyTexture", TQNWindowPropertyValue::KnownText(S("   ")), ""},
        {"Title", TQNWindowPropertyValue::KnownText(S("\"Texture\"")), ""},
        {"bNativeTexture", TQNWindowPropertyValue::KnownText(S("Texture'Pkg.Native'")), ""},
        {"layoutFont", TQNWindowPropertyValue::KnownText(S("Font'Pkg.Layout'")), ""},
    };
    auto model = std::make_unique<TQNWindowDesignModel>();
    TQNWindowDesignNode* self = model->AddNode(S("Self"), S("Probe"), nullptr);
    TQNWindowDesignNode* child = model->AddNode(S("winPanel"), S("TileWindow"), self);
    QStringList expected;
    // Each case is bound at the next line, so Probe.uc:N in a row tells which case produced it: 1
    // is BackgroundTexture, 2 Background, and so on in table order.
    int line = 1;
    for (const Case& resource : cases) {
        self->SetProperty(S(resource.Source), resource.Value,
                          MakeBinding(wsbkPropertyAssignment, kProbeFile, line++, 5, S(resource.Source)));
        if (*resource.Type)
            expected.append(S(resource.Type));
    }
    // Assigned again with the same value: still one row; under another node: a row of its own.
    self->SetProperty(S("BackgroundTexture"), TQNWindowPropertyValue::KnownText(S("TEXTURE'pkg.tex'")));
    // The root's reassignment above has no binding and a differently cased value, yet one root row
    // remains with the first spelling and Probe.uc:1. This child's row has no binding, so its
    // source cell is empty.
    child->SetProperty(S("BackgroundTexture"), TQNWindowPropertyValue::KnownText(S("Texture'Pkg.Tex'")));
    // Draw commands: DrawIcon needs the quoted form, the texture-drawing ones take any value.
    AddDraw(*child, wdckDrawIcon, TQNWindowPropertyValue::Symbolic(S("IconVar")));
    // Of the six commands, rows are expected only for this quoted icon and the symbolic stretched
    // texture. The symbolic icon, the number 0, the Unknown texture and DrawText give none, though
    // all six are counted as draw commands.
    AddDraw(*child, wdckDrawIcon, TQNWindowPropertyValue::KnownText(S("Texture'Pkg.Icon'")));
    TQNWindowDrawCommand& stretched =
        AddDraw(*child, wdckDrawStretchedTexture, TQNWindowPropertyValue::Symbolic(S("Owner.Tex")));
    stretched.SourceBinding = MakeBinding(wsbkMethodCall, kProbeFile, 90, 9, S("DrawStretchedTexture()"));
    AddDraw(*child, wdckDrawStretchedTexture, TQNWindowPropertyValue::KnownNumber(0));
    AddDraw(*child, wdckDrawTexture, TQNWindowPropertyValue::Unknown());
    AddDraw(*child, wdckDrawText);

    mForm.ShowDesign(S("Probe"), std::move(model));
    QStringList rows = Rows(mForm.ResourcesTree());
    ASSERT_GE(rows.size(), expected.size());
    // Properties are offered in the order of their sorted names.
    EXPECT_EQ(rows.mid(0, expected.size()), QStringList({
                                                S("Texture | SomeTexture | Self: Probe | background | Probe.uc:2"),
                                                S("Texture | Texture'Pkg.Tex' | Self: Probe | "
                                                  "backgroundtexture | Probe.uc:1"),
                                                S("Font | Font'Pkg.Big' | Self: Probe | caption | Probe.uc:5"),
                                                S("Sound | Pkg.Click | Self: Probe | clicksound | Probe.uc:6"),
                                                S("Class | class'Pkg.Item' | Self: Probe | itemclass | Probe.uc:8"),
                                                S("Texture | texture'Pkg.Logo' | Self: Probe | logo | Probe.uc:3"),
                                                S("Mesh | Mesh'Pkg.Box' | Self: Probe | shape | Probe.uc:7"),
                                                S("Font | GetFont() | Self: Probe | titlefont | Probe.uc:4"),
                                            }));
    EXPECT_EQ(rows.mid(expected.size()),
              QStringList({
                  S("Texture | Texture'Pkg.Tex' | winPanel: TileWindow | backgroundtexture | "),
                  S("Texture | Texture'Pkg.Icon' | winPanel: TileWindow | DrawIcon | "),
                  S("Texture | Owner.Tex | winPanel: TileWindow | DrawStretchedTexture | Probe.uc:90"),
              }));
    // 8 root rows plus 3 child rows give the 11 in the label, while all 6 draw commands are still
    // counted.
    ASSERT_EQ(mForm.ResourceItems().size(), 11u);
    EXPECT_TRUE(mForm.InspectorInfoLabel()->text().endsWith(S(", 6 draw commands, 11 resource references")))
        << mForm.InspectorInfoLabel()->text().toStdString();
}

TEST_F(WindowInspector, DoubleClicksAndButtonsAskToOpenTheirRowsPlace)
{
    TNavigationLog navigation(mForm);
    auto model = BuildProbeModel();
    // A texture-valued Icon on the root becomes the first Resources row, which opens at 50:3.
    model->Root->SetProperty(S("Icon"), TQNWindowPropertyValue::KnownText(S("Texture'Pkg.Icon'")),
                             MakeBinding(wsbkPropertyAssignment, kProbeFile, 50, 3, S("Icon")));
    // A binding without a file name opens nothing.
    model->Root->SetProperty(S("Tip"), TQNWindowPropertyValue::KnownText(S("\"tip\"")),
                             MakeBinding(wsbkPropertyAssignment, QString(), 51, 3, S("Tip")));
    mForm.ShowDesign(S("Probe"), std::move(model));
    QApplication::processEvents();

    // A double-click on the root row opens its first binding, the class declaration at 1:7.
    DoubleClick(mForm.HierarchyTree(), HierarchyIndex(mForm.HierarchyTree(), S("Self: Probe")));
    EXPECT_EQ(navigation.Take(), QStringList({kProbeFile + S(":1:7")}));
    mForm.InspectorPages()->setCurrentIndex(0);
    // Any column of a row works; row 1 of the root's creation trace is its InitWindow at 5:7.
    DoubleClick(mForm.CreationTraceTree(), mForm.CreationTraceTree()->model()->index(1, 2));
    EXPECT_EQ(navigation.Take(), QStringList({kProbeFile + S(":5:7")}));
    mForm.InspectorPages()->setCurrentIndex(1);
    QAbstractItemModel* history = mForm.PropertyHistoryTree()->model();
    // History rows are width, title, width, caption, icon, tip, so row 1 is title at 8:5 and row 3
    // is the native caption.
    DoubleClick(mForm.PropertyHistoryTree(), history->index(1, 0));
    EXPECT_EQ(navigation.Take(), QStringList({kProbeFile + S(":8:5")}));
    // "Native/default initialization" rows and rows without a file name open nothing.
    DoubleClick(mForm.PropertyHistoryTree(), history->index(3, 0));
    EXPECT_EQ(Rows(mForm.PropertyHistoryTree()).last(), S("9 | tip | \"tip\" | Known | :51 | "));
    // The last row is the tip, whose binding has no file. It opens nothing, as the caption before
    // it did, so a single Take covers both.
    DoubleClick(mForm.PropertyHistoryTree(), history->index(history->rowCount() - 1, 0));
    EXPECT_TRUE(navigation.Take().isEmpty());
    mForm.InspectorPages()->setCurrentIndex(2);
    // Column 1 of draw row 0 opens the DrawText binding at 40:9.
    DoubleClick(mForm.DrawTraceTree(), mForm.DrawTraceTree()->model()->index(0, 1));
    EXPECT_EQ(navigation.Take(), QStringList({kProbeFile + S(":40:9")}));
    DoubleClick(mForm.DrawTraceTree(), mForm.DrawTraceTree()->model()->index(1, 1));
    EXPECT_TRUE(navigation.Take().isEmpty()) << "a draw command without binding";
    mForm.InspectorPages()->setCurrentIndex(3);
    DoubleClick(mForm.ResourcesTree(), mForm.ResourcesTree()->model()->index(0, 0));
    EXPECT_EQ(navigation.Take(), QStringList({kProbeFile + S(":50:3")}));

    // Go to Class prefers the class declaration to the primary (creating) binding.
    FocusHierarchyRow(S("[conditional] wintitle: TextWindow"));
    mForm.GoToClassButton()->click();
    EXPECT_EQ(navigation.Take(), QStringList({kTitleFile + S(":1:7")}));
    mForm.GoToLastAssignmentButton()->click();
    EXPECT_TRUE(navigation.Take().isEmpty());
    DoubleClick(mForm.HierarchyTree(), HierarchyIndex(mForm.HierarchyTree(), S("[conditional] wintitle: TextWindow")));
    EXPECT_EQ(navigation.Take(), QStringList({kProbeFile + S(":14:16")}));

    // Without a handler nothing is raised.
    mForm.SetOnNavigate(nullptr);
    // Must not fail even though no one listens.
    mForm.GoToClassButton()->click();
}

// The creation trace of a created child ends with its own InitWindow, run after the NewChild
// call: "Go to Creation" opened that InitWindow instead of the creating call.
TEST_F(WindowInspector, GoToCreationOpensTheCreatingCallNotTheChildsInitWindow)
{
    TNavigationLog navigation(mForm);
    mForm.ShowDesign(S("Probe"), BuildProbeModel());
    FocusHierarchyRow(S("[conditional] wintitle: TextWindow"));
    mForm.GoToCreationButton()->click();
    EXPECT_EQ(navigation.Take(), QStringList({kProbeFile + S(":14:16")}));
    // Without an entry of the creation kind (the analysed window itself) the last entry opens.
    FocusHierarchyRow(S("Self: Probe"));
    mForm.GoToCreationButton()->click();
    EXPECT_EQ(navigation.Take(), QStringList({kProbeFile + S(":5:7")}));
    mForm.GoToLastAssignmentButton()->click();
    EXPECT_TRUE(navigation.Take().isEmpty()) << "the last row is the native caption";
}

TEST_F(WindowInspector, AModelWithoutRootShowsEmptyViews)
{
    // Both an empty model holding only a diagnostic and a null model are tried. Each round first
    // shows the probe so the views start full and must really be emptied.
    for (const bool bNullModel : {false, true}) {
        SCOPED_TRACE(bNullModel ? "no model" : "no root");
        mForm.ShowDesign(S("Probe"), BuildProbeModel());
        std::unique_ptr<TQNWindowDesignModel> model;
        if (!bNullModel) {
            model = std::make_unique<TQNWindowDesignModel>();
            model->AddDiagnostic(wdsError, S("The selected class is not a descendant of Extension.Window: Actor"),
                                 QString(), 0, 0);
        }
        mForm.ShowDesign(S("Actor"), std::move(model));
        EXPECT_EQ(mForm.ClassNameLabel()->text(), S("Window inspector: Actor"));
        EXPECT_EQ(mForm.SelectedNode(), nullptr);
        for (QTreeView* tree : {mForm.HierarchyTree(), mForm.CreationTraceTree(), mForm.PropertyHistoryTree(),
                                mForm.DrawTraceTree(), mForm.ResourcesTree()})
            EXPECT_EQ(tree->model()->rowCount(), 0) << tree->objectName().toStdString();
        for (QPushButton* button :
             {mForm.GoToClassButton(), mForm.GoToCreationButton(), mForm.GoToLastAssignmentButton()})
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        EXPECT_EQ(mForm.InspectorInfoLabel()->text(),
                  S("0 controls, 0 property assignments, 0 draw commands, 0 resource references"));
    }
}

TEST_F(WindowInspector, ASecondModelFreesTheFirstAndClosingOnlyHides)
{
    // The first model's class name is shared with this copy until the model is freed.
    const QString marker = S("Marker") + QString::number(7);
    // The marker is built at run time, so copying it into ClassName shares its data. isDetached()
    // stays false while the model lives and turns true once the model is freed.
    auto first = BuildProbeModel();
    first->ClassName = marker;
    ASSERT_FALSE(marker.isDetached());
    mForm.ShowDesign(S("Probe"), std::move(first));
    EXPECT_FALSE(marker.isDetached()) << "the form keeps the model it shows";

    QPointer<TfrmWindowInspector> form(&mForm);
    // close() only hides: after events run, the QPointer still points at the form.
    mForm.close();
    QApplication::processEvents();
    ASSERT_TRUE(form);
    EXPECT_FALSE(mForm.isVisible());

    auto second = std::make_unique<TQNWindowDesignModel>();
    TQNWindowDesignNode* root = second->AddNode(S("Self"), S("Other"), nullptr);
    // Showing a second model both frees the first and makes the hidden form visible again.
    mForm.ShowDesign(S("Other"), std::move(second));
    EXPECT_TRUE(marker.isDetached()) << "the first model was not freed";
    EXPECT_TRUE(mForm.isVisible());
    EXPECT_EQ(mForm.SelectedNode(), root);
    EXPECT_EQ(HierarchyRows(mForm.HierarchyTree()), QStringList({S("Self: Other")}));
    EXPECT_TRUE(Rows(mForm.CreationTraceTree()).isEmpty());
    EXPECT_FALSE(mForm.GoToCreationButton()->isEnabled());
    EXPECT_FALSE(mForm.GoToLastAssignmentButton()->isEnabled());
    EXPECT_EQ(mForm.InspectorInfoLabel()->text(),
              S("1 controls, 0 property assignments, 0 draw commands, 0 resource references"));
}

TEST(WindowInspectorOwner, IsATopLevelWindowThatItsOwnerFrees)
{
    auto owner = std::make_unique<QWidget>();
    owner->setGeometry(100, 100, 1400, 900);
    // The form gets the owner as its Qt parent but is still its own window. Deleting the owner
    // deletes the form, which the QPointer reports as null.
    QPointer<TfrmWindowInspector> form = new TfrmWindowInspector(owner.get());
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->parentWidget(), owner.get());
    owner->show();
    form->ShowDesign(S("Probe"), BuildProbeModel());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(owner->isVisible()) << "a tool window, not a replacement of its owner";
    owner.reset();
    EXPECT_TRUE(form.isNull());
}

// The owner's answers about the scripts: whether they are unchanged, and a new analysis (from
// Build) when asked for one; the prompts shown are recorded and answered with Answer.
class WindowInspectorOutdated : public WindowInspector {
protected:
    void SetUp() override
    {
        // Reports bCurrent as the staleness answer, after checking the callback gets this form and
        // the model it shows.
        mForm.SetOnCheckDesignCurrent([this](TfrmWindowInspector& Sender, const TQNWindowDesignModel& AModel) {
            EXPECT_EQ(&Sender, &mForm);
            EXPECT_EQ(&AModel, mForm.Model());
            return bCurrent;
        });
        // Records each class the form asks to analyse and hands back whatever Build makes; a null
        // result is allowed.
        mForm.SetOnAnalyzeClass([this](TfrmWindowInspector&, const QString& AClassName) {
            Analyses.append(AClassName);
            return Build();
        });
    }

    bool bCurrent = true;
    // By default a rebuild reproduces the titled probe, so the selected control can be found
    // again.
    std::function<std::unique_ptr<TQNWindowDesignModel>()> Build = BuildTitledProbeModel;
    QStringList Analyses;
    TQNPromptButton Answer = pbNo;
    QStringList Prompts;
    // Every prompt must be a Yes/No confirmation. Its text is recorded and the current Answer is
    // returned.
    TQNScopedPromptHandler mPrompts{[this](TQNPromptKind Kind, const QString& Text, unsigned Buttons) {
        EXPECT_EQ(Kind, TQNPromptKind::Confirmation);
        EXPECT_EQ(Buttons, unsigned(pbYes | pbNo));
        Prompts.append(Text);
        return Answer;
    }};
};

const QString kOutdatedPrompt =
    S("The Window Inspector view is outdated: a script it was built from has changed. Rebuild the view now?");

TEST_F(WindowInspectorOutdated, EveryGoToOffersARebuildInsteadOfOpeningAnOutdatedPlace)
{
    // Builds an entrance that switches to a tab and double-clicks row 0, column 0 of that tab's
    // tree.
    const auto onPage = [](int Page, QTreeView* (TfrmWindowInspector::*Tree)() const) {
        return [Page, Tree](TfrmWindowInspector& Form) {
            Form.InspectorPages()->setCurrentIndex(Page);
            DoubleClick((Form.*Tree)(), (Form.*Tree)()->model()->index(0, 0));
        };
    };
    struct GoTo {
        const char* Name;
        std::function<void(TfrmWindowInspector&)> Take;
        QString Place;
    };
    // Expected places for winTitle: history row 0 and resources row 0 are the texture at 15:5,
    // creation-trace row 0 is Probe.InitWindow at 5:7, and draw row 0 is the icon at 41:9.
    const GoTo entrances[] = {
        {"Go to Class", [](TfrmWindowInspector& Form) { Form.GoToClassButton()->click(); }, kTitleFile + S(":1:7")},
        {"Go to Creation", [](TfrmWindowInspector& Form) { Form.GoToCreationButton()->click(); },
         kProbeFile + S(":14:16")},
        {"Last Assignment", [](TfrmWindowInspector& Form) { Form.GoToLastAssignmentButton()->click(); },
         kProbeFile + S(":15:5")},
        {"hierarchy",
         [](TfrmWindowInspector& Form) {
             DoubleClick(Form.HierarchyTree(),
                         HierarchyIndex(Form.HierarchyTree(), S("[conditional] wintitle: TextWindow")));
         },
         kProbeFile + S(":14:16")},
        {"Creation Trace", onPage(0, &TfrmWindowInspector::CreationTraceTree), kProbeFile + S(":5:7")},
        {"Property History", onPage(1, &TfrmWindowInspector::PropertyHistoryTree), kProbeFile + S(":15:5")},
        {"Draw Trace", onPage(2, &TfrmWindowInspector::DrawTraceTree), kProbeFile + S(":41:9")},
        {"Resources", onPage(3, &TfrmWindowInspector::ResourcesTree), kProbeFile + S(":15:5")},
    };
    TNavigationLog navigation(mForm);
    for (const GoTo& entrance : entrances) {
        SCOPED_TRACE(entrance.Name);
        // A fresh model each round, since a Yes answer replaces the shown one.
        mForm.ShowDesign(S("Probe"), BuildTitledProbeModel());
        QApplication::processEvents();
        FocusHierarchyRow(S("[conditional] wintitle: TextWindow"));
        Prompts.clear();
        Analyses.clear();

        bCurrent = true;
        entrance.Take(mForm);
        EXPECT_EQ(navigation.Take(), QStringList{entrance.Place}) << "unchanged scripts: opened at once";
        EXPECT_TRUE(Prompts.isEmpty());

        // With the scripts reported changed and No answered, the form asks once, opens nothing,
        // keeps its model and analyses nothing.
        bCurrent = false;
        const TQNWindowDesignModel* shown = mForm.Model();
        Answer = pbNo;
        entrance.Take(mForm);
        EXPECT_EQ(Prompts, QStringList{kOutdatedPrompt});
        EXPECT_TRUE(navigation.Take().isEmpty()) << "No opens nothing";
        EXPECT_EQ(mForm.Model(), shown) << "No leaves the view";
        EXPECT_TRUE(Analyses.isEmpty());

        // Yes asks again, analyses "Probe" once and shows a new model. winTitle is found again by
        // name and stays current.
        Answer = pbYes;
        entrance.Take(mForm);
        EXPECT_EQ(Prompts.size(), 2);
        EXPECT_TRUE(navigation.Take().isEmpty()) << "Yes rebuilds, it does not open";
        EXPECT_EQ(Analyses, QStringList{S("Probe")});
        EXPECT_NE(mForm.Model(), shown);
        ASSERT_NE(mForm.SelectedNode(), nullptr);
        EXPECT_EQ(mForm.SelectedNode()->Name, S("wintitle")) << "the control stays selected";
        EXPECT_EQ(CurrentHierarchyText(), S("[conditional] wintitle: TextWindow"));
        EXPECT_TRUE(mForm.isVisible());

        // The rebuilt view is current again.
        bCurrent = true;
        entrance.Take(mForm);
        EXPECT_EQ(navigation.Take(), QStringList{entrance.Place});
    }
}

TEST_F(WindowInspectorOutdated, ARebuildKeepsTheSelectedControlWhereTheNewAnalysisStillHasIt)
{
    // Two buttons of the same name and class: the second stays the one selected.
    Build = [] {
        // Root children become wintitle, btnok, btnok, so index 2 is the second button of that
        // name.
        auto model = BuildTitledProbeModel();
        model->AddNode(S("btnok"), S("ButtonWindow"), model->Root);
        return model;
    };
    mForm.ShowDesign(S("Probe"), Build());
    mForm.HierarchyTree()->setCurrentIndex(
        mForm.HierarchyTree()->model()->index(2, 0, HierarchyIndex(mForm.HierarchyTree(), S("Self: Probe"))));
    ASSERT_EQ(mForm.SelectedNode(), mForm.Model()->Root->Children[2]);
    // The rebuild keeps the second button selected, not the first node matching the name and
    // class.
    mForm.RebuildDesign();
    EXPECT_EQ(mForm.SelectedNode(), mForm.Model()->Root->Children[2]);
    EXPECT_EQ(mForm.HierarchyTree()->currentIndex().row(), 2);

    // A control the new analysis no longer creates leaves the root selected.
    FocusHierarchyRow(S("Icon: Window"));
    // The selected Icon is renamed in the new analysis, so no node matches and the root is
    // selected instead.
    Build = [] {
        auto model = BuildTitledProbeModel();
        model->Root->Children.front()->Children.front()->Name = S("Picture");
        return model;
    };
    mForm.RebuildDesign();
    EXPECT_EQ(mForm.SelectedNode(), mForm.Model()->Root);
    EXPECT_EQ(CurrentHierarchyText(), S("Self: Probe"));

    // An analysis that gives nothing empties the view, as showing no model does.
    Build = [] { return std::unique_ptr<TQNWindowDesignModel>(); };
    // A null analysis leaves no model but keeps the class name; each of the three rebuilds asked
    // for "Probe".
    mForm.RebuildDesign();
    EXPECT_EQ(mForm.Model(), nullptr);
    EXPECT_EQ(mForm.ClassName(), S("Probe"));
    EXPECT_EQ(Analyses, QStringList({S("Probe"), S("Probe"), S("Probe")}));
}

TEST_F(WindowInspector, EscClosesTheWindowFromAnyOfItsControls)
{
    for (QWidget* focused : std::initializer_list<QWidget*>{mForm.HierarchyTree(), mForm.CreationTraceTree(),
                                                            mForm.GoToClassButton(), mForm.InspectorPages(), &mForm}) {
        SCOPED_TRACE(focused->metaObject()->className());
        // Re-shown every round, since the previous Escape hid the form.
        mForm.ShowDesign(S("Probe"), BuildProbeModel());
        ASSERT_TRUE(mForm.isVisible());
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_FALSE(mForm.isVisible());
    }
}
