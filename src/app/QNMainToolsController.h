#pragma once
// The main window's door to the tools of other areas: the Settings dialog (its results applied
// to every editor and saved at once), the resource browser (Tools > Game Font/Texture Browser),
// the Curve Editor, the Window Inspector (a class-tree command that analyses a window class over
// the editors' current texts and logs the findings to Build Output) and the Deus Ex
// event-manager navigation the editor's Ctrl+click asks for. Every tool that needs the game
// works out the game root, the game INI and its package list anew at each command, so that a
// change of root is seen at once.
//
// It owns the resource browsers and the Window Inspector it opens; the window frees them at its
// place in the tear-down (FreeToolWindows). The Settings dialog is its own too, made on first
// use and freed with the controller. UI thread only.

#include "QNDeusExEventManager.h"
#include "QNMainInterfaces.h"
#include "QNEditorNavigation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class TfrmResourceBrowser;
class TfrmCurveEditor;
class TfrmSettings;
class TfrmWindowInspector;
class TQNCodeEditor;
class TQNProjectIndex;
class TQNDocumentManager;
class TQNWindowDesignAnalyzer;
class TQNWindowDesignModel;
struct TQNMainWindowSettings;

// What a tool gets to know of the game.
struct TQNToolGameContext {
    QString RootDirectoryName;
    QString GameIniFileName;  // empty when the root holds no game INI
    QStringList PackageNames; // EditPackages in file order; empty without an INI
};

class TQNMainToolsController : public QObject {
    Q_OBJECT
public:
    // AWindow: the owner of the tool windows and the dialogs' parent; ATemplateEditor: the look
    // the browsers take and the font the Settings dialog starts from.
    TQNMainToolsController(QWidget& AWindow, TQNMainWindowSettings& ASettings, TQNProjectIndex& AIndex,
                           TQNDocumentManager& ADocuments, TQNCodeEditor* ATemplateEditor, IQNBuildLog& ALog,
                           IQNBottomPanel& ABottomPanel, IQNEditorCommands& AEditor, IQNProjectScripts& AProject,
                           IQNClassTreeView& AClassTree, IQNReferenceCommands& AReferences,
                           IQNSettingsStore& ASettingsStore);
    ~TQNMainToolsController() override;

    // The main resource browser, then the Window Inspector, go; the window calls this before it
    // frees what they report to.
    void FreeToolWindows();

    // The root (the stored root in use, else the start-up search), its INI and its packages.
    // False when no root is known anywhere; the user is then told so once.
    bool TryGetGameContext(TQNToolGameContext& Context) const;

    // Options > Settings: the dialog on the template editor's font and the stored appearance;
    // on OK the font and the appearance go to every editor and the settings file is written at
    // once (a write failure is told). Cancel changes nothing. Nothing without a template editor.
    void mnuOptionsSettingsClick();
    // The Settings dialog, made on first use as a dialog of the main window and kept until the
    // controller goes, so that the system's fonts are checked once per run.
    TfrmSettings* EnsureSettingsForm();
    // The Settings dialog; nullptr until Options > Settings first runs.
    TfrmSettings* SettingsForm() const;
    // Tools > Curve Editor: a new editor window owned by the main window, its sound selection
    // answered by HandleCurveEditorSelectSoundForPreview, run modally and freed when it closes
    // (its curve stays for the next opening).
    void mnuToolsCurveEditorClick();
    // The Curve Editor's "Select sound...": the modal sound picker of the controller's own
    // browser over the game's root, INI and packages, starting from the main browser's finished
    // scan when that scan is of the same game. Without a root the user is told so and nothing
    // is selected; a picker closed without a choice selects nothing either.
    void HandleCurveEditorSelectSoundForPreview(TfrmCurveEditor* Sender, QString& SoundReference,
                                                QString& PackageFileName, int& VolumePosition, bool& bSelected);
    // The Curve Editor's sound picker: a resource browser of the controller's own (a window
    // without owner, freed with the controller), made on first use, its log lines going to
    // Build Output; at every call the template editor becomes its style source.
    TfrmResourceBrowser* EnsureCurveEditorSoundBrowserForm();
    TfrmResourceBrowser* CurveEditorSoundBrowserForm() const { return mCurveEditorSoundBrowserForm.get(); }
    // The editor's Ctrl+click on a Deus Ex event-manager argument, passed on unchanged to the
    // references commands (the callback opens, or the event's references are listed).
    void HandleOpenEventManager(const QString& AFileName, int ALine, int AColumn,
                                TQNEventManagerNavigationKind NavigationKind);

    // Tools > Game Font/Texture Browser: the main browser shown for the game's root, INI and
    // packages (it scans them unless it already holds a scan of them).
    void mnuToolsResourceBrowserClick();
    // The main resource browser, made on first use as a window of the main window, its log
    // lines going to Build Output and its texture settings to the settings record; at every
    // call the template editor becomes its style source.
    TfrmResourceBrowser* EnsureResourceBrowserForm();
    // The main resource browser; nullptr until it is first opened.
    TfrmResourceBrowser* ResourceBrowserForm() const;
    // The editor's Ctrl+click on Texture'...' or Font'...': the main browser opens on the game's
    // context and selects that resource once its scan has it. Nothing for an empty reference.
    void HandleOpenResource(TQNResourceNavigationKind ResourceKind, const QString& ResourceReference);
    // A browser's log line: Build Output is brought up unless it is showing, and takes the line.
    void HandleResourceBrowserLog(TfrmResourceBrowser* Sender, const QString& AText);
    // Class tree > Open Window Inspector: the focused class is analysed over the index with
    // every open document's current text, the findings go to Build Output and the model to
    // the inspector, which keeps it. Nothing without the tree, the index or a focused class.
    void mnuClassTreeOpenWindowInspectorClick();
    // Made once, a window of the main window; its navigation opens the script there, once the
    // scripts its view was built from are found unchanged (the open editors' texts, else the
    // files); its rebuild analyses the class again as the command does.
    TfrmWindowInspector* EnsureWindowInspectorForm();
    TfrmWindowInspector* WindowInspectorForm() const;
    bool HandleWindowInspectorGetSourceText(const QString& AFileName, QString& ASourceText) const;
    // The analysis's header, one line per diagnostic (those with a file in the form Build
    // Output opens on double-click) and the summary. Nothing without a model.
    void LogWindowInspectorAnalysis(const QString& AClassName, const TQNWindowDesignModel* AModel);
    void HandleWindowInspectorNavigate(const QString& AFileName, int ALine, int AColumn);

private:
    // The analyzer reads an open script's editor text, other scripts from disk.
    void ReadOpenScriptsFromEditors(TQNWindowDesignAnalyzer& AAnalyzer) const;
    // Every open document's text into the index, the class analysed, its findings logged.
    std::unique_ptr<TQNWindowDesignModel> AnalyzeWindowClass(const QString& AClassName);
    bool WindowInspectorSourcesUnchanged(const TQNWindowDesignModel& AModel) const;

    QWidget& mWindow;
    TQNMainWindowSettings& mSettings;
    TQNProjectIndex& mIndex;
    TQNDocumentManager& mDocuments;
    TQNCodeEditor* mTemplateEditor;
    IQNBuildLog& mLog;
    IQNBottomPanel& mBottomPanel;
    IQNEditorCommands& mEditor;
    IQNProjectScripts& mProject;
    IQNClassTreeView& mClassTree;
    IQNReferenceCommands& mReferences;
    IQNSettingsStore& mSettingsStore;
    // Windows of the main window (it may free them first), made on first use.
    QPointer<TfrmResourceBrowser> mResourceBrowserForm;
    QPointer<TfrmWindowInspector> mWindowInspectorForm;
    // A dialog of the main window for its place and modality, but the controller's to free.
    QPointer<TfrmSettings> mSettingsForm;
    std::unique_ptr<TfrmResourceBrowser> mCurveEditorSoundBrowserForm;
};
