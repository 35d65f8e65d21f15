#include "QNMainToolsController.h"

#include "QNCodeEditor.h"
#include "QNGameIni.h"
#include "QNMainFindReferences.h"
#include "QNMainSettings.h"
#include "QNPrompt.h"
#include "uFrmGameFontBrowser.h"
#include "uFrmMain.h"
#include "uFrmSettings.h"

#include <QTabWidget>

namespace {

const QString GameRootNotFoundMessage = QStringLiteral(
    "Game root was not found. Open a script inside the game directory or configure Root in Quarnel.ini.");

// The browsers keep their texture settings in the program's settings record and file.
TQNGameFontBrowserSettingsStore SettingsRecordStore()
{
    TQNGameFontBrowserSettingsStore store;
    store.Get = [] {
        TQNGameFontBrowserTextureSettings settings;
        GetGameFontBrowserTextureSettings(settings);
        return settings;
    };
    store.Set = [](const TQNGameFontBrowserTextureSettings& Settings) { SetGameFontBrowserTextureSettings(Settings); };
    store.Save = [] {
        QString error;
        if (SaveSettings(&error))
            return true;
        QNPrompt(TQNPromptKind::Error, QStringLiteral("The settings could not be saved.\n%1").arg(error));
        return false;
    };
    return store;
}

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

void TQNMainToolsController::mnuToolsGameFontBrowserClick()
{
    TQNToolGameContext context;
    if (!TryGetGameContext(context))
        return;
    EnsureGameFontBrowserForm()->ShowBrowser(context.RootDirectoryName, context.PackageNames,
                                             context.GameIniFileName);
}

TfrmGameFontBrowser* TQNMainToolsController::EnsureGameFontBrowserForm()
{
    TfrmMain& m = *mMainForm;
    if (!m.mGameFontBrowserForm) {
        m.mGameFontBrowserForm = new TfrmGameFontBrowser(&m, SettingsRecordStore());
        m.mGameFontBrowserForm->setObjectName(QStringLiteral("frmGameFontBrowser"));
        m.mGameFontBrowserForm->SetOnLog([&m](TfrmGameFontBrowser* Sender, const QString& AText) {
            m.HandleGameFontBrowserLog(Sender, AText);
        });
    }
    m.mGameFontBrowserForm->SetStyleSourceSynEdit(m.SynEditTemplate);
    return m.mGameFontBrowserForm;
}

void TQNMainToolsController::HandleOpenResource(TQNResourceNavigationKind ResourceKind,
                                                const QString& ResourceReference)
{
    if (ResourceReference.trimmed().isEmpty())
        return;
    TQNToolGameContext context;
    if (!TryGetGameContext(context))
        return;
    TfrmGameFontBrowser* browser = EnsureGameFontBrowserForm();
    if (ResourceKind == qnrnkFont)
        browser->ShowFont(context.RootDirectoryName, context.PackageNames, context.GameIniFileName, ResourceReference);
    else
        browser->ShowTexture(context.RootDirectoryName, context.PackageNames, context.GameIniFileName,
                             ResourceReference);
}

void TQNMainToolsController::HandleGameFontBrowserLog(TfrmGameFontBrowser*, const QString& AText)
{
    TfrmMain& m = *mMainForm;
    const bool bShowing = m.PanelCheckResults && !m.PanelCheckResults->isHidden() && m.OutputPageControl &&
                          m.OutputPageControl->currentWidget() == m.tsBuildOutput;
    if (!bShowing)
        m.ShowBuildOutput();
    if (m.mBuildOutputFrame)
        m.AppendBuildOutputLine(AText);
}
