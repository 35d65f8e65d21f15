#include "QNDocumentTextParse.h"

#include "QNCodeEditor.h"
#include "QNFreeMemory.h"
#include "QNParser.h"
#include "QNSymbols.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Frees a parse and gives its pages back to the system.
void FreeAndReturnMemory(TQNParsedFile* Parsed)
{
    delete Parsed;
    QNReturnFreeMemory();
}

bool HasLoneCr(std::u16string_view Text)
{
    for (std::size_t i = Text.find(u'\r'); i != std::u16string_view::npos; i = Text.find(u'\r', i + 1)) {
        if (i + 1 >= Text.size() || Text[i + 1] != u'\n')
            return true;
    }
    return false;
}

bool HasLoneCr(const QString& Text)
{
    return HasLoneCr(
        std::u16string_view(reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<std::size_t>(Text.size())));
}

} // namespace

struct TQNDocumentTextParse::TResult {
    quint64 Version = 0;
    std::unique_ptr<TQNParsedFile> Parsed;
    bool bLoneCr = false;
};

// Jobs run in order on one thread; everything here is under Lock.
struct TQNDocumentTextParse::TWorker {
    std::mutex Lock;
    std::condition_variable Wake; // a job came, or the stop flag
    std::condition_variable Idle; // no job in hand and none waiting
    std::deque<std::function<void()>> Jobs;
    std::vector<std::shared_ptr<TResult>> Finished; // parses for the UI thread
    bool bBusy = false;
    bool bStop = false;
    std::thread Thread;

    void Run()
    {
        std::unique_lock lock(Lock);
        for (;;) {
            Wake.wait(lock, [this] { return bStop || !Jobs.empty(); });
            // Stopping still runs what is queued: freeing parses, at most one parse.
            if (Jobs.empty())
                return;
            std::function<void()> job = std::move(Jobs.front());
            Jobs.pop_front();
            bBusy = true;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            bBusy = false;
            if (Jobs.empty())
                Idle.notify_all();
        }
    }
};

TQNDocumentTextParse::TQNDocumentTextParse(TQNCodeEditor& AEditor, QObject* AOwner)
    : QObject(AOwner), mEditor(&AEditor), mWorker(std::make_unique<TWorker>())
{
}

TQNDocumentTextParse::~TQNDocumentTextParse()
{
    // The worker may still queue a wake-up call here; calls for a destroyed object are
    // dropped, and the parses it finished go with the worker.
    {
        const std::lock_guard lock(mWorker->Lock);
        mWorker->bStop = true;
    }
    mWorker->Wake.notify_all();
    if (mWorker->Thread.joinable())
        mWorker->Thread.join();
}

void TQNDocumentTextParse::RunOnWorker(std::function<void()> Job)
{
    {
        const std::lock_guard lock(mWorker->Lock);
        mWorker->Jobs.push_back(std::move(Job));
    }
    if (!mWorker->Thread.joinable())
        mWorker->Thread = std::thread([worker = mWorker.get()] { worker->Run(); });
    mWorker->Wake.notify_one();
}

void TQNDocumentTextParse::TakeFinished()
{
    std::vector<std::shared_ptr<TResult>> finished;
    {
        const std::lock_guard lock(mWorker->Lock);
        finished.swap(mWorker->Finished);
    }
    for (const auto& result : finished)
        Deliver(result);
}

void TQNDocumentTextParse::FreeParse(std::unique_ptr<TQNParsedFile> Parsed)
{
    if (!Parsed || Parsed->SourceTextLength < mBackgroundBytes)
        return;
    TQNParsedFile* parsed = Parsed.release();
    RunOnWorker([parsed] { FreeAndReturnMemory(parsed); });
}

void TQNDocumentTextParse::SetTextBytes(const QByteArray& Utf8)
{
    mTextBytes = Utf8;
    mTextBytesVersion = mEditor ? mEditor->TextVersion() : 0;
}

void TQNDocumentTextParse::SetFileName(const QString& Value)
{
    if (Value == mFileName)
        return;
    mFileName = Value;
    ReleaseCurrent();
}

bool TQNDocumentTextParse::IsLong() const
{
    return mEditor && mEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) >= mBackgroundBytes;
}

const TQNParsedFile* TQNDocumentTextParse::Current() const
{
    return mCurrent && mEditor && mCurrentVersion == mEditor->TextVersion() ? mCurrent.get() : nullptr;
}

void TQNDocumentTextParse::ReleaseCurrent()
{
    if (!mCurrent)
        return;
    if (IsLong()) {
        TQNParsedFile* parsed = mCurrent.release();
        RunOnWorker([parsed] { FreeAndReturnMemory(parsed); });
    }
    mCurrent.reset();
}

std::unique_ptr<TQNParsedFile> TQNDocumentTextParse::ParseOnThisThread(bool& bLoneCr) const
{
    const QString text = mEditor->Text();
    bLoneCr = HasLoneCr(text);
    return TQNParser().ParseText(mFileName, text);
}

const TQNParsedFile* TQNDocumentTextParse::ParseNow()
{
    if (!mEditor)
        return nullptr;
    if (const TQNParsedFile* current = Current())
        return current;
    if (bRunning && mRunningVersion == mEditor->TextVersion()) {
        bKeepDelivery = true;
        WaitForPending();
        bKeepDelivery = false;
        if (const TQNParsedFile* current = Current())
            return current;
    }
    ReleaseCurrent();
    mTextBytes.clear();
    mCurrent = ParseOnThisThread(bCurrentLoneCr);
    mCurrentVersion = mEditor->TextVersion();
    return mCurrent.get();
}

const TQNParsedFile* TQNDocumentTextParse::Request()
{
    if (!mEditor)
        return nullptr;
    if (const TQNParsedFile* current = Current())
        return current;
    if (!IsLong())
        return ParseNow();
    if (bRunning) {
        // The running parse is of another text: the current one follows it.
        bQueued = bQueued || mRunningVersion != mEditor->TextVersion();
        return nullptr;
    }
    StartWorker();
    return nullptr;
}

void TQNDocumentTextParse::HandOverCurrentText(std::function<void(std::unique_ptr<TQNParsedFile>)> Receiver)
{
    if (!mEditor || !Receiver)
        return;
    if (!IsLong()) {
        ParseNow();
        Receiver(std::move(mCurrent));
        return;
    }
    mHandOver = std::move(Receiver);
    mHandOverVersion = mEditor->TextVersion();
    Request();
}

void TQNDocumentTextParse::StartWorker()
{
    // The text goes to the worker as the control holds it (the bytes it was set from, or one
    // copy of its UTF-8); the worker makes the characters and the parse, exactly as Text()
    // and ParseText would here.
    QByteArray text;
    if (mTextBytesVersion == mEditor->TextVersion()) {
        text = mTextBytes;
    } else {
        const std::string_view bytes = mEditor->Utf8Text();
        text = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    mTextBytes.clear();
    mTextBytesVersion = 0;
    bRunning = true;
    bQueued = false;
    mRunningVersion = mEditor->TextVersion();
    auto result = std::make_shared<TResult>();
    result->Version = mRunningVersion;
    // The job holds the only references to the text and to its own copy of the file name: the
    // worker shares no string with the UI thread.
    QString fileName(mFileName.constData(), mFileName.size());
    RunOnWorker(
        [this, worker = mWorker.get(), result, text = std::move(text), fileName = std::move(fileName)]() mutable {
            {
                const QString source = QString::fromUtf8(text);
                text = QByteArray();
                result->bLoneCr = HasLoneCr(source);
                result->Parsed = TQNParser().ParseText(fileName, source);
            }
            // The parse goes to the index to stay: its texts get blocks of their own, each
            // distinct text once. What the parse needed only while it ran (the characters,
            // tokens, the blocks the texts leave) is free now, in the worker's part of the
            // heap, where no later allocation of the window's would reuse it: it goes back to
            // the system here, once per long parse.
            result->Parsed->ShareEqualTexts();
            result->Parsed->ReleaseSpareRoom();
            QNReturnFreeMemory();
            {
                const std::lock_guard lock(worker->Lock);
                worker->Finished.push_back(std::move(result));
            }
            // Wakes the UI thread; dropped if this object is gone by then.
            QMetaObject::invokeMethod(this, &TQNDocumentTextParse::TakeFinished, Qt::QueuedConnection);
        });
}

void TQNDocumentTextParse::Deliver(const std::shared_ptr<TResult>& Result)
{
    if (!bRunning || Result->Version != mRunningVersion)
        return; // taken already by WaitForPending
    bRunning = false;
    const bool bCurrent = mEditor && Result->Version == mEditor->TextVersion();
    if (bCurrent) {
        ReleaseCurrent();
        mCurrent = std::move(Result->Parsed);
        mCurrentVersion = Result->Version;
        bCurrentLoneCr = Result->bLoneCr;
        emit Parsed();
    }
    if (mHandOver && Result->Version >= mHandOverVersion) {
        const auto receiver = std::exchange(mHandOver, nullptr);
        receiver(bCurrent ? std::move(mCurrent) : std::move(Result->Parsed));
    }
    // What waited for this parse has it; a long text's parse is not kept beside the index's.
    if (bCurrent && !bKeepDelivery)
        ReleaseCurrent();
    if (Result->Parsed) {
        TQNParsedFile* stale = Result->Parsed.release();
        RunOnWorker([stale] { FreeAndReturnMemory(stale); });
    } else if (bCurrent) {
        // What was made from the parse here (folding, the method navigator) is in place, and
        // what making it took is free.
        QNReturnFreeMemory();
    }
    if (bQueued && mEditor) {
        bQueued = false;
        if (!Current())
            StartWorker();
    }
}

void TQNDocumentTextParse::WaitForPending()
{
    while (Pending()) {
        {
            std::unique_lock lock(mWorker->Lock);
            mWorker->Idle.wait(lock, [this] { return mWorker->Jobs.empty() && !mWorker->bBusy; });
        }
        TakeFinished();
    }
}
