/*
 * Produces UnrealScript-shaped text from seeded mt19937 generators, so equal arguments always give
 * equal text. GenerateScriptText writes a header, random blocks up to a line estimate, and a
 * closing defaultproperties block. The other functions call it with derived seeds and sizes to
 * make class chains, a written game folder, a script of a minimum size, or joined classes.
 */
#include "ScriptGenerator.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <random>

// line is an estimate that starts at 8, the lines of the header and #exec; each block adds its own
// count. The loop stops once line reaches approximateLines, so the text can pass that mark by one
// block and a state. At 8 or fewer lines, no block is made.
QString GenerateScriptText(int approximateLines, unsigned seed, const QString& className, const QString& parentName)
{
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    QString s;
    s.reserve(approximateLines * 40);
    s += QStringLiteral("//=============================================================================\n"
                        "// %1: generated for measurements.\n"
                        "//=============================================================================\n"
                        "class %1 extends %2\n\tconfig(User);\n\n")
             .arg(className, parentName);
    s += QStringLiteral("#exec TEXTURE IMPORT NAME=BenchTex FILE=Textures\\Bench.pcx GROUP=Skins\n\n");
    int line = 8;
    int fn = 0;
    while (line < approximateLines) {
        // 0 gives a config variable, 1 a struct, 2 an enum, and 3 to 5 a function, so about half
        // the blocks are functions.
        switch (pick(6)) {
        case 0:
            // Names take line, which grows with every block, so a name of one kind never repeats
            // within a text.
            s += QStringLiteral("var() config float Speed%1, Range%1; // tuning value\n").arg(line);
            line += 1;
            break;
        case 1:
            s += QStringLiteral("struct SInfo%1\n{\n\tvar int Count;\n\tvar name Tag;\n\tvar string Label;\n};\n\n")
                     .arg(line);
            line += 7;
            break;
        case 2:
            s += QStringLiteral("enum EMode%1\n{\n\tMODE_Idle,\n\tMODE_Run,\n\tMODE_Jump\n};\n\n").arg(line);
            line += 8;
            break;
        default: {
            ++fn;
            s += QStringLiteral(
                     "/* Handles the event %1.\n   Multi-line comment. */\n"
                     "simulated function bool HandleEvent%1(Actor Other, optional int Count, out vector Loc)\n{\n"
                     "\tlocal int i;\n\tlocal float Dist;\n\n"
                     "\tif (Other == None || Count < 0)\n\t\treturn false;\n"
                     "\tfor (i = 0; i < Count; i++)\n\t{\n"
                     "\t\tDist = VSize(Other.Location - Location) * 1.5;\n"
                     "\t\tLog(\"Distance to \" $ Other.Name $ \" is \" $ Dist, 'Bench');\n"
                     "\t\tAISendEvent('LoudNoise', EAITYPE_Audio, 2.0, 0x200);\n\t}\n"
                     "\tLoc = Location + vect(0, 0, 32);\n\treturn true;\n}\n\n")
                     .arg(fn);
            line += 20;
            break;
        }
        }
        // After any block, one draw in ten adds a state as well.
        if (pick(10) == 0) {
            s += QStringLiteral("state Running%1\n{\n\tfunction Tick(float DeltaTime)\n\t{\n"
                                "\t\tGotoState('Idle');\n\t}\nBegin:\n\tSleep(0.5);\n\tGoto('Begin');\n}\n\n")
                     .arg(line);
            line += 12;
        }
    }
    // defaultproperties always ends the text; WithMembers in RealisticGame inserts members right
    // before it.
    s += QStringLiteral("defaultproperties\n{\n\tSpeed8=300.000000\n\tbHidden=True\n"
                        "\tTexture=Texture'BenchTex'\n\tTag=\"Bench\"\n}\n");
    return s;
}

// The rng seeded 7 only picks lengths; each text uses seed i + 1. With ChainDepth 6, scripts 0, 6
// and 12 extend Object, script 7 extends BenchClass6, and scripts 0 to 199 get Package 0.
std::vector<TGeneratedClassScript> GenerateClassChainScripts(int Count, int ChainDepth, const QString& RootText)
{
    std::vector<TGeneratedClassScript> scripts;
    scripts.reserve(std::size_t(std::max(0, Count)));
    std::mt19937 rng(7);
    for (int i = 0; i < Count; ++i) {
        const bool bRoot = i % ChainDepth == 0;
        const QString name = QStringLiteral("BenchClass%1").arg(i);
        const QString parent = bRoot ? QStringLiteral("Object") : QStringLiteral("BenchClass%1").arg(i - 1);
        QString text = GenerateScriptText(30 + int(rng() % 141u), unsigned(i + 1), name, parent);
        if (bRoot)
            text += RootText;
        scripts.push_back({name, text, i / 200});
    }
    return scripts;
}

namespace {

void WriteLatin1File(const QString& Path, const QString& Text)
{
    QFile file(Path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(Text.toLatin1());
}

} // namespace

// Scripts are spread round robin: with three packages, script 4 lands in the second. With no
// packages only the ini is written and 0 is returned; the count leaves out the ini.
qint64 WriteGeneratedGameTree(const QString& Root, const QStringList& Packages, int ScriptCount,
                              const QString& NamePrefix)
{
    const QDir root(Root);
    QStringList classesFolders;
    QString ini = QStringLiteral("[Editor.EditorEngine]\r\n");
    for (const QString& package : Packages) {
        classesFolders.append(root.filePath(package + QStringLiteral("/Classes")));
        root.mkpath(classesFolders.back());
        ini += QStringLiteral("EditPackages=%1\r\n").arg(package);
    }
    root.mkpath(QStringLiteral("System"));
    WriteLatin1File(root.filePath(QStringLiteral("System/DeusEx.ini")), ini);
    qint64 chars = 0;
    std::mt19937 rng(11);
    for (int i = 0; i < ScriptCount && !classesFolders.isEmpty(); ++i) {
        const QString name = NamePrefix + QString::number(i);
        const QString text =
            GenerateScriptText(30 + int(rng() % 141u), unsigned(i + 1), name, QStringLiteral("Object"));
        chars += text.size();
        WriteLatin1File(classesFolders[i % classesFolders.size()] + QLatin1Char('/') + name + QStringLiteral(".uc"),
                        text);
    }
    return chars;
}

// Generates 10,000 lines to scale the line count to MinBytes, then regenerates, adding about 2%
// plus one line each round until the text is long enough. Example: if 10,000 lines give 400,000
// characters and MinBytes is 1,000,000, the first try is 25,000 lines.
QString ScriptOfSize(qsizetype MinBytes)
{
    int lines = 10000;
    QString text = GenerateScriptText(lines);
    lines = static_cast<int>(MinBytes * lines / std::max<qsizetype>(1, text.size()));
    do {
        text = GenerateScriptText(lines);
        lines += lines / 50 + 1;
    } while (text.size() < MinBytes);
    return text;
}

// Whole classes are added until MinBytes is reached, so the text can pass it by one class. After
// the first class, each extends Actor on one draw in four, and otherwise a random earlier
// JoinedClass.
QString JoinedClassesScript(qsizetype MinBytes)
{
    std::mt19937 rng(23);
    QString text;
    text.reserve(MinBytes + 256 * 1024);
    for (int i = 0; text.size() < MinBytes; ++i) {
        // Squared: many classes of a few dozen lines, some of a few thousand.
        const int spread = int(rng() % 60u);
        // spread 0 to 59 gives 30 to 3,511 lines; spread 10 gives 130.
        const int lines = 30 + spread * spread;
        const QString parent = i == 0 || rng() % 4u == 0 ? QStringLiteral("Actor")
                                                         : QStringLiteral("JoinedClass%1").arg(rng() % unsigned(i));
        text += GenerateScriptText(lines, unsigned(i + 1), QStringLiteral("JoinedClass%1").arg(i), parent);
        text += QLatin1Char('\n');
    }
    return text;
}
