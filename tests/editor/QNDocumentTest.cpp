/*
 * Exercises TQNDocument through the manager, tab widget and project index of DocumentFixture:
 * captions and the modified mark, read-only refusal, quiet loading, clamping in GoToLocation,
 * file-name matching, byte-exact saving in the single-byte code page (including NUL bytes,
 * undefined bytes and each file's own line breaks), settings copied from the editor template, and
 * check results. Several tests answer save prompts through TQNScopedPromptHandler: one prompt asks
 * before writing text the code page cannot hold, another before overwriting a file whose bytes
 * changed on disk since the document last loaded or wrote it. The last two tests show the tab
 * widget and watch real painting: TRepaintRecorder collects the regions repainted while keys are
 * typed, and the gutter test checks the first paint of a long script in a large font.
 */
#include "DocumentFixture.h"
#include "QNUnansweredPrompts.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTest>

#include <algorithm>
#include <utility>

namespace {

using Document = DocumentFixture;

void SetModificationTime(const QString& Path, const QDateTime& Time)
{
    // The file is opened read-write because QFileDevice::setFileTime acts only on an open file; a
    // failing ASSERT here returns from this helper alone.
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(Time, QFileDevice::FileModificationTime));
}

TEST_F(Document, CaptionFollowsModifiedMarkAndSaveAs)
{
    TQNDocument* document = mManager.NewUntitled();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(mTabs.tabText(0), QStringLiteral("Untitled"));
    // The first untitled document carries the number 1 in its index name, while its tab shows only
    // "Untitled".
    EXPECT_EQ(document->IndexFileName(), QStringLiteral("__untitled_1.uc"));

    Type(document, QStringLiteral("x"));
    EXPECT_TRUE(document->Modified());
    EXPECT_EQ(mTabs.tabText(0), QStringLiteral("Untitled *"));
    EXPECT_FALSE(document->Save()) << "an untitled document has nowhere to go";

    const int changedBefore = mChangedEvents;
    // SaveAs into a missing folder fails, as FailedSaveKeepsFileAndModifiedMark shows, so the
    // Classes folder is made first.
    ASSERT_TRUE(QDir(mDir.path()).mkdir(QStringLiteral("Classes")));
    ASSERT_TRUE(document->SaveAs(mDir.filePath(QStringLiteral("Classes/Bar.uc"))));
    EXPECT_EQ(mTabs.tabText(0), QStringLiteral("Bar.uc"));
    EXPECT_EQ(mTabs.tabToolTip(0), QStringLiteral("Bar.uc"));
    EXPECT_FALSE(document->Modified());
    // Save As reports exactly one change event, and the new file holds only the typed "x".
    EXPECT_EQ(mChangedEvents - changedBefore, 1);
    EXPECT_EQ(ReadBytes(mDir.filePath(QStringLiteral("Classes/Bar.uc"))), QByteArray("x"));
}

TEST_F(Document, ReadOnlyWinsOverModifiedInCaption)
{
    TQNDocument* document =
        mManager.OpenFileAt(QNKeyPath(WriteScript(QStringLiteral("Native.uc"))), {.bReadOnly = true});
    ASSERT_NE(document, nullptr);
    // Even when marked modified, a read-only document shows " [read-only]" rather than " *", and
    // both Save and SaveAs refuse to write.
    document->SetModified(true);
    EXPECT_EQ(document->Caption(), QStringLiteral("Native.uc [read-only]"));
    EXPECT_TRUE(document->Editor()->ReadOnly());
    EXPECT_FALSE(document->Save());
    EXPECT_FALSE(document->SaveAs(mDir.filePath(QStringLiteral("Other.uc"))));
}

TEST_F(Document, LoadingFiresNoChangeOrCaretEvent)
{
    mManager.NewUntitled();
    ProcessEvents();
    // The counters are reset after the untitled document's own events are processed, so only the
    // opening of Quiet.uc is counted.
    mChangedEvents = mCaretEvents = 0;
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(WriteScript(QStringLiteral("Quiet.uc"))));
    ASSERT_NE(document, nullptr);
    ProcessEvents();
    EXPECT_EQ(mChangedEvents, 0);
    EXPECT_EQ(mCaretEvents, 0);
    EXPECT_FALSE(document->Modified());
    EXPECT_FALSE(document->Editor()->isUndoAvailable());

    // Moving the caret to another line afterwards is reported.
    document->GoToLocation(5, 1, -1);
    ProcessEvents();
    EXPECT_GT(mCaretEvents, 0);
}

TEST_F(Document, GoToLocationClampsAndKeepsContextAbove)
{
    TQNDocument* empty = mManager.NewUntitled();
    empty->GoToLocation(0, 0, 0);
    EXPECT_EQ(empty->Editor()->CaretXY(), (TQNBufferCoord{1, 1}));
    EXPECT_EQ(empty->Editor()->TopLine(), 1);

    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(WriteScript(QStringLiteral("Long.uc"), 100)));
    ASSERT_NE(document, nullptr);
    mTabs.show();
    struct Case {
        int Line, Column, TopLine;
        TQNBufferCoord Caret;
        int ExpectedTop;
    };
    const Case cases[] = {
        {3, 1, -1, {1, 3}, 1},
        {40, 2, -1, {2, 40}, 35},
        {40, 1, 12, {1, 40}, 12},
        {500, 1, -1, {1, 101}, 96}, // the text ends in a line break: line 101 is its last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.Line << " top " << c.TopLine);
        document->GoToLocation(c.Line, c.Column, c.TopLine);
        EXPECT_EQ(document->Editor()->CaretXY(), c.Caret);
        EXPECT_FALSE(document->Editor()->SelAvail());
        EXPECT_EQ(document->Editor()->TopLine(), c.ExpectedTop);
    }
    mTabs.hide();
}

TEST_F(Document, SameFileIgnoresCaseAndRelativeForms)
{
    const QString path = WriteScript(QStringLiteral("Classes/Bar.uc"));
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(path));
    ASSERT_NE(document, nullptr);
    const QString previous = QDir::currentPath();
    // Relative names resolve against the current directory, which points at the file's folder here
    // and is restored before the check with the upper-case absolute path.
    QDir::setCurrent(QFileInfo(path).absolutePath());
    EXPECT_TRUE(document->SameFile(QNKeyPath(QStringLiteral("bar.UC"))));
    EXPECT_TRUE(document->SameFile(QNKeyPath(QStringLiteral("./BAR.uc"))));
    EXPECT_FALSE(document->SameFile(QNKeyPath(QStringLiteral("baz.uc"))));
    QDir::setCurrent(previous);
    EXPECT_TRUE(document->SameFile(QNKeyPath(path.toUpper())));

    TQNDocument* untitled = mManager.NewUntitled();
    // An untitled document matches its own index name but never an empty path.
    EXPECT_TRUE(untitled->SameFile(QNKeyPath(untitled->IndexFileName())));
    EXPECT_FALSE(untitled->SameFile(QNKeyPath(QString())));
}

TEST_F(Document, SaveRoundTripsWindows1252AndCrLfByteForByte)
{
    // é, the euro sign, a byte the code page leaves undefined, CR LF line ends, no final break.
    const QByteArray original("class Caf\xE9 extends Actor;\r\n// costs 5\x80 \x81\r\n\r\nvar int X;");
    const QString path = WriteFile(QStringLiteral("Cafe.uc"), original);
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(path));
    ASSERT_NE(document, nullptr);
    // Byte 0xE9 reads as é, so the file was decoded in the single-byte code page.
    EXPECT_EQ(document->Editor()->LineText(1), QStringLiteral("class Caf\u00E9 extends Actor;"));

    document->SetModified(true);
    // Saving the unchanged text writes the same bytes back, including the undefined 0x81 and the
    // missing final line break.
    ASSERT_TRUE(document->Save());
    EXPECT_EQ(ReadBytes(path), original);

    // A line break typed in a CR LF file is a CR LF as well.
    document->Editor()->SetCaretXY({1, 4});
    document->Editor()->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    ASSERT_TRUE(document->Save());
    EXPECT_EQ(ReadBytes(path), QByteArray("class Caf\xE9 extends Actor;\r\n// costs 5\x80 \x81\r\n\r\n\r\nvar int X;"));
    EXPECT_FALSE(document->Modified());
    // Cafe.uc is the only file in the folder at this point, so any leftover temporary file would
    // raise the count.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left behind";

    // A file with LF line ends keeps them.
    const QString unix = WriteFile(QStringLiteral("Unix.uc"), "a\nb\n");
    TQNDocument* lf = mManager.OpenFileAt(QNKeyPath(unix), {.Line = 2});
    ASSERT_NE(lf, nullptr);
    lf->Editor()->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    ASSERT_TRUE(lf->Save());
    EXPECT_EQ(ReadBytes(unix), QByteArray("a\n\nb\n"));
}

TEST_F(Document, NulBytesAreLoadedAndSavedByteForByte)
{
    // The editor control once took the text as a C string: everything after the NUL was lost.
    const char raw[] = "class A;\r\n// x \0 y\r\nfunction F(){}\r\n";
    // sizeof counts the literal's terminating NUL, so one byte is dropped, which keeps only the
    // NUL inside the second line.
    const QByteArray original(raw, sizeof(raw) - 1);
    ASSERT_EQ(original.count('\0'), 1);
    const QString path = WriteFile(QStringLiteral("A.uc"), original);
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(path));
    ASSERT_NE(document, nullptr);
    TQNCodeEditor* edit = document->Editor();
    // There are four lines because the text ends in CR LF, which leaves an empty last line.
    EXPECT_EQ(edit->LineCount(), 4);
    EXPECT_EQ(edit->LineText(2), QStringLiteral("// x ") + QChar(0) + QStringLiteral(" y"));
    EXPECT_EQ(edit->LineText(3), QStringLiteral("function F(){}"));
    // Every byte here is ASCII or NUL, so the text has one character per byte, and its size equals
    // the file's size only if nothing was cut off at the NUL.
    EXPECT_EQ(edit->Text().size(), original.size());
    // The index gets the whole text too.
    const TQNParsedFile* parsed = mIndex.GetParsedFile(path);
    ASSERT_NE(parsed, nullptr);
    // F is declared after the NUL, so finding it shows that the index parsed past that byte.
    EXPECT_TRUE(std::any_of(parsed->Symbols.begin(), parsed->Symbols.end(),
                            [](const auto& Symbol) { return Symbol->Name == QStringLiteral("F"); }));

    document->SetModified(true);
    ASSERT_TRUE(document->Save());
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(Document, TheDocumentsOwnTabWidthWinsOverTheTemplates)
{
    // The template's tab width of 8 is not taken: the document uses 4 and no word wrap, while
    // whitespace visibility is copied from the template.
    mTemplate.setTabWidth(8);
    mTemplate.setWhitespaceVisibility(QsciScintilla::WsVisible);
    TQNDocument* document = mManager.NewUntitled();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Editor()->tabWidth(), 4);
    EXPECT_FALSE(document->Editor()->WordWrap());
    EXPECT_EQ(document->Editor()->whitespaceVisibility(), QsciScintilla::WsVisible) << "the rest of the look is copied";
}

TEST_F(Document, TextOutsideTheCodePageIsWrittenOnlyWithConsent)
{
    const QString path = WriteFile(QStringLiteral("Arrow.uc"), "class Arrow;\r\n");
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(path));
    ASSERT_NE(document, nullptr);
    // The arrow has no byte in the code page, so saving it needs the user's consent.
    Type(document, QStringLiteral("// \u2192 "));

    int prompts = 0;
    TQNPromptButton answer = pbNo;
    TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned Buttons) {
        ++prompts;
        EXPECT_TRUE(Text.contains(QStringLiteral("Windows-1252")));
        EXPECT_EQ(Buttons, unsigned(pbYes | pbNo));
        return answer;
    });
    // Declined: Save fails, the file keeps its bytes and the document stays modified.
    EXPECT_FALSE(document->Save());
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(ReadBytes(path), QByteArray("class Arrow;\r\n")) << "declined: the file is untouched";
    EXPECT_TRUE(document->Modified());

    answer = pbYes;
    EXPECT_TRUE(document->Save());
    EXPECT_EQ(prompts, 2);
    // With consent, the arrow is written as '?' and the typed text comes before the original line.
    EXPECT_EQ(ReadBytes(path), QByteArray("// ? class Arrow;\r\n"));
    EXPECT_FALSE(document->Modified());
}

TEST_F(Document, FailedSaveKeepsFileAndModifiedMark)
{
    const QString path = WriteScript(QStringLiteral("Gone.uc"));
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(path));
    ASSERT_NE(document, nullptr);
    Type(document, QStringLiteral("// edit\r\n"));
    // A folder now stands where the file was: nothing can be renamed over it.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    QString error;
    // Save fills the error text when it fails, and the caption keeps its " *".
    EXPECT_FALSE(document->Save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(document->Modified());
    EXPECT_EQ(mTabs.tabText(mTabs.indexOf(document->TabSheet())), QStringLiteral("Gone.uc *"));

    // A failed Save As keeps the old names.
    EXPECT_FALSE(document->SaveAs(mDir.filePath(QStringLiteral("missing-folder/New.uc")), &error));
    EXPECT_EQ(document->FileName(), path);
}

// Another program's change to an open file (sed, git checkout) is overwritten only after Yes,
// whichever part of the file's stamp it moved.
TEST_F(Document, SaveAsksBeforeOverwritingAFileChangedOnDisk)
{
    const QByteArray original("class Medkit extends Actor;\r\n");
    // A fixed modification time is stamped before opening, so each case moves the stamp away from
    // a known value.
    const QDateTime loadedAt = QDateTime::fromSecsSinceEpoch(1704110400);
    struct Case {
        const char* Name;
        QByteArray OnDisk;
        int SecondsLater; // the time the other program leaves on the file
    };
    // The cases change the text and the time, only the time at the same size, and only the size at
    // the same time; each must trigger the prompt on its own.
    const Case cases[] = {
        {"new text and time", "class Other extends Actor;\r\n// by sed\r\n", 60},
        {"same size, later time", "class MedKot extends Actor;\r\n", 60},
        {"other size, same time", "class M extends Actor;\r\n", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = WriteFile(QStringLiteral("Case%1.uc").arg(++n), original);
        SetModificationTime(path, loadedAt);
        TQNDocument* document = mManager.OpenFileAt(QNKeyPath(path));
        ASSERT_NE(document, nullptr);
        Type(document, QStringLiteral("// mine\r\n"));
        // The other program's bytes go to the same file name in the fixture's folder, and its time
        // is set afterwards.
        WriteFile(QFileInfo(path).fileName(), c.OnDisk);
        SetModificationTime(path, loadedAt.addSecs(c.SecondsLater));

        QStringList prompts;
        TQNPromptButton answer = pbNo;
        TQNScopedPromptHandler handler([&](TQNPromptKind, const QString& Text, unsigned Buttons) {
            prompts << Text;
            EXPECT_EQ(Buttons, unsigned(pbYes | pbNo));
            return answer;
        });
        // error starts out non-empty, so the test can see that Save clears it on a decline.
        QString error = QStringLiteral("stale");
        EXPECT_FALSE(document->Save(&error));
        EXPECT_TRUE(error.isEmpty()) << "declined is no failure to report";
        // The prompt quotes the full path and offers only Yes and No.
        EXPECT_EQ(prompts, QStringList{QLatin1Char('"') + path +
                                       QStringLiteral("\" has changed on disk since it was opened or saved. "
                                                      "Overwrite it with the text in the editor?")});
        EXPECT_EQ(ReadBytes(path), c.OnDisk) << "No keeps the other program's text";
        EXPECT_TRUE(document->Modified());

        answer = pbYes;
        EXPECT_TRUE(document->Save());
        EXPECT_EQ(prompts.size(), 2);
        // Yes replaces the other program's text with the document's text.
        EXPECT_EQ(ReadBytes(path), "// mine\r\n" + original);
        EXPECT_FALSE(document->Modified());

        // After the document's own write, the next save asks nothing, so the document checks
        // against the bytes it wrote itself.
        Type(document, QStringLiteral("// again\r\n"));
        EXPECT_TRUE(document->Save());
        EXPECT_EQ(prompts.size(), 2) << "what the document wrote itself is no change behind it";
    }
}

// A stamp that moved over the bytes the document loaded or wrote (touch, a tool rewriting the
// file unchanged) is no change: only other bytes ask.
TEST_F(Document, SaveAsksOnlyWhenTheBytesOnDiskChanged)
{
    const QByteArray original("class Lamp extends Actor;\r\n");
    const QDateTime loadedAt = QDateTime::fromSecsSinceEpoch(1704110400);
    struct Case {
        const char* Name;
        bool bAfterSave; // the document wrote the file before the other program came
        bool bSameBytes; // the other program leaves the bytes the document knows
        bool bRewrite;   // ... through a new file (a tool writing it anew), else a touch
    };
    const Case cases[] = {
        {"touch after loading", false, true, false},
        {"same bytes rewritten after loading", false, true, true},
        {"real change after loading", false, false, true},
        {"touch after saving", true, true, false},
        {"same bytes rewritten after saving", true, true, true},
        {"real change after saving", true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = WriteFile(QStringLiteral("Touched%1.uc").arg(++n), original);
        SetModificationTime(path, loadedAt);
        TQNDocument* document = mManager.OpenFileAt(QNKeyPath(path));
        ASSERT_NE(document, nullptr);
        // known follows the bytes the document last loaded or wrote.
        QByteArray known = original;
        if (c.bAfterSave) {
            Type(document, QStringLiteral("// saved\r\n"));
            ASSERT_TRUE(document->Save());
            known = ReadBytes(path);
            // The stamp goes back to the loading time after saving, so the later move of 90
            // seconds is a real change of stamp in both branches.
            SetModificationTime(path, loadedAt);
        }
        const QByteArray other = c.bSameBytes ? known : known + "// by sed\r\n";
        // A rewrite removes the file and writes it anew; otherwise only the time moves, as a touch
        // would.
        if (c.bRewrite) {
            ASSERT_TRUE(QFile::remove(path));
            WriteFile(QFileInfo(path).fileName(), other);
        }
        SetModificationTime(path, loadedAt.addSecs(90));
        Type(document, QStringLiteral("// mine\r\n"));

        int prompts = 0;
        TQNScopedPromptHandler handler([&](TQNPromptKind, const QString&, unsigned) {
            ++prompts;
            return pbNo;
        });
        // Same bytes: Save writes without a prompt. Other bytes: one prompt, answered No, so Save
        // fails and the other program's text stays on disk.
        EXPECT_EQ(document->Save(), c.bSameBytes);
        EXPECT_EQ(prompts, c.bSameBytes ? 0 : 1);
        EXPECT_EQ(ReadBytes(path), c.bSameBytes ? "// mine\r\n" + known : other);
        if (!c.bSameBytes)
            continue;
        // The new stamp was taken: the next save asks nothing either.
        Type(document, QStringLiteral("// more\r\n"));
        EXPECT_TRUE(document->Save());
        EXPECT_EQ(prompts, 0);
    }
}

// Nothing to ask about: the file is as the document left it, or it has gone.
TEST_F(Document, SaveWritesWithoutAskingWhenNoOtherProgramChangedTheFile)
{
    const QString path = WriteScript(QStringLiteral("Kept.uc"), 2);
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(path));
    ASSERT_NE(document, nullptr);
    Type(document, QStringLiteral("// 1\r\n"));
    EXPECT_TRUE(document->Save()) << "unchanged since it was opened";
    Type(document, QStringLiteral("// 2\r\n"));
    EXPECT_TRUE(document->Save()) << "unchanged since it was saved";
    // A file removed from disk is written again without any prompt.
    ASSERT_TRUE(QFile::remove(path));
    Type(document, QStringLiteral("// 3\r\n"));
    EXPECT_TRUE(document->Save()) << "a file gone from disk is written again";
    // Each typed line ends up ahead of the lines typed before it.
    EXPECT_EQ(ReadBytes(path), QByteArray("// 3\r\n// 2\r\n// 1\r\nclass Kept extends Actor;\r\n// line 2\r\n"));

    TQNDocument* untitled = mManager.NewUntitled();
    ASSERT_NE(untitled, nullptr);
    Type(untitled, QStringLiteral("class Fresh;\r\n"));
    const QString fresh = mDir.filePath(QStringLiteral("Fresh.uc"));
    ASSERT_TRUE(untitled->SaveAs(fresh));
    Type(untitled, QStringLiteral("// more\r\n"));
    EXPECT_TRUE(untitled->Save()) << "unchanged since Save As wrote it";
    EXPECT_EQ(ReadBytes(fresh), QByteArray("// more\r\nclass Fresh;\r\n"));
}

TEST_F(Document, CheckResultsLastUntilTheDocumentIsReloadedOrEmptied)
{
    TQNDocument* document = mManager.NewUntitled();
    auto findings = std::make_unique<TQNScriptDiagnosticList>();
    findings->push_back(
        std::make_unique<TQNScriptDiagnostic>(usdError, QStringLiteral("A.uc"), 1, 1, QStringLiteral("Unknown type")));
    // Setting results shows them; hiding them keeps the list and its one finding.
    document->SetCheckResults(std::move(findings));
    ASSERT_NE(document->Diagnostics(), nullptr);
    EXPECT_TRUE(document->CheckResultsVisible());
    document->HideCheckResults();
    EXPECT_EQ(document->Diagnostics()->size(), 1u);

    // Even a null list makes the results visible again; loading a file afterwards drops the list
    // and hides it.
    document->SetCheckResults(nullptr);
    EXPECT_TRUE(document->CheckResultsVisible());
    document->SetCheckResults(std::make_unique<TQNScriptDiagnosticList>());
    ASSERT_TRUE(document->LoadFromFile(QNKeyPath(WriteScript(QStringLiteral("Checked.uc"))), false));
    EXPECT_EQ(document->Diagnostics(), nullptr);
    EXPECT_FALSE(document->CheckResultsVisible());

    document->SetCheckResults(std::make_unique<TQNScriptDiagnosticList>());
    // ClearUntitled drops the list as well.
    document->ClearUntitled();
    EXPECT_EQ(document->Diagnostics(), nullptr);
}

// Collects what the editor's view is asked to repaint.
class TRepaintRecorder : public QObject {
public:
    // The filter is installed on the given view and removed in the destructor, so the view must
    // outlive the recorder.
    explicit TRepaintRecorder(QWidget* View) : mView(View) { View->installEventFilter(this); }
    ~TRepaintRecorder() override { mView->removeEventFilter(this); }
    // Returns the region gathered since the last call and starts the next one empty.
    QRegion Take() { return std::exchange(mPainted, QRegion()); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == mView && Event->type() == QEvent::Paint)
            mPainted += static_cast<QPaintEvent*>(Event)->region();
        // Returning false lets every paint event reach the view; the recorder only watches.
        return false;
    }

private:
    QWidget* mView;
    QRegion mPainted;
};

TEST_F(Document, AKeystrokeRepaintsTheRowItChangesOnly)
{
    // A script opened as the user opens one (highlighter, folding, sparse line numbers, bracket
    // pair and word marks), typed into inside a call inside a function body in mid-screen.
    QByteArray bytes = "class Typed extends Actor;\r\n\r\nfunction Tick(float DeltaTime)\r\n{\r\n";
    for (int line = 5; line < 200; ++line)
        bytes += "    Log(\"count\" $ Count " + QByteArray::number(line) + ");\r\n";
    bytes += "}\r\n";
    TQNDocument* document =
        mManager.OpenFileAt(QNKeyPath(WriteFile(QStringLiteral("Typed.uc"), bytes)), {.Line = 100, .Column = 28});
    ASSERT_NE(document, nullptr);
    TQNCodeEditor* edit = document->Editor();
    mTabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mTabs));
    edit->setFocus();
    ProcessEvents();
    const int lineHeight = edit->LineHeight();
    // More than ten rows are visible, so a repaint of the whole view would exceed the limit of two
    // rows checked below.
    ASSERT_GT(edit->viewport()->height(), 10 * lineHeight) << "the view shows many rows";
    TRepaintRecorder recorder(edit->viewport());
    // Paints from showing and focusing the view are discarded before the first key.
    recorder.Take();

    // x is typed and erased, then y is typed, and the repaint of each key is checked on its own.
    const std::pair<int, QString> keys[] = {
        {Qt::Key_X, QStringLiteral("x")}, {Qt::Key_Backspace, QString()}, {Qt::Key_Y, QStringLiteral("y")}};
    for (const auto& [key, text] : keys) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &release);
        ProcessEvents();
        const QRect painted = recorder.Take().boundingRect();
        EXPECT_FALSE(painted.isEmpty()) << "key " << key << ": the typed row is repainted";
        // The bounding rect of all paints from one key must be at most two rows high.
        EXPECT_LE(painted.height(), 2 * lineHeight)
            << "key " << key << ": painted " << painted.y() << "+" << painted.height() << " of a "
            << edit->viewport()->height() << " pixel view";
    }
    EXPECT_EQ(edit->LineText(100), QStringLiteral("    Log(\"count\" $ Count 100y);"));
}

// A script of six-digit line numbers opened with a larger editor font, whose
// gutter is wider than the new editor before the tab's layout sizes it. The first paint shows
// line 1 from its first character, right of the gutter.
TEST_F(Document, ALongScriptInALargeFontStartsRightOfTheGutterInTheFirstPaint)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"), 12);
    // When the named family is missing, the system's fixed font at 14 points is used instead.
    if (!QFontDatabase::hasFamily(font.family())) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(14);
    }
    mTemplate.SetEditorFont(font);
    mTemplate.SetGutterShowLineNumbers(true);
    // 150000 lines give six-digit line numbers, which widen the line-number margin.
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(WriteScript(QStringLiteral("Long.uc"), 150000)));
    ASSERT_NE(document, nullptr);
    TQNCodeEditor* edit = document->Editor();
    auto marginsWidth = [edit] {
        int width = 0;
        // The widths of Scintilla margins 0 to 4 are added up.
        for (unsigned long margin = 0; margin < 5; ++margin)
            width += static_cast<int>(edit->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, margin));
        return width;
    };
    // This check runs before the tab is shown and laid out.
    ASSERT_GT(marginsWidth(), edit->viewport()->width()) << "the gutter is wider than the unsized editor";

    mTabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mTabs));
    ProcessEvents();
    EXPECT_EQ(edit->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
    EXPECT_EQ(edit->RowColumnToPixels({1, 1}).x(),
              marginsWidth() + edit->SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT));
}

} // namespace
