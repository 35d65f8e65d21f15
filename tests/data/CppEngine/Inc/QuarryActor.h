/*=============================================================================
	QuarryActor.h: quarry actors for the navigation tests.
	Written for this test suite only.
=============================================================================*/

#ifndef _INC_QUARRYACTOR
#define _INC_QUARRYACTOR

#if _MSC_VER
#pragma pack (push,4)
#endif

#ifndef QUARRY_API
	// DLL_IMPORT unless the including unit defines QUARRY_API first.
	#define QUARRY_API DLL_IMPORT
#endif

// After line splicing, the comment inside the macro is removed and it expands to 8 + 0.
#define QUARRY_MAX_SLOTS 8 \
	/* continued */ + 0

typedef DWORD QuarryId;
typedef void (*FQuarryCallback)( INT Code );

extern QUARRY_API FOutputDevice* GQuarryLog;

// QS_Max equals 2, the number of states before it; the trailing comma is allowed.
enum EQuarryState
{
	QS_Idle,
	QS_Digging,
	QS_Max,
};

struct QUARRY_API FQuarryStats
{
	INT Hits, Misses;
	FQuarryStats()
	:	Hits(0), Misses(0)
	{}
};

/*-----------------------------------------------------------------------------
	AQuarryActor.
-----------------------------------------------------------------------------*/

class QUARRY_API AQuarryActor : public AActor
{
public:
	// Variables.
	FLOAT Depth;
	// Two one-bit flags; GCC_PACK(4) is applied to the first field of each group.
	BITFIELD bActive:1 GCC_PACK(4);
	BITFIELD bCollapsed:1;
	struct FSlot
	{
		UObject* Item;
	};
	TArray<FSlot> Slots GCC_PACK(4);
	class AActor* Target;
	// Sized by QUARRY_MAX_SLOTS and zeroed in the constructor, since it is not in the initializer
	// list.
	FName Names[QUARRY_MAX_SLOTS];
#if ENGINE_VERSION > 226
	FStringNoInit Label;
#else
	FString Label;
#endif

	// Constructors.
	AQuarryActor();

	// Natives.
	DECLARE_FUNCTION(execDig);
	void execDig( FFrame& Stack, RESULT_DECL );
	void execCollapse( FFrame& Stack, RESULT_DECL );

	// AActor interface.
	virtual INT Tick( FLOAT DeltaTime, enum ELevelTick TickType );
	// Reads Depth once, reports a negative value through appErrorf and returns the value read.
	FLOAT GetDepth() const
	{
		FLOAT Local = Depth;
		if( Local < 0.f )
			appErrorf( TEXT("Negative depth %f"), Local );
		return Local;
	}

	DECLARE_CLASS(AQuarryActor,AActor,0)
	NO_DEFAULT_CONSTRUCTOR(AQuarryActor)
};

// Its DECLARE_CLASS comes before public:, so whatever that macro declares is private.
class QUARRY_API AQuarryPawn : public AQuarryActor
{
	DECLARE_CLASS(AQuarryPawn,AQuarryActor,0);
public:
	FQuarryStats Stats;
	// MaxCount defaults to QUARRY_MAX_SLOTS (8 + 0).
	TArray<FSlot*> FindSlots( const TArray<TArray<INT>>& Rows, INT MaxCount=QUARRY_MAX_SLOTS );
};

static void QuarryInit();

#if _MSC_VER
#pragma pack (pop)
#endif

#endif
