/*
 * Checks how a thread detail model loads its thread: what it keeps from a reply, which signals it
 * sends, and what it does with late, cancelled, failed or orphaned loads. Most tests start a load
 * first, which queues a read in a fake fetcher, then answer or fail that read by its index and run
 * the load to its end. Starting two loads before answering either lets replies arrive out of
 * order. The last test swaps the fake for the real fetcher and a test backend.
 */
#include "api/APIError.h"
#include "support/PendingWork.h"
#include "support/RunDetached.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "threads/ThreadDetailViewModel.h"

#include <sandcell/NextTimeout.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace keldra;
using namespace keldra::test;

namespace {

// Holds every read until the test answers it, so that loads can be made to overlap.
class GatedFetcher : public ThreadDetailFetching {
public:
    // Records the read before handing back its coroutine, so reads are numbered in the order the
    // loads reached the fetcher: the first is 0, the next 1.
    QCoro::Task<ThreadDetailResponse> threadDetail(QString, QObject*) override
    {
        auto read = std::make_shared<Read>();
        read->gate.setSingleShot(true);
        reads.push_back(read);
        return answer(read);
    }

    // The load must already have asked for its read, as `at` throws for an index not yet queued.
    // Starting the timer with 0 does not resume the load here; that happens once the event loop
    // runs, so the test can still act in between.
    void answer(std::size_t index, ThreadDetailResponse reply)
    {
        reads.at(index)->reply = std::move(reply);
        reads.at(index)->gate.start(0);
    }

    // Counterpart of `answer` for a load that must end in an exception.
    void fail(std::size_t index, std::exception_ptr error)
    {
        reads.at(index)->error = std::move(error);
        reads.at(index)->gate.start(0);
    }

private:
    // One pending read. The timer serves as the gate, and a test fills in either a reply or an
    // error before starting it.
    struct Read {
        QTimer gate;
        std::optional<ThreadDetailResponse> reply;
        std::exception_ptr error;
    };

    // Static and given its own shared pointer, so a waiting read stays valid even after the
    // fetcher or the model that asked for it is gone.
    static QCoro::Task<ThreadDetailResponse> answer(std::shared_ptr<Read> read)
    {
        co_await sandcell::NextTimeout(&read->gate);
        // The error is looked at first because a failed read has no reply to dereference.
        if (read->error)
            std::rethrow_exception(read->error);
        co_return *read->reply;
    }

    std::vector<std::shared_ptr<Read>> reads;
};

// A minimal reply with one node, which the timeline turns into one entry; the subject tells
// replies apart.
ThreadDetailResponse reply(const QString& subject)
{
    ThreadDetailResponse detail;
    detail.id = "thr-1";
    detail.subject = subject;
    detail.nodes = {APIThreadNode{"node-1", QString("Hello"), "email", {}}};
    return detail;
}

// Without a time, `sentAt` is left unset, which is how a test gets an undated message.
APIThreadIncomingMessage mail(const QString& id, std::optional<double> sentAt)
{
    APIThreadIncomingMessage message;
    message.id = id;
    if (sentAt)
        message.sentAt = timestamp::fromSecondsSinceReferenceDate(*sentAt);
    return message;
}

APIRecommendedAction action(const QString& id, std::optional<QString> role)
{
    APIRecommendedAction recommended;
    recommended.id = id;
    recommended.role = std::move(role);
    return recommended;
}

std::exception_ptr serverError(int status)
{
    return std::make_exception_ptr(APIError::serverError(status, std::nullopt, std::nullopt));
}

// Gives each test a model whose header is filled with local values, so a test can tell what a
// reply replaced from what it left alone.
class ThreadDetailViewModelTest : public ::testing::Test {
protected:
    // Runs while the model and fetcher still exist, since the fixture's members are destroyed only
    // after TearDown.
    void TearDown() override { expectNoPendingPoolWork(); }

    // Declared before the model, whose initializer passes it on.
    std::shared_ptr<GatedFetcher> fetcher = std::make_shared<GatedFetcher>();
    std::unique_ptr<ThreadDetailViewModel> model = std::make_unique<ThreadDetailViewModel>(
        "thr-1", ThreadDetailViewModel::Shell{"Local title", "Local summary", false, std::nullopt}, fetcher);

    // Runs one load from start to end. The index must equal the number of reads this fetcher has
    // already received, so a test's second call passes 1. The load starts before the answer
    // because the answer needs its queued read.
    void loadAnswered(bool visibly, std::size_t index, ThreadDetailResponse detail)
    {
        auto loading = model->load(visibly);
        fetcher->answer(index, std::move(detail));
        runTask(std::move(loading));
    }
};

} // namespace

TEST_F(ThreadDetailViewModelTest, AppliesAReplyAndBuildsItsTimeline)
{
    ThreadDetailResponse detail = reply("");
    detail.isFavorite = true;
    detail.listSection = ThreadListSection::resolved;
    detail.userStatus = ThreadUserStatus::reported;
    // Given out of order on purpose: times 200, none and 100 must come out as undated, monday,
    // tuesday.
    detail.incomingMessages = {mail("tuesday", 200.0), mail("undated", std::nullopt), mail("monday", 100.0)};
    // An action without a role counts as suggested, just like a primary one, so a and c end up
    // together in their original order and b stands alone.
    detail.recommendedActions = {action("a", std::nullopt), action("b", QString("alternative")),
                                 action("c", QString("primary"))};
    loadAnswered(true, 0, detail);

    EXPECT_EQ(model->shell(), (ThreadDetailViewModel::Shell{"Local title", "Local summary", true, std::nullopt}))
        << "an empty subject and a missing summary keep the header's";
    ASSERT_NE(model->evidenceState().loaded(), nullptr);
    EXPECT_EQ(model->evidenceState().loaded()->entries.size(), 1u);
    EXPECT_FALSE(model->hasTimelineBuild());
    EXPECT_EQ(model->lastResponse(), detail);

    std::vector<QString> order;
    for (const auto& message : model->incomingMessages())
        order.push_back(message.id);
    EXPECT_EQ(order, (std::vector<QString>{"undated", "monday", "tuesday"}));

    ASSERT_EQ(model->suggestedActions().size(), 2u);
    EXPECT_EQ(model->suggestedActions()[1].id, "c");
    ASSERT_EQ(model->alternativeActions().size(), 1u);
    EXPECT_EQ(model->alternativeActions()[0].id, "b");

    EXPECT_EQ(model->placement(), ThreadDetailViewModel::Placement::resolved);
    EXPECT_EQ(model->statusNote(), ThreadDetailViewModel::reportedText);

    // Only the archived flag changes. The section is still resolved and the status still reported,
    // yet the flag wins over the first and silences the note of the second.
    detail.archived = true;
    loadAnswered(false, 1, detail);
    EXPECT_EQ(model->placement(), ThreadDetailViewModel::Placement::archived);
    EXPECT_EQ(model->statusNote(), std::nullopt);
}

TEST_F(ThreadDetailViewModelTest, AnIdenticalQuietReloadRedrawsNothing)
{
    ThreadDetailResponse detail = reply("Same");
    detail.incomingMessages = {mail("m1", 100.0)};
    detail.recommendedActions = {action("a", std::nullopt)};
    loadAnswered(true, 0, detail);

    // Counts every signal except the timeline's, which is recorded separately below because its
    // sequence of states matters and not just its number.
    int published = 0;
    for (const auto changed : {&ThreadDetailViewModel::shellChanged, &ThreadDetailViewModel::placementChanged,
                               &ThreadDetailViewModel::userStatusChanged, &ThreadDetailViewModel::isMissingChanged,
                               &ThreadDetailViewModel::statusPresentationChanged,
                               &ThreadDetailViewModel::recommendedActionsChanged,
                               &ThreadDetailViewModel::incomingMessagesChanged,
                               &ThreadDetailViewModel::lastResponseChanged})
        QObject::connect(model.get(), changed, [&] { ++published; });
    // Holds whether the timeline was loading at the moment of each signal, so {true, false} means
    // it showed loading and then a result.
    std::vector<bool> timelineStates;
    QObject::connect(model.get(), &ThreadDetailViewModel::evidenceStateChanged,
                     [&] { timelineStates.push_back(model->evidenceState().isLoading()); });

    loadAnswered(false, 1, detail);
    EXPECT_EQ(published, 0);
    EXPECT_TRUE(timelineStates.empty()) << "the shown timeline was built from an equal reply";
    EXPECT_NE(model->evidenceState().loaded(), nullptr);

    // A second node makes the reply unequal, so the quiet reload has to rebuild: one signal, not
    // loading, and two entries.
    ThreadDetailResponse changed = detail;
    changed.nodes.push_back(APIThreadNode{"node-2", QString("Later"), "email", {}});
    loadAnswered(false, 2, changed);
    EXPECT_EQ(timelineStates, std::vector<bool>{false}) << "a changed reply is built and shown without loading";
    ASSERT_NE(model->evidenceState().loaded(), nullptr);
    EXPECT_EQ(model->evidenceState().loaded()->entries.size(), 2u);

    timelineStates.clear();
    loadAnswered(true, 3, changed);
    EXPECT_EQ(timelineStates, (std::vector<bool>{true, false})) << "a shown load builds again, even when equal";
    EXPECT_NE(model->evidenceState().loaded(), nullptr);
}

TEST_F(ThreadDetailViewModelTest, AnOlderReplyArrivingLastIsDropped)
{
    // The older load owns read 0 and the newer one read 1. Answering 1 first and running it to the
    // end makes the older reply arrive after the newer has been applied.
    auto older = model->load(true);
    auto newer = model->load(true);
    fetcher->answer(1, reply("Newer"));
    runTask(std::move(newer));
    fetcher->answer(0, reply("Older"));
    runTask(std::move(older));

    EXPECT_EQ(model->shell().title, "Newer");
    EXPECT_EQ(model->lastResponse()->subject, "Newer");
    EXPECT_EQ(model->loadGeneration(), 2);
}

TEST_F(ThreadDetailViewModelTest, ACancelledLoadKeepsItsLoadingState)
{
    // Cancelling does not end the coroutine: the read is still answered and the load run to its
    // end, but its reply changes nothing and the timeline is left as loading.
    auto loading = model->load(true);
    model->cancelLoading();
    fetcher->answer(0, reply("Dropped"));
    runTask(std::move(loading));

    EXPECT_TRUE(model->evidenceState().isLoading());
    EXPECT_EQ(model->lastResponse(), std::nullopt);
    EXPECT_EQ(model->shell().title, "Local title");
}

TEST_F(ThreadDetailViewModelTest, FailuresShowOnlyWhereTheLoadShowsItsState)
{
    const auto generic = std::make_exception_ptr(std::runtime_error("socket closed"));
    // One failing load, with or without an earlier successful one, and what the model must show
    // afterwards.
    struct Case {
        const char* name;
        bool hadReply;
        bool visibly;
        std::exception_ptr error;
        std::optional<QString> failedText; // none: the loaded timeline stays
        bool missing;
    } cases[] = {
        {"quiet reload, other failure", true, false, generic, std::nullopt, false},
        {"visible reload, server failure", true, true, serverError(500),
         QString("Something went wrong. Please try again."), false},
        {"quiet first load", false, false, generic, QString("socket closed"), false},
        {"quiet reload, gone", true, false, serverError(404), ThreadDetailViewModel::missingText, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fetcher for each case restarts the read index at 0.
        fetcher = std::make_shared<GatedFetcher>();
        model = std::make_unique<ThreadDetailViewModel>("thr-1", ThreadDetailViewModel::Shell{}, fetcher);
        // Index of the read to fail: 0 for a first load, 1 when an earlier reply has used up read
        // 0.
        std::size_t next = 0;
        if (c.hadReply)
            loadAnswered(true, next++, reply("Shown"));

        auto loading = model->load(c.visibly);
        fetcher->fail(next, c.error);
        runTask(std::move(loading));

        if (c.failedText) {
            ASSERT_NE(model->evidenceState().failed(), nullptr);
            EXPECT_EQ(model->evidenceState().failed()->message, *c.failedText);
        } else {
            EXPECT_NE(model->evidenceState().loaded(), nullptr);
        }
        EXPECT_EQ(model->isMissing(), c.missing);
        // A missing thread also loses its earlier reply. In the last case a reply had been
        // applied, but the 404 clears it, so true && !true expects none.
        EXPECT_EQ(model->lastResponse().has_value(), c.hadReply && !c.missing);
    }
}


// A tab drops its oldest model while that model still waits: the late reply and the late build
// must not reach the destroyed model.
TEST_F(ThreadDetailViewModelTest, AModelReleasedMidLoadIsNeverTouched)
{
    // The first pass destroys the model before its read is answered, the second after the reply
    // was applied but before its timeline is built.
    for (const bool duringBuild : {false, true}) {
        SCOPED_TRACE(duringBuild ? "released during the build" : "released during the read");
        fetcher = std::make_shared<GatedFetcher>();
        model = std::make_unique<ThreadDetailViewModel>("thr-1", ThreadDetailViewModel::Shell{}, fetcher);
        bool destroyed = false;
        QObject::connect(model.get(), &QObject::destroyed, [&] { destroyed = true; });
        // The pool is held busy so that the build waits until the model is gone.
        QSemaphore poolGate;
        // One blocking job per pool thread leaves no thread free for the build.
        const int workers = QThreadPool::globalInstance()->maxThreadCount();
        if (duringBuild) {
            for (int i = 0; i < workers; ++i)
                QThreadPool::globalInstance()->start([&poolGate] { poolGate.acquire(); });
            QObject::connect(model.get(), &ThreadDetailViewModel::lastResponseChanged, [&] {
                // Queued because the model is the sender: resetting it inside the slot would
                // destroy it while it is still emitting. The jobs are released only after the
                // reset, so the build cannot start earlier.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [&] {
                        model.reset();
                        poolGate.release(workers);
                    },
                    Qt::QueuedConnection);
            });
        }

        auto loading = model->load(true);
        if (!duringBuild)
            model.reset();
        // The fixture still holds the fetcher, so the read can be answered without the model.
        fetcher->answer(0, reply("Late"));
        EXPECT_FALSE(runDetachedToEnd(std::move(loading))) << "the load ends at the await its model went during";
        EXPECT_TRUE(destroyed);
        // The held workers may still be waking from the gate: it must outlive them.
        expectNoPendingPoolWork();
    }
}

TEST(ThreadDetailViewModelBackendTest, LoadsASeededThreadAndFailsForAnUnknownOne)
{
    // Declared first so that it outlives the fetcher and both models.
    TestBackend backend;
    backend.server().seedDemoShapes("demo-user");
    const auto fetcher = std::make_shared<APIThreadDetailFetcher>(backend.sharedClient());

    ThreadDetailViewModel seeded("thr-seed-0000", {}, fetcher);
    runTask(seeded.load(true));
    ASSERT_NE(seeded.evidenceState().loaded(), nullptr);
    EXPECT_FALSE(seeded.shell().title.isEmpty());
    EXPECT_EQ(seeded.incomingMessages().size(), 1u);
    EXPECT_TRUE(seeded.statusPresentation().has_value());
    EXPECT_TRUE(seeded.isStatusOutOfDate());

    // Even a quiet load shows this failure, as there is no earlier timeline to keep.
    ThreadDetailViewModel unknown("thr-unknown", {}, fetcher);
    runTask(unknown.load(false));
    ASSERT_NE(unknown.evidenceState().failed(), nullptr);
    EXPECT_EQ(unknown.evidenceState().failed()->message, ThreadDetailViewModel::missingText);
    EXPECT_TRUE(unknown.isMissing());
}
