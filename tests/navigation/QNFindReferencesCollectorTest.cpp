// Find References over a small written game: which places are found for functions with
// overrides, static and state functions, variables, classes, textures and Deus Ex events, and
// that the search reads real file names, reports unreadable files and skips texts without the
// name without changing what is found.

#include "QNAnsiText.h"
#include "QNFindReferencesCollector.h"
#include "QNLexer.h"
#include "QNParser.h"
#include "QNReferenceScanner.h"
#include "QNSymbolResolver.h"
#include "ReferenceGame.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Find runs one identifier search over the index of the written game, with optional open
// documents, and collects warnings in mLog. It returns Describe's lines for the found items, which
// the tests compare with lists passed through Sorted.
class FindReferences : public ::testing::Test {
protected:
    QStringList Find(const TQNSymbolIdentity& Target, const QString& Identifier, TQNOpenDocumentTextList Documents = {})
    {
        EXPECT_TRUE(Target.IsValid());
        TQNFindReferencesCollector collector(&mGame.Index(), std::move(Documents), {},
                                             [this](const QString& Line) { mLog << Line; });
        // The found items stay in mItems, and some tests read their order, file names and hashes
        // there.
        collector.CollectIdentifierReferences(Target, Identifier, mItems);
        return TReferenceGame::Describe(mItems);
    }
    QStringList Sorted(QStringList Lines)
    {
        Lines.sort();
        return Lines;
    }
    // Builds the description of one place from a kind, the class whose script holds it and a
    // snippet; in every snippet here, | stands just before the matched name.
    QString P(const char* Kind, const char* Class, const char* Snippet)
    {
        return mGame.Place(Kind, QString::fromLatin1(Class), QString::fromLatin1(Snippet));
    }

    TReferenceGame mGame;
    TQNReferenceItemList mItems;
    QStringList mLog;
};

// Targets of every kind a search treats apart: functions with overrides, a variable, a class,
// a texture, an event-manager callback and a static function.
struct TTarget {
    const char* Class;
    TQNSymbolKind Kind;
    const char* Name;
};
// One target for each kind that a search handles separately. The prefilter test and the cache test
// run over all seven.
const TTarget kTargets[] = {
    {"Actor", uskFunction, "Tick"},   {"ScoutPawn", uskFunction, "Tick"},  {"Actor", uskVariable, "Health"},
    {"Pawn", uskClass, "Pawn"},       {"Pawn", uskTextureResource, "Foo"}, {"ScoutPawn", uskFunction, "OnAlarm"},
    {"Actor", uskFunction, "Helper"},
};

} // namespace

TEST_F(FindReferences, IdentityFromSymbol)
{
    const TQNSymbol* tick = mGame.Declaration(QStringLiteral("Pawn"), uskFunction, QStringLiteral("Tick"));
    ASSERT_TRUE(tick);
    const TQNSymbolIdentity identity = TQNSymbolIdentity::FromSymbol(tick);
    EXPECT_TRUE(identity.IsValid());
    // The identity stores the owner class and the source file lowercased, and keeps FileName as
    // written.
    EXPECT_EQ(identity.OwnerClassName, QStringLiteral("pawn"));
    EXPECT_EQ(identity.SourceFileName, mGame.ScriptPath(QStringLiteral("Pawn")).toLower());
    EXPECT_EQ(identity.FileName, mGame.ScriptPath(QStringLiteral("Pawn")));
    EXPECT_TRUE(identity.Matches(tick));
    TQNSymbol moved = *tick;
    // A copy one line lower no longer matches, so the line is part of the identity.
    moved.Line += 1;
    EXPECT_FALSE(identity.Matches(&moved));
    EXPECT_FALSE(identity.Matches(nullptr));
    const TQNSymbolIdentity empty = TQNSymbolIdentity::FromSymbol(nullptr);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.Kind, uskUnknown);
    EXPECT_EQ(empty.Line, 0);
}

TEST_F(FindReferences, FunctionWithOverridesInTwoPackages)
{
    // Starting from Actor's Tick, the search takes every override below it: Pawn's plain and state
    // Idle versions, ScoutPawn's and GuardPawn's. It also takes calls through Super, Global and a
    // member, a bare call and a bare reference, eleven places in all.
    const QStringList expected = Sorted({
        P("Declaration", "Actor", "function |Tick(float DeltaTime)"),
        P("Declaration", "Pawn", "function |Tick(float DeltaTime)\n{\n    // Tick"),
        P("Declaration", "Pawn", "    function |Tick(float DeltaTime)\n    {\n        Global"),
        P("Call", "Pawn", "Super.|Tick(DeltaTime);\n    Health = 1;"),
        P("Call", "Pawn", "Global.|Tick(DeltaTime);"),
        P("Declaration", "ScoutPawn", "function |Tick(float DeltaTime)"),
        P("Call", "ScoutPawn", "Super.|Tick(DeltaTime);"),
        P("Call", "ScoutPawn", "|Tick (DeltaTime);"),
        P("Reference", "ScoutPawn", "|Tick;"),
        P("Declaration", "GuardPawn", "function |Tick(float DeltaTime)"),
        P("Call", "GuardPawn", "P.|Tick(DeltaTime);"),
    });
    EXPECT_EQ(
        Find(mGame.Identity(QStringLiteral("Actor"), uskFunction, QStringLiteral("Tick")), QStringLiteral("Tick")),
        expected);
    // An empty log means every script was read.
    EXPECT_TRUE(mLog.isEmpty()) << mLog.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FindReferences, OverrideFindsItsAncestorsButNotItsSiblings)
{
    // From ScoutPawn: Pawn's and Actor's Tick are its family; GuardPawn's Tick overrides Pawn's
    // only, so its declaration is left out, but its call resolved to Pawn's Tick is in.
    const QStringList found =
        Find(mGame.Identity(QStringLiteral("ScoutPawn"), uskFunction, QStringLiteral("Tick")), QStringLiteral("Tick"));
    EXPECT_TRUE(found.contains(P("Declaration", "Actor", "function |Tick(float DeltaTime)")));
    EXPECT_TRUE(found.contains(P("Declaration", "Pawn", "function |Tick(float DeltaTime)\n{\n    // Tick")));
    EXPECT_TRUE(found.contains(P("Call", "GuardPawn", "P.|Tick(DeltaTime);")));
    EXPECT_FALSE(found.contains(P("Declaration", "GuardPawn", "function |Tick(float DeltaTime)")));
    // The family's declarations come first, in family order.
    ASSERT_GE(mItems.size(), 3u);
    // The declarations come in the order ScoutPawn, Pawn, Actor: the target's own first, then each
    // ancestor.
    EXPECT_EQ(QFileInfo(mItems[0].FileName).fileName(), QStringLiteral("ScoutPawn.uc"));
    EXPECT_EQ(QFileInfo(mItems[1].FileName).fileName(), QStringLiteral("Pawn.uc"));
    EXPECT_EQ(QFileInfo(mItems[2].FileName).fileName(), QStringLiteral("Actor.uc"));
}

TEST_F(FindReferences, StaticFunctionOnlyItselfStateFunctionWithWhatItOverrides)
{
    // Helper gives only its declaration and its calls, with no overrides.
    EXPECT_EQ(
        Find(mGame.Identity(QStringLiteral("Actor"), uskFunction, QStringLiteral("Helper")), QStringLiteral("Helper")),
        Sorted({P("Declaration", "Actor", "function int |Helper("), P("Call", "Pawn", "|Helper(Health);"),
                P("Call", "ScoutPawn", "|Helper(1);")}));
    // Pawn's Tick in state Idle overrides Pawn's and Actor's; ScoutPawn's and GuardPawn's Tick
    // override only those, so they and the calls that reach them are left out.
    EXPECT_EQ(Find(mGame.Identity(QStringLiteral("Pawn"), uskFunction, QStringLiteral("Tick"), QStringLiteral("Idle")),
                   QStringLiteral("Tick")),
              Sorted({
                  P("Declaration", "Pawn", "    function |Tick(float DeltaTime)\n    {\n        Global"),
                  P("Declaration", "Pawn", "function |Tick(float DeltaTime)\n{\n    // Tick"),
                  P("Declaration", "Actor", "function |Tick(float DeltaTime)"),
                  P("Call", "Pawn", "Super.|Tick(DeltaTime);\n    Health = 1;"),
                  P("Call", "Pawn", "Global.|Tick(DeltaTime);"),
                  P("Call", "ScoutPawn", "Super.|Tick(DeltaTime);"),
                  P("Call", "GuardPawn", "P.|Tick(DeltaTime);"),
              }));
}

TEST_F(FindReferences, VariableReadsAndWrites)
{
    // Assignments, compound assignments, and increments before or after the name count as writes.
    // An index, a comparison, a string concatenation and a call argument count as reads.
    EXPECT_EQ(
        Find(mGame.Identity(QStringLiteral("Actor"), uskVariable, QStringLiteral("Health")), QStringLiteral("Health")),
        Sorted({
            P("Declaration", "Actor", "var int |Health;"),
            P("Write", "Pawn", "|Health = 1;"),
            P("Write", "Pawn", "|Health += 2;"),
            P("Write", "Pawn", "|Health <<= 1;"),
            P("Write", "Pawn", "++|Health;"),
            P("Write", "Pawn", "|Health++;"),
            P("Read", "Pawn", "Counts[|Health]"),
            P("Read", "Pawn", "if (|Health == 1)"),
            P("Read", "Pawn", "\" $ |Health);"),
            P("Read", "Pawn", "Helper(|Health);"),
        }));
}

TEST_F(FindReferences, ClassTypeUsesAndDerivedClasses)
{
    // A class gives its declaration, its uses as a type, and derived classes through extends or
    // expands, including the package-qualified Engine.Pawn.
    EXPECT_EQ(Find(mGame.Identity(QStringLiteral("Pawn"), uskClass, QStringLiteral("Pawn")), QStringLiteral("Pawn")),
              Sorted({
                  P("Declaration", "Pawn", "class |Pawn extends"),
                  P("Type", "Pawn", "var |Pawn NextPawn;"),
                  P("Derived class", "ScoutPawn", "extends |Pawn;"),
                  P("Derived class", "GuardPawn", "expands Engine.|Pawn;"),
                  P("Type", "GuardPawn", "local |Pawn P;"),
              }));
}

TEST_F(FindReferences, TextureUsesOfItsOwnPackageOnly)
{
    // Foo of Engine is found through NAME=, TEXTURE=, a reference qualified with group or package,
    // and Skin=.
    EXPECT_EQ(
        Find(mGame.Identity(QStringLiteral("Pawn"), uskTextureResource, QStringLiteral("Foo")), QStringLiteral("Foo")),
        Sorted({
            P("Declaration", "Pawn", "NAME=|Foo"),
            P("Reference", "ScoutPawn", "TEXTURE=|Foo"),
            P("Reference", "ScoutPawn", "Texture'Engine.Skins.|Foo'"),
            P("Reference", "ScoutPawn", "Texture'Engine.|Foo'"),
            P("Reference", "ScoutPawn", "Skin=|Foo"),
        }));
    // Bar is declared in Engine and in ModB: a bare Texture'Bar' of ModA names neither for sure.
    EXPECT_EQ(
        Find(mGame.Identity(QStringLiteral("Pawn"), uskTextureResource, QStringLiteral("Bar")), QStringLiteral("Bar")),
        Sorted({P("Declaration", "Pawn", "NAME=|Bar"), P("Reference", "Pawn", "Skin=|Bar")}));
}

TEST_F(FindReferences, ResourceAtAPosition)
{
    const QString file = mGame.ScriptPath(QStringLiteral("ScoutPawn"));
    const auto resolve = [&](const QString& Line) {
        const QStringList lines{Line};
        const TQNSymbol* symbol = nullptr;
        // The column falls inside the name, not on its first character: for "Skin=Foo" index 5
        // gives column 7.
        const int column = int(Line.lastIndexOf(QStringLiteral("Foo"))) + 2;
        // The text is a one-line list, so the line is 1.
        return QNTryResolveResourceReferenceAt(&mGame.Index(), file, &lines, 1, column, symbol) ? symbol : nullptr;
    };
    const TQNSymbol* texture = resolve(QStringLiteral("Skin=Foo"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Kind, uskTextureResource);
    // AmbientSound= picks the sound resource of the same name.
    const TQNSymbol* sound = resolve(QStringLiteral("AmbientSound=Foo"));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->Kind, uskSoundResource);
    // Without a kind, the texture and the sound are two resources: no answer.
    EXPECT_FALSE(resolve(QStringLiteral("X = Foo;")));
    // An exec line and a Class'' literal name neither the texture nor the sound, so no symbol
    // comes back.
    EXPECT_FALSE(resolve(QStringLiteral("#exec OBJ LOAD FILE=Foo")));
    EXPECT_FALSE(resolve(QStringLiteral("C = Class'Foo';")));
}

TEST_F(FindReferences, EventManagerFlowAndCallbackRegistrations)
{
    TQNFindReferencesCollector collector(&mGame.Index(), {}, {});
    // A lowercase 'alarm' finds the 'Alarm' literals, so event names are compared without case.
    collector.CollectEventManagerFlowReferences(QStringLiteral("alarm"), mItems);
    EXPECT_EQ(TReferenceGame::Describe(mItems), Sorted({
                                                    P("Set callback", "ScoutPawn", "    AISetEventCallback('|Alarm'"),
                                                    P("Set callback", "GuardPawn", "AISetEventCallback('|Alarm'"),
                                                    P("Send event", "ScoutPawn", "AISendEvent('|Alarm', 1)"),
                                                    P("Send event", "GuardPawn", "AISendEvent('|Alarm', 2)"),
                                                    P("Event callback", "ScoutPawn", "function |OnAlarm("),
                                                    P("Event score callback", "ScoutPawn", "float |ScoreAlarm("),
                                                }));
    // Event items carry a source hash and their line text, just like identifier items.
    for (const TQNReferenceItem& item : mItems) {
        EXPECT_NE(item.SourceHash, 0u);
        EXPECT_FALSE(item.LineText.isEmpty());
    }

    // GuardPawn registers ScoutPawn's OnAlarm through a receiver: only the registration ties
    // its literal to the function.
    const QStringList found = Find(mGame.Identity(QStringLiteral("ScoutPawn"), uskFunction, QStringLiteral("OnAlarm")),
                                   QStringLiteral("OnAlarm"));
    EXPECT_TRUE(found.contains(P("Declaration", "ScoutPawn", "function |OnAlarm(")));
    EXPECT_TRUE(found.contains(P("Event callback", "GuardPawn", "'Alarm', '|OnAlarm'")))
        << found.join(QLatin1Char('\n')).toStdString();
    // A literal the scan already found is not listed again by its registration.
    const QString scoutLiteral = P("", "ScoutPawn", "'Alarm', '|OnAlarm'").section(QLatin1Char(' '), 1);
    EXPECT_EQ(found.filter(scoutLiteral).size(), 1) << found.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FindReferences, CommentsAndUnclosedLiteralsNeverMatch)
{
    const QStringList found =
        Find(mGame.Identity(QStringLiteral("Actor"), uskFunction, QStringLiteral("Tick")), QStringLiteral("Tick"));
    for (const QString& place : found)
        EXPECT_FALSE(place.contains(QStringLiteral("Bystander"))) << place.toStdString();
    EXPECT_FALSE(found.contains(P("Reference", "Pawn", "// |Tick in a comment")));
}

TEST_F(FindReferences, OpenDocumentTextUnderAnotherCaseSpellingIsScannedOnce)
{
    // The editor holds Pawn.uc under its path in other letters' case, with a call added.
    const QString path = mGame.ScriptPath(QStringLiteral("Pawn"));
    QString text;
    ASSERT_TRUE(QFile(path).open(QIODevice::ReadOnly));
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // The script is read as Latin-1, the same way the items' hashes are computed from files
        // further down.
        text = QString::fromLatin1(file.readAll());
    }
    // Adds a Tick(1) call right after the Helper line.
    text.replace(QStringLiteral("    Helper(Health);"), QStringLiteral("    Helper(Health);\n    Tick(1);"));
    // The same path, with the file name in capitals.
    const QString spelling = QFileInfo(path).absolutePath() + QStringLiteral("/PAWN.UC");
    const QStringList found = Find(mGame.Identity(QStringLiteral("Actor"), uskFunction, QStringLiteral("Tick")),
                                   QStringLiteral("Tick"), {{spelling, text}});
    const auto inPawn = std::count_if(mItems.cbegin(), mItems.cend(), [](const TQNReferenceItem& Item) {
        return QFileInfo(Item.FileName).fileName().compare(QStringLiteral("Pawn.uc"), Qt::CaseInsensitive) == 0;
    });
    // Pawn's four Tick places from the first search plus the added call give five. The document's
    // text stands in for the file instead of being scanned alongside it.
    EXPECT_EQ(inPawn, 5) << found.join(QLatin1Char('\n')).toStdString();
    const auto tickCall = std::find_if(mItems.cbegin(), mItems.cend(), [](const TQNReferenceItem& Item) {
        return Item.LineText.trimmed() == QStringLiteral("Tick(1);");
    });
    ASSERT_NE(tickCall, mItems.cend());
    EXPECT_EQ(tickCall->Kind, urkCall);
    // The call's hash comes from the document's lines, not from the file on disk.
    EXPECT_EQ(tickCall->SourceHash, QNReferenceSourceHashOfLines(QNSplitReferenceLines(text)));
}

TEST_F(FindReferences, ItemsNameRealFilesWithTheirLineAndHash)
{
    // The game's folders have capitals (Engine, ModA): a lower-cased key names no file here.
    Find(mGame.Identity(QStringLiteral("ScoutPawn"), uskFunction, QStringLiteral("Tick")), QStringLiteral("Tick"));
    ASSERT_FALSE(mItems.empty());
    for (const TQNReferenceItem& item : mItems) {
        SCOPED_TRACE(item.FileName.toStdString());
        // Each item names a file that exists, with the path spelled as on disk.
        EXPECT_TRUE(QFileInfo(item.FileName).isFile());
        EXPECT_FALSE(item.LineText.isEmpty());
        QFile file(item.FileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Each hash is the hash of the lines of that file as read from disk.
        EXPECT_EQ(item.SourceHash,
                  QNReferenceSourceHashOfLines(QNSplitReferenceLines(QString::fromLatin1(file.readAll()))));
    }
}

TEST_F(FindReferences, UnreadableScriptIsReportedAndSkipped)
{
    const QString locked =
        QFileInfo(mGame.ScriptPath(QStringLiteral("Pawn"))).absolutePath() + QStringLiteral("/Locked.uc");
    // Permissions do not stop the superuser, who cannot read this file either.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), locked));
    const QStringList found =
        Find(mGame.Identity(QStringLiteral("Actor"), uskFunction, QStringLiteral("Tick")), QStringLiteral("Tick"));
    // The same eleven places as the first search: the unreadable script adds nothing but one
    // warning line.
    EXPECT_EQ(found.size(), 11);
    ASSERT_EQ(mLog.size(), 1);
    EXPECT_TRUE(
        mLog[0].startsWith(QStringLiteral("Warning: Find References could not read ") + locked + QStringLiteral(": ")))
        << mLog[0].toStdString();
}

TEST_F(FindReferences, NothingWithoutTargetOrName)
{
    TQNFindReferencesCollector collector(&mGame.Index(), {}, {});
    // A leftover item is placed first; the search clears the list even when it finds nothing.
    mItems.push_back({});
    collector.CollectIdentifierReferences(TQNSymbolIdentity(), QStringLiteral("Tick"), mItems);
    EXPECT_TRUE(mItems.empty());
    collector.CollectIdentifierReferences(mGame.Identity(QStringLiteral("Actor"), uskFunction, QStringLiteral("Tick")),
                                          QString(), mItems);
    EXPECT_TRUE(mItems.empty());
    // Without an index the event search finds nothing.
    TQNFindReferencesCollector noIndex(nullptr, {}, {});
    noIndex.CollectEventManagerFlowReferences(QStringLiteral("Alarm"), mItems);
    EXPECT_TRUE(mItems.empty());
}

TEST_F(FindReferences, ClassChain)
{
    TQNFindReferencesCollector collector(&mGame.Index(), {}, {});
    // Class names are compared without case: "actor" matches Actor.
    EXPECT_TRUE(collector.ClassIsSameOrDescendantOf(QStringLiteral("ScoutPawn"), QStringLiteral("actor")));
    EXPECT_TRUE(collector.ClassIsSameOrDescendantOf(QStringLiteral("Pawn"), QStringLiteral("Pawn")));
    EXPECT_FALSE(collector.ClassIsSameOrDescendantOf(QStringLiteral("Actor"), QStringLiteral("Pawn")));
    EXPECT_FALSE(collector.ClassIsSameOrDescendantOf(QString(), QStringLiteral("Pawn")));
    // A cycle ends the walk.
    mGame.Index().AddOrUpdateFile(mGame.Root() + QStringLiteral("/Loop/Classes/LoopA.uc"),
                                  QStringLiteral("class LoopA extends LoopB;"));
    mGame.Index().AddOrUpdateFile(mGame.Root() + QStringLiteral("/Loop/Classes/LoopB.uc"),
                                  QStringLiteral("class LoopB extends LoopA;"));
    // LoopA and LoopB extend each other and never reach Actor. The walk returns false instead of
    // going round.
    EXPECT_FALSE(collector.ClassIsSameOrDescendantOf(QStringLiteral("LoopA"), QStringLiteral("Actor")));
}

TEST(FindReferencesPackage, PackageOfASourceFile)
{
    QString package;
    // A lowercase classes folder is accepted.
    EXPECT_TRUE(QNTryGetPackageNameFromSourceFile(QStringLiteral("/game/Engine/classes/Pawn.uc"), package));
    EXPECT_EQ(package, QStringLiteral("Engine"));
    EXPECT_FALSE(QNTryGetPackageNameFromSourceFile(QStringLiteral("/game/Engine/Src/Pawn.uc"), package));
    // When the search fails, the package output is cleared.
    EXPECT_TRUE(package.isEmpty());
    EXPECT_FALSE(QNTryGetPackageNameFromSourceFile(QStringLiteral("<compiler-builtins>"), package));
    EXPECT_FALSE(QNTryGetPackageNameFromSourceFile(QString(), package));
}

TEST_F(FindReferences, TextsWithoutTheNameAreSkippedWithoutChangingTheResults)
{
    // Most scripts of this tree never mention the names searched for.
    for (int i = 0; i < 24; ++i)
        mGame.Tree().WriteScript(
            QStringLiteral("ModB"), QStringLiteral("Filler%1.uc").arg(i),
            QStringLiteral("class Filler%1 extends Object;\n\nvar int Other;\n\nfunction Wait()\n{\n"
                           "    Other = %1;\n}\n")
                .arg(i));
    // Each target is searched twice, each time on a fresh index: once with the prefilter that
    // skips texts lacking the name, and once without it.
    for (const TTarget& target : kTargets) {
        SCOPED_TRACE(target.Name);
        TQNReferenceItemList fast;
        TQNReferenceItemList full;
        int fastScanned = 0;
        int fullScanned = 0;
        for (const bool bPrefilter : {true, false}) {
            mGame.ResetIndex();
            const TQNSymbolIdentity identity =
                mGame.Identity(QString::fromLatin1(target.Class), target.Kind, QString::fromLatin1(target.Name));
            TQNFindReferencesCollector collector(&mGame.Index(), {}, {});
            collector.SetPrefilterTexts(bPrefilter);
            collector.CollectIdentifierReferences(identity, QString::fromLatin1(target.Name), bPrefilter ? fast : full);
            (bPrefilter ? fastScanned : fullScanned) = collector.ScannedFileCount();
        }
        // With 24 fillers that never contain the names, the prefilter must scan fewer than a third
        // of the files the full search scans.
        EXPECT_LT(fastScanned, fullScanned / 3);
        EXPECT_FALSE(fast.empty());
        // Items are compared field by field in both directions, and the sizes must match as well.
        const auto contains = [](const TQNReferenceItemList& Items, const TQNReferenceItem& Wanted) {
            return std::any_of(Items.cbegin(), Items.cend(), [&](const TQNReferenceItem& Item) {
                return Item.Kind == Wanted.Kind && Item.FileName == Wanted.FileName && Item.Line == Wanted.Line &&
                       Item.Column == Wanted.Column && Item.LineText == Wanted.LineText &&
                       Item.SourceHash == Wanted.SourceHash;
            });
        };
        for (const TQNReferenceItem& item : fast)
            EXPECT_TRUE(contains(full, item))
                << "only with the prefilter: " << item.FileName.toStdString() << ':' << item.Line;
        for (const TQNReferenceItem& item : full)
            EXPECT_TRUE(contains(fast, item))
                << "only in the full scan: " << item.FileName.toStdString() << ':' << item.Line;
        EXPECT_EQ(fast.size(), full.size());
    }
}

namespace {

// Moves the modification time of a file or folder DaysAgo days into the past: files as old as
// a game's, whose reading a search may keep for the next one.
void SetAge(const QString& Path, int DaysAgo)
{
    // Moves the time back 24 × DaysAgo hours from now, on the clock the filesystem library uses
    // for file times.
    std::filesystem::last_write_time(std::filesystem::path(Path.toStdString()),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * DaysAgo));
}

// Every field of every item, in the order found.
QStringList DescribeInOrder(const TQNReferenceItemList& Items)
{
    QStringList lines;
    for (const TQNReferenceItem& item : Items)
        lines << QStringLiteral("%1 %2:%3:%4 %5 [%6]")
                     .arg(QNReferenceKindToText(item.Kind), item.FileName)
                     .arg(item.Line)
                     .arg(item.Column)
                     .arg(item.SourceHash)
                     .arg(item.LineText);
    return lines;
}

} // namespace

TEST_F(FindReferences, SearchesKeepingWhatTheyReadEqualAFullSearchWhateverChanged)
{
    for (int i = 0; i < 12; ++i)
        mGame.Tree().WriteScript(QStringLiteral("ModB"), QStringLiteral("Filler%1.uc").arg(i),
                                 QStringLiteral("class Filler%1 extends Object;\n\nvar int Other;\n").arg(i));
    // Every file and folder is made one day old.
    QDirIterator entries(mGame.Root(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext())
        SetAge(entries.next(), 1);

    // The cache outlives all the searches below. FileReadCount and FolderListCount count how many
    // times it read a script or listed a folder.
    TQNFindReferencesCache cache;
    TQNOpenDocumentTextList documents;
    // Each target searched with the cache kept from all searches before, and by a full search
    // (no cache, no prefilter) on the same index: the same items in the same order.
    const auto searchAll = [&](const char* Step) {
        SCOPED_TRACE(Step);
        for (const TTarget& target : kTargets) {
            SCOPED_TRACE(target.Name);
            TQNReferenceItemList kept;
            TQNReferenceItemList full;
            // The cached, prefiltered search runs first. Then the full search runs on a fresh
            // index without cache or prefilter, and DescribeInOrder compares order as well as
            // content.
            for (const bool bFull : {false, true}) {
                mGame.ResetIndex();
                const TQNSymbolIdentity identity =
                    mGame.Identity(QString::fromLatin1(target.Class), target.Kind, QString::fromLatin1(target.Name));
                // Both searches get the same documents, so both see the same unsaved edits.
                TQNFindReferencesCollector collector(&mGame.Index(), documents, {}, {}, bFull ? nullptr : &cache);
                collector.SetPrefilterTexts(!bFull);
                collector.CollectIdentifierReferences(identity, QString::fromLatin1(target.Name), bFull ? full : kept);
            }
            EXPECT_FALSE(kept.empty());
            EXPECT_EQ(DescribeInOrder(kept), DescribeInOrder(full));
        }
    };
    // Gives the number of script reads that one search added to the cache's counter.
    const auto readsOf = [&](const auto& Search) {
        const std::int64_t before = cache.FileReadCount();
        Search();
        return cache.FileReadCount() - before;
    };
    // Returns the path and the edited text; replace changes text in place and returns it.
    const auto edit = [&](const QString& ClassName, const QString& From, const QString& To) {
        const QString path = mGame.ScriptPath(ClassName);
        QString text;
        EXPECT_TRUE(TryReadAnsiTextFile(path, text));
        EXPECT_TRUE(text.contains(From));
        return std::make_pair(path, text.replace(From, To));
    };

    // The first pass reads every script once, whatever the number of targets. The second pass
    // reads none.
    EXPECT_EQ(readsOf([&] { searchAll("first"); }), 18) << "every script once";
    EXPECT_EQ(readsOf([&] { searchAll("nothing changed"); }), 0);

    // A script changed on disk, its time still long past (but another), is read again alone.
    const auto [scout, scoutText] = edit(QStringLiteral("ScoutPawn"), QStringLiteral("    Helper(1);"),
                                         QStringLiteral("    Helper(Health);\n    Tick(2);"));
    ASSERT_TRUE(TryWriteAnsiTextFile(scout, scoutText, TQNAnsiWriteMode::RejectLossy));
    // Three days old differs from the one day the cache saw, but is still long past.
    SetAge(scout, 3);
    EXPECT_EQ(readsOf([&] { searchAll("a script changed on disk"); }), 1);

    // Unsaved edits of an open document are what counts for its file.
    const auto [guard, guardText] =
        edit(QStringLiteral("GuardPawn"), QStringLiteral("function Tick(float DeltaTime)\n{"),
             QStringLiteral("function Tick(float DeltaTime)\n{\n    Tick(3);\n    Health = Helper(4);"));
    // An open document with unsaved text needs no disk read.
    documents = {{guard, guardText}};
    EXPECT_EQ(readsOf([&] { searchAll("an unsaved edit"); }), 0);
    // The document changes again, and the cached results must still match a full search.
    documents = {{guard, QString(guardText).replace(QStringLiteral("Tick(3);"), QStringLiteral("Foo = 3;"))}};
    searchAll("the document edited again");
    // With the document closed, the file on disk counts again, and it is unchanged there.
    documents.clear();
    searchAll("the document closed");

    // A script put into a package folder is found once the folder's time moved. A local of the
    // name hides the variable in its function, also when the script is searched again.
    const QString newcomer = mGame.Tree().WriteScript(
        QStringLiteral("ModA"), QStringLiteral("Newcomer.uc"),
        QStringLiteral("class Newcomer extends ScoutPawn;\n\nfunction Tick(float DeltaTime)\n{\n"
                       "    Super.Tick(DeltaTime);\n    Health = Helper(Health);\n}\n\n"
                       "function Rest()\n{\n    local int Health;\n\n    Health = Helper(2);\n}\n"));
    // The new file and its folder are set to two days old, so the folder's changed time is what
    // reveals the new script.
    SetAge(newcomer, 2);
    SetAge(QFileInfo(newcomer).absolutePath(), 2);
    const std::int64_t listed = cache.FolderListCount();
    EXPECT_EQ(readsOf([&] { searchAll("a script added"); }), 1);
    // Only the changed folder is listed again, and only the new script is read.
    EXPECT_EQ(cache.FolderListCount(), listed + 1);
    EXPECT_EQ(readsOf([&] { searchAll("the added script searched again"); }), 0);
}

TEST(FindReferencesPrefilter, NoScriptByteBeyondAsciiLowersToAnAsciiCharacter)
{
    // What lets a search look for an ASCII name in a script's bytes, case ignored, instead of
    // in its decoded text: every other byte decodes to a character whose lower case (as names
    // are compared) lies beyond ASCII too.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        // Each byte from 0x80 up is decoded on its own.
        const char raw = char(byte);
        const QString decoded = DecodeAnsi(QByteArrayView(&raw, 1));
        ASSERT_EQ(decoded.size(), 1);
        // The normalized form of a name is what comparisons use, so no such byte can look like
        // part of an ASCII name.
        EXPECT_GE(TQNLexer::NormalizeIdentifier(decoded).at(0).unicode(), 0x80) << "byte " << byte;
    }
}

TEST(FindReferencesPrefilter, ParseOfATextAndOfItsLinesDeclareTheSameLocals)
{
    // What lets a search tell the resolver from the index's parse of a script's text that the
    // resolver's parse of the script's lines declares no local of a name: line ends of CR LF
    // or LF and trailing line ends change no local or parameter.
    const char* const kBody =
        "class Some extends Actor;\n\nfunction Tick(float DeltaTime, optional int Count)\n{\n"
        "    local int Health, Other; // a comment\n    local string S;\n\n"
        "    S = \"unclosed\n    Health = 1; /* a comment\n over lines */\n}\n\n"
        "state Idle\n{\n    function Touch(Actor Other)\n    {\n        local vector V;\n    }\n}\n";
    const struct {
        const char* Ending;
        const char* Tail;
    } texts[] = {{"\n", ""}, {"\n", "\n\n"}, {"\r\n", ""}, {"\r\n", "\r\n\r\n"}, {"\r\n", "\n"}};
    const auto locals = [](const TQNParsedFile* File) {
        QStringList found;
        for (const auto& symbol : File->Symbols)
            if (symbol->Kind == uskLocalVariable || symbol->Kind == uskParameter)
                found << QStringLiteral("%1 %2 %3:%4 in %5")
                             .arg(QNSymbolKindToString(symbol->Kind), symbol->Name)
                             .arg(symbol->Line)
                             .arg(symbol->Column)
                             .arg(symbol->NormalizedOwnerFunctionName());
        return found;
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.Ending);
        // For "\r\n", every LF becomes CR LF, the last one is chopped off, and then the tail is
        // appended.
        const QString source = QString::fromLatin1(kBody)
                                   .replace(QLatin1Char('\n'), QLatin1String(text.Ending))
                                   .chopped(qsizetype(std::strlen(text.Ending))) +
                               QLatin1String(text.Tail);
        // The whole text is parsed once, as the index does.
        const std::unique_ptr<TQNParsedFile> parsed = TQNParser().ParseText(QStringLiteral("Some.uc"), source);
        // A resolver without an index parses the script from its split lines.
        TQNSymbolResolver resolver(nullptr);
        const QStringList lines = QNSplitReferenceLines(source);
        const TQNParsedFile* live = nullptr;
        ASSERT_TRUE(resolver.GetLiveParsedFile(QStringLiteral("Some.uc"), &lines, live));
        // DeltaTime, Count, Health, Other, S, Touch's Other and V make seven.
        EXPECT_EQ(locals(parsed.get()).size(), 7);
        EXPECT_EQ(locals(parsed.get()), locals(live));
    }
}
