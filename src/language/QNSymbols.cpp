#include "QNSymbols.h"

namespace {

TQNOwnerName Owner(const QString& Name)
{
    return {Name, TQNLexer::NormalizeIdentifier(Name)};
}

// Copy-construct then move: QString's copy assignment is an out-of-line call, and a parse
// sets these for every symbol.
void SetOwners(TQNSymbol& Symbol, const TQNOwnerName& Class, const TQNOwnerName& State, const TQNOwnerName& Function)
{
    Symbol.OwnerClassName = QString(Class.Name);
    Symbol.OwnerStateName = QString(State.Name);
    Symbol.OwnerFunctionName = QString(Function.Name);
    Symbol.NormalizedOwnerClassName = QString(Class.Key);
    Symbol.NormalizedOwnerStateName = QString(State.Key);
    Symbol.NormalizedOwnerFunctionName = QString(Function.Key);
}

} // namespace

void TQNSymbol::SetName(const QString& AName)
{
    Name = AName;
    NormalizedName = TQNLexer::NormalizeIdentifier(AName);
}

void TQNSymbol::SetOwnerNames(const QString& AClassName, const QString& AStateName, const QString& AFunctionName)
{
    SetOwners(*this, Owner(AClassName), Owner(AStateName), Owner(AFunctionName));
}


TQNParsedFile::~TQNParsedFile()
{
    // Freed in this order: call sites, fold ranges, default values, symbols.
    EventManagerCalls.clear();
    CodeFoldRanges.clear();
    DefaultValues.clear();
    Symbols.clear();
}

TQNSymbol* TQNParsedFile::AddSymbol(TQNSymbolKind Kind, const QString& Name, const QString& TypeName,
                                    const QString& OwnerClassName, const QString& OwnerStateName,
                                    const QString& OwnerFunctionName, const QString& SourceFileName,
                                    const TQNToken& Token)
{
    return AddSymbol(Kind, Name, TypeName, {Owner(OwnerClassName), Owner(OwnerStateName), Owner(OwnerFunctionName)},
                     SourceFileName, Token);
}

TQNSymbol* TQNParsedFile::AddSymbol(TQNSymbolKind Kind, const QString& Name, const QString& TypeName,
                                    const TQNSymbolOwners& Owners, const QString& SourceFileName, const TQNToken& Token)
{
    auto symbol = std::make_unique<TQNSymbol>();
    symbol->Kind = Kind;
    // A name that is its identifier token's own text takes the token's lower-case text
    // instead of lowering it again (the same characters, so the same result, without an
    // allocation per symbol).
    if (Token.Kind == utkIdentifier && !Name.isEmpty() && Name.constData() == Token.Text.constData() &&
        Name.size() == Token.Text.size() && Token.LowerText.size() == Name.size()) {
        symbol->Name = QString(Name);
        symbol->NormalizedName = QString(Token.LowerText);
    } else {
        symbol->SetName(Name);
    }
    symbol->TypeName = QString(TypeName);
    SetOwners(*symbol, Owners.Class, Owners.State, Owners.Function);
    symbol->SourceFileName = QString(SourceFileName);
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
    return AddDefaultValue(Name, ValueText, DeclarationText, Owner(OwnerClassName), SourceFileName, Token);
}

TQNSymbol* TQNParsedFile::AddDefaultValue(const QString& Name, const QString& ValueText, const QString& DeclarationText,
                                          const TQNOwnerName& OwnerClass, const QString& SourceFileName,
                                          const TQNToken& Token)
{
    static const TQNOwnerName kNoOwner;
    auto symbol = std::make_unique<TQNSymbol>();
    symbol->Kind = uskExpression;
    symbol->SetName(Name);
    SetOwners(*symbol, OwnerClass, kNoOwner, kNoOwner);
    symbol->SourceFileName = QString(SourceFileName);
    symbol->Line = Token.Line;
    symbol->Column = Token.Column;
    symbol->StartPos = Token.StartPos;
    symbol->EndPos = Token.EndPos;
    symbol->DeclarationText = QString(DeclarationText);
    symbol->DefaultValueText = QString(ValueText);
    DefaultValues.push_back(std::move(symbol));
    return DefaultValues.back().get();
}

TQNFoldRange* TQNParsedFile::AddFoldRange(TQNFoldKind Kind, const QString& Name, const QString& SourceFileName,
                                          const TQNToken& StartToken, const TQNToken& EndToken)
{
    auto range = std::make_unique<TQNFoldRange>();
    range->Kind = Kind;
    range->Name = QString(Name); // copy-construct then move, as in SetOwners
    range->SourceFileName = QString(SourceFileName);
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
    static const char* const kWords[] = {
        "unknown",           "class",       "struct",   "enum",          "enum tag",         "state",
        "state label",       "function",    "operator", "variable",      "parameter",        "local variable",
        "expression",        "const",       "import",   "mesh resource", "texture resource", "sound resource",
        "defaultproperties", "replication",
    };
    const auto index = static_cast<size_t>(Kind);
    if (index >= std::size(kWords))
        return QStringLiteral("unknown");
    return QString::fromLatin1(kWords[index]);
}

bool QNSymbolKindIsResource(TQNSymbolKind Kind)
{
    return Kind == uskMeshResource || Kind == uskTextureResource || Kind == uskSoundResource;
}
