/*
 * Drives QNRunInOrder with parameterised cases. A produce callback runs for each item, possibly on
 * worker threads, and a consume callback must see items strictly in index order, each only after
 * it was produced, until it returns false. The cases vary the item count, the worker count, the
 * item whose consume stops the run, and MaxAhead, which bounds how far production may run ahead of
 * consumption. A second test requires that an exception thrown while producing an item reaches the
 * caller once consumption arrives at that item.
 */
#include "QNInOrderWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

struct TInOrderCase {
    std::size_t Count;
    int Workers;
    std::size_t StopAfter; // the item whose Consume returns false; Count for none
    // Zero leaves run-ahead unchecked by the test; a positive value is checked against the count
    // taken so far.
    std::size_t MaxAhead = 0;
};

class InOrderWork : public ::testing::TestWithParam<TInOrderCase> {};

} // namespace

TEST_P(InOrderWork, ConsumesEveryResultInItemOrderUntilStopped)
{
    const TInOrderCase& c = GetParam();
    std::vector<long> results(c.Count, -1);
    // Atomic because producers may run on several threads; each counter must end at 0 or 1.
    std::vector<std::atomic<int>> produced(c.Count);
    std::vector<std::size_t> consumed;
    // One past the last consumed index, written by the consumer and read by producers, hence
    // atomic.
    std::atomic<std::size_t> taken{0};
    QNRunInOrder(
        c.Count,
        [&](std::size_t I) {
            // A worker waits for its item to come within reach; the caller may take one more.
            if (c.MaxAhead > 0) {
                // With MaxAhead 8, 6 workers and 10 items taken, the bound is 10 + 8 + 6 + 1 = 25,
                // so item 24 may start and item 25 may not.
                EXPECT_LT(I, taken.load() + c.MaxAhead + std::size_t(c.Workers) + 1) << "made too far ahead";
            }
            long sum = 0; // a little work, unequal per item
            for (std::size_t k = 0; k < (I % 7) * 1000; ++k)
                sum += long(k % 3);
            // The sum is never negative, so the added term is 0 and the expected value stays I *
            // 10 while the loop's result is still used.
            results[I] = long(I) * 10 + (sum < 0 ? 1 : 0);
            ++produced[I];
        },
        [&](std::size_t I) {
            EXPECT_EQ(results[I], long(I) * 10) << "made before it is taken";
            consumed.push_back(I);
            taken = I + 1;
            return I != c.StopAfter;
        },
        c.Workers, c.MaxAhead);
    // StopAfter equal to Count means no stop, so min gives Count; otherwise consumption includes
    // the stopping item, so 17 gives 18.
    const std::size_t expected = std::min(c.Count, c.StopAfter + 1);
    ASSERT_EQ(consumed.size(), expected);
    for (std::size_t i = 0; i < consumed.size(); ++i)
        EXPECT_EQ(consumed[i], i);
    for (std::size_t i = 0; i < c.Count; ++i)
        EXPECT_LE(produced[i].load(), 1) << "item " << i << " made once at most";
    // With no workers the test requires that exactly the consumed items were produced, so nothing
    // after the stop is made.
    if (c.Workers == 0) {
        for (std::size_t i = 0; i < c.Count; ++i)
            EXPECT_EQ(produced[i].load(), i < expected ? 1 : 0) << "one by one, nothing after the stop";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InOrderWork,
                         ::testing::Values(TInOrderCase{0, 3, 0}, TInOrderCase{1, 3, 1}, TInOrderCase{200, 0, 200},
                                           TInOrderCase{200, 0, 17}, TInOrderCase{200, 1, 200},
                                           TInOrderCase{200, 3, 200}, TInOrderCase{200, 3, 0},
                                           TInOrderCase{200, 6, 150}, TInOrderCase{200, 3, 200, 1},
                                           TInOrderCase{200, 6, 120, 8}));

TEST(InOrderWorkErrors, AnItemsExceptionReachesTheCallerAtItsTurn)
{
    for (const int workers : {0, 3}) {
        std::vector<std::size_t> consumed;
        EXPECT_THROW(QNRunInOrder(
                         50,
                         [](std::size_t I) {
                             if (I == 7)
                                 throw std::runtime_error("unreadable");
                         },
                         [&](std::size_t I) {
                             consumed.push_back(I);
                             return true;
                         },
                         workers),
                     std::runtime_error);
        // Items 0 to 6 are consumed; item 7's exception ends the run before its consume call, with
        // either worker count.
        EXPECT_EQ(consumed.size(), 7u) << workers << " workers";
    }
}
