// The action requests against the stand-in over real HTTP, and how their errors become failures.

#include "api/catalog/ActionEndpoints.h"
#include "api/models/ActionAPIFailure.h"

#include "api/APIError.h"
#include "core/JsonCoder.h"
#include "platform/URLError.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;

const QString demoTask = QStringLiteral("task-demo-actions");
// Holds the same task id as demoTask, so the two must change together. The id has no characters
// that need encoding and appears here as it is.
const std::string actionsPath = "/api/private/mobile/tasks/task-demo-actions/operationalization";

// Gives the exact JSON text, so comparisons also pin the order of the keys.
template <class T>
std::string encoded(T value)
{
    return AnyEncodable(std::move(value)).encoded().toStdString();
}

// Runs a request that is expected to fail and turns whatever it throws into a failure, through the
// same constructor that the error table below checks directly.
template <class T>
ActionAPIFailure failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return ActionAPIFailure(std::current_exception());
    }
    ADD_FAILURE() << "the request succeeded";
    // Reached only when nothing was thrown. The test is already marked as failed, and a status of
    // -1 matches no expected value.
    return ActionAPIFailure(-1, {}, {});
}

class ActionRequestsTest : public ::testing::Test {
protected:
    std::string lastBody(const std::string& method, const std::string& path)
    {
        const auto sent = backend.server().requests(method, path);
        return sent.empty() ? std::string("<none>") : sent.back().body;
    }

    static VersionBody versionOf(const char* actionId, QString inputVersion)
    {
        return VersionBody{QString::fromLatin1(actionId), std::move(inputVersion), std::nullopt};
    }

    // Must stay above actions, which is initialised from its client; members are constructed in
    // the order they are declared.
    test::TestBackend backend;
    ActionEndpoints actions{backend.client()};
};

TEST(ActionRequestBodiesTest, OptionalFieldsThatHoldNothingAreLeftOut)
{
    // Here null is a value to send and not an absent one: the key stays in the JSON with null,
    // while the two empty optionals leave no key at all.
    SaveBody removal{QStringLiteral("a"), {{QStringLiteral("to"), ActionJSON::null()}}, std::nullopt, std::nullopt};
    // Empty optionals vanish, but plain containers stay as {} or []. The note is trimmed first, so
    // " \n " counts as empty and is dropped, and regenerate is written only when true.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {encoded(DecideBody{}), "{}"},
        {encoded(SaveBody{}), R"({"inputs":{}})"},
        {encoded(removal), R"({"actionId":"a","inputs":{"to":null}})"},
        {encoded(VersionBody{std::nullopt, QStringLiteral("v3"), QStringLiteral("Europe/Paris")}),
         R"({"inputVersion":"v3","clientTimeZone":"Europe/Paris"})"},
        {encoded(EmailDraftBody{std::nullopt, QStringLiteral(" \n Keep it short.\n"), false}), R"({"note":"Keep it short."})"},
        {encoded(EmailDraftBody{std::nullopt, QStringLiteral(" \n "), true}), R"({"regenerate":true})"},
        {encoded(SaveGuidanceBody{}), R"({"steps":[],"tips":[]})"},
        {encoded(ActionClientMetrics::firstUsefulUi(420)), R"({"event":"client","platform":"ios","timeToFirstUsefulUiMs":420})"},
        {encoded(ActionClientMetrics::gateEnded(QStringLiteral("gmail"), QStringLiteral("declined"))),
         R"({"event":"client","platform":"ios","gate":"gmail","gateOutcome":"declined"})"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(ActionPathTest, TheTaskIdIsOneEncodedPathSegment)
{
    // The space, slash and question mark are escaped, so the id cannot start a new segment or a
    // query. The dots stay, as they are harmless inside a longer segment.
    EXPECT_EQ(ActionEndpoints::operationalizationPath(QStringLiteral("task 1/..?x")),
              QStringLiteral("/api/private/mobile/tasks/task%201%2F..%3Fx/operationalization"));
    // Percent-encoding leaves dots as they are, so an id of "." or ".." would be read as a
    // relative path step, and an empty one would leave an empty segment. These throw instead of
    // building a path.
    for (const char* refused : {"", ".", ".."})
        EXPECT_THROW(ActionEndpoints::operationalizationPath(QString::fromLatin1(refused)), URLError) << refused;
}

TEST(ActionAPIFailureTest, EveryErrorBecomesOneFailure)
{
    struct Case {
        std::exception_ptr error;
        ActionAPIFailure expected;
    };
    const auto server = [](int status, const char* body) {
        return std::make_exception_ptr(APIError::serverError(status, QString::fromUtf8(body), std::nullopt));
    };
    const QString wrong = QStringLiteral("Something went wrong.");
    const ActionAPIFailure own(409, QStringLiteral("stale_version"), QStringLiteral("Look again."), {{QStringLiteral("to"), QStringLiteral("x")}});
    // A code or an error text in the body is used when present, and the other half falls back to
    // "error" or the general message. An error of the wrong type spoils the whole body:
    // {"error":5,"code":"x"} loses its code too. A timeout, a cancellation and an unrelated
    // exception all end as network().
    const std::vector<Case> cases = {
        {std::make_exception_ptr(own), own},
        {server(422, R"({"code":"too_long"})"), {422, QStringLiteral("too_long"), wrong}},
        {server(422, R"({"error":"Pick a date."})"), {422, QStringLiteral("error"), QStringLiteral("Pick a date.")}},
        {server(500, "Internal Server Error"), {500, QStringLiteral("error"), wrong}},
        {server(400, R"({"error":5,"code":"x"})"), {400, QStringLiteral("error"), wrong}},
        {std::make_exception_ptr(APIError::serverError(503, std::nullopt, std::nullopt)), {503, QStringLiteral("error"), wrong}},
        {std::make_exception_ptr(APIError::decodingError(nullptr)),
         {502, QStringLiteral("bad_response"), QStringLiteral("The server sent something unexpected.")}},
        {std::make_exception_ptr(APIError::unauthorized()), {401, QStringLiteral("unauthorized"), QStringLiteral("Sign in to continue.")}},
        {std::make_exception_ptr(APIError::timeout()), ActionAPIFailure::network()},
        {std::make_exception_ptr(APIError::networkError(std::make_exception_ptr(URLError(URLError::Code::cancelled)))),
         ActionAPIFailure::network()},
        {std::make_exception_ptr(std::runtime_error("anything")), ActionAPIFailure::network()},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ActionAPIFailure(cases[i].error), cases[i].expected) << i;
    // The table compares network() with itself, so its wording is pinned separately here.
    EXPECT_EQ(ActionAPIFailure::network().message, QStringLiteral("Could not reach the server."));
}

TEST_F(ActionRequestsTest, EveryRequestReachesItsRouteWithItsBody)
{
    DecideBody decide{QStringLiteral("act-review"), std::nullopt, QStringLiteral("Europe/Paris")};
    const ActionOperationalizationView view = runTask(actions.decide(demoTask, decide));
    EXPECT_EQ(lastBody("POST", actionsPath), R"({"actionId":"act-review","clientTimeZone":"Europe/Paris"})");
    ASSERT_TRUE(view.confirmation.inputVersion);

    const ActionGuidanceResult guidance = runTask(actions.guidance(demoTask, GuidanceBody{QStringLiteral("act-guidance")}));
    // Read before anything is stored, so that the same call after the PUT shows that saving is
    // what changed the flag.
    EXPECT_FALSE(guidance.saved);
    SaveGuidanceBody saving{QStringLiteral("act-guidance"), {QStringLiteral("Call them")}, {}};
    runTask(actions.saveGuidance(demoTask, saving));
    // The empty list of tips is still sent.
    EXPECT_EQ(lastBody("PUT", actionsPath + "/guidance"), R"({"actionId":"act-guidance","steps":["Call them"],"tips":[]})");
    EXPECT_TRUE(runTask(actions.guidance(demoTask, GuidanceBody{QStringLiteral("act-guidance")})).saved);

    // This call returns the raw reply and not a decoded model, so only the presence of bytes is
    // checked.
    const APIClient::Reply body = runTask(actions.emailBody(demoTask, GuidanceBody{QStringLiteral("act-review")}));
    EXPECT_FALSE(body.body.isEmpty());
    const ActionEmailDraftState draft = runTask(actions.emailDraft(demoTask, EmailDraftBody{QStringLiteral("act-review"), std::nullopt, true}));
    EXPECT_EQ(draft.status, QStringLiteral("pending"));
    EXPECT_FALSE(draft.assetId.isEmpty());

    runTask(actions.postActionMetrics(ActionClientMetrics::preview(12)));
    // A single metric is still sent inside an "events" array.
    EXPECT_EQ(lastBody("POST", "/api/private/mobile/actions/metrics"),
              R"({"events":[{"event":"client","platform":"ios","timeToPreviewMs":12}]})");
    // An accepted post with nothing in its reply is still done.
    devserver::Fault empty;
    empty.status = 202;
    // Despite its name, failNext() is used here to shape a successful reply.
    backend.server().failNext("POST", "/api/private/mobile/actions/metrics", empty);
    // No EXPECT is needed: an error thrown by the request would come out of runTask() and fail the
    // test.
    runTask(actions.postActionMetrics(ActionClientMetrics::preview(13)));
}

TEST_F(ActionRequestsTest, AnActionIsSavedConfirmedAndExecutedOnceByVersion)
{
    SaveBody save{QStringLiteral("act-review"), {{QStringLiteral("subject"), ActionJSON::string(QStringLiteral("Thanks"))}},
                  std::nullopt, std::nullopt};
    const ActionOperationalizationView saved = runTask(actions.save(demoTask, save));
    // Confirming and executing both name a version, and saving gives a new one, so it is read from
    // the reply to the save.
    const QString version = *saved.confirmation.inputVersion;

    // "v1" is out of date after the save, so the backend must refuse it and leave the later
    // confirmation to the current version.
    const ActionAPIFailure stale = failureOf(actions.confirm(demoTask, versionOf("act-review", QStringLiteral("v1"))));
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(stale.code, QStringLiteral("stale_version"));
    EXPECT_EQ(stale.message, QStringLiteral("The inputs changed since you saw them. Review them again."));

    const ActionOperationalizationView confirmed = runTask(actions.confirm(demoTask, versionOf("act-review", version)));
    EXPECT_TRUE(confirmed.confirmation.current);
    EXPECT_TRUE(confirmed.canExecute);
    const ActionExecutionResult first = runTask(actions.execute(demoTask, versionOf("act-review", version)));
    ASSERT_TRUE(first.outcome);
    // The flag is optional, and this accepts both false and absent for a first run.
    EXPECT_NE(first.duplicate, std::optional<bool>(true));
    // Sending the same version again must give back the first outcome marked as a duplicate, so a
    // repeated request does not look like a second execution.
    const ActionExecutionResult again = runTask(actions.execute(demoTask, versionOf("act-review", version)));
    EXPECT_EQ(again.duplicate, std::optional<bool>(true));
    EXPECT_EQ(again.outcome, first.outcome);
}

TEST_F(ActionRequestsTest, FailedRepliesBecomeTheirFailures)
{
    // No fault is injected here: the backend's own validation rejects "dana", and its message must
    // arrive under the key of the field.
    SaveBody bad{QStringLiteral("act-review"),
                 {{QStringLiteral("to"), ActionJSON::string(QStringLiteral("dana"))}}, std::nullopt, std::nullopt};
    const ActionAPIFailure invalid = failureOf(actions.save(demoTask, bad));
    EXPECT_EQ(invalid, ActionAPIFailure(422, QStringLiteral("invalid_inputs"), QStringLiteral("Some inputs need attention."),
                                        {{QStringLiteral("to"), QStringLiteral("Enter a valid email address.")}}));

    struct Case {
        int status;
        std::string body;
        ActionAPIFailure expected;
    };
    const QString wrong = QStringLiteral("Something went wrong.");
    // The 409 body holds a code, yet the expected failure carries the general one, so a caller
    // cannot count on the code when the body has this shape. The last row is a success status
    // whose JSON is not the expected view, which becomes a 502 with bad_response.
    const std::vector<Case> cases = {
        {500, "oops", {500, QStringLiteral("error"), wrong}},
        {409, R"({"message":"Conflict","code":"stale_version"})", {409, QStringLiteral("error"), wrong}},
        {200, R"({"legacy":false})", {502, QStringLiteral("bad_response"), QStringLiteral("The server sent something unexpected.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        devserver::Fault fault;
        fault.status = c.status;
        fault.body = c.body;
        // Set right before each request, so every case meets its own fault.
        backend.server().failNext("POST", actionsPath, fault);
        EXPECT_EQ(failureOf(actions.decide(demoTask, DecideBody{})), c.expected);
    }

    devserver::Fault unauthorized;
    unauthorized.status = 401;
    // Two 401 replies are queued, so a client that tries again after the first is refused again
    // and still ends as unauthorized.
    backend.server().failNext("POST", actionsPath, unauthorized, 2);
    EXPECT_EQ(failureOf(actions.decide(demoTask, DecideBody{})).code, QStringLiteral("unauthorized"));
}

TEST_F(ActionRequestsTest, NoReplyIsANetworkFailure)
{
    QTcpServer closed;
    // Listening and then closing yields a local port that was free a moment ago, so connecting to
    // it should be refused at once and not time out. The number is read before close(), after
    // which serverPort() returns 0.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    backend.pointAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    EXPECT_EQ(failureOf(actions.decide(demoTask, DecideBody{})), ActionAPIFailure::network());
}

TEST_F(ActionRequestsTest, ACancelledRequestIsANetworkFailureThatStaysACancellation)
{
    devserver::Fault slow;
    // Far longer than the test needs, so the request is still waiting for its reply when it is
    // cancelled.
    slow.delay = std::chrono::seconds(30);
    backend.server().failNext("POST", actionsPath, slow);
    auto owner = std::make_unique<QObject>();
    const APIClient owned = backend.client().ownedBy(owner.get());
    std::exception_ptr error;
    // A coroutine lambda reaches its captures through the lambda object, so it is kept in a named
    // variable that outlives the run. The endpoints and the body are locals of the coroutine and
    // stay alive across the co_await.
    auto sending = [&]() -> QCoro::Task<void> {
        try {
            const ActionEndpoints ownedActions(owned);
            DecideBody body;
            auto deciding = ownedActions.decide(demoTask, body);
            co_await std::move(deciding);
        } catch (...) {
            // Stored because nothing awaits the task, and checked from outside once it is set.
            error = std::current_exception();
        }
    };
    auto running = sending();
    // Waits until the server has seen the request, so that the cancellation hits one in flight and
    // not one still to be sent.
    ASSERT_TRUE(test::waitUntil([&] { return !backend.server().requests("POST", actionsPath).empty(); }));
    // Destroying the owner is what cancels: the client was bound to this object by ownedBy().
    owner.reset();
    ASSERT_TRUE(test::waitUntil([&] { return error != nullptr; }));
    // Only the original exception still tells a cancellation from a lost connection. Once
    // converted, the failure equals network(), so code that cares must ask before converting.
    EXPECT_TRUE(isCancellation(error));
    EXPECT_EQ(ActionAPIFailure(error), ActionAPIFailure::network());
}

} // namespace
} // namespace keldra
