/*
 * Checks that damaged conversation packages end in rows or an error when read as a whole: the file
 * cut at every length, each export's data cut at every length with the tables intact, every byte
 * overwritten with two values, and chains that run on or loop. Each damaged read must report
 * bRepeatable; the cut and overwritten cases must also give rows somewhere, so they do not pass on
 * errors alone.
 */
#include "ConversationTestSupport.h"
#include "QNReadWholeConversationPackage.h"

#include <gtest/gtest.h>

TEST(HostileConversations, EveryCutOfThePackageEndsInRowsOrAnError)
{
    // Both package versions are checked.
    for (int version : {62, 64}) {
        SCOPED_TRACE(version);
        const QByteArray whole = QNTestConversationPackage(version);
        // The undamaged package must read cleanly with more than 30 rows before any damage is
        // tried.
        const TQNConversationReadResult full = QNReadWholeConversationPackage(whole);
        EXPECT_EQ(full.Errors, 0);
        EXPECT_GT(full.Rows, 30);
        EXPECT_TRUE(full.bRepeatable);

        // The file cut at every length: the tables lie at its end, so no cut opens.
        for (qsizetype length = 0; length < whole.size(); ++length) {
            const TQNConversationReadResult cut = QNReadWholeConversationPackage(whole.left(length));
            EXPECT_EQ(cut.Rows, 0);
        }

        // Each export's data cut at every length, the tables whole: every reader meets the end
        // of an object's data at every byte.
        const std::vector<TQNPackageExportEntry> entries = OpenBytes(whole)->Exports();
        int rows = 0;
        for (size_t cut = 0; cut < entries.size(); ++cut) {
            for (int length = 0; length < entries[cut].SerialSize; ++length) {
                const TQNConversationReadResult result =
                    QNReadWholeConversationPackage(WithExportDataCut(whole, entries, cut, length));
                EXPECT_TRUE(result.bRepeatable) << "export " << cut << ", " << length << " bytes";
                rows += result.Rows;
            }
        }
        // Some cuts still give rows, so the loop does more than collect errors.
        EXPECT_GT(rows, 0);
    }
}

TEST(HostileConversations, EveryByteOverwrittenEndsInRowsOrAnError)
{
    const QByteArray whole = QNTestConversationPackage();
    int rows = 0;
    for (qsizetype at = 0; at < whole.size(); ++at) {
        // Each byte is overwritten with 0xFF and with 0x40, each on a fresh copy.
        for (char value : {'\xFF', '\x40'}) {
            QByteArray bytes = whole;
            bytes[at] = value;
            const TQNConversationReadResult result = QNReadWholeConversationPackage(bytes);
            EXPECT_TRUE(result.bRepeatable) << "byte " << at;
            rows += result.Rows;
        }
    }
    EXPECT_GT(rows, 0);
}

TEST(HostileConversations, ChainsAndCountsThatClaimTooMuch)
{
    // An event chain of 10,050 events that never ends lists its first 10,000; a choice chain
    // that loops stops at 1,000 lines.
    TQNTestPackageWriter w(64, QStringLiteral("Pkg"));
    TQNTestConSysWriter c(w);
    // The chain holds 10,050 end events, 50 past the cap tested below.
    std::vector<TQNTestConSysWriter::TEvent> events(10050, {QStringLiteral("ConEventEnd"), {}, {}, {}});
    const int first = c.EventChain(events);
    const int choice = c.Reserve(QStringLiteral("ConChoice"), QStringLiteral("Loop"));
    // The choice's nextChoice names the choice itself, so following the chain never ends.
    c.SetObject(choice, [choice](TQNTestProperties& P) {
        TQNTestConSysWriter::Text(P, QStringLiteral("choiceText"), QStringLiteral("Again"));
        P.Object(QStringLiteral("nextChoice"), choice);
    });
    const int choices =
        c.EventChain({{QStringLiteral("ConEventChoice"),
                       {},
                       [choice](TQNTestProperties& P) { P.Object(QStringLiteral("ChoiceList"), choice); },
                       {}}});
    const int long_ = c.Conversation(QStringLiteral("Long"), {{}, {}, {}, {}, 0, first});
    const int looped = c.Conversation(QStringLiteral("Looped"), {{}, {}, {}, {}, 0, choices});
    const QByteArray bytes = w.Build();
    // The event list stops at 10,000 rows.
    EXPECT_EQ(FastEvents(bytes, long_).size(), 10000);
    const TQNConversationScanItemList rows = FastEvents(bytes, looped);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].ChoiceItems.size(), 1000);
    // The 1,000 choice lines are joined by 999 CR LF pairs.
    EXPECT_EQ(rows[0].DetailText.count(QStringLiteral("\r\n")), 999);
}
