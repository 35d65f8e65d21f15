/*
 * Benchmarks the C++ parser and the lexer on the same generated engine-style text of at least 1
 * MB, built once and shared through BenchText. GenerateCppText chains classes ABench0, ABench1 and
 * so on, each deriving from the one before, and follows every class with an exec definition and
 * its registration. Parse builds a parsed file whose symbol count is reported. Tokenize fills a
 * token list that is kept across iterations.
 */
#include "QNCppLexer.h"
#include "QNCppParser.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// An engine-style header of about TargetBytes: exported classes with DECLARE_CLASS, fields,
// bit-fields, templates, inline bodies, native declarations, platform conditionals and
// macros, plus out-of-class definitions and registrations as a source file would have them.
QString GenerateCppText(qsizetype TargetBytes)
{
    QString text;
    // The loop stops only after passing TargetBytes, so the extra room covers the last block and
    // the closing #endif, usually avoiding regrowth.
    text.reserve(TargetBytes + 4096);
    text += u"/*=== Generated engine header ===*/\n#ifndef _INC_GENERATED\n#define _INC_GENERATED\n"
            u"#define BENCH_API DLL_IMPORT\ntypedef DWORD FBenchId;\n\n"_qs;
    for (int n = 0; text.size() < TargetBytes; ++n) {
        const QString name = u"ABench"_qs + QString::number(n);
        // Each class derives from the previous one: n = 0 gives AActor, n = 3 gives ABench2.
        const QString parent = n == 0 ? u"AActor"_qs : u"ABench"_qs + QString::number(n - 1);
        text += u"/*-----------------------------------------------------------------------------\n\t"_qs + name +
                u".\n-----------------------------------------------------------------------------*/\n\n"_qs;
        text += u"class BENCH_API "_qs + name + u" : public "_qs + parent + u"\n{\npublic:\n"_qs;
        text += u"\t// Variables.\n\tINT Health, Armor;\n\tFLOAT Speed GCC_PACK(4);\n\tBITFIELD bHidden:1;\n"
                u"\tBITFIELD bStatic:1 GCC_PACK(4);\n\tTArray<class AActor*> Touching;\n"
                u"\tTMap<FName, TArray<INT>> Groups;\n\tFName Tags[8];\n\tclass UTexture* Skin;\n"_qs;
        text += u"#if ENGINE_VERSION > 226\n\tFStringNoInit Label;\n#else\n\tFString Label;\n#endif\n"_qs;
        text += u"\tstruct FSlot\n\t{\n\t\tUObject* Item;\n\t\tINT Count;\n\t};\n"_qs;
        text += u"\n\t// Constructors.\n\t"_qs + name + u"();\n\tvirtual ~"_qs + name + u"();\n"_qs;
        text += u"\n\t// Natives.\n\tDECLARE_FUNCTION(execMove);\n"
                u"\tvoid execMove( FFrame& Stack, RESULT_DECL );\n\tvoid execTrace( FFrame& Stack, RESULT_DECL );\n"_qs;
        text += u"\tvirtual INT Tick( FLOAT DeltaTime, enum ELevelTick TickType );\n"
                u"\tvirtual UBOOL ShouldTrace( AActor* SourceActor, DWORD TraceFlags ) = 0;\n"
                u"\tstatic void StaticConstructor( UClass* Class );\n"_qs;
        text += u"\tFLOAT GetSpeed() const\n\t{\n\t\tFLOAT Result = Speed * 2.5f;\n"
                u"\t\tif( Result < 0.f && Touching.Num() > 1 )\n\t\t\tappErrorf( TEXT(\"Bad speed %f\"), Result );\n"
                u"\t\treturn Result; // clamp later\n\t}\n"_qs;
        text += u"\tDECLARE_CLASS("_qs + name + u","_qs + parent + u",0)\n\tNO_DEFAULT_CONSTRUCTOR("_qs + name +
                u")\n};\n\n"_qs;
        text += u"void "_qs + name + u"::execMove( FFrame& Stack, RESULT_DECL )\n{\n\tguard("_qs + name +
                u"::execMove);\n\tP_GET_VECTOR(Delta);\n\tP_FINISH;\n\t*(UBOOL*)Result = MoveActor( this, Delta );\n"
                u"\tunguardexec;\n}\nIMPLEMENT_FUNCTION( "_qs +
                name + u", "_qs + QString::number(1000 + n) + u", execMove );\n\n"_qs;
        text += u"extern BENCH_API INT GBenchCount"_qs + QString::number(n) + u";\n\n"_qs;
    }
    text += u"#endif\n"_qs;
    return text;
}

const QString& BenchText()
{
    // Generated on the first call and shared by both benchmarks, so building the text is never
    // timed.
    static const QString text = GenerateCppText(1024 * 1024);
    return text;
}

} // namespace

// Parse throughput over a 1 MB engine-style header, in bytes of the ANSI file.
static void BM_CppParserParse(benchmark::State& state)
{
    const QString& text = BenchText();
    std::size_t symbols = 0;
    for (auto _ : state) {
        const auto file = TQNCppParser::Parse(QStringLiteral("Bench.h"), text);
        // Every iteration parses the same text, so the count kept from the last one stands for
        // all.
        symbols = file->Symbols.size();
        benchmark::DoNotOptimize(symbols);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
    state.counters["symbols"] = double(symbols);
}
BENCHMARK(BM_CppParserParse)->Unit(benchmark::kMillisecond);

// Tokenizing alone, as the resolver does.
static void BM_CppLexerTokenize(benchmark::State& state)
{
    const QString& text = BenchText();
    // The list lives outside the loop, so its size after the final call gives the items processed.
    TQNCppTokenList tokens;
    for (auto _ : state) {
        TQNCppLexer::Tokenize(text, &tokens);
        benchmark::DoNotOptimize(&tokens[0]);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
    // Items are iterations times the token count of the last call.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(tokens.size()));
}
BENCHMARK(BM_CppLexerTokenize)->Unit(benchmark::kMillisecond);
