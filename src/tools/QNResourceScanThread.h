#pragma once
// The resource browser's package scan. One coordinator thread lists the game's packages and
// starts a few workers that read them in parallel, each package through a reader of its own,
// collecting font references, texture, sound and conversation rows. The rows are merged under
// the scan's one lock (the first package to complete wins a shared reference); the
// user-interface thread copies the rows added since its last visit.
//
// The coordinator never waits for the user-interface thread: on every wake-up (a package
// started or completed, else every 50 ms) it posts one coalesced queued call to the scan
// object, which lives on the thread that created it, and at the end one completion call. Stop
// is a flag, a wake-up and a join; calls still queued for a stopped or deleted scan are
// dropped (the handlers compare the scan's serial with the current one).

#include "QNConSysFastIndex.h"
#include "QNConversationsReader.h"
#include "QNUnrealSoundData.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class TQNUnrealPackageReader;

// One font or texture export.
struct TQNGameFontScanItem {
    QString Reference; // Font'Package.Group.Name' or Texture'...'
    QString PackageFileName;
    QString TextureClassName; // empty for fonts and unreadable textures
    int TextureFormat = 0;    // -1 when unreadable; 0 for fonts
    int Width = 0;
    int Height = 0;

    bool operator==(const TQNGameFontScanItem&) const = default;
};

// One Sound export.
struct TQNGameSoundScanItem {
    QString Reference;
    QString PackageFileName;
    QString SoundClassName;
    QString FileType;
    TQNUnrealSoundFormat SoundFormat = qnsfUnknown;
    int DataSize = 0;
    TQNUnrealSoundAudioInfo AudioInfo;

    bool operator==(const TQNGameSoundScanItem&) const = default;
};

// One package that could not be read, or (as a warning) one that was read only in part.
struct TQNGameFontScanError {
    QString PackageFileName;
    QString ExceptionClassName; // never empty for an unread package
    QString MessageText;        // never empty

    bool operator==(const TQNGameFontScanError&) const = default;
};

using TQNConversationDetailCaches = std::map<QString, std::unique_ptr<TQNConSysFastConversationCache>>;

// The masks of game packages scanned when the game INI names none that match.
extern const char* const DEFAULT_PACKAGE_MASKS[8];

// Workers for a job of WorkItemCount items: 0 for none; else processors - 1 (1 on one or two
// processors), at most 6, never more than the items.
int QNCalcWorkerThreadCount(int WorkItemCount);
int QNCalcWorkerThreadCountFor(int WorkItemCount, int ProcessorCount);

// Class'Package.Path' of an export: the package name is always put in front of the object path
// (export paths never hold it). Empty when the path is.
QString QNBuildCanonicalResourceReference(const QString& ClassWord, const QString& PackageName,
                                          const QString& ObjectPath);

// The "Paths" values of the INI's [Core.System] section in file order (empty ones left out);
// empty when the file is missing or unreadable.
QStringList QNReadPackagePathMasksFromIni(const QString& GameIniFileName);

// The package files a scan reads, ordered by full path (case ignored), each once: the files
// matched by the INI's Paths masks, or when they match nothing, the default masks in the root
// and its System, System64, Textures, Sounds, Music and Maps folders. Masks take "\" and "/"
// alike; relative ones are taken from the INI's folder (the root without an INI folder); a mask
// holding "<" or ">" or naming a drive letter is skipped; folder and file names match without
// regard to case.
QStringList QNCollectResourcePackageFiles(const QString& RootDirectoryName, const QString& GameIniFileName);

// A short class-like name of an exception for the package error rows ("Exception" when
// nothing more specific is known).
QString QNExceptionClassName(const std::exception& AException);

class TQNResourceScanThread : public QThread {
    Q_OBJECT

public:
    using TNotify = std::function<void(TQNResourceScanThread*)>;
    // Where a worker stands in a package when the package hook is called.
    enum class THookPoint { Opening, Walking };
    using TPackageHook = std::function<void(const QString& PackageFileName, THookPoint Point)>;

    TQNResourceScanThread(const QString& ARootDirectoryName, const QString& AGameIniFileName, quint64 ASerial,
                          QObject* AParent = nullptr);
    // Stops and joins the scan first.
    ~TQNResourceScanThread() override;

    // Run on the creating thread from the queued calls; set before start().
    void SetProgressHandler(TNotify AHandler) { mOnProgress = std::move(AHandler); }
    void SetCompletedHandler(TNotify AHandler) { mOnCompleted = std::move(AHandler); }
    // Workers to start for the scan's packages; 0 (the default) counts the processors.
    void SetProcessorCount(int ACount) { mProcessorCount = ACount; }
    // Called on the worker before a package is opened and after its exports were walked; what
    // it raises is handled as a failure of that step (tests drive failures through it).
    void SetPackageHook(TPackageHook AHook) { mPackageHook = std::move(AHook); }

    quint64 Serial() const { return mSerial; }
    const QString& RootDirectoryName() const { return mRootDirectoryName; }
    const QString& GameIniFileName() const { return mGameIniFileName; }

    // Flag, wake, join: the packages in hand are finished, no further handler runs.
    void Stop();
    bool IsStopped() const { return bStopRequested.load(); }

    int GetPackageCount() const;
    int GetCompletedPackageCount() const;
    int GetLoadedPackageCount() const;
    int GetSkippedPackageCount() const;
    int GetWorkerCount() const;
    int GetActivePackageCount() const;
    // The earliest-started package still in work, or empty.
    QString GetCurrentPackageFileName() const;
    QString GetLastPackageErrorText() const;
    // Set when the scan as a whole failed or a worker died; read once the completion call came.
    QString ErrorText() const;

    // Append copies of the rows from StartIndex (negative counts as 0) on; nothing for nullptr.
    void CopyItems(int StartIndex, QList<TQNGameFontScanItem>* Destination) const;
    void CopyTextureItems(int StartIndex, QList<TQNGameFontScanItem>* Destination) const;
    void CopySoundItems(int StartIndex, QList<TQNGameSoundScanItem>* Destination) const;
    void CopyConversationItems(int StartIndex, TQNConversationScanItemList* Destination) const;
    // Moves the detail caches; one whose package is already a key of Destination is freed.
    void MoveConversationDetailCaches(TQNConversationDetailCaches* Destination);
    void CopyPackageErrors(QList<TQNGameFontScanError>* Destination) const;
    // Packages read only in part (an export walk or conversation read failed after the tables
    // opened): their rows are kept; one entry per package with the failure's message.
    void CopyPartialReadErrors(QList<TQNGameFontScanError>* Destination) const;

protected:
    void run() override;

private:
    class TWorker;
    struct TPackageRows;

    bool AcquireNextPackage(QString& PackageFileName);
    void ProcessPackage(const QString& PackageFileName);
    void SetPackageStarted(const QString& PackageFileName);
    void SetPackageCompleted(const QString& PackageFileName, bool bRead, TPackageRows& Rows,
                             const QString& ExceptionClassName, const QString& MessageText);
    // Appends the export rows; whether the package holds conversation objects. Raises when the
    // walk fails part-way (the rows found so far stay).
    bool CollectRows(TQNUnrealPackageReader& Reader, const QString& PackageFileName, TPackageRows& Rows);
    void WakeCoordinator();
    void WorkerEnded();
    void PostProgress();
    void PostCompleted();
    void StopWorkers();

    const QString mRootDirectoryName;
    const QString mGameIniFileName;
    const quint64 mSerial;
    TNotify mOnProgress;
    TNotify mOnCompleted;
    int mProcessorCount = 0;
    TPackageHook mPackageHook;

    // std::mutex rather than QMutex: ThreadSanitizer sees through pthread locks, not Qt's futexes.
    mutable std::mutex mStateLock;
    std::condition_variable mProgressCondition;
    bool bProgressSignalled = false; // locked; an auto-reset event
    std::atomic<bool> bProgressPosted{false};

    QList<TQNGameFontScanItem> mItems;                     // locked
    QList<TQNGameFontScanItem> mTextureItems;              // locked
    QList<TQNGameSoundScanItem> mSoundItems;               // locked
    TQNConversationScanItemList mConversationItems;        // locked
    TQNConversationDetailCaches mConversationDetailCaches; // locked
    QList<TQNGameFontScanError> mPackageErrors;            // locked
    QList<TQNGameFontScanError> mPartialReadErrors;        // locked
    QStringList mPackageFiles;                             // locked
    QSet<QString> mKnownReferences;                        // locked; case-folded
    QSet<QString> mKnownTextureReferences;                 // locked
    QSet<QString> mKnownSoundReferences;                   // locked
    QSet<QString> mKnownConversationKeys;                  // locked
    QStringList mActivePackageFiles;                       // locked; in start order
    int mNextPackageIndex = 0;                             // locked
    int mLoadedPackageCount = 0;                           // locked
    int mSkippedPackageCount = 0;                          // locked
    int mPackageCount = 0;                                 // locked
    int mCompletedPackageCount = 0;                        // locked
    int mWorkerCount = 0;                                  // locked
    QString mErrorText;                                    // locked
    QString mLastPackageErrorText;                         // locked

    std::vector<std::unique_ptr<TWorker>> mWorkers; // coordinator thread only
    std::atomic<int> mRunningWorkerCount{0};
    // Set by Stop; unlike QThread's interruption request it also holds for a finished thread.
    std::atomic<bool> bStopRequested{false};
};
