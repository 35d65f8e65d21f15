/*
 * Decides whether the indexed Actor class declares the event-manager natives with the expected
 * native indices, caches that verdict, and makes every event-manager query return nothing until
 * the check passes. Call sites recorded in each parsed file are found by cursor position, by event
 * name or by callback name. A callback is resolved against the class of the call's receiver, and
 * callback targets for an event are de-duplicated by source location. Resource symbols are also
 * collected by name with a plain scan of all files.
 */
#include "QNProjectIndexPrivate.h"

#include <QSet>

using namespace QNProjectIndexDetail;

// ---------------------------------------------------------------------------------------
// Deus Ex event manager

namespace {

// Values of mEventManagerSupportState: Supported and Unsupported are final verdicts, ActorMissing
// is rechecked once new class sources become known, and any other value makes the check run.
constexpr std::int32_t kEventManagerUndecided = -1;
constexpr std::int32_t kEventManagerUnsupported = 0;
constexpr std::int32_t kEventManagerSupported = 1;
constexpr std::int32_t kEventManagerActorMissing = -2;

// Pairs a native function name with the native index its declaration in Actor must carry.
struct TEventManagerNative {
    const char* FunctionName;
    std::int32_t NativeIndex;
};

// The natives of class Actor that make up the event manager (712 is not one of them).
const TEventManagerNative kEventManagerNatives[] = {
    {"AISetEventCallback", 710}, {"AIClearEventCallback", 711}, {"AISendEvent", 713},
    {"AIStartEvent", 714},       {"AIEndEvent", 715},           {"AIClearEvent", 716},
};

} // namespace

// Folder count goes in the high 32 bits and file count in the low bits, e.g. 3 folders and 40
// files give (3 << 32) + 40, so growth in either one changes the stamp.
std::int64_t TQNProjectIndex::KnownClassSourcesStamp() const
{
    // Known folders and class files only grow between changes of the parsed files, which
    // reset the support state anyway; so their counts tell whether anything new is known.
    return (std::int64_t(mKnownClassDirectoryOrder.size()) << 32) + std::int64_t(mKnownClassFiles.size());
}

bool TQNProjectIndex::SupportsDeusExEventManager()
{
    if (mEventManagerSupportState == kEventManagerSupported || mEventManagerSupportState == kEventManagerUnsupported)
        return mEventManagerSupportState == kEventManagerSupported;
    // A game without an indexable Actor would otherwise search the disk on every query.
    if (mEventManagerSupportState == kEventManagerActorMissing &&
        mEventManagerActorMissingStamp == KnownClassSourcesStamp())
        return false;
    // Indexing Actor can load it from disk, so a failure stores the stamp and is not retried until
    // more folders or files are known.
    const QString actor = QStringLiteral("Actor");
    if (!EnsureClassIndexed(actor)) {
        mEventManagerSupportState = kEventManagerActorMissing;
        mEventManagerActorMissingStamp = KnownClassSourcesStamp();
        return false;
    }
    // Every listed native must be found in Actor itself, not its parents, and must carry exactly
    // its index; the first name that is missing, unparsable or mismatched makes the verdict
    // Unsupported.
    bool bSupported = true;
    for (const TEventManagerNative& native : kEventManagerNatives) {
        const TQNSymbol* symbol = nullptr;
        std::int32_t nativeIndex = -1;
        if (!FindSymbolInClass(actor, QLatin1StringView(native.FunctionName), symbol) ||
            !TryExtractNativeFunctionIndex(symbol->DeclarationText, nativeIndex) || nativeIndex != native.NativeIndex) {
            bSupported = false;
            break;
        }
    }
    mEventManagerSupportState = bSupported ? kEventManagerSupported : kEventManagerUnsupported;
    return bSupported;
}

bool TQNProjectIndex::FindEventManagerCallAt(const QString& AFileName, std::int32_t ALine, std::int32_t AColumn,
                                             const TQNEventManagerCallSite*& CallSite,
                                             TQNEventManagerNavigationKind& NavigationKind, std::int32_t& StartColumn,
                                             std::int32_t& EndColumn)
{
    // Outputs are reset first so every false return leaves a null call site and zero columns.
    CallSite = nullptr;
    NavigationKind = emnkEventName;
    StartColumn = 0;
    EndColumn = 0;
    if (!SupportsDeusExEventManager())
        return false;
    const TQNParsedFile* file = GetParsedFile(AFileName);
    if (!file)
        return false;
    // The first call site in file order whose ranges contain the position wins, and it fills in
    // the kind and column span.
    for (const auto& call : file->EventManagerCalls) {
        if (call->ContainsPosition(ALine, AColumn, NavigationKind, StartColumn, EndColumn)) {
            CallSite = call.get();
            return true;
        }
    }
    // Reset again so values left behind by probes that did not match never reach the caller.
    NavigationKind = emnkEventName;
    StartColumn = 0;
    EndColumn = 0;
    return false;
}

template <class TMatch>
void TQNProjectIndex::CollectEventManagerCalls(const QString& Name, TQNEventManagerCallSiteList* Items, TMatch&& Match)
{
    // A null list is ignored, but a given list is always cleared, so an empty name or an
    // unsupported game yields an empty list rather than stale entries.
    if (!Items)
        return;
    Items->clear();
    const QString key = TQNLexer::NormalizeIdentifier(Name);
    if (key.isEmpty() || !SupportsDeusExEventManager())
        return;
    // Scans every call site of every parsed file, so results follow the order of mFiles.
    for (const auto& [fileKey, file] : mFiles)
        for (const auto& call : file->EventManagerCalls)
            if (Match(call.get(), key))
                Items->push_back(call.get());
}

void TQNProjectIndex::CollectEventManagerCallsByEvent(const QString& EventName, TQNEventManagerCallSiteList* Items)
{
    // Both sides are compared in normalized form, so the name matches however NormalizeIdentifier
    // folds it.
    CollectEventManagerCalls(EventName, Items, [](const TQNEventManagerCallSite* Call, const QString& Key) {
        return Call->NormalizedEventName() == Key;
    });
}

void TQNProjectIndex::CollectEventManagerRegistrationsForCallback(const QString& CallbackName, bool bScoreCallback,
                                                                  TQNEventManagerCallSiteList* Items)
{
    CollectEventManagerCalls(
        CallbackName, Items, [bScoreCallback](const TQNEventManagerCallSite* Call, const QString& Key) {
            // Only SetCallback calls register callbacks; bScoreCallback picks which of the two
            // stored callback names is compared.
            return Call->Kind == emckSetCallback &&
                   (bScoreCallback ? Call->NormalizedScoreCallbackName() : Call->NormalizedCallbackName()) == Key;
        });
}

QString TQNProjectIndex::ResolveEventManagerReceiverClass(const TQNEventManagerCallSite* CallSite)
{
    // Resolution order: an empty, self or super receiver means the owner class; otherwise a local
    // or parameter of the same function and state in the call's file; then a variable of the owner
    // class or its parents; else an empty string.
    QString receiver = CallSite->ReceiverExpression().trimmed();
    const QString lower = receiver.toLower();
    if (lower.isEmpty() || lower == QLatin1StringView("self") || lower == QLatin1StringView("super"))
        return CallSite->OwnerClassName();
    // a.b.c is typed by a alone.
    const qsizetype dot = receiver.indexOf(QLatin1Char('.'));
    // Only the first segment counts, e.g. "Other.Pawn" is looked up as "Other".
    if (dot >= 0)
        receiver = receiver.left(dot).trimmed();
    const QString receiverKey = TQNLexer::NormalizeIdentifier(receiver);
    const QString functionKey = TQNLexer::NormalizeIdentifier(CallSite->OwnerFunctionName());
    const QString stateKey = TQNLexer::NormalizeIdentifier(CallSite->OwnerStateName());
    if (const TQNParsedFile* file = GetParsedFile(CallSite->SourceFileName())) {
        for (const auto& symbol : file->Symbols) {
            if ((symbol->Kind == uskLocalVariable || symbol->Kind == uskParameter) &&
                symbol->NormalizedName == receiverKey && symbol->NormalizedOwnerFunctionName() == functionKey &&
                symbol->NormalizedOwnerStateName() == stateKey)
                return CleanTypeNameForCompatibility(symbol->TypeName);
        }
    }
    const TQNSymbol* variable = nullptr;
    if (FindSymbolInClassOrParents(CallSite->OwnerClassName(), receiver, variable))
        return CleanTypeNameForCompatibility(variable->TypeName);
    return {};
}

bool TQNProjectIndex::FindEventManagerFunctionInStateChain(const QString& ClassName, const QString& StateName,
                                                           const QString& FunctionName, const TQNSymbol*& Symbol)
{
    // Walks the state chain starting at StateName and accepts only function symbols.
    return FindMemberAlongStateChain(
        *this, ClassName, StateName, FunctionName,
        [](const TQNSymbol* Candidate) { return Candidate->Kind == uskFunction; }, Symbol);
}

bool TQNProjectIndex::ResolveEventManagerCallback(const TQNEventManagerCallSite* CallSite, bool bScoreCallback,
                                                  const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    if (!CallSite || CallSite->Kind != emckSetCallback)
        return false;
    // Copies: the lookups below may load scripts.
    const QString wanted = bScoreCallback ? CallSite->ScoreCallbackName() : CallSite->CallbackName();
    const QString ownerClass = CallSite->OwnerClassName();
    const QString ownerState = CallSite->OwnerStateName();
    if (wanted.isEmpty())
        return false;
    const QString receiverClass = ResolveEventManagerReceiverClass(CallSite);
    if (receiverClass.isEmpty())
        return false;
    // State functions are searched only when the call sits in a state and its receiver is the
    // owner class itself; any other receiver uses class-level functions, which exclude state
    // functions.
    if (!ownerState.isEmpty() && receiverClass.compare(ownerClass, Qt::CaseInsensitive) == 0 &&
        FindEventManagerFunctionInStateChain(receiverClass, ownerState, wanted, Symbol))
        return true;
    return FindFunctionInClassOrParents(receiverClass, wanted, Symbol);
}

void TQNProjectIndex::CollectEventManagerCallbackTargets(const QString& EventName, bool bIncludeScoreCallbacks,
                                                         TQNSymbolRefList* Items)
{
    if (!Items)
        return;
    Items->clear();
    TQNEventManagerCallSiteList calls;
    CollectEventManagerCallsByEvent(EventName, &calls);
    QSet<QString> locations;
    const auto addTarget = [&](const TQNEventManagerCallSite* Call, bool bScoreCallback) {
        const TQNSymbol* target = nullptr;
        if (!ResolveEventManagerCallback(Call, bScoreCallback, target))
            return;
        // The key is the lowercased file name, line and column, e.g. "file:120:5", so several
        // registrations naming the same function add it only once.
        const QString location = target->SourceFileName().toLower() + QLatin1Char(':') + QString::number(target->Line) +
                                 QLatin1Char(':') + QString::number(target->Column);
        if (!locations.contains(location)) {
            locations.insert(location);
            Items->push_back(target);
        }
    };
    // Output order follows the call sites, with each plain callback added before its score
    // callback.
    for (const TQNEventManagerCallSite* call : calls) {
        if (call->Kind != emckSetCallback)
            continue;
        addTarget(call, false);
        if (bIncludeScoreCallbacks)
            addTarget(call, true);
    }
}

void TQNProjectIndex::CollectResourceSymbolsByName(const QString& ResourceName, TQNSymbolRefList* Items)
{
    if (!Items)
        return;
    Items->clear();
    const QString resourceKey = TQNLexer::NormalizeIdentifier(ResourceName);
    if (resourceKey.isEmpty())
        return;
    // Resource symbols are kept out of the index-wide name table, so they are found by scanning
    // every symbol of every file.
    for (const auto& [key, file] : mFiles)
        for (const auto& symbol : file->Symbols)
            if (QNSymbolKindIsResource(symbol->Kind) && symbol->NormalizedName == resourceKey)
                Items->push_back(symbol.get());
}
