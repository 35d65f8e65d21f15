#pragma once
// Parses scripts as they are on disk on worker threads and hands each parse back on the
// thread that owns this object (the user-interface thread): the text that takes the place of
// a closed document's unsaved one in the index, for a script too long to parse while the
// window waits.
//
// Threads: one thread per file asked for, with a parser of its own; it reads the file, parses
// and prepares the parse for the index (which it never touches), puts the result in a list
// under a lock and wakes the owning thread with a queued call on this object that carries no
// data. Receivers stay on the owning thread. The destructor joins every thread and drops what
// they made, so no receiver runs after it.

#include "QNPathKey.h"
#include "QNProjectIndex.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TQNDiskScriptParse : public QObject {
public:
    // Gets the parse of the file's text; the prepared parse is empty when the file could not
    // be read.
    using TReceiver = std::function<void(TQNProjectIndex::TPreparedParsedFile Parsed)>;

    explicit TQNDiskScriptParse(QObject* AOwner = nullptr);
    ~TQNDiskScriptParse() override;

    // Reads the file (Windows-1252) and parses it under File.Path on a worker; Receiver runs
    // on this thread when the parse is there.
    void Parse(const TQNKeyedPath& File, TReceiver Receiver);
    // Some file is being parsed or its parse waits for its receiver.
    bool Pending() const { return !mReceivers.empty(); }
    // Waits for every worker and hands over what they made.
    void WaitForPending();

private:
    struct TFinished {
        std::uint64_t Job = 0;
        TQNProjectIndex::TPreparedParsedFile Parsed;
    };
    // Takes the workers' finished parses and hands them to their receivers.
    void TakeFinished();

    mutable std::mutex mLock;
    std::condition_variable mDone; // a worker finished (under mLock)
    std::vector<TFinished> mFinished;
    // Owning thread only.
    std::uint64_t mLastJob = 0;
    std::map<std::uint64_t, std::thread> mThreads;
    std::map<std::uint64_t, TReceiver> mReceivers;
};
