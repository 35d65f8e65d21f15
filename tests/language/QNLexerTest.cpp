#include "QNLexer.h"

#include <gtest/gtest.h>

TEST(Lexer, EmptyTextYieldsTheEndToken)
{
    TQNLexer lexer(QString{});
    const TQNToken t = lexer.NextToken();
    EXPECT_EQ(t.Kind, utkEndOfFile);
    EXPECT_EQ(t.Line, 1);
    EXPECT_EQ(t.Column, 1);
    EXPECT_EQ(t.StartPos, 1);
    EXPECT_EQ(t.EndPos, 0);
}
