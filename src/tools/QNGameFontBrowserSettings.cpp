/*
 * Merges texture display settings into a stored record and builds a store that keeps that record
 * in memory only. In an update, an index outside its range leaves the stored index alone, while
 * both flags and the custom colour always take the new values. The Get and Set callbacks of
 * InMemory share one heap record, so every copy of the store reads and writes the same settings,
 * and Save only reports success.
 */
#include "QNGameFontBrowserSettings.h"

#include <memory>

void QNMergeGameFontBrowserTextureSettings(TQNGameFontBrowserTextureSettings& Stored,
                                           const TQNGameFontBrowserTextureSettings& ANew)
{
    // For example, an index of -1 from a list with no selection keeps the stored index.
    if (ANew.DisplayModeIndex >= 0 && ANew.DisplayModeIndex <= QN_MAX_TEXTURE_DISPLAY_MODE)
        Stored.DisplayModeIndex = ANew.DisplayModeIndex;
    if (ANew.BackgroundIndex >= 0 && ANew.BackgroundIndex <= QN_MAX_TEXTURE_BACKGROUND)
        Stored.BackgroundIndex = ANew.BackgroundIndex;
    Stored.bBilinearFiltering = ANew.bBilinearFiltering;
    Stored.bForceMasked = ANew.bForceMasked;
    Stored.CustomBackgroundColor = ANew.CustomBackgroundColor;
}

TQNGameFontBrowserSettingsStore TQNGameFontBrowserSettingsStore::InMemory()
{
    // Each lambda holds the shared_ptr, which keeps the record alive while any copy of Get or Set
    // exists.
    auto stored = std::make_shared<TQNGameFontBrowserTextureSettings>();
    TQNGameFontBrowserSettingsStore store;
    store.Get = [stored] { return *stored; };
    store.Set = [stored](const TQNGameFontBrowserTextureSettings& ANew) {
        QNMergeGameFontBrowserTextureSettings(*stored, ANew);
    };
    store.Save = [] { return true; };
    return store;
}
