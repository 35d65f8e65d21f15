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
// By length, a bit per first letter ('a' is bit 0) of the words of that length.
extern const std::array<std::uint32_t, kLongestWord + 1> kFirstLetters;
TWord ClassifyCandidate(QStringView Chars);
} // namespace Detail

// The word of an identifier's characters, in any case; None for any other text. Identifiers
// are ASCII, so setting bit 5 lowers a letter and makes no other identifier character a
// letter. Inline: most identifiers fail on their length and first letter alone.
inline TWord ClassifyIdentifierChars(QStringView Chars)
{
    const qsizetype n = Chars.size();
    if (n == 0 || n > Detail::kLongestWord)
        return TWord::None;
    const char16_t first = char16_t(Chars.front().unicode() | 0x20);
    if (first < u'a' || first > u'z' || !(Detail::kFirstLetters[std::size_t(n)] & (1u << (first - u'a'))))
        return TWord::None;
    return Detail::ClassifyCandidate(Chars);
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

// Lead words that always start a function header ("simulated" depends on the next token).
inline bool IsFunctionLeadWord(TWord Word)
{
    return Word >= TWord::Function && Word <= TWord::Exec;
}

inline bool IsStructModifier(TWord Word)
{
    return Word == TWord::Native || Word == TWord::NativeReplication || Word == TWord::Export ||
           Word == TWord::NoExport;
}

inline bool IsControlBlockLeadWord(TWord Word)
{
    return Word >= TWord::If && Word <= TWord::Switch;
}

} // namespace QNParserWords
