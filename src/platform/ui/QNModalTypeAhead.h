#pragma once
// Keys typed ahead of a modal dialog. The user presses a shortcut and types at once; the keys go
// to the window that has the focus. Once the dialog shows, that window is blocked, and Qt drops
// the keys still coming for it (those typed while the dialog was being prepared, and those typed
// before the window system focuses the dialog) before any event filter sees them.
// TQNModalTypeAhead hands them to the dialog instead, in the order typed, so that they reach its
// focus widget.
//
// It watches the window system's event queue through Qt's one handler for it (a private Qt
// interface): inert while another holds it, the keys then dropped as before. UI thread only.

#include <memory>

class QWidget;

class TQNModalTypeAhead {
public:
    // Watches for its own lifetime. While Dialog's window is the modal window on top, every key
    // for a window it blocks goes to it; other keys, and all keys while it is hidden, go where
    // they are addressed.
    explicit TQNModalTypeAhead(QWidget& Dialog);
    ~TQNModalTypeAhead();
    TQNModalTypeAhead(const TQNModalTypeAhead&) = delete;
    TQNModalTypeAhead& operator=(const TQNModalTypeAhead&) = delete;

private:
    class THandler;
    std::unique_ptr<THandler> mHandler;
};
