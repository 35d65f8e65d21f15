/*
 * Tests the lexer over hand-written cases and over random texts. The hand-written cases cover
 * token kinds, texts, lowered texts, 1-based inclusive positions, lines and columns, and also
 * push-back, reset, identifier lowering and filtered reads. Table cases run through LexAll, which
 * drains NextToken up to the end token, and ExpectTokens compares them field by field. The random
 * texts from RandomText are checked for properties rather than fixed output: tokens cover every
 * non-blank character in order, a read without comments equals a full read less its comments, and
 * a filtered read equals the taken part of a full read. Fixed seeds make every random run
 * repeatable.
 */
#include "QNLexer.h"
#include "QNRandomScriptText.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

namespace {

// Returns every token before the end token, without the end token itself, so an empty or all-blank
// text gives an empty vector.
std::vector<TQNToken> LexAll(const QString& Text, bool bIncludeComments)
{
    TQNLexer lexer(Text);
    std::vector<TQNToken> tokens;
    for (;;) {
        TQNToken token = lexer.NextToken(bIncludeComments);
        if (token.Kind == utkEndOfFile)
            return tokens;
        tokens.push_back(std::move(token));
    }
}

// Positions are 1-based and EndPos is inclusive, so a one-character token has StartPos equal to
// EndPos. bClosed defaults to true, so only unterminated strings, names, object constants and
// comments need to set it.
struct ExpectedToken {
    TQNTokenKind Kind;
    const char16_t* Text;
    int Line;
    int Column;
    int StartPos;
    int EndPos;
    bool bClosed = true;
};

struct LexCase {
    const char* Name;
    const char16_t* Text;
    bool bIncludeComments;
    std::vector<ExpectedToken> Tokens;
};

// The size ASSERT returns before any indexing when the counts differ. LowerText is not in the
// table. For every kind, not only identifiers, it is checked against NormalizeIdentifier of the
// actual text.
void ExpectTokens(const std::vector<TQNToken>& Actual, const std::vector<ExpectedToken>& Expected)
{
    ASSERT_EQ(Actual.size(), Expected.size());
    for (size_t i = 0; i < Expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "token " << i);
        const TQNToken& a = Actual[i];
        const ExpectedToken& e = Expected[i];
        EXPECT_EQ(a.Kind, e.Kind);
        EXPECT_EQ(a.Text, QStringView(e.Text).toString());
        EXPECT_EQ(a.LowerText, TQNLexer::NormalizeIdentifier(a.Text));
        EXPECT_EQ(a.Line, e.Line);
        EXPECT_EQ(a.Column, e.Column);
        EXPECT_EQ(a.StartPos, e.StartPos);
        EXPECT_EQ(a.EndPos, e.EndPos);
        EXPECT_EQ(a.bClosed, e.bClosed);
    }
}

} // namespace

TEST(Lexer, EmptyTextYieldsTheEndToken)
{
    TQNLexer lexer(QString{});
    for (int i = 0; i < 2; ++i) {
        const TQNToken t = lexer.NextToken();
        EXPECT_EQ(t.Kind, utkEndOfFile);
        EXPECT_EQ(t.Line, 1);
        EXPECT_EQ(t.Column, 1);
        EXPECT_EQ(t.StartPos, 1);
        EXPECT_EQ(t.EndPos, 0);
        EXPECT_TRUE(t.bClosed);
        EXPECT_TRUE(t.Text.isEmpty());
    }
}

TEST(Lexer, EndTokenStandsAfterTheTextAndRepeats)
{
    TQNLexer lexer(QStringLiteral("a\n  "));
    EXPECT_EQ(lexer.NextToken().Text, QStringLiteral("a"));
    for (int i = 0; i < 3; ++i) {
        const TQNToken t = lexer.NextToken();
        EXPECT_EQ(t.Kind, utkEndOfFile);
        EXPECT_EQ(t.Line, 2);
        EXPECT_EQ(t.Column, 3);
        EXPECT_EQ(t.StartPos, 5);
        EXPECT_EQ(t.EndPos, 4);
    }
}

TEST(Lexer, TokenTable)
{
    const std::vector<LexCase> cases = {
        {"CrLfStartsOneLine", u"a\r\nb", false, {{utkIdentifier, u"a", 1, 1, 1, 1}, {utkIdentifier, u"b", 2, 1, 4, 4}}},
        {"LoneCrIsAColumn", u"a\rb", false, {{utkIdentifier, u"a", 1, 1, 1, 1}, {utkIdentifier, u"b", 1, 3, 3, 3}}},
        {"TabIsOneColumn", u"\tx", false, {{utkIdentifier, u"x", 1, 2, 2, 2}}},
        {"NestedBlockCommentDropped", u"/* a /* b */ c */x", false, {{utkIdentifier, u"x", 1, 18, 18, 18}}},
        {"NestedBlockCommentKept",
         u"/* /* */ */\nx",
         true,
         {{utkComment, u"/* /* */ */", 1, 1, 1, 11}, {utkIdentifier, u"x", 2, 1, 13, 13}}},
        {"BlockCommentOpenedTwiceClosedOnce",
         u"/* /* */ x\ny",
         true,
         {{utkComment, u"/* /* */ x\ny", 1, 1, 1, 12, false}}},
        {"TokenAfterMultiLineComment", u"/* a\n bc */d", false, {{utkIdentifier, u"d", 2, 7, 12, 12}}},
        {"LineCommentEndsBeforeCr",
         u"// c\r\nx",
         true,
         {{utkComment, u"// c", 1, 1, 1, 4}, {utkIdentifier, u"x", 2, 1, 7, 7}}},
        {"LineCommentAtEnd", u"x//", true, {{utkIdentifier, u"x", 1, 1, 1, 1}, {utkComment, u"//", 1, 2, 2, 3}}},
        {"EscapedQuoteInString",
         u"\"a\\\"b\";",
         false,
         {{utkString, u"\"a\\\"b\"", 1, 1, 1, 6}, {utkSymbol, u";", 1, 7, 7, 7}}},
        {"UnclosedStringEndsBeforeLineBreak",
         u"\"abc\nx",
         false,
         {{utkString, u"\"abc", 1, 1, 1, 4, false}, {utkIdentifier, u"x", 2, 1, 6, 6}}},
        {"BackslashBeforeLineBreak", u"\"a\\\r\n", false, {{utkString, u"\"a\\", 1, 1, 1, 3, false}}},
        {"BackslashAtEnd", u"\"a\\", false, {{utkString, u"\"a\\", 1, 1, 1, 3, false}}},
        {"NameHasNoEscapes", u"'a\\'b", false, {{utkName, u"'a\\'", 1, 1, 1, 4}, {utkIdentifier, u"b", 1, 5, 5, 5}}},
        {"UnclosedName", u"'ab", false, {{utkName, u"'ab", 1, 1, 1, 3, false}}},
        {"ObjectConst",
         u"Texture'Pkg.Skins.Tex';",
         false,
         {{utkObjectConst, u"Texture'Pkg.Skins.Tex'", 1, 1, 1, 22}, {utkSymbol, u";", 1, 23, 23, 23}}},
        {"UnclosedObjectConst",
         u"Sound'Pkg.Snd\nx",
         false,
         {{utkObjectConst, u"Sound'Pkg.Snd", 1, 1, 1, 13, false}, {utkIdentifier, u"x", 2, 1, 15, 15}}},
        {"SpaceBeforeApostropheGivesName",
         u"Sound 'Snd'",
         false,
         {{utkIdentifier, u"Sound", 1, 1, 1, 5}, {utkName, u"'Snd'", 1, 7, 7, 11}}},
        {"TripleShift",
         u"a>>>=b",
         false,
         {{utkIdentifier, u"a", 1, 1, 1, 1},
          {utkSymbol, u">>>", 1, 2, 2, 4},
          {utkSymbol, u"=", 1, 5, 5, 5},
          {utkIdentifier, u"b", 1, 6, 6, 6}}},
        {"TwoCharSymbol",
         u"a>=b",
         false,
         {{utkIdentifier, u"a", 1, 1, 1, 1}, {utkSymbol, u">=", 1, 2, 2, 3}, {utkIdentifier, u"b", 1, 4, 4, 4}}},
        {"UnknownPairsSplit",
         u"$=::->",
         false,
         {{utkSymbol, u"$", 1, 1, 1, 1},
          {utkSymbol, u"=", 1, 2, 2, 2},
          {utkSymbol, u":", 1, 3, 3, 3},
          {utkSymbol, u":", 1, 4, 4, 4},
          {utkSymbol, u"-", 1, 5, 5, 5},
          {utkSymbol, u">", 1, 6, 6, 6}}},
        {"ExponentIsNotPartOfNumber",
         u"1e5",
         false,
         {{utkInteger, u"1", 1, 1, 1, 1}, {utkIdentifier, u"e5", 1, 2, 2, 3}}},
        {"FloatSuffixIsAnIdentifier",
         u"1.0f",
         false,
         {{utkFloat, u"1.0", 1, 1, 1, 3}, {utkIdentifier, u"f", 1, 4, 4, 4}}},
        {"HexInteger", u"0x1F", false, {{utkInteger, u"0x1F", 1, 1, 1, 4}}},
        {"TwoDotsStillOneFloat", u"1.5.2", false, {{utkFloat, u"1.5.2", 1, 1, 1, 5}}},
        {"SignJoinsNumberWithoutSpace",
         u"a-1",
         false,
         {{utkIdentifier, u"a", 1, 1, 1, 1}, {utkInteger, u"-1", 1, 2, 2, 3}}},
        {"SignAloneWithSpace",
         u"a - 1",
         false,
         {{utkIdentifier, u"a", 1, 1, 1, 1}, {utkSymbol, u"-", 1, 3, 3, 3}, {utkInteger, u"1", 1, 5, 5, 5}}},
        {"PlusJoinsNumber", u"x+2", false, {{utkIdentifier, u"x", 1, 1, 1, 1}, {utkInteger, u"+2", 1, 2, 2, 3}}},
        {"IdentifierKeepsCaseLowerTextLowered", u"Abc_1", false, {{utkIdentifier, u"Abc_1", 1, 1, 1, 5}}},
        {"OddCharactersAreOneCharSymbols",
         u"\f\u00C4\uFEFF",
         false,
         {{utkSymbol, u"\f", 1, 1, 1, 1}, {utkSymbol, u"\u00C4", 1, 2, 2, 2}, {utkSymbol, u"\uFEFF", 1, 3, 3, 3}}},
    };
    // All cases run in one test, so the trace names the failing case.
    for (const LexCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectTokens(LexAll(QStringView(c.Text).toString(), c.bIncludeComments), c.Tokens);
    }
}

TEST(Lexer, NulIsASymbolAndEndsLineBoundTokens)
{
    // The text is a quote, a, NUL, b//c, NUL, d. The string stops before the first NUL and is
    // unclosed. Each NUL becomes a one-character symbol, and the line comment //c also stops
    // before the second NUL, so d is its own token: six in all.
    const QString text = QStringLiteral("\"a") + QChar(0) + QStringLiteral("b//c") + QChar(0) + QStringLiteral("d");
    const std::vector<TQNToken> tokens = LexAll(text, true);
    ASSERT_EQ(tokens.size(), 6u);
    EXPECT_EQ(tokens[0].Kind, utkString);
    EXPECT_FALSE(tokens[0].bClosed);
    EXPECT_EQ(tokens[0].Text, QStringLiteral("\"a"));
    EXPECT_EQ(tokens[1].Kind, utkSymbol);
    EXPECT_EQ(tokens[1].Text, QString(QChar(0)));
    EXPECT_EQ(tokens[2].Text, QStringLiteral("b"));
    EXPECT_EQ(tokens[3].Text, QStringLiteral("//c"));
    EXPECT_EQ(tokens[4].Text, QString(QChar(0)));
    EXPECT_EQ(tokens[5].Text, QStringLiteral("d"));
}

TEST(Lexer, LowerTextAndKeywordTests)
{
    // The tokens are an identifier, the symbol == and the name 'Name'. The expectations show
    // IsIdentifier and IsKeyword matching the identifier in any case, and IsSymbol refusing it
    // even with identical text.
    const std::vector<TQNToken> tokens = LexAll(QStringLiteral("DefaultProperties == 'Name'"), false);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].LowerText, QStringLiteral("defaultproperties"));
    EXPECT_TRUE(tokens[0].IsIdentifier(QStringLiteral("DEFAULTPROPERTIES")));
    EXPECT_TRUE(tokens[0].IsKeyword(QLatin1StringView("defaultProperties")));
    EXPECT_FALSE(tokens[0].IsSymbol(QStringLiteral("DefaultProperties")));
    EXPECT_TRUE(tokens[1].IsSymbol(QLatin1StringView("==")));
    EXPECT_FALSE(tokens[1].IsIdentifier(QStringLiteral("==")));
    // A name literal is not an identifier, whatever its text.
    EXPECT_FALSE(tokens[2].IsIdentifier(QStringLiteral("'name'")));
    // A name's lowered text keeps its quotes.
    EXPECT_EQ(tokens[2].LowerText, QStringLiteral("'name'"));
}

TEST(Lexer, UnquotedStringsAndNames)
{
    // Column is the column of the unquoted result. For two spaces and a quote, the inner text
    // starts at column 4.
    const struct {
        const char16_t* Text;
        const char16_t* Unquoted; // null: the token has no unquoted form
        int Column;
    } cases[] = {
        {u"  \"Sounds\"", u"Sounds", 4}, {u"'Idle'", u"Idle", 2}, {u"''", nullptr, 0},
        {u"\"\"", nullptr, 0},           {u"'Open", nullptr, 0},  {u"Idle", nullptr, 0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        SCOPED_TRACE(text.toStdString());
        const std::vector<TQNToken> tokens = LexAll(text, false);
        ASSERT_EQ(tokens.size(), 1u);
        // Filled beforehand so that a failing TryGetUnquoted can be shown to leave its output as
        // it was.
        TQNToken result;
        result.Text = QStringLiteral("untouched");
        const bool bUnquoted = tokens[0].TryGetUnquoted(result);
        ASSERT_EQ(bUnquoted, c.Unquoted != nullptr);
        if (!bUnquoted) {
            EXPECT_EQ(result.Text, QStringLiteral("untouched"));
            continue;
        }
        EXPECT_EQ(result.Kind, tokens[0].Kind);
        EXPECT_EQ(result.Text, QString::fromUtf16(c.Unquoted));
        EXPECT_EQ(result.LowerText, TQNLexer::NormalizeIdentifier(result.Text));
        EXPECT_EQ(result.Column, c.Column);
        // Unquoting drops one quote at each end. "Sounds" in quotes spans 3..10, and its inner
        // text spans 4..9.
        EXPECT_EQ(result.StartPos, tokens[0].StartPos + 1);
        EXPECT_EQ(result.EndPos, tokens[0].EndPos - 1);
    }
}

TEST(Lexer, PushBack)
{
    // Exercises peeking, a push-back stack with comments in it, and reading without texts.
    TQNLexer lexer(QStringLiteral("a /* c */ b c"));
    const TQNToken peeked = lexer.PeekToken();
    EXPECT_EQ(peeked.Text, QStringLiteral("a"));
    EXPECT_EQ(lexer.Position(), 2); // peeking reads ahead, pushing back does not move
    const TQNToken a = lexer.NextToken();
    EXPECT_EQ(a.Text, QStringLiteral("a"));
    EXPECT_EQ(a.StartPos, peeked.StartPos);

    const TQNToken comment = lexer.NextToken(true);
    ASSERT_EQ(comment.Kind, utkComment);
    const TQNToken b = lexer.NextToken();
    const std::int32_t position = lexer.Position();
    const std::int32_t column = lexer.Column();
    // Pushed-back tokens come out last in, first out. b was pushed after the comment, so b is read
    // first and the comment second.
    lexer.UngetToken(comment);
    lexer.UngetToken(b);
    lexer.UngetToken(TQNToken::Empty()); // ignored
    EXPECT_EQ(lexer.Position(), position);
    EXPECT_EQ(lexer.Column(), column);
    // The reads after the push-backs come from the stack, so Position and Column were not moved by
    // pushing back.
    EXPECT_EQ(lexer.NextToken().Text, QStringLiteral("b"));
    // A pushed-back comment comes back even when comments are excluded.
    const TQNToken again = lexer.NextToken(false);
    EXPECT_EQ(again.Kind, utkComment);
    EXPECT_EQ(again.StartPos, comment.StartPos);
    EXPECT_EQ(lexer.NextToken().Text, QStringLiteral("c"));
    EXPECT_EQ(lexer.NextToken().Kind, utkEndOfFile);

    // A token read without its texts and pushed back comes back from NextToken with them.
    lexer.Reset(QStringLiteral("Foo ("));
    const TQNToken bare = lexer.NextTokenWithoutText();
    EXPECT_TRUE(bare.Text.isEmpty());
    lexer.UngetToken(bare);
    const TQNToken foo = lexer.NextToken();
    EXPECT_EQ(foo.Text, QStringLiteral("Foo"));
    EXPECT_EQ(foo.LowerText, QStringLiteral("foo"));
    EXPECT_EQ(foo.StartPos, 1);
}

TEST(Lexer, ResetStartsOverAndDropsPushedBackTokens)
{
    TQNLexer lexer(QStringLiteral("a\nb"));
    lexer.NextToken();
    lexer.UngetToken(lexer.NextToken());
    // Reset must drop the pushed-back b and restart line and position counts. If it did not, the
    // next read would give b instead of x.
    lexer.Reset(QStringLiteral("x"));
    const TQNToken t = lexer.NextToken();
    EXPECT_EQ(t.Text, QStringLiteral("x"));
    EXPECT_EQ(t.Line, 1);
    EXPECT_EQ(t.StartPos, 1);
    EXPECT_EQ(lexer.NextToken().Kind, utkEndOfFile);
}

// Lowering goes letter by letter and never changes the length in UTF-16 units, which is checked
// for every case. İ becomes a single i, and a letter outside the basic plane stays a surrogate
// pair.
TEST(Lexer, NormalizeIdentifier)
{
    const struct {
        const char16_t* In;
        const char16_t* Out;
    } cases[] = {
        {u"", u""},
        {u"already_lower1", u"already_lower1"},
        {u"PlayerPawn", u"playerpawn"},
        {u"\u00C4RGER\u00D6", u"\u00E4rger\u00F6"},
        {u"\u03A3\u0391\u03A3", u"\u03C3\u03B1\u03C3"}, // no final-sigma rule: per letter
        {u"\u0130X", u"ix"},                            // keeps its length
        {u"\U00010400A", u"\U00010428a"},               // letter outside the basic plane
    };
    for (const auto& c : cases) {
        const QString in = QStringView(c.In).toString();
        SCOPED_TRACE(in.toStdString());
        const QString out = TQNLexer::NormalizeIdentifier(in);
        EXPECT_EQ(out, QStringView(c.Out).toString());
        EXPECT_EQ(out.size(), in.size());
    }
    // A lone surrogate stays as it is.
    const QString lone = QString(QChar(char16_t(0xD801))) + QStringLiteral("A");
    EXPECT_EQ(TQNLexer::NormalizeIdentifier(lone), QString(QChar(char16_t(0xD801))) + QStringLiteral("a"));
}

namespace {

// Checks, for any text, that tokens including comments come in order without overlapping. Only
// spaces, tabs, CR and LF may fall between them. Each token must carry exactly its slice of the
// text, with line and column recomputed from the LFs before it. guard allows one token per
// character plus the end token, so a lexer that stops advancing fails instead of looping.
void CheckTokensCoverText(const QString& text)
{
    TQNLexer lexer(text);
    // Advances past each token's EndPos, so every character is checked once, either as a gap or as
    // part of a token.
    std::int32_t next = 1; // first position not yet covered
    for (int guard = 0; guard <= text.size() + 1; ++guard) {
        const TQNToken t = lexer.NextToken(true);
        for (std::int32_t p = next; p < t.StartPos; ++p) {
            const char16_t c = text[p - 1].unicode();
            ASSERT_TRUE(c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
                << "character " << int(c) << " at " << p << " is in no token";
        }
        ASSERT_GE(t.StartPos, next);
        if (t.Kind == utkEndOfFile) {
            EXPECT_EQ(t.StartPos, text.size() + 1);
            EXPECT_EQ(t.EndPos, text.size());
            return;
        }
        ASSERT_LE(t.StartPos, t.EndPos);
        ASSERT_LE(t.EndPos, text.size());
        EXPECT_EQ(t.Text, text.mid(t.StartPos - 1, t.EndPos - t.StartPos + 1));
        EXPECT_EQ(t.LowerText, TQNLexer::NormalizeIdentifier(t.Text));
        // Searches back from the character just before the token (0-based StartPos - 2), giving -1
        // when there is no LF. In "ab\ncd" the token cd starts at 4 and the LF is at index 2, so
        // its column is 4 - 3 = 1.
        const qsizetype lastLf = t.StartPos >= 2 ? text.lastIndexOf(QLatin1Char('\n'), t.StartPos - 2) : -1;
        EXPECT_EQ(t.Line, 1 + text.left(t.StartPos - 1).count(QLatin1Char('\n')));
        EXPECT_EQ(t.Column, t.StartPos - (lastLf + 1));
        next = t.EndPos + 1;
    }
    FAIL() << "the lexer never reached the end of the text";
}

} // namespace

TEST(Lexer, RandomTextsAreCoveredByTokensInOrder)
{
    // A fixed seed lets a failing text be rebuilt from its number in the trace.
    std::mt19937 rng(20261214);
    for (int i = 0; i < 3000; ++i) {
        QString text = RandomText(rng, int(rng() % 60));
        if (i % 50 == 0) // long texts take the shared-text path
            while (text.size() < 6000)
                text += RandomText(rng, 40);
        SCOPED_TRACE(testing::Message() << "text " << i);
        CheckTokensCoverText(text);
        // An ASSERT failing inside the helper only returns from the helper, so the test has to
        // stop here itself.
        if (HasFatalFailure())
            return;
        // Without comments: the same tokens, less the comments.
        std::vector<TQNToken> expected = LexAll(text, true);
        std::erase_if(expected, [](const TQNToken& t) { return t.Kind == utkComment; });
        const std::vector<TQNToken> actual = LexAll(text, false);
        // Comparing field by field shows that skipped comments leave the positions, lines and
        // columns of the other tokens unchanged.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t k = 0; k < actual.size(); ++k) {
            ASSERT_EQ(actual[k].StartPos, expected[k].StartPos);
            ASSERT_EQ(actual[k].Text, expected[k].Text);
            ASSERT_EQ(actual[k].Line, expected[k].Line);
            ASSERT_EQ(actual[k].Column, expected[k].Column);
        }
    }
}

namespace {

// Takes words of at most two characters and any word starting with a lowercase a. front() is only
// reached when the size is above 2, so an empty view is never read.
bool IsShortOrStartsWithA(QStringView Chars)
{
    return Chars.size() <= 2 || Chars.front() == QLatin1Char('a');
}

} // namespace

// A filtered read gives exactly the tokens of a full read that its filter takes, in place and
// kind, and a pushed-back token whatever it is.
TEST(Lexer, FilteredReadsGiveTheTakenTokensOfAFullRead)
{
    constexpr TQNTokenFilter filter({u'{', u'}', u';', u'('}, &IsShortOrStartsWithA);
    // Rebuilds the filter's choice for a full-read token. It takes single-character symbols in the
    // filter's set and identifiers that pass the word test. Every other kind, such as numbers,
    // strings and comments, is never taken.
    const auto takes = [&](const TQNLexer& Lexer, const TQNToken& Token) {
        const QStringView chars = Lexer.TokenChars(Token);
        if (Token.Kind == utkSymbol)
            return chars.size() == 1 && filter.TakesSymbol(chars.front().unicode());
        return Token.Kind == utkIdentifier && IsShortOrStartsWithA(chars);
    };
    std::mt19937 rng(20261215);
    for (int i = 0; i < 2000; ++i) {
        QString text = RandomText(rng, int(rng() % 80));
        // Every 40th text gets a fixed tail, so taken words and symbols are sure to appear.
        if (i % 40 == 0)
            text += QStringLiteral(" abc { x; } ( do ");
        SCOPED_TRACE(testing::Message() << "text " << i);
        TQNLexer full(text);
        std::vector<TQNToken> expected;
        // The full read is also textless, and TokenChars takes the characters from the lexer's own
        // source.
        for (TQNToken token = full.NextTokenWithoutText(); token.Kind != utkEndOfFile;
             token = full.NextTokenWithoutText())
            if (takes(full, token))
                expected.push_back(token);
        TQNLexer filtered(text);
        TQNToken token;
        for (const TQNToken& e : expected) {
            filtered.NextTokenWithoutText(token, filter);
            ASSERT_EQ(token.Kind, e.Kind);
            ASSERT_EQ(token.StartPos, e.StartPos);
            ASSERT_EQ(token.EndPos, e.EndPos);
            ASSERT_EQ(token.Line, e.Line);
            ASSERT_EQ(token.Column, e.Column);
            ASSERT_EQ(token.bClosed, e.bClosed);
            ASSERT_TRUE(token.Text.isEmpty());
        }
        // After the last taken token, the filtered read must skip the rest and end where the full
        // read ended. Its Line and Column must match too, so skipped tokens still have to count
        // lines.
        filtered.NextTokenWithoutText(token, filter);
        ASSERT_EQ(token.Kind, utkEndOfFile);
        EXPECT_EQ(token.StartPos, full.Position());
        EXPECT_EQ(filtered.Line(), full.Line());
        EXPECT_EQ(filtered.Column(), full.Column());
    }

    // A pushed-back token beats the filter. xyz is not taken but still comes back. Then = and 1
    // are skipped and ; is taken. yes has three letters and no leading a, so it is passed over
    // before the end.
    TQNLexer lexer(QStringLiteral("xyz = 1; yes"));
    const TQNToken first = lexer.NextToken();
    lexer.UngetToken(first);
    TQNToken token;
    lexer.NextTokenWithoutText(token, filter);
    EXPECT_EQ(token.StartPos, first.StartPos); // "xyz" is not taken, but was pushed back
    lexer.NextTokenWithoutText(token, filter);
    EXPECT_EQ(lexer.TokenChars(token), u";");
    lexer.NextTokenWithoutText(token, filter);
    EXPECT_EQ(token.Kind, utkEndOfFile);
}

namespace {

// Takes every word, so only the letter table and lengths decide.
bool AnyWord(QStringView)
{
    return true;
}

} // namespace

// With first letters by length, a filter takes only the identifiers of those lengths and
// letters (in any case) that its word test takes.
TEST(Lexer, FilterPassesOverWordsOfOtherLengthsAndFirstLetters)
{
    // Entry 3 sets the bits for a and d (the bit is the letter minus 'a'), and entries 0 to 2 are
    // zero.
    static constexpr std::uint32_t kLetters[] = {0, 0, 0, (1u << (u'a' - u'a')) | (1u << (u'd' - u'a'))};
    constexpr TQNTokenFilter filter({u';'}, &AnyWord, kLetters, 3);
    // Only abc, Abd, dog and Dab are three-letter identifiers starting with a or d in either case.
    // cat has the wrong letter, ab and abcd the wrong length, _ab starts with an underscore, xy9
    // with x, and the final b has one letter.
    TQNLexer lexer(QStringLiteral("abc Abd dog cat ab abcd _ab xy9 Dab; b"));
    std::vector<QString> taken;
    // The comma operator reads into token before the end check.
    for (TQNToken token; lexer.NextTokenWithoutText(token, filter), token.Kind != utkEndOfFile;)
        taken.push_back(lexer.TokenChars(token).toString());
    EXPECT_EQ(taken, (std::vector<QString>{QStringLiteral("abc"), QStringLiteral("Abd"), QStringLiteral("dog"),
                                           QStringLiteral("Dab"), QStringLiteral(";")}));
}

// Identifiers and comments end exactly where their characters do, whatever their length (the
// scanners take several characters a step), also at the end of the text and before
// characters from 128 on.
TEST(Lexer, TokensOfEveryLengthEndWhereTheirCharactersDo)
{
    // Every length from 1 to 20 is tried, so a run ends at each possible point within a
    // multi-character step.
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(testing::Message() << "length " << n);
        const QString run(n, QLatin1Char('w'));
        // NextLine 0 means the first token must be the only one.
        const struct {
            QString Text;
            bool bComments;
            TQNTokenKind Kind; // of the first token
            int EndPos;        // of the first token
            int NextLine;      // of the token after it, 0 for none
            int NextColumn;
        } cases[] = {
            {run, false, utkIdentifier, n, 0, 0},
            {run + QStringLiteral("("), false, utkIdentifier, n, 1, n + 1},
            {run + QChar(0xE9) + QStringLiteral("x"), false, utkIdentifier, n, 1, n + 1},
            {run + QChar(0xFF21), false, utkIdentifier, n, 1, n + 1},
            {QStringLiteral("_") + run + QStringLiteral("9 x"), false, utkIdentifier, n + 2, 1, n + 4},
            {QStringLiteral("//") + run, true, utkComment, n + 2, 0, 0},
            {QStringLiteral("//") + run + QStringLiteral("\rx"), true, utkComment, n + 2, 1, n + 4},
            {QStringLiteral("//") + run + QStringLiteral("\nx"), true, utkComment, n + 2, 2, 1},
            {QStringLiteral("/*") + run + QStringLiteral("*/x"), true, utkComment, n + 4, 1, n + 5},
            {QStringLiteral("/*") + run + QStringLiteral("\n") + run + QStringLiteral("*/x"), true, utkComment,
             2 * n + 5, 2, n + 3},
            {QStringLiteral("/*/*") + run + QStringLiteral("*/") + run + QStringLiteral("*/x"), true, utkComment,
             2 * n + 8, 1, 2 * n + 9},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Text.toStdString());
            const std::vector<TQNToken> tokens = LexAll(c.Text, c.bComments);
            ASSERT_FALSE(tokens.empty());
            EXPECT_EQ(tokens[0].Kind, c.Kind);
            EXPECT_EQ(tokens[0].StartPos, 1);
            EXPECT_EQ(tokens[0].EndPos, c.EndPos);
            EXPECT_TRUE(tokens[0].bClosed);
            ASSERT_EQ(tokens.size() > 1, c.NextLine > 0);
            if (c.NextLine > 0) {
                EXPECT_EQ(tokens[1].Line, c.NextLine);
                EXPECT_EQ(tokens[1].Column, c.NextColumn);
                if (c.NextLine == 1) {
                    EXPECT_EQ(tokens[1].StartPos, c.NextColumn);
                }
            }
        }
        // Unclosed comments run to the end of the text.
        for (const QString& text : {QStringLiteral("/*") + run, QStringLiteral("/*") + run + QStringLiteral("\n/*")}) {
            const std::vector<TQNToken> tokens = LexAll(text, true);
            ASSERT_EQ(tokens.size(), 1u);
            EXPECT_EQ(tokens[0].EndPos, text.size());
            EXPECT_FALSE(tokens[0].bClosed);
        }
    }
}

// Long texts share token texts between lexers on different threads.
TEST(Lexer, LexersOnSeveralThreadsAgree)
{
    // Builds a text of at least 200000 characters and lexes it once on this thread for reference.
    // Then four threads lex the same text at the same time.
    std::mt19937 rng(7);
    QString text;
    while (text.size() < 200000)
        text += RandomText(rng, 50);
    const std::vector<TQNToken> expected = LexAll(text, true);
    std::vector<std::vector<TQNToken>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&text, &result] { result = LexAll(text, true); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results) {
        ASSERT_EQ(result.size(), expected.size());
        for (size_t i = 0; i < result.size(); ++i) {
            ASSERT_EQ(result[i].Text, expected[i].Text);
            ASSERT_EQ(result[i].LowerText, expected[i].LowerText);
            ASSERT_EQ(result[i].StartPos, expected[i].StartPos);
        }
    }
}

// The lexers of one thread share one cache of token texts: a lexer started while another is
// half-way through a different text, and lexers made one after another (one per file), must
// each give the texts of their own source.
TEST(Lexer, LexersOfOneThreadKeepTheirOwnTexts)
{
    std::mt19937 rng(11);
    const auto longText = [&rng] {
        QString text;
        while (text.size() < 20000)
            text += RandomText(rng, 50);
        return text;
    };
    // Compares a token's text and lowered text with the slice of the source it came from.
    const auto expectOwnTexts = [](const QString& Source, const TQNToken& Token) {
        const QString chars = Source.mid(Token.StartPos - 1, Token.EndPos - Token.StartPos + 1);
        ASSERT_EQ(Token.Text, chars);
        ASSERT_EQ(Token.LowerText, TQNLexer::NormalizeIdentifier(chars));
    };
    // The outer lexer pauses after every 100 tokens while a new inner lexer reads a whole other
    // text, twenty times. Any text handed back from the wrong source would differ from the lexer's
    // own slice.
    const QString outerText = longText();
    TQNLexer outer(outerText);
    for (int file = 0; file < 20; ++file) {
        for (int i = 0; i < 100; ++i)
            expectOwnTexts(outerText, outer.NextToken(true));
        const QString innerText = longText();
        TQNLexer inner(innerText);
        for (TQNToken token = inner.NextToken(true); token.Kind != utkEndOfFile; token = inner.NextToken(true))
            expectOwnTexts(innerText, token);
        // An ASSERT failing in the lambda only returns from the lambda, so the test has to stop
        // here itself.
        if (HasFatalFailure())
            return;
    }
    // Drains the outer lexer, checking that its texts are still its own after all the inner
    // lexers.
    for (TQNToken token = outer.NextToken(true); token.Kind != utkEndOfFile; token = outer.NextToken(true))
        expectOwnTexts(outerText, token);
}
