#include "QNTextureLoadThread.h"
#include "ScanTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSemaphore>

#include <memory>

namespace {

class QNTextureLoaderTest : public ::testing::Test {
protected:
    TQNScanGame mGame;
    TQNTextureLoadThread mLoader;
    QList<std::shared_ptr<TQNGameFontTextureLoadBatch>> mBatches;

    void SetUp() override
    {
        mLoader.SetCompletedHandler([this](TQNTextureLoadThread*, std::shared_ptr<TQNGameFontTextureLoadBatch> Batch) {
            mBatches.append(Batch);
        });
    }

    void Queue(const QStringList& References, quint32 Generation, bool bMasked = false)
    {
        mLoader.QueueLoad(mGame.Root(), {"Previews"}, References, bMasked, 30, Generation);
    }

    // Runs the event loop until Count batches came, or for Ms when fewer come.
    void WaitForBatches(int Count, int Ms = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (mBatches.size() < Count && timer.elapsed() < Ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    static const TQNGameFontTextureCacheItem* Find(const TQNGameFontTextureLoadBatch& Batch, const QString& Reference)
    {
        for (const auto& item : Batch.Results)
            if (item->Reference == Reference)
                return item.get();
        return nullptr;
    }
};

TEST_F(QNTextureLoaderTest, BatchHoldsStaticAnimatedAndFailedTextures)
{
    mLoader.start();
    Queue(
        {"Texture'Previews.Src'", "Texture'Previews.Flame'", "Texture'Previews.Missing'", "Texture'Previews.Missing'"},
        1, true);
    WaitForBatches(1);
    ASSERT_EQ(mBatches.size(), 1);
    const TQNGameFontTextureLoadBatch& batch = *mBatches[0];
    EXPECT_EQ(batch.Generation, 1u);
    ASSERT_EQ(batch.Results.size(), 2u);
    const TQNGameFontTextureCacheItem* source = Find(batch, "Texture'Previews.Src'");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->ProceduralPreview, nullptr);
    EXPECT_EQ(source->Bitmap.Width(), 16);
    const TQNGameFontTextureCacheItem* flame = Find(batch, "Texture'Previews.Flame'");
    ASSERT_NE(flame, nullptr);
    ASSERT_NE(flame->ProceduralPreview, nullptr);
    EXPECT_EQ(flame->Bitmap.Width(), flame->TextureInfo.Width);
    EXPECT_TRUE(flame->TextureInfo.bMasked); // the masked variant was asked for
    ASSERT_EQ(batch.Errors.size(), 1);       // the same failure twice is recorded once
    EXPECT_EQ(batch.Errors[0].Reference, "Texture'Previews.Missing'");
    EXPECT_FALSE(batch.Errors[0].MessageText.isEmpty());
    EXPECT_EQ(QNNormalizeTextureReference("  Texture'Previews.Src' "), "texture'previews.src'");
}

TEST_F(QNTextureLoaderTest, OnlyTheNewestOfTwoQueuedRequestsRuns)
{
    Queue({"Texture'Previews.Src'"}, 1);
    Queue({"Texture'Previews.Glass'"}, 2);
    mLoader.start();
    WaitForBatches(2, 1500);
    ASSERT_EQ(mBatches.size(), 1);
    EXPECT_EQ(mBatches[0]->Generation, 2u);
    EXPECT_NE(Find(*mBatches[0], "Texture'Previews.Glass'"), nullptr);
    EXPECT_EQ(Find(*mBatches[0], "Texture'Previews.Src'"), nullptr);
}

TEST_F(QNTextureLoaderTest, SupersededRequestDeliversNothing)
{
    mLoader.SetProcessorCount(2);
    // Shared with the hook: workers of the superseded request may still be inside it when the test ends.
    auto decoding = std::make_shared<QSemaphore>();
    mLoader.SetTextureHook([decoding](const QString&) {
        decoding->release();
        QThread::msleep(30);
    });
    mLoader.start();
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many.append("Texture'Previews.Src'");
    Queue(many, 1);
    ASSERT_TRUE(decoding->tryAcquire(1, 10000)); // the first request is being decoded
    Queue({}, 2);                                // an empty request cancels and posts nothing
    WaitForBatches(1, 1500);
    EXPECT_TRUE(mBatches.isEmpty());
    EXPECT_EQ(mLoader.LatestGeneration(), 2u);
    Queue({"Texture'Previews.Glass'"}, 3);
    WaitForBatches(1);
    ASSERT_EQ(mBatches.size(), 1);
    EXPECT_EQ(mBatches[0]->Generation, 3u);
    EXPECT_EQ(mBatches[0]->Results.size(), 1u);
}

TEST_F(QNTextureLoaderTest, ShutdownWakesAWaitingLoaderAndDropsLateBatches)
{
    QSemaphore posted;
    mLoader.SetBatchPostedHook([&posted](quint32) { posted.release(); });
    mLoader.start();
    Queue({"Texture'Previews.Src'"}, 1);
    ASSERT_TRUE(posted.tryAcquire(1, 10000)); // the batch is posted, not yet delivered
    // A loader left asleep never ends (Shutdown would wait for ever); the ceiling only bounds that.
    QElapsedTimer timer;
    timer.start();
    mLoader.Shutdown();
    EXPECT_LT(timer.elapsed(), 60000);
    EXPECT_TRUE(mLoader.isFinished());
    QCoreApplication::processEvents();
    EXPECT_TRUE(mBatches.isEmpty());
}

// One package read by one worker for the whole batch: a broken export in the middle gives that
// texture its own error, and the textures around it still decode.
TEST_F(QNTextureLoaderTest, BrokenExportsInASharedPackageFailOnTheirOwn)
{
    TQNTestPackageWriter w(64, QStringLiteral("Mixed"));
    const int textureClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture"));
    auto texture = [&](const char* Name, const QByteArray& Pixels, std::uint32_t Size) {
        const std::vector<TQNTestMip> mips =
            Pixels.isNull() ? std::vector<TQNTestMip>{} : std::vector<TQNTestMip>{{Pixels, Size, Size, 1, 1}};
        w.AddExport(textureClass, QLatin1String(Name), 0, w.TextureData(w.Properties().Bytes(), mips));
    };
    texture("First", QByteArray(4, '\x10'), 2);
    texture("Short", QByteArray(3, '\x20'), 4); // 3 pixel bytes for 4 x 4
    texture("Bare", QByteArray(), 0);           // no mip at all
    texture("Last", QByteArray(16, '\x30'), 4);
    WriteFile(mGame.System() + QStringLiteral("/Mixed.utx"), w.Build());

    mLoader.SetProcessorCount(1);
    mLoader.start();
    Queue({"Texture'Mixed.First'", "Texture'Mixed.Short'", "Texture'Mixed.Bare'", "Texture'Mixed.Last'"}, 1);
    WaitForBatches(1);
    ASSERT_EQ(mBatches.size(), 1);
    const TQNGameFontTextureLoadBatch& batch = *mBatches[0];
    ASSERT_EQ(batch.Results.size(), 2u);
    const TQNGameFontTextureCacheItem* first = Find(batch, "Texture'Mixed.First'");
    const TQNGameFontTextureCacheItem* last = Find(batch, "Texture'Mixed.Last'");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->Bitmap.Width(), 2);
    EXPECT_EQ(first->Bitmap.Pixel(1, 1), 0xFF101010u); // no palette: the grey of the index
    EXPECT_EQ(last->Bitmap.Width(), 4);
    EXPECT_EQ(last->Bitmap.Pixel(3, 3), 0xFF303030u);
    EXPECT_EQ(batch.Errors, (QList<TQNGameFontTextureLoadError>{
                                {"Texture'Mixed.Short'", "The P8 texture mipmap is smaller than its dimensions."},
                                {"Texture'Mixed.Bare'", "Texture \"Bare\" has no readable mipmaps."},
                            }));
}

} // namespace
