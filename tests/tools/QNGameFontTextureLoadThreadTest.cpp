/*
 * Exercises the background loader that decodes font page textures from the test game's packages.
 * The fixture queues a list of references tagged with a generation number, and the loader posts
 * one batch of results and errors, which reaches the completed handler only while the test runs
 * the event loop. The tests cover a batch's contents, how a newer request replaces a queued or
 * running one, how an empty request cancels without posting, and how shutdown wakes the thread and
 * drops a batch that was posted but not yet delivered.
 */
#include "QNGameFontTextureLoadThread.h"
#include "ScanTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSemaphore>

namespace {

class QNTextureLoaderTest : public ::testing::Test {
protected:
    TQNScanGame mGame;
    TQNGameFontTextureLoadThread mLoader;
    // Batches in the order the handler received them; the tests count them to tell whether one was
    // delivered.
    QList<std::shared_ptr<TQNGameFontTextureLoadBatch>> mBatches;

    void SetUp() override
    {
        // The handler is reached through the event loop, so mBatches grows only during
        // WaitForBatches or processEvents.
        mLoader.SetCompletedHandler(
            [this](TQNGameFontTextureLoadThread*, std::shared_ptr<TQNGameFontTextureLoadBatch> Batch) {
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

    // A linear search on the exact reference text; it returns null when no result has that
    // reference.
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
    // Four references with "Missing" given twice give two results, Src and Flame, and no entry for
    // the failed one.
    ASSERT_EQ(batch.Results.size(), 2u);
    const TQNGameFontTextureCacheItem* source = Find(batch, "Texture'Previews.Src'");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->ProceduralPreview, nullptr);
    // Src decodes to a 16-wide bitmap with no procedural preview.
    EXPECT_EQ(source->Bitmap.Width(), 16);
    const TQNGameFontTextureCacheItem* flame = Find(batch, "Texture'Previews.Flame'");
    ASSERT_NE(flame, nullptr);
    ASSERT_NE(flame->ProceduralPreview, nullptr);
    EXPECT_EQ(flame->Bitmap.Width(), flame->TextureInfo.Width);
    EXPECT_TRUE(flame->TextureInfo.bMasked); // the masked variant was asked for
    ASSERT_EQ(batch.Errors.size(), 1);       // the same failure twice is recorded once
    EXPECT_EQ(batch.Errors[0].Reference, "Texture'Previews.Missing'");
    EXPECT_FALSE(batch.Errors[0].MessageText.isEmpty());
    // Normalising trims the surrounding spaces and lowers the case.
    EXPECT_EQ(QNNormalizeTextureReference("  Texture'Previews.Src' "), "texture'previews.src'");
}

TEST_F(QNTextureLoaderTest, OnlyTheNewestOfTwoQueuedRequestsRuns)
{
    // Both requests are queued before the thread starts, so the loader finds only the newer one.
    Queue({"Texture'Previews.Src'"}, 1);
    Queue({"Texture'Previews.Glass'"}, 2);
    mLoader.start();
    // It waits for two batches but only 1.5 s, long enough to catch a second batch that must not
    // come.
    WaitForBatches(2, 1500);
    ASSERT_EQ(mBatches.size(), 1);
    EXPECT_EQ(mBatches[0]->Generation, 2u);
    EXPECT_NE(Find(*mBatches[0], "Texture'Previews.Glass'"), nullptr);
    EXPECT_EQ(Find(*mBatches[0], "Texture'Previews.Src'"), nullptr);
}

TEST_F(QNTextureLoaderTest, SupersededRequestDeliversNothing)
{
    mLoader.SetProcessorCount(2);
    QSemaphore decoding;
    // The hook signals at each texture decode and sleeps 30 ms, so twenty copies of one reference
    // keep request 1 busy while request 2 replaces it.
    mLoader.SetTextureHook([&decoding](const QString&) {
        decoding.release();
        QThread::msleep(30);
    });
    mLoader.start();
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many.append("Texture'Previews.Src'");
    Queue(many, 1);
    ASSERT_TRUE(decoding.tryAcquire(1, 10000)); // the first request is being decoded
    Queue({}, 2);                               // an empty request cancels and posts nothing
    WaitForBatches(1, 1500);
    EXPECT_TRUE(mBatches.isEmpty());
    // The empty request still becomes the latest generation.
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
    // The hook runs on the loader's side as it posts, so the test knows a batch is waiting in the
    // event queue.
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
    // Running the event loop after Shutdown shows that the posted batch was dropped.
    QCoreApplication::processEvents();
    EXPECT_TRUE(mBatches.isEmpty());
}

} // namespace
