#pragma once
// Read-only windows onto part of a package: an export's serialized data, without copying it.
// A window never reads outside its range, whatever the position it is given.

#include "QNStream.h"

#include <QByteArray>

#include <cstdint>

// A window onto a byte array that it shares (implicitly), never copies.
class TQNMemoryRangeStream final : public TQNStream {
public:
    // Raises EQNStreamError "Invalid memory range stream bounds." unless the range lies inside
    // the array.
    TQNMemoryRangeStream(QByteArray AData, std::int64_t AStartOffset, std::int64_t ASize);

    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    // Clamped into 0 .. Size(); never an error.
    std::int64_t Seek(std::int64_t Offset, TQNSeekOrigin Origin) override;
    std::int64_t Size() const override { return mSize; }
    std::int64_t Position() const override { return mPosition; }

private:
    QByteArray mData;
    std::int64_t mStartOffset = 0;
    std::int64_t mSize = 0;
    std::int64_t mPosition = 0;
};

// A window onto another stream, which it borrows: the source must outlive it. Each read sets
// the source's position first, so several windows onto one source may be read in turn (never
// at the same time from two threads).
class TQNExportRangeStream final : public TQNStream {
public:
    TQNExportRangeStream(TQNStream* ASourceStream, std::int64_t AStartOffset, std::int64_t ASize);

    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    // Clamped into 0 .. Size(); never an error.
    std::int64_t Seek(std::int64_t Offset, TQNSeekOrigin Origin) override;
    std::int64_t Size() const override { return mSize; }
    std::int64_t Position() const override { return mPosition; }

private:
    TQNStream* mSourceStream = nullptr;
    std::int64_t mStartOffset = 0;
    std::int64_t mSize = 0;
    std::int64_t mPosition = 0;
};
