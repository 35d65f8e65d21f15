// The texture and font provider over a small game folder written by the tests, its folders and
// files in mixed case as a game copied from Windows has them.

#include "PackageTestSupport.h"
#include "QNTestSamplePackages.h"
#include "QNUnrealTextureProvider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A package with 2 x 2 P8 textures without palette (so each pixel draws as the grey of its
// index): Name is grey Grey, with index 0 in its first pixel; the group holds them when given.
QByteArray GreyTextures(const QString& PackageName, const std::vector<std::pair<QString, int>>& Textures,
                        const QString& Group = QString())
{
    // The pixel bytes hold index 0 in the first pixel and the grey in the other three, so GreyOf,
    // which reads pixel (1, 0), returns the grey given. For example, Button with 30 draws its
    // second pixel as 0xFF1E1E1E, and the masked variant turns pixel (0, 0) transparent.
    TQNTestPackageWriter w(64, PackageName);
    // Group index 0 stands for no group, so each texture is exported at the top of the package;
    // with a group name, every texture in the list is placed inside that one group.
    const int group = Group.isEmpty() ? 0 : w.AddGroup(Group);
    for (const auto& [name, grey] : Textures) {
        const QByteArray pixels = QByteArray(1, '\0') + QByteArray(3, char(grey));
        // Each texture gets an empty property block and a single 2 x 2 mipmap, which is all a
        // plain texture needs to decode.
        w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture")), name, group,
                    w.TextureData(w.Properties().Bytes(), {{pixels, 2, 2, 1, 1}}));
    }
    return w.Build();
}

// Procedural textures whose dependencies are missing or lie in another package.
QByteArray DependencyPackage(const QString& PackageName = QStringLiteral("Broken"))
{
    TQNTestPackageWriter w(64, PackageName);
    // Src and Glass are imported from Previews, which SetUp writes to textures/Previews.utx.
    // References from this package into Previews can therefore resolve, unlike the import from
    // Gone below.
    const int src = w.AddImport(QStringLiteral("Engine"), QStringLiteral("Texture"),
                                w.ImportPackage(QStringLiteral("Previews")), QStringLiteral("Src"));
    const int glass = w.AddImport(QStringLiteral("Engine"), QStringLiteral("Texture"),
                                  w.ImportPackage(QStringLiteral("Previews")), QStringLiteral("Glass"));
    // Every procedural texture gets 4 UBits and 4 VBits (a 16 x 16 preview, as the cases of
    // ProceduralPreviewsWithTheirDependencies expect) and no mipmaps at all. A Source or Glass of
    // 0 leaves that property out.
    auto procedural = [&](const QString& ClassName, const QString& Name, int Source, int Glass) {
        TQNTestProperties properties = w.Properties();
        properties.Byte(QStringLiteral("UBits"), 4).Byte(QStringLiteral("VBits"), 4);
        if (Source)
            properties.Object(QStringLiteral("SourceTexture"), Source);
        if (Glass)
            properties.Object(QStringLiteral("GlassTexture"), Glass);
        w.AddExport(w.ImportClass(QStringLiteral("Fire"), ClassName), Name, 0, w.TextureData(properties.Bytes(), {}));
    };
    // The four exports cover the dependency cases: DryWet has no source, Cold has a source but no
    // glass, Far has both in Previews, and Lost has a source in the package Gone, for which no
    // file is ever written.
    procedural(QStringLiteral("WetTexture"), QStringLiteral("DryWet"), 0, 0);
    procedural(QStringLiteral("IceTexture"), QStringLiteral("Cold"), src, 0);
    procedural(QStringLiteral("IceTexture"), QStringLiteral("Far"), src, glass);
    procedural(QStringLiteral("WetTexture"), QStringLiteral("Lost"),
               w.AddImport(QStringLiteral("Engine"), QStringLiteral("Texture"), w.ImportPackage(QStringLiteral("Gone")),
                           QStringLiteral("Tex")),
               0);
    return w.Build();
}

// One call of the diagnostic callback. The defaulted == compares all three fields, so the tests'
// vector comparisons check order and count as well as text.
struct TDiagnostic {
    QString Type;
    QString Reference;
    QString Message;
    bool operator==(const TDiagnostic&) const = default;
};

// gtest picks up this overload to print a TDiagnostic in failure messages instead of its raw
// bytes.
void PrintTo(const TDiagnostic& D, std::ostream* Stream)
{
    *Stream << D.Type.toStdString() << " " << D.Reference.toStdString() << ": " << D.Message.toStdString();
}

// Each test gets a fresh temporary game folder and an empty diagnostic list, so caches and reports
// never carry over between tests.
class TextureProvider : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        // DeusExUI appears twice, in System with grey 30 and in textures with grey 99. A result of
        // 30 therefore shows that System is searched before textures.
        Write(QStringLiteral("sYsTeM/DeusExUI.U"),
              GreyTextures(QStringLiteral("DeusExUI"), {{QStringLiteral("Button"), 30}},
                           QStringLiteral("UserInterface")));
        Write(QStringLiteral("textures/deusexui.UTX"),
              GreyTextures(QStringLiteral("DeusExUI"), {{QStringLiteral("Button"), 99}},
                           QStringLiteral("UserInterface")));
        // A in the root (1) and in System (2) shows that the root comes first; B.utx (3) and b.u
        // (4) in one folder show that .u comes first.
        Write(QStringLiteral("A.utx"), GreyTextures(QStringLiteral("A"), {{QStringLiteral("Tex"), 1}}));
        Write(QStringLiteral("sYsTeM/A.u"), GreyTextures(QStringLiteral("A"), {{QStringLiteral("Tex"), 2}}));
        Write(QStringLiteral("sYsTeM/B.utx"), GreyTextures(QStringLiteral("B"), {{QStringLiteral("Tex"), 3}}));
        Write(QStringLiteral("sYsTeM/b.u"), GreyTextures(QStringLiteral("B"), {{QStringLiteral("Tex"), 4}}));
        // Extension has Button (10), Engine only Other (20) and DeusEx Button (50). The fallback
        // search relies on this: the first of these packages that holds the name wins.
        Write(QStringLiteral("sYsTeM/Extension.u"),
              GreyTextures(QStringLiteral("Extension"), {{QStringLiteral("Button"), 10}}));
        Write(QStringLiteral("sYsTeM/Engine.u"),
              GreyTextures(QStringLiteral("Engine"), {{QStringLiteral("Other"), 20}}));
        Write(QStringLiteral("sYsTeM/DeusEx.u"),
              GreyTextures(QStringLiteral("DeusEx"), {{QStringLiteral("Button"), 50}}));
        // These bytes are no package, so opening the file fails; the test of failures expects
        // OpenError's message for the very same bytes.
        Write(QStringLiteral("sYsTeM/Corrupt.u"), QByteArray("not a package"));
        Write(QStringLiteral("textures/Previews.utx"), QNTestPreviewPackage(64));
        Write(QStringLiteral("textures/Broken.utx"), DependencyPackage());
        // A folder named like a package file must not be taken for one.
        QDir(mRoot.path()).mkdir(QStringLiteral("Music.u"));
    }

    // ASSERT_TRUE here returns only from Write, not from the calling test, although the failure is
    // still recorded.
    void Write(const QString& RelativePath, const QByteArray& Bytes)
    {
        const QString path = mRoot.filePath(RelativePath);
        // mkpath creates the mixed-case subfolders such as sYsTeM on the first write into them.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes, and so flushes, when it goes out of scope, before any provider can
        // read the file.
        file.write(Bytes);
    }

    // Every diagnostic is appended in the order it is reported, and the tests compare the whole
    // list. The callback captures this, so a provider must not outlive the fixture.
    std::unique_ptr<TQNUnrealTextureProvider> Provider(const QStringList& EditPackages = {}, double Rate = 30.0)
    {
        auto provider = std::make_unique<TQNUnrealTextureProvider>(mRoot.path(), EditPackages, Rate);
        provider->SetOnDiagnostic([this](const QString& Type, const QString& Reference, const QString& Message) {
            mDiagnostics.push_back({Type, Reference, Message});
        });
        return provider;
    }

    // The grey of the texture's second pixel, or -1 when it cannot be had.
    static int GreyOf(TQNUnrealTextureProvider& Provider, const QString& Reference)
    {
        // TryGetTexture only lends the bitmap; the pointer stays owned by the provider's cache.
        const TQNBitmap32* bitmap = nullptr;
        TQNWindowTextureInfo info;
        if (!Provider.TryGetTexture(Reference, bitmap, info))
            return -1;
        // The low byte is the blue channel of the 0xAARRGGBB pixel. It equals the grey because the
        // textures carry no palette.
        return int(bitmap->Pixel(1, 0) & 0xFF);
    }

    QTemporaryDir mRoot;
    std::vector<TDiagnostic> mDiagnostics;
};

} // namespace

TEST_F(TextureProvider, SearchFoldersAndPackageFilesAreFoundWithoutRegardToCase)
{
    const auto provider = Provider();
    // The root is reported absolute and cleaned, so the temporary path is normalised the same way
    // before comparing.
    const QString root = QDir::cleanPath(QFileInfo(mRoot.path()).absoluteFilePath());
    EXPECT_EQ(provider->RootDirectoryName(), root);
    // The search folders are the root, then System, then Textures, with the spellings found on
    // disk. The test expects this order.
    EXPECT_EQ(provider->SearchDirectories(),
              (QStringList{root, root + QStringLiteral("/sYsTeM"), root + QStringLiteral("/textures")}));

    struct Case {
        const char* Name;
        QString Expected; // relative to the root; empty: not found
    };
    // The expected paths use the on-disk case: the found file is returned as it exists, not as it
    // was asked for.
    const Case cases[] = {
        {"DeusExUI", QStringLiteral("sYsTeM/DeusExUI.U")}, // System before Textures
        {"a", QStringLiteral("A.utx")},                    // the root first, whatever the extension
        {"B", QStringLiteral("sYsTeM/b.u")},               // .u before .utx in one folder
        {" B.utx ", QStringLiteral("sYsTeM/b.u")},         // trimmed, the extension dropped
        {"Previews", QStringLiteral("textures/Previews.utx")},
        {"Missing", QString()},
        {"Music", QString()}, // a folder Music.u is no package
        {"../sYsTeM/B", QString()},
        {"", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QString file;
        // A name that is not found yields false and an empty file. Names that carry a path, such
        // as ../sYsTeM/B, reach no file even when the target exists.
        EXPECT_EQ(provider->TryFindPackageFile(QString::fromLatin1(c.Name), file), !c.Expected.isEmpty());
        EXPECT_EQ(file, c.Expected.isEmpty() ? QString() : mRoot.filePath(c.Expected));
    }
    // The greys prove which file is actually read: 30 rather than 99, 1 rather than 2, 4 rather
    // than 3.
    EXPECT_EQ(GreyOf(*provider, QStringLiteral("Texture'DeusExUI.UserInterface.Button'")), 30);
    EXPECT_EQ(GreyOf(*provider, QStringLiteral("A.Tex")), 1);
    EXPECT_EQ(GreyOf(*provider, QStringLiteral("B.Tex")), 4);

    // An empty root gives no search folders, and a blank root gives an empty root name rather than
    // the current directory.
    EXPECT_TRUE(TQNUnrealTextureProvider(QString(), {}, 30.0).SearchDirectories().isEmpty());
    EXPECT_TRUE(TQNUnrealTextureProvider(QStringLiteral("  "), {}, 30.0).RootDirectoryName().isEmpty());
}

TEST(TextureProviderReferences, ParsingRules)
{
    struct Case {
        QString Reference;
        bool bParsed;
        QString Package;
        QString Path;
    };
    const Case cases[] = {
        {QStringLiteral("Texture'DeusExUI.UserInterface.Button'"), true, QStringLiteral("DeusExUI"),
         QStringLiteral("UserInterface.Button")},
        {QStringLiteral("  Font'DXFonts.Big'  "), true, QStringLiteral("DXFonts"), QStringLiteral("Big")},
        {QStringLiteral("Pkg.Tex"), true, QStringLiteral("Pkg"), QStringLiteral("Tex")},
        {QStringLiteral("Button"), true, QString(), QStringLiteral("Button")},
        {QStringLiteral("\"Pkg.Group.Tex\""), true, QStringLiteral("Pkg"), QStringLiteral("Group.Tex")},
        {QStringLiteral("Pkg/Group\\Tex"), true, QStringLiteral("Pkg"), QStringLiteral("Group.Tex")},
        {QStringLiteral("'Tex'"), true, QString(), QStringLiteral("Tex")},
        {QStringLiteral("Texture' Pkg.Tex '"), true, QStringLiteral("Pkg"), QStringLiteral("Tex")},
        {QStringLiteral("MyTextures[2]"), false, QString(), QString()},
        {QStringLiteral("Texture'Pkg.Tex(1)'"), false, QString(), QString()},
        {QStringLiteral("Pkg.Tex]"), false, QString(), QString()},
        {QStringLiteral(""), false, QString(), QString()},
        {QStringLiteral("   "), false, QString(), QString()},
        {QStringLiteral("Texture''"), false, QString(), QString()},
        {QStringLiteral("\"\""), false, QString(), QString()},
        {QStringLiteral("Pkg."), false, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reference.toStdString());
        // The outputs start stale, and only successful parses are checked, so what a failed parse
        // leaves in them is not part of the contract.
        QString package = QStringLiteral("stale");
        QString path = QStringLiteral("stale");
        EXPECT_EQ(TQNUnrealTextureProvider::TryParseObjectReference(c.Reference, package, path), c.bParsed);
        if (c.bParsed) {
            EXPECT_EQ(package, c.Package);
            EXPECT_EQ(path, c.Path);
        }
    }
}

TEST_F(TextureProvider, EachSpellingIsDecodedOnceAndServedFromTheCache)
{
    const auto provider = Provider();
    const TQNBitmap32* first = nullptr;
    const TQNBitmap32* again = nullptr;
    const TQNBitmap32* quoted = nullptr;
    TQNWindowTextureInfo info;
    ASSERT_TRUE(provider->TryGetTexture(QStringLiteral("DeusExUI.UserInterface.Button"), first, info));
    // A plain unpalettised texture reports its 2 x 2 size with all three flags off.
    EXPECT_EQ(info, (TQNWindowTextureInfo{2, 2, false, false, false}));
    // Surrounding spaces and letter case fold into the same cache key, so the very same bitmap
    // pointer comes back.
    ASSERT_TRUE(provider->TryGetTexture(QStringLiteral(" deusexui.USERINTERFACE.button "), again, info));
    EXPECT_EQ(again, first); // one key: the same bitmap
    // The quoted form is a different key, so the texture is decoded into a second bitmap with the
    // same pixels.
    ASSERT_TRUE(provider->TryGetTexture(QStringLiteral("Texture'DeusExUI.UserInterface.Button'"), quoted, info));
    EXPECT_NE(quoted, first); // another spelling, another key: decoded again
    EXPECT_EQ(*quoted, *first);

    const TQNBitmap32* masked = nullptr;
    // The masked variant is cached separately from the plain one. Its info turns on the first and
    // third flags.
    ASSERT_TRUE(provider->TryGetTextureVariant(QStringLiteral("DeusExUI.UserInterface.Button"), true, masked, info));
    EXPECT_NE(masked, first);
    EXPECT_EQ(info, (TQNWindowTextureInfo{2, 2, true, false, true}));
    // Index 0, the first pixel here, is fully transparent when masked but opaque black
    // (0xFF000000) in the plain bitmap.
    EXPECT_EQ(masked->Pixel(0, 0), 0u); // index 0 transparent
    EXPECT_EQ(first->Pixel(0, 0), 0xFF000000u);
    const TQNBitmap32* normal = nullptr;
    ASSERT_TRUE(provider->TryGetTextureVariant(QStringLiteral("DeusExUI.UserInterface.Button"), false, normal, info));
    // Asking for the unmasked variant is the same key as TryGetTexture and returns the cached
    // bitmap.
    EXPECT_EQ(normal, first);
    EXPECT_TRUE(mDiagnostics.empty());
}

TEST_F(TextureProvider, EachFailureIsReportedOncePerKey)
{
    const auto provider = Provider();
    // The bitmap pointer and info start non-empty, so a failure is seen to reset them: nullptr and
    // a default info.
    const TQNBitmap32 stale;
    const TQNBitmap32* bitmap = &stale;
    TQNWindowTextureInfo info{1, 1, true, true, true};
    const QString corruptMessage = OpenError(QByteArray("not a package"));
    const TDiagnostic expected[] = {
        {QStringLiteral("Texture"), QStringLiteral("MyTextures[2]"), QStringLiteral("Invalid texture reference.")},
        {QStringLiteral("Texture"), QStringLiteral("Missing.Tex"),
         QStringLiteral("Unreal package \"Missing\" was not found.")},
        {QStringLiteral("Texture"), QStringLiteral("DeusExUI.NoSuch"),
         QStringLiteral("Texture \"NoSuch\" was not found in DeusExUI.U.")},
        {QStringLiteral("Texture"), QStringLiteral("Corrupt.Tex"), corruptMessage},
    };
    // The second pass is answered from the remembered failures. That is why each of the four
    // reports appears only once in mDiagnostics.
    for (int pass = 0; pass < 2; ++pass)
        for (const TDiagnostic& d : expected) {
            EXPECT_FALSE(provider->TryGetTexture(d.Reference, bitmap, info));
            EXPECT_EQ(bitmap, nullptr);
            EXPECT_EQ(info, TQNWindowTextureInfo{});
        }
    // A blank reference fails without any report, so the diagnostic list stays at exactly the four
    // expected entries.
    EXPECT_FALSE(provider->TryGetTexture(QStringLiteral("  "), bitmap, info)); // nothing asked, nothing said
    EXPECT_EQ(mDiagnostics, std::vector<TDiagnostic>(std::begin(expected), std::end(expected)));

    // The masked variant is a key of its own: tried, and reported, again.
    mDiagnostics.clear();
    // The masked variant of Missing.Tex fails twice, but only the first call is reported.
    EXPECT_FALSE(provider->TryGetTextureVariant(QStringLiteral("Missing.Tex"), true, bitmap, info));
    EXPECT_FALSE(provider->TryGetTextureVariant(QStringLiteral("Missing.Tex"), true, bitmap, info));
    EXPECT_EQ(mDiagnostics.size(), 1u);
    // So is another spelling.
    EXPECT_FALSE(provider->TryGetTexture(QStringLiteral("Texture'Missing.Tex'"), bitmap, info));
    EXPECT_EQ(mDiagnostics.size(), 2u);
}

// A procedural texture without pixels of its own is drawn from its source: when that lies in a
// package missing from the game, the message names the package, not only the missing pixels.
TEST_F(TextureProvider, TexturesWhoseSourcePackageIsMissingNameIt)
{
    const auto provider = Provider();
    const TDiagnostic expected[] = {
        {QStringLiteral("Texture"), QStringLiteral("Broken.Lost"),
         QStringLiteral("Texture \"Lost\" has no readable mipmaps. Its SourceTexture Texture'Gone.Tex' is in the "
                        "package \"Gone\", which was not found.")},
        {QStringLiteral("Texture"), QStringLiteral("Broken.Far"),
         QStringLiteral("Texture \"Far\" has no readable mipmaps.")}, // its sources are there
        {QStringLiteral("Texture"), QStringLiteral("Broken.DryWet"),
         QStringLiteral("Texture \"DryWet\" has no readable mipmaps.")},
    };
    // Each reference fails both as a borrowed plain texture and as a taken masked variant. Both
    // are separate keys, so each reports, giving six reports in pairs.
    for (const TDiagnostic& d : expected) {
        const TQNBitmap32* bitmap = nullptr;
        TQNWindowTextureInfo info;
        EXPECT_FALSE(provider->TryGetTexture(d.Reference, bitmap, info));
        TQNBitmap32 taken;
        EXPECT_FALSE(provider->TryTakeTextureVariant(d.Reference, true, taken, info));
    }
    // ASSERT rather than EXPECT, because the loop below indexes up to 5 and would read out of
    // range with fewer reports.
    ASSERT_EQ(mDiagnostics.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mDiagnostics[2 * i], expected[i]);
        // The masked report is compared by message only: the same text must come from either path.
        EXPECT_EQ(mDiagnostics[2 * i + 1].Message, expected[i].Message);
    }
}

// Taking hands the decoded bitmap over without keeping it; failures share the cache (and the
// one report) with the borrowing calls; a variant cached already is copied.
TEST_F(TextureProvider, TakenTexturesAreHandedOverAndFailuresReportedOnce)
{
    const auto provider = Provider();
    const QString button = QStringLiteral("DeusExUI.UserInterface.Button");
    // The 5 x 5 bitmap is replaced by the taken 2 x 2 one, not merged with it.
    TQNBitmap32 taken(5, 5);
    TQNWindowTextureInfo info;
    ASSERT_TRUE(provider->TryTakeTextureVariant(button, true, taken, info));
    EXPECT_EQ(info, (TQNWindowTextureInfo{2, 2, true, false, true}));
    EXPECT_EQ(taken.Width(), 2);
    EXPECT_EQ(taken.Pixel(0, 0), 0u); // index 0 transparent in the masked variant
    // 0x1E is the grey 30 of Button in System/DeusExUI.U, drawn opaque.
    EXPECT_EQ(taken.Pixel(1, 0), 0xFF1E1E1Eu);
    const TQNBitmap32* borrowed = nullptr;
    // Taking kept nothing in the cache, so this borrow decodes the texture anew and keeps the
    // result.
    ASSERT_TRUE(provider->TryGetTextureVariant(button, true, borrowed, info)); // decoded anew, then kept
    EXPECT_EQ(*borrowed, taken);
    TQNBitmap32 copied;
    // Now that the variant is cached, taking copies it, and the borrowed pointer stays valid and
    // unchanged.
    ASSERT_TRUE(provider->TryTakeTextureVariant(button, true, copied, info));
    EXPECT_EQ(copied, *borrowed);
    EXPECT_EQ(borrowed->Width(), 2); // the cached one stays

    // A failed take leaves the bitmap empty and the info at its default, whatever they held
    // before.
    EXPECT_FALSE(provider->TryTakeTextureVariant(QStringLiteral("Missing.Tex"), false, taken, info));
    EXPECT_TRUE(taken.IsEmpty());
    EXPECT_EQ(info, TQNWindowTextureInfo{});
    // The repeated take, the borrowed TryGetTexture of the same unmasked key and the blank
    // reference add no report: takes and borrows share the remembered failure.
    EXPECT_FALSE(provider->TryTakeTextureVariant(QStringLiteral("Missing.Tex"), false, taken, info));
    EXPECT_FALSE(provider->TryGetTexture(QStringLiteral("Missing.Tex"), borrowed, info));
    EXPECT_FALSE(provider->TryTakeTextureVariant(QStringLiteral("  "), false, taken, info));
    EXPECT_EQ(mDiagnostics, (std::vector<TDiagnostic>{{QStringLiteral("Texture"), QStringLiteral("Missing.Tex"),
                                                       QStringLiteral("Unreal package \"Missing\" was not found.")}}));
}

// A file found is remembered; a missing one is looked for again at the next request.
TEST_F(TextureProvider, PackageFilesFoundAreRememberedAndMissingOnesSoughtAgain)
{
    const auto provider = Provider();
    QString file;
    // This miss is not remembered, so the file written next is still found by the following call.
    EXPECT_FALSE(provider->TryFindPackageFile(QStringLiteral("Late"), file));
    Write(QStringLiteral("sYsTeM/late.UTX"), GreyTextures(QStringLiteral("Late"), {{QStringLiteral("Tex"), 7}}));
    ASSERT_TRUE(provider->TryFindPackageFile(QStringLiteral("Late"), file));
    EXPECT_TRUE(file.endsWith(QStringLiteral("/sYsTeM/late.UTX")));
    // Late.u in the root would win by search order, but the remembered System file keeps being
    // returned. LATE.u folds to the same name: the extension is dropped and case ignored.
    Write(QStringLiteral("Late.u"), GreyTextures(QStringLiteral("Late"), {{QStringLiteral("Tex"), 8}}));
    QString again;
    ASSERT_TRUE(provider->TryFindPackageFile(QStringLiteral("LATE.u"), again));
    EXPECT_EQ(again, file);
    // Grey 7 confirms the texture is read from the remembered file, not the later root one.
    EXPECT_EQ(GreyOf(*provider, QStringLiteral("Late.Tex")), 7);
}

TEST_F(TextureProvider, BareNamesSearchTheEditPackagesOrElseTheFallbackPackages)
{
    EXPECT_EQ(QN_FALLBACK_UI_PACKAGES,
              (QStringList{QStringLiteral("Extension"), QStringLiteral("DeusExUI"), QStringLiteral("DXFonts"),
                           QStringLiteral("Engine"), QStringLiteral("DeusEx")}));
    // Core has no file and Engine no Button: DeusExUI's wins.
    const auto configured = Provider({QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("DeusExUI")});
    EXPECT_EQ(GreyOf(*configured, QStringLiteral("Button")), 30);
    EXPECT_EQ(GreyOf(*configured, QStringLiteral("Texture'Button'")), 30);
    // Without EditPackages the fallback list, Extension first.
    const auto fallback = Provider();
    // Without EditPackages the fallback list is used in its order, so Extension's Button (10) wins
    // over DeusEx's (50).
    EXPECT_EQ(GreyOf(*fallback, QStringLiteral("Button")), 10);
    // Other lies only in Engine, the fourth fallback package, so the search goes past the earlier
    // ones to find it.
    EXPECT_EQ(GreyOf(*fallback, QStringLiteral("Other")), 20);
    EXPECT_EQ(GreyOf(*fallback, QStringLiteral("Nothing")), -1);
    // With EditPackages the fallback list is never tried.
    const auto engineOnly = Provider({QStringLiteral("Engine")});
    EXPECT_EQ(GreyOf(*engineOnly, QStringLiteral("Button")), -1);
    // Only the two misses report, and each message names whichever list was searched.
    EXPECT_EQ(mDiagnostics, (std::vector<TDiagnostic>{
                                {QStringLiteral("Texture"), QStringLiteral("Nothing"),
                                 QStringLiteral("Texture \"Nothing\" was not found in fallback UI packages.")},
                                {QStringLiteral("Texture"), QStringLiteral("Button"),
                                 QStringLiteral("Texture \"Button\" was not found in configured EditPackages.")},
                            }));

    // Names are trimmed, their extension dropped and empties skipped. A later name equal to an
    // earlier one apart from case is dropped, keeping the first spelling.
    const auto tidy = Provider({QStringLiteral(" DeusExUI.u "), QString(), QStringLiteral("deusexui"),
                                QStringLiteral("Engine"), QStringLiteral("  ")});
    EXPECT_EQ(tidy->EditPackageNames(), (QStringList{QStringLiteral("DeusExUI"), QStringLiteral("Engine")}));
}

TEST_F(TextureProvider, FrameRateIsClampedForThePreviews)
{
    // The rate is kept within 0 to 100. Negative values and NaN become 0, and 150 becomes 100.
    const std::pair<double, double> cases[] = {{150, 100}, {-1, 0}, {30, 30}, {NAN, 0}, {0, 0}};
    for (const auto& [rate, expected] : cases) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(Provider({}, rate)->AnimTexFrameRate(), expected);
    }
    std::unique_ptr<TQNProceduralTexturePreview> preview;
    TQNWindowTextureInfo info;
    QString error;
    // A rate of 60 gives previews frames of 1/60 second.
    ASSERT_TRUE(Provider({}, 60)->TryCreateProceduralPreview(QStringLiteral("Previews.Flame"), preview, info, error));
    EXPECT_DOUBLE_EQ(preview->FrameSeconds(), 1.0 / 60);
    ASSERT_TRUE(Provider({}, 0)->TryCreateProceduralPreview(QStringLiteral("Previews.Flame"), preview, info, error));
    EXPECT_DOUBLE_EQ(preview->FrameSeconds(), 1.0 / 30); // 0 leaves the preview its default
}

TEST_F(TextureProvider, FontsAreCachedAndFailuresReportedOnce)
{
    const auto provider = Provider({QStringLiteral("Previews")});
    const TQNGameFont* font = nullptr;
    // The Previews package written by the support code holds a font Big with two pages; page 0
    // names the texture Src.
    ASSERT_TRUE(provider->TryGetFont(QStringLiteral("Font'Previews.Big'"), font));
    EXPECT_EQ(font->PageCount(), 2);
    EXPECT_EQ(font->GetPage(0).TextureReference(), QStringLiteral("Texture'Previews.Src'"));
    const TQNGameFont* again = nullptr;
    // Letter case alone does not make a new key, so the cached font object is returned.
    ASSERT_TRUE(provider->TryGetFont(QStringLiteral("font'previews.big'"), again));
    EXPECT_EQ(again, font);
    const TQNGameFont* bare = nullptr;
    // The bare name searches the EditPackages (here Previews) and is cached under its own key, so
    // it is a separate object.
    ASSERT_TRUE(provider->TryGetFont(QStringLiteral("Big"), bare));
    EXPECT_NE(bare, font);
    // The page texture by the reference the font gives.
    const TQNBitmap32* page = nullptr;
    TQNWindowTextureInfo info;
    // The page's own reference loads through the texture path; Src is 16 pixels wide.
    EXPECT_TRUE(provider->TryGetTexture(font->GetPage(0).TextureReference(), page, info));
    EXPECT_EQ(info.Width, 16);

    // The second pass is served from remembered failures, so each of the four failures is reported
    // once. A failure also resets the font pointer to nullptr.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_FALSE(provider->TryGetFont(QStringLiteral("Font'Previews.Small'"), font));
        EXPECT_EQ(font, nullptr);
        EXPECT_FALSE(provider->TryGetFont(QStringLiteral("Font'Nope.Small'"), font));
        EXPECT_FALSE(provider->TryGetFont(QStringLiteral("Small"), font));
        EXPECT_FALSE(provider->TryGetFont(QStringLiteral("Fonts(1)"), font));
    }
    EXPECT_EQ(mDiagnostics,
              (std::vector<TDiagnostic>{
                  {QStringLiteral("Font"), QStringLiteral("Font'Previews.Small'"),
                   QStringLiteral("Font \"Small\" was not found in Previews.utx.")},
                  {QStringLiteral("Font"), QStringLiteral("Font'Nope.Small'"),
                   QStringLiteral("Unreal package \"Nope\" was not found.")},
                  {QStringLiteral("Font"), QStringLiteral("Small"),
                   QStringLiteral("Font \"Small\" was not found in configured EditPackages.")},
                  {QStringLiteral("Font"), QStringLiteral("Fonts(1)"), QStringLiteral("Invalid font reference.")},
              }));
}

TEST_F(TextureProvider, ProceduralPreviewsWithTheirDependencies)
{
    const auto provider = Provider();
    struct Case {
        const char* Reference;
        bool bCreated;
        QString Error;
        TQNWindowTextureInfo Info;
    };
    // Ordinary textures give false with an empty error, since they are not procedural. Broken.Far
    // succeeds because both of its sources resolve in Previews.
    const Case cases[] = {
        {"Texture'Previews.Flame'", true, QString(), {32, 16, false, false, false}},
        {"Previews.Ripples", true, QString(), {16, 16, false, false, false}},
        {"Previews.Puddle", true, QString(), {32, 32, false, false, false}},
        {"Previews.Frost", true, QString(), {16, 16, false, false, false}},
        {"Broken.Far", true, QString(), {16, 16, false, false, false}}, // dependencies in another package
        {"Previews.Src", false, QString(), {}},                         // an ordinary texture
        {"Broken.DryWet", false, QStringLiteral("WetTexture has no SourceTexture reference."), {}},
        {"Broken.Cold", false, QStringLiteral("IceTexture has no SourceTexture or GlassTexture reference."), {}},
        {"Broken.Lost", false, QStringLiteral("Unreal package \"Gone\" was not found."), {}},
        {"Previews[0]", false, QStringLiteral("Invalid texture reference."), {}},
        {"Missing.Flame", false, QStringLiteral("Unreal package \"Missing\" was not found."), {}},
        {"Previews.Nothing", false, QStringLiteral("Texture \"Nothing\" was not found in Previews.utx."), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reference);
        std::unique_ptr<TQNProceduralTexturePreview> preview;
        // The info and error start stale, so each case also checks that a failure resets info to
        // its default and that success clears the error.
        TQNWindowTextureInfo info{7, 7, true, true, true};
        QString error = QStringLiteral("stale");
        EXPECT_EQ(provider->TryCreateProceduralPreview(QString::fromLatin1(c.Reference), preview, info, error),
                  c.bCreated);
        EXPECT_EQ(preview != nullptr, c.bCreated);
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(info, c.Info);
    }
    // Preview failures go only to the error string, never to the diagnostic callback.
    EXPECT_TRUE(mDiagnostics.empty()); // previews report nothing

    // The wet preview is the factory's over the texture and its SourceTexture, both as read.
    const auto reader =
        std::make_unique<TQNUnrealPackageReader>(mRoot.filePath(QStringLiteral("textures/Previews.utx")));
    std::unique_ptr<TQNUnrealTextureSourceData> wet;
    std::unique_ptr<TQNUnrealTextureSourceData> src;
    QString error;
    ASSERT_TRUE(reader->TryLoadTextureSource(QStringLiteral("Puddle"), wet, error));
    ASSERT_TRUE(reader->TryLoadTextureSource(QStringLiteral("Src"), src, error));
    std::unique_ptr<TQNProceduralTexturePreview> expected;
    ASSERT_TRUE(TryCreateProceduralTexturePreview(wet.get(), src.get(), nullptr, 30.0, expected, error));
    std::unique_ptr<TQNProceduralTexturePreview> served;
    TQNWindowTextureInfo info;
    ASSERT_TRUE(provider->TryCreateProceduralPreview(QStringLiteral("Previews.Puddle"), served, info, error))
        << error.toStdString();
    // The provider must give the same pixels and palette as the factory gives on those inputs.
    EXPECT_EQ(served->Pixels(), expected->Pixels());
    EXPECT_EQ(served->Palette(), expected->Palette());
}

// A package named by its file (a map the package scan found, in a folder and with an extension
// no search looks at) is read from that file, before a searched package of the same name; a
// reference into another package, and every reference given without a file (as scripts write
// them), is searched for as always.
TEST_F(TextureProvider, PackageFileGivenIsReadForItsOwnPackageOnly)
{
    // Maps and Missions are not search folders, and .unr and .dxr are not searched extensions, so
    // these packages are reachable only through a file given with the reference.
    Write(QStringLiteral("Maps/DM-Test.unr"), QNTestPreviewPackage(64, QStringLiteral("DM-Test")));
    Write(QStringLiteral("Missions/Deps.dxr"), DependencyPackage(QStringLiteral("Deps")));
    // A.dxr holds grey 60, while the searched A.utx in the root holds grey 1.
    Write(QStringLiteral("Missions/A.dxr"), GreyTextures(QStringLiteral("A"), {{QStringLiteral("Tex"), 60}}));
    const QString map = mRoot.filePath(QStringLiteral("Maps/DM-Test.unr"));
    const QString deps = mRoot.filePath(QStringLiteral("Missions/Deps.dxr"));
    const QString a = mRoot.filePath(QStringLiteral("Missions/A.dxr"));
    const auto provider = Provider();
    const QString notFound = QStringLiteral("Unreal package \"DM-Test\" was not found.");

    struct Case {
        const char* Reference;
        QString PackageFile;
        int Blue; // of the second pixel (Src: 4 and Glass: 12 from the palette); -1: not loaded
        QString Error;
    };
    // The searched spellings first: their failures must not stand for the files' textures.
    const Case textures[] = {
        {"Texture'DM-Test.Src'", QString(), -1, notFound},
        {"Texture'DM-Test.Src'", map, 4, QString()},
        {"dm-test.GLASS", map, 12, QString()},
        {"Texture'Previews.Src'", map, 4, QString()}, // another package: searched
        {"Texture'DM-Test.Nothing'", map, -1, QStringLiteral("Texture \"Nothing\" was not found in DM-Test.unr.")},
        {"A.Tex", QString(), 1, QString()},
        {"A.Tex", a, 60, QString()},
    };
    // Each case clears the reports first, so it checks only what its own call said.
    for (const Case& c : textures) {
        SCOPED_TRACE(std::string(c.Reference) + " in " + c.PackageFile.toStdString());
        mDiagnostics.clear();
        TQNBitmap32 bitmap;
        TQNWindowTextureInfo info;
        const bool bLoaded =
            provider->TryTakeTextureVariant(QString::fromLatin1(c.Reference), false, bitmap, info, c.PackageFile);
        EXPECT_EQ(bLoaded ? int(bitmap.Pixel(1, 0) & 0xFF) : -1, c.Blue);
        if (c.Error.isEmpty())
            EXPECT_TRUE(mDiagnostics.empty());
        else
            EXPECT_EQ(mDiagnostics, (std::vector<TDiagnostic>{
                                        {QStringLiteral("Texture"), QString::fromLatin1(c.Reference), c.Error}}));
    }

    // Procedural previews (Blue 0: created): their sources in the map come from the map too.
    const Case previews[] = {
        {"Texture'DM-Test.Puddle'", QString(), -1, notFound},
        {"Texture'DM-Test.Puddle'", map, 0, QString()},
        {"Texture'DM-Test.Frost'", map, 0, QString()},
        {"Texture'Deps.Far'", deps, 0, QString()}, // its sources are in Previews
        {"Texture'Deps.Lost'", deps, -1, QStringLiteral("Unreal package \"Gone\" was not found.")},
    };
    for (const Case& c : previews) {
        SCOPED_TRACE(std::string(c.Reference) + " in " + c.PackageFile.toStdString());
        std::unique_ptr<TQNProceduralTexturePreview> preview;
        TQNWindowTextureInfo info;
        QString error;
        // Creation succeeds only where the case's Blue is 0, and the error string must match
        // exactly, including empty on success.
        EXPECT_EQ(
            provider->TryCreateProceduralPreview(QString::fromLatin1(c.Reference), preview, info, error, c.PackageFile),
            c.Blue == 0);
        EXPECT_EQ(error, c.Error);
    }

    // The file given is no search folder: a reference without it still misses the map.
    const TQNBitmap32* borrowed = nullptr;
    TQNWindowTextureInfo info;
    // Giving the file earlier did not register it: plain references to DM-Test still find no
    // texture and no package file.
    EXPECT_FALSE(provider->TryGetTexture(QStringLiteral("DM-Test.Glass"), borrowed, info));
    QString file;
    EXPECT_FALSE(provider->TryFindPackageFile(QStringLiteral("DM-Test"), file));
}
