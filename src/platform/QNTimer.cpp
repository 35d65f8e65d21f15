/*
 * Runs a timer either on a QTimer or on a TQNManualClock. On a clock, Start only records a due
 * time and a start serial, and the clock's Advance repeatedly picks the earliest due timer, moves
 * its time there and emits Timeout. Detach keeps the clock's timer list and the timer's clock
 * pointer in step.
 */
#include "QNTimer.h"

#include <QTimer>

#include <algorithm>

TQNTimer::TQNTimer(QObject* Parent) : QObject(Parent), mTimer(new QTimer(this))
{
    connect(mTimer, &QTimer::timeout, this, &TQNTimer::Timeout);
}

TQNTimer::~TQNTimer()
{
    Detach();
}

void TQNTimer::SetClock(TQNManualClock* Clock)
{
    // Read before Detach, which stops the timer, so that a running timer is started again on its
    // new time source.
    const bool bActive = IsActive();
    Detach();
    mClock = Clock;
    if (mClock)
        mClock->mTimers.push_back(this);
    if (bActive)
        Start();
}

void TQNTimer::Detach()
{
    Stop();
    if (mClock)
        std::erase(mClock->mTimers, this);
    mClock = nullptr;
}

void TQNTimer::SetInterval(int Ms)
{
    mTimer->setInterval(Ms);
}

int TQNTimer::Interval() const
{
    return mTimer->interval();
}

void TQNTimer::SetSingleShot(bool bValue)
{
    mTimer->setSingleShot(bValue);
}

bool TQNTimer::IsSingleShot() const
{
    return mTimer->isSingleShot();
}

void TQNTimer::Start()
{
    if (!mClock) {
        mTimer->start();
        return;
    }
    // A negative interval counts as 0; the serial breaks ties between timers due at the same
    // moment.
    mDueAt = mClock->mNow + std::max(Interval(), 0);
    mStartSerial = ++mClock->mStartSerial;
}

void TQNTimer::Stop()
{
    mTimer->stop();
    mDueAt = -1;
}

bool TQNTimer::IsActive() const
{
    return mClock ? mDueAt >= 0 : mTimer->isActive();
}

int TQNTimer::RemainingTime() const
{
    if (!mClock)
        return mTimer->remainingTime();
    return mDueAt < 0 ? -1 : int(mDueAt - mClock->mNow);
}

TQNManualClock::~TQNManualClock()
{
    // Each timer takes itself off the list.
    while (!mTimers.empty())
        mTimers.back()->Detach();
}

void TQNManualClock::Advance(int Ms)
{
    const std::int64_t target = mNow + std::max(Ms, 0);
    for (;;) {
        // Looked for anew each time: a handler may start, stop or delete timers.
        TQNTimer* next = nullptr;
        for (TQNTimer* timer : mTimers) {
            if (timer->mDueAt < 0 || timer->mDueAt > target)
                continue;
            if (!next || timer->mDueAt < next->mDueAt ||
                (timer->mDueAt == next->mDueAt && timer->mStartSerial < next->mStartSerial))
                next = timer;
        }
        if (!next)
            break;
        mNow = next->mDueAt;
        if (next->IsSingleShot()) {
            next->mDueAt = -1;
        } else {
            // At least 1 ms apart so that the loop ends: a repeating timer of interval 0 started
            // at time 0 fires at 0, 1, 2 and 3 in Advance(3).
            next->mDueAt = mNow + std::max(next->Interval(), 1);
            next->mStartSerial = ++mStartSerial;
        }
        emit next->Timeout();
    }
    mNow = target;
}
