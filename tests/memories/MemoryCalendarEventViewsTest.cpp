/*
 * Drives the calendar event row, picker, recording chip and time formatter against a scripted
 * calendar service and a fixed clock, then checks labels, menus, recorded calls and drawn icons.
 * The helpers build events and suggestions from short literals, and the fixture supplies the clock
 * and the shared fake calendar that the views are given. Menus are never popped up: a view fills a
 * temporary menu, which is read or triggered in code. Picker loading is asynchronous, so a test
 * shows the picker and waits until it stops loading before it reads rows or status text.
 */
#include "api/APIError.h"
#include "core/ServerDate.h"
#include "memories/MemoryCalendarEventTime.h"
#include "memories/MemoryCalendarLinking.h"
#include "memories/views/MemoryCalendarEventMenuButton.h"
#include "memories/views/MemoryCalendarEventPicker.h"
#include "memories/views/MemoryCalendarEventRow.h"
#include "memories/views/RecordingCalendarEventChip.h"
#include "support/OpenedLinks.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestClock.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLocale>
#include <QMenu>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// The text must be one that parseServerDate accepts, because the result is dereferenced without a
// check. Unreadable dates are therefore given to the views as strings and never go through here.
Timestamp viewsAt(const char* text)
{
    return *parseServerDate(QString::fromLatin1(text));
}

// Answers as scripted and remembers what it was asked.
class ScriptedCalendar : public MemoryCalendarLinking {
public:
    // Returned whole whatever window is asked for, in this order. Any filtering or sorting seen in
    // a picker is thus the picker's own work.
    std::vector<CalendarWindowEvent> events;
    // Read at the time of each call, so a test can switch one calendar between failing and
    // answering while a view holds it.
    bool fails = false;
    std::vector<std::pair<Timestamp, Timestamp>> windows;
    // One entry per attempt, such as "link m-1 s-1" or "unlink m-1". Attempts that go on to fail
    // are included.
    std::vector<QString> calls;

    QCoro::Task<std::vector<CalendarWindowEvent>> calendarEvents(Timestamp from, Timestamp to) override
    {
        // Noted before the failure check, so a failing request still leaves its window behind.
        windows.emplace_back(from, to);
        if (fails)
            throw APIError::timeout();
        // QCoro moves from an lvalue handed to co_return: hand it a copy.
        std::vector<CalendarWindowEvent> answer = events;
        co_return answer;
    }
    QCoro::Task<void> linkCalendarEvent(QString memoryId, MemoryCalendarLinkTarget target) override
    {
        calls.push_back(QStringLiteral("link ") + memoryId + QLatin1Char(' ') + target.eventId);
        if (fails)
            throw APIError::timeout();
        // Makes the body a coroutine. The exception thrown above is then kept in the task and
        // reaches whoever awaits it, instead of leaving the call directly.
        co_return;
    }
    QCoro::Task<void> unlinkCalendarEvent(QString memoryId) override
    {
        calls.push_back(QStringLiteral("unlink ") + memoryId);
        if (fails)
            throw APIError::timeout();
        co_return;
    }
};

// Start and end stay plain strings, which lets a test pass an unreadable start such as "soon".
// With linkable false the provider and calendar ids are left unset, and the picker then refuses to
// choose the event.
CalendarWindowEvent pickerWindowEvent(const char* id, const char* title, const char* start, std::optional<const char*> end,
                                bool linkable = true)
{
    CalendarWindowEvent event;
    event.id = QString::fromLatin1(id);
    if (linkable) {
        event.providerId = QStringLiteral("google");
        event.calendarId = QStringLiteral("primary");
    }
    event.title = QString::fromLatin1(title);
    event.start = QString::fromLatin1(start);
    if (end)
        event.end = QString::fromLatin1(*end);
    return event;
}

// The start is fixed at 15:00Z, which is 10:00 AM in New York, and no end is given. A link made
// from this therefore shows a single time, as in "Planning · 10:00 AM", not a range.
MemoryCalendarSuggestion viewSuggestion(const char* eventId, std::optional<const char*> title)
{
    return {QStringLiteral("google"), QStringLiteral("primary"), QString::fromLatin1(eventId), std::nullopt,
            title ? std::optional(QString::fromLatin1(*title)) : std::nullopt, QStringLiteral("2025-03-03T15:00:00Z")};
}

// The title also decides the times: without one, start and end stay unset too, which gives the
// bare "Calendar event" label. A source of "auto" is what makes the row show its automatic badge.
MemoryCalendarEventInfo rowLinkedEvent(std::optional<const char*> title, const char* source = "user",
                                    std::optional<const char*> url = std::nullopt)
{
    MemoryCalendarEventInfo event;
    event.providerId = QStringLiteral("google");
    event.calendarId = QStringLiteral("primary");
    event.eventId = QStringLiteral("ev-linked");
    event.source = QString::fromLatin1(source);
    if (title) {
        event.title = QString::fromLatin1(*title);
        event.scheduledStart = QStringLiteral("2025-03-03T15:00:00Z");
        event.scheduledEnd = QStringLiteral("2025-03-03T15:30:00Z");
    }
    if (url)
        event.url = QString::fromLatin1(*url);
    return event;
}

// Returns the raw action texts in menu order. Mnemonic escaping is still in them, so an ampersand
// in a title reads as "&&" here.
QStringList menuEntries(const std::function<void(QMenu&)>& fill)
{
    QMenu menu;
    fill(menu);
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << action->text();
    return texts;
}

// The text must match the raw action text exactly, including the ellipsis character and any
// doubled ampersand. The first match is triggered while the menu is still alive, because the
// actions may belong to it. If nothing matches, the test is marked failed but carries on.
void triggerMenuEntry(const std::function<void(QMenu&)>& fill, const QString& text)
{
    QMenu menu;
    fill(menu);
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action->trigger();
    ADD_FAILURE() << "no entry " << text.toStdString();
}

QStringList pickerRowTexts(const std::vector<QAbstractButton*>& rows)
{
    QStringList texts;
    for (const QAbstractButton* row : rows)
        texts << row->text();
    return texts;
}

// Times in New York, in English, on 2025-03-03 (a Monday) at noon.
class CalendarEventViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Timestamps are given in UTC and shown in local time, so the expected texts hold only
        // with this zone. On these March dates New York is five hours behind: 15:00Z reads 10:00
        // AM.
        qputenv("TZ", "America/New_York");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The zone variable and the default locale belong to the whole process, so both are put
        // back for tests that run later.
        qunsetenv("TZ");
        QLocale::setDefault(QLocale::system());
    }

    // The recording time is 15:10Z, ten minutes into the event that rowLinkedEvent describes.
    // Passing false for withClient gives the row a null calendar. The row has no parent widget, so
    // the returned pointer is its sole owner, and it must not outlive the fixture's clock.
    std::unique_ptr<MemoryCalendarEventRow> row(std::optional<MemoryCalendarEventInfo> event,
                                                std::vector<MemoryCalendarSuggestion> suggestions = {},
                                                bool withClient = true)
    {
        return std::make_unique<MemoryCalendarEventRow>(QStringLiteral("m-1"), viewsAt("2025-03-03T15:10:00Z"),
                                                        std::move(event), std::move(suggestions),
                                                        withClient ? calendar : nullptr, nullptr, &clock);
    }

    TestClock clock{viewsAt("2025-03-03T17:00:00Z")};
    // Shared with the views under test, so changing its events or failure flag here affects views
    // that already exist.
    std::shared_ptr<ScriptedCalendar> calendar = std::make_shared<ScriptedCalendar>();
};

TEST_F(CalendarEventViewsTest, EventTimeTexts)
{
    // The date appears when the start falls on another local day than the clock. 04:30Z on March 4
    // is 11:30 PM on March 3 and needs none, while 04:30Z on March 3 is still Sunday, March 2. An
    // end that is missing, unreadable or before the start is dropped, and without a readable start
    // the text is empty.
    const std::tuple<std::optional<const char*>, std::optional<const char*>, const char*> cases[] = {
        {"2025-03-03T15:00:00Z", "2025-03-03T15:30:00Z", "10:00\u202fAM \u2013 10:30\u202fAM"},
        {"2025-03-03T15:00:00.250Z", "2025-03-03T15:00:00Z", "10:00\u202fAM"},
        {"2025-03-03T15:00:00Z", "garbled", "10:00\u202fAM"},
        {"2025-03-03T15:00:00Z", std::nullopt, "10:00\u202fAM"},
        {"2025-03-02T15:00:00Z", "2025-03-02T16:00:00Z", "Sun, Mar 2 10:00\u202fAM \u2013 11:00\u202fAM"},
        {"2025-03-04T04:30:00Z", std::nullopt, "11:30\u202fPM"},
        {"2025-03-03T04:30:00Z", std::nullopt, "Sun, Mar 2 11:30\u202fPM"},
        {"garbled", "2025-03-03T15:30:00Z", ""},
        {std::nullopt, "2025-03-03T15:30:00Z", ""},
    };
    const auto text = [](std::optional<const char*> value) {
        return value ? std::optional(QString::fromLatin1(*value)) : std::nullopt;
    };
    for (const auto& [start, end, expected] : cases) {
        SCOPED_TRACE(start.value_or("(none)"));
        EXPECT_EQ(eventTimeRange(text(start), text(end), clock.now()), QString::fromUtf8(expected));
    }
}

TEST_F(CalendarEventViewsTest, RowLabelsAndMenus)
{
    struct Case {
        const char* name;
        std::optional<MemoryCalendarEventInfo> event;
        std::vector<MemoryCalendarSuggestion> suggestions;
        const char* label;
        bool isLinked;
        bool showsAuto;
        QStringList menu;
    };
    // The first suggestion supplies both the label and the link entry; a second one adds nothing
    // to either. The label keeps a plain ampersand while the menu text doubles it, since a single
    // one would mark a shortcut key. Of the three addresses, the https one yields an open entry,
    // and the file and javascript ones leave the menu as if there were no address.
    const Case cases[] = {
        {"nothing", std::nullopt, {}, "Link event", false, false, {"Choose an event…"}},
        {"two suggestions", std::nullopt, {viewSuggestion("s-1", "Weekly & sync"), viewSuggestion("s-2", "Other")},
         "Link to Weekly & sync?", false, false, {"Link to Weekly && sync", "Choose an event…"}},
        {"untitled suggestion", std::nullopt, {viewSuggestion("s-1", std::nullopt)}, "Link to event?", false, false,
         {"Link to event", "Choose an event…"}},
        {"linked today", rowLinkedEvent("Sync"), {}, "Sync \u00b7 10:00\u202fAM \u2013 10:30\u202fAM", true, false,
         {"Change event…", "Unlink"}},
        {"linked automatically, no title or times", rowLinkedEvent(std::nullopt, "auto"), {}, "Calendar event", true, true,
         {"Change event…", "Unlink"}},
        {"https address", rowLinkedEvent("Sync", "user", "https://calendar.google.com/event?eid=1"), {},
         "Sync \u00b7 10:00\u202fAM \u2013 10:30\u202fAM", true, false,
         {"Open in Google Calendar", "Change event…", "Unlink"}},
        {"file address", rowLinkedEvent("Sync", "user", "file:///etc/passwd"), {},
         "Sync \u00b7 10:00\u202fAM \u2013 10:30\u202fAM", true, false, {"Change event…", "Unlink"}},
        {"script address", rowLinkedEvent("Sync", "user", "javascript:alert(1)"), {},
         "Sync \u00b7 10:00\u202fAM \u2013 10:30\u202fAM", true, false, {"Change event…", "Unlink"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = row(c.event, c.suggestions);
        EXPECT_EQ(view->labelText(), QString::fromUtf8(c.label));
        EXPECT_EQ(view->menuButton()->text(), view->labelText());
        EXPECT_EQ(view->menuButton()->isLinked(), c.isLinked);
        EXPECT_EQ(view->menuButton()->showsAutoBadge(), c.showsAuto);
        EXPECT_EQ(menuEntries([&](QMenu& menu) { view->fillMenu(menu); }), c.menu);
    }
}

TEST_F(CalendarEventViewsTest, OnlyWebAddressesOfAnEventOpen)
{
    OpenedLinks links;
    // Routes https links to the local recorder so that no browser starts. The handler is
    // registered for the whole process and refers to a local object, so it is removed right after
    // the trigger, before that object goes away.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
    auto view = row(rowLinkedEvent("Sync", "user", "https://calendar.google.com/event?eid=1"));
    triggerMenuEntry([&](QMenu& menu) { view->fillMenu(menu); }, QStringLiteral("Open in Google Calendar"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(links.urls, std::vector<QUrl>{QUrl(QStringLiteral("https://calendar.google.com/event?eid=1"))});
}

TEST_F(CalendarEventViewsTest, RowLinksAndUnlinksAndShowsTheResultAtOnce)
{
    auto view = row(rowLinkedEvent("Sync", "auto"), {viewSuggestion("s-1", "Planning")});
    const MemoryCalendarLinkTarget target = MemoryCalendarLinkTarget::make(viewSuggestion("s-1", "Planning"));

    // Failure comes first, on a row that already has a link, so the test can show that the old
    // link survives untouched and that the error label appears.
    calendar->fails = true;
    runTask(view->link(target));
    EXPECT_EQ(view->errorMessage(), QStringLiteral("Couldn't link that event. Try again."));
    EXPECT_EQ(view->resolvedEvent(), rowLinkedEvent("Sync", "auto")) << "a failed link changes nothing";
    EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("memory-calendar-event-error"))->isVisibleTo(view.get()));

    // The same row and target are used again, which shows that a success clears the message left
    // by the failed attempt.
    calendar->fails = false;
    runTask(view->link(target));
    EXPECT_EQ(view->errorMessage(), std::nullopt);
    EXPECT_EQ(view->labelText(), QStringLiteral("Planning \u00b7 10:00\u202fAM"));
    EXPECT_FALSE(view->menuButton()->showsAutoBadge()) << "linked by the user now";

    // Stands for a reload that arrives with older data. It also replaces the suggestions with an
    // empty list, which matters for the label checked after the unlink.
    view->setLink(rowLinkedEvent("Reloaded"), {});
    EXPECT_EQ(view->resolvedEvent()->eventId, QStringLiteral("s-1")) << "the link made here wins over a reload";

    // A failed unlink keeps the event and sets its own message, just as a failed link does.
    calendar->fails = true;
    runTask(view->unlink());
    EXPECT_EQ(view->errorMessage(), QStringLiteral("Couldn't unlink. Try again."));
    EXPECT_TRUE(view->resolvedEvent());
    calendar->fails = false;
    runTask(view->unlink());
    EXPECT_EQ(view->resolvedEvent(), std::nullopt);
    // Because the reload left no suggestions, the label falls back to the plain invitation. With
    // the earlier suggestion still present it would be an offer of the form "Link to Planning?".
    EXPECT_EQ(view->labelText(), QStringLiteral("Link event"));
    // Two links and two unlinks: the fake notes a call before it fails, so the failed attempt and
    // the successful one each count.
    EXPECT_EQ(calendar->calls, (std::vector<QString>{QStringLiteral("link m-1 s-1"), QStringLiteral("link m-1 s-1"),
                                                     QStringLiteral("unlink m-1"), QStringLiteral("unlink m-1")}));

    // Without a client nothing happens and nothing shows.
    auto detached = row(rowLinkedEvent("Sync"), {}, false);
    runTask(detached->unlink());
    EXPECT_TRUE(detached->resolvedEvent());
    EXPECT_EQ(detached->errorMessage(), std::nullopt);
}

TEST_F(CalendarEventViewsTest, ThePickersOwnChoiceLinksFromTheRow)
{
    calendar->events = {pickerWindowEvent("ev-near", "Near", "2025-03-03T15:40:00Z", "2025-03-03T16:00:00Z")};
    auto view = row(std::nullopt);
    triggerMenuEntry([&](QMenu& menu) { view->fillMenu(menu); }, QStringLiteral("Choose an event…"));
    ASSERT_TRUE(view->picker());
    // The row list is filled once loading ends, so reading it earlier could find it empty.
    ASSERT_TRUE(waitUntil([&] { return !view->picker()->isLoading(); }));
    ASSERT_EQ(view->picker()->eventRows().size(), 1u);
    view->picker()->eventRows()[0]->click();
    // The click starts the link request and the row takes on the event when that completes, so the
    // result is waited for.
    ASSERT_TRUE(waitUntil([&] { return view->resolvedEvent().has_value(); }));
    // The picker may already be gone or merely hidden by now; either counts as closed.
    EXPECT_TRUE(!view->picker() || !view->picker()->isVisible());
    EXPECT_EQ(view->resolvedEvent()->title, QStringLiteral("Near"));
}

TEST_F(CalendarEventViewsTest, PickerListsEventsWithinADayNearestFirst)
{
    // Its start is midnight in New York, about ten hours before the recording and well inside the
    // window, so its absence from the rows comes from the all-day flag and not from its distance.
    auto allDay = pickerWindowEvent("all-day", "Offsite", "2025-03-03T05:00:00Z", std::nullopt);
    allDay.isAllDay = true;
    // Deliberately out of order. From the recording at 15:10Z, "local" is 10 minutes away,
    // "half-hour" 30 and "two-hours" 120, which gives the expected order, with the unreadable
    // start placed last. "current" is left out as the linked event, and "s-1" because it already
    // stands among the suggestions.
    calendar->events = {
        pickerWindowEvent("two-hours", "Two hours later", "2025-03-03T17:10:00Z", "2025-03-03T18:00:00Z"),
        pickerWindowEvent("garbled", "Unreadable start", "soon", std::nullopt),
        pickerWindowEvent("half-hour", "Half an hour before", "2025-03-03T14:40:00Z", "2025-03-03T15:00:00Z"),
        pickerWindowEvent("current", "Linked now", "2025-03-03T15:10:00Z", std::nullopt),
        pickerWindowEvent("s-1", "Suggested too", "2025-03-03T15:10:00Z", std::nullopt),
        pickerWindowEvent("local", "No calendar", "2025-03-03T15:20:00Z", std::nullopt, false),
        allDay,
    };
    std::vector<MemoryCalendarLinkTarget> chosen;
    int cancels = 0;
    const Timestamp recordedAt = viewsAt("2025-03-03T15:10:00Z");
    MemoryCalendarEventPicker picker(recordedAt, {viewSuggestion("s-1", "Suggested"), viewSuggestion("current", "Linked")},
                                     QStringLiteral("current"), calendar,
                                     [&](const MemoryCalendarLinkTarget& target) { chosen.push_back(target); },
                                     [&] { ++cancels; }, nullptr, &clock);
    // Loading is reported from construction on, before the picker is shown, so waiting for it to
    // end cannot succeed too early.
    EXPECT_TRUE(picker.isLoading());
    picker.show();
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_EQ(calendar->windows, (std::vector<std::pair<Timestamp, Timestamp>>{{recordedAt - hours(24), recordedAt + hours(24)}}));
    EXPECT_EQ(pickerRowTexts(picker.suggestionRows()), QStringList{"Suggested"}) << "the linked event is not suggested";
    EXPECT_EQ(pickerRowTexts(picker.eventRows()),
              (QStringList{"No calendar", "Half an hour before", "Two hours later", "Unreadable start"}));
    EXPECT_EQ(picker.statusText(), QString());

    // This is the "No calendar" row: it is listed, but clicking it must not reach the callback.
    picker.eventRows()[0]->click();
    EXPECT_TRUE(chosen.empty()) << "an event without a calendar cannot be linked";
    // One event row and one suggestion row are clicked in turn, and both report through the same
    // callback. The picker stays usable after a choice; closing it is left to its owner.
    picker.eventRows()[1]->click();
    picker.suggestionRows()[0]->click();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].eventId, QStringLiteral("half-hour"));
    EXPECT_EQ(chosen[1].eventId, QStringLiteral("s-1"));
    picker.cancelButton()->click();
    EXPECT_EQ(cancels, 1);
}

TEST_F(CalendarEventViewsTest, PickerStatesWithoutEvents)
{
    struct Case {
        const char* name;
        bool withClient;
        bool fails;
        const char* status;
    };
    // A missing client and a failed request give the same message. An answer that holds nothing
    // but the linked event gets a different one, since loading did succeed.
    const Case cases[] = {
        {"no client", false, false, "Couldn't load your calendar."},
        {"failed", true, true, "Couldn't load your calendar."},
        {"nothing else", true, false, "No other events within a day of this recording."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calendar->fails = c.fails;
        // The linked event is both the sole answer and the sole suggestion, so excluding it
        // empties both lists.
        calendar->events = {pickerWindowEvent("current", "Linked now", "2025-03-03T15:10:00Z", std::nullopt)};
        MemoryCalendarEventPicker picker(viewsAt("2025-03-03T15:10:00Z"), {viewSuggestion("current", "Linked")},
                                         QStringLiteral("current"), c.withClient ? calendar : nullptr, {}, {}, nullptr,
                                         &clock);
        picker.show();
        ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
        EXPECT_EQ(picker.statusText(), QString::fromUtf8(c.status));
        EXPECT_TRUE(picker.eventRows().empty());
        EXPECT_TRUE(picker.suggestionRows().empty());
        EXPECT_TRUE(picker.findChild<QLabel*>(QStringLiteral("picker-section-suggested")))
            << "the section shows even with its only suggestion left out";
    }
}

TEST_F(CalendarEventViewsTest, ChipReportsChoicesToItsOwner)
{
    std::vector<QString> chosen;
    int removals = 0;
    // Constructed in its searching state, the last flag before the calendar, with no event. The
    // callbacks just record, so nothing here feeds a choice back into the chip.
    RecordingCalendarEventChip chip(viewsAt("2025-03-03T17:00:00Z"), std::nullopt, false, true, calendar,
                                    [&](const MemoryCalendarLinkTarget& target) { chosen.push_back(target.eventId); },
                                    [&] { ++removals; }, nullptr, &clock);
    const auto fill = [&](QMenu& menu) { chip.fillMenu(menu); };
    EXPECT_EQ(chip.labelText(), QStringLiteral("Finding event…"));
    // Ends the search without a result. The flags are first whether the event was picked
    // automatically, then whether the search is still running.
    chip.setState(std::nullopt, false, false);
    EXPECT_EQ(chip.labelText(), QStringLiteral("Link event"));
    EXPECT_EQ(menuEntries(fill), QStringList{"Choose an event…"});

    calendar->events = {pickerWindowEvent("ev-1", "Standup", "2025-03-03T16:50:00Z", "2025-03-03T17:10:00Z")};
    triggerMenuEntry(fill, QStringLiteral("Choose an event…"));
    ASSERT_TRUE(chip.picker());
    ASSERT_TRUE(waitUntil([&] { return !chip.picker()->isLoading(); }));
    chip.picker()->eventRows()[0]->click();
    // The chip hands the choice to its owner and makes no link request itself. Its label changes
    // once the owner passes the event back through setState, as done next.
    EXPECT_EQ(chosen, std::vector<QString>{QStringLiteral("ev-1")});
    EXPECT_TRUE(!chip.picker() || !chip.picker()->isVisible());

    // 16:50Z to 17:10Z crosses noon in New York, so the range reads 11:50 AM to 12:10 PM and each
    // end carries its own half of the day.
    chip.setState(MemoryCalendarLinkTarget::make(calendar->events[0]), true, false);
    EXPECT_EQ(chip.labelText(), QStringLiteral("Standup \u00b7 11:50\u202fAM \u2013 12:10\u202fPM"));
    EXPECT_TRUE(chip.menuButton()->showsAutoBadge());
    EXPECT_EQ(menuEntries(fill), (QStringList{"Change event…", "No event"}));
    triggerMenuEntry(fill, QStringLiteral("No event"));
    EXPECT_EQ(removals, 1);
    // A target with ids but neither title nor start falls back to the generic label. Clearing the
    // first flag also takes the badge away.
    chip.setState(MemoryCalendarLinkTarget{QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("e"),
                                           std::nullopt, std::nullopt},
                  false, false);
    EXPECT_EQ(chip.labelText(), QStringLiteral("Calendar event"));
    EXPECT_FALSE(chip.menuButton()->showsAutoBadge());
}

TEST_F(CalendarEventViewsTest, RemovingALinkIsMarkedDestructive)
{
    RecordingCalendarEventChip chip(viewsAt("2025-03-03T17:00:00Z"),
                                    MemoryCalendarLinkTarget::make(viewSuggestion("s-1", "Sync")), false, false,
                                    calendar, {}, {}, nullptr, &clock);
    auto linked = row(rowLinkedEvent("Sync", "user", "https://calendar.google.com/event?eid=1"));
    auto unlinked = row(std::nullopt, {viewSuggestion("s-1", "Sync")});
    // Held as named function objects because the table below stores pointers to them; they have to
    // share one type and outlive the loop.
    const std::function<void(QMenu&)> rowMenu = [&](QMenu& menu) { linked->fillMenu(menu); };
    const std::function<void(QMenu&)> unlinkedMenu = [&](QMenu& menu) { unlinked->fillMenu(menu); };
    const std::function<void(QMenu&)> chipMenu = [&](QMenu& menu) { chip.fillMenu(menu); };
    // Each entry names the menu, the action text, the expected symbol and whether it is drawn in
    // the destructive colour. Removing a link is destructive in both views; changing, opening and
    // linking are not.
    const std::tuple<const std::function<void(QMenu&)>*, const char*, const char*, bool> cases[] = {
        {&rowMenu, "Open in Google Calendar", "calendar", false},
        {&rowMenu, "Change event…", "arrow.triangle.2.circlepath", false},
        {&rowMenu, "Unlink", "xmark", true},
        {&unlinkedMenu, "Link to Sync", "link", false},
        {&unlinkedMenu, "Choose an event…", "calendar", false},
        {&chipMenu, "Change event…", "arrow.triangle.2.circlepath", false},
        {&chipMenu, "No event", "xmark", true},
    };
    for (const auto& [fill, title, symbol, destructive] : cases) {
        SCOPED_TRACE(title);
        QMenu menu;
        (*fill)(menu);
        // Stays null if no action has the title, so a missing entry fails the comparison with the
        // drawn symbol.
        QImage drawn;
        for (const QAction* action : menu.actions())
            if (action->text() == QString::fromUtf8(title))
                drawn = action->icon().pixmap(QSize(14, 14)).toImage();
        const QColor ink = destructive ? Palette::red() : Palette::label();
        // Both sides are rendered at 14 by 14 and compared as images, so a wrong symbol and a
        // wrong colour would each show up.
        EXPECT_EQ(drawn, Symbols::icon(QString::fromLatin1(symbol), 14, ink).pixmap(QSize(14, 14)).toImage());
    }
}

TEST_F(CalendarEventViewsTest, Screenshots)
{
    calendar->events = {
        pickerWindowEvent("ev-1", "Design review", "2025-03-03T17:10:00Z", "2025-03-03T18:00:00Z"),
        pickerWindowEvent("ev-2", "Daily Standup", "2025-03-03T14:00:00Z", "2025-03-03T14:15:00Z"),
        pickerWindowEvent("ev-3", "Planning", "2025-03-02T16:00:00Z", "2025-03-02T17:00:00Z"),
    };
    for (const bool dark : {false, true}) {
        // Set before the widgets are built, so that both the picker and the row are created under
        // the appearance being captured.
        Appearance::shared().setOverride(dark);
        MemoryCalendarEventPicker picker(viewsAt("2025-03-03T15:10:00Z"), {viewSuggestion("s-1", "1:1 with Ana")},
                                         std::nullopt, calendar, {}, {}, nullptr, &clock);
        // The smallest allowed size is the tightest layout, and it keeps the picker's dimensions
        // the same in both pictures.
        picker.resize(MemoryCalendarEventPicker::minimumWidth, MemoryCalendarEventPicker::minimumHeight);
        picker.show();
        ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
        // An empty result means no picture was saved. The picture's contents are not compared with
        // anything here.
        EXPECT_FALSE(saveScreenshot(picker, dark ? "calendar-picker-dark" : "calendar-picker-light").isEmpty());
        auto linkedRow = row(rowLinkedEvent("Sync", "auto"));
        linkedRow->adjustSize();
        EXPECT_FALSE(saveScreenshot(*linkedRow, dark ? "calendar-event-row-dark" : "calendar-event-row-light").isEmpty());
    }
    // The appearance object is shared, so the override is cleared for whatever runs next.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra::test
