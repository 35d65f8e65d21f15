/*
 * Builds a scope record holding four names and the NormalizeIdentifier keys of the three owner
 * names; the file name gets no key.
 */
#include "QNSymbolScope.h"

#include "QNLexer.h"

TQNSymbolScopePtr TQNSymbolScope::Make(const QString& ASourceFileName, const QString& AClassName,
                                       const QString& AStateName, const QString& AFunctionName)
{
    auto* scope = new TQNSymbolScope;
    scope->SourceFileName = ASourceFileName;
    scope->OwnerClassName = AClassName;
    scope->OwnerStateName = AStateName;
    scope->OwnerFunctionName = AFunctionName;
    scope->NormalizedOwnerClassName = TQNLexer::NormalizeIdentifier(AClassName);
    scope->NormalizedOwnerStateName = TQNLexer::NormalizeIdentifier(AStateName);
    scope->NormalizedOwnerFunctionName = TQNLexer::NormalizeIdentifier(AFunctionName);
    // Returned as a const pointer: the record is not changed once handed out.
    return TQNSymbolScopePtr(scope);
}
