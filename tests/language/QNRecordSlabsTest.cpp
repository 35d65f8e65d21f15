#include "QNRecordSlabs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct TRecord {
    std::uint64_t Words[9];
};

TRecord* NewRecord(std::uint64_t Tag)
{
    auto* record = static_cast<TRecord*>(QNAllocateRecord(sizeof(TRecord)));
    for (std::uint64_t& word : record->Words)
        word = Tag;
    return record;
}

bool Intact(const TRecord* Record, std::uint64_t Tag)
{
    for (const std::uint64_t word : Record->Words)
        if (word != Tag)
            return false;
    return true;
}

} // namespace

// Records made on a thread that then ends are freed on two other threads at once while those
// make records of their own: no record overlaps another or is disturbed by the frees, and
// every slab goes back when its last record does (the sanitizers watch the frees).
TEST(RecordSlabs, RecordsOutliveTheirThreadAndAreFreedAnywhere)
{
    constexpr int kCount = 3000; // several slabs
    std::vector<TRecord*> records;
    std::thread([&records] {
        for (int i = 0; i < kCount; ++i)
            records.push_back(NewRecord(std::uint64_t(i)));
    }).join();
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(Intact(records[std::size_t(i)], std::uint64_t(i))) << i;

    const auto freeHalf = [&records](int First) {
        std::vector<TRecord*> own;
        for (int i = First; i < kCount; i += 2) {
            ASSERT_TRUE(Intact(records[std::size_t(i)], std::uint64_t(i)));
            QNFreeRecord(records[std::size_t(i)], sizeof(TRecord));
            own.push_back(NewRecord(std::uint64_t(kCount + i)));
        }
        for (std::size_t k = 0; k < own.size(); ++k) {
            ASSERT_TRUE(Intact(own[k], std::uint64_t(kCount + First + 2 * int(k))));
            QNFreeRecord(own[k], sizeof(TRecord));
        }
    };
    std::thread even(freeHalf, 0);
    std::thread odd(freeHalf, 1);
    even.join();
    odd.join();
}
