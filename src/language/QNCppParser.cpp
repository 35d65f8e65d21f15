#include "QNCppParser.h"

#include "QNCppTextBlocks.h"
#include "QNTextPool.h"

#include <QDir>

#include <algorithm>
#include <deque>
#include <limits>

namespace {

using TDepthList = std::vector<std::int32_t>;

// C: a one-character ASCII symbol or a TQNCppOperatorCode.
bool Is(const TQNCppToken& Token, char16_t C)
{
    return Token.Code == C;
}

bool IsIdentifier(const TQNCppToken& Token)
{
    return Token.Kind == ctkIdentifier;
}

inline bool IsWord(const TQNCppTokenList& Tokens, const TQNCppToken& Token, QLatin1StringView Word)
{
    return Token.Kind == ctkIdentifier && Token.Length() == Word.size() &&
           QNCppTextEqualsIgnoreCase(Tokens.Text(Token), Word);
}

// The parser's word tables (lower case; matched with ASCII letters folded).
const TQNCppWordTable& ControlWords()
{
    static const TQNCppWordTable words{"if",
                                       "for",
                                       "while",
                                       "switch",
                                       "catch",
                                       "sizeof",
                                       "return",
                                       "new",
                                       "delete",
                                       "throw",
                                       "static_cast",
                                       "dynamic_cast",
                                       "reinterpret_cast",
                                       "const_cast",
                                       "gcc_pack",
                                       "declare_class",
                                       "no_default_constructor",
                                       "implement_class"};
    return words;
}

// Words that alone do not make the tokens before a name a declaration.
const TQNCppWordTable& NonDeclarationPrefixWords()
{
    static const TQNCppWordTable words{"public", "private", "protected", "virtual",
                                       "inline", "static",  "friend",    "explicit"};
    return words;
}

const TQNCppWordTable& AfterParameterListWords()
{
    static const TQNCppWordTable words{"const", "volatile", "override", "final", "noexcept"};
    return words;
}

const TQNCppWordTable& SkippedFileStatementWords()
{
    static const TQNCppWordTable words{"typedef",   "using",    "class",  "struct", "enum",
                                       "namespace", "template", "return", "friend"};
    return words;
}

const TQNCppWordTable& SkippedFieldStatementWords()
{
    static const TQNCppWordTable words{"typedef", "using", "friend"};
    return words;
}

const TQNCppWordTable& TrailingDecoratorWords()
{
    static const TQNCppWordTable words{"gcc_pack", "__attribute__", "__declspec", "alignas"};
    return words;
}

const TQNCppWordTable& AccessWords()
{
    static const TQNCppWordTable words{"public", "private", "protected"};
    return words;
}

// Words passed over before a base class name.
const TQNCppWordTable& BaseListWords()
{
    static const TQNCppWordTable words{"public", "private", "protected", "virtual"};
    return words;
}

bool IsStatementStop(const TQNCppToken& Token)
{
    return Is(Token, u';') || Is(Token, u'{') || Is(Token, u'}');
}

// Texts that records of one parse share instead of allocating their own: the text and key
// of each distinct name (type and owner names repeat all over a header), each declaration
// line once, and the file name, all in the parse's text blocks. The entries' names view the
// token texts, which outlive the cache. Token names are identifiers: nothing to trim.
class TTextCache {
public:
    using TSlice = TQNCppTextBlocks::TSlice;

    struct TEntry {
        TSlice Text;
        TSlice Key; // the text's own characters when it has no upper-case letter
    };

    // Lines: where declaration lines are read; a cache that sets none may have none.
    explicit TTextCache(const TQNCppSourceLines& Lines) : mLines(Lines) { mSlots.resize(InitialSlots); }

    const TEntry& Get(QStringView Name)
    {
        const QStringView name(Name);
        const std::size_t hash = Hash(name);
        std::size_t slot = hash & (mSlots.size() - 1);
        for (;;) {
            const TSlot& candidate = mSlots[slot];
            if (!candidate.Entry)
                break;
            // Inline compare: most lookups are hits, and this runs for every name kept.
            if (candidate.Hash == hash && candidate.Name.size() == name.size() &&
                QNSameText(candidate.Name.utf16(), name.utf16(), std::int32_t(name.size())))
                return *candidate.Entry;
            slot = (slot + 1) & (mSlots.size() - 1);
        }
        TEntry& entry = mEntries.emplace_back();
        // As QNCppSetKeyedName: the trimmed text and the key.
        const QStringView trimmed = TrimBlanks(name);
        entry.Text = mBlocks.Add(trimmed, false);
        entry.Key = HasUpperCase(trimmed) ? mBlocks.Add(trimmed, true) : entry.Text;
        mSlots[slot] = TSlot{name, hash, &entry};
        if (mEntries.size() * 2 > mSlots.size())
            Grow();
        return mEntries.back();
    }

    QString Share(const TSlice& Slice) { return mBlocks.Share(Slice); }

    // Sets a name and its key from one entry.
    void SetKeyed(const TEntry& Entry, QString& Text, QString& Key)
    {
        Text = mBlocks.Share(Entry.Text);
        Key = mBlocks.Share(Entry.Key);
    }

    // The line of a declaration, trimmed, as GetSourceLine gives it; each line is copied once.
    QString SourceLine(std::int32_t LineNumber)
    {
        if (LineNumber < 1 || std::size_t(LineNumber) > mLines.size())
            return QString();
        if (mLineSlices.size() <= std::size_t(LineNumber))
            mLineSlices.resize(std::max(mLines.size() + 1, std::size_t(LineNumber) + 1));
        TSlice& slice = mLineSlices[std::size_t(LineNumber)];
        if (slice.Block < 0) {
            const QStringView line = TrimBlanks(mLines[std::size_t(LineNumber - 1)]);
            if (line.isEmpty())
                return TQNCppParser::GetSourceLine(mLines, LineNumber);
            slice = mBlocks.Add(line, false);
        }
        return mBlocks.Share(slice);
    }

    // The parsed file's name, for its records.
    QString FileName(const TQNCppParsedFile& File)
    {
        if (!mbFileNameAdded) {
            mFileName = mBlocks.Add(File.SourceFileName, false);
            mbFileNameAdded = true;
        }
        return mBlocks.Share(mFileName);
    }

    // Names of the file's classes by index, as ParseClassesWith read them; null where a
    // class's name is not from this cache.
    const TEntry* ClassName(const TQNCppParsedFile& File, std::size_t Index)
    {
        while (mClassNames.size() < File.Classes.size())
            mClassNames.push_back(&Get(File.Classes[mClassNames.size()]->Name));
        return mClassNames[Index];
    }

    void AddClassName(const TEntry* Entry) { mClassNames.push_back(Entry); }

private:
    struct TSlot {
        QStringView Name;
        std::size_t Hash = 0;
        const TEntry* Entry = nullptr; // null: a free slot
    };

    static constexpr std::size_t InitialSlots = 256; // a power of two

    static std::size_t Hash(QStringView Name) { return QNHashText(Name.utf16(), std::int32_t(Name.size())); }

    // Blanks and control characters (code 32 or less) trimmed at both ends.
    static QStringView TrimBlanks(QStringView Text)
    {
        while (!Text.isEmpty() && Text.front().unicode() <= 32)
            Text = Text.sliced(1);
        while (!Text.isEmpty() && Text.back().unicode() <= 32)
            Text.chop(1);
        return Text;
    }

    static bool HasUpperCase(QStringView Text)
    {
        for (const QChar c : Text)
            if (c.unicode() >= u'A' && c.unicode() <= u'Z')
                return true;
        return false;
    }

    void Grow()
    {
        std::vector<TSlot> grown(mSlots.size() * 2);
        for (const TSlot& old : mSlots) {
            if (!old.Entry)
                continue;
            std::size_t slot = old.Hash & (grown.size() - 1);
            while (grown[slot].Entry)
                slot = (slot + 1) & (grown.size() - 1);
            grown[slot] = old;
        }
        mSlots.swap(grown);
    }

    // Declared first: destroyed last, so the seal comes after everything else is done.
    TQNCppTextBlocks mBlocks;
    const TQNCppSourceLines& mLines;
    std::vector<TSlot> mSlots;
    std::deque<TEntry> mEntries;     // stable addresses for the references handed out
    std::vector<TSlice> mLineSlices; // by line number
    TSlice mFileName;
    bool mbFileNameAdded = false;
    std::vector<const TEntry*> mClassNames;
};

// A type as QNCppExtractTypeInfo reads it, its names as entries of the cache.
struct TTypeRead {
    const TTextCache::TEntry* Name = nullptr;
    const TTextCache::TEntry* Element = nullptr;
    std::int32_t PointerDepth = 0;
    std::int32_t ElementPointerDepth = 0;
};

// Whether a type name was found (what IsValid of the type would say).
bool ReadType(const TQNCppTokenList& Tokens, std::int32_t Start, std::int32_t End, TTextCache& Names, TTypeRead& Read)
{
    TQNCppTypeTokens found;
    QNCppFindTypeTokens(Tokens, Start, End, found);
    Read.Name = found.TypeNameIndex >= 0 ? &Names.Get(Tokens.Text(std::size_t(found.TypeNameIndex))) : nullptr;
    Read.Element =
        found.ElementTypeNameIndex >= 0 ? &Names.Get(Tokens.Text(std::size_t(found.ElementTypeNameIndex))) : nullptr;
    Read.PointerDepth = found.PointerDepth;
    Read.ElementPointerDepth = Read.Element ? found.ElementPointerDepth : 0;
    return Read.Name && Read.Name->Key.Length > 0;
}

// Fills a type description that is still empty, as QNCppExtractTypeInfo would.
void SetType(TTextCache& Names, const TTypeRead& Read, TQNCppTypeInfo& Type)
{
    if (Read.Name)
        Names.SetKeyed(*Read.Name, Type.TypeName, Type.NormalizedTypeName);
    if (Read.Element)
        Names.SetKeyed(*Read.Element, Type.ElementTypeName, Type.NormalizedElementTypeName);
    Type.PointerDepth = Read.PointerDepth;
    Type.ElementPointerDepth = Read.ElementPointerDepth;
}

void SetSymbolName(TQNCppSymbol& Symbol, QStringView Text, TTextCache& Names)
{
    Names.SetKeyed(Names.Get(Text), Symbol.Name, Symbol.NormalizedName);
}

// Angle, parenthesis and square-bracket depths over a run of tokens. A ">>" closes two angle
// levels, so a nested template written without a space does not hide the commas after it.
struct TBracketDepths {
    std::int32_t Angle = 0;
    std::int32_t Paren = 0;
    std::int32_t Square = 0;

    // Returns true when the token is a bracket that changed (or could change) a depth.
    bool Step(const TQNCppToken& Token)
    {
        switch (Token.Code) {
        case u'<':
            ++Angle;
            return true;
        case u'(':
            ++Paren;
            return true;
        case u'[':
            ++Square;
            return true;
        case u'>':
            if (Angle > 0)
                --Angle;
            return true;
        case u')':
            if (Paren > 0)
                --Paren;
            return true;
        case u']':
            if (Square > 0)
                --Square;
            return true;
        case cocShiftRight:
            if (Angle == 0)
                return false;
            Angle = std::max(0, Angle - 2);
            return true;
        default:
            return false;
        }
    }

    bool AtZero() const { return Angle == 0 && Paren == 0 && Square == 0; }
};

// The tokens single passes start from, noted by ScanBrackets so those passes need not walk
// every token again; each list ascending.
struct TTokenMarks {
    TDepthList Registrations;  // IMPLEMENT_FUNCTION words
    TDepthList Typedefs;       // typedef words
    TDepthList ClassKeywords;  // class and struct words outside parentheses
    TDepthList FileSemicolons; // ";" at brace depth 0
    TDepthList Semicolons;     // every ";"
    TDepthList CallNames;      // identifiers followed by "("
};

// For every "(" and "{", the index of its matching ")" or "}" (else -1): one linear pass,
// equal to a forward search from each opening, so unbalanced text never costs a scan to the
// end per candidate.
// Brace depths before each token (when Depths is given), the matches and the marks (when
// Marks is given), in one pass over the tokens.
TDepthList ScanBrackets(const TQNCppTokenList& Tokens, TDepthList* Depths, TTokenMarks* Marks = nullptr)
{
    TDepthList matches(Tokens.size(), -1);
    if (Depths)
        Depths->assign(Tokens.size(), 0);
    std::vector<std::int32_t> parens;
    std::vector<std::int32_t> braces;
    if (Marks) {
        // Typical code has a statement or a call every eight tokens or so.
        Marks->Semicolons.reserve(Tokens.size() / 8);
        Marks->CallNames.reserve(Tokens.size() / 8);
    }
    std::int32_t depth = 0;
    for (std::size_t i = 0; i < Tokens.size(); ++i) {
        if (Depths)
            (*Depths)[i] = depth;
        const TQNCppToken& token = Tokens[i];
        if (Marks && token.Kind == ctkIdentifier) {
            // By length first: most words have none of the marked lengths.
            switch (token.Length()) {
            case 18:
                if (IsWord(Tokens, token, QLatin1StringView("IMPLEMENT_FUNCTION")))
                    Marks->Registrations.push_back(std::int32_t(i));
                break;
            case 7:
                if (IsWord(Tokens, token, QLatin1StringView("typedef")))
                    Marks->Typedefs.push_back(std::int32_t(i));
                break;
            case 5:
                if (parens.empty() && IsWord(Tokens, token, QLatin1StringView("class")))
                    Marks->ClassKeywords.push_back(std::int32_t(i));
                break;
            case 6:
                if (parens.empty() && IsWord(Tokens, token, QLatin1StringView("struct")))
                    Marks->ClassKeywords.push_back(std::int32_t(i));
                break;
            default:
                break;
            }
            continue;
        }
        switch (token.Code) {
        case u';':
            if (Marks) {
                if (depth == 0)
                    Marks->FileSemicolons.push_back(std::int32_t(i));
                Marks->Semicolons.push_back(std::int32_t(i));
            }
            break;
        case u'(':
            parens.push_back(std::int32_t(i));
            if (Marks && i > 0 && Tokens[i - 1].Kind == ctkIdentifier)
                Marks->CallNames.push_back(std::int32_t(i - 1));
            break;
        case u'{':
            ++depth;
            braces.push_back(std::int32_t(i));
            break;
        case u')':
            if (!parens.empty()) {
                matches[std::size_t(parens.back())] = std::int32_t(i);
                parens.pop_back();
            }
            break;
        case u'}':
            if (depth > 0)
                --depth;
            if (!braces.empty()) {
                matches[std::size_t(braces.back())] = std::int32_t(i);
                braces.pop_back();
            }
            break;
        default:
            break;
        }
    }
    return matches;
}

TDepthList BuildMatches(const TQNCppTokenList& Tokens)
{
    return ScanBrackets(Tokens, nullptr);
}

// Walks a pass forward over every token index, or only over marked ones when a list is given.
class TMarkWalk {
public:
    TMarkWalk(const TDepthList* Marks, std::int32_t Count) : mMarks(Marks), mCount(Count) {}

    // Starts the walk at the first mark at or after From, by a binary search.
    void SkipTo(std::int32_t From)
    {
        if (mMarks)
            mAt = std::size_t(std::lower_bound(mMarks->begin(), mMarks->end(), From) - mMarks->begin());
    }

    // The first walked index at or after From; Count when none is left.
    std::int32_t Next(std::int32_t From)
    {
        if (!mMarks)
            return From;
        while (mAt < mMarks->size() && (*mMarks)[mAt] < From)
            ++mAt;
        return mAt < mMarks->size() ? (*mMarks)[mAt] : mCount;
    }

private:
    const TDepthList* mMarks;
    std::int32_t mCount;
    std::size_t mAt = 0;
};

// For every token, the index in Classes of its direct owner class, else -1. Same answer as
// FindDirectOwnerClass, computed once: a token qualifies for at most one brace pair, and
// classes sharing one brace pair keep the earliest (the tie rule).
TDepthList BuildDirectOwners(const TQNCppParsedFile& File, const TDepthList& Depths)
{
    TDepthList owners(Depths.size(), -1);
    std::int32_t previousOpen = -1;
    for (std::size_t c = 0; c < File.Classes.size(); ++c) {
        const TQNCppClassInfo& info = *File.Classes[c];
        if (info.OpenTokenIndex < 0 || info.CloseTokenIndex <= info.OpenTokenIndex ||
            std::size_t(info.CloseTokenIndex) > Depths.size() || info.OpenTokenIndex == previousOpen)
            continue;
        previousOpen = info.OpenTokenIndex;
        for (std::int32_t i = info.OpenTokenIndex + 1; i < info.CloseTokenIndex; ++i) {
            if (Depths[std::size_t(i)] != info.BodyDepth)
                continue;
            const std::int32_t existing = owners[std::size_t(i)];
            if (existing < 0) {
                owners[std::size_t(i)] = std::int32_t(c);
            } else {
                const TQNCppClassInfo& other = *File.Classes[std::size_t(existing)];
                if (info.CloseTokenIndex - info.OpenTokenIndex < other.CloseTokenIndex - other.OpenTokenIndex)
                    owners[std::size_t(i)] = std::int32_t(c);
            }
        }
    }
    return owners;
}

// The end (inclusive) of a segment cut before its first "=" at bracket depth 0.
std::int32_t CutAtAssignment(const TQNCppTokenList& Tokens, std::int32_t Start, std::int32_t End)
{
    TBracketDepths depths;
    for (std::int32_t i = Start; i <= End; ++i) {
        if (depths.AtZero() && Is(Tokens[i], u'='))
            return i - 1;
        depths.Step(Tokens[i]);
    }
    return End;
}

// Calls Visit(start, end) for each part of [Start, End] split at commas standing at bracket
// depth 0 of the whole run. A part may be empty (end before start).
template <typename TVisit>
void ForEachSegment(const TQNCppTokenList& Tokens, std::int32_t Start, std::int32_t End, TVisit Visit)
{
    TBracketDepths depths;
    std::int32_t segmentStart = Start;
    for (std::int32_t i = Start; i <= End; ++i) {
        if (depths.AtZero() && Is(Tokens[i], u',')) {
            Visit(segmentStart, i - 1);
            segmentStart = i + 1;
            continue;
        }
        depths.Step(Tokens[i]);
    }
    Visit(segmentStart, End);
}

// The opening bracket of the one closed at Close, searched back no further than Start (a
// match further back is of no use to a segment, and the bound keeps hostile text linear);
// -1 when none.
std::int32_t FindOpeningWithin(const TQNCppTokenList& Tokens, std::int32_t Start, std::int32_t Close, char16_t Open,
                               char16_t CloseChar)
{
    std::int32_t depth = 0;
    for (std::int32_t i = Close; i >= Start; --i) {
        if (Is(Tokens[std::size_t(i)], CloseChar)) {
            ++depth;
        } else if (Is(Tokens[std::size_t(i)], Open)) {
            if (depth == 1)
                return i;
            --depth;
        }
    }
    return -1;
}

bool HasOpenParenthesis(const TQNCppTokenList& Tokens, std::int32_t Start, std::int32_t End)
{
    for (std::int32_t i = Start; i <= End; ++i) {
        if (Is(Tokens[i], u'('))
            return true;
    }
    return false;
}

// A trailing "[...]" makes the declarator an array: the segment then ends before the "[".
std::int32_t CutArraySuffix(const TQNCppTokenList& Tokens, std::int32_t Start, std::int32_t End, bool& bIsArray)
{
    bIsArray = false;
    if (End < Start || !Is(Tokens[End], u']'))
        return End;
    const std::int32_t open = FindOpeningWithin(Tokens, Start, End, u'[', u']');
    if (open < Start)
        return End;
    bIsArray = true;
    return open - 1;
}

// What one statement of variables shares between its declarators.
struct TStatementState {
    TTypeRead BaseType;
    bool bHasBaseType = false;
};

// The variable of one declarator [Start, End], with the owner for a class field. The rules
// for globals and fields differ only in the trailing decorators, the bit-field width and
// whether "(" is tested before or after the array suffix.
void ParseVariableSegment(const TQNCppTokenList& Tokens, TTextCache& Names, TQNCppParsedFile& File, std::int32_t Start,
                          std::int32_t End, TStatementState& Statement, const TQNCppClassInfo* Owner,
                          const TTextCache::TEntry* OwnerName)
{
    if (End < Start)
        return;
    End = CutAtAssignment(Tokens, Start, End);
    if (Owner) {
        // GCC_PACK(4), __declspec(...) and the like trail the declarator.
        while (End >= Start && Is(Tokens[End], u')')) {
            const std::int32_t open = FindOpeningWithin(Tokens, Start + 1, End, u'(', u')');
            if (open < 0 || !IsIdentifier(Tokens[open - 1]) ||
                !TrailingDecoratorWords().Contains(Tokens.Text(open - 1)))
                break;
            End = open - 2;
        }
        // A bit-field width.
        TBracketDepths depths;
        for (std::int32_t i = Start; i <= End; ++i) {
            if (depths.AtZero() && Is(Tokens[i], u':')) {
                End = i - 1;
                break;
            }
            depths.Step(Tokens[i]);
        }
    } else if (HasOpenParenthesis(Tokens, Start, End)) {
        return;
    }
    bool bIsArray = false;
    End = CutArraySuffix(Tokens, Start, End, bIsArray);
    if (Owner && HasOpenParenthesis(Tokens, Start, End))
        return;

    std::int32_t name = -1;
    for (std::int32_t i = End; i >= Start; --i) {
        if (IsIdentifier(Tokens[i])) {
            name = i;
            break;
        }
    }
    if (name < 0)
        return;

    // Read once per statement: each declarator shares its names.
    if (!Statement.bHasBaseType) {
        if (!ReadType(Tokens, Start, name - 1, Names, Statement.BaseType))
            return;
        Statement.bHasBaseType = true;
    }

    const TQNCppToken& token = Tokens[name];
    auto symbol = std::make_unique<TQNCppSymbol>();
    symbol->Kind = cskField;
    SetSymbolName(*symbol, Tokens.Text(token), Names);
    if (OwnerName) {
        Names.SetKeyed(*OwnerName, symbol->OwnerName, symbol->NormalizedOwnerName);
    } else if (Owner) {
        symbol->OwnerName = Owner->Name;
        symbol->NormalizedOwnerName = Owner->NormalizedName;
    }
    symbol->SourceFileName = Names.FileName(File);
    symbol->Line = token.Line;
    symbol->Column = token.Column;
    symbol->DeclarationText = Names.SourceLine(token.Line);
    SetType(Names, Statement.BaseType, symbol->TypeInfo);
    symbol->TypeInfo.bIsArray = bIsArray;
    symbol->bReadOnly = true;
    File.Symbols.push_back(std::move(symbol));
}

void ParseVariableStatement(const TQNCppTokenList& Tokens, TTextCache& Names, TQNCppParsedFile& File,
                            std::int32_t Start, std::int32_t End, const TQNCppClassInfo* Owner,
                            const TTextCache::TEntry* OwnerName)
{
    TStatementState statement;
    ForEachSegment(Tokens, Start, End, [&](std::int32_t SegmentStart, std::int32_t SegmentEnd) {
        ParseVariableSegment(Tokens, Names, File, SegmentStart, SegmentEnd, statement, Owner, OwnerName);
    });
}

// The first statement word that keeps a file-level statement from declaring variables.
bool DeclarationMustBeSkipped(const TQNCppTokenList& Tokens, std::int32_t First)
{
    return IsIdentifier(Tokens[First]) && SkippedFileStatementWords().Contains(Tokens.Text(First));
}

// One parameter: its base type name, or "" when none can be read; nothing for an empty or
// "void" segment.
void AddParameterSegment(const TQNCppTokenList& Tokens, std::int32_t Start, std::int32_t End, TTextCache& Cache,
                         QStringList& Names)
{
    if (End < Start || (Start == End && IsWord(Tokens, Tokens[Start], QLatin1StringView("void"))))
        return;
    End = CutAtAssignment(Tokens, Start, End);
    // With two or more plain words the last one is the parameter's own name.
    std::int32_t words = 0;
    std::int32_t lastWord = -1;
    TBracketDepths depths;
    for (std::int32_t i = Start; i <= End; ++i) {
        if (depths.Angle == 0 && IsIdentifier(Tokens[i]) && !QNCppIsDeclarationModifier(Tokens.Text(i))) {
            ++words;
            lastWord = i;
        }
        depths.Step(Tokens[i]);
    }
    const std::int32_t typeEnd = words >= 2 ? lastWord - 1 : End;
    // Only the base name is kept: read as ExtractType would, without a whole type record.
    TQNCppTypeTokens found;
    QNCppFindTypeTokens(Tokens, Start, typeEnd, found);
    if (found.TypeNameIndex >= 0) {
        const TTextCache::TEntry& name = Cache.Get(Tokens.Text(std::size_t(found.TypeNameIndex)));
        if (name.Key.Length > 0) {
            Names.append(Cache.Share(name.Text));
            return;
        }
    }
    Names.append(QString());
}

void ParseParameterTypesWith(const TQNCppTokenList& Tokens, std::int32_t Open, std::int32_t Close, TTextCache& Cache,
                             QStringList& ParameterTypeNames)
{
    ParameterTypeNames.clear();
    if (Open < 0 || Close > std::int32_t(Tokens.size()) || Close - Open <= 1)
        return;
    ForEachSegment(Tokens, Open + 1, Close - 1, [&](std::int32_t Start, std::int32_t End) {
        AddParameterSegment(Tokens, Start, End, Cache, ParameterTypeNames);
    });
}

// What a class or struct keyword introduces: its name, the "{" of its body and the first
// base class (token indices; -1 when absent).
struct THeadScan {
    std::int32_t Name = -1;
    std::int32_t Open = -1;
    std::int32_t Parent = -1;
};

// Reads class heads: from a keyword to the first ";" or "{", the last identifier before the
// first ":" is the name and the first non-access word after the last ":" the base class.
// Keywords inside one head (class class class ... {) share that head's region, which is read
// once, so hostile text cannot make the scans quadratic.
class TClassHeadScanner {
public:
    explicit TClassHeadScanner(const TQNCppTokenList& Tokens) : mTokens(Tokens) {}

    bool Scan(std::int32_t Keyword, THeadScan& Head)
    {
        if (!(Keyword > mFrom && Keyword < mStop))
            ReadRegion(Keyword);
        if (!mbOpen)
            return false;
        const auto firstColon = std::upper_bound(mColons.begin(), mColons.end(), Keyword);
        const std::int32_t nameLimit = firstColon != mColons.end() ? *firstColon : mStop;
        auto name = std::lower_bound(mIdentifiers.begin(), mIdentifiers.end(), nameLimit);
        if (name == mIdentifiers.begin() || *(name - 1) <= Keyword)
            return false;
        Head.Name = *(name - 1);
        Head.Open = mStop;
        Head.Parent = -1;
        if (firstColon != mColons.end()) {
            const std::int32_t lastColon = mColons.back();
            if (lastColon != mParentColon) {
                mParentColon = lastColon;
                mParent = -1;
                for (std::int32_t k = lastColon + 1; k < mStop; ++k) {
                    const TQNCppToken& token = mTokens[std::size_t(k)];
                    if (IsIdentifier(token) && !BaseListWords().Contains(mTokens.Text(token))) {
                        mParent = k;
                        break;
                    }
                }
            }
            Head.Parent = mParent;
        }
        return true;
    }

private:
    void ReadRegion(std::int32_t Keyword)
    {
        const std::int32_t count = std::int32_t(mTokens.size());
        mFrom = Keyword;
        mColons.clear();
        mIdentifiers.clear();
        mParentColon = -1;
        mbOpen = false;
        std::int32_t k = Keyword + 1;
        for (; k < count; ++k) {
            const TQNCppToken& token = mTokens[std::size_t(k)];
            if (Is(token, u';'))
                break;
            if (Is(token, u'{')) {
                mbOpen = true;
                break;
            }
            if (Is(token, u':'))
                mColons.push_back(k);
            else if (IsIdentifier(token))
                mIdentifiers.push_back(k);
        }
        mStop = k;
    }

    const TQNCppTokenList& mTokens;
    std::int32_t mFrom = -1;
    std::int32_t mStop = -1; // the ";" or "{" ending the region, or the token count
    bool mbOpen = false;
    std::vector<std::int32_t> mColons;
    std::vector<std::int32_t> mIdentifiers;
    std::int32_t mParentColon = -1; // the last ":" whose base class is in mParent
    std::int32_t mParent = -1;
};

// The "{" or ";" ending function heads. The scans after "=" and after an initializer ":"
// are direct while short; the first long one builds a table for the file, so many heads
// sharing one long scan stay linear. Matches: BuildMatches of the same tokens.
class TTerminatorFinder {
public:
    TTerminatorFinder(const TQNCppTokenList& Tokens, const TDepthList& Matches) : mTokens(Tokens), mMatches(Matches) {}

    std::int32_t Find(std::int32_t CloseParenthesisIndex)
    {
        const std::int32_t count = std::int32_t(mTokens.size());
        if (CloseParenthesisIndex < 0)
            return -1;
        std::int32_t i = CloseParenthesisIndex + 1;
        while (i < count) {
            const TQNCppToken& token = mTokens[std::size_t(i)];
            if (Is(token, u'{') || Is(token, u';'))
                return i;
            if (Is(token, u'=')) {
                // Pure, defaulted or deleted: the first ";", unless a "{" comes first.
                const std::int32_t stop = AfterAssignment(i + 1);
                return stop >= 0 && Is(mTokens[std::size_t(stop)], u';') ? stop : -1;
            }
            if (Is(token, u':'))
                return AfterInitializers(i + 1); // a constructor's initializer list
            if (!IsIdentifier(token))
                return -1;
            if (IsWord(mTokens, token, QLatin1StringView("throw")) && i + 1 < count &&
                Is(mTokens[std::size_t(i + 1)], u'(')) {
                i = mMatches[std::size_t(i + 1)];
                if (i < 0)
                    return -1;
                ++i;
                continue;
            }
            if (!AfterParameterListWords().Contains(mTokens.Text(token)))
                return -1;
            ++i;
        }
        return -1;
    }

private:
    // The first ";" or "{" at or after From, or -1.
    std::int32_t AfterAssignment(std::int32_t From)
    {
        const std::int32_t count = std::int32_t(mTokens.size());
        if (mStops.empty()) {
            for (std::int32_t k = From; k < count && k < From + DirectScanLimit; ++k) {
                if (Is(mTokens[std::size_t(k)], u';') || Is(mTokens[std::size_t(k)], u'{'))
                    return k;
            }
            if (From + DirectScanLimit >= count)
                return -1;
            mStops.assign(std::size_t(count) + 1, -1);
            for (std::size_t k = std::size_t(count); k-- > 0;)
                mStops[k] = Is(mTokens[k], u';') || Is(mTokens[k], u'{') ? std::int32_t(k) : mStops[k + 1];
        }
        return mStops[std::size_t(From)];
    }

    // Walking from From, parenthesised groups jumped: the first "{", or -1 at a ";", an
    // unmatched "(" or the end.
    std::int32_t AfterInitializers(std::int32_t From)
    {
        const std::int32_t count = std::int32_t(mTokens.size());
        if (mInitializerEnds.empty()) {
            std::int32_t k = From;
            for (std::int32_t steps = 0; k < count && steps < DirectScanLimit; ++k, ++steps) {
                const TQNCppToken& token = mTokens[std::size_t(k)];
                if (Is(token, u'(')) {
                    k = mMatches[std::size_t(k)];
                    if (k < 0)
                        return -1;
                } else if (Is(token, u'{')) {
                    return k;
                } else if (Is(token, u';')) {
                    return -1;
                }
            }
            if (k >= count)
                return -1;
            mInitializerEnds.assign(std::size_t(count) + 1, -1);
            for (std::size_t i = std::size_t(count); i-- > 0;) {
                const TQNCppToken& token = mTokens[i];
                if (Is(token, u'(')) {
                    const std::int32_t close = mMatches[i];
                    mInitializerEnds[i] = close < 0 ? -1 : mInitializerEnds[std::size_t(close) + 1];
                } else if (Is(token, u'{')) {
                    mInitializerEnds[i] = std::int32_t(i);
                } else if (Is(token, u';')) {
                    mInitializerEnds[i] = -1;
                } else {
                    mInitializerEnds[i] = mInitializerEnds[i + 1];
                }
            }
        }
        return mInitializerEnds[std::size_t(From)];
    }

    // Real heads end within a few tokens; only a longer scan builds a table for the file.
    static constexpr std::int32_t DirectScanLimit = 256;

    const TQNCppTokenList& mTokens;
    const TDepthList& mMatches;
    TDepthList mStops;
    TDepthList mInitializerEnds;
};

void ParseNativeRegistrationsWith(const TQNCppTokenList& Tokens, const TDepthList& Matches, const TDepthList* Marks,
                                  TTextCache& Names, TQNCppParsedFile& ParsedFile);
void ParseTypeAliasesWith(const TQNCppTokenList& Tokens, const TDepthList* Marks, TQNCppParsedFile& ParsedFile);
void ParseClassesWith(const TQNCppTokenList& Tokens, const TDepthList& BraceDepths, const TDepthList& Matches,
                      const TDepthList* Marks, TTextCache& Names, TQNCppParsedFile& ParsedFile);
void ParseGlobalVariablesWith(const TQNCppTokenList& Tokens, const TDepthList& BraceDepths, const TDepthList* Marks,
                              TTextCache& Names, TQNCppParsedFile& ParsedFile);
void ParseFieldsWith(const TQNCppTokenList& Tokens, const TDepthList& BraceDepths, const TDepthList* Semicolons,
                     TTextCache& Names, TQNCppParsedFile& ParsedFile);
void ParseFunctionsWith(const TQNCppTokenList& Tokens, const TDepthList& BraceDepths, const TDepthList& Matches,
                        const TDepthList* Marks, TTextCache& Names, TQNCppParsedFile& ParsedFile);

} // namespace

std::unique_ptr<TQNCppParsedFile> TQNCppParser::Parse(const QString& AFileName, const QString& SourceText)
{
    auto file = std::make_unique<TQNCppParsedFile>();
    file->SourceFileName =
        AFileName.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(AFileName));

    TQNCppTokenList tokens;
    std::vector<std::int32_t> lineStarts;
    TQNCppLexer::TokenizeBorrowed(SourceText, &tokens, &lineStarts);
    // The tokenizer saw every line break already; the lines are cut at its line starts
    // instead of scanning the text again.
    TQNCppSourceLines lines;
    lines.reserve(lineStarts.size());
    const QStringView text(SourceText);
    for (std::size_t i = 0; i < lineStarts.size(); ++i) {
        const qsizetype start = lineStarts[i];
        qsizetype end = i + 1 < lineStarts.size() ? lineStarts[i + 1] : text.size();
        if (end > start && text[end - 1] == u'\n')
            --end;
        if (end > start && text[end - 1] == u'\r')
            --end;
        lines.push_back(text.sliced(start, end - start));
    }
    // Brace depths and bracket matches are computed once and shared by the passes.
    TDepthList depths;
    TTokenMarks marks;
    const TDepthList matches = ScanBrackets(tokens, &depths, &marks);

    {
        TTextCache names(lines);
        ParseNativeRegistrationsWith(tokens, matches, &marks.Registrations, names, *file);
        ParseTypeAliasesWith(tokens, &marks.Typedefs, *file);
        ParseClassesWith(tokens, depths, matches, &marks.ClassKeywords, names, *file);
        ParseGlobalVariablesWith(tokens, depths, &marks.FileSemicolons, names, *file);
        ParseFieldsWith(tokens, depths, &marks.Semicolons, names, *file);
        ParseFunctionsWith(tokens, depths, matches, &marks.CallNames, names, *file);
    } // the records' strings stand on their own from here
    return file;
}

bool TQNCppParser::TokenIs(const TQNCppTokenList& Tokens, std::int32_t Index, QStringView Text)
{
    return Index >= 0 && std::size_t(Index) < Tokens.size() && Tokens.Text(std::size_t(Index)) == Text;
}

bool TQNCppParser::TokenIsIdentifier(const TQNCppTokenList& Tokens, std::int32_t Index)
{
    return Index >= 0 && std::size_t(Index) < Tokens.size() && Tokens[std::size_t(Index)].Kind == ctkIdentifier;
}

std::int32_t TQNCppParser::FindMatchingToken(const TQNCppTokenList& Tokens, std::int32_t OpenIndex,
                                             QStringView OpenText, QStringView CloseText)
{
    if (!TokenIs(Tokens, OpenIndex, OpenText))
        return -1;
    std::int32_t depth = 0;
    for (std::size_t i = std::size_t(OpenIndex); i < Tokens.size(); ++i) {
        const QStringView text = Tokens.Text(i);
        if (text == OpenText) {
            ++depth;
        } else if (text == CloseText) {
            if (depth == 1)
                return std::int32_t(i);
            --depth;
        }
    }
    return -1;
}

void TQNCppParser::BuildBraceDepths(const TQNCppTokenList& Tokens, std::vector<std::int32_t>& BraceDepths)
{
    BraceDepths.assign(Tokens.size(), 0);
    std::int32_t depth = 0;
    for (std::size_t i = 0; i < Tokens.size(); ++i) {
        BraceDepths[i] = depth;
        if (Is(Tokens[i], u'{'))
            ++depth;
        else if (Is(Tokens[i], u'}') && depth > 0)
            --depth;
    }
}

void TQNCppParser::SplitSourceLines(const QString& SourceText, TQNCppSourceLines& Lines)
{
    Lines.clear();
    const char16_t* text = reinterpret_cast<const char16_t*>(SourceText.utf16());
    const qsizetype length = SourceText.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (c > u'\r' || (c != u'\r' && c != u'\n'))
            continue;
        Lines.emplace_back(text + start, i - start);
        if (c == u'\r' && i + 1 < length && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    Lines.emplace_back(text + start, length - start);
}

bool TQNCppParser::TryParseIntegerLiteral(QStringView Text, std::int32_t& Value)
{
    Value = 0;
    QStringView text = Text.trimmed();
    while (!text.isEmpty()) {
        const char16_t last = text.back().unicode();
        if (last != u'L' && last != u'l' && last != u'U' && last != u'u')
            break;
        text.chop(1);
    }
    const bool bHex = text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
    if (bHex)
        text = text.sliced(2);
    // The conversion would take a sign or blanks; a literal has none.
    if (text.isEmpty() || !text[0].isLetterOrNumber())
        return false;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, bHex ? 16 : 10);
    if (!ok || number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
        return false;
    Value = std::int32_t(number);
    return true;
}

void TQNCppParser::ParseNativeRegistrations(const TQNCppTokenList& Tokens, TQNCppParsedFile& ParsedFile)
{
    const TQNCppSourceLines noLines;
    TTextCache names(noLines);
    ParseNativeRegistrationsWith(Tokens, BuildMatches(Tokens), nullptr, names, ParsedFile);
}

namespace {

void ParseNativeRegistrationsWith(const TQNCppTokenList& Tokens, const TDepthList& Matches, const TDepthList* Marks,
                                  TTextCache& Names, TQNCppParsedFile& ParsedFile)
{
    const std::int32_t count = std::int32_t(Tokens.size());
    TMarkWalk walk(Marks, count);
    std::int32_t i = 0;
    while ((i = walk.Next(i)) < count) {
        if (!IsWord(Tokens, Tokens[i], QLatin1StringView("IMPLEMENT_FUNCTION")) ||
            !TQNCppParser::TokenIs(Tokens, i + 1, u"(")) {
            ++i;
            continue;
        }
        const std::int32_t open = i + 1;
        const std::int32_t close = Matches[std::size_t(open)];
        if (close < 0) {
            ++i;
            continue;
        }
        std::int32_t firstComma = -1;
        std::int32_t secondComma = -1;
        std::int32_t depth = 0;
        for (std::int32_t k = open + 1; k < close && secondComma < 0; ++k) {
            if (Is(Tokens[k], u'('))
                ++depth;
            else if (Is(Tokens[k], u')') && depth > 0)
                --depth;
            else if (depth == 0 && Is(Tokens[k], u','))
                (firstComma < 0 ? firstComma : secondComma) = k;
        }
        i = close + 1;
        if (secondComma < 0 || secondComma != firstComma + 2)
            continue;
        std::int32_t owner = -1;
        for (std::int32_t k = firstComma - 1; k > open; --k) {
            if (IsIdentifier(Tokens[k])) {
                owner = k;
                break;
            }
        }
        std::int32_t exec = -1;
        for (std::int32_t k = secondComma + 1; k < close; ++k) {
            if (IsIdentifier(Tokens[k])) {
                exec = k;
                break;
            }
        }
        const TQNCppToken& indexToken = Tokens[firstComma + 1];
        std::int32_t nativeIndex = 0;
        if (owner < 0 || exec < 0 || indexToken.Kind != ctkNumber ||
            !TQNCppParser::TryParseIntegerLiteral(Tokens.Text(indexToken), nativeIndex))
            continue;
        auto registration = std::make_unique<TQNCppNativeRegistration>();
        registration->NativeIndex = nativeIndex;
        // Identifiers: nothing to trim.
        Names.SetKeyed(Names.Get(Tokens.Text(owner)), registration->OwnerName, registration->NormalizedOwnerName);
        Names.SetKeyed(Names.Get(Tokens.Text(exec)), registration->ExecName, registration->NormalizedExecName);
        registration->SourceFileName = Names.FileName(ParsedFile);
        registration->Line = Tokens[exec].Line;
        registration->Column = Tokens[exec].Column;
        ParsedFile.NativeRegistrations.push_back(std::move(registration));
    }
}

} // namespace

void TQNCppParser::ParseTypeAliases(const TQNCppTokenList& Tokens, TQNCppParsedFile& ParsedFile)
{
    ParseTypeAliasesWith(Tokens, nullptr, ParsedFile);
}

namespace {

void ParseTypeAliasesWith(const TQNCppTokenList& Tokens, const TDepthList* Marks, TQNCppParsedFile& ParsedFile)
{
    const std::int32_t count = std::int32_t(Tokens.size());
    TMarkWalk walk(Marks, count);
    std::int32_t i = 0;
    while ((i = walk.Next(i)) < count) {
        if (!IsWord(Tokens, Tokens[i], QLatin1StringView("typedef"))) {
            ++i;
            continue;
        }
        std::int32_t semicolon = -1;
        bool bSimple = true;
        for (std::int32_t k = i + 1; k < count; ++k) {
            const TQNCppToken& token = Tokens[k];
            if (Is(token, u';')) {
                semicolon = k;
                break;
            }
            if (Is(token, u'(') || Is(token, u'{') || Is(token, u'}') || Is(token, u','))
                bSimple = false;
        }
        if (semicolon < 0)
            return;
        if (bSimple) {
            std::int32_t alias = -1;
            for (std::int32_t k = semicolon - 1; k > i; --k) {
                if (IsIdentifier(Tokens[k])) {
                    alias = k;
                    break;
                }
            }
            TQNCppTypeInfo type;
            if (alias > i + 1 && QNCppExtractTypeInfo(Tokens, i + 1, alias - 1, type))
                ParsedFile.TypeAliases.insert(QNCppNormalizeIdentifier(Tokens.Text(alias)), type.TypeName);
        }
        i = semicolon + 1;
    }
}

} // namespace

void TQNCppParser::ParseClasses(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                                TQNCppParsedFile& ParsedFile)
{
    const TQNCppSourceLines noLines;
    TTextCache names(noLines);
    ParseClassesWith(Tokens, BraceDepths, BuildMatches(Tokens), nullptr, names, ParsedFile);
}

namespace {

void ParseClassesWith(const TQNCppTokenList& Tokens, const TDepthList& BraceDepths, const TDepthList& Matches,
                      const TDepthList* Marks, TTextCache& Names, TQNCppParsedFile& ParsedFile)
{
    const std::int32_t count = std::int32_t(Tokens.size());
    TClassHeadScanner heads(Tokens);
    TMarkWalk walk(Marks, count);
    std::int32_t parenDepth = 0; // marked keywords all stand outside parentheses
    for (std::int32_t i = 0; (i = walk.Next(i)) < count; ++i) {
        const TQNCppToken& keyword = Tokens[i];
        if (Is(keyword, u'(')) {
            ++parenDepth;
            continue;
        }
        if (Is(keyword, u')')) {
            if (parenDepth > 0)
                --parenDepth;
            continue;
        }
        if (parenDepth != 0 || !(IsWord(Tokens, keyword, QLatin1StringView("class")) ||
                                 IsWord(Tokens, keyword, QLatin1StringView("struct"))))
            continue;
        // "class T" in a template parameter list.
        if (i > 0 && (Is(Tokens[i - 1], u'<') || Is(Tokens[i - 1], u',')))
            continue;

        THeadScan head;
        if (!heads.Scan(i, head))
            continue;
        const std::int32_t close = Matches[std::size_t(head.Open)];
        if (close < 0)
            continue;
        const std::int32_t open = head.Open;

        auto info = std::make_unique<TQNCppClassInfo>();
        // Identifier names come from the cache, shared with the fields and methods named after them.
        const TQNCppToken& nameToken = Tokens[head.Name];
        const TTextCache::TEntry* name = nullptr;
        if (IsIdentifier(nameToken)) {
            name = &Names.Get(Tokens.Text(nameToken));
            Names.SetKeyed(*name, info->Name, info->NormalizedName);
        } else {
            info->SetName(Tokens.Text(nameToken).toString());
        }
        if (head.Parent >= 0)
            Names.SetKeyed(Names.Get(Tokens.Text(head.Parent)), info->ParentName, info->NormalizedParentName);
        info->OpenTokenIndex = open;
        info->CloseTokenIndex = close;
        info->BodyDepth = (std::size_t(open) < BraceDepths.size() ? BraceDepths[std::size_t(open)] : 0) + 1;
        info->StartLine = keyword.Line;
        info->EndLine = Tokens[close].Line;
        ParsedFile.Classes.push_back(std::move(info));
        Names.AddClassName(name);
    }
}

} // namespace

void TQNCppParser::ParseGlobalVariables(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                                        const TQNCppSourceLines& Lines, TQNCppParsedFile& ParsedFile)
{
    TTextCache names(Lines);
    ParseGlobalVariablesWith(Tokens, BraceDepths, nullptr, names, ParsedFile);
}

namespace {

void ParseGlobalVariablesWith(const TQNCppTokenList& Tokens, const TDepthList& BraceDepths, const TDepthList* Marks,
                              TTextCache& Names, TQNCppParsedFile& ParsedFile)
{
    const std::int32_t count = std::int32_t(std::min(Tokens.size(), BraceDepths.size()));
    TMarkWalk walk(Marks, count);
    for (std::int32_t semicolon = 0; (semicolon = walk.Next(semicolon)) < count; ++semicolon) {
        if (BraceDepths[std::size_t(semicolon)] != 0 || !Is(Tokens[semicolon], u';'))
            continue;
        std::int32_t start = semicolon - 1;
        while (start >= 0 && !IsStatementStop(Tokens[start]))
            --start;
        ++start;
        if (start >= semicolon || DeclarationMustBeSkipped(Tokens, start))
            continue;
        ParseVariableStatement(Tokens, Names, ParsedFile, start, semicolon - 1, nullptr, nullptr);
    }
}

} // namespace

void TQNCppParser::ParseFields(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                               const TQNCppSourceLines& Lines, TQNCppParsedFile& ParsedFile)
{
    TTextCache names(Lines);
    ParseFieldsWith(Tokens, BraceDepths, nullptr, names, ParsedFile);
}

namespace {

void ParseFieldsWith(const TQNCppTokenList& Tokens, const TDepthList& BraceDepths, const TDepthList* Semicolons,
                     TTextCache& Names, TQNCppParsedFile& ParsedFile)
{
    const std::int32_t count = std::int32_t(std::min(Tokens.size(), BraceDepths.size()));
    // Fields are appended while the class list is read; the list itself does not change.
    std::int32_t previousOpen = -1;
    for (std::size_t c = 0; c < ParsedFile.Classes.size(); ++c) {
        const TQNCppClassInfo& info = *ParsedFile.Classes[c];
        if (info.OpenTokenIndex < 0 || info.CloseTokenIndex > count)
            continue;
        // Several keywords before one body (class class X {) make records sharing that body,
        // all with the same name: its fields are read once.
        if (info.OpenTokenIndex == previousOpen)
            continue;
        previousOpen = info.OpenTokenIndex;
        const TTextCache::TEntry* ownerName = Names.ClassName(ParsedFile, c);
        // With the file's semicolons at hand only those inside the body are visited.
        TMarkWalk walk(Semicolons, count);
        walk.SkipTo(info.OpenTokenIndex + 1);
        for (std::int32_t semicolon = info.OpenTokenIndex + 1;
             (semicolon = walk.Next(semicolon)) < info.CloseTokenIndex; ++semicolon) {
            if (BraceDepths[std::size_t(semicolon)] != info.BodyDepth || !Is(Tokens[semicolon], u';'))
                continue;
            std::int32_t start = semicolon - 1;
            while (start > info.OpenTokenIndex) {
                const TQNCppToken& token = Tokens[start];
                if (IsStatementStop(token))
                    break;
                if (Is(token, u':') && start > 0 && AccessWords().Contains(Tokens.Text(start - 1)))
                    break;
                --start;
            }
            ++start;
            if (start >= semicolon)
                continue;
            const TQNCppToken& first = Tokens[start];
            if (IsIdentifier(first) && SkippedFieldStatementWords().Contains(Tokens.Text(first)))
                continue;
            ParseVariableStatement(Tokens, Names, ParsedFile, start, semicolon - 1, &info, ownerName);
        }
    }
}

} // namespace

void TQNCppParser::ParseFunctions(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                                  const TQNCppSourceLines& Lines, TQNCppParsedFile& ParsedFile)
{
    TTextCache names(Lines);
    ParseFunctionsWith(Tokens, BraceDepths, BuildMatches(Tokens), nullptr, names, ParsedFile);
}

namespace {

void ParseFunctionsWith(const TQNCppTokenList& Tokens, const TDepthList& BraceDepths, const TDepthList& Matches,
                        const TDepthList* Marks, TTextCache& Names, TQNCppParsedFile& ParsedFile)
{
    const std::int32_t count = std::int32_t(std::min(Tokens.size(), BraceDepths.size()));
    const TDepthList owners = BuildDirectOwners(ParsedFile, BraceDepths);
    TTerminatorFinder terminators(Tokens, Matches);
    TMarkWalk walk(Marks, count);
    std::int32_t i = 0;
    while ((i = walk.Next(i)) < count) {
        const TQNCppToken& nameToken = Tokens[i];
        if (!IsIdentifier(nameToken) || i + 1 >= count || !Is(Tokens[i + 1], u'(') ||
            TQNCppParser::IsControlKeyword(Tokens.Text(nameToken))) {
            ++i;
            continue;
        }
        const std::int32_t close = Matches[std::size_t(i + 1)];
        if (close < 0) {
            ++i;
            continue;
        }
        const std::int32_t terminator = terminators.Find(close);
        if (terminator < 0) {
            i = close + 1;
            continue;
        }

        // Owner: A::F, an out-of-class destructor A::~A, or the class whose body holds F.
        std::int32_t ownerToken = -1;
        if (i >= 2 && Is(Tokens[i - 1], cocScope) && IsIdentifier(Tokens[i - 2]))
            ownerToken = i - 2;
        else if (i >= 3 && Is(Tokens[i - 1], u'~') && Is(Tokens[i - 2], cocScope) && IsIdentifier(Tokens[i - 3]))
            ownerToken = i - 3;
        const TQNCppClassInfo* ownerClass = nullptr;
        QStringView ownerName; // views the token or the class record, which outlive it
        if (ownerToken >= 0) {
            ownerName = Tokens.Text(ownerToken);
        } else if (owners[std::size_t(i)] >= 0) {
            ownerClass = ParsedFile.Classes[std::size_t(owners[std::size_t(i)])].get();
            ownerName = ownerClass->Name;
        }
        const bool bDeclaration = ownerToken >= 0 ||
                                  (ownerClass && TQNCppParser::HasDeclarationPrefix(Tokens, i, ownerClass->Name)) ||
                                  (!ownerClass && BraceDepths[std::size_t(i)] == 0 &&
                                   TQNCppParser::HasDeclarationPrefix(Tokens, i, QStringView()));
        if (!bDeclaration) {
            i = close + 1;
            continue;
        }
        const bool bDefinition = Is(Tokens[terminator], u'{');
        const std::int32_t bodyClose = bDefinition ? Matches[std::size_t(terminator)] : -1;
        if (bDefinition && bodyClose < 0) {
            i = terminator + 1;
            continue;
        }

        const std::int32_t start = TQNCppParser::FindDeclarationStart(Tokens, i - 1);
        const std::int32_t typeEnd = ownerToken >= 0 ? ownerToken - 1 : i - 1;
        auto symbol = std::make_unique<TQNCppSymbol>();
        symbol->Kind = ownerName.isEmpty() ? cskFunction : cskMethod;
        SetSymbolName(*symbol, Tokens.Text(nameToken), Names);
        if (ownerClass) {
            if (const TTextCache::TEntry* owner = Names.ClassName(ParsedFile, std::size_t(owners[std::size_t(i)]))) {
                Names.SetKeyed(*owner, symbol->OwnerName, symbol->NormalizedOwnerName);
            } else {
                symbol->OwnerName = ownerClass->Name;
                symbol->NormalizedOwnerName = ownerClass->NormalizedName;
            }
        } else if (ownerToken >= 0) {
            Names.SetKeyed(Names.Get(Tokens.Text(std::size_t(ownerToken))), symbol->OwnerName,
                           symbol->NormalizedOwnerName);
        }
        symbol->SourceFileName = Names.FileName(ParsedFile);
        symbol->Line = nameToken.Line;
        symbol->Column = nameToken.Column;
        symbol->ParameterCount = TQNCppParser::CountParameters(Tokens, i + 1, close);
        symbol->ParameterTypeNames.reserve(symbol->ParameterCount);
        ParseParameterTypesWith(Tokens, i + 1, close, Names, symbol->ParameterTypeNames);
        symbol->DeclarationText = Names.SourceLine(nameToken.Line);
        symbol->bIsDefinition = bDefinition;
        symbol->bIsStatic = TQNCppParser::DeclarationIsStatic(Tokens, start, i - 1);
        symbol->bReadOnly = true;
        // Constructors and destructors have no return type.
        if (ownerName.isEmpty() || !QNCppClassNamesMatch(Tokens.Text(nameToken), ownerName)) {
            TTypeRead type;
            ReadType(Tokens, start, typeEnd, Names, type);
            SetType(Names, type, symbol->TypeInfo);
        }
        if (bDefinition) {
            symbol->BodyStartLine = Tokens[terminator].Line;
            symbol->BodyEndLine = Tokens[bodyClose].Line;
        }
        ParsedFile.Symbols.push_back(std::move(symbol));
        // Nothing inside a recognised body is looked at.
        i = (bDefinition ? bodyClose : terminator) + 1;
    }
}

} // namespace

const TQNCppClassInfo* TQNCppParser::FindDirectOwnerClass(const TQNCppParsedFile& ParsedFile,
                                                          const std::vector<std::int32_t>& BraceDepths,
                                                          std::int32_t TokenIndex)
{
    if (TokenIndex < 0 || std::size_t(TokenIndex) >= BraceDepths.size())
        return nullptr;
    const std::int32_t depth = BraceDepths[std::size_t(TokenIndex)];
    const TQNCppClassInfo* best = nullptr;
    for (const auto& info : ParsedFile.Classes) {
        if (info->OpenTokenIndex < TokenIndex && TokenIndex < info->CloseTokenIndex && info->BodyDepth == depth &&
            (!best || info->CloseTokenIndex - info->OpenTokenIndex < best->CloseTokenIndex - best->OpenTokenIndex))
            best = info.get();
    }
    return best;
}

bool TQNCppParser::IsControlKeyword(QStringView Name)
{
    return ControlWords().Contains(Name);
}

bool TQNCppParser::HasDeclarationPrefix(const TQNCppTokenList& Tokens, std::int32_t NameIndex,
                                        QStringView OwnerClassName)
{
    if (NameIndex < 0 || std::size_t(NameIndex) >= Tokens.size())
        return false;
    if (!OwnerClassName.isEmpty() && QNCppTextEqualsIgnoreCase(Tokens.Text(std::size_t(NameIndex)), OwnerClassName))
        return true;
    for (std::int32_t i = NameIndex - 1; i >= 0; --i) {
        const TQNCppToken& token = Tokens[std::size_t(i)];
        if (IsStatementStop(token))
            break;
        if (IsIdentifier(token) && !NonDeclarationPrefixWords().Contains(Tokens.Text(token)))
            return true;
    }
    return false;
}

std::int32_t TQNCppParser::FindFunctionTerminator(const TQNCppTokenList& Tokens, std::int32_t CloseParenthesisIndex)
{
    if (CloseParenthesisIndex < 0 || std::size_t(CloseParenthesisIndex) >= Tokens.size())
        return -1;
    const TDepthList matches = BuildMatches(Tokens);
    return TTerminatorFinder(Tokens, matches).Find(CloseParenthesisIndex);
}

std::int32_t TQNCppParser::CountParameters(const TQNCppTokenList& Tokens, std::int32_t OpenParenthesisIndex,
                                           std::int32_t CloseParenthesisIndex)
{
    if (OpenParenthesisIndex < 0 || CloseParenthesisIndex > std::int32_t(Tokens.size()) ||
        CloseParenthesisIndex - OpenParenthesisIndex <= 1)
        return 0;
    if (CloseParenthesisIndex - OpenParenthesisIndex == 2 &&
        IsWord(Tokens, Tokens[std::size_t(OpenParenthesisIndex + 1)], QLatin1StringView("void")))
        return 0;
    std::int32_t parameters = 0;
    bool bPending = false;
    TBracketDepths depths;
    for (std::int32_t i = OpenParenthesisIndex + 1; i < CloseParenthesisIndex; ++i) {
        const TQNCppToken& token = Tokens[std::size_t(i)];
        if (depths.Step(token))
            continue;
        if (depths.AtZero() && Is(token, u',')) {
            ++parameters;
            bPending = false;
        } else {
            bPending = true;
        }
    }
    return parameters + (bPending ? 1 : 0);
}

void TQNCppParser::ParseParameterTypes(const TQNCppTokenList& Tokens, std::int32_t OpenParenthesisIndex,
                                       std::int32_t CloseParenthesisIndex, QStringList& ParameterTypeNames)
{
    const TQNCppSourceLines noLines;
    TTextCache names(noLines);
    ParseParameterTypesWith(Tokens, OpenParenthesisIndex, CloseParenthesisIndex, names, ParameterTypeNames);
}

QString TQNCppParser::GetSourceLine(const TQNCppSourceLines& Lines, std::int32_t LineNumber)
{
    if (LineNumber < 1 || std::size_t(LineNumber) > Lines.size())
        return QString();
    return QNCppTrimmedText(Lines[std::size_t(LineNumber - 1)]);
}

std::int32_t TQNCppParser::FindDeclarationStart(const TQNCppTokenList& Tokens, std::int32_t BeforeIndex)
{
    if (BeforeIndex >= std::int32_t(Tokens.size()))
        BeforeIndex = std::int32_t(Tokens.size()) - 1;
    for (std::int32_t i = BeforeIndex; i >= 0; --i) {
        const TQNCppToken& token = Tokens[std::size_t(i)];
        if (IsStatementStop(token) || Is(token, u':'))
            return i + 1;
    }
    return 0;
}

bool TQNCppParser::DeclarationIsStatic(const TQNCppTokenList& Tokens, std::int32_t StartIndex, std::int32_t EndIndex)
{
    for (std::int32_t i = std::max(0, StartIndex); i <= EndIndex && std::size_t(i) < Tokens.size(); ++i) {
        if (QNCppTextEqualsIgnoreCase(Tokens.Text(std::size_t(i)), QLatin1StringView("static")))
            return true;
    }
    return false;
}
