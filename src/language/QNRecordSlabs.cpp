#include "QNRecordSlabs.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QN_POISON(Address, Size) ASAN_POISON_MEMORY_REGION(Address, Size)
#define QN_UNPOISON(Address, Size) ASAN_UNPOISON_MEMORY_REGION(Address, Size)
#else
#define QN_POISON(Address, Size) ((void)(Address), (void)(Size))
#define QN_UNPOISON(Address, Size) ((void)(Address), (void)(Size))
#endif

namespace {

// Small enough to come from the heap's own pages, and the same size every time, so that a slab
// given back is taken again whole.
constexpr std::size_t kSlabSize = 32 * 1024;
// A slab's count of live records starts this high while a thread still cuts from it, so that
// frees from other threads never see it reach zero early; the thread that leaves it takes back
// what it did not cut.
constexpr std::int32_t kOpenSlabCount = 1 << 30;

struct alignas(16) TSlab {
    std::atomic<std::int32_t> Live{kOpenSlabCount};
};

// Each record is preceded by its slab's address.
struct TRecordHeader {
    TSlab* Slab;
};
static_assert(sizeof(TRecordHeader) == kQNRecordAlignment);

// Empty slabs kept for reuse, up to 4 MB: a parse of a large script frees the records of its
// last parse and makes as many again.
constexpr std::size_t kMaxSpareSlabs = 128;

struct TSpareSlabs {
    std::mutex Mutex;
    std::vector<void*> Slabs;
};

TSpareSlabs& SpareSlabs()
{
    static auto* spare = new TSpareSlabs; // never freed: records may be freed at exit
    return *spare;
}

void* NewSlab()
{
    {
        TSpareSlabs& spare = SpareSlabs();
        const std::lock_guard<std::mutex> lock(spare.Mutex);
        if (!spare.Slabs.empty()) {
            void* slab = spare.Slabs.back();
            spare.Slabs.pop_back();
            return slab;
        }
    }
    void* slab = std::malloc(kSlabSize);
    if (!slab)
        throw std::bad_alloc();
    return slab;
}

void Release(TSlab* Slab, std::int32_t Count)
{
    if (Slab->Live.fetch_sub(Count, std::memory_order_acq_rel) != Count)
        return;
    Slab->~TSlab();
    QN_UNPOISON(Slab, kSlabSize);
    TSpareSlabs& spare = SpareSlabs();
    {
        const std::lock_guard<std::mutex> lock(spare.Mutex);
        if (spare.Slabs.size() < kMaxSpareSlabs) {
            spare.Slabs.push_back(Slab);
            return;
        }
    }
    std::free(Slab);
}

class TThreadSlab {
public:
    ~TThreadSlab() { Leave(); }

    void* Allocate(std::size_t Size)
    {
        Size = sizeof(TRecordHeader) + ((Size + kQNRecordAlignment - 1) & ~(kQNRecordAlignment - 1));
        if (!mSlab || mUsed + Size > kSlabSize) {
            Leave();
            mSlab = new (NewSlab()) TSlab;
            mUsed = sizeof(TSlab);
            mRecords = 0;
            QN_POISON(reinterpret_cast<char*>(mSlab) + mUsed, kSlabSize - mUsed);
        }
        char* memory = reinterpret_cast<char*>(mSlab) + mUsed;
        mUsed += Size;
        ++mRecords;
        QN_UNPOISON(memory, Size);
        new (memory) TRecordHeader{mSlab};
        return memory + sizeof(TRecordHeader);
    }

private:
    void Leave()
    {
        if (mSlab)
            Release(mSlab, kOpenSlabCount - mRecords);
        mSlab = nullptr;
    }

    TSlab* mSlab = nullptr;
    std::size_t mUsed = 0;
    std::int32_t mRecords = 0;
};

thread_local TThreadSlab tThreadSlab;

} // namespace

void* QNAllocateRecord(std::size_t Size)
{
    return tThreadSlab.Allocate(Size);
}

void QNFreeRecord(void* Record, std::size_t Size) noexcept
{
    if (!Record)
        return;
    char* memory = static_cast<char*>(Record) - sizeof(TRecordHeader);
    TSlab* slab = reinterpret_cast<TRecordHeader*>(memory)->Slab;
    QN_POISON(memory, sizeof(TRecordHeader) + Size);
    Release(slab, 1);
}
