#pragma once
// The "File Operation" progress dialog of a copy, move or delete of class source files. The
// operation runs on the user-interface thread; each step shows the dialog's state and lets
// pending events run, which is where a click on Cancel is taken.
//
// While an operation is active the dialog is application-modal: the events that run between two
// files reach no other window, so nothing can close the main window or start a second operation
// under the running one. Closing the dialog (or Esc) while active is refused and counts as
// Cancel. UI thread only.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmFileOperationProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFileOperationProgress(QWidget* AOwner = nullptr);
    ~TfrmFileOperationProgress() override;

    // Resets the cancel request, shows the dialog (application-modal) with the caption and a bar
    // of ATotalFileCount steps (1 when not positive) and lets pending events run.
    void BeginOperation(const QString& AOperationCaption, int ATotalFileCount);
    // Only while active: "<caption>: n of total files", the source and (when not empty) the
    // destination; bar at n - 1; then pending events run.
    void UpdateOperation(int ACurrentFileIndex, const QString& ASourceFileName, const QString& ADestinationFileName);
    // Bar full, Cancel disabled, no longer active.
    void FinishOperation();
    bool CancelRequested() const { return bCancelRequested; }
    bool OperationActive() const { return bOperationActive; }

    QLabel* OperationLabel() const { return lblOperation; }
    QLabel* CurrentFileLabel() const { return lblCurrentFile; }
    QLabel* DestinationLabel() const { return lblDestination; }
    QProgressBar* ProgressBar() const { return pbProgress; }
    QPushButton* CancelButton() const { return btnCancel; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void RequestCancel();
    void Refresh();

    bool bOperationActive = false;
    bool bCancelRequested = false;
    QString mOperationCaption;
    int mTotalFileCount = 0;

    QLabel* lblOperation = nullptr;
    QLabel* lblCurrentFile = nullptr;
    QLabel* lblDestination = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btnCancel = nullptr;
};
