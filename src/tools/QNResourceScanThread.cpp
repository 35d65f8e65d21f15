/*
 * Scans game package files on worker threads and gathers font, texture and sound references and
 * conversation rows for the resource browser. run executes on the scan thread: it lists the
 * package files, starts the workers, then wakes on each signal or every 50 ms to post progress to
 * the object's own thread. It stops once every package is completed, no worker is left running, or
 * Stop is called. Each worker takes the next file under mStateLock, reads it without the lock,
 * then merges its rows under the lock and drops references already seen, case ignored. The
 * user-interface thread reads counts and copies rows from a start index under the same lock, so it
 * can fetch only the rows added since its last read.
 */
#include "QNResourceScanThread.h"

#include "QNAnsiText.h"
#include "QNCaseInsensitivePath.h"
#include "QNConSysFastIndex.h"
#include "QNException.h"
#include "QNStream.h"
#include "QNThreadHandOver.h"
#include "QNUnrealPackageError.h"
#include "QNUnrealPackageReader.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>

// These patterns are searched in the root and its standard subfolders when the INI yields no file.
const char* const DEFAULT_PACKAGE_MASKS[8] = {"*.u", "*.utx", "*.uax", "*.umx", "*.unr", "*.dxr", "*.usm", "*.usa"};

// One processor is left free and at most six workers run, never more than there are work items.
// For example, 8 processors and 20 packages give min(7, 6) = 6 workers. 4 processors and 2
// packages give 3, clamped to 2. 0 or 1 processor gives one worker, and no work items give 0.
int QNCalcWorkerThreadCountFor(int WorkItemCount, int ProcessorCount)
{
    if (WorkItemCount <= 0)
        return 0;
    const int workers = ProcessorCount <= 1 ? 1 : std::min(ProcessorCount - 1, 6);
    return std::clamp(workers, 1, WorkItemCount);
}

int QNCalcWorkerThreadCount(int WorkItemCount)
{
    return QNCalcWorkerThreadCountFor(WorkItemCount, QThread::idealThreadCount());
}

// For example, ("Texture", "Pkg", "Grp.Name") gives Texture'Pkg.Grp.Name'. An empty object path
// gives an empty text, and CollectRows then skips the export.
QString QNBuildCanonicalResourceReference(const QString& ClassWord, const QString& PackageName,
                                          const QString& ObjectPath)
{
    if (ObjectPath.isEmpty())
        return QString();
    return ClassWord + u'\'' + PackageName + u'.' + ObjectPath + u'\'';
}

// The first cast that succeeds, in this order, names the class. bad_alloc is reported as
// EOutOfMemory, and any other exception as Exception.
QString QNExceptionClassName(const std::exception& AException)
{
    if (dynamic_cast<const EQNUnrealPackageError*>(&AException))
        return QStringLiteral("EQNUnrealPackageError");
    if (dynamic_cast<const EQNFileOpenError*>(&AException))
        return QStringLiteral("EQNFileOpenError");
    if (dynamic_cast<const EQNStreamError*>(&AException))
        return QStringLiteral("EQNStreamError");
    if (dynamic_cast<const EQNException*>(&AException))
        return QStringLiteral("EQNException");
    if (dynamic_cast<const std::bad_alloc*>(&AException))
        return QStringLiteral("EOutOfMemory");
    return QStringLiteral("Exception");
}

// ---------------------------------------------------------------------------------------------
// Package list

QStringList QNReadPackagePathMasksFromIni(const QString& GameIniFileName)
{
    // Collects the value of each Paths= line inside [Core.System], in file order. A blank INI
    // name, a missing or unreadable file, or empty values give no entries.
    QStringList masks;
    QString text;
    if (GameIniFileName.isEmpty() || !QFileInfo(GameIniFileName).isFile() ||
        !TryReadAnsiTextFile(GameIniFileName, text))
        return masks;
    bool bInCoreSystem = false;
    // Trimming also drops the carriage return of CRLF lines. Lines starting with ";" or "#" are
    // skipped as comments.
    for (QStringView rawLine : QStringView(text).tokenize(u'\n')) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Every section header resets the flag, so Paths lines in any other section are
            // ignored.
            bInCoreSystem = line.compare(u"[Core.System]", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!bInCoreSystem)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.left(equals).trimmed().compare(u"Paths", Qt::CaseInsensitive) != 0)
            continue;
        const QStringView value = line.mid(equals + 1).trimmed();
        if (!value.isEmpty())
            masks.append(value.toString());
    }
    return masks;
}

namespace {

// The files directly in Folder whose names match the wildcard pattern, case ignored.
void AddMatchingFiles(const QString& Folder, const QString& Pattern, QStringList& Files)
{
    // The wildcard is converted to an anchored expression, so "*.u" matches "Core.u" but not
    // "Core.uc". Hidden and system files are included, sorted by name.
    const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(Pattern),
                                        QRegularExpression::CaseInsensitiveOption);
    const QDir dir(Folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (expression.match(name).hasMatch())
            Files.append(QDir::cleanPath(dir.absoluteFilePath(name)));
    }
}

// A mask's files, or nothing for a mask that is skipped.
void AddPackageFilesByMask(const QString& Mask, const QString& BaseFolder, QStringList& Files)
{
    QString mask = Mask.trimmed();
    // Masks that contain "<" or ">" are skipped without being resolved.
    if (mask.isEmpty() || mask.contains(u'<') || mask.contains(u'>'))
        return;
    // Backslashes become slashes so the mask splits at its last separator. For example,
    // "..\Textures\*.utx" gives directory "../Textures/" and pattern "*.utx".
    mask.replace(u'\\', u'/');
    // A Windows drive does not exist here; a mask naming one cannot be followed.
    if (mask.size() >= 2 && mask[1] == u':' && mask[0].isLetter())
        return;
    const qsizetype slash = mask.lastIndexOf(u'/');
    // A mask without a folder is searched in the base folder itself.
    QString directory = slash >= 0 ? mask.left(slash + 1) : QStringLiteral("./");
    const QString pattern = mask.mid(slash + 1);
    if (pattern.isEmpty())
        return;
    const bool bRooted = directory.startsWith(u'/');
    // A rooted directory is resolved from the filesystem root, any other against BaseFolder. An
    // empty result, or one that is not a folder, drops the mask.
    const QString folder = bRooted ? ResolvePathCaseInsensitive(QStringLiteral("/"), directory)
                                   : ResolvePathCaseInsensitive(BaseFolder, directory);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    AddMatchingFiles(folder, pattern, Files);
}

void SortUniqueCaseInsensitive(QStringList& Files)
{
    // Ties between names that differ only in case are broken by exact comparison, so the order
    // does not depend on input order. For example, "A/x.u" sorts before "a/X.u", and unique then
    // keeps "A/x.u".
    std::sort(Files.begin(), Files.end(), [](const QString& A, const QString& B) {
        const int order = A.compare(B, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : A < B;
    });
    Files.erase(std::unique(Files.begin(), Files.end(),
                            [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }),
                Files.end());
}

} // namespace

// The INI masks come first. Only when they yield no file at all are the root and its System,
// System64, Textures, Sounds, Music and Maps subfolders searched with the default patterns.
QStringList QNCollectResourcePackageFiles(const QString& RootDirectoryName, const QString& GameIniFileName)
{
    QStringList files;
    const QStringList masks = QNReadPackagePathMasksFromIni(GameIniFileName);
    if (!masks.isEmpty()) {
        const QFileInfo ini(GameIniFileName);
        const QString base =
            GameIniFileName.contains(u'/') || GameIniFileName.contains(u'\\') ? ini.absolutePath() : RootDirectoryName;
        for (const QString& mask : masks)
            AddPackageFilesByMask(mask, base, files);
    }
    if (files.isEmpty() && !RootDirectoryName.isEmpty()) {
        QStringList folders{RootDirectoryName};
        for (const char* sub : {"System", "System64", "Textures", "Sounds", "Music", "Maps"}) {
            const QString folder = FindChildCaseInsensitive(RootDirectoryName, QString::fromLatin1(sub));
            if (!folder.isEmpty() && QFileInfo(folder).isDir())
                folders.append(folder);
        }
        for (const QString& folder : folders) {
            if (!QFileInfo(folder).isDir())
                continue;
            for (const char* mask : DEFAULT_PACKAGE_MASKS)
                AddMatchingFiles(folder, QString::fromLatin1(mask), files);
        }
    }
    SortUniqueCaseInsensitive(files);
    return files;
}

// ---------------------------------------------------------------------------------------------
// Scan

// What one package gave, built by a worker without the lock.
struct TQNResourceScanThread::TPackageRows {
    QStringList FontReferences;
    QList<TQNGameFontScanItem> Textures;
    QList<TQNGameSoundScanItem> Sounds;
    TQNConversationScanItemList Conversations;
    // The conversation detail cache filled while reading this package. SetPackageCompleted either
    // moves it into the scan or frees it after the lock is released.
    std::unique_ptr<TQNConSysFastConversationCache> DetailCache;
    // Rows gathered before the walk stopped are still kept and merged.
    QString PartialReadError; // why the walk stopped part-way; empty when it did not
};

// A worker takes packages one after another until none is left, the scan is stopped, or the worker
// is interrupted. An exception ends only this worker; its text is kept for run to read after the
// join.
class TQNResourceScanThread::TWorker : public QThread {
public:
    explicit TWorker(TQNResourceScanThread* AScan) : mScan(AScan) {}

    // Set when the worker ended by an exception; read after the join.
    bool bFailed = false;
    QString mErrorText;

protected:
    void run() override
    {
        const TQNHandOverOnExit handOver(this);
        try {
            QString packageFileName;
            while (!isInterruptionRequested() && !mScan->IsStopped() && mScan->AcquireNextPackage(packageFileName))
                mScan->ProcessPackage(packageFileName);
        } catch (const std::exception& error) {
            bFailed = true;
            // The text takes the form "EQNStreamError: message", with the class name from
            // QNExceptionClassName.
            mErrorText = QNExceptionClassName(error) + QStringLiteral(": ") + QNExceptionText(error);
        } catch (...) {
            bFailed = true;
            mErrorText = QStringLiteral("A resource package worker terminated unexpectedly.");
        }
        // This runs on every exit path, exceptions included, so the running count can reach zero
        // and the coordinator stops waiting for packages nobody will take.
        mScan->WorkerEnded();
    }

private:
    TQNResourceScanThread* mScan;
};

TQNResourceScanThread::TQNResourceScanThread(const QString& ARootDirectoryName, const QString& AGameIniFileName,
                                             quint64 ASerial, QObject* AParent)
    : QThread(AParent), mRootDirectoryName(ARootDirectoryName), mGameIniFileName(AGameIniFileName), mSerial(ASerial)
{
}

TQNResourceScanThread::~TQNResourceScanThread()
{
    // Destruction stops and joins the scan thread and all workers before the members they use go
    // away.
    Stop();
}

// The flag is set first so every loop and queued callback sees it. The coordinator is then woken
// from its 50 ms wait and joined, and the workers are joined last.
void TQNResourceScanThread::Stop()
{
    bStopRequested = true;
    WakeCoordinator();
    wait();
    QNHappensAfter(this);
    StopWorkers();
}

void TQNResourceScanThread::WakeCoordinator()
{
    std::lock_guard lock(mStateLock);
    // The flag is set under the lock, so a wake that comes before the coordinator waits is not
    // lost: the wait's predicate sees it.
    bProgressSignalled = true;
    mProgressCondition.notify_all();
}

void TQNResourceScanThread::WorkerEnded()
{
    // The count is lowered before the wake, so the woken coordinator sees zero after the last
    // worker ends.
    mRunningWorkerCount.fetch_sub(1);
    WakeCoordinator();
}

void TQNResourceScanThread::PostProgress()
{
    // Progress posts are coalesced: while one call is queued, later posts return at once. The
    // queued lambda clears the flag before calling mOnProgress, so the next post can queue again.
    if (bProgressPosted.exchange(true))
        return;
    QNHappensBefore(this);
    // The queued lambda runs in the thread this object belongs to, not on a worker. It checks
    // IsStopped there, so no callback runs after Stop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QNHappensAfter(this);
            bProgressPosted = false;
            if (!IsStopped() && mOnProgress)
                mOnProgress(this);
        },
        Qt::QueuedConnection);
}

void TQNResourceScanThread::PostCompleted()
{
    // Completion is never coalesced. Each call queues its own callback.
    QNHappensBefore(this);
    QMetaObject::invokeMethod(
        this,
        [this] {
            QNHappensAfter(this);
            if (!IsStopped() && mOnCompleted)
                mOnCompleted(this);
        },
        Qt::QueuedConnection);
}

void TQNResourceScanThread::StopWorkers()
{
    // Interruption is requested from all workers first so they wind down together, and only then
    // is each one joined.
    for (const std::unique_ptr<TWorker>& worker : mWorkers)
        worker->requestInterruption();
    for (const std::unique_ptr<TWorker>& worker : mWorkers) {
        worker->wait();
        QNHappensAfter(worker.get());
    }
    // The worker objects are destroyed only after every one of them has been joined.
    mWorkers.clear();
}

void TQNResourceScanThread::run()
{
    const TQNHandOverOnExit handOver(this);
    try {
        // Listing the files runs on the scan thread, so a large folder does not block the caller.
        const QStringList files = QNCollectResourcePackageFiles(mRootDirectoryName, mGameIniFileName);
        int workerCount = 0;
        {
            std::lock_guard lock(mStateLock);
            mPackageFiles = files;
            mPackageCount = int(files.size());
            mCompletedPackageCount = 0;
            mNextPackageIndex = 0;
            // A positive mProcessorCount replaces the ideal thread count. For example, 2 gives one
            // worker whatever the machine has.
            mWorkerCount = mProcessorCount > 0 ? QNCalcWorkerThreadCountFor(mPackageCount, mProcessorCount)
                                               : QNCalcWorkerThreadCount(mPackageCount);
            workerCount = mWorkerCount;
        }
        // The first post lets the owner show the package count before any package completes.
        PostProgress();
        for (int i = 0; i < workerCount && !IsStopped(); ++i) {
            mWorkers.push_back(std::make_unique<TWorker>(this));
            // The running count is raised before start, so a worker that ends at once cannot bring
            // it to zero before it has been counted.
            mRunningWorkerCount.fetch_add(1);
            mWorkers.back()->start();
        }
        for (;;) {
            if (IsStopped())
                break;
            {
                std::unique_lock lock(mStateLock);
                // The wait returns on a signal or after 50 ms at most, so a stop request is
                // noticed within that time.
                mProgressCondition.wait_for(lock, std::chrono::milliseconds(50), [this] { return bProgressSignalled; });
                bProgressSignalled = false;
            }
            if (IsStopped())
                break;
            PostProgress();
            // With zero packages this is true on the first pass, and the loop ends after one
            // progress post.
            if (GetPackageCount() <= GetCompletedPackageCount())
                break;
            // Workers that died leave packages nobody will complete: stop waiting for them.
            if (mRunningWorkerCount.load() == 0)
                break;
        }
        // After a stop, the workers are joined and nothing more is posted.
        if (IsStopped()) {
            StopWorkers();
            return;
        }
        QString firstWorkerError;
        // Every worker is joined before its bFailed is read. Only the first failure in start order
        // becomes the scan's error text.
        for (const std::unique_ptr<TWorker>& worker : mWorkers) {
            worker->wait();
            QNHappensAfter(worker.get());
            if (firstWorkerError.isEmpty() && worker->bFailed)
                firstWorkerError = worker->mErrorText;
        }
        mWorkers.clear();
        if (!firstWorkerError.isEmpty()) {
            std::lock_guard lock(mStateLock);
            mErrorText = firstWorkerError;
        }
        if (!IsStopped()) {
            // The final progress post comes before the completion post, so the owner sees the last
            // counts first.
            PostProgress();
            PostCompleted();
        }
    } catch (const std::exception& error) {
        {
            std::lock_guard lock(mStateLock);
            // An exception on the scan thread itself, such as while listing files, becomes the
            // scan error. The workers are stopped and completion is still posted unless the scan
            // was stopped.
            mErrorText = QNExceptionText(error);
        }
        StopWorkers();
        if (!IsStopped())
            PostCompleted();
    }
    StopWorkers();
}

bool TQNResourceScanThread::AcquireNextPackage(QString& PackageFileName)
{
    std::lock_guard lock(mStateLock);
    // Files are handed out in list order, one per call. False once all are taken or after a stop,
    // and that ends the worker's loop.
    if (IsStopped() || mNextPackageIndex >= mPackageFiles.size())
        return false;
    PackageFileName = mPackageFiles[mNextPackageIndex++];
    return true;
}

void TQNResourceScanThread::SetPackageStarted(const QString& PackageFileName)
{
    std::lock_guard lock(mStateLock);
    // The active list is in start order; its first entry is what GetCurrentPackageFileName
    // reports.
    mActivePackageFiles.append(PackageFileName);
    bProgressSignalled = true;
    mProgressCondition.notify_all();
}

// Walks each export once. Class names ending in "Font" give font references, those ending in
// "Texture" give texture rows, and exactly "Sound" gives sound rows. Returns whether any export
// has a conversation class, which decides whether a conversation pass follows.
bool TQNResourceScanThread::CollectRows(TQNUnrealPackageReader& Reader, const QString& PackageFileName,
                                        TPackageRows& Rows)
{
    bool bConversationData = false;
    const QString packageName = Reader.PackageName();
    const int exportCount = Reader.ExportCount();
    for (int index = 0; index < exportCount; ++index) {
        const QString className = Reader.GetExportClassNameByIndex(index);
        if (className.isEmpty())
            continue;
        const auto reference = [&](const char* ClassWord) {
            return QNBuildCanonicalResourceReference(QString::fromLatin1(ClassWord), packageName,
                                                     Reader.GetExportObjectPathByIndex(index));
        };
        if (className.endsWith(u"Font", Qt::CaseInsensitive)) {
            const QString fontReference = reference("Font");
            if (!fontReference.isEmpty())
                Rows.FontReferences.append(fontReference);
        }
        if (className.endsWith(u"Texture", Qt::CaseInsensitive)) {
            TQNGameFontScanItem row;
            row.TextureFormat = -1;
            row.Reference = reference("Texture");
            if (!row.Reference.isEmpty()) {
                row.PackageFileName = PackageFileName;
                QString errorText;
                // When the metadata cannot be read, the row is still listed, with zero size, no
                // class name and format -1.
                if (!Reader.TryGetTextureMetadataByExportIndex(index, row.Width, row.Height, row.TextureClassName,
                                                               row.TextureFormat, errorText)) {
                    row.Width = row.Height = 0;
                    row.TextureClassName.clear();
                    row.TextureFormat = -1;
                }
                Rows.Textures.append(row);
            }
        }
        if (className.compare(u"Sound", Qt::CaseInsensitive) == 0) {
            TQNGameSoundScanItem row;
            row.Reference = reference("Sound");
            if (!row.Reference.isEmpty()) {
                row.PackageFileName = PackageFileName;
                QString errorText;
                // When the metadata cannot be read, the sound is still listed with empty metadata.
                if (!Reader.TryGetSoundMetadataByExportIndex(index, row.SoundClassName, row.FileType, row.SoundFormat,
                                                             row.DataSize, row.AudioInfo, errorText)) {
                    row.SoundClassName.clear();
                    row.FileType.clear();
                    row.SoundFormat = qnsfUnknown;
                    row.DataSize = 0;
                    row.AudioInfo = TQNUnrealSoundAudioInfo::Empty();
                }
                Rows.Sounds.append(row);
            }
        }
        if (className.compare(u"ConversationMissionList", Qt::CaseInsensitive) == 0 ||
            className.compare(u"ConversationList", Qt::CaseInsensitive) == 0 ||
            className.compare(u"Conversation", Qt::CaseInsensitive) == 0)
            bConversationData = true;
    }
    return bConversationData;
}

void TQNResourceScanThread::ProcessPackage(const QString& PackageFileName)
{
    SetPackageStarted(PackageFileName);
    TPackageRows rows;
    bool bRead = false;
    QString exceptionClassName;
    QString messageText;
    std::exception_ptr fatal;
    try {
        // The hook runs before the reader is made, at Opening, and again after the export walk, at
        // Walking.
        if (mPackageHook)
            mPackageHook(PackageFileName, THookPoint::Opening);
        // A failure to open the reader marks the package unread, and it is counted as skipped.
        auto reader = std::make_unique<TQNUnrealPackageReader>(PackageFileName);
        // Once the reader exists, any exception while walking or reading conversations keeps the
        // rows gathered so far and records a partial read.
        try {
            const bool bConversationData = CollectRows(*reader, PackageFileName, rows);
            if (mPackageHook)
                mPackageHook(PackageFileName, THookPoint::Walking);
            // The fast index is tried first. The slower reader runs only when the fast read failed
            // and reader is still non-null after that call.
            if (bConversationData &&
                !TQNConSysFastIndex::TryReadPackageFromReaderWithCache(reader, PackageFileName, &rows.Conversations,
                                                                       rows.DetailCache) &&
                reader)
                TQNConversationsReader::ReadPackageFromReader(reader.get(), PackageFileName, &rows.Conversations);
        } catch (const std::exception& error) {
            rows.PartialReadError = QNExceptionText(error);
        } catch (...) {
            rows.PartialReadError = QStringLiteral("The package could not be read to its end.");
        }
        bRead = true;
    } catch (const std::bad_alloc&) {
        // bad_alloc and non-standard exceptions from the outer block are held back, so the package
        // is still recorded as completed. They are rethrown afterwards, which ends this worker as
        // failed.
        fatal = std::current_exception();
    } catch (const std::exception& error) {
        exceptionClassName = QNExceptionClassName(error);
        messageText = QNExceptionText(error);
    } catch (...) {
        fatal = std::current_exception();
    }
    // Completion is recorded on every path, so the completed count can reach the package count.
    SetPackageCompleted(PackageFileName, bRead, rows, exceptionClassName, messageText);
    if (fatal)
        std::rethrow_exception(fatal);
}

namespace {

QString ConversationKey(const TQNConversationScanItem& Row)
{
    // Every field is joined with "|" and case-folded, so rows identical in all five fields
    // collapse to one.
    return (Row.PackageFileName + u'|' + QString::number(Row.Level) + u'|' + Row.ObjectReference + u'|' + Row.Caption +
            u'|' + Row.DetailText)
        .toCaseFolded();
}

// Inserts the case-folded key; whether it was new.
bool AddKnown(QSet<QString>& Known, const QString& Key)
{
    // A grown set size shows that the folded key was new.
    const QString folded = Key.toCaseFolded();
    const qsizetype before = Known.size();
    Known.insert(folded);
    return Known.size() != before;
}

} // namespace

void TQNResourceScanThread::SetPackageCompleted(const QString& PackageFileName, bool bRead, TPackageRows& Rows,
                                                const QString& ExceptionClassName, const QString& MessageText)
{
    std::unique_ptr<TQNConSysFastConversationCache> unusedCache;
    {
        std::lock_guard lock(mStateLock);
        // An unread package raises the skipped count and stores an error with default texts when
        // they are blank. The last error line reads like "Core.u - EQNStreamError: message".
        if (!bRead) {
            ++mSkippedPackageCount;
            TQNGameFontScanError error;
            error.PackageFileName = PackageFileName;
            error.ExceptionClassName = ExceptionClassName.trimmed();
            if (error.ExceptionClassName.isEmpty())
                error.ExceptionClassName = QStringLiteral("Exception");
            error.MessageText = MessageText.trimmed();
            if (error.MessageText.isEmpty())
                error.MessageText = QStringLiteral("The package could not be read.");
            mLastPackageErrorText =
                QStringLiteral("%1 - %2: %3")
                    .arg(QFileInfo(PackageFileName).fileName(), error.ExceptionClassName, error.MessageText);
            mPackageErrors.append(error);
            // The cache is moved out here so it is destroyed after the lock is released.
            unusedCache = std::move(Rows.DetailCache);
        } else {
            ++mLoadedPackageCount;
            // References are deduplicated across all packages, case ignored. The same reference in
            // two files keeps the row of whichever package completes first, and that order depends
            // on the workers.
            for (const QString& reference : std::as_const(Rows.FontReferences)) {
                if (AddKnown(mKnownReferences, reference)) {
                    TQNGameFontScanItem row;
                    row.Reference = reference;
                    row.PackageFileName = PackageFileName;
                    mItems.append(row);
                }
            }
            for (const TQNGameFontScanItem& row : std::as_const(Rows.Textures)) {
                if (AddKnown(mKnownTextureReferences, row.Reference))
                    mTextureItems.append(row);
            }
            for (const TQNGameSoundScanItem& row : std::as_const(Rows.Sounds)) {
                if (AddKnown(mKnownSoundReferences, row.Reference))
                    mSoundItems.append(row);
            }
            for (const TQNConversationScanItem& row : std::as_const(Rows.Conversations)) {
                if (AddKnown(mKnownConversationKeys, ConversationKey(row)))
                    mConversationItems.append(row);
            }
            if (Rows.DetailCache) {
                // A second cache for a file that already has one is not stored; the first one
                // stays.
                if (mConversationDetailCaches.count(PackageFileName) != 0)
                    unusedCache = std::move(Rows.DetailCache);
                else
                    mConversationDetailCaches[PackageFileName] = std::move(Rows.DetailCache);
            }
            // A partly read package still counts as loaded. Its error is listed apart from the
            // skipped packages.
            if (!Rows.PartialReadError.isEmpty())
                mPartialReadErrors.append({PackageFileName, QString(), Rows.PartialReadError});
        }
        // An exact match is tried first, then a case-insensitive one.
        const qsizetype active = mActivePackageFiles.indexOf(PackageFileName, 0);
        if (active >= 0)
            mActivePackageFiles.removeAt(active);
        else {
            for (qsizetype i = 0; i < mActivePackageFiles.size(); ++i) {
                if (mActivePackageFiles[i].compare(PackageFileName, Qt::CaseInsensitive) == 0) {
                    mActivePackageFiles.removeAt(i);
                    break;
                }
            }
        }
        // Read and unread packages both raise the completed count, which the coordinator compares
        // with the package count.
        ++mCompletedPackageCount;
        bProgressSignalled = true;
        mProgressCondition.notify_all();
    }
    // The unused cache (and its reader) is freed outside the lock.
}

// ---------------------------------------------------------------------------------------------
// Reads for the user-interface thread

int TQNResourceScanThread::GetPackageCount() const
{
    // Each getter takes the lock on its own, so two calls in a row are not one consistent
    // snapshot.
    std::lock_guard lock(mStateLock);
    return mPackageCount;
}

int TQNResourceScanThread::GetCompletedPackageCount() const
{
    std::lock_guard lock(mStateLock);
    return mCompletedPackageCount;
}

int TQNResourceScanThread::GetLoadedPackageCount() const
{
    std::lock_guard lock(mStateLock);
    return mLoadedPackageCount;
}

int TQNResourceScanThread::GetSkippedPackageCount() const
{
    std::lock_guard lock(mStateLock);
    return mSkippedPackageCount;
}

int TQNResourceScanThread::GetWorkerCount() const
{
    std::lock_guard lock(mStateLock);
    return mWorkerCount;
}

int TQNResourceScanThread::GetActivePackageCount() const
{
    std::lock_guard lock(mStateLock);
    return int(mActivePackageFiles.size());
}

QString TQNResourceScanThread::GetCurrentPackageFileName() const
{
    std::lock_guard lock(mStateLock);
    // This is the earliest-started package still being read, or empty when none is active.
    return mActivePackageFiles.isEmpty() ? QString() : mActivePackageFiles.first();
}

QString TQNResourceScanThread::GetLastPackageErrorText() const
{
    std::lock_guard lock(mStateLock);
    return mLastPackageErrorText;
}

QString TQNResourceScanThread::ErrorText() const
{
    std::lock_guard lock(mStateLock);
    return mErrorText;
}

namespace {

template <typename TRow>
void CopyRowsFrom(const QList<TRow>& Source, int StartIndex, QList<TRow>* Destination)
{
    if (!Destination)
        return;
    // A negative start counts as 0. A start at or past the end, or a null destination, adds
    // nothing. For example, 10 rows from start 7 append 3.
    const qsizetype start = std::max(StartIndex, 0);
    if (start >= Source.size())
        return;
    Destination->append(Source.mid(start));
}

} // namespace

void TQNResourceScanThread::CopyItems(int StartIndex, QList<TQNGameFontScanItem>* Destination) const
{
    std::lock_guard lock(mStateLock);
    // A caller that passes the number of rows it already holds receives only the new ones.
    CopyRowsFrom(mItems, StartIndex, Destination);
}

void TQNResourceScanThread::CopyTextureItems(int StartIndex, QList<TQNGameFontScanItem>* Destination) const
{
    std::lock_guard lock(mStateLock);
    CopyRowsFrom(mTextureItems, StartIndex, Destination);
}

void TQNResourceScanThread::CopySoundItems(int StartIndex, QList<TQNGameSoundScanItem>* Destination) const
{
    std::lock_guard lock(mStateLock);
    CopyRowsFrom(mSoundItems, StartIndex, Destination);
}

void TQNResourceScanThread::CopyConversationItems(int StartIndex, TQNConversationScanItemList* Destination) const
{
    std::lock_guard lock(mStateLock);
    CopyRowsFrom(mConversationItems, StartIndex, Destination);
}

// The caches move out and the scan's map is emptied. For a file already in Destination the
// existing entry stays, and the new cache is freed when duplicates goes out of scope after the
// lock is released.
void TQNResourceScanThread::MoveConversationDetailCaches(TQNConversationDetailCaches* Destination)
{
    if (!Destination)
        return;
    TQNConversationDetailCaches duplicates;
    {
        std::lock_guard lock(mStateLock);
        for (auto& [packageFileName, cache] : mConversationDetailCaches) {
            if (Destination->count(packageFileName) != 0)
                duplicates[packageFileName] = std::move(cache);
            else
                (*Destination)[packageFileName] = std::move(cache);
        }
        mConversationDetailCaches.clear();
    }
}

void TQNResourceScanThread::CopyPackageErrors(QList<TQNGameFontScanError>* Destination) const
{
    std::lock_guard lock(mStateLock);
    // Errors are appended in full each time; there is no start index.
    if (Destination)
        Destination->append(mPackageErrors);
}

void TQNResourceScanThread::CopyPartialReadErrors(QList<TQNGameFontScanError>* Destination) const
{
    std::lock_guard lock(mStateLock);
    if (Destination)
        Destination->append(mPartialReadErrors);
}
