/*
 * Every fake holds a reference to one TFakeCallLog, so the calls a controller makes across several
 * services land in one ordered list, and the log must outlive the fakes built on it. Answers come
 * from public fields the test sets before the call. An empty string, an empty list or a null
 * pointer means "nothing found" or "failed", and a non-empty one means success. TFakeBuildLog
 * alone keeps its lines apart and writes nothing to the call list. Names in the list carry their
 * arguments where the controller's choice matters, such as a page name, a font size or a file and
 * position.
 */
#pragma once
// Stand-ins for what the main window's controllers ask of each other. Each writes the calls it
// gets into a shared list, by name and in order, and answers from fields the test sets; where
// a controller watches a widget (the bottom panel), the fake shows and hides a real one.

#include "QNMainInterfaces.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

// Calls is public so tests and fakes append to it directly; Take is the only method that reads it.
struct TFakeCallLog {
    QStringList Calls;
    // The calls since the last look, which empties the list.
    QStringList Take()
    {
        // The copy is taken before the clear, so each Take returns just the calls made since the
        // previous Take, and a second Take right away returns an empty list.
        QStringList taken = Calls;
        Calls.clear();
        return taken;
    }
};

class TFakeBuildLog : public IQNBuildLog {
public:
    // Kept apart from the call log, so tests read what the build output received without the
    // controllers' other calls mixed in.
    void AppendBuildOutputLine(const QString& ALine) override { Lines << ALine; }
    QStringList Lines;
};

// The bottom panel: a widget of the test's own that shows on the named page.
class TFakeBottomPanel : public IQNBottomPanel {
public:
    // With no Panel, IsBottomOutputVisible and IsBuildOutputShown always answer false, and the
    // show and hide calls only log and record the page.
    TFakeBottomPanel(TFakeCallLog& ALog, QWidget* APanel = nullptr) : Panel(APanel), mLog(ALog) {}

    void ShowCheckResults() override { Show(QStringLiteral("CheckResults")); }
    void ShowBuildOutput() override { Show(QStringLiteral("BuildOutput")); }
    void ShowPackagesOutput() override { Show(QStringLiteral("Packages")); }
    // Page keeps its last value here, so IsBuildOutputShown turns false only because the panel is
    // hidden.
    void HideBottomOutput() override
    {
        mLog.Calls << QStringLiteral("HideBottomOutput");
        if (Panel)
            Panel->hide();
    }
    // isHidden looks at the panel alone, not at its parents, so a panel inside a window that was
    // never shown still counts as visible once Show has run.
    bool IsBottomOutputVisible() const override { return Panel && !Panel->isHidden(); }
    bool IsBuildOutputShown() const override
    {
        // Both must hold: after ShowCheckResults the panel is visible but this answers false
        // because Page is "CheckResults".
        return IsBottomOutputVisible() && Page == QStringLiteral("BuildOutput");
    }
    void UpdateCheckResultsForActiveDocument() override { mLog.Calls << QStringLiteral("UpdateCheckResults"); }
    void RunCurrentScriptCheck() override { mLog.Calls << QStringLiteral("RunCurrentScriptCheck"); }

    QWidget* Panel;
    QString Page; // the page last shown

private:
    // The page name is joined to "Show", so ShowBuildOutput logs "ShowBuildOutput" and sets Page
    // to "BuildOutput".
    void Show(const QString& APage)
    {
        mLog.Calls << QStringLiteral("Show") + APage;
        Page = APage;
        if (Panel)
            Panel->show();
    }

    TFakeCallLog& mLog;
};

class TFakePackageBuild : public IQNPackageBuild {
public:
    explicit TFakePackageBuild(TFakeCallLog& ALog) : mLog(ALog) {}

    void RefreshUccPackageListWhenEmpty() override { mLog.Calls << QStringLiteral("RefreshUccPackageListWhenEmpty"); }
    // The answer follows Checked, so tests control both this and CollectCheckedUccPackages with
    // one field.
    bool HasCheckedUccPackages() const override { return !Checked.isEmpty(); }
    QStringList CollectCheckedUccPackages() const override { return Checked; }
    void RunCheckedPackagesBuild(bool bShowOutputPage) override
    {
        mLog.Calls << QStringLiteral("RunCheckedPackagesBuild(%1)").arg(bShowOutputPage);
    }
    void FocusPackageList() override { mLog.Calls << QStringLiteral("FocusPackageList"); }

    QStringList Checked;

private:
    TFakeCallLog& mLog;
};

class TFakeEditorCommands : public IQNEditorCommands {
public:
    explicit TFakeEditorCommands(TFakeCallLog& ALog) : mLog(ALog) {}

    void SaveActiveDocument() override { mLog.Calls << QStringLiteral("SaveActiveDocument"); }
    // The captions in NotSaved are appended to the caller's list, which is not emptied first; the
    // result is true only when NotSaved is empty.
    bool SaveAllDocuments(QStringList* ANotSavedCaptions) override
    {
        mLog.Calls << QStringLiteral("SaveAllDocuments");
        if (ANotSavedCaptions)
            *ANotSavedCaptions << NotSaved;
        return NotSaved.isEmpty();
    }
    void CloseActiveEditorTab() override { mLog.Calls << QStringLiteral("CloseActiveEditorTab"); }
    void ApplyEditorFont(const QFont& AFont) override
    {
        // Only the point size reaches the log, so a change of family with the same size gives the
        // same entry.
        mLog.Calls << QStringLiteral("ApplyEditorFont(%1)").arg(AFont.pointSize());
    }
    void ApplyEditorAppearance(bool bLigaturesEnabled, int ColorSchemeIndex) override
    {
        mLog.Calls << QStringLiteral("ApplyEditorAppearance(%1,%2)").arg(bLigaturesEnabled).arg(ColorSchemeIndex);
    }

    QStringList NotSaved; // captions SaveAllDocuments leaves unsaved

private:
    TFakeCallLog& mLog;
};

class TFakeReferenceCommands : public IQNReferenceCommands {
public:
    explicit TFakeReferenceCommands(TFakeCallLog& ALog) : mLog(ALog) {}

    void ExecuteContextFindReferences() override { mLog.Calls << QStringLiteral("ExecuteContextFindReferences"); }
    void ShowExistingFindReferences() override { mLog.Calls << QStringLiteral("ShowExistingFindReferences"); }
    // The symbol is not recorded; tests can only see that this call was made.
    void ExecuteFindReferencesForSymbol(const TQNSymbol*) override
    {
        mLog.Calls << QStringLiteral("ExecuteFindReferencesForSymbol");
    }
    void ExecuteEventManagerNavigation(const QString& AFileName, int ALine, int AColumn,
                                       TQNEventManagerNavigationKind ANavigationKind) override
    {
        mLog.Calls << QStringLiteral("ExecuteEventManagerNavigation(%1,%2,%3,%4)")
                          .arg(AFileName)
                          .arg(ALine)
                          .arg(AColumn)
                          .arg(int(ANavigationKind));
    }
    // Set bHasResults to make the controllers believe a search has results without running one.
    bool HasFindReferenceResults() const override { return bHasResults; }

    bool bHasResults = false;

private:
    TFakeCallLog& mLog;
};

class TFakeProjectScripts : public IQNProjectScripts {
public:
    explicit TFakeProjectScripts(TFakeCallLog& ALog) : mLog(ALog) {}

    // The root of every candidate path, when one is set.
    bool TryNormalizeProjectRoot(const QString&, QString& ARoot) const override
    {
        // ARoot is written even on failure, so the caller always gets Root, which is empty when
        // the call answers false.
        ARoot = Root;
        return !Root.isEmpty();
    }
    bool TryFindStartupProjectRoot(QString& ARoot) const override
    {
        // ARoot is assigned in both cases, as in TryNormalizeProjectRoot.
        ARoot = StartupRoot;
        return !StartupRoot.isEmpty();
    }
    void IndexDirectoryForFile(const QString& AFileName) override
    {
        mLog.Calls << QStringLiteral("IndexDirectoryForFile(%1)").arg(AFileName);
    }
    bool OpenScriptFile(const TQNKeyedPath& AFile, const TQNOpenScriptOptions& AOptions, QString* AError) override
    {
        mLog.Calls << QStringLiteral("OpenScriptFile(%1,%2,%3,%4)")
                          .arg(AFile.Path)
                          .arg(AOptions.Line)
                          .arg(AOptions.Column)
                          .arg(AOptions.bUpdateClassTree);
        // The error text is cleared even when bOpens is false, so a failed open leaves the caller
        // with an empty reason.
        if (AError)
            AError->clear();
        return bOpens;
    }
    QStringList IndexedDirectories() const override { return Directories; }

    QString Root;        // what TryNormalizeProjectRoot finds
    QString StartupRoot; // what TryFindStartupProjectRoot finds
    QStringList Directories;
    // True by default, so every open succeeds unless a test sets this to false.
    bool bOpens = true;

private:
    TFakeCallLog& mLog;
};

class TFakeClassTreeView : public IQNClassTreeView {
public:
    explicit TFakeClassTreeView(TFakeCallLog& ALog) : mLog(ALog) {}

    void RefreshClassTree() override { mLog.Calls << QStringLiteral("RefreshClassTree"); }
    void LocateActiveDocumentInClassTree() override { mLog.Calls << QStringLiteral("LocateActiveDocumentInClassTree"); }
    void CheckedPackagesChanged(bool bLocateActiveDocument) override
    {
        mLog.Calls << QStringLiteral("CheckedPackagesChanged(%1)").arg(bLocateActiveDocument);
    }
    bool TryGetFocusedClassTreeSymbol(const TQNSymbol*& ASymbol) override
    {
        // The pointer is handed out as it is and the fake never owns it; the test keeps the symbol
        // alive.
        ASymbol = FocusedSymbol;
        return FocusedSymbol != nullptr;
    }
    bool TryGetFocusedClassInfo(QString& AClassName, QString& AFileName, int& ALine, int& AColumn) const override
    {
        AClassName = FocusedClass;
        AFileName = FocusedFile;
        ALine = 1;
        AColumn = 1;
        // Success depends on FocusedClass alone; an empty FocusedFile with a class set still
        // answers true.
        return !FocusedClass.isEmpty();
    }
    bool IsClassTreeFocused() const override { return bFocused; }

    const TQNSymbol* FocusedSymbol = nullptr;
    QString FocusedClass;
    QString FocusedFile;
    bool bFocused = false;

private:
    TFakeCallLog& mLog;
};

class TFakeSettingsStore : public IQNSettingsStore {
public:
    explicit TFakeSettingsStore(TFakeCallLog& ALog) : mLog(ALog) {}

    bool SaveSettings(QString* AError) override
    {
        mLog.Calls << QStringLiteral("SaveSettings");
        // The error string goes to the caller even when it is empty, which replaces any old text
        // there.
        if (AError)
            *AError = Error;
        return Error.isEmpty();
    }

    // Empty by default, so saves succeed unless a test sets a reason.
    QString Error; // a failed save's reason

private:
    TFakeCallLog& mLog;
};
