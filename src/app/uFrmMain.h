#pragma once
// The main window: owns the project index, the document manager and the controllers, composes
// them at start-up (FormCreate) and takes them apart at the end (FormDestroy), each in a fixed
// order. It hands each controller the parts of the window it works in and the narrow services
// it needs (QNMainInterfaces.h) through the controller's constructor; the controllers know
// neither the window nor each other's classes.
//
// Sources by concern: uFrmMain.cpp (composition, closing), uFrmMainEditorArea.cpp (the editor
// area's controls, the navigation bar's buttons among them), uFrmMainBottomPanel.cpp (the bottom
// output panel's controls), uFrmMainCommands.cpp (actions, menus and pop-ups with the handler
// each is bound to), uFrmMainClassTree.cpp (the class-tree panel's place). UI thread only.

#include "QNMainInterfaces.h"
#include "QNMainSettings.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QFont;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeView;
class TClassicMenuPainter;
class TQNClassTree;
class TQNMainClassTreeController;
class TQNMainFindReferencesHelper;
class TQNSymbol;
class TfrmClassDescendants;
class TfrmWindowInspector;
class TQNWindowDesignModel;
class TQNCodeEditor;
class TQNMainBuildController;
class TQNMainEditorController;
class TQNMainEditorTabs;
class TQNMainNavigationHistory;
class TQNMainProjectController;
class TQNMethodNavigator;
class TQNMethodNavigatorComboBox;
class TQNMainFunctionBarController;
class TQNMainToolsController;
class TQNProjectIndex;
class TQNDocument;
class TQNDocumentManager;
class TQNUccCompiler;
class TQNUccPackageListModel;
class TQNUnrealScriptHighlighter;
class TfraBuildOutput;
class TfrmResourceBrowser;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Arguments: the command line without the program name ("-root=<folder>" and files).
    explicit TfrmMain(const QStringList& Arguments, QWidget* Parent = nullptr);
    ~TfrmMain() override;

    TQNProjectIndex* ProjectIndex() const { return mProjectIndex.get(); }
    TQNDocumentManager* DocumentManager() const { return mDocumentManager.get(); }
    QTabWidget* PageControl() const { return pcEditors; }
    // The hidden editor every other editor copies its look from (document editors, previews,
    // Build Output); its font is the stored editor font. Not an editor of code templates.
    TQNCodeEditor* TemplateEditor() const { return synTemplateEditor; }
    TQNUnrealScriptHighlighter* ScriptHighlighter() const { return mScriptHighlighter.get(); }
    TQNMethodNavigator* MethodNavigator() const { return mMethodNavigator.get(); }
    TQNMethodNavigatorComboBox* MethodNavigatorComboBox() const { return cmbMethodNavigator; }
    TQNMainEditorController* EditorController() const { return mEditorController.get(); }
    TQNMainNavigationHistory* NavigationHistory() const { return mNavigationHistory.get(); }
    QWidget* CodeSearchPanelWidget() const { return CodeSearchPanel; }
    QWidget* NavigationPanelWidget() const { return NavigationPanel; }
    TQNMainFunctionBarController* FunctionBarController() const { return mFunctionBarController.get(); }
    TQNMainToolsController* ToolsController() const { return mToolsController.get(); }
    // The bar of function keys at the bottom of the window.
    QWidget* FunctionKeyBar() const { return CmdButtonsPanel; }
    // What the settings file keeps, as it stands now.
    const TQNMainWindowSettings& Settings() const { return mSettings; }
    TQNMainBuildController* BuildController() const { return mBuildController.get(); }
    TQNMainProjectController* ProjectController() const { return mProjectController.get(); }
    // The bottom output panel, whose pages the build controller builds.
    QWidget* BottomPanel() const { return PanelCheckResults; }
    QMenu* BuildMenu() const { return mnuBuild; }
    // The top edge of the function-key bar: the bottom of the space the editor area and the
    // bottom output panel share, in window coordinates (the menu bar included, so that it does
    // not depend on the menu bar's look).
    int FunctionBarTop() const;

    TQNMainClassTreeController* ClassTreeController() const { return mClassTreeController.get(); }
    QSplitter* ClassTreeSplitter() const { return splClassTree; }
    QWidget* ClassTreePanel() const { return TreePanel; }
    QAction* FocusClassTreeAction() const { return actFocusClassTree; }
    // The references commands (Go to Symbol, Go to Declaration, Find References, Copy...).
    TQNMainFindReferencesHelper* FindReferences() const { return mFindReferencesHelper.get(); }

protected:
    void closeEvent(QCloseEvent* Event) override;
    // Coming back to the window, typing goes to the active editor unless another of the
    // window's controls holds the focus.
    void changeEvent(QEvent* Event) override;

private:
    // The navigation bar's buttons follow the history and the references results.
    void UpdateNavigationButtons();
    // The active document's editor takes the keyboard focus when there is one.
    void FocusActiveEditor();
    void FormCreate(const QStringList& Arguments);
    void FormDestroy();
    // Closing goes ahead once a running build and unsaved documents are dealt with; then the
    // build is stopped (its deleted packages put back), the other windows close and the settings
    // are saved (a failure is reported and closing goes on).
    bool FormCloseQuery();
    // Every other window of the program closes with the main window (hidden where it only hides).
    void CloseToolWindows();

    void CreateControllers(const QStringList& Arguments);
    void CreateLayout();
    void FreeControllers();
    void BindIndexerProgress();
    // The scripts named on the command line, else one untitled document.
    void OpenStartupDocuments();

    // The editor area (navigation bar, method navigator, tabs); uFrmMainEditorArea.cpp.
    void CreateNavigationPanel(QWidget* AHost);
    // The look the template editor and the script highlighter carry at start-up ("Default dark").
    void ApplyDesignEditorLook();
    // The in-file find panel, designed hidden on the window; uFrmMainEditorArea.cpp.
    void CreateCodeSearchPanel();
    // Texts and hints of the panel, then its controls go to the document manager.
    void ConfigureCodeSearchPanel();
    void ConfigureNavigationBar();
    // The editor area over the bottom output panel; uFrmMainBottomPanel.cpp.
    void CreateWorkspace(QWidget* AEditorHost);

    // Commands; uFrmMainCommands.cpp.
    void CreateActions();
    // The actions whose work is a controller's, bound once the controllers exist.
    void BindControllerActions();
    void CreateMainMenu();
    void AttachMenuPainters();
    void actFileNewExecute();
    void actFileOpenExecute();
    void actEditorTemplatesExecute();
    void actEditorParameterHintExecute();
    void HandleActivePageChanged();

    // The splitter and the class-tree panel left of the editor host, and Focus Class Tree;
    // uFrmMainClassTree.cpp.
    void CreateClassTreePanel();
    // The panel of the function-key bar under everything else; uFrmMainFunctionBar.cpp.
    void CreateFunctionKeyBar();

    // Controllers, created in this order and freed in the reverse one.
    std::unique_ptr<TQNMainBuildController> mBuildController;
    std::unique_ptr<TQNMainFunctionBarController> mFunctionBarController;
    std::unique_ptr<TQNMainEditorController> mEditorController;
    std::unique_ptr<TQNMainProjectController> mProjectController;
    std::unique_ptr<TQNMainClassTreeController> mClassTreeController;
    std::unique_ptr<TQNMainFindReferencesHelper> mFindReferencesHelper;
    std::unique_ptr<TQNMainSettingsController> mSettingsController;
    std::unique_ptr<TQNMainToolsController> mToolsController;
    // How controllers reach those made after them; bound as those are created.
    TQNControllerLink<IQNEditorCommands> mEditorLink;
    TQNControllerLink<IQNProjectScripts> mProjectLink;
    TQNControllerLink<IQNClassTreeView> mClassTreeLink;
    TQNControllerLink<IQNReferenceCommands> mReferencesLink;

    TQNMainWindowSettings mSettings;
    std::unique_ptr<TQNProjectIndex> mProjectIndex;
    std::unique_ptr<TQNDocumentManager> mDocumentManager;
    std::unique_ptr<TQNMethodNavigator> mMethodNavigator;
    std::unique_ptr<TQNMainNavigationHistory> mNavigationHistory;
    QMetaObject::Connection mActivePageFocusConnection;
    QMetaObject::Connection mActivePageConnection;

    // Controls.
    QSplitter* splClassTree = nullptr; // the class-tree panel | the editor host
    QWidget* TreePanel = nullptr;      // the class-tree controller builds its controls
    TClassicMenuPainter* mClassTreePopupPainter = nullptr;
    QAction* actFocusClassTree = nullptr;
    QWidget* EditorHostPanel = nullptr;
    QWidget* NavigationPanel = nullptr;
    QToolButton* btnNavigateBack = nullptr;
    QToolButton* btnNavigateBackDropDown = nullptr;
    QToolButton* btnNavigateForward = nullptr;
    QToolButton* btnNavigateForwardDropDown = nullptr;
    TQNMethodNavigatorComboBox* cmbMethodNavigator = nullptr;
    QTabWidget* pcEditors = nullptr;
    TQNCodeEditor* synTemplateEditor = nullptr;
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
    QSplitter* splBottomPanel = nullptr;
    QWidget* PanelCheckResults = nullptr; // the bottom output panel
    std::unique_ptr<TQNUnrealScriptHighlighter> mScriptHighlighter;

    // Actions (all of them also act as window shortcuts) and menus; uFrmMainCommands.cpp.
    QAction* actFileNew = nullptr;
    QAction* actFileOpen = nullptr;
    QAction* actFileSave = nullptr;
    QAction* actFileSaveAs = nullptr;
    QAction* actFileSaveAll = nullptr;
    QAction* actFileCloseTab = nullptr;
    QAction* actNavigateBack = nullptr;
    QAction* actNavigateForward = nullptr;
    QAction* actSelectNextTab = nullptr;
    QAction* actSelectPreviousTab = nullptr;
    QAction* actEditorTemplates = nullptr;
    QAction* actEditorParameterHint = nullptr;
    QAction* actCheckScript = nullptr;
    QAction* actRebuildCheckedPackages = nullptr;
    QAction* actStopBuild = nullptr;
    QAction* actNavigateGoToSymbol = nullptr;
    QAction* actNavigateGoToDeclaration = nullptr;
    QAction* actNavigateFindReferences = nullptr;
    QAction* actNavigateShowFindReferences = nullptr;
    QAction* actEditorCopySymbolName = nullptr;
    QAction* actEditorCopyFullClassName = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuNavigate = nullptr;
    QMenu* mnuBuild = nullptr;
    QAction* mnuBuildReindexProject = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuOptionsSettings = nullptr;
    QMenu* mnuTools = nullptr;
    QAction* mnuToolsCurveEditor = nullptr;
    QAction* mnuToolsResourceBrowser = nullptr;
    QMenu* PopupNavigateBack = nullptr;
    QMenu* PopupNavigateForward = nullptr;
    // The classic look of the menu bar, the editor pop-up and the ucc.exe priority menu.
    TClassicMenuPainter* mMainMenuPainter = nullptr;
    TClassicMenuPainter* mPopupEditorPainter = nullptr;
    TClassicMenuPainter* mPopupUccPriorityPainter = nullptr;
    QWidget* CmdButtonsPanel = nullptr;
};
