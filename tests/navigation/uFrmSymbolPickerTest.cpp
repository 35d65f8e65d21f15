// The Go to Symbol picker: order, filter, the pause before filtering, choosing and cancelling.

#include "QNModalRunner.h"
#include "QNProjectIndex.h"
#include "uFrmSymbolPicker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Builds one index entry with the given kind, name, owner, file and line. The column is always 3
// and the strings are read as Latin-1, so the fixtures use ASCII only.
std::unique_ptr<TQNCompletionItem> Symbol(TQNSymbolKind Kind, const char* Name, const char* Owner, const char* File,
                                          int Line)
{
    auto item = std::make_unique<TQNCompletionItem>();
    item->Kind = Kind;
    item->Name = QString::fromLatin1(Name);
    item->OwnerClassName = QString::fromLatin1(Owner);
    item->SourceFileName = QString::fromLatin1(File);
    item->Line = Line;
    item->Column = 3;
    return item;
}

// The two Ticks share name, owner and file and differ only in line (9 and 10), so only the line
// key can order them. Touch's owner "Pawn.Idle" is the form a function inside a state gets.
TQNCompletionItemList SampleSymbols()
{
    TQNCompletionItemList items;
    items.push_back(Symbol(uskFunction, "Tick", "Pawn", "/g/Engine/Classes/Pawn.uc", 9));
    items.push_back(Symbol(uskFunction, "Tick", "Pawn", "/g/Engine/Classes/Pawn.uc", 10));
    items.push_back(Symbol(uskFunction, "TickAll", "Pawn", "/g/Engine/Classes/Pawn.uc", 50));
    items.push_back(Symbol(uskOperator, "+", "Object", "/g/Core/Classes/Object.uc", 5));
    items.push_back(Symbol(uskState, "Idle", "Pawn", "/g/Engine/Classes/Pawn.uc", 70));
    items.push_back(Symbol(uskFunction, "Touch", "Pawn.Idle", "/g/Engine/Classes/Pawn.uc", 72));
    items.push_back(Symbol(uskClass, "Pawn", "", "/g/Engine/Classes/Pawn.uc", 1));
    items.push_back(Symbol(uskEnum, "EPhysics", "Actor", "/g/Engine/Classes/Actor.uc", 3));
    items.push_back(Symbol(uskStruct, "Vector", "Object", "/g/Core/Classes/Object.uc", 8));
    return items;
}

// Renders each row as "kind-text name line", the form every expectation compares against. It reads
// FilteredItems, so it shows only the result of the last applied filter, not text still waiting in
// the search field.
QStringList Rows(const TfrmSymbolPicker& Picker)
{
    QStringList rows;
    for (const TQNSymbolPickerItem* item : Picker.FilteredItems())
        rows << QStringLiteral("%1 %2 %3").arg(item->KindText, item->Item->Name).arg(item->Item->Line);
    return rows;
}

} // namespace

// Nine symbols, one of each of six kinds plus four functions, are listed in order of kind, then
// name, then line. Tick 9 comes before Tick 10 because of its line, and both come before TickAll
// because "tick" is a prefix of "tickall".
TEST(SymbolPicker, OrderByKindThenNameThenLine)
{
    TfrmSymbolPicker picker;
    picker.SetItems(SampleSymbols());
    // An empty search text lets all nine symbols through.
    picker.UpdateFilter();
    EXPECT_EQ(Rows(picker),
              (QStringList{"class Pawn 1", "struct Vector 8", "enum EPhysics 3", "state Idle 70", "function Tick 9",
                           "function Tick 10", "function TickAll 50", "function Touch 72", "operator + 5"}));
    EXPECT_EQ(picker.InfoLabel()->text(), QStringLiteral("Found: 9 of 9. Enter - go, Esc - close."));
    // Index 7 is Touch in the order expected above.
    const TQNSymbolPickerItem* touch = picker.FilteredItems()[7];
    // The search text is lowercase and space-separated: kind text, name, owner, file base name and
    // full path.
    EXPECT_EQ(touch->SearchText, QStringLiteral("function touch pawn.idle pawn.uc /g/engine/classes/pawn.uc"));
    EXPECT_EQ(touch->SearchName, QStringLiteral("touch"));
    // Line 72 moved by 2^31 into ten digits.
    EXPECT_EQ(TfrmSymbolPicker::MakeSortText(*touch),
              (QStringList{"4", "touch", "pawn.idle", "/g/engine/classes/pawn.uc", "2147483720"}.join(QChar(u'\0'))));
    // Function ranks "4" in Touch's sort text and variable ranks "9". The NUL separator is below
    // every printable character, so when one field is a prefix of another, the shorter field ends
    // first in an ordinal comparison.
    EXPECT_EQ(TfrmSymbolPicker::MakeKindRankText(uskVariable), QStringLiteral("9"));
    EXPECT_EQ(TfrmSymbolPicker::SymbolKindText(uskEnumTag), QNSymbolKindToString(uskEnumTag));
    // A row with no Item yields only its rank field, the same "9" a variable gets, with no name,
    // owner, path or line fields after it.
    EXPECT_EQ(TfrmSymbolPicker::MakeSortText(TQNSymbolPickerItem()), QStringLiteral("9"));
}

// The rows are sorted by keys of their own: they must come out exactly as the sort texts order
// them, ties in the index's order, over names, owners and paths made of the characters where
// folding matters ("_", "[", "`", "|" between and beside the letters), non-ASCII text, prefixes
// of one another, lines of one and more digits and below zero, and duplicate rows.
TEST(SymbolPicker, RowsComeInTheOrderOfTheirSortTexts)
{
    static const char16_t* const pieces[] = {u"a", u"B",      u"z",      u"Z",      u"_", u"[",  u"`", u"|", u"0",
                                             u"9", u"\u00e9", u"\u00c4", u"\u4e2d", u"/", u"\\", u".", u" ", u"tick"};
    static const TQNSymbolKind kinds[] = {uskClass,    uskStruct,   uskEnum,     uskState,
                                          uskFunction, uskOperator, uskVariable, uskEnumTag};
    // The fixed seed makes the 3000 generated items the same on every run, so a failing row index
    // can be reproduced.
    std::mt19937 rng(23);
    const auto text = [&](int MaxPieces) {
        QString out;
        // The count runs from 0 to MaxPieces, so empty names, owners and paths occur too.
        for (int n = int(rng() % std::uint32_t(MaxPieces + 1)); n > 0; --n)
            out += QString::fromUtf16(pieces[rng() % std::size(pieces)]);
        return out;
    };
    TQNCompletionItemList items;
    for (int i = 0; i < 3000; ++i) {
        auto item = std::make_unique<TQNCompletionItem>();
        // Every tenth item (i = 9, 19, ...) copies an earlier one. At i = 9 the list already holds
        // nine entries, so the modulo never divides by zero.
        if (i % 10 == 9) {
            item->AssignFrom(items[rng() % items.size()].get());
        } else {
            item->Kind = kinds[rng() % std::size(kinds)];
            item->Name = text(3);
            item->OwnerClassName = text(2);
            item->SourceFileName = text(4);
            // Lines fall in -5..114. With the 2^31 shift, -5 becomes 2147483643 and 9 becomes
            // 2147483657, so negative lines still sort below positive ones as ten-digit text.
            item->Line = int(rng() % 120) - 5;
        }
        items.push_back(std::move(item));
    }
    // The null entry must produce no row. The expected list skips it and the size assertion fails
    // if the picker kept it.
    items.insert(items.begin() + 7, nullptr);

    std::vector<std::pair<QString, const TQNCompletionItem*>> expected;
    for (const auto& item : items)
        if (item) {
            TQNSymbolPickerItem row;
            row.Item = item.get();
            expected.emplace_back(TfrmSymbolPicker::MakeSortText(row), item.get());
        }
    // The stable sort keeps duplicates in input order. The assertion compares item pointers, so
    // the picker must place identical copies in their original order too.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& A, const auto& B) { return TfrmSymbolPicker::SortTextLess(A.first, B.first); });

    TfrmSymbolPicker picker;
    picker.SetItems(std::move(items));
    // PickerItems is the full sorted list, unaffected by any filter.
    const auto& rows = picker.PickerItems();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].Item, expected[i].second) << "row " << i << ": " << expected[i].first.toStdString();
        // Each row's cached search text and lowercase name must match what the static builders
        // give for it.
        ASSERT_EQ(rows[i].SearchText, TfrmSymbolPicker::MakeSearchText(rows[i])) << "row " << i;
        ASSERT_EQ(rows[i].SearchName, rows[i].Item->Name.toLower()) << "row " << i;
    }
}

// The trimmed, lowercased filter is matched as one substring of the search text, not as separate
// words. So "tick pawn" matches "function tick pawn ..." but not "function tickall pawn ...", and
// "pawn tick" matches nothing.
TEST(SymbolPicker, FilterIsOnePieceOfText)
{
    TfrmSymbolPicker picker;
    picker.SetItems(SampleSymbols());
    const auto filter = [&](const char* Text) {
        picker.SearchEdit()->setText(QString::fromLatin1(Text));
        picker.UpdateFilter();
        return Rows(picker);
    };
    EXPECT_EQ(filter("tick pawn"), (QStringList{"function Tick 9", "function Tick 10"}));
    EXPECT_EQ(filter("function tick"), (QStringList{"function Tick 9", "function Tick 10", "function TickAll 50"}));
    EXPECT_TRUE(filter("pawn tick").isEmpty());
    // With no rows, Go is disabled and the label reports 0 of 9.
    EXPECT_FALSE(picker.GoButton()->isEnabled());
    EXPECT_EQ(picker.InfoLabel()->text(), QStringLiteral("Found: 0 of 9. Enter - go, Esc - close."));
    // Leading and trailing spaces are dropped and case is ignored, so this matches only Touch's
    // owner "pawn.idle".
    EXPECT_EQ(filter("  PAWN.IDLE "), QStringList{"function Touch 72"});
    EXPECT_TRUE(picker.GoButton()->isEnabled());
    // Each applied filter makes its first row current.
    EXPECT_EQ(picker.SymbolList()->selectionModel()->currentIndex().row(), 0);
    EXPECT_EQ(filter("").size(), 9);
}

// Classes whose names begin with or hold one another, and two Ticks whose lines have one and two
// digits, listed out of order.
TQNCompletionItemList PrefixSymbols()
{
    // The symbols are added out of order, so the expected order can only come from the picker's
    // own sort.
    TQNCompletionItemList items;
    for (const char* name : {"PlayerPawnExt", "ScriptedPawn", "PawnGenerator", "ActorDisplayWindow", "PlayerPawn",
                             "Pawn", "AnimatedPawn", "Actor"})
        items.push_back(
            Symbol(uskClass, name, "", QStringLiteral("/g/Engine/Classes/%1.uc").arg(name).toLatin1().constData(), 1));
    items.push_back(Symbol(uskFunction, "TickAll", "Pawn", "/g/Engine/Classes/Pawn.uc", 50));
    items.push_back(Symbol(uskFunction, "Tick", "Pawn", "/g/Engine/Classes/Pawn.uc", 10));
    items.push_back(Symbol(uskFunction, "Tick", "Pawn", "/g/Engine/Classes/Pawn.uc", 9));
    return items;
}

// The rows named as typed came below the longer names that begin with or hold the filter.
TEST(SymbolPicker, RowsNamedAsTheFilterComeFirst)
{
    // A row whose name equals the trimmed filter, ignoring case, is placed first; the rest keep
    // the order by kind, name and line. With "Pawn", the three functions match through their owner
    // "pawn" and stay after the classes.
    const struct {
        const char* Filter;
        QStringList Rows;
    } cases[] = {
        {"Actor", {"class Actor 1", "class ActorDisplayWindow 1"}},
        {"PlayerPawn", {"class PlayerPawn 1", "class PlayerPawnExt 1"}},
        {"Pawn",
         {"class Pawn 1", "class AnimatedPawn 1", "class PawnGenerator 1", "class PlayerPawn 1",
          "class PlayerPawnExt 1", "class ScriptedPawn 1", "function Tick 9", "function Tick 10",
          "function TickAll 50"}},
        {"  tICK ", {"function Tick 9", "function Tick 10", "function TickAll 50"}},
        // Filters that equal no name keep the order by kind, name and line.
        {"tic", {"function Tick 9", "function Tick 10", "function TickAll 50"}},
        {"class pawn", {"class Pawn 1", "class PawnGenerator 1"}},
        {"tick pawn", {"function Tick 9", "function Tick 10"}},
        {"",
         {"class Actor 1", "class ActorDisplayWindow 1", "class AnimatedPawn 1", "class Pawn 1",
          "class PawnGenerator 1", "class PlayerPawn 1", "class PlayerPawnExt 1", "class ScriptedPawn 1",
          "function Tick 9", "function Tick 10", "function TickAll 50"}},
    };
    // One picker serves every case, so each filter must fully replace the previous rows and reset
    // the current row to 0.
    TfrmSymbolPicker picker;
    picker.SetItems(PrefixSymbols());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Filter);
        picker.SearchEdit()->setText(QString::fromLatin1(test.Filter));
        picker.UpdateFilter();
        EXPECT_EQ(Rows(picker), test.Rows);
        EXPECT_EQ(picker.SymbolList()->selectionModel()->currentIndex().row(), 0);
    }
}

// Down in the search field only moved the focus: the first row stayed selected.
TEST(SymbolPicker, DownInTheSearchFieldSelectsTheSecondRow)
{
    TQNProjectIndex index;
    index.AddOrUpdateFile(QStringLiteral("/g/Engine/Classes/Pawn.uc"),
                          QStringLiteral("class Pawn;\nfunction Tick(float D);\nfunction TickAll();\n"));
    TfrmSymbolPicker picker;
    TQNSymbolPickerTarget target;
    // The callback receives the picker as a QDialog and drives it with simulated keys. Its return
    // value is the dialog's result.
    TQNScopedModalRunner runner([](QDialog& Dialog) {
        auto& dialog = static_cast<TfrmSymbolPicker&>(Dialog);
        dialog.show();
        // Within the pause: Down applies the filter, then moves on from its first row.
        QTest::keyClicks(dialog.SearchEdit(), QStringLiteral("tick"));
        // The Down key lands while the typed filter is still pending, so it must filter first and
        // then step from row 0 to row 1.
        QTest::keyClick(dialog.SearchEdit(), Qt::Key_Down);
        EXPECT_EQ(Rows(dialog), (QStringList{"function Tick 2", "function TickAll 3"}));
        EXPECT_EQ(dialog.SymbolList()->selectionModel()->currentIndex().row(), 1);
        EXPECT_TRUE(dialog.SymbolList()->selectionModel()->isRowSelected(1, {}));
        // After the pause, and again at the last row, where it stays.
        dialog.SearchEdit()->setText(QString());
        dialog.UpdateFilter();
        QTest::keyClick(dialog.SearchEdit(), Qt::Key_Down);
        EXPECT_EQ(dialog.SymbolList()->selectionModel()->currentIndex().row(), 1);
        QTest::keyClick(dialog.SearchEdit(), Qt::Key_Down);
        EXPECT_EQ(dialog.SymbolList()->selectionModel()->currentIndex().row(), 2);
        QTest::keyClick(dialog.SearchEdit(), Qt::Key_Down);
        EXPECT_EQ(dialog.SymbolList()->selectionModel()->currentIndex().row(), 2);
        // Return on the list accepts the current row, TickAll.
        QTest::keyClick(dialog.SymbolList(), Qt::Key_Return);
        return dialog.result();
    });
    // Execute returns true on acceptance and fills the target from the chosen symbol.
    ASSERT_TRUE(picker.Execute(&index, target));
    EXPECT_EQ(target.Name, QStringLiteral("TickAll"));
}

TEST(SymbolPicker, EnterWithinThePauseAppliesTheNewFilterFirst)
{
    TfrmSymbolPicker picker;
    TQNProjectIndex index;
    index.AddOrUpdateFile(
        QStringLiteral("/g/Engine/Classes/Pawn.uc"),
        QStringLiteral("class Pawn;\nfunction Tick(float D);\nstate Idle\n{\n  function Touch();\n}\n"));
    TQNSymbolPickerTarget target;
    // The stale name shows that the target is overwritten.
    target.Name = QStringLiteral("stale");
    TQNScopedModalRunner runner([](QDialog& Dialog) {
        auto& dialog = static_cast<TfrmSymbolPicker&>(Dialog);
        // The index yields four symbols: Pawn, Tick, Idle and Touch.
        EXPECT_EQ(dialog.FilteredItems().size(), 4u);
        QTest::keyClicks(dialog.SearchEdit(), QStringLiteral("touc"));
        EXPECT_TRUE(dialog.FilterTimer()->isActive());
        // Typing starts a 140 ms pause instead of filtering at once.
        EXPECT_EQ(dialog.FilterTimer()->interval(), 140);
        EXPECT_EQ(dialog.FilteredItems().size(), 4u) << "not filtered before the pause";
        // Return during the pause applies "touc" first, leaving only Touch, then accepts it.
        QTest::keyClick(dialog.SearchEdit(), Qt::Key_Return);
        return dialog.result();
    });
    ASSERT_TRUE(picker.Execute(&index, target));
    EXPECT_TRUE(target.bValid);
    EXPECT_EQ(target.Name, QStringLiteral("Touch"));
    EXPECT_EQ(target.Kind, uskFunction);
    EXPECT_EQ(target.OwnerName, QStringLiteral("Pawn.Idle"));
    EXPECT_EQ(target.SourceFileName, QStringLiteral("/g/Engine/Classes/Pawn.uc"));
    EXPECT_EQ(target.Line, 5);
    EXPECT_EQ(target.Column, 12);
}

// Setting the text without UpdateFilter only starts the timer. The row count stays 9 until the
// timer fires, and the test then polls for up to 2000 ms.
TEST(SymbolPicker, TimerAppliesTheFilterAfterThePause)
{
    TfrmSymbolPicker picker;
    picker.SetItems(SampleSymbols());
    picker.UpdateFilter();
    picker.SearchEdit()->setText(QStringLiteral("idle"));
    EXPECT_EQ(picker.FilteredItems().size(), 9u);
    // "idle" matches the state Idle and Touch, whose owner is "pawn.idle".
    QTRY_COMPARE_WITH_TIMEOUT(int(picker.FilteredItems().size()), 2, 2000);
    EXPECT_FALSE(picker.FilterTimer()->isActive());
}

TEST(SymbolPicker, CancelGivesTheEmptyTarget)
{
    TQNProjectIndex index;
    index.AddOrUpdateFile(QStringLiteral("/g/Engine/Classes/Pawn.uc"), QStringLiteral("class Pawn;\n"));
    // The value -1 is not a key. It selects the Cancel button path, so Escape and Cancel are both
    // checked.
    for (const int key : {int(Qt::Key_Escape), -1}) {
        TfrmSymbolPicker picker;
        TQNSymbolPickerTarget target;
        // The target starts valid and named so the reset is visible. Cancelling must restore the
        // defaults: invalid, empty name, unknown kind, line and column 1.
        target.bValid = true;
        target.Name = QStringLiteral("stale");
        TQNScopedModalRunner runner([key](QDialog& Dialog) {
            auto& dialog = static_cast<TfrmSymbolPicker&>(Dialog);
            if (key < 0)
                dialog.CancelButton()->click();
            else
                QTest::keyClick(dialog.SearchEdit(), Qt::Key(key));
            return dialog.result();
        });
        EXPECT_FALSE(picker.Execute(&index, target));
        EXPECT_FALSE(target.bValid);
        EXPECT_TRUE(target.Name.isEmpty());
        EXPECT_EQ(target.Kind, uskUnknown);
        EXPECT_EQ(target.Line, 1);
        EXPECT_EQ(target.Column, 1);
    }
    // Without an index: an empty list, 0 of 0, nothing to choose.
    TfrmSymbolPicker picker;
    TQNSymbolPickerTarget target;
    TQNScopedModalRunner runner([](QDialog& Dialog) {
        auto& dialog = static_cast<TfrmSymbolPicker&>(Dialog);
        EXPECT_EQ(dialog.InfoLabel()->text(), QStringLiteral("Found: 0 of 0. Enter - go, Esc - close."));
        EXPECT_FALSE(dialog.GoButton()->isEnabled());
        dialog.AcceptCurrentSymbol();
        return dialog.result();
    });
    EXPECT_FALSE(picker.Execute(nullptr, target));
}
