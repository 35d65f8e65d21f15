/*
 * Tests the static helpers of TQNDefaultPropertiesInsight, which help edit UnrealScript
 * defaultproperties blocks. The helpers clean declared type names, find the property assignment
 * left of a caret, and decide which completion context applies. They also build completion items,
 * name the property or enum tag under the caret, and resolve Default.X references in code. The
 * helpers that need no parse work on raw strings. The rest read the parsed Trooper script, which
 * Edit pushes into a TQNProjectIndex over the standard game tree after putting one line in the
 * block. Lines and columns are 1-based throughout.
 */
#include "GameTreeFixture.h"
#include "QNDefaultPropertiesInsight.h"
#include "QNProjectIndex.h"
#include "QNResolverScanner.h"
#include "QNAnnotatedText.h"
#include "QNTestStrings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using TInsight = TQNDefaultPropertiesInsight;

// The edited script; "@" is the block line each test fills in.
const char* const kTrooperScript = R"(class Trooper extends Pawn;

struct LoopA extends LoopB
{
    var int InA;
};

struct LoopB extends LoopA
{
    var int InB;
    const Fixed = 1;
};

var() globalconfig bool bFlag;
var LoopA Loop;
var string Label;

function Tick(float DeltaTime)
{
    X = Default.Health + Other.Default.Health + class'Pawn'.Default.Health + Default.Tick;
}

defaultproperties
{
    @
    Health=10
}
)";

// Each test gets a fresh standard game with Trooper.uc in package Game; Edit must be called before
// File() is used, since the parsed file comes from the text it pushes.
class DefaultPropertiesInsight : public ::testing::Test {
protected:
    void SetUp() override
    {
        mTree.WriteStandardGame();
        mFileName = mTree.WriteScript(S("Game"), S("Trooper.uc"), S(kTrooperScript));
        mIndex.RememberEditPackageDirectoriesForRoot(mTree.Root());
    }

    // Puts BlockLine in place of "@" and hands the index caret.Lines, so the parsed file and the
    // line the checks read are the same text.
    TQNAnnotatedText Edit(const char* BlockLine)
    {
        QString text = S(kTrooperScript);
        text.replace(QLatin1Char('@'), S(BlockLine));
        TQNAnnotatedText caret(text);
        mIndex.AddOrUpdateFile(mFileName, caret.Lines.join(QLatin1Char('\n')));
        return caret;
    }

    // The parsed Trooper file as last pushed by Edit.
    const TQNParsedFile* File() const { return mIndex.GetParsedFile(mFileName); }

    // Item names in list order, so tests can check both membership and ordering.
    static QStringList Names(const TQNCompletionItemList& Items)
    {
        QStringList names;
        for (const auto& item : Items)
            names.append(item->Name);
        return names;
    }

    TGameTreeFixture mTree;
    TQNProjectIndex mIndex;
    QString mFileName;
};

} // namespace

TEST(DefaultPropertiesInsightTypes, CleanTypeNameOfPropertyDeclarations)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"var() globalconfig int", "int"},
        {"() editconst const Pawn", "Pawn"},
        {"enum EMode { A, B }", "EMode"},
        {"array<int>", "array<int>"},
        {"class<Actor>", "class<Actor>"},
        {"array<class<Actor>> Extra", "array<class<Actor>>"},
        {"struct native Vector", "Vector"},
        {"", ""},
        // Modifier words inside longer names stay: these lost letters before.
        {"enum ELayout { LAY_Top }", "ELayout"},
        {"var Outfit", "Outfit"},
        {"local Variant", "Variant"},
        {"struct Skipper", "Skipper"},
        // Unreal 227 modifiers.
        {"var noedsave norepnotify const Actor", "Actor"},
    };
    // Modifiers and declaration keywords are dropped and the type word kept, generic forms stay
    // whole, and an empty text stays empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TInsight::CleanTypeName(S(c.text)), S(c.expected));
    }
}

TEST(DefaultPropertiesInsightTypes, AssignmentsOnALine)
{
    const struct {
        const char* line;
        const char* property; // "-": no assignment before the caret
    } cases[] = {
        {"bHidden=|", "bHidden"},
        {"  Items(2)=5|", "Items"},
        {"A==B|", "-"},
        {"A<=B|", "-"},
        {"A>=B|", "-"},
        {"A!=B|", "-"},
        {"A|=B", "-"},
        {"Tag=\"a=b\"|", "Tag"},
        {"\"x=\"|", "-"},
        {"Arr[Index=1]|", "-"},
    };
    // A name comes back only for a single "=" that lies left of the caret, outside quotes and
    // brackets; "==", "<=", ">=", "!=" and a caret before the "=" all give none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const TQNAnnotatedText caret(S(c.line));
        QString name;
        EXPECT_EQ(TInsight::TryGetAssignedPropertyName(caret.LineText(), caret.Column(), name) ? name : S("-"),
                  S(c.property));
    }
    const QString line = S("Location=(X=1,Y=\"(\",|");
    const TQNAnnotatedText caret(line);
    // Location has 8 letters, so its "=" is at column 9; the X= and Y= inside the parentheses do
    // not count as the property's assignment.
    const int assignment = TInsight::FindAssignmentPosition(caret.LineText(), caret.Column());
    EXPECT_EQ(assignment, 9);
    // The "(" after the assignment is still open at the caret, so this is a struct value; the "("
    // inside the quoted string makes no difference.
    EXPECT_TRUE(TInsight::IsStructValueParenthesesContext(caret.LineText(), assignment, caret.Column()));
    // The parentheses close before column 8, so that caret is no longer inside the struct value.
    EXPECT_FALSE(TInsight::IsStructValueParenthesesContext(S("L=(X=1)"), 2, 8));
    // Column 3 is the space before "(", so the parenthesis lies right of the caret.
    EXPECT_FALSE(TInsight::IsStructValueParenthesesContext(S("L= (X=1"), 2, 3));
}

TEST_F(DefaultPropertiesInsight, CompletionContextsInTheBlock)
{
    const struct {
        const char* line;
        bool bProperty;
        const char* value;  // property type, "-": no value context
        const char* member; // struct type, "-": no struct member context
    } cases[] = {
        {"|", true, "-", "-"},
        {"bFl|", true, "-", "-"},
        {"bFlag=|", false, "bool", "-"},
        {"bFlag = Tr|", false, "bool", "-"},
        {"Physics=PHYS_|", false, "EPhysics", "-"},
        {"Region=|", false, "ZoneRegion", "-"},
        {"Region=(|", false, "ZoneRegion", "ZoneRegion"},
        {"Region=(ZoneNumber=1,|", false, "ZoneRegion", "ZoneRegion"},
        {"Region=(ZoneNumber=1)|", false, "ZoneRegion", "-"},
        {"Region=(Label=\")\",|", false, "ZoneRegion", "ZoneRegion"},
        {"Health.|", false, "-", "-"},
        {"Nobody=|", false, "-", "-"},
        {"A==B|", true, "-", "-"},
    };
    // Each line is checked against all three contexts: a property name, a value with its property
    // type, and a struct member with its struct type. "Region=(ZoneNumber=1)|" keeps the value
    // type but loses the member context once the parentheses close, while the unknown Nobody and
    // the comparison "A==B" give no value type.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const TQNAnnotatedText caret = Edit(c.line);
        const QString s = caret.LineText();
        EXPECT_EQ(TInsight::TryGetPropertyCompletionContext(File(), s, caret.Line(), caret.Column()), c.bProperty);
        QString type;
        QString owner;
        EXPECT_EQ(
            TInsight::TryGetValueCompletionContext(&mIndex, true, File(), s, caret.Line(), caret.Column(), type, owner)
                ? type
                : S("-"),
            S(c.value));
        EXPECT_EQ(TInsight::TryGetStructMemberCompletionContext(&mIndex, true, File(), s, caret.Line(), caret.Column(),
                                                                type, owner)
                      ? type
                      : S("-"),
                  S(c.member));
    }

    // Right after the keyword, at the block's edges and outside it: no context.
    const TQNAnnotatedText caret = Edit("X");
    const int keywordLine = static_cast<int>(caret.Lines.indexOf(S("defaultproperties"))) + 1;
    ASSERT_GT(keywordLine, 0);
    // defaultproperties has 17 letters, so column 18 is right after the keyword, still outside the
    // braces.
    EXPECT_FALSE(TInsight::TryGetPropertyCompletionContext(File(), S("defaultproperties"), keywordLine, 18));
    const TQNFoldRange* block = nullptr;
    for (const auto& range : File()->CodeFoldRanges)
        if (range->Kind == ufkDefaultProperties)
            block = range.get();
    ASSERT_NE(block, nullptr);
    // Both edges of the fold range are excluded: the start column and the end column are not in
    // the block, the columns just inside them are.
    EXPECT_FALSE(TInsight::IsInBlock(File(), block->StartLine, block->StartColumn));
    EXPECT_TRUE(TInsight::IsInBlock(File(), block->StartLine, block->StartColumn + 1));
    EXPECT_FALSE(TInsight::IsInBlock(File(), block->EndLine, block->EndColumn));
    // When the end column is 1 there is no column before it on that line, so the check accepts
    // that layout.
    EXPECT_TRUE(TInsight::IsInBlock(File(), block->EndLine, block->EndColumn - 1) || block->EndColumn == 1);
    EXPECT_FALSE(TInsight::IsInBlock(File(), block->StartLine - 3, 5));
    EXPECT_FALSE(TInsight::IsInBlock(nullptr, block->StartLine + 1, 5));
}

TEST_F(DefaultPropertiesInsight, CompletionItems)
{
    Edit("X");
    TQNCompletionItemList items;
    // A bool property offers exactly True and False, whatever modifiers precede the type.
    ASSERT_EQ(TInsight::AddValueCompletionItems(&mIndex, true, S("Trooper"), S("() globalconfig bool"), &items), 2);
    EXPECT_EQ(Names(items), QStringList({S("True"), S("False")}));
    EXPECT_EQ(items[0]->SignatureText, S("True : Bool"));
    EXPECT_EQ(items[0]->Kind, uskExpression);
    EXPECT_EQ(items[0]->DocComment, S("Defaultproperties bool value."));

    items.clear();
    // Enum values list EPhysics' tags in declaration order, each signed with the owning class and
    // enum.
    ASSERT_EQ(TInsight::AddValueCompletionItems(&mIndex, true, S("Actor"), S("EPhysics"), &items), 3);
    EXPECT_EQ(Names(items), QStringList({S("PHYS_None"), S("PHYS_Walking"), S("PHYS_Falling")}));
    EXPECT_EQ(items[1]->SignatureText, S("PHYS_Walking : Actor.EPhysics"));
    EXPECT_EQ(items[1]->Kind, uskEnumTag);
    EXPECT_EQ(items[1]->InsertText, S("PHYS_Walking"));
    EXPECT_EQ(items[1]->DocComment, S("Defaultproperties enum value."));

    items.clear();
    // A struct type gets one "()" item carrying the struct name.
    ASSERT_EQ(TInsight::AddValueCompletionItems(&mIndex, true, S("Actor"), S("ZoneRegion"), &items), 1);
    EXPECT_EQ(items[0]->Name, S("()"));
    EXPECT_EQ(items[0]->TypeName, S("ZoneRegion"));
    EXPECT_EQ(items[0]->CaretDeltaAfterInsert, -1);
    items.clear();
    // A string has no fixed values, and a null list adds nothing even for bool.
    EXPECT_EQ(TInsight::AddValueCompletionItems(&mIndex, true, S("Trooper"), S("string"), &items), 0);
    EXPECT_EQ(TInsight::AddValueCompletionItems(&mIndex, true, S("Trooper"), S("bool"), nullptr), 0);

    // A struct's own members first, then its parent's; a cycle lists each once.
    ASSERT_EQ(TInsight::AddStructMemberCompletionItems(&mIndex, true, S("Actor"), S("ZoneRegion"), &items), 2);
    EXPECT_EQ(Names(items), QStringList({S("Depth"), S("ZoneNumber")}));
    EXPECT_EQ(items[0]->SignatureText, S("Depth : float"));
    EXPECT_EQ(items[0]->InsertText, S("Depth="));
    EXPECT_EQ(items[0]->DocComment, S("Defaultproperties struct member."));
    items.clear();
    // LoopA lists its own InA, then InB and the const Fixed from LoopB; the LoopA/LoopB cycle
    // stops there, so each appears once.
    ASSERT_EQ(TInsight::AddStructMemberCompletionItems(&mIndex, true, S("Trooper"), S("LoopA"), &items), 3);
    EXPECT_EQ(Names(items), QStringList({S("InA"), S("InB"), S("Fixed")}));
    EXPECT_EQ(items[2]->Kind, uskConst);

    items.clear();
    // items was just cleared, so the count returned must equal the list size.
    const int added = TInsight::AddPropertyCompletionItems(&mIndex, true, File(), &items);
    ASSERT_GT(added, 0);
    EXPECT_EQ(added, static_cast<int>(items.size()));
    const QStringList names = Names(items);
    // The class's own variables come before its ancestors'.
    EXPECT_LT(names.indexOf(S("bFlag")), names.indexOf(S("GroundSpeed")));
    EXPECT_LT(names.indexOf(S("GroundSpeed")), names.indexOf(S("Health")));
    // Functions such as Tick, and consts such as Fixed, are not offered as property names.
    EXPECT_FALSE(names.contains(S("Tick")));
    EXPECT_FALSE(names.contains(S("Fixed")));
    const auto& flag = items[names.indexOf(S("bFlag"))];
    EXPECT_EQ(flag->InsertText, S("bFlag="));
    EXPECT_EQ(flag->Kind, uskVariable);
    EXPECT_TRUE(flag->SignatureText.startsWith(S("bFlag : ")));
    EXPECT_EQ(flag->DocComment, S("Defaultproperties property name."));
    // An existing doc comment comes first, joined to the standard line by "\r\n".
    EXPECT_EQ(items[names.indexOf(S("Health"))]->DocComment,
              S("How much damage the actor can take.\r\nDefaultproperties property name."));
}

TEST_F(DefaultPropertiesInsight, NamesUnderTheCaretForGoToDeclaration)
{
    const struct {
        const char* line;
        const char* property; // property name at the caret, "-": none
        const char* tag;      // enum tag at the caret, "-": none
    } cases[] = {
        {"Heal|th=100", "Health", "-"},
        {"Health=Lo|w", "-", "-"},
        {"Physics=PHYS_Walk|ing", "-", "PHYS_Walking"},
        {"Phys|ics=PHYS_Walking", "Physics", "-"},
        {"Physics=PHYS_Nothing|", "-", "-"},
        {"Items(2)=Ite|ms", "-", "-"},
        {"Ite|ms(2)=5", "Items", "-"},
        {"Region=(ZoneNum|ber=1)", "-", "-"},
    };
    // The caret is first widened to its identifier. A property name is given only left of "=", and
    // an enum tag only for a value that is a real tag of the property's enum, so PHYS_Nothing, an
    // array value and a struct member name give neither.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const TQNAnnotatedText caret = Edit(c.line);
        const QString s = caret.LineText();
        int start = 0;
        int end = 0;
        ASSERT_TRUE(TQNResolverScanner::GetIdentifierRangeAt(s, caret.Column(), start, end));
        QString name;
        EXPECT_EQ(TInsight::TryGetPropertyNameAt(File(), s, caret.Line(), start, end, name) ? name : S("-"),
                  S(c.property));
        const TQNSymbol* tag = nullptr;
        EXPECT_EQ(TInsight::TryFindEnumValueAt(&mIndex, true, File(), s, caret.Line(), start, end, tag) ? tag->Name
                                                                                                        : S("-"),
                  S(c.tag));
    }
}

TEST_F(DefaultPropertiesInsight, DefaultReferencesInCode)
{
    const TQNAnnotatedText caret = Edit("X");
    const int line = static_cast<int>(caret.Lines.indexOf(QRegularExpression(S("^\\s*X = Default.*")))) + 1;
    ASSERT_GT(line, 0);
    const QString s = caret.Lines[line - 1];
    // Gives the 1-based column of the Occurrence-th (0-based) match of Word on the line; after the
    // first match each search starts one past the previous one.
    const auto at = [&s](int Occurrence, const char* Word) {
        qsizetype from = 0;
        for (int i = 0; i <= Occurrence; ++i)
            from = s.indexOf(S(Word), i == 0 ? 0 : from + 1);
        return static_cast<int>(from) + 1;
    };
    // Ranges are inclusive: Health has 6 letters, so it ends at start + 5, and Tick at start + 3.
    const struct {
        const char* what;
        int start;
        int end;
        bool bFound;
        const char* defaultOwner; // "-": the property has no default value
    } cases[] = {
        {"Default.Health", at(0, "Health"), at(0, "Health") + 5, true, "Trooper"},
        {"Other.Default.Health", at(1, "Health"), at(1, "Health") + 5, false, "-"},
        {"class'Pawn'.Default.Health", at(2, "Health"), at(2, "Health") + 5, false, "-"},
        {"Default.Tick (a function)", at(0, "Tick"), at(0, "Tick") + 3, false, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TQNSymbol* property = nullptr;
        const TQNSymbol* value = nullptr;
        // Only the bare Default.Health resolves: the property is declared in Actor and the value
        // is Trooper's own Health=10. A qualified Default, a class literal's Default and a
        // function name all fail.
        EXPECT_EQ(TInsight::TryResolveDefaultReferenceAt(&mIndex, true, File(), s, c.start, c.end, property, value),
                  c.bFound);
        if (c.bFound) {
            ASSERT_NE(property, nullptr);
            EXPECT_EQ(property->OwnerClassName(), S("Actor"));
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->OwnerClassName(), S(c.defaultOwner));
            EXPECT_EQ(value->DefaultValueText(), S("10"));
        }
    }
    QString name;
    // Spaces around the dot are accepted; "Default . Label" puts Label at columns 11 to 15.
    EXPECT_TRUE(TInsight::TryGetDefaultReferencePropertyNameAt(S("Default . Label"), 11, 15, name));
    EXPECT_EQ(name, S("Label"));
    // Defaults is not the Default keyword, and an end column past the line's end fails.
    EXPECT_FALSE(TInsight::TryGetDefaultReferencePropertyNameAt(S("Defaults.Label"), 10, 14, name));
    EXPECT_FALSE(TInsight::TryGetDefaultReferencePropertyNameAt(S("Default.Label"), 9, 99, name));
}
