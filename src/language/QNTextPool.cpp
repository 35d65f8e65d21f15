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
}

TQNTextPool::~TQNTextPool() = default;

const TQNPooledText* TQNTextPool::FindOrAdd(const char16_t* Chars, std::int32_t Length, std::uint32_t Hash)
{
    if (Length <= 0 || Length > kQNMaxPooledTextLength)
        return nullptr;
    std::size_t index = Hash & mMask;
    for (; !mSlots[index].Text.isNull(); index = (index + 1) & mMask) {
        const TQNPooledText& slot = mSlots[index];
        if (slot.Hash == Hash && slot.Text.size() == Length &&
            QNSameText(reinterpret_cast<const char16_t*>(slot.Text.constData()), Chars, Length))
            return &slot;
    }
    if (mCount >= kMaxPooledTexts)
        return nullptr;
    QString text(reinterpret_cast<const QChar*>(Chars), Length);
    QString form = mMakeForm ? mMakeForm(text) : text;
    if (form.size() != Length)
        return nullptr;
    if (form == text)
        form = text; // one allocation for both
    else if (!form.data_ptr().isMutable())
        form = QString(form.constData(), Length); // a form made over characters it does not own
    TQNPooledText& slot = mSlots[index];
    slot = {std::move(text), std::move(form), Hash};
    if (++mCount * 2 <= mSlots.size())
        return &slot;
    Grow();
    return Find(Chars, Length, Hash);
}

void TQNTextPool::Grow()
{
    std::vector<TQNPooledText> old(mSlots.size() * 2);
    old.swap(mSlots);
    mMask = mSlots.size() - 1;
    for (TQNPooledText& slot : old) {
        if (slot.Text.isNull())
            continue;
        std::size_t index = slot.Hash & mMask;
        while (!mSlots[index].Text.isNull())
            index = (index + 1) & mMask;
        mSlots[index] = std::move(slot);
    }
}
