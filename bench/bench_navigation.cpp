#include "BenchApplication.h"

#include <QApplication>
#include "QNCodeEditor.h"
#include "QNCppProjectIndex.h"
#include "QNInputState.h"
#include "QNProjectIndex.h"
#include "QNEditorNavigation.h"
#include "ScriptGenerator.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>


namespace {

constexpr int kScriptCount = 2000;
constexpr int kChainDepth = 6;
constexpr int kEditedScriptLines = 1500;

// Ctrl held, no button down: what the user does while hovering.
class TCtrlHeld : public TQNInputState {
public:
    bool ControlDown() const override { return true; }
    bool LeftButtonDown() const override { return false; }
    QPoint CursorPos() const override { return {}; }
};

const char* const kTickFunction = R"(
function Tick(float DeltaTime)
{
    X = Soldier(Target).Weapon.NextWeapon.NextWeapon.AmmoType.AmmoAmount;
    Target = Weapon;
}
)";

// 2000 generated scripts in chains of six classes (roots declare Weapon), Weapon and Ammo, and
// the edited script: 1500 generated lines and a Tick whose member chain walks the chains.
struct TGame {
    TGame()
    {
        index.bAutoLoadClassesFromKnownDirectories = false;
        for (const TGeneratedClassScript& script :
             GenerateClassChainScripts(kScriptCount, kChainDepth, QStringLiteral("\nvar Weapon Weapon;\n")))
            index.AddOrUpdateFile(QStringLiteral("/game/Pkg%1/Classes/%2.uc").arg(script.Package).arg(script.ClassName),
                                  script.Text);
        index.AddOrUpdateFile(QStringLiteral("/game/Bench/Classes/Weapon.uc"),
                              QStringLiteral("class Weapon extends BenchClass1005;\nvar Weapon NextWeapon;\n"
                                             "var Ammo AmmoType;\n"));
        index.AddOrUpdateFile(QStringLiteral("/game/Bench/Classes/Ammo.uc"),
                              QStringLiteral("class Ammo extends BenchClass1011;\nvar int AmmoAmount;\n"));
        QString soldier =
            GenerateScriptText(kEditedScriptLines, 99, QStringLiteral("Soldier"), QStringLiteral("BenchClass1997"));
        soldier += QStringLiteral("\nvar Actor Target;\n") + QString::fromLatin1(kTickFunction);
        index.AddOrUpdateFile(fileName, soldier);
        editor.resize(1000, 700);
        editor.SetText(soldier);
        editor.show();
        QApplication::processEvents();
        navigation.Install(&editor, &index);
        navigation.SetCurrentFileName(fileName);
        const QStringList lines = editor.Lines();
        for (int line = lines.size(); line >= 1; --line) {
            const qsizetype amount = lines[line - 1].indexOf(QLatin1String("AmmoAmount"));
            if (amount >= 0 && chainEnd.Line == 0)
                chainEnd = {int(amount) + 3, line};
            const qsizetype weapon = lines[line - 1].indexOf(QLatin1String("= Weapon;"));
            if (weapon >= 0)
                member = {int(weapon) + 4, line};
        }
    }

    const bool bApplication = (EnsureBenchApplication(), true); // before the first widget
    const QString fileName = QStringLiteral("/game/Bench/Classes/Soldier.uc");
    TQNProjectIndex index;
    TQNCodeEditor editor;
    TQNEditorNavigation navigation;
    TQNBufferCoord chainEnd{0, 0}; // on AmmoAmount at the end of a six-link member chain
    TQNBufferCoord member{0, 0};   // on Weapon, a member five classes up
};

TGame& Game()
{
    static TGame game;
    return game;
}

} // namespace

// One Ctrl-hover detection: what runs on a mouse move with Ctrl held over an identifier (the
// two positions alternate, so the underline of the previous move never answers).
static void BM_CtrlHoverDetection(benchmark::State& state)
{
    TGame& game = Game();
    TCtrlHeld ctrl;
    TQNScopedInputState input(ctrl);
    Qt::CursorShape cursor = Qt::IBeamCursor;
    game.editor.MouseCursorHandlers().Call(game.editor, game.chainEnd, cursor);
    if (cursor != Qt::PointingHandCursor || game.navigation.HoverLine() != game.chainEnd.Line) {
        state.SkipWithError("the member chain is not a target");
        return;
    }
    bool bFlip = false;
    for (auto _ : state) {
        cursor = Qt::IBeamCursor;
        game.editor.MouseCursorHandlers().Call(game.editor, bFlip ? game.member : game.chainEnd, cursor);
        bFlip = !bFlip;
        benchmark::DoNotOptimize(cursor);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_CtrlHoverDetection)->Unit(benchmark::kMicrosecond);

// The Ctrl+click on the same identifier: the editor text is pushed into the index (a parse of
// the 1,500-line script), then the full lookup.
static void BM_CtrlClickLookup(benchmark::State& state)
{
    TGame& game = Game();
    game.editor.SetTopLine(game.chainEnd.Line - 5);
    const QPoint point = game.editor.RowColumnToPixels(game.chainEnd) + QPoint(1, 2);
    for (auto _ : state) {
        game.editor.MouseDownHandlers().Call(game.editor, Qt::LeftButton, Qt::ControlModifier, point);
        if (!game.navigation.TargetPending()) {
            state.SkipWithError("the click found no target");
            break;
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_CtrlClickLookup)->Unit(benchmark::kMicrosecond);

namespace {

// A native declaration whose package's C++ sources lie in the test data folder.
struct TNativeDeclaration {
    TNativeDeclaration()
    {
        QFile file(QStringLiteral(QN_TEST_DATA_DIR "/CppEngine/Classes/QuarryActor.uc"));
        if (file.open(QIODevice::ReadOnly))
            index.AddOrUpdateFile(fileName, QString::fromLatin1(file.readAll()));
    }
    const QString fileName = QDir::cleanPath(QStringLiteral(QN_TEST_DATA_DIR "/CppEngine/Classes/QuarryActor.uc"));
    TQNProjectIndex index;
    static constexpr int Line = 9;    // native(1720) final function bool Dig(float Amount);
    static constexpr int Column = 35; // on Dig
};

} // namespace

// Hovering over a native function's declaration while its package's C++ is not indexed: only
// the index is asked.
static void BM_NativeDeclarationHover(benchmark::State& state)
{
    TNativeDeclaration native;
    for (auto _ : state) {
        TQNSymbol* implementation = nullptr;
        benchmark::DoNotOptimize(native.index.FindNativeCppImplementationAtDeclaration(
            native.fileName, native.Line, native.Column, implementation, false));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_NativeDeclarationHover)->Unit(benchmark::kMicrosecond);

// The same lookup as the first click makes it: the package's Inc and Src folders are listed,
// read and parsed (what every Ctrl-hover over such a declaration used to wait for).
static void BM_NativeDeclarationFirstClick(benchmark::State& state)
{
    TNativeDeclaration native;
    for (auto _ : state) {
        state.PauseTiming();
        native.index.CppProjectIndex()->Clear();
        native.index.Clear();
        QFile file(native.fileName);
        if (file.open(QIODevice::ReadOnly))
            native.index.AddOrUpdateFile(native.fileName, QString::fromLatin1(file.readAll()));
        state.ResumeTiming();
        TQNSymbol* implementation = nullptr;
        if (!native.index.FindNativeCppImplementationAtDeclaration(native.fileName, native.Line, native.Column,
                                                                   implementation, true)) {
            state.SkipWithError("no implementation found");
            break;
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_NativeDeclarationFirstClick)->Unit(benchmark::kMicrosecond);
