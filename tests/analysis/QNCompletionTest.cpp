/*
 * Tests code completion and related queries of TQNSymbolResolver against the InsightGame scripts.
 * Each fixture test calls Edit to put caret text into a fresh copy of Soldier.uc and reindex it.
 * It then queries the resolver at the caret's line and column and checks the returned names, their
 * order, their kinds and their fields. A case table drives the context test, the static filter
 * helpers are tested without the fixture, and a last test queries every column of broken lines to
 * show that nothing fails badly.
 */
#include "InsightGame.h"

namespace {

class Completion : public TInsightGame {
protected:
    // If the call did not clear the list, the seeded item would show up as an extra entry with an
    // empty name and break every Exactly comparison.
    TQNCompletionItemList Collect(const TQNAnnotatedText& Caret)
    {
        TQNCompletionItemList items;
        items.push_back(std::make_unique<TQNCompletionItem>()); // cleared by the call
        mResolver.CollectCompletionItems(mFileName, &Caret.Lines, Caret.Line(), Caret.Column(), items);
        return items;
    }

    // Keeps the resolver's order and any duplicates, so comparing these lists checks order as well
    // as content.
    static QStringList Names(const TQNCompletionItemList& Items)
    {
        QStringList names;
        for (const auto& item : Items)
            names << item->Name;
        return names;
    }

    // Returns the first item whose name matches exactly, case included, or nullptr. Callers
    // therefore ASSERT_NE before they dereference the result.
    static const TQNCompletionItem* Item(const TQNCompletionItemList& Items, const char* Name)
    {
        for (const auto& item : Items)
            if (item->Name == S(Name))
                return item.get();
        return nullptr;
    }
};

// In CaretText, "|" marks the caret. Where selects the marker that the text replaces: '@' in the
// body of Fire, '%' in defaultproperties.
struct TCompletionCase {
    const char* Name;
    const char* CaretText;
    char Where;
    const char* Exactly;  // the names in this order, separated by blanks (nullptr: not checked)
    const char* Includes; // names that must be there
    const char* Excludes; // names that must not be there
};

// Two worked cases show how names are chosen. "Super(|).Play" offers Soldier and Pawn but not
// Actor, because only those classes have a member starting with Play. "Count = Buddy.|" offers
// Health but not GroundSpeed or Touch, because only int-compatible members fit an int target.
const TCompletionCase kCompletionCases[] = {
    {"static functions only", "class'Actor'.static.|", '@', "StaticHelper", nullptr, nullptr},
    {"bool value in defaultproperties", "bHidden=|", '%', "True False", nullptr, nullptr},
    {"enum value in defaultproperties", "Physics=|", '%', "PHYS_None PHYS_Walking PHYS_Falling", nullptr, nullptr},
    {"struct value in defaultproperties", "Region=|", '%', "()", nullptr, nullptr},
    {"struct members in defaultproperties", "Region=(ZoneNumber=1,|", '%', "ZoneNumber Zone Enemy", nullptr, nullptr},
    {"property names in defaultproperties", "|", '%', nullptr, "Slot Buddy Speed Health Physics", "Fire Touch P"},
    {"iterators of a member's type", "foreach Buddy.|", '@', "Neighbours AllActors", nullptr, nullptr},
    {"Super( ) classes with the member", "Super(|).Touch(None);", '@', "Soldier Pawn Actor", nullptr, nullptr},
    {"Super( ) classes with a member prefix", "Super(|).Play", '@', "Soldier Pawn", nullptr, nullptr},
    {"super. reaches the parent's functions", "super.|", '@', nullptr, "PlayAnim Touch Trace", "Fire Health"},
    {"Super(C). reaches C's functions", "Super(Actor).|", '@', nullptr, "Touch Trace", "PlayAnim Fire"},
    {"members of a variable's type", "Buddy.|", '@', nullptr, "Speed GroundSpeed Enemy PlayAnim Health Touch",
     "Slot Fire class"},
    {"members of a struct", "Slot.|", '@', "Count Item", nullptr, nullptr},
    {"members of a call's result", "Buddy.FindEnemy(None).|", '@', nullptr, "Enemy Health", "Slot"},
    {"members compatible with the assigned type", "Count = Buddy.|", '@', nullptr, "Health",
     "GroundSpeed Owner PHYS_None Idle Touch"},
    {"parent states", "state Guard extends |", '@', nullptr, "Idle Wandering Hunting", "Guard"},
    {"parent states except the state itself", "state Hunting extends |", '@', nullptr, "Idle Wandering", "Hunting"},
    {"assignment to an enum", "Physics = |", '@', nullptr, "PHYS_None PHYS_Walking PHYS_Falling Physics",
     "None Health"},
};

// A nullptr gives an empty list, so unused Includes and Excludes loops run zero times.
// SkipEmptyParts ignores repeated blanks.
QStringList Split(const char* Text)
{
    return Text ? S(Text).split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList();
}

} // namespace

TEST_F(Completion, Contexts)
{
    // Edit starts from the unedited script on every pass, so no case sees text left behind by an
    // earlier one. SCOPED_TRACE puts the case name on each failure.
    for (const TCompletionCase& item : kCompletionCases) {
        SCOPED_TRACE(item.Name);
        const TQNAnnotatedText caret = Edit(item.CaretText, item.Where);
        const QStringList names = Names(Collect(caret));
        if (item.Exactly) {
            EXPECT_EQ(names, Split(item.Exactly));
        }
        for (const QString& name : Split(item.Includes))
            EXPECT_TRUE(names.contains(name)) << name.toStdString() << " missing in " << names.join(u' ').toStdString();
        for (const QString& name : Split(item.Excludes))
            EXPECT_FALSE(names.contains(name)) << name.toStdString() << " offered";
    }
}

TEST_F(Completion, ClassLiteralOffersEveryClass)
{
    // Even the partial prefix "Pa" still yields Actor and Soldier, so the class list is not
    // narrowed by what is typed. Every entry must have the class kind, and Pawn must point at its
    // own file.
    for (const char* text : {"Owner = Spawn(class'Pa|", "Owner = Spawn(class'Engine.|", "Owner = Spawn(class'|"}) {
        SCOPED_TRACE(text);
        const TQNCompletionItemList items = Collect(Edit(text));
        const QStringList names = Names(items);
        for (const char* name : {"Actor", "Pawn", "Soldier"})
            EXPECT_TRUE(names.contains(S(name))) << name;
        for (const auto& entry : items)
            EXPECT_EQ(entry->Kind, uskClass) << entry->Name.toStdString();
        const TQNCompletionItem* pawn = Item(items, "Pawn");
        ASSERT_NE(pawn, nullptr);
        EXPECT_TRUE(pawn->SourceFileName.endsWith(S("Pawn.uc")));
    }
}

TEST_F(Completion, StaticFunctionsLoadTheClassEvenWithLoadingOff)
{
    // With both automatic loading and blocking indexing switched off, the static call context must
    // still find StaticHelper in Actor.
    mIndex.bAutoLoadClassesFromKnownDirectories = false;
    mResolver.SetAllowBlockingIndexing(false);
    EXPECT_EQ(Names(Collect(Edit("class'Actor'.static.|"))), QStringList{S("StaticHelper")});
}

TEST_F(Completion, ForeachIteratorsThenSources)
{
    // Ammo (a static array), Count (a plain int) and Slot (a struct) are absent from the expected
    // list. Enemy and Owner appear after Soldier's own fields, because they come from Pawn and
    // then Actor.
    const TQNCompletionItemList items = Collect(Edit("foreach |"));
    // The class chain's iterators, then the locals and parameters of the function in
    // declaration order, then the class fields from the class upward. Static arrays, plain
    // values, class<...> and struct members give nothing.
    EXPECT_EQ(Names(items), S("Neighbours AllActors Target P Buddy Scores Named Enemy Owner").split(u' '));

    const TQNCompletionItem* scores = Item(items, "Scores");
    ASSERT_NE(scores, nullptr);
    // The inserted text ends in "()", and the delta of -1 puts the caret back between the
    // parentheses.
    EXPECT_EQ(scores->InsertText, S("Scores()"));
    EXPECT_EQ(scores->CaretDeltaAfterInsert, -1);
    EXPECT_EQ(scores->TypeName, S("array<int>"));
    EXPECT_EQ(scores->SignatureText, S("foreach Scores(Value, Index)"));
    EXPECT_TRUE(scores->DocComment.startsWith(S("Foreach dynamic array iterator source (Unreal 227j+).\r\nType: ")));

    const TQNCompletionItem* named = Item(items, "Named");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->TypeName, S("map<name,int>"));
    EXPECT_EQ(named->SignatureText, S("foreach Named(Key, Value)"));

    const TQNCompletionItem* local = Item(items, "P");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->InsertText, S("P."));
    EXPECT_EQ(local->TypeName, S("Pawn"));
    EXPECT_EQ(local->DocComment, S("Foreach iterator source (local variable).\r\nType: Pawn\r\nChoose it, then press "
                                   "Ctrl+Space after the dot to select an iterator function."));
    EXPECT_TRUE(Item(items, "Target")->DocComment.startsWith(S("Foreach iterator source (function parameter).")));
    EXPECT_TRUE(Item(items, "Buddy")->DocComment.startsWith(S("Foreach iterator source (class field).")));

    // A partly typed iterator name after foreach is the same context.
    EXPECT_EQ(Names(Collect(Edit("foreach Neigh|"))).first(), S("Neighbours"));
}

TEST_F(Completion, ExpectedEnumTagsFirst)
{
    struct TCase {
        const char* CaretText;
        const char* FirstNames;
    };
    // In the nested case, the innermost open call decides the expected type: SetPhysics takes
    // EPhysics, whatever TakeDamage's parameters are. MOVE_Fast also exists in Pawn's ESpeed, yet
    // must appear only once.
    const TCase cases[] = {
        {"SetPhysics(|", "PHYS_None PHYS_Walking PHYS_Falling"},
        {"if (Gait == |", "GAIT_Walk MOVE_Fast"},
        {"TakeDamage(Count < 5, Buddy, SetPhysics(|", "PHYS_None PHYS_Walking PHYS_Falling"},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.CaretText);
        const QStringList names = Names(Collect(Edit(item.CaretText)));
        const QStringList first = Split(item.FirstNames);
        ASSERT_GE(names.size(), first.size());
        EXPECT_EQ(names.mid(0, first.size()), first);
        // Then everything else, each name once.
        for (const char* name : {"Health", "Actor", "vect", "foreach"})
            EXPECT_TRUE(names.contains(S(name))) << name;
        // The set's size matches the list's size only when no name repeats.
        EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    }
}

TEST_F(Completion, DefaultListOrder)
{
    const TQNAnnotatedText caret = Edit("|");
    const TQNCompletionItemList items = Collect(caret);
    const QStringList names = Names(items);
    // 89 is the tail of 9 intrinsics plus 80 keywords. Requiring more than 89 names proves that at
    // least one visible symbol comes before that tail.
    ASSERT_GT(names.size(), 89);
    // Visible symbols first (the class's own members, then inherited ones, then locals).
    EXPECT_EQ(names.first(), S("SoldierSlot"));
    for (const char* name : {"Slot", "Health", "Mode", "Target", "P", "Count", "Pawn", "EPhysics"})
        EXPECT_TRUE(names.contains(S(name))) << name;
    // Then the nine intrinsics and the 80 keywords, in table order.
    const QStringList tail = names.mid(names.size() - 89);
    EXPECT_EQ(tail.mid(0, 9), S("vect rot rotang ArrayCount EnumCount sizeof TypeCast Construct new").split(u' '));
    EXPECT_EQ(tail.at(9), S("class"));
    EXPECT_EQ(tail.at(13), S("dependsOn"));
    EXPECT_EQ(tail.last(), S("dword"));
    EXPECT_EQ(items.back()->Kind, uskUnknown);

    // A file the index does not hold still gets types, intrinsics and keywords.
    TQNCompletionItemList fallback;
    // Untitled.uc is not in the index, so Soldier's Slot is missing, but Actor still comes from
    // the indexed packages.
    mResolver.CollectCompletionItems(S("Untitled.uc"), &caret.Lines, caret.Line(), caret.Column(), fallback);
    EXPECT_FALSE(Names(fallback).contains(S("Slot")));
    EXPECT_TRUE(Names(fallback).contains(S("Actor")));
    EXPECT_EQ(Names(fallback).last(), S("dword"));

    TQNSymbolResolver orphan(nullptr);
    // fallback still holds the previous results here, so the empty outcome also shows that a
    // resolver without an index clears the list.
    orphan.CollectCompletionItems(mFileName, &caret.Lines, caret.Line(), caret.Column(), fallback);
    EXPECT_TRUE(fallback.empty());
}

TEST_F(Completion, TargetTypeOfAMemberDot)
{
    struct TCase {
        const char* CaretText;
        const char* Type; // nullptr: none
    };
    const TCase cases[] = {
        {"Buddy.|", "Pawn"},
        {"Buddy.Gro|", "Pawn"},
        {"Slot.|", "SoldierSlot"},
        // Enemy of the struct, not the Enemy the class inherits.
        {"Region.Enemy.|", "int"},
        {"Buddy.Enemy.|", "Pawn"},
        {"Buddy.FindEnemy(None).|", "Pawn"},
        {"Super(Actor).|", "Actor"},
        {"Self.|", "Soldier"},
        {"Scores[0].|", "int"},
        {"Nothing.|", nullptr},
        {"Count|", nullptr},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.CaretText);
        const TQNAnnotatedText caret = Edit(item.CaretText);
        // type is preset to "stale" so the test proves that a false result also resets it to an
        // empty string.
        QString type = S("stale");
        EXPECT_EQ(mResolver.FindCompletionTargetType(mFileName, &caret.Lines, caret.Line(), caret.Column(), type),
                  item.Type != nullptr);
        EXPECT_EQ(type, item.Type ? S(item.Type) : QString());
    }
}

TEST(CompletionFilters, NamesAndStaticArrays)
{
    TQNCompletionItemList target;
    TQNCompletionItemList source;
    for (const char* name : {"Alpha", "beta"}) {
        target.push_back(std::make_unique<TQNCompletionItem>());
        target.back()->Name = S(name);
    }
    for (const char* name : {"ALPHA", "Gamma", "", "gamma"}) {
        source.push_back(std::make_unique<TQNCompletionItem>());
        source.back()->Name = S(name);
    }
    // Name lookup ignores case, so "BETA" matches "beta", and an empty name never matches.
    EXPECT_TRUE(TQNSymbolResolver::CompletionItemsContainName(target, S("BETA")));
    EXPECT_FALSE(TQNSymbolResolver::CompletionItemsContainName(target, QString()));
    // Only Gamma is added from source: ALPHA repeats Alpha, gamma repeats Gamma, and the empty
    // name is skipped. Removing "ALPHA" drops Alpha, removing an empty name drops nothing, and two
    // items remain.
    TQNSymbolResolver::AddCompletionItemsWithoutDuplicateNames(source, target);
    QStringList names;
    for (const auto& item : target)
        names << item->Name;
    EXPECT_EQ(names, S("Alpha beta Gamma").split(u' '));
    TQNSymbolResolver::RemoveCompletionItemsByName(target, S("ALPHA"));
    TQNSymbolResolver::RemoveCompletionItemsByName(target, QString());
    EXPECT_EQ(target.size(), 2u);

    struct TCase {
        const char* Declaration;
        const char* Name;
        bool bStatic;
    };
    // The test checks whether the brackets follow the named variable itself. "Ammo [ 2 ]" counts
    // even with spaces inside. In "Ammo, Other[2]" the brackets belong to Other. A dynamic array
    // is not static.
    const TCase cases[] = {
        {"var int Ammo[4];", "Ammo", true},
        {"var int Ammo;", "Ammo", false},
        {"var int MaxAmmo, Ammo [ 2 ];", "Ammo", true},
        {"var int Ammo, Other[2];", "Ammo", false},
        {"local array<int> Ammo;", "Ammo", false},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Declaration);
        TQNSymbol symbol;
        symbol.SetName(S(item.Name));
        symbol.DeclarationText = S(item.Declaration);
        EXPECT_EQ(TQNSymbolResolver::IsStaticArraySymbol(&symbol), item.bStatic);
    }
}

// No expectation is checked inside the loop. The loop passes as long as each call returns.
TEST_F(Completion, BrokenLinesNeverFailBadly)
{
    // Every query at every column of unfinished or hostile lines: an answer or none, quickly.
    const char* const lines[] = {
        "(((((((",
        "))))",
        "'",
        "class'",
        "class'Actor'.static.",
        "Super(",
        "Super().",
        "super.",
        "foreach",
        "foreach .",
        "<<<<>>>>",
        "Foo(A < B, C > D, E[F(G<H>)], |",
        "X = Y == Z != .",
        "Goto('",
        "GotoState('A', 'B', 'C')",
        "state A extends",
        "Default.",
        ".Default.X",
        "vect(",
        "TypeCast<",
        "Construct<A>>(",
        "\"(\", '(', |",
        "a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v.w.x.y.z.",
    };
    for (const char* text : lines) {
        SCOPED_TRACE(text);
        // The caret only picks the line; every column of it is queried.
        QByteArray line(text);
        // A caret is appended only when the line has none, because Edit needs one to find the
        // line.
        if (!line.contains('|'))
            line += '|';
        const TQNAnnotatedText caret = Edit(line.constData());
        const int length = static_cast<int>(caret.LineText().size());
        // Columns run two past the end of the line, so queries beyond the text are covered as
        // well.
        for (int column = 0; column <= length + 2; ++column) {
            TQNResolveResult result;
            mResolver.FindDeclarationAt(mFileName, &caret.Lines, caret.Line(), column, result);
            QString signature;
            int active = 0;
            mResolver.FindCallableParameterHintAt(mFileName, &caret.Lines, caret.Line(), column, signature, active);
            TQNCompletionItemList items;
            mResolver.CollectCompletionItems(mFileName, &caret.Lines, caret.Line(), column, items);
        }
    }
    // A long member chain stays within the resolver's depth limit.
    QString chain = S("Count = Self");
    for (int i = 0; i < 5000; ++i)
        chain += S(".Buddy");
    chain += S(".|");
    const TQNAnnotatedText caret = Edit(chain.toLatin1().constData());
    TQNCompletionItemList items;
    mResolver.CollectCompletionItems(mFileName, &caret.Lines, caret.Line(), caret.Column(), items);
    TQNResolveResult result;
    // Column() - 2 skips the trailing dot and lands inside the last "Buddy" of the chain.
    mResolver.FindDeclarationAt(mFileName, &caret.Lines, caret.Line(), caret.Column() - 2, result);
    QString signature;
    // The caret follows a member dot, not an open call, so no signature is expected.
    EXPECT_FALSE(mResolver.FindCallableSignatureAt(mFileName, &caret.Lines, caret.Line(), caret.Column(), signature));
}
