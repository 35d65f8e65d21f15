/*
 * Tests the fast ConSys index builder: the class-name and property-name lookups, which object
 * kinds each parse mode keeps, how tags of each type fill the fields of a record, state frames and
 * trailing bytes, the message of each format error, and how a failed lazy parse behaves. Each test
 * builds a package in memory with the test writers, opens it with a package reader and parses it
 * with TQNConSysFastIndexBuilder. The last test measures the builder's largest single allocation
 * with the allocation probe.
 */
#include "AllocationProbe.h"
#include "ConversationTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A package holding one export of the class with the tag bytes that Fill writes.
QByteArray OneObject(const QString& AClassName,
                     const std::function<void(TQNTestPackageWriter&, TQNTestProperties&)>& Fill,
                     const QByteArray& ATrailing = QByteArray())
{
    // Every one-object package is written at version 64 under the package name "Pkg".
    TQNTestPackageWriter w(64, QStringLiteral("Pkg"));
    TQNTestConSysWriter c(w);
    // Fill receives the writer as well, so a hand-made tag can register its name in the package's
    // name table.
    c.Object(
        AClassName, QStringLiteral("Obj"), [&](TQNTestProperties& P) { Fill(w, P); }, ATrailing);
    return w.Build();
}

// The record of object 1, parsed in the mode.
struct TParsed {
    // Reader is declared before Builder, so it is built first and destroyed last; the builder
    // keeps only its raw pointer.
    std::unique_ptr<TQNUnrealPackageReader> Reader;
    std::unique_ptr<TQNConSysFastIndexBuilder> Builder;

    explicit TParsed(const QByteArray& Bytes, TQNConSysParseMode Mode = cspmFull)
        : Reader(OpenBytes(Bytes)),
          Builder(std::make_unique<TQNConSysFastIndexBuilder>(Reader.get(), QStringLiteral("Pkg.u")))
    {
        // The parse runs in the constructor, so every TParsed is already parsed in its mode.
        Builder->ParsePackage(Mode);
    }
    // The default index 1 is the first export, the one OneObject writes.
    const TQNConSysObject* Object(int Index = 1) { return Builder->ObjectAt(Index); }
};

// Object is called as well as the parse, so that an error raised only when the record is reached
// is reported too.
QString ParseError(const QByteArray& Bytes)
{
    try {
        TParsed parsed(Bytes);
        parsed.Object();
    } catch (const EQNUnrealPackageError& error) {
        return error.Message();
    }
    return QString();
}

// A hand-made tag: name, info byte, then the bytes given.
QByteArray HandTag(TQNTestPackageWriter& W, const QString& AName, unsigned AInfo,
                   const QByteArray& ARest = QByteArray())
{
    // The tag bytes are written by hand, so a test can give any info byte and payload, including
    // ones the property writer would never produce.
    return TQNTestBytes().Compact(W.Name(AName)).U8(AInfo).Bytes(ARest);
}

} // namespace

TEST(ConSysKinds, ClassNamesGiveKindsWithoutRegardToCase)
{
    // The lookup ignores case; ConEvent classes with no kind of their own map to the generic event
    // kind, while a shorter prefix, an unrelated class and the empty name are unknown.
    const std::pair<const char*, TQNConSysObjectKind> cases[] = {
        {"ConversationMissionList", csoConversationMissionList},
        {"conversation", csoConversation},
        {"CONITEM", csoConItem},
        {"ConSpeech", csoConSpeech},
        {"ConEventSpeech", csoConEventSpeech},
        {"ConEventEnd", csoConEventEnd},
        {"ConEventDance", csoConEventGeneric},
        {"conevent", csoConEventGeneric},
        {"ConEv", csoUnknown},
        {"Texture", csoUnknown},
        {"", csoUnknown},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TQNConSysFastIndexBuilder::ClassNameToKind(QLatin1String(name)), kind);
    }
    // Unknown objects are never parsed in full mode; skeleton mode keeps flag references but skips
    // speech.
    EXPECT_FALSE(TQNConSysFastIndexBuilder::ObjectKindShouldBeParsed(csoUnknown, cspmFull));
    EXPECT_TRUE(TQNConSysFastIndexBuilder::ObjectKindShouldBeParsed(csoConEventGeneric, cspmFull));
    EXPECT_TRUE(TQNConSysFastIndexBuilder::ObjectKindShouldBeParsed(csoConFlagRef, cspmSkeleton));
    EXPECT_FALSE(TQNConSysFastIndexBuilder::ObjectKindShouldBeParsed(csoConSpeech, cspmSkeleton));

    // The names follow the order of the item kinds; the last two kinds share the name "Info".
    const QStringList names = {"Package", "Mission list", "Mission", "Conversation", "Event",
                               "Speech",  "Choice",       "Flag",    "Info",         "Info"};
    for (int kind = 0; kind < names.size(); ++kind)
        EXPECT_EQ(QNConversationItemKindName(TQNConversationItemKind(kind)), names[kind]);
    EXPECT_EQ(QNConSysPropertyName(cspkMissionNumber), QStringLiteral("missionNumber"));
    // Property names are also looked up without regard to case, and a name outside the list gives
    // cspkUnknown.
    EXPECT_EQ(QNConSysPropertyKindOfName(QStringLiteral("CHOICELIST")), cspkChoiceList);
    EXPECT_EQ(QNConSysPropertyKindOfName(QStringLiteral("Tag")), cspkUnknown);
}

TEST(ConSysParse, EachModeParsesItsKindsAndRecordsStartWithTheirDefaults)
{
    TQNTestPackageWriter w(64, QStringLiteral("Pkg"));
    TQNTestConSysWriter c(w);
    // This export has no data at all, yet its record must still hold every default.
    const int empty = w.AddExport(w.ImportClass(QStringLiteral("ConSys"), QStringLiteral("Conversation")),
                                  QStringLiteral("Empty"), 0, {});
    const int speech = c.Object(QStringLiteral("ConEventSpeech"), QStringLiteral("Say"), [](TQNTestProperties& P) {
        TQNTestConSysWriter::Text(P, QStringLiteral("speakerName"), QStringLiteral("Paul"));
    });
    // A Texture export with a property block gets no record in either mode.
    const int texture = w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture")),
                                    QStringLiteral("Tex"), 0, {w.Properties().Bytes(), {}});
    const QByteArray bytes = w.Build();

    TParsed skeleton(bytes, cspmSkeleton);
    const TQNConSysObject* record = skeleton.Object(empty);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ObjectIndex, empty);
    EXPECT_EQ(record->ClassName, QStringLiteral("Conversation"));
    EXPECT_EQ(record->UnrealObjectName, QStringLiteral("Empty"));
    EXPECT_EQ(record->Kind, csoConversation);
    EXPECT_EQ(record->MissionNumber, -1);
    EXPECT_EQ(record->SoundID, -1);
    EXPECT_EQ(record->SkillLevelNeeded, -1);
    EXPECT_EQ(record->ConID, -1);
    EXPECT_EQ(record->EventList, 0);
    EXPECT_TRUE(record->ConName().isEmpty());
    // In skeleton mode the speech gets no record, nor does the texture.
    EXPECT_EQ(skeleton.Object(speech), nullptr);
    EXPECT_EQ(skeleton.Object(texture), nullptr);
    // Index 0, a negative index and one past the last export give null rather than an error.
    EXPECT_EQ(skeleton.Object(0), nullptr);
    EXPECT_EQ(skeleton.Object(-1), nullptr);
    EXPECT_EQ(skeleton.Object(texture + 1), nullptr);
    // Only the conversation has a record in skeleton mode; full mode adds the speech, giving 2.
    EXPECT_EQ(skeleton.Builder->RecordCount(), 1);

    TParsed full(bytes, cspmFull);
    ASSERT_NE(full.Object(speech), nullptr);
    EXPECT_EQ(full.Object(speech)->SpeakerName(), QStringLiteral("Paul"));
    EXPECT_EQ(full.Object(texture), nullptr);
    EXPECT_EQ(full.Builder->RecordCount(), 2);
}

TEST(ConSysParse, TagsFillTheirFieldsByType)
{
    // Each case writes one object of ClassName with Fill, parses it in full mode and hands its
    // record to Check.
    struct Case {
        const char* Title;
        QString ClassName;
        std::function<void(TQNTestPackageWriter&, TQNTestProperties&)> Fill;
        std::function<void(const TQNConSysObject&)> Check;
    };
    const Case cases[] = {
        {"value as a Bool", QStringLiteral("ConFlagRef"),
         [](TQNTestPackageWriter&, TQNTestProperties& P) { P.Bool(QStringLiteral("value"), true); },
         [](const TQNConSysObject& R) {
             // A Bool value sets bValue and leaves the Int field Value at 0; the next case shows
             // the reverse.
             EXPECT_TRUE(R.bValue);
             EXPECT_EQ(R.Value, 0);
         }},
        {"value as an Int", QStringLiteral("ConEventCheckPersona"),
         [](TQNTestPackageWriter&, TQNTestProperties& P) { P.Int(QStringLiteral("value"), 250); },
         [](const TQNConSysObject& R) {
             EXPECT_FALSE(R.bValue);
             EXPECT_EQ(R.Value, 250);
         }},
        {"a Bool tag of size code 0 is two bytes", QStringLiteral("ConChoice"),
         [](TQNTestPackageWriter& W, TQNTestProperties& P) {
             // The hand tag has no bytes behind its info byte; choiceText reading after it shows
             // the parser took none.
             P.Raw(HandTag(W, QStringLiteral("bDisplayAsSpeech"), 0x83));
             TQNTestConSysWriter::Text(P, QStringLiteral("choiceText"), QStringLiteral("Go"));
         },
         [](const TQNConSysObject& R) {
             // The tag still sets the flag, and the choice text behind it is read from the right
             // offset.
             EXPECT_TRUE(R.bDisplayAsSpeech);
             EXPECT_EQ(R.ChoiceText(), QStringLiteral("Go"));
         }},
        {"a name in capitals", QStringLiteral("ConversationList"),
         [](TQNTestPackageWriter&, TQNTestProperties& P) { P.Int(QStringLiteral("MISSIONNUMBER"), 9); },
         [](const TQNConSysObject& R) { EXPECT_EQ(R.MissionNumber, 9); }},
        {"an Int of one byte keeps the default and the next tag reads", QStringLiteral("ConSpeech"),
         [](TQNTestPackageWriter& W, TQNTestProperties& P) {
             // A one-byte payload is too short for an Int: soundID keeps its default of -1 and the
             // byte is skipped, so speech still reads.
             P.Raw(HandTag(W, QStringLiteral("soundID"), 0x02, QByteArray(1, '\x05')));
             TQNTestConSysWriter::Text(P, QStringLiteral("speech"), QStringLiteral("Hi"));
         },
         [](const TQNConSysObject& R) {
             EXPECT_EQ(R.SoundID, -1);
             EXPECT_EQ(R.Speech(), QStringLiteral("Hi"));
         }},
        {"an Int of 12 bytes takes the first four", QStringLiteral("ConSpeech"),
         [](TQNTestPackageWriter& W, TQNTestProperties& P) {
             // Of a twelve-byte payload the first four bytes give 77 and the other eight are
             // skipped, so expiration still reads as 4.
             P.Raw(HandTag(W, QStringLiteral("soundID"), 0x32, TQNTestBytes().I32(77).I32(1).I32(2)));
             P.Int(QStringLiteral("expiration"), 4);
         },
         [](const TQNConSysObject& R) {
             EXPECT_EQ(R.SoundID, 77);
             EXPECT_EQ(R.Expiration, 4);
         }},
        {"a string shorter than its length", QStringLiteral("ConSpeech"),
         [](TQNTestPackageWriter& W, TQNTestProperties& P) {
             // The string's length claims more characters than the payload holds; the record keeps
             // the six that are present.
             P.Raw(HandTag(W, QStringLiteral("speech"), 0x5D, TQNTestBytes().U8(7).Compact(10).Ascii("abcdef")));
         },
         [](const TQNConSysObject& R) { EXPECT_EQ(R.Speech(), QStringLiteral("abcdef")); }},
        {"UTF-16 and Windows-1252 strings", QStringLiteral("ConEventAddGoal"),
         [](TQNTestPackageWriter&, TQNTestProperties& P) {
             // Str writes UTF-16 and String writes single bytes, which are read as Windows-1252,
             // so 0xEF becomes ï and 0x80 becomes the euro sign.
             P.Str(QStringLiteral("goalText"), QStringLiteral("Caf\u00E9 \u263A"));
             P.String(QStringLiteral("noteText"), QByteArray("Na\xEFve \x80"));
         },
         [](const TQNConSysObject& R) {
             EXPECT_EQ(R.GoalText(), QStringLiteral("Caf\u00E9 \u263A"));
             EXPECT_EQ(R.NoteText(), QStringLiteral("Na\u00EFve \u20AC"));
         }},
        {"a tag of another type is skipped", QStringLiteral("ConversationList"),
         [](TQNTestPackageWriter&, TQNTestProperties& P) {
             // Each tag has the wrong type for its field: text for missionNumber, an Int for
             // missionDescription and a Float for conversations, so all three keep their defaults.
             TQNTestConSysWriter::Text(P, QStringLiteral("missionNumber"), QStringLiteral("12"));
             P.Int(QStringLiteral("missionDescription"), 5);
             P.Float(QStringLiteral("conversations"), 1.0f);
         },
         [](const TQNConSysObject& R) {
             EXPECT_EQ(R.MissionNumber, -1);
             EXPECT_TRUE(R.MissionDescription().isEmpty());
             EXPECT_EQ(R.Conversations, 0);
         }},
        {"Class tags are object indexes, with references where kept", QStringLiteral("ConEventJump"),
         [](TQNTestPackageWriter& W, TQNTestProperties& P) {
             // A Class tag stores an import, so JumpCon is negative and its reference text is
             // built from the import's package and class name.
             P.Class(QStringLiteral("jumpCon"),
                     W.ImportClass(QStringLiteral("ConSys"), QStringLiteral("Conversation")));
             // An Object tag naming an export keeps the positive index as it is.
             P.Object(QStringLiteral("nextEvent"), 1);
         },
         [](const TQNConSysObject& R) {
             EXPECT_LT(R.JumpCon, 0);
             EXPECT_EQ(R.JumpConReference(), QStringLiteral("Class'ConSys.Conversation'"));
             EXPECT_EQ(R.NextEvent, 1);
         }},
        {"of array elements the last one counts", QStringLiteral("ConEventMoveCamera"),
         [](TQNTestPackageWriter&, TQNTestProperties& P) {
             // cameraType's element 1 overrides element 0, and cameraPosition's element 200 counts
             // because it is the last one read.
             P.Byte(QStringLiteral("cameraType"), 2)
                 .Byte(QStringLiteral("cameraType"), 3, 1)
                 .Byte(QStringLiteral("cameraPosition"), 4, 200);
         },
         [](const TQNConSysObject& R) {
             EXPECT_EQ(R.CameraType, 3);
             EXPECT_EQ(R.CameraPosition, 4);
         }},
        {"names and unknown properties", QStringLiteral("ConEventTrigger"),
         [](TQNTestPackageWriter&, TQNTestProperties& P) {
             // The struct and the unknown 300-byte tag are passed over by their sizes, so the
             // names after them still read.
             P.Struct(QStringLiteral("Location"), QStringLiteral("Vector"), QByteArray(12, '\x01'));
             P.Name(QStringLiteral("triggerTag"), QStringLiteral("Alarm"));
             P.Tag(QStringLiteral("Junk"), 9, QByteArray(300, '\x02'));
             P.Name(QStringLiteral("sequence"), QStringLiteral("Wave"));
         },
         [](const TQNConSysObject& R) {
             EXPECT_EQ(R.TriggerTag(), QStringLiteral("Alarm"));
             EXPECT_EQ(R.Sequence(), QStringLiteral("Wave"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        // Every case starts from a fresh package, so no case can see another's tags.
        TParsed parsed(OneObject(c.ClassName, c.Fill));
        const TQNConSysObject* record = parsed.Object();
        ASSERT_NE(record, nullptr);
        c.Check(*record);
    }
}

TEST(ConSysParse, StateFramesAndTrailingBytes)
{
    TQNTestPackageWriter w(64, QStringLiteral("Pkg"));
    TQNTestConSysWriter c(w);
    // Twenty trailing bytes follow each of the first two objects' properties.
    const QByteArray trailing = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f1011121314");
    // A random label keeps its trailing bytes; the comment below is given the same bytes and keeps
    // none.
    const int random = c.Object(QStringLiteral("ConEventRandomLabel"), QStringLiteral("R"), {}, trailing);
    const int comment = c.Object(QStringLiteral("ConEventComment"), QStringLiteral("C"), {}, trailing);
    TQNTestProperties properties = w.Properties();
    TQNTestConSysWriter::Text(properties, QStringLiteral("conOwnerName"), QStringLiteral("Paul"));
    // A state frame comes before this export's properties; reading the owner name behind it shows
    // the parser steps over the frame.
    const int framed =
        w.AddExport(w.ImportClass(QStringLiteral("ConSys"), QStringLiteral("Conversation")), QStringLiteral("F"), 0,
                    {TQNTestPackageWriter::StateFrame(3, 4, 9) + properties.Bytes(), {}}, 0x02000000u);
    TParsed parsed(w.Build());
    EXPECT_EQ(parsed.Object(random)->TrailingData, trailing);
    EXPECT_TRUE(parsed.Object(comment)->TrailingData.isEmpty());
    EXPECT_EQ(parsed.Object(framed)->ConOwnerName(), QStringLiteral("Paul"));
}

TEST(ConSysParse, FormatErrorsCarryTheirMessages)
{
    // The hand-made bytes form the whole property block of one ConSpeech.
    const auto raw = [](const std::function<QByteArray(TQNTestPackageWriter&)>& Bytes) {
        return OneObject(QStringLiteral("ConSpeech"),
                         [&](TQNTestPackageWriter& W, TQNTestProperties& P) { P.Raw(Bytes(W)); });
    };
    // The cases are a name index of -1, one past the last name, payload sizes of 100 and -1,
    // string data that is rejected, and data that ends right after the info byte.
    const std::pair<QByteArray, QString> cases[] = {
        {raw([](TQNTestPackageWriter&) { return QNTestCompact(-1); }),
         QStringLiteral("Invalid ConSys property name index.")},
        // One past the last name.
        {raw([](TQNTestPackageWriter& W) { return QNTestCompact(W.NameCount()); }),
         QStringLiteral("Invalid ConSys property name index.")},
        {raw([](TQNTestPackageWriter& W) {
             return HandTag(W, QStringLiteral("speech"), 0x77, TQNTestBytes().I32(100));
         }),
         QStringLiteral("Invalid ConSys property payload size.")},
        {raw([](TQNTestPackageWriter& W) { return HandTag(W, QStringLiteral("speech"), 0x77, TQNTestBytes().I32(-1)); }),
         QStringLiteral("Invalid ConSys property payload size.")},
        {raw([](TQNTestPackageWriter& W) {
             return HandTag(W, QStringLiteral("speech"), 0x57, TQNTestBytes().U8(1).U8(0x40));
         }),
         QStringLiteral("Invalid string data in an Unreal conversation property.")},
        {raw([](TQNTestPackageWriter& W) { return HandTag(W, QStringLiteral("speech"), 0x02); }),
         QStringLiteral("Unexpected end of Unreal package.")},
    };
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(message.toStdString());
        // ParseError gives the message of the first error raised while parsing or reaching object
        // 1.
        EXPECT_EQ(ParseError(bytes), message);
    }
}

TEST(ConSysParse, AFailedLazyParseRaisesItsErrorOnEveryLaterCall)
{
    // The speech's first tag reads, the second names no name: a half-read record must never be
    // handed out as if it were whole.
    TQNTestPackageWriter w(64, QStringLiteral("Pkg"));
    TQNTestConSysWriter c(w);
    // The speech's first tag reads; the compact written after it is taken as a name index beyond
    // the name table.
    const int speech = c.Object(QStringLiteral("ConEventSpeech"), QStringLiteral("Say"), [](TQNTestProperties& P) {
        TQNTestConSysWriter::Text(P, QStringLiteral("speakerName"), QStringLiteral("Paul"));
        P.Raw(QNTestCompact(100000));
    });
    const int conversation = c.Conversation(QStringLiteral("Con"), {{}, {}, {}, {}, 0, speech});
    const auto reader = OpenBytes(w.Build());
    TQNConSysFastIndexBuilder builder(reader.get(), QStringLiteral("Pkg.u"));
    TQNConversationScanItemList rows;
    // The package scan succeeds because the speech is not parsed until its conversation is read.
    ASSERT_TRUE(builder.ReadPackage(&rows));
    const auto message = [&](const std::function<void()>& Read) {
        try {
            Read();
        } catch (const EQNUnrealPackageError& error) {
            return error.Message();
        }
        return QStringLiteral("no error");
    };
    // The conversation read parses the speech lazily and fails; so does every later call.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The same message comes from reading the conversation, from ObjectAt and from ObjectKind.
        EXPECT_EQ(message([&] { builder.ReadConversation(conversation, &rows); }),
                  QStringLiteral("Invalid ConSys property name index."));
        EXPECT_EQ(message([&] { builder.ObjectAt(speech); }), QStringLiteral("Invalid ConSys property name index."));
        EXPECT_EQ(message([&] { builder.ObjectKind(speech); }), QStringLiteral("Invalid ConSys property name index."));
    }
    // The failed speech leaves no record behind.
    EXPECT_EQ(builder.RecordCount(), 1); // the conversation only
}

TEST(ConSysParse, RecordsOnlyForParsedConSysExports)
{
    // A package may claim a huge export table: the builder keeps a few bytes per export and a
    // record only for the ConSys objects it parses.
    constexpr int kExports = 200000;
    TQNTestPackageWriter w(64, QStringLiteral("Pkg"));
    TQNTestConSysWriter c(w);
    // One conversation with a caption, which is the one record expected.
    c.Conversation(QStringLiteral("Con"), {QStringLiteral("Hello"), {}, {}, {}, 0, 0});
    const int thing = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Thing"));
    // The exports are added until the table holds 200,000 entries, all of a non-ConSys class.
    while (w.ExportCount() < kExports)
        w.AddExport(thing, QStringLiteral("T"), 0, {});
    const auto reader = OpenBytes(w.Build());
    // The probe is reset after the reader has opened, so only the builder's allocations are
    // measured.
    ResetLargestAllocation();
    TQNConSysFastIndexBuilder builder(reader.get(), QStringLiteral("Pkg.u"));
    TQNConversationScanItemList rows;
    ASSERT_TRUE(builder.ReadPackage(&rows));
    EXPECT_EQ(builder.RecordCount(), 1);
    // The largest block may hold eight bytes per export plus one entry: at most 1,600,008 bytes
    // for 200,000 exports.
    EXPECT_LE(LargestAllocation(), std::size_t(8) * (kExports + 1));
}
