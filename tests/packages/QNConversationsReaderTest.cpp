/*
 * Tests the package conversation reader in two areas: its fallback walk when the fast conversation
 * index throws, and its text dump of an object's serialized properties, found by export index or
 * by reference. Sample packages are built in memory by the test writers, and those dumped by path
 * are first written into a temporary folder. Fallback rows are checked against the fast scan of an
 * intact sample, with each conversation's events spliced in after its flag rows. The dump tests
 * pin down the exact CRLF-separated header and property lines, locale-dependent float text, and
 * the false result with its message for each bad input.
 */
#include "ConversationTestSupport.h"
#include "QNScopedLocale.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The conversation sample with an unreachable broken flag behind it: the fast index fails on
// it, so readers fall back.
QByteArray SampleForTheFallback()
{
    // Passing AddBrokenOrphanFlag as the hook adds the broken flag to the otherwise standard
    // sample. The second test shows that the fast index then throws EQNUnrealPackageError, while
    // the fallback still succeeds.
    return QNTestConversationPackage(64, QStringLiteral("DeusExConText"), &AddBrokenOrphanFlag);
}

// Writes the bytes to a file in the folder; its path.
QString WriteFile(const QTemporaryDir& Folder, const QString& AName, const QByteArray& Bytes)
{
    // If the file cannot be opened, nothing is written and the path is still returned, so a test
    // learns of it only through the reader's own error on that path.
    const QString path = Folder.filePath(AName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(Bytes);
    return path;
}

// Holds the three outputs of one Try…Text call, so that failure cases can be built in an array and
// checked afterward; bOk starts false and both strings start empty.
struct TDump {
    bool bOk = false;
    QString Text;
    QString Error;
};

// Takes a path, so each call reads the package from disk; the failure cases show the missing-file
// error coming back through Error rather than a throw.
TDump DumpByIndex(const QString& APath, int AObjectIndex)
{
    TDump dump;
    dump.bOk = TQNConversationsReader::TryBuildObjectPropertiesTextByIndex(APath, AObjectIndex, dump.Text, dump.Error);
    return dump;
}

// Like DumpByIndex, but the object is named by a Class'Package.Path' reference, which the failure
// test shows is matched without regard to case.
TDump DumpByReference(const QString& APath, const QString& AReference)
{
    TDump dump;
    dump.bOk = TQNConversationsReader::TryBuildObjectPropertiesText(APath, AReference, dump.Text, dump.Error);
    return dump;
}

} // namespace

// For an intact package, the fallback and the fast scan must agree, and ReadPackage on the written
// file must give the fast scan rows that carry the file path.
TEST(ConversationFallback, GivesTheFastRowsWhenTheFastIndexReadsThePackage)
{
    const QByteArray bytes = QNTestConversationPackage();
    // With nothing broken, the fallback walk must end in exactly the rows the fast index produces.
    EXPECT_EQ(FallbackRows(bytes), FastScan(bytes));

    QTemporaryDir folder;
    const QString path = WriteFile(folder, QStringLiteral("DeusExConText.u"), bytes);
    TQNConversationScanItemList rows;
    TQNConversationsReader::ReadPackage(path, &rows);
    // FastScan gets the path here because rows read from a file carry it, as the package row's
    // detail shows in the third test.
    EXPECT_EQ(rows, FastScan(bytes, path));
    // Nothing without a list or a reader; a missing file raises the reader's error.
    TQNConversationsReader::ReadPackage(path, nullptr);
    // A null reader leaves the list untouched. The 8 rows checked next are those from the file
    // read above, so neither null call cleared the list or appended to it.
    TQNConversationsReader::ReadPackageFromReader(nullptr, path, &rows);
    EXPECT_EQ(rows.size(), 8);
    // The missing file throws even though rows already holds data; the list's contents afterward
    // are not checked.
    EXPECT_THROW(TQNConversationsReader::ReadPackage(folder.filePath(QStringLiteral("Missing.u")), &rows),
                 EQNUnrealPackageError);
}

// When a package is one the fast index cannot read, the fallback must rebuild the rows the fast
// index gives for the intact sample, with each conversation's event rows inserted.
TEST(ConversationFallback, WalksTheSameRowsAsTheFastIndexWithTheEventsInPlace)
{
    const QByteArray bytes = SampleForTheFallback();
    {
        // The fast index throws on the broken sample and leaves the list empty rather than half
        // filled; that throw is what makes readers use the fallback.
        const auto reader = OpenBytes(bytes);
        TQNConversationScanItemList rows;
        EXPECT_THROW(
            TQNConSysFastIndex::TryReadPackageFromReader(reader.get(), QStringLiteral("DeusExConText.u"), &rows),
            EQNUnrealPackageError);
        EXPECT_TRUE(rows.isEmpty());
    }

    // Expected: the fast scan of the intact sample with each conversation's events (read
    // through a cache) behind its flag rows, one level deeper and in its mission.
    const QByteArray intact = QNTestConversationPackage();
    const TQNConversationScanItemList scan = FastScan(intact);
    TQNConversationScanItemList expected;
    // Every row of the intact scan is copied. After a conversation row, its directly nested flag
    // rows are copied first, and then its events are appended, which is the order the fallback
    // emits.
    for (qsizetype i = 0; i < scan.size(); ++i) {
        expected.append(scan[i]);
        if (scan[i].Kind != qncikConversation)
            continue;
        const TQNConversationScanItem conversation = scan[i];
        // The outer index is advanced here so these flag rows are not copied twice. A flag at any
        // other level ends the run; for example, a level-2 conversation takes only the following
        // level-3 flag rows.
        while (i + 1 < scan.size() && scan[i + 1].Kind == qncikFlag && scan[i + 1].Level == conversation.Level + 1)
            expected.append(scan[++i]);
        for (TQNConversationScanItem event : FastEvents(intact, conversation.ObjectIndex)) {
            // Event levels from FastEvents are relative, so adding the conversation's level nests
            // them under it; a relative 1 becomes 3 under a level-2 conversation, as in the next
            // test's summaries.
            event.Level += conversation.Level;
            // The mission fields are copied so that these rows match the fallback's event rows,
            // which carry their conversation's mission.
            event.MissionNumber = conversation.MissionNumber;
            event.MissionDescription = conversation.MissionDescription;
            expected.append(event);
        }
    }
    const TQNConversationScanItemList fallback = FallbackRows(bytes);
    // Summaries are compared first so that a mismatch prints readable lines; the full comparison
    // then checks every field.
    EXPECT_EQ(Summaries(fallback), Summaries(expected));
    EXPECT_EQ(fallback, expected);
}

// In a hand-built package, the conversation list holds an import and a conversation whose event
// chain runs into a texture and then a broken event. The test checks which rows the fallback still
// emits.
TEST(ConversationFallback, ReadsWhatItReachesThroughTheGeneralPropertyReader)
{
    TQNTestPackageWriter w(64, QStringLiteral("Pkg"));
    TQNTestConSysWriter c(w);
    AddBrokenOrphanFlag(c);
    // A link item to an imported conversation leads nowhere; an event chain runs into a
    // texture (listed by its class name) and ends at an event whose properties do not read.
    const int imported = w.AddImport(QStringLiteral("ConSys"), QStringLiteral("Conversation"),
                                     w.ImportPackage(QStringLiteral("Other")), QStringLiteral("Elsewhere"));
    // Raw bytes stand where tagged properties belong, so this event's properties fail to read and
    // the chain stops without a row for it.
    const int brokenEvent = c.Object(QStringLiteral("ConEventEnd"), QStringLiteral("Bad"),
                                     [](TQNTestProperties& P) { P.Raw(QNTestCompact(100000)); });
    // This texture export links onward to the broken event through nextEvent, so the walk passes
    // through an object that is not an event.
    const int texture =
        w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture")), QStringLiteral("Tex"), 0,
                    {w.Properties().Object(QStringLiteral("nextEvent"), brokenEvent).Bytes(), {}});
    const int events = c.EventChain({{QStringLiteral("ConEventTrigger"),
                                      {},
                                      [texture](TQNTestProperties& P) {
                                          P.Name(QStringLiteral("triggerTag"), QStringLiteral("Go"));
                                          P.Object(QStringLiteral("nextEvent"), texture);
                                      },
                                      {}}});
    // The conversation's events start at the chain built above; its other fields are left empty.
    const int conversation = c.Conversation(QStringLiteral("Con"), {{}, {}, {}, {}, 0, events});
    // The mission number -3 and the description Negative appear in the Mission row. Only the
    // exported conversation gets a row; the imported one gets none.
    c.ConversationList(QStringLiteral("List"), -3, QStringLiteral("Negative"), {imported, conversation});
    // Expected rows: the package (with the file name as detail and sound 0), the mission, the
    // conversation, the trigger (with its tag as detail), and the texture under its class name.
    // Neither the broken event nor the orphan flag gets a row.
    EXPECT_EQ(Summaries(FallbackRows(w.Build(), QStringLiteral("Pkg.u"))),
              QStringList({"0 Package [Pkg] detail=Pkg.u targets= npc= to= sound=0  label=",
                           "1 Mission [Negative] detail= targets= npc= to= sound=-1  label=",
                           "2 Conversation [Con] detail= targets= npc= to= sound=-1  label=",
                           "3 Event [Trigger] detail=Go targets= npc= to= sound=-1  label=",
                           "3 Event [Texture] detail= targets= npc= to= sound=-1  label="}));
}

// Dumps two objects of a hand-built package, by index and by reference, and checks every header
// line and one property line per type the writer supports.
TEST(ConversationDump, TheTextOfAnObject)
{
    TQNTestPackageWriter w(64, QStringLiteral("Dump"));
    TQNTestConSysWriter c(w);
    const int speech = c.Object(QStringLiteral("ConSpeech"), QStringLiteral("Line1"),
                                [](TQNTestProperties& P) { P.Int(QStringLiteral("soundID"), 7); });
    // Bytes 0 to 199, so the array dump shows 00 to 5F before its cut and then states the full
    // size.
    QByteArray array(200, '\0');
    for (int i = 0; i < array.size(); ++i)
        array[i] = char(i);
    const int thing = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Thing"));
    TQNTestProperties properties = w.Properties();
    // One property per type. Property i is written with array index 2, which the dump shows as
    // i[2]; tag 11 is a type the reader does not know.
    properties.Byte(QStringLiteral("b"), 200)
        .Int(QStringLiteral("i"), -5, 2)
        .Bool(QStringLiteral("t"), true)
        .Float(QStringLiteral("f"), 0.1f)
        .Object(QStringLiteral("o"), speech)
        .Object(QStringLiteral("z"), 0)
        .Class(QStringLiteral("c"), thing)
        .Name(QStringLiteral("n"), QStringLiteral("Wave"))
        .String(QStringLiteral("s"), "Hi")
        .Str(QStringLiteral("u"), QStringLiteral("Uni"))
        .Tag(QStringLiteral("a"), 9, array)
        .Struct(QStringLiteral("v"), QStringLiteral("Vector"),
                TQNTestBytes().U32(0x3F800000).U32(0).U32(0xBF800000).Data())
        .Tag(QStringLiteral("r"), 11, QByteArray(3, '\x7F'));
    // The two bytes after the properties become TrailingData = 01 02, and the group makes the
    // object path Group.Everything.
    const int everything = w.AddExport(thing, QStringLiteral("Everything"), w.AddGroup(QStringLiteral("Group")),
                                       {properties.Bytes() + QByteArray::fromHex("0102"), {}});
    // An export with an empty property list, used for the placeholder line checked at the end.
    const int bare = w.AddExport(thing, QStringLiteral("Bare"), 0, {w.Properties().Bytes(), {}});
    QTemporaryDir folder;
    const QString path = WriteFile(folder, QStringLiteral("Dump.u"), w.Build());
    // The expected PackageFileName is whatever name the package reader gives for this path, so the
    // test does not depend on how the path is resolved.
    const QString fullPath = TQNUnrealPackageReader(path).FileName();
    // The C locale fixes the decimal point in the float line below; the German case is tested
    // separately.
    const TQNScopedLocale locale{QLocale::c()};

    // The speech export is index 1. Its ObjectPath has no group, and its reference is built from
    // class, package name and path.
    const TDump first = DumpByIndex(path, speech);
    EXPECT_TRUE(first.bOk);
    EXPECT_EQ(first.Text, QStringLiteral("ObjectIndex = 1\r\nObjectName = Line1\r\nObjectClassName = ConSpeech\r\n"
                                         "ObjectPath = Line1\r\nObjectReference = ConSpeech'Dump.Line1'\r\n"
                                         "PackageFileName = ") +
                              fullPath +
                              QStringLiteral("\r\nSerializedPropertyCount = 1\r\nTrailingDataSize = 0\r\n\r\n"
                                             "soundID: Int = 7\r\n"));
    EXPECT_TRUE(first.Error.isEmpty());

    // The reference is written in lower case and still matches, while the dump prints the names as
    // stored.
    const TDump all = DumpByReference(path, QStringLiteral("thing'DUMP.group.everything'"));
    ASSERT_TRUE(all.bOk) << all.Error.toStdString();
    QString hex;
    // Builds the first 96 bytes as uppercase two-digit hex separated by spaces (00 01 … 5F), the
    // part of the array the dump shows before cutting off.
    for (int i = 0; i < 96; ++i)
        hex += QStringLiteral("%1 ").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    hex.chop(1);
    const QStringList lines = all.Text.split(QStringLiteral("\r\n"));
    // The text is split on CRLF, so the nine header lines come first. SerializedPropertyCount = 13
    // counts the tagged properties written above.
    EXPECT_EQ(lines.mid(0, 9),
              QStringList({QStringLiteral("ObjectIndex = %1").arg(everything), "ObjectName = Everything",
                           "ObjectClassName = Thing", "ObjectPath = Group.Everything",
                           "ObjectReference = Thing'Dump.Group.Everything'", "PackageFileName = " + fullPath,
                           "SerializedPropertyCount = 13", "TrailingDataSize = 2", "TrailingData = 01 02"}));
    // A blank line separates the header from the properties, and the final CRLF yields the empty
    // last element. A float shows 15 significant digits of its single-precision value, an object
    // shows its reference and class, and object 0 shows #0.
    EXPECT_EQ(lines.mid(9),
              QStringList({"", "b: Byte = 200", "i[2]: Int = -5", "t: Bool = True", "f: Float = 0.100000001490116",
                           "o: Object = ConSpeech'Dump.Line1' (ConSpeech)", "z: Object = #0",
                           "c: Class = Class'Engine.Thing' (Class)", "n: Name = Wave", "s: String = Hi", "u: Str = Uni",
                           "a: Array = <array raw data, 200 byte(s)> " + hex + " ... (200 byte(s) total)",
                           "v: Struct = <struct Vector, 12 byte(s)> 00 00 80 3F 00 00 00 00 00 00 80 BF",
                           "r: Unknown(11) = <raw data, 3 byte(s)> 7F 7F 7F", ""}));

    // With no properties, the text ends with a placeholder line instead of property lines.
    EXPECT_TRUE(
        DumpByIndex(path, bare)
            .Text.endsWith(QStringLiteral("TrailingDataSize = 0\r\n\r\n<No serialized property overrides.>\r\n")));
}

// Calls the value-text and hex formatters directly on single properties and byte arrays.
TEST(ConversationDump, FloatsInTheUsersLocaleAndOtherValueTexts)
{
    TQNUnrealSerializedProperty property;
    property.mPropertyType = uptFloat;
    property.mData = TQNTestBytes().U32(0x3DCCCCCD); // 0.1f
    {
        const TQNScopedLocale locale{QLocale(QLocale::German, QLocale::Germany)};
        // The German locale gives a decimal comma, with the same 15 significant digits as the
        // C-locale dump.
        EXPECT_EQ(TQNConversationsReader::SerializedPropertyValueText(property), QStringLiteral("0,100000001490116"));
        property.mData = TQNTestBytes().U32(0x49742410); // 1,000,001
        // A whole-valued float prints without decimals or group separators, even in the German
        // locale.
        EXPECT_EQ(TQNConversationsReader::SerializedPropertyValueText(property), QStringLiteral("1000001"));
    }
    const TQNScopedLocale locale{QLocale::c()};
    // Float data shorter than four bytes prints 0.
    property.mData = QByteArray(3, '\x01');
    EXPECT_EQ(TQNConversationsReader::SerializedPropertyValueText(property), QStringLiteral("0"));
    property.mPropertyType = uptStruct;
    property.mData = QByteArray::fromHex("ab");
    // A struct without a struct name leaves the name out of the prefix.
    EXPECT_EQ(TQNConversationsReader::SerializedPropertyValueText(property), QStringLiteral("<struct, 1 byte(s)> AB"));
    property.mPropertyType = uptInt;
    // The single byte AB is also too short for an Int, which prints 0.
    EXPECT_EQ(TQNConversationsReader::SerializedPropertyValueText(property), QStringLiteral("0"));
    property.mPropertyType = uptByte;
    property.mData.clear();
    // A Byte with no data prints 0 rather than failing.
    EXPECT_EQ(TQNConversationsReader::SerializedPropertyValueText(property), QStringLiteral("0"));
    // Type codes outside the known set are named Unknown(n).
    EXPECT_EQ(TQNConversationsReader::SerializedPropertyTypeName(12), QStringLiteral("Unknown(12)"));

    const QByteArray bytes = QByteArray::fromHex("0001ff");
    EXPECT_EQ(TQNConversationsReader::BytesToHexText(QByteArray()), QString());
    EXPECT_EQ(TQNConversationsReader::BytesToHexText(bytes), QStringLiteral("00 01 FF"));
    // A limit below the size cuts the list and appends the total. A limit equal to the size, or 0,
    // shows every byte.
    EXPECT_EQ(TQNConversationsReader::BytesToHexText(bytes, 2), QStringLiteral("00 01 ... (3 byte(s) total)"));
    EXPECT_EQ(TQNConversationsReader::BytesToHexText(bytes, 3), QStringLiteral("00 01 FF"));
    EXPECT_EQ(TQNConversationsReader::BytesToHexText(bytes, 0), QStringLiteral("00 01 FF"));
}

// Each bad input must return false with empty text and its own message. Then a reference in
// another case and a dump on an already open reader must give the same text.
TEST(ConversationDump, FailuresGiveFalseAndTheirMessage)
{
    QTemporaryDir folder;
    const QString path = WriteFile(folder, QStringLiteral("DeusExConText.u"), QNTestConversationPackage());
    const QString missing = folder.filePath(QStringLiteral("Missing.u"));
    struct Case {
        const char* Title;
        TDump Dump;
        QString Error;
    };
    // Index 0 and negative indices get the reader's own message, while 1000 gets the package's
    // export-index message. Both blank inputs report the file name, so it is checked before the
    // reference, and a whitespace-only path counts as empty.
    const Case cases[] = {
        {"index 0", DumpByIndex(path, 0), QStringLiteral("Conversation object index is invalid.")},
        {"negative index", DumpByIndex(path, -2), QStringLiteral("Conversation object index is invalid.")},
        {"index past the exports", DumpByIndex(path, 1000), QStringLiteral("Invalid Unreal export index.")},
        {"missing file", DumpByIndex(missing, 1),
         QStringLiteral("Unreal package was not found: ") + QDir::toNativeSeparators(missing)},
        {"blank file name", DumpByIndex(QStringLiteral("  "), 1),
         QStringLiteral("Conversation package file name is empty.")},
        {"blank file name first", DumpByReference(QString(), QString()),
         QStringLiteral("Conversation package file name is empty.")},
        {"blank reference", DumpByReference(path, QStringLiteral(" ")),
         QStringLiteral("Conversation object reference is empty.")},
        {"unknown reference", DumpByReference(path, QStringLiteral("Conversation'DeusExConText.Nobody'")),
         QStringLiteral("Conversation object \"Conversation'DeusExConText.Nobody'\" was not found in DeusExConText.u.")},
        {"reference of a missing file", DumpByReference(missing, QStringLiteral("X")),
         QStringLiteral("Unreal package was not found: ") + QDir::toNativeSeparators(missing)},
    };
    for (const Case& c : cases) {
        // Names the failing case in the test output.
        SCOPED_TRACE(c.Title);
        EXPECT_FALSE(c.Dump.bOk);
        EXPECT_TRUE(c.Dump.Text.isEmpty());
        EXPECT_EQ(c.Dump.Error, c.Error);
    }

    // A reference in another case, and the dump on a reader already open.
    const TDump found = DumpByReference(path, QStringLiteral("CONVERSATION'deusexcontext.meetpaul'"));
    EXPECT_TRUE(found.bOk);
    EXPECT_TRUE(found.Text.contains(QStringLiteral("ObjectReference = Conversation'DeusExConText.MeetPaul'\r\n")));
    TQNUnrealPackageReader reader(path);
    TDump open;
    // ConversationIndex finds the export index of the same conversation in the fast scan of the
    // same sample, so this dump must match the one found by reference.
    open.bOk = TQNConversationsReader::TryBuildObjectPropertiesTextFromReader(
        reader, ConversationIndex(FastScan(QNTestConversationPackage()), QStringLiteral("MeetPaul")), open.Text,
        open.Error);
    EXPECT_TRUE(open.bOk);
    EXPECT_EQ(open.Text, found.Text);
    // After the dump, the reader still has memory-backed range reads enabled.
    EXPECT_TRUE(reader.IsMemoryBackedRangeReadsEnabled());
}
