#include "QNLexer.h"
#include "ScriptGenerator.h"

#include <benchmark/benchmark.h>

// Lexing throughput over realistic script text, counted in bytes of the ANSI file.
static void BM_LexerNextToken(benchmark::State& state)
{
    const QString text = GenerateScriptText(20000);
    TQNLexer lexer;
    std::int64_t tokens = 0;
    for (auto _ : state) {
        lexer.Reset(text);
        for (;;) {
            const TQNToken token = lexer.NextToken(false);
            if (token.Kind == utkEndOfFile)
                break;
            ++tokens;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
    state.SetItemsProcessed(tokens);
}
BENCHMARK(BM_LexerNextToken)->Unit(benchmark::kMillisecond);

static void BM_LexerWithComments(benchmark::State& state)
{
    const QString text = GenerateScriptText(20000);
    TQNLexer lexer;
    for (auto _ : state) {
        lexer.Reset(text);
        while (lexer.NextToken(true).Kind != utkEndOfFile) {
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_LexerWithComments)->Unit(benchmark::kMillisecond);

// A new lexer per text, as the parser and the indexer use it (its own text cache starts cold).
static void BM_LexerNewPerText(benchmark::State& state)
{
    const QString text = GenerateScriptText(2000);
    for (auto _ : state) {
        TQNLexer lexer(text);
        while (lexer.NextToken(false).Kind != utkEndOfFile) {
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_LexerNewPerText)->Unit(benchmark::kMicrosecond);
