#include "GameTextGenerator.h"
#include "QNConSysFastIndex.h"
#include "QNConversationsReader.h"
#include "QNTestConSysWriter.h"
#include "QNUnrealPackageReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


namespace {

constexpr int kMissions = 10;
constexpr int kConversationsPerMission = 40;
constexpr int kEventsPerConversation = 50;
constexpr qsizetype kPackageSize = 5000000;

using TEvent = TQNTestConSysWriter::TEvent;
using P = TQNTestProperties;

// A conversation package the size of the game's: a mission list, 10 missions of 40
// conversations, each with two required flags and 50 events, half of them speeches of 100 to
// 200 characters, the rest choices, flag checks and sets, jumps, camera moves, animations,
// triggers, comments and random labels. Every event also carries the properties the readers
// skip (its type, its conversation, speaker objects), and the package is filled up to 5 MB
// with objects of other classes. With bBroken an unreachable broken flag reference makes the
// fast index fail, so that the fallback reader walks the package itself.
QByteArray ConversationPackage(bool bBroken)
{
    TQNTestPackageWriter w(68, QStringLiteral("DeusExConText"));
    TQNTestConSysWriter c(w);
    TGameTextGenerator text(5);
    std::vector<int> lists;
    for (int m = 0; m < kMissions; ++m) {
        const QString audio = QStringLiteral("Mission%1").arg(m + 1, 2, 10, QLatin1Char('0'));
        std::vector<int> conversations;
        for (int k = 0; k < kConversationsPerMission; ++k) {
            const int conversation =
                c.Reserve(QStringLiteral("Conversation"), QStringLiteral("Con_%1_%2").arg(m).arg(k));
            const auto common = [conversation](P& p, int AType) {
                p.Byte(QStringLiteral("eventType"), std::uint8_t(AType));
                p.Object(QStringLiteral("conversation"), conversation);
            };
            std::vector<TEvent> events;
            for (int e = 0; e < kEventsPerConversation; ++e) {
                const QString label = e % 10 == 0 ? QStringLiteral("Label%1").arg(e) : QString();
                if (e % 2 == 0) {
                    const int speech = c.Speech(text(100, 200), e);
                    events.push_back({QStringLiteral("ConEventSpeech"),
                                      label,
                                      [=](P& p) {
                                          common(p, 0);
                                          TQNTestConSysWriter::Text(p, QStringLiteral("speakerName"),
                                                                    QStringLiteral("JCDenton"));
                                          TQNTestConSysWriter::Text(p, QStringLiteral("speakingToName"),
                                                                    QStringLiteral("PaulDenton"));
                                          p.Object(QStringLiteral("conSpeech"), speech);
                                          p.Bool(QStringLiteral("bContinued"), false);
                                          p.Byte(QStringLiteral("speechFont"), 1);
                                      },
                                      {}});
                    continue;
                }
                switch (e % 10) {
                case 1: {
                    const int flags = c.FlagChain({{QStringLiteral("Met_%1").arg(k), true, 0}});
                    const int choices =
                        c.ChoiceChain({{text(20, 40), QStringLiteral("Label0"), 0, -1, e, flags, true},
                                       {text(20, 40), QStringLiteral("Label10"), 0, -1, e + 1, 0, false},
                                       {text(20, 40), {}, 0, -1, -1, 0, false}});
                    events.push_back({QStringLiteral("ConEventChoice"),
                                      label,
                                      [=](P& p) {
                                          common(p, 1);
                                          p.Object(QStringLiteral("ChoiceList"), choices);
                                      },
                                      {}});
                    break;
                }
                case 3: {
                    const int flags = c.FlagChain({{QStringLiteral("Talked_%1_%2").arg(m).arg(k), true, 0},
                                                   {QStringLiteral("Angry_%1").arg(k), false, 2}});
                    events.push_back({QLatin1String(e % 20 == 3 ? "ConEventCheckFlag" : "ConEventSetFlag"),
                                      label,
                                      [=](P& p) {
                                          common(p, 2);
                                          p.Object(QStringLiteral("flagRef"), flags);
                                          TQNTestConSysWriter::Text(p, QStringLiteral("setLabel"),
                                                                    QStringLiteral("Label20"));
                                      },
                                      {}});
                    break;
                }
                case 5:
                    events.push_back({QStringLiteral("ConEventJump"),
                                      label,
                                      [=](P& p) {
                                          common(p, 3);
                                          TQNTestConSysWriter::Text(p, QStringLiteral("jumpLabel"),
                                                                    QStringLiteral("Label30"));
                                      },
                                      {}});
                    break;
                case 7:
                    events.push_back(
                        {QLatin1String(e % 20 == 7 ? "ConEventMoveCamera" : "ConEventAnimation"),
                         label,
                         [=](P& p) {
                             common(p, 4);
                             p.Byte(QStringLiteral("cameraType"), 1).Byte(QStringLiteral("cameraPosition"), 6);
                             TQNTestConSysWriter::Text(p, QStringLiteral("eventOwnerName"),
                                                       QStringLiteral("PaulDenton"));
                             p.Name(QStringLiteral("sequence"), QStringLiteral("Wave"));
                         },
                         {}});
                    break;
                default:
                    if (e == kEventsPerConversation - 1)
                        events.push_back({QStringLiteral("ConEventEnd"), label, [=](P& p) { common(p, 5); }, {}});
                    else if (e % 3 == 0)
                        events.push_back({QStringLiteral("ConEventRandomLabel"), label, [=](P& p) { common(p, 6); },
                                          TQNTestConSysWriter::RandomLabelData(
                                              1, {QStringLiteral("Label0"), QStringLiteral("Label40")})});
                    else
                        events.push_back({QStringLiteral("ConEventTrigger"),
                                          label,
                                          [=](P& p) {
                                              common(p, 7);
                                              p.Name(QStringLiteral("triggerTag"), QStringLiteral("Alarm%1").arg(k));
                                          },
                                          {}});
                    break;
                }
            }
            const int eventList = c.EventChain(events);
            const int flags = c.FlagChain(
                {{QStringLiteral("M%1_Ready").arg(m), true, 0}, {QStringLiteral("Con%1_Done").arg(k), false, 0}});
            c.SetObject(conversation, [&](P& p) {
                p.Name(QStringLiteral("conName"), QStringLiteral("Con_%1_%2").arg(m).arg(k));
                TQNTestConSysWriter::Text(p, QStringLiteral("Description"), text(20, 60));
                TQNTestConSysWriter::Text(p, QStringLiteral("conOwnerName"), QStringLiteral("PaulDenton"));
                TQNTestConSysWriter::Text(p, QStringLiteral("audioPackageName"), audio);
                p.Object(QStringLiteral("flagRefList"), flags);
                p.Object(QStringLiteral("eventList"), eventList);
                p.Bool(QStringLiteral("bCanBeInterrupted"), true);
            });
            conversations.push_back(conversation);
        }
        lists.push_back(c.ConversationList(QStringLiteral("Mission%1List").arg(m), m + 1, text(10, 20), conversations));
    }
    c.MissionList(QStringLiteral("Missions"), lists);
    if (bBroken)
        c.Object(QStringLiteral("ConFlagRef"), QStringLiteral("Broken"), [](P& p) { p.Raw(QNTestCompact(1000000)); });
    // Objects of other classes up to the package's size.
    const int other = w.ImportClass(QStringLiteral("Core"), QStringLiteral("TextBuffer"));
    const QByteArray filler(50000, 'x');
    for (int i = 0; w.Build().size() < kPackageSize - filler.size(); ++i)
        w.AddExport(other, QStringLiteral("Buffer%1").arg(i), 0, {w.Properties().Bytes() + filler, {}});
    return w.Build();
}

// The package written to a file once per run; readers open it as the browser does.
class TPackageFile {
public:
    explicit TPackageFile(bool bBroken)
        : mBytes(ConversationPackage(bBroken)), mPath(mFolder.filePath(QStringLiteral("DeusExConText.u")))
    {
        QFile file(mPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(mBytes);
    }
    const QString& Path() const { return mPath; }
    void Report(benchmark::State& State) const { State.counters["file_MB"] = double(mBytes.size()) / 1e6; }

private:
    QTemporaryDir mFolder;
    QByteArray mBytes;
    QString mPath;
};

const TPackageFile& Package(bool bBroken)
{
    static const TPackageFile intact(false);
    static const TPackageFile broken(true);
    return bBroken ? broken : intact;
}

// Per iteration a reader is opened on the file and everything made is freed outside the timed
// region: what is timed is the read itself, from the opened reader to the last row.
struct TIteration {
    std::unique_ptr<TQNUnrealPackageReader> Reader;
    TQNConversationScanItemList Items;
    std::unique_ptr<TQNConSysFastConversationCache> Cache;
};

void Prepare(benchmark::State& State, const TPackageFile& APackage, TIteration& Iteration)
{
    State.PauseTiming();
    Iteration = TIteration();
    Iteration.Reader = std::make_unique<TQNUnrealPackageReader>(APackage.Path());
    State.ResumeTiming();
}

void Finish(benchmark::State& State, const TPackageFile& APackage, std::int64_t ARows)
{
    State.SetItemsProcessed(ARows);
    State.counters["rows"] = double(ARows) / double(State.iterations());
    APackage.Report(State);
}

// Runs Read(iteration, package file) per iteration and counts the rows it left in the list.
template <typename TRead>
void RunRead(benchmark::State& State, bool bBroken, TRead Read)
{
    const TPackageFile& package = Package(bBroken);
    std::int64_t rows = 0;
    TIteration iteration;
    for (auto _ : State) {
        Prepare(State, package, iteration);
        Read(iteration, package.Path());
        rows += iteration.Items.size();
    }
    Finish(State, package, rows);
}

// The scan with its cache, then every conversation's events: what the browser does for a
// package whose every conversation the user opens.
void BM_ConversationScanAndEveryConversation(benchmark::State& State)
{
    RunRead(State, false, [](TIteration& Iteration, const QString& APath) {
        TQNConversationScanItemList& items = Iteration.Items;
        TQNConSysFastIndex::TryReadPackageFromReaderWithCache(Iteration.Reader, APath, &items, Iteration.Cache);
        const qsizetype scanned = items.size();
        for (qsizetype i = 0; i < scanned; ++i)
            if (items[i].Kind == qncikConversation)
                Iteration.Cache->TryReadConversation(items[i].ObjectIndex, &items);
    });
}
BENCHMARK(BM_ConversationScanAndEveryConversation)->Unit(benchmark::kMillisecond);

// The scan alone: what a whole-game scan costs per package once its reader is open.
void BM_ConversationScan(benchmark::State& State)
{
    RunRead(State, false, [](TIteration& Iteration, const QString& APath) {
        TQNConSysFastIndex::TryReadPackageFromReaderWithCache(Iteration.Reader, APath, &Iteration.Items,
                                                              Iteration.Cache);
    });
}
BENCHMARK(BM_ConversationScan)->Unit(benchmark::kMillisecond);

// The fallback reader on the same package with one broken unreachable object: the failed fast
// read, then every object read through the general property reader and every row made.
void BM_ConversationFallback(benchmark::State& State)
{
    RunRead(State, true, [](TIteration& Iteration, const QString& APath) {
        TQNConversationsReader::ReadPackageFromReader(Iteration.Reader.get(), APath, &Iteration.Items);
    });
}
BENCHMARK(BM_ConversationFallback)->Unit(benchmark::kMillisecond);

// Opening the package: its tables, 44,000 names and exports (outside the figures above).
void BM_ConversationPackageOpen(benchmark::State& State)
{
    const TPackageFile& package = Package(false);
    for (auto _ : State)
        benchmark::DoNotOptimize(std::make_unique<TQNUnrealPackageReader>(package.Path()));
    package.Report(State);
}
BENCHMARK(BM_ConversationPackageOpen)->Unit(benchmark::kMillisecond);

} // namespace
