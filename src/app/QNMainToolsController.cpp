#include "QNMainToolsController.h"

#include "QNGameIni.h"
#include "QNPrompt.h"
#include "uFrmMain.h"

namespace {

const QString GameRootNotFoundMessage = QStringLiteral(
    "Game root was not found. Open a script inside the game directory or configure Root in Quarnel.ini.");

} // namespace

TQNMainToolsController::TQNMainToolsController(TfrmMain* AMainForm) : QObject(nullptr), mMainForm(AMainForm)
{
}

TQNMainToolsController::~TQNMainToolsController() = default;

bool TQNMainToolsController::TryGetGameContext(TQNToolGameContext& Context) const
{
    Context = {};
    QString root = mMainForm->mRootDirectoryName.trimmed();
    if (root.isEmpty() && !mMainForm->TryFindStartupProjectRoot(root))
        root.clear();
    if (root.trimmed().isEmpty()) {
        QNPrompt(TQNPromptKind::Information, GameRootNotFoundMessage);
        return false;
    }
    Context.RootDirectoryName = root;
    QString systemDirectory;
    Context.GameIniFileName = FindGameIniFile(root, mMainForm->mGameIniFileName, systemDirectory);
    if (!Context.GameIniFileName.isEmpty())
        ReadUccEditPackagesFromIni(Context.GameIniFileName, &Context.PackageNames);
    return true;
}
