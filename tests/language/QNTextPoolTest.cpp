#include "QNTextPool.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

QString Upper(const QString& Text)
{
    return Text.toUpper();
}

const TQNPooledText* FindText(TQNTextPool& Pool, const QString& Text)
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
        ASSERT_EQ(entry->Text, text(stored));
        ASSERT_EQ(entry->Form, text(stored).toUpper());
    }
    EXPECT_EQ(stored, 128 * 1024);
    for (int i = 0; i < stored; i += 997) {
        const QString expected = text(i);
        const TQNPooledText* entry = FindText(pool, expected);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->Text, expected);
        EXPECT_EQ(entry->Form, expected.toUpper());
        // Equal characters elsewhere find the same entry: nothing is stored twice.
        EXPECT_EQ(FindText(pool, QString(expected.constData(), expected.size())), entry);
    }
    EXPECT_EQ(FindText(pool, QStringLiteral("never stored")), nullptr);
    EXPECT_EQ(FindText(pool, QString()), nullptr);
    EXPECT_EQ(FindText(pool, QString(kQNMaxPooledTextLength + 1, QLatin1Char('x'))), nullptr);
}
