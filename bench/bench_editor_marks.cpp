// What runs on every caret move and every search in a script editor: bracket matching, word
// marks and the find panel's search, on realistic script sizes.
#include "BenchApplication.h"
#include "QNCodeEditor.h"
#include "QNEditorBraceMatching.h"
#include "QNEditorWordSearch.h"
#include "QNTextSearch.h"
#include "ScriptGenerator.h"
#include "QNUnrealScriptHighlighter.h"

#include <benchmark/benchmark.h>

namespace {

// A shown editor holding a generated 10,000-line script (about 200 KB), styled through.
struct TScriptEditor {
    explicit TScriptEditor(const QString& Text)
    {
        Editor.resize(900, 700);
        Editor.show();
        Editor.SetText(Text);
        Editor.SetHighlighter(&Highlighter);
        Editor.StyleAll();
    }
    qsizetype Bytes() const { return static_cast<qsizetype>(Editor.Utf8Text().size()); }

    struct TApplication {
        TApplication() { EnsureBenchApplication(); }
    } Application; // before any widget
    TQNUnrealScriptHighlighter Highlighter;
    TQNCodeEditor Editor;
};

const QString& TenThousandLines()
{
    static const QString text = GenerateScriptText(10000);
    return text;
}

const QString& OneMegabyte()
{
    static const QString text = ScriptOfSize(1024 * 1024);
    return text;
}

// The word-highlighting plug-in on the editor, with rows 20 on shown.
TQNEditorWordSearch* AddWordSearch(TQNCodeEditor& Editor)
{
    Editor.SetTopLine(20);
    return static_cast<TQNEditorWordSearch*>(Editor.AddPlugin(std::make_unique<TQNEditorWordSearch>(Editor)));
}

// The first tab-indented Word past the first lines, as a selection.
std::pair<TQNBufferCoord, TQNBufferCoord> WordSelection(const TQNCodeEditor& Editor, const QString& Word)
{
    const QString text = Editor.Text();
    const qsizetype index = text.indexOf(QLatin1Char('\t') + Word + QLatin1Char(' '), 2000) + 1;
    const TQNBufferCoord begin = Editor.CoordOfBytePosition(static_cast<int>(text.left(index).toUtf8().size()));
    return {begin, {begin.Char + static_cast<int>(Word.size()), begin.Line}};
}

// A caret on the middle of the given line's text.
TQNBufferCoord MiddleOf(const TQNCodeEditor& Editor, int Line)
{
    return {std::max(1, static_cast<int>(Editor.LineText(Line).size()) / 2), Line};
}

} // namespace

// The pair for the caret moving along one of the last lines: the scan from the nearest stack
// checkpoint plus the control's bracket match.
static void BM_BracketPairCaretOnLastLines(benchmark::State& state)
{
    TScriptEditor script(TenThousandLines());
    TQNCodeEditor& editor = script.Editor;
    ConfigureBraceMatching(&editor, nullptr);
    TQNEditorActiveBracketPlugin* plugin = FindBraceMatching(&editor);
    const int last = editor.LineCount();
    const TQNBufferCoord positions[] = {MiddleOf(editor, last - 1), MiddleOf(editor, last - 3),
                                        MiddleOf(editor, last - 70)};
    int i = 0;
    TQNBufferCoord open;
    TQNBufferCoord close;
    int kind = -1;
    bool bFound = false;
    for (auto _ : state) {
        editor.SetCaretXY(positions[i++ % 3]);
        bFound = plugin->FindActivePair(open, close, kind);
        benchmark::DoNotOptimize(bFound);
    }
    state.counters["lines"] = last;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * script.Bytes());
}
BENCHMARK(BM_BracketPairCaretOnLastLines)->Unit(benchmark::kMicrosecond);

// The first caret move after an edit on line 1: every checkpoint is built again.
static void BM_BracketPairAfterEditAtTop(benchmark::State& state)
{
    TScriptEditor script(TenThousandLines());
    TQNCodeEditor& editor = script.Editor;
    ConfigureBraceMatching(&editor, nullptr);
    TQNEditorActiveBracketPlugin* plugin = FindBraceMatching(&editor);
    const TQNBufferCoord caret = MiddleOf(editor, editor.LineCount() - 1);
    TQNBufferCoord open;
    TQNBufferCoord close;
    int kind = -1;
    for (auto _ : state) {
        state.PauseTiming();
        editor.ReplaceRange({1, 1}, {1, 1}, QStringLiteral(" "));
        editor.undo();
        editor.StyleAll();
        editor.SetCaretXY(caret);
        state.ResumeTiming();
        benchmark::DoNotOptimize(plugin->FindActivePair(open, close, kind));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * script.Bytes());
}
BENCHMARK(BM_BracketPairAfterEditAtTop)->Unit(benchmark::kMicrosecond);

// A newly selected word: the matches found in the whole text and the rows on screen marked.
static void BM_WordMarksNewWord(benchmark::State& state)
{
    TScriptEditor script(TenThousandLines());
    TQNCodeEditor& editor = script.Editor;
    TQNEditorWordSearch* plugin = AddWordSearch(editor);
    // Two common words selected in turn, so that each iteration has a new one.
    const std::pair<TQNBufferCoord, TQNBufferCoord> selections[] = {WordSelection(editor, QStringLiteral("Dist")),
                                                                    WordSelection(editor, QStringLiteral("local"))};
    std::size_t matches = 0;
    int i = 0;
    for (auto _ : state) {
        const auto& selection = selections[i++ % 2];
        state.PauseTiming();
        editor.SetSelection(selection.first, selection.second);
        state.ResumeTiming();
        plugin->RefreshSearchWordFromSelection(true);
        matches = plugin->Matches().size();
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * script.Bytes());
}
BENCHMARK(BM_WordMarksNewWord)->Unit(benchmark::kMicrosecond);

// A caret move that keeps the word: the selection walks between occurrences (as F3 does) and
// the marks on screen follow it.
static void BM_WordMarksCaretMoveKeepsWord(benchmark::State& state)
{
    TScriptEditor script(TenThousandLines());
    TQNCodeEditor& editor = script.Editor;
    TQNEditorWordSearch* plugin = AddWordSearch(editor);
    const auto [begin, end] = WordSelection(editor, QStringLiteral("Dist"));
    editor.SetSelection(begin, end);
    plugin->RefreshSearchWordFromSelection(true);
    const std::vector<TQNWordSearchMatch> matches = plugin->Matches();
    int i = 0;
    for (auto _ : state) {
        const TQNWordSearchMatch& m = matches[static_cast<std::size_t>(i++ % 4)];
        state.PauseTiming();
        editor.SetSelection({m.Column, m.Line}, {m.Column + m.Length, m.Line});
        state.ResumeTiming();
        plugin->RefreshSearchWordFromSelection(true);
        plugin->UpdateMarks();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WordMarksCaretMoveKeepsWord)->Unit(benchmark::kMicrosecond);

// The find panel's search over a 1 MB script with the caret at the top: a whole word that is
// nowhere, searched without case to the end and, wrapped, once more from the start; and a word
// found only at the very end (the view scrolls there; going back to the top is not timed).
static void BM_FindMissWithWrap1MB(benchmark::State& state)
{
    TScriptEditor script(OneMegabyte());
    TQNCodeEditor& editor = script.Editor;
    const QString word = QStringLiteral("NoSuchIdentifier");
    editor.SetCaretXY({1, 1});
    bool bFound = false;
    for (auto _ : state) {
        bFound = editor.SearchFromCaret(word, TQNSearchWholeWord);
        editor.SetCaretXY({1, 1});
        bFound = bFound || editor.SearchFromCaret(word, TQNSearchWholeWord);
    }
    if (bFound)
        state.SkipWithError("found what is not there");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 2 * script.Bytes());
}
BENCHMARK(BM_FindMissWithWrap1MB)->Unit(benchmark::kMicrosecond);

static void BM_FindHitAtTheEnd1MB(benchmark::State& state)
{
    TScriptEditor script(OneMegabyte() + QStringLiteral("\n// LastWordHere\n"));
    TQNCodeEditor& editor = script.Editor;
    const QString word = QStringLiteral("lastwordhere");
    for (auto _ : state) {
        state.PauseTiming();
        editor.SetCaretXY({1, 1});
        state.ResumeTiming();
        if (!editor.SearchFromCaret(word, TQNSearchWholeWord))
            state.SkipWithError("missed the last word");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * script.Bytes());
}
BENCHMARK(BM_FindHitAtTheEnd1MB)->Unit(benchmark::kMicrosecond);

// The scan alone, over the same buffer.
static void BM_FindMissBufferScan1MB(benchmark::State& state)
{
    TScriptEditor script(OneMegabyte());
    const std::string_view text = script.Editor.Utf8Text();
    for (auto _ : state) {
        const TQNTextSearcher searcher("NoSuchIdentifier", TQNSearchWholeWord);
        benchmark::DoNotOptimize(searcher.Find(text, 0, static_cast<qsizetype>(text.size())));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * script.Bytes());
}
BENCHMARK(BM_FindMissBufferScan1MB)->Unit(benchmark::kMicrosecond);

// For comparison: the control's own search (QsciScintilla::findFirst) for the same miss.
static void BM_FindMissControlsOwnSearch1MB(benchmark::State& state)
{
    TScriptEditor script(OneMegabyte());
    TQNCodeEditor& editor = script.Editor;
    for (auto _ : state) {
        editor.SetCaretXY({1, 1});
        benchmark::DoNotOptimize(
            editor.findFirst(QStringLiteral("NoSuchIdentifier"), false, false, true, false, true, 0, 0, false));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * script.Bytes());
}
BENCHMARK(BM_FindMissControlsOwnSearch1MB)->Unit(benchmark::kMillisecond);
