#pragma once
// Private to the C++ parser's own sources (QNCppParser*.cpp): the token tests, the text
// cache, the type reads and the bracket and mark walks the passes share, and the passes
// themselves for the driver. Helpers stay inline here since the passes call them per token.
// No other unit includes it.

#include "QNCppParser.h"

#include "QNCppTextBlocks.h"
#include "QNTextPool.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace QNCppParserDetail {

using TDepthList = std::vector<std::int32_t>;

// C: a one-character ASCII symbol or a TQNCppOperatorCode.
inline bool Is(const TQNCppToken& Token, char16_t C)
{
    return Token.Code == C;
}

inline bool IsIdentifier(const TQNCppToken& Token)
{
    return Token.Kind == ctkIdentifier;
}

inline bool IsWord(const TQNCppTokenList& Tokens, const TQNCppToken& Token, QLatin1StringView Word)
{
    return Token.Kind == ctkIdentifier && Token.Length() == Word.size() &&
           QNCppTextEqualsIgnoreCase(Tokens.Text(Token), Word);
}

inline bool IsStatementStop(const TQNCppToken& Token)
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
inline bool ReadType(const TQNCppTokenList& Tokens, std::int32_t Start, std::int32_t End, TTextCache& Names,
                     TTypeRead& Read)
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
inline void SetType(TTextCache& Names, const TTypeRead& Read, TQNCppTypeInfo& Type)
{
    if (Read.Name)
        Names.SetKeyed(*Read.Name, Type.TypeName, Type.NormalizedTypeName);
    if (Read.Element)
        Names.SetKeyed(*Read.Element, Type.ElementTypeName, Type.NormalizedElementTypeName);
    Type.PointerDepth = Read.PointerDepth;
    Type.ElementPointerDepth = Read.ElementPointerDepth;
}

inline void SetSymbolName(TQNCppSymbol& Symbol, QStringView Text, TTextCache& Names)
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

// For every "(" and "{", the index of its matching ")" or "}" (else -1).
TDepthList BuildMatches(const TQNCppTokenList& Tokens);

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

// The end (inclusive) of a segment cut before its first "=" at bracket depth 0.
inline std::int32_t CutAtAssignment(const TQNCppTokenList& Tokens, std::int32_t Start, std::int32_t End)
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

} // namespace QNCppParserDetail
