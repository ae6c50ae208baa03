// The event an action's fields describe for the user's own calendar.

#include "providers/DeviceCalendarWriting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace keldra {
namespace {

ActionJSON text(const char* value)
{
    return ActionJSON::string(QString::fromUtf8(value));
}

// Title, start and zone are enough to make an event. The title carries spaces and a line break
// that have to be trimmed away, and there is no duration, so the default of thirty minutes
// applies.
std::map<QString, ActionJSON> invitation()
{
    return {{QStringLiteral("title"), text("  Budget review \n")},
            {QStringLiteral("start"), text("2026-03-02T15:30:00Z")},
            {QStringLiteral("timeZone"), text("Europe/Paris")}};
}

TEST(DeviceCalendarEventTest, TheDurationIsWholePositiveMinutesElseHalfAnHour)
{
    // Fractions are cut off: 45.9 gives 45, while 0.5 gives 0 and so falls back to 30. The last
    // refused value, 1e12, would still fit the integer type, so a length can be too great without
    // overflowing.
    const std::vector<std::pair<std::optional<double>, qint64>> cases = {
        {45.0, 45},
        {45.9, 45},
        {std::nullopt, 30},
        {0.0, 30},
        {-10.0, 30},
        {0.5, 30},
        {std::nan(""), 30},
        {std::numeric_limits<double>::infinity(), 30},
        {1e300, 30},
        {1e12, 30},
        {600.0, 600},
    };
    for (const auto& [minutes, expected] : cases) {
        SCOPED_TRACE(minutes.value_or(-1));
        auto fields = invitation();
        if (minutes)
            fields[QStringLiteral("durationMinutes")] = ActionJSON::number(*minutes);
        const auto event = DeviceCalendarEvent::fromFields(fields, QTimeZone::utc());
        ASSERT_TRUE(event);
        EXPECT_EQ(event->start.secsTo(event->end), expected * 60);
    }
}

TEST(DeviceCalendarEventTest, TheStartIsAWallClockTimeInTheNamedZone)
{
    const QTimeZone paris("Europe/Paris");
    const QTimeZone fallback("America/New_York");
    struct Case {
        const char* start;
        const char* zone;
        std::optional<QDateTime> expected;
    };
    // A trailing Z is not read as UTC: 15:30Z stays 15:30 in Paris, which is 14:30 UTC. Seconds
    // are dropped, February 30 is refused instead of rolling into March, and an unknown zone gives
    // way to the fallback.
    const std::vector<Case> cases = {
        {"2026-03-02T15:30:00Z", "Europe/Paris", QDateTime(QDate(2026, 3, 2), QTime(15, 30), paris)},
        {"2026-03-02T15:30", "Europe/Paris", QDateTime(QDate(2026, 3, 2), QTime(15, 30), paris)},
        {"2026-03-02T15:30:45", "Europe/Paris", QDateTime(QDate(2026, 3, 2), QTime(15, 30), paris)},
        {"2026-02-30T15:30:00", "Europe/Paris", std::nullopt},
        {"2026-03-02T15:30:00", "Not/AZone", QDateTime(QDate(2026, 3, 2), QTime(15, 30), fallback)},
        {"tomorrow", "Europe/Paris", std::nullopt},
        {"   ", "Europe/Paris", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        auto fields = invitation();
        fields[QStringLiteral("start")] = text(c.start);
        fields[QStringLiteral("timeZone")] = text(c.zone);
        const auto event = DeviceCalendarEvent::fromFields(fields, fallback);
        // Both sides are reduced to whether there is a value. Being an ASSERT, it also keeps the
        // comparison below from reading an empty expectation.
        ASSERT_EQ(static_cast<bool>(event), static_cast<bool>(c.expected));
        if (event) {
            EXPECT_EQ(event->start, *c.expected);
            EXPECT_EQ(event->title, QStringLiteral("Budget review"));
        }
    }
    auto untitled = invitation();
    // A title of nothing but blanks is empty once trimmed, and then there is no event although the
    // start is valid.
    untitled[QStringLiteral("title")] = text(" ");
    EXPECT_FALSE(DeviceCalendarEvent::fromFields(untitled, fallback));
}

TEST(DeviceCalendarEventTest, TheInviteesAreNamedInTheNotes)
{
    auto fields = invitation();
    fields[QStringLiteral("description")] = text(" Numbers for Q2 ");
    fields[QStringLiteral("location")] = text(" Room 4 ");
    fields[QStringLiteral("attendees")] = ActionContact::json({{QStringLiteral("Dana Reyes"), QStringLiteral("dana@example.com")},
                                                              {std::nullopt, QStringLiteral("sam@example.com")}});
    const auto event = DeviceCalendarEvent::fromFields(fields, QTimeZone::utc());
    ASSERT_TRUE(event);
    // The trimmed description comes first, then a blank line, then the invitees. Without a name,
    // the address stands alone and has no brackets.
    EXPECT_EQ(event->notes, QStringLiteral("Numbers for Q2\n\nInvite: Dana Reyes (dana@example.com), sam@example.com"));
    EXPECT_EQ(event->location, QStringLiteral("Room 4"));
    EXPECT_EQ(event->attendees.size(), 2u);
    // With neither description nor attendees the notes are unset, not an empty string.
    EXPECT_FALSE(DeviceCalendarEvent::fromFields(invitation(), QTimeZone::utc())->notes);
}

} // namespace
} // namespace keldra
