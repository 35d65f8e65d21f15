/*
 * Tests the project index: how file paths become lookup keys, how package Classes folders are
 * found from a game's ini and from a script's own location, how a light scan finds class, struct
 * and enum definitions without a full parse, and how parsed files are added, replaced and removed.
 * Each test builds a temporary game tree with TGameTreeFixture, or hand-made parses with
 * MakeParsedFile, then drives a fresh TQNProjectIndex and checks its lookups. Some tests switch to
 * an unprivileged user with access taken away to check how unreadable ini files and folders are
 * reported. kBuiltinFileCount is the parse count checked after steps that must parse no script.
 */
#include "GameTreeFixture.h"
#include "QNLightTypeScan.h"
#include "QNProjectIndex.h"
#include "QNUnprivilegedUser.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// One kind and name pair that MakeParsedFile turns into a symbol; Name is read as Latin-1.
struct TTypeDecl {
    TQNSymbolKind Kind;
    const char* Name;
};

// A parse as the editor or a worker would hand it over, built by hand.
std::unique_ptr<TQNParsedFile> MakeParsedFile(const QString& FileName, std::initializer_list<TTypeDecl> Types)
{
    // Each declared type gets its own line, starting at 1, so no two symbols share a declaration
    // position.
    auto file = std::make_unique<TQNParsedFile>();
    file->SourceFileName = FileName;
    int line = 1;
    for (const TTypeDecl& type : Types) {
        TQNToken token;
        token.Line = line++;
        const QString name = QString::fromLatin1(type.Name);
        // The first class named becomes the file's class and the owner of itself and of every
        // later symbol; types listed before it get an empty owner, e.g.
        // {{uskStruct,"S"},{uskClass,"C"}} gives S no owner and C owner C.
        if (type.Kind == uskClass && file->ClassName.isEmpty())
            file->ClassName = name;
        file->AddSymbol(type.Kind, name, QString(), file->ClassName, QString(), QString(), FileName, token);
    }
    return file;
}

// Looks up a class only among parses already held, returning its file name or an empty string when
// none is found.
QString ClassFileOf(TQNProjectIndex& Index, const QString& ClassName)
{
    const TQNParsedFile* file = nullptr;
    // With auto-loading off the lookup cannot pull a script in from a known folder, so the result
    // shows only what earlier steps put in the index.
    Index.bAutoLoadClassesFromKnownDirectories = false;
    const bool bFound = Index.FindParsedFileByClass(ClassName, file);
    // The flag is set back to true whatever it held before the call.
    Index.bAutoLoadClassesFromKnownDirectories = true;
    return bFound ? file->SourceFileName : QString();
}

} // namespace

// Keys are lowercased and cleaned; a name with a folder part becomes absolute against the current
// folder, while a bare name such as an untitled document or "<compiler-builtins>" is only
// lowercased, and an empty name stays empty.
TEST(ProjectIndexKeys, KeysPathsAndBareNames)
{
    const QString current = QDir::currentPath();
    struct Case {
        QString name;
        QString key;
    };
    // A trailing slash is dropped and ".." is resolved, so
    // "/Game/Engine/../Core/Classes/Object.UC" keys as "/game/core/classes/object.uc".
    const Case cases[] = {
        {QStringLiteral("/Game/Engine/Classes/"), QStringLiteral("/game/engine/classes")},
        {QStringLiteral("/Game/Engine/../Core/Classes/Object.UC"), QStringLiteral("/game/core/classes/object.uc")},
        {QStringLiteral("Sub/Actor.uc"), (current + QStringLiteral("/Sub/Actor.uc")).toLower()},
        {QStringLiteral("Untitled1.uc"), QStringLiteral("untitled1.uc")},
        {QStringLiteral("<compiler-builtins>"), QStringLiteral("<compiler-builtins>")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(TQNProjectIndex::NormalizeFileKey(c.name), c.key);
    }
    // The qualified form keeps only the class part after the package dot, with the spaces around
    // each part trimmed.
    EXPECT_EQ(TQNProjectIndex::ExtractClassNameFromQualifiedName(QStringLiteral(" Engine. Actor ")),
              QStringLiteral("Actor"));
    EXPECT_EQ(TQNProjectIndex::ExtractClassNameFromQualifiedName(QStringLiteral(" Actor ")), QStringLiteral("Actor"));
}

// Paths that look clean but are not, and clean ones that look odd, key like their full
// expansion.
TEST(ProjectIndexKeys, PathKeysMatchTheFullExpansion)
{
    // Each name is checked against Qt's own absolute, cleaned and lowercased form, so doubled
    // slashes, "." and ".." parts, dotted folder names and trailing slashes must all key the same
    // way Qt would resolve them.
    const QString names[] = {
        QStringLiteral("/A/B.uc"),        QStringLiteral("/A//B.uc"),      QStringLiteral("/A/./B.uc"),
        QStringLiteral("/A/../B.uc"),     QStringLiteral("/A/B/.."),       QStringLiteral("/A/B/."),
        QStringLiteral("/A/.B/..C/B.uc"), QStringLiteral("/A/...B/B..uc"), QStringLiteral("/B.uc"),
        QStringLiteral("//A/B.uc"),       QStringLiteral("/A\\B.uc"),      QStringLiteral("/"),
        QStringLiteral("/A/B/"),          QStringLiteral("/.."),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(TQNProjectIndex::NormalizeFileKey(name),
                  QDir::cleanPath(QFileInfo(name).absoluteFilePath()).toLower());
    }
}

// A script under <root>/<Package>/Classes yields the game root and that Classes folder.
TEST(ProjectIndexDiscovery, FindsThePackageRootOfAScript)
{
    TGameTreeFixture tree;
    tree.WriteStandardGame(true);
    QString root;
    QString classes;
    EXPECT_TRUE(TQNProjectIndex::TryGetPackageRootFromFile(tree.ScriptPath(QStringLiteral("Pawn")), root, classes));
    EXPECT_EQ(root, tree.Root());
    EXPECT_EQ(classes, tree.ClassesFolder(QStringLiteral("Engine")));

    const QString loose = tree.WriteFile(QStringLiteral("Loose/Thing.uc"), QStringLiteral("class Thing;"));
    // A script outside any Classes folder is not a package script, but its folder is still handed
    // back as the classes folder.
    EXPECT_FALSE(TQNProjectIndex::TryGetPackageRootFromFile(loose, root, classes));
    EXPECT_EQ(classes, tree.Root() + QStringLiteral("/Loose"));
    // An empty file name clears both outputs, so stale values from the call above do not survive.
    EXPECT_FALSE(TQNProjectIndex::TryGetPackageRootFromFile(QString(), root, classes));
    EXPECT_TRUE(root.isEmpty());
    EXPECT_TRUE(classes.isEmpty());
}

TEST(ProjectIndexDiscovery, RemembersEditPackagesFirstThenTheFilesOwnFolder)
{
    // The same checks run with the fixture's plain and mixed-case trees, so package names from the
    // ini must match folders case-insensitively.
    for (const bool bMixedCase : {false, true}) {
        SCOPED_TRACE(bMixedCase ? "mixed case" : "plain");
        TGameTreeFixture tree;
        tree.WriteStandardGame(bMixedCase);
        TQNProjectIndex index;
        index.RememberRelatedPackageDirectoriesForFile(tree.ScriptPath(QStringLiteral("Unlisted")));

        // The stale entry shows that collecting replaces the list rather than appending to it.
        QStringList directories = {QStringLiteral("stale")};
        index.CollectKnownClassDirectories(&directories);
        // Missing has no folder; "..\Outside" is not a plain package name and stays outside.
        const QStringList expected = {
            tree.ClassesFolder(QStringLiteral("Core")), tree.ClassesFolder(QStringLiteral("Engine")),
            tree.ClassesFolder(QStringLiteral("Game")), tree.ClassesFolder(QStringLiteral("Extra"))};
        // The ini's packages come first in ini order, then the folder of the script the call
        // started from.
        EXPECT_EQ(directories, expected);
        // Names are asked for in upper case to show class lookup ignores case.
        for (const char* name : {"Object", "Actor", "Pawn", "GamePawn", "GameTypes", "Unlisted"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(index.KnownClassFileName(QString::fromLatin1(name).toUpper()),
                      tree.ScriptPath(QString::fromLatin1(name)));
        }
        EXPECT_TRUE(index.KnownClassFileName(QStringLiteral("Escaped")).isEmpty());
        // Discovery parses nothing.
        EXPECT_EQ(index.ParsedFileCount(), kBuiltinFileCount);

        // A root is read once; a second request changes nothing.
        index.RememberEditPackageDirectoriesForRoot(tree.Root());
        // Collecting again after the root was asked for a second time yields the same list with no
        // duplicates.
        index.CollectKnownClassDirectories(&directories);
        EXPECT_EQ(directories, expected);
        // A null output list is accepted.
        index.CollectKnownClassDirectories(nullptr);
    }
}

TEST(ProjectIndexDiscovery, SaysWhichFoldersOfTheListedPackagesCannotBeRead)
{
    TGameTreeFixture tree;
    tree.WriteIni(QStringLiteral("System/DeusEx.ini"),
                  {QStringLiteral("EditPackages=Core"), QStringLiteral("EditPackages=Locked"),
                   QStringLiteral("EditPackages=Hidden"), QStringLiteral("EditPackages=Missing"),
                   QStringLiteral("EditPackages=locked")});
    // Core, Locked and Hidden each get a script; Missing gets none, and "locked" names Locked
    // again in other case.
    for (const char* package : {"Core", "Locked", "Hidden"})
        tree.WriteScript(QString::fromLatin1(package), QString::fromLatin1(package) + QStringLiteral("Thing.uc"),
                         QStringLiteral("class %1Thing;").arg(QString::fromLatin1(package)));
    // The tree's parent is opened up so the unprivileged user can reach the tree at all; only the
    // two folders below are then denied.
    ASSERT_TRUE(TQNScopedUnprivilegedUser::ShareWithEveryone(QFileInfo(tree.Root()).path()));
    const QString root = tree.Root();
    const QString lockedClasses = root + QStringLiteral("/Locked/Classes");
    TQNScopedNoAccess classesNoAccess(lockedClasses);
    TQNScopedNoAccess packageNoAccess(root + QStringLiteral("/Hidden"));
    // From here to the end of scope the test runs as the unprivileged user.
    TQNScopedUnprivilegedUser nobody;
    // Stops the test if the denied folder is still readable, since the expectations below would
    // then prove nothing.
    ASSERT_FALSE(TQNScopedUnprivilegedUser::CanRead(lockedClasses));

    TQNProjectIndex index;
    TQNUnreadableGameFiles unreadable;
    // A stale ini name shows that a readable ini clears it.
    unreadable.IniFileName = QStringLiteral("stale");
    index.RememberEditPackageDirectoriesForRoot(QNKeyPath(root), &unreadable);
    EXPECT_TRUE(unreadable.IniFileName.isEmpty());
    // A missing package is no news; a folder named twice is named once.
    EXPECT_EQ(unreadable.Folders, (QStringList{lockedClasses, root + QStringLiteral("/Hidden")}));
    // The Classes folder that cannot be read is known all the same, as before.
    QStringList directories;
    index.CollectKnownClassDirectories(&directories);
    // Hidden's whole package folder is denied, so no Classes folder is taken for it, while
    // Locked's Classes folder exists and is taken though unreadable.
    EXPECT_EQ(directories, (QStringList{root + QStringLiteral("/Core/Classes"), lockedClasses}));

    // Told once, when the root is remembered.
    index.RememberEditPackageDirectoriesForRoot(QNKeyPath(root), &unreadable);
    // The root is already remembered, so a second request reads nothing and reports nothing.
    EXPECT_TRUE(unreadable.IsEmpty());
}

// With the ini itself unreadable only the ini is reported and no package folder is learned.
TEST(ProjectIndexDiscovery, SaysWhenTheGameIniCannotBeRead)
{
    TGameTreeFixture tree;
    const QString ini = tree.WriteIni(QStringLiteral("System/DeusEx.ini"), {QStringLiteral("EditPackages=Core")});
    tree.WriteScript(QStringLiteral("Core"), QStringLiteral("Object.uc"), QStringLiteral("class Object;"));
    ASSERT_TRUE(TQNScopedUnprivilegedUser::ShareWithEveryone(QFileInfo(tree.Root()).path()));
    TQNScopedNoAccess noAccess(ini);
    TQNScopedUnprivilegedUser nobody;
    ASSERT_FALSE(TQNScopedUnprivilegedUser::CanRead(ini));

    TQNProjectIndex index;
    TQNUnreadableGameFiles unreadable;
    index.RememberEditPackageDirectoriesForRoot(QNKeyPath(tree.Root()), &unreadable);
    EXPECT_EQ(unreadable.IniFileName, ini);
    EXPECT_TRUE(unreadable.Folders.isEmpty());
    QStringList directories;
    index.CollectKnownClassDirectories(&directories);
    EXPECT_TRUE(directories.isEmpty());
}

// Only a folder that exists and is a package's Classes folder is taken; the package folder itself
// and a missing package are ignored.
TEST(ProjectIndexDiscovery, TakesOnlyExistingClassesFolders)
{
    TGameTreeFixture tree;
    tree.WriteStandardGame();
    TQNProjectIndex index;
    index.RememberClassDirectory(tree.Root() + QStringLiteral("/Engine"));
    index.RememberClassDirectory(tree.Root() + QStringLiteral("/NoPackage/Classes"));
    // The lowercase spelling with a trailing slash and the exact spelling name one folder, so the
    // list holds it once.
    index.RememberClassDirectory(tree.Root() + QStringLiteral("/engine/classes/"));
    index.RememberClassDirectory(tree.Root() + QStringLiteral("/Engine/Classes"));
    QStringList directories;
    index.CollectKnownClassDirectories(&directories);
    EXPECT_EQ(directories, QStringList{tree.ClassesFolder(QStringLiteral("Engine"))});
}

// Two packages define Foo, the second in a file named FOO.uc; the folder remembered first supplies
// the class and the type file, and lookups ignore case.
TEST(ProjectIndexDiscovery, TheFirstDiscoveredFileOfAClassWins)
{
    TGameTreeFixture tree;
    const QString first =
        tree.WriteScript(QStringLiteral("PkgA"), QStringLiteral("Foo.uc"), QStringLiteral("class Foo;"));
    tree.WriteScript(QStringLiteral("PkgB"), QStringLiteral("FOO.uc"), QStringLiteral("class Foo;"));
    TQNProjectIndex index;
    index.RememberClassDirectory(tree.Root() + QStringLiteral("/PkgA/Classes"));
    index.RememberClassDirectory(tree.Root() + QStringLiteral("/PkgB/Classes"));
    EXPECT_EQ(index.KnownClassFileName(QStringLiteral("foo")), first);
    EXPECT_EQ(index.KnownTypeFileName(QStringLiteral("Foo")), first);
}

TEST(ProjectIndexDiscovery, TheLightScanFindsStructsEnumsAndClassesOnce)
{
    TGameTreeFixture tree;
    tree.WriteStandardGame();
    TQNProjectIndex index;
    index.RememberEditPackageDirectoriesForRoot(tree.Root());
    // Remembering a root lists class files by name only, so a struct inside a script is unknown
    // until a light scan reads it.
    EXPECT_TRUE(index.KnownTypeFileName(QStringLiteral("TeamInfo")).isEmpty());

    // The qualified name is accepted; the scan stops once TeamInfo is found.
    ASSERT_TRUE(index.ScanKnownTypeDefinitionsUntilFound(QStringLiteral("Game.TeamInfo")));
    QString name;
    TQNSymbolKind kind = uskUnknown;
    ASSERT_TRUE(index.FindKnownType(QStringLiteral("teaminfo"), name, kind));
    EXPECT_EQ(name, QStringLiteral("TeamInfo")); // "native export" modifiers skipped
    EXPECT_EQ(kind, uskStruct);
    EXPECT_EQ(index.KnownTypeFileName(QStringLiteral("TeamInfo")), tree.ScriptPath(QStringLiteral("GameTypes")));
    ASSERT_TRUE(index.FindKnownType(QStringLiteral("ETeam"), name, kind));
    EXPECT_EQ(kind, uskEnum);

    // A fruitless scan still records every definition it read, so ZoneRegion from Actor is known
    // afterwards.
    EXPECT_FALSE(index.ScanKnownTypeDefinitionsUntilFound(QStringLiteral("NoSuchType")));
    ASSERT_TRUE(index.FindKnownType(QStringLiteral("ZoneRegion"), name, kind));
    EXPECT_EQ(index.KnownTypeFileName(QStringLiteral("ZoneRegion")), tree.ScriptPath(QStringLiteral("Actor")));
    // An empty name finds nothing.
    EXPECT_FALSE(index.ScanKnownTypeDefinitionsUntilFound(QString()));
    // Light scans record names and kinds only and add no parse to the index.
    EXPECT_EQ(index.ParsedFileCount(), kBuiltinFileCount);

    // A file that appears after a fruitless scan is found once its folder becomes known.
    tree.WriteScript(QStringLiteral("Late"), QStringLiteral("LateTypes.uc"),
                     QStringLiteral("class LateTypes;\nenum ELate { L_A };"));
    // The Late folder is not known yet, so its new script is not read until the folder is
    // remembered.
    EXPECT_FALSE(index.ScanKnownTypeDefinitionsUntilFound(QStringLiteral("ELate")));
    index.RememberClassDirectory(tree.Root() + QStringLiteral("/Late/Classes"));
    EXPECT_TRUE(index.ScanKnownTypeDefinitionsUntilFound(QStringLiteral("ELate")));
}

TEST(ProjectIndexDiscovery, AFruitlessLightScanReadsEachScriptOncePerFolderAndRun)
{
    TGameTreeFixture tree;
    tree.WriteStandardGame();
    TQNProjectIndex index;
    index.RememberEditPackageDirectoriesForRoot(tree.Root());
    const TQNSymbol* symbol = nullptr;
    // LightScannedFileCount counts script reads by the light scan; it starts at zero.
    EXPECT_EQ(index.LightScannedFileCount(), 0);

    // Core, Engine and Game hold five scripts: the first miss reads them all, later misses of
    // any name read nothing, whatever asks (a type lookup, loading, the scan itself).
    EXPECT_FALSE(index.FindType(QStringLiteral("NoSuchType"), symbol));
    // The first miss reads all five scripts of the known folders.
    EXPECT_EQ(index.LightScannedFileCount(), 5);
    // Type lookup, type loading and the scan itself share one record of what was read, so each of
    // these misses reads nothing more.
    EXPECT_FALSE(index.FindType(QStringLiteral("EVAlign"), symbol));
    EXPECT_FALSE(index.EnsureTypeIndexed(QStringLiteral("Sprintf")));
    EXPECT_FALSE(index.ScanKnownTypeDefinitionsUntilFound(QStringLiteral("Function")));
    EXPECT_EQ(index.LightScannedFileCount(), 5);

    // A script the program writes into a known folder is read by the next miss, alone.
    const QString saved = tree.WriteScript(QStringLiteral("Game"), QStringLiteral("Saved.uc"),
                                           QStringLiteral("class Saved extends Actor;\n"));
    // Pushing a saved script in a known folder makes it known to the scan, so the next miss reads
    // just that one file, giving 6.
    index.AddOrUpdateFile(saved, QStringLiteral("class Saved extends Actor;\n"));
    EXPECT_FALSE(index.FindType(QStringLiteral("NoSuchType"), symbol));
    EXPECT_EQ(index.LightScannedFileCount(), 6);
    // So are the scripts of a folder that becomes known, up to the first that defines the type
    // asked for (read on several threads, recorded in folder order: the first file wins).
    QString firstLate;
    // Forty scripts named LateTypes00 to LateTypes39 are written; zero padding keeps folder order
    // numeric, and only 25 and 30 define ELate.
    for (int i = 0; i < 40; ++i) {
        const QString path = tree.WriteScript(
            QStringLiteral("Late"), QStringLiteral("LateTypes%1.uc").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("class LateTypes%1;\n%2").arg(i).arg(i == 25 || i == 30 ? "enum ELate { L_A };" : ""));
        if (i == 25)
            firstLate = path;
    }
    index.RememberClassDirectory(tree.Root() + QStringLiteral("/Late/Classes"));
    // The scan stops at the first definer in folder order, LateTypes25, having read files 00 to
    // 25: 26 reads, so 6 + 26.
    EXPECT_TRUE(index.ScanKnownTypeDefinitionsUntilFound(QStringLiteral("ELate")));
    EXPECT_EQ(index.KnownTypeFileName(QStringLiteral("ELate")), firstLate);
    EXPECT_EQ(index.LightScannedFileCount(), 6 + 26);
    // The next miss reads the 14 files left in Late, reaching 6 + 40; after that a miss reads
    // nothing.
    EXPECT_FALSE(index.FindType(QStringLiteral("NoSuchType"), symbol));
    EXPECT_EQ(index.LightScannedFileCount(), 6 + 40);
    EXPECT_FALSE(index.FindType(QStringLiteral("NoSuchType"), symbol));
    EXPECT_EQ(index.LightScannedFileCount(), 6 + 40);
}

TEST(ProjectIndexDiscovery, ScriptsScannedAheadAreTakenOnlyWhileUnchanged)
{
    TGameTreeFixture tree;
    tree.WriteStandardGame();
    // Scripts as old as a game's: scanned ahead as soon as their folders are known.
    const QString types = tree.ScriptPath(QStringLiteral("GameTypes"));
    const QString actor = tree.ScriptPath(QStringLiteral("Actor"));
    // These three scripts are dated back an hour so the scan ahead accepts them; GamePawn keeps
    // its fresh time.
    for (const QString& path : {types, actor, tree.ScriptPath(QStringLiteral("Pawn"))}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    TQNLightTypeScanAhead ahead;
    ahead.Add({types, actor, tree.ScriptPath(QStringLiteral("GamePawn"))});
    ahead.WaitUntilIdle();
    TQNLightTypeScan scan;
    // A result taken from the scan ahead must match a direct light scan of the same file,
    // definition by definition.
    ASSERT_TRUE(ahead.Take(types, scan));
    const TQNLightTypeScan read = QNLightScanTypeDefinitions(types);
    EXPECT_EQ(scan.Path, read.Path);
    ASSERT_EQ(scan.Definitions.size(), read.Definitions.size());
    ASSERT_EQ(scan.Definitions.size(), 4u); // GameTypes, ETeam, TeamInfo, BadParent
    for (std::size_t i = 0; i < read.Definitions.size(); ++i) {
        EXPECT_EQ(scan.Definitions[i].Name, read.Definitions[i].Name);
        EXPECT_EQ(scan.Definitions[i].Kind, read.Definitions[i].Kind);
    }
    EXPECT_FALSE(ahead.Take(types, scan)) << "handed out once";
    // A script written just now is not trusted ahead (a change in the same clock tick would
    // not show), and one changed since it was read is not taken.
    EXPECT_FALSE(ahead.Take(tree.ScriptPath(QStringLiteral("GamePawn")), scan));
    // Actor is rewritten after the scan ahead read it, so its old result is refused.
    tree.WriteScript(QStringLiteral("Engine"), QFileInfo(actor).fileName(),
                     QStringLiteral("class Actor;\nenum EMoved {};"));
    EXPECT_FALSE(ahead.Take(actor, scan));

    // The index takes what its own scan ahead read, and reads again what changed since.
    TQNProjectIndex index;
    index.RememberEditPackageDirectoriesForRoot(tree.Root());
    // Waits for the index's own scan ahead before changing Pawn, so Pawn's result goes stale after
    // being read.
    index.WaitForLightTypeScanAhead();
    tree.WriteScript(QStringLiteral("Engine"), QStringLiteral("Pawn.uc"),
                     QStringLiteral("class Pawn;\nstruct SNew {};"));
    // SNew exists only in the rewritten Pawn, so finding it shows the index read Pawn again
    // instead of taking the stale result.
    EXPECT_TRUE(index.ScanKnownTypeDefinitionsUntilFound(QStringLiteral("SNew")));
    EXPECT_TRUE(index.ScanKnownTypeDefinitionsUntilFound(QStringLiteral("EMoved")));
    EXPECT_TRUE(index.ScanKnownTypeDefinitionsUntilFound(QStringLiteral("TeamInfo")));
    // EPhysics is not found because the index read the current Actor, whose text no longer
    // declares it.
    EXPECT_FALSE(index.ScanKnownTypeDefinitionsUntilFound(QStringLiteral("EPhysics"))) << "no longer in Actor";
}

TEST(ProjectIndexStore, ReplacingAndRemovingFilesKeepsOtherFilesEntries)
{
    TQNProjectIndex index;
    const QString a = QStringLiteral("/game/PkgA/Classes/Foo.uc");
    const QString b = QStringLiteral("/game/PkgB/Classes/Foo.uc");
    index.AddParsedFile(MakeParsedFile(a, {{uskClass, "Foo"}, {uskStruct, "FooData"}}));
    index.AddParsedFile(MakeParsedFile(b, {{uskClass, "Foo"}}));
    // Both files declare Foo; the class entry follows the file added last.
    EXPECT_EQ(ClassFileOf(index, QStringLiteral("Foo")), b); // last added wins

    // Re-adding A without its struct drops the struct; the class entry of B stays.
    index.AddParsedFile(MakeParsedFile(a, {{uskClass, "Other"}}));
    const TQNSymbol* symbol = nullptr;
    // Keeps FindType to what the index already holds.
    index.bAutoLoadClassesFromKnownDirectories = false;
    EXPECT_FALSE(index.FindType(QStringLiteral("FooData"), symbol));
    EXPECT_EQ(ClassFileOf(index, QStringLiteral("Foo")), b);

    // Removing A, whose class entry was taken over by B, leaves B's entry alone.
    index.AddParsedFile(MakeParsedFile(a, {{uskClass, "Foo"}}));
    index.AddParsedFile(MakeParsedFile(b, {{uskClass, "Foo"}}));
    // A and B both declare Foo again, B added last; removing A leaves B's entry in place.
    index.RemoveFile(a);
    EXPECT_EQ(ClassFileOf(index, QStringLiteral("Foo")), b);
    ASSERT_TRUE(index.FindType(QStringLiteral("Foo"), symbol));
    EXPECT_EQ(symbol->SourceFileName(), b);
    EXPECT_EQ(index.GetParsedFile(a), nullptr);

    // Removing B leaves no Foo and only the baseline parses.
    index.RemoveFile(b);
    EXPECT_FALSE(index.FindClass(QStringLiteral("Foo"), symbol));
    EXPECT_EQ(index.ParsedFileCount(), kBuiltinFileCount);
}

TEST(ProjectIndexStore, RemovingAFileForgetsOnlyItsOwnKnownEntries)
{
    TGameTreeFixture tree;
    const QString foo = tree.WriteScript(QStringLiteral("Pkg"), QStringLiteral("Foo.uc"), QStringLiteral("class Foo;"));
    TQNProjectIndex index;
    // Remembering the package folder makes its Foo.uc the known file of class Foo.
    index.RememberClassDirectory(QFileInfo(foo).absolutePath());
    // An editor text elsewhere that declares Foo too: the known file stays the package's.
    const QString copy = tree.Root() + QStringLiteral("/Copy/Foo.uc");
    index.AddParsedFile(MakeParsedFile(copy, {{uskClass, "Foo"}, {uskEnum, "EFoo"}}));
    // The parse of a copy elsewhere supplies EFoo's known file, while Foo stays with the package's
    // file.
    EXPECT_EQ(index.KnownTypeFileName(QStringLiteral("EFoo")), copy);
    // Removing the copy drops only the entries it supplied.
    index.RemoveFile(copy);
    EXPECT_EQ(index.KnownClassFileName(QStringLiteral("Foo")), foo);
    EXPECT_TRUE(index.KnownTypeFileName(QStringLiteral("EFoo")).isEmpty());
}

TEST(ProjectIndexStore, UntitledDocumentsAreKeyedByTheirNameOnly)
{
    TQNProjectIndex index;
    // A name with no folder part keys as the lowercased name, so any case finds it but a
    // current-folder path does not.
    index.AddParsedFile(MakeParsedFile(QStringLiteral("Untitled1"), {{uskClass, "Scratch"}}));
    EXPECT_NE(index.GetParsedFile(QStringLiteral("UNTITLED1")), nullptr);
    EXPECT_EQ(index.GetParsedFile(QDir::currentPath() + QStringLiteral("/Untitled1")), nullptr);
    EXPECT_EQ(index.KnownTypeFileName(QStringLiteral("Scratch")), QStringLiteral("Untitled1"));
    // The nameless parse leaves the count one above the baseline, so it adds no second entry.
    index.AddParsedFile(MakeParsedFile(QString(), {{uskClass, "Nameless"}}));
    EXPECT_EQ(index.ParsedFileCount(), kBuiltinFileCount + 1);
}

TEST(ProjectIndexStore, FindsTheSymbolDeclaredAtAPosition)
{
    TQNProjectIndex index;
    auto file = MakeParsedFile(QStringLiteral("/g/P/Classes/Foo.uc"), {{uskClass, "Foo"}});
    TQNToken token;
    token.Line = 3;
    token.Column = 9;
    file->AddSymbol(uskVariable, QStringLiteral("Health"), QStringLiteral("int"), QStringLiteral("Foo"), QString(),
                    QString(), file->SourceFileName, token);
    index.AddParsedFile(std::move(file));
    struct Case {
        int column;
        bool found;
    };
    // A hit runs from column 9 to 15, one past the last character, e.g. 9 + 6 = 15 counts while 8
    // and 16 miss; the path is asked in another case.
    for (const Case c : {Case{8, false}, Case{9, true}, Case{12, true}, Case{15, true}, Case{16, false}}) {
        SCOPED_TRACE(c.column);
        const TQNSymbol* symbol = nullptr;
        EXPECT_EQ(index.FindSymbolAtDeclaration(QStringLiteral("/g/P/Classes/foo.uc"), 3, c.column, symbol), c.found);
        EXPECT_EQ(symbol != nullptr, c.found);
    }
}

TEST(ProjectIndexLoading, NeverReplacesAFileAlreadyInTheIndex)
{
    TGameTreeFixture tree;
    const QString path = tree.WriteScript(QStringLiteral("Pkg"), QStringLiteral("Foo.uc"),
                                          QStringLiteral("class Foo;\nstruct FooData { var int A; };\n"));
    TQNProjectIndex index;
    index.RememberClassDirectory(QFileInfo(path).absolutePath());
    // The editor's unsaved text no longer declares the struct the file on disk holds.
    index.AddParsedFile(MakeParsedFile(path, {{uskClass, "Foo"}}));
    const TQNParsedFile* edited = index.GetParsedFile(path);
    const TQNSymbol* fooClass = nullptr;
    ASSERT_TRUE(index.FindClass(QStringLiteral("Foo"), fooClass));

    const TQNSymbol* symbol = nullptr;
    EXPECT_FALSE(index.FindType(QStringLiteral("FooData"), symbol));
    // Loading a type must not read the disk file over a parse the index already holds, so FooData
    // stays unknown.
    EXPECT_FALSE(index.EnsureTypeIndexed(QStringLiteral("FooData")));
    // The held parse keeps its address and its class symbol stays the same object.
    EXPECT_EQ(index.GetParsedFile(path), edited);
    ASSERT_TRUE(index.FindClass(QStringLiteral("Foo"), symbol));
    EXPECT_EQ(symbol, fooClass);
    EXPECT_EQ(symbol->Name, QStringLiteral("Foo")); // still a live symbol
}

TEST(ProjectIndexLoading, RejectsContainerAndGenericNamesWithoutTouchingTheDisk)
{
    TGameTreeFixture tree;
    tree.WriteStandardGame();
    TQNProjectIndex index;
    index.RememberEditPackageDirectoriesForRoot(tree.Root());
    // Container types, "any", lists and blank names are turned away before any disk access, so the
    // parse count stays at the baseline.
    for (const char* name : {"array<int>", "map<name,int>", "any", "Actor,Pawn", "", "  "}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(index.EnsureClassIndexed(QString::fromLatin1(name)));
    }
    EXPECT_EQ(index.ParsedFileCount(), kBuiltinFileCount);
    // A qualified class name loads its script, adding exactly one parse.
    index.EnsureClassIndexed(QStringLiteral("Engine.Actor"));
    EXPECT_NE(index.GetParsedFile(tree.ScriptPath(QStringLiteral("Actor"))), nullptr);
    EXPECT_EQ(index.ParsedFileCount(), kBuiltinFileCount + 1);
}

TEST(ProjectIndexLoading, AFolderIsListedOnceAndLearnsWhatTheProgramWrites)
{
    TGameTreeFixture tree;
    tree.WriteStandardGame();
    TQNProjectIndex index;
    index.RememberEditPackageDirectoriesForRoot(tree.Root());
    const TQNSymbol* symbol = nullptr;
    // The miss lists the known folders once; the listing is not refreshed by later misses.
    EXPECT_FALSE(index.FindClass(QStringLiteral("Late"), symbol));

    // A script that another program puts into a package folder later is not seen: the folder
    // was listed once and is not listed again for every miss...
    const QString late = tree.WriteScript(QStringLiteral("Game"), QStringLiteral("Late.uc"),
                                          QStringLiteral("class Late extends Actor;\n"));
    // Late was written by another program after the listing, so neither class nor type lookup sees
    // it.
    EXPECT_FALSE(index.FindClass(QStringLiteral("Late"), symbol));
    EXPECT_FALSE(index.FindType(QStringLiteral("Late"), symbol));

    // ...but one the program writes is. The editor saves a new script and pushes its text;
    // then it is saved under another name, so the index forgets the first name while the
    // file stays on disk.
    const QString saved = tree.WriteScript(QStringLiteral("Game"), QStringLiteral("Saved.uc"),
                                           QStringLiteral("class Saved extends Actor;\n"));
    // A pushed script joins the listing, so it is found again from disk after its parse is
    // removed.
    index.AddOrUpdateFile(saved, QStringLiteral("class Saved extends Actor;\n"));
    index.RemoveFile(saved);
    ASSERT_EQ(index.GetParsedFile(saved), nullptr);
    // The lookup finds Saved through the listing and loads it back into the index.
    EXPECT_TRUE(index.FindClass(QStringLiteral("Saved"), symbol)) << "found in the listing, loaded from disk";
    EXPECT_NE(index.GetParsedFile(saved), nullptr);
    // A script the program deleted is gone from the listing as well.
    ASSERT_TRUE(QFile::remove(saved));
    index.RemoveFile(saved);
    EXPECT_FALSE(index.FindClass(QStringLiteral("Saved"), symbol));

    // A full reindex clears what the index knew.
    index.Clear();
    index.RememberEditPackageDirectoriesForRoot(tree.Root());
    ASSERT_TRUE(index.FindClass(QStringLiteral("Late"), symbol));
    EXPECT_EQ(symbol->SourceFileName(), late);
}

TEST(ProjectIndexStore, PushingAnUnchangedTextKeepsItsParse)
{
    TQNProjectIndex index;
    const QString file = QStringLiteral("/game/Pkg/Classes/Foo.uc");
    const QString text = QStringLiteral("class Foo extends Actor;\nvar int Count;\n");
    index.AddOrUpdateFile(file, text);
    const TQNParsedFile* first = index.GetParsedFile(file);
    ASSERT_NE(first, nullptr);
    // Code insight pushes its document before each request: the same text is not parsed again.
    index.AddOrUpdateFile(file, text);
    EXPECT_EQ(index.GetParsedFile(file), first);
    EXPECT_TRUE(index.HoldsParseOfText(file, text));

    const QString edited = QStringLiteral("class Foo extends Actor;\nvar int Total;\n");
    // Changed text replaces the parse, and only the new text counts as held.
    index.AddOrUpdateFile(file, edited);
    const TQNParsedFile* second = index.GetParsedFile(file);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(index.HoldsParseOfText(file, edited));
    EXPECT_FALSE(index.HoldsParseOfText(file, text));
}
