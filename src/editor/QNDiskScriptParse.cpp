#include "QNDiskScriptParse.h"

#include "QNAnsiText.h"
#include "QNFreeMemory.h"
#include "QNParser.h"
#include "QNSymbols.h"

#include <system_error>

namespace {

// The file's text parsed under its name and prepared for the index; empty when it cannot be
// read. Touches nothing but the file.
TQNProjectIndex::TPreparedParsedFile ParseScriptFile(const TQNKeyedPath& File)
{
    QString text;
    if (!TryReadAnsiTextFile(File.Path, text))
        return {};
    std::unique_ptr<TQNParsedFile> parsed = TQNParser().ParseText(File.Path, text);
    text = QString();
    if (!parsed)
        return {};
    // The parse goes to the index to stay: equal texts share one block, spare room goes.
    parsed->ShareEqualTexts();
    parsed->ReleaseSpareRoom();
    return TQNProjectIndex::PrepareParsedFile(std::move(parsed), File);
}

} // namespace

TQNDiskScriptParse::TQNDiskScriptParse(QObject* AOwner) : QObject(AOwner) {}

TQNDiskScriptParse::~TQNDiskScriptParse()
{
    // A worker may still queue its wake-up call meanwhile; calls for a destroyed object are
    // dropped, and the parses it finished go with the list.
    for (auto& entry : mThreads)
        entry.second.join();
}

void TQNDiskScriptParse::Parse(const TQNKeyedPath& File, TReceiver Receiver)
{
    if (File.IsEmpty() || !Receiver)
        return;
    const std::uint64_t job = ++mLastJob;
    // The worker has its own copies of the names: it shares no string with this thread.
    TQNKeyedPath file{QString(File.Path.constData(), File.Path.size()), QString(File.Key.constData(), File.Key.size())};
    try {
        mThreads.emplace(job, std::thread([this, job, file = std::move(file)] {
                             TFinished finished{job, ParseScriptFile(file)};
                             // What only the parse's making needed lies freed in this thread's
                             // part of the heap, which no allocation of the window would reuse.
                             QNReturnFreeMemory();
                             {
                                 const std::lock_guard lock(mLock);
                                 mFinished.push_back(std::move(finished));
                             }
                             mDone.notify_all();
                             QMetaObject::invokeMethod(this, &TQNDiskScriptParse::TakeFinished, Qt::QueuedConnection);
                         }));
    } catch (const std::system_error&) {
        // No thread to be had: the window waits for the parse instead.
        Receiver(ParseScriptFile(File));
        return;
    }
    mReceivers.emplace(job, std::move(Receiver));
}

void TQNDiskScriptParse::TakeFinished()
{
    std::vector<TFinished> finished;
    {
        const std::lock_guard lock(mLock);
        finished.swap(mFinished);
    }
    for (TFinished& each : finished) {
        // The worker has handed its result over; only its return is left.
        if (const auto thread = mThreads.find(each.Job); thread != mThreads.end()) {
            thread->second.join();
            mThreads.erase(thread);
        }
        const auto receiver = mReceivers.find(each.Job);
        if (receiver == mReceivers.end())
            continue;
        const TReceiver call = std::move(receiver->second);
        mReceivers.erase(receiver);
        call(std::move(each.Parsed));
    }
}

void TQNDiskScriptParse::WaitForPending()
{
    while (Pending()) {
        {
            std::unique_lock lock(mLock);
            mDone.wait(lock, [this] { return !mFinished.empty(); });
        }
        TakeFinished();
    }
}
