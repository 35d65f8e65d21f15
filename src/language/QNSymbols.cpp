#include "QNSymbols.h"

void TQNSymbol::SetName(const QString& AName)
{
    Name = AName;
    NormalizedName = TQNLexer::NormalizeIdentifier(AName);
}

void TQNSymbol::SetOwnerNames(const QString& AClassName, const QString& AStateName, const QString& AFunctionName)
{
    OwnerClassName = AClassName;
    OwnerStateName = AStateName;
    OwnerFunctionName = AFunctionName;
    NormalizedOwnerClassName = TQNLexer::NormalizeIdentifier(AClassName);
    NormalizedOwnerStateName = TQNLexer::NormalizeIdentifier(AStateName);
    NormalizedOwnerFunctionName = TQNLexer::NormalizeIdentifier(AFunctionName);
}

namespace {

// The key of an owner name. A parse names many symbols after one owner, handed in as the same
// string each time: the previous symbol's key is taken again instead of lowering the name anew.
QString OwnerKey(const QString& Name, const TQNSymbol* Previous, QString TQNSymbol::*Owner,
                 QString TQNSymbol::*OwnerKeyField)
{
    if (Previous && (Previous->*Owner).constData() == Name.constData() && (Previous->*Owner).size() == Name.size())
        return Previous->*OwnerKeyField;
    return TQNLexer::NormalizeIdentifier(Name);
}

void SetOwners(TQNSymbol& Symbol, const TQNSymbol* Previous, const QString& ClassName, const QString& StateName,
               const QString& FunctionName)
{
    Symbol.NormalizedOwnerClassName =
        OwnerKey(ClassName, Previous, &TQNSymbol::OwnerClassName, &TQNSymbol::NormalizedOwnerClassName);
    Symbol.NormalizedOwnerStateName =
        OwnerKey(StateName, Previous, &TQNSymbol::OwnerStateName, &TQNSymbol::NormalizedOwnerStateName);
    Symbol.NormalizedOwnerFunctionName =
        OwnerKey(FunctionName, Previous, &TQNSymbol::OwnerFunctionName, &TQNSymbol::NormalizedOwnerFunctionName);
    Symbol.OwnerClassName = ClassName;
    Symbol.OwnerStateName = StateName;
    Symbol.OwnerFunctionName = FunctionName;
}

} // namespace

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
    auto symbol = std::make_unique<TQNSymbol>();
    symbol->Kind = Kind;
    // A name that is its identifier token's own text takes the token's lower-case text
    // instead of lowering it again (the same characters, so the same result, without an
    // allocation per symbol).
    if (Token.Kind == utkIdentifier && !Name.isEmpty() && Name.constData() == Token.Text.constData() &&
        Name.size() == Token.Text.size() && Token.LowerText.size() == Name.size()) {
        symbol->Name = Name;
        symbol->NormalizedName = Token.LowerText;
    } else {
        symbol->SetName(Name);
    }
    symbol->TypeName = TypeName;
    SetOwners(*symbol, Symbols.empty() ? nullptr : Symbols.back().get(), OwnerClassName, OwnerStateName,
              OwnerFunctionName);
    symbol->SourceFileName = SourceFileName;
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
    SetOwners(*symbol, DefaultValues.empty() ? nullptr : DefaultValues.back().get(), OwnerClassName, QString(),
              QString());
    symbol->SourceFileName = SourceFileName;
    symbol->Line = Token.Line;
    symbol->Column = Token.Column;
    symbol->StartPos = Token.StartPos;
    symbol->EndPos = Token.EndPos;
    symbol->DeclarationText = DeclarationText;
    symbol->DefaultValueText = ValueText;
    DefaultValues.push_back(std::move(symbol));
    return DefaultValues.back().get();
}

TQNFoldRange* TQNParsedFile::AddFoldRange(TQNFoldKind Kind, const QString& Name, const QString& SourceFileName,
                                          const TQNToken& StartToken, const TQNToken& EndToken)
{
    auto range = std::make_unique<TQNFoldRange>();
    range->Kind = Kind;
    range->Name = Name;
    range->SourceFileName = SourceFileName;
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
