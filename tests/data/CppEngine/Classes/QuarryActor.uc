//=============================================================================
// QuarryActor: the script side of the quarry natives. Written for this test suite only.
//=============================================================================
class QuarryActor extends Actor
	native;

var float Depth;

native(1720) final function bool Dig(float Amount);
native final function Collapse();

function Tick(float DeltaTime)
{
	Dig(DeltaTime);
}
