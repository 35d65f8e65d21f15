/*
 * Replaces the global operator new and delete for the test program: each new or new[] is served by
 * malloc and raises a shared record of the largest size requested, which tests zero with
 * ResetLargestAllocation and read back with LargestAllocation.
 */
#include "AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> gLargest{0};

void* Allocate(std::size_t Size)
{
    std::size_t seen = gLargest.load(std::memory_order_relaxed);
    // Raises the record only while Size is larger; a failed compare_exchange_weak reloads seen, so
    // a larger value stored by another thread ends the loop.
    while (Size > seen && !gLargest.compare_exchange_weak(seen, Size, std::memory_order_relaxed)) {
    }
    // A zero-byte request asks malloc for one byte, so that a zero-size new is not handed the null
    // that malloc may return for zero.
    if (void* p = std::malloc(Size ? Size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void ResetLargestAllocation()
{
    gLargest.store(0);
}

std::size_t LargestAllocation()
{
    return gLargest.load();
}

void* operator new(std::size_t Size)
{
    return Allocate(Size);
}

void* operator new[](std::size_t Size)
{
    return Allocate(Size);
}

void operator delete(void* Pointer) noexcept
{
    std::free(Pointer);
}

void operator delete[](void* Pointer) noexcept
{
    std::free(Pointer);
}

void operator delete(void* Pointer, std::size_t) noexcept
{
    std::free(Pointer);
}

void operator delete[](void* Pointer, std::size_t) noexcept
{
    std::free(Pointer);
}
