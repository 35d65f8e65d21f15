// Ctrl+hover and Ctrl+click navigation on an editor over a project index.
#include "EditorInputFixture.h"
#include "QNAnnotatedText.h"
#include "QNAnsiText.h"
#include "QNCppProjectIndex.h"
#include "QNProjectIndex.h"
#include "QNEditorNavigation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>
#include <string_view>

namespace {

const char* const kFooScript = "class Foo extends Actor;\n"
                               "var Texture Skin;\n"
                               "function Bar()\n"
                               "{\n"
                               "    Skin = Texture'Pkg.Group.Stone';\n"
                               "    Baz();\n"
                               "    AISendEvent('Alarm', EAITYPE_Visual);\n"
                               "}\n"
                               "function Baz() {}\n";

// Actor with the six event-manager natives, so that event-manager calls are recognised.
const char* const kActorScript =
    "class Actor extends Object native;\n"
    "native(710) final function AISetEventCallback(name EventName, name CallbackName, optional name "
    "ScoreCallbackName);\n"
    "native(711) final function AIClearEventCallback(name EventName);\n"
    "native(713) final function AISendEvent(name EventName, int EventType);\n"
    "native(714) final function AIStartEvent(name EventName, int EventType);\n"
    "native(715) final function AIEndEvent(name EventName, int EventType);\n"
    "native(716) final function AIClearEvent(name EventName);\n";

// QN_TEST_DATA_DIR is a string literal joined to the path at compile time, and cleanPath removes
// any doubled separators.
QString DataPath(const char* Relative)
{
    return QDir::cleanPath(QStringLiteral(QN_TEST_DATA_DIR "/") + QLatin1StringView(Relative));
}

QString ReadData(const char* Relative)
{
    QString text;
    // A file that cannot be read fails the test and returns empty text.
    EXPECT_TRUE(TryReadAnsiTextFile(DataPath(Relative), text, nullptr)) << Relative;
    return text;
}

class Navigation : public EditorInputFixture {
protected:
    void SetUp() override
    {
        EditorInputFixture::SetUp();
        mNavigation.Install(&mEditor, &mIndex);
        // Each handler logs one line of text, so the tests compare mLog against exact strings,
        // including file name, line, column and the read-only flag.
        mNavigation.SetOnOpenSymbol([this](QObject& Sender, const TQNSymbol& Symbol) {
            EXPECT_EQ(&Sender, &mNavigation);
            mLog << QStringLiteral("symbol %1 %2:%3:%4%5")
                        .arg(Symbol.Name, QFileInfo(Symbol.SourceFileName()).fileName())
                        .arg(Symbol.Line)
                        .arg(Symbol.Column)
                        .arg(Symbol.bReadOnly ? QStringLiteral(" read-only") : QString());
        });
        mNavigation.SetOnOpenResource([this](QObject&, TQNResourceNavigationKind Kind, const QString& Reference) {
            // The font kind logs "font" and every other kind logs "texture".
            mLog << QStringLiteral("%1 %2").arg(Kind == qnrnkFont ? "font" : "texture", Reference);
        });
        mNavigation.SetOnOpenEventManager(
            [this](QObject&, const QString& AFileName, int ALine, int AColumn, TQNEventManagerNavigationKind Kind) {
                mLog << QStringLiteral("event %1:%2:%3 kind %4")
                            .arg(QFileInfo(AFileName).fileName())
                            .arg(ALine)
                            .arg(AColumn)
                            .arg(int(Kind));
            });
    }
    // The text in the editor and the index under FileName, which the add-on resolves.
    void Load(const QString& AFileName, const QString& Text)
    {
        // The editor and the index get the same text under the same name. SetCurrentFileName tells
        // the add-on which indexed file the editor shows.
        SetText(Text);
        mIndex.AddOrUpdateFile(AFileName, Text);
        mNavigation.SetCurrentFileName(AFileName);
    }
    void LoadFoo()
    {
        // Actor is indexed first so that the event-manager natives it declares are known when Foo
        // calls AISendEvent.
        mIndex.AddOrUpdateFile(QStringLiteral("/game/Engine/Classes/Actor.uc"), QString::fromLatin1(kActorScript));
        Load(mFooPath, QString::fromLatin1(kFooScript));
    }
    bool WaitForLog(int Count = 1)
    {
        // Waits up to two seconds with the event loop running, since the handlers fire later than
        // the mouse events that cause them.
        return QTest::qWaitFor([&] { return mLog.size() >= Count; }, 2000);
    }
    // The underlined range as "line:start-end", "" when none.
    QString Underline() const
    {
        // A hover line of 0 means nothing is underlined.
        if (mNavigation.HoverLine() == 0)
            return QString();
        return QStringLiteral("%1:%2-%3")
            .arg(mNavigation.HoverLine())
            .arg(mNavigation.HoverStartColumn())
            .arg(mNavigation.HoverEndColumn());
    }
    static QString Range(const TQNBufferCoord& Start, int Length)
    {
        return QStringLiteral("%1:%2-%3").arg(Start.Line).arg(Start.Char).arg(Start.Char + Length - 1);
    }

    const QString mFooPath = QStringLiteral("/game/Pkg/Classes/Foo.uc");
    TQNProjectIndex mIndex;
    TQNEditorNavigation mNavigation;
    QStringList mLog;
};

TEST(NavigationTexts, ResourceReferences)
{
    struct Case {
        const char* Line; // "^" before the clicked character
        bool bFound;
        TQNResourceNavigationKind Kind = qnrnkTexture;
        const char* Reference = "";
        int Start = 0;
        int End = 0;
    };
    const Case cases[] = {
        {"Skin = Texture'Pkg.Gr^oup.Stone';", true, qnrnkTexture, "Pkg.Group.Stone", 16, 30},
        {"F = Font'  Pkg.^Big  ';", true, qnrnkFont, "Pkg.Big", 10, 20},
        {"F = font'^A'", true, qnrnkFont, "A", 10, 10},
        {"T = FireTexture'^A.B'", true, qnrnkTexture, "A.B", 17, 19},
        {"T = WetTEXTURE'^A'", true, qnrnkTexture, "A", 16, 16},
        {"T = Cubemap'^A'", true, qnrnkTexture, "A", 13, 13},
        {"T = TexPanner'^A'", true, qnrnkTexture, "A", 15, 15},
        {"T = Texture \t'^A'", true, qnrnkTexture, "A", 15, 15},
        {"T = Texture'A' + Font'^B'", true, qnrnkFont, "B", 23, 23},
        {"S = Sound'^A.B'", false},
        {"M = Mesh'^A'", false},
        {"C = Class'^A'", false},
        {"T = Textures'^A'", false},
        {"T = Texture^'A'", false},  // on the opening apostrophe
        {"T = Texture'A^'", false},  // on the closing apostrophe
        {"T = Tex^ture'A'", false},  // outside the apostrophes
        {"T = Texture'A'^;", false}, // after them
        {"T = Texture'^'", false},
        {"T = Texture' ^ '", false},
        {"T = Texture'^Pkg.A", false}, // no closing apostrophe
        {"'^A'", false},               // nothing left of the apostrophe
        {"T = '^A'", false},           // no type word
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        // The "^" is stripped from the line, and its place becomes the queried column, or column 1
        // when the line has no marker.
        const TQNAnnotatedText marked(c.Line, u"^");
        const QString line = marked.Text;
        const int column = marked.HasPoint(u'^') ? marked.Point(u'^').Column : 1;
        TQNResourceNavigationKind kind = qnrnkFont;
        QString reference = QStringLiteral("untouched");
        int start = 0;
        int end = 0;
        // Asserted, because the outputs are only checked when a reference is found. The start and
        // end columns cover everything between the apostrophes, while the reference is trimmed.
        ASSERT_EQ(TryGetResourceReferenceAt(line, column, kind, reference, start, end), c.bFound);
        if (!c.bFound)
            continue;
        EXPECT_EQ(kind, c.Kind);
        EXPECT_EQ(reference, QString::fromLatin1(c.Reference));
        EXPECT_EQ(start, c.Start);
        EXPECT_EQ(end, c.End);
    }
}

TEST_F(Navigation, HoverUnderlinesTargetsOnlyWhileCtrlIsHeld)
{
    LoadFoo();
    Hover(Find(QStringLiteral("Baz();")));
    EXPECT_EQ(Underline(), QString());
    EXPECT_EQ(CursorShape(), Qt::IBeamCursor);

    mInput.bControl = true;
    struct Case {
        const char* Name;
        TQNBufferCoord Position;
        QString Underline;
    };
    // Ctrl held just past the end of "Baz" still underlines Baz. A resource underlines the whole
    // reference, and an event-manager call underlines only the name inside the quotes. Texture is
    // not indexed, so it underlines nothing.
    const Case cases[] = {
        {"identifier", Find(QStringLiteral("Baz();"), 1), Range(Find(QStringLiteral("Baz();")), 3)},
        {"just after an identifier", Find(QStringLiteral("Baz();"), 3), Range(Find(QStringLiteral("Baz();")), 3)},
        {"resource", Find(QStringLiteral("Group")), Range(Find(QStringLiteral("Pkg.")), 15)},
        {"event-manager argument", Find(QStringLiteral("Alarm"), 2), Range(Find(QStringLiteral("Alarm")), 5)},
        {"class not in the index", Find(QStringLiteral("Texture Skin"), 1), QString()},
        {"brace", Find(QStringLiteral("{")), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Hover(c.Position);
        EXPECT_EQ(Underline(), c.Underline);
        EXPECT_EQ(CursorShape(), c.Underline.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    }

    // The first Ctrl hover sets an underline, and the following Ctrl-less move must clear it.
    Hover(Find(QStringLiteral("Baz();")));
    ASSERT_FALSE(Underline().isEmpty());
    mInput.bControl = false;
    Hover(Find(QStringLiteral("Baz();"), 1));
    EXPECT_EQ(Underline(), QString());
    EXPECT_EQ(CursorShape(), Qt::IBeamCursor);
}

TEST_F(Navigation, CtrlPressAndReleaseWithTheMouseAtRest)
{
    LoadFoo();
    Hover(Find(QStringLiteral("Baz();"), 2));
    ASSERT_EQ(Underline(), QString());
    // The fixture's input state is set before the key event, so the add-on's check of the held
    // keys sees Ctrl as down.
    mInput.bControl = true;
    QTest::keyPress(&mEditor, Qt::Key_Control, Qt::ControlModifier);
    // Pressing Ctrl with the mouse still over Baz works on the last hover position, with no mouse
    // move needed.
    EXPECT_EQ(Underline(), Range(Find(QStringLiteral("Baz();")), 3));
    EXPECT_EQ(CursorShape(), Qt::PointingHandCursor);
    mInput.bControl = false;
    QTest::keyRelease(&mEditor, Qt::Key_Control);
    EXPECT_EQ(Underline(), QString());
    EXPECT_EQ(CursorShape(), Qt::IBeamCursor);

    // With the mouse away from the text nothing is underlined.
    mInput.Cursor = mEditor.viewport()->mapToGlobal(QPoint(700, 480));
    mInput.bControl = true;
    QTest::keyPress(&mEditor, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(Underline(), QString());
}

// The copy of the editor's lines the lookups read (and the resolver's parse of it) is made
// while Ctrl is down and goes when Ctrl comes up, when a move shows it is up, or when the text
// changes: for a script of a million lines it is hundreds of MB.
TEST_F(Navigation, TheCopyOfTheLinesLastsWhileCtrlIsDown)
{
    LoadFoo();
    // Baz one character in, so the hover is over the call and lands on an identifier.
    const TQNBufferCoord baz = Find(QStringLiteral("Baz();"), 1);
    Hover(Find(QStringLiteral("Bar()"), 1));
    EXPECT_FALSE(mNavigation.HoldsEditorLines()) << "no lookup without Ctrl";

    const struct {
        const char* Name;
        std::function<void()> EndIt;
    } cases[] = {
        {"Ctrl up", [this] { QTest::keyRelease(&mEditor, Qt::Key_Control); }},
        {"a move without Ctrl", [this] { Hover(Find(QStringLiteral("Bar()"), 1)); }},
        {"an edit",
         [this] {
             mEditor.ReplaceRange({1, 1}, {1, 1}, QStringLiteral(" "));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        mInput.bControl = true;
        Hover(baz);
        ASSERT_FALSE(Underline().isEmpty());
        EXPECT_TRUE(mNavigation.HoldsEditorLines());
        Hover(Find(QStringLiteral("Baz();"), 2));
        EXPECT_TRUE(mNavigation.HoldsEditorLines()) << "kept while Ctrl stays down";
        // For the edit case Ctrl stays down, so the text change alone has to drop the copy.
        if (std::string_view(c.Name) != "an edit")
            mInput.bControl = false;
        c.EndIt();
        EXPECT_FALSE(mNavigation.HoldsEditorLines());
        // Ctrl is released after every case so the next one starts from a Ctrl press.
        mInput.bControl = false;
    }
}

TEST_F(Navigation, EventsFireOnlyAfterTheButtonIsReleasedWithExactArguments)
{
    LoadFoo();
    struct Case {
        const char* Name;
        TQNBufferCoord Position;
        QString Expected;
    };
    // Three characters into Alarm, inside the quoted name, where the event-manager log expects the
    // click position itself.
    const TQNBufferCoord alarm = Find(QStringLiteral("Alarm"), 3);
    const Case cases[] = {
        {"resource", Find(QStringLiteral("Stone")), QStringLiteral("texture Pkg.Group.Stone")},
        {"event manager", alarm, QStringLiteral("event Foo.uc:%1:%2 kind 0").arg(alarm.Line).arg(alarm.Char)},
        {"symbol", Find(QStringLiteral("Baz();")), QStringLiteral("symbol Baz Foo.uc:9:10")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        mLog.clear();
        mInput.bLeftButton = true;
        CtrlClick(c.Position);
        // While the button is held, the target is only pending. The 60 ms wait checks that nothing
        // fires before release.
        EXPECT_TRUE(mNavigation.TargetPending());
        QTest::qWait(60);
        EXPECT_TRUE(mLog.isEmpty());
        mInput.bLeftButton = false;
        // Releasing the button lets the pending target fire exactly once with the logged
        // arguments.
        ASSERT_TRUE(WaitForLog());
        EXPECT_EQ(mLog, QStringList{c.Expected});
        EXPECT_FALSE(mNavigation.TargetPending());
    }
}

TEST_F(Navigation, ASecondClickReplacesThePendingTarget)
{
    LoadFoo();
    mInput.bLeftButton = true;
    CtrlClick(Find(QStringLiteral("Stone")));
    CtrlClick(Find(QStringLiteral("Baz();")));
    mInput.bLeftButton = false;
    ASSERT_TRUE(WaitForLog());
    // The extra wait leaves time for the replaced texture target to fire late, had it still been
    // pending.
    QTest::qWait(40);
    EXPECT_EQ(mLog, QStringList{QStringLiteral("symbol Baz Foo.uc:9:10")});
}

TEST_F(Navigation, WithoutAHandlerOnlyADeclarationInTheSameFileMovesTheCaret)
{
    mIndex.AddOrUpdateFile(QStringLiteral("/game/Pkg/Classes/Helper.uc"),
                           QStringLiteral("class Helper extends Foo;\n"));
    LoadFoo();
    mEditor.insertAt(QStringLiteral("var Helper H;\n"), 1, 0);
    // With no symbol handler, only a declaration in the same file moves the caret, and nothing is
    // logged.
    mNavigation.SetOnOpenSymbol(nullptr);
    mEditor.SetCaretXY({1, 1});
    CtrlClick(Find(QStringLiteral("Helper")));
    QTest::qWait(60);
    EXPECT_EQ(mEditor.CaretXY().Line, 2) << "another file: the caret stays where the click put it";
    CtrlClick(Find(QStringLiteral("Baz();")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mEditor.CaretXY() == TQNBufferCoord{10, 10}; }, 2000));
    EXPECT_TRUE(mLog.isEmpty());
}

TEST_F(Navigation, NoNavigationOnAColourLiteral)
{
    LoadFoo();
    mEditor.insertAt(QStringLiteral("    Skin = \"|cFF0000 Baz\";\n"), 5, 0);
    mIndex.AddOrUpdateFile(mFooPath, mEditor.Text());
    mInput.bControl = true;
    Hover(Find(QStringLiteral("FF0000")));
    // The underline covers "|cFF0000", 8 characters, rather than Baz or any symbol.
    EXPECT_EQ(Underline(), Range(Find(QStringLiteral("|cFF")), 8)) << "the literal, for the colour add-on";
    CtrlClick(Find(QStringLiteral("FF0000")));
    QTest::qWait(60);
    EXPECT_TRUE(mLog.isEmpty());
    EXPECT_FALSE(mNavigation.TargetPending());

    mEditor.SetReadOnly(true);
    // Hovering elsewhere first makes the next hover a change, so the read-only check runs afresh.
    Hover(Find(QStringLiteral("Baz();")));
    Hover(Find(QStringLiteral("FF0000")));
    EXPECT_EQ(Underline(), QString()) << "read-only: the colour cannot be edited";
    EXPECT_EQ(CursorShape(), Qt::IBeamCursor);
}

TEST_F(Navigation, HoverAsksOnlyWhatIsIndexedAndTheClickLoads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString actorPath = dir.filePath(QStringLiteral("Engine/Classes/Actor.uc"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(actorPath).path()));
    QFile actor(actorPath);
    ASSERT_TRUE(actor.open(QIODevice::WriteOnly));
    actor.write(kActorScript);
    actor.close();
    // Actor.uc is only in a remembered class directory, not yet parsed, so the parsed-file count
    // shows whether a hover loaded it.
    mIndex.RememberClassDirectory(QFileInfo(actorPath).path());
    Load(mFooPath, QString::fromLatin1(kFooScript));
    const std::size_t parsed = mIndex.ParsedFileCount();

    mInput.bControl = true;
    Hover(Find(QStringLiteral("Actor;"), 1));
    EXPECT_EQ(Underline(), QString());
    EXPECT_EQ(mIndex.ParsedFileCount(), parsed) << "nothing loaded while hovering";
    EXPECT_TRUE(mIndex.bAutoLoadClassesFromKnownDirectories) << "the switch is put back";

    CtrlClick(Find(QStringLiteral("Actor;"), 1));
    ASSERT_TRUE(WaitForLog());
    EXPECT_EQ(mLog, QStringList{QStringLiteral("symbol Actor Actor.uc:1:7")});
}

TEST_F(Navigation, NativeDeclarationOpensItsCppImplementation)
{
    const QString scriptPath = DataPath("CppEngine/Classes/QuarryActor.uc");
    Load(scriptPath, ReadData("CppEngine/Classes/QuarryActor.uc"));
    const TQNBufferCoord dig = Find(QStringLiteral("Dig(float"), 1);

    mInput.bControl = true;
    Hover(dig);
    EXPECT_EQ(Underline(), Range(Find(QStringLiteral("Dig(float")), 3));
    // Hovering over the native call underlines it without reading any C++ files into the project
    // index.
    EXPECT_EQ(mIndex.CppProjectIndex()->FileCount(), 0u) << "hovering reads no C++ folder";

    CtrlClick(dig);
    ASSERT_TRUE(WaitForLog());
    EXPECT_EQ(mLog, QStringList{QStringLiteral("symbol execDig QuarryActor.cpp:20:20 read-only")});
    // The click fills the C++ index and opens the exec function, marked read-only.
    EXPECT_GT(mIndex.CppProjectIndex()->FileCount(), 0u);

    // A native without an index is found by its exec name.
    mLog.clear();
    CtrlClick(Find(QStringLiteral("Collapse")));
    ASSERT_TRUE(WaitForLog());
    EXPECT_EQ(mLog, QStringList{QStringLiteral("symbol execCollapse QuarryActor.cpp:31:20 read-only")});
}

TEST_F(Navigation, CppFileResolvesThroughTheCppResolver)
{
    const QString sourcePath = DataPath("CppEngine/Src/QuarryActor.cpp");
    // The editor shows the C++ source under its own path, so the add-on resolves through the C++
    // resolver rather than the script index.
    SetText(ReadData("CppEngine/Src/QuarryActor.cpp"));
    mNavigation.SetCurrentFileName(sourcePath);
    mInput.bControl = true;
    const TQNBufferCoord depth = Find(QStringLiteral("Depth += Amount"));
    CtrlClick(depth);
    ASSERT_TRUE(WaitForLog());
    EXPECT_EQ(mLog, QStringList{QStringLiteral("symbol Depth QuarryActor.h:48:8 read-only")});
    Hover(depth);
    EXPECT_EQ(Underline(), Range(depth, 5));
}

TEST_F(Navigation, UnderlineColourAndDrawing)
{
    LoadFoo();
    mEditor.SetEditorColors(QColor(1, 2, 3), Qt::white);
    EXPECT_EQ(mNavigation.ResolveHoverUnderlineColor(), QColor(1, 2, 3)) << "the editor's text colour";
    mEditor.SetEditorColors(QColor(), Qt::white);
    // Without a valid editor text colour, the underline falls back to silver. An explicit colour
    // set next overrides both.
    EXPECT_EQ(mNavigation.ResolveHoverUnderlineColor(), QColor(192, 192, 192)) << "silver without one";
    mNavigation.SetHoverUnderlineColor(QColor(255, 0, 255));
    EXPECT_EQ(mNavigation.ResolveHoverUnderlineColor(), QColor(255, 0, 255));

    mInput.bControl = true;
    const TQNBufferCoord baz = Find(QStringLiteral("Baz();"));
    Hover(baz);
    ASSERT_FALSE(Underline().isEmpty());
    const QImage shot = mEditor.viewport()->grab().toImage();
    const QPoint start = mEditor.RowColumnToPixels(baz);
    const QPoint end = mEditor.RowColumnToPixels({baz.Char + 3, baz.Line});
    // The underline is looked for two pixels above the bottom of Baz's line, and a point four
    // pixels higher must not have its colour.
    const int y = start.y() + mEditor.LineHeight() - 2;
    // The grabbed image is in device pixels, so logical coordinates are scaled by its ratio.
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(int((start.x() + end.x()) / 2 * ratio), int(y * ratio)), QColor(255, 0, 255));
    EXPECT_NE(shot.pixelColor(int((start.x() + end.x()) / 2 * ratio), int((y - 4) * ratio)), QColor(255, 0, 255));

    mInput.bControl = false;
    // Releasing Ctrl alone, with no mouse event, must remove the underline from the next paint.
    const QImage released = mEditor.viewport()->grab().toImage();
    EXPECT_NE(released.pixelColor(int((start.x() + end.x()) / 2 * ratio), int(y * ratio)), QColor(255, 0, 255))
        << "drawn only while Ctrl is held";
}

TEST_F(Navigation, UninstallGivesEveryHandlerBack)
{
    int earlierPaints = 0;
    TQNCodeEditor editor;
    editor.resize(300, 200);
    QObject::connect(&editor, &TQNCodeEditor::PaintTransient,
                     [&earlierPaints](QPainter&, TQNTransientType) { ++earlierPaints; });
    {
        TQNEditorNavigation navigation;
        navigation.Install(&editor, &mIndex);
        // While installed, the add-on adds exactly one handler to each of the four handler lists.
        EXPECT_EQ(editor.MouseDownHandlers().Count(), 1);
        EXPECT_EQ(editor.MouseCursorHandlers().Count(), 1);
        EXPECT_EQ(editor.KeyDownHandlers().Count(), 1);
        EXPECT_EQ(editor.KeyUpHandlers().Count(), 1);
        editor.viewport()->grab();
        EXPECT_GT(earlierPaints, 0) << "the earlier paint listener still runs";
    }
    // Destroying the navigation object at the end of the block removes all four handlers.
    EXPECT_TRUE(editor.MouseDownHandlers().Empty());
    EXPECT_TRUE(editor.MouseCursorHandlers().Empty());
    EXPECT_TRUE(editor.KeyDownHandlers().Empty());
    EXPECT_TRUE(editor.KeyUpHandlers().Empty());
    earlierPaints = 0;
    editor.viewport()->grab();
    // The PaintTransient listener connected before the add-on keeps running after it is gone.
    EXPECT_GT(earlierPaints, 0) << "the earlier paint listener is still there";
}

} // namespace
