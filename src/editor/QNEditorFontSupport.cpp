#include "QNEditorFontSupport.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

namespace {

// Narrow, wide and punctuation characters: a proportional font gives them different advances.
const QString WidthProbe = QStringLiteral("iIlW.m0_");

} // namespace

bool IsMonospacedFont(const QFont& AFont, QString& ErrorMessage)
{
    ErrorMessage.clear();
    const QString family = AFont.family().trimmed();
    if (!QFontDatabase::hasFamily(family)) {
        ErrorMessage = QStringLiteral("The font \"%1\" is not installed on this system.").arg(family);
        return false;
    }
    // Judge the font actually used for the request (a style may resolve to another face).
    QFont resolved(QFontInfo(AFont).family());
    resolved.setPointSizeF(AFont.pointSizeF() > 0 ? AFont.pointSizeF() : 10.0);
    resolved.setBold(AFont.bold());
    resolved.setItalic(AFont.italic());
    const QFontMetricsF metrics(resolved);
    const qreal advance = metrics.horizontalAdvance(WidthProbe.front());
    for (const QChar ch : WidthProbe) {
        if (advance <= 0 || qAbs(metrics.horizontalAdvance(ch) - advance) > 0.01) {
            ErrorMessage = QStringLiteral("The font is not monospaced.");
            return false;
        }
    }
    return true;
}

bool TryValidateEditorFont(const QFont* AFont, int ATabWidth, int AExtraLineSpacing, QString& ErrorMessage)
{
    ErrorMessage.clear();
    if (!AFont) {
        ErrorMessage = QStringLiteral("Font object is not assigned.");
        return false;
    }
    const QString family = AFont->family().trimmed();
    if (family.isEmpty()) {
        ErrorMessage = QStringLiteral("Font family name is empty.");
        return false;
    }
    if (family.startsWith(QLatin1Char('@'))) {
        ErrorMessage = QStringLiteral("Vertical font variants are not supported by the editor.");
        return false;
    }
    const QFont copy(*AFont);
    if (!IsMonospacedFont(copy, ErrorMessage))
        return false;
    // The editor control lays out any installed monospaced font with any tab width and line
    // spacing, so these need no check of their own here.
    Q_UNUSED(ATabWidth);
    Q_UNUSED(AExtraLineSpacing);
    return true;
}
