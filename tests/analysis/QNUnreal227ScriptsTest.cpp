// Unreal 227 sources: modifier words that only 227 knows, and the native C++ of cpptext and
// structcpptext blocks, must not get in the way of types, navigation, completion or checks.

#include "GameTreeFixture.h"
#include "QNScriptCheckerTestSupport.h"
#include "QNSymbolResolver.h"
#include "QNAnnotatedText.h"
#include "QNTestStrings.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// In the manner of 227's Engine.Actor: modifiers before the types, C++ in the class and in
// a struct.
const char* const kActor227 = R"uc(class Actor extends Object
	native;

var noedsave norepnotify const Actor Owner;
var(Movement) noedsave norepnotify const vector Location;
var transient noedsave int MarkedCount;

struct native PointRegion
{
	var noedsave int ZoneNumber;

	structcpptext
	{
		FPointRegion() : ZoneNumber(0) {}
		const TCHAR* GetZoneName() const;
	}
};

native function Destroy();
function Touch(Actor Other);

cpptext
{
	const TCHAR* IPToStr() const;
	class AInventory* GetMarkedItem() const { return MarkedItem; }
	virtual UBOOL Tick(FLOAT DeltaTime, enum ELevelTick TickType);
	struct FLocal { INT X; };
	enum { MAX_MARKED = 8 };
	static const INT Flags = RF_Public | RF_Standalone;
}

defaultproperties
{
	MarkedCount=1
}
)uc";

// Fixture with a two-package game: Engine holds the Actor script above, and Game holds Mine, an
// empty subclass of Actor that Edit rewrites.
class Unreal227Scripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ini lists Engine and Game as edit packages, and the index learns them from the root
        // once the scripts are written.
        mTree.WriteIni(S("System/DeusEx.ini"), {S("EditPackages=Engine"), S("EditPackages=Game")});
        mTree.WriteScript(S("Engine"), S("Actor.uc"), S(kActor227));
        mFileName = mTree.WriteScript(S("Game"), S("Mine.uc"), S("class Mine extends Actor;\n"));
        mIndex.RememberEditPackageDirectoriesForRoot(mTree.Root());
    }

    // Indexes Mine with the line in a function body and gives the caret.
    TQNAnnotatedText Edit(const char* Line)
    {
        const TQNAnnotatedText caret =
            TQNAnnotatedText(S("class Mine extends Actor;\n\nfunction F()\n{\n    ") + S(Line) + S("\n}\n"));
        mIndex.AddOrUpdateFile(mFileName, caret.Lines.join(QLatin1Char('\n')));
        return caret;
    }

    TGameTreeFixture mTree;
    TQNProjectIndex mIndex;
    TQNSymbolResolver mResolver{&mIndex};
    QString mFileName;
};

TEST_F(Unreal227Scripts, VariablesKeepTheirTypesBehindTheModifiers)
{
    const TQNSymbol* owner = nullptr;
    ASSERT_TRUE(mIndex.FindSymbolInClassOrParents(S("Actor"), S("Owner"), owner));
    // Owner's declaration puts three modifiers before its type. Once the name is cleaned, Owner's
    // type is Actor.
    EXPECT_EQ(TQNProjectIndex::CleanTypeNameForCompatibility(owner->TypeName), S("Actor"));

    const TQNAnnotatedText call = Edit("Owner.|Destroy();");
    TQNResolveResult result;
    // Going to Destroy after "Owner." needs Owner's type, so the base type is Actor.
    ASSERT_TRUE(mResolver.FindDeclarationAt(mFileName, &call.Lines, call.Line(), call.Column(), result));
    EXPECT_EQ(result.BaseTypeName, S("Actor"));
    EXPECT_EQ(result.Symbol->Name, S("Destroy"));

    const TQNAnnotatedText member = Edit("X = Location.|X;");
    QString type;
    // Location is declared with a category and modifiers, and completion after "Location." still
    // targets vector.
    ASSERT_TRUE(mResolver.FindCompletionTargetType(mFileName, &member.Lines, member.Line(), member.Column(), type));
    EXPECT_EQ(type, S("vector"));

    const TQNAnnotatedText dot = Edit("Owner.|");
    TQNCompletionItemList items;
    // Completion after "Owner." lists the members of Actor, including Destroy and Owner itself.
    mResolver.CollectCompletionItems(mFileName, &dot.Lines, dot.Line(), dot.Column(), items);
    QStringList names;
    for (const auto& item : items)
        names << item->Name;
    EXPECT_TRUE(names.contains(S("Destroy"))) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(names.contains(S("Owner"))) << names.join(QLatin1Char(' ')).toStdString();
}

TEST_F(Unreal227Scripts, TheCheckerLeavesCppBlocksAlone)
{
    // A checker with no index; the whole Actor text, with its cpptext and structcpptext blocks,
    // gives no message.
    TQNScriptChecker checker(nullptr);
    EXPECT_EQ(CheckLines(checker, S(kActor227)), QStringList());
    // Each case has a name, a text and the expected messages; the "@1" and "@2" markers in a text
    // go with the matching prefixes of its messages.
    RunCheckCases(
        checker,
        {
            {"C++ declarations in cpptext", "cpptext\n{\n\tconst TCHAR* IPToStr() const;\n}\n", {}},
            {"C++ in structcpptext", "struct S { var int A; structcpptext { FS() {} const class X* Y; } };", {}},
            {"the script around is still checked",
             "cpptext { const X; }\n@1const C;",
             {"@1  Error: const declaration must contain '='"}},
            {"a word named so without a block is script",
             "cpptext = 1; @2const C;",
             {"@2  Error: const declaration must contain '='"}},
            {"an unclosed block", "cpptext @1{ const X;", {"@1  Error: Unclosed '{', expected '}'"}},
        });
}

} // namespace
