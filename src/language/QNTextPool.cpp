#include "QNTextPool.h"

namespace {

// A whole game's scripts and native headers hold some tens of thousands of distinct words;
// past this many a store keeps no more.
constexpr std::size_t kMaxPooledTexts = 128 * 1024;
constexpr std::size_t kInitialSlots = 1024; // power of two

} // namespace

TQNTextPool::TQNTextPool(QString (*MakeForm)(const QString&))
    : mMakeForm(MakeForm), mSlots(kInitialSlots), mMask(kInitialSlots - 1)
{
    mEntries.reserve(kInitialSlots / 2);
}

TQNTextPool::~TQNTextPool() = default;

const TQNPooledText* TQNTextPool::FindOrAdd(const char16_t* Chars, std::int32_t Length, std::uint32_t Hash)
{
    if (Length <= 0 || Length > kQNMaxPooledTextLength)
        return nullptr;
    std::size_t index = Hash & mMask;
    for (; mSlots[index].Entry != 0; index = (index + 1) & mMask) {
        if (mSlots[index].Hash != Hash)
            continue;
        const TQNPooledText& entry = mEntries[mSlots[index].Entry - 1];
        if (entry.Text.size() == Length &&
            QNSameText(reinterpret_cast<const char16_t*>(entry.Text.constData()), Chars, Length))
            return &entry;
    }
    if (mEntries.size() >= kMaxPooledTexts)
        return nullptr;
    QString text(reinterpret_cast<const QChar*>(Chars), Length);
    QString form = mMakeForm ? mMakeForm(text) : text;
    if (form.size() != Length)
        return nullptr;
    if (form == text)
        form = text; // one allocation for both
    else if (!form.data_ptr().isMutable())
        form = QString(form.constData(), Length); // a form made over characters it does not own
    mEntries.push_back({std::move(text), std::move(form), Hash});
    mSlots[index] = {Hash, std::uint32_t(mEntries.size())};
    if (mEntries.size() * 2 > mSlots.size())
        Grow();
    return &mEntries.back();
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
