/*
 * Tests closing the main window while documents are modified, and the back and forward navigation
 * history controls. The Closing fixture writes scripts into a temporary folder, opens them in a
 * TfrmMain and edits them. It swaps the Save Modified dialog's modal loop for a scripted runner
 * that clicks buttons and reads the document list. Prompts and file dialogs are answered by scoped
 * handlers, so the tests set these up before calling close(). History reuses that folder to add
 * navigation points in H.uc and reads the enabled state of six controls as a digit string.
 */
#include "AppTestFiles.h"
#include "ClassicMenuPainter.h"
#include "QNCodeEditor.h"
#include "QNFileDialog.h"
#include "QNMainNavigationHistory.h"
#include "QNModalRunner.h"
#include "QNPrompt.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUnansweredPrompts.h"
#include "QNMainEditorController.h"
#include "uFrmMain.h"
#include "uFrmSaveModifiedDocuments.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace {

class Closing : public ::testing::Test {
protected:
    // Every test writes into mFolder, so an unusable temporary folder stops the test before any
    // file is written.
    void SetUp() override { ASSERT_TRUE(mFolder.isValid()); }

    // Returns the written file's path, which the tests pass to QNKeyPath, QFile::remove and
    // ReadText.
    QString WriteScript(const QString& Name, const QString& Text) { return WriteTestScript(mFolder, Name, Text); }
    static void Edit(TQNDocument* Document, const QString& Text)
    {
        Document->Editor()->ReplaceRange({1, 1}, {1, 1}, Text);
    }
    // Runs the Save Modified dialog with Work on it instead of a modal loop.
    static TQNScopedModalRunner DialogRunner(std::function<void(TfrmSaveModifiedDocuments&)> Work, int* Runs)
    {
        // Runs counts how often the dialog was shown, so tests can check whether closing asked at
        // all. Returning Dialog.result() lets the button clicked inside Work decide what Execute
        // returns.
        return TQNScopedModalRunner([Work = std::move(Work), Runs](QDialog& Dialog) {
            auto* dialog = qobject_cast<TfrmSaveModifiedDocuments*>(&Dialog);
            // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
            // returning void and this lambda returns int.
            EXPECT_NE(dialog, nullptr);
            ++*Runs;
            if (dialog)
                Work(*dialog);
            return Dialog.result();
        });
    }
    // Flattens each row into its cells joined by " | ", then adds the first column's foreground
    // colour name, or "-" when no colour is set. For example: "Deleted.uc | File | Missing on disk
    // | <path> | #800000".
    static QStringList Rows(const TfrmSaveModifiedDocuments& Dialog)
    {
        QStringList rows;
        const QAbstractItemModel* model = Dialog.DocumentList()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            const QVariant color = model->index(row, 0).data(Qt::ForegroundRole);
            cells << (color.isValid() ? color.value<QBrush>().color().name() : QStringLiteral("-"));
            rows << cells.join(QStringLiteral(" | "));
        }
        return rows;
    }

    // Holds every script, Draft.uc, Kept.uc and the ini file. QTemporaryDir deletes it together
    // with the fixture.
    QTemporaryDir mFolder;
};

TEST_F(Closing, TheDialogListsTheModifiedDocuments)
{
    const QString plain = WriteScript(QStringLiteral("Plain.uc"), QStringLiteral("class Plain;\n"));
    const QString deleted = WriteScript(QStringLiteral("Deleted.uc"), QStringLiteral("class Deleted;\n"));
    const QString locked = WriteScript(QStringLiteral("Locked.uc"), QStringLiteral("class Locked;\n"));
    // An empty file list still leaves one untitled active document, which the next line edits so
    // that it counts as modified.
    TfrmMain window({});
    TQNDocumentManager& manager = *window.DocumentManager();
    Edit(manager.ActiveDocument(), QStringLiteral("x"));
    Edit(manager.OpenFileAt(QNKeyPath(plain)), QStringLiteral("x"));
    Edit(manager.OpenFileAt(QNKeyPath(deleted)), QStringLiteral("x"));
    // Opened but never edited, so Clean.uc must not appear among the rows.
    manager.OpenFileAt(QNKeyPath(WriteScript(QStringLiteral("Clean.uc"), QStringLiteral("class Clean;\n"))));
    TQNDocument* readOnly = manager.OpenFileAt(QNKeyPath(locked), {.bReadOnly = true});
    // The read-only document is marked modified directly instead of through Edit.
    readOnly->SetModified(true);
    // Removed after opening, so its row reports "Missing on disk" instead of a write time.
    QFile::remove(deleted);

    TfrmSaveModifiedDocuments dialog(&window);
    int runs = 0;
    QStringList rows;
    bool bSaveEnabledAtFirst = false;
    QStringList enabledAfter;
    auto runner = DialogRunner(
        [&](TfrmSaveModifiedDocuments& Dialog) {
            rows = Rows(Dialog);
            bSaveEnabledAtFirst = Dialog.SaveSelectedButton()->isEnabled();
            // Clearing all checks must disable Save Selected; the first "off" in enabledAfter
            // records this.
            Dialog.ClearChecksButton()->click();
            enabledAfter << (Dialog.SaveSelectedButton()->isEnabled() ? "on" : "off");
            auto* model = qobject_cast<QStandardItemModel*>(Dialog.DocumentList()->model());
            // Row 1 is Plain.uc, because rows follow document order with the untitled document
            // first. One checked row re-enables Save, and unchecking it disables Save again.
            model->item(1, 0)->setCheckState(Qt::Checked);
            enabledAfter << (Dialog.SaveSelectedButton()->isEnabled() ? "on" : "off");
            model->item(1, 0)->setCheckState(Qt::Unchecked);
            enabledAfter << (Dialog.SaveSelectedButton()->isEnabled() ? "on" : "off");
            Dialog.CheckAllButton()->click();
            enabledAfter << (Dialog.SaveSelectedButton()->isEnabled() ? "on" : "off");
            Dialog.CancelButton()->click();
        },
        &runs);
    // Cancel makes Execute return smdrCancel, and the runner ran exactly once.
    EXPECT_EQ(dialog.Execute(&manager), smdrCancel);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save modified documents"));
    // Document 1 is Plain.uc, so its write-time text is the one expected in the second row.
    const QString lastWrite = TfrmSaveModifiedDocuments::GetDocumentLastWriteTimeText(manager.DocumentAt(1));
    EXPECT_FALSE(lastWrite.isEmpty());
    EXPECT_EQ(rows,
              (QStringList{
                  QStringLiteral("Untitled | Untitled | - | (Save As required) | #808000"),
                  QStringLiteral("Plain.uc | File | %1 | %2 | -").arg(lastWrite, QDir::cleanPath(plain)),
                  QStringLiteral("Deleted.uc | File | Missing on disk | %1 | #800000").arg(QDir::cleanPath(deleted)),
                  QStringLiteral("Locked.uc | Read-only | %1 | %2 | #808080")
                      .arg(TfrmSaveModifiedDocuments::GetDocumentLastWriteTimeText(readOnly), QDir::cleanPath(locked)),
              }));
    EXPECT_TRUE(bSaveEnabledAtFirst);
    EXPECT_EQ(enabledAfter, (QStringList{"off", "on", "off", "on"}));
    std::vector<TQNDocument*> checked;
    // After Check All, all four modified documents are collected, including the missing and
    // read-only ones.
    dialog.CollectCheckedDocuments(checked);
    EXPECT_EQ(checked.size(), 4u);
}

TEST_F(Closing, CancelKeepsTheWindowAndDontSaveWritesNothing)
{
    const QString path = WriteScript(QStringLiteral("A.uc"), QStringLiteral("class A;\n"));
    TfrmMain window({path});
    window.show();
    Edit(window.DocumentManager()->ActiveDocument(), QStringLiteral("// edit\n"));

    int runs = 0;
    {
        // Rejecting the dialog by any means other than a button must still keep the window open.
        auto runner = DialogRunner([](TfrmSaveModifiedDocuments& Dialog) { Dialog.reject(); }, &runs);
        EXPECT_FALSE(window.close()) << "closing the dialog any other way is Cancel";
        EXPECT_TRUE(window.isVisible());
    }
    {
        auto runner = DialogRunner([](TfrmSaveModifiedDocuments& Dialog) { Dialog.CancelButton()->click(); }, &runs);
        EXPECT_FALSE(window.close());
    }
    {
        // Don't Save closes the window even though rows start checked, and the file is left as
        // written.
        auto runner = DialogRunner([](TfrmSaveModifiedDocuments& Dialog) { Dialog.DontSaveButton()->click(); }, &runs);
        EXPECT_TRUE(window.close());
    }
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(ReadText(path), QStringLiteral("class A;\n")) << "nothing written, even with rows checked";

    TfrmMain clean({});
    clean.show();
    // With nothing modified, close() succeeds without running the dialog, so runs stays at 3.
    EXPECT_TRUE(clean.close()) << "nothing modified: no dialog";
    EXPECT_EQ(runs, 3);
}

TEST_F(Closing, SavingCheckedDocumentsStopsAtACancelledSaveAs)
{
    const QString first = WriteScript(QStringLiteral("First.uc"), QStringLiteral("class First;\n"));
    const QString deleted = WriteScript(QStringLiteral("Deleted.uc"), QStringLiteral("class Deleted;\n"));
    const QString last = WriteScript(QStringLiteral("Last.uc"), QStringLiteral("class Last;\n"));
    // Documents end up in the order First, Deleted, untitled Draft, Last, and Save Selected saves
    // them in that order.
    TfrmMain window({first, deleted});
    window.show();
    TQNDocumentManager& manager = *window.DocumentManager();
    Edit(manager.FindDocument(QNKeyPath(first)), QStringLiteral("// 1\n"));
    Edit(manager.FindDocument(QNKeyPath(deleted)), QStringLiteral("// 2\n"));
    QFile::remove(deleted);
    Edit(manager.NewUntitled(), QStringLiteral("class Draft;\n"));
    Edit(manager.OpenFileAt(QNKeyPath(last)), QStringLiteral("// 3\n"));

    int runs = 0;
    auto runner = DialogRunner([](TfrmSaveModifiedDocuments& Dialog) { Dialog.SaveSelectedButton()->click(); }, &runs);
    // A handler returning false acts as a cancelled Save As. Saving stops at the untitled Draft,
    // so First and Deleted are written and Last is not.
    TQNScopedFileDialogHandler cancel([](const TQNFileDialogRequest&, QString&) { return false; });
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ReadText(first), QStringLiteral("// 1\nclass First;\n")) << "saved before the cancelled one";
    EXPECT_EQ(ReadText(deleted), QStringLiteral("// 2\nclass Deleted;\n")) << "a file gone from disk is written back";
    EXPECT_EQ(ReadText(last), QStringLiteral("class Last;\n"));

    // Installed while cancel is still alive; the second close() relies on this newer handler
    // answering, so Draft gets a name and Last is then saved too.
    TQNScopedFileDialogHandler choose([&](const TQNFileDialogRequest&, QString& FileName) {
        FileName = mFolder.filePath(QStringLiteral("Draft.uc"));
        return true;
    });
    EXPECT_TRUE(window.close());
    EXPECT_EQ(ReadText(mFolder.filePath(QStringLiteral("Draft.uc"))), QStringLiteral("class Draft;\n"));
    EXPECT_EQ(ReadText(last), QStringLiteral("// 3\nclass Last;\n"));
}

// Closing a modified tab saves through the same path as Save: an untitled one asks for a name.
TEST_F(Closing, ClosingAModifiedTabSavesThroughSaveAs)
{
    TfrmMain window({});
    TQNDocumentManager& manager = *window.DocumentManager();
    Edit(manager.ActiveDocument(), QStringLiteral("class Kept;\n"));
    // Answers Yes to the "Document has been modified" prompt, which sends the untitled document
    // through Save As to target.
    TQNScopedPromptHandler yes([](TQNPromptKind, const QString& Text, unsigned) {
        EXPECT_TRUE(Text.startsWith(QStringLiteral("Document has been modified"))) << Text.toStdString();
        return pbYes;
    });
    const QString target = mFolder.filePath(QStringLiteral("Kept.uc"));
    TQNScopedFileDialogHandler dialog([&](const TQNFileDialogRequest&, QString& FileName) {
        FileName = target;
        return true;
    });
    window.EditorController()->CloseActiveEditorTab();
    EXPECT_EQ(ReadText(target), QStringLiteral("class Kept;\n"));
    ASSERT_EQ(manager.DocumentCount(), 1);
    // Closing the only tab leaves one document, a fresh untitled one.
    EXPECT_TRUE(manager.ActiveDocument()->IsUntitled()) << "closed; a new untitled tab takes its place";
}

// Reuses Closing's folder and helpers; the tests here do not use the Save Modified dialog.
class History : public Closing {
protected:
    void AddPoints(TfrmMain& Window, int Count, const QString& Caption)
    {
        for (int i = 1; i <= Count; ++i) {
            TQNNavigationLocation location;
            location.FileName = mFolder.filePath(QStringLiteral("H.uc"));
            location.Line = i;
            location.Caption = Caption.arg(i);
            Window.DocumentManager()->AddNavigationPoint(location);
        }
    }
    // Digits follow the order back action, back button, back drop-down, forward action, forward
    // button, forward drop-down. "111000" means only going back is possible.
    static QString States(TfrmMain& Window)
    {
        QStringList states;
        for (const char* name : {"actNavigateBack", "btnNavigateBack", "btnNavigateBackDropDown", "actNavigateForward",
                                 "btnNavigateForward", "btnNavigateForwardDropDown"}) {
            QObject* object = Window.findChild<QObject*>(QString::fromLatin1(name));
            EXPECT_NE(object, nullptr) << name;
            // Actions and widgets keep their enabled state separately, so the object is read as a
            // QAction when it is one and as a QWidget otherwise.
            const bool bEnabled = qobject_cast<QAction*>(object) ? qobject_cast<QAction*>(object)->isEnabled()
                                                                 : qobject_cast<QWidget*>(object)->isEnabled();
            states << (bEnabled ? "1" : "0");
        }
        return states.join(QString());
    }
};

TEST_F(History, ButtonsFollowTheHistory)
{
    TfrmMain window({});
    EXPECT_EQ(States(window), QStringLiteral("000000")) << "empty history";
    auto* back = window.findChild<QToolButton*>(QStringLiteral("btnNavigateBack"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("<< Back"));
    EXPECT_EQ(back->toolTip(), QStringLiteral("Navigate back. Also works with Alt+Left."));
    EXPECT_EQ(back->geometry(), QRect(4, 3, 78, 20));
    EXPECT_TRUE(back->autoRaise());

    WriteScript(QStringLiteral("H.uc"), QString(QStringLiteral("line\n")).repeated(40));
    AddPoints(window, 3, QStringLiteral("point %1"));
    // At the newest of three points, only back is enabled. One GoBack enables both directions, and
    // a second reaches the oldest point, where only forward remains.
    EXPECT_EQ(States(window), QStringLiteral("111000")) << "at the newest point";
    window.NavigationHistory()->GoBack();
    EXPECT_EQ(States(window), QStringLiteral("111111"));
    window.NavigationHistory()->GoBack();
    EXPECT_EQ(States(window), QStringLiteral("000111")) << "at the oldest point";
    EXPECT_EQ(window.DocumentManager()->ActiveEditor()->CaretXY().Line, 1);
}

TEST_F(History, DropDownsListTheNearestTwentyWithAmpersandsAsWritten)
{
    WriteScript(QStringLiteral("H.uc"), QString(QStringLiteral("line\n")).repeated(40));
    TfrmMain window({});
    window.show();
    // Thirty points leave the current index at the newest point. The back list starts one below
    // it, at point 29, and stops after 20 entries at point 10.
    AddPoints(window, 30, QStringLiteral("a & b %1"));
    auto* dropDown = window.findChild<QToolButton*>(QStringLiteral("btnNavigateBackDropDown"));
    auto* popup = window.findChild<QMenu*>(QStringLiteral("PopupNavigateBack"));
    ASSERT_TRUE(dropDown && popup);
    dropDown->click();
    ASSERT_TRUE(popup->isVisible());
    const QList<QAction*> items = popup->actions();
    ASSERT_EQ(items.size(), 20);
    // Qt reads a single & in menu text as a mnemonic marker, so a doubled && shows the caption's
    // ampersand as written.
    EXPECT_EQ(items.front()->text(), QStringLiteral("H.uc:29 - a && b 29")) << "nearest first";
    EXPECT_EQ(items.back()->text(), QStringLiteral("H.uc:10 - a && b 10"));
    EXPECT_NE(popup->style(), window.style()) << "painted in the classic menu look";
    items[2]->trigger();
    popup->hide();
    EXPECT_EQ(window.DocumentManager()->NavigationHistoryIndex(), 26);
    EXPECT_EQ(window.DocumentManager()->ActiveEditor()->CaretXY().Line, 27);

    auto* forwardDropDown = window.findChild<QToolButton*>(QStringLiteral("btnNavigateForwardDropDown"));
    auto* forwardPopup = window.findChild<QMenu*>(QStringLiteral("PopupNavigateForward"));
    forwardDropDown->click();
    ASSERT_TRUE(forwardPopup->isVisible());
    QStringList forward;
    // section keeps only the "H.uc:NN" part before the first space. The forward list runs upward
    // from the nearest point: 28, 29, 30.
    for (QAction* item : forwardPopup->actions())
        forward << item->text().section(QLatin1Char(' '), 0, 0);
    forwardPopup->hide();
    EXPECT_EQ(forward, (QStringList{QStringLiteral("H.uc:28"), QStringLiteral("H.uc:29"), QStringLiteral("H.uc:30")}));
}

TEST_F(History, ParameterHintFollowsTheStoredSwitch)
{
    const QString ini = mFolder.filePath(QStringLiteral("quarnel.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Writes the stored switch that turns parameter hints off for the window built below.
    file.write("[frmMain]\nfrmMain.ShowParameterHints=0\n");
    file.close();
    // Points settings at this ini file and a user folder inside mFolder, and is set up before the
    // window is constructed.
    TQNScopedSettingsPlaces places(ini, mFolder.filePath(QStringLiteral("user")));
    TfrmMain window({});
    QAction* hint = window.findChild<QAction*>(QStringLiteral("actEditorParameterHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isEnabled());
    EXPECT_EQ(hint->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space));
    QAction* item = window.findChild<QAction*>(QStringLiteral("mnuEditorParameterHint"));
    ASSERT_NE(item, nullptr);
    // Emitting aboutToShow runs the popup menu's update without showing the menu. The menu item
    // must stay disabled like the action.
    emit window.EditorController()->EditorPopupMenu()->aboutToShow();
    EXPECT_FALSE(item->isEnabled());
}

} // namespace
