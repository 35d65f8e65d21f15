/*
 * Tests how TQNProjectIndex resolves classes, states, structs, enums, default values and super
 * calls in a game tree that the fixture writes to disk. Each test starts from an index that knows
 * the tree's package folders but has parsed only its builtin files, so most lookups also check
 * which scripts get loaded on demand. Tables of cases compare each result through Owner, which
 * reduces a symbol to "Class" or "Class.State" so that one string checks both where a member was
 * found and that it was found at all. Later tests add their own scripts to build super-call,
 * cyclic and replacement cases.
 */
#include "GameTreeFixture.h"
#include "QNProjectIndex.h"

#include <gtest/gtest.h>

namespace {

// An index that knows the standard game's packages; nothing parsed until a lookup loads it.
class ProjectIndexLookup : public ::testing::Test {
protected:
    // The tree is written before the index is pointed at its root, so the package folders it
    // registers already exist on disk.
    void SetUp() override
    {
        mTree.WriteStandardGame(true);
        mIndex.RememberEditPackageDirectoriesForRoot(mTree.Root());
    }

    // Owns the game tree on disk; the tests read script paths and folder names back from it to
    // compare with what the index reports.
    TGameTreeFixture mTree;
    // Index under test, fresh for each test.
    TQNProjectIndex mIndex;
};

QString Owner(const TQNSymbol* Symbol)
{
    if (!Symbol)
        return QStringLiteral("<none>");
    return Symbol->OwnerStateName().isEmpty() ? Symbol->OwnerClassName()
                                              : Symbol->OwnerClassName() + QLatin1Char('.') + Symbol->OwnerStateName();
}

} // namespace

// The class name is package-qualified and the member name is in capitals, but the walk still finds
// Actor's Health: matching ignores case and the package prefix.
TEST_F(ProjectIndexLookup, LoadsTheClassChainOnDemandFromMixedCaseFolders)
{
    const TQNSymbol* symbol = nullptr;
    ASSERT_TRUE(mIndex.FindSymbolInClassOrParents(QStringLiteral("Game.GamePawn"), QStringLiteral("HEALTH"), symbol));
    EXPECT_EQ(symbol->Kind, uskVariable);
    EXPECT_EQ(symbol->OwnerClassName(), QStringLiteral("Actor"));
    EXPECT_EQ(symbol->DocComment(), QStringLiteral("How much damage the actor can take."));
    // The file names handed out are the real ones on disk.
    EXPECT_EQ(symbol->SourceFileName(), mTree.ScriptPath(QStringLiteral("Actor")));
    // The folder names on disk are in capitals, so the path must keep their real case rather than
    // the case of the name that was looked up.
    EXPECT_TRUE(symbol->SourceFileName().endsWith(QStringLiteral("/ENGINE/CLASSES/Actor.UC")));
    // The walk from GamePawn to Actor parses exactly those three scripts and nothing else in the
    // tree.
    EXPECT_EQ(mIndex.ParsedFileCount(), kBuiltinFileCount + 3); // GamePawn, Pawn, Actor

    ASSERT_TRUE(mIndex.FindClass(QStringLiteral("Engine.Actor"), symbol));
    // Parent lookup takes a lowercase class name and answers with the declared spelling.
    EXPECT_EQ(mIndex.GetParentClassName(QStringLiteral("gamepawn")), QStringLiteral("Pawn"));
    // Object is the compiler's until a script declaring it is added; then the script's wins.
    ASSERT_TRUE(mIndex.FindSymbolInClassOrParents(QStringLiteral("Pawn"), QStringLiteral("Outer"), symbol));
    // Outer comes from the compiler's builtin Object, which has no real file behind it.
    EXPECT_EQ(symbol->SourceFileName(), QStringLiteral("<compiler-builtins>"));
    // Log is not among the builtin Object's members, so this fails until the script is read.
    EXPECT_FALSE(mIndex.FindSymbolInClassOrParents(QStringLiteral("Pawn"), QStringLiteral("Log"), symbol));
    // Reading Object.uc replaces the builtin Object, so Log becomes reachable from Pawn's chain.
    ASSERT_TRUE(mIndex.AddOrUpdateFileFromDisk(mTree.ScriptPath(QStringLiteral("Object"))));
    ASSERT_TRUE(mIndex.FindSymbolInClassOrParents(QStringLiteral("Pawn"), QStringLiteral("Log"), symbol));
    EXPECT_EQ(symbol->SourceFileName(), mTree.ScriptPath(QStringLiteral("Object")));
}

// A package the ini does not list stays unknown even though its files are on disk.
TEST_F(ProjectIndexLookup, PackagesOutsideTheIniAreFoundOnlyOnceTheirFolderIsKnown)
{
    const TQNSymbol* symbol = nullptr;
    EXPECT_FALSE(mIndex.FindClass(QStringLiteral("Unlisted"), symbol));
    EXPECT_FALSE(mIndex.FindClass(QStringLiteral("Escaped"), symbol));
    // Registering the folders related to a file in Unlisted makes its package known, so the next
    // walk can load it and its parents.
    mIndex.RememberRelatedPackageDirectoriesForFile(mTree.ScriptPath(QStringLiteral("Unlisted")));
    ASSERT_TRUE(mIndex.FindSymbolInClassOrParents(QStringLiteral("Unlisted"), QStringLiteral("Physics"), symbol));
    // Physics is inherited, and its type name is kept as declared.
    EXPECT_EQ(symbol->TypeName, QStringLiteral("EPhysics"));
}

// With on-demand loading switched off, lookups only see what has already been parsed.
TEST_F(ProjectIndexLookup, OnDemandLoadingFollowsTheSwitch)
{
    mIndex.bAutoLoadClassesFromKnownDirectories = false;
    const TQNSymbol* symbol = nullptr;
    EXPECT_FALSE(mIndex.FindClass(QStringLiteral("Pawn"), symbol));
    EXPECT_FALSE(mIndex.FindType(QStringLiteral("TeamInfo"), symbol));
    // Neither failed lookup read a file.
    EXPECT_EQ(mIndex.ParsedFileCount(), kBuiltinFileCount);

    // Explicit loading ignores the switch, but the walk does not load Pawn's parent.
    EXPECT_TRUE(mIndex.EnsureClassIndexed(QStringLiteral("pawn")));
    // Pawn was loaded explicitly, even though the name was given in lowercase.
    EXPECT_TRUE(mIndex.FindClass(QStringLiteral("Pawn"), symbol));
    // Health lives in Actor, which is never loaded while the switch is off, so the walk stops at
    // Pawn.
    EXPECT_FALSE(mIndex.FindSymbolInClassOrParents(QStringLiteral("Pawn"), QStringLiteral("Health"), symbol));
    // A failed lookup clears its out-parameter.
    EXPECT_EQ(symbol, nullptr);
    // The type text keeps its modifiers and a leading "()", yet it still resolves to TeamInfo and
    // loads its file: 2 files, Pawn and TeamInfo.
    EXPECT_TRUE(mIndex.EnsureTypeIndexed(QStringLiteral("() config TeamInfo")));
    EXPECT_EQ(mIndex.ParsedFileCount(), kBuiltinFileCount + 2);

    // Switched back on, the same walk now loads Actor and finds Health.
    mIndex.bAutoLoadClassesFromKnownDirectories = true;
    ASSERT_TRUE(mIndex.FindSymbolInClassOrParents(QStringLiteral("Pawn"), QStringLiteral("Health"), symbol));
    EXPECT_EQ(symbol->OwnerClassName(), QStringLiteral("Actor"));
    // A struct found by the light scan loads its file.
    ASSERT_TRUE(mIndex.FindSymbolInTypeOrParents(QStringLiteral("ZoneRegion"), QStringLiteral("ZoneNumber"), symbol));
    // A struct member's owner state name holds its struct: ZoneNumber belongs to PointRegion, the
    // parent struct of ZoneRegion.
    EXPECT_EQ(symbol->OwnerStateName(), QStringLiteral("PointRegion"));
}

TEST_F(ProjectIndexLookup, FindsMembersThroughClassStructAndEnumChains)
{
    // One lookup per row. The lambda writes into its out-parameter; owner is the expected Owner
    // string, and kind is checked only when something was found.
    struct Case {
        const char* what;
        std::function<bool(const TQNSymbol*&)> lookup;
        const char* owner; // nullptr: not found
        TQNSymbolKind kind;
    };
    // Named reference that the lambdas capture, so every row calls the same index.
    TQNProjectIndex& index = mIndex;
    // Builds a QString from the ASCII text in the table.
    const auto s = [](const char* text) { return QString::fromLatin1(text); };
    const Case cases[] = {
        {"global function beats state function",
         [&](auto& r) { return index.FindFunctionInClassOrParents(s("GamePawn"), s("Touch"), r); }, "Pawn",
         uskFunction},
        {"state-only function is no class function",
         [&](auto& r) { return index.FindFunctionInClassOrParents(s("GamePawn"), s("Tick"), r); }, nullptr, uskUnknown},
        {"static function",
         [&](auto& r) { return index.FindStaticFunctionInClassOrParents(s("GamePawn"), s("FindNearest"), r); }, "Actor",
         uskFunction},
        {"non-static function",
         [&](auto& r) { return index.FindStaticFunctionInClassOrParents(s("GamePawn"), s("Touch"), r); }, nullptr,
         uskUnknown},
        {"inherited state", [&](auto& r) { return index.FindStateInClassOrParents(s("GamePawn"), s("Active"), r); },
         "Actor", uskState},
        {"first in file", [&](auto& r) { return index.FindSymbolInClass(s("Actor"), s("Touch"), r); }, "Actor",
         uskFunction},
        {"state function first in file", [&](auto& r) { return index.FindSymbolInClass(s("Pawn"), s("Timer"), r); },
         "Pawn.Idle", uskFunction},
        {"class function past a state one",
         [&](auto& r) { return index.FindFunctionInClassOrParents(s("Pawn"), s("Timer"), r); }, "Actor", uskFunction},
        {"struct chain stops at a non-struct",
         [&](auto& r) { return index.FindSymbolInTypeOrParents(s("BadParent"), s("TEAM_Red"), r); }, nullptr,
         uskUnknown},
        {"own member before the bad parent",
         [&](auto& r) { return index.FindSymbolInTypeOrParents(s("BadParent"), s("Bad"), r); }, "GameTypes.BadParent",
         uskVariable},
        {"member of a class's struct", [&](auto& r) { return index.FindSymbolInClass(s("Actor"), s("Depth"), r); },
         "Actor.ZoneRegion", uskVariable},
        {"parent struct member",
         [&](auto& r) { return index.FindSymbolInTypeOrParents(s("ZoneRegion"), s("ZoneNumber"), r); },
         "Actor.PointRegion", uskVariable},
        {"parent struct in another class",
         [&](auto& r) { return index.FindSymbolInTypeOrParents(s("Core.RangeEx"), s("Max"), r); }, "Object.Range",
         uskVariable},
        {"no member in parent struct",
         [&](auto& r) { return index.FindSymbolInTypeOrParents(s("PointRegion"), s("Depth"), r); }, nullptr,
         uskUnknown},
        {"class as a type",
         [&](auto& r) { return index.FindSymbolInTypeOrParents(s("class<GamePawn>"), s("GroundSpeed"), r); }, "Pawn",
         uskVariable},
        {"enum tag", [&](auto& r) { return index.FindSymbolInTypeOrParents(s("EPhysics"), s("PHYS_Falling"), r); },
         "Actor", uskEnumTag},
        {"enum tag in its enum", [&](auto& r) { return index.FindEnumTagInEnum(s("ETeam"), s("team_blue"), r); },
         "GameTypes", uskEnumTag},
        {"tag of another enum", [&](auto& r) { return index.FindEnumTagInEnum(s("ETeam"), s("PHYS_None"), r); },
         nullptr, uskUnknown},
        {"not an enum", [&](auto& r) { return index.FindEnumTagInEnum(s("Actor"), s("Health"), r); }, nullptr,
         uskUnknown},
        {"container element type", [&](auto& r) { return index.FindType(s("array<Pawn>"), r); }, "Pawn", uskClass},
        {"container is no type",
         [&](auto& r) { return index.FindSymbolInTypeOrParents(s("array<Pawn>"), s("Health"), r); }, nullptr,
         uskUnknown},
        {"any is no type", [&](auto& r) { return index.FindType(s("any"), r); }, nullptr, uskUnknown},
        {"last default assignment",
         [&](auto& r) { return index.FindDefaultValueInClass(s("Pawn"), s("GroundSpeed"), r); }, "Pawn", uskExpression},
        {"nearest default assignment",
         [&](auto& r) { return index.FindDefaultValueInClassOrParents(s("GamePawn"), s("Health"), r); }, "Pawn",
         uskExpression},
        {"no default assignment",
         [&](auto& r) { return index.FindDefaultValueInClassOrParents(s("GamePawn"), s("Region"), r); }, nullptr,
         uskUnknown},
        {"unknown class", [&](auto& r) { return index.FindSymbolInClassOrParents(s("Nobody"), s("Health"), r); },
         nullptr, uskUnknown},
        {"empty names", [&](auto& r) { return index.FindSymbolInClassOrParents(QString(), QString(), r); }, nullptr,
         uskUnknown},
    };
    // SCOPED_TRACE labels each failure with its row's description.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is seeded with a non-null pointer that is never dereferenced, so the check
        // below shows that a failing lookup sets it to null instead of leaving it untouched.
        const TQNSymbol* result = reinterpret_cast<const TQNSymbol*>(&index); // must be cleared
        const bool bFound = c.lookup(result);
        // A row with a null owner expects failure, and both the return value and the out-pointer
        // must agree with that.
        EXPECT_EQ(bFound, c.owner != nullptr);
        EXPECT_EQ(bFound, result != nullptr);
        if (c.owner && result) {
            EXPECT_EQ(Owner(result), QString::fromLatin1(c.owner));
            EXPECT_EQ(result->Kind, c.kind);
        }
    }
    const TQNSymbol* symbol = nullptr;
    // Pawn's own last default assignment of GroundSpeed holds 320.
    ASSERT_TRUE(mIndex.FindDefaultValueInClass(QStringLiteral("Pawn"), QStringLiteral("GroundSpeed"), symbol));
    EXPECT_EQ(symbol->DefaultValueText(), QStringLiteral("320"));
    ASSERT_TRUE(
        mIndex.FindDefaultValueInClassOrParents(QStringLiteral("GamePawn"), QStringLiteral("GroundSpeed"), symbol));
    // From GamePawn the value is 400, not Pawn's 320, so the walk stops at the nearest class that
    // assigns the default.
    EXPECT_EQ(symbol->DefaultValueText(), QStringLiteral("400"));
}

// Cases follow the state layout in the comment below; an empty state means code outside any state.
TEST_F(ProjectIndexLookup, NamesFromCodeInAStateOrOutsideStates)
{
    // GamePawn: Idle (Bump), Hunting extends Idle (Touch); Pawn: Idle (Timer), Touch;
    // Actor: Touch, Timer, Idle (Touch), Active extends Idle (Tick).
    struct Case {
        const char* what;
        // Class that contains the code.
        const char* cls;
        // State that contains the code; empty outside states, and a name the class lacks falls
        // back to the class chain.
        const char* state;
        const char* name;
        // Expected Owner string, or null when nothing should be found.
        const char* owner; // nullptr: not found
    };
    const Case cases[] = {
        {"the state's own function", "GamePawn", "Hunting", "Touch", "GamePawn.Hunting"},
        {"through the parent state to a parent class's same-named state", "GamePawn", "Hunting", "Timer", "Pawn.Idle"},
        {"same-named states up to the first that has it", "GamePawn", "Idle", "Touch", "Actor.Idle"},
        {"a state inherited from a parent class", "GamePawn", "Active", "Tick", "Actor.Active"},
        {"the class chain after the state chain", "GamePawn", "Idle", "Health", "Actor"},
        {"outside states: past a state's function", "Pawn", "", "Timer", "Actor"},
        {"outside states: no state-only function", "GamePawn", "", "Bump", nullptr},
        {"unknown state: the class chain", "GamePawn", "Nowhere", "Touch", "Pawn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString cls = QString::fromLatin1(c.cls);
        const QString state = QString::fromLatin1(c.state);
        const QString name = QString::fromLatin1(c.name);
        const TQNSymbol* symbol = nullptr;
        EXPECT_EQ(Owner(mIndex.FindSymbolInScope(cls, state, name, symbol) ? symbol : nullptr),
                  c.owner ? QString::fromLatin1(c.owner) : QStringLiteral("<none>"));
        // A variable such as Health must not answer a function lookup; any other result must be
        // found again, with the same owner, when only functions are searched.
        if (symbol && symbol->Kind == uskVariable)
            EXPECT_FALSE(mIndex.FindFunctionInScope(cls, state, name, symbol));
        else
            EXPECT_EQ(Owner(mIndex.FindFunctionInScope(cls, state, name, symbol) ? symbol : nullptr),
                      c.owner ? QString::fromLatin1(c.owner) : QStringLiteral("<none>"));
    }
    // A member through a value of the class is looked up outside states.
    const TQNSymbol* symbol = nullptr;
    // Through a value of the class no state applies, so Pawn's Timer resolves to Actor's class
    // function, not to the one in Pawn.Idle.
    ASSERT_TRUE(mIndex.FindSymbolInTypeOrParents(QStringLiteral("Pawn"), QStringLiteral("Timer"), symbol));
    EXPECT_EQ(Owner(symbol), QStringLiteral("Actor"));

    // Every function of the name along the chain, a function before what it overrides.
    TQNSymbolRefList functions;
    // Collects every Touch in the case-insensitive chain: first the state chain (GamePawn.Hunting,
    // then Idle up to Actor.Idle), then the class chain (Pawn, Actor).
    mIndex.CollectFunctionsInScope(QStringLiteral("GamePawn"), QStringLiteral("Hunting"), QStringLiteral("touch"),
                                   &functions);
    QStringList owners;
    for (const TQNSymbol* function : functions)
        owners << Owner(function);
    EXPECT_EQ(owners, QStringList({QStringLiteral("GamePawn.Hunting"), QStringLiteral("Actor.Idle"),
                                   QStringLiteral("Pawn"), QStringLiteral("Actor")}));

    // Hunting extends GamePawn's Idle, which follows the same-named Idle states up to Actor, so
    // Hunting counts as a child of Actor's idle; state names ignore case.
    EXPECT_TRUE(mIndex.IsStateSameOrChildOf(QStringLiteral("GamePawn"), QStringLiteral("Hunting"),
                                            QStringLiteral("Actor"), QStringLiteral("idle")));
    // A state counts as its own child.
    EXPECT_TRUE(mIndex.IsStateSameOrChildOf(QStringLiteral("GamePawn"), QStringLiteral("Idle"),
                                            QStringLiteral("GamePawn"), QStringLiteral("Idle")));
    // A parent state is not a child of its own child state.
    EXPECT_FALSE(mIndex.IsStateSameOrChildOf(QStringLiteral("GamePawn"), QStringLiteral("Idle"),
                                             QStringLiteral("GamePawn"), QStringLiteral("Hunting")));
    // The relation is directional: Actor.Idle sits above Pawn.Idle, not below it.
    EXPECT_FALSE(mIndex.IsStateSameOrChildOf(QStringLiteral("Actor"), QStringLiteral("Idle"), QStringLiteral("Pawn"),
                                             QStringLiteral("Idle")));
    // Code outside states is never a child of any state.
    EXPECT_FALSE(mIndex.IsStateSameOrChildOf(QStringLiteral("GamePawn"), QString(), QStringLiteral("GamePawn"),
                                             QStringLiteral("Idle")));
}

TEST_F(ProjectIndexLookup, EnumTagsAndNamesAcrossTheIndex)
{
    const TQNSymbol* symbol = nullptr;
    // Actor declares EPhysics, so it must be parsed before its tags can be searched across the
    // index.
    ASSERT_TRUE(mIndex.EnsureClassIndexed(QStringLiteral("Actor")));
    // Tag search ignores case.
    ASSERT_TRUE(mIndex.FindUniqueEnumTag(QStringLiteral("phys_none"), symbol));
    EXPECT_EQ(symbol->TypeName, QStringLiteral("EPhysics"));
    // The text is given directly, so this file is indexed without being read from disk.
    mIndex.AddOrUpdateFile(mTree.Root() + QStringLiteral("/Mod/Classes/ModTypes.uc"),
                           QStringLiteral("class ModTypes;\nenum EModPhysics { PHYS_None, PHYS_Flying };\n"));
    // PHYS_None now has two owners, so it is no longer unique and the out-pointer is cleared.
    EXPECT_FALSE(mIndex.FindUniqueEnumTag(QStringLiteral("PHYS_None"), symbol));
    EXPECT_EQ(symbol, nullptr);
    // PHYS_Flying exists only in the new enum, so it is still unique.
    EXPECT_TRUE(mIndex.FindUniqueEnumTag(QStringLiteral("PHYS_Flying"), symbol));

    // The search by name ignores case and finds Actor's variable among everything indexed.
    ASSERT_TRUE(mIndex.FindSymbolByName(QStringLiteral("HEALTH"), symbol));
    EXPECT_EQ(symbol->Kind, uskVariable);
    EXPECT_FALSE(mIndex.FindSymbolByName(QStringLiteral("Other"), symbol)); // parameters never answer
    ASSERT_TRUE(mIndex.FindSymbolByName(QStringLiteral("EModPhysics"), symbol));
    EXPECT_EQ(symbol->Kind, uskEnum);
}

TEST_F(ProjectIndexLookup, SuperCallsFollowTheStateChainThenTheStatesClass)
{
    // Five classes in package Super: G, then P extends G, C extends P, J extends P, and K extends
    // J.
    mTree.WriteScript(QStringLiteral("Super"), QStringLiteral("SuperG.uc"),
                      QStringLiteral("class SuperG extends Object;\nfunction F() {}\n"));
    mTree.WriteScript(
        QStringLiteral("Super"), QStringLiteral("SuperP.uc"),
        QStringLiteral("class SuperP extends SuperG;\nfunction F() {}\nstate S\n{\n    function Other() {}\n}\n"));
    mTree.WriteScript(
        QStringLiteral("Super"), QStringLiteral("SuperC.uc"),
        QStringLiteral("class SuperC extends SuperP;\nfunction F() {}\nstate S\n{\n    function F() {}\n}\n"
                       "state T\n{\n}\nstate U extends T\n{\n    function F() {}\n}\n"));
    mTree.WriteScript(QStringLiteral("Super"), QStringLiteral("SuperJ.uc"),
                      QStringLiteral("class SuperJ extends SuperP;\nfunction F() {}\n"));
    mTree.WriteScript(QStringLiteral("Super"), QStringLiteral("SuperK.uc"),
                      QStringLiteral("class SuperK extends SuperJ;\nstate S\n{\n}\n"));
    // Making Super's classes folder known lets the super walks load these files on demand.
    mIndex.RememberClassDirectory(mTree.ClassesFolder(QStringLiteral("Super")));
    // The real Object is needed so that super.Log from GamePawn can resolve to Object.
    ASSERT_TRUE(mIndex.AddOrUpdateFileFromDisk(mTree.ScriptPath(QStringLiteral("Object"))));

    struct Case {
        // Class whose code makes the super call.
        const char* cls;
        // State of that code; empty for code outside states.
        const char* state;
        const char* function;
        // Expected Owner string of the function that super reaches, or null when there is none.
        const char* owner;
    };
    const Case cases[] = {
        // P.S lacks F: P's own F outside states, before G's (the state was P's, not G's).
        {"SuperC", "S", "F", "SuperP"},
        // U extends T of C; T lacks F: C's own F, T being C's state.
        {"SuperC", "U", "F", "SuperC"},
        // K's S follows P's S, which J only inherits: the search goes on from P, past J's F.
        {"SuperK", "S", "F", "SuperP"},
        {"SuperC", "", "F", "SuperP"},
        {"SuperC", "NoSuchState", "F", "SuperP"},
        {"SuperG", "", "F", nullptr},
        // The standard game: Hunting extends Idle of GamePawn; Pawn and Actor have Idle.
        {"GamePawn", "Hunting", "Timer", "Pawn.Idle"},
        {"GamePawn", "Hunting", "Touch", "Actor.Idle"},
        {"GamePawn", "Idle", "Touch", "Actor.Idle"},
        {"GamePawn", "Idle", "Log", "Object"},
        {"GamePawn", "Idle", "Nothing", nullptr},
        {"Object", "", "Log", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.state + " super." + c.function);
        const TQNSymbol* symbol = nullptr;
        // The trace names each row as Class.State super.Function so a failing row is easy to find.
        const bool bFound = mIndex.FindSuperFunctionForContext(QString::fromLatin1(c.cls), QString::fromLatin1(c.state),
                                                               QString::fromLatin1(c.function), symbol);
        EXPECT_EQ(bFound, c.owner != nullptr);
        // The owner is compared only when the lookup both should and did succeed, so a failed
        // expectation does not also dereference a null symbol.
        if (c.owner && bFound) {
            EXPECT_EQ(Owner(symbol), QString::fromLatin1(c.owner));
        }
    }

    // Out-parameters that FindStateSuperStart fills with the class, state and scope where the
    // super search begins.
    QString superClass;
    QString superState;
    bool bStateScope = false;
    // From C.S the search begins at P's state S, inside a state scope.
    ASSERT_TRUE(
        mIndex.FindStateSuperStart(QStringLiteral("SuperC"), QStringLiteral("S"), superClass, superState, bStateScope));
    EXPECT_EQ(superClass, QStringLiteral("SuperP"));
    EXPECT_EQ(superState, QStringLiteral("S"));
    EXPECT_TRUE(bStateScope);
    // Outside states the search begins at P with no state.
    ASSERT_TRUE(mIndex.FindStateSuperStart(QStringLiteral("SuperC"), QString(), superClass, superState, bStateScope));
    EXPECT_EQ(superClass, QStringLiteral("SuperP"));
    EXPECT_TRUE(superState.isEmpty());
    EXPECT_FALSE(bStateScope);
    // Object has no parent to start from.
    EXPECT_FALSE(mIndex.FindStateSuperStart(QStringLiteral("Object"), QString(), superClass, superState, bStateScope));
}

TEST_F(ProjectIndexLookup, CyclicExtendsEndsEveryWalk)
{
    // CycA and CycB extend each other, so any walk up the chain loops unless it detects the
    // repeat.
    mTree.WriteScript(QStringLiteral("Loop"), QStringLiteral("CycA.uc"),
                      QStringLiteral("class CycA extends CycB;\nstate S {}\n"));
    mTree.WriteScript(QStringLiteral("Loop"), QStringLiteral("CycB.uc"),
                      QStringLiteral("class CycB extends CycA;\nstate S {}\n"));
    mIndex.RememberClassDirectory(mTree.ClassesFolder(QStringLiteral("Loop")));
    const TQNSymbol* symbol = nullptr;
    // Each walk must stop and report failure instead of looping.
    EXPECT_FALSE(mIndex.FindSymbolInClassOrParents(QStringLiteral("CycA"), QStringLiteral("Nothing"), symbol));
    EXPECT_FALSE(mIndex.FindFunctionInClassOrParents(QStringLiteral("CycA"), QStringLiteral("Nothing"), symbol));
    EXPECT_FALSE(mIndex.FindDefaultValueInClassOrParents(QStringLiteral("CycA"), QStringLiteral("Nothing"), symbol));
    EXPECT_FALSE(
        mIndex.FindSuperFunctionForContext(QStringLiteral("CycA"), QStringLiteral("S"), QStringLiteral("F"), symbol));
    // Object is never reached from a cyclic chain.
    EXPECT_FALSE(mIndex.IsClassSameOrChildOf(QStringLiteral("CycA"), QStringLiteral("Object")));
    // CycB is still reached as CycA's direct parent before the cycle closes.
    EXPECT_TRUE(mIndex.IsClassSameOrChildOf(QStringLiteral("CycA"), QStringLiteral("CycB")));
    // Actor does not appear in CycA's looping chain, so CycA is not compatible with Actor.
    EXPECT_FALSE(mIndex.TypeIsCompatible(QStringLiteral("Actor"), QStringLiteral("CycA")));
}

TEST_F(ProjectIndexLookup, DecidesTypeCompatibility)
{
    struct Case {
        // Type the context needs.
        const char* expected;
        // Type offered for it.
        const char* candidate;
        bool compatible;
    };
    // A candidate fits when it is the same type, a subclass or a child struct; modifiers and a
    // leading "()" are ignored, and class<Pawn> counts as Pawn. An empty expected type or an
    // unknown class never fits.
    const Case cases[] = {
        {"int", "() globalconfig int", true}, {"int", "float", false},   {"Actor", "class<Pawn>", true},
        {"Engine.Actor", "GamePawn", true},   {"Pawn", "Actor", false},  {"PointRegion", "ZoneRegion", true},
        {"ZoneRegion", "PointRegion", false}, {"Vector", "Plane", true}, {"Plane", "Vector", false},
        {"Range", "RangeEx", true},           {"Object", "int", false},  {"", "int", false},
        {"Actor", "Nobody", false},
    };
    for (const Case& c : cases) {
        // The trace reads "expected <- candidate".
        SCOPED_TRACE(std::string(c.expected) + " <- " + c.candidate);
        EXPECT_EQ(mIndex.TypeIsCompatible(QString::fromLatin1(c.expected), QString::fromLatin1(c.candidate)),
                  c.compatible);
    }

    TQNCompletionItem parameter;
    parameter.Name = QStringLiteral("bFlag");
    parameter.Kind = uskParameter;
    parameter.TypeName = QStringLiteral("bool");
    EXPECT_FALSE(mIndex.CompletionItemIsCompatibleWithType(&parameter, QStringLiteral("string")));
    // Completion items are compared through their TypeName, ignoring case.
    EXPECT_TRUE(mIndex.CompletionItemIsCompatibleWithType(&parameter, QStringLiteral("Bool")));
    TQNCompletionItem spawn;
    spawn.Name = QStringLiteral("Spawn");
    spawn.Kind = uskFunction;
    spawn.TypeName = QStringLiteral("Actor");
    EXPECT_TRUE(mIndex.CompletionItemIsCompatibleWithType(&spawn, QStringLiteral("Range")));
    EXPECT_FALSE(mIndex.CompletionItemIsCompatibleWithType(&spawn, QStringLiteral("int")));
    TQNCompletionItem state;
    state.Kind = uskState;
    state.TypeName = QStringLiteral("int");
    // A state item never fits, even when its TypeName matches.
    EXPECT_FALSE(mIndex.CompletionItemIsCompatibleWithType(&state, QStringLiteral("int")));
    // A null item is rejected rather than dereferenced.
    EXPECT_FALSE(mIndex.CompletionItemIsCompatibleWithType(nullptr, QStringLiteral("int")));
    TQNCompletionItemList items;
    // The static helper appends an expression item named None of type Pawn, which fits Actor
    // through Pawn's class chain.
    TQNProjectIndex::AddExpressionCompletionItem(&items, QStringLiteral("None"), QStringLiteral("Pawn"));
    EXPECT_TRUE(mIndex.CompletionItemIsCompatibleWithType(items[0].get(), QStringLiteral("Actor")));
}

TEST_F(ProjectIndexLookup, AScriptStructReplacesTheBuiltinUntilItIsRemoved)
{
    // The script is written to disk but not parsed until the explicit load below.
    const QString path = mTree.WriteScript(QStringLiteral("Mod"), QStringLiteral("MyMath.uc"),
                                           QStringLiteral("class MyMath;\nstruct Vector { var int Q; };\n"));
    const TQNSymbol* symbol = nullptr;
    ASSERT_TRUE(mIndex.FindType(QStringLiteral("Vector"), symbol));
    // Before the script is read, Vector is still the compiler's builtin struct.
    EXPECT_EQ(symbol->SourceFileName(), QStringLiteral("<compiler-builtins>"));
    mIndex.AddOrUpdateFileFromDisk(path);
    ASSERT_TRUE(mIndex.FindType(QStringLiteral("Vector"), symbol));
    // Once parsed, the script's Vector wins and its own member Q becomes reachable.
    EXPECT_EQ(symbol->SourceFileName(), path);
    EXPECT_TRUE(mIndex.FindSymbolInTypeOrParents(QStringLiteral("Vector"), QStringLiteral("Q"), symbol));
    // The known-type file name still reports the builtin, even while the script's struct is the
    // one in use.
    EXPECT_EQ(mIndex.KnownTypeFileName(QStringLiteral("Vector")), QStringLiteral("<compiler-builtins>"));
    // On-demand loading is switched off after the removal so the lookup cannot read the script
    // back in.
    mIndex.RemoveFile(path);
    mIndex.bAutoLoadClassesFromKnownDirectories = false;
    // Removing the script does not bring the builtin back; the type is simply missing.
    EXPECT_FALSE(mIndex.FindType(QStringLiteral("Vector"), symbol));
    mIndex.Clear();
    // Clear restores the builtin Vector.
    ASSERT_TRUE(mIndex.FindType(QStringLiteral("Vector"), symbol));
    EXPECT_EQ(symbol->SourceFileName(), QStringLiteral("<compiler-builtins>"));
}
