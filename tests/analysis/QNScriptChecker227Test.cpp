// The checker's Unreal 227 rules: container, button and modifier rules of variable types,
// cppbitmask blocks, Construct, Any and array Sort; with and without a project index.

#include "QNProjectIndex.h"
#include "QNScriptCheckerTestSupport.h"

#include <gtest/gtest.h>

// Without an index the checker knows only built-ins and what the script declares. Containers
// inside array or lazyarray warn, and so do bool or container types in a map, with the bool
// warning first. class<> inside a container is no container. Conflicting modifier pairs warn, and
// a button caption must be a quoted string or name.
TEST(QNScriptChecker227Test, VariableTypes)
{
    TQNScriptChecker checker(nullptr);
    // Each row gives a name, the script text with @N markers, and the expected diagnostics, each
    // prefixed by the marker of the position it reports.
    RunCheckCases(
        checker,
        {
            {"array of arrays",
             "var @1array<array<int>> A;",
             {"@1  Warning: [Unreal 227 only] Arrays or maps within arrays are not supported by 227 containers."}},
            {"lazy array of maps",
             "var @1lazyarray<map<int, int> > A;",
             {"@1  Warning: [Unreal 227 only] Arrays or maps within arrays are not supported by 227 containers."}},
            {"bool map",
             "var @1map<string, bool> M;",
             {"@1  Warning: [Unreal 227 only] Bool maps are not allowed in Unreal 227."}},
            {"bool key and container value, in this order",
             "var @1map<bool, array<int>> M;",
             {"@1  Warning: [Unreal 227 only] Bool maps are not allowed in Unreal 227.",
              "@1  Warning: [Unreal 227 only] Arrays or maps within maps are not supported."}},
            {"plain containers", "var array<int> A;\nvar map<class<Actor>, int> M;\nvar array<class<Actor> > C;", {}},
            {"const and protected",
             "@1var const protected int X;",
             {"@1  Warning: Variable is both constant and protected?"}},
            {"const and protected local",
             "function F() { @1local const protected int @2X; }",
             {"@1  Warning: Variable is both constant and protected?", "@2  Warning: Unused local variable 'X'"}},
            {"repnotify both ways",
             "@1var repnotify norepnotify int X;",
             {"@1  Warning: Variable is both repnotify and norepnotify?"}},
            {"button with a string caption", "var button<\"Fire\"> B;\nvar button<'Fire'> C;", {}},
            {"button with a bare caption",
             "var button<@1Fire> B;",
             {"@1  Error: Button caption must contain a constant string or name"}},
            {"pointers have no rule", "var pointer P;\nvar const pointer<FFoo*> Q;", {}},
        });
}

// Inside cppbitmask only var declarations of bool or boolean pass. A missing '(', '{' or '}' each
// has its own error, and a missing '}' also raises the general unclosed-brace error. A typeless
// var gets both the cppbitmask and the general var error. A block inside a function is reported
// for its scope, but its body is still checked.
TEST(QNScriptChecker227Test, CppBitmaskBlocks)
{
    TQNScriptChecker checker(nullptr);
    RunCheckCases(checker, {
                               {"booleans only", "cppbitmask(Flags) { var bool A; var() boolean B; };", {}},
                               {"other types and expressions",
                                "cppbitmask(Flags) { var bool A; var @1int B; @2C; }",
                                {"@1  Error: You can only declare booleans inside CppBitMask!",
                                 "@2  Error: Invalid expression 'C' inside CppBitMask"}},
                               {"inside a function the block is still checked",
                                "function F() { @1cppbitmask(X) { var @2byte B; } }",
                                {"@1  Error: CppBitmask is only allowed at class scope",
                                 "@2  Error: You can only declare booleans inside CppBitMask!"}},
                               {"no '('", "@1cppbitmask Flags;", {"@1  Error: cppbitmask: missing '('"}},
                               {"no '{'", "@1cppbitmask(Flags) var bool A;", {"@1  Error: cppbitmask: missing '{'"}},
                               {"no '}'",
                                "cppbitmask(Flags) @1{ var bool A;",
                                {"@1  Error: Unclosed '{', expected '}'", "@1  Error: Missing '}' in cppbitmask!"}},
                               {"var without type",
                                "cppbitmask(Flags) { @1var; }",
                                {"@1  Error: cppbitmask var: missing type",
                                 "@1  Error: var declaration: missing type and variable name"}},
                           });
}

// Named Construct arguments are checked for duplicates regardless of case, as A and a show. They
// are checked against the struct's fields when the struct is known: built-in, declared in the
// script or indexed. Positional arguments are not checked, empty parentheses are an error and a
// plain call named Construct is left alone.
TEST(QNScriptChecker227Test, Construct)
{
    TQNScriptChecker checker(nullptr);
    RunCheckCases(checker,
                  {
                      {"fields of a built-in struct",
                       "V = Construct<Vector>(X=1, @1X=2, @2W=3);",
                       {"@1  Error: 'Construct': Specified value 'X' twice!",
                        "@2  Error: 'Construct': Couldn't find value 'W' in Vector"}},
                      {"zero parameters", "V = @1Construct<Vector>();", {"@1  Error: 'Construct': Has zero parms?"}},
                      {"unknown struct: duplicates only",
                       "S = Construct<SNoSuch>(A=1, @1a=2);",
                       {"@1  Error: 'Construct': Specified value 'a' twice!"}},
                      {"struct of the text",
                       "struct SPair { var int A, B; };\nP = Construct<SPair>(A=1, B=2, @1C=3);",
                       {"@1  Error: 'Construct': Couldn't find value 'C' in SPair"}},
                      {"positional arguments are not checked",
                       "V = Construct<Rotator>(1, 2, 3);\nC = Construct<Color>(R=1, G=2, B=3, A=4);",
                       {}},
                      {"angle never closed", "V = Construct<@1Vector", {"@1  Error: Construct: missing '>'"}},
                      {"a function named Construct", "Construct(5);", {}},
                  });
}

// Any rules apply only to variables of type any, so the int parameter's IsType goes unreported.
// IsType(struct) needs a struct name after it, and IsType accepts built-in types such as int.
// GetStruct and SetStruct reject an enum or unknown name and accept built-in and local structs.
TEST(QNScriptChecker227Test, AnyCalls)
{
    TQNScriptChecker checker(nullptr);
    RunCheckCases(
        checker,
        {
            {"IsType",
             "function F(int I)\n{\n    local any A;\n    A.IsType(struct, Vector);\n    A.@1IsType(struct);\n"
             "    A.IsType(@2NoSuchType);\n    A.IsType(int);\n    I.IsType(NoSuchType);\n}",
             {"@1  Error: Invalid struct name inside Any.IsType", "@2  Error: Invalid type name in Any.IsType"}},
            {"GetStruct and SetStruct",
             "struct SLocal { var int N; };\nenum ELocal { EL_A };\nvar any Payload;\n"
             "function F()\n{\n    Payload.GetStruct(Rotator);\n    Payload.SetStruct(SLocal);\n"
             "    Payload.GetStruct(@1ELocal);\n    Payload.SetStruct(@2SNoSuch);\n}",
             {"@1  Error: Invalid struct name inside Any.GetStruct",
              "@2  Error: Invalid struct name inside Any.SetStruct"}},
        });
}

// A comparator must be a declared, non-native function that returns bool and takes two parameters
// of the element type. boolean and integer count as bool and int. None is an error, an undeclared
// name is not reported, and Sort on a non-array is ignored.
TEST(QNScriptChecker227Test, ArraySort)
{
    TQNScriptChecker checker(nullptr);
    RunCheckCases(
        checker,
        {
            {"comparators",
             "function bool Cmp(int A, int B) { return A < B; }\n"
             "function NoReturn(int A, int B) { }\n"
             "function bool Mixed(float A, int B) { return true; }\n"
             "function bool Single(int A) { return true; }\n"
             "native function bool NativeCmp(int A, int B);\n"
             "native(999) final function bool IndexedCmp(int A, int B);\n"
             "function F()\n{\n    local array<int> L;\n"
             "    L.Sort(@1None);\n    L.Sort(Cmp);\n    L.Sort(@2NoReturn);\n    L.Sort(@3Mixed);\n"
             "    L.Sort(@4Single);\n    L.Sort(Undeclared);\n    L.Sort(@5NativeCmp);\n    L.Sort(@6IndexedCmp);\n}",
             {"@1  Error: Call to array sort function for 'L': function parameter is None!",
              "@2  Error: Call to array sort function for 'L': sort function has mismatching parameters or invalid return value type!",
              "@3  Error: Call to array sort function for 'L': sort function has mismatching parameters or invalid return value type!",
              "@4  Error: Call to array sort function for 'L': sort function has mismatching parameters or invalid return value type!",
              "@5  Error: Call to array sort function for 'L': function parameter is a native function!",
              "@6  Error: Call to array sort function for 'L': function parameter is a native function!"}},
            {"boolean and integer spellings, struct elements",
             "struct SItem { var int N; };\nvar array<SItem> Items;\nvar lazyarray<int> Counts;\n"
             "function boolean ByN(SItem A, SItem B) { return A.N < B.N; }\n"
             "function bool ByCount(integer A, int B) { return A < B; }\n"
             "function F() { Items.Sort(ByN); Counts.Sort(ByCount); }",
             {}},
            {"not an array", "var int L;\nfunction F() { L.Sort(None); }", {}},
        });
}

// Faults of the sort and Any rules that made valid scripts fail.
TEST(QNScriptChecker227Test, ValidComparatorsAndScopesGiveNothing)
{
    // Types are looked up per scope, so a local or parameter affects only its own function body. A
    // comparator declared in both the class and a state is checked once. A parameter named
    // NativeIndex does not make its function native.
    TQNScriptChecker checker(nullptr);
    RunCheckCases(
        checker,
        {
            {"a parameter named NativeIndex does not make a comparator native",
             "function bool ByIndex(int NativeIndex, int Other) { return NativeIndex < Other; }\n"
             "function F() { local array<int> L; L.Sort(ByIndex); }",
             {}},
            {"a comparator overridden in a state is counted once",
             "var array<int> Scores;\n"
             "function bool Cmp(int A, int B) { return A < B; }\n"
             "state Reversed\n{\n    function bool Cmp(int A, int B) { return A > B; }\nBegin:\n    Scores.Sort(Cmp);\n}\n"
             "function F() { Scores.Sort(Cmp); }",
             {}},
            {"a local of another function does not type the class variable",
             "var Actor Items;\n"
             "function G() { local any Items; Items = 1; }\n"
             "function F() { Items.IsType(NoSuchType); Items.Sort(None); }",
             {}},
            {"a local of another function does not hide the array",
             "var array<int> Items;\n"
             "function G() { local Actor Items; Items = None; }\n"
             "function F() { Items.Sort(@1None); }",
             {"@1  Error: Call to array sort function for 'Items': function parameter is None!"}},
            {"a parameter types its own body",
             "function F(array<int> Items) { Items.Sort(@1None); }\nfunction G() { Items.Sort(None); }",
             {"@1  Error: Call to array sort function for 'Items': function parameter is None!"}},
        });
}

// Types and structs from the index: found without loading scripts from disk.
class QNScriptCheckerIndexTest : public ::testing::Test {
protected:
    // The root's edit package directories are remembered before GameTypes is parsed, and GameTypes
    // is the only script parsed here.
    void SetUp() override
    {
        mTree.WriteStandardGame();
        mIndex.RememberEditPackageDirectoriesForRoot(mTree.Root());
        ASSERT_TRUE(mIndex.AddOrUpdateFileFromDisk(mTree.ScriptPath(QStringLiteral("GameTypes"))));
    }

    // Each checker below holds a pointer to mIndex, which lives as long as the fixture.
    TGameTreeFixture mTree;
    TQNProjectIndex mIndex;
};

// TeamInfo, ETeam and the GameTypes class all come from the indexed GameTypes script. IsType
// accepts the enum, the class and the struct, while GetStruct rejects the enum.
TEST_F(QNScriptCheckerIndexTest, IndexedTypesAndStructFields)
{
    TQNScriptChecker checker(&mIndex);
    RunCheckCases(
        checker,
        {
            {"fields of an indexed struct",
             "T = Construct<TeamInfo>(Team=TEAM_Red, Score=1, @1Bogus=2);",
             {"@1  Error: 'Construct': Couldn't find value 'Bogus' in TeamInfo"}},
            {"indexed types in Any calls",
             "var any A;\nfunction F()\n{\n    A.IsType(ETeam);\n    A.IsType(GameTypes);\n    A.IsType(struct, TeamInfo);\n"
             "    A.GetStruct(TeamInfo);\n    A.GetStruct(@1ETeam);\n}",
             {"@1  Error: Invalid struct name inside Any.GetStruct"}},
        });
}

TEST_F(QNScriptCheckerIndexTest, LooksUpTypesWithoutLoadingScripts)
{
    TQNScriptChecker checker(&mIndex);
    // Range lives in Object.uc, which is known on disk but not indexed yet: it counts as
    // unknown, so Construct reports no fields and IsType reports the name. (The event-manager
    // support test may load Actor; nothing here needs Object.)
    RunCheckCases(checker, {
                               {"not loaded",
                                "var any A;\nfunction F() { R = Construct<Range>(Anything=1); A.IsType(@1Range); }",
                                {"@1  Error: Invalid type name in Any.IsType"}},
                           });
    // Checking the text did not parse Object, even though auto-loading from known directories is
    // on.
    EXPECT_EQ(mIndex.GetParsedFile(mTree.ScriptPath(QStringLiteral("Object"))), nullptr);
    EXPECT_TRUE(mIndex.bAutoLoadClassesFromKnownDirectories);
    // Once indexed, the same text is checked against the struct's fields.
    ASSERT_TRUE(mIndex.AddOrUpdateFileFromDisk(mTree.ScriptPath(QStringLiteral("Object"))));
    // Range's fields are now known: Min passes, Anything is reported, and IsType(Range) is no
    // longer flagged.
    RunCheckCases(checker,
                  {
                      {"loaded",
                       "var any A;\nfunction F() { R = Construct<Range>(Min=0, @1Anything=1); A.IsType(Range); }",
                       {"@1  Error: 'Construct': Couldn't find value 'Anything' in Range"}},
                  });
}
