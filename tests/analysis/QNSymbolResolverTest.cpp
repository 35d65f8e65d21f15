/*
 * Tests the script symbol resolver against a small game tree. SetUp writes the standard packages,
 * the Weapon, Ammo and LevelInfo scripts and the edited Soldier script, then points the project
 * index at the tree's edit packages. Each test calls Edit to put a caret line into one of
 * Soldier's two "@" slots, re-index the whole text and get the caret back. It then asks the
 * resolver's static helpers or its instance methods about scopes, expression types, expected
 * types, enum tags, type symbols and live parses. The resolver holds a pointer to the fixture's
 * index and reads it on each query.
 */
#include "GameTreeFixture.h"
#include "QNParser.h"
#include "QNSymbolResolver.h"
#include "QNAnnotatedText.h"
#include "QNTestStrings.h"

#include <gtest/gtest.h>

namespace {

// Weapon gives the chains something to follow: AmmoType leads to Ammo, NextWeapon leads back to
// Weapon, GetHolder returns Soldier, and MakeSpare is a static function returning Weapon.
const char* const kWeaponScript = R"(class Weapon extends Actor;

var Ammo AmmoType;
var Weapon NextWeapon;

function Soldier GetHolder();
static function Weapon MakeSpare();
)";

// Ammo ends a member chain with its int AmmoAmount, the type the AmmoAmount case expects.
const char* const kAmmoScript = R"(class Ammo extends Actor;

var int AmmoAmount;
)";

// LevelInfo declares Game as GameInfo, the type the Level.Game case expects.
const char* const kLevelInfoScript = R"(class LevelInfo extends Actor;

var GameInfo Game;
)";

// The edited script; "@" lines are filled in by each test.
const char* const kSoldierScript = R"(class Soldier extends GamePawn;

struct Slot
{
    var Weapon Item;
    var int Count;
};

var Weapon Weapon;
var Actor Target;
var array<Weapon> Arsenal;
var map<name, Weapon> Named;
var Slot Slots[4];
var EPhysics Mode;

function Weapon PickWeapon(int Index)
{
    local Soldier Other;
    local array<int> Values;
    @
}

state Patrol extends Hunting
{
    function Tick(float DeltaTime)
    {
        @
    }
}
)";

// A game with the standard packages, three more Engine classes and the edited Soldier script
// in the index under its path.
class SymbolResolver : public ::testing::Test {
protected:
    // Only Soldier's path is kept, because Edit re-indexes that one file on every call.
    // RememberEditPackageDirectoriesForRoot runs after every script is written.
    void SetUp() override
    {
        mTree.WriteStandardGame();
        mTree.WriteScript(S("Engine"), S("Weapon.uc"), S(kWeaponScript));
        mTree.WriteScript(S("Engine"), S("Ammo.uc"), S(kAmmoScript));
        mTree.WriteScript(S("Engine"), S("LevelInfo.uc"), S(kLevelInfoScript));
        mFileName = mTree.WriteScript(S("Game"), S("Soldier.uc"), S(kSoldierScript));
        mIndex.RememberEditPackageDirectoriesForRoot(mTree.Root());
    }

    // Puts the caret text into the first "@" line of the function (bInState: of the state's
    // function), indexes the whole text as the edited file and returns the caret.
    TQNAnnotatedText Edit(const char* CaretLine, bool bInState = false)
    {
        // Each call starts again from the unedited text, so the caret line of an earlier Edit
        // never carries over.
        QString text = S(kSoldierScript);
        // Both markers are found before anything is replaced. Replacing at second leaves first
        // where it was, and after replacing at first, second is no longer used.
        const qsizetype first = text.indexOf(QLatin1Char('@'));
        const qsizetype second = text.indexOf(QLatin1Char('@'), first + 1);
        text.replace(bInState ? second : first, 1, S(CaretLine));
        // The slot left unfilled still holds its "@", which is removed here so that it becomes a
        // line of indent only. A caret line that contained "@" would lose it too.
        text.remove(QLatin1Char('@'));
        TQNAnnotatedText caret(text);
        // The index gets the lines joined back with LF, so the indexed line numbers match
        // caret.Line().
        mIndex.AddOrUpdateFile(mFileName, caret.Lines.join(QLatin1Char('\n')));
        return caret;
    }

    // Looks the file up on every call instead of caching it, so each query sees the parse from the
    // latest Edit.
    const TQNParsedFile* File() const { return mIndex.GetParsedFile(mFileName); }

    TGameTreeFixture mTree;
    TQNProjectIndex mIndex;
    // Declared after mIndex, so the index is built before the resolver takes its address.
    TQNSymbolResolver mResolver{&mIndex};
    QString mFileName;
};

} // namespace

TEST_F(SymbolResolver, ScopesOfFunctionsAndStates)
{
    const TQNAnnotatedText caret = Edit("Other = None;|", true);
    const TQNParsedFile* file = File();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(TQNSymbolResolver::CurrentFunctionFromFoldRanges(file, caret.Line()), S("Tick"));
    EXPECT_EQ(TQNSymbolResolver::CurrentStateFromFoldRanges(file, caret.Line()), S("Patrol"));
    // Between the function and the state: the nearest function above, and no state.
    EXPECT_EQ(TQNSymbolResolver::CurrentFunctionFromFoldRanges(file, caret.Line() - 5), S("PickWeapon"));
    EXPECT_EQ(TQNSymbolResolver::CurrentStateFromFoldRanges(file, caret.Line() - 5), QString());
    EXPECT_EQ(TQNSymbolResolver::CurrentFunctionFromFoldRanges(file, 3), QString());
    // A null file gives an empty name rather than a failure.
    EXPECT_EQ(TQNSymbolResolver::CurrentFunctionFromFoldRanges(nullptr, 3), QString());

    const TQNSymbol* symbol = nullptr;
    // The name is matched without case, so "deltatime" finds the parameter DeltaTime.
    ASSERT_TRUE(TQNSymbolResolver::FindLocalOrParameterByLineScope(file, S("deltatime"), caret.Line(), symbol));
    EXPECT_EQ(symbol->Kind, uskParameter);
    // Other is a local of PickWeapon, out of Tick's scope.
    EXPECT_FALSE(TQNSymbolResolver::FindLocalOrParameterByLineScope(file, S("Other"), caret.Line(), symbol));
    // When the function is named, the scope comes from that name, not from the line, and the name
    // also matches without case. Other is found in PickWeapon although the line is in Tick.
    EXPECT_TRUE(TQNSymbolResolver::FindLocalOrParameter(file, S("pickweapon"), S("Other"), caret.Line(), symbol));
    EXPECT_FALSE(TQNSymbolResolver::FindLocalOrParameter(file, S("Tick"), S("Other"), caret.Line(), symbol));

    // Scoped: local, then class chain member, then a class.
    ASSERT_TRUE(
        mResolver.FindScopedIdentifierDeclaration(file, S("Soldier"), S("Tick"), S("Health"), caret.Line(), symbol));
    // Health is declared neither in Tick nor in Soldier. It is found further up the class chain
    // and is owned by Actor.
    EXPECT_EQ(symbol->OwnerClassName(), S("Actor"));
    ASSERT_TRUE(
        mResolver.FindScopedIdentifierDeclaration(file, S("Soldier"), S("Tick"), S("Ammo"), caret.Line(), symbol));
    // Ammo is neither a local nor a member, so the class Ammo is what is found.
    EXPECT_EQ(symbol->Kind, uskClass);
    EXPECT_FALSE(
        mResolver.FindScopedIdentifierDeclaration(file, S("Soldier"), S("Tick"), S("Nothing"), caret.Line(), symbol));
}

TEST(SymbolResolverScopes, ALocalDeclaredTwiceIsFoundByLine)
{
    QString text;
    for (int line = 1; line <= 24; ++line) {
        switch (line) {
        case 1:
            text += S("class T extends Object;\n");
            break;
        case 8:
            text += S("function Foo()\n");
            break;
        case 9:
            text += S("{\n");
            break;
        case 10:
            text += S("    local int A;\n");
            break;
        case 14:
            text += S("    local string A;\n");
            break;
        case 22:
            text += S("}\n");
            break;
        default:
            text += S("\n");
            break;
        }
    }
    const auto file = TQNParser().ParseText(S("T.uc"), text);
    const TQNSymbol* symbol = nullptr;
    ASSERT_TRUE(TQNSymbolResolver::FindLocalOrParameterByLineScope(file.get(), S("A"), 12, symbol));
    EXPECT_EQ(symbol->Line, 10);
    ASSERT_TRUE(TQNSymbolResolver::FindLocalOrParameterByLineScope(file.get(), S("A"), 20, symbol));
    EXPECT_EQ(symbol->Line, 14);
    ASSERT_TRUE(TQNSymbolResolver::FindLocalOrParameter(file.get(), S("foo"), S("a"), 20, symbol));
    EXPECT_EQ(symbol->Line, 14);
    EXPECT_FALSE(TQNSymbolResolver::FindLocalOrParameterByLineScope(file.get(), S("A"), 9, symbol));
    QString type;
    ASSERT_TRUE(TQNSymbolResolver::FindNearestLocalOrParameterType(file.get(), S("A"), 12, type));
    EXPECT_EQ(type, S("int"));
    int start = 0;
    int end = 0;
    ASSERT_TRUE(TQNSymbolResolver::FindFunctionLineRangeForLine(file.get(), 12, start, end));
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 22);
    // Past the body: open to the end of the file from the nearest function.
    ASSERT_TRUE(TQNSymbolResolver::FindFunctionLineRangeForLine(file.get(), 24, start, end));
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 0);
    EXPECT_FALSE(TQNSymbolResolver::FindFunctionLineRangeForLine(file.get(), 5, start, end));
}

TEST_F(SymbolResolver, TypesOfExpressionsBeforeTheCaret)
{
    const struct {
        const char* line;     // the expression ends right before the caret
        const char* expected; // "-": no type
        bool bInState;
    } cases[] = {
        {"X = Weapon.AmmoType|.", "Ammo", false},
        {"Soldier(Target).Weapon.AmmoType|.", "Ammo", false},
        {"X = Soldier( Target ) . Weapon . AmmoType . AmmoAmount|;", "int", false},
        {"Weapon.NextWeapon.NextWeapon.NextWeapon.NextWeapon.AmmoType|", "Ammo", false},
        {"Arsenal[0]|", "Weapon", false},
        {"Arsenal[Values[1]].AmmoType|", "Ammo", false},
        {"Named['Best']|", "Weapon", false},
        {"Slots[1].Item|", "Weapon", false},
        {"Slots[1].Count|", "int", false},
        {"Values[0]|", "int", false},
        {"Index|", "int", false},
        {"Other.Weapon|", "Weapon", false},
        {"self|", "Soldier", false},
        {"super.Health|", "float", false},
        {"super|", "GamePawn", false},
        {"Other.default.Weapon|", "Weapon", false},
        {"Weapon.GetHolder().Weapon|", "Weapon", false},
        {"PickWeapon(1).NextWeapon|", "Weapon", false},
        {"Weapon.MakeSpare()|", "Weapon", false},
        {"vect(1,2,3)|", "Vector", false},
        {"rot(0,1,0)|", "Rotator", false},
        {"rotang(0,90,0)|", "Rotator", false},
        {"TypeCast<Actor>(Target)|", "Actor", false},
        {"Pawn(Target).Physics|", "EPhysics", false},
        {"Level.Game|", "GameInfo", false},
        {"Viewport.Actor|", "PlayerPawn", false},
        {"Region.Depth|", "float", false},
        {"DeltaTime|", "float", true},
        {"Weapon.Missing|", "-", false},
        {"Weapon.AmmoType.|", "-", false},
        {"123|", "-", false},
        {"Foo)|", "-", false},
        {"X]|", "-", false},
        {"|", "-", false},
        {"Nothing(Weapon)|", "-", false},
        {"class'Weapon'.static.MakeSpare()|", "-", false},
        {"TypeCast<../../Secret>(Target)|", "-", false},
    };
    // The cases that expect no type are a missing member, a trailing dot, a literal, unbalanced
    // closers, an empty line, an unknown cast name, a call on a class literal and a cast whose
    // type is a path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const TQNAnnotatedText caret = Edit(c.line, c.bInState);
        QString type;
        // The column passed is caret.Column() - 1, the last character before the caret, so the
        // expression read is the one ending there. The function name comes from the fold ranges,
        // in the same way as in the scope test.
        const bool bFound = mResolver.TryResolveExpressionTypeBeforePosition(
            File(), caret.LineText(), caret.Column() - 1, S("Soldier"),
            TQNSymbolResolver::CurrentFunctionFromFoldRanges(File(), caret.Line()), caret.Line(), type);
        // A miss maps to "-", so the found and the not-found cases are checked by one comparison.
        EXPECT_EQ(bFound ? type : S("-"), S(c.expected));
    }
}

TEST_F(SymbolResolver, ExpressionChainsAreCappedInDepth)
{
    // Builds "X = Weapon" followed by Links ".NextWeapon" and the caret. For example, 2 links give
    // "X = Weapon.NextWeapon.NextWeapon|".
    const auto chain = [](int Links) {
        QString text = S("X = Weapon");
        for (int i = 0; i < Links; ++i)
            text += S(".NextWeapon");
        return text.toLatin1() + '|';
    };
    QString type;
    // Kept in a named array so that constData stays valid while Edit uses it. With the base
    // Weapon, kMaxExpressionDepth - 1 links make kMaxExpressionDepth names, and those still
    // resolve.
    const QByteArray within = chain(TQNSymbolResolver::kMaxExpressionDepth - 1);
    TQNAnnotatedText caret = Edit(within.constData());
    EXPECT_TRUE(mResolver.TryResolveExpressionTypeBeforePosition(File(), caret.LineText(), caret.Column() - 1,
                                                                 S("Soldier"), S("PickWeapon"), caret.Line(), type));
    EXPECT_EQ(type, S("Weapon"));
    // A generated line of thousands of links ends in no type, not in a stack overflow.
    const QByteArray hostile = chain(50000);
    caret = Edit(hostile.constData());
    EXPECT_FALSE(mResolver.TryResolveExpressionTypeBeforePosition(File(), caret.LineText(), caret.Column() - 1,
                                                                  S("Soldier"), S("PickWeapon"), caret.Line(), type));
    // 50000 nested parentheses around a single name are the other deep input, and they also give
    // no type.
    const QByteArray brackets = "X = " + QByteArray(50000, '(') + "Weapon" + QByteArray(50000, ')') + '|';
    caret = Edit(brackets.constData());
    EXPECT_FALSE(mResolver.TryResolveExpressionTypeBeforePosition(File(), caret.LineText(), caret.Column() - 1,
                                                                  S("Soldier"), S("PickWeapon"), caret.Line(), type));
}

TEST_F(SymbolResolver, ExpectedTypesAndBareEnumTags)
{
    const struct {
        const char* line;
        const char* assignment; // "-": none
        const char* comparison; // "-": none
    } cases[] = {
        {"Weapon = |", "Weapon", "-"},    {"Slots[2].Count = |", "int", "-"}, {"Weapon = Foo(|", "-", "-"},
        {"Weapon = Arsenal[|", "-", "-"}, {"if (Mode == |", "-", "EPhysics"}, {"if (Weapon.AmmoType != |", "-", "Ammo"},
        {"if (Mode >= |", "-", "-"},      {"if (Mode <= |", "-", "-"},
    };
    // Only an assignment after "=" and a comparison after "==" or "!=" give an expected type. The
    // caret inside a call's argument list or inside an array index, and the operators ">=" and
    // "<=", give none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const TQNAnnotatedText caret = Edit(c.line);
        QString type;
        // The caret column itself is passed here, not Column() - 1 as the expression lookup takes.
        EXPECT_EQ(mResolver.TryGetAssignmentExpectedType(File(), caret.LineText(), caret.Column(), S("Soldier"),
                                                         S("PickWeapon"), caret.Line(), type)
                      ? type
                      : S("-"),
                  S(c.assignment));
        EXPECT_EQ(mResolver.TryGetComparisonExpectedType(File(), caret.LineText(), caret.Column(), S("Soldier"),
                                                         S("PickWeapon"), caret.Line(), type)
                      ? type
                      : S("-"),
                  S(c.comparison));
    }

    // The tag cases look for enums such as ETeam across the index, so GameTypes is indexed first,
    // and the test stops if that fails.
    ASSERT_TRUE(mIndex.EnsureClassIndexed(S("GameTypes")));
    const struct {
        const char* line;     // the caret stands on the tag
        const char* enumName; // "-": not resolved
    } tags[] = {
        {"if (Mode == |PHYS_Walking)", "EPhysics"},
        {"Mode = |PHYS_Falling;", "EPhysics"},
        {"SetPhysics(|PHYS_Walking);", "EPhysics"}, // unique in the index
        {"Foo(|TEAM_Red);", "ETeam"},
        {"Mode = |TEAM_Red;", "ETeam"}, // no such tag in EPhysics: the unique one
        {"Mode = |PHYS_Nothing;", "-"},
    };
    for (const auto& c : tags) {
        SCOPED_TRACE(c.line);
        const TQNAnnotatedText caret = Edit(c.line);
        int start = 0;
        int end = 0;
        // The range comes back as 1-based start and end columns, hence mid(start - 1, end - start
        // + 1). For "    if (Mode == PHYS_Walking)", the tag starts at column 17 and ends at 28,
        // giving mid(16, 12).
        ASSERT_TRUE(TQNResolverScanner::GetIdentifierRangeAt(caret.LineText(), caret.Column(), start, end));
        const QString identifier = caret.LineText().mid(start - 1, end - start + 1);
        const TQNSymbol* tag = nullptr;
        const bool bFound = mResolver.TryResolveUnqualifiedEnumTag(File(), caret.LineText(), identifier, start,
                                                                   caret.Line(), S("Soldier"), S("PickWeapon"), tag);
        // A found tag reports its enum through TypeName.
        EXPECT_EQ(bFound ? tag->TypeName : S("-"), S(c.enumName));
    }
}

TEST_F(SymbolResolver, TypeSymbolsAndNativeDeclarations)
{
    const TQNAnnotatedText caret = Edit("X = 1;|");
    const TQNSymbol* symbol = nullptr;
    // Slot is the struct declared in the edited Soldier file itself.
    ASSERT_TRUE(mResolver.TryFindTypeSymbol(File(), S("Slot"), symbol));
    EXPECT_EQ(symbol->Kind, uskStruct);
    // ETeam is found in another class, GameTypes, indexed by the previous test or on demand.
    ASSERT_TRUE(mResolver.TryFindTypeSymbol(File(), S("ETeam"), symbol));
    EXPECT_EQ(symbol->OwnerClassName(), S("GameTypes"));
    // Health names a variable, not a type, so there is no type symbol.
    EXPECT_FALSE(mResolver.TryFindTypeSymbol(File(), S("Health"), symbol));
    EXPECT_FALSE(mResolver.TryFindTypeSymbol(File(), QString(), symbol));

    // The native function Left of Object, at its own declaration.
    const QString objectFile = mTree.ScriptPath(S("Object"));
    // Object's script is parsed from disk into the index, so its symbols carry their real lines
    // and columns.
    ASSERT_TRUE(mIndex.AddOrUpdateFileFromDisk(objectFile));
    const TQNParsedFile* object = mIndex.GetParsedFile(objectFile);
    const TQNSymbol* left = nullptr;
    // Scans Object's symbols for Left; if there are several, the last match is the one kept.
    for (const auto& s : object->Symbols)
        if (s->Name == S("Left"))
            left = s.get();
    ASSERT_NE(left, nullptr);
    TQNResolveResult result;
    // Asked with "left" at Left's own line and column: the name matches without case, and the
    // result gives Object as the base type.
    ASSERT_TRUE(mResolver.TryGetNativeCallableDeclarationAt(objectFile, S("left"), left->Line, left->Column, result));
    EXPECT_EQ(result.Symbol, left);
    EXPECT_EQ(result.BaseTypeName, S("Object"));
    // "LEFT" is accepted at the declaration's column, but one column to the right is no longer
    // where the identifier is declared.
    EXPECT_TRUE(TQNSymbolResolver::IsDeclarationIdentifierAt(object, objectFile, S("LEFT"), left->Line, left->Column));
    EXPECT_FALSE(
        TQNSymbolResolver::IsDeclarationIdentifierAt(object, objectFile, S("Left"), left->Line, left->Column + 1));
    // Log is no native function.
    const TQNSymbol* log = nullptr;
    ASSERT_TRUE(mIndex.FindSymbolInClass(S("Object"), S("Log"), log));
    // The result is reset first, so the check on bFound shows that the failed call left it unset.
    result = TQNResolveResult::Empty();
    EXPECT_FALSE(mResolver.TryGetNativeCallableDeclarationAt(objectFile, S("Log"), log->Line, log->Column, result));
    EXPECT_FALSE(result.bFound);

    // state Patrol extends | on an indexed file.
    QStringList lines = caret.Lines;
    // indexOf is 0-based and + 1 turns it into the script line, here 23. A miss gives -1 + 1 = 0,
    // which ASSERT_GT stops on.
    const int line = static_cast<int>(lines.indexOf(S("state Patrol extends Hunting"))) + 1;
    ASSERT_GT(line, 0);
    QString className;
    QString stateName;
    // Column 22 comes right after "state Patrol extends ", which is 21 characters. The file must
    // be the indexed Soldier path, as the call with Other.uc shows.
    EXPECT_TRUE(mResolver.TryGetStateExtendsCompletionContext(mFileName, &lines, line, 22, className, stateName));
    EXPECT_EQ(className, S("Soldier"));
    EXPECT_EQ(stateName, S("Patrol"));
    EXPECT_FALSE(mResolver.TryGetStateExtendsCompletionContext(S("Other.uc"), &lines, line, 22, className, stateName));
}

TEST_F(SymbolResolver, LiveParseFindsLocalsTheIndexHasNotSeen)
{
    TQNAnnotatedText caret = Edit("X = 1;|");
    // The caret line is rewritten in the lines only, not in the index, so the index knows no
    // Fresh.
    caret.Lines[caret.Line() - 1] = S("    local Ammo Fresh; Fresh.AmmoAmount = 1;");
    const TQNSymbol* symbol = nullptr;
    EXPECT_FALSE(TQNSymbolResolver::FindLocalOrParameter(File(), S("PickWeapon"), S("Fresh"), caret.Line(), symbol));
    ASSERT_TRUE(
        mResolver.FindLocalOrParameterInLiveText(mFileName, &caret.Lines, S("Fresh"), QString(), caret.Line(), symbol));
    EXPECT_EQ(symbol->TypeName, S("Ammo"));
    ASSERT_TRUE(
        mResolver.FindLocalOrParameterInLiveText(mFileName, &caret.Lines, S("Fresh"), QString(), caret.Line(), symbol));
    EXPECT_EQ(mResolver.LiveParseCount(), 1); // same text, same file: parsed once
    const TQNParsedFile* live = nullptr;
    // The upper-cased file name hits the same cached parse, so file names compare without case.
    ASSERT_TRUE(mResolver.GetLiveParsedFile(mFileName.toUpper(), &caret.Lines, live));
    EXPECT_EQ(mResolver.LiveParseCount(), 1);
    caret.Lines.append(S("// changed"));
    // An appended line changes the text, so the lines are parsed again.
    ASSERT_TRUE(mResolver.GetLiveParsedFile(mFileName, &caret.Lines, live));
    EXPECT_EQ(mResolver.LiveParseCount(), 2);
    // An equal list of the editor's own is the same text; a line changed in place is not.
    QStringList equal;
    for (const QString& line : std::as_const(caret.Lines))
        equal << QString(line.constData(), line.size());
    ASSERT_TRUE(mResolver.GetLiveParsedFile(mFileName, &equal, live));
    EXPECT_EQ(mResolver.LiveParseCount(), 2);
    // Changing one line in place changes the text and causes a third parse.
    equal[caret.Line() - 1] = S("    local Pawn Fresh;");
    ASSERT_TRUE(mResolver.GetLiveParsedFile(mFileName, &equal, live));
    EXPECT_EQ(mResolver.LiveParseCount(), 3);
    ASSERT_TRUE(
        mResolver.FindLocalOrParameterInLiveText(mFileName, &equal, S("Fresh"), QString(), caret.Line(), symbol));
    // The new parse gives Fresh the type Pawn from the changed line.
    EXPECT_EQ(symbol->TypeName, S("Pawn"));
    EXPECT_EQ(mIndex.GetParsedFile(mFileName), File()); // never added to the index
    // With no lines there is nothing to parse, so the result is false.
    EXPECT_FALSE(mResolver.GetLiveParsedFile(mFileName, nullptr, live));
}

TEST(SymbolResolverWithoutIndex, AnswersNothing)
{
    // A resolver with no index: only answers that need no index come back.
    TQNSymbolResolver resolver(nullptr);
    EXPECT_TRUE(resolver.AllowBlockingIndexing());
    QString type;
    const TQNSymbol* symbol = nullptr;
    EXPECT_FALSE(resolver.TryResolveExpressionTypeBeforePosition(nullptr, S("A.B"), 3, S("C"), QString(), 1, type));
    // vect(1,2,3) resolves without an index; column 11 is its closing parenthesis, the last
    // character.
    EXPECT_TRUE(
        resolver.TryResolveExpressionTypeBeforePosition(nullptr, S("vect(1,2,3)"), 11, S("C"), QString(), 1, type));
    // Without an index even Actor is unknown as a type, and the scoped and native lookups fail as
    // well.
    EXPECT_FALSE(resolver.TryFindTypeSymbol(nullptr, S("Actor"), symbol));
    EXPECT_FALSE(resolver.FindScopedIdentifierDeclaration(nullptr, S("C"), S("F"), S("X"), 1, symbol));
    TQNResolveResult result;
    EXPECT_FALSE(resolver.TryGetNativeCallableDeclarationAt(S("A.uc"), S("X"), 1, 1, result));
}
