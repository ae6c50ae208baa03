/*
 * Sends register, claim, heartbeat, complete and stop operations through a relay to a test
 * backend, then checks the requests that went out, the activities reported and the errors thrown.
 * The relay remembers which workers it registered and which investigations it claimed or adopted,
 * and refuses operations on others. A test therefore registers before it claims, and claims or
 * adopts before it completes. Server faults are queued for one path and method just ahead of the
 * operation that should meet them.
 */
#include "api/catalog/WorkerEndpoints.h"
#include "codebase/WorkerRelay.h"
#include "core/JsonCoder.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace keldra {
namespace {

using test::runTask;

// A JSON object put unquoted into the operation texts below, so it has to stay valid JSON by
// itself.
const QString relayReading = QStringLiteral(R"({"identity":"local:/src","branch":"main","commit":"c1","treeFingerprint":"t1"})");
const std::string relayWorkersPath = "/api/private/cli/v1/workers";

// Operations are decoded from JSON text rather than built field by field, so the tests also run
// the decoder.
RelayOperation operation(const QString& text)
{
    return json::JsonCoder<RelayOperation>::decode(json::parse(text.toUtf8()));
}

// The request id goes in as given, even when it is empty or malformed, because judging it is the
// relay's task.
RelayOperation registering(const QString& requestId = QStringLiteral("req-1"))
{
    return operation(QStringLiteral(R"({"op":"register","requestId":"%1","body":{"device":{"id":"d","label":"Desk"},)"
                                    R"("label":"Desk","capacity":1,"repository":%2,"codex":{"version":null,"ready":true}}})")
                         .arg(requestId, relayReading));
}

RelayOperation claiming(const QString& workerId, const QString& requestId = QStringLiteral("req-2"))
{
    return operation(QStringLiteral(R"({"op":"claim","workerId":"%1","requestId":"%2","body":{"repository":%3}})")
                         .arg(workerId, requestId, relayReading));
}

// Has no request id of its own, unlike register and claim; the relay has to supply one for the
// header.
RelayOperation heartbeat(const QString& workerId)
{
    return operation(QStringLiteral(R"({"op":"heartbeat","workerId":"%1","body":{"repository":%2,"attemptIds":[]}})")
                         .arg(workerId, relayReading));
}

RelayOperation stopping(const QString& workerId)
{
    return operation(QStringLiteral(R"({"op":"stop","workerId":"%1"})").arg(workerId));
}

// The same reading is used before and after, which agrees with the stale flag being false.
RelayOperation completing(const QString& investigationId)
{
    return operation(QStringLiteral(R"({"op":"complete","investigationId":"%1","body":{"attemptId":"a1",)"
                                    R"("outcome":{"type":"result","result":{"status":"answered","answer":"In the planner.",)"
                                    R"("findings":[],"options":[],"unknowns":[],"questionsForKeldra":[]}},)"
                                    R"("host":{"repositoryBefore":%2,"repositoryAfter":%2,"stale":false,"elapsedMs":12}}})")
                         .arg(investigationId, relayReading));
}

// Gives nothing when the outer key is missing, the inner key is missing or the value is not a
// string, so callers that need the text call value() and fail by exception.
std::optional<QString> textAt(const ServiceControlJSON& data, const QString& outer, const QString& inner)
{
    const std::optional<ServiceControlJSON> object = data[outer];
    const std::optional<ServiceControlJSON> value = object ? (*object)[inner] : std::nullopt;
    if (const auto* text = value ? std::get_if<QString>(&value->value()) : nullptr)
        return *text;
    return std::nullopt;
}

// The relay's callback appends to the activities list, which is declared ahead of the relay and so
// outlives it.
class WorkerRelayTest : public ::testing::Test {
protected:
    WorkerRelayTest()
        : relay(std::make_shared<WorkerEndpoints>(backend.sharedClient()),
                [this](InvestigationActivity activity) { activities.push_back(std::move(activity)); })
    {
    }

    // An empty string means the operation went through. Only a Refusal is caught; another
    // exception, such as a network error, escapes and fails the test.
    QString refusal(RelayOperation op)
    {
        try {
            runTask(relay.relay(std::move(op)));
        } catch (const WorkerRelay::Refusal& refused) {
            return refused.message();
        }
        return {};
    }

    // Turns whatever was thrown into the relay's outcome form. The outcome must be taken inside
    // the catch block, where the current exception is still set. If nothing is thrown, the test is
    // marked failed and an empty error comes back, as ADD_FAILURE does not stop the test.
    RelayOutcomeErrorError failure(RelayOperation op)
    {
        try {
            runTask(relay.relay(std::move(op)));
        } catch (...) {
            return std::get<RelayOutcomeError>(relay.outcome(std::current_exception()).value).error;
        }
        ADD_FAILURE() << "the operation went through";
        return {};
    }

    // Returns the id the backend assigned, which later operations must name to be accepted.
    QString registerWorker()
    {
        return textAt(runTask(relay.relay(registering())), QStringLiteral("worker"), QStringLiteral("id")).value();
    }

    test::TestBackend backend;
    std::vector<InvestigationActivity> activities;
    WorkerRelay relay;
};

TEST_F(WorkerRelayTest, CarriesARunOfTheServiceAsTheUserAndReportsTheInvestigation)
{
    const QString worker = registerWorker();
    ServiceControlJSON claimed = runTask(relay.relay(claiming(worker)));
    const QString investigation = textAt(claimed, QStringLiteral("assignment"), QStringLiteral("investigationId")).value();
    runTask(relay.relay(heartbeat(worker)));
    runTask(relay.relay(completing(investigation)));
    runTask(relay.relay(stopping(worker)));
    // A stopped worker stays known.
    runTask(relay.relay(heartbeat(worker)));

    // Six operations yield two activities: the claim reports the question and the completion its
    // result. Register, heartbeat and stop report nothing. The size is asserted because the lines
    // below index into the list.
    ASSERT_EQ(activities.size(), 2u);
    const auto& asked = std::get<InvestigationAsked>(activities[0]);
    EXPECT_EQ(asked.investigationId, investigation);
    EXPECT_EQ(asked.designRunId, QStringLiteral("design-run-standin"));
    EXPECT_FALSE(asked.question.isEmpty());
    const auto& finished = std::get<InvestigationFinished>(activities[1]);
    EXPECT_EQ(finished.state, QStringLiteral("answered"));
    EXPECT_EQ(finished.detail, std::nullopt);

    const auto registered = backend.server().requests("POST", relayWorkersPath);
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].header("x-request-id"), "req-1");
    EXPECT_EQ(registered[0].header("Accept"), "application/vnd.keldra.cli.v1+json");
    EXPECT_EQ(registered[0].header("Authorization"), std::string("Bearer ") + test::TestBackend::initialToken);
    const auto beats = backend.server().requests("POST", relayWorkersPath + "/" + worker.toStdString() + "/heartbeat");
    ASSERT_EQ(beats.size(), 2u);
    // A request id made by the relay is a UUID in upper case, while a given one such as "req-1" is
    // passed on unchanged.
    const QRegularExpression upperUuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(upperUuid.match(QString::fromStdString(beats[0].header("x-request-id").value())).hasMatch());
    // Each heartbeat gets a new id, so two beats of one worker are never taken for the same
    // request.
    EXPECT_NE(beats[0].header("x-request-id"), beats[1].header("x-request-id"));
    const auto stops = backend.server().requests("POST", relayWorkersPath + "/" + worker.toStdString() + "/stop");
    ASSERT_EQ(stops.size(), 1u);
    // Stop has no body in its operation, yet an empty JSON object is sent.
    EXPECT_EQ(stops[0].body, "{}");
}

// Each case has to fail on the relay's own checks. The claim with two faults shows their order:
// the unknown worker is reported, not the bad request id. Ids of a wrong length get the same
// message as ids that are merely unknown.
TEST_F(WorkerRelayTest, RefusesWorkItDidNotRegisterOrClaimBeforeSendingAnything)
{
    const QString notRegistered = QStringLiteral("That worker was not registered by this service.");
    const QString badRequest = QStringLiteral("That request id is not allowed.");
    const QString notClaimed = QStringLiteral("That investigation was not claimed by this service.");
    const struct {
        const char* name;
        RelayOperation op;
        QString refusal;
    } cases[] = {
        {"empty request id", registering(QString()), badRequest},
        {"request id of 101 bytes", registering(QString(101, u'r')), badRequest},
        {"request id with a slash", registering(QStringLiteral("a/b")), badRequest},
        {"request id with a space", registering(QStringLiteral("a b")), badRequest},
        {"claim of an unknown worker with a bad request id", claiming(QStringLiteral("worker-from-before"), QStringLiteral("a b")), notRegistered},
        {"heartbeat of an unknown worker", heartbeat(QStringLiteral("worker-from-before")), notRegistered},
        {"stop of a 7-byte worker id", stopping(QStringLiteral("w123456")), notRegistered},
        {"complete of an unclaimed investigation", completing(QStringLiteral("investigation-1")), notClaimed},
        {"complete of an 81-byte id", completing(QString(81, u'i')), notClaimed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.op), c.refusal) << c.name;
    // Must come before the next registration, which does reach the backend.
    EXPECT_TRUE(backend.server().requests().empty());

    // A dot is allowed in request ids, and recovered investigations may be completed.
    EXPECT_EQ(refusal(registering(QStringLiteral("req.1"))), QString());
    // Adopting drops unfit ids silently instead of refusing the whole set: the 81-character one
    // and the one with dots vanish, and one of three remains. Dots are thus fine in request ids
    // but not in investigation ids.
    relay.adoptRecovered({QStringLiteral("investigation-recovered"), QString(81, u'i'), QStringLiteral("bad.id.1")});
    EXPECT_EQ(relay.investigations(), std::set<QString>{QStringLiteral("investigation-recovered")});
}

TEST_F(WorkerRelayTest, ClaimsRecordOnlyAnAssignmentWithAnInvestigation)
{
    const QString worker = registerWorker();
    runTask(relay.relay(claiming(worker)));
    // The stand-in's second claim finds nothing waiting.
    const ServiceControlJSON empty = runTask(relay.relay(claiming(worker)));
    // The key must be present and hold a default value; a missing key would give an empty
    // optional, which does not compare equal.
    EXPECT_EQ(empty[QStringLiteral("assignment")], ServiceControlJSON());
    // With status 200, failNext serves as a prepared reply: an assignment that has an id but no
    // question.
    backend.server().failNext("POST", relayWorkersPath + "/" + worker.toStdString() + "/claim",
                              devserver::Fault{.status = 200, .body = R"({"data":{"assignment":{"investigationId":"investigation-quiet"}}})"});
    runTask(relay.relay(claiming(worker)));
    EXPECT_TRUE(relay.investigations().contains(QStringLiteral("investigation-quiet")));
    // Of three claims only the first reported an activity. The quiet one is still recorded, so it
    // can be completed later.
    EXPECT_EQ(activities.size(), 1u);
}

TEST_F(WorkerRelayTest, CompletionsReportWhatTheBackendSaidOrThatItNeverArrived)
{
    relay.adoptRecovered({QStringLiteral("investigation-late"), QStringLiteral("investigation-failed"),
                          QStringLiteral("investigation-lost")});
    const std::string base = "/api/private/cli/v1/investigations/";
    // The reply says both "late" and "failed". The delivery wins, so the state becomes "late" and
    // the failure message "x" is not passed on as detail.
    backend.server().failNext("POST", base + "investigation-late/complete",
        devserver::Fault{.status = 200, .body = R"({"data":{"delivery":"late","investigation":{"state":"failed","failure":{"message":"x"}}}})"});
    backend.server().failNext("POST", base + "investigation-failed/complete",
        devserver::Fault{.status = 200, .body = R"({"data":{"investigation":{"state":"failed","failure":{"message":"Codex quit."}}}})"});
    backend.server().failNext("POST", base + "investigation-lost/complete", devserver::Fault{.truncateBody = true});

    runTask(relay.relay(completing(QStringLiteral("investigation-late"))));
    runTask(relay.relay(completing(QStringLiteral("investigation-failed"))));
    // A lost completion is told twice: an activity says "not_delivered", and the operation still
    // throws, so the caller learns that it may retry.
    const RelayOutcomeErrorError lost = failure(completing(QStringLiteral("investigation-lost")));

    ASSERT_EQ(activities.size(), 3u);
    EXPECT_EQ(std::get<InvestigationFinished>(activities[0]).state, QStringLiteral("late"));
    EXPECT_EQ(std::get<InvestigationFinished>(activities[0]).detail, std::nullopt);
    EXPECT_EQ(std::get<InvestigationFinished>(activities[1]).state, QStringLiteral("failed"));
    EXPECT_EQ(std::get<InvestigationFinished>(activities[1]).detail, QStringLiteral("Codex quit."));
    EXPECT_EQ(std::get<InvestigationFinished>(activities[2]).state, QStringLiteral("not_delivered"));
    EXPECT_EQ(std::get<InvestigationFinished>(activities[2]).detail, QStringLiteral("Keldra could not be reached."));
    EXPECT_EQ(lost.code, QStringLiteral("network"));
    EXPECT_TRUE(lost.retryable);
}

// Without a payload the code is built from the status, and 503 and 429 are retryable while 404 is
// not. A payload's own code, message and retryable flag take precedence. In the long-message case
// 5000 characters go in and 2000 come out, with the code still taken from status 400.
TEST_F(WorkerRelayTest, FailuresBecomeTheServicesErrorForm)
{
    const std::string longMessage(5000, 'm');
    const struct {
        const char* name;
        devserver::Fault fault;
        QString code;
        QString message;
        bool retryable;
    } cases[] = {
        {"503 without a payload", {.status = 503, .body = ""}, QStringLiteral("http_503"),
         QStringLiteral("Keldra refused the request."), true},
        {"429", {.status = 429, .body = ""}, QStringLiteral("http_429"), QStringLiteral("Keldra refused the request."), true},
        {"404", {.status = 404, .body = ""}, QStringLiteral("http_404"), QStringLiteral("Keldra refused the request."), false},
        {"payload's retryable wins over 503",
         {.status = 503, .body = R"({"error":{"code":"WORKER_GONE","message":"Gone.","retryable":false}})"},
         QStringLiteral("WORKER_GONE"), QStringLiteral("Gone."), false},
        {"a long message is cut", {.status = 400, .body = R"({"message":")" + longMessage + R"("})"},
         QStringLiteral("http_400"), QString(2000, u'm'), false},
        {"a reply without data", {.status = 200, .body = R"({"worker":{"id":"worker-12345"}})"},
         QStringLiteral("protocol_error"), QStringLiteral("Keldra's answer was not what the service expected."), false},
        {"a dropped connection", {.truncateBody = true}, QStringLiteral("network"),
         QStringLiteral("Keldra could not be reached."), true},
    };
    for (const auto& c : cases) {
        // Each pass queues one fault and uses it up with one registration, so no fault is left for
        // the next case.
        backend.server().failNext("POST", relayWorkersPath, c.fault);
        const RelayOutcomeErrorError error = failure(registering());
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_EQ(error.message, c.message) << c.name;
        EXPECT_EQ(error.retryable, c.retryable) << c.name;
    }
    // One reply did carry a worker id, but outside "data", so even that worker was not recorded.
    EXPECT_TRUE(relay.workers().empty());
}

TEST(WorkerRelayCut, KeepsWholeCharacters)
{
    // One visible flag made of two code points, each a surrogate pair, so its size is 4 UTF-16
    // units.
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    QString text;
    for (int i = 0; i < 2001; ++i)
        text += flag;
    // The limit counts whole visible characters: of 2001 flags, or 8004 units, 2000 flags or 8000
    // units stay. Counting units instead would keep only 500 flags.
    EXPECT_EQ(WorkerRelay::cut(text), text.left(2000 * flag.size()));
    EXPECT_EQ(WorkerRelay::cut(QStringLiteral("short")), QStringLiteral("short"));
}

} // namespace
} // namespace keldra
