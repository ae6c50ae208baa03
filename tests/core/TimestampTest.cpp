/*
 * Checks the strict reading and the writing of internet date-times, and the conversion of instants
 * to seconds since 2001 and to QDateTime. Expected instants are built from UTC calendar fields
 * down to the microsecond. Parsing runs over a table of good and bad texts, while the other
 * conversions are mostly checked by going there and back.
 */
#include "core/Timestamp.h"

#include <gtest/gtest.h>

#include <chrono>

namespace keldra {
namespace {

using namespace std::chrono;

// The microseconds are simply added, so a negative count gives an instant just before the stated
// second.
Timestamp utc(int y, unsigned mo, unsigned d, int h, int mi, int s, long long us = 0)
{
    return Timestamp{sys_days{year{y} / month{mo} / day{d}}} + hours{h} + minutes{mi} + seconds{s} + microseconds{us};
}

struct ParseCase {
    const char* text;
    bool withFractionalSeconds;
    std::optional<Timestamp> expected;
};

TEST(TimestampTest, ParsesInternetDateTimesStrictly)
{
    // The offset is subtracted: 14:30:15+02:00 is 12:30:15 UTC. Digits beyond the sixth are cut,
    // so .123456789 gives 123456 microseconds. Offsets need their colon here.
    const ParseCase cases[] = {
        {"2024-03-05T14:30:15Z", false, utc(2024, 3, 5, 14, 30, 15)},
        {"2024-03-05T14:30:15+02:00", false, utc(2024, 3, 5, 12, 30, 15)},
        {"2024-03-05T00:30:15-05:30", false, utc(2024, 3, 5, 6, 0, 15)},
        {"2024-12-31T23:30:00-01:00", false, utc(2025, 1, 1, 0, 30, 0)},
        {"2024-02-29T00:00:00Z", false, utc(2024, 2, 29, 0, 0, 0)},
        {"2024-03-05T14:30:15.123Z", true, utc(2024, 3, 5, 14, 30, 15, 123'000)},
        {"2024-03-05T14:30:15.5+01:00", true, utc(2024, 3, 5, 13, 30, 15, 500'000)},
        {"2024-03-05T14:30:15.123456789Z", true, utc(2024, 3, 5, 14, 30, 15, 123'456)},
        // The fraction is there exactly when asked for.
        {"2024-03-05T14:30:15Z", true, std::nullopt},
        {"2024-03-05T14:30:15.123Z", false, std::nullopt},
        {"2024-03-05T14:30:15.Z", true, std::nullopt},
        // Invalid dates and times.
        {"2024-13-05T14:30:15Z", false, std::nullopt},
        {"2024-00-05T14:30:15Z", false, std::nullopt},
        {"2023-02-29T00:00:00Z", false, std::nullopt},
        {"2024-04-31T00:00:00Z", false, std::nullopt},
        {"2024-03-05T24:00:00Z", false, std::nullopt},
        {"2024-03-05T14:60:00Z", false, std::nullopt},
        // Malformed text.
        {"2024-03-05 14:30:15Z", false, std::nullopt},
        {"2024-03-05T14:30:15", false, std::nullopt},
        {"2024-03-05T14:30:15Zjunk", false, std::nullopt},
        {"2024-03-05T14:30:15+0200", false, std::nullopt},
        {"2024-03-05T14:30:15+02:00 ", false, std::nullopt},
        {"24-03-05T14:30:15Z", false, std::nullopt},
        {"2024-3-05T14:30:15Z", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " fractions=" << c.withFractionalSeconds);
        const auto parsed = timestamp::parseInternetDateTime(QString::fromUtf8(c.text), c.withFractionalSeconds);
        // Stops at a row where only one side has a value, so both can be dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(*parsed, *c.expected);
        }
    }
}

TEST(TimestampTest, FormatsInUtcToTheSecond)
{
    EXPECT_EQ(timestamp::formatInternetDateTime(utc(2024, 3, 5, 4, 3, 2, 999'999)),
              QStringLiteral("2024-03-05T04:03:02Z"));
    // Instants before 1970 round down, not toward zero.
    EXPECT_EQ(timestamp::formatInternetDateTime(Timestamp{microseconds{-1}}), QStringLiteral("1969-12-31T23:59:59Z"));

    // A whole second is used because formatting drops the fraction, which could not come back.
    const Timestamp instant = utc(2031, 7, 9, 21, 8, 7);
    EXPECT_EQ(timestamp::parseInternetDateTime(timestamp::formatInternetDateTime(instant), false), instant);
}

TEST(TimestampTest, ReferenceDateSecondsRoundTrip)
{
    EXPECT_EQ(timestamp::secondsSinceReferenceDate(utc(2001, 1, 1, 0, 0, 0)), 0.0);
    // From 1970 to 2001 there are 31 years with 8 leap days, or 11323 days of 86400 seconds.
    EXPECT_EQ(timestamp::secondsSinceReferenceDate(Timestamp{}), -978'307'200.0);
    EXPECT_DOUBLE_EQ(timestamp::secondsSinceReferenceDate(utc(2001, 1, 2, 0, 0, 1, 500'000)), 86'401.5);

    // For a 2024 date, neighbouring doubles lie about 0.12 microseconds apart. The value read back
    // can be slightly low, so it must be rounded to the nearest microsecond; cutting it off could
    // lose one. The last instant lies 7 microseconds before the reference date and covers negative
    // values.
    for (const Timestamp instant : {utc(2024, 3, 5, 14, 30, 15, 123'456), utc(1999, 12, 31, 23, 59, 59, 1),
                                    utc(2001, 1, 1, 0, 0, 0, -7)}) {
        EXPECT_EQ(timestamp::fromSecondsSinceReferenceDate(timestamp::secondsSinceReferenceDate(instant)), instant);
    }
}

TEST(TimestampTest, ConvertsToAndFromQDateTimeInUtc)
{
    // QDateTime holds milliseconds, so a finer fraction would not survive the way back.
    const Timestamp instant = utc(2024, 3, 5, 14, 30, 15, 123'000);
    const QDateTime dateTime = timestamp::toQDateTime(instant);
    EXPECT_EQ(dateTime.toUTC().toString(Qt::ISODateWithMs), QStringLiteral("2024-03-05T14:30:15.123Z"));
    EXPECT_EQ(timestamp::fromQDateTime(dateTime), instant);
}

} // namespace
} // namespace keldra
