/*
 * Tests the lists TQNProjectIndex builds for completion, hints and navigation. The fixture indexes
 * four in-memory scripts: Base, Child extending Base, GrandChild extending Child, and Far, whose
 * parent Middle is never indexed. Child's text carries "|" markers. TakeMarkers strips them, and
 * their lines drive the queries that depend on a position. Most cases compare names in collection
 * order, so the tests also fix the order in which the index walks class, state and struct chains.
 */
#include "GameTreeFixture.h"
#include "QNAnnotatedText.h"
#include "QNProjectIndex.h"
#include "QNTestStrings.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>

namespace {

// Gives each query one feature to find: an enum, a struct chain, a documented variable and
// function, static and iterator functions, and a state with its own function.
const char* const kBaseScript = R"(class Base extends Object;

enum EMode
{
    MODE_Off,
    MODE_On
};

struct Vec2
{
    var float X;
};

struct Vec3 extends Vec2
{
    var float Z;
};

/** The base's health. */
var int Health;

/** Runs. */
function Run();

/** Jumps. */
function Jump(int Height)
{
}

static function Base Make()
{
}

iterator function AllBases(out Base B)
{
}

state Idle
{
    function Tick()
    {
    }
}
)";

// "|" marks the line the visible-symbol cases ask about.
const char* const kChildScript = R"(class Child extends Base;

var int Health;
var bool Run;
var EMode Mode;

function Jump(int Height)
{
}

function First(int P1)
{
    local int L1;
}

function Second(int P2, Base Other)
{
    local int L2;
    local Base Found;|
    local int L3;
}
|
state Idle
{
    function Touch()
    {
    }
}
)";

// The line of each "|" in the text, and the text without them.
QString TakeMarkers(const char* Text, std::vector<std::int32_t>& Lines)
{
    // The markers are read into Points, so each point's Line is where a "|" stood.
    const TQNAnnotatedText text(Text);
    for (const TQNTextPoint& point : text.Points())
        Lines.push_back(point.Line);
    // Returns the text with the markers removed, so the index parses plain script.
    return text.Text;
}

// Formats each item as "Owner:Name", or just the name when no owner is set, and keeps list order
// so tests can check ordering.
QString Names(const TQNCompletionItemList& Items)
{
    QStringList names;
    for (const auto& item : Items)
        names.append(item->OwnerClassName.isEmpty() ? item->Name
                                                    : item->OwnerClassName + QLatin1Char(':') + item->Name);
    return names.join(QLatin1Char(' '));
}

// Class names are sorted, so the comparison does not depend on the order in which classes were
// collected.
QString Names(const TQNClassTreeInfoList& Items)
{
    QStringList names;
    for (const auto& item : Items)
        names.append(item->ClassName);
    names.sort();
    return names.join(QLatin1Char(' '));
}

// The comparison is case-sensitive, so "Foobar" and "FooBar" count as different names; returns the
// first match or nullptr.
const TQNCompletionItem* ItemNamed(const TQNCompletionItemList& Items, const QString& Name)
{
    for (const auto& item : Items)
        if (item->Name == Name)
            return item.get();
    return nullptr;
}

class ProjectIndexCollections : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash lets file names be appended directly.
        mFolder = mTree.Root() + QStringLiteral("/Pkg/Classes/");
        mIndex.AddOrUpdateFile(mFolder + QStringLiteral("Base.uc"), QString::fromLatin1(kBaseScript));
        mChildFile = mFolder + QStringLiteral("Child.uc");
        // Fills mLines with the marker lines while indexing Child's text without the markers.
        mIndex.AddOrUpdateFile(mChildFile, TakeMarkers(kChildScript, mLines));
        mIndex.AddOrUpdateFile(mFolder + QStringLiteral("GrandChild.uc"),
                               QStringLiteral("class GrandChild extends Child;\n"));
        // Middle is declared nowhere, so Far hangs off an unknown parent and stays out of the
        // descendant lists.
        mIndex.AddOrUpdateFile(mFolder + QStringLiteral("Far.uc"), QStringLiteral("class Far extends Middle;\n"));
    }

    TGameTreeFixture mTree;
    TQNProjectIndex mIndex;
    QString mFolder;
    QString mChildFile;
    std::vector<std::int32_t> mLines;
};

} // namespace

// Each case fills a list that already holds a placeholder item, so a wrong result shows up if that
// item is not removed.
TEST_F(ProjectIndexCollections, MemberListsFollowClassStateAndStructChains)
{
    struct Case {
        const char* what;
        std::function<void(TQNCompletionItemList&)> collect;
        const char* names;
    };
    TQNProjectIndex& index = mIndex;
    // Expected results: a class's own list includes its states and their functions. An override
    // appears once for each class that declares it, child first, then up the chain.
    // Package-qualified and class-qualified names ("Pkg.Child", "Base.Vec3") are accepted. In a
    // state, super reaches only the parent class's same-named state. A class<> type lists the
    // whole chain up to Object. An unknown type gives nothing.
    const Case cases[] = {
        {"class members, states and structs included", [&](auto& r) { index.CollectSymbolsForClass(S("Child"), r); },
         "Child:Health Child:Run Child:Mode Child:Jump Child:First Child:Second Child:Idle Child:Touch"},
        {"overridden function listed once per class, child first",
         [&](auto& r) { index.CollectFunctionsForClassOrParents(S("Pkg.Child"), r); },
         "Child:Jump Child:First Child:Second Base:Run Base:Jump Base:Make Base:AllBases"},
        {"static functions", [&](auto& r) { index.CollectStaticFunctionsForClassOrParents(S("GrandChild"), r); },
         "Base:Make"},
        {"iterator functions", [&](auto& r) { index.CollectIteratorFunctionsForClassOrParents(S("Child"), r); },
         "Base:AllBases"},
        {"no iterator in the class itself", [&](auto& r) { index.CollectIteratorFunctionsForClass(S("Child"), r); },
         ""},
        {"states of the chain", [&](auto& r) { index.CollectStatesForClassOrParents(S("Child"), r); },
         "Child:Idle Base:Idle"},
        {"state chain through the parent class's same-named state",
         [&](auto& r) { index.CollectFunctionsForStateChain(S("Child"), S("Idle"), r); }, "Child:Touch Base:Tick"},
        {"super in a state reaches the parent class's state only",
         [&](auto& r) { index.CollectSuperFunctionsForContext(S("Child"), S("Idle"), r); }, "Base:Tick"},
        {"super outside states reaches the parent class chain",
         [&](auto& r) { index.CollectSuperFunctionsForContext(S("GrandChild"), QString(), r); },
         "Child:Jump Child:First Child:Second Base:Run Base:Jump Base:Make Base:AllBases"},
        {"struct and its parent struct", [&](auto& r) { index.CollectSymbolsForStructOrParents(S("Base.Vec3"), r); },
         "Base:Z Base:X"},
        {"only the struct's own members", [&](auto& r) { index.CollectSymbolsForStruct(S("Vec3"), r); }, "Base:Z"},
        {"a class is no struct", [&](auto& r) { index.CollectSymbolsForStruct(S("Base"), r); }, ""},
        {"enum tags", [&](auto& r) { index.CollectEnumTagsForEnum(S("EMode"), r); }, "Base:MODE_Off Base:MODE_On"},
        {"type: enum", [&](auto& r) { index.CollectSymbolsForTypeOrParents(S("EMode"), r); },
         "Base:MODE_Off Base:MODE_On"},
        {"type: class literal", [&](auto& r) { index.CollectSymbolsForTypeOrParents(S("class<GrandChild>"), r); },
         "Child:Health Child:Run Child:Mode Child:Jump Child:First Child:Second Child:Idle Child:Touch Base:EMode Base:MODE_Off Base:MODE_On Base:Vec2 Base:X Base:Vec3 Base:Z Base:Health Base:Run Base:Jump Base:Make Base:AllBases Base:Idle Base:Tick Object:Outer Object:ObjectFlags Object:Name Object:Class"},
        {"type: unknown", [&](auto& r) { index.CollectSymbolsForTypeOrParents(S("Nobody"), r); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQNCompletionItemList items;
        items.push_back(std::make_unique<TQNCompletionItem>()); // every list is emptied first
        c.collect(items);
        EXPECT_EQ(Names(items), S(c.names));
    }

    TQNCompletionItemList items;
    // An array type offers the array's own methods, such as Add.
    index.CollectSymbolsForTypeOrParents(S("array<Base>"), items);
    EXPECT_NE(ItemNamed(items, S("Add")), nullptr);
    QStringList classNames;
    // The lookup matches in any case, but the names come back as declared, from the class up to
    // Object.
    index.CollectSuperClassNames(S("grandchild"), &classNames);
    EXPECT_EQ(classNames.join(QLatin1Char(' ')), S("GrandChild Child Base Object"));
    // A null output list is accepted.
    index.CollectSuperClassNames(S("Base"), nullptr);
}

// Child redeclares Health and Jump without comments, so their doc comments must come from Base.
TEST_F(ProjectIndexCollections, ItemsCarrySignaturesAndInheritedDocComments)
{
    TQNCompletionItemList items;
    mIndex.CollectSymbolsForClassOrParents(S("Child"), items);
    const TQNCompletionItem* health = ItemNamed(items, S("Health"));
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->OwnerClassName, S("Child"));
    EXPECT_EQ(health->DocComment, S("The base's health."));
    // A same-named function gives its comment to no variable.
    const TQNCompletionItem* run = ItemNamed(items, S("Run"));
    ASSERT_NE(run, nullptr);
    // Child's Run is a variable while Base's Run is a function, so no comment is inherited across
    // kinds.
    EXPECT_EQ(run->Kind, uskVariable);
    EXPECT_EQ(run->DocComment, QString());
    const TQNCompletionItem* jump = ItemNamed(items, S("Jump"));
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->OwnerClassName, S("Child"));
    EXPECT_EQ(jump->DocComment, S("Jumps."));
    EXPECT_EQ(jump->SignatureText, S("function Jump(int Height)"));
    EXPECT_TRUE(jump->bInsertParentheses);
}

// Lists and doc comments asked again after each kind of index change show the change, with
// loading on and off.
TEST_F(ProjectIndexCollections, ListsFollowEveryIndexChange)
{
    // Builds a fresh list on every call, so each check sees the index as it is at that moment.
    const auto typeNamed = [&](const QString& Name) {
        TQNCompletionItemList items;
        mIndex.CollectTypeCompletionItems(&items);
        return ItemNamed(items, Name) != nullptr;
    };
    const auto healthDoc = [&] {
        TQNCompletionItemList items;
        mIndex.CollectSymbolsForClassOrParents(S("Child"), items);
        const TQNCompletionItem* health = ItemNamed(items, S("Health"));
        return health ? health->DocComment : S("<missing>");
    };
    const QString baseFile = mFolder + QStringLiteral("Base.uc");
    const QString extraFile = mFolder + QStringLiteral("Extra.uc");
    // The index member is reused across passes. The first pass ends with Clear, so the SetUp call
    // below starts each pass from the same four files.
    for (const bool bAutoLoad : {false, true}) {
        SCOPED_TRACE(bAutoLoad ? "loading on" : "loading off");
        SetUp();
        mIndex.bAutoLoadClassesFromKnownDirectories = bAutoLoad;
        EXPECT_TRUE(typeNamed(S("Vec3")));
        EXPECT_FALSE(typeNamed(S("Vec4")));
        EXPECT_EQ(healthDoc(), S("The base's health."));

        // Replaced: the new struct and the new comment.
        QString changed = S(kBaseScript);
        changed.replace(S("The base's health."), S("Changed."));
        changed.replace(S("struct Vec3 extends Vec2"), S("struct Vec4 extends Vec2"));
        // Replacing a file's text updates both the types it declares and the comments its children
        // inherit.
        mIndex.AddOrUpdateFile(baseFile, changed);
        EXPECT_TRUE(typeNamed(S("Vec4")));
        EXPECT_EQ(healthDoc(), S("Changed."));

        // Added, then removed.
        mIndex.AddOrUpdateFile(extraFile, S("class Extra extends Object;\n"));
        EXPECT_TRUE(typeNamed(S("Extra")));
        mIndex.RemoveFile(extraFile);
        EXPECT_FALSE(typeNamed(S("Extra")));

        // A file made known on disk after the first request.
        const QString diskFile =
            mTree.WriteScript(QStringLiteral("Late"), QStringLiteral("LateKnown.uc"), S("class LateKnown;\n"));
        EXPECT_FALSE(typeNamed(S("LateKnown")));
        // LateKnown becomes a type as soon as its folder is remembered, even with loading off, so
        // it is listed from the folder, not from parsing.
        mIndex.RememberClassDirectory(QFileInfo(diskFile).absolutePath());
        EXPECT_TRUE(typeNamed(S("LateKnown")));

        // The ancestor removed: its comment is no longer inherited.
        mIndex.RemoveFile(baseFile);
        EXPECT_FALSE(typeNamed(S("Vec4")));
        EXPECT_EQ(healthDoc(), QString());

        // Clear also drops remembered folders, since LateKnown is gone afterward, but built-in
        // types such as int remain.
        mIndex.Clear();
        EXPECT_FALSE(typeNamed(S("Child")));
        EXPECT_FALSE(typeNamed(S("LateKnown")));
        EXPECT_TRUE(typeNamed(S("int")));
        EXPECT_EQ(healthDoc(), S("<missing>"));
    }
}

TEST_F(ProjectIndexCollections, VisibleSymbolsAreThoseOfTheFunctionAtTheLine)
{
    // The first marker sits after Found's declaration in Second; the second sits on the blank line
    // before state Idle.
    ASSERT_EQ(mLines.size(), 2u);
    const auto locals = [&](std::int32_t Line) {
        TQNCompletionItemList items;
        mIndex.CollectVisibleSymbols(mChildFile, Line, items);
        QStringList names;
        for (const auto& item : items)
            if (item->Kind == uskParameter || item->Kind == uskLocalVariable)
                names.append(item->Name);
        // Members of the class chain, such as Base's Make, are in every result, before the
        // function's own names.
        EXPECT_NE(ItemNamed(items, S("Make")), nullptr); // the class chain comes first
        return names.join(QLatin1Char(' '));
    };
    // Declared on the line: in; on the next line: out; another function's: out.
    EXPECT_EQ(locals(mLines[0]), S("P2 Other L2 Found"));
    // Two lines up is Second's opening brace, where only the parameters are visible yet.
    EXPECT_EQ(locals(mLines[0] - 2), S("P2 Other"));
    EXPECT_EQ(locals(mLines[1]), QString()); // between functions

    TQNCompletionItemList items;
    // An unindexed file gives an empty list, without even class members.
    mIndex.CollectVisibleSymbols(S("/nowhere/None.uc"), 3, items);
    EXPECT_TRUE(items.empty());
}

TEST_F(ProjectIndexCollections, AssignmentListsOfferTagsOrNoneAndSpawn)
{
    const std::int32_t line = mLines[0];
    TQNCompletionItemList items;
    // For an enum type, the list holds variables of that type followed by the enum's tags.
    mIndex.CollectAssignmentCompatibleSymbols(mChildFile, line, S("EMode"), &items);
    EXPECT_EQ(Names(items), S("Child:Mode Base:MODE_Off Base:MODE_On"));
    const TQNCompletionItem* tag = ItemNamed(items, S("MODE_On"));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->SignatureText, S("MODE_On : Base.EMode"));
    EXPECT_EQ(tag->InsertText, S("MODE_On"));

    // The same list is reused; each call replaces its contents. For class<Base>, the items are:
    // Make, which returns Base; the Base-typed parameter and local; None; and a Spawn expression
    // typed Base, which is last.
    mIndex.CollectAssignmentCompatibleSymbols(mChildFile, line, S("class<Base>"), &items);
    EXPECT_EQ(Names(items), S("Base:Make Child:Other Child:Found None Spawn(class'Base')"));
    EXPECT_EQ(items.back()->Kind, uskExpression);
    EXPECT_EQ(items.back()->TypeName, S("Base"));

    // int offers no None, and L1 from First is not visible at a line inside Second.
    mIndex.CollectAssignmentCompatibleSymbols(mChildFile, line, S("int"), &items);
    EXPECT_EQ(ItemNamed(items, S("None")), nullptr);
    EXPECT_NE(ItemNamed(items, S("L2")), nullptr);
    EXPECT_EQ(ItemNamed(items, S("L1")), nullptr);

    // Appending skips tags already in the list.
    items.clear();
    // "mode_off" is already present in another case, so only MODE_On is added: the count is 1,
    // showing the tag check ignores case.
    QNAddExpressionCompletionItem(&items, S("mode_off"), S("EMode"));
    EXPECT_EQ(mIndex.CollectExpectedEnumTagCompletionItems(mChildFile, line, S("EMode"), &items), 1);
    // With a null list nothing is added and the count is 0, as it is for a type that is not an
    // enum.
    EXPECT_EQ(mIndex.CollectExpectedEnumTagCompletionItems(mChildFile, line, S("EMode"), nullptr), 0);
    EXPECT_EQ(mIndex.CollectExpectedEnumTagCompletionItems(mChildFile, line, S("Base"), &items), 0);
}

// Builds a parsed file by hand, with symbols that have no declaration text, to test how signatures
// and hints are assembled from their parts alone.
TEST_F(ProjectIndexCollections, SignaturesAndHints)
{
    // A function without declaration text, as the compiler's built-ins may have.
    auto file = std::make_unique<TQNParsedFile>();
    file->SourceFileName = mFolder + QStringLiteral("Built.uc");
    file->ClassName = S("Built");
    // All symbols share one token, so only kind, name, type and owners set them apart.
    const TQNToken token = TQNProjectIndex::MakeCompilerBuiltinToken(1, 1);
    file->AddSymbol(uskClass, S("Built"), QString(), S("Built"), QString(), QString(), file->SourceFileName, token);
    file->AddSymbol(uskFunction, S("Add"), S(" int "), S("Built"), QString(), QString(), file->SourceFileName, token);
    // Parameters name their owner class and function in any case ("add", "built") and still join
    // Add's signature. C belongs to state Idle and is left out. The type " int " is trimmed, and
    // B, with no type, is shown bare.
    file->AddSymbol(uskParameter, S("A"), S("int"), S("Built"), QString(), S("add"), file->SourceFileName, token);
    file->AddSymbol(uskParameter, S("B"), QString(), S("built"), QString(), S("Add"), file->SourceFileName, token);
    file->AddSymbol(uskParameter, S("C"), S("int"), S("Built"), S("Idle"), S("Add"), file->SourceFileName, token);
    file->AddSymbol(uskVariable, S("Count"), S("int"), S("Built"), QString(), QString(), file->SourceFileName, token);
    file->AddSymbol(uskConst, S("Limit"), QString(), S("Built"), QString(), QString(), file->SourceFileName, token);
    // Bare's source file does not exist, and its signature is still built from its parts as
    // "Bare()".
    file->AddSymbol(uskFunction, S("Bare"), QString(), S("Built"), QString(), QString(), S("/elsewhere/Gone.uc"),
                    token);
    mIndex.AddParsedFile(std::move(file));

    const TQNSymbol* symbol = nullptr;
    struct Case {
        const char* className;
        const char* name;
        bool bSignature;
        const char* signature;
        bool bHint;
        const char* hint;
        const char* doc;
    };
    const Case cases[] = {
        {"Built", "Add", true, "int Add(int A, B)", true, "int Add(int A, B)", ""},
        {"Built", "Bare", true, "Bare()", true, "Bare()", ""},
        {"Child", "Jump", true, "function Jump(int Height)", true, "function Jump(int Height)", "Jumps."},
        {"Child", "Health", false, "", true, "var int Health", "The base's health."},
        {"Base", "EMode", false, "", true, "enum EMode", ""},
        {"Built", "Count", false, "", true, "int Count", ""},
        {"Built", "Limit", false, "", true, "Limit", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mIndex.FindSymbolInClass(S(c.className), S(c.name), symbol));
        // Preset to a value so the test proves a failed build, for a symbol that is not a
        // function, clears the signature.
        QString signature = S("stale");
        EXPECT_EQ(mIndex.BuildFunctionSignature(symbol, signature), c.bSignature);
        EXPECT_EQ(signature, S(c.signature));
        QString hint;
        QString doc;
        EXPECT_EQ(mIndex.BuildSymbolHint(symbol, hint, doc), c.bHint);
        EXPECT_EQ(hint, S(c.hint));
        EXPECT_EQ(doc, S(c.doc));
    }
    QString hint = S("stale");
    QString doc = S("stale");
    // A null symbol fails and clears both outputs.
    EXPECT_FALSE(mIndex.BuildSymbolHint(nullptr, hint, doc));
    EXPECT_TRUE(hint.isEmpty() && doc.isEmpty());
    EXPECT_EQ(mIndex.GetBestDocCommentForSymbol(nullptr), QString());
}

// The navigation list names a state's functions with the owner "Class.State". It skips variables,
// parameters and enum tags, and any source starting with "<", but keeps structs.
TEST_F(ProjectIndexCollections, IndexWideLists)
{
    TQNCompletionItemList items;
    mIndex.CollectNavigationSymbols(&items);
    const TQNCompletionItem* tick = ItemNamed(items, S("Tick"));
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->OwnerClassName, S("Base.Idle"));
    for (const auto& item : items) {
        SCOPED_TRACE(item->Name.toStdString());
        EXPECT_FALSE(item->SourceFileName.startsWith(QLatin1Char('<')));
        EXPECT_TRUE(item->Kind != uskVariable && item->Kind != uskParameter && item->Kind != uskEnumTag);
    }
    EXPECT_NE(ItemNamed(items, S("Vec3")), nullptr);

    TQNClassTreeInfoList classes;
    mIndex.CollectClassTreeItems(&classes);
    EXPECT_EQ(Names(classes), S("Base Child Far GrandChild Object"));
    // A package-qualified name works here. Far is left out because its parent Middle is unknown,
    // so the chain never reaches Base.
    mIndex.CollectDescendantClasses(S("Pkg.Base"), &classes);
    EXPECT_EQ(Names(classes), S("Child GrandChild")); // Far's parent Middle is not indexed
    for (const auto& info : classes)
        EXPECT_TRUE(info->SourceFileName.startsWith(mFolder));
    // Object's descendants stop at the indexed chain; Far is still left out.
    mIndex.CollectDescendantClasses(S("Object"), &classes);
    EXPECT_EQ(Names(classes), S("Base Child GrandChild"));
    // An empty class name clears the list rather than leaving the earlier result.
    mIndex.CollectDescendantClasses(QString(), &classes);
    EXPECT_TRUE(classes.empty());
    mIndex.CollectClassTreeItems(nullptr);
}

// Loading is off, so Known is listed from its folder alone. FooBar.uc declares Foobar, but the
// folder listing gave the spelling FooBar first, and that spelling is kept.
TEST(ProjectIndexKnownNames, FilesKnownOnDiskAreListedBeforeTheyAreParsed)
{
    TGameTreeFixture tree;
    const QString known =
        tree.WriteScript(QStringLiteral("Pkg"), QStringLiteral("Known.uc"), QStringLiteral("class Known;\n"));
    const QString spelled =
        tree.WriteScript(QStringLiteral("Pkg"), QStringLiteral("FooBar.uc"), QStringLiteral("class Foobar;\n"));
    TQNProjectIndex index;
    index.bAutoLoadClassesFromKnownDirectories = false;
    index.RememberClassDirectory(QFileInfo(known).absolutePath());
    ASSERT_TRUE(index.AddOrUpdateFileFromDisk(spelled));
    // A file name without ".uc" still adds its class, and names are sorted without regard to case.
    index.AddOrUpdateFile(QStringLiteral("Untitled"), QStringLiteral("class aardvark;\n"));

    QStringList names;
    index.CollectClassNames(&names);
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("aardvark FooBar Known Object"));

    TQNCompletionItemList items;
    index.CollectTypeCompletionItems(&items);
    const TQNCompletionItem* item = ItemNamed(items, QStringLiteral("Known"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Kind, uskClass);
    EXPECT_EQ(item->SourceFileName, known);
    EXPECT_EQ(item->Line, 1);
    EXPECT_NE(ItemNamed(items, QStringLiteral("int")), nullptr);
    EXPECT_EQ(ItemNamed(items, QStringLiteral("Foobar")), nullptr); // the known spelling came first
    EXPECT_NE(ItemNamed(items, QStringLiteral("FooBar")), nullptr);
}
