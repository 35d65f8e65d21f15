/*
 * Checks TQNCppParser, which turns C++ source text into a TQNCppParsedFile holding classes,
 * lowercased type aliases, IMPLEMENT_FUNCTION native registrations, and symbols for functions,
 * methods and fields. Most tests parse a snippet with ParseText and compare the one-line summaries
 * built by Describe. Others run single passes and helpers directly on lexer tokens, such as
 * BuildBraceDepths, ParseClasses, FindDirectOwnerClass and FindMatchingToken. The expected results
 * record the parser's word-level reading, in which macros are ordinary words. The last tests feed
 * random and highly repetitive text to check that parsing never crashes and stays within time
 * limits.
 */
#include "QNAnnotatedText.h"
#include "QNCppParser.h"
#include "QNProcessorTimer.h"
#include "QNQtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>


namespace {

std::unique_ptr<TQNCppParsedFile> ParseText(const QString& Text)
{
    // Every snippet is parsed under the same relative name; Parse stores an expanded absolute form
    // of it, as SourceFileNameIsExpanded checks.
    return TQNCppParser::Parse(u"Sample.cpp"_qs, Text);
}

// One line per symbol: "method Owner::Name(count:types) Type<Element*>* def static" or
// "field Owner::Name Type[]".
QString Describe(const TQNCppSymbol& Symbol)
{
    QString d;
    // Any kind other than function, method or field prints as 'unknown', so an unexpected kind
    // shows in the failure text.
    switch (Symbol.Kind) {
    case cskFunction:
        d = u"function "_qs;
        break;
    case cskMethod:
        d = u"method "_qs;
        break;
    case cskField:
        d = u"field "_qs;
        break;
    default:
        d = u"unknown "_qs;
        break;
    }
    if (!Symbol.OwnerName.isEmpty())
        d += Symbol.OwnerName + u"::"_qs;
    d += Symbol.Name;
    // Fields get no parameter part. Functions and methods always print the count, followed by the
    // types after ':' when the list is non-empty. So 'F(2:,)' means two parameters whose recorded
    // types are empty strings.
    if (Symbol.Kind != cskField) {
        d += u'(' + QString::number(Symbol.ParameterCount);
        if (!Symbol.ParameterTypeNames.isEmpty())
            d += u':' + Symbol.ParameterTypeNames.join(u',');
        d += u')';
    }
    const TQNCppTypeInfo& type = Symbol.TypeInfo;
    // The type part appears only for a valid type. A template element type is shown in angle
    // brackets with its own pointer depth, so element 'AActor' at depth 1 under 'TArray' prints
    // 'TArray<AActor*>'.
    if (type.IsValid()) {
        d += u' ' + type.TypeName;
        if (!type.ElementTypeName.isEmpty())
            d += u'<' + type.ElementTypeName + QString(type.ElementPointerDepth, u'*') + u'>';
        d += QString(type.PointerDepth, u'*');
    }
    // The array mark is tested outside the validity check, so '[]' still prints when no type name
    // was recorded.
    if (type.bIsArray)
        d += u"[]"_qs;
    if (Symbol.bIsDefinition)
        d += u" def"_qs;
    if (Symbol.bIsStatic)
        d += u" static"_qs;
    return d;
}

QStringList DescribeAll(const TQNCppParsedFile& File)
{
    QStringList lines;
    for (const auto& symbol : File.Symbols)
        lines << Describe(*symbol);
    return lines;
}

struct TSymbolCase {
    const char* Name;
    QString Text;
    QStringList Expected;
};

void CheckSymbols(const std::vector<TSymbolCase>& Cases)
{
    // Every case is parsed in full, and all summaries are compared in the order the parser stored
    // them in Symbols.
    for (const TSymbolCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        const auto file = ParseText(c.Text);
        EXPECT_EQ(DescribeAll(*file), c.Expected);
    }
}

// Removes the "|" marker and returns its 1-based line and column.
QString TakeCaret(const QString& Text, std::int32_t& Line, std::int32_t& Column)
{
    // TQNAnnotatedText does the marker removal; its line and column are copied out before the
    // stripped text is returned.
    const TQNAnnotatedText text(Text);
    Line = text.Line();
    Column = text.Column();
    return text.Text;
}

} // namespace

TEST(CppParser, NativeRegistrations)
{
    struct Case {
        QString Text;
        int Index; // -1: no registration
        QString Owner;
        QString Exec;
    };
    // Accepted: the macro name in any case, decimal or hex indexes, L and UL suffixes, and 'class'
    // before the owner. Rejected: a negative number, a named constant, an expression, two numbers,
    // a missing or empty argument, an index above the 32-bit signed range, and a missing closing
    // parenthesis.
    const Case cases[] = {
        {u"IMPLEMENT_FUNCTION( AActor, 512, execSpawn );"_qs, 512, u"AActor"_qs, u"execSpawn"_qs},
        {u"implement_function(UObject, 0x10, execFoo)"_qs, 16, u"UObject"_qs, u"execFoo"_qs},
        {u"IMPLEMENT_FUNCTION(AActor, 512L, execFoo)"_qs, 512, u"AActor"_qs, u"execFoo"_qs},
        {u"IMPLEMENT_FUNCTION(AActor, 7UL, execFoo)"_qs, 7, u"AActor"_qs, u"execFoo"_qs},
        {u"IMPLEMENT_FUNCTION(class AActor, 0, AActor::execBar)"_qs, 0, u"AActor"_qs, u"AActor"_qs},
        {u"IMPLEMENT_FUNCTION(AActor, -1, execFoo)"_qs, -1, {}, {}},
        {u"IMPLEMENT_FUNCTION(AActor, INDEX_NONE, execFoo)"_qs, -1, {}, {}},
        {u"IMPLEMENT_FUNCTION(AActor, 1+2, execFoo)"_qs, -1, {}, {}},
        {u"IMPLEMENT_FUNCTION(AActor, 512)"_qs, -1, {}, {}},
        {u"IMPLEMENT_FUNCTION(AActor, 5 1, execFoo)"_qs, -1, {}, {}},
        {u"IMPLEMENT_FUNCTION(AActor, 4294967296, execFoo)"_qs, -1, {}, {}},
        {u"IMPLEMENT_FUNCTION(, 3, execFoo)"_qs, -1, {}, {}},
        {u"IMPLEMENT_FUNCTION(AActor, 3, )"_qs, -1, {}, {}},
        {u"IMPLEMENT_FUNCTION(AActor, 3, execFoo"_qs, -1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        const auto file = ParseText(c.Text);
        // A negative expected index marks a row that must produce no registration at all.
        if (c.Index < 0) {
            EXPECT_TRUE(file->NativeRegistrations.empty());
            continue;
        }
        ASSERT_EQ(file->NativeRegistrations.size(), 1u);
        const TQNCppNativeRegistration& r = *file->NativeRegistrations[0];
        EXPECT_EQ(r.NativeIndex, c.Index);
        EXPECT_EQ(r.OwnerName, c.Owner);
        EXPECT_EQ(r.ExecName, c.Exec);
        // Each registration carries the parsed file's expanded source name.
        EXPECT_EQ(r.SourceFileName, file->SourceFileName);
    }
}

TEST(CppParser, RegistrationPositionIsTheExecName)
{
    std::int32_t line = 0;
    std::int32_t column = 0;
    const QString text = TakeCaret(u"// natives\nIMPLEMENT_FUNCTION( AActor, 512, |execSpawn );\n"
                                   u"IMPLEMENT_FUNCTION( AActor, 513, execDestroy );"_qs,
                                   line, column);
    const auto file = ParseText(text);
    ASSERT_EQ(file->NativeRegistrations.size(), 2u);
    EXPECT_EQ(file->NativeRegistrations[0]->Line, line);
    EXPECT_EQ(file->NativeRegistrations[0]->Column, column);
    // The second call, on the next line, is read as a separate registration.
    EXPECT_EQ(file->NativeRegistrations[1]->NativeIndex, 513);
}

TEST(CppParser, TryParseIntegerLiteral)
{
    std::int32_t value = 99;
    // Surrounding blanks are trimmed, and a leading zero does not make the literal octal: '010'
    // reads as 10.
    EXPECT_TRUE(TQNCppParser::TryParseIntegerLiteral(u" 010 ", value));
    EXPECT_EQ(value, 10);
    // 0x7fffffff is the largest value accepted. One more fails and leaves value at 0 rather than
    // at the previous 2147483647.
    EXPECT_TRUE(TQNCppParser::TryParseIntegerLiteral(u"0X7fffffff", value));
    EXPECT_EQ(value, 2147483647);
    EXPECT_FALSE(TQNCppParser::TryParseIntegerLiteral(u"0x80000000", value));
    EXPECT_EQ(value, 0);
    // A bare hex prefix, a lone suffix and a decimal point are all rejected.
    EXPECT_FALSE(TQNCppParser::TryParseIntegerLiteral(u"0x", value));
    EXPECT_FALSE(TQNCppParser::TryParseIntegerLiteral(u"L", value));
    EXPECT_FALSE(TQNCppParser::TryParseIntegerLiteral(u"1.5", value));
}

TEST(CppParser, TypeAliases)
{
    struct Case {
        QString Text;
        QString Key; // empty: no alias
        QString Type;
    };
    // Keys are the alias name in lower case. The value is the first type word after an elaborating
    // keyword: 'unsigned int' gives 'int', 'TArray<FString>' gives 'TArray', and 'class UObject*'
    // gives 'UObject'. The keyword matches in any case. A list of names, a function-pointer
    // typedef, an anonymous struct body, a missing semicolon or a missing type gives no alias.
    const Case cases[] = {
        {u"typedef unsigned int UINT;"_qs, u"uint"_qs, u"int"_qs},
        {u"typedef TArray<FString> FStringArray;"_qs, u"fstringarray"_qs, u"TArray"_qs},
        {u"typedef class UObject* PObject;"_qs, u"pobject"_qs, u"UObject"_qs},
        {u"TYPEDEF INT Count;"_qs, u"count"_qs, u"INT"_qs},
        {u"typedef int A, B;"_qs, {}, {}},
        {u"typedef void (*FFunc)(INT);"_qs, {}, {}},
        {u"typedef struct { INT X; } FAnon;"_qs, {}, {}},
        {u"typedef INT Count"_qs, {}, {}},
        {u"typedef Count;"_qs, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        const auto file = ParseText(c.Text);
        if (c.Key.isEmpty()) {
            EXPECT_TRUE(file->TypeAliases.isEmpty());
        } else {
            ASSERT_EQ(file->TypeAliases.size(), 1);
            EXPECT_EQ(file->TypeAliases.value(c.Key), c.Type);
        }
    }
}

TEST(CppParser, LaterTypedefReplacesEarlier)
{
    // Keys are lowercased, so 'FIndex' and 'FINDEX' collide; the later DWORD replaces INT and only
    // one entry remains.
    const auto file = ParseText(u"typedef INT FIndex; typedef DWORD FINDEX;"_qs);
    ASSERT_EQ(file->TypeAliases.size(), 1);
    EXPECT_EQ(file->TypeAliases.value(u"findex"_qs), u"DWORD"_qs);
}

TEST(CppParser, Classes)
{
    struct Case {
        QString Text;
        QStringList Expected; // "Name:Parent"
    };
    // Each entry is the class name plus its first base. An export macro, access and virtual words
    // and a leading '::' are skipped, and only the first of several bases is kept. Forward and
    // friend declarations, anonymous structs, structs inside a parameter list, and a body that
    // never closes give no entry. An enum class records its underlying type as the parent. Nested
    // classes follow their outer class in source order.
    const Case cases[] = {
        {u"class ENGINE_API AActor : public UObject { };"_qs, {u"AActor:UObject"_qs}},
        {u"class A : public virtual B, public C { };"_qs, {u"A:B"_qs}},
        {u"struct FVector { FLOAT X; };"_qs, {u"FVector:"_qs}},
        {u"class UObject;"_qs, {}},
        {u"friend class UObject;"_qs, {}},
        {u"template<class T> class TArray { };"_qs, {u"TArray:"_qs}},
        {u"template<typename K, class V> class TMap : public TMapBase<K> { };"_qs, {u"TMap:TMapBase"_qs}},
        {u"class Outer { struct Inner { }; };"_qs, {u"Outer:"_qs, u"Inner:"_qs}},
        {u"class Broken : public UObject { INT X;"_qs, {}},
        {u"enum class EKind : BYTE { A, B };"_qs, {u"EKind:BYTE"_qs}},
        {u"struct { INT X; } Anonymous;"_qs, {}},
        {u"void F(struct FHit { } Hit);"_qs, {}},
        {u"class A : public ::B { };"_qs, {u"A:B"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        const auto file = ParseText(c.Text);
        QStringList found;
        for (const auto& info : file->Classes)
            found << info->Name + u':' + info->ParentName;
        EXPECT_EQ(found, c.Expected);
    }
}

TEST(CppParser, ClassBodyRecordsBracesDepthAndLines)
{
    const auto file =
        ParseText(u"namespace N {\nclass Outer\n{\n    struct Inner\n    {\n    };\n};\n}\n}}\nclass Later { };"_qs);
    // Classes appear in source order: Outer, Inner, Later. StartLine is the line of the class
    // keyword and EndLine the line of the closing brace. BodyDepth is the depth of tokens inside
    // the body, so the namespace brace puts Outer at 2 and Inner at 3.
    ASSERT_EQ(file->Classes.size(), 3u);
    const TQNCppClassInfo& outer = *file->Classes[0];
    const TQNCppClassInfo& inner = *file->Classes[1];
    EXPECT_EQ(outer.StartLine, 2);
    EXPECT_EQ(outer.EndLine, 7);
    EXPECT_EQ(outer.BodyDepth, 2);
    EXPECT_EQ(inner.BodyDepth, 3);
    EXPECT_EQ(inner.StartLine, 4);
    EXPECT_EQ(inner.EndLine, 6);
    // The token indexes nest: Inner's braces lie strictly inside Outer's.
    EXPECT_LT(outer.OpenTokenIndex, inner.OpenTokenIndex);
    EXPECT_GT(outer.CloseTokenIndex, inner.CloseTokenIndex);
    // Stray closing braces never drive the depth below 0.
    EXPECT_EQ(file->Classes[2]->BodyDepth, 1);
}

TEST(CppParser, BraceDepths)
{
    TQNCppTokenList tokens;
    TQNCppLexer::Tokenize(u"} a { b { } } c"_qs, &tokens);
    std::vector<std::int32_t> depths;
    TQNCppParser::BuildBraceDepths(tokens, depths);
    // Each token gets the depth it sits at. An opening brace keeps the outer depth and a closing
    // brace keeps the inner one, so the '{' at index 2 is 0 while its matching '}' at index 6 is
    // 1. The leading stray '}' stays at 0.
    EXPECT_EQ(depths, (std::vector<std::int32_t>{0, 0, 0, 1, 1, 2, 1, 0}));
}

// In-class declarations take the enclosing class as owner. Out-of-class definitions take the
// qualifier before '::'. Constructors and destructors both record the class name with no type. A
// body marks the symbol as a definition and is skipped, so calls and locals inside it give
// nothing.
TEST(CppParser, FunctionsAndMethods)
{
    // Parameter types keep only the first type word, dropping const, pointer and reference marks
    // and names. '(void)' counts as zero parameters, while an ellipsis or a bare 'unsigned' counts
    // as a parameter with an empty type. Class macros such as DECLARE_CLASS, a declaration
    // followed by an unknown word, and a body that never closes give no symbol. A
    // constructor-style global is read as a function whose arguments are untyped parameters.
    CheckSymbols({
        {"out-of-class definition",
         u"void AActor::execSpawn( FFrame& Stack, RESULT_DECL ) { P_FINISH; }"_qs,
         {u"method AActor::execSpawn(2:FFrame,RESULT_DECL) void def"_qs}},
        {"declared in the class",
         u"class AActor { virtual void PostBeginPlay(); };"_qs,
         {u"method AActor::PostBeginPlay(0) void"_qs}},
        {"constructor and destructor",
         u"class AActor { AActor(); ~AActor(); };"_qs,
         {u"method AActor::AActor(0)"_qs, u"method AActor::AActor(0)"_qs}},
        {"pure virtual",
         u"class AActor { virtual INT Tick(FLOAT DeltaTime, ELevelTick TickType) = 0; };"_qs,
         {u"method AActor::Tick(2:FLOAT,ELevelTick) INT"_qs}},
        {"class macro is a control word", u"class AActor { DECLARE_CLASS(AActor, AInfo, 0) };"_qs, {}},
        {"macro after an access label", u"class AActor { public: DECLARE_FUNCTION(execFoo); };"_qs, {}},
        {"static void parameter list", u"static void Reset(void);"_qs, {u"function Reset(0) void static"_qs}},
        {"defaults and ellipsis", u"void F(INT A, INT B=1, ...);"_qs, {u"function F(3:INT,INT,) void"_qs}},
        {"initializer list", u"AActor::AActor() : Super(), Count(0) { }"_qs, {u"method AActor::AActor(0) def"_qs}},
        {"unknown word after the parameters", u"void Foo() PURE_VIRTUAL;"_qs, {}},
        {"call inside an unrecognised block", u"extern \"C\" { Foo(3); }"_qs, {}},
        {"constructor-style global", u"FVector GOrigin(0,0,0);"_qs, {u"function GOrigin(3:,,) FVector"_qs}},
        {"inline body is skipped",
         u"class A { INT Get() const { return Helper(X); } };"_qs,
         {u"method A::Get(0) INT def"_qs}},
        {"body of a definition is skipped",
         u"void F() { INT Local; G(Local); if (Local) H(); }"_qs,
         {u"function F(0) void def"_qs}},
        {"nested qualified owner", u"void A::B::F(INT X) { }"_qs, {u"method B::F(1:INT) A def"_qs}},
        {"out-of-class destructor belongs to its class",
         u"AActor::~AActor() { }"_qs,
         {u"method AActor::AActor(0) def"_qs}},
        {"throw list and const", u"INT F(INT) const throw(FError) ;"_qs, {u"function F(1:INT) INT"_qs}},
        {"missing body close", u"void F() { G();"_qs, {}},
        {"template return type",
         u"TArray<AActor*> FindAll(const TCHAR* Name, TArray<INT>& Values);"_qs,
         {u"function FindAll(2:TCHAR,TArray) TArray<AActor*>"_qs}},
        {"unsigned alone", u"void F(unsigned, INT Count=0);"_qs, {u"function F(2:,INT) void"_qs}},
        {"method of a nested class",
         u"class O { struct I { void F(); }; void G(); };"_qs,
         {u"method I::F(0) void"_qs, u"method O::G(0) void"_qs}},
    });
}

TEST(CppParser, DoubleClosingTemplateKeepsParameterCommas)
{
    // ">>" closes both template lists, so the comma after it still separates parameters.
    CheckSymbols({
        {"nested template parameter",
         u"void F(TArray<TArray<INT>> Rows, INT Count);"_qs,
         {u"function F(2:TArray,INT) void"_qs}},
        {"nested template field",
         u"class A { TMap<FName, TArray<INT>> Index, Other; };"_qs,
         {u"field A::Index TMap<INT>"_qs, u"field A::Other TMap<INT>"_qs}},
        {"nested template global",
         u"TArray<TArray<INT>> GRows, GCols;"_qs,
         {u"field GRows TArray<INT>"_qs, u"field GCols TArray<INT>"_qs}},
        {"shift in a default value", u"void F(INT A = 1 >> 2, INT B);"_qs, {u"function F(2:INT,INT) void"_qs}},
    });
}

TEST(CppParser, GlobalVariables)
{
    // Globals are fields with no owner. Every declarator in a list shares the base type and its
    // pointer depth. An initializer is skipped up to the next comma, and an array size adds '[]'.
    // A global array whose size contains a call gives nothing, unlike the same field inside a
    // class. Using, typedef, an untyped name, an enum body and locals in a function body give no
    // field. A struct body followed by a declarator yields only the struct's own field.
    CheckSymbols({
        {"export macro", u"extern ENGINE_API FMemStack GMem;"_qs, {u"field GMem FMemStack"_qs}},
        {"two declarators with an initializer",
         u"static INT GCount = 0, GTotal;"_qs,
         {u"field GCount INT"_qs, u"field GTotal INT"_qs}},
        {"later declarator keeps the base pointer depth",
         u"INT* GA, GB;"_qs,
         {u"field GA INT*"_qs, u"field GB INT*"_qs}},
        {"array", u"TCHAR GBuffer[256];"_qs, {u"field GBuffer TCHAR[]"_qs}},
        {"array with a call in its size", u"TCHAR GBuffer[sizeof(INT)];"_qs, {}},
        {"using and typedef", u"using namespace std; typedef INT Count;"_qs, {}},
        // The function pass reads the call as a declaration: a word stands before it.
        {"initializer with a call",
         u"INT GValue = Compute(1, 2);"_qs,
         {u"field GValue INT"_qs, u"function Compute(2:,) GValue"_qs}},
        {"no type", u"GLonely;"_qs, {}},
        {"after a struct body", u"struct FInfo { INT X; } GInfo;"_qs, {u"field FInfo::X INT"_qs}},
        {"inside a function body", u"void F() { INT Local; }"_qs, {u"function F(0) void def"_qs}},
        {"enum body", u"enum EState { ES_A, ES_B };"_qs, {}},
    });
}

TEST(CppParser, Fields)
{
    // Bit-field widths and packing macros after the name are skipped. An elaborating 'class' is
    // dropped from the type while the pointer is kept, and template fields show their element
    // type. A nested struct's fields belong to that struct. Access labels do not interrupt field
    // parsing. Typedef, using, friend, function pointers and locals in inline bodies give no
    // fields, and within a file fields are listed before methods.
    CheckSymbols({
        {"several declarators",
         u"class A { FLOAT X, Y, Z; };"_qs,
         {u"field A::X FLOAT"_qs, u"field A::Y FLOAT"_qs, u"field A::Z FLOAT"_qs}},
        {"bit-field with a packing macro",
         u"class A { BITFIELD bHidden:1 GCC_PACK(4); };"_qs,
         {u"field A::bHidden BITFIELD"_qs}},
        {"elaborated pointer", u"class A { class UObject* Owner; };"_qs, {u"field A::Owner UObject*"_qs}},
        {"template element", u"class A { TArray<FName> Tags; };"_qs, {u"field A::Tags TArray<FName>"_qs}},
        {"nested struct fields stay with it",
         u"class A { struct FInner { INT X; } Inner; };"_qs,
         {u"field FInner::X INT"_qs}},
        {"after an access label",
         u"class A { public: INT Health; private: UBOOL bDead; };"_qs,
         {u"field A::Health INT"_qs, u"field A::bDead UBOOL"_qs}},
        {"array with a call in its size", u"class A { BYTE Data[sizeof(INT)]; };"_qs, {u"field A::Data BYTE[]"_qs}},
        {"alignment decorators",
         u"class A { INT Packed GCC_PACK(4); INT Aligned alignas(16); };"_qs,
         {u"field A::Packed INT"_qs, u"field A::Aligned INT"_qs, u"method A::alignas(1:) Aligned"_qs}},
        {"method is no field",
         u"class A { void F(INT X); INT Y; };"_qs,
         {u"field A::Y INT"_qs, u"method A::F(1:INT) void"_qs}},
        {"function pointer", u"class A { void (*Callback)(INT); };"_qs, {}},
        {"typedef, using and friend", u"class A { typedef INT T; using B::C; friend class D; };"_qs, {}},
        {"enum inside the class", u"class A { enum { MAX = 4 }; INT Slots[MAX]; };"_qs, {u"field A::Slots INT[]"_qs}},
        {"inline method body",
         u"class A { void F() { INT Local; } INT Kept; };"_qs,
         {u"field A::Kept INT"_qs, u"method A::F(0) void def"_qs}},
        {"static member", u"class A { static INT Count; };"_qs, {u"field A::Count INT"_qs}},
    });
}

TEST(CppParser, SymbolOrderIsGlobalsThenFieldsThenFunctions)
{
    const auto file = ParseText(u"void F();\nclass A { INT X; void G(); };\nINT GCount;\nclass B { INT Y; };"_qs);
    // Symbols are stored per pass rather than in source order: global fields first, then class
    // fields in class order, then functions and methods in source order.
    EXPECT_EQ(DescribeAll(*file), (QStringList{u"field GCount INT"_qs, u"field A::X INT"_qs, u"field B::Y INT"_qs,
                                               u"function F(0) void"_qs, u"method A::G(0) void"_qs}));
}

TEST(CppParser, SymbolPositionsLinesAndDeclarationText)
{
    std::int32_t line = 0;
    std::int32_t column = 0;
    const QString text = TakeCaret(
        u"class A\n{\n\tINT Health;\n};\n\nvoid   A::|Tick( FLOAT Delta )\n{\n\tHealth++;\n}\n"_qs, line, column);
    const auto file = ParseText(text);
    ASSERT_EQ(file->Symbols.size(), 2u);
    const TQNCppSymbol& field = *file->Symbols[0];
    EXPECT_EQ(field.Line, 3);
    // A field's position is that of its name: the tab is column 1 and 'INT ' takes columns 2 to 5,
    // so 'Health' is at column 6.
    EXPECT_EQ(field.Column, 6);
    EXPECT_EQ(field.DeclarationText, u"INT Health;"_qs);
    const TQNCppSymbol& method = *file->Symbols[1];
    EXPECT_EQ(method.Line, line);
    EXPECT_EQ(method.Column, column);
    // The body lines are those of the opening and closing braces.
    EXPECT_EQ(method.BodyStartLine, 7);
    EXPECT_EQ(method.BodyEndLine, 9);
    EXPECT_EQ(method.DeclarationText, u"void   A::Tick( FLOAT Delta )"_qs);
    EXPECT_EQ(method.SourceFileName, file->SourceFileName);
}

TEST(CppParser, SourceFileNameIsExpanded)
{
    const auto file = TQNCppParser::Parse(u"Inc/../Src/UnActor.cpp"_qs, QString());
    // '..' is resolved and the relative name made absolute against the current directory; an empty
    // text yields no symbols.
    EXPECT_EQ(file->SourceFileName, QDir::current().absoluteFilePath(u"Src/UnActor.cpp"_qs));
    EXPECT_TRUE(file->Symbols.empty());
}

TEST(CppParser, RecordsOutliveTheSourceText)
{
    // Tokens borrow the text while parsing; every record must hold its own copy.
    QString text = u"typedef INT FIndex;\nIMPLEMENT_FUNCTION(AActor, 1, execF);\n"
                   u"class AActor : public UObject { INT Health; };\nvoid AActor::execF(FFrame& S, RESULT_DECL) {}"_qs;
    const auto file = ParseText(text);
    // Overwriting and then clearing the text means any record still viewing its characters would
    // no longer see the original words.
    text.fill(u'#');
    text.clear();
    EXPECT_EQ(file->TypeAliases.value(u"findex"_qs), u"INT"_qs);
    EXPECT_EQ(file->NativeRegistrations.at(0)->ExecName, u"execF"_qs);
    EXPECT_EQ(file->Classes.at(0)->ParentName, u"UObject"_qs);
    EXPECT_EQ(DescribeAll(*file),
              (QStringList{u"field AActor::Health INT"_qs, u"method AActor::execF(2:FFrame,RESULT_DECL) void def"_qs}));
    // Here the body sits on the declaration's line, so '{}' is part of the expected text.
    EXPECT_EQ(file->Symbols.at(1)->DeclarationText, u"void AActor::execF(FFrame& S, RESULT_DECL) {}"_qs);
}

TEST(CppParser, DirectOwnerClassSkipsBodiesInside)
{
    const QString text = u"class O { INT A; void F() { INT B; } struct I { INT C; }; };"_qs;
    TQNCppTokenList tokens;
    TQNCppLexer::Tokenize(text, &tokens);
    std::vector<std::int32_t> depths;
    TQNCppParser::BuildBraceDepths(tokens, depths);
    TQNCppParsedFile file;
    // Only the class pass runs here, giving O and I; symbols are not needed for owner lookups.
    TQNCppParser::ParseClasses(tokens, depths, file);
    ASSERT_EQ(file.Classes.size(), 2u);
    // Finds the first token spelled like the name and reports its direct owner's name: '-' when
    // there is none, or an empty string when the word is absent.
    auto ownerOf = [&](const QString& name) -> QString {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (tokens.Text(i) == name) {
                const TQNCppClassInfo* owner = TQNCppParser::FindDirectOwnerClass(file, depths, std::int32_t(i));
                return owner ? owner->Name : u"-"_qs;
            }
        }
        return {};
    };
    EXPECT_EQ(ownerOf(u"A"_qs), u"O"_qs);
    // 'B' is a local inside F's body, so no class owns it directly even though the body lies
    // inside O.
    EXPECT_EQ(ownerOf(u"B"_qs), u"-"_qs);
    EXPECT_EQ(ownerOf(u"C"_qs), u"I"_qs);
    EXPECT_EQ(TQNCppParser::FindDirectOwnerClass(file, depths, -1), nullptr);
    // Indexes before the first token or past the last one give null.
    EXPECT_EQ(TQNCppParser::FindDirectOwnerClass(file, depths, 999), nullptr);
}

TEST(CppParser, HelperRoutines)
{
    TQNCppTokenList tokens;
    TQNCppLexer::Tokenize(u"a; public: static INT F(INT X, TMap<A, B> M, INT (*P)(INT, INT))"_qs, &tokens);
    // Index 7 is the '(' after F, since tokens 0 to 6 are 'a', ';', 'public', ':', 'static', 'INT'
    // and 'F'.
    const std::int32_t open = 7;
    ASSERT_EQ(tokens.Text(open), u"("_qs);
    // The function-pointer parameter's nested parentheses are balanced, so the match is the last
    // token. Index 0 is not '(' and gives -1.
    const std::int32_t close = TQNCppParser::FindMatchingToken(tokens, open, u"(", u")");
    EXPECT_EQ(close, std::int32_t(tokens.size()) - 1);
    EXPECT_EQ(TQNCppParser::FindMatchingToken(tokens, 0, u"(", u")"), -1);
    // Commas inside the template argument list and inside the nested parentheses are not counted,
    // giving three parameters. The function-pointer parameter's type is its return type, 'INT'.
    EXPECT_EQ(TQNCppParser::CountParameters(tokens, open, close), 3);
    QStringList types;
    TQNCppParser::ParseParameterTypes(tokens, open, close, types);
    EXPECT_EQ(types, (QStringList{u"INT"_qs, u"TMap"_qs, u"INT"_qs}));
    // From F, the declaration begins after the 'public:' label, at 'static' (index 4); from index
    // 0 the start is 0.
    EXPECT_EQ(TQNCppParser::FindDeclarationStart(tokens, 6), 4);
    EXPECT_EQ(TQNCppParser::FindDeclarationStart(tokens, 0), 0);
    // The static check scans only from the given start, so starting at 'INT' (index 5) misses
    // 'static'.
    EXPECT_TRUE(TQNCppParser::DeclarationIsStatic(tokens, 4, 6));
    EXPECT_FALSE(TQNCppParser::DeclarationIsStatic(tokens, 5, 6));
    EXPECT_TRUE(TQNCppParser::HasDeclarationPrefix(tokens, 6, {}));
    EXPECT_FALSE(TQNCppParser::HasDeclarationPrefix(tokens, 5, {}));
    EXPECT_TRUE(TQNCppParser::HasDeclarationPrefix(tokens, 5, u"int"));
    // Control keywords match regardless of case; DECLARE_CLASS is one, DECLARE_FUNCTION is not.
    EXPECT_TRUE(TQNCppParser::IsControlKeyword(u"Declare_Class"));
    EXPECT_FALSE(TQNCppParser::IsControlKeyword(u"DECLARE_FUNCTION"));

    TQNCppSourceLines lines;
    const QString source = u"  first \r\nsecond\rthird\n"_qs;
    // CRLF, lone CR and lone LF each end a line, so the final LF leaves an empty fourth line.
    // Lines are 1-based and trimmed, and 0 or any line past the end gives a null string.
    TQNCppParser::SplitSourceLines(source, lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(TQNCppParser::GetSourceLine(lines, 1), u"first"_qs);
    EXPECT_EQ(TQNCppParser::GetSourceLine(lines, 3), u"third"_qs);
    EXPECT_EQ(TQNCppParser::GetSourceLine(lines, 0), QString());
    EXPECT_EQ(TQNCppParser::GetSourceLine(lines, 5), QString());
}

TEST(CppParser, FunctionTerminator)
{
    struct Case {
        QString Text;       // the first ")" closes the parameters
        QString Terminator; // "" for -1
    };
    // After the parameters, const, override, throw(...) and noexcept are skipped. '= default' or
    // '= 0' must be followed by ';', and an initializer list with parenthesised or braced
    // arguments must reach '{'. An unknown word, a bare throw, a trailing arrow or running out of
    // tokens gives -1.
    const Case cases[] = {
        {u"F() const override { }"_qs, u"{"_qs},
        {u"F() = default;"_qs, u";"_qs},
        {u"F() = 0 { }"_qs, {}},
        {u"F() : A(1), B{2} { }"_qs, u"{"_qs},
        {u"F() : A(1);"_qs, {}},
        {u"F() throw() noexcept;"_qs, u";"_qs},
        {u"F() throw;"_qs, {}},
        {u"F() MACRO;"_qs, {}},
        {u"F() ->"_qs, {}},
        {u"F() const"_qs, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TQNCppTokenList tokens;
        TQNCppLexer::Tokenize(c.Text, &tokens);
        // Index 2 is the ')' of the empty parameter list, since tokens 0 and 1 are 'F' and '('.
        const std::int32_t result = TQNCppParser::FindFunctionTerminator(tokens, 2);
        EXPECT_EQ(result < 0 ? QString() : tokens.Text(std::size_t(result)).toString(), c.Terminator);
    }
}

TEST(CppParser, EngineStyleHeaderAndSource)
{
    // Data is read as Latin-1 from QN_TEST_DATA_DIR. A failed open is reported, but the empty text
    // is still parsed, so later checks fail rather than crash.
    const auto read = [](const QString& relative) {
        QFile f(QStringLiteral(QN_TEST_DATA_DIR "/") + relative);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        return QString::fromLatin1(f.readAll());
    };
    const auto header = TQNCppParser::Parse(u"Inc/QuarryActor.h"_qs, read(u"CppEngine/Inc/QuarryActor.h"_qs));
    QStringList classes;
    for (const auto& info : header->Classes)
        classes << info->Name + u':' + info->ParentName;
    // Classes appear in file order, each with its first base or an empty parent.
    EXPECT_EQ(classes, (QStringList{u"FQuarryStats:"_qs, u"AQuarryActor:AActor"_qs, u"FSlot:"_qs,
                                    u"AQuarryPawn:AQuarryActor"_qs}));
    EXPECT_EQ(header->TypeAliases.value(u"quarryid"_qs), u"DWORD"_qs);
    // Both branches of an #if are read (there is no preprocessor); macro lines, access
    // labels and inline bodies give nothing.
    EXPECT_EQ(DescribeAll(*header), (QStringList{
                                        u"field GQuarryLog FOutputDevice*"_qs,
                                        u"field FQuarryStats::Hits INT"_qs,
                                        u"field FQuarryStats::Misses INT"_qs,
                                        u"field AQuarryActor::Depth FLOAT"_qs,
                                        u"field AQuarryActor::bActive BITFIELD"_qs,
                                        u"field AQuarryActor::bCollapsed BITFIELD"_qs,
                                        u"field AQuarryActor::Slots TArray<FSlot>"_qs,
                                        u"field AQuarryActor::Target AActor*"_qs,
                                        u"field AQuarryActor::Names FName[]"_qs,
                                        u"field AQuarryActor::Label FStringNoInit"_qs,
                                        u"field AQuarryActor::Label FString"_qs,
                                        u"field FSlot::Item UObject*"_qs,
                                        u"field AQuarryPawn::Stats FQuarryStats"_qs,
                                        u"method FQuarryStats::FQuarryStats(0) def"_qs,
                                        u"method AQuarryActor::AQuarryActor(0)"_qs,
                                        u"method AQuarryActor::execDig(2:FFrame,RESULT_DECL) void"_qs,
                                        u"method AQuarryActor::execCollapse(2:FFrame,RESULT_DECL) void"_qs,
                                        u"method AQuarryActor::Tick(2:FLOAT,ELevelTick) INT"_qs,
                                        u"method AQuarryActor::GetDepth(0) FLOAT def"_qs,
                                        u"method AQuarryPawn::FindSlots(2:TArray,INT) TArray<FSlot*>"_qs,
                                        u"function QuarryInit(0) void static"_qs,
                                    }));

    const auto source = TQNCppParser::Parse(u"Src/QuarryActor.cpp"_qs, read(u"CppEngine/Src/QuarryActor.cpp"_qs));
    // Both IMPLEMENT_FUNCTION lines in the source file must give registrations, in file order.
    ASSERT_EQ(source->NativeRegistrations.size(), 2u);
    EXPECT_EQ(source->NativeRegistrations[0]->NativeIndex, 1720);
    EXPECT_EQ(source->NativeRegistrations[0]->ExecName, u"execDig"_qs);
    EXPECT_EQ(source->NativeRegistrations[1]->NativeIndex, 0x6c1);
    // Nothing from IMPLEMENT_CLASS lines or from inside the bodies.
    EXPECT_EQ(DescribeAll(*source), (QStringList{
                                        u"field GQuarryCount INT"_qs,
                                        u"method AQuarryActor::AQuarryActor(0) def"_qs,
                                        u"method AQuarryActor::execDig(2:FFrame,RESULT_DECL) void def"_qs,
                                        u"method AQuarryActor::execCollapse(2:FFrame,RESULT_DECL) void def"_qs,
                                        u"method AQuarryActor::Tick(2:FLOAT,ELevelTick) INT def"_qs,
                                        u"function QuarryInit(0) void def static"_qs,
                                    }));
}

TEST(CppParser, GarbageNeverCrashesOrHangs)
{
    // Fragments of real shapes mixed with noise, so the passes see half-built declarations.
    static const char16_t* const pieces[] = {u"class ", u"struct ", u"typedef ", u"IMPLEMENT_FUNCTION",
                                             u"(",      u")",       u"{",        u"}",
                                             u"<",      u">",       u">>",       u"[",
                                             u"]",      u";",       u",",        u":",
                                             u"::",     u"~",       u"*",        u"&",
                                             u"=",      u"\"",      u"'",        u"/*",
                                             u"*/",     u"//",      u"\n",       u"\r",
                                             u"#",      u"\\",      u"...",      u"0x",
                                             u"12",     u"-",       u"INT ",     u"A",
                                             u"U",      u"AActor ", u"public",   u"static ",
                                             u"void ",  u"throw",   u"const ",   u"GCC_PACK",
                                             u"\t",     u"\u00e9",  u"\u4e2d",   u"\0"};
    // A fixed seed makes every run generate the same 2000 texts, so a failure can be reproduced.
    QRandomGenerator random(20261214);
    const TQNProcessorTimer timer;
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = int(random.bounded(1, 400));
        for (int i = 0; i < length; ++i) {
            // About one unit in four is a random UTF-16 value from 1 to 0xfffe, lone surrogates
            // included; the rest are pieces from the table.
            if (random.bounded(4) == 0)
                text += QChar(char16_t(random.bounded(1, 0xffff)));
            else
                text += QString::fromUtf16(pieces[random.bounded(int(std::size(pieces)))]);
        }
        const auto file = ParseText(text);
        for (const auto& symbol : file->Symbols) {
            // Each symbol needs a non-empty normalized name and a line of at least 1, and
            // NavigationSymbol must not crash on it.
            EXPECT_FALSE(symbol->NormalizedName.isEmpty());
            EXPECT_GE(symbol->Line, 1);
            symbol->NavigationSymbol();
        }
        // Every recorded class must open before it closes.
        for (const auto& info : file->Classes)
            EXPECT_LT(info->OpenTokenIndex, info->CloseTokenIndex);
    }
    // The whole loop is limited to 20 seconds times QNTestTimeScale.
    EXPECT_LT(timer.ElapsedMs(), 20000 * QNTestTimeScale);
}

TEST(CppParser, RepetitiveHostileTextStaysLinear)
{
    // Each shape once made a scan per repetition run to the end (or start) of the text.
    static const char16_t* const shapes[] = {u"x]; ",     u"class ",         u"struct X : ",         u"f() = ",
                                             u"f() : x ", u"class A { x]; ", u"IMPLEMENT_FUNCTION( "};
    for (const char16_t* shape : shapes) {
        SCOPED_TRACE(QString::fromUtf16(shape).toStdString());
        QString text;
        // Each text repeats one shape until it reaches 400000 characters, so a scan repeated once
        // per copy would show up as a time failure.
        while (text.size() < 400000)
            text += QString::fromUtf16(shape);
        const TQNProcessorTimer timer;
        const auto file = ParseText(text);
        // Each shape must parse within 2 seconds times QNTestTimeScale.
        EXPECT_LT(timer.ElapsedMs(), 2000 * QNTestTimeScale);
    }
}
