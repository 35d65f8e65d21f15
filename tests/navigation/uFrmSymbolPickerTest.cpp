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

namespace {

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

QStringList Rows(const TfrmSymbolPicker& Picker)
{
    QStringList rows;
    for (const TQNSymbolPickerItem* item : Picker.FilteredItems())
        rows << QStringLiteral("%1 %2 %3").arg(item->KindText, item->Item->Name).arg(item->Item->Line);
    return rows;
}

} // namespace

TEST(SymbolPicker, OrderByKindThenNameWithTheBarRankingAboveLetters)
{
    TfrmSymbolPicker picker;
    picker.SetItems(SampleSymbols());
    picker.UpdateFilter();
    EXPECT_EQ(Rows(picker), (QStringList{"class Pawn 1", "struct Vector 8", "enum EPhysics 3", "state Idle 70",
                                         "function TickAll 50", "function Tick 10", "function Tick 9",
                                         "function Touch 72", "operator + 5"}));
    EXPECT_EQ(picker.InfoLabel()->text(), QStringLiteral("Found: 9 of 9. Enter - go, Esc - close."));
    const TQNSymbolPickerItem* touch = picker.FilteredItems()[7];
    EXPECT_EQ(touch->SearchText, QStringLiteral("function touch pawn.idle pawn.uc /g/engine/classes/pawn.uc"));
    EXPECT_EQ(touch->SortText, QStringLiteral("4|touch|pawn.idle|/g/engine/classes/pawn.uc|72"));
    EXPECT_EQ(TfrmSymbolPicker::MakeKindRankText(uskVariable), QStringLiteral("9"));
    EXPECT_EQ(TfrmSymbolPicker::SymbolKindText(uskEnumTag), QNSymbolKindToString(uskEnumTag));
    EXPECT_EQ(TfrmSymbolPicker::MakeSortText(TQNSymbolPickerItem()), QStringLiteral("9"));
}

TEST(SymbolPicker, FilterIsOnePieceOfText)
{
    TfrmSymbolPicker picker;
    picker.SetItems(SampleSymbols());
    const auto filter = [&](const char* Text) {
        picker.SearchEdit()->setText(QString::fromLatin1(Text));
        picker.UpdateFilter();
        return Rows(picker);
    };
    EXPECT_EQ(filter("tick pawn"), (QStringList{"function Tick 10", "function Tick 9"}));
    EXPECT_EQ(filter("function tick"), (QStringList{"function TickAll 50", "function Tick 10", "function Tick 9"}));
    EXPECT_TRUE(filter("pawn tick").isEmpty());
    EXPECT_FALSE(picker.GoButton()->isEnabled());
    EXPECT_EQ(picker.InfoLabel()->text(), QStringLiteral("Found: 0 of 9. Enter - go, Esc - close."));
    EXPECT_EQ(filter("  PAWN.IDLE "), QStringList{"function Touch 72"});
    EXPECT_TRUE(picker.GoButton()->isEnabled());
    EXPECT_EQ(picker.SymbolList()->selectionModel()->currentIndex().row(), 0);
    EXPECT_EQ(filter("").size(), 9);
}

TEST(SymbolPicker, EnterWithinThePauseAppliesTheNewFilterFirst)
{
    TfrmSymbolPicker picker;
    TQNProjectIndex index;
    index.AddOrUpdateFile(QStringLiteral("/g/Engine/Classes/Pawn.uc"),
                          QStringLiteral("class Pawn;\nfunction Tick(float D);\nstate Idle\n{\n  function Touch();\n}\n"));
    TQNSymbolPickerTarget target;
    target.Name = QStringLiteral("stale");
    TQNScopedModalRunner runner([](QDialog& Dialog) {
        auto& dialog = static_cast<TfrmSymbolPicker&>(Dialog);
        EXPECT_EQ(dialog.FilteredItems().size(), 4u);
        QTest::keyClicks(dialog.SearchEdit(), QStringLiteral("touc"));
        EXPECT_TRUE(dialog.FilterTimer()->isActive());
        EXPECT_EQ(dialog.FilterTimer()->interval(), 140);
        EXPECT_EQ(dialog.FilteredItems().size(), 4u) << "not filtered before the pause";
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

TEST(SymbolPicker, TimerAppliesTheFilterAfterThePause)
{
    TfrmSymbolPicker picker;
    picker.SetItems(SampleSymbols());
    picker.UpdateFilter();
    picker.SearchEdit()->setText(QStringLiteral("idle"));
    EXPECT_EQ(picker.FilteredItems().size(), 9u);
    QTRY_COMPARE_WITH_TIMEOUT(int(picker.FilteredItems().size()), 2, 2000);
    EXPECT_FALSE(picker.FilterTimer()->isActive());
}

TEST(SymbolPicker, CancelGivesTheEmptyTarget)
{
    TQNProjectIndex index;
    index.AddOrUpdateFile(QStringLiteral("/g/Engine/Classes/Pawn.uc"), QStringLiteral("class Pawn;\n"));
    for (const int key : {int(Qt::Key_Escape), -1}) {
        TfrmSymbolPicker picker;
        TQNSymbolPickerTarget target;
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
