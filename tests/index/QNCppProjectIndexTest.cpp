/*
 * Tests the C++ side index that links script natives to engine C++ code. Before each test, a
 * header text and a source text are pushed under temp paths. The tests cover native index and
 * exec-name lookup, and overload choice by owner chain, parameter count and argument types. They
 * also cover fields, parent classes and typedef aliases, and the replacement or removal of a
 * file's records. Further tests check line-to-function and line-to-class lookup, and finding Inc
 * and Src folders next to a Classes folder. WhereCpp turns a found symbol into one comparable
 * string.
 */
#include "GameTreeFixture.h"
#include "QNCppProjectIndex.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Engine-style C++ with a three-level class chain, natives, overloads, fields and aliases.
const char* const kEngineHeader = R"(typedef AActor ActorAlias;
typedef APawn APawn;
class UObject
{
public:
	INT ObjectFlags;
	void Tick( FLOAT DeltaTime );
	void Describe( FOutputDevice& Out );
};
class AActor : public UObject
{
public:
	INT Health;
	void execSpawn( FFrame& Stack, RESULT_DECL );
	void Tick( FLOAT DeltaTime );
	void SetLocation( INT X, FVector WhereCpp );
	void SetLocation( FLOAT X, FVector WhereCpp );
	void Hit( AActor* Other );
	void Hit( UObject* Other );
	void Pair( INT A );
	void Pair( FLOAT A );
};
class APawn : public AActor
{
public:
	FLOAT Speed;
};
INT GActorCount;
void appFree( void* Block );
)";

const char* const kEngineSource = R"(void AActor::execSpawn( FFrame& Stack, RESULT_DECL )
{
	P_FINISH;
}
IMPLEMENT_FUNCTION( AActor, 512, execSpawn );
void appFree( void* Block )
{
}
)";

// SetUp pushes the text directly, so this path serves as the file's key in the index.
QString HeaderPath()
{
    return QDir::temp().filePath(QStringLiteral("QNCppIndexTest/Inc/Engine.h"));
}

QString SourcePath()
{
    return QDir::temp().filePath(QStringLiteral("QNCppIndexTest/Src/UnActor.cpp"));
}

QString WhereCpp(const TQNCppSymbol* Symbol)
{
    if (!Symbol)
        return QStringLiteral("<none>");
    return Symbol->OwnerName + QStringLiteral("::") + Symbol->Name + QLatin1Char('/') +
           QString::number(Symbol->ParameterCount) + (Symbol->bIsDefinition ? QStringLiteral(" def") : QString()) +
           QStringLiteral(" line ") + QString::number(Symbol->Line);
}

class CppProjectIndex : public ::testing::Test {
protected:
    void SetUp() override
    {
        mIndex.AddOrUpdateFile(HeaderPath(), QString::fromLatin1(kEngineHeader));
        mIndex.AddOrUpdateFile(SourcePath(), QString::fromLatin1(kEngineSource));
    }

    // A count of -1 accepts any parameter count, and empty Types means no type preference. A miss
    // or a tie leaves the result null.
    TQNCppSymbol* Callable(const char* Name, const char* Owner, int Count, const QStringList& Types = {})
    {
        TQNCppSymbol* symbol = nullptr;
        mIndex.FindBestCallableTyped(QLatin1StringView(Name), QLatin1StringView(Owner), Count, Types, symbol);
        return symbol;
    }

    TQNCppProjectIndex mIndex;
};

} // namespace

TEST_F(CppProjectIndex, NativeIndexAndExecNameLeadToTheDefinitionInTheSource)
{
    TQNCppSymbol* symbol = nullptr;
    // The class is named without its C++ prefix here ("Actor" for AActor); a later test shows the
    // prefixed name works as well.
    ASSERT_TRUE(mIndex.FindExecImplementationByNativeIndex(512, QStringLiteral("Actor"), symbol));
    EXPECT_EQ(WhereCpp(symbol), QStringLiteral("AActor::execSpawn/2 def line 1"));
    EXPECT_EQ(symbol->SourceFileName, SourcePath());

    ASSERT_TRUE(mIndex.FindExecImplementation(QStringLiteral("Spawn"), QStringLiteral("Actor"), symbol));
    EXPECT_EQ(WhereCpp(symbol), QStringLiteral("AActor::execSpawn/2 def line 1"));

    // An unused index, a negative index and an unknown class all fail, and the last failure leaves
    // symbol null.
    EXPECT_FALSE(mIndex.FindExecImplementationByNativeIndex(513, QStringLiteral("Actor"), symbol));
    EXPECT_FALSE(mIndex.FindExecImplementationByNativeIndex(-1, QStringLiteral("Actor"), symbol));
    EXPECT_FALSE(mIndex.FindExecImplementationByNativeIndex(512, QStringLiteral("Pawnless"), symbol));
    EXPECT_EQ(symbol, nullptr);
}

TEST_F(CppProjectIndex, OwnerScoresFollowTheClassChain)
{
    // APawn has no Tick: AActor's (899) beats UObject's (898).
    EXPECT_EQ(WhereCpp(Callable("Tick", "APawn", 1)), QStringLiteral("AActor::Tick/1 line 15"));
    // A count of -1 accepts Describe's single parameter.
    EXPECT_EQ(WhereCpp(Callable("Describe", "APawn", -1)), QStringLiteral("UObject::Describe/1 line 8"));
    // Through a typedef of the owner.
    EXPECT_EQ(WhereCpp(Callable("Tick", "ActorAlias", 1)), QStringLiteral("AActor::Tick/1 line 15"));
    // A count that no declaration has.
    EXPECT_EQ(Callable("Tick", "APawn", 3), nullptr);
    // No owner wanted: methods never count, free functions do.
    EXPECT_EQ(Callable("Tick", "", -1), nullptr);
    EXPECT_EQ(WhereCpp(Callable("appFree", "", 1)), QStringLiteral("::appFree/1 def line 6"));
    // An unrelated owner falls back to free functions only.
    EXPECT_EQ(WhereCpp(Callable("appFree", "FFoo", 1)), QStringLiteral("::appFree/1 def line 6"));
    EXPECT_EQ(Callable("Tick", "FFoo", 1), nullptr);
}

TEST_F(CppProjectIndex, ArgumentTypesChooseTheOverload)
{
    const struct {
        const char* Name;
        QStringList Types;
        const char* Expected;
    } cases[] = {
        {"SetLocation", {"INT", "FVector"}, "AActor::SetLocation/2 line 16"},
        {"SetLocation", {"FLOAT", "FVector"}, "AActor::SetLocation/2 line 17"},
        // Without types the two overloads tie.
        {"SetLocation", {}, "<none>"},
        {"SetLocation", {"", ""}, "<none>"},
        // APawn derives from AActor at distance 1 (24) and from UObject at 2 (23).
        {"Hit", {"APawn"}, "AActor::Hit/1 line 18"},
        {"Hit", {"UObject"}, "AActor::Hit/1 line 19"},
        {"Pair", {"INT"}, "AActor::Pair/1 line 20"},
        {"Pair", {"FLOAT"}, "AActor::Pair/1 line 21"},
    };
    // Every case looks from AActor with any count, so only the argument types choose among the
    // overloads.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name + (QLatin1Char(' ') + c.Types.join(QLatin1Char(','))).toStdString());
        EXPECT_EQ(WhereCpp(Callable(c.Name, "AActor", -1, c.Types)), QLatin1StringView(c.Expected));
    }
}

TEST_F(CppProjectIndex, FieldsParentsAndAliases)
{
    TQNCppSymbol* symbol = nullptr;
    // Fields are found through the owner's parents: Health on APawn comes from AActor.
    ASSERT_TRUE(mIndex.FindField(QStringLiteral("Health"), QStringLiteral("APawn"), symbol));
    EXPECT_EQ(WhereCpp(symbol), QStringLiteral("AActor::Health/-1 line 13"));
    // An empty owner searches only fields outside any class, so Health is not found while the
    // global GActorCount is.
    EXPECT_FALSE(mIndex.FindField(QStringLiteral("Health"), QString(), symbol));
    ASSERT_TRUE(mIndex.FindField(QStringLiteral("GActorCount"), QString(), symbol));
    EXPECT_TRUE(symbol->OwnerName.isEmpty());

    QString parent;
    // Parent names come back lowercase with their prefix, and the child may be named without its
    // prefix, as "Pawn" shows.
    ASSERT_TRUE(mIndex.GetParentClassName(QStringLiteral("AActor"), parent));
    EXPECT_EQ(parent, QStringLiteral("uobject"));
    ASSERT_TRUE(mIndex.GetParentClassName(QStringLiteral("Pawn"), parent));
    EXPECT_EQ(parent, QStringLiteral("aactor"));
    // A root class has no parent.
    EXPECT_FALSE(mIndex.GetParentClassName(QStringLiteral("UObject"), parent));
    EXPECT_TRUE(mIndex.ClassNameExists(QStringLiteral("Actor")));
    // Typedef aliases count as existing class names.
    EXPECT_TRUE(mIndex.ClassNameExists(QStringLiteral("ActorAlias")));
    EXPECT_FALSE(mIndex.ClassNameExists(QStringLiteral("FFoo")));

    // A file added after lookups brings its classes into the parent table.
    mIndex.AddOrUpdateFile(QDir::temp().filePath(QStringLiteral("QNCppIndexTest/Inc/Guard.h")),
                           QStringLiteral("class AGuard : public APawn { INT Alertness; };"));
    // AGuard is added after earlier lookups, yet its parent and inherited fields are visible at
    // once.
    ASSERT_TRUE(mIndex.GetParentClassName(QStringLiteral("Guard"), parent));
    EXPECT_EQ(parent, QStringLiteral("apawn"));
    ASSERT_TRUE(mIndex.FindField(QStringLiteral("Health"), QStringLiteral("AGuard"), symbol));
    EXPECT_EQ(symbol->OwnerName, QStringLiteral("AActor"));
}

TEST_F(CppProjectIndex, ConflictingAliasesAndCyclicParentsStopCleanly)
{
    // A second file maps the alias elsewhere: it no longer names AActor.
    mIndex.AddOrUpdateFile(QDir::temp().filePath(QStringLiteral("QNCppIndexTest/Inc/Other.h")),
                           QStringLiteral("typedef UObject ActorAlias;\nclass ALoopA : public ALoopB {};\n"
                                          "class ALoopB : public ALoopA { void Spin(); };\n"));
    // ActorAlias now has two typedefs with different targets, so it no longer resolves as an
    // owner.
    EXPECT_EQ(Callable("Tick", "ActorAlias", 1), nullptr);
    // A cycle of parents never hangs: an owner outside the cycle is never an ancestor.
    EXPECT_EQ(Callable("Tick", "ALoopA", 1), nullptr);
    // Inside the cycle, a lookup from ALoopA still reaches ALoopB's Spin.
    EXPECT_EQ(WhereCpp(Callable("Spin", "ALoopA", 0)), QStringLiteral("ALoopB::Spin/0 line 3"));
}

TEST_F(CppProjectIndex, PushedTextReplacesEveryRecordOfTheFile)
{
    mIndex.AddOrUpdateFile(SourcePath(),
                           QStringLiteral("\n\nvoid AActor::execJump( FFrame& Stack, RESULT_DECL )\n{\n}\n"
                                          "IMPLEMENT_FUNCTION( AActor, 600, execJump );\n"));
    TQNCppSymbol* symbol = nullptr;
    // Index 512 existed only in the old source text.
    EXPECT_FALSE(mIndex.FindExecImplementationByNativeIndex(512, QStringLiteral("Actor"), symbol));
    // The header's declaration is all that is left of execSpawn.
    ASSERT_TRUE(mIndex.FindExecImplementation(QStringLiteral("Spawn"), QStringLiteral("Actor"), symbol));
    EXPECT_FALSE(symbol->bIsDefinition);
    ASSERT_TRUE(mIndex.FindExecImplementationByNativeIndex(600, QStringLiteral("AActor"), symbol));
    EXPECT_EQ(WhereCpp(symbol), QStringLiteral("AActor::execJump/2 def line 3"));
    // There are still two files, because the update replaced the source instead of adding one.
    EXPECT_EQ(mIndex.FileCount(), 2u);
}

TEST_F(CppProjectIndex, ARemovedFileTakesEveryRecordAlong)
{
    QString parent;
    ASSERT_TRUE(mIndex.GetParentClassName(QStringLiteral("APawn"), parent));
    // Paths match case-insensitively, for lookup and removal alike.
    ASSERT_TRUE(mIndex.ContainsFile(SourcePath().toUpper()));
    mIndex.RemoveFile(SourcePath().toUpper());
    mIndex.RemoveFile(HeaderPath());
    EXPECT_FALSE(mIndex.ContainsFile(SourcePath()));
    EXPECT_FALSE(mIndex.ContainsFile(HeaderPath()));
    EXPECT_EQ(mIndex.FileCount(), 0u);
    TQNCppSymbol* symbol = nullptr;
    // Records from both files are gone, including the native index and the parent table entries.
    EXPECT_FALSE(mIndex.FindExecImplementationByNativeIndex(512, QStringLiteral("Actor"), symbol));
    EXPECT_FALSE(mIndex.FindExecImplementation(QStringLiteral("Spawn"), QStringLiteral("Actor"), symbol));
    EXPECT_FALSE(mIndex.GetParentClassName(QStringLiteral("APawn"), parent));
    mIndex.RemoveFile(SourcePath()); // no longer there: nothing happens
}

TEST_F(CppProjectIndex, EnclosingFunctionAndClassByLine)
{
    TQNCppSymbol* symbol = nullptr;
    ASSERT_TRUE(mIndex.FindFunctionContaining(SourcePath(), 3, symbol));
    EXPECT_EQ(symbol->Name, QStringLiteral("execSpawn"));
    EXPECT_FALSE(mIndex.FindFunctionContaining(SourcePath(), 5, symbol));
    QString className;
    ASSERT_TRUE(mIndex.FindClassAtLine(HeaderPath(), 14, className));
    EXPECT_EQ(className, QStringLiteral("AActor"));
    EXPECT_FALSE(mIndex.FindClassAtLine(HeaderPath(), 37, className));
    EXPECT_FALSE(mIndex.FindClassAtLine(QStringLiteral("nowhere.h"), 1, className));
}

TEST(CppProjectIndexFolders, PackageFoldersAreFoundInAnyCaseAndListedOnce)
{
    TGameTreeFixture tree;
    const QString classes = tree.WriteFile(QStringLiteral("Engine/Classes/Actor.uc"), QStringLiteral("class Actor;"));
    const QString header =
        tree.WriteFile(QStringLiteral("Engine/inc/Engine.H"),
                       QStringLiteral("class AActor { void execFoo( FFrame& Stack, RESULT_DECL ); };"));
    tree.WriteFile(QStringLiteral("Engine/SRC/UnActor.cpp"),
                   QStringLiteral("void AActor::execFoo( FFrame& Stack, RESULT_DECL ) {}\n"));
    tree.WriteFile(QStringLiteral("Engine/SRC/Notes.txt"), QStringLiteral("void AActor::execBar() {}"));
    const QString classesFolder = QFileInfo(classes).path();

    TQNCppProjectIndex index;
    // From Engine/Classes, the index finds the sibling inc and SRC folders whatever their case. It
    // adds only the C++ header and source, leaving out Notes.txt, so it holds two files.
    index.AddPackageDirectoriesForClassesDirectory(classesFolder + QLatin1Char('/'), false);
    EXPECT_EQ(index.FileCount(), 2u);
    TQNCppSymbol* symbol = nullptr;
    ASSERT_TRUE(index.FindExecImplementation(QStringLiteral("Foo"), QStringLiteral("Actor"), symbol));
    EXPECT_TRUE(symbol->bIsDefinition);

    // A new file on disk is not seen until the index is cleared: each folder is listed once.
    tree.WriteFile(QStringLiteral("Engine/SRC/UnBar.cpp"),
                   QStringLiteral("void AActor::execBar( FFrame& Stack, RESULT_DECL ) {}"));
    // Each folder is listed only once per index. So neither this call, made without the trailing
    // slash, nor the header's related folders pick up UnBar.cpp.
    index.AddPackageDirectoriesForClassesDirectory(classesFolder, false);
    index.AddRelatedSourceDirectoriesForFile(header, false);
    EXPECT_FALSE(index.FindExecImplementation(QStringLiteral("Bar"), QStringLiteral("Actor"), symbol));
    index.Clear();
    EXPECT_EQ(index.FileCount(), 0u);
    // After Clear, the folders can be listed again. The header's location leads to the same
    // package, which now holds three files.
    index.AddRelatedSourceDirectoriesForFile(header, false);
    EXPECT_EQ(index.FileCount(), 3u);
    EXPECT_TRUE(index.FindExecImplementation(QStringLiteral("Bar"), QStringLiteral("Actor"), symbol));

    // A Classes folder named in another case than on disk.
    TQNCppProjectIndex anyCase;
    // The Classes path may also differ in case from the folder on disk.
    anyCase.AddPackageDirectoriesForClassesDirectory(tree.Root() + QStringLiteral("/ENGINE/classes"), false);
    EXPECT_EQ(anyCase.FileCount(), 3u);

    // Not a Classes folder, or a missing one: nothing.
    TQNCppProjectIndex other;
    // None of these adds a file: a folder not named Classes, a missing Classes folder, an empty
    // path, or a non-C++ file.
    other.AddPackageDirectoriesForClassesDirectory(tree.Root() + QStringLiteral("/Engine/Src"), false);
    other.AddPackageDirectoriesForClassesDirectory(tree.Root() + QStringLiteral("/Missing/Classes"), false);
    other.AddSourceDirectory(QString(), false);
    other.AddOrUpdateFile(QStringLiteral("readme.txt"), QStringLiteral("void f() {}"));
    EXPECT_EQ(other.FileCount(), 0u);
}
