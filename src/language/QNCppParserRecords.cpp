/*
 * Reads three kinds of records from a token list: native registrations from
 * IMPLEMENT_FUNCTION(...) calls, simple typedef aliases, and class or struct heads with their
 * bodies. Each public TQNCppParser entry builds its own text cache with no source lines and its
 * own bracket matches, then calls the matching ...With pass. A driver can call the same pass with
 * a mark list, and TMarkWalk then visits only the marked indices. Names go through TTextCache so
 * repeated names share one text. TClassHeadScanner reads the region between a keyword and its ";"
 * or "{" once, and later keywords inside that region reuse it.
 */
#include "QNCppParserPrivate.h"

#include <limits>

using namespace QNCppParserDetail;

namespace {

// Words passed over before a base class name.
const TQNCppWordTable& BaseListWords()
{
    // Passed over after the last ":" when looking for the base class, so "public virtual TBase"
    // gives TBase.
    static const TQNCppWordTable words{"public", "private", "protected", "virtual"};
    return words;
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

    // Returns false when the region ends at ";" or at the end of the tokens, or when no identifier
    // lies between the keyword and the first ":" after it. Example: "class A : public B {" with
    // the keyword at 0 gives colons [2] and identifiers [1,3,4], so the name is 1 (A) and the base
    // class is 4 (B).
    bool Scan(std::int32_t Keyword, THeadScan& Head)
    {
        // The cached region is reused only for a keyword strictly after the one that read it and
        // before its stop; any other keyword reads a new region.
        if (!(Keyword > mFrom && Keyword < mStop))
            ReadRegion(Keyword);
        if (!mbOpen)
            return false;
        // A binary search over the sorted colon indices finds the first ":" after this keyword, so
        // colons before a later keyword in a shared region are passed over.
        const auto firstColon = std::upper_bound(mColons.begin(), mColons.end(), Keyword);
        const std::int32_t nameLimit = firstColon != mColons.end() ? *firstColon : mStop;
        // lower_bound lands on the first identifier at or after the limit, so the one before it is
        // the last identifier before the limit; it must come after the keyword, else "class {"
        // would take a name from before it.
        auto name = std::lower_bound(mIdentifiers.begin(), mIdentifiers.end(), nameLimit);
        if (name == mIdentifiers.begin() || *(name - 1) <= Keyword)
            return false;
        Head.Name = *(name - 1);
        Head.Open = mStop;
        Head.Parent = -1;
        if (firstColon != mColons.end()) {
            // Every keyword of one region shares the same last ":", so the base class is searched
            // once per region and kept in mParent; mParentColon records which colon that answer
            // belongs to.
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
    // Colon and identifier indices are pushed in increasing order, which the binary searches in
    // Scan need. Later "class" or "struct" words in the region are identifiers here and count as
    // name candidates.
    void ReadRegion(std::int32_t Keyword)
    {
        const std::int32_t count = std::int32_t(mTokens.size());
        mFrom = Keyword;
        mColons.clear();
        mIdentifiers.clear();
        // Reset so that Scan searches the base class again for the new region.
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

} // namespace

// Value is 0 on every false return. Any run of L, l, U or u suffix letters is stripped, then 0x or
// 0X selects base 16. Example: "0x1Fu" becomes "1F" and gives 31; "3000000000" fails the int32
// range check.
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
    // An empty line list is enough because this pass never asks the cache for a source line.
    const TQNCppSourceLines noLines;
    TTextCache names(noLines);
    ParseNativeRegistrationsWith(Tokens, BuildMatches(Tokens), nullptr, names, ParsedFile);
}

namespace QNCppParserDetail {

// Expects IMPLEMENT_FUNCTION( owner , index , exec ). Example: IMPLEMENT_FUNCTION(UFoo, 12,
// execBar) has "(" at 1, commas at 3 and 5, owner 2, exec 6 and index 12.
void ParseNativeRegistrationsWith(const TQNCppTokenList& Tokens, const TDepthList& Matches, const TDepthList* Marks,
                                  TTextCache& Names, TQNCppParsedFile& ParsedFile)
{
    const std::int32_t count = std::int32_t(Tokens.size());
    TMarkWalk walk(Marks, count);
    std::int32_t i = 0;
    // Without marks Next returns i itself; with marks it returns the next marked index at or after
    // i.
    while ((i = walk.Next(i)) < count) {
        if (!IsWord(Tokens, Tokens[i], QLatin1StringView("IMPLEMENT_FUNCTION")) ||
            !TQNCppParser::TokenIs(Tokens, i + 1, u"(")) {
            ++i;
            continue;
        }
        const std::int32_t open = i + 1;
        const std::int32_t close = Matches[std::size_t(open)];
        // Matches holds -1 for a "(" with no ")", so such a call is passed over.
        if (close < 0) {
            ++i;
            continue;
        }
        std::int32_t firstComma = -1;
        std::int32_t secondComma = -1;
        std::int32_t depth = 0;
        // Only parentheses are tracked, and the scan stops at the second comma standing at depth
        // 0.
        for (std::int32_t k = open + 1; k < close && secondComma < 0; ++k) {
            if (Is(Tokens[k], u'('))
                ++depth;
            else if (Is(Tokens[k], u')') && depth > 0)
                --depth;
            else if (depth == 0 && Is(Tokens[k], u','))
                (firstComma < 0 ? firstComma : secondComma) = k;
        }
        // The scan resumes after the ")" whether or not a record is made, so the arguments are not
        // walked again.
        i = close + 1;
        // Exactly one token, the index, must stand between the two commas.
        if (secondComma < 0 || secondComma != firstComma + 2)
            continue;
        std::int32_t owner = -1;
        // The owner is the last identifier before the first comma.
        for (std::int32_t k = firstComma - 1; k > open; --k) {
            if (IsIdentifier(Tokens[k])) {
                owner = k;
                break;
            }
        }
        std::int32_t exec = -1;
        // The exec name is the first identifier after the second comma, and the record takes its
        // position.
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

} // namespace QNCppParserDetail

void TQNCppParser::ParseTypeAliases(const TQNCppTokenList& Tokens, TQNCppParsedFile& ParsedFile)
{
    ParseTypeAliasesWith(Tokens, nullptr, ParsedFile);
}

namespace QNCppParserDetail {

// Aliases are read without the text cache and go into the map under the normalized alias name.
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
            // A "(", a brace or a comma makes the typedef a function type, a body or a list of
            // several names; these are skipped but still passed by their ";".
            if (Is(token, u'(') || Is(token, u'{') || Is(token, u'}') || Is(token, u','))
                bSimple = false;
        }
        // No ";" is left, so no later typedef could end either.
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
            // At least one type token must lie between "typedef" and the alias. Example: "typedef
            // int32 TCount;" has the alias at 2 and the type read from [1, 1].
            if (alias > i + 1 && QNCppExtractTypeInfo(Tokens, i + 1, alias - 1, type))
                ParsedFile.TypeAliases.insert(QNCppNormalizeIdentifier(Tokens.Text(alias)), type.TypeName);
        }
        i = semicolon + 1;
    }
}

} // namespace QNCppParserDetail

void TQNCppParser::ParseClasses(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                                TQNCppParsedFile& ParsedFile)
{
    // A fresh cache per call, so its class-name list starts out in step with ParsedFile.Classes
    // only when the file has no classes yet.
    const TQNCppSourceLines noLines;
    TTextCache names(noLines);
    ParseClassesWith(Tokens, BraceDepths, BuildMatches(Tokens), nullptr, names, ParsedFile);
}

namespace QNCppParserDetail {

void ParseClassesWith(const TQNCppTokenList& Tokens, const TDepthList& BraceDepths, const TDepthList& Matches,
                      const TDepthList* Marks, TTextCache& Names, TQNCppParsedFile& ParsedFile)
{
    const std::int32_t count = std::int32_t(Tokens.size());
    TClassHeadScanner heads(Tokens);
    TMarkWalk walk(Marks, count);
    std::int32_t parenDepth = 0; // marked keywords all stand outside parentheses
    for (std::int32_t i = 0; (i = walk.Next(i)) < count; ++i) {
        const TQNCppToken& keyword = Tokens[i];
        // Parentheses are counted so that "struct S" inside a parameter list, as in F(struct S*
        // p), is not taken for a class.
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
        // A false result means a forward declaration or a head with no name, so no class is made.
        if (!heads.Scan(i, head))
            continue;
        // A true Scan means head.Open is a "{"; if it has no match, the class is skipped.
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
        // One deeper than the depth of its "{"; when the depth list is shorter than the tokens,
        // the base is 0.
        info->BodyDepth = (std::size_t(open) < BraceDepths.size() ? BraceDepths[std::size_t(open)] : 0) + 1;
        info->StartLine = keyword.Line;
        info->EndLine = Tokens[close].Line;
        ParsedFile.Classes.push_back(std::move(info));
        // One entry is pushed per added class, null when the name did not come from the cache, so
        // ClassName finds a class's entry by the same index as in ParsedFile.Classes.
        Names.AddClassName(name);
    }
}

} // namespace QNCppParserDetail
