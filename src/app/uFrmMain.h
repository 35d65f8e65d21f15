#pragma once
// The main window: the hub that owns the project index, the document manager and the
// controllers, and composes them at start-up (FormCreate) and takes them apart at the end
// (FormDestroy), each in a fixed order. Controllers work on its fields and reach each other
// only through its forwarding methods. UI thread only.

#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TQNCodeEditor;
class TQNMainEditorTabs;
class TQNMethodNavigator;
class TQNMethodNavigatorComboBox;
class TQNSynEditDocument;
class TQNMainFunctionBarController;
class TQNMainProjectController;
class TQNMainToolsController;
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
    TQNMainFunctionBarController* FunctionBarController() const { return mFunctionBarController.get(); }
    TQNMainToolsController* ToolsController() const { return mToolsController.get(); }
    // The bar of function keys at the bottom of the window and its buttons, F1 first.
    QWidget* FunctionKeyBar() const { return CmdButtonsPanel; }
    QToolButton* FunctionKeyButton(int AIndex) const { return mFunctionKeyButtons.at(AIndex); }
    const QStringList& CommandLineArguments() const { return mCommandLineArguments; }
    const QString& RootDirectoryName() const { return mRootDirectoryName; }
    const QString& GameIniFileName() const { return mGameIniFileName; }
    const QString& BaseCaption() const { return mBaseCaption; }

    // Forwarders to the project controller.
    bool TryFindStartupProjectRoot(QString& Root) const;
    bool OpenScriptFile(const QString& AFileName, int ALine, int AColumn, bool bUpdateClassTree);
    // The active document's editor takes the keyboard focus when there is one.
    void FocusActiveEditor();

protected:
    void closeEvent(QCloseEvent* Event) override;
    // Coming back to the window, typing goes to the active editor unless another of the
    // window's controls holds the focus.
    void changeEvent(QEvent* Event) override;

private:
    friend class TQNMainFunctionBarController;
    friend class TQNMainProjectController;
    friend class TQNMainToolsController;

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
    // The function-key bar under everything else, and the actions the function-bar controller
    // configures; uFrmMainFunctionBar.cpp.
    void CreateFunctionKeyBar();
    void CreateFunctionBarActions();
    // Saves a document the user chose to save before its tab closes; false keeps the tab.
    bool SaveDocumentBeforeClose(TQNSynEditDocument& ADocument);
    void UpdateAfterEditorDocumentsClosed();

    // Controllers, created in this order and freed in the reverse one.
    std::unique_ptr<TQNMainFunctionBarController> mFunctionBarController;
    std::unique_ptr<TQNMainProjectController> mProjectController;
    std::unique_ptr<TQNMainToolsController> mToolsController;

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
    bool bDestroying = false;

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
    std::unique_ptr<TSynUnrealSyn> SynUnrealSyn1;
    QWidget* CmdButtonsPanel = nullptr;
    std::array<QToolButton*, 12> mFunctionKeyButtons{};
    std::array<QFrame*, 11> mFunctionKeySeparators{};
    QAction* actSearchToggle = nullptr;
    QAction* actFunctionHelp = nullptr;
    QAction* actFindPreviousSelectedWord = nullptr;
    QAction* actActivateMainMenu = nullptr;
};

// The main window of the run, set first thing while it is composed; nullptr before and after.
extern TfrmMain* frmMain;
