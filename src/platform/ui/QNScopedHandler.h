#pragma once
// Installs one of the program's replaceable handlers (an input question, a file-manager
// request, ...) for its own lifetime and puts the previous one back: Install is the handler's
// setter, which returns the handler it replaces.

#include <utility>

template <class THandler, THandler (*Install)(THandler)>
class TQNScopedHandler {
public:
    explicit TQNScopedHandler(THandler Handler) : mPrevious(Install(std::move(Handler))) {}
    ~TQNScopedHandler() { Install(std::move(mPrevious)); }
    TQNScopedHandler(const TQNScopedHandler&) = delete;
    TQNScopedHandler& operator=(const TQNScopedHandler&) = delete;

private:
    THandler mPrevious;
};
