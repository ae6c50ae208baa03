// The Thread detail model, fed by a fetcher that answers at once with a prepared reply:
//   load_stall_ms       the main thread's longest stall while a 1,500-node reply loads: the longest
//                       gap between the ticks of a 1 ms timer, less the 1 ms it should be
//   stall_over_build    that stall over the timeline build of the same reply on one thread
//   quiet_reload_ratio  the main thread's CPU time for a quiet reload of an identical 500-node reply
//                       over that of its first load, with the screen's timeline section showing the
//                       model (the build runs on a worker and is not counted)
//   rows_recreated      the timeline row views that quiet reload made anew
//   participants_growth the time the info sidebar takes to gather the participants of 8,000 e-mail
//                       nodes over that of 2,000 (4 for linear growth)
//   draft_requeries     the reads a shown Thread screen's observations make while 5,000 drafts of
//                       its Thread arrive in 50 commits, each followed by a commit to another table

#include "BenchStats.h"

#include "api/models/ThreadDetailResponse.h"
#include "app/AppState.h"
#include "app/MacTab.h"
#include "core/JsonCoder.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "threads/ThreadDetailScreenController.h"
#include "threads/ThreadDetailFetching.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/ThreadInfoSidebar.h"
#include "threads/ThreadTimelineBuilder.h"
#include "threads/views/ThreadTimelineSection.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace keldra;
using SteadyClock = std::chrono::steady_clock;

constexpr int stallNodes = 1500;
constexpr int reloadNodes = 500;
constexpr int participantNodes = 2000;
constexpr int runs = 15;
constexpr int draftCommits = 50;
constexpr int draftsPerCommit = 100;

double millisecondsBetween(SteadyClock::time_point start, SteadyClock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// A Thread of alternating e-mails and transcripts, one timeline event per ten nodes.
ThreadDetailResponse reply(int nodeCount)
{
    json::Json j = {{"id", "thr-bench"}, {"subject", "Budget review"}, {"createdAt", "2025-01-02T09:00:00Z"}};
    for (const char* empty : {"actions", "recommendedActions", "workUpdates", "incomingMessages", "userUpdates"})
        j[empty] = json::Json::array();
    j["nodes"] = json::Json::array();
    j["timeline"] = json::Json::array();
    for (int i = 0; i < nodeCount; ++i) {
        const std::string id = "node-" + std::to_string(i);
        json::Json node = {{"id", id}, {"text", "A paragraph of what was said in part " + std::to_string(i) + "."}};
        if (i % 2 == 0) {
            node["type"] = "email";
            node["metadata"] = {{"from", "Dana Reyes <dana@example.com>"}, {"to", "demo@keldra.local"},
                                {"subject", "Budget review " + std::to_string(i / 10)},
                                {"date", "Thu, 02 Jan 2025 09:12:00 +0000"},
                                {"threadId", "thread-" + std::to_string(i / 10)}};
        } else {
            node["type"] = "transcript";
            node["metadata"] = {{"file_name", "sync-" + std::to_string(i / 10) + ".m4a"},
                                {"content_type", "audio/mp4"}, {"creation_date", "2025-01-03 10:00:00.000"}};
        }
        j["nodes"].push_back(std::move(node));
        if (i % 10 == 0)
            j["timeline"].push_back({{"eventId", "ev-" + std::to_string(i)}, {"sourceType", "email"},
                                     {"occurredAt", "2025-01-02 09:12:00.000"}, {"title", "Budget review"},
                                     {"excerpts", {{{"unitId", id}}}}});
    }
    return json::JsonCoder<ThreadDetailResponse>::decode(j);
}

class PreparedFetcher : public ThreadDetailFetching {
public:
    explicit PreparedFetcher(ThreadDetailResponse reply) : reply_(std::move(reply)) {}

    QCoro::Task<ThreadDetailResponse> threadDetail(QString, QObject*) override { co_return reply_; }

private:
    ThreadDetailResponse reply_;
};

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs one load to its end in the event loop, ticking a 1 ms timer when asked: the main thread's
// CPU time for the load and the longest gap between ticks.
struct LoadTiming {
    double mainCpuMs;
    double longestGapMs;
};

LoadTiming timedLoad(ThreadDetailViewModel& model, bool visibly, bool ticking)
{
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    auto lastTick = SteadyClock::now();
    double longestGap = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = SteadyClock::now();
        longestGap = std::max(longestGap, millisecondsBetween(lastTick, now));
        lastTick = now;
    });
    double cpuStart = 0;
    double cpuEnd = 0;
    SteadyClock::time_point end;
    auto loading = [&]() -> QCoro::Task<void> {
        cpuStart = threadCpuMilliseconds();
        co_await model.load(visibly);
        cpuEnd = threadCpuMilliseconds();
        end = SteadyClock::now();
        loop.quit();
    };
    QCoro::Task<void> running;
    if (ticking)
        ticker.start();
    QTimer::singleShot(5, [&] { running = loading(); });
    loop.exec();
    longestGap = std::max(longestGap, millisecondsBetween(lastTick, end));
    return {cpuEnd - cpuStart, longestGap};
}

double buildMilliseconds(const ThreadDetailResponse& detail)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = SteadyClock::now();
        const auto timeline = ThreadTimelineBuilder::build(detail.nodes, detail.timeline, detail.workUpdates,
                                                           detail.work ? detail.work->snapshots
                                                                       : std::vector<APIThreadWork::Snapshot>{},
                                                           detail.userUpdates);
        times.push_back(millisecondsBetween(start, SteadyClock::now()));
        if (timeline.entries.empty())
            std::fprintf(stderr, "the build made nothing\n");
    }
    return bench::percentile(times, 0.5);
}

} // namespace

// E-mail nodes whose from, to and cc lines bring new people and repeat earlier ones.
std::vector<APIThreadNode> mailNodes(int count)
{
    std::vector<APIThreadNode> nodes;
    nodes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        APIEmailMetadata email;
        email.from = QStringLiteral("Person %1 <Person%1@example.com>").arg(i);
        email.to = QStringLiteral("Team <team@example.com>, person%1@example.org").arg(i / 2);
        email.cc = QStringLiteral("person%1@example.com").arg(i / 3);
        nodes.push_back(APIThreadNode{QString::number(i), std::nullopt, QStringLiteral("email"),
                                      APIThreadNodeMetadata(std::move(email))});
    }
    return nodes;
}

double participantsMilliseconds(int nodeCount)
{
    const std::vector<APIThreadNode> nodes = mailNodes(nodeCount);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = SteadyClock::now();
        const auto participants = ThreadInfoSidebar::participantsIn(nodes);
        times.push_back(millisecondsBetween(start, SteadyClock::now()));
        if (participants.empty())
            std::fprintf(stderr, "no participants\n");
    }
    return bench::percentile(times, 0.5);
}

template <class Condition>
void processEventsUntil(Condition condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Commits one write on the pool's writer while the event loop runs, as the shape sync does.
void writeOnWriter(DatabasePool& pool, std::function<void(SQLite::Database&)> body)
{
    bool done = false;
    auto writing = [](DatabasePool* pool, std::function<void(SQLite::Database&)> body,
                      bool* done) -> QCoro::Task<void> {
        co_await pool->writeAsync(std::move(body));
        *done = true;
    };
    QCoro::Task<void> running = writing(&pool, std::move(body), &done);
    processEventsUntil([&] { return done; });
}

void addDrafts(DatabasePool& pool, int commit)
{
    writeOnWriter(pool, [commit](SQLite::Database& db) {
        SQLite::Statement insert(db, R"(INSERT INTO asset (id, assetType, title, createdAt, updatedAt, threadId)
                                        VALUES (?, 'email', 'Draft', '2025-03-01T10:00:00Z',
                                        '2025-03-01T10:00:00Z', 'thr-bench'))");
        for (int i = 0; i < draftsPerCommit; ++i) {
            insert.bind(1, "draft-" + std::to_string(commit) + "-" + std::to_string(i));
            insert.exec();
            insert.reset();
        }
    });
}

void touchAnotherTable(DatabasePool& pool, int commit)
{
    writeOnWriter(pool, [commit](SQLite::Database& db) {
        SQLite::Statement insert(db, R"(INSERT INTO workspace (id, name, createdAt, updatedAt)
                                        VALUES (?, 'Elsewhere', '2025-03-01T10:00:00Z', '2025-03-01T10:00:00Z'))");
        insert.bind(1, "ws-" + std::to_string(commit));
        insert.exec();
    });
}

std::uint64_t draftRequeries()
{
    const auto database = std::make_shared<AppDatabase>(QStringLiteral("bench-thread-detail"));
    DatabasePool& pool = *database->dbQueue();
    AppState appState;
    const QString threadId = QStringLiteral("thr-bench");
    const QString tabId = appState.openTab(MacSection::read, threadId, QStringLiteral("Thread"), MacViewHint::default_);
    const auto fetcher = std::make_shared<PreparedFetcher>(reply(10));
    const auto services = [&] {
        return std::optional(ThreadDetailScreenController::Services{nullptr, fetcher, database});
    };
    ThreadDetailScreenController screen(appState, services, threadId, tabId, appState.tabSession(tabId));
    screen.appear();
    processEventsUntil([&] { return screen.bodyState() == ThreadDetailScreenController::BodyState::loaded; });
    // The notices of every write so far have reached the screen's observations.
    writeOnWriter(pool, [](SQLite::Database&) {});
    QCoreApplication::processEvents();

    const std::uint64_t before = pool.observationReads();
    for (int commit = 0; commit < draftCommits; ++commit) {
        addDrafts(pool, commit);
        touchAnotherTable(pool, commit);
    }
    processEventsUntil([&] { return screen.drafts().size() == std::size_t(draftCommits * draftsPerCommit); });
    QCoreApplication::processEvents();
    const std::uint64_t requeries = pool.observationReads() - before;
    screen.disappear();
    return requeries;
}

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const auto large = std::make_shared<PreparedFetcher>(reply(stallNodes));
    std::vector<double> stalls;
    for (int run = 0; run < runs; ++run) {
        ThreadDetailViewModel model(QStringLiteral("thr-bench"), {}, large);
        stalls.push_back(std::max(0.0, timedLoad(model, true, true).longestGapMs - 1.0));
    }
    const double stall = bench::percentile(stalls, 0.5);
    const double build = buildMilliseconds(reply(stallNodes));

    const auto small = std::make_shared<PreparedFetcher>(reply(reloadNodes));
    std::vector<double> ratios;
    std::vector<double> firstLoads;
    std::vector<double> quietLoads;
    int rowsRecreated = 0;
    for (int run = 0; run < runs; ++run) {
        ThreadDetailViewModel model(QStringLiteral("thr-bench"), {}, small);
        ThreadTimelineSection section(&model, {});
        const double first = timedLoad(model, true, false).mainCpuMs;
        const int rowsAfterFirst = section.rowsCreated();
        const double quiet = timedLoad(model, false, false).mainCpuMs;
        rowsRecreated = std::max(rowsRecreated, section.rowsCreated() - rowsAfterFirst);
        ratios.push_back(quiet / first);
        firstLoads.push_back(first);
        quietLoads.push_back(quiet);
    }

    std::printf("load_stall_ms: %.2f\n", stall);
    std::printf("timeline_build_ms: %.2f\n", build);
    std::printf("stall_over_build: %.3f\n", stall / build);
    std::printf("quiet_reload_main_cpu_ms: %.3f\n", bench::percentile(quietLoads, 0.5));
    std::printf("first_load_main_cpu_ms: %.3f\n", bench::percentile(firstLoads, 0.5));
    std::printf("quiet_reload_ratio: %.3f\n", bench::percentile(ratios, 0.5));
    std::printf("rows_recreated: %d\n", rowsRecreated);
    const double growth = bench::printedRatio("participants_8000", participantsMilliseconds(4 * participantNodes) / 1000,
                                              "participants_2000", participantsMilliseconds(participantNodes) / 1000);
    std::printf("participants_growth: %.2f\n", growth);
    std::printf("draft_requeries: %llu\n", static_cast<unsigned long long>(draftRequeries()));
    return 0;
}
