/*
 * Tests the parsing of Unreal resource references such as Texture'Pkg.Group.Name'. It covers
 * stripping the class word and quotes for display, extracting the object path, and splitting a
 * path into package, group and object. It also covers matching a short path against an item,
 * resolving a reference to an item index by EditPackages order, and building UnrealScript
 * DynamicLoadObject code.
 */
#include "QNResourceReferences.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

TEST(QNResourceReferences, DisplayNamesAndObjectPaths)
{
    struct TCase {
        const char* Reference;
        const char* Texture; // TextureReferenceToDisplayName
        const char* Path;    // ExtractResourceObjectPath
    };
    // The class word ignores case and outer blanks. The display name keeps blanks inside the
    // quotes, while the object path trims them.
    const TCase cases[] = {
        {"Texture'Pkg.Group.Name'", "Pkg.Group.Name", "Pkg.Group.Name"},
        {"  texture'Pkg.Name'  ", "Pkg.Name", "Pkg.Name"},
        {"Font'Pkg.Name'", "Font'Pkg.Name'", "Pkg.Name"}, // another class word stays
        {"Pkg.Name", "Pkg.Name", "Pkg.Name"},
        {"Texture' Pkg.Name '", " Pkg.Name ", "Pkg.Name"},
        {"Texture'Pkg.Name", "Pkg.Name", "Texture'Pkg.Name"}, // one apostrophe: no pair
        {"Texture''", "", ""},
        {"", "", ""},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Reference);
        EXPECT_EQ(TextureReferenceToDisplayName(test.Reference), test.Texture);
        EXPECT_EQ(ExtractResourceObjectPath(test.Reference), test.Path);
    }
    EXPECT_EQ(FontReferenceToDisplayName("FONT'Menu.Menu.Title'"), "Menu.Menu.Title");
    EXPECT_EQ(SoundReferenceToDisplayName("Sound'Amb.Wind'"), "Amb.Wind");
}

TEST(QNResourceReferences, SplittingPaths)
{
    struct TCase {
        const char* Path;
        const char* Package;
        const char* Group;
        const char* Object;
    };
    // The first dot ends the package and the last dot starts the object, and anything between is
    // the group. Without a package, the base name of the package file is used, "File" here.
    const TCase cases[] = {
        {"Pkg.Group.Name", "Pkg", "Group", "Name"},
        {"Pkg.G1.G2.Name", "Pkg", "G1.G2", "Name"},
        {"Pkg.Name", "Pkg", "", "Name"},
        {"Name", "File", "", "Name"},                 // no dot: the package file names the package
        {".Name", "File", "", "Name"},                // empty package
        {"Pkg.Group.", "Pkg", "Group", "Pkg.Group."}, // trailing dot: the whole path
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Path);
        const TQNResourceNameParts parts = QNSplitResourcePath(test.Path, "/game/System/File.utx");
        EXPECT_EQ(parts.PackageName, test.Package);
        EXPECT_EQ(parts.GroupName, test.Group);
        EXPECT_EQ(parts.ObjectName, test.Object);
    }
    // The Parse helpers extract the path and split it in one call; with an empty file name they
    // still split a dotted path.
    EXPECT_EQ(ParseFontReference("Font'Menu.Menu.Title'", "").GroupName, "Menu");
    EXPECT_EQ(ParseTextureReference("Texture'A.B.C'", "").PackageName, "A");
    EXPECT_EQ(ParseSoundReference("Sound'A.C'", "").ObjectName, "C");
}

TEST(QNResourceReferences, ItemMatching)
{
    struct TCase {
        const char* Path;
        const char* Group;
        const char* Object;
        bool bMatches;
    };
    // The last part must equal the object and any parts before it must equal the whole group,
    // ignoring case. A single name matches any group. An empty path or object never matches.
    const TCase cases[] = {
        {"Name", "Any.Group", "Name", true}, // no dot: any group
        {"name", "", "NAME", true},
        {"Group.Name", "Group", "Name", true},
        {"group.name", "GROUP", "Name", true},
        {"Group.Name", "Other", "Name", false},
        {"G1.G2.Name", "G1.G2", "Name", true},
        {"G2.Name", "G1.G2", "Name", false}, // both groups are needed
        {"Name", "", "Other", false},
        {"", "", "Name", false},
        {"Name", "", "", false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Path);
        EXPECT_EQ(ResourceItemMatches(test.Path, test.Group, test.Object), test.bMatches);
    }
}

TEST(QNResourceReferences, ResolutionInEditPackagesOrder)
{
    const QList<TQNResourceNameParts> items{
        {"Core", "", "Name"},         // 0: not an EditPackages package
        {"Engine", "Menu", "Name"},   // 1
        {"Engine", "Other", "Title"}, // 2
        {"DeusEx", "Menu", "Name"},   // 3
        {"DeusEx", "Menu", "Title"},  // 4
        {"DeusEx", "A.B", "Deep"},    // 5
        {"Extra", "Menu", "Solo"},    // 6: scanned, not in EditPackages
    };
    const QStringList editPackages{" DeusEx ", "Engine"};
    // A name counts as a package when a scanned item has it or when it is listed in EditPackages,
    // trimmed and in any case.
    const auto known = [&](const QString& AName) {
        for (const TQNResourceNameParts& item : items)
            if (item.PackageName.compare(AName, Qt::CaseInsensitive) == 0)
                return true;
        return editPackages.contains(AName.trimmed(), Qt::CaseInsensitive);
    };
    // The resolver gets only the item count and an accessor by index.
    const auto resolve = [&](const QString& AReference) {
        return QNResolveResourceItem(AReference, editPackages, known, items.size(),
                                     [&](qsizetype AIndex) { return items[AIndex]; });
    };
    struct TCase {
        const char* Reference;
        qsizetype Index;
    };
    // Full references search only their own package, and any scanned package will do. Short ones
    // search EditPackages in list order, so DeusEx's "Menu.Name" (3) wins over Engine's (1)
    // although Engine's item comes first. A path whose first part is no package is taken relative
    // to every package.
    const TCase cases[] = {
        {"Texture'Engine.Menu.Name'", 1}, // full reference: its package only
        {"Texture'core.name'", 0},        // a full one finds any scanned package, in any case
        {"Texture'Extra.Menu.Solo'", 6},
        {"Menu.Name", 3}, // short: EditPackages order, DeusEx first
        {"Name", 3},      // name alone: any group, first package with one
        {"Title", 4},
        {"Other.Title", 2},             // only Engine has it
        {"Solo", -1},                   // Extra is not an EditPackages package
        {"Menu.Menu.Name", -1},         // "Menu" is no package: relative path within each package
        {"A.B.Deep", 5},                // first part no package: two groups matched as a whole
        {"Font'DeusEx.Menu.Title'", 4}, // another class word: the path all the same
        {"Texture''", -1},
        {"", -1},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Reference);
        EXPECT_EQ(resolve(test.Reference), test.Index);
    }
}

// The result casts to the given class word and loads the trimmed object path with class'<word>'.
TEST(QNResourceReferences, DynamicLoadObjectCode)
{
    EXPECT_EQ(QNBuildDynamicLoadObjectCode("Texture", "Texture'Pkg.Group.Name'"),
              "Texture(DynamicLoadObject(\"Pkg.Group.Name\", class'Texture'))");
    EXPECT_EQ(QNBuildDynamicLoadObjectCode("Font", " Font'Pkg.Name' "),
              "Font(DynamicLoadObject(\"Pkg.Name\", class'Font'))");
    EXPECT_EQ(QNBuildDynamicLoadObjectCode("Sound", "Pkg.Wind"),
              "Sound(DynamicLoadObject(\"Pkg.Wind\", class'Sound'))");
    // Placeholders such as "%1" are passed through unchanged.
    EXPECT_EQ(QNBuildDynamicLoadObjectCode("Sound", "Sound'%1.%2'"),
              "Sound(DynamicLoadObject(\"%1.%2\", class'Sound'))");
    EXPECT_EQ(QNBuildDynamicLoadObjectCode("Sound", "Sound''"), "");
    // An empty path gives empty code, and so does the class word "Music" here.
    EXPECT_EQ(QNBuildDynamicLoadObjectCode("Music", "Music'Pkg.Song'"), "");
}

} // namespace
