/*
 * Tests the parse of an editor's text that TQNDocumentTextParse runs on a worker once the text is
 * larger than its background size, and how the document manager puts that parse into the index. A
 * Request on such a text returns nullptr and leaves a parse pending, and WaitForPending lets it
 * arrive. A result for a text edited since is dropped: it is neither signalled nor kept. The
 * fixture counts the manager's DocumentIndexed events, so a test can tell whether a worker's parse
 * reached the index, unless a newer text got there first or its document or manager went away.
 */
#include "QNDocumentTextParse.h"

#include "QNParser.h"
#include "QNSymbols.h"

#include "DocumentFixture.h"

#include <QSignalSpy>

namespace {

// A script of about 300 KB: above the size parsed on the worker.
QByteArray LongScript()
{
    QByteArray text = "class LongScript extends Actor;\r\n";
    // The loop stops only once the size is strictly above DefaultBackgroundBytes. Each function
    // has its own name and number, so symbols and fold ranges differ from one function to the
    // next.
    for (int i = 0; text.size() <= TQNDocumentTextParse::DefaultBackgroundBytes; ++i)
        text += "function F" + QByteArray::number(i) +
                "()\r\n{\r\n\tlocal int Count;\r\n\tCount = " + QByteArray::number(i) + ";\r\n}\r\n";
    return text;
}

// Names and lines of a parse's symbols and fold ranges.
QStringList Outline(const TQNParsedFile& Parsed)
{
    // Symbols are listed as name@line:column, then fold ranges as name:start-end, in the parse's
    // own order. Two outlines compare equal only if order and positions match too.
    QStringList outline;
    for (const auto& symbol : Parsed.Symbols)
        outline << QStringLiteral("%1@%2:%3").arg(symbol->Name).arg(symbol->Line).arg(symbol->Column);
    for (const auto& range : Parsed.CodeFoldRanges)
        outline << QStringLiteral("%1:%2-%3").arg(range->Name).arg(range->StartLine).arg(range->EndLine);
    return outline;
}

class TextParse : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        QObject::connect(&mManager, &TQNDocumentManager::DocumentIndexed, [this](TQNDocument&) { ++mIndexed; });
    }
    // Opens a long script of the temporary folder; the manager's indexed events are counted.
    TQNDocument* OpenLongScript(const QString& Name)
    {
        return mManager.OpenFileAt(QNKeyPath(WriteFile(Name, LongScript())));
    }
    int mIndexed = 0;
};

} // namespace

TEST_F(TextParse, ALongTextIsParsedOnTheWorkerAndAStaleParseIsNotHandedOut)
{
    TQNCodeEditor editor;
    editor.SetText(QStringLiteral("class A extends Actor;\nfunction F()\n{\n}\n"));
    TQNDocumentTextParse parse(editor);
    parse.SetFileName(QStringLiteral("A.uc"));
    // With 0 as the threshold, even this short text is parsed on the worker.
    parse.SetBackgroundBytes(0);
    QSignalSpy parsed(&parse, &TQNDocumentTextParse::Parsed);

    EXPECT_EQ(parse.Request(), nullptr);
    EXPECT_TRUE(parse.Pending());
    editor.ReplaceRange({1, 4}, {1, 4}, QStringLiteral("function G()\n{\n}\n"));
    parse.WaitForPending();
    EXPECT_EQ(parsed.count(), 0) << "the parse is of the text before the edit";
    EXPECT_EQ(parse.Current(), nullptr);

    // The first result was thrown away, so a new Request again returns nullptr and starts a parse
    // of the edited text.
    EXPECT_EQ(parse.Request(), nullptr);
    parse.WaitForPending();
    EXPECT_EQ(parsed.count(), 1);
    // A parse made directly on this thread is the reference that the worker's result must match.
    const std::unique_ptr<TQNParsedFile> direct = TQNParser().ParseText(QStringLiteral("A.uc"), editor.Text());
    const TQNParsedFile* now = parse.ParseNow();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(Outline(*now), Outline(*direct));
    EXPECT_EQ(now->SourceFileName, QStringLiteral("A.uc"));
    EXPECT_EQ(now->SourceTextHash, direct->SourceTextHash);

    // Asked for while the worker is at this very text, the parse is waited for, not made twice.
    editor.ReplaceRange({1, 1}, {1, 1}, QStringLiteral("// "));
    EXPECT_EQ(parse.Request(), nullptr);
    EXPECT_NE(parse.ParseNow(), nullptr);
    EXPECT_FALSE(parse.Pending());
}

TEST_F(TextParse, ALongScriptEntersTheIndexOnceParsedUnlessANewerTextDidMeanwhile)
{
    TQNDocument* document = OpenLongScript(QStringLiteral("Classes/LongScript.uc"));
    ASSERT_NE(document, nullptr);
    const QString path = document->FileName();
    EXPECT_EQ(mIndex.GetParsedFile(path), nullptr) << "the window does not wait for the parse";
    const QString loaded = document->Editor()->Text();
    // The edit comes after loading but before the loaded text's parse arrives. That parse still
    // enters the index, and it is counted once.
    document->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("// edited\r\n"));
    document->TextParse()->WaitForPending();
    EXPECT_EQ(mIndexed, 1);
    EXPECT_TRUE(mIndex.HoldsParseOfText(path, loaded)) << "the text as loaded, edited or not since";

    // A text pushed while the worker parses is newer: the loaded one does not replace it.
    TQNDocument* other = OpenLongScript(QStringLiteral("Classes/Other.uc"));
    ASSERT_NE(other, nullptr);
    other->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("// newer\r\n"));
    const QString newer = other->Editor()->Text();
    // Pushes the edited text into the index while the loaded text's parse of this document still
    // runs. When that parse arrives it adds no DocumentIndexed event.
    mManager.UpdateAllDocumentsInIndex();
    other->TextParse()->WaitForPending();
    EXPECT_TRUE(mIndex.HoldsParseOfText(other->FileName(), newer));
    EXPECT_EQ(mIndexed, 1);
}

TEST_F(TextParse, ClosingAScriptWhileItIsParsedDropsItsParse)
{
    TQNDocument* document = OpenLongScript(QStringLiteral("Classes/LongScript.uc"));
    ASSERT_NE(document, nullptr);
    // The document is closed while its worker parse runs. ProcessEvents then delivers anything
    // queued, and nothing may reach the index.
    EXPECT_TRUE(mManager.CloseDocument(document));
    ProcessEvents();
    EXPECT_EQ(mIndexed, 0) << "the worker's parse went with the document";
}

TEST_F(TextParse, AClosedScriptsDiskTextParsedOnTheWorkerGoesWithTheManager)
{
    QTabWidget tabs;
    // The test has a manager of its own, so it can destroy the manager while its worker may still
    // be busy.
    auto manager = std::make_unique<TQNDocumentManager>();
    manager->Attach(&tabs, &mTemplate, &mHighlighter, &mIndex);
    const QString path = WriteFile(QStringLiteral("Classes/LongScript.uc"), LongScript());
    TQNDocument* document = manager->OpenFileAt(QNKeyPath(path));
    ASSERT_NE(document, nullptr);
    // Waits out the loaded text's parse first, so it cannot be the one the reset below waits for.
    document->TextParse()->WaitForPending();
    document->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("// edited\r\n"));
    manager->UpdateAllDocumentsInIndex();
    ASSERT_TRUE(manager->CloseDocument(document));
    EXPECT_EQ(mIndex.GetParsedFile(path), nullptr) << "the edited text has left the index";

    manager.reset(); // waits for the worker; its parse never arrives
    ProcessEvents();
    EXPECT_EQ(mIndex.GetParsedFile(path), nullptr);
}
