#pragma once
// Every modal dialog of the program runs through QNRunModal, so that one runner decides how:
// QDialog::exec in the running program, a script that works the dialog's controls and closes
// it in tests (a modal loop would block an unattended run). UI thread only.

#include "QNScopedHandler.h"

#include <functional>
#include <utility>

class QDialog;
class QWidget;

// Gets the dialog ready to show and returns its result code (QDialog::Accepted or Rejected).
using TQNModalRunner = std::function<int(QDialog& Dialog)>;

// Runs the dialog modally: through the installed runner, else Dialog.exec().
int QNRunModal(QDialog& Dialog);

// Installs a runner for all later dialogs and returns the previous one; an empty runner brings
// exec back.
TQNModalRunner SetQNModalRunner(TQNModalRunner Runner);

// Installs a runner for its own lifetime and puts the previous one back.
using TQNScopedModalRunner = TQNScopedHandler<TQNModalRunner, &SetQNModalRunner>;

// A window that is not a dialog (the resource browser serving as a picker) runs modally through
// QNRunModalWindow: shown application-modal until it hides, or worked by the installed runner.
// The window keeps its own result.
using TQNModalWindowRunner = std::function<void(QWidget& Window)>;

void QNRunModalWindow(QWidget& Window);
TQNModalWindowRunner SetQNModalWindowRunner(TQNModalWindowRunner Runner);
using TQNScopedModalWindowRunner = TQNScopedHandler<TQNModalWindowRunner, &SetQNModalWindowRunner>;
