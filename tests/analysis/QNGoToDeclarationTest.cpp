/*
 * Tests go-to-declaration for UnrealScript through the TInsightGame fixture's resolver, script
 * texts and location helpers. Each case puts caret text at one of the markers "@", "#" or "%" in
 * the Soldier script. It then resolves the caret and compares the declaration's location with the
 * location of a "|"-marked snippet in Actor.uc, Pawn.uc or the edited Soldier text, or with
 * "nothing". Further tests check the context fields a result carries, locals present only in the
 * editor's lines, lookups on a function's own declaration, and the default-value hint shown for
 * Default.X.
 */
#include "InsightGame.h"

namespace {

class GoToDeclaration : public TInsightGame {
protected:
    // The found flag, result.bFound and a non-null Symbol must agree, so any mismatch fails here
    // before the location is compared.
    QString Resolve(const TQNAnnotatedText& Caret)
    {
        TQNResolveResult result;
        const bool bFound = mResolver.FindDeclarationAt(mFileName, &Caret.Lines, Caret.Line(), Caret.Column(), result);
        EXPECT_EQ(bFound, result.bFound);
        EXPECT_EQ(bFound, result.Symbol != nullptr);
        return LocationOf(result.Symbol);
    }
};

// One row of the table below; a null File means the lookup must find nothing.
struct TDeclarationCase {
    const char* Name;
    const char* CaretText;
    char Where;          // where the caret text goes in Soldier
    const char* File;    // expected file, or nullptr for nothing found
    const char* Snippet; // the declaration in that file, "|" before the name
};

// Maps a fixture file name to its script text; any other name, including Soldier.uc, gives null so
// the edited text is searched instead.
const char* ScriptOf(const char* File)
{
    if (qstrcmp(File, "Actor.uc") == 0)
        return kInsightActorScript;
    if (qstrcmp(File, "Pawn.uc") == 0)
        return kInsightPawnScript;
    return nullptr;
}

// Where: "@" is a statement line in Soldier's function Fire, "#" a line inside state Hunting, and
// "%" a line in Soldier's defaultproperties block.
const TDeclarationCase kDeclarationCases[] = {
    {"a number is no identifier", "Health = |5;", '@', nullptr, nullptr},
    {"member variable", "|Health = 5;", '@', "Actor.uc", "var int |Health;"},
    {"parameter", "Count = |Mode;", '@', "Soldier.uc", "function Fire(int |Mode"},
    {"local", "|Count = 1;", '@', "Soldier.uc", "local int |Count;"},
    {"a local's own declaration", "local float |Extra;", '@', nullptr, nullptr},
    {"member after a dot", "P.|GroundSpeed = 1;", '@', "Pawn.uc", "var float |GroundSpeed;"},
    {"member after a dot, not a same-named local", "Slot.|Count = 1;", '@', "Soldier.uc",
     "var int |Count;\n    var Actor"},
    {"member of a call's result", "Buddy.FindEnemy(None).|Health = 1;", '@', "Actor.uc", "var int |Health;"},
    {"member through a cast", "Pawn(Owner).|Enemy = None;", '@', "Pawn.uc", "var Pawn |Enemy;"},
    {"call", "|PlayAnim('Run');", '@', "Pawn.uc", "function |PlayAnim("},
    {"overridden function: the nearest", "|Touch(None);", '@', "Pawn.uc", "function |Touch("},
    {"super call", "super.|Touch(None);", '@', "Pawn.uc", "function |Touch("},
    {"Super(Actor) call", "Super(Actor).|Touch(None);", '@', "Actor.uc", "function |Touch("},
    {"Super(C) argument", "Super(|Actor).Touch(None);", '@', "Actor.uc", "class |Actor extends"},
    // In state Hunting, which has its own Tick: Global skips the state.
    {"Global call inside a state", "Global.|Tick(DeltaTime);", '#', "Actor.uc", "function |Tick(float"},
    {"static call", "class'Actor'.static.|StaticHelper(1, \"\");", '@', "Actor.uc",
     "static function Actor |StaticHelper"},
    {"static call to a non-static function", "class'Actor'.static.|Touch(None);", '@', nullptr, nullptr},
    {"class literal", "P = Spawn(class'Engine.|Pawn');", '@', "Pawn.uc", "class |Pawn extends"},
    {"class literal, package part", "P = Spawn(class'|Engine.Pawn');", '@', nullptr, nullptr},
    {"enum literal", "Count = EnumCount(enum'|ESpeed');", '@', "Pawn.uc", "enum |ESpeed"},
    {"type of a local", "local |Pawn Q;", '@', "Pawn.uc", "class |Pawn extends"},
    {"intrinsic type of a local", "local |int Q;", '@', nullptr, nullptr},
    // "(" before and ">" after look like a type position, but no type is named Ammo.
    {"variable compared right after \"(\"", "if (|Ammo > 0) {}", '@', "Soldier.uc", "var int |Ammo[4];"},
    {"variable after \",\" compared", "Log(Count, |Health > 0);", '@', "Actor.uc", "var int |Health;"},
    {"unknown name in a type position", "local |Missing Q;", '@', nullptr, nullptr},
    {"generic argument", "local array<|Actor> List;", '@', "Actor.uc", "class |Actor extends"},
    {"foreach iterator", "foreach |AllActors(class'Actor', Owner) {}", '@', "Actor.uc", "iterator function |AllActors"},
    {"vect is an intrinsic", "Count = |vect(1,2,3).X;", '@', nullptr, nullptr},
    {"ArrayCount without a declaration", "Count = |ArrayCount(Ammo);", '@', nullptr, nullptr},
    {"unique enum tag", "SetPhysics(|PHYS_Falling);", '@', "Actor.uc", "    |PHYS_Falling"},
    {"tag of the compared enum", "if (Speed == |MOVE_Fast) {}", '@', "Pawn.uc", "    |MOVE_Fast"},
    // ESpeed of Pawn is nearer in the class chain, but the expected type is EGait of Actor.
    {"tag of the compared enum, not the nearer one", "if (Gait == |MOVE_Fast) {}", '@', "Actor.uc", "    |MOVE_Fast"},
    {"tag of the assigned enum, not the nearer one", "Gait = |MOVE_Fast;", '@', "Actor.uc", "    |MOVE_Fast"},
    {"state", "GotoState('|Idle');", '@', "Actor.uc", "state |Idle"},
    {"label through the parent state", "GotoState('Wandering', '|Begin');", '@', "Actor.uc", "|Begin:"},
    {"state of another object's class", "Buddy.GotoState('|Hunting');", '@', "Pawn.uc", "state |Hunting"},
    {"label of the current state", "Goto('|Chase');", '#', "Soldier.uc", "|Chase:"},
    {"label through parent states and classes", "Goto('|Roam');", '#', "Actor.uc", "|Roam:"},
    {"goto outside any state", "Goto('|Chase');", '@', nullptr, nullptr},
    {"Default.X: the nearest assignment", "Count = Default.|Health;", '@', "Actor.uc", "    |Health=100"},
    {"Other.Default.X is no default reference", "Count = Buddy.Default.|Health;", '@', "Actor.uc", "var int |Health;"},
    {"defaultproperties property", "|Physics=PHYS_None", '%', "Actor.uc", "var EPhysics |Physics;"},
    {"defaultproperties enum value", "Physics=|PHYS_None", '%', "Actor.uc", "    |PHYS_None"},
    {"property category", "var(|Combat) int Rank;", '@', nullptr, nullptr},
};

} // namespace

TEST_F(GoToDeclaration, Table)
{
    for (const TDeclarationCase& item : kDeclarationCases) {
        SCOPED_TRACE(item.Name);
        const TQNAnnotatedText caret = Edit(item.CaretText, item.Where);
        QString expected = S("nothing");
        // A file with known script text is located there; a file without one means the edited
        // Soldier text; no file leaves "nothing".
        if (item.File && ScriptOf(item.File))
            expected = Where(item.File, ScriptOf(item.File), item.Snippet);
        else if (item.File)
            expected = WhereInEdited(caret, item.Snippet);
        EXPECT_EQ(Resolve(caret), expected);
    }
}

TEST_F(GoToDeclaration, ResultCarriesTheContext)
{
    const TQNAnnotatedText caret = Edit("Buddy.|Enemy = None;");
    TQNResolveResult result;
    ASSERT_TRUE(mResolver.FindDeclarationAt(mFileName, &caret.Lines, caret.Line(), caret.Column(), result));
    EXPECT_EQ(result.Identifier, S("Enemy"));
    EXPECT_EQ(result.BaseIdentifier, S("Buddy"));
    // BaseTypeName is the declared type of Buddy, not of the member Enemy.
    EXPECT_EQ(result.BaseTypeName, S("Pawn"));
    EXPECT_EQ(result.CurrentClassName, S("Soldier"));
    EXPECT_EQ(result.CurrentFunctionName, S("Fire"));

    // A miss keeps the context fields.
    const TQNAnnotatedText miss = Edit("Buddy.|Nothing = None;");
    // The lookup fails, yet Identifier and the function context are still filled in and Symbol is
    // null.
    EXPECT_FALSE(mResolver.FindDeclarationAt(mFileName, &miss.Lines, miss.Line(), miss.Column(), result));
    EXPECT_EQ(result.Identifier, S("Nothing"));
    EXPECT_EQ(result.CurrentFunctionName, S("Fire"));
    EXPECT_EQ(result.Symbol, nullptr);

    // No identifier, no parsed file, no index: nothing, and no crash.
    const TQNAnnotatedText blank = Edit("  |  ");
    // A caret on blank space, a file the index does not know, a resolver without an index and a
    // null line list all return false.
    EXPECT_FALSE(mResolver.FindDeclarationAt(mFileName, &blank.Lines, blank.Line(), blank.Column(), result));
    EXPECT_FALSE(mResolver.FindDeclarationAt(S("Unknown.uc"), &caret.Lines, caret.Line(), caret.Column(), result));
    TQNSymbolResolver orphan(nullptr);
    EXPECT_FALSE(orphan.FindDeclarationAt(mFileName, &caret.Lines, caret.Line(), caret.Column(), result));
    EXPECT_FALSE(mResolver.FindDeclarationAt(mFileName, nullptr, caret.Line(), caret.Column(), result));
}

TEST_F(GoToDeclaration, LocalTypedSinceTheLastIndexUpdate)
{
    Edit("Count = 1;");
    // The editor text has a new local the index has not parsed yet.
    QString text = S(kInsightSoldierScript);
    // Only the first "@" is replaced, by a local declaration followed by the caret line, so the
    // local sits exactly one line above the caret.
    text.replace(text.indexOf(QLatin1Char('@')), 1, S("local Actor Fresh;\n    |Fresh = None;"));
    // The unused "#" and "%" markers are removed so the editor's lines are plain script.
    text.remove(QLatin1Char('#'));
    text.remove(QLatin1Char('%'));
    const TQNAnnotatedText caret(text);
    TQNResolveResult result;
    ASSERT_TRUE(mResolver.FindDeclarationAt(mFileName, &caret.Lines, caret.Line(), caret.Column(), result));
    EXPECT_EQ(result.Symbol->Kind, uskLocalVariable);
    // The local exists only in the editor's lines, yet it is found one line above the caret.
    EXPECT_EQ(result.Symbol->Line, caret.Line() - 1);
}

TEST_F(GoToDeclaration, NativeFunctionOwnDeclarationOnly)
{
    ASSERT_TRUE(mIndex.EnsureClassIndexed(S("Actor")));
    const TQNSymbol* actor = nullptr;
    ASSERT_TRUE(mIndex.FindClass(S("Actor"), actor));
    const QString actorFile = actor->SourceFileName();
    const QStringList lines = S(kInsightActorScript).split(QLatin1Char('\n'));
    auto resolveIn = [&](const char* Snippet) {
        const QString location = Where("Actor.uc", kInsightActorScript, Snippet);
        const QStringList parts = location.split(QLatin1Char(':'));
        TQNResolveResult result;
        // The location text is split on ":", and its second and third fields give the line and
        // column of the snippet's marked name.
        mResolver.FindDeclarationAt(actorFile, &lines, parts[1].toInt(), parts[2].toInt(), result);
        return std::make_pair(LocationOf(result.Symbol), result.BaseTypeName);
    };
    // On its own declaration a native function resolves to itself, with Actor as the base type.
    EXPECT_EQ(resolveIn("native function |SetPhysics").first,
              Where("Actor.uc", kInsightActorScript, "native function |SetPhysics"));
    EXPECT_EQ(resolveIn("native function |SetPhysics").second, S("Actor"));
    // The same position on a non-native function or a variable gives nothing.
    EXPECT_EQ(resolveIn("function |Touch(").first, S("nothing"));
    EXPECT_EQ(resolveIn("var int |Health").first, S("nothing"));
}

TEST_F(GoToDeclaration, DefaultValueHint)
{
    struct TCase {
        const char* CaretText;
        bool bFound;
        const char* Hint;
        const char* Doc;
    };
    // Health takes its value from Actor's defaultproperties, GroundSpeed is declared but has no
    // default, and a function or a qualified Default gets no hint.
    const TCase cases[] = {
        {"Count = Default.|Health;", true, "Default.Health = 100",
         "Inherited default value declared in Actor.defaultproperties."},
        {"Count = Default.|GroundSpeed;", true, "Default.GroundSpeed", "The default value for this field is not set."},
        {"Count = Default.|Touch;", false, "", ""},
        {"Count = Buddy.Default.|Health;", false, "", ""},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.CaretText);
        const TQNAnnotatedText caret = Edit(item.CaretText);
        // Starting from "stale" shows that a miss resets both strings to empty instead of leaving
        // them unchanged.
        QString hint = S("stale");
        QString doc = S("stale");
        EXPECT_EQ(mResolver.FindDefaultValueHintAt(mFileName, &caret.Lines, caret.Line(), caret.Column(), hint, doc),
                  item.bFound);
        EXPECT_EQ(hint, S(item.Hint));
        EXPECT_EQ(doc, S(item.Doc));
    }

    // The class's own assignment is not "inherited".
    const TQNAnnotatedText own = Edit("Count = Default.|Health;", '@', "Health=120");
    QString hint;
    QString doc;
    ASSERT_TRUE(mResolver.FindDefaultValueHintAt(mFileName, &own.Lines, own.Line(), own.Column(), hint, doc));
    EXPECT_EQ(hint, S("Default.Health = 120"));
    EXPECT_EQ(doc, S("Default value declared in Soldier.defaultproperties."));
}
