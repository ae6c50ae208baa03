/*
 * Exercises the pipeline job list at three levels: turning a server reply into a job, the monitor
 * that loads, filters and retries jobs, and the widget that shows them. The monitor tests talk to
 * an in-process test backend, so a test starts work, runs the event loop through waitUntil until
 * the monitor settles, and then reads the jobs and the requests the backend recorded. Expected ids
 * and texts come from the backend's demo jobs, so a change to that data changes the expectations
 * here. The view fixture builds on the monitor fixture and adds the app state the widget needs.
 */
#include "api/models/APIPipelineJob.h"
#include "app/AppState.h"
#include "app/MacViewEnvironment.h"
#include "app/Navigation.h"
#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "auth/KeychainTokenStore.h"
#include "core/Defaults.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"
#include "ui/Palette.h"
#include "work/PipelineMonitor.h"
#include "work/views/MacWorkersView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace keldra {
namespace {

using test::waitUntil;

// Keeps the list's order, so comparing the result checks the order as well as the membership.
QStringList ids(const std::vector<PipelineJob>& jobs)
{
    QStringList list;
    for (const PipelineJob& job : jobs)
        list << job.id;
    return list;
}

// Gives a pointer into the monitor's own list, or null when no job has the id. A load or retry can
// change that list, so the tests look the job up again after each step instead of holding the
// pointer.
const PipelineJob* byId(const PipelineMonitor& monitor, const QString& id)
{
    for (const PipelineJob& job : monitor.jobs())
        if (job.id == id)
            return &job;
    return nullptr;
}

TEST(PipelineJobTest, StatusWordsAreMatchedExactlyAndAnUnreadDateIsNow)
{
    const test::TestClock clock;
    // The match is case-sensitive: "Running" with a capital falls back to queued, just like the
    // unknown words.
    const struct {
        const char* word;
        JobStatus status;
    } cases[] = {{"running", JobStatus::running}, {"completed", JobStatus::completed}, {"failed", JobStatus::failed},
                 {"queued", JobStatus::queued},   {"Running", JobStatus::queued},      {"unknown", JobStatus::queued},
                 {"processing", JobStatus::queued}};
    for (const auto& c : cases) {
        APIPipelineJob api;
        api.id = QStringLiteral("j");
        api.status = QString::fromLatin1(c.word);
        EXPECT_EQ(PipelineJob::fromApi(api, clock).status, c.status) << c.word;
    }
    APIPipelineJob dated;
    dated.date = QStringLiteral("2025-01-03T10:05:00.000Z");
    // 2025-01-03 00:00 UTC is 1,735,862,400 seconds after the epoch; 10 h 5 min adds 36,300, which
    // gives 1,735,898,700.
    EXPECT_EQ(PipelineJob::fromApi(dated, clock).date, Timestamp{std::chrono::seconds(1'735'898'700)});
    // Text that can't be parsed takes the time of the clock passed in. With the test clock that
    // value can be compared exactly.
    dated.date = QStringLiteral("the third of January");
    EXPECT_EQ(PipelineJob::fromApi(dated, clock).date, clock.now());
}

TEST(PipelineJobTest, TheBarFillStaysOnItsTrack)
{
    // Values outside 0 to 1 are clamped, so 1.7 fills the same 200 as 1, and -0.2 the same nothing
    // as 0. Not-a-number needs its own expectation because it compares false with both bounds; it
    // has to give an empty bar.
    const struct {
        double progress;
        double fill;
    } cases[] = {{0.5, 100}, {0, 0}, {1, 200}, {1.7, 200}, {-0.2, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), 200}};
    for (const auto& c : cases) {
        JobProgressBar bar(c.progress);
        // The track is 200 wide, so a progress of 0.5 must fill 100.
        bar.resize(200, 4);
        EXPECT_EQ(bar.fillWidth(), c.fill) << c.progress;
    }
}

class PipelineMonitorTest : public ::testing::Test {
protected:
    // Runs one load to its end, whether it succeeds or fails; the caller checks error() itself.
    // The ASSERT leaves this helper alone, so after a timeout the calling test still goes on.
    void load(PipelineMonitor& target)
    {
        target.startLoad();
        ASSERT_TRUE(waitUntil([&] { return !target.isLoading(); }));
    }

    // The monitor is built from the backend's client and the clock, so both are declared before it
    // and destroyed after it.
    test::TestBackend backend;
    test::TestClock clock;
    PipelineMonitor monitor{backend.sharedClient(), clock};
};

TEST_F(PipelineMonitorTest, LoadsTheLatestJobsInTheServersOrder)
{
    load(monitor);
    EXPECT_FALSE(monitor.error());
    // The job without an id is left out; the one whose progress is text keeps no progress.
    EXPECT_EQ(ids(monitor.jobs()),
              (QStringList{"job-demo-5", "job-demo-4", "job-demo-3", "job-demo-2", "job-demo-1", "job-demo-6"}));
    EXPECT_EQ(byId(monitor, "job-demo-6")->status, JobStatus::running);
    // The job itself survives a progress of the wrong type; its progress is just empty, which the
    // view shows as a row without a bar.
    EXPECT_FALSE(byId(monitor, "job-demo-6")->progress);
    EXPECT_EQ(byId(monitor, "job-demo-2")->status, JobStatus::queued) << "\"processing\" is no known word";
    const auto request = backend.server().requests().back();
    EXPECT_EQ(request.query, "limit=30");
}

TEST_F(PipelineMonitorTest, FilterAndSearchNarrowTheListTogether)
{
    load(monitor);
    // The search ignores case, and " " is not trimmed away: it drops job-demo-4, which an empty
    // search would keep. "summary" under the failed filter finds nothing, because a job must pass
    // both tests.
    const struct {
        std::optional<JobStatus> filter;
        const char* search;
        QStringList expected;
    } cases[] = {
        {std::nullopt, "", {"job-demo-5", "job-demo-4", "job-demo-3", "job-demo-2", "job-demo-1", "job-demo-6"}},
        {std::nullopt, "TRANS", {"job-demo-3", "job-demo-1", "job-demo-6"}},
        {std::nullopt, " ", {"job-demo-5", "job-demo-3", "job-demo-2", "job-demo-1", "job-demo-6"}},
        {std::nullopt, "hiring", {"job-demo-5"}},
        {std::nullopt, "index", {"job-demo-4"}},
        {JobStatus::running, "", {"job-demo-5", "job-demo-6"}},
        {JobStatus::running, "stand", {"job-demo-6"}},
        {JobStatus::failed, "summary", {}},
        {JobStatus::queued, "", {"job-demo-4", "job-demo-2"}},
    };
    // The same monitor serves all cases, so both the filter and the search are set each time;
    // otherwise a case would inherit the one before.
    for (const auto& c : cases) {
        monitor.selectFilter(c.filter);
        monitor.setSearchText(QString::fromLatin1(c.search));
        EXPECT_EQ(ids(monitor.filteredJobs()), c.expected) << c.search;
    }
}

TEST_F(PipelineMonitorTest, ARetryRunsAtOnceAndTheReloadBringsTheServersState)
{
    // With no delay the reload follows the retry as soon as the event loop runs, and the test need
    // not sit out the usual pause.
    monitor.setReloadDelay(std::chrono::milliseconds(0));
    load(monitor);
    // A copy, because startRetry changes this very job in the monitor's list.
    const PipelineJob failed = *byId(monitor, "job-demo-3");
    ASSERT_EQ(failed.status, JobStatus::failed);
    // The number of requests so far is also the index of the first one the retry sends.
    const std::size_t before = backend.server().requests().size();
    monitor.startRetry(failed);
    // No event loop has run since startRetry, so these values were set by the call itself, before
    // any reply.
    EXPECT_EQ(byId(monitor, "job-demo-3")->status, JobStatus::running);
    EXPECT_EQ(byId(monitor, "job-demo-3")->progress, 0.0) << "an empty bar, not none";
    EXPECT_FALSE(byId(monitor, "job-demo-3")->error);
    // Two more requests are the retry and its reload. The loading check is needed too, since a
    // request is recorded before its reply has been taken in.
    ASSERT_TRUE(waitUntil([&] { return backend.server().requests().size() >= before + 2 && !monitor.isLoading(); }));
    const auto requests = backend.server().requests();
    EXPECT_EQ(requests[before].method, "POST");
    EXPECT_EQ(requests[before].body, R"({"jobId":"job-demo-3","action":"retry"})");
    EXPECT_EQ(requests[before + 1].method, "GET");
    EXPECT_EQ(byId(monitor, "job-demo-3")->status, JobStatus::running);
}

TEST_F(PipelineMonitorTest, ARefusedRetryFailsTheJobAgainWithItsReason)
{
    load(monitor);
    backend.server().failNext("POST", "/api/private/mobile/pipeline/jobs",
                              test::scriptedReply(500, R"({"error":"busy","code":"INTERNAL"})"));
    const std::size_t before = backend.server().requests().size();
    monitor.startRetry(*byId(monitor, "job-demo-3"));
    // This can't pass on the old failure: startRetry has already switched the job to running, so
    // failed here means the refusal arrived.
    ASSERT_TRUE(waitUntil([&] { return byId(monitor, "job-demo-3")->status == JobStatus::failed; }));
    EXPECT_TRUE(byId(monitor, "job-demo-3")->error->startsWith("Retry failed: "));
    // Together with the prefix check, this shows that some reason follows the colon.
    EXPECT_NE(*byId(monitor, "job-demo-3")->error, "Retry failed: ");
    EXPECT_EQ(backend.server().requests().size(), before + 1) << "nothing is reloaded";
}

TEST_F(PipelineMonitorTest, AFailedLoadKeepsTheJobsAndTheNextLoadClearsTheError)
{
    load(monitor);
    backend.server().failNext("GET", "/api/private/mobile/pipeline/jobs",
                              test::scriptedReply(500, R"({"error":"down","code":"INTERNAL"})"));
    load(monitor);
    ASSERT_TRUE(monitor.error());
    EXPECT_EQ(monitor.jobs().size(), 6u);
    // Error and loading state are read before the loop runs, so the error must go when the load
    // starts and not when it succeeds.
    monitor.startLoad();
    EXPECT_FALSE(monitor.error()) << "cleared as the load starts";
    EXPECT_TRUE(monitor.isLoading());
    ASSERT_TRUE(waitUntil([&] { return !monitor.isLoading(); }));
    EXPECT_FALSE(monitor.error());
}

TEST_F(PipelineMonitorTest, AReplyAfterTheMonitorWentIsDropped)
{
    // The reply is held back for 200 ms, which leaves time to destroy the monitor while its
    // request is still open.
    backend.server().failNext("GET", "/api/private/mobile/pipeline/jobs",
                              [] {
                                  devserver::Fault slow;
                                  slow.delay = std::chrono::milliseconds(200);
                                  return slow;
                              }());
    // A monitor of the test's own, since the fixture's member can't be destroyed halfway through.
    auto gone = std::make_unique<PipelineMonitor>(backend.sharedClient(), clock);
    gone->startLoad();
    gone.reset();
    // The reply comes while the loop runs; touching the monitor would be a use after free.
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests().empty(); }));
    // The condition is never true, so this just runs the loop for 400 ms, well past the 200 ms
    // delay. Its result is ignored on purpose.
    waitUntil([] { return false; }, std::chrono::milliseconds(400));
}

class MacWorkersViewTest : public PipelineMonitorTest {
protected:
    // The members build on one another: the defaults file lies in the temporary directory, auth
    // points to the defaults, and env ties them together. Reordering them would use a member
    // before it exists.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    AppState appState;
    AuthState auth{KeychainTokenStore::inMemoryStore(), std::make_shared<AccountIndexStore>(nullptr),
                   {.defaults = &defaults}};
    MacViewEnvironment env{appState, auth, defaults};
};

TEST_F(MacWorkersViewTest, ShowsTheJobsWithTheirCountPillsAndEmptyStates)
{
    MacWorkersView view(env, backend.sharedClient(), true, clock);
    view.resize(640, 720);
    view.show();
    // The test never starts a load; the view does that itself.
    ASSERT_TRUE(waitUntil([&] { return !view.monitor().jobs().empty(); }));
    EXPECT_EQ(view.countText(), "6 jobs");
    EXPECT_EQ(view.findChild<QLabel*>("pipeline-title")->text(), "Activity");
    // job-demo-6 is running as well, but without a known progress it gets no bar.
    EXPECT_TRUE(view.findChild<QWidget*>("pipeline-job-job-demo-5")->findChild<JobProgressBar*>());
    EXPECT_FALSE(view.findChild<QWidget*>("pipeline-job-job-demo-6")->findChild<JobProgressBar*>());
    EXPECT_TRUE(view.findChild<QWidget*>("pipeline-job-job-demo-3")->findChild<QAbstractButton*>("pipeline-retry"));
    // The title in the body ink; each badge a drawn dot and its word, with no character for the dot.
    EXPECT_EQ(view.findChild<QLabel*>("pipeline-title")->palette().color(QPalette::WindowText), Palette::ink());
    const QList<QWidget*> badges = view.findChildren<QWidget*>("pipeline-badge");
    ASSERT_FALSE(badges.isEmpty());
    for (const QWidget* badge : badges)
        EXPECT_FALSE(badge->accessibleName().contains(QStringLiteral("●"))) << badge->accessibleName().toStdString();
    auto* refresh = view.findChild<QAbstractButton*>("pipeline-refresh");
    EXPECT_EQ(refresh->size(), QSize(28, 28));
    EXPECT_EQ(refresh->iconSize(), QSize(12, 12));
    test::screenshotsLightAndDark(view, QStringLiteral("pipeline-monitor"));

    // The empty text follows the chosen pill and not the search. With the search still in place,
    // going back to the pill for all jobs changes the text to the general one.
    view.pill(JobStatus::completed)->click();
    view.findChild<QLineEdit*>("pipeline-search")->setText(QStringLiteral("nothing like it"));
    EXPECT_EQ(view.countText(), "0 jobs");
    EXPECT_EQ(view.findChild<QLabel*>("pipeline-empty-text")->text(), "No completed jobs");
    view.pill(std::nullopt)->click();
    EXPECT_EQ(view.findChild<QLabel*>("pipeline-empty-text")->text(), "No pipeline jobs");
}

TEST_F(MacWorkersViewTest, ViewMemoryClosesTheSettingsAndShowsTheMemory)
{
    MacWorkersView view(env, backend.sharedClient(), true, clock);
    // The settings are opened first so that their closing can be observed.
    env.navigation.openSettings(MacSettingsSection::activity);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !view.monitor().jobs().empty(); }));
    view.findChild<QWidget*>("pipeline-job-job-demo-2")->findChild<QAbstractButton*>("pipeline-view-memory")->click();
    EXPECT_FALSE(env.navigation.settingsSection());
    EXPECT_EQ(env.navigation.selectedSection(), MacSection::memories);
    ASSERT_TRUE(appState.activeTab());
    EXPECT_EQ(appState.activeTab()->itemId, QString("mem-demo-2"));
    EXPECT_EQ(appState.activeTab()->title, QString("Memory")) << "opened with no title of its own";
}

} // namespace
} // namespace keldra
