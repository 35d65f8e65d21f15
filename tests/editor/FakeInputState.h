#pragma once
// A keyboard and mouse state the test sets: installed with TQNScopedInputState, it answers
// every "is Ctrl held", "is the left button down" and "where is the mouse" of the add-ons.

#include "QNInputState.h"

class TFakeInputState : public TQNInputState {
public:
    bool ControlDown() const override { return bControl; }
    bool LeftButtonDown() const override { return bLeftButton; }
    QPoint CursorPos() const override { return Cursor; }

    bool bControl = false;
    bool bLeftButton = false;
    QPoint Cursor;
};
