#include "QNSymbols.h"

#include <array>
#include <cstdint>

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

// The key of an owner name. A parse hands in one shared string per owner (the parser makes an
// owner's name shareable where the owner begins), so the keys of the owners met last on this
// thread are kept by the address of their characters and each owner's name is lowered once,
// however many symbols it has. Only names that own their characters are kept: the slot holds
// the name, so its address cannot be reused for another text while it is there.
QString OwnerKey(const QString& Name)
{
    if (Name.isEmpty())
        return QString();
    struct TSlot {
        QString Name;
        QString Key;
    };
    thread_local std::array<TSlot, 64> recent;
    TSlot& slot = recent[(reinterpret_cast<std::uintptr_t>(Name.constData()) >> 4) & 63];
    if (slot.Name.constData() == Name.constData() && slot.Name.size() == Name.size())
        return slot.Key;
    QString key = TQNLexer::NormalizeIdentifier(Name);
    if (Name.data_ptr().isMutable())
        slot = {Name, key};
    return key;
}

void SetOwners(TQNSymbol& Symbol, const QString& ClassName, const QString& StateName, const QString& FunctionName)
{
    Symbol.NormalizedOwnerClassName = OwnerKey(ClassName);
    Symbol.NormalizedOwnerStateName = OwnerKey(StateName);
    Symbol.NormalizedOwnerFunctionName = OwnerKey(FunctionName);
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
    SetOwners(*symbol, OwnerClassName, OwnerStateName, OwnerFunctionName);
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
    SetOwners(*symbol, OwnerClassName, QString(), QString());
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
