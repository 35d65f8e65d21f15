#include "QNProjectIndex.h"
#include "QNSymbolResolver.h"
#include "ScriptGenerator.h"

#include <benchmark/benchmark.h>


namespace {

constexpr int kScriptCount = 2000;
constexpr int kChainDepth = 6;

// The edited script: its members are declared at the root of a six-class chain, so every
// member lookup of the expression walks the whole chain.
const char* const kSoldierScript = R"(class Soldier extends BenchClass1997;

var Actor Target;

function Tick(float DeltaTime)
{
    X = Soldier(Target).Weapon.NextWeapon.NextWeapon.AmmoType.AmmoAmount;
}
)";

const char* const kWeaponScript = R"(class Weapon extends BenchClass1005;

var Weapon NextWeapon;
var Ammo AmmoType;
)";

const char* const kAmmoScript = R"(class Ammo extends BenchClass1011;

var int AmmoAmount;
)";

// 2000 generated scripts (30 to 170 lines) in chains of six classes, plus the three above; the
// root of each chain declares Weapon so that Soldier finds it five parents up.
std::unique_ptr<TQNProjectIndex> BuildIndex()
{
    auto index = std::make_unique<TQNProjectIndex>();
    index->bAutoLoadClassesFromKnownDirectories = false;
    for (const TGeneratedClassScript& script :
         GenerateClassChainScripts(kScriptCount, kChainDepth, QStringLiteral("\nvar Weapon Weapon;\n")))
        index->AddOrUpdateFile(QStringLiteral("/game/Pkg%1/Classes/%2.uc").arg(script.Package).arg(script.ClassName),
                               script.Text);
    index->AddOrUpdateFile(QStringLiteral("/game/Bench/Classes/Weapon.uc"), QString::fromLatin1(kWeaponScript));
    index->AddOrUpdateFile(QStringLiteral("/game/Bench/Classes/Ammo.uc"), QString::fromLatin1(kAmmoScript));
    index->AddOrUpdateFile(QStringLiteral("/game/Bench/Classes/Soldier.uc"), QString::fromLatin1(kSoldierScript));
    return index;
}

} // namespace

// The type of a cast followed by a six-link member chain, as completion after its last "."
// asks for it.
static void BM_ResolverMemberChainType(benchmark::State& state)
{
    static const std::unique_ptr<TQNProjectIndex> index = BuildIndex();
    const QString fileName = QStringLiteral("/game/Bench/Classes/Soldier.uc");
    const TQNParsedFile* file = index->GetParsedFile(fileName);
    const QString line = QStringLiteral("    X = Soldier(Target).Weapon.NextWeapon.NextWeapon.AmmoType.AmmoAmount;");
    const int stopColumn = static_cast<int>(line.size()) - 1;
    TQNSymbolResolver resolver(index.get());
    QString type;
    if (!file ||
        !resolver.TryResolveExpressionTypeBeforePosition(file, line, stopColumn, file->ClassName,
                                                         QStringLiteral("Tick"), 7, type) ||
        type != QLatin1String("int")) {
        state.SkipWithError("the chain does not resolve");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolver.TryResolveExpressionTypeBeforePosition(
            file, line, stopColumn, file->ClassName, QStringLiteral("Tick"), 7, type));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_ResolverMemberChainType)->Unit(benchmark::kMicrosecond);

// A hover over a name the index does not know in a 12,000-line script looks at the resolver's
// own parse of the editor text, which is reused while the text is unchanged. Arg 0: the editor
// hands over the same line list each time; arg 1: an equal list of its own each time.
static void BM_ResolverLiveParseOfUnchangedText(benchmark::State& state)
{
    const QStringList lines = GenerateScriptText(12000).split(QLatin1Char('\n'));
    // Deep copies: equal texts in strings of their own.
    QStringList copies[2];
    for (QStringList& copy : copies)
        for (const QString& line : lines)
            copy << QString(line.constData(), line.size());
    TQNSymbolResolver resolver(nullptr);
    const TQNParsedFile* parsed = nullptr;
    resolver.GetLiveParsedFile(QStringLiteral("Big.uc"), &lines, parsed);
    const bool bEqualLists = state.range(0) != 0;
    int turn = 0;
    for (auto _ : state) {
        const QStringList* editorLines = bEqualLists ? &copies[++turn & 1] : &lines;
        benchmark::DoNotOptimize(resolver.GetLiveParsedFile(QStringLiteral("Big.uc"), editorLines, parsed));
    }
    if (resolver.LiveParseCount() != 1)
        state.SkipWithError("the unchanged text was parsed again");
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(BM_ResolverLiveParseOfUnchangedText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
