/*
 * Builds random texts from script-like fragments and awkward UTF-16 code units, so that tests can
 * feed code that must cope with any input. The text depends only on the generator's state, so a
 * fixed seed repeats it.
 */
#pragma once
// Random script-like texts for tests that must hold on any input.

#include <QString>
#include <QStringList>

#include <random>

// Script-like fragments and awkward characters for random texts.
inline QString RandomText(std::mt19937& rng, int fragments)
{
    // The last fragment is one code point written as a proper surrogate pair, unlike the stray
    // surrogate picked below.
    static const QStringList pieces = {
        QStringLiteral("foo"),
        QStringLiteral("Bar_1"),
        QStringLiteral("Texture'Pkg.Tex'"),
        QStringLiteral("Sound'a"),
        QStringLiteral("'name'"),
        QStringLiteral("'"),
        QStringLiteral("\"str\\\"x\""),
        QStringLiteral("\""),
        QStringLiteral("\\"),
        QStringLiteral("//c"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        QStringLiteral("/* a /* b */ c */"),
        QStringLiteral("\r\n"),
        QStringLiteral("\n"),
        QStringLiteral("\r"),
        QStringLiteral("\t"),
        QStringLiteral(" "),
        QStringLiteral("1.5.2"),
        QStringLiteral("0x1F"),
        QStringLiteral("+3"),
        QStringLiteral("-"),
        QStringLiteral(">>>="),
        QStringLiteral("<="),
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral("{"),
        QStringLiteral("}"),
        QStringLiteral(";"),
        QStringLiteral(","),
        QStringLiteral("["),
        QStringLiteral("]"),
        QStringLiteral("."),
        QStringLiteral("AISendEvent"),
        QStringLiteral("AISetEventCallback"),
        QStringLiteral("Pawn."),
        QStringLiteral("\u00C4\u00E9\u20AC"),
        QStringLiteral("\U00010400"),
    };
    QString text;
    for (int i = 0; i < fragments; ++i) {
        // With the 38 fragments, pick runs over 0..40: 0..37 choose a fragment, 38 a NUL, 39 a
        // lone surrogate in 0xD800..0xDFFF, 40 any code unit from 1 to 0xFFFE.
        const unsigned pick = rng() % unsigned(pieces.size() + 3);
        if (pick < unsigned(pieces.size()))
            text += pieces[int(pick)];
        else if (pick == unsigned(pieces.size()))
            text += QChar(0);
        else if (pick == unsigned(pieces.size()) + 1)
            text += QChar(char16_t(0xD800 + rng() % 0x800)); // stray surrogate
        else
            text += QChar(char16_t(1 + rng() % 0xFFFE));
    }
    return text;
}
