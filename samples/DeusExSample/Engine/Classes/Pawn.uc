//=============================================================================
// Pawn: an actor that moves and thinks.
//=============================================================================
class Pawn extends Actor
	native;

var() float GroundSpeed;
var() int Armor;

function TakeDamage(int Damage, Actor InstigatedBy)
{
	Super.TakeDamage(Max(0, Damage - Armor), InstigatedBy);
}

state Idle
{
	event Tick(float DeltaTime)
	{
	}
Begin:
	Sleep(1.0);
	Goto('Begin');
}

defaultproperties
{
	GroundSpeed=320.0
	Armor=0
}
