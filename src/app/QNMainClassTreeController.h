#pragma once
// The class-tree panel at the left of the main window: the class tree with its search box and
// filter boxes, rebuilt from the project index on request and following the active script's
// class, and the commands of its pop-up menu (open the class, collect its descendants into the
// Class Descendants window, show its file in the file manager, copy, move or delete the file).
// Moves and deletes come back through HandleClassDescendantSourceFilesRemoved, which drops the
// files from the index and rebuilds the tree. It builds the panel's controls in the panel the
// window lays out for it, keeps the panel's width (the splitter's place is a stored setting) and
// owns the tree and the Class Descendants window. UI thread only.

#include "QNMainInterfaces.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QWidget;
class TQNClassTree;
class TQNProjectIndex;
class TQNSymbol;
class TQNDocumentManager;
class TfrmClassDescendants;
struct TQNMainWindowSettings;

// What the window gives the class-tree controller to work in.
struct TQNClassTreeControllerParts {
    QWidget* Window = nullptr;         // the parent of the pop-up and the Class Descendants window
    QSplitter* Splitter = nullptr;     // the panel | the editor area
    QWidget* Panel = nullptr;          // the class-tree panel, empty and hidden
    QAction* FocusClassTree = nullptr; // F6
};

class TQNMainClassTreeController : public QObject, public IQNClassTreeView {
    Q_OBJECT
public:
    TQNMainClassTreeController(const TQNClassTreeControllerParts& AParts, TQNMainWindowSettings& ASettings,
                               TQNProjectIndex& AIndex, TQNDocumentManager& ADocuments, IQNBottomPanel& ABottomPanel,
                               IQNPackageBuild& APackages, IQNProjectScripts& AProject,
                               const TQNControllerLink<IQNReferenceCommands>& AReferences);
    ~TQNMainClassTreeController() override;

    // nullptr until ConfigureClassTree.
    TQNClassTree* ClassTree() const { return mClassTree; }
    TfrmClassDescendants* ClassDescendantsForm() const;
    QWidget* ClassTreePanel() const { return TreePanel; }
    QLineEdit* ClassTreeSearchEdit() const { return edtSearchInTree; }
    QCheckBox* ShowPackageClassBox() const { return chkShowPackageClass; }
    QCheckBox* ShowActorClassesOnlyBox() const { return chkShowActorClassesOnly; }
    QCheckBox* ShowCheckedPackagesOnlyBox() const { return chkShowCheckedPackagesOnly; }
    QPushButton* TreePackagesButton() const { return btnTreePackages; }
    QMenu* ClassTreePopup() const { return PopupClassTree; }
    // The window is taken apart: the Class Descendants window goes, later the tree.
    void FreeClassDescendantsForm();
    void FreeClassTree();

    // Once at start-up, after the settings: shows the panel, creates the tree and styles it.
    void ConfigureClassTree();
    void ConfigureClassTreeColorsStyles();

    // Rebuilds the tree from the project index.
    void RefreshClassTree() override;
    // Selects the class of the active document's indexed script, when it has one.
    void LocateActiveDocumentInClassTree() override;
    void CheckedPackagesChanged(bool bLocateActiveDocument) override;
    bool TryGetFocusedClassInfo(QString& AClassName, QString& AFileName, int& ALine, int& AColumn) const override;
    bool IsClassTreeFocused() const override;

    void edtSearchInTreeChange();
    // Enter goes to the next match (and is consumed): true when the key was taken.
    bool edtSearchInTreeKeyDown(const QKeyEvent& Event);
    void chkShowPackageClassClick();
    void chkShowActorClassesOnlyClick();
    // The checked packages of the Packages page filter the tree while the box is checked.
    void chkShowCheckedPackagesOnlyClick();
    // The checked packages of the Packages page and the "Only checked packages" box become the
    // tree's filter.
    void ApplyClassTreePackageFilter();
    // Shows the Packages page (filled first when empty) with the focus in its list.
    void btnTreePackagesClick();
    void HandleClassTreeOpenClass(const QString& AFileName, int ALine, int AColumn);

    // The class symbol of the focused class, with the open documents pushed into the index
    // first; borrowed from the index. False without a focused class or when it cannot be found.
    bool TryGetFocusedClassTreeSymbol(const TQNSymbol*& Symbol) override;
    // The window, created and bound on first use; later calls give the same one.
    TfrmClassDescendants* EnsureClassDescendantsForm();
    void HandleClassDescendantSourceFilesRemoved(const QStringList& SourceFiles);
    // Whether a document of the editor shows the file (an expanded path).
    bool IsSourceFileOpenInEditor(const QString& AFileName) const;

    // Enables the pop-up's commands for the focused node.
    void PopupClassTreePopup();
    void ExecuteFocusedClassShowInExplorer();
    void ExecuteFocusedClassFileTransfer(bool bMoveFiles);
    void ExecuteFocusedClassFileDelete();

    void mnuClassTreeOpenClick();
    // Finds the references of the focused class.
    void mnuClassTreeFindReferencesClick();
    void mnuClassTreeCollectDescendantsClick();
    void mnuClassTreeShowInExplorerClick();
    void mnuClassTreeCopyFileClick();
    void mnuClassTreeMoveFileClick();
    void mnuClassTreeDeleteFileClick();

signals:
    // The pop-up's "Open Window Inspector".
    void WindowInspectorRequested();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreatePanelControls();
    // Puts the tree splitter at the stored position, kept within its bounds.
    void ApplyClassTreePanelWidth();
    struct TFocusedClass {
        QString ClassName;
        QString FileName;
        int Line = 0;
        int Column = 0;
    };
    // The focused node's class when it is an indexed class with a file (and an index exists).
    bool TryGetFocusedClass(TFocusedClass& Focused) const;
    // False (after the "not found" message) when the focused class's file is missing.
    bool FocusedClassFileExists(QString& AClassName, QString& AFileName);

    QWidget* mWindow;
    QSplitter* splClassTree;
    QWidget* TreePanel;
    QAction* actFocusClassTree;
    TQNMainWindowSettings& mSettings;
    TQNProjectIndex& mIndex;
    TQNDocumentManager& mDocuments;
    IQNBottomPanel& mBottomPanel;
    IQNPackageBuild& mPackages;
    IQNProjectScripts& mProject;
    const TQNControllerLink<IQNReferenceCommands>& mReferences;

    // The panel's controls (children of the panel) and its pop-up (a menu of the window).
    QWidget* pnlClassTreeHost = nullptr;
    QWidget* pnlTreeSearch = nullptr;
    QLineEdit* edtSearchInTree = nullptr;
    QCheckBox* chkShowPackageClass = nullptr;
    QCheckBox* chkShowActorClassesOnly = nullptr;
    QCheckBox* chkShowCheckedPackagesOnly = nullptr;
    QPushButton* btnTreePackages = nullptr;
    QLabel* lblTreeFont = nullptr;
    QMenu* PopupClassTree = nullptr;
    QAction* mnuClassTreeOpen = nullptr;
    QAction* mnuClassTreeOpenWindowInspector = nullptr;
    QAction* mnuClassTreeFindReferences = nullptr;
    QAction* mnuClassTreeCollectDescendants = nullptr;
    QAction* mnuClassTreeShowInExplorer = nullptr;
    QMenu* mnuClassTreeFileOperations = nullptr;
    QAction* mnuClassTreeCopyFile = nullptr;
    QAction* mnuClassTreeMoveFile = nullptr;
    QAction* mnuClassTreeDeleteFile = nullptr;
    TQNClassTree* mClassTree = nullptr;                   // child of the panel's host
    QPointer<TfrmClassDescendants> mClassDescendantsForm; // a window of the main window, made on first use
    bool bTreeSplitterPlaced = false;                     // the splitter has taken its stored place since it was shown
};
