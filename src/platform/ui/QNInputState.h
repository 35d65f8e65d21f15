#pragma once
// The keyboard and mouse state code insight reads outside of an input event: whether Ctrl is
// held and where the mouse is on the screen. Tests replace either answer with a fixed one so
// that they never depend on the real devices. UI thread only.

#include <QPoint>

#include <optional>

// True while a Ctrl key is held (as of the event being handled).
bool QNIsControlKeyDown();
// The mouse position in global screen coordinates.
QPoint QNMouseScreenPosition();

// Fixed answers for tests; std::nullopt goes back to the real state.
void QNSetControlKeyDownForTesting(std::optional<bool> Value);
void QNSetMouseScreenPositionForTesting(std::optional<QPoint> Value);
