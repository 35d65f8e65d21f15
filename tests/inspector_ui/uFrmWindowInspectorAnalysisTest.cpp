// The inspector window over a real analysis of a small window class.
#include "WindowInspectorTestSupport.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Probe's second child is of this class. It has no DrawWindow, and its InitWindow sets a
// background texture. So the panel adds one resource reference, located at Panel.uc:5 (the
// SetBackground line), and its InitWindow at Panel.uc:3 ends the panel's creation trace.
const char* const kPanelScript = R"(class Panel extends Window;

event InitWindow()
{
    SetBackground(Texture'DeusExUI.PanelBack');
}
)";

// The analysed window. InitWindow calls CreateControls, which always creates a TextWindow but
// creates a Panel only under bShowTitle. DrawWindow draws an icon unconditionally and a text only
// under the same flag. The defaultproperties entry gives bShowTitle a known start value of True.
const char* const kProbeScript = R"(class Probe extends Window;

var TextWindow winTitle;
var Window winPanel;
var bool bShowTitle;

event InitWindow()
{
    CreateControls();
}

function CreateControls()
{
    winTitle = TextWindow(NewChild(class'TextWindow'));
    winTitle.SetPos(10, 20);
    if (bShowTitle)
        winPanel = NewChild(class'Panel');
}

event DrawWindow(GC gc)
{
    gc.DrawIcon(4, 4, Texture'DeusExUI.TitleIcon');
    if (bShowTitle)
        gc.DrawText(10, 10, Width - 20, 16, "Title");
}

defaultproperties
{
    bShowTitle=True
}
)";

// Adds both scripts to one TWindowGame, analyses Probe and shows that analysis in the form, so
// every test starts with the root row current. The paths AddClass returned are kept so expected
// navigation targets can be built as path:line:column.
class WindowInspectorAnalysis : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPanelPath = mGame.AddClass(S("Panel"), S(kPanelScript));
        mProbePath = mGame.AddClass(S("Probe"), S(kProbeScript));
        mForm.ShowDesign(S("Probe"), mGame.Analyze(S("Probe")));
        // Runs pending events so the freshly shown form has settled before a test reads its views.
        QApplication::processEvents();
    }
    void Focus(const QString& Text)
    {
        // Finds the hierarchy row by its displayed text, including a "[conditional] " prefix, and
        // fails the test at once when no row shows it.
        const QModelIndex index = HierarchyIndex(mForm.HierarchyTree(), Text);
        ASSERT_TRUE(index.isValid()) << Text.toStdString();
        // Moves the current index as a user click would, which is what makes the form refill its
        // trace, history and draw views for that control.
        mForm.HierarchyTree()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
    }
    // "file:line:column" of the needle in the script.
    static QString Place(const QString& Path, const char* Script, const char* Needle)
    {
        return Path + QLatin1Char(':') + At(S(Script), S(Needle));
    }
    // "Probe.uc:line" of the needle in the probe.
    static QString ProbeLine(const char* Needle)
    {
        // Keeps only the first colon-separated field of what At reports, the line, because the
        // inspector's location cells read "file:line" without a column.
        return S("Probe.uc:") + At(S(kProbeScript), S(Needle)).section(QLatin1Char(':'), 0, 0);
    }
    // The rows whose second cell is Property.
    QStringList HistoryOf(const QString& Property) const
    {
        QStringList rows;
        // History cells are joined by " | " and field 1 holds the property name, so a row such as
        // "3 | title | ..." is kept for "title"; the rows keep their listed order, so last() is
        // the latest assignment.
        for (const QString& row : Rows(mForm.PropertyHistoryTree())) {
            if (row.section(S(" | "), 1, 1) == Property)
                rows.append(row);
        }
        return rows;
    }

    TWindowGame mGame;
    QString mPanelPath;
    QString mProbePath;
    TfrmWindowInspector mForm;
};

} // namespace

TEST_F(WindowInspectorAnalysis, ShowsTheReconstructedControlsWithTheirTraces)
{
    EXPECT_EQ(mForm.windowTitle(), S("Window Inspector - Probe"));
    // Only the panel row carries "[conditional]" because its NewChild call sits under if
    // (bShowTitle); the control names are expected in lower case.
    EXPECT_EQ(HierarchyRows(mForm.HierarchyTree()), QStringList({
                                                        S("Self: Probe"),
                                                        S("  wintitle: TextWindow"),
                                                        S("  [conditional] winpanel: Panel"),
                                                    }));
    EXPECT_EQ(mForm.HierarchyTree()->currentIndex().data().toString(), S("Self: Probe"));
    // The root's creation trace is its class declaration followed by its InitWindow; the empty
    // fourth cell is the condition column.
    EXPECT_EQ(Rows(mForm.CreationTraceTree()),
              QStringList({
                  S("1 | class Probe | ") + ProbeLine("class Probe") + S(" | "),
                  S("2 | Probe.InitWindow() | ") + ProbeLine("event InitWindow") + S(" | "),
              }));
    // A draw row reads phase, command, arguments as written in the script, location and condition;
    // only DrawText lies under bShowTitle, so only it has a condition.
    EXPECT_EQ(Rows(mForm.DrawTraceTree()), QStringList({
                                               S("DrawWindow | DrawIcon | 4, 4, Texture'DeusExUI.TitleIcon' | ") +
                                                   ProbeLine("gc.DrawIcon") + S(" | "),
                                               S("DrawWindow | DrawText | 10, 10, Width - 20, 16, \"Title\" | ") +
                                                   ProbeLine("gc.DrawText") + S(" | bShowTitle"),
                                           }));
    // The defaults are listed first, then what InitWindow assigned; the engine's own names never.
    const QStringList history = Rows(mForm.PropertyHistoryTree());
    ASSERT_FALSE(history.isEmpty());
    // The first cells must strictly increase, so the rows follow assignment order and no sequence
    // number appears twice.
    for (int row = 0; row + 1 < history.size(); ++row)
        EXPECT_LT(history[row].section(S(" | "), 0, 0).toInt(), history[row + 1].section(S(" | "), 0, 0).toInt());
    for (const QString& row : history)
        EXPECT_FALSE(TfrmWindowInspector::IsInternalPropertyName(row.section(S(" | "), 1, 1))) << row.toStdString();
    EXPECT_EQ(HistoryOf(S("bshowtitle")).size(), 2) << "the start value and the default";
    EXPECT_TRUE(
        HistoryOf(S("bshowtitle")).last().endsWith(S(" | True | Known | ") + ProbeLine("bShowTitle=True") + S(" | ")))
        << HistoryOf(S("bshowtitle")).last().toStdString();

    Focus(S("wintitle: TextWindow"));
    EXPECT_EQ(Rows(mForm.CreationTraceTree()),
              QStringList({
                  S("1 | Probe.InitWindow() | ") + ProbeLine("event InitWindow") + S(" | "),
                  S("2 | Probe.CreateControls() | ") + ProbeLine("function CreateControls") + S(" | "),
                  S("3 | NewChild(TextWindow) | ") + ProbeLine("NewChild(class'TextWindow')") + S(" | "),
              }));
    // The x value comes from SetPos(10, 20). The row's own sequence number is copied into the
    // expectation, since the test does not fix which assignment number SetPos gets.
    EXPECT_EQ(HistoryOf(S("x")).last(), HistoryOf(S("x")).last().section(S(" | "), 0, 0) + S(" | x | 10 | Known | ") +
                                            ProbeLine("winTitle.SetPos") + S(" | "));
    // No script here gives TextWindow a DrawWindow, and its draw trace is expected to be empty.
    EXPECT_TRUE(Rows(mForm.DrawTraceTree()).isEmpty());

    Focus(S("[conditional] winpanel: Panel"));
    const QStringList trace = Rows(mForm.CreationTraceTree());
    // Four steps: InitWindow, CreateControls, the NewChild(Panel) call carrying its "(bShowTitle)"
    // condition, and then the panel's own InitWindow in Panel.uc.
    ASSERT_EQ(trace.size(), 4);
    EXPECT_EQ(trace[2], S("3 | NewChild(Panel) | ") + ProbeLine("NewChild(class'Panel')") + S(" | (bShowTitle)"));
    EXPECT_EQ(trace[3], S("4 | Panel.InitWindow() | Panel.uc:3 | "));

    // Resources of the whole window, whichever control is selected.
    EXPECT_EQ(Rows(mForm.ResourcesTree()),
              QStringList({
                  S("Texture | Texture'DeusExUI.TitleIcon' | Self: Probe | DrawIcon | ") + ProbeLine("gc.DrawIcon"),
                  S("Texture | Texture'DeusExUI.PanelBack' | winpanel: Panel | background | Panel.uc:5"),
              }));
    // The assignment count is not hard-coded. It is summed over every node's history, skipping
    // internal names as the history view does, and the label must show that sum next to the fixed
    // 3 controls, 2 draws and 2 resources.
    const TQNWindowDesignModel& model = *mForm.Model();
    qint64 assignments = 0;
    for (const auto& node : model.Nodes) {
        QStringList names;
        node->CollectPropertyNames(names);
        for (const QString& name : names) {
            if (!TfrmWindowInspector::IsInternalPropertyName(name))
                assignments += static_cast<qint64>(node->GetPropertyHistory(name)->size());
        }
    }
    EXPECT_EQ(
        mForm.InspectorInfoLabel()->text(),
        QStringLiteral("3 controls, %1 property assignments, 2 draw commands, 2 resource references").arg(assignments));
}

// "Go to Creation" opened the child's own InitWindow, the last entry of its creation trace,
// instead of the NewChild call that created it.
TEST_F(WindowInspectorAnalysis, GoToCreationOpensTheNewChildCall)
{
    TNavigationLog navigation(mForm);
    Focus(S("[conditional] winpanel: Panel"));
    // The panel's creation trace ends with Panel.InitWindow, yet the button must open the
    // NewChild(class'Panel') call in the probe script.
    mForm.GoToCreationButton()->click();
    EXPECT_EQ(navigation.Take(), QStringList({Place(mProbePath, kProbeScript, "NewChild(class'Panel')")}));
    // Go to Class opens the declaration in the panel's own file, not in the file of the window
    // that created it.
    mForm.GoToClassButton()->click();
    EXPECT_EQ(navigation.Take(), QStringList({Place(mPanelPath, kPanelScript, "Panel extends")}));
    // The call's visibility is set after the child's InitWindow ran: the last assignment.
    EXPECT_TRUE(Rows(mForm.PropertyHistoryTree()).last().contains(S(" | bisvisible | True | Known | ")));
    // The bisvisible row listed last points at the NewChild line, so Last Assignment opens that
    // call as well.
    mForm.GoToLastAssignmentButton()->click();
    EXPECT_EQ(navigation.Take(), QStringList({Place(mProbePath, kProbeScript, "NewChild(class'Panel')")}));

    Focus(S("Self: Probe"));
    mForm.GoToCreationButton()->click();
    EXPECT_EQ(navigation.Take(), QStringList({Place(mProbePath, kProbeScript, "InitWindow")}));
    // Double-clicking a hierarchy row asks for the place where that control is created.
    DoubleClick(mForm.HierarchyTree(), HierarchyIndex(mForm.HierarchyTree(), S("wintitle: TextWindow")));
    EXPECT_EQ(navigation.Take(), QStringList({Place(mProbePath, kProbeScript, "NewChild(class'TextWindow')")}));
    // Index 2 is the Draw Trace tab. Row 1 of the root's draw trace is the DrawText call, so the
    // double-click opens DrawText(10.
    mForm.InspectorPages()->setCurrentIndex(2);
    Focus(S("Self: Probe"));
    DoubleClick(mForm.DrawTraceTree(), mForm.DrawTraceTree()->model()->index(1, 0));
    EXPECT_EQ(navigation.Take(), QStringList({Place(mProbePath, kProbeScript, "DrawText(10")}));
}
