/*
 * Checks how a refresh record turns into four short texts: last refresh, next run, estimated time
 * and cost. A table feeds records through the `ThreadRefreshFigures` constructor, with a fixed
 * instant and calendar passed in so that words such as Today and Tonight do not depend on the real
 * date. Two further tests call the static wording functions directly, for days in another time
 * zone and for durations that are huge or not finite. The helpers fill just the run or just the
 * dates of a record, so the remaining texts show their fallbacks.
 */
#include "threads/ThreadRefreshFigures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace std::chrono_literals;

namespace keldra {
namespace {

using LastRun = ThreadRefreshInfo::LastRun;
using std::chrono::December;

// Wednesday 16 December 2026, 10:00 in UTC.
const Timestamp refreshNow{std::chrono::sys_days{2026y / December / 16} + 10h};
// The calendar wants a clock, but the tests pass `refreshNow` themselves, and the expected texts
// hold whatever the system clock says.
const ThreadTrackCalendar refreshCalendar{&Clock::system(), QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)};
constexpr double refreshInfinity = std::numeric_limits<double>::infinity();
constexpr double refreshNaN = std::numeric_limits<double>::quiet_NaN();

// ICU writes a narrow no-break space before the day period.
QString clockAt(const char* clock, const char* period)
{
    return QString::fromLatin1(clock) + QChar(0x202F) + QString::fromLatin1(period);
}

// `lastRefreshedAt` is a double of milliseconds since the epoch, which is why the table can also
// pass infinities and NaN as a last refresh.
double millisecondsAt(Timestamp instant)
{
    return double(std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count());
}

// The kind is the key under which the figures look for the chosen refresh, "latest" or
// "historical"; a run under the other key is not used.
ThreadRefreshInfo withRun(const char* kind, LastRun run)
{
    ThreadRefreshInfo info;
    info.lastRun.emplace(QString::fromLatin1(kind), run);
    return info;
}

// No run is filled in, so time and cost of such a record read as the typical ones.
ThreadRefreshInfo withDates(std::optional<double> lastRefreshedAt, std::optional<Timestamp> nextScheduledAt)
{
    ThreadRefreshInfo info;
    info.lastRefreshedAt = lastRefreshedAt;
    info.nextScheduledAt = nextScheduledAt;
    return info;
}

// The expected figures, in their order.
struct Texts {
    // "Not yet" without a usable date; 1e300, an infinity and NaN count as no date.
    QString lastRefreshed;
    // "Daily" without a scheduled time. "Tonight" covers 18:00 and also 3:00 of the next day,
    // while 16:59 still reads "Today" and 6:00 of the next day "Tomorrow".
    QString nextScheduled;
    // Milliseconds are rounded to whole minutes, at least 1, and from 90 minutes on worded in
    // hours with one decimal. So 5364000 is 89.4 and gives 89 minutes, 5370000 is 89.5, rounds to
    // 90 and gives 1.5 hours, and 6000000 is 100 minutes and gives 1.7 hours.
    QString eta;
    // An amount above zero but under a cent, such as 0.004, reads "less than $0.01", while 0 reads
    // "$0.00" and -0.5 reads "$-0.50".
    QString cost;
};

TEST(ThreadRefreshFiguresTest, RecordsReadAsFourFigures)
{
    const auto day = std::chrono::sys_days{2026y / December / 16};
    // Time and cost fall back separately: a recorded run of infinite length shows the typical 5
    // minutes beside its own $0.20. An unrecorded run keeps its usable figures, but both are
    // marked typical. Without a run of the chosen kind the time is 5 minutes for latest and 45 for
    // historical, at $0.50 for either.
    const struct {
        const char* name;
        ThreadRefreshChoice choice;
        std::optional<ThreadRefreshInfo> info;
        Texts expected;
    } cases[] = {
        {"no record, latest", ThreadRefreshChoice::latest, std::nullopt,
         {"Not yet", "Daily", "about 5 minutes (typical)", "$0.50 (typical)"}},
        {"no record, historical", ThreadRefreshChoice::historical, std::nullopt,
         {"Not yet", "Daily", "about 45 minutes (typical)", "$0.50 (typical)"}},
        {"unrecorded run shows its figures as typical", ThreadRefreshChoice::latest,
         withRun("latest", {240000, 0.42, false}), {"Not yet", "Daily", "about 4 minutes (typical)", "$0.42 (typical)"}},
        {"only the other kind ran", ThreadRefreshChoice::latest, withRun("historical", {6000000, 3, true}),
         {"Not yet", "Daily", "about 5 minutes (typical)", "$0.50 (typical)"}},
        {"recorded: short run, tiny cost", ThreadRefreshChoice::latest, withRun("latest", {20000, 0.004, true}),
         {"Not yet", "Daily", "about 1 minute", "less than $0.01"}},
        {"89.4 minutes, nothing spent", ThreadRefreshChoice::historical, withRun("historical", {5364000, 0, true}),
         {"Not yet", "Daily", "about 89 minutes", "$0.00"}},
        {"89.5 minutes round to 1.5 hours", ThreadRefreshChoice::historical, withRun("historical", {5370000, 0.01, true}),
         {"Not yet", "Daily", "about 1.5 hours", "$0.01"}},
        {"two hours keep a decimal", ThreadRefreshChoice::latest, withRun("latest", {7200000, 1.25, true}),
         {"Not yet", "Daily", "about 2.0 hours", "$1.25"}},
        {"100 minutes, a refund", ThreadRefreshChoice::latest, withRun("latest", {6000000, -0.5, true}),
         {"Not yet", "Daily", "about 1.7 hours", "$-0.50"}},
        {"a negative duration reads as a minute", ThreadRefreshChoice::latest, withRun("latest", {-5000, 0.2, true}),
         {"Not yet", "Daily", "about 1 minute", "$0.20"}},
        {"an infinite duration falls back to the typical one", ThreadRefreshChoice::latest,
         withRun("latest", {refreshInfinity, 0.2, true}), {"Not yet", "Daily", "about 5 minutes (typical)", "$0.20"}},
        {"a duration that is not a number", ThreadRefreshChoice::historical,
         withRun("historical", {refreshNaN, 0.2, true}), {"Not yet", "Daily", "about 45 minutes (typical)", "$0.20"}},
        {"a duration past a 64-bit count of minutes", ThreadRefreshChoice::latest,
         withRun("latest", {1e300, 0.2, false}), {"Not yet", "Daily", "about 5 minutes (typical)", "$0.20 (typical)"}},
        {"refreshed earlier today, next run tonight", ThreadRefreshChoice::latest,
         withDates(millisecondsAt(day + 8h + 30min), day + 18h),
         {"Today, " + clockAt("8:30", "AM"), "Tonight, " + clockAt("6:00", "PM"), "about 5 minutes (typical)", "$0.50 (typical)"}},
        {"refreshed yesterday, next run this afternoon", ThreadRefreshChoice::latest,
         withDates(millisecondsAt(day - 45min), day + 16h + 59min),
         {"Yesterday, " + clockAt("11:15", "PM"), "Today, " + clockAt("4:59", "PM"), "about 5 minutes (typical)",
          "$0.50 (typical)"}},
        {"refreshed days ago, next run in the small hours", ThreadRefreshChoice::latest,
         withDates(millisecondsAt(day - std::chrono::days(2) + 15h + 45min), day + std::chrono::days(1) + 3h),
         {"Dec 14, " + clockAt("3:45", "PM"), "Tonight, " + clockAt("3:00", "AM"), "about 5 minutes (typical)",
          "$0.50 (typical)"}},
        {"next run tomorrow morning", ThreadRefreshChoice::latest,
         withDates(std::nullopt, day + std::chrono::days(1) + 6h),
         {"Not yet", "Tomorrow, " + clockAt("6:00", "AM"), "about 5 minutes (typical)", "$0.50 (typical)"}},
        {"next run later", ThreadRefreshChoice::latest, withDates(std::nullopt, day + std::chrono::days(4) + 6h),
         {"Not yet", "Dec 20, " + clockAt("6:00", "AM"), "about 5 minutes (typical)", "$0.50 (typical)"}},
        {"a last refresh beyond any refreshCalendar reads as none", ThreadRefreshChoice::latest, withDates(1e300, std::nullopt),
         {"Not yet", "Daily", "about 5 minutes (typical)", "$0.50 (typical)"}},
        {"an infinite last refresh", ThreadRefreshChoice::latest, withDates(-refreshInfinity, std::nullopt),
         {"Not yet", "Daily", "about 5 minutes (typical)", "$0.50 (typical)"}},
        {"a last refresh that is not a number", ThreadRefreshChoice::latest, withDates(refreshNaN, std::nullopt),
         {"Not yet", "Daily", "about 5 minutes (typical)", "$0.50 (typical)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ThreadRefreshFigures figures(c.choice, c.info, refreshNow, refreshCalendar);
        EXPECT_EQ(figures.lastRefreshed, c.expected.lastRefreshed);
        EXPECT_EQ(figures.nextScheduled, c.expected.nextScheduled);
        EXPECT_EQ(figures.eta, c.expected.eta);
        EXPECT_EQ(figures.cost, c.expected.cost);
    }
}

TEST(ThreadRefreshFiguresTest, DaysAreTheCalendarsOwn)
{
    // 23:30 UTC on the 15th is already the 16th in Berlin.
    const ThreadTrackCalendar berlin{&Clock::system(), QTimeZone("Europe/Berlin"), refreshCalendar.locale};
    // In UTC this falls on the day before `refreshNow`. Berlin is an hour ahead in December, so
    // there it is 00:30 on the 16th, the same day as `refreshNow`.
    const Timestamp lateLastNight{std::chrono::sys_days{2026y / December / 15} + 23h + 30min};
    EXPECT_EQ(ThreadRefreshFigures::pastText(lateLastNight, refreshNow, refreshCalendar), "Yesterday, " + clockAt("11:30", "PM"));
    EXPECT_EQ(ThreadRefreshFigures::pastText(lateLastNight, refreshNow, berlin), "Today, " + clockAt("12:30", "AM"));
}

TEST(ThreadRefreshFiguresTest, MinuteCountsOutsideAWholeNumberGiveNoText)
{
    // 1e30 seconds is about 1.7e28 minutes, far past a 64-bit integer, and converting such a
    // double would be undefined behaviour. The empty text lets the typical time take its place.
    for (const double seconds : {refreshInfinity, -refreshInfinity, refreshNaN, 1e30, -1e30})
        EXPECT_TRUE(ThreadRefreshFigures::durationText(seconds).isEmpty()) << seconds;
    // 5e20 seconds is about 8.3e18 minutes, still under the 64-bit limit of about 9.2e18.
    EXPECT_TRUE(ThreadRefreshFigures::durationText(5e20).endsWith(" hours")) << "a count that fits is still worded";
}

} // namespace
} // namespace keldra
