#include "QNButtonReleaseTimer.h"

#include "QNInputState.h"

#include <QTimer>

TQNButtonReleaseTimer::TQNButtonReleaseTimer(int Interval, std::function<void()> OnReleased, QObject* Parent)
    : QObject(Parent), mTimer(new QTimer(this)), mOnReleased(std::move(OnReleased))
{
    mTimer->setInterval(Interval);
    connect(mTimer, &QTimer::timeout, this, &TQNButtonReleaseTimer::HandleTick);
}

void TQNButtonReleaseTimer::Restart()
{
    mTimer->stop();
    mTimer->start();
}

void TQNButtonReleaseTimer::Stop()
{
    mTimer->stop();
}

bool TQNButtonReleaseTimer::IsWaiting() const
{
    return mTimer->isActive();
}

void TQNButtonReleaseTimer::HandleTick()
{
    if (QNInputState().LeftButtonDown())
        return;
    mTimer->stop();
    // The action may free the owner of this timer: nothing of it is touched after the call.
    const std::function<void()> action = mOnReleased;
    if (action)
        action();
}
