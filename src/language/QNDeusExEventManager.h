#pragma once
// Calls of the Deus Ex AI event manager (AISetEventCallback and its five siblings) read from
// script tokens. Events and callbacks are passed as name literals, so these records are what
// connects a sender with the functions that handle its event.

#include "QNLexer.h"
#include "QNRecordSlabs.h"
#include "QNSymbolScope.h"

#include <QString>

#include <memory>
#include <vector>

enum TQNEventManagerCallKind : std::uint8_t {
    emckSetCallback,   // AISetEventCallback
    emckClearCallback, // AIClearEventCallback
    emckSend,          // AISendEvent
    emckStart,         // AIStartEvent
    emckEnd,           // AIEndEvent
    emckClear,         // AIClearEvent
};

// Which literal of a call a position lies on.
enum TQNEventManagerNavigationKind : std::uint8_t {
    emnkEventName,
    emnkCallback,
    emnkScoreCallback,
};

// One call. The names of its literals are those of their tokens, the receiver is read from
// the source line on demand, and the owners and file are the parse's scope record: the
// record keeps only what cannot be derived.
class TQNEventManagerCallSite {
public:
    TQNEventManagerCallKind Kind = emckSend;
    bool bEventNameLiteral = false;
    bool bCallbackNameLiteral = false;
    bool bScoreCallbackNameLiteral = false;
    QString EventTypeText; // emckSend, emckStart, emckEnd: the second argument
    QString SourceLineText;
    TQNToken CallToken;
    // Literal tokens moved inside their apostrophes; empty tokens when not a usable literal.
    TQNToken EventToken;
    TQNToken CallbackToken;      // emckSetCallback only
    TQNToken ScoreCallbackToken; // emckSetCallback only
    TQNSymbolScopePtr Scope;

    const QString& EventName() const { return EventToken.Text; }
    const QString& NormalizedEventName() const { return EventToken.LowerText; }
    const QString& CallbackName() const { return CallbackToken.Text; }
    const QString& NormalizedCallbackName() const { return CallbackToken.LowerText; }
    const QString& ScoreCallbackName() const { return ScoreCallbackToken.Text; }
    const QString& NormalizedScoreCallbackName() const { return ScoreCallbackToken.LowerText; }
    // "Pawn", "Self.Owner", "<expression>" or empty.
    QString ReceiverExpression() const;
    const QString& OwnerClassName() const { return Scope ? Scope->OwnerClassName : QNEmptyText(); }
    const QString& OwnerStateName() const { return Scope ? Scope->OwnerStateName : QNEmptyText(); }
    const QString& OwnerFunctionName() const { return Scope ? Scope->OwnerFunctionName : QNEmptyText(); }
    const QString& SourceFileName() const { return Scope ? Scope->SourceFileName : QNEmptyText(); }

    // Whether (ALine, AColumn) lies on one of the call's literals (callback first, then the
    // score callback, then the event), which one, and its first and last column.
    bool ContainsPosition(std::int32_t ALine, std::int32_t AColumn, TQNEventManagerNavigationKind& NavigationKind,
                          std::int32_t& StartColumn, std::int32_t& EndColumn) const;

    // Made by the thousand in a game's parses, like symbols (QNRecordSlabs.h).
    static void* operator new(std::size_t Size) { return QNAllocateRecord(Size); }
    static void operator delete(void* Site, std::size_t Size) noexcept { QNFreeRecord(Site, Size); }
};

// One argument while a call is read.
struct TQNCallArgument {
    QString Text; // the texts of its tokens joined, made only when asked for; empty for a single token
    TQNToken FirstToken;
    bool bHasToken = false;
};

// The arguments of a call a record keeps something of: the first three (the event, the
// callback and the score callback, or the event and its type), and how many there are.
struct TQNCallArguments {
    static constexpr int kKept = 3;
    TQNCallArgument Items[kKept];
    int Count = 0;
};

class TQNDeusExEventManager {
public:
    TQNDeusExEventManager() = delete;

    static bool TryGetCallKind(const TQNToken& FunctionToken, TQNEventManagerCallKind& Kind);
    static bool IsEventManagerFunctionToken(const TQNToken& Token);

    // Reads the argument list from a lexer standing just after the function name. On success
    // the lexer stands after the closing ")" and CallSite holds the new record (owned by the
    // caller). When no "(" follows, the lexer is left as it was and the result is false.
    // A list that is not closed before the end of its statement (a ";", or a "}" closing the
    // enclosing block) or the end of the text gives no call site; the lexer then stands on
    // that ";" or "}", so an unfinished call being typed does not swallow the rest of the
    // script.
    static bool TryParseCall(TQNLexer& Lexer, const TQNToken& FunctionToken, const QString& SourceLineText,
                             const TQNSymbolScopePtr& Scope, std::unique_ptr<TQNEventManagerCallSite>& CallSite);
    static bool TryParseCall(TQNLexer& Lexer, const TQNToken& FunctionToken, const QString& SourceLineText,
                             const QString& OwnerClassName, const QString& OwnerStateName,
                             const QString& OwnerFunctionName, const QString& SourceFileName,
                             std::unique_ptr<TQNEventManagerCallSite>& CallSite);

    // Exposed for tests: the receiver of a member call, from the source line and the column
    // of the called name.
    static QString ExtractReceiverExpression(const QString& SourceLineText, std::int32_t FunctionColumn);

private:
    static bool TryGetCallKind(QStringView Name, TQNEventManagerCallKind& Kind);
    static bool NormalizeNameToken(TQNLexer& Lexer, const TQNToken& Token, TQNToken& Result);
    // Into a fresh Arguments; TextArgument: the argument whose joined text is wanted (-1 for none).
    static bool ReadCallArguments(TQNLexer& Lexer, int TextArgument, TQNCallArguments& Arguments);
};
