// The glyph-page loader of the Fonts tab: it lives as long as the browser, decodes the page
// textures the preview text needs (masked variant) and hands them over in batches of the
// request's generation; a batch of an older generation is dropped.

#include "uFrmGameFontBrowser.h"

#include "QNWindowOpenGL.h"

void TfrmGameFontBrowser::CreatePreviewTextureLoader()
{
    // The completed handler is set before start() so the thread has it before any batch arrives.
    mPreviewTextureLoader = std::make_unique<TQNGameFontTextureLoadThread>();
    mPreviewTextureLoader->SetCompletedHandler(
        [this](TQNGameFontTextureLoadThread*, std::shared_ptr<TQNGameFontTextureLoadBatch> ABatch) {
            HandlePreviewTextureLoadCompleted(std::move(ABatch));
        });
    mPreviewTextureLoader->start();
}

void TfrmGameFontBrowser::ShutdownPreviewTextureLoader()
{
    if (mPreviewTextureLoader) {
        // The thread is asked to stop and then waited for, so it has ended before unique_ptr
        // destroys it.
        mPreviewTextureLoader->Shutdown();
        mPreviewTextureLoader->wait();
        mPreviewTextureLoader.reset();
    }
}

void TfrmGameFontBrowser::CancelPreviewTextureLoad()
{
    // Raising the generation makes every batch of an earlier request be dropped when it arrives.
    ++mPreviewTextureGeneration;
    bPreviewTexturesLoading = false;
    mPreviewTexturePendingCount = 0;
    mPreviewTextureCache.clear();
    mFailedPreviewTextureReferences.clear();
    if (mPreviewControl)
        mPreviewControl->ClearResourceCache();
    // An empty request carries the new generation to the loader, so the loader is given nothing
    // left to load.
    if (mPreviewTextureLoader)
        mPreviewTextureLoader->QueueLoad(mRootDirectoryName, mEditPackageNames, {}, true, mAnimTexFrameRate,
                                         mPreviewTextureGeneration);
}

void TfrmGameFontBrowser::HandlePreviewTextureLoadCompleted(std::shared_ptr<TQNGameFontTextureLoadBatch> ABatch)
{
    // A null batch or one from an older generation is ignored: with the generation at 5, a batch
    // of 4 changes nothing.
    if (!ABatch || ABatch->Generation != mPreviewTextureGeneration)
        return;
    for (std::unique_ptr<TQNGameFontTextureCacheItem>& item : ABatch->Results) {
        if (!item)
            continue;
        const QString key = QNNormalizeTextureReference(item->Reference);
        if (!item->ProceduralErrorText.isEmpty())
            WriteLog(QStringLiteral("Warning: procedural preview for %1 is unavailable: %2 A serialized static mipmap "
                                    "is shown instead.")
                         .arg(item->Reference, item->ProceduralErrorText));
        // Results with an empty key are logged but not cached.
        if (key.isEmpty())
            continue;
        // The preview surface drops its texture of the old bitmap before the assignment below
        // frees that bitmap.
        if (const auto old = mPreviewTextureCache.find(key); old != mPreviewTextureCache.end() && mPreviewControl)
            mPreviewControl->Surface().InvalidateTexture(&old->second->Bitmap);
        mPreviewTextureCache[key] = std::move(item);
        // A success removes an earlier failure of the same reference.
        mFailedPreviewTextureReferences.remove(key);
    }
    for (const TQNGameFontTextureLoadError& error : std::as_const(ABatch->Errors)) {
        const QString key = QNNormalizeTextureReference(error.Reference);
        // Errors without a reference are only logged and shown; they are not recorded as failed.
        if (!key.isEmpty())
            mFailedPreviewTextureReferences.insert(key, error.MessageText);
        const QString text = error.Reference.isEmpty()
                                 ? QStringLiteral("Texture loader: ") + error.MessageText
                                 : QStringLiteral("Texture %1: %2").arg(error.Reference, error.MessageText);
        WriteLog(QStringLiteral("Error: Game Font/Texture/Sound Browser resource: ") + text);
        mLastResourceError = text;
    }
    // Once the whole batch is handled, loading has ended, so the pending count is reset and the
    // font information and preview are refreshed.
    bPreviewTexturesLoading = false;
    mPreviewTexturePendingCount = 0;
    UpdateFontInformation();
    InvalidatePreview();
}
