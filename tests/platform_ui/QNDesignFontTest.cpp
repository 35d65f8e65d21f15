/*
 * Checks how design fonts resolve on the running desktop. QNDesignFontKind sorts a family into
 * proportional, fixed-width or other. QNDesignFontFamily names the family it resolves to, and
 * QNDesignFont builds the QFont at the asked pixel size. Known Windows families that are not
 * installed stand in for the desktop's general or fixed system font. Installed and unknown
 * families are kept as given. Expected families come from QFontDatabase at run time, so they
 * differ between systems.
 */
#include "QNDesignFont.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

namespace {

// Goes through QFontInfo, so the result is the family the system actually matches for that role,
// not just the family that was requested.
QString DesktopFamily(QFontDatabase::SystemFont AFont)
{
    return QFontInfo(QFontDatabase::systemFont(AFont)).family();
}

} // namespace

TEST(DesignFont, WindowsFamiliesStandForTheDesktopFontsAtTheAskedSize)
{
    struct TCase {
        const char* Family;
        TQNDesignFontKind Kind;
    };
    const TCase cases[] = {
        {"Segoe UI", TQNDesignFontKind::Proportional},    {" tahoma ", TQNDesignFontKind::Proportional},
        {"Verdana", TQNDesignFontKind::Proportional},     {"Consolas", TQNDesignFontKind::FixedWidth},
        {"Cascadia Code", TQNDesignFontKind::FixedWidth}, {"Fira Code", TQNDesignFontKind::FixedWidth},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Family);
        const QString family = QString::fromLatin1(c.Family);
        EXPECT_EQ(QNDesignFontKind(family), c.Kind);
        const QFont font = QNDesignFont(family, 12);
        EXPECT_EQ(font.pixelSize(), 12);
        // The check for an installed family uses the trimmed name, so " tahoma " counts as
        // installed where Tahoma exists. The returned font must still carry the untrimmed name.
        if (QFontDatabase::hasFamily(family.trimmed())) {
            EXPECT_EQ(font.family(), family) << "an installed family stays itself";
            continue;
        }
        // A missing family falls back by kind: fixed-width ones such as Consolas to the desktop
        // fixed font, proportional ones to the general font.
        const QString desktop = DesktopFamily(c.Kind == TQNDesignFontKind::FixedWidth ? QFontDatabase::FixedFont
                                                                                      : QFontDatabase::GeneralFont);
        EXPECT_EQ(font.family(), desktop);
        EXPECT_EQ(QFontInfo(font).family(), desktop) << "drawn in that font, not in a fallback";
        EXPECT_EQ(QNDesignFontFamily(family), desktop);
    }
}

TEST(DesignFont, OtherFamiliesAreUsedAsGiven)
{
    const QString desktop = DesktopFamily(QFontDatabase::GeneralFont);
    // The desktop's own general family and a name no system has both classify as Other and pass
    // through unchanged.
    for (const QString& family : {desktop, QStringLiteral("No Such Family 42")}) {
        SCOPED_TRACE(family.toStdString());
        EXPECT_EQ(QNDesignFontKind(family), TQNDesignFontKind::Other);
        EXPECT_EQ(QNDesignFontFamily(family), family);
        EXPECT_EQ(QNDesignFont(family, 9).family(), family);
    }
    // This runs only where Consolas is missing, so the fallback path is taken. A size of 0 then
    // sets no size.
    if (!QFontDatabase::hasFamily(QStringLiteral("Consolas"))) {
        EXPECT_EQ(QNDesignFont(QStringLiteral("Consolas"), 0).pointSizeF(),
                  QFontDatabase::systemFont(QFontDatabase::FixedFont).pointSizeF())
            << "no size asked: the desktop font's own";
    }
}
