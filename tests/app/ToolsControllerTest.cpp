#include "QNMainToolsController.h"
#include "QNPrompt.h"
#include "uFrmMain.h"

#include <gtest/gtest.h>

#include <QDir>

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
