#pragma once
// The main window's references commands: Go to Symbol, Go to Declaration, Find References
// (from the caret, for a symbol or for a Deus Ex event name), showing and refreshing the last
// results, opening a result only while it is current, event-manager navigation and the two
// Copy commands. The searches themselves are the navigation area's collector; this unit
// gathers their context (index, open documents, indexed folders) and tells the user what came
// of them. It keeps what the last search was for and owns the results window.
//
// Searches run synchronously with the hourglass cursor. UI thread only.

#include "QNDeusExEventManager.h"
#include "QNFindReferencesTypes.h"
#include "QNMainInterfaces.h"
#include "QNSymbolResolver.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <functional>

class QWidget;
class TfrmFindReferences;
class TQNFindReferencesCache;
class TQNProjectIndex;
class TQNSymbol;
class TQNDocument;
class TQNDocumentManager;

// What the last search was for (the results window is kept beside it).
struct TQNFindReferencesState {
    TQNSymbolIdentity TargetIdentity; // the declaration last searched for
    QString Identifier;               // its name as written
    QString DisplayName;              // shown in the results window
    QString SymbolKindText;
    bool bTargetValid = false;      // a symbol target is set (not in event mode)
    bool bEventManagerMode = false; // the last search was for a Deus Ex event name
    QString EventName;
};

class TQNMainFindReferencesHelper : public IQNReferenceCommands {
public:
    // AWindow parents the results window and the symbol picker; AResultsShown runs whenever
    // results were shown (the navigation bar's F12 button follows). From here on every edit of
    // a document (the manager's DocumentChanged) marks the shown results outdated.
    TQNMainFindReferencesHelper(QWidget& AWindow, TQNProjectIndex& AIndex, TQNDocumentManager& ADocuments,
                                IQNBottomPanel& ABottomPanel, IQNBuildLog& ALog, IQNProjectScripts& AProject,
                                IQNClassTreeView& AClassTree, std::function<void()> AResultsShown);
    ~TQNMainFindReferencesHelper();

    // Null until the first search with results.
    TfrmFindReferences* FindReferencesForm() const;
    // The window is taken apart: the results window goes.
    void FreeFindReferencesForm();

    // --- Commands -------------------------------------------------------------------------
    void ExecuteGoToSymbol();
    void ExecuteGoToDeclaration();
    // F11: the symbol under the caret of the active editor.
    void ExecuteContextFindReferences() override;
    // F12: the results window again, when it holds results.
    void ShowExistingFindReferences() override;
    void ExecuteCopySymbolName();
    void ExecuteCopyFullClassName();
    void ExecuteFindReferencesForSymbol(const TQNSymbol* Symbol) override;
    void ExecuteFindReferencesForEvent(const QString& EventName);
    // Ctrl+click on a Deus Ex event-manager call's literal: the callback's declaration, the one
    // callback registered for an event, else the event's references.
    void ExecuteEventManagerNavigation(const QString& AFileName, int ALine, int AColumn,
                                       TQNEventManagerNavigationKind NavigationKind) override;
    bool HasFindReferenceResults() const override;

    // --- Events -----------------------------------------------------------------------------
    void ProcessFindReferenceOpen(TfrmFindReferences& Sender, const QString& AFileName, int ALine, int AColumn,
                                  const QString& AExpectedLineText, std::uint32_t AExpectedSourceHash);
    void ProcessFindReferencesRefresh(TfrmFindReferences& Sender);

    // --- Shared helpers -----------------------------------------------------------------------
    // The first open document whose index name has the file's key; null when none.
    TQNDocument* FindOpenDocumentByIndexFileName(const QString& AFileName) const;
    // "Package.Class.State.Function.Name" (the non-empty parts); a resource's group in place
    // of its owners.
    static QString BuildFindReferencesDisplayName(const TQNSymbol* Symbol);
    // The caret's symbol for Go to Declaration and the Copy commands: the resolver's answer,
    // else the identifier under the caret (with the declaration when the caret is on one).
    // The resolver stays the caller's: the symbol found may be one of its own parse.
    bool TryResolveActiveSymbol(TQNSymbolResolver& Resolver, TQNResolveResult& Result);
    // The caret's target for Find References: a declaration, a resource in an explicit
    // resource context, the resolver's answer, else a resource after a hint key.
    bool TryResolveActiveReferenceTarget(TQNSymbolResolver& Resolver, TQNResolveResult& Result);
    // The file's text (open editor, else disk) has the source hash and the line the text.
    bool IsReferenceLocationCurrent(const QString& AFileName, int ALine, std::uint32_t AExpectedSourceHash,
                                    const QString& AExpectedLineText) const;
    // Opens the place with navigation history; missing and unreadable files are told.
    void OpenReferenceLocation(const QString& AFileName, int ALine, int AColumn);
    // Runs the stored search again; false (state unchanged) when it found nothing or its
    // target is gone.
    bool RefreshFindReferences();

private:
    // Any edit makes the shown results outdated.
    void ProcessDocumentChanged(TQNDocument& ADocument);
    void ExecuteFindReferences();
    // The keyboard focus is in the class-tree panel (tree, search box or filter boxes).
    bool IsClassTreeReferenceContextFocused() const;
    bool TryGetActiveIdentifier(QString& Identifier) const;
    bool TryGetActiveEventManagerReference(const TQNEventManagerCallSite*& CallSite,
                                           TQNEventManagerNavigationKind& NavigationKind);
    bool TryBuildFullClassName(const TQNResolveResult& Result, QString& FullClassName);
    bool TryRefreshFindReferencesTargetIdentity(TQNSymbolIdentity& Identity);
    // Check results, class tree and editor focus follow the active document.
    void FollowActiveDocument();
    void AppendBuildOutputLine(const QString& Line);
    TfrmFindReferences* EnsureFindReferencesForm();
    // The active document with an editor, or null.
    TQNDocument* ActiveEditorDocument() const;

    QWidget& mWindow;
    TQNProjectIndex& mIndex;
    TQNDocumentManager& mDocuments;
    IQNBottomPanel& mBottomPanel;
    IQNBuildLog& mLog;
    IQNProjectScripts& mProject;
    IQNClassTreeView& mClassTree;
    std::function<void()> mResultsShown;
    TQNFindReferencesState mFindReferences;
    QPointer<TfrmFindReferences> mFindReferencesForm; // a window of the main window
    // What searches learnt about the scripts, for the searches of the rest of the run.
    std::unique_ptr<TQNFindReferencesCache> mReferencesCache;
    QMetaObject::Connection mDocumentChangedConnection;
};
