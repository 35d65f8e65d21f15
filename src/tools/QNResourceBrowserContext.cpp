#include "QNResourceBrowserContext.h"

#include "QNAnsiText.h"
#include "QNGameFontScanThread.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

QString QNNormalizeResourceRoot(const QString& ARootDirectoryName)
{
    QString root = ARootDirectoryName.trimmed();
    if (root.isEmpty())
        return root;
    root = QDir::cleanPath(QDir(root).absolutePath());
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    return root;
}

QString QNNormalizeResourceIni(const QString& AGameIniFileName)
{
    const QString ini = AGameIniFileName.trimmed();
    return ini.isEmpty() ? ini : QDir::cleanPath(QFileInfo(ini).absoluteFilePath());
}

QString QNFormatResourceRate(double ARate)
{
    return QString::number(ARate, 'g', 15);
}

QString QNBuildResourceContextSignature(const QString& ARootDirectoryName, const QStringList& AEditPackageNames,
                                        const QString& AGameIniFileName, double AAnimTexFrameRate)
{
    QStringList parts;
    parts.append(QNNormalizeResourceRoot(ARootDirectoryName).toLower());
    parts.append(QNNormalizeResourceIni(AGameIniFileName).toLower());
    parts.append(QNFormatResourceRate(AAnimTexFrameRate));
    for (const QString& name : AEditPackageNames)
        parts.append(name.trimmed().toLower());
    return parts.join(QChar(1));
}

namespace {

struct TIniSection {
    QString Name;
    QList<QPair<QString, QString>> Values; // key, raw value, in file order
};

QList<TIniSection> ReadIniSections(const QString& AFileName)
{
    QList<TIniSection> sections;
    QString text;
    if (!QFileInfo(AFileName).isFile() || !TryReadAnsiTextFile(AFileName, text))
        return sections;
    for (QStringView rawLine : QStringView(text).tokenize(u'\n')) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.append({line.mid(1, line.size() - 2).trimmed().toString(), {}});
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !sections.isEmpty())
            sections.last().Values.append({line.left(equals).trimmed().toString(), line.mid(equals + 1).toString()});
    }
    return sections;
}

// The first value of the key in the section; false when it has none.
bool FindIniValue(const TIniSection& Section, const QString& Key, QString& Value)
{
    for (const auto& [key, value] : Section.Values) {
        if (key.compare(Key, Qt::CaseInsensitive) == 0) {
            Value = value;
            return true;
        }
    }
    return false;
}

bool TryReadSectionRate(const TIniSection& Section, double& Rate)
{
    QString text;
    if (Section.Name.trimmed().isEmpty() || !FindIniValue(Section, QStringLiteral("AnimTexFrameRate"), text))
        return false;
    bool bOk = false;
    const double value = text.trimmed().replace(u',', u'.').toDouble(&bOk);
    if (!bOk || !std::isfinite(value) || value <= 0)
        return false;
    Rate = std::clamp(value, 0.1, 100.0);
    return true;
}

} // namespace

double QNReadAnimTexFrameRate(const QString& AGameIniFileName)
{
    const QList<TIniSection> sections = ReadIniSections(AGameIniFileName);
    double rate = 30;
    QString viewportManager;
    for (const TIniSection& section : sections) {
        if (section.Name.compare(u"Engine.Engine", Qt::CaseInsensitive) == 0 &&
            FindIniValue(section, QStringLiteral("ViewportManager"), viewportManager))
            break;
    }
    viewportManager = viewportManager.trimmed();
    if (!viewportManager.isEmpty()) {
        for (const TIniSection& section : sections) {
            if (section.Name.compare(viewportManager, Qt::CaseInsensitive) == 0)
                if (TryReadSectionRate(section, rate))
                    return rate;
        }
    }
    for (const TIniSection& section : sections) {
        if (TryReadSectionRate(section, rate))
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
    if (APackageCount <= 0)
        return 0;
    return int(std::lround(double(ACompletedCount) * 100.0 / double(APackageCount)));
}

QString QNResourceScanProgressCaption(int APackageCount, int ACompletedCount, int AActiveCount,
                                      const QString& ACurrentPackageFileName, int AWorkerCount, QString* Hint)
{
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
        return QStringLiteral("%1% - %2 of %3 packages; starting %4 workers...").arg(percent).arg(c).arg(n).arg(AWorkerCount);
    if (Hint)
        *Hint = ACurrentPackageFileName;
    const QString fileName = QFileInfo(ACurrentPackageFileName).fileName();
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

QStringList QNResourceScanCompletionLogLines(const TQNGameFontScanThread& AScan)
{
    QStringList lines;
    const QString errorText = AScan.ErrorText();
    if (!errorText.isEmpty())
        lines.append(QStringLiteral("Error: Game Font/Texture/Sound Browser package scan failed: ") + errorText);
    if (AScan.GetSkippedPackageCount() > 0) {
        QList<TQNGameFontScanError> errors;
        AScan.CopyPackageErrors(&errors);
        lines.append(QStringLiteral("> Game Font/Texture/Sound Browser: %1 Unreal package(s) could not be read.")
                         .arg(errors.size()));
        for (const TQNGameFontScanError& error : std::as_const(errors))
            lines.append(QStringLiteral("Error: %1 - %2: %3")
                             .arg(QDir::toNativeSeparators(error.PackageFileName), error.ExceptionClassName,
                                  error.MessageText));
    }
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
