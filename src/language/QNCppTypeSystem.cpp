/*
 * Implements the word tables that the parser checks token texts against, and the reading of a type
 * from a token range. A TQNCppWordTable groups its words by length and keeps, for each length, a
 * bitmask of first characters, so Contains rejects most texts before any string compare.
 * QNCppFindTypeTokens locates the type name, the template element name and the pointer stars in a
 * range. QNCppExtractTypeInfo turns those indices into a TQNCppTypeInfo with owned, keyed names.
 * IndexedType derives the type obtained by indexing a value, from the template element or the
 * array flag.
 */
#include "QNCppTypeSystem.h"

#include "QNCppSymbols.h"

#include <algorithm>

namespace {

// Bit of a first character: letters by their folded position, "_" and everything else.
std::uint32_t FirstCharBit(char16_t C)
{
    // Letters take bits 0 to 25 by alphabet position with case folded ('K' and 'k' both give bit
    // 10), "_" takes bit 26, and digits, symbols and non-ASCII characters share bit 27.
    if (C >= u'A' && C <= u'Z')
        return 1u << (C - u'A');
    if (C >= u'a' && C <= u'z')
        return 1u << (C - u'a');
    return C == u'_' ? 1u << 26 : 1u << 27;
}

char16_t FoldedFirst(char16_t C)
{
    return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C;
}

// C: a one-character ASCII symbol or a TQNCppOperatorCode.
bool IsText(const TQNCppToken& Token, char16_t C)
{
    // A ">>" token carries cocShiftRight as its code, so it never equals u'>' here and is tested
    // separately by IsDoubleClose.
    return Token.Code == C;
}

bool IsDoubleClose(const TQNCppToken& Token)
{
    return Token.Code == cocShiftRight;
}

} // namespace

TQNCppWordTable::TQNCppWordTable(std::initializer_list<const char*> Words)
{
    for (const char* word : Words) {
        const QLatin1StringView view(word);
        // Empty words and words longer than MaxLength are dropped, so Contains never finds them;
        // duplicates are kept.
        if (view.isEmpty() || view.size() > MaxLength)
            continue;
        mWords.push_back(view);
        mFirstCharMasks[view.size()] |= FirstCharBit(char16_t(view[0].unicode()));
    }
    // A stable sort by length keeps each length's words in the order given, and puts all the words
    // of one length in one run.
    std::stable_sort(mWords.begin(), mWords.end(),
                     [](QLatin1StringView A, QLatin1StringView B) { return A.size() < B.size(); });
    std::size_t index = 0;
    // mFirstOfLength[L] becomes the index of the first word at least L long, so the words of
    // length L are [mFirstOfLength[L], mFirstOfLength[L + 1]). Example: "using", "class", "friend"
    // give 0 for 5, 2 for 6 and 3 for 7. Each index is stored in a byte, so it must stay below
    // 256.
    for (qsizetype length = 0; length <= MaxLength + 1; ++length) {
        while (index < mWords.size() && mWords[index].size() < length)
            ++index;
        mFirstOfLength[length] = std::uint8_t(index);
    }
}

bool TQNCppWordTable::Contains(QStringView Text) const
{
    const qsizetype size = Text.size();
    // Most words fail on their length and first character together.
    if (size == 0 || size > MaxLength || !(mFirstCharMasks[size] & FirstCharBit(Text[0].unicode())))
        return false;
    // Words of one length often share the first character's bit; the folded first
    // characters rule most of them out before a whole compare.
    const char16_t first = FoldedFirst(Text[0].unicode());
    // Example: "Class" has length 5, and mask 5 holds the bit of 'c' when the table has "class";
    // "using" is passed over on its first character, and "class" is compared in full with case
    // ignored.
    for (std::size_t i = mFirstOfLength[size]; i < mFirstOfLength[size + 1]; ++i) {
        if (FoldedFirst(char16_t(mWords[i][0].unicode())) == first && QNCppTextEqualsIgnoreCase(Text, mWords[i]))
            return true;
    }
    return false;
}

// Resets every field to its default by assigning a fresh value.
void TQNCppTypeInfo::Clear()
{
    *this = TQNCppTypeInfo();
}

void TQNCppTypeInfo::SetTypeName(const QString& AName)
{
    // Both the text and the key are trimmed.
    QNCppSetKeyedName(AName, TypeName, NormalizedTypeName, true);
}

void TQNCppTypeInfo::SetElementTypeName(const QString& AName)
{
    QNCppSetKeyedName(AName, ElementTypeName, NormalizedElementTypeName, true);
}

TQNCppTypeInfo TQNCppTypeInfo::IndexedType() const
{
    TQNCppTypeInfo result;
    // A template element wins: for TArray<AActor*> the indexed type is AActor with pointer depth 1
    // and no array flag. Otherwise an array gives its own type without the flag, and a plain type
    // gives an empty one.
    if (!NormalizedElementTypeName.isEmpty()) {
        result.TypeName = ElementTypeName;
        result.NormalizedTypeName = NormalizedElementTypeName;
        result.PointerDepth = ElementPointerDepth;
    } else if (bIsArray) {
        result = *this;
        result.bIsArray = false;
    }
    return result;
}

bool QNCppIsTypeQualifier(QStringView TokenText)
{
    static const TQNCppWordTable words{"const",  "volatile", "class", "struct", "typename",
                                       "signed", "unsigned", "long",  "short"};
    // Contains folds ASCII case, so "CONST" also counts as a qualifier.
    return words.Contains(TokenText);
}

bool QNCppIsDeclarationModifier(QStringView TokenText)
{
    // The qualifiers plus access, storage and inline words; FindTypeTokens skips these when it
    // looks backward for the name of a type without template arguments.
    static const TQNCppWordTable words{"const",    "volatile", "class",    "struct",        "typename",  "signed",
                                       "unsigned", "long",     "short",    "public",        "private",   "protected",
                                       "virtual",  "inline",   "static",   "friend",        "explicit",  "extern",
                                       "register", "mutable",  "__inline", "__forceinline", "__declspec"};
    return words.Contains(TokenText);
}

std::int32_t QNCppFindMatchingBackward(const TQNCppTokenList& Tokens, std::int32_t CloseIndex, QStringView OpenText,
                                       QStringView CloseText)
{
    // Returns -1 unless CloseIndex is a token whose text is CloseText.
    if (CloseIndex < 0 || std::size_t(CloseIndex) >= Tokens.size() || Tokens.Text(std::size_t(CloseIndex)) != CloseText)
        return -1;
    // The token at CloseIndex raises depth to 1, so the opening token met at depth 1 is its match.
    // For "( a ( b ) )" from index 5, the inner ")" raises depth to 2, the inner "(" lowers it to
    // 1, and index 0 is returned. The scan runs back to token 0.
    std::int32_t depth = 0;
    for (std::int32_t i = CloseIndex; i >= 0; --i) {
        const TQNCppToken& token = Tokens[std::size_t(i)];
        // Lengths first: brackets are one character, so most tokens fail without a compare.
        if (token.Length() == CloseText.size() && Tokens.Text(token) == CloseText) {
            ++depth;
        } else if (token.Length() == OpenText.size() && Tokens.Text(token) == OpenText) {
            if (depth == 1)
                return i;
            --depth;
        }
    }
    return -1;
}

bool QNCppFindTypeTokens(const TQNCppTokenList& Tokens, std::int32_t StartIndex, std::int32_t EndIndex,
                         TQNCppTypeTokens& Result)
{
    // Reset first, so a failed search leaves no index from an earlier call.
    Result = TQNCppTypeTokens();
    if (StartIndex < 0 || EndIndex < StartIndex || std::size_t(EndIndex) >= Tokens.size())
        return false;

    // The first "<" at depth 0 opens the template; the closing that brings the depth back
    // to 0 ends it. ">>" closes two levels (TArray<TArray<INT>>).
    std::int32_t open = -1;
    std::int32_t close = -1;
    std::int32_t depth = 0;
    for (std::int32_t i = StartIndex; i <= EndIndex; ++i) {
        const TQNCppToken& token = Tokens[std::size_t(i)];
        if (IsText(token, u'<')) {
            if (depth == 0 && open < 0)
                open = i;
            ++depth;
        } else if (depth > 0 && (IsText(token, u'>') || IsDoubleClose(token))) {
            // Example TArray<TArray<INT>>: the outer "<" sets open and depth 1, the inner one
            // makes 2, and ">>" takes depth to 0, ending the template there; the max keeps a ">>"
            // that closes a single level from going negative.
            depth = IsDoubleClose(token) ? std::max(0, depth - 2) : depth - 1;
            if (depth == 0) {
                close = i;
                break;
            }
        }
    }

    // A "*" inside the template arguments belongs to the element, not to this type; without a
    // closed pair every "*" counts.
    const bool bBracketsFound = open >= 0 && close > open;
    for (std::int32_t i = StartIndex; i <= EndIndex; ++i) {
        if (IsText(Tokens[std::size_t(i)], u'*') && !(bBracketsFound && i > open && i < close))
            ++Result.PointerDepth;
    }

    // A "<" at StartIndex, with no room for a name before it, falls to the plain case below.
    if (open > StartIndex && close > open) {
        for (std::int32_t i = open - 1; i >= StartIndex; --i) {
            if (Tokens[std::size_t(i)].Kind == ctkIdentifier) {
                Result.TypeNameIndex = i;
                break;
            }
        }
        // The last identifier inside the brackets that is not a qualifier wins, so nested
        // templates yield the innermost name: INT for TArray<TArray<INT>>.
        for (std::int32_t i = open + 1; i < close; ++i) {
            if (Tokens[std::size_t(i)].Kind == ctkIdentifier && !QNCppIsTypeQualifier(Tokens.Text(std::size_t(i))))
                Result.ElementTypeNameIndex = i;
        }
        if (Result.ElementTypeNameIndex >= 0) {
            // Only stars after the element name, up to the closing bracket, count: TArray<Foo*>
            // gives element pointer depth 1.
            for (std::int32_t i = Result.ElementTypeNameIndex + 1; i < close; ++i) {
                if (IsText(Tokens[std::size_t(i)], u'*'))
                    ++Result.ElementPointerDepth;
            }
        }
    } else {
        // Without template arguments the type is the last identifier that is not a modifier:
        // "static const FString*" gives FString with pointer depth 1.
        for (std::int32_t i = EndIndex; i >= StartIndex; --i) {
            if (Tokens[std::size_t(i)].Kind == ctkIdentifier &&
                !QNCppIsDeclarationModifier(Tokens.Text(std::size_t(i)))) {
                Result.TypeNameIndex = i;
                break;
            }
        }
    }
    return Result.TypeNameIndex >= 0;
}

bool QNCppExtractTypeInfo(const TQNCppTokenList& Tokens, std::int32_t StartIndex, std::int32_t EndIndex,
                          TQNCppTypeInfo& TypeInfo)
{
    // Cleared first; each index is checked in place of the search's result, and the pointer depth
    // is copied even when no type name was found.
    TypeInfo.Clear();
    TQNCppTypeTokens found;
    QNCppFindTypeTokens(Tokens, StartIndex, EndIndex, found);
    if (found.TypeNameIndex >= 0)
        TypeInfo.SetTypeName(Tokens.Text(std::size_t(found.TypeNameIndex)).toString());
    if (found.ElementTypeNameIndex >= 0) {
        TypeInfo.SetElementTypeName(Tokens.Text(std::size_t(found.ElementTypeNameIndex)).toString());
        TypeInfo.ElementPointerDepth = found.ElementPointerDepth;
    }
    TypeInfo.PointerDepth = found.PointerDepth;
    return TypeInfo.IsValid();
}
