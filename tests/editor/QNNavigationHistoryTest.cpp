/*
 * Drives a document manager through jumps, back and forward steps and edits, and checks its
 * navigation history: the file:line entries, which entry is current, the events it fires, the
 * captions it builds, and how entries shift while their file is open and edited. SetUp writes four
 * scripts, A.uc to D.uc, and opens A, so the fixture's manager starts with A active and an empty
 * history. Run turns a compact step string into manager calls, and History prints the list back in
 * the same notation, so each case states its steps and expected history as short strings.
 * Table-driven tests build a fresh manager per case against the fixture's shared template,
 * highlighter and index, so no case sees another case's history.
 */
#include "DocumentFixture.h"
#include "QNFilePath.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace {

class NavigationHistory : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        for (const char* name : {"A.uc", "B.uc", "C.uc", "D.uc"})
            mFiles[QString::fromLatin1(name).left(1)] = WriteScript(QString::fromLatin1(name), 60);
        // The file is opened without history options, so nothing is recorded yet; the first
        // recorded jump then adds A:1 as its departure.
        mManager.OpenFileAt(QNKeyPath(mFiles[QStringLiteral("A")]));
    }

    // Steps, separated by spaces: "B:10" jumps to line 10 of B.uc, "<" goes back, ">" forward,
    // "@7" moves the caret to line 7 of the active document with history.
    void Run(const QString& Steps) { Run(mManager, Steps); }
    // Each step is read by its first character: "<" and ">" navigate back and forward, and "@n"
    // moves in the active document at column 1. Anything else picks the file by its first letter
    // and reads the line from index 2, past the colon.
    void Run(TQNDocumentManager& Manager, const QString& Steps)
    {
        for (const QString& step : Steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QStringLiteral("<"))
                Manager.NavigateBack();
            else if (step == QStringLiteral(">"))
                Manager.NavigateForward();
            else if (step.startsWith(QLatin1Char('@')))
                Manager.GoToActiveLocationWithHistory(step.mid(1).toInt(), 1);
            else
                Manager.OpenFileAt(QNKeyPath(mFiles[step.left(1)]),
                                   {.Line = step.mid(2).toInt(), .bRecordHistory = true});
        }
    }
    // The history as "A:1 [B:10] C:3", the current entry in brackets.
    QString History() const { return History(mManager); }
    // Only the base name is printed, so an entry of Other/B.uc shows as B, just like B.uc. The
    // bracketed entry is the one at NavigationHistoryIndex, and an empty history gives an empty
    // string.
    static QString History(const TQNDocumentManager& Manager)
    {
        QStringList entries;
        for (int i = 0; i < Manager.NavigationHistoryCount(); ++i) {
            const TQNNavigationLocation* location = Manager.NavigationHistoryAt(i);
            QString entry =
                QFileInfo(location->FileName).baseName() + QLatin1Char(':') + QString::number(location->Line);
            entries << (i == Manager.NavigationHistoryIndex() ? QLatin1Char('[') + entry + QLatin1Char(']') : entry);
        }
        return entries.join(QLatin1Char(' '));
    }

    QHash<QString, QString> mFiles;
};

TEST_F(NavigationHistory, Rules)
{
    struct Case {
        const char* Name;
        const char* Steps;
        const char* History;
        const char* Active; // file:line of the active caret afterwards
    };
    // Trace of "B:10 C:20 < B:30": going back makes B:10 current, and the jump from there drops
    // C:20. Its departure B:10 equals the current entry, so only B:30 is appended.
    const Case cases[] = {
        {"a jump records departure and arrival", "B:10", "A:1 [B:10]", "B:10"},
        {"a chain of jumps", "B:10 C:20", "A:1 B:10 [C:20]", "C:20"},
        {"back and forward move through the entries", "B:10 C:20 < <", "[A:1] B:10 C:20", "A:1"},
        {"forward after back", "B:10 C:20 < < >", "A:1 [B:10] C:20", "B:10"},
        {"a new jump drops the forward part", "B:10 C:20 < < D:5", "A:1 [D:5]", "D:5"},
        {"back at the oldest entry does nothing", "B:10 < <", "[A:1] B:10", "A:1"},
        {"forward at the newest entry does nothing", "B:10 >", "A:1 [B:10]", "B:10"},
        {"a departure equal to the current entry is not added again", "B:10 C:20 < B:30", "A:1 B:10 [B:30]", "B:30"},
        {"a jump to the same point adds nothing", "B:10 B:10", "A:1 [B:10]", "B:10"},
        {"moves inside the active document", "@30 @50", "A:1 A:30 [A:50]", "A:50"},
        {"a line beyond the end is recorded where the caret landed", "B:500", "A:1 [B:61]", "B:61"},
    };
    // Each case gets its own tab widget and manager and opens A as SetUp does, so every case
    // starts from the same empty history.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTabWidget tabs;
        TQNDocumentManager manager;
        manager.Attach(&tabs, &mTemplate, &mHighlighter, &mIndex);
        manager.OpenFileAt(QNKeyPath(mFiles[QStringLiteral("A")]));

        Run(manager, QString::fromLatin1(c.Steps));
        EXPECT_EQ(History(manager), QString::fromLatin1(c.History));
        const QString active = QFileInfo(manager.ActiveDocument()->FileName()).baseName() + QLatin1Char(':') +
                               QString::number(manager.ActiveEditor()->CaretXY().Line);
        EXPECT_EQ(active, QString::fromLatin1(c.Active));
    }
}

TEST_F(NavigationHistory, EventsFireOnAddAndOnEveryValidNavigation)
{
    // The first recorded jump fires twice, once for the departure A:1 and once for the arrival
    // B:10.
    Run(QStringLiteral("B:10"));
    EXPECT_EQ(mHistoryEvents, 2);
    Run(QStringLiteral("B:10"));
    EXPECT_EQ(mHistoryEvents, 2) << "an equal point fires nothing";
    // Index 0 holds A:1, a valid target, so exactly one more event fires.
    mManager.NavigateToHistoryIndex(0);
    EXPECT_EQ(mHistoryEvents, 3);
    // Indexes 7 and -1 are outside the two entries: they fire nothing and leave entry 0 current,
    // which the Can checks below confirm.
    mManager.NavigateToHistoryIndex(7);
    mManager.NavigateToHistoryIndex(-1);
    EXPECT_EQ(mHistoryEvents, 3);
    EXPECT_TRUE(mManager.CanNavigateForward());
    EXPECT_FALSE(mManager.CanNavigateBack());
}

TEST_F(NavigationHistory, UntitledDocumentsAreNeverRecorded)
{
    TQNDocument* untitled = mManager.NewUntitled();
    Type(untitled, QStringLiteral("class Draft extends Actor;\r\nfunction F();\r\n"));
    // With the untitled document active, the jump to B:10 records nothing at all, not even the
    // arrival in B.
    Run(QStringLiteral("B:10"));
    EXPECT_EQ(mManager.NavigationHistoryCount(), 0);

    // A jump into an untitled document's own symbol finds it by its index name.
    mManager.OpenFileAt(QNKeyPath(untitled->IndexFileName()));
    EXPECT_EQ(mManager.OpenFileAt(QNKeyPath(untitled->IndexFileName()), {.Line = 2, .bRecordHistory = true}), untitled);
    EXPECT_EQ(untitled->Editor()->CaretXY().Line, 2);
    EXPECT_EQ(mManager.NavigationHistoryCount(), 0);
}

TEST_F(NavigationHistory, KeepsTheNewestTwoHundredPoints)
{
    // From A:1, "@1" targets the current point and adds nothing. "@2" adds A:1 and A:2, and each
    // later move adds one entry, giving A:1 to A:60.
    for (int line = 1; line <= 60; ++line)
        Run(QStringLiteral("@%1").arg(line));
    for (int line = 1; line <= 60; ++line)
        Run(QStringLiteral("B:%1 C:%1 D:%1").arg(line));
    EXPECT_EQ(mManager.NavigationHistoryCount(), TQNDocumentManager::MaxNavigationHistory);
    EXPECT_EQ(mManager.NavigationHistoryIndex(), TQNDocumentManager::MaxNavigationHistory - 1);
    EXPECT_EQ(mManager.NavigationHistoryCaption(199).left(5), QStringLiteral("D.uc:"));
    // 60 + 180 points were added; the oldest 40 are gone.
    EXPECT_EQ(mManager.NavigationHistoryAt(0)->Line, 41);
}

TEST_F(NavigationHistory, CaptionsShowFileLineAndTrimmedText)
{
    // The 200-character line exceeds the caption limit and is clipped, while the 96-character line
    // is exactly at it and stays whole.
    const QString longLine = QString(200, QLatin1Char('x'));
    const QString exact = QString(96, QLatin1Char('y'));
    const QString path = WriteFile(QStringLiteral("Text.uc"),
                                   ("   var int Speed;   \r\n" + longLine + "\r\n" + exact + "\r\n").toLatin1());
    Run(QStringLiteral(""));
    mManager.OpenFileAt(QNKeyPath(path), {.bRecordHistory = true});
    mManager.GoToActiveLocationWithHistory(2, 1);
    mManager.GoToActiveLocationWithHistory(3, 1);
    ASSERT_EQ(mManager.NavigationHistoryCount(), 4);
    // The line text is trimmed at both ends, then prefixed with the file name and line number.
    EXPECT_EQ(mManager.NavigationHistoryCaption(1), QStringLiteral("Text.uc:1 - var int Speed;"));
    // The Caption field holds only the line text, without file or line; 93 x's plus "..." make its
    // 96 characters.
    const QString clipped = mManager.NavigationHistoryAt(2)->Caption;
    EXPECT_EQ(clipped.size(), 96);
    EXPECT_TRUE(clipped.endsWith(QStringLiteral("xxx...")));
    EXPECT_EQ(mManager.NavigationHistoryAt(3)->Caption, exact);
    EXPECT_EQ(mManager.NavigationHistoryCaption(0), QStringLiteral("A.uc:1 - class A extends Actor;"));
    // Indexes past either end give an empty caption rather than failing.
    EXPECT_EQ(mManager.NavigationHistoryCaption(4), QString());
    EXPECT_EQ(mManager.NavigationHistoryCaption(-1), QString());
}

TEST_F(NavigationHistory, AnEntryThatCannotBeOpenedKeepsTheIndex)
{
    Run(QStringLiteral("B:10 C:20"));
    // B.uc is closed and then its file is deleted, so the back step cannot open it from an editor
    // or from disk.
    mManager.CloseDocument(mManager.FindDocument(QNKeyPath(mFiles[QStringLiteral("B")])));
    ASSERT_TRUE(QFile::remove(mFiles[QStringLiteral("B")]));
    const int events = mHistoryEvents;
    // The failed step leaves C:20 current and keeps the B:10 entry, yet still fires one history
    // event.
    mManager.NavigateBack();
    EXPECT_EQ(History(), QStringLiteral("A:1 B:10 [C:20]"));
    EXPECT_EQ(mHistoryEvents, events + 1);
}

TEST_F(NavigationHistory, ReadOnlyJumpsIntoAModifiedDocumentKeepTheEdits)
{
    const QString native = WriteFile(QStringLiteral("Native.uc"), "// native\r\nclass Native;\r\n");
    Run(QStringLiteral("B:10"));
    // This entry is recorded read-only, at a point when Native.uc is not open writable.
    mManager.OpenFileAt(QNKeyPath(native),
                        {.Line = 2, .bReadOnly = true, .bRecordHistory = true}); // recorded read-only
    Run(QStringLiteral("C:5"));
    // The file is later opened writable and edited.
    mManager.CloseDocument(mManager.FindDocument(QNKeyPath(native)));
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(native));
    Type(document, QStringLiteral("// unsaved\r\n"));
    ASSERT_TRUE(document->Modified());

    mManager.NavigateBack(); // to the read-only entry
    // Going back reuses the open modified document instead of reopening the file read-only, so the
    // typed line and its writability survive.
    EXPECT_EQ(mManager.ActiveDocument(), document);
    EXPECT_TRUE(document->Modified());
    EXPECT_FALSE(document->ReadOnlyDocument());
    EXPECT_EQ(document->Editor()->LineText(1), QStringLiteral("// unsaved"));

    // A read-only jump (Ctrl+click into a native source) activates it as it is as well.
    mManager.OpenFileAt(QNKeyPath(native), {.Line = 3, .bReadOnly = true, .bRecordHistory = true});
    EXPECT_TRUE(document->Modified());
    EXPECT_FALSE(document->Editor()->ReadOnly());
    EXPECT_TRUE(document->Save());
    // The saved bytes start with the typed line, which shows that both read-only jumps showed the
    // edited buffer.
    EXPECT_EQ(ReadBytes(native), QByteArray("// unsaved\r\n// native\r\nclass Native;\r\n"));
}

// While a document is open, the entries in its file follow its edits as its caret would, so an
// entry keeps pointing at the text its caption shows; entries of other files stay as recorded.
TEST_F(NavigationHistory, EntriesFollowTheEditsOfTheirOpenDocument)
{
    using TEdit = std::function<void(TQNCodeEditor&)>;
    // Takes line before column so the cases read naturally, but TQNBufferCoord is built column
    // first, hence {FromChar, FromLine}.
    const auto replace = [](int FromLine, int FromChar, int ToLine, int ToChar, const char* Text) {
        return [=](TQNCodeEditor& E) {
            E.ReplaceRange({FromChar, FromLine}, {ToChar, ToLine}, QString::fromLatin1(Text));
        };
    };
    struct Case {
        const char* Name;
        std::vector<TEdit> Edits; // on B.uc, "// line n" on its line n
        const char* History;      // afterwards; C.uc is open and not edited
        const char* Back;         // text of the line Back lands on from the current entry
    };
    const Case cases[] = {
        {"three lines inserted above", {replace(5, 1, 5, 1, "a\r\nb\r\nc\r\n")}, "B:1 B:23 [B:43] C:30", "// line 20"},
        {"three lines deleted above", {replace(5, 1, 8, 1, "")}, "B:1 B:17 [B:37] C:30", "// line 20"},
        {"a line break at the start of the entry's line",
         {replace(20, 1, 20, 1, "\r\n")},
         "B:1 B:21 [B:41] C:30",
         "// line 20"},
        {"a line break in the entry's line", {replace(20, 3, 20, 3, "\r\n")}, "B:1 B:20 [B:41] C:30", "//"},
        {"the entry's own line deleted", {replace(20, 1, 21, 1, "")}, "B:1 B:20 [B:39] C:30", "// line 21"},
        {"lines around the entry's deleted", {replace(19, 4, 22, 4, "")}, "B:1 B:19 [B:37] C:30", "// line 22"},
        {"an edit on the entry's line", {replace(20, 1, 20, 1, "x = 1; ")}, "B:1 B:20 [B:40] C:30", "x = 1; // line 20"},
        {"lines inserted below", {replace(50, 1, 50, 1, "a\r\nb\r\n")}, "B:1 B:20 [B:40] C:30", "// line 20"},
        {"undone", {replace(5, 1, 8, 1, ""), [](TQNCodeEditor& E) { E.undo(); }}, "B:1 B:20 [B:40] C:30", "// line 20"},
        {"undone and redone",
         {replace(5, 1, 5, 1, "a\r\n"), [](TQNCodeEditor& E) { E.undo(); }, [](TQNCodeEditor& E) { E.redo(); }},
         "B:1 B:21 [B:41] C:30",
         "// line 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTabWidget tabs;
        TQNDocumentManager manager;
        manager.Attach(&tabs, &mTemplate, &mHighlighter, &mIndex);
        manager.OpenFileAt(QNKeyPath(mFiles[QStringLiteral("B")]));
        Run(manager, QStringLiteral("@20 @40 C:30 <"));
        ASSERT_EQ(History(manager), QStringLiteral("B:1 B:20 [B:40] C:30"));
        TQNDocument* b = manager.ActiveDocument();
        for (const TEdit& edit : c.Edits)
            edit(*b->Editor());

        EXPECT_EQ(History(manager), QString::fromLatin1(c.History));
        // Back and Forward land where the entries point now, which their captions in the
        // drop-downs name, with the text they show.
        manager.NavigateBack();
        ASSERT_EQ(manager.ActiveDocument(), b);
        int line = b->Editor()->CaretXY().Line;
        EXPECT_EQ(manager.NavigationHistoryCaption(1), QStringLiteral("B.uc:%1 - // line 20").arg(line));
        EXPECT_EQ(b->Editor()->LineText(line), QString::fromLatin1(c.Back));
        manager.NavigateForward();
        line = b->Editor()->CaretXY().Line;
        EXPECT_EQ(manager.NavigationHistoryCaption(2), QStringLiteral("B.uc:%1 - // line 40").arg(line));
        EXPECT_EQ(b->Editor()->LineText(line), QStringLiteral("// line 40"));
        manager.NavigateForward();
        EXPECT_EQ(manager.ActiveEditor()->CaretXY().Line, 30);
    }
}

// Entries of files that are not open stay as recorded, also those of a file of the same name
// elsewhere; an entry that is moved keeps its column inside its line.
TEST_F(NavigationHistory, EntriesOfFilesNotOpenStayAsRecorded)
{
    // Other/B.uc shares the base name with B.uc, so History prints its entry as B; only FileName
    // tells the two apart.
    const QString other = WriteScript(QStringLiteral("Other/B.uc"), 60);
    Run(QStringLiteral("B:40"));
    mManager.OpenFileAt(QNKeyPath(other), {.Line = 30, .bRecordHistory = true});
    mManager.CloseDocument(mManager.ActiveDocument());
    mManager.CloseDocument(mManager.FindDocument(QNKeyPath(mFiles[QStringLiteral("A")])));
    TQNDocument* b = mManager.ActiveDocument();
    mManager.GoToActiveLocationWithHistory(20, 11); // the end of "// line 20"
    ASSERT_EQ(History(), QStringLiteral("A:1 B:40 B:30 B:40 [B:20]"));

    // Two lines at the top shift both B.uc entries, 40 to 42 and 20 to 22. The Other/B.uc entry
    // and A's entry do not move.
    b->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("a\r\nb\r\n"));
    // From the end of line 8 to the end of the entry's line 22: it lands on the shorter line 8.
    b->Editor()->ReplaceRange({10, 8}, {11, 22}, QString());
    EXPECT_EQ(History(), QStringLiteral("A:1 B:28 B:30 B:28 [B:8]"));
    EXPECT_EQ(mManager.NavigationHistoryAt(2)->FileName, QNExpandPath(other));
    EXPECT_EQ(mManager.NavigationHistoryAt(4)->Column, 10);
}

// Closed, a document's entries move no more; closed with unsaved edits, the entries that followed
// them point again where their text is in the file; a document opened again moves them again.
TEST_F(NavigationHistory, ClosingADocumentLeavesItsEntriesWhereTheFileHasTheirText)
{
    const QString b = mFiles[QStringLiteral("B")];
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(b));
    // B was opened without history, so the two moves give B:1 B:20 [B:40].
    Run(QStringLiteral("@20 @40"));
    const auto insertAtTop = [this, b](int Lines) {
        mManager.FindDocument(QNKeyPath(b))
            ->Editor()
            ->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("x\r\n").repeated(Lines));
    };

    insertAtTop(3);
    EXPECT_EQ(History(), QStringLiteral("B:4 B:23 [B:43]"));
    mManager.CloseDocument(document);
    EXPECT_EQ(History(), QStringLiteral("B:1 B:20 [B:40]")) << "closed without saving";

    document = mManager.OpenFileAt(QNKeyPath(b));
    insertAtTop(3);
    ASSERT_TRUE(document->Save());
    insertAtTop(2);
    EXPECT_EQ(History(), QStringLiteral("B:6 B:25 [B:45]"));
    mManager.CloseDocument(document);
    EXPECT_EQ(History(), QStringLiteral("B:4 B:23 [B:43]")) << "where the saved file has their text";

    mManager.NavigateBack();
    EXPECT_EQ(mManager.ActiveEditor()->LineText(23), QStringLiteral("// line 20"));
    // The reopened document moves the entries again; the middle entry is now current.
    insertAtTop(1);
    EXPECT_EQ(History(), QStringLiteral("B:5 [B:24] B:44")) << "opened again";
    ASSERT_TRUE(mManager.FindDocument(QNKeyPath(b))->Save());
    mManager.CloseDocument(mManager.FindDocument(QNKeyPath(b)));
    EXPECT_EQ(History(), QStringLiteral("B:5 [B:24] B:44")) << "closed saved";

    document = mManager.OpenFileAt(QNKeyPath(b));
    insertAtTop(2);
    EXPECT_EQ(History(), QStringLiteral("B:7 [B:26] B:46"));
    // Saving under E.uc detaches the document from B.uc, so B.uc's entries return to where its
    // saved file has their text, before the two unsaved lines.
    ASSERT_TRUE(document->SaveAs(QNKeyPath(QFileInfo(b).absolutePath() + QStringLiteral("/E.uc"))));
    EXPECT_EQ(History(), QStringLiteral("B:5 [B:24] B:44")) << "the old file kept its text under another name";
}

TEST_F(NavigationHistory, SameLocationComparesExpandedNamesWithoutCase)
{
    TQNNavigationLocation a;
    a.FileName = mFiles[QStringLiteral("A")];
    a.Line = 3;
    a.Column = 4;
    // b differs from a in the case of its file name, in TopLine and in Caption, none of which
    // count; changing Column does count.
    TQNNavigationLocation b = a;
    b.FileName = a.FileName.toUpper();
    b.TopLine = 9;
    b.Caption = QStringLiteral("other");
    EXPECT_TRUE(TQNDocumentManager::SameNavigationLocation(a, b));
    b.Column = 5;
    EXPECT_FALSE(TQNDocumentManager::SameNavigationLocation(a, b));
}

} // namespace
