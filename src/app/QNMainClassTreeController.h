#pragma once
// The class-tree panel at the left of the main window: the class tree with its search box and
// filter boxes, rebuilt from the project index on request and following the active script's
// class, and the commands of its pop-up menu (open the class, collect its descendants into the
// Class Descendants window, show its file in the file manager, copy, move or delete the file).
// Moves and deletes come back through HandleClassDescendantSourceFilesRemoved, which drops the
// files from the index and rebuilds the tree. Its state lives in the main window's fields.
// UI thread only.

#include "QNMainInterfaces.h"

#include <QString>

class QKeyEvent;
class TQNSymbol;
class TfrmClassDescendants;
class TfrmMain;

class TQNMainClassTreeController : public IQNClassTreeView {
public:
    explicit TQNMainClassTreeController(TfrmMain* AMainForm);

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

private:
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

    TfrmMain* mMainForm;
};
