/*
 * Checks the callbacks named by Event Manager SetCallback calls in the parsed file. For each call
 * whose callback or score callback name is a non-empty literal,
 * ResolveEventManagerCallbackForCheck finds the function symbol, and
 * EventManagerCallbackSignatureMatches compares its parameter and return types with the expected
 * shape. An unresolved normal callback is a warning, while an unresolved score callback and any
 * signature mismatch are errors.
 */
#include "QNScriptCheckerPrivate.h"

using namespace QNScriptCheckerDetail;

// ---------------------------------------------------------------------------------------
// Deus Ex event-manager callbacks

void TQNScriptChecker::CheckDeusExEventManagerDiagnostics()
{
    // The whole pass is skipped without a parsed file, without a project index, or when the index
    // does not support the Event Manager.
    if (!mParsedFile || !mProjectIndex || !mProjectIndex->SupportsDeusExEventManager())
        return;
    for (const auto& call : mParsedFile->EventManagerCalls) {
        if (call->Kind != emckSetCallback)
            continue;
        // A symbol from the index is used before the next lookup, which may load scripts.
        const TQNSymbol* function = nullptr;
        if (call->bCallbackNameLiteral && !call->CallbackName().isEmpty()) {
            if (!ResolveEventManagerCallbackForCheck(*call, false, function))
                AddDiagnostic(usdWarning, call->CallbackToken,
                              QStringLiteral("Event Manager callback '%1' was not found.").arg(call->CallbackName()));
            else if (!EventManagerCallbackSignatureMatches(function, false))
                AddDiagnostic(usdError, call->CallbackToken,
                              QStringLiteral("Event Manager callback '%1' must have signature function(Name, "
                                             "EAIEventState, XAIParams).")
                                  .arg(call->CallbackName()));
        }
        if (call->bScoreCallbackNameLiteral && !call->ScoreCallbackName().isEmpty()) {
            if (!ResolveEventManagerCallbackForCheck(*call, true, function))
                AddDiagnostic(
                    usdError, call->ScoreCallbackToken,
                    QStringLiteral("Event Manager score callback '%1' was not found.").arg(call->ScoreCallbackName()));
            else if (!EventManagerCallbackSignatureMatches(function, true))
                AddDiagnostic(usdError, call->ScoreCallbackToken,
                              QStringLiteral("Event Manager score callback '%1' must have signature function "
                                             "float(Actor, Actor, float).")
                                  .arg(call->ScoreCallbackName()));
        }
    }
}

// Returns false with Symbol null for an empty name. For an empty, self or super receiver, it first
// searches this file's function symbols with the same name and owner class. A symbol in the call's
// owner state is preferred over a stateless one, so a callback set inside state Idle binds to
// Idle's function before the class-level one.
bool TQNScriptChecker::ResolveEventManagerCallbackForCheck(const TQNEventManagerCallSite& CallSite, bool bScoreCallback,
                                                           const TQNSymbol*& Symbol) const
{
    using namespace Qt::StringLiterals;
    Symbol = nullptr;
    const QString name =
        TQNLexer::NormalizeIdentifier(bScoreCallback ? CallSite.ScoreCallbackName() : CallSite.CallbackName());
    if (name.isEmpty())
        return false;
    const QString receiver = TQNLexer::NormalizeIdentifier(CallSite.ReceiverExpression().trimmed());
    // A named receiver other than self or super skips the local search and goes straight to the
    // project index.
    if (mParsedFile && (receiver.isEmpty() || receiver == "self"_L1 || receiver == "super"_L1)) {
        const QString ownerClass = TQNLexer::NormalizeIdentifier(CallSite.OwnerClassName());
        const QString ownerState = TQNLexer::NormalizeIdentifier(CallSite.OwnerStateName());
        const auto find = [&](const QString& State) -> const TQNSymbol* {
            for (const auto& symbol : mParsedFile->Symbols)
                if (symbol->Kind == uskFunction && symbol->NormalizedName == name &&
                    symbol->NormalizedOwnerClassName() == ownerClass && symbol->NormalizedOwnerStateName() == State)
                    return symbol.get();
            return nullptr;
        };
        if (!ownerState.isEmpty())
            Symbol = find(ownerState);
        if (!Symbol)
            Symbol = find(QString());
        if (Symbol)
            return true;
    }
    // Without an index, the result is false.
    return mProjectIndex && mProjectIndex->ResolveEventManagerCallback(&CallSite, bScoreCallback, Symbol);
}

// Both shapes need exactly three parameters. A score callback needs a float return and (actor,
// actor, float), while a normal callback needs no return type and (name, eaieventstate,
// xaiparams). The comparison goes through SortTypesAreCompatible, so "function float S(Actor A,
// Actor B, float W)" matches a score callback.
bool TQNScriptChecker::EventManagerCallbackSignatureMatches(const TQNSymbol* FunctionSymbol, bool bScoreCallback) const
{
    QStringList types;
    if (!FunctionSymbol || !CollectFunctionParameterTypes(FunctionSymbol, types) || types.size() != 3)
        return false;
    QString returnType;
    const bool bHasReturnType = TryGetFunctionReturnType(FunctionSymbol, returnType);
    if (bScoreCallback)
        return bHasReturnType && SortTypesAreCompatible(QStringLiteral("float"), returnType) &&
               SortTypesAreCompatible(QStringLiteral("actor"), types[0]) &&
               SortTypesAreCompatible(QStringLiteral("actor"), types[1]) &&
               SortTypesAreCompatible(QStringLiteral("float"), types[2]);
    return !bHasReturnType && SortTypesAreCompatible(QStringLiteral("name"), types[0]) &&
           SortTypesAreCompatible(QStringLiteral("eaieventstate"), types[1]) &&
           SortTypesAreCompatible(QStringLiteral("xaiparams"), types[2]);
}
