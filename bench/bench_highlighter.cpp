#include "BenchApplication.h"
#include "QNCodeEditor.h"
#include "QNSynEditFolding.h"
#include "ScriptGenerator.h"
#include "SynHighlighterUnreal.h"

#include <benchmark/benchmark.h>

namespace {

// An editor holding a 15,000-line script, styled through.
struct TStyledScript {
    TStyledScript()
    {
        EnsureBenchApplication();
        Editor.SetText(GenerateScriptText(15000));
        Editor.SetHighlighter(&Highlighter);
        Editor.StyleAll();
        Middle = Editor.LineCount() / 2;
    }
    TSynUnrealSyn Highlighter;
    TQNCodeEditor Editor;
    int Middle = 1;
};

} // namespace

// Styling a 15,000-line script from its first line to its last.
static void BM_StyleScriptFromScratch(benchmark::State& state)
{
    EnsureBenchApplication();
    const QString text = GenerateScriptText(15000);
    TSynUnrealSyn highlighter;
    TQNCodeEditor editor;
    editor.SetText(text);
    for (auto _ : state) {
        editor.SetHighlighter(nullptr);
        editor.SetHighlighter(&highlighter);
        editor.StyleAll();
    }
    state.counters["lines"] = editor.LineCount();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_StyleScriptFromScratch)->Unit(benchmark::kMillisecond);

// Restyling after one typed character in the middle of the script (and after its undo); the
// edits themselves are not timed.
static void BM_StyleAfterKeystroke(benchmark::State& state)
{
    TStyledScript script;
    TQNCodeEditor& editor = script.Editor;
    const int middle = script.Middle;
    editor.ResetStyledLineCount();
    for (auto _ : state) {
        state.PauseTiming();
        editor.ReplaceRange({1, middle}, {1, middle}, QStringLiteral("x"));
        state.ResumeTiming();
        editor.StyleAll();
        state.PauseTiming();
        editor.undo();
        state.ResumeTiming();
        editor.StyleAll();
    }
    state.counters["lines_per_edit"] =
        static_cast<double>(editor.StyledLineCount()) / static_cast<double>(2 * state.iterations());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_StyleAfterKeystroke)->Unit(benchmark::kMicrosecond);

// The edit itself, for comparison: QScintilla's own insert and delete notifications.
static void BM_KeystrokeEditOnly(benchmark::State& state)
{
    TStyledScript script;
    TQNCodeEditor& editor = script.Editor;
    const int middle = script.Middle;
    for (auto _ : state) {
        editor.ReplaceRange({1, middle}, {1, middle}, QStringLiteral("x"));
        editor.undo();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_KeystrokeEditOnly)->Unit(benchmark::kMicrosecond);

// The folding add-on's scan over a 0.5 MB script: a full parse plus the region-line walk.
static void BM_FoldScanFullParse(benchmark::State& state)
{
    EnsureBenchApplication();
    TQNCodeEditor editor;
    editor.SetText(ScriptOfSize(512 * 1024));
    const QStringList lines = editor.Lines();
    TQNSynEditFolding folding;
    TQNFoldRangeList ranges;
    for (auto _ : state) {
        folding.ScanForFoldRanges(editor, ranges, lines, 0, static_cast<int>(lines.size()) - 1);
        benchmark::DoNotOptimize(ranges.HasMarks(1));
    }
    state.counters["regions"] = static_cast<double>(ranges.Regions().size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * editor.Text().size());
}
BENCHMARK(BM_FoldScanFullParse)->Unit(benchmark::kMillisecond);

// The same scan as the editor runs it after an edit: lines taken from the control, scanned,
// paired and shown as fold levels.
static void BM_EditorFoldRescan(benchmark::State& state)
{
    EnsureBenchApplication();
    TQNCodeEditor editor;
    editor.SetText(ScriptOfSize(512 * 1024));
    TQNSynEditFolding folding;
    folding.Install(&editor);
    for (auto _ : state)
        editor.RescanFoldRanges();
    state.counters["regions"] = static_cast<double>(editor.FoldRegions().size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * editor.Text().size());
}
BENCHMARK(BM_EditorFoldRescan)->Unit(benchmark::kMillisecond);
