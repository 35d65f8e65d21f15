#pragma once
// What a preview surface asks of whoever serves it textures: decoded texture bitmaps by
// reference (Texture'Package.Group.Name', Package.Name or a bare name), in their normal or
// masked variant, with the facts it needs to draw them.

#include "QNBitmap32.h"

#include <QString>

struct TQNWindowTextureInfo {
    int Width = 0;
    int Height = 0;
    bool bMasked = false;
    bool bTranslucent = false;
    bool bHasAlpha = false;

    bool operator==(const TQNWindowTextureInfo&) const = default;
};

class IQNWindowTextureProvider {
public:
    virtual ~IQNWindowTextureProvider();
    // The normal variant of the texture. The bitmap belongs to the provider: callers draw or
    // copy it, never free it, and it stays valid while the provider lives. False leaves
    // nullptr and an empty info.
    virtual bool TryGetTexture(const QString& ATextureReference, const TQNBitmap32*& Bitmap,
                               TQNWindowTextureInfo& TextureInfo) = 0;
};

class IQNWindowTextureProvider2 {
public:
    virtual ~IQNWindowTextureProvider2();
    // As TryGetTexture, for the normal variant or the masked one (palette index 0 transparent).
    virtual bool TryGetTextureVariant(const QString& ATextureReference, bool bMaskedVariant, const TQNBitmap32*& Bitmap,
                                      TQNWindowTextureInfo& TextureInfo) = 0;
};
