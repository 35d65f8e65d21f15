#pragma once
// The C/C++ tokenizer used to navigate native sources. It is shallow on purpose: there is no
// preprocessor (directive lines are dropped whole, continuation lines included), comments are
// dropped, and nothing is ever reported. Unterminated comments and literals end at the end of
// the text. Stateless and thread-safe.

#include <QString>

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

// One token, copied freely. Positions are 1-based UTF-16 code unit indices into the whole
// text (EndPos inclusive); Line and Column are those of the first character, a tab counting
// as one column.
struct TQNCppToken {
    TQNCppTokenKind Kind = ctkUnknown;
    QString Text; // exact source text; string and character tokens keep quotes and escapes
    std::int32_t Line = 1;
    std::int32_t Column = 1;
    std::int32_t StartPos = 1;
    std::int32_t EndPos = 0;
};

using TQNCppTokenList = std::vector<TQNCppToken>;

class TQNCppLexer {
public:
    TQNCppLexer() = delete;

    // Empties Tokens, then appends every token of the text in order. A null list is ignored.
    static void Tokenize(const QString& SourceText, TQNCppTokenList* Tokens);
    // As Tokenize, but the token texts borrow SourceText's characters instead of copying
    // them: they stay valid only while SourceText lives unchanged, and anything kept longer
    // must be deep-copied. For a caller that throws the tokens away before the text.
    // LineStarts, when given, receives the 0-based position where each line starts (line 1
    // at 0), by the same line-break rule as the token lines.
    static void TokenizeBorrowed(const QString& SourceText, TQNCppTokenList* Tokens,
                                 std::vector<std::int32_t>* LineStarts = nullptr);

    // ASCII only: no character beyond code 255 qualifies for any of the three.
    static bool IsIdentifierStart(QChar C);
    static bool IsIdentifierChar(QChar C);
    // Digits, signs, point, hexadecimal letters and the suffix/prefix letters L, U and X.
    static bool IsNumberChar(QChar C);

    static void AddToken(TQNCppTokenList& Tokens, TQNCppTokenKind Kind, const QString& Text, std::int32_t Line,
                         std::int32_t Column, std::int32_t StartPos, std::int32_t EndPos);
};
