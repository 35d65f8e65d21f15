/*
 * Tests the class tree widget built from a project index. The fixture writes one-line class
 * declarations into a TQNProjectIndex, rebuilds the tree from it and flattens the model into
 * "Name[children]" text so that whole trees compare as one string. The filter setters (actor
 * classes only, package list) re-render from the last index without another RebuildFromIndex,
 * while classes added later appear only after Rebuild. The remaining tests read node kinds, flags,
 * colours, focus, expansion and the open-class callback directly from the tree and its view.
 */
#include "uQNClassTree.h"

#include "QNProjectIndex.h"
#include "QNQtPrinters.h"

#include <QApplication>
#include <QTest>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A game of classes given as "Package Class Parent [declaration words]"; scripts live under
// /game/<Package>/Classes, or /game/Loose when the package is "-".
class ClassTree : public ::testing::Test {
protected:
    // The tree is given mHost as its parent, which is safe because members are built in
    // declaration order: mHost, then mIndex, then mTree. Auto-loading is off so the index holds
    // only the classes a test adds.
    ClassTree() : mTree(nullptr, &mHost) { mIndex.bAutoLoadClassesFromKnownDirectories = false; }

    void AddClass(const QString& APackage, const QString& AClass, const QString& AParent, const QString& AWords = {})
    {
        const QString folder = APackage == QLatin1String("-") ? QStringLiteral("/game/Loose")
                                                              : QStringLiteral("/game/%1/Classes").arg(APackage);
        QString text = QStringLiteral("class %1").arg(AClass);
        if (!AParent.isEmpty())
            text += QStringLiteral(" extends ") + AParent;
        if (!AWords.isEmpty())
            text += QLatin1Char(' ') + AWords;
        text += QStringLiteral(";\n");
        mIndex.AddOrUpdateFile(folder + QLatin1Char('/') + AClass + QStringLiteral(".uc"), text);
    }
    // The engine's classes: Object, Actor, Pawn, Info, Inventory.
    void AddEngine()
    {
        // Object and Actor carry "abstract", which the colour checks rely on. Commandlet gives
        // Object a second, non-actor branch.
        AddClass(QStringLiteral("Core"), QStringLiteral("Object"), {}, QStringLiteral("native abstract"));
        AddClass(QStringLiteral("Engine"), QStringLiteral("Actor"), QStringLiteral("Object"),
                 QStringLiteral("abstract native"));
        AddClass(QStringLiteral("Engine"), QStringLiteral("Pawn"), QStringLiteral("Actor"));
        AddClass(QStringLiteral("Engine"), QStringLiteral("Info"), QStringLiteral("Actor"));
        AddClass(QStringLiteral("Core"), QStringLiteral("Commandlet"), QStringLiteral("Object"));
    }
    // Classes added after this call stay out of the tree until it is called again.
    void Rebuild() { mTree.RebuildFromIndex(&mIndex); }

    // The tree as "Name[children]" lists.
    QString Dump(const QModelIndex& AParent = {}) const
    {
        const QAbstractItemModel* model = mTree.Tree()->model();
        QStringList parts;
        for (int row = 0; row < model->rowCount(AParent); ++row) {
            const QModelIndex index = model->index(row, 0, AParent);
            QString part = index.data().toString();
            if (model->rowCount(index) > 0)
                part += QLatin1Char('[') + Dump(index) + QLatin1Char(']');
            parts << part;
        }
        return parts.join(QLatin1Char(' '));
    }
    // Exact, case-sensitive match on ClassName over all items, visible or not. Returns null when
    // the class is absent.
    const TQNClassTreeItem* Item(const QString& AClassName) const
    {
        for (const auto& item : mTree.Items())
            if (item->ClassName == AClassName)
                return item.get();
        return nullptr;
    }
    // An empty string means no item has focus.
    QString Focused() const
    {
        const TQNClassTreeItem* item = mTree.FocusedItem();
        return item ? item->ClassName : QString();
    }
    // Pre-order search on display text, so after SetShowPackageClass a class must be looked up as
    // "Package.Class". Returns an invalid index when nothing matches.
    QModelIndex IndexOf(const QString& AText, const QModelIndex& AParent = {}) const
    {
        const QAbstractItemModel* model = mTree.Tree()->model();
        for (int row = 0; row < model->rowCount(AParent); ++row) {
            const QModelIndex index = model->index(row, 0, AParent);
            if (index.data().toString() == AText)
                return index;
            const QModelIndex inner = IndexOf(AText, index);
            if (inner.isValid())
                return inner;
        }
        return {};
    }

    QWidget mHost;
    TQNProjectIndex mIndex;
    TQNClassTree mTree;
};

} // namespace

TEST_F(ClassTree, ShowsInheritanceWithMissingParentsUnderTheCategoryFirst)
{
    AddEngine();
    // "ScriptedPawn" and "scriptedpawn" name the same absent parent. The expectation shows them
    // merged case-insensitively into one grey node spelled as Bot's parent.
    AddClass(QStringLiteral("MyMod"), QStringLiteral("Bot"), QStringLiteral("ScriptedPawn"));
    AddClass(QStringLiteral("MyMod"), QStringLiteral("Guard"), QStringLiteral("scriptedpawn"));
    // The qualified "Engine.Pawn" resolves to Pawn, so Zed sits under Pawn rather than under a
    // missing parent.
    AddClass(QStringLiteral("MyMod"), QStringLiteral("Zed"), QStringLiteral("Engine.Pawn")); // a qualified parent
    Rebuild();
    EXPECT_EQ(Dump(), QStringLiteral("<parent not found>[ScriptedPawn[Bot Guard]] "
                                     "Object[Actor[Info Pawn[Zed]] Commandlet]"));
    const TQNClassTreeItem* category = Item(QStringLiteral("<parent not found>"));
    ASSERT_TRUE(category);
    EXPECT_EQ(category->NodeKind, ctnkMissingParentCategory);
    EXPECT_EQ(Item(QStringLiteral("ScriptedPawn"))->NodeKind, ctnkMissingParent)
        << "the grey node keeps the spelling of the first child";
    EXPECT_EQ(Item(QStringLiteral("Bot"))->PackageName, QStringLiteral("MyMod"));

    const QAbstractItemModel* model = mTree.Tree()->model();
    // Top-level row 0 is the category, which is listed before Object.
    const QVariant bold = model->index(0, 0).data(Qt::FontRole);
    EXPECT_TRUE(bold.value<QFont>().bold()) << "the category is bold";
    EXPECT_EQ(IndexOf(QStringLiteral("ScriptedPawn")).data(Qt::ForegroundRole).value<QColor>(),
              mTree.VisualStyle().MissingParentTextColor);
    EXPECT_EQ(IndexOf(QStringLiteral("Actor")).data(Qt::ForegroundRole).value<QColor>(),
              mTree.VisualStyle().AbstractTextColor);
    EXPECT_EQ(IndexOf(QStringLiteral("Pawn")).data(Qt::ForegroundRole).value<QColor>(), mTree.VisualStyle().TextColor);
}

TEST_F(ClassTree, ActorClassesOnlyRootsTheTreeAtActor)
{
    AddEngine();
    // Helper descends from Object and Orphan from an absent class, so neither belongs under Actor.
    AddClass(QStringLiteral("MyMod"), QStringLiteral("Helper"), QStringLiteral("Commandlet"));
    AddClass(QStringLiteral("MyMod"), QStringLiteral("Orphan"), QStringLiteral("Nowhere"));
    mTree.SetShowActorClassesOnly(true); // no index yet: nothing to rebuild
    Rebuild();
    // The tree is rooted at Actor, dropping Object, Commandlet, Helper and the missing-parent
    // category.
    EXPECT_EQ(Dump(), QStringLiteral("Actor[Info Pawn]"));
    mTree.SetShowActorClassesOnly(false);
    EXPECT_EQ(Dump(), QStringLiteral("<parent not found>[Nowhere[Orphan]] Object[Actor[Info Pawn] Commandlet[Helper]]"))
        << "switching the filter rebuilds from the last index";
}

TEST_F(ClassTree, PackageFilterShowsTheListedPackagesWithGreyAncestors)
{
    AddEngine();
    AddClass(QStringLiteral("MyMod"), QStringLiteral("MyPawn"), QStringLiteral("Pawn"));
    AddClass(QStringLiteral("OtherMod"), QStringLiteral("OtherPawn"), QStringLiteral("Pawn"));
    AddClass(QStringLiteral("MyMod"), QStringLiteral("MyTool"), QStringLiteral("Commandlet"));
    Rebuild();
    // The lowercase "mymod" still selects package MyMod, so package names are compared ignoring
    // case.
    const QStringList packages{QStringLiteral("mymod")};
    mTree.SetPackageFilter(&packages, true);
    // OtherPawn is hidden, while the ancestors of MyMod's classes stay visible to keep the tree
    // connected. They are flagged and drawn in the missing-parent colour.
    EXPECT_EQ(Dump(), QStringLiteral("Object[Actor[Pawn[MyPawn]] Commandlet[MyTool]]"));
    for (const char* name : {"Object", "Actor", "Pawn", "Commandlet"})
        EXPECT_TRUE(Item(QString::fromLatin1(name))->bPackageFilterAncestor) << name;
    EXPECT_FALSE(Item(QStringLiteral("MyPawn"))->bPackageFilterAncestor);
    EXPECT_EQ(IndexOf(QStringLiteral("Pawn")).data(Qt::ForegroundRole).value<QColor>(),
              mTree.VisualStyle().MissingParentTextColor);

    mTree.SetShowActorClassesOnly(true);
    EXPECT_EQ(Dump(), QStringLiteral("Actor[Pawn[MyPawn]]")) << "only actor classes pull their ancestors in";
    mTree.SetShowActorClassesOnly(false);

    mTree.SetPackageFilter(nullptr, true);
    EXPECT_EQ(Dump(), QString()) << "the filter on with no package shows nothing";
    // Switching the filter off keeps the stored list, and every package shows again.
    mTree.SetPackageFilter(&packages, false);
    EXPECT_EQ(mTree.PackageFilterNames(), packages);
    EXPECT_FALSE(mTree.ShowCheckedPackagesOnly());
    EXPECT_TRUE(Dump().contains(QStringLiteral("OtherPawn")));
}

TEST_F(ClassTree, DeclarationWordsAreWholeWords)
{
    const struct {
        const char* Text;
        bool bFound;
    } cases[] = {
        {"class A extends B abstract;", true},
        {"class A extends B ABSTRACT native;", true},
        {"class A extends B abstracted;", false},
        {"class A extends B my_abstract;", false},
        {"abstract", true},
        {"class A extends B; // abstract2 abstract", true},
    };
    // The cases show a case-insensitive, whole-word match. Underscore joins a word ("my_abstract"
    // fails), the bare word alone matches, and a following comment is searched too, where
    // "abstract2" does not count but the later "abstract" does.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(TQNClassTree::DeclarationHasWord(QString::fromLatin1(row.Text), QStringLiteral("abstract")),
                  row.bFound);
    }
    // An empty word is never found.
    EXPECT_FALSE(TQNClassTree::DeclarationHasWord(QStringLiteral("abstract"), QString()));

    AddClass(QStringLiteral("Mod227"), QStringLiteral("Fancy"), QStringLiteral("Object"),
             QStringLiteral("native placeable cpptext"));
    Rebuild();
    const TQNClassTreeItem* fancy = Item(QStringLiteral("Fancy"));
    ASSERT_TRUE(fancy);
    // The flags come from the declaration words, and with no "abstract" among them bAbstract stays
    // false.
    EXPECT_TRUE(fancy->bNative && fancy->bPlaceable && fancy->bUnreal227Only);
    EXPECT_FALSE(fancy->bAbstract);
}

TEST_F(ClassTree, InheritanceCyclesShowEachClassOnce)
{
    AddClass(QStringLiteral("MyMod"), QStringLiteral("Alpha"), QStringLiteral("Beta"));
    AddClass(QStringLiteral("MyMod"), QStringLiteral("Beta"), QStringLiteral("Alpha"));
    AddClass(QStringLiteral("MyMod"), QStringLiteral("Gamma"), QStringLiteral("Gamma"));
    // Alpha and Beta name each other as parent and Gamma names itself. Building still ends, and
    // the Actor walk finds nothing.
    mTree.SetShowActorClassesOnly(true);
    Rebuild();
    EXPECT_EQ(Dump(), QString()) << "the Actor walk ends on a cycle";
    mTree.SetShowActorClassesOnly(false);
    // Each class appears once, Object is listed even though the index holds no Object class, and
    // the package filter later removes it.
    EXPECT_EQ(Dump(), QStringLiteral("Object Alpha[Beta] Gamma")) << "the compiler's Object, then the cycles";
    const QStringList packages{QStringLiteral("MyMod")};
    mTree.SetPackageFilter(&packages, true);
    EXPECT_EQ(Dump(), QStringLiteral("Alpha[Beta] Gamma"));
}

TEST_F(ClassTree, SearchMatchesClassPackageAndQualifiedNameAndWraps)
{
    AddEngine();
    AddClass(QStringLiteral("MyMod"), QStringLiteral("ActorHelper"), QStringLiteral("Info"));
    AddClass(QStringLiteral("-"), QStringLiteral("LooseActor"), QStringLiteral("Actor"));
    Rebuild();

    // The text is trimmed and compared ignoring case against "Package.Class", so "engine.act"
    // finds Engine's Actor. The hit is the single selection and its ancestors are expanded.
    EXPECT_TRUE(mTree.FindFirstClassContaining(QStringLiteral("  engine.act ")));
    EXPECT_EQ(Focused(), QStringLiteral("Actor"));
    EXPECT_TRUE(mTree.Tree()->isExpanded(IndexOf(QStringLiteral("Object")))) << "its ancestors are expanded";
    EXPECT_EQ(mTree.Tree()->selectionModel()->selectedIndexes().size(), 1);

    // In list order (by name): Actor, ActorHelper, LooseActor, then around to Actor.
    QStringList found;
    // Each call moves from the focused class to the next match in name order and wraps after the
    // last match.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(mTree.FindNextClassContaining(QStringLiteral("actor")));
        found << Focused();
    }
    EXPECT_EQ(found, (QStringList{"ActorHelper", "LooseActor", "Actor", "ActorHelper"}));

    EXPECT_TRUE(mTree.FindFirstClassContaining(QStringLiteral("mymod")));
    EXPECT_EQ(Focused(), QStringLiteral("ActorHelper"));
    EXPECT_TRUE(mTree.FindNextClassContaining(QStringLiteral("mymod"))) << "a single match is found again";
    EXPECT_EQ(Focused(), QStringLiteral("ActorHelper"));

    // Blank text finds nothing. A failed search leaves the focus where it was.
    EXPECT_FALSE(mTree.FindFirstClassContaining(QStringLiteral("   ")));
    EXPECT_FALSE(mTree.FindNextClassContaining(QStringLiteral("nothing like it")));
    EXPECT_EQ(Focused(), QStringLiteral("ActorHelper"));
    // The category's text is not searchable because only indexed classes take part.
    EXPECT_FALSE(mTree.FindFirstClassContaining(QStringLiteral("parent not"))) << "only indexed classes match";
}

TEST_F(ClassTree, ARebuildKeepsTheFocusedClassAndPackageClassOnlyRepaints)
{
    AddEngine();
    Rebuild();
    // LocateClass matches ignoring case.
    mTree.LocateClass(QStringLiteral("pawn"));
    EXPECT_EQ(Focused(), QStringLiteral("Pawn"));
    mTree.Tree()->collapse(IndexOf(QStringLiteral("Actor")));

    AddClass(QStringLiteral("MyMod"), QStringLiteral("Bot"), QStringLiteral("Pawn"));
    // After the rebuild, focus returns to Pawn and the path to it is expanded again, re-expanding
    // the Actor node collapsed above, while Pawn itself, now with a child, stays collapsed.
    Rebuild();
    EXPECT_EQ(Focused(), QStringLiteral("Pawn"));
    EXPECT_TRUE(mTree.Tree()->isExpanded(IndexOf(QStringLiteral("Actor"))));
    EXPECT_FALSE(mTree.Tree()->isExpanded(IndexOf(QStringLiteral("Pawn"))));

    const TQNClassTreeItem* before = Item(QStringLiteral("Pawn"));
    // Showing package names only changes the display text. The item objects stay the same, and
    // focus and expansion are kept.
    mTree.SetShowPackageClass(true);
    EXPECT_EQ(Item(QStringLiteral("Pawn")), before) << "no rebuild";
    EXPECT_TRUE(IndexOf(QStringLiteral("Engine.Pawn")).isValid());
    EXPECT_TRUE(IndexOf(QStringLiteral("Core.Object")).isValid());
    EXPECT_TRUE(mTree.Tree()->isExpanded(IndexOf(QStringLiteral("Engine.Actor"))));
    EXPECT_EQ(Focused(), QStringLiteral("Pawn"));

    // An unknown class leaves the focus unchanged.
    mTree.LocateClass(QStringLiteral("NoSuchClass"));
    EXPECT_EQ(Focused(), QStringLiteral("Pawn"));
    // A null index empties the tree and drops the stored index, so a later filter change has
    // nothing to rebuild from.
    mTree.RebuildFromIndex(nullptr);
    EXPECT_EQ(Dump(), QString());
    mTree.SetShowActorClassesOnly(true);
    EXPECT_EQ(Dump(), QString()) << "the index was forgotten";
}

TEST_F(ClassTree, OpensIndexedClassesOnDoubleClickAndEnterOnly)
{
    AddEngine();
    AddClass(QStringLiteral("MyMod"), QStringLiteral("Bot"), QStringLiteral("ScriptedPawn"));
    Rebuild();
    QStringList opened;
    mTree.SetOnOpenClass([&](TQNClassTree&, const QString& AFileName, int ALine, int AColumn) {
        opened << QStringLiteral("%1:%2:%3").arg(AFileName).arg(ALine).arg(AColumn);
    });
    // The host is shown so that key and mouse events reach a laid-out view.
    mHost.resize(300, 400);
    mHost.show();
    QApplication::processEvents();

    mTree.LocateClass(QStringLiteral("Bot"));
    QTest::keyClick(mTree.Tree(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/game/MyMod/Classes/Bot.uc:1:7"))) << opened[0].toStdString();

    QString name, file;
    int line = -1, column = -1;
    EXPECT_TRUE(mTree.TryGetFocusedClassInfo(name, file, line, column));
    EXPECT_EQ(name, QStringLiteral("Bot"));

    // The category and the grey ScriptedPawn node open nothing on Enter or double click. Querying
    // them returns false and clears every output, setting the numbers to 0.
    for (const QString& grey : {QStringLiteral("<parent not found>"), QStringLiteral("ScriptedPawn")}) {
        mTree.Tree()->setCurrentIndex(IndexOf(grey));
        QTest::keyClick(mTree.Tree(), Qt::Key_Return);
        emit mTree.Tree()->doubleClicked(IndexOf(grey));
        EXPECT_FALSE(mTree.TryGetFocusedClassInfo(name, file, line, column)) << grey.toStdString();
        EXPECT_TRUE(name.isEmpty() && file.isEmpty() && line == 0 && column == 0);
    }
    EXPECT_EQ(opened.size(), 1);

    const QModelIndex object = IndexOf(QStringLiteral("Object"));
    ASSERT_FALSE(mTree.Tree()->isExpanded(object));
    mTree.Tree()->scrollTo(object);
    const QPoint at = mTree.Tree()->visualRect(object).center();
    // The first click focuses Object. The double click then opens its file and leaves it
    // collapsed.
    QTest::mouseClick(mTree.Tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(mTree.Tree()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[1].contains(QStringLiteral("/game/Core/Classes/Object.uc")));
    EXPECT_FALSE(mTree.Tree()->isExpanded(object)) << "a double click does not toggle";
}
