#pragma once
// A 32-bit image in memory: each pixel the bytes B, G, R, A with the colour premultiplied by
// alpha, rows top to bottom without padding. That is the layout of
// QImage::Format_ARGB32_Premultiplied on a little-endian machine, so a view can wrap Bits()
// in a QImage without copying. Pure data: no Qt GUI here, usable on any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// An allocator whose value-less construction leaves the bytes as they are, so a bitmap that a
// decoder is about to overwrite whole is not zero-filled first.
template <typename T>
struct TQNDefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = TQNDefaultInitAllocator<U>;
    };
    TQNDefaultInitAllocator() = default;
    template <typename U>
    TQNDefaultInitAllocator(const TQNDefaultInitAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* P) noexcept
    {
        ::new (static_cast<void*>(P)) U;
    }
    template <typename U, typename... TArgs>
    void construct(U* P, TArgs&&... Args)
    {
        ::new (static_cast<void*>(P)) U(std::forward<TArgs>(Args)...);
    }
};

class TQNBitmap32 {
public:
    TQNBitmap32() = default;
    // Width x Height pixels of transparent black; an empty bitmap when either is 0 or less.
    TQNBitmap32(int AWidth, int AHeight) { SetSize(AWidth, AHeight); }

    // Resizes to Width x Height pixels of transparent black (0 or less gives an empty bitmap).
    // Raises std::bad_alloc when the memory cannot be had.
    void SetSize(int AWidth, int AHeight);
    // As SetSize, but the pixels are left undefined: for a caller that writes every one of them.
    void SetSizeForOverwrite(int AWidth, int AHeight);
    void Clear() { SetSize(0, 0); }

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    bool IsEmpty() const { return mWidth == 0; }
    std::ptrdiff_t BytesPerLine() const { return std::ptrdiff_t(mWidth) * 4; }
    std::size_t ByteCount() const { return mBytes.size(); }

    std::uint8_t* Bits() { return mBytes.data(); }
    const std::uint8_t* Bits() const { return mBytes.data(); }
    std::uint8_t* ScanLine(int Y) { return mBytes.data() + Y * BytesPerLine(); }
    const std::uint8_t* ScanLine(int Y) const { return mBytes.data() + Y * BytesPerLine(); }

    // The pixel as a little-endian word 0xAARRGGBB (premultiplied), 0 outside the bitmap.
    std::uint32_t Pixel(int X, int Y) const;
    // Stores the colour premultiplied by A; coordinates outside the bitmap are ignored.
    void SetPixel(int X, int Y, std::uint8_t R, std::uint8_t G, std::uint8_t B, std::uint8_t A);

    bool operator==(const TQNBitmap32&) const = default;

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::uint8_t, TQNDefaultInitAllocator<std::uint8_t>> mBytes;
};

// Colour C at alpha A, premultiplied with rounding: (C * A + 127) div 255, exactly.
constexpr std::uint8_t QNPremultiply(unsigned C, unsigned A)
{
    // (x * 0x8081) >> 23 equals x div 255 for every x up to 255 * 255 + 127.
    return std::uint8_t(((C * A + 127) * 0x8081u) >> 23);
}

// A premultiplied pixel as the little-endian word of its bytes B, G, R, A.
constexpr std::uint32_t QNPremultipliedPixel(unsigned R, unsigned G, unsigned B, unsigned A)
{
    return std::uint32_t(QNPremultiply(B, A)) | std::uint32_t(QNPremultiply(G, A)) << 8 |
           std::uint32_t(QNPremultiply(R, A)) << 16 | std::uint32_t(A) << 24;
}
