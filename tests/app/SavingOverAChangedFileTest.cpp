// A file another program changed behind its open document (sed, git checkout) is overwritten
// only after the user agreed, whichever way the document is written: Save, Save All, closing its
// tab and closing the main window. No writes nothing and counts as a save not done.
#include "AppTestFiles.h"
#include "QNCodeEditor.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNMainEditorController.h"
#include "QNModalRunner.h"
#include "QNPrompt.h"
#include "QNUnansweredPrompts.h"
#include "uFrmMain.h"
#include "uFrmSaveModifiedDocuments.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Text on disk when the window opens; the typed line goes in front of it, so a save that goes
// through leaves kTyped + kOnOpening on disk.
const QString kOnOpening = QStringLiteral("class MedKit extends DeusExPickup;\r\n");
// Written over the file after typing, so disk and document differ; it is still on disk afterwards
// only when the answer was No.
const QString kByOtherProgram = QStringLiteral("class MedKit extends DeusExPickup;\r\n// changed by sed\r\n");
const QString kTyped = QStringLiteral("// typed\r\n");

// The four ways Write can ask for the document to be written; the test runs every way against
// every answer, twelve cases in all.
enum class TWay { Save, SaveAll, CloseTab, CloseWindow };

class SavingOverAChangedFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.isValid()); }

    // Writes the document the way given, as the user asks for it; true when the save (and the
    // close it belongs to) was done.
    static bool Write(TfrmMain& Window, TWay Way, const QString& Path)
    {
        // Looks the action up by object name; a missing action records a failure and triggers
        // nothing, so the document stays modified and the save is reported as not done.
        const auto trigger = [&](const char* Name) {
            QAction* action = Window.findChild<QAction*>(QString::fromLatin1(Name));
            EXPECT_NE(action, nullptr) << Name;
            if (action)
                action->trigger();
        };
        TQNDocumentManager& manager = *Window.DocumentManager();
        switch (Way) {
        case TWay::Save:
            trigger("actFileSave");
            // A save counts as done when the modified flag is cleared; the document is looked up
            // again and dereferenced unchecked, which needs it still open after Save and Save All.
            return !manager.FindDocument(QNKeyPath(Path))->Modified();
        case TWay::SaveAll:
            trigger("actFileSaveAll");
            return !manager.FindDocument(QNKeyPath(Path))->Modified();
        case TWay::CloseTab:
            Window.EditorController()->CloseActiveEditorTab();
            // Closing the tab counts as done only when the manager no longer finds a document for
            // the path.
            return !manager.FindDocument(QNKeyPath(Path));
        case TWay::CloseWindow:
            // close() returns false when the window refused to close, which is what No must cause.
            return Window.close();
        }
        // Reached only for a value outside the four enumerators.
        return false;
    }

    QTemporaryDir mFolder;
};

TEST_F(SavingOverAChangedFile, EveryWriteAsksAndNoKeepsTheFileOnDisk)
{
    struct TWayCase {
        const char* Name;
        TWay Way;
    };
    const TWayCase ways[] = {
        {"Save", TWay::Save},
        {"Save All", TWay::SaveAll},
        {"closing the tab", TWay::CloseTab},
        {"closing the main window", TWay::CloseWindow},
    };
    struct TAnswerCase {
        const char* Name;
        bool bChangedOnDisk;
        TQNPromptButton Answer;
    };
    const TAnswerCase answers[] = {
        {"changed on disk, No", true, pbNo},
        {"changed on disk, Yes", true, pbYes},
        {"unchanged on disk", false, pbNone},
    };
    for (const TWayCase& way : ways) {
        for (const TAnswerCase& answer : answers) {
            // Labels every failure with the way and the answer, for example "Save All, changed on
            // disk, No".
            SCOPED_TRACE(std::string(way.Name) + ", " + answer.Name);
            // Each case starts from a fresh file holding kOnOpening and a new window, so nothing
            // carries over from the previous case.
            const QString path = WriteTestScript(mFolder, QStringLiteral("MedKit.uc"), kOnOpening);
            TfrmMain window({path});
            window.show();
            TQNDocument* document = window.DocumentManager()->FindDocument(QNKeyPath(path));
            ASSERT_NE(document, nullptr);
            document->Editor()->ReplaceRange({1, 1}, {1, 1}, kTyped);
            // Only the changed-on-disk answers rewrite the file after it was opened; in the
            // unchanged case disk still matches what was loaded.
            if (answer.bChangedOnDisk)
                WriteTestScript(mFolder, QStringLiteral("MedKit.uc"), kByOtherProgram);

            QStringList questions;
            // Closing asks "Document has been modified" first; that is always answered Yes, so
            // only the overwrite question is recorded and answered with the case's answer, and it
            // must offer exactly Yes and No.
            TQNScopedPromptHandler prompts([&](TQNPromptKind, const QString& Text, unsigned Buttons) {
                if (Text.startsWith(QStringLiteral("Document has been modified")))
                    return pbYes;
                questions << Text;
                EXPECT_EQ(Buttons, unsigned(pbYes | pbNo));
                return answer.Answer;
            });
            // When closing shows the save-modified-documents dialog, its save-selected button is
            // clicked and the dialog's result is returned as the modal result; other dialogs
            // return whatever result they already hold.
            TQNScopedModalRunner saveChecked([](QDialog& Dialog) {
                if (auto* dialog = qobject_cast<TfrmSaveModifiedDocuments*>(&Dialog))
                    dialog->SaveSelectedButton()->click();
                return Dialog.result();
            });
            const bool bDone = Write(window, way.Way, path);

            // Unchanged on disk: no overwrite question at all, the write goes through and the file
            // holds the typed line in front of the opening text.
            if (!answer.bChangedOnDisk) {
                EXPECT_TRUE(questions.isEmpty()) << questions.join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(bDone);
                EXPECT_EQ(ReadText(path), kTyped + kOnOpening);
                continue;
            }
            // Exactly one question, naming the path in double quotes, whichever of the four ways
            // wrote.
            EXPECT_EQ(questions, QStringList{QLatin1Char('"') + path +
                                             QStringLiteral("\" has changed on disk since it was opened or saved. "
                                                            "Overwrite it with the text in the editor?")});
            if (answer.Answer == pbYes) {
                EXPECT_TRUE(bDone);
                EXPECT_EQ(ReadText(path), kTyped + kOnOpening);
                continue;
            }
            // No refuses the write for every way: the other program's text stays, the document
            // stays open and modified, and even closing the main window leaves it shown.
            EXPECT_FALSE(bDone) << "No is a save not done";
            EXPECT_EQ(ReadText(path), kByOtherProgram);
            const TQNDocument* kept = window.DocumentManager()->FindDocument(QNKeyPath(path));
            EXPECT_TRUE(kept && kept->Modified()) << "the tab stays open, modified";
            EXPECT_TRUE(window.isVisible());
        }
    }
}

} // namespace
