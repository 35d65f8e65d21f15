// Names used in and around states resolve as the compiler resolves them, and go to
// declaration, the parameter hint and Find References agree, on two small games.
//
// The first:
//   Base       function Foo(int A)
//   Sub        extends Base: state Quiet with its own Foo(int B), state Loud extends Quiet,
//              state Still without a Foo, calls and a GotoState('Quiet') outside states
//   SubSub     extends Sub: state Quiet without a Foo, a Foo(int C) outside states with a
//              GotoState('Quiet')
//   Stranger   unrelated: a Foo(int D) only in its state Quiet
//
// The second, super calls from states whose parent state lacks the function:
//   Walker     F(int A) outside states; state Walking without an F, state Firing with its
//              own F(int V), state Idle and state Moving extends Idle, neither with an F
//   Runner     extends Walker: states Walking, Firing and Swimming (Walker has none) call
//              super.F() and Super(Walker).F()
//   Thrower    a grand-parent's F(int G) only; Hurler extends it with a state Walking
//              without an F, Catcher extends Hurler and calls super from its own Walking
//
// Calls are marked "@1".."@9" (per script) before the name; declarations by a marker of
// their own before the name. The first game's tests run once per way of writing the state
// headers: with the modifiers "auto" and "simulated" in either order, and editable.

#include "GameTreeFixture.h"
#include "QNAnnotatedText.h"
#include "QNFindReferencesCollector.h"
#include "QNProjectIndex.h"
#include "QNSymbolResolver.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

const char* const kBase = R"(class Base extends Object;

function #Foo(int A)
{
}
)";

const char* const kSub = R"(class Sub extends Base;

state !Quiet
{
    function $Foo(int B)
    {
        Global.@1Foo(B);
        Super.@2Foo(B);
    }
Begin:
    @3Foo(1);
}

state Loud extends Quiet
{
    function Shout()
    {
        @4Foo(2);
    }
}

state Still
{
    function Wait()
    {
        @5Foo(3);
    }
}

function Run()
{
    @6Foo(4);
    self.@7Foo(5);
    GotoState('@8Quiet');
}
)";

const char* const kSubSub = R"(class SubSub extends Sub;

state ~Quiet
{
    function Listen()
    {
        @1Foo(6);
        Super(Sub).@2Foo(7);
        Super.@3Foo(8);
    }
}

function %Foo(int C)
{
    @4Foo(9);
    GotoState('@5Quiet');
}
)";

const char* const kStranger = R"(class Stranger extends Object;

state Quiet
{
    function &Foo(int D)
    {
    }
}

function Call(Sub Other)
{
    Other.@1Foo(1);
    @2Foo(2);
}
)";

const char* const kWalker = R"(class Walker extends Object;

function #F(int A)
{
}

state Walking
{
    function Step()
    {
    }
}

state Firing
{
    function $F(int V)
    {
    }
}

state Idle
{
}

state Moving extends Idle
{
    function Step()
    {
        Super.@1F(1);
    }
}
)";

const char* const kRunner = R"(class Runner extends Walker;

state Walking
{
    function Step()
    {
        Super.@1F(1);
        Super(Walker).@2F(2);
    }
}

state Firing
{
    function Step()
    {
        Super.@3F(3);
        Super(Walker).@4F(4);
    }
}

state Swimming
{
    function Step()
    {
        Super.@5F(5);
    }
}
)";

const char* const kThrower = R"(class Thrower extends Object;

function %F(int G)
{
}
)";

const char* const kHurler = R"(class Hurler extends Thrower;

state Walking
{
    function Step()
    {
    }
}
)";

const char* const kCatcher = R"(class Catcher extends Hurler;

state Walking
{
    function Step()
    {
        Super.@1F(1);
        Super(Hurler).@2F(2);
    }
}
)";

constexpr QStringView kMarkers = u"@#$%&!~";

// What each script's state headers begin with, in place of "state".
const char* const kStateLeads[] = {
    "state",
    "auto simulated state",
    "simulated auto state",
    "simulated state()",
    "simulated auto state()",
    "auto\n  simulated\tstate",
};

struct TScript {
    const char* ClassName;
    const char* Text;
};
using TScripts = std::vector<TScript>;
const TScripts kScopeScripts = {{"Base", kBase}, {"Sub", kSub}, {"SubSub", kSubSub}, {"Stranger", kStranger}};
const TScripts kSuperScripts = {
    {"Walker", kWalker}, {"Runner", kRunner}, {"Thrower", kThrower}, {"Hurler", kHurler}, {"Catcher", kCatcher}};

// The declaration each marker stands before, with its signature as the hint shows it.
struct TDeclaration {
    char Marker;
    const char* ClassName;
    const char* Signature;
};
using TDeclarations = std::vector<TDeclaration>;
const TDeclarations kScopeDeclarations = {
    {'#', "Base", "function Foo(int A)"},
    {'$', "Sub", "function Foo(int B)"},
    {'%', "SubSub", "function Foo(int C)"},
    {'&', "Stranger", "function Foo(int D)"},
};
const TDeclarations kSuperDeclarations = {
    {'#', "Walker", "function F(int A)"},
    {'$', "Walker", "function F(int V)"},
    {'%', "Thrower", "function F(int G)"},
};

struct TCallCase {
    const char* ClassName;
    int Call;
    char Declaration; // its marker, or 0 for nothing
};

struct TReferencesCase {
    char Declaration;
    QStringList Expected; // Place() texts, in any order
};

// One of the games above, indexed from a game folder, its state headers beginning with
// StateLead in place of "state".
class ScopeGame : public ::testing::Test {
protected:
    ScopeGame(const TScripts& AScripts, const TDeclarations& ADeclarations, const char* AStateLead = "state")
        : mScripts(AScripts), mDeclarations(ADeclarations), mStateLead(QString::fromLatin1(AStateLead))
    {
    }

    void SetUp() override
    {
        mTree.WriteIni(QStringLiteral("System/DeusEx.ini"), {QStringLiteral("EditPackages=Game")});
        for (const TScript& script : mScripts)
            mTree.WriteScript(QStringLiteral("Game"), QString::fromLatin1(script.ClassName) + QStringLiteral(".uc"),
                              Script(script.ClassName).Text);
        mIndex.RememberEditPackageDirectoriesForRoot(mTree.Root());
        for (const TScript& script : mScripts)
            ASSERT_TRUE(mIndex.AddOrUpdateFileFromDisk(Path(script.ClassName)));
    }

    QString Path(const char* ClassName) const { return mTree.ScriptPath(QString::fromLatin1(ClassName)); }
    TQNAnnotatedText Script(const char* ClassName) const
    {
        for (const TScript& script : mScripts) {
            if (qstrcmp(script.ClassName, ClassName) != 0)
                continue;
            QString text = QString::fromLatin1(script.Text);
            text.replace(QRegularExpression(QStringLiteral("^state "), QRegularExpression::MultilineOption),
                         mStateLead + QLatin1Char(' '));
            return TQNAnnotatedText(text, kMarkers);
        }
        throw std::logic_error("no such script");
    }
    const TDeclaration* DeclarationOf(char Marker) const
    {
        for (const TDeclaration& declaration : mDeclarations)
            if (declaration.Marker == Marker)
                return &declaration;
        return nullptr;
    }
    // "Kind File.uc:Line:Column" of a place.
    static QString Place(const char* Kind, const char* ClassName, const TQNTextPoint& Point)
    {
        return QStringLiteral("%1 %2.uc:%3:%4")
            .arg(QString::fromLatin1(Kind), QString::fromLatin1(ClassName))
            .arg(Point.Line)
            .arg(Point.Column);
    }
    QString DeclarationPlace(char Marker) const { return DeclarationPlace(DeclarationOf(Marker)->ClassName, Marker); }
    QString DeclarationPlace(const char* ClassName, char Marker) const
    {
        return Place("Declaration", ClassName, Script(ClassName).Point(QChar(Marker)));
    }
    QString CallPlace(const char* ClassName, int Number) const
    {
        return Place("Call", ClassName, Script(ClassName).Numbered(Number));
    }
    static QString Describe(const TQNSymbol* Symbol)
    {
        if (!Symbol)
            return QStringLiteral("nothing");
        return Place("Declaration", QFileInfo(Symbol->SourceFileName()).completeBaseName().toLatin1().constData(),
                     {0, Symbol->Line, Symbol->Column});
    }

    // Go to declaration and the parameter hint (inside the call's parentheses) of each call.
    void ExpectCallsResolve(const std::vector<TCallCase>& Cases)
    {
        TQNSymbolResolver resolver(&mIndex);
        for (const TCallCase& item : Cases) {
            SCOPED_TRACE(
                QStringLiteral("%1 @%2").arg(QString::fromLatin1(item.ClassName)).arg(item.Call).toStdString());
            const TQNAnnotatedText script = Script(item.ClassName);
            const TQNTextPoint call = script.Numbered(item.Call);
            const QString path = Path(item.ClassName);

            TQNResolveResult result;
            resolver.FindDeclarationAt(path, &script.Lines, call.Line, call.Column, result);
            EXPECT_EQ(Describe(result.Symbol),
                      item.Declaration ? DeclarationPlace(item.Declaration) : QStringLiteral("nothing"));

            const int open = int(script.Lines.value(call.Line - 1).indexOf(QLatin1Char('('), call.Column - 1));
            ASSERT_GE(open, 0);
            QString signature;
            int parameter = -1;
            const bool bHint =
                resolver.FindCallableParameterHintAt(path, &script.Lines, call.Line, open + 2, signature, parameter);
            EXPECT_EQ(bHint, item.Declaration != 0);
            EXPECT_EQ(signature,
                      item.Declaration ? QString::fromLatin1(DeclarationOf(item.Declaration)->Signature) : QString());
        }
    }

    // Find References from the declaration each case names.
    void ExpectReferences(const std::vector<TReferencesCase>& Cases, const QString& Identifier)
    {
        for (const TReferencesCase& target : Cases) {
            SCOPED_TRACE(target.Declaration);
            const TDeclaration* declaration = DeclarationOf(target.Declaration);
            const TQNTextPoint point = Script(declaration->ClassName).Point(QChar(target.Declaration));
            const TQNSymbol* symbol = nullptr;
            ASSERT_TRUE(mIndex.FindSymbolAtDeclaration(Path(declaration->ClassName), point.Line, point.Column, symbol));

            TQNFindReferencesCollector collector(&mIndex, {}, {});
            TQNReferenceItemList items;
            collector.CollectIdentifierReferences(TQNSymbolIdentity::FromSymbol(symbol), Identifier, items);
            QStringList found;
            for (const TQNReferenceItem& item : items)
                found << Place(QNReferenceKindToText(item.Kind).toLatin1().constData(),
                               QFileInfo(item.FileName).completeBaseName().toLatin1().constData(),
                               {0, item.Line, item.Column});
            found.sort();
            QStringList expected = target.Expected;
            expected.sort();
            EXPECT_EQ(found, expected);
        }
    }

    const TScripts& mScripts;
    const TDeclarations& mDeclarations;
    const QString mStateLead;
    TGameTreeFixture mTree;
    TQNProjectIndex mIndex;
};

// Once per way of writing the state headers.
class StateScopes : public ScopeGame, public ::testing::WithParamInterface<const char*> {
protected:
    StateScopes() : ScopeGame(kScopeScripts, kScopeDeclarations, GetParam()) {}
};

class SuperInStates : public ScopeGame {
protected:
    SuperInStates() : ScopeGame(kSuperScripts, kSuperDeclarations) {}
};

const std::vector<TCallCase> kCallCases = {
    {"Sub", 1, '#'},      // Global skips the state
    {"Sub", 2, '#'},      // super from a state without a parent state: the parent class
    {"Sub", 3, '$'},      // state code: the state's own Foo
    {"Sub", 4, '$'},      // a state extending another: the parent state's Foo
    {"Sub", 5, '#'},      // a state without a Foo: the class chain
    {"Sub", 6, '#'},      // outside states: never a state's function
    {"Sub", 7, '#'},      // a member through a value: never a state's function
    {"SubSub", 1, '$'},   // the same-named state of the parent class before the class's own Foo
    {"SubSub", 2, '$'},   // Super(Sub) from state Quiet: Sub's state Quiet
    {"SubSub", 3, '$'},   // super from a state the parent class also has
    {"SubSub", 4, '%'},   // outside states
    {"Stranger", 1, '#'}, // through a value of Sub
    {"Stranger", 2, 0},   // outside states, and only a state has a Foo
};

} // namespace

TEST_P(StateScopes, DeclarationAndParameterHintAgree)
{
    ExpectCallsResolve(kCallCases);
}

TEST_P(StateScopes, FindReferencesTakesStateFunctionsAsOverrides)
{
    QStringList everyCallButStrangers;
    for (int call = 1; call <= 7; ++call)
        everyCallButStrangers << CallPlace("Sub", call);
    for (int call = 1; call <= 3; ++call)
        everyCallButStrangers << CallPlace("SubSub", call);
    ExpectReferences(
        {
            // Base's Foo: every override, in states too, and every call resolved to one of them.
            {'#', QStringList{DeclarationPlace('#'), DeclarationPlace('$'), DeclarationPlace('%'),
                              CallPlace("SubSub", 4), CallPlace("Stranger", 1)} +
                      everyCallButStrangers},
            // Sub's state function: what it overrides and what overrides it, not SubSub's Foo
            // outside states, which a call in state Quiet never reaches.
            {'$', QStringList{DeclarationPlace('#'), DeclarationPlace('$'), CallPlace("Stranger", 1)} +
                      everyCallButStrangers},
            {'%', QStringList{DeclarationPlace('#'), DeclarationPlace('%'), CallPlace("SubSub", 4), CallPlace("Sub", 6),
                              CallPlace("Sub", 7), CallPlace("Sub", 1), CallPlace("Sub", 2), CallPlace("Sub", 5),
                              CallPlace("Stranger", 1)}},
            {'&', QStringList{DeclarationPlace('&')}},
        },
        QStringLiteral("Foo"));
}

// super.F() in a state whose parent state lacks F reached the class above the one that
// declares that state, skipping its own F (or found nothing at all).
TEST_F(SuperInStates, DeclarationAndParameterHintAgree)
{
    ExpectCallsResolve({
        {"Runner", 1, '#'},  // Walker's Walking lacks F: Walker's own F outside states
        {"Runner", 2, '#'},  // Super(Walker) the same, from Walker
        {"Runner", 3, '$'},  // Walker's Firing has F
        {"Runner", 4, '$'},  // Super(Walker) the same, from Walker
        {"Runner", 5, '#'},  // Walker has no Swimming: Walker's F
        {"Walker", 1, '#'},  // Moving extends Idle of the same class, Idle lacks F: the class's F
        {"Catcher", 1, '%'}, // Hurler's Walking and Hurler lack F: Hurler's parent's
        {"Catcher", 2, '%'}, // Super(Hurler) the same, from Hurler
    });
}

TEST_F(SuperInStates, FindReferencesAgrees)
{
    QStringList everyWalkerCall;
    for (int call = 1; call <= 5; ++call)
        everyWalkerCall << CallPlace("Runner", call);
    everyWalkerCall << CallPlace("Walker", 1);
    ExpectReferences(
        {
            // Firing's F overrides Walker's F: the calls of either are references of both.
            {'#', QStringList{DeclarationPlace('#'), DeclarationPlace('$')} + everyWalkerCall},
            {'$', QStringList{DeclarationPlace('#'), DeclarationPlace('$')} + everyWalkerCall},
            {'%', QStringList{DeclarationPlace('%'), CallPlace("Catcher", 1), CallPlace("Catcher", 2)}},
        },
        QStringLiteral("F"));
}

TEST_P(StateScopes, GotoStateReachesTheClassState)
{
    TQNSymbolResolver resolver(&mIndex);
    for (const auto& [className, call, marker] : {std::tuple("Sub", 8, '!'), std::tuple("SubSub", 5, '~')}) {
        SCOPED_TRACE(className);
        const TQNAnnotatedText script = Script(className);
        const TQNTextPoint place = script.Numbered(call);
        TQNResolveResult result;
        resolver.FindDeclarationAt(Path(className), &script.Lines, place.Line, place.Column, result);
        EXPECT_EQ(Describe(result.Symbol), DeclarationPlace(className, marker));
    }
}

INSTANTIATE_TEST_SUITE_P(Headers, StateScopes, ::testing::ValuesIn(kStateLeads));
