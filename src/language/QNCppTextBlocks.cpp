#include "QNCppTextBlocks.h"

#include <algorithm>

namespace {

// The first block suits a small header; each next one doubles, up to the largest.
constexpr qsizetype kFirstBlockChars = 1024;
constexpr qsizetype kLargestBlockChars = 64 * 1024;

} // namespace

TQNCppTextBlocks::~TQNCppTextBlocks()
{
    // The seal: each block takes the references handed out and gives back the reserve. Its
    // last use by this thread, so everything written before is in place for the readers.
    for (TBlock& block : mBlocks)
        block.Data.d->ref_.fetchAndAddOrdered(int(block.Shares) - Reserve);
}

TQNCppTextBlocks::TSlice TQNCppTextBlocks::Add(QStringView Text, bool bFoldCase)
{
    if (Text.isEmpty())
        return TSlice();
    const qsizetype need = Text.size() + 1;
    if (mBlocks.empty() || mBlocks.back().Capacity - mBlocks.back().Used < need)
        AddBlock(need);
    TBlock& block = mBlocks.back();
    char16_t* out = reinterpret_cast<char16_t*>(block.Data.ptr) + block.Used;
    const char16_t* in = Text.utf16();
    if (bFoldCase) {
        for (qsizetype i = 0; i < Text.size(); ++i) {
            const char16_t c = in[i];
            out[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        }
    } else {
        std::copy(in, in + Text.size(), out);
    }
    out[Text.size()] = 0;
    const TSlice slice{std::int32_t(mBlocks.size() - 1), std::int32_t(Text.size()), block.Used};
    block.Used += need;
    return slice;
}

void TQNCppTextBlocks::AddBlock(qsizetype MinimumChars)
{
    const qsizetype previous = mBlocks.empty() ? kFirstBlockChars / 2 : mBlocks.back().Capacity;
    const qsizetype capacity = std::max(MinimumChars, std::min(previous * 2, kLargestBlockChars));
    QString text(capacity, Qt::Uninitialized);
    TBlock& block = mBlocks.emplace_back();
    block.Data = std::move(text.data_ptr());
    block.Capacity = capacity;
    // Nobody else can see the new block yet: a plain store.
    block.Data.d->ref_.storeRelaxed(1 + Reserve);
}
