#pragma once
// Generates realistic UnrealScript text for benchmarks: comments, strings, names, numbers,
// declarations, states and statements, deterministic for a given seed.

#include <QString>
#include <QStringList>

#include <vector>

QString GenerateScriptText(int approximateLines, unsigned seed = 1,
                           const QString& className = QStringLiteral("BenchActor"),
                           const QString& parentName = QStringLiteral("Actor"));

// Realistic script text of at least MinBytes characters (generated as above, grown until it
// is long enough).
QString ScriptOfSize(qsizetype MinBytes);

// Generated classes of varied sizes (most small, a few of thousands of lines) joined into one
// text of at least MinBytes characters, as a game's scripts joined into one file; each class
// extends Actor or an earlier one. Deterministic.
QString JoinedClassesScript(qsizetype MinBytes);

// One script of a generated class hierarchy.
struct TGeneratedClassScript {
    QString ClassName; // BenchClass<i>
    QString Text;
    int Package = 0; // i / 200: ten packages for 2000 scripts
};

// Count scripts of 30 to 170 lines in chains of ChainDepth classes: script i extends script
// i - 1 unless it starts a chain (then it extends Object); RootText is appended to the root of
// each chain. Deterministic.
std::vector<TGeneratedClassScript> GenerateClassChainScripts(int Count, int ChainDepth, const QString& RootText);
// Writes a game folder under Root: System/DeusEx.ini listing Packages as EditPackages in
// that order, a Classes folder for each, and ScriptCount generated scripts of 30 to 170 lines
// named NamePrefix + i and extending Object, script i in package i % Packages.size().
// Returns the characters written (one byte each in the files).
qint64 WriteGeneratedGameTree(const QString& Root, const QStringList& Packages, int ScriptCount,
                              const QString& NamePrefix);
