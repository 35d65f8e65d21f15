/*
 * Tests how TQNDeusExEventManager reads event-manager calls from UnrealScript tokens. The checks
 * cover recognising the call names in any case and parsing the arguments into a
 * TQNEventManagerCallSite. They also cover where the lexer is left on success and failure, the
 * receiver text before the called name, and hit-testing positions inside the name literals.
 * Helpers strip "|" caret markers to get expected columns and advance a TQNLexer to the first call
 * name, passing fixed owner class, state, function and file names. A seeded random test feeds
 * arbitrary text and checks only invariants.
 */
#include "QNAnnotatedText.h"
#include "QNDeusExEventManager.h"
#include "QNRandomScriptText.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Text with caret markers: each "|" is removed and its column remembered (1-based, in order).
struct Annotated {
    QString Text;
    std::vector<std::int32_t> Columns;
};

Annotated Annotate(const QString& Marked)
{
    // Columns stays empty when the text holds no marker.
    const TQNAnnotatedText text(Marked);
    Annotated result{text.Text, {}};
    if (text.HasPoint())
        for (const TQNTextPoint& point : text.Points())
            result.Columns.push_back(point.Column);
    return result;
}

QString LineOf(const QString& Text, std::int32_t Line)
{
    // Line is 1-based; value() gives an empty string for a line out of range.
    return Text.split(QLatin1Char('\n')).value(Line - 1);
}

// Reads Text up to the first event-manager name and parses the call there, as the declaration
// parser does.
bool ParseFirstCall(TQNLexer& Lexer, const QString& Text, std::unique_ptr<TQNEventManagerCallSite>& Site)
{
    // Tokens that are not call names are skipped; reaching the end of the file without one returns
    // false.
    for (;;) {
        const TQNToken token = Lexer.NextToken();
        if (token.Kind == utkEndOfFile)
            return false;
        if (TQNDeusExEventManager::IsEventManagerFunctionToken(token))
            return TQNDeusExEventManager::TryParseCall(Lexer, token, LineOf(Text, token.Line), QStringLiteral("Cls"),
                                                       QStringLiteral("St"), QStringLiteral("Fn"),
                                                       QStringLiteral("Cls.uc"), Site);
    }
}

std::unique_ptr<TQNEventManagerCallSite> ParseOne(const QString& Text)
{
    TQNLexer lexer(Text);
    std::unique_ptr<TQNEventManagerCallSite> site;
    // EXPECT rather than ASSERT, so a miss fails the test and still returns a null site for the
    // caller's ASSERT.
    EXPECT_TRUE(ParseFirstCall(lexer, Text, site));
    return site;
}

} // namespace

TEST(EventManager, CallKindsByNameInAnyCase)
{
    const struct {
        const char* Name;
        TQNEventManagerCallKind Kind;
    } cases[] = {
        {"AISetEventCallback", emckSetCallback},
        {"aiclearEVENTcallback", emckClearCallback},
        {"AISendEvent", emckSend},
        {"AIStartEvent", emckStart},
        {"AIEndEvent", emckEnd},
        {"AICLEAREVENT", emckClear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TQNLexer lexer(QString::fromLatin1(c.Name));
        // Prefilled with emckSend, so every other expected kind proves the value was written.
        TQNEventManagerCallKind kind = emckSend;
        ASSERT_TRUE(TQNDeusExEventManager::TryGetCallKind(lexer.NextToken(), kind));
        EXPECT_EQ(kind, c.Kind);
    }
    // Only the whole bare name counts: a longer name, a quoted literal or a shorter name is not a
    // call token.
    for (const char* other : {"AISendEvents", "'AISendEvent'", "\"AISendEvent\"", "SendEvent"}) {
        SCOPED_TRACE(other);
        TQNLexer lexer(QString::fromLatin1(other));
        EXPECT_FALSE(TQNDeusExEventManager::IsEventManagerFunctionToken(lexer.NextToken()));
    }
}

TEST(EventManager, SetCallbackWithThreeLiterals)
{
    // Each caret marks the first character inside a quote, where the name token must start.
    const Annotated a = Annotate(QStringLiteral("\tAISetEventCallback('|LoudNoise', '|HandleNoise', '|ScoreNoise');"));
    const auto site = ParseOne(a.Text);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->Kind, emckSetCallback);
    EXPECT_EQ(site->CallToken.Text, QStringLiteral("AISetEventCallback"));
    EXPECT_EQ(site->OwnerClassName(), QStringLiteral("Cls"));
    EXPECT_EQ(site->OwnerStateName(), QStringLiteral("St"));
    EXPECT_EQ(site->OwnerFunctionName(), QStringLiteral("Fn"));
    EXPECT_EQ(site->SourceFileName(), QStringLiteral("Cls.uc"));
    EXPECT_EQ(site->SourceLineText, a.Text);
    // Nothing stands before the call name, so the receiver is empty.
    EXPECT_TRUE(site->ReceiverExpression().isEmpty());
    const struct {
        const TQNToken& Token;
        bool bFlag;
        const QString& Name;
        const QString& Normalized;
        const char* Expected;
    } literals[] = {
        {site->EventToken, site->bEventNameLiteral, site->EventName(), site->NormalizedEventName(), "LoudNoise"},
        {site->CallbackToken, site->bCallbackNameLiteral, site->CallbackName(), site->NormalizedCallbackName(),
         "HandleNoise"},
        {site->ScoreCallbackToken, site->bScoreCallbackNameLiteral, site->ScoreCallbackName(),
         site->NormalizedScoreCallbackName(), "ScoreNoise"},
    };
    for (size_t i = 0; i < 3; ++i) {
        const auto& l = literals[i];
        SCOPED_TRACE(l.Expected);
        EXPECT_TRUE(l.bFlag);
        EXPECT_EQ(l.Name, QString::fromLatin1(l.Expected));
        EXPECT_EQ(l.Normalized, QString::fromLatin1(l.Expected).toLower());
        EXPECT_EQ(l.Token.Text, l.Name);
        EXPECT_EQ(l.Token.Kind, utkName);
        EXPECT_EQ(l.Token.Line, 1);
        // Column and StartPos are the same 1-based column, and EndPos is the last character:
        // "LoudNoise" ends 8 past its start.
        EXPECT_EQ(l.Token.Column, a.Columns[i]);
        EXPECT_EQ(l.Token.StartPos, a.Columns[i]);
        EXPECT_EQ(l.Token.EndPos, a.Columns[i] + l.Name.size() - 1);
    }
    // A set-callback call records no event type text.
    EXPECT_TRUE(site->EventTypeText.isEmpty());
}

TEST(EventManager, CallTable)
{
    // An empty expectation means no literal was recorded. EventType is the second argument's text
    // for the send, start and end kinds, rebuilt from tokens, with a space only between adjacent
    // words ("Local Var"). Receiver is the dotted chain before the name.
    const struct {
        const char* Name;
        const char* Text;
        TQNEventManagerCallKind Kind;
        const char* Event; // empty: no event literal
        const char* Callback;
        const char* Score;
        const char* EventType;
        const char* Receiver;
    } cases[] = {
        {"SendWithType", "AISendEvent('LoudNoise', EAITYPE_Audio, 2.0, 512);", emckSend, "LoudNoise", "", "",
         "EAITYPE_Audio", ""},
        {"VariableEventStillCountsAsArgument", "AISetEventCallback(EventVar, 'Handle');", emckSetCallback, "", "Handle",
         "", "", ""},
        {"EmptyNameLiteralDoesNotCount", "AISetEventCallback('', 'Handle');", emckSetCallback, "", "Handle", "", "",
         ""},
        {"StringIsNoNameLiteral", "AISetEventCallback(\"Ev\", 'H', \"S\");", emckSetCallback, "", "H", "", "", ""},
        {"OnlyFirstTokenIsLookedAt", "AIStartEvent(Prefix $ 'Ev', 'X');", emckStart, "", "", "", "'X'", ""},
        {"ClearRecordsOnlyTheEvent", "Pawn.AIClearEvent('LoudNoise', 'Other');", emckClear, "LoudNoise", "", "", "",
         "Pawn"},
        {"ClearCallbackRecordsOnlyTheEvent", "AIClearEventCallback('Ev', 'Cb');", emckClearCallback, "Ev", "", "", "",
         ""},
        {"EventTypeTextJoinsTokens", "AIEndEvent('Ev', a + F(b, c)[1] - Local Var);", emckEnd, "Ev", "", "",
         "a+F(b,c)[1]-Local Var", ""},
        {"EmptyArgumentList", "AISendEvent();", emckSend, "", "", "", "", ""},
        {"SecondArgumentEmpty", "AISendEvent('Ev',);", emckSend, "Ev", "", "", "", ""},
        {"CommentsInsideAreSkipped", "AISendEvent(/* c */ 'Ev', // c\n Type);", emckSend, "Ev", "", "", "Type", ""},
        {"BracesInsideArgumentDoNotEndIt", "AISendEvent('Ev', {a, b});", emckSend, "Ev", "", "", "{a,b}", ""},
        {"UnclosedNameIsNoLiteral", "AISendEvent('Ev\n);", emckSend, "", "", "", "", ""},
        {"MemberCallOnChain", "Self.Owner.AISendEvent('Ev');", emckSend, "Ev", "", "", "", "Self.Owner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto site = ParseOne(QString::fromLatin1(c.Text));
        ASSERT_TRUE(site);
        EXPECT_EQ(site->Kind, c.Kind);
        EXPECT_EQ(site->EventName(), QString::fromLatin1(c.Event));
        // The literal flag is set exactly when a name was recorded, and exactly when the event
        // token is a name token.
        EXPECT_EQ(site->bEventNameLiteral, *c.Event != 0);
        EXPECT_EQ(site->bEventNameLiteral, site->EventToken.Kind == utkName);
        EXPECT_EQ(site->CallbackName(), QString::fromLatin1(c.Callback));
        EXPECT_EQ(site->bCallbackNameLiteral, *c.Callback != 0);
        EXPECT_EQ(site->ScoreCallbackName(), QString::fromLatin1(c.Score));
        EXPECT_EQ(site->bScoreCallbackNameLiteral, *c.Score != 0);
        EXPECT_EQ(site->EventTypeText, QString::fromLatin1(c.EventType));
        EXPECT_EQ(site->ReceiverExpression(), QString::fromLatin1(c.Receiver));
    }
}

TEST(EventManager, SuccessLeavesTheLexerAfterTheClosingParenthesis)
{
    // Nested "()" and "[]" arguments are skipped whole, so the lexer stops after the call's own
    // ")".
    TQNLexer lexer(QStringLiteral("AISendEvent('A', (1), [2]) Next"));
    std::unique_ptr<TQNEventManagerCallSite> site;
    ASSERT_TRUE(ParseFirstCall(lexer, lexer.SourceText(), site));
    EXPECT_EQ(lexer.NextToken().Text, QStringLiteral("Next"));
}

TEST(EventManager, NameWithoutParenthesisIsNoCallAndConsumesNothing)
{
    TQNLexer lexer(QStringLiteral("AISendEvent = 1;"));
    // The site is prefilled to show that failure resets it to null; "=" still comes next, so
    // nothing was consumed.
    std::unique_ptr<TQNEventManagerCallSite> site = std::make_unique<TQNEventManagerCallSite>();
    EXPECT_FALSE(ParseFirstCall(lexer, lexer.SourceText(), site));
    EXPECT_FALSE(site);
    EXPECT_EQ(lexer.NextToken().Text, QStringLiteral("="));
}

TEST(EventManager, NonEventFunctionTokenFailsWithoutReading)
{
    TQNLexer lexer(QStringLiteral("Log ('x');"));
    const TQNToken name = lexer.NextToken();
    std::unique_ptr<TQNEventManagerCallSite> site;
    // A name that is not an event-manager call fails before reading, leaving "(" next.
    EXPECT_FALSE(TQNDeusExEventManager::TryParseCall(lexer, name, lexer.SourceText(), {}, {}, {}, {}, site));
    EXPECT_EQ(lexer.NextToken().Text, QStringLiteral("("));
}

// An unfinished call being typed must not hide the complete calls after it.
TEST(EventManager, UnclosedCallStopsAtTheEndOfItsStatement)
{
    // StopsOn is the token the lexer must return after a failed parse: the statement's ";" (even
    // one inside open parentheses) or the block's "}".
    const struct {
        const char* Name;
        const char* Text;
        const char* StopsOn;
    } cases[] = {
        {"Semicolon", "function A() { AISendEvent('Lost', ; }\nfunction B() { AISendEvent('Found'); }", ";"},
        {"SemicolonInsideParentheses",
         "function A() { AISendEvent('Lost', F(a; }\nfunction B() { AISendEvent('Found'); }", ";"},
        {"ClosingBraceOfTheBlock", "function A() { AISendEvent('Lost', a\n}\nfunction B() { AISendEvent('Found'); }",
         "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString text = QString::fromLatin1(c.Text);
        TQNLexer lexer(text);
        std::unique_ptr<TQNEventManagerCallSite> site;
        EXPECT_FALSE(ParseFirstCall(lexer, text, site));
        EXPECT_FALSE(site);
        EXPECT_EQ(lexer.NextToken().Text, QString::fromLatin1(c.StopsOn));
        // After the failed call is given up, the next search finds the complete one in B.
        ASSERT_TRUE(ParseFirstCall(lexer, text, site));
        ASSERT_TRUE(site);
        EXPECT_EQ(site->EventName(), QStringLiteral("Found"));
        // The expected line counts the newlines before the last call plus one, which is 2 here.
        EXPECT_EQ(site->CallToken.Line,
                  text.left(text.lastIndexOf(QLatin1String("AISendEvent"))).count(QLatin1Char('\n')) + 1);
    }
}

TEST(EventManager, CallRunningToTheEndOfTheTextFails)
{
    // A call still open at the end of the text fails and leaves the lexer at end of file.
    TQNLexer lexer(QStringLiteral("AISendEvent('A', (b"));
    std::unique_ptr<TQNEventManagerCallSite> site;
    EXPECT_FALSE(ParseFirstCall(lexer, lexer.SourceText(), site));
    EXPECT_FALSE(site);
    EXPECT_EQ(lexer.NextToken().Kind, utkEndOfFile);
}

TEST(EventManager, ReceiverExpression)
{
    const struct {
        // A chain of identifiers joined by dots, with whitespace allowed around them, is returned
        // as is. A call, an index or a dot with no identifier before it gives "<expression>", and
        // no dot gives an empty receiver.
        const char* Line; // "|" marks the called name
        const char* Receiver;
    } cases[] = {
        {"|AISendEvent(", ""},
        {"\t  |AISendEvent(", ""},
        {"x = |AISendEvent(", ""},
        {"Pawn.|AISendEvent(", "Pawn"},
        {"\tPawn .\t|AISendEvent(", "Pawn"},
        {"Self.Owner.|AISendEvent(", "Self.Owner"},
        {"if (a) P_2.|AISendEvent(", "P_2"},
        {"GetPlayer().|AISendEvent(", "<expression>"},
        {"Arr[0].|AISendEvent(", "<expression>"},
        {".|AISendEvent(", "<expression>"},
        {"  . |AISendEvent(", "<expression>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const Annotated a = Annotate(QString::fromLatin1(c.Line));
        EXPECT_EQ(TQNDeusExEventManager::ExtractReceiverExpression(a.Text, a.Columns[0]),
                  QString::fromLatin1(c.Receiver));
    }
    // Columns outside the line read nothing outside it.
    TQNDeusExEventManager::ExtractReceiverExpression(QStringLiteral("Pawn."), 40);
    // Column 0 and an empty line both give an empty receiver.
    EXPECT_TRUE(TQNDeusExEventManager::ExtractReceiverExpression(QStringLiteral("Pawn."), 0).isEmpty());
    EXPECT_TRUE(TQNDeusExEventManager::ExtractReceiverExpression(QString(), 1).isEmpty());
}

TEST(EventManager, ContainsPosition)
{
    const Annotated a = Annotate(QStringLiteral("AISetEventCallback(|'|A|', '|B|B|', '|C|')"));
    // Carets: 0 apostrophe before A, 1 A, 2 apostrophe after A, 3 B, 4 second B, 5 apostrophe, 6 C, 7 apostrophe.
    const auto site = ParseOne(a.Text);
    ASSERT_TRUE(site);
    const auto& col = a.Columns;
    // Misses must reset kind to emnkEventName and both ends to 0; the prefills (emnkCallback, -1)
    // show the reset happened. A hit returns the literal's kind and its first and last columns.
    const struct {
        std::int32_t Line;
        std::int32_t Column;
        bool bInside;
        TQNEventManagerNavigationKind Kind;
        std::int32_t Start;
        std::int32_t End;
    } cases[] = {
        {1, col[0], false, emnkEventName, 0, 0},
        {1, col[1], true, emnkEventName, col[1], col[1]},
        {1, col[2], false, emnkEventName, 0, 0},
        {1, col[3], true, emnkCallback, col[3], col[4]},
        {1, col[4], true, emnkCallback, col[3], col[4]},
        {1, col[5], false, emnkEventName, 0, 0},
        {1, col[6], true, emnkScoreCallback, col[6], col[6]},
        {1, col[7], false, emnkEventName, 0, 0},
        {2, col[1], false, emnkEventName, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Line << ":" << c.Column);
        TQNEventManagerNavigationKind kind = emnkCallback;
        std::int32_t start = -1;
        std::int32_t end = -1;
        EXPECT_EQ(site->ContainsPosition(c.Line, c.Column, kind, start, end), c.bInside);
        EXPECT_EQ(kind, c.Kind);
        EXPECT_EQ(start, c.Start);
        EXPECT_EQ(end, c.End);
    }
}

TEST(EventManager, NewCallSiteIsEmpty)
{
    const TQNEventManagerCallSite site;
    // A default site has the send kind, no literal flags, and unknown tokens ending at 0, so no
    // position falls inside it.
    EXPECT_EQ(site.Kind, emckSend);
    EXPECT_FALSE(site.bEventNameLiteral || site.bCallbackNameLiteral || site.bScoreCallbackNameLiteral);
    for (const TQNToken* t : {&site.CallToken, &site.EventToken, &site.CallbackToken, &site.ScoreCallbackToken}) {
        EXPECT_EQ(t->Kind, utkUnknown);
        EXPECT_EQ(t->EndPos, 0);
    }
    TQNEventManagerNavigationKind kind;
    std::int32_t start;
    std::int32_t end;
    EXPECT_FALSE(site.ContainsPosition(1, 1, kind, start, end));
}

// Any text: every call site found lies inside the text and its literals are source slices.
TEST(EventManager, RandomTextsNeverBreakTheCallReader)
{
    // The fixed seed makes the 3000 texts the same on every run.
    std::mt19937 rng(1405);
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        // Half the texts hold a call frame around random arguments.
        QString text = RandomText(rng, int(rng() % 40));
        if (i % 2 == 0)
            text += QStringLiteral("AISetEventCallback('") + RandomText(rng, int(rng() % 6)) + QStringLiteral("', ") +
                    RandomText(rng, int(rng() % 6)) + QStringLiteral(")") + RandomText(rng, int(rng() % 20));
        SCOPED_TRACE(testing::Message() << "text " << i);
        TQNLexer lexer(text);
        // The guard allows at most one token per character plus one, so a lexer that stopped
        // advancing cannot hang the test.
        for (int guard = 0; guard <= text.size() + 1; ++guard) {
            const TQNToken token = lexer.NextToken();
            if (token.Kind == utkEndOfFile)
                break;
            const std::int32_t before = lexer.Position();
            std::unique_ptr<TQNEventManagerCallSite> site;
            // Any token may stand in for the name; the line text is taken as it comes.
            const bool bCall =
                TQNDeusExEventManager::TryParseCall(lexer, token, LineOf(text, token.Line), {}, {}, {}, {}, site);
            // A true result must come with a site, and a false one without.
            EXPECT_EQ(bCall, bool(site));
            // Parsing may consume tokens but never move the lexer back.
            EXPECT_GE(lexer.Position(), before);
            if (!site)
                continue;
            ++found;
            for (const TQNToken* t : {&site->EventToken, &site->CallbackToken, &site->ScoreCallbackToken}) {
                if (t->Kind == utkUnknown)
                    continue;
                ASSERT_GE(t->StartPos, 1);
                ASSERT_LE(t->EndPos, text.size());
                // Positions are 1-based and inclusive, so mid takes StartPos - 1 and EndPos -
                // StartPos + 1 characters: 5 to 7 reads mid(4, 3).
                EXPECT_EQ(t->Text, text.mid(t->StartPos - 1, t->EndPos - t->StartPos + 1));
            }
            TQNEventManagerNavigationKind kind;
            std::int32_t start;
            std::int32_t end;
            // The result is not checked; the call only has to run on any site found.
            site->ContainsPosition(token.Line, token.Column + 1, kind, start, end);
        }
    }
    EXPECT_GT(found, 300); // the texts do hold calls
}
