//=============================================================================
// HeavySentryBot: a sentry with armour and more ammunition.
//=============================================================================
class HeavySentryBot extends SentryBot;

function Fire()
{
	Super.Fire();
	Super.Fire();
}

defaultproperties
{
	Ammo=60
	Armor=25
}
