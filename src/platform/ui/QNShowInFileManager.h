#pragma once
// Shows a file in the desktop's file manager with the file selected: the freedesktop
// org.freedesktop.FileManager1 ShowItems call on the session bus, and where no file manager
// answers it, the file's folder opened by the desktop's handler for folders. The path travels as
// a file URI argument, never through a shell or a command line. Replaceable, so tests see the
// request instead of a window opening. UI thread only.

#include "QNScopedHandler.h"

#include <QString>

#include <functional>

// True when a file manager took the request.
using TQNShowInFileManagerHandler = std::function<bool(const QString& AFileName)>;

bool QNShowInFileManager(const QString& AFileName);

// Installs a handler for all later requests and returns the previous one; an empty handler
// brings the desktop back.
TQNShowInFileManagerHandler SetQNShowInFileManagerHandler(TQNShowInFileManagerHandler Handler);

using TQNScopedShowInFileManagerHandler = TQNScopedHandler<TQNShowInFileManagerHandler, &SetQNShowInFileManagerHandler>;
