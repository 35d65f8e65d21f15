#pragma once
// The browser's side of a texture loader: the decoded textures by cache key, the keys that
// failed with their messages, and the hand-over of a loader's batch into both. A key fails
// until the cache is cleared; a delivered texture removes its key's failure. User-interface
// thread only.

#include "QNGameFontTextureLoadThread.h"
#include "uFrmGameFontBrowser.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>

class TQNTextureLoadCache {
public:
    // Called with a bitmap just before it is freed (a texture delivered again replaces the older
    // one), so whoever uploaded it can forget it first.
    using TBitmapFreed = std::function<void(const TQNBitmap32*)>;

    struct TAcceptResult {
        bool bSizeChanged = false; // an item's Width or Height was corrected to the decoded size
        QStringList LogLines;      // warnings and errors, in order
        QString LastErrorText;     // the batch's last error text; empty without errors
    };

    TQNGameFontTextureCacheItem* Find(const QString& AKey) const;
    bool IsCached(const QString& AKey) const { return Find(AKey) != nullptr; }
    bool IsFailed(const QString& AKey) const { return mFailed.contains(AKey); }
    QString FailureText(const QString& AKey) const { return mFailed.value(AKey); }
    int CachedCount() const { return int(mItems.size()); }
    int FailedCount() const { return int(mFailed.size()); }
    void Clear();

    // The references worth requesting: key not empty, not cached, not failed; in order.
    QStringList Missing(const QStringList& AReferences) const;

    // Takes the batch's textures (correcting the size of the first item of AItems with the same
    // reference, when AItems is given), then its errors as failures and log lines.
    TAcceptResult Accept(TQNGameFontTextureLoadBatch& ABatch, QList<TQNGameFontListItem>* AItems,
                         const TBitmapFreed& AOnFreed = {});

private:
    std::unordered_map<QString, std::unique_ptr<TQNGameFontTextureCacheItem>> mItems;
    QHash<QString, QString> mFailed;
};
