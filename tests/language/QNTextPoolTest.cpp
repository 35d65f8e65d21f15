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

// Texts kept in shared blocks read like any string once the writer is done with them (each
// NUL-terminated at its own end), and one that is changed leaves the others alone. Long texts
// and texts spread over several blocks alike; the leak checker sees every block freed.
TEST(TextPool, TextsKeptInBlocksAreOrdinaryStrings)
{
    std::vector<QString> sources;
    for (int i = 0; i < 400; ++i)
        sources.push_back(QString(i % 37 + 1, QChar(u'a' + i % 26)) + QString::number(i));
    sources.push_back(QString(5000, QLatin1Char('L'))); // longer than a block
    std::vector<QString> kept;
    {
        TQNTextBlocks blocks;
        blocks.SetBlockSize(300);
        for (const QString& source : sources)
            kept.push_back(blocks.Keep(source));
        EXPECT_TRUE(blocks.Keep(QStringView()).isNull());
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        ASSERT_EQ(kept[i], sources[i]) << i;
        ASSERT_EQ(std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(kept[i].utf16())),
                  std::size_t(sources[i].size()));
    }
    kept[1] += QLatin1String("tail");
    kept[0].resize(1);
    EXPECT_EQ(kept[1], sources[1] + QLatin1String("tail"));
    EXPECT_EQ(kept[2], sources[2]);
    EXPECT_EQ(kept[0], sources[0].left(1));
}

// Equal texts kept through one TQNEqualTexts are one string; different ones, and what was
// only shared when it held spare room, are not; every text reads as the one given.
TEST(TextPool, EqualTextsAreKeptOnce)
{
    TQNTextBlocks blocks;
    blocks.SetBlockSize(64);
    std::vector<QString> kept;
    {
        TQNEqualTexts texts(blocks);
        const QString long1 = QStringLiteral("function TakeDamage(int Damage, Actor InstigatedBy)");
        for (int i = 0; i < 3; ++i) {
            kept.push_back(texts.Keep(QString(long1)));
            kept.push_back(texts.Keep(QStringLiteral("Tick")));
        }
        kept.push_back(texts.Keep(QStringLiteral("Tock")));
        EXPECT_TRUE(texts.Keep(QStringView()).isEmpty());

        // Share: a string of its own size stays itself; one with room becomes the kept one.
        QString word = QStringLiteral("Tick");
        const QChar* wordData = word.constData();
        texts.Share(word);
        EXPECT_EQ(word.constData(), wordData);
        QString roomy = QStringLiteral("Tick");
        roomy.reserve(100);
        texts.Share(roomy);
        EXPECT_EQ(roomy.constData(), kept[1].constData());
    }
    EXPECT_EQ(kept[0], QStringLiteral("function TakeDamage(int Damage, Actor InstigatedBy)"));
    EXPECT_EQ(kept[0].constData(), kept[2].constData());
    EXPECT_EQ(kept[0].constData(), kept[4].constData());
    EXPECT_EQ(kept[1], QStringLiteral("Tick"));
    EXPECT_EQ(kept[1].constData(), kept[5].constData());
    EXPECT_EQ(kept[6], QStringLiteral("Tock"));
    EXPECT_NE(kept[6].constData(), kept[1].constData());
}

// The hash of a whole text depends on every character and on the length, whatever path its
// length takes (short texts, a tail after the steps, two lanes), and not on where the text lies.
TEST(TextPool, SourceTextHashSeesEveryCharacter)
{
    QString all;
    for (int i = 0; i < 80; ++i)
        all += QChar(char16_t(u'a' + i % 26));
    for (qsizetype length = 0; length <= all.size(); ++length) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        const QString text = all.left(length);
        const std::size_t hash = QNSourceTextHash(text);
        EXPECT_EQ(QNSourceTextHash(QString(text.constData(), text.size())), hash);
        EXPECT_EQ(QNSourceTextHash(QStringView(all).left(length)), hash);
        if (length > 0) {
            EXPECT_NE(QNSourceTextHash(all.left(length - 1)), hash);
        }
        for (qsizetype i = 0; i < length; ++i) {
            QString changed = text;
            changed[i] = QChar(char16_t(changed[i].unicode() ^ 0x0100));
            EXPECT_NE(QNSourceTextHash(changed), hash) << "character " << i;
        }
    }
    EXPECT_NE(QNSourceTextHash(QStringLiteral("ab\r\n")), QNSourceTextHash(QStringLiteral("ab\n\r")));
}
