#pragma once
// Generates realistic UnrealScript text for benchmarks: comments, strings, names, numbers,
// declarations, states and statements, deterministic for a given seed.

#include <QString>
#include <QStringList>

QString GenerateScriptText(int approximateLines, unsigned seed = 1, const QString& className = QStringLiteral("BenchActor"),
                           const QString& parentName = QStringLiteral("Actor"));

// Writes a game folder under Root: System/DeusEx.ini listing Packages as EditPackages in
// that order, a Classes folder for each, and ScriptCount generated scripts of 30 to 170 lines
// named NamePrefix + i and extending Object, script i in package i % Packages.size().
// Returns the characters written (one byte each in the files).
qint64 WriteGeneratedGameTree(const QString& Root, const QStringList& Packages, int ScriptCount,
                              const QString& NamePrefix);
