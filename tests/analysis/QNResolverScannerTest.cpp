/*
 * Tests the scanner's line helpers and IdentifierAt on one-line UnrealScript texts. In each text a
 * '|' marks the caret, which TQNAnnotatedText turns into LineText, Line and Column. The scanner
 * takes and returns 1-based columns, with 0 meaning no match. Most tests loop over a table under
 * SCOPED_TRACE, so a failure names its row.
 */
#include "GameTreeFixture.h"
#include "QNResolverScanner.h"
#include "QNSymbolResolver.h"
#include "QNAnnotatedText.h"
#include "QNTestStrings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TScanner = TQNResolverScanner;

// A detector over the identifier under the caret: its name, or "-" when it does not hold.
using TDetector = std::function<bool(const QString& S, int Start, int End, QString& Name)>;

// Gives three kinds of result. "<no identifier>" means the caret touches no identifier, so the
// detector is never called. "-" means the detector rejected the range. Anything else is the name
// the detector wrote.
QString Detect(const TDetector& Detector, const char* Text)
{
    const TQNAnnotatedText caret(S(Text));
    int start = 0;
    int end = 0;
    if (!TScanner::GetIdentifierRangeAt(caret.LineText(), caret.Column(), start, end))
        return S("<no identifier>");
    QString name;
    return Detector(caret.LineText(), start, end, name) ? name : S("-");
}

} // namespace

TEST(ResolverScanner, IdentifierAtTheCaret)
{
    // The caret picks the word it touches on either side: "Foo| Bar" gives Foo and "Foo |Bar"
    // gives Bar. With spaces on both sides nothing is picked. 123 is no identifier, but _1 is.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Foo|", "Foo"},   {"  F|oo.Bar", "Foo"}, {"Foo| Bar", "Foo"}, {"Foo |Bar", "Bar"},
        {"Foo | Bar", ""}, {"X = 123|;", ""},     {"X = _1|;", "_1"},  {" \t  |  ", ""},
        {"|", ""},         {"Foo. |", ""},        {"A(|Bar)", "Bar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TQNAnnotatedText caret(S(c.text));
        EXPECT_EQ(TQNSymbolResolver::IdentifierAt(&caret.Lines, caret.Line(), caret.Column()), S(c.expected));
    }
    const QStringList lines = {S("Foo")};
    EXPECT_EQ(TQNSymbolResolver::IdentifierAt(nullptr, 1, 1), QString());
    EXPECT_EQ(TQNSymbolResolver::IdentifierAt(&lines, 2, 1), QString());
    EXPECT_EQ(TQNSymbolResolver::IdentifierAt(&lines, 0, 1), QString());
    EXPECT_EQ(TQNSymbolResolver::IdentifierAt(&lines, 1, 99), S("Foo")); // clamped to the line
}

TEST(ResolverScanner, LinePrimitives)
{
    const QString s = S("  Foo ( Bar[ (1) ] ) .X");
    // s opens with two spaces, so nothing before column 2 is non-space and the result is 0. A
    // column past the end is clamped to s.size(), the column of the final X.
    EXPECT_EQ(TScanner::GetPreviousNonSpacePosition(s, 2), 0);
    EXPECT_EQ(TScanner::GetPreviousNonSpacePosition(s, 100), s.size());
    // A negative start is clamped too, so the first non-space of s is F at column 3. When only
    // spaces follow, as in "a   " from column 2, the result is the size plus one, here 5.
    EXPECT_EQ(TScanner::GetNextNonSpacePosition(s, -5), 3);
    EXPECT_EQ(TScanner::GetNextNonSpacePosition(S("a   "), 2), 5);
    // The word before column 8 is found past the trailing spaces even though it starts with a
    // digit. GetIdentifierLeftOfPosition rejects the same "1abc".
    EXPECT_EQ(TScanner::GetIdentifierBeforePosition(S("x 1abc  "), 8), S("1abc"));
    QString identifier;
    int start = 0;
    int end = 0;
    EXPECT_FALSE(TScanner::GetIdentifierLeftOfPosition(S("x 1abc"), 6, identifier, start, end));
    // The search skips the spaces after column 2 and reports inclusive bounds: N is column 4 and e
    // is column 7.
    ASSERT_TRUE(TScanner::GetIdentifierRightOfPosition(S("(  Name)"), 2, identifier, start, end));
    EXPECT_EQ(identifier, S("Name"));
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 7);
    // The last ')' of s is at index 19, so close is 20. Scanning left skips the nested "(1)" and
    // "[ ]" and stops on the first '(' at column 7. ']' at column 18 matches '[' at column 12 the
    // same way, and going right from column 7 lands on 20.
    const int close = static_cast<int>(s.lastIndexOf(QLatin1Char(')'))) + 1;
    EXPECT_EQ(TScanner::GetMatchingOpenParenBefore(s, close), s.indexOf(QLatin1Char('(')) + 1);
    EXPECT_EQ(TScanner::GetMatchingOpenBracketBefore(s, static_cast<int>(s.indexOf(QLatin1Char(']'))) + 1),
              s.indexOf(QLatin1Char('[')) + 1);
    EXPECT_EQ(TScanner::GetMatchingOpenParenBefore(S("a)"), 2), 0);
    EXPECT_EQ(TScanner::GetMatchingCloseParenAfter(s, static_cast<int>(s.indexOf(QLatin1Char('('))) + 1), close);
    // Quoted text is skipped going right; an unclosed group or a position that holds no "("
    // has no match.
    EXPECT_EQ(TScanner::GetMatchingCloseParenAfter(S("F(\"a)\", 'b)', c)"), 2), 16);
    EXPECT_EQ(TScanner::GetMatchingCloseParenAfter(S("F(G(1)"), 2), 0);
    EXPECT_EQ(TScanner::GetMatchingCloseParenAfter(S("F(\"a)"), 2), 0);
    EXPECT_EQ(TScanner::GetMatchingCloseParenAfter(S("F()"), 1), 0);

    const struct {
        const char* text;
        bool bDot;
    } dots[] = {{"A.|", true}, {"A . Fo|", true}, {"A.Foo|", true}, {"A |", false}, {"A(|", false}, {"|", false}};
    // A dot counts when the caret stands right after it, after spaces and a partial name, or after
    // a whole name. A space, a '(' or an empty line gives no dot.
    for (const auto& c : dots) {
        SCOPED_TRACE(c.text);
        const TQNAnnotatedText caret(S(c.text));
        EXPECT_EQ(TScanner::FindMemberDotPositionBeforeColumn(caret.LineText(), caret.Column()) > 0, c.bDot);
    }
}

TEST(ResolverScanner, ReferenceContextsOfTheIdentifierUnderTheCaret)
{
    // Each static detector is stored as the same std::function type so one table can pair any
    // detector with its text.
    const TDetector qualified = TScanner::TryGetQualifiedClassReferenceAt;
    const TDetector classConst = TScanner::TryGetClassObjectConstReferenceAt;
    const TDetector enumConst = TScanner::TryGetEnumObjectConstReferenceAt;
    const TDetector superArgument = TScanner::TryGetSuperClassArgumentAt;
    const TDetector generic = TScanner::TryGetGenericTypeReferenceAt;
    const TDetector stateExtends = TScanner::TryGetStateExtendsReferenceAt;
    // A detector reports only the last part of a dotted name, so a caret on Engine gives "-".
    // Qualified references need extends or within before them. A literal may have a space before
    // its quote but not after it. A Super argument needs a member call after it. Generic arguments
    // need both angles within one statement. State parents accept auto and simulated in either
    // order and an editable "()", and only the name after extends or expands counts.
    const struct {
        const char* what;
        const TDetector* detector;
        const char* text;
        const char* expected;
    } cases[] = {
        {"extends chain", &qualified, "class A extends Engine.Act|or;", "Actor"},
        {"chain's first part", &qualified, "class A extends Eng|ine.Actor;", "-"},
        {"within", &qualified, "class A extends B within Play|er;", "Player"},
        {"no keyword", &qualified, "X = Engine.Act|or;", "-"},
        {"class literal", &classConst, "X = class'Engine.Act|or';", "Actor"},
        {"class literal's package", &classConst, "X = class'Eng|ine.Actor';", "-"},
        {"space before the quote", &classConst, "X = class 'Act|or';", "Actor"},
        {"space after the quote", &classConst, "X = class' Act|or';", "-"},
        {"enum literal", &enumConst, "N = enum'EPhys|ics';", "EPhysics"},
        {"enum literal is no class", &classConst, "N = enum'EPhys|ics';", "-"},
        {"super argument", &superArgument, "Super(Engine.Act|or).Touch(Other);", "Actor"},
        {"super argument without member", &superArgument, "Super(Act|or);", "-"},
        {"class argument", &generic, "var class<Act|or> C;", "Actor"},
        {"nested argument", &generic, "var array<class<Act|or> > C;", "Actor"},
        {"map value", &generic, "var map<name, Pa|wn> M;", "Pawn"},
        {"map key", &generic, "var map<na|me, Pawn> M;", "name"},
        {"cast argument", &generic, "X = TypeCast<Engine.Pa|wn>(Y);", "Pawn"},
        {"comparison is no generic", &generic, "if (A < B|) C = D > E;", "-"},
        {"statement before <", &generic, "A < B; C = D|>E;", "-"},
        {"parent state", &stateExtends, "state Walking extends Wa|nd", "Wand"},
        {"state's own name", &stateExtends, "state Walk|ing extends Wand", "-"},
        {"auto state", &stateExtends, "auto state Walking expands Wa|nd {", "Wand"},
        {"simulated state", &stateExtends, "simulated state Walking extends Wa|nd", "Wand"},
        {"auto simulated state", &stateExtends, "auto simulated state Walking extends Wa|nd", "Wand"},
        {"simulated auto state", &stateExtends, "simulated auto state Walking extends Wa|nd", "Wand"},
        {"its own name after modifiers", &stateExtends, "simulated auto state Walk|ing extends Wand", "-"},
        {"editable state", &stateExtends, "simulated auto state() Walking extends Wa|nd", "Wand"},
        {"earlier statement", &stateExtends, "X = 1; state Walking extends Wa|nd", "Wand"},
        {"later statement", &stateExtends, "state Walking extends Wand; Wa|nd", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Detect(*c.detector, c.text), S(c.expected));
    }
}

TEST(ResolverScanner, KindsOfIdentifierPosition)
{
    using TTest = std::function<bool(const QString&, int, int)>;
    const TTest category = TScanner::IsPropertyCategoryReferenceAt;
    const TTest type = TScanner::IsLikelyTypeReferenceAt;
    const TTest foreachCall = TScanner::IsForeachIterableIdentifierAt;
    // Type references count after var, its modifiers or category, and after a comma in a parameter
    // list. They do not count in call arguments, after a member dot or at a statement start. A
    // foreach iterator needs its call parentheses.
    const struct {
        const char* what;
        const TTest* test;
        const char* text;
        bool expected;
    } cases[] = {
        {"category", &category, "var(Disp|lay) int X;", true},
        {"no var", &category, "Foo(Disp|lay);", false},
        {"after var", &type, "var Act|or A;", true},
        {"after modifiers", &type, "var() editconst Act|or A;", true},
        {"after category", &type, "var() Act|or A;", true},
        {"parameter type", &type, "function Foo(int X, Act|or A)", true},
        {"argument", &type, "Foo(X, Act|or);", false},
        {"member", &type, "X = Y.Act|or;", false},
        {"statement start", &type, "Act|or = 1;", false},
        {"foreach iterator", &foreachCall, "foreach AllAct|ors(class'Pawn', P)", true},
        {"no call", &foreachCall, "foreach AllAct|ors", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TQNAnnotatedText caret(S(c.text));
        int start = 0;
        int end = 0;
        ASSERT_TRUE(TScanner::GetIdentifierRangeAt(caret.LineText(), caret.Column(), start, end));
        EXPECT_EQ((*c.test)(caret.LineText(), start, end), c.expected);
    }
    // Case does not matter: GlobalConfig, NoEdSave and norepnotify all pass, while int does not.
    EXPECT_TRUE(TScanner::IsTypeModifierIdentifier(S("GlobalConfig")));
    EXPECT_TRUE(TScanner::IsTypeModifierIdentifier(S("NoEdSave")));
    EXPECT_TRUE(TScanner::IsTypeModifierIdentifier(S("norepnotify")));
    EXPECT_FALSE(TScanner::IsTypeModifierIdentifier(S("int")));
}

TEST(ResolverScanner, MemberDotsOfStaticAndSuperCalls)
{
    // A static call reports only the last dotted part of the class. default members are no static
    // call, and a parenthesised name only counts after Super. Empty names and names holding a
    // slash or ".." are rejected.
    const struct {
        const char* text; // the caret stands right after the member dot
        bool bStatic;
        bool bSuper;
        const char* className;
    } cases[] = {
        {"class'Engine.Actor'.static.|Foo()", true, false, "Actor"},
        {"class 'Actor' . static .|Foo()", true, false, "Actor"},
        {"class'Actor'.default.|Foo", false, false, ""},
        {"Super(Engine.Actor).|Touch(Other);", false, true, "Actor"},
        {"Super( Pawn ).|Touch(Other);", false, true, "Pawn"},
        {"Foo(Actor).|Touch(Other);", false, false, ""},
        // Class names from editor text never become paths.
        {"class'../../Secret'.static.|Foo()", false, false, ""},
        {"class'Pkg.Sub/Secret'.static.|Foo()", false, false, ""},
        {"class''.static.|Foo()", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TQNAnnotatedText caret(S(c.text));
        const QString s = caret.LineText();
        QString name;
        // Column() - 1 is the dot itself, because the caret stands right after it.
        EXPECT_EQ(TScanner::TryGetStaticClassBeforeMemberDot(s, caret.Column() - 1, name), c.bStatic);
        // On failure both helpers leave name empty. name is shared by the two calls, so after a
        // static match the Super call must clear the Actor it holds.
        EXPECT_EQ(name, S(c.bStatic ? c.className : ""));
        EXPECT_EQ(TScanner::TryGetSuperClassBeforeDot(s, caret.Column() - 1, name), c.bSuper);
        EXPECT_EQ(name, S(c.bSuper ? c.className : ""));
    }

    QString typeName;
    // Unlike the static case, the cast keeps the whole dotted type, and the column passed is the
    // one right after the '('.
    const QString cast = S("X = TypeCast<Engine.Actor>(Y)");
    EXPECT_TRUE(
        TScanner::TryGetTypeCastResultTypeBeforeOpenParen(cast, static_cast<int>(cast.indexOf('(')) + 1, typeName));
    EXPECT_EQ(typeName, S("Engine.Actor"));
    // A path-like type, a type with a space and any generic call other than TypeCast all fail.
    for (const char* text : {"X = TypeCast<../../Secret>(Y)", "X = Construct<a b>(Y)", "X = Foo<Actor>(Y)"}) {
        SCOPED_TRACE(text);
        const QString s = S(text);
        EXPECT_FALSE(
            TScanner::TryGetTypeCastResultTypeBeforeOpenParen(s, static_cast<int>(s.indexOf('(')) + 1, typeName));
    }
}

TEST(ResolverScanner, QuotedNameArguments)
{
    // The call's '(' is column 4 in every text, and argument indexes are 0-based. Only an argument
    // that is wholly one quoted word counts, in single or double quotes. Commas inside quotes or
    // brackets do not split arguments. A missing argument, a name with a space or an unclosed call
    // gives nothing.
    const struct {
        const char* text;
        int argument;
        const char* expected; // "-": no name literal
    } cases[] = {
        {"foo('Begin', X)", 0, "Begin"}, {"foo('Begin', X)", 1, "-"},    {"foo(Bar('A'), 'B')", 1, "B"},
        {"foo(Bar('A'), 'B')", 0, "-"},  {"foo( \"Loop\" )", 0, "Loop"}, {"foo('a,b', 'C')", 1, "C"},
        {"foo(X[1,2], 'C')", 1, "C"},    {"foo('Begin')", 2, "-"},       {"foo('Long Name')", 0, "-"},
        {"foo('Begin'", 0, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.argument));
        QString name;
        const bool bFound = TScanner::TryGetArgumentLiteralIdentifier(S(c.text), 4, c.argument, name);
        EXPECT_EQ(bFound ? name : S("-"), S(c.expected));
    }
    QString name;
    // Column 3 is the second o, not the '(', so nothing is found.
    EXPECT_FALSE(TScanner::TryGetArgumentLiteralIdentifier(S("foo('A')"), 3, 0, name));
    EXPECT_EQ(Detect(TScanner::TryGetNameLiteralIdentifierAt, "GotoState('Beg|in');"), S("Begin"));
    EXPECT_EQ(Detect(TScanner::TryGetNameLiteralIdentifierAt, "GotoState('Beg|in Now');"), S("-"));
    // The word test ignores case and matches whole words only: Native(112) counts as native,
    // NativeFoo does not, and an empty word never matches.
    EXPECT_TRUE(TScanner::DeclarationHasWord(S("Native(112) static function Foo()"), S("native")));
    EXPECT_FALSE(TScanner::DeclarationHasWord(S("function NativeFoo()"), S("native")));
    EXPECT_FALSE(TScanner::DeclarationHasWord(S("function Foo()"), QString()));
}

TEST(ResolverScanner, CompletionContextsOnTheCaretLine)
{
    // Each line goes through all four completion contexts, so each row also shows the other three
    // stay silent. A class literal needs an open class quote holding one word, dots allowed. A
    // bare super gives "" and Super(X) gives X. Inside Super( ), the result is the member after
    // ")." or "" while the paren is unclosed.
    const struct {
        const char* text;
        bool bClassLiteral;
        const char* staticClass;   // "-": no static member context
        const char* superContext;  // "-": none, "": super without a class
        const char* superArgument; // "-": none, else the member after the ")."
    } cases[] = {
        {"X = class'|", true, "-", "-", "-"},
        {"X = class'Eng|", true, "-", "-", "-"},
        {"X = class'Engine.|", true, "-", "-", "-"},
        {"X = class'A B|", false, "-", "-", "-"},
        {"X = name'Eng|", false, "-", "-", "-"},
        {"class'Actor'.static.|", false, "Actor", "-", "-"},
        {"class'Actor'.static.Fo|", false, "Actor", "-", "-"},
        {"super.|", false, "-", "", "-"},
        {"Super(Pawn).Tou|", false, "-", "Pawn", "-"},
        {"Super(|).Touch(Other);", false, "-", "-", "Touch"},
        {"Super(Pa|", false, "-", "-", ""},
        {"Super(A).B(|", false, "-", "-", "-"},
        {"Foo(|).Touch", false, "-", "-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TQNAnnotatedText caret(S(c.text));
        const QString s = caret.LineText();
        EXPECT_EQ(TScanner::TryGetClassLiteralCompletionContext(s, caret.Column()), c.bClassLiteral);
        QString name;
        EXPECT_EQ(TScanner::TryGetStaticMemberCompletionContext(s, caret.Column(), name) ? name : S("-"),
                  S(c.staticClass));
        // bExplicit tells whether Super named a class, which the check below ties to a non-empty
        // name.
        bool bExplicit = false;
        EXPECT_EQ(TScanner::TryGetSuperMemberCompletionContext(s, caret.Column(), name, bExplicit) ? name : S("-"),
                  S(c.superContext));
        EXPECT_EQ(bExplicit, !name.isEmpty()) << "an explicit class comes with its name";
        EXPECT_EQ(TScanner::TryGetSuperClassArgumentCompletionContext(s, caret.Column(), name) ? name : S("-"),
                  S(c.superArgument));
    }
}
