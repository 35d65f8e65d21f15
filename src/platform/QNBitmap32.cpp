/*
 * Sizes the B, G, R, A byte buffer and reads or writes single pixels; out-of-range coordinates
 * read as 0, and writes to them are dropped.
 */
#include "QNBitmap32.h"

void TQNBitmap32::SetSize(int AWidth, int AHeight)
{
    // If either side is 0 or less, both become 0, so IsEmpty and a zero ByteCount agree.
    if (AWidth <= 0 || AHeight <= 0) {
        AWidth = 0;
        AHeight = 0;
    }
    mBytes.assign(std::size_t(AWidth) * std::size_t(AHeight) * 4, 0);
    mWidth = AWidth;
    mHeight = AHeight;
}

void TQNBitmap32::SetSizeForOverwrite(int AWidth, int AHeight)
{
    if (AWidth <= 0 || AHeight <= 0) {
        AWidth = 0;
        AHeight = 0;
    }
    // Clearing first gives a reallocation no old bytes to move, and the allocator then leaves the
    // new bytes unset.
    mBytes.clear();
    mBytes.resize(std::size_t(AWidth) * std::size_t(AHeight) * 4);
    mWidth = AWidth;
    mHeight = AHeight;
}

std::uint32_t TQNBitmap32::Pixel(int X, int Y) const
{
    if (X < 0 || Y < 0 || X >= mWidth || Y >= mHeight)
        return 0;
    const std::uint8_t* p = ScanLine(Y) + std::ptrdiff_t(X) * 4;
    // Bytes B, G, R, A go from low to high, giving 0xAARRGGBB.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void TQNBitmap32::SetPixel(int X, int Y, std::uint8_t R, std::uint8_t G, std::uint8_t B, std::uint8_t A)
{
    if (X < 0 || Y < 0 || X >= mWidth || Y >= mHeight)
        return;
    std::uint8_t* p = ScanLine(Y) + std::ptrdiff_t(X) * 4;
    p[0] = QNPremultiply(B, A);
    p[1] = QNPremultiply(G, A);
    p[2] = QNPremultiply(R, A);
    p[3] = A;
}
