#include "providers/EventKitCalendarWriter.h"

#include "core/PlatformWords.h"
#include "platform/CalendarStore.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <libical/ical.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

namespace keldra {

namespace {

// libical's functions as the writer uses them, from the library opened with the first event
// written rather than linked: every start would load and relocate it for a rare action.
#define KELDRA_ICAL_FUNCTIONS(X) \
    X(icalcomponent_add_component) \
    X(icalcomponent_add_property) \
    X(icalcomponent_as_ical_string_r) \
    X(icalcomponent_free) \
    X(icalcomponent_get_first_property) \
    X(icalcomponent_new) \
    X(icalcomponent_new_clone) \
    X(icalparameter_new_tzid) \
    X(icalproperty_add_parameter) \
    X(icalproperty_new_calscale) \
    X(icalproperty_new_description) \
    X(icalproperty_new_dtend) \
    X(icalproperty_new_dtstamp) \
    X(icalproperty_new_dtstart) \
    X(icalproperty_new_location) \
    X(icalproperty_new_prodid) \
    X(icalproperty_new_summary) \
    X(icalproperty_new_uid) \
    X(icalproperty_new_version) \
    X(icalproperty_set_tzid) \
    X(icaltime_null_time) \
    X(icaltimezone_get_builtin_timezone) \
    X(icaltimezone_get_component) \
    X(icaltimezone_get_utc_timezone)

struct CalendarLibrary {
#define KELDRA_ICAL_MEMBER(name) decltype(&::name) name = nullptr;
    KELDRA_ICAL_FUNCTIONS(KELDRA_ICAL_MEMBER)
#undef KELDRA_ICAL_MEMBER
};

std::optional<CalendarLibrary> openCalendarLibrary()
{
    void* library = ::dlopen(KELDRA_LIBICAL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    CalendarLibrary functions;
    bool complete = true;
#define KELDRA_ICAL_RESOLVE(name) \
    functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
    complete = complete && functions.name;
    KELDRA_ICAL_FUNCTIONS(KELDRA_ICAL_RESOLVE)
#undef KELDRA_ICAL_RESOLVE
    return complete ? std::optional(functions) : std::nullopt;
}

// None when the library or one of its functions is missing: no event can then be written.
const CalendarLibrary* loadedCalendarLibrary()
{
    static const std::optional<CalendarLibrary> functions = openCalendarLibrary();
    return functions ? &*functions : nullptr;
}

const CalendarLibrary& calendarLibrary()
{
    return *loadedCalendarLibrary();
}

struct IcalComponentFree {
    void operator()(icalcomponent* component) const { calendarLibrary().icalcomponent_free(component); }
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
    icaltimetype value = calendarLibrary().icaltime_null_time();
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    value.hour = time.hour();
    value.minute = time.minute();
    value.second = time.second();
    value.is_date = 0;
    value.zone = zone ? nullptr : calendarLibrary().icaltimezone_get_utc_timezone();
    return value;
}

// The store's answer as the user reads it: a refusal is the calendar's access being off.
DeviceCalendarWriteResult calendarStoreResult(calendar_store::Outcome outcome)
{
    switch (outcome) {
    case calendar_store::Outcome::saved:
        return DeviceCalendarWriteResult::saved();
    case calendar_store::Outcome::refused:
        return DeviceCalendarWriteResult::denied();
    case calendar_store::Outcome::noCalendar:
        return DeviceCalendarWriteResult::failed(EventKitCalendarWriter::noCalendarMessage());
    case calendar_store::Outcome::unopened:
        return DeviceCalendarWriteResult::failed(EventKitCalendarWriter::accessFailedMessage());
    case calendar_store::Outcome::notSaved:
        break;
    }
    return DeviceCalendarWriteResult::failed(EventKitCalendarWriter::saveFailedMessage());
}

// The store's answer, or none where no store runs, given once: by the write or by its deadline.
class StoreAnswer {
public:
    using Answer = std::optional<DeviceCalendarWriteResult>;

    StoreAnswer() { promise_.start(); }

    QFuture<Answer> future() { return promise_.future(); }

    void give(Answer answer)
    {
        if (given_.exchange(true))
            return;
        promise_.addResult(std::move(answer));
        promise_.finish();
    }

private:
    QPromise<Answer> promise_;
    std::atomic<bool> given_ = false;
};

// What the event's texts may carry into the calendar: line breaks and tabs, no other control
// character (a vertical tab or a NUL would reach the file raw; a CR is dropped with them).
QByteArray calendarTextField(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control || c == u'\n' || c == u'\t')
            kept.append(c);
    }
    return kept.toUtf8();
}

icalproperty* zonedTimeProperty(icalproperty* property, const QByteArray& zoneId)
{
    if (!zoneId.isEmpty())
        calendarLibrary().icalproperty_add_parameter(property, calendarLibrary().icalparameter_new_tzid(zoneId.constData()));
    return property;
}

} // namespace

QString EventKitCalendarWriter::noCalendarMessage()
{
    return PlatformWords::local(QStringLiteral("There is no calendar to add this to. Set a default calendar in Settings."));
}

QString EventKitCalendarWriter::saveFailedMessage()
{
    return QStringLiteral("It could not be added to your calendar. Try again.");
}

QString EventKitCalendarWriter::accessFailedMessage()
{
    return QStringLiteral("Calendar access could not be requested.");
}

EventKitCalendarWriter::OpenFile EventKitCalendarWriter::desktopOpener()
{
    return [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

EventKitCalendarWriter::EventKitCalendarWriter(OpenFile open, QString directory, QDBusConnection storeBus,
                                               std::chrono::milliseconds storeDeadline)
    : open_(std::move(open))
    , directory_(std::move(directory))
    , storeBus_(std::move(storeBus))
    , storeDeadline_(storeDeadline)
{
}

std::optional<QByteArray> EventKitCalendarWriter::calendarText(const DeviceCalendarEvent& event)
{
    // The zone's rules come from the calendar library's zone data under the zone's own name; a
    // zone it does not know is written in UTC, which every calendar reads the same way.
    if (!loadedCalendarLibrary())
        return std::nullopt;
    QByteArray zoneId;
    icaltimezone* rules = nullptr;
    if (!isUtcZone(event.timeZone)) {
        zoneId = event.timeZone.id();
        rules = calendarLibrary().icaltimezone_get_builtin_timezone(zoneId.constData());
        if (!rules)
            zoneId.clear();
    }
    const QTimeZone* wallZone = rules ? &event.timeZone : nullptr;
    const auto start = calendarTime(event.start, wallZone);
    const auto end = calendarTime(event.end, wallZone);
    if (!start || !end)
        return std::nullopt;

    IcalComponentPtr calendar(calendarLibrary().icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    calendarLibrary().icalcomponent_add_property(calendar.get(), calendarLibrary().icalproperty_new_version("2.0"));
    calendarLibrary().icalcomponent_add_property(calendar.get(), calendarLibrary().icalproperty_new_prodid("-//Keldra//Keldra Desktop//EN"));
    calendarLibrary().icalcomponent_add_property(calendar.get(), calendarLibrary().icalproperty_new_calscale("GREGORIAN"));

    if (rules) {
        icalcomponent* zoneComponent = calendarLibrary().icalcomponent_new_clone(calendarLibrary().icaltimezone_get_component(rules));
        // The library names its zones with a prefix of its own; calendars expect the zone's name.
        if (icalproperty* tzid = calendarLibrary().icalcomponent_get_first_property(zoneComponent, ICAL_TZID_PROPERTY))
            calendarLibrary().icalproperty_set_tzid(tzid, zoneId.constData());
        calendarLibrary().icalcomponent_add_component(calendar.get(), zoneComponent);
    }

    icalcomponent* vevent = calendarLibrary().icalcomponent_new(ICAL_VEVENT_COMPONENT);
    const QByteArray uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@keldra";
    calendarLibrary().icalcomponent_add_property(vevent, calendarLibrary().icalproperty_new_uid(uid.constData()));
    if (const auto stamp = calendarTime(QDateTime::currentDateTimeUtc(), nullptr))
        calendarLibrary().icalcomponent_add_property(vevent, calendarLibrary().icalproperty_new_dtstamp(*stamp));
    calendarLibrary().icalcomponent_add_property(vevent, calendarLibrary().icalproperty_new_summary(calendarTextField(event.title).constData()));
    calendarLibrary().icalcomponent_add_property(vevent, zonedTimeProperty(calendarLibrary().icalproperty_new_dtstart(*start), zoneId));
    calendarLibrary().icalcomponent_add_property(vevent, zonedTimeProperty(calendarLibrary().icalproperty_new_dtend(*end), zoneId));
    if (event.location)
        calendarLibrary().icalcomponent_add_property(vevent, calendarLibrary().icalproperty_new_location(calendarTextField(*event.location).constData()));
    if (event.notes)
        calendarLibrary().icalcomponent_add_property(vevent, calendarLibrary().icalproperty_new_description(calendarTextField(*event.notes).constData()));
    calendarLibrary().icalcomponent_add_component(calendar.get(), vevent);

    char* text = calendarLibrary().icalcomponent_as_ical_string_r(calendar.get());
    if (!text)
        return std::nullopt;
    QByteArray written(text);
    std::free(text);
    return written;
}

QCoro::Task<std::optional<DeviceCalendarWriteResult>> EventKitCalendarWriter::fromStore(const QByteArray& text) const
{
    // The bus and the store answer through blocking calls, which a paused store holds for minutes:
    // they run on a thread of their own, which neither the thread pool nor the quit waits for, and
    // are cancelled at the deadline or the quit, whichever comes first.
    const auto answer = std::make_shared<StoreAnswer>();
    const calendar_store::Cancellation cancellation;
    QFuture<StoreAnswer::Answer> answered = answer->future();
    std::thread([answer, cancellation, bus = storeBus_, calendar = text] {
        if (!calendar_store::reachable(bus))
            answer->give(std::nullopt);
        else
            answer->give(calendarStoreResult(calendar_store::addEvent(calendar, cancellation)));
    }).detach();
    const auto giveUp = [answer, cancellation] {
        cancellation.cancel();
        answer->give(DeviceCalendarWriteResult::failed(saveFailedMessage()));
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, giveUp);
    if (QCoreApplication* application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, &deadline, giveUp);
    deadline.start(storeDeadline_);
    co_return co_await answered;
}

DeviceCalendarWriteResult EventKitCalendarWriter::handOver(const QByteArray& text) const
{
    // The calendar program reads the file after this returns: it stays in place, in the user's own
    // runtime folder (0700) unless told otherwise, the file itself 0600 and new.
    QString directory = directory_;
    if (directory.isEmpty())
        directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (directory.isEmpty())
        directory = QDir::tempPath();
    QTemporaryFile file(QDir(directory).filePath(QStringLiteral("keldra-event-XXXXXX.ics")));
    file.setAutoRemove(false);
    if (!file.open())
        return DeviceCalendarWriteResult::failed(saveFailedMessage());
    const QString path = file.fileName();
    const bool written = file.write(text) == text.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(path);
        return DeviceCalendarWriteResult::failed(saveFailedMessage());
    }
    if (!open_ || !open_(path)) {
        QFile::remove(path);
        return DeviceCalendarWriteResult::failed(noCalendarMessage());
    }
    return DeviceCalendarWriteResult::handedOver();
}

QCoro::Task<DeviceCalendarWriteResult> EventKitCalendarWriter::add(DeviceCalendarEvent event)
{
    try {
        const auto text = calendarText(event);
        if (!text)
            co_return DeviceCalendarWriteResult::failed(saveFailedMessage());
        const std::optional<DeviceCalendarWriteResult> stored = co_await fromStore(*text);
        co_return stored ? *stored : handOver(*text);
    } catch (...) {
        co_return DeviceCalendarWriteResult::failed(saveFailedMessage());
    }
}

} // namespace keldra
