/*
 * Builds a small game tree for tests in a Game folder inside mDir: an INI listing edit packages,
 * and UnrealScript files under package classes folders. WriteFile creates parent folders and
 * writes through the ANSI text writer, allowing lossy conversion. WriteScript also records each
 * script's path under its lower-cased class name, and each package's classes folder under its
 * lower-cased package name. ScriptPath and ClassesFolder then look these up in any casing.
 * WriteStandardGame fills the tree with fixed scripts, optionally spelled in mixed case, along
 * with a listed package with no folder, one folder outside the root and one unlisted package.
 */
#include "GameTreeFixture.h"

#include "QNAnsiText.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The Core base class: RangeEx extends another struct, and there is one native function and one
// plain function.
const char* const kObjectScript = R"(class Object native;

struct Range
{
    var() float Min;
    var() float Max;
};

struct RangeEx extends Range
{
    var float Step;
};

native(112) static final function string Left(coerce string S, int I);
function Log(string S);
)";

// The Engine base class, holding an enum, a struct extending a struct, a doc-commented variable,
// functions, a state extending another state and default properties.
const char* const kActorScript = R"(class Actor extends Object
    native;

enum EPhysics
{
    PHYS_None,
    PHYS_Walking,
    PHYS_Falling
};

struct PointRegion
{
    var int ZoneNumber;
};

struct ZoneRegion extends PointRegion
{
    var float Depth;
};

/** How much damage the actor can take. */
var() float Health;
var EPhysics Physics;
var ZoneRegion Region;

function Touch(Actor Other)
{
}

function Timer()
{
}

static function Actor FindNearest(Actor From)
{
    return None;
}

state Idle
{
    function Touch(Actor Other)
    {
    }
}

state Active extends Idle
{
    function Tick(float DeltaTime)
    {
    }
}

defaultproperties
{
    Health=100
    Physics=PHYS_None
}
)";

// Overrides Touch with a local, adds Timer to the inherited Idle state, and sets GroundSpeed twice
// in defaultproperties.
const char* const kPawnScript = R"(class Pawn extends Actor;

var float GroundSpeed;

function Touch(Actor Other)
{
    local int Count;
}

state Idle
{
    function Timer()
    {
    }
}

defaultproperties
{
    Health=50
    GroundSpeed=300
    GroundSpeed=320
}
)";

// A third level down: Idle gains Bump, and Hunting extends Idle while overriding Touch from
// further up.
const char* const kGamePawnScript = R"(class GamePawn extends Pawn;

state Idle
{
    function Bump()
    {
    }
}

state Hunting extends Idle
{
    function Touch(Actor Other)
    {
    }
}

defaultproperties
{
    GroundSpeed=400
}
)";

// BadParent names the enum ETeam as its parent rather than a struct.
const char* const kGameTypesScript = R"(class GameTypes extends Object;

enum ETeam
{
    TEAM_Red,
    TEAM_Blue
};

struct native export TeamInfo
{
    var ETeam Team;
    var int Score;
};

struct BadParent extends ETeam
{
    var int Bad;
};
)";

// Written under Extra, which has a folder but no EditPackages line.
const char* const kUnlistedScript = R"(class Unlisted extends Actor;

var int Secret;
)";

const char* const kEscapedScript = R"(class Escaped extends Actor;
)";

} // namespace

TGameTreeFixture::TGameTreeFixture()
{
    // The root is set only when mDir is valid, and the Game folder is created up front so that
    // later writes have a base.
    if (mDir.isValid()) {
        mRoot = QDir::cleanPath(mDir.path() + QStringLiteral("/Game"));
        QDir().mkpath(mRoot);
    }
}

QString TGameTreeFixture::WriteFile(const QString& RelativePath, const QString& Text) const
{
    // cleanPath folds ".." parts, so a path such as ../Outside/... lands beside Game rather than
    // inside it.
    const QString path = QDir::cleanPath(mRoot + QLatin1Char('/') + RelativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    TryWriteAnsiTextFile(path, Text, TQNAnsiWriteMode::AllowLossy);
    return path;
}

QString TGameTreeFixture::WriteScript(const QString& PackageFolder, const QString& FileName, const QString& Text,
                                      const QString& ClassesFolder)
{
    const QString path =
        WriteFile(PackageFolder + QLatin1Char('/') + ClassesFolder + QLatin1Char('/') + FileName, Text);
    // completeBaseName drops only the last suffix, so "Actor.UC" is keyed as "actor".
    mScripts.insert(QFileInfo(FileName).completeBaseName().toLower(), path);
    // The stored folder keeps the casing as written, for example ENGINE/CLASSES, while its key is
    // lower case.
    mClassesFolders.insert(PackageFolder.toLower(), QFileInfo(path).absolutePath());
    return path;
}

QString TGameTreeFixture::WriteIni(const QString& RelativePath, const QStringList& SectionLines) const
{
    // Lines end in CRLF. The given lines go into [Editor.EditorEngine], with an [Engine.Engine]
    // section before it holding its own EditPackages line and [Core.System] after it.
    QString text = QStringLiteral("[Engine.Engine]\r\nEditPackages=NotThisSection\r\n\r\n[Editor.EditorEngine]\r\n");
    for (const QString& line : SectionLines)
        text += line + QStringLiteral("\r\n");
    text += QStringLiteral("\r\n[Core.System]\r\nPaths=..\\System\\*.u\r\n");
    return WriteFile(RelativePath, text);
}

void TGameTreeFixture::WriteStandardGame(bool bMixedCase)
{
    // Chooses the plain or the mixed-case spelling of each name, so one tree can be written either
    // way.
    const auto pick = [bMixedCase](const char* Plain, const char* Mixed) {
        return QString::fromLatin1(bMixedCase ? Mixed : Plain);
    };
    // The entries cover a space around "=", a package with no folder (Missing) and one that leaves
    // the root (..\Outside).
    WriteIni(pick("System/DeusEx.ini", "SYSTEM/deusex.INI"),
             {QStringLiteral("EditPackages=Core"), QStringLiteral("EditPackages=Engine"),
              QStringLiteral("EditPackages = Game"), QStringLiteral("EditPackages=Missing"),
              QStringLiteral("EditPackages=..\\Outside")});
    WriteScript(pick("Core", "core"), pick("Object.uc", "object.uc"), QString::fromLatin1(kObjectScript),
                pick("Classes", "classes"));
    WriteScript(pick("Engine", "ENGINE"), pick("Actor.uc", "Actor.UC"), QString::fromLatin1(kActorScript),
                pick("Classes", "CLASSES"));
    WriteScript(pick("Engine", "ENGINE"), pick("Pawn.uc", "pawn.UC"), QString::fromLatin1(kPawnScript),
                pick("Classes", "CLASSES"));
    WriteScript(pick("Game", "GaMe"), QStringLiteral("GamePawn.uc"), QString::fromLatin1(kGamePawnScript));
    WriteScript(pick("Game", "GaMe"), QStringLiteral("GameTypes.uc"), QString::fromLatin1(kGameTypesScript));
    // Extra gets a folder and a script but is never named in the INI.
    WriteScript(QStringLiteral("Extra"), QStringLiteral("Unlisted.uc"), QString::fromLatin1(kUnlistedScript));
    // Beside the game root: only a "..\Outside" entry of the INI could reach it.
    WriteScript(QStringLiteral("../Outside"), QStringLiteral("Escaped.uc"), QString::fromLatin1(kEscapedScript));
}

QString TGameTreeFixture::ScriptPath(const QString& ClassName) const
{
    // The key is lower-cased, so any casing of a recorded class finds its path. An unknown name
    // gives an empty QString.
    return mScripts.value(ClassName.toLower());
}

QString TGameTreeFixture::ClassesFolder(const QString& PackageName) const
{
    return mClassesFolders.value(PackageName.toLower());
}
