#pragma once
// Memory for the records of parses (symbols, fold ranges, call sites): a parse makes them by
// the thousand and they mostly go together, so they are cut from slabs of 32 KB instead of
// taking one heap allocation each. A slab is cut by one thread at a time; its records may be
// freed by any thread, and it goes back to the heap when its last record does.
// The records' classes route their operator new and delete here.

#include <cstddef>

// Records are aligned to this (their classes need no more).
constexpr std::size_t kQNRecordAlignment = 8;

// Never null (throws std::bad_alloc); Size is at most a few KB.
void* QNAllocateRecord(std::size_t Size);
// Size as given to QNAllocateRecord.
void QNFreeRecord(void* Record, std::size_t Size) noexcept;
