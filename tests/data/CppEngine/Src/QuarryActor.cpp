/*=============================================================================
	QuarryActor.cpp: quarry actor natives.
	Written for this test suite only.
=============================================================================*/

#include "QuarryPrivate.h"

IMPLEMENT_CLASS(AQuarryActor);
IMPLEMENT_CLASS(AQuarryPawn);

// Counts the ticks the parent class lets through; QuarryInit sets it back to zero.
INT GQuarryCount = 0;

AQuarryActor::AQuarryActor()
:	Depth(0.f)
,	Target(NULL)
{
	// Names is not in the initializer list, so it is zeroed here.
	appMemzero( &Names, sizeof(Names) );
}

void AQuarryActor::execDig( FFrame& Stack, RESULT_DECL )
{
	guard(AQuarryActor::execDig);
	P_GET_FLOAT(Amount);
	P_FINISH;
	// Example: with Depth 0 and Amount 2.5, Depth becomes 2.5 and the result is true, because it
	// is above zero.
	Depth += Amount;
	*(UBOOL*)Result = Depth > 0.f;
	unguardexec;
}
IMPLEMENT_FUNCTION( AQuarryActor, 1720, execDig );

void AQuarryActor::execCollapse( FFrame& Stack, RESULT_DECL )
{
	P_FINISH;
	bCollapsed = 1;
	// Clears each slot's Item and keeps the array's length.
	for( INT i=0; i<Slots.Num(); i++ )
		Slots(i).Item = NULL;
}
IMPLEMENT_FUNCTION( AQuarryActor, 0x6C1, execCollapse );
IMPLEMENT_FUNCTION( AQuarryActor, INDEX_NONE, execNothing );

INT AQuarryActor::Tick( FLOAT DeltaTime, enum ELevelTick TickType )
{
#if DO_GUARD
	guard(AQuarryActor::Tick);
#endif
	// Only a nonzero result from the parent class's Tick lets the counter rise.
	if( !Super::Tick( DeltaTime, TickType ) )
		return 0;
	GQuarryCount++;
	return 1;
}

static void QuarryInit()
{
	GQuarryCount = 0;
}
