/*
 * Shows the progress of a file operation that runs on the calling thread and lets the user ask to
 * cancel it. BeginOperation resets the state and shows the dialog, UpdateOperation is called once
 * per file, and FinishOperation ends the active phase. Each of these calls Refresh, which repaints
 * and then runs pending events, so a Cancel click, Esc or a close request is handled between two
 * files. While bOperationActive is set, reject and closeEvent only set bCancelRequested, which the
 * caller's loop reads through CancelRequested before each file. The dialog does not hide itself;
 * the caller must hide it after FinishOperation.
 */
#include "uFrmFileOperationProgress.h"

#include "QNDesignFont.h"
#include "QNElidedLabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int ProgressClientWidth = 680;
constexpr int ProgressClientHeight = 190;
constexpr int ProgressMinimumWidth = 620;
constexpr int ProgressMinimumHeight = 220;
constexpr int ProgressFontPixels = 12;
constexpr int Border = 12;

} // namespace

// All widgets are parented to the dialog, so Qt frees them with it; the pointers are only kept for
// updates and accessors.
TfrmFileOperationProgress::TfrmFileOperationProgress(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmFileOperationProgress"));
    setWindowTitle(QStringLiteral("File Operation"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font = QNDesignFont(QStringLiteral("Segoe UI"), ProgressFontPixels);
    setFont(font);

    lblOperation = new QLabel(this);
    lblOperation->setObjectName(QStringLiteral("lblOperation"));
    QFont bold = font;
    bold.setBold(true);
    lblOperation->setFont(bold);
    lblCurrentFile = new TQNElidedLabel(Qt::ElideMiddle, QString(), this);
    lblCurrentFile->setObjectName(QStringLiteral("lblCurrentFile"));
    lblDestination = new TQNElidedLabel(Qt::ElideMiddle, QString(), this);
    lblDestination->setObjectName(QStringLiteral("lblDestination"));
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    // A range of 0..1 at value 0 is the idle state until BeginOperation sets the real range.
    pbProgress->setRange(0, 1);
    pbProgress->setValue(0);
    pbProgress->setTextVisible(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Not auto-default, so Enter does not trigger Cancel by accident.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, [this] { RequestCancel(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Border, Border, Border, Border);
    layout->addWidget(lblOperation);
    layout->addWidget(lblCurrentFile);
    layout->addWidget(lblDestination);
    layout->addWidget(pbProgress);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    setMinimumSize(ProgressMinimumWidth, ProgressMinimumHeight);
    // The height is the larger of the two height constants, so the first size never falls below
    // the minimum size set just above.
    resize(ProgressClientWidth, std::max(ProgressClientHeight, ProgressMinimumHeight));
}

TfrmFileOperationProgress::~TfrmFileOperationProgress() = default;

void TfrmFileOperationProgress::BeginOperation(const QString& AOperationCaption, int ATotalFileCount)
{
    bOperationActive = true;
    bCancelRequested = false;
    mOperationCaption = AOperationCaption;
    // Clamped to at least 1 so the bar never gets an empty range: a total of 0 or -3 becomes 1.
    mTotalFileCount = ATotalFileCount > 0 ? ATotalFileCount : 1;
    setWindowTitle(mOperationCaption);
    lblOperation->setText(mOperationCaption);
    lblCurrentFile->setText(QStringLiteral("Preparing..."));
    lblDestination->clear();
    pbProgress->setRange(0, mTotalFileCount);
    pbProgress->setValue(0);
    btnCancel->setEnabled(true);
    btnCancel->setText(QStringLiteral("Cancel"));
    // Application-modal: the events let through between two files must not reach any other
    // window, or the user could close the main window or start another operation meanwhile.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    Refresh();
}

void TfrmFileOperationProgress::UpdateOperation(int ACurrentFileIndex, const QString& ASourceFileName,
                                                const QString& ADestinationFileName)
{
    if (!bOperationActive)
        return;
    // The bar shows the files already finished before the current one: index 3 of 10 gives a value
    // of 2, and the clamp keeps a stray index inside 0..maximum.
    pbProgress->setValue(std::clamp(ACurrentFileIndex - 1, 0, pbProgress->maximum()));
    lblOperation->setText(
        QStringLiteral("%1: %2 of %3 files").arg(mOperationCaption).arg(ACurrentFileIndex).arg(mTotalFileCount));
    lblCurrentFile->setText(QStringLiteral("Source: ") + ASourceFileName);
    if (ADestinationFileName.isEmpty())
        lblDestination->clear();
    else
        lblDestination->setText(QStringLiteral("Destination: ") + ADestinationFileName);
    Refresh();
}

void TfrmFileOperationProgress::FinishOperation()
{
    // Filled on every finish, including cancel, so a cancelled run also ends at a full bar.
    pbProgress->setValue(pbProgress->maximum());
    bOperationActive = false;
    btnCancel->setEnabled(false);
    Refresh();
}

// Esc reaches reject; while an operation is active it becomes a cancel request, so the dialog
// cannot be dismissed under the running loop.
void TfrmFileOperationProgress::reject()
{
    if (bOperationActive) {
        RequestCancel();
        return;
    }
    QDialog::reject();
}

void TfrmFileOperationProgress::closeEvent(QCloseEvent* Event)
{
    // Ignoring the event keeps the window open; the close request is turned into a cancel request.
    if (bOperationActive) {
        Event->ignore();
        RequestCancel();
        return;
    }
    QDialog::closeEvent(Event);
}

// Only sets the flag; the running loop stops at its next CancelRequested check, so the current
// file still completes.
void TfrmFileOperationProgress::RequestCancel()
{
    bCancelRequested = true;
    btnCancel->setEnabled(false);
    btnCancel->setText(QStringLiteral("Cancelling..."));
}

void TfrmFileOperationProgress::Refresh()
{
    // repaint draws right away instead of waiting for the event loop, and processEvents then
    // delivers pending input such as a Cancel click.
    repaint();
    QApplication::processEvents();
}
