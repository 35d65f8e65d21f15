// The Conversation Info text, exactly, with each way of getting the raw property dump, and the
// dialog run for real (closed by queued clicks and keys).
#include "QNCodeEditor.h"
#include "QNConversationEventListRenderer.h"
#include "QNHighlighterBase.h"
#include "QNTestConSysWriter.h"
#include "uFrmConversationInfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Builds one fixed event row with a single choice, and every value set here reappears in
// kChoiceRowFields, so a change here must be made in the expected text too. DetailText and the
// choice's RequiredFlagsText hold a CRLF, which makes each print as "Name:" followed by one
// tab-indented line per part.
TQNConversationScanItem ChoiceRow()
{
    TQNConversationScanItem row;
    row.Level = 1;
    row.Kind = qncikEvent;
    row.Caption = QStringLiteral("Choice");
    row.DetailText = QStringLiteral("- Yes [Goto: L1]\r\n- No");
    row.PackageName = QStringLiteral("DeusExConText");
    row.ObjectClassName = QStringLiteral("ConEventChoice");
    row.ConversationName = QStringLiteral("MeetPaul");
    row.MissionNumber = 1;
    row.AudioPackageName = QStringLiteral("Mission01");
    row.RequiredFlagsText = QStringLiteral("<No required flags>");
    row.TargetLabelsText = QStringLiteral("L1");
    // The row's SoundID is -1 and the choice's is 3, so the expected text shows which SoundID line
    // belongs to the row and which to the choice.
    row.SoundID = -1;
    TQNConversationChoiceInfo choice;
    choice.TextLine = QStringLiteral("Yes");
    choice.GoToLabel = QStringLiteral("L1");
    choice.bDisplayAsSpeech = true;
    choice.SoundID = 3;
    choice.SoundReference = QStringLiteral("Sound'X.Y'");
    choice.RequiredFlagsText = QStringLiteral("A=True\r\nB=False");
    row.ChoiceItems.append(choice);
    return row;
}

// Everything in front of the raw dump, for ChoiceRow.
const char* const kChoiceRowFields = "[Selected conversation]\r\n"
                                     "Kind = Event\r\n"
                                     "Level = 1\r\n"
                                     "Caption = Choice\r\n"
                                     "DetailText:\r\n"
                                     "\t- Yes [Goto: L1]\r\n"
                                     "\t- No\r\n"
                                     "\r\n"
                                     "[Package / Object]\r\n"
                                     "PackageFileName = \r\n"
                                     "PackageName = DeusExConText\r\n"
                                     "ObjectReference = \r\n"
                                     "ObjectIndex = 0\r\n"
                                     "ObjectClassName = ConEventChoice\r\n"
                                     "\r\n"
                                     "[Conversation fields]\r\n"
                                     "ConversationName = MeetPaul\r\n"
                                     "MissionNumber = 1\r\n"
                                     "MissionDescription = \r\n"
                                     "AudioPackageName = Mission01\r\n"
                                     "SpeakerName / conOwnerName = \r\n"
                                     "SpeakingToName = \r\n"
                                     "RequiredFlagsText = <No required flags>\r\n"
                                     "\r\n"
                                     "[Event-related cached fields]\r\n"
                                     "EventLabel = \r\n"
                                     "TargetLabelsText = L1\r\n"
                                     "SoundID = -1\r\n"
                                     "SoundReference = \r\n"
                                     "ChoiceItems.Count = 1\r\n"
                                     "\r\n"
                                     "ChoiceItems[0]:\r\n"
                                     "\tTextLine = Yes\r\n"
                                     "\tGoToLabel = L1\r\n"
                                     "\tbDisplayAsSpeech = True\r\n"
                                     "\tSoundID = 3\r\n"
                                     "\tSoundReference = Sound'X.Y'\r\n"
                                     "\tSkillReference = \r\n"
                                     "\tSkillLevel = -1\r\n"
                                     "\tRequiredFlagsText:\r\n"
                                     "\tA=True\r\n"
                                     "\tB=False\r\n"
                                     "\r\n"
                                     "[Random Label cache]\r\n"
                                     "RandomLabelsText = \r\n"
                                     "RandomOptionsText = \r\n"
                                     "bRandomCycleEvents = False\r\n"
                                     "bRandomCycleOnce = False\r\n"
                                     "bRandomCycleRandom = False\r\n"
                                     "\r\n"
                                     "[Goal cache]\r\n"
                                     "GoalName = \r\n"
                                     "GoalText = \r\n"
                                     "bGoalCompleted = False\r\n"
                                     "bPrimaryGoal = False\r\n"
                                     "\r\n"
                                     "[Raw serialized package properties]\r\n";

// Returns everything after the first raw-section heading, so tests can compare only the dump. For
// example, "...[Raw serialized package properties]\r\nX\r\n" gives "X\r\n". A text without the
// heading gives a sentinel that no expected dump equals, so the comparison fails visibly instead
// of comparing two empty strings.
QString RawPart(const QString& AInfo)
{
    // This must match the last heading in kChoiceRowFields exactly, trailing CRLF included, or the
    // dump would start with a line end.
    const QString marker = QStringLiteral("[Raw serialized package properties]\r\n");
    const qsizetype at = AInfo.indexOf(marker);
    return at < 0 ? QStringLiteral("<no raw section>") : AInfo.mid(at + marker.size());
}

TEST(ConversationInfoText, EveryFieldInOrder)
{
    // Pins the whole text character for character. ChoiceRow has no object index and no reference,
    // so its raw section falls back to the not-available line.
    EXPECT_EQ(BuildConversationInfoText(ChoiceRow()),
              QString::fromLatin1(kChoiceRowFields) + QStringLiteral("<Raw property dump is not available.>\r\n"));

    // A lone CR breaks a value too; a row without choices lists none.
    TQNConversationScanItem row;
    // A bare CR splits a value just as CRLF does: "a\rb" becomes "Caption:" followed by "\ta" and
    // "\tb", each ending in CRLF.
    row.Caption = QStringLiteral("a\rb");
    row.bGoalCompleted = true;
    const QString text = BuildConversationInfoText(row);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nCaption:\r\n\ta\r\n\tb\r\n"))) << text.toStdString();
    // With no choices, the count line is followed directly by the blank line and the next heading,
    // with no ChoiceItems[n] blocks.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nChoiceItems.Count = 0\r\n\r\n[Random Label cache]\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nbGoalCompleted = True\r\n")));
    // A default-constructed row prints Kind = Package and Level = 0 at the very start.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Selected conversation]\r\nKind = Package\r\nLevel = 0\r\n")));
}

// Writes the test conversation package into a fresh temporary folder, reads it back, and keeps the
// first conversation row. Each test gets its own file, which the temporary folder removes
// afterwards.
class ConversationInfoRawDump : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mPath = mDir.filePath(QStringLiteral("DeusExConText.u"));
        QFile file(mPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QNTestConversationPackage());
        file.close();
        TQNConversationScanItemList rows;
        // The reader's result is not checked here. The ASSERT_GT below fails setup if no
        // conversation row with a positive export index came out of it.
        TQNConversationsReader::ReadPackage(mPath, &rows);
        // Rows of other kinds are skipped; only the first conversation row found is kept.
        for (const TQNConversationScanItem& row : rows)
            if (row.Kind == qncikConversation) {
                mConversation = row;
                break;
            }
        // A positive index is what the dump-by-index path needs. The tests below set it to 0 to
        // force the other paths.
        ASSERT_GT(mConversation.ObjectIndex, 0);
    }

    QTemporaryDir mDir;
    QString mPath;
    TQNConversationScanItem mConversation;
};

// The dump built directly by index is the reference result that each path through
// BuildConversationInfoText must reproduce exactly.
TEST_F(ConversationInfoRawDump, EachWayToTheDump)
{
    QString dump;
    QString error;
    ASSERT_TRUE(
        TQNConversationsReader::TryBuildObjectPropertiesTextByIndex(mPath, mConversation.ObjectIndex, dump, error));
    // Confirms the dump describes the conversation export before it is used as the expected value.
    ASSERT_TRUE(dump.contains(QStringLiteral("ObjectClassName = Conversation\r\n")));

    // By index.
    EXPECT_EQ(RawPart(BuildConversationInfoText(mConversation)), dump);
    // By reference when the row has no index.
    TQNConversationScanItem byReference = mConversation;
    // With the index zeroed, the builder must find the same export through ObjectReference and
    // produce an identical dump.
    byReference.ObjectIndex = 0;
    EXPECT_EQ(RawPart(BuildConversationInfoText(byReference)), dump);
    // The row's own dump wins, unchanged.
    TQNConversationScanItem own = mConversation;
    // A non-empty ObjectPropertiesText on the row is used as it is: the raw section is exactly
    // "Held = 1", with no line end added.
    own.ObjectPropertiesText = QStringLiteral("Held = 1");
    EXPECT_EQ(RawPart(BuildConversationInfoText(own)), QStringLiteral("Held = 1"));
    // Neither index nor reference: nothing to dump.
    byReference.ObjectReference.clear();
    EXPECT_EQ(RawPart(BuildConversationInfoText(byReference)),
              QStringLiteral("<Raw property dump is not available.>\r\n"));
}

// Each case is a way to fail. It is fed to the reader directly to capture its error text, then to
// the info builder, which must embed that same text in its error line.
TEST_F(ConversationInfoRawDump, FailuresBecomeTheErrorLine)
{
    struct Case {
        const char* Name;
        QString File;
        int Index;
        QString Reference;
    };
    // A positive index goes through the by-index reader and zero through the by-reference reader,
    // matching the path the row's fields select in the builder.
    const Case cases[] = {
        {"missing file", mDir.filePath(QStringLiteral("Missing.u")), 3, QString()},
        {"index past the exports", mPath, 100000, QString()},
        {"unknown reference", mPath, 0, QStringLiteral("Conversation'DeusExConText.Nobody'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TQNConversationScanItem row = mConversation;
        // The row keeps the conversation's other fields, so only the file, index and reference
        // differ from a good row.
        row.PackageFileName = c.File;
        row.ObjectIndex = c.Index;
        row.ObjectReference = c.Reference;
        QString dump;
        QString error;
        if (c.Index > 0)
            EXPECT_FALSE(TQNConversationsReader::TryBuildObjectPropertiesTextByIndex(c.File, c.Index, dump, error));
        else
            EXPECT_FALSE(TQNConversationsReader::TryBuildObjectPropertiesText(c.File, c.Reference, dump, error));
        // An empty error would turn the expected line into "<Raw property dump error: >" and hide
        // a missing message, so the case stops here.
        ASSERT_FALSE(error.isEmpty());
        // For example, a reader error "X" must appear as "<Raw property dump error: X>" plus CRLF,
        // and nothing else may be in the raw section.
        EXPECT_EQ(RawPart(BuildConversationInfoText(row)),
                  QStringLiteral("<Raw property dump error: ") + error + QStringLiteral(">\r\n"));
    }
}

// ----- The dialog -----

// Highlights nothing; placeable, so that an editor's copy can be made of it.
class TPlainHighlighter : public TQNHighlighterBase {
public:
    TPlainHighlighter() { AddAttribute(std::make_unique<TQNHighlighterAttribute>("Text", "Text")); }
    // Treats the whole line as one token: the token starts at the current run position and the run
    // jumps past the line end. For a 5-character line, mRun 0 gives a token at 0, then mRun
    // becomes 6 > 5, so GetEol is true after one call.
    void Next() override
    {
        mTokenPos = mRun;
        mRun = mLineLength + 1;
    }
    bool GetEol() const override { return mRun > mLineLength; }
    // The range is always 0 and setting it does nothing, so no state carries from one line to the
    // next.
    int GetRange() const override { return 0; }
    void SetRange(int) override {}
    void ResetRange() override {}
    int GetTokenKind() const override { return 0; }
    // No attribute is returned for tokens or as a default.
    TQNHighlighterAttribute* GetTokenAttribute() const override { return nullptr; }
    TQNHighlighterAttribute* GetDefaultAttribute(int) const override { return nullptr; }
    // Must match the name registered in SetUpTestSuite. The style test reads it from the dialog's
    // highlighter to show that its copy is of this type.
    QString GetLanguageName() const override { return QStringLiteral("InfoTestPlain"); }
};

class ConversationInfoDialog : public ::testing::Test {
protected:
    // Registers the highlighter once for the suite, before any test builds a dialog.
    static void SetUpTestSuite()
    {
        TQNHighlighterBase::RegisterPlaceableHighlighter(QStringLiteral("InfoTestPlain"),
                                                         [] { return std::make_unique<TPlainHighlighter>(); });
    }
    // Runs Execute with AClose queued into its modal loop.
    bool ExecuteClosedBy(const std::function<void()>& AClose, const TQNCodeEditor* AStyle = nullptr)
    {
        // A zero-delay timer fires only once Execute's modal loop is running, so AClose acts on
        // the shown dialog. With mDialog as context, the timer is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(0, &mDialog, AClose);
        // A close that did not take ends the run as a failure instead of hanging it.
        QTimer::singleShot(5000, &mDialog, [this] {
            // After five seconds, a dialog that is still visible fails the test and is rejected,
            // so Execute returns.
            if (mDialog.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                mDialog.done(QDialog::Rejected);
            }
        });
        // Tests read true as an accepting close and false as a rejecting one.
        return mDialog.Execute(ChoiceRow(), AStyle);
    }

    // One dialog per test, created with the fixture. What Execute sets (title, text, look) stays
    // readable after it returns.
    TfrmConversationInfo mDialog;
};

TEST_F(ConversationInfoDialog, ShowsTheRowReadOnlyAndClosesWithOk)
{
    // Before Execute, the title has no conversation name, and the editor is already a read-only
    // viewer with tab width 4 and no line numbers.
    EXPECT_EQ(mDialog.windowTitle(), QStringLiteral("Conversation Info"));
    TQNCodeEditor* editor = mDialog.InfoEditor();
    EXPECT_TRUE(editor->ReadOnly());
    EXPECT_FALSE(editor->GutterShowLineNumbers());
    EXPECT_EQ(editor->tabWidth(), 4);

    EXPECT_TRUE(ExecuteClosedBy([this] { mDialog.OkButton()->click(); }));
    // Execute appends the row's ConversationName after " - ".
    EXPECT_EQ(mDialog.windowTitle(), QStringLiteral("Conversation Info - MeetPaul"));
    // The editor holds the built text split into lines, so its content matches
    // BuildConversationInfoText line for line.
    EXPECT_EQ(editor->Lines(), QNSplitTextLines(BuildConversationInfoText(ChoiceRow())));
    // The caret starts at the top left, which is {1, 1} in these 1-based coordinates.
    EXPECT_EQ(editor->CaretXY(), (TQNBufferCoord{1, 1}));
    EXPECT_TRUE(editor->ReadOnly());
    QTest::keyClicks(editor, QStringLiteral("typed"));
    EXPECT_EQ(editor->LineText(1), QStringLiteral("[Selected conversation]"));
}

TEST_F(ConversationInfoDialog, EscapeMeansOkAndTheFrameMeansCancel)
{
    // Escape pressed in the editor or in the dialog accepts (true), while closing through the
    // window frame rejects (false). All three runs reuse the same dialog.
    EXPECT_TRUE(ExecuteClosedBy([this] { QTest::keyClick(mDialog.InfoEditor(), Qt::Key_Escape); }));
    EXPECT_TRUE(ExecuteClosedBy([this] { QTest::keyClick(&mDialog, Qt::Key_Escape); }));
    EXPECT_FALSE(ExecuteClosedBy([this] { mDialog.close(); }));
}

TEST_F(ConversationInfoDialog, TakesTheLookOfTheStyleSource)
{
    // The source editor gets non-default values for each setting the dialog should copy: font,
    // text and background colours, scheme colours, tab width 8 instead of 4, line numbers on, and
    // a highlighter.
    TQNCodeEditor source;
    QFont font(QStringLiteral("Monospace"));
    font.setPointSize(13);
    source.SetEditorFont(font);
    source.SetEditorColors(QColor(200, 210, 220), QColor(10, 20, 30));
    TQNEditorSchemeColors scheme;
    scheme.ActiveLine = QColor(40, 40, 40);
    scheme.SelectionBackground = QColor(0, 80, 160);
    scheme.SelectionForeground = QColor(255, 255, 255);
    source.SetSchemeColors(scheme);
    source.setTabWidth(8);
    source.SetGutterShowLineNumbers(true);
    // The source allows a context menu, so the check at the end shows that the dialog keeps
    // NoContextMenu regardless of the source.
    source.setContextMenuPolicy(Qt::DefaultContextMenu);
    // Lives on this test's stack; the dialog must hold a separate highlighter object of the same
    // language.
    TPlainHighlighter highlighter;
    source.SetHighlighter(&highlighter);

    EXPECT_TRUE(ExecuteClosedBy([this] { mDialog.OkButton()->click(); }, &source));
    TQNCodeEditor* editor = mDialog.InfoEditor();
    EXPECT_EQ(editor->EditorFont(), font);
    EXPECT_EQ(editor->EditorTextColor(), QColor(200, 210, 220));
    EXPECT_EQ(editor->EditorBackgroundColor(), QColor(10, 20, 30));
    EXPECT_EQ(editor->SchemeColors(), scheme);
    EXPECT_EQ(editor->tabWidth(), 8);
    EXPECT_TRUE(editor->GutterShowLineNumbers());
    ASSERT_NE(editor->Highlighter(), nullptr);
    EXPECT_NE(editor->Highlighter(), &highlighter); // a copy of its own
    EXPECT_EQ(editor->Highlighter()->GetLanguageName(), QStringLiteral("InfoTestPlain"));
    // Still a viewer.
    EXPECT_TRUE(editor->ReadOnly());
    EXPECT_EQ(editor->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(editor->frameShape(), QFrame::NoFrame);
}

} // namespace
