/*
 * Turns parsed symbols into identities that outlive a re-parse, checks later symbols against them,
 * and supplies the labels and copying used for found places. FromSymbol and Matches must normalise
 * each field the same way, file names through the index's key and owner and group names through
 * the lexer, or a declaration would stop matching its own identity.
 */
#include "QNFindReferencesTypes.h"

#include "QNLexer.h"
#include "QNProjectIndex.h"

QString NormalizeSymbolFileName(const QString& AFileName)
{
    // The index's own key, so that identities and the index's file lookups agree.
    return TQNProjectIndex::NormalizeFileKey(AFileName);
}

TQNSymbolIdentity TQNSymbolIdentity::FromSymbol(const TQNSymbol* Symbol)
{
    // A null symbol yields this default identity, which IsValid rejects because its kind is
    // uskUnknown and its line and column are 0.
    TQNSymbolIdentity identity;
    if (!Symbol)
        return identity;
    identity.Kind = Symbol->Kind;
    identity.NormalizedName = Symbol->NormalizedName;
    identity.SourceFileName = NormalizeSymbolFileName(Symbol->SourceFileName());
    identity.OwnerClassName = TQNLexer::NormalizeIdentifier(Symbol->OwnerClassName());
    identity.OwnerStateName = TQNLexer::NormalizeIdentifier(Symbol->OwnerStateName());
    identity.OwnerFunctionName = TQNLexer::NormalizeIdentifier(Symbol->OwnerFunctionName());
    identity.ResourceGroupName = TQNLexer::NormalizeIdentifier(Symbol->ResourceGroupName());
    identity.bStatic = Symbol->bStatic;
    identity.Line = Symbol->Line;
    identity.Column = Symbol->Column;
    // Matches never compares this raw name, only the key above, so two spellings of one path still
    // match the same declaration.
    identity.FileName = Symbol->SourceFileName();
    return identity;
}

bool TQNSymbolIdentity::IsValid() const
{
    // Requires a positive line and column, so a symbol that reports position 0 yields a refused
    // identity even when its names are set.
    return Kind != uskUnknown && !NormalizedName.isEmpty() && !SourceFileName.isEmpty() && Line > 0 && Column > 0;
}

bool TQNSymbolIdentity::Matches(const TQNSymbol* Symbol) const
{
    // The cheap fields first: most symbols asked about differ in name or position.
    return Symbol && Symbol->Kind == Kind && Symbol->Line == Line && Symbol->Column == Column &&
           Symbol->bStatic == bStatic && Symbol->NormalizedName == NormalizedName &&
           TQNLexer::NormalizeIdentifier(Symbol->OwnerClassName()) == OwnerClassName &&
           TQNLexer::NormalizeIdentifier(Symbol->OwnerStateName()) == OwnerStateName &&
           TQNLexer::NormalizeIdentifier(Symbol->OwnerFunctionName()) == OwnerFunctionName &&
           TQNLexer::NormalizeIdentifier(Symbol->ResourceGroupName()) == ResourceGroupName &&
           NormalizeSymbolFileName(Symbol->SourceFileName()) == SourceFileName;
}

QString QNReferenceKindToText(TQNReferenceKind Kind)
{
    switch (Kind) {
    case urkDeclaration:
        return QStringLiteral("Declaration");
    case urkRead:
        return QStringLiteral("Read");
    case urkWrite:
        return QStringLiteral("Write");
    case urkCall:
        return QStringLiteral("Call");
    case urkTypeReference:
        return QStringLiteral("Type");
    case urkInheritance:
        return QStringLiteral("Derived class");
    case urkEventCallback:
        return QStringLiteral("Event callback");
    case urkEventScoreCallback:
        return QStringLiteral("Event score callback");
    case urkEventSetCallback:
        return QStringLiteral("Set callback");
    case urkEventClearCallback:
        return QStringLiteral("Clear callback");
    case urkEventSend:
        return QStringLiteral("Send event");
    case urkEventStart:
        return QStringLiteral("Start event");
    case urkEventEnd:
        return QStringLiteral("End event");
    case urkEventClear:
        return QStringLiteral("Clear event");
    // urkReference has no label of its own and shares the fallback below with any value outside
    // the enumeration.
    case urkReference:
        break;
    }
    return QStringLiteral("Reference");
}

void TQNReferenceItem::AssignFrom(const TQNReferenceItem* Source)
{
    if (Source)
        *this = *Source;
}
