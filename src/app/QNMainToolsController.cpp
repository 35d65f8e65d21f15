/*
 * Runs the main window's tools: the Settings dialog, the curve editor with its sound picker, the
 * resource browser and the window inspector. It also answers the document manager's requests to
 * open a resource or the event manager. Each tool that needs game data first resolves a context
 * (root folder, game INI and its edit packages) through TryGetGameContext, which prompts and stops
 * when no root is found. The tool windows are created on first use and kept for reuse. The
 * browsers read and save their texture settings through the program's settings record and file.
 */
#include "QNMainToolsController.h"

#include "QNCodeEditor.h"
#include "QNGameIni.h"
#include "QNMainDocuments.h"
#include "QNMainSettings.h"
#include "QNModalRunner.h"
#include "QNPathKey.h"
#include "QNPrompt.h"
#include "QNProjectIndex.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNWindowDesignAnalyzer.h"
#include "QNWindowDesignModel.h"
#include "uFraBuildOutput.h"
#include "uFrmResourceBrowser.h"
#include "uFrmSettings.h"
#include "uFrmCurveEditor.h"
#include "uFrmWindowInspector.h"

#include <array>

namespace {

// Shown as an information prompt each time TryGetGameContext finds no root.
const QString GameRootNotFoundMessage = QStringLiteral(
    "Game root was not found. Open a script inside the game directory or configure Root in Quarnel.ini.");

// The browsers keep their texture settings in the program's settings record and file.
TQNResourceBrowserSettingsStore SettingsRecordStore(IQNSettingsStore& AFile)
{
    // A new store is built for each browser. Get and Set go to the shared texture record, whose
    // setter filters out-of-range mode and background values. Save writes the whole settings file.
    TQNResourceBrowserSettingsStore store;
    store.Get = [] {
        TQNResourceBrowserTextureSettings settings;
        GetResourceBrowserTextureSettings(settings);
        return settings;
    };
    store.Set = [](const TQNResourceBrowserTextureSettings& Settings) { SetResourceBrowserTextureSettings(Settings); };
    // AFile is captured by reference, so the store must not outlive the settings store passed in.
    store.Save = [&AFile] {
        QString error;
        if (AFile.SaveSettings(&error))
            return true;
        // A failed save is reported here, and the browser only receives false.
        QNPrompt(TQNPromptKind::Error, QStringLiteral("The settings could not be saved.\n%1").arg(error));
        return false;
    };
    return store;
}

} // namespace

TQNMainToolsController::TQNMainToolsController(QWidget& AWindow, TQNMainWindowSettings& ASettings,
                                               TQNProjectIndex& AIndex, TQNDocumentManager& ADocuments,
                                               TQNCodeEditor* ATemplateEditor, IQNBuildLog& ALog,
                                               IQNBottomPanel& ABottomPanel, IQNEditorCommands& AEditor,
                                               IQNProjectScripts& AProject, IQNClassTreeView& AClassTree,
                                               IQNReferenceCommands& AReferences, IQNSettingsStore& ASettingsStore)
    : QObject(nullptr), mWindow(AWindow), mSettings(ASettings), mIndex(AIndex), mDocuments(ADocuments),
      mTemplateEditor(ATemplateEditor), mLog(ALog), mBottomPanel(ABottomPanel), mEditor(AEditor), mProject(AProject),
      mClassTree(AClassTree), mReferences(AReferences), mSettingsStore(ASettingsStore)
{
    // Resource and event-manager requests raised by documents are handled by this controller.
    connect(&mDocuments, &TQNDocumentManager::OpenResourceRequested, this, &TQNMainToolsController::HandleOpenResource);
    connect(&mDocuments, &TQNDocumentManager::OpenEventManagerRequested, this,
            &TQNMainToolsController::HandleOpenEventManager);
}

TQNMainToolsController::~TQNMainToolsController()
{
    // Deleting a null pointer does nothing, so a settings form that was never opened is harmless
    // here.
    delete mSettingsForm.data();
}

void TQNMainToolsController::FreeToolWindows()
{
    // The resource browser stops its scan and texture loaders on its way out.
    delete mResourceBrowserForm.data();
    // Callers can end both tool windows before the main window goes; either may be null if never
    // opened.
    delete mWindowInspectorForm.data();
}

TfrmResourceBrowser* TQNMainToolsController::ResourceBrowserForm() const
{
    return mResourceBrowserForm;
}

TfrmWindowInspector* TQNMainToolsController::WindowInspectorForm() const
{
    return mWindowInspectorForm;
}

bool TQNMainToolsController::TryGetGameContext(TQNToolGameContext& Context) const
{
    // The context is reset first, so a failed lookup leaves no stale values in it.
    Context = {};
    // A configured root wins. Only an empty one asks the project for its startup root, and a
    // failed lookup clears whatever it may have written.
    QString root = mSettings.RootDirectoryName.trimmed();
    if (root.isEmpty() && !mProject.TryFindStartupProjectRoot(root))
        root.clear();
    // Checked again after trimming, since the startup root may be blank too. For example, Root "
    // " with no startup root gives a prompt and false.
    if (root.trimmed().isEmpty()) {
        QNPrompt(TQNPromptKind::Information, GameRootNotFoundMessage);
        return false;
    }
    Context.RootDirectoryName = root;
    QString systemDirectory;
    // An empty result means no INI was found: the package list stays empty but the context still
    // succeeds.
    Context.GameIniFileName = FindGameIniFile(root, mSettings.GameIniFileName, systemDirectory);
    if (!Context.GameIniFileName.isEmpty())
        ReadUccEditPackagesFromIni(Context.GameIniFileName, &Context.PackageNames);
    return true;
}

TfrmSettings* TQNMainToolsController::EnsureSettingsForm()
{
    // Created once, parented to the main window, and reused for later openings.
    if (!mSettingsForm)
        mSettingsForm = new TfrmSettings(&mWindow);
    return mSettingsForm;
}

TfrmSettings* TQNMainToolsController::SettingsForm() const
{
    return mSettingsForm;
}

void TQNMainToolsController::mnuOptionsSettingsClick()
{
    // Without a template editor there is no current font to offer, so the menu item does nothing.
    if (!mTemplateEditor)
        return;
    TfrmSettings* dialog = EnsureSettingsForm();
    TQNEditorAppearanceSettings appearance;
    GetEditorAppearanceSettings(appearance);
    const QFont font = mTemplateEditor->EditorFont();
    // A cancelled dialog changes nothing and saves nothing.
    if (!dialog->Execute(&font, mTemplateEditor, appearance.bLigaturesEnabled, appearance.ColorSchemeIndex))
        return;
    mEditor.ApplyEditorFont(dialog->EditorFont());
    appearance.bLigaturesEnabled = dialog->EditorLigatures();
    appearance.ColorSchemeIndex = dialog->ColorSchemeIndex();
    // The setter normalises the scheme index (0 when outside the table), so reading it back gives
    // the editors the stored value. For example, a chosen index past the table's end is applied as
    // 0.
    SetEditorAppearanceSettings(appearance);
    GetEditorAppearanceSettings(appearance);
    mEditor.ApplyEditorAppearance(appearance.bLigaturesEnabled, appearance.ColorSchemeIndex);
    QString error;
    // The whole file is saved at once. A failure only prompts; the applied font and appearance
    // stay in effect.
    if (!mSettingsStore.SaveSettings(&error))
        QNPrompt(TQNPromptKind::Error, QStringLiteral("The settings could not be saved.\n%1").arg(error));
}

void TQNMainToolsController::mnuToolsCurveEditorClick()
{
    // The curve editor is local and modal and ends when QNRunModal returns. The sound picker it
    // uses is kept by the controller.
    TfrmCurveEditor editor(&mWindow);
    editor.SetOnSelectSoundForPreview([this](TfrmCurveEditor* Sender, QString& SoundReference, QString& PackageFileName,
                                             int& VolumePosition, bool& bSelected) {
        HandleCurveEditorSelectSoundForPreview(Sender, SoundReference, PackageFileName, VolumePosition, bSelected);
    });
    QNRunModal(editor);
}

void TQNMainToolsController::HandleCurveEditorSelectSoundForPreview(TfrmCurveEditor*, QString& SoundReference,
                                                                    QString& PackageFileName, int& VolumePosition,
                                                                    bool& bSelected)
{
    // The outputs are cleared first, so every early return reports no selection.
    SoundReference.clear();
    PackageFileName.clear();
    bSelected = false;
    TQNToolGameContext context;
    if (!TryGetGameContext(context))
        return;
    TfrmResourceBrowser* picker = EnsureCurveEditorSoundBrowserForm();
    // A finished scan of the main browser spares the picker a scan of its own.
    if (TfrmResourceBrowser* main = mResourceBrowserForm; main && main != picker)
        picker->TryReuseLoadedResourceScanFrom(main, context.RootDirectoryName, context.PackageNames,
                                               context.GameIniFileName);
    bSelected = picker->SelectSoundForPreview(context.RootDirectoryName, context.PackageNames, context.GameIniFileName,
                                              SoundReference, PackageFileName, VolumePosition);
}

TfrmResourceBrowser* TQNMainToolsController::EnsureCurveEditorSoundBrowserForm()
{
    if (!mCurveEditorSoundBrowserForm) {
        // The picker has no parent: the unique_ptr alone owns it, and it lives as long as the
        // controller.
        mCurveEditorSoundBrowserForm =
            std::make_unique<TfrmResourceBrowser>(nullptr, SettingsRecordStore(mSettingsStore));
        mCurveEditorSoundBrowserForm->setObjectName(QStringLiteral("frmCurveEditorSoundBrowser"));
        mCurveEditorSoundBrowserForm->SetOnLog(
            [this](TfrmResourceBrowser* Sender, const QString& AText) { HandleResourceBrowserLog(Sender, AText); });
    }
    // Set on every call, so an existing picker follows the current template editor.
    mCurveEditorSoundBrowserForm->SetStyleSourceEditor(mTemplateEditor);
    return mCurveEditorSoundBrowserForm.get();
}

void TQNMainToolsController::HandleOpenEventManager(const QString& AFileName, int ALine, int AColumn,
                                                    TQNEventManagerNavigationKind NavigationKind)
{
    mReferences.ExecuteEventManagerNavigation(AFileName, ALine, AColumn, NavigationKind);
}

void TQNMainToolsController::mnuClassTreeOpenWindowInspectorClick()
{
    QString className;
    QString fileName;
    int line = 0;
    int column = 0;
    // Nothing happens when no class has focus in the tree.
    if (!mClassTree.TryGetFocusedClassInfo(className, fileName, line, column))
        return;
    // The analysis also writes its report to the build output; a null model is still handed to the
    // inspector.
    std::unique_ptr<TQNWindowDesignModel> model = AnalyzeWindowClass(className);
    EnsureWindowInspectorForm()->ShowDesign(className, std::move(model));
}

void TQNMainToolsController::ReadOpenScriptsFromEditors(TQNWindowDesignAnalyzer& AAnalyzer) const
{
    // For each file the analyzer needs, it asks this hook for the text of an open editor. The hook
    // returns false for a file with no open editor.
    AAnalyzer.SetOnGetSourceText([this](TQNWindowDesignAnalyzer&, const QString& AFileName, QString& ASourceText) {
        return HandleWindowInspectorGetSourceText(AFileName, ASourceText);
    });
}

std::unique_ptr<TQNWindowDesignModel> TQNMainToolsController::AnalyzeWindowClass(const QString& AClassName)
{
    // Unsaved edits are what the user looks at: the analysis sees them, not the files.
    mDocuments.UpdateAllDocumentsInIndex();
    std::unique_ptr<TQNWindowDesignModel> model;
    {
        TQNWindowDesignAnalyzer analyzer(&mIndex);
        ReadOpenScriptsFromEditors(analyzer);
        model = analyzer.AnalyzeClass(AClassName);
    }
    LogWindowInspectorAnalysis(AClassName, model.get());
    return model;
}

bool TQNMainToolsController::WindowInspectorSourcesUnchanged(const TQNWindowDesignModel& AModel) const
{
    // A fresh analyzer with the same editor hook, so the check compares against the text the
    // analysis itself would read.
    TQNWindowDesignAnalyzer analyzer(&mIndex);
    ReadOpenScriptsFromEditors(analyzer);
    return analyzer.SourcesUnchanged(AModel);
}

TfrmWindowInspector* TQNMainToolsController::EnsureWindowInspectorForm()
{
    if (!mWindowInspectorForm) {
        // The callbacks are wired once, at creation, and all call back into this controller:
        // navigation, the currency check and re-analysis.
        mWindowInspectorForm = new TfrmWindowInspector(&mWindow);
        mWindowInspectorForm->setObjectName(QStringLiteral("frmWindowInspector"));
        mWindowInspectorForm->SetOnNavigate(
            [this](TfrmWindowInspector&, const QString& AFileName, int ALine, int AColumn) {
                HandleWindowInspectorNavigate(AFileName, ALine, AColumn);
            });
        mWindowInspectorForm->SetOnCheckDesignCurrent([this](TfrmWindowInspector&, const TQNWindowDesignModel& AModel) {
            return WindowInspectorSourcesUnchanged(AModel);
        });
        mWindowInspectorForm->SetOnAnalyzeClass(
            [this](TfrmWindowInspector&, const QString& AClassName) { return AnalyzeWindowClass(AClassName); });
    }
    return mWindowInspectorForm;
}

bool TQNMainToolsController::HandleWindowInspectorGetSourceText(const QString& AFileName, QString& ASourceText) const
{
    ASourceText.clear();
    // The lookup uses the index file name. A document without an editor counts as not open.
    const TQNDocument* document = QNFindOpenDocumentByIndexFileName(mDocuments, AFileName);
    if (!document || !document->Editor())
        return false;
    ASourceText = document->Editor()->Text();
    return true;
}

void TQNMainToolsController::LogWindowInspectorAnalysis(const QString& AClassName, const TQNWindowDesignModel* AModel)
{
    // A null model (no analysis result) logs nothing and leaves the panel as it is.
    if (!AModel)
        return;
    mBottomPanel.ShowBuildOutput();
    // Tallied per diagnostic for the closing summary line.
    std::array<int, 3> severityCounts{}; // information, warning, error
    QStringList lines{QString(), QStringLiteral("> Window Inspector: ") + AClassName,
                      QStringLiteral("> Static source analysis: control hierarchy, creation paths, property history, "
                                     "draw commands and resource references."),
                      QStringLiteral("> Runtime-only objects, calls and unresolved conditions are reported as "
                                     "diagnostics instead of being rendered.")};
    for (const auto& diagnostic : AModel->Diagnostics) {
        const QString text = QStringLiteral("Window Inspector ") +
                             QNWindowDiagnosticSeverityToString(diagnostic->Severity) + QStringLiteral(": ") +
                             diagnostic->MessageText;
        // Diagnostics with a file are prefixed "File(line,column): ", for example "Foo.uc(12,3):
        // Window Inspector …".
        if (diagnostic->SourceFileName.isEmpty())
            lines << text;
        else
            lines << diagnostic->SourceFileName + QLatin1Char('(') + QString::number(diagnostic->Line) +
                         QLatin1Char(',') + QString::number(diagnostic->Column) + QStringLiteral("): ") + text;
        switch (diagnostic->Severity) {
        case wdsWarning:
            ++severityCounts[1];
            break;
        case wdsError:
            ++severityCounts[2];
            break;
        // Any severity other than warning and error counts as information.
        default:
            ++severityCounts[0];
            break;
        }
    }
    qint64 drawCommands = 0;
    // The draw commands of all nodes are summed into one total.
    for (const auto& node : AModel->Nodes)
        drawCommands += static_cast<qint64>(node->DrawCommands.size());
    lines << QStringLiteral("> Inspector result: %1 controls, %2 draw commands, %3 information, %4 warnings, "
                            "%5 errors.")
                 .arg(static_cast<qint64>(AModel->Nodes.size()))
                 .arg(drawCommands)
                 .arg(severityCounts[0])
                 .arg(severityCounts[1])
                 .arg(severityCounts[2]);
    // The first line is empty, which separates this report from earlier output.
    for (const QString& line : lines)
        mLog.AppendBuildOutputLine(line);
}

void TQNMainToolsController::HandleWindowInspectorNavigate(const QString& AFileName, int ALine, int AColumn)
{
    // The main window comes to the front with the script's editor focused.
    mProject.OpenScriptFile(QNKeyPath(AFileName), {.Line = ALine, .Column = AColumn, .bUpdateClassTree = false});
}

void TQNMainToolsController::mnuToolsResourceBrowserClick()
{
    TQNToolGameContext context;
    if (!TryGetGameContext(context))
        return;
    EnsureResourceBrowserForm()->ShowBrowser(context.RootDirectoryName, context.PackageNames, context.GameIniFileName);
}

TfrmResourceBrowser* TQNMainToolsController::EnsureResourceBrowserForm()
{
    if (!mResourceBrowserForm) {
        mResourceBrowserForm = new TfrmResourceBrowser(&mWindow, SettingsRecordStore(mSettingsStore));
        // The object name matches the resource browser's settings section name,
        // QN_RESOURCE_BROWSER_SECTION.
        mResourceBrowserForm->setObjectName(QStringLiteral("frmGameFontBrowser"));
        mResourceBrowserForm->SetOnLog(
            [this](TfrmResourceBrowser* Sender, const QString& AText) { HandleResourceBrowserLog(Sender, AText); });
    }
    mResourceBrowserForm->SetStyleSourceEditor(mTemplateEditor);
    return mResourceBrowserForm;
}

void TQNMainToolsController::HandleOpenResource(TQNResourceNavigationKind ResourceKind,
                                                const QString& ResourceReference)
{
    // A blank reference is ignored before any root lookup, so it raises no prompt.
    if (ResourceReference.trimmed().isEmpty())
        return;
    TQNToolGameContext context;
    if (!TryGetGameContext(context))
        return;
    TfrmResourceBrowser* browser = EnsureResourceBrowserForm();
    // Every kind other than qnrnkFont is shown as a texture.
    if (ResourceKind == qnrnkFont)
        browser->ShowFont(context.RootDirectoryName, context.PackageNames, context.GameIniFileName, ResourceReference);
    else
        browser->ShowTexture(context.RootDirectoryName, context.PackageNames, context.GameIniFileName,
                             ResourceReference);
}

void TQNMainToolsController::HandleResourceBrowserLog(TfrmResourceBrowser*, const QString& AText)
{
    // The output panel is shown only when hidden, then the line is appended.
    if (!mBottomPanel.IsBuildOutputShown())
        mBottomPanel.ShowBuildOutput();
    mLog.AppendBuildOutputLine(AText);
}
