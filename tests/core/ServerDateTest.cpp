/*
 * Checks that server date texts parse to exact UTC instants, or to nothing when they fit no
 * accepted form. A shared table of texts and expected instants is walked by one helper, which
 * sends each row through both the QString and the byte-view overload. One test runs the table
 * under the process's own settings, and another repeats it under a foreign time zone and locale,
 * which it must then put back. Fraction normalization is tested apart, on plain strings.
 */
#include "core/ServerDate.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <chrono>
#include <string_view>

namespace keldra {
namespace {

using namespace std::chrono;

// Adds the time of day as plain durations to midnight UTC, so nothing here depends on the
// process's time zone.
Timestamp utcAt(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0)
{
    return Timestamp{sys_days{year{y} / month{mo} / day{d}}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

struct DateCase {
    const char* text;
    // Empty means that the parser must refuse the text.
    std::optional<Timestamp> expected;
};

// Digits past the third are cut, not rounded: .123999 gives 123 ms. An offset is subtracted to
// reach UTC, so 13:45:10.1-05:30 becomes 19:15:10.100, and 23:30 at -01:00 on 31 December lands in
// the next year. With a space, the zone may be missing and the time then counts as UTC.
const DateCase dateCases[] = {
    {"2024-05-01 13:45:10.123", utcAt(2024, 5, 1, 13, 45, 10, 123)},
    {"2024-05-01 13:45:10.123456", utcAt(2024, 5, 1, 13, 45, 10, 123)},
    {"2024-05-01 13:45:10.123999", utcAt(2024, 5, 1, 13, 45, 10, 123)},
    {"2024-05-01 13:45:10.5", utcAt(2024, 5, 1, 13, 45, 10, 500)},
    {"2024-05-01 13:45:10", utcAt(2024, 5, 1, 13, 45, 10)},
    {"2024-05-01 13:45:10.123456+02:00", utcAt(2024, 5, 1, 11, 45, 10, 123)},
    {"2024-05-01 13:45:10.1-05:30", utcAt(2024, 5, 1, 19, 15, 10, 100)},
    {"2024-05-01 13:45:10Z", utcAt(2024, 5, 1, 13, 45, 10)},
    {"2024-05-01T13:45:10.987654Z", utcAt(2024, 5, 1, 13, 45, 10, 987)},
    {"2024-05-01T13:45:10+00:00", utcAt(2024, 5, 1, 13, 45, 10)},
    {"2024-12-31T23:30:00-01:00", utcAt(2025, 1, 1, 0, 30, 0)},
    {"2024-02-29 00:00:00", utcAt(2024, 2, 29, 0, 0, 0)},
    {"2024-05-01 13:45:10.123Z", utcAt(2024, 5, 1, 13, 45, 10, 123)},
    {"2024-05-01T13:45:10.123Z", utcAt(2024, 5, 1, 13, 45, 10, 123)},
    {"2024-05-01T13:45:10Z", utcAt(2024, 5, 1, 13, 45, 10)},
    {"2024-05-01T13:45:10.12Z", utcAt(2024, 5, 1, 13, 45, 10, 120)},
    {"2024-05-01 13:45:10.1234", utcAt(2024, 5, 1, 13, 45, 10, 123)},
    {"2024-05-01 13:45:10.123+02:00", utcAt(2024, 5, 1, 11, 45, 10, 123)},
    {"2024-05-01T13:45:10+0530", utcAt(2024, 5, 1, 8, 15, 10)},
    {"2024-05-01T00:15:00+01:00", utcAt(2024, 4, 30, 23, 15, 0)},
    {"2024-05-01T13:45:10+24:00", std::nullopt},
    {"2024-05-01T13:45:10+02:60", std::nullopt},
    {"2024-05-01T13:45:10-05:3", std::nullopt},
    {"2024-05-01T13:45:10+05:30Z", std::nullopt},
    // No zone and a "T" is none of the forms.
    {"2024-05-01T13:45:10", std::nullopt},
    {"2024-05-01T13:45:10.123", std::nullopt},
    {"", std::nullopt},
    {" 2024-05-01 13:45:10", std::nullopt},
    {"2024-05-01 13:45:10 ", std::nullopt},
    {"yesterday", std::nullopt},
    {"2024-05-01", std::nullopt},
    {"2024-05-01 13:45:10.", std::nullopt},
    {"2024-05-01 13:45:10.abc", std::nullopt},
    {"2023-02-29 00:00:00", std::nullopt},
    {"2024-13-01 00:00:00", std::nullopt},
    {"2024-05-01 24:00:00", std::nullopt},
    {"2024-5-1 13:45:10", std::nullopt},
    {"2024-05-01 13:45:60", std::nullopt},
    {"2024-05-01 13:60:10", std::nullopt},
    {"2024-05-01x13:45:10Z", std::nullopt},
    {"2024-05-01 13:45:10.12x", std::nullopt},
    {"2024-05-01 13:45:1\u0661", std::nullopt},
    {"+024-05-01 13:45:10", std::nullopt},
    {"2024-05-01 13:45:10Zjunk", std::nullopt},
    // Longer than any fixed form, and not ASCII: read as text.
    {"2024-05-01T13:45:10.123456789012345678901Z", utcAt(2024, 5, 1, 13, 45, 10, 123)},
    {"2024-05-01 13:45:10.123\u00e9", std::nullopt},
};

void expectDates()
{
    for (const auto& c : dateCases) {
        SCOPED_TRACE(c.text);
        // The text and a row's own bytes read alike.
        for (const auto& parsed : {parseServerDate(QString::fromUtf8(c.text)), parseServerDate(std::string_view(c.text))})
            EXPECT_EQ(parsed, c.expected);
    }
}

TEST(ServerDateTest, ReadsTheServerFormsInUtc)
{
    expectDates();
}

// Kathmandu is 5:45 ahead of UTC, so a parser that used local time would read 13:45:10 as 08:00:10
// UTC and fail the table. The TZ variable takes effect for the C library's local time once tzset()
// has run, hence the call after each change.
TEST(ServerDateTest, IgnoresTheUsersTimeZoneAndLocale)
{
    const QByteArray savedZone = qgetenv("TZ");
    const QLocale savedLocale;
    qputenv("TZ", "Asia/Kathmandu");
    tzset();
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    expectDates();
    EXPECT_EQ(parseServerDate(QStringLiteral("2024-05-01 13:45:10")), parseServerDate(QStringLiteral("2024-05-01 13:45:10")));
    QLocale::setDefault(savedLocale);
    // A null value means TZ was not set at all, which differs from set but empty, so it is removed
    // again instead of written back.
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
}

// Only the first run of digits after a dot is cut or padded: "1.2.3456" becomes "1.200.3456". A
// dot with no digit after it, as in "10.Z", is left alone.
TEST(ServerDateTest, NormalizesTheFractionToThreeDigits)
{
    const std::pair<const char*, const char*> cases[] = {
        {"10.123456Z", "10.123Z"},
        {"10.5", "10.500"},
        {"10.12", "10.120"},
        {"10.123", "10.123"},
        {"no fraction", "no fraction"},
        {"10.Z", "10.Z"},
        {"1.2.3456", "1.200.3456"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalizeFractionalSeconds(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

} // namespace
} // namespace keldra
