#pragma once
// Hand-overs between threads that ThreadSanitizer cannot see for itself. Qt is not built with
// it, so what Qt orders inside its own code (a QThread's run() ending before wait() returns, a
// queued call being posted before it runs) reaches the sanitizer as two unrelated threads
// touching the same data. Where our threads rely on such an ordering, the side that hands over
// calls QNHappensBefore and the side that takes over QNHappensAfter, both with the same address
// (the thread object, say). Outside a ThreadSanitizer build both are empty.

#if defined(__SANITIZE_THREAD__)
#define QN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QN_THREAD_SANITIZER 1
#endif
#endif

#ifdef QN_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* Address);
extern "C" void __tsan_release(void* Address);
#endif

// What this thread did so far is seen by the thread that next calls QNHappensAfter(Address).
inline void QNHappensBefore([[maybe_unused]] const void* Address)
{
#ifdef QN_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(Address));
#endif
}

inline void QNHappensAfter([[maybe_unused]] const void* Address)
{
#ifdef QN_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(Address));
#endif
}

// Hands over when the scope ends: the first line of a thread's run(), so that everything the
// thread did is seen by the thread that returns from its wait() and calls QNHappensAfter.
class TQNHandOverOnExit {
public:
    explicit TQNHandOverOnExit(const void* AAddress) : mAddress(AAddress) {}
    ~TQNHandOverOnExit() { QNHappensBefore(mAddress); }
    TQNHandOverOnExit(const TQNHandOverOnExit&) = delete;
    TQNHandOverOnExit& operator=(const TQNHandOverOnExit&) = delete;

private:
    const void* mAddress;
};
