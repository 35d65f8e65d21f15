/*
 * Google Test cases that build Unreal packages in memory or on disk and check what the package
 * reader makes of them. They cover header and table limits, name decoding, compact-index decoding,
 * object paths and references, export lookup by path or reference, reference collectors, tagged
 * property reading, and the switch to memory-backed reads. Most tests build bytes with
 * TQNTestPackageWriter or PackageHeader, open them through OpenBytes, then query the reader.
 * Failures show up either as EQNUnrealPackageError with an exact message or as empty and zero
 * results for bad indices. TLookupPackage is shared by the lookup, reference and collector tests.
 */
#include "PackageTestSupport.h"
#include "QNProcessorTimer.h"
#include "QNTestSamplePackages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A package with a texture Tex in group Group, a FireTexture Flame at the top level and an
// imported texture, for lookups and references.
struct TLookupPackage {
    // Filled by the constructor. The indices are the writer's object numbers, so export methods
    // take them minus one (Tex is export TexIndex - 1), while the reader's object-index methods
    // take them unchanged.
    QByteArray Bytes;
    int GroupIndex = 0;
    int TexIndex = 0;
    int FlameIndex = 0;
    int ImportedIndex = 0;

    explicit TLookupPackage(const QString& PackageName = QStringLiteral("MyPkg"))
    {
        // A version-64 package. The imported classes give Tex the class name Texture and Flame the
        // class name FireTexture, which the texture lookup also accepts because the name ends in
        // Texture.
        TQNTestPackageWriter w(64, PackageName);
        const int texture = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture"));
        const int fire = w.ImportClass(QStringLiteral("Fire"), QStringLiteral("FireTexture"));
        GroupIndex = w.AddGroup(QStringLiteral("Group"));
        TexIndex = w.AddExport(texture, QStringLiteral("Tex"), GroupIndex, {w.Properties().Bytes(), {}});
        FlameIndex = w.AddExport(fire, QStringLiteral("Flame"), 0, {w.Properties().Bytes(), {}});
        // Stone sits in the imported package Shared, so its path comes out as Shared.Stone with no
        // MyPkg prefix.
        ImportedIndex = w.AddImport(QStringLiteral("Engine"), QStringLiteral("Texture"),
                                    w.ImportPackage(QStringLiteral("Shared")), QStringLiteral("Stone"));
        Bytes = w.Build();
    }
};

} // namespace

TEST(PackageReader, OpensTheSmallestPackageWithEmptyTables)
{
    // Header only: version 61, then a count and an offset for each table, the name table first.
    // Every count is 0 and every offset is 36, the end of this header-only file. With no file name
    // given, the reader reports TestPkg.
    const auto reader = OpenBytes(PackageHeader(61, 0, 36, 0, 36, 0, 36));
    EXPECT_EQ(reader->Version(), 61);
    EXPECT_EQ(reader->NameCount(), 0);
    EXPECT_EQ(reader->ExportCount(), 0);
    EXPECT_EQ(reader->ImportCount(), 0);
    EXPECT_EQ(reader->PackageName(), QStringLiteral("TestPkg"));
}

TEST(PackageReader, TableLimitsAndOffsetsAtTheirEdges)
{
    // Exactly a million names (each at least five bytes) are accepted.
    QByteArray million = PackageHeader(64, 1000000, 36, 0, 36, 0, 36);
    // Five zero bytes per entry make each name a zero length byte plus a four-byte flags word, so
    // 1,000,000 × 5 bytes follow the header and every name decodes as an empty string.
    million.append(QByteArray(5 * 1000000, '\0'));
    const auto reader = OpenBytes(million);
    EXPECT_EQ(reader->NameCount(), 1000000);
    EXPECT_EQ(reader->GetNameByIndex(999999), QString());

    // The count alone is refused: 1,000,001 fails although no name bytes follow.
    EXPECT_EQ(OpenError(PackageHeader(64, 1000001, 36, 0, 36, 0, 36)),
              QStringLiteral("Invalid name table count: 1000001"));
    // An offset equal to the file size is accepted; one more is not.
    EXPECT_EQ(OpenError(PackageHeader(64, 0, 36, 0, 36, 0, 36)), QString());
    // A name offset of 37 lies one byte past the end of the 36-byte file.
    EXPECT_EQ(OpenError(PackageHeader(64, 0, 37, 0, 36, 0, 36)),
              QStringLiteral("Invalid stream range while reading the name table."));
}

TEST(PackageReader, NamesInBothEncodings)
{
    // Four versions on both sides of the version-64 name encoding shown at the end of this test;
    // every check below must hold for each of them.
    for (int version : {62, 63, 64, 69}) {
        SCOPED_TRACE(version);
        TQNTestPackageWriter w(version);
        w.Name(QStringLiteral("Caf\u00E9"));
        // The writer's table starts with None at 0 and Name adds Café at 1. AddName then appends
        // an empty name at 2 and NONE at 3, which differs from None only in case, for a count of
        // 4.
        w.AddName(QString());
        w.AddName(QStringLiteral("NONE"));
        const auto reader = OpenBytes(w.Build());
        ASSERT_EQ(reader->NameCount(), 4);
        EXPECT_EQ(reader->GetNameByIndex(0), QStringLiteral("None"));
        EXPECT_EQ(reader->GetNameByIndex(1), QStringLiteral("Caf\u00E9"));
        EXPECT_EQ(reader->GetNameByIndex(2), QString());
        // Out-of-range indices, 4 and -1, give an empty string instead of throwing.
        EXPECT_EQ(reader->GetNameByIndex(4), QString());
        EXPECT_EQ(reader->GetNameByIndex(-1), QString());
        // Seeded with 7 to show that each call below overwrites the output: with the found index
        // on success, with -1 on a miss.
        int index = 7;
        EXPECT_TRUE(reader->TryGetNameIndex(QStringLiteral("none"), index));
        EXPECT_EQ(index, 0); // the first of two spellings
        // Case is ignored beyond ASCII too: CAFÉ finds Café.
        EXPECT_TRUE(reader->TryGetNameIndex(QStringLiteral("CAF\u00C9"), index));
        EXPECT_EQ(index, 1);
        // An empty request is not found, although index 2 holds an empty name.
        EXPECT_FALSE(reader->TryGetNameIndex(QString(), index));
        EXPECT_EQ(index, -1);
        EXPECT_FALSE(reader->TryGetNameIndex(QStringLiteral("Other"), index));
        EXPECT_EQ(index, -1);
    }
    // Version 64 names: a length byte, and a final zero byte is dropped ("Name" stored as 5 bytes).
    QByteArray bytes = PackageHeader(64, 2, 36, 0, 36, 0, 36);
    // First entry: length 5 covering Name and its zero byte, then four flag bytes. Second entry:
    // length 3 with no terminator. Both read back as their text, so a terminator is dropped only
    // when it is present.
    bytes.append(TQNTestBytes().U8(5).Ascii("Name").U8(0).U32(0).U8(3).Ascii("Abc").U32(0).Data());
    const auto reader = OpenBytes(bytes);
    EXPECT_EQ(reader->GetNameByIndex(0), QStringLiteral("Name"));
    EXPECT_EQ(reader->GetNameByIndex(1), QStringLiteral("Abc"));
}

TEST(PackageReader, CompactIndices)
{
    struct Case {
        const char* Hex;
        std::int32_t Value;
    };
    // Hex bytes of one compact index and the value they decode to. The first byte holds the sign
    // in bit 7, a continue flag in bit 6 and six value bits; each later byte holds a continue flag
    // in bit 7 and seven more bits. For 4001, 0x40 continues with value 0, then 0x01 adds 1 << 6 =
    // 64; c001 is the same with the sign set, giving -64.
    const Case cases[] = {
        {"00", 0},
        {"80", 0}, // negative zero
        {"3f", 63},
        {"4001", 64},
        {"c001", -64},
        {"7f7f", 8191},
        {"407f", 8128},
        {"4080 01", 8192},
        {"7fff ff7f", 0x7FFFFFF},
        {"40 80 80 80 01", 1 << 27},
        {"7f ff ff ff 0f", 0x7FFFFFFF},
        {"c0 80 80 80 10", std::numeric_limits<std::int32_t>::min()},
        {"ff ff ff ff 0f", -0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Hex);
        // The fifth byte contributes from bit 27 up. 7f ff ff ff 0f gives 0x7FFFFFF + (15 << 27) =
        // 0x7FFFFFFF. c0 80 80 80 10 gives 16 << 27 = 2^31 with the sign set, exactly the int32
        // minimum.
        EXPECT_EQ(ReadCompact(QByteArray::fromHex(c.Hex)), c.Value);
    }
    // The writer and the reader agree across the whole range.
    for (std::int64_t value : {-1LL, 1000LL, -70000LL, 123456789LL, -2147483647LL, 2147483647LL})
        EXPECT_EQ(ReadCompact(QNTestCompact(value)), value);
}

TEST(PackageReader, CompactIndicesBeyondThirtyTwoBitsFailTheRead)
{
    // The fifth byte brings bits 27 to 34; a 32-bit accumulator shifted them into the sign.
    for (const char* hex : {"40 80 80 80 10", "40 80 80 80 ff", "7f ff ff ff ff", "c1 80 80 80 10", "ff ff ff ff ff"}) {
        SCOPED_TRACE(hex);
        // Each fifth byte reaches bit 31 or beyond. 40 80 80 80 10 is +2^31, one above the int32
        // maximum; c1 80 80 80 10 is -(2^31 + 1), one below the minimum.
        try {
            ReadCompact(QByteArray::fromHex(hex));
            ADD_FAILURE() << "read a value beyond 32 bits";
        } catch (const EQNUnrealPackageError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Invalid compact index: the value does not fit 32 bits."));
        }
    }
    // 4080 sets the continue flag on its last byte, so the read asks for a third byte that isn't
    // there.
    EXPECT_THROW(ReadCompact(QByteArray::fromHex("4080")), EQNUnrealPackageError); // runs out
}

TEST(PackageReader, ObjectPathsAndReferences)
{
    const TLookupPackage package;
    const auto reader = OpenBytes(package.Bytes, QStringLiteral("/games/MyPkg.utx"));
    // Export methods take the zero-based export index, one less than the writer's object number.
    const int tex = package.TexIndex - 1;
    // An export's path leaves out the package name; its reference adds it back, in the form
    // Class'Package.Path'.
    EXPECT_EQ(reader->GetExportObjectPathByIndex(tex), QStringLiteral("Group.Tex"));
    EXPECT_EQ(reader->GetExportObjectNameByIndex(tex), QStringLiteral("Tex"));
    EXPECT_EQ(reader->GetExportClassNameByIndex(tex), QStringLiteral("Texture"));
    EXPECT_EQ(reader->GetExportObjectReferenceByIndex(tex), QStringLiteral("Texture'MyPkg.Group.Tex'"));
    // GetExportObjectIndex maps the export index back to the object number, TexIndex.
    EXPECT_EQ(reader->GetExportObjectIndex(tex), package.TexIndex);
    // The import's number goes straight to the object-index methods, and its path starts at the
    // imported package Shared.
    EXPECT_EQ(reader->BuildObjectPath(package.ImportedIndex), QStringLiteral("Shared.Stone"));
    EXPECT_EQ(reader->GetObjectReferenceByIndex(package.ImportedIndex), QStringLiteral("Texture'Shared.Stone'"));
    EXPECT_EQ(reader->GetObjectClassNameByIndex(package.ImportedIndex), QStringLiteral("Texture"));
    // A group's class is the imported Core.Package.
    EXPECT_EQ(reader->GetObjectReferenceByIndex(package.GroupIndex), QStringLiteral("Package'MyPkg.Group'"));
    // Bad indices give neutral values.
    for (int bad : {-1000, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        // Out of range, including both int limits, every accessor gives an empty string or zero
        // instead of throwing.
        SCOPED_TRACE(bad);
        EXPECT_EQ(reader->GetObjectReferenceByIndex(bad), QString());
        EXPECT_EQ(reader->GetObjectClassNameByIndex(bad), QString());
        EXPECT_EQ(reader->GetExportObjectPathByIndex(bad), QString());
        EXPECT_EQ(reader->GetExportObjectFlagsByIndex(bad), 0u);
        EXPECT_EQ(reader->GetExportSerialSizeByIndex(bad), 0);
        EXPECT_EQ(reader->GetExportObjectIndex(bad), 0);
    }
    // Object number 0 stands for no object and also yields an empty reference.
    EXPECT_EQ(reader->GetObjectReferenceByIndex(0), QString());
}

TEST(PackageReader, ReferencesKeepAPackagePrefixOnceAndUseObjectWithoutClass)
{
    // Package Pkg holding a top-level group named pkg, with an export Thing of class index 0
    // inside it.
    TQNTestPackageWriter w(64, QStringLiteral("Pkg"));
    const int top = w.AddGroup(QStringLiteral("pkg")); // a group named like the package
    const int inner = w.AddExport(0, QStringLiteral("Thing"), top, {});
    const auto reader = OpenBytes(w.Build(), QStringLiteral("Pkg.u"));
    // Thing's path, pkg.Thing, already starts with a segment spelled like the package apart from
    // case, so no Pkg prefix is added. A class index of 0 gives the class name Object.
    EXPECT_EQ(reader->GetObjectReferenceByIndex(inner), QStringLiteral("Object'pkg.Thing'"));
    // The group on its own, whose path is just pkg, still gets the prefix: Pkg.pkg.
    EXPECT_EQ(reader->BuildObjectReference(top, QStringLiteral("Package")), QStringLiteral("Package'Pkg.pkg'"));
}

TEST(PackageReader, CyclicOuterChainsAreCutAtSixtyFiveNames)
{
    TQNTestPackageWriter w(64);
    // Outer 2 is B's object number (exports count from 1 in writer order), and B's outer is A, so
    // following outers never reaches the top level.
    const int a = w.AddExport(0, QStringLiteral("A"), 2, {}); // A inside B
    w.AddExport(0, QStringLiteral("B"), a, {});               // B inside A
    const auto reader = OpenBytes(w.Build());
    // After the cycle is cut, 65 dot-separated segments remain, and the object's own name stays
    // last.
    const QStringList parts = reader->BuildObjectPath(a).split(QLatin1Char('.'));
    EXPECT_EQ(parts.size(), 65);
    EXPECT_EQ(parts.last(), QStringLiteral("A"));
}

TEST(PackageReader, RequestsFindAnExportByPathOrReference)
{
    const TLookupPackage package;
    const auto reader = OpenBytes(package.Bytes, QStringLiteral("MyPkg.utx"));
    const int tex = package.TexIndex - 1;
    // Each request names Tex in another spelling: a full reference, other case, slashes,
    // backslashes with a trailing dot, the bare name, surrounding spaces, or the package name
    // directly before the object name. All give Tex's zero-based export index.
    for (const char* request : {"Texture'MyPkg.Group.Tex'", "MYPKG.group.tex", "Group/Tex", "\\Group\\Tex.", "Tex",
                                "  Group.Tex  ", "MyPkg.Tex"}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(reader->FindTextureExport(QString::fromLatin1(request)), tex);
    }
    // These give -1: a wrong outer, empty or quote-only input, the group (class Package, not a
    // texture), a package prefix with nothing after it, and a partial name.
    for (const char* request : {"Other.Tex", "", "'", "Group", "MyPkg.", "Te"}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(reader->FindTextureExport(QString::fromLatin1(request)), -1);
    }
    // Any class ending in Texture counts as a texture; fonts and sounds are other kinds.
    EXPECT_EQ(reader->FindTextureExport(QStringLiteral("Flame")), package.FlameIndex - 1);
    EXPECT_EQ(reader->FindFontExport(QStringLiteral("Tex")), -1);
    EXPECT_EQ(reader->FindSoundExport(QStringLiteral("Tex")), -1);
    // Trimming, removing the class and quotes, and stripping the package prefix leave the export's
    // own path.
    EXPECT_EQ(reader->NormalizeObjectPath(QStringLiteral(" Texture'MyPkg.Group.Tex' ")), QStringLiteral("Group.Tex"));
    // Holds for the export path Group.Tex against the lower-case, slash-separated request
    // mypkg/group/tex.
    EXPECT_TRUE(
        reader->PathMatches(QStringLiteral("Group.Tex"), QStringLiteral("mypkg/group/tex"), QStringLiteral("Tex")));
}

// Each lookup once walked every export, building and normalising its path: finding each of
// 8,000 sounds took seconds. The first export of a name still wins for a bare name.
TEST(PackageReader, LookingUpEveryExportByPathStaysLinear)
{
    constexpr int kSounds = 8000;
    TQNTestPackageWriter w(64, QStringLiteral("Sounds"));
    const int sound = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Sound"));
    // The group is added before the sounds, so S_i gets object number ambient + 1 + i and export
    // index ambient + i. For i = 0 that is export ambient, the value compared below.
    const int ambient = w.AddGroup(QStringLiteral("Ambient"));
    for (int i = 0; i < kSounds; ++i)
        w.AddExport(sound, QStringLiteral("S%1").arg(i), ambient, {});
    // A second S0, in group Other, comes last, so a bare S0 must still pick the first one.
    const int again = w.AddExport(sound, QStringLiteral("S0"), w.AddGroup(QStringLiteral("Other")), {});
    const auto reader = OpenBytes(w.Build(), QStringLiteral("Sounds.uax"));
    // Times only the 8,000 lookups; the 2,000 ms bound is multiplied by QNTestTimeScale.
    const TQNProcessorTimer timer;
    int misses = 0;
    // Counts lookups that return anything other than ambient + i, so one EXPECT covers all 8,000.
    for (int i = 0; i < kSounds; ++i)
        misses += reader->FindSoundExport(QStringLiteral("Sound'Sounds.Ambient.S%1'").arg(i)) != ambient + i;
    EXPECT_EQ(misses, 0);
    EXPECT_LT(timer.ElapsedMs(), 2000 * QNTestTimeScale);
    // A bare name in other case: the earlier of the two S0 exports wins.
    EXPECT_EQ(reader->FindSoundExport(QStringLiteral("s0")), ambient);
    // With its group named, the later S0 is found. again is its object number, so its export index
    // is again - 1.
    EXPECT_EQ(reader->FindSoundExport(QStringLiteral("other.S0")), again - 1);
    // The group is not a sound and a sound is not a texture, so both lookups miss.
    EXPECT_EQ(reader->FindSoundExport(QStringLiteral("Ambient")), -1);
    EXPECT_EQ(reader->FindTextureExport(QStringLiteral("S1")), -1);
}

TEST(PackageReader, CollectorsListReferencesByKind)
{
    const TLookupPackage package(QStringLiteral("Pkg"));
    const auto reader = OpenBytes(package.Bytes, QStringLiteral("Pkg.utx"));
    QStringList textures;
    reader->CollectTextureReferences(&textures);
    // The second call finds both references already in the list and adds nothing. The order
    // follows the exports, Tex before Flame.
    reader->CollectTextureReferences(&textures); // nothing added the second time
    EXPECT_EQ(textures, QStringList({QStringLiteral("Texture'Pkg.Group.Tex'"), QStringLiteral("Texture'Pkg.Flame'")}));
    QStringList fires{QStringLiteral("texture'pkg.flame'")};
    // The existing lower-case Flame reference blocks the real one, while Tex's reference is still
    // added, leaving 2 entries.
    reader->CollectTextureReferences(&fires); // the list's own entries count, case ignored
    EXPECT_EQ(fires.size(), 2);
    QStringList byClass;
    // Collecting by class name ignores case but does not skip entries already present, so two
    // calls leave two copies.
    reader->CollectObjectReferencesByClassName(QStringLiteral("firetexture"), &byClass);
    reader->CollectObjectReferencesByClassName(QStringLiteral("firetexture"), &byClass);
    EXPECT_EQ(byClass,
              QStringList({QStringLiteral("FireTexture'Pkg.Flame'"), QStringLiteral("FireTexture'Pkg.Flame'")}));
    // A null list is accepted and nothing happens.
    reader->CollectSoundReferences(nullptr);
    QStringList none;
    // The lookup package has no font or sound exports, so neither collector adds anything.
    reader->CollectFontReferences(&none);
    reader->CollectSoundReferences(&none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(PackageReader, ReadsEveryPropertyType)
{
    for (int version : {62, 63, 64}) {
        SCOPED_TRACE(version);
        // The last export of the sample package is Thing, of class Actor, flagged as having a
        // stack. Its properties are read for each version.
        const auto reader = OpenBytes(QNTestEveryKindPackage(version), QStringLiteral("Every.u"));
        const int thing = reader->ExportCount() - 1;
        EXPECT_EQ(reader->GetExportObjectFlagsByIndex(thing), kQNObjectFlagHasStack);
        std::unique_ptr<TQNUnrealObjectData> data;
        QString error;
        ASSERT_TRUE(reader->TryReadExportProperties(thing, data, error)) << error.toStdString();
        // mObjectIndex holds the object number, one more than the export index.
        EXPECT_EQ(data->mObjectIndex, thing + 1);
        EXPECT_EQ(data->mObjectName, QStringLiteral("Thing"));
        EXPECT_EQ(data->mObjectClassName, QStringLiteral("Actor"));
        EXPECT_EQ(data->mObjectReference, QStringLiteral("Actor'Every.Thing'"));
        // Bytes after the terminating None tag end up in mTrailingData.
        EXPECT_EQ(data->mTrailingData, QByteArray("tail"));
        ASSERT_EQ(data->mProperties.size(), 16u);

        EXPECT_EQ(data->GetByteProperty(QStringLiteral("level")), 7);
        EXPECT_EQ(data->GetIntegerProperty(QStringLiteral("Count")), -5);
        EXPECT_TRUE(data->GetBooleanProperty(QStringLiteral("bHidden")));
        // A stored false wins over the default true; a missing name returns the default.
        EXPECT_FALSE(data->GetBooleanProperty(QStringLiteral("bStatic"), true));
        EXPECT_TRUE(data->GetBooleanProperty(QStringLiteral("bMissing"), true));
        EXPECT_EQ(data->FindProperty(QStringLiteral("Scale"))->AsSingle(), 1.5f);
        EXPECT_EQ(data->GetObjectReferenceProperty(QStringLiteral("Skin")), QStringLiteral("Palette'Every.Pal'"));
        EXPECT_EQ(data->FindProperty(QStringLiteral("Skin"))->mObjectClassName, QStringLiteral("Palette"));
        EXPECT_EQ(data->GetObjectReferenceProperty(QStringLiteral("Outer")), QStringLiteral("Class'Engine.Texture'"));
        EXPECT_EQ(data->GetNameProperty(QStringLiteral("Tag")), QStringLiteral("Door"));
        EXPECT_EQ(data->GetStringProperty(QStringLiteral("Label")), QStringLiteral("caf\u00E9"));
        EXPECT_EQ(data->GetStringProperty(QStringLiteral("Title")), QStringLiteral("Hi \u0416"));
        EXPECT_EQ(data->GetStringProperty(QStringLiteral("Nothing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
        const TQNUnrealSerializedProperty* kind = data->FindProperty(QStringLiteral("Kind"));
        // Kind is tagged as a class property and resolves to a Class reference.
        EXPECT_EQ(kind->mPropertyType, uptClass);
        EXPECT_EQ(kind->mObjectReference, QStringLiteral("Class'Engine.Actor'"));
        const TQNUnrealSerializedProperty* location = data->FindProperty(QStringLiteral("Location"));
        EXPECT_EQ(location->mStructName, QStringLiteral("Vector"));
        // A struct property keeps its struct name and its raw bytes, here twelve bytes for Vector.
        EXPECT_EQ(location->mData, QByteArray(12, '\x01'));
        EXPECT_EQ(data->FindProperty(QStringLiteral("Items"))->mData, QByteArray::fromHex("020304"));
        // Slots has tags only at array indices 1, 1282 and 70000, so index 0 finds nothing. Each
        // tag's value equals its index, which covers the one-, two- and four-byte array index
        // forms.
        EXPECT_EQ(data->FindProperty(QStringLiteral("Slots")), nullptr); // no tag at index 0
        EXPECT_EQ(data->FindProperty(QStringLiteral("Slots"), 1)->AsInteger(), 11);
        EXPECT_EQ(data->FindProperty(QStringLiteral("Slots"), 1282)->AsInteger(), 1282);
        EXPECT_EQ(data->FindProperty(QStringLiteral("Slots"), 70000)->AsInteger(), 70000);
    }
}

TEST(PackageReader, PropertyEncodingsAtTheirEdges)
{
    struct Case {
        const char* Title;
        QByteArray Tag;   // after the property's name index
        QString Expected; // string value, or the decimal array index for ints
    };
    // Base writer holding the name P. Each case copies it, so every package gets its own class
    // import and export.
    TQNTestPackageWriter w(64);
    const int name = w.Name(QStringLiteral("P"));
    // Two-byte array index 0x85 0x02 = 1282; Str of length -3 'H' 0 'i' 0 0 0; ANSI text cut to
    // the bytes present; a zero length; value sizes that follow the info byte as a word or an int.
    const Case cases[] = {
        {"two-byte array index", QByteArray::fromHex("a2 8502 01000000"), QStringLiteral("1282")},
        {"four-byte array index", QByteArray::fromHex("a2 c1020304 05000000"), QStringLiteral("16909060")},
        {"str utf-16", QByteArray::fromHex("5d 07 83 4800690000 00"), QStringLiteral("Hi")},
        {"string cut short", QByteArray::fromHex("57 03 0a 4142"), QStringLiteral("AB")},
        {"string without terminator", QByteArray::fromHex("57 03 02 4142"), QStringLiteral("AB")},
        {"empty string", QByteArray::fromHex("07 00"), QString()},
        {"size in a word", QByteArray::fromHex("6d 0300 02 4100"), QStringLiteral("A")},
        {"size in 32 bits", QByteArray::fromHex("7d 03000000 02 4100"), QStringLiteral("A")},
    };
    // Each tag starts with an info byte: the type in the low four bits, a size code in bits 4 to
    // 6, and bit 7 for an array index. In a2 the type is 2 (int), size code 2 means four value
    // bytes, and bit 7 is set. So 85 02 follows as a two-byte index, (0x05 << 8) | 0x02 = 1282,
    // and c1 02 03 04 is the four-byte form, 0x01020304 = 16909060.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        TQNTestBytes props;
        // Name index, the tag bytes, then the None name that ends the list.
        props.Compact(name).Bytes(c.Tag).Compact(w.Name(QStringLiteral("None")));
        TQNTestPackageWriter copy = w;
        copy.AddExport(copy.ImportClass(QStringLiteral("Engine"), QStringLiteral("Thing")), QStringLiteral("X"), 0,
                       {props.Data(), {}});
        const auto reader = OpenBytes(copy.Build());
        std::unique_ptr<TQNUnrealObjectData> data;
        QString error;
        // In 5d, type 13 with size code 5 reads one size byte, 07. The length byte 0x83 is the
        // compact value -3, which selects three UTF-16 units, H, i and a zero, filling the seven
        // bytes.
        ASSERT_TRUE(reader->TryReadExportProperties(0, data, error)) << error.toStdString();
        // Size codes 6 and 7 (6d, 7d) read the size as a 16-bit word or as a 32-bit int. Here it
        // is 3, covering a length of 2, A and its zero.
        ASSERT_EQ(data->mProperties.size(), 1u);
        const TQNUnrealSerializedProperty& p = data->mProperties[0];
        // Int cases compare the decoded array index as decimal text; the other cases compare the
        // string value.
        if (p.mPropertyType == uptInt)
            EXPECT_EQ(QString::number(p.mArrayIndex), c.Expected);
        else
            EXPECT_EQ(p.mStringValue, c.Expected);
    }
}

TEST(PackageReader, BoolTagsCarryTheirValueInTheInfoByte)
{
    TQNTestPackageWriter w(64);
    // bA: type 3 with bit 7 (no array index follows); the next tag starts right after the info
    // byte. bB: size code 5 reads its size byte, but no value bytes.
    TQNTestBytes props;
    // 0x83 is type 3 with bit 7 set, which for a bool is its value, true. No array index or value
    // bytes follow.
    props.Compact(w.Name(QStringLiteral("bA"))).U8(0x83);
    // 0x53 has bit 7 clear, so false. Size code 5 consumes the size byte 9, but no nine value
    // bytes may be skipped, or N below would be lost.
    props.Compact(w.Name(QStringLiteral("bB"))).U8(0x53).U8(9);
    // 0x01 is a byte property with size code 0: one value byte, 42.
    props.Compact(w.Name(QStringLiteral("N"))).U8(0x01).U8(42);
    props.Compact(w.Name(QStringLiteral("None")));
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Thing")), QStringLiteral("X"), 0,
                {props.Data(), {}});
    const auto reader = OpenBytes(w.Build());
    std::unique_ptr<TQNUnrealObjectData> data;
    QString error;
    ASSERT_TRUE(reader->TryReadExportProperties(0, data, error)) << error.toStdString();
    ASSERT_EQ(data->mProperties.size(), 3u);
    // The value is kept only in bBooleanValue; mData stays empty.
    EXPECT_TRUE(data->mProperties[0].bBooleanValue);
    EXPECT_TRUE(data->mProperties[0].mData.isEmpty());
    EXPECT_FALSE(data->GetBooleanProperty(QStringLiteral("bB"), true));
    EXPECT_EQ(data->GetByteProperty(QStringLiteral("N")), 42);
}

TEST(PackageReader, ExportsWithoutDataHaveNoStream)
{
    TQNTestPackageWriter w(64);
    // An export with no data, so its serial size is 0.
    w.AddExport(0, QStringLiteral("Empty"), 0, {});
    const auto reader = OpenBytes(w.Build());
    EXPECT_EQ(reader->GetExportSerialSizeByIndex(0), 0);
    try {
        reader->CreateExportDataStream(0);
        FAIL() << "a stream over no data";
    } catch (const EQNUnrealPackageError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The Unreal export has no serialized data."));
    }
    std::unique_ptr<TQNUnrealObjectData> data;
    QString error;
    // TryReadExportProperties reports the same message instead of throwing and leaves data null.
    EXPECT_FALSE(reader->TryReadExportProperties(0, data, error));
    EXPECT_EQ(error, QStringLiteral("The Unreal export has no serialized data."));
    EXPECT_EQ(data, nullptr);
    // Index 5 lies past the only export.
    EXPECT_FALSE(reader->TryReadExportProperties(5, data, error));
    EXPECT_EQ(error, QStringLiteral("Invalid Unreal export index."));
}

// A class object's data begins with its compiled structure, not with tags: whether those bytes
// happen to read as tags or not, the export is refused as a class.
TEST(PackageReader, ClassExportsAreRefusedAsPropertyLists)
{
    TQNTestPackageWriter w(64, QStringLiteral("Engine"));
    // Property bytes holding a name tag Core = GameInfo, which would read as valid tags.
    const QByteArray tagsByChance = w.Properties().Name(QStringLiteral("Core"), QStringLiteral("GameInfo")).Bytes();
    // All of the first three exports have class index 0. One has data that reads as tags, one
    // starts with compact 5000 and zeros, and one carries the stack flag. Each is refused with the
    // same class message naming Engine.<name>.
    w.AddExport(0, QStringLiteral("Triggers"), 0, {tagsByChance, {}});
    w.AddExport(0, QStringLiteral("Broken"), 0, {TQNTestBytes().Compact(5000).Zeros(8).Data(), {}});
    w.AddExport(0, QStringLiteral("Framed"), 0, {QByteArray::fromHex("0102"), {}}, kQNObjectFlagHasStack);
    const int trigger = w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Triggers")),
                                    QStringLiteral("Trigger0"), 0, {tagsByChance, {}});
    const auto reader = OpenBytes(w.Build(), QStringLiteral("Engine.u"));
    std::unique_ptr<TQNUnrealObjectData> data;
    QString error;
    // Export indices 0 to 2 are exactly those three class exports.
    for (int i = 0; i < 3; ++i) {
        const QString name = reader->GetExportObjectNameByIndex(i);
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(reader->TryReadExportProperties(i, data, error));
        EXPECT_EQ(
            error,
            QStringLiteral("\"Engine.%1\" is a class: its data does not begin with tagged properties.").arg(name));
        EXPECT_EQ(data, nullptr);
    }
    // An object of that class reads its tags.
    ASSERT_TRUE(reader->TryReadExportProperties(trigger - 1, data, error)) << error.toStdString();
    EXPECT_EQ(data->GetNameProperty(QStringLiteral("Core")), QStringLiteral("GameInfo"));
}

TEST(PackageReader, FilesOpenFromDiskAndMemoryBackedReadsGiveTheSameData)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Every.u"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QNTestEveryKindPackage(64));
    file.close();

    // Opened through a path containing ./sub/../. FileName reports the cleaned path, and
    // PackageName the base name without .u.
    TQNUnrealPackageReader reader(QDir(dir.path()).filePath(QStringLiteral("./sub/../Every.u")));
    EXPECT_EQ(reader.FileName(), QDir::cleanPath(path));
    EXPECT_EQ(reader.PackageName(), QStringLiteral("Every"));
    const int thing = reader.ExportCount() - 1;
    std::unique_ptr<TQNUnrealObjectData> fromFile;
    std::unique_ptr<TQNUnrealObjectData> fromMemory;
    QString error;
    ASSERT_TRUE(reader.TryReadExportProperties(thing, fromFile, error)) << error.toStdString();
    // Created while reads still go through the file, before the switch below.
    const std::unique_ptr<TQNStream> before = reader.CreateExportDataStream(thing);
    // Even with false the switch turns on, as it does for any file no larger than the limit in the
    // last test.
    reader.EnableMemoryBackedRangeReads(false);
    EXPECT_TRUE(reader.IsMemoryBackedRangeReadsEnabled());
    ASSERT_TRUE(reader.TryReadExportProperties(thing, fromMemory, error)) << error.toStdString();
    // Memory-backed reads must match the file reads in property count and trailing bytes, and
    // still report the disk file name.
    EXPECT_EQ(fromMemory->mProperties.size(), fromFile->mProperties.size());
    EXPECT_EQ(fromMemory->mTrailingData, fromFile->mTrailingData);
    EXPECT_EQ(fromMemory->mPackageFileName, QDir::cleanPath(path));
    // A stream made before the switch keeps reading the file.
    char first = 0;
    // Reading one byte shows that the earlier stream still works after the switch.
    EXPECT_EQ(before->Read(&first, 1), 1);
}

TEST(PackageReader, MissingFilesAndFoldersAreNotFound)
{
    QTemporaryDir dir;
    // A missing file and an existing folder both count as not found.
    for (const QString& name : {dir.filePath(QStringLiteral("Missing.u")), dir.path()}) {
        try {
            TQNUnrealPackageReader reader(name);
            ADD_FAILURE() << "opened " << name.toStdString();
        } catch (const EQNUnrealPackageError& error) {
            // The message shows the cleaned path with native separators.
            EXPECT_EQ(error.Message(), QStringLiteral("Unreal package was not found: %1")
                                           .arg(QDir::toNativeSeparators(QDir::cleanPath(name))));
        }
    }
}

TEST(PackageReader, TheWholeFileSwitchStopsAboveItsLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Big.u"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Header-only package whose empty tables sit at offset 36, so the zero bytes added by resize
    // leave it valid.
    file.write(PackageHeader(64, 0, 36, 0, 36, 0, 36));
    ASSERT_TRUE(file.resize(QN_MEMORY_RANGE_CACHE_LIMIT + 1)); // sparse: no disk used
    file.close();
    TQNUnrealPackageReader reader(path);
    // One byte above the limit, false leaves memory-backed reads off, while true turns them on
    // anyway.
    reader.EnableMemoryBackedRangeReads(false);
    EXPECT_FALSE(reader.IsMemoryBackedRangeReadsEnabled());
    reader.EnableMemoryBackedRangeReads(true);
    EXPECT_TRUE(reader.IsMemoryBackedRangeReadsEnabled());

    ASSERT_TRUE(QFile::resize(path, QN_MEMORY_RANGE_CACHE_LIMIT)); // exactly the limit qualifies
    // At exactly the limit, false is enough to turn them on.
    TQNUnrealPackageReader atLimit(path);
    atLimit.EnableMemoryBackedRangeReads(false);
    EXPECT_TRUE(atLimit.IsMemoryBackedRangeReadsEnabled());
}
