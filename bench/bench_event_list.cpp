// The conversation event list: every row of a conversation is measured when the browser lays
// the list out and drawn when it scrolls into view. A long conversation of the game, 200
// events: half speeches of 100 to 200 characters, the rest choices, flag checks and sets,
// jumps, camera moves, animations, triggers, comments and random labels.
#include "BenchApplication.h"
#include "GameTextGenerator.h"
#include "QNConversationEventListRenderer.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kEvents = 200;
constexpr int kWidth = 1000;

using R = TQNConversationEventListRenderer;

// Builds the rows the benchmarks share. Even events are speeches and odd events cycle through
// eight other kinds, so each run measures the same mix of row shapes.
std::vector<TQNConversationScanItem> ConversationRows()
{
    TGameTextGenerator text(7);
    // Each row starts as a level-1 event carrying a caption and detail text; speeches change Kind
    // after the call.
    const auto row = [](const char* ACaption, const QString& ADetail) {
        TQNConversationScanItem item;
        item.Level = 1;
        item.Kind = qncikEvent;
        item.Caption = QString::fromLatin1(ACaption);
        item.DetailText = ADetail;
        return item;
    };
    std::vector<TQNConversationScanItem> rows;
    for (int e = 0; e < kEvents; ++e) {
        TQNConversationScanItem item;
        if (e % 2 == 0) {
            // Because e is even here, e % 4 is 0 or 2. Events 0, 4, 8 and so on get PaulDenton
            // speaking to JCDenton, and events 2, 6, 10 and so on get the reverse.
            item = row("Speech", text(100, 200) + QStringLiteral("\r\nAudio File: Sound'Mission01.Speech%1'").arg(e));
            item.Kind = qncikSpeech;
            item.SpeakerName = e % 4 ? QStringLiteral("JCDenton") : QStringLiteral("PaulDenton");
            item.SpeakingToName = e % 4 ? QStringLiteral("PaulDenton") : QStringLiteral("JCDenton");
            item.SoundReference = QStringLiteral("Sound'Mission01.Speech%1'").arg(e);
        } else {
            // Odd events pick a kind from e / 2 modulo 8. For example, e = 1 gives 0 (Choice), e =
            // 3 gives 1 (Check Flags), and e = 15 gives 7, which falls to the Random Label case; e
            // = 17 starts the cycle again.
            switch ((e / 2) % 8) {
            case 0:
                item = row("Choice",
                           QStringLiteral("- %1 [Goto: A]\r\nFlags: M01_Met=True | Kills=False\r\n- %2 [Goto: B]")
                               .arg(text(20, 60), text(20, 60)));
                break;
            case 1:
                item = row("Check Flags", QStringLiteral("M01_Met=True\r\nKills=False Expires: 3\r\nJump To Label: A"));
                break;
            case 2:
                item = row("Set Flags", QStringLiteral("M01_Met=True Expires: 0\r\nKills=False Expires: 2"));
                break;
            case 3:
                item = row("Jump", QStringLiteral("Jump to Label: A\r\nConversation ID: 4"));
                break;
            case 4:
                item = row("Move Camera", QStringLiteral("Speakers\r\nCamera Position: Head Shot Mid"));
                break;
            case 5:
                item = row("Animation", QStringLiteral("Animate: PaulDenton\r\nSequence: Shoot"));
                break;
            case 6:
                item = row("Comment", text(60, 300));
                break;
            default:
                // Random Label rows have empty detail text and carry their content in the two
                // random-label fields instead.
                item = row("Random Label", QString());
                item.RandomLabelsText = QStringLiteral("A\r\nB\r\nC");
                item.RandomOptionsText = QStringLiteral("Cycle Events: True\r\nOnly Cycle Once: False");
                break;
            }
        }
        // Labels fall on events 0, 10, ..., 190, which makes 20 labels. All of these are even, so
        // only speech rows get one.
        if (e % 10 == 0)
            item.EventLabel = QStringLiteral("Label%1").arg(e);
        rows.push_back(item);
    }
    return rows;
}

// Members are built in declaration order, so Application comes up before the model and the tree
// are created.
struct TEventList {
    // The model has one empty row per event and four columns; the rows' content comes from Rows,
    // and the model only supplies indexes for painting.
    TEventList() : Rows(ConversationRows()), Model(kEvents, 4)
    {
        R::ConfigureTree(&Tree);
        Tree.setModel(&Model);
        Tree.resize(kWidth, 800);
        Tree.show();
    }
    struct TApplication {
        TApplication() { EnsureBenchApplication(); }
    } Application; // before any widget
    std::vector<TQNConversationScanItem> Rows;
    QStandardItemModel Model;
    QTreeView Tree;
};

TEventList& List()
{
    // Built on first use and shared by both benchmarks, so the tree is shown only once per run.
    static TEventList list;
    return list;
}

void BM_MeasureEventRows(benchmark::State& AState)
{
    TEventList& list = List();
    // Takes the screen density from the registered arguments, 96 or 144, so measuring cost can be
    // compared across scales.
    const int ppi = int(AState.range(0));
    for (auto _ : AState) {
        int total = 0;
        for (const TQNConversationScanItem& row : list.Rows)
            total += R::MeasureItem(&list.Tree, row, ppi);
        benchmark::DoNotOptimize(total);
    }
    AState.SetItemsProcessed(AState.iterations() * kEvents);
}
BENCHMARK(BM_MeasureEventRows)->Arg(96)->Arg(144)->Unit(benchmark::kMillisecond);

void BM_PaintEventRows(benchmark::State& AState)
{
    TEventList& list = List();
    // Heights are measured once at 96, outside the timed loop, so only painting is timed and each
    // rectangle fits the row drawn into it.
    std::vector<int> heights;
    for (const TQNConversationScanItem& row : list.Rows)
        heights.push_back(R::MeasureItem(&list.Tree, row, 96));
    // Every row is painted at the origin of the same 256-pixel-high image, which reuses one
    // surface for all rows rather than laying out a full page.
    QImage image(kWidth, 256, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (auto _ : AState) {
        for (int i = 0; i < kEvents; ++i) {
            R::PaintItem(&list.Tree, &painter, list.Model.index(i, 0), QRect(0, 0, kWidth, heights[size_t(i)]),
                         list.Rows[size_t(i)], {i == 5, i == 7}, i, 96);
        }
    }
    AState.SetItemsProcessed(AState.iterations() * kEvents);
}
BENCHMARK(BM_PaintEventRows)->Unit(benchmark::kMillisecond);

} // namespace
