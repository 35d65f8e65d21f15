#pragma once
// A generated game folder shaped like a real Deus Ex installation, for benchmarks that should
// see what users see: about 1,250 scripts and 4.8 MB, 87% of them in one package folder
// (DeusEx/Classes), a few large scripts (one of 12,000 lines), class chains several levels
// deep rooted in Core and Engine, and common function names (TakeDamage, Touch, Timer)
// declared, overridden in classes and states, and called across the scripts. Deterministic.

#include <QString>
#include <QStringList>

#include <vector>

struct TRealisticScript {
    QString Package;   // folder of the package: Core, Engine, DeusEx, ...
    QString ClassName; // also the file name without ".uc"
    QString ParentName;
    QString Text;
};

struct TRealisticGame {
    QStringList Packages; // in EditPackages order
    std::vector<TRealisticScript> Scripts;
    qint64 Bytes = 0; // one byte per character, as written
    // The largest script (12,000 lines), by class name.
    QString LargestClassName;
};

// The scripts of the game, in memory.
const TRealisticGame& RealisticGame();

// Writes the game under Root: System/DeusEx.ini listing the packages as EditPackages and each
// package's Classes folder with its scripts. Returns the bytes written.
qint64 WriteRealisticGameTree(const QString& Root);
// The same without keeping the scripts in memory afterwards, for measuring a program that reads
// them from disk as it would at a real start. *ScriptCount (when given) gets how many there are.
qint64 WriteRealisticGameTreeUnkept(const QString& Root, qsizetype* ScriptCount = nullptr);

// Moves the modification time of every file and folder under Root Days into the past, as an
// installed game's are (what a search keeps from one run over the files to the next is taken
// again only for files that did not change lately).
void AgeGameTree(const QString& Root, int Days = 30);
