#pragma once
// The system's information beep (a search that found nothing). It goes through QNBeep so that
// tests can count beeps instead of hearing them. UI thread only.

#include "QNScopedHandler.h"

#include <functional>
#include <utility>

using TQNBeepHandler = std::function<void()>;

// Beeps through the installed handler, else QApplication::beep().
void QNBeep();

// Installs a handler for all later beeps and returns the previous one; an empty handler brings
// the system's beep back.
TQNBeepHandler SetQNBeepHandler(TQNBeepHandler Handler);

// Installs a handler for its own lifetime and puts the previous one back.
using TQNScopedBeepHandler = TQNScopedHandler<TQNBeepHandler, &SetQNBeepHandler>;
