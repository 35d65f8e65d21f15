/*
 * Routes every file request through one program-wide handler held in a function-local static, and
 * falls back to a modal QFileDialog when none is installed. QNRunFileDialog clears the result
 * first and again on a cancel or an empty answer, so the caller gets either a name or an empty
 * string.
 */
#include "QNFileDialog.h"

#include <QDir>
#include <QFileDialog>

namespace {

TQNFileDialogHandler& FileDialogHandler()
{
    static TQNFileDialogHandler handler;
    return handler;
}

bool AskWithFileDialog(const TQNFileDialogRequest& Request, QString& FileName)
{
    QFileDialog dialog(Request.Parent, Request.Caption, Request.InitialFolder, Request.Filter);
    dialog.setDefaultSuffix(Request.DefaultSuffix);
    if (Request.Kind == TQNFileDialogKind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!Request.FileName.isEmpty())
            dialog.selectFile(Request.FileName);
    }
    // A cancel, or an accept with nothing selected, counts as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // cleanPath normalises separators and removes "." and ".." parts.
    FileName = QDir::cleanPath(dialog.selectedFiles().front());
    return true;
}

} // namespace

bool QNRunFileDialog(const TQNFileDialogRequest& Request, QString& FileName)
{
    FileName.clear();
    const bool bChosen =
        FileDialogHandler() ? FileDialogHandler()(Request, FileName) : AskWithFileDialog(Request, FileName);
    if (!bChosen || FileName.isEmpty()) {
        FileName.clear();
        return false;
    }
    return true;
}

TQNFileDialogHandler SetQNFileDialogHandler(TQNFileDialogHandler Value)
{
    // Takes the old handler out before installing the new one and returns it, so a scoped handler
    // can put it back.
    TQNFileDialogHandler previous = std::move(FileDialogHandler());
    FileDialogHandler() = std::move(Value);
    return previous;
}
