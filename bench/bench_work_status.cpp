// The work statuses over 2,000 work assets, 400 tasks, 30,000 messages and 1,500 seen marks, each
// figure against a measure taken in the same run (the fetch and the scan in turns):
//   fetch_ratio              fetchWorkInput over a plain scan of the asset table
//   status_ratio             every asset's and task's status over that fetch
//   filter_ratio             a one-letter search of the list over copying its items
//   read_report_ratio        reading a 1 MB tasks.md as a work report over reading and hashing it
//   storm_drain_ratio        200 single-row message commits until the list shows the last, over 200
//                            bare fetch-and-build runs
//   notifications_per_change list notifications during that storm per commit

#include "BenchStats.h"
#include "BenchTiming.h"

#include "core/Clock.h"
#include "services/MacWorkLinks.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "work/WorkInput.h"
#include "work/WorkListFilter.h"
#include "work/WorkListSnapshot.h"
#include "work/WorkListViewModel.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace keldra;
using namespace std::chrono_literals;
using bench::secondsSince;
using bench::SteadyClock;

constexpr int runs = 11;
constexpr int assetCount = 2000;
constexpr int taskCount = 400;
// 15 messages for each asset, and with 400 tasks five assets for each task.
constexpr int messageCount = 30000;
constexpr int seenCount = 1500;
constexpr int stormCommits = 200;
std::size_t sink = 0;

// A negative count gives a time in the future: isoAgo(-1) is one minute ahead. The storm relies on
// this.
std::string isoAgo(int minutes)
{
    const Timestamp at = Clock::system().now() - std::chrono::minutes(minutes);
    return timestamp::formatInternetDateTime(at).toStdString();
}

void insertMessage(SQLite::Database& db, int index, const std::string& at)
{
    // Prepared anew on each call, since a storm commit brings its own write and inserts a single
    // row.
    SQLite::Statement insert(db, "INSERT INTO message (id, type, sender, date, conversationId, createdAt, updatedAt) "
                                 "VALUES (?, 'text', ?, ?, ?, ?, ?)");
    insert.bind(1, "message-" + std::to_string(index));
    // 2,000 is a multiple of 4, so all messages of one asset have the same sender: assets 0, 4, 8
    // and so on hear only from the user, the others only from the assistant.
    insert.bind(2, index % 4 == 0 ? "user" : "assistant");
    insert.bind(3, at);
    // Has to equal the conversationId that seed() gives the asset, which is the asset's own id.
    insert.bind(4, "asset-" + std::to_string(index % assetCount));
    insert.bind(5, at);
    insert.bind(6, at);
    insert.exec();
}

// Every fifth asset a plan, the rest documents of the 400 tasks, with sent drafts, processing
// ones and seen marks spread over them so every status rule is asked.
void seed(AppDatabase& database)
{
    static const char* const types[] = {"taskplan", "email", "memo", "report", "work-item"};
    database.dbQueue()->write([](SQLite::Database& db) {
        SQLite::Statement asset(db, "INSERT INTO asset (id, assetType, title, taskId, draftState, processingStatus, "
                                    "conversationId, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int index = 0; index < assetCount; ++index) {
            const std::string id = "asset-" + std::to_string(index);
            // Eleven minutes apart: the oldest asset was updated about 15 days ago.
            const std::string at = isoAgo(index * 11);
            asset.bind(1, id);
            asset.bind(2, types[index % 5]);
            asset.bind(3, "Draft " + std::to_string(index) + " of the quarterly review");
            // Task 0 gets assets 0, 400, 800, 1,200 and 1,600. As 400 is a multiple of 5, the
            // assets of one task also share their type.
            asset.bind(4, "task-" + std::to_string(index % taskCount));
            // The bind without a value writes NULL; without it the "sent" of an earlier row would
            // stay bound, as reset() doesn't clear bindings.
            index % 7 == 0 ? asset.bind(5, "sent") : asset.bind(5);
            index % 9 == 0 ? asset.bind(6, "processing") : asset.bind(6);
            asset.bind(7, id);
            asset.bind(8, at);
            asset.bind(9, at);
            asset.exec();
            asset.reset();
        }
        SQLite::Statement task(db, "INSERT INTO task (id, name, status, createdAt, updatedAt) VALUES (?, ?, ?, 'x', 'x')");
        for (int index = 0; index < taskCount; ++index) {
            task.bind(1, "task-" + std::to_string(index));
            task.bind(2, "Review " + std::to_string(index));
            task.bind(3, index % 6 == 0 ? "DONE" : "TODO");
            task.exec();
            task.reset();
        }
        // The ages wrap at 5,000 minutes, so an asset's newest message is about index % 1000
        // minutes old. Asset 1,500 gets ages of 1,500, 3,500, 500, 2,500 and 4,500 minutes, three
        // times over.
        for (int index = 0; index < messageCount; ++index)
            insertMessage(db, index, isoAgo(index % 5000));
        // The first 1,500 assets were seen 30 minutes ago and the last 500 get no mark. Assets 0
        // to 2 were updated after their mark, and assets 0 to 29 and 1,000 to 1,029 have a newer
        // message.
        SQLite::Statement seen(db, "INSERT OR REPLACE INTO work_seen (assetId, seenAt) VALUES (?, ?)");
        for (int index = 0; index < seenCount; ++index) {
            seen.bind(1, "asset-" + std::to_string(index));
            seen.bind(2, isoAgo(30));
            seen.exec();
            seen.reset();
        }
    });
}

WorkInput fetch(AppDatabase& database)
{
    return database.dbQueue()->read([](SQLite::Database& db) { return fetchWorkInput(db); });
}

void statusFigures(AppDatabase& database)
{
    // Filled by the fetches and then used by every later measure here, so the statuses and the
    // list work on the input of the last fetch.
    WorkInput input;
    const auto [fetching, scan] = bench::alternatingMedianSeconds(
        runs,
        [&] {
            input = fetch(database);
            sink += input.assets.size();
        },
        [&] {
            database.dbQueue()->read([](SQLite::Database& db) {
                // Steps over every row but takes only the first column out, which keeps the scan a
                // lower bound for reading the table.
                SQLite::Statement select(db, "SELECT * FROM asset");
                while (select.executeStep())
                    sink += select.getColumn(0).size();
            });
        });
    std::printf("fetch_ratio: %.3f\n", bench::printedRatio("fetch_work_input", fetching, "asset_scan", scan));

    const Timestamp now = Clock::system().now();
    const double statuses = bench::medianSeconds(runs, [&] {
        for (const WorkAsset& asset : input.assets) {
            const auto message = input.messages.constFind(asset.id);
            // Points into the input instead of copying the message, which holds because nothing
            // changes the input during the loop. An asset without messages passes null.
            const WorkMessage* newest = message == input.messages.constEnd() ? nullptr : &*message;
            sink += int(WorkStatusResult::forAsset(asset, newest, input.seen, WorkLocalRuntime::empty(), now).status);
        }
        for (const WorkTask& task : input.tasks)
            sink += int(WorkStatusResult::task(task, true).status);
    });
    std::printf("status_ratio: %.3f\n", bench::printedRatio("all_statuses", statuses, "fetch_work_input", fetching));

    // Built once outside both measures, so the search and the copy go over the same items.
    const WorkListSnapshot snapshot{WorkListSnapshot::build(input, WorkLocalRuntime::empty(), now)};
    // Every seeded asset title contains a q, in "quarterly", so the letter doesn't rule out any
    // title.
    const WorkListFilter search{WorkScope::all, QStringLiteral("q"), false};
    const double filtering = bench::medianSeconds(runs, [&] { sink += search.visibleSections(snapshot).size(); });
    const double copying = bench::medianSeconds(runs, [&] {
        const std::vector<WorkListItem> copy = snapshot.items;
        sink += copy.size();
    });
    std::printf("filter_ratio: %.3f\n", bench::printedRatio("one_letter_search", filtering, "copy_items", copying));
}

void readReportRatio(const QString& folder)
{
    const QString path = folder + QStringLiteral("/tasks.md");
    QFile file(path);
    // Without the file there is nothing to read, and the figure is left out of the output.
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("# Release checklist\n\nEverything the release needs, in order.\n\n");
    // Ends with the first line that reaches 1 MiB, so the file is at most a line larger. Every
    // third line is ticked, beginning with "- [x] 0 Check the release notes of part 0"; the second
    // argument fills both places marked %2.
    for (int line = 0; file.size() < 1024 * 1024; ++line)
        file.write(QStringLiteral("- [%1] %2 Check the release notes of part %2\n").arg(line % 3 ? ' ' : 'x').arg(line).toUtf8());
    // Closing writes out what is still buffered, before the file is opened again for reading.
    file.close();
    const WorkProject project{folder, QStringLiteral("device-bench"), false};
    const double reading = bench::medianSeconds(runs, [&] { sink += MacWorkLinks::readReport(path, project).revision.size(); });
    const double hashing = bench::medianSeconds(runs, [&] {
        // Opened and read again on every run, so that the hash carries the same file access as the
        // report.
        QFile again(path);
        if (!again.open(QIODevice::ReadOnly))
            return;
        sink += QCryptographicHash::hash(again.readAll(), QCryptographicHash::Sha256).size();
    });
    std::printf("read_report_ratio: %.3f\n", bench::printedRatio("read_report", reading, "read_and_hash", hashing));
}

// Pumps events until the condition holds or ten seconds pass.
bool drainUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10s);
    // processEvents returns once nothing is pending, so this loop polls without sleeping. The
    // condition is tested before the deadline, and once more at the end, so one that comes true in
    // the last round still counts.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void stormFigures(const std::shared_ptr<AppDatabase>& database)
{
    // Measured before the view model exists, so nothing else reacts to the database. It includes
    // no writes, while the storm's time does.
    const double bare = [&] {
        const auto start = SteadyClock::now();
        for (int run = 0; run < stormCommits; ++run)
            sink += WorkListSnapshot::build(fetch(*database), WorkLocalRuntime::empty(), Clock::system().now()).size();
        return secondsSince(start);
    }();
    WorkListViewModel model(database, [] { return WorkLocalRuntime::empty(); });
    int notifications = 0;
    QObject::connect(&model, &WorkListViewModel::snapshotChanged, [&] { ++notifications; });
    model.start(database);
    // The first load has to be over before the clock starts. If it takes more than ten seconds,
    // neither storm figure is printed.
    if (!drainUntil([&] { return !model.isLoading(); }))
        return;
    // Drops the notifications of the first load; only those of the storm are to be counted.
    notifications = 0;
    // The storm writes messages 30,000 to 30,199, one each for assets 0 to 199, so the last one
    // belongs to asset-199.
    const std::string last = "asset-" + std::to_string((messageCount + stormCommits - 1) % assetCount);
    const auto start = SteadyClock::now();
    for (int commit = 0; commit < stormCommits; ++commit) {
        // One write per message, so each is a commit of its own that the model can notice.
        database->dbQueue()->write([commit](SQLite::Database& db) {
            // Newer than every seeded message, so each commit changes its asset's newest message.
            insertMessage(db, messageCount + commit, isoAgo(-1 - commit));
        });
        // Lets the model react between commits, instead of meeting all 200 changes at once at the
        // end.
        QCoreApplication::processEvents();
    }
    drainUntil([&] {
        const auto found = model.input().messages.constFind(QString::fromStdString(last));
        // Only the storm's messages lie in the future.
        return found != model.input().messages.constEnd() && found->updatedAt > Clock::system().now();
    });
    const double storm = secondsSince(start);
    std::printf("storm_drain_ratio: %.3f\n", bench::printedRatio("storm_drain", storm, "bare_fetch_and_build", bare));
    // 50 notifications for the 200 commits would give 0.25; a value below 1 means that several
    // commits shared one.
    std::printf("notifications_per_change: %.3f\n", double(notifications) / stormCommits);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("QT_LOGGING_RULES", "keldra.*.info=false");
    QCoreApplication app(argc, argv);
    const auto database = std::make_shared<AppDatabase>(QStringLiteral("bench-work-status"));
    seed(*database);
    // Runs before the storm, which adds 200 messages to the same database.
    statusFigures(*database);
    readReportRatio(home.path());
    stormFigures(database);
    return sink == 0 ? 1 : 0;
}
