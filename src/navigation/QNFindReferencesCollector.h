#pragma once
// The engine behind Find References: given the identity of one declaration, it finds every
// place in the project's scripts that names it (declarations, reads, writes, calls, type uses,
// derived classes, resource uses and Deus Ex event-manager registrations), and the places that
// belong to one Deus Ex event name.
//
// The collector works on what it is given, not on windows: the project index, the texts of the
// open editor documents and the extra script folders to search, so it runs headless. One
// collector serves one command; a file is read from disk at most once per search and files
// open in an editor not at all. A cache given to it (the main window keeps one for the run)
// carries what a search learnt to the next ones while the files stay unchanged.
//
// Only the scripts that hold the name (a search of their bytes, case ignored) are tokenised,
// re-parsed and resolved. Reading, that search, splitting into lines and tokenising run on a
// few worker threads ahead of the user-interface thread, which takes the scripts one by one in
// the sorted order a search has always had, so the places and their order are those of a
// search of one file after the other.
//
// Threads: called on the user-interface thread only, like every change of the index. A search
// changes the index while it runs: every candidate file that holds the name is re-parsed into
// it, and the resolver may load further classes. Failures are "nothing found"; files that exist
// but cannot be read are reported through the log callback and skipped.

#include "QNFindReferencesCache.h"
#include "QNFindReferencesTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TQNProjectIndex;
class TQNSymbol;
class TQNSymbolResolver;
struct TQNToken;

// The text of one open editor document under its index file name.
struct TQNOpenDocumentText {
    QString IndexFileName;
    QString Text;
};
using TQNOpenDocumentTextList = std::vector<TQNOpenDocumentText>;

// Receives one Build Output line ("Warning: ...").
using TQNFindReferencesLog = std::function<void(const QString& Line)>;

// The package of a script in Package/Classes: the folder above its Classes folder (any case).
// False for an empty name, an internal "<...>" name or any other place.
bool QNTryGetPackageNameFromSourceFile(const QString& AFileName, QString& PackageName);

// The class is the ancestor or descends from it through the index's parent names (cycles end
// in False; classes are loaded on demand). False when either name is empty.
bool QNClassIsSameOrDescendantOf(TQNProjectIndex* AIndex, const QString& ClassName, const QString& AncestorClassName);

// The one resource declaration the name at the position stands for: a name in a resource
// object literal, or after a hint key such as Skin= or an #exec import's NAME=. Several
// distinct resources of the name, or none, give False.
bool QNTryResolveResourceReferenceAt(TQNProjectIndex* AIndex, const QString& AFileName, const QStringList* Lines,
                                     int Line, int Column, const TQNSymbol*& Symbol);

// An item with the same file (ASCII case ignored), line and column is in the list.
bool QNReferenceLocationExists(const TQNReferenceItemList& Items, const QString& AFileName, int Line, int Column);

class TQNFindReferencesCollector {
public:
    // The index is borrowed and may be null (then nothing is ever found). ExtraDirectories are
    // script folders to search besides the index's known Classes folders (real names; those
    // that do not exist are left out). The cache is borrowed too; without one the collector
    // keeps what it learns only for its own searches.
    TQNFindReferencesCollector(TQNProjectIndex* AIndex, TQNOpenDocumentTextList AOpenDocuments,
                               QStringList AExtraDirectories, TQNFindReferencesLog ALog = {},
                               TQNFindReferencesCache* ACache = nullptr);
    ~TQNFindReferencesCollector();

    TQNFindReferencesCollector(const TQNFindReferencesCollector&) = delete;
    TQNFindReferencesCollector& operator=(const TQNFindReferencesCollector&) = delete;

    // Empties the list, then: one declaration item per declaration of the target's family,
    // the places of every candidate script, and the event-manager registrations naming the
    // target as callback. Nothing without an index, a valid target or an identifier.
    void CollectIdentifierReferences(const TQNSymbolIdentity& Target, const QString& Identifier,
                                     TQNReferenceItemList& Items);
    // Empties the list, then the call sites of the event and the callbacks its registrations
    // name. Nothing without Deus Ex event-manager support.
    void CollectEventManagerFlowReferences(const QString& EventName, TQNReferenceItemList& Items);
    // Appends the registrations that name the function target as callback or score callback
    // and resolve to it.
    void CollectEventManagerCallbackRegistrationReferences(const TQNSymbolIdentity& Target,
                                                           TQNReferenceItemList& Items);

    // The target first, then (for a function that is not static) the functions of that name
    // it overrides: up its state's chain when it is in a state, then up the class chain
    // outside states; each declaration once.
    void CollectCallableDeclarationIdentities(const TQNSymbolIdentity& Target, TQNSymbolIdentityList& Identities);
    // The symbol is the target, or a function overriding it or overridden by it (neither
    // static). A function in a state overrides those of its parent states, of the same-named
    // states of parent classes and, outside states, of its class chain.
    bool FindReferencesSymbolMatches(const TQNSymbolIdentity& Target, const TQNSymbol* Symbol);
    bool ClassIsSameOrDescendantOf(const QString& ClassName, const QString& AncestorClassName);
    // Code in that class and state (empty outside states) reaches the ancestor's scope when it
    // looks a name up: the ancestor is the class chain outside states, or a state on the
    // state's chain.
    bool ScopeIsSameOrDescendantOf(const QString& ClassName, const QString& StateName, const QString& AncestorClassName,
                                   const QString& AncestorStateName);

    // Appends the declaration item of the identity, unless one is at that place already.
    void AddDeclarationReference(const TQNSymbolIdentity& Identity, TQNReferenceItemList& Items);
    // Appends an event-manager item unless one is at that place already; its line text and
    // hash come from the file when it can be read, else the fallback text and 0.
    void AddEventManagerReferenceLocation(TQNReferenceKind Kind, const QString& AFileName, int Line, int Column,
                                          const QString& FallbackLineText, TQNReferenceItemList& Items);
    // The token at Column of a scanned file is a use of the resource target.
    bool ResourceReferenceMatches(const TQNSymbolIdentity& Target, const QString& TargetPackageName,
                                  const QString& AFileName, const QStringList* Lines, const TQNToken& Token, int Column,
                                  TQNSymbolResolver* Resolver);

    // The open document whose index name gives the file's key (NormalizeSymbolFileName); null
    // when none.
    const TQNOpenDocumentText* FindOpenDocumentByKey(const QString& FileKey) const;

    // On (the default), a candidate script whose text does not hold the name (ignoring case)
    // is neither re-parsed nor tokenized: it cannot yield a place. Off scans every script as
    // the full scan does (for comparison in tests).
    void SetPrefilterTexts(bool bValue) { bPrefilterTexts = bValue; }
    // Scripts re-parsed and scanned by the last search (for tests and tuning).
    int ScannedFileCount() const { return mScannedFileCount; }

private:
    // One script of a search: where its text comes from and what the workers made of it.
    struct TScanJob;
    // The file's text as the search sees it (the editor's, else the file's on disk), read at
    // most once per search; bHasText False for an internal name that is not open, a missing
    // file or a read failure.
    TQNReferenceSource& SourceText(const QString& AFileName);
    // Makes the entry the text of the file (or document) now, reading only what changed. Any
    // thread, for an entry no other thread touches.
    static void PrepareSource(TQNReferenceSource& Source, const QString& AFileName, const TQNOpenDocumentText* Document,
                              TQNFindReferencesCache& Cache);
    // Makes the line list, its hash and the text's length and qHash (of Text, the source's
    // text when given). Any thread, likewise.
    static void MakeLines(TQNReferenceSource& Source, const QString* Text = nullptr);
    // The text as read: the document's, or the file's bytes decoded.
    static QString TextOf(const TQNReferenceSource& Source);
    // The text holds the lower-case name somewhere, case ignored (never false for a text a
    // candidate of the name could come from). Any thread.
    static bool SourceHoldsName(const TQNReferenceSource& Source, const QString& WantedName);
    // The places of the text whose candidate name is the wanted name. Any thread, likewise.
    static std::shared_ptr<const TQNReferenceCandidateList> CandidatesOf(TQNReferenceSource& Source,
                                                                         const QString& WantedName,
                                                                         bool bResourceTarget,
                                                                         const QString* Text = nullptr);
    // What a worker does for one script; the user-interface thread for one shared with another.
    void PrepareScanJob(TScanJob& Job, const QString& WantedName, bool bResourceTarget) const;

    // The sorted, de-duplicated candidate scripts of a search.
    QStringList CollectCandidateFiles(const TQNSymbolIdentityList& Family);
    // Prepares the files on worker threads and scans them here, in list order.
    void ScanFiles(const TQNSymbolIdentity& Target, const QString& WantedName, const QString& TargetPackageName,
                   const QStringList& Files, TQNSymbolResolver& Resolver, TQNReferenceItemList& Items);
    void ScanFile(const TQNSymbolIdentity& Target, const QString& WantedName, const QString& TargetPackageName,
                  TScanJob& Job, TQNSymbolResolver& Resolver, TQNReferenceItemList& Items);
    void Log(const QString& Line) const;

    TQNProjectIndex* mIndex = nullptr; // borrowed
    TQNOpenDocumentTextList mOpenDocuments;
    QHash<QString, std::size_t> mOpenDocumentByKey; // file key -> first document of that key
    QStringList mExtraDirectories;
    TQNFindReferencesLog mLog;
    std::unique_ptr<TQNFindReferencesCache> mOwnCache; // when none was given
    TQNFindReferencesCache* mCache = nullptr;
    // The entries read by the current search, by file key; emptied at the start of a search.
    QHash<QString, TQNReferenceSource*> mSearchSources;
    bool bPrefilterTexts = true;
    int mScannedFileCount = 0;
};
