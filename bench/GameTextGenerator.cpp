/*
 * Picks words at random from a fixed list and joins them with spaces past a drawn length, then
 * cuts the line to that length.
 */
#include "GameTextGenerator.h"

#include <iterator>

QString TGameTextGenerator::operator()(int Minimum, int Maximum)
{
    static const char* const words[] = {"the",   "agent", "UNATCO", "we",    "must", "find",  "terrorists",
                                        "in",    "Hong",  "Kong",   "and",   "you",  "will",  "not",
                                        "leave", "this",  "place",  "alive", "JC",   "Denton"};
    const int length = Minimum + int(mRandom() % unsigned(Maximum - Minimum + 1));
    QString line;
    while (line.size() < length)
        line += QLatin1String(words[mRandom() % std::size(words)]) + QLatin1Char(' ');
    // The cut can end the line mid-word or on a trailing space.
    line.truncate(length);
    return line;
}
