/*
 * Pins the wording of a Thread's next-meeting line in three steps: the start time in words, the
 * full label around it, and the choice of next step that feeds the label. The functions take the
 * current time, zone and locale as arguments, so fixed values make the results the same on every
 * machine. Tables of cases cover the ordinary wordings, and single checks cover unreadable dates
 * and absent data.
 */
#include "platform/DateFormatter.h"
#include "threads/ThreadNextMeetingLabel.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace std::chrono_literals;

namespace {

const QTimeZone zone = QTimeZone::utc();
const QLocale locale(QLocale::English, QLocale::UnitedStates);
// Monday 2025-03-10, 09:00 UTC.
const Timestamp now{std::chrono::seconds(1'741'597'200)};

ThreadNextMeeting meeting(QString title, QString start)
{
    return ThreadNextMeeting{"series", "event", "google", "primary", std::move(title), std::move(start),
                             std::nullopt, std::nullopt};
}

// Expected times come from the same formatter the app uses, so the tests pin the day word and the
// instant, not how the locale spells a time.
QString shortTime(std::chrono::seconds fromNow)
{
    return date_formatter::shortTime(now + fromNow, zone, locale);
}

// Everything but the step text and the dismissed flag is fixed, so a test can change just the flag
// and see its effect.
ThreadDetailResponse detailWithStep(QString step, bool dismissed)
{
    APIThreadStatus status;
    status.headline = "Waiting";
    status.explanation = "Dana owes the agenda";
    status.likelyNextStep = APIThreadStatus::NextStep{std::move(step), APIThreadStatus::Actor::other};
    status.dismissed = dismissed;
    ThreadDetailResponse detail;
    detail.currentStatus = status;
    return detail;
}

} // namespace

TEST(ThreadNextMeetingLabelTest, WordsTheStartRelativeToToday)
{
    struct Case {
        const char* name;
        const char* start;
        std::chrono::seconds fromNow;
        QString expectedDay;
    };
    // Days are told apart by calendar date, not by hours passed: 08:00 on the 11th is only 23
    // hours ahead, yet it is tomorrow. Five days ahead gives a weekday and ten gives a date. A
    // start two days back also gives its weekday, so both Saturdays, the 8th and the 15th, read
    // the same. The second case has no zone and a space for the T, and is still read as UTC.
    const Case cases[] = {
        {"later today", "2025-03-10T15:30:00Z", 6h + 30min, "Today"},
        {"tomorrow", "2025-03-11 08:00:00", 23h, "Tomorrow"},
        {"five days ahead", "2025-03-15T10:00:00Z", 5 * 24h + 1h, "Sat"},
        {"ten days ahead", "2025-03-20T10:00:00Z", 10 * 24h + 1h, "Mar 20"},
        {"two days ago", "2025-03-08T09:00:00Z", -48h, "Sat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(meetingTimeText(meeting("Sync", c.start), now, zone, locale), c.expectedDay + u' ' + shortTime(c.fromNow));
    }
    // Text that can't be read as a date gives an empty string, not an error.
    EXPECT_EQ(meetingTimeText(meeting("Sync", "next week"), now, zone, locale), "");
}

TEST(ThreadNextMeetingLabelTest, NamesTheStepWhenItMentionsTheMeeting)
{
    const QString when = QStringLiteral("Today ") + shortTime(6h);
    struct Case {
        const char* name;
        QString title;
        std::optional<QString> step;
        QString expected;
    };
    // The step is used only if it contains the title, ignoring case, and it loses its outer spaces
    // and final full stop. Titles are trimmed too. A blank title must not count as contained in
    // every step, so the last case falls back to the plain word for a meeting.
    const Case cases[] = {
        {"step holds the title in another case", "Budget Review", QString("  Prepare slides for the budget review.\n"),
         "Next: Prepare slides for the budget review \u00B7 " + when},
        {"step without the title", "Budget review", QString("Send Dana the agenda"), "Next Budget review \u00B7 " + when},
        {"no step", "\tBudget review ", std::nullopt, "Next Budget review \u00B7 " + when},
        {"blank title", "   ", QString("Anything"), "Next meeting \u00B7 " + when},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextMeetingLabel(meeting(c.title, "2025-03-10T15:00:00Z"), c.step, now, zone, locale), c.expected);
    }
    EXPECT_EQ(nextMeetingLabel(meeting("Sync", "soon"), std::nullopt, now, zone, locale), "Next Sync \u00B7 ");
}

// No response, a response without a status, and a dismissed status all give no step; the last
// check shows that the same step comes through once it isn't dismissed.
TEST(ThreadNextMeetingLabelTest, AHiddenOrMissingStatusGivesNoStep)
{
    EXPECT_EQ(threadNextStepText(std::nullopt), std::nullopt);
    EXPECT_EQ(threadNextStepText(ThreadDetailResponse{}), std::nullopt);
    EXPECT_EQ(threadNextStepText(detailWithStep("Book a room", true)), std::nullopt);
    EXPECT_EQ(threadNextStepText(detailWithStep("Book a room", false)), "Book a room");
}
