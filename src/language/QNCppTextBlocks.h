#pragma once
// The characters of the strings one C++ parse keeps (names, their keys, declaration lines),
// written once into blocks that those strings view. Until the parse hands its records on, no
// other thread can see a block, so the references handed out are counted in a plain integer
// and given to the block in one step when the writer is sealed: setting a record's string
// costs no atomic operation. The strings own their block like any shared string, so they
// may be read and copied from any thread once handed on. Every text in a block is followed
// by a terminating zero, as in a string of its own. One writer per parse, on one thread.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class TQNCppTextBlocks {
public:
    // Where one text stands in the blocks; the empty text has no block.
    struct TSlice {
        std::int32_t Block = -1;
        std::int32_t Length = 0;
        qsizetype Offset = 0;
    };

    TQNCppTextBlocks() = default;
    ~TQNCppTextBlocks();

    TQNCppTextBlocks(const TQNCppTextBlocks&) = delete;
    TQNCppTextBlocks& operator=(const TQNCppTextBlocks&) = delete;

    // Copies Text into a block, ASCII letters lower-cased when bFoldCase (the C++ name key).
    TSlice Add(QStringView Text, bool bFoldCase);

    // A string of the slice's characters holding a reference to its block; null for the
    // empty text. Inline: the parser calls it for every string of every record.
    QString Share(const TSlice& Slice)
    {
        if (Slice.Block < 0)
            return QString();
        TBlock& block = mBlocks[std::size_t(Slice.Block)];
        ++block.Shares;
        return QString(QString::DataPointer(block.Data.d, block.Data.ptr + Slice.Offset, Slice.Length));
    }

private:
    struct TBlock {
        QString::DataPointer Data; // the writer's own reference, counted with the reserve
        qsizetype Used = 0;
        qsizetype Capacity = 0;
        qsizetype Shares = 0;
    };

    // References a block is created with beyond the writer's own, so that a shared string
    // dropped before the seal never frees its block; the seal gives back what was not handed
    // out. Far more than one parse hands out (each is a string field of a record).
    static constexpr int Reserve = 1 << 30;

    void AddBlock(qsizetype MinimumChars);

    std::vector<TBlock> mBlocks;
};
