// Scripts the game's compilers accept must give no errors: a checker that cries wolf on
// valid code is not trusted. Each script here is valid Deus Ex or Unreal 227 code.

#include "QNScriptCheckerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Uses tabs and the structures a Deus Ex class uses: a multi-line class header, #exec lines with
// paths and quoted names, a const holding a name literal, a replication block, a native index,
// foreach, states with ignores and labels, and defaultproperties with nested struct values and
// object literals. The apostrophe inside the AlarmMessage string must not open a name literal.
const char* const kDeusExDrone = R"uc(//=============================================================================
// SecurityDrone.
//=============================================================================
class SecurityDrone extends ScriptedPawn
	config(User)
	abstract;

#exec TEXTURE IMPORT NAME=DroneSkin FILE=Textures\DroneSkin.pcx GROUP=Skins FLAGS=2
#exec AUDIO IMPORT FILE="Sounds\DroneAlarm.wav" NAME="DroneAlarm" GROUP="Drone"
#exec MESH ORIGIN MESH=Drone X=0 Y=0 Z=-16 YAW=64

const MaxTargets = 8;
const AlarmTag = 'DroneAlarm';

enum EDroneMode
{
	DM_Idle,
	DM_Patrol,
	DM_Attack
};

struct TargetInfo
{
	var Actor Target;
	var float Priority;
	var vector LastSeen;
};

var() EDroneMode Mode;
var() config float ScanRadius;
var TargetInfo Targets[8];
var transient int NumTargets;
var localized string AlarmMessage;
var() class<Projectile> ProjectileClass;
var name LastEvent;
var bool bAlarmed, bDisabled;
var(Sounds) sound AlarmSound;

replication
{
	reliable if (Role == ROLE_Authority)
		Mode, NumTargets;
	reliable if (Role < ROLE_Authority)
		ServerSetMode;
}

native(3970) final function bool IsTargetVisible(Actor Other, optional float MaxDistance);

simulated function PostBeginPlay()
{
	local int i;

	Super.PostBeginPlay();
	for (i = 0; i < ArrayCount(Targets); i++)
		Targets[i].Priority = 0.0;
	SetTimer(1.0, true);
}

function ServerSetMode(EDroneMode NewMode)
{
	Mode = NewMode;
}

/* Adds a target; false when the list is full. */
function bool AddTarget(Actor Other, optional float Priority)
{
	local TargetInfo Info;

	if (NumTargets >= MaxTargets || Other == None)
		return false;
	Info.Target = Other;
	Info.Priority = Priority;
	Info.LastSeen = Other.Location;
	Targets[NumTargets++] = Info;
	return true;
}

function Timer()
{
	local Pawn P;
	local float Dist;

	foreach RadiusActors(class'Pawn', P, ScanRadius)
	{
		Dist = VSize(P.Location - Location);
		if ((Dist < ScanRadius * 0.5) && P.bIsPlayer && IsTargetVisible(P))
			AddTarget(P, 1.0 - Dist / ScanRadius);
	}
	if (NumTargets > 0 && !bAlarmed)
		GotoState('Alarmed');
	Class.static.StaticSaveConfig();
}

event Touch(Actor Other)
{
	if (Pawn(Other) != None)
		AddTarget(Other, 1.0);
	Event = AlarmTag;
	TriggerEvent(Event, Self, Pawn(Other));
}

auto state Patrolling
{
	function Timer()
	{
		Global.Timer();
	}

Begin:
	MoveTo(Location + vect(64, 0, 0));
	Sleep(0.5);
	FinishAnim();
	Goto('Begin');
}

state Alarmed
{
	ignores Touch;

	function BeginState()
	{
		local string S;

		bAlarmed = true;
		S = AlarmMessage $ " (" $ NumTargets $ ")";
		BroadcastMessage(S);
		PlaySound(AlarmSound, SLOT_None);
	}

Begin:
	TurnToward(Targets[0].Target);
	Sleep(1.0);
	GotoState('Patrolling');
}

defaultproperties
{
	Mode=DM_Patrol
	ScanRadius=1024.000000
	AlarmMessage="Intruder detected! Don't move."
	ProjectileClass=Class'DeusEx.Fireball'
	Targets(0)=(Priority=1.000000,LastSeen=(X=1.000000,Y=2.000000,Z=3.000000))
	Skins(0)=Texture'DroneSkin'
	AlarmSound=Sound'DroneAlarm'
	bAlarmed=False
	CollisionRadius=20.000000
	Tag=SecurityDrone
}
)uc";

// Covers Unreal 227 types the delimiter and declaration passes must accept: generics nested with
// spaces, map with two type arguments, button with a string argument, pointer with a '*' inside
// its angles, a cppbitmask block, and Construct and Sort calls; struct also appears as an argument
// to IsType, where it opens no declaration.
const char* const kUnreal227Containers = R"uc(class ContainerDemo extends Info;

struct SEntry
{
	var string Key;
	var int Value;
};

var array<int> Scores;
var array<SEntry> Entries;
var map<string, int> Lookup;
var array< class<Actor> > Classes;
var any Payload;
var lazyarray<byte> Blob;
var() button<"Refresh"> RefreshButton;
var const pointer<FEntryCache*> Cache;

cppbitmask(DemoFlags)
{
	var bool bSorted;
	var() bool bDirty;
};

function bool SortScores(int A, int B)
{
	return A > B;
}

function bool SortEntries(SEntry A, SEntry B)
{
	return A.Value < B.Value;
}

function Fill(optional int Count = 10)
{
	local int i;
	local SEntry E;
	local vector V;
	local array<string> Names;

	for (i = 0; i < Count; i++)
		Scores[Scores.Length] = Rand(100);
	Scores.Sort(SortScores);
	E = Construct<SEntry>(Key="One", Value=1);
	Entries[Entries.Length] = E;
	Entries.Sort(SortEntries);
	V = Construct<Vector>(X=1, Y=2, Z=3);
	Lookup.Set("one", 1);
	Names[0] = "a";
	if (Payload.IsType(struct, Vector))
		Payload.GetStruct(Vector, V);
	Payload.SetStruct(SEntry, E);
	if (Payload.IsType(int) || Payload.IsType(ContainerDemo))
		Log(V.X @ Names[0]);
}

state Sorting
{
	function bool SortScores(int A, int B)
	{
		return A < B;
	}

Begin:
	Scores.Sort(SortScores);
	Sleep(0.1);
}

defaultproperties
{
	Scores(0)=5
	Scores(1)=3
	Entries(0)=(Key="Zero",Value=0)
}
)uc";

// Exercises inline enum and struct types as the type of a var, a struct extending another, a
// delegate, and an iterator function declared with ';' and no body before foreach uses it.
const char* const kNestedDeclarations = R"uc(class Inventory2 extends Inventory
	native
	nativereplication;

var enum ESlot
{
	SLOT_Hand,
	SLOT_Belt
} Slot;

var struct native SDescription
{
	var localized string Title;
	var string Lines[4];
} Description;

struct native ItemPair extends SDescription
{
	var() editinline Inventory First, Second;
	var(Pair) config float Weight;
};

delegate OnPickedUp(Pawn Other);

static final function int Clamp3(int V, int Lo, int Hi)
{
	return Min(Max(V, Lo), Hi);
}

simulated final iterator function AllItems(class<Inventory> Kind, out Inventory Item);

function Destroyed()
{
	local Inventory Item;

	foreach AllItems(class'Inventory', Item)
		Item.Destroy();
	Super.Destroyed();
}
)uc";

} // namespace

TEST(QNScriptCheckerValidScriptsTest, ValidScriptsGiveNoFindings)
{
    // No index is given, so only the text itself is checked.
    TQNScriptChecker checker(nullptr);
    const std::vector<std::pair<const char*, const char*>> scripts = {
        {"Deus Ex actor with states, latent code, replication and defaultproperties", kDeusExDrone},
        {"Unreal 227 containers, Construct, Any, Sort and cppbitmask", kUnreal227Containers},
        {"inline enum and struct types, delegates and iterators", kNestedDeclarations},
    };
    for (const auto& [name, script] : scripts) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CheckLines(checker, QString::fromUtf8(script)), QStringList());
        // The same script with Windows line ends.
        QString crlf = QString::fromUtf8(script);
        // With every \n turned into \r\n, the carriage returns must neither produce findings nor
        // push any line into an error.
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        EXPECT_EQ(CheckLines(checker, crlf), QStringList());
    }
}

// Every prefix of a valid script is broken text: the checker must still end, and every
// finding must stand at a real position.
TEST(QNScriptCheckerValidScriptsTest, TruncatedScriptsGiveOnlyPlacedFindings)
{
    TQNScriptChecker checker(nullptr);
    // Prefixes break each text at arbitrary points, inside strings, comments, headers and bodies
    // alike.
    for (const char* script : {kDeusExDrone, kUnreal227Containers, kNestedDeclarations}) {
        const QString text = QString::fromUtf8(script);
        // Lengths step by 7 from 0, so the empty text is checked and the full text never is; a
        // 700-character script gives the 100 prefixes of lengths 0, 7, ..., 693.
        for (qsizetype length = 0; length < text.size(); length += 7) {
            for (const auto& diagnostic : checker.CheckText(QStringLiteral("T.uc"), text.left(length))) {
                // ASSERT ends the test at the first misplaced finding; line and column are
                // 1-based, and every finding must carry a message.
                ASSERT_GE(diagnostic->Line, 1);
                ASSERT_GE(diagnostic->Column, 1);
                ASSERT_FALSE(diagnostic->MessageText.isEmpty());
            }
        }
    }
}
