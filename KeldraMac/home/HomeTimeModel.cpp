/*
 * Loads the home timeline from two places, the local database first and the calendar request
 * second, and publishes both as one set of sources. Each load takes a number from generation_ and
 * compares it after both of its waits, so an overtaken load stops before it publishes. The local
 * part runs one query per table on a shared pair of text bounds. A missing database or a failed
 * read gives empty lists, and a failed request gives no events, so either side can still be shown
 * without the other.
 */
#include "home/HomeTimeModel.h"

#include "api/catalog/CalendarEndpoints.h"
#include "core/Detached.h"
#include "core/ServerDate.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

namespace keldra {

namespace {

using namespace std::chrono;

// Straight from SQLite's own buffer, with no std::string between.
QString text(const SQLite::Column& column)
{
    // The byte count is passed along, so the text does not end early at an embedded zero byte.
    return QString::fromUtf8(column.getText(), column.getBytes());
}

std::optional<QString> textColumn(SQLite::Statement& row, int index)
{
    const SQLite::Column column = row.getColumn(index);
    if (column.isNull())
        return std::nullopt;
    return text(column);
}

// Read from the row's own bytes: the stored forms need no string made.
std::optional<Timestamp> dateColumn(SQLite::Statement& row, int index)
{
    const SQLite::Column column = row.getColumn(index);
    if (column.isNull())
        return std::nullopt;
    // The view points into the statement's current row, so it has to be parsed before the next
    // executeStep.
    return parseServerDate(std::string_view(column.getText(), static_cast<std::size_t>(column.getBytes())));
}

// Fills parameters 1 and 2, so a query using it must name its lower bound first and its upper
// bound second.
void bindWindow(SQLite::Statement& query, const std::string& from, const std::string& to)
{
    query.bind(1, from);
    query.bind(2, to);
}

// Each query is one range of its table's live-date index. The meeting Threads outside the window
// are read by their ids in a second part, left out when there are none.
std::vector<HomeTimeSources::Thread> readThreads(SQLite::Database& db, const std::string& from, const std::string& to,
                                                 const QSet<QString>& meetingThreadIds)
{
    const bool withMeetings = !meetingThreadIds.isEmpty();
    // The parameters are numbered so that the second part below can reuse both bounds without
    // binding them again.
    const std::string inWindow =
        R"(SELECT "id", "subject", "date" FROM "thread" WHERE "date" >= ?1 AND "date" < ?2 AND "deletedAt" IS NULL)";
    // UNION ALL removes no duplicates, so the second part itself leaves out the rows the first has
    // returned. A Thread without a date makes the comparison null; coalesce turns that into 0 and
    // NOT into 1, so a meeting Thread with no date is still read.
    SQLite::Statement query(db, withMeetings
        ? inWindow + R"( UNION ALL SELECT "id", "subject", "date" FROM "thread" WHERE "id" IN (SELECT value FROM json_each(?3)))"
                     R"( AND "deletedAt" IS NULL AND NOT coalesce("date" >= ?1 AND "date" < ?2, 0))"
        : inWindow);
    bindWindow(query, from, to);
    if (withMeetings) {
        // The ids travel as one JSON array, for example ["a","b"], which json_each unfolds into
        // rows. The statement's text thus stays the same for any number of ids.
        nlohmann::json ids = nlohmann::json::array();
        for (const QString& id : meetingThreadIds)
            ids.push_back(id.toStdString());
        query.bind(3, ids.dump());
    }
    // The next meeting stays empty here, since it is not in the table; load fills it in from its
    // own map.
    std::vector<HomeTimeSources::Thread> threads;
    while (query.executeStep())
        threads.push_back({text(query.getColumn(0)), text(query.getColumn(1)), dateColumn(query, 2), std::nullopt});
    return threads;
}

// A task without a due date fails both comparisons and is not read. Status does not filter here;
// it is carried along in the row.
std::vector<HomeTimeSources::Task> readTasks(SQLite::Database& db, const std::string& from, const std::string& to)
{
    SQLite::Statement query(db, R"(SELECT "id", "name", "status", "dueDate" FROM "task")"
                                R"( WHERE "dueDate" >= ? AND "dueDate" < ? AND "deletedAt" IS NULL)");
    bindWindow(query, from, to);
    std::vector<HomeTimeSources::Task> tasks;
    while (query.executeStep())
        tasks.push_back({text(query.getColumn(0)), text(query.getColumn(1)), text(query.getColumn(2)),
                         dateColumn(query, 3)});
    return tasks;
}

// Takes the first name that is not blank after trimming. An edited name of "  " and a name of
// "Call " give "Call"; when both are null or blank, the fixed title is used.
QString memoryTitle(const std::optional<QString>& editedName, const std::optional<QString>& name)
{
    for (const auto& candidate : {editedName, name}) {
        const QString trimmed = candidate.value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QStringLiteral("Untitled memory");
}

std::vector<HomeTimeSources::Memory> readMemories(SQLite::Database& db, const std::string& from, const std::string& to)
{
    SQLite::Statement query(db, R"(SELECT "id", "editedName", "name", "date", "duration" FROM "transcript")"
                                R"( WHERE "date" >= ? AND "date" < ? AND "deletedAt" IS NULL AND "isDeleted" = 0)");
    bindWindow(query, from, to);
    std::vector<HomeTimeSources::Memory> memories;
    while (query.executeStep()) {
        // A null duration is kept as none, because getDouble alone would turn it into 0.
        const SQLite::Column duration = query.getColumn(4);
        memories.push_back({text(query.getColumn(0)),
                            memoryTitle(textColumn(query, 1), textColumn(query, 2)), dateColumn(query, 3),
                            duration.isNull() ? std::nullopt : std::optional(duration.getDouble())});
    }
    return memories;
}

// The client is taken by value, so the coroutine's own frame keeps it alive while the request
// runs.
QCoro::Task<std::vector<CalendarWindowEvent>> fetchEvents(std::shared_ptr<APIClient> client, HomeTimeWindow window)
{
    co_return co_await CalendarEndpoints(*client).calendarEvents(window.start, window.end);
}

} // namespace

HomeTimeSources HomeTimeModel::readLocalSources(SQLite::Database& db, HomeTimeWindow window,
                                                const QSet<QString>& meetingThreadIds)
{
    // Both bounds are instants moved by 24 hours, so a 24-hour window becomes a 72-hour range.
    // Rows outside the exact window are therefore expected in the result.
    const std::string from = timestamp::formatInternetDateTime(window.start - hours(24)).toStdString();
    const std::string to = timestamp::formatInternetDateTime(window.end + hours(24)).toStdString();
    // The last list, the events, stays empty: they do not come from the database, and load appends
    // them.
    return {readThreads(db, from, to, meetingThreadIds), readTasks(db, from, to), readMemories(db, from, to), {}};
}

QCoro::Task<HomeTimeSources> HomeTimeModel::readLocal(const Load& load, HomeTimeWindow window) const
{
    if (!load.database)
        co_return HomeTimeSources{};
    QSet<QString> meetingThreadIds;
    for (const auto& [id, meeting] : load.nextMeetings)
        meetingThreadIds.insert(id);
    // The window and the ids are captured by value, so the read does not depend on this frame's
    // variables.
    auto read = [window, meetingThreadIds](SQLite::Database& db) {
        return readLocalSources(db, window, meetingThreadIds);
    };
    try {
        auto reading = load.database->readAsync(std::move(read));
        co_return co_await std::move(reading);
    } catch (const std::exception&) {
        // A failed read ends as empty sources instead of an exception, so load still goes on to
        // the calendar events.
        co_return HomeTimeSources{};
    }
}

QCoro::Task<void> HomeTimeModel::load(Load load)
{
    const Bound bound(this);
    // Taking a new number is what supersedes an earlier load: its own copy no longer matches when
    // it resumes.
    const std::uint64_t generation = ++generation_;
    const HomeTimeWindow window = home_time::interval(load.grain, load.anchor, load.calendar);
    setLoading(true);
    auto reading = readLocal(load, window);
    HomeTimeSources sources = co_await bound(std::move(reading));
    // The overtaken load leaves isLoading_ as it is, because the newer load is the one that ends
    // it.
    if (generation != generation_)
        co_return;
    for (auto& thread : sources.threads) {
        const auto meeting = load.nextMeetings.find(thread.id);
        if (meeting != load.nextMeetings.end())
            thread.nextMeeting = meeting->second;
    }
    if (load.client) {
        std::optional<std::vector<CalendarWindowEvent>> events;
        // The failure is collected beside the events instead of being thrown, so the local entries
        // gathered so far still reach publish.
        std::exception_ptr failure;
        auto fetching = keepingFailure(fetchEvents(load.client, window), events, failure);
        co_await bound(std::move(fetching));
        // Checked again because another load may have begun during the request. No wait follows,
        // so what is published below belongs to the newest load.
        if (generation != generation_)
            co_return;
        // After a failure there is no list and the loop runs over an empty one. An event that
        // home_time::event cannot convert is skipped without dropping the others.
        for (const auto& event : events.value_or(std::vector<CalendarWindowEvent>{})) {
            if (auto converted = home_time::event(event))
                sources.events.push_back(std::move(*converted));
        }
        setEventsUnavailable(failure != nullptr);
    }
    publish(std::move(sources), load);
    setLoading(false);
}

// The sources are stored and announced on every load, but the days only when the built result
// differs, so a reload with equal content does not make the view redraw its days. A direct
// listener to sourcesChanged still reads the previous days.
void HomeTimeModel::publish(HomeTimeSources sources, const Load& load)
{
    sources_ = std::move(sources);
    emit sourcesChanged();
    auto days = home_time::buildDays(sources_, load.grain, load.anchor, load.calendar, load.showOtherEvents);
    if (days != days_) {
        days_ = std::move(days);
        emit daysChanged();
    }
}

void HomeTimeModel::setLoading(bool loading)
{
    // An equal value emits nothing, so a load that starts while another is running does not
    // announce loading twice.
    if (isLoading_ == loading)
        return;
    isLoading_ = loading;
    emit isLoadingChanged();
}

void HomeTimeModel::setEventsUnavailable(bool unavailable)
{
    if (eventsUnavailable_ == unavailable)
        return;
    eventsUnavailable_ = unavailable;
    emit eventsUnavailableChanged();
}

} // namespace keldra
