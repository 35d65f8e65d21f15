/*
 * Tests the compiler's built-in script types. Array, lazyarray, map and any are recognised as
 * containers by name, and their generic arguments are read. Their pseudo-methods are described by
 * signature, return type and doc text. Completion items are built for container members, built-in
 * types and literals. The synthetic built-in file that every project index holds is checked as
 * well. Table-driven cases print their input through SCOPED_TRACE when a check fails.
 */
#include "GameTreeFixture.h"
#include "QNCompilerBuiltins.h"
#include "QNProjectIndex.h"

#include <gtest/gtest.h>

TEST(CompilerBuiltins, RecognisesContainerTypes)
{
    // Container names match in any case and after leading spaces; any needs no generic part.
    for (const char* name : {"array<int>", "LazyArray<Actor>", " map<name,int>", "any", "ANY"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(QNIsCompilerBuiltinContainerTypeName(QString::fromLatin1(name)));
    }
    // These are not containers: bare array and map without brackets, ordinary class names, the
    // empty string, a longer word that starts with "any", and other generics such as class<...>.
    for (const char* name : {"array", "map", "Actor", "", "anything", "class<Actor>"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(QNIsCompilerBuiltinContainerTypeName(QString::fromLatin1(name)));
    }
    // The container name comes back lowercase and without its generic part.
    EXPECT_EQ(QNGetCompilerBuiltinContainerName(QStringLiteral("LAZYARRAY<int>")), QStringLiteral("lazyarray"));
}

TEST(CompilerBuiltins, ReadsGenericArguments)
{
    struct Case {
        const char* type;
        int index;
        bool found;
        const char* argument;
    };
    // A nested generic yields its inner type, class<Actor> yields Actor, and a package prefix is
    // dropped. An index out of range, empty brackets, a plain name or reversed brackets fail.
    const Case cases[] = {
        {"map<name, array<int> >", 0, true, "name"},
        {"map<name, array<int> >", 1, true, "int"},
        {"map<string, class<Actor> >", 1, true, "Actor"},
        {"map<name,int>", 2, false, ""},
        {"map<name,int>", -1, false, ""},
        {"array<Engine.Actor>", 0, true, "Actor"},
        {"array<>", 0, false, ""},
        {"Actor", 0, false, ""},
        {"array>int<", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " #" + std::to_string(c.index));
        // Presetting a non-empty value proves that a failing lookup clears the argument rather
        // than leaving it untouched.
        QString argument = QStringLiteral("stale");
        EXPECT_EQ(QNTryGetCompilerBuiltinGenericArgumentType(QString::fromLatin1(c.type), c.index, argument), c.found);
        EXPECT_EQ(argument, QString::fromLatin1(c.argument));
    }
}

TEST(CompilerBuiltins, GivesPseudoMethodSignatures)
{
    struct Case {
        const char* type;
        const char* member;
        bool found;
        const char* returnType;
        const char* signature;
    };
    // Member names match in any case and come back in canonical spelling. The element type fills
    // the parameter types, so array<> leaves them blank. Several overloads come back joined with
    // CRLF.
    const Case cases[] = {
        {"array<Actor>", "ADD", true, "int", "int array<Actor>.Add(Actor Value)"},
        {"array<>", "Add", true, "int", "int array<>.Add(Value)"},
        {"array<int>", "Sort", true, "bool", "bool array<int>.Sort(function bool SortFunc(int A, int B))"},
        {"array<>", "Sort", true, "bool", "bool array<>.Sort(function bool SortFunc( A,  B))"},
        {"lazyarray<int>", "find", true, "int",
         "int lazyarray<int>.Find(int Value)\r\nint lazyarray<int>.Find(MemberName, MemberType Value)"},
        {"map<name,int>", "Has", true, "bool",
         "bool map<name,int>.Has(name Key)\r\nbool map<name,int>.Has(name Key, out int Value)"},
        {"map<name,int>", "Empty", true, "none", "none map<name,int>.Empty()"},
        {"any", "GetInt", true, "int", "int any.GetInt()"},
        {"any", "Length", false, "", ""},
        {"array<int>", "Has", false, "", ""},
        {"Actor", "Size", false, "", ""},
        {"array<int>", "", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.member);
        QString signature;
        QString returnType;
        // On a miss, both outputs must stay empty.
        EXPECT_EQ(QNFindCompilerBuiltinContainerMemberSignature(QString::fromLatin1(c.type),
                                                                QString::fromLatin1(c.member), signature, returnType),
                  c.found);
        EXPECT_EQ(returnType, QString::fromLatin1(c.returnType));
        EXPECT_EQ(signature, QString::fromLatin1(c.signature));
    }
    // Doc text starts with a 227-only tag line. Any has one generic text for every member name,
    // while a map member may have none.
    EXPECT_EQ(QNGetCompilerBuiltinContainerMemberDocComment(QStringLiteral("array<int>"), QStringLiteral("size")),
              QStringLiteral("[Unreal 227 only]\r\nReturns dynamic array size."));
    EXPECT_EQ(QNGetCompilerBuiltinContainerMemberDocComment(QStringLiteral("any"), QStringLiteral("Whatever")),
              QStringLiteral("[Unreal 227 only]\r\nCompiler intrinsic any pseudo-method."));
    EXPECT_TRUE(
        QNGetCompilerBuiltinContainerMemberDocComment(QStringLiteral("map<a,b>"), QStringLiteral("Size")).isEmpty());
}

TEST(CompilerBuiltins, ListsContainerMembersInPlaceOfTheListsItems)
{
    TQNCompletionItemList items;
    // This earlier item shows that adding container members replaces the list's contents instead
    // of appending to them.
    QNAddExpressionCompletionItem(&items, QStringLiteral("Other"), QStringLiteral("int"));
    ASSERT_TRUE(QNAddCompilerBuiltinContainerMemberCompletionItems(QStringLiteral("array<int>"), &items));
    const QStringList expected = {"Size", "SetSize",   "Insert",      "Remove", "Empty",
                                  "Add",  "AddUnique", "RemoveValue", "Find",   "Sort"};
    ASSERT_EQ(items.size(), std::size_t(expected.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TQNCompletionItem& item = *items[i];
        SCOPED_TRACE(item.Name.toStdString());
        EXPECT_EQ(item.Name, expected[int(i)]);
        EXPECT_EQ(item.Kind, uskFunction);
        EXPECT_EQ(item.InsertText, item.Name + QStringLiteral("()"));
        EXPECT_EQ(item.OwnerClassName, QStringLiteral("array<int>"));
        EXPECT_EQ(item.SourceFileName, QStringLiteral("<compiler>"));
        EXPECT_TRUE(item.bInsertParentheses);
        const bool bNoParameters = item.Name == QStringLiteral("Size") || item.Name == QStringLiteral("Empty");
        // Members that take arguments put the caret one character back, inside the parentheses;
        // Size and Empty leave it after the closing one.
        EXPECT_EQ(item.bMoveCaretInsideParentheses, !bNoParameters);
        EXPECT_EQ(item.CaretDeltaAfterInsert, bNoParameters ? 0 : -1);
    }
    // Size's return type, int, becomes the item's type.
    EXPECT_EQ(items[0]->TypeName, QStringLiteral("int"));

    // For any, its own 22 members replace the ten array members.
    ASSERT_TRUE(QNAddCompilerBuiltinContainerMemberCompletionItems(QStringLiteral("any"), &items));
    EXPECT_EQ(items.size(), 22u);
    // A non-container returns false and leaves the list as it was.
    EXPECT_FALSE(QNAddCompilerBuiltinContainerMemberCompletionItems(QStringLiteral("Actor"), &items));
    EXPECT_EQ(items.size(), 22u);
}

TEST(CompilerBuiltins, AddsTypeItemsOncePerSeenSet)
{
    TQNCompletionItemList items;
    // Names already in seen are skipped and each added name joins the set. So int never appears,
    // the second call adds nothing, and the list holds 15 items.
    QSet<QString> seen = {QStringLiteral("int")};
    QNAddCompilerBuiltinTypeCompletionItems(&items, &seen);
    QNAddCompilerBuiltinTypeCompletionItems(&items, &seen);
    ASSERT_EQ(items.size(), 15u);
    EXPECT_EQ(items[0]->Name, QStringLiteral("byte"));
    EXPECT_EQ(items[1]->Name, QStringLiteral("uint"));
    EXPECT_EQ(items[1]->TypeName, QStringLiteral("int-like script type"));
    EXPECT_TRUE(items[1]->DocComment.startsWith(QStringLiteral("[Unreal 227 only]\r\nInt-like")));
    // Plain built-in types get a generic type text, an unknown kind and no doc, while uint carries
    // its own description.
    EXPECT_EQ(items[0]->TypeName, QStringLiteral("compiler builtin type"));
    EXPECT_EQ(items[0]->Kind, uskUnknown);
    EXPECT_TRUE(items[0]->DocComment.isEmpty());
    EXPECT_EQ(items.back()->Name, QStringLiteral("any"));
    const auto map =
        std::find_if(items.begin(), items.end(), [](const auto& i) { return i->Name == QStringLiteral("map"); });
    ASSERT_NE(map, items.end());
    // A generic type inserts only up to its opening bracket, and its signature shows the parameter
    // placeholders.
    EXPECT_EQ((*map)->InsertText, QStringLiteral("map<"));
    EXPECT_EQ((*map)->SignatureText, QStringLiteral("map<K,V>"));
}

TEST(CompilerBuiltins, OffersLiteralsForTheExpectedType)
{
    struct Case {
        const char* type;
        QStringList names;
    };
    // The expected type text may carry words in front of the type, as "() config rotator" does.
    // Bool and boolean give the same two literals, and int gives none.
    const Case cases[] = {
        {"Vector", {"vect"}},
        {"() config rotator", {"rot", "rotang"}},
        {"bool", {"True", "False"}},
        {"boolean", {"True", "False"}},
        {"int", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TQNCompletionItemList items;
        QNAddCompilerBuiltinAssignmentCompletionItems(QString::fromLatin1(c.type), &items);
        QStringList names;
        for (const auto& item : items) {
            names << item->Name;
            EXPECT_EQ(item->Kind, uskExpression);
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST(CompilerBuiltins, TheIndexHoldsTheBuiltinFileAfterCreateAndClear)
{
    // A fresh index already holds the built-in file. Round 1 repeats every check after Clear,
    // which shows that Clear restores the file.
    TQNProjectIndex index;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(index.ParsedFileCount(), kBuiltinFileCount);
        // File names are matched without regard to case.
        const TQNParsedFile* file = index.GetParsedFile(QStringLiteral("<COMPILER-BUILTINS>"));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->ClassName, QStringLiteral("Object"));
        EXPECT_EQ(file->Symbols.size(), 48u);

        const TQNSymbol* symbol = nullptr;
        ASSERT_TRUE(index.FindClass(QStringLiteral("object"), symbol));
        EXPECT_EQ(symbol->SourceFileName(), QStringLiteral("<compiler-builtins>"));
        ASSERT_TRUE(index.FindType(QStringLiteral("Vector"), symbol));
        EXPECT_EQ(symbol->Kind, uskStruct);
        // Plane's x resolves to a member owned by Vector, so lookups on Plane reach Vector's
        // members.
        ASSERT_TRUE(index.FindSymbolInTypeOrParents(QStringLiteral("Plane"), QStringLiteral("x"), symbol));
        EXPECT_EQ(symbol->OwnerStateName(), QStringLiteral("Vector"));
        ASSERT_TRUE(
            index.FindSymbolInTypeOrParents(QStringLiteral("BoundingVolume"), QStringLiteral("IsValid"), symbol));
        // Enum tags and class members keep their line and column within the built-in file's text.
        ASSERT_TRUE(index.FindEnumTagInEnum(QStringLiteral("ESheerAxis"), QStringLiteral("SHEER_ZY"), symbol));
        EXPECT_EQ(symbol->Line, 23);
        ASSERT_TRUE(index.FindSymbolInClassOrParents(QStringLiteral("Object"), QStringLiteral("Outer"), symbol));
        EXPECT_EQ(symbol->Column, 8);
        // Compatibility is one-way: the pair (Vector, Plane) passes and (Plane, Vector) does not.
        EXPECT_TRUE(index.TypeIsCompatible(QStringLiteral("Vector"), QStringLiteral("Plane")));
        EXPECT_FALSE(index.TypeIsCompatible(QStringLiteral("Plane"), QStringLiteral("Vector")));

        QString name;
        TQNSymbolKind kind = uskUnknown;
        // A known type resolves in any case to its declared spelling and kind.
        ASSERT_TRUE(index.FindKnownType(QStringLiteral("rotator"), name, kind));
        EXPECT_EQ(name, QStringLiteral("Rotator"));
        EXPECT_EQ(kind, uskStruct);
        // An internal file is no path on disk: it is never expanded against the current folder.
        EXPECT_EQ(index.KnownTypeFileName(QStringLiteral("Rotator")), QStringLiteral("<compiler-builtins>"));
        // Adding the built-in symbols again does not add a second file.
        index.AddCompilerBuiltinSymbols();
        EXPECT_EQ(index.ParsedFileCount(), kBuiltinFileCount);
        index.Clear();
    }
}
