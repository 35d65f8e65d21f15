#pragma once
// The resource browser's preview surface: 2D drawing in widget pixels through OpenGL (solid
// fills, textured quads from TQNBitmap32 images, text rendered by QPainter, a clip stack and
// seven blend modes), with caches for uploaded textures and rendered text. It draws through
// QOpenGLFunctions with one small shader (texture x colour, an alpha test at 0.5), so any
// OpenGL 2 or ES 2 context serves. TQNOpenGLPreviewControl is the widget that owns a surface and
// calls OnRender between the start and the end of each frame.
//
// User-interface thread only. A texture is keyed by the bitmap's identity, its size and its
// variant: whoever changes a bitmap's pixels calls InvalidateTexture, and whoever frees bitmaps
// that were drawn clears the texture cache before a new bitmap could take the same address.

#include "QNBitmap32.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QOpenGLContext;
class QOpenGLShaderProgram;

enum TQNOpenGLPreviewBlendMode {
    wgbmNormal,
    wgbmAlpha,
    wgbmMasked,
    wgbmMaskedTranslucent,
    wgbmMaskedModulated,
    wgbmTranslucent,
    wgbmModulated
};

struct TQNOpenGLPreviewTexture {
    GLuint ID = 0;
    int Width = 0;
    int Height = 0;
};

// A rectangle by its edges, right and bottom exclusive (what the clip stack works in).
struct TQNClipRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    static TQNClipRect FromRect(const QRect& ARect)
    {
        return {ARect.left(), ARect.top(), ARect.left() + ARect.width(), ARect.top() + ARect.height()};
    }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TQNClipRect&) const = default;
};

// Larger left and top, smaller right and bottom; an empty result keeps a valid shape (right
// raised to left, bottom to top).
TQNClipRect QNIntersectClipRect(const TQNClipRect& A, const TQNClipRect& B);

// A premultiplied B, G, R, A bitmap as the tightly packed R, G, B, A bytes OpenGL takes, top row
// first: colours un-premultiplied with rounding (min(255, (c x 255 + a div 2) div a)), alpha 0
// black, and every alpha 255 without bSourceHasAlpha. RGBA holds Width x Height x 4 bytes.
void QNConvertBitmapForUpload(const TQNBitmap32& ABitmap, bool bSourceHasAlpha, std::uint8_t* RGBA);

// The texture cache key: the bitmap's identity in full width, its size and its variant.
QString QNOpenGLPreviewTextureKey(const void* AIdentity, int AWidth, int AHeight, bool bSourceHasAlpha);
inline QString QNOpenGLPreviewTextureKey(const TQNBitmap32& ABitmap, bool bSourceHasAlpha)
{
    return QNOpenGLPreviewTextureKey(&ABitmap, ABitmap.Width(), ABitmap.Height(), bSourceHasAlpha);
}

class TQNOpenGLPreviewSurface : protected QOpenGLFunctions {
public:
    TQNOpenGLPreviewSurface();
    ~TQNOpenGLPreviewSurface();

    TQNOpenGLPreviewSurface(const TQNOpenGLPreviewSurface&) = delete;
    TQNOpenGLPreviewSurface& operator=(const TQNOpenGLPreviewSurface&) = delete;

    // Binds the surface to a context that is current now; MakeCurrent and DoneCurrent let the
    // cache operations reach it between frames. False with LastError when the shader fails.
    bool Attach(QOpenGLContext* AContext, std::function<bool()> AMakeCurrent, std::function<void()> ADoneCurrent);
    // Deletes the cached textures (when the context can be made current) and empties the caches.
    void Detach();
    bool IsAttached() const { return mContext != nullptr; }

    // The frame in widget pixels; ADevicePixelRatio scales it to the framebuffer.
    bool BeginFrame(int AWidth, int AHeight, qreal ADevicePixelRatio = 1);
    void EndFrame();

    void ClearTextureCache();
    void InvalidateTexture(const TQNBitmap32* ABitmap);
    void ClearTextCache();
    int TextureCacheCount() const { return int(mTextureCache.size()); }
    int TextCacheCount() const { return int(mTextBitmapCache.size()); }

    void PushClip(const QRect& ARect);
    void PopClip();
    TQNClipRect CurrentClipRect() const { return mCurrentClipRect; }

    void DrawSolid(const QRect& ADest, const QColor& AFill, int AAlpha, TQNOpenGLPreviewBlendMode AMode);
    void DrawTexture(const TQNBitmap32* ABitmap, const QRect& ADest, const QRect& ASource, const QColor& ATint,
                     int AAlpha, bool bSourceHasAlpha, bool bSmoothing, TQNOpenGLPreviewBlendMode AMode);
    void DrawChecker(const QRect& ADest, int ATileSize);
    void DrawRectangle(const QRect& ADest, const QColor& ALine, int ALineWidth);
    // AFlags: Qt::AlignmentFlag and Qt::TextFlag values as QPainter::drawText takes them.
    void DrawSystemText(const QString& AText, const QRect& ADest, const QFont& AFont, const QColor& AColor, int AAlpha,
                        int AFlags);

    const QString& LastError() const { return mLastError; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

private:
    // Runs Body with the context current (made current only when another one is), and false
    // when it could not be.
    bool WithContext(const std::function<void()>& Body);
    TQNOpenGLPreviewTexture* GetOrCreateTexture(const TQNBitmap32* ABitmap, bool bSourceHasAlpha);
    void Upload(const TQNBitmap32& ABitmap, bool bSourceHasAlpha, bool bReplace);
    void ApplyClip();
    void ApplyBlend(TQNOpenGLPreviewBlendMode AMode, bool bHasAlpha);
    void DrawQuad(const QRect& ADest, const QColor& AColor, int AAlpha, bool bTextured, float U0, float V0, float U1,
                  float V1);

    QOpenGLContext* mContext = nullptr;
    std::function<bool()> mMakeCurrent;
    std::function<void()> mDoneCurrent;
    std::unique_ptr<QOpenGLShaderProgram> mProgram;
    int mWidth = 0;
    int mHeight = 0;
    qreal mScale = 1;
    QHash<QString, TQNOpenGLPreviewTexture> mTextureCache;
    QHash<QString, std::shared_ptr<TQNBitmap32>> mTextBitmapCache;
    std::vector<TQNClipRect> mClipStack;
    TQNClipRect mCurrentClipRect;
    bool bAlphaTest = false;
    QString mLastError;
    std::vector<std::uint8_t> mUploadBuffer;
};

class TQNOpenGLPreviewControl : public QOpenGLWidget {
    Q_OBJECT

public:
    using TQNOpenGLPreviewRenderEvent =
        std::function<void(TQNOpenGLPreviewControl* Sender, TQNOpenGLPreviewSurface& ASurface)>;

    explicit TQNOpenGLPreviewControl(QWidget* AParent = nullptr);
    ~TQNOpenGLPreviewControl() override;

    TQNOpenGLPreviewSurface& Surface() { return mSurface; }
    void SetOnRender(TQNOpenGLPreviewRenderEvent AHandler) { mOnRender = std::move(AHandler); }
    // Clears both caches and repaints.
    void ClearResourceCache();

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int AWidth, int AHeight) override;

private:
    void Release();

    TQNOpenGLPreviewSurface mSurface;
    TQNOpenGLPreviewRenderEvent mOnRender;
};

// Whether this platform gives OpenGL contexts (the offscreen platform and a display without
// OpenGL do not); a preview control must not be created without them. Asked once.
bool QNOpenGLPreviewAvailable();
// The message shown in a preview control's place where OpenGL is unavailable: white, word-wrapped
// text on black.
QLabel* QNCreateOpenGLUnavailableLabel(const QString& AText);
