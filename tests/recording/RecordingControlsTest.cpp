/*
 * Checks how calendar events turn into a capture type, people and a link, first through free
 * functions and then through a recording in progress. The first tests build events from plain text
 * and compare the suggestions directly. The later ones start a recording on fake hardware with its
 * own database, change the selection or the link on the model, and read the result from the model
 * or from the stored row. Row checks after a change have to wait, since the write may finish after
 * the call that caused it.
 */
#include "audio/FakeAudioHardware.h"
#include "core/ServerDate.h"
#include "recording/CaptureSuggestion.h"
#include "recording/GrantingEnvironment.h"
#include "recording/RecordingViewModel.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/TestClock.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// A null name or email becomes an absent value, which is a different case from a blank one such as
// " ". Leaving out isSelf means the event does not say who the user is.
CalendarWindowInvitee invitee(const char* name, const char* email, std::optional<bool> isSelf = std::nullopt)
{
    return {name ? std::optional(QString::fromUtf8(name)) : std::nullopt,
            email ? std::optional(QString::fromUtf8(email)) : std::nullopt, std::nullopt, isSelf};
}

// Start and end stay raw text, so a test can pass times that do not parse. The invitee list is
// always set, even when empty; a test that needs it absent has to reset it.
CalendarWindowEvent event(const char* id, const char* title, const char* start, std::optional<const char*> end,
                          std::vector<CalendarWindowInvitee> invitees = {})
{
    CalendarWindowEvent made;
    made.id = QString::fromLatin1(id);
    made.providerId = QStringLiteral("google");
    made.calendarId = QStringLiteral("primary");
    made.title = QString::fromUtf8(title);
    made.start = QString::fromLatin1(start);
    if (end)
        made.end = QString::fromLatin1(*end);
    made.invitees = std::move(invitees);
    return made;
}

// The parse result is used unchecked, so the text must be a valid date.
Timestamp at(const char* text)
{
    return *parseServerDate(QString::fromLatin1(text));
}

TEST(CaptureSuggestionTest, TitlesAndInviteesSuggestTheCaptureType)
{
    const auto self = invitee("Me", "me@example.com", true);
    struct Case {
        const char* title;
        std::vector<CalendarWindowInvitee> invitees;
        const char* type;
        std::optional<const char*> counterpart;
    };
    const Case cases[] = {
        {"Team Standup", {}, "standup", std::nullopt},
        {"STAND-UP", {}, "standup", std::nullopt},
        {"daily scrum notes", {}, "standup", std::nullopt},
        {"Stand up", {}, "meeting-notes", std::nullopt},
        {"Daily Sync", {self, invitee("Ana", nullptr)}, "standup", std::nullopt},
        {"Catch-up", {self, invitee("  ", " ana.b@example.com ")}, "1-1-notes", "ana.b"},
        {"Catch-up", {invitee("Ana", nullptr), invitee("Bo", nullptr)}, "meeting-notes", std::nullopt},
        {"Catch-up", {self, invitee("Ana", nullptr), invitee("Bo", nullptr)}, "meeting-notes", std::nullopt},
        {"Catch-up", {self, invitee("Other me", nullptr, true)}, "meeting-notes", std::nullopt},
        {"Catch-up", {invitee(nullptr, "@ana.b@example.com"), self}, "1-1-notes", "ana.b"},
        {"Catch-up", {self, invitee(" ", "@@")}, "meeting-notes", std::nullopt},
        {"scrum", {}, "meeting-notes", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const CaptureSelection suggested =
            suggestedCaptureSelection(event("e", c.title, "2025-03-03T10:00:00Z", std::nullopt, c.invitees));
        EXPECT_EQ(suggested.captureType, QString::fromLatin1(c.type));
        if (c.counterpart) {
            const auto& person = std::get<CapturePerson>(suggested.captureInputs.at(QStringLiteral("counterpart")).value);
            EXPECT_EQ(person.name, QString::fromLatin1(*c.counterpart));
            // Comparing the end lets the row with an extra leading @ pass too, yet still fails if
            // the trailing blank was not trimmed.
            EXPECT_TRUE(person.email->endsWith(QStringLiteral("ana.b@example.com")));
        } else {
            EXPECT_TRUE(suggested.captureInputs.empty());
        }
    }
    EXPECT_EQ(suggestedCaptureSelection(std::nullopt).captureType, QStringLiteral("meeting-notes"));
}

TEST(CaptureSuggestionTest, CurrentEventsAreUnderWayOrWithinTenMinutes)
{
    auto allDay = event("all-day", "Offsite", "2025-03-03T00:00:00Z", "2025-03-04T00:00:00Z");
    // By its times this event covers the whole day, so the flag alone keeps it out of the results.
    allDay.isAllDay = true;
    // Seen from 10:00, "soon" starts in 9 minutes and counts, while "later" starts in 11 and does
    // not. "over" ends at exactly 10:00 and is out. "open-ended" has no end but still counts 30
    // minutes after its start. A start that cannot be read drops the event without failing the
    // rest.
    const std::vector<CalendarWindowEvent> events{
        event("early", "Review", "2025-03-03T09:00:00Z", "2025-03-03T10:30:00Z"),
        event("open-ended", "Sync", "2025-03-03T09:30:00Z", std::nullopt),
        event("soon", "Planning", "2025-03-03T10:09:00Z", "2025-03-03T10:30:00Z"),
        event("later", "Lunch", "2025-03-03T10:11:00Z", "2025-03-03T11:00:00Z"),
        event("over", "Breakfast", "2025-03-03T08:00:00Z", "2025-03-03T10:00:00Z"),
        event("garbled", "Broken", "tomorrow", std::nullopt),
        allDay,
    };
    const Timestamp now = at("2025-03-03T10:00:00Z");
    std::vector<QString> ids;
    for (const auto& current : currentCalendarEvents(events, now))
        ids.push_back(current.id);
    // The order is checked as well as the set: the starts run 10:09, 09:30, 09:00, and the single
    // current event is the front one.
    EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("soon"), QStringLiteral("open-ended"), QStringLiteral("early")}));
    EXPECT_EQ(currentCalendarEvent(events, now)->id, QStringLiteral("soon"));
    // "later" ends at this very instant, and the other timed events are already past.
    EXPECT_FALSE(currentCalendarEvent(events, at("2025-03-03T11:00:00Z"))) << "ends are exclusive";
}

TEST(CaptureSuggestionTest, AnEventIsCurrentFromTenMinutesBeforeItsStartUntilItsEnd)
{
    const std::vector<CalendarWindowEvent> bounded{event("e", "Review", "2025-03-03T10:00:00Z", "2025-03-03T10:30:00Z")};
    // An end that cannot be read is treated like a length of one hour: 10:59 is still inside,
    // 11:00 is not.
    const std::vector<CalendarWindowEvent> open{event("e", "Review", "2025-03-03T10:00:00Z", "never")};
    const std::tuple<const char*, const std::vector<CalendarWindowEvent>*, bool> cases[] = {
        {"2025-03-03T09:49:00Z", &bounded, false}, {"2025-03-03T09:51:00Z", &bounded, true},
        {"2025-03-03T10:29:59Z", &bounded, true},  {"2025-03-03T10:30:00Z", &bounded, false},
        {"2025-03-03T10:59:00Z", &open, true},     {"2025-03-03T11:00:00Z", &open, false},
    };
    for (const auto& [now, events, current] : cases) {
        SCOPED_TRACE(now);
        EXPECT_EQ(currentCalendarEvent(*events, at(now)).has_value(), current);
    }
}

TEST(CaptureSuggestionTest, PeopleOfAnEventLeaveOutTheUser)
{
    EXPECT_TRUE(capturePeople(std::nullopt).empty());
    auto withoutInvitees = event("e", "Sync", "2025-03-03T10:00:00Z", std::nullopt);
    // An absent list must work as well as an empty one.
    withoutInvitees.invitees.reset();
    EXPECT_TRUE(capturePeople(withoutInvitees).empty());
    const auto people = capturePeople(event("e", "Sync", "2025-03-03T10:00:00Z", std::nullopt,
        {invitee("Ana", nullptr, false), invitee("Me", "me@x.io", true), invitee(nullptr, nullptr),
         invitee(" ", " bo@x.io ")}));
    // "Me" is dropped as the user and the invitee with neither name nor email as unusable. The
    // blank name is replaced by "bo" from the address, which is itself trimmed. The remaining
    // people keep the order of the invitees.
    EXPECT_EQ(people, (std::vector<CapturePerson>{{QStringLiteral("Ana"), std::nullopt},
                                                  {QStringLiteral("bo"), QStringLiteral("bo@x.io")}}));
}

TEST(CaptureSuggestionTest, LinkTargetsNeedProviderAndCalendar)
{
    auto open = event("e-1", "Sync", "2025-03-03T10:00:00Z", std::nullopt);
    const auto target = MemoryCalendarLinkTarget::make(open);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->eventId, QStringLiteral("e-1"));
    // The event has no end, so the snapshot uses its start for both times.
    EXPECT_EQ(target->snapshot->scheduledEnd, target->snapshot->scheduledStart);
    open.calendarId.reset();
    EXPECT_FALSE(MemoryCalendarLinkTarget::make(open));
}

class RecordingControlsTest : public ::testing::Test {
protected:
    // The microphone must exist and be the default before start() runs. The assertion comes last
    // because a fatal failure in SetUp keeps the test body from running without a recording.
    void SetUp() override
    {
        hardware.addMicrophone(7, QStringLiteral("usb-mic"), QStringLiteral("USB Microphone"));
        hardware.defaultInput = 7;
        hardware.systemAudio = false;
        model.configure(nullptr, database, std::nullopt);
        runTask(model.start());
        ASSERT_TRUE(model.isRecording());
    }
    // Run to completion here, while the hardware, clock and database the model works with still
    // exist.
    void TearDown() override { runTask(model.tearDown()); }

    // Reads the type and the inputs from the database rather than from the model, so a test sees
    // what was really saved. NULL comes back as an absent value, which keeps it apart from stored
    // text such as "{}".
    std::pair<std::optional<std::string>, std::optional<std::string>> storedSelection() const
    {
        return database->dbQueue()->read([&](SQLite::Database& db) {
            SQLite::Statement query(db, "SELECT captureType, captureInputs FROM transcript WHERE id = ?");
            query.bind(1, model.memoryId()->toStdString());
            // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
            // has to return one.
            EXPECT_TRUE(query.executeStep());
            auto text = [&](int column) -> std::optional<std::string> {
                return query.getColumn(column).isNull() ? std::nullopt
                                                        : std::optional(query.getColumn(column).getString());
            };
            return std::pair{text(0), text(1)};
        });
    }

    // Members are built in this order and destroyed in reverse: the database needs the clock, and
    // the model needs the hardware, environment and clock, so it stands last.
    FakeAudioHardware hardware;
    TestClock clock;
    GrantingEnvironment environment;
    std::shared_ptr<AppDatabase> database =
        std::make_shared<AppDatabase>(QStringLiteral("local.test/controls"), clock);
    RecordingViewModel model{hardware, environment, clock};
};

// The optimistic row starts without inputs (NULL, never "{}") and follows the selection.
TEST_F(RecordingControlsTest, CaptureTypeChangesReachTheRow)
{
    EXPECT_EQ(storedSelection(), std::pair(std::optional<std::string>("meeting-notes"), std::optional<std::string>()));

    model.setCaptureType(MemoryType::oneOnOne);
    model.updateSelection([](CaptureSelection& selection) {
        selection.captureInputs[QStringLiteral("counterpart")] =
            CaptureInputValue::person({QStringLiteral("Ana"), QStringLiteral("ana@example.com")});
    });
    EXPECT_TRUE(model.selectionChosenByUser());
    // The inputs are the last thing changed, so the wait is on them and the type is compared
    // afterwards.
    ASSERT_TRUE(waitUntil([&] { return storedSelection().second.has_value(); }));
    // Compared as text, so the key order counts: "email" comes before "name", with no blanks.
    EXPECT_EQ(storedSelection(),
              std::pair(std::optional<std::string>("1-1-notes"),
                        std::optional<std::string>(R"({"counterpart":{"email":"ana@example.com","name":"Ana"}})")));

    // A type without a counterpart drops it.
    model.setCaptureType(MemoryType::standup);
    ASSERT_TRUE(waitUntil([&] { return !storedSelection().second.has_value(); }));
    EXPECT_EQ(storedSelection().first, "standup");
}

TEST_F(RecordingControlsTest, LinkingAndRemovingEvents)
{
    const auto self = invitee("Me", nullptr, true);
    model.setCalendarWindowEvents(
        {event("one-on-one", "Catch-up", "2025-03-03T10:00:00Z", std::nullopt, {self, invitee("Ana", "ana@x.io")})});
    // Provider and calendar are the same as those event() fills in, so the id alone decides
    // whether a target matches an event in the window.
    const auto target = [](const char* id) {
        return MemoryCalendarLinkTarget{QStringLiteral("google"), QStringLiteral("primary"), QString::fromLatin1(id),
                                        std::nullopt, std::nullopt};
    };

    // No event in the window has this id, so neither the event nor the capture type changes.
    model.linkCalendarEvent(target("unknown"));
    EXPECT_FALSE(model.calendarEvent());
    EXPECT_EQ(model.selection().captureType, QStringLiteral("meeting-notes"));

    model.linkCalendarEvent(target("one-on-one"));
    EXPECT_EQ(model.selection().captureType, QStringLiteral("1-1-notes"));
    // A type that came from an event does not count as the user's choice.
    EXPECT_FALSE(model.selectionChosenByUser());

    model.removeCalendarEvent();
    EXPECT_FALSE(model.rejectedCalendarEventId()) << "the user linked it by hand";
    EXPECT_FALSE(model.calendarLinkTarget());

    // An automatic link the user removes is remembered for the rejection.
    model.setCalendarLinkTarget(target("auto"));
    // The automatic mark is set apart from the target. No window event has the id "auto", so the
    // rejected id can only come from the target.
    model.setCalendarLinkIsAutomatic(true);
    model.removeCalendarEvent();
    EXPECT_EQ(model.rejectedCalendarEventId(), QStringLiteral("auto"));

    // Once the user chose a type, an event only fills that type's empty person inputs.
    model.setCaptureType(MemoryType::userInterview);
    model.linkCalendarEvent(target("one-on-one"));
    EXPECT_EQ(model.selection().captureType, QStringLiteral("user-interview"));
    // The same event fills a different input here: the person goes under "interviewee", the key
    // this type uses, where a one-on-one has "counterpart".
    EXPECT_EQ(std::get<CapturePerson>(model.selection().captureInputs.at(QStringLiteral("interviewee")).value).name,
              QStringLiteral("Ana"));
}

TEST_F(RecordingControlsTest, ElapsedAndLineTimes)
{
    // Fractions are cut off, not rounded, so 59.9 shows 00:59. Minutes run past 59 instead of
    // turning into hours: 3725 seconds are 62 minutes and 5 seconds, shown as 62:05.
    const std::pair<double, const char*> cases[] = {{0, "00:00"}, {59.9, "00:59"}, {3600, "60:00"}, {3725, "62:05"}};
    for (const auto& [seconds, text] : cases) {
        model.setDuration(seconds);
        EXPECT_EQ(model.elapsedText(), QString::fromLatin1(text)) << seconds;
        // The same table serves both texts, which holds the elapsed time and the line times to one
        // format.
        RecordingViewModel::LiveTranscriptLine line;
        line.startSeconds = seconds;
        EXPECT_EQ(line.timeText(), QString::fromLatin1(text)) << seconds;
    }
}

} // namespace
} // namespace keldra::test
