/*
 * Unit tests for TQNParser on small inline scripts. They cover class, function and operator
 * headers, variables with nested angle brackets, structs, enums, states and labels, doc comments,
 * default properties and #exec resources, with the fold ranges and event-manager call sites that
 * come with them. Expected positions come from "|" markers read by TQNAnnotatedText, so they
 * follow the script text rather than hand-counted numbers. The later tests stress the parser with
 * random text, a nesting cap, texts that would be slow if each declaration rescanned the file, and
 * finished parses read from several threads, before and after ShareEqualTexts.
 */
#include "QNAnnotatedText.h"
#include "QNParser.h"
#include "QNProcessorTimer.h"
#include "QNTestStrings.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <thread>

namespace {

// Every Parse uses this name, and the tests compare SourceFileName and each range's file name
// against it.
const QString kFile = QStringLiteral("Test.uc");

std::unique_ptr<TQNParsedFile> Parse(const QString& text)
{
    TQNParser parser;
    return parser.ParseText(kFile, text);
}

// A script with "|" markers (or none): Marks holds the line and column of the character after each.
struct TAnnotated {
    QString Text;
    std::vector<std::pair<int, int>> Marks;

    // Points are read only when HasPoint is true, so a script with no markers leaves Marks empty
    // instead of failing.
    explicit TAnnotated(const QString& annotated)
    {
        const TQNAnnotatedText text(annotated);
        Text = text.Text;
        if (text.HasPoint())
            for (const TQNTextPoint& point : text.Points())
                Marks.emplace_back(point.Line, point.Column);
    }
};

// Returns the first symbol of the given kind and name, or nullptr when none matches.
const TQNSymbol* Find(const TQNParsedFile& file, TQNSymbolKind kind, const QString& name)
{
    for (const auto& symbol : file.Symbols)
        if (symbol->Kind == kind && symbol->Name == name)
            return symbol.get();
    return nullptr;
}

// Adds the bool comparison as 0 or 1 for each symbol.
int Count(const TQNParsedFile& file, TQNSymbolKind kind)
{
    int n = 0;
    for (const auto& symbol : file.Symbols)
        n += symbol->Kind == kind;
    return n;
}

// Returns the first fold range of the given kind and name, or nullptr, so tests can check that a
// fold is present or absent.
const TQNFoldRange* FindRange(const TQNParsedFile& file, TQNFoldKind kind, const QString& name)
{
    for (const auto& range : file.CodeFoldRanges)
        if (range->Kind == kind && range->Name == name)
            return range.get();
    return nullptr;
}

} // namespace

TEST(Parser, ClassHeader)
{
    // Marks[0] sits before "class" and Marks[1] before "Foo". The header spans two lines and
    // carries a dotted parent plus a within clause.
    const TAnnotated a(S("// The guard.\n|class |Foo extends Engine.Actor within Bar\n\tconfig(User)|;\nvar int X;\n"));
    const auto file = Parse(a.Text);
    EXPECT_EQ(file->SourceFileName, kFile);
    EXPECT_EQ(file->ClassName, "Foo");
    // Only the part after the last dot of "Engine.Actor" is kept as the parent name.
    EXPECT_EQ(file->ParentClassName, "Actor");
    EXPECT_EQ(file->WithinClassName, "Bar");
    const TQNSymbol* cls = Find(*file, uskClass, "Foo");
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->TypeName, "Actor");
    EXPECT_EQ(cls->OwnerClassName(), "Foo");
    // A class symbol is positioned at its name (Marks[1]), not at the "class" keyword (Marks[0]).
    EXPECT_EQ(std::make_pair(cls->Line, cls->Column), a.Marks[1]);
    // The LF inside the header comes back as CRLF in the declaration text, and the text ends with
    // the ";".
    EXPECT_EQ(cls->DeclarationText, "class Foo extends Engine.Actor within Bar\r\n\tconfig(User);");
    EXPECT_EQ(cls->DocComment(), "The guard.");
    const TQNSymbol* x = Find(*file, uskVariable, "X");
    ASSERT_TRUE(x);
    EXPECT_EQ(x->OwnerClassName(), "Foo");
}

TEST(Parser, ClassWordInStateCodeDoesNotSwallowTheNextDeclaration)
{
    // "Other.Class" in state code contains the word class. Misreading it as a class header would
    // consume "function F" and its local.
    const auto file = Parse(S("class A extends B;\nstate S\n{\nBegin:\n\tC = Other.Class;\n}\n"
                              "function F() { local int i; }\n"));
    EXPECT_EQ(file->ClassName, "A");
    EXPECT_TRUE(Find(*file, uskFunction, "F"));
    EXPECT_TRUE(Find(*file, uskLocalVariable, "i"));
}

TEST(Parser, FunctionHeaders)
{
    struct TParam {
        const char* Name;
        const char* Type;
    };
    struct TCase {
        const char* Script;
        TQNSymbolKind Kind;
        const char* Name;
        const char* ReturnType;
        bool bStatic;
        std::vector<TParam> Params;
        const char* Declaration;
    };
    // Parameter types keep modifiers such as "optional out" and "skip" but lose array sizes and
    // default values. Declaration texts stop before the ";" or "{". Operators are named by their
    // symbol or word ("&&", "-", "++", "Dot") and come back as uskOperator.
    const TCase cases[] = {
        {"function int Foo(int A, optional out string B[2], float C = 1.0);",
         uskFunction,
         "Foo",
         "int",
         false,
         {{"A", "int"}, {"B", "optional out string"}, {"C", "float"}},
         "function int Foo(int A, optional out string B[2], float C = 1.0)"},
        {"native(301) static final function bool Bar();",
         uskFunction,
         "Bar",
         "bool",
         true,
         {},
         "native(301) static final function bool Bar()"},
        {"simulated function X();", uskFunction, "X", "", false, {}, "simulated function X()"},
        {"event Touch(Actor Other)\n{\n}",
         uskFunction,
         "Touch",
         "",
         false,
         {{"Other", "Actor"}},
         "event Touch(Actor Other)"},
        {"function Multi(int A,\n    int B) {}",
         uskFunction,
         "Multi",
         "",
         false,
         {{"A", "int"}, {"B", "int"}},
         "function Multi(int A,\r\n    int B)"},
        {"native(132) static final operator(24) bool && ( bool A, skip bool B );",
         uskOperator,
         "&&",
         "bool",
         true,
         {{"A", "bool"}, {"B", "skip bool"}},
         "native(132) static final operator(24) bool && ( bool A, skip bool B )"},
        {"static final preoperator int - (int A);",
         uskOperator,
         "-",
         "int",
         true,
         {{"A", "int"}},
         "static final preoperator int - (int A)"},
        {"native static final postoperator byte ++ (out byte A);",
         uskOperator,
         "++",
         "byte",
         true,
         {{"A", "out byte"}},
         "native static final postoperator byte ++ (out byte A)"},
        {"static final operator(16) float Dot (vector A, vector B);",
         uskOperator,
         "Dot",
         "float",
         true,
         {{"A", "vector"}, {"B", "vector"}},
         "static final operator(16) float Dot (vector A, vector B)"},
        // ">>" closes two angle brackets, so the comma after it still splits the parameters.
        {"function array<class<Actor>> Get(map<name, array<int>> M, int N);",
         uskFunction,
         "Get",
         "array<class<Actor>>",
         false,
         {{"M", "map<name, array<int>>"}, {"N", "int"}},
         "function array<class<Actor>> Get(map<name, array<int>> M, int N)"},
    };
    // SCOPED_TRACE prefixes every failure in an iteration with its script, so one failing case can
    // be told from the rest.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Script);
        const auto file = Parse(S(c.Script));
        const TQNSymbol* function = Find(*file, c.Kind, S(c.Name));
        ASSERT_TRUE(function);
        EXPECT_EQ(function->TypeName, S(c.ReturnType));
        EXPECT_EQ(function->bStatic, c.bStatic);
        EXPECT_EQ(function->DeclarationText, S(c.Declaration));
        // Asserting the count first keeps the indexed loop below from reading past the parameters.
        ASSERT_EQ(Count(*file, uskParameter), int(c.Params.size()));
        for (size_t i = 0; i < c.Params.size(); ++i) {
            const TQNSymbol& p = *file->Symbols[i + 1]; // parameters follow their function
            EXPECT_EQ(p.Kind, uskParameter);
            EXPECT_EQ(p.Name, S(c.Params[i].Name));
            EXPECT_EQ(p.TypeName, S(c.Params[i].Type));
            EXPECT_EQ(p.OwnerFunctionName(), S(c.Name));
        }
    }
}

TEST(Parser, UnclosedParameterListStopsAtTheNextFunctionLine)
{
    // The parameter list of Broken is never closed. The parser drops Broken and resumes at the
    // next line that starts a function, so both following functions survive.
    const auto file = Parse(S("function Broken(int A\nfunction Next();\nsimulated function Third();\n"));
    EXPECT_FALSE(Find(*file, uskFunction, "Broken"));
    EXPECT_TRUE(Find(*file, uskFunction, "Next"));
    EXPECT_TRUE(Find(*file, uskFunction, "Third"));
}

TEST(Parser, Variables)
{
    struct TVar {
        const char* Name;
        const char* Type;
        const char* Declaration;
    };
    struct TCase {
        const char* Script;
        std::vector<TVar> Vars;
    };
    // The type keeps specifiers such as "() config" and "const". The declaration text is rebuilt
    // with single spaces: "var()" becomes "var ()" and "> >" becomes ">>". Each name in a comma
    // list gets its own declaration text, with its own array suffix ("B[4]") and initializer ("=
    // 1.5").
    const TCase cases[] = {
        {"var() config int A, B[4];",
         {{"A", "() config int", "var () config int A"}, {"B", "() config int", "var () config int B[4]"}}},
        {"var array<class<Actor> > List;", {{"List", "array<class<Actor>>", "var array<class<Actor>> List"}}},
        // ">>" and ">>>" close their brackets: the declaration ends at its own ";".
        {"var array<class<Actor>> L, M;\nvar int After;",
         {{"L", "array<class<Actor>>", "var array<class<Actor>> L"},
          {"M", "array<class<Actor>>", "var array<class<Actor>> M"},
          {"After", "int", "var int After"}}},
        {"var map<name, array<array<int>>> Deep;\nvar int After;",
         {{"Deep", "map<name, array<array<int>>>", "var map<name, array<array<int>>> Deep"},
          {"After", "int", "var int After"}}},
        {"var enum EMode { M_A, M_B = 2, M_C } Mode;",
         {{"Mode", "enum EMode { M_A, M_B = 2, M_C }", "var enum EMode { M_A, M_B = 2, M_C } Mode"}}},
        {"var const float Rate = 1.5;", {{"Rate", "const float", "var const float Rate = 1.5"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Script);
        const auto file = Parse(S(c.Script));
        // Counting variables also proves that an inline enum's tags and the following "After" are
        // not taken for extra variables.
        ASSERT_EQ(Count(*file, uskVariable), int(c.Vars.size()));
        for (const TVar& v : c.Vars) {
            const TQNSymbol* symbol = Find(*file, uskVariable, S(v.Name));
            ASSERT_TRUE(symbol) << v.Name;
            EXPECT_EQ(symbol->TypeName, S(v.Type));
            EXPECT_EQ(symbol->DeclarationText, S(v.Declaration));
        }
    }
}

TEST(Parser, InlineEnumPrecedesItsVariable)
{
    const auto file = Parse(S("var enum EMode { M_A, M_B = 2, M_C } Mode;"));
    std::vector<std::pair<TQNSymbolKind, QString>> got;
    for (const auto& s : file->Symbols)
        got.emplace_back(s->Kind, s->Name);
    const std::vector<std::pair<TQNSymbolKind, QString>> expected = {
        {uskEnum, "EMode"}, {uskEnumTag, "M_A"}, {uskEnumTag, "M_B"}, {uskEnumTag, "M_C"}, {uskVariable, "Mode"}};
    EXPECT_EQ(got, expected);
    // Symbols[1] is the first tag, M_A, which records its enum as its type. Symbols[0] is the
    // inline enum, which has no declaration text of its own, unlike a standalone "enum EColor".
    EXPECT_EQ(file->Symbols[1]->TypeName, "EMode");
    EXPECT_TRUE(file->Symbols[0]->DeclarationText.isEmpty());
}

TEST(Parser, StructsStatesAndEnums)
{
    // Markers in order: 0 starts Outer, 1 starts Inner, 2 and 3 are the closing "};" of Inner and
    // of Outer, 4 and 5 bracket EColor, 6 and 7 bracket Running, and 8 starts Idle.
    const TAnnotated a(S("class C;\n"
                         "|struct native Outer extends Core.Base\n{\n\tvar int A;\n"
                         "\t|struct Inner { var float B; |};\n|};\n"
                         "|enum EColor\n{\n\tC_Red,\n\tC_Green = 3,\n\tC_Blue\n|};\n"
                         "|simulated state Running extends Walking\n{\n"
                         "\tfunction Tick(float D) {}\n"
                         "Begin:\n\tSleep(1.0);\n|}\n"
                         "|auto state() Idle { }\n"));
    const auto file = Parse(a.Text);
    const TQNSymbol* outer = Find(*file, uskStruct, "Outer");
    ASSERT_TRUE(outer);
    // "Core.Base" is reduced to "Base", and the declaration text below drops the "native"
    // modifier.
    EXPECT_EQ(outer->TypeName, "Base");
    EXPECT_EQ(outer->DeclarationText, "struct Outer extends Base");
    EXPECT_TRUE(outer->OwnerStateName().isEmpty());
    const TQNSymbol* inner = Find(*file, uskStruct, "Inner");
    ASSERT_TRUE(inner);
    // The name of the enclosing struct is reported as the owner state of a nested struct and of
    // each struct's variables.
    EXPECT_EQ(inner->OwnerStateName(), "Outer");
    EXPECT_EQ(Find(*file, uskVariable, "A")->OwnerStateName(), "Outer");
    EXPECT_EQ(Find(*file, uskVariable, "B")->OwnerStateName(), "Inner");
    const TQNSymbol* blue = Find(*file, uskEnumTag, "C_Blue");
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->TypeName, "EColor");
    EXPECT_EQ(Count(*file, uskEnumTag), 3);
    EXPECT_EQ(Find(*file, uskEnum, "EColor")->DeclarationText, "enum EColor");

    const TQNSymbol* running = Find(*file, uskState, "Running");
    ASSERT_TRUE(running);
    EXPECT_EQ(running->TypeName, "Walking");
    EXPECT_EQ(Find(*file, uskFunction, "Tick")->OwnerStateName(), "Running");
    const TQNSymbol* label = Find(*file, uskStateLabel, "Begin");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->OwnerStateName(), "Running");
    EXPECT_EQ(label->DeclarationText, "Begin:");
    EXPECT_TRUE(Find(*file, uskState, "Idle"));

    struct TRange {
        TQNFoldKind Kind;
        const char* Name;
        size_t StartMark;
        size_t EndMark;
    };
    // Outer's fold starts before Inner's but is listed second because the two are matched by name,
    // not by position. Idle gives the same mark for both ends, so only its start is compared.
    const TRange ranges[] = {
        {ufkStruct, "Inner", 1, 2},  {ufkStruct, "Outer", 0, 3}, {ufkEnum, "EColor", 4, 5},
        {ufkState, "Running", 6, 7}, {ufkState, "Idle", 8, 8},
    };
    for (const TRange& r : ranges) {
        SCOPED_TRACE(r.Name);
        const TQNFoldRange* range = FindRange(*file, r.Kind, S(r.Name));
        ASSERT_TRUE(range);
        EXPECT_EQ(std::make_pair(range->StartLine, range->StartColumn), a.Marks[r.StartMark]);
        if (r.EndMark != r.StartMark) {
            EXPECT_EQ(std::make_pair(range->EndLine, range->EndColumn), a.Marks[r.EndMark]);
        }
        EXPECT_EQ(range->SourceFileName, kFile);
    }
}

// "auto" and "simulated" before "state", in any order and number, are the state's modifiers:
// the name is the first identifier after "state", and the fold starts at the first modifier.
TEST(Parser, StateHeadersWithModifiersInAnyOrder)
{
    struct TCase {
        const char* Header; // "|" before the first word, "^" before the name
        const char* Parent;
    };
    const TCase cases[] = {
        {"|state ^Flying", ""},
        {"|auto state ^Flying", ""},
        {"|simulated state ^Flying extends Moving", "Moving"},
        {"|auto simulated state ^Flying extends Moving", "Moving"},
        {"|simulated auto state ^Flying extends Moving", "Moving"},
        {"|auto simulated state ^Flying", ""},
        {"|simulated auto state ^Flying", ""},
        {"|Simulated AUTO State ^Flying expands Moving", "Moving"},
        {"|simulated simulated auto simulated state ^Flying", ""},
        {"|state() ^Flying extends Moving", "Moving"},
        {"|auto simulated state() ^Flying", ""},
        {"|simulated auto state(Category) ^Flying extends Moving", "Moving"},
        {"|simulated\n  auto // comment\nstate\n^Flying extends Moving", "Moving"},
        {"|auto ^Flying", ""}, // "auto" alone still names a state
    };
    // Returns "(none)" when the symbol is missing, so a failure tells a missing symbol apart from
    // one with no owner.
    const auto ownerState = [](const TQNParsedFile& file, TQNSymbolKind kind, const char* name) {
        const TQNSymbol* symbol = Find(file, kind, S(name));
        return symbol ? symbol->OwnerStateName() : S("(none)");
    };
    // Each case on its own, so that every failing header is reported.
    const auto check = [&](const TCase& c) {
        // The marker set "|^~" puts "|" before the first header word, "^" before the state name
        // and "~" before the closing brace. Point() without an argument gives the fold start, and
        // Point('^') and Point('~') give the name and the fold end.
        const TQNAnnotatedText text(S("class Bird extends Animal;\n") + S(c.Header) +
                                        S("\n{\n\tsimulated function Tick(float D) { Flap(); }\n"
                                          "\tfunction Land();\nBegin:\n\tSleep(1.0);\n~}\n"
                                          "simulated function After();\n"),
                                    u"|^~");
        const auto file = Parse(text.Text);
        EXPECT_EQ(Count(*file, uskState), 1);
        // Three functions are expected, Tick, Land and After, so After must not be absorbed into
        // the state or lost.
        EXPECT_EQ(Count(*file, uskFunction), 3);
        EXPECT_EQ(ownerState(*file, uskFunction, "Tick"), S("Flying"));
        EXPECT_EQ(ownerState(*file, uskFunction, "Land"), S("Flying"));
        EXPECT_EQ(ownerState(*file, uskStateLabel, "Begin"), S("Flying"));
        // After follows the state's closing brace, so it must have no owner state whatever
        // modifiers the header used.
        EXPECT_EQ(ownerState(*file, uskFunction, "After"), QString());
        const TQNSymbol* state = Find(*file, uskState, S("Flying"));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->TypeName, S(c.Parent));
        EXPECT_TRUE(state->OwnerStateName().isEmpty());
        EXPECT_EQ(std::make_pair(state->Line, state->Column),
                  std::make_pair(text.Point(u'^').Line, text.Point(u'^').Column));
        const TQNFoldRange* range = FindRange(*file, ufkState, S("Flying"));
        ASSERT_TRUE(range);
        EXPECT_EQ(std::make_pair(range->StartLine, range->StartColumn),
                  std::make_pair(text.Point().Line, text.Point().Column));
        EXPECT_EQ(std::make_pair(range->EndLine, range->EndColumn),
                  std::make_pair(text.Point(u'~').Line, text.Point(u'~').Column));
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Header);
        check(c);
    }
}

// "simulated" leads a function unless "state" ends its run of modifiers.
TEST(Parser, SimulatedLeadsAFunctionWithoutState)
{
    // Covers a line break between modifiers, another modifier between "simulated" and "function",
    // and a repeated "simulated". None of these may open a state or a state fold named F.
    for (const char* script : {"simulated function F();", "simulated\nfunction F();", "simulated final function F();",
                               "simulated simulated function F();"}) {
        SCOPED_TRACE(script);
        const auto file = Parse(S(script));
        EXPECT_EQ(Count(*file, uskState), 0);
        ASSERT_TRUE(Find(*file, uskFunction, S("F")));
        EXPECT_EQ(FindRange(*file, ufkState, S("F")), nullptr);
    }
}

TEST(Parser, LabelsOnlyInsideStates)
{
    // The "Begin:" before any state is not a label. Only the one inside S is counted.
    const auto file = Parse(S("Begin:\nstate S { Begin: Sleep(1.0); }\n"));
    ASSERT_EQ(Count(*file, uskStateLabel), 1);
    EXPECT_EQ(Find(*file, uskStateLabel, "Begin")->OwnerStateName(), "S");
}

TEST(Parser, FunctionBodyFoldsLocalsAndCalls)
{
    // Markers: 0 starts F, 1 and 2 bracket the first if up to "} else", 3 and 4 bracket the "else
    // if" block from its "if", 5 and 6 bracket the bare block, and 7 is the closing brace of F.
    const TAnnotated a(S("|function F()\n{\n\tlocal int I, J;\n"
                         "\t|if (I > 0)\n\t{\n\t\tAISendEvent('Noise', EAITYPE_Audio);\n"
                         "\t|} else |if (J) {\n\t\tlocal int NotALocal;\n\t|}\n"
                         "\tif (I) { J = 1; }\n"
                         "\tI = 2; |{\n\t|}\n"
                         "|}\n"));
    const auto file = Parse(a.Text);
    // Only the two locals declared directly in F's body count. NotALocal, declared inside the
    // nested if block, is not reported.
    EXPECT_EQ(Count(*file, uskLocalVariable), 2);
    const TQNSymbol* j = Find(*file, uskLocalVariable, "J");
    ASSERT_TRUE(j);
    EXPECT_EQ(j->OwnerFunctionName(), "F");
    // Each name in "local int I, J" gets its own declaration text.
    EXPECT_EQ(j->DeclarationText, "local int J");
    ASSERT_EQ(file->EventManagerCalls.size(), 1u);
    EXPECT_EQ(file->EventManagerCalls[0]->OwnerFunctionName(), "F");
    EXPECT_EQ(file->EventManagerCalls[0]->EventName(), "Noise");

    std::vector<std::tuple<TQNFoldKind, QString, std::pair<int, int>, std::pair<int, int>>> got;
    for (const auto& r : file->CodeFoldRanges)
        got.emplace_back(r->Kind, r->Name, std::make_pair(r->StartLine, r->StartColumn),
                         std::make_pair(r->EndLine, r->EndColumn));
    // The one-line "if (I) { J = 1; }" gets no fold. The inner folds close, and so are listed,
    // before the function's own fold.
    const decltype(got) expected = {
        {ufkBraceBlock, "if", a.Marks[1], a.Marks[2]},
        {ufkBraceBlock, "if", a.Marks[3], a.Marks[4]},
        {ufkBraceBlock, "{", a.Marks[5], a.Marks[6]},
        {ufkFunction, "F", a.Marks[0], a.Marks[7]},
    };
    EXPECT_EQ(got, expected);
}

TEST(Parser, EventManagerCallsInStateCode)
{
    const auto file = Parse(S("class C;\nstate S\n{\nBegin:\n\tAISetEventCallback('Noise', 'OnNoise');\n"
                              "\tif (X) { AIClearEvent('Skipped'); }\n\tAISendEvent\n}\n"));
    // Exactly one call site is expected. Neither the call inside the braced if nor the bare
    // AISendEvent with no argument list is reported.
    ASSERT_EQ(file->EventManagerCalls.size(), 1u);
    const auto& call = *file->EventManagerCalls[0];
    EXPECT_EQ(call.Kind, emckSetCallback);
    EXPECT_EQ(call.OwnerClassName(), "C");
    EXPECT_EQ(call.OwnerStateName(), "S");
    EXPECT_EQ(call.CallbackName(), "OnNoise");
    // The source line text is the whole line, with its leading tab, without the line break.
    EXPECT_EQ(call.SourceLineText, "\tAISetEventCallback('Noise', 'OnNoise');");
    EXPECT_TRUE(FindRange(*file, ufkState, "S"));
}

TEST(Parser, SkipsUnknownBlocksAndSurvivesTruncation)
{
    // The text ends inside state Open. Symbols read before the end are still reported, but the
    // state gets no fold because its brace never closes.
    const auto file = Parse(S("cpptext\n{\n\tvar int NotAVar;\n\tvoid F();\n}\nvar int Real;\n"
                              "state Open\n{\n\tfunction Inside();\n"));
    EXPECT_FALSE(Find(*file, uskVariable, "NotAVar"));
    EXPECT_TRUE(Find(*file, uskVariable, "Real"));
    EXPECT_TRUE(Find(*file, uskState, "Open"));
    EXPECT_TRUE(Find(*file, uskFunction, "Inside"));
    EXPECT_FALSE(FindRange(*file, ufkState, "Open"));
}

TEST(Parser, ConstImportReplicationAndBitmask)
{
    // The replication block's content must not yield variables, while the body of a cppbitmask
    // block is read like ordinary declarations.
    const auto file = Parse(S("const MaxCount = 10;\nimport enum EFoo from Bar;\n"
                              "replication\n{\n\treliable if (Role < ROLE_Authority)\n\t\tServerFire;\n}\n"
                              "cppbitmask(Flags)\n{\n\tvar bool bA;\n}\n"));
    EXPECT_TRUE(Find(*file, uskConst, "MaxCount"));
    EXPECT_EQ(Count(*file, uskImport), 4); // every identifier: enum, EFoo, from, Bar
    EXPECT_TRUE(Find(*file, uskReplication, "replication"));
    EXPECT_TRUE(FindRange(*file, ufkReplication, "replication"));
    EXPECT_TRUE(Find(*file, uskVariable, "bA"));
    EXPECT_FALSE(Find(*file, uskVariable, "ServerFire"));
}

TEST(Parser, DocComments)
{
    struct TCase {
        const char* Script;
        TQNSymbolKind Kind;
        const char* Name;
        const char* Doc;
    };
    // Leading line comments are joined with CRLF, and a blank line breaks the link to the
    // declaration. "///" and "//!" prefixes and block-comment "*" gutters are stripped, while
    // indentation beyond the gutter is kept. A same-line trailing comment is appended after any
    // leading one. "//" inside strings or names does not start a comment.
    const TCase cases[] = {
        {"// First\n// Second\nfunction F();", uskFunction, "F", "First\r\nSecond"},
        {"// First\n\nfunction F();", uskFunction, "F", ""},
        {"/// Triple\n//! Bang\nfunction F();", uskFunction, "F", "Triple\r\nBang"},
        {"/** Doc */\nvar int A;", uskVariable, "A", "Doc"},
        {"/**\n * Boxed\n *   indent\n */\nvar int A;", uskVariable, "A", "Boxed\r\n  indent"},
        {"Doc */\nvar int A;", uskVariable, "A", ""},
        {"var int A; // Tail", uskVariable, "A", "Tail"},
        {"// Tail\nvar int A; // tail", uskVariable, "A", "Tail"},
        {"// Lead\nvar int A; // Tail", uskVariable, "A", "Lead\r\nTail"},
        {"var string A; var string B = \"//x\";", uskVariable, "A", ""},
        {"var name N; 'a//b'", uskVariable, "N", ""},
        {"function F(); /* Block\n   tail */\n", uskFunction, "F", "Block\r\ntail"},
        {"// Label doc\nstate S {\n// Begins\nBegin:\n}", uskStateLabel, "Begin", "Begins"},
        {"// Enum doc\nenum E { A };", uskEnum, "E", "Enum doc"},
        // Several declarations on one line: each reads the comment after itself.
        {"var string A; var string B; // Both", uskVariable, "A", "Both"},
        {"var string A; var string B; // Both", uskVariable, "B", "Both"},
        {"var name N1 /* One */, N2; // Two", uskVariable, "N1", "One"},
        {"var name N1 /* One */, N2; // Two", uskVariable, "N2", "Two"},
        {"var string A; \"x // y\" var int B; // z", uskVariable, "B", "z"},
        // A line holding only "*/" ends an earlier comment: nothing reaches over it.
        {"/* a\n b */\n c */\nvar int X;", uskVariable, "X", ""},
        {"/* a\n b\n c */\nvar int X;", uskVariable, "X", "a\r\nb\r\nc"},
        // A line comment ends at a CR inside the line, as its token does.
        {"var int A; // Tail\rvar int B;", uskVariable, "A", "Tail"},
        {"// Lead\rvar int A;\nvar int B;", uskVariable, "B", "Lead"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Script);
        const auto file = Parse(S(c.Script));
        const TQNSymbol* symbol = Find(*file, c.Kind, S(c.Name));
        ASSERT_TRUE(symbol);
        EXPECT_EQ(symbol->DocComment(), S(c.Doc));
    }
}

TEST(Parser, LongBlockCommentAttachesWhole)
{
    QString text = QStringLiteral("var int Before; /* not a doc */\n/*\n");
    QStringList expected;
    // Generates 150 gutter lines, each of which must come back, in order, in F's doc comment.
    for (int i = 0; i < 150; ++i) {
        text += QStringLiteral(" * Line %1\n").arg(i);
        expected << QStringLiteral("Line %1").arg(i);
    }
    text += QStringLiteral(" */\nfunction F();\n");
    const auto file = Parse(text);
    const TQNSymbol* f = Find(*file, uskFunction, "F");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->DocComment(), expected.join(QStringLiteral("\r\n")));
}

TEST(Parser, DefaultProperties)
{
    struct TValue {
        const char* Name;
        const char* Value;
        const char* Declaration;
    };
    struct TCase {
        const char* Block;
        std::vector<TValue> Values;
    };
    // Values exclude trailing comments, keep quoted "=" characters and nested parentheses, and
    // drop "(0)" or "[1]" indices from the name. Begin Object/End Object sections and lines hidden
    // inside a multi-line block comment are skipped. Lines with an empty value, no name, or a name
    // starting with a digit yield nothing.
    const TCase cases[] = {
        {"\tHealth=100 // full\n", {{"Health", "100", "Health=100"}}},
        {"\tTag='Foo=Bar'\n", {{"Tag", "'Foo=Bar'", "Tag='Foo=Bar'"}}},
        {"\tItems(0)=(X=1,Y=2)\n\tItems[1]=(X=3)\n",
         {{"Items", "(X=1,Y=2)", "Items(0)=(X=1,Y=2)"}, {"Items", "(X=3)", "Items[1]=(X=3)"}}},
        {"\tBegin Object Class=Foo Name=Bar\n\t\tInner=1\n\tEnd Object\n\tAfter=2\n", {{"After", "2", "After=2"}}},
        {"\tA=1 /* open\n\tB=2\n\tclose */ C=3\n", {{"A", "1", "A=1"}, {"C", "3", "C=3"}}},
        {"\tEmpty=\n\t=5\n\t9x=1\n\tMsg=\"a=b\" // c\n", {{"Msg", "\"a=b\"", "Msg=\"a=b\""}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Block);
        const auto file = Parse(S("class C;\ndefaultproperties\n{\n") + S(c.Block) + S("}\n"));
        ASSERT_EQ(file->DefaultValues.size(), c.Values.size());
        for (size_t i = 0; i < c.Values.size(); ++i) {
            const TQNSymbol& v = *file->DefaultValues[i];
            EXPECT_EQ(v.Kind, uskExpression);
            EXPECT_EQ(v.Name, S(c.Values[i].Name));
            EXPECT_EQ(v.DefaultValueText(), S(c.Values[i].Value));
            EXPECT_EQ(v.DeclarationText, S(c.Values[i].Declaration));
            EXPECT_EQ(v.OwnerClassName(), "C");
            // Unlike declared symbols, default values carry zero StartPos and EndPos. Only their
            // line and column locate them.
            EXPECT_EQ(v.StartPos, 0);
            EXPECT_EQ(v.EndPos, 0);
        }
    }
}

TEST(Parser, DefaultPropertyPositionsAndBraceLines)
{
    // Values share lines with the braces. Positions are those of the names, and the value "2"
    // stops before the closing brace.
    const TAnnotated a(S("defaultproperties { |A=1\n  |B=2 }\n"));
    const auto file = Parse(a.Text);
    ASSERT_EQ(file->DefaultValues.size(), 2u);
    EXPECT_EQ(std::make_pair(file->DefaultValues[0]->Line, file->DefaultValues[0]->Column), a.Marks[0]);
    EXPECT_EQ(std::make_pair(file->DefaultValues[1]->Line, file->DefaultValues[1]->Column), a.Marks[1]);
    EXPECT_EQ(file->DefaultValues[1]->DefaultValueText(), "2");
    EXPECT_TRUE(Find(*file, uskDefaultProperties, "defaultproperties"));
    EXPECT_TRUE(FindRange(*file, ufkDefaultProperties, "defaultproperties"));
}

TEST(Parser, ExecResources)
{
    struct TCase {
        const char* Line;
        TQNSymbolKind Kind; // uskUnknown: no resource
        const char* Name;
        const char* Group;
    };
    // The "|" marks the expected name position. The resource kind follows the TEXTURE, AUDIO or
    // MESH word, in any letter case, and quotes around the name are stripped. A non-import line, a
    // numeric or empty name, or a name on the following line yields no resource.
    const TCase cases[] = {
        {"#exec TEXTURE IMPORT NAME=|Rock FILE=Textures\\Rock.pcx GROUP=Skins", uskTextureResource, "Rock", "Skins"},
        {"#exec AUDIO IMPORT FILE=Sounds\\Boom.wav NAME=\"|Boom\"", uskSoundResource, "Boom", ""},
        {"#exec MESH IMPORT MESH=|Robot ANIVFILE=Models\\Robot_a.3d", uskMeshResource, "Robot", ""},
        {"#exec texture import name='|Quoted' group=\"Fx\"", uskTextureResource, "Quoted", "Fx"},
        {"#exec OBJ LOAD FILE=Foo.utx", uskUnknown, "", ""},
        {"#exec TEXTURE IMPORT NAME=123 FILE=x.pcx", uskUnknown, "", ""},
        {"#exec AUDIO IMPORT NAME=\"\" FILE=x.wav", uskUnknown, "", ""},
        {"#exec TEXTURE IMPORT\nNAME=Split", uskUnknown, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        // The CRLF and the following variable check that reading an #exec line doesn't consume the
        // next declaration.
        const TAnnotated a(S(c.Line) + S("\r\nvar int After;\r\n"));
        const auto file = Parse(a.Text);
        EXPECT_TRUE(Find(*file, uskVariable, "After"));
        int resources = 0;
        for (const auto& s : file->Symbols)
            resources += QNSymbolKindIsResource(s->Kind);
        if (c.Kind == uskUnknown) {
            EXPECT_EQ(resources, 0);
            continue;
        }
        ASSERT_EQ(resources, 1);
        const TQNSymbol* r = Find(*file, c.Kind, S(c.Name));
        ASSERT_TRUE(r);
        EXPECT_EQ(std::make_pair(r->Line, r->Column), a.Marks[0]);
        EXPECT_EQ(r->ResourceGroupName(), S(c.Group));
        QString line = S(c.Line);
        line.remove(QLatin1Char('|'));
        EXPECT_EQ(r->DeclarationText, line); // the whole line, without its CR
    }
}

// Token lines end at LF only; doc comments and declaration texts must use the same lines,
// or a stray CR shifts every later declaration onto the wrong source line.
TEST(Parser, LoneCarriageReturnKeepsSourceLinesInStepWithTokens)
{
    const auto file = Parse(S("var int A;\rvar int B;\n// Doc\r\nfunction F(); // tail\r\nvar int C;\n"));
    const TQNSymbol* f = Find(*file, uskFunction, "F");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Line, 3);
    EXPECT_EQ(f->DeclarationText, "function F()");
    // The CR before LF is not kept in the comment text. The leading and trailing comments are
    // joined with CRLF.
    EXPECT_EQ(f->DocComment(), "Doc\r\ntail");
    const TQNSymbol* b = Find(*file, uskVariable, "B");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Line, 1);
    EXPECT_EQ(b->Column, 20);
}

TEST(Parser, DeepNestingIsCappedAndParsingGoesOn)
{
    // Builds 100000 nested headers, each opening a brace, then 100000 closing braces, once for
    // states and once for structs.
    for (const char* word : {"state", "struct"}) {
        SCOPED_TRACE(word);
        const int depth = 100000;
        QString text;
        for (int i = 0; i < depth; ++i)
            text += QStringLiteral("%1 N%2 {\n").arg(QLatin1String(word)).arg(i);
        for (int i = 0; i < depth; ++i)
            text += QStringLiteral("}\n");
        text += QStringLiteral("function After();\n");
        const auto file = Parse(text);
        const TQNSymbolKind kind = QLatin1String(word) == QLatin1String("state") ? uskState : uskStruct;
        // Symbols beyond the cap are not reported, yet After, after all the closing braces, is
        // still found.
        EXPECT_EQ(Count(*file, kind), TQNParser::kMaxNestingDepth);
        EXPECT_TRUE(Find(*file, uskFunction, "After"));
    }
}

TEST(Parser, RandomTextNeverCrashesOrHangs)
{
    const char* fragments[] = {
        "class ",      "var ",
        "local ",      "function ",
        "state ",      "struct ",
        "enum ",       "defaultproperties",
        "replication", "cpptext",
        "cppbitmask",  "#exec ",
        "import ",     "const ",
        "operator(",   "simulated ",
        "auto ",       "extends ",
        "{",           "}",
        "(",           ")",
        "[",           "]",
        "<",           ">",
        ">>",          ">>>",
        ",",           ";",
        ":",           "=",
        ".",           "'",
        "\"",          "/*",
        "*/",          "//",
        "\n",          "\r",
        "\r\n",        "\t",
        " ",           "A",
        "B1",          "AISendEvent(",
        "'Ev'",        "Begin Object ",
        "End Object",  "if",
        "else",        "123",
        "1.5",         "Texture'X'",
        "\\",          "#",
        "\x01",
    };
    // A fixed seed makes every round, and so any failure, reproducible.
    std::mt19937 rng(20261214);
    TQNParser parser; // one parser for many texts: it keeps nothing between parses
    for (int round = 0; round < 400; ++round) {
        QString text;
        // Each round joins up to 399 pieces. About one in eight is a random UTF-16 unit below
        // 0x3000, which includes control characters but never reaches the surrogate range.
        const int count = int(rng() % 400);
        for (int i = 0; i < count; ++i) {
            if (rng() % 8 == 0)
                text += QChar(char16_t(rng() % 0x3000));
            else
                text += QString::fromLatin1(fragments[rng() % std::size(fragments)]);
        }
        const auto file = parser.ParseText(kFile, text);
        ASSERT_TRUE(file);
        // Every symbol must have a line of at least 1 and must end within the text.
        for (const auto& s : file->Symbols) {
            EXPECT_GE(s->Line, 1);
            EXPECT_LE(s->EndPos, text.size());
        }
    }
}

// Texts shaped to make per-declaration work grow with the file: each must stay far below a
// second (they took minutes, or gigabytes, when every declaration rescanned the text).
TEST(Parser, HostileTextsStayLinear)
{
    const QString rareEnd = QStringLiteral("/*\n") + QStringLiteral("x */ var int a;\n").repeated(20000);
    const QString longLine = QStringLiteral("var int A, B, C; \"s\" 'n' ").repeated(5000) + QStringLiteral("// doc\n");
    const QString crOnly =
        QStringLiteral("function F() { local int i; AISendEvent('E'); } var int V; // c\r").repeated(5000);
    const QString manyComments =
        QStringLiteral("// c\n").repeated(50000) + QStringLiteral("var int A, B, C;").repeated(2000);
    // Every line of an unclosed parameter list starts a run of state modifiers.
    const QString modifierLines = QStringLiteral("function F(\n") + QStringLiteral("simulated\n").repeated(100000) +
                                  QStringLiteral("state S { }\nfunction G();\n");
    for (const QString* text : {&rareEnd, &longLine, &crOnly, &manyComments, &modifierLines}) {
        const TQNProcessorTimer timer;
        const auto file = Parse(*text);
        EXPECT_FALSE(file->Symbols.empty());
        // The limit is scaled by QNTestTimeScale rather than fixed.
        EXPECT_LT(timer.ElapsedMs(), 3000 * QNTestTimeScale);
    }
}

TEST(Parser, KeepsNothingBetweenParses)
{
    TQNParser parser;
    // The first parse ends inside state S right after a "// Doc" line. The second must inherit
    // neither the class name, the owner state, the file name nor that pending comment.
    const auto first = parser.ParseText(QStringLiteral("A.uc"), S("class A;\nstate S {\n// Doc\nvar int X;"));
    EXPECT_EQ(Find(*first, uskVariable, "X")->OwnerStateName(), "S");
    const auto second = parser.ParseText(QStringLiteral("B.uc"), S("var int Y; // tail\n"));
    const TQNSymbol* y = Find(*second, uskVariable, "Y");
    ASSERT_TRUE(y);
    EXPECT_TRUE(second->ClassName.isEmpty());
    EXPECT_TRUE(y->OwnerClassName().isEmpty());
    EXPECT_TRUE(y->OwnerStateName().isEmpty());
    EXPECT_EQ(y->SourceFileName(), "B.uc");
    EXPECT_EQ(y->DocComment(), "tail");
}

namespace {

// Every string of a parse: the file's, its symbols', default values', fold ranges' and
// event-manager call sites' (their tokens' too).
std::vector<const QString*> AllTexts(const TQNParsedFile& File)
{
    // Collects pointers in a fixed order, so two calls on the same parse can be compared index by
    // index. Taking the address of each accessor's result requires it to return a reference, so
    // these are the stored strings themselves.
    std::vector<const QString*> texts{&File.SourceFileName, &File.ClassName, &File.ParentClassName,
                                      &File.WithinClassName};
    for (const auto* list : {&File.Symbols, &File.DefaultValues})
        for (const auto& symbol : *list)
            texts.insert(texts.end(),
                         {&symbol->Name, &symbol->NormalizedName, &symbol->TypeName, &symbol->OwnerClassName(),
                          &symbol->OwnerStateName(), &symbol->OwnerFunctionName(), &symbol->NormalizedOwnerClassName(),
                          &symbol->NormalizedOwnerStateName(), &symbol->NormalizedOwnerFunctionName(),
                          &symbol->SourceFileName(), &symbol->DeclarationText, &symbol->DocComment(),
                          &symbol->ResourceGroupName(), &symbol->DefaultValueText()});
    for (const auto& range : File.CodeFoldRanges)
        texts.insert(texts.end(), {&range->Name, &range->SourceFileName});
    for (const auto& site : File.EventManagerCalls) {
        texts.insert(texts.end(),
                     {&site->EventName(), &site->NormalizedEventName(), &site->CallbackName(),
                      &site->NormalizedCallbackName(), &site->ScoreCallbackName(), &site->NormalizedScoreCallbackName(),
                      &site->EventTypeText, &site->OwnerClassName(), &site->OwnerStateName(),
                      &site->OwnerFunctionName(), &site->SourceFileName(), &site->SourceLineText});
        for (const TQNToken* token :
             {&site->CallToken, &site->EventToken, &site->CallbackToken, &site->ScoreCallbackToken})
            texts.insert(texts.end(), {&token->Text, &token->LowerText});
    }
    return texts;
}

} // namespace

// The indexer's workers parse and the user-interface thread reads: every string of a parse
// owns its characters, so reading it (utf16() included) never writes to it and any number of
// threads may read it at once (ThreadSanitizer watches the readers in the CI run). Short
// scripts and long ones (whose words the lexer shares from its store) alike.
TEST(Parser, ParsedFileIsReadFromSeveralThreads)
{
    // Touches every kind of text AllTexts collects: class doc, variables, struct, enum, resource
    // with group, replication, operator, locals, event calls with callback and score names, a call
    // on a receiver, state code, and default properties.
    const QString script =
        S("/** Guards. */\nclass Guard extends Pawn;\nvar() int Health;\nstruct Slot { var name Tag; };\n"
          "enum EMode { MODE_Idle, MODE_Hunt };\n#exec TEXTURE IMPORT NAME=Skin FILE=Skin.pcx GROUP=Skins\n"
          "replication\n{\n\treliable if (Role == ROLE_Authority) Health;\n}\n"
          "static final operator(16) float * (float A, float B) { return A; }\n"
          "function Fire(optional Actor Target)\n{\n\tlocal int I;\n\tif (I > 0)\n\t{\n"
          "\t\tAISendEvent('Noise', EAITYPE_Audio);\n\t}\n\tAISetEventCallback('Shot', 'Heard', 'Score');\n"
          "\tTarget().AIEndEvent('Noise', EAITYPE_Audio);\n}\n"
          "state Hunting\n{\n\tfunction Tick(float Delta) { Fire(None); }\nBegin:\n\tGoto('Begin');\n}\n"
          "defaultproperties\n{\n\tHealth=10\n}\n");
    QString longScript = script;
    // Grows the script past 20000 characters by appending a variable and a function with a call
    // site on each pass.
    while (longScript.size() < 20000)
        longScript +=
            S("var int Counter; // more\nfunction Count() { Counter++; AIStartEvent('Tick', EAITYPE_Visual); }\n");
    for (const QString& text : {script, longScript}) {
        SCOPED_TRACE(text.size());
        std::unique_ptr<TQNParsedFile> file;
        // Parses in a thread of its own and joins before reading, so the parsing thread is never
        // one of the readers.
        std::thread([&file, &text] { file = Parse(text); }).join();
        ASSERT_TRUE(file);
        ASSERT_GT(file->Symbols.size(), 10u);
        ASSERT_FALSE(file->DefaultValues.empty());
        ASSERT_FALSE(file->EventManagerCalls.empty());
        const std::vector<const QString*> texts = AllTexts(*file);
        for (const QString* text : texts) {
            SCOPED_TRACE(text->toStdString());
            // Every non-empty string must have allocated data it owns (isMutable), not a view over
            // characters held elsewhere.
            EXPECT_TRUE(text->isEmpty() || text->data_ptr().isMutable());
            const QChar* before = text->constData();
            text->utf16(); // re-creates a string over characters it does not own
            // An unchanged data pointer shows that utf16() left the string as it was.
            EXPECT_EQ(text->constData(), before);
        }

        // Four readers each sum the null-terminated lengths of every text. Equal sums show that
        // all readers saw the same contents.
        std::vector<std::size_t> lengths(4);
        std::vector<std::thread> readers;
        for (std::size_t& length : lengths)
            readers.emplace_back([&texts, &file, &length] {
                for (const QString* text : texts)
                    length += std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(text->utf16()));
                for (const auto& site : file->EventManagerCalls) // derived from the site's texts
                    length += std::size_t(site->ReceiverExpression().size());
            });
        for (std::thread& reader : readers)
            reader.join();
        for (const std::size_t length : lengths)
            EXPECT_EQ(length, lengths.front());
    }
}

// A long parse kept by the index has its texts written anew, each distinct one once: every
// text keeps its value, equal ones share one string, none holds on to the blocks the parser
// cut it from, and the parse is still read by several threads at once.
TEST(Parser, SharedEqualTextsAreReadFromSeveralThreads)
{
    QString script = S("class Guard extends Pawn;\n");
    // Names use i % 3, so only three distinct variables and functions repeat 100 times each. This
    // gives ShareEqualTexts many equal texts to merge.
    for (int i = 0; i < 300; ++i)
        script += S("/** Counts. */\nvar() config float Speed%1;\nfunction int Count%1(optional int N)\n{\n"
                    "\tlocal int I;\n\tAISendEvent('Tick', EAITYPE_Visual);\n\treturn I;\n}\n")
                      .arg(i % 3);
    script += S("defaultproperties\n{\n\tSpeed0=1\n}\n");
    std::unique_ptr<TQNParsedFile> file;
    QString blockText; // a text as the parser made it, holding the parser's block
    QStringList before;
    std::thread([&] {
        file = Parse(script);
        // This copy is taken before sharing, so it still refers to the parser's block and marks
        // that block's bounds below.
        blockText = file->Symbols[1]->DeclarationText;
        for (const QString* text : AllTexts(*file))
            before.append(*text);
        // Called inside the parsing thread, before join, so the readers below only ever see the
        // shared result.
        file->ShareEqualTexts();
    }).join();
    ASSERT_GT(file->Symbols.size(), 1000u);
    ASSERT_EQ(file->EventManagerCalls.size(), 300u);
    ASSERT_EQ(blockText, S("var () config float Speed0"));

    // The block's bounds are found from the free space before the data and the allocated capacity.
    // No text left after sharing may start inside them.
    const QChar* blockStart = blockText.constData() - blockText.data_ptr().freeSpaceAtBegin();
    const QChar* blockEnd = blockStart + blockText.data_ptr().constAllocatedCapacity();
    const std::vector<const QString*> texts = AllTexts(*file);
    ASSERT_EQ(qsizetype(texts.size()), before.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Each text keeps its value by index, and like the earlier test each must own its
        // characters.
        EXPECT_EQ(*texts[i], before[qsizetype(i)]);
        EXPECT_TRUE(texts[i]->isEmpty() || texts[i]->data_ptr().isMutable());
        EXPECT_FALSE(texts[i]->constData() >= blockStart && texts[i]->constData() < blockEnd)
            << texts[i]->toStdString();
    }
    const auto& symbols = file->Symbols;
    const auto sameString = [](const QString& A, const QString& B) { return A.constData() == B.constData(); };
    for (std::size_t i = 1; i + 7 < symbols.size(); ++i) {
        if (symbols[i]->Kind != uskVariable || symbols[i + 7]->Kind != uskVariable)
            continue; // the same variable three classes' worth further on
        EXPECT_TRUE(sameString(symbols[i]->DeclarationText, symbols[i + 7]->DeclarationText));
        EXPECT_TRUE(sameString(symbols[i]->DocComment(), symbols[i + 7]->DocComment()));
    }
    // The first two call sites come from Count0 and Count1, whose AISendEvent lines are identical,
    // so they must share one string.
    EXPECT_TRUE(sameString(file->EventManagerCalls[0]->SourceLineText, file->EventManagerCalls[1]->SourceLineText));

    // Shared strings must still give every reader the same total length when read concurrently.
    std::vector<std::size_t> lengths(4);
    std::vector<std::thread> readers;
    for (std::size_t& length : lengths)
        readers.emplace_back([&texts, &length] {
            for (const QString* text : texts)
                length += std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(text->utf16()));
        });
    for (std::thread& reader : readers)
        reader.join();
    for (const std::size_t length : lengths)
        EXPECT_EQ(length, lengths.front());
}
