/*
 * Sends audio chunks and calendar queries through the endpoint classes to a test backend, then
 * checks both the decoded replies and the requests the backend logged. Chunks are tied together by
 * the memory id in their headers, and a later commit for that id turns them into one Transcript
 * row in the shape log. The calendar test first reads the backend's own events, then queues
 * replies by hand to pin down which fields may be missing.
 */
#include "api/APIError.h"
#include "api/catalog/CalendarEndpoints.h"
#include "api/catalog/TranscriptionEndpoints.h"
#include "core/JsonCoder.h"
#include "devserver/ShapeLog.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <chrono>

using namespace keldra;
using namespace keldra::test;
using namespace std::chrono_literals;

namespace {

constexpr char transcribePath[] = "/api/private/transcribe";

// A tenth of a second of a loud square wave, 16-bit mono 16 kHz.
QByteArray speechWAV()
{
    // Appends the low bytes of value, least significant first, whatever the host's byte order:
    // 16000 is 0x3E80, so a size of 4 gives 80 3E 00 00.
    const auto le = [](QByteArray& bytes, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char((value >> (8 * i)) & 0xff);
    };
    const quint32 samples = 1600;
    QByteArray wav("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 44 header bytes plus 3200 of sound
    // make 3244, so 3236 is written.
    le(wav, 36 + samples * 2, 4);
    wav += "WAVEfmt ";
    // The fields must keep this order and these widths. The byte rate follows from the others:
    // 16000 samples of 2 bytes on one channel make 32000. Only the first entry spells out
    // std::pair, which fixes the element type for the bare braces after it.
    for (const auto& [value, size] : {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {16000u, 4}, {32000u, 4}, {2u, 2}, {16u, 2}})
        le(wav, value, size);
    wav += "data";
    le(wav, samples * 2, 4);
    // The sign flips every 20 samples, so a full wave takes 40, or 400 Hz at this rate. The cast
    // to quint16 keeps the two's complement bits: -8000 becomes 0xE0C0, stored as C0 E0.
    for (quint32 i = 0; i < samples; ++i)
        le(wav, (i / 20) % 2 ? 8000u : quint32(quint16(-8000)), 2);
    return wav;
}

std::map<QString, QString> chunkHeaders(int index)
{
    // Spans meet end to end: index 0 covers 0.0 to 10.0 and index 1 covers 10.0 to 20.0. These
    // times come from the index, not from the length of the sound.
    return {{QStringLiteral("X-Chunk-Id"), QStringLiteral("chunk-%1").arg(index)},
        {QStringLiteral("X-Session-Id"), QStringLiteral("session-1")}, {QStringLiteral("X-Memory-Id"), QStringLiteral("mem-live")},
        {QStringLiteral("X-Chunk-Start"), QStringLiteral("%1.0").arg(index * 10)},
        {QStringLiteral("X-Chunk-End"), QStringLiteral("%1.0").arg(index * 10 + 10)},
        {QStringLiteral("X-Sample-Rate"), QStringLiteral("16000")}, {QStringLiteral("X-Audio-Channels"), QStringLiteral("1")}};
}

class TranscriptionEndpointsTest : public ::testing::Test {
protected:
    // Must stay above endpoints, which is built from its client; members are initialised in order
    // of declaration.
    TestBackend backend;
    const TranscriptionEndpoints endpoints{backend.client()};
};

TEST_F(TranscriptionEndpointsTest, ChunksGoAsTheyAreAndTheCommitBringsTheRowBack)
{
    // Chunks count from 0, so this sets the text of the second upload and the first gets the
    // default.
    backend.server().scriptChunkTranscript(1, "Second thoughts.");
    EXPECT_EQ(runTask(endpoints.transcribe(speechWAV(), chunkHeaders(0))).transcript,
        devserver::TranscriptScript::defaultText);
    EXPECT_EQ(runTask(endpoints.transcribe(speechWAV(), chunkHeaders(1))).transcript, "Second thoughts.");
    const auto chunks = backend.server().transcribedChunks("mem-live");
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[1].audio, speechWAV().toStdString());
    EXPECT_EQ(chunks[1].header("Content-Type"), "audio/wav");
    EXPECT_EQ(chunks[1].header("X-Chunk-Start"), "10.0");
    // chunkHeaders does not set this header; the client adds it to the caller's own.
    EXPECT_EQ(chunks[1].header("X-CLIENT-ID"), "keldra.mac");

    // No action is set here, yet the body checked below holds "action":"commit": the endpoint
    // fills it in. That comparison is on the exact text, so key order matters too.
    TranscriptCommitRequest commit;
    commit.memoryId = QStringLiteral("mem-live");
    commit.captureType = QStringLiteral("meeting-notes");
    const auto reply = runTask(endpoints.commitTranscript(commit));
    EXPECT_EQ(reply.success, true);
    EXPECT_EQ(reply.committedCount, 2);
    EXPECT_EQ(backend.server().requests("POST", "/api/private/transcribe-manage").at(0).body,
        R"({"memoryId":"mem-live","action":"commit","captureType":"meeting-notes"})");
    const auto rows = backend.server().shapeLog().read(
        devserver::ShapeLog::Query{"demo-user", "Transcript", std::pair{std::string("id"), std::string("mem-live")}, {}},
        -1, 10);
    // Two chunks end up in a single row, whose rawOutput includes the text of the second.
    ASSERT_EQ(rows.operations.size(), 1u);
    EXPECT_NE(rows.operations[0].value.at("rawOutput")->find("Second thoughts."), std::string::npos);
}

TEST_F(TranscriptionEndpointsTest, TheResendAfterA401CarriesTheSameSound)
{
    // The client must have a new token to fetch and the server must accept it, or the resend would
    // be refused as well.
    backend.tokens->refreshedTokens = {"token-refreshed"};
    backend.server().acceptToken("token-refreshed");
    backend.server().failNext("POST", transcribePath, scriptedReply(401, "{}"));
    EXPECT_EQ(runTask(endpoints.transcribe(speechWAV(), chunkHeaders(0))).transcript,
        devserver::TranscriptScript::defaultText);
    const auto sent = backend.server().requests("POST", transcribePath);
    // The refused request and its resend are both logged. Checking the two bodies shows that the
    // first send does not use up the audio.
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& request : sent) {
        EXPECT_EQ(request.body, speechWAV().toStdString());
        EXPECT_EQ(request.header("Content-Type"), "audio/wav");
        EXPECT_EQ(request.header("X-Chunk-Id"), "chunk-0");
    }
}

TEST_F(TranscriptionEndpointsTest, RefusedAudioIsAnAPIError)
{
    const auto failure = apiErrorKind([&] { runTask(endpoints.transcribe(QByteArray("not a sound"), chunkHeaders(0))); });
    EXPECT_EQ(failure, APIError::Kind::serverError);
    // No reply is queued here: the backend itself turns the bytes down, and the client does not
    // try again.
    EXPECT_EQ(backend.server().requests("POST", transcribePath).size(), 1u);
}

TEST_F(TranscriptionEndpointsTest, CalendarEventsOfTheWindowDecodeStrictly)
{
    // sys_days counts in UTC, so noon minus one hour must appear in the query as 11:00:00Z.
    const auto noon = std::chrono::sys_days{std::chrono::year{2025} / 3 / 3} + 12h;
    backend.server().setCalendarNow(noon);
    const CalendarEndpoints calendar{backend.client()};
    const auto events = runTask(calendar.calendarEvents(noon - 1h, noon + 1h));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, "ev-standup");
    EXPECT_EQ(events[0].invitees->at(1).isSelf, true);
    EXPECT_EQ(events[1].isAllDay, true);
    EXPECT_FALSE(events[1].end);
    const auto sent = backend.server().requests("GET", "/api/private/mobile/calendar/events");
    ASSERT_EQ(sent.size(), 1u);
    // Decoded in full before comparing, because the colons of the time may be percent-encoded in
    // the query.
    EXPECT_EQ(QUrlQuery(QString::fromStdString(sent[0].query)).queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded),
        "2025-03-03T11:00:00Z");

    struct Case {
        const char* name;
        const char* reply;
        std::optional<APIError::Kind> failure;
    };
    // An unknown key, an empty title and a missing end are accepted, and start may be any text. A
    // missing events or isAllDay, or a null title, fails the whole reply.
    const Case cases[] = {
        {"bare event", R"({"events":[{"id":"e","title":"","start":"s","isAllDay":false,"extra":1}]})", std::nullopt},
        {"no events", R"({"events":[]})", std::nullopt},
        {"events missing", R"({})", APIError::Kind::decodingError},
        {"isAllDay missing", R"({"events":[{"id":"e","title":"t","start":"s"}]})", APIError::Kind::decodingError},
        {"title null", R"({"events":[{"id":"e","title":null,"start":"s","isAllDay":true}]})", APIError::Kind::decodingError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each queued reply serves one request, so it is queued anew for every case.
        backend.server().failNext("GET", "/api/private/mobile/calendar/events", scriptedReply(200, c.reply));
        EXPECT_EQ(apiErrorKind([&] { runTask(calendar.calendarEvents(noon, noon + 1h)); }), c.failure);
    }

    // The JSON key is "self", although the field is called isSelf: the first invitee gets true,
    // while the second one's "isSelf" is ignored and leaves the field empty.
    backend.server().failNext("GET", "/api/private/mobile/calendar/events",
        scriptedReply(200, R"({"events":[{"id":"e","title":"t","start":"s","isAllDay":false,"invitees":[)"
                           R"({"name":"Ana","self":true},{"isSelf":true}]},{"id":"f","title":"t","start":"s","isAllDay":false,"invitees":[]}]})"));
    const auto invited = runTask(calendar.calendarEvents(noon, noon + 1h));
    EXPECT_EQ(invited[0].invitees->at(0).isSelf, true);
    EXPECT_EQ(invited[0].invitees->at(1).isSelf, std::nullopt);
    // An empty list stays a present, empty vector and does not turn into a missing one.
    EXPECT_EQ(invited[1].invitees, std::vector<CalendarWindowInvitee>{});
}

} // namespace
