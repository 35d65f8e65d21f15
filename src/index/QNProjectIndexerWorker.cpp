// Who runs where:
//  - The owning (user-interface) thread queues directories, starts workers, runs hand-over
//    turns (the only place parses enter the index), raises OnProgress and destroys the
//    indexer.
//  - Worker threads (std::thread, at most MaxWorkerCount at a time) take directory jobs and
//    list their *.uc files; a listed folder's files are then shared out one at a time to
//    every worker, so that a game keeping most scripts in one folder still keeps every
//    worker busy. Each worker reads and parses with its own parser.
// A folder's parses leave for the owning thread in listing order, whichever worker finished
// them: a parse finished early waits in its folder's slot until those before it are done.
// So the index receives each folder's files, and progress names them, in the order one
// worker would; folders still interleave as they finish.
// A worker that finds nothing to take while another is listing waits for that listing, and
// ends once no job, no untaken file and no listing is left.
// What crosses threads: directory jobs, folders and finished parses (each parse owned by
// exactly one side at a time: the worker, its folder's slot, the pending list, or the
// index), counters and the current name, all under one mutex held only for these short
// steps. Workers reach the owning thread only through queued calls on a guard object living
// there; they never wait for them. Two flags keep at most one hand-over call and one
// progress call queued, and released files are announced a turn's worth at a time or when a
// worker runs out of files to take, so one fast worker does not cost a turn per file.
// Stopping: the destructor sets the stop flag, drops pending jobs and wakes waiting workers;
// each worker finishes at most the file in hand (freeing its parse itself) and ends; the
// destructor joins every thread, frees the parses still waiting in folders or for hand-over,
// then destroys the guard, which removes the calls still queued for it. Each queued call
// also checks a QPointer to the indexer and the stop flag, so nothing runs against a
// destroyed or stopping indexer.

#include "QNProjectIndexerWorker.h"

#include "QNAnsiText.h"
#include "QNDeusExEventManager.h"
#include "QNFilePath.h"
#include "QNParser.h"
#include "QNProjectIndex.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#endif

namespace {

constexpr std::int32_t kMaxWorkerCount = 6;

// Calls queued by workers reach the owning thread through Qt's event queue, under a lock of Qt
// Core that the thread sanitizer cannot see (Qt is not built with it), so a call reading what
// a worker gave it would look like a race. A worker builds and posts each call under this
// lock, and the call takes it before it reads anything, which shows the hand-over. Held only
// for the posting, never while waiting for the owning thread.
std::mutex gQueuedCallLock;
constexpr std::size_t kParsedFilesPerTurn = 32;
// Characters of a script whose parse takes long enough (some milliseconds) to announce the
// files released before it.
constexpr qsizetype kLongScriptLength = 64 * 1024;

// A finished parse on its way to the index, with the job's directory key so that a parse
// dropped for want of an index can make its directory queueable again.
struct TQNParsedFileHolder {
    TQNProjectIndex::TPreparedParsedFile Parse;
    QString DirectoryKey;
};

// A listed folder whose files the workers share. Files are taken in listing order; their
// outcomes are handed on in the same order.
struct TQNFolderWork {
    struct TSlot {
        TQNProjectIndex::TPreparedParsedFile Parse;
        bool bDone = false;
        bool bCounted = false; // false for a file that had vanished
    };

    QString Key; // the job's directory key
    QStringList Files;
    std::vector<TSlot> Slots; // one per file
    qsizetype NextToTake = 0;
    qsizetype NextToRelease = 0;
};

// What a worker made of one file.
struct TQNFileOutcome {
    TQNProjectIndex::TPreparedParsedFile Parse; // none when the file could not be read
    bool bCounted = false;                      // false when the file had vanished
};

// Trims the texts of the files one worker parses for their long stay in the index: a text
// built piece by piece gives back its spare capacity, and equal texts share one allocation.
// Type and declaration texts are built per declaration (single words are shared already, see
// QNTextPool.h), and a game repeats the same parameters and locals in file after file.
// Capped, so that hostile texts cannot grow it without bound.
class TTextCompactor {
public:
    void Compact(QString& Text)
    {
        // A text held elsewhere too (a word from the thread's store) is shared already, and
        // squeezing it would make a copy.
        if (Text.isEmpty() || !Text.isDetached())
            return;
        if (Text.size() <= kMaxSharedLength) {
            const auto it = mTexts.constFind(Text);
            if (it != mTexts.constEnd()) {
                Text = *it;
                return;
            }
        }
        if (Text.capacity() > Text.size())
            Text.squeeze();
        if (Text.size() <= kMaxSharedLength && mTexts.size() < kMaxSharedTexts)
            mTexts.insert(Text);
    }

private:
    static constexpr qsizetype kMaxSharedLength = 200;
    static constexpr qsizetype kMaxSharedTexts = 64 * 1024;
    QSet<QString> mTexts;
};

// Trims a finished parse for its long stay in the index (on the worker, not the owning
// thread); no field changes its value.
void CompactParsedFile(TQNParsedFile& ParsedFile, TTextCompactor& Texts)
{
    const auto compactSymbol = [&](TQNSymbol& Symbol) {
        for (QString* text : {&Symbol.TypeName, &Symbol.DeclarationText})
            Texts.Compact(*text);
        // A side-record text the record alone holds is taken out, compacted and set again (each
        // setter gives the symbol a new side record, so each text is read after the one before
        // was set). Most are parts of the parse's text blocks, which compacting leaves as they
        // are: those keep their record, whose two replacements would stay as holes in the
        // record slabs for as long as the parse lives.
        for (auto [get, set] : {std::pair{&TQNSymbol::DocComment, &TQNSymbol::SetDocComment},
                                std::pair{&TQNSymbol::DefaultValueText, &TQNSymbol::SetDefaultValueText}}) {
            if ((Symbol.*get)().isEmpty() || !(Symbol.*get)().isDetached())
                continue;
            QString text = (Symbol.*get)();
            (Symbol.*set)(QString()); // the record's reference goes
            Texts.Compact(text);
            (Symbol.*set)(text);
        }
    };
    for (const auto& symbol : ParsedFile.Symbols)
        compactSymbol(*symbol);
    for (const auto& symbol : ParsedFile.DefaultValues)
        compactSymbol(*symbol);
    for (const auto& call : ParsedFile.EventManagerCalls)
        for (QString* text : {&call->SourceLineText, &call->EventTypeText})
            Texts.Compact(*text);
    ParsedFile.Symbols.shrink_to_fit();
    ParsedFile.DefaultValues.shrink_to_fit();
    ParsedFile.CodeFoldRanges.shrink_to_fit();
    ParsedFile.EventManagerCalls.shrink_to_fit();
}

} // namespace

class TQNProjectIndexerWorker::TState {
public:
    explicit TState(TQNProjectIndexerWorker* AOwner) : mOwner(AOwner) {}

    TQNProjectIndexerWorker* mOwner;
    // Lives on the owning thread; queued calls target it, so destroying it drops them.
    std::unique_ptr<QObject> mGuard = std::make_unique<QObject>();

    mutable std::mutex mLock;
    // Signalled (under mLock) when the last running worker leaves its loop.
    mutable std::condition_variable mWorkersDone;
    // Signalled (under mLock) when a listing ends or the stop begins: idle workers wait for it.
    std::condition_variable mListingDone;
    std::deque<TQNIndexDirectoryJob> mPendingDirectories;
    // Listed folders with files not yet handed on, oldest first; a folder leaves when its last
    // file is handed on, which cannot happen while a worker holds one of its files.
    std::list<TQNFolderWork> mFolders;
    std::int32_t mListingCount = 0;   // workers listing a directory
    QHash<QString, QString> mJobKeys; // expanded directory name -> key, for pending jobs
    QSet<QString> mQueuedDirectories;
    QSet<QString> mEditorFileKeys; // files whose text open documents give the index
    std::vector<TQNParsedFileHolder> mPendingParsedFiles;
    std::int32_t mMaxWorkerCount = 1;
    std::int32_t mActiveWorkerCount = 0;
    std::int32_t mTotalFiles = 0;
    std::int32_t mProcessedFiles = 0;
    QString mCurrentFileName;
    bool bParsedFlushQueued = false;
    bool bProgressUpdateQueued = false;
    // Files released to the pending list or the count since the last announcement.
    bool bReleasedUnannounced = false;
    // A run began and no report has shown it busy yet: one that ends before its first
    // report (no parse to hand over) is still shown to have run.
    bool bRunUnreported = false;
    std::atomic<bool> bStopping{false};

    // Touched by the owning thread only.
    std::vector<std::thread> mThreads;
    // Ids of workers that have ended their loop; joined (briefly) by the owning thread.
    std::vector<std::thread::id> mEndedThreads;

    bool IsBusyLocked() const
    {
        return !mPendingDirectories.empty() || mActiveWorkerCount > 0 || !mPendingParsedFiles.empty() ||
               bParsedFlushQueued;
    }

    template <class TCall>
    void PostToOwner(TCall Call)
    {
        QPointer<TQNProjectIndexerWorker> owner(mOwner);
        // The call object is built and posted under gQueuedCallLock, and the call takes the
        // lock before it reads what it carries (see there).
        std::lock_guard posting(gQueuedCallLock);
        QMetaObject::invokeMethod(
            mGuard.get(),
            [owner, Call]() {
                gQueuedCallLock.lock();
                gQueuedCallLock.unlock();
                if (owner && !owner->mState->bStopping.load())
                    Call(owner.data());
            },
            Qt::QueuedConnection);
    }

    void QueueProgressUpdate()
    {
        bool bDue = false;
        {
            std::lock_guard lock(mLock);
            bDue = MarkProgressUpdateDueLocked();
        }
        if (bDue)
            PostProgressUpdate();
    }

    // Under the lock: true when a progress call is to be posted (none is queued yet).
    bool MarkProgressUpdateDueLocked()
    {
        if (bProgressUpdateQueued)
            return false;
        bProgressUpdateQueued = true;
        return true;
    }

    void PostProgressUpdate()
    {
        PostToOwner([](TQNProjectIndexerWorker* Owner) { Owner->DeliverProgressUpdate(); });
    }

    void SetCurrentFileName(const QString& Name)
    {
        {
            std::lock_guard lock(mLock);
            mCurrentFileName = Name;
        }
        QueueProgressUpdate();
    }

    void JoinEndedThreads()
    {
        std::vector<std::thread::id> ended;
        {
            std::lock_guard lock(mLock);
            ended.swap(mEndedThreads);
        }
        for (const std::thread::id id : ended) {
            const auto it = std::find_if(mThreads.begin(), mThreads.end(),
                                         [id](const std::thread& Thread) { return Thread.get_id() == id; });
            if (it == mThreads.end())
                continue;
            it->join(); // the worker has left its loop; only its return is left
            mThreads.erase(it);
        }
    }

    void WorkerExecute()
    {
#ifdef __linux__
        pthread_setname_np(pthread_self(), TQNProjectIndexerWorker::kWorkerThreadName);
#endif
        // One parser for all the worker's files: once it has met a long script its lexer
        // shares every short word through the thread's store, so the many short scripts of a
        // game do not each keep their own copies of the same names.
        TQNParser parser;
        TTextCompactor texts;
        std::unique_lock lock(mLock);
        while (!bStopping.load()) {
            if (TQNFolderWork* folder = FolderWithUntakenFiles()) {
                const qsizetype index = folder->NextToTake++;
                const QString fileName = folder->Files[index];
                // Only the folder's next file to hand on may name itself, so that progress
                // names a folder's files in listing order.
                const bool bNext = index == folder->NextToRelease;
                lock.unlock();
                TQNFileOutcome outcome = ProcessFile(parser, texts, fileName, bNext);
                lock.lock();
                FinishFile(lock, *folder, index, std::move(outcome));
                continue;
            }
            if (!mPendingDirectories.empty()) {
                TQNIndexDirectoryJob job = std::move(mPendingDirectories.front());
                mPendingDirectories.pop_front();
                const QString key = mJobKeys.take(job.DirectoryName);
                mCurrentFileName = job.DirectoryName;
                ++mListingCount;
                lock.unlock();
                QStringList files = ProcessDirectory(job);
                lock.lock();
                --mListingCount;
                if (!files.isEmpty() && !bStopping.load()) {
                    TQNFolderWork& folder = mFolders.emplace_back();
                    folder.Key = key;
                    folder.Slots.resize(std::size_t(files.size()));
                    folder.Files = std::move(files);
                }
                mListingDone.notify_all();
                continue;
            }
            // Nothing to take for now: what this worker and others released is announced
            // before waiting or leaving, so that no parse waits for a file not yet taken.
            if (bReleasedUnannounced) {
                AnnounceReleasedFiles(lock);
                continue;
            }
            if (mListingCount == 0)
                break;
            // A listing under way may bring files to share.
            mListingDone.wait(lock);
        }
        if (mActiveWorkerCount > 0 && --mActiveWorkerCount == 0)
            mWorkersDone.notify_all();
        mEndedThreads.push_back(std::this_thread::get_id());
        // Marked in the same step as the leaving: a delivery that already sees this worker gone
        // and reports the end cannot be followed by a second report of it.
        const bool bProgressDue = MarkProgressUpdateDueLocked();
        lock.unlock();
        if (bProgressDue)
            PostProgressUpdate();
    }

    TQNFolderWork* FolderWithUntakenFiles()
    {
        for (TQNFolderWork& folder : mFolders)
            if (folder.NextToTake < folder.Files.size())
                return &folder;
        return nullptr;
    }

    // Lists the job's *.uc files and adds them to the run's total; none when the directory
    // has gone or cannot be listed.
    QStringList ProcessDirectory(const TQNIndexDirectoryJob& Job)
    {
        QStringList files;
        if (!QFileInfo(Job.DirectoryName).isDir())
            return files;
        SetCurrentFileName(Job.DirectoryName);
        QDirIterator it(Job.DirectoryName, {QStringLiteral("*.uc")}, QDir::Files,
                        Job.bRecursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext())
            files.append(it.next());
        {
            std::lock_guard lock(mLock);
            mTotalFiles += std::int32_t(files.size());
            mCurrentFileName = Job.DirectoryName;
        }
        QueueProgressUpdate();
        return files;
    }

    TQNFileOutcome ProcessFile(TQNParser& Parser, TTextCompactor& Texts, const QString& AFileName, bool bNameIt)
    {
        TQNFileOutcome outcome;
        // Listed from an expanded folder, the name is keyed by folding alone.
        const TQNKeyedPath file = QNKeyExpandedPath(AFileName);
        {
            std::lock_guard lock(mLock);
            if (mEditorFileKeys.contains(file.Key)) {
                outcome.bCounted = true;
                return outcome;
            }
        }
        QString text;
        const bool bRead = TryReadAnsiTextFile(AFileName, text);
        // A file gone since the listing is skipped and not counted; asking the disk only when
        // the read failed saves a call per file.
        if (!bRead && !QFileInfo(AFileName).isFile())
            return outcome;
        outcome.bCounted = true;
        // Named without a call of its own, the next report shows it; but a long script takes
        // a while to parse, so what waits is announced first and progress names the script.
        const bool bLong = text.size() >= kLongScriptLength;
        if (bNameIt || bLong) {
            std::unique_lock lock(mLock);
            if (bNameIt)
                mCurrentFileName = AFileName;
            if (bLong && (bNameIt || bReleasedUnannounced))
                AnnounceReleasedFiles(lock);
        }
        if (bRead) {
            std::unique_ptr<TQNParsedFile> parsedFile = Parser.ParseText(AFileName, text);
            if (parsedFile) {
                CompactParsedFile(*parsedFile, Texts);
                // Here rather than on the owning thread, which then reads only what it stores.
                outcome.Parse = TQNProjectIndex::PrepareParsedFile(std::move(parsedFile), file);
            }
        }
        return outcome;
    }

    // Under the lock: stores the file's outcome, then hands on every finished file at the
    // front of the folder, in listing order: its parse to the pending list, its count to the
    // progress. Leaves the lock held; queues the calls due with it released meanwhile.
    void FinishFile(std::unique_lock<std::mutex>& Lock, TQNFolderWork& Folder, qsizetype Index, TQNFileOutcome Outcome)
    {
        TQNFolderWork::TSlot& slot = Folder.Slots[std::size_t(Index)];
        slot.Parse = std::move(Outcome.Parse);
        slot.bCounted = Outcome.bCounted;
        slot.bDone = true;
        // After the stop began, nothing more is handed on; the destructor frees what waits.
        if (bStopping.load())
            return;
        while (Folder.NextToRelease < Folder.Files.size() && Folder.Slots[std::size_t(Folder.NextToRelease)].bDone) {
            const qsizetype released = Folder.NextToRelease++;
            TQNFolderWork::TSlot& done = Folder.Slots[std::size_t(released)];
            if (done.Parse.ParsedFile) {
                mPendingParsedFiles.push_back({std::move(done.Parse), Folder.Key});
                bReleasedUnannounced = true;
            }
            if (done.bCounted) {
                ++mProcessedFiles;
                mCurrentFileName = Folder.Files[released];
                bReleasedUnannounced = true;
            }
        }
        if (Folder.NextToRelease == Folder.Files.size())
            mFolders.remove_if([&Folder](const TQNFolderWork& Each) { return &Each == &Folder; });
        if (mPendingParsedFiles.size() >= kParsedFilesPerTurn)
            AnnounceReleasedFiles(Lock);
    }

    // Under the lock: queues a hand-over (unless one is queued) and a progress report for the
    // files released since the last announcement. Released files wait for a turn's worth or
    // for a worker running out of files to take, so that a worker that parses faster than the
    // owning thread takes its calls does not cost that thread a turn per file. Leaves the lock
    // held; posts with it released meanwhile.
    void AnnounceReleasedFiles(std::unique_lock<std::mutex>& Lock)
    {
        bReleasedUnannounced = false;
        bool bFlushDue = false;
        if (!mPendingParsedFiles.empty() && !bParsedFlushQueued)
            bParsedFlushQueued = bFlushDue = true;
        const bool bProgressDue = MarkProgressUpdateDueLocked();
        if (!bFlushDue && !bProgressDue)
            return;
        Lock.unlock();
        if (bFlushDue)
            PostToOwner([](TQNProjectIndexerWorker* Owner) { Owner->FlushQueuedParsedFiles(); });
        if (bProgressDue)
            PostProgressUpdate();
        Lock.lock();
    }
};

TQNProjectIndexerWorker::TQNProjectIndexerWorker(QObject* AOwner)
    : QObject(AOwner), mState(std::make_unique<TState>(this))
{
    mState->mMaxWorkerCount = GetDefaultWorkerCount();
}

TQNProjectIndexerWorker::~TQNProjectIndexerWorker()
{
    TState& s = *mState;
    {
        std::lock_guard lock(s.mLock);
        s.bStopping.store(true);
        s.mPendingDirectories.clear();
        s.mJobKeys.clear();
        s.mListingDone.notify_all();
    }
    for (std::thread& thread : s.mThreads)
        thread.join();
    s.mThreads.clear();
    {
        std::lock_guard lock(s.mLock);
        s.mFolders.clear();
        s.mPendingParsedFiles.clear();
    }
    s.mGuard.reset();
}

void TQNProjectIndexerWorker::AttachIndex(TQNProjectIndex* AProjectIndex)
{
    mProjectIndex = AProjectIndex;
}

bool TQNProjectIndexerWorker::IsBusy() const
{
    std::lock_guard lock(mState->mLock);
    return mState->IsBusyLocked();
}

std::int32_t TQNProjectIndexerWorker::PendingParsedFileCount() const
{
    std::lock_guard lock(mState->mLock);
    return std::int32_t(mState->mPendingParsedFiles.size());
}

bool TQNProjectIndexerWorker::WaitForWorkers(std::int32_t TimeoutMs) const
{
    std::unique_lock lock(mState->mLock);
    return mState->mWorkersDone.wait_for(lock, std::chrono::milliseconds(std::max(TimeoutMs, 0)),
                                         [this] { return mState->mActiveWorkerCount == 0; });
}

bool TQNProjectIndexerWorker::ResetForFullReindex()
{
    TState& s = *mState;
    std::lock_guard lock(s.mLock);
    if (s.IsBusyLocked())
        return false;
    s.mPendingDirectories.clear();
    s.mJobKeys.clear();
    s.mQueuedDirectories.clear();
    s.mTotalFiles = 0;
    s.mProcessedFiles = 0;
    s.mCurrentFileName.clear();
    return true;
}

QString TQNProjectIndexerWorker::NormalizeDirectoryKey(const QString& DirectoryName)
{
    return TQNProjectIndex::NormalizePathKey(DirectoryName);
}

void TQNProjectIndexerWorker::QueueDirectory(const QString& DirectoryName, bool bRecursive)
{
    if (!DirectoryName.isEmpty())
        QueueDirectory(QNKeyPath(DirectoryName), bRecursive);
}

void TQNProjectIndexerWorker::QueueDirectory(const TQNKeyedPath& Directory, bool bRecursive)
{
    if (Directory.IsEmpty() || !QFileInfo(Directory.Path).isDir())
        return;
    TState& s = *mState;
    const QString& key = Directory.Key;
    const QString& expanded = Directory.Path;
    bool bQueued = false;
    {
        std::lock_guard lock(s.mLock);
        if (!s.mQueuedDirectories.contains(key)) {
            if (!s.IsBusyLocked()) {
                s.mTotalFiles = 0;
                s.mProcessedFiles = 0;
                s.mCurrentFileName.clear();
            }
            s.mPendingDirectories.push_back({expanded, bRecursive});
            s.mJobKeys.insert(expanded, key);
            s.mQueuedDirectories.insert(key);
            s.mCurrentFileName = expanded;
            bQueued = true;
        }
    }
    if (bQueued)
        s.QueueProgressUpdate();
    StartWorkersIfNeeded();
}

void TQNProjectIndexerWorker::QueueProjectRoot(const QString& RootDirectoryName, bool bRecursive)
{
    if (!mProjectIndex || RootDirectoryName.isEmpty())
        return;
    mProjectIndex->RememberEditPackageDirectoriesForRoot(RootDirectoryName);
    QueueKnownClassDirectories(bRecursive);
}

void TQNProjectIndexerWorker::QueueProjectRoot(const TQNKeyedPath& Root, bool bRecursive)
{
    if (!mProjectIndex || Root.IsEmpty())
        return;
    mProjectIndex->RememberEditPackageDirectoriesForRoot(Root);
    QueueKnownClassDirectories(bRecursive);
}

void TQNProjectIndexerWorker::QueueRelatedPackageDirectoriesForFile(const QString& AFileName, bool bRecursive)
{
    if (!mProjectIndex)
        return;
    mProjectIndex->RememberRelatedPackageDirectoriesForFile(AFileName);
    QueueKnownClassDirectories(bRecursive);
}

void TQNProjectIndexerWorker::QueueRelatedPackageDirectoriesForFile(const TQNKeyedPath& File, bool bRecursive)
{
    if (!mProjectIndex)
        return;
    mProjectIndex->RememberRelatedPackageDirectoriesForFile(File);
    QueueKnownClassDirectories(bRecursive);
}

void TQNProjectIndexerWorker::QueueKnownClassDirectories(bool bRecursive)
{
    // Keyed by the index when they became known.
    const std::vector<TQNKeyedPath> directories = mProjectIndex->KnownClassDirectories();
    for (const TQNKeyedPath& directory : directories)
        QueueDirectory(directory, bRecursive);
}

std::int32_t TQNProjectIndexerWorker::ClampWorkerCount(std::int32_t RequestedCount, std::int32_t ProcessorCount)
{
    const std::int32_t processors = std::max(ProcessorCount, 1);
    const std::int32_t requested = std::clamp(RequestedCount, 1, kMaxWorkerCount);
    return processors <= 2 ? 1 : std::min(requested, processors);
}

std::int32_t TQNProjectIndexerWorker::ClampWorkerCount(std::int32_t RequestedCount)
{
    return ClampWorkerCount(RequestedCount, QThread::idealThreadCount());
}

std::int32_t TQNProjectIndexerWorker::GetDefaultWorkerCount()
{
    return ClampWorkerCount(kMaxWorkerCount);
}

std::int32_t TQNProjectIndexerWorker::MaxWorkerCount() const
{
    std::lock_guard lock(mState->mLock);
    return mState->mMaxWorkerCount;
}

void TQNProjectIndexerWorker::SetMaxWorkerCount(std::int32_t AValue)
{
    const std::int32_t count = ClampWorkerCount(AValue);
    std::lock_guard lock(mState->mLock);
    mState->mMaxWorkerCount = count;
}

void TQNProjectIndexerWorker::StartWorkersIfNeeded()
{
    TState& s = *mState;
    s.JoinEndedThreads();
    std::int32_t due = 0;
    {
        std::lock_guard lock(s.mLock);
        while (!s.bStopping.load() && !s.mPendingDirectories.empty() && s.mActiveWorkerCount + due < s.mMaxWorkerCount)
            ++due;
        if (due > 0 && s.mActiveWorkerCount == 0)
            s.bRunUnreported = true;
        s.mActiveWorkerCount += due;
    }
    for (std::int32_t i = 0; i < due; ++i) {
        try {
            s.mThreads.emplace_back([&s] { s.WorkerExecute(); });
        } catch (const std::system_error&) {
            // No thread: give the slot back; a running worker or a later start takes the job.
            std::lock_guard lock(s.mLock);
            --s.mActiveWorkerCount;
        }
    }
}

void TQNProjectIndexerWorker::SetFileOpenInEditor(const QString& FileKey, bool bOpen)
{
    if (FileKey.isEmpty())
        return;
    std::lock_guard lock(mState->mLock);
    if (bOpen)
        mState->mEditorFileKeys.insert(FileKey);
    else
        mState->mEditorFileKeys.remove(FileKey);
}

bool TQNProjectIndexerWorker::IsFileOpenInEditor(const QString& FileKey) const
{
    std::lock_guard lock(mState->mLock);
    return mState->mEditorFileKeys.contains(FileKey);
}

void TQNProjectIndexerWorker::FlushQueuedParsedFiles()
{
    TState& s = *mState;
    std::vector<TQNParsedFileHolder> batch;
    bool bAnotherTurn = false;
    {
        std::lock_guard lock(s.mLock);
        const std::size_t count = std::min(s.mPendingParsedFiles.size(), kParsedFilesPerTurn);
        std::move(s.mPendingParsedFiles.begin(), s.mPendingParsedFiles.begin() + std::ptrdiff_t(count),
                  std::back_inserter(batch));
        s.mPendingParsedFiles.erase(s.mPendingParsedFiles.begin(),
                                    s.mPendingParsedFiles.begin() + std::ptrdiff_t(count));
        bAnotherTurn = !s.mPendingParsedFiles.empty();
        s.bParsedFlushQueued = bAnotherTurn;
    }
    QSet<QString> droppedDirectories;
    for (TQNParsedFileHolder& holder : batch) {
        if (!mProjectIndex || s.bStopping.load())
            droppedDirectories.insert(holder.DirectoryKey);
        else if (!IsFileOpenInEditor(holder.Parse.FileKey)) // opened after its parse began
            mProjectIndex->AddParsedFile(std::move(holder.Parse));
    }
    batch.clear(); // frees the parses not handed over
    if (!droppedDirectories.isEmpty()) {
        // Parses dropped for want of an index: queueing the directory again must list it.
        std::lock_guard lock(s.mLock);
        for (const QString& key : droppedDirectories)
            s.mQueuedDirectories.remove(key);
    }
    if (bAnotherTurn)
        s.PostToOwner([](TQNProjectIndexerWorker* Owner) { Owner->FlushQueuedParsedFiles(); });
    s.QueueProgressUpdate();
}

void TQNProjectIndexerWorker::DeliverProgressUpdate()
{
    TState& s = *mState;
    QString currentName;
    std::int32_t processed = 0;
    std::int32_t total = 0;
    bool bBusy = false;
    bool bWorkersEnded = false;
    bool bUnreportedRun = false;
    {
        std::lock_guard lock(s.mLock);
        s.bProgressUpdateQueued = false;
        currentName = s.mCurrentFileName;
        processed = s.mProcessedFiles;
        total = s.mTotalFiles;
        bBusy = s.IsBusyLocked();
        bWorkersEnded = s.mActiveWorkerCount == 0;
        bUnreportedRun = s.bRunUnreported && !bBusy;
        s.bRunUnreported = false;
    }
    // Once every worker has ended (the last one to end queues a delivery after the flag is
    // down): a thread's stack freed while others still parse costs a wait here and every
    // running worker an interruption.
    if (bWorkersEnded)
        s.JoinEndedThreads();
    if (bUnreportedRun && OnProgress)
        OnProgress(this, BuildProgressText(currentName, true, processed, total), true, processed, total);
    const QString text = BuildProgressText(currentName, bBusy, processed, total);
    if (OnProgress)
        OnProgress(this, text, bBusy, processed, total);
}

QString TQNProjectIndexerWorker::BuildProgressText(const QString& CurrentName, bool bBusy, std::int32_t ProcessedFiles,
                                                   std::int32_t TotalFiles)
{
    if (!bBusy)
        return {};
    const qsizetype separator =
        std::max(CurrentName.lastIndexOf(QLatin1Char('/')), CurrentName.lastIndexOf(QLatin1Char('\\')));
    QString displayName = CurrentName.mid(separator + 1);
    if (displayName.isEmpty())
        displayName = CurrentName;
    QString text;
    if (TotalFiles <= 0) {
        text = QStringLiteral("Indexing scripts: scanning packages");
    } else {
        const std::int64_t percent = std::clamp<std::int64_t>(std::int64_t(ProcessedFiles) * 100 / TotalFiles, 0, 100);
        // Raised for nearly every file: plain number formatting, not a parsed format string.
        text = QStringLiteral("Indexing scripts: ") + QString::number(percent) + QStringLiteral("% (") +
               QString::number(ProcessedFiles) + QLatin1Char('/') + QString::number(TotalFiles) + QLatin1Char(')');
    }
    if (!displayName.isEmpty())
        text += QStringLiteral(" - ") + displayName;
    return text;
}
