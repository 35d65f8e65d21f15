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
    return int(std::clamp(processors > 1 ? processors - 1 : 1u, 1u, 6u));
}

void QNRunInOrder(std::size_t Count, const std::function<void(std::size_t)>& Produce,
                  const std::function<bool(std::size_t)>& Consume, int MaxWorkers)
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

    std::mutex lock;
    std::condition_variable ready;
    std::vector<char> done(Count, 0); // under lock
    std::vector<std::exception_ptr> errors(Count);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> bStop{false};

    const auto produceOne = [&](std::size_t Index) {
        std::exception_ptr error;
        try {
            Produce(Index);
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard guard(lock);
            errors[Index] = error;
            done[Index] = 1;
        }
        ready.notify_all();
    };
    const auto work = [&] {
        while (!bStop.load()) {
            const std::size_t index = next.fetch_add(1);
            if (index >= Count)
                return;
            produceOne(index);
        }
    };

    std::vector<std::thread> threads;
    // Joins on every way out, also when Consume throws.
    struct TJoin {
        std::vector<std::thread>& Threads;
        std::atomic<bool>& bStop;
        ~TJoin()
        {
            bStop.store(true);
            for (std::thread& thread : Threads)
                thread.join();
        }
    } join{threads, bStop};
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
            // Not made yet: make a later item meanwhile, or wait when every item is taken.
            const std::size_t other = next.fetch_add(1);
            if (other < Count) {
                produceOne(other);
                continue;
            }
            std::unique_lock guard(lock);
            ready.wait(guard, [&] { return done[i] != 0; });
            break;
        }
        if (errors[i])
            std::rethrow_exception(errors[i]);
        if (!Consume(i))
            return;
    }
}
