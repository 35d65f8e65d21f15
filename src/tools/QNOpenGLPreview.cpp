/*
 * Draws the resource previews through OpenGL with one shader pair that imitates fixed-function
 * tinting, alpha test and blend modes. A TQNOpenGLPreviewSurface is attached to a current context;
 * each frame then runs BeginFrame, clip pushes and draw calls, and EndFrame. Textures are cached
 * per bitmap identity, size and alpha mode, and text is rasterised with QPainter into cached
 * bitmaps drawn as textures. Bitmaps go from BGRA with premultiplied alpha to straight RGBA before
 * upload. TQNOpenGLPreviewControl hosts a surface in a QOpenGLWidget, attaches it in initializeGL,
 * frees its textures before the context goes and passes each frame to a render callback.
 */
#include "QNOpenGLPreview.h"

#include <QImage>
#include <QLabel>
#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Positions are in logical pixels and are mapped to clip space by the orthographic uProjection set
// in BeginFrame; the texture coordinate passes through unchanged.
const char* const kVertexShader = R"(
attribute highp vec2 aPosition;
attribute highp vec2 aTexCoord;
uniform highp mat4 uProjection;
varying highp vec2 vTexCoord;
void main()
{
    vTexCoord = aTexCoord;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The fixed-function GL_MODULATE and alpha test, as one shader.
const char* const kFragmentShader = R"(
uniform sampler2D uTexture;
uniform lowp vec4 uColor;
uniform bool uTextured;
uniform bool uAlphaTest;
varying highp vec2 vTexCoord;
void main()
{
    lowp vec4 colour = uColor;
    if (uTextured)
        colour *= texture2D(uTexture, vTexCoord);
    if (uAlphaTest && colour.a <= 0.5)
        discard;
    gl_FragColor = colour;
}
)";

// Un-premultiplied channel c at alpha a (1..254): min(255, (c x 255 + a div 2) div a).
struct TUnpremultiplyTable {
    // Row a holds the 256 results for alpha a. Row 0 stays zero and is never read, since alpha 0
    // is handled apart. For a = 128 and c = 64: (16320 + 64) / 128 = 128.
    std::array<std::uint8_t, 256 * 256> Values{};
    TUnpremultiplyTable()
    {
        for (unsigned a = 1; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c)
                Values[a * 256 + c] = std::uint8_t(std::min(255u, (c * 255 + a / 2) / a));
    }
};

const TUnpremultiplyTable& UnpremultiplyTable()
{
    // Built once on first use and shared by every conversion.
    static const TUnpremultiplyTable table;
    return table;
}

} // namespace

TQNClipRect QNIntersectClipRect(const TQNClipRect& A, const TQNClipRect& B)
{
    // Disjoint rectangles give an empty one rather than a negative size. Intersecting 0..10 with
    // 20..30 gives Left 20 and Right min 10, raised to 20, so the width is 0.
    TQNClipRect result{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                       std::min(A.Bottom, B.Bottom)};
    result.Right = std::max(result.Right, result.Left);
    result.Bottom = std::max(result.Bottom, result.Top);
    return result;
}

namespace {

// Pixels per block; a count not divisible by it ends with single-pixel blocks.
constexpr std::size_t kUploadBlock = 64;

// Pixel by pixel, for a block that mixes alpha values.
void ConvertMixedPixels(const std::uint8_t* Pixel, std::size_t Count, std::uint8_t* Target)
{
    const std::uint8_t* table = UnpremultiplyTable().Values.data();
    for (std::size_t k = 0; k < Count; ++k, Pixel += 4, Target += 4) {
        const std::uint8_t a = Pixel[3];
        // Opaque pixels only swap red and blue, and transparent ones become all zero; the others
        // are un-premultiplied through the table row of their alpha.
        if (a == 255) {
            Target[0] = Pixel[2];
            Target[1] = Pixel[1];
            Target[2] = Pixel[0];
            Target[3] = 255;
        } else if (a == 0) {
            std::memset(Target, 0, 4);
        } else {
            const std::uint8_t* row = table + unsigned(a) * 256;
            Target[0] = row[Pixel[2]];
            Target[1] = row[Pixel[1]];
            Target[2] = row[Pixel[0]];
            Target[3] = a;
        }
    }
}

// One block of N pixels (a constant, so that the loops vectorise).
template <std::size_t N>
void ConvertBlock(const std::uint8_t* Source, bool bSourceHasAlpha, std::uint8_t* Target)
{
    std::uint32_t words[N];
    std::memcpy(words, Source, N * 4);
    // allAlpha keeps only the alpha bits set in every word, so it stays 0xFF000000 only when every
    // pixel is opaque. anyAlpha's top byte is zero only when every pixel is transparent.
    std::uint32_t allAlpha = 0xFF000000u;
    std::uint32_t anyAlpha = 0;
    for (std::size_t k = 0; k < N; ++k) {
        allAlpha &= words[k];
        anyAlpha |= words[k];
    }
    // Without source alpha, the alpha byte is ignored and forced opaque.
    if (!bSourceHasAlpha || allAlpha == 0xFF000000u) {
        for (std::size_t k = 0; k < N; ++k) {
            const std::uint32_t p = words[k]; // bytes B, G, R, A
            // Green stays in place, blue moves to the third byte and red to the first, giving
            // bytes R, G, B, A with A set to 255.
            words[k] = (p & 0x0000FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu) | 0xFF000000u;
        }
        std::memcpy(Target, words, N * 4);
    } else if ((anyAlpha & 0xFF000000u) == 0) {
        // A wholly transparent block becomes zeros, whatever its colour bytes held.
        std::memset(Target, 0, N * 4);
    } else {
        ConvertMixedPixels(Source, N, Target);
    }
}

} // namespace

void QNConvertBitmapForUpload(const TQNBitmap32& ABitmap, bool bSourceHasAlpha, std::uint8_t* RGBA)
{
    // Blocks that are wholly opaque (the common case) or wholly transparent are converted by
    // word operations; a block that mixes alpha values goes pixel by pixel.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the word operations read pixels as 0xAARRGGBB");
    // Width x Height pixels at four bytes each, in the source and in RGBA, which must hold that
    // many. For example, 100 pixels run as one block of 64, then 36 single ones.
    const std::size_t count = std::size_t(ABitmap.Width()) * std::size_t(ABitmap.Height());
    const std::uint8_t* source = ABitmap.Bits();
    std::size_t start = 0;
    for (; start + kUploadBlock <= count; start += kUploadBlock)
        ConvertBlock<kUploadBlock>(source + start * 4, bSourceHasAlpha, RGBA + start * 4);
    for (; start < count; ++start)
        ConvertBlock<1>(source + start * 4, bSourceHasAlpha, RGBA + start * 4);
}

QString QNOpenGLPreviewTextureKey(const void* AIdentity, int AWidth, int AHeight, bool bSourceHasAlpha)
{
    // The address as fixed-width hex (16 digits with 8-byte pointers), then the size, then A or O
    // for the alpha mode. One bitmap can therefore hold two textures, and a resized bitmap at the
    // same address gets a new key.
    const quintptr identity = reinterpret_cast<quintptr>(AIdentity);
    return QStringLiteral("%1|%2x%3|%4")
        .arg(identity, int(sizeof(quintptr) * 2), 16, QLatin1Char('0'))
        .arg(AWidth)
        .arg(AHeight)
        .arg(bSourceHasAlpha ? QLatin1Char('A') : QLatin1Char('O'));
}

// ---------------------------------------------------------------------------------------------

TQNOpenGLPreviewSurface::TQNOpenGLPreviewSurface() = default;

TQNOpenGLPreviewSurface::~TQNOpenGLPreviewSurface()
{
    Detach();
}

bool TQNOpenGLPreviewSurface::Attach(QOpenGLContext* AContext, std::function<bool()> AMakeCurrent,
                                     std::function<void()> ADoneCurrent)
{
    // Attaching again first frees everything of the previous attachment.
    Detach();
    mLastError.clear();
    // The context must already be current, because the functions and the shader are set up in it
    // now.
    if (!AContext || QOpenGLContext::currentContext() != AContext) {
        mLastError = QStringLiteral("OpenGL preview context is not available.");
        return false;
    }
    initializeOpenGLFunctions();
    auto program = std::make_unique<QOpenGLShaderProgram>();
    // The comma operator binds both attribute locations before the link, so slots 0 and 1 match
    // the arrays DrawQuad enables.
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) ||
        (program->bindAttributeLocation("aPosition", 0), program->bindAttributeLocation("aTexCoord", 1),
         !program->link())) {
        // On failure nothing is kept and mContext stays null, so BeginFrame refuses and the
        // control shows this message.
        mLastError = QStringLiteral("OpenGL preview shader failed: ") + program->log().trimmed();
        return false;
    }
    mProgram = std::move(program);
    mContext = AContext;
    mMakeCurrent = std::move(AMakeCurrent);
    mDoneCurrent = std::move(ADoneCurrent);
    // The converted pixel rows are tightly packed, and depth, culling and dithering stay off for
    // flat 2D drawing.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    return true;
}

void TQNOpenGLPreviewSurface::Detach()
{
    // GL names can be deleted only with the context current; WithContext makes it current when it
    // can.
    if (mContext) {
        WithContext([this] {
            for (const TQNOpenGLPreviewTexture& texture : std::as_const(mTextureCache))
                if (texture.ID != 0)
                    glDeleteTextures(1, &texture.ID);
            mProgram.reset();
        });
    }
    mTextureCache.clear();
    mTextBitmapCache.clear();
    (void)mProgram.release(); // no context to delete its GL objects in: they go with the context
    mContext = nullptr;
    mMakeCurrent = nullptr;
    mDoneCurrent = nullptr;
    mWidth = mHeight = 0;
    mClipStack.clear();
    mCurrentClipRect = {};
}

bool TQNOpenGLPreviewSurface::WithContext(const std::function<void()>& Body)
{
    // Body runs only when the context is current or can be made so. The context is released
    // afterwards only if this call made it current, so a caller already inside a frame keeps it.
    if (!mContext)
        return false;
    bool bMadeCurrent = false;
    if (QOpenGLContext::currentContext() != mContext) {
        if (!mMakeCurrent || !mMakeCurrent())
            return false;
        bMadeCurrent = true;
    }
    Body();
    if (bMadeCurrent && mDoneCurrent)
        mDoneCurrent();
    return true;
}

bool TQNOpenGLPreviewSurface::BeginFrame(int AWidth, int AHeight, qreal ADevicePixelRatio)
{
    // A frame starts only in the attached, already current context; a size below 1 gives no frame.
    if (AWidth < 1 || AHeight < 1 || !mContext || QOpenGLContext::currentContext() != mContext)
        return false;
    mWidth = AWidth;
    mHeight = AHeight;
    mScale = ADevicePixelRatio > 0 ? ADevicePixelRatio : 1;
    // The viewport is in device pixels and the projection in logical ones. For example, 400 x 300
    // at ratio 1.5 gives a 600 x 450 viewport, while coordinates still run 0..400 and 0..300 with
    // y downward.
    glViewport(0, 0, int(AWidth * mScale), int(AHeight * mScale));
    QMatrix4x4 projection;
    projection.ortho(0, float(AWidth), float(AHeight), 0, -1, 1);
    mProgram->bind();
    mProgram->setUniformValue("uProjection", projection);
    mProgram->setUniformValue("uTexture", 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    bAlphaTest = false;
    glEnable(GL_SCISSOR_TEST);
    // Clips left over from a previous frame are dropped; the frame starts clipped to its full area
    // and cleared to black.
    mClipStack.clear();
    mCurrentClipRect = {0, 0, AWidth, AHeight};
    ApplyClip();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void TQNOpenGLPreviewSurface::EndFrame()
{
    if (!mContext)
        return;
    // Scissor and blend are switched off, so later painting in the same context is neither clipped
    // nor blended.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    if (mProgram)
        mProgram->release();
    glFlush();
}

void TQNOpenGLPreviewSurface::ClearTextureCache()
{
    // The GL names are freed only if the context can be made current; the cache is emptied either
    // way.
    WithContext([this] {
        for (const TQNOpenGLPreviewTexture& texture : std::as_const(mTextureCache))
            if (texture.ID != 0)
                glDeleteTextures(1, &texture.ID);
    });
    mTextureCache.clear();
}

void TQNOpenGLPreviewSurface::ClearTextCache()
{
    mTextBitmapCache.clear();
}

void TQNOpenGLPreviewSurface::InvalidateTexture(const TQNBitmap32* ABitmap)
{
    if (!ABitmap || ABitmap->Width() <= 0 || ABitmap->Height() <= 0 || !mContext)
        return;
    WithContext([&] {
        // Both alpha modes may hold a texture of the same bitmap, so both keys are checked.
        for (const bool bAlpha : {false, true}) {
            const QString key = QNOpenGLPreviewTextureKey(*ABitmap, bAlpha);
            const auto found = mTextureCache.find(key);
            if (found == mTextureCache.end())
                continue;
            // At the same size, the new pixels go into the existing texture. Otherwise the texture
            // is deleted and dropped, and the next DrawTexture makes a new one.
            if (found->ID != 0 && found->Width == ABitmap->Width() && found->Height == ABitmap->Height()) {
                glBindTexture(GL_TEXTURE_2D, found->ID);
                Upload(*ABitmap, bAlpha, true);
            } else {
                if (found->ID != 0)
                    glDeleteTextures(1, &found->ID);
                mTextureCache.erase(found);
            }
        }
    });
}

void TQNOpenGLPreviewSurface::Upload(const TQNBitmap32& ABitmap, bool bSourceHasAlpha, bool bReplace)
{
    // The conversion buffer is reused across uploads and sized to Width x Height x 4 bytes.
    mUploadBuffer.resize(std::size_t(ABitmap.Width()) * std::size_t(ABitmap.Height()) * 4);
    QNConvertBitmapForUpload(ABitmap, bSourceHasAlpha, mUploadBuffer.data());
    // Replace writes into the bound texture's storage, which must already have this size;
    // otherwise storage is allocated together with the data.
    if (bReplace)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, ABitmap.Width(), ABitmap.Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        mUploadBuffer.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, ABitmap.Width(), ABitmap.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     mUploadBuffer.data());
}

TQNOpenGLPreviewTexture* TQNOpenGLPreviewSurface::GetOrCreateTexture(const TQNBitmap32* ABitmap, bool bSourceHasAlpha)
{
    if (!ABitmap || ABitmap->Width() <= 0 || ABitmap->Height() <= 0)
        return nullptr;
    const QString key = QNOpenGLPreviewTextureKey(*ABitmap, bSourceHasAlpha);
    const auto found = mTextureCache.find(key);
    // The returned pointer points into the cache and stays valid until its next insert or erase.
    if (found != mTextureCache.end())
        return &found.value();
    TQNOpenGLPreviewTexture texture;
    glGenTextures(1, &texture.ID);
    // A zero name means failure: the error is kept and nothing is drawn.
    if (texture.ID == 0) {
        mLastError = QStringLiteral("glGenTextures() returned zero.");
        return nullptr;
    }
    texture.Width = ABitmap->Width();
    texture.Height = ABitmap->Height();
    glBindTexture(GL_TEXTURE_2D, texture.ID);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Nearest filtering is the default; DrawTexture sets the filter again for each draw.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // If the upload throws, the new name is freed before the exception goes on, so the cache never
    // holds a texture without pixels.
    try {
        Upload(*ABitmap, bSourceHasAlpha, false);
    } catch (...) {
        glDeleteTextures(1, &texture.ID);
        throw;
    }
    return &mTextureCache.insert(key, texture).value();
}

void TQNOpenGLPreviewSurface::ApplyClip()
{
    // GL's scissor counts y from the bottom. With height 300 and scale 1, a clip from top 10 to
    // bottom 50 becomes y = 250, height 40.
    const TQNClipRect clip = QNIntersectClipRect(mCurrentClipRect, {0, 0, mWidth, mHeight});
    if (clip.IsEmpty()) {
        // An empty clip gets a zero-size scissor, which lets nothing through.
        glScissor(0, 0, 0, 0);
        return;
    }
    glScissor(int(clip.Left * mScale), int((mHeight - clip.Bottom) * mScale), int((clip.Right - clip.Left) * mScale),
              int((clip.Bottom - clip.Top) * mScale));
}

void TQNOpenGLPreviewSurface::PushClip(const QRect& ARect)
{
    // The previous clip is saved and the new one intersected with it, so nested clips can only
    // narrow.
    mClipStack.push_back(mCurrentClipRect);
    mCurrentClipRect = QNIntersectClipRect(mCurrentClipRect, TQNClipRect::FromRect(ARect));
    ApplyClip();
}

void TQNOpenGLPreviewSurface::PopClip()
{
    // A pop without a matching push leaves the clip unchanged.
    if (mClipStack.empty())
        return;
    mCurrentClipRect = mClipStack.back();
    mClipStack.pop_back();
    ApplyClip();
}

void TQNOpenGLPreviewSurface::ApplyBlend(TQNOpenGLPreviewBlendMode AMode, bool bHasAlpha)
{
    // Each draw starts from no blend and no alpha test, so a mode never inherits state from the
    // previous draw.
    glDisable(GL_BLEND);
    bAlphaTest = false;
    const auto blend = [this](GLenum Source, GLenum Destination) {
        glEnable(GL_BLEND);
        glBlendFunc(Source, Destination);
    };
    switch (AMode) {
    case wgbmNormal:
        // Normal mode blends only when the source has alpha; opaque sources overwrite.
        if (bHasAlpha)
            blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case wgbmAlpha:
        blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case wgbmMasked:
        // The alpha test makes the shader discard fragments of alpha 0.5 or less.
        bAlphaTest = true;
        break;
    case wgbmMaskedTranslucent:
        bAlphaTest = true;
        blend(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        break;
    case wgbmMaskedModulated:
        bAlphaTest = true;
        blend(GL_DST_COLOR, GL_SRC_COLOR);
        break;
    case wgbmTranslucent:
        blend(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        break;
    // With destination-colour and source-colour factors, the result per channel is 2 x source x
    // destination.
    case wgbmModulated:
        blend(GL_DST_COLOR, GL_SRC_COLOR);
        break;
    }
}

void TQNOpenGLPreviewSurface::DrawQuad(const QRect& ADest, const QColor& AColor, int AAlpha, bool bTextured, float U0,
                                       float V0, float U1, float V1)
{
    const float left = float(ADest.left());
    const float top = float(ADest.top());
    const float right = left + float(ADest.width());
    const float bottom = top + float(ADest.height());
    // The corners go in fan order top-left, top-right, bottom-right, bottom-left, covering width x
    // height from the rectangle's top-left.
    const GLfloat positions[] = {left, top, right, top, right, bottom, left, bottom};
    const GLfloat coordinates[] = {U0, V0, U1, V0, U1, V1, U0, V1};
    // AAlpha is clamped to 0..255 and scaled to 0..1. The shader multiplies this colour with the
    // texture, so the colour acts as a tint.
    mProgram->setUniformValue("uColor", float(AColor.redF()), float(AColor.greenF()), float(AColor.blueF()),
                              float(std::clamp(AAlpha, 0, 255)) / 255.0f);
    mProgram->setUniformValue("uTextured", bTextured);
    mProgram->setUniformValue("uAlphaTest", bAlphaTest);
    // No buffer is bound, so the attribute arrays are read from these stack arrays during
    // glDrawArrays.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    mProgram->enableAttributeArray(0);
    mProgram->enableAttributeArray(1);
    mProgram->setAttributeArray(0, GL_FLOAT, positions, 2);
    mProgram->setAttributeArray(1, GL_FLOAT, coordinates, 2);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    mProgram->disableAttributeArray(0);
    mProgram->disableAttributeArray(1);
}

void TQNOpenGLPreviewSurface::DrawSolid(const QRect& ADest, const QColor& AFill, int AAlpha,
                                        TQNOpenGLPreviewBlendMode AMode)
{
    if (!mProgram || ADest.width() <= 0 || ADest.height() <= 0)
        return;
    // In normal mode a solid colour blends only when AAlpha is below 255.
    ApplyBlend(AMode, AAlpha < 255);
    DrawQuad(ADest, AFill, AAlpha, false, 0, 0, 0, 0);
}

void TQNOpenGLPreviewSurface::DrawTexture(const TQNBitmap32* ABitmap, const QRect& ADest, const QRect& ASource,
                                          const QColor& ATint, int AAlpha, bool bSourceHasAlpha, bool bSmoothing,
                                          TQNOpenGLPreviewBlendMode AMode)
{
    if (!mProgram || !ABitmap || ADest.width() <= 0 || ADest.height() <= 0 || ASource.width() <= 0 ||
        ASource.height() <= 0)
        return;
    TQNOpenGLPreviewTexture* texture = GetOrCreateTexture(ABitmap, bSourceHasAlpha);
    if (!texture)
        return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->ID);
    const GLint filter = bSmoothing ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    ApplyBlend(AMode, bSourceHasAlpha);
    const float width = float(texture->Width);
    const float height = float(texture->Height);
    // Texture coordinates are the source rectangle over the texture size: source x 16, width 16 on
    // a 64-wide texture gives U from 0.25 to 0.5.
    DrawQuad(ADest, ATint, AAlpha, true, float(ASource.left()) / width, float(ASource.top()) / height,
             float(ASource.left() + ASource.width()) / width, float(ASource.top() + ASource.height()) / height);
}

void TQNOpenGLPreviewSurface::DrawChecker(const QRect& ADest, int ATileSize)
{
    if (!mProgram || ADest.width() <= 0 || ADest.height() <= 0)
        return;
    // Tiles are at least 2 pixels; edge tiles are trimmed to ADest, and the colours alternate with
    // the parity of row + column.
    const int tile = std::max(ATileSize, 2);
    ApplyBlend(wgbmNormal, false);
    const QColor light(232, 232, 232);
    const QColor dark(216, 216, 216);
    for (int row = 0, y = ADest.top(); y < ADest.top() + ADest.height(); ++row, y += tile)
        for (int column = 0, x = ADest.left(); x < ADest.left() + ADest.width(); ++column, x += tile) {
            const QRect cell = QRect(x, y, tile, tile).intersected(ADest);
            DrawQuad(cell, (row + column) % 2 == 0 ? light : dark, 255, false, 0, 0, 0, 0);
        }
}

void TQNOpenGLPreviewSurface::DrawRectangle(const QRect& ADest, const QColor& ALine, int ALineWidth)
{
    // Four bands of width w run along the inside of ADest. For (10, 10, 20 x 20) and w 2, the top
    // band covers rows 10 and 11 and the bottom band rows 28 and 29.
    const int w = std::max(ALineWidth, 1);
    const int left = ADest.left();
    const int top = ADest.top();
    const int right = left + ADest.width();
    const int bottom = top + ADest.height();
    DrawSolid(QRect(QPoint(left, top), QPoint(right - 1, top + w - 1)), ALine, 255, wgbmAlpha);
    DrawSolid(QRect(QPoint(left, bottom - w), QPoint(right - 1, bottom - 1)), ALine, 255, wgbmAlpha);
    DrawSolid(QRect(QPoint(left, top), QPoint(left + w - 1, bottom - 1)), ALine, 255, wgbmAlpha);
    DrawSolid(QRect(QPoint(right - w, top), QPoint(right - 1, bottom - 1)), ALine, 255, wgbmAlpha);
}

void TQNOpenGLPreviewSurface::DrawSystemText(const QString& AText, const QRect& ADest, const QFont& AFont,
                                             const QColor& AColor, int AAlpha, int AFlags)
{
    if (AText.isEmpty() || ADest.width() <= 0 || ADest.height() <= 0)
        return;
    QString style;
    if (AFont.bold())
        style += u'B';
    if (AFont.italic())
        style += u'I';
    if (AFont.underline())
        style += u'U';
    if (AFont.strikeOut())
        style += u'S';
    // The key holds everything that changes the pixels: text, size, family, font size, style
    // letters, and flags as 8 hex digits. The font size is the pixel size, or minus 100 x points,
    // so the two forms cannot collide.
    const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6|%7")
                            .arg(AText)
                            .arg(ADest.width())
                            .arg(ADest.height())
                            .arg(AFont.family())
                            .arg(AFont.pixelSize() > 0 ? AFont.pixelSize() : -int(AFont.pointSizeF() * 100))
                            .arg(style)
                            .arg(uint(AFlags), 8, 16, QLatin1Char('0'));
    // operator[] inserts an empty entry on a miss, which is filled below; entries stay until
    // ClearTextCache.
    std::shared_ptr<TQNBitmap32>& bitmap = mTextBitmapCache[key];
    if (!bitmap) {
        QImage image(ADest.size(), QImage::Format_ARGB32_Premultiplied);
        // White is drawn on black, so each channel holds the glyph coverage.
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            painter.setFont(AFont);
            painter.setPen(Qt::white);
            painter.drawText(QRect(QPoint(0, 0), ADest.size()), AFlags, AText);
        }
        // White text whose alpha is the coverage: every byte the pixel's largest channel.
        bitmap = std::make_shared<TQNBitmap32>(ADest.width(), ADest.height());
        for (int y = 0; y < image.height(); ++y) {
            const std::uint8_t* source = image.constScanLine(y);
            std::uint8_t* target = bitmap->ScanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                // Setting every byte to the coverage gives premultiplied white, which the upload
                // turns back into white. For example, coverage 100 gives (25500 + 50) / 100 = 255,
                // with alpha 100.
                const std::uint8_t coverage = std::max({source[4 * x], source[4 * x + 1], source[4 * x + 2]});
                std::memset(target + 4 * x, coverage, 4);
            }
        }
    }
    // Drawn as an alpha-blended, smoothed texture whose white is tinted by AColor. The cached
    // bitmap's address does not change, so its texture key stays the same.
    DrawTexture(bitmap.get(), ADest, QRect(QPoint(0, 0), ADest.size()), AColor, AAlpha, true, true, wgbmAlpha);
}

// ---------------------------------------------------------------------------------------------

TQNOpenGLPreviewControl::TQNOpenGLPreviewControl(QWidget* AParent) : QOpenGLWidget(AParent)
{
    // The control takes no focus and starts at 640 x 480.
    setFocusPolicy(Qt::NoFocus);
    resize(640, 480);
}

TQNOpenGLPreviewControl::~TQNOpenGLPreviewControl()
{
    // Textures are freed while the control is still whole. The disconnect keeps the context's
    // destruction signal from calling Release on this half-destroyed object.
    Release();
    // ~QOpenGLWidget destroys the context when this control is only a QOpenGLWidget.
    if (QOpenGLContext* glContext = context())
        disconnect(glContext, &QOpenGLContext::aboutToBeDestroyed, this, &TQNOpenGLPreviewControl::Release);
}

void TQNOpenGLPreviewControl::Release()
{
    // GL deletions need the widget's context to be current.
    if (mSurface.IsAttached()) {
        makeCurrent();
        mSurface.Detach();
        doneCurrent();
    }
}

void TQNOpenGLPreviewControl::initializeGL()
{
    // Attach's result is not checked: on failure the surface stays detached, and paintGL shows
    // LastError.
    mSurface.Attach(
        context(),
        [this] {
            // The make-current callback fails when the widget has no context.
            if (!context())
                return false;
            makeCurrent();
            return true;
        },
        [this] { doneCurrent(); });
    // The context goes with the widget's window: free its textures before.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TQNOpenGLPreviewControl::Release,
            Qt::UniqueConnection);
}

void TQNOpenGLPreviewControl::resizeGL(int, int)
{
    // A resize only schedules a repaint; BeginFrame reads the new size.
    update();
}

void TQNOpenGLPreviewControl::paintGL()
{
    if (mSurface.BeginFrame(width(), height(), devicePixelRatioF())) {
        // EndFrame runs on any exit from the callback, including an exception.
        struct TEnd {
            TQNOpenGLPreviewSurface& Surface;
            ~TEnd() { Surface.EndFrame(); }
        } end{mSurface};
        if (mOnRender)
            mOnRender(this, mSurface);
        return;
    }
    // No frame: black with the reason in red.
    QPainter painter(this);
    // The baseline sits one ascent below y 8, so the top of the message is 8 pixels in.
    painter.fillRect(rect(), Qt::black);
    painter.setPen(Qt::red);
    painter.drawText(QPoint(8, 8 + painter.fontMetrics().ascent()), mSurface.LastError());
}

void TQNOpenGLPreviewControl::ClearResourceCache()
{
    // Both caches are emptied, and the repaint rebuilds whatever the next frame needs.
    mSurface.ClearTextureCache();
    mSurface.ClearTextCache();
    update();
}

QLabel* QNCreateOpenGLUnavailableLabel(const QString& AText)
{
    // The label has no parent, so the caller owns it.
    auto* label = new QLabel(AText);
    label->setStyleSheet(QStringLiteral("color: white; background: black;"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setMargin(16);
    return label;
}

bool QNOpenGLPreviewAvailable()
{
    // Probed once per process by creating a context and discarding it; later calls return the
    // cached answer.
    static const bool bAvailable = [] {
        QOpenGLContext context;
        return context.create();
    }();
    return bAvailable;
}
