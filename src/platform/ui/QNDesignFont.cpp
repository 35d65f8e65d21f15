/*
 * Maps a font family name to a design kind through a fixed table of names, and puts the desktop's
 * general or fixed-width system font in place of a known family that is not installed.
 * QNDesignFontKind is the lookup. QNDesignFontFamily adds a QFontDatabase::hasFamily check to
 * choose the family to draw in. QNDesignFont builds the QFont: for a known kind it starts from the
 * desktop font, then sets the chosen family and, optionally, the pixel size.
 */
#include "QNDesignFont.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace {

struct TDesignFamily {
    const char* Name;
    TQNDesignFontKind Kind;
};

// Matched case-insensitively after trimming; a name not in this table is Other and passes through
// untouched.
const TDesignFamily DesignFamilies[] = {
    {"Segoe UI", TQNDesignFontKind::Proportional},    {"Tahoma", TQNDesignFontKind::Proportional},
    {"Verdana", TQNDesignFontKind::Proportional},     {"MS Sans Serif", TQNDesignFontKind::Proportional},
    {"Consolas", TQNDesignFontKind::FixedWidth},      {"Cascadia Code", TQNDesignFontKind::FixedWidth},
    {"Cascadia Mono", TQNDesignFontKind::FixedWidth}, {"Courier New", TQNDesignFontKind::FixedWidth},
    {"Fira Code", TQNDesignFontKind::FixedWidth},
};

// The desktop font under its real family name: "Sans Serif" and "monospace" are aliases that
// QFontDatabase::hasFamily and the font check do not know.
QFont DesktopFont(TQNDesignFontKind AKind)
{
    QFont font = QFontDatabase::systemFont(AKind == TQNDesignFontKind::FixedWidth ? QFontDatabase::FixedFont
                                                                                  : QFontDatabase::GeneralFont);
    font.setFamily(QFontInfo(font).family());
    return font;
}

} // namespace

TQNDesignFontKind QNDesignFontKind(const QString& AFamily)
{
    const QString family = AFamily.trimmed();
    for (const TDesignFamily& known : DesignFamilies)
        if (family.compare(QLatin1String(known.Name), Qt::CaseInsensitive) == 0)
            return known.Kind;
    return TQNDesignFontKind::Other;
}

QString QNDesignFontFamily(const QString& AFamily)
{
    const TQNDesignFontKind kind = QNDesignFontKind(AFamily);
    // The argument comes back as given, outer blanks included; only the installed check trims it.
    if (kind == TQNDesignFontKind::Other || QFontDatabase::hasFamily(AFamily.trimmed()))
        return AFamily;
    return DesktopFont(kind).family();
}

QFont QNDesignFont(const QString& AFamily, int APixelSize)
{
    const TQNDesignFontKind kind = QNDesignFontKind(AFamily);
    // A known family starts from the desktop font, so its size and other properties carry over
    // even when the family itself is installed; for example, an installed "Consolas" gets family
    // Consolas at the fixed font's size.
    QFont font = kind == TQNDesignFontKind::Other ? QFont(AFamily) : DesktopFont(kind);
    font.setFamily(QNDesignFontFamily(AFamily));
    // Zero or negative keeps the starting font's own size.
    if (APixelSize > 0)
        font.setPixelSize(APixelSize);
    return font;
}
