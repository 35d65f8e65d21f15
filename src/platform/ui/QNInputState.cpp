/*
 * Reads Ctrl state and mouse position from the live devices unless a test override is set. Each
 * override holds until it is reset with std::nullopt.
 */
#include "QNInputState.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// An empty optional means the real device answers. Both overrides last for the whole run.
std::optional<bool> GControlKeyDownOverride;
std::optional<QPoint> GMouseScreenPositionOverride;

} // namespace

bool QNIsControlKeyDown()
{
    if (GControlKeyDownOverride)
        return *GControlKeyDownOverride;
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

QPoint QNMouseScreenPosition()
{
    if (GMouseScreenPositionOverride)
        return *GMouseScreenPositionOverride;
    return QCursor::pos();
}

void QNSetControlKeyDownForTesting(std::optional<bool> Value)
{
    GControlKeyDownOverride = Value;
}

void QNSetMouseScreenPositionForTesting(std::optional<QPoint> Value)
{
    GMouseScreenPositionOverride = Value;
}
