#include "providers/EventKitCalendarWriter.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include <libical/ical.h>

#include <cstdlib>
#include <memory>

namespace keldra {

namespace {

struct IcalComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using IcalComponentPtr = std::unique_ptr<icalcomponent, IcalComponentFree>;

bool isUtcZone(const QTimeZone& zone)
{
    const QByteArray id = zone.id();
    return !zone.isValid() || id == "UTC" || id == "Etc/UTC" || id == "Etc/GMT" || id == "GMT" || id == "Z";
}

// The instant as a date-time of the calendar library: the wall clock in `zone`, or UTC when none.
std::optional<icaltimetype> calendarTime(const QDateTime& instant, const QTimeZone* zone)
{
    if (!instant.isValid())
        return std::nullopt;
    const QDateTime local = zone ? instant.toTimeZone(*zone) : instant.toUTC();
    const QDate date = local.date();
    const QTime time = local.time();
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    icaltimetype value = icaltime_null_time();
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    value.hour = time.hour();
    value.minute = time.minute();
    value.second = time.second();
    value.is_date = 0;
    value.zone = zone ? nullptr : icaltimezone_get_utc_timezone();
    return value;
}

icalproperty* zonedTimeProperty(icalproperty* property, const QByteArray& zoneId)
{
    if (!zoneId.isEmpty())
        icalproperty_add_parameter(property, icalparameter_new_tzid(zoneId.constData()));
    return property;
}

} // namespace

EventKitCalendarWriter::OpenFile EventKitCalendarWriter::desktopOpener()
{
    return [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

EventKitCalendarWriter::EventKitCalendarWriter(OpenFile open, QString directory)
    : open_(std::move(open))
    , directory_(std::move(directory))
{
}

std::optional<QByteArray> EventKitCalendarWriter::calendarText(const DeviceCalendarEvent& event)
{
    // The zone's rules come from the calendar library's zone data under the zone's own name; a
    // zone it does not know is written in UTC, which every calendar reads the same way.
    QByteArray zoneId;
    icaltimezone* rules = nullptr;
    if (!isUtcZone(event.timeZone)) {
        zoneId = event.timeZone.id();
        rules = icaltimezone_get_builtin_timezone(zoneId.constData());
        if (!rules)
            zoneId.clear();
    }
    const QTimeZone* wallZone = rules ? &event.timeZone : nullptr;
    const auto start = calendarTime(event.start, wallZone);
    const auto end = calendarTime(event.end, wallZone);
    if (!start || !end)
        return std::nullopt;

    IcalComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Keldra//Keldra Desktop//EN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));

    if (rules) {
        icalcomponent* zoneComponent = icalcomponent_new_clone(icaltimezone_get_component(rules));
        // The library names its zones with a prefix of its own; calendars expect the zone's name.
        if (icalproperty* tzid = icalcomponent_get_first_property(zoneComponent, ICAL_TZID_PROPERTY))
            icalproperty_set_tzid(tzid, zoneId.constData());
        icalcomponent_add_component(calendar.get(), zoneComponent);
    }

    icalcomponent* vevent = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    const QByteArray uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@keldra";
    icalcomponent_add_property(vevent, icalproperty_new_uid(uid.constData()));
    if (const auto stamp = calendarTime(QDateTime::currentDateTimeUtc(), nullptr))
        icalcomponent_add_property(vevent, icalproperty_new_dtstamp(*stamp));
    icalcomponent_add_property(vevent, icalproperty_new_summary(event.title.toUtf8().constData()));
    icalcomponent_add_property(vevent, zonedTimeProperty(icalproperty_new_dtstart(*start), zoneId));
    icalcomponent_add_property(vevent, zonedTimeProperty(icalproperty_new_dtend(*end), zoneId));
    if (event.location)
        icalcomponent_add_property(vevent, icalproperty_new_location(event.location->toUtf8().constData()));
    if (event.notes)
        icalcomponent_add_property(vevent, icalproperty_new_description(event.notes->toUtf8().constData()));
    icalcomponent_add_component(calendar.get(), vevent);

    char* text = icalcomponent_as_ical_string_r(calendar.get());
    if (!text)
        return std::nullopt;
    QByteArray written(text);
    std::free(text);
    return written;
}

QCoro::Task<DeviceCalendarWriteResult> EventKitCalendarWriter::add(DeviceCalendarEvent event)
{
    try {
        const auto text = calendarText(event);
        if (!text)
            co_return DeviceCalendarWriteResult::failed(QString::fromUtf8(saveFailedMessage));

        // The calendar application reads the file after this returns: it stays in place, in the
        // user's own runtime folder (0700) unless told otherwise, the file itself 0600 and new.
        QString directory = directory_;
        if (directory.isEmpty())
            directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (directory.isEmpty())
            directory = QDir::tempPath();
        QTemporaryFile file(QDir(directory).filePath(QStringLiteral("keldra-event-XXXXXX.ics")));
        file.setAutoRemove(false);
        if (!file.open())
            co_return DeviceCalendarWriteResult::failed(QString::fromUtf8(saveFailedMessage));
        const QString path = file.fileName();
        const bool written = file.write(*text) == text->size() && file.flush();
        file.close();
        if (!written) {
            QFile::remove(path);
            co_return DeviceCalendarWriteResult::failed(QString::fromUtf8(saveFailedMessage));
        }

        if (!open_ || !open_(path)) {
            QFile::remove(path);
            co_return DeviceCalendarWriteResult::failed(QString::fromUtf8(noCalendarMessage));
        }
        co_return DeviceCalendarWriteResult::saved();
    } catch (...) {
        co_return DeviceCalendarWriteResult::failed(QString::fromUtf8(saveFailedMessage));
    }
}

} // namespace keldra
