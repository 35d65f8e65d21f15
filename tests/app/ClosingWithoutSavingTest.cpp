// A document closed without saving takes its unsaved text out of the index: go to declaration,
// completion, Go to Symbol and Find References then see the file as it is on disk, at once,
// or for a long script once its disk text is parsed (and nothing of the discarded text
// meanwhile), and the class tree lists the disk's classes. The same for the file a document
// leaves by Save As, and for a C++ file's text in the native index. Closing goes through the
// tab's close commands and their save question, as the user closes.

#include "AppTestFiles.h"
#include "IndexingDone.h"
#include "QNCodeEditor.h"
#include "QNCppProjectIndex.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNDocumentTextParse.h"
#include "QNFileDialog.h"
#include "QNFindReferencesCollector.h"
#include "QNMainClassTreeController.h"
#include "QNMainEditorController.h"
#include "QNMainEditorTabs.h"
#include "QNProjectIndex.h"
#include "QNPrompt.h"
#include "QNSymbolResolver.h"
#include "QNUnansweredPrompts.h"
#include "uFrmMain.h"
#include "uQNClassTree.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const char* const kAlpha = "class Alpha extends Actor;\r\n"
                           "\r\n"
                           "function OldName(int Count)\r\n"
                           "{\r\n"
                           "}\r\n";

const char* const kBeta = "class Beta extends Alpha;\r\n"
                          "\r\n"
                          "function Run()\r\n"
                          "{\r\n"
                          "    local Draft Scratch;\r\n"
                          "    NewName(1);\r\n"
                          "    OldName(2);\r\n"
                          "    Spawn(Class'Pkg.Alpha');\r\n"
                          "    \r\n"
                          "}\r\n";

// Lines of Beta used below (1-based).
constexpr int kDraftLine = 5;
constexpr int kNewNameLine = 6;
constexpr int kOldNameLine = 7;
constexpr int kClassLiteralLine = 8;
constexpr int kEmptyLine = 9;

// The scripts lie in a package's Classes folder, as a game's do.
const QString kClasses = QStringLiteral("Pkg/Classes/");

class ClosingWithoutSaving : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        ASSERT_TRUE(QDir(mFolder.path()).mkpath(kClasses));
        mAlphaPath = WriteTestScript(mFolder, kClasses + QStringLiteral("Alpha.uc"), QString::fromLatin1(kAlpha));
        mBetaPath = WriteTestScript(mFolder, kClasses + QStringLiteral("Beta.uc"), QString::fromLatin1(kBeta));
        mAlpha = Manager().OpenFileAt(QNKeyPath(mAlphaPath));
        mBeta = Manager().OpenFileAt(QNKeyPath(mBetaPath));
        ASSERT_NE(mAlpha, nullptr);
        ASSERT_NE(mBeta, nullptr);
    }

    TQNDocumentManager& Manager() { return *mWindow.DocumentManager(); }
    TQNProjectIndex& Index() { return *mWindow.ProjectIndex(); }

    // Renames OldName in the open Alpha and pushes its text into the index, as code insight
    // does before it answers.
    void RenameInAlpha()
    {
        const int column = int(mAlpha->Editor()->LineText(3).indexOf(QStringLiteral("OldName"))) + 1;
        mAlpha->Editor()->ReplaceRange({column, 3}, {column + 7, 3}, QStringLiteral("NewName"));
        ASSERT_TRUE(mAlpha->Modified());
        Manager().OpenFileAt(QNKeyPath(mAlphaPath));
        Manager().UpdateAllDocumentsInIndex();
    }
    // Closes the document's tab, answering No to saving it; with bOthers through the tab
    // pop-up's Close Other Tabs on another document.
    void CloseWithoutSaving(TQNDocument* Document, bool bOthers = false)
    {
        TQNDocument* active = Document;
        if (bOthers)
            for (int i = 0; i < Manager().DocumentCount(); ++i)
                if (Manager().DocumentAt(i) != Document)
                    active = Manager().DocumentAt(i);
        mWindow.PageControl()->setCurrentWidget(active->TabSheet());
        int questions = 0;
        const TQNScopedPromptHandler no([&](TQNPromptKind, const QString& Text, unsigned) {
            EXPECT_TRUE(Text.startsWith(QStringLiteral("Document has been modified"))) << Text.toStdString();
            ++questions;
            return pbNo;
        });
        const int count = Manager().DocumentCount();
        const TQNKeyedPath file = Document->IndexFile(); // the document goes with its tab
        if (bOthers)
            mWindow.EditorController()->EditorTabs()->CloseOtherTabsMenuItem()->trigger();
        else
            mWindow.EditorController()->CloseActiveEditorTab();
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(Manager().FindDocument(file), nullptr);
        EXPECT_LT(Manager().DocumentCount(), count);
    }
    // Saves the active document under Path through File > Save As.
    void SaveActiveAs(const QString& Path)
    {
        const TQNScopedFileDialogHandler dialog([&](const TQNFileDialogRequest&, QString& FileName) {
            FileName = Path;
            return true;
        });
        mWindow.EditorController()->SaveActiveDocumentAs();
    }
    // Replaces the document's first line, its class declaration.
    static void DeclareClass(TQNDocument* Document, const QString& Declaration)
    {
        TQNCodeEditor& editor = *Document->Editor();
        editor.ReplaceRange({1, 1}, {int(editor.LineText(1).size()) + 1, 1}, Declaration);
    }
    // The classes of the test's scripts the class tree shows, as "Class:Parent".
    QStringList TreeClasses() const
    {
        QStringList classes;
        for (const auto& item : mWindow.ClassTreeController()->ClassTree()->Items())
            if (item->bAdded && item->NodeKind == ctnkClass && !item->SourceFileName.startsWith(QLatin1Char('<')))
                classes << item->ClassName + QLatin1Char(':') + item->ParentClassName;
        classes.sort();
        return classes;
    }
    QString ScriptPath(const QString& Name) const { return mFolder.filePath(kClasses + Name); }

    // Go to declaration of the word at the line's first letter of Word, in Beta's text.
    QString DeclarationInBeta(int Line, const QString& Word)
    {
        const QStringList lines = mBeta->Editor()->Lines();
        const int column = int(lines.value(Line - 1).indexOf(Word)) + 1;
        TQNSymbolResolver resolver(&Index());
        resolver.SetAllowBlockingIndexing(true);
        TQNResolveResult result;
        if (!resolver.FindDeclarationAt(mBeta->IndexFileName(), &lines, Line, column, result) || !result.Symbol)
            return QStringLiteral("nothing");
        return QStringLiteral("%1:%2 %3")
            .arg(QFileInfo(result.Symbol->SourceFileName()).fileName())
            .arg(result.Symbol->Line)
            .arg(result.Symbol->Name);
    }
    // The completion list on Beta's empty line: Alpha's members and the class Draft among it.
    QStringList CompletionInBeta()
    {
        const QStringList lines = mBeta->Editor()->Lines();
        TQNSymbolResolver resolver(&Index());
        TQNCompletionItemList items;
        resolver.CollectCompletionItems(mBeta->IndexFileName(), &lines, kEmptyLine, 5, items);
        QStringList names;
        for (const auto& item : items)
            if (item->OwnerClassName == QStringLiteral("Alpha") || item->Name.startsWith(QStringLiteral("Draft")))
                names << item->Name;
        names.sort();
        return names;
    }
    // Go to Symbol's list: the functions of Alpha.
    QStringList SymbolsOfAlpha()
    {
        TQNCompletionItemList items;
        Index().CollectNavigationSymbols(&items);
        QStringList names;
        for (const auto& item : items)
            if (item->OwnerClassName == QStringLiteral("Alpha") && item->Kind == uskFunction)
                names << QStringLiteral("%1:%2").arg(item->Name).arg(item->Line);
        return names;
    }
    // Find References from the call on Beta's OldName line: "File.uc:line text" of each place.
    QStringList ReferencesOfOldName()
    {
        const QStringList lines = mBeta->Editor()->Lines();
        TQNSymbolResolver resolver(&Index());
        resolver.SetAllowBlockingIndexing(true);
        TQNResolveResult result;
        const int column = int(lines.value(kOldNameLine - 1).indexOf(QStringLiteral("OldName"))) + 1;
        if (!resolver.FindDeclarationAt(mBeta->IndexFileName(), &lines, kOldNameLine, column, result) || !result.Symbol)
            return {QStringLiteral("no target")};
        TQNFindReferencesCollector collector(&Index(), {{mBeta->IndexFileName(), mBeta->Editor()->Text()}},
                                             {mFolder.filePath(kClasses)});
        TQNReferenceItemList items;
        collector.CollectIdentifierReferences(TQNSymbolIdentity::FromSymbol(result.Symbol), QStringLiteral("OldName"),
                                              items);
        QStringList places;
        for (const TQNReferenceItem& item : items)
            places << QStringLiteral("%1:%2 %3")
                          .arg(QFileInfo(item.FileName).fileName())
                          .arg(item.Line)
                          .arg(item.LineText.trimmed());
        places.sort();
        return places;
    }
    // What every request sees once the disk's Alpha is back.
    void ExpectOnlyTheDisksNames()
    {
        EXPECT_EQ(DeclarationInBeta(kNewNameLine, QStringLiteral("NewName")), QStringLiteral("nothing"));
        EXPECT_EQ(DeclarationInBeta(kOldNameLine, QStringLiteral("OldName")), QStringLiteral("Alpha.uc:3 OldName"));
        EXPECT_EQ(CompletionInBeta(), QStringList{QStringLiteral("OldName")});
        EXPECT_EQ(SymbolsOfAlpha(), QStringList{QStringLiteral("OldName:3")});
        EXPECT_EQ(ReferencesOfOldName(), QStringList({QStringLiteral("Alpha.uc:3 function OldName(int Count)"),
                                                      QStringLiteral("Beta.uc:7 OldName(2);")}));
    }

    QTemporaryDir mFolder;
    TfrmMain mWindow{{}};
    QString mAlphaPath;
    QString mBetaPath;
    TQNDocument* mAlpha = nullptr;
    TQNDocument* mBeta = nullptr;
};

TEST_F(ClosingWithoutSaving, TheDisksTextReplacesTheDiscardedOneAtOnce)
{
    RenameInAlpha();
    ASSERT_EQ(DeclarationInBeta(kNewNameLine, QStringLiteral("NewName")), QStringLiteral("Alpha.uc:3 NewName"))
        << "the unsaved name answers while its document is open";

    CloseWithoutSaving(mAlpha);
    ExpectOnlyTheDisksNames();
}

TEST_F(ClosingWithoutSaving, AnUntitledDocumentsTextLeavesTheIndex)
{
    TQNDocument* draft = Manager().NewUntitled();
    draft->Editor()->ReplaceRange({1, 1}, {1, 1},
                                  QStringLiteral("class Draft extends Actor;\r\nfunction DraftName()\r\n{\r\n}\r\n"));
    Manager().UpdateAllDocumentsInIndex();
    ASSERT_EQ(DeclarationInBeta(kDraftLine, QStringLiteral("Draft")),
              draft->IndexFileName() + QStringLiteral(":1 Draft"));

    const QString draftName = draft->IndexFileName();
    CloseWithoutSaving(draft);
    EXPECT_EQ(Index().GetParsedFile(draftName), nullptr);
    EXPECT_EQ(DeclarationInBeta(kDraftLine, QStringLiteral("Draft")), QStringLiteral("nothing"));
    EXPECT_EQ(CompletionInBeta(), QStringList{QStringLiteral("OldName")});
    QStringList classes;
    Index().CollectClassNames(&classes);
    EXPECT_FALSE(classes.contains(QStringLiteral("Draft")));
}

TEST_F(ClosingWithoutSaving, ALongScriptLacksTheDiscardedTextUntilItsDiskTextIsParsed)
{
    // Alpha long enough to be parsed on a worker, closed while its loaded text is still parsed
    // there: that parse goes with the document.
    ASSERT_TRUE(Manager().CloseDocument(mAlpha));
    QString text = QString::fromLatin1(kAlpha);
    while (text.size() <= TQNDocumentTextParse::DefaultBackgroundBytes)
        text += QStringLiteral("// padding\r\n");
    WriteTestScript(mFolder, kClasses + QStringLiteral("Alpha.uc"), text);
    mAlpha = Manager().OpenFileAt(QNKeyPath(mAlphaPath));
    ASSERT_NE(mAlpha, nullptr);
    ASSERT_TRUE(mAlpha->TextParse()->Pending());
    RenameInAlpha();

    CloseWithoutSaving(mAlpha);
    EXPECT_EQ(Index().GetParsedFile(mAlphaPath), nullptr) << "nothing answers from the discarded text meanwhile";
    EXPECT_EQ(DeclarationInBeta(kNewNameLine, QStringLiteral("NewName")), QStringLiteral("nothing"));

    Manager().WaitForDiskScriptParses();
    QCoreApplication::processEvents();
    ExpectOnlyTheDisksNames();
}

TEST_F(ClosingWithoutSaving, ADiskTextParsedAfterTheScriptOpenedAgainIsDropped)
{
    RenameInAlpha();
    mAlpha->TextParse()->SetBackgroundBytes(0);
    CloseWithoutSaving(mAlpha);

    // Opened again and edited while the disk text is parsed: the newer text stays.
    TQNDocument* again = Manager().OpenFileAt(QNKeyPath(mAlphaPath));
    ASSERT_NE(again, nullptr);
    mAlpha = again;
    RenameInAlpha();
    Manager().WaitForDiskScriptParses();
    EXPECT_EQ(DeclarationInBeta(kNewNameLine, QStringLiteral("NewName")), QStringLiteral("Alpha.uc:3 NewName"));
    EXPECT_TRUE(Index().HoldsParseOfText(again->IndexFileName(), again->Editor()->Text()));
}

// Save As writes the unsaved edits into the new file; the old one stays on disk as it was and
// the index holds its disk text at once. Its class stays its own, also while the copy declares
// it too, and once the copy's class is renamed: in the class tree, Go to Symbol, a class
// literal and every other request.
TEST_F(ClosingWithoutSaving, SaveAsIndexesTheOldFileFromItsDiskText)
{
    RenameInAlpha();
    const QString copyPath = ScriptPath(QStringLiteral("AlphaCopy.uc"));
    SaveActiveAs(copyPath);
    ASSERT_EQ(mAlpha->FileName(), copyPath);
    EXPECT_EQ(ReadText(mAlphaPath), QString::fromLatin1(kAlpha)) << "the old file is left as it was";
    EXPECT_TRUE(ReadText(copyPath).contains(QStringLiteral("NewName")));
    EXPECT_EQ(DeclarationInBeta(kClassLiteralLine, QStringLiteral("Alpha")), QStringLiteral("Alpha.uc:1 Alpha"));

    DeclareClass(mAlpha, QStringLiteral("class AlphaCopy extends Actor;"));
    mWindow.EditorController()->SaveActiveDocument();
    // Asked first: the later requests may load a missing class from disk themselves.
    EXPECT_EQ(SymbolsOfAlpha(), QStringList{QStringLiteral("OldName:3")});
    EXPECT_EQ(TreeClasses(), QStringList({QStringLiteral("Alpha:Actor"), QStringLiteral("AlphaCopy:Actor"),
                                          QStringLiteral("Beta:Alpha")}));
    EXPECT_EQ(DeclarationInBeta(kClassLiteralLine, QStringLiteral("Alpha")), QStringLiteral("Alpha.uc:1 Alpha"));
    ExpectOnlyTheDisksNames();
}

// An untitled document has no old file: its untitled name leaves the index, and its class is
// the saved file's.
TEST_F(ClosingWithoutSaving, SaveAsOfAnUntitledDocumentMovesItsClassToTheFile)
{
    TQNDocument* draft = Manager().NewUntitled();
    draft->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("class Draft extends Actor;\r\n"));
    Manager().UpdateAllDocumentsInIndex();
    const QString untitledName = draft->IndexFileName();

    SaveActiveAs(ScriptPath(QStringLiteral("Draft.uc")));
    EXPECT_EQ(Index().GetParsedFile(untitledName), nullptr);
    EXPECT_EQ(DeclarationInBeta(kDraftLine, QStringLiteral("Draft")), QStringLiteral("Draft.uc:1 Draft"));
    EXPECT_TRUE(TreeClasses().contains(QStringLiteral("Draft:Actor")));
}

// The class tree follows a discarded text that renamed a class, gave it another parent or
// added one, whichever close command closes it and however long the script is.
struct TDiscardedClassCase {
    const char* Name;
    const char* Declaration;   // the first line of the discarded text
    const char* ShownInEdit;   // by the tree after a script check of it, as "Class:Parent"
    bool bUntitled = false;    // a new untitled document, else Alpha
    bool bCloseOthers = false; // closed by Close Other Tabs on Beta
    bool bLong = false;        // Alpha's disk text parsed on a worker
};

void PrintTo(const TDiscardedClassCase& Case, std::ostream* Stream)
{
    *Stream << Case.Name;
}

class ClosingWithoutSavingClasses : public ClosingWithoutSaving,
                                    public ::testing::WithParamInterface<TDiscardedClassCase> {};

TEST_P(ClosingWithoutSavingClasses, TheClassTreeListsTheDisksClasses)
{
    // No indexing report rebuilds the tree any more.
    ASSERT_TRUE(WaitForIndexingDoneReport(mWindow));
    const TDiscardedClassCase& test = GetParam();
    TQNDocument* document = test.bUntitled ? Manager().NewUntitled() : mAlpha;
    Manager().OpenFileAt(document->IndexFile());
    DeclareClass(document, QString::fromLatin1(test.Declaration));
    mWindow.BuildController()->RunCurrentScriptCheck();
    ASSERT_TRUE(TreeClasses().contains(QString::fromLatin1(test.ShownInEdit))) << TreeClasses().join(' ').toStdString();
    if (test.bLong)
        document->TextParse()->SetBackgroundBytes(0);

    CloseWithoutSaving(document, test.bCloseOthers);
    Manager().WaitForDiskScriptParses();
    EXPECT_EQ(TreeClasses(), QStringList({QStringLiteral("Alpha:Actor"), QStringLiteral("Beta:Alpha")}));
}

INSTANTIATE_TEST_SUITE_P(, ClosingWithoutSavingClasses,
                         ::testing::Values(TDiscardedClassCase{.Name = "Renamed",
                                                               .Declaration = "class Gamma extends Actor;",
                                                               .ShownInEdit = "Gamma:Actor"},
                                           TDiscardedClassCase{.Name = "NewParent",
                                                               .Declaration = "class Alpha extends Info;",
                                                               .ShownInEdit = "Alpha:Info"},
                                           TDiscardedClassCase{.Name = "Added",
                                                               .Declaration = "class Draft extends Actor;",
                                                               .ShownInEdit = "Draft:Actor",
                                                               .bUntitled = true},
                                           TDiscardedClassCase{.Name = "RenamedClosingOthers",
                                                               .Declaration = "class Gamma extends Actor;",
                                                               .ShownInEdit = "Gamma:Actor",
                                                               .bCloseOthers = true},
                                           TDiscardedClassCase{.Name = "RenamedInALongScript",
                                                               .Declaration = "class Gamma extends Actor;",
                                                               .ShownInEdit = "Gamma:Actor",
                                                               .bLong = true}),
                         [](const ::testing::TestParamInfo<TDiscardedClassCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// Text pushed into the native C++ index from an open C++ file (Ctrl+click in it pushes it)
// gives way to the file's disk text when the file is closed without saving or saved under
// another name: going from a native script function to its implementation lands on the line
// the file has on disk.
enum class TLeaving { Close, CloseDeleted, SaveAs };

struct TNativeSourceCase {
    const char* Name;
    const char* File;     // the edited C++ file, in the package folder
    const char* Function; // the native script function it implements
    int DiskLine;         // of the implementation in the file on disk
    TLeaving How;         // CloseDeleted: the file is deleted while it is open, nothing is left
};

void PrintTo(const TNativeSourceCase& Case, std::ostream* Stream)
{
    *Stream << Case.Name;
}

class ClosingNativeSourceWithoutSaving : public ::testing::TestWithParam<TNativeSourceCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        ASSERT_TRUE(QDir(mFolder.path()).mkpath(QStringLiteral("Pkg/Classes")));
        ASSERT_TRUE(QDir(mFolder.path()).mkpath(QStringLiteral("Pkg/Inc")));
        ASSERT_TRUE(QDir(mFolder.path()).mkpath(QStringLiteral("Pkg/Src")));
        mScriptPath = WriteTestScript(mFolder, QStringLiteral("Pkg/Classes/Foo.uc"),
                                      QStringLiteral("class Foo extends Actor native;\r\n"
                                                     "\r\n"
                                                     "native function Bar();\r\n"
                                                     "native function Baz();\r\n"));
        WriteTestScript(mFolder, QStringLiteral("Pkg/Inc/Foo.h"),
                        QStringLiteral("class AFoo : public AActor\r\n"
                                       "{\r\n"
                                       "public:\r\n"
                                       "    void execBaz( FFrame& Stack, RESULT_DECL )\r\n"
                                       "    {\r\n"
                                       "    }\r\n"
                                       "};\r\n"));
        WriteTestScript(mFolder, QStringLiteral("Pkg/Src/Foo.cpp"),
                        QStringLiteral("#include \"Foo.h\"\r\n"
                                       "\r\n"
                                       "void AFoo::execBar( FFrame& Stack, RESULT_DECL )\r\n"
                                       "{\r\n"
                                       "}\r\n"));
        ASSERT_NE(Manager().OpenFileAt(QNKeyPath(mScriptPath)), nullptr);
    }

    TQNDocumentManager& Manager() { return *mWindow.DocumentManager(); }

    // "File:line" of the C++ implementation of the script's native function.
    QString Implementation(const QString& Function)
    {
        TQNProjectIndex& index = *mWindow.ProjectIndex();
        const TQNParsedFile* script = index.GetParsedFile(mScriptPath);
        if (!script)
            return QStringLiteral("no script");
        for (const auto& symbol : script->Symbols) {
            TQNSymbol* implementation = nullptr;
            if (symbol->Name == Function && index.FindNativeCppImplementationAtDeclaration(
                                                mScriptPath, symbol->Line, symbol->Column, implementation, true))
                return QStringLiteral("%1:%2")
                    .arg(QFileInfo(implementation->SourceFileName()).fileName())
                    .arg(implementation->Line);
        }
        return QStringLiteral("nothing");
    }

    QTemporaryDir mFolder;
    TfrmMain mWindow{{}};
    QString mScriptPath;
};

TEST_P(ClosingNativeSourceWithoutSaving, TheImplementationIsFoundOnItsDiskLine)
{
    const TNativeSourceCase& test = GetParam();
    const QString function = QString::fromLatin1(test.Function);
    const QString fileName = QFileInfo(QString::fromLatin1(test.File)).fileName();
    const QString onDisk = QStringLiteral("%1:%2").arg(fileName).arg(test.DiskLine);
    ASSERT_EQ(Implementation(function), onDisk);

    TQNDocument* source = Manager().OpenFileAt(QNKeyPath(mFolder.filePath(QStringLiteral("Pkg/") + test.File)));
    ASSERT_NE(source, nullptr);
    source->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("// one\r\n// two\r\n"));
    // As Ctrl+click in the file does before it resolves.
    mWindow.ProjectIndex()->CppProjectIndex()->AddOrUpdateFile(source->IndexFileName(), source->Editor()->Text());
    ASSERT_EQ(Implementation(function), QStringLiteral("%1:%2").arg(fileName).arg(test.DiskLine + 2))
        << "the unsaved text answers while its document is open";

    if (test.How == TLeaving::SaveAs) {
        const TQNScopedFileDialogHandler dialog([&](const TQNFileDialogRequest&, QString& FileName) {
            FileName = mFolder.filePath(QStringLiteral("Pkg/Src/Copy.cpp"));
            return true;
        });
        mWindow.EditorController()->SaveActiveDocumentAs();
        ASSERT_FALSE(source->Modified());
        EXPECT_EQ(Implementation(function), onDisk);
        return;
    }
    if (test.How == TLeaving::CloseDeleted) {
        ASSERT_TRUE(QFile::remove(source->FileName()));
    }
    int questions = 0;
    const TQNScopedPromptHandler no([&](TQNPromptKind, const QString&, unsigned) {
        ++questions;
        return pbNo;
    });
    mWindow.EditorController()->CloseActiveEditorTab();
    ASSERT_EQ(questions, 1);
    EXPECT_EQ(Implementation(function), test.How == TLeaving::CloseDeleted ? QStringLiteral("nothing") : onDisk);
}

INSTANTIATE_TEST_SUITE_P(
    , ClosingNativeSourceWithoutSaving,
    ::testing::Values(TNativeSourceCase{"Header", "Inc/Foo.h", "Baz", 4, TLeaving::Close},
                      TNativeSourceCase{"Source", "Src/Foo.cpp", "Bar", 3, TLeaving::Close},
                      TNativeSourceCase{"SourceDeleted", "Src/Foo.cpp", "Bar", 3, TLeaving::CloseDeleted},
                      TNativeSourceCase{"SourceSavedAs", "Src/Foo.cpp", "Bar", 3, TLeaving::SaveAs}),
    [](const ::testing::TestParamInfo<TNativeSourceCase>& Info) { return std::string(Info.param.Name); });

} // namespace
