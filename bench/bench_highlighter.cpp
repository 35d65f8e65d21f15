#include "QNCodeEditor.h"
#include "ScriptGenerator.h"
#include "SynHighlighterUnreal.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// Widgets need an application object; one for the whole run, drawn off screen.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "bench_highlighter";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication app(argc, argv);
    }
}

// An editor holding a 15,000-line script, styled through.
struct TStyledScript {
    TStyledScript()
    {
        EnsureApplication();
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
    EnsureApplication();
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
