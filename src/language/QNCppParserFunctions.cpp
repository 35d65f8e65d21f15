/*
 * Finds function and method declarations and definitions in a token list and records each as a
 * symbol, with helpers that map tokens to their direct owner class, read parameter type names and
 * find where a function head ends. ParseFunctionsWith reads ParsedFile.Classes through
 * BuildDirectOwners, so the class pass must have filled it first, as Parse does. Each candidate is
 * an identifier followed by "(". Its parentheses are closed through the shared Matches.
 * TTerminatorFinder then finds the "{" or ";" ending the head, and the owner and a declaration
 * prefix are checked before a symbol is built. The public TQNCppParser methods make their own
 * matches or name cache and call the same helpers that Parse uses.
 */
#include "QNCppParserPrivate.h"

using namespace QNCppParserDetail;

namespace {

// The parser's word tables (lower case; matched with ASCII letters folded).
const TQNCppWordTable& ControlWords()
{
    // A name from this table followed by "(" is a statement, cast or class macro, never a function
    // name, so "if (" and "sizeof(" are skipped.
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
    // HasDeclarationPrefix looks past these words, so "virtual Run(" alone is no declaration,
    // while "virtual void Run(" is one because of "void".
    static const TQNCppWordTable words{"public", "private", "protected", "virtual",
                                       "inline", "static",  "friend",    "explicit"};
    return words;
}

// Words that may stand between ")" and the head's terminator: in "void F() const override {" Find
// steps over both words and returns the "{".
const TQNCppWordTable& AfterParameterListWords()
{
    static const TQNCppWordTable words{"const", "volatile", "override", "final", "noexcept"};
    return words;
}

// For every token, the index in Classes of its direct owner class, else -1. Same answer as
// FindDirectOwnerClass, computed once: a token qualifies for at most one brace pair, and
// classes sharing one brace pair keep the earliest (the tie rule).
TDepthList BuildDirectOwners(const TQNCppParsedFile& File, const TDepthList& Depths)
{
    // Each class claims only the tokens at its BodyDepth inside its braces, so tokens in a method
    // body or a nested class body stay with that deeper owner. With class A over tokens 10..50 at
    // depth 1 and B over 20..30 at depth 2, token 25 goes to B and token 35 goes to A.
    TDepthList owners(Depths.size(), -1);
    std::int32_t previousOpen = -1;
    for (std::size_t c = 0; c < File.Classes.size(); ++c) {
        const TQNCppClassInfo& info = *File.Classes[c];
        // Records with no usable brace range are skipped. So is a record on the same "{" as the
        // one just taken, which keeps the earliest of adjacent records sharing a brace pair.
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
                // On an overlap at the same depth the shorter span wins, giving the innermost
                // class; an equal span keeps the earlier class, as in FindDirectOwnerClass.
                if (info.CloseTokenIndex - info.OpenTokenIndex < other.CloseTokenIndex - other.OpenTokenIndex)
                    owners[std::size_t(i)] = std::int32_t(c);
            }
        }
    }
    return owners;
}

// One parameter: its base type name, or "" when none can be read; nothing for an empty or
// "void" segment.
void AddParameterSegment(const TQNCppTokenList& Tokens, std::int32_t Start, std::int32_t End, TTextCache& Cache,
                         QStringList& Names)
{
    // An empty segment or a lone "void", as in "(void)", adds no entry, which agrees with
    // CountParameters returning 0 there.
    if (End < Start || (Start == End && IsWord(Tokens, Tokens[Start], QLatin1StringView("void"))))
        return;
    End = CutAtAssignment(Tokens, Start, End);
    // With two or more plain words the last one is the parameter's own name.
    std::int32_t words = 0;
    std::int32_t lastWord = -1;
    TBracketDepths depths;
    // Words inside angle brackets are not counted, so "TList<int> Items" counts TList and Items.
    // The depth is stepped after the check, so the word before "<" still counts.
    for (std::int32_t i = Start; i <= End; ++i) {
        if (depths.Angle == 0 && IsIdentifier(Tokens[i]) && !QNCppIsDeclarationModifier(Tokens.Text(i))) {
            ++words;
            lastWord = i;
        }
        depths.Step(Tokens[i]);
    }
    // For "int Count" there are two words, so typeEnd stops before Count and only "int" is read as
    // the type; a single word such as "int" keeps the whole segment.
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
    // When no type name is found an empty entry still goes in, keeping one entry per non-empty
    // segment.
    Names.append(QString());
}

void ParseParameterTypesWith(const TQNCppTokenList& Tokens, std::int32_t Open, std::int32_t Close, TTextCache& Cache,
                             QStringList& ParameterTypeNames)
{
    ParameterTypeNames.clear();
    // Nothing between the parentheses, as in "()", leaves the list empty.
    if (Open < 0 || Close > std::int32_t(Tokens.size()) || Close - Open <= 1)
        return;
    ForEachSegment(Tokens, Open + 1, Close - 1, [&](std::int32_t Start, std::int32_t End) {
        AddParameterSegment(Tokens, Start, End, Cache, ParameterTypeNames);
    });
}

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
        // Only qualifier words, "throw(...)", "=" or ":" may come between ")" and the terminator;
        // anything else makes the head unusable.
        std::int32_t i = CloseParenthesisIndex + 1;
        while (i < count) {
            const TQNCppToken& token = mTokens[std::size_t(i)];
            if (Is(token, u'{') || Is(token, u';'))
                return i;
            if (Is(token, u'=')) {
                // Pure, defaulted or deleted: the first ";", unless a "{" comes first.
                const std::int32_t stop = AfterAssignment(i + 1);
                // For "F() = 0;" the scan after "=" meets ";" and returns it; if a "{" comes first
                // the head gets -1.
                return stop >= 0 && Is(mTokens[std::size_t(stop)], u';') ? stop : -1;
            }
            if (Is(token, u':'))
                return AfterInitializers(i + 1); // a constructor's initializer list
            if (!IsIdentifier(token))
                return -1;
            if (IsWord(mTokens, token, QLatin1StringView("throw")) && i + 1 < count &&
                Is(mTokens[std::size_t(i + 1)], u'(')) {
                // The exception list is jumped through its matching ")"; an unmatched one gives
                // -1.
                i = mMatches[std::size_t(i + 1)];
                if (i < 0)
                    return -1;
                ++i;
                continue;
            }
            // Any other word, such as a macro name after the parameters, ends the search with -1.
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
        // Until the table exists, up to 256 tokens are scanned directly. Once built, the table
        // answers every later call of this finder.
        if (mStops.empty()) {
            for (std::int32_t k = From; k < count && k < From + DirectScanLimit; ++k) {
                if (Is(mTokens[std::size_t(k)], u';') || Is(mTokens[std::size_t(k)], u'{'))
                    return k;
            }
            // The direct scan reached the end of the tokens, so no stop exists and no table is
            // needed.
            if (From + DirectScanLimit >= count)
                return -1;
            mStops.assign(std::size_t(count) + 1, -1);
            // Built backwards, each entry holds the nearest ";" or "{" at or after its index. The
            // extra entry at count holds -1, so From equal to count, which can happen after a "="
            // at the last token, reads -1.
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
            // A parenthesised group counts as one step: k jumps to its ")" and the loop's
            // increment moves past it.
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
            // The walk ran off the end, so there is no "{" to find and no table is built.
            if (k >= count)
                return -1;
            mInitializerEnds.assign(std::size_t(count) + 1, -1);
            // Built backwards, so a "(" takes the entry just after its matching ")". That entry is
            // already filled because a match always lies after its opening.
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

    // Only references are held: the finder must not outlive the tokens and matches it was built
    // with.
    const TQNCppTokenList& mTokens;
    const TDepthList& mMatches;
    TDepthList mStops;
    TDepthList mInitializerEnds;
};

} // namespace

void TQNCppParser::ParseFunctions(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                                  const TQNCppSourceLines& Lines, TQNCppParsedFile& ParsedFile)
{
    TTextCache names(Lines);
    // Builds the bracket matches on every call and passes no marks, so candidates are not drawn
    // from a CallNames list.
    ParseFunctionsWith(Tokens, BraceDepths, BuildMatches(Tokens), nullptr, names, ParsedFile);
}

namespace QNCppParserDetail {

void ParseFunctionsWith(const TQNCppTokenList& Tokens, const TDepthList& BraceDepths, const TDepthList& Matches,
                        const TDepthList* Marks, TTextCache& Names, TQNCppParsedFile& ParsedFile)
{
    // The shorter of the two lists bounds the walk, so a BraceDepths of the wrong length never
    // gets indexed past its end.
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
        // An unmatched "(" skips just its name token.
        if (close < 0) {
            ++i;
            continue;
        }
        const std::int32_t terminator = terminators.Find(close);
        if (terminator < 0) {
            // A head with no terminator, such as "MACRO(x)" followed by "class", resumes after ")"
            // so words inside the parentheses are not tried as names.
            i = close + 1;
            continue;
        }

        // Owner: A::F, an out-of-class destructor A::~A, or the class whose body holds F.
        std::int32_t ownerToken = -1;
        // Only one qualifier level is read: "A::F(" takes A at i-2, and "A::~A(" takes A at i-3.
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
        // A qualified name always counts as a declaration. Inside a class body the name needs
        // HasDeclarationPrefix with that class. Outside any class it must be at brace depth 0 with
        // a prefix word, so at file scope "int Main(" is taken and "Run();" is not.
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
        // A "{" with no matching "}" cannot bound a body, so the walk moves past it.
        if (bDefinition && bodyClose < 0) {
            i = terminator + 1;
            continue;
        }

        const std::int32_t start = TQNCppParser::FindDeclarationStart(Tokens, i - 1);
        // The return type ends before the qualifier, so "int A::F()" reads only "int".
        const std::int32_t typeEnd = ownerToken >= 0 ? ownerToken - 1 : i - 1;
        auto symbol = std::make_unique<TQNCppSymbol>();
        symbol->Kind = ownerName.isEmpty() ? cskFunction : cskMethod;
        SetSymbolName(*symbol, Tokens.Text(nameToken), Names);
        if (ownerClass) {
            // The owner's cached shared name is preferred; without it the class record's strings
            // are copied.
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
        // Only the line holding the name is kept, not a head spread over several lines.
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

} // namespace QNCppParserDetail

// Same answer as BuildDirectOwners for one token, by a scan over every class record. The strict
// "<" keeps the earliest class among equal spans.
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
    // A name equal to the owner class, ignoring case, is its constructor and counts with no word
    // before it.
    if (!OwnerClassName.isEmpty() && QNCppTextEqualsIgnoreCase(Tokens.Text(std::size_t(NameIndex)), OwnerClassName))
        return true;
    // Walks back to the previous statement stop; any word not in the non-declaration table, such
    // as a return type, makes it a declaration.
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
    // Builds matches for the whole token list on every call; ParseFunctionsWith shares one finder
    // and one match list instead.
    const TDepthList matches = BuildMatches(Tokens);
    return TTerminatorFinder(Tokens, matches).Find(CloseParenthesisIndex);
}

std::int32_t TQNCppParser::CountParameters(const TQNCppTokenList& Tokens, std::int32_t OpenParenthesisIndex,
                                           std::int32_t CloseParenthesisIndex)
{
    if (OpenParenthesisIndex < 0 || CloseParenthesisIndex > std::int32_t(Tokens.size()) ||
        CloseParenthesisIndex - OpenParenthesisIndex <= 1)
        return 0;
    // "(void)" counts as no parameters.
    if (CloseParenthesisIndex - OpenParenthesisIndex == 2 &&
        IsWord(Tokens, Tokens[std::size_t(OpenParenthesisIndex + 1)], QLatin1StringView("void")))
        return 0;
    std::int32_t parameters = 0;
    bool bPending = false;
    TBracketDepths depths;
    // Commas count only when depths.AtZero() holds. bPending records tokens seen since the last
    // counted comma, so "(int a, int b)" gives 1 + 1 = 2, and "(int a,)" gives 1.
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
    // No lines are given, so the cache is built over an empty line list and is used for this one
    // call.
    const TQNCppSourceLines noLines;
    TTextCache names(noLines);
    ParseParameterTypesWith(Tokens, OpenParenthesisIndex, CloseParenthesisIndex, names, ParameterTypeNames);
}

std::int32_t TQNCppParser::FindDeclarationStart(const TQNCppTokenList& Tokens, std::int32_t BeforeIndex)
{
    // A BeforeIndex past the end starts from the last token. A negative one, as for a name at
    // token 0, returns 0 without a scan.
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
    // Both ends are inclusive, a negative start begins at 0, and "static" is matched ignoring
    // case.
    for (std::int32_t i = std::max(0, StartIndex); i <= EndIndex && std::size_t(i) < Tokens.size(); ++i) {
        if (QNCppTextEqualsIgnoreCase(Tokens.Text(std::size_t(i)), QLatin1StringView("static")))
            return true;
    }
    return false;
}
