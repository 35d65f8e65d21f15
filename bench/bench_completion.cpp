#include "BenchApplication.h"
#include "QNCodeEditor.h"
#include "QNCompletionProposal.h"
#include "QNInputState.h"
#include "QNProjectIndex.h"
#include "QNSymbolResolver.h"
#include "QNDocumentCodeInsight.h"
#include "ScriptGenerator.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kScriptCount = 2000;
constexpr int kChainDepth = 6;
constexpr int kEditedLines = 5000;

const QString kEditedFileName = QStringLiteral("/game/Bench/Classes/Soldier.uc");

// 2000 generated scripts (30 to 170 lines) in chains of six classes.
std::unique_ptr<TQNProjectIndex> BuildIndex()
{
    auto index = std::make_unique<TQNProjectIndex>();
    std::mt19937 rng(7);
    for (int i = 0; i < kScriptCount; ++i) {
        const int level = i % kChainDepth;
        const QString name = QStringLiteral("BenchClass%1").arg(i);
        const QString parent = level == 0 ? QStringLiteral("Object") : QStringLiteral("BenchClass%1").arg(i - 1);
        index->AddOrUpdateFile(QStringLiteral("/game/Pkg%1/Classes/%2.uc").arg(i / 200).arg(name),
                               GenerateScriptText(30 + int(rng() % 141u), unsigned(i + 1), name, parent));
    }
    return index;
}

// The edited script: a 5,000-line class six levels below its chain's root, ending in a
// function with the two carets' lines.
struct TEditedScript {
    QString Text;
    QStringList Lines;
    int SelfDotLine = 0;
    int BlankLine = 0;
};

const TEditedScript& EditedScript()
{
    static const TEditedScript script = [] {
        TEditedScript result;
        const QString deepest = QStringLiteral("BenchClass%1").arg(kChainDepth * 200 - 1);
        result.Text = GenerateScriptText(kEditedLines, 4242u, QStringLiteral("Soldier"), deepest);
        result.Text +=
            QStringLiteral("\nfunction BenchCaret(int Count)\n{\n    local Actor Other;\n    Self.\n    \n}\n");
        result.Lines = result.Text.split(QLatin1Char('\n'));
        result.SelfDotLine = static_cast<int>(result.Lines.indexOf(QStringLiteral("    Self."))) + 1;
        result.BlankLine = result.SelfDotLine + 1;
        return result;
    }();
    return script;
}

class Completion : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        if (!mIndex)
            mIndex = BuildIndex();
    }

protected:
    // What code insight does per request: push the editor text into the index (a full
    // re-parse of the 5,000-line file), switch loading off and collect.
    void Run(benchmark::State& State, int Line, int Column, bool bReparse = true)
    {
        const TEditedScript& script = EditedScript();
        TQNSymbolResolver resolver(mIndex.get());
        resolver.SetAllowBlockingIndexing(false);
        mIndex->bAutoLoadClassesFromKnownDirectories = false;
        TQNCompletionItemList items;
        mIndex->AddOrUpdateFile(kEditedFileName, script.Text);
        for (auto _ : State) {
            if (bReparse)
                mIndex->AddOrUpdateFile(kEditedFileName, script.Text);
            resolver.CollectCompletionItems(kEditedFileName, &script.Lines, Line, Column, items);
            benchmark::DoNotOptimize(items.data());
        }
        State.counters["items"] = static_cast<double>(items.size());
        State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations()));
        State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * script.Text.size());
    }

    static std::unique_ptr<TQNProjectIndex> mIndex;
};
std::unique_ptr<TQNProjectIndex> Completion::mIndex;

// The edited script in a real editor with code insight installed, as the user has it: the
// list shows at the caret and its rows are laid out and painted (offscreen).
class CompletionPopup : public Completion {
public:
    void SetUp(const benchmark::State& State) override
    {
        Completion::SetUp(State);
        EnsureBenchApplication();
        mInputScope = std::make_unique<TQNScopedInputState>(mCtrlHeld); // Ctrl+Space
        mEditor = std::make_unique<TQNCodeEditor>();
        mEditor->setGeometry(50, 50, 1000, 700);
        mEditor->SetText(EditedScript().Text);
        mEditor->show();
        mInsight = std::make_unique<TQNDocumentCodeInsight>();
        mInsight->Install(mEditor.get(), mIndex.get());
        mInsight->SetCurrentFileName(kEditedFileName);
        QApplication::processEvents();
    }
    // The widgets go with each run: at exit Qt's own globals may already be gone.
    void TearDown(const benchmark::State&) override
    {
        mInsight.reset();
        mEditor.reset();
        QApplication::processEvents();
        mInputScope.reset();
    }

protected:
    // Opens the list at the position until it is on screen, and closes it again.
    void Show(benchmark::State& State, int Line, int Column)
    {
        mEditor->SetCaretXY({Column, Line});
        QApplication::processEvents();
        TQNCompletionProposal& proposal = *mInsight->Proposal();
        for (auto _ : State) {
            mInsight->ExecuteCompletion();
            QApplication::processEvents();
            if (!proposal.Visible()) {
                State.SkipWithError("the list did not show");
                break;
            }
            State.PauseTiming();
            proposal.Close();
            QApplication::processEvents();
            State.ResumeTiming();
        }
        State.counters["items"] = proposal.ItemList().size();
        State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations()) * proposal.ItemList().size());
    }

    std::unique_ptr<TQNCodeEditor> mEditor;
    std::unique_ptr<TQNDocumentCodeInsight> mInsight;
    // Ctrl held: the list opens at a blank statement too.
    struct TCtrlHeld : TQNInputState {
        bool ControlDown() const override { return true; }
    } mCtrlHeld;
    std::unique_ptr<TQNScopedInputState> mInputScope;
};

} // namespace

// Members of the class chain after "Self.".
BENCHMARK_DEFINE_F(Completion, AfterSelfDot)(benchmark::State& state)
{
    const TEditedScript& script = EditedScript();
    Run(state, script.SelfDotLine, 10);
}
BENCHMARK_REGISTER_F(Completion, AfterSelfDot)->Unit(benchmark::kMillisecond);

// The default list at a blank statement: visible symbols, every type name, intrinsics and
// keywords.
BENCHMARK_DEFINE_F(Completion, BlankStatement)(benchmark::State& state)
{
    const TEditedScript& script = EditedScript();
    Run(state, script.BlankLine, 5);
}
BENCHMARK_REGISTER_F(Completion, BlankStatement)->Unit(benchmark::kMillisecond);

// The collections alone, without the re-parse, for comparison.
BENCHMARK_DEFINE_F(Completion, AfterSelfDotCollectOnly)(benchmark::State& state)
{
    const TEditedScript& script = EditedScript();
    Run(state, script.SelfDotLine, 10, false);
}
BENCHMARK_REGISTER_F(Completion, AfterSelfDotCollectOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(Completion, BlankStatementCollectOnly)(benchmark::State& state)
{
    const TEditedScript& script = EditedScript();
    Run(state, script.BlankLine, 5, false);
}
BENCHMARK_REGISTER_F(Completion, BlankStatementCollectOnly)->Unit(benchmark::kMillisecond);

// The re-parse alone, for comparison.
BENCHMARK_DEFINE_F(Completion, ReparseOnly)(benchmark::State& state)
{
    const TEditedScript& script = EditedScript();
    for (auto _ : state)
        mIndex->AddOrUpdateFile(kEditedFileName, script.Text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * script.Text.size());
}
BENCHMARK_REGISTER_F(Completion, ReparseOnly)->Unit(benchmark::kMillisecond);

// The whole road of Ctrl+Space: push (re-parse), collection, de-duplication, row texts,
// model, geometry, show and the first paint.
BENCHMARK_DEFINE_F(CompletionPopup, WholeRoadAfterSelfDot)(benchmark::State& state)
{
    Show(state, EditedScript().SelfDotLine, 10);
}
BENCHMARK_REGISTER_F(CompletionPopup, WholeRoadAfterSelfDot)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(CompletionPopup, WholeRoadBlankStatement)(benchmark::State& state)
{
    Show(state, EditedScript().BlankLine, 5);
}
BENCHMARK_REGISTER_F(CompletionPopup, WholeRoadBlankStatement)->Unit(benchmark::kMillisecond);

// The code insight's own share at the blank statement: the items are collected once, then
// every request only de-duplicates them, builds the row texts and shows the list.
BENCHMARK_DEFINE_F(CompletionPopup, OwnShareBlankStatement)(benchmark::State& state)
{
    const TEditedScript& script = EditedScript();
    mIndex->AddOrUpdateFile(kEditedFileName, script.Text);
    TQNSymbolResolver resolver(mIndex.get());
    TQNCompletionItemList items;
    resolver.CollectCompletionItems(kEditedFileName, &script.Lines, script.BlankLine, 5, items);
    mInsight->Proposal()->SetOnExecute([this, &items](TQNCompletionType, QString&, bool& bCanExecute) {
        mInsight->ClearProposalLists();
        mInsight->AddProposalItems(items);
        bCanExecute = true;
    });
    Show(state, script.BlankLine, 5);
    mInsight->Proposal()->SetOnExecute(nullptr); // the items go before the list
}
BENCHMARK_REGISTER_F(CompletionPopup, OwnShareBlankStatement)->Unit(benchmark::kMillisecond);

// One typed character with the full list at the blank statement open: the rows are
// filtered anew and repainted.
BENCHMARK_DEFINE_F(CompletionPopup, RefilterOneCharacter)(benchmark::State& state)
{
    mEditor->SetCaretXY({5, EditedScript().BlankLine});
    QApplication::processEvents();
    TQNCompletionProposal& proposal = *mInsight->Proposal();
    mInsight->ExecuteCompletion();
    QApplication::processEvents();
    const QString inputs[] = {QStringLiteral("B"), QStringLiteral("S")};
    int i = 0;
    for (auto _ : state) {
        proposal.SetCurrentString(inputs[i++ & 1]);
        QApplication::processEvents();
    }
    state.counters["items"] = proposal.ItemList().size();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * proposal.ItemList().size());
}
BENCHMARK_REGISTER_F(CompletionPopup, RefilterOneCharacter)->Unit(benchmark::kMicrosecond);
