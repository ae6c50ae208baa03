#include "search/views/SearchRow.h"

#include <QLocale>
#include <QTimer>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono;

const Timestamp noon{sys_days{2026y / 3 / 5} + hours(12)};

class SearchRowTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// The time reads as a span from now in the locale's words, and keeps itself current while the row
// shows: each second within the hour, each minute after it; no time, no ticking.
TEST_F(SearchRowTest, TheTimeIsASpanFromNowKeptCurrentWhileShown)
{
    Timestamp now = noon;
    const std::pair<std::optional<Timestamp>, const char*> cases[] = {
        {noon - hours(2) - minutes(5), "2 hours, 5 minutes"},
        {noon - seconds(40), "40 seconds"},
        {noon - days(3), "3 days"},
        {std::nullopt, ""},
        {Timestamp::min(), ""},
    };
    for (const auto& [time, expected] : cases) {
        SearchRow row(QStringLiteral("text.bubble"), QStringLiteral("**Launch** plan"), QString(), time);
        row.setNow([&now] { return now; });
        EXPECT_EQ(row.timeText(), QString::fromUtf8(expected));
        EXPECT_EQ(row.title(), QStringLiteral("Launch plan"));
        row.show();
        auto* tick = row.findChild<QTimer*>();
        ASSERT_TRUE(tick);
        EXPECT_EQ(tick->isActive(), *expected != '\0') << expected;
        if (tick->isActive())
            EXPECT_EQ(tick->interval(), time >= noon - hours(1) ? 1000 : 60000) << expected;
        row.hide();
        EXPECT_FALSE(tick->isActive()) << "a hidden row does not tick";
    }
}

} // namespace
} // namespace keldra
