#pragma once
// Flattens the body of one UnrealScript function into an ordered list of statements that the
// window analyzer executes without a syntax tree. Control flow is not kept as structure: each
// statement carries the if/else/switch conditions it runs under as texts and the for/while
// loops around it as loop contexts, plus its calls, its assignment and its return, break and
// continue flags. Loop bodies are listed once. The parser never fails: malformed code gives
// fewer or odder statements. User-interface thread only.

#include "QNLexer.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// A condition of an enclosing branch; bNegated: the statement runs when it is false (else).
struct TQNWindowCodeCondition {
    QString ExpressionText;
    bool bNegated = false;
};

enum TQNWindowCodeLoopKind : std::uint8_t {
    wclkFor,
    wclkWhile,
};

// One enclosing "for" or "while" loop. The header's texts live only here: they never become
// statements.
struct TQNWindowCodeLoopContext {
    std::int32_t ID = 0; // from 1 per ParseFunction, in the order the loops are met
    TQNWindowCodeLoopKind Kind = wclkFor;
    QString InitializationText; // for: before the first top-level ";" of the header
    QString ConditionText;      // while: the whole header; for: between the two ";"
    QString IterationText;      // for: after the second ";"
    std::int32_t Line = 0;      // of the header's "("
    std::int32_t Column = 0;
    // The conditions active where the loop statement stands (not the loop's own condition).
    std::vector<TQNWindowCodeCondition> Conditions;
};

// One call inside a statement. Positions run from the method name's first character to the
// closing parenthesis (inclusive).
struct TQNWindowCodeCall {
    QString ReceiverText;  // before the "." ahead of the name, in reference key form; empty without
    QString MethodName;    // as written
    QStringList Arguments; // top-level argument texts; an empty argument is an empty text
    std::int32_t Line = 0;
    std::int32_t Column = 0;
    std::int32_t StartPos = 0;
    std::int32_t EndPos = 0;
};

struct TQNWindowCodeStatement {
    QString SourceFileName;
    QString Text;                 // the statement's tokens joined, without the closing ";"
    QString AssignmentTarget;     // left of the first top-level "=", in reference key form
    QString AssignmentExpression; // right of it, as written
    bool bIsReturnStatement = false;
    QString ReturnExpression; // empty for a bare "return"
    bool bIsBreakStatement = false;
    bool bIsContinueStatement = false;
    std::vector<TQNWindowCodeCall> Calls;               // in the order of their method names
    std::vector<TQNWindowCodeCondition> Conditions;     // outermost first
    std::vector<TQNWindowCodeLoopContext> LoopContexts; // outermost first
    std::int32_t Line = 0;                              // of the first token
    std::int32_t Column = 0;
    std::int32_t StartPos = 0;
    std::int32_t EndPos = 0; // end of the last token (inclusive)

    // The first call whose name equals AMethodName ignoring case; null when none. Valid while
    // the statement is unchanged.
    const TQNWindowCodeCall* FindCall(const QString& AMethodName) const;
};

using TQNWindowCodeStatements = std::vector<TQNWindowCodeStatement>;

class TQNWindowCodeParser {
public:
    // Deeper nesting of statements, or of parentheses and brackets inside one statement, and
    // a call receiver of more tokens are malformed input: the rest of the body is dropped, so
    // that no hostile script can exhaust the stack or make the receiver and argument texts
    // grow with the square of its length. Real scripts stay far below both.
    static constexpr int MaxNestingDepth = 256;
    static constexpr int MaxReceiverTokens = 256;

    // The statements of the function that lies within AStartPos..AEndPos (1-based character
    // positions of SourceText, the whole script, header included). Tokens before the first "{"
    // are the header; a body that is not closed in the range ends at the range end; no "{"
    // gives no statements. Tokenises SourceText from its start on every call.
    TQNWindowCodeStatements ParseFunction(const QString& ASourceFileName, const QString& SourceText,
                                          std::int32_t AStartPos, std::int32_t AEndPos);

    // The tokens' texts joined by single blanks, except none before . , ) ] ; [, none before a
    // "(" that follows an identifier and none after . ( [; trimmed. An empty or invalid range
    // gives the empty text. Last is inclusive.
    static QString TokensToText(const std::vector<TQNToken>& Tokens, int First, int Last);

private:
    class TBody;

    std::vector<TQNWindowCodeLoopContext> mActiveLoops; // open loops, innermost last
    std::int32_t mNextLoopID = 1;
};
