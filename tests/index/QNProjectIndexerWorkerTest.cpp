#include "GameTreeFixture.h"
#include "QNParser.h"
#include "QNProjectIndex.h"
#include "QNProjectIndexerWorker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <map>
#include <tuple>

namespace {

struct TProgress {
    QString Text;
    bool bBusy = false;
    std::int32_t Processed = 0;
    std::int32_t Total = 0;
};

// Writes Count scripts Gen<Package><i>.uc into Root/<Package>/Classes; each ends with a
// Marker variable, so a parse that reached the end of its file has it.
void WriteScripts(TGameTreeFixture& Tree, const QString& Package, int Count, int BodyLines = 3)
{
    for (int i = 0; i < Count; ++i) {
        const QString name = QStringLiteral("Gen%1%2").arg(Package).arg(i);
        QString text =
            QStringLiteral("class %1 extends Object;\n\nfunction Work%2(int X)\n{\n    local int Y;\n").arg(name).arg(i);
        for (int line = 0; line < BodyLines; ++line)
            text += QStringLiteral("    Y = X * %1 + Y; // some work\n").arg(line);
        text += QStringLiteral("}\n\nvar int Marker;\n");
        Tree.WriteScript(Package, name + QStringLiteral(".uc"), text);
    }
}

// The folder's *.uc files in the order the indexer lists them.
QStringList ListedScripts(const QString& Folder)
{
    QStringList files;
    QDirIterator it(Folder, {QStringLiteral("*.uc")}, QDir::Files);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

// The running threads of this process, where the system tells (-1 elsewhere).
// The indexer's worker threads alive in this process (the index may run threads of its own).
int IndexerThreadCount()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    int count = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) &&
            comm.readAll().trimmed() == QByteArray(TQNProjectIndexerWorker::kWorkerThreadName))
            ++count;
    }
    return count;
}

class ProjectIndexerWorker : public ::testing::Test {
protected:
    void SetUp() override { mIndex.bAutoLoadClassesFromKnownDirectories = false; }

    std::unique_ptr<TQNProjectIndexerWorker> MakeIndexer(bool bAttach = true)
    {
        auto indexer = std::make_unique<TQNProjectIndexerWorker>();
        if (bAttach)
            indexer->AttachIndex(&mIndex);
        indexer->OnProgress = [this](TQNProjectIndexerWorker*, const QString& Text, bool bBusy, std::int32_t Processed,
                                     std::int32_t Total) {
            mProgress.push_back({Text, bBusy, Processed, Total});
            if (mStopWhen && mStopWhen(mProgress.back()) && mLoop)
                mLoop->quit();
        };
        return indexer;
    }

    // Runs the event loop until a progress report satisfies the condition (by default: the
    // end of the run). False on timeout.
    bool RunUntil(std::function<bool(const TProgress&)> Condition = {})
    {
        mStopWhen = Condition ? std::move(Condition) : [](const TProgress& P) { return !P.bBusy; };
        QEventLoop loop;
        mLoop = &loop;
        bool bTimedOut = false;
        QTimer::singleShot(30000, &loop, [&] {
            bTimedOut = true;
            loop.quit();
        });
        loop.exec();
        mLoop = nullptr;
        mStopWhen = {};
        return !bTimedOut;
    }

    // RunUntil the end, with the number of files each hand-over turn added to the index.
    bool RunCountingHandOvers(std::vector<std::size_t>& Turns)
    {
        // The index's size before each queued call the loop runs shows the turns.
        struct TCounter : QObject {
            TQNProjectIndex* Index = nullptr;
            std::vector<std::size_t> Counts;
            bool eventFilter(QObject* Watched, QEvent* Event) override
            {
                if (Event->type() == QEvent::MetaCall)
                    Counts.push_back(Index->ParsedFileCount());
                return QObject::eventFilter(Watched, Event);
            }
        } counter;
        counter.Index = &mIndex;
        QCoreApplication::instance()->installEventFilter(&counter);
        const bool bDone = RunUntil();
        QCoreApplication::instance()->removeEventFilter(&counter);
        counter.Counts.push_back(mIndex.ParsedFileCount());
        Turns.clear();
        for (std::size_t i = 1; i < counter.Counts.size(); ++i)
            if (counter.Counts[i] != counter.Counts[i - 1])
                Turns.push_back(counter.Counts[i] - counter.Counts[i - 1]);
        return bDone;
    }

    bool HasMarker(const QString& ClassName)
    {
        const TQNSymbol* symbol = nullptr;
        return mIndex.FindSymbolInClass(ClassName, QStringLiteral("Marker"), symbol);
    }

    TGameTreeFixture mTree;
    TQNProjectIndex mIndex;
    std::vector<TProgress> mProgress;
    std::function<bool(const TProgress&)> mStopWhen;
    QEventLoop* mLoop = nullptr;
};

} // namespace

TEST(ProjectIndexerWorkerRules, WorkerCountFollowsTheProcessors)
{
    const struct {
        int requested, processors, expected;
    } cases[] = {{6, 1, 1},   {6, 2, 1},  {6, 3, 3},  {6, 4, 4}, {6, 16, 6},
                 {10, 16, 6}, {0, 16, 1}, {-3, 8, 1}, {2, 8, 2}, {6, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << " on " << c.processors);
        EXPECT_EQ(TQNProjectIndexerWorker::ClampWorkerCount(c.requested, c.processors), c.expected);
    }
    TQNProjectIndexerWorker indexer;
    EXPECT_EQ(indexer.MaxWorkerCount(), TQNProjectIndexerWorker::GetDefaultWorkerCount());
    indexer.SetMaxWorkerCount(100);
    EXPECT_EQ(indexer.MaxWorkerCount(), TQNProjectIndexerWorker::ClampWorkerCount(6));
}

TEST(ProjectIndexerWorkerRules, ProgressTexts)
{
    const struct {
        const char* name;
        bool bBusy;
        int processed, total;
        const char* text;
    } cases[] = {
        {"/g/Engine/Classes/Foo.uc", true, 1, 3, "Indexing scripts: 33% (1/3) - Foo.uc"},
        {"/g/Engine/Classes/Pawn.uc", true, 420, 1000, "Indexing scripts: 42% (420/1000) - Pawn.uc"},
        {"/g/Engine/Classes", true, 0, 0, "Indexing scripts: scanning packages - Classes"},
        {"C:\\Game\\Core\\Classes", true, 0, -1, "Indexing scripts: scanning packages - Classes"},
        {"", true, 5, 4, "Indexing scripts: 100% (5/4)"},
        {"/g/Foo.uc", true, -1, 4, "Indexing scripts: 0% (-1/4) - Foo.uc"},
        {"/g/Foo.uc", false, 3, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(
            TQNProjectIndexerWorker::BuildProgressText(QString::fromLatin1(c.name), c.bBusy, c.processed, c.total),
            QString::fromLatin1(c.text));
    }
    EXPECT_EQ(TQNProjectIndexerWorker::NormalizeDirectoryKey(QStringLiteral("/Game/Core/CLASSES/")),
              QStringLiteral("/game/core/classes"));
}

TEST_F(ProjectIndexerWorker, IndexesTheGameTreeEndToEnd)
{
    mTree.WriteStandardGame();
    WriteScripts(mTree, QStringLiteral("Core"), 40);
    auto indexer = MakeIndexer();
    EXPECT_FALSE(indexer->IsBusy());
    indexer->QueueProjectRoot(mTree.Root(), false);
    EXPECT_TRUE(indexer->IsBusy());
    EXPECT_FALSE(indexer->ResetForFullReindex());
    ASSERT_TRUE(RunUntil());
    EXPECT_FALSE(indexer->IsBusy());

    // Core (Object + 40), Engine (Actor, Pawn), Game (GamePawn, GameTypes).
    const std::int32_t files = 45;
    EXPECT_EQ(mIndex.ParsedFileCount(), kBuiltinFileCount + std::size_t(files));
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(HasMarker(QStringLiteral("GenCore%1").arg(i))) << i;
    const TQNSymbol* symbol = nullptr;
    EXPECT_TRUE(mIndex.FindSymbolInClassOrParents(QStringLiteral("GamePawn"), QStringLiteral("Health"), symbol));
    EXPECT_FALSE(mIndex.FindClass(QStringLiteral("Unlisted"), symbol));

    ASSERT_FALSE(mProgress.empty());
    EXPECT_TRUE(mProgress.front().bBusy);
    EXPECT_TRUE(mProgress.front().Text.startsWith(QStringLiteral("Indexing scripts: ")));
    const TProgress& last = mProgress.back();
    EXPECT_EQ(last.Text, QString());
    EXPECT_EQ(last.Processed, files);
    EXPECT_EQ(last.Total, files);
    for (std::size_t i = 1; i < mProgress.size(); ++i)
        EXPECT_GE(mProgress[i].Processed, mProgress[i - 1].Processed);
    EXPECT_EQ(std::count_if(mProgress.begin(), mProgress.end(), [](const TProgress& P) { return !P.bBusy; }), 1);

    // Queued once per full reindex, whatever the spelling of the folder.
    const QString core = mTree.ClassesFolder(QStringLiteral("Core"));
    mProgress.clear();
    indexer->QueueDirectory(core.toUpper() + QLatin1Char('/'), false);
    indexer->QueueDirectory(core, false);
    EXPECT_FALSE(indexer->IsBusy());
    QCoreApplication::processEvents();
    EXPECT_TRUE(mProgress.empty());

    ASSERT_TRUE(indexer->ResetForFullReindex());
    mIndex.Clear();
    indexer->QueueDirectory(core, false);
    indexer->QueueDirectory(core, false);
    ASSERT_TRUE(RunUntil());
    EXPECT_EQ(mIndex.ParsedFileCount(), kBuiltinFileCount + 41);
    EXPECT_EQ(mProgress.back().Processed, 41);
    EXPECT_EQ(mProgress.back().Total, 41);
}

TEST_F(ProjectIndexerWorker, HandsParsesOverInTurnsOf32)
{
    WriteScripts(mTree, QStringLiteral("Many"), 70);
    auto indexer = MakeIndexer();
    indexer->QueueDirectory(mTree.Root() + QStringLiteral("/Many/Classes"), false);
    ASSERT_TRUE(indexer->WaitForWorkers(30000));
    ASSERT_EQ(indexer->PendingParsedFileCount(), 70);
    EXPECT_EQ(mIndex.ParsedFileCount(), kBuiltinFileCount);

    std::vector<std::size_t> turns;
    ASSERT_TRUE(RunCountingHandOvers(turns));
    EXPECT_EQ(turns, (std::vector<std::size_t>{32, 32, 6}));
}

// One worker parses faster than the owning thread takes a call, yet hands its parses over in
// turns of many files, as several workers do, not one turn per file.
TEST_F(ProjectIndexerWorker, OneWorkerHandsOverInTurnsOfManyFiles)
{
    const int count = 101;
    WriteScripts(mTree, QStringLiteral("Many"), count - 1);
    // A long script among them has what waits before it announced before its parse.
    QString longText = QStringLiteral("class GenLong extends Object;\n\nfunction Work(int X)\n{\n    local int Y;\n");
    while (longText.size() < 80 * 1024)
        longText += QStringLiteral("    Y = X * 2 + Y; // some work\n");
    longText += QStringLiteral("}\n\nvar int Marker;\n");
    mTree.WriteScript(QStringLiteral("Many"), QStringLiteral("GenLong.uc"), longText);
    const QString folder = mTree.Root() + QStringLiteral("/Many/Classes");
    auto indexer = MakeIndexer();
    indexer->SetMaxWorkerCount(1);
    indexer->QueueDirectory(folder, false);
    std::vector<std::size_t> turns;
    ASSERT_TRUE(RunCountingHandOvers(turns));
    EXPECT_EQ(mIndex.ParsedFileCount(), kBuiltinFileCount + std::size_t(count));
    EXPECT_TRUE(HasMarker(QStringLiteral("GenLong")));
    // A turn takes 32 files or all that wait: at most one short turn after each full one,
    // and after the announcement before the long script.
    EXPECT_LE(turns.size(), std::size_t(2 * ((count + 31) / 32) + 3));
    EXPECT_EQ(mProgress.back().Processed, count);
    for (std::size_t i = 1; i < mProgress.size(); ++i)
        EXPECT_GE(mProgress[i].Processed, mProgress[i - 1].Processed);
}

TEST_F(ProjectIndexerWorker, ParsesDroppedWithoutAnIndexLeaveTheDirectoryQueueable)
{
    WriteScripts(mTree, QStringLiteral("Pkg"), 5);
    const QString folder = mTree.Root() + QStringLiteral("/Pkg/Classes");
    auto indexer = MakeIndexer(false);
    indexer->QueueDirectory(folder, false);
    ASSERT_TRUE(RunUntil());
    EXPECT_EQ(mProgress.back().Processed, 5);
    EXPECT_EQ(mIndex.ParsedFileCount(), kBuiltinFileCount);

    indexer->AttachIndex(&mIndex);
    indexer->QueueDirectory(folder, false);
    ASSERT_TRUE(indexer->IsBusy());
    ASSERT_TRUE(RunUntil());
    EXPECT_EQ(mIndex.ParsedFileCount(), kBuiltinFileCount + 5);
    EXPECT_EQ(mProgress.back().Processed, 5); // a new run
}

TEST_F(ProjectIndexerWorker, StoppingInTheMiddleLeavesAConsistentIndex)
{
    const int count = 300;
    // Scripts long enough that the workers cannot get through the folder while this thread,
    // on a loaded machine, waits its turn to take a report: the stop must come in the middle.
    WriteScripts(mTree, QStringLiteral("Big"), count, 4000);
    const QString folder = mTree.Root() + QStringLiteral("/Big/Classes");
    auto indexer = MakeIndexer();
    indexer->SetMaxWorkerCount(6);
    indexer->QueueDirectory(folder, false);
    // A report may count files whose hand-over turn has not run yet (the workers can be far
    // ahead of this thread), so the stop waits for some of them to be in the index as well.
    ASSERT_TRUE(RunUntil(
        [this](const TProgress& P) { return (P.Processed >= 40 && mIndex.ParsedFileCount() > 1) || !P.bBusy; }));
    EXPECT_TRUE(indexer->IsBusy());
    indexer.reset();
    EXPECT_EQ(IndexerThreadCount(), 0); // every worker has ended
    const std::size_t afterStop = mIndex.ParsedFileCount();
    const std::size_t reports = mProgress.size();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(mIndex.ParsedFileCount(), afterStop); // nothing handed over after the stop
    EXPECT_EQ(mProgress.size(), reports);           // no report either
    EXPECT_GT(afterStop, 1u);
    EXPECT_LT(afterStop, std::size_t(count) + 1);
    int indexed = 0;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("GenBig%1").arg(i);
        const TQNParsedFile* file = nullptr;
        if (!mIndex.FindParsedFileByClass(name, file))
            continue;
        ++indexed;
        EXPECT_TRUE(HasMarker(name)) << i;
    }
    EXPECT_EQ(std::size_t(indexed) + 1, afterStop);
    // However many workers shared the folder, what it handed over is its first files in
    // listing order, as one worker would have left it.
    const QStringList listed = ListedScripts(folder);
    for (qsizetype i = 0; i < listed.size(); ++i)
        EXPECT_EQ(mIndex.GetParsedFile(listed[i]) != nullptr, i < indexed) << i;
}

// A folder holding most of a game is shared by every worker, yet the index and the progress
// come out as one worker makes them: the folder's parses enter in listing order (which
// decides which of two files declaring a struct wins), and progress names its files in
// that order.
TEST_F(ProjectIndexerWorker, BigFolderSharedByWorkersGivesWhatOneWorkerGives)
{
    // Every eighth script is long, so workers finish out of order; consecutive scripts
    // declare the same struct.
    const int bigCount = 96;
    for (int i = 0; i < bigCount; ++i) {
        QString text = QStringLiteral("class Big%1 extends Object;\n\nstruct Shared%2\n{\n    var int A%1;\n};\n\n"
                                      "function Work(int X)\n{\n    local int Y;\n")
                           .arg(i)
                           .arg(i / 6);
        for (int line = 0; line < (i % 8 == 0 ? 1500 : 5); ++line)
            text += QStringLiteral("    Y = X * %1 + Y;\n").arg(line);
        text += QStringLiteral("}\n");
        mTree.WriteScript(QStringLiteral("Big"), QStringLiteral("Big%1.uc").arg(i), text);
    }
    WriteScripts(mTree, QStringLiteral("Small"), 10);
    const QStringList folders = {mTree.Root() + QStringLiteral("/Big/Classes"),
                                 mTree.Root() + QStringLiteral("/Small/Classes")};
    // Each script's folder and place in its folder's listing, by the name progress shows.
    std::map<QString, std::pair<int, int>> places;
    for (int f = 0; f < folders.size(); ++f) {
        const QStringList listed = ListedScripts(folders[f]);
        for (int i = 0; i < listed.size(); ++i)
            places[QFileInfo(listed[i]).fileName()] = {f, i};
    }
    const int files = bigCount + 10;

    const auto indexWith = [&](std::int32_t Workers) {
        SCOPED_TRACE(Workers);
        TQNProjectIndex index;
        index.bAutoLoadClassesFromKnownDirectories = false;
        auto indexer = MakeIndexer(false);
        indexer->AttachIndex(&index);
        indexer->SetMaxWorkerCount(Workers);
        mProgress.clear();
        for (const QString& folder : folders)
            indexer->QueueDirectory(folder, false);
        if (!RunUntil() || mProgress.empty()) {
            ADD_FAILURE() << "the run did not end";
            return QStringList();
        }

        int lastProcessed = 0;
        std::vector<int> lastPlace(folders.size(), -1);
        for (const TProgress& progress : mProgress) {
            EXPECT_GE(progress.Processed, lastProcessed) << progress.Text.toStdString();
            lastProcessed = progress.Processed;
            const auto place = places.find(progress.Text.section(QStringLiteral(" - "), 1));
            if (place == places.end())
                continue; // a folder's name, or the end
            EXPECT_GE(place->second.second, lastPlace[place->second.first]) << progress.Text.toStdString();
            lastPlace[place->second.first] = place->second.second;
        }
        EXPECT_EQ(mProgress.back().Text, QString());
        EXPECT_EQ(mProgress.back().Processed, files);
        EXPECT_EQ(mProgress.back().Total, files);

        // What the index holds: every file as a fresh parse makes it, and who won each struct.
        QStringList content;
        TQNParser parser;
        for (const QString& folder : folders) {
            for (const QString& path : ListedScripts(folder)) {
                const TQNParsedFile* indexed = index.GetParsedFile(path);
                EXPECT_NE(indexed, nullptr) << path.toStdString();
                if (!indexed)
                    continue;
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                const auto fresh = parser.ParseText(path, QString::fromLatin1(file.readAll()));
                EXPECT_EQ(indexed->Symbols.size(), fresh->Symbols.size()) << path.toStdString();
                for (std::size_t i = 0; i < std::min(indexed->Symbols.size(), fresh->Symbols.size()); ++i) {
                    const TQNSymbol& a = *indexed->Symbols[i];
                    const TQNSymbol& e = *fresh->Symbols[i];
                    EXPECT_EQ(std::tie(a.Kind, a.Name, a.TypeName, a.DeclarationText, a.Line, a.Column),
                              std::tie(e.Kind, e.Name, e.TypeName, e.DeclarationText, e.Line, e.Column))
                        << path.toStdString() << " " << i;
                }
            }
        }
        for (int group = 0; group * 6 < bigCount; ++group) {
            const QString name = QStringLiteral("Shared%1").arg(group);
            const TQNSymbol* symbol = nullptr;
            content << name + QStringLiteral(": ") +
                           (index.FindType(name, symbol) ? symbol->SourceFileName() : QString()) +
                           QStringLiteral(", first known in ") + index.KnownTypeFileName(name);
        }
        indexer.reset();
        return content;
    };
    const QStringList oneWorker = indexWith(1);
    EXPECT_EQ(indexWith(6), oneWorker);
}

TEST_F(ProjectIndexerWorker, DestroyingWithWorkQueuedIsClean)
{
    WriteScripts(mTree, QStringLiteral("Pkg"), 30, 50);
    const QString folder = mTree.Root() + QStringLiteral("/Pkg/Classes");
    {
        // Destroyed while workers parse, before any queued call ran.
        auto indexer = MakeIndexer();
        indexer->QueueDirectory(folder, false);
    }
    {
        // Destroyed with every parse waiting and a hand-over queued.
        auto indexer = MakeIndexer();
        indexer->QueueDirectory(folder, false);
        ASSERT_TRUE(indexer->WaitForWorkers(30000));
        EXPECT_EQ(indexer->PendingParsedFileCount(), 30);
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(mIndex.ParsedFileCount(), kBuiltinFileCount);
    EXPECT_TRUE(mProgress.empty());

    // An owner QObject frees the indexer with itself.
    auto owner = std::make_unique<QObject>();
    auto* owned = new TQNProjectIndexerWorker(owner.get());
    owned->AttachIndex(&mIndex);
    owned->QueueDirectory(folder, false);
    owner.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(mIndex.ParsedFileCount(), kBuiltinFileCount);
}

// What the workers trim before hand-over must leave every field as the parser made it.
TEST_F(ProjectIndexerWorker, HandedOverParsesEqualAFreshParse)
{
    const QString text = QStringLiteral(
        "class Rich extends Object;\n\n"
        "/** A point. */\n"
        "struct native RichPoint { var float X, Y; var string Label; };\n"
        "enum ERichMode { RM_One, RM_Two };\n"
        "var() float Speed;\n"
        "var array<string> Names;\n\n"
        "// Adds two.\n"
        "function float Add(float A, float B, optional string Unused)\n{\n"
        "    local float Sum;\n    local string Text;\n    Sum = A + B;\n    return Sum;\n}\n\n"
        "state Walking\n{\n    function float Add(float A, float B, optional string Unused) { return A; }\n"
        "Begin:\n    Sleep(1.0);\n}\n\n"
        "defaultproperties\n{\n    Speed=2.5\n    Names(0)=\"First\"\n}\n");
    const QString path = mTree.WriteScript(QStringLiteral("Rich"), QStringLiteral("Rich.uc"), text);
    auto indexer = MakeIndexer();
    indexer->QueueDirectory(QFileInfo(path).absolutePath(), false);
    ASSERT_TRUE(RunUntil());
    const TQNParsedFile* indexed = mIndex.GetParsedFile(path);
    ASSERT_NE(indexed, nullptr);
    TQNParser parser;
    const std::unique_ptr<TQNParsedFile> fresh = parser.ParseText(indexed->SourceFileName, text);

    const auto expectSameSymbols = [](const std::vector<std::unique_ptr<TQNSymbol>>& Actual,
                                      const std::vector<std::unique_ptr<TQNSymbol>>& Expected) {
        ASSERT_EQ(Actual.size(), Expected.size());
        for (std::size_t i = 0; i < Actual.size(); ++i) {
            const TQNSymbol& a = *Actual[i];
            const TQNSymbol& e = *Expected[i];
            SCOPED_TRACE(e.Name.toStdString());
            EXPECT_EQ(a.Kind, e.Kind);
            const QString TQNSymbol::*texts[] = {
                &TQNSymbol::Name,
                &TQNSymbol::NormalizedName,
                &TQNSymbol::TypeName,
                &TQNSymbol::DeclarationText,
            };
            for (const auto field : texts)
                EXPECT_EQ(a.*field, e.*field);
            const QString& (TQNSymbol::*accessors[])() const = {
                &TQNSymbol::OwnerClassName,   &TQNSymbol::OwnerStateName, &TQNSymbol::OwnerFunctionName,
                &TQNSymbol::SourceFileName,   &TQNSymbol::DocComment,     &TQNSymbol::ResourceGroupName,
                &TQNSymbol::DefaultValueText,
            };
            for (const auto accessor : accessors)
                EXPECT_EQ((a.*accessor)(), (e.*accessor)());
            EXPECT_EQ(std::tie(a.Line, a.Column, a.StartPos, a.EndPos, a.bReadOnly, a.bStatic),
                      std::tie(e.Line, e.Column, e.StartPos, e.EndPos, e.bReadOnly, e.bStatic));
        }
    };
    EXPECT_GT(fresh->Symbols.size(), 10u);
    expectSameSymbols(indexed->Symbols, fresh->Symbols);
    expectSameSymbols(indexed->DefaultValues, fresh->DefaultValues);
    EXPECT_EQ(indexed->ClassName, fresh->ClassName);
    EXPECT_EQ(indexed->ParentClassName, fresh->ParentClassName);
    EXPECT_EQ(indexed->CodeFoldRanges.size(), fresh->CodeFoldRanges.size());
}
