#pragma once
// What the main window's controllers ask of each other, as small interfaces. Each is implemented
// by the controller that does the work; the main window hands them out when it composes the
// controllers, which it creates in a fixed order (Build, FunctionBar, Editor, Project, ClassTree,
// FindReferences, Settings, Tools) and frees in the reverse one. A controller gets the interfaces
// of those made before it as references, and those of controllers made after it through a
// TQNControllerLink, which the window binds once the other exists and unbinds before freeing it.
// So a controller is built and tested with any implementation of what it asks for, and none of
// them knows the main window. UI thread only.

#include "QNDeusExEventManager.h"
#include "QNPathKey.h"

#include <QString>
#include <QStringList>

class QFont;
class TQNSymbol;

// A controller's way to one made after it: empty until the window binds it, and again once the
// other is freed. Callers check it, as they would a pointer.
template <class TInterface>
class TQNControllerLink {
public:
    void Bind(TInterface* ATarget) { mTarget = ATarget; }
    TInterface* Get() const { return mTarget; }
    TInterface* operator->() const { return mTarget; }
    explicit operator bool() const { return mTarget != nullptr; }

private:
    TInterface* mTarget = nullptr;
};

// The program's log: the Build Output panel. Lines written before the panel exists wait there.
class IQNBuildLog {
public:
    virtual void AppendBuildOutputLine(const QString& ALine) = 0;

protected:
    ~IQNBuildLog() = default;
};

// The bottom output panel and the check results of the active document.
class IQNBottomPanel {
public:
    virtual void ShowCheckResults() = 0;
    virtual void ShowBuildOutput() = 0;
    virtual void ShowPackagesOutput() = 0;
    virtual void HideBottomOutput() = 0;
    virtual bool IsBottomOutputVisible() const = 0;
    // The panel is up on the Build Output page.
    virtual bool IsBuildOutputShown() const = 0;
    // The active document's findings when they are to be shown; otherwise the panel closes if it
    // shows Check Results.
    virtual void UpdateCheckResultsForActiveDocument() = 0;
    // Checks the active script and lists what was found.
    virtual void RunCurrentScriptCheck() = 0;

protected:
    ~IQNBottomPanel() = default;
};

// The Packages page: EditPackages with check marks, and the build of the checked ones.
class IQNPackageBuild {
public:
    // Fills the list from EditPackages when it has no rows yet.
    virtual void RefreshUccPackageListWhenEmpty() = 0;
    virtual bool HasCheckedUccPackages() const = 0;
    virtual QStringList CollectCheckedUccPackages() const = 0;
    virtual void RunCheckedPackagesBuild(bool bShowOutputPage) = 0;
    // The package list takes the keyboard focus when it is shown.
    virtual void FocusPackageList() = 0;

protected:
    ~IQNPackageBuild() = default;
};

// Saving and closing documents, and the look of every editor.
class IQNEditorCommands {
public:
    virtual void SaveActiveDocument() = 0;
    // False when a save was cancelled, refused or failed; later documents stay unsaved then,
    // unless ANotSavedCaptions is given: the others are saved too and the captions of those left
    // unsaved are added to it.
    virtual bool SaveAllDocuments(QStringList* ANotSavedCaptions) = 0;
    virtual void CloseActiveEditorTab() = 0;
    // The template editor, every open editor and the method navigator take the font or look.
    virtual void ApplyEditorFont(const QFont& AFont) = 0;
    virtual void ApplyEditorAppearance(bool bLigaturesEnabled, int ColorSchemeIndex) = 0;

protected:
    ~IQNEditorCommands() = default;
};

// How the main window opens a script (IQNProjectScripts::OpenScriptFile). It is always opened
// writable, as a jump recorded in the Back/Forward history. The defaults are File > Open's.
struct TQNOpenScriptOptions {
    int Line = 1; // caret, 1-based; clamped into the text
    int Column = 1;
    bool bUpdateClassTree = true; // the class tree is rebuilt and selects the script's class
};

// The game folder in use, and how scripts are opened and handed to indexing.
class IQNProjectScripts {
public:
    // The nearest folder at or above the candidate under which the game INI is found.
    virtual bool TryNormalizeProjectRoot(const QString& ACandidatePath, QString& ARoot) const = 0;
    // The first root named on the command line that holds the game INI, else the stored root,
    // else the executable's folder.
    virtual bool TryFindStartupProjectRoot(QString& ARoot) const = 0;
    // Looks at the folder of a script once per run: indexes its root or remembers its packages.
    virtual void IndexDirectoryForFile(const QString& AFileName) = 0;
    // The one way the main window opens a script: at a position, indexing its folder first, its
    // editor taking the keyboard focus; nothing for a missing file. A name from outside (the
    // command line, a dialog, the index, a Build Output line) is keyed once where it comes in
    // (QNKeyPath). False, with the reason in *AError when it could not be read.
    virtual bool OpenScriptFile(const TQNKeyedPath& AFile, const TQNOpenScriptOptions& AOptions = {},
                                QString* AError = nullptr) = 0;
    // The script folders handed to indexing so far, by their real names.
    virtual QStringList IndexedDirectories() const = 0;

protected:
    ~IQNProjectScripts() = default;
};

// The class tree at the left of the window.
class IQNClassTreeView {
public:
    // Rebuilds the tree from the project index.
    virtual void RefreshClassTree() = 0;
    // Selects the class of the active document's indexed script, when it has one.
    virtual void LocateActiveDocumentInClassTree() = 0;
    // The check marks of the Packages page changed: "Only checked packages" and the tree's
    // filter follow, and with bLocateActiveDocument the tree selects the active script's class.
    virtual void CheckedPackagesChanged(bool bLocateActiveDocument) = 0;
    // The focused class's symbol, with the open documents pushed into the index first; borrowed
    // from the index.
    virtual bool TryGetFocusedClassTreeSymbol(const TQNSymbol*& ASymbol) = 0;
    // The focused node's class when it is an indexed class with a file.
    virtual bool TryGetFocusedClassInfo(QString& AClassName, QString& AFileName, int& ALine, int& AColumn) const = 0;
    // The keyboard focus is in the class-tree panel (tree, search box or filter boxes).
    virtual bool IsClassTreeFocused() const = 0;

protected:
    ~IQNClassTreeView() = default;
};

// Find References and its results window.
class IQNReferenceCommands {
public:
    // F11: the symbol under the caret, or the selected class while the tree has the focus.
    virtual void ExecuteContextFindReferences() = 0;
    // F12: the results window again, when it holds results.
    virtual void ShowExistingFindReferences() = 0;
    virtual void ExecuteFindReferencesForSymbol(const TQNSymbol* ASymbol) = 0;
    // Ctrl+click on a Deus Ex event-manager call's literal.
    virtual void ExecuteEventManagerNavigation(const QString& AFileName, int ALine, int AColumn,
                                               TQNEventManagerNavigationKind ANavigationKind) = 0;
    // The results window exists and holds results: F12 has something to show.
    virtual bool HasFindReferenceResults() const = 0;

protected:
    ~IQNReferenceCommands() = default;
};

// The settings file, written from the current state.
class IQNSettingsStore {
public:
    // False, with a sentence in *AError, when the file could not be written.
    virtual bool SaveSettings(QString* AError) = 0;

protected:
    ~IQNSettingsStore() = default;
};
