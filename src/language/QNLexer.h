#pragma once
// The UnrealScript tokenizer: turns one script text into tokens. It never reports an error
// and never stops early; every character of the text lands in exactly one token (or in
// whitespace between tokens). Keywords are not known here: callers compare identifier
// tokens by their lower-case text.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class TQNTextPool;
struct TQNPooledText;

enum TQNTokenKind : std::uint8_t {
    utkUnknown, // only the empty token
    utkIdentifier,
    utkSymbol,
    utkInteger,
    utkFloat,
    utkString,
    utkName,
    utkObjectConst,
    utkComment,
    utkEndOfFile,
};

// One token, copied freely. Positions are 1-based UTF-16 code unit indices into the whole
// text; EndPos is inclusive. Line and Column are those of the first character; only LF
// starts a line, so a CR counts as one column.
struct TQNToken {
    TQNTokenKind Kind = utkUnknown;
    QString Text;      // exact source characters (quotes and comment markers included)
    QString LowerText; // NormalizeIdentifier(Text)
    std::int32_t Line = 1;
    std::int32_t Column = 1;
    std::int32_t StartPos = 1;
    std::int32_t EndPos = 0;
    bool bClosed = true; // false when a string, name, object constant or block comment ran out

    static TQNToken Empty() { return TQNToken(); }

    // Identifier whose lower-case text equals NormalizeIdentifier(S).
    bool IsIdentifier(const QString& S) const;
    bool IsIdentifier(QLatin1StringView S) const;
    bool IsKeyword(const QString& S) const { return IsIdentifier(S); }
    bool IsKeyword(QLatin1StringView S) const { return IsIdentifier(S); }
    // Symbol whose text equals S exactly.
    bool IsSymbol(QLatin1StringView S) const;
    bool IsSymbol(const QString& S) const { return Kind == utkSymbol && Text == S; }
    // A closed string or name without its quotes, its position moved inside them; false (and
    // Result untouched) for any other token and for empty quotes.
    bool TryGetUnquoted(TQNToken& Result) const;
    // The token's position moved inside its first and last characters (its quotes), without
    // texts.
    TQNToken InsideQuotes() const;
};

// Whether an identifier of Length characters beginning with First may be one of a set of words
// given by length up to Longest, a bit per first letter ('a' or 'A' is bit 0): most identifiers
// fail on these two alone.
constexpr bool QNMayBeWordOf(const std::uint32_t* FirstLetters, qsizetype Longest, char16_t First, qsizetype Length)
{
    const char16_t first = char16_t(First | 0x20);
    return Length > 0 && Length <= Longest && first >= u'a' && first <= u'z' &&
           ((FirstLetters[Length] >> (first - u'a')) & 1) != 0;
}

// The tokens a scanning loop reacts to (TQNLexer::NextTokenWithoutText): one-character symbols
// by their character, identifiers by Word. Optionally WordFirstLetters tells, by length up to
// WordLongest, a bit per first letter ('a' or 'A' is bit 0), the identifiers Word may take:
// the others (and those not starting with a letter) are passed over without asking it.
struct TQNTokenFilter {
    std::uint64_t Symbols[2] = {0, 0}; // bit c for each symbol character c below 128
    bool (*Word)(QStringView Chars) = nullptr;
    const std::uint32_t* WordFirstLetters = nullptr;
    std::int32_t WordLongest = 0;

    constexpr TQNTokenFilter(std::initializer_list<char16_t> SymbolChars, bool (*AWord)(QStringView) = nullptr,
                             const std::uint32_t* AWordFirstLetters = nullptr, std::int32_t AWordLongest = 0)
        : Word(AWord), WordFirstLetters(AWordFirstLetters), WordLongest(AWordLongest)
    {
        for (const char16_t c : SymbolChars)
            Symbols[c >> 6] |= std::uint64_t(1) << (c & 63);
    }
    constexpr bool TakesSymbol(char16_t C) const { return C < 128 && ((Symbols[C >> 6] >> (C & 63)) & 1) != 0; }
    // Whether Word is to be asked about an identifier.
    constexpr bool MayTakeWord(const char16_t* Chars, std::int32_t Length) const
    {
        if (!Word)
            return false;
        return !WordFirstLetters || QNMayBeWordOf(WordFirstLetters, WordLongest, Chars[0], Length);
    }
};

// A lexer belongs to the one thread that uses it. Symbol texts, and the short texts of long
// scripts (of every text for a parser's lexer), are views of characters that are never freed:
// of static tables, and of a store of the thread's words (QNTextPool.h) that outlives every
// token. So most tokens cost no allocation, copying one touches no reference count, and every
// token stays valid after its lexer is gone. A token is a working value of the thread that
// reads it: a view is re-created in place by utf16(), so one token object must not be read
// by two threads at once. What goes to another thread takes KeptTexts (or
// QNShareableText.h), which own their characters; parses do.
class TQNLexer {
public:
    explicit TQNLexer(const QString& ASourceText = QString());
    virtual ~TQNLexer();

    TQNLexer(const TQNLexer&) = delete;
    TQNLexer& operator=(const TQNLexer&) = delete;

    // Starts over on a new text and empties the push-back stack.
    void Reset(const QString& ASourceText);

    // The next token; a pushed-back token is returned first, whatever bIncludeComments is (its
    // texts made if it was read without them). Without bIncludeComments, comments are read and
    // dropped. At the end of the text every call returns an end token.
    TQNToken NextToken(bool bIncludeComments = false);
    // NextToken followed by UngetToken of the result.
    TQNToken PeekToken(bool bIncludeComments = false);
    // Pushes a token back (last pushed, first returned); utkUnknown tokens are ignored.
    // Never moves Position, Line or Column.
    void UngetToken(const TQNToken& Token);

    // NextToken(false) for scanners that look closely at few tokens: a token read from the
    // text comes without Text and LowerText (both empty; its characters are TokenChars), a
    // pushed-back token comes back whole. FillTokenText completes a token when it is kept.
    TQNToken NextTokenWithoutText();
    // The same into Token, which loops reading token after token reuse.
    void NextTokenWithoutText(TQNToken& Token);
    // The same, passing over every token Filter does not take (at the end of the text, the end
    // token); a pushed-back token comes back whatever it is. For loops that pass over most
    // tokens: those cost no more than reading their characters.
    void NextTokenWithoutText(TQNToken& Token, const TQNTokenFilter& Filter);
    // The characters of a token of the current text: its Text when set, else the source
    // characters between StartPos and EndPos (empty for an end token).
    QStringView TokenChars(const TQNToken& Token) const
    {
        if (!Token.Text.isEmpty() || Token.EndPos < Token.StartPos || Token.StartPos < 1 ||
            Token.EndPos > mSourceLength)
            return Token.Text;
        return QStringView(mData + Token.StartPos - 1, Token.EndPos - Token.StartPos + 1);
    }
    // Sets Text and LowerText of a token of the current text that came without them, to what
    // NextToken would have given; a token that has its texts is left alone.
    void FillTokenText(TQNToken& Token);
    // The texts of a token of the current text (read with or without them) as strings that
    // own their characters, for what a parse keeps: copies of the thread's stored word when
    // it is short, new strings otherwise.
    void KeptTexts(const TQNToken& Token, QString& Text, QString& LowerText);
    // The same for any characters (part of a token, say).
    void KeptTexts(QStringView Chars, QString& Text, QString& LowerText);
    QString KeptText(const TQNToken& Token);
    // The thread's stored word with the token's characters (QNTextPool.h), or null (too long,
    // or the store is full). Valid on this thread for the whole run.
    TQNPooledText* StoredWord(const TQNToken& Token) { return StoredWord(TokenChars(Token)); }
    TQNPooledText* StoredWord(QStringView Chars);

    // The one rule by which the program compares UnrealScript names: the whole string
    // lower-cased per character (so the length never changes), the fold file names are keyed
    // by too (QNFoldCase). Thread-safe.
    static QString NormalizeIdentifier(const QString& S);

    // Short texts too take their words from the thread's store, as long ones always do: for a
    // lexer that reads file after file (a parser), whose thread meets the same words again.
    void ShareWordsOfShortTexts() { mPoolWords = true; }

    const QString& SourceText() const { return mSourceText; }
    std::int32_t SourceLength() const { return mSourceLength; }
    std::int32_t Position() const { return mPosition; }
    std::int32_t Line() const { return mLine; }
    std::int32_t Column() const { return mPosition - mLineStart; }

private:
    template <bool bTexts, class TKeep>
    void ReadToken(TQNToken& Token, bool bIncludeComments, const TKeep& Keep);
    bool TakePushedBackToken(TQNToken& Token);
    void SetTokenTexts(TQNToken& Token);
    void SetSymbolTexts(TQNToken& Token);

    QString mSourceText;
    const char16_t* mData = nullptr; // mSourceText's characters, 0-based
    std::int32_t mSourceLength = 0;
    std::int32_t mPosition = 1;
    std::int32_t mLine = 1;
    std::int32_t mLineStart = 0; // 0-based index of the first character of the current line
    std::vector<TQNToken> mUndoTokens;
    bool mPoolWords = false;       // whether word texts come from the thread's store
    TQNTextPool* mWords = nullptr; // the thread's store (ThreadWords), set by Reset
    static TQNTextPool* ThreadWords();
};
