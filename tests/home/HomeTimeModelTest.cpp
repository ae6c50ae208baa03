/*
 * Runs HomeTimeModel::load and its static readLocalSources against a SQLite database and a test
 * calendar server, mostly for the Berlin week around 26 March 2025. A test inserts rows with exec,
 * describes a load with weekOf and lets runTask finish it before looking at the model. Results are
 * checked at two levels: sources() holds what was read, days() what was placed on the seven days,
 * so a row can be in the first and missing from the second.
 */
#include "home/HomeTime.h"
#include "home/HomeTimeModel.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace keldra;
using namespace keldra::test;
using namespace std::chrono;

namespace {

const std::string eventsPath = "/api/private/mobile/calendar/events";

// Berlin's spring change falls in the week of Monday 24 March 2025.
const UserCalendar berlin{QTimeZone("Europe/Berlin"), QLocale::c()};

// The hour is Berlin wall time, so its UTC value shifts with the season: local(3, 26, 12) is 11:00
// UTC, local(4, 2, 12) is 10:00 UTC.
Timestamp local(int month, int day, int hour = 0)
{
    return timestamp::fromQDateTime(QDateTime(QDate(2025, month, day), QTime(hour, 0), berlin.zone));
}

class HomeTimeModelTest : public ::testing::Test {
protected:
    HomeTimeModelTest()
    {
        // GoogleTest builds a new fixture for each test, so the counter has to be static to give
        // each one its own database name and keep the rows of one test out of the next.
        static int folders = 0;
        database = std::make_shared<AppDatabase>(QStringLiteral("home-time-%1").arg(++folders));
        backend.server().setCalendarNow(system_clock::time_point(duration_cast<system_clock::duration>(
            local(3, 26, 12).time_since_epoch())));
    }
    ~HomeTimeModelTest() override { database->dbQueue()->close(); }

    void exec(const std::string& sql)
    {
        database->dbQueue()->write([&](SQLite::Database& db) { db.exec(sql); });
    }

    // With withClient false the load gets a null client and works from the database and the
    // meetings alone. Fill meetings before calling this.
    HomeTimeModel::Load weekOf(Timestamp anchor, bool withClient = true)
    {
        return {HomeTimeGrain::week, anchor, database->dbQueue(), withClient ? backend.sharedClient() : nullptr,
                true, meetings, berlin};
    }

    // Flattens the days in order and keeps the order within each day, so one comparison checks
    // both which entries were placed and how they are sorted.
    static std::vector<QString> ids(const HomeTimeModel& model)
    {
        std::vector<QString> result;
        for (const auto& day : model.days())
            for (const auto& item : day.items)
                result.push_back(item.id());
        return result;
    }

    TestBackend backend;
    std::shared_ptr<AppDatabase> database;
    std::map<QString, ThreadNextMeeting> meetings;
};

} // namespace

// Stored dates come in the server's several forms; the read widens the window by a day and the
// build keeps the exact week.
TEST_F(HomeTimeModelTest, ReadsTheWeeksRowsInEveryStoredDateForm)
{
    // In Berlin time t-zulu falls at 12:00 on Sunday, already summer time. t-offset is 21:30 UTC,
    // half an hour before that shortened Sunday ends at 22:00 UTC.
    exec(R"(INSERT INTO thread (id, subject, date, createdAt, updatedAt, deletedAt) VALUES
        ('t-space', 'Space form', '2025-03-24 09:15:00.000', 'c', 'u', NULL),
        ('t-zulu', 'Zulu form', '2025-03-30T10:00:00Z', 'c', 'u', NULL),
        ('t-offset', 'Offset form', '2025-03-30T23:30:00+02:00', 'c', 'u', NULL),
        ('t-before', 'Day before', '2025-03-23 12:00:00', 'c', 'u', NULL),
        ('t-gone', 'Deleted', '2025-03-25 12:00:00', 'c', 'u', '2025-03-25 13:00:00'),
        ('t-old', 'Old with a meeting', '2025-02-10 12:00:00', 'c', 'u', NULL))");
    // k-open is due at exactly midnight in Berlin, which counts as a date without a time. k-done
    // lies in the same day and is left out for its status, written here in capitals.
    exec(R"(INSERT INTO task (id, name, status, dueDate, createdAt, updatedAt) VALUES
        ('k-open', 'Send notes', 'todo', '2025-03-26T00:00:00+01:00', 'c', 'u'),
        ('k-done', 'Closed', 'DONE', '2025-03-26 10:00:00', 'c', 'u'))");
    // An edited name of spaces alone counts as none, so m-trim falls back to its name with the
    // outer spaces removed.
    exec(R"(INSERT INTO transcript (id, name, editedName, date, duration, isDeleted, createdAt, updatedAt) VALUES
        ('m-trim', ' Weekly sync ', '   ', '2025-03-27 08:00:00.000', 600, 0, 'c', 'u'),
        ('m-blank', NULL, NULL, '2025-03-28 08:00:00', NULL, 0, 'c', 'u'),
        ('m-trashed', 'Trashed', NULL, '2025-03-28 09:00:00', NULL, 1, 'c', 'u'))");
    // The meeting at 14:00 UTC is 15:00 in Berlin on Wednesday, and it is this time, not the
    // thread's February date, that places t-old in the week.
    meetings[QStringLiteral("t-old")] = {QStringLiteral("s"), QStringLiteral("ev-old"), QStringLiteral("p"),
                                         QStringLiteral("c"), QStringLiteral("Planning"),
                                         QStringLiteral("2025-03-26T14:00:00Z"), std::nullopt, std::nullopt};
    HomeTimeModel model;
    runTask(model.load(weekOf(local(3, 26, 12), false)));

    const HomeTimeSources& sources = model.sources();
    // Only the deleted thread is missing: t-before is read through the widened window, t-old
    // through its meeting.
    EXPECT_EQ(sources.threads.size(), 5u);
    ASSERT_EQ(sources.memories.size(), 2u);
    EXPECT_EQ(sources.memories[0].title, QStringLiteral("Weekly sync"));
    EXPECT_EQ(sources.memories[1].title, QStringLiteral("Untitled memory"));
    // t-before was read but is not placed. The parentheses keep the macro from splitting the
    // braced list at its commas.
    EXPECT_EQ(ids(model), (std::vector<QString>{QStringLiteral("thread:t-space"), QStringLiteral("thread:t-old"),
                                                QStringLiteral("action:k-open"), QStringLiteral("memory:m-trim"),
                                                QStringLiteral("memory:m-blank"), QStringLiteral("thread:t-zulu"),
                                                QStringLiteral("thread:t-offset")}));
    ASSERT_EQ(model.days().size(), 7u);
    EXPECT_EQ(model.days()[6].date, local(3, 30));
    // Index 2 is Wednesday. The due task comes second there, after the thread with the 15:00
    // meeting, although its stored time is midnight.
    EXPECT_EQ(model.days()[2].items[1].detail(), QStringLiteral("Due"));
    EXPECT_FALSE(model.days()[2].items[1].hasTime());
    EXPECT_FALSE(model.isLoading());
}

// A failed calendar request keeps the local entries and says so; the next success clears it.
TEST_F(HomeTimeModelTest, ACalendarFailureShowsTheLocalEntriesUntilTheNextSuccess)
{
    exec(R"(INSERT INTO thread (id, subject, date, createdAt, updatedAt) VALUES
        ('t-1', 'Local', '2025-03-26 09:00:00', 'c', 'u'))");
    // The failure applies to the next matching request alone, so the second load below gets the
    // server's normal answer.
    backend.server().failNext("GET", eventsPath, {.status = 500, .body = R"({"error":"down"})"});
    HomeTimeModel model;
    runTask(model.load(weekOf(local(3, 26, 12))));
    EXPECT_TRUE(model.eventsUnavailable());
    EXPECT_EQ(ids(model), std::vector<QString>{QStringLiteral("thread:t-1")});

    runTask(model.load(weekOf(local(3, 26, 12))));
    EXPECT_FALSE(model.eventsUnavailable());
    EXPECT_FALSE(model.sources().events.empty());
    // More than one id means that calendar events now stand beside the local thread.
    EXPECT_GT(ids(model).size(), 1u);

    // With neither a database nor a client the load still lays out seven empty days, and a missing
    // client is not reported as a failed calendar.
    runTask(model.load({HomeTimeGrain::week, local(3, 26), nullptr, nullptr, true, {}, berlin}));
    EXPECT_FALSE(model.eventsUnavailable());
    ASSERT_EQ(model.days().size(), 7u);
    EXPECT_TRUE(ids(model).empty());
}

// The view moved on while an older week still waited for its events: the older one never lands.
TEST_F(HomeTimeModelTest, ASupersededLoadPublishesNothing)
{
    // Only a delay is given: the first events request is held for 400 ms, long enough for the
    // newer load to overtake it.
    backend.server().failNext("GET", eventsPath, {.delay = milliseconds(400)});
    HomeTimeModel model;
    auto older = model.load(weekOf(local(3, 26, 12)));
    const Timestamp nextWeek = local(4, 2, 12);
    runTask(model.load(weekOf(nextWeek)));
    // The older load is run to its end after the newer one has published. Had it landed, the first
    // day would be 24 March instead of 31 March.
    runTask(std::move(older));
    ASSERT_EQ(model.days().size(), 7u);
    EXPECT_EQ(model.days().front().date, local(3, 31));
    EXPECT_FALSE(model.isLoading());
}

// A Thread with a next meeting is read once whether or not its date falls in the window, and also
// without a date; a deleted one never.
TEST_F(HomeTimeModelTest, EachMeetingThreadIsReadOnce)
{
    // t-in qualifies both by date and by meeting, so it is the row that could be read twice.
    // t-undated can only be found by its id, as a NULL date matches no range.
    exec(R"(INSERT INTO thread (id, subject, date, createdAt, updatedAt, deletedAt) VALUES
        ('t-in', 'In the week', '2025-03-25 09:00:00', 'c', 'u', NULL),
        ('t-old', 'Old', '2025-01-02 09:00:00', 'c', 'u', NULL),
        ('t-undated', 'Undated', NULL, 'c', 'u', NULL),
        ('t-gone', 'Deleted', '2025-01-02 09:00:00', 'c', 'u', '2025-01-03 09:00:00'),
        ('t-far', 'Far', '2025-06-01 09:00:00', 'c', 'u', NULL))");
    const HomeTimeWindow week = home_time::interval(HomeTimeGrain::week, local(3, 26, 12), berlin);
    const QSet<QString> meetingIds{QStringLiteral("t-in"), QStringLiteral("t-old"), QStringLiteral("t-undated"),
                                   QStringLiteral("t-gone")};
    // The second pass has no meeting ids, which leaves the date window as the only way in, and
    // just t-in passes it.
    for (const QSet<QString>& withMeetings : {meetingIds, QSet<QString>{}}) {
        const HomeTimeSources sources = database->dbQueue()->read(
            [&](SQLite::Database& db) { return HomeTimeModel::readLocalSources(db, week, withMeetings); });
        std::vector<QString> read;
        for (const auto& thread : sources.threads)
            read.push_back(thread.id);
        // Sorting makes the comparison independent of the row order but keeps duplicates, so a
        // thread read twice would still fail.
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, withMeetings.isEmpty() ? std::vector<QString>{QStringLiteral("t-in")}
                                               : (std::vector<QString>{QStringLiteral("t-in"), QStringLiteral("t-old"),
                                                                       QStringLiteral("t-undated")}));
    }
}
