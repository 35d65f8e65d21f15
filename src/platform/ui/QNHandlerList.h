#pragma once
// An ordered list of callbacks that add-ons register into and remove again by the id they got.
// Calls run in registration order; a handler may remove itself (or another) while being called.

#include <functional>
#include <utility>
#include <vector>

template <typename... TArgs>
class TQNHandlerList {
public:
    using THandler = std::function<void(TArgs...)>;

    // The returned id (never 0) removes the handler again.
    int Add(THandler Handler)
    {
        const int id = ++mLastId;
        mHandlers.emplace_back(id, std::move(Handler));
        return id;
    }
    // False when no handler has the id (already removed, or 0).
    bool Remove(int Id)
    {
        const auto before = mHandlers.size();
        std::erase_if(mHandlers, [Id](const auto& entry) { return entry.first == Id; });
        return mHandlers.size() != before;
    }
    bool Empty() const { return mHandlers.empty(); }
    int Count() const { return static_cast<int>(mHandlers.size()); }

    // Calls each handler until Stop() holds after one of them (the key handlers stop once a
    // handler has taken the key).
    template <typename TStop, typename... TCallArgs>
    void CallUntil(TStop Stop, TCallArgs&&... Args)
    {
        const auto snapshot = mHandlers;
        for (const auto& entry : snapshot) {
            if (!Contains(entry.first))
                continue;
            entry.second(Args...);
            if (Stop())
                return;
        }
    }
    template <typename... TCallArgs>
    void Call(TCallArgs&&... Args)
    {
        CallUntil([] { return false; }, std::forward<TCallArgs>(Args)...);
    }

private:
    bool Contains(int Id) const
    {
        for (const auto& entry : mHandlers) {
            if (entry.first == Id)
                return true;
        }
        return false;
    }

    std::vector<std::pair<int, THandler>> mHandlers;
    int mLastId = 0;
};
