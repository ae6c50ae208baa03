/*
 * Checks how a calendar link is read from a memory's meeting JSON, how suggestions and window
 * events become link targets, and how linking, unlinking and rejecting reach a test backend. The
 * first two tests work on plain values and compare whole structs. The fixture tests share one
 * backend and one linking object, and compare either the requests the server recorded or the link
 * it hands back through its shape log. Requests go through the same client in both, so a call must
 * have finished under runTask before its effect is examined.
 */
#include "api/APIError.h"
#include "api/catalog/MemoryEndpoints.h"
#include "api/models/CalendarWindowEvent.h"
#include "core/JsonCoder.h"
#include "devserver/ShapeLog.h"
#include "memories/MemoryCalendarLink.h"
#include "memories/MemoryCalendarLinking.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace keldra::test {
namespace {

// Fields are filled by position: provider, calendar, event id, one left empty, title, start.
// Without a title the result stands for a suggestion whose title is absent or has the wrong type.
MemoryCalendarSuggestion storedSuggestion(const char* eventId, std::optional<const char*> title = std::nullopt)
{
    return {QStringLiteral("google"), QStringLiteral("primary"), QString::fromLatin1(eventId), std::nullopt,
            title ? std::optional(QString::fromLatin1(*title)) : std::nullopt, QStringLiteral("2025-03-03T10:00:00Z")};
}

// The invitees are set even when the argument is left out, to an empty list and not to nullopt.
// The reader does the same for a stored event, so the expected values below match only with the
// list present.
MemoryCalendarEventInfo storedEvent(const char* source, std::vector<MemoryCalendarInvitee> invitees = {})
{
    MemoryCalendarEventInfo event;
    event.providerId = QStringLiteral("google");
    event.calendarId = QStringLiteral("primary");
    event.eventId = QStringLiteral("ev-1");
    event.source = QString::fromLatin1(source);
    event.invitees = std::move(invitees);
    return event;
}

MemoryCalendarLink readLink(const char* meeting)
{
    return memoryCalendarLink(std::optional(QString::fromUtf8(meeting)));
}

TEST(MemoryCalendarLinkTest, ReadsTheLinkOutOfTheMeetingJSON)
{
    const char* const ids = R"("providerId":"google","calendarId":"primary","eventId":"ev-1")";
    // Three entries that differ in what is wrong with them. s-1 is complete, s-2 has no start and
    // is dropped, and s-3 has a number as its title and is kept without one, which leaves two
    // suggestions.
    const QString suggestions = QStringLiteral(
        R"("suggestions":[{"providerId":"google","calendarId":"primary","eventId":"s-1","start":"2025-03-03T10:00:00Z","title":"One"},)"
        R"({"providerId":"google","calendarId":"primary","eventId":"s-2","title":"No start"},)"
        R"({"providerId":"google","calendarId":"primary","eventId":"s-3","start":"2025-03-03T10:00:00Z","title":7}])");
    // The second invitee's self is false because the JSON gives it as the string "yes", which is
    // not read as true.
    MemoryCalendarEventInfo full = storedEvent("auto", {{QStringLiteral("Ana"), std::nullopt, QStringLiteral("accepted"), true},
                                                   {std::nullopt, QStringLiteral("bo@x.io"), std::nullopt, false}});
    full.title = QStringLiteral("Sync");
    full.scheduledStart = QStringLiteral("2025-03-03T10:00:00Z");
    full.url = QStringLiteral("https://calendar.example.com/e/1");
    const std::vector<MemoryCalendarSuggestion> twoSuggestions{storedSuggestion("s-1", "One"), storedSuggestion("s-3")};

    struct Case {
        QString meeting;
        MemoryCalendarLink expected;
    };
    // The rows run from no link at all to damaged parts of one. A root or link of the wrong type
    // gives an empty link, and so does an event whose id is a number. A missing source reads as
    // "user", and a numeric scheduledEnd leaves just that field unset. Invitees and suggestions
    // treat bad entries differently: [{"name":"Ana"},3] yields no invitees, not even Ana, while a
    // bad suggestion is skipped and its neighbours stay.
    const Case cases[] = {
        {QStringLiteral("{}"), {}},
        {QStringLiteral("[]"), {}},
        {QStringLiteral("not json"), {}},
        {QStringLiteral(R"({"calendarLink":"ev-1"})"), {}},
        {QStringLiteral(R"({"calendarLink":{%1}})").arg(suggestions), {std::nullopt, twoSuggestions}},
        {QStringLiteral(R"({"calendarLink":{"event":{"providerId":"google","calendarId":"primary","eventId":1}}})"), {}},
        {QStringLiteral(R"({"calendarLink":{"event":{%1}}})").arg(QLatin1String(ids)), {storedEvent("user"), {}}},
        {QStringLiteral(R"({"calendarLink":{"event":{%1,"source":"auto","snapshot":{"title":"Sync",)"
                        R"("scheduledStart":"2025-03-03T10:00:00Z","scheduledEnd":5,"url":"https://calendar.example.com/e/1",)"
                        R"("invitees":[{"name":"Ana","rsvp":"accepted","self":true},{"email":"bo@x.io","self":"yes"}]}},%2}})")
             .arg(QLatin1String(ids), suggestions),
         {full, twoSuggestions}},
        {QStringLiteral(R"({"calendarLink":{"event":{%1,"snapshot":{"invitees":[{"name":"Ana"},3]}},"suggestions":[3]}})")
             .arg(QLatin1String(ids)),
         {storedEvent("user"), {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meeting.toStdString());
        EXPECT_EQ(memoryCalendarLink(std::optional(c.meeting)), c.expected);
    }
    EXPECT_EQ(memoryCalendarLink(std::optional<QString>()), MemoryCalendarLink{});
    // The cast selects the overload that takes parsed JSON, which must accept null just as the
    // text overload accepts an absent value.
    EXPECT_EQ(memoryCalendarLink(static_cast<const json::Json*>(nullptr)), MemoryCalendarLink{});
    // An empty snapshot still gives a list with no entries. The comparison fails if invitees is
    // nullopt.
    EXPECT_EQ(readLink(R"({"calendarLink":{"event":{"providerId":"google","calendarId":"primary","eventId":"ev-1","snapshot":{}}}})")
                  .event->invitees,
              std::vector<MemoryCalendarInvitee>{});
}

TEST(MemoryCalendarLinkTest, TargetsAndTheirJSON)
{
    const MemoryCalendarLinkTarget fromSuggestion = MemoryCalendarLinkTarget::make(storedSuggestion("s-1", "One"));
    ASSERT_TRUE(fromSuggestion.snapshot);
    // A suggestion carries a start but no end here, so the target repeats the start: 10:00 to
    // 10:00.
    EXPECT_EQ(fromSuggestion.snapshot->scheduledEnd, fromSuggestion.snapshot->scheduledStart);

    json::Json encoded;
    to_json(encoded, fromSuggestion);
    // The dump is compared as text, so key order counts: providerId stands before calendarId,
    // which is not alphabetical.
    EXPECT_EQ(encoded.dump(), R"({"providerId":"google","calendarId":"primary","eventId":"s-1","snapshot":)"
                              R"({"title":"One","scheduledStart":"2025-03-03T10:00:00Z","scheduledEnd":"2025-03-03T10:00:00Z"}})")
        << "a snapshot without url leaves the key out";
    // Encoding into the same object again also shows that to_json replaces the old value, as no
    // snapshot key is left over.
    to_json(encoded, MemoryCalendarLinkTarget{QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("e"),
                                              std::nullopt, std::nullopt});
    EXPECT_EQ(encoded.dump(), R"({"providerId":"p","calendarId":"c","eventId":"e"})");

    // An event built from a target takes the source "user" and has no invitees value, because a
    // target says nothing about them. That differs from the empty list of an event read from JSON.
    const MemoryCalendarEventInfo shown = MemoryCalendarEventInfo::make(fromSuggestion);
    EXPECT_EQ(shown.source, QStringLiteral("user"));
    EXPECT_EQ(shown.title, QStringLiteral("One"));
    EXPECT_EQ(shown.invitees, std::nullopt);
    EXPECT_EQ(MemoryCalendarEventInfo::make(MemoryCalendarLinkTarget{QStringLiteral("p"), QStringLiteral("c"),
                                                                     QStringLiteral("e"), std::nullopt, std::nullopt})
                  .title,
              std::nullopt);
}

// The link model against the stand-in: the calendar window, link, unlink, reject and a refused call.
class MemoryCalendarLinkingTest : public ::testing::Test {
protected:
    // Saving notes gives the backend an m-link memory to work on, as link calls for an unknown id
    // throw. The recorded requests are then cleared so that each test counts its own.
    void SetUp() override
    {
        runTask(MemoryEndpoints(backend.client()).setMemoryNotes(memoryId, QStringLiteral("made")));
        backend.server().clearRequests();
    }

    // Covers the calendar-link path of m-link alone. Requests for other memories do not show up
    // here.
    std::vector<devserver::RecordedRequest> requests(const char* method)
    {
        return backend.server().requests(method, "/api/private/mobile/memories/m-link/calendar-link");
    }

    TestBackend backend;
    const QString memoryId = QStringLiteral("m-link");
    // The initialiser uses backend, so backend must stay declared above it.
    std::shared_ptr<MemoryCalendarLinking> linking = MemoryCalendarLinking::through(backend.sharedClient());
};

TEST_F(MemoryCalendarLinkingTest, LinksUnlinksAndRejectsOnTheBackend)
{
    // One instant serves both the server's calendar and the window asked for, so the 24 hours on
    // either side are centred on the server's own now.
    const auto now = std::chrono::system_clock::now();
    backend.server().setCalendarNow(now);
    const Timestamp at = std::chrono::time_point_cast<std::chrono::microseconds>(now);
    const std::vector<CalendarWindowEvent> events =
        runTask(linking->calendarEvents(at - std::chrono::hours(24), at + std::chrono::hours(24)));
    // Making a target from a window event can fail, unlike making one from a suggestion, so the
    // search tests the same call whose result is dereferenced below.
    const auto linkable = std::find_if(events.begin(), events.end(), [](const CalendarWindowEvent& event) {
        return !event.isAllDay && MemoryCalendarLinkTarget::make(event).has_value();
    });
    ASSERT_NE(linkable, events.end());
    const MemoryCalendarLinkTarget target = *MemoryCalendarLinkTarget::make(*linkable);

    runTask(linking->linkCalendarEvent(memoryId, target));
    ASSERT_EQ(requests("PUT").size(), 1u);
    json::Json sent;
    to_json(sent, target);
    // Both sides are parsed so that key order does not matter. Equality with the encoded target
    // also rules out extra keys.
    EXPECT_EQ(nlohmann::json::parse(requests("PUT")[0].body), nlohmann::json::parse(sent.dump())) << "no source";

    runTask(linking->unlinkCalendarEvent(memoryId));
    ASSERT_EQ(requests("DELETE").size(), 1u);
    // Unlinking and rejecting share the method and path, and only the query tells them apart, so
    // an unlink must send none.
    EXPECT_EQ(requests("DELETE")[0].query, "");

    runTask(MemoryEndpoints(backend.client()).rejectCalendarEvent(memoryId, QStringLiteral("a b/c.d-1")));
    ASSERT_EQ(requests("DELETE").size(), 2u);
    // Unreserved characters travel as QUrl normalises them.
    EXPECT_EQ(requests("DELETE")[1].query, "reject=a%20b%2Fc.d-1");
    // The server gets the id back decoded: the space and slash that travelled as %20 and %2F are
    // restored.
    EXPECT_EQ(backend.server().rejectedCalendarEvents("m-link"), std::vector<std::string>{"a b/c.d-1"});
}

// What the user's change sends comes back as the memory's meeting JSON over the shape log, read by
// the same reader the memory detail uses.
TEST_F(MemoryCalendarLinkingTest, TheChangedLinkComesBackInTheMeetingJSON)
{
    backend.server().setCalendarNow(std::chrono::system_clock::now());
    backend.server().seedDemoShapes();
    const QString linkedMemory = QStringLiteral("mem-linked");
    // Reads the row afresh on each call, so it shows the effect of the latest change. A null
    // meeting column becomes an absent text and then an empty link. EXPECT is used because ASSERT
    // cannot return from a lambda that yields a value.
    const auto current = [&] {
        const auto rows = backend.server().shapeLog().read(
            devserver::ShapeLog::Query{"demo-user", "Transcript", std::pair{std::string("id"), std::string("mem-linked")}, {}},
            -1, 1);
        EXPECT_EQ(rows.operations.size(), 1u);
        const std::optional<std::string> meeting = rows.operations.at(0).value.at("meeting");
        return memoryCalendarLink(meeting ? std::optional(QString::fromStdString(*meeting)) : std::nullopt);
    };

    const MemoryCalendarLink seeded = current();
    ASSERT_TRUE(seeded.event);
    EXPECT_EQ(seeded.event->source, QStringLiteral("auto"));
    ASSERT_EQ(seeded.suggestions.size(), 3u);

    runTask(linking->unlinkCalendarEvent(linkedMemory));
    // Unlinking removes the event alone and leaves the suggestions in place.
    EXPECT_EQ(current(), (MemoryCalendarLink{std::nullopt, seeded.suggestions}));

    // The seeded event's source was "auto", and linking a suggestion by hand must bring back
    // "user".
    const MemoryCalendarLinkTarget chosen = MemoryCalendarLinkTarget::make(seeded.suggestions[1]);
    runTask(linking->linkCalendarEvent(linkedMemory, chosen));
    const MemoryCalendarLink relinked = current();
    ASSERT_TRUE(relinked.event);
    EXPECT_EQ(relinked.event->eventId, chosen.eventId);
    EXPECT_EQ(relinked.event->source, QStringLiteral("user"));
    EXPECT_EQ(relinked.event->title, chosen.snapshot->title);

    runTask(MemoryEndpoints(backend.client()).rejectCalendarEvent(linkedMemory, seeded.suggestions[0].eventId));
    // Rejecting the first of three leaves the other two in their order, including the one that is
    // now linked.
    EXPECT_EQ(current().suggestions,
              (std::vector<MemoryCalendarSuggestion>{seeded.suggestions[1], seeded.suggestions[2]}));
}

TEST_F(MemoryCalendarLinkingTest, RefusedCallsThrowTheClientsError)
{
    // The target itself is well formed, so the unknown memory id is what makes the calls fail.
    const MemoryCalendarLinkTarget target{QStringLiteral("google"), QStringLiteral("primary"), QStringLiteral("ev-1"),
                                          std::nullopt, std::nullopt};
    EXPECT_THROW(runTask(linking->linkCalendarEvent(QStringLiteral("no-such-memory"), target)), APIError);
    EXPECT_THROW(runTask(linking->unlinkCalendarEvent(QStringLiteral("no-such-memory"))), APIError);
}

} // namespace
} // namespace keldra::test
