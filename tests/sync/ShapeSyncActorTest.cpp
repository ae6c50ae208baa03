/*
 * Runs ShapeSyncActor against a local HTTP server and a SQLite database and checks the rows, the
 * stored position, the monitor's events, the printed lines and the remote log. Some tests drive a
 * whole run through start() and stop(), polling with waitUntil because the actor works in the
 * background. Others call streamShapeLog or fetchShapeLog once through runTask, with replies
 * queued by failNext, and inspect the result or exception. Both kinds go through the same database
 * and monitor, so a position stored by one run or stream is what a later one is checked against.
 */
#include "ShapeSyncFixture.h"

#include "platform/EventStreamReader.h"
#include "storage/DatabaseError.h"
#include "support/OutputCapture.h"
#include "support/SplitRemoteLog.h"
#include "sync/ShapeSyncTask.h"

#include <httplib.h>

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace keldra::test {
namespace {

// The remote log while a test runs: its "Sync" entries, each as the message and its fields.
class RecordingRemoteLog final : public test::SplitRemoteLog {
public:
    using Entry = std::pair<QString, QJsonObject>;

    // Entries without fields take the same road as those with them, so the category filter and the
    // list exist in one place. The unnamed last argument is dropped.
    void logged(Level level, const QString& message, const QString& category, const std::optional<QString>&) override
    {
        fielded(level, message, category, {});
    }
    void fielded(Level, const QString& message, const QString& category, const QMap<QString, QString>& fields) override
    {
        // Guards entries_ against a log call arriving while the test is inside take().
        std::lock_guard lock(mutex_);
        if (category != QLatin1String("Sync"))
            return;
        // QJsonObject compares by content, so an expected entry may name its fields in whatever
        // order reads best.
        QJsonObject object;
        for (auto field = fields.begin(); field != fields.end(); ++field)
            object.insert(field.key(), field.value());
        entries_.emplace_back(message, object);
    }
    // Events are not recorded; the tests look at log entries alone.
    void evented(const QString&, const QString&) override {}

    // The entries so far whose message starts so, in their order.
    std::vector<Entry> take(QLatin1String prefix = QLatin1String("Detail sync "))
    {
        std::lock_guard lock(mutex_);
        std::vector<Entry> taken;
        // The exchange empties the list before the filter runs, so entries with another prefix are
        // dropped too and the next take() starts from nothing. The old vector lives until the loop
        // ends, which lets its entries be moved out.
        for (Entry& entry : std::exchange(entries_, {}))
            if (entry.first.startsWith(prefix))
                taken.push_back(std::move(entry));
        return taken;
    }

private:
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

// Installs the recording log for one scope and takes it out again at the end, so that later tests
// do not write into it. Tests declare it before they start an actor, otherwise the first entries
// would be missed. The log member is initialised before the constructor body uses it, although it
// is declared below.
struct InstalledRemoteLog {
    InstalledRemoteLog() { RemoteLog::install(log); }
    ~InstalledRemoteLog() { RemoteLog::install(nullptr); }
    std::shared_ptr<RecordingRemoteLog> log = std::make_shared<RecordingRemoteLog>();
};

class ShapeSyncActorTest : public ShapeSyncFixture {
protected:
    // Keeps the actor beside its task, so that a test can still ask it for its key or its retry
    // delay after the task has ended.
    struct Running {
        std::shared_ptr<ShapeSyncActor> actor;
        std::shared_ptr<ShapeSyncTask> task;
    };

    // Hands the settings over to a new actor and starts its task. What the run does is seen only
    // by waiting for it, so callers follow this with waitUntil.
    Running start(ShapeSyncActor::Settings settings)
    {
        auto actor = std::make_shared<ShapeSyncActor>(std::move(settings));
        return Running{actor, ShapeSyncTask::start(actor)};
    }

    // Cancelling only asks the task to end, hence the two waits: first for the task, then for the
    // monitor to show the stopped phase. After it returns, a test can read positions and logs that
    // no longer move. A failed ASSERT here leaves this helper only, not the test that called it.
    void stop(const Running& running)
    {
        running.task->cancel();
        ASSERT_TRUE(waitUntil([&] { return running.task->isFinished(); }));
        ASSERT_TRUE(waitUntil([&] { return phase(running.actor->syncStateKey()) == ElectricSyncMonitor::Phase::stopped; }));
    }

    // Gives nullopt while the monitor has no entry for the key. Compared with a phase that is
    // simply false, so isLive() can be polled before the first report arrives.
    std::optional<ElectricSyncMonitor::Phase> phase(const QString& key)
    {
        const auto found = monitor.shapes().find(key);
        return found == monitor.shapes().end() ? std::nullopt : std::optional(found->second.phase);
    }

    bool isLive(const QString& key) { return phase(key) == ElectricSyncMonitor::Phase::live; }

    std::size_t eventsOf(ElectricSyncMonitor::Event::Kind kind)
    {
        return std::count_if(monitor.events().begin(), monitor.events().end(), [&](const auto& event) { return event.kind == kind; });
    }

    // Puts the whole thread table into one string, such as "a=a b=b", so that a single comparison
    // also catches a row too many or too few.
    QString subjects()
    {
        QStringList list;
        for (const auto& [id, subject] : localColumn(QStringLiteral("thread"), QStringLiteral("subject")))
            list.append(id + QLatin1Char('=') + subject);
        return list.join(QLatin1Char(' '));
    }

    // Makes failNext serve a scripted live stream: status 200 with the event-stream type, so the
    // actor reads the body as ordinary stream data, and the stream ends where the body does.
    static devserver::Fault eventStream(std::string body)
    {
        devserver::Fault fault;
        fault.status = 200;
        fault.body = std::move(body);
        fault.contentType = "text/event-stream";
        return fault;
    }
};

TEST_F(ShapeSyncActorTest, CatchesUpInOneWriteThenFollowsLiveChanges)
{
    for (int i = 1; i <= 5; ++i)
        putThread("t" + std::to_string(i), "subject " + std::to_string(i));
    const Running running = start(threadSettings());
    ASSERT_TRUE(waitUntil([&] { return isLive(QStringLiteral("thread")); }));
    EXPECT_EQ(subjects(), QStringLiteral("t1=subject 1 t2=subject 2 t3=subject 3 t4=subject 4 t5=subject 5"));
    // Five operations in the last write show that the rows were applied together; written one by
    // one, this would be 1.
    EXPECT_EQ(monitor.shapes().at(QStringLiteral("thread")).lastAppliedOps, 5);
    const auto requests = shapeRequests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_NE(requests[0].query.find("offset=-1"), std::string::npos);
    // The server hands out the handle with its first reply, so the first request of a fresh shape
    // has none to send.
    EXPECT_EQ(requests[0].query.find("handle="), std::string::npos);

    // The change to t1 goes into the log before the arrival of t6. Waiting for t6 is therefore
    // enough to read t1 without a wait of its own.
    putThread("t1", "changed");
    putThread("t6", "arrived live");
    ASSERT_TRUE(waitUntil([&] { return subjects().contains(QStringLiteral("t6=arrived live")); }));
    EXPECT_TRUE(subjects().contains(QStringLiteral("t1=changed")));
    log().remove(user, "Thread", "t2");
    ASSERT_TRUE(waitUntil([&] { return !subjects().contains(QStringLiteral("t2=")); }));

    stop(running);
    EXPECT_EQ(monitor.shapes().at(QStringLiteral("thread")).failures, 0);
    const auto stored = storedPosition(QStringLiteral("thread"));
    ASSERT_TRUE(stored);
    // An offset ending in "_inf" is stored when the server says the shape is up to date, as in the
    // stream tests below, where a last seen lsn of 1234 becomes "1234_inf".
    EXPECT_TRUE(stored->offset.endsWith(QLatin1String("_inf")));

    // A new run resumes from the stored position instead of the beginning.
    server->clearRequests();
    // Written while no actor runs, so the second run can get it only by reading on from the stored
    // position. The requests were cleared first to make index 0 that run's first request.
    putThread("t7", "while away");
    const Running again = start(threadSettings());
    ASSERT_TRUE(waitUntil([&] { return subjects().contains(QStringLiteral("t7=while away")); }));
    EXPECT_EQ(shapeRequests()[0].query.find("offset=-1"), std::string::npos);
    stop(again);
}

// A shape read again from its start brings every row as an insert; one the server holds with a
// null where this table requires a value still reaches the row stored here.
TEST_F(ShapeSyncActorTest, ACatchUpFromTheStartReachesAStoredRowItCouldNotInsertAnew)
{
    // The stored subject must survive: the server's copy of this row has a null there, which this
    // table does not accept.
    database->dbQueue()->write([](SQLite::Database& db) {
        db.exec(R"(INSERT INTO thread (id, subject, createdAt, updatedAt) VALUES ('a', 'kept', 'c', 'u'))");
    });
    log().upsert(user, "Thread", {{"id", "a"}, {"subject", std::nullopt}, {"createdAt", "2025-01-01T00:00:00.000Z"},
                                  {"updatedAt", "2025-01-02T00:00:00.000Z"}, {"isFavorite", "false"},
                                  {"deletedAt", "2025-01-02T00:00:00.000Z"}});
    putThread("b", "b");
    ShapeSyncActor::Settings settings = threadSettings();
    // deletedAt is the column that proves the point: it has a value on the server and none here,
    // so it can only arrive if the rest of the row is applied despite the null subject.
    settings.shape.columns->append(QStringLiteral("deletedAt"));
    const Running running = start(settings);
    ASSERT_TRUE(waitUntil([&] { return isLive(QStringLiteral("thread")); }));
    EXPECT_NE(shapeRequests()[0].query.find("offset=-1"), std::string::npos);
    EXPECT_EQ(localColumn(QStringLiteral("thread"), QStringLiteral("deletedAt")).at(QStringLiteral("a")),
              QStringLiteral("2025-01-02T00:00:00.000Z"));
    // Only the null column is left out. Row a keeps its stored subject while taking the new
    // deletedAt, and b, which has all it needs, is inserted as usual.
    EXPECT_EQ(subjects(), QStringLiteral("a=kept b=b"));
    // Leaving out the null is part of a normal write; had the insert been refused, the run would
    // have counted a failure and retried.
    EXPECT_EQ(monitor.shapes().at(QStringLiteral("thread")).failures, 0);
    stop(running);
}

// Changes a thread through the server's own route instead of the log helper. The test puts no
// thread itself, so the one row expected at the end has to come from the server's catalog, subject
// included.
TEST_F(ShapeSyncActorTest, ACatalogChangeToAThreadReachesItsSyncedRow)
{
    const Running running = start(threadSettings());
    ASSERT_TRUE(waitUntil([&] { return isLive(QStringLiteral("thread")); }));
    httplib::Client client("127.0.0.1", server->port());
    const auto reply = client.Put("/api/private/mobile/threads/thr-demo-1/favorite",
                                  httplib::Headers{{"Authorization", std::string("Bearer ") + token}},
                                  R"({"isFavorite": true})", "application/json");
    // An httplib result is empty when the connection failed, so it is tested before its status is
    // read.
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    ASSERT_TRUE(waitUntil([&] { return localColumn(QStringLiteral("thread"), QStringLiteral("isFavorite")).contains(QStringLiteral("thr-demo-1")); }));
    // The boolean true of the request is stored locally as 1.
    EXPECT_EQ(localColumn(QStringLiteral("thread"), QStringLiteral("isFavorite")).at(QStringLiteral("thr-demo-1")), QStringLiteral("1"));
    EXPECT_EQ(subjects(), QStringLiteral("thr-demo-1=Quarterly planning"));
    stop(running);
}

TEST_F(ShapeSyncActorTest, AMemoryEditThroughItsRouteReachesTheLocalRowOverTheLiveStream)
{
    log().upsert(user, "Transcript", {{"id", "mem-demo-1"}, {"name", "Planning sync"}, {"isFavorite", "false"},
                                      {"createdAt", "2025-01-03T10:00:00.000Z"}, {"updatedAt", "2025-01-03T10:31:00.000Z"}});
    ShapeSyncActor::Settings settings = threadSettings();
    // The local table, the sync key and the server's table are set separately; here the first two
    // are "transcript" and the server's is "Transcript".
    settings.localTable = QStringLiteral("transcript");
    settings.syncStateKey = QStringLiteral("transcript");
    settings.shape.electricTable = QStringLiteral("Transcript");
    settings.shape.columns = QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("editedName"),
                                         QStringLiteral("userNotes"), QStringLiteral("isFavorite"),
                                         QStringLiteral("createdAt"), QStringLiteral("updatedAt")};
    const Running running = start(std::move(settings));
    ASSERT_TRUE(waitUntil([&] { return isLive(QStringLiteral("transcript")); }));

    httplib::Client client("127.0.0.1", server->port());
    const httplib::Headers headers{{"Authorization", std::string("Bearer ") + token}};
    const std::string memory = "/api/private/mobile/memories/mem-demo-1";
    ASSERT_EQ(client.Put(memory + "/title", headers, R"({"title":"Budget sync"})", "application/json")->status, 200);
    ASSERT_EQ(client.Put(memory + "/favorite", headers, R"({"isFavorite":true})", "application/json")->status, 200);
    ASSERT_EQ(client.Put(memory + "/notes", headers, R"({"notes":"Slides by Wednesday"})", "application/json")->status, 200);

    // at() needs the row to exist, so this is used only after the shape is live and the catch-up
    // has written mem-demo-1.
    const auto column = [&](const char* name) {
        return localColumn(QStringLiteral("transcript"), QString::fromLatin1(name)).at(QStringLiteral("mem-demo-1"));
    };
    // The notes are the last of the three edits. Once they show, the title and the favorite mark
    // sent before them must have been applied as well.
    ASSERT_TRUE(waitUntil([&] { return column("userNotes") == QLatin1String("Slides by Wednesday"); }));
    EXPECT_EQ(column("editedName"), QStringLiteral("Budget sync"));
    EXPECT_EQ(column("isFavorite"), QStringLiteral("1"));
    // A new title goes into editedName and leaves the original name alone.
    EXPECT_EQ(column("name"), QStringLiteral("Planning sync"));
    EXPECT_NE(column("updatedAt"), QStringLiteral("2025-01-03T10:31:00.000Z"));
    const auto requests = shapeRequests();
    // Exactly one request from the beginning means that the edits came as live changes and not
    // through a second read of the shape.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const auto& request) { return request.query.find("offset=-1") != std::string::npos; }),
              1);
    stop(running);
}

TEST_F(ShapeSyncActorTest, AssetDetailShapesTellTheRemoteLogEachStepOfTheirRun)
{
    const InstalledRemoteLog remote;
    const QString key = QStringLiteral("asset:id:a1");
    log().upsert(user, "Asset", {{"id", "a1"}, {"assetType", "document"}, {"title", "Brief"}, {"content", "Hello"},
                                 {"createdAt", "c"}, {"updatedAt", "u"}});
    bool caughtUp = false;
    // Makes the settings of one run and clears caughtUp with them. Without the reset, the wait of
    // the next run would be satisfied by the flag of the run before. The callback holds a
    // reference, so the flag must outlive the actors.
    const auto assetDetail = [&](bool forceRefetch) {
        ShapeSyncActor::Settings settings = threadSettings();
        settings.localTable = QStringLiteral("asset");
        settings.syncStateKey = key;
        settings.shape = ShapeDefinition{QStringLiteral("Asset"), QStringList{QStringLiteral("id"), QStringLiteral("content")},
                                         QStringLiteral("\"id\" = 'a1'"), QStringLiteral("8"), {}};
        settings.forceRefetch = forceRefetch;
        caughtUp = false;
        settings.onCaughtUp = [&caughtUp] { caughtUp = true; };
        return settings;
    };
    // Builds the expected fields of an entry; the shape key is in each of them, so it is added
    // here.
    const auto fields = [&](std::initializer_list<std::pair<const char*, QString>> pairs) {
        QJsonObject object{{QStringLiteral("shape"), key}};
        for (const auto& [name, value] : pairs)
            object.insert(QLatin1String(name), value);
        return object;
    };
    using Entry = RecordingRemoteLog::Entry;

    // A first run waits for the list row, writes the snapshot once it exists, then follows live changes.
    const Running first = start(assetDetail(false));
    // Two pauses mean the snapshot has been held back at least twice for want of the row that is
    // inserted next.
    ASSERT_TRUE(waitUntil([&] { return pauses.size() >= 2; }));
    database->dbQueue()->write([](SQLite::Database& db) {
        db.exec("INSERT INTO asset (id, assetType, title, createdAt, updatedAt) VALUES ('a1', 'document', 'Brief', 'c', 'u')");
    });
    ASSERT_TRUE(waitUntil([&] { return caughtUp; }));
    // Counted after the catch-up, because more pauses may have been added between the wait above
    // and the insert. Each of them has its own "waiting" entry, which makes the number part of the
    // expected log.
    const std::size_t waits = pauses.size();
    // Has to be read before the next upsert, since the live change moves the stored position on.
    const QString snapshotOffset = storedPosition(key)->offset;
    log().upsert(user, "Asset", {{"id", "a1"}, {"content", "Hello again"}});
    // appliedOps adds up over the run: one operation from the snapshot and one live.
    ASSERT_TRUE(waitUntil([&] { return monitor.shapes().at(key).appliedOps == 2; }));
    EXPECT_EQ(localColumn(QStringLiteral("asset"), QStringLiteral("content")).at(QStringLiteral("a1")), QStringLiteral("Hello again"));
    stop(first);
    // Read after the stop, when no further write can move it.
    const QString liveOffset = storedPosition(key)->offset;
    std::vector<Entry> entries = remote.log->take();
    // The three others are the start, the snapshot and the live change. With 2 waits there are 5
    // entries: the start at 0, the waits at 1 and 2, the snapshot at 3 and the live change at 4.
    ASSERT_EQ(entries.size(), waits + 3);
    EXPECT_EQ(entries.front(), Entry(QStringLiteral("Detail sync started"),
                                     fields({{"forceRefetch", QStringLiteral("false")}, {"resumedLive", QStringLiteral("false")},
                                             {"offset", QStringLiteral("-1")}, {"hasHandle", QStringLiteral("false")}})));
    for (std::size_t i = 1; i <= waits; ++i)
        EXPECT_EQ(entries[i], Entry(QStringLiteral("Detail sync waiting for the list row"), fields({{"pendingOps", QStringLiteral("1")}})));
    EXPECT_EQ(entries[waits + 1], Entry(QStringLiteral("Detail sync snapshot applied"),
                                        fields({{"ops", QStringLiteral("1")}, {"contentChars", QStringLiteral("5")},
                                                {"offset", snapshotOffset}})));
    // contentChars follows the new text: "Hello again" has 11 characters, where the snapshot's
    // "Hello" had 5.
    EXPECT_EQ(entries[waits + 2], Entry(QStringLiteral("Detail sync live ops applied"),
                                        fields({{"ops", QStringLiteral("1")}, {"contentChars", QStringLiteral("11")},
                                                {"offset", liveOffset}})));

    // The next run resumes as caught up from the stored position, without a snapshot.
    server->clearRequests();
    const Running resumed = start(assetDetail(false));
    // A resumed run can report itself caught up from its stored position alone, so a request is
    // waited for too; otherwise front() below could meet an empty list.
    ASSERT_TRUE(waitUntil([&] { return caughtUp && !shapeRequests().empty(); }));
    stop(resumed);
    EXPECT_NE(shapeRequests().front().query.find("live_sse=true"), std::string::npos);
    entries = remote.log->take();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], Entry(QStringLiteral("Detail sync started"),
                                fields({{"forceRefetch", QStringLiteral("false")}, {"resumedLive", QStringLiteral("true")},
                                        {"offset", liveOffset}, {"hasHandle", QStringLiteral("true")}})));
    EXPECT_EQ(entries[1], Entry(QStringLiteral("Detail sync treated as caught up on resume"), fields({{"offset", liveOffset}})));

    // A forced refetch forgets the position and takes a new snapshot.
    const Running forced = start(assetDetail(true));
    ASSERT_TRUE(waitUntil([&] { return caughtUp; }));
    stop(forced);
    entries = remote.log->take();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], Entry(QStringLiteral("Detail sync started"),
                                fields({{"forceRefetch", QStringLiteral("true")}, {"resumedLive", QStringLiteral("false")},
                                        {"offset", QStringLiteral("-1")}, {"hasHandle", QStringLiteral("false")}})));
    EXPECT_EQ(entries[1].first, QStringLiteral("Detail sync snapshot applied"));
    // The snapshot brings the content as the server now holds it, with the 11 characters of "Hello
    // again".
    EXPECT_EQ(entries[1].second[QStringLiteral("contentChars")], QStringLiteral("11"));

    // Detail shapes of other tables write none of these entries.
    putThread("t1", "One");
    // The list row is put in beforehand, so that this detail shape can apply its snapshot without
    // waiting.
    database->dbQueue()->write([](SQLite::Database& db) {
        db.exec("INSERT INTO thread (id, subject, createdAt, updatedAt) VALUES ('t1', 'One', 'c', 'u')");
    });
    ShapeSyncActor::Settings thread = threadSettings();
    thread.syncStateKey = QStringLiteral("thread:id:t1");
    thread.shape.whereClause = QStringLiteral("\"id\" = 't1'");
    thread.onCaughtUp = [&caughtUp] { caughtUp = true; };
    // These settings do not come from assetDetail, so the flag left by the forced run is cleared
    // by hand.
    caughtUp = false;
    const Running other = start(std::move(thread));
    ASSERT_TRUE(waitUntil([&] { return caughtUp; }));
    stop(other);
    EXPECT_TRUE(remote.log->take().empty());
}

// A detail shape carries only a few columns and cannot create the row itself; it has to wait until
// the list shape has. The test holds the row back for three pauses and then inserts it as the list
// would.
TEST_F(ShapeSyncActorTest, ADetailShapeWaitsForItsListRowWithoutBackingOff)
{
    log().upsert(user, "Thread", {{"id", "late"}, {"subject", "Late"}, {"nodes", "[1,2]"}, {"createdAt", "c"}, {"updatedAt", "u"}});
    ShapeSyncActor::Settings settings = threadSettings();
    settings.syncStateKey = QStringLiteral("thread:id:late");
    settings.shape.columns = QStringList{QStringLiteral("id"), QStringLiteral("nodes")};
    settings.shape.whereClause = QStringLiteral("\"id\" = 'late'");
    bool caughtUp = false;
    settings.onCaughtUp = [&caughtUp] { caughtUp = true; };
    const Running running = start(std::move(settings));
    ASSERT_TRUE(waitUntil([&] { return pauses.size() >= 3; }));
    EXPECT_FALSE(caughtUp);
    // Nothing may be written while the row is missing, not even a partial one.
    EXPECT_TRUE(localColumn(QStringLiteral("thread"), QStringLiteral("nodes")).empty());

    database->dbQueue()->write([](SQLite::Database& db) {
        db.exec("INSERT INTO thread (id, subject, createdAt, updatedAt) VALUES ('late', 'Late', 'c', 'u')");
    });
    ASSERT_TRUE(waitUntil([&] { return caughtUp; }));
    EXPECT_EQ(localColumn(QStringLiteral("thread"), QStringLiteral("nodes")).at(QStringLiteral("late")), QStringLiteral("[1,2]"));
    // The pause stays at 250 ms however often the row is missing, unlike the pauses after a failed
    // request, which start at 5 s and double.
    for (const auto pause : pauses)
        EXPECT_EQ(pause, std::chrono::milliseconds(250));
    stop(running);
    // The wait still leaves its reason in the monitor, naming the table and the id that was
    // missing.
    EXPECT_TRUE(monitor.events().front().message.startsWith(
        QLatin1String(R"(ShapeSyncError missingBaseRowForDetailSync(tableName: "thread", id: Optional("late")))")));
}

TEST_F(ShapeSyncActorTest, AResetShapeIsFetchedAgainAndRowsThatDidNotComeBackAreRemoved)
{
    for (const char* id : {"a", "b", "c"})
        putThread(id, id);
    const Running running = start(threadSettings());
    ASSERT_TRUE(waitUntil([&] { return isLive(QStringLiteral("thread")); }));
    ASSERT_EQ(subjects(), QStringLiteral("a=a b=b c=c"));

    // Removed just before the reset, so that the shape read again no longer holds c. Its local row
    // has to go because it did not come back, even if the delete message itself is not seen.
    log().remove(user, "Thread", "c");
    log().reset("Thread");
    // The quote, the backslash and the line break must be escaped in JSON, so this row also checks
    // that such text arrives unchanged.
    putThread("d", "say \"hi\"\\\nnext");
    ASSERT_TRUE(waitUntil([&] { return subjects() == QStringLiteral("a=a b=b d=say \"hi\"\\\nnext"); }));
    // Shows that the rows came through the refetch and not merely by following the changes.
    EXPECT_GE(eventsOf(ElectricSyncMonitor::Event::Kind::mustRefetch), 1u);
    stop(running);
}

TEST_F(ShapeSyncActorTest, FailuresRetryWithDoublingPausesFromTheSamePosition)
{
    const InstalledRemoteLog remote;
    test::OutputCapture output;
    putThread("a", "a");
    // Six requests fail and the seventh is answered normally, which gives exactly six pauses.
    server->failNext("GET", "/api/electric/shape", devserver::Fault{std::chrono::milliseconds(0), 500, "{}"}, 6);
    const Running running = start(threadSettings());
    ASSERT_TRUE(waitUntil([&] { return isLive(QStringLiteral("thread")); }));
    // The rows wait for the retry, and a printed line says why, once.
    EXPECT_EQ(output.linesStartingWith(QStringLiteral("[Electric] thread failed")),
              QStringList{QStringLiteral("[Electric] thread failed at offset -1: ShapeSyncError httpError(500); retrying in 5 s")});
    using std::chrono::seconds;
    // The pause doubles from 5 s and is capped at 60 s: after 40 the next would be 80 and becomes
    // 60, and it stays there.
    const std::vector<std::chrono::milliseconds> expected{seconds(5), seconds(10), seconds(20), seconds(40), seconds(60), seconds(60)};
    EXPECT_EQ(pauses, expected);
    // The monitor's count is a total: it still shows 6 although the shape has since become live.
    EXPECT_EQ(monitor.shapes().at(QStringLiteral("thread")).failures, 6);
    EXPECT_EQ(monitor.events().front().message, QStringLiteral("ShapeSyncError httpError(500) (offset -1, retrying in 5s)"));
    // The same failure again is not logged again.
    const std::vector<RecordingRemoteLog::Entry> logged = remote.log->take(QLatin1String(""));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged.front(), RecordingRemoteLog::Entry(QStringLiteral("Shape sync failed"),
        QJsonObject{{QStringLiteral("shape"), QStringLiteral("thread")},
                    {QStringLiteral("error"), QStringLiteral("ShapeSyncError httpError(500)")},
                    {QStringLiteral("offset"), QStringLiteral("-1")},
                    {QStringLiteral("retryInSeconds"), QStringLiteral("5")}}));
    const auto requests = shapeRequests();
    // The six failed requests and the one that succeeded ask from the same place, since a failure
    // stores no new position.
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_NE(requests[i].query.find("offset=-1"), std::string::npos);
    stop(running);
    // Success puts the delay back to its start, so a later failure would again wait 5 s and not
    // 60.
    EXPECT_EQ(running.actor->retryDelay(), 5u);
}

// A row the local database refuses: the failure text keeps SQLite's own message after the code, in
// the monitor and in the remote log, so that whoever reads it learns which rule stopped the row.
TEST_F(ShapeSyncActorTest, ARefusedWriteReportsSQLitesOwnMessage)
{
    const InstalledRemoteLog remote;
    // RAISE(ABORT) makes SQLite refuse the insert as a constraint failure, code 19, with the
    // trigger's text as the message.
    database->dbQueue()->write([](SQLite::Database& db) {
        db.exec("CREATE TRIGGER refuse_threads BEFORE INSERT ON thread BEGIN SELECT RAISE(ABORT, 'threads are refused here'); END");
    });
    putThread("a", "a");
    const Running running = start(threadSettings());
    // The count comes first because at() would throw while the monitor has no entry for the shape.
    ASSERT_TRUE(waitUntil([&] { return monitor.shapes().count(QStringLiteral("thread")) && monitor.shapes().at(QStringLiteral("thread")).failures > 0; }));
    stop(running);
    const QString expected = QStringLiteral("DatabaseError 19 (constraint failed): threads are refused here");
    const QString failure = monitor.events().front().message;
    // The monitor's message goes on with the offset after the error text, so only its beginning is
    // compared; the remote log has the offset in a field of its own and the text is compared
    // whole.
    EXPECT_TRUE(failure.startsWith(expected + QStringLiteral(" (offset "))) << failure.toStdString();
    const std::vector<RecordingRemoteLog::Entry> logged = remote.log->take(QLatin1String("Shape sync failed"));
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front().second.value(QStringLiteral("error")).toString(), expected);

    struct Case {
        const char* what;
        std::exception_ptr error;
        QString text;
    };
    // Checks the wording without a run: the code, SQLite's name for that code, then the message.
    // An error of the pool has no SQLite code behind it and is described with 0, which SQLite
    // calls "not an error".
    const Case cases[] = {
        {"SQLite's own exception", std::make_exception_ptr(SQLite::Exception("no such table: nowhere", SQLITE_ERROR)),
         QStringLiteral("DatabaseError 1 (SQL logic error): no such table: nowhere")},
        {"one of the pool's own", std::make_exception_ptr(DatabaseError(DatabaseError::Kind::closed)),
         QStringLiteral("DatabaseError 0 (not an error): DatabaseError.closed")},
    };
    for (const Case& each : cases)
        EXPECT_EQ(ShapeSyncActor::describeSyncError(each.error), each.text) << each.what;
}

// The backend gone behind its gateway (stopped, to start again on the same port): the live
// requests are answered 502, each error's short body with its head. The stream is given up at the
// head, and no reply reports its error twice on its way out.
TEST_F(ShapeSyncActorTest, LiveRequestsAnsweredWithAGatewaysErrorEndWithoutASecondError)
{
    putThread("a", "a");
    const Running running = start(threadSettings());
    ASSERT_TRUE(waitUntil([&] { return isLive(QStringLiteral("thread")); }));
    // Captured from here on, so that only the output of the gateway phase is looked at.
    test::OutputCapture output;
    devserver::Fault gateway;
    gateway.status = 502;
    gateway.body = "<html><body><h1>502 Bad Gateway</h1></body></html>";
    gateway.contentType = "text/html";
    server->failNext("GET", "/api/electric/shape", gateway, 4);
    // Ends the live request in flight, so that the next ones meet the gateway.
    putThread("b", "b");
    // Four failures mean that the queued gateway replies have been used up and the server answers
    // normally again.
    ASSERT_TRUE(waitUntil([&] { return monitor.shapes().at(QStringLiteral("thread")).failures >= 4; }));
    putThread("c", "c");
    // Both b, written as the trouble began, and c, written after it, must be there: the failed
    // requests have lost nothing.
    ASSERT_TRUE(waitUntil([&] { return subjects() == QStringLiteral("a=a b=b c=c"); }));
    // Qt prints a warning beginning so when a network reply is made to report an error a second
    // time.
    const QStringList twice = output.linesStartingWith(QStringLiteral("QNetworkReplyImplPrivate::error"));
    EXPECT_TRUE(twice.isEmpty()) << twice.join(u'\n').toStdString();
    stop(running);
}

TEST_F(ShapeSyncActorTest, ARefusedTokenIsRefreshedOnceAndASecondRefusalIsAFailure)
{
    putThread("a", "a");
    // The actor still sends this token, so its first request is refused and the refresh has to
    // supply the next one.
    server->revokeToken(token);
    tokens->refreshedTokens = {QStringLiteral("fresh-token")};
    const Running running = start(threadSettings());
    ASSERT_TRUE(waitUntil([&] { return isLive(QStringLiteral("thread")); }));
    EXPECT_EQ(tokens->refreshCount, 1);
    EXPECT_EQ(tokens->authFailureCount, 0);
    stop(running);

    server->revokeToken("fresh-token");
    tokens->onRefresh = {};
    const Running refused = start(threadSettings());
    // The pause shows that the second refusal is handled as a failure to be retried, not as the
    // end of the run.
    ASSERT_TRUE(waitUntil([&] { return tokens->authFailureCount >= 1 && !pauses.empty(); }));
    stop(refused);
    // The monitor also holds events of the first run, so the whole list is searched.
    EXPECT_TRUE(std::any_of(monitor.events().begin(), monitor.events().end(), [](const auto& event) {
        return event.message.startsWith(QLatin1String("ShapeSyncError unauthorized"));
    }));
}

// The live stream answers a second 401 with its unauthorized result; a failed refresh is thrown
// as it is, and neither road signs out for it.
TEST_F(ShapeSyncActorTest, AStreamRefusedTwiceIsUnauthorizedAndAFailedRefreshIsThrown)
{
    const ShapePosition from{QStringLiteral("1_0"), QStringLiteral("h"), {}};
    const auto actor = std::make_shared<ShapeSyncActor>(threadSettings());
    // Two refusals: the first leads to a refresh and a second attempt, and the refusal of that
    // attempt decides the result.
    server->failNext("GET", "/api/electric/shape", devserver::Fault{std::chrono::milliseconds(0), 401, "{}"}, 2);
    const auto result = runTask(actor->streamShapeLog(from, false));
    EXPECT_TRUE(std::holds_alternative<shape_stream::Unauthorized>(result));
    EXPECT_EQ(tokens->refreshCount, 1);
    EXPECT_EQ(tokens->authFailureCount, 1);

    tokens->refreshError = std::make_exception_ptr(std::runtime_error("refused"));
    // One refusal for each of the two calls below. A refresh that throws ends the call before a
    // second attempt, so neither uses more than one.
    server->failNext("GET", "/api/electric/shape", devserver::Fault{std::chrono::milliseconds(0), 401, "{}"}, 2);
    EXPECT_THROW(runTask(actor->streamShapeLog(from, false)), std::runtime_error);
    EXPECT_THROW(runTask(actor->fetchShapeLog(from, false, false)), std::runtime_error);
    // One refresh from the first part and one from each failing call make 3. The count of
    // authentication failures stays at 1, as a refresh that failed is not a refused token.
    EXPECT_EQ(tokens->refreshCount, 3);
    EXPECT_EQ(tokens->authFailureCount, 1);
}

// Feeds one body through the line reader and the batch logic. It mixes the three line endings,
// CRLF, CR and LF, and each data line is read as a message of its own. Rows a and b are committed
// by the up-to-date message; c comes after it and is still pending when the stream ends.
TEST_F(ShapeSyncActorTest, AStreamWritesEachBatchAndSkipsUnreadableLines)
{
    server->failNext("GET", "/api/electric/shape",
                     eventStream("event: message\r\nid: 1\r\n\r\n"
                                 "data: {broken\r\n"
                                 "data: {\"headers\":{\"operation\":\"insert\",\"offset\":\"2_0\"},\"value\":{\"id\":\"a\",\"subject\":\"A\",\"createdAt\":\"c\",\"updatedAt\":\"u\"}}\r\n"
                                 ": comment\r"
                                 "data: {\"headers\":{\"operation\":\"insert\",\"offset\":\"3_0\"},\"value\":{\"id\":\"b\",\"subject\":\"B\",\"createdAt\":\"c\",\"updatedAt\":\"u\"}}\n"
                                 "data: {\"headers\":{\"control\":\"up-to-date\",\"global_last_seen_lsn\":1234}}\n\n"
                                 "data: {\"headers\":{\"operation\":\"insert\",\"offset\":\"5_0\"},\"value\":{\"id\":\"c\",\"subject\":\"C\",\"createdAt\":\"c\",\"updatedAt\":\"u\"}}\n"));
    const auto actor = std::make_shared<ShapeSyncActor>(threadSettings());
    const auto result = runTask(actor->streamShapeLog(ShapePosition{QStringLiteral("1_0"), QStringLiteral("h"), {}}, false));
    const auto* ended = std::get_if<shape_stream::StreamEnded>(&result);
    ASSERT_TRUE(ended);
    // The position is built from the lsn of the up-to-date message. The later offset 5_0 does not
    // count, because its row was not committed.
    EXPECT_EQ(ended->position.offset, QStringLiteral("1234_inf"));
    // The stream ended with c received but not written, so the result says that something was cut
    // off.
    EXPECT_TRUE(ended->incomplete);
    EXPECT_EQ(subjects(), QStringLiteral("a=A b=B"));
    EXPECT_EQ(storedPosition(QStringLiteral("thread"))->offset, QStringLiteral("1234_inf"));
    ASSERT_TRUE(waitUntil([&] { return monitor.events().size() >= 2; }));
    EXPECT_EQ(monitor.events()[0].kind, ElectricSyncMonitor::Event::Kind::unreadable);
    // Only the length of the unreadable text is reported: "{broken" has 7 bytes. The text could
    // hold user data, so it must not appear in the message.
    EXPECT_TRUE(monitor.events()[0].message.contains(QLatin1String("(data withheld, 7 bytes)")));
    EXPECT_FALSE(monitor.events()[0].message.contains(QLatin1String("broken")));
    EXPECT_EQ(monitor.events()[1].kind, ElectricSyncMonitor::Event::Kind::failure);
}

// What a batch leaves out is printed once the batch is committed, each line naming the shape: one a
// reason, the change messages without a row among them. A batch its commit refuses prints none.
TEST_F(ShapeSyncActorTest, ABatchsNotesNameItsShapeOnceItIsCommitted)
{
    database->dbQueue()->write([](SQLite::Database& db) {
        db.exec("INSERT INTO thread (id, subject, createdAt, updatedAt) VALUES ('a', 'kept', 'c', 'u')");
        // A row the commit refuses: its trigger leaves a reference that only the commit checks.
        db.exec("CREATE TABLE refusedParent (id TEXT PRIMARY KEY)");
        db.exec("CREATE TABLE refusedChild (parent TEXT REFERENCES refusedParent(id) DEFERRABLE INITIALLY DEFERRED)");
        // Inserting the row 'refused' succeeds, and so does this trigger; the missing parent is
        // noticed only when the transaction commits. That puts the failure after the batch's notes
        // have been gathered.
        db.exec("CREATE TRIGGER refusedAtCommit AFTER INSERT ON thread WHEN NEW.id = 'refused' "
                "BEGIN INSERT INTO refusedChild VALUES ('none'); END");
    });
    ShapeSyncActor::Settings settings = threadSettings();
    // Differs from the table's name on purpose: the printed lines must name the shape by this key.
    settings.syncStateKey = QStringLiteral("threads-of-demo");
    const auto actor = std::make_shared<ShapeSyncActor>(std::move(settings));
    // Two changes that cannot be applied in full: a null for the required subject, and a delete
    // that does not say which row it means.
    const std::string batch = "data: {\"headers\":{\"operation\":\"update\",\"offset\":\"2_0\"},"
                              "\"value\":{\"id\":\"a\",\"subject\":null}}\n"
                              "data: {\"headers\":{\"operation\":\"delete\",\"offset\":\"3_0\"}}\n";
    const std::string refused = "data: {\"headers\":{\"operation\":\"insert\",\"offset\":\"4_0\"},\"value\":"
                                "{\"id\":\"refused\",\"subject\":\"R\",\"createdAt\":\"c\",\"updatedAt\":\"u\"}}\n";
    // The control message that closes a batch and lets it be committed; upToDate(10) leads to the
    // stored offset 10_inf.
    const auto upToDate = [](int lsn) {
        return "data: {\"headers\":{\"control\":\"up-to-date\",\"global_last_seen_lsn\":" + std::to_string(lsn) + "}}\n\n";
    };
    const ShapePosition from{QStringLiteral("1_0"), QStringLiteral("h"), {}};

    server->failNext("GET", "/api/electric/shape", eventStream(batch + upToDate(10)));
    {
        // Has a scope of its own, so that this capture has ended before the next one begins.
        OutputCapture output;
        runTask(actor->streamShapeLog(from, false));
        EXPECT_EQ(output.linesStartingWith(QStringLiteral("[Electric] ")),
                  (QStringList{QStringLiteral("[Electric] threads-of-demo: subject not applied in 1 row (a): null where "
                                              "this table requires a value; the stored value stays"),
                               QStringLiteral("[Electric] threads-of-demo: 1 change message without a row: not applied")}));
    }
    // The same two notes would be due here as well, but the added row makes the commit fail.
    server->failNext("GET", "/api/electric/shape", eventStream(batch + refused + upToDate(20)));
    OutputCapture output;
    EXPECT_ANY_THROW(runTask(actor->streamShapeLog(from, false)));
    EXPECT_TRUE(output.linesStartingWith(QStringLiteral("[Electric] ")).isEmpty());
    // Still the position of the first stream: the refused batch rolled back its position together
    // with its rows, so it can be read again from 10_inf.
    EXPECT_EQ(storedPosition(QStringLiteral("threads-of-demo"))->offset, QStringLiteral("10_inf"));
    EXPECT_EQ(subjects(), QStringLiteral("a=kept"));
}

TEST_F(ShapeSyncActorTest, AStreamLineReadsABrokenByteAsAReplacementCharacter)
{
    // The byte ff does not occur in valid UTF-8. Only that byte is replaced, and the rest of the
    // line is kept. The up-to-date message has no lsn here and still commits the batch.
    server->failNext("GET", "/api/electric/shape",
                     eventStream("data: {\"headers\":{\"operation\":\"insert\",\"offset\":\"2_0\"},\"value\":{\"id\":\"a\",\"subject\":\"A\xff\",\"createdAt\":\"c\",\"updatedAt\":\"u\"}}\n"
                                 "data: {\"headers\":{\"control\":\"up-to-date\"}}\n"));
    const auto actor = std::make_shared<ShapeSyncActor>(threadSettings());
    const auto result = runTask(actor->streamShapeLog(ShapePosition{QStringLiteral("1_0"), QStringLiteral("h"), {}}, false));
    ASSERT_TRUE(std::holds_alternative<shape_stream::StreamEnded>(result));
    EXPECT_EQ(subjects(), QStringLiteral("a=A\uFFFD"));
}

TEST_F(ShapeSyncActorTest, AStreamSkipsALineNestedTooDeeply)
{
    // The brackets take 600,000 bytes, which stays below the limit of 1 MiB for a line, so it is
    // the depth that makes the line unreadable and not its length.
    const std::size_t depth = 300'000;
    server->failNext("GET", "/api/electric/shape",
                     eventStream("data: {\"headers\":{\"operation\":\"insert\",\"offset\":\"2_0\"},\"value\":{\"id\":\"a\",\"deep\":"
                                 + std::string(depth, '[') + std::string(depth, ']') + "}}\n"
                                 "data: {\"headers\":{\"operation\":\"insert\",\"offset\":\"3_0\"},\"value\":{\"id\":\"b\",\"subject\":\"B\",\"createdAt\":\"c\",\"updatedAt\":\"u\"}}\n"
                                 "data: {\"headers\":{\"control\":\"up-to-date\",\"global_last_seen_lsn\":1234}}\n"));
    const auto actor = std::make_shared<ShapeSyncActor>(threadSettings());
    test::OutputCapture output;
    const auto result = runTask(actor->streamShapeLog(ShapePosition{QStringLiteral("1_0"), QStringLiteral("h"), {}}, false));
    ASSERT_TRUE(std::holds_alternative<shape_stream::StreamEnded>(result));
    // Row a was in the skipped line, and b from the next line is written: one unreadable line does
    // not stop the batch.
    EXPECT_EQ(subjects(), QStringLiteral("b=B"));
    ASSERT_TRUE(waitUntil([&] { return !monitor.events().empty(); }));
    EXPECT_EQ(monitor.events()[0].kind, ElectricSyncMonitor::Event::Kind::unreadable);
    // The line is skipped for good: nothing is retried for it.
    const QStringList lines = output.linesStartingWith(QStringLiteral("[Electric] thread "));
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    // The offset named is the one the stream started from, as nothing had been committed yet.
    EXPECT_TRUE(lines.front().startsWith(QLatin1String("[Electric] thread skipped a stream line at offset 1_0: "))) << lines.front().toStdString();
    EXPECT_FALSE(lines.front().contains(QLatin1String("retrying")));
}

// A live line is never held past 1 MiB: the stream fails (and is retried) after what came before.
TEST_F(ShapeSyncActorTest, AStreamLineLongerThanOneMebibyteEndsTheStream)
{
    // The last line is over the limit by its "data: " alone, since the x's already fill it, and it
    // has no line end to wait for. The batch before it is closed by its up-to-date message.
    server->failNext("GET", "/api/electric/shape",
                     eventStream("data: {\"headers\":{\"operation\":\"insert\",\"offset\":\"2_0\"},\"value\":{\"id\":\"a\",\"subject\":\"A\",\"createdAt\":\"c\",\"updatedAt\":\"u\"}}\n"
                                 "data: {\"headers\":{\"control\":\"up-to-date\",\"global_last_seen_lsn\":1234}}\n"
                                 "data: " + std::string(EventStreamReader::maxLineBytes, 'x')));
    const auto actor = std::make_shared<ShapeSyncActor>(threadSettings());
    EXPECT_THROW(runTask(actor->streamShapeLog(ShapePosition{QStringLiteral("1_0"), QStringLiteral("h"), {}}, false)),
                 EventStreamError);
    // Row a was committed before the long line was met, so the exception does not take it back.
    EXPECT_EQ(subjects(), QStringLiteral("a=A"));
}

TEST_F(ShapeSyncActorTest, StreamsThatKeepEndingAtOnceAreReconnectedMoreSlowly)
{
    // A detail shape with a stored position resumes live at once.
    database->dbQueue()->write([](SQLite::Database& db) {
        // The column name offset is quoted because it is also an SQL keyword.
        db.exec(R"(INSERT INTO electric_sync_state (tableName, "offset", handle) VALUES ('thread:id:x', '5_0', 'old'))");
    });
    ShapeSyncActor::Settings settings = threadSettings();
    settings.syncStateKey = QStringLiteral("thread:id:x");
    settings.shape.whereClause = QStringLiteral("\"id\" = 'x'");
    int caughtUp = 0;
    settings.onCaughtUp = [&caughtUp] { ++caughtUp; };
    // An empty stream ends as soon as it is opened. Twelve of them are enough to cover the ten
    // pauses compared below.
    server->failNext("GET", "/api/electric/shape", eventStream(""), 12);
    const Running running = start(std::move(settings));
    ASSERT_TRUE(waitUntil([&] { return pauses.size() >= 10; }));
    using std::chrono::seconds;
    // These pauses grow by one second at a time, not by doubling: a stream that ends is answered
    // with a slower reconnection, not with the delays of a failed request.
    const std::vector<std::chrono::milliseconds> expected{seconds(1), seconds(2), seconds(3), seconds(4), seconds(5),
                                                          seconds(6), seconds(7), seconds(8), seconds(9), seconds(10)};
    // Only the first ten are compared, since the run goes on and may have added more by now.
    EXPECT_EQ(std::vector(pauses.begin(), pauses.begin() + 10), expected);
    // Reconnecting does not report the shape as caught up again.
    EXPECT_EQ(caughtUp, 1);
    EXPECT_NE(shapeRequests()[0].query.find("live_sse=true"), std::string::npos);
    stop(running);
    // However often the stream ends at once, the monitor is told a single time, so its list does
    // not fill with the same event.
    EXPECT_EQ(std::count_if(monitor.events().begin(), monitor.events().end(),
                            [](const auto& event) { return event.message.startsWith(QLatin1String("Live stream keeps ending at once at 5_0")); }),
              1);
}

} // namespace
} // namespace keldra::test
