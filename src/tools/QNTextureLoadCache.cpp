/*
 * Keeps decoded textures by normalized reference, along with the references that failed, and
 * merges a loader's finished batch into both. Missing narrows a reference list to those still
 * worth requesting. Accept then takes ownership of the batch's textures, reports each bitmap it
 * replaces through a callback, corrects list item sizes, and records errors as failures with log
 * lines. Apart from a later delivery of the same key, only Clear drops a failure.
 */
#include "QNTextureLoadCache.h"

// The returned pointer stays owned by the cache and is valid until Clear, or until Accept replaces
// that key's texture.
TQNGameFontTextureCacheItem* TQNTextureLoadCache::Find(const QString& AKey) const
{
    const auto it = mItems.find(AKey);
    return it == mItems.end() ? nullptr : it->second.get();
}

void TQNTextureLoadCache::Clear()
{
    // Failures are cleared together with the textures, so every reference may be requested again
    // afterwards.
    mItems.clear();
    mFailed.clear();
}

QStringList TQNTextureLoadCache::Missing(const QStringList& AReferences) const
{
    QStringList result;
    for (const QString& reference : AReferences) {
        // Each reference is tested by its key but appended as given, so " Sky " is left out while
        // "sky" is cached. Blank references have an empty key and are never returned.
        const QString key = QNNormalizeTextureReference(reference);
        if (!key.isEmpty() && !IsCached(key) && !IsFailed(key))
            result.append(reference);
    }
    return result;
}

TQNTextureLoadCache::TAcceptResult TQNTextureLoadCache::Accept(TQNGameFontTextureLoadBatch& ABatch,
                                                               QList<TQNGameFontListItem>* AItems,
                                                               const TBitmapFreed& AOnFreed)
{
    TAcceptResult result;
    // The first item of each key, found once per batch rather than once per texture.
    QHash<QString, int> itemIndexByKey;
    // The index is built only when there are list items and textures to match against them.
    if (AItems && !ABatch.Results.empty()) {
        itemIndexByKey.reserve(AItems->size());
        // Walked backwards so that the first item of a key is the one that stays.
        for (int i = int(AItems->size()) - 1; i >= 0; --i)
            itemIndexByKey[QNNormalizeTextureReference((*AItems)[i].Reference)] = i;
    }
    for (std::unique_ptr<TQNGameFontTextureCacheItem>& item : ABatch.Results) {
        if (!item)
            continue;
        if (!item->ProceduralErrorText.isEmpty())
            result.LogLines.append(QStringLiteral("Warning: procedural preview for %1 is unavailable: %2 A serialized "
                                                  "static mipmap is shown instead.")
                                       .arg(item->Reference, item->ProceduralErrorText));
        const QString key = QNNormalizeTextureReference(item->Reference);
        if (key.isEmpty())
            continue; // freed with the batch
        if (AItems) {
            // This is -1 when no list item carries this key; the cache still takes the texture.
            const int index = itemIndexByKey.value(key, -1);
            if (index >= 0) {
                TQNGameFontListItem& listItem = (*AItems)[index];
                // Example: an item listed as 256 x 256 whose texture decodes to 128 x 64 becomes
                // 128 x 64, and bSizeChanged is set.
                if (item->Bitmap.Width() != listItem.Width || item->Bitmap.Height() != listItem.Height) {
                    listItem.Width = item->Bitmap.Width();
                    listItem.Height = item->Bitmap.Height();
                    result.bSizeChanged = true;
                }
            }
        }
        // operator[] creates an empty slot for a new key. An existing slot still holds the older
        // texture, whose bitmap goes to AOnFreed before the move destroys it.
        auto& slot = mItems[key];
        if (slot && AOnFreed)
            AOnFreed(&slot->Bitmap);
        slot = std::move(item);
        mFailed.remove(key);
    }
    // Entries already moved are null; clearing frees the skipped ones that had empty keys and
    // leaves the batch empty.
    ABatch.Results.clear();
    for (const TQNGameFontTextureLoadError& error : std::as_const(ABatch.Errors)) {
        const QString key = QNNormalizeTextureReference(error.Reference);
        if (!key.isEmpty())
            mFailed.insert(key, error.MessageText);
        // An error without a reference is still logged and becomes LastErrorText, but records no
        // failure.
        const QString text = error.Reference.isEmpty()
                                 ? QStringLiteral("Texture loader: ") + error.MessageText
                                 : QStringLiteral("Texture %1: %2").arg(error.Reference, error.MessageText);
        result.LogLines.append(QStringLiteral("Error: Game Font/Texture/Sound Browser resource: ") + text);
        result.LastErrorText = text;
    }
    return result;
}
