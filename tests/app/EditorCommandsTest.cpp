// The editor controller's commands on a window of the test's own with the editing services and
// fakes of the other controllers, and the window's menus and keys that reach them.
#include "AppTestFiles.h"
#include "EditorWorkbench.h"
#include "FakeMainServices.h"
#include "QNCodeEditor.h"
#include "QNFileDialog.h"
#include "QNMainEditorController.h"
#include "QNMainEditorTabs.h"
#include "QNMainSettings.h"
#include "QNModalRunner.h"
#include "QNProjectIndex.h"
#include "QNPrompt.h"
#include "QNSymbols.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNFileSizeLimit.h"
#include "QNUnansweredPrompts.h"
#include "uFrmMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a TQNMainEditorController on a workbench window instead of the full TfrmMain. The bottom
// panel, project and class tree are fakes that record calls in mLog, so a test can check which
// other controllers a command reached.
class EditorCommands : public ::testing::Test {
protected:
    EditorCommands()
    {
        TQNEditorControllerParts parts;
        parts.Window = &mBench.Window;
        parts.Pages = mBench.Pages;
        parts.TemplateEditor = mBench.TemplateEditor;
        parts.ScriptHighlighter = mBench.Highlighter.get();
        // Eight action slots the controller expects are filled with placeholder actions; the
        // window is their QObject parent and deletes them.
        QAction** actions[] = {&parts.Templates,      &parts.ParameterHint,    &parts.CheckScript,
                               &parts.GoToSymbol,     &parts.GoToDeclaration,  &parts.FindReferences,
                               &parts.CopySymbolName, &parts.CopyFullClassName};
        for (QAction** action : actions)
            *action = new QAction(QStringLiteral("Command"), &mBench.Window);
        // The links are bound before the controller is built, because it is handed the links, not
        // the fakes.
        mProjectLink.Bind(&mProject);
        mClassTreeLink.Bind(&mClassTree);
        mController = std::make_unique<TQNMainEditorController>(parts, mSettings, *mBench.Index, *mBench.Documents,
                                                                mBottom, mProjectLink, mClassTreeLink);
        // The order follows the window's own start-up: template editor, tab style, tabs, and only
        // then the first untitled document.
        mController->ConfigureTemplateEditor();
        mController->ConfigureEditorTabsStyle();
        mController->CreateEditorTabs();
        mBench.Documents->NewUntitled();
    }
    // The editor tabs are freed while the controller and the workbench are both still alive.
    ~EditorCommands() override { mController->FreeEditorTabs(); }
    void SetUp() override { ASSERT_TRUE(mFolder.isValid()); }

    QString WriteScript(const QString& Name, const QString& Text) { return WriteTestScript(mFolder, Name, Text); }
    TQNDocumentManager& Manager() { return *mBench.Documents; }
    TQNMainEditorController& Controller() { return *mController; }
    // Documents are opened under their key path, with the read-only flag passed through the
    // options struct.
    TQNDocument* Open(const QString& Path, bool bReadOnly = false)
    {
        return Manager().OpenFileAt(QNKeyPath(Path), {.bReadOnly = bReadOnly});
    }
    // Replaces the whole buffer in one edit, from {1, 1} to one past the last character of the
    // last line. For "ab\ncd", LineCount is 2 and the last line has 2 characters, so the end is
    // {3, 2}.
    static void SetText(TQNDocument* Document, const QString& Text)
    {
        TQNCodeEditor* editor = Document->Editor();
        editor->ReplaceRange(
            {1, 1}, {static_cast<int>(editor->LineText(editor->LineCount()).size()) + 1, editor->LineCount()}, Text);
    }

    QTemporaryDir mFolder;
    // The workbench is declared before the controller, which keeps references into it.
    TEditorWorkbench mBench{false};
    TQNMainWindowSettings mSettings;
    // The log is declared before the fakes that write to it, since members are built in
    // declaration order.
    TFakeCallLog mLog;
    TFakeBottomPanel mBottom{mLog};
    TFakeProjectScripts mProject{mLog};
    TFakeClassTreeView mClassTree{mLog};
    TQNControllerLink<IQNProjectScripts> mProjectLink;
    TQNControllerLink<IQNClassTreeView> mClassTreeLink;
    // Declared last, so it is destroyed first, before the links and fakes it refers to.
    std::unique_ptr<TQNMainEditorController> mController;
};

// The window's menus and keys.
class EditorCommandsInTheWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.isValid()); }

    QString WriteScript(const QString& Name, const QString& Text) { return WriteTestScript(mFolder, Name, Text); }
    TQNDocumentManager& Manager() { return *mWindow.DocumentManager(); }

    QTemporaryDir mFolder;
    // An empty file list, so each test starts with one untitled document in the real window.
    TfrmMain mWindow{{}};
};

// What a save tells the class tree: rebuild when the class header changed or appeared.
TEST_F(EditorCommands, SavingAScriptUpdatesTheIndexAndTellsWhetherTheClassTreeMustFollow)
{
    struct Case {
        const char* Name;
        // A null OnDisk makes the case start from a new untitled document, which Save turns into
        // Save As.
        const char* OnDisk; // nullptr: a new file through Save As
        const char* Saved;
        bool bTreeRefresh;
    };
    // The header comparison ignores case, so only a different class name, a different parent, or a
    // class that appears in a new file asks for a rebuild. A new file with no class asks for none.
    const Case cases[] = {
        {"header unchanged", "class A extends B;\n", "class A extends B;\nvar int Added;\n", false},
        {"only the case differs", "class A extends B;\n", "class a extends b;\n", false},
        {"class renamed", "class A extends B;\n", "class A2 extends B;\n", true},
        {"parent changed", "class A extends B;\n", "class A extends C;\n", true},
        {"new file with a class", nullptr, "class Fresh extends Object;\n", true},
        {"new file without a class", nullptr, "// nothing yet\n", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case writes to its own file, Case1.uc, Case2.uc and so on, so earlier cases do not
        // get in the way.
        const QString path = mFolder.filePath(QStringLiteral("Case%1.uc").arg(++n));
        TQNDocument* document = nullptr;
        if (c.OnDisk) {
            WriteScript(QFileInfo(path).fileName(), QString::fromLatin1(c.OnDisk));
            document = Open(path);
        } else {
            document = Manager().NewUntitled();
        }
        ASSERT_NE(document, nullptr);
        SetText(document, QString::fromLatin1(c.Saved));
        // Only the untitled cases reach the dialog. It checks that Save As was asked for with the
        // uc suffix, and it answers with the case's path.
        TQNScopedFileDialogHandler dialog([&](const TQNFileDialogRequest& Request, QString& FileName) {
            EXPECT_EQ(Request.Kind, TQNFileDialogKind::Save);
            EXPECT_EQ(Request.DefaultSuffix, QStringLiteral("uc"));
            FileName = path;
            return true;
        });
        // The flag starts as the opposite of the expected value, so the check below proves that
        // the call set it.
        bool bRefresh = !c.bTreeRefresh;
        ASSERT_TRUE(Controller().SaveDocumentWithOptionalSaveAsCore(document, false, bRefresh));
        EXPECT_EQ(bRefresh, c.bTreeRefresh);
        EXPECT_FALSE(document->Modified());
        EXPECT_EQ(ReadText(path), QString::fromLatin1(c.Saved));
        // Every saved script is in the index, even one with no class header.
        const TQNParsedFile* parsed = mBench.Index->GetParsedFile(path);
        ASSERT_NE(parsed, nullptr) << "the saved text is in the index";
        // After the save the index name is the expanded path, including for documents that started
        // untitled.
        EXPECT_EQ(document->IndexFileName(), TQNDocument::ExpandFileName(path));
    }
}

// Mended: Save As onto a script open in another tab wrote it and left two tabs on one file; the
// index then held the new tab's text, and the class of the other tab vanished from it.
TEST_F(EditorCommands, SaveAsOntoAFileAnotherTabHoldsWritesNothing)
{
    const QString onDisk = QStringLiteral("class AmmoShell extends Object;\nfunction Fire()\n{\n}\n");
    const QString edited = onDisk + QStringLiteral("function Added()\n{\n}\n");
    // True only when the index has the file and its symbols include a function with this exact
    // name.
    const auto hasFunction = [this](const QString& Path, const char* Name) {
        const TQNParsedFile* parsed = mBench.Index->GetParsedFile(Path);
        if (!parsed)
            return false;
        for (const auto& symbol : parsed->Symbols)
            if (symbol->Kind == uskFunction && symbol->Name == QString::fromLatin1(Name))
                return true;
        return false;
    };
    const struct {
        const char* Case;
        bool bOtherModified;
        // When false, the saving document is a named script on disk (Other.uc) rather than a new
        // untitled one.
        bool bFromUntitled; // else from a named script
    } cases[] = {
        {"unmodified tab, from a new script", false, true},
        {"modified tab, from a new script", true, true},
        {"modified tab, from another script", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // The script is rewritten on each pass, so every case starts from the same text on disk.
        const QString path = WriteScript(QStringLiteral("AmmoShell.uc"), onDisk);
        TQNDocument* other = Open(path);
        ASSERT_NE(other, nullptr);
        if (c.bOtherModified)
            SetText(other, edited);
        TQNDocument* saving = c.bFromUntitled
                                  ? Manager().NewUntitled()
                                  : Open(WriteScript(QStringLiteral("Other.uc"), QStringLiteral("class Other;\n")));
        ASSERT_NE(saving, nullptr);
        SetText(saving, QStringLiteral("class Replacement extends Object;\n"));
        const QString savingName = saving->FileName();
        const QString savingIndexName = saving->IndexFileName();
        // Both tabs' texts go into the index before the attempt, so the checks below can show that
        // the other tab's entry survives.
        Manager().UpdateAllDocumentsInIndex();

        QStringList prompts;
        // Every prompt here must be a warning, and each one is answered with Ok.
        TQNScopedPromptHandler handler([&](TQNPromptKind Kind, const QString& Text, unsigned) {
            EXPECT_EQ(Kind, TQNPromptKind::Warning);
            prompts << Text;
            return pbOk;
        });
        // The dialog always chooses the path that the other tab already holds.
        TQNScopedFileDialogHandler dialog([&](const TQNFileDialogRequest&, QString& FileName) {
            FileName = path;
            return true;
        });
        ASSERT_EQ(Manager().ActiveDocument(), saving);
        // Save As refuses the target and shows one warning. The warning names the path in native
        // separators and the tab caption that holds it.
        Controller().SaveActiveDocumentAs();
        EXPECT_EQ(prompts, QStringList{QStringLiteral("Not saved: %1 is open in the tab \"AmmoShell.uc\". Close that "
                                                      "tab first, then save this document under that name.")
                                           .arg(QDir::toNativeSeparators(path))});
        if (c.bFromUntitled) {
            // Saving the new script with Save goes through the same dialog.
            bool bRefresh = false;
            // Save on an untitled document goes through the same dialog and is refused the same
            // way: false is returned and a second warning is shown.
            EXPECT_FALSE(Controller().SaveDocumentWithOptionalSaveAsCore(saving, true, bRefresh));
            EXPECT_EQ(prompts.size(), 2);
        }
        // Neither the file nor either document changes: the saving document keeps its names and
        // its modified mark.
        EXPECT_EQ(ReadText(path), onDisk) << "the file is not written";
        EXPECT_EQ(saving->FileName(), savingName);
        EXPECT_EQ(saving->IndexFileName(), savingIndexName);
        EXPECT_TRUE(saving->Modified());
        EXPECT_EQ(other->Modified(), c.bOtherModified);
        EXPECT_EQ(other->Editor()->Text(), c.bOtherModified ? edited : onDisk);
        Manager().UpdateAllDocumentsInIndex();
        ASSERT_NE(mBench.Index->GetParsedFile(path), nullptr);
        // After reindexing, the path's entry still holds the other tab's class. Its Added function
        // appears only when that tab's edited text was indexed.
        EXPECT_EQ(mBench.Index->GetParsedFile(path)->ClassName, QStringLiteral("AmmoShell"));
        EXPECT_TRUE(hasFunction(path, "Fire"));
        EXPECT_EQ(hasFunction(path, "Added"), c.bOtherModified) << "the other tab's text is the file's in the index";
        // Both tabs are closed, so the next case opens AmmoShell.uc anew.
        Manager().CloseDocument(saving);
        Manager().CloseDocument(other);
    }
}

TEST_F(EditorCommands, OnlyScriptsGoIntoTheIndex)
{
    struct Case {
        const char* Name;
        bool bIndexable;
    };
    // The .uc suffix is matched regardless of case, and untitled names count. A name in angle
    // brackets, a non-script suffix and an empty name do not.
    const Case names[] = {
        {"/game/Pkg/Classes/A.uc", true}, {"/game/A.UC", true},    {"__untitled_1.uc", true},
        {"/game/notes.txt", false},       {"<builtin>.uc", false}, {"", false},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TQNMainEditorController::IsIndexableSavedScriptName(QString::fromLatin1(c.Name)), c.bIndexable);
    }
    // The text of this .txt file holds a class line, yet saving it must neither index it nor ask
    // for a tree refresh.
    const QString notes = WriteScript(QStringLiteral("notes.txt"), QStringLiteral("class NotAScript;\n"));
    TQNDocument* document = Open(notes);
    SetText(document, QStringLiteral("class StillNot;\n"));
    // The flag starts true, so reading false afterwards shows the call cleared it.
    bool bRefresh = true;
    ASSERT_TRUE(Controller().SaveDocumentWithOptionalSaveAsCore(document, true, bRefresh));
    EXPECT_FALSE(bRefresh);
    EXPECT_EQ(ReadText(notes), QStringLiteral("class StillNot;\n"));
    EXPECT_EQ(mBench.Index->GetParsedFile(notes), nullptr);
}

TEST_F(EditorCommands, ReadOnlyDocumentsAreRefusedAndFailedWritesKeepTheDocumentModified)
{
    const QString path = WriteScript(QStringLiteral("Locked.uc"), QStringLiteral("class Locked;\n"));
    // The second argument opens the file as a read-only document.
    TQNDocument* locked = Open(path, true);
    ASSERT_TRUE(locked->ReadOnlyDocument());
    QStringList prompts;
    TQNScopedPromptHandler handler([&](TQNPromptKind Kind, const QString& Text, unsigned) {
        prompts << QStringLiteral("%1:%2").arg(int(Kind)).arg(Text);
        return pbOk;
    });
    // A read-only document must be refused before any file dialog opens.
    TQNScopedFileDialogHandler dialog([](const TQNFileDialogRequest&, QString&) {
        ADD_FAILURE() << "no dialog for a read-only document";
        return false;
    });
    // Save refuses with a warning that adds the file name on a second line. Save As refuses with
    // the same warning but no name.
    EXPECT_FALSE(Controller().SaveDocumentWithOptionalSaveAs(locked));
    Controller().SaveActiveDocumentAs();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0], QStringLiteral("%1:This document is read-only and cannot be saved.\n%2")
                              .arg(int(TQNPromptKind::Warning))
                              .arg(locked->FileName()));
    EXPECT_EQ(prompts[1],
              QStringLiteral("%1:This document is read-only and cannot be saved.").arg(int(TQNPromptKind::Warning)));

    // The disk fills up: the write fails, the user is told, the file and the modified mark stay.
    const QString script = WriteScript(QStringLiteral("G.uc"), QStringLiteral("class G;\n"));
    TQNDocument* document = Open(script);
    // 4096 slashes make the saved text far longer than the 64-byte limit set below.
    SetText(document, QStringLiteral("class G;\n") + QString(4096, QLatin1Char('/')));
    prompts.clear();
    {
        // The limit applies only inside this block, so later saves in the test are not affected.
        TQNScopedFileSizeLimit limit(64);
        Controller().SaveActiveDocument();
    }
    ASSERT_EQ(prompts.size(), 1);
    // A failed write is reported with an Error prompt, not a Warning, and the text starts with
    // "Cannot write".
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("%1:Cannot write").arg(int(TQNPromptKind::Error))))
        << prompts[0].toStdString();
    // The old contents stay on disk, and the document keeps its modified mark so the edit is not
    // lost.
    EXPECT_EQ(ReadText(script), QStringLiteral("class G;\n"));
    EXPECT_TRUE(document->Modified());
}

// Save All goes through the documents in tab order. First is saved; the untitled Draft opens the
// dialog, which is cancelled; the run stops there. Last stays unsaved, and Clean, being
// unmodified, is never written.
TEST_F(EditorCommands, SaveAllStopsAtACancelledDialog)
{
    TQNDocument* first = Open(WriteScript(QStringLiteral("First.uc"), QStringLiteral("class First;\n")));
    SetText(first, QStringLiteral("class First; // 1\n"));
    TQNDocument* untitled = Manager().NewUntitled();
    SetText(untitled, QStringLiteral("class Draft;\n"));
    const QString lastPath = WriteScript(QStringLiteral("Last.uc"), QStringLiteral("class Last;\n"));
    TQNDocument* last = Open(lastPath);
    SetText(last, QStringLiteral("class Last; // 3\n"));
    TQNDocument* clean = Open(WriteScript(QStringLiteral("Clean.uc"), QStringLiteral("class Clean;\n")));

    int dialogs = 0;
    // Exactly one dialog opens, for the untitled document, with no proposed name or folder.
    TQNScopedFileDialogHandler dialog([&](const TQNFileDialogRequest& Request, QString&) {
        ++dialogs;
        EXPECT_TRUE(Request.FileName.isEmpty());
        EXPECT_TRUE(Request.InitialFolder.isEmpty());
        return false;
    });
    EXPECT_FALSE(Controller().SaveAllDocuments());
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(first->Modified());
    EXPECT_TRUE(untitled->Modified());
    EXPECT_TRUE(last->Modified()) << "documents after the cancelled one stay unsaved";
    EXPECT_EQ(ReadText(lastPath), QStringLiteral("class Last;\n"));
    EXPECT_FALSE(clean->Modified());
}

// For a named document, Save As proposes its current file name and folder, then renames the
// document to the chosen file.
TEST_F(EditorCommands, SaveAsProposesTheNameAndFolderAndRenamesTheDocument)
{
    const QString path = WriteScript(QStringLiteral("Old.uc"), QStringLiteral("class Old;\n"));
    TQNDocument* document = Open(path);
    const QString target = mFolder.filePath(QStringLiteral("New.uc"));
    TQNScopedFileDialogHandler dialog([&](const TQNFileDialogRequest& Request, QString& FileName) {
        EXPECT_EQ(Request.FileName, QStringLiteral("Old.uc"));
        EXPECT_EQ(Request.InitialFolder, QFileInfo(path).absolutePath());
        FileName = target;
        return true;
    });
    // Take empties the log first, so only the calls made by Save As are compared.
    mLog.Take();
    Controller().SaveActiveDocumentAs();
    EXPECT_EQ(document->FileName(), TQNDocument::ExpandFileName(target));
    EXPECT_EQ(ReadText(target), QStringLiteral("class Old;\n"));
    EXPECT_NE(mBench.Index->GetParsedFile(target), nullptr);
    EXPECT_NE(mBench.Index->GetParsedFile(path), nullptr) << "the old file, left as it was, stays indexed";
    // The order matters: the new file's folder is indexed first, then the check results and the
    // class tree are refreshed, and the active document is located in the tree.
    EXPECT_EQ(mLog.Take(), (QStringList{QStringLiteral("IndexDirectoryForFile(%1)").arg(document->FileName()),
                                        QStringLiteral("UpdateCheckResults"), QStringLiteral("RefreshClassTree"),
                                        QStringLiteral("LocateActiveDocumentInClassTree")}))
        << "the new folder is indexed; check results and class tree follow";
}

// Comment Block and Uncomment Block on the active editor; "|" marks the caret, "[" and "]" a
// selection (anchor and caret).
TEST_F(EditorCommands, CommentAndUncommentBlock)
{
    struct Case {
        const char* Name;
        bool bComment;
        const char* Before;
        const char* After;
    };
    // The comment marker goes at the first non-whitespace column of each line. Whitespace-only
    // lines get it at their end, and a caret before the marker keeps its column. Uncommenting
    // removes only "//", so "  // x" becomes "   x". A caret standing inside the marker moves to
    // where the marker began.
    const Case cases[] = {
        {"caret line, caret after the indentation", true, "  a|b\nc", "  //a|b\nc"},
        {"caret line, caret inside the indentation", true, " | a\nc", " | //a\nc"},
        {"three lines, one blank", true, "[  x\n\t\n  y]", "[  //x\n\t//\n  //y]"},
        {"selection ending in column 1 leaves that line out", true, "[a\nb\n]c\n", "[//a\n//b]\nc\n"},
        {"uncomment caret line", false, "  //ab|c", "  ab|c"},
        {"uncomment with the caret at the marker", false, "  /|/abc", "  |abc"},
        {"a line without a marker stays", false, "[  // x\n  y\n//z]", "[   x\n  y\nz]"},
        {"nothing to uncomment", false, "  a|b", "  a|b"},
    };
    // "|" outside a selection is the caret; with "[" and "]" the caret is at "]".
    auto parse = [](const QString& Marked, QString& Text, TQNBufferCoord& Caret, TQNBufferCoord& Anchor,
                    bool& bSelection) {
        // Walks the marked text with 1-based line and column; the marks are not copied and do not
        // move the column. For example, "  a|b" gives the text "  ab" with the caret at {4, 1}.
        Text.clear();
        bSelection = false;
        int line = 1;
        int column = 1;
        for (const QChar ch : Marked) {
            if (ch == QLatin1Char('|') || ch == QLatin1Char(']')) {
                Caret = {column, line};
                continue;
            }
            if (ch == QLatin1Char('[')) {
                Anchor = {column, line};
                bSelection = true;
                continue;
            }
            Text += ch;
            if (ch == QLatin1Char('\n')) {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
    };
    // Draws the marks back into the editor text. It places '[' at BlockBegin and ']' at the caret,
    // which assumes the caret ends the selection. Columns run to the line length plus one, so a
    // mark at the end of a line is drawn too.
    auto render = [](TQNCodeEditor* Editor) {
        QString text;
        const bool bSelection = Editor->SelAvail();
        const TQNBufferCoord caret = Editor->CaretXY();
        const TQNBufferCoord begin = Editor->BlockBegin();
        for (int line = 1; line <= Editor->LineCount(); ++line) {
            const QString lineText = Editor->LineText(line);
            for (int column = 1; column <= lineText.size() + 1; ++column) {
                if (bSelection && begin == TQNBufferCoord{column, line})
                    text += QLatin1Char('[');
                if (caret == TQNBufferCoord{column, line})
                    text += bSelection ? QLatin1Char(']') : QLatin1Char('|');
                if (column <= lineText.size())
                    text += lineText[column - 1];
            }
            if (line < Editor->LineCount())
                text += QLatin1Char('\n');
        }
        return text;
    };
    TQNDocument* document = Manager().ActiveDocument();
    TQNCodeEditor* editor = document->Editor();
    // Unix line ends make the "\n" in the cases the real line break, so Text() can be compared
    // with the parsed text.
    editor->setEolMode(QsciScintilla::EolUnix);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QString text;
        TQNBufferCoord caret;
        TQNBufferCoord anchor;
        bool bSelection = false;
        parse(QString::fromLatin1(c.Before), text, caret, anchor, bSelection);
        editor->SetText(text);
        if (bSelection)
            editor->SetSelection(anchor, caret);
        else
            editor->SetCaretXY(caret);
        Controller().CommentEditorBlock(c.bComment);
        EXPECT_EQ(render(editor), QString::fromLatin1(c.After));
        // For each case that changed the text, a single undo must restore the whole edit, so a
        // block comment over several lines counts as one undo step.
        if (QString::fromLatin1(c.Before) != QString::fromLatin1(c.After)) {
            editor->undo();
            EXPECT_EQ(editor->Text(), text) << "one undo step";
        }
    }
    // The column is 1-based: " \t x" gives 4. A line with only whitespace gives its length plus
    // one, so "  " gives 3.
    EXPECT_EQ(TQNMainEditorController::FirstNonWhitespaceColumn(QStringLiteral(" \t x")), 4);
    EXPECT_EQ(TQNMainEditorController::FirstNonWhitespaceColumn(QStringLiteral("  ")), 3);
}

TEST_F(EditorCommands, NextAndPreviousTabWrapAround)
{
    QTabWidget* pages = mBench.Pages;
    // With a single tab both directions stay on index 0.
    Controller().SelectAdjacentEditorTab(false);
    EXPECT_EQ(pages->currentIndex(), 0) << "one tab: nothing happens";
    Manager().NewUntitled();
    Manager().NewUntitled();
    ASSERT_EQ(pages->count(), 3);
    // Starting from the last tab, forward steps wrap to 0, then go 1, 2 and 0 again. Backward from
    // there wraps to 2, then goes 1, 0 and 2.
    pages->setCurrentIndex(2);
    const int forward[] = {0, 1, 2, 0};
    for (int expected : forward) {
        Controller().SelectAdjacentEditorTab(false);
        EXPECT_EQ(pages->currentIndex(), expected);
    }
    const int backward[] = {2, 1, 0, 2};
    for (int expected : backward) {
        Controller().SelectAdjacentEditorTab(true);
        EXPECT_EQ(pages->currentIndex(), expected);
    }
}

// The window's commands through their keys and menus, as the user reaches them.
TEST_F(EditorCommandsInTheWindow, MenusAndShortcuts)
{
    // An item as the menu shows it: its caption, and after a tab the key it names or, without
    // one, its action's shortcut.
    const auto shown = [](const QAction* Item) {
        // Items whose text already holds a tab keep that key text. For the others the shortcut is
        // added in the platform's native text, so the expected strings depend on native key names.
        if (Item->isSeparator())
            return QStringLiteral("-");
        if (Item->text().contains(QLatin1Char('\t')) || Item->shortcut().isEmpty())
            return Item->text();
        return Item->text() + QLatin1Char('\t') + Item->shortcut().toString(QKeySequence::NativeText);
    };
    QStringList menus;
    for (QAction* menu : mWindow.menuBar()->actions()) {
        QStringList items;
        for (QAction* item : menu->menu()->actions())
            items << shown(item);
        // Each top-level menu becomes one line: its caption, then its items joined with commas.
        menus << menu->text() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    EXPECT_EQ(menus,
              (QStringList{QStringLiteral("&File: &New\tCtrl+N, &Open...\tCtrl+O, -, &Save\tCtrl+S, "
                                          "Save &As...\tCtrl+Alt+S, Save &All\tCtrl+Shift+S, -, "
                                          "&Close Tab\tCtrl+W"),
                           QStringLiteral("&Navigate: << Back\tAlt+Left, Forward >>\tAlt+Right, "
                                          "Go to &Symbol...\tCtrl+Shift+O, Go to &Declaration, "
                                          "Find &References\tF11, Show Find References &Results\tF12"),
                           QStringLiteral("&Build: Rebuild Checked Packages\tShift+F9, Stop Build\tCtrl+Pause, -, "
                                          "Reindex Project"),
                           QStringLiteral("&Options: &Settings..."),
                           QStringLiteral("&Tools: &Curve Editor..., Game Font/&Texture Browser...")}));

    QStringList popup;
    // The pop-up is read from the window's editor controller, so it is the same menu that every
    // document editor shows.
    for (QAction* item : mWindow.EditorController()->EditorPopupMenu()->actions())
        popup << shown(item);
    EXPECT_EQ(
        popup.join(QStringLiteral(", ")),
        QStringLiteral("&Undo\tCtrl+Z, &Redo\tCtrl+Shift+Z, -, Cu&t\tCtrl+X, &Copy\tCtrl+C, &Paste\tCtrl+V, "
                       "&Delete\tDel, -, Select &All\tCtrl+A, Insert Color, -, Comment Block, Uncomment Block, -, "
                       "Code &Completion\tCtrl+Space, &Templates...\tCtrl+J, "
                       "Parameter &Hint\tCtrl+Shift+Space, &Check Script\tCtrl+F9, -, Go to &Symbol...\tCtrl+Shift+O, "
                       "Go to &Declaration, Find &References\tF11, -, Copy Symbol &Name, Copy Full &Class Name"));

    // The hints of the navigate and copy commands, also on the pop-up's items that run them.
    struct THint {
        const char* Action;
        const char* Item;
        const char* Hint;
    };
    // The tool tip and the status tip carry the same hint. Show Find References has no pop-up
    // item, so only its action is checked.
    const THint hints[] = {
        {"actNavigateGoToDeclaration", "mnuEditorGoToDeclaration", "Open declaration for the symbol under the caret."},
        {"actNavigateFindReferences", "mnuEditorFindReferences",
         "Find references for the focused editor symbol or selected class."},
        {"actNavigateShowFindReferences", nullptr,
         "Show the most recent Find References results without running a new search."},
        {"actEditorCopySymbolName", "mnuEditorCopySymbolName", "Copy the symbol name under the caret."},
        {"actEditorCopyFullClassName", "mnuEditorCopyFullClassName",
         "Copy package-qualified class name for the current symbol."},
    };
    for (const THint& h : hints) {
        SCOPED_TRACE(h.Action);
        const QAction* action = mWindow.findChild<QAction*>(QString::fromLatin1(h.Action));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(h.Hint));
        EXPECT_EQ(action->statusTip(), QString::fromLatin1(h.Hint));
        if (h.Item) {
            EXPECT_EQ(mWindow.EditorController()
                          ->EditorPopupMenu()
                          ->findChild<QAction*>(QString::fromLatin1(h.Item))
                          ->toolTip(),
                      QString::fromLatin1(h.Hint));
        }
    }

    mWindow.show();
    mWindow.activateWindow();
    // The window must be active before keys are sent, or they would not reach the focused editor.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mWindow));
    QTabWidget* pages = mWindow.PageControl();
    // Each key goes to whichever widget has focus at that moment, so the keys travel from the
    // editor up to the window's shortcuts.
    auto keys = [&](QKeyCombination Key) {
        QTest::keyClick(QApplication::focusWidget(), Key.key(), Key.keyboardModifiers());
    };
    ASSERT_EQ(QApplication::focusWidget(), Manager().ActiveEditor());
    // Two new documents make three tabs, and the newest one is current.
    keys(Qt::CTRL | Qt::Key_N);
    keys(Qt::CTRL | Qt::Key_N);
    EXPECT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->currentIndex(), 2);
    // Ctrl+Tab from the last tab wraps to the first, and Ctrl+Shift+Backtab wraps back to the
    // last.
    keys(Qt::CTRL | Qt::Key_Tab);
    EXPECT_EQ(pages->currentIndex(), 0);
    keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab);
    EXPECT_EQ(pages->currentIndex(), 2);
    // Ctrl+W closes the current tab; it is untitled and unmodified, so no prompt is shown.
    keys(Qt::CTRL | Qt::Key_W);
    EXPECT_EQ(pages->count(), 2);
    int openDialogs = 0;
    {
        // Only Open dialogs are counted; the handler is scoped so the Save dialog below gets its
        // own.
        TQNScopedFileDialogHandler cancel([&](const TQNFileDialogRequest& Request, QString&) {
            openDialogs += Request.Kind == TQNFileDialogKind::Open;
            return false;
        });
        keys(Qt::CTRL | Qt::Key_O);
    }
    EXPECT_EQ(openDialogs, 1) << "Ctrl+O reaches the window from the editor";

    // Save through Ctrl+S goes to the Save As dialog for an untitled document.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("class Typed;"));
    // Both keys the pop-up and the key help name for undo and redo reach the editor.
    keys(Qt::CTRL | Qt::Key_Z);
    // Undo changes the typed text, and redo brings back exactly what was typed.
    EXPECT_NE(Manager().ActiveEditor()->Text(), QStringLiteral("class Typed;"));
    keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_EQ(Manager().ActiveEditor()->Text(), QStringLiteral("class Typed;"));
    const QString target = mFolder.filePath(QStringLiteral("Typed.uc"));
    // The untitled document has no file, so Ctrl+S goes through the Save As dialog, which chooses
    // the target.
    TQNScopedFileDialogHandler dialog([&](const TQNFileDialogRequest&, QString& FileName) {
        FileName = target;
        return true;
    });
    keys(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(ReadText(target), QStringLiteral("class Typed;"));
}

TEST_F(EditorCommandsInTheWindow, OpenChoosesAFileAndCancelChangesNothing)
{
    const QString path = WriteScript(QStringLiteral("Opened.uc"), QStringLiteral("class Opened;\n"));
    QString answer;
    // An empty answer means the dialog was cancelled.
    TQNScopedFileDialogHandler dialog([&](const TQNFileDialogRequest& Request, QString& FileName) {
        EXPECT_EQ(Request.Kind, TQNFileDialogKind::Open);
        FileName = answer;
        return !answer.isEmpty();
    });
    QAction* open = mWindow.findChild<QAction*>(QStringLiteral("actFileOpen"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    EXPECT_EQ(Manager().DocumentCount(), 1) << "cancelled";
    answer = mFolder.filePath(QStringLiteral("Deleted.uc"));
    open->trigger();
    // The chosen file does not exist, so no document is added.
    EXPECT_EQ(Manager().DocumentCount(), 1) << "a file deleted in the meantime is not opened";
    answer = path;
    open->trigger();
    ASSERT_NE(Manager().ActiveDocument(), nullptr);
    // The opened document is stored under the expanded form of the chosen path.
    EXPECT_EQ(Manager().ActiveDocument()->FileName(), TQNDocument::ExpandFileName(path));
}

// Enabled states of the pop-up items for the active editor.
TEST_F(EditorCommands, PopupItemsFollowTheActiveEditor)
{
    // Refreshes the pop-up's enabled states, then lists each enabled item by its object name minus
    // its first nine characters, the "mnuEditor" prefix.
    auto states = [&] {
        Controller().UpdateEditorPopupActions();
        QStringList enabled;
        for (QAction* item : Controller().EditorPopupMenu()->actions())
            if (!item->isSeparator() && item->isEnabled())
                enabled << item->objectName().mid(9);
        return enabled.join(QLatin1Char(' '));
    };
    TQNDocument* document = Manager().ActiveDocument();
    // The navigation and copy items are enabled in all three states below.
    const QString references =
        QStringLiteral(" GoToSymbol GoToDeclaration FindReferences CopySymbolName CopyFullClassName");
    EXPECT_EQ(states(),
              QStringLiteral("Paste SelectAll InsertColor CommentBlock UncommentBlock CodeCompletion Templates "
                             "ParameterHint CheckScript") +
                  references)
        << "a new empty document: nothing to undo or copy";
    // After text is set and a selection made, Undo, Cut, Copy and Delete also become enabled.
    SetText(document, QStringLiteral("class X;"));
    document->Editor()->SetSelection({1, 1}, {6, 1});
    EXPECT_EQ(states(), QStringLiteral("Undo Cut Copy Paste Delete SelectAll InsertColor CommentBlock UncommentBlock "
                                       "CodeCompletion Templates ParameterHint CheckScript") +
                            references);
    const QString path = WriteScript(QStringLiteral("R.uc"), QStringLiteral("class R;\n"));
    // In a read-only document every item that edits is disabled: Undo, Cut, Paste, Delete, Insert
    // Color and both comment items. Copy, Select All and the non-editing items stay enabled.
    TQNDocument* readOnly = Open(path, true);
    readOnly->Editor()->SetSelection({1, 1}, {6, 1});
    EXPECT_EQ(states(),
              QStringLiteral("Copy SelectAll CodeCompletion Templates ParameterHint CheckScript") + references);
}

// The editor's context menu is the window's one pop-up, whichever document shows it.
TEST_F(EditorCommands, EveryDocumentEditorShowsTheEditorPopup)
{
    // The window must be visible for the context menu event to show the pop-up.
    mBench.Window.show();
    TQNDocument* document = Open(WriteScript(QStringLiteral("P.uc"), QStringLiteral("class P;\n")));
    TQNCodeEditor* editor = document->Editor();
    EXPECT_EQ(editor->PopupMenu(), Controller().EditorPopupMenu());
    QMenu* popup = Controller().EditorPopupMenu();
    int shown = 0;
    QObject::connect(popup, &QMenu::aboutToShow, [&] { ++shown; });
    // A mouse context menu event at (5, 5) in the viewport must show the controller's pop-up
    // exactly once.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), editor->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(editor->viewport(), &event);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(popup->isVisible());
    // The pop-up is hidden again so no menu stays open after the test.
    popup->hide();
}

} // namespace
