#pragma once
// A timer whose time can be replaced. It is a QTimer on the thread's event loop unless it is
// given a TQNManualClock: then it runs on that clock and fires only while the clock is moved
// on, so that tests drive the time themselves instead of waiting on the wall clock.
//
// Owned by its parent like any QObject; the clock is borrowed. One thread.

#include <QObject>

#include <cstdint>
#include <vector>

class QTimer;
class TQNManualClock;

class TQNTimer : public QObject {
    Q_OBJECT
public:
    explicit TQNTimer(QObject* Parent = nullptr);
    ~TQNTimer() override;

    // Null puts the timer back on the event loop. A running timer keeps running, started anew.
    void SetClock(TQNManualClock* Clock);

    void SetInterval(int Ms);
    int Interval() const;
    void SetSingleShot(bool bValue);
    bool IsSingleShot() const;
    // Starts anew: due Interval ms from now, whether it ran or not.
    void Start();
    void Stop();
    bool IsActive() const;
    // Ms until it is due; -1 while it is stopped.
    int RemainingTime() const;

signals:
    void Timeout();

private:
    friend class TQNManualClock;

    // Stopped and off its clock.
    void Detach();

    QTimer* mTimer; // child object; also keeps the interval and the single-shot flag
    TQNManualClock* mClock = nullptr;
    std::int64_t mDueAt = -1;       // on mClock, while running on it
    std::uint64_t mStartSerial = 0; // orders timers due at the same time by their start
};

// Time for tests: it starts at 0 and moves only by Advance. Timers still on it when it goes
// are put back on the event loop, stopped.
class TQNManualClock {
public:
    TQNManualClock() = default;
    ~TQNManualClock();
    TQNManualClock(const TQNManualClock&) = delete;
    TQNManualClock& operator=(const TQNManualClock&) = delete;

    std::int64_t Now() const { return mNow; }
    // Moves the time on by Ms, firing each timer as it falls due, in the order they fall due
    // (the one started first when equal). A repeating timer fires once for each interval
    // passed (at least 1 ms apart); a timer started by a handler fires too when it falls due
    // within the span.
    void Advance(int Ms);

private:
    friend class TQNTimer;

    std::vector<TQNTimer*> mTimers; // those set on this clock
    std::int64_t mNow = 0;
    std::uint64_t mStartSerial = 0;
};
