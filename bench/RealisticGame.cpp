/*
 * Builds a fixed set of generated scripts package by package and writes them out as a game folder.
 * MakeGame takes its choices from one mt19937 seeded 1250 and gives each script its own increasing
 * seed, so every build yields the same game. RealisticGame keeps one copy for the process, and
 * WriteRealisticGameTreeUnkept builds a temporary one for a single write.
 */
#include "RealisticGame.h"

#include "ScriptGenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>

#include <chrono>
#include <filesystem>
#include <random>

namespace {

// One package folder and how many scripts MakeGame puts in it; the order of kPackages becomes the
// EditPackages order in the written ini.
struct TPackageShape {
    const char* Name;
    int ScriptCount;
};

// 1,250 scripts, 1,088 (87%) of them in DeusEx, as in the game's own folders.
constexpr TPackageShape kPackages[] = {
    {"Core", 24}, {"Engine", 70}, {"IpDrv", 12}, {"Extension", 26}, {"ConSys", 30}, {"DeusEx", 1088},
};

// Depth counts levels below Object: Core roots and Actor are 1, and roots under Actor are 2. A
// class that reaches depth 9 is never added to previous, so depth never passes 9.
constexpr int kMaxChainDepth = 9;

// Members Actor declares, overridden and called further down.
const QString kRootMembers = QStringLiteral(
    "function TakeDamage(int Damage, Pawn InstigatedBy, vector HitLocation, vector Momentum, name DamageType)\n"
    "{\n\tHealth -= Damage;\n}\n\n"
    "event Touch(Actor Other)\n{\n}\n\n"
    "event Timer()\n{\n}\n\n");

// Case 0 overrides TakeDamage and calls Super, case 1 adds a state overriding TakeDamage and
// Timer, and case 2 overrides Touch; draws 3 to 5 add nothing. Each call takes exactly one draw.
QString OverrideText(std::mt19937& Random)
{
    QString text;
    switch (Random() % 6u) {
    case 0:
        text += QStringLiteral(
            "function TakeDamage(int Damage, Pawn InstigatedBy, vector HitLocation, vector Momentum, name DamageType)\n"
            "{\n\tif (Damage > 0)\n\t\tSuper.TakeDamage(Damage, InstigatedBy, HitLocation, Momentum, DamageType);\n}\n\n");
        break;
    case 1:
        text += QStringLiteral("state Active\n{\n"
                               "\tfunction TakeDamage(int Damage, Pawn InstigatedBy, vector HitLocation, vector "
                               "Momentum, name DamageType)\n"
                               "\t{\n\t\tGlobal.TakeDamage(Damage, InstigatedBy, HitLocation, Momentum, DamageType);\n"
                               "\t\tGotoState('Idle');\n\t}\n\n"
                               "\tevent Timer()\n\t{\n\t\tTakeDamage(1, None, Location, vect(0,0,0), 'Burned');\n\t}\n"
                               "Begin:\n\tSetTimer(0.5, True);\n}\n\n");
        break;
    case 2:
        text += QStringLiteral("event Touch(Actor Other)\n{\n"
                               "\tif (Other != None)\n"
                               "\t\tOther.TakeDamage(10, None, Location, vect(0,0,0), 'Shot');\n}\n\n");
        break;
    default:
        break;
    }
    return text;
}

// Inserts Members before the script's defaultproperties block, where declarations may stand.
QString WithMembers(QString Text, const QString& Members)
{
    // The generated block ends the text, so lastIndexOf finds it; without one, Members go at the
    // very end.
    const qsizetype at = Text.lastIndexOf(QStringLiteral("defaultproperties\n{"));
    Text.insert(at < 0 ? Text.size() : at, Members);
    return Text;
}

TRealisticGame MakeGame()
{
    TRealisticGame game;
    std::mt19937 random(1250);
    unsigned seed = 1;
    QStringList previous; // classes made so far that may still take children, newest last
    QHash<QString, int> depths;
    for (const TPackageShape& shape : kPackages) {
        const QString package = QString::fromLatin1(shape.Name);
        game.Packages.append(package);
        for (int i = 0; i < shape.ScriptCount; ++i) {
            TRealisticScript script;
            script.Package = package;
            script.ClassName = package + QStringLiteral("Class%1").arg(i);
            // Engine's first script becomes Actor, so the Actor roots made after it have a class
            // to extend.
            const bool bActor = package == QLatin1StringView("Engine") && i == 0;
            if (bActor)
                script.ClassName = QStringLiteral("Actor");
            // A new chain now and then (rooted in Object in Core, in Actor after it); otherwise one
            // of the last classes made, which gives chains several levels deep as in the game.
            const bool bRoot = bActor || previous.isEmpty() || random() % 12u == 0;
            const bool bBeforeActor = package == QLatin1StringView("Core") || bActor;
            if (bRoot)
                script.ParentName = bBeforeActor ? QStringLiteral("Object") : QStringLiteral("Actor");
            else
                script.ParentName = previous[previous.size() - 1 -
                                             qsizetype(random() % unsigned(std::min<qsizetype>(previous.size(), 8)))];
            const int depth = bRoot ? (bBeforeActor ? 1 : 2) : depths.value(script.ParentName) + 1;
            // Mostly 30 to 220 lines; a few long ones, and one of 12,000 lines in DeusEx.
            int lines = 30 + int(random() % 191u);
            // DeusEx only: script 500 gets 12,000 lines, scripts 75, 225, ... 975 get 3,000, and
            // scripts 20, 60, 100, ... get 800. Script 500 fits the 800 rule too, but the first
            // test wins.
            if (package == QLatin1StringView("DeusEx")) {
                if (i == 500)
                    lines = 12000;
                else if (i % 150 == 75)
                    lines = 3000;
                else if (i % 40 == 20)
                    lines = 800;
            }
            // Actor declares the base TakeDamage, Touch and Timer, Core classes add nothing, and
            // every later class takes one OverrideText draw.
            const QString members = bActor ? kRootMembers : bBeforeActor ? QString() : OverrideText(random);
            script.Text = WithMembers(GenerateScriptText(lines, seed++, script.ClassName, script.ParentName), members);
            if (lines == 12000)
                game.LargestClassName = script.ClassName;
            game.Bytes += script.Text.size();
            // The game's deepest chains (Object, Actor, Pawn, ScriptedPawn, ...) have about nine levels.
            depths.insert(script.ClassName, depth);
            if (depth < kMaxChainDepth)
                previous.append(script.ClassName);
            game.Scripts.push_back(std::move(script));
        }
    }
    return game;
}

// Writes the ini with CRLF line ends and each script as Package/Classes/ClassName.uc; a file that
// cannot be opened is skipped. The result is Game.Bytes, which leaves out the ini.
qint64 WriteGame(const TRealisticGame& Game, const QString& Root)
{
    const QDir root(Root);
    QString ini = QStringLiteral("[Editor.EditorEngine]\r\n");
    for (const QString& package : Game.Packages) {
        root.mkpath(package + QStringLiteral("/Classes"));
        ini += QStringLiteral("EditPackages=%1\r\n").arg(package);
    }
    root.mkpath(QStringLiteral("System"));
    QFile iniFile(root.filePath(QStringLiteral("System/DeusEx.ini")));
    if (iniFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        iniFile.write(ini.toLatin1());
    for (const TRealisticScript& script : Game.Scripts) {
        QFile file(
            root.filePath(script.Package + QStringLiteral("/Classes/") + script.ClassName + QStringLiteral(".uc")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(script.Text.toLatin1());
    }
    return Game.Bytes;
}

} // namespace

const TRealisticGame& RealisticGame()
{
    static const TRealisticGame game = MakeGame();
    return game;
}

qint64 WriteRealisticGameTree(const QString& Root)
{
    return WriteGame(RealisticGame(), Root);
}

qint64 WriteRealisticGameTreeUnkept(const QString& Root, qsizetype* ScriptCount)
{
    // Freed on return; it repeats the kept copy's draws and seeds, so the files come out the same.
    const TRealisticGame game = MakeGame();
    if (ScriptCount)
        *ScriptCount = qsizetype(game.Scripts.size());
    return WriteGame(game, Root);
}

void AgeGameTree(const QString& Root, int Days)
{
    // Every entry, folders included, gets the same time, Days × 24 hours before now: Days 30 puts
    // it 720 hours back.
    const auto then = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * Days);
    QDirIterator entries(Root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        std::error_code error;
        // A failure is kept in error and ignored: that entry keeps its time and the loop goes on.
        std::filesystem::last_write_time(std::filesystem::path(entries.next().toStdString()), then, error);
    }
}
