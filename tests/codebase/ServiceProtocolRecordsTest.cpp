/*
 * Pins down the JSON that the service protocol's records, commands and messages read and write.
 * Most of it is tables of WireCase: checkWireCases() decodes each text into a C++ type, encodes
 * that again and compares the result with the expected JSON, or expects a DecodingError. The
 * remaining tests cover enum spellings, free JSON values, nesting depth, and the frames around
 * commands and messages, including the exact size limit. A changed key, spelling or default shows
 * up here as a failed case that carries its name.
 */
#include "codebase/protocol/ServiceCommandFrame.h"
#include "codebase/protocol/ServiceFrame.h"
#include "core/JsonCoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace keldra {
namespace {

using json::Json;

// Key order carries no meaning on the wire: compare as unordered JSON.
nlohmann::json unordered(const Json& j)
{
    // Going through text turns the value into plain nlohmann::json, whose objects compare without
    // regard to the order in which keys were written.
    return nlohmann::json::parse(j.dump());
}

template <class T>
T readWire(const std::string& text)
{
    return json::JsonCoder<T>::decode(Json::parse(text));
}

template <class T>
nlohmann::json writeWire(const T& value)
{
    Json j;
    json::JsonCoder<T>::encode(j, value);
    return unordered(j);
}

// One wire case: the text read, and what writing it back gives (none: reading fails, with the
// description when one is given).
struct WireCase {
    const char* name;
    std::function<std::optional<nlohmann::json>(const std::string&)> roundTrip;
    std::string input;
    std::optional<std::string> written;
    // Null leaves the wording unchecked, and any DecodingError then satisfies a case that expects
    // failure.
    const char* failure = nullptr;
};

// Hides T behind one function type, so that cases for different records can share a table. The
// returned optional is filled whenever the call returns; a failed read leaves by exception.
template <class T>
std::function<std::optional<nlohmann::json>(const std::string&)> as()
{
    return [](const std::string& text) -> std::optional<nlohmann::json> { return writeWire(readWire<T>(text)); };
}

// Each case runs in its own try block, so one that fails does not keep the rest from running.
// Without written, a successful read is itself the failure; with it, a DecodingError is. Only
// DecodingError is caught, so another exception ends the whole test.
void checkWireCases(const std::vector<WireCase>& cases)
{
    for (const WireCase& c : cases) {
        try {
            const auto written = c.roundTrip(c.input);
            if (!c.written) {
                ADD_FAILURE() << c.name << ": read, expected a failure";
            } else {
                EXPECT_EQ(written, nlohmann::json::parse(*c.written)) << c.name;
            }
        } catch (const DecodingError& error) {
            EXPECT_FALSE(c.written) << c.name << ": " << error.description().toStdString();
            if (c.failure) {
                EXPECT_EQ(error.debugDescription().toStdString(), c.failure) << c.name;
            }
        }
    }
}

const std::string mainBranchReading = R"({"identity":"i","branch":"main","commit":"c","treeFingerprint":"t"})";
const std::string readingNoBranch = R"({"identity":"i","branch":null,"commit":"c","treeFingerprint":"t"})";

// Replaces the first occurrence only: with(session, ":2", ":2.5") turns "running":2 into
// "running":2.5. The text sought must be there, since std::string::replace throws
// std::out_of_range when find() gives npos.
std::string with(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(ServiceProtocolRecordsTest, WorkerRecordsWriteEveryKeyAndReadOnlyWhatTheyList)
{
    // Left without its closing brace, so that each case can add keys, or none, before closing the
    // object.
    const std::string host = R"({"repositoryBefore":)" + mainBranchReading + R"(,"repositoryAfter":)"
        + mainBranchReading + R"(,"stale":false,"elapsedMs":12)";
    // What the writer adds for optional keys that the input leaves out.
    const std::string hostNulls = R"(,"codexSessionId":null,"codexVersion":null,"model":null)";
    const std::string usageNulls = R"({"inputTokens":null,"cachedInputTokens":null,"outputTokens":null,"reasoningTokens":null})";
    const std::string result = R"({"status":"answered","answer":"a","findings":[],"options":[],"unknowns":[],"questionsForKeldra":[]})";
    checkWireCases({
        {"reading without branch", as<RepositoryReading>(), R"({"identity":"i","commit":"c","treeFingerprint":"t"})", readingNoBranch},
        {"reading with branch null", as<RepositoryReading>(), readingNoBranch, readingNoBranch},
        {"reading with extra keys", as<RepositoryReading>(), with(mainBranchReading, "\"commit\"", "\"note\":1,\"commit\""), mainBranchReading},
        {"codex with ready alone", as<CodexReading>(), R"({"ready":false})", R"({"version":null,"ready":false})"},
        {"codex ready as 0", as<CodexReading>(), R"({"ready":0})", std::nullopt},
        {"register with a negative capacity", as<WorkerRegisterRequest>(),
         R"({"device":{"id":"d","label":"l"},"label":"w","capacity":-1,"repository":)" + mainBranchReading + R"(,"codex":{"version":"1","ready":true}})",
         R"({"device":{"id":"d","label":"l"},"label":"w","capacity":-1,"repository":)" + mainBranchReading + R"(,"codex":{"version":"1","ready":true}})"},
        {"register with a fractional capacity", as<WorkerRegisterRequest>(),
         R"({"device":{"id":"d","label":"l"},"label":"w","capacity":2.5,"repository":)" + mainBranchReading + R"(,"codex":{"ready":true}})", std::nullopt},
        {"heartbeat without attempts", as<WorkerHeartbeatRequest>(), R"({"repository":)" + mainBranchReading + R"(,"attemptIds":[]})",
         R"({"repository":)" + mainBranchReading + R"(,"attemptIds":[]})"},
        {"heartbeat attempts null", as<WorkerHeartbeatRequest>(), R"({"repository":)" + mainBranchReading + R"(,"attemptIds":null})", std::nullopt},
        {"heartbeat attempt null", as<WorkerHeartbeatRequest>(), R"({"repository":)" + mainBranchReading + R"(,"attemptIds":[null]})", std::nullopt},
        {"failure without message", as<InvestigationCompleteRequestOutcome>(), R"({"type":"failure","reason":"timeout"})",
         R"({"type":"failure","reason":"timeout","message":null})"},
        {"failure cancelled", as<InvestigationCompleteRequestOutcome>(), R"({"type":"failure","reason":"cancelled"})", std::nullopt},
        {"failure canceled", as<InvestigationCompleteRequestOutcome>(), R"({"type":"failure","reason":"canceled","message":"m"})",
         R"({"type":"failure","reason":"canceled","message":"m"})"},
        {"failure beside a result key", as<InvestigationCompleteRequestOutcome>(),
         R"({"type":"failure","reason":"lease_lost","result":)" + result + "}", R"({"type":"failure","reason":"lease_lost","message":null})"},
        {"result with empty lists", as<InvestigationCompleteRequestOutcome>(), R"({"type":"result","result":)" + result + "}",
         R"({"type":"result","result":)" + result + "}"},
        {"status in camel case", as<InvestigationCompleteRequestOutcome>(),
         R"({"type":"result","result":)" + with(result, "answered", "needsContext") + "}", std::nullopt},
        {"status needs_context", as<InvestigationCompleteRequestOutcome>(),
         R"({"type":"result","result":)" + with(result, "answered", "needs_context") + "}",
         R"({"type":"result","result":)" + with(result, "answered", "needs_context") + "}"},
        {"result without unknowns", as<InvestigationCompleteRequestOutcome>(),
         R"({"type":"result","result":)" + with(result, R"("unknowns":[],)", "") + "}", std::nullopt},
        {"result without its result", as<InvestigationCompleteRequestOutcome>(), R"({"type":"result"})", std::nullopt,
         "No value associated with key \"result\"."},
        {"outcome Result", as<InvestigationCompleteRequestOutcome>(), R"({"type":"Result","result":{}})", std::nullopt,
         "unknown InvestigationCompleteRequestOutcome Result"},
        {"outcome without type", as<InvestigationCompleteRequestOutcome>(), R"({"reason":"timeout"})", std::nullopt,
         "No value associated with key \"type\"."},
        {"citation with path alone", as<InvestigationCompleteRequestOutcomeResultResultFindingsItemCitationsItem>(), R"({"path":"a.c"})",
         R"({"path":"a.c","symbol":null,"line":null})"},
        {"citation on line 0", as<InvestigationCompleteRequestOutcomeResultResultFindingsItemCitationsItem>(), R"({"path":"a.c","line":0})",
         R"({"path":"a.c","symbol":null,"line":0})"},
        {"host with usage null", as<InvestigationCompleteRequestHost>(), host + R"(,"usage":null})", host + hostNulls + R"(,"usage":null})"},
        {"host with empty usage", as<InvestigationCompleteRequestHost>(), host + R"(,"usage":{}})", host + hostNulls + R"(,"usage":)" + usageNulls + "}"},
        {"host without elapsed time", as<InvestigationCompleteRequestHost>(), with(host, R"(,"elapsedMs":12)", "") + "}", std::nullopt},
    });
    // The two readings differ in the branch alone, so this shows that equality takes the optional
    // field into account.
    EXPECT_NE(readWire<RepositoryReading>(mainBranchReading), readWire<RepositoryReading>(readingNoBranch));
}

TEST(ServiceProtocolRecordsTest, RelayOperationsAndOutcomes)
{
    // Operations are told apart by "op", and a "type" key beside it is ignored; outcomes are told
    // apart by "type". The names are case-sensitive. An ok outcome must have its data key, even
    // for null: {"type":"ok","data":null} is read, {"type":"ok"} is not. The data itself is free
    // JSON and comes back unchanged.
    checkWireCases({
        {"stop", as<RelayOperation>(), R"({"op":"stop","workerId":"w"})", R"({"op":"stop","workerId":"w"})"},
        {"stop without worker", as<RelayOperation>(), R"({"op":"stop"})", std::nullopt},
        {"register beside a type key", as<RelayOperation>(),
         R"({"op":"claim","type":"x","workerId":"w","requestId":"r","body":{"repository":)" + mainBranchReading + "}}",
         R"({"op":"claim","workerId":"w","requestId":"r","body":{"repository":)" + mainBranchReading + "}}"},
        {"Register", as<RelayOperation>(), R"({"op":"Register"})", std::nullopt, "unknown RelayOperation Register"},
        {"error outcome", as<RelayOutcome>(), R"({"type":"error","error":{"code":"c","message":"m","retryable":false}})",
         R"({"type":"error","error":{"code":"c","message":"m","retryable":false}})"},
        {"error without message", as<RelayOutcome>(), R"({"type":"error","error":{"code":"c","retryable":false}})", std::nullopt},
        {"ok with null", as<RelayOutcome>(), R"({"type":"ok","data":null})", R"({"type":"ok","data":null})"},
        {"ok without data", as<RelayOutcome>(), R"({"type":"ok"})", std::nullopt},
        {"ok with an object", as<RelayOutcome>(), R"({"type":"ok","data":{"a":[1,2.5,"s",true,null,{}]}})",
         R"({"type":"ok","data":{"a":[1,2.5,"s",true,null,{}]}})"},
        {"Ok", as<RelayOutcome>(), R"({"type":"Ok","data":1})", std::nullopt, "unknown RelayOutcome Ok"},
    });
}

TEST(ServiceProtocolRecordsTest, CommandsWriteTheirKeysAndNullsAndReadBack)
{
    const std::string design = R"("designId":"d","purpose":"ask","path":"/p")";
    // Spelling differs by place: command types are in camel case (checkCodex is read, check_codex
    // is not), while reasons use underscores (sign_out is read, signOut is not). A reason outside
    // the list fails the whole command instead of falling back to a default. A command without
    // fields, such as heartbeat, drops whatever else the object holds.
    checkWireCases({
        {"heartbeat", as<ServiceCommand>(), R"({"type":"heartbeat","extra":1})", R"({"type":"heartbeat"})"},
        {"status", as<ServiceCommand>(), R"({"type":"status"})", R"({"type":"status"})"},
        {"check codex without path", as<ServiceCommand>(), R"({"type":"checkCodex"})", R"({"type":"checkCodex","path":null})"},
        {"check codex path null", as<ServiceCommand>(), R"({"type":"checkCodex","path":null})", R"({"type":"checkCodex","path":null})"},
        {"prepare without codex", as<ServiceCommand>(), R"({"type":"prepare",)" + design + R"(,"label":"l"})",
         R"({"type":"prepare",)" + design + R"(,"codexPath":null,"label":"l"})"},
        {"Hello", as<ServiceCommand>(), R"({"type":"Hello"})", std::nullopt, "unknown ServiceCommand Hello"},
        {"check_codex", as<ServiceCommand>(), R"({"type":"check_codex"})", std::nullopt, "unknown ServiceCommand check_codex"},
        {"release for a reason not listed", as<ServiceCommand>(), R"({"type":"releaseRun","designId":"d","reason":"done"})", std::nullopt},
        {"release when finished", as<ServiceCommand>(), R"({"type":"releaseRun","designId":"d","reason":"run_finished"})",
         R"({"type":"releaseRun","designId":"d","reason":"run_finished"})"},
        {"stop in camel case", as<ServiceCommand>(), R"({"type":"stop","reason":"signOut"})", std::nullopt},
        {"stop at sign-out", as<ServiceCommand>(), R"({"type":"stop","reason":"sign_out"})", R"({"type":"stop","reason":"sign_out"})"},
        {"relay reply", as<ServiceCommand>(), R"({"type":"relayReply","relayId":"s4","outcome":{"type":"ok","data":7}})",
         R"({"type":"relayReply","relayId":"s4","outcome":{"type":"ok","data":7}})"},
        {"attach run", as<ServiceCommand>(),
         R"({"type":"attachRun","designId":"d","workerId":"w","runId":"r","revision":"v","expectedReading":)" + mainBranchReading + "}",
         R"({"type":"attachRun","designId":"d","workerId":"w","runId":"r","revision":"v","expectedReading":)" + mainBranchReading + "}"},
    });
    // Built in code and not read from text, so a key misnamed in the same way by reader and writer
    // cannot hide here.
    const ServiceCommand hello{ServiceCommandHello{{1}, QStringLiteral("1.2"), QStringLiteral("/data/a b")}};
    EXPECT_EQ(writeWire(hello), nlohmann::json::parse(R"({"type":"hello","versions":[1],"appVersion":"1.2","dataRoot":"/data/a b"})"));
    const std::pair<ServiceCommandStopReason, const char*> reasons[] = {
        {ServiceCommandStopReason::user, "user"}, {ServiceCommandStopReason::quit, "quit"},
        {ServiceCommandStopReason::signOut, "sign_out"}, {ServiceCommandStopReason::accountChange, "account_change"},
        {ServiceCommandStopReason::update, "update"}, {ServiceCommandStopReason::parentLost, "parent_lost"}};
    // Both directions are checked against the literal text, as a round trip alone would pass with
    // two spellings swapped.
    for (const auto& [reason, text] : reasons) {
        EXPECT_EQ(toRaw(reason), QLatin1String(text));
        EXPECT_EQ(fromRaw<ServiceCommandStopReason>(QLatin1String(text)), reason);
    }
}

TEST(ServiceProtocolRecordsTest, ErrorsSessionsAndInspections)
{
    // Open at the end like the host text above; the cases close it themselves.
    const std::string session = R"({"designId":"d","purpose":"draft","state":"attached","running":2)";
    // Booleans are not taken from numbers, so a retryable of 1 fails. "designID" is just an
    // unknown key, and the case fails because the required designId is then missing. The expiry
    // comes back exactly as it was sent, down to the ".5Z", with no normalising of the time.
    checkWireCases({
        {"error code not listed", as<ServiceError>(), R"({"code":"timeout","message":"m","retryable":true})", std::nullopt},
        {"retryable as 1", as<ServiceError>(), R"({"code":"busy","message":"m","retryable":1})", std::nullopt},
        {"session without worker", as<SessionSummary>(), session + "}", session + R"(,"workerId":null,"expiresAt":null})"},
        {"session worker null", as<SessionSummary>(), session + R"(,"workerId":null})", session + R"(,"workerId":null,"expiresAt":null})"},
        {"session running 2.5", as<SessionSummary>(), with(session, ":2", ":2.5") + "}", std::nullopt},
        {"session designID", as<SessionSummary>(), with(session, "designId", "designID") + "}", std::nullopt},
        {"session with a note", as<SessionSummary>(), session + R"(,"note":"n","expiresAt":"2026-12-20T00:00:00.5Z"})",
         session + R"(,"workerId":null,"expiresAt":"2026-12-20T00:00:00.5Z"})"},
        {"inspection without linked worktree", as<CheckoutInspection>(), R"({"reading":)" + mainBranchReading + R"(,"dirty":true,"root":"/r"})", std::nullopt},
    });
    // The order must follow the values of ServiceErrorCode, since the loop expects the code at
    // position i to have the value i; busy, for one, is 3. A code added to the middle of the enum
    // has to go to the same place here.
    const char* codes[] = {"protocol_unsupported", "invalid_frame", "stale_generation", "busy", "draining", "stopping",
                           "checkout_invalid", "checkout_changed", "codex_unavailable", "not_prepared", "run_mismatch",
                           "relay_failed", "internal"};
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        const auto error = readWire<ServiceError>(std::string(R"({"code":")") + codes[i] + R"(","message":"m","retryable":false})");
        EXPECT_EQ(int(error.code), int(i)) << codes[i];
    }
}

TEST(ServiceProtocolRecordsTest, MessagesReadIntoTheirVariants)
{
    // Reading checks the shape, not whether the content is acceptable: a hello of version 2
    // decodes normally, and it is the connection that closes over it. Missing optional keys come
    // back as null, as in the records above, but the count of stopped is required. The
    // 1700000000000 in atMs does not fit in 32 bits, so that field needs a wider integer. An
    // unknown operation inside a relay message fails the whole message with the inner type's own
    // description.
    checkWireCases({
        {"ok", as<ServiceMessage>(), R"({"type":"ok"})", R"({"type":"ok"})"},
        {"ok with extra", as<ServiceMessage>(), R"({"type":"ok","extra":1})", R"({"type":"ok"})"},
        {"OK", as<ServiceMessage>(), R"({"type":"OK"})", std::nullopt, "unknown ServiceMessage OK"},
        {"no type", as<ServiceMessage>(), R"({"canceledAttempts":1})", std::nullopt, "No value associated with key \"type\"."},
        {"stopped without count", as<ServiceMessage>(), R"({"type":"stopped"})", std::nullopt},
        {"session without reason", as<ServiceMessage>(), R"({"type":"session","designId":"d","state":"ended"})",
         R"({"type":"session","designId":"d","state":"ended","reason":null})"},
        {"session reason null", as<ServiceMessage>(), R"({"type":"session","designId":"d","state":"ended","reason":null})",
         R"({"type":"session","designId":"d","state":"ended","reason":null})"},
        {"session parent lost", as<ServiceMessage>(), R"({"type":"session","designId":"d","state":"ended","reason":"parent_lost"})",
         R"({"type":"session","designId":"d","state":"ended","reason":"parent_lost"})"},
        {"session parentLost", as<ServiceMessage>(), R"({"type":"session","designId":"d","state":"ended","reason":"parentLost"})", std::nullopt},
        {"execution without group", as<ServiceMessage>(),
         R"({"type":"execution","designId":"d","attemptId":"a","phase":"started","pid":7,"processGroup":null})",
         R"({"type":"execution","designId":"d","attemptId":"a","phase":"started","pid":7,"processGroup":null,"startedAtMs":null})"},
        {"execution pid 12.5", as<ServiceMessage>(), R"({"type":"execution","designId":"d","attemptId":"a","phase":"ended","pid":12.5})", std::nullopt},
        {"hello of version 2", as<ServiceMessage>(), R"({"type":"hello","version":2,"serviceVersion":"s","capabilities":[],"workerCapacity":1})",
         R"({"type":"hello","version":2,"serviceVersion":"s","capabilities":[],"workerCapacity":1})"},
        {"recovered nothing", as<ServiceMessage>(), R"({"type":"recovered","entries":[]})", R"({"type":"recovered","entries":[]})"},
        {"status without sessions", as<ServiceMessage>(), R"({"type":"status","state":"draining","sessions":[]})",
         R"({"type":"status","state":"draining","sessions":[]})"},
        {"codex checked", as<ServiceMessage>(), R"({"type":"codexChecked","reading":{"ready":true}})",
         R"({"type":"codexChecked","path":null,"reading":{"version":null,"ready":true},"problem":null})"},
        {"codex reply", as<ServiceMessage>(),
         R"({"type":"codexReply","designId":"d","attemptId":"a","text":"t","truncated":false,"atMs":1700000000000})",
         R"({"type":"codexReply","designId":"d","attemptId":"a","investigationId":null,"text":"t","truncated":false,"atMs":1700000000000})"},
        {"relay whose operation is unknown", as<ServiceMessage>(), R"({"type":"relay","relay":{"op":"pause"}})", std::nullopt,
         "unknown RelayOperation pause"},
    });
}

TEST(ServiceProtocolRecordsTest, FreeJSONKeepsIntegersAndOtherNumbersApart)
{
    const auto read = [](const char* text) { return ServiceControlJSON::fromJson(Json::parse(text)); };
    struct Case {
        const char* text;
        // Index of the alternative in the value's variant: 0 boolean, 1 integer, 2 floating point,
        // 3 string, 4 array, 5 object, 6 null. Reordering the alternatives would break the table.
        std::size_t kind;
    };
    // 9223372036854775807 is the largest signed 64-bit integer, so it stays an integer, and one
    // more becomes floating point. The written form decides as well: 2.0 is floating point
    // although its value is whole.
    const Case cases[] = {{"3", 1}, {"-3", 1}, {"3.5", 2}, {"9223372036854775807", 1}, {"9223372036854775808", 2},
                          {"true", 0}, {"\"3\"", 3}, {"[]", 4}, {"{}", 5}, {"null", 6}, {"2.0", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(read(c.text).value().index(), c.kind) << c.text;
    EXPECT_NE(read("1"), read("1.0"));
    EXPECT_EQ(read(R"({"a":1,"b":[true]})"), read(R"({"b":[true],"a":1})"));
    const ServiceControlJSON notANumber(ServiceControlJSON::Value(std::nan("")));
    // Numbers compare by the floating-point rules, so a value holding NaN is unequal even to
    // itself.
    EXPECT_NE(notANumber, notANumber);
    const ServiceControlJSON object = read(R"({"a":null,"b":{"c":2}})");
    EXPECT_EQ(object[QStringLiteral("a")], ServiceControlJSON(nullptr)) << "a null member is a value";
    EXPECT_EQ(object[QStringLiteral("b")]->operator[](QStringLiteral("c")), read("2"));
    // A missing key gives an empty result, distinct from the null member above, and so does
    // looking up a key in an array or a string; none of these throws.
    EXPECT_FALSE(object[QStringLiteral("z")]);
    EXPECT_FALSE(read("[1]")[QStringLiteral("a")]);
    EXPECT_FALSE(read("\"s\"")[QStringLiteral("a")]);
    EXPECT_EQ(unordered(read(R"([1,2.5,{"k":null}])").toJson()), nlohmann::json::parse(R"([1,2.5,{"k":null}])"));
}

// A value from outside is read without recursing past the stack: deep nesting is refused.
TEST(ServiceProtocolRecordsTest, DeeplyNestedOutsideValuesAreRefusedNotFollowed)
{
    const int deep = 100000;
    const QByteArray line = "{\"type\":\"ok\",\"data\":" + QByteArray(deep, '[') + QByteArray(deep, ']') + "}";
    EXPECT_THROW(json::parse(line), DecodingError);
    // Starts from one empty array and wraps it maxDepth + 1 times, which takes it past the limit.
    // It is built in memory without any text, so here fromJson() must refuse the depth itself,
    // apart from the check in json::parse above.
    Json nested = Json::array();
    for (int i = 0; i < ServiceControlJSON::maxDepth + 1; ++i)
        nested = Json::array({nested});
    EXPECT_THROW(ServiceControlJSON::fromJson(nested), DecodingError);
}

TEST(ServiceProtocolRecordsTest, CommandFramesAreOneCompactLineWithinTheLimit)
{
    const ServiceCommandFrame heartbeat{1, QStringLiteral("inst"), 2, QStringLiteral("c7"), {ServiceCommandHeartbeat{}}};
    const QByteArray line = *heartbeat.encoded();
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_EQ(nlohmann::json::parse(line.constData()),
              nlohmann::json::parse(R"({"v":1,"serviceInstanceId":"inst","generation":2,"id":"c7","message":{"type":"heartbeat"}})"));

    const ServiceCommandFrame path{1, QStringLiteral("inst"), 2, QStringLiteral("c8"),
                                   {ServiceCommandInspectCheckout{QStringLiteral("/a/b\nc")}}};
    // The path holds a real line feed, which must be written as a backslash and an n. Sent raw, it
    // would end the line early and the reader would see two broken frames.
    const QByteArray escaped = *path.encoded();
    EXPECT_EQ(escaped.count('\n'), 1);
    EXPECT_TRUE(escaped.contains(R"("/a/b\nc")")) << escaped.constData();

    // The frame's text around a path of n bytes, to land exactly on the limit.
    const auto frameOf = [](qsizetype pathBytes) {
        return ServiceCommandFrame{1, QStringLiteral("i"), 1, QStringLiteral("c1"),
                                   {ServiceCommandInspectCheckout{QString(pathBytes, QLatin1Char('p'))}}};
    };
    // Minus one for the line feed, which the limit leaves out. Each 'p' takes one byte and needs
    // no escape, so a path of limit - overhead characters fills the frame exactly, and the encoded
    // size is limit + 1 with the line feed.
    const qsizetype overhead = frameOf(0).encoded()->size() - 1;
    const auto atLimit = frameOf(ServiceCommandFrame::limit - overhead).encoded();
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->size(), ServiceCommandFrame::limit + 1);
    // One byte more gives an empty optional and no shortened frame, so callers have to check the
    // result before using it.
    EXPECT_FALSE(frameOf(ServiceCommandFrame::limit - overhead + 1).encoded());
}

TEST(ServiceProtocolRecordsTest, ServiceFramesReadTheirEnvelope)
{
    const std::string message = R"("message":{"type":"ok","x":1})";
    struct Case {
        std::string line;
        std::optional<QString> replyTo;
    };
    // A missing replyTo and a null one both read as empty, which marks a frame that answers no
    // request. Unknown keys are ignored in the envelope and in the message alike.
    const Case cases[] = {
        {R"({"v":1,"serviceInstanceId":"i","generation":3,"id":"s1",)" + message + "}", std::nullopt},
        {R"({"v":1,"serviceInstanceId":"i","generation":3,"id":"s1","replyTo":null,"extra":[],)" + message + "}", std::nullopt},
        {R"({"v":1,"serviceInstanceId":"i","generation":3,"id":"s1","replyTo":"c4",)" + message + "}", QStringLiteral("c4")},
    };
    for (const Case& c : cases) {
        const ServiceFrame frame = ServiceFrame::decoded(QByteArray::fromStdString(c.line));
        EXPECT_EQ(frame.replyTo, c.replyTo) << c.line;
        EXPECT_EQ(frame.generation, 3);
        EXPECT_TRUE(std::holds_alternative<ServiceMessageOk>(frame.message.value));
    }
    // The envelope is in order here; an unknown message type alone is enough to refuse the frame.
    // The connection test meets the same situation with its "mystery" event, and there it closes
    // the connection.
    EXPECT_THROW(ServiceFrame::decoded(R"({"v":1,"serviceInstanceId":"i","generation":3,"id":"s1","message":{"type":"nope"}})"),
                 DecodingError);
}

} // namespace
} // namespace keldra
