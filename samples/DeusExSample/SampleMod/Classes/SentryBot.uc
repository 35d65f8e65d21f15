//=============================================================================
// SentryBot: a guard that turns towards whatever touches it. Café corner test.
//=============================================================================
class SentryBot extends Pawn;

var() int Ammo;
var() sound FireSound;

struct STargetInfo
{
	var Actor Target;
	var float Distance;
};

var STargetInfo CurrentTarget;

function Fire()
{
	if (Ammo > 0)
	{
		Ammo--;
		Log("SentryBot fires at" @ CurrentTarget.Target);
	}
}

event Touch(Actor Other)
{
	CurrentTarget.Target = Other;
	GotoState('Alert');
}

state Alert
{
	event Tick(float DeltaTime)
	{
		Fire();
	}
}

defaultproperties
{
	Ammo=20
	GroundSpeed=0.0
}
