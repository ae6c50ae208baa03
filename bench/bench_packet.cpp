// The packet folder's auto-push: 1,000 change events, each re-arming the watch on a real folder
// and taking the fingerprint, against 2,000 bare stat calls of the two watched files; the burst
// must end in one push after the quiet. And the push reply found after 8 MiB of progress against
// one memchr pass over the same output. And a plan step's running design found among 20,000 asset
// rows against a SELECT count(*) of them on the same reader.

#include "BenchStats.h"
#include "BenchTask.h"
#include "BenchTiming.h"

#include "codebase/SyncedRemoteRunWatcher.h"
#include "core/Clock.h"
#include "packets/PacketAutoPush.h"
#include "packets/PacketFolderWatcher.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

using namespace keldra;
using namespace keldra::bench;

namespace {

constexpr int rounds = 9;
// Calls in one timed batch. `bareStats` makes as many passes over two files, which gives the 2,000
// stat calls of the reference.
constexpr int events = 1000;

// Stands in for the real push: it counts the call and reports success at once, so no transfer time
// enters the figures.
class CountingPusher final : public PacketPushing {
public:
    QCoro::Task<PacketPushOutcome> push(QString) override
    {
        ++pushes;
        co_return PacketPushOutcome{PacketPushOutcome::Synced{Clock::system().now()}};
    }
    int pushes = 0;
};

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    file.write(bytes);
}

// Turns the event loop until the single-shot timer has fired, so Qt timers and queued calls are
// delivered meanwhile. A plain sleep would hold them all back.
void runFor(std::chrono::milliseconds span)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(span);
    while (timer.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// `eventSeconds` is the time of one batch of 1,000 events, not of a single event.
struct AutoPushFigures {
    double eventSeconds;
    int pushesAfterQuiet;
};

// Starts the auto-push, lets it settle, changes a file, fires the burst and then waits for the
// quiet. The order matters: the change has to come after the first push, and the final count only
// after the debounce has run out.
AutoPushFigures autoPushEvents(const QString& folder)
{
    auto pusher = std::make_shared<CountingPusher>();
    PacketAutoPush autoPush(Clock::system());
    autoPush.setDebounceInterval(std::chrono::milliseconds(200));
    autoPush.setFindCopy([&folder](const QString& id) { return std::optional(LocalPacketCopy{id, folder, id, false}); });
    PacketSummary packet;
    packet.id = QStringLiteral("bench");
    packet.state = PacketState::building;
    autoPush.start(packet, pusher, {});
    runFor(std::chrono::milliseconds(100));
    // Pushes made while starting are subtracted at the end, so the result counts only what the
    // burst caused.
    const int started = pusher->pushes;
    // A change after the first push, so the fingerprint differs from the synced one.
    write(QDir(folder).filePath(QStringLiteral("tasks.md")), "- [x] T-1 Begin\n");
    // The batch calls the watcher directly and does not turn the event loop itself, so it measures
    // the handling of events and not the wait for them.
    const double seconds = medianSeconds(rounds, [&] {
        for (int i = 0; i < events; ++i)
            autoPush.watcher()->changed();
    });
    // Three times the 200 ms debounce, which leaves room for the delayed push and would also show
    // a surplus one.
    runFor(std::chrono::milliseconds(600));
    return {seconds, pusher->pushes - started};
}

double bareStats(const QString& folder)
{
    // The paths are encoded once, outside the timed part, so the reference holds little beyond the
    // stat calls.
    const QByteArray tasks = QFile::encodeName(QDir(folder).filePath(QStringLiteral("tasks.md")));
    const QByteArray requirements = QFile::encodeName(QDir(folder).filePath(QStringLiteral("requirements.md")));
    long long sizes = 0;
    const double seconds = medianSeconds(rounds, [&] {
        for (int i = 0; i < events; ++i) {
            struct stat attributes {};
            ::stat(tasks.constData(), &attributes);
            sizes += attributes.st_size;
            ::stat(requirements.constData(), &attributes);
            sizes += attributes.st_size;
        }
    });
    if (sizes == 0)
        std::fprintf(stderr, "the files are empty\n");
    return seconds;
}

// Each line is 109 bytes, so 76,960 of them are needed to reach 8 MiB (8,388,608 bytes). The reply
// comes last, which makes a search from the front pass over all the progress.
QByteArray progressThenReply()
{
    QByteArray output;
    const QByteArray line = "pushing " + QByteArray(100, 'p') + "\n";
    while (output.size() < 8 * 1024 * 1024)
        output += line;
    output += R"({"ok":true,"data":{"conflict":[],"invalid":[]}})" "\n";
    return output;
}

} // namespace

constexpr int assetRows = 20000;
// Lookup and count are both repeated this often per round, so their ratio is also the ratio of one
// call to one call.
constexpr int callsPerRound = 50;

// Assets of 400 tasks with five steps each; every 50th row is still running.
void seedAssets(AppDatabase& database)
{
    database.dbQueue()->write([](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT INTO asset (id, assetType, title, taskId, actionId, processingStatus, "
                                     "createdAt, updatedAt) VALUES (?, 'doc', 'Design', ?, ?, ?, ?, ?)");
        for (int row = 0; row < assetRows; ++row) {
            // Starting at 10000 keeps the number at five digits up to 29999, so the text order of
            // the timestamps follows the row order.
            const std::string at = "2026-01-01T00:00:" + std::to_string(10000 + row) + "Z";
            insert.bind(1, "asset-" + std::to_string(row));
            // As 400 is a multiple of both 5 and 50, the rows of `task-0` (0, 400, 800 up to
            // 19,600) all get `act-0` and the status `processing`. The lookup below therefore has
            // 50 matching rows to choose from.
            insert.bind(2, "task-" + std::to_string(row % 400));
            insert.bind(3, "act-" + std::to_string(row % 5));
            insert.bind(4, row % 50 == 0 ? "processing" : "done");
            insert.bind(5, at);
            insert.bind(6, at);
            insert.exec();
            insert.reset();
        }
    });
}

void activeAssetFigures(const QString& home)
{
    // Has to come before the database is constructed, so that a data folder looked up through this
    // variable is the temporary one.
    qputenv("XDG_DATA_HOME", QDir(home).filePath(QStringLiteral("data")).toUtf8());
    AppDatabase database(QStringLiteral("bench-packet"));
    seedAssets(database);
    int found = 0;
    long long counted = 0;
    database.dbQueue()->read([&](SQLite::Database& db) {
        const double lookup = medianSeconds(rounds, [&] {
            for (int call = 0; call < callsPerRound; ++call)
                found += SyncedRemoteRunWatcher::activeAssetIDIn(db, QStringLiteral("task-0"), QStringLiteral("act-0")) ? 1 : 0;
        });
        const double count = medianSeconds(rounds, [&] {
            for (int call = 0; call < callsPerRound; ++call) {
                // Prepared anew on every call, so the reference includes the cost of compiling the
                // statement.
                SQLite::Statement select(db, "SELECT count(*) FROM asset");
                if (select.executeStep())
                    counted += select.getColumn(0).getInt64();
            }
        });
        if (found == 0 || counted == 0)
            std::fprintf(stderr, "the running design was not found\n");
        printedRatio("active_asset", lookup, "count_assets", count);
        std::printf("active_asset_ratio: %.3f\n", lookup / count);
        return 0;
    });
}

int main(int argc, char** argv)
{
    QTemporaryDir home;
    QCoreApplication app(argc, argv);
    activeAssetFigures(home.path());
    QTemporaryDir folder;
    write(QDir(folder.path()).filePath(QStringLiteral("tasks.md")), "- [ ] T-1 Begin\n");
    write(QDir(folder.path()).filePath(QStringLiteral("requirements.md")), "## Requirements\n");

    const AutoPushFigures ours = autoPushEvents(folder.path());
    // Runs after the auto-push, on the same two files with `tasks.md` already changed.
    const double reference = bareStats(folder.path());
    printedRatio("autopush_events", ours.eventSeconds, "bare_stats", reference);
    std::printf("autopush_event_ratio: %.3f\n", ours.eventSeconds / reference);
    std::printf("autopush_pushes_after_quiet: %d\n", ours.pushesAfterQuiet);

    const QByteArray output = progressThenReply();
    // Taken once, so that reading the clock is not part of the timed parse.
    const Timestamp now = Clock::system().now();
    bool synced = true;
    // The parse stands to the left of `&&`, so it runs in every round even after a failure, and
    // one failure keeps `synced` false.
    const double parse = medianSeconds(rounds, [&] { synced = PacketPushOutcome::parse(output, now).isSynced() && synced; });
    std::size_t lines = 0;
    const double scan = medianSeconds(rounds, [&] {
        const char* at = output.constData();
        const char* end = at + output.size();
        // Each search starts just past the last newline. The output ends with one, so the final
        // search covers zero bytes, finds nothing and ends the loop.
        while (const void* found = std::memchr(at, '\n', std::size_t(end - at))) {
            ++lines;
            at = static_cast<const char*>(found) + 1;
        }
    });
    if (!synced || lines == 0)
        std::fprintf(stderr, "the reply was not found\n");
    printedRatio("push_parse", parse, "memchr_pass", scan);
    std::printf("push_parse_ratio: %.3f\n", parse / scan);
    return 0;
}
