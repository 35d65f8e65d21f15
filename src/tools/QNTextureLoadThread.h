#pragma once
// The resource browser's texture loaders: one long-lived thread per use (the font's glyph
// pages, the texture gallery) with one pending-request slot. For every request it takes, a few
// workers decode the textures in parallel, each through a texture provider of its own; the
// decoded textures and the errors go to the user-interface thread as one batch tagged with the
// request's generation, posted as a queued call. A request queued under a newer generation
// supersedes the running one: its workers hand out nothing more, drop what they finish, and
// no batch is posted for it. Nothing waits on the user-interface thread; Shutdown is a flag, a
// wake-up and a join. Workers never touch pixmaps or widgets (QtCore only).

#include "QNBitmap32.h"
#include "QNProceduralTexturePreview.h"
#include "QNWindowPreviewRenderer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// One decoded texture: a static image, or the current frame of an animated one with its
// preview.
struct TQNGameFontTextureCacheItem {
    QString Reference; // as it was requested
    TQNBitmap32 Bitmap;
    TQNWindowTextureInfo TextureInfo;
    std::unique_ptr<TQNProceduralTexturePreview> ProceduralPreview; // nullptr for a static texture
    QString ProceduralErrorText; // why a static image is shown in place of an animation
};

struct TQNGameFontTextureLoadError {
    QString Reference;
    QString MessageText;

    bool operator==(const TQNGameFontTextureLoadError&) const = default;
};

// What one request delivered.
struct TQNGameFontTextureLoadBatch {
    quint32 Generation = 0;
    std::vector<std::unique_ptr<TQNGameFontTextureCacheItem>> Results;
    QList<TQNGameFontTextureLoadError> Errors; // in the order recorded, each pair once
};

// The cache key of a reference: trimmed, lower case; an empty key is never requested.
QString QNNormalizeTextureReference(const QString& ATextureReference);

class TQNTextureLoadThread : public QThread {
    Q_OBJECT

public:
    using TCompleted = std::function<void(TQNTextureLoadThread*, std::shared_ptr<TQNGameFontTextureLoadBatch>)>;

    explicit TQNTextureLoadThread(QObject* AParent = nullptr);
    // Shuts down and joins first.
    ~TQNTextureLoadThread() override;

    // Run on the creating thread from the queued call; set before start().
    void SetCompletedHandler(TCompleted AHandler) { mOnCompleted = std::move(AHandler); }
    // Workers for a request; 0 (the default) counts the processors.
    void SetProcessorCount(int ACount) { mProcessorCount = ACount; }
    // Called on the worker before each reference is decoded (tests slow workers down with it).
    void SetTextureHook(std::function<void(const QString&)> AHook) { mTextureHook = std::move(AHook); }
    // Called on the loader right after it posted a batch, before the batch is delivered (tests
    // wait on it).
    void SetBatchPostedHook(std::function<void(quint32 Generation)> AHook) { mBatchPostedHook = std::move(AHook); }

    // Overwrites the pending slot and wakes the loader; only the newest request is ever run.
    // A request without references runs nothing and posts nothing, yet supersedes the older one.
    // APackageFileNames holds, at the index of a reference, the file its package is read from
    // (where the package scan found it); a reference without one has its package searched for
    // under the root.
    void QueueLoad(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                   const QStringList& ATextureReferences, bool bMaskedVariant, double AAnimTexFrameRate,
                   quint32 AGeneration, const QStringList& APackageFileNames = QStringList());
    void Shutdown();
    bool IsShutDown() const { return bShutdown.load(); }
    quint32 LatestGeneration() const;

protected:
    void run() override;

private:
    class TWorker;
    struct TRequest {
        QString RootDirectoryName;
        QStringList EditPackageNames;
        QStringList TextureReferences;
        QStringList PackageFileNames; // at the index of each reference; may be shorter
        bool bMaskedVariant = false;
        double AnimTexFrameRate = 30;
        quint32 Generation = 0;
    };

    bool TakePendingRequest();
    void ProcessActiveRequest();
    // The next reference and the file of its package (empty: searched for).
    bool AcquireNextTexture(QString& TextureReference, QString& PackageFileName);
    bool IsCurrentGeneration() const;
    bool IsCancelled() const { return bShutdown.load() || !IsCurrentGeneration(); }
    void AddResult(std::unique_ptr<TQNGameFontTextureCacheItem> AItem);
    void AddError(const QString& AReference, const QString& AMessageText);
    // Decodes one reference through the worker's provider (procedural preview first); nullptr
    // with the procedural attempt's text (or none) when neither works.
    std::unique_ptr<TQNGameFontTextureCacheItem> Decode(class TQNUnrealTextureProvider& Provider,
                                                        const QString& Reference, const QString& PackageFileName,
                                                        QString& ErrorText) const;

    TCompleted mOnCompleted;
    int mProcessorCount = 0;
    std::function<void(const QString&)> mTextureHook;
    std::function<void(quint32)> mBatchPostedHook;

    // std::mutex rather than QMutex: ThreadSanitizer sees through pthread locks, not Qt's futexes.
    mutable std::mutex mStateLock;
    std::condition_variable mRequestCondition;
    bool bRequestPending = false;                                       // locked
    TRequest mPending;                                                  // locked
    quint32 mLatestGeneration = 0;                                      // locked
    quint32 mActiveGeneration = 0;                                      // locked
    int mNextTextureIndex = 0;                                          // locked
    std::vector<std::unique_ptr<TQNGameFontTextureCacheItem>> mResults; // locked
    QList<TQNGameFontTextureLoadError> mErrors;                         // locked
    // Written by the loader thread only while no worker runs; workers read it without the lock.
    TRequest mActive;
    std::atomic<bool> bShutdown{false};
};
