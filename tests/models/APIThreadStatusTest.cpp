/*
 * Checks the decoding of a thread status: its state, trimmed texts, next step, evidence and time.
 * Three outcomes are told apart: a required member that is missing or mistyped fails the status
 * with a report, a wrong type in an optional member is reported and falls back, and a well-typed
 * value with unusable content is dropped without a report. Many cases start from statusWith, which
 * builds a valid status around one varied member, and go through decodeStatus.
 */
#include "RecordDecoding.h"

#include "api/models/APIThreadStatus.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

using State = APIThreadStatus::State;
using Actor = APIThreadStatus::Actor;

// A valid status with `member`, a JSON fragment, added; an empty evidence list unless it is the member.
QByteArray statusWith(const char* member)
{
    // The text ends in a comma here and after the evidence below, so the member must be given
    // without a leading comma and must not be empty.
    QByteArray text(R"({"state":"waiting","headline":"Waiting on Dana","explanation":"No reply yet",)");
    // The default list is left out when the caller supplies evidence, because an object with the
    // same key twice has no dependable meaning in JSON.
    if (!QByteArray(member).startsWith("\"evidence\""))
        text += R"("evidence":[],)";
    return text + member + "}";
}

APIThreadStatus decodeStatus(const QByteArray& text)
{
    return json::JsonCoder<APIThreadStatus>::decode(json::parse(text));
}

TEST(APIThreadStatusTest, DecodesAFullStatus)
{
    OutputCapture output;
    // The input mixes the forms tolerated without a report: padded texts, a time with spaces
    // around it and between date and clock, an unknown key, and an evidence entry with only a
    // unitId, whose other members become empty.
    const auto status = decodeRecord<APIThreadStatus>(R"({
        "state":"ready_for_user","headline":"  Reply to Dana \n","explanation":"\tShe asked for Thursday. ",
        "likelyNextStep":{"text":" Confirm the time ","actor":"user"},
        "evidence":[{"unitId":"u1","sourceId":"s1","nodeIds":["n1","n2"]},{"unitId":"u2"}],
        "asOf":" 2025-01-03 10:30:00.000 ","dismissed":true,"unknownKey":[1]})");
    EXPECT_EQ(status.state.kind(), State::Kind::readyForUser);
    EXPECT_EQ(status.headline, "Reply to Dana");
    EXPECT_EQ(status.explanation, "She asked for Thursday.");
    EXPECT_EQ(status.likelyNextStep, (APIThreadStatus::NextStep{"Confirm the time", Actor::user}));
    const std::vector<APIThreadStatus::EvidenceRef> evidence{{"u1", "s1", {"n1", "n2"}}, {"u2", "", {}}};
    EXPECT_EQ(status.evidence, evidence);
    EXPECT_EQ(status.asOf, json::decodeDate("2025-01-03T10:30:00.000Z"));
    EXPECT_TRUE(status.dismissed);
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());
}

TEST(APIThreadStatusTest, StatesMatchExactlyAndKeepUnlistedStrings)
{
    // Matching is case-sensitive, so "Ready_For_User" is unknown. An unlisted or empty state does
    // not fail the status, and its string stays available through rawValue.
    const std::pair<const char*, State::Kind> cases[] = {
        {"ready_for_user", State::Kind::readyForUser}, {"waiting", State::Kind::waiting},
        {"unfolding", State::Kind::unfolding},         {"resolved", State::Kind::resolved},
        {"unclear", State::Kind::unclear},             {"Ready_For_User", State::Kind::unknown},
        {"snoozed", State::Kind::unknown},             {"", State::Kind::unknown},
    };
    for (const auto& [raw, kind] : cases) {
        const auto status = decodeStatus(QByteArray(R"({"state":")") + raw + R"(","headline":"h","explanation":"e"})");
        EXPECT_EQ(status.state.kind(), kind) << raw;
        EXPECT_EQ(status.state.rawValue(), raw);
    }
}

TEST(APIThreadStatusTest, RequiredTextsFailTheStatus)
{
    struct Case {
        const char* text;
        const char* report; // the one report expected, or nullptr
    };
    // The rows with a report have a required member that is missing, null or of the wrong type. In
    // the next two the members are strings but blank after trimming, which fails without a report.
    // The last is valid JSON but not an object.
    const Case cases[] = {
        {R"({"headline":"h","explanation":"e"})", "[SafeDecode] APIThreadStatus — REQUIRED field \"state\""},
        {R"({"state":"waiting","headline":7,"explanation":"e"})",
         "[SafeDecode] APIThreadStatus — REQUIRED field \"headline\""},
        {R"({"state":"waiting","headline":"h","explanation":null})",
         "[SafeDecode] APIThreadStatus — REQUIRED field \"explanation\""},
        {R"({"state":"waiting","headline":"  \n","explanation":"e"})", nullptr},
        {R"({"state":"waiting","headline":"h","explanation":""})", nullptr},
        {R"("waiting")", nullptr},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        // The exception is caught here, instead of using tryDecodeRecord, because its description
        // is needed. If nothing is thrown, ADD_FAILURE marks the test as failed and the loop goes
        // on.
        try {
            decodeRecord<APIThreadStatus>(c.text);
            ADD_FAILURE() << c.text;
        } catch (const DecodingError& error) {
            // The description is compared just for the blank-text rows; the first-character test
            // leaves out the bare string, which fails for a different reason.
            if (!c.report && QByteArray(c.text).startsWith('{')) {
                EXPECT_EQ(error.debugDescription(), "status has no headline or explanation") << c.text;
            }
        }
        const QStringList lines = safeDecodeReports(output);
        if (c.report) {
            ASSERT_EQ(lines.size(), 1) << c.text;
            EXPECT_TRUE(lines[0].startsWith(c.report)) << qPrintable(lines[0]);
        } else {
            EXPECT_TRUE(lines.isEmpty()) << c.text;
        }
    }
}

TEST(APIThreadStatusTest, NextStepNeedsTextAndAKnownActor)
{
    struct Case {
        const char* member;
        std::optional<APIThreadStatus::NextStep> step;
        int reports;
    };
    // A step whose members are strings but unusable is dropped silently: an unlisted actor, a
    // missing actor or a blank text. "External_Event" does not turn into Actor::other, which needs
    // the literal "other". A wrong type, in the text or in the whole step, costs one report.
    const Case cases[] = {
        {R"("likelyNextStep":{"text":" Dana replies ","actor":"external_event"})",
         APIThreadStatus::NextStep{"Dana replies", Actor::externalEvent}, 0},
        {R"("likelyNextStep":{"text":"Dana replies","actor":"other"})", APIThreadStatus::NextStep{"Dana replies", Actor::other}, 0},
        {R"("likelyNextStep":{"text":"Dana replies","actor":"External_Event"})", std::nullopt, 0},
        {R"("likelyNextStep":{"text":"Dana replies"})", std::nullopt, 0},
        {R"("likelyNextStep":{"text":"   ","actor":"user"})", std::nullopt, 0},
        {R"("likelyNextStep":null)", std::nullopt, 0},
        {R"("likelyNextStep":{"text":5,"actor":"user"})", std::nullopt, 1},
        {R"("likelyNextStep":"Dana replies")", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        EXPECT_EQ(decodeStatus(statusWith(c.member)).likelyNextStep, c.step) << c.member;
        const QStringList lines = safeDecodeReports(output);
        // Stopping on a wrong count also protects the access to the first line below.
        ASSERT_EQ(lines.size(), c.reports) << c.member;
        if (c.reports) {
            EXPECT_TRUE(lines[0].startsWith(
                "[SafeDecode] APIThreadStatus — Field \"likelyNextStep\" failed to decode as RawNextStep: "));
        }
    }
}

TEST(APIThreadStatusTest, EvidenceKeepsOnlyReferencesWithAUnitId)
{
    OutputCapture output;
    // Entries 0 and 2 are well formed but have no usable unitId, so they vanish silently. Entry 3
    // has a string for nodeIds and entry 4 is a number, so both are reported, numbered by their
    // place in the input array. Only u2 is left.
    const auto status = decodeStatus(statusWith(
        R"("evidence":[{"unitId":""},{"unitId":"u2","nodeIds":["n1"]},{"sourceId":"s3"},{"unitId":"u4","nodeIds":"n"},17])"));
    const std::vector<APIThreadStatus::EvidenceRef> evidence{{"u2", "", {"n1"}}};
    EXPECT_EQ(status.evidence, evidence);
    EXPECT_EQ(safeDecodeReports(output),
              (QStringList{"[SafeDecode] APIThreadStatus — Array[3] in \"evidence\" failed to decode as RawEvidence, skipping",
                           "[SafeDecode] APIThreadStatus — Array[4] in \"evidence\" failed to decode as RawEvidence, skipping"}));

    // The two lines from the first decode must go, since the comparison below is with the complete
    // list of reports.
    output.clear();
    EXPECT_TRUE(decodeStatus(statusWith(R"("evidence":"u1")")).evidence.empty());
    EXPECT_EQ(safeDecodeReports(output),
              QStringList{"[SafeDecode] APIThreadStatus — Field \"evidence\" is not an array, returning []"});
}

TEST(APIThreadStatusTest, AsOfAndDismissedFallBack)
{
    struct Case {
        const char* member;
        std::optional<Timestamp> asOf;
        bool dismissed;
        const char* report; // start of the one report expected, or nullptr
    };
    // A date alone means midnight UTC, and an offset is converted: 10:30 at +02:00 is 08:30 UTC.
    // February 30 is refused, not rolled into March. Unreadable text gives no time and no report,
    // because it did decode as a string, whereas a number is reported. For dismissed, neither
    // "yes" nor 1 passes as a boolean.
    const Case cases[] = {
        {R"("asOf":"2025-03-14")", json::decodeDate("2025-03-14T00:00:00Z"), false, nullptr},
        {R"("asOf":"2025-01-03T10:30:00+02:00")", json::decodeDate("2025-01-03T08:30:00Z"), false, nullptr},
        {R"("asOf":"2025-02-30")", std::nullopt, false, nullptr},
        {R"("asOf":"yesterday")", std::nullopt, false, nullptr},
        {R"("asOf":1736000000)", std::nullopt, false, "[SafeDecode] APIThreadStatus — Field \"asOf\" failed to decode as String: "},
        {R"("dismissed":"yes")", std::nullopt, false, "[SafeDecode] APIThreadStatus — Field \"dismissed\" failed to decode as Bool: "},
        {R"("dismissed":1)", std::nullopt, false, "[SafeDecode] APIThreadStatus — Field \"dismissed\" failed to decode as Bool: "},
        {R"("dismissed":false)", std::nullopt, false, nullptr},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        const auto status = decodeStatus(statusWith(c.member));
        EXPECT_EQ(status.asOf, c.asOf) << c.member;
        EXPECT_EQ(status.dismissed, c.dismissed) << c.member;
        const QStringList lines = safeDecodeReports(output);
        ASSERT_EQ(lines.size(), c.report ? 1 : 0) << c.member;
        if (c.report) {
            EXPECT_TRUE(lines[0].startsWith(c.report)) << qPrintable(lines[0]);
        }
    }
}

} // namespace
