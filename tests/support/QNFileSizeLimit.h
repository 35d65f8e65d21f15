#pragma once
// Makes every file write of the process fail beyond a size, for its own lifetime: the one way a
// test can make a write fail part-way for any user, the superuser included (who may write
// wherever permissions forbid it). The signal such a write raises is ignored meanwhile, so the
// write only returns an error.

#include <csignal>
#include <sys/resource.h>

class TQNScopedFileSizeLimit {
public:
    explicit TQNScopedFileSizeLimit(rlim_t Bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mPrevious);
        mPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = mPrevious;
        limited.rlim_cur = Bytes;
        bActive = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~TQNScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mPrevious);
        std::signal(SIGXFSZ, mPreviousHandler);
    }
    TQNScopedFileSizeLimit(const TQNScopedFileSizeLimit&) = delete;
    TQNScopedFileSizeLimit& operator=(const TQNScopedFileSizeLimit&) = delete;

    bool Active() const { return bActive; }

private:
    rlimit mPrevious{};
    void (*mPreviousHandler)(int) = nullptr;
    bool bActive = false;
};
