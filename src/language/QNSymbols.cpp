/*
 * Fills and frees a parsed file's records. AddSymbol and AddDefaultValue give each symbol a scope
 * record, reusing the previous symbol's when its names are equal. The doc comment, resource group
 * and default value live in an optional copy-on-write block that exists only while one of them is
 * set. ShareEqualTexts runs every string of the records through one TQNEqualTexts, and the
 * destructor hands those strings to a TQNTextRelease before destroying the records in a fixed
 * order.
 */
#include "QNSymbols.h"

#include "QNTextPool.h"


// Memory from QNAllocateRecord is aligned only to kQNRecordAlignment; these three record types
// must need no more.
static_assert(alignof(TQNSymbol) <= kQNRecordAlignment && alignof(TQNFoldRange) <= kQNRecordAlignment &&
              alignof(TQNEventManagerCallSite) <= kQNRecordAlignment);

void TQNSymbol::SetName(const QString& AName)
{
    Name = AName;
    // NormalizedName is set here together with Name, so the two stay in step; ReplaceTexts may
    // swap both for equal strings.
    NormalizedName = TQNLexer::NormalizeIdentifier(AName);
}

void TQNSymbol::SetOwnerNames(const QString& AClassName, const QString& AStateName, const QString& AFunctionName)
{
    // Scope records are const once made, so owner names change by making a new record with the
    // symbol's file name.
    mScope = TQNSymbolScope::Make(SourceFileName(), AClassName, AStateName, AFunctionName);
}

void TQNSymbol::SetSourceFileName(const QString& AFileName)
{
    // Copies the current record, owner names and keys included, so symbols sharing it keep their
    // file name; with no scope yet, only the file name is set.
    auto* scope = mScope ? new TQNSymbolScope(*mScope) : new TQNSymbolScope;
    scope->SourceFileName = AFileName;
    mScope = TQNSymbolScopePtr(scope);
}

template <typename TSet>
void TQNSymbol::SetRare(const QString& AText, TSet Set)
{
    // Clearing a text that was never set makes nothing.
    if (AText.isEmpty() && !mRare)
        return; // most symbols: nothing to make
    // The block may be shared with other symbols, so it is copied and the copy changed.
    auto* rare = mRare ? new TRare(*mRare) : new TRare;
    Set(*rare, AText);
    // With all three texts empty the block is dropped: e.g. SetDocComment("") on a symbol holding
    // only a doc comment frees its block and leaves mRare null.
    if (rare->DocComment.isEmpty() && rare->ResourceGroupName.isEmpty() && rare->DefaultValueText.isEmpty()) {
        delete rare;
        mRare.reset();
        return;
    }
    mRare = QExplicitlySharedDataPointer<const TRare>(rare);
}

void TQNSymbol::SetDocComment(const QString& AText)
{
    SetRare(AText, [](TRare& Rare, const QString& Text) { Rare.DocComment = Text; });
}

void TQNSymbol::SetResourceGroupName(const QString& AText)
{
    SetRare(AText, [](TRare& Rare, const QString& Text) { Rare.ResourceGroupName = Text; });
}

void TQNSymbol::SetDefaultValueText(const QString& AText)
{
    SetRare(AText, [](TRare& Rare, const QString& Text) { Rare.DefaultValueText = Text; });
}

void TQNSymbol::ReplaceTexts(const std::function<void(QString&)>& Replace)
{
    for (QString* text : {&Name, &NormalizedName, &TypeName, &DeclarationText})
        Replace(*text);
    if (!mRare)
        return;
    // Made anew when shared, so that no other holder sees a change.
    TRare* rare = mRare->ref.loadRelaxed() == 1 ? const_cast<TRare*>(mRare.data()) : new TRare(*mRare);
    for (QString* text : {&rare->DocComment, &rare->ResourceGroupName, &rare->DefaultValueText})
        Replace(*text);
    if (rare != mRare.data())
        mRare = QExplicitlySharedDataPointer<const TRare>(rare);
}

namespace {

// Each string a call site holds of its own (its scope's are the scope record's).
template <typename TVisit>
void ForEachCallSiteText(TQNEventManagerCallSite& Site, TVisit&& Visit)
{
    for (QString* text : {&Site.EventTypeText, &Site.SourceLineText})
        Visit(*text);
    for (TQNToken* token : {&Site.CallToken, &Site.EventToken, &Site.CallbackToken, &Site.ScoreCallbackToken}) {
        Visit(token->Text);
        Visit(token->LowerText);
    }
}

} // namespace

void TQNParsedFile::ShareEqualTexts()
{
    TQNTextBlocks blocks;
    // The blocks and the sharer are local to this call; every record's strings, default values and
    // fold-range names included, pass through the one TQNEqualTexts, so equal texts meet across
    // kinds of record.
    blocks.SetBlockSize(16 * 1024);
    TQNEqualTexts texts(blocks);
    const auto share = [&texts](QString& Text) { texts.Share(Text); };
    for (const auto& symbol : Symbols)
        symbol->ReplaceTexts(share);
    for (const auto& symbol : DefaultValues)
        symbol->ReplaceTexts(share);
    for (const auto& range : CodeFoldRanges)
        texts.Share(range->Name);
    for (const auto& site : EventManagerCalls)
        ForEachCallSiteText(*site, share);
}

void TQNParsedFile::ReleaseSpareRoom()
{
    // Frees the vectors' capacity beyond their size; a later Add grows them again.
    Symbols.shrink_to_fit();
    DefaultValues.shrink_to_fit();
    CodeFoldRanges.shrink_to_fit();
    EventManagerCalls.shrink_to_fit();
}

TQNParsedFile::~TQNParsedFile()
{
    // The strings of a file's records are a few shared by many records (names, the file name)
    // and texts in shared blocks: released in runs instead of one by one.
    TQNTextRelease release;
    // Hands a symbol's four own strings to release; its scope and rare block are freed with the
    // symbol.
    const auto releaseSymbols = [&release](std::vector<std::unique_ptr<TQNSymbol>>& Symbols) {
        for (const auto& symbol : Symbols) {
            for (QString* text : {&symbol->Name, &symbol->NormalizedName, &symbol->TypeName, &symbol->DeclarationText})
                release.Release(*text);
        }
    };
    // Freed in this order: call sites, fold ranges, default values, symbols.
    for (const auto& site : EventManagerCalls)
        ForEachCallSiteText(*site, [&release](QString& Text) { release.Release(Text); });
    // Each record's strings are given to release first, then clear() destroys the records.
    EventManagerCalls.clear();
    for (const auto& range : CodeFoldRanges) {
        release.Release(range->Name);
        release.Release(range->SourceFileName);
    }
    CodeFoldRanges.clear();
    releaseSymbols(DefaultValues);
    DefaultValues.clear();
    releaseSymbols(Symbols);
    Symbols.clear();
}

namespace {

// The scope record of the symbol added before when it has these names, else a new one.
TQNSymbolScopePtr ScopeAfter(const std::vector<std::unique_ptr<TQNSymbol>>& Symbols, const QString& SourceFileName,
                             const QString& OwnerClassName, const QString& OwnerStateName,
                             const QString& OwnerFunctionName)
{
    if (!Symbols.empty()) {
        // Only the last symbol's record is tried, compared by value through Holds: symbols of one
        // scope added in a run share one record, while a scope met again after another gets a new
        // one.
        const TQNSymbolScopePtr& last = Symbols.back()->Scope();
        if (last && last->Holds(SourceFileName, OwnerClassName, OwnerStateName, OwnerFunctionName))
            return last;
    }
    return TQNSymbolScope::Make(SourceFileName, OwnerClassName, OwnerStateName, OwnerFunctionName);
}

} // namespace

TQNSymbol* TQNParsedFile::AddSymbol(TQNSymbolKind Kind, const QString& Name, const QString& TypeName,
                                    const QString& OwnerClassName, const QString& OwnerStateName,
                                    const QString& OwnerFunctionName, const QString& SourceFileName,
                                    const TQNToken& Token)
{
    auto symbol = std::make_unique<TQNSymbol>();
    symbol->Kind = Kind;
    symbol->SetName(Name);
    symbol->TypeName = TypeName;
    symbol->SetScope(ScopeAfter(Symbols, SourceFileName, OwnerClassName, OwnerStateName, OwnerFunctionName));
    symbol->Line = Token.Line;
    symbol->Column = Token.Column;
    symbol->StartPos = Token.StartPos;
    symbol->EndPos = Token.EndPos;
    Symbols.push_back(std::move(symbol));
    return Symbols.back().get();
}

TQNSymbol* TQNParsedFile::AddDefaultValue(const QString& Name, const QString& ValueText, const QString& DeclarationText,
                                          const QString& OwnerClassName, const QString& SourceFileName,
                                          const TQNToken& Token)
{
    auto symbol = std::make_unique<TQNSymbol>();
    symbol->Kind = uskExpression;
    symbol->SetName(Name);
    // A default value is scoped by class only, with no state or function, and reuses records only
    // among DefaultValues.
    symbol->SetScope(ScopeAfter(DefaultValues, SourceFileName, OwnerClassName, QString(), QString()));
    symbol->Line = Token.Line;
    symbol->Column = Token.Column;
    symbol->StartPos = Token.StartPos;
    symbol->EndPos = Token.EndPos;
    symbol->DeclarationText = DeclarationText;
    // An empty ValueText leaves the symbol with no rare block.
    symbol->SetDefaultValueText(ValueText);
    DefaultValues.push_back(std::move(symbol));
    return DefaultValues.back().get();
}

TQNFoldRange* TQNParsedFile::AddFoldRange(TQNFoldKind Kind, QString Name, QString SourceFileName,
                                          const TQNToken& StartToken, const TQNToken& EndToken)
{
    auto range = std::make_unique<TQNFoldRange>();
    range->Kind = Kind;
    range->Name = std::move(Name);
    range->SourceFileName = std::move(SourceFileName);
    range->StartLine = StartToken.Line;
    range->StartColumn = StartToken.Column;
    range->StartPos = StartToken.StartPos;
    range->EndLine = EndToken.Line;
    range->EndColumn = EndToken.Column;
    range->EndPos = EndToken.EndPos;
    CodeFoldRanges.push_back(std::move(range));
    return CodeFoldRanges.back().get();
}

QString QNSymbolKindToString(TQNSymbolKind Kind)
{
    // Indexed by Kind's ordinal, so the order here follows TQNSymbolKind's.
    static const char* const kWords[] = {
        "unknown",           "class",       "struct",   "enum",          "enum tag",         "state",
        "state label",       "function",    "operator", "variable",      "parameter",        "local variable",
        "expression",        "const",       "import",   "mesh resource", "texture resource", "sound resource",
        "defaultproperties", "replication",
    };
    const auto index = static_cast<size_t>(Kind);
    // An ordinal past the table reads as "unknown" instead of reading beyond the array.
    if (index >= std::size(kWords))
        return QStringLiteral("unknown");
    return QString::fromLatin1(kWords[index]);
}

bool QNSymbolKindIsResource(TQNSymbolKind Kind)
{
    return Kind == uskMeshResource || Kind == uskTextureResource || Kind == uskSoundResource;
}
