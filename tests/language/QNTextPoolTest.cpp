#include "QNTextPool.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace {

QString Upper(const QString& Text)
{
    return Text.toUpper();
}

TQNPooledText* FindText(TQNTextPool& Pool, const QString& Text)
{
    const auto* chars = reinterpret_cast<const char16_t*>(Text.constData());
    return Pool.Find(chars, std::int32_t(Text.size()), QNHashText(chars, std::int32_t(Text.size())));
}

} // namespace

// A store grows far past its first size and then stops at its cap: every text stored on the
// way is found again with its own characters and form, one stored text per distinct text, and
// past the cap new texts are refused while stored ones are still found.
TEST(TextPool, FindsEveryStoredTextThroughGrowthUpToTheCap)
{
    TQNTextPool pool(&Upper);
    const auto text = [](int I) { return QStringLiteral("w%1").arg(I); };
    int stored = 0;
    for (;; ++stored) {
        const TQNPooledText* entry = FindText(pool, text(stored));
        if (!entry)
            break;
        ASSERT_EQ(entry->Text.Text(), text(stored));
        ASSERT_EQ(entry->Form.Text(), text(stored).toUpper());
    }
    EXPECT_EQ(stored, 128 * 1024);
    for (int i = 0; i < stored; i += 997) {
        const QString expected = text(i);
        const TQNPooledText* entry = FindText(pool, expected);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->Text.Text(), expected);
        EXPECT_EQ(entry->Form.Text(), expected.toUpper());
        // Equal characters elsewhere find the same entry: nothing is stored twice.
        EXPECT_EQ(FindText(pool, QString(expected.constData(), expected.size())), entry);
    }
    EXPECT_EQ(FindText(pool, QStringLiteral("never stored")), nullptr);
    EXPECT_EQ(FindText(pool, QString()), nullptr);
    EXPECT_EQ(FindText(pool, QString(kQNMaxPooledTextLength + 1, QLatin1Char('x'))), nullptr);
}

namespace {

int References(const QString& Text)
{
    return const_cast<QString&>(Text).data_ptr().d_ptr()->ref_.loadRelaxed();
}

} // namespace

// Copies handed out in batches and strings released in runs keep the reference count exact:
// when the holder and every copy are gone the text is held by its owner alone, and a text
// whose last references go through a release is freed (the leak checker watches that).
TEST(TextPool, CopiesAndReleasesKeepReferenceCountsExact)
{
    const QString owner = QString::number(1234567);
    std::vector<QString> copies;
    {
        TQNTextCopies holder(owner);
        for (int i = 0; i < 1000; ++i) // several batches
            copies.push_back(holder.Copy());
        EXPECT_GE(References(owner), 1002);
    }
    EXPECT_EQ(References(owner), 1001);
    for (const QString& copy : copies)
        ASSERT_EQ(copy, owner);
    {
        TQNTextRelease release;
        QString other = QString::number(7654321);
        for (int i = 0; i < 500; ++i) {
            release.Release(copies[std::size_t(i)]);
            ASSERT_TRUE(copies[std::size_t(i)].isNull());
        }
        release.Release(other); // the last reference: freed by the release
        copies.resize(500);
    }
    EXPECT_EQ(References(owner), 1);
}
