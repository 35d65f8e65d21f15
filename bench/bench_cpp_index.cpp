/*
 * Measures how long a project index takes to find the C++ implementation of a native UnrealScript
 * function, first on a cold index and then on a warm one. TGeneratedPackage writes a temporary
 * package folder with one script class declaring native(2000) Move, 50 generated headers and 100
 * generated sources. Each benchmark loads only the script file into a TQNProjectIndex, looks up
 * GenActor.Move, and then asks for its native implementation, which the index must find among the
 * generated C++ files.
 */
#include "QNAnsiText.h"
#include "QNCppProjectIndex.h"
#include "QNProjectIndex.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kHeaderCount = 50;
constexpr int kSourceCount = 100;
// Both generators append whole blocks until this size is reached, so every file ends on a block
// boundary slightly past it.
constexpr qsizetype kBytesPerFile = 34 * 1024; // 150 files of about 34 KB: about 5 MB

// One engine-style header: classes with fields, native declarations and inline bodies.
QString GenerateHeader(int FileNumber)
{
    QString text =
        QStringLiteral("/*=== Generated header %1 ===*/\n#pragma once\ntypedef DWORD FId%1;\n\n").arg(FileNumber);
    if (FileNumber == 0)
        text += QStringLiteral("class PKG_API AGenActor : public AActor\n{\npublic:\n"
                               "\tvoid execMove( FFrame& Stack, RESULT_DECL );\n};\n\n");
    // n only makes class names unique within one header, for example AGen4_0, AGen4_1 and so on in
    // header 4.
    for (int n = 0; text.size() < kBytesPerFile; ++n) {
        const QString name = QStringLiteral("AGen%1_%2").arg(FileNumber).arg(n);
        text += QStringLiteral(
                    "class PKG_API %1 : public AActor\n{\npublic:\n"
                    "\tINT Health, Armor;\n\tFLOAT Speed GCC_PACK(4);\n\tBITFIELD bHidden:1;\n"
                    "\tTArray<class AActor*> Touching;\n\tFName Tags[8];\n"
                    "\tvoid execMove( FFrame& Stack, RESULT_DECL );\n"
                    "\tvoid execTrace( FFrame& Stack, RESULT_DECL );\n"
                    "\tvirtual INT Tick( FLOAT DeltaTime, enum ELevelTick TickType );\n"
                    "\tFLOAT GetSpeed() const\n\t{\n\t\tFLOAT Result = Speed * 2.5f;\n"
                    "\t\tif( Result < 0.f && Touching.Num() > 1 )\n\t\t\tappErrorf( TEXT(\"Bad %%f\"), Result );\n"
                    "\t\treturn Result;\n\t}\n\tDECLARE_CLASS(%1,AActor,0)\n};\n\n")
                    .arg(name);
    }
    return text;
}

// One source: exec definitions with guard blocks and their registrations.
QString GenerateSource(int FileNumber)
{
    QString text = QStringLiteral("/*=== Generated source %1 ===*/\n#include \"PkgPrivate.h\"\n\n").arg(FileNumber);
    // Only source 50 (kSourceCount / 2) defines AGenActor::execMove with native index 2000,
    // matching native(2000) in the script.
    if (FileNumber == kSourceCount / 2)
        text += QStringLiteral("void AGenActor::execMove( FFrame& Stack, RESULT_DECL )\n{\n\tP_FINISH;\n}\n"
                               "IMPLEMENT_FUNCTION( AGenActor, 2000, execMove );\n\n");
    for (int n = 0; text.size() < kBytesPerFile; ++n) {
        // Sources k and k + 50 reuse the class names of header k. Their native indices are 10000 +
        // FileNumber * 1000 + n, so source 3, block 2 registers AGen3_2 as 13002, and none of them
        // equals 2000.
        const QString name = QStringLiteral("AGen%1_%2").arg(FileNumber % kHeaderCount).arg(n);
        text += QStringLiteral("void %1::execMove( FFrame& Stack, RESULT_DECL )\n{\n\tguard(%1::execMove);\n"
                               "\tP_GET_VECTOR(Delta);\n\tP_FINISH;\n\tFVector Start = Location;\n"
                               "\tfor( INT i=0; i<Touching.Num(); i++ )\n\t\tTouching(i)->Bump( this );\n"
                               "\t*(UBOOL*)Result = GetLevel()->MoveActor( this, Delta, Rotation, Hit );\n"
                               "\tunguardexec;\n}\nIMPLEMENT_FUNCTION( %1, %2, execMove );\n\n")
                    .arg(name)
                    .arg(10000 + FileNumber * 1000 + n);
    }
    return text;
}

// A package folder: Classes/GenActor.uc with one native function, Inc and Src.
struct TGeneratedPackage {
    QTemporaryDir Dir;
    QString ScriptPath;
    qint64 CppBytes = 0;

    TGeneratedPackage()
    {
        const QDir root(Dir.path());
        root.mkpath(QStringLiteral("Pkg/Classes"));
        root.mkpath(QStringLiteral("Pkg/Inc"));
        root.mkpath(QStringLiteral("Pkg/Src"));
        // The script is the only file handed to the index directly; the C++ files are reached
        // through the package folder.
        ScriptPath = root.filePath(QStringLiteral("Pkg/Classes/GenActor.uc"));
        TryWriteAnsiTextFile(ScriptPath,
                             QStringLiteral("class GenActor extends Actor native;\n"
                                            "native(2000) final function Move(vector Delta);\n"),
                             TQNAnsiWriteMode::AllowLossy);
        for (int i = 0; i < kHeaderCount + kSourceCount; ++i) {
            const bool bHeader = i < kHeaderCount;
            const QString text = bHeader ? GenerateHeader(i) : GenerateSource(i - kHeaderCount);
            const QString name =
                bHeader ? QStringLiteral("Pkg/Inc/Gen%1.h").arg(i) : QStringLiteral("Pkg/Src/UnGen%1.cpp").arg(i);
            TryWriteAnsiTextFile(root.filePath(name), text, TQNAnsiWriteMode::AllowLossy);
            // Counts characters of headers and sources only, not the script; for this ASCII text
            // they match the bytes written.
            CppBytes += text.size();
        }
    }
};

} // namespace

// The first lookup of a native function in a package of 150 C++ files: the package's Inc and
// Src folders are read and parsed, then the implementation is found by native index.
static void BM_FirstNativeLookupInPackage(benchmark::State& state)
{
    // Built on the first call and kept for later runs of this benchmark; the other benchmark's
    // static builds its own folder.
    static const TGeneratedPackage package;
    bool bFound = false;
    for (auto _ : state) {
        // Creating the index, loading the script and finding the script symbol are untimed, so
        // only the native lookup on a fresh index is measured.
        state.PauseTiming();
        auto index = std::make_unique<TQNProjectIndex>();
        index->AddOrUpdateFileFromDisk(package.ScriptPath);
        const TQNSymbol* script = nullptr;
        index->FindSymbolInClass(QStringLiteral("GenActor"), QStringLiteral("Move"), script);
        state.ResumeTiming();

        TQNSymbol* implementation = nullptr;
        bFound = index->FindNativeCppImplementationForSymbol(script, implementation);
        benchmark::DoNotOptimize(implementation);

        // Destroying the index is untimed as well.
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
    // bFound holds the last iteration's result only; an error is reported after the loop so the
    // timed loop stays unchanged.
    if (!bFound)
        state.SkipWithError("the native implementation was not found");
    // Each iteration is counted as reading all 150 C++ files once.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * package.CppBytes);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * (kHeaderCount + kSourceCount));
}
// Wall-clock time is reported, so time spent reading files is counted along with CPU time.
BENCHMARK(BM_FirstNativeLookupInPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Later lookups in the same package only ask the C++ index.
static void BM_LaterNativeLookupInPackage(benchmark::State& state)
{
    static const TGeneratedPackage package;
    TQNProjectIndex index;
    index.AddOrUpdateFileFromDisk(package.ScriptPath);
    const TQNSymbol* script = nullptr;
    index.FindSymbolInClass(QStringLiteral("GenActor"), QStringLiteral("Move"), script);
    TQNSymbol* implementation = nullptr;
    // This first call does the cold work outside the loop, so the loop measures only repeated
    // lookups on the warmed index.
    index.FindNativeCppImplementationForSymbol(script, implementation);
    for (auto _ : state) {
        index.FindNativeCppImplementationForSymbol(script, implementation);
        benchmark::DoNotOptimize(implementation);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_LaterNativeLookupInPackage)->Unit(benchmark::kMicrosecond);
