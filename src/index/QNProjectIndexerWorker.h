#pragma once
// Background indexing of the game's scripts: Classes folders are listed and their scripts
// parsed on worker threads, a folder's files shared by every worker; the parses enter the
// project index on the thread that owns the indexer (the user-interface thread), in turns of
// at most 32 files, each folder's in its listing order whatever the number of workers.
//
// Threads: create, destroy and call every operation on the owning thread, except IsBusy,
// PendingParsedFileCount and the static helpers, which any thread may call. OnProgress is
// raised on the owning thread only. Workers never touch the index.
//
// Ownership: the index is borrowed and must outlive the indexer (destroy the indexer first).
// Destroying the indexer waits for its workers, frees every parse not yet handed over and
// leaves calls it has queued without effect.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TQNProjectIndex;
class TQNProjectIndexerWorker;
struct TQNKeyedPath;

// Raised on the owning thread; an empty text with bBusy false marks the end of a run.
using TQNIndexerProgressEvent = std::function<void(TQNProjectIndexerWorker* Sender, const QString& ProgressText,
                                                   bool bBusy, std::int32_t ProcessedFiles, std::int32_t TotalFiles)>;

struct TQNIndexDirectoryJob {
    QString DirectoryName; // expanded, without trailing separator
    bool bRecursive = false;
};

class TQNProjectIndexerWorker : public QObject {
public:
    // The name the system shows for the worker threads (profilers, tests counting them).
    static constexpr const char* kWorkerThreadName = "QN indexer";

public:
    explicit TQNProjectIndexerWorker(QObject* AOwner = nullptr);
    ~TQNProjectIndexerWorker() override;

    TQNProjectIndex* ProjectIndex() const { return mProjectIndex; }
    void AttachIndex(TQNProjectIndex* AProjectIndex);

    // Busy from the queueing of a directory until its last parse has entered the index.
    bool IsBusy() const;
    // False (and nothing changes) while busy; otherwise forgets which directories were
    // queued and resets the counters, so a following queueing lists everything again.
    bool ResetForFullReindex();

    // Queues an existing directory unless it was queued since the last full reindex, and
    // starts workers. The directory's *.uc files are parsed (with subfolders when asked).
    void QueueDirectory(const QString& DirectoryName, bool bRecursive);
    // Discovery for a game root (its INI's packages), then queues every known Classes folder.
    // Nothing without an attached index.
    void QueueProjectRoot(const QString& RootDirectoryName, bool bRecursive);
    // The same for a root keyed already (QNKeyPath).
    void QueueProjectRoot(const TQNKeyedPath& Root, bool bRecursive);
    // Discovery for an opened script, then queues every known Classes folder.
    void QueueRelatedPackageDirectoriesForFile(const QString& AFileName, bool bRecursive);
    // The same for a name keyed already (QNKeyPath).
    void QueueRelatedPackageDirectoriesForFile(const TQNKeyedPath& File, bool bRecursive);

    // A file an open document gives the index its text for (FileKey as keyed by QNKeyPath):
    // listed with its folder it is counted but neither read nor parsed, so the disk's text
    // never replaces the document's in the index, and a long script is not parsed twice.
    void SetFileOpenInEditor(const QString& FileKey, bool bOpen);

    // 1 with two processors or fewer, else the request kept within 1..6 and the processors.
    static std::int32_t ClampWorkerCount(std::int32_t RequestedCount);
    static std::int32_t ClampWorkerCount(std::int32_t RequestedCount, std::int32_t ProcessorCount);
    static std::int32_t GetDefaultWorkerCount();
    std::int32_t MaxWorkerCount() const;
    // Applies to workers started later.
    void SetMaxWorkerCount(std::int32_t AValue);

    // The expanded name without trailing separator, in ASCII lower case.
    static QString NormalizeDirectoryKey(const QString& DirectoryName);
    // "Indexing scripts: 42% (420/1000) - Pawn.uc"; empty when not busy.
    static QString BuildProgressText(const QString& CurrentName, bool bBusy, std::int32_t ProcessedFiles,
                                     std::int32_t TotalFiles);

    // Parses waiting for hand-over to the index.
    std::int32_t PendingParsedFileCount() const;
    // Blocks the owning thread until no worker runs any more (every queued directory is
    // parsed and its parses wait for hand-over) or TimeoutMs have passed; queued calls do not
    // run meanwhile. True when the workers are done.
    bool WaitForWorkers(std::int32_t TimeoutMs) const;

    TQNIndexerProgressEvent OnProgress;

private:
    class TState;
    std::unique_ptr<TState> mState;
    TQNProjectIndex* mProjectIndex = nullptr;

    // Queues every Classes folder the index knows (those queued before are no-ops).
    void QueueKnownClassDirectories(bool bRecursive);
    // QueueDirectory of a folder keyed already.
    void QueueDirectory(const TQNKeyedPath& Directory, bool bRecursive);
    void StartWorkersIfNeeded();
    void FlushQueuedParsedFiles();
    bool IsFileOpenInEditor(const QString& FileKey) const;
    void DeliverProgressUpdate();
};
