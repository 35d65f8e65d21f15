/*
 * Runs texture decoding for the browser. A loader thread waits for the newest queued request,
 * starts worker threads that pull references one at a time from the shared request and decode
 * them, and joins them. It then posts the collected textures and errors as one batch to the thread
 * the loader object lives in. Request and result state is guarded by mStateLock. Generation
 * numbers let a newer QueueLoad stop the running request's hand-out and suppress its batch, and
 * Shutdown sets a flag, wakes the waiting loader and joins it.
 */
#include "QNTextureLoadThread.h"

#include "QNException.h"
#include "QNResourceScanThread.h"
#include "QNThreadHandOver.h"
#include "QNUnrealTextureProvider.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

QString QNNormalizeTextureReference(const QString& ATextureReference)
{
    // Example: "  Fonts.Big " becomes "fonts.big"; a blank reference becomes the empty key.
    return ATextureReference.trimmed().toLower();
}

class TQNTextureLoadThread::TWorker : public QThread {
public:
    explicit TWorker(TQNTextureLoadThread* ALoader) : mLoader(ALoader) {}

    QString mCurrentReference; // the reference in hand; the last one after the loop
    bool bFailed = false;
    QString mErrorText;

protected:
    void run() override
    {
        const TQNHandOverOnExit handOver(this);
        try {
            // mActive is not written while workers run, so the request is read here without the
            // lock.
            const TRequest& request = mLoader->mActive;
            // Each worker builds a provider of its own, so workers share no provider while
            // decoding.
            TQNUnrealTextureProvider provider(request.RootDirectoryName, request.EditPackageNames,
                                              request.AnimTexFrameRate);
            bool bDiagnosticReported = false;
            // A provider diagnostic is recorded as an error at once and marks the current
            // reference as already reported.
            provider.SetOnDiagnostic([&](const QString&, const QString& AReference, const QString& AMessageText) {
                bDiagnosticReported = true;
                mLoader->AddError(AReference, AMessageText);
            });
            QString packageFileName;
            while (!mLoader->IsShutDown()) {
                // Cleared before each hand-out, so an exception thrown while decoding names the
                // reference in hand; ProcessActiveRequest attaches that reference to the error.
                mCurrentReference.clear();
                if (!mLoader->AcquireNextTexture(mCurrentReference, packageFileName))
                    break;
                if (mLoader->mTextureHook)
                    mLoader->mTextureHook(mCurrentReference);
                // Reset for each reference, so only diagnostics from this decode count.
                bDiagnosticReported = false;
                QString errorText;
                std::unique_ptr<TQNGameFontTextureCacheItem> item =
                    mLoader->Decode(provider, mCurrentReference, packageFileName, errorText);
                if (item) {
                    // A superseded request keeps nothing and hands out nothing more.
                    if (mLoader->IsCancelled())
                        break;
                    mLoader->AddResult(std::move(item));
                } else if (!bDiagnosticReported) {
                    mLoader->AddError(mCurrentReference, errorText.isEmpty()
                                                             ? QStringLiteral("The texture could not be loaded.")
                                                             : errorText);
                }
            }
        } catch (const std::exception& error) {
            // The worker stops here; the loader adds this error after joining it.
            bFailed = true;
            mErrorText = QNExceptionClassName(error) + QStringLiteral(": ") + QNExceptionText(error);
        } catch (...) {
            bFailed = true;
            mErrorText = QStringLiteral("A texture loader worker terminated unexpectedly.");
        }
    }

private:
    TQNTextureLoadThread* mLoader;
};

TQNTextureLoadThread::TQNTextureLoadThread(QObject* AParent) : QThread(AParent) {}

TQNTextureLoadThread::~TQNTextureLoadThread()
{
    Shutdown();
}

void TQNTextureLoadThread::QueueLoad(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                     const QStringList& ATextureReferences, bool bMaskedVariant,
                                     double AAnimTexFrameRate, quint32 AGeneration,
                                     const QStringList& APackageFileNames)
{
    // All pending fields and the generation are replaced under the lock, so the loader copies
    // either the old request or the new one, whole.
    std::lock_guard lock(mStateLock);
    mPending.RootDirectoryName = ARootDirectoryName;
    mPending.EditPackageNames = AEditPackageNames;
    mPending.TextureReferences = ATextureReferences;
    mPending.PackageFileNames = APackageFileNames;
    mPending.bMaskedVariant = bMaskedVariant;
    // Example: 250 becomes 100, -5 becomes 0, and NaN or infinity becomes 0.
    mPending.AnimTexFrameRate = std::isfinite(AAnimTexFrameRate) ? std::clamp(AAnimTexFrameRate, 0.0, 100.0) : 0.0;
    mPending.Generation = AGeneration;
    // Raising the latest generation is what makes a running request's workers stop and its batch
    // be dropped.
    mLatestGeneration = AGeneration;
    bRequestPending = true;
    mRequestCondition.notify_all();
}

void TQNTextureLoadThread::Shutdown()
{
    {
        std::lock_guard lock(mStateLock);
        // Set under the lock so the loader cannot miss the wake-up between testing its predicate
        // and sleeping.
        bShutdown = true;
        mRequestCondition.notify_all();
    }
    // Joins the loader, which first joins its workers; they stop at their next AcquireNextTexture.
    wait();
    QNHappensAfter(this);
}

quint32 TQNTextureLoadThread::LatestGeneration() const
{
    std::lock_guard lock(mStateLock);
    return mLatestGeneration;
}

bool TQNTextureLoadThread::TakePendingRequest()
{
    std::unique_lock lock(mStateLock);
    // Sleeps until a request is pending or shutdown is set; the predicate also absorbs spurious
    // wake-ups.
    mRequestCondition.wait(lock, [this] { return bRequestPending || bShutdown.load(); });
    if (bShutdown)
        return false;
    // Copied rather than referenced, so QueueLoad may overwrite mPending while workers read
    // mActive.
    mActive = mPending;
    mActiveGeneration = mPending.Generation;
    bRequestPending = false;
    mNextTextureIndex = 0;
    // Results and errors left by a superseded request that was never posted are discarded here.
    mResults.clear();
    mErrors.clear();
    return true;
}

void TQNTextureLoadThread::run()
{
    const TQNHandOverOnExit handOver(this);
    while (TakePendingRequest()) {
        ProcessActiveRequest();
        // An empty request posts nothing; shutdown ends the loop at the next TakePendingRequest.
        if (bShutdown || mActive.TextureReferences.isEmpty())
            continue;
        auto batch = std::make_shared<TQNGameFontTextureLoadBatch>();
        {
            std::lock_guard lock(mStateLock);
            // A newer request arrived during decoding. The old results stay behind and are cleared
            // when that request is taken.
            if (mActiveGeneration != mLatestGeneration)
                continue;
            batch->Generation = mActiveGeneration;
            batch->Results = std::move(mResults);
            // A moved-from vector is valid but unspecified, so it is cleared to be empty for the
            // next request.
            mResults.clear();
            batch->Errors = std::move(mErrors);
            mErrors.clear();
        }
        QNHappensBefore(this);
        QMetaObject::invokeMethod(
            this,
            [this, batch] {
                QNHappensAfter(this);
                if (!bShutdown && mOnCompleted)
                    mOnCompleted(this, batch);
            },
            Qt::QueuedConnection);
        if (mBatchPostedHook)
            mBatchPostedHook(batch->Generation);
    }
}

void TQNTextureLoadThread::ProcessActiveRequest()
{
    const int count = int(mActive.TextureReferences.size());
    // A processor count set through SetProcessorCount replaces the detected one when choosing how
    // many workers run.
    const int workerCount =
        mProcessorCount > 0 ? QNCalcWorkerThreadCountFor(count, mProcessorCount) : QNCalcWorkerThreadCount(count);
    std::vector<std::unique_ptr<TWorker>> workers;
    for (int i = 0; i < workerCount; ++i) {
        workers.push_back(std::make_unique<TWorker>(this));
        workers.back()->start();
    }
    // Workers are joined in start order, and a worker's failure fields are read only after its
    // join.
    for (const std::unique_ptr<TWorker>& worker : workers) {
        worker->wait();
        QNHappensAfter(worker.get());
        if (worker->bFailed)
            AddError(worker->mCurrentReference, worker->mErrorText);
    }
}

bool TQNTextureLoadThread::AcquireNextTexture(QString& TextureReference, QString& PackageFileName)
{
    std::lock_guard lock(mStateLock);
    // Returns false once shutdown is set, a newer generation is queued, or every reference has
    // been handed out; each of these ends the worker loop.
    if (bShutdown || mActiveGeneration != mLatestGeneration || mNextTextureIndex >= mActive.TextureReferences.size())
        return false;
    // value() gives an empty name past the end of a shorter package list, so that reference's
    // package is searched for.
    PackageFileName = mActive.PackageFileNames.value(mNextTextureIndex);
    TextureReference = mActive.TextureReferences[mNextTextureIndex++];
    return true;
}

bool TQNTextureLoadThread::IsCurrentGeneration() const
{
    std::lock_guard lock(mStateLock);
    return mActiveGeneration == mLatestGeneration;
}

void TQNTextureLoadThread::AddResult(std::unique_ptr<TQNGameFontTextureCacheItem> AItem)
{
    if (!AItem)
        return;
    std::lock_guard lock(mStateLock);
    mResults.push_back(std::move(AItem));
}

void TQNTextureLoadThread::AddError(const QString& AReference, const QString& AMessageText)
{
    std::lock_guard lock(mStateLock);
    // A linear scan comparing both fields case-insensitively, so the same failure reported from
    // several places is kept once.
    for (const TQNGameFontTextureLoadError& error : std::as_const(mErrors)) {
        if (error.Reference.compare(AReference, Qt::CaseInsensitive) == 0 &&
            error.MessageText.compare(AMessageText, Qt::CaseInsensitive) == 0)
            return;
    }
    mErrors.append({AReference, AMessageText});
}

std::unique_ptr<TQNGameFontTextureCacheItem> TQNTextureLoadThread::Decode(TQNUnrealTextureProvider& Provider,
                                                                          const QString& Reference,
                                                                          const QString& PackageFileName,
                                                                          QString& ErrorText) const
{
    std::unique_ptr<TQNProceduralTexturePreview> preview;
    TQNWindowTextureInfo info;
    // The procedural attempt runs first, and its error text stays in ErrorText for the static
    // fallback.
    Provider.TryCreateProceduralPreview(Reference, preview, info, ErrorText, PackageFileName);
    auto item = std::make_unique<TQNGameFontTextureCacheItem>();
    item->Reference = Reference;
    if (preview) {
        // The masked variant also marks the texture info as masked and as having alpha.
        if (mActive.bMaskedVariant) {
            preview->ApplyMaskedVariant();
            info.bMasked = true;
            info.bHasAlpha = true;
        }
        item->TextureInfo = info;
        preview->RenderToBitmap(&item->Bitmap);
        item->ProceduralPreview = std::move(preview);
        // A working animated preview leaves no error to report.
        ErrorText.clear();
        return item;
    }
    // Decoded straight into the item: each reference is asked for once per request.
    if (Provider.TryTakeTextureVariant(Reference, mActive.bMaskedVariant, item->Bitmap, info, PackageFileName)) {
        item->TextureInfo = info;
        // The procedural attempt's text, if any, travels with the static image so Accept can log
        // why no animation is shown.
        item->ProceduralErrorText = ErrorText;
        return item;
    }
    // ErrorText still holds the procedural attempt's text, possibly empty, for the worker to
    // report.
    return nullptr;
}
