#pragma once
// Gives the pages the heap holds free back to the system. The allocator keeps what was freed
// for later allocations of the same thread, and a page stays resident while one small block
// on it is in use: after work that freed tens of MB at once (a long text's parse, a copy of a
// million lines), with nothing of that size to follow, the process would otherwise hold them
// for good. Costs a walk over the heap; meant for after such work, not for every small free.
// Any thread; nothing where the C library has no such call.
void QNReturnFreeMemory();
