#pragma once
// Every one-line text question of the program goes through QNInputQuery, so that one handler
// decides how the user is asked: a modal input box in the running program, scripted answers in
// tests. UI thread only.

#include "QNScopedHandler.h"

#include <QString>

#include <functional>

// True with the (possibly edited) Value when the user confirmed; false leaves Value unchanged.
using TQNInputQueryHandler = std::function<bool(const QString& ACaption, const QString& APrompt, QString& Value)>;

// Asks for a text with Value as the default. Without a handler of its own a modal input box on
// the active window asks.
bool QNInputQuery(const QString& ACaption, const QString& APrompt, QString& Value);

// Installs a handler for all later questions and returns the previous one; an empty handler
// brings the input box back.
TQNInputQueryHandler SetQNInputQueryHandler(TQNInputQueryHandler Handler);

using TQNScopedInputQueryHandler = TQNScopedHandler<TQNInputQueryHandler, &SetQNInputQueryHandler>;
