#include "QNTimer.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace {

// Timers on one manual clock, recording "name@time" each time one fires.
class ManualClock : public ::testing::Test {
protected:
    TQNTimer& Add(const QString& Name, int Interval, bool bSingleShot)
    {
        auto timer = std::make_unique<TQNTimer>();
        timer->SetClock(&mClock);
        timer->SetInterval(Interval);
        timer->SetSingleShot(bSingleShot);
        TQNTimer* raw = timer.get();
        QObject::connect(raw, &TQNTimer::Timeout,
                         [this, Name] { mFired << Name + u'@' + QString::number(mClock.Now()); });
        mTimers.push_back(std::move(timer));
        return *raw;
    }

    TQNManualClock mClock;
    std::vector<std::unique_ptr<TQNTimer>> mTimers;
    QStringList mFired;
};

TEST_F(ManualClock, ASingleShotFiresOnceWhenDueAndARestartPutsItOff)
{
    TQNTimer& timer = Add("hint", 120, true);
    EXPECT_FALSE(timer.IsActive());
    EXPECT_EQ(timer.RemainingTime(), -1);
    timer.Start();
    mClock.Advance(60);
    EXPECT_TRUE(timer.IsActive());
    EXPECT_EQ(timer.RemainingTime(), 60);
    timer.Start();
    EXPECT_EQ(timer.RemainingTime(), 120) << "a restart waits the whole interval again";
    mClock.Advance(119);
    EXPECT_TRUE(mFired.isEmpty());
    mClock.Advance(1);
    EXPECT_EQ(mFired, QStringList{"hint@180"});
    EXPECT_FALSE(timer.IsActive());
    mClock.Advance(1000);
    EXPECT_EQ(mFired.size(), 1);

    timer.Start();
    timer.Stop();
    mClock.Advance(1000);
    EXPECT_EQ(mFired.size(), 1) << "stopped";
}

TEST_F(ManualClock, TimersFireInTheOrderTheyFallDue)
{
    TQNTimer& poll = Add("poll", 250, false);
    TQNTimer& refresh = Add("refresh", 300, true);
    TQNTimer& same = Add("same", 250, true);
    refresh.Start();
    poll.Start();
    same.Start();
    // A handler's own timer started within the span fires within it too.
    TQNTimer& chained = Add("chained", 100, true);
    QObject::connect(&refresh, &TQNTimer::Timeout, [&chained] { chained.Start(); });
    mClock.Advance(600);
    EXPECT_EQ(mFired, (QStringList{"poll@250", "same@250", "refresh@300", "chained@400", "poll@500"}));
    EXPECT_TRUE(poll.IsActive());
    EXPECT_EQ(poll.RemainingTime(), 150);
    EXPECT_EQ(mClock.Now(), 600);
}

TEST_F(ManualClock, TimersAndClockMayGoInAnyOrder)
{
    // A timer freed by a handler while the clock moves on is never touched again.
    TQNTimer& first = Add("first", 10, true);
    TQNTimer& second = Add("second", 10, true);
    QObject::connect(&first, &TQNTimer::Timeout, [this] { mTimers[1].reset(); });
    first.Start();
    second.Start();
    mClock.Advance(20);
    EXPECT_EQ(mFired, QStringList{"first@10"});

    // A running timer moved to another clock runs on, started anew there; a clock that goes
    // first leaves its timers stopped on the event loop.
    auto clock = std::make_unique<TQNManualClock>();
    TQNTimer& timer = Add("moved", 50, true);
    timer.Start();
    mClock.Advance(30);
    timer.SetClock(clock.get());
    EXPECT_TRUE(timer.IsActive());
    EXPECT_EQ(timer.RemainingTime(), 50);
    mClock.Advance(100);
    EXPECT_EQ(mFired.size(), 1) << "off the first clock";
    clock->Advance(49);
    EXPECT_EQ(mFired.size(), 1);
    clock->Advance(1);
    EXPECT_EQ(mFired.size(), 2);
    timer.Start();
    clock.reset();
    EXPECT_FALSE(timer.IsActive());
    EXPECT_EQ(timer.Interval(), 50);
}

} // namespace
