/*
 * Tests how the main window's settings are read from and written back to an ini file. The reading
 * rules and the saved layout are checked through TQNMainSettingsController on a bare
 * TSettingsSubject, with LoadSettings and SaveSettings called directly; full TfrmMain windows show
 * where the values end up, what closing writes, and how an unwritable installation folder, a
 * per-user folder not yet created and a failing write are handled. Each test points the settings
 * at its own temporary folder through TQNScopedSettingsPlaces for its whole life. Warnings are
 * read from the log, the lines of the build output editor; error prompts are answered and recorded
 * by handlers the tests install.
 */
#include "EditorLines.h"
#include "FakeMainServices.h"
#include "QNCodeEditor.h"
#include "QNIniFile.h"
#include "QNMainSettings.h"
#include "QNModalRunner.h"
#include "QNPrompt.h"
#include "QNEditorColorSchemes.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUccCompiler.h"
#include "uFraBuildOutput.h"
#include "QNFileSizeLimit.h"
#include "QNUnansweredPrompts.h"
#include "QNUnrealScriptHighlighter.h"
#include "QNMainBuildController.h"
#include "uFrmMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QScopeGuard>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The program's log as the user sees it, without the open line at its end.
QStringList LogLines(const TfrmMain& Window)
{
    // A trailing empty line is dropped only once and only when present, e.g. ["a", ""] gives ["a"]
    // and an empty editor gives an empty list.
    QStringList lines = EditorLines(*Window.BuildController()->BuildOutputFrame()->Editor());
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A cleaned folder path used as a stored root directory, so the saved value can be compared with
// exactly what was read.
const QString SettingsSampleRoot = QDir::cleanPath(QStringLiteral(QN_SAMPLES_DIR "/DeusExSample"));

// What the settings controller reads into and writes from, without a main window: a window of
// the main window's design size with a function-key bar along its bottom, the template editor
// and highlighter, the record and the log.
struct TSettingsSubject {
    // Height of the function-key bar; FunctionBarTop is the window height minus 24, e.g. 793 - 24
    // = 769 at the design size.
    static constexpr int BarHeight = 24;

    TSettingsSubject()
    {
        // Starts at the main window's design size of 1130 by 793 before any stored bounds are
        // applied.
        Window.resize(1130, 793);
        TemplateEditor = new TQNCodeEditor(&Window);
        TemplateEditor->setVisible(false);
        TemplateEditor->SetHighlighter(&Highlighter);
        // The system's fixed-pitch font under its real name, as the main window's template has.
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Replaces the requested family with the one QFontInfo reports as actually matched, so the
        // stored and compared name is a real family.
        fixed.setFamily(QFontInfo(fixed).family());
        TemplateEditor->SetEditorFont(fixed);
        TQNSettingsWindowParts parts;
        parts.Window = &Window;
        parts.TemplateEditor = TemplateEditor;
        parts.ScriptHighlighter = &Highlighter;
        // The bar's top is handed over as a callback, so the controller reads it from the window's
        // height at the time it needs it, after any resize the settings cause.
        parts.FunctionBarTop = [this] { return FunctionBarTop(); };
        // The controller is built last, once the window, template editor, highlighter, record and
        // log it is given all exist.
        Controller = std::make_unique<TQNMainSettingsController>(Record, std::move(parts), Log);
    }
    int FunctionBarTop() const { return Window.height() - BarHeight; }

    QWidget Window;
    TQNUnrealScriptHighlighter Highlighter;
    TQNCodeEditor* TemplateEditor = nullptr;
    TQNMainWindowSettings Record;
    TFakeBuildLog Log;
    std::unique_ptr<TQNMainSettingsController> Controller;
};

// Each test has a settings folder of its own: the file beside the "executable" and the
// per-user folder.
class Settings : public ::testing::Test {
protected:
    // Scheme 0 is captured once a run from the first template editor that takes the settings:
    // the main window's, as in the program, not the bare one of TSettingsSubject, whose look
    // would be every later window's "Default dark".
    static void SetUpTestSuite() { TfrmMain window({}); }

    // The scoped places point every settings read and write at this test's folder; they are held
    // by the fixture and end with it.
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        mPlaces = std::make_unique<TQNScopedSettingsPlaces>(BesideFile(), UserFolder());
    }

    QString BesideFile() const { return mFolder.filePath(QStringLiteral("quarnel.ini")); }
    QString UserFolder() const { return mFolder.filePath(QStringLiteral("user")); }
    // The per-user file is named with a capital Q, unlike the file beside the program.
    QString UserFile() const { return QDir(UserFolder()).filePath(QStringLiteral("Quarnel.ini")); }

    static void Write(const QString& FileName, const QString& Text)
    {
        // Parent folders are made first, so a file can be written in a folder that does not exist
        // yet; the file is truncated and the text stored as UTF-8.
        QDir().mkpath(QFileInfo(FileName).absolutePath());
        QFile file(FileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Text.toUtf8());
    }
    // A failed load records a failure but still returns the ini, then empty, so the checks that
    // follow fail rather than crash.
    static TQNIniFile Read(const QString& FileName)
    {
        TQNIniFile ini;
        EXPECT_TRUE(ini.Load(FileName));
        return ini;
    }
    // Reads a key of section frmMain; a missing key reads "<absent>", so a check for any saved
    // value fails when the key was not written.
    static QString Main(const TQNIniFile& Ini, const char* Key)
    {
        return Ini.ReadString(QStringLiteral("frmMain"), QString::fromLatin1(Key), QStringLiteral("<absent>"));
    }

    QTemporaryDir mFolder;
    std::unique_ptr<TQNScopedSettingsPlaces> mPlaces;
};

TEST_F(Settings, StoredValuesAreReadAsTheRulesSayAndSavedBackInTheNewLayout)
{
    // The template editor's size with no settings loaded, which sizes outside the accepted range
    // must leave in place.
    const int designPointSize = [] {
        TSettingsSubject probe;
        return probe.TemplateEditor->EditorFont().pointSize();
    }();
    ASSERT_GT(designPointSize, 0);

    // Ini is written beside the program; Loaded checks the subject after LoadSettings, Saved
    // checks the file SaveSettings wrote; either may be null to skip its check.
    struct Case {
        const char* Name;
        QString Ini;
        std::function<void(TSettingsSubject&)> Loaded;
        std::function<void(const TQNIniFile&)> Saved;
    };
    const Case cases[] = {
        {"legacy root, removed on save", QStringLiteral("[Quarnel]\nRoot=%1\n").arg(SettingsSampleRoot),
         [](TSettingsSubject& w) { EXPECT_EQ(w.Record.RootDirectoryName, SettingsSampleRoot); },
         [](const TQNIniFile& ini) {
             EXPECT_FALSE(ini.SectionExists(QStringLiteral("Quarnel")));
             // The legacy Root key is read into RootDirectoryName and saved only under its new
             // frmMain key.
             EXPECT_EQ(Main(ini, "frmMain.RootDirectoryName"), SettingsSampleRoot);
         }},
        {"new key wins over the legacy one, even empty",
         QStringLiteral("[frmMain]\nfrmMain.GameIniFileName=\n[Quarnel]\nGameIniFileName=Unreal.ini\n"),
         [](TSettingsSubject& w) { EXPECT_EQ(w.Record.GameIniFileName, QString()); }, nullptr},
        {"keys and sections in any case", QStringLiteral("[FRMMAIN]\nFRMMAIN.GAMEINIFILENAME=Other.ini\n"),
         [](TSettingsSubject& w) { EXPECT_EQ(w.Record.GameIniFileName, QStringLiteral("Other.ini")); },
         [](const TQNIniFile& ini) { EXPECT_EQ(Main(ini, "frmMain.GameIniFileName"), QStringLiteral("Other.ini")); }},
        {"priority 7 is normal", QStringLiteral("[frmMain]\nfrmMain.UccPriority=7\n"),
         [](TSettingsSubject& w) { EXPECT_EQ(w.Record.UccPriority, uppNormal); },
         [](const TQNIniFile& ini) { EXPECT_EQ(Main(ini, "frmMain.UccPriority"), QStringLiteral("0")); }},
        {"launcher with arguments", QStringLiteral("[frmMain]\nfrmMain.UccLauncher=sh -x\n"),
         [](TSettingsSubject& w) { EXPECT_EQ(w.Record.UccLauncher, QStringLiteral("sh -x")); },
         [](const TQNIniFile& ini) { EXPECT_EQ(Main(ini, "frmMain.UccLauncher"), QStringLiteral("sh -x")); }},
        {"an empty launcher starts ucc.exe itself", QStringLiteral("[frmMain]\nfrmMain.UccLauncher=\n"),
         [](TSettingsSubject& w) { EXPECT_TRUE(w.Record.UccLauncher.isEmpty()); },
         [](const TQNIniFile& ini) {
             // An empty launcher is still written, as a key with an empty value.
             EXPECT_TRUE(ini.ValueExists(QStringLiteral("frmMain"), QStringLiteral("frmMain.UccLauncher")));
         }},
        {"legacy priority 3", QStringLiteral("[Quarnel]\nUccPriority=3\n"),
         [](TSettingsSubject& w) { EXPECT_EQ(w.Record.UccPriority, uppRealtime); },
         [](const TQNIniFile& ini) { EXPECT_EQ(Main(ini, "frmMain.UccPriority"), QStringLiteral("3")); }},
        {"font size 5 keeps the design size", QStringLiteral("[frmMain]\nSynEditTemplate.Font.Size=5\n"),
         [=](TSettingsSubject& w) { EXPECT_EQ(w.TemplateEditor->EditorFont().pointSize(), designPointSize); }, nullptr},
        {"font size 6 is taken", QStringLiteral("[frmMain]\nSynEditTemplate.Font.Size=6\n"),
         [](TSettingsSubject& w) { EXPECT_EQ(w.TemplateEditor->EditorFont().pointSize(), 6); },
         [](const TQNIniFile& ini) { EXPECT_EQ(Main(ini, "SynEditTemplate.Font.Size"), QStringLiteral("6")); }},
        {"legacy font size 200 is taken", QStringLiteral("[Editor]\nFontSize=200\n"),
         [](TSettingsSubject& w) { EXPECT_EQ(w.TemplateEditor->EditorFont().pointSize(), 200); },
         [](const TQNIniFile& ini) { EXPECT_FALSE(ini.SectionExists(QStringLiteral("Editor"))); }},
        {"font size 201 keeps the design size", QStringLiteral("[frmMain]\nSynEditTemplate.Font.Size=201\n"),
         [=](TSettingsSubject& w) { EXPECT_EQ(w.TemplateEditor->EditorFont().pointSize(), designPointSize); }, nullptr},
        {"style mask 31: the bit of 16 is ignored", QStringLiteral("[frmMain]\nSynEditTemplate.Font.Style=31\n"),
         [](TSettingsSubject& w) {
             // 31 is 16 + 8 + 4 + 2 + 1: the four style bits 1, 2, 4 and 8 are all taken, 16 is
             // dropped, so the save writes 15.
             const QFont font = w.TemplateEditor->EditorFont();
             EXPECT_TRUE(font.bold() && font.italic() && font.underline() && font.strikeOut());
         },
         [](const TQNIniFile& ini) { EXPECT_EQ(Main(ini, "SynEditTemplate.Font.Style"), QStringLiteral("15")); }},
        {"charset, quality and pitch kept; quality 3 switches antialiasing off",
         QStringLiteral("[frmMain]\nSynEditTemplate.Font.Charset=238\nSynEditTemplate.Font.Quality=3\n"
                        "SynEditTemplate.Font.Pitch=1\n"),
         [](TSettingsSubject& w) { EXPECT_TRUE(w.TemplateEditor->EditorFont().styleStrategy() & QFont::NoAntialias); },
         [](const TQNIniFile& ini) {
             // Values in range are written back as read: charset 238, quality 3, pitch 1.
             EXPECT_EQ(Main(ini, "SynEditTemplate.Font.Charset"), QStringLiteral("238"));
             EXPECT_EQ(Main(ini, "SynEditTemplate.Font.Quality"), QStringLiteral("3"));
             EXPECT_EQ(Main(ini, "SynEditTemplate.Font.Pitch"), QStringLiteral("1"));
         }},
        {"out-of-range charset, quality and pitch keep theirs",
         QStringLiteral("[frmMain]\nSynEditTemplate.Font.Charset=256\nSynEditTemplate.Font.Quality=7\n"
                        "SynEditTemplate.Font.Pitch=-1\n"),
         nullptr,
         [](const TQNIniFile& ini) {
             // 256, 7 and -1 are out of range, so each key saves the value it had instead: charset
             // 1, quality 0 and pitch 0.
             EXPECT_EQ(Main(ini, "SynEditTemplate.Font.Charset"), QStringLiteral("1"));
             EXPECT_EQ(Main(ini, "SynEditTemplate.Font.Quality"), QStringLiteral("0"));
             EXPECT_EQ(Main(ini, "SynEditTemplate.Font.Pitch"), QStringLiteral("0"));
         }},
        {"a known scheme in any case",
         QStringLiteral("[frmMain]\nSynUnrealSyn1.ColorScheme=  %1 \n").arg(GetEditorColorSchemeName(3).toUpper()),
         [](TSettingsSubject& w) {
             // The scheme name is matched with its case and surrounding spaces ignored; index 3 is
             // taken, its foreground reaches the template editor, and the save writes the name in
             // its own case.
             TQNEditorAppearanceSettings appearance;
             GetEditorAppearanceSettings(appearance);
             EXPECT_EQ(appearance.ColorSchemeIndex, 3);
             EXPECT_EQ(w.TemplateEditor->EditorTextColor(), GetEditorColorScheme(3).EditorForeground);
         },
         [](const TQNIniFile& ini) { EXPECT_EQ(Main(ini, "SynUnrealSyn1.ColorScheme"), GetEditorColorSchemeName(3)); }},
        {"an unknown scheme is scheme 0", QStringLiteral("[frmMain]\nSynUnrealSyn1.ColorScheme=No such scheme\n"),
         [](TSettingsSubject&) {
             // A name that matches no scheme gives index 0, saved as scheme 0's name.
             TQNEditorAppearanceSettings appearance;
             GetEditorAppearanceSettings(appearance);
             EXPECT_EQ(appearance.ColorSchemeIndex, 0);
         },
         [](const TQNIniFile& ini) { EXPECT_EQ(Main(ini, "SynUnrealSyn1.ColorScheme"), GetEditorColorSchemeName(0)); }},
        {"ligatures off", QStringLiteral("[frmMain]\nSynEditTemplate.Options.ShowLigatures=0\n"),
         [](TSettingsSubject& w) { EXPECT_FALSE(w.TemplateEditor->Ligatures()); },
         [](const TQNIniFile& ini) {
             EXPECT_EQ(Main(ini, "SynEditTemplate.Options.ShowLigatures"), QStringLiteral("0"));
         }},
        {"window state 1 starts normal", QStringLiteral("[frmMain]\nfrmMain.WindowState=1\n"),
         [](TSettingsSubject& w) { EXPECT_EQ(w.Window.windowState(), Qt::WindowNoState); },
         [](const TQNIniFile& ini) { EXPECT_EQ(Main(ini, "frmMain.WindowState"), QStringLiteral("0")); }},
        {"window state 2 is maximised", QStringLiteral("[frmMain]\nfrmMain.WindowState=2\n"),
         [](TSettingsSubject& w) { EXPECT_TRUE(w.Window.windowState() & Qt::WindowMaximized); }, nullptr},
        {"legacy bMaximized, removed on save", QStringLiteral("[frmMain]\nbMaximized=1\nLeft=10\nTop=20\n"),
         [](TSettingsSubject& w) {
             // The legacy bMaximized maximises the window, while the legacy Left and Top still set
             // the normal position (10, 20).
             EXPECT_TRUE(w.Window.windowState() & Qt::WindowMaximized);
             EXPECT_EQ(w.Window.normalGeometry().topLeft(), QPoint(10, 20));
         },
         [](const TQNIniFile& ini) {
             // Every legacy unprefixed bounds key is gone after the save; the position lives on
             // under frmMain.Left.
             for (const char* key : {"bMaximized", "Left", "Top", "Height", "Width"})
                 EXPECT_FALSE(ini.ValueExists(QStringLiteral("frmMain"), QString::fromLatin1(key))) << key;
             EXPECT_EQ(Main(ini, "frmMain.Left"), QStringLiteral("10"));
         }},
        {"the new state key wins over bMaximized", QStringLiteral("[frmMain]\nfrmMain.WindowState=0\nbMaximized=1\n"),
         [](TSettingsSubject& w) { EXPECT_EQ(w.Window.windowState(), Qt::WindowNoState); }, nullptr},
        {"bounds",
         QStringLiteral("[frmMain]\nfrmMain.Left=30\nfrmMain.Top=40\nfrmMain.Width=700\nfrmMain.Height=500\n"),
         [](TSettingsSubject& w) { EXPECT_EQ(w.Window.geometry(), QRect(30, 40, 700, 500)); },
         [](const TQNIniFile& ini) {
             EXPECT_EQ(Main(ini, "frmMain.Width"), QStringLiteral("700"));
             EXPECT_EQ(Main(ini, "frmMain.Height"), QStringLiteral("500"));
         }},
        {"bounds on no screen are centred on the primary one",
         QStringLiteral("[frmMain]\nfrmMain.Left=-30000\nfrmMain.Top=-30000\nfrmMain.Width=400\nfrmMain.Height=300\n"),
         [](TSettingsSubject& w) {
             // -30000 puts the window on no screen: its size is kept and it is centred on the
             // primary screen's available area.
             EXPECT_EQ(w.Window.geometry().size(), QSize(400, 300));
             EXPECT_EQ(w.Window.geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
         },
         nullptr},
        {"the tree splitter is kept as stored until the panel takes it",
         QStringLiteral("[frmMain]\nEsTransparentSplitter1.Left=20\n"),
         [](TSettingsSubject& w) { EXPECT_EQ(w.Record.TreeSplitterLeft, 20); },
         [](const TQNIniFile& ini) { EXPECT_EQ(Main(ini, "EsTransparentSplitter1.Left"), QStringLiteral("20")); }},
        {"bottom panel of 30 becomes 80",
         QStringLiteral("[frmMain]\nfrmMain.Height=700\nEsTransparentSplitter2.Top=%1\n"),
         [](TSettingsSubject& w) { EXPECT_EQ(w.Record.BottomPanelHeight, 80); }, nullptr},
        {"bottom panel taller than the room is cut back",
         QStringLiteral("[frmMain]\nfrmMain.Height=700\nEsTransparentSplitter2.Top=0\n"),
         [](TSettingsSubject& w) {
             // A splitter at 0 asks for more than the room, so the height is capped at the bar's
             // top minus the splitter's height minus 120.
             EXPECT_EQ(w.Record.BottomPanelHeight,
                       w.FunctionBarTop() - TQNMainWindowSettings::BottomSplitterHeight - 120);
         },
         nullptr},
        {"hint switch off", QStringLiteral("[frmMain]\nfrmMain.ShowParameterHints=0\n"),
         [](TSettingsSubject& w) { EXPECT_FALSE(w.Record.bShowParameterHints); },
         [](const TQNIniFile& ini) { EXPECT_EQ(Main(ini, "frmMain.ShowParameterHints"), QStringLiteral("0")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QString ini = c.Ini;
        // The splitter's position depends on where the bar's top lands at a height of 700, so a
        // probe window resized to that height computes it: bar top minus 30 minus the splitter's
        // height; the 30-pixel panel this gives is raised to 80.
        if (ini.contains(QStringLiteral("%1"))) {
            // A splitter 30 pixels above the bar leaves a bottom panel of 30 pixels.
            TSettingsSubject probe;
            // Keeps x, y and width and sets the height to 700, matching frmMain.Height in the
            // case's file.
            probe.Window.setGeometry(probe.Window.geometry().x(), probe.Window.geometry().y(), probe.Window.width(),
                                     700);
            ini = ini.arg(probe.FunctionBarTop() - 30 - TQNMainWindowSettings::BottomSplitterHeight);
        }
        // Each case rewrites the beside file, so no case starts from the previous one's save.
        Write(BesideFile(), ini);
        {
            // The subject lives only in this block, so the save is complete before the file is
            // read back.
            TSettingsSubject subject;
            subject.Controller->LoadSettings();
            if (c.Loaded)
                c.Loaded(subject);
            // None of these cases may log a warning; the lines are printed when one does.
            EXPECT_TRUE(subject.Log.Lines.isEmpty()) << subject.Log.Lines.join('\n').toStdString();
            QString error;
            // A failed save ends the test at once, printing the error text SaveSettings gave.
            ASSERT_TRUE(subject.Controller->SaveSettings(&error)) << error.toStdString();
        }
        if (c.Saved)
            c.Saved(Read(BesideFile()));
    }
}

// Where the stored values go in the composed window: the compiler, the documents, the panels.
TEST_F(Settings, StoredValuesReachTheComposedWindow)
{
    // Four stored values, each to be found in a different part of the composed window.
    Write(BesideFile(), QStringLiteral("[frmMain]\nfrmMain.UccLauncher=sh -x\nfrmMain.ShowParameterHints=0\n"
                                       "SynEditTemplate.Font.Quality=3\nEsTransparentSplitter1.Left=20\n"));
    {
        TfrmMain window({});
        // The launcher reaches the compiler, the hint switch reaches both the window's settings
        // and the document manager, and quality 3 turns antialiasing off in the active editor.
        EXPECT_EQ(window.BuildController()->UccCompiler()->Launcher(), QStringLiteral("sh -x"));
        EXPECT_FALSE(window.Settings().bShowParameterHints);
        EXPECT_FALSE(window.DocumentManager()->ShowParameterHints());
        EXPECT_TRUE(window.DocumentManager()->ActiveEditor()->EditorFont().styleStrategy() & QFont::NoAntialias);
        // A tree splitter of 20 ends the panel at 100.
        EXPECT_EQ(window.Settings().TreeSplitterLeft, 100);
        window.show();
        QApplication::processEvents();
        // Once shown and laid out, the class tree panel has that width, and closing saves 100 for
        // the splitter.
        EXPECT_EQ(window.ClassTreePanel()->width(), 100);
        ASSERT_TRUE(window.close());
    }
    EXPECT_EQ(Main(Read(BesideFile()), "EsTransparentSplitter1.Left"), QStringLiteral("100"));

    // A tree splitter beyond the room is cut back.
    Write(BesideFile(), QStringLiteral("[frmMain]\nfrmMain.Width=700\nEsTransparentSplitter1.Left=900\n"));
    {
        TfrmMain window({});
        // With a width of 700 the splitter at 900 is cut back to 700 - 240 = 460, which is also
        // what closing saves.
        EXPECT_EQ(window.Settings().TreeSplitterLeft, 700 - 240);
        window.show();
        ASSERT_TRUE(window.close());
    }
    EXPECT_EQ(Main(Read(BesideFile()), "EsTransparentSplitter1.Left"), QStringLiteral("460"));
}

TEST_F(Settings, WithoutAFileAllDefaultsAndClosingWritesEveryKey)
{
    {
        TfrmMain window({});
        // With no file every value is a default: no root, the default game ini name, hints on,
        // normal priority and the design height for the bottom panel.
        EXPECT_TRUE(window.Settings().RootDirectoryName.isEmpty());
        EXPECT_EQ(window.Settings().GameIniFileName, QStringLiteral("DeusEx.ini"));
        EXPECT_TRUE(window.Settings().bShowParameterHints);
        EXPECT_EQ(window.Settings().UccPriority, uppNormal);
        EXPECT_EQ(window.Settings().BottomPanelHeight, TQNMainWindowSettings::DesignBottomPanelHeight);
        window.show();
        ASSERT_TRUE(window.close());
    }
    // Closing writes exactly two sections in this order, each with every key in the order listed,
    // whatever was changed.
    const TQNIniFile ini = Read(BesideFile());
    EXPECT_EQ(ini.SectionNames(), (QStringList{QStringLiteral("frmMain"), QStringLiteral("frmGameFontBrowser")}));
    EXPECT_EQ(ini.KeyNames(QStringLiteral("frmMain")),
              (QStringList{QStringLiteral("frmMain.RootDirectoryName"),
                           QStringLiteral("frmMain.GameIniFileName"),
                           QStringLiteral("frmMain.ShowParameterHints"),
                           QStringLiteral("frmMain.UccPriority"),
                           QStringLiteral("frmMain.UccLauncher"),
                           QStringLiteral("SynEditTemplate.Font.Name"),
                           QStringLiteral("SynEditTemplate.Font.Size"),
                           QStringLiteral("SynEditTemplate.Font.Style"),
                           QStringLiteral("SynEditTemplate.Font.Charset"),
                           QStringLiteral("SynEditTemplate.Font.Quality"),
                           QStringLiteral("SynEditTemplate.Font.Pitch"),
                           QStringLiteral("SynEditTemplate.Options.ShowLigatures"),
                           QStringLiteral("SynUnrealSyn1.ColorScheme"),
                           QStringLiteral("frmMain.Left"),
                           QStringLiteral("frmMain.Top"),
                           QStringLiteral("frmMain.Height"),
                           QStringLiteral("frmMain.Width"),
                           QStringLiteral("frmMain.WindowState"),
                           QStringLiteral("EsTransparentSplitter1.Left"),
                           QStringLiteral("EsTransparentSplitter2.Top")}));
    EXPECT_EQ(
        ini.KeyNames(QStringLiteral("frmGameFontBrowser")),
        (QStringList{QStringLiteral("cmbTextureScale.ItemIndex"), QStringLiteral("chkTextureBilinearFiltering.Checked"),
                     QStringLiteral("chkTextureMasked.Checked"), QStringLiteral("cmbTextureBackground.ItemIndex"),
                     QStringLiteral("shpTextureCustomBackgroundColor.Brush.Color")}));
    EXPECT_EQ(Main(ini, "frmMain.GameIniFileName"), QStringLiteral("DeusEx.ini"));
    // The launcher's default is written out as a value, and the tree splitter as the design panel
    // width.
    EXPECT_EQ(Main(ini, "frmMain.UccLauncher"), QStringLiteral("wine"));
    EXPECT_EQ(Main(ini, "EsTransparentSplitter1.Left"), QString::number(TQNMainWindowSettings::DesignTreePanelWidth));
    // The texture defaults are saved too: scale index 5 and the given custom background colour
    // value.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("frmGameFontBrowser"), QStringLiteral("cmbTextureScale.ItemIndex"), -1),
              5);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("frmGameFontBrowser"),
                              QStringLiteral("shpTextureCustomBackgroundColor.Brush.Color"), -1),
              4206624);

    // A restart reads back what was written: the second save writes the same file.
    const QByteArray first = [&] {
        // The bytes written at the first close; empty if the file cannot be opened, which then
        // fails the comparison below.
        QFile file(BesideFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        // A second window reads that file and closes; its save must reproduce the same bytes, so
        // nothing read is changed on the way back.
        TfrmMain window({});
        window.show();
        ASSERT_TRUE(window.close());
    }
    QFile again(BesideFile());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), first);
}

// Mended: a bottom panel made taller with its splitter came back at its old height after a
// restart: only hiding the panel took its height into the settings.
TEST_F(Settings, TheBottomPanelHeightSetByItsSplitterSurvivesARestart)
{
    const struct {
        const char* Case;
        bool bMaximized;
        bool bHiddenAtClose;
    } cases[] = {
        {"shown at close", false, false},
        {"hidden at close", false, true},
        {"maximised, shown at close", true, false},
    };
    // The window as the user has it, with the bottom panel shown (F9).
    const auto showWithPanel = [](TfrmMain& AWindow, bool bMaximized) {
        // Maximised or normal as the case says, waiting until the window is exposed so the
        // splitter has its real geometry before any drag.
        if (bMaximized)
            AWindow.showMaximized();
        else
            AWindow.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&AWindow));
        // Brings up the bottom panel, whose splitter is then dragged.
        AWindow.BuildController()->ShowCheckResults();
        QApplication::processEvents();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Removing the file makes every case start from the defaults rather than the previous
        // case's save.
        QFile::remove(BesideFile());
        int height = 0;
        {
            TfrmMain window({});
            showWithPanel(window, c.bMaximized);
            QWidget* panel = window.BottomPanel();
            const int before = panel->height();
            // The user drags the splitter above the panel 150 pixels up.
            auto* splitter = window.findChild<QSplitter*>(QStringLiteral("splBottomPanel"));
            ASSERT_TRUE(splitter);
            // Handle 1 lies between the splitter's first and second widgets, the one above the
            // bottom panel.
            QWidget* handle = splitter->handle(1);
            const QPoint grip = handle->rect().center();
            // Press at the handle's centre, move 150 pixels up and release there; the panel must
            // grow by at least 100, leaving room for any limit the splitter keeps.
            QTest::mousePress(handle, Qt::LeftButton, {}, grip);
            QTest::mouseMove(handle, grip - QPoint(0, 150));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(0, 150));
            height = panel->height();
            ASSERT_GE(height, before + 100);
            // In the hidden case the panel is hidden after the drag, so closing saves the dragged
            // height with the panel not shown.
            if (c.bHiddenAtClose)
                window.BuildController()->HideBottomOutput();
            ASSERT_TRUE(window.close());
        }
        {
            // A new window, shown the same way, must bring the panel back at exactly the dragged
            // height.
            TfrmMain window({});
            showWithPanel(window, c.bMaximized);
            EXPECT_EQ(window.BottomPanel()->height(), height);
            ASSERT_TRUE(window.close());
        }
    }
}

TEST_F(Settings, ABadFontNameIsIgnoredWithAWarning)
{
    // An unknown family together with a valid size of 14.
    Write(BesideFile(), QStringLiteral("[frmMain]\nSynEditTemplate.Font.Name=No Such Font 8731\n"
                                       "SynEditTemplate.Font.Size=14\n"));
    TSettingsSubject probe;
    probe.Controller->LoadSettings();
    // Loading logs exactly one line, starting with the settings warning naming the family.
    ASSERT_EQ(probe.Log.Lines.size(), 1);
    EXPECT_TRUE(probe.Log.Lines[0].startsWith(
        QStringLiteral("Settings warning: Saved editor font \"No Such Font 8731\" was ignored: ")))
        << probe.Log.Lines[0].toStdString();
    EXPECT_NE(probe.TemplateEditor->EditorFont().family(), QStringLiteral("No Such Font 8731"));
    // Neither the family nor the size of 14 is taken.
    EXPECT_NE(probe.TemplateEditor->EditorFont().pointSize(), 14) << "the font is taken whole or not at all";

    // At start-up the warning is in the window's log.
    TfrmMain window({});
    // At start-up the same warning is the only line of the window's log.
    ASSERT_EQ(LogLines(window).size(), 1);
    EXPECT_EQ(LogLines(window)[0], probe.Log.Lines[0]);
}

TEST_F(Settings, TextureSettingsTakeOnlyIndicesInRange)
{
    // Scale index 8 is out of range and falls back to 5, while background 3 and the masked switch
    // are taken.
    Write(BesideFile(),
          QStringLiteral("[frmGameFontBrowser]\ncmbTextureScale.ItemIndex=8\ncmbTextureBackground.ItemIndex=3\n"
                         "chkTextureMasked.Checked=1\n"));
    TSettingsSubject subject;
    subject.Controller->LoadSettings();
    TQNResourceBrowserTextureSettings settings;
    GetResourceBrowserTextureSettings(settings);
    EXPECT_EQ(settings.DisplayModeIndex, 5);
    EXPECT_EQ(settings.BackgroundIndex, 3);
    EXPECT_TRUE(settings.bForceMasked);

    TQNResourceBrowserTextureSettings changed = settings;
    // Setting 9 and -1 leaves the indices at 5 and 3, while the bilinear switch and the custom
    // colour in the same call are taken.
    changed.DisplayModeIndex = 9;
    changed.BackgroundIndex = -1;
    changed.bBilinearFiltering = true;
    changed.CustomBackgroundColor = 0x123456;
    SetResourceBrowserTextureSettings(changed);
    GetResourceBrowserTextureSettings(settings);
    EXPECT_EQ(settings.DisplayModeIndex, 5);
    EXPECT_EQ(settings.BackgroundIndex, 3);
    EXPECT_TRUE(settings.bBilinearFiltering);
    EXPECT_EQ(settings.CustomBackgroundColor, 0x123456);
}

TEST_F(Settings, CancelAtCloseWritesNothing)
{
    TfrmMain window({});
    window.show();
    // Typing makes the active document modified, so closing asks what to do with it.
    window.DocumentManager()->ActiveDocument()->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("x"));
    // Every dialog is rejected, so the close is cancelled at the save-modified question.
    TQNScopedModalRunner runner([](QDialog& Dialog) {
        Dialog.reject();
        return int(QDialog::Rejected);
    });
    // A cancelled close returns false, leaves the window shown and creates neither settings file.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(QFileInfo::exists(BesideFile()));
    EXPECT_FALSE(QFileInfo::exists(UserFile()));
}

// An installation the user cannot write to: the per-user file takes the settings, starting from
// the installation's own file, and the log says where they are kept.
TEST_F(Settings, AFolderThatCannotBeWrittenFallsBackToThePerUserFile)
{
    // Choosing: the per-user file once it exists, else the installation's.
    TQNSettingsFiles files = QNChooseSettingsFiles(QStringLiteral("/opt/q/quarnel.ini"), true, UserFile());
    // A writable installation file is both read and written; the per-user file is not used.
    EXPECT_EQ(files.WriteFileName, QStringLiteral("/opt/q/quarnel.ini"));
    EXPECT_FALSE(files.bPerUser);
    // Not writable and no per-user file yet: the installation file is read, the per-user file is
    // written.
    files = QNChooseSettingsFiles(QStringLiteral("/opt/q/quarnel.ini"), false, UserFile());
    EXPECT_EQ(files.ReadFileName, QStringLiteral("/opt/q/quarnel.ini"));
    EXPECT_EQ(files.WriteFileName, UserFile());
    Write(UserFile(), QString());
    // Once the per-user file exists, even empty, it is read too.
    files = QNChooseSettingsFiles(QStringLiteral("/opt/q/quarnel.ini"), false, UserFile());
    EXPECT_EQ(files.ReadFileName, UserFile());
    QFile::remove(UserFile());

    // A folder of its own that cannot be written; the superuser may write anywhere but in
    // /proc, which cannot hold a seed file.
    const QString installFolder = mFolder.filePath(QStringLiteral("install"));
    // The installation's file, seeded with a game ini name the per-user file must take over.
    QString beside = QDir(installFolder).filePath(QStringLiteral("quarnel.ini"));
    Write(beside, QStringLiteral("[frmMain]\nfrmMain.GameIniFileName=Seeded.ini\n"));
    // The file is made read-only for everyone and the folder readable and enterable only by its
    // owner, so neither the file nor a new one beside it can be written.
    QFile::setPermissions(beside, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(installFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Where the permissions did not stop writing, /proc is used instead, no seed can be read
    // there, and the seed checks are skipped.
    const bool bSeeded = !QNCanWriteSettingsFile(beside);
    if (!bSeeded)
        beside = QStringLiteral("/proc/self/quarnel.ini");
    EXPECT_FALSE(QNCanWriteSettingsFile(beside));
    EXPECT_TRUE(QNCanWriteSettingsFile(BesideFile()));

    // These places hold for this test only, on top of those the fixture set.
    TQNScopedSettingsPlaces places(beside, UserFolder());
    {
        TfrmMain window({});
        if (bSeeded) {
            EXPECT_EQ(window.Settings().GameIniFileName, QStringLiteral("Seeded.ini"));
        }
        // Start-up logs a single settings warning naming the per-user file that will be written.
        ASSERT_EQ(LogLines(window).size(), 1);
        EXPECT_TRUE(LogLines(window)[0].startsWith(QStringLiteral("Settings warning: ")));
        EXPECT_TRUE(LogLines(window)[0].contains(UserFile())) << LogLines(window)[0].toStdString();
        window.show();
        ASSERT_TRUE(window.close());
    }
    // Closing wrote the per-user file, carrying over the seeded value when there was one.
    const TQNIniFile saved = Read(UserFile());
    EXPECT_TRUE(saved.SectionExists(QStringLiteral("frmMain")));
    if (bSeeded) {
        EXPECT_EQ(Main(saved, "frmMain.GameIniFileName"), QStringLiteral("Seeded.ini"));
    }
    // Gives the owner write permission back on the folder, which removing the temporary folder at
    // the end needs.
    QFile::setPermissions(installFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Mended: the per-user folder was never created, so a first run lost every setting at close.
TEST_F(Settings, AFirstRunCreatesThePerUserFolder)
{
    // The user's own configuration folder, as the program finds it, sandboxed and not there yet.
    const QString config = mFolder.filePath(QStringLiteral("home/.config"));
    // Whether the variable was set is kept apart from its value, so the guard can unset a variable
    // that was not set rather than leave it empty.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const bool bHadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QString oldName = QCoreApplication::applicationName();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    // With this application name the per-user file is expected at the path built below, in a
    // folder that does not exist yet.
    QCoreApplication::setApplicationName(QStringLiteral("Quarnel"));
    // The guard restores the name and the variable when the test ends, even when an assertion
    // returns early.
    const auto restore = qScopeGuard([&] {
        QCoreApplication::setApplicationName(oldName);
        if (bHadConfig)
            qputenv("XDG_CONFIG_HOME", oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    });
    // /proc cannot take a new file, not even from the superuser.
    TQNScopedSettingsPlaces places(QStringLiteral("/proc/self/quarnel.ini"), QString());
    // The per-user file inside the sandboxed configuration folder.
    const QString userFile = config + QStringLiteral("/Quarnel/Quarnel.ini");
    QStringList errors;
    // Every prompt text is recorded and answered Ok; none is expected.
    TQNScopedPromptHandler prompts([&](TQNPromptKind, const QString& Text, unsigned) {
        errors << Text;
        return pbOk;
    });
    {
        TfrmMain window({});
        // The beside file cannot be written, so writing goes to the per-user file, whose folder
        // closing must create.
        EXPECT_EQ(QNSettingsFiles().WriteFileName, userFile);
        window.show();
        ASSERT_TRUE(window.close());
    }
    // A first run saves with no error prompt, and the saved file holds the default game ini name.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Main(Read(userFile), "frmMain.GameIniFileName"), QStringLiteral("DeusEx.ini"));
}

// A write error at close is reported; closing goes on and the old file stays as it was.
TEST_F(Settings, AWriteErrorAtCloseIsReportedAndClosingGoesOn)
{
    // The file's bytes before the failing write, compared byte for byte afterwards.
    const QByteArray old = "[frmMain]\nfrmMain.GameIniFileName=Old.ini\n";
    Write(BesideFile(), QString::fromUtf8(old));
    QStringList errors;
    // Every prompt must be an error; each text is recorded and answered Ok.
    TQNScopedPromptHandler prompts([&](TQNPromptKind Kind, const QString& Text, unsigned) {
        EXPECT_EQ(Kind, TQNPromptKind::Error);
        errors << Text;
        return pbOk;
    });
    TfrmMain window({});
    window.show();
    bool bClosed = false;
    {
        // Below the new file's size: the write fails for anyone.
        TQNScopedFileSizeLimit limit(old.size() + 8);
        // A limit of the old file's size plus 8 bytes is smaller than the full file a save writes,
        // so the write fails whoever runs the test.
        bClosed = window.close();
    }
    // The close still goes on after the failed save.
    EXPECT_TRUE(bClosed);
    // Exactly one error, starting with the not-saved message and naming the file.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("The settings could not be saved."))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(BesideFile())) << errors[0].toStdString();
    // The old file keeps its bytes exactly.
    QFile file(BesideFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
}

} // namespace
