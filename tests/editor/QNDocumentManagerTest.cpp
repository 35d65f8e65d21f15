/*
 * Tests how the document manager opens, reuses, activates, closes and saves documents in a tab
 * widget, and how their text reaches the project index. The shared fixture supplies the manager,
 * tabs, index, temporary folder and helpers that write scripts, type into documents and run
 * pending events. Several tests follow a script's text through the index. An open document's
 * unsaved text takes precedence over the disk's text and over the background indexer until the
 * document closes. Other tests check that a path is expanded only once and that the index
 * remembers package folders.
 */
#include "DocumentFixture.h"
#include "QNAnsiText.h"

#include "QNFilePath.h"
#include "QNProjectIndexerWorker.h"

#include <QFileInfo>

#include <algorithm>

namespace {

using DocumentManager = DocumentFixture;

TEST_F(DocumentManager, AnEmptyUntitledTabIsReusedOnlyWhenBlankAndUnmodified)
{
    struct Case {
        const char* Name;
        QString Text;
        bool bMarkModified;
        bool bReused;
    };
    // Only a whitespace-only and unmodified untitled tab is reused. Text alone, even a single
    // character, blocks reuse, and so does a modified mark on an empty tab.
    const Case cases[] = {
        {"empty", QString(), false, true},
        {"spaces and line breaks", QStringLiteral("  \r\n\t\r\n"), false, true},
        {"one character", QStringLiteral("x"), false, false},
        {"modified mark", QString(), true, false},
    };
    const QString path = WriteScript(QStringLiteral("Reuse.uc"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case builds its own tabs and manager, so the document counts start from nothing.
        QTabWidget tabs;
        TQNDocumentManager manager;
        manager.Attach(&tabs, &mTemplate, &mHighlighter, &mIndex);
        TQNDocument* untitled = manager.NewUntitled();
        if (!c.Text.isEmpty())
            Type(untitled, c.Text);
        // The modified flag is set explicitly after typing, so the "one character" case is
        // unmodified and still not reused.
        untitled->Editor()->SetModified(c.bMarkModified);
        ASSERT_EQ(untitled->Modified(), c.bMarkModified);

        TQNDocument* opened = manager.OpenFileAt(QNKeyPath(path));
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened == untitled, c.bReused);
        EXPECT_EQ(manager.DocumentCount(), c.bReused ? 1 : 2);
        EXPECT_EQ(tabs.count(), manager.DocumentCount());
        EXPECT_EQ(manager.ActiveDocument(), opened);
    }
}

TEST_F(DocumentManager, OpeningAnOpenFileOnlyActivatesIt)
{
    const QString path = WriteScript(QStringLiteral("Alpha.uc"));
    TQNDocument* alpha = mManager.OpenFileAt(QNKeyPath(path));
    mManager.OpenFileAt(QNKeyPath(WriteScript(QStringLiteral("Beta.uc"))));
    // An unsaved edit that is not pushed into the index.
    alpha->Editor()->ReplaceRange({7, 1}, {12, 1}, QStringLiteral("Gamma"));
    ASSERT_TRUE(alpha->Modified());

    EXPECT_EQ(mManager.OpenFileAt(QNKeyPath(path), {.Line = 5, .Column = 3}), alpha);
    EXPECT_EQ(mManager.ActiveDocument(), alpha);
    EXPECT_EQ(alpha->Editor()->CaretXY(), (TQNBufferCoord{3, 5}));
    EXPECT_TRUE(alpha->Editor()->LineText(1).startsWith(QStringLiteral("class Gamma"))) << "not reloaded";
    const TQNParsedFile* parsed = mIndex.GetParsedFile(path);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->ClassName, QStringLiteral("Alpha")) << "not pushed into the index again";
}

TEST_F(DocumentManager, OpeningAScriptRemembersItsFoldersOnceAndIndexesIt)
{
    // The ini file lists Core before MyMod, and the remembered class folders follow that order.
    WriteFile(QStringLiteral("System/DeusEx.ini"),
              "[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=MyMod\r\n");
    const QString core = WriteScript(QStringLiteral("Core/Classes/Object.uc"));
    const QString script = WriteScript(QStringLiteral("MyMod/Classes/Thing.uc"));
    const QString other = WriteScript(QStringLiteral("Other/Classes/Loose.uc"));
    const auto classesOf = [&](const char* Package) {
        return QDir::cleanPath(mDir.path()) + QLatin1Char('/') + QLatin1String(Package) + QStringLiteral("/Classes");
    };

    ASSERT_NE(mManager.OpenFileAt(QNKeyPath(script)), nullptr);
    // Pending events run before the index is inspected.
    ProcessEvents();
    EXPECT_EQ(mIndex.RememberedFileCount(), 1);
    QStringList folders;
    mIndex.CollectKnownClassDirectories(&folders);
    EXPECT_EQ(folders, (QStringList{classesOf("Core"), classesOf("MyMod")}));
    ASSERT_NE(mIndex.GetParsedFile(script), nullptr);
    // Core's Object class is known by name after opening a MyMod script, because Core's folder was
    // remembered.
    EXPECT_EQ(mIndex.KnownClassFileName(QStringLiteral("Object")), core);

    // The same as one direct call on an index of its own.
    TQNProjectIndex direct;
    direct.RememberRelatedPackageDirectoriesForFile(script);
    QStringList directFolders;
    direct.CollectKnownClassDirectories(&directFolders);
    EXPECT_EQ(directFolders, folders);

    // Another spelling of the same file is the same file; a file elsewhere adds its folder.
    direct.RememberRelatedPackageDirectoriesForFile(mDir.path() + QStringLiteral("/MYMOD/./Classes/Thing.uc"));
    EXPECT_EQ(direct.RememberedFileCount(), 1);
    ASSERT_NE(mManager.OpenFileAt(QNKeyPath(other)), nullptr);
    EXPECT_EQ(mIndex.RememberedFileCount(), 2);
    mIndex.CollectKnownClassDirectories(&folders);
    // Other's folder is not in the ini file; it is added after the packages already remembered.
    EXPECT_EQ(folders, (QStringList{classesOf("Core"), classesOf("MyMod"), classesOf("Other")}));
}

// A script's name is keyed once, where it enters: the documents, the index and its folders
// and the indexer's queue take the key along instead of expanding the name again.
TEST_F(DocumentManager, OpeningAScriptExpandsItsNameOnce)
{
    WriteFile(QStringLiteral("System/DeusEx.ini"),
              "[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=MyMod\r\n");
    WriteScript(QStringLiteral("Core/Classes/Object.uc"));
    const QString script = WriteScript(QStringLiteral("MyMod/Classes/Thing.uc"));

    // The expansion counter is global, so the test measures only the difference across this open.
    const std::uint64_t before = QNExpandPathCount();
    ASSERT_NE(mManager.OpenFileAt(QNKeyPath(script)), nullptr);
    ProcessEvents();
    // The manager, the index and the indexer's queue together expanded the path exactly once.
    EXPECT_EQ(QNExpandPathCount() - before, 1u);
    EXPECT_NE(mIndex.GetParsedFile(script), nullptr);
    EXPECT_EQ(mIndex.RememberedFileCount(), 1);

    // Keyed by the caller, and opened already: nothing more.
    const TQNKeyedPath keyed = QNKeyPath(script);
    const std::uint64_t again = QNExpandPathCount();
    ASSERT_NE(mManager.OpenFileAt(keyed, {.Line = 2}), nullptr);
    ProcessEvents();
    // A path already keyed by the caller, for an already open document, needs no expansion.
    EXPECT_EQ(QNExpandPathCount() - again, 0u);
}

// An open script's text is the index's: the indexer listing its folder counts it but neither
// reads nor parses it, so the disk's text never replaces the document's there, and a long
// script is not parsed a second time. Closed, the script is the indexer's again.
TEST_F(DocumentManager, TheIndexerLeavesAnOpenScriptToItsDocument)
{
    WriteFile(QStringLiteral("System/DeusEx.ini"), "[Editor.EditorEngine]\r\nEditPackages=MyMod\r\n");
    const QString script = WriteScript(QStringLiteral("MyMod/Classes/Thing.uc"));
    const QString sibling = WriteScript(QStringLiteral("MyMod/Classes/Other.uc"));
    TQNProjectIndexerWorker* indexer = mManager.IndexerWorker();
    std::int32_t processed = 0;
    std::int32_t total = 0;
    // Only the largest counts reported are kept, so the final check sees the totals whatever order
    // the reports arrive in.
    indexer->OnProgress = [&](TQNProjectIndexerWorker*, const QString&, bool, std::int32_t Processed,
                              std::int32_t Total) {
        processed = std::max(processed, Processed);
        total = std::max(total, Total);
    };

    const auto indexedClassOf = [&](const QString& File) {
        const TQNParsedFile* parsed = mIndex.GetParsedFile(File);
        return parsed ? parsed->ClassName : QStringLiteral("<none>");
    };

    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(script));
    ASSERT_NE(document, nullptr);
    // An unsaved edit the index holds before the indexer's parses arrive.
    document->Editor()->ReplaceRange({7, 1}, {12, 1}, QStringLiteral("Gamma"));
    // The edit is pushed into the index before waiting on the workers, so any disk parse arriving
    // later would have to overwrite it.
    mManager.UpdateAllDocumentsInIndex();
    ASSERT_EQ(indexedClassOf(script), QStringLiteral("Gamma"));
    ASSERT_TRUE(indexer->WaitForWorkers(30000));
    ProcessEvents();
    EXPECT_EQ(indexedClassOf(sibling), QStringLiteral("Other"));
    EXPECT_EQ(indexedClassOf(script), QStringLiteral("Gamma"));
    // The open script is counted in the progress even though the indexer neither reads nor parses
    // it.
    EXPECT_EQ(processed, 2) << "the open script is counted";
    EXPECT_EQ(total, 2);

    mManager.CloseDocument(document);
    // After the close, a full reindex of the folder reads the disk's text, which still says Thing.
    ASSERT_TRUE(indexer->ResetForFullReindex());
    indexer->QueueDirectory(QFileInfo(script).absolutePath(), false);
    ASSERT_TRUE(indexer->WaitForWorkers(30000));
    ProcessEvents();
    EXPECT_EQ(indexedClassOf(script), QStringLiteral("Thing"));
}

TEST_F(DocumentManager, ReadOnlyReopenKeepsUnsavedEdits)
{
    const QString path = WriteScript(QStringLiteral("Edited.uc"));
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(path));
    // A second document takes the active tab, so the reopen below has to activate this one again.
    mManager.NewUntitled();
    Type(document, QStringLiteral("// my edit\r\n"));
    ASSERT_TRUE(document->Modified());

    // Reopening a modified document read-only activates it but keeps it writable, so the unsaved
    // edit can still be saved.
    EXPECT_EQ(mManager.OpenFileAt(QNKeyPath(path), {.Line = 2, .bReadOnly = true}), document);
    EXPECT_EQ(mManager.ActiveDocument(), document);
    EXPECT_TRUE(document->Modified());
    EXPECT_FALSE(document->ReadOnlyDocument());
    EXPECT_FALSE(document->Editor()->ReadOnly());
    EXPECT_EQ(document->Editor()->LineText(1), QStringLiteral("// my edit"));
    EXPECT_EQ(document->Caption(), QStringLiteral("Edited.uc *"));
    EXPECT_TRUE(document->Save());
    // Save writes the typed line ahead of the file's original first line, with CRLF line breaks.
    EXPECT_TRUE(ReadBytes(path).startsWith("// my edit\r\nclass Edited"));
}

TEST_F(DocumentManager, ReadOnlyReopenOfAnUnmodifiedDocumentMakesItReadOnly)
{
    const QString path = WriteScript(QStringLiteral("Plain.uc"));
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(path));
    EXPECT_EQ(mManager.OpenFileAt(QNKeyPath(path), {.bReadOnly = true}), document);
    EXPECT_TRUE(document->ReadOnlyDocument());
    EXPECT_TRUE(document->Editor()->ReadOnly());
    // The tab caption of a read-only document gets " [read-only]" appended.
    EXPECT_EQ(mTabs.tabText(mTabs.indexOf(document->TabSheet())), QStringLiteral("Plain.uc [read-only]"));
}

TEST_F(DocumentManager, OnlyWritableScriptsEnterTheIndex)
{
    struct Case {
        const char* Name;
        bool bReadOnly;
        bool bIndexed;
    };
    // Only a script opened writable enters the index. The ".UC" case shows the extension match
    // ignores case, while headers, C++ sources and read-only scripts stay out.
    const Case cases[] = {
        {"Upper.UC", false, true},
        {"Native.h", false, false},
        {"Native.cpp", true, false},
        {"ReadOnly.uc", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = WriteFile(QString::fromLatin1(c.Name), "class Indexed extends Actor;\r\n");
        ASSERT_NE(mManager.OpenFileAt(QNKeyPath(path), {.bReadOnly = c.bReadOnly}), nullptr);
        EXPECT_EQ(mIndex.GetParsedFile(path) != nullptr, c.bIndexed);
    }
}

TEST_F(DocumentManager, MissingOrUnreadableFilesOpenNothing)
{
    mManager.NewUntitled();
    // A missing file, an empty path and a folder each open nothing and leave the untitled document
    // alone.
    EXPECT_EQ(mManager.OpenFileAt(QNKeyPath(mDir.filePath(QStringLiteral("Missing.uc")))), nullptr);
    EXPECT_EQ(mManager.OpenFileAt(QNKeyPath(QString())), nullptr);
    EXPECT_EQ(mManager.OpenFileAt(QNKeyPath(mDir.path())), nullptr) << "a folder is no file";
    EXPECT_EQ(mManager.DocumentCount(), 1);
    EXPECT_TRUE(mManager.DocumentAt(0)->IsUntitled());

    // A manager never attached to tabs creates no document and has no active one.
    TQNDocumentManager detached;
    EXPECT_EQ(detached.NewUntitled(), nullptr);
    EXPECT_EQ(detached.OpenFileAt(QNKeyPath(WriteScript(QStringLiteral("X.uc")))), nullptr);
    EXPECT_EQ(detached.ActiveDocument(), nullptr);
}

TEST_F(DocumentManager, ClosingActivatesTheNeighbour)
{
    TQNDocument* a = mManager.OpenFileAt(QNKeyPath(WriteScript(QStringLiteral("A.uc"))));
    TQNDocument* b = mManager.OpenFileAt(QNKeyPath(WriteScript(QStringLiteral("B.uc"))));
    TQNDocument* c = mManager.OpenFileAt(QNKeyPath(WriteScript(QStringLiteral("C.uc"))));
    // Reopening A makes it active before B, which is not active, is closed.
    mManager.OpenFileAt(QNKeyPath(a->FileName()));

    // Closing a document activates the one after it, even when the closed one was not active.
    EXPECT_TRUE(mManager.CloseDocument(b));
    EXPECT_EQ(mManager.ActiveDocument(), c) << "the one after the closed one";
    EXPECT_TRUE(mManager.CloseDocument(c));
    EXPECT_EQ(mManager.ActiveDocument(), a) << "the last tab gives way to the one before";
    EXPECT_FALSE(mManager.CloseDocument(c)) << "no longer ours";
    EXPECT_FALSE(mManager.CloseDocument(nullptr));

    // Closing the last document leaves a fresh untitled one. Its number is 4 because A, B and C
    // each took a number.
    EXPECT_TRUE(mManager.CloseDocument(a));
    ASSERT_EQ(mManager.DocumentCount(), 1);
    TQNDocument* fresh = mManager.DocumentAt(0);
    EXPECT_TRUE(fresh->IsUntitled());
    EXPECT_EQ(fresh->IndexFileName(), QStringLiteral("__untitled_4.uc")) << "every document took a number";
    EXPECT_EQ(mTabs.count(), 1);

    const int changed = mChangedEvents;
    EXPECT_TRUE(mManager.CloseDocument(fresh));
    // Closing an untitled document raises exactly one change notification, and yet another
    // untitled document takes its place.
    EXPECT_EQ(mChangedEvents, changed + 1) << "closing an untitled document tells the listeners";
    EXPECT_EQ(mManager.DocumentAt(0)->IndexFileName(), QStringLiteral("__untitled_5.uc"));
}

// Before a lookup every open script's text enters the index, but only what the index lacks is
// parsed: an edited text, or one whose entry something else replaced (the disk's text, loaded on
// demand); an unchanged one keeps its entry.
TEST_F(DocumentManager, UpdatingAllDocumentsEntersEveryTextTheIndexLacks)
{
    const QString alphaPath = WriteScript(QStringLiteral("Alpha.uc"));
    const QString betaPath = WriteScript(QStringLiteral("Beta.uc"));
    TQNDocument* alpha = mManager.OpenFileAt(QNKeyPath(alphaPath));
    TQNDocument* beta = mManager.OpenFileAt(QNKeyPath(betaPath));
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    // True only when the index's entry for the document was parsed from exactly the editor's
    // current text.
    const auto holdsEditorText = [&](const TQNDocument* Document) {
        return mIndex.HoldsParseOfText(Document->IndexFileName(), Document->Editor()->Text());
    };

    Type(alpha, QStringLiteral("// unsaved\r\n"));
    ASSERT_FALSE(holdsEditorText(alpha));
    mManager.UpdateAllDocumentsInIndex();
    EXPECT_TRUE(holdsEditorText(alpha)) << "an inactive document's edit";
    const TQNParsedFile* alphaEntry = mIndex.GetParsedFile(alphaPath);
    const TQNParsedFile* betaEntry = mIndex.GetParsedFile(betaPath);
    // With nothing changed, the second update keeps the same entry objects instead of parsing
    // again.
    mManager.UpdateAllDocumentsInIndex();
    EXPECT_EQ(mIndex.GetParsedFile(alphaPath), alphaEntry) << "unchanged since";
    EXPECT_EQ(mIndex.GetParsedFile(betaPath), betaEntry);

    // Loading the file from disk replaces alpha's entry with the disk's text, which lacks the
    // typed line.
    ASSERT_TRUE(mIndex.AddOrUpdateFileFromDisk(alphaPath));
    ASSERT_FALSE(holdsEditorText(alpha));
    mManager.UpdateAllDocumentsInIndex();
    EXPECT_TRUE(holdsEditorText(alpha)) << "the disk's text took the entry's place";

    Type(alpha, QStringLiteral("x"));
    // The undo returns the text to what was indexed before the "x"; after the update the index
    // must still hold the editor's text.
    alpha->Editor()->undo();
    mManager.UpdateAllDocumentsInIndex();
    EXPECT_TRUE(holdsEditorText(alpha)) << "an edit and its undo";
}

TEST_F(DocumentManager, SaveAsIndexesTheNewNameAndTheOldFilesDiskText)
{
    const QString oldPath = WriteScript(QStringLiteral("OldName.uc"));
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(oldPath));
    ASSERT_NE(mIndex.GetParsedFile(oldPath), nullptr);
    QString diskText;
    ASSERT_TRUE(TryReadAnsiTextFile(oldPath, diskText));
    Type(document, QStringLiteral("// unsaved\r\n"));
    mManager.UpdateAllDocumentsInIndex();
    const QString newPath = mDir.filePath(QStringLiteral("NewName.uc"));
    // After SaveAs, the old path keeps the disk's text, the new name holds the editor's text, and
    // only the new path finds the document.
    ASSERT_TRUE(document->SaveAs(newPath));
    EXPECT_TRUE(mIndex.HoldsParseOfText(QNKeyPath(oldPath).Path, diskText)) << "the old file is left as it was";
    EXPECT_TRUE(mIndex.HoldsParseOfText(document->IndexFileName(), document->Editor()->Text()));
    EXPECT_EQ(mManager.FindDocument(QNKeyPath(newPath)), document);
    EXPECT_EQ(mManager.FindDocument(QNKeyPath(oldPath)), nullptr);

    TQNDocument* untitled = mManager.NewUntitled();
    Type(untitled, QStringLiteral("class Fresh extends Actor;\r\n"));
    mManager.UpdateAllDocumentsInIndex();
    const QString untitledName = untitled->IndexFileName();
    ASSERT_NE(mIndex.GetParsedFile(untitledName), nullptr);
    ASSERT_TRUE(untitled->SaveAs(mDir.filePath(QStringLiteral("Fresh.uc"))));
    // Once saved under a name, the untitled document's index entry is gone and the file name has
    // an entry instead.
    EXPECT_EQ(mIndex.GetParsedFile(untitledName), nullptr);
    EXPECT_NE(mIndex.GetParsedFile(mDir.filePath(QStringLiteral("Fresh.uc"))), nullptr);
}

TEST_F(DocumentManager, SaveAllWritesModifiedNamedDocumentsOnly)
{
    // The second argument makes the script two lines long, as the bytes checked below show.
    const QString path = WriteScript(QStringLiteral("Saved.uc"), 2);
    TQNDocument* named = mManager.OpenFileAt(QNKeyPath(path));
    TQNDocument* untitled = mManager.NewUntitled();
    Type(named, QStringLiteral("// a\r\n"));
    Type(untitled, QStringLiteral("b"));
    EXPECT_TRUE(mManager.HasModifiedDocuments());
    // The result is true even though the untitled document stays modified, because only named
    // documents are written.
    EXPECT_TRUE(mManager.SaveAllDocuments());
    EXPECT_FALSE(named->Modified());
    EXPECT_TRUE(untitled->Modified());
    EXPECT_EQ(ReadBytes(path), QByteArray("// a\r\nclass Saved extends Actor;\r\n// line 2\r\n"));
}

TEST_F(DocumentManager, EveryNewEditorIsAnnouncedAndScriptsArePushedOnRequest)
{
    std::vector<TQNCodeEditor*> created;
    const QObject listener; // goes before what it writes to
    QObject::connect(&mManager, &TQNDocumentManager::EditorCreated, &listener,
                     [&](TQNCodeEditor& Editor) { created.push_back(&Editor); });
    TQNDocument* untitled = mManager.NewUntitled();
    // The typed text makes the untitled document unreusable, so opening the header creates a
    // second editor.
    Type(untitled, QStringLiteral("class Draft extends Actor;\r\n")); // no longer reusable
    TQNDocument* header = mManager.OpenFileAt(QNKeyPath(WriteFile(QStringLiteral("Native.h"), "int x;\r\n")));
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0], untitled->Editor());
    EXPECT_EQ(created[1], header->Editor());

    // An untitled script is indexed only on request, and the header never is.
    EXPECT_EQ(mIndex.GetParsedFile(untitled->IndexFileName()), nullptr);
    mManager.UpdateAllDocumentsInIndex();
    EXPECT_NE(mIndex.GetParsedFile(untitled->IndexFileName()), nullptr);
    EXPECT_EQ(mIndex.GetParsedFile(header->IndexFileName()), nullptr) << "only scripts";
}

} // namespace
