/*
 * Checks the C++ lexer by tokenizing short strings and comparing the token texts, kinds, symbol
 * codes and line, column and position fields with expected values. Lex hides the out-parameter
 * form of Tokenize. Texts turns a list into plain strings through the list's Text accessor, so
 * most table rows compare only spelling. Further tests check that token text survives changes to
 * the caller's string, how CR, LF and CRLF advance lines, that Tokenize replaces its output and
 * accepts a null list, that the character-class helpers are ASCII-only, and that TokenizeBorrowed
 * yields the same tokens as Tokenize.
 */
#include "QNCppLexer.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Lets a test take the token list as a return value instead of passing an out-parameter.
TQNCppTokenList Lex(const QString& Text)
{
    TQNCppTokenList tokens;
    TQNCppLexer::Tokenize(Text, &tokens);
    return tokens;
}

// Each Text result is converted with toString so the list can be compared with a QStringList of
// expected spellings.
QStringList Texts(const TQNCppTokenList& Tokens)
{
    QStringList texts;
    for (const TQNCppToken& token : Tokens)
        texts << Tokens.Text(token).toString();
    return texts;
}

} // namespace

TEST(CppLexer, SplitsTextIntoTheExpectedTokens)
{
    struct Case {
        const char* Name;
        QString Text;
        QStringList Expected;
    };
    // Notable rows: a number runs through a following '+', so '1+2' is one token, while a leading
    // minus is its own symbol. '>>=' splits into '>>' and '='. '->*' splits into '->' and '*'. A
    // directive line yields nothing, even after leading blanks, when continued with a backslash,
    // or after a comment that ends on the same line. A '#' after other tokens on the line is a
    // plain symbol. An unclosed block comment swallows the rest of the text.
    const Case cases[] = {
        {"number runs through a sign", u"x = 1+2;"_qs, {"x", "=", "1+2", ";"}},
        {"float literal is one number", u"1.5e+3f .5"_qs, {"1.5e+3f", ".", "5"}},
        {"minus is its own symbol", u"-1"_qs, {"-", "1"}},
        {"arrow", u"a->b"_qs, {"a", "->", "b"}},
        {"arrow then star", u"a->*b"_qs, {"a", "->", "*", "b"}},
        {"shift assignment", u"a >>= 2"_qs, {"a", ">>", "=", "2"}},
        {"ellipsis and scope", u"A::B(...)"_qs, {"A", "::", "B", "(", "...", ")"}},
        {"all two-character operators",
         u":: -> && || == != <= >= ++ -- << >> += -= *= /= %= &= |= ^="_qs,
         {"::", "->", "&&", "||", "==", "!=", "<=", ">=", "++", "--",
          "<<", ">>", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="}},
        {"blanks before a directive", u"  #include \"Engine.h\""_qs, {}},
        {"continued define", u"#define X(a) \\\n   (a+1)\nint y;"_qs, {"int", "y", ";"}},
        {"number sign inside a line", u"x; #define"_qs, {"x", ";", "#", "define"}},
        {"directive after a comment that spans lines", u"/* a\n b */ #pragma once\nint"_qs, {"int"}},
        {"comments dropped", u"a // b\nc /* d */ e"_qs, {"a", "c", "e"}},
        {"escaped quote stays inside", u"\"a\\\"b\" c"_qs, {"\"a\\\"b\"", "c"}},
        {"doubled backslash closes", u"'\\\\' c"_qs, {"'\\\\'", "c"}},
        {"odd characters are symbols", u"$@\\\u00e9"_qs, {"$", "@", "\\", u"\u00e9"_qs}},
        {"unclosed block comment", u"a /* b\nc"_qs, {"a"}},
    };
    for (const Case& c : cases) {
        // The case name labels any failing comparison so the failing row can be told apart.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Texts(Lex(c.Text)), c.Expected);
    }
}

TEST(CppLexer, KindsFollowTheFirstCharacter)
{
    // Five tokens show that '0x1F' stays one number and that each quoted literal, quotes included,
    // is one token.
    const TQNCppTokenList tokens = Lex(u"Name 0x1F \"s\" 'c' ;"_qs);
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[0].Kind, ctkIdentifier);
    EXPECT_EQ(tokens[1].Kind, ctkNumber);
    EXPECT_EQ(tokens[2].Kind, ctkString);
    EXPECT_EQ(tokens[3].Kind, ctkCharacter);
    EXPECT_EQ(tokens[4].Kind, ctkSymbol);
}

TEST(CppLexer, SymbolCodesTellSymbolsApart)
{
    // Single-character symbols carry their own character as code, multi-character operators carry
    // a coc constant, and identifiers, literals, numbers and the non-ASCII letter all carry 0.
    const TQNCppTokenList tokens = Lex(u"a :: ; ... >> > - -> 'x' \"s\" 7 \u00e9 ^="_qs);
    std::vector<char16_t> codes;
    for (const TQNCppToken& token : tokens)
        codes.push_back(token.Code);
    // The braced list is wrapped in parentheses so its commas are not read as EXPECT_EQ macro
    // argument separators.
    EXPECT_EQ(codes, (std::vector<char16_t>{0, cocScope, u';', cocEllipsis, cocShiftRight, u'>', u'-', cocArrow, 0, 0,
                                            0, 0, cocXorAssign}));
}

TEST(CppLexer, TokenTextsOutliveTheCallersString)
{
    TQNCppTokenList tokens;
    {
        // The list is built from an owned string that is then changed and destroyed, yet Text(0)
        // must still give the original word.
        QString text = u"alpha beta"_qs;
        TQNCppLexer::Tokenize(text, &tokens);
        // Writing here detaches and changes the string; a list sharing its characters would read
        // 'Xlpha'.
        text[0] = u'X';
    }
    // A string over characters it does not own is copied: the list must not view the buffer.
    char16_t buffer[] = u"gamma delta";
    TQNCppTokenList viewed;
    // fromRawData wraps the stack buffer without copying; 11 is the length of "gamma delta"
    // without its terminator.
    TQNCppLexer::Tokenize(QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 11), &viewed);
    // Changing the raw buffer after Tokenize shows whether the list copied the characters.
    buffer[0] = u'X';
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens.Text(0), u"alpha"_qs);
    ASSERT_EQ(viewed.size(), 2u);
    EXPECT_EQ(viewed.Text(0), u"gamma"_qs);
}

TEST(CppLexer, LineBreaksCountCrLfOnceAndLoneCrOrLfEach)
{
    const TQNCppTokenList tokens = Lex(u"a\r\nb\rc\nd\t e"_qs);
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[3].Line, 4);
    EXPECT_EQ(tokens[3].Column, 1);
    // A tab is one column.
    EXPECT_EQ(tokens[4].Line, 4);
    // 'd' is column 1, the tab column 2 and the space column 3, so 'e' is column 4.
    EXPECT_EQ(tokens[4].Column, 4);
    // Positions are 1-based and inclusive: 'e' sits at zero-based index 10, so both StartPos and
    // EndPos are 11.
    EXPECT_EQ(tokens[4].StartPos, 11);
    EXPECT_EQ(tokens[4].EndPos, 11);
}

TEST(CppLexer, PositionsOfMultiCharacterTokens)
{
    const TQNCppTokenList tokens = Lex(u"  foo::bar"_qs);
    ASSERT_EQ(tokens.size(), 3u);
    // 'foo' occupies zero-based indexes 2 to 4, giving the 1-based inclusive range 3 to 5.
    EXPECT_EQ(tokens[0].StartPos, 3);
    EXPECT_EQ(tokens[0].EndPos, 5);
    // '::' starts at index 5, which is column 6, and ends at index 6, which is EndPos 7.
    EXPECT_EQ(tokens[1].Column, 6);
    EXPECT_EQ(tokens[1].EndPos, 7);
}

TEST(CppLexer, UnclosedStringRunsToTheEndAcrossLines)
{
    // The newline does not end an unclosed string; the token runs to the last character, so its
    // inclusive 1-based EndPos equals the length, 10.
    const QString text = u"x \"abc\ndef"_qs;
    const TQNCppTokenList tokens = Lex(text);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1].Kind, ctkString);
    EXPECT_EQ(tokens.Text(1), u"\"abc\ndef"_qs);
    EXPECT_EQ(tokens[1].EndPos, text.size());
}

TEST(CppLexer, TokenAfterAMultiLineStringHasItsOwnLine)
{
    const TQNCppTokenList tokens = Lex(u"\"a\nbc\" d"_qs);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1].Line, 2);
    EXPECT_EQ(tokens[1].Column, 5);
}

TEST(CppLexer, TokenizeEmptiesTheListAndIgnoresNull)
{
    TQNCppTokenList tokens;
    TQNCppLexer::Tokenize(u"x y z"_qs, &tokens);
    // The second call replaces the three earlier tokens rather than appending to them.
    TQNCppLexer::Tokenize(u"a b"_qs, &tokens);
    EXPECT_EQ(tokens.size(), 2u);
    // A null output list is accepted; this passes as long as the call returns.
    TQNCppLexer::Tokenize(u"a"_qs, nullptr);
}

TEST(CppLexer, CharacterClassesStayAscii)
{
    // An identifier may start with '_' but not with a digit. Neither U+00E9 nor U+0100 counts as
    // an identifier character. IsNumberChar accepts 'x' and hex digits such as 'F' but not 'g'.
    EXPECT_TRUE(TQNCppLexer::IsIdentifierStart(u'_'));
    EXPECT_FALSE(TQNCppLexer::IsIdentifierStart(u'1'));
    EXPECT_TRUE(TQNCppLexer::IsIdentifierChar(u'1'));
    EXPECT_FALSE(TQNCppLexer::IsIdentifierChar(QChar(0x00e9)));
    EXPECT_FALSE(TQNCppLexer::IsIdentifierChar(QChar(0x0100)));
    EXPECT_TRUE(TQNCppLexer::IsNumberChar(u'x'));
    EXPECT_TRUE(TQNCppLexer::IsNumberChar(u'F'));
    EXPECT_FALSE(TQNCppLexer::IsNumberChar(u'g'));
}

TEST(CppLexer, BorrowedTokensMatchCopiedTokens)
{
    // The text mixes a class, a preprocessor block and a string literal, so both entry points are
    // compared across directives and literals.
    const QString text = u"class A : public B { INT X[4]; };\n#if 1\nvoid F(\"s\");\n#endif"_qs;
    TQNCppTokenList borrowed;
    // The source string stays alive for the whole test, and the borrowed list must give the same
    // texts and start positions as the copying Tokenize.
    TQNCppLexer::TokenizeBorrowed(text, &borrowed);
    const TQNCppTokenList copied = Lex(text);
    ASSERT_EQ(borrowed.size(), copied.size());
    for (std::size_t i = 0; i < copied.size(); ++i) {
        EXPECT_EQ(borrowed.Text(i), copied.Text(i));
        EXPECT_EQ(borrowed[i].StartPos, copied[i].StartPos);
    }
}
