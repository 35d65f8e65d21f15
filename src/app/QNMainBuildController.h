#pragma once
// The main window's build controller: the bottom output panel with its three pages (Check
// Results, Build Output, Packages), the script check of the active document, the package list
// with its check marks, backups and restores, the ucc.exe priority, and the package build that
// backs up and deletes the checked packages' .u files and runs "ucc make" through its ucc.exe
// runner. It builds the controls of the bottom panel in the panel the window lays out for it and
// owns them, the Build Output panel (the program's log), the package list and the runner; it
// asks the project, the editor and the class tree through their interfaces. Every failure of a
// build step is told as a line of the Build Output panel. UI thread only.
//
// Sources by concern: QNMainBuildController.cpp (bottom panel and check results),
// QNMainBuildControllerPackages.cpp (package list, backups, build, runner events, priority).

#include "QNMainInterfaces.h"
#include "QNProcessPriority.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeView;
class QWidget;
class TQNCodeEditor;
class TQNCodeSearchCloseButton;
class TQNProjectIndex;
class TQNDocument;
class TQNDocumentManager;
class TQNUccCompiler;
class TQNUccPackageListModel;
struct TQNMainWindowSettings;
struct TQNUccPackageListItem;
class TfraBuildOutput;

// Where the game's compiler runs: the game root, the folder of the game INI (System or
// System64), ucc.exe there and the INI itself.
struct TQNUccProjectContext {
    QString RootDirectoryName;
    QString SystemDirectoryName;
    QString UccFileName;
    QString IniFileName;
};

// One checked package of a build.
struct TQNUccBuildContext {
    QString RootDirectoryName;
    QString ClassesDirectoryName;
    QString PackageDirectoryName;
    QString PackageName;
    QString SystemDirectoryName;
    QString UccFileName;
    QString IniFileName;
};

// What the window gives the build controller to work in.
struct TQNBuildControllerParts {
    QWidget* Window = nullptr;                 // the parent of its pop-up and dialogs
    QWidget* Panel = nullptr;                  // the bottom output panel, empty: the controller builds its pages in it
    QSplitter* Splitter = nullptr;             // the splitter between the editor area and the panel
    QAction* RebuildCheckedPackages = nullptr; // the Build menu's two commands
    QAction* StopBuild = nullptr;
    TQNCodeEditor* TemplateEditor = nullptr; // the look of the Build Output panel
};

class TQNMainBuildController : public QObject, public IQNBuildLog, public IQNBottomPanel, public IQNPackageBuild {
    Q_OBJECT
public:
    TQNMainBuildController(const TQNBuildControllerParts& AParts, TQNMainWindowSettings& ASettings,
                           TQNProjectIndex& AIndex, TQNDocumentManager& ADocuments,
                           const TQNControllerLink<IQNProjectScripts>& AProject,
                           const TQNControllerLink<IQNEditorCommands>& AEditor,
                           const TQNControllerLink<IQNClassTreeView>& AClassTree);
    ~TQNMainBuildController() override;

    // The window is taken apart: the runner is stopped (as StopBuildForClose) and freed first
    // (what it reports to goes after it), then the check results and the package list are emptied.
    void Shutdown();
    // Whether a build's compiler is running.
    bool IsBuildRunning() const;
    // The program closes during a build: the compiler is stopped, and every package the build
    // deleted that is still missing comes back from its backup (the backups stay), so that the
    // game starts as it did before. A package the compiler wrote again is left as it is.
    void StopBuildForClose();

    QTabWidget* OutputPages() const { return OutputPageControl; }
    // The ucc.exe priority menu of the Packages page.
    QMenu* PriorityMenu() const { return PopupUccPriority; }
    QListWidget* CheckResultsList() const { return ListBoxCheckResults; }
    QTreeView* PackageTree() const { return tvUccPackages; }
    TQNUccPackageListModel* PackageItems() const { return mUccPackageItems; }
    // Why the Packages page cannot list or build, in full above the list; hidden when all is well.
    QLabel* PackagesErrorLabel() const { return lblUccPackagesError; }
    // The program's log; nullptr until the bottom panel is configured.
    TfraBuildOutput* BuildOutputFrame() const { return mBuildOutputFrame; }
    // nullptr once the window is taken apart.
    TQNUccCompiler* UccCompiler() const { return mUccCompiler.get(); }

    // A line of the program's log; one written before the panel exists waits and is shown when
    // it is built.
    void AppendBuildOutputLine(const QString& ALine) override;

    // --- Bottom panel and check results ---------------------------------------------------
    // Builds the panel's pages, the close button, the Build Output panel and the package list;
    // the panel starts hidden on Check Results.
    void ConfigureBottomOutputPanel();
    void ShowBottomOutputPage(QWidget* APage);
    void ShowCheckResults() override;
    void ShowBuildOutput() override;
    void ShowPackagesOutput() override;
    void HideBottomOutput() override;
    bool IsBottomOutputVisible() const override;
    bool IsBuildOutputShown() const override;
    void UpdateBottomOutputSplitter();
    void ClearCheckResults();
    // The findings of a document, or "No problems found."; empty without a document.
    void PopulateCheckResults(const TQNDocument* ADocument);
    // The active document's findings when they are to be shown; otherwise the panel closes if
    // it shows Check Results.
    void UpdateCheckResultsForActiveDocument() override;
    // Checks the active script (only UnrealScript documents) and lists what was found.
    void RunCurrentScriptCheck() override;
    void btnCloseCheckResultsClick();
    void ListBoxCheckResultsDblClick();
    void HandleOutputPageControlChange();

    // --- Packages, build, priority --------------------------------------------------------
    bool TryGetUccProjectRootFromActiveDocument(QString& RootDirectoryName) const;
    // The active document's game root, else the start-up root; false with a sentence.
    bool TryGetUccProjectContext(TQNUccProjectContext& Context, QString& ErrorMessage) const;
    // Reloads the rows from EditPackages; check marks of packages still listed stay.
    void RefreshUccPackageList();
    void RefreshUccPackageListWhenEmpty() override;
    QStringList CollectCheckedUccPackages() const override;
    bool HasCheckedUccPackages() const override;
    void FocusPackageList() override;
    void ClearCheckedUccPackages();
    // The build and uncheck commands are enabled exactly when a package is checked.
    void UpdateCheckedPackagesOnlyAvailability();
    void UpdateUccPackageColumnWidths();
    // The compiled package and its backup in the System folder; an existing file is found in
    // any case, a missing one is named as the game would name it.
    static QString GetUccPackageOutputFileName(const TQNUccBuildContext& BuildContext);
    static QString GetUccPackageBackupFileName(const TQNUccBuildContext& BuildContext);
    static void UpdateUccPackageStatusFromFiles(TQNUccPackageListItem& PackageItem, const QString& SystemDirectoryName);
    void UpdateUccPackageBackupInfo(const QString& PackageName, const QString& SystemDirectoryName);
    enum TQNBackupResult { brNothingDone, brBackedUp, brNoPackageFile, brFailed };
    TQNBackupResult BackupUccPackageOutputFile(const TQNUccBuildContext& BuildContext);
    // True when the compiled package was there and is gone.
    bool DeleteUccPackageOutputFiles(const TQNUccBuildContext& BuildContext);
    void RestoreSelectedUccPackageBackup();
    void RunCheckedPackagesBuild(bool bShowOutputPage) override;
    void StopCurrentPackageBuild();
    static QString GetUccPriorityDisplayName(TQNUccProcessPriority APriority);
    void UpdateUccPriorityUi();
    // Gives the runner a priority; a refusal keeps the former one (told in a box with bShowError).
    void ApplyUccPriority(TQNUccProcessPriority APriority, bool bShowError);
    void btnUccPriorityClick();
    // Captions, hints and the stop key of the Build menu's two actions, bound to the build.
    void ConfigureBuildActions();
    void mnuUccPriorityClick(int ATag);

    // --- Events of the runner and of the Build Output panel --------------------------------
    void HandleUccOutput(const QString& AText);
    void HandleUccExit(std::uint32_t AExitCode);
    void HandleUccError(const QString& AMessage);
    void HandleBuildOutputSendInput(const QString& AText);
    void HandleBuildOutputOpenLocation(const QString& AFileName, int ALine, int AColumn);

    // The game root the package list was filled from; empty before and when none was found.
    const QString& UccPackageListRootDirectoryName() const { return mUccPackageListRootDirectoryName; }

private:
    TfraBuildOutput* Output() const;
    // The panel's pages and the priority menu, as designed.
    void CreateBottomPanelControls();
    void ConfigureUccPackageTree();
    void ConfigureBottomOutputCloseButton();
    void UpdateBottomOutputCloseButtonBounds();
    // The build's and the restore's guard against a list filled for another game: true (and
    // the list refreshed, with a warning) when the context's root is not the list's.
    bool RefreshWhenRootChanged(const TQNUccProjectContext& Context);
    // The game root, System folder and INI; ucc.exe is named there whether or not it exists.
    bool TryGetUccGameContext(TQNUccProjectContext& Context, QString& ErrorMessage) const;
    // The context of a build (bNeedCompiler: with ucc.exe) or restore: false, told in the log,
    // when there is none or the list was for another game (then refreshed).
    bool TryGetCommandProjectContext(TQNUccProjectContext& Context, bool bNeedCompiler);
    // The file a compiler message names, as the compiler under wine meant it: as it is; an
    // absolute name, or one on drive Z: without a link in the prefix, from the file system's
    // root; another drive through the prefix's link to it, else its <Package>\Classes\<File>
    // end under the game root of the last build; a relative name from the folder the compiler
    // last ran in. Every part of the name is matched without regard to case. Empty when
    // nothing matches.
    QString FindCompilerSourceFile(const QString& AName) const;
    // Offers every modified document for saving; each one left unsaved is named in the log.
    void SaveModifiedDocumentsForBuild();
    void tvUccPackagesChecked(int Row);
    // The compiler of a build did not start: every package deleted for it comes back from its
    // backup, told in the log.
    void RestorePackagesDeletedForBuild();

    // A compiled package deleted for the running build, with the backup it was copied to.
    struct TQNDeletedPackage {
        QString PackageName;
        QString PackageFileName;
        QString BackupFileName;
    };
    // The run of a build is over (it failed, was stopped or succeeded): each package it deleted
    // that the compiler did not write again is named in the log with the way back, and the
    // package list shows the System folder as it is now.
    void ReportPackagesLeftDeleted(const std::vector<TQNDeletedPackage>& Deleted);
    // Whether the package's file is gone from its folder, in any case of its name.
    static bool PackageFileMissing(const TQNDeletedPackage& Package);
    // Each of the packages that is missing from its folder is copied back from its backup, told
    // in the log under the headline; one present (written again meanwhile) is not touched.
    void RestoreMissingPackages(const std::vector<TQNDeletedPackage>& Deleted, const QString& AHeadline);

    QWidget* mWindow;
    QWidget* PanelCheckResults;
    QSplitter* splBottomPanel;
    QAction* actRebuildCheckedPackages;
    QAction* actStopBuild;
    TQNCodeEditor* mTemplateEditor;
    TQNMainWindowSettings& mSettings;
    TQNProjectIndex& mIndex;
    TQNDocumentManager& mDocuments;
    const TQNControllerLink<IQNProjectScripts>& mProject;
    const TQNControllerLink<IQNEditorCommands>& mEditor;
    const TQNControllerLink<IQNClassTreeView>& mClassTree;

    // The panel's controls (children of the panel).
    QTabWidget* OutputPageControl = nullptr;
    QWidget* tsCheckResults = nullptr;
    QWidget* tsBuildOutput = nullptr;
    QWidget* tsPackages = nullptr;
    QListWidget* ListBoxCheckResults = nullptr;
    QWidget* BuildOutputHostPanel = nullptr;
    QWidget* PackagesHostPanel = nullptr;
    QLabel* lblUccPackagesError = nullptr;
    QTreeView* tvUccPackages = nullptr;
    QWidget* pnlUccPackagesButtons = nullptr;
    QPushButton* btnRefreshUccPackages = nullptr;
    QPushButton* btnRebuildCheckedUccPackages = nullptr;
    QPushButton* btnClearCheckedUccPackages = nullptr;
    QPushButton* btnRestoreUccPackageBackup = nullptr;
    QPushButton* btnUccPriority = nullptr;
    QMenu* PopupUccPriority = nullptr; // a menu of the window
    TfraBuildOutput* mBuildOutputFrame = nullptr;
    TQNUccPackageListModel* mUccPackageItems = nullptr; // child of the package list
    std::unique_ptr<TQNUccCompiler> mUccCompiler;
    QString mLastUccWorkingDirectoryName; // where ucc.exe was last started
    QString mLastUccRootDirectoryName;    // the game root of that build
    bool bUpdatingUccPackages = false;    // the list is being refilled: check marks are not the user's
    TQNCodeSearchCloseButton* mBottomOutputCloseButton = nullptr; // child of the bottom panel
    QStringList mPendingBuildOutputLines;                         // until the Build Output panel exists
    QString mUccPackageListRootDirectoryName;
    std::vector<TQNDeletedPackage> mPackagesDeletedForBuild; // until the build's run is over
    bool bBuildStartFailed = false;                          // the runner reported a start failure
    bool bShuttingDown = false;                              // the window is being taken apart
    bool bStoppingByUser = false;                            // Stop Build is ending the run
};
