#include "QNSaveFile.h"

#include <QFileInfo>
#include <QSaveFile>

bool TryWriteFileReplacing(const QString& FileName, QByteArrayView Bytes, QString* Error, bool bDirectWriteFallback)
{
    if (Error)
        Error->clear();
    QSaveFile file(FileName);
    file.setDirectWriteFallback(bDirectWriteFallback);
    // The explicit flush matters: commit() does not notice when writing out its buffer fails
    // and would put a file cut short in place of the old one.
    if (file.open(QIODevice::WriteOnly) && file.write(Bytes.data(), Bytes.size()) == Bytes.size() && file.flush() &&
        file.commit())
        return true;
    if (Error)
        *Error =
            QStringLiteral("Cannot write \"%1\": %2.").arg(QFileInfo(FileName).absoluteFilePath(), file.errorString());
    file.cancelWriting();
    return false;
}
