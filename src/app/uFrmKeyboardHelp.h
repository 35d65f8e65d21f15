#pragma once
// The modal "Keyboard Shortcuts" window: the shortcut list in a read-only fixed-width text
// view, so that the padded columns line up. Created for one showing and freed after it; runs
// through QNRunModal. UI thread only.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

class TfrmKeyboardHelp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKeyboardHelp(QWidget* Parent = nullptr);

    // Shows the lines (none: an empty view) with the caret at the very start.
    void Execute(const QStringList& ALines);

    QPlainTextEdit* ShortcutsView() const { return memShortcuts; }
    QPushButton* CloseButton() const { return btnClose; }

private:
    // Widens the window so that the longest line shows whole (at most the screen's width).
    void FitWidthToLines(const QStringList& ALines);

    QPlainTextEdit* memShortcuts = nullptr;
    QPushButton* btnClose = nullptr;
};
