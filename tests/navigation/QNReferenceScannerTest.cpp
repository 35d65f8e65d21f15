// The line routines of Find References: hash, classification and resource reading.

#include "QNReferenceScanner.h"
#include "QNSymbols.h"

#include <gtest/gtest.h>

namespace {

// "|" marks the start column of the name in the line; the name runs to the next non-identifier.
struct TMarked {
    // The line with the bar removed.
    QString Line;
    // One-based column of the name's first character, the convention every scanner call in these
    // tests uses.
    int Start = 0;
    int Length = 0;
};

// Strips the single bar from Text and returns the line with the one-based column of the name
// behind it and the length of its identifier run; for "|X = 1;" the bar is at index 0, so Start is
// 1, the loop accepts 'X' at index 0 and stops at the blank, giving Length 1.
TMarked Mark(const char* Text)
{
    TMarked marked;
    marked.Line = QString::fromLatin1(Text);
    const qsizetype bar = marked.Line.indexOf(QLatin1Char('|'));
    marked.Line.remove(bar, 1);
    marked.Start = int(bar) + 1;
    int end = marked.Start;
    // end is one-based, so the character tested is at index end - 1, and end may reach size() + 1
    // when the name closes the line.
    while (end <= marked.Line.size() && QNReferenceIdentifierChar(marked.Line.at(end - 1)))
        ++end;
    marked.Length = end - marked.Start;
    return marked;
}

} // namespace

TEST(ReferenceScanner, SourceHashAndNormalisedText)
{
    // An empty string hashes to zero, and the value for "abc" pins the exact hash function, so any
    // change to it fails here.
    EXPECT_EQ(QNReferenceSourceHash(QString()), 0u);
    EXPECT_EQ(QNReferenceSourceHash(QStringLiteral("abc")), 2083u);
    // The line list's rules: CR LF, lone CR and lone LF end a line; a final break adds none.
    const QStringList lines = QNSplitReferenceLines(QStringLiteral("a\r\nb\rc\nd\n"));
    EXPECT_EQ(lines, (QStringList{"a", "b", "c", "d"}));
    // Normalised text joins the lines with CR LF and ends the last line with one too.
    EXPECT_EQ(QNNormalizedReferenceText(lines), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    // Two LFs in a row keep the empty line between them.
    EXPECT_EQ(QNSplitReferenceLines(QStringLiteral("x\n\ny")), (QStringList{"x", "", "y"}));
    // A file without a final line break hashes as one with it, in any line-break style.
    const std::uint32_t expected = QNReferenceSourceHash(QStringLiteral("one\r\ntwo\r\n"));
    // Each spelling is split and hashed as lines and must match the hash of the CR LF text, so the
    // line hash equals the hash of the normalised text.
    for (const char* text : {"one\r\ntwo", "one\ntwo\n", "one\rtwo\r", "one\r\ntwo\r\n"})
        EXPECT_EQ(QNReferenceSourceHashOfLines(QNSplitReferenceLines(QString::fromLatin1(text))), expected) << text;
}

TEST(ReferenceScanner, WritesAndReads)
{
    const struct {
        const char* Line;
        bool bWrite;
    } cases[] = {
        {"|X = 1;", true},        {"|X += 1;", true},      {"|X <<= 1;", true},
        {"++|X;", true},          {"|X++;", true},         {"|X[i] = 1;", true},
        {"|X[A[1]] -= 2;", true}, {"|X $= \"a\";", true},  {"--  |X;", true},
        {"|X == 1", false},       {"|X[i].Y = 1;", false}, {"|X.Y = 1;", false},
        {"if (|X >= 1)", false},  {"Y = |X;", false},      {"|X", false},
        {"|X[i = 1;", false}, // an unclosed bracket runs to the end of the line
    };
    // Writes are assignments, compound assignments including $=, prefix or postfix ++ and -- even
    // with blanks between, and indexed stores with nested brackets; a member after the index, a
    // comparison or a use on the right side is a read.
    for (const auto& item : cases) {
        const TMarked marked = Mark(item.Line);
        EXPECT_EQ(QNReferenceIsWrite(marked.Line, marked.Start, marked.Length), item.bWrite) << item.Line;
    }
    // Column 0 is outside the one-based range and length 0 names nothing, so both give false even
    // though the line assigns X.
    EXPECT_FALSE(QNReferenceIsWrite(QStringLiteral("X = 1"), 0, 1));
    EXPECT_FALSE(QNReferenceIsWrite(QStringLiteral("X = 1"), 1, 0));
}

TEST(ReferenceScanner, Classification)
{
    const struct {
        TQNSymbolKind Target;
        const char* Line;
        TQNReferenceKind Expected;
    } cases[] = {
        {uskFunction, "|Foo(1);", urkCall},
        {uskFunction, "|Foo (1);", urkCall},
        {uskFunction, "x = |Foo\t(1);", urkCall},
        {uskFunction, "|Foo;", urkReference},
        {uskOperator, "|Foo(1)", urkCall},
        {uskClass, "class B extends |A;", urkInheritance},
        {uskClass, "class B expands Pkg.|A;", urkInheritance},
        {uskClass, "class B extends Pkg . |A;", urkInheritance},
        {uskClass, "var |A Other;", urkTypeReference},
        {uskStruct, "local |S Value;", urkTypeReference},
        {uskEnum, "var |E Mode;", urkTypeReference},
        {uskVariable, "|V = 1;", urkWrite},
        {uskParameter, "Y = |V;", urkRead},
        {uskLocalVariable, "|V++;", urkWrite},
        {uskEnumTag, "|TAG = 1;", urkRead},
        {uskConst, "|C", urkRead},
        {uskState, "GotoState('|Idle');", urkReference},
        // The word before the name decides a derived class, whatever was searched for.
        {uskFunction, "class B extends |A;", urkInheritance},
    };
    // A call needs an opening parenthesis after blanks or tabs; an assigned enum tag still counts
    // as a read, and a state named inside a quoted name is a plain reference.
    for (const auto& item : cases) {
        const TMarked marked = Mark(item.Line);
        EXPECT_EQ(QNClassifyReferenceKind(item.Target, marked.Line, marked.Start, marked.Length), item.Expected)
            << item.Line;
    }
    // Column 21 is the A after "Pkg.", so the qualifier is skipped and the word before it is
    // returned.
    EXPECT_EQ(QNWordBeforeQualifiedIdentifier(QStringLiteral("class B expands Pkg.A;"), 21), QStringLiteral("expands"));
    // With nothing before the name the word is empty.
    EXPECT_EQ(QNWordBeforeQualifiedIdentifier(QStringLiteral("A"), 1), QString());
}

TEST(ReferenceScanner, PositionsAndIdentifiers)
{
    int start = -1;
    int end = -1;
    EXPECT_FALSE(QNGetIdentifierRangeAt(QString(), 1, start, end));
    // Column 4 falls on an 'o'; the range spans the F at column 3 to the '1' at column 7, both
    // ends included.
    EXPECT_TRUE(QNGetIdentifierRangeAt(QStringLiteral("a Foo_1 b"), 4, start, end));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 7);
    // Just behind a name counts; a run starting with a digit is none.
    EXPECT_TRUE(QNGetIdentifierRangeAt(QStringLiteral("Foo;"), 4, start, end));
    EXPECT_EQ(start, 1);
    // Column 4 is the '2' of "12ab".
    EXPECT_FALSE(QNGetIdentifierRangeAt(QStringLiteral("x 12ab"), 4, start, end));
    // From column 0 the blank and tab are skipped to the x at column 3.
    EXPECT_EQ(QNNextNonSpacePosition(QStringLiteral(" \tx"), 0), 3);
    // Past the last character the result is size() + 1, here 4.
    EXPECT_EQ(QNNextNonSpacePosition(QStringLiteral("x  "), 2), 4);
    // A start beyond the line is clamped and the search walks back over the tab and blank to
    // column 1.
    EXPECT_EQ(QNPreviousNonSpacePosition(QStringLiteral("x \t"), 10), 1);
    // Only blanks up to column 2 give 0.
    EXPECT_EQ(QNPreviousNonSpacePosition(QStringLiteral("  x"), 2), 0);
    // From the blank at column 2 both bracket groups, the nested one included, and the blanks
    // between are skipped, landing on the '=' at column 14.
    EXPECT_EQ(QNPositionAfterIndexedReference(QStringLiteral("X [a[1]] [2] = 1"), 2), 14);
}

TEST(ReferenceScanner, ObjectLiterals)
{
    const struct {
        const char* Line;
        bool bFound;
        TQNSymbolKind Kind;
        const char* Package;
        const char* Group;
    } cases[] = {
        {"T = Texture'Engine.Skins.|Foo';", true, uskTextureResource, "Engine", "Skins"},
        {"T = Texture'Engine.|Foo';", true, uskTextureResource, "Engine", ""},
        {"T = FireTexture'|Foo';", true, uskTextureResource, "", ""},
        {"M = LodMesh'P.A.B.|Foo';", true, uskMeshResource, "P", "A.B"},
        {"S = Sound'P.|Foo';", true, uskSoundResource, "P", ""},
        {"C = Class'P.|Foo';", false, uskUnknown, "", ""},            // no resource type
        {"T = Texture'Engine.|Foo.Bar';", false, uskUnknown, "", ""}, // not the last segment
        {"T = Texture'|Foo", false, uskUnknown, "", ""},              // unclosed
        {"T = (|Foo)", false, uskUnknown, "", ""},
        {"'|Foo'", false, uskUnknown, "", ""}, // no type word before the apostrophe
    };
    // The first path segment is the package and every segment between it and the name forms the
    // group, so "P.A.B.Foo" gives group "A.B".
    for (const auto& item : cases) {
        const TMarked marked = Mark(item.Line);
        // Outputs are preset to values no case expects, so the checks show the parser resets them
        // to uskUnknown and empty strings when it fails.
        TQNSymbolKind kind = uskClass;
        QString package = QStringLiteral("x");
        QString group = QStringLiteral("x");
        // The name's end is passed as its last column, inclusive.
        EXPECT_EQ(QNTryParseObjectResourceAt(marked.Line, marked.Start, marked.Start + marked.Length - 1, kind, package,
                                             group),
                  item.bFound)
            << item.Line;
        EXPECT_EQ(kind, item.Kind) << item.Line;
        EXPECT_EQ(package, QString::fromLatin1(item.Package)) << item.Line;
        EXPECT_EQ(group, QString::fromLatin1(item.Group)) << item.Line;
    }
    // Type words compare without regard to case; a type that is not a texture, mesh or sound, such
    // as Music, gives uskUnknown.
    EXPECT_EQ(QNResourceKindFromObjectType(QStringLiteral("SKELETALMESH")), uskMeshResource);
    EXPECT_EQ(QNResourceKindFromObjectType(QStringLiteral("Cubemap")), uskTextureResource);
    EXPECT_EQ(QNResourceKindFromObjectType(QStringLiteral("Music")), uskUnknown);
}

TEST(ReferenceScanner, ExecLinesAndHintKeys)
{
    // The directive may follow blanks and tabs, matches in any case, must be a whole word, and
    // does not count behind a comment.
    EXPECT_TRUE(QNLineIsExecDirective(QStringLiteral("\t #EXEC TEXTURE IMPORT")));
    EXPECT_TRUE(QNLineIsExecDirective(QStringLiteral("#exec")));
    EXPECT_FALSE(QNLineIsExecDirective(QStringLiteral("#execute")));
    EXPECT_FALSE(QNLineIsExecDirective(QStringLiteral("// #exec")));
    QString command;
    QString action;
    // The two words after #exec come back lowercased.
    EXPECT_TRUE(QNTryGetExecDirectiveWords(QStringLiteral("#exec TEXTURE IMPORT NAME=Foo"), command, action));
    EXPECT_EQ(command, QStringLiteral("texture"));
    EXPECT_EQ(action, QStringLiteral("import"));
    EXPECT_FALSE(QNTryGetExecDirectiveWords(QStringLiteral("exec texture"), command, action));

    const struct {
        const char* Line;
        TQNSymbolKind Kind; // uskUnknown: no hint
    } cases[] = {
        {"Skin=|Foo", uskTextureResource},
        {"MultiSkins(1) = |Foo", uskUnknown}, // the key must end right before "="
        {"MultiSkin = |Foo", uskTextureResource},
        {"Icon=\"|Foo\"", uskTextureResource},
        {"AmbientSound='|Foo'", uskSoundResource},
        {"PlayerViewMesh=|Foo", uskMeshResource},
        {"Mesh=|Foo", uskMeshResource},
        {"Tag=|Foo", uskUnknown},
        {"|Foo", uskUnknown},
        {"#exec MESHMAP SETTEXTURE MESHMAP=Scout NUM=0 TEXTURE=|Foo", uskTextureResource},
        {"#exec TEXTURE IMPORT NAME=|Foo FILE=Foo.pcx", uskTextureResource},
        {"#exec AUDIO IMPORT NAME=|Foo FILE=Foo.wav", uskSoundResource},
        {"#exec MESH IMPORT NAME=|Foo", uskUnknown},
        {"#exec TEXTURE IMPORT NAME=Foo FILE=|Foo", uskUnknown},
        {"#exec OBJ LOAD FILE=|Foo", uskUnknown},
        {"#exec TEXTURE IMPORT NAME=Foo PALETTE=|Foo", uskUnknown},
        {"#exec TEXTURE IMPORT NAME=Foo SKINTEX=|Foo", uskUnknown}, // on exec lines only NAME= of an import
    };
    // On property lines the key may be followed by blanks before '=' and the value may be quoted;
    // on #exec lines TEXTURE= of MESHMAP SETTEXTURE and NAME= of a TEXTURE or AUDIO import give a
    // hint, while FILE=, PALETTE=, SKINTEX= and a MESH import give none.
    for (const auto& item : cases) {
        const TMarked marked = Mark(item.Line);
        // Preset so a miss must reset kind to uskUnknown.
        TQNSymbolKind kind = uskClass;
        EXPECT_EQ(QNTryGetResourceKindHint(marked.Line, marked.Start, kind), item.Kind != uskUnknown) << item.Line;
        EXPECT_EQ(kind, item.Kind) << item.Line;
    }
    QString key;
    // Column 9 is the F inside the quotes; the key before '=' is returned lowercased.
    EXPECT_TRUE(QNTryGetAssignmentKeyBeforeIdentifier(QStringLiteral("Skin = 'Foo'"), 9, key));
    EXPECT_EQ(key, QStringLiteral("skin"));
    // Nothing stands before '=', so there is no key.
    EXPECT_FALSE(QNTryGetAssignmentKeyBeforeIdentifier(QStringLiteral("= Foo"), 3, key));
}

TEST(ReferenceScanner, ResourceLogicalKey)
{
    TQNSymbol symbol;
    symbol.Kind = uskTextureResource;
    symbol.SetName(QStringLiteral("Foo"));
    symbol.SetResourceGroupName(QStringLiteral("Skins"));
    // QChar(1) separates the parts: lowercased package, kind as a decimal number, lowercased name
    // and lowercased group.
    const QChar one(1);
    EXPECT_EQ(QNResourceLogicalKey(QStringLiteral("Engine"), &symbol),
              QStringLiteral("engine") + one + QString::number(int(uskTextureResource)) + one + QStringLiteral("foo") +
                  one + QStringLiteral("skins"));
    // A null symbol yields an empty key.
    EXPECT_EQ(QNResourceLogicalKey(QStringLiteral("Engine"), nullptr), QString());
}

TEST(ReferenceScanner, KindTexts)
{
    EXPECT_EQ(QNReferenceKindToText(urkInheritance), QStringLiteral("Derived class"));
    EXPECT_EQ(QNReferenceKindToText(urkEventScoreCallback), QStringLiteral("Event score callback"));
    EXPECT_EQ(QNReferenceKindToText(urkTypeReference), QStringLiteral("Type"));
    // A value outside the enumeration falls back to the generic text.
    EXPECT_EQ(QNReferenceKindToText(TQNReferenceKind(200)), QStringLiteral("Reference"));
}
