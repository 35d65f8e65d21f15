#include "QNFoldCase.h"

#include <gtest/gtest.h>

TEST(FoldCase, FoldsLettersOneForOne)
{
    struct Case {
        QString text;
        QString folded;
    };
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("already lower 123_"), QStringLiteral("already lower 123_")},
        {QStringLiteral("DeusEx.Classes.ScriptedPawn"), QStringLiteral("deusex.classes.scriptedpawn")},
        // Windows-1252 letters as decoded: accented capitals, \u0160 \u017D \u0152 and \u0178.
        {QStringLiteral(u"\u00C4\u00D6\u00DC\u00C9\u00D1\u00D8\u00DE"),
         QStringLiteral(u"\u00E4\u00F6\u00FC\u00E9\u00F1\u00F8\u00FE")},
        {QStringLiteral(u"\u0160\u017D\u0152\u0178"), QStringLiteral(u"\u0161\u017E\u0153\u00FF")},
        // Letters without a capital stay, also sharp s whose full upper case is two letters.
        {QStringLiteral(u"\u00DF\u00B5\u00E0"), QStringLiteral(u"\u00DF\u00B5\u00E0")},
        // Capital I with dot above becomes a plain i, so the length never changes.
        {QStringLiteral(u"\u0130"), QStringLiteral("i")},
        // A capital outside the basic plane (Deseret) folds as a pair.
        {QStringLiteral(u"\U00010400x"), QStringLiteral(u"\U00010428x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(QNFoldCase(c.text), c.folded);
        EXPECT_EQ(QNFoldCase(c.text).size(), c.text.size());
    }
}
