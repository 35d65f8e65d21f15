//=============================================================================
// Object: the root of every class of the sample.
//=============================================================================
class Object
	native;

var native const int ObjectFlags;
var native const name Name;

native(112) static final operator(40) string $ (coerce string A, coerce string B);
native final function bool IsA(name ClassName);
native static function Log(coerce string S, optional name Tag);

defaultproperties
{
}
