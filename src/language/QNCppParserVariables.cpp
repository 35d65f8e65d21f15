#include "QNCppParserPrivate.h"

using namespace QNCppParserDetail;

namespace {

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

} // namespace

void TQNCppParser::ParseGlobalVariables(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                                        const TQNCppSourceLines& Lines, TQNCppParsedFile& ParsedFile)
{
    TTextCache names(Lines);
    ParseGlobalVariablesWith(Tokens, BraceDepths, nullptr, names, ParsedFile);
}

namespace QNCppParserDetail {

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

} // namespace QNCppParserDetail

void TQNCppParser::ParseFields(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                               const TQNCppSourceLines& Lines, TQNCppParsedFile& ParsedFile)
{
    TTextCache names(Lines);
    ParseFieldsWith(Tokens, BraceDepths, nullptr, names, ParsedFile);
}

namespace QNCppParserDetail {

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

} // namespace QNCppParserDetail
