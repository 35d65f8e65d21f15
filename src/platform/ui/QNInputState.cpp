#include "QNInputState.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

const TQNInputState*& Installed()
{
    static const TQNInputState* state = nullptr;
    return state;
}

} // namespace

TQNInputState::~TQNInputState() = default;

bool TQNInputState::ControlDown() const
{
    // Asks the window system: the modifiers of the last event may be stale when the key went
    // down or up while another window had the focus.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool TQNInputState::LeftButtonDown() const
{
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

QPoint TQNInputState::CursorPos() const
{
    return QCursor::pos();
}

const TQNInputState& QNInputState()
{
    static const TQNInputState system;
    return Installed() ? *Installed() : system;
}

const TQNInputState* SetQNInputState(const TQNInputState* Value)
{
    const TQNInputState* previous = Installed();
    Installed() = Value;
    return previous;
}
