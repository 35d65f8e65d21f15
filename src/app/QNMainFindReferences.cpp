/*
 * Carries the caret or a class-tree selection to a declaration, to the clipboard, or to a list of
 * references, working on the project index and the open documents it is given by reference. A
 * search first picks a target (an Event Manager call site before an ordinary symbol, then a
 * declaration, a resource or a resolved name). It writes that target into mFindReferences and
 * calls RefreshFindReferences. That call finds the declaration again in the latest parse and hands
 * the open editors' texts and the indexed folders to TQNFindReferencesCollector. Results go to a
 * form that is created on first use; its callbacks route opening and refreshing back here. Any
 * document change marks the results stale, and a result is opened only while its file's hash and
 * line text still match.
 */
#include "QNMainFindReferences.h"

#include "QNAnsiText.h"
#include "QNCodeEditor.h"
#include "QNFindReferencesCollector.h"
#include "QNLexer.h"
#include "QNMainDocuments.h"
#include "QNMethodNavigator.h"
#include "QNPathKey.h"
#include "QNProjectIndex.h"
#include "QNPrompt.h"
#include "QNReferenceScanner.h"
#include "QNShowWindowInFront.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "uFrmFindReferences.h"
#include "uFrmSymbolPicker.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

bool IsInternalName(const QString& AFileName)
{
    // A name starting with '<' is never looked up on disk in this file; only an open document can
    // supply its text.
    return AFileName.startsWith(QLatin1Char('<'));
}

void Inform(const QString& Text)
{
    QNPrompt(TQNPromptKind::Information, Text);
}

void Warn(const QString& Text)
{
    QNPrompt(TQNPromptKind::Warning, Text);
}

// The hourglass while a search runs; the previous cursor comes back however it ends.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is forbidden because each copy would restore the cursor again.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Equal in everything but the position: the same declaration after lines moved.
bool SameDeclarationElsewhere(const TQNSymbolIdentity& Identity, const TQNSymbol* Symbol)
{
    // The identity's owner fields are compared with normalized owner names, so they must hold
    // normalized names for any match.
    return Symbol->Kind == Identity.Kind && Symbol->NormalizedName == Identity.NormalizedName &&
           Symbol->bStatic == Identity.bStatic &&
           TQNLexer::NormalizeIdentifier(Symbol->OwnerClassName()) == Identity.OwnerClassName &&
           TQNLexer::NormalizeIdentifier(Symbol->OwnerStateName()) == Identity.OwnerStateName &&
           TQNLexer::NormalizeIdentifier(Symbol->OwnerFunctionName()) == Identity.OwnerFunctionName &&
           TQNLexer::NormalizeIdentifier(Symbol->ResourceGroupName()) == Identity.ResourceGroupName;
}

} // namespace

// Every dependency is kept by reference, so each must outlive the helper; a single references
// cache is shared by every search the helper runs.
TQNMainFindReferencesHelper::TQNMainFindReferencesHelper(QWidget& AWindow, TQNProjectIndex& AIndex,
                                                         TQNDocumentManager& ADocuments, IQNBottomPanel& ABottomPanel,
                                                         IQNBuildLog& ALog, IQNProjectScripts& AProject,
                                                         IQNClassTreeView& AClassTree,
                                                         std::function<void()> AResultsShown)
    : mWindow(AWindow), mIndex(AIndex), mDocuments(ADocuments), mBottomPanel(ABottomPanel), mLog(ALog),
      mProject(AProject), mClassTree(AClassTree), mResultsShown(std::move(AResultsShown)),
      mReferencesCache(std::make_unique<TQNFindReferencesCache>())
{
    // The window is the connection's context, so the connection ends when the window is destroyed;
    // the lambda captures this, which is why the destructor disconnects as well.
    mDocumentChangedConnection =
        QObject::connect(&ADocuments, &TQNDocumentManager::DocumentChanged, &AWindow,
                         [this](TQNDocument& ADocument) { ProcessDocumentChanged(ADocument); });
}

TQNMainFindReferencesHelper::~TQNMainFindReferencesHelper()
{
    QObject::disconnect(mDocumentChangedConnection);
}

TfrmFindReferences* TQNMainFindReferencesHelper::FindReferencesForm() const
{
    return mFindReferencesForm;
}

void TQNMainFindReferencesHelper::FreeFindReferencesForm()
{
    // Deleting a null pointer does nothing, so this is harmless when no form was ever created.
    delete mFindReferencesForm.data();
}

// ================================================================================================
// Context
// ================================================================================================

TQNDocument* TQNMainFindReferencesHelper::ActiveEditorDocument() const
{
    TQNDocument* document = mDocuments.ActiveDocument();
    // Only a document that has an editor counts as active here; every later call to Editor() on
    // its result relies on this.
    return document && document->Editor() ? document : nullptr;
}

TQNDocument* TQNMainFindReferencesHelper::FindOpenDocumentByIndexFileName(const QString& AFileName) const
{
    return QNFindOpenDocumentByIndexFileName(mDocuments, AFileName);
}

// Run after every jump so the check results, the class tree and the keyboard focus all follow the
// newly active document.
void TQNMainFindReferencesHelper::FollowActiveDocument()
{
    mBottomPanel.UpdateCheckResultsForActiveDocument();
    mClassTree.LocateActiveDocumentInClassTree();
    QNFocusActiveEditor(mDocuments);
}

void TQNMainFindReferencesHelper::AppendBuildOutputLine(const QString& Line)
{
    // The build output is shown before the line is appended, so the message is visible.
    mBottomPanel.ShowBuildOutput();
    mLog.AppendBuildOutputLine(Line);
}

bool TQNMainFindReferencesHelper::TryGetActiveIdentifier(QString& Identifier) const
{
    // The output is cleared first, so false always leaves an empty identifier.
    Identifier.clear();
    const TQNDocument* document = ActiveEditorDocument();
    if (!document)
        return false;
    const QStringList lines = document->Editor()->Lines();
    const TQNBufferCoord caret = document->Editor()->CaretXY();
    Identifier = TQNSymbolResolver::IdentifierAt(&lines, caret.Line, caret.Char);
    return !Identifier.isEmpty();
}

bool TQNMainFindReferencesHelper::TryResolveActiveSymbol(TQNSymbolResolver& Resolver, TQNResolveResult& Result)
{
    Result = TQNResolveResult::Empty();
    TQNProjectIndex* index = &mIndex;
    TQNDocument* document = ActiveEditorDocument();
    if (!document)
        return false;
    // All open editors are pushed into the index first, so resolving sees unsaved text and current
    // positions.
    mDocuments.UpdateAllDocumentsInIndex();
    const QStringList lines = document->Editor()->Lines();
    const TQNBufferCoord caret = document->Editor()->CaretXY();
    const QString& fileName = document->IndexFileName();
    // When the resolver succeeds, its bFound is returned directly; only a resolver failure reaches
    // the fallback below.
    if (Resolver.FindDeclarationAt(fileName, &lines, caret.Line, caret.Char, Result))
        return Result.bFound;
    // No declaration found: the name under the caret still counts, with its own declaration
    // when the caret stands on one.
    Result = TQNResolveResult::Empty();
    // The fallback returns true as soon as there is a name, even without a symbol; for an
    // undeclared "Foo", Go to Declaration then reports that no declaration was found, while
    // copying still gets "Foo".
    Result.Identifier = TQNSymbolResolver::IdentifierAt(&lines, caret.Line, caret.Char);
    if (Result.Identifier.isEmpty())
        return false;
    const TQNParsedFile* parsed = nullptr;
    if (index->FindParsedFileByFileName(fileName, parsed))
        Result.CurrentClassName = parsed->ClassName;
    const TQNSymbol* declared = nullptr;
    if (index->FindSymbolAtDeclaration(fileName, caret.Line, caret.Char, declared)) {
        Result.Symbol = declared;
        Result.bFound = true;
    }
    return true;
}

bool TQNMainFindReferencesHelper::TryResolveActiveReferenceTarget(TQNSymbolResolver& Resolver, TQNResolveResult& Result)
{
    Result = TQNResolveResult::Empty();
    TQNProjectIndex* index = &mIndex;
    TQNDocument* document = ActiveEditorDocument();
    if (!document || document->IndexFileName().isEmpty())
        return false;
    const QString& fileName = document->IndexFileName();
    // Stricter than TryResolveActiveSymbol: only internal names and ".uc" files are searched.
    if (!IsInternalName(fileName) && !fileName.endsWith(QLatin1StringView(".uc"), Qt::CaseInsensitive))
        return false;
    mDocuments.UpdateAllDocumentsInIndex();
    const QStringList lines = document->Editor()->Lines();
    const TQNBufferCoord caret = document->Editor()->CaretXY();

    // For a class symbol the class itself becomes the current class; for any other symbol its
    // owner class does.
    const auto takeSymbol = [&Result](const TQNSymbol* Symbol) {
        Result.Symbol = Symbol;
        Result.Identifier = Symbol->Name;
        Result.CurrentClassName = Symbol->Kind == uskClass ? Symbol->Name : Symbol->OwnerClassName();
        Result.CurrentFunctionName = Symbol->OwnerFunctionName();
        Result.bFound = true;
        return true;
    };
    const TQNSymbol* symbol = nullptr;
    // Checks run in this order: a declaration at the caret, an explicit resource, the general
    // resolver, and finally a resource found by hint key.
    if (index->FindSymbolAtDeclaration(fileName, caret.Line, caret.Char, symbol))
        return takeSymbol(symbol);

    // caret.Line is 1-based; a line outside the buffer gives an empty string, so no resource
    // syntax is detected.
    const QString line = caret.Line >= 1 && caret.Line <= lines.size() ? lines.at(caret.Line - 1) : QString();
    bool bExplicitResource = QNLineIsExecDirective(line);
    int start = 0;
    int end = 0;
    // A line recognised as an exec directive skips the object-resource parse; otherwise the
    // identifier range under the caret is tested for resource syntax.
    if (!bExplicitResource && QNGetIdentifierRangeAt(line, caret.Char, start, end)) {
        TQNSymbolKind kind = uskUnknown;
        QString package;
        QString group;
        bExplicitResource = QNTryParseObjectResourceAt(line, start, end, kind, package, group);
    }
    if (bExplicitResource && QNTryResolveResourceReferenceAt(index, fileName, &lines, caret.Line, caret.Char, symbol))
        return takeSymbol(symbol);

    TQNResolveResult resolved;
    // A result that is found but has no symbol is not accepted here and falls through to the
    // resource check.
    if (Resolver.FindDeclarationAt(fileName, &lines, caret.Line, caret.Char, resolved) && resolved.bFound &&
        resolved.Symbol) {
        Result = resolved;
        return true;
    }
    // A name after a hint key such as Skin= is a resource only when nothing else claims it.
    if (QNTryResolveResourceReferenceAt(index, fileName, &lines, caret.Line, caret.Char, symbol))
        return takeSymbol(symbol);
    return false;
}

bool TQNMainFindReferencesHelper::TryGetActiveEventManagerReference(const TQNEventManagerCallSite*& CallSite,
                                                                    TQNEventManagerNavigationKind& NavigationKind)
{
    // Both outputs are reset first; the identifier range that the lookup returns is not used.
    CallSite = nullptr;
    NavigationKind = emnkEventName;
    TQNProjectIndex* index = &mIndex;
    TQNDocument* document = ActiveEditorDocument();
    if (!document || document->IndexFileName().isEmpty())
        return false;
    mDocuments.UpdateAllDocumentsInIndex();
    const TQNBufferCoord caret = document->Editor()->CaretXY();
    std::int32_t start = 0;
    std::int32_t end = 0;
    return index->FindEventManagerCallAt(document->IndexFileName(), caret.Line, caret.Char, CallSite, NavigationKind,
                                         start, end);
}

// ================================================================================================
// Go to symbol, go to declaration, copy
// ================================================================================================

void TQNMainFindReferencesHelper::ExecuteGoToSymbol()
{
    TQNSymbolPickerTarget target;
    bool bChosen = false;
    // The picker lists what every open editor declares, where it declares it now.
    mDocuments.UpdateAllDocumentsInIndex();
    {
        // The picker lives in its own block, so it is destroyed before the editor jumps to the
        // chosen location.
        TfrmSymbolPicker picker(&mWindow);
        bChosen = picker.Execute(&mIndex, target);
    }
    // A cancelled picker, or a target without a source file, does nothing.
    if (bChosen && !target.SourceFileName.isEmpty())
        OpenReferenceLocation(target.SourceFileName, target.Line, target.Column);
}

void TQNMainFindReferencesHelper::ExecuteGoToDeclaration()
{
    TQNSymbolResolver resolver(&mIndex);
    // Blocking indexing is allowed, so resolving may wait while classes are loaded.
    resolver.SetAllowBlockingIndexing(true);
    TQNResolveResult result;
    if (!TryResolveActiveSymbol(resolver, result))
        return;
    if (result.Symbol)
        OpenReferenceLocation(result.Symbol->SourceFileName(), result.Symbol->Line, result.Symbol->Column);
    else
        Inform(QStringLiteral("Declaration was not found for the current symbol."));
}

void TQNMainFindReferencesHelper::ExecuteCopySymbolName()
{
    TQNSymbolResolver resolver(&mIndex);
    resolver.SetAllowBlockingIndexing(true);
    TQNResolveResult result;
    QString name;
    // Fallback order: the resolved symbol's name, then the resolved identifier, then the plain
    // identifier under the caret.
    if (TryResolveActiveSymbol(resolver, result))
        name = result.Symbol ? result.Symbol->Name : result.Identifier;
    if (name.isEmpty())
        TryGetActiveIdentifier(name);
    if (!name.isEmpty())
        QGuiApplication::clipboard()->setText(name);
}

// The class comes from the symbol (the class itself, or its owner), otherwise from the current
// class. The package comes from the symbol's file or else the active document's. An owner "Foo" in
// a file of package "MyPkg" gives "MyPkg.Foo"; with no package found it gives just "Foo".
bool TQNMainFindReferencesHelper::TryBuildFullClassName(const TQNResolveResult& Result, QString& FullClassName)
{
    FullClassName.clear();
    QString className;
    if (Result.Symbol)
        className = Result.Symbol->Kind == uskClass ? Result.Symbol->Name : Result.Symbol->OwnerClassName();
    if (className.isEmpty())
        className = Result.CurrentClassName;
    if (className.isEmpty())
        return false;
    QString fileName = Result.Symbol ? Result.Symbol->SourceFileName() : QString();
    if (fileName.isEmpty()) {
        const TQNDocument* document = ActiveEditorDocument();
        fileName = document ? document->IndexFileName() : QString();
    }
    QString package;
    FullClassName =
        QNTryGetPackageNameFromSourceFile(fileName, package) ? package + QLatin1Char('.') + className : className;
    return true;
}

void TQNMainFindReferencesHelper::ExecuteCopyFullClassName()
{
    TQNSymbolResolver resolver(&mIndex);
    resolver.SetAllowBlockingIndexing(true);
    TQNResolveResult result;
    if (!TryResolveActiveSymbol(resolver, result))
        return;
    QString text;
    if (TryBuildFullClassName(result, text))
        QGuiApplication::clipboard()->setText(text);
    else
        Inform(QStringLiteral("Class name was not detected for the current symbol."));
}

// ================================================================================================
// Find references
// ================================================================================================

void TQNMainFindReferencesHelper::ExecuteContextFindReferences()
{
    const TQNSymbol* symbol = nullptr;
    // A focused class tree takes precedence over the editor, and a tree selection that cannot be
    // resolved is reported rather than falling back to the caret.
    if (IsClassTreeReferenceContextFocused()) {
        if (mClassTree.TryGetFocusedClassTreeSymbol(symbol))
            ExecuteFindReferencesForSymbol(symbol);
        else
            Inform(QStringLiteral("The selected class declaration could not be resolved."));
        return;
    }
    // Without a focused tree, the editor caret is used first and the tree selection only when no
    // editor is active.
    if (ActiveEditorDocument())
        ExecuteFindReferences();
    else if (mClassTree.TryGetFocusedClassTreeSymbol(symbol))
        ExecuteFindReferencesForSymbol(symbol);
    else
        Inform(QStringLiteral("There is no editor symbol or selected class to search for."));
}

bool TQNMainFindReferencesHelper::IsClassTreeReferenceContextFocused() const
{
    return mClassTree.IsClassTreeFocused();
}

void TQNMainFindReferencesHelper::ExecuteFindReferences()
{
    const TQNEventManagerCallSite* call = nullptr;
    TQNEventManagerNavigationKind part = emnkEventName;
    // Event Manager call sites are checked before ordinary symbols, so a name inside such a call
    // never resolves as a plain identifier.
    if (TryGetActiveEventManagerReference(call, part)) {
        // Copied: resolving may load classes into the index.
        const QString eventName = call->EventName();
        // On the event name, the search covers the event; on a callback part it covers the
        // resolved callback function, and falls back to the event when the callback is not found.
        if (part == emnkEventName) {
            ExecuteFindReferencesForEvent(eventName);
            return;
        }
        const TQNSymbol* callback = nullptr;
        if (mIndex.ResolveEventManagerCallback(call, part == emnkScoreCallback, callback))
            ExecuteFindReferencesForSymbol(callback);
        else
            ExecuteFindReferencesForEvent(eventName);
        return;
    }
    TQNSymbolResolver resolver(&mIndex);
    resolver.SetAllowBlockingIndexing(true);
    TQNResolveResult result;
    if (!TryResolveActiveReferenceTarget(resolver, result))
        Inform(QStringLiteral("The symbol under the caret could not be resolved."));
    else if (result.Symbol)
        ExecuteFindReferencesForSymbol(result.Symbol);
    else
        Inform(QStringLiteral("The symbol under the caret has no declaration."));
}

bool TQNMainFindReferencesHelper::HasFindReferenceResults() const
{
    return mFindReferencesForm && mFindReferencesForm->HasResults();
}

void TQNMainFindReferencesHelper::ShowExistingFindReferences()
{
    TfrmFindReferences* form = mFindReferencesForm;
    // Does nothing unless a form exists and holds results.
    if (!form || !form->HasResults())
        return;
    QNShowWindowInFront(*form);
    if (form->isEnabled())
        form->setFocus(Qt::OtherFocusReason);
}

// Joins the non-empty parts with dots: a resource gives package.group.name, a class gives
// package.name, and anything else gives package.class.state.function.name. For example, function
// Tick in class Foo, with no state, in package MyPkg gives "MyPkg.Foo.Tick".
QString TQNMainFindReferencesHelper::BuildFindReferencesDisplayName(const TQNSymbol* Symbol)
{
    if (!Symbol)
        return {};
    QString package;
    QNTryGetPackageNameFromSourceFile(Symbol->SourceFileName(), package);
    QStringList parts{package};
    if (QNSymbolKindIsResource(Symbol->Kind))
        parts << Symbol->ResourceGroupName();
    else if (Symbol->Kind != uskClass)
        parts << Symbol->OwnerClassName() << Symbol->OwnerStateName() << Symbol->OwnerFunctionName();
    parts << Symbol->Name;
    parts.removeAll(QString());
    return parts.join(QLatin1Char('.'));
}

void TQNMainFindReferencesHelper::ExecuteFindReferencesForSymbol(const TQNSymbol* Symbol)
{
    if (!Symbol)
        return;
    const TQNSymbolIdentity identity = TQNSymbolIdentity::FromSymbol(Symbol);
    if (!identity.IsValid()) {
        Inform(QStringLiteral("The declaration identity could not be created for: ") + Symbol->Name);
        return;
    }
    TQNFindReferencesState& state = mFindReferences;
    // The whole state is saved and restored when the search fails or finds nothing, so the state
    // keeps matching what the open form shows.
    const TQNFindReferencesState saved = state;
    state.bEventManagerMode = false;
    state.EventName.clear();
    state.TargetIdentity = identity;
    state.Identifier = Symbol->Name;
    state.DisplayName = BuildFindReferencesDisplayName(Symbol);
    if (state.DisplayName.isEmpty())
        state.DisplayName = Symbol->Name;
    state.SymbolKindText = QNSymbolKindToString(Symbol->Kind);
    state.bTargetValid = true;
    if (!RefreshFindReferences())
        state = saved;
}

void TQNMainFindReferencesHelper::ExecuteFindReferencesForEvent(const QString& EventName)
{
    if (EventName.trimmed().isEmpty())
        return;
    TQNProjectIndex* index = &mIndex;
    // The capability is checked before the state is touched, so an unsupported project leaves the
    // previous search intact.
    if (!index->SupportsDeusExEventManager()) {
        Inform(QStringLiteral("Deus Ex Event Manager support is not available for this project."));
        return;
    }
    TQNFindReferencesState& state = mFindReferences;
    const TQNFindReferencesState saved = state;
    state.bEventManagerMode = true;
    state.EventName = EventName;
    state.Identifier = EventName;
    state.DisplayName = EventName;
    state.SymbolKindText = QStringLiteral("Deus Ex Event Manager event");
    // bTargetValid is cleared in event mode; the previous symbol identity is left in place but is
    // not used.
    state.bTargetValid = false;
    if (!RefreshFindReferences())
        state = saved;
}

// Finds the target declaration again in the latest parse of its file. An open editor's text is
// used first; an internal name that is not open is accepted as it stands if valid; otherwise the
// file is read from disk. An exact match is tried first, then a unique match that differs only in
// position.
bool TQNMainFindReferencesHelper::TryRefreshFindReferencesTargetIdentity(TQNSymbolIdentity& Identity)
{
    const TQNFindReferencesState& state = mFindReferences;
    Identity = state.TargetIdentity;
    TQNProjectIndex* index = &mIndex;
    if (!state.bTargetValid || Identity.SourceFileName.isEmpty())
        return false;
    // The key only compares: the declaration's file is read under its real name.
    const QString fileName = Identity.FileName.isEmpty() ? Identity.SourceFileName : Identity.FileName;
    QString parsedName = fileName;
    // A parse of the very text is kept: re-parsing it would change nothing but drop what the
    // index worked out from it.
    if (const TQNDocument* document = FindOpenDocumentByIndexFileName(fileName)) {
        // The open document's own index name is used as the lookup key, because that is the name
        // its text was added to the index under.
        parsedName = document->IndexFileName();
        const QString text = document->Editor()->Text();
        if (!index->HoldsParseOfText(parsedName, text))
            index->AddOrUpdateFile(parsedName, text);
    } else if (IsInternalName(fileName)) {
        return Identity.IsValid();
    } else {
        QString text;
        if (!QFileInfo(fileName).isFile() || !TryReadAnsiTextFile(fileName, text))
            return false;
        if (!index->HoldsParseOfText(fileName, text))
            index->AddOrUpdateFile(fileName, text);
    }
    const TQNParsedFile* parsed = index->GetParsedFile(parsedName);
    if (!parsed)
        return false;
    for (const auto& symbol : parsed->Symbols) {
        if (Identity.Matches(symbol.get())) {
            Identity = TQNSymbolIdentity::FromSymbol(symbol.get());
            return true;
        }
    }
    // The declaration moved: it is found again when exactly one is left that differs only in
    // its position.
    const TQNSymbol* moved = nullptr;
    int count = 0;
    for (const auto& symbol : parsed->Symbols) {
        if (SameDeclarationElsewhere(Identity, symbol.get())) {
            moved = symbol.get();
            ++count;
        }
    }
    // Zero or several candidates fail: with two same-named declarations that both moved, the
    // target is ambiguous and the search reports that it could not be found.
    if (count != 1)
        return false;
    Identity = TQNSymbolIdentity::FromSymbol(moved);
    return true;
}

TfrmFindReferences* TQNMainFindReferencesHelper::EnsureFindReferencesForm()
{
    // The form is created once, with the main window as its parent; its callbacks capture this and
    // send opening and refreshing back to this helper.
    if (!mFindReferencesForm) {
        mFindReferencesForm = new TfrmFindReferences(&mWindow);
        mFindReferencesForm->SetOnOpenReference([this](TfrmFindReferences& Sender, const QString& AFileName, int ALine,
                                                       int AColumn, const QString& AExpectedLineText,
                                                       std::uint32_t AExpectedSourceHash) {
            ProcessFindReferenceOpen(Sender, AFileName, ALine, AColumn, AExpectedLineText, AExpectedSourceHash);
        });
        mFindReferencesForm->SetOnRefreshReferences(
            [this](TfrmFindReferences& Sender) { ProcessFindReferencesRefresh(Sender); });
    }
    return mFindReferencesForm;
}

bool TQNMainFindReferencesHelper::RefreshFindReferences()
{
    TQNFindReferencesState& state = mFindReferences;
    TQNSymbolIdentity identity;
    // Event mode needs only a non-empty event name; symbol mode must first find the declaration
    // again, and informs the user when that fails.
    if (state.bEventManagerMode) {
        if (state.EventName.trimmed().isEmpty())
            return false;
    } else if (!TryRefreshFindReferencesTargetIdentity(identity)) {
        Inform(QStringLiteral("The original symbol declaration could not be found after the changes."));
        return false;
    }

    TQNReferenceItemList items;
    {
        // The wait cursor covers only the collection, so it is gone before any prompt or the form
        // appears.
        const TWaitCursor wait;
        TQNOpenDocumentTextList documents;
        // Only event mode pushes every open editor into the index here; in symbol mode only the
        // target's file was updated by the identity refresh, and open texts still reach the
        // collector through the list built below.
        if (state.bEventManagerMode)
            mDocuments.UpdateAllDocumentsInIndex();
        for (int i = 0; i < mDocuments.DocumentCount(); ++i) {
            const TQNDocument* document = mDocuments.DocumentAt(i);
            if (document && document->Editor())
                documents.push_back({document->IndexFileName(), document->Editor()->Text()});
        }
        QStringList folders = mProject.IndexedDirectories();
        TQNFindReferencesCollector collector(
            &mIndex, std::move(documents), std::move(folders),
            [this](const QString& Line) { AppendBuildOutputLine(Line); }, mReferencesCache.get());
        if (state.bEventManagerMode)
            collector.CollectEventManagerFlowReferences(state.EventName, items);
        else
            collector.CollectIdentifierReferences(identity, state.Identifier, items);
    }
    // An empty result informs the user and returns false, so the callers restore the previous
    // state and the form keeps its earlier results.
    if (items.empty()) {
        Inform(QStringLiteral("No references found for: ") + state.DisplayName);
        return false;
    }
    if (!state.bEventManagerMode)
        state.TargetIdentity = identity;
    EnsureFindReferencesForm()->ShowReferences(state.DisplayName, state.SymbolKindText, items);
    if (mResultsShown)
        mResultsShown();
    return true;
}

// ================================================================================================
// Opening results
// ================================================================================================

bool TQNMainFindReferencesHelper::IsReferenceLocationCurrent(const QString& AFileName, int ALine,
                                                             std::uint32_t AExpectedSourceHash,
                                                             const QString& AExpectedLineText) const
{
    // ALine is 1-based. The location counts as current only when the whole file's hash matches and
    // the line still has the expected text, so an edit anywhere in the file makes it stale.
    if (AFileName.isEmpty() || ALine < 1)
        return false;
    QStringList lines;
    if (const TQNDocument* document = FindOpenDocumentByIndexFileName(AFileName)) {
        lines = QNSplitReferenceLines(document->Editor()->Text());
    } else if (!IsInternalName(AFileName) && QFileInfo(AFileName).isFile()) {
        QString text;
        if (!TryReadAnsiTextFile(AFileName, text))
            return false;
        lines = QNSplitReferenceLines(text);
    } else {
        return false;
    }
    // The bounds test comes before lines.at, so a shortened file fails instead of being read out
    // of range.
    return QNReferenceSourceHashOfLines(lines) == AExpectedSourceHash && ALine <= lines.size() &&
           lines.at(ALine - 1) == AExpectedLineText;
}

void TQNMainFindReferencesHelper::OpenReferenceLocation(const QString& AFileName, int ALine, int AColumn)
{
    TQNDocumentManager* manager = &mDocuments;
    if (AFileName.isEmpty())
        return;
    const TQNDocument* active = manager->ActiveDocument();
    // A target in the active document is reached in place with a history entry; the file names are
    // compared case-insensitively.
    if (active && active->IndexFileName().compare(AFileName, Qt::CaseInsensitive) == 0) {
        manager->GoToActiveLocationWithHistory(ALine, AColumn);
    } else {
        const TQNDocument* open = FindOpenDocumentByIndexFileName(AFileName);
        if (!open && !QFileInfo(AFileName).isFile()) {
            Warn(QStringLiteral("Reference file was not found: ") + AFileName);
            return;
        }
        // An open document is activated by its own key; a name from the index is keyed here.
        const TQNKeyedPath file = open ? open->IndexFile() : QNKeyPath(AFileName);
        if (!manager->OpenFileAt(file, {.Line = ALine, .Column = AColumn, .bRecordHistory = true})) {
            Warn(QStringLiteral("Reference file could not be opened: ") + AFileName);
            return;
        }
    }
    FollowActiveDocument();
}

void TQNMainFindReferencesHelper::ProcessFindReferenceOpen(TfrmFindReferences& Sender, const QString& AFileName,
                                                           int ALine, int AColumn, const QString& AExpectedLineText,
                                                           std::uint32_t AExpectedSourceHash)
{
    // A file that is neither open nor on disk marks the results stale; it is then still passed to
    // OpenReferenceLocation, which shows the not-found warning.
    if (!FindOpenDocumentByIndexFileName(AFileName)) {
        if (AFileName.isEmpty())
            return;
        if (!IsInternalName(AFileName) && !QFileInfo(AFileName).isFile()) {
            Sender.MarkResultsStale();
            OpenReferenceLocation(AFileName, ALine, AColumn);
            return;
        }
    }
    // An internal name that is not open reaches this check, fails it, and gets the stale message.
    if (IsReferenceLocationCurrent(AFileName, ALine, AExpectedSourceHash, AExpectedLineText)) {
        OpenReferenceLocation(AFileName, ALine, AColumn);
        return;
    }
    Sender.MarkResultsStale();
    Inform(QStringLiteral("The reference location has changed. Run Find References again."));
}

void TQNMainFindReferencesHelper::ProcessFindReferencesRefresh(TfrmFindReferences& Sender)
{
    Q_UNUSED(Sender);
    // Re-runs the stored search, so a moved declaration or changed files produce a fresh list.
    RefreshFindReferences();
}

void TQNMainFindReferencesHelper::ProcessDocumentChanged(TQNDocument& ADocument)
{
    Q_UNUSED(ADocument);
    // Any change to any document marks the results stale; the list itself stays until it is
    // refreshed.
    if (mFindReferencesForm)
        mFindReferencesForm->MarkResultsStale();
}

// ================================================================================================
// Event-manager navigation
// ================================================================================================

void TQNMainFindReferencesHelper::ExecuteEventManagerNavigation(const QString& AFileName, int ALine, int AColumn,
                                                                TQNEventManagerNavigationKind NavigationKind)
{
    TQNProjectIndex* index = &mIndex;
    if (AFileName.isEmpty())
        return;
    mDocuments.UpdateAllDocumentsInIndex();
    const TQNEventManagerCallSite* call = nullptr;
    TQNEventManagerNavigationKind found = emnkEventName;
    std::int32_t start = 0;
    std::int32_t end = 0;
    // The part kind that the lookup finds is ignored; the caller's NavigationKind decides what to
    // open.
    if (!index->FindEventManagerCallAt(AFileName, ALine, AColumn, call, found, start, end))
        return;
    // Copied: resolving may load classes into the index.
    const QString eventName = call->EventName();
    if (NavigationKind == emnkCallback || NavigationKind == emnkScoreCallback) {
        const bool bScore = NavigationKind == emnkScoreCallback;
        const QString callbackName = bScore ? call->ScoreCallbackName() : call->CallbackName();
        const TQNSymbol* callback = nullptr;
        if (index->ResolveEventManagerCallback(call, bScore, callback)) {
            OpenReferenceLocation(callback->SourceFileName(), callback->Line, callback->Column);
            return;
        }
        // A missing score callback is logged as an error and a missing plain callback as a
        // warning; in both cases nothing is opened.
        AppendBuildOutputLine(bScore ? QStringLiteral("Error: Event Manager score callback '") + callbackName +
                                           QStringLiteral("' was not found.")
                                     : QStringLiteral("Warning: Event Manager callback '") + callbackName +
                                           QStringLiteral("' was not found."));
        return;
    }
    TQNSymbolRefList callbacks;
    index->CollectEventManagerCallbackTargets(eventName, false, &callbacks);
    // Exactly one registered callback opens it directly. With none, a warning is logged and the
    // event search runs; with several, the event search runs without a warning.
    if (callbacks.size() == 1) {
        const TQNSymbol* callback = callbacks.front();
        OpenReferenceLocation(callback->SourceFileName(), callback->Line, callback->Column);
        return;
    }
    if (callbacks.empty())
        AppendBuildOutputLine(QStringLiteral("Warning: no active Event Manager callback registration was found for '") +
                              eventName + QStringLiteral("'."));
    ExecuteFindReferencesForEvent(eventName);
}
