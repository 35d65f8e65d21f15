#pragma once
// Every message box of the program goes through QNPrompt, so that one handler decides how the
// user is asked: modal message boxes in the running program, scripted answers in tests (a
// modal dialog would block an unattended run). UI thread only.

#include "QNScopedHandler.h"

#include <QString>

#include <functional>

enum class TQNPromptKind { Information, Warning, Error, Confirmation };

// Buttons offered, combined as flags; the answer is one of them.
enum TQNPromptButton : unsigned {
    pbNone = 0,
    pbOk = 1,
    pbCancel = 2,
    pbYes = 4,
    pbNo = 8,
};

using TQNPromptHandler = std::function<TQNPromptButton(TQNPromptKind Kind, const QString& Text, unsigned Buttons)>;

// Asks the user. Without a handler of its own a modal message box on the active window asks;
// closing it without a choice answers Cancel, else No, else the only button offered.
TQNPromptButton QNPrompt(TQNPromptKind Kind, const QString& Text, unsigned Buttons = pbOk);

// Installs a handler for all later prompts and returns the previous one; an empty handler
// brings the message box back.
TQNPromptHandler SetQNPromptHandler(TQNPromptHandler Handler);

// Installs a handler for its own lifetime and puts the previous one back.
using TQNScopedPromptHandler = TQNScopedHandler<TQNPromptHandler, &SetQNPromptHandler>;
