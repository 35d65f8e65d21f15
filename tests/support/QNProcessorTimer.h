#pragma once
// Time limits of the linearity and robustness tests, measured in this process's processor time:
// a busy machine and waits on the disk stretch wall-clock time without changing the work being
// bounded. Header-only.

#include <ctime>

// The sanitizer builds run several times slower, so their limits widen instead of the checks
// being dropped.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int QNTestTimeScale = 10;
#else
inline constexpr int QNTestTimeScale = 1;
#endif

class TQNProcessorTimer {
public:
    void Restart() { mStart = std::clock(); }
    double ElapsedMs() const { return double(std::clock() - mStart) * 1000.0 / CLOCKS_PER_SEC; }

private:
    std::clock_t mStart = std::clock();
};
