/*
 * Streams the source in 64 KiB blocks into a QSaveFile, commits it over the target, then stamps
 * the copy with the source's modification time.
 */
#include "QNFileCopy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr qint64 CopyBlockBytes = 1 << 16;

} // namespace

bool QNTryCopyFileOver(const QString& Source, const QString& Target, QString& AErrorMessage)
{
    AErrorMessage.clear();
    QFile input(Source);
    if (!input.open(QIODevice::ReadOnly)) {
        AErrorMessage = QStringLiteral("Cannot read \"%1\": %2").arg(Source, input.errorString());
        return false;
    }
    QSaveFile output(Target);
    if (!output.open(QIODevice::WriteOnly)) {
        AErrorMessage = QStringLiteral("Cannot write \"%1\": %2").arg(Target, output.errorString());
        return false;
    }
    QByteArray block;
    while (!input.atEnd()) {
        block = input.read(CopyBlockBytes);
        // An empty block with no error is a normal end; only an empty block with an error stops
        // the copy.
        if (block.isEmpty() && input.error() != QFileDevice::NoError) {
            AErrorMessage = QStringLiteral("Cannot read \"%1\": %2").arg(Source, input.errorString());
            // cancelWriting drops the temporary file, so the target stays untouched.
            output.cancelWriting();
            return false;
        }
        // A short write counts as a failure.
        if (output.write(block) != block.size()) {
            AErrorMessage = QStringLiteral("Cannot write \"%1\": %2").arg(Target, output.errorString());
            output.cancelWriting();
            return false;
        }
    }
    const QDateTime modified = QFileInfo(input).lastModified();
    if (!output.commit()) {
        AErrorMessage = QStringLiteral("Cannot write \"%1\": %2").arg(Target, output.errorString());
        return false;
    }
    QFile copied(Target);
    // If the copy cannot be reopened or its time cannot be set, the copy stays in place and the
    // call still returns true.
    if (modified.isValid() && copied.open(QIODevice::ReadWrite))
        copied.setFileTime(modified, QFileDevice::FileModificationTime);
    return true;
}
