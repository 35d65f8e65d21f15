#pragma once
// The words the script parser reacts to and the classifier that tells them: identifier tokens
// are classified once by their lower-case text, so the parser's hot loops compare small
// integers instead of strings. Pure functions; thread-safe.

#include "QNLexer.h"

#include <QStringView>

#include <array>
#include <cstdint>

namespace QNParserWords {

// The ordinals are relied on (ranges): keep the order.
enum class TWord : std::uint8_t {
    None,
    // function keywords: they fix the parameter list and the return type
    Function,
    Event,
    Operator,
    PreOperator,
    PostOperator,
    // further function lead words
    Intrinsic,
    Native,
    Final,
    Private,
    Latent,
    Iterator,
    Singular,
    Static,
    Exec,
    Simulated,
    // declarations
    Class,
    Import,
    Const,
    Var,
    Local,
    State,
    Auto,
    Struct,
    Enum,
    DefaultProperties,
    Replication,
    CppBitmask,
    Extends,
    Expands,
    Within,
    // struct modifiers besides "native" and "export"
    NativeReplication,
    Export,
    NoExport,
    // control words that open brace blocks in code
    If,
    Else,
    For,
    ForEach,
    While,
    Do,
    Switch,
    // the six event-manager calls
    EventManagerCall,
};

namespace Detail {
constexpr qsizetype kLongestWord = 20;
using TFirstLetters = std::array<std::uint32_t, kLongestWord + 1>;
// By length, a bit per first letter ('a' is bit 0) of the words of that length: of all words,
// and of those a function body's scan reacts to.
extern const TFirstLetters kFirstLetters;
extern const TFirstLetters kBodyFirstLetters;
TWord ClassifyCandidate(QStringView Chars);

inline bool MayBeWord(QStringView Chars, const TFirstLetters& Letters)
{
    return !Chars.isEmpty() && QNMayBeWordOf(Letters.data(), kLongestWord, Chars.front().unicode(), Chars.size());
}
} // namespace Detail

// The word of an identifier's characters, in any case; None for any other text. Identifiers
// are ASCII, so setting bit 5 lowers a letter and makes no other identifier character a
// letter. Inline: most identifiers fail on their length and first letter alone.
inline TWord ClassifyIdentifierChars(QStringView Chars)
{
    return Detail::MayBeWord(Chars, Detail::kFirstLetters) ? Detail::ClassifyCandidate(Chars) : TWord::None;
}

// The word of a token of Lexer's current text, read with or without its texts.
inline TWord ClassifyWord(const TQNLexer& Lexer, const TQNToken& Token)
{
    return Token.Kind == utkIdentifier ? ClassifyIdentifierChars(Lexer.TokenChars(Token)) : TWord::None;
}

inline bool IsFunctionKeyword(TWord Word)
{
    return Word >= TWord::Function && Word <= TWord::PostOperator;
}

inline bool IsOperatorKeyword(TWord Word)
{
    return Word >= TWord::Operator && Word <= TWord::PostOperator;
}

// Lead words that always start a function header ("simulated" depends on the words after it).
inline bool IsFunctionLeadWord(TWord Word)
{
    return Word >= TWord::Function && Word <= TWord::Exec;
}

// The modifiers a state header may carry before "state", in any order and number.
constexpr bool IsStateModifier(TWord Word)
{
    return Word == TWord::Auto || Word == TWord::Simulated;
}

enum class TDeclarationLead : std::uint8_t { None, Function, State };

// The most words looked through after a leading "simulated" for the "state" that makes the
// run a state's header. Scripts write one or two; a longer run is judged a function's, so a
// text of nothing but modifiers costs a bounded look per word.
constexpr int kMaxStateModifierLook = 8;

// What a declaration that begins with Word leads. A run of "auto" and "simulated" leads a state
// when "state" follows it; otherwise its first word decides: "auto" a state (named without the
// word "state"), "simulated" a function. NextWord() gives the words of the tokens after Word in
// turn (TWord::None for a token that is no word); it is called only after a leading
// "simulated", up to the first word that is no modifier.
template <typename TNextWord>
TDeclarationLead ClassifyDeclarationLead(TWord Word, TNextWord&& NextWord)
{
    if (Word == TWord::State || Word == TWord::Auto)
        return TDeclarationLead::State;
    if (IsFunctionLeadWord(Word))
        return TDeclarationLead::Function;
    if (Word != TWord::Simulated)
        return TDeclarationLead::None;
    for (int looked = 0; looked < kMaxStateModifierLook; ++looked) {
        const TWord next = NextWord();
        if (next == TWord::State)
            return TDeclarationLead::State;
        if (!IsStateModifier(next))
            break;
    }
    return TDeclarationLead::Function;
}

// Where a word of a state header stands while its name is sought: the modifiers before
// "state", the word "state", or the name, which is the first other identifier (after "state",
// any identifier but "state" itself; an editable state's parenthesised group is no word).
enum class TStateHeaderWord : std::uint8_t { Modifier, State, Name };
constexpr TStateHeaderWord ClassifyStateHeaderWord(TWord Word, bool bAfterStateWord)
{
    if (Word == TWord::State)
        return TStateHeaderWord::State;
    if (!bAfterStateWord && IsStateModifier(Word))
        return TStateHeaderWord::Modifier;
    return TStateHeaderWord::Name;
}

inline bool IsStructModifier(TWord Word)
{
    return Word == TWord::Native || Word == TWord::NativeReplication || Word == TWord::Export ||
           Word == TWord::NoExport;
}

constexpr bool IsControlBlockLeadWord(TWord Word)
{
    return Word >= TWord::If && Word <= TWord::Switch;
}

// The words a function body's scan reacts to: "local", the control words and the event-manager
// calls.
constexpr bool IsFunctionBodyWord(TWord Word)
{
    return Word == TWord::Local || IsControlBlockLeadWord(Word) || Word == TWord::EventManagerCall;
}

// Whether an identifier's characters are such a word. Most identifiers of a body fail on
// their length and first letter alone, being none of the few words.
inline bool IsFunctionBodyWordChars(QStringView Chars)
{
    return Detail::MayBeWord(Chars, Detail::kBodyFirstLetters) && IsFunctionBodyWord(Detail::ClassifyCandidate(Chars));
}

} // namespace QNParserWords
