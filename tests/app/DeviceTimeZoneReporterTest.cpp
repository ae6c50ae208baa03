/*
 * Checks when a time zone is sent to the backend and when it is remembered as sent. Each report
 * runs to its end, after which the tests compare the number of PATCH requests with the zone kept
 * in Defaults. The stored zone is what stops a second report, so it may be written only after the
 * backend has accepted the first.
 */
#include "app/DeviceTimeZoneReporter.h"
#include "core/Defaults.h"
#include "core/ServerEnvironment.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

constexpr char route[] = "/api/private/cli/v1/digest/settings";

class DeviceTimeZoneReporterTest : public ::testing::Test {
protected:
    // Counts every request since the test began, refused ones included, so the tests look at how
    // the number grows.
    std::size_t reports() { return backend.server().requests("PATCH", route).size(); }

    void report(const QString& zone, const QString& user = "user-1", const QString& server = "http://a.test")
    {
        test::runTask(DeviceTimeZoneReporter::reportIfNeeded(backend.client(), user, server, defaults, zone));
    }

    std::optional<QString> stored(const QString& user = "user-1", const QString& server = "http://a.test") const
    {
        // The key holds the server and the user, so a zone known for one account is still new for
        // another.
        return defaults.string("keldra.reportedTimeZone|" + server + "|" + user);
    }

    test::TestBackend backend;
    QTemporaryDir folder;
    Defaults defaults{folder.filePath("defaults.json")};
};

TEST_F(DeviceTimeZoneReporterTest, ReportsEachZoneOncePerServerAndUser)
{
    report("America/New_York");
    ASSERT_EQ(reports(), 1u);
    EXPECT_EQ(backend.server().requests("PATCH", route).front().body, R"({"timeZone":"America/New_York"})");
    EXPECT_EQ(stored(), "America/New_York");

    report("America/New_York");
    EXPECT_EQ(reports(), 1u);

    report("Europe/Lisbon");
    EXPECT_EQ(reports(), 2u);
    EXPECT_EQ(stored(), "Europe/Lisbon");

    // The same zone for another user and then for another server gives one request each: 2 + 2 =
    // 4.
    report("Europe/Lisbon", "user-2");
    report("Europe/Lisbon", "user-1", "http://b.test");
    EXPECT_EQ(reports(), 4u);
}

// UTC and GMT under every name a machine may report for them, and the fixed offsets: never sent.
// Zones of a region are, however many parts their name has.
TEST_F(DeviceTimeZoneReporterTest, ZonesWithoutARegionAreNeverSent)
{
    const std::pair<const char*, bool> zones[] = {
        {"UTC", false},           {"GMT", false},           {"Etc/UTC", false},
        {"Etc/UCT", false},       {"Etc/Universal", false}, {"Etc/Zulu", false},
        {"Etc/GMT", false},       {"Etc/GMT0", false},      {"Etc/Greenwich", false},
        {"Etc/GMT+5", false},     {"Etc/GMT-14", false},    {"America/Argentina/Buenos_Aires", true},
        {"Europe/Berlin", true},
    };
    for (const auto& [zone, sent] : zones) {
        const std::size_t before = reports();
        // The zone doubles as the user name, giving each case its own key. With one shared user,
        // stored() would still return the zone of an earlier case.
        report(zone, zone);
        EXPECT_EQ(reports(), before + (sent ? 1 : 0)) << zone;
        EXPECT_EQ(stored(zone), sent ? std::optional<QString>(zone) : std::nullopt) << zone;
    }
}

TEST_F(DeviceTimeZoneReporterTest, AFailedReportStoresNothingAndIsSentAgain)
{
    // Only the next request fails; the second report gets a normal reply.
    backend.server().failNext("PATCH", route, devserver::Fault{.status = 500, .body = "{}"});
    report("Asia/Tokyo");
    EXPECT_EQ(stored(), std::nullopt);
    report("Asia/Tokyo");
    EXPECT_EQ(reports(), 2u);
    EXPECT_EQ(stored(), "Asia/Tokyo");
}

TEST_F(DeviceTimeZoneReporterTest, TheMainFormReportsTheMachinesZoneForTheCurrentServer)
{
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    test::runTask(DeviceTimeZoneReporter::reportIfNeeded(backend.client(), "user-9"));
    qputenv("TZ", previous);
    const QString server = server_environment::currentBaseURL().toString();
    // This form takes no Defaults, so the result is in the shared ones and not in the fixture's.
    EXPECT_EQ(Defaults::shared().string("keldra.reportedTimeZone|" + server + "|user-9"), "Europe/Berlin");
    EXPECT_EQ(reports(), 1u);
}

} // namespace
} // namespace keldra
