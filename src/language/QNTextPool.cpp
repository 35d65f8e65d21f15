#include "QNTextPool.h"

namespace {

// A whole game's scripts and native headers hold some tens of thousands of distinct words;
// past this many (or this many characters, forms included) a store keeps no more.
constexpr std::uint32_t kMaxPooledTexts = 128 * 1024;
constexpr std::int64_t kMaxPooledChars = 2 * 1024 * 1024;
constexpr std::size_t kInitialSlots = 1024; // power of two

// References a holder of copies takes at once. Never more than this many are held back, so
// no count comes near its limit.
constexpr std::int32_t kCopyBatch = 256;

// 64 by 64 bits multiplied, the halves of the product folded: each bit of either factor
// reaches most bits of the result.
inline std::uint64_t FoldedProduct(std::uint64_t A, std::uint64_t B)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(A) * B;
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

inline std::uint64_t LoadEightBytes(const unsigned char* Bytes)
{
    std::uint64_t word;
    std::memcpy(&word, Bytes, sizeof(word));
    return word;
}

} // namespace

std::size_t QNSourceTextHash(QStringView Text)
{
    constexpr std::uint64_t kMix0 = 0xa0761d6478bd642full;
    constexpr std::uint64_t kMix1 = 0xe7037ed1a0b428dbull;
    constexpr std::uint64_t kMix2 = 0x8ebc6af09c88c6e3ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(Text.data());
    const std::size_t size = std::size_t(Text.size()) * sizeof(char16_t);
    std::uint64_t hash = FoldedProduct(size ^ kMix0, kMix1);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (size >= 16) {
        // Two lanes, so that their multiplications overlap.
        std::uint64_t other = hash ^ kMix2;
        std::size_t i = 0;
        for (; i + 32 <= size; i += 32) {
            hash = FoldedProduct(LoadEightBytes(bytes + i) ^ kMix1, LoadEightBytes(bytes + i + 8) ^ hash);
            other = FoldedProduct(LoadEightBytes(bytes + i + 16) ^ kMix2, LoadEightBytes(bytes + i + 24) ^ other);
        }
        hash ^= other;
        for (; i + 16 <= size; i += 16)
            hash = FoldedProduct(LoadEightBytes(bytes + i) ^ kMix1, LoadEightBytes(bytes + i + 8) ^ hash);
        // The last sixteen bytes, overlapping what went before.
        a = LoadEightBytes(bytes + size - 16);
        b = LoadEightBytes(bytes + size - 8);
    } else if (size >= 8) {
        a = LoadEightBytes(bytes);
        b = LoadEightBytes(bytes + size - 8);
    } else if (size > 0) {
        std::memcpy(&a, bytes, size);
    }
    return std::size_t(FoldedProduct(kMix1 ^ size, FoldedProduct(a ^ kMix1, b ^ hash)));
}

void TQNTextCopies::TakeBatch()
{
    mText.data_ptr().d->ref_.fetchAndAddRelaxed(kCopyBatch);
    mSpare = kCopyBatch;
}

void TQNTextCopies::GiveBack()
{
    // The holder keeps a reference of its own, so this never frees the text.
    if (mSpare > 0)
        mText.data_ptr().d->ref_.fetchAndSubRelease(mSpare);
    mSpare = 0;
}

void TQNTextRelease::GiveBack(TSlot& Slot)
{
    if (!Slot.Data)
        return;
    if (Slot.Data->ref_.fetchAndSubOrdered(Slot.Count) == Slot.Count)
        QTypedArrayData<char16_t>::deallocate(Slot.Data);
    Slot = {};
}

void TQNTextBlocks::SetBlockSize(qsizetype Characters)
{
    mBlockSize = std::clamp<qsizetype>(Characters, 256, 16 * 1024);
}

char16_t* TQNTextBlocks::ReserveElsewhere(qsizetype Length)
{
    if (Length > mBlockSize / 2) {
        // A long text gets a string of its own; the block goes on.
        mOwnText = QString(Length, Qt::Uninitialized);
        mSingle = true;
        return mOwnText.data_ptr().data();
    }
    Reset();
    mBlock = QString(mBlockSize, Qt::Uninitialized);
    QString::DataPointer& data = mBlock.data_ptr();
    mNext = data.data();
    mFree = data.constAllocatedCapacity() - data.freeSpaceAtBegin();
    mSingle = false;
    return mNext;
}

QString TQNTextBlocks::Finish(qsizetype Length)
{
    if (mSingle) {
        mSingle = false;
        mOwnText.resize(Length);
        return std::move(mOwnText);
    }
    QString::DataPointer& block = mBlock.data_ptr();
    if (mSpare == 0) {
        block.d_ptr()->ref_.fetchAndAddRelaxed(kCopyBatch);
        mSpare = kCopyBatch;
    }
    --mSpare;
    char16_t* text = mNext;
    text[Length] = 0;
    mNext += Length + 1;
    mFree -= Length + 1;
    return QString(QString::DataPointer(block.d_ptr(), text, Length));
}

void TQNTextBlocks::Reset()
{
    if (mSpare > 0)
        mBlock.data_ptr().d_ptr()->ref_.fetchAndSubRelease(mSpare);
    mSpare = 0;
    mBlock = QString();
    mOwnText = QString();
    mSingle = false;
    mNext = nullptr;
    mFree = 0;
}

TQNTextPool::TQNTextPool(QString (*MakeForm)(const QString&))
    : mMakeForm(MakeForm), mSlots(kInitialSlots), mMask(kInitialSlots - 1)
{
}

TQNTextPool::~TQNTextPool() = default;

TQNPooledText* TQNTextPool::FindOrAdd(const char16_t* Chars, std::int32_t Length, std::uint32_t Hash)
{
    if (Length <= 0 || Length > kQNMaxPooledTextLength)
        return nullptr;
    std::size_t index = Hash & mMask;
    for (; mSlots[index].Entry != 0; index = (index + 1) & mMask) {
        if (mSlots[index].Hash != Hash)
            continue;
        TQNPooledText& entry = Entry(mSlots[index].Entry);
        const QString& text = entry.Text.Text();
        if (text.size() == Length && QNSameText(reinterpret_cast<const char16_t*>(text.constData()), Chars, Length))
            return &entry;
    }
    if (mCount >= kMaxPooledTexts || mChars + 2 * Length > kMaxPooledChars)
        return nullptr;
    QString text(reinterpret_cast<const QChar*>(Chars), Length);
    QString form = mMakeForm ? mMakeForm(text) : text;
    if (form.size() != Length)
        return nullptr;
    if (form == text)
        form = text; // one allocation for both
    else if (!form.data_ptr().isMutable())
        form = QString(form.constData(), Length); // a form made over characters it does not own
    mChars += form.constData() == text.constData() ? Length : 2 * Length;
    if ((mCount >> kChunkBits) == mChunks.size())
        mChunks.push_back(std::make_unique<TQNPooledText[]>(std::size_t(1) << kChunkBits));
    TQNPooledText& entry = Entry(++mCount);
    entry.Text = TQNTextCopies(std::move(text));
    entry.Form = TQNTextCopies(std::move(form));
    entry.Hash = Hash;
    mSlots[index] = {Hash, mCount};
    if (std::size_t(mCount) * 2 > mSlots.size())
        Grow();
    return &entry;
}

void TQNTextPool::Grow()
{
    std::vector<TSlot> old(mSlots.size() * 2);
    old.swap(mSlots);
    mMask = mSlots.size() - 1;
    for (const TSlot& slot : old) {
        if (slot.Entry == 0)
            continue;
        std::size_t index = slot.Hash & mMask;
        while (mSlots[index].Entry != 0)
            index = (index + 1) & mMask;
        mSlots[index] = slot;
    }
}

QString TQNEqualTexts::Keep(QStringView Text)
{
    if (Text.isEmpty())
        return Text.toString();
    // Looked for without a copy of the characters.
    const auto found = mTexts.constFind(QString::fromRawData(reinterpret_cast<const QChar*>(Text.data()), Text.size()));
    if (found != mTexts.constEnd())
        return *found;
    QString kept = mBlocks.Keep(Text);
    mTexts.insert(kept);
    return kept;
}

void TQNEqualTexts::Share(QString& Text)
{
    // Only a text that holds more room than its own characters (a part of a shared block, or
    // a text with spare capacity) is written anew; words are shared already.
    QString::DataPointer& data = Text.data_ptr();
    if (Text.isEmpty() || !data.d_ptr() || data.constAllocatedCapacity() <= data.size + 1)
        return;
    Text = Keep(Text);
}
