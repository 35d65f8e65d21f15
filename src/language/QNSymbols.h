#pragma once
// What a parse of one UnrealScript file produces: declarations, foldable regions, default
// property values and event-manager call sites, owned together by a TQNParsedFile. Owners are
// recorded by name, never by pointer, so a parsed file stands alone and can be replaced
// without touching any other.

#include "QNDeusExEventManager.h"
#include "QNLexer.h"
#include "QNRecordSlabs.h"
#include "QNSymbolScope.h"

#include <QExplicitlySharedDataPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The ordinals are relied on elsewhere (ranges and comparisons): keep the order.
enum TQNSymbolKind : std::uint8_t {
    uskUnknown,
    uskClass,
    uskStruct,
    uskEnum,
    uskEnumTag,
    uskState,
    uskStateLabel,
    uskFunction,
    uskOperator,
    uskVariable,
    uskParameter,
    uskLocalVariable,
    uskExpression,
    uskConst,
    uskImport,
    uskMeshResource,
    uskTextureResource,
    uskSoundResource,
    uskDefaultProperties,
    uskReplication,
};

// One declaration. Copyable: a holder that needs a symbol across an index update copies it.
// What every symbol of one scope shares (the file, the owners and their keys) is one
// TQNSymbolScope, and the fields most symbols leave empty are one side record, null while
// they are empty: both are immutable and reference-counted, so a copy stands alone, keeps
// them after its parse is freed, and may be read by any thread. Setters give the symbol
// records of its own instead of changing shared ones.
class TQNSymbol {
public:
    TQNSymbolKind Kind = uskUnknown;
    bool bReadOnly = false; // navigation opens the declaration's file read-only
    bool bStatic = false;
    std::int32_t Line = 1;
    std::int32_t Column = 1;
    std::int32_t StartPos = 1;
    std::int32_t EndPos = 0;
    QString Name;
    QString NormalizedName; // always set with Name through SetName
    QString TypeName;
    QString DeclarationText;

    const QString& OwnerClassName() const { return mScope ? mScope->OwnerClassName : QNEmptyText(); }
    // The enclosing state, or the enclosing struct for struct members.
    const QString& OwnerStateName() const { return mScope ? mScope->OwnerStateName : QNEmptyText(); }
    // For parameters and locals.
    const QString& OwnerFunctionName() const { return mScope ? mScope->OwnerFunctionName : QNEmptyText(); }
    // The owner names' keys (NormalizeIdentifier), always set with them: lookups compare
    // these instead of lowering names per query.
    const QString& NormalizedOwnerClassName() const
    {
        return mScope ? mScope->NormalizedOwnerClassName : QNEmptyText();
    }
    const QString& NormalizedOwnerStateName() const
    {
        return mScope ? mScope->NormalizedOwnerStateName : QNEmptyText();
    }
    const QString& NormalizedOwnerFunctionName() const
    {
        return mScope ? mScope->NormalizedOwnerFunctionName : QNEmptyText();
    }
    const QString& SourceFileName() const { return mScope ? mScope->SourceFileName : QNEmptyText(); }
    const QString& DocComment() const { return mRare ? mRare->DocComment : QNEmptyText(); } // lines joined by CR LF
    const QString& ResourceGroupName() const { return mRare ? mRare->ResourceGroupName : QNEmptyText(); }
    const QString& DefaultValueText() const { return mRare ? mRare->DefaultValueText : QNEmptyText(); }

    const TQNSymbolScopePtr& Scope() const { return mScope; }

    void SetName(const QString& AName);
    void SetOwnerNames(const QString& AClassName, const QString& AStateName = QString(),
                       const QString& AFunctionName = QString());
    void SetSourceFileName(const QString& AFileName);
    // Shares a scope record (a parse hands one to every symbol of the scope).
    void SetScope(TQNSymbolScopePtr AScope) { mScope = std::move(AScope); }
    void SetDocComment(const QString& AText);
    void SetResourceGroupName(const QString& AText);
    void SetDefaultValueText(const QString& AText);
    // Gives each text of the symbol, those of its side record included, to Replace, which may
    // put an equal string in its place. For the parse that owns the symbol, before the parse
    // is handed to anyone: a side record held by this symbol alone is changed in place.
    void ReplaceTexts(const std::function<void(QString&)>& Replace);

    // Parses make symbols by the thousand: their memory comes from slabs (QNRecordSlabs.h).
    static void* operator new(std::size_t Size) { return QNAllocateRecord(Size); }
    static void operator delete(void* Symbol, std::size_t Size) noexcept { QNFreeRecord(Symbol, Size); }

private:
    // Set on few symbols (doc comments, #exec resources, default values).
    struct TRare : QSharedData {
        QString DocComment;
        QString ResourceGroupName;
        QString DefaultValueText;

        static void* operator new(std::size_t Size) { return QNAllocateRecord(Size); }
        static void operator delete(void* Rare, std::size_t Size) noexcept { QNFreeRecord(Rare, Size); }
    };
    template <typename TSet>
    void SetRare(const QString& AText, TSet Set);

    TQNSymbolScopePtr mScope;
    QExplicitlySharedDataPointer<const TRare> mRare;
};

enum TQNFoldKind : std::uint8_t {
    ufkUnknown,
    ufkClass,
    ufkStruct,
    ufkEnum,
    ufkState,
    ufkFunction,
    ufkDefaultProperties,
    ufkReplication,
    ufkBlockComment,
    ufkBraceBlock,
};

// Start line, column and position are those of the range's first token; end line and column
// those of the first character of its closing token; EndPos is the closing token's last one.
class TQNFoldRange {
public:
    TQNFoldKind Kind = ufkUnknown;
    QString Name;
    QString SourceFileName;
    std::int32_t StartLine = 1;
    std::int32_t StartColumn = 1;
    std::int32_t EndLine = 1;
    std::int32_t EndColumn = 1;
    std::int32_t StartPos = 1;
    std::int32_t EndPos = 0;

    static void* operator new(std::size_t Size) { return QNAllocateRecord(Size); }
    static void operator delete(void* Range, std::size_t Size) noexcept { QNFreeRecord(Range, Size); }
};

// The parse of one script. Built by one thread, then only read; it has no lock. A parse from
// TQNParser::ParseText holds only strings that own their characters (QNShareableText.h says
// why that matters), so once built it may be handed to, and read by, any thread.
class TQNParsedFile {
public:
    TQNParsedFile() = default;
    virtual ~TQNParsedFile();

    TQNParsedFile(const TQNParsedFile&) = delete;
    TQNParsedFile& operator=(const TQNParsedFile&) = delete;

    QString SourceFileName;
    QString ClassName;
    QString ParentClassName;
    QString WithinClassName;
    std::vector<std::unique_ptr<TQNSymbol>> Symbols;                         // in the order met
    std::vector<std::unique_ptr<TQNSymbol>> DefaultValues;                   // uskExpression, in line order
    std::vector<std::unique_ptr<TQNFoldRange>> CodeFoldRanges;               // in order of closing tokens
    std::vector<std::unique_ptr<TQNEventManagerCallSite>> EventManagerCalls; // in source order
    // The text the parse was made from, by length and QNSourceTextHash (set by
    // TQNParser::ParseText; -1 and 0 otherwise): a holder of a text can tell whether this is its
    // parse without parsing it again.
    qsizetype SourceTextLength = -1;
    std::size_t SourceTextHash = 0;

    // Never null; the new item is owned by this file. The keys are made from the names; a
    // symbol with the owners and file of the one added before shares its scope record.
    TQNSymbol* AddSymbol(TQNSymbolKind Kind, const QString& Name, const QString& TypeName,
                         const QString& OwnerClassName, const QString& OwnerStateName, const QString& OwnerFunctionName,
                         const QString& SourceFileName, const TQNToken& Token);
    TQNSymbol* AddDefaultValue(const QString& Name, const QString& ValueText, const QString& DeclarationText,
                               const QString& OwnerClassName, const QString& SourceFileName, const TQNToken& Token);
    TQNFoldRange* AddFoldRange(TQNFoldKind Kind, QString Name, QString SourceFileName, const TQNToken& StartToken,
                               const TQNToken& EndToken);

    // For a long parse that is to be kept: the texts that were cut from the parse's shared
    // blocks (declaration, type and value texts, doc comments, the call sites' texts) are
    // written anew, each distinct text once, and equal ones share that string. A block stays
    // while any of its texts does, so this lets every old block go; a long script repeats
    // many of its declarations and doc comments. No field changes its value. Called by the
    // thread that made the parse, before it hands the parse on.
    void ShareEqualTexts();
    // For a parse that is to be kept: the lists give back the room they grew beyond their
    // records (a list doubles as it grows; for a long script that is MB of pointers).
    void ReleaseSpareRoom();
};

// Display word of a kind ("enum tag", "local variable", ...); "unknown" outside the table.
QString QNSymbolKindToString(TQNSymbolKind Kind);
// True for the three #exec resource kinds only.
bool QNSymbolKindIsResource(TQNSymbolKind Kind);
