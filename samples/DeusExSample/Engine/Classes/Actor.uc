//=============================================================================
// Actor: anything that can be placed in a level.
//=============================================================================
class Actor extends Object
	native;

var() float Health;
var() bool bHidden;
var Actor Owner;

event Touch(Actor Other);
event Tick(float DeltaTime);

function TakeDamage(int Damage, Actor InstigatedBy)
{
	Health -= Damage;
	if (Health <= 0)
		Destroyed();
}

event Destroyed();

defaultproperties
{
	Health=100.0
}
