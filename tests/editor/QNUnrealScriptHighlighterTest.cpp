/*
 * Drives the UnrealScript highlighter directly, one line at a time, and compares the tokens it
 * yields with expected kind and text pairs. ScanLine sets the range carried over from the previous
 * line, reads tokens until end of line and hands back the range for the next line, so multi-line
 * cases can check block comments and directives that continue. Further tests check the sub-kind of
 * each symbol, the keyword table, the attribute list and its defaults, and the end-of-line and
 * embedded NUL tokens. The short helpers build expected tokens of one kind from UTF-8 text.
 */
#include "QNUnrealScriptHighlighter.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

struct TTok {
    TtkTokenKind Kind;
    QString Text;
    friend bool operator==(const TTok&, const TTok&) = default;
};

// gtest calls this to print tokens in failure messages; names is indexed by Kind, so its order
// must follow TtkTokenKind.
void PrintTo(const TTok& T, std::ostream* Out)
{
    static const char* const names[] = {"Comment", "Directive", "Identifier", "Key",     "Key2",   "Null",
                                        "Number",  "Space",     "String",     "String2", "Symbol", "Unknown"};
    *Out << names[T.Kind] << "[" << T.Text.toStdString() << "]";
}

// Scans one line from the given range; returns its tokens (the end-of-line token excluded)
// and leaves the range for the next line in Range.
std::vector<TTok> ScanLine(TQNUnrealScriptHighlighter& H, const QString& Line, int& Range)
{
    H.SetRange(Range);
    H.SetLine(Line, 1);
    std::vector<TTok> tokens;
    int guard = 0;
    // The guard ends the loop after 999 tokens, so a scanner that stops advancing fails the
    // comparison instead of hanging.
    while (!H.GetEol() && ++guard < 1000) {
        tokens.push_back({H.GetTokenID(), H.GetToken()});
        H.Next();
    }
    // Read after the last token, so the next line starts in the state this line ended in.
    Range = H.GetRange();
    return tokens;
}

TTok C(const char* S)
{
    return {tkComment, QString::fromUtf8(S)};
}
TTok D(const char* S)
{
    return {tkDirective, QString::fromUtf8(S)};
}
TTok I(const char* S)
{
    return {tkIdentifier, QString::fromUtf8(S)};
}
TTok K(const char* S)
{
    return {tkKey, QString::fromUtf8(S)};
}
TTok K2(const char* S)
{
    return {tkKey2, QString::fromUtf8(S)};
}
TTok N(const char* S)
{
    return {tkNumber, QString::fromUtf8(S)};
}
TTok Sp(const char* S = " ")
{
    return {tkSpace, QString::fromUtf8(S)};
}
TTok Str(const char* S)
{
    return {tkString, QString::fromUtf8(S)};
}
TTok Str2(const char* S)
{
    return {tkString2, QString::fromUtf8(S)};
}
TTok Sym(const char* S)
{
    return {tkSymbol, QString::fromUtf8(S)};
}
TTok U(const char* S)
{
    return {tkUnknown, QString::fromUtf8(S)};
}

struct TLine {
    QString Text;
    std::vector<TTok> Tokens;
    // The range state expected after this line is scanned.
    TRangeState RangeAfter;
};

struct TCase {
    const char* Name;
    std::vector<TLine> Lines;
};

} // namespace

TEST(UnrealHighlighter, ScansLinesIntoTokensAndCarriesTheRange)
{
    const std::vector<TCase> cases = {
        {"keywords in any case", {{"Class CLASS class", {K("Class"), Sp(), K("CLASS"), Sp(), K("class")}, rsUnKnown}}},
        {"colour is no keyword, cross and dot are symbols",
         {{"colour color cross dot", {I("colour"), Sp(), K("color"), Sp(), Sym("cross"), Sp(), Sym("dot")}, rsUnKnown}}},
        {"Unreal 227 words",
         {{"Map TYPECAST RotAng SizeOf any NoWarn AutoDestruct",
           {K("Map"), Sp(), K("TYPECAST"), Sp(), K("RotAng"), Sp(), K("SizeOf"), Sp(), K("any"), Sp(), K2("NoWarn"),
            Sp(), K2("AutoDestruct")},
           rsUnKnown}}},
        {"identifier with digits and keyword prefix", {{"classes Var_2", {I("classes"), Sp(), I("Var_2")}, rsUnKnown}}},
        {"class reference", {{"class'Foo'", {K("class"), Str2("'Foo'")}, rsUnKnown}}},
        {"escaped quote inside a string", {{"\"a\\\"b\" x", {Str("\"a\\\"b\""), Sp(), I("x")}, rsUnKnown}}},
        {"unclosed string ends with its line",
         {{"s = \"open", {I("s"), Sp(), Sym("="), Sp(), Str("\"open")}, rsUnKnown}, {"x", {I("x")}, rsUnKnown}}},
        {"unclosed name ends with its line", {{"'abc", {Str2("'abc")}, rsUnKnown}}},
        {"line comment", {{"x // y */", {I("x"), Sp(), C("// y */")}, rsUnKnown}}},
        {"block comment over lines",
         {{"a /* b", {I("a"), Sp(), C("/* b")}, rsAnsiC},
          {"", {}, rsAnsiC},
          {"c", {C("c")}, rsAnsiC},
          {"d */ e", {C("d */"), Sp(), I("e")}, rsUnKnown}}},
        {"comments do not nest",
         {{"/* a /* b */ c */", {C("/* a /* b */"), Sp(), I("c"), Sp(), Sym("*"), Sym("/")}, rsUnKnown}}},
        {"directive up to a line comment",
         {{"#exec TEXTURE IMPORT NAME=X // note", {D("#exec TEXTURE IMPORT NAME=X "), C("// note")}, rsUnKnown}}},
        {"directive, comment, directive", {{"#exec A /* x */ B", {D("#exec A "), C("/* x */"), D(" B")}, rsUnKnown}}},
        {"directive after a closing comment then a line comment",
         {{"#exec A /* x */ // y", {D("#exec A "), C("/* x */"), D(" "), C("// y")}, rsUnKnown}}},
        {"directive continues after a comment closing at the line end",
         {{"#exec A /* x */", {D("#exec A "), C("/* x */")}, rsDirective},
          {"B C", {D("B C")}, rsUnKnown},
          {"B", {I("B")}, rsUnKnown}}},
        {"an empty line ends the carried directive",
         {{"#exec A /* x */", {D("#exec A "), C("/* x */")}, rsDirective},
          {"", {}, rsUnKnown},
          {"B", {I("B")}, rsUnKnown}}},
        {"carried directive starting on a comment gives an empty directive token",
         {{"#a /* x */", {D("#a "), C("/* x */")}, rsDirective},
          {"/* y */ b", {D(""), C("/* y */"), D(" b")}, rsUnKnown}}},
        {"comment opened inside a directive spans lines",
         {{"#exec A /* x", {D("#exec A "), C("/* x")}, rsDirectiveComment},
          {"y */ B", {C("y */"), D(" B")}, rsUnKnown}}},
        {"numbers and points",
         {{"1..5 0x1fu 1.5e3 ...",
           {N("1"), Sym("."), Sym("."), N("5"), Sp(), N("0x1fu"), Sp(), N("1.5e3"), Sp(), Sym("...")},
           rsUnKnown}}},
        {"long symbols", {{">>= <<= $@", {Sym(">>="), Sp(), Sym("<<="), Sp(), Sym("$"), Sym("@")}, rsUnKnown}}},
        {"illegal characters", {{"é\\`", {U("é"), U("\\"), U("`")}, rsUnKnown}}},
        {"lower-casing that would grow the line keeps positions", {{"İclass", {U("İ"), K("class")}, rsUnKnown}}},
        {"tabs and a carriage return are space", {{"\tx\r", {Sp("\t"), I("x"), Sp("\r")}, rsUnKnown}}},
    };
    TQNUnrealScriptHighlighter h;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case restarts from rsUnKnown, so one highlighter serves every case. A comment
        // closing at a directive's line end carries rsDirective, making the next non-empty line
        // directive text, while an empty line drops it.
        int range = rsUnKnown;
        for (const TLine& line : c.Lines) {
            SCOPED_TRACE(line.Text.toStdString());
            EXPECT_EQ(ScanLine(h, line.Text, range), line.Tokens);
            EXPECT_EQ(range, line.RangeAfter);
        }
    }
}

TEST(UnrealHighlighter, SymbolsCarryTheirSubKind)
{
    const std::vector<std::pair<const char*, TxtkTokenKind>> cases = {
        {"!", xtkLogComplement},
        {"!=", xtkNotEqual},
        {"%", xtkMod},
        {"%=", xtkModAssign},
        {"&", xtkAnd},
        {"&&", xtkLogAnd},
        {"&=", xtkAndAssign},
        {"*", xtkStar},
        {"*=", xtkMultiplyAssign},
        {"+", xtkAdd},
        {"++", xtkIncrement},
        {"+=", xtkAddAssign},
        {"-", xtkSubtract},
        {"--", xtkDecrement},
        {"-=", xtkSubtractAssign},
        {"->", xtkArrow},
        {".", xtkPoint},
        {"...", xtkEllipse},
        {"/", xtkDivide},
        {"/=", xtkDivideAssign},
        {":", xtkColon},
        {"::", xtkScopeResolution},
        {"<", xtkLessThan},
        {"<=", xtkLessThanEqual},
        {"<<", xtkShiftLeft},
        {"<<=", xtkShiftLeftAssign},
        {"=", xtkAssign},
        {"==", xtkLogEqual},
        {">", xtkGreaterThan},
        {">=", xtkGreaterThanEqual},
        {">>", xtkShiftRight},
        {">>=", xtkShiftRightAssign},
        {"^", xtkXor},
        {"^=", xtkXorAssign},
        {"|", xtkIncOr},
        {"||", xtkLogOr},
        {"|=", xtkIncOrAssign},
        {"(", xtkRoundOpen},
        {")", xtkRoundClose},
        {"[", xtkSquareOpen},
        {"]", xtkSquareClose},
        {"{", xtkBraceOpen},
        {"}", xtkBraceClose},
        {",", xtkComma},
        {";", xtkSemiColon},
        {"?", xtkQuestion},
        {"~", xtkBitComplement},
    };
    TQNUnrealScriptHighlighter h;
    for (const auto& [text, kind] : cases) {
        SCOPED_TRACE(text);
        // Each symbol starts outside any comment or directive and must scan as one token, so
        // GetEol is true after a single Next.
        h.ResetRange();
        h.SetLine(QString::fromLatin1(text), 1);
        EXPECT_EQ(h.GetTokenID(), tkSymbol);
        EXPECT_EQ(h.GetToken(), QString::fromLatin1(text));
        EXPECT_EQ(h.GetExtTokenID(), kind);
        h.Next();
        EXPECT_TRUE(h.GetEol());
    }
}

TEST(UnrealHighlighter, EveryTableWordIsRecognisedInAnyCase)
{
    const auto& words = TQNUnrealScriptHighlighter::KeyWords();
    int counts[3] = {0, 0, 0};
    TQNUnrealScriptHighlighter h;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            // A negative strcmp for each neighbouring pair means the table is in strictly
            // ascending byte order, with no duplicates.
            EXPECT_LT(std::strcmp(words[i - 1], words[i]), 0) << words[i];
        }
        // Each word is tried as written and upper-cased, and must come back as one token of its
        // full length.
        for (const QString& text : {QString::fromLatin1(words[i]), QString::fromLatin1(words[i]).toUpper()}) {
            h.ResetRange();
            h.SetLine(text, 1);
            EXPECT_EQ(h.GetTokenLength(), text.size()) << words[i];
            const TtkTokenKind kind = h.GetTokenID();
            ASSERT_TRUE(kind == tkKey || kind == tkKey2 || kind == tkSymbol) << words[i];
            // Only spellings that start lower-case are counted, so an upper-cased copy never
            // counts twice: 105 keywords, 36 second keywords and two words that scan as symbols.
            if (text.at(0).isLower())
                ++counts[kind == tkKey ? 0 : kind == tkKey2 ? 1 : 2];
        }
    }
    EXPECT_EQ(counts[0], 105);
    EXPECT_EQ(counts[1], 36);
    EXPECT_EQ(counts[2], 2);
}

TEST(UnrealHighlighter, AttributesAndDescription)
{
    TQNUnrealScriptHighlighter h;
    const std::vector<std::tuple<QString, QString, unsigned>> expected = {
        {"Comment", "Comment", fsItalic},
        {"Identifier", "Identifier", fsNone},
        {"IllegalChar", "Illegal Char", fsNone},
        {"ReservedWord", "Reserved Word", fsBold},
        {"SecondReservedWord", "Second Reserved Word", fsBold},
        {"Number", "Number", fsNone},
        {"Space", "Space", fsNone},
        {"String", "String", fsNone},
        {"SingleQuotedString", "Single Quoted String", fsNone},
        {"Symbol", "Symbol", fsNone},
        {"Directive", "Directive", fsNone},
    };
    // The order matters: index 3 is the reserved-word attribute that KeyAttri returns, which the
    // copy check at the end relies on.
    ASSERT_EQ(h.AttrCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < h.AttrCount(); ++i) {
        EXPECT_EQ(h.Attribute(i)->Name(), std::get<0>(expected[static_cast<std::size_t>(i)]));
        EXPECT_EQ(h.Attribute(i)->FriendlyName(), std::get<1>(expected[static_cast<std::size_t>(i)]));
        EXPECT_EQ(h.Attribute(i)->Style(), std::get<2>(expected[static_cast<std::size_t>(i)]));
        // No attribute has a foreground colour by default.
        EXPECT_FALSE(h.Attribute(i)->Foreground().isValid());
    }
    EXPECT_EQ(h.GetDefaultAttribute(SYN_ATTR_COMMENT), h.CommentAttri());
    EXPECT_EQ(h.GetDefaultAttribute(SYN_ATTR_IDENTIFIER), h.IdentifierAttri());
    EXPECT_EQ(h.GetDefaultAttribute(SYN_ATTR_KEYWORD), h.KeyAttri());
    EXPECT_EQ(h.GetDefaultAttribute(SYN_ATTR_STRING), h.StringAttri());
    EXPECT_EQ(h.GetDefaultAttribute(SYN_ATTR_WHITESPACE), h.SpaceAttri());
    EXPECT_EQ(h.GetDefaultAttribute(SYN_ATTR_SYMBOL), h.SymbolAttri());
    // Index 6 is not mapped to a default attribute and gives null.
    EXPECT_EQ(h.GetDefaultAttribute(6), nullptr);
    EXPECT_EQ(h.GetLanguageName(), "Unreal");
    EXPECT_TRUE(h.GetCapabilities() & hcUserSettings);
    EXPECT_FALSE(h.IsFilterStored());
    h.SetDefaultFilter(QStringLiteral("Scripts (*.uc)|*.uc"));
    // IsFilterStored turns true once a default filter has been set.
    EXPECT_TRUE(h.IsFilterStored());

    const QString sample = h.GetSampleSource();
    // Splitting the sample on CRLF gives 18 pieces.
    EXPECT_EQ(sample.split(QStringLiteral("\r\n")).size(), 18);
    EXPECT_TRUE(sample.contains(QStringLiteral("class TestObject expands Object native;")));
    EXPECT_TRUE(
        sample.contains(QStringLiteral("Spawn( class'SomethingCorona',,, GetStartLoc(), Pawn(Owner).ViewRotation )")));

    auto copy = TQNHighlighterBase::CreatePlaceableHighlighter(QStringLiteral("Unreal"));
    ASSERT_NE(copy, nullptr);
    h.KeyAttri()->SetForeground(QColor(10, 20, 30));
    // The copy comes from the factory by language name; AssignAttributes carries over h's colours,
    // which is checked on the reserved-word attribute.
    copy->AssignAttributes(h);
    EXPECT_EQ(copy->Attribute(3)->Foreground(), QColor(10, 20, 30));
}

TEST(UnrealHighlighter, TokenAttributesFollowTheKinds)
{
    TQNUnrealScriptHighlighter h;
    int range = rsUnKnown;
    h.SetRange(range);
    h.SetLine(QStringLiteral("x"), 1);
    EXPECT_EQ(h.GetTokenAttribute(), h.IdentifierAttri());
    h.Next();
    EXPECT_EQ(h.GetTokenID(), tkNull);
    // The end-of-line token has no attribute.
    EXPECT_EQ(h.GetTokenAttribute(), nullptr);
    EXPECT_TRUE(h.GetEol());
    // An embedded NUL is an end-of-line token of its own, and the scan goes on after it.
    EXPECT_EQ(ScanLine(h, QString::fromUtf16(u"a\0b", 3), range),
              (std::vector<TTok>{I("a"), {tkNull, QString(QChar(0))}, I("b")}));
}
