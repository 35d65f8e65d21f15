/*
 * These tests check the symbol records that the parser builds: kind names, the defaults of a new
 * symbol and a new fold range, and how TQNParsedFile's AddSymbol, AddDefaultValue and AddFoldRange
 * fill positions and owner names from lexed tokens. Positions are 1-based and end positions are
 * inclusive. A full parse through TQNParser checks that one scope record is shared per scope. It
 * also checks that copies of symbols still work after the parsed file is destroyed, and that
 * changing a copy leaves the parse's own records as they were.
 */
#include "QNSymbols.h"

#include "QNParser.h"

#include <gtest/gtest.h>

namespace {

// The first token whose text is Text, lexed with comments.
TQNToken FindToken(const QString& Source, const QString& Text)
{
    TQNLexer lexer(Source);
    for (;;) {
        // Passing true keeps comment tokens, so a whole block comment can be found as one token.
        // If Text never appears, the loop stops at end of file and returns that end-of-file token.
        TQNToken token = lexer.NextToken(true);
        if (token.Kind == utkEndOfFile || token.Text == Text)
            return token;
    }
}

} // namespace

TEST(Symbols, KindWords)
{
    // The table is indexed by kind value, so its order must follow the enum from uskUnknown
    // through uskReplication with no gaps.
    const char* const words[] = {
        "unknown",           "class",       "struct",   "enum",          "enum tag",         "state",
        "state label",       "function",    "operator", "variable",      "parameter",        "local variable",
        "expression",        "const",       "import",   "mesh resource", "texture resource", "sound resource",
        "defaultproperties", "replication",
    };
    for (int kind = uskUnknown; kind <= uskReplication; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(QNSymbolKindToString(TQNSymbolKind(kind)), QString::fromLatin1(words[kind]));
        EXPECT_EQ(QNSymbolKindIsResource(TQNSymbolKind(kind)),
                  kind == uskMeshResource || kind == uskTextureResource || kind == uskSoundResource);
    }
    // Values past the last kind, up to 255, fall back to "unknown" and are not rejected.
    EXPECT_EQ(QNSymbolKindToString(TQNSymbolKind(uskReplication + 1)), QStringLiteral("unknown"));
    EXPECT_EQ(QNSymbolKindToString(TQNSymbolKind(255)), QStringLiteral("unknown"));
}

TEST(Symbols, NewItemsAreEmpty)
{
    const TQNSymbol symbol;
    EXPECT_EQ(symbol.Kind, uskUnknown);
    // Line, Column and StartPos count from 1. An EndPos of 0 lies before StartPos, so a new symbol
    // spans no text.
    EXPECT_EQ(symbol.Line, 1);
    EXPECT_EQ(symbol.Column, 1);
    EXPECT_EQ(symbol.StartPos, 1);
    EXPECT_EQ(symbol.EndPos, 0);
    EXPECT_FALSE(symbol.bReadOnly || symbol.bStatic);
    const TQNFoldRange range;
    EXPECT_EQ(range.Kind, ufkUnknown);
    // Summing the four fields to 4 fits each of them starting at 1, the same as a symbol's Line
    // and Column.
    EXPECT_EQ(range.StartLine + range.StartColumn + range.EndLine + range.EndColumn, 4);
    EXPECT_EQ(range.StartPos, 1);
    EXPECT_EQ(range.EndPos, 0);
}

TEST(Symbols, AddSymbolTakesNamePositionAndOwners)
{
    const QString source = QStringLiteral("class A;\n\nvar int  MaxHealth;\n");
    const TQNToken name = FindToken(source, QStringLiteral("MaxHealth"));
    TQNParsedFile file;
    TQNSymbol* symbol =
        file.AddSymbol(uskVariable, QStringLiteral("MaxHealth"), QStringLiteral("int"), QStringLiteral("A"),
                       QStringLiteral("St"), QString(), QStringLiteral("A.uc"), name);
    ASSERT_EQ(file.Symbols.size(), 1u);
    EXPECT_EQ(file.Symbols[0].get(), symbol);
    EXPECT_EQ(symbol->Kind, uskVariable);
    EXPECT_EQ(symbol->Name, QStringLiteral("MaxHealth"));
    EXPECT_EQ(symbol->NormalizedName, QStringLiteral("maxhealth"));
    EXPECT_EQ(symbol->TypeName, QStringLiteral("int"));
    EXPECT_EQ(symbol->OwnerClassName(), QStringLiteral("A"));
    EXPECT_EQ(symbol->OwnerStateName(), QStringLiteral("St"));
    EXPECT_TRUE(symbol->OwnerFunctionName().isEmpty());
    EXPECT_EQ(symbol->SourceFileName(), QStringLiteral("A.uc"));
    EXPECT_EQ(symbol->Line, 3);
    EXPECT_EQ(symbol->Column, 10);
    EXPECT_EQ(symbol->StartPos, name.StartPos);
    // EndPos is inclusive, so the 9-letter name ends 8 past its start.
    EXPECT_EQ(symbol->EndPos, name.StartPos + 8);
    // mid() counts from 0, so the 1-based StartPos loses one and the length is EndPos − StartPos +
    // 1.
    EXPECT_EQ(source.mid(symbol->StartPos - 1, symbol->EndPos - symbol->StartPos + 1), symbol->Name);
    EXPECT_TRUE(symbol->DeclarationText.isEmpty());

    // Empty type and owner strings are accepted, and the same token can be reused.
    file.AddSymbol(uskFunction, QStringLiteral("Tick"), {}, {}, {}, {}, {}, name);
    ASSERT_EQ(file.Symbols.size(), 2u);
    EXPECT_EQ(file.Symbols[1]->Name, QStringLiteral("Tick")); // appended in order
}

TEST(Symbols, AddDefaultValue)
{
    const QString source = QStringLiteral("defaultproperties\n{\n\tHealth=100\n}\n");
    const TQNToken name = FindToken(source, QStringLiteral("Health"));
    TQNParsedFile file;
    TQNSymbol* value =
        file.AddDefaultValue(QStringLiteral("Health"), QStringLiteral("100"), QStringLiteral("Health=100"),
                             QStringLiteral("A"), QStringLiteral("A.uc"), name);
    ASSERT_EQ(file.DefaultValues.size(), 1u);
    // Default values are kept apart from declared symbols, so they never appear in Symbols.
    EXPECT_TRUE(file.Symbols.empty());
    EXPECT_EQ(value->Kind, uskExpression);
    EXPECT_EQ(value->NormalizedName, QStringLiteral("health"));
    EXPECT_EQ(value->DefaultValueText(), QStringLiteral("100"));
    EXPECT_EQ(value->DeclarationText, QStringLiteral("Health=100"));
    EXPECT_EQ(value->OwnerClassName(), QStringLiteral("A"));
    EXPECT_TRUE(value->OwnerStateName().isEmpty());
    EXPECT_EQ(value->SourceFileName(), QStringLiteral("A.uc"));
    EXPECT_EQ(value->Line, 3);
    // The leading tab counts as a single column, so Health starts at column 2.
    EXPECT_EQ(value->Column, 2);
    EXPECT_EQ(value->StartPos, name.StartPos);
    EXPECT_EQ(value->EndPos, name.EndPos);
}

TEST(Symbols, ScopeRecordsAreSharedAndCopiesStandAlone)
{
    TQNParser parser;
    std::unique_ptr<TQNParsedFile> file = parser.ParseText(
        QStringLiteral("A.uc"), QStringLiteral("class A;\nvar int X;\nvar int Y;\nfunction F(int P)\n{\n\tlocal int "
                                               "L;\n\tAISendEvent('Ev', EAITYPE_Visual);\n}\n"));
    // Symbols follow declaration order, so index 3 is F, 4 is P and 5 is L.
    ASSERT_EQ(file->Symbols.size(), 6u); // A, X, Y, F, P, L
    const auto& symbols = file->Symbols;
    // One record per scope: the class's members share one, the function's parameters and
    // locals another, which the function's call sites share too.
    EXPECT_EQ(symbols[1]->Scope().data(), symbols[2]->Scope().data());
    EXPECT_EQ(symbols[1]->Scope().data(), symbols[3]->Scope().data());
    EXPECT_EQ(symbols[4]->Scope().data(), symbols[5]->Scope().data());
    // F itself belongs to the class scope, and only its parameters and locals share the inner one.
    EXPECT_NE(symbols[3]->Scope().data(), symbols[4]->Scope().data());
    ASSERT_EQ(file->EventManagerCalls.size(), 1u);
    // The AISendEvent call inside F takes the same scope record as F's local L.
    EXPECT_EQ(file->EventManagerCalls[0]->Scope.data(), symbols[5]->Scope().data());

    // These are copies. The asserts after file.reset() show that they keep their names, owners and
    // file name once the parse and its shared scope records are gone.
    TQNSymbol local = *symbols[5];
    TQNSymbol changed = *symbols[4];
    changed.SetOwnerNames(QStringLiteral("B"), QStringLiteral("S"));
    changed.SetDocComment(QStringLiteral("Doc"));
    // Changing the owners and doc comment of a copy leaves the parser's P as it was.
    EXPECT_EQ(symbols[4]->OwnerFunctionName(), QStringLiteral("F")); // the parse's records are untouched
    EXPECT_EQ(local.OwnerFunctionName(), QStringLiteral("F"));
    EXPECT_TRUE(symbols[4]->DocComment().isEmpty());
    file.reset();

    EXPECT_EQ(local.Name, QStringLiteral("L"));
    EXPECT_EQ(local.OwnerClassName(), QStringLiteral("A"));
    EXPECT_EQ(local.NormalizedOwnerFunctionName(), QStringLiteral("f"));
    EXPECT_EQ(local.SourceFileName(), QStringLiteral("A.uc"));
    EXPECT_EQ(changed.OwnerClassName(), QStringLiteral("B"));
    EXPECT_EQ(changed.NormalizedOwnerStateName(), QStringLiteral("s"));
    EXPECT_TRUE(changed.OwnerFunctionName().isEmpty());
    EXPECT_EQ(changed.SourceFileName(), QStringLiteral("A.uc")); // kept by SetOwnerNames
    EXPECT_EQ(changed.DocComment(), QStringLiteral("Doc"));
    changed.SetSourceFileName(QStringLiteral("B.uc"));
    changed.SetDocComment(QString());
    EXPECT_EQ(changed.SourceFileName(), QStringLiteral("B.uc"));
    EXPECT_EQ(changed.OwnerStateName(), QStringLiteral("S")); // kept by SetSourceFileName
    EXPECT_TRUE(changed.DocComment().isEmpty());
}

TEST(Symbols, FoldRangeEndsOnItsClosingToken)
{
    // The closing brace stands at column 1 of line 40.
    QString source = QStringLiteral("function F()\n{\n");
    for (int line = 3; line < 40; ++line)
        source += QStringLiteral("\tx = %1;\n").arg(line);
    source += QStringLiteral("}\n");
    TQNToken start = FindToken(source, QStringLiteral("function"));
    TQNToken close = FindToken(source, QStringLiteral("}"));
    TQNParsedFile file;
    TQNFoldRange* range = file.AddFoldRange(ufkFunction, QStringLiteral("F"), QStringLiteral("A.uc"), start, close);
    ASSERT_EQ(file.CodeFoldRanges.size(), 1u);
    EXPECT_EQ(file.CodeFoldRanges[0].get(), range);
    EXPECT_EQ(range->Kind, ufkFunction);
    EXPECT_EQ(range->Name, QStringLiteral("F"));
    EXPECT_EQ(range->SourceFileName, QStringLiteral("A.uc"));
    EXPECT_EQ(range->StartLine, 1);
    EXPECT_EQ(range->StartColumn, 1);
    EXPECT_EQ(range->StartPos, 1);
    EXPECT_EQ(range->EndLine, 40);
    EXPECT_EQ(range->EndColumn, 1);
    // lastIndexOf counts from 0, so adding one gives the brace's 1-based position.
    EXPECT_EQ(range->EndPos, source.lastIndexOf(QLatin1Char('}')) + 1);

    // A multi-character closing token: EndPos is its last character, EndColumn its first.
    const QString comment = QStringLiteral("x\n  /* a\n  b */");
    const TQNToken block = FindToken(comment, QStringLiteral("/* a\n  b */"));
    range = file.AddFoldRange(ufkBlockComment, {}, {}, block, block);
    EXPECT_EQ(range->EndLine, 2);
    EXPECT_EQ(range->EndColumn, 3);
    // The comment token ends on the string's last character, so its 1-based inclusive EndPos
    // equals the string's length.
    EXPECT_EQ(range->EndPos, comment.size());
}
