#include "QNInOrderWork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int QNInOrderWorkerCount()
{
    const unsigned processors = std::thread::hardware_concurrency();
    // More seldom pay: the calling thread takes every result in turn, and each thread's
    // allocations grow a heap of their own.
    return int(std::clamp(processors > 1 ? processors - 1 : 1u, 1u, 4u));
}

void QNRunInOrder(std::size_t Count, const std::function<void(std::size_t)>& Produce,
                  const std::function<bool(std::size_t)>& Consume, int MaxWorkers, std::size_t MaxAhead)
{
    if (Count == 0)
        return;
    const std::size_t workers =
        std::min<std::size_t>(std::size_t(MaxWorkers < 0 ? QNInOrderWorkerCount() : MaxWorkers), Count - 1);
    if (workers == 0) {
        for (std::size_t i = 0; i < Count; ++i) {
            Produce(i);
            if (!Consume(i))
                return;
        }
        return;
    }
    const std::size_t ahead = MaxAhead == 0 ? Count : MaxAhead;

    // Waking a thread costs a system call: a thread is woken only when it waits for what
    // happened, and the workers waiting for room only now and then.
    std::mutex lock;
    std::condition_variable made;     // the item the caller waits for is made
    std::condition_variable room;     // items taken, or stop
    std::vector<char> done(Count, 0); // under lock
    std::vector<std::exception_ptr> errors(Count);
    const std::size_t kNoItem = Count;
    std::size_t waitingFor = kNoItem; // under lock: the item the caller waits for
    std::size_t taken = 0;            // under lock: items Consume has had
    std::size_t roomWaiters = 0;      // under lock
    bool bStop = false;               // under lock
    std::atomic<std::size_t> next{0};
    const std::size_t wakeEvery = std::max<std::size_t>(1, ahead / 4);

    const auto produceOne = [&](std::size_t Index) {
        std::exception_ptr error;
        try {
            Produce(Index);
        } catch (...) {
            error = std::current_exception();
        }
        bool bWake = false;
        {
            const std::lock_guard guard(lock);
            errors[Index] = error;
            done[Index] = 1;
            bWake = waitingFor == Index;
        }
        if (bWake)
            made.notify_one();
    };
    const auto work = [&] {
        for (;;) {
            const std::size_t index = next.fetch_add(1);
            if (index >= Count)
                return;
            {
                std::unique_lock guard(lock);
                if (!bStop && index >= taken + ahead) {
                    ++roomWaiters;
                    room.wait(guard, [&] { return bStop || index < taken + ahead; });
                    --roomWaiters;
                }
                if (bStop)
                    return;
            }
            produceOne(index);
        }
    };

    std::vector<std::thread> threads;
    // Stops and joins on every way out, also when Consume throws.
    struct TJoin {
        std::vector<std::thread>& Threads;
        std::mutex& Lock;
        std::condition_variable& Room;
        bool& bStop;
        ~TJoin()
        {
            {
                const std::lock_guard guard(Lock);
                bStop = true;
            }
            Room.notify_all();
            for (std::thread& thread : Threads)
                thread.join();
        }
    } join{threads, lock, room, bStop};
    for (std::size_t i = 0; i < workers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads: the caller makes the rest
        }
    }

    for (std::size_t i = 0; i < Count; ++i) {
        for (;;) {
            {
                const std::lock_guard guard(lock);
                if (done[i])
                    break;
            }
            // Not made yet: make a later item meanwhile (within reach), or wait for this one.
            if (next.load() < i + ahead) {
                const std::size_t other = next.fetch_add(1);
                if (other < Count) {
                    produceOne(other);
                    continue;
                }
            }
            std::unique_lock guard(lock);
            waitingFor = i;
            made.wait(guard, [&] { return done[i] != 0; });
            waitingFor = kNoItem;
            break;
        }
        if (errors[i])
            std::rethrow_exception(errors[i]);
        if (!Consume(i))
            return;
        bool bWake = false;
        {
            const std::lock_guard guard(lock);
            taken = i + 1;
            bWake = roomWaiters > 0 && (taken % wakeEvery == 0 || taken == Count);
        }
        if (bWake)
            room.notify_all();
    }
}
