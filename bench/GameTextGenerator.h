#pragma once
// Conversation-like English text for benchmarks: words of the game's dialogue, deterministic
// for a given seed.

#include <QString>

#include <random>

class TGameTextGenerator {
public:
    explicit TGameTextGenerator(unsigned Seed) : mRandom(Seed) {}
    // Words joined by spaces, cut to a length between Minimum and Maximum characters.
    QString operator()(int Minimum, int Maximum);

private:
    std::mt19937 mRandom;
};
