#include "QNCppParser.h"

#include <QDir>

#include <limits>

namespace {

using TDepthList = std::vector<std::int32_t>;

bool Is(const TQNCppToken& Token, char16_t C)
{
    return Token.Text.size() == 1 && Token.Text[0].unicode() == C;
}

bool Is(const TQNCppToken& Token, char16_t A, char16_t B)
{
    return Token.Text.size() == 2 && Token.Text[0].unicode() == A && Token.Text[1].unicode() == B;
}

bool IsIdentifier(const TQNCppToken& Token)
{
    return Token.Kind == ctkIdentifier;
}

bool IsWord(const TQNCppToken& Token, QLatin1StringView Word)
{
    return Token.Kind == ctkIdentifier && QNCppTextEqualsIgnoreCase(Token.Text, Word);
}

bool IsOneOf(QStringView Text, std::initializer_list<QLatin1StringView> Words)
{
    for (const QLatin1StringView word : Words) {
        if (QNCppTextEqualsIgnoreCase(Text, word))
            return true;
    }
    return false;
}

bool IsStatementStop(const TQNCppToken& Token)
{
    return Is(Token, u';') || Is(Token, u'{') || Is(Token, u'}');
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
        if (Token.Text.size() == 1) {
            switch (Token.Text[0].unicode()) {
            case u'<': ++Angle; return true;
            case u'(': ++Paren; return true;
            case u'[': ++Square; return true;
            case u'>': if (Angle > 0) --Angle; return true;
            case u')': if (Paren > 0) --Paren; return true;
            case u']': if (Square > 0) --Square; return true;
            default: return false;
            }
        }
        if (Angle > 0 && Is(Token, u'>', u'>')) {
            Angle = std::max(0, Angle - 2);
            return true;
        }
        return false;
    }

    bool AtZero() const { return Angle == 0 && Paren == 0 && Square == 0; }
};

// For every opening token, the index of its matching closing token (else -1): one linear
// pass, equal to a forward search from each opening, so unbalanced text never costs a scan
// to the end per candidate.
TDepthList BuildMatches(const TQNCppTokenList& Tokens, char16_t Open, char16_t Close)
{
    TDepthList matches(Tokens.size(), -1);
    std::vector<std::int32_t> stack;
    for (std::size_t i = 0; i < Tokens.size(); ++i) {
        if (Is(Tokens[i], Open)) {
            stack.push_back(std::int32_t(i));
        } else if (Is(Tokens[i], Close) && !stack.empty()) {
            matches[std::size_t(stack.back())] = std::int32_t(i);
            stack.pop_back();
        }
    }
    return matches;
}

// For every token, the index in Classes of its direct owner class, else -1. Same answer as
// FindDirectOwnerClass, computed once: a token qualifies for at most one brace pair, and
// classes sharing one brace pair keep the earliest (the tie rule).
TDepthList BuildDirectOwners(const TQNCppParsedFile& File, const TDepthList& Depths)
{
    TDepthList owners(Depths.size(), -1);
    std::int32_t previousOpen = -1;
    for (std::size_t c = 0; c < File.Classes.size(); ++c) {
        const TQNCppClassInfo& info = *File.Classes[c];
        if (info.OpenTokenIndex < 0 || info.CloseTokenIndex <= info.OpenTokenIndex
            || std::size_t(info.CloseTokenIndex) > Depths.size() || info.OpenTokenIndex == previousOpen)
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

// Splits [Start, End] at commas standing at bracket depth 0 of the whole run. A segment may
// be empty (end before start).
std::vector<std::pair<std::int32_t, std::int32_t>> SplitSegments(const TQNCppTokenList& Tokens, std::int32_t Start,
                                                                std::int32_t End)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> segments;
    TBracketDepths depths;
    std::int32_t segmentStart = Start;
    for (std::int32_t i = Start; i <= End; ++i) {
        if (depths.AtZero() && Is(Tokens[i], u',')) {
            segments.emplace_back(segmentStart, i - 1);
            segmentStart = i + 1;
            continue;
        }
        depths.Step(Tokens[i]);
    }
    segments.emplace_back(segmentStart, End);
    return segments;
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
    const std::int32_t open = QNCppFindMatchingBackward(Tokens, End, u"[", u"]");
    if (open < Start)
        return End;
    bIsArray = true;
    return open - 1;
}

// What one statement of variables shares between its declarators.
struct TStatementState {
    TQNCppTypeInfo BaseType;
    bool bHasBaseType = false;
};

// The variable of one declarator [Start, End], with the owner for a class field. The rules
// for globals and fields differ only in the trailing decorators, the bit-field width and
// whether "(" is tested before or after the array suffix.
void ParseVariableSegment(const TQNCppTokenList& Tokens, const TQNCppSourceLines& Lines, TQNCppParsedFile& File,
                          std::int32_t Start, std::int32_t End, TStatementState& Statement,
                          const TQNCppClassInfo* Owner)
{
    if (End < Start)
        return;
    End = CutAtAssignment(Tokens, Start, End);
    if (Owner) {
        // GCC_PACK(4), __declspec(...) and the like trail the declarator.
        while (End >= Start && Is(Tokens[End], u')')) {
            const std::int32_t open = QNCppFindMatchingBackward(Tokens, End, u"(", u")");
            if (open <= Start || !IsIdentifier(Tokens[open - 1])
                || !IsOneOf(Tokens[open - 1].Text, {QLatin1StringView("gcc_pack"), QLatin1StringView("__attribute__"),
                                                    QLatin1StringView("__declspec"), QLatin1StringView("alignas")}))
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

    TQNCppTypeInfo type;
    if (!Statement.bHasBaseType) {
        if (!QNCppExtractTypeInfo(Tokens, Start, name - 1, type))
            return;
        Statement.BaseType = type;
        Statement.bHasBaseType = true;
    } else {
        type = Statement.BaseType;
    }
    type.bIsArray = bIsArray;

    const TQNCppToken& token = Tokens[name];
    auto symbol = std::make_unique<TQNCppSymbol>();
    symbol->Kind = cskField;
    symbol->SetName(token.Text);
    if (Owner)
        symbol->SetOwnerName(Owner->Name);
    symbol->SourceFileName = File.SourceFileName;
    symbol->Line = token.Line;
    symbol->Column = token.Column;
    symbol->DeclarationText = TQNCppParser::GetSourceLine(Lines, token.Line);
    symbol->TypeInfo = type;
    symbol->bReadOnly = true;
    File.Symbols.push_back(std::move(symbol));
}

void ParseVariableStatement(const TQNCppTokenList& Tokens, const TQNCppSourceLines& Lines, TQNCppParsedFile& File,
                            std::int32_t Start, std::int32_t End, const TQNCppClassInfo* Owner)
{
    TStatementState statement;
    for (const auto& [segmentStart, segmentEnd] : SplitSegments(Tokens, Start, End))
        ParseVariableSegment(Tokens, Lines, File, segmentStart, segmentEnd, statement, Owner);
}

// The first statement word that keeps a file-level statement from declaring variables.
bool DeclarationMustBeSkipped(const TQNCppToken& FirstToken)
{
    return IsIdentifier(FirstToken)
        && IsOneOf(FirstToken.Text,
                   {QLatin1StringView("typedef"), QLatin1StringView("using"), QLatin1StringView("class"),
                    QLatin1StringView("struct"), QLatin1StringView("enum"), QLatin1StringView("namespace"),
                    QLatin1StringView("template"), QLatin1StringView("return"), QLatin1StringView("friend")});
}

// One parameter: its base type name, or "" when none can be read; nothing for an empty or
// "void" segment.
void AddParameterSegment(const TQNCppTokenList& Tokens, std::int32_t Start, std::int32_t End, QStringList& Names)
{
    if (End < Start || (Start == End && IsWord(Tokens[Start], QLatin1StringView("void"))))
        return;
    End = CutAtAssignment(Tokens, Start, End);
    // With two or more plain words the last one is the parameter's own name.
    std::int32_t words = 0;
    std::int32_t lastWord = -1;
    TBracketDepths depths;
    for (std::int32_t i = Start; i <= End; ++i) {
        if (depths.Angle == 0 && IsIdentifier(Tokens[i]) && !QNCppIsDeclarationModifier(Tokens[i].Text)) {
            ++words;
            lastWord = i;
        }
        depths.Step(Tokens[i]);
    }
    const std::int32_t typeEnd = words >= 2 ? lastWord - 1 : End;
    TQNCppTypeInfo type;
    Names.append(QNCppExtractTypeInfo(Tokens, Start, typeEnd, type) ? type.TypeName : QString());
}

} // namespace

std::unique_ptr<TQNCppParsedFile> TQNCppParser::Parse(const QString& AFileName, const QString& SourceText)
{
    auto file = std::make_unique<TQNCppParsedFile>();
    file->SourceFileName = AFileName.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(AFileName));

    TQNCppTokenList tokens;
    TQNCppLexer::TokenizeBorrowed(SourceText, &tokens);
    TQNCppSourceLines lines;
    SplitSourceLines(SourceText, lines);
    TDepthList depths;
    BuildBraceDepths(tokens, depths);

    ParseNativeRegistrations(tokens, *file);
    ParseTypeAliases(tokens, *file);
    ParseClasses(tokens, depths, *file);
    ParseGlobalVariables(tokens, depths, lines, *file);
    ParseFields(tokens, depths, lines, *file);
    ParseFunctions(tokens, depths, lines, *file);
    return file;
}

bool TQNCppParser::TokenIs(const TQNCppTokenList& Tokens, std::int32_t Index, QStringView Text)
{
    return Index >= 0 && std::size_t(Index) < Tokens.size() && Tokens[std::size_t(Index)].Text == Text;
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
        const QString& text = Tokens[i].Text;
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
    const QStringView text(SourceText);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        Lines.push_back(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1].unicode() == u'\n')
            ++i;
        start = i + 1;
    }
    Lines.push_back(text.sliced(start));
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
    const TDepthList parens = BuildMatches(Tokens, u'(', u')');
    const std::int32_t count = std::int32_t(Tokens.size());
    std::int32_t i = 0;
    while (i < count) {
        if (!IsWord(Tokens[i], QLatin1StringView("IMPLEMENT_FUNCTION")) || !TokenIs(Tokens, i + 1, u"(")) {
            ++i;
            continue;
        }
        const std::int32_t open = i + 1;
        const std::int32_t close = parens[std::size_t(open)];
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
        if (owner < 0 || exec < 0 || indexToken.Kind != ctkNumber || !TryParseIntegerLiteral(indexToken.Text, nativeIndex))
            continue;
        auto registration = std::make_unique<TQNCppNativeRegistration>();
        registration->NativeIndex = nativeIndex;
        registration->SetOwnerName(Tokens[owner].Text);
        registration->SetExecName(Tokens[exec].Text);
        registration->SourceFileName = ParsedFile.SourceFileName;
        registration->Line = Tokens[exec].Line;
        registration->Column = Tokens[exec].Column;
        ParsedFile.NativeRegistrations.push_back(std::move(registration));
    }
}

void TQNCppParser::ParseTypeAliases(const TQNCppTokenList& Tokens, TQNCppParsedFile& ParsedFile)
{
    const std::int32_t count = std::int32_t(Tokens.size());
    std::int32_t i = 0;
    while (i < count) {
        if (!IsWord(Tokens[i], QLatin1StringView("typedef"))) {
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
                ParsedFile.TypeAliases.insert(QNCppNormalizeIdentifier(Tokens[alias].Text), type.TypeName);
        }
        i = semicolon + 1;
    }
}

void TQNCppParser::ParseClasses(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                                TQNCppParsedFile& ParsedFile)
{
    const TDepthList braces = BuildMatches(Tokens, u'{', u'}');
    const std::int32_t count = std::int32_t(Tokens.size());
    std::int32_t parenDepth = 0;
    for (std::int32_t i = 0; i < count; ++i) {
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
        if (parenDepth != 0 || !(IsWord(keyword, QLatin1StringView("class")) || IsWord(keyword, QLatin1StringView("struct"))))
            continue;
        // "class T" in a template parameter list.
        if (i > 0 && (Is(Tokens[i - 1], u'<') || Is(Tokens[i - 1], u',')))
            continue;

        std::int32_t name = -1;
        std::int32_t colon = -1;
        std::int32_t open = -1;
        for (std::int32_t k = i + 1; k < count; ++k) {
            const TQNCppToken& token = Tokens[k];
            if (Is(token, u';'))
                break;
            if (Is(token, u'{')) {
                open = k;
                break;
            }
            if (Is(token, u':'))
                colon = k;
            else if (colon < 0 && IsIdentifier(token))
                name = k;
        }
        if (name < 0 || open < 0)
            continue;
        const std::int32_t close = braces[std::size_t(open)];
        if (close < 0)
            continue;

        auto info = std::make_unique<TQNCppClassInfo>();
        info->SetName(Tokens[name].Text);
        if (colon >= 0) {
            for (std::int32_t k = colon + 1; k < open; ++k) {
                if (IsIdentifier(Tokens[k])
                    && !IsOneOf(Tokens[k].Text, {QLatin1StringView("public"), QLatin1StringView("private"),
                                                 QLatin1StringView("protected"), QLatin1StringView("virtual")})) {
                    info->SetParentName(Tokens[k].Text);
                    break;
                }
            }
        }
        info->OpenTokenIndex = open;
        info->CloseTokenIndex = close;
        info->BodyDepth = (std::size_t(open) < BraceDepths.size() ? BraceDepths[std::size_t(open)] : 0) + 1;
        info->StartLine = keyword.Line;
        info->EndLine = Tokens[close].Line;
        ParsedFile.Classes.push_back(std::move(info));
    }
}

void TQNCppParser::ParseGlobalVariables(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                                        const TQNCppSourceLines& Lines, TQNCppParsedFile& ParsedFile)
{
    const std::int32_t count = std::int32_t(std::min(Tokens.size(), BraceDepths.size()));
    for (std::int32_t semicolon = 0; semicolon < count; ++semicolon) {
        if (BraceDepths[std::size_t(semicolon)] != 0 || !Is(Tokens[semicolon], u';'))
            continue;
        std::int32_t start = semicolon - 1;
        while (start >= 0 && !IsStatementStop(Tokens[start]))
            --start;
        ++start;
        if (start >= semicolon || DeclarationMustBeSkipped(Tokens[start]))
            continue;
        ParseVariableStatement(Tokens, Lines, ParsedFile, start, semicolon - 1, nullptr);
    }
}

void TQNCppParser::ParseFields(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                               const TQNCppSourceLines& Lines, TQNCppParsedFile& ParsedFile)
{
    const std::int32_t count = std::int32_t(std::min(Tokens.size(), BraceDepths.size()));
    // Fields are appended while the class list is read; the list itself does not change.
    for (const auto& classInfo : ParsedFile.Classes) {
        const TQNCppClassInfo& info = *classInfo;
        if (info.OpenTokenIndex < 0 || info.CloseTokenIndex > count)
            continue;
        for (std::int32_t semicolon = info.OpenTokenIndex + 1; semicolon < info.CloseTokenIndex; ++semicolon) {
            if (BraceDepths[std::size_t(semicolon)] != info.BodyDepth || !Is(Tokens[semicolon], u';'))
                continue;
            std::int32_t start = semicolon - 1;
            while (start > info.OpenTokenIndex) {
                const TQNCppToken& token = Tokens[start];
                if (IsStatementStop(token))
                    break;
                if (Is(token, u':') && start > 0
                    && IsOneOf(Tokens[start - 1].Text, {QLatin1StringView("public"), QLatin1StringView("private"),
                                                        QLatin1StringView("protected")}))
                    break;
                --start;
            }
            ++start;
            if (start >= semicolon)
                continue;
            const TQNCppToken& first = Tokens[start];
            if (IsIdentifier(first)
                && IsOneOf(first.Text, {QLatin1StringView("typedef"), QLatin1StringView("using"),
                                        QLatin1StringView("friend")}))
                continue;
            ParseVariableStatement(Tokens, Lines, ParsedFile, start, semicolon - 1, &info);
        }
    }
}

void TQNCppParser::ParseFunctions(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                                  const TQNCppSourceLines& Lines, TQNCppParsedFile& ParsedFile)
{
    const std::int32_t count = std::int32_t(std::min(Tokens.size(), BraceDepths.size()));
    const TDepthList parens = BuildMatches(Tokens, u'(', u')');
    const TDepthList braces = BuildMatches(Tokens, u'{', u'}');
    const TDepthList owners = BuildDirectOwners(ParsedFile, BraceDepths);
    std::int32_t i = 0;
    while (i < count) {
        const TQNCppToken& nameToken = Tokens[i];
        if (!IsIdentifier(nameToken) || IsControlKeyword(nameToken.Text) || i + 1 >= count
            || !Is(Tokens[i + 1], u'(')) {
            ++i;
            continue;
        }
        const std::int32_t close = parens[std::size_t(i + 1)];
        if (close < 0) {
            ++i;
            continue;
        }
        const std::int32_t terminator = FindFunctionTerminator(Tokens, close);
        if (terminator < 0) {
            i = close + 1;
            continue;
        }

        // Owner: A::F, an out-of-class destructor A::~A, or the class whose body holds F.
        std::int32_t ownerToken = -1;
        if (i >= 2 && Is(Tokens[i - 1], u':', u':') && IsIdentifier(Tokens[i - 2]))
            ownerToken = i - 2;
        else if (i >= 3 && Is(Tokens[i - 1], u'~') && Is(Tokens[i - 2], u':', u':') && IsIdentifier(Tokens[i - 3]))
            ownerToken = i - 3;
        const TQNCppClassInfo* ownerClass = nullptr;
        QString ownerName;
        if (ownerToken >= 0) {
            ownerName = Tokens[ownerToken].Text;
        } else if (owners[std::size_t(i)] >= 0) {
            ownerClass = ParsedFile.Classes[std::size_t(owners[std::size_t(i)])].get();
            ownerName = ownerClass->Name;
        }
        const bool bDeclaration = ownerToken >= 0
            || (ownerClass && HasDeclarationPrefix(Tokens, i, ownerClass->Name))
            || (!ownerClass && BraceDepths[std::size_t(i)] == 0 && HasDeclarationPrefix(Tokens, i, QStringView()));
        if (!bDeclaration) {
            i = close + 1;
            continue;
        }
        const bool bDefinition = Is(Tokens[terminator], u'{');
        const std::int32_t bodyClose = bDefinition ? braces[std::size_t(terminator)] : -1;
        if (bDefinition && bodyClose < 0) {
            i = terminator + 1;
            continue;
        }

        const std::int32_t start = FindDeclarationStart(Tokens, i - 1);
        const std::int32_t typeEnd = ownerToken >= 0 ? ownerToken - 1 : i - 1;
        auto symbol = std::make_unique<TQNCppSymbol>();
        symbol->Kind = ownerName.isEmpty() ? cskFunction : cskMethod;
        symbol->SetName(nameToken.Text);
        symbol->SetOwnerName(ownerName);
        symbol->SourceFileName = ParsedFile.SourceFileName;
        symbol->Line = nameToken.Line;
        symbol->Column = nameToken.Column;
        symbol->ParameterCount = CountParameters(Tokens, i + 1, close);
        ParseParameterTypes(Tokens, i + 1, close, symbol->ParameterTypeNames);
        symbol->DeclarationText = GetSourceLine(Lines, nameToken.Line);
        symbol->bIsDefinition = bDefinition;
        symbol->bIsStatic = DeclarationIsStatic(Tokens, start, i - 1);
        symbol->bReadOnly = true;
        // Constructors and destructors have no return type.
        if (ownerName.isEmpty() || !QNCppClassNamesMatch(nameToken.Text, ownerName))
            QNCppExtractTypeInfo(Tokens, start, typeEnd, symbol->TypeInfo);
        if (bDefinition) {
            symbol->BodyStartLine = Tokens[terminator].Line;
            symbol->BodyEndLine = Tokens[bodyClose].Line;
        }
        ParsedFile.Symbols.push_back(std::move(symbol));
        // Nothing inside a recognised body is looked at.
        i = (bDefinition ? bodyClose : terminator) + 1;
    }
}

const TQNCppClassInfo* TQNCppParser::FindDirectOwnerClass(const TQNCppParsedFile& ParsedFile,
                                                          const std::vector<std::int32_t>& BraceDepths,
                                                          std::int32_t TokenIndex)
{
    if (TokenIndex < 0 || std::size_t(TokenIndex) >= BraceDepths.size())
        return nullptr;
    const std::int32_t depth = BraceDepths[std::size_t(TokenIndex)];
    const TQNCppClassInfo* best = nullptr;
    for (const auto& info : ParsedFile.Classes) {
        if (info->OpenTokenIndex < TokenIndex && TokenIndex < info->CloseTokenIndex && info->BodyDepth == depth
            && (!best
                || info->CloseTokenIndex - info->OpenTokenIndex < best->CloseTokenIndex - best->OpenTokenIndex))
            best = info.get();
    }
    return best;
}

bool TQNCppParser::IsControlKeyword(QStringView Name)
{
    if (Name.size() < 2 || Name.size() > 22)
        return false;
    return IsOneOf(Name, {QLatin1StringView("if"), QLatin1StringView("for"), QLatin1StringView("while"),
                          QLatin1StringView("switch"), QLatin1StringView("catch"), QLatin1StringView("sizeof"),
                          QLatin1StringView("return"), QLatin1StringView("new"), QLatin1StringView("delete"),
                          QLatin1StringView("throw"), QLatin1StringView("static_cast"),
                          QLatin1StringView("dynamic_cast"), QLatin1StringView("reinterpret_cast"),
                          QLatin1StringView("const_cast"), QLatin1StringView("gcc_pack"),
                          QLatin1StringView("declare_class"), QLatin1StringView("no_default_constructor"),
                          QLatin1StringView("implement_class")});
}

bool TQNCppParser::HasDeclarationPrefix(const TQNCppTokenList& Tokens, std::int32_t NameIndex,
                                        QStringView OwnerClassName)
{
    if (NameIndex < 0 || std::size_t(NameIndex) >= Tokens.size())
        return false;
    if (!OwnerClassName.isEmpty() && QNCppTextEqualsIgnoreCase(Tokens[std::size_t(NameIndex)].Text, OwnerClassName))
        return true;
    for (std::int32_t i = NameIndex - 1; i >= 0; --i) {
        const TQNCppToken& token = Tokens[std::size_t(i)];
        if (IsStatementStop(token))
            break;
        if (IsIdentifier(token)
            && !IsOneOf(token.Text, {QLatin1StringView("public"), QLatin1StringView("private"),
                                     QLatin1StringView("protected"), QLatin1StringView("virtual"),
                                     QLatin1StringView("inline"), QLatin1StringView("static"),
                                     QLatin1StringView("friend"), QLatin1StringView("explicit")}))
            return true;
    }
    return false;
}

std::int32_t TQNCppParser::FindFunctionTerminator(const TQNCppTokenList& Tokens, std::int32_t CloseParenthesisIndex)
{
    const std::int32_t count = std::int32_t(Tokens.size());
    if (CloseParenthesisIndex < 0)
        return -1;
    std::int32_t i = CloseParenthesisIndex + 1;
    while (i < count) {
        const TQNCppToken& token = Tokens[std::size_t(i)];
        if (Is(token, u'{') || Is(token, u';'))
            return i;
        if (Is(token, u'=')) {
            // Pure, defaulted or deleted.
            for (std::int32_t k = i + 1; k < count; ++k) {
                if (Is(Tokens[std::size_t(k)], u';'))
                    return k;
                if (Is(Tokens[std::size_t(k)], u'{'))
                    return -1;
            }
            return -1;
        }
        if (Is(token, u':')) {
            // A constructor's initializer list.
            for (std::int32_t k = i + 1; k < count; ++k) {
                const TQNCppToken& item = Tokens[std::size_t(k)];
                if (Is(item, u'(')) {
                    k = FindMatchingToken(Tokens, k, u"(", u")");
                    if (k < 0)
                        return -1;
                } else if (Is(item, u'{')) {
                    return k;
                } else if (Is(item, u';')) {
                    return -1;
                }
            }
            return -1;
        }
        if (!IsIdentifier(token))
            return -1;
        if (IsWord(token, QLatin1StringView("throw")) && TokenIs(Tokens, i + 1, u"(")) {
            i = FindMatchingToken(Tokens, i + 1, u"(", u")");
            if (i < 0)
                return -1;
            ++i;
            continue;
        }
        if (!IsOneOf(token.Text, {QLatin1StringView("const"), QLatin1StringView("volatile"),
                                  QLatin1StringView("override"), QLatin1StringView("final"),
                                  QLatin1StringView("noexcept")}))
            return -1;
        ++i;
    }
    return -1;
}

std::int32_t TQNCppParser::CountParameters(const TQNCppTokenList& Tokens, std::int32_t OpenParenthesisIndex,
                                           std::int32_t CloseParenthesisIndex)
{
    if (OpenParenthesisIndex < 0 || CloseParenthesisIndex > std::int32_t(Tokens.size())
        || CloseParenthesisIndex - OpenParenthesisIndex <= 1)
        return 0;
    if (CloseParenthesisIndex - OpenParenthesisIndex == 2 && IsWord(Tokens[std::size_t(OpenParenthesisIndex + 1)], QLatin1StringView("void")))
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
    ParameterTypeNames.clear();
    if (OpenParenthesisIndex < 0 || CloseParenthesisIndex > std::int32_t(Tokens.size())
        || CloseParenthesisIndex - OpenParenthesisIndex <= 1)
        return;
    for (const auto& [start, end] : SplitSegments(Tokens, OpenParenthesisIndex + 1, CloseParenthesisIndex - 1))
        AddParameterSegment(Tokens, start, end, ParameterTypeNames);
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
        if (QNCppTextEqualsIgnoreCase(Tokens[std::size_t(i)].Text, QLatin1StringView("static")))
            return true;
    }
    return false;
}
