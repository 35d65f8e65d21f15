#pragma once
// Runs an action once the left mouse button is up. A Ctrl+click that opens a dialog or another
// document waits for the release, so that the editor is not left in the middle of tracking the
// press. The button is asked through QNInputState every Interval milliseconds while waiting;
// starting again replaces the wait under way. Owned by its parent; UI thread only.

#include <QObject>

#include <functional>

class QTimer;

class TQNButtonReleaseTimer : public QObject {
public:
    TQNButtonReleaseTimer(int Interval, std::function<void()> OnReleased, QObject* Parent);

    // Stops any wait under way and starts a new one.
    void Restart();
    void Stop();
    bool IsWaiting() const;

private:
    void HandleTick();

    QTimer* mTimer;
    std::function<void()> mOnReleased;
};
