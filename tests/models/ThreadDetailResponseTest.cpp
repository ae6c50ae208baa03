/*
 * Checks how a thread detail reply is decoded: the id is mandatory, while other members fall back
 * to a default or become absent and mostly leave a report line. The decodeDetail helper merges the
 * members of a case into a reply that is otherwise quiet, so the captured lines belong to that
 * case. Captures are opened before decoding and compared in order, which makes the decoder's field
 * order part of the expectation. The last test fetches a reply through the client from a test
 * backend and requires that it decodes without a single report.
 */
#include "RecordDecoding.h"

#include "api/models/ThreadDetailResponse.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// A reply with every list present (so that only the members under test report) and `members` merged in.
ThreadDetailResponse decodeDetail(const char* members)
{
    json::Json reply = json::parse(R"({"id":"th1","nodes":[],"actions":[],"recommendedActions":[],"timeline":[],
        "workUpdates":[],"incomingMessages":[],"userUpdates":[]})");
    // Merging works on top-level keys and replaces their values, so a case can override one of the
    // empty lists, for example with `"userUpdates":null`.
    reply.update(json::parse(QByteArray(members)));
    return json::JsonCoder<ThreadDetailResponse>::decode(reply);
}

// The expected value is a default-constructed reply with just the id set, which ties the decoder's
// fallbacks to the defaults of the type. Scalars fall back silently; each of the seven missing
// lists leaves a line.
TEST(ThreadDetailResponseTest, AReplyWithOnlyAnIdTakesEveryDefault)
{
    OutputCapture output;
    const auto reply = decodeRecord<ThreadDetailResponse>(R"({"id":"th1"})");
    ThreadDetailResponse expected;
    expected.id = "th1";
    EXPECT_EQ(reply, expected);
    EXPECT_EQ(reply.ttsStatus, "none");
    EXPECT_EQ(reply.userStatus, ThreadUserStatus::unset);
    EXPECT_EQ(reply.listSection, ThreadListSection::other);
    EXPECT_FALSE(reply.updatesOffered);
    QStringList lists;
    // The keys stand in the order in which the decoder reports them, because the two lists are
    // compared element by element.
    for (const char* key : {"nodes", "actions", "recommendedActions", "timeline", "workUpdates", "incomingMessages", "userUpdates"})
        lists << QStringLiteral("[SafeDecode] ThreadDetailResponse — Field \"%1\" is not an array, returning []").arg(key);
    EXPECT_EQ(safeDecodeReports(output), lists);
}

// The number 42 is not converted to text. The seven lists are missing here too, yet one line is
// expected: the failed id ends the decode before the lists are looked at.
TEST(ThreadDetailResponseTest, IdIsTheOnlyRequiredMember)
{
    OutputCapture output;
    EXPECT_FALSE(tryDecodeRecord<ThreadDetailResponse>(R"({"id":42,"subject":"S"})"));
    const QStringList lines = safeDecodeReports(output);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] ThreadDetailResponse — REQUIRED field \"id\" failed to decode as String: "));
}

// Both members are matched by exact spelling and fall back to unset and other. Text that is not
// recognised and null are silent.
TEST(ThreadDetailResponseTest, UserStatusAndListSection)
{
    struct Case {
        const char* members;
        ThreadUserStatus userStatus;
        ThreadListSection listSection;
        int reports;
    };
    const Case cases[] = {
        {R"({"userStatus":"resolved","listSection":"resolved"})", ThreadUserStatus::resolved, ThreadListSection::resolved, 0},
        {R"({"userStatus":"reported","listSection":"action"})", ThreadUserStatus::reported, ThreadListSection::action, 0},
        {R"({"userStatus":"RESOLVED","listSection":"Action"})", ThreadUserStatus::unset, ThreadListSection::other, 0},
        {R"({"userStatus":null,"listSection":null})", ThreadUserStatus::unset, ThreadListSection::other, 0},
        {R"({"userStatus":3,"listSection":3})", ThreadUserStatus::unset, ThreadListSection::other, 1},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        const auto reply = decodeDetail(c.members);
        EXPECT_EQ(reply.userStatus, c.userStatus) << c.members;
        EXPECT_EQ(reply.listSection, c.listSection) << c.members;
        const QStringList lines = safeDecodeReports(output);
        // Must stop the test on a mismatch, since the next check reads the first line.
        ASSERT_EQ(lines.size(), c.reports) << c.members;
        if (c.reports) {
            EXPECT_TRUE(lines[0].startsWith("[SafeDecode] ThreadDetailResponse — Field \"userStatus\" failed to decode as String: "));
        }
    }
}

// The flag records that the key was sent, not that it held a usable list, so a null still counts
// as an offer although the list itself ends up empty and is reported.
TEST(ThreadDetailResponseTest, UpdatesAreOfferedWhenTheKeyIsSentWhateverItHolds)
{
    OutputCapture output;
    EXPECT_TRUE(decodeDetail(R"({"userUpdates":[]})").updatesOffered);
    // The capture is shared with the next decode, whose reports are compared as a complete list,
    // so this first one has to leave nothing behind.
    EXPECT_TRUE(safeDecodeReports(output).isEmpty());

    const auto nullUpdates = decodeDetail(R"({"userUpdates":null})");
    EXPECT_TRUE(nullUpdates.updatesOffered);
    EXPECT_TRUE(nullUpdates.userUpdates.empty());
    EXPECT_EQ(safeDecodeReports(output),
              QStringList{"[SafeDecode] ThreadDetailResponse — Field \"userUpdates\" is not an array, returning []"});

    // Built by hand because decodeDetail puts a userUpdates list into its replies, which would set
    // the flag.
    json::Json withoutKey = json::parse(R"({"id":"th1"})");
    EXPECT_FALSE(json::JsonCoder<ThreadDetailResponse>::decode(withoutKey).updatesOffered);
}

// One bad node is dropped and its neighbours stay, while a nested record that fails becomes absent
// as a whole; neither harms the rest, as the kept subject shows.
TEST(ThreadDetailResponseTest, BadElementsAndNestedRecordsDegrade)
{
    OutputCapture output;
    // Each nested record is broken in its own way: an empty headline, text in place of an object,
    // the unknown kind "meeting", a signal without targetRef, and a meeting without a start.
    const auto reply = decodeDetail(R"({
        "nodes":[{"id":"n1"},{"id":7},{"id":"n3"}],
        "currentStatus":{"state":"waiting","headline":"","explanation":"E"},
        "work":"lots",
        "latestItem":{"kind":"meeting","ref":"r1"},
        "signal":{"itemRef":"r1","targetKind":"action"},
        "nextMeeting":{"seriesId":"s","eventId":"e","providerId":"p","calendarId":"c","title":"T"},
        "subject":"Kept"})");
    ASSERT_EQ(reply.nodes.size(), 2u);
    EXPECT_EQ(reply.nodes[0].id, "n1");
    EXPECT_EQ(reply.nodes[1].id, "n3");
    EXPECT_FALSE(reply.currentStatus || reply.work || reply.latestItem || reply.signal || reply.nextMeeting);
    EXPECT_EQ(reply.subject, "Kept");

    const QStringList lines = safeDecodeReports(output);
    const QString nodeId = "[SafeDecode] APIThreadNode — REQUIRED field \"id\" failed to decode as String: ";
    // The expected beginnings of the eight lines: three for the bad node and one for each of the
    // five nested records.
    const QStringList starts{
        nodeId, nodeId, // the one-pass attempt, then the walk
        "[SafeDecode] ThreadDetailResponse — Array[1] in \"nodes\" failed to decode as APIThreadNode, skipping",
        "[SafeDecode] ThreadDetailResponse — Field \"currentStatus\" failed to decode as APIThreadStatus: ",
        "[SafeDecode] ThreadDetailResponse — Field \"work\" failed to decode as APIThreadWork: ",
        "[SafeDecode] ThreadDetailResponse — Field \"latestItem\" failed to decode as APILatestItem: ",
        "[SafeDecode] ThreadDetailResponse — Field \"signal\" failed to decode as APISuccessSignal: ",
        "[SafeDecode] ThreadDetailResponse — Field \"nextMeeting\" failed to decode as ThreadNextMeeting: ",
    };
    // The loop indexes both lists with the same counter, so their sizes must agree before it runs.
    ASSERT_EQ(lines.size(), starts.size()) << qPrintable(lines.join('\n'));
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(starts[i])) << qPrintable(lines[i]);
    // Index 3 is the currentStatus line, after the three about nodes. An explanation was given, so
    // the empty headline alone is enough to reject the status.
    EXPECT_TRUE(lines[3].endsWith("status has no headline or explanation")) << qPrintable(lines[3]);
}

// Follows three user updates: the first is complete, the second is repaired field by field, and
// the third has no noteId and is dropped.
TEST(ThreadDetailResponseTest, UserUpdatesSignalsAndMeetings)
{
    OutputCapture output;
    const auto reply = decodeDetail(R"({
        "userUpdates":[{"noteId":"note1","title":"Called Dana","preview":"She agreed","occurredAt":"2025-01-03 12:00:00"},
                       {"noteId":"note2","title":4,"occurredAt":"someday"},{"title":"No id"}],
        "latestItem":{"kind":"timeline-event","ref":"ev1"},
        "signal":{"itemRef":"ev1","direction":"up","targetKind":"update","targetRef":"note1","detail":"Good call"},
        "nextMeeting":{"seriesId":"s","eventId":"e","providerId":"p","calendarId":"c","title":"Review",
                       "start":"2025-01-09 15:00:00","url":"https://calendar.example.com/e"}})");
    // A time without a zone is read as UTC. In the second entry the title 4 becomes "Untitled
    // note", the missing preview becomes empty, and "someday" leaves no date.
    const std::vector<APIThreadUserUpdate> updates{
        {"note1", "Called Dana", "She agreed", json::decodeDate("2025-01-03T12:00:00Z")},
        {"note2", "Untitled note", "", std::nullopt},
    };
    EXPECT_EQ(reply.userUpdates, updates);
    EXPECT_EQ(reply.latestItem, (APILatestItem{SuccessSignalTargetKind::timelineEvent, "ev1"}));
    EXPECT_EQ(reply.signal, (APISuccessSignal{"ev1", SuccessSignalDirection::up, SuccessSignalTargetKind::update, "note1",
                                              "Good call"}));
    // The start of a meeting stays the text that was sent, unlike occurredAt above, which is
    // parsed into a time.
    EXPECT_EQ(reply.nextMeeting,
              (ThreadNextMeeting{"s", "e", "p", "c", "Review", "2025-01-09 15:00:00", std::nullopt, "https://calendar.example.com/e"}));

    const QStringList lines = safeDecodeReports(output);
    // The first attempt at the list reports the bad title and then stops at the missing noteId,
    // the walk repeats both lines, and the skip adds the fifth. The unreadable "someday" is not
    // reported.
    ASSERT_EQ(lines.size(), 5) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines[0].startsWith("[SafeDecode] APIThreadUserUpdate — Field \"title\" failed to decode as String: "));
    EXPECT_TRUE(lines[1].startsWith("[SafeDecode] APIThreadUserUpdate — REQUIRED field \"noteId\""));
    EXPECT_EQ(lines[2], lines[0]) << "the walk decodes the elements again";
    EXPECT_EQ(lines[3], lines[1]);
    EXPECT_EQ(lines[4], "[SafeDecode] ThreadDetailResponse — Array[2] in \"userUpdates\" failed to decode as APIThreadUserUpdate, skipping");

    // A direction that is not known rejects the whole signal, and so does "Action" with a capital,
    // since target kinds are matched by exact spelling.
    for (const char* signal : {R"({"signal":{"itemRef":"a","direction":"sideways","targetKind":"action","targetRef":"t"}})",
                               R"({"signal":{"itemRef":"a","direction":null,"targetKind":"Action","targetRef":"t"}})"})
        EXPECT_FALSE(decodeDetail(signal).signal) << signal;
    // A null direction is acceptable by itself: the signal is kept and just its direction is
    // absent.
    EXPECT_FALSE(decodeDetail(R"({"signal":{"itemRef":"a","direction":null,"targetKind":"draft","targetRef":"t"}})").signal->direction);
}

// Keeps the backend's sample thread and the decoder in step: a field changed on one side shows up
// as a wrong value or a report line.
TEST(ThreadDetailResponseTest, TheStandInBackendServesADetailThatDecodesWithoutRepairs)
{
    TestBackend backend;
    OutputCapture output;
    const auto reply = runTask(backend.client().get<ThreadDetailResponse>(
        "/api/private/mobile/threads/" + APIClient::pathSegment("thr-demo-1")));
    EXPECT_EQ(reply.id, "thr-demo-1");
    EXPECT_EQ(reply.subject, "Quarterly planning");
    EXPECT_EQ(reply.createdAt, json::decodeDate("2025-01-02T03:04:05.678Z"));
    // The checks below read both nodes by index, hence the ASSERT.
    ASSERT_EQ(reply.nodes.size(), 2u);
    EXPECT_EQ(reply.nodes[0].metadata.kind(), APIThreadNodeMetadata::Kind::email);
    EXPECT_EQ(reply.nodes[1].metadata.transcript()->baseName(), "mem-demo-1");
    ASSERT_TRUE(reply.currentStatus);
    EXPECT_EQ(reply.currentStatus->state.kind(), APIThreadStatus::State::Kind::waiting);
    EXPECT_TRUE(reply.currentStatus->asOf);
    EXPECT_EQ(reply.actions.size(), 1u);
    // Access through at() throws on an empty list, so a missing entry ends the test instead of
    // reading past the end.
    EXPECT_EQ(reply.recommendedActions.at(0).appliedPatterns.size(), 1u);
    EXPECT_EQ(reply.timeline.size(), 2u);
    EXPECT_EQ(reply.workUpdates.at(0).viaTitle(), "Your update via the Keldra CLI");
    EXPECT_EQ(reply.work->linked.at(0).progressLabel(), "2 of 5 tasks");
    EXPECT_EQ(reply.incomingMessages.at(0).senderLabel(), "Dana Reyes");
    EXPECT_EQ(reply.listSection, ThreadListSection::action);
    EXPECT_TRUE(reply.updatesOffered);
    EXPECT_TRUE(reply.latestItem);
    // Checked after the other members, so a repair anywhere in the reply is caught even if no
    // check above looks at that member; the lines are printed on failure.
    EXPECT_TRUE(safeDecodeReports(output).isEmpty()) << qPrintable(safeDecodeReports(output).join('\n'));

    const auto unknown = apiErrorKind(
        [&] { runTask(backend.client().get<ThreadDetailResponse>("/api/private/mobile/threads/thr-unknown")); });
    EXPECT_EQ(unknown, APIError::Kind::serverError) << "an unknown Thread is a 404";
}

} // namespace
