#pragma once
// A small game for the navigation, signature and completion tests: Engine's Actor and Pawn
// (enums, structs, states with labels, iterator and static functions, defaultproperties) and
// a Game package with the edited class Soldier, whose text each test writes with a caret
// marker. Expected declarations are written as a snippet of a script with the marker on the
// declared name, so no test counts lines or columns.

#include "GameTreeFixture.h"
#include "QNSymbolResolver.h"
#include "QNAnnotatedText.h"
#include "QNTestStrings.h"

#include <QFileInfo>

#include <gtest/gtest.h>

inline const char* const kInsightActorScript = R"(class Actor extends Object native;

enum EPhysics
{
    PHYS_None,
    PHYS_Walking,
    PHYS_Falling
};

enum EGait
{
    GAIT_Walk,
    MOVE_Fast
};

struct PointRegion
{
    var int ZoneNumber;
    var Actor Zone;
    var int Enemy;
};

var EPhysics Physics;
var EGait Gait;
var int Health;
var Actor Owner;
var PointRegion Region;
var bool bHidden;

native function SetPhysics(EPhysics NewPhysics);
function Touch(Actor Other);
function bool Trace(out vector HitLocation, optional Actor Source, optional int Flags = 5);
static function Actor StaticHelper(int A, string B);
native final iterator function AllActors(class<Actor> BaseClass, out Actor A);
function Tick(float DeltaTime);
function TakeDamage(int Damage, Pawn InstigatedBy);

state Idle
{
Begin:
    Sleep(1.0);
}

state Wandering extends Idle
{
Roam:
    Sleep(2.0);
}

defaultproperties
{
    Health=100
    Physics=PHYS_Walking
}
)";

inline const char* const kInsightPawnScript = R"(class Pawn extends Actor;

enum ESpeed
{
    MOVE_Slow,
    MOVE_Fast
};

var ESpeed Speed;
var float GroundSpeed;
var Pawn Enemy;

function Touch(Actor Other);
function PlayAnim(name Sequence, optional float Rate, optional float TweenTime);
function Pawn FindEnemy(Actor Near);
iterator function Neighbours(out Pawn P);

state Hunting
{
Pounce:
    Sleep(0.5);
}
)";

// The edited class. "@" is replaced by each test's line(s).
inline const char* const kInsightSoldierScript = R"(class Soldier extends Pawn;

struct SoldierSlot
{
    var int Count;
    var Actor Item;
};

var SoldierSlot Slot;
var Pawn Buddy;
var array<int> Scores;
var map<name, int> Named;
var int Ammo[4];

function Fire(int Mode, optional Actor Target)
{
    local Pawn P;
    local int Count;
    @
}

state Hunting extends Wandering
{
    function Tick(float DeltaTime)
    {
        #
    }
Chase:
    Goto('Chase');
}

defaultproperties
{
    %
}
)";

class TInsightGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        mTree.WriteIni(S("System/DeusEx.ini"),
                       {S("EditPackages=Core"), S("EditPackages=Engine"), S("EditPackages=Game")});
        mTree.WriteScript(S("Engine"), S("Actor.uc"), S(kInsightActorScript));
        mTree.WriteScript(S("Engine"), S("Pawn.uc"), S(kInsightPawnScript));
        mFileName = mTree.WriteScript(S("Game"), S("Soldier.uc"), S(kInsightSoldierScript));
        mIndex.RememberEditPackageDirectoriesForRoot(mTree.Root());
    }

    // Puts the caret text in place of the marker ('@' in Fire, '#' in the state's Tick, '%'
    // in defaultproperties; DefaultsText fills the latter otherwise), indexes the text as the
    // edited file and returns the caret.
    TQNAnnotatedText Edit(const char* CaretText, char Where = '@', const char* DefaultsText = "")
    {
        QString text = S(kInsightSoldierScript);
        text.replace(text.indexOf(QLatin1Char(Where)), 1, S(CaretText));
        if (Where != '%')
            text.replace(text.indexOf(QLatin1Char('%')), 1, S(DefaultsText));
        for (const char marker : {'@', '#', '%'})
            text.remove(QLatin1Char(marker));
        TQNAnnotatedText caret(text);
        mIndex.AddOrUpdateFile(mFileName, caret.Text);
        return caret;
    }

    // "File:line:column" of a declaration written as a snippet of a script text with "|"
    // before the declared name ("var int |Health").
    static QString Where(const char* FileName, const QString& Text, const char* Snippet)
    {
        const TQNAnnotatedText snippet(Snippet);
        const qsizetype at = Text.indexOf(snippet.Text);
        if (at < 0)
            return S("snippet not found: ") + snippet.Text;
        const TQNTextPoint point = TQNAnnotatedText::PointAt(Text, at + snippet.Point().Offset);
        return QStringLiteral("%1:%2:%3").arg(S(FileName)).arg(point.Line).arg(point.Column);
    }
    static QString Where(const char* FileName, const char* Script, const char* Snippet)
    {
        return Where(FileName, S(Script), Snippet);
    }
    // The same in the edited text.
    static QString WhereInEdited(const TQNAnnotatedText& Caret, const char* Snippet)
    {
        return Where("Soldier.uc", Caret.Text, Snippet);
    }

    static QString LocationOf(const TQNSymbol* Symbol)
    {
        if (!Symbol)
            return S("nothing");
        return QStringLiteral("%1:%2:%3")
            .arg(QFileInfo(Symbol->SourceFileName()).fileName())
            .arg(Symbol->Line)
            .arg(Symbol->Column);
    }

    TGameTreeFixture mTree;
    TQNProjectIndex mIndex;
    TQNSymbolResolver mResolver{&mIndex};
    QString mFileName;
};
