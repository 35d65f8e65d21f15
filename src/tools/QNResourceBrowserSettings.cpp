/*
 * Merges texture display settings into a stored record and builds a store that keeps one record in
 * memory. The store's Get, Set and Save closures all share that record, and Set passes every
 * change through the merge.
 */
#include "QNResourceBrowserSettings.h"

#include <memory>

void QNMergeResourceBrowserTextureSettings(TQNResourceBrowserTextureSettings& Stored,
                                           const TQNResourceBrowserTextureSettings& ANew)
{
    // An index outside its range leaves the stored one unchanged, so an unknown display mode of 9
    // keeps the previous mode.
    if (ANew.DisplayModeIndex >= 0 && ANew.DisplayModeIndex <= QN_MAX_TEXTURE_DISPLAY_MODE)
        Stored.DisplayModeIndex = ANew.DisplayModeIndex;
    if (ANew.BackgroundIndex >= 0 && ANew.BackgroundIndex <= QN_MAX_TEXTURE_BACKGROUND)
        Stored.BackgroundIndex = ANew.BackgroundIndex;
    Stored.bBilinearFiltering = ANew.bBilinearFiltering;
    Stored.bForceMasked = ANew.bForceMasked;
    Stored.CustomBackgroundColor = ANew.CustomBackgroundColor;
}

TQNResourceBrowserSettingsStore TQNResourceBrowserSettingsStore::InMemory()
{
    // The shared pointer lets Get and Set reach the same record, and so do copies of the returned
    // store.
    auto stored = std::make_shared<TQNResourceBrowserTextureSettings>();
    TQNResourceBrowserSettingsStore store;
    store.Get = [stored] { return *stored; };
    store.Set = [stored](const TQNResourceBrowserTextureSettings& ANew) {
        QNMergeResourceBrowserTextureSettings(*stored, ANew);
    };
    store.Save = [] { return true; };
    return store;
}
