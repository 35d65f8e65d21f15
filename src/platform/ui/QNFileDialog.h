#pragma once
// Every Open and Save As file dialog of the program goes through QNRunFileDialog, so that one
// handler decides how the user picks a file: a modal file dialog in the running program, a
// scripted answer in tests (a modal dialog would block an unattended run). UI thread only.

#include <QString>

#include <functional>

class QWidget;

enum class TQNFileDialogKind {
    // An existing file.
    Open,
    // A new or existing file in an existing folder; overwriting an existing one is confirmed.
    Save,
};

struct TQNFileDialogRequest {
    TQNFileDialogKind Kind = TQNFileDialogKind::Open;
    QWidget* Parent = nullptr;
    QString Caption;
    // Folder shown first; empty for the dialog's own choice.
    QString InitialFolder;
    // Name proposed (name part only, Save only).
    QString FileName;
    // Qt filter text, for example "UnrealScript (*.uc);;All files (*.*)".
    QString Filter;
    // Appended (with a dot) to a chosen name that has no extension.
    QString DefaultSuffix;
};

// Gets the chosen file's full name into FileName; false when the user cancelled.
using TQNFileDialogHandler = std::function<bool(const TQNFileDialogRequest& Request, QString& FileName)>;

// Asks through the installed handler, else a modal QFileDialog. FileName is emptied on cancel.
bool QNRunFileDialog(const TQNFileDialogRequest& Request, QString& FileName);

// Installs a handler for all later dialogs and returns the previous one; an empty handler brings
// the file dialog back.
TQNFileDialogHandler SetQNFileDialogHandler(TQNFileDialogHandler Handler);

// Installs a handler for its own lifetime and puts the previous one back.
class TQNScopedFileDialogHandler {
public:
    explicit TQNScopedFileDialogHandler(TQNFileDialogHandler Handler)
        : mPrevious(SetQNFileDialogHandler(std::move(Handler)))
    {
    }
    ~TQNScopedFileDialogHandler() { SetQNFileDialogHandler(std::move(mPrevious)); }
    TQNScopedFileDialogHandler(const TQNScopedFileDialogHandler&) = delete;
    TQNScopedFileDialogHandler& operator=(const TQNScopedFileDialogHandler&) = delete;

private:
    TQNFileDialogHandler mPrevious;
};
