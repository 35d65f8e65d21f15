/*
 * Checks that TQNCppSymbolResolver finds the C++ declaration behind a caret in an edited source
 * file, drawing on a TQNCppProjectIndex that it loads lazily from the package's INC and Src
 * folders. The fixture writes a small Quarry package: a header with every declaration, and an
 * older on-disk copy of UnFoo.cpp that the editor's lines must override. Each test passes the
 * editor's lines with a 1-based line and column to FindDeclarationAt and compares the symbol's
 * owner, name and sometimes header line. The other tests cover re-indexing only on changed text,
 * inputs that find nothing, and very deep nesting.
 */
#include "GameTreeFixture.h"
#include "QNAnnotatedText.h"
#include "QNCppProjectIndex.h"
#include "QNCppSymbolResolver.h"
#include "QNSymbols.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

const char* const kEngineHeader = R"(typedef AActor ActorAlias;
class UObject
{
public:
	void Tick( FLOAT DeltaTime );
};
struct FVector
{
	FLOAT X, Y, Z;
};
class ULevel
{
public:
	INT Count;
};
class AActor : public UObject
{
public:
	INT Health;
	TArray<FVector> Points;
	ULevel* GetLevel();
	void Tick( FLOAT DeltaTime );
	void Foo( FLOAT A, INT B, const TCHAR* C, UBOOL D );
	void Foo( INT A, INT B, const TCHAR* C, UBOOL D );
	void Mask( INT Bits );
	void Mask( FLOAT Bits );
	void Unique( INT A );
};
class APawn : public AActor
{
public:
	INT PawnHealth;
	void Tick( FLOAT DeltaTime );
};
class AFoo : public APawn
{
public:
	void Tick( FLOAT DeltaTime );
};
)";

// The edited file; each "|" marks one position to resolve, in the order of kExpected.
const char* const kEditedSource = R"(void AFoo::Tick( FLOAT DeltaTime )
{
	Super::T|ick( DeltaTime );
	AActor* Actor = NULL;
	Actor->GetLevel|();
	Cast<APawn>(Other)->Pawn|Health;
	Points(0).|X;
	Fo|o( 1.0f, 2, "x", true );
	Fo|o( 1, 2, "x", true );
	Ma|sk( 0xFF );
	Ma|sk( 0.5 );
	Uniq|ue( 1, 2 );
	FVector A, B;
	B.|X;
	Heal|th = 0;
	ActorAlias* Alias = Actor;
	Alias->Heal|th++;
	Take( Q, R );
	R.|X;
	GetLevel()->Co|unt;
	|
}
)";

const char* const kExpected[] = {
    "APawn::Tick",
    "AActor::GetLevel",
    "APawn::PawnHealth",
    "FVector::X",
    "AActor::Foo line 23",
    "AActor::Foo line 24",
    "AActor::Mask line 25",
    "AActor::Mask line 26",
    "AActor::Unique",
    "FVector::X",
    "AActor::Health",
    "AActor::Health",
    "<none>",
    "ULevel::Count",
    "<none>",
};

QString Describe(const TQNSymbol* Symbol, bool bWithLine)
{
    if (!Symbol)
        return QStringLiteral("<none>");
    QString text = Symbol->OwnerClassName() + QStringLiteral("::") + Symbol->Name;
    if (bWithLine)
        text += QStringLiteral(" line ") + QString::number(Symbol->Line);
    return text;
}

class CppSymbolResolver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives Quarry a Classes folder beside the INC and Src folders written next; the header
        // under INC supplies every type the edited source uses.
        mTree.WriteFile(QStringLiteral("Quarry/Classes/Quarry.uc"), QStringLiteral("class Quarry;"));
        mTree.WriteFile(QStringLiteral("Quarry/INC/Engine.h"), QString::fromLatin1(kEngineHeader));
        // The version on disk is older than the editor's text, which replaces it.
        mSourcePath = mTree.WriteFile(QStringLiteral("Quarry/Src/UnFoo.cpp"),
                                      QStringLiteral("void AFoo::Stale( INT A )\n{\n}\n"));
    }

    TGameTreeFixture mTree;
    TQNCppProjectIndex mIndex;
    // mIndex is declared before mResolver, so the index already exists when the resolver is built
    // with its address.
    TQNCppSymbolResolver mResolver{&mIndex};
    QString mSourcePath;
};

} // namespace

TEST_F(CppSymbolResolver, CallsAndFieldsResolveToTheirDeclarations)
{
    const TQNAnnotatedText marked(QString::fromLatin1(kEditedSource));
    // The points come back in marker order, so positions[i] pairs with kExpected[i].
    const std::vector<TQNTextPoint> positions = marked.Points();
    ASSERT_EQ(positions.size(), std::size(kExpected));
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto [offset, line, column] = positions[i];
        SCOPED_TRACE(marked.Lines[line - 1].toStdString());
        TQNSymbol* symbol = nullptr;
        mResolver.FindDeclarationAt(mSourcePath, marked.Lines, line, column, symbol);
        const QString expected = QLatin1StringView(kExpected[i]);
        EXPECT_EQ(Describe(symbol, expected.contains(QStringLiteral(" line "))), expected);
    }
    // The header and the edited file, read from the package's Inc and Src on the first call.
    EXPECT_EQ(mIndex.FileCount(), 2u);
    TQNCppSymbol* stale = nullptr;
    // Stale is defined only in the disk copy, so not finding it shows that the editor's text took
    // that copy's place in the index.
    EXPECT_FALSE(mIndex.FindBestCallable(QStringLiteral("Stale"), QStringLiteral("AFoo"), -1, stale));
}

TEST_F(CppSymbolResolver, EditedTextIsReindexedOnlyWhenItChanges)
{
    // Extra is called but not yet defined anywhere, so the first lookup finds nothing.
    QStringList lines{QStringLiteral("void AFoo::Tick( FLOAT DeltaTime )"), QStringLiteral("{"),
                      QStringLiteral("\tExtra();"), QStringLiteral("}")};
    TQNSymbol* symbol = nullptr;
    EXPECT_FALSE(mResolver.FindDeclarationAt(mSourcePath, lines, 3, 3, symbol));

    lines.append(QStringLiteral("void AFoo::Extra()"));
    lines.append(QStringLiteral("{"));
    lines.append(QStringLiteral("}"));
    ASSERT_TRUE(mResolver.FindDeclarationAt(mSourcePath, lines, 3, 3, symbol));
    EXPECT_EQ(Describe(symbol, true), QStringLiteral("AFoo::Extra line 5"));

    // Without a change nothing is pushed: a text pushed behind the resolver's back stays.
    mIndex.AddOrUpdateFile(mSourcePath, QStringLiteral("void AFoo::Extra()\n{\n}\n"));
    ASSERT_TRUE(mResolver.FindDeclarationAt(mSourcePath, lines, 3, 3, symbol));
    EXPECT_EQ(Describe(symbol, true), QStringLiteral("AFoo::Extra line 1"));
    mResolver.ClearCache();
    ASSERT_TRUE(mResolver.FindDeclarationAt(mSourcePath, lines, 3, 3, symbol));
    EXPECT_EQ(Describe(symbol, true), QStringLiteral("AFoo::Extra line 5"));
}

TEST_F(CppSymbolResolver, FailuresAreNotFound)
{
    // A single line with a call that is never closed; column 7 is the "(" after f and column 12 is
    // g.
    const QStringList lines{QStringLiteral("void f() { g(; }")};
    TQNSymbol* symbol = nullptr;
    EXPECT_FALSE(mResolver.FindDeclarationAt(QStringLiteral("notes.txt"), lines, 1, 7, symbol));
    EXPECT_FALSE(mResolver.FindDeclarationAt(mSourcePath, {}, 1, 7, symbol));
    EXPECT_FALSE(mResolver.FindDeclarationAt(mSourcePath, lines, 1, 12, symbol)); // unclosed call
    EXPECT_FALSE(mResolver.FindDeclarationAt(mSourcePath, lines, 9, 1, symbol));
    TQNCppSymbolResolver without(nullptr);
    EXPECT_FALSE(without.FindDeclarationAt(mSourcePath, lines, 1, 7, symbol));
    // symbol began null and is still null after all five failures.
    EXPECT_EQ(symbol, nullptr);
}

TEST_F(CppSymbolResolver, DeepNestingEndsWithoutExhaustingTheStack)
{
    // Builds "GetLevel( GetLevel( ..." nested 5000 deep and closed by 5000 ")"; the result is not
    // checked, the test passes as long as the call returns.
    QString call = QStringLiteral("\tGetLevel");
    for (int i = 0; i < 5000; ++i)
        call += QStringLiteral("( GetLevel");
    call += QString(5000, QLatin1Char(')'));
    const QStringList lines{QStringLiteral("void AFoo::Tick( FLOAT DeltaTime )"), QStringLiteral("{"), call,
                            QStringLiteral("}")};
    TQNSymbol* symbol = nullptr;
    mResolver.FindDeclarationAt(mSourcePath, lines, 3, 3, symbol);
    SUCCEED();
}
