#pragma once
// The main window: the hub that owns the project index, the document manager and the
// controllers, and composes them at start-up (FormCreate) and takes them apart at the end
// (FormDestroy), each in a fixed order. Controllers work on its fields and reach each other
// only through its forwarding methods. UI thread only.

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
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class TClassicMenuPainter;
class TQNClassTree;
class TQNMainClassTreeController;
class TQNSymbol;
class TfrmClassDescendants;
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

    // Forwarders to the project controller.
    bool TryFindStartupProjectRoot(QString& Root) const;
    bool OpenScriptFile(const QString& AFileName, int ALine, int AColumn, bool bUpdateClassTree);
    // The active document's editor takes the keyboard focus when there is one.
    void FocusActiveEditor();

    // Forwarders to the class-tree controller.
    void RefreshClassTree();
    void LocateActiveDocumentInClassTree();
    bool TryGetFocusedClassTreeSymbol(const TQNSymbol*& Symbol);
    TfrmClassDescendants* EnsureClassDescendantsForm();
    void HandleClassDescendantSourceFilesRemoved(const QStringList& SourceFiles);
    TQNClassTree* ClassTree() const { return mClassTree; }
    TfrmClassDescendants* ClassDescendantsForm() const { return mClassDescendantsForm; }
    QWidget* ClassTreePanel() const { return TreePanel; }
    QSplitter* ClassTreeSplitter() const { return EsTransparentSplitter1; }
    QLineEdit* ClassTreeSearchEdit() const { return edtSearchInTree; }
    QCheckBox* ShowPackageClassBox() const { return chkShowPackageClass; }
    QCheckBox* ShowActorClassesOnlyBox() const { return chkShowActorClassesOnly; }
    QMenu* ClassTreePopup() const { return PopupClassTree; }
    QAction* FocusClassTreeAction() const { return actFocusClassTree; }

protected:
    void closeEvent(QCloseEvent* Event) override;
    // Coming back to the window, typing goes to the active editor unless another of the
    // window's controls holds the focus.
    void changeEvent(QEvent* Event) override;

private:
    friend class TQNMainProjectController;
    friend class TQNMainClassTreeController;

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
    // The in-file find panel, designed hidden on the window; uFrmMainEditorArea.cpp.
    void CreateCodeSearchPanel();
    // Texts and hints of the panel, then its controls go to the document manager.
    void ConfigureCodeSearchPanel();
    // Saves a document the user chose to save before its tab closes; false keeps the tab.
    bool SaveDocumentBeforeClose(TQNSynEditDocument& ADocument);
    void UpdateAfterEditorDocumentsClosed();

    // The class-tree panel left of the editor host, hidden until the tree is configured, its
    // pop-up and Focus Class Tree; uFrmMainClassTree.cpp.
    void CreateClassTreePanel();
    // The tree panel's design width (before any stored splitter position applies).
    void ApplyClassTreePanelWidth();
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    // Controllers, created in this order and freed in the reverse one.
    std::unique_ptr<TQNMainProjectController> mProjectController;
    std::unique_ptr<TQNMainClassTreeController> mClassTreeController;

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

    TQNClassTree* mClassTree = nullptr;                     // child of the window
    TfrmClassDescendants* mClassDescendantsForm = nullptr; // child of the window, made on first use

    // Controls.
    QSplitter* EsTransparentSplitter1 = nullptr; // the class-tree panel | the editor host
    QWidget* TreePanel = nullptr;
    QWidget* pnlClassTreeHost = nullptr;
    QWidget* pnlTreeSearch = nullptr;
    QLineEdit* edtSearchInTree = nullptr;
    QCheckBox* chkShowPackageClass = nullptr;
    QCheckBox* chkShowActorClassesOnly = nullptr;
    QLabel* lblTreeFont = nullptr;
    QMenu* PopupClassTree = nullptr;
    QAction* mnuClassTreeOpen = nullptr;
    QAction* mnuClassTreeCollectDescendants = nullptr;
    QAction* mnuClassTreeShowInExplorer = nullptr;
    QMenu* mnuClassTreeFileOperations = nullptr;
    QAction* mnuClassTreeCopyFile = nullptr;
    QAction* mnuClassTreeMoveFile = nullptr;
    QAction* mnuClassTreeDeleteFile = nullptr;
    TClassicMenuPainter* mClassTreePopupPainter = nullptr;
    QAction* actFocusClassTree = nullptr;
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
    std::unique_ptr<TSynUnrealSyn> SynUnrealSyn1;
};

// The main window of the run, set first thing while it is composed; nullptr before and after.
extern TfrmMain* frmMain;
