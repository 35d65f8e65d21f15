/*
 * Copies, moves and deletes single files with POSIX calls, and reads package names from script
 * paths. A copy goes through CopyFileInPlace: CopyToTemporary writes and flushes a hidden copy
 * beside the target, then InstallTemporary renames it into place. A move renames, and falls back
 * on that copy plus an unlink of the source only across file systems. PrepareTarget makes an
 * existing target writable before it is replaced, and ClearTargetReadOnly afterwards turns a
 * failure into a warning. Every error passes through Fail, which formats it with QNFileErrorText.
 */
#include "QNClassSourceFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each pass of the copy loop reads at most 64 KiB.
constexpr qsizetype CopyChunkBytes = 1 << 16;

QByteArray Native(const QString& Path)
{
    // encodeName gives the local 8-bit form of the path, which the POSIX calls take.
    return QFile::encodeName(Path);
}

// Always answers false, so a caller can report and return in one statement.
bool Fail(QString& ErrorText, int ErrorCode, const QString& Path)
{
    ErrorText = QNFileErrorText(ErrorCode, Path);
    return false;
}

bool Exists(const QByteArray& Path)
{
    struct stat info;
    // lstat does not follow a symbolic link, so a link whose target is missing still counts as
    // present.
    return ::lstat(Path.constData(), &info) == 0;
}

// rename(2) that refuses to replace an existing target. File systems without the kernel's
// no-replace rename get a hard link and an unlink (which also refuses an existing target), and
// those without hard links a check for the target just before a plain rename. 0 or an errno.
int RenameNoReplace(const QByteArray& From, const QByteArray& To)
{
    if (::renameat2(AT_FDCWD, From.constData(), AT_FDCWD, To.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only the errors that mean the no-replace flag is unsupported fall through; any other, EEXIST
    // among them, is the answer.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return errno;
    // link itself fails with EEXIST when To exists, which keeps the no-replace rule.
    if (::link(From.constData(), To.constData()) == 0) {
        if (::unlink(From.constData()) != 0) {
            // errno is saved before the cleanup unlink can change it; removing To undoes the link.
            const int error = errno;
            ::unlink(To.constData());
            return error;
        }
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
        return errno;
    if (Exists(To))
        return EEXIST;
    return ::rename(From.constData(), To.constData()) == 0 ? 0 : errno;
}

int WriteAll(int Descriptor, const char* Data, qsizetype Size)
{
    // write may take fewer bytes than asked, so the loop advances by what was written; EINTR
    // retries.
    while (Size > 0) {
        const ssize_t written = ::write(Descriptor, Data, static_cast<size_t>(Size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        Data += written;
        Size -= written;
    }
    return 0;
}

// Copies the source's bytes and permissions into a new temporary file in the target's folder,
// flushed to disk. On success TemporaryName names it; on failure nothing is left behind.
bool CopyToTemporary(const QString& SourceFileName, const QString& TargetFileName, QByteArray& TemporaryName,
                     QString& ErrorText)
{
    const int source = ::open(Native(SourceFileName).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return Fail(ErrorText, errno, SourceFileName);
    struct stat info;
    if (::fstat(source, &info) != 0) {
        const int error = errno;
        ::close(source);
        return Fail(ErrorText, error, SourceFileName);
    }
    const QFileInfo target(TargetFileName);
    // The temporary file sits in the target's own folder so the final rename stays within one file
    // system, e.g. /g/Engine/Classes/.Actor.uc.quarnel-XXXXXX. mkostemp fills in the six X's in
    // place, which is why TemporaryName's own buffer is passed.
    TemporaryName =
        Native(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".quarnel-XXXXXX"));
    const int copy = ::mkostemp(TemporaryName.data(), O_CLOEXEC);
    if (copy < 0) {
        const int error = errno;
        ::close(source);
        return Fail(ErrorText, error, TargetFileName);
    }

    int error = 0;
    // Write errors name the target; a read error switches the path to the source.
    QString errorPath = TargetFileName;
    QByteArray buffer(CopyChunkBytes, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(source, buffer.data(), static_cast<size_t>(buffer.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            errorPath = SourceFileName;
            break;
        }
        // A read of zero bytes is end of file.
        if (got == 0)
            break;
        if ((error = WriteAll(copy, buffer.constData(), got)) != 0)
            break;
    }
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits of st_mode.
    if (error == 0 && ::fchmod(copy, info.st_mode & 07777) != 0)
        error = errno;
    // fsync puts the data on disk before the rename makes the copy the target.
    if (error == 0 && ::fsync(copy) != 0)
        error = errno;
    // close runs even after an earlier error, but its own error is kept only when there was none
    // before.
    if (::close(copy) != 0 && error == 0)
        error = errno;
    ::close(source);
    if (error != 0) {
        ::unlink(TemporaryName.constData());
        return Fail(ErrorText, error, errorPath);
    }
    return true;
}

// Puts a finished temporary copy in place of the target.
bool InstallTemporary(const QByteArray& TemporaryName, const QString& TargetFileName, bool bOverwriteExisting,
                      QString& ErrorText)
{
    const QByteArray target = Native(TargetFileName);
    // When overwriting, a plain rename replaces the target in one step.
    const int error = bOverwriteExisting ? (::rename(TemporaryName.constData(), target.constData()) == 0 ? 0 : errno)
                                         : RenameNoReplace(TemporaryName, target);
    if (error == 0)
        return true;
    ::unlink(TemporaryName.constData());
    return Fail(ErrorText, error, TargetFileName);
}

bool CopyFileInPlace(const QString& SourceFileName, const QString& TargetFileName, bool bOverwriteExisting,
                     QString& ErrorText)
{
    // Checking first avoids copying a whole file only to be refused. The no-replace rename still
    // enforces the rule at the end.
    if (!bOverwriteExisting && Exists(Native(TargetFileName)))
        return Fail(ErrorText, EEXIST, TargetFileName);
    QByteArray temporary;
    if (!CopyToTemporary(SourceFileName, TargetFileName, temporary, ErrorText))
        return false;
    return InstallTemporary(temporary, TargetFileName, bOverwriteExisting, ErrorText);
}

// The target of a replacing step must be writable first, as the step would be refused on a
// system that honours the read-only mark.
bool PrepareTarget(const QString& TargetFileName, bool bOverwriteExisting, QString& ErrorText)
{
    // Nothing is done unless an existing file is about to be replaced.
    if (bOverwriteExisting && Exists(Native(TargetFileName)))
        return QNClearReadOnlyAttribute(TargetFileName, ErrorText);
    return true;
}

void ClearTargetReadOnly(const QString& TargetFileName, const QString& AWarningLead, QString& ErrorText)
{
    QString error;
    // A failure here is only a warning: the caller still answers true, and ErrorText holds the
    // lead followed by the message.
    if (!QNClearReadOnlyAttribute(TargetFileName, error))
        ErrorText = AWarningLead + error;
}

} // namespace

QString QNExpandSourceFileName(const QString& AFileName)
{
    // For example, " sub\A.uc " with the current folder /home/p gives /home/p/sub/A.uc.
    QString path = AFileName.trimmed();
    if (path.isEmpty())
        return {};
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(path))
        path = QDir::current().absoluteFilePath(path);
    return QDir::cleanPath(path);
}

QString QNScriptPackageName(const QString& AFileName)
{
    const QString path = QNExpandSourceFileName(AFileName);
    const qsizetype fileSlash = path.lastIndexOf(QLatin1Char('/'));
    // A value of 0 or less means there is no folder part, or the file lies directly in the root.
    if (fileSlash <= 0)
        return {};
    const QStringView folder = QStringView(path).left(fileSlash);
    const qsizetype folderSlash = folder.lastIndexOf(QLatin1Char('/'));
    // For /g/Engine/Classes/Actor.uc, folder is /g/Engine/Classes, its last part is Classes, the
    // package folder is /g/Engine and the answer is Engine.
    if (folderSlash <= 0 || folder.mid(folderSlash + 1).compare(u"Classes", Qt::CaseInsensitive) != 0)
        return {};
    const QStringView package = folder.left(folderSlash);
    return package.mid(package.lastIndexOf(QLatin1Char('/')) + 1).toString();
}

bool QNIsProtectedPackageName(const QString& APackageName)
{
    return APackageName.compare(QLatin1String("Core"), Qt::CaseInsensitive) == 0 ||
           APackageName.compare(QLatin1String("Engine"), Qt::CaseInsensitive) == 0;
}

bool QNIsProtectedSourceFile(const QString& AFileName)
{
    return QNIsProtectedPackageName(QNScriptPackageName(AFileName));
}

QString QNFileErrorText(int ErrorCode, const QString& APath)
{
    // qt_error_string gives the system's message for the errno value.
    return qt_error_string(ErrorCode) + QStringLiteral(" [") + APath + QStringLiteral("]");
}

bool QNClearReadOnlyAttribute(const QString& AFileName, QString& ErrorText)
{
    ErrorText.clear();
    const QByteArray path = Native(AFileName);
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return Fail(ErrorText, errno, AFileName);
    // chmod runs only when owner-write is missing, and keeps the other bits. stat follows links,
    // so a link's target is the file changed.
    if ((info.st_mode & S_IWUSR) == 0 && ::chmod(path.constData(), (info.st_mode & 07777) | S_IWUSR) != 0)
        return Fail(ErrorText, errno, AFileName);
    return true;
}

bool QNCopyFileWithoutExceptions(const QString& SourceFileName, const QString& TargetFileName, bool bOverwriteExisting,
                                 QString& ErrorText)
{
    ErrorText.clear();
    // The read-only mark is cleared before copying, so a replacing step is not refused.
    if (!PrepareTarget(TargetFileName, bOverwriteExisting, ErrorText) ||
        !CopyFileInPlace(SourceFileName, TargetFileName, bOverwriteExisting, ErrorText))
        return false;
    // The copy kept the source's mode, which may lack owner-write.
    ClearTargetReadOnly(TargetFileName,
                        QStringLiteral("The file was copied, but its Read-only attribute could not be cleared: "),
                        ErrorText);
    return true;
}

bool QNMoveFileWithoutExceptions(const QString& SourceFileName, const QString& TargetFileName, bool bOverwriteExisting,
                                 QString& ErrorText)
{
    ErrorText.clear();
    if (!PrepareTarget(TargetFileName, bOverwriteExisting, ErrorText))
        return false;
    const QByteArray source = Native(SourceFileName);
    const QByteArray target = Native(TargetFileName);
    int error = bOverwriteExisting ? (::rename(source.constData(), target.constData()) == 0 ? 0 : errno)
                                   : RenameNoReplace(source, target);
    // EXDEV means rename cannot cross file systems.
    if (error == EXDEV) {
        // Another file system: the source goes only once its copy is complete on disk.
        if (!CopyFileInPlace(SourceFileName, TargetFileName, bOverwriteExisting, ErrorText))
            return false;
        if (::unlink(source.constData()) != 0)
            return Fail(ErrorText, errno, SourceFileName);
        // The error is reset so that the shared read-only step below runs.
        error = 0;
    }
    if (error != 0)
        return Fail(ErrorText, error, TargetFileName);
    ClearTargetReadOnly(TargetFileName,
                        QStringLiteral("The file was moved, but its Read-only attribute could not be cleared: "),
                        ErrorText);
    return true;
}

bool QNDeleteFileWithoutExceptions(const QString& AFileName, QString& ErrorText)
{
    // QNClearReadOnlyAttribute clears ErrorText, so a successful delete leaves it empty.
    if (!QNClearReadOnlyAttribute(AFileName, ErrorText))
        return false;
    if (::unlink(Native(AFileName).constData()) != 0)
        return Fail(ErrorText, errno, AFileName);
    return true;
}
