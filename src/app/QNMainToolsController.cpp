#include "QNMainToolsController.h"

#include "QNCodeEditor.h"
#include "QNGameIni.h"
#include "QNMainFindReferences.h"
#include "QNMainSettings.h"
#include "QNPrompt.h"
#include "uFrmMain.h"
#include "uFrmSettings.h"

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

void TQNMainToolsController::mnuOptionsSettingsClick()
{
    if (!frmSettings || !mMainForm->SynEditTemplate)
        return;
    TQNEditorAppearanceSettings appearance;
    GetEditorAppearanceSettings(appearance);
    const QFont font = mMainForm->SynEditTemplate->EditorFont();
    if (!frmSettings->Execute(&font, mMainForm->SynEditTemplate, appearance.bLigaturesEnabled,
                              appearance.ColorSchemeIndex))
        return;
    mMainForm->ApplyEditorFont(frmSettings->EditorFont());
    appearance.bLigaturesEnabled = frmSettings->EditorLigatures();
    appearance.ColorSchemeIndex = frmSettings->ColorSchemeIndex();
    SetEditorAppearanceSettings(appearance);
    GetEditorAppearanceSettings(appearance);
    mMainForm->ApplyEditorAppearance(appearance.bLigaturesEnabled, appearance.ColorSchemeIndex);
    QString error;
    if (!SaveSettings(&error))
        QNPrompt(TQNPromptKind::Error, QStringLiteral("The settings could not be saved.\n%1").arg(error));
}

void TQNMainToolsController::HandleOpenEventManager(const QString& AFileName, int ALine, int AColumn,
                                                    TQNEventManagerNavigationKind NavigationKind)
{
    if (mMainForm->mFindReferencesHelper)
        mMainForm->mFindReferencesHelper->ExecuteEventManagerNavigation(AFileName, ALine, AColumn, NavigationKind);
}
