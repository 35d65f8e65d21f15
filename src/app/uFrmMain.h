#pragma once
// The main window: the hub that owns the project index, the document manager and the
// controllers, and composes them at start-up (FormCreate) and takes them apart at the end
// (FormDestroy), each in a fixed order. Controllers work on its fields and reach each other
// only through its forwarding methods. UI thread only.
//
// Sources by concern: uFrmMain.cpp (composition, closing), uFrmMainEditorArea.cpp (the editor
// area's controls), uFrmMainBottomPanel.cpp (the bottom output panel's controls and the build
// controller's forwarders).

#include "QNProcessPriority.h"

#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeView;
class TQNMainBuildController;
class TQNUccCompiler;
class TQNUccPackageListModel;
class TfraBuildOutput;
class TQNCodeEditor;
class TQNMainEditorTabs;
class TQNMethodNavigator;
class TQNMethodNavigatorComboBox;
class TQNSynEditDocument;
class TQNMainProjectController;
class TQNProjectIndex;
class TQNSynEditDocumentManager;
class TSynUnrealSyn;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int DesignBottomPanelHeight = 170;
    static constexpr int BottomSplitterHeight = 3;

    // Arguments: the command line without the program name ("-root=<folder>" and files).
    explicit TfrmMain(const QStringList& Arguments, QWidget* Parent = nullptr);
    ~TfrmMain() override;

    TQNProjectIndex* ProjectIndex() const { return mProjectIndex.get(); }
    TQNSynEditDocumentManager* DocumentManager() const { return mDocumentManager.get(); }
    QTabWidget* PageControl() const { return PageControl1; }
    TQNCodeEditor* TemplateEditor() const { return SynEditTemplate; }
    TSynUnrealSyn* ScriptHighlighter() const { return SynUnrealSyn1.get(); }
    TQNMethodNavigator* MethodNavigator() const { return mMethodNavigator.get(); }
    TQNMethodNavigatorComboBox* MethodNavigatorComboBox() const { return cmbMethodNavigator; }
    TQNMainEditorTabs* EditorTabs() const { return mEditorTabs.get(); }
    QWidget* CodeSearchPanelWidget() const { return CodeSearchPanel; }
    const QStringList& CommandLineArguments() const { return mCommandLineArguments; }
    const QString& RootDirectoryName() const { return mRootDirectoryName; }
    const QString& GameIniFileName() const { return mGameIniFileName; }
    const QString& BaseCaption() const { return mBaseCaption; }
    TQNMainBuildController* BuildController() const { return mBuildController.get(); }
    // The program's log; nullptr until the bottom panel is configured.
    TfraBuildOutput* BuildOutputFrame() const { return mBuildOutputFrame; }
    TQNUccCompiler* UccCompiler() const { return mUccCompiler.get(); }
    TQNUccProcessPriority UccPriority() const { return mUccPriority; }
    QWidget* BottomPanel() const { return PanelCheckResults; }
    QTabWidget* OutputPages() const { return OutputPageControl; }
    QListWidget* CheckResultsList() const { return ListBoxCheckResults; }
    QTreeView* PackageTree() const { return vstUccPackages; }
    TQNUccPackageListModel* PackageItems() const { return mUccPackageItems; }

    // Forwarders to the project controller.
    bool TryFindStartupProjectRoot(QString& Root) const;
    bool OpenScriptFile(const QString& AFileName, int ALine, int AColumn, bool bUpdateClassTree);
    void ExecuteFullProjectReindex();
    // The active document's editor takes the keyboard focus when there is one.
    void FocusActiveEditor();

    // Forwarders to the build controller.
    void ShowCheckResults();
    void ShowBuildOutput();
    void ShowPackagesOutput();
    void HideBottomOutput();
    void UpdateCheckResultsForActiveDocument();
    void RunCurrentScriptCheck();
    void RefreshUccPackageList();
    bool HasCheckedUccPackages() const;
    QStringList CollectCheckedUccPackages() const;
    void RunCheckedPackagesBuild(bool bShowOutputPage);
    void StopCurrentPackageBuild();
    // A line of the program's log (Build Output); nothing before the panel exists.
    void AppendBuildOutputLine(const QString& ALine);

protected:
    void closeEvent(QCloseEvent* Event) override;
    // Coming back to the window, typing goes to the active editor unless another of the
    // window's controls holds the focus.
    void changeEvent(QEvent* Event) override;

private:
    friend class TQNMainProjectController;
    friend class TQNMainBuildController;

    void FormCreate();
    void FormDestroy();
    // Closing drops unsaved edits only with the user's consent.
    bool FormCloseQuery();

    void CreateControllers();
    void CreateLayout();
    void FreeControllers();
    void BindIndexerProgress();
    // The scripts named on the command line, else one untitled document.
    void OpenStartupDocuments();

    // The editor area (navigation bar, method navigator, tabs); uFrmMainEditorArea.cpp.
    void CreateNavigationPanel(QWidget* AHost);
    // The look the template editor and the script highlighter carry at start-up ("Default dark").
    void ApplyDesignEditorLook();
    void ConfigureEditorTabsStyle();
    void ConfigureMethodNavigator();
    void HandleActivePageChanged();
    void HandleDocumentChanged(TQNSynEditDocument& ADocument);
    // Bracket colours of a new document editor.
    void HandleDocumentEditorCreated(TQNCodeEditor& Editor);
    // The editor area over the bottom output panel, and that panel's controls as designed;
    // uFrmMainBottomPanel.cpp.
    void CreateWorkspace(QWidget* AEditorHost);
    void CreateBottomPanel();
    // The in-file find panel, designed hidden on the window; uFrmMainEditorArea.cpp.
    void CreateCodeSearchPanel();
    // Texts and hints of the panel, then its controls go to the document manager.
    void ConfigureCodeSearchPanel();
    // Saves a document the user chose to save before its tab closes; false keeps the tab.
    bool SaveDocumentBeforeClose(TQNSynEditDocument& ADocument);
    void UpdateAfterEditorDocumentsClosed();

    // Controllers, created in this order and freed in the reverse one.
    std::unique_ptr<TQNMainBuildController> mBuildController;
    std::unique_ptr<TQNMainProjectController> mProjectController;

    std::unique_ptr<TQNProjectIndex> mProjectIndex;
    std::unique_ptr<TQNSynEditDocumentManager> mDocumentManager;
    std::unique_ptr<TQNMethodNavigator> mMethodNavigator;
    std::unique_ptr<TQNMainEditorTabs> mEditorTabs;
    QSet<QString> mIndexedDirectories;  // directory keys of opened scripts already looked at
    QSet<QString> mIndexedProjectRoots; // directory keys of roots already queued
    int mClassTreeLastProcessedFiles = -1;
    QString mBaseCaption;
    std::uint64_t mProgramStartTickCount = 0;
    std::uint64_t mIndexingStartTickCount = 0;
    QString mQueuedIndexingReason;
    QString mActiveIndexingReason;
    bool bIndexerBusyLast = false;
    bool bShowParameterHints = true;
    QString mRootDirectoryName;
    QString mGameIniFileName = QStringLiteral("DeusEx.ini");
    QStringList mCommandLineArguments;
    QMetaObject::Connection mActivePageFocusConnection;
    bool bStartupIndexingElapsedReported = false;
    bool bManualReindexPending = false;

    // The build: log panel, package rows, the ucc.exe runner and its priority.
    TfraBuildOutput* mBuildOutputFrame = nullptr;
    TQNUccPackageListModel* mUccPackageItems = nullptr;
    std::unique_ptr<TQNUccCompiler> mUccCompiler;
    TQNUccProcessPriority mUccPriority = uppNormal;
    QString mLastUccWorkingDirectoryName;
    bool bUpdatingUccPackages = false;
    int mBottomPanelHeight = DesignBottomPanelHeight;

    // Controls.
    QWidget* EditorHostPanel = nullptr;
    QWidget* NavigationPanel = nullptr;
    TQNMethodNavigatorComboBox* cmbMethodNavigator = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TQNCodeEditor* SynEditTemplate = nullptr;
    QWidget* CodeSearchPanel = nullptr;
    QLabel* lblCodeSearch = nullptr;
    QLineEdit* edtCodeSearch = nullptr;
    QCheckBox* chkCodeSearchMatchCase = nullptr;
    QCheckBox* chkCodeSearchWholeWord = nullptr;
    QToolButton* btnCodeSearchPrevious = nullptr;
    QToolButton* btnCodeSearchNext = nullptr;
    QPushButton* btnCodeSearchClose = nullptr;
    QWidget* pnlMainWorkspace = nullptr;
    QWidget* pnlMainEditorArea = nullptr;
    QSplitter* EsTransparentSplitter2 = nullptr;
    QWidget* PanelCheckResults = nullptr;
    QTabWidget* OutputPageControl = nullptr;
    QWidget* tsCheckResults = nullptr;
    QWidget* tsBuildOutput = nullptr;
    QWidget* tsPackages = nullptr;
    QListWidget* ListBoxCheckResults = nullptr;
    QWidget* BuildOutputHostPanel = nullptr;
    QWidget* PackagesHostPanel = nullptr;
    QTreeView* vstUccPackages = nullptr;
    QWidget* pnlUccPackagesButtons = nullptr;
    QPushButton* btnRefreshUccPackages = nullptr;
    QPushButton* btnRebuildCheckedUccPackages = nullptr;
    QPushButton* btnClearCheckedUccPackages = nullptr;
    QPushButton* btnRestoreUccPackageBackup = nullptr;
    QPushButton* btnUccPriority = nullptr;
    QMenu* PopupUccPriority = nullptr;
    QAction* mnuUccPriorityNormal = nullptr;
    QAction* mnuUccPriorityAboveNormal = nullptr;
    QAction* mnuUccPriorityHigh = nullptr;
    QAction* mnuUccPriorityRealtime = nullptr;
    std::unique_ptr<TSynUnrealSyn> SynUnrealSyn1;
};

// The main window of the run, set first thing while it is composed; nullptr before and after.
extern TfrmMain* frmMain;
