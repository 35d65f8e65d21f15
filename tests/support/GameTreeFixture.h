#pragma once
// A small game folder written by a test into a temporary directory: a game INI and packages
// of short scripts. Shared by the tests of the index and of the areas built on it.
//
// The standard game (WriteStandardGame):
//   System/DeusEx.ini  [Editor.EditorEngine] lists Core, Engine, Game (with blanks around
//                      "="), Missing (no folder) and ..\Outside (not a plain name).
//   Core/Classes/Object.uc      class Object; struct Range, struct RangeEx extends Range
//   Engine/Classes/Actor.uc     class Actor extends Object; enum EPhysics; struct
//                               PointRegion, struct ZoneRegion extends PointRegion; states
//                               Idle and Active extends Idle; defaultproperties
//   Engine/Classes/Pawn.uc      class Pawn extends Actor; state Idle; defaultproperties
//   Game/Classes/GamePawn.uc    class GamePawn extends Pawn; state Idle, Hunting extends Idle
//   Game/Classes/GameTypes.uc   class GameTypes; enum ETeam, struct native export TeamInfo,
//                               struct BadParent extends the enum ETeam
//   Extra/Classes/Unlisted.uc   a package the INI does not list
//   Outside/Classes/Escaped.uc  reached only through the "..\Outside" entry: never indexed
// With bMixedCase the folders and files are written in other cases (SYSTEM, deusex.INI,
// core, ENGINE/classes, pawn.UC, ...), as a game folder copied from Windows may be.

#include "QNQtPrinters.h"

#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>

// A project index always holds the compiler's built-in symbols as one file of its own.
constexpr std::size_t kBuiltinFileCount = 1;

class TGameTreeFixture {
public:
    TGameTreeFixture();

    bool IsValid() const { return mDir.isValid(); }
    // The game root (the temporary folder's "Game" child, so that ".." entries stay inside
    // the temporary folder).
    const QString& Root() const { return mRoot; }

    // Writes Windows-1252 text under the root ('/'-separated relative path), making folders.
    // Returns the full path.
    QString WriteFile(const QString& RelativePath, const QString& Text) const;
    // Writes Root/<PackageFolder>/<ClassesFolder>/<FileName> and remembers it under the
    // lower-case class name (the file name without extension).
    QString WriteScript(const QString& PackageFolder, const QString& FileName, const QString& Text,
                        const QString& ClassesFolder = QStringLiteral("Classes"));
    // Writes the game INI with an [Editor.EditorEngine] section of these EditPackages lines
    // (each line as written, e.g. "EditPackages=Core").
    QString WriteIni(const QString& RelativePath, const QStringList& SectionLines) const;

    void WriteStandardGame(bool bMixedCase = false);

    // The real path of a script written by WriteScript, by class name (any case).
    QString ScriptPath(const QString& ClassName) const;
    // The real Classes folder of a package written by WriteStandardGame (any case).
    QString ClassesFolder(const QString& PackageName) const;

private:
    QTemporaryDir mDir;
    QString mRoot;
    QHash<QString, QString> mScripts;
    QHash<QString, QString> mClassesFolders;
};
