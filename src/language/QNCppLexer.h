#pragma once
// The C/C++ tokenizer used to navigate native sources. It is shallow on purpose: there is no
// preprocessor (directive lines are dropped whole, continuation lines included), comments are
// dropped, and nothing is ever reported. Unterminated comments and literals end at the end of
// the text. Stateless and thread-safe.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// The ordinals are part of the contract: keep the order.
enum TQNCppTokenKind : std::uint8_t {
    ctkUnknown, // only an empty token; the tokenizer never produces it
    ctkIdentifier,
    ctkNumber,
    ctkString,
    ctkCharacter,
    ctkSymbol,
};

// The codes of the symbols of more than one character. A symbol of one ASCII character has
// that character as its code; every other token has 0.
enum TQNCppOperatorCode : char16_t {
    cocScope = 128,  // ::
    cocArrow,        // ->
    cocDecrement,    // --
    cocMinusAssign,  // -=
    cocAnd,          // &&
    cocAndAssign,    // &=
    cocOr,           // ||
    cocOrAssign,     // |=
    cocEqual,        // ==
    cocNotEqual,     // !=
    cocLessEqual,    // <=
    cocShiftLeft,    // <<
    cocGreaterEqual, // >=
    cocShiftRight,   // >>
    cocIncrement,    // ++
    cocPlusAssign,   // +=
    cocTimesAssign,  // *=
    cocDivideAssign, // /=
    cocModuloAssign, // %=
    cocXorAssign,    // ^=
    cocEllipsis,     // ...
};

// One token: a view of its text in the list's source text. Positions are 1-based UTF-16 code
// unit indices into the whole text (EndPos inclusive), so the text is the characters StartPos
// to EndPos; Line and Column are those of the first character, a tab counting as one column.
struct TQNCppToken {
    TQNCppTokenKind Kind = ctkUnknown;
    char16_t Code = 0; // tells symbols apart without reading their text, see TQNCppOperatorCode
    std::int32_t Line = 1;
    std::int32_t Column = 1;
    std::int32_t StartPos = 1;
    std::int32_t EndPos = 0;

    std::int32_t Length() const { return EndPos - StartPos + 1; }
};

// The tokens of one text, in text order, with the text they view. Read like a vector; only
// the tokenizer fills it. Copies share the text.
class TQNCppTokenList {
public:
    std::size_t size() const { return mTokens.size(); }
    bool empty() const { return mTokens.empty(); }
    const TQNCppToken& operator[](std::size_t Index) const { return mTokens[Index]; }
    std::vector<TQNCppToken>::const_iterator begin() const { return mTokens.begin(); }
    std::vector<TQNCppToken>::const_iterator end() const { return mTokens.end(); }
    void clear();

    // The exact source text of a token of this list; string and character tokens keep
    // quotes and escapes. Valid while the list (or, for borrowed tokens, the text) lives.
    QStringView Text(const TQNCppToken& Token) const
    {
        return QStringView(mSource.constData() + (Token.StartPos - 1), Token.Length());
    }
    QStringView Text(std::size_t Index) const { return Text(mTokens[Index]); }
    const QString& SourceText() const { return mSource; }

private:
    friend class TQNCppLexer;

    QString mSource;
    std::vector<TQNCppToken> mTokens;
};

class TQNCppLexer {
public:
    TQNCppLexer() = delete;

    // Empties Tokens, then appends every token of the text in order. A null list is ignored.
    // The list shares the text, or holds a copy when the text does not own its characters.
    static void Tokenize(const QString& SourceText, TQNCppTokenList* Tokens);
    // As Tokenize, but the list views SourceText's characters without sharing them: the
    // token texts stay valid only while SourceText lives unchanged. For a caller that throws
    // the tokens away before the text. LineStarts, when given, receives the 0-based position
    // where each line starts (line 1 at 0), by the same line-break rule as the token lines.
    static void TokenizeBorrowed(const QString& SourceText, TQNCppTokenList* Tokens,
                                 std::vector<std::int32_t>* LineStarts = nullptr);

    // ASCII only: no character beyond code 255 qualifies for any of the three.
    static bool IsIdentifierStart(QChar C);
    static bool IsIdentifierChar(QChar C);
    // Digits, signs, point, hexadecimal letters and the suffix/prefix letters L, U and X.
    static bool IsNumberChar(QChar C);
};
