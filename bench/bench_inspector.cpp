/*
 * Writes a small game folder to disk once and times TQNWindowDesignAnalyzer's analysis of its
 * deepest menu class. The folder holds an INI that lists three edit packages, native stub classes,
 * a chain of menu classes and a button class. GameRoot writes the files lazily under a static
 * temporary folder, so the texts from BaseClassScript and ScreenScript are on disk before the
 * index is pointed at the root. The benchmark builds those same texts again only to count their
 * lines. An untimed first analysis supplies the node, draw-command and diagnostic counters.
 */
#include "QNAnsiText.h"
#include "QNProjectIndex.h"
#include "QNWindowDesignAnalyzer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// A game folder shaped like the game's big menu screens: Extension's window classes, a menu
// button with its own initialisation and drawing, and MenuScreen at the end of a chain of six
// classes (MenuBase1 .. MenuBase5, MenuScreen) of about 2,400 lines together. Its analysis
// makes 62 NewChild() calls through helpers and loops (a scroll area with its nine native
// children among them), runs about 220 setter calls (the buttons' own included) and records
// the 120 graphics-context calls of MenuScreen's DrawWindow and two per button.
constexpr int kChainDepth = 6;
constexpr int kChildrenPerBase = 8;  // five bases: 40 children
constexpr int kLoopedButtons = 20;   // MenuScreen's buttons, made in a loop through a helper
constexpr int kFillerFunctions = 10; // per class: parsed and indexed, never run
constexpr int kDrawRows = 10;        // MenuScreen's DrawWindow: 10 rows of 6 calls in a loop, then 60 more

// Files go to Root/Package/Classes/ClassName.uc; mkpath makes any missing folders first, and the
// text is written as ANSI with lossy conversion allowed.
void WriteScript(const QString& Root, const QString& Package, const QString& ClassName, const QString& Text)
{
    const QString folder = Root + QStringLiteral("/") + Package + QStringLiteral("/Classes");
    QDir().mkpath(folder);
    TryWriteAnsiTextFile(folder + QStringLiteral("/") + ClassName + QStringLiteral(".uc"), Text,
                         TQNAnsiWriteMode::AllowLossy);
}

// Event handlers of a menu that only the running game calls: they fill the file as real
// screens do and are parsed, but never run by the analysis.
QString FillerFunctions(const QString& ClassName)
{
    QString text;
    for (int f = 0; f < kFillerFunctions; ++f) {
        // The class name and index are both in each function's name, so the ten fillers of every
        // class differ, e.g. HandleEventMenuBase2_3.
        text += QStringLiteral("function bool HandleEvent%1_%2(Window Sender, int Key)\n{\n    local int i;\n"
                               "    local string Label;\n\n    switch (Key)\n    {\n")
                    .arg(ClassName)
                    .arg(f);
        // Four cases per switch, each with its own small loop, so the parser sees nested control
        // flow.
        for (int c = 0; c < 4; ++c)
            text += QStringLiteral("        case %1:\n            Label = \"Option %1\";\n"
                                   "            for (i = 0; i < 4; i++)\n                Count += i;\n"
                                   "            break;\n")
                        .arg(c);
        text += QStringLiteral("        default:\n            Label = \"\";\n    }\n    return Label != \"\";\n}\n\n");
    }
    return text;
}

QString BaseClassScript(int Level)
{
    const QString name = QStringLiteral("MenuBase%1").arg(Level);
    // Level 1 extends Window from the Extension package; level 3 extends MenuBase2, so the five
    // bases form one line of inheritance.
    const QString parent = Level == 1 ? QStringLiteral("Window") : QStringLiteral("MenuBase%1").arg(Level - 1);
    QString text = QStringLiteral("class %1 extends %2;\n\n").arg(name, parent);
    for (int c = 0; c < kChildrenPerBase; ++c)
        text += QStringLiteral("var Window winPart%1_%2;\n").arg(Level).arg(c);
    text += QStringLiteral("var int Count;\nvar Color ColorText%1;\nvar localized string Title%1;\n\n").arg(Level);
    text += QStringLiteral("event InitWindow()\n{\n");
    // Only levels 2 to 5 chain to Super, since Window's script declares no InitWindow or
    // DrawWindow.
    if (Level > 1)
        text += QStringLiteral("    Super.InitWindow();\n");
    // Every %1 takes the level, giving CreateParts3 for level 3, both where it is called and where
    // it is defined.
    text += QStringLiteral("    CreateParts%1();\n}\n\nfunction CreateParts%1()\n{\n").arg(Level);
    // %1 is the level and %2 the child, so level 2's fourth child becomes winPart2_3.SetPos(3 *
    // 10, 2 * 4); the arithmetic is left for the analyzer to evaluate.
    for (int c = 0; c < kChildrenPerBase; ++c)
        text += QStringLiteral("    winPart%1_%2 = NewChild(class'Window');\n"
                               "    winPart%1_%2.SetPos(%2 * 10, %1 * 4);\n    winPart%1_%2.SetSize(Width - 20, 16);\n")
                    .arg(Level)
                    .arg(c);
    text += QStringLiteral("}\n\nevent DrawWindow(GC gc)\n{\n");
    if (Level > 1)
        text += QStringLiteral("    Super.DrawWindow(gc);\n");
    text += QStringLiteral("}\n\n") + FillerFunctions(name);
    text += QStringLiteral("defaultproperties\n{\n    Title%1=\"Menu %1\"\n    ColorText%1=(R=255,G=255,B=%1)\n}\n")
                .arg(Level);
    return text;
}

QString ScreenScript()
{
    // The array has kLoopedButtons elements, so ArrayCount in InitWindow yields 20 loop passes.
    QString text = QStringLiteral("class MenuScreen extends MenuBase5;\n\nvar MenuButton winButtons[%1];\n"
                                  "var ScrollAreaWindow winScroll;\nvar TileWindow winTile;\nvar Texture BackTexture;\n"
                                  "var bool bShowFrame;\n\n")
                       .arg(kLoopedButtons);
    // The tile window is made inside winScroll.clipWindow, a child of a child, and the buttons are
    // later added to the tile.
    text += QStringLiteral(
        "event InitWindow()\n{\n    local int i;\n\n    Super.InitWindow();\n    SetSize(640, 480);\n"
        "    SetBackground(BackTexture);\n    SetBackgroundStyle(DSTY_Masked);\n\n"
        "    winScroll = ScrollAreaWindow(NewChild(class'ScrollAreaWindow'));\n    winScroll.SetPos(20, 60);\n"
        "    winScroll.SetSize(600, 380);\n    winScroll.EnableScrolling(False, True);\n"
        "    winTile = TileWindow(winScroll.clipWindow.NewChild(class'TileWindow'));\n"
        "    winTile.SetOrder(ORDER_Down);\n    winTile.SetChildAlignments(HALIGN_Full, VALIGN_Top);\n"
        "    winTile.MakeWidthsEqual(True);\n\n"
        "    for (i = 0; i < ArrayCount(winButtons); i++)\n        winButtons[i] = CreateButton(i);\n}\n\n");
    // Buttons with Index above 10 (11 to 19, nine of the 20) also call SetSensitivity, so the
    // setters run depend on the loop counter.
    text += QStringLiteral(
        "function MenuButton CreateButton(int Index)\n{\n    local MenuButton Button;\n\n"
        "    Button = MenuButton(winTile.NewChild(class'MenuButton'));\n    Button.SetText(\"Button\");\n"
        "    Button.SetPos(0, Index * 20);\n    Button.SetButtonColors(ColorText1, ColorText2);\n"
        "    if (Index > 10)\n        Button.SetSensitivity(False);\n    return Button;\n}\n\n");
    // The loop gives 10 rows of 6 calls each, 60 in all.
    text += QStringLiteral(
                "event DrawWindow(GC gc)\n{\n    local int row;\n    local float w, h;\n\n"
                "    Super.DrawWindow(gc);\n    for (row = 0; row < %1; row++)\n    {\n"
                "        gc.SetStyle(DSTY_Normal);\n        gc.SetTextColor(ColorText1);\n"
                "        gc.GetTextExtent(0, w, h, \"Row\");\n        gc.DrawText(10, row * 20, w, h, \"Row\");\n"
                "        gc.DrawTexture(0, row * 20, 16, 16, 0, 0, BackTexture);\n"
                "        gc.DrawBox(0, row * 20, Width, 1, 0, 0, 1, Texture'Extension.Solid');\n    }\n")
                .arg(kDrawRows);
    // Ten blocks of up to six calls follow at y offsets 0, 40, ... 360; DrawBorders runs only
    // while bShowFrame is true, which defaultproperties sets.
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("    gc.SetFont(Font'DeusExUI.FontMenuHeaders');\n    gc.SetTextColor(ColorText2);\n"
                               "    gc.DrawText(20, %1, Width - 40, 20, Title1);\n    if (bShowFrame)\n"
                               "        gc.DrawBorders(0, %1, Width, 20);\n"
                               "    gc.DrawStretchedTexture(0, %1, Width, 2, 0, 0, 8, 8, BackTexture);\n"
                               "    gc.DrawIcon(4, %1, Texture'DeusExUI.Bullet');\n")
                    .arg(i * 40);
    text += QStringLiteral("}\n\n") + FillerFunctions(QStringLiteral("MenuScreen"));
    text += QStringLiteral("defaultproperties\n{\n    BackTexture=Texture'DeusExUI.MenuBackground'\n"
                           "    bShowFrame=True\n}\n");
    return text;
}

// Each button's own InitWindow setters and two draw calls add to MenuScreen's totals.
const char* const kButtonScript = R"(class MenuButton extends ButtonWindow;

event InitWindow()
{
    SetFont(Font'DeusExUI.FontMenuSmall');
    SetTextAlignments(HALIGN_Left, VALIGN_Center);
    SetButtonTextures(Texture'DeusExUI.ButtonNormal', Texture'DeusExUI.ButtonPressed');
}

event DrawWindow(GC gc)
{
    gc.SetStyle(DSTY_Masked);
    gc.DrawTexture(0, 0, Width, Height, 0, 0, Texture'DeusExUI.ButtonNormal');
}
)";

// The game root, written once for the whole run.
const QString& GameRoot()
{
    // The static QTemporaryDir keeps the folder for the whole process, and the lambda runs only on
    // the first call.
    static QTemporaryDir folder;
    static const QString root = [] {
        const QString path = folder.path();
        QDir().mkpath(path + QStringLiteral("/System"));
        // The index finds the package folders through these EditPackages entries, so a package
        // left out here would not be found.
        TryWriteAnsiTextFile(path + QStringLiteral("/System/DeusEx.ini"),
                             QStringLiteral("[Editor.EditorEngine]\nEditPackages=Core\nEditPackages=Extension\n"
                                            "EditPackages=DeusEx\n"),
                             TQNAnsiWriteMode::AllowLossy);
        WriteScript(path, QStringLiteral("Core"), QStringLiteral("Object"), QStringLiteral("class Object native;\n"));
        WriteScript(path, QStringLiteral("Extension"), QStringLiteral("Window"),
                    QStringLiteral("class Window extends Object native;\n"
                                   "native(1401) final function SetPos(float newX, float newY);\n"));
        // Native stubs give the analyzer each window class's parent; GC extends Object because it
        // is a graphics context, not a window.
        const std::pair<const char*, const char*> natives[] = {
            {"TextWindow", "Window"},       {"ButtonWindow", "TextWindow"},
            {"ScrollAreaWindow", "Window"}, {"ScaleManagerWindow", "Window"},
            {"ScaleWindow", "Window"},      {"ClipWindow", "Window"},
            {"TileWindow", "Window"},       {"GC", "Object"},
        };
        for (const auto& [name, parent] : natives)
            WriteScript(path, QStringLiteral("Extension"), QString::fromLatin1(name),
                        QStringLiteral("class %1 extends %2 native;\n")
                            .arg(QString::fromLatin1(name), QString::fromLatin1(parent)));
        // Levels 1 to 5 are the bases; MenuScreen, written next, is the chain's sixth class.
        for (int level = 1; level < kChainDepth; ++level)
            WriteScript(path, QStringLiteral("DeusEx"), QStringLiteral("MenuBase%1").arg(level),
                        BaseClassScript(level));
        WriteScript(path, QStringLiteral("DeusEx"), QStringLiteral("MenuScreen"), ScreenScript());
        WriteScript(path, QStringLiteral("DeusEx"), QStringLiteral("MenuButton"), QString::fromLatin1(kButtonScript));
        return path;
    }();
    return root;
}

} // namespace

// One whole analysis of MenuScreen with the index warm (every class loaded by a first run).
static void BM_AnalyzeMenuScreen(benchmark::State& state)
{
    TQNProjectIndex index;
    // Only the package folders are recorded here; classes are read and parsed when an analysis
    // first needs them.
    index.RememberEditPackageDirectoriesForRoot(GameRoot());
    TQNWindowDesignAnalyzer analyzer(&index);
    // This run loads every class, so the timed runs measure analysis alone.
    const auto warm = analyzer.AnalyzeClass(QStringLiteral("MenuScreen"));
    std::size_t drawCommands = 0;
    for (const auto& node : warm->Nodes)
        drawCommands += node->DrawCommands.size();
    for (auto _ : state) {
        auto model = analyzer.AnalyzeClass(QStringLiteral("MenuScreen"));
        // The model is freed at the end of each pass, so freeing it is part of the timed work.
        benchmark::DoNotOptimize(model.get());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    state.counters["nodes"] = double(warm->Nodes.size());
    state.counters["draw_commands"] = double(drawCommands);
    state.counters["diagnostics"] = double(warm->Diagnostics.size());
    // MenuButton is not counted, since it is not part of the chain.
    int lines = 0; // of the six classes of the chain
    for (int level = 1; level < kChainDepth; ++level)
        lines += BaseClassScript(level).count(QLatin1Char('\n'));
    lines += ScreenScript().count(QLatin1Char('\n'));
    state.counters["chain_lines"] = lines;
}
BENCHMARK(BM_AnalyzeMenuScreen)->Unit(benchmark::kMillisecond);
