/*
 * Tests the C++ type helpers: reading a type from an inclusive token range, taking the indexed
 * type of arrays and templates, the case-insensitive word tables, backward bracket matching, name
 * normalization, class-prefix matching and file-extension checks. The last two tests cover how a
 * TQNCppSymbol fills its navigation view and how registration setters trim names. Inputs are small
 * strings tokenized by LexCpp and checked field by field.
 */
#include "QNCppSymbols.h"
#include "QNCppTypeSystem.h"

#include <gtest/gtest.h>

namespace {

// Each call fills a fresh list, so no tokens carry over between cases.
TQNCppTokenList LexCpp(const QString& Text)
{
    TQNCppTokenList tokens;
    TQNCppLexer::Tokenize(Text, &tokens);
    return tokens;
}

} // namespace

TEST(CppTypeSystem, ExtractsTypeNameElementAndDepths)
{
    // Element is the template argument kept as the element type, empty when there is none; the two
    // depths count the '*' outside and inside the template.
    struct Case {
        QString Range;
        QString TypeName;
        QString Element;
        int PointerDepth;
        int ElementPointerDepth;
    };
    // "TArray<class UObject*>*" yields TArray with element UObject, outer depth 1 and element
    // depth 1. "TMap<FName, INT>" keeps the last argument, INT. Qualifiers, API macros, "&" and
    // modifiers are dropped and add no depth.
    const Case cases[] = {
        {u"const unsigned int"_qs, u"int"_qs, {}, 0, 0},
        {u"extern ENGINE_API FMemStack"_qs, u"FMemStack"_qs, {}, 0, 0},
        {u"const FString&"_qs, u"FString"_qs, {}, 0, 0},
        {u"UObject**"_qs, u"UObject"_qs, {}, 2, 0},
        {u"TArray<class UObject*>*"_qs, u"TArray"_qs, u"UObject"_qs, 1, 1},
        {u"TMap<FName, INT>"_qs, u"TMap"_qs, u"INT"_qs, 0, 0},
        {u"TArray<TArray<FString> >"_qs, u"TArray"_qs, u"FString"_qs, 0, 0},
        // ">>" closes both levels, as "> >" does.
        {u"TArray<TArray<INT>>"_qs, u"TArray"_qs, u"INT"_qs, 0, 0},
        {u"TArray<TArray<INT*>>*"_qs, u"TArray"_qs, u"INT"_qs, 1, 1},
        {u"STATIC inline FVector"_qs, u"FVector"_qs, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Range.toStdString());
        const TQNCppTokenList tokens = LexCpp(c.Range);
        TQNCppTypeInfo type;
        // The range is inclusive, so the last index is size - 1.
        EXPECT_TRUE(QNCppExtractTypeInfo(tokens, 0, std::int32_t(tokens.size()) - 1, type));
        EXPECT_EQ(type.TypeName, c.TypeName);
        EXPECT_EQ(type.NormalizedTypeName, c.TypeName.toLower());
        EXPECT_EQ(type.ElementTypeName, c.Element);
        EXPECT_EQ(type.PointerDepth, c.PointerDepth);
        EXPECT_EQ(type.ElementPointerDepth, c.ElementPointerDepth);
        EXPECT_FALSE(type.bIsArray);
    }
}

TEST(CppTypeSystem, ExtractionFailsCleanly)
{
    const TQNCppTokenList tokens = LexCpp(u"const virtual"_qs);
    TQNCppTypeInfo type;
    // Prefilling a stale name and depth shows that a failed extraction clears the output rather
    // than leaving old values.
    type.SetTypeName(u"Stale"_qs);
    type.PointerDepth = 3;
    EXPECT_FALSE(QNCppExtractTypeInfo(tokens, 0, 1, type));
    EXPECT_TRUE(type.TypeName.isEmpty());
    EXPECT_EQ(type.PointerDepth, 0);
    // Bad ranges.
    EXPECT_FALSE(QNCppExtractTypeInfo(tokens, -1, 1, type));
    EXPECT_FALSE(QNCppExtractTypeInfo(tokens, 1, 0, type));
    EXPECT_FALSE(QNCppExtractTypeInfo(tokens, 0, 2, type));
    EXPECT_FALSE(QNCppExtractTypeInfo(TQNCppTokenList(), 0, 0, type));
}

TEST(CppTypeSystem, IndexedTypeOfArraysAndTemplates)
{
    TQNCppTypeInfo array;
    array.SetTypeName(u"INT"_qs);
    array.bIsArray = true;
    // For an array, IndexedType gives the same type with bIsArray cleared.
    const TQNCppTypeInfo element = array.IndexedType();
    EXPECT_EQ(element.TypeName, u"INT"_qs);
    EXPECT_FALSE(element.bIsArray);

    const TQNCppTokenList tokens = LexCpp(u"TArray<AActor*>"_qs);
    TQNCppTypeInfo list;
    // Tokens are TArray, "<", AActor, "*", ">", at indices 0 to 4.
    ASSERT_TRUE(QNCppExtractTypeInfo(tokens, 0, 4, list));
    // For a template, the element becomes the type: its name, its normalized name, and its element
    // depth as the new PointerDepth, with no element left.
    const TQNCppTypeInfo item = list.IndexedType();
    EXPECT_EQ(item.TypeName, u"AActor"_qs);
    EXPECT_EQ(item.NormalizedTypeName, u"aactor"_qs);
    EXPECT_EQ(item.PointerDepth, 1);
    EXPECT_TRUE(item.ElementTypeName.isEmpty());

    TQNCppTypeInfo plain;
    plain.SetTypeName(u"FString"_qs);
    // A type that is neither array nor template has no valid indexed type.
    EXPECT_FALSE(plain.IndexedType().IsValid());
}

TEST(CppTypeSystem, WordTablesIgnoreCase)
{
    EXPECT_TRUE(QNCppIsTypeQualifier(u"CONST"));
    EXPECT_TRUE(QNCppIsTypeQualifier(u"typename"));
    // "static" is a declaration modifier, not a type qualifier; "unsigned" also counts as a
    // modifier, while API macros and base type names do not.
    EXPECT_FALSE(QNCppIsTypeQualifier(u"static"));
    EXPECT_TRUE(QNCppIsDeclarationModifier(u"STATIC"));
    EXPECT_TRUE(QNCppIsDeclarationModifier(u"__forceinline"));
    EXPECT_TRUE(QNCppIsDeclarationModifier(u"unsigned"));
    EXPECT_FALSE(QNCppIsDeclarationModifier(u"ENGINE_API"));
    EXPECT_FALSE(QNCppIsDeclarationModifier(u"int"));
}

TEST(CppTypeSystem, FindMatchingBackward)
{
    // Indices: a0 (1 b2 (3 c4 )5 d6 )7 )8. The ")" at 7 pairs with 1 and the one at 5 with 3. The
    // one at 8 has no opener left, 6 is not a closer, and 99 is out of range, so each gives -1.
    const TQNCppTokenList tokens = LexCpp(u"a ( b ( c ) d ) )"_qs);
    EXPECT_EQ(QNCppFindMatchingBackward(tokens, 7, u"(", u")"), 1);
    EXPECT_EQ(QNCppFindMatchingBackward(tokens, 5, u"(", u")"), 3);
    EXPECT_EQ(QNCppFindMatchingBackward(tokens, 8, u"(", u")"), -1);
    EXPECT_EQ(QNCppFindMatchingBackward(tokens, 6, u"(", u")"), -1);
    EXPECT_EQ(QNCppFindMatchingBackward(tokens, 99, u"(", u")"), -1);
}

TEST(CppNames, NormalizeFoldsAsciiOnlyAndTrims)
{
    EXPECT_EQ(QNCppNormalizeIdentifier(u" \tAActor\r\n"), u"aactor"_qs);
    EXPECT_EQ(QNCppNormalizeIdentifier(u"\u00c4X"), u"\u00c4x"_qs);
    // After trimming, one leading letter is dropped if it is U but not if it is F, and a lone "u"
    // strips to a null string.
    EXPECT_EQ(QNCppStripClassPrefix(u" UObject "), u"Object"_qs);
    EXPECT_EQ(QNCppStripClassPrefix(u"FVector"), u"FVector"_qs);
    EXPECT_EQ(QNCppStripClassPrefix(u"u"), QString());
}

TEST(CppNames, ClassNamesMatch)
{
    struct Case {
        const char16_t* Candidate;
        const char16_t* Expected;
        bool bMatch;
    };
    // The match ignores case and one prefix letter on either side, so "AActor" and "UActor" meet
    // on "Actor". "A" matches "A" by its full name, but "A" and "U" both strip to nothing and must
    // not match.
    const Case cases[] = {
        {u"AActor", u"Actor", true},
        {u"Actor", u"AActor", true},
        {u"UObject", u"uobject", true},
        {u"AActor", u"UActor", true},
        {u"XViewport", u"viewport", true},
        {u"A", u"A", true},
        // One-letter names strip to nothing; nothing must not match nothing.
        {u"A", u"U", false},
        {u"U", u"x", false},
        {u"Actor", u"Pawn", false},
        {u"", u"", false},
        {u"Actor", u"", false},
        {u"  ", u"A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.Candidate).toStdString() + " / " +
                     QString::fromUtf16(c.Expected).toStdString());
        EXPECT_EQ(QNCppClassNamesMatch(c.Candidate, c.Expected), c.bMatch);
    }
}

TEST(CppNames, SupportedExtensions)
{
    // Extensions match in any case and only the last suffix counts, so "b.cpp.bak" and "x.hh" are
    // rejected.
    for (const char16_t* name : {u"a.cpp", u"b.CXX", u"dir/c.cc", u"d.C", u"e.h", u"f.HPP", u"g.hxx", u"h.inl"})
        EXPECT_TRUE(QNCppFileExtensionIsSupported(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
    for (const char16_t* name : {u"a.uc", u"b.cpp.bak", u"noext", u"", u"x.hh"})
        EXPECT_FALSE(QNCppFileExtensionIsSupported(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
}

TEST(CppSymbols, NavigationSymbolViewsTheRecord)
{
    TQNCppSymbol method;
    method.Kind = cskMethod;
    method.SetName(u"execSpawn"_qs);
    method.SetOwnerName(u"AActor"_qs);
    method.SourceFileName = u"/game/Engine/Src/UnActor.cpp"_qs;
    method.Line = 12;
    method.Column = 14;
    method.DeclarationText = u"void AActor::execSpawn( FFrame& Stack, RESULT_DECL )"_qs;
    method.bIsDefinition = true;
    method.bIsStatic = true;

    // For the view, EndPos = Column + length - 1: "execSpawn" has 9 characters, so 14 + 9 - 1 =
    // 22. A definition is labelled "C++ implementation".
    TQNSymbol* view = method.NavigationSymbol();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Kind, uskFunction);
    EXPECT_EQ(view->Name, u"execSpawn"_qs);
    EXPECT_EQ(view->NormalizedName, u"execspawn"_qs);
    EXPECT_EQ(view->TypeName, u"C++ implementation"_qs);
    EXPECT_EQ(view->OwnerClassName(), u"AActor"_qs);
    EXPECT_EQ(view->Line, 12);
    EXPECT_EQ(view->StartPos, 14);
    EXPECT_EQ(view->EndPos, 22);
    EXPECT_TRUE(view->bReadOnly);
    EXPECT_TRUE(view->bStatic);
    EXPECT_EQ(view->DeclarationText, method.DeclarationText);

    // Refilled from the record on every call, same object.
    method.bIsDefinition = false;
    // The same object comes back and is refilled, so the label follows the changed flag.
    EXPECT_EQ(method.NavigationSymbol(), view);
    EXPECT_EQ(view->TypeName, u"C++ declaration"_qs);

    TQNCppSymbol field;
    field.Kind = cskField;
    field.SetName(u"Health"_qs);
    field.TypeInfo.SetTypeName(u"INT"_qs);
    // A field maps to a variable whose TypeName comes from TypeInfo.
    EXPECT_EQ(field.NavigationSymbol()->Kind, uskVariable);
    EXPECT_EQ(field.NavigationSymbol()->TypeName, u"INT"_qs);
}

TEST(CppSymbols, RegistrationSettersTrim)
{
    TQNCppNativeRegistration registration;
    // Setters trim before storing and fill the lower-cased normalized form; NativeIndex starts at
    // -1.
    registration.SetOwnerName(u" AActor "_qs);
    registration.SetExecName(u"execFoo\t"_qs);
    EXPECT_EQ(registration.OwnerName, u"AActor"_qs);
    EXPECT_EQ(registration.NormalizedOwnerName, u"aactor"_qs);
    EXPECT_EQ(registration.ExecName, u"execFoo"_qs);
    EXPECT_EQ(registration.NormalizedExecName, u"execfoo"_qs);
    EXPECT_EQ(registration.NativeIndex, -1);
}
