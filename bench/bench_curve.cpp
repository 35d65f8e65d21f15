// The curve editor's copy command: the UnrealScript of a 64-point curve as a generic block with
// the full tween library (all 32 easing functions, the enumeration and the dispatcher), the
// longest text it builds; and the AmbientSound class of the same curve. Also the value of the
// curve at a time, which the preview asks every 20 ms and the graph for every drawn sample.
#include "QNCurveScriptGenerator.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kPoints = 64;
constexpr double kDuration = 12.0;

TQNCurveScriptSettings CurveSettings(TQNCurveOutputPreset APreset)
{
    TQNCurveScriptSettings settings;
    settings.OutputPreset = APreset;
    settings.FunctionExportMode = cfemFullTweenLibrary;
    settings.TweenType = cttElasticInOut;
    settings.CurveDurationSec = kDuration;
    settings.NavigationTimeSec = 3.25;
    settings.ClassNameText = QStringLiteral("SPW_Machinery_Wobble");
    settings.SoundReference = QStringLiteral("Sound'Ambient.Machinery.Wobble'");
    for (int i = 0; i < kPoints; ++i)
        settings.Points.append(
            QNSoundPitchCurvePoint(kDuration * i / (kPoints - 1), 64 + int(std::lround(60 * std::sin(i * 0.7)))));
    return settings;
}

void Snippet(benchmark::State& State, TQNCurveOutputPreset APreset)
{
    const TQNCurveScriptSettings settings = CurveSettings(APreset);
    std::int64_t bytes = 0;
    for (auto _ : State) {
        const QString text = QNBuildUnrealScriptSnippet(settings);
        benchmark::DoNotOptimize(text.constData());
        bytes += text.size();
    }
    State.SetItemsProcessed(State.iterations()); // snippets
    State.SetBytesProcessed(bytes);
}

void BM_CurveSnippetFullTweenLibrary(benchmark::State& State)
{
    Snippet(State, copGenericCurveFunctions);
}
BENCHMARK(BM_CurveSnippetFullTweenLibrary);

void BM_CurveSnippetAmbientSoundClass(benchmark::State& State)
{
    Snippet(State, copAmbientSoundPitchClass);
}
BENCHMARK(BM_CurveSnippetAmbientSoundClass);

void BM_CurvePitchAtTime(benchmark::State& State)
{
    const TQNCurveScriptSettings settings = CurveSettings(copAmbientSoundPitchClass);
    double time = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(QNCurvePitchAtTime(cttElasticInOut, settings.Points, kDuration, time));
        time += 0.02;
        if (time > kDuration)
            time = 0;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_CurvePitchAtTime);

} // namespace
