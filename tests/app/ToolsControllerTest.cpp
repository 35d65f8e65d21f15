// The tools controller on a window of the test's own with the editing services and fakes of the
// other controllers, and the tool commands the composed window routes.
#include "EditorWorkbench.h"
#include "FakeMainServices.h"
#include "GameFolder.h"
#include "QNCodeEditor.h"
#include "QNMainFindReferences.h"
#include "QNMainSettings.h"
#include "QNMainToolsController.h"
#include "QNMethodNavigatorComboBox.h"
#include "QNModalRunner.h"
#include "QNPrompt.h"
#include "QNProjectIndexerWorker.h"
#include "QNDocument.h"
#include "QNTestSamplePackages.h"
#include "SettingsFontStyle.h"
#include "../navigation/ReferenceGame.h"
#include "QNEditorColorSchemes.h"
#include "QNDocumentManager.h"
#include "uFraBuildOutput.h"
#include "uFrmFindReferences.h"
#include "uFrmResourceBrowser.h"
#include "uFrmResourceBrowserSounds.h"
#include "uFrmMain.h"
#include "uFrmSettings.h"
#include "uFrmCurveEditor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Tests that drive the tools controller in two ways. Some use a TTools fixture, which wires it to
// a workbench window of the test's own, a settings record, a real or fake settings store and fakes
// that log their calls. Others use a full TfrmMain window, whose menu actions and document manager
// route to the controller. Scoped modal runners and prompt handlers stand in for the user, so each
// test checks the call log, the settings record or the ini file written to a temporary folder.
// Tests that change process-wide state (editor appearance, browser texture settings,
// GCurveEditorState) reset it before or after. SampleGameRoot is the sample game under the build's
// samples directory.
const QString SampleGameRoot = QStringLiteral(QN_SAMPLES_DIR "/DeusExSample");

// The tools controller with its services: the editing services on a window of the test's own,
// a settings record, a settings controller that keeps its file in a folder of the test's own,
// and fakes of the other controllers.
struct TTools {
    // bRealSettingsFile: the settings store is a settings controller writing the file, else a fake.
    explicit TTools(bool bRealSettingsFile = true)
    {
        // Scheme 0 is captured from the first editor a scheme is applied to, in the program the
        // main window's at start-up: a settings dialog opened first here would give its blank
        // previews' look to every later window of this test program.
        static const bool bStartLookCaptured = [] {
            // A whole main window is built once per process, before any settings dialog, so that
            // scheme 0 is captured from a real editor; the static initialiser makes every later
            // TTools skip this.
            const TfrmMain window({});
            return true;
        }();
        (void)bStartLookCaptured;
        // BottomPanel is declared before Bottom, so this widget outlives the fake that points at
        // it.
        Bottom.Panel = &BottomPanel;
        TQNSettingsWindowParts parts;
        parts.Window = &Bench.Window;
        parts.TemplateEditor = Bench.TemplateEditor;
        parts.ScriptHighlighter = Bench.Highlighter.get();
        // The lambda reads the window height each time it is called and captures this, so it is
        // only valid while the fixture lives.
        parts.FunctionBarTop = [this] { return Bench.Window.height(); };
        // The settings controller is built in both modes; with bRealSettingsFile false it still
        // exists, but the tools controller is handed FakeStore, so a save shows up as
        // "SaveSettings" in Log instead of in a file.
        SettingsFile = std::make_unique<TQNMainSettingsController>(Settings, std::move(parts), BuildLog);
        IQNSettingsStore& store = bRealSettingsFile ? static_cast<IQNSettingsStore&>(*SettingsFile) : FakeStore;
        // The controller keeps references to the members above. Declaring it last makes it
        // destroyed first, before anything it refers to.
        Controller = std::make_unique<TQNMainToolsController>(Bench.Window, Settings, *Bench.Index, *Bench.Documents,
                                                              Bench.TemplateEditor, BuildLog, Bottom, Editor, Project,
                                                              ClassTree, References, store);
    }
    // Tool windows are freed while every member they may use still exists.
    ~TTools()
    {
        // A test may already have reset Controller (the settings dialog lifetime test does), so
        // the null check is needed.
        if (Controller)
            Controller->FreeToolWindows();
    }

    TEditorWorkbench Bench;
    TQNMainWindowSettings Settings;
    // One log shared by every fake below, so calls from different controllers come back as one
    // ordered list from Take().
    TFakeCallLog Log;
    TFakeBuildLog BuildLog;
    QWidget BottomPanel;
    TFakeBottomPanel Bottom{Log};
    TFakeEditorCommands Editor{Log};
    TFakeProjectScripts Project{Log};
    TFakeClassTreeView ClassTree{Log};
    TFakeReferenceCommands References{Log};
    TFakeSettingsStore FakeStore{Log};
    // Built in the constructor from Settings and BuildLog, which are declared above it and so are
    // constructed first.
    std::unique_ptr<TQNMainSettingsController> SettingsFile;
    std::unique_ptr<TQNMainToolsController> Controller;
};

} // namespace

// The game context is found from the root in use, or from the start-up root when none is in use
// yet. When neither is set, the call fails and shows one Information prompt.
TEST(ToolsController, GameContextIsRootIniAndPackagesOrTheMissingRootMessage)
{
    QStringList prompts;
    TQNScopedPromptHandler handler([&](TQNPromptKind Kind, const QString& Text, unsigned) {
        EXPECT_EQ(Kind, TQNPromptKind::Information);
        prompts << Text;
        return pbOk;
    });
    TTools tools;
    {
        TQNToolGameContext context;
        // A stale entry shows that a failed call empties PackageNames instead of leaving old data
        // behind.
        context.PackageNames << QStringLiteral("stale");
        EXPECT_FALSE(tools.Controller->TryGetGameContext(context));
        EXPECT_EQ(prompts, QStringList{QStringLiteral("Game root was not found. Open a script inside the game "
                                                      "directory or configure Root in Quarnel.ini.")});
        EXPECT_TRUE(context.PackageNames.isEmpty());
    }
    prompts.clear();
    // The start-up root when none is in use yet, else the one in use.
    tools.Project.StartupRoot = SampleGameRoot;
    TQNToolGameContext startup;
    ASSERT_TRUE(tools.Controller->TryGetGameContext(startup));
    EXPECT_EQ(startup.RootDirectoryName, SampleGameRoot);
    // The start-up root now points elsewhere while the settings record holds the sample root; the
    // result still being the sample proves that the root in use wins.
    tools.Project.StartupRoot = QStringLiteral("/elsewhere");
    tools.Settings.RootDirectoryName = SampleGameRoot;
    TQNToolGameContext context;
    ASSERT_TRUE(tools.Controller->TryGetGameContext(context));
    EXPECT_TRUE(prompts.isEmpty());
    // Paths are compared canonically, so separators or links in the returned root do not fail the
    // check.
    EXPECT_EQ(QDir(context.RootDirectoryName).canonicalPath(), QDir(SampleGameRoot).canonicalPath());
    EXPECT_TRUE(context.GameIniFileName.endsWith(QStringLiteral("/System/DeusEx.ini")));
    // The package names are expected in this order: Core, Engine, SampleMod.
    EXPECT_EQ(context.PackageNames,
              (QStringList{QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("SampleMod")}));
}

namespace {

// A full main window whose settings file and user folder are redirected into a temporary folder,
// so the real Options > Settings action can be tested from end to end.
class SettingsCommand : public ::testing::Test {
protected:
    // Options > Settings with Work doing what the user does in the dialog.
    void Run(const std::function<void(TfrmSettings&)>& Work)
    {
        // The runner replaces the dialog's modal loop. The result is preset to Rejected, so a Work
        // that clicks neither button counts as Cancel. The value returned is whatever result the
        // OK or Cancel click left.
        TQNScopedModalRunner runner([&](QDialog& Dialog) {
            auto& dialog = dynamic_cast<TfrmSettings&>(Dialog);
            dialog.setResult(QDialog::Rejected);
            Work(dialog);
            return dialog.result();
        });
        // The action is found by object name and triggered, so the test also covers the window
        // routing the command to the tools controller.
        mWindow.findChild<QAction*>(QStringLiteral("mnuOptionsSettings"))->trigger();
    }
    QString SettingsFile() const { return mFolder.filePath(QStringLiteral("quarnel.ini")); }
    TQNCodeEditor* ActiveEditor() { return mWindow.DocumentManager()->ActiveEditor(); }

    QTemporaryDir mFolder;
    // Members are built in declaration order: mFolder first, so SettingsFile() gives a real path,
    // and mWindow last, so it already reads and writes the redirected places.
    TQNScopedSettingsPlaces mPlaces{SettingsFile(), mFolder.filePath(QStringLiteral("user"))};
    TfrmMain mWindow{{}};
};

} // namespace

TEST(ToolsController, SettingsDialogOkGivesTheEditorsTheChoiceAndSavesAtOnceCancelNothing)
{
    // With the fake store, each effect of OK or Cancel arrives as a line in the shared log.
    TTools tools(false);
    const auto run = [&](const std::function<void(TfrmSettings&)>& Work) {
        TQNScopedModalRunner runner([&](QDialog& Dialog) {
            Dialog.setResult(QDialog::Rejected);
            Work(dynamic_cast<TfrmSettings&>(Dialog));
            return Dialog.result();
        });
        tools.Controller->mnuOptionsSettingsClick();
    };
    run([](TfrmSettings& Dialog) {
        Dialog.ColorSchemeBox()->setCurrentIndex(3);
        Dialog.FontSizeBox()->setCurrentText(QStringLiteral("15"));
        Dialog.CancelButton()->click();
    });
    EXPECT_TRUE(tools.Log.Take().isEmpty()) << "Cancel changes nothing";
    run([](TfrmSettings& Dialog) {
        Dialog.ColorSchemeBox()->setCurrentIndex(3);
        Dialog.FontSizeBox()->setCurrentText(QStringLiteral("15"));
        Dialog.OkButton()->click();
    });
    EXPECT_EQ(
        tools.Log.Take(),
        (QStringList{QStringLiteral("ApplyEditorFont(15)"),
                     QStringLiteral("ApplyEditorAppearance(%1,3)").arg(int(tools.Bench.TemplateEditor->Ligatures())),
                     QStringLiteral("SaveSettings")}));
    // The appearance record is process-wide: it is read here to check it holds scheme 3, then
    // reset so later tests start from the defaults.
    TQNEditorAppearanceSettings appearance;
    GetEditorAppearanceSettings(appearance);
    EXPECT_EQ(appearance.ColorSchemeIndex, 3);
    SetEditorAppearanceSettings(TQNEditorAppearanceSettings{});
}

TEST(ToolsController, SettingsDialogIsMadeOnFirstUseKeptAndFreedWithTheController)
{
    TTools tools(false);
    EXPECT_EQ(tools.Controller->SettingsForm(), nullptr) << "nothing is made before it is wanted";
    std::vector<QDialog*> shown;
    TQNScopedModalRunner runner([&](QDialog& Dialog) {
        shown.push_back(&Dialog);
        // The dialog is only recorded and rejected, so the two shown pointers can be compared for
        // one reused dialog.
        return int(QDialog::Rejected);
    });
    tools.Controller->mnuOptionsSettingsClick();
    tools.Controller->mnuOptionsSettingsClick();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]) << "one dialog serves the whole run";
    EXPECT_EQ(shown[0], tools.Controller->SettingsForm());
    EXPECT_EQ(shown[0]->parentWidget(), &tools.Bench.Window) << "placed and modal on the main window";
    const QPointer<QDialog> dialog = shown[0];
    // Destroying the controller must delete the dialog; the QPointer turns null when that happens.
    tools.Controller.reset();
    EXPECT_TRUE(dialog.isNull()) << "freed with the controller";
}

TEST_F(SettingsCommand, CancelChangesNothing)
{
    const QFont font = ActiveEditor()->EditorFont();
    const TQNEditorSchemeColors colors = ActiveEditor()->SchemeColors();
    Run([](TfrmSettings& Dialog) {
        Dialog.ColorSchemeBox()->setCurrentIndex(3);
        Dialog.FontSizeBox()->setCurrentText(QStringLiteral("15"));
        Dialog.CancelButton()->click();
    });
    // No settings file appears, because Cancel never reaches the store.
    EXPECT_FALSE(QFileInfo::exists(SettingsFile()));
    EXPECT_EQ(ActiveEditor()->EditorFont(), font);
    EXPECT_EQ(ActiveEditor()->SchemeColors(), colors);
}

TEST_F(SettingsCommand, OkAppliesToEveryEditorAndWritesTheFileAtOnce)
{
    const int scheme = 3;
    Run([](TfrmSettings& Dialog) {
        Dialog.ColorSchemeBox()->setCurrentIndex(scheme);
        Dialog.FontSizeBox()->setCurrentText(QStringLiteral("15"));
        Dialog.OkButton()->click();
    });
    EXPECT_EQ(ActiveEditor()->EditorFont().pointSize(), 15);
    // The template editor is checked as well as the active one, since editors opened later take
    // their look from it.
    EXPECT_EQ(mWindow.TemplateEditor()->EditorFont().pointSize(), 15);
    EXPECT_EQ(ActiveEditor()->SchemeColors().ActiveLine, GetEditorColorScheme(scheme).ActiveLineBackground);
    TQNEditorAppearanceSettings appearance;
    GetEditorAppearanceSettings(appearance);
    EXPECT_EQ(appearance.ColorSchemeIndex, scheme);
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "written before the window closes";
    const QString text = QString::fromUtf8(file.readAll());
    // The file names the scheme by its name, not its index, under the highlighter's section key.
    EXPECT_TRUE(text.contains(QStringLiteral("SynUnrealSyn1.ColorScheme=") + GetEditorColorSchemeName(scheme)))
        << text.toStdString();
}

TEST_F(SettingsCommand, TheMethodBoxFollowsANewSchemeAtOnce)
{
    const int scheme = FindEditorColorSchemeIndex(QStringLiteral("Solarized light"));
    // Greater than 0 means the scheme was found (not -1) and differs from the start-up scheme 0,
    // so a visible change is actually tested.
    ASSERT_GT(scheme, 0);
    TQNMethodNavigatorComboBox* box = mWindow.MethodNavigatorComboBox();
    ASSERT_NE(box, nullptr);
    Run([scheme](TfrmSettings& Dialog) {
        Dialog.ColorSchemeBox()->setCurrentIndex(scheme);
        Dialog.OkButton()->click();
    });
    const TQNEditorColorScheme s = GetEditorColorScheme(scheme);
    EXPECT_EQ(box->SyntaxBackgroundColor(), s.EditorBackground);
    EXPECT_EQ(box->SyntaxDefaultTextColor(), s.EditorForeground);
    // Painted so: the closed box's text area, right of its grey hint, on the scheme's background.
    box->setEditText(QString());
    const QImage image = box->grab().toImage();
    // The point is three quarters across and half way down; for a 200×24 box that is (150, 12),
    // right of the grey hint.
    EXPECT_EQ(image.pixelColor(image.width() * 3 / 4, image.height() / 2).rgb(), s.EditorBackground.rgb());
}

// After OK the chosen style shows in every open editor, in an editor opened later and in the
// method box, added to each token's own style; unticking brings the plain font back.
TEST_F(SettingsCommand, FontStyleShowsInEveryEditorAndTheMethodBox)
{
    TQNDocumentManager& documents = *mWindow.DocumentManager();
    documents.NewUntitled();
    // NewUntitled adds to the document the window opened with, so at least two editors must follow
    // the choice.
    ASSERT_GE(documents.DocumentCount(), 2);
    const QString text = QStringLiteral("class Demo extends Object;");
    for (int i = 0; i < documents.DocumentCount(); ++i)
        documents.DocumentAt(i)->Editor()->SetText(text);
    const int scheme = 1; // bold keywords
    const auto choose = [&](unsigned Bits) {
        Run([&](TfrmSettings& Dialog) {
            Dialog.ColorSchemeBox()->setCurrentIndex(scheme);
            ClickFontStyleBoxes(Dialog, Bits);
            Dialog.OkButton()->click();
        });
    };
    const auto expectEditorsDraw = [&](unsigned Bits) {
        for (int i = 0; i < documents.DocumentCount(); ++i) {
            SCOPED_TRACE(i);
            TQNCodeEditor& editor = *documents.DocumentAt(i)->Editor();
            // Column 1 is the "c" of the keyword "class", which scheme 1 draws bold on top of the
            // chosen bits. Column 7 is the "D" of the identifier "Demo", since "class " takes six
            // columns.
            EXPECT_EQ(DrawnFontStyle(editor, {1, 1}), Bits | fbBold) << "keyword";
            EXPECT_EQ(DrawnFontStyle(editor, {7, 1}), Bits) << "identifier";
        }
        EXPECT_EQ(FontStyleBits(mWindow.MethodNavigatorComboBox()->font()), Bits);
    };
    TQNCodeEditor& first = *documents.DocumentAt(0)->Editor();
    choose(0);
    // The plain rendering is kept as a baseline, so each case can check that its style changed the
    // pixels and that unticking gives back exactly these pixels.
    const QImage plain = PaintedText(first);

    for (const auto& c : FontStyleCases) {
        SCOPED_TRACE(c.Name);
        choose(c.Bits);
        // An editor opened after OK must take up the style too; expectEditorsDraw then loops over
        // it along with the older ones.
        documents.NewUntitled()->Editor()->SetText(text);
        expectEditorsDraw(c.Bits);
        EXPECT_NE(PaintedText(first), plain);
        // Choosing 0 unticks every style box, and the editors must go back to the plain look.
        choose(0);
        expectEditorsDraw(0);
        EXPECT_EQ(PaintedText(first), plain) << "the plain font back";
    }
}

// The editor's Ctrl+click on an event-manager argument reaches the references commands.
TEST(ToolsEventManager, OneCallbackOpensAndTwoListTheEventsReferences)
{
    TReferenceGame game;
    // The window starts with the test game as root and ScoutPawn open as the active document.
    TfrmMain window({QStringLiteral("-root=") + game.Root(), game.ScriptPath(QStringLiteral("ScoutPawn"))});
    QStringList prompts;
    TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned) {
        prompts << Text;
        return pbOk;
    });
    const TQNProjectIndexerWorker* worker = window.DocumentManager()->IndexerWorker();
    // References can only be resolved once the indexer is idle, so the test waits up to 20 seconds
    // for it.
    ASSERT_TRUE(QTest::qWaitFor([worker] { return !worker->IsBusy(); }, 20000));
    TQNDocumentManager& manager = *window.DocumentManager();
    const auto lineOf = [](const QString& Text, const QString& Needle) {
        // The 1-based line of the first match: the number of newlines before it, plus one. A match
        // on the third line has two newlines before it, so the result is 3.
        return int(Text.left(Text.indexOf(Needle)).count(QLatin1Char('\n'))) + 1;
    };

    const QString scout = game.ScriptPath(QStringLiteral("ScoutPawn"));
    const QString scoutText = manager.ActiveDocument()->Editor()->Text();
    manager.OpenEventManagerReference(scout, lineOf(scoutText, QStringLiteral("AISendEvent('Alarm'")), 18,
                                      emnkEventName);
    // The single registered callback is opened directly: the caret lands on OnAlarm's declaration.
    EXPECT_EQ(manager.ActiveDocument()->Editor()->CaretXY().Line,
              lineOf(scoutText, QStringLiteral("function OnAlarm")));
    EXPECT_EQ(window.FindReferences()->FindReferencesForm(), nullptr) << "no search for a single callback";

    manager.NewUntitled();
    manager.ActiveDocument()->Editor()->SetText(
        QStringLiteral("class Twice extends Actor;\nfunction F()\n{\n    AISetEventCallback('Knock', 'A');\n"
                       "    AISetEventCallback('Knock', 'B');\n}\nfunction A() {}\nfunction B() {}\n"));
    manager.OpenEventManagerReference(manager.ActiveDocument()->IndexFileName(), 4, 26, emnkEventName);
    ASSERT_NE(window.FindReferences()->FindReferencesForm(), nullptr);
    EXPECT_TRUE(window.FindReferences()->FindReferencesForm()->SearchTargetLabel()->text().startsWith(
        QStringLiteral("References to: Knock (Deus Ex Event Manager event)")))
        << window.FindReferences()->FindReferencesForm()->SearchTargetLabel()->text().toStdString();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
}

TEST(ToolsResourceBrowser, OneBrowserLoggingToBuildOutputWithItsSettingsInTheFile)
{
    QStringList prompts;
    TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned) {
        prompts << Text;
        return pbOk;
    });
    QTemporaryDir folder;
    TQNScopedSettingsPlaces places(folder.filePath(QStringLiteral("quarnel.ini")),
                                   folder.filePath(QStringLiteral("user")));
    TTools tools;
    // With no root, the command shows one prompt and creates no browser.
    tools.Controller->mnuToolsResourceBrowserClick();
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(tools.Controller->ResourceBrowserForm(), nullptr) << "no root, no window";
    prompts.clear();

    tools.Settings.RootDirectoryName = SampleGameRoot;
    tools.Controller->mnuToolsResourceBrowserClick();
    TfrmResourceBrowser* browser = tools.Controller->ResourceBrowserForm();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->parentWidget(), &tools.Bench.Window);
    EXPECT_EQ(browser->StyleSourceEditor(), tools.Bench.TemplateEditor);
    EXPECT_EQ(QDir(browser->RootDirectoryName()).canonicalPath(), QDir(SampleGameRoot).canonicalPath());
    EXPECT_EQ(browser->EditPackageNames(),
              (QStringList{QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("SampleMod")}));
    // Opening the browser writes a line to the build log, and the fake bottom panel records that
    // Build Output was shown.
    EXPECT_TRUE(tools.Bottom.IsBuildOutputShown()) << "a log line brings Build Output up";
    const QString rateLine = QStringLiteral("> Game Font/Texture/Sound Browser: procedural texture rate = 30 Hz.");
    EXPECT_TRUE(tools.BuildLog.Lines.contains(rateLine));
    // The test waits for the font list before reopening, so the second click meets a fully loaded
    // browser.
    ASSERT_TRUE(QTest::qWaitFor([browser] { return browser->IsFontListLoaded(); }, 20000));

    tools.Controller->mnuToolsResourceBrowserClick();
    EXPECT_EQ(tools.Controller->ResourceBrowserForm(), browser) << "one browser, shown again";
    // Showing the same browser again logs the rate line a second time, so two copies are expected.
    EXPECT_EQ(tools.BuildLog.Lines.count(rateLine), 2);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();

    // The browser's texture settings are the settings record's, written when it closes.
    TQNResourceBrowserTextureSettings settings = browser->TextureBrowserSettings();
    settings.bForceMasked = true;
    settings.BackgroundIndex = 4;
    browser->UpdateTextureBrowserSettings(settings);
    TQNResourceBrowserTextureSettings record;
    GetResourceBrowserTextureSettings(record);
    // The update goes straight into the process-wide settings record.
    EXPECT_EQ(record, settings);
    // Closing the browser writes the record into the redirected quarnel.ini, which is then read
    // back.
    browser->close();
    QFile file(folder.filePath(QStringLiteral("quarnel.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("chkTextureMasked.Checked=1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("cmbTextureBackground.ItemIndex=4"))) << text.toStdString();
    // Texture settings are reset so later tests see the defaults.
    SetResourceBrowserTextureSettings(TQNResourceBrowserTextureSettings{});
}

TEST(ToolsController, CurveEditorRunsModallyOnTheMainWindowAndKeepsItsCurve)
{
    // GCurveEditorState is process-wide and carries the curve from one run to the next, so it is
    // reset before and after.
    GCurveEditorState = TQNCurveEditorSavedState();
    TTools tools;
    int runs = 0;
    TQNScopedModalRunner runner([&](QDialog& Dialog) {
        auto* editor = qobject_cast<TfrmCurveEditor*>(&Dialog);
        EXPECT_NE(editor, nullptr);
        EXPECT_EQ(Dialog.parentWidget(), &tools.Bench.Window);
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Curve Editor"));
        if (!editor)
            return int(QDialog::Rejected);
        if (++runs == 1) {
            // Only the first run sets three points; the second run must still see three, even
            // though each run is closed as Rejected.
            editor->SetCurvePoints({{0, 10}, {2, 200}, {4, 10}}, 1, 4);
        } else {
            EXPECT_EQ(editor->CurvePoints().size(), 3);
        }
        return int(QDialog::Rejected);
    });
    tools.Controller->mnuToolsCurveEditorClick();
    tools.Controller->mnuToolsCurveEditorClick();
    EXPECT_EQ(runs, 2);
    GCurveEditorState = TQNCurveEditorSavedState();
}

namespace {

// Tools > Curve Editor, with Work done in the open editor.
void RunCurveEditor(TQNMainToolsController& ATools, const std::function<void(TfrmCurveEditor&)>& Work)
{
    // Every run is rejected, so a test sees only what Work does inside the open dialog.
    TQNScopedModalRunner runner([&](QDialog& Dialog) {
        auto* editor = qobject_cast<TfrmCurveEditor*>(&Dialog);
        EXPECT_NE(editor, nullptr);
        if (editor)
            Work(*editor);
        return int(QDialog::Rejected);
    });
    ATools.mnuToolsCurveEditorClick();
}

QString EditorStatus(const TfrmCurveEditor& AEditor)
{
    return AEditor.findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
}

void ClickSelectSound(TfrmCurveEditor& AEditor)
{
    AEditor.findChild<QPushButton*>(QStringLiteral("btnSelectSoundPreview"))->click();
}

} // namespace

// Without a game root, choosing a sound prompts about the root, ends as cancelled, and never
// creates a sound browser.
TEST(ToolsController, CurveEditorSoundWithoutAGameRootIsNotSelected)
{
    GCurveEditorState = TQNCurveEditorSavedState();
    QStringList prompts;
    TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned) {
        prompts << Text;
        return pbOk;
    });
    TTools tools;
    RunCurveEditor(*tools.Controller, [&](TfrmCurveEditor& Editor) {
        ClickSelectSound(Editor);
        EXPECT_EQ(EditorStatus(Editor), QStringLiteral("Sound selection cancelled."));
    });
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Game root was not found. Open a script inside the game directory "
                                                  "or configure Root in Quarnel.ini.")});
    EXPECT_EQ(tools.Controller->CurveEditorSoundBrowserForm(), nullptr);
    GCurveEditorState = TQNCurveEditorSavedState();
}

TEST(ToolsController, CurveEditorPicksItsSoundInItsOwnBrowserFromTheMainBrowsersScan)
{
    GCurveEditorState = TQNCurveEditorSavedState();
    QStringList prompts;
    TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned) {
        prompts << Text;
        return pbOk;
    });
    TGameFolder game;
    game.WriteIni({QStringLiteral("Core")});
    // Every.u is written with a sound among other kinds, so the browser has Every.UI.Beep to find.
    ASSERT_TRUE(game.Write(QStringLiteral("System/Every.u"), QNTestEveryKindPackage(64)));
    QTemporaryDir folder;
    TQNScopedSettingsPlaces places(folder.filePath(QStringLiteral("quarnel.ini")),
                                   folder.filePath(QStringLiteral("user")));
    TTools tools;
    tools.Settings.RootDirectoryName = game.Root();

    // The main browser scans the game first.
    tools.Controller->mnuToolsResourceBrowserClick();
    TfrmResourceBrowser* main = tools.Controller->ResourceBrowserForm();
    ASSERT_NE(main, nullptr);
    // The wait lasts until the scan has ended and not just started, so the picker can take over a
    // complete list.
    ASSERT_TRUE(QTest::qWaitFor([main] { return main->IsFontListLoaded() && !main->IsFontScanActive(); }, 20000));

    const QString beep = QStringLiteral("Sound'Every.UI.Beep'");
    int picks = 0;
    // Runs each time the curve editor shows its picker window modally. The first show picks Beep
    // and confirms; the second closes without a choice.
    TQNScopedModalWindowRunner picker([&](QWidget& Window) {
        ++picks;
        auto* browser = qobject_cast<TfrmResourceBrowser*>(&Window);
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser, tools.Controller->CurveEditorSoundBrowserForm());
        EXPECT_NE(browser, main);
        EXPECT_EQ(browser->windowTitle(), QStringLiteral("Select Preview Sound"));
        EXPECT_EQ(browser->StyleSourceEditor(), tools.Bench.TemplateEditor);
        // Taken over from the main browser: the sounds are there without a scan of its own.
        EXPECT_TRUE(browser->IsFontListLoaded());
        EXPECT_FALSE(browser->IsFontScanActive());
        const TQNGameSoundListItem* item = nullptr;
        for (const TQNGameSoundListItem& sound : browser->SoundItems())
            if (sound.Reference == beep)
                item = &sound;
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(browser->SelectSoundItem(item));
        if (picks == 1) {
            // The volume chosen in the picker, 120, must reach the curve editor's preview volume.
            browser->SoundsTab()->VolumeSlider()->setValue(120);
            browser->SoundsTab()->UseThisSoundButton()->click();
        } else {
            Window.close();
        }
    });
    RunCurveEditor(*tools.Controller, [&](TfrmCurveEditor& Editor) {
        ClickSelectSound(Editor);
        EXPECT_EQ(Editor.SoundReference(), beep);
        EXPECT_EQ(QFileInfo(Editor.PackageFileName()).canonicalFilePath(),
                  QFileInfo(game.System(QStringLiteral("Every.u"))).canonicalFilePath());
        EXPECT_EQ(Editor.PreviewVolumePosition(), 120);
        EXPECT_FALSE(Editor.AudioData().isEmpty());
        EXPECT_EQ(EditorStatus(Editor), QStringLiteral("Loaded Sound'Every.UI.Beep' from Every.u."));
        EXPECT_EQ(Editor.findChild<QLineEdit*>(QStringLiteral("edtClassName"))->text(),
                  QStringLiteral("SPW_Every_UI_Beep"));

        // Closing the picker without a choice keeps the earlier sound, so the reference is still
        // Beep.
        ClickSelectSound(Editor); // closed without a choice
        EXPECT_EQ(EditorStatus(Editor), QStringLiteral("Sound selection cancelled."));
        EXPECT_EQ(Editor.SoundReference(), beep);
    });
    EXPECT_EQ(picks, 2);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
    GCurveEditorState = TQNCurveEditorSavedState();
}
