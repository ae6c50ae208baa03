/*
 * Runs calls through a session that gives each server one place, and checks who gets that place
 * when a call ends or leaves the line. The fixture starts each call as a coroutine that writes its
 * end into a CallOutcome, while the fault server holds replies until the test answers or breaks
 * them. The test thus decides when the place comes free, and the paths the server received show
 * which calls were really sent.
 */
#include "platform/URLError.h"
#include "platform/URLSession.h"

#include "support/FaultServer.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using namespace keldra;
using namespace keldra::test;

namespace {

using namespace std::chrono_literals;

// How one call ended: its status, or its URL error.
struct CallOutcome {
    bool done = false;
    int status = 0;
    std::optional<URLError::Code> error;
};

// The session and the outcome are references held across the await, so both must outlive the task;
// the request is taken by value and lives in the coroutine. An exception other than URLError
// leaves done false.
QCoro::Task<void> callInto(URLSession& session, URLRequest request, CallOutcome& outcome)
{
    try {
        const DataReply reply = co_await session.data(std::move(request));
        outcome.status = reply.response.statusCode;
    } catch (const URLError& error) {
        outcome.error = error.code();
    }
    // Set last on both roads, so whoever sees done can already read the status or the error.
    outcome.done = true;
}

// One session with a single place per server, so the second call waits for the first.
class AdmissionRoadTest : public ::testing::Test {
protected:
    URLRequest request(const char* name, std::chrono::milliseconds timeout = 20s, QObject* owner = nullptr)
    {
        URLRequest request;
        request.url = QUrl(server.baseURL().toString() + QStringLiteral("/") + QString::fromLatin1(name));
        request.timeout = timeout;
        if (owner)
            request.owner = QPointer<QObject>(owner);
        return request;
    }

    CallOutcome& start(URLRequest request)
    {
        // Each outcome has its own allocation, so the returned reference stays valid when later
        // calls make the vector grow.
        outcomes.push_back(std::make_unique<CallOutcome>());
        CallOutcome& outcome = *outcomes.back();
        calls.push_back(callInto(session, std::move(request), outcome));
        return outcome;
    }

    QList<QByteArray> received() const { return server.received(); }

    // Members are destroyed from the last up: the tasks go first, then the outcomes and the
    // session they refer to, and the server at the end.
    FaultServer server{FaultServer::Behaviour::holdReplies};
    URLSession session{1};
    std::vector<std::unique_ptr<CallOutcome>> outcomes;
    std::vector<QCoro::Task<void>> calls;
};

// The first call holds the server's one place and ends by the road; the next in line then starts.
TEST_F(AdmissionRoadTest, EveryEndOfATransferInFlightHandsItsPlaceOn)
{
    enum class Road { answered, broken, ownerGone, timedOut };
    struct Case {
        const char* name;
        Road road;
        std::optional<URLError::Code> error;
    };
    const Case cases[] = {
        {"answered", Road::answered, std::nullopt},
        {"broken", Road::broken, URLError::Code::networkConnectionLost},
        {"ownerGone", Road::ownerGone, URLError::Code::cancelled},
        {"timedOut", Road::timedOut, URLError::Code::timedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's list grows across the cases. Each adds two requests, so this is 0, 2, 4 and
        // then 6.
        const qsizetype before = received().size();
        auto owner = std::make_unique<QObject>();
        CallOutcome& first = start(request(c.name, c.road == Road::timedOut ? 300ms : 20s, owner.get()));
        CallOutcome& next = start(request("next"));
        ASSERT_TRUE(waitUntil([&] { return received().size() == before + 1; }));
        // One more round of events gives a second call that was wrongly let through the chance to
        // show up before the count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(received().size(), before + 1) << "the second call did not wait";

        switch (c.road) {
        case Road::answered:
            server.answerHeld();
            break;
        case Road::broken:
            server.breakHeld();
            break;
        case Road::ownerGone:
            owner.reset();
            break;
        case Road::timedOut:
            // Nothing to do: the call's own 300 ms run out, while the other cases have 20 s and
            // end by their step here.
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return first.done && received().size() == before + 2; }));
        EXPECT_EQ(first.error, c.error);
        EXPECT_EQ(received().back(), "/next");
        server.answerHeld();
        ASSERT_TRUE(waitUntil([&] { return next.done; }));
        EXPECT_EQ(next.status, 200);
    }
    EXPECT_EQ(server.mostHeldAtOnce(), 1);
}

// A call that leaves the line, cancelled or past its timeout, is never sent and blocks nobody.
TEST_F(AdmissionRoadTest, ACallThatLeavesTheLineIsNeverSent)
{
    CallOutcome& holder = start(request("holder"));
    ASSERT_TRUE(waitUntil([&] { return received().size() == 1; }));

    auto owner = std::make_unique<QObject>();
    CallOutcome& cancelled = start(request("cancelled", 20s, owner.get()));
    CallOutcome& late = start(request("late", 200ms));
    CallOutcome& last = start(request("last"));
    // Both calls end while the holder still has the place: one loses its owner in the line, the
    // other runs out of its 200 ms there.
    owner.reset();
    ASSERT_TRUE(waitUntil([&] { return cancelled.done && late.done; }));
    EXPECT_EQ(cancelled.error, URLError::Code::cancelled);
    EXPECT_EQ(late.error, URLError::Code::timedOut);
    EXPECT_FALSE(holder.done);

    server.answerHeld();
    // The second request to arrive must be the last call's, although two others stood before it in
    // the line.
    ASSERT_TRUE(waitUntil([&] { return received().size() == 2; }));
    server.answerHeld();
    ASSERT_TRUE(waitUntil([&] { return holder.done && last.done; }));
    EXPECT_EQ(received(), (QList<QByteArray>{"/holder", "/last"}));
    EXPECT_EQ(server.mostHeldAtOnce(), 1);
}

} // namespace
