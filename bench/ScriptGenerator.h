#pragma once
// Generates realistic UnrealScript text for benchmarks: comments, strings, names, numbers,
// declarations, states and statements, deterministic for a given seed.

#include <QString>

QString GenerateScriptText(int approximateLines, unsigned seed = 1, const QString& className = QStringLiteral("BenchActor"),
                           const QString& parentName = QStringLiteral("Actor"));
