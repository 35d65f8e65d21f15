/*
 * Turns resource browser settings into a comparable context signature, reads the procedural
 * texture rate from a game ini, and formats the progress, status and log text for a package scan.
 * Every function is a free helper with no shared state. The signature uses the same root and ini
 * normalisation the callers get from QNNormalizeResourceRoot and QNNormalizeResourceIni. The
 * completion log lines are built from copies of a TQNResourceScanThread's error lists.
 */
#include "QNResourceBrowserContext.h"

#include "QNResourceScanThread.h"
#include "QNIniFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

QString QNNormalizeResourceRoot(const QString& ARootDirectoryName)
{
    QString root = ARootDirectoryName.trimmed();
    // An empty or blank name stays empty rather than resolving to the working directory.
    if (root.isEmpty())
        return root;
    root = QDir::cleanPath(QDir(root).absolutePath());
    // The size check keeps a lone "/" root intact while trailing slashes are stripped elsewhere.
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    return root;
}

QString QNNormalizeResourceIni(const QString& AGameIniFileName)
{
    const QString ini = AGameIniFileName.trimmed();
    // As with the root, an empty name is returned as is, so it never turns into a path under the
    // working directory.
    return ini.isEmpty() ? ini : QDir::cleanPath(QFileInfo(ini).absoluteFilePath());
}

QString QNFormatResourceRate(double ARate)
{
    // Fifteen significant digits in 'g' form give compact, stable text, e.g. 30 gives "30" and
    // 29.97 gives "29.97".
    return QString::number(ARate, 'g', 15);
}

QString QNBuildResourceContextSignature(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                        const QString& AGameIniFileName, double AAnimTexFrameRate)
{
    // Paths and package names are lowercased so that a change of case alone leaves the signature
    // the same. The package order still counts.
    QStringList parts;
    parts.append(QNNormalizeResourceRoot(ARootDirectoryName).toLower());
    parts.append(QNNormalizeResourceIni(AGameIniFileName).toLower());
    parts.append(QNFormatResourceRate(AAnimTexFrameRate));
    for (const QString& name : AEditPackageNames)
        parts.append(name.trimmed().toLower());
    // The fields are joined with U+0001, e.g. root "C:/UT", ini "C:/UT/System/UT.ini", rate 30 and
    // package "Engine" give "c:/ut", "c:/ut/system/ut.ini", "30", "engine" with that character
    // between them.
    return parts.join(QChar(1));
}

namespace {

// A section's readable AnimTexFrameRate above 0, clamped; false when it gives none.
bool TryReadSectionRate(const TQNIniFile& Ini, const QString& Section, double& Rate)
{
    // A blank section name, such as an unset ViewportManager, is rejected before any lookup.
    if (Section.trimmed().isEmpty() || !Ini.ValueExists(Section, QStringLiteral("AnimTexFrameRate")))
        return false;
    bool bOk = false;
    // A decimal comma is accepted, so "29,97" parses as 29.97.
    const double value = Ini.ReadString(Section, QStringLiteral("AnimTexFrameRate"), QString())
                             .trimmed()
                             .replace(u',', u'.')
                             .toDouble(&bOk);
    if (!bOk || !std::isfinite(value) || value <= 0)
        return false;
    // Zero, negative and non-finite values were already rejected. Others are clamped, so 250
    // becomes 100 and 0.05 becomes 0.1.
    Rate = std::clamp(value, 0.1, 100.0);
    return true;
}

} // namespace

double QNReadAnimTexFrameRate(const QString& AGameIniFileName)
{
    TQNIniFile ini;
    // A missing, unreadable or unloadable file gives the default of 30 Hz.
    if (AGameIniFileName.isEmpty() || !QFileInfo(AGameIniFileName).isFile() || !ini.Load(AGameIniFileName))
        return 30;
    double rate = 30;
    const QString viewportManager =
        ini.ReadString(QStringLiteral("Engine.Engine"), QStringLiteral("ViewportManager"), QString()).trimmed();
    // The section named by Engine.Engine's ViewportManager key is tried first. After it, each
    // section is tried in SectionNames order, and the first valid rate wins.
    if (TryReadSectionRate(ini, viewportManager, rate))
        return rate;
    for (const QString& section : ini.SectionNames()) {
        if (TryReadSectionRate(ini, section, rate))
            return rate;
    }
    return 30;
}

QString QNAnimTexRateLogLine(double ARate)
{
    return QStringLiteral("> Game Font/Texture/Sound Browser: procedural texture rate = %1 Hz.")
        .arg(QString::number(ARate, 'g', 3));
}

int QNResourceScanPercent(int APackageCount, int ACompletedCount)
{
    // No packages means 0%, which also avoids a division by zero.
    if (APackageCount <= 0)
        return 0;
    // Rounds to the nearest value, halves away from zero: 1 of 3 gives 33, 2 of 3 gives 67.
    return int(std::lround(double(ACompletedCount) * 100.0 / double(APackageCount)));
}

QString QNResourceScanProgressCaption(int APackageCount, int ACompletedCount, int AActiveCount,
                                      const QString& ACurrentPackageFileName, int AWorkerCount, QString* Hint)
{
    // Hint is cleared first, so it stays empty on every path except the one that names a current
    // package.
    if (Hint)
        Hint->clear();
    const int n = APackageCount;
    const int c = ACompletedCount;
    if (n <= 0)
        return QStringLiteral("0% - Collecting Unreal package list...");
    if (c >= n)
        return QStringLiteral("100% - Package scan complete (%1 of %2)").arg(n).arg(n);
    const int percent = QNResourceScanPercent(n, c);
    if (ACurrentPackageFileName.isEmpty())
        return QStringLiteral("%1% - %2 of %3 packages; starting %4 workers...")
            .arg(percent)
            .arg(c)
            .arg(n)
            .arg(AWorkerCount);
    if (Hint)
        *Hint = ACurrentPackageFileName;
    const QString fileName = QFileInfo(ACurrentPackageFileName).fileName();
    // A negative active count is treated as 0. For example, 200 packages, 50 done,
    // "/ut/Textures/Foo.utx" and 3 active with 4 workers give "25% - 50 of 200 packages; loading
    // Foo.utx (+3 active, 4 workers)".
    const int a = std::max(AActiveCount, 0);
    if (a == 0)
        return QStringLiteral("%1% - %2 of %3 packages; loading %4 (%5 workers)")
            .arg(percent)
            .arg(c)
            .arg(n)
            .arg(fileName)
            .arg(AWorkerCount);
    return QStringLiteral("%1% - %2 of %3 packages; loading %4 (+%5 active, %6 workers)")
        .arg(percent)
        .arg(c)
        .arg(n)
        .arg(fileName)
        .arg(a)
        .arg(AWorkerCount);
}

QString QNResourceScanRunningStatus(int AFontCount, int ATextureCount, int ASoundCount, int AConversationCount,
                                    int ASkippedCount)
{
    return QStringLiteral("Scanning Unreal packages... %1 font(s), %2 texture(s), %3 sound(s), %4 conversation "
                          "row(s); %5 package(s) skipped.")
        .arg(AFontCount)
        .arg(ATextureCount)
        .arg(ASoundCount)
        .arg(AConversationCount)
        .arg(ASkippedCount);
}

QString QNResourceScanCompletedStatus(int AFontCount, int ATextureCount, int ASoundCount, int AConversationCount,
                                      int ALoadedCount, int ASkippedCount)
{
    return QStringLiteral("%1 fonts, %2 textures, %3 sounds and %4 conversation row(s) found in %5 packages; %6 "
                          "packages skipped.")
        .arg(AFontCount)
        .arg(ATextureCount)
        .arg(ASoundCount)
        .arg(AConversationCount)
        .arg(ALoadedCount)
        .arg(ASkippedCount);
}

QString QNResourceScanReusedStatus(int AFontCount, int ATextureCount, int ASoundCount, int AConversationCount)
{
    return QStringLiteral("%1 fonts, %2 textures, %3 sounds and %4 conversation row(s) reused from already opened "
                          "Resource Browser.")
        .arg(AFontCount)
        .arg(ATextureCount)
        .arg(ASoundCount)
        .arg(AConversationCount);
}

QStringList QNResourceScanCompletionLogLines(const TQNResourceScanThread& AScan)
{
    QStringList lines;
    const QString errorText = AScan.ErrorText();
    if (!errorText.isEmpty())
        lines.append(QStringLiteral("Error: Game Font/Texture/Sound Browser package scan failed: ") + errorText);
    if (AScan.GetSkippedPackageCount() > 0) {
        QList<TQNGameFontScanError> errors;
        AScan.CopyPackageErrors(&errors);
        // The count shown is the size of the copied error list, not GetSkippedPackageCount.
        lines.append(QStringLiteral("> Game Font/Texture/Sound Browser: %1 Unreal package(s) could not be read.")
                         .arg(errors.size()));
        for (const TQNGameFontScanError& error : std::as_const(errors))
            lines.append(
                QStringLiteral("Error: %1 - %2: %3")
                    .arg(QDir::toNativeSeparators(error.PackageFileName), error.ExceptionClassName, error.MessageText));
    }
    // Partial reads are reported whether or not any package was skipped. Only file names are
    // listed, with the first failure's message alone.
    QList<TQNGameFontScanError> partial;
    AScan.CopyPartialReadErrors(&partial);
    if (!partial.isEmpty()) {
        QStringList names;
        for (const TQNGameFontScanError& error : std::as_const(partial))
            names.append(QFileInfo(error.PackageFileName).fileName());
        lines.append(QStringLiteral("Warning: Game Font/Texture/Sound Browser: %1 Unreal package(s) were read only in "
                                    "part; the resources found before the failure are listed (%2; first failure: %3).")
                         .arg(partial.size())
                         .arg(names.join(QStringLiteral(", ")), partial.first().MessageText));
    }
    return lines;
}
