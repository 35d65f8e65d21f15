/*
 * On glibc, asks malloc_trim to release free heap pages; elsewhere does nothing.
 */
#include "QNFreeMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void QNReturnFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
