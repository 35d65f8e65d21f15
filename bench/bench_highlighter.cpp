#include "BenchApplication.h"
#include "QNCodeEditor.h"
#include "QNProjectIndex.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNDocumentFolding.h"
#include "ScriptGenerator.h"
#include "QNUnrealScriptHighlighter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

#include <benchmark/benchmark.h>

namespace {

// Made first by the fixtures below, whose widget members need the application object.
struct TApplicationFirst {
    TApplicationFirst() { EnsureBenchApplication(); }
};

// An editor holding a 15,000-line script, styled through.
struct TStyledScript : TApplicationFirst {
    TStyledScript()
    {
        Editor.SetText(GenerateScriptText(15000));
        Editor.SetHighlighter(&Highlighter);
        Editor.StyleAll();
        Middle = Editor.LineCount() / 2;
    }
    TQNUnrealScriptHighlighter Highlighter;
    TQNCodeEditor Editor;
    int Middle = 1;
};

// A script opened the way the program opens one: a document of the manager, with its
// highlighter copy and folding, in a shown tab, caret in the middle of the text.
struct TOpenScript : TApplicationFirst {
    explicit TOpenScript(const QString& Text)
    {
        Tabs.resize(1000, 700);
        Manager.Attach(&Tabs, &Template, &Highlighter, &Index);
        Document = Manager.NewUntitled();
        Edit = Document->Editor();
        Edit->SetText(Text);
        Tabs.show();
        Middle = Edit->LineCount() / 2;
        Document->GoToLocation(Middle, 1, -1);
        Settle();
    }
    // Runs what the key left queued (styling of the visible lines, repaints, a due fold scan)
    // until the event loop has nothing more to do.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    void Key(int KeyCode, const QString& Text)
    {
        QKeyEvent press(QEvent::KeyPress, KeyCode, Qt::NoModifier, Text);
        QApplication::sendEvent(Edit, &press);
        QKeyEvent release(QEvent::KeyRelease, KeyCode, Qt::NoModifier, Text);
        QApplication::sendEvent(Edit, &release);
        Settle();
    }

    QTabWidget Tabs;
    TQNCodeEditor Template;
    TQNUnrealScriptHighlighter Highlighter;
    TQNProjectIndex Index;
    TQNDocumentManager Manager;
    TQNDocument* Document = nullptr;
    TQNCodeEditor* Edit = nullptr;
    int Middle = 1;
};

// Keystrokes in the middle of the script while the user keeps typing: a character, then a
// Backspace, then the character again, each timed from the key to the editor being idle.
void TypeInTheMiddle(benchmark::State& State, qsizetype MinChars)
{
    // Kept for the whole run (building a 20 MB document takes seconds) and never freed, like
    // the application object.
    static TOpenScript* script = nullptr;
    static qsizetype scriptChars = 0;
    if (!script || scriptChars != MinChars) {
        delete script;
        script = new TOpenScript(ScriptOfSize(MinChars));
        scriptChars = MinChars;
    }
    TOpenScript& open = *script;
    bool bTyped = false;
    for (auto _ : State) {
        if (bTyped)
            open.Key(Qt::Key_Backspace, QString());
        else
            open.Key(Qt::Key_X, QStringLiteral("x"));
        bTyped = !bTyped;
    }
    if (bTyped)
        open.Key(Qt::Key_Backspace, QString());
    State.SetItemsProcessed(State.iterations());
    State.counters["lines"] = open.Edit->LineCount();
    State.counters["MB"] = double(open.Edit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)) / 1e6;
}

} // namespace

// Styling a 15,000-line script from its first line to its last.
static void BM_StyleScriptFromScratch(benchmark::State& state)
{
    EnsureBenchApplication();
    const QString text = GenerateScriptText(15000);
    TQNUnrealScriptHighlighter highlighter;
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
    TQNDocumentFolding folding;
    TQNFoldRangeList ranges;
    for (auto _ : state) {
        folding.ScanForFoldRanges(editor, ranges, lines, 0, static_cast<int>(lines.size()) - 1);
        benchmark::DoNotOptimize(ranges.HasMarks(1));
    }
    state.counters["regions"] = static_cast<double>(ranges.Regions().size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * editor.Text().size());
}
BENCHMARK(BM_FoldScanFullParse)->Unit(benchmark::kMillisecond);

// The same scan as the editor runs it once the user pauses after edits: lines taken from the
// control, scanned, paired and shown as fold levels. Arg: script size in characters.
static void BM_EditorFoldRescan(benchmark::State& state)
{
    EnsureBenchApplication();
    TQNCodeEditor editor;
    editor.SetText(ScriptOfSize(state.range(0)));
    TQNDocumentFolding folding;
    folding.Install(&editor);
    for (auto _ : state)
        editor.RescanFoldRanges();
    state.counters["regions"] = static_cast<double>(editor.FoldRegions().size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * editor.Text().size());
}
BENCHMARK(BM_EditorFoldRescan)->Arg(512 * 1024)->Arg(20 * 1000 * 1000)->Unit(benchmark::kMillisecond);

// Keystrokes in a script of about 400 KB, the size of the game's largest class (12,000 lines;
// generated lines are shorter).
static void BM_KeystrokeIn400KBScript(benchmark::State& State)
{
    TypeInTheMiddle(State, 400 * 1000);
}
BENCHMARK(BM_KeystrokeIn400KBScript)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_KeystrokeIn20MBScript(benchmark::State& State)
{
    TypeInTheMiddle(State, 20 * 1000 * 1000);
}
BENCHMARK(BM_KeystrokeIn20MBScript)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
