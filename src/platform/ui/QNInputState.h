#pragma once
// The keyboard and mouse state that editor add-ons ask outside of an input event ("is Ctrl
// held while the mouse moves", "is the left button still down", "where is the mouse"). The
// running program asks the window system; tests install their own state, since an offscreen
// run has no real keyboard or mouse. UI thread only.

#include <QPoint>

class TQNInputState {
public:
    virtual ~TQNInputState();

    // The state right now, not the one of the event being handled.
    virtual bool ControlDown() const;
    virtual bool LeftButtonDown() const;
    // In global (screen) coordinates.
    virtual QPoint CursorPos() const;
};

// The state in force: the installed one, else the window system's.
const TQNInputState& QNInputState();

// Installs a state for all later questions (borrowed; nullptr brings the window system's back)
// and returns the previous one.
const TQNInputState* SetQNInputState(const TQNInputState* Value);

// Installs a state for its own lifetime and puts the previous one back.
class TQNScopedInputState {
public:
    explicit TQNScopedInputState(const TQNInputState& Value) : mPrevious(SetQNInputState(&Value)) {}
    ~TQNScopedInputState() { SetQNInputState(mPrevious); }
    TQNScopedInputState(const TQNScopedInputState&) = delete;
    TQNScopedInputState& operator=(const TQNScopedInputState&) = delete;

private:
    const TQNInputState* mPrevious;
};
