//=============================================================================
// SentryDrone.
// A hovering security drone that patrols between points, listens for noises
// and calls for backup. Written for the parser tests; not from any game.
//=============================================================================
class SentryDrone extends DeusEx.ScriptedPawn
	native
	config(Drones)
	abstract;

#exec MESH IMPORT MESH=SentryDroneMesh ANIVFILE=Models\SentryDrone_a.3d DATAFILE=Models\SentryDrone_d.3d
#exec MESH ORIGIN MESH=SentryDroneMesh X=0 Y=0 Z=0
#exec TEXTURE IMPORT NAME=SentryDroneSkin FILE=Textures\SentryDrone.pcx GROUP=Skins
#exec TEXTURE IMPORT NAME="SentryDroneGlow" FILE=Textures\Glow.pcx GROUP="Effects" FLAGS=2
#exec AUDIO IMPORT FILE=Sounds\DroneHum.wav NAME=DroneHum GROUP=Ambient
#exec OBJ LOAD FILE=..\Textures\CoreTextures.utx PACKAGE=CoreTextures

/** How the drone currently behaves. */
enum EDroneMode
{
	DM_Idle,
	DM_Patrol,
	DM_Alert = 4,
	DM_Retreat
};

// One patrol stop.
struct PatrolStop
{
	var() name StopTag;       // tag of the navigation point
	var() float WaitTime;     // seconds spent at the stop
	var vector Offset;
};

/* A recorded noise. */
struct native NoiseRecord extends Core.Object.BaseRecord
{
	var Actor Source;
	var float Loudness;

	struct Stamp
	{
		var float Time;
		var int Frame;
	};

	var Stamp When;
};

var() EDroneMode Mode;                       // current behaviour
var() config float HoverHeight, PatrolSpeed;
var() array<PatrolStop> Stops;
var transient array<class<Actor>> IgnoredClasses;
var map<name, array<int>> AlarmCounts;
var NoiseRecord LastNoise;
var enum EHoverState
{
	HS_Grounded,
	HS_Rising,
	HS_Hovering
} HoverState;
var localized string DroneName;
var int StopIndex;
var globalconfig bool bLogEvents;

const MAX_STOPS = 16;
const ALERT_RADIUS = 1024.0;

replication
{
	reliable if (Role == ROLE_Authority)
		Mode, HoverState;
	reliable if (Role < ROLE_Authority)
		ServerReportNoise;
}

// Registers the drone's noise handlers with the event manager.
function PostBeginPlay()
{
	local int i;

	Super.PostBeginPlay();
	AISetEventCallback('LoudNoise', 'HandleLoudNoise', 'ScoreLoudNoise');
	AISetEventCallback('Distress', 'HandleDistress');
	for (i = 0; i < Stops.Length; i++)
	{
		if (Stops[i].WaitTime <= 0)
			Stops[i].WaitTime = 2.0;
	}
	AIStartEvent('DroneHum', EAITYPE_Audio, 0.5, 256);
}

/**
 * Called when something loud happens nearby.
 * Switches the drone into its alert state.
 */
function HandleLoudNoise(Name EventName, EAIEventState State, XAIParams Params)
{
	local Actor Noisy;
	local float Dist;

	if (State == EAISTATE_Begin)
	{
		Noisy = Params.bestActor;
		if (Noisy != None)
		{
			Dist = VSize(Noisy.Location - Location);
			LastNoise.Source = Noisy;
			LastNoise.Loudness = ALERT_RADIUS / FMax(Dist, 1.0);
		}
		GotoState('Alerted');
	}
	else if (State == EAISTATE_End)
	{
		Mode = DM_Patrol;
	}
}

function float ScoreLoudNoise(Name EventName, XAIParams Params)
{
	return Params.Score * 2.0;
}

function HandleDistress(Name EventName, EAIEventState State, XAIParams Params)
{
	if (State == EAISTATE_Begin)
		Self.AISendEvent('Backup', EAITYPE_Visual, 1.0, ALERT_RADIUS);
}

simulated function bool IsIgnored(Actor Other, optional out int Index)
{
	local int i;

	for (i = 0; i < IgnoredClasses.Length; i++)
	{
		if (ClassIsChildOf(Other.Class, IgnoredClasses[i]))
		{
			Index = i;
			return true;
		}
	}
	return false;
}

native(3120) final function bool TraceGround(out vector HitLocation, float MaxDistance);

static final function string ModeName(EDroneMode M)
{
	switch (M)
	{
		case DM_Idle:
			return "Idle";
		case DM_Alert:
			return "Alert";
		default:
			return "Other";
	}
}

function ServerReportNoise(vector Where) { AISendEvent('Reported', EAITYPE_Audio); }

event Destroyed()
{
	AIClearEventCallback('LoudNoise');
	AIClearEventCallback('Distress');
	AIEndEvent('DroneHum', EAITYPE_Audio);
	Super.Destroyed();
}

// Hovers in place until something happens.
auto state Idle
{
	ignores Bump, HitWall;

	function BeginState()
	{
		Mode = DM_Idle;
	}

	event SeePlayer(Actor Seen)
	{
		if (!IsIgnored(Seen))
			GotoState('Alerted');
	}

// Start of the idle loop.
Begin:
	Acceleration = vect(0, 0, 0);
	AIClearEvent('Reported');
Wait:
	Sleep(1.0 + FRand());
	if (Stops.Length > 0)
	{
		AISendEvent('NeverRecorded', EAITYPE_Audio);
		GotoState('Patrolling');
	}
	Goto('Wait');
}

state Patrolling extends Idle
{
	function Timer()
	{
		StopIndex = (StopIndex + 1) % Stops.Length;
	}

	function vector NextStopLocation()
	{
		local NavigationPoint Nav;

		foreach AllActors(class'NavigationPoint', Nav, Stops[StopIndex].StopTag)
			return Nav.Location + Stops[StopIndex].Offset;
		return Location;
	}

Begin:
	Mode = DM_Patrol;
	MoveTo(NextStopLocation(), PatrolSpeed);
	Sleep(Stops[StopIndex].WaitTime);
	Goto('Begin');
}

simulated state Alerted
{
	ignores SeePlayer;

	function BeginState()
	{
		Mode = DM_Alert;
		SetTimer(5.0, false);
	}

	function Timer()
	{
		GotoState('Patrolling');
	}

Begin:
	AISendEvent('Distress', EAITYPE_Visual, 1.0, ALERT_RADIUS);
	TurnToward(LastNoise.Source);
Search:
	Sleep(0.5);
	Goto('Search');
}

state() Disabled
{
	function BeginState()
	{
		Mode = DM_Retreat;
		AmbientSound = None;
	}
}

cpptext
{
	virtual UBOOL Tick(FLOAT DeltaTime, enum ELevelTick TickType);
	void UpdateHover();
}

defaultproperties
{
	Mode=DM_Idle
	HoverHeight=96.000000
	PatrolSpeed=0.400000
	Stops(0)=(StopTag=PointA,WaitTime=3.000000)
	Stops(1)=(StopTag=PointB,WaitTime=1.500000,Offset=(X=16.000000))
	DroneName="Sentry Drone"
	bLogEvents=False
	Begin Object Class=LightComponent Name=HoverLight
		Brightness=128
		Radius=12
	End Object
	Components(0)=HoverLight
	/* Old value, kept for reference:
	HealthMax=40
	*/
	Health=60 // a bit sturdier than a rat
	Mesh=LodMesh'SentryDroneMesh'
	Skins(0)=Texture'SentryDroneSkin'
	AmbientSound=Sound'DroneHum'
	CollisionRadius=20.000000
	CollisionHeight=12.000000
}
