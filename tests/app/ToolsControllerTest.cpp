#include "QNCodeEditor.h"
#include "QNMainSettings.h"
#include "QNMainToolsController.h"
#include "QNModalRunner.h"
#include "QNPrompt.h"
#include "QNProjectIndexerWorker.h"
#include "QNSynEditDocument.h"
#include "../navigation/ReferenceGame.h"
#include "QNSynEditColorSchemes.h"
#include "QNSynEditDocumentManager.h"
#include "uFrmFindReferences.h"
#include "uFrmMain.h"
#include "uFrmSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

const QString SampleRoot = QStringLiteral(QN_SAMPLES_DIR "/DeusExSample");

} // namespace

TEST(ToolsController, GameContextIsRootIniAndPackagesOrTheMissingRootMessage)
{
    QStringList prompts;
    TQNScopedPromptHandler handler([&](TQNPromptKind Kind, const QString& Text, unsigned) {
        EXPECT_EQ(Kind, TQNPromptKind::Information);
        prompts << Text;
        return pbOk;
    });
    {
        TfrmMain window({});
        TQNToolGameContext context;
        context.PackageNames << QStringLiteral("stale");
        EXPECT_FALSE(window.ToolsController()->TryGetGameContext(context));
        EXPECT_EQ(prompts, QStringList{QStringLiteral("Game root was not found. Open a script inside the game "
                                                      "directory or configure Root in Quarnel.ini.")});
        EXPECT_TRUE(context.PackageNames.isEmpty());
    }
    prompts.clear();
    TfrmMain window({QStringLiteral("-root=") + SampleRoot});
    TQNToolGameContext context;
    ASSERT_TRUE(window.ToolsController()->TryGetGameContext(context));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(QDir(context.RootDirectoryName).canonicalPath(), QDir(SampleRoot).canonicalPath());
    EXPECT_TRUE(context.GameIniFileName.endsWith(QStringLiteral("/System/DeusEx.ini")));
    EXPECT_EQ(context.PackageNames,
              (QStringList{QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("SampleMod")}));
}

namespace {

class SettingsCommand : public ::testing::Test {
protected:
    SettingsCommand() { frmSettings = &mDialog; }
    ~SettingsCommand() override { frmSettings = nullptr; }

    // Options > Settings with Work doing what the user does in the dialog.
    void Run(const std::function<void(TfrmSettings&)>& Work)
    {
        TQNScopedModalRunner runner([&](QDialog& Dialog) {
            auto& dialog = dynamic_cast<TfrmSettings&>(Dialog);
            dialog.setResult(QDialog::Rejected);
            Work(dialog);
            return dialog.result();
        });
        mWindow.findChild<QAction*>(QStringLiteral("mnuOptionsSettings"))->trigger();
    }
    QString SettingsFile() const { return mFolder.filePath(QStringLiteral("quarnel.ini")); }
    TQNCodeEditor* ActiveEditor() { return mWindow.DocumentManager()->ActiveEditor(); }

    QTemporaryDir mFolder;
    TQNScopedSettingsPlaces mPlaces{SettingsFile(), mFolder.filePath(QStringLiteral("user"))};
    TfrmMain mWindow{{}};
    TfrmSettings mDialog{&mWindow};
};

} // namespace

TEST_F(SettingsCommand, CancelChangesNothing)
{
    const QFont font = ActiveEditor()->EditorFont();
    const TQNEditorSchemeColors colors = ActiveEditor()->SchemeColors();
    Run([](TfrmSettings& Dialog) {
        Dialog.ColorSchemeBox()->setCurrentIndex(3);
        Dialog.FontSizeBox()->setCurrentText(QStringLiteral("15"));
        Dialog.CancelButton()->click();
    });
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
    EXPECT_EQ(mWindow.TemplateEditor()->EditorFont().pointSize(), 15);
    EXPECT_EQ(ActiveEditor()->SchemeColors().ActiveLine, GetSynEditColorScheme(scheme).ActiveLineBackground);
    TQNEditorAppearanceSettings appearance;
    GetEditorAppearanceSettings(appearance);
    EXPECT_EQ(appearance.ColorSchemeIndex, scheme);
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "written before the window closes";
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("SynUnrealSyn1.ColorScheme=") + GetSynEditColorSchemeName(scheme)))
        << text.toStdString();
}

// The editor's Ctrl+click on an event-manager argument reaches the references commands.
TEST(ToolsEventManager, OneCallbackOpensAndTwoListTheEventsReferences)
{
    TReferenceGame game;
    TfrmMain window({QStringLiteral("-root=") + game.Root(), game.ScriptPath(QStringLiteral("ScoutPawn"))});
    QStringList prompts;
    TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned) {
        prompts << Text;
        return pbOk;
    });
    const TQNProjectIndexerWorker* worker = window.DocumentManager()->IndexerWorker();
    ASSERT_TRUE(QTest::qWaitFor([worker] { return !worker->IsBusy(); }, 20000));
    TQNSynEditDocumentManager& manager = *window.DocumentManager();
    const auto lineOf = [](const QString& Text, const QString& Needle) {
        return int(Text.left(Text.indexOf(Needle)).count(QLatin1Char('\n'))) + 1;
    };

    const QString scout = game.ScriptPath(QStringLiteral("ScoutPawn"));
    const QString scoutText = manager.ActiveDocument()->SynEdit()->Text();
    manager.OpenEventManagerReference(scout, lineOf(scoutText, QStringLiteral("AISendEvent('Alarm'")), 18,
                                      emnkEventName);
    EXPECT_EQ(manager.ActiveDocument()->SynEdit()->CaretXY().Line,
              lineOf(scoutText, QStringLiteral("function OnAlarm")));
    EXPECT_EQ(window.FindReferencesForm(), nullptr) << "no search for a single callback";

    manager.NewUntitled();
    manager.ActiveDocument()->SynEdit()->SetText(QStringLiteral(
        "class Twice extends Actor;\nfunction F()\n{\n    AISetEventCallback('Knock', 'A');\n"
        "    AISetEventCallback('Knock', 'B');\n}\nfunction A() {}\nfunction B() {}\n"));
    manager.OpenEventManagerReference(manager.ActiveDocument()->IndexFileName(), 4, 26, emnkEventName);
    ASSERT_NE(window.FindReferencesForm(), nullptr);
    EXPECT_TRUE(window.FindReferencesForm()->SearchTargetLabel()->text().startsWith(
        QStringLiteral("References to: Knock (Deus Ex Event Manager event)")))
        << window.FindReferencesForm()->SearchTargetLabel()->text().toStdString();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
}
