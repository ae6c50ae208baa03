#include "search/views/SearchRow.h"

#include <QImage>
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

// The top row of drawn ink within the columns, or -1 where nothing is drawn.
int inkTop(const QImage& image, int left, int right)
{
    const QRgb ground = image.pixel(image.width() - 1, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < right; ++x)
            if (image.pixel(x, y) != ground)
                return y;
    return -1;
}

// One horizontal stack aligned to the top edges: tile, text column and time all start at the top
// inset, the time at the trailing inset; so the smaller time's letters start no lower than the
// title's.
TEST_F(SearchRowTest, TheTileTextAndTimeShareTheTopEdge)
{
    struct Look {
        const char* name;
        QString subtitle;
        std::optional<Timestamp> time;
        QRect tile;
        QPoint title;
        bool showsSubtitle;
        int timeRight;    // -1: no time
    };
    const std::vector<Look> looks{
        {"subtitle and time", QStringLiteral("Ann Lee · Kickoff notes"), noon - hours(2), {16, 8, 32, 32}, {60, 8}, true, 384},
        {"no subtitle", QString(), noon - days(3), {16, 8, 32, 32}, {60, 8}, false, 384},
        {"no time", QStringLiteral("Kickoff notes"), std::nullopt, {16, 8, 32, 32}, {60, 8}, true, -1},
    };
    for (const Look& look : looks) {
        SearchRow row(QStringLiteral("text.bubble"), QStringLiteral("Launch plan"), look.subtitle, look.time);
        row.setNow([] { return noon; });
        row.resize(400, row.heightForWidth(400));
        const SearchRow::Parts parts = row.parts();
        EXPECT_EQ(parts.tile, look.tile) << look.name;
        EXPECT_EQ(parts.title.topLeft(), look.title) << look.name;
        if (!look.showsSubtitle) {
            EXPECT_TRUE(parts.subtitle.isEmpty()) << look.name;
        } else {
            EXPECT_EQ(parts.subtitle.left(), look.title.x()) << look.name;
            EXPECT_EQ(parts.subtitle.top(), parts.title.bottom() + 1 + 2) << look.name << ": 2 points under the title";
        }
        if (look.timeRight < 0) {
            EXPECT_TRUE(parts.time.isEmpty()) << look.name;
            continue;
        }
        EXPECT_EQ(parts.time.top(), 8) << look.name;
        EXPECT_EQ(parts.time.right() + 1, look.timeRight) << look.name;
        EXPECT_LE(parts.title.right() + 1 + 12, parts.time.left()) << look.name << ": 12 points before the time";
        const QImage drawn = row.grab().toImage();
        const int titleInk = inkTop(drawn, parts.title.left(), parts.title.left() + 40);
        const int timeInk = inkTop(drawn, parts.time.left(), parts.time.right() + 1);
        ASSERT_GE(titleInk, 0) << look.name;
        ASSERT_GE(timeInk, 0) << look.name;
        EXPECT_LE(timeInk, titleInk) << look.name << ": the time is drawn from the row's top edge";
    }
}

} // namespace
} // namespace keldra
