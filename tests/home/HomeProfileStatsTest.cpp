/*
 * Checks how the profile statistics reply is decoded and how the home model treats its reads of
 * statistics and workspaces. The decoding tests alter one valid JSON reply at a time and need no
 * server. The model tests run HomeViewModel::load against a TestBackend, which can be told to fail
 * or delay the next request to a path. Failures are observed through a log installed in RemoteLog
 * for the length of one test.
 */
#include "api/models/UserStatsResponse.h"
#include "core/JsonCoder.h"
#include "home/HomeViewModel.h"
#include "support/RunTask.h"
#include "support/SplitRemoteLog.h"
#include "support/TestBackend.h"

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

const char statsPath[] = "/api/private/mobile/profile/stats";
const char workspacesPath[] = "/api/private/mobile/workspaces";

// The entries with fields, as "level|message|category|key=value".
class FieldLog final : public SplitRemoteLog {
public:
    QStringList entries;
    void fielded(Level level, const QString& message, const QString& category,
                 const QMap<QString, QString>& fields) override
    {
        QString entry = QString::number(int(level)) + u'|' + message + u'|' + category;
        // QMap iterates in key order, so the text of an entry is stable. A value that is not empty
        // is shown as "…", which lets a test require that an error text exists without fixing its
        // wording.
        for (auto field = fields.begin(); field != fields.end(); ++field)
            entry += u'|' + field.key() + u'=' + (field.value().isEmpty() ? QString() : QStringLiteral("…"));
        entries << entry;
    }
};

// Each call parses a new object, so a case can change its copy freely. The reply has no taskStats
// and carries an unknown key, "extra", which decoding must ignore.
nlohmann::json stats()
{
    return nlohmann::json::parse(R"({"consistencyScore": 0.5, "dayStreak": 2, "timeSavedHours": 3,
        "activityHistory": [{"date": "2026-12-18T00:00:00.250Z", "count": 1}], "activeDaysCount": 4,
        "draftsCreated": 5, "tasksCompleted": 7, "memoriesSaved": 8, "milestones": [],
        "memberSince": "2026-01-05T09:00:00Z", "planName": "Pro", "extra": {"ignored": true}})");
}

// Turns a decoding exception into nullopt, so that success and failure can be compared as plain
// values.
std::optional<UserStatsResponse> decode(const nlohmann::json& j)
{
    try {
        return json::JsonCoder<UserStatsResponse>::decode(j);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

TEST(HomeProfileStatsTest, DecodesTheRepliesFormsAndRefusesBrokenOnes)
{
    const auto plain = decode(stats());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->timeSavedHours, 3.0);
    // Without taskStats, the first two counts are both taken from tasksCompleted, which is 7, and
    // the rest are zero.
    EXPECT_EQ(plain->taskStats, (TaskStats{7, 7, 0, 0, 0}));
    EXPECT_EQ(plain->activityHistory.size(), 1u);

    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        std::optional<TaskStats> taskStats; // none: the reply fails
    };
    // A null taskStats acts like a missing one, and a partial one fills its missing counts with
    // zero, but "completed" is required. One broken field, such as a streak of 2.5, fails the
    // whole reply.
    const Case cases[] = {
        {"null taskStats", [](auto& j) { j["taskStats"] = nullptr; }, TaskStats{7, 7, 0, 0, 0}},
        {"partial taskStats", [](auto& j) { j["taskStats"] = {{"total", 9}, {"completed", 3}}; }, TaskStats{9, 3, 0, 0, 0}},
        {"taskStats without completed", [](auto& j) { j["taskStats"] = {{"total", 9}}; }, std::nullopt},
        {"no planName", [](auto& j) { j.erase("planName"); }, std::nullopt},
        {"null planName", [](auto& j) { j["planName"] = nullptr; }, std::nullopt},
        {"fractional streak", [](auto& j) { j["dayStreak"] = 2.5; }, std::nullopt},
        {"a date alone", [](auto& j) { j["activityHistory"][0]["date"] = "2026-12-18"; }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json j = stats();
        c.change(j);
        const auto decoded = decode(j);
        // Asserting here ends the test on a mismatch, so the expected value below is dereferenced
        // only when both sides hold one.
        ASSERT_EQ(decoded.has_value(), c.taskStats.has_value());
        if (decoded) {
            EXPECT_EQ(decoded->taskStats, *c.taskStats);
        }
    }
}

// The statistics come with the bootstrap; a failed read keeps the earlier ones.
TEST(HomeProfileStatsTest, TheHomeModelKeepsItsStatisticsWhenAReadFails)
{
    TestBackend backend;
    HomeViewModel model;
    model.setApiClient(backend.sharedClient());
    runTask(model.load(false));
    ASSERT_TRUE(model.profileStats());
    EXPECT_EQ(model.profileStats()->planName, QStringLiteral("Pro"));

    backend.server().failNext("GET", statsPath, {.status = 500, .body = R"({"error":"down"})"});
    runTask(model.load(true));
    // Two requests prove that the second load did ask the server, so the statistics below outlived
    // a real failure and not a skipped read.
    EXPECT_EQ(backend.server().requests("GET", statsPath).size(), 2u);
    ASSERT_TRUE(model.profileStats());
    EXPECT_EQ(model.profileStats()->dayStreak, 4);
}

// A failed statistics or workspaces read is a warning of the home page in the structured log; a read
// cancelled because its owner went is none.
TEST(HomeProfileStatsTest, FailedSideReadsAreLoggedAndCancelledOnesAreNot)
{
    TestBackend backend;
    const auto log = std::make_shared<FieldLog>();
    RemoteLog::install(log);
    HomeViewModel model;
    model.setApiClient(backend.sharedClient());
    backend.server().failNext("GET", statsPath, {.status = 500, .body = R"({"error":"down"})"});
    backend.server().failNext("GET", workspacesPath, {.status = 503, .body = R"({"error":"down"})"});
    runTask(model.load(true));
    const QString warning = QString::number(int(RemoteLog::Level::warning));
    // The list is compared in order: the statistics warning comes before the one for workspaces.
    EXPECT_EQ(log->entries, (QStringList{warning + "|Failed to load profile stats|Home|error=…",
                                         warning + "|Failed to load workspaces|Home|error=…"}));

    log->entries.clear();
    auto owner = std::make_unique<QObject>();
    // This client is tied to owner, so destroying owner cancels its requests.
    model.setApiClient(std::make_shared<APIClient>(backend.client().ownedBy(owner.get())));
    // The long delay keeps both replies outstanding until the owner is destroyed.
    backend.server().failNext("GET", statsPath, {.delay = std::chrono::seconds(60)});
    backend.server().failNext("GET", workspacesPath, {.delay = std::chrono::seconds(60)});
    QCoro::Task<void> loading = model.load(true);
    ASSERT_TRUE(waitUntil([&] {
        // The first load made one request to each path, so a count of two means that both new ones
        // have reached the server. Destroying the owner earlier could cancel them before they were
        // sent.
        return backend.server().requests("GET", statsPath).size() == 2
            && backend.server().requests("GET", workspacesPath).size() == 2;
    }));
    owner.reset();
    // The load must run to its end before the log is read, or a late warning would be missed.
    runTask(std::move(loading));
    EXPECT_TRUE(log->entries.isEmpty()) << log->entries.join(u'\n').toStdString();
    // The installed log is shared state outside this test, so it is taken out again.
    RemoteLog::install(nullptr);
}
