/*
 * Tests for finding a game's INI under a game root and for reading the EditPackages lists it
 * holds. FindGameIniFile takes a root and an INI name, returns the file's path or an empty string,
 * and writes the folder it was found in to an out-parameter. An optional fourth argument reports a
 * folder that blocked the search. ReadUccEditPackagesFromIni, ReadUccEditPackageEntriesFromIni and
 * TQNProjectIndex::ReadEditPackagesFromIni read EditPackages values from Editor.EditorEngine
 * sections. Each test builds its own TGameTreeFixture, so no files carry over between tests.
 */
#include "GameTreeFixture.h"
#include "QNGameIni.h"
#include "QNProjectIndex.h"
#include "QNUnprivilegedUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// When only System64 holds the INI it is found there; once System holds one too, System wins.
TEST(GameIni, FindsTheIniInSystemThenSystem64)
{
    TGameTreeFixture tree;
    ASSERT_TRUE(tree.IsValid());
    const QString root = tree.Root();
    const QString in64 = tree.WriteFile(QStringLiteral("System64/DeusEx.ini"), QString());

    QString systemDirectory;
    // A name of only blanks falls back to the default INI name, just as the empty name does at the
    // second lookup.
    EXPECT_EQ(FindGameIniFile(root, QStringLiteral("  "), systemDirectory), in64);
    EXPECT_EQ(systemDirectory, root + QStringLiteral("/System64"));

    // Written after the first lookup, so the second call proves System is tried before System64
    // when both exist.
    const QString inSystem = tree.WriteFile(QStringLiteral("System/DeusEx.ini"), QString());
    EXPECT_EQ(FindGameIniFile(root, QString(), systemDirectory), inSystem);
    EXPECT_EQ(systemDirectory, root + QStringLiteral("/System"));
}

TEST(GameIni, FindsNamesWithFolderPartsAndRootedNames)
{
    TGameTreeFixture tree;
    const QString root = tree.Root();
    const QString custom = tree.WriteFile(QStringLiteral("System64/Custom.ini"), QString());
    tree.WriteFile(QStringLiteral("Elsewhere/Other.ini"), QString());

    struct Case {
        const char* iniName;
        QString expected;
    };
    // A plain name is searched in System and System64, but a name with a folder part is looked up
    // under the root only. "System/Custom.ini" therefore misses the copy in System64, while
    // "Elsewhere/Other.ini" is found outside both system folders.
    const Case cases[] = {
        {"System/Custom.ini", QString()}, // a folder part is not searched in System64
        {"System64/Custom.ini", custom},
        {"System64\\Custom.ini", custom}, // Windows separators
        {"Elsewhere/Other.ini", root + QStringLiteral("/Elsewhere/Other.ini")},
        {"Missing.ini", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iniName);
        QString systemDirectory;
        EXPECT_EQ(FindGameIniFile(root, QString::fromLatin1(c.iniName), systemDirectory), c.expected);
        // The out folder is empty exactly when nothing is found and filled whenever a file is.
        EXPECT_EQ(systemDirectory.isEmpty(), c.expected.isEmpty());
    }

    // A rooted name is used as it is, whatever the root, but the root must not be empty.
    QString systemDirectory;
    // The bogus root is ignored for a rooted name, and the folder reported is the file's own
    // folder, not one built from the root.
    EXPECT_EQ(FindGameIniFile(QStringLiteral("/nowhere"), custom, systemDirectory), custom);
    EXPECT_EQ(systemDirectory, root + QStringLiteral("/System64"));
    // An empty root gives no result even for a rooted name that exists, and it clears the out
    // folder left by the call above.
    EXPECT_TRUE(FindGameIniFile(QString(), custom, systemDirectory).isEmpty());
    EXPECT_TRUE(systemDirectory.isEmpty());
}

// Folder and file names match in any case, but the returned path keeps the spelling found on disk.
TEST(GameIni, FindsFoldersAndFilesInAnyCase)
{
    TGameTreeFixture tree;
    const QString real = tree.WriteFile(QStringLiteral("sYsTeM/deusex.INI"), QString());
    QString systemDirectory;
    EXPECT_EQ(FindGameIniFile(tree.Root(), QStringLiteral("DeusEx.ini"), systemDirectory), real);
    EXPECT_EQ(systemDirectory, tree.Root() + QStringLiteral("/sYsTeM"));
    // A folder part in the name is matched in any case too.
    EXPECT_EQ(FindGameIniFile(tree.Root(), QStringLiteral("SYSTEM/DEUSEX.ini"), systemDirectory), real);
}

TEST(GameIni, MissingOrUnreadableFoldersAreNotFound)
{
    TGameTreeFixture tree;
    QString systemDirectory;
    // A root that does not exist gives an empty path and an empty folder, not an error.
    EXPECT_TRUE(FindGameIniFile(tree.Root() + QStringLiteral("/NoSuchRoot"), QString(), systemDirectory).isEmpty());
    EXPECT_TRUE(systemDirectory.isEmpty());

    // A folder that takes the INI's name is no INI.
    QDir().mkpath(tree.Root() + QStringLiteral("/System/DeusEx.ini"));
    // The folder named DeusEx.ini is skipped, and with no real file in System or System64 the
    // lookup finds nothing.
    EXPECT_TRUE(FindGameIniFile(tree.Root(), QString(), systemDirectory).isEmpty());

    const QString system = tree.Root() + QStringLiteral("/System");
    // All permissions are taken from System, so its entries cannot be listed.
    QFile::setPermissions(system, QFileDevice::Permissions());
    // A user whom permissions do not stop can still list the folder, which would make the check
    // meaningless, so it runs only when the listing really comes back empty.
    if (QDir(system).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) {
        EXPECT_TRUE(FindGameIniFile(tree.Root(), QStringLiteral("deusex.ini"), systemDirectory).isEmpty());
    }
    // Owner rights are given back so the tree can be listed and removed again after the test.
    QFile::setPermissions(system, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Each case locks one folder, switches to a user without rights, and checks which folder the
// fourth argument reports.
TEST(GameIni, NotFoundForAFolderThatCannotBeReadNamesTheFolder)
{
    struct Case {
        const char* Name;
        QStringList Inis;   // written under the root
        const char* Locked; // under the root; "" is the root itself
        const char* IniName;
        const char* Found;      // under the root; nullptr for none
        const char* Unreadable; // under the root; nullptr for none
    };
    // Expected results: a locked root is reported itself. A locked System with no System64 copy is
    // reported. A locked System is passed over when System64 has the INI, and then nothing is
    // reported. A folder part naming a locked folder reports that folder. A locked folder off the
    // search path is never reported.
    const Case cases[] = {
        {"the root", {QStringLiteral("System/DeusEx.ini")}, "", "DeusEx.ini", nullptr, ""},
        {"System, no System64", {QStringLiteral("System/DeusEx.ini")}, "/System", "DeusEx.ini", nullptr, "/System"},
        {"System, the INI in System64",
         {QStringLiteral("System/DeusEx.ini"), QStringLiteral("System64/DeusEx.ini")},
         "/System",
         "deusex.ini",
         "/System64/DeusEx.ini",
         nullptr},
        {"a name with a folder part",
         {QStringLiteral("System/DeusEx.ini")},
         "/System",
         "system/DeusEx.ini",
         nullptr,
         "/System"},
        {"a folder off the way", {QStringLiteral("System/Other.ini")}, "/Textures", "DeusEx.ini", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGameTreeFixture tree;
        for (const QString& ini : c.Inis)
            tree.WriteFile(ini, QStringLiteral("[Editor.EditorEngine]\r\n"));
        QDir().mkpath(tree.Root() + QString::fromLatin1(c.Locked));
        // The root's parent is opened to everyone first, so the unprivileged user can reach the
        // tree at all.
        ASSERT_TRUE(TQNScopedUnprivilegedUser::ShareWithEveryone(QFileInfo(tree.Root()).path()));
        const QString root = tree.Root();
        // noAccess is made before nobody, so it is destroyed after nobody: the rights come back
        // first, then access to the folder.
        TQNScopedNoAccess noAccess(root + QString::fromLatin1(c.Locked));
        TQNScopedUnprivilegedUser nobody;
        ASSERT_FALSE(TQNScopedUnprivilegedUser::CanRead(root + QString::fromLatin1(c.Locked)));

        QString systemDirectory;
        // Preset to a value so the test proves the call overwrites it, clearing it when nothing
        // blocked the search.
        QString unreadable = QStringLiteral("stale");
        const QString found = FindGameIniFile(root, QString::fromLatin1(c.IniName), systemDirectory, &unreadable);
        EXPECT_EQ(found, c.Found ? root + QString::fromLatin1(c.Found) : QString());
        EXPECT_EQ(unreadable, c.Unreadable ? root + QString::fromLatin1(c.Unreadable) : QString());
    }
}

TEST(GameIni, ReadsEditPackagesOfTheEditorSectionOnly)
{
    TGameTreeFixture tree;
    const QString ini =
        tree.WriteFile(QStringLiteral("System/DeusEx.ini"), QStringLiteral("EditPackages=BeforeAnySection\r\n"
                                                                           "[Editor.EditorEngine]\r\n"
                                                                           "EditPackages=\"Core\"\r\n"
                                                                           "  editpackages = Engine  \n"
                                                                           "; EditPackages=Commented\n"
                                                                           "# EditPackages=Hashed\n"
                                                                           "EditPackages2=NotThisKey\n"
                                                                           "EditPackages='DeusEx'\r"
                                                                           "EditPackages=\"\n"
                                                                           "EditPackages=\"Mixed'\n"
                                                                           "EditPackages=Core ; trailing\n"
                                                                           "[Engine.Engine]\n"
                                                                           "EditPackages=OtherSection\n"
                                                                           "[editor.editorengine]\n"
                                                                           "EditPackages=Core\n"
                                                                           "[Broken header\n"
                                                                           "EditPackages=AfterBrokenHeader\n"));
    // Preset to a value so the test proves the list is replaced rather than appended to.
    QStringList packages = {QStringLiteral("stale")};
    EXPECT_TRUE(ReadUccEditPackagesFromIni(ini, &packages));
    // Expected values: the line before any section is dropped. Matching quote pairs are stripped.
    // The key matches in any case, with blanks around it trimmed. Lines starting with ";" or "#"
    // are skipped, and a longer key is not matched. A lone "\r" ends a line. A lone quote or
    // mismatched quotes are kept. A ";" after the value stays in the value. Another section stops
    // reading, the header matches in any case, and a header without "]" does not end the section.
    // Duplicates are kept.
    const QStringList expected = {QStringLiteral("Core"),     QStringLiteral("Engine"),
                                  QStringLiteral("DeusEx"),   QStringLiteral("\""),
                                  QStringLiteral("\"Mixed'"), QStringLiteral("Core ; trailing"),
                                  QStringLiteral("Core"),     QStringLiteral("AfterBrokenHeader")};
    EXPECT_EQ(packages, expected);
    // The index reads the same list (a blank before "=" included).
    QStringList indexPackages;
    EXPECT_TRUE(TQNProjectIndex::ReadEditPackagesFromIni(ini, &indexPackages));
    EXPECT_EQ(indexPackages, expected);

    // A missing file counts as success and leaves an empty list; only an unreadable path fails.
    EXPECT_TRUE(ReadUccEditPackagesFromIni(tree.Root() + QStringLiteral("/missing.ini"), &packages));
    EXPECT_TRUE(packages.isEmpty());
    // A null list is accepted and the call still succeeds.
    EXPECT_TRUE(ReadUccEditPackagesFromIni(ini, nullptr));
}

TEST(GameIni, SkipsPackageNamesThatAreNotPlainNames)
{
    TGameTreeFixture tree;
    const QString ini =
        tree.WriteIni(QStringLiteral("System/DeusEx.ini"),
                      {QStringLiteral("EditPackages=..\\Outside"), QStringLiteral("EditPackages=../Outside"),
                       QStringLiteral("EditPackages=/etc"), QStringLiteral("EditPackages=C:\\Games"),
                       QStringLiteral("EditPackages=Sub/Pkg"), QStringLiteral("EditPackages=.."),
                       QStringLiteral("EditPackages=Good.Name"), QStringLiteral("EditPackages=Core")});
    QStringList packages;
    EXPECT_TRUE(ReadUccEditPackagesFromIni(ini, &packages));
    // Values with "..", a slash, a backslash or a drive colon are left out. A dot inside a name
    // such as "Good.Name" is allowed.
    EXPECT_EQ(packages, QStringList({QStringLiteral("Good.Name"), QStringLiteral("Core")}));
    // The package build lists them all, so that it can say which ones it leaves alone.
    QStringList entries;
    // This reader keeps every value as written, in file order, including the ones the filtered
    // reader drops.
    EXPECT_TRUE(ReadUccEditPackageEntriesFromIni(ini, &entries));
    EXPECT_EQ(entries, QStringList({QStringLiteral("..\\Outside"), QStringLiteral("../Outside"), QStringLiteral("/etc"),
                                    QStringLiteral("C:\\Games"), QStringLiteral("Sub/Pkg"), QStringLiteral(".."),
                                    QStringLiteral("Good.Name"), QStringLiteral("Core")}));
}

TEST(GameIni, AnUnreadableIniIsAFailureWithAnEmptyList)
{
    TGameTreeFixture tree;
    // A folder in the INI's place exists but cannot be read as a file.
    const QString ini = tree.Root() + QStringLiteral("/System/DeusEx.ini");
    QDir().mkpath(ini);
    QStringList packages = {QStringLiteral("stale")};
    QString error;
    // The folder at the INI's path cannot be read as a file, so the call fails, empties the preset
    // list and fills the error text.
    EXPECT_FALSE(ReadUccEditPackagesFromIni(ini, &packages, &error));
    EXPECT_TRUE(packages.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
