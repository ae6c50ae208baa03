/*
 * Drives an auto-push with a real temporary folder and a fake pusher, then checks the plain values
 * around it: the index of local copies, the status sentence and the reading of a push's reply. The
 * fixture supplies the folder lookup and a reload callback; the fake records the id and time of
 * each push as it begins, so most tests judge the debounce and the push loop by the length of that
 * record. Real timers and file notices do the driving, so tests poll for a condition and then
 * settle for a while, giving an unwanted extra push time to show itself.
 */
#include "packets/PacketAutoPush.h"

#include "packets/PacketFolderWatcher.h"
#include "support/RunTask.h"
#include "support/TestClock.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace keldra {
namespace autopush_test {

using namespace std::chrono_literals;

// Answers every push with `answer`; while `held`, a push waits until the test releases it.
class FakePusher : public PacketPushing {
public:
    // Id and time are recorded before the first suspension, so they tell when a push began, not
    // when it ended. `running` counts the pushes still inside, which is how a test sees a stopped
    // loop's push overlap a new one.
    QCoro::Task<PacketPushOutcome> push(QString packetID) override
    {
        ids.push_back(packetID);
        times.push_back(std::chrono::steady_clock::now());
        ++running;
        // Polled: awaiting a timer's private timeout signal is undefined behaviour to UBSan.
        const int waitingSince = releases;
        // Either condition ends the wait. Clearing `held` lets a push go at its next poll;
        // release() frees those already waiting, while a later push reads the new count and waits
        // again. A push that read 0 leaves at 1, and one begun after that waits for 2.
        while (held && releases == waitingSince)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        --running;
        // A copy: a member named in co_return is moved from by this compiler.
        PacketPushOutcome outcome = answer;
        co_return outcome;
    }
    // Lets every held push go on.
    void release() { ++releases; }

    std::vector<QString> ids;
    // Taken from the steady clock, not the test clock, because the quiet period is measured in
    // real time.
    std::vector<std::chrono::steady_clock::time_point> times;
    int running = 0;
    bool held = false;
    int releases = 0;
    // Read as a push finishes, so a change made while one is held applies to that push too.
    PacketPushOutcome answer{PacketPushOutcome::Synced{}};
};

// The assertion inside returns from this helper alone; the calling test goes on with the failure
// recorded. An existing file is truncated in place and so keeps its identity, unlike one replaced
// by a rename.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file closes when it goes out of scope, so the bytes are written out by the time the
    // caller continues.
    file.write(bytes);
}

// Lets queued events, timers of the given span and watcher notices run.
void settle(std::chrono::milliseconds span = 150ms)
{
    // Timer and span go in as parameters, which the coroutine's frame keeps, and not as captures,
    // which would live in the lambda object. The timer has to be started before it is awaited, or
    // there is no timeout to wait for.
    QTimer pause;
    pause.setSingleShot(true);
    test::runTask([](QTimer& timer, std::chrono::milliseconds span) -> QCoro::Task<void> {
        timer.start(span);
        co_await timer;
    }(pause, span));
}

// Building is the default because an archived packet never turns auto-push on.
PacketSummary packet(const QString& id, PacketState state = PacketState::building)
{
    PacketSummary summary;
    summary.id = id;
    summary.state = state;
    return summary;
}

class PacketAutoPushTest : public ::testing::Test {
protected:
    PacketAutoPushTest()
    {
        // Short enough that settle()'s default 150 ms spans two whole quiet periods.
        autoPush.setDebounceInterval(60ms);
        // Only p1 has a folder; another id gives nullopt. The archived flag is read at each
        // lookup, so a test can change it before its next start.
        autoPush.setFindCopy([this](const QString& id) -> std::optional<LocalPacketCopy> {
            if (id != QStringLiteral("p1"))
                return std::nullopt;
            return LocalPacketCopy{id, folder.path(), id, archivedCopy};
        });
        write(path("tasks.md"), "- [ ] T-1 Start\n");
    }

    QString path(const char* name) const { return QDir(folder.path()).filePath(QLatin1String(name)); }

    // Started with its first push done.
    void startOn(const QString& id = QStringLiteral("p1"))
    {
        // The callback has no suspension point, so its use of the captured `this` is over before
        // the call returns.
        autoPush.start(packet(id), pusher, [this]() -> QCoro::Task<void> {
            ++reloads;
            co_return;
        });
        // Both halves are needed: not pushing is also true before the first push begins, and the
        // outcome shows that one has finished.
        ASSERT_TRUE(test::waitUntil([&] { return !autoPush.isPushing() && autoPush.outcome(); }));
    }

    QTemporaryDir folder;
    // Folder and clock are declared before the auto-push built on them. Members are destroyed in
    // reverse order, so both outlive it.
    test::TestClock clock;
    PacketAutoPush autoPush{clock};
    // Shared, so the test can read the record and change the answer of the very object the
    // auto-push was given.
    std::shared_ptr<FakePusher> pusher = std::make_shared<FakePusher>();
    bool archivedCopy = false;
    int reloads = 0;
};

// Each start must leave it off, so the four cases don't disturb one another and a single check at
// the end covers them all.
TEST_F(PacketAutoPushTest, StaysOffForAnArchivedPacketNoPusherOrNoUsableCopy)
{
    autoPush.start(packet(QStringLiteral("p1"), PacketState::archived), pusher, {});
    EXPECT_FALSE(autoPush.isOn());
    autoPush.start(packet(QStringLiteral("p1")), nullptr, {});
    EXPECT_FALSE(autoPush.isOn());
    autoPush.start(packet(QStringLiteral("elsewhere")), pusher, {});
    EXPECT_FALSE(autoPush.isOn());
    archivedCopy = true;
    autoPush.start(packet(QStringLiteral("p1")), pusher, {});
    EXPECT_FALSE(autoPush.isOn());
    // Without this wait a push that was merely queued would escape the count below.
    settle();
    EXPECT_TRUE(pusher->ids.empty());
    EXPECT_EQ(autoPush.outcome(), std::nullopt);
}

TEST_F(PacketAutoPushTest, StartingPushesOnceAndABurstOfSavesPushesOnceAfterTheQuiet)
{
    startOn();
    EXPECT_EQ(pusher->ids, std::vector<QString>{QStringLiteral("p1")});
    EXPECT_EQ(reloads, 1) << "the owner reads the packet again after each push";
    autoPush.start(packet(QStringLiteral("p1")), pusher, {});
    EXPECT_EQ(pusher->ids.size(), 1u) << "again for the same packet changes nothing";

    // The event loop doesn't run between these writes, so the auto-push hears of them together and
    // within one quiet period.
    for (const char* content : {"- [x] T-1 Start\n", "- [x] T-1 Start\n- [ ] T-2\n", "- [x] T-1\n"})
        write(path("tasks.md"), content);
    ASSERT_TRUE(test::waitUntil([&] { return pusher->ids.size() == 2; }));
    // Five quiet periods of 60 ms, long enough for a push owed to the second or third save to
    // appear.
    settle(300ms);
    EXPECT_EQ(pusher->ids.size(), 2u) << "three saves, one push";
    // Compared with the folder as it is now, so the one push must have covered the last of the
    // three contents.
    EXPECT_EQ(autoPush.lastPushed(), PacketFileFingerprint::of(folder.path()));

    // An event with both files as they were at the synced push pushes nothing.
    autoPush.folderChanged();
    settle(300ms);
    EXPECT_EQ(pusher->ids.size(), 2u);
}

// The risk is rounding: for a change at 5.020 s the push is due at 6.020 s, but a timer pulled
// back to the whole second would fire at 6.000 s, after only 980 ms.
TEST_F(PacketAutoPushTest, TheQuietPeriodIsNeverCutShort)
{
    startOn();
    autoPush.setDebounceInterval(1000ms);
    // Begun just after a whole second of the monotonic clock, where a timer allowed to end a
    // twentieth early would round its end down to that second.
    const auto sinceSecond = [] {
        // Taking off the whole seconds leaves the part within the current one: 5.020 s gives 20
        // ms.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return now - std::chrono::duration_cast<std::chrono::seconds>(now);
    };
    // Waits for a window 20 ms wide. Event processing is limited to about 1 ms a turn so that the
    // loop doesn't step over it.
    while (sinceSecond() < 10ms || sinceSecond() > 30ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // Read before the write, so the measured span can't come out shorter than the quiet period
    // itself.
    const auto changed = std::chrono::steady_clock::now();
    write(path("tasks.md"), "- [x] T-1 Start\n");
    // Called directly, so the test doesn't hang on how soon the watcher reports the write.
    autoPush.folderChanged();
    ASSERT_TRUE(test::waitUntil([&] { return pusher->ids.size() == 2; }));
    // Index 0 is the push made by starting; index 1 is the one that waited.
    EXPECT_GE(pusher->times[1] - changed, 1000ms);
}

TEST_F(PacketAutoPushTest, ChangesDuringAPushGiveExactlyOneMorePush)
{
    startOn();
    // Set after startOn(), which would otherwise wait for a first push that can't finish.
    pusher->held = true;
    autoPush.pushNow();
    ASSERT_TRUE(test::waitUntil([&] { return pusher->running == 1; }));
    // All five requests arrive while the second push is held, and they must fold into a single
    // third one.
    for (int i = 0; i < 5; ++i)
        autoPush.pushNow();
    // Frees the second push alone. `held` is still true, so the third begins, reads the new count
    // and waits, which lets the test see it start.
    pusher->release();
    ASSERT_TRUE(test::waitUntil([&] { return pusher->ids.size() == 3; }));
    pusher->held = false;
    pusher->release();
    ASSERT_TRUE(test::waitUntil([&] { return !autoPush.isPushing(); }));
    settle();
    EXPECT_EQ(pusher->ids.size(), 3u);
}

// Covers three ways a file can change under a watcher: replaced by a rename, rewritten in place
// and deleted. The pushes are numbered from the failed first one, so the three changes bring the
// count to 2, 3 and 4.
TEST_F(PacketAutoPushTest, AFileReplacedByARenameOrDeletedIsStillNoticed)
{
    write(path("requirements.md"), "## Requirements\n");
    pusher->answer = PacketPushOutcome::failed(QStringLiteral("offline"));
    startOn();
    EXPECT_EQ(autoPush.lastPushed(), std::nullopt) << "a failed push leaves no fingerprint";
    pusher->answer = {PacketPushOutcome::Synced{}};

    write(path("requirements.tmp"), "## Requirements\n\n- More.\n");
    // Two steps, because QFile::rename won't overwrite an existing file. Between them the watched
    // path is briefly missing.
    ASSERT_TRUE(QFile::rename(path("requirements.md"), path("requirements.old")));
    ASSERT_TRUE(QFile::rename(path("requirements.tmp"), path("requirements.md")));
    // Also waits for the push to end, so that the next write isn't taken for a change made during
    // it.
    ASSERT_TRUE(test::waitUntil([&] { return pusher->ids.size() == 2 && !autoPush.isPushing(); }));
    EXPECT_TRUE(autoPush.watcher()->watchedPaths().contains(path("requirements.md"))) << "the new file is watched";

    // Qt's directory notice tells of entries added or removed, not of new content in a file, so
    // this push depends on the replacement file being watched itself.
    write(path("requirements.md"), "## Requirements\n\n- Changed again.\n");
    ASSERT_TRUE(test::waitUntil([&] { return pusher->ids.size() == 3 && !autoPush.isPushing(); }));

    ASSERT_TRUE(QFile::remove(path("tasks.md")));
    ASSERT_TRUE(test::waitUntil([&] { return pusher->ids.size() == 4 && !autoPush.isPushing(); }));
    // A fingerprint names just the files that were there, so the deleted one drops out instead of
    // staying with an old value.
    EXPECT_FALSE(autoPush.lastPushed()->parts.contains(QStringLiteral("tasks.md")));
}

TEST_F(PacketAutoPushTest, AResultArrivingAfterStopIsDroppedAndARestartDoesNotInheritTheOldLoop)
{
    pusher->held = true;
    autoPush.start(packet(QStringLiteral("p1")), pusher, {});
    ASSERT_TRUE(test::waitUntil([&] { return pusher->running == 1; }));
    // Stopping doesn't end the push already under way: it still waits in the fake, which is why
    // `running` can reach 2 below.
    autoPush.stop();
    // Started again while the first push still waits: its own first push runs at once.
    autoPush.start(packet(QStringLiteral("p1")), pusher, {});
    ASSERT_TRUE(test::waitUntil([&] { return pusher->running == 2; }));
    // Asked for while the restarted loop's first push is held, so that loop owes one more. The
    // total is three: the abandoned push, the restart's own and this one.
    autoPush.pushNow();
    // Both held pushes return at about the same time, so the stale result and the current one
    // compete for the same state.
    pusher->held = false;
    pusher->release();
    ASSERT_TRUE(test::waitUntil([&] { return !autoPush.isPushing(); }));
    settle();
    // The stale loop neither ended the new one's push nor ran the push it owed.
    EXPECT_EQ(pusher->ids.size(), 3u);
    autoPush.stop();
    EXPECT_EQ(autoPush.outcome(), std::nullopt);
    EXPECT_EQ(autoPush.lastPushed(), std::nullopt);
}

TEST(LocalPacketCopyTest, TheIndexListsUsableEntriesWithTheirDefaults)
{
    // Entry b keeps its usable dir, while its other fields have the wrong type and fall back: the
    // name to the id, archived to false. Entry d has no dir, e is no object and f's dir is a
    // number, so they are left out without spoiling the rest.
    const QByteArray index = R"({"packets":{
        "a":{"dir":"/work/a","name":"Alpha","archived":true},
        "b":{"dir":"/work/b","name":7,"archived":"yes"},
        "c":{"dir":""}, "d":{"name":"no dir"}, "e":"not an object", "f":{"dir":3}},
        "other":1})";
    const std::map<QString, LocalPacketCopy> copies = LocalPacketCopy::readIndex(index);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies.at("a"), (LocalPacketCopy{"a", "/work/a", "Alpha", true}));
    EXPECT_EQ(copies.at("b"), (LocalPacketCopy{"b", "/work/b", "b", false}));
    // An array at the root, an array in place of the packets object, and text that doesn't parse
    // all give an empty map, not an error.
    for (const QByteArray& bytes : {QByteArray("[]"), QByteArray("{\"packets\":[]}"), QByteArray("not json")})
        EXPECT_TRUE(LocalPacketCopy::readIndex(bytes).empty()) << bytes.constData();

    EXPECT_EQ(LocalPacketCopy::indexPath({{"KELDRA_CONFIG_DIR", "/cfg"}}, "/home/u"), "/cfg/packets/index.json");
    EXPECT_EQ(LocalPacketCopy::indexPath({{"KELDRA_CONFIG_DIR", ""}}, "/home/u"),
              "/home/u/.config/keldra/packets/index.json");
}

TEST(PacketPushOutcomeTest, TheStatusLineTellsTheOutcome)
{
    const Timestamp at{std::chrono::seconds(1'750'000'000)};
    // The age picks the wording. A time slightly in the future reads as just now, minutes run up
    // to 59, and hours are rounded down, so 119 min is 1 h. Hours never turn into days: 48 h stays
    // 48 h.
    const struct {
        PacketPushOutcome outcome;
        std::chrono::seconds after;
        const char* text;
    } cases[] = {
        {{PacketPushOutcome::Synced{at}}, -5s, "Synced from this computer just now"},
        {{PacketPushOutcome::Synced{at}}, 30s, "Synced from this computer just now"},
        {{PacketPushOutcome::Synced{at}}, 59min, "Synced from this computer 59 min ago"},
        {{PacketPushOutcome::Synced{at}}, 60min, "Synced from this computer 1 h ago"},
        {{PacketPushOutcome::Synced{at}}, 119min, "Synced from this computer 1 h ago"},
        {{PacketPushOutcome::Synced{at}}, 48h, "Synced from this computer 48 h ago"},
        {PacketPushOutcome::failed("offline"), 0s, "Couldn't sync from this computer: offline"},
        {{PacketPushOutcome::Conflict{}}, 0s, "Changed in Keldra and on this computer. Open Hand-off"},
        {{PacketPushOutcome::Invalid{}}, 0s, "This computer's copy has errors Keldra won't take"},
        {{PacketPushOutcome::NotSignedIn{}}, 0s, "Sign the keldra CLI in to sync"},
        {{PacketPushOutcome::NotSignedInAsAccount{}}, 0s,
         "Sign the command line tool in to this account in Settings › Profile to sync"},
    };
    // The rows without a sync time use an age of zero. The texts are decoded as UTF-8 because one
    // of them holds a character outside ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(c.outcome.statusText(at + c.after), QString::fromUtf8(c.text));
}

TEST(PacketPushOutcomeTest, TheReplyIsTheLastObjectLine)
{
    const Timestamp now{std::chrono::seconds(1'750'000'000)};
    // A reply carries no time of its own; parse() is handed `now` and stamps a success with it.
    const PacketPushOutcome synced{PacketPushOutcome::Synced{now}};
    const QString long200(200, QLatin1Char('e'));
    // Later object lines win over earlier ones, and progress text after the object is skipped. A
    // conflict is told before invalid files, even when ok is true. The string "true" is not a true
    // ok. One error code can give two outcomes by its message: invalid_request with "2 errors" is
    // Invalid, with "bad" a plain failure.
    const struct {
        QByteArray output;
        PacketPushOutcome outcome;
    } cases[] = {
        {"pushing tasks.md\n{\"ok\":true}\n", synced},
        {"{\"ok\":true}\npushing tasks.md\n", synced},
        {"{\"ok\":false,\"error\":{\"message\":\"first\"}}\n  {\"ok\":true}\n\n\n", synced},
        {"progress only\n", PacketPushOutcome::failed("The keldra CLI gave no answer")},
        {"{not json\n", PacketPushOutcome::failed("The keldra CLI gave no answer")},
        {"{\"ok\":true,\"data\":{\"conflict\":[\"tasks.md\"],\"invalid\":[\"x\"]}}", {PacketPushOutcome::Conflict{}}},
        {"{\"ok\":true,\"data\":{\"conflict\":[],\"invalid\":[\"x\"]}}", {PacketPushOutcome::Invalid{}}},
        {"{\"ok\":\"true\",\"error\":{\"code\":\"unauthorized\"}}", {PacketPushOutcome::NotSignedIn{}}},
        {"{\"ok\":false,\"error\":{\"code\":\"conflict\",\"message\":\"m\"}}", {PacketPushOutcome::Conflict{}}},
        {"{\"ok\":false,\"error\":{\"code\":\"invalid_request\",\"message\":\"2 errors\"}}", {PacketPushOutcome::Invalid{}}},
        {"{\"ok\":false,\"error\":{\"code\":\"invalid_request\",\"message\":\"bad\"}}", PacketPushOutcome::failed("bad")},
        {"{\"ok\":false,\"error\":{\"code\":\"usage\",\"message\":\"No account matches x@y here\"}}",
         {PacketPushOutcome::NotSignedInAsAccount{}}},
        {"{\"ok\":false,\"error\":{\"code\":\"usage\",\"message\":\"Usage: x\"}}", PacketPushOutcome::failed("Usage: x")},
        {"{\"ok\":false,\"error\":{\"message\":\"" + long200.toUtf8() + "\"}}", PacketPushOutcome::failed(long200.left(120))},
        {"{\"ok\":false}", PacketPushOutcome::failed("The push failed")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PacketPushOutcome::parse(c.output, now), c.outcome) << c.output.constData();
}

} // namespace autopush_test
} // namespace keldra
