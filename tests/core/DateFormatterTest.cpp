#include "platform/DateFormatter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace keldra {
namespace {

// 2025-03-05 14:30 UTC.
const Timestamp instant{std::chrono::seconds(1'741'185'000)};

struct Case {
    const char* pattern;
    QByteArray zone;
    QLocale::Language language;
    QLocale::Territory territory;
    const char* expected;
};

// Formatters are kept between calls: each pattern, zone and locale must still get its own.
TEST(DateFormatterTest, EachPatternZoneAndLocaleReadsItsOwnWay)
{
    const std::vector<Case> cases{
        {"h:mm a", "UTC", QLocale::English, QLocale::UnitedStates, "2:30 PM"},
        {"h:mm a", "Asia/Tokyo", QLocale::English, QLocale::UnitedStates, "11:30 PM"},
        {"MMM d", "UTC", QLocale::English, QLocale::UnitedStates, "Mar 5"},
        {"MMM d", "UTC", QLocale::German, QLocale::Germany, "März 5"},
        {"h:mm a", "UTC", QLocale::English, QLocale::UnitedStates, "2:30 PM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(date_formatter::format(instant, c.pattern, QTimeZone(c.zone), QLocale(c.language, c.territory)),
                  QString::fromUtf8(c.expected))
            << c.pattern << " " << c.zone.constData();
    }
}

// The locale, not a fixed pattern, orders the fields and picks the clock.
TEST(DateFormatterTest, StylesAndSkeletonsFollowTheLocale)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(date_formatter::shortTime(instant, QTimeZone("UTC"), english), QString::fromUtf8("2:30\u202FPM"));
    EXPECT_EQ(date_formatter::shortTime(instant, QTimeZone("Asia/Tokyo"), german), "23:30");
    EXPECT_EQ(date_formatter::fromSkeleton(instant, "MMMd", QTimeZone("UTC"), english), "Mar 5");
    EXPECT_EQ(date_formatter::fromSkeleton(instant, "MMMd", QTimeZone("UTC"), german), QString::fromUtf8("5. März"));
}

// The date in the locale's abbreviated style and the time in its short style, in the given zone.
TEST(DateFormatterTest, AbbreviatedDateWithShortTimeFollowsLocaleAndZone)
{
    struct DateTimeCase {
        QByteArray zone;
        QLocale locale;
        QString expected;
    };
    const DateTimeCase cases[] = {
        {"UTC", QLocale(QLocale::English, QLocale::UnitedStates), QString::fromUtf8("Mar 5, 2025, 2:30\u202FPM")},
        {"Asia/Tokyo", QLocale(QLocale::English, QLocale::UnitedStates), QString::fromUtf8("Mar 5, 2025, 11:30\u202FPM")},
        {"UTC", QLocale(QLocale::German, QLocale::Germany), QStringLiteral("05.03.2025, 14:30")},
    };
    for (const DateTimeCase& c : cases) {
        EXPECT_EQ(date_formatter::abbreviatedDateShortTime(instant, QTimeZone(c.zone), c.locale), c.expected)
            << c.zone.constData() << " " << c.locale.name().toStdString();
    }
}

// A zone ICU cannot name (an offset, or a POSIX rule in TZ) is told in the offset Qt gives it.
TEST(DateFormatterTest, AZoneWithoutANameKeepsItsOffset)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const Timestamp lateOnTheFirst = Timestamp{} + std::chrono::seconds(1'740'871'800); // 23:30 UTC, 1 March 2025
    EXPECT_EQ(date_formatter::fromSkeleton(lateOnTheFirst, QStringLiteral("MMMd"), QTimeZone::utc(), english), "Mar 1");
    EXPECT_EQ(date_formatter::fromSkeleton(lateOnTheFirst, QStringLiteral("MMMd"), QTimeZone(14 * 3600), english), "Mar 2");
    EXPECT_EQ(date_formatter::fromSkeleton(lateOnTheFirst, QStringLiteral("Hm"), QTimeZone(-2 * 3600), english), "21:30");
}

// Named where the locale has a word, or in numbers only.
TEST(DateFormatterTest, RelativeTimesNamedOrInNumbers)
{
    using namespace std::chrono;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const std::tuple<seconds, const char*, const char*> cases[] = {
        {-days(1), "yesterday", "1 day ago"},
        {-hours(2), "2 hours ago", "2 hours ago"},
        {weeks(3), "in 3 weeks", "in 3 weeks"},
        {days(1), "tomorrow", "in 1 day"},
    };
    for (const auto& [offset, named, numeric] : cases) {
        EXPECT_EQ(date_formatter::relativeNamed(offset, english), QString::fromUtf8(named)) << offset.count();
        EXPECT_EQ(date_formatter::relativeNumeric(offset, english), QString::fromUtf8(numeric)) << offset.count();
    }
}

// Abbreviated units up to years, in numbers, for an offset and for a moment against now.
TEST(DateFormatterTest, RelativeAbbreviatedTimesReachWeeksAndYears)
{
    using namespace std::chrono;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const std::pair<seconds, const char*> cases[] = {
        {-seconds(5), "5 sec. ago"}, {-minutes(25), "25 min. ago"}, {-hours(2), "2 hr. ago"}, {-hours(3), "3 hr. ago"},
        {-days(1), "1 day ago"},     {-days(15), "2 wk. ago"},      {-days(40), "1 mo. ago"}, {-days(725), "1 yr. ago"},
        {-days(800), "2 yr. ago"},   {minutes(25), "in 25 min."},   {weeks(3), "in 3 wk."},
    };
    for (const auto& [offset, expected] : cases) {
        EXPECT_EQ(date_formatter::relativeAbbreviated(offset, english), QString::fromUtf8(expected)) << offset.count();
        EXPECT_EQ(date_formatter::relativeAbbreviated(instant + offset, instant, english), QString::fromUtf8(expected))
            << offset.count() << " s";
    }
    EXPECT_TRUE(date_formatter::relativeAbbreviated(Timestamp::min(), instant, english).endsWith("yr. ago"));
}

// A duration either way in wide units, the largest and the next one down when it is not zero.
TEST(DateFormatterTest, RelativeDurationsNameTheTwoLargestUnits)
{
    using namespace std::chrono;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const std::pair<seconds, const char*> cases[] = {
        {seconds(0), "0 seconds"},
        {seconds(45), "45 seconds"},
        {seconds(-45), "45 seconds"},
        {minutes(1), "1 minute"},
        {hours(2) + minutes(5) + seconds(9), "2 hours, 5 minutes"},
        {hours(3), "3 hours"},
        {days(3) + hours(1), "3 days, 1 hour"},
        {days(8), "1 week, 1 day"},
        {days(400), "1 year, 1 month"},
    };
    for (const auto& [offset, expected] : cases)
        EXPECT_EQ(date_formatter::relativeDuration(offset, english), QString::fromUtf8(expected)) << offset.count() << " s";
    EXPECT_EQ(date_formatter::relativeDuration(hours(2) + minutes(5), QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("2 Stunden, 5 Minuten"));
}

// A count of one takes the singular word, also in the C locale a session under LANG=C.UTF-8 runs
// in, which ICU knows by no data of its own.
TEST(DateFormatterTest, ACountOfOneIsSingularInEveryEnglishLocale)
{
    using namespace std::chrono;
    const std::pair<seconds, const char*> durations[] = {
        {days(710), "1 year, 11 months"},
        {days(1) + hours(1), "1 day, 1 hour"},
        {minutes(1) + seconds(1), "1 minute, 1 second"},
        {weeks(1), "1 week"},
        {days(800), "2 years, 2 months"},
    };
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        for (const auto& [offset, expected] : durations)
            EXPECT_EQ(date_formatter::relativeDuration(offset, locale), QString::fromUtf8(expected))
                << locale.name().toStdString() << " " << offset.count() << " s";
        EXPECT_EQ(date_formatter::relativeNumeric(-days(1), locale), QStringLiteral("1 day ago"))
            << locale.name().toStdString();
        EXPECT_EQ(date_formatter::relativeNamed(-hours(1), locale), QStringLiteral("1 hour ago"))
            << locale.name().toStdString();
    }
}

TEST(DateFormatterTest, FormatsOnManyThreadsAtOnce)
{
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                if (date_formatter::format(instant, QStringLiteral("MMM d"), QTimeZone("UTC"),
                                           QLocale(QLocale::English, QLocale::UnitedStates))
                    != QStringLiteral("Mar 5"))
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace keldra
