// The desktop calendar writer: the event as an iCalendar file handed to the desktop.

#include "providers/EventKitCalendarWriter.h"

#include "support/FileModes.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <memory>

using namespace keldra;

namespace {

ActionJSON writerText(const char* text)
{
    return ActionJSON::string(QString::fromUtf8(text));
}

struct IcalFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};

std::unique_ptr<icalcomponent, IcalFree> parsedCalendar(const QByteArray& text)
{
    return std::unique_ptr<icalcomponent, IcalFree>(icalparser_parse_string(text.constData()));
}

DeviceCalendarEvent berlinEvent()
{
    const ActionJSON people = ActionJSON::array({
        ActionJSON::object({{QStringLiteral("name"), writerText("Ann Lee")}, {QStringLiteral("email"), writerText("ann@example.com")}}),
        ActionJSON::object({{QStringLiteral("email"), writerText("bob@example.com")}}),
    });
    return *DeviceCalendarEvent::fromFields(
        {
            {QStringLiteral("title"), writerText("Budget review")},
            {QStringLiteral("start"), writerText("2026-12-18T09:30:00")},
            {QStringLiteral("timeZone"), writerText("Europe/Berlin")},
            {QStringLiteral("location"), writerText(" Room 4, 2nd floor; east ")},
            {QStringLiteral("description"), writerText("Numbers for Q4\nbring slides")},
            {QStringLiteral("attendees"), people},
            {QStringLiteral("durationMinutes"), ActionJSON::number(45)},
        },
        QTimeZone::utc());
}

qint64 epochSeconds(const QDateTime& instant)
{
    return instant.toSecsSinceEpoch();
}

} // namespace

TEST(DeviceCalendarWriterTest, TheCalendarFileReadsBackAsTheEventWithNobodyInvited)
{
    const DeviceCalendarEvent event = berlinEvent();
    const auto text = EventKitCalendarWriter::calendarText(event);
    ASSERT_TRUE(text);
    const auto calendar = parsedCalendar(*text);
    ASSERT_TRUE(calendar);
    EXPECT_STREQ(icalproperty_get_version(icalcomponent_get_first_property(calendar.get(), ICAL_VERSION_PROPERTY)), "2.0");
    ASSERT_EQ(icalcomponent_count_components(calendar.get(), ICAL_VEVENT_COMPONENT), 1);
    icalcomponent* vevent = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);

    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_summary(vevent)), event.title);
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_location(vevent)), QStringLiteral("Room 4, 2nd floor; east"));
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_description(vevent)), *event.notes);
    EXPECT_TRUE(QString::fromUtf8(icalcomponent_get_description(vevent)).contains(QStringLiteral("Invite: Ann Lee (ann@example.com)")));
    EXPECT_EQ(icalcomponent_count_properties(vevent, ICAL_ATTENDEE_PROPERTY), 0);
    EXPECT_EQ(icalcomponent_count_properties(vevent, ICAL_ORGANIZER_PROPERTY), 0);
    EXPECT_NE(icalcomponent_get_first_property(vevent, ICAL_UID_PROPERTY), nullptr);
    EXPECT_NE(icalcomponent_get_first_property(vevent, ICAL_DTSTAMP_PROPERTY), nullptr);

    // The times carry the zone by its own name, and the file's own zone rules give back the instants.
    icaltimezone* zone = icalcomponent_get_timezone(calendar.get(), "Europe/Berlin");
    ASSERT_NE(zone, nullptr);
    for (const auto& [kind, instant] : {std::pair{ICAL_DTSTART_PROPERTY, event.start}, std::pair{ICAL_DTEND_PROPERTY, event.end}}) {
        icalproperty* property = icalcomponent_get_first_property(vevent, kind);
        ASSERT_NE(property, nullptr);
        icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
        ASSERT_NE(tzid, nullptr);
        EXPECT_STREQ(icalparameter_get_tzid(tzid), "Europe/Berlin");
        const icaltimetype value = icalvalue_get_datetime(icalproperty_get_value(property));
        EXPECT_EQ(icaltime_as_timet_with_zone(value, zone), epochSeconds(instant));
    }

    // A zone given as UTC is written in UTC, without zone rules.
    auto utcEvent = event;
    utcEvent.timeZone = QTimeZone::utc();
    const auto utcCalendar = parsedCalendar(*EventKitCalendarWriter::calendarText(utcEvent));
    icalcomponent* utcVevent = icalcomponent_get_first_component(utcCalendar.get(), ICAL_VEVENT_COMPONENT);
    EXPECT_EQ(icalcomponent_count_components(utcCalendar.get(), ICAL_VTIMEZONE_COMPONENT), 0);
    const icaltimetype utcStart = icalcomponent_get_dtstart(utcVevent);
    EXPECT_TRUE(icaltime_is_utc(utcStart));
    EXPECT_EQ(icaltime_as_timet(utcStart), epochSeconds(event.start));
}

TEST(DeviceCalendarWriterTest, TheWriterHandsAPrivateFileToTheDesktop)
{
    QTemporaryDir folder;
    std::vector<QString> opened;
    bool opens = true;
    EventKitCalendarWriter writer([&](const QString& path) { opened.push_back(path); return opens; }, folder.path());

    const auto result = test::runTask(writer.add(berlinEvent()));
    EXPECT_EQ(result, DeviceCalendarWriteResult::saved());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].startsWith(folder.path() + u'/'));
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".ics")));
    EXPECT_EQ(test::modeOf(opened[0]), 0600);
    QFile written(opened[0]);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const auto calendar = parsedCalendar(written.readAll());
    ASSERT_TRUE(calendar);
    EXPECT_STREQ(icalcomponent_get_summary(icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT)), "Budget review");

    // Nothing takes the file: the user is told, and the file does not stay behind.
    opens = false;
    EXPECT_EQ(test::runTask(writer.add(berlinEvent())),
              DeviceCalendarWriteResult::failed(QString::fromUtf8(EventKitCalendarWriter::noCalendarMessage)));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_FALSE(QFile::exists(opened[1]));

    // The file cannot be written, or the event has no date a calendar can hold: nothing is opened.
    opens = true;
    EventKitCalendarWriter nowhere([&](const QString& path) { opened.push_back(path); return true; },
                                   folder.filePath(QStringLiteral("missing/folder")));
    EXPECT_EQ(test::runTask(nowhere.add(berlinEvent())),
              DeviceCalendarWriteResult::failed(QString::fromUtf8(EventKitCalendarWriter::saveFailedMessage)));
    auto farAway = berlinEvent();
    farAway.end = QDateTime(QDate(12026, 1, 1), QTime(9, 0), QTimeZone::utc());
    EXPECT_EQ(test::runTask(writer.add(farAway)),
              DeviceCalendarWriteResult::failed(QString::fromUtf8(EventKitCalendarWriter::saveFailedMessage)));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}
