/*
 * Formats sound facts for display and builds the file name proposed for an export.
 * QNFormatSoundAudioInfo combines the sample rate and playback time formatters with the bit,
 * channel and bitrate texts, and leaves out facts that are unknown. Number texts follow the
 * default QLocale.
 */
#include "QNGameSoundFormat.h"

#include "QNSoundPlayer.h"
#include "QNResourceReferences.h"
#include "uFrmResourceBrowser.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

QString QNFormatPlaybackTime(int AMilliseconds)
{
    const int ms = std::max(AMilliseconds, 0);
    // 83456 ms gives 83456 / 60000 = 1, then 83 % 60 = 23, then 456 / 10 = 45, so "01:23.45".
    // Hundredths are cut off, not rounded.
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000 / 10, 2, 10, QLatin1Char('0'));
}

QString QNFormatAudioSampleRate(int ASampleRateHz)
{
    if (ASampleRateHz <= 0)
        return QString();
    // 48000 gives "48 kHz"; 44100 is not whole and takes the decimal path.
    if (ASampleRateHz % 1000 == 0)
        return QStringLiteral("%1 kHz").arg(ASampleRateHz / 1000);
    // The pattern "0.###": at most three decimals, no trailing zeros.
    const QLocale locale;
    // 22050 first gives "22.050", and removing the trailing zeros leaves "22.05"; 44100 becomes
    // "44.1".
    QString text = locale.toString(double(ASampleRateHz) / 1000.0, 'f', 3);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text + QStringLiteral(" kHz");
}

QString QNFormatSoundAudioInfo(const TQNUnrealSoundAudioInfo& AInfo)
{
    QStringList parts;
    parts.append(QNFormatAudioSampleRate(AInfo.SampleRate));
    if (AInfo.BitsPerSample > 0)
        parts.append(QStringLiteral("%1-bit").arg(AInfo.BitsPerSample));
    if (AInfo.ChannelCount == 1)
        parts.append(QStringLiteral("mono"));
    else if (AInfo.ChannelCount == 2)
        parts.append(QStringLiteral("stereo"));
    else if (AInfo.ChannelCount > 2)
        parts.append(QStringLiteral("%1 ch").arg(AInfo.ChannelCount));
    if (AInfo.BitRate > 0)
        parts.append(QStringLiteral("%1 kbps").arg(qint64(std::nearbyint(double(AInfo.BitRate) / 1000.0))));
    if (AInfo.DurationMs > 0)
        parts.append(QNFormatPlaybackTime(AInfo.DurationMs));
    // The sample rate part is empty for 0 or less, and this filter drops it.
    QStringList shown;
    for (const QString& part : std::as_const(parts))
        if (!part.trimmed().isEmpty())
            shown.append(part);
    return shown.join(QStringLiteral(", "));
}

QString QNFormatSoundDataSize(int ABytes)
{
    if (ABytes <= 0)
        return QString();
    QLocale locale;
    // Clearing OmitGroupSeparator makes the separators appear even if the default locale omits
    // them; 1234567 gives "1,234,567" in an English locale.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(ABytes);
}

int QNPlaybackSecondsToMilliseconds(double ASeconds)
{
    return QNSecondsToMs(ASeconds);
}

QString BuildSoundExportFileName(const TQNGameSoundListItem* AItem, const QString& AExtension)
{
    QString base = QStringLiteral("Sound");
    if (AItem) {
        base = AItem->ObjectName;
        if (base.isEmpty())
            base = QNReferenceToDisplayName(AItem->Reference, QStringLiteral("Sound"));
        if (!AItem->PackageName.isEmpty())
            base = AItem->PackageName + u'_' + base;
        // Package "Ambient" and object "Wind:1" give "Ambient_Wind_1" before the extension is
        // added.
        for (QChar& ch : base)
            if (QStringView(u"\"*/:<>?\\|").contains(ch))
                ch = u'_';
        // Trimming happens after the replacement, so a name of only spaces falls back to "Sound".
        base = base.trimmed();
        if (base.isEmpty())
            base = QStringLiteral("Sound");
    }
    return base + (AExtension.isEmpty() ? QStringLiteral(".bin") : AExtension);
}
